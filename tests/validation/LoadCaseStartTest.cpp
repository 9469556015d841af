// A new elastic loading case starts the model as a fresh one: every material
// point (stress, plastic strain, back stress, yield radius), every element
// and the stiffness a damping on the last committed one uses go back to their
// start, straight after the case before and through a restart file saved
// after it and read back before the case.
//
// The block: a 1 m cube (one brick, or a shear beam of 1 m^2 over 1 m) in
// simple shear, base held, the top tied in ux; case c1 a shear force F1 that
// yields it, case c2 a small F2 in one step, elastic from the start: hand
// u = F2 h / (G A) = F2 / G. The truss: a uniaxial bar of 1 m^2 over 1 m,
// case c2 u = F2 / E. A material with an initial confining stress starts c2
// from that stress, which the shear leaves inside its surface. Before, the
// template materials (both frameworks) kept the state of c1: after c1 the
// VonMises brick gave -1.65e-2 m for 4e-4 m, the Drucker-Prager brick -400
// times the hand value, the shear beam +39 times.
//
// The damping: a steel01 truss (k0 = 1000 N/m, fy = 0.6 N, b = 0.1, a mass of
// 1 kg at its free end) under Rayleigh damping c = a0 m + a1 K on the last
// committed stiffness; c1 (2 N, six steps of 0.01 s) ends yielding, with the
// tangent b k0; c2 (1 N from rest) against an own Newmark recursion whose
// first step is damped on the initial tangent k0. Before, c2's first step was
// damped on b k0 (9.4e-3 of the peak off).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FixtureBytes.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}


const char* const implicitPoints = "define NDMaterial constitutive integration algorithm Backward_Euler "
                                   "yield_function_relative_tolerance = 1e-9 stress_relative_tolerance = 1e-9 "
                                   "maximum_iterations = 50;\n";

// The corners of the cube, then its mid-edges (the 20-node brick's order).
struct Point {
    double x, y, z;
};
std::vector<Point> cubeNodes(int count)
{
    std::vector<Point> p = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    if (count == 20) {
        auto mid = [&](int a, int b) {
            return Point{(p[a].x + p[b].x) / 2, (p[a].y + p[b].y) / 2, (p[a].z + p[b].z) / 2};
        };
        const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& e : edges)
            p.push_back(mid(e[0], e[1]));
    }
    return p;
}

enum class Kind { brick8, brick20, brickUp, brickUpU, shearBeam, truss };

// The model of a kind and material statement (material No 1): the node that
// carries the load is node 1 (node 2 of the shear beam and the truss).
std::string model(Kind kind, const std::string& material)
{
    std::string s = material + "\n";
    if (kind == Kind::shearBeam || kind == Kind::truss) {
        s += "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\n";
        s += kind == Kind::truss ? "add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
                                 : "add node No 2 at (0*m, 0*m, 1*m) with 3 dofs;\n";
        s += "fix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\n";
        s += kind == Kind::truss ? "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = "
                                   "1*m^2 mass_density = 0*kg/m^3;\n"
                                 : "add element No 1 type ShearBeam with nodes (1, 2) cross_section = 1*m^2 use "
                                   "material No 1;\n";
        return s;
    }
    const int n = kind == Kind::brick20 ? 20 : 8;
    const int dofs = kind == Kind::brickUp ? 4 : kind == Kind::brickUpU ? 7 : 3;
    const char* fluid = kind == Kind::brickUp ? " p" : kind == Kind::brickUpU ? " p Ux Uy Uz" : "";
    const std::vector<Point> p = cubeNodes(n);
    std::string list;
    for (int i = 0; i < n; ++i) {
        s += "add node No " + std::to_string(i + 1) + " at (" + number(p[i].x) + "*m, " + number(p[i].y) + "*m, " +
             number(p[i].z) + "*m) with " + std::to_string(dofs) + " dofs;\n";
        list += (i ? ", " : "") + std::to_string(i + 1);
    }
    const char* type = kind == Kind::brick20 ? "20NodeBrick" : kind == Kind::brickUp ? "8NodeBrick_up"
                       : kind == Kind::brickUpU                ? "8NodeBrick_upU"
                                                               : "8NodeBrick";
    s += std::string("add element No 1 type ") + type + " with nodes (" + list + ") use material No 1";
    if (kind == Kind::brickUp || kind == Kind::brickUpU)
        s += " porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-9*m^3*s/kg "
             "k_y = 1e-9*m^3*s/kg k_z = 1e-9*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa";
    s += ";\n";
    for (int i = 0; i < n; ++i) {
        const std::string node = std::to_string(i + 1);
        if (p[i].z == 0.0)
            s += "fix node No " + node + " dofs ux uy uz" + fluid + ";\n";
        else
            s += "fix node No " + node + " dofs uy uz" + fluid + ";\n";
        if (p[i].z == 1.0 && i > 0)
            s += "add constraint equal_dof with master node No 1 and slave node No " + node + " dof to constrain ux;\n";
    }
    return s;
}

std::string staticCase(const char* name, int load, int node, double force, int steps, double tolerance)
{
    return std::string("new elastic loading case \"") + name + "\";\nadd load No " + std::to_string(load) +
           " to node No " + std::to_string(node) + " type linear Fx = " + number(force) +
           "*N;\ndefine load factor increment " + number(1.0 / steps) +
           ";\ndefine convergence test Absolute_Norm_Unbalanced_Force tolerance = " + number(tolerance) +
           " maximum_iterations = 50;\ndefine algorithm Newton;\ndefine solver UMFPack;\nsimulate " +
           std::to_string(steps) + " steps using static algorithm;\n";
}

struct Case {
    const char* name;
    Kind kind;
    std::string material;
    double F1, F2;
    double stiffness;  // G of the block, E of the truss
    bool yields = true;  // whether c1 yields (else it leaves a stress that c2 must not start from)
};

const std::string vonMisesKinematic = "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = "
                                      "1000*Pa poisson_ratio = 0.0 von_mises_radius = 1*Pa kinematic_hardening_rate = "
                                      "100*Pa isotropic_hardening_rate = 0*Pa;";
const std::string soilElasticity = "mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 ";
constexpr double soilG = 100e6 / 2.6;

std::vector<Case> cases()
{
    const std::string drucker = "add material No 1 type DruckerPrager " + soilElasticity +
                                "druckerprager_k = 0.8 kinematic_hardening_rate = 2*MPa isotropic_hardening_rate = "
                                "0*Pa initial_confining_stress = 100*kPa;";
    std::vector<Case> c = {
        {"VonMises kinematic", Kind::brick8, vonMisesKinematic, 2.0, 0.2, 500.0},
        {"VonMises isotropic", Kind::brick8,
         "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 1000*Pa poisson_ratio = 0.0 "
         "von_mises_radius = 1*Pa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 100*Pa;",
         2.0, 0.2, 500.0},
        {"VonMisesArmstrongFrederick", Kind::brick8,
         "add material No 1 type VonMisesArmstrongFrederick mass_density = 0*kg/m^3 elastic_modulus = 1000*Pa "
         "poisson_ratio = 0.0 von_mises_radius = 1*Pa armstrong_frederick_ha = 100*Pa armstrong_frederick_cr = 10 "
         "isotropic_hardening_rate = 0*Pa;",
         2.0, 0.2, 500.0},
        {"VonMisesArmstrongFrederickIndependent", Kind::brick8,
         "add material No 1 type VonMisesArmstrongFrederickIndependent mass_density = 0*kg/m^3 elastic_modulus = "
         "1000*Pa poisson_ratio = 0.0 von_mises_radius = 1*Pa armstrong_frederick_ha = 100*Pa "
         "armstrong_frederick_cr = 10 isotropic_hardening_rate = 0*Pa;",
         2.0, 0.2, 500.0},
        {"DruckerPrager from its confining stress", Kind::brick8, drucker, 60e3, 100.0, soilG},
        {"DruckerPrager after an elastic case", Kind::brick8, drucker, 40e3, 100.0, soilG, false},
        {"vonMisesMultipleYieldSurface", Kind::brick8,
         "add material No 1 type vonMisesMultipleYieldSurface mass_density = 0*kg/m^3 elastic_modulus = 260*MPa "
         "poisson_ratio = 0.3 total_number_of_yield_surface = 2 radiuses_of_yield_surface = \"13.86 69.28\" "
         "radiuses_scale_unit = 1*kPa hardening_parameters_of_yield_surfaces = \"110.3 26.89\" "
         "hardening_parameters_scale_unit = 1*MPa;",
         20e3, 2e3, 100e6},
        {"linear elastic after an elastic case", Kind::brick8,
         "add material No 1 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = 1000*Pa "
         "poisson_ratio = 0.0;",
         2.0, 0.2, 500.0, false},
        {"20NodeBrick VonMises", Kind::brick20, vonMisesKinematic, 2.0, 0.2, 500.0},
        {"8NodeBrick_up VonMises", Kind::brickUp, vonMisesKinematic, 2.0, 0.2, 500.0},
        {"8NodeBrick_upU VonMises", Kind::brickUpU, vonMisesKinematic, 2.0, 0.2, 500.0},
        {"ShearBeam VonMises", Kind::shearBeam, vonMisesKinematic, 2.0, 0.2, 500.0},
        {"truss steel01", Kind::truss,
         "add material No 1 type uniaxial_steel01 yield_strength = 0.6*Pa elastic_modulus = 1000*Pa "
         "strain_hardening_ratio = 0.1 a1 = 0 a2 = 1 a3 = 0 a4 = 1;",
         2.0, 0.2, 1000.0},
    };
    return c;
}

}  // namespace

// Every material family and element kind x (a case after a yielding case;
// the same through a restart file saved after it) against the hand value.
TEST(LoadCaseStart, ACaseAfterAYieldingCaseStartsFromTheMaterialsStartStraightAndThroughARestartFile)
{
    for (const Case& c : cases()) {
        const int node = c.kind == Kind::shearBeam || c.kind == Kind::truss ? 2 : 1;
        const double tolerance = c.F2 < 1.0 ? 1e-10 : 1e-6;
        const double hand = c.F2 / c.stiffness;
        const std::string head = "model name \"lc\";\nnew loading stage \"s\";\n" + std::string(implicitPoints) +
                                 model(c.kind, c.material);
        const std::string c1 = staticCase("c1", 4, node, c.F1, 8, tolerance);
        const std::string c2 = staticCase("c2", 5, node, c.F2, 1, tolerance);

        const VeskRun straight = runVesk("load_case_start", head + c1 + c2 + "bye;\n");
        ASSERT_EQ(straight.status, 0) << c.name << "\n" << straight.output;
        const StageResults first(straight.resultFile("lc", "c1"));
        ASSERT_TRUE(first.ok()) << c.name;
        // c1 went past the elastic answer where it yields; where it stays
        // elastic, c2 checks that the stress c1 left is set back.
        const double elastic = c.F1 / c.stiffness;
        if (c.yields)
            EXPECT_GT(std::fabs(first.displacement(node, 0)), 1.05 * elastic) << c.name << ": c1 did not yield";
        else
            EXPECT_NEAR(first.displacement(node, 0), elastic, 1e-6 * elastic) << c.name << ": c1 is not elastic";
        const StageResults after(straight.resultFile("lc", "c2"));
        ASSERT_TRUE(after.ok()) << c.name;
        EXPECT_NEAR(after.displacement(node, 0), hand, 1e-6 * hand) << c.name << ", after c1";

        const VeskRun saved = runVesk("load_case_start_saved", head + c1 + "save model;\nbye;\n");
        ASSERT_EQ(saved.status, 0) << c.name << "\n" << saved.output;
        const InputFile file = restartFileOf(saved);
        ASSERT_FALSE(file.first.empty()) << c.name << "\n" << saved.output;
        const VeskRun read = runVesk("load_case_start_read",
                                     "restart model using file \"" + file.first + "\";\n" + c2 + "bye;\n", {file});
        ASSERT_EQ(read.status, 0) << c.name << "\n" << read.output;
        EXPECT_EQ(read.output.find("WARNING"), std::string::npos) << c.name << "\n" << read.output;
        const StageResults throughFile(read.resultFile("lc", "c2"));
        ASSERT_TRUE(throughFile.ok()) << c.name << "\n" << read.output;
        EXPECT_NEAR(throughFile.displacement(node, 0), hand, 1e-6 * hand) << c.name << ", through the restart file";
    }
}

// The test above holds a second case that stays inside the first case's
// yield surface: a material that went back to zero strain but kept the
// hardening c1 gave it (a moved back stress, a grown radius, the plastic
// strain) would meet it too. Here c2 yields on its own: the load of c1
// turned round (-F1 in 8 steps), which a carried back stress yields sooner
// and a carried radius later; it is held, at every step, to the same case
// alone in a fresh script, straight after c1 and through the restart file
// saved after c1.
TEST(LoadCaseStart, ASecondCaseThatYieldsIsTheSameCaseAloneStraightAndThroughARestartFile)
{
    for (const Case& c : cases()) {
        if (!c.yields)
            continue;
        SCOPED_TRACE(c.name);
        const int node = c.kind == Kind::shearBeam || c.kind == Kind::truss ? 2 : 1;
        const double tolerance = c.F2 < 1.0 ? 1e-10 : 1e-6;
        const std::string head = "model name \"lc\";\nnew loading stage \"s\";\n" + std::string(implicitPoints) +
                                 model(c.kind, c.material);
        const std::string c1 = staticCase("c1", 4, node, c.F1, 8, tolerance);
        const std::string c2 = staticCase("c2", 5, node, -c.F1, 8, tolerance);

        const VeskRun alone = runVesk("load_case_yield_alone", head + c2 + "bye;\n");
        ASSERT_EQ(alone.status, 0) << alone.output;
        const StageResults reference(alone.resultFile("lc", "c2"));
        ASSERT_TRUE(reference.ok());
        ASSERT_EQ(reference.steps(), 9);
        const double end = reference.displacement(node, 0);
        ASSERT_GT(std::fabs(end), 1.05 * c.F1 / c.stiffness) << "c2 alone must yield for the check to tell";

        const VeskRun straight = runVesk("load_case_yield_after", head + c1 + c2 + "bye;\n");
        ASSERT_EQ(straight.status, 0) << straight.output;
        const VeskRun saved = runVesk("load_case_yield_saved", head + c1 + "save model;\nbye;\n");
        ASSERT_EQ(saved.status, 0) << saved.output;
        const InputFile file = restartFileOf(saved);
        ASSERT_FALSE(file.first.empty()) << saved.output;
        const VeskRun read = runVesk("load_case_yield_read",
                                     "restart model using file \"" + file.first + "\";\n" + c2 + "bye;\n", {file});
        ASSERT_EQ(read.status, 0) << read.output;
        for (const VeskRun* run : {&straight, &read}) {
            SCOPED_TRACE(run == &straight ? "after c1" : "through the restart file");
            const StageResults r(run->resultFile("lc", "c2"));
            ASSERT_TRUE(r.ok()) << run->output;
            ASSERT_EQ(r.steps(), 9);
            for (int step = 0; step < 9; ++step)
                EXPECT_NEAR(r.displacement(node, 0, step), reference.displacement(node, 0, step), 1e-9 * std::fabs(end))
                    << "step " << step;
        }
    }
}

namespace {

// Newmark's average acceleration on m u'' + (a0 m + a1 kt) u' + s(u) = F from
// rest, s the bilinear kinematic law of steel01 (k0, fy, b), kt the tangent
// of the state committed at the step's start, the first one `firstTangent`;
// each step solved for u by bisection on the residual (monotone in u).
std::vector<double> ownNewmark(double F, int steps, double dt, double a0, double a1, double firstTangent,
                               double* lastTangent = nullptr)
{
    const double m = 1.0, k0 = 1000.0, fy = 0.6, b = 0.1, Hp = k0 * b / (1.0 - b);
    struct State {
        double stress, ep, alpha, tangent;
    };
    auto law = [&](double e, double ep, double alpha) {
        const double trial = k0 * (e - ep), xi = trial - alpha, f = std::fabs(xi) - fy;
        if (f <= 0.0)
            return State{trial, ep, alpha, k0};
        const double dg = f / (k0 + Hp), sg = xi > 0 ? 1.0 : -1.0;
        return State{trial - k0 * dg * sg, ep + dg * sg, alpha + Hp * dg * sg, b * k0};
    };
    double u = 0.0, v = 0.0, a = F / m, ep = 0.0, alpha = 0.0, kt = firstTangent;
    std::vector<double> out = {u};
    for (int i = 0; i < steps; ++i) {
        const double c = a0 * m + a1 * kt;
        auto residual = [&](double u1) {
            const double acc = 4.0 / (dt * dt) * (u1 - u) - 4.0 / dt * v - a;
            const double vel = v + dt / 2.0 * (a + acc);
            return m * acc + c * vel + law(u1, ep, alpha).stress - F;
        };
        double lo = u - 1.0, hi = u + 1.0;
        for (int k = 0; k < 200; ++k) {
            const double mid = 0.5 * (lo + hi);
            (residual(mid) > 0.0 ? hi : lo) = mid;
        }
        const double u1 = 0.5 * (lo + hi);
        const double acc = 4.0 / (dt * dt) * (u1 - u) - 4.0 / dt * v - a;
        v += dt / 2.0 * (a + acc);
        a = acc;
        u = u1;
        const State s = law(u, ep, alpha);
        ep = s.ep;
        alpha = s.alpha;
        kt = s.tangent;
        out.push_back(u);
    }
    if (lastTangent != nullptr)
        *lastTangent = kt;
    return out;
}

}  // namespace

// A case after one that ended yielding, under Rayleigh damping on the last
// committed stiffness: its first step is damped on the initial tangent,
// straight and through a restart file, against the own recursion.
TEST(LoadCaseStart, ADampingOnTheLastCommittedStiffnessStartsTheCaseOnTheInitialTangent)
{
    const double dt = 0.01, a0 = 2.0, a1 = 0.05;
    const int steps1 = 6, steps2 = 40;
    double endTangent = 0.0;
    ownNewmark(2.0, steps1, dt, a0, a1, 1000.0, &endTangent);
    ASSERT_EQ(endTangent, 100.0) << "c1 must end yielding for the check to tell";
    const std::vector<double> own = ownNewmark(1.0, steps2, dt, a0, a1, 1000.0);
    const std::vector<double> onTheOldTangent = ownNewmark(1.0, steps2, dt, a0, a1, endTangent);
    double peak = 0.0, apart = 0.0;
    for (std::size_t i = 0; i < own.size(); ++i) {
        peak = std::max(peak, std::fabs(own[i]));
        apart = std::max(apart, std::fabs(own[i] - onTheOldTangent[i]));
    }
    ASSERT_GT(apart, 1e-3 * peak) << "the two tangents must give answers apart for the check to tell";

    const std::vector<InputFile> one = {{"one.txt", "0 1\n100 1\n"}};
    const std::string head =
        "model name \"lc\";\nnew loading stage \"s\";\n"
        "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
        "fix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\n"
        "add material No 1 type uniaxial_steel01 yield_strength = 0.6*Pa elastic_modulus = 1000*Pa "
        "strain_hardening_ratio = 0.1 a1 = 0 a2 = 1 a3 = 0 a4 = 1;\n"
        "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = "
        "2*kg/m^3;\n"
        "add damping No 1 type Rayleigh with a0 = 2/s a1 = 0.05*s stiffness_to_use = Last_Committed_Stiffness;\n"
        "add damping No 1 to element No 1;\n";
    auto transientCase = [&](const char* name, int load, double force, int steps) {
        return std::string("new elastic loading case \"") + name + "\";\nadd load No " + std::to_string(load) +
               " to node No 2 type path_time_series Fx = " + number(force) +
               "*N series_file = \"one.txt\";\ndefine convergence test Absolute_Norm_Unbalanced_Force tolerance = "
               "1e-12 maximum_iterations = 30;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
               "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\nsimulate " +
               std::to_string(steps) + " steps using transient algorithm time_step = 0.01*s;\n";
    };
    const std::string c1 = transientCase("c1", 4, 2.0, steps1), c2 = transientCase("c2", 5, 1.0, steps2);
    auto expectOwn = [&](const VeskRun& run, const char* what) {
        const StageResults r(run.resultFile("lc", "c2"));
        ASSERT_TRUE(r.ok()) << what << "\n" << run.output;
        ASSERT_EQ(r.steps(), steps2 + 1) << what;
        double off = 0.0;
        for (int i = 0; i <= steps2; ++i)
            off = std::max(off, std::fabs(r.displacement(2, 0, i) - own[i]));
        EXPECT_LT(off, 1e-7 * peak) << what << ": c2 off the own recursion damped on the initial tangent";
    };

    const VeskRun straight = runVesk("load_case_damping", head + c1 + c2 + "bye;\n", one);
    ASSERT_EQ(straight.status, 0) << straight.output;
    expectOwn(straight, "after c1");

    const VeskRun saved = runVesk("load_case_damping_saved", head + c1 + "save model;\nbye;\n", one);
    ASSERT_EQ(saved.status, 0) << saved.output;
    std::vector<InputFile> files = one;
    files.push_back(restartFileOf(saved));
    ASSERT_FALSE(files.back().first.empty()) << saved.output;
    const VeskRun read =
        runVesk("load_case_damping_read", "restart model using file \"" + files.back().first + "\";\n" + c2 + "bye;\n",
                files);
    ASSERT_EQ(read.status, 0) << read.output;
    expectOwn(read, "through the restart file");
}

// A file whose template materials' records were written before the records
// kept the start (the 3-D materials model, its points pressed and sheared
// past yield): a load case after it warns once that those points start from
// the state the file holds, and says how to start them from their start; a
// file of the present layout starts the case without a word.
TEST(LoadCaseStart, AFileWrittenBeforeTheStartWasKeptIsWarnedOfOnceAtTheCase)
{
    const char* warning = "were read from a restart file written before the files kept the state a material starts from";
    for (const char* fixture : {"older/materials_3d_before_start.vesk.gz", "materials_3d.vesk.gz"}) {
        const std::string bytes = fixtureBytes(fixture);
        ASSERT_FALSE(bytes.empty()) << fixture;
        const VeskRun run = runVesk("load_case_older_start",
                                    "restart model using file \"model.vesk\";\nnew elastic loading case \"c\";\n"
                                    "new elastic loading case \"d\";\nbye;\n",
                                    {{"model.vesk", bytes}});
        ASSERT_EQ(run.status, 0) << fixture << "\n" << run.output;
        std::size_t count = 0;
        for (std::size_t at = run.output.find(warning); at != std::string::npos; at = run.output.find(warning, at + 1))
            ++count;
        EXPECT_EQ(count, std::string(fixture).starts_with("older/") ? 1u : 0u) << fixture << "\n" << run.output;
        if (count == 1) {
            EXPECT_NE(run.output.find("new elastic loading case \"c\": WARNING"), std::string::npos) << run.output;
        }
    }
}

namespace {

// A displacement history of one value a second for an imposed motion.
std::string motionFile(double endMetres, int steps)
{
    std::string s;
    for (int k = 0; k <= steps; ++k)
        s += number(endMetres * k / steps) + "\n";
    return s + number(endMetres) + "\n";
}

// An imposed vertical motion of the upper nodes 5 to 8 (numbers from `first`)
// along `file` and the analysis of `steps` steps, static or transient.
std::string pushedCase(const char* name, int first, const char* file, int steps, bool transient)
{
    std::string s = std::string("new elastic loading case \"") + name + "\";\noutput support reactions;\n";
    for (int n = 5; n <= 8; ++n)
        s += "add imposed motion No " + std::to_string(first + n) + " to node No " + std::to_string(n) +
             " dof uz time_step = 1*s displacement_scale_unit = 1*m displacement_file = \"" + file +
             "\" velocity_scale_unit = 0*m/s velocity_file = \"" + file +
             "\" acceleration_scale_unit = 0*m/s^2 acceleration_file = \"" + file + "\";\n";
    s += "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 50;\n"
         "define algorithm Newton;\ndefine solver UMFPack;\n";
    if (transient)
        s += "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\nsimulate " + std::to_string(steps) +
             " steps using transient algorithm time_step = 1*s;\n";
    else
        s += "define load factor increment 1;\nsimulate " + std::to_string(steps) + " steps using static algorithm;\n";
    return s;
}

}  // namespace

// The liquefaction sands start every case from the confinement their
// statement gives them, the first case of a script included: one brick of
// 1 m in an oedometer (every node held laterally, the base held), under the
// 100 kPa of its initial confinement, its upper face pushed down 0.01 mm in
// one step, carries 100 kPa plus the constrained modulus M = K + 4 G / 3 of
// the moduli at 100 kPa times the strain 1e-5 (G = G0 pa (p / pa)^0.5 =
// 20.10 MPa, M = 70.35 MPa: 100,703.5 N); the moduli grow with the mean
// stress over the step, by some 0.2 %, which moves the increment by about 1 N.
// Before, a case began at zero stress: -121.09 N, where a plain stage gives
// the confinement's 100 kN and more. The same case after one that pushes the
// sand 0.2 mm (where it yields), read from the file saved after that one, and
// after it as a transient case, gives the same push.
TEST(LoadCaseStart, TheLiquefactionSandsStartEveryCaseFromTheirConfinement)
{
    const double pa = 101e3, p0 = 100e3, G0 = 200.0, nu = 0.3, strain = 1e-5;
    const double G = G0 * pa * std::sqrt(p0 / pa), K = G * 2.0 * (1.0 + nu) / (3.0 * (1.0 - 2.0 * nu));
    const double increment = (K + 4.0 * G / 3.0) * strain, hand = -(p0 + increment);
    const std::vector<InputFile> files = {{"small.txt", motionFile(-strain, 1)}, {"large.txt", motionFile(-2e-4, 8)}};
    for (const char* type : {"TsinghuaLiquefactionModel", "TsinghuaLiquefactionModelNonCirclePiPlane"}) {
        SCOPED_TRACE(type);
        std::string head = "model name \"lc\";\nnew loading stage \"s\";\nadd material No 1 type " + std::string(type) +
                           " mass_density = 2000*kg/m^3 poisson_ratio = 0.3 initial_confining_stress = 100*kPa "
                           "liquefaction_G0 = 200 liquefaction_EXPN = 0.5 liquefaction_c_h0 = 0.8 liquefaction_mfc = "
                           "1.35 liquefaction_mdc = 1.1 liquefaction_dre1 = 0.6 liquefaction_Dre2 = 30 "
                           "liquefaction_Dir = 0.8 liquefaction_Alpha = 20 liquefaction_gamar = 0.05 liquefaction_pa "
                           "= 101*kPa liquefaction_pmin = 100*Pa;\n";
        const std::vector<Point> p = cubeNodes(8);
        for (int i = 0; i < 8; ++i)
            head += "add node No " + std::to_string(i + 1) + " at (" + number(p[i].x) + "*m, " + number(p[i].y) +
                    "*m, " + number(p[i].z) + "*m) with 3 dofs;\n";
        head += "add element No 1 type 8NodeBrick with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material No 1;\n";
        // Nodes 1 to 4 are the upper face (z = 1), 5 to 8 the base.
        for (int n = 1; n <= 8; ++n)
            head += "fix node No " + std::to_string(n) + (n <= 4 ? " dofs ux uy;\n" : " dofs ux uy uz;\n");
        std::string smallUpper = pushedCase("c2", 20, "small.txt", 1, false), yielding = pushedCase("c1", 10, "large.txt", 8, false),
                    yieldingTransient = pushedCase("c1", 10, "large.txt", 8, true);
        // The motions drive the upper face: nodes 1 to 4.
        for (std::string* s : {&smallUpper, &yielding, &yieldingTransient})
            for (int n = 5; n <= 8; ++n) {
                const std::string from = "to node No " + std::to_string(n) + " ", to = "to node No " + std::to_string(n - 4) + " ";
                *s = s->replace(s->find(from), from.size(), to);
            }
        auto push = [&](const VeskRun& run, const char* stage) {
            const StageResults r(run.resultFile("lc", stage));
            EXPECT_TRUE(r.ok()) << run.output;
            return r.ok() ? r.reactionSum(2, -1, {1, 2, 3, 4}) : 0.0;
        };
        std::string plain = smallUpper;
        plain.erase(0, plain.find('\n') + 1);
        const VeskRun stage = runVesk("sand_case_plain", head + plain + "bye;\n", files);
        ASSERT_EQ(stage.status, 0) << stage.output;
        const VeskRun alone = runVesk("sand_case_alone", head + smallUpper + "bye;\n", files);
        ASSERT_EQ(alone.status, 0) << alone.output;
        const VeskRun after = runVesk("sand_case_after", head + yielding + smallUpper + "bye;\n", files);
        ASSERT_EQ(after.status, 0) << after.output;
        const VeskRun transient = runVesk("sand_case_transient", head + yieldingTransient + smallUpper + "bye;\n", files);
        ASSERT_EQ(transient.status, 0) << transient.output;
        const VeskRun saved = runVesk("sand_case_saved", head + yielding + "save model;\nbye;\n", files);
        ASSERT_EQ(saved.status, 0) << saved.output;
        std::vector<InputFile> withFile = files;
        withFile.push_back(restartFileOf(saved));
        ASSERT_FALSE(withFile.back().first.empty()) << saved.output;
        const VeskRun read = runVesk("sand_case_read",
                                     "restart model using file \"" + withFile.back().first + "\";\n" + smallUpper + "bye;\n",
                                     withFile);
        ASSERT_EQ(read.status, 0) << read.output;

        // The first case presses twenty times as far, and the sand yields:
        // it carries less than its elastic moduli would.
        const double first = push(after, "c1");
        EXPECT_GT(first, -(p0 + 0.98 * 20.0 * increment)) << "the first case must take the sand past yield";
        EXPECT_LT(first, -(p0 + 10.0 * increment)) << "the first case must press the sand";
        EXPECT_NEAR(push(stage, "s"), hand, 5e-3 * increment) << "a plain stage";
        const double reference = push(alone, "c2");
        EXPECT_NEAR(reference, hand, 5e-3 * increment) << "the case alone, the first of its script";
        for (const auto& [what, run] : {std::pair{"after a case that yields", &after},
                                        std::pair{"after it as a transient case", &transient},
                                        std::pair{"read from the file saved after it", &read}})
            EXPECT_NEAR(push(*run, "c2"), reference, 1e-9 * std::fabs(reference)) << what;
    }
}

// A contact that slid, stuck or went the other way in a first case starts the
// next one as made: node 2 on held node 1 through a hard contact (normal
// 1e9 N/m, shear 1e8 N/m, friction 0.4), springs of 1e6 N/m in x and z at
// node 2; c1 presses with 10 kN and pushes sideways, c2 presses again and
// pushes 500 N in one step, which sticks: u = 500 / (1e8 + 1e6) = 4.9505e-6 m
// in one Newton iteration from the elastic tangent. Before, the contact kept
// the tangent and trial state of c1, and c2 failed (status 1) after a slide.
// The coupled hard contact (node 1 a held u-p-U node) the same.
TEST(LoadCaseStart, AContactThatSlidStuckOrWentTheOtherWayStartsTheNextCaseAsMade)
{
    const double hand = 500.0 / (1e8 + 1e6);
    const struct {
        const char* name;
        int dofs1;
        const char* contact;
    } laws[] = {
        {"ForceBasedHardContact", 3,
         "ForceBasedHardContact with nodes (1, 2) axial_stiffness = 1e9*N/m shear_stiffness = 1e8*N/m "
         "axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = 0.4 contact_plane_vector = "
         "(0, 0, 1)"},
        {"ForceBasedCoupledHardContact", 7,
         "ForceBasedCoupledHardContact with nodes (1, 2) axial_stiffness = 1e9*N/m axial_penalty_stiffness = 1e9*N/m "
         "shear_stiffness = 1e8*N/m axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = "
         "0.4 contact_plane_vector = (0, 0, 1)"},
    };
    auto caseOf = [](const char* name, int load, double fx, int steps) {
        return std::string("new elastic loading case \"") + name + "\";\nadd load No " + std::to_string(load) +
               " to node No 2 type linear Fz = -10000*N;\nadd load No " + std::to_string(load + 1) +
               " to node No 2 type linear Fx = " + number(fx) + "*N;\ndefine load factor increment " +
               number(1.0 / steps) +
               ";\ndefine convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = "
               "50;\ndefine algorithm Newton;\ndefine solver UMFPack;\nsimulate " +
               std::to_string(steps) + " steps using static algorithm;\n";
    };
    for (const auto& law : laws) {
        SCOPED_TRACE(law.name);
        const std::string head =
            "model name \"lc\";\nnew loading stage \"s\";\nadd material No 91 type uniaxial_elastic elastic_modulus = "
            "1e6*Pa viscoelastic_modulus = 0*Pa*s;\nadd node No 1 at (0*m, 0*m, 0*m) with " +
            std::to_string(law.dofs1) +
            " dofs;\nadd node No 2 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 3 at (1*m, 0*m, 0*m) with 3 dofs;\n"
            "add node No 4 at (0*m, 0*m, 1*m) with 3 dofs;\nfix node No 1 dofs all;\nfix node No 3 dofs all;\n"
            "fix node No 4 dofs all;\nfix node No 2 dofs uy;\nadd element No 1 type " +
            law.contact +
            ";\nadd element No 2 type truss with nodes (2, 3) use material No 91 cross_section = 1*m^2 mass_density = "
            "0*kg/m^3;\nadd element No 3 type truss with nodes (2, 4) use material No 91 cross_section = 1*m^2 "
            "mass_density = 0*kg/m^3;\n";
        const std::string c2 = caseOf("c2", 5, 500.0, 1);
        for (double fx : {6000.0, 3000.0, -6000.0}) {
            SCOPED_TRACE("c1 pushes " + number(fx) + " N");
            const std::string c1 = caseOf("c1", 3, fx, 8);
            const VeskRun run = runVesk("contact_case_after", head + c1 + c2 + "bye;\n");
            ASSERT_EQ(run.status, 0) << run.output;
            const StageResults first(run.resultFile("lc", "c1")), second(run.resultFile("lc", "c2"));
            ASSERT_TRUE(first.ok() && second.ok()) << run.output;
            if (std::fabs(fx) > 4000.0) {
                EXPECT_GT(std::fabs(first.displacement(2, 0)), 10.0 * std::fabs(fx) / (1e8 + 1e6)) << "c1 must slide";
            }
            EXPECT_NEAR(second.displacement(2, 0), hand, 1e-6 * hand);
            if (fx != 6000.0)
                continue;
            const VeskRun saved = runVesk("contact_case_saved", head + c1 + "save model;\nbye;\n");
            ASSERT_EQ(saved.status, 0) << saved.output;
            const InputFile file = restartFileOf(saved);
            ASSERT_FALSE(file.first.empty()) << saved.output;
            const VeskRun read =
                runVesk("contact_case_read", "restart model using file \"" + file.first + "\";\n" + c2 + "bye;\n", {file});
            ASSERT_EQ(read.status, 0) << read.output;
            const StageResults throughFile(read.resultFile("lc", "c2"));
            ASSERT_TRUE(throughFile.ok()) << read.output;
            EXPECT_NEAR(throughFile.displacement(2, 0), hand, 1e-6 * hand) << "through the restart file";
        }
    }
}

namespace {

// The steel01 truss of the cases above (k0 = 1000 N/m, fy = 0.6 N, b = 0.1)
// under a force F applied from rest: its node moves F / k0, or past yield
// fy / k0 + (F - fy) / (b k0).
double trussUnderForce(double F)
{
    const double k0 = 1000.0, fy = 0.6, b = 0.1;
    const double over = std::fabs(F) - fy;
    return over <= 0.0 ? F / k0 : (F > 0 ? 1.0 : -1.0) * (fy / k0 + over / (b * k0));
}

}  // namespace

// Two cases combined: the combination is written as asked (the sum of the
// cases, each the case alone), and a case whose response was not linear (its
// stiffness, or its material points' plastic strains, left the case's start)
// names its first such element in its result file, which the combination
// warns of by the file's name; a case that stayed elastic is not named. The
// multi-surface material keeps its elastic tangent while it yields: its
// plastic strains tell.
TEST(LoadCaseStart, ACombinationWarnsOfEachCaseThatDidNotRespondLinearly)
{
    const std::string steel01 = "add material No 1 type uniaxial_steel01 yield_strength = 0.6*Pa elastic_modulus = "
                                "1000*Pa strain_hardening_ratio = 0.1 a1 = 0 a2 = 1 a3 = 0 a4 = 1;";
    std::string multiSurface = implicitPoints;
    for (const Case& c : cases())
        if (std::string(c.name) == "vonMisesMultipleYieldSurface")
            multiSurface += c.material;
    struct Row {
        const char* name;
        Kind kind;
        std::string material;
        double FA, FB;  // each in eight steps
        bool nonlinearA, nonlinearB;
        double tolerance;  // of the unbalanced force (N)
    };
    const std::vector<Row> rows = {
        {"truss, both cases elastic", Kind::truss, steel01, 0.4, 0.1, false, false, 1e-10},
        {"truss, the first case past yield", Kind::truss, steel01, 2.0, 0.1, true, false, 1e-10},
        {"truss, the second case past yield", Kind::truss, steel01, 0.1, -2.0, false, true, 1e-10},
        {"multi-surface brick, the first case past its first surface", Kind::brick8, multiSurface, 20e3, 2e3, true,
         false, 1e-6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int node = row.kind == Kind::truss ? 2 : 1;
        const std::string script =
            "model name \"lc\";\n" + model(row.kind, row.material) + staticCase("A", 4, node, row.FA, 8, row.tolerance) +
            staticCase("B", 5, node, row.FB, 8, row.tolerance) +
            "combine elastic load cases hdf5_filenames_list = \"lc_A.h5.zuvoutput, lc_B.h5.zuvoutput\" "
            "load_factors_list = \"1, 2\" output_filename = \"lc_AB.h5.zuvoutput\";\nbye;\n";
        const VeskRun run = runVesk("load_case_combined", script);
        ASSERT_EQ(run.status, 0) << run.output;
        for (const auto& [file, nonlinear] : {std::pair{"lc_A.h5.zuvoutput", row.nonlinearA},
                                              std::pair{"lc_B.h5.zuvoutput", row.nonlinearB}}) {
            SCOPED_TRACE(file);
            const StageResults r((run.folder / file).string());
            ASSERT_TRUE(r.ok());
            EXPECT_EQ(r.file.hasAttribute("Nonlinear_Response"), nonlinear);
            if (nonlinear)
                EXPECT_EQ(r.file.textAttribute("Nonlinear_Response").rfind("element 1 (", 0), 0u)
                    << r.file.textAttribute("Nonlinear_Response");
            const bool warned = run.output.find(std::string("the load case of ") + file + " did not respond linearly") !=
                                std::string::npos;
            EXPECT_EQ(warned, nonlinear) << run.output;
        }
        const StageResults combined(run.resultFile("lc", "AB"));
        ASSERT_TRUE(combined.ok()) << run.output;
        if (row.kind == Kind::truss) {
            const double hand = trussUnderForce(row.FA) + 2.0 * trussUnderForce(row.FB);
            EXPECT_NEAR(combined.displacement(2, 0), hand, 1e-6 * std::fabs(hand));
        }
    }
}

// A single point constraint of a value holds its DOF in every later case,
// as a support does: a case after the one that gave it moves the DOF from
// rest to the value, and its first run says so, naming the constraint; the
// model's own (given before the first stage or case) and the case's own are
// not warned of, and a DOF freed and held again after the case's statement
// stays at rest. Two bars of k = 1000 N/m in a line, node 3 held, node 1
// given 1 cm along the line by a constraint, 0.2 N on node 2 in case "wind":
// with node 1 at 1 cm u2 = 1 cm / 2 + 0.2 N / (2 k), held at rest 0.2 N / (2 k).
TEST(LoadCaseStart, AConstraintOfAValueFromAnEarlierCaseIsWarnedOfInALaterCase)
{
    const std::string bars =
        "model name \"lc\";\nadd material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = "
        "0*Pa*s;\nadd node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
        "add node No 3 at (2*m, 0*m, 0*m) with 3 dofs;\nfix node No 1 dofs uy uz;\nfix node No 2 dofs uy uz;\n"
        "fix node No 3 dofs ux uy uz;\nadd element No 1 type truss with nodes (1, 2) use material No 1 "
        "cross_section = 1*m^2 mass_density = 0*kg/m^3;\nadd element No 2 type truss with nodes (2, 3) use material "
        "No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;\n";
    const std::string settlement = "add single point constraint to node No 1 dof to constrain ux constraint value of "
                                   "0.01*m;\n";
    const std::string run1 = "define load factor increment 1;\ndefine convergence test Absolute_Norm_Unbalanced_Force "
                             "tolerance = 1e-9 maximum_iterations = 20;\ndefine algorithm Newton;\ndefine solver "
                             "UMFPack;\nsimulate 1 steps using static algorithm;\n";
    const std::string wind = "new elastic loading case \"wind\";\nadd load No 1 to node No 2 type linear Fx = 0.2*N;\n";
    const double k = 1000.0, moved = 0.005 + 0.2 / (2 * k), atRest = 0.2 / (2 * k);
    struct Row {
        const char* name;
        std::string script;
        bool warned;
        double u2;
    };
    const std::vector<Row> rows = {
        {"given in an earlier case", bars + "new elastic loading case \"settle\";\n" + settlement + run1 + wind + run1,
         true, moved},
        {"given in a stage before the case", bars + "new loading stage \"s\";\n" + settlement + run1 + wind + run1, true,
         moved},
        {"freed and held after the case's statement",
         bars + "new elastic loading case \"settle\";\n" + settlement + run1 + wind +
             "free node No 1 dofs ux;\nfix node No 1 dofs ux;\n" + run1,
         false, atRest},
        {"the model's own", bars + settlement + "new elastic loading case \"settle\";\n" + run1 + wind + run1, false,
         moved},
        {"the case's own", bars + "new elastic loading case \"settle\";\n" + run1 + wind + settlement + run1, false,
         moved},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const VeskRun run = runVesk("load_case_constraint", row.script + "bye;\n");
        ASSERT_EQ(run.status, 0) << run.output;
        const std::size_t at = run.output.find("WARNING: elastic loading case \"wind\": the single point constraint of "
                                               "node 1 DOF ux at 0.01 m");
        EXPECT_EQ(at != std::string::npos, row.warned) << run.output;
        const StageResults r(run.resultFile("lc", "wind"));
        ASSERT_TRUE(r.ok()) << run.output;
        EXPECT_NEAR(r.displacement(2, 0), row.u2, 1e-6 * row.u2);
    }
}
