// The stochastic Galerkin shear beam and the stochastic uniaxial materials on
// hand-filled triple-product tables: the elastic material's modulus and
// stress lists, the Armstrong-Frederick projection against hand-computed
// steps, the beam's stiffness against the projection I - a a^T of the shear
// kernel for every orientation, the coupling of PC terms by the table, the
// consistent mass, the strain increment's choice of direction, and the
// refusals at attachment that keep a bad model from running.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "domain/Serialization_Channel.h"
#include "domain/StepRefusal.h"
#include "stochastic/RandomVariables.h"
#include "stochastic/StochasticArmstrongFrederickUniaxialMaterial.h"
#include "stochastic/StochasticElasticUniaxialMaterial.h"
#include "stochastic/StochasticTruss.h"

#include "../analysis/ConsoleCapture.h"
#include "../domain/record_checks.h"

namespace {

// A variable whose marginal (one-dimensional Hermite) expansion is given.
struct MarginalVariable : RandomVariableGaussian {
    MarginalVariable(int tag, const std::vector<double>& coefficients) : RandomVariableGaussian(tag, 0.0, 1.0) {
        storeComputed(coefficients, static_cast<int>(coefficients.size()) - 1);
    }
};

// A model holding random variables with given PC coefficients, tables and
// nodes; the Domain owns and frees what it is given.
struct Model {
    Domain domain;
    Model() { Domain::setRandomVariableDeleter([](RandomVariable* v) { delete v; }); }
    // The coefficients as those of a random field's multidimensional basis,
    // or (marginal) of the variable's own one-dimensional Hermite basis.
    void variable(int tag, std::vector<double> coefficients, double mean = 0.0, bool marginal = false) {
        if (marginal) {
            domain.addRandomVariable(tag, new MarginalVariable(tag, coefficients));
            return;
        }
        auto* v = new RandomVariableGaussian(tag, mean, 1.0);
        v->set_multidim_PC_coeff(coefficients);
        domain.addRandomVariable(tag, v);
    }
    void table(int tag, Domain::ProductTable t, std::vector<int> variances, std::vector<int> sizes = {}) {
        domain.addTripleProduct(tag, new Domain::ProductTable(std::move(t)));
        domain.addTripleProduct_PC1Variance(tag, variances);
        if (!sizes.empty()) domain.addTripleProduct_basesize(tag, sizes);
    }
    Node* node(int tag, int P, double x, double y, double z) {
        auto* n = new Node(tag, 3 * P, P, x, y, z);
        domain.addNode(n);
        return n;
    }
};

using List = std::vector<double>;

void expectList(const List& got, const List& want, double tol = 1e-12) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], tol) << "entry " << k;
}

}  // namespace

TEST(StochasticElasticUniaxialMaterial, DeterministicModuliChooseBySignOfStrain) {
    StochasticElasticUniaxialMaterial m(1, 200.0, 0.0, 100.0);  // Epos, eta, Eneg
    EXPECT_EQ(m.getClassTag(), 40001);
    EXPECT_DOUBLE_EQ(m.getInitialTangent(), 200.0);
    m.setTrialStrain(0.0);
    EXPECT_DOUBLE_EQ(m.getTangent(), 200.0);  // the larger one at exactly 0
    EXPECT_DOUBLE_EQ(m.getStress(), 0.0);
    m.setTrialStrain(-0.01, 2.0);
    EXPECT_DOUBLE_EQ(m.getTangent(), 100.0);
    EXPECT_DOUBLE_EQ(m.getStress(), -1.0);  // eta 0
    StochasticElasticUniaxialMaterial viscous(2, 50.0, 3.0);
    double stress = 0.0, tangent = 0.0;
    viscous.setTrial(0.02, stress, tangent, 0.5);
    EXPECT_DOUBLE_EQ(stress, 50.0 * 0.02 + 3.0 * 0.5);
    EXPECT_DOUBLE_EQ(tangent, 50.0);
    EXPECT_DOUBLE_EQ(viscous.getDampTangent(), 3.0);
    expectList(viscous.getTangent(1), {50.0});
    EXPECT_TRUE(capturedOutput([&] { EXPECT_TRUE(viscous.getStress(1).empty()); }).empty());
}

TEST(StochasticElasticUniaxialMaterial, StressListAccumulatesTheProductOfModulusAndStrain) {
    // sigma = E eps in the Hermite basis of the modulus's variable: stress
    // term o gains sum_ij E_i e_j E[He_o He_i He_j] / o!, with E[He_0 He_i
    // He_i] = i!, E[He_1 He_1 He_2] = 2, E[He_2 He_2 He_2] = 8 (each also
    // E[E(xi) eps(xi) He_o(xi)] / o! by Gauss-Hermite quadrature).
    const struct {
        List modulus, strain, stress;
    } cases[] = {
        // One coefficient: its mean times every modulus coefficient.
        {{100.0, 20.0, 5.0}, {0.5}, {50.0, 10.0, 2.5}},
        // 50 + 20 * 0.3 = 56 and 100 * 0.3 + 20 * 0.5 = 40.
        {{100.0, 20.0}, {0.5, 0.3}, {56.0, 40.0}},
        // A term beyond the modulus's: 40 + 20 * 0.2 * 2 = 48 in term 1.
        {{100.0, 20.0}, {0.5, 0.3, 0.2}, {56.0, 48.0}},
        // 50 + 6 + 5 * 0.3 * 2 = 59; 30 + 10 + 12 + 3 = 55; (60 + 5 + 12 + 12) / 2 = 44.5.
        {{100.0, 20.0, 5.0}, {0.5, 0.3, 0.3}, {59.0, 55.0, 44.5}},
    };
    for (const auto& c : cases) {
        Model model;
        List unit = c.modulus;
        for (double& e : unit) e /= 100.0;
        model.variable(7, unit, 0.0, true);
        StochasticElasticUniaxialMaterial m(1, 7, 100.0, &model.domain, 0.0);
        ASSERT_TRUE(m.isUsable());
        EXPECT_FALSE(m.onMultidimensionalBasis());
        expectList(m.getTangent(3), c.modulus);
        expectList(m.getInitialTangent(0), c.modulus);
        EXPECT_DOUBLE_EQ(m.getTangent(), 0.0);  // both deterministic moduli are 0
        EXPECT_EQ(m.setTrialStrainIncr(c.strain), 0);
        expectList(m.getStress(3), c.stress);
        // A second increment adds as much; commit and revert keep the list.
        m.setTrialStrainIncr(c.strain);
        m.commitState();
        m.revertToLastCommit();
        m.revertToStart();
        List twice = c.stress;
        for (double& v : twice) v *= 2.0;
        expectList(m.getStress(0), twice);
        // A copy carries the modulus but starts without a stress list.
        std::unique_ptr<UniaxialMaterial> copy(m.getCopy());
        EXPECT_EQ(copy->setTrialStrainIncr(c.strain), 0);
        expectList(copy->getTangent(1), c.modulus);
        EXPECT_TRUE(copy->getStress(1).empty());
        // An empty increment is refused without reading it.
        EXPECT_NE(capturedOutput([&] { EXPECT_EQ(m.setTrialStrainIncr({}), -1); }), "");
    }
}

TEST(StochasticElasticUniaxialMaterial, MultidimensionalBasisTakesTheMeanAlone) {
    // Coefficients a random field set: the material holds no products of
    // that basis, so a strain of one coefficient is taken and one of more is
    // refused, its stress untouched.
    Model model;
    model.variable(7, {1.0, 0.2, 0.05});
    StochasticElasticUniaxialMaterial m(1, 7, 100.0, &model.domain, 0.0);
    EXPECT_TRUE(m.onMultidimensionalBasis());
    EXPECT_EQ(m.setTrialStrainIncr({0.5}), 0);
    expectList(m.getStress(1), {50.0, 10.0, 2.5});
    const std::string out = capturedOutput([&] { EXPECT_EQ(m.setTrialStrainIncr({0.5, 0.3}), -1); });
    EXPECT_NE(out.find("multidimensional basis of a random field"), std::string::npos) << out;
    expectList(m.getStress(1), {50.0, 10.0, 2.5});
    // Its copy (in a stochastic truss) takes any increment and keeps no stress.
    std::unique_ptr<UniaxialMaterial> copy(m.getCopy());
    EXPECT_EQ(copy->setTrialStrainIncr({0.5, 0.3}), 0);
}

TEST(StochasticElasticUniaxialMaterial, MissingVariableMakesUnusableMaterial) {
    Model model;
    std::unique_ptr<StochasticElasticUniaxialMaterial> m;
    const std::string out =
        capturedOutput([&] { m = std::make_unique<StochasticElasticUniaxialMaterial>(1, 9, 1.0, &model.domain, 0.0); });
    EXPECT_FALSE(m->isUsable());
    EXPECT_NE(out.find("failed to get RandomVariable # 9"), std::string::npos);
}

TEST(StochasticArmstrongFrederickUniaxialMaterial, OneTermStepsMatchHandComputation) {
    Model model;
    model.variable(1, {1.0});
    model.variable(2, {10.0}, 10.0);  // Cr = mean 10
    model.table(5, {{0, {0, 0, 1}}}, {0});
    StochasticArmstrongFrederickUniaxialMaterial m(1, 5, 1, 100.0, 2, 1, 1, 1, &model.domain);
    ASSERT_TRUE(m.isUsable());
    EXPECT_EQ(m.getClassTag(), 40002);
    // dS = (Ha - s Cr S) de, s = sign(de), over an increment from S0: S = s
    // Ha / Cr + (S0 - s Ha / Cr) exp(-Cr |de|), tangent dS/de = Ha - s Cr S.
    // Steps of 0.01, 0.01 and -0.01, each committed.
    const double x = std::exp(-0.1);
    const double S1 = 10.0 * (1.0 - x), S2 = 10.0 + (S1 - 10.0) * x, S3 = -10.0 + (S2 + 10.0) * x;
    const struct { double de, stress, tangent; } steps[] = {
        {0.01, S1, 100.0 - 10.0 * S1}, {0.01, S2, 100.0 - 10.0 * S2}, {-0.01, S3, 100.0 + 10.0 * S3}};
    for (const auto& step : steps) {
        // An iteration's trial state replaces the last one's: an increment
        // given twice (or after another) before the commit gives its stress
        // once, from the committed one.
        EXPECT_EQ(m.setTrialStrainIncr({3.0 * step.de}), 0);
        EXPECT_EQ(m.setTrialStrainIncr({step.de}), 0);
        EXPECT_EQ(m.setTrialStrainIncr({step.de}), 0);
        expectList(m.getStress(1), {step.stress});
        expectList(m.getTangent(1), {step.tangent});
        expectList(m.stressDerivative(), {step.tangent});
        m.commitState();
    }
    // The same path in one increment of 0.02 gives the stress of two of 0.01.
    StochasticArmstrongFrederickUniaxialMaterial once(1, 5, 1, 100.0, 2, 1, 1, 1, &model.domain);
    once.setTrialStrainIncr({0.02});
    expectList(once.getStress(1), {S2});
    // Revert goes back to the committed state, and a zero increment goes on
    // along the committed (unloading) branch: the tangent is Ha + Cr S.
    m.setTrialStrainIncr({0.05});
    m.revertToLastCommit();
    expectList(m.getStress(1), {S3});
    expectList(m.getStrain(1), {0.0});
    expectList(m.getInitialTangent(1), {100.0});
    m.setTrialStrainIncr({0.0});
    expectList(m.getStress(1), {S3});
    expectList(m.getTangent(1), {100.0 + 10.0 * S3});
    std::unique_ptr<UniaxialMaterial> copy(m.getCopy());
    expectList(copy->getStress(1), {0.0});
    expectList(copy->getInitialTangent(1), {100.0});
    m.revertToStart();
    expectList(m.getStress(1), {0.0});
}

TEST(StochasticArmstrongFrederickUniaxialMaterial, TwoTermsFollowTheirModesExactlyWithTheirDerivative) {
    // One Hermite dimension, terms He_0 = 1 and He_1 = xi (norms 1): E[Psi_o
    // Psi_i Psi_j] is 1 where o + i + j is even and the three are (0, 0, 0)
    // or a permutation of (0, 1, 1). The projected rule dS_o = sum c (Ha_i -
    // s Cr S_i) e_j splits into the modes S+- = S0 +- S1 along e+- = e0 +- e1
    // with Ha+- = Ha0 +- Ha1, both on the branch s of the mean increment e0:
    // S+- = s Ha+- / Cr + (Sc+- - s Ha+- / Cr) exp(-s Cr e+-), dS+-/de+- =
    // Ha+- - s Cr S+-. Ha = (100, 20), Cr = 10.
    Model model;
    model.variable(1, {1.0, 0.2});
    model.variable(2, {0.0}, 10.0);
    model.table(3, {{0, {0, 0, 1, 1, 1, 1}}, {1, {0, 1, 1, 1, 0, 1}}}, {0, 1});
    StochasticArmstrongFrederickUniaxialMaterial m(1, 3, 1, 100.0, 2, 2, 1, 2, &model.domain);
    ASSERT_TRUE(m.isUsable());
    const double Ha[2] = {120.0, 80.0}, Cr = 10.0;
    double Sc[2] = {0.0, 0.0};
    // Loading, then back with a random part that turns one mode the other way.
    const struct { double e0, e1; } steps[] = {{0.01, 0.004}, {-0.005, 0.008}};
    for (const auto& step : steps) {
        const double s = step.e0 > 0.0 ? 1.0 : -1.0;
        const double e[2] = {step.e0 + step.e1, step.e0 - step.e1};
        double S[2], D[2];
        for (int k = 0; k < 2; ++k) {
            const double saturated = s * Ha[k] / Cr;
            S[k] = saturated + (Sc[k] - saturated) * std::exp(-s * Cr * e[k]);
            D[k] = Ha[k] - s * Cr * S[k];
        }
        ASSERT_EQ(m.setTrialStrainIncr({step.e0, step.e1}), 0);
        expectList(m.getStress(1), {(S[0] + S[1]) / 2.0, (S[0] - S[1]) / 2.0}, 1e-11);
        // dS_o/de_j, row by row: (D+ + D-)/2 on the diagonal, (D+ - D-)/2 off it.
        const double even = (D[0] + D[1]) / 2.0, odd = (D[0] - D[1]) / 2.0;
        expectList(m.stressDerivative(), {even, odd, odd, even}, 1e-9);
        m.commitState();
        Sc[0] = S[0];
        Sc[1] = S[1];
    }
}

TEST(StochasticArmstrongFrederickUniaxialMaterial, DefaultCountsComeFromBaseSizes) {
    Model model;
    model.variable(1, {1.0, 0.1, 0.1, 0.0, 0.0, 0.0});
    model.variable(2, {0.0}, 1.0);
    model.table(4, {{0, {0, 0, 1}}}, {0, 1, 1, 2, 1, 2}, {6, 1, 3});
    StochasticArmstrongFrederickUniaxialMaterial m(1, 4, 1, 1.0, 2, &model.domain);
    ASSERT_TRUE(m.isUsable());
    EXPECT_EQ(m.getStress(1).size(), 6u);
    EXPECT_EQ(m.getTangent(1).size(), 6u);
    EXPECT_EQ(m.getStrain(1).size(), 3u);
}

TEST(StochasticArmstrongFrederickUniaxialMaterial, MissingPiecesAreRefusedNotFatal) {
    const struct {
        const char* what;
        bool table, variances, sizes, ha, cr;
        int M;
        const char* message;
    } cases[] = {
        {"no Ha variable", true, true, true, false, true, 1, "failed to get RandomVariable # 1"},
        {"no Cr variable", true, true, true, true, false, 1, "failed to get RandomVariable # 2"},
        // A missing table is the statement's to name (in its own words): the
        // material is refused without a line of its own.
        {"no table", false, true, true, true, true, 1, nullptr},
        {"no variances", true, false, true, true, true, 1, "holds no variances of its first basis"},
        {"no base sizes", true, true, false, true, true, 0, "no base sizes"},
        {"more terms than variances", true, true, true, true, true, 3, "variances for 1 terms"},
    };
    for (const auto& c : cases) {
        Model model;
        if (c.ha) model.variable(1, {1.0});
        if (c.cr) model.variable(2, {0.0}, 1.0);
        if (c.table) model.domain.addTripleProduct(4, new Domain::ProductTable{{0, {0, 0, 1}}});
        std::vector<int> variances{0}, sizes{1, 1, 1};
        if (c.variances) model.domain.addTripleProduct_PC1Variance(4, variances);
        if (c.sizes) model.domain.addTripleProduct_basesize(4, sizes);
        std::unique_ptr<StochasticArmstrongFrederickUniaxialMaterial> m;
        const std::string out = capturedOutput([&] {
            if (c.M == 0)
                m = std::make_unique<StochasticArmstrongFrederickUniaxialMaterial>(1, 4, 1, 1.0, 2, &model.domain);
            else
                m = std::make_unique<StochasticArmstrongFrederickUniaxialMaterial>(1, 4, 1, 1.0, 2, c.M, 1, 1,
                                                                                   &model.domain);
        });
        EXPECT_FALSE(m->isUsable()) << c.what;
        // The material's own reason goes to its statement's one line (the
        // model's lookups say theirs).
        const std::string told = out + m->whyUnusable();
        if (c.message == nullptr)
            EXPECT_EQ(told, "") << c.what;
        else
            EXPECT_NE(told.find(c.message), std::string::npos) << c.what << ": " << told;
    }
}

namespace {

// The element's stiffness between PC blocks (i, j): the 6 x 6 matrix of rows
// r*P + i and columns s*P + j.
double block(const Matrix& K, int P, int i, int j, int r, int s) { return K(r * P + i, s * P + j); }

}  // namespace

TEST(StochasticTruss, OneTermStiffnessIsShearKernelAcrossTheAxis) {
    // K = E A / L [[G, -G], [-G, G]] with G = I - a a^T: no stiffness along the
    // axis a, unit stiffness across it, whatever the local axes.
    const struct { double dx, dy, dz; } cases[] = {
        {2.0, 0.0, 0.0}, {1.0, 2.0, 2.0}, {0.0, 0.0, 3.0}, {0.0, 0.0, -1.5}, {2e-10, 0.0, 1.0}, {0.0, -4.0, 0.0}};
    for (const auto& c : cases) {
        Model model;
        model.table(1, {{0, {0, 0, 1}}}, {0});
        model.node(1, 1, 0.0, 0.0, 0.0);
        model.node(2, 1, c.dx, c.dy, c.dz);
        StochasticElasticUniaxialMaterial material(1, List{30.0}, 0.0);
        StochasticTruss truss(1, 1, 2, material, 0.5, 0.0, 1);
        ASSERT_EQ(truss.attachNodes(&model.domain), 0);
        const double L = std::sqrt(c.dx * c.dx + c.dy * c.dy + c.dz * c.dz);
        const double a[3] = {c.dx / L, c.dy / L, c.dz / L};
        const double k = 30.0 * 0.5 / L;
        const Matrix& K = truss.getTangentStiff();
        ASSERT_EQ(K.rowCount(), 6);
        for (int r = 0; r < 6; ++r)
            for (int s = 0; s < 6; ++s) {
                const double G = (r % 3 == s % 3 ? 1.0 : 0.0) - a[r % 3] * a[s % 3];
                const double want = ((r < 3) == (s < 3) ? k : -k) * G;
                EXPECT_NEAR(K(r, s), want, 1e-12 * k) << c.dx << " " << c.dy << " " << c.dz << " at " << r << s;
            }
    }
}

TEST(StochasticTruss, VerticalElementsMapZToTheAxis) {
    const struct { double dx, dz, R20; bool vertical; } cases[] = {
        {0.0, 2.0, -1.0, true}, {0.0, -2.0, 1.0, true}, {5e-11, 1.0, -1.0, true}, {2e-10, 1.0, 0.0, false}};
    for (const auto& c : cases) {
        Model model;
        model.table(1, {{0, {0, 0, 1}}}, {0});
        model.node(1, 1, 0.0, 0.0, 0.0);
        model.node(2, 1, c.dx, 0.0, c.dz);
        StochasticElasticUniaxialMaterial material(1, List{1.0}, 0.0);
        StochasticTruss truss(1, 1, 2, material, 1.0, 0.0, 1);
        ASSERT_EQ(truss.attachNodes(&model.domain), 0);
        const auto& R = truss.getRotation();
        if (c.vertical) {
            EXPECT_DOUBLE_EQ(R[0][2], -c.R20);
            EXPECT_DOUBLE_EQ(R[1][1], 1.0);
            EXPECT_DOUBLE_EQ(R[2][0], c.R20);
        } else {
            // The general rotation: the first row is the axis itself.
            const double L = std::sqrt(c.dx * c.dx + c.dz * c.dz);
            EXPECT_DOUBLE_EQ(R[0][0], c.dx / L);
            EXPECT_NEAR(R[2][2], c.dx / L, 1e-20);  // D = sqrt(l^2 + m^2)
        }
    }
}

TEST(StochasticTruss, TableCouplesTermsAndMassSitsOnDiagonalTerms) {
    // Two terms; modulus (E0, E1). Key 0 holds the norms (1 and 1), key 1 the
    // coupling (0, 1) and (1, 0): block (i, j) = sum_k E_k c_kij S.
    Model model;
    model.table(1, {{0, {0, 0, 1, 1, 1, 1}}, {1, {0, 1, 1, 1, 0, 1}}}, {0, 1});
    model.node(1, 2, 0.0, 0.0, 0.0);
    model.node(2, 2, 4.0, 0.0, 0.0);
    StochasticElasticUniaxialMaterial material(1, List{8.0, 2.0}, 0.0);
    const double A = 0.5, rho = 3.0, L = 4.0;
    StochasticTruss truss(1, 1, 2, material, A, rho, 1);
    ASSERT_EQ(truss.attachNodes(&model.domain), 0);
    const Matrix& K = truss.getTangentStiff();
    ASSERT_EQ(K.rowCount(), 12);
    const double S = A / L;  // the kernel's y-y entry per unit modulus
    const double want[2][2] = {{8.0 * S, 2.0 * S}, {2.0 * S, 8.0 * S}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            EXPECT_NEAR(block(K, 2, i, j, 1, 1), want[i][j], 1e-12);
            EXPECT_NEAR(block(K, 2, i, j, 1, 4), -want[i][j], 1e-12);
            EXPECT_NEAR(block(K, 2, i, j, 0, 0), 0.0, 1e-12);  // nothing along the axis
        }
    const Matrix& M = truss.getMass();
    const double m = rho * A * L;
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(block(M, 2, i, i, 0, 0), m / 3.0, 1e-12);
        EXPECT_NEAR(block(M, 2, i, i, 0, 3), m / 6.0, 1e-12);
        EXPECT_NEAR(block(M, 2, i, i, 5, 2), m / 6.0, 1e-12);
    }
    EXPECT_NEAR(block(M, 2, 0, 1, 0, 0), 0.0, 1e-15);
}

TEST(StochasticTruss, StrainIncrementChoosesTheShearedDirection) {
    // A vertical element: local y is global y, local z is minus global x. A
    // direction shears from 1e-15 m of relative motion on; below that in
    // both, the larger is taken (5e-16 m along one direction alone, between
    // the old thresholds of 1e-16 and 1e-15, is a shear in it, not in both).
    // Sheared in both, the elastic beam takes it (its force is K u in both),
    // and the Armstrong-Frederick one, whose material holds the stress of
    // one direction, refuses the step in one line naming the beam, the two
    // directions and what to change.
    const struct { double ux, uy; bool refused; double y, z; } cases[] = {
        {0.0, 5e-16, false, 2.5e-16, 0}, {5e-16, 0.0, false, 0, -2.5e-16}, {0.0, 5e-17, false, 2.5e-17, 0},
        {2e-16, 6e-16, false, 3e-16, 0}, {8e-16, 2e-16, false, 0, -4e-16}, {0.0, 0.004, false, 0.002, 0},
        {0.006, 0.0, false, -0.003, 0}, {0.006, 0.004, true, 0, 0}, {2e-15, 0.004, true, 0, 0}};
    for (const auto& c : cases) {
        Model model;
        model.table(1, {{0, {0, 0, 1}}}, {0});
        model.node(1, 1, 0.0, 0.0, 0.0);
        Node* top = model.node(2, 1, 0.0, 0.0, 2.0);
        StochasticElasticUniaxialMaterial material(1, List{1.0}, 0.0);
        StochasticTruss truss(1, 1, 2, material, 1.0, 0.0, 1);
        ASSERT_EQ(truss.attachNodes(&model.domain), 0);
        Vector u(3);
        u(0) = c.ux, u(1) = c.uy;
        top->setTrialDisp(u);
        std::vector<double> e;
        const std::string out = capturedOutput([&] { e = truss.computeCurrentStrainIncr(); });
        if (c.refused) {
            EXPECT_TRUE(e.empty());
            EXPECT_EQ(capturedOutput([&] { EXPECT_EQ(truss.update(), 0); }), "");
            model.variable(2, {1.0});
            model.variable(3, {0.0}, 100.0);
            StochasticArmstrongFrederickUniaxialMaterial af(2, 1, 2, 1e6, 3, 1, 1, 1, &model.domain);
            StochasticTruss afBeam(2, 1, 2, af, 1.0, 0.0, 1);
            ASSERT_EQ(afBeam.attachNodes(&model.domain), 0);
            step_refusal::clear();  // as each run starts
            const std::string refusal = capturedOutput([&] { EXPECT_EQ(afBeam.update(), -1); });
            EXPECT_NE(refusal.find("stochastic shear beam No 2 (nodes 1 and 2) is sheared across its axis along y "
                                   "and along x together"),
                      std::string::npos)
                << refusal;
            EXPECT_NE(refusal.find("fix node No 2 stochastic dofs uy;"), std::string::npos) << refusal;
            EXPECT_EQ(std::count(refusal.begin(), refusal.end(), '\n'), 1) << refusal;
            // Told once a run, however often the step is tried; the
            // analysis adds no failure lines of its own.
            EXPECT_TRUE(step_refusal::noted());
            EXPECT_EQ(capturedOutput([&] { EXPECT_EQ(afBeam.update(), -1); }), "");
            step_refusal::clear();
        } else {
            ASSERT_EQ(e.size(), 1u);
            EXPECT_DOUBLE_EQ(e[0], c.y != 0.0 ? c.y : c.z) << c.ux << " " << c.uy;
        }
    }
}

TEST(StochasticTruss, InconsistentModelsAreRefusedAtAttachment) {
    const struct {
        const char* what;
        int P1, P2, dofs2, table;
        List modulus;
        const char* message;
    } cases[] = {
        {"missing node", 1, -1, 3, 1, {1.0},
         "Error: (add element type stochastic_shear_beam) Element 1: node 2 does not exist: add the node before the "
         "element; the element is not made.\n"},
        {"no PC terms", 0, 0, 3, 1, {1.0},
         "Error: (add element type stochastic_shear_beam) Element 1: its nodes carry no polynomial chaos terms"},
        {"different terms", 1, 2, 3, 1, {1.0, 1.0},
         "Error: (add element type stochastic_shear_beam) Element 1: its nodes 1 and 2 carry different numbers of "
         "polynomial-chaos terms; the element is not made.\n"},
        {"differing DOFs", 1, 1, 6, 1, {1.0},
         "Error: (add element type stochastic_shear_beam) Element 1: its nodes 1 and 2 have different numbers of "
         "DOFs; the element is not made.\n"},
        {"missing table", 1, 1, 3, 9, {1.0},
         "Error: (add element type stochastic_shear_beam) Element 1: triple product No 9 does not exist: add it (add "
         "triple product No 9 ...) before the element; the element is not made.\n"},
        {"short modulus", 2, 2, 6, 2, {1.0},
         "Error: (add element type stochastic_shear_beam) Element 1: its material has fewer modulus coefficients "
         "than the triple product table has keys; the element is not made.\n"},
    };
    for (const auto& c : cases) {
        Model model;
        model.table(1, {{0, {0, 0, 1}}}, {0});
        model.table(2, {{0, {0, 0, 1, 1, 1, 1}}, {1, {0, 1, 1, 1, 0, 1}}}, {0, 1});
        model.domain.addNode(new Node(1, 3 * std::max(c.P1, 1), c.P1, 0.0, 0.0, 0.0));
        if (c.P2 >= 0) model.domain.addNode(new Node(2, c.dofs2, c.P2, 1.0, 0.0, 0.0));
        StochasticElasticUniaxialMaterial material(1, c.modulus, 0.0);
        StochasticTruss truss(1, 1, 2, material, 1.0, 1.0, c.table);
        int result = 0;
        const std::string out = capturedOutput([&] { result = truss.attachNodes(&model.domain); });
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        // One line, the refusal's own.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what << ": " << out;
    }
}

// The element's record (with its material's) read into an empty element of
// the class writes the same bytes again, and one cut short after any item is
// refused by an element of other constants and nodes, which keeps what it had.
TEST(StochasticTruss, RecordReadWholeTheSameBytesAndCutShortChangesNothing) {
    Model writerModel, readerModel;
    for (Model* m : {&writerModel, &readerModel}) {
        m->table(1, {{0, {0, 0, 1}}}, {0});
        m->node(1, 1, 0.0, 0.0, 0.0);
        m->node(2, 1, 1.0, 2.0, 0.0);
    }
    StochasticElasticUniaxialMaterial soft(1, List{10.0}, 0.0), stiff(2, List{30.0}, 0.0);
    StochasticTruss writer(5, 1, 2, soft, 0.5, 2.0, 1), reader(6, 2, 1, stiff, 1.5, 3.0, 1);
    ASSERT_EQ(writer.attachNodes(&writerModel.domain), 0);
    ASSERT_EQ(reader.attachNodes(&readerModel.domain), 0);
    Vector u(3);
    u(0) = 1e-3, u(1) = -2e-3;
    writerModel.domain.getNode(2)->setTrialDisp(u);
    ASSERT_EQ(writer.update(), 0);
    ASSERT_EQ(writer.commitState(), 0);
    StochasticTruss fresh;
    record_checks::expectRecordHolds<Element>(writer, fresh, reader, "StochasticTruss");
}

TEST(StochasticTruss, ResistingForceIsZeroUnderStochasticTransientFlag) {
    Model model;
    model.table(1, {{0, {0, 0, 1}}}, {0});
    model.node(1, 1, 0.0, 0.0, 0.0);
    Node* end = model.node(2, 1, 1.0, 0.0, 0.0);
    StochasticElasticUniaxialMaterial material(1, List{10.0}, 0.0);
    StochasticTruss truss(1, 1, 2, material, 1.0, 0.0, 1);
    ASSERT_EQ(truss.attachNodes(&model.domain), 0);
    Vector u(3);
    u(1) = 0.1;
    end->setTrialDisp(u);
    EXPECT_NEAR(truss.getResistingForce()(4), 10.0 * 0.1, 1e-12);  // K u across the axis
    EXPECT_NEAR(truss.getResistingForce()(1), -1.0, 1e-12);
    STOCHASTOC_ANALYSIS_TAG = true;
    const Vector& f = truss.getResistingForce();
    STOCHASTOC_ANALYSIS_TAG = false;
    for (int k = 0; k < 6; ++k) EXPECT_EQ(f(k), 0.0);
}

namespace {

// A restart file of this process's own.
std::string recordFile(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("vesk_stochastic_") + name + "_" + std::to_string(::getpid()) + ".rec"))
        .string();
}

template <class Write, class Read>
void roundTrip(const char* name, Write write, Read read) {
    const std::string path = recordFile(name);
    {
        Serialization_output_Channel out(path);
        ASSERT_EQ(write(out), 0);
    }
    {
        Serialization_input_Channel in(path);
        FEM_ObjectBroker broker;
        ASSERT_EQ(read(in, broker), 0);
    }
    std::filesystem::remove(path);
}

}  // namespace

TEST(StochasticRestart, ArmstrongFrederickRecordResumesTheSameNextStep) {
    Model model;
    model.variable(1, {1.0});
    model.variable(2, {10.0}, 10.0);
    model.table(5, {{0, {0, 0, 1}}}, {0});
    StochasticArmstrongFrederickUniaxialMaterial m(3, 5, 1, 100.0, 2, 1, 1, 1, &model.domain);
    // Two committed steps of 0.01 (Ha = 100, Cr = 10): S = 10 (1 - exp(-0.2)),
    // tangent Ha - Cr S.
    for (int step = 0; step < 2; ++step) {
        m.setTrialStrainIncr({0.01});
        m.commitState();
    }
    const double S2 = 10.0 * (1.0 - std::exp(-0.2));
    StochasticArmstrongFrederickUniaxialMaterial read;
    roundTrip(
        "af", [&](Channel& c) { return m.sendSelf(0, c); },
        [&](Channel& c, FEM_ObjectBroker& b) { return read.receiveSelf(0, c, b); });
    EXPECT_EQ(read.getTag(), 3);
    expectList(read.getStress(1), {S2});
    expectList(read.getTangent(1), {100.0 - 10.0 * S2});
    expectList(read.getInitialTangent(1), {100.0});
    ASSERT_TRUE(read.bindTable(model.domain));
    // It goes on along the loading branch it was on (a zero increment keeps
    // the tangent Ha - Cr S), and from its stress.
    read.setTrialStrainIncr({0.0});
    expectList(read.getTangent(1), {100.0 - 10.0 * S2});
    m.setTrialStrainIncr({-0.01});
    read.setTrialStrainIncr({-0.01});
    expectList(read.getStress(1), m.getStress(1));
    expectList(read.getStress(1), {-10.0 + (S2 + 10.0) * std::exp(-0.1)});
}

TEST(StochasticRestart, ElasticRecordKeepsModulusStressAndMode) {
    // Built from a variable (with a stress list), loaded and committed.
    Model model;
    model.variable(7, {1.0, 0.2, 0.05});
    StochasticElasticUniaxialMaterial fromVariable(4, 7, 100.0, &model.domain, 0.5);
    fromVariable.setTrialStrainIncr({0.5});
    fromVariable.setTrialStrain(0.01, 0.2);
    fromVariable.commitState();
    StochasticElasticUniaxialMaterial read;
    roundTrip(
        "elastic", [&](Channel& c) { return fromVariable.sendSelf(0, c); },
        [&](Channel& c, FEM_ObjectBroker& b) { return read.receiveSelf(0, c, b); });
    EXPECT_EQ(read.getTag(), 4);
    EXPECT_TRUE(read.isUncertain());
    EXPECT_TRUE(read.onMultidimensionalBasis());
    expectList(read.getTangent(1), {100.0, 20.0, 5.0});
    expectList(read.getStress(1), {50.0, 10.0, 2.5});
    EXPECT_DOUBLE_EQ(read.getStrain(), 0.01);
    EXPECT_DOUBLE_EQ(read.getDampTangent(), 0.5);
}

// Each material's record, written after loading, reads whole into the
// broker's empty material and writes the same bytes; a record cut after any
// item is refused by a material of other coefficients and state, which keeps
// what it had (the elastic material keeps tag 0 and no modulus instead, as it
// always did).
TEST(StochasticRestart, RecordsReadWholeWriteTheSameBytesAndACutOneIsRefused) {
    Model model;
    model.variable(1, {1.0});
    model.variable(2, {10.0}, 10.0);
    model.variable(7, {1.0, 0.2, 0.05});
    model.table(5, {{0, {0, 0, 1}}}, {0});
    struct Case {
        const char* name;
        std::function<std::unique_ptr<UniaxialMaterial>(int tag, double scale, int steps)> made;
        record_checks::Refused refused;
    };
    const Case cases[] = {
        {"StochasticArmstrongFrederickUniaxialMaterial",
         [&](int tag, double s, int steps) {
             auto m = std::make_unique<StochasticArmstrongFrederickUniaxialMaterial>(tag, 5, 1, s * 100.0, 2, 1, 1, 1,
                                                                                      &model.domain);
             for (int k = 0; k < steps; ++k) m->setTrialStrainIncr({0.01});
             m->commitState();
             return std::unique_ptr<UniaxialMaterial>(std::move(m));
         },
         record_checks::Refused::keepsObject},
        {"StochasticElasticUniaxialMaterial",
         [&](int tag, double s, int steps) {
             auto m = std::make_unique<StochasticElasticUniaxialMaterial>(tag, 7, s * 100.0, &model.domain, 0.5);
             for (int k = 0; k < steps; ++k) m->setTrialStrainIncr({0.5});
             m->setTrialStrain(0.01 * steps, 0.2);
             m->commitState();
             return std::unique_ptr<UniaxialMaterial>(std::move(m));
         },
         record_checks::Refused::clearsObject},
    };
    for (const Case& c : cases) {
        std::unique_ptr<UniaxialMaterial> writer = c.made(3, 1.0, 2), reader = c.made(4, 1.5, 1);
        std::unique_ptr<UniaxialMaterial> fresh(the_serialize_broker.getNewUniaxialMaterial(writer->getClassTag()));
        ASSERT_NE(fresh, nullptr) << c.name;
        record_checks::expectRecordHolds<UniaxialMaterial>(*writer, *fresh, *reader, c.name, c.refused);
    }
}

TEST(StochasticRestart, ShearBeamRecordRebuildsTheSameStiffness) {
    Model model;
    model.table(1, {{0, {0, 0, 1, 1, 1, 1}}, {1, {0, 1, 1, 1, 0, 1}}}, {0, 1});
    model.node(1, 2, 0.0, 0.0, 0.0);
    model.node(2, 2, 1.0, 2.0, 2.0);
    StochasticElasticUniaxialMaterial material(1, List{8.0, 2.0}, 0.0);
    StochasticTruss truss(6, 1, 2, material, 0.5, 3.0, 1);
    ASSERT_EQ(truss.attachNodes(&model.domain), 0);
    StochasticTruss read;
    roundTrip(
        "truss", [&](Channel& c) { return truss.sendSelf(0, c); },
        [&](Channel& c, FEM_ObjectBroker& b) { return read.receiveSelf(0, c, b); });
    EXPECT_EQ(read.getTag(), 6);
    ASSERT_EQ(read.attachNodes(&model.domain), 0);
    const Matrix& K0 = truss.getTangentStiff();
    const Matrix& K1 = read.getTangentStiff();
    const Matrix& M0 = truss.getMass();
    const Matrix& M1 = read.getMass();
    ASSERT_EQ(K1.rowCount(), 12);
    for (int r = 0; r < 12; ++r)
        for (int s = 0; s < 12; ++s) {
            EXPECT_DOUBLE_EQ(K1(r, s), K0(r, s));
            EXPECT_DOUBLE_EQ(M1(r, s), M0(r, s));
        }
}

TEST(StochasticTruss, ArmstrongFrederickForceActsInTheDirectionItShears) {
    // Along x, the local shear axes are y and z: sheared in y, the stress
    // coefficient s of the material gives A s on node 2 along y, minus that
    // on node 1, and nothing along z, which did not move.
    Model model;
    model.variable(1, {1.0});
    model.variable(2, {10.0}, 10.0);
    model.table(5, {{0, {0, 0, 1}}}, {0});
    model.node(1, 1, 0.0, 0.0, 0.0);
    Node* end = model.node(2, 1, 0.5, 0.0, 0.0);
    StochasticArmstrongFrederickUniaxialMaterial material(1, 5, 1, 100.0, 2, 1, 1, 1, &model.domain);
    StochasticTruss truss(1, 1, 2, material, 2.0, 0.0, 5);
    ASSERT_EQ(truss.attachNodes(&model.domain), 0);
    Vector u(3);
    // Strain increment 0.005 / 0.5 = 0.01 across the axis: stress S = 10 (1 -
    // exp(-0.1)) (Ha = 100, Cr = 10), its derivative Ha - Cr S.
    u(1) = 0.005;
    end->setTrialDisp(u);
    ASSERT_EQ(truss.update(), 0);
    Vector f;
    capturedOutput([&] { f = truss.getResistingForce(); });
    const double S = 10.0 * (1.0 - std::exp(-0.1));
    const double want[6] = {0.0, -2.0 * S, 0.0, 0.0, 2.0 * S, 0.0};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(f(k), want[k], 1e-12) << k;
    // The stiffness is the derivative of that force: A (Ha - Cr S) / L.
    EXPECT_NEAR(truss.getTangentStiff()(4, 4), (100.0 - 10.0 * S) * 2.0 / 0.5, 1e-9);
    // Against a difference of the force over a small further motion.
    const double h = 1e-7;
    u(1) = 0.005 + h;
    end->setTrialDisp(u);
    ASSERT_EQ(truss.update(), 0);
    double moved = 0.0;
    capturedOutput([&] { moved = truss.getResistingForce()(4); });
    EXPECT_NEAR((moved - 2.0 * S) / h, (100.0 - 10.0 * S) * 2.0 / 0.5, 1e-3);
}

TEST(StochasticTruss, ForceLayoutMeshCheckAndLoadsAreReportedNotFatal) {
    Model model;
    model.table(1, {{0, {0, 0, 1}}}, {0});
    model.table(2, {{0, {0, 0, 1, 1, 1, 1, 2, 2, 2}}}, {0, 1, 2});
    model.node(1, 1, 0.0, 0.0, 0.0);
    Node* end = model.node(2, 1, 0.0, 2.0, 0.0);
    model.node(3, 3, 0.0, 0.0, 0.0);
    model.node(4, 3, 0.0, 0.0, 0.0);  // coincides with node 3
    StochasticElasticUniaxialMaterial one(1, List{4.0}, 0.0);
    StochasticTruss truss(1, 1, 2, one, 1.0, 0.0, 1);
    ASSERT_EQ(truss.attachNodes(&model.domain), 0);
    Vector u(3);
    u(0) = 0.5;  // across the axis (y): force 4 * 1 / 2 * 0.5 = 1 on node 2 along x
    end->setTrialDisp(u);
    Vector f;
    capturedOutput([&] { f = truss.getForce(); });
    ASSERT_EQ(f.size(), 12);
    const double want[12] = {-1.0, 0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(f(k), want[k], 1e-12) << k;
    EXPECT_NE(capturedOutput([&] { EXPECT_EQ(truss.addLoad(nullptr, 1.0), -1); }).find("load type unknown"),
              std::string::npos);

    // Three terms (18 DOFs): no twelve-entry layout, a message and zeros.
    StochasticElasticUniaxialMaterial three(2, List{4.0, 1.0, 0.5}, 0.0);
    StochasticTruss zero(2, 3, 4, three, 0.0, 0.0, 2);
    int attached = -1;
    const std::string warned = capturedOutput([&] { attached = zero.attachNodes(&model.domain); });
    ASSERT_EQ(attached, 0);  // a zero length is only a warning
    EXPECT_NE(warned.find("has zero length"), std::string::npos);
    EXPECT_NE(capturedOutput([&] { f = zero.getForce(); }).find("wrong size of numDOF"), std::string::npos);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(f(k), 0.0);
    const Matrix& K = zero.getTangentStiff();
    for (int r = 0; r < 18; ++r) EXPECT_EQ(K(r, r), 0.0);
    std::ostringstream check;
    zero.CheckMesh(check);
    EXPECT_NE(check.str().find("check the coordinates of node # 3 and node # 4"), std::string::npos);
    EXPECT_NE(check.str().find("zero/negative cross_section area! A = 0"), std::string::npos);
}
