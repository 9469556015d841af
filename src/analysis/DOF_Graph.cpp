#include "analysis/DOF_Graph.h"

#include <algorithm>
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
//
// The vertices are visited in the order given (every vertex once; the rest
// after it in tag order): an order that follows the mesh keeps the cliques
// being read close together in memory.
long long buildAdjacency(Graph& graph, int tableSize, const std::vector<const ID*>& cliques, int pairsPerRepeat,
                         const std::vector<int>& visitOrder) {
    if (tableSize <= 0) return 0;
    // The cliques copied into one compact table, read many times below.
    const int nc = static_cast<int>(cliques.size());
    std::vector<int> cliqueStart(static_cast<std::size_t>(nc) + 1, 0);
    for (int k = 0; k < nc; ++k) cliqueStart[k + 1] = cliqueStart[k] + cliques[k]->size();
    std::vector<int> cliqueTags(static_cast<std::size_t>(cliqueStart[nc]));
    for (int k = 0; k < nc; ++k)
        std::copy(cliques[k]->getData(), cliques[k]->getData() + cliques[k]->size(), cliqueTags.begin() + cliqueStart[k]);

    // Clique membership per vertex, compressed by rows.
    std::vector<int> start(tableSize + 1, 0);
    for (int t : cliqueTags)
        if (t >= 0 && t < tableSize) ++start[t + 1];
    for (int v = 0; v < tableSize; ++v) start[v + 1] += start[v];
    std::vector<int> members(start[tableSize]);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int k = 0; k < nc; ++k) {
        for (int i = cliqueStart[k]; i < cliqueStart[k + 1]; ++i) {
            const int v = cliqueTags[i];
            if (v < 0 || v >= tableSize) continue;
            // A clique listing a vertex twice is recorded once for it.
            if (fill[v] > start[v] && members[fill[v] - 1] == k) continue;
            members[fill[v]++] = k;
        }
    }

    // Which tags are vertices, in a compact table rather than the graph's own.
    std::vector<char> present(tableSize, 0);
    for (int v = 0; v < tableSize; ++v) present[v] = graph.getVertexPtr(v) != nullptr;

    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(tableSize));
    for (int v : visitOrder)
        if (v >= 0 && v < tableSize && present[v] == 1) {
            present[v] = 2;  // visited
            order.push_back(v);
        }
    for (int v = 0; v < tableSize; ++v)
        if (present[v] == 1) order.push_back(v);

    std::vector<int> stamp(tableSize, -1);
    std::vector<int> scratch;
    long long degreeSum = 0;
    long long repeats = 0;
    for (int v : order) {
        Vertex* vertex = graph.getVertexPtr(v);
        scratch.clear();
        stamp[v] = v;
        for (int m = start[v]; m < fill[v]; ++m) {
            const int k = members[m];
            const int* t = cliqueTags.data() + cliqueStart[k];
            int occurrences = 0;
            for (int i = 0, n = cliqueStart[k + 1] - cliqueStart[k]; i < n; ++i) {
                const int u = t[i];
                if (u == v) {
                    ++occurrences;
                    continue;
                }
                if (u < 0 || u >= tableSize || stamp[u] == v || !present[u]) continue;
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
    setNumEdge(static_cast<int>(buildAdjacency(*this, tableSize, cliques, 2, {})));
}

DOF_Graph::DOF_Graph(AnalysisModel& theModel) : Graph(theModel.getNumEqn()), model(theModel) {
    const int n = theModel.getNumEqn();
    setRefsAreTags();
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
            } else {
                Vertex vertex(e, e, 0.0, 0, 40);
                if (!addVertex(&vertex, false)) std::cerr << "WARNING DOF_Graph::DOF_Graph - error adding vertex\n";
                if (e >= tableSize) tableSize = e + 1;
            }
        }
    }
    // The equations in the order of the nodes, which the elements follow.
    std::vector<int> visitOrder;
    visitOrder.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    DOF_GrpIter& inOrder = theModel.getDOFs();
    while ((group = inOrder()) != nullptr) {
        const ID& eqs = group->getID();
        for (int i = 0; i < eqs.size(); ++i)
            if (eqs(i) >= 0) visitOrder.push_back(eqs(i));
    }
    std::vector<const ID*> cliques;
    FE_EleIter& elements = theModel.getFEs();
    FE_Element* ele;
    while ((ele = elements()) != nullptr) cliques.push_back(&ele->getID());
    setNumEdge(static_cast<int>(buildAdjacency(*this, tableSize, cliques, 1, visitOrder)));
}
