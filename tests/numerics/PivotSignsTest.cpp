// What a factorisation tells of the signs of its matrix's eigenvalues, for
// both direct solvers: symmetric matrices Q diag(lambda) Q^T of known
// eigenvalues (Q a product of plane rotations), whose negative eigenvalues
// the pivots of a symmetric elimination count (Sylvester's law of inertia),
// and unsymmetric ones of known determinant. The analysis holds each
// tangent to the run's first by these signs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "EquationGraph.h"
#include "TestValues.h"
#include "numerics/ProfileSPDLinDirectSolver.h"
#include "numerics/ProfileSPDLinSOE.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"
#include "tensors/ltensor/Marray/Marray.h"

namespace {

// Q diag(lambda) Q^T, Q the rotations by `angle` in the planes (i, i + 1)
// and (i, i + 2): a full symmetric matrix of the eigenvalues given.
Matrix withEigenvalues(const std::vector<double>& lambda, double angle) {
    const int n = static_cast<int>(lambda.size());
    Matrix Q(n, n);
    for (int i = 0; i < n; i++) Q(i, i) = 1.0;
    auto rotate = [&](int p, int q, double a) {
        for (int r = 0; r < n; r++) {
            const double x = Q(r, p), y = Q(r, q);
            Q(r, p) = std::cos(a) * x - std::sin(a) * y;
            Q(r, q) = std::sin(a) * x + std::cos(a) * y;
        }
    };
    for (int i = 0; i + 1 < n; i++) rotate(i, i + 1, angle);
    for (int i = 0; i + 2 < n; i++) rotate(i, i + 2, 0.5 * angle);
    Matrix A(n, n);
    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++)
            for (int k = 0; k < n; k++) A(r, c) += Q(r, k) * lambda[k] * Q(c, k);
    return A;
}

ID firstEquations(int n) {
    ID all(n);
    for (int i = 0; i < n; i++) all(i) = i;
    return all;
}

int negatives(const std::vector<double>& lambda) {
    int count = 0;
    for (double l : lambda) count += l < 0.0;
    return count;
}

struct SparseSystem {
    UmfpackGenLinSolver* solver = new UmfpackGenLinSolver();
    UmfpackGenLinSOE soe{*solver};
};

struct ProfileSystem {
    ProfileSPDLinDirectSolver* solver = new ProfileSPDLinDirectSolver(1e-12);
    ProfileSPDLinSOE soe{*solver};
};

// Factorises K anew in the system (a new matrix stamp) and solves a load.
template <class System>
void factorise(System& s, const Matrix& K) {
    s.soe.zeroA();
    ASSERT_EQ(s.soe.addA(K, firstEquations(K.rowCount()), 1.0), 0);
    Vector b(K.rowCount());
    for (int i = 0; i < b.size(); i++) b(i) = 1.0 + i;
    ASSERT_EQ(s.soe.setB(b, 1.0), 0);
    ASSERT_EQ(s.soe.solve(), 0);
}

const std::vector<std::vector<double>> spectra = {
    {4, 3, 5, 2, 6, 1},           // positive definite
    {4, 3, -5, 2, 6, 1},          // one negative eigenvalue
    {4, -3, 5, 2, -6, 1},         // two: the determinant positive again
    {4, -3, 5, -2, -6, 1},        // three
    {4, 3, 5, 2, 6, -1e-3},       // one, small beside the rest
};

}  // namespace

TEST(PivotSigns, TheSparseSolverCountsTheNegativeEigenvaluesOfSymmetricMatrices) {
    for (const auto& lambda : spectra) {
        SparseSystem s;
        ASSERT_EQ(s.soe.setSize(*denseGraph(6)), 0);
        factorise(s, withEigenvalues(lambda, 0.3));
        const LinearSOESolver::PivotSigns& signs = s.solver->lastPivotSigns();
        const int expected = negatives(lambda);
        SCOPED_TRACE(expected);
        EXPECT_TRUE(signs.symmetric);
        // LU may take pivots off the diagonal, and then tells the
        // determinant's sign alone.
        if (signs.negative >= 0) {
            EXPECT_EQ(signs.negative, expected);
        }
        EXPECT_EQ(signs.determinant, expected % 2 == 0 ? 1 : -1);
        EXPECT_EQ(signs.notPositiveDefinite, expected > 0);
    }
    // A diagonally dominant indefinite matrix keeps its pivots on the
    // diagonal: their count is told.
    SparseSystem s;
    ASSERT_EQ(s.soe.setSize(*denseGraph(4)), 0);
    factorise(s, mat(4, 4, {5, 1, 0, 0, 1, -4, 1, 0, 0, 1, 6, 1, 0, 0, 1, -7}));
    EXPECT_EQ(s.solver->lastPivotSigns().negative, 2);
    EXPECT_EQ(s.solver->lastPivotSigns().determinant, 1);
}

TEST(PivotSigns, TheProfileSolverCountsItsNegativePivots) {
    for (const auto& lambda : spectra) {
        ProfileSystem s;
        ASSERT_EQ(s.soe.setSize(*denseGraph(6)), 0);
        const Matrix K = withEigenvalues(lambda, 0.3);
        // The profile solver takes no first pivot below zero.
        ASSERT_GT(K(0, 0), 0.0);
        factorise(s, K);
        const int expected = negatives(lambda);
        const LinearSOESolver::PivotSigns& signs = s.solver->lastPivotSigns();
        EXPECT_EQ(signs.negative, expected);
        EXPECT_EQ(signs.determinant, expected % 2 == 0 ? 1 : -1);
        EXPECT_EQ(signs.notPositiveDefinite, expected > 0);
    }
}

TEST(PivotSigns, AnUnsymmetricMatrixTellsItsDeterminantsSign) {
    struct Case {
        Matrix K;
        int determinant;
        bool notPositiveDefinite;
    };
    const Case cases[] = {
        {mat(2, 2, {1, 2, 3, 1}), -1, true},          // det -5
        {mat(2, 2, {0, 1, 2, 0}), -1, true},          // det -2, no diagonal pivot
        {mat(2, 2, {2, 1, 0, 3}), 1, false},          // its symmetric part positive definite
        {mat(3, 3, {0, 1, 0, 0, 0, 1, 1, 0, 0}), 1, false},  // a cyclic permutation, det 1
    };
    for (const Case& c : cases) {
        SparseSystem s;
        ASSERT_EQ(s.soe.setSize(*denseGraph(c.K.rowCount())), 0);
        factorise(s, c.K);
        EXPECT_EQ(s.solver->lastPivotSigns().determinant, c.determinant);
        if (c.notPositiveDefinite) {
            EXPECT_TRUE(s.solver->lastPivotSigns().notPositiveDefinite);
        }
        EXPECT_FALSE(s.solver->lastPivotSigns().symmetric);
    }
}

TEST(PivotSigns, FactorisationsAreHeldToTheReference) {
    // A run's tangents: positive definite at the start, then one that lost
    // it (a limit point passed), then positive definite again (the far
    // branch of a snap-through); then a model indefinite by its make (one
    // negative eigenvalue from the start), held to its own first.
    SparseSystem s;
    ASSERT_EQ(s.soe.setSize(*denseGraph(6)), 0);
    s.solver->takeNextAsReference();
    factorise(s, withEigenvalues(spectra[0], 0.3));
    EXPECT_EQ(s.solver->factorisationsPastReference(), 0);
    EXPECT_FALSE(s.solver->lastPastReference());
    factorise(s, withEigenvalues(spectra[1], 0.3));
    EXPECT_EQ(s.solver->factorisationsPastReference(), 1);
    EXPECT_TRUE(s.solver->lastPastReference());
    factorise(s, withEigenvalues(spectra[0], 0.2));
    EXPECT_EQ(s.solver->factorisationsPastReference(), 1);
    EXPECT_FALSE(s.solver->lastPastReference());
    // An unsymmetric tangent (of rotations under moments) tells nothing of
    // the state's stability, whatever its pivots.
    Matrix skewed = withEigenvalues(spectra[1], 0.3);
    skewed(0, 1) += 0.5;
    skewed(1, 0) -= 0.5;
    factorise(s, skewed);
    EXPECT_TRUE(s.solver->lastPivotSigns().notPositiveDefinite);
    EXPECT_EQ(s.solver->factorisationsPastReference(), 1);
    EXPECT_FALSE(s.solver->lastPastReference());

    s.solver->takeNextAsReference();
    factorise(s, withEigenvalues(spectra[1], 0.3));
    factorise(s, withEigenvalues(spectra[4], 0.25));
    EXPECT_EQ(s.solver->factorisationsPastReference(), 1);
    factorise(s, withEigenvalues(spectra[2], 0.3));
    EXPECT_EQ(s.solver->factorisationsPastReference(), 2);
    EXPECT_TRUE(s.solver->lastPastReference());
}

// A matrix formed again with the values last factorised is solved with
// their factors, and held to the reference as a factorisation of it would
// be: taken as the reference where one is due, counted past it where its
// signs are, and as a step's first.
TEST(PivotSigns, AMatrixTheKeptFactorsServeIsHeldToTheReference) {
    SparseSystem s;
    ASSERT_EQ(s.soe.setSize(*denseGraph(6)), 0);
    // Symmetric to the bit, as an assembly of symmetric element matrices.
    const auto symmetric = [](const Matrix& A) {
        Matrix S = A;
        for (int r = 0; r < A.rowCount(); r++)
            for (int c = 0; c < A.columnCount(); c++) S(r, c) = 0.5 * (A(r, c) + A(c, r));
        return S;
    };
    const Matrix once = symmetric(withEigenvalues(spectra[1], 0.3));
    const Matrix twice = symmetric(withEigenvalues(spectra[2], 0.3));
    factorise(s, once);
    s.solver->takeNextAsReference();
    factorise(s, once);
    EXPECT_EQ(s.solver->getNumNumericalFactorisations(), 1);
    EXPECT_EQ(s.solver->factorisationsPastReference(), 0);
    EXPECT_FALSE(s.solver->lastPastReference());
    factorise(s, twice);
    EXPECT_EQ(s.solver->factorisationsPastReference(), 1);
    s.solver->markStep();
    factorise(s, twice);
    EXPECT_EQ(s.solver->getNumNumericalFactorisations(), 2);
    EXPECT_EQ(s.solver->factorisationsPastReference(), 2);
    EXPECT_TRUE(s.solver->lastPastReference());
    EXPECT_TRUE(s.solver->firstSinceMarkPastReference());
    factorise(s, once);
    EXPECT_FALSE(s.solver->lastPastReference());
}
