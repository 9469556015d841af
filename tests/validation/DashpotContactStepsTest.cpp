// A block on four contacts with dashpots that open and close: every step a
// transient scheme accepts is that scheme's equation of motion of the block,
// the steps on which a contact opens or closes included.
//
// The block is the 1 m cube of BlockOnPlane, made stiff (1e4 GPa) so that it
// moves as one body of m = 2000 kg on its four contacts: a soft law, the
// upward force k0 x e^(b x) at a penetration x of the base (k0 = 1e10 N/m,
// b = 1000 /m), or a hard one, k x (k = 1e11 N/m), with a dashpot c = eta A /
// L on the base's velocity while closed (nothing while open), A = 1 m^2, L =
// 0.01 m. The stress-based classes give those totals with 1e8 Pa, b 10, and
// 1e9 Pa on their shear zone L; the force-based ones with a quarter of each
// stiffness and dashpot per contact (b = 1000 /m).
//
// Two motions: lifted by forces on the top nodes growing as 20 W t (eta = 1e6
// Pa s, dt = 1 ms): the dashpots hold the block down until it creeps off its
// plane at t = 0.06 s; thrown up by a pulse of 2 W over 20 ms (eta = 1e4 Pa
// s, dt = 0.25 ms): it flies 2.9 mm high, lands at t = 0.067 s and bounces.
//
// Each step is checked from what the run writes (the accelerations of the
// eight nodes, the displacement of the base, the base's velocity formed from
// them by the scheme's own relations) against the scheme's equation with the
// law above:
//   Newmark, TR-BDF2:  m a1 = F(t1) - W + P(u1, v1);
//   Hilber-Hughes-Taylor (alpha = -0.1, the form the language page gives):
//     m a1 = (1 + alpha) F(t1) - alpha F(t0) - W + P(ua, va),
//     ua = (1 + alpha) u1 - alpha u0, va likewise,
// P the contacts' upward force, spring and dashpot, open or closed as the
// state it is taken at has it. On the lift the step to t = 0.06 s starts
// closed and ends open, its weighted state still closed (u0 = -3.8e-8 m, u1
// = +1.2e-9 m, ua = -2.7e-9 m): the dashpot holds the block there, a1 = 0.
// Weighting the forces instead, (1 + alpha) P(u1, v1) - alpha P(u0, v0),
// gives a1 = 1.77 m/s^2 on that step and 3.7067 mm of lift at t = 0.1 s
// where the weighted state gives 3.6359 mm (the continuous motion 3.668 mm,
// Newmark's rule 3.7063 mm): both are second-order forms, the program takes
// the state's. The support reactions are P at the step's end. On the
// lift, every step's base displacement is also held to an own recursion of
// the scheme for the rigid block (Newton from the scheme's predictor, as the
// program solves it); on the throw each bounce magnifies the small
// differences between the two (2e-8 m at the first landing, 9e-6 m by t =
// 0.12 s), so only the balance is held there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BlockOnPlane.h"

namespace {

using namespace block_on_plane;

constexpr double mass = rho * 1.0, shearZone = 0.01, baseArea = 1.0;

enum class Law { Soft, Hard };

// The contacts' total law along the normal.
struct NormalLaw {
    Law law;
    double k0 = 1e10, b = 1000.0, capTangent = 1e11, hard = 1e11;
    // The spring's upward force and its derivative at a penetration x > 0.
    double force(double x) const { return law == Law::Soft ? k0 * x * std::exp(b * x) : hard * x; }
    double tangent(double x) const { return law == Law::Soft ? k0 * std::exp(b * x) * (1.0 + b * x) : hard; }
};

// The upward force on the block at base displacement u and velocity v:
// nothing while the base is above the plane.
double contactForce(const NormalLaw& law, double c, double u, double v) {
    return u <= 0.0 ? law.force(-u) - c * v : 0.0;
}

struct ContactCase {
    const char* name;
    Law law;
    // The statement after "type", eta given in Pa s.
    std::function<std::string(double)> statement;
};

std::string number(double x) {
    std::ostringstream s;
    s.precision(17);
    s << x;
    return s.str();
}

const ContactCase contacts[] = {
    {"StressBasedSoftContact_NonLinHardSoftShear", Law::Soft,
     [](double eta) {
         return "StressBasedSoftContact_NonLinHardSoftShear with nodes (@, #) initial_axial_stiffness = 1e8*Pa "
                "stiffning_rate = 10 max_axial_stiffness = 1e9*Pa initial_shear_stiffness = 1e7*Pa "
                "rate_of_softening = 100 size_of_peak_plateau = 2 axial_viscous_damping = " +
                number(eta) + "*Pa*s shear_viscous_damping = " + number(eta) +
                "*Pa*s peak_friction_coefficient_limit = 0.6 peak_friction_coefficient_rate_of_decrease = 0.1 "
                "residual_friction_coefficient = 0.4 shear_zone_thickness = 0.01*m";
     }},
    {"StressBasedHardContact_ElPPlShear", Law::Hard,
     [](double eta) {
         return "StressBasedHardContact_ElPPlShear with nodes (@, #) axial_stiffness = 1e9*Pa "
                "initial_shear_stiffness = 1e7*Pa axial_viscous_damping = " +
                number(eta) + "*Pa*s shear_viscous_damping = " + number(eta) +
                "*Pa*s residual_friction_coefficient = 0.4 shear_zone_thickness = 0.01*m";
     }},
    {"ForceBasedSoftContact", Law::Soft,
     [](double eta) {
         const double c = eta * baseArea / shearZone / 4.0;
         return "ForceBasedSoftContact with nodes (@, #) initial_axial_stiffness = 2.5e9*N/m stiffening_rate = "
                "1000/m max_axial_stiffness = 2.5e10*N/m shear_stiffness = 2.5e8*N/m axial_viscous_damping = " +
                number(c) + "*N*s/m shear_viscous_damping = " + number(c) + "*N*s/m friction_ratio = 0.4";
     }},
    {"ForceBasedHardContact", Law::Hard,
     [](double eta) {
         const double c = eta * baseArea / shearZone / 4.0;
         return "ForceBasedHardContact with nodes (@, #) axial_stiffness = 2.5e10*N/m shear_stiffness = "
                "2.5e8*N/m axial_viscous_damping = " +
                number(c) + "*N*s/m shear_viscous_damping = " + number(c) + "*N*s/m friction_ratio = 0.4";
     }},
};

enum class Scheme { HHT, Newmark, TRBDF2 };

struct SchemeCase {
    const char* statement;
    Scheme scheme;
};

const SchemeCase schemes[] = {
    {"Hilber_Hughes_Taylor with alpha = -0.1", Scheme::HHT},
    {"Newmark with gamma = 0.5 beta = 0.25", Scheme::Newmark},
    {"TRBDF2", Scheme::TRBDF2},
};

constexpr double alphaHHT = -0.1;

// The pulse: a path series of factors every 10 ms, 2 W / 4 on each top node.
const std::vector<double> pulse = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

double pulseForce(double t) {
    const double at = t / 0.01;
    const size_t i = std::min(static_cast<size_t>(at), pulse.size() - 2);
    return 2.0 * W * (pulse[i] + (at - static_cast<double>(i)) * (pulse[i + 1] - pulse[i]));
}

enum class Drive { Lift, Pulse };

struct MotionCase {
    const char* name;
    Drive drive;
    double dt;
    int steps;
    double eta;
    // Held to the own recursion step by step.
    bool ownRecursion;
};

const MotionCase motions[] = {
    {"lift", Drive::Lift, 1e-3, 100, 1e6, true},
    {"throw", Drive::Pulse, 2.5e-4, 640, 1e4, false},
};

// The upward force on the top nodes, summed.
double load(const MotionCase& motion, double t) { return motion.drive == Drive::Lift ? 20.0 * W * t : pulseForce(t); }

// The rigid block's own recursion of the scheme: each step solved by Newton
// from the scheme's predictor (the start's displacement) on the equation the
// scheme balances. The base displacement after each step, from the static
// rest u0 on.
std::vector<double> ownRecursion(Scheme scheme, const NormalLaw& law, double c, const MotionCase& motion,
                                 double u0) {
    const double dt = motion.dt;
    const double alpha = scheme == Scheme::HHT ? alphaHHT : 0.0;
    const double gamma = 0.5 - alpha, beta = (1.0 - alpha) * (1.0 - alpha) / 4.0;
    std::vector<double> out = {u0};
    double u = u0, v = 0.0, a = 0.0, uBefore = u0, vBefore = 0.0;
    for (int n = 0; n < motion.steps; ++n) {
        const double t0 = n * dt, t1 = (n + 1) * dt;
        // a1 and v1 as linear functions of u1: value at u1 = u and slope.
        double aAt = 0.0, aSlope = 0.0, vAt = 0.0, vSlope = 0.0, weight = 1.0, force = load(motion, t1);
        if (scheme != Scheme::TRBDF2) {
            aSlope = 1.0 / (beta * dt * dt);
            aAt = (-dt * v - dt * dt * (0.5 - beta) * a) * aSlope;
            vSlope = gamma / (beta * dt);
            vAt = v + dt * ((1.0 - gamma) * a + gamma * aAt);
            weight = 1.0 + alpha;
            force = (1.0 + alpha) * load(motion, t1) - alpha * load(motion, t0);
        } else if (n % 2 == 0) {  // trapezoidal
            vSlope = 2.0 / dt;
            vAt = -v;
            aSlope = 4.0 / (dt * dt);
            aAt = 2.0 * (vAt - v) / dt - a;
        } else {  // second-order backward difference
            vSlope = 1.5 / dt;
            vAt = (3.0 * u - 4.0 * u + uBefore) / (2.0 * dt);
            aSlope = 1.5 / dt * vSlope;
            aAt = (3.0 * vAt - 4.0 * v + vBefore) / (2.0 * dt);
        }
        double u1 = u;
        for (int iteration = 0;; ++iteration) {
            const double du = u1 - u;
            const double a1 = aAt + aSlope * du, v1 = vAt + vSlope * du;
            const double uw = weight * u1 - (weight - 1.0) * u, vw = weight * v1 - (weight - 1.0) * v;
            const double residual = force - W + contactForce(law, c, uw, vw) - mass * a1;
            if (std::fabs(residual) < 1e-6) break;
            if (iteration == 100) {
                ADD_FAILURE() << "the own recursion found no solution in step " << n + 1;
                return out;
            }
            const double slope = uw <= 0.0 ? -weight * (law.tangent(-uw) + c * vSlope) : 0.0;
            u1 -= residual / (slope - mass * aSlope);
        }
        const double du = u1 - u;
        const double a1 = aAt + aSlope * du, v1 = vAt + vSlope * du;
        uBefore = u;
        vBefore = v;
        u = u1;
        v = v1;
        a = a1;
        out.push_back(u);
    }
    return out;
}

// Steps of Hilber-Hughes-Taylor on which the weighted state and the step's
// end lie on either side of the plane, each way.
struct Sides {
    int weightedClosedEndOpen = 0, weightedOpenEndClosed = 0;
};

// One row of the table: the run, then each of its steps.
void checkRun(const ContactCase& contact, const MotionCase& motion, const SchemeCase& scheme, Sides& sides) {
    Block block;
    block.modulus = "1e4*GPa";
    const NormalLaw law{contact.law};
    const double c = motion.eta * baseArea / shearZone, dt = motion.dt;
    std::ostringstream s;
    s << underGravity(contact.statement(motion.eta), 1e-5, block) << "new loading stage \"kick\";\n";
    for (int n = 1; n <= 4; ++n) {
        s << "add load # " << 70 + n << " to node # " << n;
        if (motion.drive == Drive::Lift)
            s << " type linear Fz = " << number(20.0 * W / 4.0) << "*N;\n";
        else
            s << " type path_series Fz = " << number(2.0 * W / 4.0)
              << "*N time_step = 0.01*s series_file = \"pulse.txt\";\n";
    }
    s << "output support reactions;\n"
      << newtonAnalysis(1e-4) << "define dynamic integrator " << scheme.statement << ";\nsimulate "
      << motion.steps << " steps using transient algorithm time_step = " << dt << "*s;\nbye;\n";
    std::ostringstream series;
    for (double f : pulse) series << f << "\n";
    const VeskRun run = runVesk("dashpot_contact_steps", s.str(), {{"pulse.txt", series.str()}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("block", "kick"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), motion.steps + 1);

    const int count = motion.steps + 1;
    // The base's displacement and acceleration, the mean acceleration
    // of the eight nodes (the block's: each carries an eighth of its
    // mass), the base reactions.
    std::vector<double> u(count, 0.0), v(count, 0.0), aBase(count, 0.0), aMean(count, 0.0),
        reaction(count);
    for (int k = 0; k < count; ++k) {
        for (int n = 1; n <= 8; ++n) aMean[k] += r.acceleration(n, 2, k) / 8.0;
        for (int n = 5; n <= 8; ++n) {
            u[k] += r.displacement(n, 2, k) / 4.0;
            aBase[k] += r.acceleration(n, 2, k) / 4.0;
        }
        reaction[k] = r.reactionSum(2, k, baseNodes);
    }
    // The base's velocity by the scheme's relations, from rest.
    for (int k = 1; k < count; ++k) {
        if (scheme.scheme == Scheme::HHT) {
            const double gamma = 0.5 - alphaHHT;
            v[k] = v[k - 1] + dt * ((1.0 - gamma) * aBase[k - 1] + gamma * aBase[k]);
        } else if (scheme.scheme == Scheme::Newmark || k % 2 == 1) {
            v[k] = v[k - 1] + 0.5 * dt * (aBase[k - 1] + aBase[k]);
        } else {
            v[k] = (3.0 * u[k] - 4.0 * u[k - 1] + u[k - 2]) / (2.0 * dt);
        }
    }

    int openings = 0, closings = 0;
    for (int k = 1; k < count; ++k) {
        const double t0 = (k - 1) * dt, t1 = k * dt;
        if (law.law == Law::Soft && u[k] <= 0.0) {
            ASSERT_LT(law.tangent(-u[k]), law.capTangent) << "step " << k << ": the law's cap is reached";
        }
        if ((u[k] <= 0.0) != (u[k - 1] <= 0.0)) ++(u[k] <= 0.0 ? closings : openings);
        // Float output: a magnitude of 1e6 N carries about 0.1 N.
        const double end = contactForce(law, c, u[k], v[k]);
        const double spring = u[k] <= 0.0 ? law.force(-u[k]) : 0.0;
        EXPECT_NEAR(reaction[k], end, 1e-6 * (spring + std::fabs(end - spring)) + 1e-5 * W)
            << "step " << k << ": the reactions are not the contacts' spring and dashpot at u = " << u[k]
            << " m, v = " << v[k] << " m/s";
        double uw = u[k], vw = v[k], force = load(motion, t1);
        if (scheme.scheme == Scheme::HHT) {
            uw = (1.0 + alphaHHT) * u[k] - alphaHHT * u[k - 1];
            vw = (1.0 + alphaHHT) * v[k] - alphaHHT * v[k - 1];
            force = (1.0 + alphaHHT) * load(motion, t1) - alphaHHT * load(motion, t0);
            if (uw <= 0.0 && u[k] > 0.0) ++sides.weightedClosedEndOpen;
            if (uw > 0.0 && u[k] <= 0.0) ++sides.weightedOpenEndClosed;
        }
        const double held = contactForce(law, c, uw, vw);
        const double size = mass * std::fabs(aMean[k]) + std::fabs(force - W) + std::fabs(held) + W;
        EXPECT_NEAR(mass * aMean[k], force - W + held, 2e-6 * size)
            << "step " << k << " (t = " << t1 << " s): u0 = " << u[k - 1] << " m, u1 = " << u[k]
            << " m, the contacts' force " << held << " N at u = " << uw << " m, v = " << vw << " m/s";
    }
    EXPECT_GE(openings, 1);
    if (motion.drive == Drive::Pulse) {
        EXPECT_GE(closings, 1);
    }

    if (motion.ownRecursion) {
        // The static rest under W, then the scheme's steps.
        double x = W / law.tangent(0.0);
        for (int i = 0; i < 50; ++i) x -= (law.force(x) - W) / law.tangent(x);
        const std::vector<double> own = ownRecursion(scheme.scheme, law, c, motion, -x);
        ASSERT_EQ(own.size(), static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) EXPECT_NEAR(u[k], own[k], 2e-8) << "step " << k;
    }
}

TEST(DashpotContactSteps, EveryAcceptedStepIsTheSchemesEquationAsTheContactsOpenAndClose) {
    Sides sides;
    for (const ContactCase& contact : contacts)
        for (const MotionCase& motion : motions)
            for (const SchemeCase& scheme : schemes) {
                SCOPED_TRACE(std::string(contact.name) + ", " + motion.name + ", " + scheme.statement);
                checkRun(contact, motion, scheme, sides);
            }
    // The table holds steps of either kind.
    EXPECT_GT(sides.weightedClosedEndOpen, 0);
    EXPECT_GT(sides.weightedOpenEndClosed, 0);
}

}  // namespace
