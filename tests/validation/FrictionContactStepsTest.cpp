// A 10 kg node on a friction contact, held sideways and upward by two
// trusses of 1e6 N/m, under a step load of 10 kN down and 500 N sideways
// (far below the friction 0.4 x 10 kN), in Newmark's average acceleration
// with steps of 5 ms, much longer than the node's periods (2 ms sideways on
// kt = 1e8 N/m, 0.6 ms along the normal on kn = 1e9 N/m). The scheme's
// steps make the normal force swing between about 0 and -20 kN: where it
// comes near 0 the contact slides (steps 2, 39 and 41), and the step after
// a slide sticks again, its friction bound some 40 times the sideways force.
//
// Each step is held to an own recursion of the scheme on the law: the
// normal force depends on the normal gap alone (a hard law's kn from the
// committed force, a soft law's kn0 g e^(-beta g)), then the sideways force
// is the elastic predictor kt from the committed force, bounded by mu |p|.
// Plain Newton takes every step: a step that starts from a slide starts from
// the law's elastic tangent, as the law at the committed state has it.
//
// The same node on a stress-based contact (the per-area law, its shear
// stiffness in proportion to the pressure) sticks at step 2 within a range
// of 4e-6 m, far narrower than the 1.5e-4 m a sliding iteration moves it
// past: Newton's iterations slide it one way and the other for ever. The
// stall names the contact and what it went through, and the line search
// the message names carries the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double mass = 10.0, truss = 1e6, dt = 0.005, Fx = 500.0, Fz = -10000.0;
constexpr double kn = 1e9, kt = 1e8, mu = 0.4;
constexpr int steps = 60;

enum class Normal { Hard, Soft };

struct LawCase {
    const char* name;
    Normal normal;
    int node1Dofs;
    // A coupled contact ties node 1's fluid to node 2 along the normal: with
    // node 1 held, a spring of this stiffness on node 2's uz.
    double penalty;
    const char* statement;
};

// The soft law's constants: nearly linear over the gaps reached (1e-5 m),
// its cap never met.
constexpr double kn0 = 1e9, beta = 1.0, kmax = 1e10;

const LawCase laws[] = {
    {"ForceBasedHardContact", Normal::Hard, 3, 0.0,
     "ForceBasedHardContact with nodes (1, 2) axial_stiffness = 1e9*N/m shear_stiffness = 1e8*N/m "
     "axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = 0.4 "
     "contact_plane_vector = (0, 0, 1)"},
    {"ForceBasedSoftContact", Normal::Soft, 3, 0.0,
     "ForceBasedSoftContact with nodes (1, 2) initial_axial_stiffness = 1e9*N/m stiffning_rate = 1/m "
     "max_axial_stiffness = 1e10*N/m shear_stiffness = 1e8*N/m axial_viscous_damping = 0*N*s/m "
     "shear_viscous_damping = 0*N*s/m friction_ratio = 0.4 contact_plane_vector = (0, 0, 1)"},
    {"ForceBasedCoupledHardContact", Normal::Hard, 7, 1e9,
     "ForceBasedCoupledHardContact with nodes (1, 2) axial_stiffness = 1e9*N/m axial_penalty_stiffness = 1e9*N/m "
     "shear_stiffness = 1e8*N/m axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m "
     "friction_ratio = 0.4 contact_plane_vector = (0, 0, 1)"},
};

// Node 2 on the contact over the held node 1; trusses to held nodes 3 (along
// x) and 4 (along z); node 2's uy held. `extra` holds statements before the
// load case (a brick that gives a stress-based contact its area).
std::string script(const std::string& contact, int node1Dofs, const std::string& algorithm,
                   const std::string& extra = "") {
    std::ostringstream s;
    s << "model name \"c\";\nnew loading stage \"s\";\n"
         "add material No 91 type uniaxial_elastic elastic_modulus = 1e6*Pa viscoelastic_modulus = 0*Pa*s;\n"
      << "add node No 1 at (0*m, 0*m, 0*m) with " << node1Dofs << " dofs;\n"
      << "add node No 2 at (0*m, 0*m, 0*m) with 3 dofs;\n"
         "add node No 3 at (1*m, 0*m, 0*m) with 3 dofs;\n"
         "add node No 4 at (0*m, 0*m, 1*m) with 3 dofs;\n"
         "fix node No 1 dofs all;\nfix node No 3 dofs all;\nfix node No 4 dofs all;\nfix node No 2 dofs uy;\n"
      << extra << "add element No 1 type " << contact << ";\n"
      << "add element No 2 type truss with nodes (2, 3) use material No 91 cross_section = 1*m^2 "
         "mass_density = 0*kg/m^3;\n"
         "add element No 3 type truss with nodes (2, 4) use material No 91 cross_section = 1*m^2 "
         "mass_density = 0*kg/m^3;\n"
         "add mass to node No 2 mx = 10*kg my = 10*kg mz = 10*kg;\n"
         "new elastic loading case \"c2\";\n"
         "add load No 5 to node No 2 type path_time_series Fz = -10000*N series_file = \"one.txt\";\n"
         "add load No 15 to node No 2 type path_time_series Fx = 500*N series_file = \"one.txt\";\n"
         "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 50;\n"
      << "define algorithm " << algorithm << ";\n"
      << "define solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         "simulate 60 steps using transient algorithm time_step = 0.005*s;\nbye;\n";
    return s.str();
}

struct State {
    double x = 0.0, z = 0.0;
};

// The own recursion: node 2's (ux, uz) after each step, from rest, and
// whether each step ended sliding.
struct Recursion {
    std::vector<State> u;
    std::vector<bool> slid;
};

Recursion ownRecursion(const LawCase& law) {
    const double a4 = 4.0 / (dt * dt), K = a4 * mass + truss;
    Recursion out;
    State u, v, a{Fx / mass, Fz / mass};
    // The committed gap and force of the contact (in the frame t1 = x, n = z).
    State gap, force;
    out.u.push_back(u);
    out.slid.push_back(false);
    for (int n = 0; n < steps; ++n) {
        const double rx = Fx + mass * (a4 * u.x + 4.0 / dt * v.x + a.x);
        const double rz = Fz + mass * (a4 * u.z + 4.0 / dt * v.z + a.z);
        // The normal gap: (K + penalty) z + p(z) = rz, p the normal force.
        auto normalForce = [&](double z) {
            return law.normal == Normal::Hard ? force.z + kn * (z - gap.z) : kn0 * z * std::exp(-beta * z);
        };
        auto normalTangent = [&](double z) {
            return law.normal == Normal::Hard ? kn : kn0 * std::exp(-beta * z) * (1.0 - beta * z);
        };
        double z = u.z;
        for (int i = 0; i < 50; ++i) z -= ((K + law.penalty) * z + normalForce(z) - rz) / (K + law.penalty + normalTangent(z));
        EXPECT_LE(z, 0.0) << law.name << " step " << n + 1 << ": the own recursion has the contact open";
        if (law.normal == Normal::Soft) {
            EXPECT_LT(normalTangent(z), kmax) << law.name << " step " << n + 1 << ": the soft law's cap is reached";
        }
        const double p = normalForce(z), bound = mu * std::fabs(p);
        // Sideways: stick on the predictor, else slide on the bound.
        double x = (rx - force.x + kt * gap.x) / (K + kt);
        double t = force.x + kt * (x - gap.x);
        const bool slides = std::fabs(t) > bound;
        if (slides) {
            t = std::copysign(bound, t);
            x = (rx - t) / K;
            EXPECT_GT((force.x + kt * (x - gap.x)) * t, 0.0) << law.name << " step " << n + 1;
        }
        const State an{a4 * (x - u.x) - 4.0 / dt * v.x - a.x, a4 * (z - u.z) - 4.0 / dt * v.z - a.z};
        v = {v.x + 0.5 * dt * (a.x + an.x), v.z + 0.5 * dt * (a.z + an.z)};
        u = {x, z};
        a = an;
        gap = u;
        force = {t, p};
        out.u.push_back(u);
        out.slid.push_back(slides);
    }
    return out;
}

TEST(FrictionContactSteps, NewtonTakesTheStepsAfterASlideAsTheSchemeGivesThem) {
    for (const LawCase& law : laws) {
        SCOPED_TRACE(law.name);
        const Recursion own = ownRecursion(law);
        // The fixture slides at step 2 and sticks at step 3.
        ASSERT_TRUE(own.slid[2]);
        ASSERT_FALSE(own.slid[3]);
        const VeskRun run = runVesk(std::string("friction_contact_steps_") + law.name,
                                    script(law.statement, law.node1Dofs, "Newton"), {{"one.txt", "0 1\n100 1\n"}});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("c", "c2"));
        ASSERT_TRUE(r.ok()) << run.output;
        ASSERT_EQ(r.steps(), steps + 1);
        double scale = 0.0;
        for (const State& s : own.u) scale = std::max({scale, std::fabs(s.x), std::fabs(s.z)});
        // The result file holds single-precision numbers.
        for (int k = 0; k <= steps; ++k) {
            EXPECT_NEAR(r.displacement(2, 0, k), own.u[k].x, 1e-6 * scale) << "step " << k;
            EXPECT_NEAR(r.displacement(2, 2, k), own.u[k].z, 1e-6 * scale) << "step " << k;
        }
    }
}

// A brick of no stiffness worth the name (1 Pa) beside node 2, every other
// node of it held: its face at node 2 gives a stress-based contact its area
// (a quarter of the face, 0.25 m^2).
const std::string areaBrick =
    "add material No 92 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = 1*Pa "
    "poisson_ratio = 0;\n"
    "add node No 21 at (0*m, 1*m, 0*m) with 3 dofs;\nadd node No 22 at (-1*m, 1*m, 0*m) with 3 dofs;\n"
    "add node No 23 at (-1*m, 0*m, 0*m) with 3 dofs;\nadd node No 31 at (0*m, 1*m, 1*m) with 3 dofs;\n"
    "add node No 32 at (-1*m, 1*m, 1*m) with 3 dofs;\nadd node No 33 at (-1*m, 0*m, 1*m) with 3 dofs;\n"
    "add node No 34 at (0*m, 0*m, 1*m) with 3 dofs;\n"
    "fix node No 21 dofs all;\nfix node No 22 dofs all;\nfix node No 23 dofs all;\nfix node No 31 dofs all;\n"
    "fix node No 32 dofs all;\nfix node No 33 dofs all;\nfix node No 34 dofs all;\n"
    "add element No 9 type 8NodeBrick with nodes (31, 32, 33, 34, 21, 22, 23, 2) use material No 92;\n";

const char* const stressContact =
    "StressBasedHardContact_ElPPlShear with nodes (1, 2) axial_stiffness = 1e7*Pa initial_shear_stiffness = 1e7*Pa "
    "axial_viscous_damping = 0*Pa*s shear_viscous_damping = 0*Pa*s residual_friction_coefficient = 0.4 "
    "shear_zone_thickness = 0.01*m contact_plane_vector = (0, 0, 1)";

TEST(FrictionContactSteps, NewtonSwingingAContactBetweenSlidesIsToldAsThatContactsAndTheBisectionCarriesIt) {
    const VeskRun newton = runVesk("friction_contact_swing_newton", script(stressContact, 3, "Newton", areaBrick),
                                   {{"one.txt", "0 1\n100 1\n"}});
    EXPECT_EQ(newton.status, 1) << newton.output;
    for (const char* text :
         {"Newton's iterations stalled", "they swing between states, as contact 1 at node 2 does, turned between "
                                         "sticking and sliding 1 time and reversed the direction of its slide",
          "A sliding contact holds nothing along its slide but its friction",
          "define algorithm NewtonBisectionLineSearch;", "step 2 of 60"})
        EXPECT_NE(newton.output.find(text), std::string::npos) << text << "\n" << newton.output;
    // Nothing in the model yields: its brick and trusses are elastic.
    EXPECT_EQ(newton.output.find("yield"), std::string::npos) << newton.output;

    const VeskRun bisection =
        runVesk("friction_contact_swing_bisection", script(stressContact, 3, "NewtonBisectionLineSearch", areaBrick),
                {{"one.txt", "0 1\n100 1\n"}});
    EXPECT_EQ(bisection.status, 0) << bisection.output;
}

}  // namespace
