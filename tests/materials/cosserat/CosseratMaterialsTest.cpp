#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "../RestartRoundTrip.h"
#include "../../domain/record_checks.h"
#include "materials/cosserat/CosseratElasticIsotropic3D.h"
#include "materials/cosserat/CosseratVonMises3D.h"

namespace {

// Constants with every coefficient distinct, so that a misplaced one shows.
constexpr double rho = 2000.0, lambda = 40.0e3, mu = 30.0e3, chi = 10.0e3, pi1 = 7.0, pi2 = 2.0, pi3 = 5.0;

DTensor1 general(const double (&force)[9], const double (&twist)[9]) {
    DTensor1 v(18, 0.0);
    for (int n = 0; n < 9; ++n) {
        v(n) = force[n];
        v(9 + n) = twist[n];
    }
    return v;
}

DTensor2 tensor(const double (&v)[9]) {
    DTensor2 t(3, 3, 0.0);
    for (int n = 0; n < 9; ++n) t.data()[n] = v[n];
    return t;
}

// The isotropic law written out component by component:
// s_ij = a tr(e) d_ij + b e_ij + c e_ji.
double law(const double (&e)[9], int i, int j, double a, double b, double c) {
    return (i == j ? a * (e[0] + e[4] + e[8]) : 0.0) + b * e[3 * i + j] + c * e[3 * j + i];
}

TEST(CosseratElasticIsotropic3D, TangentEntriesFollowTheConstants) {
    CosseratElasticIsotropic3D m(1, rho, lambda, mu, chi, pi1, pi2, pi3);
    const DTensor2 D = m.getTangent();
    struct Entry {
        int r, c;
        double value;
    };
    const Entry entries[] = {{0, 0, lambda + 2 * mu + chi}, {0, 4, lambda},       {0, 8, lambda},
                             {1, 1, mu + chi},              {1, 3, mu},           {5, 7, mu},
                             {0, 1, 0.0},                   {9, 9, pi1 + pi2 + pi3}, {9, 13, pi1},
                             {10, 10, pi3},                 {10, 12, pi2},        {14, 16, pi2}};
    for (const Entry& e : entries) EXPECT_DOUBLE_EQ(D(e.r, e.c), e.value) << e.r << "," << e.c;
    for (int r = 0; r < 18; ++r)
        for (int c = 0; c < 18; ++c)
            if ((r < 9) != (c < 9)) {
                EXPECT_EQ(D(r, c), 0.0) << r << "," << c;
            }
}

// Shear, twist and volumetric increments, each against the law written out.
TEST(CosseratElasticIsotropic3D, ShearTwistAndVolumetricResponses) {
    struct Case {
        const char* name;
        double force[9];
        double twist[9];
    };
    const Case cases[] = {
        {"force shear eps01", {0, 1e-3, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"force volumetric", {2e-4, 0, 0, 0, 2e-4, 0, 0, 0, 2e-4}, {}},
        {"twist kappa01", {}, {0, 3e-2, 0, 0, 0, 0, 0, 0, 0}},
        {"twist volumetric", {}, {1e-2, 0, 0, 0, 1e-2, 0, 0, 0, 1e-2}},
        {"general", {1e-4, -2e-4, 3e-4, 4e-4, -5e-4, 6e-4, -7e-4, 8e-4, 9e-4},
         {1e-2, 2e-2, -3e-2, 4e-2, 5e-2, -6e-2, 7e-2, 8e-2, 9e-2}},
    };
    for (const Case& c : cases) {
        CosseratElasticIsotropic3D m(1, rho, lambda, mu, chi, pi1, pi2, pi3);
        ASSERT_EQ(m.setTrialStrainIncr(general(c.force, c.twist)), 0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(m.getForceStress()(i, j), law(c.force, i, j, lambda, mu + chi, mu), 1e-9) << c.name;
                EXPECT_NEAR(m.getTwistStress()(i, j), law(c.twist, i, j, pi1, pi3, pi2), 1e-12) << c.name;
                EXPECT_EQ(m.getForceStrain()(i, j), c.force[3 * i + j]) << c.name;
                EXPECT_EQ(m.getTwistStrain()(i, j), c.twist[3 * i + j]) << c.name;
            }
    }
    // The closed forms of the volumetric responses.
    CosseratElasticIsotropic3D m(1, rho, lambda, mu, chi, pi1, pi2, pi3);
    m.setTrialStrainIncr(general({1e-3, 0, 0, 0, 1e-3, 0, 0, 0, 1e-3}, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_NEAR(m.getForceStress()(1, 1), (3 * lambda + 2 * mu + chi) * 1e-3, 1e-9);
    EXPECT_NEAR(m.getTwistStress()(2, 2), 3 * pi1 + pi2 + pi3, 1e-12);
}

// Increments are measured from the last commit: a second call replaces the
// first, a revert restores the committed state, a commit builds on it.
TEST(CosseratElasticIsotropic3D, IncrementsStartFromTheCommittedState) {
    CosseratElasticIsotropic3D m(1, rho, lambda, mu, chi, pi1, pi2, pi3);
    m.setTrialStrainIncr(general({0, 1e-3, 0, 0, 0, 0, 0, 0, 0}, {}));
    m.setTrialStrainIncr(general({0, 2e-3, 0, 0, 0, 0, 0, 0, 0}, {}));
    EXPECT_NEAR(m.getForceStress()(0, 1), (mu + chi) * 2e-3, 1e-9);
    m.commitState();
    m.setTrialStrainIncr(general({0, 1e-3, 0, 0, 0, 0, 0, 0, 0}, {}));
    EXPECT_NEAR(m.getForceStress()(0, 1), (mu + chi) * 3e-3, 1e-9);
    m.revertToLastCommit();
    EXPECT_NEAR(m.getForceStress()(0, 1), (mu + chi) * 2e-3, 1e-9);
    m.zeroStrain();
    EXPECT_EQ(m.getForceStrain()(0, 1), 0.0);
    EXPECT_NEAR(m.getForceStress()(0, 1), (mu + chi) * 2e-3, 1e-9);
    std::unique_ptr<Cosserat3DMaterial> copy(m.getCopy());
    EXPECT_EQ(copy->getForceStress()(0, 1), 0.0);
    EXPECT_EQ(copy->getRho(), rho);
}

TEST(CosseratElasticIsotropic3D, RestartRecordKeepsConstantsAndNonSymmetricState) {
    CosseratElasticIsotropic3D m(4, rho, lambda, mu, chi, pi1, pi2, pi3);
    m.setTrialStrainIncr(general({1e-4, -2e-4, 3e-4, 4e-4, -5e-4, 6e-4, -7e-4, 8e-4, 9e-4},
                                 {1e-2, 2e-2, -3e-2, 4e-2, 5e-2, -6e-2, 7e-2, 8e-2, 9e-2}));
    m.commitState();
    auto back = restartRoundTrip(m);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTag(), 4);
    EXPECT_EQ(back->getClassTag(), 35);
    for (int n = 0; n < 9; ++n) {
        EXPECT_EQ(back->getForceStress().data()[n], m.getForceStress().data()[n]);
        EXPECT_EQ(back->getTwistStress().data()[n], m.getTwistStress().data()[n]);
        EXPECT_EQ(back->getTwistStrain().data()[n], m.getTwistStrain().data()[n]);
    }
    // The constants come back: the same increment gives the same stresses.
    const DTensor1 d = general({0, 1e-3, 0, 2e-3, 0, 0, 0, 0, 1e-3}, {0, 0, 1e-2, 0, 0, 0, 3e-2, 0, 0});
    m.setTrialStrainIncr(d);
    back->setTrialStrainIncr(d);
    for (int n = 0; n < 9; ++n) {
        EXPECT_EQ(back->getForceStress().data()[n], m.getForceStress().data()[n]);
        EXPECT_EQ(back->getTwistStress().data()[n], m.getTwistStress().data()[n]);
    }
}

// ------------------------------------------------------------ von Mises
constexpr double l = 0.1, k0 = 50.0, H = 2.0e3;

CosseratVonMises3D vonMises(double radius = k0, double internalLength = l) {
    return CosseratVonMises3D(1, rho, lambda, mu, chi, pi1, pi2, pi3, internalLength, radius, H);
}

// Yield values of simple stress pairs against their closed forms.
TEST(CosseratVonMises3D, YieldValuesOfSimpleStresses) {
    const double t = 30.0, c = 2.0, s23 = std::sqrt(2.0 / 3.0);
    struct Case {
        const char* name;
        double sigma[9];
        double m[9];
        double f;
    };
    const Case cases[] = {
        {"uniaxial tension", {t, 0, 0, 0, 0, 0, 0, 0, 0}, {}, s23 * (t - k0)},
        {"uniaxial compression", {-t, 0, 0, 0, 0, 0, 0, 0, 0}, {}, s23 * (t - k0)},
        {"hydrostatic", {t, 0, 0, 0, t, 0, 0, 0, t}, {}, -s23 * k0},
        {"skew force stress", {0, t, 0, -t, 0, 0, 0, 0, 0}, {}, -s23 * k0},
        {"one shear component", {0, t, 0, 0, 0, 0, 0, 0, 0}, {}, t / std::sqrt(2.0) - s23 * k0},
        {"skew couple stress", {}, {0, c, 0, -c, 0, 0, 0, 0, 0}, std::sqrt(2.0) * c / l - s23 * k0},
        {"symmetric couple stress", {}, {0, c, 0, c, 0, 0, 0, 0, c}, -s23 * k0},
    };
    const CosseratVonMises3D m = vonMises();
    for (const Case& k : cases)
        EXPECT_NEAR(m.get_yield_surface_val(tensor(k.sigma), tensor(k.m)), k.f, 1e-9) << k.name;
    // With no internal length the couple stress is left out.
    const CosseratVonMises3D classical = vonMises(k0, 0.0);
    EXPECT_NEAR(classical.get_yield_surface_val(tensor({}), tensor({0, c, 0, -c, 0, 0, 0, 0, 0})), -s23 * k0, 1e-12);
}

// The gradients are the derivatives of the yield value (central
// differences), and the hardening rate on them is H sqrt(2/3).
TEST(CosseratVonMises3D, GradientsMatchFiniteDifferences) {
    const double sigmaStates[2][9] = {{12, -7, 3, 4, -20, 9, -5, 6, 15}, {40, 0, 0, 0, -3, 0, 0, 0, 1}};
    const double mStates[2][9] = {{0.5, -1.2, 0.3, 0.8, 0.1, -0.6, 0.9, 0.4, -0.2}, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    const CosseratVonMises3D m = vonMises();
    for (int s = 0; s < 2; ++s) {
        const DTensor2 sigma = tensor(sigmaStates[s]), couple = tensor(mStates[s]);
        const DTensor2 ns = m.get_df_over_dsigma(sigma, couple), nc = m.get_df_over_dt(sigma, couple);
        for (int n = 0; n < 9; ++n) {
            const double h = 1e-5;
            DTensor2 a = sigma, b = sigma;
            a.data()[n] += h;
            b.data()[n] -= h;
            const double dS = (m.get_yield_surface_val(a, couple) - m.get_yield_surface_val(b, couple)) / (2 * h);
            EXPECT_NEAR(ns.data()[n], dS, 1e-7) << "state " << s << " force " << n;
            DTensor2 c = couple, d = couple;
            c.data()[n] += h;
            d.data()[n] -= h;
            const double dM = (m.get_yield_surface_val(sigma, c) - m.get_yield_surface_val(sigma, d)) / (2 * h);
            EXPECT_NEAR(nc.data()[n], dM, 1e-6) << "state " << s << " twist " << n;
        }
        EXPECT_NEAR(m.get_k_bar(ns, nc), H * std::sqrt(2.0 / 3.0), 1e-9 * H);
    }
}

// Uniaxial force stress (lateral strains found so that the lateral stresses
// vanish): elastic up to the radius, then sigma = k0 + H eps_p along the
// surface, a slope E H / (E + H) against the total strain.
TEST(CosseratVonMises3D, UniaxialStressYieldsAtTheRadiusAndHardensAtH) {
    CosseratVonMises3D m = vonMises();
    const double Gs = mu + 0.5 * chi;  // shear modulus of symmetric strains
    const double E = Gs * (3 * lambda + 2 * Gs) / (lambda + Gs);
    const double step = k0 / E / 50.0;  // a fiftieth of the yield strain
    double lateral = 0.0, lastStress = 0.0, lastStrain = 0.0, slope = 0.0;
    bool yielded = false;
    for (int n = 1; n <= 200; ++n) {
        double dLat = -lambda / (2 * (lambda + Gs)) * step;
        for (int it = 0; it < 200; ++it) {
            ASSERT_EQ(m.setTrialStrainIncr(general({step, 0, 0, 0, dLat, 0, 0, 0, dLat}, {})), 0);
            const double s11 = m.getForceStress()(1, 1);
            if (std::fabs(s11) < 1e-10 * k0) break;
            dLat -= s11 / (2 * (lambda + Gs));
        }
        m.commitState();
        lateral += dLat;
        const double s = m.getForceStress()(0, 0), ep = m.getPlasticForceStrain()(0, 0);
        const double eps = n * step;
        EXPECT_NEAR(m.getForceStress()(2, 2), 0.0, 1e-8 * k0);
        if (ep == 0.0) {
            EXPECT_NEAR(s, E * eps, 1e-6 * k0) << "elastic step " << n;
            EXPECT_LE(s, k0 * (1 + 1e-12));
        } else {
            yielded = true;
            EXPECT_NEAR(s, k0 + H * ep, 1e-3 * k0) << "plastic step " << n;
            EXPECT_NEAR(m.get_vm_k(), s, 1e-3 * k0);
            slope = (s - lastStress) / (eps - lastStrain);
        }
        lastStress = s;
        lastStrain = eps;
    }
    ASSERT_TRUE(yielded);
    EXPECT_NEAR(slope, E * H / (E + H), 1e-3 * E * H / (E + H));
    (void)lateral;
}

// A plastic trial superseded by an elastic one within the same step leaves
// no hardening and no plastic strain behind; a revert restores the radius.
TEST(CosseratVonMises3D, EachCallStartsFromTheCommittedState) {
    CosseratVonMises3D m = vonMises();
    const DTensor1 plastic = general({0, 5e-3, 0, 5e-3, 0, 0, 0, 0, 0}, {});
    const DTensor1 elastic = general({0, 1e-4, 0, 1e-4, 0, 0, 0, 0, 0}, {});
    ASSERT_EQ(m.setTrialStrainIncr(plastic), 0);
    ASSERT_GT(m.get_trial_vm_k(), k0);
    ASSERT_EQ(m.setTrialStrainIncr(elastic), 0);
    EXPECT_EQ(m.get_trial_vm_k(), k0);
    EXPECT_EQ(m.getPlasticForceStrain()(0, 1), 0.0);
    m.commitState();
    EXPECT_EQ(m.get_vm_k(), k0);
    ASSERT_EQ(m.setTrialStrainIncr(plastic), 0);
    m.revertToLastCommit();
    EXPECT_EQ(m.get_trial_vm_k(), k0);
    // The plastic step hardens, and the copy of a hardened material starts
    // from the hardened radius with zero state.
    m.setTrialStrainIncr(plastic);
    m.commitState();
    EXPECT_GT(m.get_vm_k(), k0);
    std::unique_ptr<Cosserat3DMaterial> copy(m.getCopy());
    EXPECT_EQ(static_cast<CosseratVonMises3D&>(*copy).get_vm_k(), m.get_vm_k());
    EXPECT_EQ(copy->getPlasticForceStrain()(0, 1), 0.0);
    m.revertToStart();
    EXPECT_EQ(m.get_vm_k(), k0);
}

// A multiplier that cannot be formed makes the update fail instead of
// answering garbage: a zero denominator (a surface of negative radius under
// hydrostatic stress: no normal, no hardening) and a strain that is not a
// number.
TEST(CosseratVonMises3D, AnUnformableMultiplierFailsTheUpdate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double radius;
        double force[9];
    };
    const Case cases[] = {{"zero denominator", -1.0, {1e-3, 0, 0, 0, 1e-3, 0, 0, 0, 1e-3}},
                          {"not a number", k0, {nan, 0, 0, 0, 0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        CosseratVonMises3D m = vonMises(c.radius);
        EXPECT_EQ(m.setTrialStrainIncr(general(c.force, {})), -1) << c.name;
    }
}

// A saved plastic state restarts with its hardening modulus and radii and
// answers the next increment as the original does.
TEST(CosseratVonMises3D, RestartRecordCarriesTheHardeningState) {
    CosseratVonMises3D m(6, rho, lambda, mu, chi, pi1, pi2, pi3, l, k0, H);
    m.setTrialStrainIncr(general({1e-3, 4e-3, 0, 2e-3, -1e-3, 0, 0, 0, 5e-4}, {0, 1e-1, 0, -2e-1, 0, 0, 0, 0, 0}));
    m.commitState();
    ASSERT_GT(m.get_vm_k(), k0);
    auto back = restartRoundTrip(m);
    ASSERT_NE(back, nullptr);
    auto& r = static_cast<CosseratVonMises3D&>(*back);
    EXPECT_EQ(r.getClassTag(), 36);
    EXPECT_EQ(r.get_vm_k(), m.get_vm_k());
    EXPECT_EQ(r.get_isotropic_H(), H);
    EXPECT_EQ(r.get_initial_vm_k(), k0);
    EXPECT_EQ(r.get_pl_const_intern_l(), l);
    const DTensor1 next = general({2e-3, 1e-3, 0, 3e-3, 0, 0, 0, 0, -1e-3}, {0, 0, 0, 1e-1, 0, 0, 0, 0, 0});
    ASSERT_EQ(m.setTrialStrainIncr(next), 0);
    ASSERT_EQ(r.setTrialStrainIncr(next), 0);
    EXPECT_GT(m.get_trial_vm_k(), m.get_vm_k());
    EXPECT_EQ(r.get_trial_vm_k(), m.get_trial_vm_k());
    for (int n = 0; n < 9; ++n) {
        EXPECT_EQ(r.getForceStress().data()[n], m.getForceStress().data()[n]);
        EXPECT_EQ(r.getTwistStress().data()[n], m.getTwistStress().data()[n]);
        EXPECT_EQ(r.getPlasticForceStrain().data()[n], m.getPlasticForceStrain().data()[n]);
        EXPECT_EQ(r.getPlasticTwistStrain().data()[n], m.getPlasticTwistStrain().data()[n]);
    }
    r.revertToStart();
    EXPECT_EQ(r.get_vm_k(), k0);
}

// Each material's record, written after a plastic step with curvature,
// reads whole into the broker's empty material and writes the same bytes;
// a record cut after any item is refused by a material of other constants
// and state, which keeps what it had.
TEST(CosseratRecords, ReadWholeTheSameBytesAndCutShortChangesNothing) {
    const DTensor1 step =
        general({1e-3, 4e-3, 0, 2e-3, -1e-3, 0, 0, 0, 5e-4}, {0, 1e-1, 0, -2e-1, 0, 0, 0, 0, 0});
    struct Case {
        const char* name;
        std::function<Cosserat3DMaterial*(int tag, double scale)> make;
    };
    const Case cases[] = {
        {"CosseratElasticIsotropic3D",
         [](int tag, double s) { return new CosseratElasticIsotropic3D(tag, rho, s * lambda, mu, chi, pi1, pi2, pi3); }},
        {"CosseratVonMises3D",
         [](int tag, double s) {
             return new CosseratVonMises3D(tag, rho, s * lambda, mu, chi, pi1, pi2, pi3, l, s * k0, H);
         }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Cosserat3DMaterial> writer(c.make(7, 1.0)), reader(c.make(9, 1.25));
        ASSERT_EQ(writer->setTrialStrainIncr(step), 0);
        writer->commitState();
        ASSERT_EQ(reader->setTrialStrainIncr(step), 0);
        std::unique_ptr<Cosserat3DMaterial> fresh(the_serialize_broker.getNewCosserat3DMaterial(writer->getClassTag()));
        ASSERT_NE(fresh, nullptr) << c.name;
        record_checks::expectRecordHolds<Cosserat3DMaterial>(*writer, *fresh, *reader, c.name);
    }
}

TEST(Cosserat3DMaterial, IntegrationSettingsTakeMethodsZeroToFour) {
    EXPECT_EQ(Cosserat3DMaterial::set_constitutive_integration_method(4, 1e-6, 1e-5, 10, 0.1), 1);
    EXPECT_EQ(Cosserat3DMaterial::set_constitutive_integration_method(5, 1.0, 1.0, 1, 1.0), 0);
    EXPECT_EQ(Cosserat3DMaterial::set_constitutive_integration_method(-1, 1.0, 1.0, 1, 1.0), 0);
    EXPECT_EQ(Cosserat3DMaterial::constitutive_integration_method, 4);
    EXPECT_EQ(Cosserat3DMaterial::n_max_iterations, 10);
    EXPECT_EQ(Cosserat3DMaterial::allowed_subincrement, 0.1);
}

}  // namespace
