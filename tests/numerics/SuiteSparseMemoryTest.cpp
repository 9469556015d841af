#include <gtest/gtest.h>
#include <cholmod.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "numerics/SuiteSparseMemory.h"

using suitesparse_memory::KeptWorkspace;

// From its second factorisation on, the block of the workspace's size that
// SuiteSparse takes and gives back within a factorisation stays with the
// workspace and serves the next one; any other block, a second one of the
// same size, and one not given back within the call are SuiteSparse's as
// before.
TEST(SuiteSparseMemory, TheWorkspaceIsKeptFromTheSecondFactorisationOn) {
    suitesparse_memory::useProgramMemory();
    constexpr std::size_t bytes = std::size_t{3} << 20;
    KeptWorkspace workspace;
    {
        const KeptWorkspace::Factorisation first(workspace, bytes);
        void* block = SuiteSparse_malloc(bytes, 1);
        ASSERT_NE(block, nullptr);
        SuiteSparse_free(block);
    }
    EXPECT_EQ(workspace.held(), 0u) << "the first factorisation gives it back";
    void* kept = nullptr;
    {
        const KeptWorkspace::Factorisation second(workspace, bytes);
        kept = SuiteSparse_malloc(bytes, 1);
        ASSERT_NE(kept, nullptr);
        std::memset(kept, 1, bytes);
        SuiteSparse_free(kept);
    }
    EXPECT_EQ(workspace.held(), bytes);
    void* escaped = nullptr;
    {
        const KeptWorkspace::Factorisation third(workspace, bytes);
        void* again = SuiteSparse_malloc(bytes, 1);
        EXPECT_EQ(again, kept) << "the kept block serves the next factorisation";
        void* other = SuiteSparse_malloc(bytes / 2, 1);
        void* sameSize = SuiteSparse_malloc(bytes, 1);
        EXPECT_NE(other, kept);
        EXPECT_NE(sameSize, kept) << "a block lent out serves no second request";
        SuiteSparse_free(other);
        SuiteSparse_free(sameSize);
        escaped = again;  // not given back within the call
    }
    EXPECT_EQ(workspace.held(), 0u) << "a block kept by the caller is no longer the workspace's";
    SuiteSparse_free(escaped);
    {
        const KeptWorkspace::Factorisation fourth(workspace, bytes);
        void* block = SuiteSparse_malloc(bytes, 1);
        std::memset(block, 2, bytes);
        SuiteSparse_free(block);
    }
    EXPECT_EQ(workspace.held(), bytes);
    workspace.release();
    EXPECT_EQ(workspace.held(), 0u);
    {
        const KeptWorkspace::Factorisation afterRelease(workspace, bytes);
        SuiteSparse_free(SuiteSparse_malloc(bytes, 1));
    }
    EXPECT_EQ(workspace.held(), 0u) << "released, the count of factorisations starts again";
}

// Two factors that never factorise at once share one workspace: its block,
// taken at the larger one's size, serves the smaller one's request as well,
// and a block too small for a request is taken anew at the size asked.
TEST(SuiteSparseMemory, OneWorkspaceServesFactorsOfTwoSizesInTurn) {
    suitesparse_memory::useProgramMemory();
    constexpr std::size_t small = std::size_t{1} << 20, large = std::size_t{3} << 20;
    KeptWorkspace workspace;
    auto factorise = [&](std::size_t bytes) {
        const KeptWorkspace::Factorisation f(workspace, bytes);
        void* block = SuiteSparse_malloc(bytes, 1);
        EXPECT_NE(block, nullptr);
        std::memset(block, 3, bytes);
        SuiteSparse_free(block);
        return block;
    };
    factorise(small);  // the first: given back
    EXPECT_EQ(workspace.held(), 0u);
    factorise(small);
    EXPECT_EQ(workspace.held(), small);
    void* grown = factorise(large);
    EXPECT_EQ(workspace.held(), large) << "too small for the larger factor: taken anew at its size";
    for (int round = 0; round < 2; round++) {
        EXPECT_EQ(factorise(small), grown) << "the larger block serves the smaller factor";
        EXPECT_EQ(factorise(large), grown);
        EXPECT_EQ(workspace.held(), large);
    }
}

namespace {

// The 7-point Laplacian of an n^3 grid plus the identity, lower triangle in
// compressed columns: symmetric positive definite, with supernodes that
// update each other.
struct Grid {
    std::vector<int> start, rows;
    std::vector<double> values;
    explicit Grid(int n) {
        const int N = n * n * n;
        auto at = [n](int i, int j, int k) { return (k * n + j) * n + i; };
        start.push_back(0);
        for (int k = 0; k < n; k++)
            for (int j = 0; j < n; j++)
                for (int i = 0; i < n; i++) {
                    const int c = at(i, j, k);
                    rows.push_back(c);
                    values.push_back(7.0 + 0.001 * c);
                    if (i + 1 < n) rows.push_back(at(i + 1, j, k)), values.push_back(-1.0);
                    if (j + 1 < n) rows.push_back(at(i, j + 1, k)), values.push_back(-1.0);
                    if (k + 1 < n) rows.push_back(at(i, j, k + 1)), values.push_back(-1.0);
                    start.push_back(static_cast<int>(rows.size()));
                }
        (void)N;
    }
    cholmod_sparse view() {
        cholmod_sparse A{};
        A.nrow = A.ncol = start.size() - 1;
        A.nzmax = rows.size();
        A.p = start.data();
        A.i = rows.data();
        A.x = values.data();
        A.stype = -1;
        A.itype = CHOLMOD_INT;
        A.xtype = CHOLMOD_REAL;
        A.dtype = CHOLMOD_DOUBLE;
        A.sorted = 1;
        A.packed = 1;
        return A;
    }
};

}  // namespace

// CHOLMOD's supernodal factorisation takes its update workspace as the
// block of L's maxcsize values that the program keeps: kept from the second
// factorisation on, it serves the third, whose factor is the first's, bit
// for bit.
TEST(SuiteSparseMemory, CholmodsUpdateWorkspaceIsTheBlockKept) {
    suitesparse_memory::useProgramMemory();
    Grid grid(12);
    cholmod_sparse A = grid.view();
    cholmod_common common;
    cholmod_start(&common);
    common.supernodal = CHOLMOD_SUPERNODAL;
    common.print = 0;
    common.error_handler = nullptr;
    cholmod_factor* L = cholmod_analyze(&A, &common);
    ASSERT_NE(L, nullptr);
    ASSERT_TRUE(L->is_super);
    ASSERT_GT(L->maxcsize, 0u) << "no supernode updates another: nothing to keep";
    const std::size_t bytes = L->maxcsize * sizeof(double);
    KeptWorkspace workspace;
    std::vector<std::vector<double>> factors;
    for (int f = 0; f < 3; f++) {
        {
            const KeptWorkspace::Factorisation kept(workspace, bytes);
            ASSERT_TRUE(cholmod_factorize(&A, L, &common));
        }
        ASSERT_EQ(common.status, CHOLMOD_OK);
        EXPECT_EQ(workspace.held(), f == 0 ? 0u : bytes) << "after factorisation " << f + 1;
        const double* x = static_cast<const double*>(L->x);
        factors.emplace_back(x, x + L->xsize);
    }
    EXPECT_EQ(factors[2], factors[0]);
    EXPECT_EQ(factors[1], factors[0]);
    cholmod_free_factor(&L, &common);
    cholmod_finish(&common);
}
