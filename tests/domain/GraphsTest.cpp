/*
 * Builds a small chain of springs in a domain and checks the two connectivity graphs derived from
 * it: elements joined by shared nodes, and nodes joined by shared elements. It also checks when a
 * kept graph is rebuilt, which depends on the order of model changes and calls to
 * hasDomainChanged, and that an empty domain still yields graphs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSpring.h"
#include "numerics/Graph.h"
#include "domain/Domain.h"
#include "domain/Node.h"

namespace {

// Springs 5 (nodes 1-2), 10 (2-3) and 20 (3-4) along x: a chain.
struct Chain : ::testing::Test {
    Domain domain;
    void SetUp() override {
        for (int i = 1; i <= 4; ++i) ASSERT_TRUE(domain.addNode(new Node(i, 3, i, 0, 0)));
        ASSERT_TRUE(domain.addElement(new TestSpring(5, 1, 2, 1.0, 1.0)));
        ASSERT_TRUE(domain.addElement(new TestSpring(10, 2, 3, 1.0, 1.0)));
        ASSERT_TRUE(domain.addElement(new TestSpring(20, 3, 4, 1.0, 1.0)));
    }
};

// Takes the vertex number, counted from 0, not an element or node tag. The sorted copy keeps the
// expectations independent of the order in which neighbours were stored.
std::vector<int> adjacency(Graph& graph, int vertex) {
    const ID& adj = graph.getVertexPtr(vertex)->getAdjacency();
    std::vector<int> tags(adj.getData(), adj.getData() + adj.size());
    std::sort(tags.begin(), tags.end());
    return tags;
}

TEST_F(Chain, ElementGraphJoinsElementsSharingANode) {
    Graph* graph = domain.getElementGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->getNumVertex(), 3);
    EXPECT_EQ(graph->getNumEdge(), 2);
    const int refs[] = {5, 10, 20};
    // Vertices are numbered 0 to 2 in ascending element tag, and the reference leads back to the
    // tag: vertex 1 is spring 10.
    for (int v = 0; v < 3; ++v) EXPECT_EQ(graph->getVertexPtr(v)->getRef(), refs[v]);
    EXPECT_EQ(adjacency(*graph, 0), std::vector<int>{1});
    EXPECT_EQ(adjacency(*graph, 1), (std::vector<int>{0, 2}));
    EXPECT_EQ(adjacency(*graph, 2), std::vector<int>{1});
}

TEST_F(Chain, NodeGraphJoinsNodesOfACommonElement) {
    // Closes a triangle: edges 1-2, 2-3, 3-4 and now 1-3 make four. Vertex 0 is node 1, so its
    // neighbours 1 and 2 are nodes 2 and 3.
    ASSERT_TRUE(domain.addElement(new TestSpring(30, 1, 3, 1.0, 1.0)));
    Graph* graph = domain.getNodeGraph();
    EXPECT_EQ(graph->getNumVertex(), 4);
    EXPECT_EQ(graph->getNumEdge(), 4);
    EXPECT_EQ(adjacency(*graph, 0), (std::vector<int>{1, 2}));
    EXPECT_EQ(adjacency(*graph, 3), std::vector<int>{2});
}

TEST_F(Chain, GraphsAreKeptUntilAChangeIsConsumed) {
    // Consumes the changes left by SetUp, so that the graph fetched next is one that can be kept.
    domain.hasDomainChanged();
    Graph* first = domain.getElementGraph();
    EXPECT_EQ(domain.getElementGraph(), first);
    ASSERT_TRUE(domain.addNode(new Node(9, 3, 0, 0, 0)));
    EXPECT_EQ(domain.getElementGraph()->getNumVertex(), 3);  // change not consumed yet
    domain.hasDomainChanged();
    ASSERT_TRUE(domain.addElement(new TestSpring(40, 4, 9, 1.0, 1.0)));
    domain.hasDomainChanged();
    EXPECT_EQ(domain.getElementGraph()->getNumVertex(), 4);
}

TEST(EmptyModel, GraphsWithoutVertices) {
    Domain domain;
    EXPECT_EQ(domain.getElementGraph()->getNumVertex(), 0);
    EXPECT_EQ(domain.getNodeGraph()->getNumVertex(), 0);
}

}  // namespace
