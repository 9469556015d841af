// Drained triaxial compression of one brick of each plastic soil model that a
// statement builds, run through a script and read back from the result file:
// the brick on rollers is confined by the cell pressure pc on its free faces,
// then pushed down at its top under displacement control while the cell
// pressure stays, so the lateral stresses stay at -pc and the mean pressure
// follows the drained path p = pc + q / 3. Each model's yield point and
// ultimate state on that path come from its yield surface, written here from
// the model's definition:
//   von Mises (linear hardening): q = sigma_y at first yield, then
//     q = sigma_y + H (e - sigma_y / E) with H = E H' / (E + H'),
//     H' = H_k + 3/2 H_alpha (the uniaxial slope of the isotropic and
//     kinematic hardening, per unit axial plastic strain);
//   hyperbolic Drucker-Prager (perfectly plastic): sqrt(q^2 / 3 + a^2 k^2)
//     = k p + c_t on the drained path, k = 3 tan(phi) / sqrt(9 + 12 tan^2
//     phi), c_t = 3 c / sqrt(9 + 12 tan^2 phi);
//   rounded Mohr-Coulomb (no hardening): on the compression meridian
//     q (1 + q / q_a)^m = eta (p - p_c);
//   Cam-Clay, overconsolidated (p0 twice the cell pressure): yields on the
//     ellipse q^2 = M^2 p (p0 - p), ends on the critical state q = M p;
// The Drucker-Prager cone has its own test (ElastoplasticTriaxialBrickTest).
// The hardening models are pushed under displacement control. The perfectly
// plastic ones have no stiffness left at their limit, which displacement
// control of one brick cannot pass (its stiffness matrix is singular there):
// they are loaded to just below the closed-form limit, where they must still
// be elastic, and then just past it, where they must find no equilibrium.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double pc = 100e3;  // cell pressure, Pa

// The positive root q of a q^2 + b q + c = 0 with a > 0, c < 0.
double positiveRoot(double a, double b, double c) { return (-b + std::sqrt(b * b - 4.0 * a * c)) / (2.0 * a); }

// q where g(q) = 0 changes sign from negative to positive on [0, qMax].
double bisect(const std::function<double(double)>& g, double qMax)
{
    double lo = 0.0, hi = qMax;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (g(mid) < 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// A hardening model pushed under displacement control.
struct TriaxialCase {
    const char* name;
    std::string statements;  // integration settings and material No 1
    double strainStep;       // axial strain per step
    int steps;
    double qYield;           // deviator stress at first yield on the drained path (0: yields at once)
    double yieldTolerance;   // relative; how well the steps bracket the yield point
    double elasticModulus;   // Young's modulus of a linear elastic range (0: pressure-dependent elasticity)
    // The deviator stress expected at an axial strain past yield (closed form),
    // and how close the result must come, relative; at every tenth step, or
    // only at the last (an ultimate state).
    std::function<double(double)> qAfterYield;
    double tolerance;
    bool wholeCurve = true;
    // More of the ultimate state, checked at the last step.
    std::function<void(const StageResults&)> ultimate = nullptr;
};

// A perfectly plastic model: on the drained path its first yield is its limit.
struct LimitCase {
    const char* name;
    std::string statements;
    double qLimit;
    double elasticModulus;
};

const char* backwardEuler =
    "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = 1e-10 "
    "stress_relative_tolerance = 1e-10 maximum_iterations = 50;\n";

TriaxialCase vonMises()
{
    const double E = 20e6, sy = 100e3, Hk = 1e6, Ha = 2e6;
    const double slope = Hk + 1.5 * Ha, H = E * slope / (E + slope);
    return {"von_mises",
            std::string(backwardEuler) +
                "add material No 1 type VonMises mass_density = 1800*kg/m^3 elastic_modulus = 20*MPa poisson_ratio = "
                "0.3 von_mises_radius = 100*kPa kinematic_hardening_rate = 2*MPa isotropic_hardening_rate = 1*MPa;\n",
            sy / E / 5.5, 20, sy, 1e-6, E,
            [=](double e) { return sy + H * (e - sy / E); }, 1e-6};
}

// Overconsolidated clay: the ellipse q^2 = M^2 p (p0 - p) with p0 = 2 pc
// meets the drained path p = pc + q / 3 at
// q^2 (1 + M^2 / 9) + M^2 q (2 pc - p0) / 3 - M^2 pc (p0 - pc) = 0.
// Past yield, the model's rate equations along the drained path, integrated
// here (RK4 in the axial strain) from its definition: the elasticity
// K = v p / kappa, G = 3 K (1 - 2 nu) / (2 (1 + nu)), v = 1 + e0 - kappa ln p;
// the associated flow, with compressive plastic volume strain L f_p and
// plastic shear strain L f_q (f_p = M^2 (2p - p0), f_q = 2q); the
// hardening dp0 = L v p0 f_p / (lambda - kappa); the consistency
// f_p dp + f_q dq - M^2 p dp0 = 0; dp = dq / 3; the axial strain
// de = de_v / 3 + de_q. It approaches the critical state q = M p.
struct CamClayPath {
    double M = 1.2, lambda = 0.2, kappa = 0.04, e0 = 1.2, nu = 0.3, p0Start = 2.0 * pc;

    double yieldQ() const {
        return positiveRoot(1.0 + M * M / 9.0, M * M * (2.0 * pc - p0Start) / 3.0, -M * M * pc * (p0Start - pc));
    }
    // d(axial strain)/dq at (q, p0), elastic or plastic.
    double compliance(double q, double p0, bool plasticStep, double* dp0dq) const {
        const double p = pc + q / 3.0, v = 1.0 + e0 - kappa * std::log(p);
        const double K = v * p / kappa, G = 3.0 * K * (1.0 - 2.0 * nu) / (2.0 * (1.0 + nu));
        double de = 1.0 / (9.0 * K) + 1.0 / (3.0 * G);
        *dp0dq = 0.0;
        if (plasticStep) {
            const double fp = M * M * (2.0 * p - p0), fq = 2.0 * q, h = v * p0 * fp / (lambda - kappa);
            const double L = (fp / 3.0 + fq) / (M * M * p * h);  // plastic multiplier per unit dq
            de += L * fp / 3.0 + L * fq;
            *dp0dq = L * h;
        }
        return de;
    }
    // q at the axial strain e.
    double q(double e) const {
        // Elastic up to the yield point (RK4 in q), then plastic (RK4 in e).
        const double qy = yieldQ();
        double strain = 0.0, unused;
        const int n = 2000;
        for (int i = 0; i < n; ++i) {
            const double a = qy * i / n, dq = qy / n;
            const double k1 = compliance(a, p0Start, false, &unused), k2 = compliance(a + dq / 2, p0Start, false, &unused),
                         k4 = compliance(a + dq, p0Start, false, &unused);
            strain += dq / 6.0 * (k1 + 4.0 * k2 + k4);
        }
        if (e <= strain) return -1.0;  // not past yield
        double qNow = qy, p0 = p0Start;
        const int m = 20000;
        const double de = (e - strain) / m;
        auto rate = [&](double qq, double pp, double* dp0) {
            double dp0dq;
            const double dq = 1.0 / compliance(qq, pp, true, &dp0dq);
            *dp0 = dp0dq * dq;
            return dq;
        };
        for (int i = 0; i < m; ++i) {
            double r1, r2, r3, r4;
            const double a1 = rate(qNow, p0, &r1);
            const double a2 = rate(qNow + de / 2 * a1, p0 + de / 2 * r1, &r2);
            const double a3 = rate(qNow + de / 2 * a2, p0 + de / 2 * r2, &r3);
            const double a4 = rate(qNow + de * a3, p0 + de * r3, &r4);
            qNow += de / 6.0 * (a1 + 2.0 * a2 + 2.0 * a3 + a4);
            p0 += de / 6.0 * (r1 + 2.0 * r2 + 2.0 * r3 + r4);
        }
        return qNow;
    }
};

TriaxialCase overconsolidatedCamClay()
{
    const CamClayPath path;
    return {"cam_clay",
            std::string(backwardEuler) +
                "add material No 1 type CamClay mass_density = 1800*kg/m^3 M = 1.2 lambda = 0.2 kappa = 0.04 e0 = 1.2 "
                "p0 = 200*kPa poisson_ratio = 0.3 initial_confining_stress = 100*kPa;\n",
            0.0005, 400, path.yieldQ(), 0.01, 0.0, [=](double e) { return path.q(e); }, 0.01};
}

// Dense sand (Toyoura constants): it contracts, dilates past its phase
// transformation and ends on the critical state, where q = Mc p on the
// drained path, q = Mc pc / (1 - Mc / 3) (1.7% above it found at 40% axial
// strain, held to 3%). (Looser sands, e0 of 0.85 and more at this pressure,
// cannot start shearing from the isotropic state with backward Euler: at
// alpha = alpha_in the model's hardening modulus is 1e10 and the return's
// Jacobian has no usable inverse.)
TriaxialCase denseSanisand()
{
    const double Mc = 1.25;
    const double qcs = Mc * pc / (1.0 - Mc / 3.0);
    return {"sanisand",
            "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = "
            "1e-8 stress_relative_tolerance = 1e-8 maximum_iterations = 30;\n"
            "add material No 1 type sanisand2004 mass_density = 2000*kg/m^3 e0 = 0.75 sanisand2004_G0 = 125 "
            "poisson_ratio = 0.05 sanisand2004_Pat = 101*kPa sanisand2004_p_cut = 0.1*kPa sanisand2004_Mc = 1.25 "
            "sanisand2004_c = 0.712 sanisand2004_lambda_c = 0.019 sanisand2004_xi = 0.7 sanisand2004_ec_ref = 0.934 "
            "sanisand2004_m = 0.01 sanisand2004_h0 = 7.05 sanisand2004_ch = 0.968 sanisand2004_nb = 1.1 "
            "sanisand2004_A0 = 0.704 sanisand2004_nd = 3.5 sanisand2004_z_max = 4 sanisand2004_cz = 600 "
            "initial_confining_stress = 100*kPa;\n",
            0.001, 400, 0.0, 0.0, 0.0, [=](double) { return qcs; }, 0.03, false,
            // The void ratio from the brick's volume (de = (1 + e) dvol) on the
            // critical-state line e_c = e_ref - lambda_c (p / p_at)^xi at
            // p = pc / (1 - Mc / 3): from 0.75 the sand has dilated to within
            // 0.01 of it (0.008 found; it is still approaching).
            [=](const StageResults& r) {
                const double e0 = 0.75, pcs = pc / (1.0 - Mc / 3.0);
                const double ecs = 0.934 - 0.019 * std::pow(pcs / 101e3, 0.7);
                const double volume = r.strain(1, 0, 0) + r.strain(1, 0, 1) + r.strain(1, 0, 2);
                const double e = (1.0 + e0) * std::exp(volume) - 1.0;
                std::printf("sanisand: void ratio at the end %.4f, critical-state line %.4f\n", e, ecs);
                EXPECT_NEAR(e, ecs, 0.015);
            }};
}

LimitCase hyperbolicDruckerPrager()
{
    const double phi = 0.5, c = 10e3, a = 1e3;
    const double root = std::sqrt(9.0 + 12.0 * std::tan(phi) * std::tan(phi));
    const double k = 3.0 * std::tan(phi) / root, ct = 3.0 * c / root;
    // q^2 / 3 + a^2 k^2 = (B + k q / 3)^2, B = k pc + ct.
    const double B = k * pc + ct;
    return {"hyperbolic_drucker_prager",
            std::string(backwardEuler) +
                "add material No 1 type HyperbolicDruckerPragerLinearHardening mass_density = 2000*kg/m^3 "
                "elastic_modulus = 50*MPa poisson_ratio = 0.3 friction_angle = 0.5 cohesion = 10*kPa "
                "rounded_distance = 1*kPa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa "
                "initial_confining_stress = 0*Pa;\n",
            positiveRoot(1.0 / 3.0 - k * k / 9.0, -2.0 * B * k / 3.0, a * a * k * k - B * B), 50e6};
}

LimitCase roundedMohrCoulomb(double m)
{
    const double qa = 100e3, pTension = -10e3, eta = 1.2;
    std::ostringstream s;
    s << backwardEuler
      << "add material No 1 type roundedMohrCoulomb mass_density = 2000*kg/m^3 elastic_modulus = 50*MPa "
         "poisson_ratio = 0.3 RMC_m = "
      << m << " RMC_qa = 100*kPa RMC_pc = -10*kPa RMC_e = 0.7 RMC_Heta = 0*Pa RMC_eta0 = 1.2 "
              "initial_confining_stress = 0*Pa;\n";
    return {m == 0.0 ? "rounded_mohr_coulomb" : "rounded_mohr_coulomb_curved", s.str(),
            bisect([=](double x) { return x * std::pow(1.0 + x / qa, m) - eta * (pc + x / 3.0 - pTension); }, 1e7),
            50e6};
}

struct Named {
    const char* name;
    std::function<TriaxialCase()> make;
};
struct NamedLimit {
    const char* name;
    std::function<LimitCase()> make;
};
void PrintTo(const Named& n, std::ostream* os) { *os << n.name; }
void PrintTo(const NamedLimit& n, std::ostream* os) { *os << n.name; }

class HardeningSoilTriaxialBrick : public testing::TestWithParam<Named> {};
class PerfectlyPlasticSoilTriaxialBrick : public testing::TestWithParam<NamedLimit> {};

// q at the first Gauss point of the brick at an output step, after checking
// that the brick is uniform and its lateral stresses stay at the cell pressure.
double deviator(const StageResults& r, int step)
{
    const double q = -r.stress(1, 0, 2, step) - pc;
    for (int g = 0; g < 8; ++g) {
        EXPECT_NEAR(r.stress(1, g, 0, step), -pc, 1e-6 * pc) << "lateral stress, step " << step;
        EXPECT_NEAR(r.stress(1, g, 1, step), -pc, 1e-6 * pc) << "lateral stress, step " << step;
        EXPECT_NEAR(-r.stress(1, g, 2, step) - pc, q, 1e-6 * pc) << "uniform brick, step " << step;
    }
    return q;
}

// The model, its material and the brick: the start of every script here.
void writeBrick(std::ostream& s, const BrickBlock& brick, const std::string& statements)
{
    s << "model name \"triaxial\";\n" << statements;
    brick.writeNodes(s);
    brick.writeBricks(s, 1);
}

bool plastic(const StageResults& r, int step) { return std::fabs(r.plasticStrain(1, 0, 2, step)) > 1e-12; }

}  // namespace

TEST_P(HardeningSoilTriaxialBrick, YieldPointAndUltimateStateMeetTheClosedForms)
{
    const TriaxialCase c = GetParam().make();
    const BrickBlock brick(1, 1, 1, 1.0, 1.0, 1.0);
    std::ostringstream s;
    writeBrick(s, brick, c.statements);
    writeTriaxialTest(s, brick, pc, c.strainStep, c.steps, 1e-10);
    s << "bye;\n";

    const VeskRun run = runVesk(std::string("soil_triaxial_") + c.name, s.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("triaxial", "compress"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), c.steps + 1);

    // q at each step; the plastic axial strain tells where yielding began.
    double lastElasticQ = 0.0, firstPlasticQ = -1.0;
    for (int step = 1; step <= c.steps; ++step) {
        const double axialStrain = step * c.strainStep;
        const double q = deviator(r, step);
        if (!plastic(r, step)) {
            lastElasticQ = q;
            if (c.elasticModulus > 0.0) {
                EXPECT_NEAR(q, c.elasticModulus * axialStrain, 1e-6 * pc) << step;
            }
        } else {
            if (firstPlasticQ < 0.0) firstPlasticQ = q;
            if (c.wholeCurve && step % 10 == 0) {
                EXPECT_NEAR(q, c.qAfterYield(axialStrain), c.tolerance * c.qAfterYield(axialStrain))
                    << "plastic step " << step;
            }
        }
    }
    ASSERT_GT(firstPlasticQ, 0.0) << "the brick never yields";
    // The yield point lies between the last elastic step and the first plastic one.
    if (c.qYield > 0.0) {
        std::printf("%s: yield between q = %.6g and %.6g Pa, closed form %.6g Pa\n", c.name, lastElasticQ,
                    firstPlasticQ, c.qYield);
        EXPECT_GE(firstPlasticQ, c.qYield * (1.0 - c.yieldTolerance));
        EXPECT_LE(lastElasticQ, c.qYield * (1.0 + c.yieldTolerance));
    }
    const double lastStrain = c.steps * c.strainStep, qLast = deviator(r, c.steps);
    std::printf("%s: q at %.3g axial strain %.6g Pa, closed form %.6g Pa\n", c.name, lastStrain, qLast,
                c.qAfterYield(lastStrain));
    EXPECT_NEAR(qLast, c.qAfterYield(lastStrain), c.tolerance * c.qAfterYield(lastStrain));
    if (c.ultimate) c.ultimate(r);
}

INSTANTIATE_TEST_SUITE_P(Models, HardeningSoilTriaxialBrick,
                         testing::Values(Named{"von_mises", vonMises}, Named{"cam_clay", overconsolidatedCamClay},
                                         Named{"sanisand", denseSanisand}),
                         [](const testing::TestParamInfo<Named>& info) { return std::string(info.param.name); });

// Loaded in ten steps to 0.995 of the limit the brick is still elastic (q = E
// times the axial strain, no plastic strain); one more step to 1.005 of it
// finds no equilibrium.
TEST_P(PerfectlyPlasticSoilTriaxialBrick, HoldsJustBelowTheClosedFormLimitAndNotJustAbove)
{
    const LimitCase c = GetParam().make();
    const BrickBlock brick(1, 1, 1, 1.0, 1.0, 1.0);
    std::ostringstream s;
    writeBrick(s, brick, c.statements);
    writeTriaxialConfinement(s, brick, pc, 1e-10);
    int load = 13;
    auto pushTop = [&](const char* stage, double q, int steps) {
        s << "new loading stage \"" << stage << "\";\n";
        for (int b = 0; b <= 1; ++b)
            for (int a = 0; a <= 1; ++a)
                s << "add load # " << load++ << " to node # " << brick.node(a, b, 1) << " type linear Fz = "
                  << exact(-q / 4.0) << "*N;\n";
        s << "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = 50;\n"
             "define algorithm Newton;\ndefine solver UMFPack;\n"
          << "define load factor increment " << exact(1.0 / steps) << ";\nsimulate " << steps
          << " steps using static algorithm;\n";
    };
    pushTop("below", 0.995 * c.qLimit, 10);
    pushTop("above", 0.01 * c.qLimit, 1);
    s << "bye;\n";

    const VeskRun run = runVesk(std::string("soil_limit_") + c.name, s.str());
    std::printf("%s: closed-form limit q = %.6g Pa\n", c.name, c.qLimit);
    const StageResults below(run.resultFile("triaxial", "below"));
    ASSERT_TRUE(below.ok()) << run.output;
    ASSERT_EQ(below.steps(), 11) << run.output;
    for (int step = 1; step <= 10; ++step) {
        const double q = deviator(below, step);
        EXPECT_NEAR(q, 0.995 * c.qLimit * step / 10.0, 1e-6 * pc) << step;
        EXPECT_NEAR(below.strain(1, 0, 2, 0) - below.strain(1, 0, 2, step), q / c.elasticModulus, 1e-6 * pc / c.elasticModulus) << step;
        EXPECT_FALSE(plastic(below, step)) << "plastic below the limit, step " << step;
    }
    // Past the limit: the step fails, the only failed statement of the script.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("1 statement failed"), std::string::npos) << run.output;
    const StageResults above(run.resultFile("triaxial", "above"));
    if (above.ok()) {
        EXPECT_LE(above.steps(), 1) << "a converged step past the limit";
    }
}

INSTANTIATE_TEST_SUITE_P(Models, PerfectlyPlasticSoilTriaxialBrick,
                         testing::Values(NamedLimit{"hyperbolic_drucker_prager", hyperbolicDruckerPrager},
                                         NamedLimit{"rounded_mohr_coulomb", [] { return roundedMohrCoulomb(0.0); }},
                                         NamedLimit{"rounded_mohr_coulomb_curved",
                                                    [] { return roundedMohrCoulomb(0.5); }}),
                         [](const testing::TestParamInfo<NamedLimit>& info) { return std::string(info.param.name); });
