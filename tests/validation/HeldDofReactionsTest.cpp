// The support reactions of the result file at every DOF a constraint holds:
// the supports, the single point constraints and the DOFs imposed motions
// drive, whose reaction is the force that drives them (the push of a
// push-over), in every kind of run. Before, the file held the supports
// alone: a pair of trusses pushed 3 mm wrote -60 kN and -60 kN at their
// supports and nothing of the +120 kN that pushed them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

// A chain along x: node 1, which the imposed motion drives, trusses of k =
// 3000 N/m to node 2 and node 3 (2 kg each) and on to node 4, which a
// support holds. At rest under the drive d the springs share it, u2 = 2 d /
// 3, u3 = d / 3, and the drive takes k (d - u2) = k d / 3, which the support
// gives back.
constexpr double k = 3000.0, m = 2.0, dt = 0.01;

const char* const chain = R"(model name "held";
add material No 1 type uniaxial_elastic elastic_modulus = 3000*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;
add node No 4 at (3*m, 0*m, 0*m) with 3 dofs;
add mass to node No 2 mx = 2*kg my = 2*kg mz = 2*kg;
add mass to node No 3 mx = 2*kg my = 2*kg mz = 2*kg;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
add element No 2 type truss with nodes (2, 3) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
add element No 3 type truss with nodes (3, 4) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
fix node No 1 dofs uy uz;
fix node No 2 dofs uy uz;
fix node No 3 dofs uy uz;
fix node No 4 dofs all;
)";

// The drive: a smooth ramp to 10 mm over 0.1 s, then held; the record's
// time is the load factor in a static run.
double drive(double t) { return t < 0.1 ? 0.005 * (1.0 - std::cos(M_PI * t / 0.1)) : 0.01; }
double driveVelocity(double t) { return t < 0.1 ? 0.005 * M_PI / 0.1 * std::sin(M_PI * t / 0.1) : 0.0; }
double driveAcceleration(double t)
{
    return t < 0.1 ? 0.005 * (M_PI / 0.1) * (M_PI / 0.1) * std::cos(M_PI * t / 0.1) : 0.0;
}

// The record as a run reads it: linear between its samples.
double driveRead(double t)
{
    const double i = std::floor(t / dt + 1e-9), f = t / dt - i;
    return (1.0 - f) * drive(i * dt) + f * drive((i + 1.0) * dt);
}

std::string sampled(double (*f)(double))
{
    std::ostringstream s;
    s.precision(17);
    for (int i = 0; i <= 100; ++i) s << f(i * dt) << "\n";
    return s.str();
}

const std::string motion =
    "add imposed motion No 5 to node No 1 dof ux time_step = 0.01*s displacement_scale_unit = 1*m displacement_file "
    "= \"d.txt\" velocity_scale_unit = 1*m/s velocity_file = \"v.txt\" acceleration_scale_unit = 1*m/s^2 "
    "acceleration_file = \"a.txt\";\n";
const std::string solve = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-9 "
                          "maximum_iterations = 20;\ndefine algorithm Newton;\ndefine solver UMFPack;\n";
const std::string staticPush = solve + "define load factor increment 0.01;\nsimulate 12 steps using static algorithm;\n";

struct RunKind {
    const char* name;
    std::string run;     // the stage "s" after the motion and the reaction output
    bool atRest;         // each column a state at rest under the drive
};

// Every kind of run that writes reactions: each column's drive row is the
// force of the first spring, k (d - u2), and the support's the last one's,
// -k u3, from the displacements the column holds (and the drive of its
// time); at rest, k d / 3 and -k d / 3.
TEST(HeldDofReactions, TheDriveOfAnImposedMotionIsInTheFileInEveryKindOfRun)
{
    const std::string transient = "simulate 15 steps using transient algorithm time_step = 0.01*s;\n";
    const RunKind kinds[] = {
        {"static", staticPush, true},
        {"Newmark", solve + "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n" + transient, false},
        {"HHT", solve + "define dynamic integrator Hilber_Hughes_Taylor with alpha = -0.3;\n" + transient, false},
        {"TRBDF2", solve + "define dynamic integrator TRBDF2;\n" + transient, false},
        {"variable-step",
         solve + "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                 "simulate 15 steps using variable transient algorithm time_step = 0.005*s minimum_time_step = "
                 "0.001*s maximum_time_step = 0.01*s number_of_iterations = 3;\n",
         false},
        {"stochastic",
         "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         "simulate 15 steps using stochastic transient algorithm time_step = 0.01*s;\n",
         false},
        // The eigen analysis of a stage after the push: the motion holds its
        // DOF at 10 mm, and the one column is that state.
        {"eigen", staticPush + "new loading stage \"e\";\noutput support reactions;\n"
                               "simulate using eigen algorithm number_of_modes = 1;\n",
         true},
    };
    const std::vector<InputFile> files = {
        {"d.txt", sampled(drive)}, {"v.txt", sampled(driveVelocity)}, {"a.txt", sampled(driveAcceleration)}};
    for (const RunKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string script = std::string(chain) + "new loading stage \"s\";\n" + motion +
                                   "output support reactions;\n" + kind.run + "bye;\n";
        const VeskRun run = runVesk(std::string("held_dof_reactions_") + kind.name, script, files);
        ASSERT_EQ(run.status, 0) << run.output;
        const bool eigen = std::string(kind.name) == "eigen";
        const StageResults r(run.resultFile("held", eigen ? "e" : "s"));
        ASSERT_TRUE(r.ok()) << run.output;
        // The supports first, in the order given, then the driven DOF.
        EXPECT_EQ(r.file.ints("Model/Nodes/Constrained_Nodes"), (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 4, 1}));
        EXPECT_EQ(r.file.ints("Model/Nodes/Constrained_DOFs"), (std::vector<int>{1, 2, 1, 2, 1, 2, 0, 1, 2, 0}));
        ASSERT_GE(r.steps(), eigen ? 1 : 6);
        const double scale = k * 0.01 / 3.0;
        for (int s = 0; s < r.steps(); ++s) {
            const double d = r.displacement(1, 0, s), u2 = r.displacement(2, 0, s), u3 = r.displacement(3, 0, s);
            EXPECT_NEAR(d, eigen ? 0.01 : driveRead(r.times()[s]), 1e-6 * 0.01) << "column " << s;
            const double pushed = r.reactionSum(0, s, {1}), held = r.reactionSum(0, s, {4});
            EXPECT_NEAR(pushed, k * (d - u2), 2e-6 * scale) << "column " << s;
            EXPECT_NEAR(held, -k * u3, 2e-6 * scale) << "column " << s;
            if (kind.atRest) {
                EXPECT_NEAR(pushed, k * d / 3.0, 2e-6 * scale) << "column " << s;
                EXPECT_NEAR(held, -k * d / 3.0, 2e-6 * scale) << "column " << s;
            }
        }
        if (!kind.atRest) {
            // The masses swing: the drive is not the support's force.
            double apart = 0.0;
            for (int s = 0; s < r.steps(); ++s)
                apart = std::max(apart, std::fabs(r.reactionSum(0, s, {1}) + r.reactionSum(0, s, {4})));
            EXPECT_GT(apart, 0.05 * scale);
        }
    }
}

// The driven node given a mass (2 kg) and a damping of its own (a0 = 5/s,
// a force of a0 m v): the reaction written at the driven DOF is the force
// through the elements, k (d - u2), as at a massless driven node, with u2
// from an own Newmark recursion of the two free masses (their motion does
// not see node 1's mass or damping). The node's own damping force is not in
// it: the file's reaction at a held DOF is the static part of the force the
// support gives, the loads against the forces through the elements, in
// which the inertia of the node's mass is not either (nor the elements'
// inertia and the damping of their masses). Adding the damping of the mass without its inertia
// gave a force that is neither that part nor the driver's whole force,
// m a + a0 m v + k (d - u2); before, the row was k (d - u2) + a0 m v, off by
// up to 1.57 N of 10 N.
TEST(HeldDofReactions, TheDriveOfAMassiveDampedNodeIsTheForceThroughTheElements)
{
    const std::string script = std::string(chain) +
                               "add mass to node No 1 mx = 2*kg my = 2*kg mz = 2*kg;\n"
                               "add damping No 1 type Rayleigh with a0 = 5/s a1 = 0*s stiffness_to_use = "
                               "Initial_Stiffness;\nadd damping No 1 to node No 1;\n"
                               "new loading stage \"s\";\n" +
                               motion + "output support reactions;\n" + solve +
                               "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                               "simulate 15 steps using transient algorithm time_step = 0.01*s;\nbye;\n";
    const VeskRun run = runVesk("held_dof_reactions_massive_driven", script,
                                {{"d.txt", sampled(drive)}, {"v.txt", sampled(driveVelocity)},
                                 {"a.txt", sampled(driveAcceleration)}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("held", "s"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), 16);
    // Newmark's average acceleration on the masses of nodes 2 and 3:
    // m u2'' + k (2 u2 - u3) = k d, m u3'' + k (2 u3 - u2) = 0, from rest.
    double u[2] = {0.0, 0.0}, v[2] = {0.0, 0.0}, a[2] = {0.0, 0.0};
    const double c0 = 4.0 / (dt * dt), c1 = 4.0 / dt;
    const double k11 = 2.0 * k + c0 * m, k12 = -k;
    double largest = 0.0;
    for (int s = 1; s < r.steps(); ++s) {
        const double t = s * dt;
        const double f0 = k * driveRead(t) + m * (c0 * u[0] + c1 * v[0] + a[0]);
        const double f1 = m * (c0 * u[1] + c1 * v[1] + a[1]);
        const double det = k11 * k11 - k12 * k12;
        const double n0 = (k11 * f0 - k12 * f1) / det, n1 = (k11 * f1 - k12 * f0) / det;
        for (int i = 0; i < 2; ++i) {
            const double un = i == 0 ? n0 : n1;
            const double an = c0 * (un - u[i]) - c1 * v[i] - a[i];
            v[i] += dt / 2.0 * (a[i] + an);
            u[i] = un;
            a[i] = an;
        }
        ASSERT_NEAR(r.times()[s], t, 1e-6);
        EXPECT_NEAR(r.displacement(2, 0, s), u[0], 1e-6 * 0.01) << "column " << s;
        const double pushed = r.reactionSum(0, s, {1});
        EXPECT_NEAR(pushed, k * (driveRead(t) - u[0]), 2e-6 * k * 0.01 / 3.0) << "column " << s;
        largest = std::max(largest, std::fabs(5.0 * m * driveVelocity(t)));
    }
    // The damping force left out is not round-off.
    EXPECT_GT(largest, 1.0);
}

// An imposed motion removed between two runs of a stage: the file keeps the
// row of the DOF it drove, with the drive k (d - u2) in the columns of the
// steps it held the DOF, and 0 in those after it, where nothing holds the
// DOF (the chain, let go, springs back to rest: every reaction 0). Before,
// the row left the file, with the drive of the first run.
TEST(HeldDofReactions, TheRowOfAMotionRemovedWithinTheStageStays)
{
    const std::string script = std::string(chain) + "new loading stage \"s\";\n" + motion +
                               "output support reactions;\n" + solve +
                               "define load factor increment 0.01;\nsimulate 5 steps using static algorithm;\n"
                               "remove imposed motion No 5;\nsimulate 2 steps using static algorithm;\nbye;\n";
    const VeskRun run = runVesk("held_dof_reactions_motion_removed", script,
                                {{"d.txt", sampled(drive)}, {"v.txt", sampled(driveVelocity)},
                                 {"a.txt", sampled(driveAcceleration)}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("held", "s"));
    ASSERT_TRUE(r.ok()) << run.output;
    const std::vector<int> nodes = r.file.ints("Model/Nodes/Constrained_Nodes"),
                           dofs = r.file.ints("Model/Nodes/Constrained_DOFs");
    bool kept = false;
    for (std::size_t i = 0; i < nodes.size() && i < dofs.size(); ++i)
        kept = kept || (nodes[i] == 1 && dofs[i] == 0);
    ASSERT_TRUE(kept) << "no row of node 1 along x";
    ASSERT_EQ(r.steps(), 8);
    const double scale = k * 0.01 / 3.0;
    for (int s = 0; s < r.steps(); ++s) {
        const double d = r.displacement(1, 0, s), u2 = r.displacement(2, 0, s);
        const double pushed = r.reactionSum(0, s, {1}), held = r.reactionSum(0, s, {4});
        if (s <= 5) {
            EXPECT_NEAR(d, driveRead(0.01 * s), 1e-6 * 0.01) << "column " << s;
            EXPECT_NEAR(pushed, k * (d - u2), 2e-6 * scale) << "column " << s;
        } else {
            EXPECT_NEAR(d, 0.0, 1e-9) << "column " << s;
            EXPECT_EQ(pushed, 0.0) << "column " << s;
            EXPECT_NEAR(held, 0.0, 2e-6 * scale) << "column " << s;
        }
    }
    EXPECT_GT(r.reactionSum(0, 5, {1}), 0.05 * scale);
}

// An imposed motion on a DOF that equal-DOF ties join to others takes what
// the tied DOFs carry: two trusses of 2e7 N/m, 1-2 and 3-5, their ends 2 and
// 3 tied along x and pushed 3 mm by a motion of node 2, take 60 kN each from
// their supports 1 and 5, and the drive 120 kN. Driven by two motions of
// the same record, one on each tied node, each takes the force of its own
// truss. A single point constraint of 1 mm on the slave of a tie holds it
// with 20 kN.
TEST(HeldDofReactions, ADriveThroughTiesTakesWhatTheTiedDofsCarry)
{
    const std::string head = R"(model name "ties";
add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (1*m, 0*m, 0*m) with 3 dofs;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1e-4*m^2 mass_density = 0*kg/m^3;
fix node No 1 dofs all;
fix node No 2 dofs uy uz;
fix node No 3 dofs uy uz;
)";
    const std::string second =
        "add node No 5 at (2*m, 0*m, 0*m) with 3 dofs;\nadd element No 2 type truss with nodes (3, 5) use material No 1 cross_section = 1e-4*m^2 mass_density = "
        "0*kg/m^3;\nfix node No 5 dofs all;\n";
    const std::string tie = "add constraint equal_dof with master node No 2 and slave node No 3 dof to constrain ux;\n";
    auto pushOf = [](int number, int node) {
        return "add imposed motion No " + std::to_string(number) + " to node No " + std::to_string(node) +
               " dof ux time_step = 1*s displacement_scale_unit = 1*m displacement_file = \"push.txt\" "
               "velocity_scale_unit = 0*m/s velocity_file = \"push.txt\" acceleration_scale_unit = 0*m/s^2 "
               "acceleration_file = \"push.txt\";\n";
    };
    const std::string run = "define load factor increment 1;\ndefine algorithm With_no_convergence_check;\n"
                            "define solver UMFPack;\noutput support reactions;\nsimulate 3 steps using static "
                            "algorithm;\nbye;\n";
    struct Case {
        const char* name;
        std::string model, stage;
        std::vector<std::pair<int, double>> reactions;  // (node, reaction along x) of each row along x
    } const cases[] = {
        {"motion on the master", head + second + tie, pushOf(1, 2), {{1, -60e3}, {5, -60e3}, {2, 120e3}}},
        {"motions of one record on both", head + second + tie, pushOf(1, 2) + pushOf(2, 3),
         {{1, -60e3}, {5, -60e3}, {2, 60e3}, {3, 60e3}}},
        {"single point constraint on the slave",
         head + tie + "add single point constraint to node No 3 dof to constrain ux constraint value of 1*mm;\n", "",
         {{1, -20e3}, {3, 20e3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun vesk = runVesk("held_dof_reactions_ties", c.model + "new loading stage \"s\";\n" + c.stage + run,
                                     {{"push.txt", "0\n0.001\n0.002\n0.003\n"}});
        ASSERT_EQ(vesk.status, 0) << vesk.output;
        const StageResults r(vesk.resultFile("ties", "s"));
        ASSERT_TRUE(r.ok()) << vesk.output;
        const std::vector<int> nodes = r.file.ints("Model/Nodes/Constrained_Nodes"),
                               dofs = r.file.ints("Model/Nodes/Constrained_DOFs");
        std::vector<std::pair<int, double>> alongX;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (dofs[i] == 0) alongX.emplace_back(nodes[i], r.reactionSum(0, -1, {nodes[i]}));
        ASSERT_EQ(alongX.size(), c.reactions.size());
        for (std::size_t i = 0; i < alongX.size(); ++i) {
            EXPECT_EQ(alongX[i].first, c.reactions[i].first) << "row " << i;
            EXPECT_NEAR(alongX[i].second, c.reactions[i].second, 1e-6 * 120e3) << "node " << alongX[i].first;
        }
    }
}

}  // namespace

namespace {

// Two trusses of k = 1000 N/m, 1-2 and 2-3, node 1 fixed; node 2 on rollers
// (free along x) carries 10 N along x on a record of ones and 1 kg, node 3
// is fixed. Held, the load goes half to each support: u2 = 10 / (2 k) =
// 5 mm, and node 3's support gives -5 N.
const char* const pair = R"(model name "react";
add material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;
add mass to node No 2 mx = 1*kg my = 1*kg mz = 1*kg;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
add element No 2 type truss with nodes (2, 3) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
fix node No 1 dofs all;
fix node No 2 dofs uy uz;
fix node No 3 dofs all;
new loading stage "one";
add load No 1 to node No 2 type path_series Fx = 10*N time_step = 1*s series_file = "one.txt";
define algorithm With_no_convergence_check;
define solver UMFPack;
output support reactions;
)";

}  // namespace

// A load from reactions takes the reactions at the DOFs that the supports
// held in the run that made them. Freed since (a support replaced by its
// force), node 3's -5 N holds it where it was: u2 stays 5 mm (had the load
// left the freed DOF out, u2 = u3 = 10 mm). At node 2's free DOF the
// reaction vector of a transient run holds its inertia, m a = 10 - k u2,
// which is no force of a support: the load leaves it out, and the static
// stage after it finds u2 = 10 / (2 k) = 5 mm again (with it, 10 - 5.89 N
// would act there).
TEST(HeldDofReactions, ALoadFromReactionsTakesTheDofsHeldWhenTheyWereFormed)
{
    const std::string staticRun = "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n";
    struct Case {
        const char* name;
        std::string first, second;
        double u2, u3;
    } const cases[] = {
        {"support freed and replaced by its force", staticRun,
         "free node No 3 dofs ux;\nadd load No 2 to node No 3 type from_reactions;\n", 0.005, 0.0},
        {"reactions of a transient run at a node free along x",
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         "simulate 3 steps using transient algorithm time_step = 0.01*s;\n",
         "add load No 2 to all nodes type from_reactions;\n", 0.005, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = std::string(pair) + c.first + "new loading stage \"two\";\n" + c.second +
                                   "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n" +
                                   staticRun + "bye;\n";
        const VeskRun run = runVesk("held_dof_reactions_from_reactions", script, {{"one.txt", "1\n1\n1\n1\n1\n"}});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("react", "two"));
        ASSERT_TRUE(r.ok()) << run.output;
        EXPECT_NEAR(r.displacement(2, 0, r.steps() - 1), c.u2, 1e-9) << run.output;
        EXPECT_NEAR(r.displacement(3, 0, r.steps() - 1), c.u3, 1e-9);
    }
    // The same through a restart file saved after the run: the file keeps
    // the reactions the run formed (before, the model read back had none,
    // the load was 0 and node 3 slid to u2 = u3 = 10 mm).
    const VeskRun saved = runVesk("held_dof_reactions_saved", std::string(pair) + staticRun + "save model;\nbye;\n",
                                  {{"one.txt", "1\n1\n1\n1\n1\n"}});
    ASSERT_EQ(saved.status, 0) << saved.output;
    const auto [file, bytes] = restartFileOf(saved);
    ASSERT_FALSE(bytes.empty()) << saved.output;
    const VeskRun read = runVesk("held_dof_reactions_read",
                                 "restart model using file \"" + file + "\";\nnew loading stage \"two\";\n"
                                 "free node No 3 dofs ux;\nadd load No 2 to node No 3 type from_reactions;\n"
                                 "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n" +
                                     staticRun + "bye;\n",
                                 {{"one.txt", "1\n1\n1\n1\n1\n"}, {file, bytes}});
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output.find("no reactions have been computed"), std::string::npos) << read.output;
    const StageResults r(read.resultFile("react", "two"));
    ASSERT_TRUE(r.ok()) << read.output;
    EXPECT_NEAR(r.displacement(2, 0, r.steps() - 1), 0.005, 1e-9) << read.output;
    EXPECT_NEAR(r.displacement(3, 0, r.steps() - 1), 0.0, 1e-9);
}

// A DOF that a support, a single point constraint or an imposed motion
// holds from the second run of a stage on (also at a node added with its
// support) has the reaction 0 at the columns of the first run, where
// nothing held it, and its reaction from then on. A truss of k = 100 N/m,
// 1-2 along x, under Fx = 4 N at node 2 growing with the load factor (the
// time in a transient stage, where node 2 has 1 kg along x). Static, at u2
// = 0.04 m (factor 1) a support or a constraint holds node 2 there: at the
// factors 1.5 and 2 it takes k u2 - F = 4 - 6 and 4 - 8 N; a truss 2-3 to a
// held node 3 added at factor 1 starts free of strain where node 2 stands
// and takes half of what the load adds after, of 2 and 4 N. Transient, the
// reaction is k u2 - F(t) of each column, without the inertia of the mass.
// Before, the rows held NaN at the first run's columns.
TEST(HeldDofReactions, ADofHeldFromTheSecondRunOnHasNoReactionBefore)
{
    constexpr double stiffness = 100.0;
    const std::string truss = R"(model name "later";
add material No 7 type uniaxial_elastic elastic_modulus = 100*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add mass to node No 2 mx = 1*kg my = 0*kg mz = 0*kg;
add element No 1 type truss with nodes (1, 2) use material No 7 cross_section = 1*m^2 mass_density = 0*kg/m^3;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs uy uz;
new loading stage "s";
add load No 8 to node No 2 type linear Fx = 4*N;
output support reactions;
)" + solve;
    const std::string statics = "define load factor increment 0.5;\nsimulate 2 steps using static algorithm;\n";
    const std::string dynamics = "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                                 "simulate 5 steps using transient algorithm time_step = 0.02*s;\n";
    const std::string moreDynamics = "simulate 3 steps using transient algorithm time_step = 0.02*s;\n";
    const std::string thirdNode =
        "add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;\nadd element No 2 type truss with nodes (2, 3) use material "
        "No 7 cross_section = 1*m^2 mass_density = 0*kg/m^3;\nfix node No 3 dofs ux uy uz;\n";
    // The reaction along x of the later held DOF at a held column.
    auto pushBack = [](const StageResults& r, int s) {
        return stiffness * r.displacement(2, 0, s) - 4.0 * r.times()[s];
    };
    struct Case {
        const char* name;
        std::string first, between, second;
        int node, firstColumns;
        std::function<double(const StageResults&, int)> held;
    } const cases[] = {
        {"static, support", statics, "fix node No 2 dofs ux;\n", statics, 2, 3,
         [](const StageResults&, int s) { return s == 3 ? -2.0 : -4.0; }},
        {"static, single point constraint", statics,
         "add single point constraint to node No 2 dof to constrain ux constraint value of 0.04*m;\n", statics, 2, 3,
         [](const StageResults&, int s) { return s == 3 ? -2.0 : -4.0; }},
        {"static, support of a node added", statics, thirdNode, statics, 3, 3,
         [](const StageResults&, int s) { return s == 3 ? -1.0 : -2.0; }},
        {"transient, support", dynamics, "fix node No 2 dofs ux;\n", moreDynamics, 2, 6, pushBack},
        {"transient, imposed motion", dynamics, motion, moreDynamics, 2, 6, pushBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string between = c.between;
        if (c.between == motion) between.replace(between.find("node No 1"), 9, "node No 2");
        const VeskRun run = runVesk("held_dof_reactions_held_later", truss + c.first + between + c.second + "bye;\n",
                                    {{"d.txt", sampled(drive)}, {"v.txt", sampled(driveVelocity)},
                                     {"a.txt", sampled(driveAcceleration)}});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("later", "s"));
        ASSERT_TRUE(r.ok()) << run.output;
        ASSERT_EQ(r.steps(), c.firstColumns + (c.first == statics ? 2 : 3));
        const std::vector<int> nodes = r.file.ints("Model/Nodes/Constrained_Nodes"),
                               dofs = r.file.ints("Model/Nodes/Constrained_DOFs");
        const std::vector<float> reactions = r.file.floats("Model/Nodes/Support_Reactions");
        const std::size_t columns = static_cast<std::size_t>(r.steps());
        int rows = 0;
        for (std::size_t i = 0; i < nodes.size() && i < dofs.size(); ++i) {
            if (nodes[i] != c.node || (c.node == 2 && dofs[i] != 0)) continue;
            ++rows;
            for (std::size_t s = 0; s < columns; ++s) {
                const double value = reactions.at(i * columns + s);
                if (static_cast<int>(s) < c.firstColumns || dofs[i] != 0)
                    EXPECT_EQ(value, 0.0) << "DOF " << dofs[i] << ", column " << s;
                else
                    EXPECT_NEAR(value, c.held(r, static_cast<int>(s)), 1e-6) << "column " << s;
            }
        }
        EXPECT_EQ(rows, c.node == 2 ? 1 : 3);
        // The held DOF takes a force: the check of the held columns is not of
        // a row of zeros.
        EXPECT_GT(std::fabs(r.reactionSum(0, r.steps() - 1, {c.node})), 0.1);
    }
}

namespace {

// A two-mass chain along x: node 1 held, links of k = 1000 N/m 1-2 and 2-3,
// 1 kg at nodes 2 and 3 (free along x), a damping a0 = 1/s of their own,
// and 10 N at node 3 from t = 0.01 s on (a record 0, 1, 1, ...). Each link
// damps with c = beta k, beta = 0.01 s, given in one of three ways.
constexpr double chainK = 1000.0, chainBeta = 0.01, chainA0 = 1.0, chainDt = 0.01;

// The displacements and velocities of nodes 2 and 3 after each step of
// `scheme` (0 Newmark's average acceleration, 1 Hilber-Hughes-Taylor with
// alpha = -0.3, 2 TR-BDF2: trapezoidal and backward-difference steps in
// turn) on M u'' + C u' + K u = f, M = I, K = k [2 -1; -1 1], C = beta K +
// a0 M, from rest; the force 10 N at node 3 from the first step on (0 at
// t = 0, the record's first value: HHT's first step takes (1 + alpha) 10 N,
// the load weighted between the step's start and end as its forces are).
struct ChainState {
    double u[2], v[2];
};
std::vector<ChainState> chainRecursion(int scheme, int steps)
{
    const double K[2][2] = {{2.0 * chainK, -chainK}, {-chainK, chainK}};
    double C[2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) C[i][j] = chainBeta * K[i][j] + (i == j ? chainA0 : 0.0);
    const double f[2] = {0.0, 10.0};
    auto times = [](const double A[2][2], const double x[2], int i) { return A[i][0] * x[0] + A[i][1] * x[1]; };
    auto solve = [](const double A[2][2], const double b[2], double x[2]) {
        const double det = A[0][0] * A[1][1] - A[0][1] * A[1][0];
        x[0] = (A[1][1] * b[0] - A[0][1] * b[1]) / det;
        x[1] = (A[0][0] * b[1] - A[1][0] * b[0]) / det;
    };
    double u[2] = {0.0, 0.0}, v[2] = {0.0, 0.0}, a[2] = {0.0, 0.0};
    double uBefore[2] = {0.0, 0.0}, vBefore[2] = {0.0, 0.0};
    std::vector<ChainState> out;
    const double dt = chainDt;
    for (int n = 0; n < steps; ++n) {
        double un[2], vn[2], an[2];
        if (scheme == 0 || scheme == 1 || (scheme == 2 && n % 2 == 0)) {
            // Newmark's family, HHT weighting the step's end by 1 + alpha.
            const double alpha = scheme == 1 ? -0.3 : 0.0;
            const double beta = (1.0 - alpha) * (1.0 - alpha) / 4.0, gamma = 0.5 - alpha;
            double uHat[2], vHat[2], A[2][2], b[2];
            for (int i = 0; i < 2; ++i) {
                uHat[i] = u[i] + dt * v[i] + dt * dt * (0.5 - beta) * a[i];
                vHat[i] = v[i] + dt * (1.0 - gamma) * a[i];
            }
            for (int i = 0; i < 2; ++i) {
                for (int j = 0; j < 2; ++j)
                    A[i][j] = (i == j ? 1.0 : 0.0) + (1.0 + alpha) * (gamma * dt * C[i][j] + beta * dt * dt * K[i][j]);
                const double load = (1.0 + alpha) * f[i] - alpha * (n == 0 ? 0.0 : f[i]);
                b[i] = load - (1.0 + alpha) * (times(C, vHat, i) + times(K, uHat, i)) +
                       alpha * (times(C, v, i) + times(K, u, i));
            }
            solve(A, b, an);
            for (int i = 0; i < 2; ++i) {
                un[i] = uHat[i] + beta * dt * dt * an[i];
                vn[i] = vHat[i] + gamma * dt * an[i];
            }
        } else {
            // v = (3 u - 4 u_n + u_n-1) / (2 dt), a likewise of v.
            double bv[2], ba[2], A[2][2], b[2];
            for (int i = 0; i < 2; ++i) {
                bv[i] = (-4.0 * u[i] + uBefore[i]) / (2.0 * dt);
                ba[i] = (-4.0 * v[i] + vBefore[i]) / (2.0 * dt) + 1.5 / dt * bv[i];
            }
            for (int i = 0; i < 2; ++i) {
                for (int j = 0; j < 2; ++j)
                    A[i][j] = (i == j ? 2.25 / (dt * dt) : 0.0) + 1.5 / dt * C[i][j] + K[i][j];
                b[i] = f[i] - ba[i] - times(C, bv, i);
            }
            solve(A, b, un);
            for (int i = 0; i < 2; ++i) {
                vn[i] = 1.5 / dt * un[i] + bv[i];
                an[i] = 2.25 / (dt * dt) * un[i] + ba[i];
            }
        }
        for (int i = 0; i < 2; ++i) {
            uBefore[i] = u[i], vBefore[i] = v[i];
            u[i] = un[i], v[i] = vn[i], a[i] = an[i];
        }
        out.push_back({{u[0], u[1]}, {v[0], v[1]}});
    }
    return out;
}

}  // namespace

// In a transient run the support's row holds the forces through the
// elements: the link tied to it gives k u2 + c v2 with its damping, whether
// the damping is the stiffness-proportional damping of the element's
// factors (a1 K v), the viscosity of its material or a dashpot of its own,
// while the damping of the nodes' masses (a0 m v) stays out, as their
// inertia does: R1 = -(k u2 + beta k v2), u2 and v2 from an own recursion of
// each scheme. Before, the elements' Rayleigh damping was left out of the
// row (-k u2 alone) while a material's viscosity of the same size was in it,
// and a Kelvin-Voigt link's dashpot was left out too.
TEST(HeldDofReactions, ATransientRowHoldsTheDampingThroughTheElements)
{
    const std::string nodes = R"(model name "damped";
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;
add mass to node No 2 mx = 1*kg my = 1*kg mz = 1*kg;
add mass to node No 3 mx = 1*kg my = 1*kg mz = 1*kg;
fix node No 1 dofs all;
fix node No 2 dofs uy uz;
fix node No 3 dofs uy uz;
add damping No 2 type Rayleigh with a0 = 1/s a1 = 0*s stiffness_to_use = Initial_Stiffness;
add damping No 2 to node No 2;
add damping No 2 to node No 3;
)";
    const std::string trusses =
        "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = "
        "0*kg/m^3;\nadd element No 2 type truss with nodes (2, 3) use material No 1 cross_section = 1*m^2 "
        "mass_density = 0*kg/m^3;\n";
    const std::string factors = "add damping No 1 type Rayleigh with a0 = 0/s a1 = 0.01*s stiffness_to_use = ";
    const std::string toElements = "add damping No 1 to element No 1;\nadd damping No 1 to element No 2;\n";
    struct Case {
        const char* name;
        std::string model;
    } const cases[] = {
        {"Rayleigh damping of the elements",
         "add material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = 0*Pa*s;\n" +
             trusses + factors + "Initial_Stiffness;\n" + toElements},
        {"on the current stiffness",
         "add material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = 0*Pa*s;\n" +
             trusses + factors + "Current_Stiffness;\n" + toElements},
        {"the material's viscosity",
         "add material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = 10*Pa*s;\n" +
             trusses},
        {"a Kelvin-Voigt link's dashpot",
         "add element No 1 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = 1000*N/m axial_viscous_damping = "
         "10*N*s/m;\nadd element No 2 type Kelvin_Voigt with nodes (2, 3) axial_stiffness = 1000*N/m "
         "axial_viscous_damping = 10*N*s/m;\n"},
        {"a Kelvin-Voigt link's Rayleigh damping",
         "add element No 1 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = 1000*N/m axial_viscous_damping = "
         "0*N*s/m;\nadd element No 2 type Kelvin_Voigt with nodes (2, 3) axial_stiffness = 1000*N/m "
         "axial_viscous_damping = 0*N*s/m;\n" +
             factors + "Initial_Stiffness;\n" + toElements},
    };
    const char* const schemes[] = {"Newmark with gamma = 0.5 beta = 0.25", "Hilber_Hughes_Taylor with alpha = -0.3",
                                   "TRBDF2"};
    std::string record = "0\n";
    for (int i = 0; i < 40; ++i) record += "1\n";
    constexpr int steps = 30;
    for (int scheme = 0; scheme < 3; ++scheme) {
        const std::vector<ChainState> want = chainRecursion(scheme, steps);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(schemes[scheme]) + ", " + c.name);
            const std::string script =
                nodes + c.model + "new loading stage \"s\";\n"
                "add load No 1 to node No 3 type path_series Fx = 10*N time_step = 0.01*s series_file = \"f.txt\";\n"
                "output support reactions;\n" + solve + "define dynamic integrator " + schemes[scheme] +
                ";\nsimulate " + std::to_string(steps) + " steps using transient algorithm time_step = 0.01*s;\nbye;\n";
            const VeskRun run = runVesk("held_dof_reactions_damped", script, {{"f.txt", record}});
            ASSERT_EQ(run.status, 0) << run.output;
            const StageResults r(run.resultFile("damped", "s"));
            ASSERT_TRUE(r.ok()) << run.output;
            ASSERT_EQ(r.steps(), steps + 1);
            double peakDamping = 0.0;
            for (int s = 1; s <= steps; ++s) {
                const ChainState& x = want[s - 1];
                ASSERT_NEAR(r.times()[s], s * chainDt, 1e-6);
                EXPECT_NEAR(r.displacement(2, 0, s), x.u[0], 1e-6 * 0.02) << "column " << s;
                EXPECT_NEAR(r.displacement(3, 0, s), x.u[1], 1e-6 * 0.02) << "column " << s;
                const double held = -(chainK * x.u[0] + chainBeta * chainK * x.v[0]);
                EXPECT_NEAR(r.reactionSum(0, s, {1}), held, 2e-6 * 20.0) << "column " << s;
                peakDamping = std::max(peakDamping, std::fabs(chainBeta * chainK * x.v[0]));
            }
            // The damping in the row is no round-off of it.
            EXPECT_GT(peakDamping, 1.0);
        }
    }
}

// Under a uniform ground acceleration a run works in the motion relative to
// the ground, with the masses loaded by -M 1 a_g: that load is the masses'
// inertia in the ground's frame, not a load a support takes, so the row of a
// held DOF is the force through the elements alone, k u of the springs that
// reach it. A chain along x held at node 1 (trusses 1-2 and 2-3 of k = 1000
// N/m), its mass lumped by the trusses (1 kg at the held node 1) or given to
// the nodes (1 kg each, the held one too): R1 = -k u2; and the sheared cube
// of one 8-node brick (1 m, E = 10 MPa, nu = 0.25: k = G = 4 MN/m, 2000 kg of
// consistent mass, 1000 kg of it in the base rows), its top tied, shaken
// along y: the base rows add up to -G u_top. Each under a_g = 3 sin(6 pi t)
// m/s^2, given by either statement of a uniform acceleration, by Newmark,
// HHT (alpha = -0.3) and TR-BDF2. Before, the rows held the ground's load on
// the held masses as well: -k u2 + 1 kg a_g, -G u + 1000 kg a_g.
TEST(HeldDofReactions, AUniformGroundAccelerationLeavesTheInertiaOutOfTheRows)
{
    const std::string chainNodes = R"(model name "shaken";
add material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;
fix node No 1 dofs all;
fix node No 2 dofs uy uz;
fix node No 3 dofs uy uz;
)";
    const std::string truss = "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 "
                              "mass_density = DENSITY;\nadd element No 2 type truss with nodes (2, 3) use material No "
                              "1 cross_section = 1*m^2 mass_density = DENSITY;\n";
    auto trusses = [&truss](const std::string& density) {
        std::string s = truss;
        for (std::size_t at = s.find("DENSITY"); at != std::string::npos; at = s.find("DENSITY"))
            s.replace(at, 7, density);
        return s;
    };
    std::string cube = R"(model name "shaken";
add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 10*MPa poisson_ratio = 0.25;
)";
    for (int n = 0; n < 8; ++n)
        cube += "add node No " + std::to_string(n + 1) + " at (" + std::to_string(n % 2) + "*m, " +
                std::to_string(n / 2 % 2) + "*m, " + std::to_string(n / 4) + "*m) with 3 dofs;\n";
    cube += "add element No 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 1;\n";
    for (int n = 1; n <= 4; ++n) cube += "fix node No " + std::to_string(n) + " dofs all;\n";
    for (int n = 6; n <= 8; ++n)
        cube += "add constraint equal_dof with master node No 5 and slave node No " + std::to_string(n) +
                " dof to constrain ux uy uz;\n";
    const std::string shake = "time_step = 0.01*s scale_factor = 3*m/s^2 initial_velocity = 0*m/s "
                              "acceleration_file = \"ground.txt\";\n";
    struct Case {
        const char* name;
        std::string model, excitation;
        double k;
        int moved, dof;  // the node whose displacement the held rows balance, and the direction
        std::vector<int> held;
    } const cases[] = {
        {"trusses of lumped mass", chainNodes + trusses("2*kg/m^3"),
         "add uniform acceleration No 1 to all nodes dof ux " + shake, 1000.0, 2, 0, {1}},
        {"node masses", chainNodes + trusses("0*kg/m^3") +
                            "add mass to node No 1 mx = 1*kg my = 1*kg mz = 1*kg;\n"
                            "add mass to node No 2 mx = 1*kg my = 1*kg mz = 1*kg;\n"
                            "add mass to node No 3 mx = 1*kg my = 1*kg mz = 1*kg;\n",
         "add load No 1 type uniform acceleration to all nodes dof ux " + shake, 1000.0, 2, 0, {1}},
        {"the consistent mass of a brick", cube, "add uniform acceleration No 1 to all nodes dof uy " + shake, 4e6,
         5, 1, {1, 2, 3, 4}},
    };
    std::string record;
    for (int i = 0; i <= 60; ++i) record += std::to_string(std::sin(2.0 * M_PI * 3.0 * 0.01 * i)) + "\n";
    const char* const schemes[] = {"Newmark with gamma = 0.5 beta = 0.25", "Hilber_Hughes_Taylor with alpha = -0.3",
                                   "TRBDF2"};
    constexpr int steps = 40;
    for (const char* scheme : schemes)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(scheme) + ", " + c.name);
            const std::string script = c.model + "new loading stage \"s\";\n" + c.excitation +
                                       "output support reactions;\n" + solve + "define dynamic integrator " + scheme +
                                       ";\nsimulate " + std::to_string(steps) +
                                       " steps using transient algorithm time_step = 0.01*s;\nbye;\n";
            const VeskRun run = runVesk("held_dof_reactions_shaken", script, {{"ground.txt", record}});
            ASSERT_EQ(run.status, 0) << run.output;
            const StageResults r(run.resultFile("shaken", "s"));
            ASSERT_TRUE(r.ok()) << run.output;
            ASSERT_EQ(r.steps(), steps + 1);
            double peak = 0.0;
            for (int s = 1; s <= steps; ++s) peak = std::max(peak, std::fabs(c.k * r.displacement(c.moved, c.dof, s)));
            // The ground moved the chain: its springs carry a force of the
            // size of the ground's load on the masses.
            ASSERT_GT(peak, c.dof == 0 ? 1.0 : 1000.0);
            for (int s = 1; s <= steps; ++s)
                EXPECT_NEAR(r.reactionSum(c.dof, s, c.held), -c.k * r.displacement(c.moved, c.dof, s), 1e-6 * peak)
                    << "column " << s;
        }
}

// A damping on the last committed stiffness damps each step with the tangent
// committed at its start; the support's row, formed once the step is
// committed (when the committed tangent is already the end's), holds the
// damping the step acted with. Checked by Newmark's equilibrium at the end of
// each step, from the file's own accelerations: the forces through the
// elements that the support holds are the loads less the inertia, R = -(F -
// sum m a). The elements yield: a bar of steel (5 N yield, 8 N load) in a
// chain of two under Newmark and the variable-step run, and a Von Mises cube
// sheared by 2 N over its top. Before, the row took the damping of the end
// tangent, up to 1.8 N off of 8 N for the bar and 0.23 N of 1.4 N for the
// cube.
TEST(HeldDofReactions, ARowOfALastCommittedDampingTakesTheStiffnessTheStepUsed)
{
    const std::string damping = "add damping No 1 type Rayleigh with a0 = 0/s a1 = 0.01*s stiffness_to_use = "
                                "Last_Committed_Stiffness;\n";
    const std::string chain = R"(model name "yielding";
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;
add mass to node No 2 mx = 1*kg my = 1*kg mz = 1*kg;
add mass to node No 3 mx = 1*kg my = 1*kg mz = 1*kg;
fix node No 1 dofs all;
fix node No 2 dofs uy uz;
fix node No 3 dofs uy uz;
add material No 1 type uniaxial_steel01 yield_strength = 5*Pa elastic_modulus = 1000*Pa strain_hardening_ratio = 0.1 a1 = 0 a2 = 1 a3 = 0 a4 = 1;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
add element No 2 type truss with nodes (2, 3) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
)" + damping + "add damping No 1 to element No 1;\nadd damping No 1 to element No 2;\n"
                              "new loading stage \"s\";\n"
                              "add load No 1 to node No 3 type path_series Fx = 8*N time_step = 0.01*s series_file = "
                              "\"f.txt\";\n";
    std::string cube = R"(model name "yielding";
add node No 1 at (1*m, 1*m, 1*m) with 3 dofs;
add node No 2 at (0*m, 1*m, 1*m) with 3 dofs;
add node No 3 at (0*m, 0*m, 1*m) with 3 dofs;
add node No 4 at (1*m, 0*m, 1*m) with 3 dofs;
add node No 5 at (1*m, 1*m, 0*m) with 3 dofs;
add node No 6 at (0*m, 1*m, 0*m) with 3 dofs;
add node No 7 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 8 at (1*m, 0*m, 0*m) with 3 dofs;
add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 2000*Pa poisson_ratio = 0.0 von_mises_radius = 1.2*Pa kinematic_hardening_rate = 100*Pa isotropic_hardening_rate = 0*Pa;
define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = 1e-12 stress_relative_tolerance = 1e-12 maximum_iterations = 50;
add element No 1 type 8NodeBrick with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material No 1;
)";
    for (int n = 5; n <= 8; ++n) cube += "fix node No " + std::to_string(n) + " dofs all;\n";
    for (int n = 1; n <= 4; ++n) {
        cube += "fix node No " + std::to_string(n) + " dofs uy uz;\n";
        cube += "add mass to node No " + std::to_string(n) + " mx = 1*kg my = 1*kg mz = 1*kg;\n";
        if (n > 1)
            cube += "add constraint equal_dof with master node No 1 and slave node No " + std::to_string(n) +
                    " dof to constrain ux;\n";
    }
    cube += damping + "add damping No 1 to element No 1;\nnew loading stage \"s\";\n";
    for (int n = 1; n <= 4; ++n)
        cube += "add load No " + std::to_string(n) + " to node No " + std::to_string(n) +
                " type path_series Fx = 0.5*N time_step = 0.01*s series_file = \"f.txt\";\n";
    const std::string newmark = "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    struct Case {
        const char* name;
        std::string script;
        std::vector<int> loaded, held;
        double force;  // the whole load, from t = 0.01 s on
    } const cases[] = {
        {"steel bar, Newmark", chain + "output support reactions;\n" + solve + newmark +
                                   "simulate 40 steps using transient algorithm time_step = 0.01*s;\n",
         {2, 3}, {1}, 8.0},
        {"steel bar, variable steps",
         chain + "output support reactions;\n" + solve + newmark +
             "simulate 30 steps using variable transient algorithm time_step = 0.01*s minimum_time_step = 0.001*s "
             "maximum_time_step = 0.02*s number_of_iterations = 3;\n",
         {2, 3}, {1}, 8.0},
        {"Von Mises cube, Newmark", cube + "output support reactions;\n" + solve + newmark +
                                        "simulate 30 steps using transient algorithm time_step = 0.01*s;\n",
         {1, 2, 3, 4}, {5, 6, 7, 8}, 2.0},
    };
    std::string record = "0\n";
    for (int i = 0; i < 80; ++i) record += "1\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk("held_dof_reactions_yielding", c.script + "bye;\n", {{"f.txt", record}});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("yielding", "s"));
        ASSERT_TRUE(r.ok()) << run.output;
        ASSERT_GT(r.steps(), 10);
        double peakInertia = 0.0;
        for (int s = 1; s < r.steps(); ++s) {
            const double t = r.times()[s];
            const double force = c.force * std::min(t / 0.01, 1.0);
            double inertia = 0.0;
            for (int node : c.loaded) inertia += r.acceleration(node, 0, s);  // 1 kg each
            EXPECT_NEAR(r.reactionSum(0, s, c.held), -(force - inertia), 2e-5 * c.force)
                << "column " << s << ", t = " << t;
            peakInertia = std::max(peakInertia, std::fabs(inertia));
        }
        EXPECT_GT(peakInertia, 0.1 * c.force);
    }
}
