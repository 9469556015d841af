#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EquationGraph.h"
#include "TestValues.h"
#include "numerics/BandArpackSOE.h"
#include "numerics/BandArpackSolver.h"

namespace {

// A node or element of the fixture model: a dense mass block at some
// equations (negative numbers are constrained).
struct MassBlock {
    ID id;
    Matrix mass;
    Vector force;
    MassBlock(ID equations, Matrix m) : id(std::move(equations)), mass(std::move(m)), force(id.size()) {}
    const Vector& getM_Force(const Vector& x, double fact) {
        for (int i = 0; i < id.size(); i++) {
            double sum = 0.0;
            for (int j = 0; j < id.size(); j++)
                if (id(j) >= 0) sum += mass(i, j) * x(id(j));
            force(i) = fact * sum;
        }
        return force;
    }
    const ID& getID() const { return id; }
};

struct BlockIter {
    std::vector<MassBlock>* blocks = nullptr;
    std::size_t next = 0;
    MassBlock* operator()() { return next < blocks->size() ? &(*blocks)[next++] : nullptr; }
};

// The two walks an eigen system needs of an analysis model.
struct FixtureModel {
    std::vector<MassBlock> elements, nodes;
    BlockIter elementIter, nodeIter;
    BlockIter& getFEs() {
        elementIter = {&elements, 0};
        return elementIter;
    }
    BlockIter& getDOFs() {
        nodeIter = {&nodes, 0};
        return nodeIter;
    }
};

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
    for (int i = 0; i < n; i++) {
        s.model.nodes.emplace_back(ids({i}), mat(1, 1, {masses[i]}));
        s.soe->addM(s.model.nodes.back().mass, s.model.nodes.back().id, 1.0);
    }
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
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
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
    EXPECT_EQ(s.soe->getKL(), 1);
    EXPECT_EQ(s.soe->getKU(), 1);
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

TEST(BandArpackSOE, ElementMassAndConstrainedEquations) {
    // One two-node element with consistent mass [[2, 1], [1, 2]] over
    // equations (-1, 0): only its (1, 1) entry reaches equation 0, whose
    // spring of stiffness 9 gives lambda = 9 / 2.
    EigenSystem s(1);
    ASSERT_EQ(s.soe->setSize(*equationGraph(2, {})), 0);
    s.soe->addA(diagonal({9, 100}), ids({0, 1}), 1.0);
    s.model.elements.emplace_back(ids({-1, 0}), mat(2, 2, {2, 1, 1, 2}));
    s.model.nodes.emplace_back(ids({1}), mat(1, 1, {1.0}));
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
    // As many modes as equations: ncv = nev is refused by ARPACK.
    EXPECT_EQ(s.soe->solve(3), -3);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("only solves generalized problem\n"), std::string::npos);
    EXPECT_NE(out.find("BandArpackSolver::Error with _saupd info = -3\n"
                       "NCV must be greater than NEV and less than or equal to N.\n"),
              std::string::npos);

    // A degree of freedom without stiffness: the band factorisation fails.
    EigenSystem loose(1);
    loose.soe->setSize(*equationGraph(2, {}));
    assembleDiagonalMass(loose, diagonal({1, 0}), {1, 1});
    testing::internal::CaptureStdout();
    EXPECT_EQ(loose.soe->solve(1), -1);
    EXPECT_EQ(loose.soe->getEigenvector(1).Norm(), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " BandArpackSolver::Error in dgbtrf_ \n"
              "BandArpackSOE::getEigenvalue() - eigenvectors not yet determined");
}

TEST(BandArpackSOE, BandAssemblyAndShiftedMass) {
    EigenSystem s(1, 2.0);
    // Equation 2 coupled to 0: KU = 2 from vertex 2, KL = 2 from vertex 0.
    ASSERT_EQ(s.soe->setSize(*equationGraph(3, {{0, 2}})), 0);
    EXPECT_EQ(s.soe->getKU(), 2);
    EXPECT_EQ(s.soe->getKL(), 2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.soe->addA(Matrix(2, 2), ids({0, 1, 2}), 1.0), -1);
    EXPECT_EQ(s.soe->addM(Matrix(2, 2), ids({0}), 0.0), -1);  // its own factor is not used
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BandArpackSOE::addA()\t- Matrix and ID not of similar sizes\n"
              "BandArpackSOE::addA()\t- Matrix and ID not of similar sizes\n");
    // Without a shift the mass never enters A: lambda = 3 / 1.5.
    EigenSystem unshifted(1);
    unshifted.soe->setSize(*equationGraph(2, {}));
    unshifted.soe->addA(diagonal({3, 30}), ids({0, 1}), 1.0);
    EXPECT_EQ(unshifted.soe->addM(diagonal({1e9, 1e9}), ids({0, 1}), 1.0), 0);
    unshifted.model.nodes.emplace_back(ids({0, 1}), diagonal({1.5, 1}));
    ASSERT_EQ(unshifted.soe->solve(1), 0);
    EXPECT_NEAR(unshifted.soe->getEigenvalue(1), 2.0, 1e-10);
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

TEST(BandArpackSOE, FewerConvergedModesThanAskedIsAFailure) {
    // The identity pencil: one eigenvalue of multiplicity 20. Lanczos finds
    // fewer than six independent modes in its restarts.
    const int n = 20;
    EigenSystem s(6);
    s.soe->setSize(*equationGraph(n, {}));
    Matrix K(n, n);
    for (int i = 0; i < n; i++) K(i, i) = 1.0;
    assembleDiagonalMass(s, K, std::vector<double>(n, 1.0));
    testing::internal::CaptureStdout();
    EXPECT_LT(s.soe->solve(6), 0);
    EXPECT_EQ(s.soe->getEigenvalue(6), -2.0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("requested modes converged\n"), std::string::npos) << out;
}
