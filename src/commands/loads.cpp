#include "commands/loads.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "commands/analysis.h"
#include "commands/continuation.h"
#include "commands/model.h"
#include "commands/motion_starts.h"
#include "commands/parameter_ranges.h"
#include "commands/record_checks.h"
#include "commands/session.h"
#include "commands/stage_start.h"
#include "domain/AccelerationField.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/Domain.h"
#include "domain/patterns/NumberFile.h"
#include "numerics/TextFile.h"
#include "domain/Element.h"
#include "domain/ElementSelfWeight.h"
#include "domain/Gravity.h"
#include "domain/LoadPattern.h"
#include "domain/NodalLoad.h"
#include "domain/RemovedLoads.h"
#include "domain/Node.h"
#include "domain/patterns/ConstantSeries.h"
#include "domain/patterns/DRMInputPattern.h"
#include "domain/patterns/Domain_Reduction_Method_Force_HDF5_input.h"
#include "domain/patterns/Domain_Reduction_Method_HDF5_input.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/ForceTimeHistory.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/ImposedMotionSP.h"
#include "domain/patterns/LinearSeries.h"
#include "domain/patterns/PathSeries.h"
#include "domain/patterns/PathTimeSeries.h"
#include "fluid/FluidInterfaceLoads.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/MemoryGuard.h"
#include "numerics/Vector.h"

namespace {

std::ostream& error_of(const char* function)
{
    return std::cerr << "Error: (" << function << ") ";
}

// Creates pattern `number` with the series and adds it; false after the
// pattern-refusal line (or the line that asks for a loading stage first).
bool add_pattern(const char* function, int number, TimeSeries* series)
{
    if (refused_before_loading_stage(function, number)) {
        delete series;
        return false;
    }
    auto* pattern = new LoadPattern(number);
    pattern->setTimeSeries(series);
    if (!theDomain.addLoadPattern(pattern)) {
        delete pattern;
        error_of(function) << "LoadPattern " << number << " could not be added to the domain " << std::endl;
        return false;
    }
    return true;
}

// Adds a pattern made by the caller; on refusal the pattern is deleted and
// the line of the refusal printed.
int add_own_pattern(const char* function, LoadPattern* pattern)
{
    if (refused_before_loading_stage(function, pattern->getTag())) {
        delete pattern;
        return -1;
    }
    // The model says why it does not keep the load.
    if (!theDomain.addLoadPattern(pattern)) {
        delete pattern;
        return -1;
    }
    return 0;
}

// Takes a pattern that was added but whose input turned out unusable out of
// the model again.
int withdraw_pattern(int number)
{
    delete theDomain.removeLoadPattern(number);
    return -1;
}

int add_nodal_load(const char* function, const char* refusal, NodalLoad* load, int number)
{
    if (!theDomain.addNodalLoad(load, number)) {
        delete load;
        error_of(function) << refusal << " could not be added to the domain " << std::endl;
        return -1;
    }
    return 0;
}

int add_elemental_load(const char* function, ElementalLoad* load, int number)
{
    if (!theDomain.addElementalLoad(load, number)) {
        delete load;
        error_of(function) << "Elemental load could not be added to the domain " << std::endl;
        return -1;
    }
    return 0;
}

// The node DOF (1-based) that the DOF a load names (its number, dof2number)
// stands for: on a node of polynomial-chaos terms the mean term of that
// direction, which a deterministic force loads; elsewhere the DOF itself.
// -1 after the refusal where the node does not exist or lacks the DOF
// (F_fluid_x on a beam's node), before the load is made.
int loaded_dof(const char* function, int number, int node, int dof)
{
    Node* target = existing_node(function, node, "the load is not added", "Load " + std::to_string(number));
    if (target == nullptr)
        return -1;
    // The force's name, as the statement wrote it, by the DOF it loads.
    static const char* const forces[] = {"Fx", "Fy", "Fz", "Mx", "My", "Mz"};
    static const char* const fluid[] = {"F_fluid_x", "F_fluid_y", "F_fluid_z"};
    const int at = dof_place(dof) - 1;
    const char* force = dof >= fluid_dof_mark + 5 ? fluid[std::min(2, std::max(0, at - 4))]
                        : at >= 0 && at < 6    ? forces[at]
                                               : nullptr;
    const int place = named_dof(function, *target, dof, force);
    return place < 0 ? -1 : target->meanTermDof(place) + 1;
}

int add_nodal_force(int number, int node, const Vector& force)
{
    // On a node of polynomial-chaos terms each component loads the mean term
    // of its direction.
    Vector load = force;
    if (const Node* target = theDomain.getNode(node); target != nullptr && target->termsPerDof() > 1) {
        if (force.size() > target->physicalDofs()) {
            error_of("add load") << "node " << node << " has " << target->physicalDofs() << " DOFs of "
                                 << target->termsPerDof() << " polynomial-chaos terms each, and " << force.size()
                                 << " force components are for a node of as many DOFs; no load is added"
                                 << std::endl;
            return -1;
        }
        load = Vector(target->getNumberDOF());
        for (int d = 0; d < force.size(); ++d)
            load(target->meanTermDof(d)) = force(d);
    }
    if (!add_pattern("add_load", number, new LinearSeries(1.0)))
        return -1;
    return add_nodal_load("add_load", "Nodal load", new NodalLoad(number, node, load, false), number);
}

// Corner positions (0-based, in the element's node order) of the six faces
// of a hexahedron.
constexpr std::array<std::array<int, 4>, 6> hexFaces{{
    {0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7},
}};

// The element, or null after "Error: (function) Load N: element M does not
// exist: ..." (the model would drop a load on it without a word).
Element* existing_element(const char* function, int number, int elementTag)
{
    Element* element = theDomain.getElement(elementTag);
    if (element == nullptr)
        error_of(function) << "Load " << number << ": element " << elementTag << " does not exist: add it (add element No "
                           << elementTag << " ...) before the load on it; the load is not added." << std::endl;
    return element;
}

// True when, in whatever order the face nodes are listed, four of them are
// the corners of one face of the element (its first eight nodes) and the
// others are further nodes of the element; false after a message otherwise,
// and when the element is absent.
bool is_face_of_element(const char* function, int number, int elementTag, const std::vector<int>& faceNodes)
{
    Element* element = existing_element(function, number, elementTag);
    if (element == nullptr)
        return false;
    const ID& nodes = element->getExternalNodes();
    bool isFace = false;
    if (nodes.size() >= 8) {
        std::vector<int> given;
        for (int tag : faceNodes)
            for (int i = 0; i < 8; ++i)
                if (nodes(i) == tag)
                    given.push_back(tag);
        std::sort(given.begin(), given.end());
        for (const auto& face : hexFaces) {
            std::vector<int> corners{nodes(face[0]), nodes(face[1]), nodes(face[2]), nodes(face[3])};
            std::sort(corners.begin(), corners.end());
            if (corners == given)
                isFace = true;
        }
        std::vector<int> all(faceNodes);
        std::sort(all.begin(), all.end());
        if (std::adjacent_find(all.begin(), all.end()) != all.end())
            isFace = false;
        for (int tag : faceNodes) {
            bool found = false;
            for (int i = 0; i < nodes.size(); ++i)
                found = found || nodes(i) == tag;
            isFace = isFace && found;
        }
    }
    if (!isFace) {
        error_of(function) << "Nodes (";
        for (std::size_t i = 0; i < faceNodes.size(); ++i)
            std::cerr << (i ? ", " : "") << faceNodes[i];
        std::cerr << ") are not the nodes of one face of element " << elementTag
                  << ": give the nodes of one of its faces; the load is not added." << std::endl;
    }
    return isFace;
}

// What a statement gives an element, and what the element takes, for the
// refusal of a load it would leave out.
const char* load_name(ElementLoadKind kind)
{
    switch (kind) {
    case ElementLoadKind::selfWeight:
        return "a self-weight load";
    case ElementLoadKind::facePressure:
        return "a face pressure";
    case ElementLoadKind::contactPressure:
        return "a face pressure from a coupled contact";
    case ElementLoadKind::fluidFace:
        return "a fluid face load (deforming motion or solid-fluid interface)";
    }
    return "a load";
}

// The loads an element takes that act on it: self weight only where the
// element has a mass (a contact takes it and it applies nothing).
std::string loads_taken(Element& element)
{
    const std::pair<ElementLoadKind, const char*> kinds[] = {
        {ElementLoadKind::selfWeight, "self weight"},
        {ElementLoadKind::facePressure, "face pressures"},
        {ElementLoadKind::contactPressure, "face pressures from coupled contacts"},
        {ElementLoadKind::fluidFace, "fluid face loads"},
    };
    std::vector<const char*> taken;
    bool massless = false;
    for (const auto& [kind, name] : kinds) {
        if (!element.takesLoad(kind))
            continue;
        if (kind == ElementLoadKind::selfWeight && !element.weighs())
            massless = true;
        else
            taken.push_back(name);
    }
    const char* const weightless =
        element.getMass().isZero()
            ? " (a self weight, without its mass, is nothing)"
            : " (a self weight is nothing: its inertance acts on the relative acceleration of its nodes alone, "
              "which a uniform field does not give)";
    if (taken.empty())
        return massless ? std::string("no load that acts on it") + weightless : std::string("no elemental load");
    std::string text;
    for (std::size_t i = 0; i < taken.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == taken.size() ? " and " : ", ") + taken[i];
    return massless ? text + weightless : text;
}

// False, after a message naming the element, its class and what it takes,
// when the element does not take a load of that kind: at every step of a run
// it would say "load type unknown" and leave the load out.
bool takes_load(const char* function, Element& element, ElementLoadKind kind)
{
    if (element.takesLoad(kind))
        return true;
    error_of(function) << "element " << element.getTag() << " (" << element_class_name(element) << ") does not take "
                       << load_name(kind) << ": it takes " << loads_taken(element)
                       << (kind == ElementLoadKind::selfWeight && element.weighs()
                               ? ", so its weight would be left out of every step. Give its weight as forces at its "
                                 "nodes (add load No N to node No M type linear Fz = ...;)"
                               : ", so the load would be left out of every step")
                       << "; nothing is added." << std::endl;
    return false;
}

// False, after a message, when the face nodes given are not as many as a face
// of the brick has (4 of an 8-node brick, 8 of a 20-node one, 9 of a 27-node
// one): the brick forms a face load of its own faces only, and would leave
// out the pressure on 4 corners of a 20-node brick's face or on 8 nodes of a
// 27-node brick's.
bool face_of_brick_size(const char* function, Element& element, std::size_t given)
{
    const int nodes = element.getNumExternalNodes();
    const std::size_t face = nodes == 8 ? 4 : nodes == 20 ? 8 : nodes == 27 ? 9 : 0;
    if (face == 0 || given == face)
        return true;
    const char* const layout = face == 4 ? "its 4 corners"
                               : face == 8 ? "its 4 corners and 4 mid-side nodes"
                                           : "its 4 corners, 4 mid-side nodes and centre";
    error_of(function) << "element " << element.getTag() << " (" << element_class_name(element) << ") of " << nodes
                       << " nodes takes a face pressure on a face of " << face << " nodes (" << layout << "), and "
                       << given << " are given: the load would be left out of every step. Give the face's " << face
                       << " nodes, in the statement of a " << nodes << "-node brick's face; nothing is added."
                       << std::endl;
    return false;
}

template <class FaceLoad>
FaceLoad* make_face_load(int number, const ID& element, const std::vector<int>& n, const std::vector<double>& p)
{
    switch (n.size()) {
        case 4: return new FaceLoad(number, element, n[0], n[1], n[2], n[3], p[0], p[1], p[2], p[3]);
        case 8:
            return new FaceLoad(number, element, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], p[0], p[1], p[2],
                                p[3], p[4], p[5], p[6], p[7]);
        default:
            return new FaceLoad(number, element, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], p[0], p[1],
                                p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    }
}

// The common path of every brick-face load command: that the element takes a
// load of that kind (first: a shell or a line element has no brick face, and
// is told so by its type), the face checked, the pattern added, then the load
// made by make for the element list.
template <class Make>
int add_face_load(const char* function, int number, int elementTag, const std::vector<int>& faceNodes,
                  ElementLoadKind kind, Make make)
{
    Element* const loaded = theDomain.getElement(elementTag);
    if ((loaded != nullptr && !takes_load(function, *loaded, kind)) ||
        !is_face_of_element(function, number, elementTag, faceNodes) ||
        !face_of_brick_size(function, *theDomain.getElement(elementTag), faceNodes.size()))
        return -1;
    if (!add_pattern(function, number, new LinearSeries(1.0)))
        return -1;
    ID element(1);
    element(0) = elementTag;
    return add_elemental_load(function, make(element), number);
}

// The face-pressure statements as their messages name them: one statement
// of the language, whatever count of nodes (4, 8 or 9) it gives.
constexpr const char* kSurfaceStatement = "add load to element type surface";

template <class FaceLoad = BrickSurfaceLoad>
int add_face_pressure(const char* function, int number, int elementTag, const std::vector<int>& faceNodes,
                      const std::vector<double>& pressures)
{
    constexpr ElementLoadKind kind = std::is_same_v<FaceLoad, BrickSurfaceLoad_from_Contact_Pore_Pressure>
                                         ? ElementLoadKind::contactPressure
                                         : ElementLoadKind::facePressure;
    return add_face_load(function, number, elementTag, faceNodes, kind, [&](const ID& element) {
        return make_face_load<FaceLoad>(number, element, faceNodes, pressures);
    });
}

std::vector<double> same(double magnitude, int count)
{
    return std::vector<double>(count, magnitude);
}

// The acceleration of the field, or null after the missing-field line.
const Vector* acceleration_of(const char* function, int fieldTag)
{
    AccelerationField* field = theDomain.getAccelerationField(fieldTag);
    if (field == nullptr) {
        error_of(function) << "acceleration field No " << fieldTag
                  << " does not exist: define it first, e.g. add acceleration field No " << fieldTag
                  << " ax = 0*g ay = 0*g az = -1*g;" << std::endl;
        return nullptr;
    }
    return &field->getAccelerationFieldVector();
}

// Self weight on the elements listed. Where the statement names a set of
// elements (a list, a group, all of them), one that does not take self
// weight and carries no mass is left out (its weight is none: a contact, a
// massless quad); one that carries mass refuses the statement.
int add_selfweight_loads(const char* function, int number, const std::vector<int>& listed, int fieldTag,
                         bool leaveOutMassless)
{
    std::vector<int> elements;
    for (int tag : listed) {
        Element* element = existing_element(function, number, tag);
        if (element == nullptr)
            return -1;
        if (leaveOutMassless && !element->takesLoad(ElementLoadKind::selfWeight) && !element->weighs())
            continue;
        if (!takes_load(function, *element, ElementLoadKind::selfWeight))
            return -1;
        elements.push_back(tag);
    }
    const Vector* acceleration = acceleration_of(function, fieldTag);
    if (acceleration == nullptr)
        return -1;
    if (!add_pattern(function, number, new LinearSeries(1.0)))
        return -1;
    // Elements none of which carries mass weigh nothing: the load applies
    // nothing (an element's mass is fixed when it is made).
    const bool weighs = std::ranges::any_of(elements, [](int tag) { return theDomain.getElement(tag)->weighs(); });
    if (!elements.empty() && !weighs && !(acceleration->Norm() == 0.0)) {
        const bool one = elements.size() == 1;
        // An inerter has an inertance, which a uniform field does not load.
        const bool inertance = std::ranges::any_of(
            elements, [](int tag) { return !theDomain.getElement(tag)->getMass().isZero(); });
        std::cerr << "WARNING: (" << function << ") " << (one ? "element " : "elements ") << listed_tags(elements)
                  << (inertance ? (one ? " weighs nothing (its inertance acts on the relative acceleration of its "
                                         "nodes alone)"
                                       : " weigh nothing (no mass, or an inertance, which acts on the relative "
                                         "acceleration of the nodes alone)")
                                : (one ? " carries no mass" : " carry no mass"))
                  << ", so the self weight of load No " << number << " is zero and applies nothing. "
                  << (inertance ? std::string("A weight ") + (one ? "it is" : "they are") + " to carry: give it"
                                : std::string("An element's weight is its mass: give ") + (one ? "it" : "them") +
                                      " a mass_density (the material's, or the element's own), or give the weight")
                  << " as forces at the nodes." << std::endl;
    }
    for (int tag : elements) {
        ID list(1);
        list(0) = tag;
        if (add_elemental_load(function, new ElementSelfWeight(tag, list, *acceleration), number) != 0)
            return -1;
    }
    return 0;
}

// Whether the file is there to read (its reader tells what else keeps it
// from being read: a folder, a file the user may not read). Opening it to
// find out would wait in the open of a FIFO for its writer.
bool readable(const std::string& file)
{
    std::error_code error;
    return std::filesystem::exists(file, error) || !text_file::accessRefusal(file).empty();
}

// The velocities and displacements of a motion given as accelerations are
// integrated from its record at the motion's integration step (0.01 s):
// each takes the record's duration over that step in values. A record whose
// time step makes that more than a series holds is refused, naming its time
// step; one whose integrals the machine's memory cannot hold is refused, as
// a statement that needs more memory than the machine can give, before
// anything of them is allocated.
bool integrableMotion(const char* function, GroundMotion& motion, const std::string& file, double time_step)
{
    const int series = motion.seriesToIntegrate();
    if (series == 0)
        return true;
    const double values = motion.valuesToIntegrate();
    if (!(values < static_cast<double>(std::numeric_limits<int>::max()))) {
        error_of(function) << "the acceleration record of \"" << file << "\" at time_step = " << time_step
                           << " s lasts " << motion.getDuration() << " s: its velocities and displacements, "
                           << "integrated at steps of " << motion.getIntegrationTimeStep() << " s, would take "
                           << values << " values each, more than a series holds ("
                           << std::numeric_limits<int>::max() << "); the motion is not added. Check time_step"
                           << std::endl;
        return false;
    }
    memory_guard::require(series * values * sizeof(double));
    return true;
}

// A motion whose record, scaled, or whose integrals are not finite would make
// every step's solution not a number: it is refused when it is read, and so
// is one whose integrals cannot be made (it would move the ground by nothing).
bool finiteMotion(const char* function, GroundMotion& motion, const std::string& file)
{
    if (!motion.integrated()) {
        error_of(function) << "the velocities and displacements of the motion of \"" << file
                           << "\" cannot be integrated from its record; the motion is not added" << std::endl;
        return false;
    }
    if (motion.isFinite())
        return true;
    error_of(function) << "the motion of \"" << file << "\" is not finite (peak acceleration "
                       << motion.getPeakAccel() << ", velocity " << motion.getPeakVel() << ", displacement "
                       << motion.getPeakDisp() << "): its values, times their scale factor, are too large"
                       << std::endl;
    return false;
}

// A ground acceleration above 3 g is seldom a record: most often a record in
// cm/s^2 (or in g) read with the scale of another unit. Warned once, when
// the statement that takes it runs, naming the file and the peak.
void warn_of_record_above_3g(const char* function, GroundMotion& motion, const std::string& file,
                             const char* scale)
{
    constexpr double g = unitOfG;
    const double peak = std::fabs(motion.getPeakAccel());
    if (!(peak > 3.0 * g))
        return;
    std::cerr << "WARNING: (" << function << ") the peak acceleration of the record \"" << file << "\" is " << peak
              << " m/s^2 (" << peak / g << " g), above 3 g: check " << scale
              << " (a record in cm/s^2 read as m/s^2 is 100 times too strong, one in m/s^2 read with the unit g 9.81 "
                 "times)."
              << std::endl;
}

// The three records of an imposed motion are one motion: their values must
// be at the same times (as many values at one time_step, or the same times of
// their pairs). Otherwise the base would follow one record where another has
// ended: the statement is refused, naming the three files, their lengths and
// ends (and, for pairs, the first time where they part).
bool records_at_the_same_times(int number, const std::unique_ptr<TimeSeries> (&series)[3],
                               const std::pair<const char*, const std::string*> (&files)[3], double time_step,
                               bool equal_steps)
{
    int count[3];
    double end[3];
    const Vector* times[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
        if (equal_steps) {
            const auto& path = static_cast<const PathSeries&>(*series[i]);
            count[i] = path.getNumValues();
        } else {
            const auto& pairs = static_cast<const PathTimeSeries&>(*series[i]);
            count[i] = pairs.getNumValues();
            times[i] = &pairs.getTimes();
        }
        end[i] = series[i]->getRecordEnd();
    }
    const bool sameCounts = count[0] == count[1] && count[1] == count[2];
    // The first value at which the times of the pairs part, beyond the
    // rounding of times written with few digits.
    int parted = -1, partedFile = 0;
    if (sameCounts && !equal_steps)
        for (int k = 0; k < count[0] && parted < 0; ++k)
            for (int i = 1; i < 3 && parted < 0; ++i) {
                const double a = (*times[0])(k), b = (*times[i])(k);
                if (std::fabs(a - b) > 1e-9 * std::max({std::fabs(a), std::fabs(b), end[0]}))
                    parted = k, partedFile = i;
            }
    if (sameCounts && parted < 0)
        return true;
    std::ostringstream text;
    text << "Error: add imposed motion No " << number
         << ": its displacement, velocity and acceleration records do not give their values at the same times: ";
    for (int i = 0; i < 3; ++i) {
        text << (i == 0 ? "" : i == 1 ? ", " : " and ") << "the " << static_cast<char>(std::tolower(files[i].first[0]))
             << (files[i].first + 1) << " file \"" << *files[i].second << "\" holds " << count[i]
             << (count[i] == 1 ? " value" : " values");
        if (equal_steps)
            text << " (to t = " << end[i] << " s at time_step = " << time_step << " s)";
        else
            text << " (from t = " << (count[i] > 0 ? (*times[i])(0) : 0.0) << " to " << end[i] << " s)";
    }
    if (parted >= 0)
        text << "; their times part at value " << parted + 1 << ", t = " << (*times[0])(parted) << " s in \""
             << *files[0].second << "\" and " << (*times[partedFile])(parted) << " s in \""
             << *files[partedFile].second << "\"";
    text << ". Give the three records of one motion at the same times; the motion is not added.";
    std::cerr << text.str() << std::endl;
    return false;
}

int imposed_motion(int number, int node, int dof, double time_step, bool equal_steps, double displacement_scale,
                   const std::string& displacement_file, double velocity_scale, const std::string& velocity_file,
                   double acceleration_scale, const std::string& acceleration_file)
{
    // A FIFO is read once: the statement's checks and its records share the reading.
    number_file::ReadingOnce once;
    const char* function = "add imposed motion";
    const std::string fault =
        equal_steps ? parameter_ranges::fault_of("add_imposed_motion",
                                                 {node, dof, time_step, displacement_scale, displacement_file,
                                                  velocity_scale, velocity_file, acceleration_scale, acceleration_file})
                    : parameter_ranges::fault_of("add_imposed_motion",
                                                 {node, dof, displacement_scale, displacement_file, velocity_scale,
                                                  velocity_file, acceleration_scale, acceleration_file});
    if (!ranges_hold(function, "Imposed motion", number, fault))
        return -1;
    if (refused_before_loading_stage(function, number))
        return -1;
    const std::pair<const char*, const std::string*> files[] = {
        {"Displacements", &displacement_file}, {"Velocities", &velocity_file}, {"Accelerations", &acceleration_file}};
    // Each file is checked and made a series before the next is read, and
    // its reading let go once its series holds the values: three records
    // of millions of values are not held twice each.
    std::unique_ptr<TimeSeries> series[3];
    const double scales[3] = {displacement_scale, velocity_scale, acceleration_scale};
    for (int i = 0; i < 3; ++i) {
        const char* const kind = files[i].first;
        const std::string& file = *files[i].second;
        if (!readable(file)) {
            std::cerr << "Error: add imposed motion No " << number << ": the " << static_cast<char>(std::tolower(kind[0]))
                      << (kind + 1) << " file \"" << file
                      << "\" cannot be opened (not found, or not readable); the motion is not added.\n";
            return -1;
        }
        // A file of other words than numbers is told in the statement's
        // words, before the series reads it under its class's name. The
        // advice to write numbers alone fits what was read as words; a file
        // saved in another encoding, or not to be read, has its own way out
        // in its refusal.
        if (const number_file::Reading reading = number_file::read(file);
            reading->status != number_file::Status::ok) {
            const number_file::Result& read = *reading;
            using number_file::Status;
            const bool words = read.status == Status::notANumber || read.status == Status::empty ||
                               read.status == Status::notText || read.status == Status::byteOrderMark;
            std::cerr << "Error: add imposed motion No " << number << ": the " << static_cast<char>(std::tolower(kind[0]))
                      << (kind + 1) << " file: " << number_file::describe(read, file)
                      << (words ? ": give its values as numbers alone" : "") << "; the motion is not added.\n";
            return -1;
        }
        if (equal_steps &&
            refused_as_time_value_pairs(
                function, file, time_step, std::string("one series of ") + static_cast<char>(std::tolower(kind[0])) + (kind + 1),
                "Leave out time_step: add imposed motion ... without time_step reads files of (time, value) "
                "pairs; or give the values alone"))
            return -1;
        std::string reason;
        const bool failed = number_file::keepingReason(
            [&] {
                if (equal_steps) {
                    auto* path = new PathSeries(file, time_step, scales[i]);
                    series[i].reset(path);
                    return path->inputFailed();
                }
                auto* path = new PathTimeSeries(file, scales[i]);
                series[i].reset(path);
                return path->inputFailed();
            },
            reason);
        if (failed) {
            error_of(function) << "Imposed motion " << number << ": the "
                               << static_cast<char>(std::tolower(kind[0])) << (kind + 1)
                               << " file cannot be used"
                               << (reason.empty() ? " (\"" + file + "\")" : " (" + reason + ")")
                               << ": give the file as the statement reads it; the motion is not added." << std::endl;
            return -1;
        }
        // Its series holds its values: the reading goes, unless a later
        // record is the same file.
        bool readAgain = false;
        for (int j = i + 1; j < 3; ++j)
            readAgain = readAgain || once.same(file, *files[j].second);
        if (!readAgain)
            once.release(file);
    }
    Node* target =
        existing_node(function, node, "the motion is not added", "Imposed motion " + std::to_string(number));
    if (target == nullptr)
        return -1;
    // On a node of polynomial-chaos terms the motion moves the mean term of
    // its direction; a deterministic motion holds the others at 0.
    const int terms = target->termsPerDof();
    const int place = named_dof(function, *target, dof);
    if (place < 0)
        return -1;
    const int moved = target->meanTermDof(place);
    if (!records_at_the_same_times(number, series, files, time_step, equal_steps))
        return -1;
    auto* motion = new GroundMotion(series[0].release(), series[1].release(), series[2].release(), nullptr, 0.01);
    if (!finiteMotion(function, *motion, displacement_file + "\", \"" + velocity_file + "\", \"" + acceleration_file)) {
        delete motion;
        return -1;
    }
    warn_of_record_above_3g(function, *motion, acceleration_file, "acceleration_scale_unit");
    auto* pattern = new MultiSupportPattern(number);
    pattern->addMotion(*motion, number);
    auto* sp = new ImposedMotionSP(0, node, moved, *motion, number, false);
    pattern->addSP_Constraint(sp);
    for (int t = 1; t < terms; ++t) {
        bool held = false;
        SP_ConstraintIter& sps = theDomain.getSPs();
        while (SP_Constraint* other = sps())
            held = held || (other->getNodeTag() == node && other->getDOF_Number() == moved + t);
        if (!held)
            pattern->addSP_Constraint(new SP_Constraint(0, node, moved + t, 0.0, true));
    }
    if (!theDomain.addLoadPattern(pattern)) {
        delete pattern;
        error_of(function) << "Imposed motion " << number << ": the model does not take it; the motion is not added."
                           << std::endl;
        return -1;
    }
    if (sp->addImposedMotionToNode(number) != 0)
        return withdraw_pattern(number);
    return 0;
}

} // namespace

int add_load(int number, int node, double f1, double f2, double f3)
{
    Vector force(3);
    force(0) = f1, force(1) = f2, force(2) = f3;
    return add_nodal_force(number, node, force);
}

int add_load(int number, int node, double f1, double f2, double f3, double f4, double f5, double f6)
{
    Vector force(6);
    const double values[] = {f1, f2, f3, f4, f5, f6};
    for (int i = 0; i < 6; ++i)
        force(i) = values[i];
    return add_nodal_force(number, node, force);
}

int add_load(int number, int node, double f1, double f2, double f3, double f4, double f5, double f6, double f7)
{
    Vector force(7);
    const double values[] = {f1, f2, f3, f4, f5, f6, f7};
    for (int i = 0; i < 7; ++i)
        force(i) = values[i];
    return add_nodal_force(number, node, force);
}

int add_load_constant_normal_pressure_to_8node_brick_surface(int number, int to_element, int node1, int node2,
                                                             int node3, int node4, double magnitude)
{
    return add_face_pressure(kSurfaceStatement, number, to_element,
                             {node1, node2, node3, node4}, same(magnitude, 4));
}

int add_load_different_normal_pressure_to_8node_brick_surface(int number, int to_element, int node1, int node2,
                                                              int node3, int node4, double magnitude1,
                                                              double magnitude2, double magnitude3,
                                                              double magnitude4)
{
    return add_face_pressure(kSurfaceStatement, number, to_element,
                             {node1, node2, node3, node4}, {magnitude1, magnitude2, magnitude3, magnitude4});
}

int add_load_constant_normal_pressure_to_20node_brick_surface(int number, int to_element, int node1, int node2,
                                                              int node3, int node4, int node5, int node6,
                                                              int node7, int node8, double magnitude)
{
    return add_face_pressure(kSurfaceStatement, number, to_element,
                             {node1, node2, node3, node4, node5, node6, node7, node8}, same(magnitude, 8));
}

int add_load_different_normal_pressure_to_20node_brick_surface(
    int number, int to_element, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
    int node8, double magnitude1, double magnitude2, double magnitude3, double magnitude4, double magnitude5,
    double magnitude6, double magnitude7, double magnitude8)
{
    return add_face_pressure(kSurfaceStatement, number, to_element,
                             {node1, node2, node3, node4, node5, node6, node7, node8},
                             {magnitude1, magnitude2, magnitude3, magnitude4, magnitude5, magnitude6, magnitude7,
                              magnitude8});
}

int add_load_constant_normal_pressure_to_27node_brick_surface(int number, int to_element, int node1, int node2,
                                                              int node3, int node4, int node5, int node6,
                                                              int node7, int node8, int node9, double magnitude)
{
    return add_face_pressure(kSurfaceStatement, number, to_element,
                             {node1, node2, node3, node4, node5, node6, node7, node8, node9}, same(magnitude, 9));
}

int add_load_different_normal_pressure_to_27node_brick_surface(
    int number, int to_element, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
    int node8, int node9, double magnitude1, double magnitude2, double magnitude3, double magnitude4,
    double magnitude5, double magnitude6, double magnitude7, double magnitude8, double magnitude9)
{
    return add_face_pressure(kSurfaceStatement, number, to_element,
                             {node1, node2, node3, node4, node5, node6, node7, node8, node9},
                             {magnitude1, magnitude2, magnitude3, magnitude4, magnitude5, magnitude6, magnitude7,
                              magnitude8, magnitude9});
}

int update_load_different_normal_pressure_to_8node_brick_surface(int number, int to_element, int node1, int node2,
                                                                 int node3, int node4, double magnitude1,
                                                                 double magnitude2, double magnitude3,
                                                                 double magnitude4)
{
    remove_load(number);
    return add_load_different_normal_pressure_to_8node_brick_surface(number, to_element, node1, node2, node3, node4,
                                                                      magnitude1, magnitude2, magnitude3,
                                                                      magnitude4);
}

int add_load_normal_pressure_to_8node_brick_surface_from_coupled_contact_element(
    int number, int to_element, int node1, int node2, int node3, int node4, double magnitude1,
    double magnitude2, double magnitude3, double magnitude4)
{
    return add_face_pressure<BrickSurfaceLoad_from_Contact_Pore_Pressure>(
        "add_load_normal_pressure_to_8node_brick_surface_from_coupled_contact_element", number, to_element,
        {node1, node2, node3, node4}, {magnitude1, magnitude2, magnitude3, magnitude4});
}

int update_load_different_normal_pressure_to_20node_brick_surface(
    int number, int to_element, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
    int node8, double magnitude1, double magnitude2, double magnitude3, double magnitude4, double magnitude5,
    double magnitude6, double magnitude7, double magnitude8)
{
    remove_load(number);
    return add_load_different_normal_pressure_to_20node_brick_surface(
        number, to_element, node1, node2, node3, node4, node5, node6, node7, node8, magnitude1, magnitude2,
        magnitude3, magnitude4, magnitude5, magnitude6, magnitude7, magnitude8);
}

int update_load_different_normal_pressure_to_27node_brick_surface(
    int number, int to_element, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
    int node8, int node9, double magnitude1, double magnitude2, double magnitude3, double magnitude4,
    double magnitude5, double magnitude6, double magnitude7, double magnitude8, double magnitude9)
{
    remove_load(number);
    return add_load_different_normal_pressure_to_27node_brick_surface(
        number, to_element, node1, node2, node3, node4, node5, node6, node7, node8, node9, magnitude1, magnitude2,
        magnitude3, magnitude4, magnitude5, magnitude6, magnitude7, magnitude8, magnitude9);
}

int add_load_normal_pressure_to_20node_brick_surface_from_coupled_contact_element(
    int number, int to_element, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
    int node8, double magnitude1, double magnitude2, double magnitude3, double magnitude4, double magnitude5,
    double magnitude6, double magnitude7, double magnitude8)
{
    return add_face_pressure<BrickSurfaceLoad_from_Contact_Pore_Pressure>(
        "add_load_normal_pressure_to_20node_brick_surface_from_coupled_contact_element", number, to_element,
        {node1, node2, node3, node4, node5, node6, node7, node8},
        {magnitude1, magnitude2, magnitude3, magnitude4, magnitude5, magnitude6, magnitude7, magnitude8});
}

int add_load_normal_pressure_to_27node_brick_surface_from_coupled_contact_element(
    int number, int to_element, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
    int node8, int node9, double magnitude1, double magnitude2, double magnitude3, double magnitude4,
    double magnitude5, double magnitude6, double magnitude7, double magnitude8, double magnitude9)
{
    return add_face_pressure<BrickSurfaceLoad_from_Contact_Pore_Pressure>(
        "add_load_normal_pressure_to_27node_brick_surface_from_coupled_contact_element", number, to_element,
        {node1, node2, node3, node4, node5, node6, node7, node8, node9},
        {magnitude1, magnitude2, magnitude3, magnitude4, magnitude5, magnitude6, magnitude7, magnitude8,
         magnitude9});
}

int add_fluid_deforming_motion_to_8node_brick_surface(int number, int to_element, int node1, int node2, int node3,
                                                      int node4)
{
    return add_face_load("add load to element type fluid surface deforming motion", number, to_element,
                               {node1, node2, node3, node4}, ElementLoadKind::fluidFace, [&](const ID& element) {
                                   return new BrickSurfaceLoadFluidDeformingMotion(number, element, node1, node2,
                                                                                   node3, node4);
                               });
}

int add_fluid_deforming_motion_to_8node_brick_surface(int number, int to_element, int node1, int node2, int node3,
                                                      int node4, int motionxnode1, int motionynode1,
                                                      int motionznode1, int motionxnode2, int motionynode2,
                                                      int motionznode2, int motionxnode3, int motionynode3,
                                                      int motionznode3, int motionxnode4, int motionynode4,
                                                      int motionznode4)
{
    const std::array<int, 12> motions{motionxnode1, motionynode1, motionznode1, motionxnode2,
                                      motionynode2, motionznode2, motionxnode3, motionynode3,
                                      motionznode3, motionxnode4, motionynode4, motionznode4};
    return add_face_load("add load to element type fluid surface deforming motion", number, to_element,
                               {node1, node2, node3, node4}, ElementLoadKind::fluidFace, [&](const ID& element) {
                                   return new BrickSurfaceLoadFluidDeformingMotion(number, element, node1, node2,
                                                                                   node3, node4, motions);
                               });
}

int add_solid_fluid_interface_to_8node_brick_surface(int number, int to_element, int node1, int node2, int node3,
                                                     int node4)
{
    return add_face_load("add solid fluid interface load", number, to_element,
                               {node1, node2, node3, node4}, ElementLoadKind::fluidFace, [&](const ID& element) {
                                   return new BrickSurfaceLoadImplicitSolidFluidInterface(number, element, node1,
                                                                                          node2, node3, node4);
                               });
}

int add_load_selfweight_to_element(int number, int to_element, int accelerationfieldnumber)
{
    return add_selfweight_loads("add load to element type self_weight", number, {to_element}, accelerationfieldnumber,
                                false);
}

int add_load_selfweight_to_elements(int number, std::vector<int>& elements, int accelerationfieldnumber)
{
    return add_selfweight_loads("add load to elements type self_weight", number, elements, accelerationfieldnumber, true);
}

int add_load_selfweight_to_all_elements(int number, int accelerationfieldnumber)
{
    std::vector<int> elements;
    ElementIter& all = theDomain.getElements();
    while (Element* element = all())
        elements.push_back(element->getTag());
    return add_selfweight_loads("add load to all elements type self_weight", number, elements, accelerationfieldnumber,
                                true);
}

int add_load_selfweight_to_node(int number, int to_node, int accelerationfieldnumber)
{
    const char* function = "add load to node type self_weight";
    Node* node = existing_node(function, to_node, "the load is not added", "Load " + std::to_string(number));
    if (node == nullptr)
        return -1;
    const Vector* acceleration = acceleration_of(function, accelerationfieldnumber);
    if (acceleration == nullptr)
        return -1;
    const int n = node->getNumberDOF();
    if (n != 3 && n != 6) {
        error_of(function) << "node " << to_node << " has " << n
                           << " DOFs: a node's self weight loads the translations of a node of 3 or 6 DOFs; no "
                              "load is added"
                           << std::endl;
        return -1;
    }
    if (!add_pattern(function, number, new LinearSeries(1.0)))
        return -1;
    Vector a(n);
    for (int i = 0; i < 3; ++i)
        a(i) = (*acceleration)(i);
    Vector force(n);
    force.addMatrixVector(0.0, node->getMass(), a, 1.0);
    // The weight is the node's mass now times the field: a node without mass
    // (yet) weighs nothing, whatever mass it is given later.
    if (node->getMass().isZero() && !(acceleration->Norm() == 0.0))
        std::cerr << "WARNING: (" << function << ") node " << to_node
                  << " carries no mass, so its self weight (its mass times acceleration field No "
                  << accelerationfieldnumber << ") is zero and load No " << number
                  << " applies nothing. The weight is taken from the mass the node has when this statement runs: "
                     "give the mass first (add mass to node No "
                  << to_node << " mx = ...;), then the self weight; the weight of elements is given to them (add "
                     "load ... to element No N type self_weight ...)."
                  << std::endl;
    return add_nodal_load(function, "Elemental load", new NodalLoad(number, to_node, force, false), number);
}

namespace {

// The reaction the last computation of the reactions formed at a node: its
// entries at the DOFs a constraint held then (the supports of the run that
// made them, held or freed since), zero at the others, where the node's
// reaction vector holds no force of a support (the loads and the inertia of
// a free DOF).
Vector reaction_load(Node& node, const std::map<int, std::vector<int>>& heldDofs)
{
    Vector load(node.getNumberDOF());
    const Vector& reaction = node.getReaction();
    if (const auto at = heldDofs.find(node.getTag()); at != heldDofs.end())
        for (int dof : at->second)
            if (dof >= 0 && dof < load.size() && dof < reaction.size())
                load(dof) = reaction(dof);
    return load;
}

} // namespace

int add_load_to_node_from_reaction(int number, int to_node)
{
    const char* function = to_node >= 1 ? "add load to node type from_reactions"
                                        : "add load to all nodes type from_reactions";
    if (to_node >= 1 &&
        existing_node(function, to_node, "the load is not added", "Load " + std::to_string(number)) == nullptr)
        return -1;
    std::map<int, std::vector<int>> held;
    for (const auto& [tag, dof] : theDomain.getReactionDofs())
        held[tag].push_back(dof);
    if (held.empty() || (to_node >= 1 && held.count(to_node) == 0))
        std::cerr << "WARNING: (" << function << ") "
                  << (held.empty() ? std::string("no reactions have been computed in this model")
                                   : "node " + std::to_string(to_node) +
                                         " was held by no support when the reactions were last computed")
                  << ", so load No " << number
                  << " is zero. The reactions are those of the supports when a run that writes them ends (output "
                     "support reactions; before the run) or when compute reaction forces; is given."
                  << std::endl;
    if (!add_pattern(function, number, new ConstantSeries(1.0)))
        return -1;
    if (to_node >= 1)
        return add_nodal_load(function, "Nodal load",
                              new NodalLoad(number, to_node, reaction_load(*theDomain.getNode(to_node), held), false),
                              number);
    std::vector<std::pair<int, Vector>> reactions;
    NodeIter& nodes = theDomain.getNodes();
    while (Node* node = nodes())
        reactions.emplace_back(node->getTag(), reaction_load(*node, held));
    for (const auto& [tag, reaction] : reactions)
        if (add_nodal_load(function, "Nodal load", new NodalLoad(tag, tag, reaction, false), number) != 0)
            return -1;
    return 0;
}

int add_acceleration_field(int number, double ax, double ay, double az)
{
    auto* field = new AccelerationField(number, ax, ay, az);
    // The model says why it refuses a field (a number taken).
    if (theDomain.addAccelerationField(field) != 0) {
        delete field;
        return -1;
    }
    // A field above 3 g is seldom meant, as a ground motion above 3 g: most
    // often the unit g typed beside the number of m/s^2 (-9.81*g).
    constexpr double g = unitOfG;
    const double size = std::sqrt(ax * ax + ay * ay + az * az);
    if (size > 3.0 * g)
        std::cerr << "WARNING: (add acceleration field) acceleration field No " << number << " is " << size
                  << " m/s^2 (" << size / g
                  << " g), above 3 g: check its unit (gravity is az = -1*g or az = -9.81*m/s^2; -9.81*g is 9.81 "
                     "times gravity)."
                  << std::endl;
    return 0;
}

namespace {

// The statement fails on a refused pattern or an unusable file: its line
// after the pattern's own message is an error, as the statement's is.
int add_drm_pattern(const char* function, DRMInputPattern* pattern)
{
    const int number = pattern->getTag();
    if (add_own_pattern(function, pattern) != 0)
        return -1;
    // The file's fault is told in the statement's one line.
    pattern->keepReasons(true);
    const int read = pattern->intitialize();
    pattern->keepReasons(false);
    if (read != 0) {
        error_of(function) << "Load " << number << ": the DRM input file \"" << pattern->getFileName()
                           << "\" cannot be used";
        std::string why = pattern->firstReason();
        if (!why.empty() && why.back() == '.')
            why.pop_back();
        if (!why.empty())
            std::cerr << " (" << why << ")";
        std::cerr << ": give the file of the model's DRM elements and their loads; the load is not added."
                  << std::endl;
        return withdraw_pattern(number);
    }
    return 0;
}

// A series of a load that cannot be used is told once, in the statement's
// words, before the load is made: a file that cannot be opened or does not
// hold numbers alone (the history's own reader would tell it under its
// class's name, and the statement again).
bool refused_series(int number, const char* type, const std::string& file)
{
    const std::string statement = "Error: add load No " + std::to_string(number) + " (type " + type + "): ";
    const number_file::Reading reading = number_file::read(file);
    const number_file::Result& found = *reading;
    if (found.status == number_file::Status::ok)
        return false;
    std::cerr << statement
              << (found.status == number_file::Status::cannotOpen
                      ? "the series file \"" + file + "\" cannot be opened (not found, or not readable)"
                      : "the series file: " + number_file::describe(found, file))
              << "; the load is not added." << std::endl;
    return true;
}

// `reason`: what the history's reader said of its file, kept for this one
// line where the series could not be made.
int add_force_history(const char* function, ForceTimeHistory* history, const std::string& reason = {})
{
    const int number = history->getTag();
    if (auto* path = dynamic_cast<PathSeries_Force_TimeHistory*>(history); path && path->inputFailed()) {
        delete history;
        error_of(function) << "Load " << number << ": the series file cannot be used"
                           << (reason.empty() ? std::string() : " (" + reason + ")")
                           << ": give its series file as the statement reads it; the load is not added."
                           << std::endl;
        return -1;
    }
    if (add_own_pattern(function, history) != 0)
        return -1;
    if (history->checkNodeAndDof() != 0)
        return withdraw_pattern(number);
    return 0;
}

} // namespace

int add_load_pattern_domain_reduction_method_hdf5(int pattern_number, std::string hdf5_file)
{
    return add_load_pattern_domain_reduction_method_hdf5(pattern_number, std::move(hdf5_file), 1.0);
}

int add_load_pattern_domain_reduction_method_hdf5(int pattern_number, std::string hdf5_file, double scale_factor)
{
    return add_drm_pattern("add load type domain reduction method",
                           new Domain_Reduction_Method_HDF5_input(pattern_number, hdf5_file, scale_factor));
}

int add_load_pattern_domain_reduction_method_force_hdf5(int pattern_number, std::string hdf5_file,
                                                        double scale_factor)
{
    return add_drm_pattern("add load type domain reduction method force",
                           new Domain_Reduction_Method_Force_HDF5_input(pattern_number, hdf5_file, scale_factor));
}

int add_force_time_history_linear(int number, int to_node, int dof, double force_value)
{
    const char* function = "add load to node type linear";
    const int loaded = loaded_dof(function, number, to_node, dof);
    if (loaded < 0)
        return -1;
    return add_force_history(function, new Linear_Force_TimeHistory(number, to_node, loaded, force_value));
}

int add_force_time_history_path_series(int number, int to_node, int dof, double time_step, double force_value,
                                       std::string series_file)
{
    // A FIFO is read once: the statement's checks and its series share the reading.
    number_file::ReadingOnce once;
    const char* function = "add load to node type path_series";
    if (!ranges_hold(function, "Load", number,
                     parameter_ranges::fault_of("add_force_time_history_path_series",
                                                {to_node, dof, time_step, force_value, series_file})) ||
        refused_series(number, "path_series", series_file))
        return -1;
    if (refused_as_time_value_pairs(function, series_file, time_step,
                                    "one series of load factors",
                                    "Use type path_time_series, which reads (time, factor) pairs: add load No N to "
                                    "node No N type path_time_series Fx = ... series_file = \"" +
                                        series_file + "\"; or give the factors alone"))
        return -1;
    const int loaded = loaded_dof(function, number, to_node, dof);
    if (loaded < 0)
        return -1;
    ForceTimeHistory* history = nullptr;
    std::string reason;
    history = number_file::keepingReason(
        [&] { return new PathSeries_Force_TimeHistory(number, to_node, loaded, time_step, force_value, series_file); },
        reason);
    once.release(series_file);  // the history holds its values
    return add_force_history(function, history, reason);
}

int add_force_time_history_path_time_series(int number, int to_node, int dof, double force_value,
                                            std::string series_file)
{
    // A FIFO is read once: the statement's checks and its series share the reading.
    number_file::ReadingOnce once;
    const char* function = "add load to node type path_time_series";
    if (!ranges_hold(function, "Load", number,
                     parameter_ranges::fault_of("add_force_time_history_path_time_series",
                                                {to_node, dof, force_value, series_file})) ||
        refused_series(number, "path_time_series", series_file))
        return -1;
    const int loaded = loaded_dof(function, number, to_node, dof);
    if (loaded < 0)
        return -1;
    ForceTimeHistory* history = nullptr;
    std::string reason;
    history = number_file::keepingReason(
        [&] { return new PathTimeSeries_Force_TimeHistory(number, to_node, loaded, force_value, series_file); },
        reason);
    once.release(series_file);  // the history holds its values
    return add_force_history(function, history, reason);
}

namespace {

// The nodes whose velocity a uniform excitation's initial velocity replaces
// as it joins the model: those that move along a DOF it gives the velocity
// to (beyond round-off of a model at rest, rest_scales) at another velocity.
struct ReplacedVelocities {
    std::vector<int> nodes;
    int firstDof = 0;
    int firstCount = 0;
    double firstVelocity = 0.0;
};

ReplacedVelocities velocities_replaced(const UniformExcitation& excitation)
{
    struct Moving {
        int node, dof, count;
        double velocity;
    };
    std::vector<Moving> given;
    excitation.forEachDofGivenVelocity(theDomain, [&](Node& node, int dof) {
        given.push_back({node.getTag(), dof, node.getNumberDOF(), node.getVel()(dof)});
    });
    ReplacedVelocities replaced;
    std::set<int> told;
    const double iv = excitation.getInitialVelocity();
    for (const Moving& m : given) {
        if (!moves_beyond_round_off(m.velocity, dof_unit(m.dof, m.count)) ||
            !(std::fabs(m.velocity - iv) > 1e-12 * std::max(std::fabs(m.velocity), std::fabs(iv))))
            continue;
        if (!told.insert(m.node).second)
            continue;  // the node's fluid DOF beside its skeleton's
        if (replaced.nodes.empty())
            replaced.firstDof = m.dof, replaced.firstCount = m.count, replaced.firstVelocity = m.velocity;
        replaced.nodes.push_back(m.node);
    }
    return replaced;
}

// initial_velocity other than 0 sets the velocity of every node free along
// the direction: where nodes move (a transient run before), said once, as
// the statement runs, with the statement that keeps their velocities.
void warn_of_velocities_replaced(const char* function, int number, const ReplacedVelocities& replaced, double iv)
{
    if (replaced.nodes.empty())
        return;
    const char* along = dof_name(replaced.firstDof, replaced.firstCount);
    std::vector<int> others(replaced.nodes.begin() + 1, replaced.nodes.end());
    std::cerr << "WARNING: (" << function << ") load No " << number << ": initial_velocity = " << iv
              << " m/s replaces the velocity of the nodes that move along " << along << ": node "
              << replaced.nodes.front() << " moves at " << replaced.firstVelocity << " m/s";
    if (!others.empty())
        std::cerr << " (and " << others.size() << " more " << (others.size() == 1 ? "node" : "nodes") << " move: "
                  << listed_tags(others) << ")";
    std::cerr << ", and this statement gives every node free along " << along << " the velocity " << iv
              << " m/s relative to the ground in its place. initial_velocity is the velocity each node is given, not one added "
                 "to its own: 0 keeps every node's velocity, any other value replaces it. To go on from the "
                 "velocities the model moves at, give initial_velocity = 0*m/s."
              << std::endl;
}

} // namespace

int add_time_history_of_ground_motion_for_uniform_excitation(int number, double time_step, double scale_factor,
                                                             double initial_velocity,
                                                             std::string acceleration_file, int dof)
{
    // A FIFO is read once: the statement's checks and its series share the reading.
    number_file::ReadingOnce once;
    const char* function = "add uniform acceleration";
    // A uniform acceleration of an earlier stage (or of the restart file the
    // model was read from) along the same DOF, held by the stage's start: it
    // moves nothing, and the statement that gives it again under its own
    // number goes on shaking the model in its place.
    auto* held = dynamic_cast<UniformExcitation*>(theDomain.getLoadPattern(number));
    if (held != nullptr && (held->captureConstantState().loadConstant == 0 || held->getDof() != dof_place(dof) - 1))
        held = nullptr;
    if (!ranges_hold(function, "Load", number,
                     parameter_ranges::fault_of("add_time_history_of_ground_motion_for_uniform_excitation",
                                                {time_step, scale_factor, initial_velocity, acceleration_file, dof})) ||
        (held != nullptr ? refused_before_first_loading_stage(function, number)
                         : refused_before_loading_stage(function, number)) ||
        refused_as_time_value_pairs(function, acceleration_file, time_step, "one series of accelerations",
                                    "Give the accelerations alone (the second column), one or several a line, "
                                    "value i at i time_step; the statements that read (time, value) pairs are "
                                    "add imposed motion ... without time_step and add load ... type "
                                    "path_time_series"))
        return -1;
    PathSeries* record = nullptr;
    std::string reason;
    record = number_file::keepingReason([&] { return new PathSeries(acceleration_file, time_step, scale_factor); },
                                        reason);
    once.release(acceleration_file);  // the record holds its values
    if (record->inputFailed()) {
        delete record;
        error_of(function) << "Load " << number << ": the acceleration file \"" << acceleration_file
                           << "\" cannot be used" << (reason.empty() ? "" : " (" + reason + ")")
                           << ": give a file of accelerations, one or several numbers a line, value i at i "
                              "time_step; the load is not added."
                           << std::endl;
        return -1;
    }
    auto motion = std::make_unique<GroundMotion>(nullptr, nullptr, record, nullptr, 0.01);
    if (!integrableMotion(function, *motion, acceleration_file, time_step) ||
        !finiteMotion(function, *motion, acceleration_file))
        return -1;
    warn_of_record_above_3g(function, *motion, acceleration_file, "scale_factor");
    if (held != nullptr) {
        LoadPattern* removed = theDomain.removeLoadPattern(number);
        removed->clearAll();
        delete removed;
        note_load_removed_after_restart(number);
        std::cout << "Note: uniform acceleration No " << number
                  << ", of an earlier stage and held by this one's start (a held motion moves nothing), gives way to "
                     "the one this statement adds under its number, which shakes the model from here on."
                  << std::endl;
    }
    auto* pattern = new UniformExcitation(*motion.release(), dof_place(dof) - 1, number, initial_velocity);
    const ReplacedVelocities replaced =
        initial_velocity != 0.0 ? velocities_replaced(*pattern) : ReplacedVelocities{};
    if (!theDomain.addLoadPattern(pattern)) {
        delete pattern;
        error_of(function) << "LoadPattern could not be added to the domain " << std::endl;
        return -1;
    }
    if (initial_velocity != 0.0)
        note_velocities_given();
    warn_of_velocities_replaced(function, number, replaced, initial_velocity);
    return 0;
}

int add_imposed_motion(int number, int node, int dof, double time_step, double displacement_scale_unit,
                       std::string displacement_file, double velocity_scale_unit, std::string velocity_file,
                       double acceleration_scale_unit, std::string acceleration_file)
{
    return imposed_motion(number, node, dof, time_step, true, displacement_scale_unit, displacement_file,
                          velocity_scale_unit, velocity_file, acceleration_scale_unit, acceleration_file);
}

int add_imposed_motion(int number, int node, int dof, double displacement_scale_unit,
                       std::string displacement_file, double velocity_scale_unit, std::string velocity_file,
                       double acceleration_scale_unit, std::string acceleration_file)
{
    return imposed_motion(number, node, dof, 0.0, false, displacement_scale_unit, displacement_file,
                          velocity_scale_unit, velocity_file, acceleration_scale_unit, acceleration_file);
}

namespace {


// The load of `number` with the held copies it went on from and the loads
// that went on from it, stage after stage: one load, in ascending order.
std::vector<int> oneLoadWith(int number)
{
    std::set<int> chain{number};
    for (bool grown = true; grown;) {
        grown = false;
        LoadPatternIter& patterns = theDomain.getLoadPatterns();
        while (LoadPattern* pattern = patterns()) {
            const std::vector<int>& held = pattern->getHeldCopies();
            const bool linked = chain.count(pattern->getTag()) != 0 ||
                                std::any_of(held.begin(), held.end(), [&](int tag) { return chain.count(tag) != 0; });
            if (!linked)
                continue;
            for (int tag : held)
                if (theDomain.getLoadPattern(tag) != nullptr)
                    grown = chain.insert(tag).second || grown;
            grown = chain.insert(pattern->getTag()).second || grown;
        }
    }
    return {chain.begin(), chain.end()};
}

} // namespace

void forget_loads_removed_together() { removed_loads::together().clear(); }

namespace {

// remove load and remove imposed motion, named in their refusals by
// `statement`: one series of numbers holds both.
int remove_load_as(const char* statement, int number)
{
    const bool motion = std::string_view(statement).find("imposed") != std::string_view::npos;
    LoadPattern* found = theDomain.getLoadPattern(number);
    std::map<int, int>& removedWith = removed_loads::together();
    if (found != nullptr)
        removedWith.erase(number);
    if (found == nullptr) {
        if (const auto with = removedWith.find(number); with != removedWith.end()) {
            std::cout << "Note: load No " << number << " was removed already, with load No " << with->second
                      << ", one load with it." << std::endl;
            return 0;
        }
        return refuse_absent(statement, (motion ? "imposed motion No " : "load No ") + std::to_string(number),
                             motion ? "an imposed motion" : "a load");
    }
    // A stochastic load is one statement of several force histories (one a
    // polynomial-chaos term, numbered upward from its own number): it goes
    // whole, by its own number; one of its histories alone would leave the
    // load with some of its terms (half a random load, at status 0).
    std::vector<int> pieces{number};
    if (auto* history = dynamic_cast<ForceTimeHistory*>(found); history != nullptr && !history->getStatement().empty()) {
        const std::string& holder = history->getStatement();
        pieces.clear();
        LoadPatternIter& patterns = theDomain.getLoadPatterns();
        while (LoadPattern* pattern = patterns())
            if (auto* other = dynamic_cast<ForceTimeHistory*>(pattern); other != nullptr && other->getStatement() == holder)
                pieces.push_back(pattern->getTag());
        std::sort(pieces.begin(), pieces.end());
        if (pieces.front() != number) {
            error_of(statement) << "load No " << number << " is one of the force histories of " << holder
                                << ": remove that load whole (remove load No " << pieces.front()
                                << ";); nothing is removed." << std::endl;
            return -1;
        }
    }
    // A load that went on from held copies of itself, or that a later load
    // went on from, is one load with them: it goes whole (one piece alone
    // left the others acting, part of the load, without a word).
    if (pieces.size() == 1) {
        pieces = oneLoadWith(number);
        if (pieces.size() > 1) {
            std::vector<int> others;
            for (int tag : pieces)
                if (tag != number) {
                    others.push_back(tag);
                    removedWith[tag] = number;
                }
            std::cout << "Note: load No " << number << " and " << (others.size() == 1 ? "load No " : "loads No ");
            for (std::size_t i = 0; i < others.size(); ++i)
                std::cout << (i == 0 ? "" : i + 1 == others.size() ? " and " : ", ") << others[i];
            std::cout << " are one load (a load added again that went on from held copies of itself): they are "
                         "removed together."
                      << std::endl;
        }
    }
    for (int tag : pieces) {
        LoadPattern* pattern = theDomain.removeLoadPattern(tag);
        if (pattern == nullptr) continue;
        pattern->clearAll();
        delete pattern;
        note_load_removed_after_restart(tag);
    }
    return 0;
}

} // namespace

int remove_load(int number)
{
    return remove_load_as("remove load", number);
}

int remove_imposed_motion(int number)
{
    return remove_load_as("remove imposed motion", number);
}

int query_domain_number_of_loads()
{
    return theDomain.getNumLoadPatterns();
}

bool refused_for_drm_layer_sides(const char* command)
{
    // Taken out of the model first: the layers' check walks the model.
    std::vector<DRMMotionPattern*> layers;
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns())
        if (auto* drm = dynamic_cast<DRMMotionPattern*>(pattern); drm != nullptr && !drm->isLoadConstant())
            layers.push_back(drm);
    bool refused = false;
    for (DRMMotionPattern* drm : layers) {
        const DRMMotionPattern::Sides sides = drm->sidesNow();
        if (!sides.refusal.empty()) {
            std::cerr << "Error: (" << command << ") DRM load No " << drm->getTag() << ": " << sides.refusal
                      << ". Nothing is run." << std::endl;
            refused = true;
        } else if (!sides.warning.empty()) {
            std::cerr << "WARNING: (" << command << ") DRM load No " << drm->getTag() << ": " << sides.warning
                      << std::endl;
        }
    }
    return refused;
}

bool refused_for_loads_off_the_model(const char* command)
{
    bool refused = false;
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        if (auto* history = dynamic_cast<ForceTimeHistory*>(pattern)) {
            const char* problem = history->missingTarget();
            if (problem == nullptr)
                continue;
            const char* type = dynamic_cast<Linear_Force_TimeHistory*>(pattern) != nullptr ? "linear"
                               : dynamic_cast<PathTimeSeries_Force_TimeHistory*>(pattern) != nullptr
                                   ? "path_time_series"
                                   : "path_series";
            std::cerr << "Error: (" << command << ") load No " << pattern->getTag() << ", a force history of type "
                      << type << " on node " << history->getNodeTag() << ", DOF " << history->getDofNumber() << ", "
                      << problem << ", so the run would apply none of its force. Remove the load (remove load No "
                      << pattern->getTag() << ";) or give it again on a node of the model. Nothing is run."
                      << std::endl;
            refused = true;
            continue;
        }
        NodalLoadIter& loads = pattern->getNodalLoads();
        while (NodalLoad* load = loads()) {
            if (theDomain.getNode(load->getNodeTag()) != nullptr)
                continue;
            std::cerr << "Error: (" << command << ") load No " << pattern->getTag() << " puts a force on node "
                      << load->getNodeTag() << ", which is not in the model, so the run would apply none of it. "
                      << "Remove the load (remove load No " << pattern->getTag()
                      << ";) or give it again on a node of the model. Nothing is run." << std::endl;
            refused = true;
            break;
        }
    }
    return refused;
}
