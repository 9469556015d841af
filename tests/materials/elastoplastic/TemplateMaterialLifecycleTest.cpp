// The template material's contract: dispatch and its refusals, failures that
// leave the committed state untouched, commit / revert / revertToStart /
// getCopy, one tangent per object, energy increments and the restart record.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>

#include "MaterialPoint.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "materials/elastoplastic/VonMisesLinearHardening.h"

using namespace testing_ep;

namespace {

constexpr double E = 200e3;
constexpr double nu = 0.25;  // lambda = G = 80e3
constexpr double G = E / (2.0 * (1.0 + nu));
constexpr double k0 = 200.0;

Tensor2 axial(double e) {
    Tensor2 t;
    t[0] = e;
    return t;
}

Tensor4 elastic() {
    Tensor4 Ee;
    elastoplastic::isotropicStiffness(80e3, 80e3, Ee);
    return Ee;
}

}  // namespace

// Method values the dispatch refuses, and settings a method cannot run with,
// each with its message and -1, the trial state staying committed.
TEST(TemplateMaterial, RefusedMethodsAndSettingsReturnMinusOneWithTheirMessage) {
    struct Case {
        const char* what;
        IntegrationSettings settings;
        const char* message;
    };
    IntegrationSettings start;  // every setting at its start value
    IntegrationSettings be = settingsFor(2);
    be.n_max_iterations = 0;
    IntegrationSettings tol = settingsFor(5);
    tol.stress_relative_tol = -1.0;
    IntegrationSettings fes = settingsFor(4);
    fes.n_max_iterations = 0;
    IntegrationSettings bes = settingsFor(3);
    bes.allowed_subincrement = 0.0;
    IntegrationSettings six = settingsFor(2);
    six.method = 6;
    IntegrationSettings negative = settingsFor(2);
    negative.method = -1;
    // Each message names the material and the statement that supplies what
    // is missing.
    const Case cases[] = {
        {"method not set", start,
         " material 1: Integration method not set: no constitutive integration "
         "algorithm has been chosen. Choose one before the analysis with the statement define NDMaterial constitutive "
         "integration algorithm ..., for example: define NDMaterial constitutive integration algorithm Forward_Euler; "
         "(this material takes Forward_Euler, Backward_Euler, Backward_Euler_Subincrement, "
         "Forward_Euler_Subincrement and Backward_Euler_LineSearch)."},
        {"implicit without iterations", be,
         "Integration method not set: Backward_Euler needs tolerances of at least 0 and an iteration limit of at "
         "least 1 (it has yield_function_relative_tolerance 1e-10, stress_relative_tolerance 1e-10, "
         "maximum_iterations 0); give the statement define NDMaterial constitutive integration algorithm "
         "Backward_Euler yield_function_relative_tolerance = ... stress_relative_tolerance = ... maximum_iterations "
         "= ...;"},
        {"implicit with a negative tolerance", tol,
         "Backward_Euler_LineSearch needs tolerances of at least 0 and an iteration limit of at least 1"},
        {"no sub-increments", fes,
         "Forward_Euler_Subincrement needs at least one sub-increment (it has 0); give the statement define "
         "NDMaterial constitutive integration algorithm Forward_Euler_Subincrement number_of_subincrements = ...;"},
        {"no allowed sub-increment", bes,
         "Backward_Euler_Subincrement needs a positive allowed_subincrement_strain (it has 0); give the statement "
         "define NDMaterial constitutive integration algorithm Backward_Euler_Subincrement"},
        {"method 6", six,
         " material 1: Integration method not available: this material does "
         "not integrate with method 6. It takes Forward_Euler, Backward_Euler,"},
        {"method -1", negative, "Integration method not available: this material does not integrate with method -1"},
    };
    for (const Case& c : cases) {
        VonMisesLinearHardening m(1, k0, 0.0, 0.0, E, nu, 0.0, c.settings);
        int rc = 0;
        const std::string out = capture([&] { rc = m.setTrialStrainIncr(asDTensor(axial(1e-4))); });
        EXPECT_EQ(rc, -1) << c.what;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        // The material is named by its type and number, not by a class's method.
        EXPECT_EQ(out.find("::"), std::string::npos) << c.what << ": " << out;
        expectTensorNear(stressOf(m), Tensor2{}, 0.0, c.what);
    }
}

// A plastic step that cannot converge within the iteration limit (here: to
// tolerances of zero) fails with the report and -1; the committed state and
// the trial state stay at the committed values.
TEST(TemplateMaterial, FailedIntegrationLeavesTheCommittedStateUntouched) {
    IntegrationSettings tight = settingsFor(2, 3);
    tight.f_relative_tol = 0.0;
    tight.stress_relative_tol = 0.0;
    VonMisesLinearHardening m(1, k0, 3000.0, 4000.0, E, nu, 0.0, tight);
    ASSERT_EQ(step(m, axial(0.5 * k0 / E)), 0);  // elastic
    const Tensor2 committed = stressOf(m);
    Tensor2 d = axial(3.0 * k0 / E);
    d[1] = d[3] = 2.0 * k0 / E;
    int rc = 0;
    const std::string out = capture([&] { rc = m.setTrialStrainIncr(asDTensor(d)); });
    ASSERT_EQ(rc, -1);
    EXPECT_NE(out.find("The constitutive level cannot converge to the tolerance. "), std::string::npos) << out;
    EXPECT_NE(out.find(" stress_relative_error = "), std::string::npos);
    expectTensorNear(stressOf(m), committed, 0.0, "trial stress after the failure");
    expectTensorNear(m.committedStress(), committed, 0.0, "committed stress");
    expectTensorNear(elastoplastic::toTensor2(m.getPlasticStrainTensor()), Tensor2{}, 0.0, "plastic strain");
    EXPECT_EQ(m.findInternalVariable("k").values[0], k0);
    m.commitState();
    expectTensorNear(m.committedStress(), committed, 0.0, "committed after committing the failed trial");

    // The limit counts iterations: a step needing exactly n iterations
    // succeeds with the limit n.
    const IntegrationSettings loose = settingsFor(2, 50);
    VonMisesLinearHardening probe(2, k0, 3000.0, 4000.0, E, nu, 0.0, loose);
    ASSERT_EQ(step(probe, axial(0.5 * k0 / E)), 0);
    ASSERT_EQ(probe.setTrialStrainIncr(asDTensor(d)), 0);
    const int needed = probe.lastIntegration().iterations;
    ASSERT_GE(needed, 1);
    const IntegrationSettings exact = settingsFor(2, needed);
    VonMisesLinearHardening enough(3, k0, 3000.0, 4000.0, E, nu, 0.0, exact);
    ASSERT_EQ(step(enough, axial(0.5 * k0 / E)), 0);
    EXPECT_EQ(enough.setTrialStrainIncr(asDTensor(d)), 0);
    expectTensorNear(stressOf(enough), stressOf(probe), 1e-9 * k0, "limit equal to the iterations needed");
}

// A step that just crosses the yield surface: the predictor's yield value is
// so small that the yield value of the returned stress, at the rounding level
// of the stress, is not small beside it; the step converges all the same.
TEST(TemplateMaterial, StepJustPastYieldConverges) {
    for (int method : {2, 3, 5}) {
        const IntegrationSettings s = settingsFor(method);
        VonMisesLinearHardening m(1, k0, 3000.0, 4000.0, E, nu, 0.0, s);
        const double yieldStrain = k0 / (2.0 * G);  // uniaxial strain: q = 2 G eps
        ASSERT_EQ(step(m, axial(0.999999 * yieldStrain)), 0);
        Tensor2 d = axial(2e-6 * yieldStrain);
        d[1] = d[3] = 1e-7 * yieldStrain;
        EXPECT_EQ(m.setTrialStrainIncr(asDTensor(d)), 0) << method;
        EXPECT_GT(m.lastIntegration().substeps, 0) << method;
    }
}

// Trial increments replace each other; revert restores the committed state;
// an increment that is zero after a moved trial brings the trial state back
// to the committed state (not the earlier trial's stress).
TEST(TemplateMaterial, TrialsReplaceEachOtherAndRevertRestores) {
    const IntegrationSettings s = settingsFor(2);
    VonMisesLinearHardening m(1, k0, 1000.0, 1000.0, E, nu, 0.0, s);
    ASSERT_EQ(step(m, axial(2.0 * k0 / E)), 0);
    const Tensor2 committed = stressOf(m);
    const double kCommitted = m.findInternalVariable("k").values[0];
    ASSERT_GT(kCommitted, k0);

    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(axial(3.0 * k0 / E))), 0);
    const Tensor2 big = stressOf(m);
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(axial(1.0 * k0 / E))), 0);
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(axial(3.0 * k0 / E))), 0);
    expectTensorNear(stressOf(m), big, 1e-9 * k0, "the same increment again");

    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(axial(1e-17))), 0);
    expectTensorNear(stressOf(m), committed, 0.0, "zero increment after a moved trial");
    EXPECT_EQ(m.findInternalVariable("k").values[0], kCommitted);

    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(axial(3.0 * k0 / E))), 0);
    EXPECT_EQ(m.revertToLastCommit(), 0);
    expectTensorNear(stressOf(m), committed, 0.0, "after revert");
    EXPECT_EQ(m.findInternalVariable("k").values[0], kCommitted);
    expectTensorNear(elastoplastic::toTensor2(m.getStrainTensor()), m.committedStrain(), 0.0, "strain after revert");

    // setTrialStrain takes the total strain.
    Tensor2 total = m.committedStrain();
    total[0] += 3.0 * k0 / E;
    ASSERT_EQ(m.setTrialStrain(asDTensor(total)), 0);
    expectTensorNear(stressOf(m), big, 1e-9 * k0, "total strain");
}

// A revert brings back the tangent of the last commit, bit for bit, whatever
// the trial's (a restart record written after a failed step holds it); the
// initial tangent is the elastic one at the committed stress.
TEST(TemplateMaterial, RevertBringsBackTheTangentOfTheLastCommit) {
    const IntegrationSettings s = settingsFor(2);
    VonMisesLinearHardening m(1, k0, 1000.0, 1000.0, E, nu, 0.0, s);
    auto tangentOf = [](const NDMaterialLT& x) { return elastoplastic::toTensor4(x.getTangentTensor()); };
    auto expectSame = [](const Tensor4& a, const Tensor4& b, const char* what) {
        for (int i = 0; i < 81; ++i) ASSERT_EQ(a.a[i], b.a[i]) << what << ", component " << i;
    };
    ASSERT_EQ(step(m, axial(0.5 * k0 / E)), 0);  // elastic
    expectSame(tangentOf(m), elastic(), "elastic commit");
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(axial(3.0 * k0 / E))), 0);  // a plastic trial
    ASSERT_LT(tangentOf(m)(0, 0), 0.9 * elastic()(0, 0));
    ASSERT_EQ(m.revertToLastCommit(), 0);
    expectSame(tangentOf(m), elastic(), "reverted to the elastic commit");

    ASSERT_EQ(step(m, axial(3.0 * k0 / E)), 0);  // plastic
    const Tensor4 committed = tangentOf(m);
    ASSERT_LT(committed(0, 0), 0.9 * elastic()(0, 0));
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(axial(-0.5 * k0 / E))), 0);  // an elastic unloading trial
    expectSame(tangentOf(m), elastic(), "unloading trial");
    ASSERT_EQ(m.revertToLastCommit(), 0);
    expectSame(tangentOf(m), committed, "reverted to the plastic commit");

    DTensor4 initial(3, 3, 3, 3, 0.0);
    m.initialTangentTensor(initial);
    expectSame(elastoplastic::toTensor4(initial), elastic(), "initial tangent of the yielded point");
}

// Every object keeps its own tangent; revertToStart sets the state back to
// the start (no stress, no back stress, the initial radius) with the elastic
// tangent; a copy has the same state, an elastic first tangent and no energy
// increments, and evolves on its own.
TEST(TemplateMaterial, TangentsCopiesAndRevertToStart) {
    const IntegrationSettings s = settingsFor(2);
    VonMisesLinearHardening a(7, k0, 1000.0, 2000.0, E, nu, 1800.0, s);
    std::unique_ptr<NDMaterialLT> b(a.getCopy());
    expectTensorNear(elastoplastic::toTensor2(a.getStressTensor()), Tensor2{}, 0.0, "new material");
    EXPECT_EQ(elastoplastic::toTensor4(a.getTangentTensor()).a[0], elastic().a[0]);

    ASSERT_EQ(step(a, axial(3.0 * k0 / E)), 0);                      // plastic
    ASSERT_EQ(b->setTrialStrainIncr(asDTensor(axial(0.1 * k0 / E))), 0);  // elastic
    const Tensor4 Da = elastoplastic::toTensor4(a.getTangentTensor());
    const Tensor4 Db = elastoplastic::toTensor4(b->getTangentTensor());
    EXPECT_LT(Da(0, 0), 0.9 * elastic()(0, 0));
    EXPECT_EQ(Db(0, 0), elastic()(0, 0));

    std::unique_ptr<NDMaterialLT> copy(a.getCopy());
    auto* c = dynamic_cast<VonMisesLinearHardening*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getTag(), 7);
    EXPECT_EQ(c->getRho(), 1800.0);
    EXPECT_EQ(c->getLinearH_k(), 2000.0);
    EXPECT_EQ(c->getLinearH_alpha(), 1000.0);
    expectTensorNear(stressOf(*c), stressOf(a), 0.0, "copy stress");
    expectTensorNear(c->committedStress(), a.committedStress(), 0.0, "copy committed stress");
    expectTensorNear(elastoplastic::toTensor2(c->getPlasticStrainTensor()),
                     elastoplastic::toTensor2(a.getPlasticStrainTensor()), 0.0, "copy plastic strain");
    EXPECT_EQ(c->findInternalVariable("k").values[0], a.findInternalVariable("k").values[0]);
    EXPECT_EQ(c->findInternalVariable("alpha").values[0], a.findInternalVariable("alpha").values[0]);
    EXPECT_EQ(c->getEnergyDensity_PD_Incr(), 0.0);
    EXPECT_NE(a.getEnergyDensity_PD_Incr(), 0.0);
    EXPECT_EQ(elastoplastic::toTensor4(c->getTangentTensor())(0, 0), elastic()(0, 0));
    ASSERT_EQ(step(*c, axial(2.0 * k0 / E)), 0);
    EXPECT_NE(stressOf(*c)[0], stressOf(a)[0]);

    EXPECT_EQ(a.revertToStart(), 0);
    expectTensorNear(stressOf(a), Tensor2{}, 0.0, "stress after revertToStart");
    expectTensorNear(a.committedStress(), Tensor2{}, 0.0, "committed stress after revertToStart");
    expectTensorNear(elastoplastic::toTensor2(a.getPlasticStrainTensor()), Tensor2{}, 0.0, "plastic strain");
    EXPECT_EQ(a.findInternalVariable("alpha").values[0], 0.0);
    EXPECT_EQ(a.findInternalVariable("k").values[0], k0);
    EXPECT_EQ(a.getEnergyDensity_PD_Incr(), 0.0);
    EXPECT_EQ(elastoplastic::toTensor4(a.getTangentTensor())(0, 0), elastic()(0, 0));
    // The copy made of the yielded material goes back to the same start.
    EXPECT_EQ(c->revertToStart(), 0);
    expectTensorNear(stressOf(*c), Tensor2{}, 0.0, "the copy's stress after revertToStart");
    EXPECT_EQ(c->findInternalVariable("k").values[0], k0);
}

// A stress imposed on the material (the initial stress a material-point test
// starts from) is its start: after yielding from it, revertToStart brings
// that stress back, with the internal variables it had.
TEST(TemplateMaterial, RevertToStartBringsBackAnImposedStress) {
    const IntegrationSettings s = settingsFor(2);
    VonMisesLinearHardening m(7, k0, 1000.0, 2000.0, E, nu, 0.0, s);
    Tensor2 imposed;
    imposed[0] = imposed[4] = imposed[8] = -300.0;
    imposed[1] = imposed[3] = 20.0;
    m.setStressTensor(asDTensor(imposed));
    ASSERT_EQ(step(m, axial(3.0 * k0 / E)), 0);
    ASSERT_NE(elastoplastic::norm(elastoplastic::toTensor2(m.getPlasticStrainTensor())), 0.0) << "not plastic";
    ASSERT_EQ(m.revertToStart(), 0);
    expectTensorNear(stressOf(m), imposed, 0.0, "stress after revertToStart");
    expectTensorNear(elastoplastic::toTensor2(m.getPlasticStrainTensor()), Tensor2{}, 0.0, "plastic strain");
    EXPECT_EQ(m.findInternalVariable("alpha").values[0], 0.0);
    EXPECT_EQ(m.findInternalVariable("k").values[0], k0);
}

TEST(TemplateMaterial, BadHardeningModuliAreReportedAndTheMaterialBuilt) {
    std::string out = capture([] { VonMisesLinearHardening m(1, 100.0, -5.0, 10.0, 2e8, 0.3, 2000.0); });
    EXPECT_EQ(out, "User's Hardening Parameters should be greater than 0!\n");
    out = capture([] { VonMisesLinearHardening m(1, 100.0, 0.0, std::nan(""), 2e8, 0.3, 2000.0); });
    EXPECT_EQ(out, "User's Hardening Parameters should be greater than 0!\n");
    out = capture([] { VonMisesLinearHardening m(1, 100.0, 0.0, 0.0, 2e8, 0.3, 2000.0); });
    EXPECT_EQ(out, "");
}

// Energy densities of committed steps: an elastic step stores
// 1/2 (sigma + sigma_c) : d eps; without hardening the whole plastic work is
// dissipated, the plastic work the trapezoid over the step's multiplier of
// the work rate sigma : n where the step leaves the yield surface and at its
// end (without hardening, on a straight strain path, both have the deviator
// of the surface; a step that starts on the surface and loads on leaves it
// at its start);
// with hardening the free energy is what the hardening stores,
// ((k - k0)^2 - (k_c - k0)^2) / (2 H_k) (k0 the yield radius it starts at) plus
// (alpha:alpha - alpha_c:alpha_c) / (2 H_alpha), and the dissipation is the
// plastic work less it.
TEST(TemplateMaterial, EnergyDensitiesOfCommittedSteps) {
    const IntegrationSettings s = settingsFor(2);
    {
        VonMisesLinearHardening m(1, k0, 0.0, 0.0, E, nu, 0.0, s);
        const Tensor2 d = axial(0.5 * k0 / E);
        ASSERT_EQ(step(m, d), 0);
        EXPECT_NEAR(m.getEnergyDensity_SE_Incr(), 0.5 * elastoplastic::dot(stressOf(m), d), 1e-15);
        EXPECT_EQ(m.getEnergyDensity_PF_Incr(), 0.0);
        EXPECT_EQ(m.getEnergyDensity_PD_Incr(), 0.0);
        const Tensor2 ep0 = elastoplastic::toTensor2(m.getPlasticStrainTensor());
        ASSERT_EQ(step(m, axial(4.0 * k0 / E)), 0);
        const Tensor2 dep = elastoplastic::toTensor2(m.getPlasticStrainTensor()) - ep0;
        const double work = elastoplastic::dot(stressOf(m), dep);
        EXPECT_GT(work, 0.0);
        EXPECT_EQ(m.getEnergyDensity_PF_Incr(), 0.0);
        EXPECT_NEAR(m.getEnergyDensity_PD_Incr(), work, 1e-12 * work);
    }
    {
        const double Ha = 3000.0, Hk = 4000.0;
        VonMisesLinearHardening m(1, k0, Ha, Hk, E, nu, 0.0, s);
        ASSERT_EQ(step(m, axial(3.0 * k0 / E)), 0);
        const Tensor2 s0 = stressOf(m);
        const Tensor2 ep0 = elastoplastic::toTensor2(m.getPlasticStrainTensor());
        const double kc = m.findInternalVariable("k").values[0];
        Tensor2 n0, n;
        m.components().flowDirection(s0, n0);
        Tensor2 ac;
        for (int i = 0; i < 9; ++i) ac[i] = m.findInternalVariable("alpha").values[i];
        Tensor2 d = axial(2.0 * k0 / E);
        d[1] = d[3] = k0 / E;
        ASSERT_EQ(step(m, d), 0);
        const double k = m.findInternalVariable("k").values[0];
        Tensor2 a;
        for (int i = 0; i < 9; ++i) a[i] = m.findInternalVariable("alpha").values[i];
        const double free = ((k - k0) * (k - k0) - (kc - k0) * (kc - k0)) / (2.0 * Hk) +
                            (elastoplastic::dot(a, a) - elastoplastic::dot(ac, ac)) / (2.0 * Ha);
        EXPECT_NEAR(m.getEnergyDensity_PF_Incr(), free, 1e-12 * std::fabs(free));
        const Tensor2 dep = elastoplastic::toTensor2(m.getPlasticStrainTensor()) - ep0;
        // The trapezoid of the work rate sigma : n over the multiplier
        // dep : n (n the unit flow), at the step's start and end.
        m.components().flowDirection(stressOf(m), n);
        const double work = 0.5 * (elastoplastic::dot(stressOf(m), dep) + elastoplastic::dot(dep, n) * elastoplastic::dot(s0, n0));
        EXPECT_NEAR(m.getEnergyDensity_PD_Incr(), work - free, 1e-9 * work);
        EXPECT_NEAR(m.getEnergyDensity_SE_Incr(), elastoplastic::dot(0.5 * (stressOf(m) + s0), d - dep), 1e-9 * work);
    }
}

// The record brings back tag, density, the six state tensors, the elastic
// constants and the variables with their moduli; the receiving object's
// tangent is the one the sender had; reading it leaves the
// integration settings of the process as they were.
TEST(TemplateMaterial, RestartRecordRoundTripsWithoutTouchingTheSettings) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("vesk_cep_restart_" + std::to_string(::getpid()))).string();
    const IntegrationSettings s = settingsFor(3);
    VonMisesLinearHardening m(12, k0, 1500.0, 2500.0, E, nu, 1950.0, s);
    Tensor2 d = axial(3.0 * k0 / E);
    d[5] = d[7] = -k0 / E;
    ASSERT_EQ(step(m, d), 0);
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(axial(0.7 * k0 / E))), 0);  // a trial state too
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(m.sendSelf(3, out), 0);
        out.close();
    }
    const IntegrationSettings before = IntegrationSettings::processDefault();
    FEM_ObjectBroker broker;
    std::unique_ptr<NDMaterialLT> made(broker.getNewNDMaterialLT(5002));
    auto* back = dynamic_cast<VonMisesLinearHardening*>(made.get());
    ASSERT_NE(back, nullptr);
    {
        Serialization_input_Channel in(file);
        ASSERT_EQ(back->receiveSelf(3, in, broker), 0);
        in.close();
    }
    std::filesystem::remove(file);
    EXPECT_EQ(IntegrationSettings::processDefault().method, before.method);
    EXPECT_EQ(IntegrationSettings::processDefault().n_max_iterations, before.n_max_iterations);
    EXPECT_EQ(back->getTag(), 12);
    EXPECT_EQ(back->getRho(), 1950.0);
    EXPECT_EQ(back->getLinearH_k(), 2500.0);
    EXPECT_EQ(back->getLinearH_alpha(), 1500.0);
    expectTensorNear(stressOf(*back), stressOf(m), 0.0, "trial stress");
    expectTensorNear(elastoplastic::toTensor2(back->getStrainTensor()),
                     elastoplastic::toTensor2(m.getStrainTensor()), 0.0, "trial strain");
    expectTensorNear(back->committedStress(), m.committedStress(), 0.0, "committed stress");
    expectTensorNear(back->committedPlasticStrain(), m.committedPlasticStrain(), 0.0, "committed plastic strain");
    for (const char* name : {"alpha", "k"}) {
        const InternalVariableView x = back->findInternalVariable(name), y = m.findInternalVariable(name);
        for (int i = 0; i < x.size; ++i) EXPECT_EQ(x.values[i], y.values[i]) << name;
    }
    // The tangent of the recorded trial state, bit for bit (a plastic one).
    const Tensor4 Dm = elastoplastic::toTensor4(m.getTangentTensor());
    const Tensor4 D = elastoplastic::toTensor4(back->getTangentTensor());
    Tensor4 Ee;
    elastoplastic::isotropicStiffness(80e3, 80e3, Ee);
    EXPECT_GT(std::fabs(Dm.a[0] - Ee.a[0]), 1e-3 * E);
    for (int i = 0; i < 81; ++i) EXPECT_EQ(D.a[i], Dm.a[i]) << "tangent " << i;

    // Both go on alike from the committed state, with the settings the receiver reads.
    m.revertToLastCommit();
    back->revertToLastCommit();
    IntegrationSettings& process = IntegrationSettings::processDefault();
    const IntegrationSettings saved = process;
    process = s;
    ASSERT_EQ(step(m, axial(k0 / E)), 0);
    ASSERT_EQ(step(*back, axial(k0 / E)), 0);
    process = saved;
    expectTensorNear(stressOf(*back), stressOf(m), 1e-9 * k0, "after one more step");
    // The hardening counts from the yield radius the material started at.
    EXPECT_GT(m.getEnergyDensity_PF_Incr(), 0.0);
    EXPECT_NEAR(back->getEnergyDensity_PF_Incr(), m.getEnergyDensity_PF_Incr(), 1e-9 * m.getEnergyDensity_PF_Incr());
    EXPECT_NEAR(back->getEnergyDensity_PD_Incr(), m.getEnergyDensity_PD_Incr(), 1e-9 * m.getEnergyDensity_PD_Incr());
}

// A yield radius's record whose start is below 0 is refused with its
// message, where the plastic free energy counted from it came out negative.
// A record of the older layout holds no start, only the committed radius,
// which softening may have taken below 0 (a saved Drucker-Prager model
// holds one): it is read as it stands.
TEST(TemplateMaterial, YieldRadiusRecordsThatStartBelowZeroAreRefused) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("vesk_negative_radius_" + std::to_string(::getpid()))).string();
    {
        Serialization_output_Channel out(file);
        Vector now(4), older(3);
        now(0) = 10.0, now(1) = 2.75, now(2) = 2.5, now(3) = -2.0;
        older(0) = 10.0, older(1) = 2.75, older(2) = -2.5;
        ASSERT_EQ(out.sendVector(0, 1, now), 0);
        ASSERT_EQ(out.sendVector(0, 1, older), 0);
        // A start no material has either: an infinite radius (its free
        // energy not a number).
        now(3) = std::numeric_limits<double>::infinity();
        ASSERT_EQ(out.sendVector(0, 1, now), 0);
        out.close();
    }
    FEM_ObjectBroker broker;
    LinearHardeningScalar_EV a(4.0, 1.0), b(4.0, 1.0), c(4.0, 1.0);
    std::string said;
    {
        Serialization_input_Channel in(file);
        testing::internal::CaptureStderr();
        EXPECT_LT(a.receiveSelf(1, in, broker), 0);
        EXPECT_EQ(b.receiveSelf(1, in, broker), 0);
        EXPECT_LT(c.receiveSelf(1, in, broker), 0);
        said = testing::internal::GetCapturedStderr();
        in.close();
    }
    std::filesystem::remove(file);
    EXPECT_NE(said.find("the record's start yield radius k0 = -2 is below 0"), std::string::npos) << said;
    EXPECT_EQ(said.find("k0 = -2.5"), std::string::npos) << said;
    EXPECT_NE(said.find("the record's start yield radius k0 = inf is not finite"), std::string::npos) << said;
}

// The yield radius's record holds H, k, the committed k and the start k0;
// one written before the start was kept (three values) is read, its
// hardening counted from the committed k, and written back as it was read.
TEST(TemplateMaterial, YieldRadiusRecordsOfBothLayoutsAreRead) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("vesk_radius_record_" + std::to_string(::getpid()))).string();
    LinearHardeningScalar_EV written(10.0, 2.0);
    written.a = 2.5;
    written.commit();
    written.a = 2.75;
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(written.sendSelf(1, out), 0);
        Vector older(3);
        older(0) = 10.0, older(1) = 2.75, older(2) = 2.5;
        ASSERT_EQ(out.sendVector(0, 1, older), 0);
        out.close();
    }
    FEM_ObjectBroker broker;
    LinearHardeningScalar_EV now, before;
    {
        Serialization_input_Channel in(file);
        ASSERT_EQ(now.receiveSelf(1, in, broker), 0);
        ASSERT_EQ(before.receiveSelf(1, in, broker), 0);
        in.close();
    }
    std::filesystem::remove(file);
    EXPECT_EQ(now.start(), 2.0);
    EXPECT_DOUBLE_EQ(now.freeEnergyIncrement(), written.freeEnergyIncrement());  // (0.75^2 - 0.5^2) / 20
    EXPECT_EQ(before.modulus(), 10.0);
    EXPECT_EQ(before.getValue(), 2.75);
    EXPECT_EQ(before.getCommittedValue(), 2.5);
    EXPECT_EQ(before.start(), 2.5);
    EXPECT_DOUBLE_EQ(before.freeEnergyIncrement(), 0.25 * 0.25 / 20.0);
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(now.sendSelf(1, out), 0);
        ASSERT_EQ(before.sendSelf(1, out), 0);
        out.close();
    }
    {
        Serialization_input_Channel in(file);
        Vector four(4), three(3);
        ASSERT_EQ(in.receiveVector(0, 1, four), 0);
        EXPECT_EQ(four(3), 2.0);
        ASSERT_EQ(in.receiveVector(0, 1, three), 0);
        EXPECT_EQ(in.bytesLeft(), 0u);
        in.close();
    }
    std::filesystem::remove(file);
}
