#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/RCM.h"
#include "analysis/StaticAnalysis.h"
#include "analysis/StaticIntegrators.h"
#include "commands/load_case_checks.h"
#include "commands/load_checks.h"
#include "commands/analysis.h"
#include "commands/continuation.h"
#include "commands/control.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "commands/material_integration.h"
#include "commands/material_point_materials.h"
#include "commands/session.h"
#include "commands/contact_checks.h"
#include "commands/run_checks.h"
#include "commands/stage_start.h"
#include "domain/ContactWatch.h"
#include "domain/FolderCheck.h"
#include "domain/Domain.h"
#include "output/ResultOutput.h"
#include "domain/Element.h"
#include "domain/ElementalLoad.h"
#include "domain/LoadPattern.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/DRMInputPattern.h"
#include "materials/elastoplastic/ClassicElastoplasticityGlobals.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/ForceTimeHistory.h"
#include "language/VESKTimer.h"
#include "language/failures.h"
#include "numerics/ProfileSPDLinSOE.h"

AnalysisModel* theAnalysisModel = nullptr;
ConstraintHandler* theHandler = nullptr;
DOF_Numberer* theNumberer = nullptr;
EquiSolnAlgo* theAlgorithm = nullptr;
ConvergenceTest* theConvergenceTest = nullptr;
StaticIntegrator* theStaticIntegrator = nullptr;
TransientIntegrator* theTransientIntegrator = nullptr;
LinearSOE* theSOE = nullptr;
EigenSOE* theEigenSOE = nullptr;
StaticAnalysis* theStaticAnalysis = nullptr;
DirectIntegrationAnalysis* theTransientAnalysis = nullptr;
int VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;

// The list lives to the end of the process: a stage still open when the
// process ends keeps its pieces, which are not released at exit.
std::vector<std::function<void()>>& commands_detail::stage_releases()
{
    static auto* releases = new std::vector<std::function<void()>>;
    return *releases;
}

// The keys asked for in this stage; the first of them sets the release that
// clears them when the stage ends.
bool commands_detail::first_in_stage(const std::string& key)
{
    static std::set<std::string> asked;
    if (asked.empty())
        stage_releases().push_back([] { asked.clear(); });
    return asked.insert(key).second;
}

namespace {

void clear_slots()
{
    theAnalysisModel = nullptr;
    theHandler = nullptr;
    theNumberer = nullptr;
    theAlgorithm = nullptr;
    theConvergenceTest = nullptr;
    theStaticIntegrator = nullptr;
    theTransientIntegrator = nullptr;
    theSOE = nullptr;
    theEigenSOE = nullptr;
    theStaticAnalysis = nullptr;
    theTransientAnalysis = nullptr;
}

// The file the results of the model's stage of that name go to.
std::string stage_result_file(const std::string& stage)
{
    return ModelName + "_" + stage + ".h5.zuvoutput";
}

} // namespace

// "label......" up to 95 characters, without a line end.
void check_line(const char* label)
{
    std::cout << std::left << std::setw(95) << std::setfill('.') << label << std::setfill(' ') << std::right;
}

const char* missing_piece_hint(const char* label)
{
    static const std::pair<const char*, const char*> hints[] = {
        {"Checking constraint handler", "begin the stage with: new loading stage \"NAME\";"},
        {"Checking numberer", "begin the stage with: new loading stage \"NAME\";"},
        {"Checking analysis algorithm",
         "define it with: define algorithm With_no_convergence_check; (or Newton, Modified_Newton, "
         "NewtonLineSearch, BFGS after a define convergence test statement)"},
        {"Checking system of equation handler", "define it with: define solver UMFPack; (or ProfileSPD)"},
        {"Checking static integration handler",
         "define it with: define load factor increment 1; (or define static integrator displacement_control "
         "or arclength_control)"},
        {"Checking transient integration handler",
         "define it with: define dynamic integrator Newmark with gamma = 0.5 beta = 0.25; (or "
         "Hilber_Hughes_Taylor, TRBDF2)"},
    };
    for (const auto& [known, hint] : hints)
        if (std::string_view(known) == label)
            return hint;
    return "";
}

void show_missing_piece_hint(const char* label)
{
    // The piece a check line looks for, as a user defines it.
    static const std::pair<const char*, const char*> pieces[] = {
        {"Checking constraint handler", "a constraint handler (which a loading stage makes when it begins)"},
        {"Checking numberer", "a numberer of its equations (which a loading stage makes when it begins)"},
        {"Checking analysis algorithm", "an analysis algorithm"},
        {"Checking system of equation handler", "a solver of its system of equations"},
        {"Checking static integration handler", "a static integrator"},
        {"Checking transient integration handler", "a dynamic integrator"},
    };
    const std::string_view hint = missing_piece_hint(label);
    if (hint.empty())
        return;
    const char* piece = "it";
    for (const auto& [known, name] : pieces)
        if (std::string_view(known) == label)
            piece = name;
    std::cout << "Hint: this analysis needs " << piece << ", and this stage has none; " << hint << "\n";
}

bool check_present(const void* piece, const char* label, const char* failure_text)
{
    check_line(label);
    if (piece != nullptr) {
        std::cout << "Pass!\n";
        return true;
    }
    std::cout << "Fail!\n" << failure_text;
    show_missing_piece_hint(label);
    return false;
}

namespace {

// What stops the script's later stages and runs: the statement whose run or
// material-point test failed, where it stands and as the script wrote it
// (empty where no statement was running), and whether a refusal has told it
// in full yet. The stage start it held back, where one was asked since.
struct ScriptStop {
    int result = 0;  // the result it stored (a result stored otherwise knows no statement)
    std::string place;
    std::string statement;
    bool materialPointTest = false;
    bool told = false;
    std::string stageRefused;
};
ScriptStop scriptStop;

// "the failed material-point test at line 13 of "f.zuv"", "the failed run
// at line 18 of "f.zuv"".
std::string stop_cause()
{
    return std::string(scriptStop.materialPointTest ? "the failed material-point test" : "the failed run") +
           (scriptStop.place.empty() ? std::string() : " at " + scriptStop.place);
}

// How the stop is lifted, as a refusal names it.
constexpr const char* stopLifted =
    "A model that starts afresh is not held back by it: a new elastic loading case (new elastic loading case "
    "\"NAME\";), the statement restart; (which clears the model) or a model read from a restart file (restart "
    "model using file \"FILE\";) clears it.";

} // namespace

void set_simulate_result(int result, bool materialPointTest)
{
    VESKGLOBAL_SIMULATE_RETURN_FLAG = result;
    if (result >= 0) {
        scriptStop = {};
        return;
    }
    scriptStop = {result, running_statement_place(), statement_as_written(""), materialPointTest, false, ""};
}

namespace {

// The stop as recorded, forgotten where the result in force was stored
// otherwise (it knows no statement then).
void keep_stop_in_force()
{
    if (scriptStop.result != VESKGLOBAL_SIMULATE_RETURN_FLAG) {
        scriptStop = ScriptStop{};
        scriptStop.result = VESKGLOBAL_SIMULATE_RETURN_FLAG;
    }
}

} // namespace

bool refused_after_failed_stage(const char* command)
{
    if (VESKGLOBAL_SIMULATE_RETURN_FLAG >= 0)
        return false;
    keep_stop_in_force();
    // The settings given for what is refused were given in their place:
    // none of them is told at the script's end or a stage's start.
    note_settings_of_refused_run();
    // The language's own lines (without the command function's name), then
    // the statement's: what stops the script, in full the first time.
    std::cerr << "   ERROR!! The last loading stage failed! \n"
              << "   Please debug and finish the last loading stage! \n";
    std::cerr << "Error: (" << command << ") ";
    if (scriptStop.told) {
        std::cerr << (scriptStop.materialPointTest ? "" : "the last loading stage failed: ") << stop_cause()
                  << " (told above) stops the script, and nothing is done.\n";
    } else if (scriptStop.materialPointTest) {
        std::cerr << "the material-point test"
                  << (scriptStop.place.empty() ? std::string() : " at " + scriptStop.place) << " failed"
                  << (scriptStop.statement.empty() ? std::string() : " (" + scriptStop.statement + ")")
                  << ", and a material-point test that fails stops every later stage and run of the script, as a "
                     "failed stage does: nothing is done. No loading stage has failed: mend the test (the lines "
                     "above it say why) and run the script again. A later material-point test that reads its path "
                     "from a series_file (DIRECT_STRAIN, or a test type such as "
                     "DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL) and completes lifts the stop; a material-point test "
                     "that takes no series_file does not. "
                  << stopLifted << "\n";
    } else {
        std::cerr << "the last loading stage failed";
        if (!scriptStop.place.empty())
            std::cerr << " (" << stop_cause()
                      << (scriptStop.statement.empty() ? std::string() : ": " + scriptStop.statement) << ")";
        std::cerr << ", and what comes after it would go on from a model that did not reach the stage's end: "
                     "nothing is done. Mend what made the stage fail (the lines above it say why) and run the script "
                     "again. "
                  << stopLifted << "\n";
    }
    // Told in full once where the statement is known.
    scriptStop.told = !scriptStop.place.empty();
    return true;
}

bool refused_for_unwritable_folder(const char* command)
{
    const std::string file = stage_result_file(StageName);
    // Written under its temporary name until whole: that name must fit too.
    const std::string why = unwritableFolder(file, kTemporarySuffixLength);
    if (why.empty())
        return false;
    std::cerr << "Error: (" << command << ") the result file " << file << " of this stage cannot be written: " << why
              << ". The file needs a folder that exists and that vesk can write in; nothing is run." << std::endl;
    return true;
}

namespace {

// Whether a loading stage has started since the model was built, cleared or
// restored. A stage start holds every load pattern at the factor it has
// reached, and a pattern that no stage has applied yet has reached 0.
bool loading_stage_open = false;

// What a statement that adds load `number` adds, as its message names it:
// the command functions of the imposed motions, the uniform accelerations
// and the DRM loads say so by their names.
std::string added_kind(std::string_view command)
{
    if (command.find("imposed") != std::string_view::npos)
        return "imposed motion";
    if (command.find("uniform_excitation") != std::string_view::npos || command.find("uniform acceleration") != std::string_view::npos)
        return "uniform acceleration";
    if (command.find("domain_reduction") != std::string_view::npos ||
        command.find("domain reduction") != std::string_view::npos || command.find("DRM") != std::string_view::npos ||
        command.find("drm") != std::string_view::npos)
        return "DRM load";
    return "load";
}

// The load that holds number N, as its statement made it: "load No 1 (add
// load No 1 to node No 3 ...)", "imposed motion No 1 (to node No 3 dof ux)".
std::string holder_of_number(LoadPattern& pattern)
{
    const std::string number = std::to_string(pattern.getTag());
    std::ostringstream text;
    // Imposed motions and uniform accelerations have two statements each
    // (add imposed motion No N ..., add load No N type imposed motion ...):
    // they are named by what they act on, in the words of both.
    if (dynamic_cast<MultiSupportPattern*>(&pattern) != nullptr) {
        text << "imposed motion No " << number;
        SP_ConstraintIter& sps = pattern.getSPs();
        if (SP_Constraint* sp = sps()) {
            const Node* node = theDomain.getNode(sp->getNodeTag());
            text << " (to node No " << sp->getNodeTag() << " dof "
                 << dof_name(sp->getDOF_Number(), node != nullptr ? node->getNumberDOF() : 0) << ")";
        }
    } else if (auto* shaking = dynamic_cast<UniformExcitation*>(&pattern)) {
        const char* axes[] = {"ux", "uy", "uz"};
        const int dof = shaking->getDof();
        text << "uniform acceleration No " << number << " (to all nodes dof "
             << (dof >= 0 && dof < 3 ? axes[dof] : "?") << ")";
    } else if (dynamic_cast<DRMInputPattern*>(&pattern) != nullptr) {
        text << "DRM load No " << number << " (add load No " << number << " type domain reduction method ...)";
    } else if (auto* history = dynamic_cast<ForceTimeHistory*>(&pattern); history != nullptr &&
                                                                          !history->getStatement().empty()) {
        // One of the histories of a statement that adds several.
        text << history->getStatement();
    } else if (history != nullptr) {
        text << "load No " << number << " (add load No " << number << " to node No " << history->getNodeTag()
             << " type ...)";
    } else {
        text << "load No " << number << " (add load No " << number;
        NodalLoadIter& nodal = pattern.getNodalLoads();
        ElementalLoadIter& elemental = pattern.getElementalLoads();
        if (NodalLoad* load = nodal())
            text << " to node No " << load->getNodeTag();
        else if (ElementalLoad* load = elemental(); load != nullptr && load->getElementTags().size() > 0)
            text << " to element No " << load->getElementTags()(0);
        text << " ...)";
    }
    // Held by a stage start (a force history holds its own flag). A held
    // uniform acceleration gives the nodes nothing: its ground stands still.
    const LoadPattern::ConstantState state = pattern.captureConstantState();
    if (dynamic_cast<UniformExcitation*>(&pattern) != nullptr && state.loadConstant != 0)
        text << ", of an earlier stage, held by the start of a later one: a held uniform acceleration moves "
                "nothing (a uniform acceleration along its DOF given again under its number takes its place)";
    else if (state.loadConstant != 0 || state.ownConstant != 0)
        text << ", of an earlier stage, which goes on acting";
    return text.str();
}

// True, after a message naming both statements, when a load already holds
// the number a statement would add another under: the loads, imposed
// motions, uniform accelerations and DRM loads are numbered in one series,
// and a number names one of them.
bool refused_for_load_number_taken(const char* command, int number)
{
    LoadPattern* taken = theDomain.getLoadPattern(number);
    if (taken == nullptr)
        return false;
    const std::string kind = added_kind(command);
    std::cerr << "Error: (" << command << ") number " << number << " is taken by " << holder_of_number(*taken)
              << ": loads, imposed motions, uniform accelerations and DRM loads share their numbers, and a number "
                 "names one of them. Nothing is added: give this "
              << kind << " a number that none of them has." << std::endl;
    return true;
}

} // namespace

bool refused_before_first_loading_stage(const char* command, int load_number)
{
    if (loading_stage_open)
        return false;
    // The stage it follows was asked for, and held back by the stop.
    keep_stop_in_force();
    if (!scriptStop.stageRefused.empty() && VESKGLOBAL_SIMULATE_RETURN_FLAG < 0) {
        std::cerr << "Error: (" << command << ") Load " << load_number << ": the loading stage it is meant for ("
                  << scriptStop.stageRefused << ") did not start, " << stop_cause()
                  << " stopping the script; the load is not added." << std::endl;
        return true;
    }
    std::cerr << "Error: (" << command << ") Load " << load_number
              << ": it comes before the first loading stage, whose start would hold it at zero for good: start the "
                 "stage with \"new loading stage\" and add its loads after it; the load is not added."
              << std::endl;
    return true;
}

bool refused_before_loading_stage(const char* command, int load_number)
{
    return refused_before_first_loading_stage(command, load_number) ||
           refused_for_load_number_taken(command, load_number);
}

// The numbers a statement of `count` pieces takes, as its refusal says them.
static std::string load_numbers_taken(int first, int count, const char* pieces)
{
    if (count == 1)
        return "it takes the number " + std::to_string(first);
    return "its " + std::to_string(count) + " " + pieces + " take the numbers " + std::to_string(first) + " to " +
           std::to_string(first + count - 1);
}

bool refused_for_load_numbers_taken(const std::string& statement, int first, int count, const char* pieces)
{
    for (int number = first; number < first + count; ++number) {
        LoadPattern* taken = theDomain.getLoadPattern(number);
        if (taken == nullptr)
            continue;
        std::cerr << "Error: " << statement << ": " << load_numbers_taken(first, count, pieces) << ", and number "
                  << number << " is taken by "
                  << holder_of_number(*taken)
                  << ": loads, imposed motions, uniform accelerations and DRM loads share their numbers, and a "
                     "number names one of them. Nothing is added: give this load ";
        if (count == 1)
            std::cerr << "a number that none of them has." << std::endl;
        else
            std::cerr << "a number N such that none of them has a number from N to N + " << count - 1 << "."
                      << std::endl;
        return true;
    }
    return false;
}

void close_loading_stage()
{
    loading_stage_open = false;
}

std::string stopped_run_output_note()
{
    return theResults.takeStoppedStepNotWritten();
}

int end_of_analysis_run()
{
    note_output_switches_used(true);
    theResults.flushResults();
    if (const std::string unwritten = theResults.takeLastStepNotWritten(); !unwritten.empty())
        std::cout << unwritten << std::endl;
    check_at_run_end();
    // Every contact's record of a friction peak passed within a step is
    // taken; the first that a stage meets is told.
    if (const std::string passed = contact_watch::peakPassageWarning(theDomain);
        !passed.empty() && commands_detail::first_in_stage("friction peak passed in a step"))
        std::cerr << passed << std::endl;
    if (const int n = EnergyConvergenceTest::takeProceededSteps(); n > 0)
        std::cerr << "WARNING: " << n << (n == 1 ? " step" : " steps")
                  << " of this run went on without meeting the convergence tolerance (print flag 5 of the "
                     "convergence test): see \"[PROCEEDING..]\" above."
                  << std::endl;
    const std::string beyond = theResults.takeNewValuesBeyondFloatRange();
    if (beyond.empty())
        return 0;
    std::cerr << "Error: the run failed: " << beyond << "." << std::endl;
    return -1;
}

bool refused_unsymmetric_for_profile_solver(const char* command)
{
    if (dynamic_cast<ProfileSPDLinSOE*>(theSOE) == nullptr)
        return false;
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        if (element->hasSymmetricTangent())
            continue;
        std::cerr << "Error: (" << command << ") element " << element->getTag() << " (" << element_class_name(*element)
                  << ") has a tangent that is not symmetric, which the ProfileSPD solver cannot hold (it keeps one "
                     "triangle of a symmetric matrix); define solver UMFPack; nothing is run."
                  << std::endl;
        return true;
    }
    return false;
}

bool refused_for_model_without_nodes(const char* command)
{
    if (theDomain.getNumNodes() > 0)
        return false;
    std::cerr << "Error: (" << command << ") the model has no nodes, so there is nothing to analyse"
              << (theDomain.getNumElements() == 0 ? "" : " (its elements have no nodes)")
              << "; add the nodes and elements of the model before the run. Nothing is run." << std::endl;
    return true;
}

bool refused_negative_steps(const char* command, int nsteps)
{
    if (nsteps > 0)
        return false;
    if (nsteps == 0)
        std::cerr << "Error: (" << command
                  << ") 0 steps run nothing: the number of steps must be at least 1; nothing is run. \n";
    else
        std::cerr << "Error: (" << command << ") the number of steps must not be negative (" << nsteps
                  << " given); nothing is run. \n";
    return true;
}

bool refused_time_step(const char* command, double time_step, int nsteps)
{
    std::string why, because;
    if (!(time_step > 0.0) || !std::isfinite(time_step)) {
        why = "the time step must be above 0";
        because = ": each step moves the clock on by it and the dynamic integrators divide by it and by its "
                  "square, so 0 moves no time and divides by zero, and a negative step would run the clock "
                  "backwards";
    } else if (const double factor = 1.0 / (time_step * time_step); !std::isfinite(factor)) {
        std::ostringstream text;
        text << "the time step is too small for the dynamic integrators, which divide by its square: 1/dt^2 = "
             << factor << " passes the largest number a double holds (1.8e308), as for every step below about "
             << "1e-154 s";
        why = text.str();
    } else {
        // Where the run ends, a step must still move the clock.
        const double end = std::fabs(theDomain.getCurrentTime()) + nsteps * time_step;
        if (!(end + time_step > end)) {
            std::ostringstream text;
            text << "the time step is too small for the clock: at the run's end, t = " << end
                 << " s, a step of that size leaves the time as it is";
            why = text.str();
        }
    }
    if (why.empty())
        return false;
    std::cerr << "Error: (" << command << ") " << why << " (time_step = " << time_step
              << " s given)" << because << "; nothing is run. \n";
    return true;
}

// A stage whose result file an earlier stage of this run has written would
// overwrite that file and lose its results: such a stage is refused.
namespace {

// Whether a load pattern of the stage itself (not held at its factor by a
// stage start, nor brought back held by a restart) applies loads that its
// factor scales.
bool stage_adds_scaled_loads()
{
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        const LoadPattern::ConstantState state = pattern->captureConstantState();
        if (state.loadConstant != 0 || state.ownConstant != 0)
            continue;
        if (dynamic_cast<ForceTimeHistory*>(pattern) != nullptr)
            return true;
        if (dynamic_cast<EarthquakePattern*>(pattern) != nullptr || dynamic_cast<MultiSupportPattern*>(pattern))
            continue;
        if (pattern->getNodalLoads()() != nullptr || pattern->getElementalLoads()() != nullptr)
            return true;
    }
    return false;
}

} // namespace

// Displacement and arc-length control find the load factor of each step from
// the loads of the stage: the stage's own loads are the reference load that
// the factor scales. The loads of earlier stages are held at their factor and
// are no reference: a stage without loads of its own would scale nothing but
// the round-off of the held equilibrium, and the factor would run away.
bool refused_without_reference_load(const char* command)
{
    const char* integrator = nullptr;
    if (dynamic_cast<DisplacementControl*>(theStaticIntegrator) != nullptr)
        integrator = "displacement_control";
    else if (dynamic_cast<ArcLength*>(theStaticIntegrator) != nullptr)
        integrator = "arclength_control";
    if (integrator == nullptr || stage_adds_scaled_loads())
        return false;
    std::cerr << "Error: (" << command << ") the static integrator " << integrator
              << " scales the loads that this stage adds, and this stage adds none: the loads of earlier stages "
                 "(and those a restart file brings back) are held at the factor they reached. Add the load to be "
                 "scaled in this stage, for example: add load No 2 to node No 8 type linear Fz = -1*kN; (or a "
                 "self_weight or surface load); nothing is run."
              << std::endl;
    return true;
}

namespace {

// The file a name reaches, whatever its spelling (sub/a, ./sub/a and sub//a
// reach one file): its folder's device and inode and its last part, or,
// where the folder cannot be asked, the name made absolute and normal.
std::string file_reached(const std::string& name)
{
    const std::filesystem::path path(name);
    const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    struct stat found {};
    if (::stat(folder.c_str(), &found) == 0)
        return std::to_string(found.st_dev) + ":" + std::to_string(found.st_ino) + "/" + path.filename().string();
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return whole.lexically_normal().string();
}

} // namespace

static bool refused_for_written_result_file(const char* command, const std::string& stage)
{
    // By the file reached: the name the earlier stage gave it.
    static std::map<std::string, std::string> stage_files;
    const std::string file = stage_result_file(stage);
    const std::string reached = file_reached(file);
    std::error_code unreadable;
    const auto earlier = stage_files.find(reached);
    if (earlier == stage_files.end() || !std::filesystem::exists(file, unreadable)) {
        stage_files[reached] = file;
        return false;
    }
    std::cerr << "Error: (" << command << ") the result file \"" << file << "\" of an earlier stage of this model";
    if (earlier->second != file)
        std::cerr << " (written as \"" << earlier->second << "\", another name of the same file)";
    std::cerr << " would be overwritten; give the stage \"" << stage << "\" a name of its own. \n";
    return true;
}

// Points the timer set at the stage's timing report when one was asked for.
void set_up_timing_report()
{
    if (!profiling_results_filename.empty()) {
        const std::string header = ModelName + "_" + StageName;
        const std::string report = header + "_" + profiling_results_filename;
        globalVESKTimer.setReportFileName(report, header);
        // A report that cannot be made is said once, before the first run
        // that would write it, naming the part of its path at fault.
        if (const std::string why = unwritableFolder(report); !why.empty() && globalVESKTimer.firstRefusalOf(report))
            std::cerr << "WARNING: the timing report " << report << " cannot be made: " << why
                      << ": the timings of this stage's runs are not written." << std::endl;
    }
}

namespace {

// Steps common to a stage start and an elastic load case once the stage
// name is set: the previous stage's pieces go, new handler and numberer.
void begin_stage_pieces()
{
    release_stage_pieces();
    note_stage_started();
    theNumberer = stage_owned(new DOF_Numberer(theRCM));
    theHandler = stage_owned(new PlainHandler());
    theResults.setOutputWriter(stage_result_file(StageName), ModelName, StageName, 1);
    fail_statement_of_lost_results();
}

// An elastic load case starts with no load: every load pattern of the cases
// before it goes. Emptying a pattern would leave those that carry their
// loads themselves (the force histories of type linear, path_series and
// path_time_series, the ground motions, the DRM and stochastic patterns)
// acting in every later case, and take the pattern's number from the loads
// of the case.
void remove_every_load_pattern()
{
    std::vector<int> tags;
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns())
        tags.push_back(pattern->getTag());
    for (const int tag : tags) {
        LoadPattern* pattern = theDomain.removeLoadPattern(tag);
        if (pattern != nullptr)
            pattern->clearAll();
        delete pattern;
    }
}

} // namespace

void release_stage_pieces()
{
    auto& releases = commands_detail::stage_releases();
    // Drivers were made after the pieces they use: release newest first.
    for (auto it = releases.rbegin(); it != releases.rend(); ++it)
        (*it)();
    releases.clear();
    clear_slots();
    forget_pieces_chosen();
}

AnalysisModel* stage_analysis_model()
{
    if (theAnalysisModel == nullptr) {
        theAnalysisModel = stage_owned(new AnalysisModel());
        theAnalysisModel->setResults(&theResults);
    }
    return theAnalysisModel;
}

int start_new_stage(std::string name)
{
    std::cout << "\n\nStarting new stage: " << name << "\n\n";
    if (refused_after_failed_stage("new loading stage")) {
        const std::string place = running_statement_place();
        scriptStop.stageRefused = "new loading stage \"" + name + "\"" + (place.empty() ? "" : " at " + place);
        return -1;
    }
    if (refused_for_written_result_file("new loading stage", name))
        return -1;
    warn_of_loads_no_run_applied(StageName, name, LoadsHeldBy::nextStage);
    StageName = name;
    theResults.new_stage(ModelName, StageName);
    {
        // The loads the stage holds: whether they reached their factor in
        // time (the stage ended in a transient run).
        const int type = theDomain.get_analysis_type();
        LoadPatternIter& patterns = theDomain.getLoadPatterns();
        while (LoadPattern* pattern = patterns())
            if (!pattern->isLoadConstant())
                pattern->noteHeldAfterTransient(type == 2 || type == 5);
    }
    theDomain.setLoadConstant();
    warn_of_output_switches_set_back("new loading stage", name);
    theResults.resetOutputOptions();
    theDomain.setCurrentTime(0.0);
    theDomain.setCommittedTime(0.0);
    theDomain.setStageStartTime(0.0);
    begin_stage_pieces();
    note_load_case_or_stage_started(false);
    loading_stage_open = true;
    note_stage_begun_after_restart();
    return 0;
}

namespace {
bool warnedOfPointsWithoutStart = false;
}

int new_elastic_load_case(std::string case_name)
{
    std::cout << "\n\n Starting new elastic load case: " << case_name << "\n" << std::endl;
    if (refused_for_written_result_file("new elastic loading case", case_name))
        return -1;
    warn_of_loads_no_run_applied(StageName, case_name, LoadsHeldBy::loadCase);
    StageName = case_name;
    theResults.new_stage(ModelName, StageName);
    // The settings and pieces given since the case's last run, told before
    // the case's pieces go; the drivers of the case before go before the
    // load patterns they ran.
    warn_of_output_switches_set_back("new elastic loading case", case_name);
    release_stage_pieces();
    remove_every_load_pattern();
    theResults.resetOutputOptions();
    const long withoutStart = elastoplastic::setBacksWithoutStart();
    theDomain.revertToStart();
    // The materials that only material-point tests drive are no element's:
    // they are set back here.
    set_back_tested_materials();
    if (elastoplastic::setBacksWithoutStart() != withoutStart && !warnedOfPointsWithoutStart) {
        warnedOfPointsWithoutStart = true;
        std::cerr << "new elastic loading case \"" << case_name << "\": WARNING: material points of the model "
                  << "were read from a restart file written before the files kept the state a material starts "
                  << "from; they start the case from the state the file holds (their plastic state and stress "
                  << "included). Build the model from its script, or save it again with this build before the "
                  << "first case, to start each case from the materials' start." << std::endl;
    }
    // The case starts as a fresh model: nothing of the runs of the cases
    // before it (the accelerations and forces a transient run ended with,
    // its scheme's history, its result) carries into it.
    note_model_set_back();
    // A model read from a restart file starts the case at rest at t = 0 as
    // well: the case continues no saved run, and its runs are not told how
    // to go on from the saved time.
    forget_restored_run();
    theDomain.setCurrentTime(0.0);
    theDomain.setCommittedTime(0.0);
    theDomain.setStageStartTime(0.0);
    begin_stage_pieces();
    note_load_case_or_stage_started(true);
    loading_stage_open = true;
    note_stage_begun_after_restart();
    return 0;
}

int simulate_using_static_multistep(int nsteps)
{
    std::cout << "\n"
              << "Starting sequential static multistep analysis\n"
              << std::string(100, '=') << "\n";
    const char* command = "simulate steps using static algorithm";
    if (refused_when_asked(RunKind::staticRun, command) || refused_negative_steps(command, nsteps))
        return -1;
    check_line("Creating analysis model");
    stage_analysis_model();
    std::cout << "Pass!\n";
    const bool complete =
        check_present(theHandler, "Checking constraint handler",
                      " Potential User Input ERROR!: Did you define new loading stage?\n") &&
        check_present(theNumberer, "Checking numberer") &&
        check_present(theAlgorithm, "Checking analysis algorithm") &&
        check_present(theSOE, "Checking system of equation handler") &&
        check_present(theStaticIntegrator, "Checking static integration handler");
    if (!complete) {
        set_simulate_result(-1);
        return -1;
    }
    if (refused_before_first_step(RunKind::staticRun, command, 0.0, nsteps))
        return -1;
    theResults.setNumberOfOutputSteps(nsteps);
    if (theResults.getAsyncOutputSwitchStatus())
        theResults.startAsyncWriterThread();
    theStaticAnalysis = stage_owned(new StaticAnalysis(theDomain, *theHandler, *theNumberer, *theAnalysisModel,
                                                       *theAlgorithm, *theSOE, *theStaticIntegrator,
                                                       theConvergenceTest));
    set_up_timing_report();
    start_static_run(theStaticIntegrator);
    int result = theStaticAnalysis->analyze(nsteps);
    note_static_run_ended(theStaticIntegrator);
    warn_of_static_pressure_at_draining_faces();
    warn_of_contacts_opened_through();
    if (end_of_analysis_run() < 0 && result >= 0)
        result = -1;
    std::cout << "> Analysis End " << std::string(79, '-') << "\n";
    globalVESKTimer.report();
    set_simulate_result(result);
    return result;
}

int check_model()
{
    const int checked = theResults.CheckModel();
    return fail_statement_of_lost_results() ? -1 : checked;
}

int compute_reaction_forces()
{
    const int code = theDomain.calculateNodalReactions(0);
    if (code == 0)
        std::cout << "Reaction forces computed successfully.\n";
    else
        std::cout << "Error computing reaction forces. (code = " << code << ")\n";
    return code;
}

int query_simulate_flag()
{
    return VESKGLOBAL_SIMULATE_RETURN_FLAG;
}
