// The six template models on the Drucker-Prager cone, from one table: the
// drained triaxial compression against the cone's closed form at two cell
// pressures, the plastic volume change of each flow, the tangent of every
// method against finite differences of the integrated stress, the tension
// branch of the explicit methods, restart records, copies, energies and the
// constructors' checks.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MaterialPoint.h"
#include "../RestartRoundTrip.h"
#include "materials/elastoplastic/DruckerPragerModels.h"

using namespace testing_ep;

namespace {

constexpr double E = 1e8, nu = 0.25, rho = 1800.0;
constexpr double lambda = E * nu / ((1 + nu) * (1 - 2 * nu)), G = E / (2 * (1 + nu));
constexpr double c = 0.816496580928;              // sqrt(2/3) of the yield function
constexpr double cExact = 0.816496580927726;      // sqrt(2/3) of the dilatancy term
constexpr double xi = 0.6, kd = 0.8;              // the non-associated flows
constexpr double K = 1000.0, pa = 1e5, n = 0.5;   // Duncan-Chang

// How each flow changes the volume on the cone (alpha = 0, stress ratio
// |s| / p = c k): tr(m) / |dev m|.
enum class Flow { Associated, Deviatoric, NonAssociated };

struct Model {
    const char* name;
    Flow flow;
    bool duncanChang;
    // k0, and the hardening moduli (zero for perfect plasticity): for the
    // linear variables H_alpha and H_k, for the Armstrong-Frederick ones ha
    // (scaled by 1e5 inside), cr and H_k.
    std::function<NDMaterialLT*(double k0, double p0, bool harden, const IntegrationSettings&)> make;
};

const std::vector<Model>& models() {
    static const std::vector<Model> table = {
        {"DruckerPragerLinearHardening", Flow::Associated, false,
         [](double k0, double p0, bool h, const IntegrationSettings& s) -> NDMaterialLT* {
             return new DruckerPragerLinearHardening(1, k0, h ? 20.0 : 0.0, h ? 5.0 : 0.0, E, nu, rho, p0, s);
         }},
        {"DruckerPragerVonMisesLinearHardening", Flow::Deviatoric, false,
         [](double k0, double p0, bool h, const IntegrationSettings& s) -> NDMaterialLT* {
             return new DruckerPragerVonMisesLinearHardening(1, k0, h ? 20.0 : 0.0, h ? 5.0 : 0.0, E, nu, rho, p0, s);
         }},
        {"DruckerPragerArmstrongFrederickLE", Flow::Associated, false,
         [](double k0, double p0, bool h, const IntegrationSettings& s) -> NDMaterialLT* {
             return new DruckerPragerArmstrongFrederickLE(1, k0, h ? 2e6 : 0.0, h ? 30.0 : 0.0, h ? 5.0 : 0.0, E, nu,
                                                          rho, p0, s);
         }},
        {"DruckerPragerNonAssociateLinearHardening", Flow::NonAssociated, false,
         [](double k0, double p0, bool h, const IntegrationSettings& s) -> NDMaterialLT* {
             return new DruckerPragerNonAssociateLinearHardening(1, k0, h ? 20.0 : 0.0, h ? 5.0 : 0.0, E, nu, rho, p0,
                                                                 xi, kd, s);
         }},
        {"DruckerPragerNonAssociateArmstrongFrederick", Flow::NonAssociated, false,
         [](double k0, double p0, bool h, const IntegrationSettings& s) -> NDMaterialLT* {
             return new DruckerPragerNonAssociateArmstrongFrederick(1, k0, h ? 2e6 : 0.0, h ? 30.0 : 0.0,
                                                                    h ? 5.0 : 0.0, E, nu, rho, p0, xi, kd, s);
         }},
        {"DruckerPragerArmstrongFrederickNE", Flow::Associated, true,
         [](double k0, double p0, bool h, const IntegrationSettings& s) -> NDMaterialLT* {
             return new DruckerPragerArmstrongFrederickNE(1, k0, h ? 2e6 : 0.0, h ? 30.0 : 0.0, h ? 5.0 : 0.0, K, pa,
                                                          n, 1e12, nu, rho, p0, s);
         }},
    };
    return table;
}

// Every model with every method.
using Case = ModelAndMethod<Model>;
std::vector<Case> allCases() { return withEachMethod(models()); }

class EachModelAndMethod : public testing::TestWithParam<Case> {};

}  // namespace

// A drained triaxial compression from the cell pressure sc, without
// hardening: the deviator q = sigma_lateral - sigma_axial stops at the cone's
// q = 3 k sc / (3 - k) (the surface q = k p on the path p = sc + q / 3), at
// both cell pressures; the plastic strain that follows changes the volume by
// tr(m) / |dev m| per unit of deviatoric plastic strain: c k for the
// associated flow, nothing for the deviatoric one and xi (c k - c' kd) for
// the non-associated one, which so dilates less than the associated flow by
// xi c' kd + (1 - xi) c k.
TEST_P(EachModelAndMethod, DrainedTriaxialReachesTheConeAndFlowsAsItsDilatancySays) {
    const Case& tc = GetParam();
    const double k0 = 0.9;
    for (double cell : {100e3, 300e3}) {
        std::unique_ptr<NDMaterialLT> m(tc.model.make(k0, cell, false, tc.method.settings));
        const double qYield = 3.0 * k0 * cell / (3.0 - k0);
        const double axialYield = qYield / E;  // about: E of the Duncan-Chang model is near E here
        Tensor2 ep0;
        for (int step = 0; step < 40; ++step) {
            ASSERT_TRUE(lateralStressStep(*m, -0.1 * axialYield, -cell, cell))
                << tc.model.name << " " << tc.method.name << " step " << step;
            if (step == 30) ep0 = elastoplastic::toTensor2(m->getPlasticStrainTensor());
        }
        const Tensor2 s = stressOf(*m);
        const double q = s[4] - s[0];
        const double tol = tc.model.duncanChang && !tc.method.consistentTangent ? 1e-4 : 1e-7;
        EXPECT_NEAR(q, qYield, tol * qYield) << tc.model.name << " " << tc.method.name << " cell " << cell;

        const Tensor2 dep = elastoplastic::toTensor2(m->getPlasticStrainTensor()) - ep0;
        const double volumetric = elastoplastic::trace(dep), deviatoric = elastoplastic::norm(elastoplastic::dev(dep));
        ASSERT_GT(deviatoric, 0.0);
        double expected = 0.0;
        switch (tc.model.flow) {
            case Flow::Associated: expected = c * k0; break;
            case Flow::Deviatoric: expected = 0.0; break;
            case Flow::NonAssociated: expected = xi * (c * k0 - cExact * kd); break;
        }
        EXPECT_NEAR(volumetric / deviatoric, expected, 1e-6) << tc.model.name << " " << tc.method.name;
    }
}

// The tangent each method leaves, against central differences of the stress
// it integrates, with hardening. The implicit methods leave the consistent
// tangent, checked from a committed plastic state. The explicit methods start
// from a stress just past the surface (no crossing to find): forward Euler
// then integrates a stress linear in the increment, whose derivative is its
// continuum tangent exactly; the sub-stepped method's mean tangent is that
// derivative to within the change of the direction over the increment (here
// 1e-3 of a yield strain).
TEST_P(EachModelAndMethod, TangentIsTheDerivativeOfTheIntegratedStress) {
    const Case& tc = GetParam();
    IntegrationSettings s = tc.method.settings;
    s.allowed_subincrement = 1.0;  // one sub-step: the tangent of the whole increment
    const double p0 = 200e3, k0 = 0.9;
    std::unique_ptr<NDMaterialLT> m(tc.model.make(k0, p0, true, s));
    const double ey = k0 * p0 / E;
    const int method = tc.method.settings.method;
    if (tc.method.consistentTangent) {
        // Past yield in triaxial compression with some shear.
        Tensor2 load = diag(-3.0 * ey, 0.5 * ey, 0.5 * ey);
        load[1] = load[3] = -0.8 * ey;
        ASSERT_EQ(step(*m, load), 0);
    } else {
        // f = 1e-9 c k0 p0 at a deviator of general direction (alpha = 0).
        Tensor2 sdir = diag(-2.0, 0.7, 1.3);
        sdir[1] = sdir[3] = -0.9;
        sdir[5] = sdir[7] = 0.4;
        const Tensor2 sigma = (c * k0 * p0 * (1.0 + 1e-9) / elastoplastic::norm(sdir)) * sdir - p0 * diag(1, 1, 1);
        m->setStressTensor(asDTensor(sigma));
    }
    Tensor2 d = diag(-0.6 * ey, 0.1 * ey, 0.05 * ey);
    d[2] = d[6] = 0.3 * ey;
    d[5] = d[7] = -0.2 * ey;
    d[1] = d[3] = -0.4 * ey;
    if (method == 4) d = 1e-3 * d;
    const double tol = method == 4 ? 2e-3 * E : 1e-5 * E;
    expectTangentIsTheDerivative(*m, d, 1e-7 * elastoplastic::norm(d), tol,
                                 std::string(tc.model.name) + " " + tc.method.name);
}

INSTANTIATE_TEST_SUITE_P(DruckerPrager, EachModelAndMethod, testing::ValuesIn(allCases()), caseName<Model>);

// The tension branch of the explicit methods: a plastic step whose elastic
// predictor has a tensile mean stress ends at zero stress with the plastic
// strain and the internal variables of the committed state, and a regular
// tangent (a tenth of the elastic stiffness), also for a uniaxial strain
// increment, whose 3 x 3 matrix is singular. The sub-stepped method goes on
// from zero stress; each sub-step cut off adds its tenth.
TEST(DruckerPragerTensionBranch, ExplicitMethodsEndAtZeroStressWithARegularTangent) {
    for (int method : {1, 4}) {
        for (const Model& model : models()) {
            if (model.duncanChang) continue;  // its stiffness vanishes with the stress
            std::unique_ptr<NDMaterialLT> m(model.make(0.9, 50e3, true, settingsFor(method)));
            const Tensor2 ep0 = elastoplastic::toTensor2(m->getPlasticStrainTensor());
            const double stretch = 10.0 * 50e3 / E;
            ASSERT_EQ(m->setTrialStrainIncr(asDTensor(diag(stretch, 0, 0))), 0) << model.name;
            expectTensorNear(stressOf(*m), Tensor2{}, 0.0, std::string(model.name) + " stress");
            expectTensorNear(elastoplastic::toTensor2(m->getPlasticStrainTensor()), ep0, 0.0, "plastic strain");
            EXPECT_EQ(m->findInternalVariable("k").values[0], 0.9) << model.name;
            const Tensor4 D = elastoplastic::toTensor4(m->getTangentTensor());
            Tensor4 expected;
            elastoplastic::isotropicStiffness(0.1 * lambda, 0.1 * G, expected);
            // Method 4: the first sub-step's predictor is already tensile, so all five are cut off.
            for (int i = 0; i < 81; ++i) EXPECT_NEAR(D.a[i], expected.a[i], 1e-9 * E) << model.name << " " << method;
        }
    }
}

// Each model's record, read into the object the broker makes for its class
// tag, gives back the trial and committed state, the variables and the flow's
// constants: both materials then integrate the next increments alike.
TEST(DruckerPragerRestart, EveryModelRoundTripsAndGoesOnAlike) {
    IntegrationSettings& process = IntegrationSettings::processDefault();
    const IntegrationSettings saved = process;
    process = settingsFor(2);
    for (const Model& model : models()) {
        std::unique_ptr<NDMaterialLT> m(model.make(0.9, 150e3, true, process));
        const double ey = 0.9 * 150e3 / E;
        Tensor2 d = diag(-3.0 * ey, 0.4 * ey, 0.4 * ey);
        d[1] = d[3] = 0.7 * ey;
        ASSERT_EQ(step(*m, d), 0) << model.name;
        ASSERT_EQ(m->setTrialStrainIncr(asDTensor(diag(-0.5 * ey, 0, 0))), 0);  // a trial state too
        std::unique_ptr<NDMaterialLT> back = restartRoundTrip(*m);
        ASSERT_NE(back, nullptr) << model.name;
        EXPECT_EQ(back->getTag(), 1);
        EXPECT_EQ(back->getRho(), rho);
        expectTensorNear(stressOf(*back), stressOf(*m), 0.0, std::string(model.name) + " trial stress");
        for (const char* name : {"alpha", "k"}) {
            const InternalVariableView x = back->findInternalVariable(name), y = m->findInternalVariable(name);
            ASSERT_TRUE(x && y) << name;
            for (int i = 0; i < x.size; ++i) EXPECT_EQ(x.values[i], y.values[i]) << model.name << " " << name;
        }
        expectTheyGoOnAlike(*m, *back, {diag(-0.7 * ey, 0.1 * ey, 0.0), diag(-1.5 * ey, 0.2 * ey, 0.3 * ey)},
                            [](NDMaterialLT& a, NDMaterialLT& b) { expectSameTrialState(a, b); });
    }
    process = saved;
}

// A copy integrates a strain history exactly as the material copied, and
// owns its state: a step of the original leaves the copy where it was.
TEST(DruckerPragerCopies, CopyIntegratesAsItsSourceAndOwnsItsState) {
    for (const Model& model : models()) {
        std::unique_ptr<NDMaterialLT> m(model.make(0.9, 100e3, true, settingsFor(5)));
        const double ey = 0.9 * 100e3 / E;
        ASSERT_EQ(step(*m, diag(-2.5 * ey, 0.3 * ey, 0.3 * ey)), 0);
        std::unique_ptr<NDMaterialLT> copy(m->getCopy());
        EXPECT_EQ(copy->getRho(), rho);
        const Tensor2 before = stressOf(*copy);
        const Tensor2 d = diag(-ey, 0.2 * ey, 0.1 * ey);
        ASSERT_EQ(step(*m, d), 0);
        expectTensorNear(stressOf(*copy), before, 0.0, std::string(model.name) + " copy untouched");
        ASSERT_EQ(step(*copy, d), 0);
        expectSameTrialState(*m, *copy);
        const Tensor2 back = diag(0.5 * ey, -0.1 * ey, 0.0);
        ASSERT_EQ(step(*m, back), 0);
        ASSERT_EQ(step(*copy, back), 0);
        expectSameTrialState(*m, *copy);
    }
}

// The initial pressure, the first tangent of each elasticity (Duncan-Chang's
// Young's modulus at the pressure p0 is K pa (p0 / pa)^n), the moduli each
// model reports, the check of the hardening moduli and the printouts.
TEST(DruckerPragerConstruction, InitialStateModuliChecksAndPrintouts) {
    for (const Model& model : models()) {
        std::unique_ptr<NDMaterialLT> m(model.make(0.9, 100.0e3, false, settingsFor(2)));
        expectTensorNear(stressOf(*m), diag(-100e3, -100e3, -100e3), 0.0, model.name);
        const Tensor4 D = elastoplastic::toTensor4(m->getTangentTensor());
        const double young = model.duncanChang ? K * pa * std::pow(100e3 / pa, n) : E;
        EXPECT_NEAR(D(1, 1), young / (2 * (1 + nu)), 1e-9 * young) << model.name;
    }
    DruckerPragerNonAssociateLinearHardening linear(1, 0.9, 20.0, 5.0, E, nu, rho, 0.0, xi, kd);
    EXPECT_EQ(linear.getLinearH_alpha(), 20.0);
    EXPECT_EQ(linear.getLinearH_k(), 5.0);
    EXPECT_EQ(linear.getAF_ha(), 0.0);
    DruckerPragerNonAssociateArmstrongFrederick af(1, 0.9, 2e6, 30.0, 5.0, E, nu, rho, 0.0, xi, kd);
    EXPECT_EQ(af.getLinearH_alpha(), 0.0);
    EXPECT_EQ(af.getLinearH_k(), 5.0);
    EXPECT_EQ(af.getAF_ha(), 2e6);

    const std::string message = "User's Hardening Parameters should be greater than 0!\n";
    EXPECT_EQ(capture([] { DruckerPragerLinearHardening m(1, 0.9, -1.0, 0.0, E, nu, rho, 0.0); }), message);
    EXPECT_EQ(capture([] { DruckerPragerVonMisesLinearHardening m(1, 0.9, 1.0, -1.0, E, nu, rho, 0.0); }), message);
    EXPECT_EQ(capture([] { DruckerPragerArmstrongFrederickLE m(1, 0.9, std::nan(""), 1.0, 0.0, E, nu, rho, 0.0); }),
              message);
    EXPECT_EQ(capture([] { DruckerPragerArmstrongFrederickNE m(1, 0.9, 0.0, -1.0, -5.0, K, pa, n, 0, nu, rho, 0); }),
              message);
    // cr, xi and kd take no part in the check; zero moduli are perfect plasticity.
    EXPECT_EQ(capture([] { DruckerPragerNonAssociateArmstrongFrederick m(1, 0.9, 0, -1, 0, E, nu, rho, 0, -1, 0); }),
              "");
    EXPECT_EQ(capture([] { DruckerPragerNonAssociateLinearHardening m(1, 0.9, 0, 0, E, nu, rho, 0, 0, 0); }), "");

    auto printed = [](NDMaterialLT& m) {
        std::ostringstream s;
        m.Print(s);
        return s.str();
    };
    DruckerPragerLinearHardening a(7, 0.9, 0, 0, E, nu, rho, 0);
    EXPECT_EQ(printed(a), "DruckerPragerLinearHardening\n\ttag: 7\n");
    DruckerPragerArmstrongFrederickLE b(7, 0.9, 0, 0, 0, E, nu, rho, 0);
    EXPECT_EQ(printed(b), "DruckerPragerArmstrongFrederickLE\n\tTag: 7\n Please Implement Me !!! \n");
    DruckerPragerVonMisesLinearHardening v(7, 0.9, 0, 0, E, nu, rho, 0);
    EXPECT_EQ(printed(v), "DruckerPragerVonMisesLinearHardening\n\tTag: 7\n Please Implement Me !!! \n");
}

// The cone's energy split: it stores nothing, and its whole plastic work
// (the trapezoid over the step's multiplier of the work rate sigma : m
// where the step leaves the cone and at its end; the second step starts on
// the cone and loads on, so it leaves it at its start) is dissipated. Before,
// the hardening's energy weighted by the step's mean pressure pm and the
// plastic volume change's work -pm tr(d eps_p) were counted as stored: more
// than the plastic work done, the dissipation then below 0.
TEST(DruckerPragerEnergy, TheConeStoresNothingAndDissipatesItsPlasticWork) {
    struct Split {
        const char* name;
        std::function<NDMaterialLT*()> make;
        // The flow direction at a stress, with the trial internal values.
        std::function<Tensor2(NDMaterialLT&, const Tensor2&)> flow;
    };
    auto flowOf = []<class M>(M*) {
        return [](NDMaterialLT& m, const Tensor2& sigma) {
            Tensor2 f;
            dynamic_cast<M&>(m).components().flowDirection(sigma, f);
            return f;
        };
    };
    const Split splits[] = {
        {"linear",
         [] { return new DruckerPragerNonAssociateLinearHardening(1, 0.9, 20.0, 5.0, E, nu, rho, 1e5, xi, kd,
                                                                  settingsFor(2)); },
         flowOf(static_cast<DruckerPragerNonAssociateLinearHardening*>(nullptr))},
        {"Armstrong-Frederick",
         [] { return new DruckerPragerArmstrongFrederickLE(1, 0.9, 2e6, 30.0, 5.0, E, nu, rho, 1e5, settingsFor(2)); },
         flowOf(static_cast<DruckerPragerArmstrongFrederickLE*>(nullptr))},
    };
    for (const Split& sp : splits) {
        std::unique_ptr<NDMaterialLT> m(sp.make());
        const double ey = 0.9e5 / E;
        ASSERT_EQ(step(*m, diag(-3 * ey, 0.5 * ey, 0.5 * ey)), 0);
        const Tensor2 s0 = stressOf(*m), ep0 = elastoplastic::toTensor2(m->getPlasticStrainTensor());
        const Tensor2 m0 = sp.flow(*m, s0);
        const double kc = m->findInternalVariable("k").values[0];
        Tensor2 d = diag(-2 * ey, 0.3 * ey, 0.4 * ey);
        d[1] = d[3] = 0.5 * ey;
        ASSERT_EQ(step(*m, d), 0);
        // The step hardens the cone.
        ASSERT_GT(m->findInternalVariable("k").values[0], kc);
        const Tensor2 dep = elastoplastic::toTensor2(m->getPlasticStrainTensor()) - ep0;
        const Tensor2 mEnd = sp.flow(*m, stressOf(*m));
        const double dl = elastoplastic::dot(dep, mEnd) / elastoplastic::dot(mEnd, mEnd);
        const double work = 0.5 * (elastoplastic::dot(stressOf(*m), dep) + dl * elastoplastic::dot(s0, m0));
        // The round-off of the step's work (its plastic work may be near 0).
        const double scale = 1e-9 * std::fabs(elastoplastic::dot(stressOf(*m), d));
        EXPECT_EQ(m->getEnergyDensity_PF_Incr(), 0.0) << sp.name;
        EXPECT_NEAR(m->getEnergyDensity_PD_Incr(), work, scale) << sp.name;
        EXPECT_NEAR(m->getEnergyDensity_SE_Incr(), elastoplastic::dot(0.5 * (stressOf(*m) + s0), d - dep), scale)
            << sp.name;
    }
}

namespace {

// The tension treatment of one model class, called on a material of it.
template <class M>
int treat(NDMaterialLT& m, const Tensor2& depsilon, const Tensor2& sigma, const Tensor4& C, bool& applied) {
    DTensor4 stiffness(3, 3, 3, 3, 0.0);
    elastoplastic::store(C, stiffness);
    return dynamic_cast<M&>(m).pre_integration_callback(asDTensor(depsilon), asDTensor(diag(7, 8, 9)),
                                                        asDTensor(sigma), stiffness, 3.5, -2.0, applied);
}

Tensor2 backStress(const NDMaterialLT& m) {
    Tensor2 a;
    for (int i = 0; i < 9; ++i) a[i] = m.findInternalVariable("alpha").values[i];
    return a;
}

}  // namespace

// The tension treatment a caller may apply to a trial state (no integration
// calls it), of each model's kind, with the isotropic stiffness of lambda = 1
// and G = 1. A mean tension (sigma = delta) makes the trial stress -0.1 delta
// and the tangent the stiffness with G / 10000 in place of G (lambda + 2G /
// 10000 on 0000, lambda on 0011, G / 10000 on the twelve shear entries; 5003:
// every entry times 1e-4); 5001 and 5003 keep the plastic strain and the back
// stress, the others take the committed plastic strain plus the increment and
// a zero back stress, whose committed value stays. No mean tension (sigma =
// 0, -delta, a mean that is not a number) changes nothing.
TEST(DruckerPragerTensionCallback, ActsOnAMeanTensionAsEachModelsKindSays) {
    enum Kind { Softened, Flowed, Scaled };
    using Treat = int (*)(NDMaterialLT&, const Tensor2&, const Tensor2&, const Tensor4&, bool&);
    const std::vector<std::pair<Kind, Treat>> kinds = {
        {Softened, treat<DruckerPragerLinearHardening>},        {Scaled, treat<DruckerPragerVonMisesLinearHardening>},
        {Flowed, treat<DruckerPragerArmstrongFrederickLE>},    {Flowed, treat<DruckerPragerNonAssociateLinearHardening>},
        {Flowed, treat<DruckerPragerNonAssociateArmstrongFrederick>}, {Flowed, treat<DruckerPragerArmstrongFrederickNE>}};
    ASSERT_EQ(kinds.size(), models().size());
    Tensor4 C;
    elastoplastic::isotropicStiffness(1.0, 1.0, C);
    Tensor2 de = diag(1e-4, -2e-4, 3e-4);
    de[1] = de[3] = 5e-5;
    for (size_t c = 0; c < kinds.size(); ++c) {
        const Model& model = models()[c];
        const Kind kind = kinds[c].first;
        // A plastic state with a back stress, committed, and a trial beyond it.
        std::unique_ptr<NDMaterialLT> m(model.make(0.9, 200e3, true, settingsFor(2)));
        const double ey = 0.9 * 200e3 / E;
        Tensor2 load = diag(-3.0 * ey, 0.5 * ey, 0.5 * ey);
        load[1] = load[3] = -0.8 * ey;
        ASSERT_EQ(step(*m, load), 0) << model.name;
        const Tensor2 alphaC = backStress(*m), epC = elastoplastic::toTensor2(m->getPlasticStrainTensor());
        ASSERT_GT(elastoplastic::norm(alphaC), 0.0) << model.name;
        ASSERT_EQ(m->setTrialStrainIncr(asDTensor(0.5 * load)), 0) << model.name;
        const Tensor2 s0 = stressOf(*m), ep0 = elastoplastic::toTensor2(m->getPlasticStrainTensor()),
                      a0 = backStress(*m);
        const Tensor4 T0 = elastoplastic::toTensor4(m->getTangentTensor());

        for (const Tensor2& none : {Tensor2{}, diag(-1, -1, -1), diag(NAN, 0, 0)}) {
            bool applied = true;
            EXPECT_EQ(kinds[c].second(*m, de, none, C, applied), 0);
            EXPECT_FALSE(applied) << model.name;
            expectTensorNear(stressOf(*m), s0, 0.0, std::string(model.name) + " stress untouched");
            expectTensorNear(elastoplastic::toTensor2(m->getPlasticStrainTensor()), ep0, 0.0, "plastic strain untouched");
            expectTensorNear(backStress(*m), a0, 0.0, "back stress untouched");
            EXPECT_EQ(elastoplastic::toTensor4(m->getTangentTensor()).a[0], T0.a[0]);
        }

        bool applied = false;
        EXPECT_EQ(kinds[c].second(*m, de, diag(1, 1, 1), C, applied), 0);
        EXPECT_TRUE(applied) << model.name;
        expectTensorNear(stressOf(*m), diag(-0.1, -0.1, -0.1), 0.0, std::string(model.name) + " trial stress");
        const Tensor4 T = elastoplastic::toTensor4(m->getTangentTensor());
        for (int r = 0; r < 9; ++r)
            for (int s = 0; s < 9; ++s) {
                const int i = r / 3, j = r % 3, k = s / 3, l = s % 3;
                double expected = (i == j && k == l ? 1.0 : 0.0);                      // lambda
                const double shear = (i == k && j == l ? 1.0 : 0.0) + (i == l && j == k ? 1.0 : 0.0);
                expected += (kind == Scaled ? 1.0 : 1e-4) * shear;                    // G or G / 10000
                if (kind == Scaled) expected *= 1e-4;
                EXPECT_NEAR(T(r, s), expected, 1e-15) << model.name << " (" << i << j << k << l << ")";
            }
        if (kind == Flowed) {
            expectTensorNear(elastoplastic::toTensor2(m->getPlasticStrainTensor()), epC + de, 1e-18,
                             std::string(model.name) + " plastic strain");
            expectTensorNear(backStress(*m), Tensor2{}, 0.0, "back stress");
        } else {
            expectTensorNear(elastoplastic::toTensor2(m->getPlasticStrainTensor()), ep0, 0.0,
                             std::string(model.name) + " plastic strain kept");
            expectTensorNear(backStress(*m), a0, 0.0, "back stress kept");
        }
        // The committed back stress stays.
        m->revertToLastCommit();
        expectTensorNear(backStress(*m), alphaC, 0.0, std::string(model.name) + " committed back stress");
    }
}
