#include "domain/MissingTags.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "domain/Domain.h"

std::string missingNodesLine(Domain& domain, int elementTag, const int* nodeTags, int count) {
    std::vector<int> missing;
    for (int a = 0; a < count; ++a)
        if (domain.getNode(nodeTags[a]) == nullptr &&
            std::find(missing.begin(), missing.end(), nodeTags[a]) == missing.end())
            missing.push_back(nodeTags[a]);
    if (missing.empty()) return {};
    std::string line = "element " + std::to_string(elementTag) + " names node" + (missing.size() > 1 ? "s " : " ");
    for (std::size_t i = 0; i < missing.size(); ++i) {
        if (i > 0) line += i + 1 == missing.size() ? " and " : ", ";
        line += std::to_string(missing[i]);
    }
    return line + (missing.size() > 1 ? ", which do not exist" : ", which does not exist") +
           ": add the node before the element";
}

bool nodesExistOrRefuse(Domain& domain, const std::string& statementType, int elementTag, const int* nodeTags,
                        int count) {
    std::vector<int> missing;
    for (int a = 0; a < count; ++a)
        if (domain.getNode(nodeTags[a]) == nullptr &&
            std::find(missing.begin(), missing.end(), nodeTags[a]) == missing.end())
            missing.push_back(nodeTags[a]);
    if (missing.empty()) return true;
    std::string list;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        if (i > 0) list += i + 1 == missing.size() ? " and " : ", ";
        list += std::to_string(missing[i]);
    }
    std::cerr << "Error: (add element type " << statementType << ") Element " << elementTag << ": "
              << (missing.size() > 1 ? "nodes " + list + " do not exist: add the nodes"
                                     : "node " + list + " does not exist: add the node")
              << " before the element; the element is not made." << std::endl;
    return false;
}

std::string missingMaterialLine(int materialTag) {
    return "material No " + std::to_string(materialTag) + " does not exist: add it (add material No " +
           std::to_string(materialTag) + " type ...) before the statement that uses it";
}

std::string otherKindMaterialLine(Domain& domain, int materialTag) {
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
