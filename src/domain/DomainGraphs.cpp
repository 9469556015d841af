// The Domain's element and node graphs.
#include <iostream>
#include <vector>

#include "numerics/Graph.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"

namespace {
constexpr int kElementVertexSize = 40800;
}

Graph* Domain::getElementGraph() {
    // The graph is kept between calls and rebuilt only while the flag is false. A nonzero build
    // result leaves the flag false, so the next call starts again with a new Graph. The Domain
    // keeps ownership, and a rebuild destroys the graph that earlier callers were given.
    if (!elementGraphBuilt) {
        elementGraph = std::make_unique<Graph>(getNumElements());
        if (buildEleGraph(elementGraph.get()) != 0)
            std::cerr << "Domain::getElementGraph() - failed to build the element graph\n";
        else
            elementGraphBuilt = true;
    }
    return elementGraph.get();
}

Graph* Domain::getNodeGraph() {
    if (!nodeGraphBuilt) {
        nodeGraph = std::make_unique<Graph>(getNumNodes());
        if (buildNodeGraph(nodeGraph.get()) != 0)
            std::cerr << "Domain::getNodeGraph() - failed to build the node graph\n";
        else
            nodeGraphBuilt = true;
    }
    return nodeGraph.get();
}

// Works in three passes: number the elements from 0, gather the elements at each node, then join
// those gathered together. This avoids comparing every element with every other.
int Domain::buildEleGraph(Graph* graph) {
    if (getNumElements() == 0) return 0;

    // Vertex of each element tag, in container (tag) order.
    std::vector<int> vertexOf(getMaxElementsTag() + 1, -1);
    int v = 0;
    ElementIter& elements = getElements();
    while (Element* element = elements()) {
        Vertex vertex(v, element->getTag(), 0.0, 0, 10);
        vertex.setVertexSize(kElementVertexSize);
        graph->addVertex(&vertex, true);
        vertexOf[element->getTag()] = v++;
    }

    // The elements at each node, once each, in element order. Nodes that are
    // gone since their element was added are passed over.
    std::vector<std::vector<int>> elementsAt(getMaxNodesTag() + 1);
    ElementIter& again = getElements();
    while (Element* element = again()) {
        const ID& nodeTags = element->getExternalNodes();
        for (int i = 0; i < nodeTags.size(); ++i) {
            const int t = nodeTags(i);
            // The range tests come first because t also indexes elementsAt below.
            if (t < 0 || t >= static_cast<int>(elementsAt.size()) || getNode(t) == nullptr) continue;
            std::vector<int>& list = elementsAt[t];
            // Looking at the last entry is enough, since one element's nodes are handled in a row:
            // element 3 on nodes 4, 7, 4 enters the list of node 4 once.
            if (list.empty() || list.back() != element->getTag()) list.push_back(element->getTag());
        }
    }

    // Elements that share a node are joined once (the graph refuses a repeat).
    for (const std::vector<int>& list : elementsAt)
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = 0; j < list.size(); ++j) {
                const int vi = vertexOf[list[i]];
                const int vj = vertexOf[list[j]];
                // Taking only the larger vertex first gives one direction per pair and no
                // self-loop: vertices 0 and 1 at a node yield just (1, 0).
                if (vi > vj) graph->addEdge(vi, vj);
            }
    return 0;
}

int Domain::buildNodeGraph(Graph* graph) {
    if (getNumNodes() == 0) return 0;

    std::vector<int> vertexOf(getMaxNodesTag() + 1, -1);
    int v = 0;
    NodeIter& nodes = getNodes();
    while (Node* node = nodes()) {
        Vertex vertex(v, node->getTag(), 0.0, 0, 10);
        graph->addVertex(&vertex, true);
        vertexOf[node->getTag()] = v++;
    }

    // Gives -1 both for a tag outside the table and for one inside it that no node holds.
    auto vertexOfNode = [&](int tag) {
        return tag >= 0 && tag < static_cast<int>(vertexOf.size()) ? vertexOf[tag] : -1;
    };
    ElementIter& elements = getElements();
    while (Element* element = elements()) {
        const ID& t = element->getExternalNodes();
        for (int i = 0; i < t.size(); ++i)
            for (int j = 0; j < t.size(); ++j) {
                const int vi = vertexOfNode(t(i));
                const int vj = vertexOfNode(t(j));
                // These two tests also rule out vi = -1, as no vj is both at least 0 and below -1.
                // With nodes 10, 20, 30 as vertices 0, 1, 2, an element on 10 and 30 adds (2, 0).
                if (vj >= 0 && vj < vi) graph->addEdge(vi, vj);
            }
    }
    return 0;
}
