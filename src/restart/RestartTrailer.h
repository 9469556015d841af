#ifndef VESK_RESTART_RESTARTTRAILER_H
#define VESK_RESTART_RESTARTTRAILER_H

// What a restart file carries before and after the model's record, and the
// checksum that closes the file.
//
// A file begins with the 8 bytes "VESKSAVE" (the head mark), then the
// analysis type and the model's record. A file with the head mark ends with
// its checksum: one without it was cut short. Files written before the mark
// begin with the analysis type (0 to 5 as an int32, which never reads as the
// mark) and are read as they were: unchecked when they end without a
// checksum.
//
// After the record come sections, each an 8-byte mark, a uint32 byte count
// and that many bytes:
//   "MODELNAM"  the model's name;
//   "INTEGSET"  the constitutive integration settings of the run (int32
//               method, float64 yield tolerance, float64 stress tolerance,
//               int32 iterations, float64 sub-increment, int32 line-search
//               iterations, float64 beta, float64 eta), when it gave them;
//   "PCTRIPLE"  the polynomial-chaos triple products of the model: uint32
//               count, then per product int32 tag, uint32 key count, per key
//               int32 key, uint32 n and n int32, then uint32 n and the n int32
//               PC1 variances, uint32 n and the n int32 base sizes;
//   "ACCFIELD"  the acceleration fields of the model, which self-weight
//               loads name: uint32 count, then per field int32 tag and
//               float64 x, y and z, in tag order; when it has any;
//   "STAGEPAT"  the load patterns of the stage that saved the model, those
//               that no stage start had held (every pattern is recorded
//               held): uint32 count and the int32 tags;
//   "RUNDEFCT"  when the model's state is the end of a transient run of a
//               scheme that balances weighted forces (Hilber-Hughes-Taylor):
//               the part of its inertia forces M a that the plain equation
//               of motion does not give there, by node, so that a run
//               continuing it goes on at the accelerations it ended with:
//               uint32 count, then per node int32 tag, uint32 n and n
//               float64, in tag order;
//   "SCHEMHIS"  when the model's state is the end of a transient run of a
//               scheme that keeps a history of its steps (TR-BDF2): int32
//               the scheme's class tag, int32 the kind of its last step,
//               float64 that step's size, then uint32 count and per node
//               int32 tag, uint32 n, the n float64 displacements and the n
//               float64 velocities one step before the end, in tag order,
//               so that a run continuing it takes the step the run straight
//               through would have taken; when it is the end of an
//               arc-length or displacement-control run (arc length's
//               class tag 5, kind 0, for both), the same layout holds
//               the last step's load-factor increment and, per node, the
//               last step's displacement increment and the reference load,
//               so that a run continuing the path goes on the way it went;
//   "ELEMDAMP"  when the model holds elements whose own records carry less
//               than their damping (Element::dampingInRecord): the damping
//               of those of them that have some: uint32 count, then per
//               element int32 tag, the four float64 factors, uint32 n and
//               the n bytes of the stiffness's name, uint32 n and the n
//               bytes of the rule's name, in tag order. A file that holds
//               such elements without the section was written before it
//               was kept: they come back without damping;
//   "COMMITKS"  when elements are damped on their last committed
//               stiffness: that stiffness (Element::committedStiffness),
//               which a restored state does not form again (a yielded
//               point's tangent at no increment is the elastic one): uint32
//               count, then per element int32 tag, uint32 n and the n
//               float64 of the matrix row by row, in tag order. A file
//               written before it was kept gives them the tangent of the
//               restored state;
//   "INITIALK"  when elements damped on their initial stiffness have formed
//               it of a material whose elastic stiffness depends on its
//               state: that stiffness (Element::formedInitialStiffness),
//               which the restored state would form at its own stress and
//               not at the run's start: laid out as "COMMITKS". A file
//               written before it was kept has them form it again at the
//               restored state;
//   "HELDCOPY"  when load patterns of the model went on from held copies of
//               themselves (a load added again in a stage that began later
//               than 0): per such pattern the held copies it went on from,
//               which hold with it the value of one load: uint32 count, then
//               per pattern int32 tag, uint32 n and the n int32 tags of its
//               copies, in tag order. A file written before it was kept
//               brings the pieces of such a load back as loads of their own;
//   "NODEPENK"  when nodes of the model carry a penalty stiffness (the
//               springs an imposed random motion puts on its DOFs): per
//               such node the diagonal of that stiffness: laid out as
//               "COMMITKS" (uint32 count, then per node int32 tag, uint32 n
//               and the n float64, in tag order). A file written before it
//               was kept brings the nodes back without their springs, which
//               leaves an imposed motion's force without the spring that
//               balances it;
//   "HISTSTMT"  when force histories of the model are pieces of one statement
//               (a stochastic load: one history a polynomial-chaos term):
//               per such history int32 tag, uint32 n and the n bytes of the
//               statement's words, in tag order, so that the load is
//               removed and named whole after the file is read. A file
//               written before it was kept brings the histories back as
//               loads of their own;
//   "REACTION"  when the model's support reactions were computed (a run that
//               wrote them, compute reaction forces;): per node that a
//               support held then, its reactions there: uint32 count, then
//               per node int32 tag, uint32 n and n float64, pairs of the DOF
//               (counted from 0) and its reaction, in tag order, so that a
//               load formed from the reactions after the file is read takes
//               those the saving run computed. A file written before it was
//               kept brings back no reactions;
//   "ELEMFROM"  when elements of the model joined it where their nodes had
//               moved (added in a later stage): per such element the
//               displacements of its nodes when it joined, which its
//               deformation counts from (Element::activationDisplacements):
//               uint32 count, then per element int32 tag, uint32 n and the n
//               float64, each node's DOFs in the element's node order, in
//               tag order. A file written before it was kept brings every
//               element back counting from the nodes at rest, as the build
//               that wrote it counted them;
//   "CHECKSUM"  4 bytes: the CRC-32 of every byte of the file before them.
// The checksum is the last item of the file. Files written before it existed
// end after the record or after their name; they are read unchecked. Files
// written before the acceleration fields and the saving stage's patterns
// were kept have neither section: they bring back no field, and the
// patterns of their saving stage are not known.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "domain/Domain.h"

class Serialization_input_Channel;
class Serialization_output_Channel;

namespace restart_trailer {

struct Product {
    int tag = 0;
    std::unordered_map<int, std::vector<int>> table;
    std::vector<int> variances;  // empty when the model holds none for the tag
    std::vector<int> baseSizes;
};

struct Field {
    int tag = 0;
    double x = 0.0, y = 0.0, z = 0.0;
};

// Values of nodes: a node's tag and one value a DOF.
using NodeRows = std::vector<std::pair<int, std::vector<double>>>;

// What a scheme keeps of the steps before the end of its run, by node.
struct SchemeHistory {
    int scheme = 0;
    int kind = -1;
    double step = 0.0;
    std::vector<int> tags;
    std::vector<std::vector<double>> disp, vel;
};

// The damping of one element, as Element::setDampingFactors takes it.
struct ElementDamping {
    int tag = 0;
    double a[4] = {0.0, 0.0, 0.0, 0.0};
    std::string stiffnessType, dampingType;
};

struct Contents {
    std::optional<std::string> modelName;
    std::optional<Domain::IntegrationValues> settings;
    std::vector<Product> products;
    std::vector<Field> accelerationFields;
    std::optional<std::vector<int>> stagePatterns;
    std::optional<NodeRows> runDefect;
    std::optional<SchemeHistory> schemeHistory;
    std::optional<std::vector<ElementDamping>> elementDamping;
    // Per element tag, its committed stiffness row by row.
    std::optional<NodeRows> committedStiffness;
    // Per element tag, the initial stiffness it formed, row by row.
    std::optional<NodeRows> initialStiffness;
    // Per load pattern tag, the held copies it went on from.
    std::optional<std::vector<std::pair<int, std::vector<int>>>> heldCopies;
    // Per number of a load removed whole, the pieces of it removed with it.
    std::optional<std::vector<std::pair<int, std::vector<int>>>> removedTogether;
    // Per node tag, the diagonal of its penalty stiffness.
    std::optional<NodeRows> nodePenalties;
    // Per load pattern tag, the statement of the several force histories it
    // is one of (a stochastic load's), as messages name it.
    std::optional<std::vector<std::pair<int, std::string>>> historyStatements;
    // Per node tag, pairs of a held DOF and its reaction.
    std::optional<NodeRows> reactions;
    // Per element tag, its nodes' displacements when it joined the model.
    std::optional<NodeRows> activations;
};

// Writes the sections and the head of the checksum section; the checksum
// itself follows with appendChecksum once the file is closed. False after a
// message when a section cannot be written.
bool write(Serialization_output_Channel& channel, const Contents& contents);
// Appends the CRC-32 of the closed file's bytes; false after a message.
bool appendChecksum(const std::string& fileName);

// Writes the head mark, the first bytes of every file a save writes.
void writeHead(Serialization_output_Channel& channel);
// Whether the file begins with the head mark.
bool marked(const std::string& fileName);
// The bytes of the head mark.
constexpr std::size_t headBytes = 8;

enum class Seal { Absent, Intact, Broken };
// Whether the file ends with a checksum section and whether its bytes match it.
Seal checkSeal(const std::string& fileName);

// Reads the sections that follow the record. `sealed`: the file's checksum
// matched, so a section of a kind this program does not know is skipped;
// otherwise the file is of an earlier layout, and anything but its whole
// name section is damage (a sealed file cut short). False after a message
// when the sections are damaged.
bool read(Serialization_input_Channel& channel, const std::string& fileName, bool sealed, Contents& contents);

// The class tags of the schemes whose runs leave a history (the section
// "SCHEMHIS"): TR-BDF2 (kinds 0, its trapezoidal step, and 1, its BDF2
// step) and arc-length control (kind 0).
inline constexpr int trbdf2SchemeTag = 19;
inline constexpr int arcLengthSchemeTag = 5;

// What makes the nodes of a section by node ones that no run leaves, or an
// empty text: a node given twice, a node the model does not hold, a node
// with values for another number of DOFs than it has (dofsOf(tag) gives its
// count, -1 for a node the model does not hold; sizeOf(i) the count of the
// i-th node's values, -1 where its two rows of values differ in length).
// A run leaves values for the nodes of its model, and a save keeps those of
// the nodes its model still holds.
template <class DofsOf, class SizeOf>
std::string nodesFault(const std::vector<int>& tags, SizeOf sizeOf, DofsOf dofsOf) {
    std::vector<int> sorted = tags;
    std::sort(sorted.begin(), sorted.end());
    if (const auto twice = std::adjacent_find(sorted.begin(), sorted.end()); twice != sorted.end())
        return "node " + std::to_string(*twice) + " twice";
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const int dofs = dofsOf(tags[i]);
        if (dofs < 0) return "node " + std::to_string(tags[i]) + ", which the model does not hold";
        const long size = sizeOf(i);
        if (size != dofs)
            return size < 0 ? "values of two lengths for node " + std::to_string(tags[i])
                            : "values of " + std::to_string(size) + " DOFs for node " + std::to_string(tags[i]) +
                                  ", which has " + std::to_string(dofs);
    }
    return "";
}

// The same of the run's end section: its rows by node.
template <class DofsOf>
std::string rowsFault(const NodeRows& rows, DofsOf dofsOf) {
    std::vector<int> tags;
    for (const auto& row : rows) tags.push_back(row.first);
    return nodesFault(tags, [&](std::size_t i) { return static_cast<long>(rows[i].second.size()); }, dofsOf);
}

// What makes a scheme history one that no run leaves, or an empty text: a
// scheme or step kind out of the above, a step size that is not a finite
// positive number (TR-BDF2) or not finite (arc length), or its nodes'
// fault (nodesFault).
template <class DofsOf>
std::string historyFault(const SchemeHistory& h, DofsOf dofsOf);

template <class DofsOf>
std::string historyFault(const SchemeHistory& h, DofsOf dofsOf) {
    const bool trbdf2 = h.scheme == trbdf2SchemeTag, arcLength = h.scheme == arcLengthSchemeTag;
    if (!trbdf2 && !arcLength)
        return "the scheme " + std::to_string(h.scheme) + ", which is none of TR-BDF2 (" +
               std::to_string(trbdf2SchemeTag) + ") and arc-length control (" + std::to_string(arcLengthSchemeTag) +
               ")";
    if (trbdf2 ? h.kind != 0 && h.kind != 1 : h.kind != 0)
        return "the step kind " + std::to_string(h.kind) + ", which is none of " + (trbdf2 ? "0 and 1" : "0");
    if (!std::isfinite(h.step) || (trbdf2 && !(h.step > 0.0))) {
        std::ostringstream text;
        text << "the step " << h.step << ", which is not " << (trbdf2 ? "a positive number" : "finite");
        return text.str();
    }
    return nodesFault(
        h.tags,
        [&](std::size_t i) {
            return h.vel[i].size() == h.disp[i].size() ? static_cast<long>(h.disp[i].size()) : -1L;
        },
        dofsOf);
}

}  // namespace restart_trailer

#endif
