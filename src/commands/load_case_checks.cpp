#include "commands/load_case_checks.h"

#include <hdf5.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "commands/model.h"
#include "commands/session.h"
#include "commands/stage_start.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/HDF5Handle.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "numerics/Matrix.h"
#include "output/ResultOutput.h"

namespace {

// Two numbers that change with any entry of a stiffness matrix: its
// Frobenius norm and a sum of its entries under weights that differ from
// entry to entry.
struct Fingerprint {
    double norm = 0.0;
    double weighted = 0.0;
};

Fingerprint fingerprintOf(const Matrix& k) {
    Fingerprint f;
    for (int i = 0; i < k.rowCount(); ++i)
        for (int j = 0; j < k.columnCount(); ++j) {
            const double v = k(i, j);
            f.norm += v * v;
            f.weighted += v * (1.0 + static_cast<double>((7 * i + 13 * j) % 17) / 17.0);
        }
    f.norm = std::sqrt(f.norm);
    return f;
}

// A change of more than a millionth of the matrix: round-off of the same
// matrix formed again is far below it, a yield or a contact that slides far
// above it.
bool departs(const Fingerprint& start, const Fingerprint& now) {
    const double scale = std::max({start.norm, now.norm, 1e-300});
    return std::fabs(now.norm - start.norm) > 1e-6 * scale || std::fabs(now.weighted - start.weighted) > 3e-6 * scale;
}

// The plastic strains of an element's material points (rows 6 to 11 of each
// point's 18 Gauss outputs; damage indices for the plane quadrilaterals): a
// material whose tangent stays the elastic one while it yields (the
// multi-surface laws) shows in them.
std::vector<float> plasticRowsOf(Element& element) {
    const std::vector<float>& all = element.getGaussOutput();
    std::vector<float> rows;
    for (std::size_t point = 0; point + 18 <= all.size(); point += 18)
        rows.insert(rows.end(), all.begin() + static_cast<long>(point + 6), all.begin() + static_cast<long>(point + 12));
    return rows;
}

// The stiffness of an element, and its points' plastic strains.
struct ElementStart {
    Fingerprint stiffness;
    std::vector<float> plastic;
};

ElementStart startOf(Element& element) { return {fingerprintOf(element.getTangentStiff()), plasticRowsOf(element)}; }

bool departsFrom(const ElementStart& start, Element& element) {
    return departs(start.stiffness, fingerprintOf(element.getTangentStiff())) || plasticRowsOf(element) != start.plastic;
}

struct CaseState {
    // Constraints with a tag below this were given before the model's first
    // stage or case (the model's own); -1 before that start.
    int modelConstraintsEnd = -1;
    // Constraints with a tag below this were given before the case began.
    int caseConstraintsEnd = 0;
    bool inCase = false;
    bool constraintsTold = false;
    // The stiffness and plastic strains of each element whose stiffness may
    // change, at the case's start (or at the first run after it joined the
    // case).
    std::unordered_map<int, ElementStart> start;
    bool departed = false;
};
CaseState state;

void watch_committed_step(Domain& domain) {
    if (!state.inCase || state.departed) return;
    ElementIter& elements = domain.getElements();
    while (Element* element = elements()) {
        const auto found = state.start.find(element->getTag());
        if (found == state.start.end()) continue;
        if (!departsFrom(found->second, *element)) continue;
        state.departed = true;
        std::ostringstream text;
        text << "element " << element->getTag() << " (" << element_class_name(*element)
             << "), at time (load factor) " << domain.getCurrentTime();
        // The watch stays set (it is running now) and looks no further.
        theResults.setNonlinearResponse(text.str());
        return;
    }
}

void warn_of_constraints_of_earlier_stages() {
    if (state.constraintsTold || state.modelConstraintsEnd < 0) return;
    state.constraintsTold = true;
    struct Held {
        int node, dof, count;
        double value;
    };
    std::vector<Held> held;
    SP_ConstraintIter& constraints = theDomain.getSPs();
    while (SP_Constraint* sp = constraints()) {
        if (sp->getTag() < state.modelConstraintsEnd || sp->getTag() >= state.caseConstraintsEnd) continue;
        if (sp->isHomogeneous() || sp->isHeldMotion() || sp->getValue() == 0.0) continue;
        const Node* node = theDomain.getNode(sp->getNodeTag());
        if (node == nullptr) continue;
        held.push_back({sp->getNodeTag(), sp->getDOF_Number(), node->getNumberDOF(), sp->getValue()});
    }
    if (held.empty()) return;
    const Held& first = held.front();
    const char* name = dof_name(first.dof, first.count);
    const std::string unit = dof_unit(first.dof, first.count);
    std::cerr << "WARNING: elastic loading case \"" << StageName << "\": the single point constraint of node "
              << first.node << " DOF " << name << " at " << first.value << (unit.empty() ? "" : " ") << unit;
    if (held.size() > 1) {
        std::vector<int> others;
        for (std::size_t i = 1; i < held.size(); ++i) others.push_back(held[i].node);
        std::cerr << " (and " << others.size() << " more, at nodes " << listed_tags(others) << ")";
    }
    std::cerr << ", given in an earlier stage or case, holds in this case too: a constraint is part of the model, "
                 "not a load of the stage or case that gave it, so the case moves "
              << (held.size() > 1 ? "those DOFs" : "that DOF") << " from rest to "
              << (held.size() > 1 ? "their values" : "its value")
              << " (a static run in its first step, as a load would; a transient run before its first step, in no "
                 "time: its first column shows the value already), and its results hold that motion. To leave it out of the case, free the DOF "
                 "after the case's statement (free node No "
              << first.node << " dofs " << name << ";) and hold it with fix where it is a support." << std::endl;
}

}  // namespace

void note_load_case_or_stage_started(bool elasticLoadCase) {
    if (state.modelConstraintsEnd < 0) state.modelConstraintsEnd = SP_Constraint::getNextTag();
    state.inCase = elasticLoadCase;
    state.caseConstraintsEnd = SP_Constraint::getNextTag();
    state.constraintsTold = false;
    state.start.clear();
    state.departed = false;
    theDomain.setCommitWatch(Domain::CommitWatch::loadCaseLinearity, {});
}

void check_load_case_at_run_start() {
    if (!state.inCase) return;
    warn_of_constraints_of_earlier_stages();
    if (state.departed) return;
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements())
        if (!element->tangentIsConstant() && state.start.count(element->getTag()) == 0)
            state.start.emplace(element->getTag(), startOf(*element));
    if (!state.start.empty()) theDomain.setCommitWatch(Domain::CommitWatch::loadCaseLinearity, watch_committed_step);
}

bool constraint_told_by_load_case(int tag) {
    return state.inCase && state.modelConstraintsEnd >= 0 && tag >= state.modelConstraintsEnd &&
           tag < state.caseConstraintsEnd;
}

void note_load_case_model_cleared() {
    state = CaseState{};
    theDomain.setCommitWatch(Domain::CommitWatch::loadCaseLinearity, {});
}

std::string nonlinear_response_of_result_file(const std::string& file) {
    QuietHDF5 quiet;
    HDF5Handle id(openHdf5File(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    if (!id.valid() || !hdf5_storage::headersFault(id).empty() || H5Aexists(id, "Nonlinear_Response") <= 0) return {};
    HDF5Handle attribute(H5Aopen(id, "Nonlinear_Response", H5P_DEFAULT), H5Aclose);
    HDF5Handle type(attribute.valid() ? H5Aget_type(attribute) : H5I_INVALID_HID, H5Tclose);
    if (!type.valid() || H5Tget_class(type) != H5T_STRING) return {};
    const std::size_t size = H5Tget_size(type);
    std::string text(size, '\0');
    if (size == 0 || H5Aread(attribute, type, text.data()) < 0) return {};
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}
