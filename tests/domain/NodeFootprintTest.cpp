// Adding a node allocates the node and nothing else: a model of a million
// nodes must not pay for a million small heap objects of each kind. The
// allocations are counted through a replacement of the global operator new.
#include <gtest/gtest.h>

#include "CountingNew.h"
#include "domain/Node.h"
#include "numerics/Matrix.h"

namespace {

using counting_new::allocationsOf;

TEST(NodeFootprint, AddingANodeAllocatesOnlyTheNode) {
    Node(0, 3, 0.0, 0.0, 0.0).associatedSubDomains();  // the shared default list is made once
    for (int dofs : {0, 3, 4, 6, 7}) {
        Node* node = nullptr;
        EXPECT_EQ(allocationsOf([&] { node = new Node(1, dofs, 1.0, 2.0, 3.0); }), 1) << dofs << " DOFs";
        EXPECT_EQ(allocationsOf([&] { node->getCrds(); node->associatedSubDomains(); }), 0);
        delete node;
    }
    Node* chaos = nullptr;
    EXPECT_EQ(allocationsOf([&] { chaos = new Node(2, 12, 4, 0.0, 0.0, 0.0); }), 1);
    delete chaos;
}

// What is made on first use reads as what the node held from the start.
TEST(NodeFootprint, StateMadeOnFirstUseReadsAsBefore) {
    Node node(1, 3, 1.0, 2.0, 3.0);
    EXPECT_EQ(node.getCrds().size(), 3);
    EXPECT_EQ(node.getCrds()(2), 3.0);
    const Matrix& mass = node.getMass();
    ASSERT_EQ(mass.rowCount(), 3);
    ASSERT_EQ(mass.columnCount(), 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(mass(i, j), 0.0);
    EXPECT_EQ(node.getNodalInputEnergy().size(), 1);
    EXPECT_EQ(node.getNodalInputEnergy()(0), 0.0);
    ASSERT_EQ(node.associatedSubDomains().size(), 1);
    EXPECT_EQ(node.associatedSubDomains()(0), 0);
    EXPECT_TRUE(node.getElementsShared().empty());
    EXPECT_TRUE(node.get_locations().empty());
}

}  // namespace
