#include <gtest/gtest.h>

#include "EquationGraph.h"
#include "TestValues.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"
#include "numerics/Parallel.h"
#include "numerics/SparseFactorisation.h"
#include "tensors/ltensor/Marray/Marray.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SparseSystem {
    UmfpackGenLinSolver* solver = new UmfpackGenLinSolver();
    UmfpackGenLinSOE soe{*solver};
};

ID firstEquations(int n) {
    ID all(n);
    for (int i = 0; i < n; i++) all(i) = i;
    return all;
}

// Upwinded convection-diffusion on a chain: unsymmetric, diagonally dominant.
Matrix convectionDiffusion(int n) {
    Matrix K(n, n);
    for (int i = 0; i < n; i++) {
        K(i, i) = 3.0;
        if (i > 0) K(i, i - 1) = -2.0;
        if (i + 1 < n) K(i, i + 1) = -0.5;
    }
    return K;
}

}  // namespace

TEST(UmfpackGenLinSOE, SolvesSystemsTheProfileSolverCannot) {
    struct Case {
        const char* name;
        std::unique_ptr<Graph> graph;
        Matrix K;
        Vector b, x;
        SparseFactorisation::Method method;
    };
    using M = SparseFactorisation::Method;
    Case cases[] = {
        {"zero diagonal", denseGraph(2), mat(2, 2, {0, 1, 1, 0}), vec({1, 2}), vec({2, 1}), M::LU},
        {"unsymmetric", denseGraph(2), mat(2, 2, {2, 1, 0, 3}), vec({3, 3}), vec({1, 1}), M::LU},
        {"indefinite", denseGraph(3), mat(3, 3, {1, 2, 0, 2, -1, 1, 0, 1, -3}), vec({5, 3, -7}),
         vec({1, 2, 3}), M::LU},
        {"chain", chainGraph(8), convectionDiffusion(8), Vector(), vec({1, -1, 2, 0, 3, -2, 1, 4}), M::LU},
        {"positive definite", denseGraph(3), mat(3, 3, {4, 1, 2, 1, 5, 1, 2, 1, 6}), vec({12, 14, 22}),
         vec({1, 2, 3}), M::Cholesky},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        SparseSystem s;
        ASSERT_EQ(s.soe.setSize(*c.graph), 0);
        ASSERT_EQ(s.soe.addA(c.K, firstEquations(c.K.rowCount()), 1.0), 0);
        EXPECT_TRUE(s.soe.getA() == c.K);
        const Vector b = c.b.size() > 0 ? c.b : c.K * c.x;
        ASSERT_EQ(s.soe.setB(b, 1.0), 0);
        ASSERT_EQ(s.soe.solve(), 0);
        expectSolution(s.soe.getX(), c.x, 1e-13 * (1 + c.x.Norm()));
        // LU leaves A as it was (a Cholesky factorisation gives it back:
        // below).
        if (c.method == M::LU) {
            EXPECT_TRUE(s.soe.getA() == c.K);
        }
        EXPECT_EQ(s.solver->getFactorisation().method(), c.method);
    }
}

TEST(UmfpackGenLinSOE, FactorsAreKeptWhileTheMatrixIsUnchanged) {
    // A symmetric positive definite chain (Cholesky) and an unsymmetric one
    // (LU): new right-hand sides reuse the factors and give the bits of a
    // fresh factorisation; any assembly makes new factors.
    const Matrix spd = mat(3, 3, {2, -1, 0, -1, 2, -1, 0, -1, 2});
    for (const Matrix& K : {spd, convectionDiffusion(3)}) {
        SparseSystem s;
        ASSERT_EQ(s.soe.setSize(*chainGraph(3)), 0);
        s.soe.addA(K, firstEquations(3), 1.0);
        Vector first;
        for (const Vector& b : {vec({1, 0, 0}), vec({0, 2, 1}), vec({1, 0, 0})}) {
            s.soe.setB(b, 1.0);
            ASSERT_EQ(s.soe.solve(), 0);
            expectSolution(K * s.soe.getX(), b, 1e-14);
            if (first.size() == 0) first = s.soe.getX();
        }
        EXPECT_EQ(s.solver->getNumFactorisations(), 1);
        EXPECT_TRUE(s.soe.getX() == first);
        // The same values assembled again: the factors of the first serve
        // them (counted as a matrix factorised), the same bits.
        s.soe.zeroA();
        s.soe.addA(K, firstEquations(3), 1.0);
        ASSERT_EQ(s.soe.solve(), 0);
        EXPECT_EQ(s.solver->getNumFactorisations(), 2);
        EXPECT_EQ(s.solver->getNumNumericalFactorisations(), 1);
        EXPECT_TRUE(s.soe.getX() == first);
        // Sized again, other values: new factors.
        ASSERT_EQ(s.soe.setSize(*chainGraph(3)), 0);
        s.soe.addA(K, firstEquations(3), 2.0);
        s.soe.setB(vec({1, 0, 0}), 1.0);
        ASSERT_EQ(s.soe.solve(), 0);
        EXPECT_EQ(s.solver->getNumFactorisations(), 3);
        EXPECT_EQ(s.solver->getNumNumericalFactorisations(), 2);
        Vector half = first;
        half *= 0.5;
        expectSolution(s.soe.getX(), half, 1e-14);
    }
}

// A matrix formed again is solved with the factors of the last
// factorisation exactly where it holds the values they were made of, to the
// bit: a value one unit in the last place apart is factorised anew, and so
// is the first matrix again once the factors are another's. Each matrix
// solves its load (checked by its own product).
TEST(UmfpackGenLinSOE, FactorsServeAMatrixFormedAgainWithTheirValuesAlone) {
    const Matrix spd = mat(3, 3, {4, 1, 0, 1, 5, 2, 0, 2, 6});
    struct Case {
        const char* name;
        Matrix K;
        SparseFactorisation::Method method;
    };
    using M = SparseFactorisation::Method;
    const Case cases[] = {{"Cholesky", spd, M::Cholesky}, {"LU", convectionDiffusion(3), M::LU}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix nudged = c.K;
        nudged(1, 1) = std::nextafter(nudged(1, 1), 10.0);
        const Vector b = vec({1, -2, 3});
        SparseSystem s;
        ASSERT_EQ(s.soe.setSize(*chainGraph(3)), 0);
        struct Formed {
            const Matrix* K;
            long numerical;
        };
        const Formed sequence[] = {{&c.K, 1}, {&c.K, 1}, {&nudged, 2}, {&nudged, 2}, {&c.K, 3}};
        long formed = 0;
        Vector first;
        testing::internal::CaptureStdout();
        for (const Formed& f : sequence) {
            s.soe.zeroA();
            ASSERT_EQ(s.soe.addA(*f.K, firstEquations(3), 1.0), 0);
            ASSERT_EQ(s.soe.setB(b, 1.0), 0);
            ASSERT_EQ(s.soe.solve(), 0);
            ++formed;
            EXPECT_EQ(s.solver->getNumNumericalFactorisations(), f.numerical) << "matrix " << formed;
            EXPECT_EQ(s.solver->getNumFactorisations(), formed);
            expectSolution(*f.K * s.soe.getX(), b, 1e-14);
            if (f.K == &c.K && first.size() == 0) first = s.soe.getX();
            if (f.K == &c.K) {
                EXPECT_TRUE(s.soe.getX() == first) << "matrix " << formed;
            }
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(s.solver->getFactorisation().method(), c.method);
    }
}

// Sized again to the rows it holds (a new run of the same model numbers its
// equations as before), the system keeps a Cholesky factorisation, which
// serves the same matrix formed again; the solver is named again as at
// every sizing. LU, whose analysis takes the first values of a pattern,
// factorises anew; so does every method on rows that differ.
TEST(UmfpackGenLinSOE, ASizingToTheRowsItHoldsKeepsACholeskyFactorisation) {
    const Matrix spd = mat(3, 3, {4, 1, 0, 1, 5, 2, 0, 2, 6});
    // Coupled where every graph below couples.
    const Matrix pair = mat(3, 3, {4, 1, 0, 1, 5, 0, 0, 0, 6});
    struct Case {
        const char* name;
        Matrix K;
        std::unique_ptr<Graph> (*graph)();
        long numerical;
    };
    const auto chain = [] { return chainGraph(3); };
    const auto more = [] { return equationGraph(3, {{0, 1}, {1, 2}, {0, 2}}); };
    const auto moved = [] { return equationGraph(3, {{0, 1}, {0, 2}}); };
    const Case cases[] = {
        {"Cholesky, the same rows", spd, chain, 1},
        {"LU, the same rows", convectionDiffusion(3), chain, 2},
        {"Cholesky, one pair more", pair, more, 2},
        {"Cholesky, a pair moved", pair, moved, 2},
    };
    const Vector b = vec({1, -2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SparseSystem s;
        ASSERT_EQ(s.soe.setSize(*chainGraph(3)), 0);
        testing::internal::CaptureStdout();
        s.soe.addA(c.K, firstEquations(3), 1.0);
        s.soe.setB(b, 1.0);
        ASSERT_EQ(s.soe.solve(), 0);
        const Vector first = s.soe.getX();
        ASSERT_EQ(s.soe.setSize(*c.graph()), 0);
        s.soe.addA(c.K, firstEquations(3), 1.0);
        s.soe.setB(b, 1.0);
        ASSERT_EQ(s.soe.solve(), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(s.solver->getNumNumericalFactorisations(), c.numerical);
        EXPECT_EQ(s.solver->getNumFactorisations(), 2);
        expectSolution(c.K * s.soe.getX(), b, 1e-14);
        if (c.numerical == 1) {
            EXPECT_TRUE(s.soe.getX() == first);
        }
        // "Sparse solver: <method>, ... nonzeros in the factors, 3
        // equations, ... entries in A" at each sizing's first solve.
        const std::string named = " equations, ";
        const std::size_t at = out.find(named);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_NE(out.find(named, at + 1), std::string::npos) << out;
    }
}

// The first Cholesky factorisation of a pattern gives A's values back while
// its factor stands: new right-hand sides are solved, reading A tells that
// its values are gone (zeros), and an assembly starts from zeros. From the
// second factorisation on the values are kept.
TEST(UmfpackGenLinSOE, TheFirstCholeskyFactorisationGivesTheValuesBack) {
    const Matrix K = mat(3, 3, {4, 1, 0, 1, 5, 2, 0, 2, 6});
    const Vector x = vec({1, -2, 3});
    SparseSystem s;
    ASSERT_EQ(s.soe.setSize(*chainGraph(3)), 0);
    s.soe.addA(K, firstEquations(3), 1.0);
    s.soe.setB(K * x, 1.0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(s.soe.solve(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(s.solver->getFactorisation().method(), SparseFactorisation::Method::Cholesky);
    expectSolution(s.soe.getX(), x, 1e-14);
    EXPECT_TRUE(s.soe.getA() == Matrix(3, 3));
    testing::internal::CaptureStderr();
    const double* values = s.soe.getValues();
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("given back after its factorisation"), std::string::npos) << warning;
    for (long k = 0; k < s.soe.getPattern().valueCount(); k++) EXPECT_EQ(values[k], 0.0) << k;
    // The factor stands for another right-hand side.
    s.soe.setB(K * vec({2, 0, -1}), 1.0);
    ASSERT_EQ(s.soe.solve(), 0);
    expectSolution(s.soe.getX(), vec({2, 0, -1}), 1e-14);
    EXPECT_EQ(s.solver->getNumFactorisations(), 1);
    // Assembled again (without zeroA): from zeros, and kept after the second
    // factorisation.
    s.soe.addA(K, firstEquations(3), 2.0);
    EXPECT_TRUE(s.soe.getA() == 2.0 * K);
    s.soe.setB(K * x, 2.0);
    ASSERT_EQ(s.soe.solve(), 0);
    EXPECT_EQ(s.solver->getNumFactorisations(), 2);
    expectSolution(s.soe.getX(), x, 1e-14);
    EXPECT_TRUE(s.soe.getA() == 2.0 * K);
    testing::internal::CaptureStderr();
    s.soe.getValues();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Factors said to be used once (a start's matrix): the next
    // factorisation is the first again, and gives its values back.
    s.solver->factorsUsedOnce();
    s.soe.zeroA();
    s.soe.addA(K, firstEquations(3), 3.0);
    s.soe.setB(K * x, 3.0);
    ASSERT_EQ(s.soe.solve(), 0);
    EXPECT_EQ(s.solver->getNumFactorisations(), 3);
    expectSolution(s.soe.getX(), x, 1e-14);
    EXPECT_TRUE(s.soe.getA() == Matrix(3, 3));
}

// The second half of a system (a copy of the first for a symmetric matrix)
// is not held while only matrices symmetric to the last bit are added, from
// its sizing and after each Cholesky factorisation; the first unsymmetric
// one has it copied back, through the equations or through kept places, and
// the system is then the exact sum.
TEST(UmfpackGenLinSOE, TheSecondHalfComesBackWithTheFirstUnsymmetricMatrix) {
    const Matrix K = mat(3, 3, {4, 1, 0, 1, 5, 2, 0, 2, 6});
    const Matrix U = mat(2, 2, {0, 0.5, -0.25, 0});  // on equations 1 and 2
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "through kept places" : "through the equations");
        SparseSystem s;
        ASSERT_EQ(s.soe.setSize(*chainGraph(3)), 0);
        auto add = [&](const Matrix& m, const ID& id) {
            std::vector<int> codes;
            if (kept && s.soe.findPositions(id, codes)) return s.soe.addAAt(m, codes.data(), 1.0);
            return s.soe.addA(m, id, 1.0);
        };
        for (int round = 0; round < 2; round++) {
            s.soe.zeroA();
            ASSERT_EQ(add(K, firstEquations(3)), 0);
            EXPECT_TRUE(s.soe.getA() == K);
            s.soe.setB(K * vec({1, 2, 3}), 1.0);
            testing::internal::CaptureStdout();
            ASSERT_EQ(s.soe.solve(), 0);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(s.solver->getFactorisation().method(), SparseFactorisation::Method::Cholesky);
            expectSolution(s.soe.getX(), vec({1, 2, 3}), 1e-14);
        }
        s.soe.zeroA();
        ASSERT_EQ(add(K, firstEquations(3)), 0);
        ASSERT_EQ(add(U, ids({1, 2})), 0);
        Matrix expected = K;
        expected(1, 2) += 0.5;
        expected(2, 1) -= 0.25;
        EXPECT_TRUE(s.soe.getA() == expected);
        s.soe.setB(expected * vec({1, 2, 3}), 1.0);
        testing::internal::CaptureStdout();
        ASSERT_EQ(s.soe.solve(), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(s.solver->getFactorisation().method(), SparseFactorisation::Method::LU);
        expectSolution(s.soe.getX(), vec({1, 2, 3}), 1e-13);
    }
}

TEST(UmfpackGenLinSOE, AMechanismIsReportedWithItsEquation) {
    // Springs 0-1 and 2-3 with node 0 held by a spring to the ground: nodes 2
    // and 3 float. A symmetric matrix whose Cholesky pivot vanishes (or turns
    // negative by round-off) is singular, not indefinite: the solve fails
    // and names an equation of the floating pair.
    SparseSystem s;
    ASSERT_EQ(s.soe.setSize(*equationGraph(4, {{0, 1}, {2, 3}})), 0);
    const Matrix spring = mat(2, 2, {1, -1, -1, 1});
    s.soe.addA(spring, ids({0, 1}), 1e3);
    s.soe.addA(spring, ids({2, 3}), 1e3);
    s.soe.addA(mat(1, 1, {1e3}), ids({0}), 1.0);
    s.soe.setB(vec({0, 1, 0, 1}), 1.0);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_LT(s.soe.solve(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    const int singular = s.soe.getSingularEquation();
    EXPECT_TRUE(singular == 2 || singular == 3) << singular << "\n" << err;
    // The system holds the equation, which the analysis names by its node
    // and DOF: the solver says nothing of its own.
    EXPECT_EQ(err, "");
    // Held, the pair solves.
    s.soe.addA(mat(1, 1, {1e3}), ids({2}), 1.0);
    ASSERT_EQ(s.soe.solve(), 0);
    EXPECT_EQ(s.soe.getSingularEquation(), -1);
    expectSolution(s.soe.getX(), vec({1e-3, 2e-3, 1e-3, 2e-3}), 1e-15);
}

TEST(UmfpackGenLinSOE, NewValuesAndNewPatterns) {
    SparseSystem s;
    ASSERT_EQ(s.soe.setSize(*chainGraph(5)), 0);
    const Vector x = vec({1, 2, 3, 4, 5});
    for (double scale : {1.0, 3.0, -2.0}) {
        SCOPED_TRACE(scale);
        s.soe.zeroA();
        s.soe.addA(convectionDiffusion(5), firstEquations(5), scale);
        s.soe.setB(convectionDiffusion(5) * x, scale);
        ASSERT_EQ(s.soe.solve(), 0);
        expectSolution(s.soe.getX(), x, 1e-12);
    }
    // A new pattern after a resize.
    ASSERT_EQ(s.soe.setSize(*denseGraph(3)), 0);
    EXPECT_EQ(s.soe.getNNZ(), 9);
    s.soe.addA(mat(3, 3, {4, 1, 2, 0, 5, 1, 1, 0, 6}), firstEquations(3), 1.0);
    s.soe.setB(vec({12, 13, 19}), 1.0);
    ASSERT_EQ(s.soe.solve(), 0);
    expectSolution(s.soe.getX(), vec({1, 2, 3}), 1e-13);
    // Sized again with as many entries: the values start from zero, and a
    // zeroing after the new values clears them.
    ASSERT_EQ(s.soe.setSize(*denseGraph(3)), 0);
    for (int round = 0; round < 2; ++round) {
        if (round == 1) s.soe.zeroA();
        s.soe.addA(mat(3, 3, {2, 0, 0, 0, 4, 0, 0, 0, 8}), firstEquations(3), 1.0);
        s.soe.setB(vec({2, 8, 24}), 1.0);
        ASSERT_EQ(s.soe.solve(), 0);
        expectSolution(s.soe.getX(), vec({1, 2, 3}), 1e-13);
    }
}

TEST(UmfpackGenLinSOE, AssemblyFollowsThePattern) {
    SparseSystem s;
    ASSERT_EQ(s.soe.setSize(*chainGraph(3)), 0);
    EXPECT_EQ(s.soe.getNNZ(), 7);
    // (0, 2) is not coupled in the graph: dropped silently; -1 entries skipped.
    const Matrix ke = mat(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    testing::internal::CaptureStderr();
    ASSERT_EQ(s.soe.addA(ke, ids({0, 1, 2}), 2.0), 0);
    ASSERT_EQ(s.soe.addA(ke, ids({-1, 2, 7}), 1.0), 0);
    ASSERT_EQ(s.soe.addA(ke, ids({0, 1, 2}), 0.0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(s.soe.getA() == mat(3, 3, {2, 4, 0, 8, 10, 12, 0, 16, 23}));
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.soe.addA(ke, ids({0, 1}), 1.0), -1);
    EXPECT_EQ(s.soe.addB(vec({1}), ids({0, 1}), 1.0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "UmfpackGenLinSOE::addA()  - Matrix and ID not of similar sizes\n"
              "UmfpackGenLinSOE::addB()  - Vector and ID not of similar sizes\n");
}

TEST(UmfpackGenLinSOE, SingularMatrixFailsTheSolve) {
    SparseSystem s;
    ASSERT_EQ(s.soe.setSize(*denseGraph(2)), 0);
    s.soe.addA(mat(2, 2, {1, 2, 2, 4}), firstEquations(2), 1.0);
    s.soe.setB(vec({1, 1}), 1.0);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_LT(s.soe.solve(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // Either equation carries the zero pivot of this rank-one matrix. The
    // system holds it for the analysis, which names its node and DOF once:
    // neither UMFPACK's status and report nor a line of the solver's own.
    const int singular = s.soe.getSingularEquation();
    EXPECT_TRUE(singular == 0 || singular == 1) << singular;
    EXPECT_EQ(err, "");
    EXPECT_EQ(out.find("UMFPACK"), std::string::npos) << out;
    // The same system solves once its values are made regular.
    s.soe.addA(mat(1, 1, {1}), ids({1}), 1.0);
    ASSERT_EQ(s.soe.solve(), 0);
    expectSolution(s.soe.getX(), vec({3, -1}), 1e-14);
}

TEST(UmfpackGenLinSOE, EmptyAndIncompleteGraphs) {
    SparseSystem s;
    ASSERT_EQ(s.soe.setSize(*equationGraph(0, {})), 0);
    EXPECT_EQ(s.soe.getNumEqn(), 0);
    EXPECT_EQ(s.soe.solve(), 0);

    Graph gappy(3);
    for (int tag : {0, 2}) {
        Vertex v(tag, tag);
        gappy.addVertex(&v, false);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.soe.setSize(gappy), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING:UmfpackGenLinSOE::setSize : vertex 1 not in graph! - size set to 0\n");
    EXPECT_EQ(s.soe.getNumEqn(), 0);
    EXPECT_EQ(s.soe.solve(), 0);
    EXPECT_EQ(s.soe.getX().size(), 0);
}

TEST(UmfpackGenLinSOE, SavedCopiesAndTags) {
    SparseSystem s;
    s.soe.setSize(*chainGraph(2));
    s.soe.addA(mat(2, 2, {1, 2, 3, 4}), firstEquations(2), 1.0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.soe.saveC(), 0);
    // The pair's entry whose row is the larger equation in the first half,
    // the other one in the second, which starts at a page (512 values).
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "A[0]=1\nA[1]=3\nA[2]=4\nA[513]=2\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "C = \n1  2  \n3  4  \n\n\n");
    EXPECT_EQ(s.soe.saveM(), 0);
    // Nothing to form: no notice, and A and b stay as they were.
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.soe.calculate_lambda_dotdot_t(DTensor1(2, 1.0), DTensor1(2, 1.0), DTensor1(2, 1.0)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(s.soe.getA()(1, 0), 3.0);
    EXPECT_EQ(s.soe.getClassTag(), 10);
    EXPECT_EQ(s.solver->getClassTag(), 14);
    EXPECT_EQ(s.soe.getDeterminant(), 1.0);
}

TEST(UmfpackGenLinSOE, TheSolutionOnSeveralThreadsIsTheOneOnOne) {
    // A grid of 22 x 22 x 22 cubes, each coupling its eight corners by the
    // stiffness of a scalar field (Laplace) with a small capacity term:
    // symmetric positive definite, with dense blocks large enough near the
    // end of the elimination that the BLAS of the Cholesky factorisation
    // splits them between threads. The threads' sums may come in another
    // order: the solutions agree to round-off.
    constexpr int cells = 22, side = cells + 1, n = side * side * side;
    auto node = [&](int i, int j, int k) { return i + side * (j + side * k); };
    // The trilinear cube's Laplacian stiffness: 4/12 on the diagonal, 0 along an
    // edge, -1/12 across a face and across the body, plus 1e-3 capacity.
    Matrix Ke(8, 8);
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
            const int differ = ((a ^ b) & 1) + (((a ^ b) >> 1) & 1) + (((a ^ b) >> 2) & 1);
            const double k[4] = {4.0 / 12, 0.0, -1.0 / 12, -1.0 / 12};
            Ke(a, b) = k[differ] + (a == b ? 1e-3 : 0.0);
        }
    std::vector<std::pair<int, int>> edges;
    std::vector<ID> cubes;
    for (int k = 0; k < cells; ++k)
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                ID corners(8);
                for (int a = 0; a < 8; ++a) corners(a) = node(i + (a & 1), j + ((a >> 1) & 1), k + ((a >> 2) & 1));
                for (int a = 0; a < 8; ++a)
                    for (int b = a + 1; b < 8; ++b) edges.emplace_back(corners(a), corners(b));
                cubes.push_back(corners);
            }
    auto graph = equationGraph(n, edges);
    Vector b(n);
    for (int p = 0; p < n; ++p) b(p) = std::sin(0.37 * p) + 0.1 * (p % 7);
    auto solveOn = [&](int threads) {
        const int before = parallel::threads();
        parallel::setThreads(threads);
        SparseSystem s;
        EXPECT_EQ(s.soe.setSize(*graph), 0);
        for (const ID& corners : cubes) s.soe.addA(Ke, corners, 1.0);
        s.soe.setB(b, 1.0);
        EXPECT_EQ(s.soe.solve(), 0);
        EXPECT_EQ(s.solver->getFactorisation().method(), SparseFactorisation::Method::Cholesky);
        Vector x = s.soe.getX();
        parallel::setThreads(before);
        return x;
    };
    const Vector one = solveOn(1);
    ASSERT_GT(one.Norm(), 0.0);
    for (int threads : {2, 4}) {
        const Vector many = solveOn(threads);
        double difference = 0.0, size = 0.0;
        for (int p = 0; p < n; ++p) {
            difference = std::fmax(difference, std::fabs(many(p) - one(p)));
            size = std::fmax(size, std::fabs(one(p)));
        }
        EXPECT_LE(difference, 1e-12 * size) << threads << " threads";
    }
}
