#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "EquationGraph.h"
#include "TestValues.h"
#include "numerics/ProfileSPDLinDirectSolver.h"
#include "numerics/ProfileSPDLinSOE.h"
#include "numerics/StopRequest.h"
#include "tensors/ltensor/Marray/Marray.h"

namespace {

struct ProfileSystem {
    ProfileSPDLinDirectSolver* solver = new ProfileSPDLinDirectSolver(1e-12);
    ProfileSPDLinSOE soe{*solver};
};

// Assembles the whole of a symmetric matrix K (as one element over all
// equations) into a system sized from the given graph.
void assemble(ProfileSPDLinSOE& soe, const Matrix& K) {
    ID all(K.rowCount());
    for (int i = 0; i < all.size(); i++) all(i) = i;
    soe.zeroA();
    ASSERT_EQ(soe.addA(K, all, 1.0), 0);
}

// Spring chain fixed at its first node: K = k tridiag(-1, 2, -1), last diagonal 1.
Matrix springChain(int n, double k) {
    Matrix K(n, n);
    for (int i = 0; i < n; i++) {
        K(i, i) = i + 1 < n ? 2 * k : k;
        if (i + 1 < n) K(i, i + 1) = K(i + 1, i) = -k;
    }
    return K;
}

}  // namespace

TEST(ProfileSPDLinSOE, SolvesSystemsWithKnownSolutions) {
    struct Case {
        const char* name;
        std::unique_ptr<Graph> graph;
        Matrix K;
        Vector x;
    };
    Case cases[] = {
        {"dense SPD", denseGraph(3), mat(3, 3, {4, -2, 1, -2, 4, -2, 1, -2, 4}), vec({1, -2, 3})},
        {"spring chain", chainGraph(6), springChain(6, 1000.0), vec({1, 2, 3, 4, 5, 6})},
        // Profile with a gap: equation 3 coupled to 0 only, 2 to 1 only.
        {"skyline", equationGraph(4, {{0, 3}, {1, 2}}),
         mat(4, 4, {5, 0, 0, 1, 0, 6, 2, 0, 0, 2, 7, 0, 1, 0, 0, 8}), vec({-1, 0.5, 2, 1})},
        // Symmetric indefinite: pivots 1 and -3.
        {"indefinite", denseGraph(2), mat(2, 2, {1, 2, 2, 1}), vec({1, 1})},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileSystem s;
        ASSERT_EQ(s.soe.setSize(*c.graph), 0);
        assemble(s.soe, c.K);
        ASSERT_EQ(s.soe.setB(c.K * c.x, 1.0), 0);
        ASSERT_EQ(s.soe.solve(), 0);
        expectSolution(s.soe.getX(), c.x, 1e-12 * c.x.Norm());
        // A second solve reuses the factors and gives the same answer.
        ASSERT_EQ(s.soe.solve(), 0);
        expectSolution(s.soe.getX(), c.x, 1e-12 * c.x.Norm());
    }
}

TEST(ProfileSPDLinSOE, DeterminantIsTheProductOfPivots) {
    ProfileSystem s;
    s.soe.setSize(*denseGraph(3));
    assemble(s.soe, mat(3, 3, {4, -2, 1, -2, 4, -2, 1, -2, 4}));
    s.soe.setB(vec({1, 1, 1}), 1.0);
    ASSERT_EQ(s.soe.solve(), 0);
    EXPECT_NEAR(s.soe.getDeterminant(), 36.0, 1e-12);
}

TEST(ProfileSPDLinSOE, RefactorsAfterAddA) {
    ProfileSystem s;
    s.soe.setSize(*chainGraph(3));
    assemble(s.soe, springChain(3, 1.0));
    s.soe.setB(vec({0, 0, 1}), 1.0);
    ASSERT_EQ(s.soe.solve(), 0);
    expectSolution(s.soe.getX(), vec({1, 2, 3}), 1e-13);
    // Stiffen the first spring without zeroing: K(0,0) grows by 1.
    ASSERT_EQ(s.soe.addA(mat(1, 1, {1.0}), ids({0}), 1.0), 0);
    ASSERT_EQ(s.soe.solve(), 0);
    expectSolution(s.soe.getX(), vec({0.5, 1.5, 2.5}), 1e-13);

    // A full profile: K1 solved, then K2 added on top of the factors.
    ProfileSystem d;
    d.soe.setSize(*denseGraph(4));
    const Matrix K1 = mat(4, 4, {4, 1, 0, 1, 1, 5, 2, 0, 0, 2, 6, 1, 1, 0, 1, 7});
    const Matrix K2 = mat(2, 2, {3, -1, -1, 2});
    assemble(d.soe, K1);
    d.soe.setB(vec({1, 2, 3, 4}), 1.0);
    ASSERT_EQ(d.soe.solve(), 0);
    ASSERT_EQ(d.soe.addA(K2, ids({3, 1}), 1.0), 0);
    Matrix K = K1;
    K(3, 3) += 3;
    K(1, 1) += 2;
    K(1, 3) -= 1;
    K(3, 1) -= 1;
    const Vector x = vec({0.5, -1, 2, 0.25});
    d.soe.setB(K * x, 1.0);
    ASSERT_EQ(d.soe.solve(), 0);
    expectSolution(d.soe.getX(), x, 1e-13);
}

// Factors asked to be kept (the tangent a static run forms at its end)
// serve the matrix formed again with their values after the system is
// zeroed or sized anew to the same profile, counted as a matrix factorised;
// a matrix one unit in the last place apart, another profile, a matrix
// added to on top of the factors, or factors not asked to be kept, are
// factorised anew. Each solution solves its matrix's load (checked by the
// matrix's own product), and the system goes on with new values after.
TEST(ProfileSPDLinSOE, KeptFactorsServeTheMatrixFormedAgainWithTheirValuesAlone) {
    const Matrix K = mat(4, 4, {4, 1, 0, 0, 1, 5, 2, 0, 0, 2, 6, 1, 0, 0, 1, 7});
    Matrix nudged = K;
    nudged(2, 2) = std::nextafter(nudged(2, 2), 10.0);
    const Vector b = vec({1, -2, 3, 0.5});
    enum class Between { Zeroed, SizedAgain, SizedOtherwise, AddedTo };
    struct Case {
        const char* name;
        bool keep;
        Between between;
        const Matrix* again;
        long numerical;  // factorisations after the matrix formed again
    };
    const Case cases[] = {
        {"zeroed", true, Between::Zeroed, &K, 1},
        {"sized again to its profile", true, Between::SizedAgain, &K, 1},
        {"a value one unit apart", true, Between::Zeroed, &nudged, 2},
        {"sized to another profile", true, Between::SizedOtherwise, &K, 2},
        {"added to on its factors", true, Between::AddedTo, &K, 2},
        {"not asked to keep", false, Between::Zeroed, &K, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileSystem s;
        ASSERT_EQ(s.soe.setSize(*chainGraph(4)), 0);
        assemble(s.soe, K);
        ASSERT_EQ(s.soe.setB(b, 1.0), 0);
        s.solver->keepNextFactors(c.keep);
        ASSERT_EQ(s.soe.solve(), 0);
        s.solver->keepNextFactors(false);
        const Vector first = s.soe.getX();
        expectSolution(K * first, b, 1e-14);
        switch (c.between) {
            case Between::Zeroed: break;
            case Between::SizedAgain: ASSERT_EQ(s.soe.setSize(*chainGraph(4)), 0); break;
            case Between::SizedOtherwise: ASSERT_EQ(s.soe.setSize(*denseGraph(4)), 0); break;
            case Between::AddedTo: ASSERT_EQ(s.soe.addA(Matrix(4, 4), ids({0, 1, 2, 3}), 1.0), 0); break;
        }
        assemble(s.soe, *c.again);
        ASSERT_EQ(s.soe.setB(b, 1.0), 0);
        ASSERT_EQ(s.soe.solve(), 0);
        EXPECT_EQ(s.solver->getNumNumericalFactorisations(), c.numerical);
        EXPECT_EQ(s.solver->getNumFactorisations(), 2);
        expectSolution(*c.again * s.soe.getX(), b, 1e-14);
        // Other values: factorised, solved.
        assemble(s.soe, 2.0 * K);
        ASSERT_EQ(s.soe.setB(b, 1.0), 0);
        ASSERT_EQ(s.soe.solve(), 0);
        EXPECT_EQ(s.solver->getNumNumericalFactorisations(), c.numerical + 1);
        expectSolution(K * s.soe.getX(), 0.5 * b, 1e-14);
    }
}

// Factors kept, then the system sized anew to another number of equations
// before its matrix is formed (a model grown by nodes and elements or by
// DOFs freed, or shrunk): they are set aside with their own pivots, never
// serve the system of the other size (nor one whose first columns have
// their profile), and that system is factorised and solved. A spring chain
// fixed at its first node, pulled by P at its last: x_i = P (i + 1) / k.
TEST(ProfileSPDLinSOE, KeptFactorsOfAnotherSizeAreSetAsideAndServeNoSystem) {
    struct Case {
        const char* name;
        int before, after;
        bool denseAfter;
    };
    const Case cases[] = {
        {"grown, its first columns of the kept profile", 4, 40, false},
        {"grown to another profile", 5, 9, true},
        {"shrunk", 40, 4, false},
    };
    const auto pulledChain = [](int n, double k, double pull) {
        Vector x(n);
        for (int i = 0; i < n; i++) x(i) = pull * (i + 1) / k;
        return x;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileSystem s;
        ASSERT_EQ(s.soe.setSize(*chainGraph(c.before)), 0);
        const Matrix K1 = springChain(c.before, 1000.0);
        assemble(s.soe, K1);
        Vector b1(c.before);
        b1(c.before - 1) = 10.0;
        ASSERT_EQ(s.soe.setB(b1, 1.0), 0);
        s.solver->keepNextFactors(true);
        ASSERT_EQ(s.soe.solve(), 0);
        s.solver->keepNextFactors(false);
        expectSolution(s.soe.getX(), pulledChain(c.before, 1000.0, 10.0), 1e-14);

        ASSERT_EQ(s.soe.setSize(c.denseAfter ? *denseGraph(c.after) : *chainGraph(c.after)), 0);
        assemble(s.soe, springChain(c.after, 250.0));
        Vector b2(c.after);
        b2(c.after - 1) = 5.0;
        ASSERT_EQ(s.soe.setB(b2, 1.0), 0);
        ASSERT_EQ(s.soe.solve(), 0);
        EXPECT_EQ(s.solver->getNumNumericalFactorisations(), 2);
        expectSolution(s.soe.getX(), pulledChain(c.after, 250.0, 5.0), 1e-12);

        // Sized back and formed with the first values: the factors set aside
        // were given back at the solve between, so it is factorised anew.
        ASSERT_EQ(s.soe.setSize(*chainGraph(c.before)), 0);
        assemble(s.soe, K1);
        ASSERT_EQ(s.soe.setB(b1, 1.0), 0);
        ASSERT_EQ(s.soe.solve(), 0);
        EXPECT_EQ(s.solver->getNumNumericalFactorisations(), 3);
        expectSolution(s.soe.getX(), pulledChain(c.before, 1000.0, 10.0), 1e-14);
    }
}

// A matrix whose columns are longer than four entries, solved once with
// factors kept for it (set aside while it is formed again) and once on a
// system that factorises it: the same solution to the bit, as the solution
// of the factorised matrix must not depend on whether its factors were made
// again or kept. The kept ones serve (one factorisation), and the solution
// solves the system (by the matrix's own product).
TEST(ProfileSPDLinSOE, KeptFactorsSolveToTheBitsOfFactorsMadeAgain) {
    const int n = 40, band = 9;
    std::vector<std::pair<int, int>> couplings;
    Matrix K(n, n);
    Vector b(n);
    for (int i = 0; i < n; i++) {
        // Diagonally dominant (positive definite), yet coupled strongly
        // enough that each row's reduction is of the size of its entry;
        // irregular values, so that every product rounds.
        K(i, i) = 2.6 * band + 1.5 + std::sin(1.0 + i);
        b(i) = std::cos(0.7 * i) / 3.0;
        for (int j = i + 1; j < n && j <= i + band; j++) {
            K(i, j) = K(j, i) = -1.0 + 0.3 * std::sin(0.37 * i + 1.3 * j);
            couplings.emplace_back(i, j);
        }
    }
    ProfileSystem kept;
    ASSERT_EQ(kept.soe.setSize(*equationGraph(n, couplings)), 0);
    assemble(kept.soe, K);
    ASSERT_EQ(kept.soe.setB(2.0 * b, 1.0), 0);
    kept.solver->keepNextFactors(true);
    ASSERT_EQ(kept.soe.solve(), 0);
    kept.solver->keepNextFactors(false);
    assemble(kept.soe, K);
    ASSERT_EQ(kept.soe.setB(b, 1.0), 0);
    ASSERT_EQ(kept.soe.solve(), 0);
    EXPECT_EQ(kept.solver->getNumNumericalFactorisations(), 1);
    const Vector withKept = kept.soe.getX();
    expectSolution(K * withKept, b, 1e-14);

    ProfileSystem made;
    ASSERT_EQ(made.soe.setSize(*equationGraph(n, couplings)), 0);
    assemble(made.soe, K);
    ASSERT_EQ(made.soe.setB(b, 1.0), 0);
    ASSERT_EQ(made.soe.solve(), 0);
    const Vector& again = made.soe.getX();
    for (int i = 0; i < n; i++) {
        const double a = withKept(i), c = again(i);
        EXPECT_EQ(std::memcmp(&a, &c, sizeof(double)), 0)
            << "entry " << i << ": " << std::hexfloat << a << " with the kept factors, " << c
            << " with factors made again";
    }
}

TEST(ProfileSPDLinSOE, AssemblySkipsConstrainedAndLowerEntries) {
    ProfileSystem s;
    s.soe.setSize(*chainGraph(2));
    // An element over (constrained, 0, 1): the row and column of -1 are dropped.
    const Matrix ke = mat(3, 3, {100, 100, 100, 100, 2, -1, 100, -1, 2});
    ASSERT_EQ(s.soe.addA(ke, ids({-1, 0, 1}), 1.0), 0);
    // Entries below the global diagonal are never stored: with the ID reversed
    // the element's (0,1) entry lands in the lower triangle and is ignored,
    // while its (1,0) entry gives the upper one.
    ASSERT_EQ(s.soe.addA(mat(2, 2, {0, 7, 0, 0}), ids({1, 0}), 1.0), 0);
    // 3x6 element matrix with an ID of three entries is accepted.
    ASSERT_EQ(s.soe.addA(Matrix(3, 6), ids({0, 1, 5}), 1.0), 0);
    ASSERT_EQ(s.soe.addA(mat(2, 2, {9, 9, 9, 9}), ids({0, 1}), 0.0), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.soe.addA(Matrix(2, 2), ids({0, 1, 2}), 1.0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ProfileSPDLinSOE::addA()\t- Matrix and ID not of similar sizes\n");
    // A = [[2, -1], [-1, 2]] with b = (1, 1) gives x = (1, 1).
    s.soe.setB(vec({1, 1}), 1.0);
    ASSERT_EQ(s.soe.solve(), 0);
    expectSolution(s.soe.getX(), vec({1, 1}), 1e-14);
}

// A zero or vanishing pivot fails the solve without a word: the system
// holds the equation, which the analysis names by its node and DOF. A
// negative first pivot is a system the solver does not take, said in a line
// that names the solver's statement and the one that takes it.
TEST(ProfileSPDLinSOE, PivotFailures) {
    struct Case {
        const char* name;
        Matrix K;
        int singular;
        const char* message;
    } cases[] = {
        {"negative first", mat(1, 1, {-1}), -1,
         "WARNING: define solver ProfileSPD: the system of equations is not positive definite (its first "
         "equation's diagonal entry is -1): this solver factorises only symmetric positive definite systems; "
         "define solver UMFPack; solves any.\n"},
        {"zero first", mat(2, 2, {0, 0, 0, 1}), 0, ""},
        {"tiny first", mat(1, 1, {1e-13}), 0, ""},
        {"zero later", mat(2, 2, {1, 1, 1, 1}), 1, ""},
        {"tiny later", mat(2, 2, {1, 1, 1, 1 + 1e-13}), 1, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileSystem s;
        s.soe.setSize(*denseGraph(c.K.rowCount()));
        assemble(s.soe, c.K);
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.soe.solve(), -2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(s.soe.getSingularEquation(), c.singular);
        // factor() applies the same pivot tests.
        testing::internal::CaptureStderr();
        EXPECT_EQ(s.solver->factor(c.K.rowCount()), -2);
        testing::internal::GetCapturedStderr();
    }
}

TEST(ProfileSPDLinSOE, RightHandSideOperations) {
    ProfileSystem s;
    s.soe.setSize(*chainGraph(3));
    ASSERT_EQ(s.soe.addB(vec({1, 2, 3}), ids({2, -1, 0}), 2.0), 0);
    ASSERT_EQ(s.soe.addB(vec({1}), ids({1}), -1.0), 0);
    expectSolution(s.soe.getB(), vec({6, -1, 2}), 0);
    EXPECT_DOUBLE_EQ(s.soe.normRHS(), std::sqrt(41.0));
    ASSERT_EQ(s.soe.setB(vec({9, 9, 9}), 0.0), 0);
    expectSolution(s.soe.getB(), vec({6, -1, 2}), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.soe.setB(vec({1, 2}), 1.0), -1);
    EXPECT_EQ(s.soe.addB(vec({1, 2}), ids({0}), 1.0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING ProfileSPDLinSOE::setB() - incompatible sizes 3 and 2\n"
              "ProfileSPDLinSOE::addB() - Vector and ID not of similar sizes\n");
    s.soe.setX(1, 4.0);
    s.soe.setX(7, 4.0);
    s.soe.setX(vec({1, 2}));
    expectSolution(s.soe.getX(), vec({0, 4, 0}), 0);
    s.soe.zeroB();
    EXPECT_EQ(s.soe.normRHS(), 0.0);
}

TEST(ProfileSPDLinSOE, EmptyAndUnsizedSystems) {
    ProfileSystem s;
    EXPECT_EQ(s.soe.getX().size(), 0);  // usable before the first sizing
    EXPECT_EQ(s.soe.getNumEqn(), 0);
    ASSERT_EQ(s.soe.setSize(*equationGraph(0, {})), 0);
    EXPECT_EQ(s.soe.solve(), 0);
    EXPECT_EQ(s.soe.getDeterminant(), 1.0);
    EXPECT_EQ(s.solver->setSize(), 0);

    ProfileSPDLinDirectSolver lone;
    testing::internal::CaptureStderr();
    EXPECT_EQ(lone.solve(), -1);
    EXPECT_EQ(lone.setSize(), -1);
    EXPECT_EQ(s.solver->setProfileSOE(s.soe), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ProfileSPDLinDirectSolver::solve(void):  - No ProfileSPDSOE has been assigned\n"
              "ProfileSPDLinDirectSolver::setSize() No system has been set\n"
              "ProfileSPDLinDirectSolver::setProfileSOE() -  has already been called \n");
}

TEST(ProfileSPDLinSOE, ConstructedFromReadyProfileAndResized) {
    int diagPos[3] = {1, 3, 5};  // columns of height 1, 2, 2: a chain
    auto* solver = new ProfileSPDLinDirectSolver(1e-12);
    ProfileSPDLinSOE soe(3, diagPos, *solver);
    EXPECT_EQ(soe.getProfileLength(), 5);
    assemble(soe, springChain(3, 1.0));
    soe.setB(vec({0, 0, 1}), 1.0);
    ASSERT_EQ(soe.solve(), 0);
    expectSolution(soe.getX(), vec({1, 2, 3}), 1e-13);
    // Growing the system keeps it consistent with a new profile.
    ASSERT_EQ(soe.setSize(*denseGraph(4)), 0);
    EXPECT_EQ(soe.getProfileLength(), 10);
    assemble(soe, springChain(4, 2.0));
    soe.setB(vec({0, 0, 0, 2}), 1.0);
    ASSERT_EQ(soe.solve(), 0);
    expectSolution(soe.getX(), vec({1, 2, 3, 4}), 1e-13);
}

TEST(LinearSOE, BaseBehaviour) {
    ProfileSystem s;
    LinearSOE& base = s.soe;
    testing::internal::CaptureStderr();
    EXPECT_EQ(base.setSize(5), -1);
    EXPECT_EQ(base.getA().rowCount(), 0);
    EXPECT_EQ(base.saveM(), 0);
    EXPECT_EQ(base.calculate_lambda_dotdot_t(DTensor1(2, 1.0), DTensor1(3, 2.0), DTensor1()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "LinearSOE::setSize(int MaxDOFtag) -- this is the base class virtual function. \n"
              "                      It is the subclass's responsibility to implement. \n"
              "LinearSOE::getA() -- this is the base class virtual function. \n"
              "                     It is the subclass's responsibility to implement. \n"
              "LinearSOE::saveM() -- this is the base class virtual function. \n"
              "                     It is the subclass's responsibility to implement. \n"
              "LinearSOE::calculate_lambda_dotdot_t() -- this is the base class virtual function. \n"
              "                     It is the subclass's responsibility to implement. \n");
    EXPECT_EQ(s.soe.getClassTag(), 4);
    EXPECT_EQ(s.solver->getClassTag(), 4);
    // A replaced solver is left alive and untouched.
    auto* other = new ProfileSPDLinDirectSolver(1e-12);
    ProfileSPDLinSolver* old = s.solver;
    EXPECT_EQ(s.soe.setProfileSPDSolver(*other), 0);
    EXPECT_EQ(s.soe.getSolver(), other);
    delete old;
}

namespace {
// The end of the run a request asks for, as the program installs it: here
// a line and status 42.
void endForRequest(int signum) {
    std::fprintf(stderr, "the run ends for signal %d\n", signum);
    std::fflush(stderr);
    std::_Exit(42);
}
}  // namespace

// A request to end the run that is pending while the profile is factorised:
// the factorisation gives up at its next column and the run ends as it
// returns, before its pivots are taken for a singular system. Without a
// request the same system is solved.
TEST(ProfileSPDLinSOE, ARequestToEndTheRunEndsItAsTheFactorisationReturns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto solve = [](bool requested) {
        ProfileSystem s;
        if (s.soe.setSize(*chainGraph(50)) != 0) std::_Exit(2);
        const Matrix K = springChain(50, 1000.0);
        ID all(50);
        for (int i = 0; i < 50; i++) all(i) = i;
        s.soe.zeroA();
        if (s.soe.addA(K, all, 1.0) != 0) std::_Exit(2);
        Vector x(50);
        for (int i = 0; i < 50; i++) x(i) = 1.0 + i;
        s.soe.setB(K * x, 1.0);
        stop_request::install(endForRequest);
        if (requested) stop_request::pending = SIGTERM;
        const int result = s.soe.solve();
        std::fprintf(stderr, "solved: %d\n", result);
        std::fflush(stderr);
        std::_Exit(result == 0 ? 0 : 1);
    };
    EXPECT_EXIT(solve(false), ::testing::ExitedWithCode(0), "solved: 0");
    EXPECT_EXIT(solve(true), ::testing::ExitedWithCode(42), "the run ends for signal 15");
}
