// The results of a model: output switches, stage names, the mesh and the
// per-step, per-iteration and eigen results handed to the writer, the model
// check and the sizes of the result file.

#include "output/ResultOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "domain/Domain.h"
#include "domain/FibreOutputElement.h"
#include "numerics/StepTimers.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Parallel.h"
#include "output/ElementClassTable.h"
#include "output/H5OutputWriter.h"

namespace {

// The items of a physical group that the model holds (a group kept
// through a clearing of the model keeps the items of the model before it; a
// node or element removed leaves its groups), in increasing order; the
// others are left out of the file, so that every tag a group dataset holds
// is one of the file's mesh, and named once a run for each group, at the
// first file that leaves any out (each later stage's file leaves them out
// alike: a warning at each would say nothing new). A group is told by its
// identity (`group`): one removed and defined anew under its name, as the
// warning advises, is another group, with a warning of its own.
std::vector<int> groupItemsOfModel(Domain& domain, const char* kind, const std::string& name, std::uint64_t group,
                                   const std::set<int>& tags, const std::string& file) {
    std::vector<int> present, missing;
    const bool nodes = std::string(kind) == "Node";
    for (const int tag : tags)
        (nodes ? domain.getNode(tag) != nullptr : domain.getElement(tag) != nullptr) ? present.push_back(tag)
                                                                                      : missing.push_back(tag);
    static std::set<std::pair<std::string, std::uint64_t>> told;
    if (missing.empty() || !told.emplace(std::string(kind) + '\n' + name, group).second) return present;
    const char* noun = nodes ? "node" : "element";
    std::ostringstream listed;
    const std::size_t shown = std::min<std::size_t>(missing.size(), 8);
    for (std::size_t i = 0; i < shown; ++i)
        listed << (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") << missing[i];
    if (shown < missing.size()) listed << ", ... (" << missing.size() << " in all)";
    const bool one = missing.size() == 1;
    std::cerr << "WARNING: the physical " << noun << " group \"" << name << "\" holds " << noun << (one ? " " : "s ")
              << listed.str() << ", which this model does not have (a group kept through a clearing of the model "
                 "keeps the items of the model before it, and an item removed stays in its groups): the result "
                 "file "
              << file
              << (present.empty() ? " leaves the group out, for it has none of its items"
                                  : " writes the group without " + std::string(one ? "it" : "them"))
              << ", and every later result file of this run writes it with the items its model has, without a "
                 "further word. Where a group of this model alone is meant, remove the group and define it anew "
                 "(remove physical_"
              << noun << "_group \"" << name << "\";)." << std::endl;
    return present;
}

// Sizes of an element's rows from its class's code; a class tag without a
// code gives no rows.
ElementClassInfo classInfo(Element& element) { return element_class_table::infoOf(element.getElementclassTag()); }

constexpr int GAUSS_OUTPUTS = 18;    // output values per Gauss point
constexpr int ENERGY_OUTPUTS = 12;   // energy-density values per Gauss point and per element

// Fills a column with the trial displacements of every node, nodes in tag
// order, each taking its DOF count of rows.
void fillDisplacementColumn(NodeIter& nodes, StepColumn& displacements) {
    int row = 0;
    for (Node* node = nodes(); node != nullptr; node = nodes()) {
        const int n = node->getNumberDOF();
        displacements.put(row, node->getTrialDisp(), n);
        row += n;
    }
}

// Fills the element-output and Gauss-output columns, elements in the
// Domain's order, rows from the element class codes.
void fillElementColumns(ElementIter& elements, StepColumn& outputs, StepColumn& gauss) {
    int outRow = 0, gaussRow = 0;
    for (Element* element = elements(); element != nullptr; element = elements()) {
        const ElementClassInfo info = classInfo(*element);
        if (info.outputs > 0) outputs.put(outRow, element->getElementOutput(), info.outputs);
        if (info.gauss_points > 0) gauss.put(gaussRow, element->getGaussOutput(), GAUSS_OUTPUTS * info.gauss_points);
        outRow += info.outputs;
        gaussRow += GAUSS_OUTPUTS * info.gauss_points;
    }
}

}  // namespace

ResultOutput::ResultOutput(Domain& model)
    : domain(model) {}

ResultOutput::~ResultOutput() = default;

H5OutputWriter& ResultOutput::writer() {
    if (!outputWriter) outputWriter = std::make_unique<H5OutputWriter>();
    return *outputWriter;
}

void ResultOutput::modelCleared() {
    have_written_static_mesh_data = false;
    countdown_til_output = 0;
    if (outputWriter) outputWriter->finalize();
}

std::vector<int> ResultOutput::signatureOfModel() {
    const std::vector<std::pair<int, int>> held = heldDofs();
    // Sized whole: the signature stands through the run.
    std::vector<int> signature;
    signature.reserve(2 * (static_cast<std::size_t>(domain.getNumNodes() + domain.getNumElements()) + held.size()) +
                      2);
    NodeIter& nodes = domain.getNodes();
    for (Node* node = nodes(); node != nullptr; node = nodes()) {
        signature.push_back(node->getTag());
        signature.push_back(node->getNumberDOF());
    }
    signature.push_back(-1);
    ElementIter& elements = domain.getElements();
    for (Element* element = elements(); element != nullptr; element = elements()) {
        signature.push_back(element->getTag());
        signature.push_back(element->getElementclassTag());
    }
    signature.push_back(-1);
    for (const auto& [node, dof] : held) {
        signature.push_back(node);
        signature.push_back(dof);
    }
    return signature;
}

std::vector<std::pair<int, int>> ResultOutput::heldDofs() {
    std::vector<std::pair<int, int>> rows;
    SP_ConstraintIter& sps = domain.getSPs();
    for (SP_Constraint* sp = sps(); sp != nullptr; sp = sps()) rows.emplace_back(sp->getNodeTag(), sp->getDOF_Number());
    const std::size_t supports = rows.size();
    std::set<std::pair<int, int>> named(rows.begin(), rows.end());
    SP_ConstraintIter& all = domain.getDomainAndLoadPatternSPs();
    std::size_t position = 0;
    for (SP_Constraint* sp = all(); sp != nullptr; sp = all(), ++position) {
        if (position < supports) continue;  // the model's own, listed above
        const std::pair<int, int> held{sp->getNodeTag(), sp->getDOF_Number()};
        if (named.insert(held).second) rows.push_back(held);
    }
    return rows;
}

bool ResultOutput::meshChangedSinceWritten() {
    if (domain.getChangeCount() == meshChangeCount) return false;
    meshChangeCount = domain.getChangeCount();
    return signatureOfModel() != meshSignature;
}

bool ResultOutput::fileLaidOutAgainAtNextStep() {
    if (!have_written_static_mesh_data) return true;
    return domain.getChangeCount() != meshChangeCount && signatureOfModel() != meshSignature;
}

int ResultOutput::bringMeshUpToDate() {
    if (!output_is_enabled || !have_written_static_mesh_data) return 0;
    step_timers::Scope meshTimer("Domain_Mesh_Output");
    return writeMeshIfDue();
}

// ------------------------------------------------------------------ sizes of the result file

ResultOutput::Totals ResultOutput::countTotals() {
    Totals totals;
    totals.dofs = countDOFs();
    ElementIter& elements = domain.getElements();
    for (Element* element = elements(); element != nullptr; element = elements()) {
        const ElementClassInfo info = classInfo(*element);
        totals.elementOutputs += info.outputs;
        totals.gaussPoints += info.gauss_points;
        totals.connectivity += info.in_table ? info.nodes : element->getNodesByPosition().size();
    }
    return totals;
}

unsigned ResultOutput::countDOFs() {
    unsigned dofs = 0;
    NodeIter& nodes = domain.getNodes();
    for (Node* node = nodes(); node != nullptr; node = nodes()) dofs += node->getNumberDOF();
    return dofs;
}

unsigned ResultOutput::getTotalDOFs() { return countDOFs(); }
unsigned ResultOutput::getTotalGaussPoints() { return countTotals().gaussPoints; }
unsigned ResultOutput::getTotalConnectivity() { return countTotals().connectivity; }
unsigned ResultOutput::getTotalElementOutputs() { return countTotals().elementOutputs; }

// ------------------------------------------------------------------ partitions

void ResultOutput::initializePartitionData() {
    writer().initializePartitionData(domain.getMaxNodesTag(), domain.getMaxElementsTag());
}

int ResultOutput::get_Element_Partition_Info(int elementTag) { return writer().getElementPartition()(elementTag); }

int ResultOutput::get_Node_Partition_Info(int nodeTag) {
    std::cout << "rank (" << 0 << ") ";
    return writer().getNodePartition()(nodeTag);
}

int ResultOutput::add_Element_Partition_Info(int elementTag, int partition) {
    return writer().writeElementPartitionData(elementTag, partition);
}

int ResultOutput::add_Node_Partition_Info(int nodeTag, int partition) {
    return writer().writeNodePartitionData(nodeTag, partition);
}

// ------------------------------------------------------------------ switches

int ResultOutput::setOutputWriter(std::string file, std::string model, std::string stage, int steps) {
    h5OutFileNames.insert(file);
    writer().initialize(file, model, stage, steps);
    have_written_static_mesh_data = false;
    return 0;
}

int ResultOutput::setNumberOfOutputSteps(int steps) {
    H5OutputWriter& w = writer();
    w.set_number_of_time_steps(steps / output_every_nsteps);
    if (output_every_nsteps > 1) {
        async_output_is_enabled = false;
        w.switch_async_output(false);
    }
    if (async_output_is_enabled) w.set_total_number_of_time_steps(steps);
    return 0;
}

int ResultOutput::setOutputEveryNsteps(int n) {
    output_every_nsteps = n <= 0 ? 1 : n;
    countdown_til_output = 0;
    return 0;
}

int ResultOutput::enableOutput(bool enable) {
    output_is_enabled = enable;
    have_written_static_mesh_data = false;
    if (!enable) switchAsyncOutput(false);
    return 0;
}

int ResultOutput::enableElementOutput(bool enable) {
    // Switched off, the element histories keep the columns written and grow
    // no further; switched on, they come with the mesh written again.
    if (enable && !element_output_is_enabled) have_written_static_mesh_data = false;
    element_output_is_enabled = enable;
    writer().element_output_mode = enable ? 1 : 0;
    return 0;
}

int ResultOutput::switchAsyncOutput(bool enable) {
    async_output_is_enabled = enable;
    writer().switch_async_output(enable);
    return 0;
}

bool ResultOutput::getAsyncOutputSwitchStatus() { return async_output_is_enabled; }
int ResultOutput::cutAsyncOutputStep() { return writer().send_flag_not_converged() ? 1 : 0; }
void ResultOutput::noteFailedRun() { writer().noteFailedRun(); }
void ResultOutput::setNonlinearResponse(std::string first) {
    writer().setNonlinearResponse(std::move(first));
}

void ResultOutput::setFailedStatements(int count, std::string first) {
    writer().setFailedStatements(count, std::move(first));
}
int ResultOutput::setOutputCompressionLevel(int level) { return writer().set_zlib_compression_level(level); }
int ResultOutput::getOutputCompressionLevel() { return writer().getCompressionLevel(); }
int ResultOutput::startAsyncWriterThread() { return writer().start_async_writer_thread(); }

int ResultOutput::enable_reaction_output(bool enable) {
    // The file's layout is made with its mesh: a dataset it lacks comes with
    // the mesh written again.
    if (enable && !reaction_output_is_enabled) have_written_static_mesh_data = false;
    reaction_output_is_enabled = enable;
    writer().EnableReactionOutput(enable);
    return 0;
}

int ResultOutput::stepsInStageFile() const {
    return outputWriter && outputWriter->isFileOpen() ? outputWriter->getCurrentStep() : 0;
}

int ResultOutput::columnsOfHistory(const std::string& path) const {
    return outputWriter ? outputWriter->columnsOfHistory(path) : 0;
}

int ResultOutput::enable_acceleration_output(bool enable) {
    if (enable && !acc_output_is_enabled) have_written_static_mesh_data = false;
    acc_output_is_enabled = enable;
    writer().EnableAccelerationOutput(enable);
    return 0;
}

int ResultOutput::enable_displacement_output(bool enable) {
    if (enable && !disp_output_is_enabled) have_written_static_mesh_data = false;
    disp_output_is_enabled = enable;
    writer().EnableDisplacementOutput(enable);
    return 0;
}

int ResultOutput::enable_energy_output(bool enable) {
    energy_output_is_enabled = enable;
    writer().EnableEnergyOutput(enable);
    return 0;
}

int ResultOutput::enable_non_converged_iterations_output(bool enable) {
    non_converged_iterations_output_is_enabled = enable;
    return 0;
}

int ResultOutput::enable_SubStepping(bool enable, double minimumSize) {
    SubStepping_is_enabled = enable;
    Minimum_SubStepping_Size = minimumSize;
    return 0;
}

bool ResultOutput::whether_non_converged_iterations_output_is_enabled() { return non_converged_iterations_output_is_enabled; }
bool ResultOutput::whether_reaction_output_is_enabled() { return reaction_output_is_enabled; }
bool ResultOutput::whether_acc_output_is_enabled() { return acc_output_is_enabled; }
bool ResultOutput::whether_disp_output_is_enabled() { return disp_output_is_enabled; }
bool ResultOutput::whether_energy_output_is_enabled() { return energy_output_is_enabled; }
bool ResultOutput::whether_ElementOutput_is_enabled() { return element_output_is_enabled; }
bool ResultOutput::whether_Output_is_enabled() { return output_is_enabled; }
bool ResultOutput::whether_have_written_static_mesh_data() { return have_written_static_mesh_data; }
int ResultOutput::get_output_every_nsteps() { return output_every_nsteps; }
int ResultOutput::get_countdown_til_output() { return countdown_til_output; }
bool ResultOutput::whether_sub_stepping_is_enabled() { return SubStepping_is_enabled; }
double ResultOutput::get_Minimum_SubStepping_Size() { return Minimum_SubStepping_Size; }

int ResultOutput::toggleLibScotchPartition(bool enable) {
    libScotchPartitionEnabled = enable;
    return writer().toggleLibScotchPartition(enable);
}
bool ResultOutput::whetherLibScotchPartitionEnabled() { return libScotchPartitionEnabled; }

int ResultOutput::toggleDynamicDomainPartition(bool enable) {
    dynamicDomainPartitionEnabled = enable;
    return writer().toggleDynamicDomainPartition(enable);
}
bool ResultOutput::whetherDynamicDomainPartitionEnabled() { return dynamicDomainPartitionEnabled; }

int ResultOutput::resetOutputOptions() {
    async_output_is_enabled = false;
    output_is_enabled = true;
    element_output_is_enabled = true;
    have_written_static_mesh_data = false;
    output_every_nsteps = 1;
    countdown_til_output = 0;
    reaction_output_is_enabled = false;
    energy_output_is_enabled = true;
    non_converged_iterations_output_is_enabled = false;
    SubStepping_is_enabled = false;
    acc_output_is_enabled = true;
    disp_output_is_enabled = true;
    model_check_in_progress = false;
    Minimum_SubStepping_Size = -1.0;
    model_has_fiber_elements = false;
    write_initial_conditions = true;
    initial_column_alone = false;

    H5OutputWriter& w = writer();
    w.switch_async_output(false);
    // The writer makes the element, Gauss-point and fibre datasets of the
    // stage's file by its own switch, set back with the others.
    w.element_output_mode = element_output_is_enabled ? 1 : 0;
    w.EnableReactionOutput(reaction_output_is_enabled);
    w.EnableDisplacementOutput(disp_output_is_enabled);
    w.EnableAccelerationOutput(acc_output_is_enabled);
    w.EnableEnergyOutput(energy_output_is_enabled);
    w.set_model_has_fiber(false);
    return 0;
}

void ResultOutput::noteInitialColumnWrittenAlone() {
    write_initial_conditions = false;
    initial_column_alone = true;
}

void ResultOutput::countStepsFromInitialColumn() {
    if (!std::exchange(initial_column_alone, false)) return;
    countdown_til_output = output_every_nsteps - 1;
}

int ResultOutput::printOutputOptions() {
    std::cout << "async_output_is_enabled " << async_output_is_enabled << "\n"
              << "output_is_enabled " << output_is_enabled << "\n"
              << "element_output_is_enabled " << element_output_is_enabled << "\n"
              << "have_written_static_mesh_data " << have_written_static_mesh_data << "\n"
              << "output_every_nsteps " << output_every_nsteps << "\n";
    countdown_til_output = 0;
    std::cout << "reaction_output_is_enabled " << reaction_output_is_enabled << "\n"
              << "energy_output_is_enabled " << energy_output_is_enabled << "\n"
              << "non_converged_iterations_output_is_enabled " << non_converged_iterations_output_is_enabled << "\n"
              << "acc_output_is_enabled " << acc_output_is_enabled << "\n"
              << "disp_output_is_enabled " << disp_output_is_enabled << "\n"
              << "SubStepping_is_enabled     " << SubStepping_is_enabled << "\n"
              << "Minimum_SubStepping_Size   " << Minimum_SubStepping_Size << "\n";
    return 0;
}

// ------------------------------------------------------------------ names, files, eigenvalues

int ResultOutput::new_stage(std::string model, std::string stage) {
    stageName = std::move(stage);
    modelName = std::move(model);
    return 0;
}

std::string ResultOutput::getModelName() { return modelName; }
std::string ResultOutput::getStageName() { return stageName; }

std::string ResultOutput::currentModelName() const { return outputWriter ? outputWriter->getModelName() : modelName; }
std::string ResultOutput::currentStageName() const { return outputWriter ? outputWriter->getStageName() : stageName; }

std::vector<std::string> ResultOutput::getH5OutFileNames() {
    return std::vector<std::string>(h5OutFileNames.begin(), h5OutFileNames.end());
}

int ResultOutput::setEigenvalues(const Vector& values) {
    if (eigenvalues && eigenvalues->size() == values.size())
        *eigenvalues = values;
    else
        eigenvalues = std::make_unique<Vector>(values);
    timeEigenvaluesSet = domain.getCurrentTime();
    return 0;
}

// Without an eigen analysis there are no eigenvalues: the message, and an
// empty vector (the run goes on).
const Vector& ResultOutput::getEigenvalues() {
    if (!eigenvalues) {
        static const Vector none;
        std::cerr << "Domain::getEigenvalues - Eigenvalues were never set\n";
        return none;
    }
    return *eigenvalues;
}

double ResultOutput::getTimeEigenvaluesSet() { return timeEigenvaluesSet; }

// ------------------------------------------------------------------ output steps

void ResultOutput::flushResults() {
    if (outputWriter) outputWriter->flush();
}

namespace {
// The digits that tell the time a run ended at from that of the last column
// it wrote: the stream's 6 where they do, more where those print them alike
// (a step of 0.001 s past t = 1000 s), up to those of the file's times
// (single precision): a column the file cannot tell from the end is not
// named apart from it.
int digitsTellingApart(double ended, double written) {
    for (int digits = 6; digits < std::numeric_limits<float>::max_digits10; ++digits) {
        std::ostringstream a, b;
        a.precision(digits);
        b.precision(digits);
        a << ended;
        b << written;
        if (a.str() != b.str()) return digits;
    }
    return std::numeric_limits<float>::max_digits10;
}
}  // namespace

std::string ResultOutput::takeLastStepNotWritten() { return takeStepNotWritten(false); }

std::string ResultOutput::takeStoppedStepNotWritten() { return takeStepNotWritten(true); }

std::string ResultOutput::takeStepNotWritten(bool stopped) {
    const RunOutputSteps run = std::exchange(runOutputSteps, RunOutputSteps{});
    // Output switched off is the user's choice, and says so itself.
    if (!run.any || run.lastWritten || !output_is_enabled || output_every_nsteps <= 1) return {};
    std::ostringstream s;
    if (run.anyWritten) s.precision(digitsTellingApart(run.lastTime, run.lastWrittenTime));
    s << "Note: output every " << output_every_nsteps << " steps: ";
    if (stopped) {
        s << "the run was stopped after its step to time " << run.lastTime << ", a state the result file does not "
          << "hold: ";
        if (run.anyWritten)
            s << "the last column the run wrote holds time " << run.lastWrittenTime << ", and the file ends there";
        else
            s << "the run wrote no column to it";
        s << " (one in every " << output_every_nsteps << " output steps is written).";
        return s.str();
    }
    s << "the state this run ended in (time " << run.lastTime << ") is not in the result file, ";
    if (run.anyWritten)
        s << "whose last column written by the run holds time " << run.lastWrittenTime;
    else
        s << "to which the run wrote no column";
    s << " (one in every " << output_every_nsteps
      << " output steps is written, counted from the stage's first column or, where output every was given "
         "between runs, from the first output step after it). To have the end written, give "
         "the run a number of steps that ends on a written one, or give output every 1 steps; before the run.";
    return s.str();
}

std::string ResultOutput::takeNewValuesBeyondFloatRange() {
    if (!outputWriter || !outputWriter->takeNewValuesBeyondFloatRange()) return {};
    return outputWriter->beyondFloatRangeText();
}

// The mesh of the stage's file, written at its first output step, and again
// where the model's nodes, elements or supports changed since (a part added
// or removed between two runs of the stage) or an output switch asked for
// another set of datasets: the writer then carries the columns the file
// holds into the file written anew. 0, or -1 when the file cannot be made.
int ResultOutput::writeMeshIfDue() {
    if (have_written_static_mesh_data && !meshChangedSinceWritten()) return 0;
    H5OutputWriter& w = writer();
    std::cout << " (" << 0 << ")" << " - Outputting mesh.\n";
    // The sizes are counted from the objects themselves, with the same
    // decoding that places their rows, so that the file's datasets and
    // the rows written into them always agree.
    const Totals totals = countTotals();
    // Elements of fibre sections add the fibres' layout and, at every
    // step, their strains and stresses.
    model_has_fiber_elements = false;
    ElementIter& fibreElements = domain.getElements();
    for (Element* element = fibreElements(); element != nullptr && !model_has_fiber_elements;
         element = fibreElements())
        if (auto* fibres = dynamic_cast<FibreOutputElement*>(element))
            model_has_fiber_elements = fibres->check_if_beam_has_fiber();
    w.set_model_has_fiber(model_has_fiber_elements);
    step_timers::start("HDF5_write_global_data");
    w.writeGlobalMeshData(domain.getNumNodes(), domain.getNumElements(), domain.getMaxNodesTag(), domain.getMaxElementsTag(),
                          totals.dofs, totals.elementOutputs, totals.gaussPoints, totals.connectivity);
    step_timers::stop("HDF5_write_global_data");

    step_timers::start("HDF5_buffer_nodes");
    NodeIter& meshNodes = domain.getNodes();
    for (Node* node = meshNodes(); node != nullptr; node = meshNodes())
        w.writeNodeMeshData(node->getTag(), node->getCrds(), node->getNumberDOF());
    // Written again within the stage, the file keeps the rows of the DOFs
    // its earlier steps held and nothing holds now (an imposed motion or a
    // support removed between two runs), after those held now: each step's
    // held DOFs have their rows.
    std::vector<std::pair<int, int>> rows = heldDofs();
    if (have_written_static_mesh_data) {
        const std::set<std::pair<int, int>> now(rows.begin(), rows.end());
        for (const auto& held : heldDofsAtMesh)
            if (now.count(held) == 0) rows.push_back(held);
    }
    heldDofsAtMesh = std::move(rows);
    for (const auto& [node, dof] : heldDofsAtMesh) w.writeSPConstraintsData(node, dof);
    step_timers::stop("HDF5_buffer_nodes");
    step_timers::start("HDF5_buffer_elements");
    ElementIter& meshElements = domain.getElements();
    for (Element* element = meshElements(); element != nullptr; element = meshElements())
    {
        w.writeElementMeshData(element->getTag(), element->getNodesByPosition(), element->getMaterialTag(),
                               element->getGaussCoordinates(), element->getElementclassTag());
        if (model_has_fiber_elements)
            if (auto* fibres = dynamic_cast<FibreOutputElement*>(element); fibres && fibres->check_if_beam_has_fiber())
                w.setFiberDataFormat(element->getTag(), fibres->getNumSection(), fibres->getNumFiber(),
                                     fibres->getNumTotalFiberOutput(), fibres->getFibersLocation(),
                                     fibres->getFibersCrossSectionArea());
    }
    step_timers::stop("HDF5_buffer_elements");
    step_timers::timed("HDF5_write", [&w] { w.writeMesh(); });
    if (!w.isFileOpen()) {
        // Without its result file the run would compute steps whose
        // results go nowhere: the output fails, and with it the run.
        w.DeleteMeshArrays();
        return -1;
    }
    have_written_static_mesh_data = true;

    w.writePhysicalGroupMesh();
    for (const auto& [kind, groups] : {std::pair<const char*, Physical_Group_Container*>{"Node", &domain.getNodeGroups()},
                                       {"Element", &domain.getElementGroups()}})
        for (const auto& [name, tags] : groups->getPhysicalGroupMap())
            if (!tags.empty()) {
                const std::vector<int> sorted =
                    groupItemsOfModel(domain, kind, name, groups->identityOf(name), tags, w.getFileName());
                if (!sorted.empty()) w.writePhysicalGroupData(kind, name, sorted, static_cast<int>(sorted.size()));
            }
    w.DeleteMeshArrays();
    meshSignature = signatureOfModel();
    meshChangeCount = domain.getChangeCount();
    return 0;
}

int ResultOutput::output_step() {
    H5OutputWriter& w = writer();
    // The run's record of its output steps: this one is written where it
    // passes the gate below.
    if (!model_check_in_progress) {
        runOutputSteps.any = true;
        runOutputSteps.lastWritten = false;
        runOutputSteps.lastTime = domain.getCurrentTime();
    }

    // Gate: output every N-th call; a model check always writes the mesh and the time.
    auto advanceCountdown = [this] {
        if (countdown_til_output != 0)
            --countdown_til_output;
        else
            countdown_til_output = output_every_nsteps - 1;
    };
    if (output_is_enabled) {
        if (countdown_til_output != 0 && !model_check_in_progress) {
            --countdown_til_output;
            return 0;
        }
    } else {
        non_converged_iterations_output_is_enabled = false;
        if (!model_check_in_progress) {
            advanceCountdown();
            return 0;
        }
    }

    step_timers::Scope meshTimer("Domain_Mesh_Output");
    if (writeMeshIfDue() < 0) return -1;

    w.setStepTime(domain.getCurrentTime());
    meshTimer.abandon();
    step_timers::stop("Domain_Mesh_Output");

    if (!output_is_enabled || countdown_til_output != 0) {
        if (!output_is_enabled)
            advanceCountdown();
        else
            --countdown_til_output;
        return 0;
    }
    if (!model_check_in_progress) {
        runOutputSteps.lastWritten = runOutputSteps.anyWritten = true;
        runOutputSteps.lastWrittenTime = domain.getCurrentTime();
    }

    // A step whose values the memory ran out for (or whose copy failed) is
    // left out of the file: its count, its time and the columns begun.
    try {
        const bool energiesTaken = writeStepValues(w);
        w.flushDatasets();
        // The next column's increments count from this one, once the whole
        // column is in: a step left out keeps them counting from the last
        // column written.
        if (energiesTaken)
            for (Element* element : domain.elementsInOrder()) element->energiesWritten();
    } catch (...) {
        try {
            w.dropUnfinishedStep();
        } catch (...) {
        }
        throw;
    }
    countdown_til_output = output_every_nsteps - 1;
    return 0;
}

// The step's values, history by history, into the writer's columns; whether
// the elements' energies were among them.
bool ResultOutput::writeStepValues(H5OutputWriter& w) {
    // The writer gathers each history's columns in memory and writes them to
    // the file a band of chunks at a time, so these calls copy values only.
    // Results are written synchronously also when asynchronous output was
    // asked for.
    const H5OutputWriter::handle_t dispId = disp_output_is_enabled ? w.getDisplacementId() : 0;
    const H5OutputWriter::handle_t accId = acc_output_is_enabled ? w.getAccelerationId() : 0;
    if (dispId > 0 || accId > 0) {
        step_timers::Scope nodeTimer("Domain_Node_Commit_and_output");
        int row = 0;
        // The accelerations of a node that holds none (a static analysis)
        // are written from zeros, without making it storage for them.
        Vector zeros;
        NodeIter& nodes = domain.getNodes();
        for (Node* node = nodes(); node != nullptr; node = nodes()) {
            const int n = node->getNumberDOF();
            if (dispId > 0) w.StepOutput(dispId, node->getTrialDisp(), row, n);
            if (accId > 0 && !node->hasAcceleration() && zeros.size() < n) zeros = Vector(n);
            if (accId > 0) w.StepOutput(accId, node->hasAcceleration() ? node->getTrialAccel() : zeros, row, n);
            if (w.beyondFloatRangeOwnerWanted()) w.setBeyondFloatRangeOwner("node " + std::to_string(node->getTag()));
            row += n;
        }
    }

    step_timers::Scope elementTimer("Domain_Element_Commit_and_output");
    // One pass over the elements hands over their outputs and their energies
    // (each element's records are read while they are in the cache), in the
    // elements' order, each history's rows following one another as its
    // own loop would place them.
    const bool elementOutput = element_output_is_enabled;
    const bool energyOutput = energy_output_is_enabled && w.getEnergyElementOutputId() > 0;
    const bool initialState = writing_initial_state;
    if (elementOutput || energyOutput) {
        const H5OutputWriter::handle_t outId = w.getElementOutputId(), gaussId = w.getGaussOutputId();
        const H5OutputWriter::handle_t densityGPId = w.getEnergyDensityGPOutputId(),
                                       densityElementId = w.getEnergyDensityElementOutputId(),
                                       energyElementId = w.getEnergyElementOutputId();
        int outRow = 0, gaussRow = 0, energyGaussRow = 0, energyElementRow = 0;
        // An element's outputs are asked for in this order (an element
        // averages its energy densities after its points'), and copied.
        auto collect = [&](Element& element, const ElementClassInfo& info, HandedOver& out) {
            const int g = info.gauss_points;
            // At most n values: a list may hold fewer than its class's rows
            // (the writer takes what it holds).
            auto take = [](std::vector<float>& to, const std::vector<float>& from, int n) {
                to.assign(from.begin(), from.begin() + std::min(static_cast<std::size_t>(n), from.size()));
            };
            if (elementOutput) {
                if (info.outputs > 0) take(out.element, element.getElementOutput(), info.outputs);
                if (g > 0) take(out.gauss, element.getGaussOutput(), GAUSS_OUTPUTS * g);
            }
            if (energyOutput) {
                // The start's column holds the kinetic energy of the
                // velocities the run starts with.
                if (initialState) element.energiesOfStart();
                if (g > 0) take(out.densityGP, element.getEnergyDensityGPOutput(), ENERGY_OUTPUTS * g);
                take(out.densityElement, element.getEnergyDensityElementOutput(), ENERGY_OUTPUTS);
                take(out.energyElement, element.getEnergyElementOutput(), ENERGY_OUTPUTS);
                // Every energy output pairs each increment (even entry) with
                // its running total (odd entry).
                if (initialState)
                    for (std::vector<float>* energies : {&out.densityGP, &out.densityElement, &out.energyElement})
                        for (std::size_t i = 0; i < energies->size(); i += 2) (*energies)[i] = 0.0f;
            }
        };
        auto write = [&](const Element& element, const ElementClassInfo& info, const HandedOver& out) {
            const int g = info.gauss_points;
            if (elementOutput) {
                if (info.outputs > 0) w.StepOutput(outId, out.element, outRow, info.outputs);
                if (g > 0) w.StepOutput(gaussId, out.gauss, gaussRow, GAUSS_OUTPUTS * g);
                outRow += info.outputs;
                gaussRow += GAUSS_OUTPUTS * g;
            }
            if (energyOutput) {
                if (g > 0) w.StepOutput(densityGPId, out.densityGP, energyGaussRow, ENERGY_OUTPUTS * g);
                energyGaussRow += ENERGY_OUTPUTS * g;
                w.StepOutput(densityElementId, out.densityElement, energyElementRow, ENERGY_OUTPUTS);
                w.StepOutput(energyElementId, out.energyElement, energyElementRow, ENERGY_OUTPUTS);
                energyElementRow += ENERGY_OUTPUTS;
            }
            if (w.beyondFloatRangeOwnerWanted())
                w.setBeyondFloatRangeOwner("element " + std::to_string(element.getTag()));
        };
        // The elements that may run at once form their outputs on the
        // threads, each into its thread's slot; the writer takes every
        // element's outputs in the elements' order, on this thread.
        const std::vector<Element*>& elements = domain.elementsInOrder();
        const int n = static_cast<int>(elements.size());
        constexpr int chunk = 256;
        const int threads = parallel::threads();
        handedOver.resize(static_cast<std::size_t>(threads) * chunk + 1);
        HandedOver& here = handedOver.back();
        auto slot = [&](int i, int thread) -> HandedOver& {
            return handedOver[static_cast<std::size_t>(thread) * chunk + static_cast<std::size_t>(i % chunk)];
        };
        parallel::inOrder(
            n,
            [&](int i, int thread) {
                Element& element = *elements[i];
                if (element.runsConcurrently()) collect(element, classInfo(element), slot(i, thread));
            },
            [&](int i, int thread) {
                Element& element = *elements[i];
                const ElementClassInfo info = classInfo(element);
                if (element.runsConcurrently()) {
                    write(element, info, slot(i, thread));
                    return;
                }
                collect(element, info, here);
                write(element, info, here);
            },
            chunk);
        // The slots given back: kept, a chunk of each thread's elements'
        // outputs (4 MB at 19,440 equations on 16 threads) stayed beside the
        // writes of the file and the analysis that follows.
        std::vector<HandedOver>().swap(handedOver);
    }
    // The fibres' rows follow the elements in the order their layout was written.
    if (elementOutput && model_has_fiber_elements && w.getFiberOutputId() > 0) {
        int fibreRow = 0;
        ElementIter& fibreElements = domain.getElements();
        for (Element* element = fibreElements(); element != nullptr; element = fibreElements())
            if (auto* fibres = dynamic_cast<FibreOutputElement*>(element); fibres && fibres->check_if_beam_has_fiber()) {
                const int n = fibres->getNumTotalFiberOutput();
                w.StepOutput(w.getFiberOutputId(), fibres->getFiberSectionOutput(), fibreRow, n);
                if (w.beyondFloatRangeOwnerWanted())
                    w.setBeyondFloatRangeOwner("element " + std::to_string(element->getTag()));
                fibreRow += n;
            }
    }
    if (energyOutput) {
        int row = 0;
        NodeIter& nodes = domain.getNodes();
        for (Node* node = nodes(); node != nullptr; node = nodes()) {
            w.StepOutput(w.getNodalInputEnergyOutputId(), node->getNodalInputEnergy(), row++, 1);
            if (w.beyondFloatRangeOwnerWanted()) w.setBeyondFloatRangeOwner("node " + std::to_string(node->getTag()));
        }
    }
    elementTimer.abandon();
    step_timers::stop("Domain_Element_Commit_and_output");

    if (reaction_output_is_enabled) {
        domain.calculateNodalReactions(0);
        // One entry per held DOF counted at the mesh: the file has exactly
        // these rows. A DOF nothing holds at this step (held at an earlier
        // one) has no support force: 0, not the reaction its node last had.
        // (The formed DOFs come in node, then DOF order: searched in place.)
        const std::vector<std::pair<int, int>>& formed = domain.getReactionDofs();
        StepColumn& reactions = w.column(H5OutputWriter::SUPPORT_REACTION_COLUMN);
        reactions.reset(static_cast<int>(heldDofsAtMesh.size()));
        for (std::size_t position = 0; position < heldDofsAtMesh.size(); ++position) {
            const auto [tag, dof] = heldDofsAtMesh[position];
            if (!std::binary_search(formed.begin(), formed.end(), std::pair<int, int>{tag, dof})) continue;
            Node* node = domain.getNode(tag);
            if (node == nullptr) continue;
            const Vector& reaction = node->getReaction();
            if (dof >= 0 && dof < reaction.size())
                reactions.put(static_cast<int>(position), static_cast<float>(reaction[dof]));
        }
        w.StepOutput(w.getSupportReactionsOutputId(), reactions.values(), 0,
                     std::min(reactions.size(), w.getNumberOfSupportReactions()));
    }
    return energyOutput;
}

int ResultOutput::output_iteration(int iteration) {
    if (!output_is_enabled) return 0;
    H5OutputWriter& w = writer();
    if (iteration == 1) w.writeIterationMesh();
    w.setGlobalIterationNo(iteration);

    if (w.getTrialDisplacementId() > 0) {
        StepColumn& column = w.column(H5OutputWriter::DISPLACEMENT_COLUMN);
        column.reset(w.getNumberOfDofs());
        fillDisplacementColumn(domain.getNodes(), column);
        w.IterationOutput(w.getTrialDisplacementId(), column.values(), 0, column.size());
    }

    if (element_output_is_enabled && (w.getTrialElementOutputId() > 0 || w.getTrialGaussOutputId() > 0)) {
        StepColumn& outColumn = w.column(H5OutputWriter::ELEMENT_OUTPUT_COLUMN);
        StepColumn& gaussColumn = w.column(H5OutputWriter::GAUSS_OUTPUT_COLUMN);
        outColumn.reset(w.getTrialElementOutputId() > 0 ? w.getNumberOfElementOutputs() : 0);
        gaussColumn.reset(w.getTrialGaussOutputId() > 0 ? GAUSS_OUTPUTS * w.getNumberOfGaussPoints() : 0);
        fillElementColumns(domain.getElements(), outColumn, gaussColumn);
        w.IterationOutput(w.getTrialElementOutputId(), outColumn.values(), 0, outColumn.size());
        w.IterationOutput(w.getTrialGaussOutputId(), gaussColumn.values(), 0, gaussColumn.size());
    }
    std::cout << "................... completed!!" << std::endl;
    return 0;
}

// ------------------------------------------------------------------ eigen output and model check

int ResultOutput::set_Number_of_Eigen_Modes(int modes) {
    numberOfEigenModes = modes;
    writer().setNumberOfEigenModes(modes);
    return 0;
}

EigenFrequency eigenFrequency(double lambda) {
    const double twoPi = 6.283185307179586;
    // A rigid-body mode: no frequency, an infinite period.
    if (lambda == 0.0) return {0.0, std::numeric_limits<double>::infinity(), false};
    const double omega = std::sqrt(std::fabs(lambda));
    const double sign = lambda < 0.0 ? -1.0 : 1.0;
    return {sign * omega / twoPi, sign * twoPi / omega, lambda < 0.0};
}

int ResultOutput::Output_Eigen_Analysis() {
    if (!eigenvalues) {
        getEigenvalues();   // its message
        return -1;
    }
    H5OutputWriter& w = writer();
    const int m = numberOfEigenModes;
    if (m > 0) {
        // All mode shapes in one block: row r of the block is DOF r of the
        // model in displacement-row order, column j is mode j + 1.
        std::vector<float> block;
        int row = 0;
        NodeIter& nodes = domain.getNodes();
        for (Node* node = nodes(); node != nullptr; node = nodes()) {
            const int n = node->getNumberDOF();
            const Matrix& phi = node->getEigenvectors();
            block.resize(static_cast<size_t>(row + n) * static_cast<size_t>(m), 0.0f);
            for (int k = 0; k < n; ++k)
                for (int j = 0; j < m; ++j)
                    if (k < phi.rowCount() && j < phi.columnCount()) {
                        float& stored = block[static_cast<size_t>(row + k) * m + j];
                        stored = static_cast<float>(phi(k, j));
                        if (std::isinf(stored) && std::isfinite(phi(k, j)))
                            w.noteEigenBeyondFloatRange("Eigen_Mode_Analysis/Eigen_Modes", row + k, phi(k, j),
                                                        "node " + std::to_string(node->getTag()) + ", mode " +
                                                            std::to_string(j + 1));
                    }
            row += n;
        }
        w.writeEigenModes(block.data(), 0, row);
    }

    const Vector& lambda = getEigenvalues();
    std::vector<float> values(static_cast<size_t>(std::max(m, 0)), 0.0f), periods(values), frequencies(values);
    // The modes on the console as a table, as well as in the result file.
    const int shown = std::min(m, lambda.size());
    std::ostringstream table;
    if (shown > 0)
        table << "\nEigen analysis: " << shown << (shown == 1 ? " mode" : " modes") << "\n"
              << std::setw(6) << "Mode" << std::setw(18) << "Frequency [Hz]" << std::setw(16) << "Period [s]"
              << std::setw(22) << "Eigenvalue [1/s^2]" << "\n";
    for (int i = 0; i < m && i < lambda.size(); ++i) {
        const EigenFrequency f = eigenFrequency(lambda(i));
        table << std::setw(6) << i + 1 << std::setw(18) << f.frequency << std::setw(16) << f.period << std::setw(22)
              << lambda(i) << "\n";
        if (f.negative)
            std::cerr << "WARNING: Domain::Output_Eigen_Analysis - mode " << i + 1 << " has the negative eigenvalue "
                      << lambda(i) << " (the stiffness is not positive definite: an unstable model); its frequency "
                      << "and period are written with a minus sign.\n";
        // Row 0 of the eigen datasets is left empty: mode i + 1 is row i + 1.
        const std::string mode = "mode " + std::to_string(i + 1);
        const std::pair<const char*, double> written[] = {{"Eigen_Values", lambda(i)},
                                                          {"Eigen_Periods", f.period},
                                                          {"Eigen_Frequencies", f.frequency}};
        for (const auto& [dataset, value] : written)
            if (std::isfinite(value) && std::isinf(static_cast<float>(value)))
                w.noteEigenBeyondFloatRange(std::string("Eigen_Mode_Analysis/") + dataset, i + 1, value, mode);
        values[static_cast<size_t>(i)] = static_cast<float>(lambda(i));
        periods[static_cast<size_t>(i)] = static_cast<float>(f.period);
        frequencies[static_cast<size_t>(i)] = static_cast<float>(f.frequency);
    }
    std::cout << table.str() << std::flush;
    w.writeEigen_Value_Frequency_Period(values, periods, frequencies);
    numberOfEigenModes = 0;
    return 0;
}

int ResultOutput::CheckModel() {
    domain.formElementsSharedPerNode();
    if (stageName.empty()) stageName = "Initial_Stage";
    model_check_in_progress = true;
    setOutputWriter(modelName + "_" + stageName + "_" + "Check_Model" + ".h5.zuvoutput", modelName, "Check_Model", 1);

    std::cout << "\n\n=======================================================\n"
              << "      Beginning model check procedure " << "( " << 0 << " )  \n"
              << "=======================================================\n";
    std::ostream checkStream(std::cout.rdbuf());

    std::cout << "Checking elements................................";
    int elementCount = 0;
    ElementIter& elements = domain.getElements();
    for (Element* element = elements(); element != nullptr; element = elements(), ++elementCount) {
        element->CheckMesh(checkStream);
        element->checkShape(checkStream);
    }
    std::cout << "Done! \n";

    std::cout << "Checking nodes...................................";
    int nodeCount = 0;
    NodeIter& nodes = domain.getNodes();
    for (Node* node = nodes(); node != nullptr; node = nodes(), ++nodeCount) node->CheckMesh(checkStream);
    std::cout << "Done! \n";

    std::cout << "Checking all defined nodes are used..............";
    std::unordered_set<int> usedNodes, definedNodes;
    ElementIter& users = domain.getElements();
    for (Element* element = users(); element != nullptr; element = users()) {
        const ID& connected = element->getExternalNodes();
        for (int i = 0; i < connected.size(); ++i) usedNodes.insert(connected[i]);
    }
    NodeIter& defined = domain.getNodes();
    for (Node* node = defined(); node != nullptr; node = defined()) definedNodes.insert(node->getTag());
    for (int tag : definedNodes)
        if (usedNodes.count(tag) == 0)
            std::cerr << "WARNING! \n\t User Input WARNING!! Node # " << tag
                      << " was defined but was not used in any Element!! " << std::endl;
    std::cout << "Done! \n";

    // The material base classes check nothing; the materials are counted.
    std::cout << "Checking uniaxial materials......................";
    int uniaxialCount = 0;
    auto uniaxials = domain.getUniaxialMaterials<TaggedObject>();
    while (uniaxials() != nullptr) ++uniaxialCount;
    std::cout << "Done! \n";

    std::cout << "Checking NDMaterials.............................";
    int ndCount = 0;
    auto nd = domain.getNDMaterials<TaggedObject>();
    while (nd() != nullptr) ++ndCount;
    auto ndLT = domain.getNDMaterialLTs<TaggedObject>();
    while (ndLT() != nullptr) ++ndCount;
    auto ndST = domain.getNDMaterialSTs<TaggedObject>();
    while (ndST() != nullptr) ++ndCount;
    std::cout << "Done! \n";

    std::cout << "Verified " << elementCount << " elements.\n"
              << "Verified " << nodeCount << " nodes.\n"
              << "Verified " << uniaxialCount << " uniaxial materials.\n"
              << "Verified " << ndCount << " NDMaterials.\n";

    std::cout << " Outputting mesh for visualization. \n";
    // A result file that could not be made (its name too long, a folder
    // that refuses it) was said so where it failed: the check is not what
    // the statement asked, and the statement fails.
    const bool written = output_step() >= 0 && writer().isFileOpen();
    std::cout << "Done checking model \n"
              << "=======================================================\n";

    setOutputWriter(modelName + "_" + stageName + ".h5.zuvoutput", modelName, stageName, 1);
    model_check_in_progress = false;
    return written ? 0 : -1;
}

// ------------------------------------------------------------------ other operations kept with the output

void ResultOutput::add_plot_node(int, int, const std::string&) {}

int ResultOutput::sendOutputOptionsToSubdomains() {
    std::cerr << "Domain::sendOutputOptionsToSubdomains() - Should be done by subdomains";
    return 0;
}

int ResultOutput::receiveOutputOptionsToSubdomains() {
    std::cerr << "Domain::receiveOutputOptionsToSubdomains() - Should be done by subdomains";
    return 0;
}
