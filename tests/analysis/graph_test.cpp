/*
 * Checks a graph container and the numberers that order its vertices, on graphs small enough to
 * work out by hand and one scrambled grid. Most tests build a graph from consecutive tags and an
 * edge list, run one operation and compare tags, counts or warning text with literal values. A
 * numberer leaves its result in two places, the returned list of tags and the tmp value of the
 * vertices, and several tests check both. The returned list is a reference that a later call on
 * the same numberer hands out again, so orders are copied into vectors before they are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "numerics/Graph.h"
#include "analysis/RCM.h"

namespace {

using Edges = std::vector<std::pair<int, int>>;

// A graph of vertices 0..n-1 (reference = 10 * tag) with the given edges.
void build(Graph& g, int n, const Edges& edges) {
    // The graph must not depend on the address of v, which dies at the end of each pass. A failed
    // ASSERT returns from build only; the calling test carries on.
    for (int t = 0; t < n; ++t) {
        Vertex v(t, 10 * t);
        ASSERT_TRUE(g.addVertex(&v, true));
    }
    // Each pair may appear once, in one direction: addEdge answers 1 for an edge it already holds,
    // which fails this check.
    for (auto [a, b] : edges) ASSERT_EQ(g.addEdge(a, b), 0);
}

std::vector<int> asVector(const ID& id) { return std::vector<int>(id.getData(), id.getData() + id.size()); }

std::vector<int> iterTags(Graph& g) {
    std::vector<int> tags;
    VertexIter& it = g.getVertices();
    while (Vertex* v = it()) tags.push_back(v->getTag());
    return tags;
}

TEST(Graph, VerticesComeBackInTagOrderWhateverTheOrderOfAddition) {
    Graph g(3);
    for (int t : {2, 0, 1}) {
        Vertex v(t, t);
        EXPECT_TRUE(g.addVertex(&v));
    }
    EXPECT_EQ(g.getNumVertex(), 3);
    EXPECT_EQ(g.getFreeTag(), 3);
    EXPECT_EQ(iterTags(g), (std::vector<int>{0, 1, 2}));
}

TEST(Graph, SparseTagsLeaveEmptySlotsThatAreNeverFound) {
    Graph g;
    Vertex v(5, 50);
    EXPECT_TRUE(g.addVertex(&v));
    // Three ways to miss: a gap below the used tag, a tag past the highest one, and a negative
    // tag.
    EXPECT_EQ(g.getVertexPtr(4), nullptr);
    EXPECT_EQ(g.getVertexPtr(12), nullptr);
    EXPECT_EQ(g.getVertexPtr(-1), nullptr);
    ASSERT_NE(g.getVertexPtr(5), nullptr);
    // The free tag is one past the highest tag in use, not the first gap: with only 5 taken it is
    // 6, although 0 to 4 are unused.
    EXPECT_EQ(g.getFreeTag(), 6);
    EXPECT_EQ(iterTags(g), (std::vector<int>{5}));
    // Here the lookup key is the reference given as the second constructor argument, 50, and not
    // the vertex tag 5.
    EXPECT_EQ(g.getVertexPtrByElementTag(50), g.getVertexPtr(5));
    EXPECT_EQ(g.getVertexPtrByElementTag(77), nullptr);
}

TEST(Graph, RefusesATakenTagAndANegativeOne) {
    Graph g;
    Vertex a(0, 1), b(0, 2), c(-3, 3);
    EXPECT_TRUE(g.addVertex(&a));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(g.addVertex(&b));
    EXPECT_FALSE(g.addVertex(&c));
    EXPECT_FALSE(g.addVertex(nullptr));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Graph::addVertex - vertex with tag. 0 is already taken.\n"), std::string::npos);
    EXPECT_EQ(g.getNumVertex(), 1);
    // The reference is still 1, from a; a value of 2 would mean that b had replaced the vertex it
    // collided with.
    EXPECT_EQ(g.getVertexPtr(0)->getRef(), 1);
}

TEST(Graph, EdgesAreStoredOnceInBothDirections) {
    Graph g;
    build(g, 3, {});
    // addEdge returns 0 for success, 1 when the edge is already there in either direction, and -1
    // when an end is not in the graph.
    EXPECT_EQ(g.addEdge(0, 1), 0);
    EXPECT_EQ(g.addEdge(0, 1), 1);
    EXPECT_EQ(g.addEdge(1, 0), 1);
    EXPECT_EQ(g.getNumEdge(), 1);
    EXPECT_EQ(asVector(g.getVertexPtr(0)->getAdjacency()), (std::vector<int>{1}));
    EXPECT_EQ(asVector(g.getVertexPtr(1)->getAdjacency()), (std::vector<int>{0}));
    EXPECT_EQ(g.getVertexPtr(1)->getDegree(), 1);

    testing::internal::CaptureStderr();
    EXPECT_EQ(g.addEdge(0, 7), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("vertices 0 7 not in Graph"), std::string::npos);

    // A self edge stores nothing.
    EXPECT_EQ(g.addEdge(2, 2), 0);
    EXPECT_EQ(g.getVertexPtr(2)->getDegree(), 0);
}

TEST(Graph, RemovingAVertexLeavesTheEdgesOthersHoldToIt) {
    Graph g;
    build(g, 2, {{0, 1}});
    // The result is null even though vertex 1 was present, so it cannot serve as a test of
    // success; the lookup and the count below show the removal.
    EXPECT_EQ(g.removeVertex(1, false), nullptr);
    EXPECT_EQ(g.getVertexPtr(1), nullptr);
    EXPECT_EQ(g.getNumVertex(), 1);
    EXPECT_EQ(g.getNumEdge(), 1);
    EXPECT_EQ(asVector(g.getVertexPtr(0)->getAdjacency()), (std::vector<int>{1}));
}

TEST(Graph, MergeAddsTheMissingVerticesAndEdges) {
    Graph a, b;
    build(a, 2, {{0, 1}});
    // Vertices 0 and 1 are in both graphs and must not make the merge fail; only vertex 2 and the
    // edge 1-2 are new to a.
    build(b, 3, {{1, 2}});
    EXPECT_EQ(a.merge(b), 0);
    EXPECT_EQ(a.getNumVertex(), 3);
    EXPECT_EQ(a.getNumEdge(), 2);
    EXPECT_EQ(asVector(a.getVertexPtr(1)->getAdjacency()), (std::vector<int>{0, 2}));
}

TEST(Graph, CopyKeepsVerticesAndCounts) {
    Graph g;
    build(g, 3, {{0, 2}});
    g.getVertexPtr(2)->setVertexSize(40800);
    Graph copy(g);
    EXPECT_EQ(copy.getNumVertex(), 3);
    EXPECT_EQ(copy.getNumEdge(), 1);
    EXPECT_EQ(copy.getVertexPtr(2)->getVertexSize(), 40800);
    EXPECT_EQ(iterTags(copy), (std::vector<int>{0, 1, 2}));
}

// ---- numberers -------------------------------------------------------------

struct OrderCase {
    const char* name;
    int n;
    Edges edges;
    bool search;
    // A value of -1 gives no start vertex; then search decides between looking for a good one and
    // taking the first vertex of the graph.
    int start;
    // order[p] is the tag at position p. The start vertex goes last and the places fill backwards:
    // on the path with start 2, vertex 2 takes position 3, its neighbours 1 and 3 take positions 2
    // and 1, and vertex 0 takes position 0.
    std::vector<int> order;
};

TEST(RCM, OrdersSmallGraphs) {
    const Edges path{{0, 1}, {1, 2}, {2, 3}};
    const OrderCase cases[] = {
        {"path, no search: vertex 0 last", 4, path, false, -1, {3, 2, 1, 0}},
        {"path, search starts at the far end", 4, path, true, -1, {0, 1, 2, 3}},
        {"star, search starts at a leaf", 4, {{0, 1}, {0, 2}, {0, 3}}, true, -1, {2, 1, 0, 3}},
        {"two components, jump to the smallest unplaced tag", 4, {{0, 1}, {2, 3}}, false, -1, {3, 2, 1, 0}},
        {"given start vertex wins over the search", 4, path, true, 2, {0, 3, 1, 2}},
        {"single vertex", 1, {}, true, -1, {0}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Graph g;
        build(g, c.n, c.edges);
        RCM rcm(c.search);
        EXPECT_EQ(asVector(rcm.number(g, c.start)), c.order);
        // Every vertex's tmp is its position plus one.
        for (int pos = 0; pos < c.n; ++pos) EXPECT_EQ(g.getVertexPtr(c.order[pos])->getTmp(), pos + 1);
    }
}

TEST(RCM, CandidatesWithTheSmallestProfileWinAndTiesKeepTheFirst) {
    Graph g;
    build(g, 3, {{0, 1}, {1, 2}});
    RCM rcm(false);
    // From 0 the profile is 2, from 1 it is 3.
    ID candidates(2);
    candidates(0) = 1;
    candidates(1) = 0;
    // The last entry names the winning start: 0, although 1 is listed first.
    EXPECT_EQ(asVector(rcm.number(g, candidates)), (std::vector<int>{2, 1, 0}));
    // 0 and 2 give the same profile: the first listed decides.
    candidates(0) = 2;
    candidates(1) = 0;
    EXPECT_EQ(asVector(rcm.number(g, candidates)), (std::vector<int>{0, 1, 2}));
}

TEST(RCM, MissingStartVertexWarnsAndNumbersFromTheFirst) {
    Graph g;
    build(g, 4, {{0, 1}, {1, 2}, {2, 3}});
    RCM rcm(false);
    testing::internal::CaptureStderr();
    const std::vector<int> order = asVector(rcm.number(g, 7));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING:  RCM::number - No vertex with tag 7Exists - using first come from iter\n");
    // The same order as with no start given and no search, so the fallback is vertex 0.
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 0}));
}

TEST(RCM, EmptyGraphAndReusedResult) {
    Graph empty;
    RCM rcm(true);
    EXPECT_EQ(rcm.number(empty, -1).size(), 0);

    Graph a, b;
    build(a, 2, {{0, 1}});
    build(b, 2, {{0, 1}});
    const ID* first = &rcm.number(a, -1);
    // Both calls return the same object, so a caller that needs the first order after the second
    // call must copy it.
    EXPECT_EQ(first, &rcm.number(b, -1));
}

TEST(RCM, TheSharedInstanceSearchesForAStart) {
    EXPECT_EQ(theRCM.getClassTag(), 1);
    Graph g;
    build(g, 4, {{0, 1}, {1, 2}, {2, 3}});
    // Without the search this path would come out as 3, 2, 1, 0, so the order shows which way the
    // instance is set.
    EXPECT_EQ(asVector(theRCM.number(g, -1)), (std::vector<int>{0, 1, 2, 3}));
}

TEST(RCM, NumbersABlockMeshWithABandwidthOfOneLayer) {
    // A 12 x 12 grid with diagonal neighbours, its points tagged in a
    // scrambled order: its last level from a corner holds two whole sides; a
    // numbering by layers keeps every edge within about two rows of the grid.
    const int side = 12;
    // 37 shares no factor with 144, so every point gets its own tag in 0..143. Neighbours can land
    // far apart: points (0, 3) and (0, 4) get tags 111 and 4.
    auto tag = [&](int i, int j) { return (i * side + j) * 37 % (side * side); };
    Graph g;
    Edges edges;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            for (auto [di, dj] : {std::pair{0, 1}, {1, 0}, {1, 1}, {1, -1}}) {
                // Four of the eight directions are enough to list each neighbouring pair once, as
                // build requires. Row a cannot fall below 0, but b can, through the step of -1.
                const int a = i + di, b = j + dj;
                if (a < side && b >= 0 && b < side) edges.emplace_back(tag(i, j), tag(a, b));
            }
    build(g, side * side, edges);
    RCM rcm(true);
    const std::vector<int> order = asVector(rcm.number(g, -1));
    std::vector<int> position(order.size(), -1);
    for (int p = 0; p < static_cast<int>(order.size()); ++p) position[order[p]] = p;
    // An entry still at -1 is a vertex missing from the order, which would make the differences
    // below meaningless.
    for (int p : position) ASSERT_GE(p, 0);
    int bandwidth = 0;
    for (auto [a, b] : edges) bandwidth = std::max(bandwidth, std::abs(position[a] - position[b]));
    EXPECT_LE(bandwidth, 2 * side + 1);
    int scrambled = 0;
    for (auto [a, b] : edges) scrambled = std::max(scrambled, std::abs(a - b));
    // Guards the test itself: the tags as given must have a wide band, or the bound above would
    // prove nothing about the numberer.
    EXPECT_GT(scrambled, 4 * side);
}

TEST(SimpleNumberer, KeepsTagOrder) {
    Graph g;
    for (int t : {4, 1, 7}) {
        Vertex v(t, t);
        g.addVertex(&v);
    }
    SimpleNumberer simple;
    testing::internal::CaptureStderr();
    // The second argument asks for vertex 4 to be last; it changes nothing but the warning, and 4
    // stays in the middle.
    EXPECT_EQ(asVector(simple.number(g, 4)), (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING:  SimpleNumberer::number - - does not deal with lastVertex");
    // tmp holds the position plus one, not the tag: 1, 4 and 7 get 1, 2 and 3.
    EXPECT_EQ(g.getVertexPtr(1)->getTmp(), 1);
    EXPECT_EQ(g.getVertexPtr(4)->getTmp(), 2);
    EXPECT_EQ(g.getVertexPtr(7)->getTmp(), 3);
}

TEST(MyRCM, RemembersItsStartVertex) {
    Graph g;
    build(g, 4, {{0, 1}, {1, 2}, {2, 3}});
    MyRCM rcm(-1, false);
    EXPECT_EQ(asVector(rcm.number(g, -1)), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(asVector(rcm.number(g, 2)), (std::vector<int>{0, 3, 1, 2}));
    // With -1 the start vertex 2 of the call before is used again, so the result depends on the
    // order of these calls.
    EXPECT_EQ(asVector(rcm.number(g, -1)), (std::vector<int>{0, 3, 1, 2}));

    testing::internal::CaptureStderr();
    // An unknown tag also clears the remembered start: numbering falls back to vertex 0 and
    // getStartVertex gives -1 again.
    EXPECT_EQ(asVector(rcm.number(g, 9)), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No vertex with tag 9"), std::string::npos);
    EXPECT_EQ(rcm.getStartVertex(), -1);
}

TEST(MyRCM, WarnsAtEveryJumpToAnotherComponent) {
    Graph g;
    build(g, 6, {{0, 1}, {2, 3}, {4, 5}});
    MyRCM rcm;
    testing::internal::CaptureStderr();
    EXPECT_EQ(asVector(rcm.number(g, -1)), (std::vector<int>{5, 4, 3, 2, 1, 0}));
    const std::string err = testing::internal::GetCapturedStderr();
    // Three components need two jumps, from 1 to 2 and from 3 to 4; comparing the whole text also
    // rules out a third warning.
    EXPECT_EQ(err, std::string("WARNING:  MyRCM::number - Disconnected graph\n") +
                       "WARNING:  MyRCM::number - Disconnected graph\n");
}

TEST(MyRCM, MultiStartPlacesTheStartSetLastWithTheSmallestProfile) {
    Graph g;
    build(g, 4, {{0, 1}, {1, 2}, {2, 3}});
    MyRCM rcm;
    ID set(2);
    set(0) = 2;
    set(1) = 3;
    // From 2: order 0 1 3 2 (profile 5); from 3: order 0 1 2 3 (profile 4).
    EXPECT_EQ(asVector(rcm.number(g, set)), (std::vector<int>{0, 1, 2, 3}));
    // The tmp values must belong to the winning order; the order from 2 would give vertex 3 the
    // value 3 and vertex 2 the value 4.
    for (int pos = 0; pos < 4; ++pos) EXPECT_EQ(g.getVertexPtr(pos)->getTmp(), pos + 1);
}

}  // namespace
