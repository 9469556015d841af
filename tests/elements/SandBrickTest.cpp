// One eight-node brick of SANISAND 2004 sand, strained uniformly through its
// nodes as the brick's own Gauss points see it: a drained triaxial
// compression of a dense and of a loose sand ends at the critical state, and
// an undrained cyclic simple shear (no volume change) lowers the mean
// effective stress cycle by cycle.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BrickModel.h"
#include "materials/elastoplastic/SANISAND2004Independent.h"
#include "materials/elastoplastic/SmallTensors.h"

namespace {

using elastoplastic::Tensor2;

constexpr double Pat = 101e3, Mc = 1.25, lambda_c = 0.019, ec_ref = 0.934, xi = 0.7;

double criticalVoidRatio(double p) { return ec_ref - lambda_c * std::pow(p / Pat, xi); }

struct SandBrick {
    SandBrick(double e0, double p0, int method)
        : settings(makeSettings(method)),
          material(1, 2000.0, p0, 125, Pat, 0.05, 7.05, 0.968, 0.712 * Mc, Mc, ec_ref, lambda_c, xi, 1.1, 0.704, 600,
                   4, 3.5, 0.01, e0, 100.0, settings) {
        const Coords8 x = naturalCube();
        std::array<int, 8> tags{};
        for (int a = 0; a < 8; ++a) {
            tags[a] = 101 + a;
            domain.addNode(new Node(tags[a], 3, x[a][0], x[a][1], x[a][2]));
        }
        brick = new EightNodeBrick(1, tags, &material);
        domain.addElement(brick);
    }

    static IntegrationSettings makeSettings(int method) {
        IntegrationSettings s;
        s.method = method;
        s.f_relative_tol = s.stress_relative_tol = 1e-10;
        s.n_max_iterations = method == 4 ? 10 : 30;
        return s;
    }

    // Total strain eps (from the initial state) as node displacements u = eps x.
    bool strain(const Tensor2& eps) {
        for (int a = 0; a < 8; ++a) {
            Node* node = domain.getNode(101 + a);
            const Vector& x = node->getCrds();
            Vector d(3);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) d(i) += eps[3 * i + j] * x(j);
            node->setTrialDisp(d);
        }
        return brick->update() == 0;
    }
    Tensor2 stress(int g = 0) const { return elastoplastic::toTensor2(brick->pointMaterial(g).getStressTensor()); }
    double voidRatio() const { return brick->pointMaterial(0).findInternalVariable("e").values[0]; }
    void commit() {
        for (int a = 0; a < 8; ++a) domain.getNode(101 + a)->commitState();
        brick->commitState();
    }

    // One drained triaxial step: the axial strain eps_22 moves by d with the
    // lateral stresses held at -p0 (Newton's method on the lateral strain
    // with the Gauss point's tangent).
    bool triaxialStep(double d, double p0) {
        eps[8] += d;
        double lateral = eps[0];
        for (int iter = 0; iter < 30; ++iter) {
            eps[0] = eps[4] = lateral;
            if (!strain(eps)) return false;
            const double r = stress()[0] + p0;
            if (std::fabs(r) < 1e-7 * p0) {
                commit();
                return true;
            }
            const DTensor4& D = brick->pointMaterial(0).getTangentTensor();
            lateral -= r / (D(0, 0, 0, 0) + D(0, 0, 1, 1));
        }
        return false;
    }

    IntegrationSettings settings;
    Domain domain;
    SANISAND2004Independent material;
    EightNodeBrick* brick = nullptr;
    Tensor2 eps;
};

}  // namespace

// Dense (e0 = 0.75) and loose (e0 = 0.95) Toyoura sand under 100 kPa: both end
// at q/p = Mc with the void ratio at the critical void ratio of their final
// pressure; the dense one first contracts and then dilates past its phase
// transformation, the loose one only contracts.
TEST(SandBrick, DrainedTriaxialCompressionReachesTheCriticalState) {
    const double p0 = 100e3;
    for (double e0 : {0.75, 0.95}) {
        SandBrick sample(e0, p0, 2);
        std::vector<double> e{e0};
        for (int i = 0; i < 2500; ++i) {
            ASSERT_TRUE(sample.triaxialStep(-2e-4, p0)) << "e0 = " << e0 << ", step " << i;
            e.push_back(sample.voidRatio());
        }
        // Every Gauss point carries the same state.
        for (int g = 1; g < 8; ++g)
            for (int k = 0; k < 9; ++k) EXPECT_NEAR(sample.stress(g)[k], sample.stress(0)[k], 1e-6 * p0);
        const Tensor2 s = sample.stress();
        const double p = elastoplastic::pressure(s), q = s[0] - s[8];
        EXPECT_NEAR(q / p, Mc, 0.01) << "e0 = " << e0;
        EXPECT_NEAR(p, 3.0 * p0 / (3.0 - Mc), 0.01 * p0) << "drained path: p = p0 + q / 3";
        EXPECT_NEAR(e.back(), criticalVoidRatio(p), 0.005) << "e0 = " << e0;
        const double eMin = *std::min_element(e.begin(), e.end());
        if (e0 < criticalVoidRatio(p0)) {
            EXPECT_LT(eMin, e0 - 1e-3) << "the dense sand contracts first";
            EXPECT_GT(e.back(), e0 + 0.05) << "then dilates";
        } else {
            EXPECT_LT(e.back(), e0 - 0.02) << "the loose sand contracts";
            for (size_t i = 1; i < e.size(); ++i) ASSERT_LE(e[i], e[i - 1] + 1e-12) << "and never dilates";
        }
    }
}

// Undrained cyclic simple shear of a loose sand at constant volume (every
// normal strain held at zero): the mean effective stress at the end of each
// cycle is lower than at the end of the one before, and the void ratio stays.
TEST(SandBrick, UndrainedCyclicShearLowersTheMeanEffectiveStress) {
    const double p0 = 100e3;
    SandBrick sample(0.90, p0, 4);
    const double amplitude = 1e-3;  // eps_02, half the engineering shear strain
    const int quarter = 50;
    double previous = p0;
    for (int cycle = 0; cycle < 5; ++cycle) {
        for (int i = 0; i < 4 * quarter; ++i) {
            const double phase = (i < quarter || i >= 3 * quarter) ? 1.0 : -1.0;
            sample.eps[2] = sample.eps[6] = sample.eps[2] + phase * amplitude / quarter;
            ASSERT_TRUE(sample.strain(sample.eps)) << "cycle " << cycle << " step " << i;
            sample.commit();
        }
        const double p = elastoplastic::pressure(sample.stress());
        EXPECT_LT(p, previous - 0.01 * p0) << "cycle " << cycle;
        EXPECT_GT(p, 0.0);
        previous = p;
        EXPECT_NEAR(sample.voidRatio(), 0.90, 1e-12);
    }
}
