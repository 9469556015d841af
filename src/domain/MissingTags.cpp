/*
 * Builds the texts that tell a user which node, material or wave field a statement could not use,
 * and why. The node functions share one scan of the given tags against the domain; one returns the
 * finding as text, the other prints a refusal. The material and wave field functions look the tag
 * up among the other kinds, so that a tag of the wrong kind is told apart from an absent one. Only
 * refuseElement writes to std::cerr; the rest return strings or go through it.
 */
#include "domain/MissingTags.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "domain/Domain.h"

namespace {

// The node numbers, each once, in the order given, that name no node of the
// domain.
std::vector<int> missingNodes(Domain& domain, const int* nodeTags, int count) {
    std::vector<int> missing;
    // The search through the tags already found drops repeats: for 9, 4, 9 with neither in the
    // domain the result is 9, 4. It is linear, which suits the short node list of one element. A
    // count of zero gives an empty list.
    for (int a = 0; a < count; ++a)
        if (domain.getNode(nodeTags[a]) == nullptr &&
            std::find(missing.begin(), missing.end(), nodeTags[a]) == missing.end())
            missing.push_back(nodeTags[a]);
    return missing;
}

// "4", "4 and 5", "4, 5 and 6".
std::string listed(const std::vector<int>& tags) {
    std::string list;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        // The last tag gets " and ", earlier ones ", ": with three tags, i = 1 gives 2 != 3, a
        // comma, and i = 2 gives 3 == 3, the "and".
        if (i > 0) list += i + 1 == tags.size() ? " and " : ", ";
        list += std::to_string(tags[i]);
    }
    return list;
}

}  // namespace

std::string missingNodesLine(Domain& domain, int elementTag, const int* nodeTags, int count) {
    const std::vector<int> missing = missingNodes(domain, nodeTags, count);
    if (missing.empty()) return {};
    return "element " + std::to_string(elementTag) + " names node" + (missing.size() > 1 ? "s " : " ") +
           listed(missing) + (missing.size() > 1 ? ", which do not exist" : ", which does not exist") +
           ": add the node before the element";
}

// Prints and returns nothing, so the caller itself has to leave the element unmade.
void refuseElement(const std::string& statement, int elementTag, const std::string& cause) {
    std::cerr << "Error: (" << statement << ") Element " << elementTag << ": " << cause
              << "; the element is not made." << std::endl;
}

bool nodesExistOrRefuse(Domain& domain, const std::string& statementType, int elementTag, const int* nodeTags,
                        int count) {
    const std::vector<int> missing = missingNodes(domain, nodeTags, count);
    if (missing.empty()) return true;
    refuseElement("add element type " + statementType, elementTag,
                  (missing.size() > 1 ? "nodes " + listed(missing) + " do not exist: add the nodes"
                                      : "node " + listed(missing) + " does not exist: add the node") +
                      std::string(" before the element"));
    return false;
}

// Compares nothing: the caller has already found the mismatch, and atLeast changes the wording
// alone.
std::string nodeDofsCause(int nodeTag, int dofs, int needed, bool atLeast) {
    return "node " + std::to_string(nodeTag) + " has " + std::to_string(dofs) + " DOFs, where the element needs " +
           (atLeast ? "at least " : "") + std::to_string(needed) + " at each node: give the node " +
           std::to_string(needed) + " dofs (add node No " + std::to_string(nodeTag) + " ... with " +
           std::to_string(needed) + " dofs;)";
}

std::string missingMaterialLine(int materialTag) {
    return "material No " + std::to_string(materialTag) + " does not exist: add it (add material No " +
           std::to_string(materialTag) + " type ...) before the statement that uses it";
}

std::string otherKindMaterialLine(Domain& domain, int materialTag) {
    // Stays null until a lookup succeeds; the first store that holds the tag names the kind, so
    // the order decides when several hold it.
    const char* kind = nullptr;
    if (domain.getUniaxialMaterial<TaggedObject>(materialTag) != nullptr)
        kind = "a uniaxial material";
    else if (domain.getCosserat3DMaterial<TaggedObject>(materialTag) != nullptr)
        kind = "a Cosserat material";
    else if (domain.getNDMaterialLT<TaggedObject>(materialTag) != nullptr ||
             domain.getNDMaterialST<TaggedObject>(materialTag) != nullptr ||
             domain.getNDMaterial<TaggedObject>(materialTag) != nullptr)
        kind = "a three-dimensional material of another interface";
    if (kind == nullptr) return {};
    return "material No " + std::to_string(materialTag) + " is " + kind +
           ", not one of the materials the element takes";
}

std::string missingSolidMaterialLine(Domain& domain, int materialTag) {
    std::string line = otherKindMaterialLine(domain, materialTag);
    return line.empty() ? missingMaterialLine(materialTag) : line;
}

std::string otherKindWaveFieldLine(Domain& domain, int tag, bool inclined) {
    // Looks in the opposite store from the one the statement takes: with inclined true it searches
    // getWaveFields().
    const bool other = inclined ? domain.getWaveFields()->count(tag) != 0
                                : domain.getInclineWaveFields()->count(tag) != 0;
    if (!other) return {};
    return "wave field No " + std::to_string(tag) +
           (inclined ? " is a vertically travelling wave field (add wave field ..., or type Wave1C)"
                     : " is an inclined plane wave field (type Inclined_Plane_Wave)") +
           ", which this statement does not take";
}
