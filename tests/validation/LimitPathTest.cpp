// What a load-controlled run says of a limit of the model's path, read only
// at states of that path: the states its steps converge to, and the iterates
// that balance a load of the step's own pattern. An iteration that goes far
// out (Newton's increments on a cantilever past its buckling load reach
// states bent 8 m out of shape; a quasi-Newton increment from a slack string
// stretches it to carry hundreds of times its load) meets tangents and
// forces that tell of those states alone.
//
// Paths with no limit point, under every algorithm the grammar lists: the
// cantilever pushed past its buckling load follows the stable elastica (its
// load rises with its sway, by the elliptic integrals below), a string
// stiffens as it stretches, a hardening bar yields, a soft contact closes, an
// arch stays below its limit. None is told of a limit; a step that converges
// to an equilibrium off the path (a line search that lands on the column
// swayed against its lateral load, Newton on a string lopsided) is told as
// such and not taken, with the smaller steps that keep to the path.
//
// Paths with a limit: a perfectly plastic brick in simple shear (its plateau
// at tau = sigma_y / sqrt(3)) is told as its limit load, not as a softening; a
// perfectly plastic strip footing past Prandtl's (2 + pi) c is told as near
// its collapse, with the bracket and the integrators that follow it; a
// shallow arch whose step snaps through to its inverted branch is warned of
// at that step, where a line search's iterations showed no sign of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../language/grammar/KeywordTableFile.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// What a run says where it tells of a limit of the model's path.
const char* const claims[] = {"reached its equilibrium past a limit point",
                              "past the most the model carries",
                              "carries no more load",
                              "collapse",
                              "softens past its peak",
                              "past a peak"};

// What a failed step's account says where the bound of what it runs (twice
// the step's own iterations) stopped the smaller steps that settle it.
const char* const accountBounded = "iterations it may run (twice what the step itself may take)";

std::string claimIn(const std::string& output) {
    for (const char* claim : claims)
        if (output.find(claim) != std::string::npos) return claim;
    return "";
}

// Every algorithm of define algorithm: the words of the grammar's algorithm
// names (one spelling of each, the names are read without case), and the
// algorithm with sub-increments, a statement of its own.
std::vector<std::string> everyAlgorithm() {
    std::vector<std::string> names, seen;
    for (const std::string& name : keyword_table::spellings_of("ALGORITHM_NAME")) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (std::find(seen.begin(), seen.end(), lower) != seen.end()) continue;
        seen.push_back(lower);
        names.push_back(name);
    }
    names.push_back("Newton_With_Subincrement using minimum_time_step = 0.01");
    return names;
}

// Whether the algorithm iterates each step to balance: With_no_convergence_check
// (Linear_Elastic) solves it once, reaches no equilibrium and says so.
bool iterates(const std::string& algorithm) {
    return algorithm.find("onvergence") == std::string::npos && algorithm.find("lastic") == std::string::npos;
}

// A short name of an algorithm's statement for a run's folder.
std::string folderName(const std::string& algorithm) {
    std::string out;
    for (char c : algorithm.substr(0, algorithm.find(' '))) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

// The size of the steps the advice of a failed step names as taking it
// ("Newton's steps of 0.125 from the step's start"), 0 where it names none.
double advisedStep(const std::string& output) {
    const std::string key = "Newton's steps of ";
    const auto at = output.find(key);
    if (at == std::string::npos) return 0.0;
    return std::strtod(output.c_str() + at + key.size(), nullptr);
}

std::string loadControl(const std::string& algorithm, int steps, double increment,
                        const char* test = "Absolute_Norm_Displacement_Increment tolerance = 1e-9") {
    std::ostringstream s;
    s << "define convergence test " << test << " maximum_iterations = 60;\ndefine algorithm " << algorithm
      << ";\ndefine solver UMFPack;\ndefine load factor increment " << increment << ";\nsimulate " << steps
      << " steps using static algorithm;\n";
    return s.str();
}

// ---- the cantilever and its elastica ------------------------------------------

// Ten corotational fibre beams, 5 m, of four elastic fibres of 0.0025 m^2 at
// (+-0.05, +-0.05) m: EI = 200 GPa x 2.5e-5 m^4, bending in the x-z plane;
// 650 kN down on its top and 0.1 % of it across.
constexpr double columnEI = 200e9 * 4 * 0.0025 * 0.05 * 0.05, columnL = 5.0, columnP = 650e3;

std::string cantilever(const std::string& drive) {
    std::ostringstream s;
    s << "model name \"col\";\n";
    for (int i = 0; i <= 10; ++i) s << "add node No " << i + 1 << " at (0*m, 0*m, " << 0.5 * i << "*m) with 6 dofs;\n";
    s << "add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;\n"
         "add section No 1 type FiberSection TorsionConstant_GJ = 1000*kN*m^2;\n";
    const double at[4][2] = {{0.05, 0.05}, {-0.05, 0.05}, {-0.05, -0.05}, {0.05, -0.05}};
    for (int k = 0; k < 4; ++k)
        s << "add fiber No " << k + 1 << " using material No 1 to section No 1 fiber_cross_section = 0.0025*m^2 "
          << "fiber_location = (" << at[k][0] << "*m, " << at[k][1] << "*m);\n";
    for (int i = 1; i <= 10; ++i)
        s << "add element No " << i << " type BeamColumnDispFiber3d_Corotational with nodes (" << i << ", " << i + 1
          << ") number_of_integration_points = 5 section_number = 1 mass_density = 0*kg/m^3 xz_plane_vector = (1, 0, "
             "0) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    s << "fix node No 1 dofs all;\n";
    for (int i = 2; i <= 11; ++i) s << "fix node No " << i << " dofs uy rx rz;\n";
    s << "new loading stage \"s\";\nadd load No 1 to node No 11 type linear Fz = -650*kN;\n"
         "add load No 2 to node No 11 type linear Fx = 650*N;\n"
      << drive << "bye;\n";
    return s.str();
}

// The complete elliptic integral of the first kind K(k), by the
// arithmetic-geometric mean.
double ellipticK(double k) {
    double a = 1.0, b = std::sqrt(1.0 - k * k);
    while (std::fabs(a - b) > 1e-15 * a) {
        const double m = 0.5 * (a + b);
        b = std::sqrt(a * b);
        a = m;
    }
    return pi / (2.0 * a);
}

// The tip sway of the elastica of a cantilever of length L under an axial
// load P past its Euler load: sqrt(P / EI) L = K(k), the sway 2 k / sqrt(P /
// EI) (k = sin(alpha / 2), alpha the tip's rotation).
double elasticaSway(double P, double EI, double L) {
    const double lambda = std::sqrt(P / EI);
    double low = 0.0, high = 1.0 - 1e-15;
    for (int i = 0; i < 200; ++i) {
        const double k = 0.5 * (low + high);
        (ellipticK(k) < lambda * L ? low : high) = k;
    }
    return 2.0 * low / lambda;
}

// ---- the other paths without a limit point ----------------------------------

// Two corotational beams in line, 2 m each, pinned, pulled across at
// midspan by 10 kN: a string that stiffens as it stretches. With `middle`
// and `load`, the node between them at x = middle (its ux held) and pulled
// by `load` kN.
std::string string(double I, const std::string& drive, double middle = 2.0, double load = 10.0) {
    std::ostringstream bar, ends;
    ends << "add node No 2 at (" << middle << "*m, 0*m, 0*m) with 6 dofs;\n";
    bar << " cross_section = 1e-4*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 1e-8*m^4 "
           "bending_Iy = "
        << I << "*m^4 bending_Iz = " << I
        << "*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset "
           "= (0*m, 0*m, 0*m);\n";
    std::ostringstream pull;
    pull << "add load No 1 to node No 2 type linear Fz = -" << load << "*kN;\n";
    return "model name \"string\";\nadd node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\n" + ends.str() +
           "add node No 3 at (4*m, 0*m, 0*m) with 6 dofs;\n"
           "add element No 1 type beam_elastic_corotational with nodes (1, 2)" +
           bar.str() + "add element No 2 type beam_elastic_corotational with nodes (2, 3)" + bar.str() +
           "fix node No 1 dofs ux uy uz rx rz;\nfix node No 3 dofs ux uy uz rx rz;\nfix node No 2 dofs ux uy rx rz;\n"
           "new loading stage \"s\";\n" + pull.str() + drive + "bye;\n";
}

// A 1 m truss of 0.01 m^2, steel01 of 415 MPa hardening at b = 0.02, pulled
// by 6 MN past its yield (4.15 MN).
std::string hardeningBar(const std::string& drive) {
    return "model name \"bar\";\nadd node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with "
           "3 dofs;\nadd material No 1 type uniaxial_steel01 yield_strength = 415*MPa elastic_modulus = 200*GPa "
           "strain_hardening_ratio = 0.02 a1 = 0 a2 = 1 a3 = 0 a4 = 1;\nadd element No 1 type truss with nodes (1, 2) "
           "use material No 1 cross_section = 0.01*m^2 mass_density = 0*kg/m^3;\nfix node No 1 dofs ux uy uz;\nfix "
           "node No 2 dofs uy uz;\nnew loading stage \"s\";\nadd load No 1 to node No 2 type linear Fx = 6000*kN;\n" +
           drive + "bye;\n";
}

// A string of four corotational fibre beams over 4 m, steel01 of 250 MPa
// hardening at b = 0.05, pulled across at midspan by 20 kN: it yields and
// goes on stiffening with its sag (by hand at w = 0.434 m the bars' strain
// 0.0233 gives N = 47.0 kN, and statics P / (2 sin theta) = 47.2 kN), so its
// load rises along the whole path.
std::string plasticString(const std::string& drive) {
    std::string beams;
    for (int e = 1; e <= 4; ++e)
        beams += "add element No " + std::to_string(e) + " type BeamColumnDispFiber3d_Corotational with nodes (" +
                 std::to_string(e) + ", " + std::to_string(e + 1) +
                 ") number_of_integration_points = 3 section_number = 1 mass_density = 0*kg/m^3 xz_plane_vector = "
                 "(0, 1, 0) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    std::string fibres;
    const double at[4][2] = {{0.01, 0.01}, {-0.01, 0.01}, {-0.01, -0.01}, {0.01, -0.01}};
    for (int f = 0; f < 4; ++f) {
        std::ostringstream line;
        line << "add fiber No " << f + 1 << " using material No 1 to section No 1 fiber_cross_section = 0.25e-4*m^2 "
             << "fiber_location = (" << at[f][0] << "*m, " << at[f][1] << "*m);\n";
        fibres += line.str();
    }
    std::string nodes;
    for (int n = 1; n <= 5; ++n)
        nodes += "add node No " + std::to_string(n) + " at (" + std::to_string(n - 1) + "*m, 0*m, 0*m) with 6 dofs;\n";
    return "model name \"pstring\";\n" + nodes +
           "add material No 1 type uniaxial_steel01 yield_strength = 250*MPa elastic_modulus = 200*GPa "
           "strain_hardening_ratio = 0.05 a1 = 0 a2 = 1 a3 = 0 a4 = 1;\nadd section No 1 type FiberSection "
           "TorsionConstant_GJ = 1000*kN*m^2;\n" +
           fibres + beams +
           "fix node No 1 dofs ux uy uz rx rz;\nfix node No 5 dofs ux uy uz rx rz;\nfix node No 2 dofs uy rx rz;\n"
           "fix node No 3 dofs uy rx rz;\nfix node No 4 dofs uy rx rz;\nnew loading stage \"s\";\nadd load No 1 to "
           "node No 3 type linear Fz = -20000*N;\n" +
           drive + "bye;\n";
}

// A soft contact that stiffens as it closes, pressed by 20 kN.
std::string closingContact(const std::string& drive) {
    return "model name \"ct\";\nadd node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (0*m, 0*m, 0*m) with 3 "
           "dofs;\nadd element No 1 type ForceBasedSoftContact with nodes (1, 2) initial_axial_stiffness = 1e6*N/m "
           "stiffning_rate = 100/m max_axial_stiffness = 1e9*N/m shear_stiffness = 1e6*N/m axial_viscous_damping = "
           "0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = 0.3 contact_plane_vector = (0, 0, 1);\nfix node "
           "No 1 dofs ux uy uz;\nfix node No 2 dofs ux uy;\nnew loading stage \"s\";\nadd load No 1 to node No 2 type "
           "linear Fz = -20*kN;\n" +
           drive + "bye;\n";
}

// Two corotational bars of EA = 2e8 N from (0, 0) and (4, 0) m to an apex
// 0.2 m up, pushed down at the apex: its limit load, by the bars' lengths,
// is archLimit() (76.2 kN).
double archLoad(double w) {
    const double EA = 200e9 * 1e-3, a = 2.0, h = 0.2;
    const double l0 = std::hypot(a, h), l = std::hypot(a, h - w);
    return 2.0 * EA * (l0 - l) / l0 * (h - w) / l;
}

double archLimit() {
    double most = 0.0;
    for (double w = 0.0; w < 0.2; w += 1e-6) most = std::max(most, archLoad(w));
    return most;
}

std::string vonMisesArch(double load, const std::string& drive) {
    const char* const bar =
        " cross_section = 1e-3*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 1e-8*m^4 "
        "bending_Iy = 1e-10*m^4 bending_Iz = 1e-10*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) "
        "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    std::ostringstream s;
    s.precision(10);
    s << "model name \"arch\";\nadd node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node No 2 at (2*m, 0*m, 0.2*m) "
         "with 6 dofs;\nadd node No 3 at (4*m, 0*m, 0*m) with 6 dofs;\n"
      << "add element No 1 type beam_elastic_corotational with nodes (1, 2)" << bar
      << "add element No 2 type beam_elastic_corotational with nodes (2, 3)" << bar
      << "fix node No 1 dofs all;\nfix node No 3 dofs all;\nfix node No 2 dofs ux uy rx rz;\nnew loading stage "
         "\"s\";\nadd load No 1 to node No 2 type linear Fz = "
      << -load << "*N;\n"
      << drive << "bye;\n";
    return s.str();
}

}  // namespace

TEST(LimitPath, TheCantileverPastItsBucklingLoadFollowsTheElasticaOrFailsOffIt) {
    // Euler's load pi^2 EI / (4 L^2) = 493.5 kN; the steps of 32.5 kN pass
    // it in the 16th, to 520 kN (1.054 of it), and end at 845 kN (1.712).
    const double euler = pi * pi * columnEI / (4 * columnL * columnL);
    ASSERT_NEAR(euler, 493.48e3, 10.0);
    // The hand values the issue gives (1.9614 m and 4.0300 m) check the
    // integrals here.
    const double sway16 = elasticaSway(0.8 * columnP, columnEI, columnL);
    const double sway26 = elasticaSway(1.3 * columnP, columnEI, columnL);
    ASSERT_NEAR(sway16, 1.9614, 5e-4);
    ASSERT_NEAR(sway26, 4.0300, 5e-4);
    // Ten elements and a lateral load of 0.1 % of P move the sway off the
    // elastica's by less than 1 % there (0.3 % and 0.1 %).
    const auto onElastica = [&](const StageResults& r, int step, double sway) {
        return std::fabs(r.displacement(11, 0, step) - sway) < 0.01 * sway;
    };
    for (const std::string& algorithm : everyAlgorithm()) {
        SCOPED_TRACE(algorithm);
        const VeskRun run = runVesk("elastica_" + folderName(algorithm), cantilever(loadControl(algorithm, 26, 0.05)));
        const StageResults r(run.resultFile("col", "s"));
        ASSERT_TRUE(r.ok()) << run.output;
        // Never a limit: the elastica has none. A run either follows it to
        // the end, or fails, having written no state off it (a step that
        // converged to a state nearly straight, or swayed against the lateral
        // load, is told as off the path and not taken).
        EXPECT_EQ(claimIn(run.output), "") << run.output;
        if (!iterates(algorithm)) continue;
        if (run.status == 0) {
            ASSERT_EQ(r.steps(), 27) << run.output;
            EXPECT_TRUE(onElastica(r, 16, sway16)) << r.displacement(11, 0, 16);
            EXPECT_TRUE(onElastica(r, 26, sway26)) << r.displacement(11, 0, 26);
        } else {
            EXPECT_EQ(run.status, 1) << run.output;
            if (r.steps() > 16) EXPECT_TRUE(onElastica(r, 16, sway16)) << r.displacement(11, 0, 16);
            if (r.steps() > 26) EXPECT_TRUE(onElastica(r, 26, sway26)) << r.displacement(11, 0, 26);
        }
        // A line search that converges off the elastica is told so, with the
        // steps that keep to it.
        if (algorithm == "NewtonLineSearch" && run.status != 0)
            EXPECT_NE(run.output.find("converged to an equilibrium off the path the run followed"), std::string::npos)
                << run.output;
    }
    // Newton, in steps of 0.05 and of 0.01: the elastica, quiet.
    for (const double increment : {0.05, 0.01}) {
        SCOPED_TRACE(increment);
        const int steps = static_cast<int>(std::lround(1.3 / increment));
        const VeskRun run = runVesk("elastica_newton_" + std::to_string(steps),
                                    cantilever(loadControl("Newton", steps, increment)));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(claimIn(run.output), "") << run.output;
        const StageResults r(run.resultFile("col", "s"));
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(onElastica(r, static_cast<int>(std::lround(0.8 / increment)), sway16))
            << r.displacement(11, 0, static_cast<int>(std::lround(0.8 / increment)));
        EXPECT_TRUE(onElastica(r, steps, sway26)) << r.displacement(11, 0, steps);
    }
}

TEST(LimitPath, PathsWithoutALimitPointAreToldOfNoneUnderEveryAlgorithm) {
    struct Model {
        const char* name;
        std::string (*script)(const std::string& algorithm);
        // For the string: its midspan turns by nothing, by symmetry, on its
        // path; a run that ends well stands on no lopsided state.
        bool symmetric = false;
    };
    static const Model models[] = {
        {"string", [](const std::string& a) { return string(1e-8, loadControl(a, 10, 0.1)); }, true},
        // The whole load in one step and in two, where Newton's iterations
        // pass states turned far from the path's, or converge to one.
        {"string_one_step", [](const std::string& a) { return string(1e-8, loadControl(a, 1, 1.0)); }, true},
        {"string_two_steps", [](const std::string& a) { return string(1e-8, loadControl(a, 2, 0.5)); }, true},
        {"hardening_bar", [](const std::string& a) { return hardeningBar(loadControl(a, 10, 0.1)); }},
        {"closing_contact", [](const std::string& a) { return closingContact(loadControl(a, 10, 0.1)); }},
        {"arch_below", [](const std::string& a) { return vonMisesArch(0.95 * archLimit(), loadControl(a, 20, 0.05)); }},
        // In five steps, where Newton's first step swings far off the path
        // (states whose tangents lost their definiteness, in balance with a
        // load of the pattern) and smaller steps stop short too.
        {"plastic_string",
         [](const std::string& a) {
             return plasticString(loadControl(a, 5, 0.2, "Absolute_Norm_Unbalanced_Force tolerance = 1e-6"));
         }},
    };
    for (const Model& model : models)
        for (const std::string& algorithm : everyAlgorithm()) {
            SCOPED_TRACE(std::string(model.name) + " " + algorithm);
            const VeskRun run = runVesk(std::string("no_limit_") + model.name + "_" + folderName(algorithm),
                                        model.script(algorithm));
            EXPECT_EQ(claimIn(run.output), "") << run.output;
            if (model.symmetric && run.status == 0 && iterates(algorithm)) {
                const StageResults r(run.resultFile("string", "s"));
                ASSERT_TRUE(r.ok()) << run.output;
                EXPECT_LT(std::fabs(r.displacement(2, 4, r.steps() - 1)), 1e-6) << run.output;
            }
        }
}

TEST(LimitPath, AStringLoadedInOneOrTwoStepsIsToldTheStepsThatTakeItAndNeverStandsLopsided) {
    // The string's midspan w under 10 kN, by hand: 2 N w / l = P, N = EA (l -
    // L0) / L0, l = sqrt(L0^2 + w^2): 0.159 m. Its bending (EI = 2000 N m^2,
    // each half pinned at its support and held level at midspan by
    // symmetry: 6 EI / L0^3 = 1500 N/m, 240 N at that w, 2.4 % of the load)
    // takes a third as much off w as the string is cubic: 0.8 %.
    const double EA = 200e9 * 1e-4, L0 = 2.0;
    const auto load = [&](double w) {
        const double l = std::hypot(L0, w);
        return 2.0 * EA * (l - L0) / L0 * w / l;
    };
    double low = 0.0, high = 1.0;
    for (int i = 0; i < 200; ++i) (load(0.5 * (low + high)) < 10e3 ? low : high) = 0.5 * (low + high);
    ASSERT_NEAR(low, 0.159, 5e-4);
    struct Case {
        int steps;
        double increment;
    };
    // What the failed step says of itself: Newton's iterations from the
    // string's straight start wander through states turned by many turns,
    // and the rounding of the machine's BLAS decides whether they end at an
    // equilibrium of another branch or run out; either is told with the way
    // that keeps to the path.
    const char* const told[] = {"though smaller steps from its start reach its load with no limit between",
                                "it converged to an equilibrium off the path the run followed"};
    for (const Case c : {Case{1, 1.0}, Case{2, 0.5}}) {
        SCOPED_TRACE(c.steps);
        const VeskRun run = runVesk("string_newton_" + std::to_string(c.steps),
                                    string(1e-8, loadControl("Newton", c.steps, c.increment)));
        const StageResults r(run.resultFile("string", "s"));
        ASSERT_TRUE(r.ok()) << run.output;
        if (run.status == 0) {
            // Taken: on the path, level at midspan.
            EXPECT_EQ(claimIn(run.output), "") << run.output;
            EXPECT_NEAR(-r.displacement(2, 2, r.steps() - 1), low, 0.015 * low);
            EXPECT_LT(std::fabs(r.displacement(2, 4, r.steps() - 1)), 1e-6);
            continue;
        }
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(claimIn(run.output), "") << run.output;
        EXPECT_EQ(run.output.find("The step's results and the run stand"), std::string::npos) << run.output;
        EXPECT_TRUE(run.output.find(told[0]) != std::string::npos || run.output.find(told[1]) != std::string::npos)
            << run.output;
        // No lopsided state written.
        for (int step = 0; step < r.steps(); ++step) EXPECT_LT(std::fabs(r.displacement(2, 4, step)), 1e-6) << step;
        // The way it names takes the load, on the path.
        const double advised = advisedStep(run.output);
        ASSERT_GT(advised, 0.0) << run.output;
        EXPECT_LT(advised, c.increment);
        const int steps = static_cast<int>(std::lround(1.0 / advised));
        const VeskRun taken = runVesk("string_newton_" + std::to_string(c.steps) + "_advised",
                                      string(1e-8, loadControl("Newton", steps, advised)));
        ASSERT_EQ(taken.status, 0) << taken.output;
        EXPECT_EQ(claimIn(taken.output), "") << taken.output;
        const StageResults t(taken.resultFile("string", "s"));
        ASSERT_TRUE(t.ok());
        ASSERT_EQ(t.steps(), steps + 1);
        EXPECT_NEAR(-t.displacement(2, 2, steps), low, 0.015 * low);
        EXPECT_LT(std::fabs(t.displacement(2, 4, steps)), 1e-6);
    }
}

// What a failed step's account runs (the smaller steps, the iterations past
// the step's own) is bounded by twice the iterations the step may take (10
// at least): its advice of more iterations holds within it. The slack string
// in one Newton step takes 17 iterations; given 5, 8 or 12, either more are
// advised, and a run allowed the bound takes the step, or the line says how
// far they were tried (a run allowed that many fails too) or that they were
// not; no limit is claimed.
TEST(LimitPath, AFailedStepsAccountRunsNoMoreThanTwiceTheStepsIterationsAndSaysWhatItDidNotRun) {
    const auto drive = [](int iterations) {
        return "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-9 maximum_iterations = " +
               std::to_string(iterations) +
               ";\ndefine algorithm Newton;\ndefine solver UMFPack;\ndefine load factor increment 1;\nsimulate 1 "
               "steps using static algorithm;\n";
    };
    int advised = 0, bounded = 0;
    for (const int iterations : {5, 8, 12}) {
        SCOPED_TRACE(iterations);
        const int bound = 2 * std::max(iterations, 10);
        const VeskRun run = runVesk("string_account_" + std::to_string(iterations), string(1e-10, drive(iterations)));
        ASSERT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(claimIn(run.output), "") << run.output;
        if (run.output.find("Allow more iterations") != std::string::npos) {
            ++advised;
            const VeskRun more = runVesk("string_account_bound_" + std::to_string(iterations),
                                         string(1e-10, drive(bound)));
            EXPECT_EQ(more.status, 0) << run.output << more.output;
            continue;
        }
        ++bounded;
        const std::string key = "More iterations, up to ";
        const auto at = run.output.find(key);
        if (at == std::string::npos) {
            EXPECT_NE(run.output.find("Whether more iterations take the step was not tried"), std::string::npos)
                << run.output;
            continue;
        }
        const int tried = std::atoi(run.output.c_str() + at + key.size());
        EXPECT_GT(tried, iterations) << run.output;
        EXPECT_LE(tried, iterations + bound) << run.output;
        EXPECT_NE(run.output.find(" in all (the step's own " + std::to_string(iterations) + " and ", at),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("more than that were not tried (they would take the account of this failed step "
                                  "past the " +
                                      std::to_string(bound) + " iterations it may run",
                                  at),
                  std::string::npos)
            << run.output;
        const VeskRun more = runVesk("string_account_tried_" + std::to_string(iterations),
                                     string(1e-10, drive(tried)));
        EXPECT_EQ(more.status, 1) << run.output << more.output;
    }
    // Both outcomes are met: 12 and 10 more take the step, 5 and 10 do not.
    EXPECT_GT(advised, 0);
    EXPECT_GT(bounded, 0);
}

// A steel01 bar of 1 m (EA = 2e7 N, yield 25 kN, hardening b = 0.01) whose
// end closes, 1.5 mm out, onto a stop five times as stiff (a contact of
// 1e8 N/m), pulled by F in one step: its path softens at the yield and
// stiffens at the stop, and rises all along (by hand the end is at 1.5 mm +
// (F - 25.05 kN) / 1.002e8 N/m past the closing). A piece of the smaller
// steps that crosses from the soft branch onto the stop moves several times
// what the stop's tangent gives for it, yet no more than ten times: it is
// no jump across states of falling load, and no limit is told.
std::string springOnStop(double F, const std::string& drive) {
    std::ostringstream s;
    s.precision(12);
    s << "model name \"sp\";\nadd node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 "
         "dofs;\nadd node No 3 at (1.0015*m, 0*m, 0*m) with 3 dofs;\nadd material No 1 type uniaxial_steel01 "
         "yield_strength = 250*MPa elastic_modulus = 200*GPa strain_hardening_ratio = 0.01 a1 = 0 a2 = 1 a3 = 0 a4 = "
         "1;\nadd element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1e-4*m^2 mass_density = "
         "0*kg/m^3;\nadd element No 2 type ForceBasedHardContact with nodes (2, 3) axial_stiffness = 1e8*N/m "
         "shear_stiffness = 1e6*N/m axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = 0 "
         "contact_plane_vector = (1, 0, 0);\nfix node No 1 dofs ux uy uz;\nfix node No 3 dofs ux uy uz;\nfix node No 2 "
         "dofs uy uz;\nnew loading stage \"s\";\nadd load No 1 to node No 2 type linear Fx = "
      << F << "*N;\n" << drive << "bye;\n";
    return s.str();
}

TEST(LimitPath, ASofteningSpringClosingOntoAStopFiveTimesStifferInOneStepIsToldNoLimit) {
    for (const double F : {40e3, 60e3}) {
        const double hand = 1.5e-3 + (F - 25e3 - 0.01 * 2e7 * 0.25e-3) / (0.01 * 2e7 + 1e8);
        for (const std::string& algorithm : everyAlgorithm()) {
            if (!iterates(algorithm)) continue;
            const std::string name = "spring_on_stop_" + std::to_string(static_cast<int>(F / 1e3)) + "_" +
                                     folderName(algorithm);
            SCOPED_TRACE(name);
            const VeskRun run = runVesk(name, springOnStop(F, loadControl(algorithm, 1, 1.0)));
            EXPECT_EQ(claimIn(run.output), "") << run.output;
            if (run.status == 0) {
                const StageResults r(run.resultFile("sp", "s"));
                ASSERT_TRUE(r.ok()) << run.output;
                EXPECT_NEAR(r.displacement(2, 0, r.steps() - 1), hand, 1e-6 * hand) << run.output;
                continue;
            }
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find("though smaller steps from its start reach its load"), std::string::npos)
                << run.output;
            // The steps named take it, to the hand value.
            const double advised = advisedStep(run.output);
            ASSERT_GT(advised, 0.0) << run.output;
            const int steps = static_cast<int>(std::lround(1.0 / advised));
            const VeskRun newton = runVesk(name + "_advised", springOnStop(F, loadControl("Newton", steps, advised)));
            ASSERT_EQ(newton.status, 0) << newton.output;
            EXPECT_EQ(claimIn(newton.output), "") << newton.output;
            const StageResults r(newton.resultFile("sp", "s"));
            ASSERT_TRUE(r.ok()) << newton.output;
            EXPECT_NEAR(r.displacement(2, 0, r.steps() - 1), hand, 1e-6 * hand) << newton.output;
        }
    }
}

TEST(LimitPath, AStringThatStiffensIsToldItsFirstIncrementOvershotAndTheWayTakesIt) {
    // The string's midspan w under P, by hand: 2 N w / l = P with N = EA (l -
    // L0) / L0 and l = sqrt(L0^2 + w^2) (its bending, EI = 20 N m^2, carries
    // less than a thousandth of it).
    const double EA = 200e9 * 1e-4, L0 = 2.0;
    const auto load = [&](double w) {
        const double l = std::hypot(L0, w);
        return 2.0 * EA * (l - L0) / L0 * w / l;
    };
    double low = 0.0, high = 1.0;
    for (int i = 0; i < 200; ++i) (load(0.5 * (low + high)) < 10e3 ? low : high) = 0.5 * (low + high);
    const VeskRun newton = runVesk("string_newton_hand", string(1e-10, loadControl("Newton", 10, 0.1)));
    ASSERT_EQ(newton.status, 0) << newton.output;
    const StageResults r(newton.resultFile("string", "s"));
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(-r.displacement(2, 2), low, 1e-3 * low);
    // Every step's state is the path's, its ends' rotations too: the end a
    // pin leaves free turns by one and a half times its half's chord, 1.5
    // atan(w / L0) (the element's end there carries no moment, and the
    // midspan node does not turn), where Newton's first increments from the
    // slack string turn it round by whole turns its element does not tell
    // (50.3 rad at the first step).
    ASSERT_EQ(r.steps(), 11);
    for (int step = 1; step <= 10; ++step) {
        double a = 0.0, b = 1.0;
        for (int i = 0; i < 200; ++i) (load(0.5 * (a + b)) < 1e3 * step ? a : b) = 0.5 * (a + b);
        EXPECT_NEAR(-r.displacement(2, 2, step), a, 1e-3 * a) << "step " << step;
        EXPECT_NEAR(r.displacement(1, 4, step), 1.5 * std::atan(a / L0), 3e-3 * std::atan(a / L0)) << "step " << step;
    }

    // Modified Newton and BFGS keep the step's first tangent, that of the
    // slack string (its bending alone): their first increment stretches it
    // to carry hundreds of times the step's load.
    for (const char* algorithm : {"Modified_Newton", "BFGS"}) {
        SCOPED_TRACE(algorithm);
        const VeskRun run = runVesk(std::string("string_overshoot_") + algorithm,
                                    string(1e-8, loadControl(algorithm, 10, 0.1)));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(claimIn(run.output), "") << run.output;
        EXPECT_NE(run.output.find("The step's first increment overshot"), std::string::npos) << run.output;
        // Advice that holds: Newton in the steps it names takes the
        // step (Newton takes every step of 0.1 above), and so does the
        // algorithm itself in steps a hundredth as large, whose first
        // increment from the slack string overshoots no more.
        EXPECT_NE(run.output.find("To take the step, use define algorithm Newton;"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("with a smaller load factor increment"), std::string::npos) << run.output;
        const double advised = advisedStep(run.output);
        ASSERT_GT(advised, 0.0) << run.output;
        EXPECT_LT(advised, 0.1);
        const int steps = static_cast<int>(std::lround(1.0 / advised));
        const VeskRun newtonAdvised = runVesk(std::string("string_advised_") + algorithm,
                                              string(1e-8, loadControl("Newton", steps, advised)));
        EXPECT_EQ(newtonAdvised.status, 0) << newtonAdvised.output;
        EXPECT_EQ(claimIn(newtonAdvised.output), "") << newtonAdvised.output;
        const VeskRun smaller = runVesk(std::string("string_smaller_") + algorithm,
                                        string(1e-8, loadControl(algorithm, 1000, 0.001)));
        EXPECT_EQ(smaller.status, 0) << smaller.output;
        EXPECT_EQ(claimIn(smaller.output), "") << smaller.output;
    }
}

TEST(LimitPath, AStepThatTurnsAStringsEndHalfATurnOffItsPathIsToldAsOffThePath) {
    // The string lopsided: its middle node 1.45 m from one end (held in
    // x), bending EI = 200 N m^2. In one step Newton's increments from the
    // slack string swing its ends round, and come back to the path's
    // translations with the end at node 1, which carries no moment, turned
    // half a turn (its element reads that end's turn against its chord from
    // the sine): a state of another branch, told as such, where one turned
    // by whole turns would be the path's.
    const double EA = 200e9 * 1e-4, EI = 200e9 * 1e-9, L1 = 1.45, L2 = 4.0 - L1;
    for (const double load : {1.0, 1.05, 1.1}) {
        SCOPED_TRACE(load);
        // The path by hand, its bending (EI) left out of the sag w: the two
        // bars' tensions N = EA (l - L) / L carry the load, w / l of each;
        // the ends' turns from the chords' (psi, the sense of ry) and the
        // bending of beams with no moment at the pins and balanced moments
        // at the middle node (M = EI / L (4 theta_a + 2 theta_b), theta
        // against the chord): theta at the middle of the first beam (psi2 -
        // psi1) L1 / (L1 + L2), at the pin minus half of it.
        const auto carried = [&](double w) {
            double sum = 0.0;
            for (const double L : {L1, L2}) sum += EA * (std::hypot(L, w) - L) / L * w / std::hypot(L, w);
            return sum;
        };
        double low = 0.0, high = 1.0;
        for (int i = 0; i < 200; ++i) (carried(0.5 * (low + high)) < load * 1e3 ? low : high) = 0.5 * (low + high);
        const double psi1 = std::atan(low / L1), psi2 = -std::atan(low / L2);
        const double pin = psi1 - 0.5 * (psi2 - psi1) * L1 / (L1 + L2);
        // Bending carries a share of the load of the order EI / (EA w^2), a
        // few thousandths: well inside the tolerance below.
        ASSERT_LT(EI / (EA * low * low), 3e-3);

        std::ostringstream name;
        name << "string_half_turn_" << load;
        const VeskRun run = runVesk(name.str(), string(1e-9, loadControl("Newton", 1, 1, "Absolute_Norm_Displacement_"
                                                                                        "Increment tolerance = 1e-10"),
                                                       L1, load));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(claimIn(run.output), "") << run.output;
        const std::string key = "to an equilibrium off the path the run followed";
        ASSERT_NE(run.output.find(key), std::string::npos) << run.output;
        const std::string named = "(DOF ry of node 1: ";
        const auto at = run.output.find(named);
        ASSERT_NE(at, std::string::npos) << run.output;
        std::istringstream values(run.output.substr(at + named.size()));
        double reached = 0.0, path = 0.0;
        std::string in, the, step, state;
        ASSERT_TRUE(values >> reached >> in >> the >> step >> state >> path) << run.output;
        // The path's turn the hand value's; the step's half a turn (an odd
        // number of them) from it, to the few hundredths its element's
        // reading leaves.
        EXPECT_NEAR(path, pin, 1e-2 * pin) << run.output;
        EXPECT_GT(std::fabs(std::remainder(reached - path, 2.0 * pi)), pi - 0.05) << run.output;
        EXPECT_NE(run.output.find("Newton's steps of 0.125 from the step's start kept to the path"), std::string::npos)
            << run.output;
    }
}

namespace {

// One 1 m brick of von Mises (radius 34.641 kPa, no hardening) in simple
// shear: base fixed, top held in y and z, its top nodes tied in x to node 5,
// which carries 1 kN a load factor. It yields at tau = sigma_y / sqrt(3) =
// 20 kPa: a plateau of 20 kN. `drive` after the stage's start.
std::string shearedBrick(const std::string& drive) {
    std::ostringstream s;
    s << "model name \"vm\";\ndefine NDMaterial constitutive integration algorithm Backward_Euler "
         "yield_function_relative_tolerance = 1e-8 stress_relative_tolerance = 1e-8 maximum_iterations = 100;\n"
         "add material No 1 type VonMises mass_density = 1900*kg/m^3 elastic_modulus = 20*MPa poisson_ratio = 0.3 "
         "von_mises_radius = 34641.016*Pa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa;\n";
    const int at[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (int n = 0; n < 8; ++n)
        s << "add node No " << n + 1 << " at (" << at[n][0] << "*m, " << at[n][1] << "*m, " << at[n][2]
          << "*m) with 3 dofs;\n";
    s << "add element No 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 1;\n";
    for (int n = 1; n <= 4; ++n) s << "fix node No " << n << " dofs ux uy uz;\n";
    for (int n = 5; n <= 8; ++n) s << "fix node No " << n << " dofs uy uz;\n";
    for (int n = 6; n <= 8; ++n)
        s << "add constraint equal_dof with master node No 5 and slave node No " << n << " dof to constrain ux;\n";
    s << "new loading stage \"shear\";\n" << drive << "bye;\n";
    return s.str();
}

// The two load factors of "lies between load factor A and B".
bool bracket(const std::string& output, double& from, double& to) {
    for (const char* key : {"The most the model carries lies between load factor ", "collapse load, which then lies "
                                                                                     "between load factor "}) {
        const auto at = output.find(key);
        if (at == std::string::npos) continue;
        std::istringstream in(output.substr(at + std::string(key).size()));
        std::string word;
        return static_cast<bool>(in >> from >> word >> to) && word == "and";
    }
    return false;
}

}  // namespace

TEST(LimitPath, APerfectlyPlasticBrickPastItsPlateauIsToldAsItsLimitLoadNotASoftening) {
    // 1 kN a load factor, in steps of 3: the one from 18 to 21 passes the
    // plateau at 20.
    const double limit = 34641.016 / std::sqrt(3.0) / 1e3;
    ASSERT_NEAR(limit, 20.0, 1e-5);
    const std::string load = "add load No 1 to node No 5 type linear Fx = 1*kN;\n";
    for (const std::string& algorithm : everyAlgorithm()) {
        // With_no_convergence_check (Linear_Elastic) solves each step once
        // and fails no step for want of balance.
        if (!iterates(algorithm)) continue;
        SCOPED_TRACE(algorithm);
        const VeskRun run = runVesk("plateau_" + folderName(algorithm),
                                    shearedBrick(load + loadControl(algorithm, 10, 3,
                                                                    "Absolute_Norm_Unbalanced_Force tolerance = 1e-4")));
        EXPECT_EQ(run.status, 1) << run.output;
        // Never a softening, nor the branch where it carries less.
        for (const char* wrong : {"softens past its peak", "where it carries less load", "past a peak of its path"})
            EXPECT_EQ(run.output.find(wrong), std::string::npos) << wrong << "\n" << run.output;
        // BFGS's own iterations form no tangent past the step's start: the
        // step taken again by Newton in smaller steps finds the plateau.
        EXPECT_NE(run.output.find("the model carries no more load there"), std::string::npos) << run.output;
        double from = 0.0, to = 0.0;
        ASSERT_TRUE(bracket(run.output, from, to)) << run.output;
        EXPECT_LT(from, limit);
        EXPECT_GT(to, limit);
        EXPECT_NE(run.output.find("add imposed motion"), std::string::npos) << run.output;
    }
    // The way past it named: node 5 driven 1 mm a step (its time the load
    // factor) carries 20 kN once the brick yields (at 2.6 mm: tau / G, G =
    // 7.69 MPa), and goes on along the plateau.
    const VeskRun run = runVesk(
        "plateau_imposed_motion",
        shearedBrick("add imposed motion No 1 to node No 5 dof ux displacement_scale_unit = 1*m displacement_file = "
                     "\"u.txt\" velocity_scale_unit = 1*m/s velocity_file = \"v.txt\" acceleration_scale_unit = "
                     "1*m/s^2 acceleration_file = \"a.txt\";\noutput support reactions;\n" +
                     loadControl("Newton", 10, 1, "Absolute_Norm_Unbalanced_Force tolerance = 1e-4")),
        {{"u.txt", "0 0\n10 0.01\n"}, {"v.txt", "0 0\n10 0\n"}, {"a.txt", "0 0\n10 0\n"}});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("vm", "shear"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.steps(), 11);
    EXPECT_NEAR(std::fabs(r.reactionSum(0, 1, {5})), 20e6 / 2.6 * 1e-3, 1.0);
    for (int step = 3; step <= 10; ++step)
        EXPECT_NEAR(std::fabs(r.reactionSum(0, step, {5})), limit * 1e3, 1e-3 * limit * 1e3) << step;
}

namespace {

// The plane-strain strip footing: a slice 0.25 m thick of 20-node bricks
// (2 x 2 x 2 Gauss points; every node's uy held, the back and middle planes
// tied in ux and uz to the front), half of it by symmetry, 6 m wide and 4 m
// deep, a uniform 700 kPa on its half width of 1 m at a load factor of 1.
// Von Mises of c = 100 kPa in plane strain (radius sqrt(3) c), `hardening`
// its isotropic hardening rate. Prandtl's collapse pressure (2 + pi) c is the
// load factor 0.7345. Each interval of the mesh's lines split `fine` times.
std::string footing(const char* hardening, const std::string& drive, int fine = 1, double settlement = 0.0) {
    const double xLines[] = {0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0};
    const double zLines[] = {0, -0.25, -0.5, -0.75, -1.0, -1.5, -2.0, -3.0, -4.0};
    std::vector<double> xs, zs;
    for (const auto& [lines, count, out] : {std::make_tuple(xLines, 12, &xs), std::make_tuple(zLines, 8, &zs)})
        for (int i = 0; i <= count; ++i)
            for (int k = 0; k < (i < count ? fine : 1); ++k)
                out->push_back(lines[i] + (i < count ? (lines[i + 1] - lines[i]) * k / fine : 0.0));
    const int nx = static_cast<int>(xs.size()) - 1, nz = static_cast<int>(zs.size()) - 1;
    const double t = 0.25, p = 700e3;
    std::map<std::tuple<long, long, long>, int> id;
    std::vector<std::tuple<double, double, double>> position;
    std::ostringstream s;
    s.precision(12);
    s << "model name \"footing\";\n";
    const auto node = [&](double x, double y, double z) {
        const auto key = std::make_tuple(std::lround(x * 1e6), std::lround(y * 1e6), std::lround(z * 1e6));
        const auto found = id.find(key);
        if (found != id.end()) return found->second;
        const int n = static_cast<int>(id.size()) + 1;
        id[key] = n;
        position.emplace_back(x, y, z);
        s << "add node No " << n << " at (" << x << "*m, " << y << "*m, " << z << "*m) with 3 dofs;\n";
        return n;
    };
    std::ostringstream elements;
    std::map<int, double> loads;
    int element = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            const double x0 = xs[i], x1 = xs[i + 1], zt = zs[j], zb = zs[j + 1], xm = (x0 + x1) / 2, zm = (zt + zb) / 2;
            const int c[20] = {node(x0, 0, zt), node(x1, 0, zt), node(x1, t, zt),     node(x0, t, zt),
                               node(x0, 0, zb), node(x1, 0, zb), node(x1, t, zb),     node(x0, t, zb),
                               node(xm, 0, zt), node(x1, t / 2, zt), node(xm, t, zt), node(x0, t / 2, zt),
                               node(xm, 0, zb), node(x1, t / 2, zb), node(xm, t, zb), node(x0, t / 2, zb),
                               node(x0, 0, zm), node(x1, 0, zm), node(x1, t, zm),     node(x0, t, zm)};
            elements << "add element No " << ++element
                     << " type 20NodeBrick using 2 Gauss points each direction with nodes (";
            for (int k = 0; k < 20; ++k) elements << c[k] << (k < 19 ? ", " : ") use material No 1;\n");
            // The consistent nodal loads of a uniform pressure on the top face.
            if (j == 0 && x1 <= 1.0 + 1e-9) {
                const double F = p * (x1 - x0) * t;
                for (int k = 0; k < 4; ++k) loads[c[k]] -= F / 12;
                for (int k = 8; k < 12; ++k) loads[c[k]] += F / 3;
            }
        }
    s << "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 "
         "von_mises_radius = "
      << std::sqrt(3.0) * 100e3 << "*Pa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = " << hardening
      << ";\n"
      << elements.str();
    // Supports, and the ties of each (x, z) line to its front node.
    std::map<std::pair<long, long>, std::vector<std::pair<double, int>>> lines;
    for (size_t n = 0; n < position.size(); ++n) {
        const auto [x, y, z] = position[n];
        lines[{std::lround(x * 1e6), std::lround(z * 1e6)}].emplace_back(y, static_cast<int>(n) + 1);
    }
    for (auto& [key, line] : lines) {
        std::sort(line.begin(), line.end());
        const double x = key.first / 1e6, z = key.second / 1e6;
        const bool side = std::fabs(x) < 1e-9 || std::fabs(x - 6.0) < 1e-9, base = std::fabs(z + 4.0) < 1e-9;
        const std::string held = base ? "ux uy uz" : side ? "uy ux" : "uy";
        for (const auto& [y, n] : line) s << "fix node No " << n << " dofs " << held << ";\n";
        for (size_t k = 1; k < line.size(); ++k)
            for (const char* dof : {"ux", "uz"})
                if (!base && !(side && std::string(dof) == "ux"))
                    s << "add constraint equal_dof with master node No " << line[0].second << " and slave node No "
                      << line[k].second << " dof to constrain " << dof << ";\n";
    }
    s << "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = 1e-6 "
         "stress_relative_tolerance = 1e-6 maximum_iterations = 100;\nnew loading stage \"push\";\n";
    int k = 0;
    if (settlement != 0.0) {
        // The footing's nodes driven down by `settlement` at a load factor
        // of 1 (the imposed motion's time), in place of the pressure.
        for (const auto& [n, f] : loads)
            s << "add imposed motion No " << ++k << " to node No " << n
              << " dof uz displacement_scale_unit = 1*m displacement_file = \"settle_u.txt\" velocity_scale_unit = "
                 "1*m/s velocity_file = \"settle_0.txt\" acceleration_scale_unit = 1*m/s^2 acceleration_file = "
                 "\"settle_0.txt\";\n";
    } else {
        for (const auto& [n, f] : loads)
            s << "add load No " << ++k << " to node No " << n << " type linear Fz = " << -f << "*N;\n";
    }
    s << drive << "bye;\n";
    return s.str();
}

}  // namespace

TEST(LimitPath, AFootingPastPrandtlsCollapseLoadIsToldNearItsCollapseWithItsBracketAndTheWayPast) {
    const double prandtl = (2.0 + pi) * 100e3 / 700e3;
    ASSERT_NEAR(prandtl, 0.7345, 1e-4);
    // Steps of 0.025: the 30th, from 0.725 to 0.75, asks for more than the
    // footing carries.
    for (const char* algorithm : {"Newton", "NewtonLineSearch", "BFGS"}) {
        SCOPED_TRACE(algorithm);
        const VeskRun run = runVesk(std::string("footing_collapse_") + algorithm,
                                    footing("0*Pa", loadControl(algorithm, 40, 0.025,
                                                                "Absolute_Norm_Unbalanced_Force tolerance = 1e-2")));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("its iterations came no nearer to balance than its start, where the model keeps"), std::string::npos) << run.output;
        double from = 0.0, to = 0.0;
        ASSERT_TRUE(bracket(run.output, from, to)) << run.output;
        EXPECT_NEAR(from, 0.725, 1e-9);
        EXPECT_NEAR(to, 0.75, 1e-9);
        EXPECT_LT(from, prandtl);
        EXPECT_GT(to, prandtl);
        EXPECT_NE(run.output.find("define static integrator displacement_control"), std::string::npos);
        EXPECT_NE(run.output.find("define static integrator arclength_control"), std::string::npos);
        for (const char* wrong : {"Allow more iterations", "Take a smaller load factor increment",
                                  "softens past its peak"})
            EXPECT_EQ(run.output.find(wrong), std::string::npos) << wrong << "\n" << run.output;
    }
    // The way past it: displacement control of the footing's edge at the
    // axis, 2 mm a step, follows the load to its plateau, which the coarse
    // mesh holds a little above Prandtl's (its elements are stiffer than
    // the soil), and on along it.
    const VeskRun run = runVesk(
        "footing_displacement_control",
        footing("0*Pa", "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-2 maximum_iterations = "
                        "60;\ndefine algorithm Newton;\ndefine solver UMFPack;\ndefine static integrator "
                        "displacement_control using node No 1 dof uz increment -0.002*m;\nsimulate 60 steps using "
                        "static algorithm;\n"));
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("footing", "push"));
    ASSERT_TRUE(r.ok());
    const std::vector<float>& lambda = r.times();
    const double most = *std::max_element(lambda.begin(), lambda.end());
    EXPECT_GT(most, prandtl);
    EXPECT_LT(most, 1.02 * prandtl);
    // On the plateau: the last 20 steps (40 mm) gain less than 0.1 %.
    EXPECT_LT(lambda.back() - lambda[lambda.size() - 21], 1e-3 * most);
    // A footing that hardens (5 MPa) carries the whole load, and is told of
    // no collapse under any algorithm; the one that does not converge says
    // what it needs.
    for (const std::string& algorithm : {std::string("Newton"), std::string("Modified_Newton"), std::string("BFGS")}) {
        SCOPED_TRACE(algorithm);
        const VeskRun hard = runVesk("footing_hardening_" + algorithm,
                                     footing("5*MPa", loadControl(algorithm, 40, 0.025,
                                                                  "Absolute_Norm_Unbalanced_Force tolerance = 1e-2")));
        EXPECT_EQ(claimIn(hard.output), "") << hard.output;
    }
}

namespace {

// A shallow circular arch of 20 corotational beams, 10 m span and 0.5 m
// rise, pinned, pushed down at its crown by 200 kN (and 2 % of it two nodes
// aside). It snaps through to its inverted branch between the load factors
// 0.85 and 0.9.
std::string circularArch(const std::string& drive) {
    const int n = 20;
    const double span = 10.0, rise = 0.5, radius = (span * span / 4 + rise * rise) / (2 * rise);
    const double half = std::asin(span / 2 / radius);
    std::ostringstream s;
    s.precision(12);
    s << "model name \"arch\";\n";
    for (int i = 0; i <= n; ++i) {
        const double a = -half + 2 * half * i / n;
        s << "add node No " << i + 1 << " at (" << radius * std::sin(a) + span / 2 << "*m, 0*m, "
          << radius * std::cos(a) - (radius - rise) << "*m) with 6 dofs;\n";
    }
    for (int e = 1; e <= n; ++e)
        s << "add element No " << e << " type beam_elastic_corotational with nodes (" << e << ", " << e + 1
          << ") cross_section = 0.01*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 1e-5*m^4 "
             "bending_Iy = 1e-5*m^4 bending_Iz = 1e-5*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) "
             "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    s << "fix node No 1 dofs ux uy uz rx rz;\nfix node No " << n + 1 << " dofs ux uy uz rx rz;\n";
    for (int i = 2; i <= n; ++i) s << "fix node No " << i << " dofs uy rx rz;\n";
    s << "new loading stage \"s\";\nadd load No 1 to node No " << n / 2 + 1 << " type linear Fz = -200*kN;\n"
      << "add load No 2 to node No " << n / 2 + 3 << " type linear Fz = -4*kN;\n"
      << drive << "bye;\n";
    return s.str();
}

}  // namespace

TEST(LimitPath, AStepThatSnapsThroughIsWarnedOfWhereTheIterationsShowedNoSignOfIt) {
    // Newton's iterations meet tangents of states of the path past the
    // limit; the bisection line search's keep the definiteness, and the step
    // is judged at the state it reached: it moved the model along its load
    // hundreds of times as far as the tangent there gives for the step's load.
    for (const char* algorithm : {"Newton", "NewtonBisectionLineSearch"}) {
        SCOPED_TRACE(algorithm);
        const VeskRun run = runVesk(std::string("snap_through_") + algorithm,
                                    circularArch(loadControl(algorithm, 24, 0.05)));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("Warning: the static run's step 18 of 24, from load factor 0.85 to 0.9, reached its "
                                  "equilibrium past a limit point"),
                  std::string::npos)
            << run.output;
        // The trace's bracket is one of the step's eight pieces of 0.00625.
        const std::string key = "in 8 steps of 0.00625, met that limit between load factor ";
        const auto at = run.output.find(key);
        ASSERT_NE(at, std::string::npos) << run.output;
        std::istringstream in(run.output.substr(at + key.size()));
        double low = 0.0, high = 0.0;
        std::string word;
        ASSERT_TRUE(static_cast<bool>(in >> low >> word >> high) && word == "and") << run.output;
        const double piece = std::round((low - 0.85) / 0.00625);
        EXPECT_GE(piece, 0.0);
        EXPECT_LE(piece, 7.0);
        EXPECT_NEAR(low, 0.85 + piece * 0.00625, 1e-9) << run.output;
        EXPECT_NEAR(high, low + 0.00625, 1e-9) << run.output;
        // The result file shows the snap: the crown moves ten times as far in
        // that step as in the one before it, to the inverted branch (below the
        // supports' line by more than the rise).
        const StageResults r(run.resultFile("arch", "s"));
        ASSERT_TRUE(r.ok());
        const double before = r.displacement(11, 2, 17) - r.displacement(11, 2, 16);
        const double snap = r.displacement(11, 2, 18) - r.displacement(11, 2, 17);
        EXPECT_GT(std::fabs(snap), 10 * std::fabs(before));
        EXPECT_LT(r.displacement(11, 2, 18), -0.5);
    }
}

// The footing driven down by an imposed motion of its nodes (8 mm at a load
// factor of 1) in one step of Modified_Newton, whose iterations run out: the
// smaller steps of its account, taken one after another without commits,
// each move the driven nodes from where the one before left them, and reach
// the step's load (as Newton's steps of 1/8 do, committed, in a run of its
// own); nothing is told of a limit the path does not meet.
TEST(LimitPath, AFootingDrivenDownInOneModifiedNewtonStepIsToldTheSmallerStepsThatTakeIt) {
    const std::vector<InputFile> settle = {{"settle_u.txt", "0 0\n1 -0.008\n"}, {"settle_0.txt", "0 0\n1 0\n"}};
    const VeskRun run = runVesk("footing_driven_modified_newton",
                                footing("0*Pa", loadControl("Modified_Newton", 1, 1.0,
                                                            "Absolute_Norm_Unbalanced_Force tolerance = 1e-2"),
                                        1, -0.008),
                                settle);
    ASSERT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(claimIn(run.output), "") << run.output;
    EXPECT_EQ(run.output.find("and no further"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("though smaller steps from its start reach its load"), std::string::npos)
        << run.output;
    const double advised = advisedStep(run.output);
    ASSERT_GT(advised, 0.0) << run.output;
    const int steps = static_cast<int>(std::lround(1.0 / advised));
    const VeskRun newton = runVesk("footing_driven_newton",
                                   footing("0*Pa", loadControl("Newton", steps, advised,
                                                               "Absolute_Norm_Unbalanced_Force tolerance = 1e-2"),
                                           1, -0.008),
                                   settle);
    EXPECT_EQ(newton.status, 0) << newton.output;
    EXPECT_EQ(claimIn(newton.output), "") << newton.output;
}

TEST(LimitPath, TheFootingsCollapseIsToldAlikeOnOneFourAndTheDefaultThreadCount) {
    // A finer footing (four times as many elements), whose elements are
    // formed on the threads, in steps of 0.025: the one from 0.725, where it
    // keeps a twentieth of its initial stiffness along its load, passes its
    // collapse. Its iterations, the tangents of the states they reach and
    // the initial stiffness it is held to are formed and factorised on every
    // thread count alike, and the same limit is told.
    struct Threads {
        std::string kept;
        bool had = false;
        Threads() {
            if (const char* v = std::getenv("OMP_NUM_THREADS")) had = true, kept = v;
        }
        ~Threads() {
            if (had)
                setenv("OMP_NUM_THREADS", kept.c_str(), 1);
            else
                unsetenv("OMP_NUM_THREADS");
        }
    } restore;
    const double prandtl = (2.0 + pi) * 100e3 / 700e3;
    const std::string drive =
        loadControl("Newton", 40, 0.025, "Absolute_Norm_Unbalanced_Force tolerance = 1e-2");
    for (const char* threads : {"1", "4", ""}) {
        SCOPED_TRACE(*threads != '\0' ? threads : "the default count");
        if (*threads != '\0')
            setenv("OMP_NUM_THREADS", threads, 1);
        else
            unsetenv("OMP_NUM_THREADS");
        const VeskRun run = runVesk(std::string("footing_threads_") + (*threads != '\0' ? threads : "default"),
                                    footing("0*Pa", drive, 2));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("Error: the static run's step 30 of 40, from load factor 0.725 to 0.75"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("its iterations came no nearer to balance than its start, where the model keeps"), std::string::npos) << run.output;
        double from = 0.0, to = 0.0;
        ASSERT_TRUE(bracket(run.output, from, to)) << run.output;
        EXPECT_LT(from, prandtl);
        EXPECT_GT(to, prandtl);
        EXPECT_EQ(run.output.find("reached its equilibrium past a limit point"), std::string::npos) << run.output;
    }
}

namespace {

// The load factors a failed step went between ("step 148 of 200, from load
// factor 0.735 to 0.74").
bool failedStep(const std::string& output, double& from, double& to) {
    const std::string key = "Error: the static run's step ";
    const auto at = output.find(key);
    if (at == std::string::npos) return false;
    const auto words = output.find("from load factor ", at);
    if (words == std::string::npos) return false;
    std::istringstream in(output.substr(words + 17));
    std::string word;
    return static_cast<bool>(in >> from >> word >> to) && word == "to";
}

// The number after `key` in the output, NaN where the key is not there.
double numberAfter(const std::string& output, const std::string& key) {
    const auto at = output.find(key);
    if (at == std::string::npos) return std::nan("");
    return std::strtod(output.c_str() + at + key.size(), nullptr);
}

}  // namespace

TEST(LimitPath, TheFootingsCollapseIsToldTrulyAtSmallerStepsUnderEachAlgorithm) {
    // Prandtl's (2 + pi) c; this mesh's collapse lies a little above it, by
    // less than 2 % (its elements are stiffer than the soil: the
    // displacement-control test above holds its plateau there). Whatever a
    // failed step says must agree: a bracket holds that band, a collapse
    // named near a load factor lies in it, and a load that smaller steps
    // reach lies below its top. It says one of these: never more
    // iterations, nor a smaller step unverified.
    const double prandtl = (2.0 + pi) * 100e3 / 700e3;
    const double top = 1.02 * prandtl;
    struct Case {
        const char* algorithm;
        double increment;
    };
    for (const Case c : {Case{"Newton", 0.005}, Case{"BFGS", 0.005}, Case{"Newton", 0.01},
                         Case{"NewtonLineSearch", 0.01}, Case{"BFGS", 0.01}, Case{"Modified_Newton", 0.01}}) {
        SCOPED_TRACE(std::string(c.algorithm) + " " + std::to_string(c.increment));
        const int steps = static_cast<int>(std::lround(1.0 / c.increment));
        const VeskRun run = runVesk("footing_fine_" + std::string(c.algorithm) + "_" + std::to_string(steps),
                                    footing("0*Pa", loadControl(c.algorithm, steps, c.increment,
                                                                "Absolute_Norm_Unbalanced_Force tolerance = 1e-2")));
        EXPECT_EQ(run.status, 1) << run.output;
        double stepFrom = 0.0, stepTo = 0.0;
        ASSERT_TRUE(failedStep(run.output, stepFrom, stepTo)) << run.output;
        // The steps below Prandtl's load converge, each algorithm's.
        EXPECT_GT(stepTo, 0.95 * prandtl);
        for (const char* wrong : {"Allow more iterations", "Take a smaller load factor increment",
                                  "softens past its peak", "reached its equilibrium past a limit point"})
            EXPECT_EQ(run.output.find(wrong), std::string::npos) << wrong << "\n" << run.output;
        double from = 0.0, to = 0.0;
        const bool bracketed = bracket(run.output, from, to);
        if (bracketed) {
            EXPECT_LT(from, top);
            EXPECT_GT(to, prandtl);
        }
        const double near = std::isnan(numberAfter(run.output, "The most the model carries lies near load factor "))
                                ? numberAfter(run.output, "The model is at its collapse where the step began, at load "
                                                          "factor ")
                                : numberAfter(run.output, "The most the model carries lies near load factor ");
        if (!std::isnan(near)) {
            EXPECT_GT(near, 0.99 * prandtl);
            EXPECT_LT(near, top);
        }
        const bool reached =
            run.output.find("though smaller steps from its start reach its load with no limit between") !=
            std::string::npos;
        if (reached) {
            EXPECT_LT(stepTo, top);
            EXPECT_GT(advisedStep(run.output), 0.0) << run.output;
        }
        EXPECT_TRUE(bracketed || !std::isnan(near) || reached) << run.output;
    }
}

TEST(LimitPath, ABlowUpIsToldAsADivergenceNeverAsATolerance) {
    // A cantilever of ten corotational beams, 1 m, EI = 2000 N m^2, rolled
    // by an end moment of 2 pi EI / L into a half circle: its tip at x = 0,
    // 2 L / pi = 0.6366 m up (ten chords of the circle: within 1 %).
    std::ostringstream s;
    s << "model name \"cant\";\n";
    for (int i = 0; i <= 10; ++i) s << "add node No " << i + 1 << " at (" << 0.1 * i << "*m, 0*m, 0*m) with 6 dofs;\n";
    for (int i = 1; i <= 10; ++i)
        s << "add element No " << i << " type beam_elastic_corotational with nodes (" << i << ", " << i + 1
          << ") cross_section = 1e-4*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 1e-8*m^4 "
             "bending_Iy = 1e-8*m^4 bending_Iz = 1e-8*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) "
             "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    s << "fix node No 1 dofs all;\n";
    for (int i = 2; i <= 11; ++i) s << "fix node No " << i << " dofs uy rx rz;\n";
    s << "new loading stage \"s\";\nadd load No 1 to node No 11 type linear My = " << -2 * pi * 2000.0 << "*N*m;\n";
    const std::string model = s.str();
    for (const std::string& algorithm : everyAlgorithm()) {
        SCOPED_TRACE(algorithm);
        const VeskRun run = runVesk("blow_up_" + folderName(algorithm), model + loadControl(algorithm, 10, 0.1) +
                                                                            "bye;\n");
        for (const char* wrong : {"above inf", "above nan", "above -nan", "Give the test a tolerance above"})
            EXPECT_EQ(run.output.find(wrong), std::string::npos) << wrong << "\n" << run.output;
        // BFGS's measure grows past 1e100: told as a divergence, with the
        // steps that take the load.
        if (algorithm == "BFGS" && run.status != 0) {
            EXPECT_NE(run.output.find("its iterations diverged"), std::string::npos) << run.output;
            EXPECT_GT(advisedStep(run.output), 0.0) << run.output;
        }
        if (algorithm == "Newton") {
            ASSERT_EQ(run.status, 0) << run.output;
            const StageResults r(run.resultFile("cant", "s"));
            ASSERT_TRUE(r.ok());
            EXPECT_NEAR(r.displacement(11, 0, 10), -1.0, 0.01);
            EXPECT_NEAR(std::fabs(r.displacement(11, 2, 10)), 2 / pi, 0.01 * 2 / pi);
        }
    }
}

// The arch pushed past its limit load (76.2 kN by its bars' lengths) to 1.3
// times it in steps of 0.05: every algorithm that fails past the limit names
// a bracket of the load factor that holds it, the algorithms that keep a
// tangent (which see only forces that fell) by Newton's smaller steps.
namespace {
std::string namedDisplacementControl(const std::string& output);
double mostReached(const VeskRun& run, const std::string& model, const std::string& stage);
std::string fibreBeam(const std::string& drive);
}  // namespace

TEST(LimitPath, TheArchPastItsLimitIsBracketedUnderEveryAlgorithm) {
    const double limitFactor = archLimit() / (1.3 * archLimit());
    for (const std::string& algorithm : everyAlgorithm()) {
        if (!iterates(algorithm)) continue;
        SCOPED_TRACE(algorithm);
        const VeskRun run = runVesk(std::string("arch_past_") + folderName(algorithm),
                                    vonMisesArch(1.3 * archLimit(), loadControl(algorithm, 26, 0.05)));
        // The arch is elastic: nothing yields, no collapse and no plateau.
        for (const char* word : {"collapse", "yield", "plateau", "softens"})
            EXPECT_EQ(run.output.find(word), std::string::npos) << word << "\n" << run.output;
        // Where Newton's smaller steps stopped with no sign of the limit at
        // the path's own states (the iterations of a step that keeps its
        // tangent tell nothing there), the most it carries is not known, and
        // the displacement control named, run, reaches the limit.
        if (const std::string named = namedDisplacementControl(run.output); !named.empty()) {
            const double carried =
                numberAfter(run.output, "The most the model carries is not known: it carries load factor ");
            EXPECT_LE(carried, limitFactor * (1 + 1e-3)) << run.output;
            const VeskRun dc = runVesk(std::string("arch_past_named_") + folderName(algorithm),
                                       vonMisesArch(1.3 * archLimit(),
                                                    "define convergence test Absolute_Norm_Displacement_Increment "
                                                    "tolerance = 1e-9 maximum_iterations = 60;\ndefine algorithm "
                                                    "Newton;\ndefine solver UMFPack;\n" + named));
            EXPECT_NEAR(mostReached(dc, "arch", "s"), limitFactor, 2e-3 * limitFactor) << named << dc.output;
            continue;
        }
        EXPECT_NE(claimIn(run.output), "") << run.output;
        EXPECT_EQ(run.output.find("if the model has a peak there"), std::string::npos) << run.output;
        // The bracket: "converged to load factor A, and met a limit of the
        // path in its step to B", the step's own "near this step (load
        // factor A to B)" where it passed the limit and converged, or the
        // failed step's "lies between load factor A and B".
        double from = 0.0, to = 0.0;
        const std::string traced = "converged to load factor ";
        const std::string within = "lies near this step (load factor ";
        const std::string lies = "The most the model carries lies between load factor ";
        if (const auto at = run.output.find(traced); at != std::string::npos) {
            from = std::strtod(run.output.c_str() + at + traced.size(), nullptr);
            const std::string key = "in its step to ";
            const auto end = run.output.find(key, at);
            ASSERT_NE(end, std::string::npos) << run.output;
            to = std::strtod(run.output.c_str() + end + key.size(), nullptr);
        } else if (const auto near = run.output.find(within); near != std::string::npos) {
            char* next = nullptr;
            from = std::strtod(run.output.c_str() + near + within.size(), &next);
            to = std::strtod(next + 4, nullptr);  // " to "
        } else if (const auto between = run.output.find(lies); between != std::string::npos) {
            char* next = nullptr;
            from = std::strtod(run.output.c_str() + between + lies.size(), &next);
            to = std::strtod(next + 5, nullptr);  // " and "
        }
        EXPECT_LE(from, limitFactor) << run.output;
        EXPECT_GE(to, limitFactor) << run.output;
    }
}

// The arch loaded so that a piece of Newton's smaller steps ends just short
// of its limit (a share `below` of the limit's load factor under it), where
// the tangent is nearly singular and the piece from there snaps through to
// the inverted branch: in 1, 2 and 4 steps, each landing on a different
// piece. A step that converges there is warned of the limit with a bracket
// that holds it, and keeps the inverted branch's state at its load (by the
// bars' lengths); one that fails is never told its smaller steps reach its
// load with no limit between.
TEST(LimitWalk, TheArchWhoseSmallerStepsLandJustShortOfItsLimitIsWarnedWithABracketThatHoldsIt) {
    const double most = archLimit();
    // The inverted branch's apex deflection at load P, past 2 h (the arch's
    // load rises again there): bisection on archLoad.
    const auto inverted = [](double P) {
        double low = 0.4, high = 1.0;
        for (int i = 0; i < 200; ++i) {
            const double w = 0.5 * (low + high);
            (archLoad(w) < P ? low : high) = w;
        }
        return 0.5 * (low + high);
    };
    struct Landing {
        int steps;
        double at;  // the load factor a piece of the trace ends at
    };
    const Landing landings[] = {{1, 0.75}, {2, 0.8125}, {2, 0.875}, {4, 0.78125}};
    for (const Landing& landing : landings)
        for (const double below : {2e-5, 1e-4, 3e-4, 6e-4, 1.5e-3})
            for (const char* algorithm : {"Newton", "NewtonLineSearch", "Modified_Newton", "BFGS"}) {
                const double limitFactor = landing.at * (1 + below), load = most / limitFactor;
                std::ostringstream name;
                name << "arch_landing_" << landing.steps << "_" << landing.at << "_" << below << "_" << algorithm;
                SCOPED_TRACE(name.str());
                const VeskRun run =
                    runVesk(name.str(), vonMisesArch(load, loadControl(algorithm, landing.steps, 1.0 / landing.steps)));
                EXPECT_EQ(run.output.find("with no limit between"), std::string::npos) << run.output;
                for (const char* word : {"collapse", "yield", "plateau"})
                    EXPECT_EQ(run.output.find(word), std::string::npos) << word << "\n" << run.output;
                if (run.status != 0) {
                    EXPECT_EQ(run.status, 1) << run.output;
                    // A limit is told, or the account that would tell it was
                    // bounded, which is told.
                    if (run.output.find(accountBounded) == std::string::npos) {
                        EXPECT_NE(claimIn(run.output), "") << run.output;
                    }
                    continue;
                }
                const std::string warned = "met that limit between load factor ";
                const auto at = run.output.find(warned);
                if (at == std::string::npos) {
                    ADD_FAILURE() << "kept with no bracket\n" << run.output;
                    continue;
                }
                char* next = nullptr;
                const double from = std::strtod(run.output.c_str() + at + warned.size(), &next);
                const double to = std::strtod(next + 5, nullptr);  // " and "
                EXPECT_LE(from, limitFactor) << run.output;
                EXPECT_GE(to, limitFactor) << run.output;
                const StageResults r(run.resultFile("arch", "s"));
                ASSERT_TRUE(r.ok()) << run.output;
                const double w = -r.displacement(2, 2, r.steps() - 1), hand = inverted(load);
                EXPECT_NEAR(w, hand, 1e-3 * hand) << run.output;
            }
}

// ---- the class walk of load control near buckling and collapse -------------
//
// Each model under every iterating algorithm the grammar lists, against its
// own independent answer: a column's state against its elastica (by shooting
// below), a contact's against its hand value, a bracket against the model's
// own limit by displacement control. No run ends with status 0 at a state
// off its path, none is told of a collapse where nothing yielded, and the
// advice names nothing the run uses already.

namespace {

// Ten elastic corotational beams, EI = 2e5 N m^2, 5 m, fixed at the base:
// Euler's load pi^2 EI / (4 L^2) = 19739.2 N. `ratio` Pcr down on the top and
// `lateral` times it across, in `steps` steps of load control.
constexpr double beamEI = 2e5, beamL = 5.0;
double beamEuler() { return pi * pi * beamEI / (4 * beamL * beamL); }

std::string elasticColumn(double ratio, double lateral, const std::string& drive) {
    const double P = ratio * beamEuler();
    std::ostringstream s;
    s.precision(12);
    s << "model name \"col\";\n";
    for (int i = 0; i <= 10; ++i) s << "add node No " << i + 1 << " at (0*m, 0*m, " << 0.5 * i << "*m) with 6 dofs;\n";
    for (int i = 1; i <= 10; ++i)
        s << "add element No " << i << " type beam_elastic_corotational with nodes (" << i << ", " << i + 1
          << ") cross_section = 1e-2*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 1e-6*m^4 "
             "bending_Iy = 1e-6*m^4 bending_Iz = 1e-6*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (1, 0, 0) "
             "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    s << "fix node No 1 dofs all;\n";
    for (int i = 2; i <= 11; ++i) s << "fix node No " << i << " dofs uy rx rz;\n";
    s << "new loading stage \"s\";\nadd load No 1 to node No 11 type linear Fz = " << std::fixed << std::setprecision(6)
      << -P << "*N;\nadd load No 2 to node No 11 type linear Fx = " << lateral * P << "*N;\n"
      << drive << "bye;\n";
    return s.str();
}

// The imperfect elastica of that cantilever under P down and H across, by
// shooting on the base's curvature (EI theta'' = -(P sin theta + H cos theta),
// theta(0) = 0, theta'(L) = 0), on the branch swayed with H: the tip's sway
// and rotation.
struct Elastica {
    double sway = 0.0, rotation = 0.0;
};
Elastica imperfectElastica(double P, double H) {
    const int n = 2000;
    const auto shoot = [&](double k0, Elastica* tip) {
        const double h = beamL / n;
        double th = 0.0, w = k0, x = 0.0;
        const auto f = [&](double t) { return -(P * std::sin(t) + H * std::cos(t)) / beamEI; };
        for (int i = 0; i < n; ++i) {
            const double a1 = w, b1 = f(th);
            const double a2 = w + h / 2 * b1, b2 = f(th + h / 2 * a1);
            const double a3 = w + h / 2 * b2, b3 = f(th + h / 2 * a2);
            const double a4 = w + h * b3, b4 = f(th + h * a3);
            const double next = th + h / 6 * (a1 + 2 * a2 + 2 * a3 + a4);
            w += h / 6 * (b1 + 2 * b2 + 2 * b3 + b4);
            x += h * (std::sin(th) + std::sin(next)) / 2;
            th = next;
        }
        if (tip != nullptr) *tip = {x, th};
        return w;
    };
    // The smallest positive base curvature whose tip carries no moment.
    double previous = shoot(1e-6, nullptr), low = 1e-6;
    for (int k = 1; k <= 300; ++k) {
        const double high = 3.0 * k / 300;
        const double current = shoot(high, nullptr);
        if (previous * current <= 0.0) {
            double a = low, b = high, fa = previous;
            for (int i = 0; i < 60; ++i) {
                const double m = 0.5 * (a + b), fm = shoot(m, nullptr);
                if (fm * fa > 0.0) {
                    a = m;
                    fa = fm;
                } else {
                    b = m;
                }
            }
            Elastica tip;
            shoot(0.5 * (a + b), &tip);
            return tip;
        }
        previous = current;
        low = high;
    }
    return {};
}

// What a run must never be told where nothing yielded.
const char* const yieldWords[] = {"collapse", "yielded", "yielding", "plateau", "past the most", "carries no more load",
                                  "past a limit point", "past a peak", "softens past"};

// The advice of a run is what the run does not use already, and more
// iterations only where ten times as many take the step (the script run
// again so).
void expectSoundAdvice(const std::string& name, const std::string& algorithm, const std::string& script,
                       const VeskRun& run) {
    if (algorithm.find("LineSearch") != std::string::npos)
        EXPECT_EQ(run.output.find("use a line search"), std::string::npos) << run.output;
    const bool more = run.output.find("llow more iterations") != std::string::npos;
    if (!more || run.status == 0) return;
    const std::string key = "maximum_iterations = ";
    std::string again = script;
    for (auto at = again.find(key); at != std::string::npos; at = again.find(key, at + key.size())) {
        const auto end = again.find(';', at);
        const long count = std::strtol(again.c_str() + at + key.size(), nullptr, 10);
        again.replace(at + key.size(), end - at - key.size(), std::to_string(10 * count));
    }
    double from = 0.0, to = 0.0, retriedFrom = 0.0, retriedTo = 0.0;
    ASSERT_TRUE(failedStep(run.output, from, to)) << run.output;
    const VeskRun retried = runVesk(name + "_more_iterations", again);
    // The step it failed at is taken: the run ends later, or not at all.
    if (retried.status != 0) {
        ASSERT_TRUE(failedStep(retried.output, retriedFrom, retriedTo)) << retried.output;
        EXPECT_GT(retriedFrom, from + 1e-12) << run.output << retried.output;
    }
}

// The displacement control a line names ("define static integrator
// displacement_control using node No 9 dof uy increment -0.00419*m; and
// simulate 60 steps"), as the script's statements; empty where none.
std::string namedDisplacementControl(const std::string& output) {
    const std::string key = "To tell it, drive the run by the DOF the path moved most instead (";
    const auto at = output.find(key);
    if (at == std::string::npos) return "";
    const auto start = at + key.size();
    const auto first = output.find(';', start);
    const auto simulate = output.find("simulate ", first);
    const auto last = output.find(';', simulate);
    if (first == std::string::npos || simulate == std::string::npos || last == std::string::npos) return "";
    return output.substr(start, first + 1 - start) + "\n" + output.substr(simulate, last + 1 - simulate) + "\n";
}

// What a named displacement control, run, showed (`driven` the most load
// factor it reached) against what the line said it shows: where the
// smaller steps' states reached `carried` within the control's reach, its
// load factors rise to it (but for the tests' tolerance, a ten-thousandth);
// where they reached it only far along a plateau, to within a
// two-hundredth of it. Either way the model's own limit by displacement
// control (`limit`, of its own steps and reach) lies within what it showed.
void expectNamedControlShows(const std::string& output, double carried, double driven, double limit,
                             double limitShare, const std::string& note) {
    if (output.find("its load factors rise to within a two-hundredth of that load factor") != std::string::npos) {
        EXPECT_GE(driven, carried * (1 - 5e-3)) << note << output;
    } else {
        EXPECT_NE(output.find("its load factors rise to that load factor on the way"), std::string::npos) << output;
        EXPECT_GE(driven, carried * (1 - 1e-4)) << note << output;
    }
    EXPECT_NEAR(driven, limit, limitShare * limit) << note << output;
}

// The column case: its runs under every algorithm, in each step count.
void walkColumn(double ratio) {
    const double euler = beamEuler();
    for (const double lateral : {1e-3, 1e-2})
        for (const int steps : {1, 2, 3, 5, 12, 30})
            for (const std::string& algorithm : everyAlgorithm()) {
                if (!iterates(algorithm)) continue;
                const std::string name = "walk_column_" + std::to_string(static_cast<int>(ratio * 100)) + "_" +
                                         std::to_string(static_cast<int>(lateral * 1000)) + "_" +
                                         std::to_string(steps) + "_" + folderName(algorithm);
                SCOPED_TRACE(name);
                const std::string script = elasticColumn(ratio, lateral, loadControl(algorithm, steps, 1.0 / steps));
                const VeskRun run = runVesk(name, script);
                // "no point of them yielded" says what the elastic column is.
                std::string told = run.output;
                for (auto at = told.find("no point of them yielded"); at != std::string::npos;
                     at = told.find("no point of them yielded", at))
                    told.erase(at, std::string("no point of them yielded").size());
                for (const char* word : yieldWords) EXPECT_EQ(told.find(word), std::string::npos) << run.output;
                expectSoundAdvice(name, algorithm, script, run);
                const StageResults r(run.resultFile("col", "s"));
                ASSERT_TRUE(r.ok()) << run.output;
                // Every state written is the elastica's at its load (within
                // 1 %, or a tenth of a millimetre; within 15 % and on the side
                // of the lateral load near the buckling load, where the sway
                // turns on the tenth of a per cent the ten beams add to it).
                for (int step = 1; step < r.steps(); ++step) {
                    const double lambda = r.times()[step], P = lambda * ratio * euler;
                    const Elastica e = imperfectElastica(P, lateral * P);
                    const double ux = r.displacement(11, 0, step);
                    // Below the buckling load the sway grows as 1 / (1 - P /
                    // Pcr), and the column's shortening under its axial load
                    // raises Pcr by 0.3 % over the elastica's (a share p / (1
                    // - p) of it in the sway).
                    const double p = P / euler;
                    const double share = p >= 1.1 ? 0.01 : p <= 0.9 ? 0.01 + 0.006 * p / (1 - p) : 0.15;
                    EXPECT_NEAR(ux, e.sway, std::max(share * e.sway, 1e-4))
                        << "step " << step << " at load factor " << lambda << "\n"
                        << run.output;
                }
                if (run.status == 0) {
                    EXPECT_NEAR(r.times().back(), 1.0, 1e-5) << run.output;
                    continue;
                }
                EXPECT_EQ(run.status, 1) << run.output;
                // A refusal names the path's value within 2.5 % of the
                // elastica's (10 % near the buckling load), and a state of the
                // step off it by more than a tenth.
                const std::string key = "to an equilibrium off the path the run followed";
                if (run.output.find(key) == std::string::npos) {
                    // Otherwise the smaller steps reached the step's load, or
                    // were stopped by the bound of what a failed step's
                    // account runs, which is told, and nothing is claimed of
                    // a limit.
                    if (run.output.find(accountBounded) != std::string::npos) {
                        EXPECT_EQ(claimIn(run.output), "") << run.output;
                        continue;
                    }
                    EXPECT_NE(run.output.find("though smaller steps from its start reach its load"),
                              std::string::npos)
                        << run.output;
                    continue;
                }
                const double at = numberAfter(run.output, "The step's iterations converged, at load factor ");
                const auto named = run.output.find(" of node 11: ");
                ASSERT_NE(named, std::string::npos) << run.output;
                const std::string dof = run.output.substr(run.output.rfind("DOF ", named) + 4, 2);
                std::istringstream values(run.output.substr(named + 13));
                double reached = 0.0, path = 0.0;
                std::string in, the, steps_, state;
                values >> reached >> in >> the >> steps_ >> state >> path;
                const double P = at * ratio * euler;
                const Elastica e = imperfectElastica(P, lateral * P);
                const double independent = dof == "ux" ? e.sway : dof == "ry" ? e.rotation : std::nan("");
                ASSERT_TRUE(std::isfinite(independent)) << dof << "\n" << run.output;
                const double share = std::fabs(P / euler - 1.0) >= 0.1 ? 0.025 : 0.1;
                EXPECT_NEAR(path, independent, share * std::fabs(independent)) << run.output;
                EXPECT_GT(std::fabs(reached - independent), 0.1 * std::fabs(independent)) << run.output;
            }
}

}  // namespace

// The elastic column driven by its tip's sway to the elastica's at 1.5 Pcr
// in 40 steps: a step whose iterations run out is advised more iterations
// only where ten times as many take it (the test runs them), and a tenth of
// the increment follows the elastica there.
TEST(LimitWalk, AColumnUnderDisplacementControlIsAdvisedMoreIterationsOnlyWhereTheyTakeItsStep) {
    const double ratio = 1.5, lateral = 1e-3, P = ratio * beamEuler();
    const double sway = imperfectElastica(P, lateral * P).sway;
    const auto drive = [&](const char* algorithm, int iterations, int steps) {
        std::ostringstream s;
        s.precision(10);
        s << "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = "
          << iterations << ";\ndefine algorithm " << algorithm
          << ";\ndefine solver UMFPack;\ndefine static integrator displacement_control using node No 11 dof ux "
             "increment "
          << sway / steps << "*m;\nsimulate " << steps << " steps using static algorithm;\n";
        return elasticColumn(ratio, lateral, s.str());
    };
    for (const char* algorithm : {"Modified_Newton", "BFGS", "Newton"}) {
        SCOPED_TRACE(algorithm);
        const VeskRun run = runVesk(std::string("dc_column_") + algorithm, drive(algorithm, 100, 40));
        if (run.status == 0) continue;
        EXPECT_EQ(run.status, 1) << run.output;
        for (const char* word : yieldWords) EXPECT_EQ(run.output.find(word), std::string::npos) << run.output;
        if (run.output.find("did not meet the convergence test") == std::string::npos) continue;
        if (run.output.find("Allow more iterations") != std::string::npos) {
            const VeskRun more = runVesk(std::string("dc_column_more_") + algorithm, drive(algorithm, 1000, 40));
            EXPECT_EQ(more.status, 0) << run.output << more.output;
        }
        // Under Modified_Newton a tenth of the increment takes the run: the
        // elastica's sway at the tip, its load factor 1 within 1 %.
        if (std::string(algorithm) != "Modified_Newton") continue;
        const VeskRun smaller = runVesk(std::string("dc_column_smaller_") + algorithm, drive(algorithm, 100, 400));
        ASSERT_EQ(smaller.status, 0) << smaller.output;
        const StageResults r(smaller.resultFile("col", "s"));
        ASSERT_TRUE(r.ok()) << smaller.output;
        EXPECT_NEAR(r.displacement(11, 0, r.steps() - 1), sway, 1e-3 * sway) << smaller.output;
        EXPECT_NEAR(r.times().back(), 1.0, 0.01) << smaller.output;
    }
}

TEST(LimitWalk, TheColumnAt1_2PcrKeepsToItsElasticaOrIsRefusedUnderEveryAlgorithm) { walkColumn(1.2); }
TEST(LimitWalk, TheColumnAt1_5PcrKeepsToItsElasticaOrIsRefusedUnderEveryAlgorithm) { walkColumn(1.5); }
TEST(LimitWalk, TheColumnAt1_71PcrKeepsToItsElasticaOrIsRefusedUnderEveryAlgorithm) { walkColumn(1.71); }

// The perfect column (no lateral load) loaded to 1.2 Pcr, its step that
// crosses Euler's load (at load factor 1 / 1.2, and the ten beams' own 0.2 %
// above it) the run's last: under every iterating algorithm, whether its
// iterations formed a tangent past the step's start or not (Modified_Newton
// and BFGS keep the start's, at which the straight column is stable), the
// run is warned that the step passed a limit point, with a bracket that holds
// the crossing: 0.75 to 0.875 in one step, within the step of 0.8 to 1 in
// five. Crossing in a step before the last, it is warned of too, and below
// Euler's load (0.9 Pcr in one step) nothing is told. So is each step taken
// as a run of its own (while ... { simulate 1 steps ...; }), each run
// starting from the tangent the run before formed at its end: the run whose
// step crosses is warned, once in all; so on the profile solver too, which
// keeps the factors of the tangent a run formed at its end for the next
// run's first.
TEST(LimitWalk, APerfectColumnPastEulersLoadIsWarnedWithABracketUnderEveryAlgorithmWhereTheCrossingStepIsLast) {
    const double euler = 1.0 / 1.2, mesh = 1.002 / 1.2;
    const struct {
        double ratio;
        int steps;
        double from, to;  // the bracket's bounds at most and at least
        bool runs = false;     // each step a run of one step
        bool profile = false;  // the profile solver
    } cases[] = {{1.2, 1, 0.75, 0.875},       {1.2, 5, 0.8, 1.0},
                 {1.2, 3, 2.0 / 3.0, 1.0},    {1.2, 10, 0.8, 0.9},
                 {0.9, 1, 0.0, 0.0},          {1.2, 5, 0.8, 1.0, true},
                 {1.2, 10, 0.8, 0.9, true},   {0.9, 5, 0.0, 0.0, true},
                 {1.2, 5, 0.8, 1.0, true, true}, {0.9, 5, 0.0, 0.0, true, true}};
    for (const auto& c : cases)
        for (const std::string& algorithm : everyAlgorithm()) {
            if (!iterates(algorithm)) continue;
            const std::string name = "perfect_column_" + std::to_string(static_cast<int>(c.ratio * 100)) + "_" +
                                     std::to_string(c.steps) + (c.runs ? "_runs_" : "_") +
                                     (c.profile ? "profile_" : "") + folderName(algorithm);
            SCOPED_TRACE(name);
            std::string drive = loadControl(algorithm, c.runs ? 1 : c.steps, 1.0 / c.steps,
                                            "Absolute_Norm_Displacement_Increment tolerance = 1e-10");
            if (c.runs) {
                const std::string one = "simulate 1 steps using static algorithm;\n";
                drive.replace(drive.find(one), one.size(),
                              "i = 0;\nwhile (i < " + std::to_string(c.steps) + ") { " + one.substr(0, one.size() - 1) +
                                  " i += 1; };\n");
            }
            if (c.profile) {
                const std::string sparse = "define solver UMFPack;";
                drive.replace(drive.find(sparse), sparse.size(), "define solver ProfileSPD;");
            }
            const VeskRun run = runVesk(name, elasticColumn(c.ratio, 0.0, drive));
            ASSERT_EQ(run.status, 0) << run.output;
            for (const char* word : yieldWords) {
                if (std::string(word) == "past a limit point") continue;
                EXPECT_EQ(run.output.find(word), std::string::npos) << word << "\n" << run.output;
            }
            const auto warned = run.output.find("reached its equilibrium past a limit point");
            if (c.ratio < 1.0) {
                EXPECT_EQ(warned, std::string::npos) << run.output;
                continue;
            }
            ASSERT_NE(warned, std::string::npos) << run.output;
            // Once a run.
            EXPECT_EQ(run.output.find("reached its equilibrium past a limit point", warned + 1), std::string::npos)
                << run.output;
            // The bracket: the trace's "met that limit between load factor A
            // and B", else the step's own "near this step (load factor A to
            // B)".
            double from = 0.0, to = 0.0;
            const std::string traced = "met that limit between load factor ";
            const std::string within = "lies near this step (load factor ";
            char* next = nullptr;
            if (const auto at = run.output.find(traced); at != std::string::npos) {
                from = std::strtod(run.output.c_str() + at + traced.size(), &next);
                to = std::strtod(next + 5, nullptr);  // " and "
            } else {
                const auto near = run.output.find(within);
                ASSERT_NE(near, std::string::npos) << run.output;
                from = std::strtod(run.output.c_str() + near + within.size(), &next);
                to = std::strtod(next + 4, nullptr);  // " to "
            }
            EXPECT_LE(from, euler) << run.output;
            EXPECT_GE(to, mesh) << run.output;
            EXPECT_GE(from, c.from - 1e-9) << run.output;
            EXPECT_LE(to, c.to + 1e-9) << run.output;
            // The straight column is kept: the last state's sway is round-off.
            const StageResults r(run.resultFile("col", "s"));
            ASSERT_TRUE(r.ok()) << run.output;
            EXPECT_LT(std::fabs(r.displacement(11, 0, r.steps() - 1)), 1e-9) << run.output;
        }
}

namespace {

// A node on a spring of 1e6 N/m pressed by 10 kN onto a hard contact
// (1e9 N/m, no friction), then pulled up by 20 kN in `steps` steps: the
// contact opens and the spring alone holds it, at uz = 1e4 / 1e6 = 0.01 m by
// hand.
std::string openingContact(const std::string& drive) {
    return "model name \"gap\";\nadd node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (0*m, 0*m, 0.001*m) "
           "with 3 dofs;\nadd node No 3 at (0*m, 0*m, 1.001*m) with 3 dofs;\nadd material No 1 type uniaxial_elastic "
           "elastic_modulus = 1e10*Pa viscoelastic_modulus = 0*Pa*s;\nadd element No 1 type truss with nodes (2, 3) "
           "use material No 1 cross_section = 1e-4*m^2 mass_density = 0*kg/m^3;\nadd element No 2 type "
           "ForceBasedHardContact with nodes (1, 2) axial_stiffness = 1e9*N/m shear_stiffness = 1e8*N/m "
           "axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m friction_ratio = 0 contact_plane_vector "
           "= (0, 0, 1);\nfix node No 1 dofs ux uy uz;\nfix node No 3 dofs ux uy uz;\nfix node No 2 dofs ux uy;\n"
           "new loading stage \"press\";\nadd load No 1 to node No 2 type linear Fz = -10000*N;\n" +
           loadControl("Newton", 1, 1.0, "Absolute_Norm_Unbalanced_Force tolerance = 1e-6") +
           "new loading stage \"pull\";\nadd load No 2 to node No 2 type linear Fz = 20000*N;\n" + drive + "bye;\n";
}

}  // namespace

TEST(LimitWalk, AContactThatOpensAgainstASpringIsToldOfNoCollapseUnderEveryAlgorithm) {
    for (const int steps : {1, 2})
        for (const std::string& algorithm : everyAlgorithm()) {
            if (!iterates(algorithm)) continue;
            const std::string name = "walk_gap_open_" + std::to_string(steps) + "_" + folderName(algorithm);
            SCOPED_TRACE(name);
            const std::string script = openingContact(
                loadControl(algorithm, steps, 1.0 / steps, "Absolute_Norm_Unbalanced_Force tolerance = 1e-6"));
            const VeskRun run = runVesk(name, script);
            for (const char* word : yieldWords) EXPECT_EQ(run.output.find(word), std::string::npos) << run.output;
            expectSoundAdvice(name, algorithm, script, run);
            const StageResults r(run.resultFile("gap", "pull"));
            ASSERT_TRUE(r.ok()) << run.output;
            if (run.status == 0) {
                EXPECT_NEAR(r.displacement(2, 2, r.steps() - 1), 0.01, 1e-4) << run.output;
                continue;
            }
            EXPECT_EQ(run.status, 1) << run.output;
            // The step's load is within reach of smaller steps, which the
            // line names.
            EXPECT_NE(run.output.find("though smaller steps from its start reach its load"), std::string::npos)
                << run.output;
            EXPECT_GT(advisedStep(run.output), 0.0) << run.output;
        }
}

namespace {

// A portal frame of elastic corotational beams (EI = 2e5 N m^2 as the
// column's), 3 m columns fixed at their bases and a 6 m beam, six elements
// each, 300 kN down on each top joint and 0.1 % of it across: past its sway
// buckling load (near 130 kN, where Newton's steps of 5 kN find the sway
// growing fast) its path goes on rising along the buckled branch (Newton in
// 40 steps carries 200 kN at a sway of 2.4 m).
std::string elasticPortal(const std::string& drive) {
    const double H = 3.0, L = 6.0, P = 300e3;
    const int n = 6;
    std::vector<std::pair<double, double>> at;
    const auto node = [&](double x, double z) {
        for (std::size_t i = 0; i < at.size(); ++i)
            if (std::fabs(at[i].first - x) < 1e-9 && std::fabs(at[i].second - z) < 1e-9) return static_cast<int>(i) + 1;
        at.emplace_back(x, z);
        return static_cast<int>(at.size());
    };
    std::vector<std::pair<int, int>> members;
    for (const double x : {0.0, L})
        for (int k = 0; k < n; ++k) members.emplace_back(node(x, k * H / n), node(x, (k + 1) * H / n));
    for (int k = 0; k < n; ++k) members.emplace_back(node(k * L / n, H), node((k + 1) * L / n, H));
    std::ostringstream s;
    s.precision(12);
    s << "model name \"portal\";\n";
    for (std::size_t i = 0; i < at.size(); ++i)
        s << "add node No " << i + 1 << " at (" << at[i].first << "*m, 0*m, " << at[i].second << "*m) with 6 dofs;\n";
    for (std::size_t e = 0; e < members.size(); ++e)
        s << "add element No " << e + 1 << " type beam_elastic_corotational with nodes (" << members[e].first << ", "
          << members[e].second
          << ") cross_section = 1e-2*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 1e-6*m^4 "
             "bending_Iy = 1e-6*m^4 bending_Iz = 1e-6*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) "
             "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    for (std::size_t i = 0; i < at.size(); ++i)
        s << "fix node No " << i + 1 << (at[i].second == 0.0 ? " dofs all;\n" : " dofs uy rx rz;\n");
    s << "new loading stage \"s\";\nadd load No 1 to node No " << node(0.0, H) << " type linear Fz = " << -P
      << "*N;\nadd load No 2 to node No " << node(L, H) << " type linear Fz = " << -P << "*N;\nadd load No 3 to node No "
      << node(0.0, H) << " type linear Fx = " << 1e-3 * P << "*N;\n"
      << drive << "bye;\n";
    return s.str();
}

}  // namespace

// A portal frame of corotational fibre beams (3 m columns fixed at their
// bases, a 6 m beam, six elements each; four fibres of 0.0025 m^2 at
// (+-0.05, +-0.05) m, EI = 5e6 N m^2) of steel01 whose yield stress is a
// hundred times the columns' stress at the frame's sway buckling load (3.386
// MN a column, by the planar model of tests/analysis/pdelta_pushover.py: 339
// MPa over 0.01 m^2), so that the sway of the buckled branch the smaller
// steps follow bends no fibre near it, loaded to `ratio` times that load with
// `lateral` of it across.
std::string steelPortal(double ratio, double lateral, const std::string& drive) {
    const double H = 3.0, L = 6.0, buckling = 3.386e6, P = ratio * buckling;
    const int n = 6;
    std::vector<std::pair<double, double>> at;
    const auto node = [&](double x, double z) {
        for (std::size_t i = 0; i < at.size(); ++i)
            if (std::fabs(at[i].first - x) < 1e-9 && std::fabs(at[i].second - z) < 1e-9) return static_cast<int>(i) + 1;
        at.emplace_back(x, z);
        return static_cast<int>(at.size());
    };
    std::vector<std::pair<int, int>> members;
    for (const double x : {0.0, L})
        for (int k = 0; k < n; ++k) members.emplace_back(node(x, k * H / n), node(x, (k + 1) * H / n));
    for (int k = 0; k < n; ++k) members.emplace_back(node(k * L / n, H), node((k + 1) * L / n, H));
    std::ostringstream s;
    s.precision(12);
    s << "model name \"sp\";\n";
    for (std::size_t i = 0; i < at.size(); ++i)
        s << "add node No " << i + 1 << " at (" << at[i].first << "*m, 0*m, " << at[i].second << "*m) with 6 dofs;\n";
    s << "add material No 1 type uniaxial_steel01 yield_strength = " << 100 * buckling / 0.01
      << "*Pa elastic_modulus = 200*GPa strain_hardening_ratio = 0.01 a1 = 0 a2 = 1 a3 = 0 a4 = 1;\nadd section No 1 "
         "type FiberSection TorsionConstant_GJ = 1000*kN*m^2;\n";
    const double fibres[4][2] = {{0.05, 0.05}, {-0.05, 0.05}, {-0.05, -0.05}, {0.05, -0.05}};
    for (int k = 0; k < 4; ++k)
        s << "add fiber No " << k + 1 << " using material No 1 to section No 1 fiber_cross_section = 0.0025*m^2 "
          << "fiber_location = (" << fibres[k][0] << "*m, " << fibres[k][1] << "*m);\n";
    for (std::size_t e = 0; e < members.size(); ++e)
        s << "add element No " << e + 1 << " type BeamColumnDispFiber3d_Corotational with nodes (" << members[e].first
          << ", " << members[e].second
          << ") number_of_integration_points = 5 section_number = 1 mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, "
             "0) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    for (std::size_t i = 0; i < at.size(); ++i)
        s << "fix node No " << i + 1 << (at[i].second == 0.0 ? " dofs all;\n" : " dofs uy rx rz;\n");
    s << "new loading stage \"s\";\nadd load No 1 to node No " << node(0.0, H) << " type linear Fz = " << -P
      << "*N;\nadd load No 2 to node No " << node(L, H) << " type linear Fz = " << -P << "*N;\nadd load No 3 to node No "
      << node(0.0, H) << " type linear Fx = " << lateral * P << "*N;\n"
      << drive << "bye;\n";
    return s.str();
}

// The steel frame loaded to 1.2 and 1.5 times its buckling load, its fibres
// inside their elastic range: under every algorithm, in 2, 4 and 8 steps,
// nothing is told of yielding, a collapse or a plateau; where smaller steps
// take a failed step, they are
// named as taking it (the materials stayed elastic, so the smaller steps'
// integration from the step's start is a run's), not as what may serve.
TEST(LimitWalk, AnElasticSteelFrameThatBucklesIsToldNothingOfYielding) {
    for (const double ratio : {1.2, 1.5})
    for (const int steps : {2, 4, 8})
        for (const std::string& algorithm : everyAlgorithm()) {
            if (!iterates(algorithm)) continue;
            const std::string name = "steel_portal_" + std::to_string(static_cast<int>(ratio * 10)) + "_" +
                                     std::to_string(steps) + "_" + folderName(algorithm);
            SCOPED_TRACE(name);
            const VeskRun run = runVesk(name, steelPortal(ratio, 1e-3, loadControl(algorithm, steps, 1.0 / steps)));
            std::string told = run.output;
            for (auto at = told.find("no point of them yielded"); at != std::string::npos;
                 at = told.find("no point of them yielded", at))
                told.erase(at, std::string("no point of them yielded").size());
            // (A stalled modified Newton is told what may change the stiffness
            // of such a model on the way, "a material yielding" among them.)
            for (const char* word : {"yielded", "materials yielding", "collapse", "plateau", "softens past"})
                EXPECT_EQ(told.find(word), std::string::npos) << word << "\n" << run.output;
            EXPECT_EQ(run.output.find("may serve"), std::string::npos) << run.output;
        }
}

// A column of four plane-stress quadrilaterals (1 m wide, 4 m tall, 0.1 m
// thick) of a plastic-damage concrete (30 MPa in compression), pressed at
// its top by four times what it carries: past its collapse, where its
// elements do not tell whether their points yielded (nor so a collapse or a
// plateau of the load, which need materials that yielded). Its failed step
// is told a limit or a bifurcation of its path, its materials' yielding not
// known, and never that the model carries no more load.
std::string quadColumn(const std::string& drive) {
    std::ostringstream s;
    s << "model name \"qc\";\n";
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i < 2; ++i)
            s << "add node No " << 2 * j + i + 1 << " at (" << i << "*m, " << j << "*m, 0*m) with 3 dofs;\n";
    s << "add material No 1 type PlasticDamageConcretePlaneStress elastic_modulus = 30*GPa poisson_ratio = 0.2 "
         "tensile_yield_strength = 3*MPa compressive_yield_strength = 30*MPa plastic_deformation_rate = 0.4 "
         "damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;\n";
    for (int j = 0; j < 4; ++j)
        s << "add element No " << j + 1 << " type ElasticFourNodeQuad with nodes (" << 2 * j + 1 << ", " << 2 * j + 2
          << ", " << 2 * j + 4 << ", " << 2 * j + 3 << ") use material No 1 thickness = 0.1*m;\n";
    s << "fix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\n";
    for (int n = 3; n <= 10; ++n) s << "fix node No " << n << " dofs uz;\n";
    s << "new loading stage \"s\";\nadd load No 1 to node No 9 type linear Fy = -6000*kN;\nadd load No 2 to node No 10 "
         "type linear Fy = -6000*kN;\n"
      << drive << "bye;\n";
    return s.str();
}

TEST(LimitWalk, AColumnOfQuadrilateralsPastItsCollapseIsToldItsMaterialsYieldingIsNotKnown) {
    for (const std::string& algorithm : everyAlgorithm()) {
        if (!iterates(algorithm)) continue;
        SCOPED_TRACE(algorithm);
        const VeskRun run = runVesk("quad_column_" + folderName(algorithm), quadColumn(loadControl(algorithm, 10, 0.1)));
        EXPECT_EQ(run.status, 1) << run.output;
        ASSERT_NE(run.output.find("Error: the static run's step "), std::string::npos) << run.output;
        for (const char* word : {"carries no more load", "collapse", "plateau", "every point yielded", "which yielded"})
            EXPECT_EQ(run.output.find(word), std::string::npos) << word << "\n" << run.output;
        // Where its tangent is singular, the cause is told as a limit of the
        // path, the materials' part not known.
        if (run.output.find("its tangent is singular at the node and DOF named above") == std::string::npos) continue;
        EXPECT_NE(run.output.find("a limit or a bifurcation of the model's path"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("(whether its materials yielded is not known: its elements do not tell)"),
                  std::string::npos)
            << run.output;
    }
}

// The words of a collapse, of a plateau and of yielding are for materials
// that yielded: the elastic frame past its buckling load, under every
// algorithm, is told none of them (Modified Newton and BFGS in one step were
// told of a material that softens past its peak strength, and a limit read
// at the states their trace's iterations met far along the buckled branch).
// A limit it is told lies where its own path by displacement control of its
// sway has one (far along the buckled branch, bent 2.56 m, it snaps through
// at 0.72 of the load and carries more past it); where the most it carries
// is not known, the displacement control named rises to that peak. The
// fibre beam of steel pushed past its mechanism is told its materials'
// yielding.
TEST(LimitWalk, AnElasticFramePastItsBucklingLoadIsToldNoCollapseWhereAYieldedBeamIsToldItsYielding) {
    const std::string newton = "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-9 "
                               "maximum_iterations = 60;\ndefine algorithm Newton;\ndefine solver UMFPack;\n";
    // The frame's own path: its first peak of load by displacement control
    // of its top left joint's sway (node 7), 1 cm a step to 2.7 m.
    const VeskRun own = runVesk("portal_dc", elasticPortal(newton + "define static integrator displacement_control "
                                                                    "using node No 7 dof ux increment 0.01*m;\nsimulate "
                                                                    "270 steps using static algorithm;\n"));
    const StageResults path(own.resultFile("portal", "s"));
    ASSERT_TRUE(path.ok()) << own.output;
    double peak = 0.0;
    for (int step = 1; step + 1 < path.steps() && peak == 0.0; ++step)
        if (path.times()[step] > path.times()[step - 1] && path.times()[step] > path.times()[step + 1])
            peak = path.times()[step];
    ASSERT_GT(peak, 0.6) << own.output;
    ASSERT_LT(peak, 0.8) << own.output;
    for (const int steps : {1, 2})
        for (const std::string& algorithm : everyAlgorithm()) {
            if (!iterates(algorithm)) continue;
            const std::string name = "portal_" + std::to_string(steps) + "_" + folderName(algorithm);
            SCOPED_TRACE(name);
            const std::string script = elasticPortal(loadControl(algorithm, steps, 1.0 / steps));
            const VeskRun run = runVesk(name, script);
            for (const char* word : {"collapse", "yielded", "yielding", "plateau", "softens", "carries no more load"})
                EXPECT_EQ(run.output.find(word), std::string::npos) << word << "\n" << run.output;
            expectSoundAdvice(name, algorithm, script, run);
            // A limit told: a bracket of the failed step, or of a step
            // warned of, that holds the path's peak.
            double low = 0.0, high = 0.0;
            const std::string warned = "lies near this step (load factor ";
            if (const auto near = run.output.find(warned); near != std::string::npos) {
                char* next = nullptr;
                low = std::strtod(run.output.c_str() + near + warned.size(), &next);
                high = std::strtod(next + 4, nullptr);  // " to "
            }
            if (high > low || bracket(run.output, low, high)) {
                EXPECT_LE(low, peak * (1 + 1e-3)) << run.output;
                EXPECT_GE(high, peak * (1 - 1e-3)) << run.output;
            }
            const std::string named = namedDisplacementControl(run.output);
            if (named.empty()) continue;
            const double carried =
                numberAfter(run.output, "The most the model carries is not known: it carries load factor ");
            EXPECT_LE(carried, peak * (1 + 1e-3)) << run.output;
            // The control named, run, rises to the path's peak.
            const VeskRun dc = runVesk(name + "_named_control", elasticPortal(newton + named));
            EXPECT_NEAR(mostReached(dc, "portal", "s"), peak, 5e-3 * peak) << named << dc.output;
        }
    const VeskRun plastic = runVesk(
        "yield_words_fibre_beam",
        fibreBeam(loadControl("Newton", 4, 0.25, "Absolute_Norm_Unbalanced_Force tolerance = 1e-3")));
    EXPECT_EQ(plastic.status, 1) << plastic.output;
    EXPECT_NE(plastic.output.find("yielded"), std::string::npos) << plastic.output;
}

namespace {

// A fixed-fixed beam of 16 displacement-based fibre beam-columns, 4 m, ten
// fibres of steel01 (250 MPa, no hardening) over a 0.1 x 0.2 m rectangle:
// Mp = 250 kN m, a central load's collapse by hand 8 Mp / L = 500 kN, pushed
// by 650 kN (1.3 of it) at a load factor of 1.
std::string fibreBeam(const std::string& drive) {
    std::ostringstream s;
    s.precision(12);
    s << "model name \"fb\";\nadd material No 1 type uniaxial_steel01 yield_strength = 250*MPa elastic_modulus = "
         "200*GPa strain_hardening_ratio = 0 a1 = 0 a2 = 1 a3 = 0 a4 = 1;\nadd section No 1 type FiberSection "
         "TorsionConstant_GJ = 1000*kN*m^2;\n";
    for (int k = 0; k < 10; ++k)
        s << "add fiber No " << k + 1 << " using material No 1 to section No 1 fiber_cross_section = 0.002*m^2 "
          << "fiber_location = (" << -0.09 + 0.02 * k << "*m, 0*m);\n";
    for (int i = 0; i <= 16; ++i) s << "add node No " << i + 1 << " at (" << 0.25 * i << "*m, 0*m, 0*m) with 6 dofs;\n";
    for (int i = 1; i <= 16; ++i)
        s << "add element No " << i << " type BeamColumnDispFiber3d with nodes (" << i << ", " << i + 1
          << ") number_of_integration_points = 5 section_number = 1 mass_density = 0*kg/m^3 xz_plane_vector = (0, 0, "
             "1) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
    s << "fix node No 1 dofs all;\nfix node No 17 dofs all;\n";
    for (int i = 2; i <= 16; ++i) s << "fix node No " << i << " dofs uz rx ry;\n";
    s << "new loading stage \"s\";\nadd load No 1 to node No 9 type linear Fy = -650000*N;\n" << drive << "bye;\n";
    return s.str();
}

// The most load factor a run reached, from its result file.
double mostReached(const VeskRun& run, const std::string& model, const std::string& stage) {
    const StageResults r(run.resultFile(model, stage));
    if (!r.ok() || r.steps() == 0) return std::nan("");
    return *std::max_element(r.times().begin(), r.times().end());
}

// What a run past the model's limit `limit` (by displacement control) was
// told, checked: a bracket that holds it, or the limit not known with a
// lower bound at or below it and a displacement control that, run
// (`drive(statements)` its script), reaches it; or, where the step failed
// below it, the smaller steps that reach its load.
void expectLimitTold(const std::string& name, const VeskRun& run, double limit,
                     const std::function<std::string(const std::string&)>& drive, const std::string& model,
                     const std::string& stage, std::map<std::string, double>& driven) {
    EXPECT_EQ(run.status, 1) << run.output;
    double from = 0.0, to = 0.0;
    ASSERT_TRUE(failedStep(run.output, from, to)) << run.output;
    double low = 0.0, high = 0.0;
    if (bracket(run.output, low, high)) {
        EXPECT_LE(low, limit * (1 + 1e-3)) << run.output;
        EXPECT_GE(high, limit * (1 - 1e-3)) << run.output;
        return;
    }
    if (run.output.find("The most the model carries is not known") != std::string::npos) {
        const double carried = numberAfter(run.output, "The most the model carries is not known: it carries load factor ");
        EXPECT_LE(carried, limit * (1 + 1e-3)) << run.output;
        const std::string statements = namedDisplacementControl(run.output);
        ASSERT_FALSE(statements.empty()) << run.output;
        if (driven.count(statements) == 0) {
            const VeskRun dc = runVesk(name + "_named_control", drive(statements));
            driven[statements] = mostReached(dc, model, stage);
        }
        expectNamedControlShows(run.output, carried, driven[statements], limit, 1e-3, statements);
        return;
    }
    // A step that failed below the limit: the smaller steps that take it.
    EXPECT_NE(run.output.find("though smaller steps from its start reach its load"), std::string::npos)
        << run.output;
    EXPECT_LE(to, limit * (1 + 1e-3)) << run.output;
}

}  // namespace

TEST(LimitWalk, TheFibreBeamPastItsCollapseIsBracketedOrToldTheControlThatTellsItUnderEveryAlgorithm) {
    // The model's own limit: displacement control of its midspan, 5 mm a
    // step, up the plateau until every fibre at its hinges has yielded and
    // the tangent keeps no stiffness (a little above 8 Mp / L: its fibres
    // spread the hinges over an element's length).
    const std::string control = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-3 "
                                "maximum_iterations = 100;\ndefine algorithm Newton;\ndefine solver UMFPack;\n";
    const VeskRun dc = runVesk("walk_fibre_beam_dc", fibreBeam(control + "define static integrator displacement_control "
                                                                          "using node No 9 dof uy increment "
                                                                          "-0.005*m;\nsimulate 60 steps using static "
                                                                          "algorithm;\n"));
    const double limit = mostReached(dc, "fb", "s");
    ASSERT_GT(limit, 1.0 / 1.3) << dc.output;
    ASSERT_LT(limit, 1.15 / 1.3) << dc.output;
    std::map<std::string, double> driven;
    for (const int steps : {4, 8, 13, 26, 52})
        for (const std::string& algorithm : everyAlgorithm()) {
            if (!iterates(algorithm)) continue;
            const std::string name = "walk_fibre_beam_" + std::to_string(steps) + "_" + folderName(algorithm);
            SCOPED_TRACE(name);
            const std::string script =
                fibreBeam(loadControl(algorithm, steps, 1.0 / steps, "Absolute_Norm_Unbalanced_Force tolerance = 1e-3"));
            const VeskRun run = runVesk(name, script);
            expectSoundAdvice(name, algorithm, script, run);
            expectLimitTold(name, run, limit, [&](const std::string& s) { return fibreBeam(control + s); }, "fb", "s",
                            driven);
        }
}

// The displacement control a failed step of the fibre beam is named reaches a
// quarter as far again as where the smaller steps reached their most load
// factor L (the midspan's motion there, Y), in steps of no more than a
// quarter of what the midspan moves elastically under the whole load at L:
// by hand, the fixed-ended beam's L P l^3 / (192 EI), EI = 200 GPa x 10
// fibres of 0.002 m^2 at 0.01 to 0.09 m (6.6e-5 m^4), l = 4 m.
TEST(LimitWalk, TheFibreBeamsNamedControlReachesAQuarterAsFarAgainInStepsOfAQuarterOfTheElasticMotion) {
    const double P = 650e3, l = 4.0, EI = 200e9 * 0.002 * 2 * (1 + 9 + 25 + 49 + 81) * 1e-4;
    int named = 0;
    for (const int steps : {8, 13, 26})
        for (const char* algorithm : {"Newton", "BFGS"}) {
            const std::string name = "fibre_beam_named_" + std::to_string(steps) + "_" + algorithm;
            SCOPED_TRACE(name);
            const VeskRun run = runVesk(
                name, fibreBeam(loadControl(algorithm, steps, 1.0 / steps, "Absolute_Norm_Unbalanced_Force tolerance = 1e-3")));
            const std::string key = "To tell it, drive the run by the DOF the path moved most instead (define static "
                                    "integrator displacement_control using node No ";
            const auto at = run.output.find(key);
            if (at == std::string::npos) continue;
            ++named;
            EXPECT_EQ(run.output.compare(at + key.size(), 13, "9 dof uy incr"), 0) << run.output;
            const double increment = numberAfter(run.output.substr(at), "increment ");
            const double count = numberAfter(run.output.substr(at), "*m; and simulate ");
            const double way = numberAfter(run.output.substr(at), "using static algorithm;, which take it ");
            const std::string again = "m from where the run began, a quarter as far again as where smaller steps "
                                      "reached load factor ";
            const auto reach = run.output.find(again, at);
            ASSERT_NE(reach, std::string::npos) << run.output;
            const double L = numberAfter(run.output.substr(reach), again);
            const double Y = numberAfter(run.output.substr(reach), " (");
            const double elastic = L * P * l * l * l / (192 * EI);
            // At most a quarter of the elastic motion (the increment given to
            // three digits), and the steps go a quarter as far again as Y.
            // (A hundredth of the way, the least step, is below that here.)
            EXPECT_LT(1.25 * Y / 100, elastic / 4) << run.output;
            EXPECT_LE(std::fabs(increment), elastic / 4 * (1 + 5e-3)) << elastic << "\n" << run.output;
            EXPECT_NEAR(count * std::fabs(increment), way, 5e-3 * way + 1e-3) << run.output;
            EXPECT_GE(way, 1.25 * Y * (1 - 1e-2)) << run.output;
            EXPECT_LE(way, 1.25 * Y * (1 + 1e-2) + std::fabs(increment)) << run.output;
        }
    EXPECT_GT(named, 0);
}

namespace {

// A steel tie 1 m long (100 GPa, 1e-4 m^2: 1e7 N/m), yielding at 1 kN and
// hardening at 3 % of its stiffness, hangs node 2 over a bearing 3 mm
// below (a contact of 4e6 N/m, closing once the tie has stretched 3 mm):
// 3550 N down on the node. A path of three straight pieces, stiff, soft and
// stiff again, whose state at each load a hand figures.
struct TieOnBearing {
    const double stiffness = 1e7, yieldForce = 1e3, hardening = 0.03, gap = 3e-3, bearing = 4e6, load = 3550.0;

    // The tie's and the bearing's force at a settlement w.
    double force(double w) const {
        const double yieldAt = yieldForce / stiffness;
        double f = w <= yieldAt ? stiffness * w : yieldForce + hardening * stiffness * (w - yieldAt);
        if (w > gap) f += bearing * (w - gap);
        return f;
    }
    // The settlement under the load: on the bearing, past the gap.
    double settlement() const {
        const double closing = force(gap);
        return gap + (load - closing) / (hardening * stiffness + bearing);
    }
    // Modified Newton from rest with the elastic stiffness, stopped once an
    // increment is below `tolerance` of the first: the settlement it
    // reaches, its count of increments and the last one's share of the
    // first.
    struct Iterated {
        double settlement = 0.0;
        int count = 0;
        double lastShare = 0.0;
    };
    Iterated modifiedNewton(double tolerance) const {
        Iterated it;
        double first = 0.0;
        for (it.count = 1; it.count <= 100; ++it.count) {
            const double increment = (load - force(it.settlement)) / stiffness;
            it.settlement += increment;
            if (it.count == 1) first = increment;
            it.lastShare = increment / first;
            if (it.count > 1 && it.lastShare < tolerance) break;
        }
        return it;
    }

    std::string script(const std::string& drive) const {
        std::ostringstream s;
        s.precision(12);
        s << "model name \"tie\";\nadd node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (0*m, 0*m, " << gap
          << "*m) with 3 dofs;\nadd node No 3 at (0*m, 0*m, " << gap + 1.0
          << "*m) with 3 dofs;\nadd material No 1 type uniaxial_steel01 yield_strength = " << yieldForce / 1e-4
          << "*Pa elastic_modulus = " << stiffness / 1e-4 << "*Pa strain_hardening_ratio = " << hardening
          << " a1 = 0 a2 = 1 a3 = 0 a4 = 1;\nadd element No 1 type truss with nodes (2, 3) use material No 1 "
             "cross_section = 1e-4*m^2 mass_density = 0*kg/m^3;\nadd element No 2 type ForceBasedHardContact with "
             "nodes (1, 2) axial_stiffness = "
          << bearing
          << "*N/m shear_stiffness = 1e6*N/m axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m "
             "friction_ratio = 0 contact_plane_vector = (0, 0, 1);\nfix node No 1 dofs ux uy uz;\nfix node No 3 dofs "
             "ux uy uz;\nfix node No 2 dofs ux uy;\nnew loading stage \"s\";\nadd load No 1 to node No 2 type linear "
             "Fz = "
          << -load << "*N;\n"
          << drive << "bye;\n";
        return s.str();
    }
};

// The number after the last `key` of a text.
double lastNumberAfter(const std::string& output, const std::string& key) {
    const auto at = output.rfind(key);
    return at == std::string::npos ? std::nan("") : std::strtod(output.c_str() + at + key.size(), nullptr);
}

}  // namespace

TEST(LimitWalk, AStepFarFromThePathIsRefusedAndOneNearItUnderALooseTestIsKept) {
    const double euler = beamEuler();
    const auto drive = [](const char* algorithm, int steps, const char* test) {
        std::ostringstream s;
        s.precision(12);
        s << "define convergence test " << test << " maximum_iterations = 100;\ndefine algorithm " << algorithm
          << ";\ndefine solver UMFPack;\ndefine load factor increment " << 1.0 / steps << ";\nsimulate " << steps
          << " steps using static algorithm;\n";
        return s.str();
    };
    // In six steps to 1.5 Pcr with H = 0.005 P, a relative test of 1 % of the
    // step's first unbalance: the fifth step, from 1.0 to 1.25 Pcr, converges
    // to a state whose tip has turned 22 % less than the elastica's there
    // (1.024 rad against 1.314), which the smaller steps of the trace reach
    // within half a per cent: refused, naming both.
    {
        const VeskRun run = runVesk(
            "share_far",
            elasticColumn(1.5, 0.005, drive("Newton", 6, "Relative_Norm_Unbalanced_Force tolerance = 1e-2")));
        EXPECT_EQ(run.status, 1) << run.output;
        ASSERT_NE(run.output.find("to an equilibrium off the path the run followed"), std::string::npos) << run.output;
        const double at = numberAfter(run.output, "The step's iterations converged, at load factor ");
        EXPECT_NEAR(at, 5.0 / 6, 1e-6) << run.output;
        const double P = at * 1.5 * euler;
        const Elastica e = imperfectElastica(P, 0.005 * P);
        const double reached = numberAfter(run.output, "DOF ry of node 11: ");
        const double path = numberAfter(run.output, " in the step's state, ");
        EXPECT_NEAR(path, e.rotation, 0.01 * e.rotation) << run.output;
        EXPECT_GT(std::fabs(reached - e.rotation), 0.2 * e.rotation) << run.output;
        EXPECT_LT(std::fabs(reached - e.rotation), 0.4 * e.rotation) << run.output;
        // The column is elastic: the path its smaller steps took does not
        // hang on their committing, and the advice is told as shown.
        EXPECT_NE(run.output.find("To follow the path, take a smaller load factor increment ("), std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("may serve"), std::string::npos) << run.output;
    }
    // A step a few per cent from the path, kept: a steel tie that yields and
    // settles onto a bearing, loaded in one step under Modified Newton held
    // to a loose relative test (tieOnBearing below). Its iterations, from the
    // elastic stiffness, stop a known 3 % short of the path's state, and the
    // step moved the model along its load far more than the stiffness at its
    // end gives (the soft yielded stretch between two stiff ones), so it is
    // traced: the trace reaches the hand value, and the step stands there,
    // in one step, told nothing. (The two cases hold the share of a kind's
    // motion by which two states are told apart between 3 % and 22 %.)
    {
        const TieOnBearing tie;
        const double tolerance = 0.3;
        const TieOnBearing::Iterated iterated = tie.modifiedNewton(tolerance);
        const double exact = tie.settlement();
        const double short_ = (exact - iterated.settlement) / exact;
        ASSERT_GT(short_, 0.02);
        ASSERT_LT(short_, 0.05);
        std::ostringstream test;
        test << "Relative_Norm_Displacement_Increment tolerance = " << tolerance;
        const VeskRun run = runVesk("share_near", tie.script(drive("Modified_Newton", 1, test.str().c_str())));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("off the path"), std::string::npos) << run.output;
        for (const char* word : yieldWords) EXPECT_EQ(run.output.find(word), std::string::npos) << run.output;
        // The run's own iterations are the ones figured by hand: as many,
        // their last increment the same share of their first.
        const std::vector<int> iterations = iterationsPerStep(run.output);
        ASSERT_EQ(iterations.size(), 1u) << run.output;
        EXPECT_EQ(iterations[0], iterated.count) << run.output;
        EXPECT_NEAR(lastNumberAfter(run.output, "Relative Norm deltaU: "), iterated.lastShare, 1e-3) << run.output;
        const StageResults r(run.resultFile("tie", "s"));
        ASSERT_TRUE(r.ok()) << run.output;
        ASSERT_EQ(r.steps(), 2) << run.output;
        EXPECT_NEAR(-r.displacement(2, 2, 1), exact, 1e-4 * exact) << run.output;
    }
}

TEST(LimitWalk, TheFootingPastItsCollapseIsBracketedOrToldTheControlThatTellsItUnderEveryAlgorithm) {
    // The footing's own limit: displacement control of its edge at the axis,
    // 2 mm a step, along its plateau.
    const std::string test = "Absolute_Norm_Unbalanced_Force tolerance = 1e-2";
    const VeskRun dc = runVesk(
        "walk_footing_dc",
        footing("0*Pa", "define convergence test " + test + " maximum_iterations = 60;\ndefine algorithm Newton;\n"
                        "define solver UMFPack;\ndefine static integrator displacement_control using node No 1 dof uz "
                        "increment -0.002*m;\nsimulate 60 steps using static algorithm;\n"));
    const double limit = mostReached(dc, "footing", "push");
    const double prandtl = (2.0 + pi) * 100e3 / 700e3;
    ASSERT_GT(limit, prandtl) << dc.output;
    ASSERT_LT(limit, 1.02 * prandtl) << dc.output;
    // Newton to 0.7 of the load (0.95 of Prandtl's) in steps of 0.1, then
    // the algorithm in steps of 50, 20, 10 and 5 kPa of the 700 kPa.
    std::map<std::string, double> driven;
    for (const double kPa : {50.0, 20.0, 10.0, 5.0})
        for (const std::string& algorithm : everyAlgorithm()) {
            if (!iterates(algorithm)) continue;
            const double increment = kPa / 700.0;
            const std::string name =
                "walk_footing_" + std::to_string(static_cast<int>(kPa)) + "_" + folderName(algorithm);
            SCOPED_TRACE(name);
            const std::string script =
                footing("0*Pa", loadControl("Newton", 7, 0.1, test.c_str()) +
                                    loadControl(algorithm, static_cast<int>(std::ceil(0.1 / increment)) + 1,
                                                increment, test.c_str()));
            const VeskRun run = runVesk(name, script);
            expectSoundAdvice(name, algorithm, script, run);
            // The plateau rises a little as the footing settles on along it
            // (the smaller steps go farther than the 12 cm of the control
            // above): its limit is held to a per cent.
            double low = 0.0, high = 0.0;
            EXPECT_EQ(run.status, 1) << run.output;
            if (bracket(run.output, low, high)) {
                EXPECT_LE(low, limit * 1.01) << run.output;
                EXPECT_GE(high, limit * 0.99) << run.output;
            } else if (run.output.find("The most the model carries is not known") != std::string::npos) {
                const double carried =
                    numberAfter(run.output, "The most the model carries is not known: it carries load factor ");
                EXPECT_LE(carried, limit * 1.01) << run.output;
                EXPECT_GE(carried, limit * 0.99) << run.output;
                const std::string statements = namedDisplacementControl(run.output);
                ASSERT_FALSE(statements.empty()) << run.output;
                // The control named, run in place of the failed run (after
                // Newton's steps to 0.7), reaches the footing's limit: the
                // first two of those named.
                if (driven.count(statements) == 0 && driven.size() < 2) {
                    const VeskRun named = runVesk(
                        name + "_named_control",
                        footing("0*Pa", loadControl("Newton", 7, 0.1, test.c_str()) + "define convergence test " +
                                            test + " maximum_iterations = 60;\ndefine algorithm Newton;\n" +
                                            statements));
                    driven[statements] = mostReached(named, "footing", "push");
                    expectNamedControlShows(run.output, carried, driven[statements], limit, 0.01, statements);
                }
            } else {
                double from = 0.0, to = 0.0;
                ASSERT_TRUE(failedStep(run.output, from, to)) << run.output;
                EXPECT_NE(run.output.find("though smaller steps from its start reach its load"), std::string::npos)
                    << run.output;
                EXPECT_LE(to, limit * 1.01) << run.output;
            }
        }
}

namespace {

// The strip footing of examples/strip_footing.zuv on three layers of its
// 27-node bricks over its 4 m depth (von Mises of c = 100 kPa, a load
// pattern of 1 Pa: the load factor is the footing pressure in Pa), loaded
// under Newton in steps of 13 and 5 kPa. The last step that converges ends
// along the collapse plateau, the next one fails, and the smaller steps from
// its start drift on for metres (4.9 and 4.1 m) for a fraction of a per cent
// of the load: the most the footing carries is not known. The displacement
// control named, run as named from the unloaded footing, reaches what the
// line says it does (the control that reached for where the drift ended, in
// steps of 62 and 51 mm, five to six times the footing's elastic settlement
// under that load, failed at its first step), and the plateau it reaches lies
// above Prandtl's (2 + pi) c, by some 9 % on this coarse mesh.
std::string examplesFootingOnThreeLayers() {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/examples/strip_footing.zuv");
    std::ostringstream source;
    source << in.rdbuf();
    const std::string example = source.str();
    const auto depth = example.find("nz = 8;");
    const auto drive = example.find("define static integrator");
    EXPECT_NE(depth, std::string::npos);
    EXPECT_NE(drive, std::string::npos);
    if (depth == std::string::npos || drive == std::string::npos || drive < depth) return "";
    return example.substr(0, drive).replace(depth, 7, "nz = 3;");
}

// The footing's steps fail where a material point's update is refused,
// after a few iterations; maximum_iterations bounds what the account of such
// a failed step runs (twice it), and here leaves it room for the smaller
// steps that follow the plateau.
std::string footingAnalysis(const std::string& algorithm) {
    return "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = 1000;\n"
           "define algorithm " + algorithm + ";\ndefine solver UMFPack;\n";
}

// A footing run that fails near its collapse, told that the most it carries
// is not known: the load factor it carries (with `held`, the pressure held
// from before, the whole pressure) lies within 12 % above Prandtl's, and the
// displacement control it names takes no more than `most` steps.
void expectFootingsLoadNotKnown(const VeskRun& run, double held, int most, double& carried, std::string& statements) {
    EXPECT_EQ(run.status, 1) << run.output;
    ASSERT_NE(run.output.find("The most the model carries is not known"), std::string::npos) << run.output;
    carried = numberAfter(run.output, "The most the model carries is not known: it carries load factor ");
    const double prandtl = (2.0 + pi) * 100e3;
    EXPECT_GT(held + carried, prandtl) << run.output;
    EXPECT_LT(held + carried, 1.12 * prandtl) << run.output;
    statements = namedDisplacementControl(run.output);
    ASSERT_FALSE(statements.empty()) << run.output;
    EXPECT_LE(numberAfter(statements, "simulate "), most) << statements << run.output;
}

//
// `loading` holds the load control's statements ahead of the steps of `kPa`
// (a run of its own in the same stage: the named control then starts from
// the load it reached), `algorithm` the run's. The control named is bounded:
// its steps no longer than the footing's elastic motion under the load it
// carries, in a few hundred steps over its reach of a few metres.
void walkExamplesFooting(const std::string& name, int kPa, const std::string& loading = "",
                         const std::string& algorithm = "Newton") {
    const std::string example = examplesFootingOnThreeLayers();
    ASSERT_FALSE(example.empty());
    const std::string tail = footingAnalysis(algorithm);
    const double prandtl = (2.0 + pi) * 100e3;
    const std::string steps = "define load factor increment " + std::to_string(kPa * 1000) + ";\n" +
                              (loading.empty() ? tail : "") + "simulate " + std::to_string(700 / kPa) +
                              " steps using static algorithm;\n";
    const VeskRun run = runVesk(name, example + (loading.empty() ? "" : tail + loading) + steps + "bye;\n");
    double carried = 0.0;
    std::string statements;
    ASSERT_NO_FATAL_FAILURE(expectFootingsLoadNotKnown(run, 0.0, 400, carried, statements));
    // The control runs as named from where its run began: after the
    // loading's own run, in the same stage.
    const VeskRun named =
        runVesk(name + "_named_control", example + (loading.empty() ? tail : tail + loading) + statements + "bye;\n");
    const double driven = mostReached(named, "strip_footing", "load");
    expectNamedControlShows(run.output, carried, driven, 1.06 * prandtl, 0.06, statements + named.output);
}

void walkExamplesFooting(int kPa) { walkExamplesFooting("example_footing_" + std::to_string(kPa) + "kPa", kPa); }

}  // namespace

TEST(LimitWalk, TheExamplesFootingFarAlongItsPlateauIn13kPaStepsIsNamedAControlThatReachesIt) {
    walkExamplesFooting(13);
}
TEST(LimitWalk, TheExamplesFootingFarAlongItsPlateauIn5kPaStepsIsNamedAControlThatReachesIt) {
    walkExamplesFooting(5);
}

// The footing in 3 kPa steps: the step from 558 to 561 kPa fails, and
// Newton's steps from its start, which commit nothing (each integrating the
// von Mises returns from the step's start), reach its load. Steps a run
// takes so commit each: where the line tells the user to take them, a run of
// them as worded, from the failed step's start, takes the step; where those
// were not run, the line says so, and tells them as what may serve.
TEST(LimitWalk, TheExamplesFootingIsToldToTakeSmallerStepsOnlyWhereARunOfThemIsVerified) {
    const std::string example = examplesFootingOnThreeLayers();
    ASSERT_FALSE(example.empty());
    const std::string analysis = footingAnalysis("Newton");
    for (const int kPa : {3}) {
        SCOPED_TRACE(kPa);
        const std::string name = "example_footing_advice_" + std::to_string(kPa) + "kPa";
        const std::string increment = "define load factor increment " + std::to_string(kPa * 1000) + ";\n";
        const VeskRun run = runVesk(name, example + increment + analysis + "simulate " + std::to_string(700 / kPa) +
                                              " steps using static algorithm;\nbye;\n");
        EXPECT_EQ(run.status, 1) << run.output;
        double from = 0.0, to = 0.0;
        ASSERT_TRUE(failedStep(run.output, from, to)) << run.output;
        const double advised = advisedStep(run.output);
        // Where the step's last iterations end otherwise (the BLAS kernel's
        // rounding decides it this near the collapse), no smaller steps are
        // named, and none is told as having reached the load.
        if (advised == 0.0) {
            EXPECT_EQ(run.output.find("reached its load"), std::string::npos) << run.output;
            continue;
        }
        if (run.output.find("To take the step, take a smaller load factor increment (") == std::string::npos) {
            EXPECT_NE(run.output.find("To take the step, a smaller load factor increment may serve ("),
                      std::string::npos)
                << run.output;
            EXPECT_NE(run.output.find("a run's steps, each integrating them from its own start, were not run"),
                      std::string::npos)
                << run.output;
            continue;
        }
        // The steps as worded: of `advised` from the step's start, and where
        // the line cuts them, of the finer size over the load factors it
        // names.
        double finest = advised, cutFrom = to;
        const std::string cutKey = "from the step's start, cut to ";
        if (const auto at = run.output.find(cutKey); at != std::string::npos) {
            finest = std::strtod(run.output.c_str() + at + cutKey.size(), nullptr);
            cutFrom = numberAfter(run.output.substr(at), "from load factor ");
        }
        std::string steps = example + increment + analysis + "simulate " +
                            std::to_string(std::lround(from / (kPa * 1000))) + " steps using static algorithm;\n";
        const auto stepsOf = [&](double size, double a, double b) {
            const long count = std::lround((b - a) / size);
            if (count > 0)
                steps += "define load factor increment " + std::to_string(size) + ";\nsimulate " +
                         std::to_string(count) + " steps using static algorithm;\n";
        };
        stepsOf(advised, from, cutFrom);
        stepsOf(finest, cutFrom, to);
        const VeskRun taken = runVesk(name + "_as_advised", steps + "bye;\n");
        EXPECT_EQ(taken.status, 0) << steps << taken.output << run.output;
        EXPECT_NEAR(mostReached(taken, "strip_footing", "load"), to, 1e-6 * to) << steps << taken.output;
    }
}

// A run that begins loaded near the footing's collapse (a run of 100 or 50
// kPa steps to 500 kPa before it, in the same stage) is named a control from
// there: its steps are bounded by the elastic motion under the whole load
// the control carries, not under the few tens of kPa the run added.
void walkPreloadedFooting(int preload) {
    walkExamplesFooting("example_footing_preload_" + std::to_string(preload), 5,
                        "define load factor increment " + std::to_string(preload * 1000) + ";\nsimulate " +
                            std::to_string(500 / preload) + " steps using static algorithm;\n");
}
TEST(LimitWalk, TheExamplesFootingLoadedIn100kPaStepsBeforeTheFailingRunIsNamedABoundedControl) {
    walkPreloadedFooting(100);
}
TEST(LimitWalk, TheExamplesFootingLoadedIn50kPaStepsBeforeTheFailingRunIsNamedABoundedControl) {
    walkPreloadedFooting(50);
}

// A second stage that adds the footing's load again, the first stage's 500
// kPa held: the run's own factor is a few tens of kPa of the whole. The
// control's steps are bounded by the elastic motion under the whole load
// carried, not under the stage's own few tens of kPa (which named five to ten
// thousand steps of under a millimetre): the loads at the nodes (the
// example's) and those on elements (pressures on the bricks' top faces).
TEST(LimitWalk, TheExamplesFootingLoadedInAnEarlierStageIsNamedAControlOfStepsTheWholeLoadBounds) {
    const std::string example = examplesFootingOnThreeLayers();
    ASSERT_FALSE(example.empty());
    const auto stage = example.find("new loading stage \"load\";");
    const auto loads = example.find("nload = 0;");
    ASSERT_NE(stage, std::string::npos);
    ASSERT_NE(loads, std::string::npos);
    const std::string nodal = example.substr(loads + std::string("nload = 0;").size());
    // 1 Pa on the top faces of the three bricks under the footing.
    const auto faces = [](int first) {
        return "ex = 0;\nwhile (ex < 3) {\n    bt = 1 + 2 * ex + 63 * 2 * (nz - 1);\n    add load # " +
               std::to_string(first) +
               " + ex to element # (nz - 1) * 10 + ex + 1 type surface at nodes (bt + 170, bt + 168, bt + 126, "
               "bt + 128, bt + 169, bt + 147, bt + 127, bt + 149, bt + 148) with magnitude -1*Pa;\n    ex += 1;\n}\n";
    };
    const std::string tail = footingAnalysis("Newton");
    const std::string preload = "define load factor increment 100000;\nsimulate 5 steps using static algorithm;\n";
    const std::string steps = "define load factor increment 5000;\nsimulate 60 steps using static algorithm;\n";
    const struct {
        const char* name;
        std::string script;
    } cases[] = {
        {"nodal", example + tail + preload + "new loading stage \"again\";\n" + nodal + tail + steps},
        {"faces", example.substr(0, stage) + "new loading stage \"load\";\n" + faces(1) + tail + preload +
                      "new loading stage \"again\";\n" + faces(11) + tail + steps},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("example_footing_stage_again_") + c.name, c.script + "bye;\n");
        double carried = 0.0;
        std::string statements;
        expectFootingsLoadNotKnown(run, 500e3, 1000, carried, statements);
    }
}

// Steps the run itself cut in halves go on along the plateau before the step
// that fails: the plateau is read from the run's committed states too, and
// the control named reaches no farther than half as far again as they came
// within a two-hundredth of the most.
TEST(LimitWalk, TheExamplesFootingWhoseHalvedStepsWentAlongThePlateauIsNamedABoundedControl) {
    walkExamplesFooting("example_footing_subincrement", 10, "",
                        "Newton_With_Subincrement using minimum_time_step = 500");
}

namespace {

// A two-storey, two-bay steel frame of displacement-based fibre
// beam-columns (3.5 m storeys, 6 m bays; columns 0.35 x 0.35 m in three
// elements a storey, beams 0.35 x 0.25 m in four a bay, 10 x 2 fibres of
// steel01 at 355 MPa without hardening), 300 kN on each joint in a gravity
// stage, then pushed by 100 kN at the first floor and 200 kN at the roof on
// its left column a load factor: a coarser mesh of the frame of the bench's
// load control, whose plastic mechanism it shares.
std::string smallFrame(const std::string& drive) {
    const double H = 3.5, L = 6.0;
    const int NC = 3, NB = 4, NFD = 10, NFW = 2;
    std::map<std::pair<long, long>, int> nodes;
    std::vector<std::pair<double, double>> at;
    const auto node = [&](double x, double z) {
        const auto key = std::make_pair(std::lround(x * 1e6), std::lround(z * 1e6));
        const auto found = nodes.find(key);
        if (found != nodes.end()) return found->second;
        const int n = static_cast<int>(nodes.size()) + 1;
        nodes[key] = n;
        at.emplace_back(x, z);
        return n;
    };
    std::vector<std::tuple<int, int, int>> elements;
    for (const double x : {0.0, L, 2 * L})
        for (int storey = 0; storey < 2; ++storey)
            for (int k = 0; k < NC; ++k) {
                const double z0 = storey * H + k * H / NC;
                elements.emplace_back(node(x, z0), node(x, z0 + H / NC), 1);
            }
    for (int level = 1; level <= 2; ++level)
        for (int bay = 0; bay < 2; ++bay)
            for (int k = 0; k < NB; ++k) {
                const double x0 = bay * L + k * L / NB;
                elements.emplace_back(node(x0, level * H), node(x0 + L / NB, level * H), 2);
            }
    std::ostringstream s;
    s.precision(12);
    s << "model name \"frame\";\nnew loading stage \"gravity\";\nadd material # 1 type uniaxial_steel01 "
         "yield_strength = 355e6*Pa elastic_modulus = 200e9*Pa strain_hardening_ratio = 0 a1 = 0 a2 = 1 a3 = 0 a4 = "
         "1;\n";
    const double sections[2][2] = {{0.35, 0.35}, {0.35, 0.25}};
    for (int sec = 1; sec <= 2; ++sec) {
        const double d = sections[sec - 1][0], b = sections[sec - 1][1];
        s << "add section # " << sec << " type FiberSection TorsionConstant_GJ = "
          << 80e9 * 0.141 * std::pow(std::min(d, b), 3) * std::max(d, b) << "*N*m^2;\n";
        int f = 0;
        for (int i = 0; i < NFD; ++i)
            for (int j = 0; j < NFW; ++j)
                s << "add fiber # " << sec * 1000 + ++f << " using material # 1 to section # " << sec
                  << " fiber_cross_section = " << d * b / (NFD * NFW) << "*m^2 fiber_location = ("
                  << -d / 2 + (i + 0.5) * d / NFD << "*m, " << -b / 2 + (j + 0.5) * b / NFW << "*m);\n";
    }
    for (size_t n = 0; n < at.size(); ++n)
        s << "add node # " << n + 1 << " at (" << at[n].first << "*m, 0*m, " << at[n].second << "*m) with 6 dofs;\n";
    int e = 0;
    for (const auto& [a, b, sec] : elements)
        s << "add element # " << ++e << " type BeamColumnDispFiber3d with nodes (" << a << ", " << b
          << ") number_of_integration_points = 5 section_number = " << sec
          << " mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = "
             "(0*m, 0*m, 0*m);\n";
    for (size_t n = 0; n < at.size(); ++n)
        s << "fix node # " << n + 1 << (std::fabs(at[n].second) < 1e-9 ? " dofs all;\n" : " dofs uy rx rz;\n");
    int load = 100;
    for (const int level : {1, 2})
        for (const double x : {0.0, L, 2 * L})
            s << "add load # " << load++ << " to node # " << node(x, level * H) << " type linear Fz = -300000*N;\n";
    s << loadControl("Newton", 1, 1.0, "Absolute_Norm_Unbalanced_Force tolerance = 1e-2")
      << "new loading stage \"push\";\nadd load # 1 to node # " << node(0.0, H)
      << " type linear Fx = 100000*N;\nadd load # 2 to node # " << node(0.0, 2 * H) << " type linear Fx = 200000*N;\n"
      << drive << "bye;\n";
    return s.str();
}

}  // namespace

TEST(LimitWalk, TheFramePastItsCollapseIsBracketedOrToldTheControlThatTellsItUnderEveryAlgorithm) {
    const std::string test = "Absolute_Norm_Unbalanced_Force tolerance = 1e-2";
    const std::string newton = "define convergence test " + test + " maximum_iterations = 60;\ndefine algorithm "
                               "Newton;\ndefine solver UMFPack;\n";
    // The frame's own limit: displacement control of its roof, 2 cm a step,
    // 3 m along its plateau (its load rises by thousandths as it goes on).
    // (The left column's nodes come first, from its base: the roof's is the
    // seventh.)
    const int roof = 7;
    const VeskRun dc = runVesk("walk_frame_dc", smallFrame(newton + "define static integrator displacement_control "
                                                                    "using node # " +
                                                           std::to_string(roof) +
                                                           " dof ux increment 0.02*m;\nsimulate 150 steps using "
                                                           "static algorithm;\n"));
    const double limit = mostReached(dc, "frame", "push");
    // The sway mechanism by hand, 4 Mp of the columns and 6 Mp of the
    // beams against 100 kN x 3.5 m + 200 kN x 7 m a load factor.
    const double Mpc = 355e6 * 0.35 * 0.35 * 0.35 / 4, Mpb = 355e6 * 0.25 * 0.35 * 0.35 / 4;
    const double mechanism = (4 * Mpc + 6 * Mpb) / (100e3 * 3.5 + 200e3 * 7.0);
    // Three displacement-based elements a storey hold its hinges stiffer
    // than the mechanism's (the bench's ten a storey: 5 % above it).
    ASSERT_GT(limit, mechanism) << dc.output;
    ASSERT_LT(limit, 1.25 * mechanism) << dc.output;
    std::map<std::string, double> driven;
    for (const double size : {1.0, 0.7, 0.5, 0.3, 0.25, 0.2, 0.15, 0.1})
        for (const std::string& algorithm : everyAlgorithm()) {
            if (!iterates(algorithm)) continue;
            const std::string name = "walk_frame_" + std::to_string(static_cast<int>(std::lround(size * 100))) + "_" +
                                     folderName(algorithm);
            SCOPED_TRACE(name);
            // Newton to 0.75 of the limit in steps of 1, the algorithm on.
            const int before = static_cast<int>(std::floor(0.75 * limit));
            const std::string script =
                smallFrame(loadControl("Newton", before, 1.0, test.c_str()) +
                           loadControl(algorithm, static_cast<int>(std::ceil((1.1 * limit - before) / size)), size,
                                       test.c_str()));
            const VeskRun run = runVesk(name, script);
            expectSoundAdvice(name, algorithm, script, run);
            EXPECT_EQ(run.status, 1) << run.output;
            double low = 0.0, high = 0.0;
            if (bracket(run.output, low, high)) {
                EXPECT_LE(low, limit * 1.005) << run.output;
                EXPECT_GE(high, limit * 0.995) << run.output;
            } else if (run.output.find("The most the model carries is not known") != std::string::npos) {
                const double carried =
                    numberAfter(run.output, "The most the model carries is not known: it carries load factor ");
                EXPECT_LE(carried, limit * 1.005) << run.output;
                EXPECT_GE(carried, limit * 0.99) << run.output;
                const std::string statements = namedDisplacementControl(run.output);
                ASSERT_FALSE(statements.empty()) << run.output;
                // The control named, run in place of the failed run (after
                // Newton's steps before it): the three first of those named.
                if (driven.count(statements) == 0 && driven.size() < 3) {
                    const VeskRun named =
                        runVesk(name + "_named_control",
                                smallFrame(loadControl("Newton", before, 1.0, test.c_str()) + newton + statements));
                    driven[statements] = mostReached(named, "frame", "push");
                    expectNamedControlShows(run.output, carried, driven[statements], limit, 0.005, statements);
                }
            } else if (run.output.find("The model is at its collapse where the step began") != std::string::npos) {
                const double began =
                    numberAfter(run.output, "The model is at its collapse where the step began, at load factor ");
                EXPECT_NEAR(began, limit, 0.005 * limit) << run.output;
            } else {
                double from = 0.0, to = 0.0;
                ASSERT_TRUE(failedStep(run.output, from, to)) << run.output;
                EXPECT_NE(run.output.find("though smaller steps from its start reach its load"), std::string::npos)
                    << run.output;
                EXPECT_LE(to, limit * 1.005) << run.output;
            }
        }
}

// The elastic cantilever of ten corotational beams pushed across by 120
// times a hundredth of its Euler load (H L^2 / EI = 2.96, no limit on its
// path) in one Modified_Newton step whose iterations run out: its account's
// smaller steps, Newton's eight of 0.125, each take a few iterations, and
// the bound of twice the step's maximum stops them at one of them, the last
// among them. Where the last is stopped it did not converge: the line names
// the load factor the seven before it reached, never the step's load, and
// the smaller steps are not told as reaching it.
TEST(LimitPath, SmallerStepsStoppedByTheAccountsBoundInTheirLastAreToldShortOfTheStepsLoad) {
    const std::string key = "Newton, taking the step again from its start in 8 steps of 0.125 (without their commits), ";
    const std::string stopped = "was stopped at load factor ";
    int lastStopped = 0;
    for (const int iterations : {24, 26, 28, 30, 32, 34, 36}) {
        SCOPED_TRACE(iterations);
        std::ostringstream drive;
        drive << "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = "
              << iterations
              << ";\ndefine algorithm Modified_Newton;\ndefine solver UMFPack;\ndefine load factor increment 1;\n"
                 "simulate 1 steps using static algorithm;\n";
        const VeskRun run =
            runVesk("last_piece_bounded_" + std::to_string(iterations), elasticColumn(0.01, 120.0, drive.str()));
        ASSERT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(claimIn(run.output), "") << run.output;
        const auto at = run.output.find(key);
        ASSERT_NE(at, std::string::npos) << run.output;
        const std::string told = run.output.substr(at + key.size());
        EXPECT_NE(told.rfind("converged at each and reached load factor 1 ", 0) == 0,
                  told.rfind(stopped, 0) == 0)
            << run.output;
        if (told.rfind(stopped, 0) != 0) continue;
        // The end of one of the first seven smaller steps, short of 1.
        const double reached = std::strtod(told.c_str() + stopped.size(), nullptr);
        const double k = reached / 0.125;
        EXPECT_NEAR(k, std::round(k), 1e-9) << run.output;
        EXPECT_LT(reached, 1.0 - 1e-9) << run.output;
        EXPECT_NE(told.find("short of the step's load"), std::string::npos) << run.output;
        for (const char* reach : {"smaller steps from its start reach its load",
                                  "smaller steps from the step's start reach its load"})
            EXPECT_EQ(run.output.find(reach), std::string::npos) << run.output;
        if (std::fabs(reached - 0.875) < 1e-9) ++lastStopped;
    }
    // The bound met the last of the smaller steps in at least one run.
    EXPECT_GT(lastStopped, 0);
}
