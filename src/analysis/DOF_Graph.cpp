#include "analysis/DOF_Graph.h"

#include <iostream>
#include <vector>

#include "analysis/AnalysisModel.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"

namespace {

// Builds every vertex's adjacency from the cliques (the tag lists of the FE
// elements) that contain it, in time linear in the total clique size: for a
// vertex, the members of its cliques in clique order and, within a clique, in
// position order, each once (a stamp per vertex replaces a search of the
// adjacency). This is the order in which adding the cliques' edges pair by
// pair would list them. Returns the edge count: distinct pairs plus the
// repeated-tag pairs within a clique (pairsPerRepeat of them for each).
long long buildAdjacency(Graph& graph, int tableSize, const std::vector<const ID*>& cliques, int pairsPerRepeat) {
    if (tableSize <= 0) return 0;
    // Clique membership per vertex, compressed by rows.
    std::vector<int> start(tableSize + 1, 0);
    for (const ID* c : cliques) {
        const int* t = c->getData();
        for (int i = 0, n = c->size(); i < n; ++i)
            if (t[i] >= 0 && t[i] < tableSize) ++start[t[i] + 1];
    }
    for (int v = 0; v < tableSize; ++v) start[v + 1] += start[v];
    std::vector<int> members(start[tableSize]);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int k = 0, nc = static_cast<int>(cliques.size()); k < nc; ++k) {
        const int* t = cliques[k]->getData();
        for (int i = 0, n = cliques[k]->size(); i < n; ++i) {
            const int v = t[i];
            if (v < 0 || v >= tableSize) continue;
            // A clique listing a vertex twice is recorded once for it.
            if (fill[v] > start[v] && members[fill[v] - 1] == k) continue;
            members[fill[v]++] = k;
        }
    }

    std::vector<int> stamp(tableSize, -1);
    std::vector<int> scratch;
    long long degreeSum = 0;
    long long repeats = 0;
    for (int v = 0; v < tableSize; ++v) {
        Vertex* vertex = graph.getVertexPtr(v);
        if (vertex == nullptr) continue;
        scratch.clear();
        stamp[v] = v;
        for (int m = start[v]; m < fill[v]; ++m) {
            const ID& c = *cliques[members[m]];
            const int* t = c.getData();
            int occurrences = 0;
            for (int i = 0, n = c.size(); i < n; ++i) {
                const int u = t[i];
                if (u == v) {
                    ++occurrences;
                    continue;
                }
                if (u < 0 || u >= tableSize || stamp[u] == v || graph.getVertexPtr(u) == nullptr) continue;
                stamp[u] = v;
                scratch.push_back(u);
            }
            repeats += static_cast<long long>(occurrences) * (occurrences - 1) / 2 * pairsPerRepeat;
        }
        vertex->setAdjacency(scratch.data(), static_cast<int>(scratch.size()));
        degreeSum += static_cast<long long>(scratch.size());
    }
    return degreeSum / 2 + repeats;
}

}  // namespace

DOF_GroupGraph::DOF_GroupGraph(AnalysisModel& theModel) : Graph(theModel.getNumDOF_Groups()), model(theModel) {
    const int n = theModel.getNumDOF_Groups();
    if (n == 0) {
        std::cerr << "WARNING DOF_GroupGraph::DOF_GroupGraph" << "  - 0 vertices, has the Domain been populated?\n";
        return;
    }
    reserveRefs(static_cast<std::size_t>(n));
    int tableSize = n;
    DOF_GrpIter& groups = theModel.getDOFs();
    DOF_Group* group;
    while ((group = groups()) != nullptr) {
        const int tag = group->getTag();
        if (tag >= 0 && tag < n && getVertexPtr(tag) == nullptr) {
            placeVertex(tag, group->getNodeTag(), 0.0, group->getNumFreeDOF());
            recordRef(group->getNodeTag(), tag);
        } else {
            Vertex vertex(tag, group->getNodeTag(), 0.0, group->getNumFreeDOF(), 10);
            addVertex(&vertex, true);
            if (tag >= tableSize) tableSize = tag + 1;
        }
    }
    std::vector<const ID*> cliques;
    FE_EleIter& elements = theModel.getFEs();
    FE_Element* ele;
    while ((ele = elements()) != nullptr) cliques.push_back(&ele->getDOFtags());
    setNumEdge(static_cast<int>(buildAdjacency(*this, tableSize, cliques, 2)));
}

DOF_Graph::DOF_Graph(AnalysisModel& theModel) : Graph(theModel.getNumEqn()), model(theModel) {
    const int n = theModel.getNumEqn();
    reserveRefs(static_cast<std::size_t>(n > 0 ? n : 0));
    int tableSize = n;
    DOF_GrpIter& groups = theModel.getDOFs();
    DOF_Group* group;
    while ((group = groups()) != nullptr) {
        const ID& eqs = group->getID();
        for (int i = 0; i < eqs.size(); ++i) {
            const int e = eqs(i);
            if (e < 0 || getVertexPtr(e) != nullptr) continue;
            if (e < n) {
                placeVertex(e, e, 0.0, 0);
                recordRef(e, e);
            } else {
                Vertex vertex(e, e, 0.0, 0, 40);
                if (!addVertex(&vertex, false)) std::cerr << "WARNING DOF_Graph::DOF_Graph - error adding vertex\n";
                if (e >= tableSize) tableSize = e + 1;
            }
        }
    }
    std::vector<const ID*> cliques;
    FE_EleIter& elements = theModel.getFEs();
    FE_Element* ele;
    while ((ele = elements()) != nullptr) cliques.push_back(&ele->getID());
    setNumEdge(static_cast<int>(buildAdjacency(*this, tableSize, cliques, 1)));
}
