// The components the later template models are built from: the elasticities,
// the Cam-Clay preconsolidation pressure, the Armstrong-Frederick back
// stresses and the SANISAND 2004 variables, against their formulas, their
// derivatives against finite differences, and every restart record.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "MaterialPoint.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "materials/elastoplastic/ArmstrongFrederick_EV.h"
#include "materials/elastoplastic/CamClay_p0_EV.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/LinearHardeningTensor_EV.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"
#include "materials/elastoplastic/PressureDependentElasticity.h"
#include "materials/elastoplastic/Sanisand2004_EV.h"

using namespace testing_ep;

namespace {

const Tensor2 delta = diag(1, 1, 1);

using NoVars = MaterialInternalVariables<LinearHardeningScalar_EV>;
using SandVars = MaterialInternalVariables<sanisand2004_alpha_in_EV, sanisand2004_z_EV, sanisand2004_alpha_EV,
                                           sanisand2004_e_EV, LinearHardeningScalar_EV>;

// The isotropic stiffness has lambda + 2G on (i,i,i,i), lambda on (i,i,j,j),
// G on (i,j,i,j) and (i,j,j,i), nothing else.
void expectIsotropic(const Tensor4& E, double lambda, double G, double tol, const char* what) {
    Tensor4 expected;
    elastoplastic::isotropicStiffness(lambda, G, expected);
    for (int i = 0; i < 81; ++i) EXPECT_NEAR(E.a[i], expected.a[i], tol) << what << " entry " << i;
}

// Sends a component's record to a file and reads it into `into`.
template <class A, class B>
void roundTrip(A& from, B& into) {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("vesk_component_record_" + std::to_string(::getpid())))
                                 .string();
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(from.sendSelf(4, out), 0);
        out.close();
    }
    FEM_ObjectBroker broker;
    {
        Serialization_input_Channel in(file);
        ASSERT_EQ(into.receiveSelf(4, in, broker), 0);
        in.close();
    }
    std::filesystem::remove(file);
}

}  // namespace

TEST(ElasticityComponents, StiffnessAtTheStressesTheFormulasSingleOut) {
    const NoVars none;
    Tensor4 E;
    LinearIsotropic3D_EL linear(1.0, 0.25);
    linear(diag(5, 6, 7), none, E);
    expectIsotropic(E, 0.4, 0.4, 1e-15, "linear");
    EXPECT_DOUBLE_EQ(E(0, 0), 1.2);

    NoTensionLinearIsotropic3D_EL cutoff(1.0, 0.25);
    cutoff(diag(-1, 0, 0), none, E);
    expectIsotropic(E, 0.4, 0.4, 1e-15, "no-tension in compression");
    cutoff(diag(1, -0.5, -0.5), none, E);  // trace 0: p = 0
    expectIsotropic(E, 0.4, 0.4, 1e-15, "no-tension at zero pressure");
    cutoff(diag(1, 0, 0), none, E);
    expectIsotropic(E, 0.04, 0.04, 1e-15, "no-tension in tension");

    // Duncan-Chang under -100 delta: s3 = -100, E = pa K (100 / pa)^n.
    const double K = 300, pa = 101.3, n = 0.5, nu = 0.3;
    DuncanChang_EL duncan(K, pa, n, nu, 0.0);
    duncan(diag(-100, -100, -100), none, E);
    const double Edc = pa * K * std::pow(100.0 / pa, n);
    expectIsotropic(E, nu * Edc / ((1 - 2 * nu) * (1 + nu)), Edc / (2 * (1 + nu)), 1e-9 * Edc, "Duncan-Chang");
    // Its smallest principal stress: sigma = diag(-50, -80, -200) gives s3 = -200.
    duncan(diag(-50, -80, -200), none, E);
    const double E200 = pa * K * std::pow(200.0 / pa, n);
    EXPECT_NEAR(E(1, 1), E200 / (2 * (1 + nu)), 1e-9 * E200);
    // A tensile s3 above sigma3_max = 0 is capped at 0: no stiffness.
    duncan(diag(10, 20, 30), none, E);
    EXPECT_EQ(E(0, 0), 0.0);

    // Cam-Clay at p = 1: K = (1 + e0) / kappa.
    const double e0 = 0.8, kappa = 0.05;
    CamClay_EL camclay(e0, kappa, 0.25);
    camclay(diag(-1, -1, -1), none, E);
    const double Kc = (1 + e0) / kappa;
    expectIsotropic(E, 3 * Kc * 0.25 / 1.25, 3 * Kc * 0.5 / 2.5, 1e-9 * Kc, "Cam-Clay at p = 1");
    // At p = 50: e = e0 - kappa ln 50.
    camclay(diag(-50, -50, -50), none, E);
    const double K50 = (1 + e0 - kappa * std::log(50.0)) * 50.0 / kappa;
    EXPECT_NEAR(E(0, 0) + 2 * E(0, 4), 3 * K50, 1e-9 * K50);  // the bulk row sums to 3K

    // SANISAND: G = G0 Pat (2.97 - e)^2 / (1 + e) sqrt(max(p, Pat) / Pat).
    SandVars sand;
    sand.get<sanisand2004_e_EV>().a = 0.8;
    const double G0 = 125, Pat = 100;
    sanisand2004_EL sanisand(G0, Pat, 0.05);
    const double G1 = G0 * Pat * (2.97 - 0.8) * (2.97 - 0.8) / 1.8;
    sanisand(diag(-50, -50, -50), sand, E);
    EXPECT_NEAR(E(1, 1), G1, 1e-9 * G1);
    sanisand(diag(10, 10, 10), sand, E);  // tension: the floor Pat
    EXPECT_NEAR(E(1, 1), G1, 1e-9 * G1);
    sanisand(diag(-400, -400, -400), sand, E);
    EXPECT_NEAR(E(1, 1), 2 * G1, 1e-9 * G1);
}

// p0 changes at -(1 + e0 - kappa ln p) p0 tr(m) / (lambda - kappa): with
// lambda = 0.6, kappa = 0.1, e0 = 1, p0 = 2 at p = 1 a dilatant m = delta
// lowers it at 24 per unit multiplier and a compacting m = -delta raises it
// at 24; its derivatives agree with differences.
TEST(CamClayPreconsolidation, RateGrowsUnderCompactionAndItsDerivatives) {
    using Vars = MaterialInternalVariables<CamClay_p0_EV>;
    Vars vars(CamClay_p0_EV(1.2, 0.6, 0.1, 1.0, 2.0));
    const CamClay_p0_EV& p0 = vars.get<CamClay_p0_EV>();
    const Tensor2 sigma = diag(-1, -1, -1);
    EXPECT_NEAR(p0.getDerivative(delta, sigma, vars), -24.0, 1e-12);
    EXPECT_NEAR(p0.getDerivative(-1.0 * delta, sigma, vars), 24.0, 1e-12);
    EXPECT_EQ(p0.getDerivative(diag(1, -0.5, -0.5), sigma, vars), 0.0);

    const Tensor2 s = diag(-80, -60, -50);
    const Tensor2 m = diag(-0.3, 0.1, 0.05);
    elastoplastic::Mat<1, 9> dm, ds;
    elastoplastic::Mat<1, 1> dq;
    p0.rateJacobian(m, s, vars, dm, ds, dq);
    const double h = 1e-6;
    for (int c = 0; c < 9; ++c) {
        Tensor2 mp = m, mm = m, sp = s, sm = s;
        mp[c] += h;
        mm[c] -= h;
        sp[c] += h;
        sm[c] -= h;
        EXPECT_NEAR(dm(0, c), (p0.getDerivative(mp, s, vars) - p0.getDerivative(mm, s, vars)) / (2 * h), 1e-6);
        EXPECT_NEAR(ds(0, c), (p0.getDerivative(m, sp, vars) - p0.getDerivative(m, sm, vars)) / (2 * h), 1e-6);
    }
    Vars up = vars, down = vars;
    up.get<CamClay_p0_EV>().a += h;
    down.get<CamClay_p0_EV>().a -= h;
    EXPECT_NEAR(dq(0, 0), (up.get<CamClay_p0_EV>().getDerivative(m, s, up) - down.get<CamClay_p0_EV>().getDerivative(m, s, down)) / (2 * h),
                1e-6);
}

TEST(ArmstrongFrederickBackStress, RatesSaturationAndDerivatives) {
    using Vars = MaterialInternalVariables<ArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>;
    const double ha = 300.0, cr = 20.0;
    Vars vars(ArmstrongFrederickTensor_EV(ha, cr), LinearHardeningScalar_EV(0.0, 1.0));
    ArmstrongFrederickTensor_EV& alpha = vars.get<ArmstrongFrederickTensor_EV>();
    const Tensor2 m = diag(0.8, -0.3, -0.2);
    const Tensor2 M = elastoplastic::dev(m);
    expectTensorNear(alpha.getDerivative(m, delta, vars), (2.0 / 3.0 * ha) * M, 1e-12, "alpha = 0");
    expectTensorNear(alpha.getDerivative(2.0 * delta, delta, vars), Tensor2{}, 0.0, "volumetric m");
    // At the saturated back stress the rate vanishes.
    alpha.a = (0.816496580928 * ha / cr / elastoplastic::norm(M)) * M;
    expectTensorNear(alpha.getDerivative(m, delta, vars), Tensor2{}, 1e-9, "saturation");

    // The Drucker-Prager variant with ha scaled by its reference pressure is the same law.
    using DPVars = MaterialInternalVariables<DPArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>;
    DPVars dp(DPArmstrongFrederickTensor_EV(ha * 1e5, cr), LinearHardeningScalar_EV(0.0, 1.0));
    Tensor2 a0 = diag(3, -1, -2);
    a0[1] = a0[3] = 1.5;
    alpha.a = a0;
    dp.get<DPArmstrongFrederickTensor_EV>().a = a0;
    expectTensorNear(dp.get<DPArmstrongFrederickTensor_EV>().getDerivative(m, delta, dp),
                     alpha.getDerivative(m, delta, vars), 1e-9, "DP variant");

    // dh/dm and dh/dalpha against differences.
    Tensor2 mg = m;
    mg[1] = mg[3] = 0.25;
    elastoplastic::Mat<9, 9> dm, ds;
    elastoplastic::Mat<9, Vars::size> dq;
    alpha.rateJacobian(mg, delta, vars, dm, ds, dq);
    constexpr int o = Vars::offset<ArmstrongFrederickTensor_EV>();
    const double h = 1e-6;
    for (int c = 0; c < 9; ++c) {
        Tensor2 mp = mg, mm = mg;
        mp[c] += h;
        mm[c] -= h;
        const Tensor2 d = (1.0 / (2 * h)) * (alpha.getDerivative(mp, delta, vars) - alpha.getDerivative(mm, delta, vars));
        for (int r = 0; r < 9; ++r) EXPECT_NEAR(dm(r, c), d[r], 1e-6) << "dh/dm " << r << " " << c;
        Vars vp = vars, vm = vars;
        vp.get<ArmstrongFrederickTensor_EV>().a[c] += h;
        vm.get<ArmstrongFrederickTensor_EV>().a[c] -= h;
        const Tensor2 da = (1.0 / (2 * h)) * (vp.get<ArmstrongFrederickTensor_EV>().getDerivative(mg, delta, vp) -
                                              vm.get<ArmstrongFrederickTensor_EV>().getDerivative(mg, delta, vm));
        for (int r = 0; r < 9; ++r) EXPECT_NEAR(dq(r, o + c), da[r], 1e-6) << "dh/dalpha";
    }

    // The saturation bound: b = sqrt(2/3) ha / cr times |d_ij| / |d|.
    const double b = 0.816496580928 * ha / cr;
    Tensor2 direction = diag(-3, 0, 4);
    Tensor2 clipped = diag(100, 5, -100);
    clipped[1] = 7.0;
    alpha.check_hardening_saturation_limit(clipped, direction, delta);
    EXPECT_DOUBLE_EQ(clipped[0], b * 0.6);
    EXPECT_DOUBLE_EQ(clipped[8], -b * 0.8);
    EXPECT_EQ(clipped[4], 0.0);  // the bound of a zero component is zero
    EXPECT_EQ(clipped[1], 0.0);
    Tensor2 untouched = diag(1, 2, 3);
    alpha.check_hardening_saturation_limit(untouched, Tensor2{}, delta);
    expectTensorNear(untouched, diag(1, 2, 3), 0.0, "zero direction");
    testing::internal::CaptureStderr();
    dp.get<DPArmstrongFrederickTensor_EV>().check_hardening_saturation_limit(untouched, direction, diag(1, 1, 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "DPArmstrongFrederickTensor_EV::check_hardening_saturation_limit ->\nPressure is smaller than zero.\n");
}

// SANISAND 2004: in triaxial compression with alpha = alpha_in = 0 the Lode
// factor is 1 and the rate is (2 h / 3) alpha_b n with h = b0 / 1e-12; the
// fabric moves only under dilatant flow; the void ratio follows the volume
// change of the step; a load reversal resets alpha_in and says so.
TEST(Sanisand2004Variables, RatesAndEvolution) {
    const double G0 = 125, h0 = 7.05, ch = 0.968, Pat = 100, Me = 0.9, Mc = 1.25, ec_ref = 0.934, lambda_c = 0.019,
                 xi = 0.7, nb = 1.1;
    SandVars vars(sanisand2004_alpha_in_EV(),
                  sanisand2004_z_EV(0.704, 600, 4, Pat, Me, Mc, ec_ref, lambda_c, xi, 3.5),
                  sanisand2004_alpha_EV(G0, h0, ch, Pat, Me, Mc, ec_ref, lambda_c, xi, nb), sanisand2004_e_EV(0.8),
                  LinearHardeningScalar_EV(0.0, 0.01));
    const Tensor2 sigma = diag(-200, -100, -100);
    const double p = 400.0 / 3.0, e = 0.8, m = 0.01;
    const Tensor2 n = (1.0 / std::sqrt(6.0)) * diag(-2, 1, 1);
    const double b0 = G0 * h0 * (1 - ch * e) * std::pow(p / Pat, -0.5);
    const double psi = e - (ec_ref - lambda_c * std::pow(p / Pat, xi));
    const double alpha_b = 0.816496580928 * (Mc * std::exp(-nb * psi) - m);
    const Tensor2 rate = vars.get<sanisand2004_alpha_EV>().getDerivative(Tensor2{}, sigma, vars);
    expectTensorNear(rate, (2.0 * b0 / 1e-12 / 3.0 * alpha_b) * n, 1e-6 * std::fabs(2.0 * b0 / 1e-12 / 3.0 * alpha_b),
                     "alpha rate");
    // Extension: the Lode factor becomes Me / Mc.
    const Tensor2 ext = vars.get<sanisand2004_alpha_EV>().getDerivative(Tensor2{}, diag(-100, -200, -200), vars);
    const double pe = 500.0 / 3.0;
    const double psie = e - (ec_ref - lambda_c * std::pow(pe / Pat, xi));
    const double b0e = G0 * h0 * (1 - ch * e) * std::pow(pe / Pat, -0.5);
    EXPECT_NEAR(ext[0] / (2.0 * b0e / 1e-12 / 3.0) * std::sqrt(6.0) / 2.0,
                0.816496580928 * (Me * std::exp(-nb * psie) - m), 1e-9);

    const sanisand2004_z_EV& z = vars.get<sanisand2004_z_EV>();
    expectTensorNear(z.getDerivative(-1.0 * delta, sigma, vars), Tensor2{}, 0.0, "contractive flow");
    expectTensorNear(z.getDerivative(diag(0.1, 0.2, 0.3), sigma, vars), (-600.0 * 0.6 * 4.0) * n, 1e-9, "dilatant flow");

    // The holder's evolve: alpha_in resets at the first plastic step (alpha =
    // alpha_in) with its line; e is not the multiplier's: it follows the
    // strain increment of the step from its committed value, by (1 + e) tr(depsilon).
    testing::internal::CaptureStdout();
    vars.evolve(0.0, diag(0.001, 0, 0), Tensor2{}, sigma);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("(updating alpha_in) unload_prod = "), std::string::npos);
    EXPECT_DOUBLE_EQ(vars.get<sanisand2004_e_EV>().a, 0.8);
    vars.followStrain(diag(0.001, 0, -0.003));
    EXPECT_DOUBLE_EQ(vars.get<sanisand2004_e_EV>().a, 0.8 - 1.8 * 0.002);
    vars.followStrain(diag(0.001, 0, 0));
    EXPECT_DOUBLE_EQ(vars.get<sanisand2004_e_EV>().a, 0.8 + 1.8 * 0.001);
    EXPECT_DOUBLE_EQ(vars.get<sanisand2004_e_EV>().getDerivative(Tensor2{}, sigma, vars), 0.0);
    // A positive unloading product leaves alpha_in alone, silently.
    vars.get<sanisand2004_alpha_EV>().a = 0.1 * n;
    testing::internal::CaptureStdout();
    vars.evolve(0.0, Tensor2{}, Tensor2{}, sigma);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    expectTensorNear(vars.get<sanisand2004_alpha_in_EV>().a, Tensor2{}, 0.0, "alpha_in kept");
    static_assert(!SandVars::implicitCapable());
}

// Every component's record brings back what it holds.
TEST(ComponentRecords, EveryComponentRoundTrips) {
    {
        NoTensionLinearIsotropic3D_EL a(2e5, 0.3), b;
        roundTrip(a, b);
        EXPECT_EQ(b.getLambda(), a.getLambda());
        EXPECT_EQ(b.getShearModulus(), a.getShearModulus());
    }
    const NoVars none;
    Tensor4 Ea, Eb;
    {
        DuncanChang_EL a(300, 101.3, 0.5, 0.3, -5.0), b;
        roundTrip(a, b);
        a(diag(-50, -80, -2), none, Ea);
        b(diag(-50, -80, -2), none, Eb);
        for (int i = 0; i < 81; ++i) EXPECT_EQ(Ea.a[i], Eb.a[i]);
    }
    {
        CamClay_EL a(0.8, 0.05, 0.2), b;
        roundTrip(a, b);
        a(diag(-50, -80, -20), none, Ea);
        b(diag(-50, -80, -20), none, Eb);
        for (int i = 0; i < 81; ++i) EXPECT_EQ(Ea.a[i], Eb.a[i]);
    }
    {
        CamClay_p0_EV a(1.2, 0.6, 0.1, 1.0, 2.0), b;
        a.a = 2.5;
        roundTrip(a, b);
        EXPECT_EQ(b.a, 2.5);
        EXPECT_EQ(b.a_committed, 2.0);
        using Vars = MaterialInternalVariables<CamClay_p0_EV>;
        Vars va(a), vb(b);
        EXPECT_EQ(vb.get<CamClay_p0_EV>().getDerivative(delta, diag(-3, -3, -3), vb),
                  va.get<CamClay_p0_EV>().getDerivative(delta, diag(-3, -3, -3), va));
    }
    {
        DPArmstrongFrederickTensor_EV a(300, 20, diag(1, 2, -3)), b;
        a.a = diag(4, 5, -9);
        roundTrip(a, b);
        EXPECT_EQ(b.getHa(), 300.0);
        EXPECT_EQ(b.getCr(), 20.0);
        expectTensorNear(b.a, diag(4, 5, -9), 0.0, "current");
        expectTensorNear(b.a_committed, diag(1, 2, -3), 0.0, "committed");
    }
    {
        SandVars a(sanisand2004_alpha_in_EV(diag(1, 0, -1)), sanisand2004_z_EV(1, 2, 3, 4, 5, 6, 7, 8, 9, 10),
                   sanisand2004_alpha_EV(11, 12, 13, 100, 15, 16, 17, 18, 19, 20), sanisand2004_e_EV(0.7),
                   LinearHardeningScalar_EV(0.0, 0.02));
        a.get<sanisand2004_alpha_EV>().a = diag(0.1, -0.05, -0.05);
        a.get<sanisand2004_z_EV>().a = diag(0.3, 0.2, -0.5);
        a.get<sanisand2004_e_EV>().a = 0.75;
        SandVars b;
        roundTrip(a.get<sanisand2004_alpha_in_EV>(), b.get<sanisand2004_alpha_in_EV>());
        roundTrip(a.get<sanisand2004_z_EV>(), b.get<sanisand2004_z_EV>());
        roundTrip(a.get<sanisand2004_alpha_EV>(), b.get<sanisand2004_alpha_EV>());
        roundTrip(a.get<sanisand2004_e_EV>(), b.get<sanisand2004_e_EV>());
        roundTrip(a.get<LinearHardeningScalar_EV>(), b.get<LinearHardeningScalar_EV>());
        EXPECT_EQ(b.get<sanisand2004_e_EV>().a, 0.75);
        EXPECT_EQ(b.get<sanisand2004_e_EV>().a_committed, 0.7);
        expectTensorNear(b.get<sanisand2004_alpha_in_EV>().a, diag(1, 0, -1), 0.0, "alpha_in");
        const Tensor2 s = diag(-300, -150, -120), m = diag(0.2, 0.1, 0.05);
        expectTensorNear(b.get<sanisand2004_alpha_EV>().getDerivative(m, s, b),
                         a.get<sanisand2004_alpha_EV>().getDerivative(m, s, a), 0.0, "alpha rate after the record");
        expectTensorNear(b.get<sanisand2004_z_EV>().getDerivative(m, s, b),
                         a.get<sanisand2004_z_EV>().getDerivative(m, s, a), 0.0, "z rate after the record");
    }
}
