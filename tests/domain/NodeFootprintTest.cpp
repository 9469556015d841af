// Adding a node allocates the node and nothing else: a model of a million
// nodes must not pay for a million small heap objects of each kind. The
// allocations are counted through a replacement of the global operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "domain/Node.h"
#include "numerics/Matrix.h"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

// The replacement pairs malloc with free; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

long allocationsOf(auto&& work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations;
}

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
