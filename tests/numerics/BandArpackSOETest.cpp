#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EquationGraph.h"
#include "TestValues.h"
#include "numerics/BandArpackSOE.h"
#include "numerics/BandArpackSolver.h"
#include "numerics/Parallel.h"

namespace {

// The analysis model an eigen system is made for; masses reach the system
// through addM.
struct FixtureModel {};

struct EigenSystem {
    FixtureModel model;
    BandArpackSolver* solver;
    std::unique_ptr<BandArpackSOE> soe;
    EigenSystem(int modes, double shift = 0.0)
        : solver(new BandArpackSolver(modes)),
          soe(std::make_unique<BandArpackSOE>(*solver, model, shift)) {}
};

// Lumped masses at equations 0..n-1 and the given stiffness assembled whole.
void assembleDiagonalMass(EigenSystem& s, const Matrix& K, const std::vector<double>& masses) {
    const int n = K.rowCount();
    ID all(n);
    for (int i = 0; i < n; i++) all(i) = i;
    s.soe->zeroA();
    s.soe->zeroM();
    ASSERT_EQ(s.soe->addA(K, all, 1.0), 0);
    for (int i = 0; i < n; i++) ASSERT_EQ(s.soe->addM(mat(1, 1, {masses[i]}), ids({i}), 1.0), 0);
}

Matrix diagonal(std::initializer_list<double> values) {
    const int n = static_cast<int>(values.size());
    Matrix D(n, n);
    int i = 0;
    for (double v : values) D(i, i) = v, i++;
    return D;
}

}  // namespace

TEST(BandArpackSOE, DiagonalPencilGivesKnownEigenvalues) {
    // K = diag(2, 8, 18), M = diag(1, 2, 3): eigenvalues 2, 4, 6. A shift of
    // 1 exercises addM (A = K - M) and the back-transformation.
    for (double shift : {0.0, 1.0}) {
        SCOPED_TRACE(shift);
        EigenSystem s(2, shift);
        ASSERT_EQ(s.soe->setSize(*equationGraph(3, {})), 0);
        assembleDiagonalMass(s, diagonal({2, 8, 18}), {1, 2, 3});
        testing::internal::CaptureStdout();
        ASSERT_EQ(s.soe->solve(2), 0);
        // The log says which factorisation ran and its nonzeros.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Sparse solver: supernodal Cholesky (CHOLMOD, AMD ordering), 3 nonzeros in the factors, 3 "
                  "equations, 3 entries in A\n");
        EXPECT_NEAR(s.soe->getEigenvalue(1), 2.0, 1e-10);
        EXPECT_NEAR(s.soe->getEigenvalue(2), 4.0, 1e-10);
        // Mode 2 lives on equation 1 alone.
        const Vector& phi = s.soe->getEigenvector(2);
        ASSERT_EQ(phi.size(), 3);
        EXPECT_NEAR(phi(0), 0.0, 1e-10);
        EXPECT_NEAR(phi(2), 0.0, 1e-10);
        EXPECT_GT(std::fabs(phi(1)), 0.1);
    }
}

TEST(BandArpackSOE, EveryModeOfTheLastSolveIsReadWhateverCountTheSolverWasMadeFor) {
    // Made for one mode, asked for two, then one again (K = diag(2, 8, 18),
    // M = diag(1, 2, 3): eigenvalues 2, 4, 6).
    EigenSystem s(1);
    ASSERT_EQ(s.soe->setSize(*equationGraph(3, {})), 0);
    assembleDiagonalMass(s, diagonal({2, 8, 18}), {1, 2, 3});
    ASSERT_EQ(s.soe->solve(2), 0);
    EXPECT_NEAR(s.soe->getEigenvalue(2), 4.0, 1e-10);
    EXPECT_NEAR(std::fabs(s.soe->getEigenvector(2)(1)), 1.0 / std::sqrt(2.0), 1e-10);   // M-normalised
    ASSERT_EQ(s.soe->solve(1), 0);
    EXPECT_NEAR(s.soe->getEigenvalue(1), 2.0, 1e-10);
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.soe->getEigenvalue(2), -1.0);   // not asked for by the last solve
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "BandArpackSOE::getEigenvalue() - mode is out of range(1 - nev)");
}

TEST(BandArpackSOE, SpringChainModesMatchClosedForm) {
    // Fixed-free chain of n equal springs k and masses m:
    // lambda_j = 4 k/m sin^2((2j - 1) pi / (2 (2n + 1))).
    const int n = 12;
    const double k = 50.0, m = 2.0;
    Matrix K(n, n);
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < n; i++) {
        K(i, i) = i + 1 < n ? 2 * k : k;
        if (i + 1 < n) {
            K(i, i + 1) = K(i + 1, i) = -k;
            edges.emplace_back(i, i + 1);
        }
    }
    EigenSystem s(3);
    ASSERT_EQ(s.soe->setSize(*equationGraph(n, edges)), 0);
    assembleDiagonalMass(s, K, std::vector<double>(n, m));
    ASSERT_EQ(s.soe->solve(3), 0);
    const double pi = std::acos(-1.0);
    for (int j = 1; j <= 3; j++) {
        const double s2 = std::sin((2 * j - 1) * pi / (2 * (2 * n + 1)));
        const double expected = 4 * k / m * s2 * s2;
        EXPECT_NEAR(s.soe->getEigenvalue(j), expected, 1e-9 * expected) << "mode " << j;
        // K phi = lambda M phi.
        const Vector phi = s.soe->getEigenvector(j);
        const Vector residual = K * phi - (m * s.soe->getEigenvalue(j)) * phi;
        EXPECT_LT(residual.Norm(), 1e-8 * (K * phi).Norm()) << "mode " << j;
    }
}

// The same model solved again in the process, after another eigen run, gives
// its modes to the last bit: the search does not start from a vector that the
// runs before it moved on.
TEST(BandArpackSOE, AModelSolvedAgainGivesTheSameModesToTheBit) {
    const int n = 12;
    Matrix K(n, n);
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < n; i++) {
        K(i, i) = i + 1 < n ? 100.0 + i : 50.0;
        if (i + 1 < n) {
            K(i, i + 1) = K(i + 1, i) = -50.0;
            edges.emplace_back(i, i + 1);
        }
    }
    auto solve = [&] {
        EigenSystem s(3);
        EXPECT_EQ(s.soe->setSize(*equationGraph(n, edges)), 0);
        assembleDiagonalMass(s, K, std::vector<double>(n, 2.0));
        EXPECT_EQ(s.soe->solve(3), 0);
        std::vector<double> modes;
        for (int j = 1; j <= 3; j++) {
            modes.push_back(s.soe->getEigenvalue(j));
            const Vector& phi = s.soe->getEigenvector(j);
            for (int i = 0; i < n; i++) modes.push_back(phi(i));
        }
        return modes;
    };
    const std::vector<double> first = solve();
    {
        EigenSystem other(2);
        ASSERT_EQ(other.soe->setSize(*equationGraph(5, {})), 0);
        assembleDiagonalMass(other, diagonal({2, 8, 18, 32, 50}), {1, 2, 3, 4, 5});
        ASSERT_EQ(other.soe->solve(2), 0);
    }
    EXPECT_EQ(solve(), first);
}

TEST(BandArpackSOE, ElementMassAndConstrainedEquations) {
    // One two-node element with consistent mass [[2, 1], [1, 2]] over
    // equations (-1, 0): only its (1, 1) entry reaches equation 0, whose
    // spring of stiffness 9 gives lambda = 9 / 2.
    EigenSystem s(1);
    ASSERT_EQ(s.soe->setSize(*equationGraph(2, {})), 0);
    s.soe->addA(diagonal({9, 100}), ids({0, 1}), 1.0);
    s.soe->addM(mat(2, 2, {2, 1, 1, 2}), ids({-1, 0}), 1.0);
    s.soe->addM(mat(1, 1, {1.0}), ids({1}), 1.0);
    ASSERT_EQ(s.soe->solve(1), 0);
    EXPECT_NEAR(s.soe->getEigenvalue(1), 4.5, 1e-10);
}

TEST(BandArpackSOE, FailuresAndOutOfRangeRequests) {
    EigenSystem s(3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.soe->getEigenvalue(1), -2.0);
    EXPECT_EQ(s.soe->getEigenvalue(0), -1.0);
    EXPECT_EQ(s.soe->getEigenvalue(4), -1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BandArpackSOE::getEigenvalue() - eigenvalues not yet determined"
              "BandArpackSOE::getEigenvalue() - mode is out of range(1 - nev)"
              "BandArpackSOE::getEigenvalue() - mode is out of range(1 - nev)");

    ASSERT_EQ(s.soe->setSize(*equationGraph(3, {})), 0);
    assembleDiagonalMass(s, diagonal({2, 8, 18}), {1, 2, 3});
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.solver->solve(2, false, true), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("only solves generalized problem\n"), std::string::npos);

    // A degree of freedom with neither stiffness nor mass: no shift makes
    // the system regular, the factorisation fails.
    EigenSystem loose(1);
    loose.soe->setSize(*equationGraph(3, {}));
    assembleDiagonalMass(loose, diagonal({1, 0, 2}), {1, 0, 1});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(loose.soe->solve(1), -1);
    EXPECT_EQ(loose.soe->getEigenvector(1).Norm(), 0.0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("The eigen analysis (simulate using eigen algorithm): the factorisation of K - shift M failed\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("BandArpackSOE::getEigenvalue() - eigenvectors not yet determined"), std::string::npos);
    // The solver records the equation for the analysis, which names its node
    // and DOF: the factorisation says nothing of its own.
    EXPECT_EQ(err, "");
    EXPECT_EQ(loose.solver->singularEquation(), 1);
}

TEST(BandArpackSOE, RequestsBeyondTheModelAreRefusedBeforeAnyWorkSpace) {
    // Three equations: at most two modes; a request for 2^31 - 1 modes (or
    // none) stops at its refusal, without work space or overflow.
    struct Case {
        int modes;
        const char* message;
    };
    for (const Case& c : {Case{3, "3 modes asked for, but the model has only 3 free DOFs: at most 2 modes can be found. The "
                                 "eigen analysis is not run: ask for at most 2 "
                                 "(number_of_modes). The eigen solver's Lanczos search finds at least one mode fewer than the "
                                 "model has.\n"},
                          Case{2147483647, "2147483647 modes asked for, but the model has only 3 free DOFs"},
                          Case{0, "0 modes asked for: at least one is needed.\n"},
                          Case{-5, "-5 modes asked for: at least one is needed.\n"}}) {
        SCOPED_TRACE(c.modes);
        EigenSystem s(c.modes);
        ASSERT_EQ(s.soe->setSize(*equationGraph(3, {})), 0);
        assembleDiagonalMass(s, diagonal({2, 8, 18}), {1, 2, 3});
        testing::internal::CaptureStdout();
        EXPECT_EQ(s.soe->solve(c.modes), -1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind(std::string("The eigen analysis (simulate using eigen algorithm): ") + c.message, 0), 0u) << out;
        EXPECT_EQ(out.find("_saupd"), std::string::npos);
    }
    // A request that the model could meet but whose Lanczos work space
    // overflows ARPACK's int sizes (46,400 vectors) is refused too.
    const int n = 50000;
    EigenSystem big(46400);
    ASSERT_EQ(big.soe->setSize(*equationGraph(n, {})), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(big.soe->solve(46400), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Lanczos work space beyond"), std::string::npos);
}

TEST(BandArpackSOE, AModelWithoutTheMassForOneModeIsToldWhatItLacks) {
    // Whatever the count asked for, a mass of rank 0 or 1 leaves the Lanczos
    // search no mode to find: the refusal says what the model lacks, not a
    // count of modes to ask for.
    struct Case {
        int equations;
        std::vector<double> masses;
        int modes;
        const char* message;
    };
    const std::vector<Case> cases = {
        {3, {0, 0, 0}, 1,
         "1 mode asked for, but none of the model's 3 free DOFs carries mass, so it has no mode of finite "
         "frequency. The eigen analysis is not run: give the model its mass (a "
         "mass_density of its elements, or add mass to node) before the eigen run.\n"},
        {3, {0, 0, 0}, 4, "4 modes asked for, but none of the model's 3 free DOFs carries mass"},
        {3, {0, 5, 0}, 1,
         "1 mode asked for, but the mass on the model's 3 free DOFs has rank 1 (1 DOF carries mass), so the model "
         "has 1 mode of finite frequency, and the eigen solver's Lanczos search finds at least one mode fewer than "
         "the model has: none."},
        {1, {5}, 1, "1 mode asked for, but the model has only 1 free DOF, so it has 1 mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EigenSystem s(c.modes);
        ASSERT_EQ(s.soe->setSize(*equationGraph(c.equations, {})), 0);
        Matrix K(c.equations, c.equations);
        for (int i = 0; i < c.equations; i++) K(i, i) = 4.0;
        assembleDiagonalMass(s, K, c.masses);
        testing::internal::CaptureStdout();
        EXPECT_EQ(s.soe->solve(c.modes), -1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind(std::string("The eigen analysis (simulate using eigen algorithm): ") + c.message, 0), 0u) << out;
        EXPECT_EQ(out.find("ask for at most"), std::string::npos) << out;
    }
}

TEST(BandArpackSOE, RigidBodyModesOfAFloatingModelHaveEigenvalueZero) {
    // Three equal masses m joined by two springs k, free at both ends:
    // eigenvalues 0 (rigid body), k/m and 3 k/m. The stiffness is singular;
    // the solver shifts it and finds the rigid-body mode at zero, never
    // below it.
    const double k = 1e6, m = 2.0;
    Matrix K(3, 3);
    const Matrix spring = mat(2, 2, {k, -k, -k, k});
    EigenSystem s(2);
    ASSERT_EQ(s.soe->setSize(*equationGraph(3, {{0, 1}, {1, 2}})), 0);
    s.soe->zeroA();
    s.soe->zeroM();
    s.soe->addA(spring, ids({0, 1}), 1.0);
    s.soe->addA(spring, ids({1, 2}), 1.0);
    for (int i = 0; i < 3; i++) s.soe->addM(mat(1, 1, {m}), ids({i}), 1.0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_EQ(s.soe->solve(2), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(out.find("the stiffness is singular"), std::string::npos) << out;
    EXPECT_EQ(s.soe->getEigenvalue(1), 0.0);
    EXPECT_NEAR(s.soe->getEigenvalue(2), k / m, 1e-8 * k / m);
    // The rigid-body mode moves the three masses alike.
    const Vector phi = s.soe->getEigenvector(1);
    EXPECT_NEAR(phi(0), phi(2), 1e-8 * std::fabs(phi(0)));
    EXPECT_NEAR(phi(1), phi(2), 1e-8 * std::fabs(phi(0)));
}

TEST(BandArpackSOE, AClearlyNegativeEigenvalueIsKept) {
    // K = diag(-1, 2, 3), M = I: the eigenvalue nearest zero is -1, an
    // unstable model, not round-off.
    EigenSystem s(1);
    ASSERT_EQ(s.soe->setSize(*equationGraph(3, {})), 0);
    assembleDiagonalMass(s, diagonal({-1, 2, 3}), {1, 1, 1});
    testing::internal::CaptureStdout();
    ASSERT_EQ(s.soe->solve(1), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(s.soe->getEigenvalue(1), -1.0, 1e-10);
}

TEST(BandArpackSOE, SizeChecksTagsAndLanczosVectors) {
    EigenSystem s(1, 2.0);
    ASSERT_EQ(s.soe->setSize(*equationGraph(3, {{0, 2}})), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.soe->addA(Matrix(2, 2), ids({0, 1, 2}), 1.0), -1);
    EXPECT_EQ(s.soe->addM(Matrix(2, 2), ids({0}), 0.0), -1);  // its own factor is not used
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BandArpackSOE::addA()\t- Matrix and ID not of similar sizes\n"
              "BandArpackSOE::addA()\t- Matrix and ID not of similar sizes\n");
    EXPECT_EQ(s.soe->getClassTag(), 1);
    EXPECT_EQ(s.solver->getClassTag(), 1);
    EXPECT_EQ(s.solver->getNCV(100, 6), 12);
    EXPECT_EQ(s.solver->getNCV(100, 10), 18);
    EXPECT_EQ(s.solver->getNCV(5, 6), 5);
    EXPECT_EQ(s.solver->getNCV(100, 1), 5);
    EXPECT_EQ(s.solver->getNCV(100, 2), 6);
    EXPECT_EQ(s.solver->getNCV(3, 1), 3);
}

namespace {
struct Bare : EigenSOE {
    Bare() : EigenSOE(99) {}
    int addA(const Matrix&, const ID&, double) override { return 0; }
    int addM(const Matrix&, const ID&, double) override { return 0; }
    int setSize(Graph&) override { return 0; }
    void zeroA() override {}
    void zeroM() override {}
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }
};
}  // namespace

TEST(EigenSOE, WithoutSolverSolveFails) {
    Bare bare;
    testing::internal::CaptureStdout();
    EXPECT_EQ(bare.solve(2), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(BandArpackSOE, SixModesOfTheIdentityPencilAreSixOrthonormalVectors) {
    // The identity pencil: one eigenvalue, 1, of multiplicity 20, so that
    // any six orthonormal vectors are six modes. The search, which looks a
    // few modes beyond those asked for, finds six independent ones (with
    // no more room than the six it was asked for, its restarts found fewer
    // and the solve failed, naming the count that converged).
    const int n = 20;
    EigenSystem s(6);
    s.soe->setSize(*equationGraph(n, {}));
    Matrix K(n, n);
    for (int i = 0; i < n; i++) K(i, i) = 1.0;
    assembleDiagonalMass(s, K, std::vector<double>(n, 1.0));
    testing::internal::CaptureStdout();
    const int result = s.soe->solve(6);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, 0) << out;
    for (int a = 1; a <= 6; a++) {
        SCOPED_TRACE(a);
        EXPECT_NEAR(s.soe->getEigenvalue(a), 1.0, 1e-12);
        const Vector va = s.soe->getEigenvector(a);
        for (int b = 1; b <= 6; b++) {
            const Vector vb = s.soe->getEigenvector(b);
            double product = 0.0;
            for (int i = 0; i < n; i++) product += va(i) * vb(i);
            EXPECT_NEAR(product, a == b ? 1.0 : 0.0, 1e-12) << b;
        }
    }
}

TEST(BandArpackSOE, AStiffPenaltyKeepsTheLowestRealModeOfAFloatingModel) {
    // Three unit masses, free: a spring k = 1 between masses 1 and 2 and a
    // penalty spring kp tying masses 2 and 3. Eigenvalues: 0 (rigid body),
    // k (1/1 + 1/2) = 1.5 (mass 1 against the tied pair, to within k/kp) and
    // about 2 kp. The penalty sets the eigenvalue scale; 1.5 is a real mode,
    // not round-off, also where it is below 1e-11 of the scale (kp = 1e12):
    // its stiffness forces stretch the soft spring. The rigid-body mode,
    // found with the shift of the singular stiffness (which mixes some of
    // the soft mode into it), is zero.
    for (double kp : {1e10, 1e12}) {
        SCOPED_TRACE(kp);
        const double k = 1.0;
        EigenSystem s(2);
        ASSERT_EQ(s.soe->setSize(*equationGraph(3, {{0, 1}, {1, 2}})), 0);
        s.soe->zeroA();
        s.soe->zeroM();
        s.soe->addA(mat(2, 2, {k, -k, -k, k}), ids({0, 1}), 1.0);
        s.soe->addA(mat(2, 2, {kp, -kp, -kp, kp}), ids({1, 2}), 1.0);
        for (int i = 0; i < 3; i++) s.soe->addM(mat(1, 1, {1.0}), ids({i}), 1.0);
        testing::internal::CaptureStdout();
        const int result = s.soe->solve(2);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(result, 0) << out;
        EXPECT_EQ(s.soe->getEigenvalue(1), 0.0);
        // The soft spring is summed with the penalty in the stored
        // stiffness, which keeps it to about eps kp: 1e-6 holds at 1e10, as
        // it did before the stiffer penalty was added.
        EXPECT_NEAR(s.soe->getEigenvalue(2), 1.5, kp < 1e11 ? 1e-6 : 10 * 2.2e-16 * kp);
    }
}

TEST(BandArpackSOE, AStiffLinkKeepsTheModeItsFactorResolvesAndRefusesOneWhoseDigitsAreLost) {
    // Two unit masses joined by a link kp, each held to a support by a
    // spring k = 1: eigenvalues k (both together) and k + 2 kp. The model
    // has no rigid-body mode. The soft springs are summed with kp in the
    // diagonal, which keeps k to eps kp: at kp = 1e8 the factor is regular;
    // at 1e13 its second pivot, 2 k, is below 1e-12 of its diagonal, so it
    // finds the stiffness singular, yet the mode is known to 2 eps kp
    // (0.4 %) and is written; at 1e14 to 4 % and refused, naming the ratio
    // of the stiffnesses, with no modes left to read.
    const double eps = 2.220446049250313e-16;
    for (double kp : {1e8, 1e13, 1e14}) {
        SCOPED_TRACE(kp);
        EigenSystem s(1);
        ASSERT_EQ(s.soe->setSize(*equationGraph(2, {{0, 1}})), 0);
        assembleDiagonalMass(s, mat(2, 2, {1.0 + kp, -kp, -kp, 1.0 + kp}), {1.0, 1.0});
        testing::internal::CaptureStdout();
        const int result = s.soe->solve(1);
        const std::string out = testing::internal::GetCapturedStdout();
        if (kp < 1e14) {
            ASSERT_EQ(result, 0) << out;
            EXPECT_NEAR(s.soe->getEigenvalue(1), 1.0, 1e-7 + 2.0 * eps * kp);
            continue;
        }
        EXPECT_LT(result, 0);
        EXPECT_NE(out.find("mode 1 cannot be resolved: the stiffnesses it moves are "), std::string::npos) << out;
        EXPECT_NE(out.find("e+14 times its own"), std::string::npos) << out;
        EXPECT_NE(out.find("only to within 0.044"), std::string::npos) << out;
        testing::internal::CaptureStdout();
        EXPECT_EQ(s.soe->getEigenvalue(1), -2.0);
        testing::internal::GetCapturedStdout();
    }
}

// Two DOFs with mass and no stiffness at all (10 kg each, held by nothing)
// beside a spring to ground (k = 2e8 N/m, 2000 kg): the shifted solve gives
// the free motions' eigenvalues only to round-off. A refusal says that the
// mode moves a DOF with no stiffness and gives one of those DOFs' equations
// (the analysis names its node), not a ratio of stiffnesses that the model
// does not hold. With the spring's equation first and last.
TEST(BandArpackSOE, AModeOfADofWithMassAndNoStiffnessNamesThatDof) {
    for (const int spring : {0, 2}) {
        SCOPED_TRACE("the spring at equation " + std::to_string(spring));
        EigenSystem s(2);
        ASSERT_EQ(s.soe->setSize(*equationGraph(3, {})), 0);
        Matrix K(3, 3);
        K(spring, spring) = 2e8;
        std::vector<double> masses(3, 10.0);
        masses[spring] = 2000.0;
        assembleDiagonalMass(s, K, masses);
        testing::internal::CaptureStdout();
        const int result = s.soe->solve(2);
        const std::string out = testing::internal::GetCapturedStdout();
        if (result == 0) {
            // Resolved as rigid-body modes: eigenvalue 0 twice.
            EXPECT_EQ(s.soe->getEigenvalue(1), 0.0);
            EXPECT_EQ(s.soe->getEigenvalue(2), 0.0);
            continue;
        }
        EXPECT_NE(out.find("moves a DOF that has mass but no stiffness at all"), std::string::npos) << out;
        EXPECT_EQ(out.find("times its own"), std::string::npos) << out;
        const int named = s.solver->singularEquation();
        EXPECT_TRUE(named >= 0 && named <= 2 && named != spring) << named;
    }
}

TEST(BandArpackSOE, MoreModesThanTheMassSpansAreRefusedWithAMessage) {
    // Ten springs to ground, mass on three DOFs only: three finite
    // eigenvalues (the stiffness over the mass of those DOFs); the others
    // are infinite. Two modes are found; three or more are refused by name.
    const int n = 10;
    Matrix K(n, n);
    for (int i = 0; i < n; i++) K(i, i) = 1.0 + i;
    std::vector<double> masses(n, 0.0);
    masses[2] = 1.0;
    masses[5] = 2.0;
    masses[7] = 4.0;
    {
        EigenSystem s(2);
        ASSERT_EQ(s.soe->setSize(*equationGraph(n, {})), 0);
        assembleDiagonalMass(s, K, masses);
        testing::internal::CaptureStdout();
        const int result = s.soe->solve(2);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(result, 0) << out;
        // 8/4 = 2 and 3/1 = 3 (6/2 = 3 too: the second is 3 either way).
        EXPECT_NEAR(s.soe->getEigenvalue(1), 2.0, 1e-9);
        EXPECT_NEAR(s.soe->getEigenvalue(2), 3.0, 1e-9);
    }
    for (int modes : {3, 5}) {
        SCOPED_TRACE(modes);
        EigenSystem s(modes);
        ASSERT_EQ(s.soe->setSize(*equationGraph(n, {})), 0);
        assembleDiagonalMass(s, K, masses);
        testing::internal::CaptureStdout();
        EXPECT_EQ(s.soe->solve(modes), -1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("the mass on the model's 10 free DOFs has rank 3 (3 DOFs carry mass), so the model "
                           "has 3 modes of finite frequency: at most 2 modes can be found. The eigen analysis is "
                           "not run: ask for at most 2 (number_of_modes)"),
                  std::string::npos)
            << out;
    }
}

TEST(BandArpackSOE, TheModesAreCountedByTheRankOfTheMass) {
    // Springs 1 + i to ground on ten DOFs; DOFs 2 and 5 carry one mass that
    // moves them together, M = [1 1; 1 1] (rank 1), DOF 7 a mass of 2. The
    // mass has rank 2 on three DOFs: two finite eigenvalues, 1 / (1/3 + 1/6)
    // = 2 for the pair and 8/2 = 4. One mode is found; two, which the
    // Lanczos method cannot find of a rank of two, are refused by the rank.
    const int n = 10;
    Matrix K(n, n);
    for (int i = 0; i < n; i++) K(i, i) = 1.0 + i;
    ID all(n);
    for (int i = 0; i < n; i++) all(i) = i;
    for (int modes : {1, 2}) {
        SCOPED_TRACE(modes);
        EigenSystem s(modes);
        ASSERT_EQ(s.soe->setSize(*equationGraph(n, {{2, 5}})), 0);
        s.soe->zeroA();
        s.soe->zeroM();
        ASSERT_EQ(s.soe->addA(K, all, 1.0), 0);
        ASSERT_EQ(s.soe->addM(mat(2, 2, {1, 1, 1, 1}), ids({2, 5}), 1.0), 0);
        ASSERT_EQ(s.soe->addM(mat(1, 1, {2}), ids({7}), 1.0), 0);
        testing::internal::CaptureStdout();
        const int result = s.soe->solve(modes);
        const std::string out = testing::internal::GetCapturedStdout();
        if (modes == 1) {
            ASSERT_EQ(result, 0) << out;
            EXPECT_NEAR(s.soe->getEigenvalue(1), 2.0, 1e-9);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_NE(out.find("2 modes asked for, but the mass on the model's 10 free DOFs has rank 2 (3 DOFs "
                               "carry mass, some in fixed proportion to others), so the model has 2 modes of "
                               "finite frequency: at most 1 mode can be found"),
                      std::string::npos)
                << out;
            EXPECT_EQ(out.find("_saupd"), std::string::npos) << out;
        }
    }
}

TEST(BandArpackSOE, TheMassProductFollowsTheMassAssembledAfterASolve) {
    // Three equations in a chain, a bar mass 1/6 [2 1; 1 2] on (0, 1) only:
    // the entries of equation 2 stay zero. The solve keeps the mass's
    // non-zero entries for its products; masses added afterwards (a second
    // bar on (1, 2), a lumped mass on 1) and a cleared mass must count.
    EigenSystem s(1);
    ASSERT_EQ(s.soe->setSize(*equationGraph(3, {{0, 1}, {1, 2}})), 0);
    s.soe->zeroA();
    s.soe->zeroM();
    s.soe->addA(mat(2, 2, {1, -1, -1, 1}), ids({0, 1}), 1.0);
    s.soe->addA(mat(2, 2, {1, -1, -1, 1}), ids({1, 2}), 1.0);
    s.soe->addA(mat(1, 1, {1}), ids({0}), 1.0);
    s.soe->addM(mat(2, 2, {2, 1, 1, 2}), ids({0, 1}), 1.0 / 6.0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(s.soe->solve(1), 0);
    testing::internal::GetCapturedStdout();
    const double x[3] = {1.0, 2.0, 4.0};
    double y[3];
    s.soe->massTimes(x, y);
    EXPECT_DOUBLE_EQ(y[0], (2 * 1.0 + 2.0) / 6.0);
    EXPECT_DOUBLE_EQ(y[1], (1.0 + 2 * 2.0) / 6.0);
    EXPECT_DOUBLE_EQ(y[2], 0.0);
    s.soe->addM(mat(2, 2, {2, 1, 1, 2}), ids({1, 2}), 1.0 / 6.0);
    s.soe->addM(mat(1, 1, {3}), ids({1}), 1.0);
    s.soe->massTimes(x, y);
    EXPECT_DOUBLE_EQ(y[0], (2 * 1.0 + 2.0) / 6.0);
    EXPECT_DOUBLE_EQ(y[1], (1.0 + 4 * 2.0 + 4.0) / 6.0 + 3 * 2.0);
    EXPECT_DOUBLE_EQ(y[2], (2.0 + 2 * 4.0) / 6.0);
    s.soe->zeroM();
    s.soe->massTimes(x, y);
    EXPECT_EQ(y[1], 0.0);
}

TEST(BandArpackSOE, AModeThatIsNoEigenpairOfTheModelIsRefusedNamingTheUnsymmetricStiffness) {
    // K = [[2, 2e-3], [0, 1]], M = I: a stiffness off symmetry by 1e-3 of
    // its diagonal. The symmetric Lanczos search takes its operator for
    // symmetric, so what it finds satisfies K phi = lambda M phi only to
    // about that: no mode is given, and the message names the asymmetry.
    // The same K made symmetric gives its two modes, (3 -+ sqrt(1 + 1.6e-5)) / 2.
    for (const double lower : {0.0, 2e-3}) {
        SCOPED_TRACE(lower);
        EigenSystem s(1);
        ASSERT_EQ(s.soe->setSize(*equationGraph(2, {{0, 1}})), 0);
        assembleDiagonalMass(s, mat(2, 2, {2.0, 2e-3, lower, 1.0}), {1.0, 1.0});
        testing::internal::CaptureStdout();
        const int result = s.soe->solve(1);
        const double first = s.soe->getEigenvalue(1);
        const std::string out = testing::internal::GetCapturedStdout();
        if (lower == 0.0) {
            EXPECT_LT(result, 0) << out;
            EXPECT_EQ(first, -2.0);
            EXPECT_NE(out.find("does not satisfy K phi = lambda M phi"), std::string::npos) << out;
            EXPECT_NE(out.find("the stiffness is not symmetric"), std::string::npos) << out;
        } else {
            ASSERT_EQ(result, 0) << out;
            EXPECT_NEAR(first, (3.0 - std::sqrt(1.0 + 1.6e-5)) / 2.0, 1e-12);
        }
    }
}

TEST(BandArpackSOE, DofsWithoutMassAreCondensedOutOfEveryModeToTheLast) {
    // A fixed-free chain of 40 springs k; masses m on every second node
    // (2, 4, ..., 40), none on the others: each node without mass sits between
    // two springs, which it joins into one of k / 2. The modes are those of
    // a chain of 20 springs k / 2 and masses m,
    //   lambda_j = 4 (k / 2) / m sin^2((2j - 1) pi / (2 (2 20 + 1))),
    // and a node without mass is in each mode halfway between its
    // neighbours. All 19 modes the search can find (the mass has rank 20).
    const int n = 40, N = 20;
    const double k = 50.0, m = 2.0, pi = std::acos(-1.0);
    Matrix K(n, n);
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < n; i++) {
        K(i, i) = i + 1 < n ? 2 * k : k;
        if (i + 1 < n) {
            K(i, i + 1) = K(i + 1, i) = -k;
            edges.emplace_back(i, i + 1);
        }
    }
    std::vector<double> masses(n, 0.0);
    for (int i = 1; i < n; i += 2) masses[i] = m;  // equation i is node i + 1
    EigenSystem s(N - 1);
    ASSERT_EQ(s.soe->setSize(*equationGraph(n, edges)), 0);
    s.soe->zeroA();
    s.soe->zeroM();
    ID all(n);
    for (int i = 0; i < n; i++) all(i) = i;
    ASSERT_EQ(s.soe->addA(K, all, 1.0), 0);
    for (int i = 1; i < n; i += 2) ASSERT_EQ(s.soe->addM(mat(1, 1, {m}), ids({i}), 1.0), 0);
    testing::internal::CaptureStdout();
    const int result = s.soe->solve(N - 1);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, 0) << out;
    for (int j = 1; j < N; j++) {
        SCOPED_TRACE(j);
        const double s2 = std::sin((2 * j - 1) * pi / (2 * (2 * N + 1)));
        const double expected = 2 * k / m * s2 * s2;
        EXPECT_NEAR(s.soe->getEigenvalue(j), expected, 1e-9 * expected);
        const Vector phi = s.soe->getEigenvector(j);
        double largest = 0.0;
        for (int i = 0; i < n; i++) largest = std::max(largest, std::fabs(phi(i)));
        for (int i = 0; i < n; i += 2) {
            const double before = i == 0 ? 0.0 : phi(i - 1);
            EXPECT_NEAR(phi(i), 0.5 * (before + phi(i + 1)), 1e-9 * largest) << "equation " << i;
        }
        // Unit modal mass, and the entry of largest magnitude positive.
        double modal = 0.0;
        for (int i = 1; i < n; i += 2) modal += m * phi(i) * phi(i);
        EXPECT_NEAR(modal, 1.0, 1e-9);
        int chosen = 0;
        while (std::fabs(phi(chosen)) < (1.0 - 1e-6) * largest) chosen++;
        EXPECT_GT(phi(chosen), 0.0);
    }
}

TEST(BandArpackSOE, EachModeIsSignedByTheFirstOfItsLargestEntries) {
    // A fixed-fixed chain of 10 equal springs and 9 equal masses is
    // symmetric about its middle: mode j is sin(j pi i / 10) at mass i, even
    // or odd about the middle mass, and an odd one has two entries of
    // largest magnitude, equal but for round-off, of opposite signs. Each
    // mode comes out with its first such entry positive, whatever sign the
    // search gave it, on every thread count.
    const int n = 9;
    const double k = 10.0, m = 1.0, pi = std::acos(-1.0);
    Matrix K(n, n);
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < n; i++) {
        K(i, i) = 2 * k;
        if (i + 1 < n) {
            K(i, i + 1) = K(i + 1, i) = -k;
            edges.emplace_back(i, i + 1);
        }
    }
    const int before = parallel::threads();
    for (const int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        parallel::setThreads(threads);
        EigenSystem s(4);
        ASSERT_EQ(s.soe->setSize(*equationGraph(n, edges)), 0);
        assembleDiagonalMass(s, K, std::vector<double>(n, m));
        testing::internal::CaptureStdout();
        const int result = s.soe->solve(4);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(result, 0) << out;
        for (int j = 1; j <= 4; j++) {
            SCOPED_TRACE(j);
            const double s2 = std::sin(j * pi / (2 * (n + 1)));
            EXPECT_NEAR(s.soe->getEigenvalue(j), 4 * k / m * s2 * s2, 1e-10);
            const Vector phi = s.soe->getEigenvector(j);
            // The closed form, with its first largest entry positive.
            std::vector<double> shape(n);
            double norm = 0.0;
            for (int i = 0; i < n; i++) norm += std::pow(shape[i] = std::sin(j * pi * (i + 1) / (n + 1)), 2);
            int first = 0;
            for (int i = 1; i < n; i++)
                if (std::fabs(shape[i]) > std::fabs(shape[first]) * (1 + 1e-9)) first = i;
            const double sign = shape[first] > 0 ? 1.0 : -1.0;
            for (int i = 0; i < n; i++) EXPECT_NEAR(phi(i), sign * shape[i] / std::sqrt(norm * m), 1e-9) << i;
        }
    }
    parallel::setThreads(before);
}
