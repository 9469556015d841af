// The sign of the modes an eigen run writes, checked on the result file as a
// reader checks it: in each column of Eigen_Modes, of the entries whose
// magnitude is at least (1 - 1e-6) times the column's largest, the first (the
// lowest row: nodes by increasing tag, each node's DOFs in turn) is positive;
// and the modes of a repeated eigenvalue are the basis its eigenspace fixes:
// the first of them reaches farthest at the row where the eigenspace does
// (the largest norm of the row over the eigenspace's modes, the first within
// a millionth), where the others are 0.
//   - A chain of 4 springs k = 1000 N/m and 3 masses m = 2 kg between two
//     held ends, along x, the masses' node tags falling along the chain (7,
//     5, 3 at x = 1, 2, 3 m), so that the file's rows run against the chain:
//     lambda_j = 4 k / m sin^2(j pi / 8), shapes sin(j pi i / 4); the second
//     mode has two entries of equal magnitude and opposite sign, the first
//     row's (node 3, at x = 3 m) positive.
//   - A massless cantilever column of square section (L = 3 m, E = 200 GPa,
//     G = 80 GPa, 0.1 x 0.1 m: A = 0.01 m^2, I = 8.3333e-6 m^4, J = 1.41e-5
//     m^4) under a tip mass m = 1000 kg with rotational inertia 10 kg m^2 on
//     each axis: its sway in x and in y are one (u, theta) problem each,
//     K = E I / L^3 [12, 6 L; 6 L, 4 L^2], M = diag(m, Im), so both sway
//     eigenvalues come twice,
//       lambda = a (12 Im + 4 L^2 m -+ sqrt((12 Im + 4 L^2 m)^2 - 48 m Im L^2)) / (2 m Im),
//     a = E I / L^3; between them the torsion G J / (L Im) = 37600 1/s^2 once.
//     Four modes asked for end inside the second pair (its partner is found
//     for the basis), five take it whole: the first four are the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "ModeSignRule.h"
#include "StageResults.h"
#include "VeskRun.h"

using namespace mode_sign_rule;

TEST(ModeSignRule, AChainRunningAgainstTheRowsHasItsFirstLargestEntryPositive) {
    const double k = 1000.0, m = 2.0, pi = std::acos(-1.0);
    const std::string script =
        "model name \"chain\";\nnew loading stage \"modes\";\n"
        "add material No 1 type uniaxial_elastic elastic_modulus = 1e6*Pa viscoelastic_modulus = 0*Pa*s;\n"
        "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 7 at (1*m, 0*m, 0*m) with 3 dofs;\n"
        "add node No 5 at (2*m, 0*m, 0*m) with 3 dofs;\nadd node No 3 at (3*m, 0*m, 0*m) with 3 dofs;\n"
        "add node No 9 at (4*m, 0*m, 0*m) with 3 dofs;\n"
        "fix node No 1 dofs all;\nfix node No 9 dofs all;\n"
        "fix node No 3 dofs uy uz;\nfix node No 5 dofs uy uz;\nfix node No 7 dofs uy uz;\n"
        "add element No 1 type truss with nodes (1, 7) use material No 1 cross_section = 1e-3*m^2 mass_density = 0*kg/m^3;\n"
        "add element No 2 type truss with nodes (7, 5) use material No 1 cross_section = 1e-3*m^2 mass_density = 0*kg/m^3;\n"
        "add element No 3 type truss with nodes (5, 3) use material No 1 cross_section = 1e-3*m^2 mass_density = 0*kg/m^3;\n"
        "add element No 4 type truss with nodes (3, 9) use material No 1 cross_section = 1e-3*m^2 mass_density = 0*kg/m^3;\n"
        "add mass to node No 3 mx = 2*kg my = 0*kg mz = 0*kg;\nadd mass to node No 5 mx = 2*kg my = 0*kg mz = 0*kg;\n"
        "add mass to node No 7 mx = 2*kg my = 0*kg mz = 0*kg;\n"
        "simulate using eigen algorithm number_of_modes = 2;\nbye;\n";
    const VeskRun run = runVesk("mode_sign_chain", script);
    ASSERT_EQ(run.status, 0) << run.output;
    const Modes modes = readModes(run.resultFile("chain", "modes"));
    ASSERT_EQ(modes.values.size(), 2u);
    checkModeSignRule(modes);
    // Rows: nodes 1, 3, 5, 7, 9, three DOFs each; ux of the mass at x = i m is
    // row 3 (tag rank); i = 3, 2, 1 at nodes 3, 5, 7.
    const std::size_t uxAt[4] = {0, 9, 6, 3};
    for (int j = 1; j <= 2; ++j) {
        SCOPED_TRACE(j);
        const double s = std::sin(j * pi / 8.0);
        EXPECT_NEAR(modes.values[j - 1], 4.0 * k / m * s * s, 1e-6 * 4.0 * k / m * s * s);
        double norm = 0.0;
        for (int i = 1; i <= 3; ++i) norm += m * std::pow(std::sin(j * pi * i / 4.0), 2);
        // Signed so that the first of the largest entries in the rows is
        // positive: for j = 2, node 3's (x = 3 m) against node 7's.
        const double sign = j == 1 ? 1.0 : -1.0;
        for (int i = 1; i <= 3; ++i)
            EXPECT_NEAR(modes.shapes[j - 1][uxAt[i]], sign * std::sin(j * pi * i / 4.0) / std::sqrt(norm), 1e-6)
                << "x = " << i << " m";
    }
    EXPECT_GT(modes.shapes[1][3 * 1], 0.0) << "node 3 is the first row of the second mode's largest entries";
}

// The rule holds on the file's 32-bit floats, not on the doubles the run
// computed: a chain of 5 springs k = 1000 N/m and 4 masses between two held
// ends (nodes 2 to 5 at x = 1 to 4 m), the first mass 1.99999535 kg, the
// others 2 kg. Its second mode, by an independent solve of the 4 x 4
// eigenproblem (Jacobi rotations, in double), lambda = 690.98358687514
// 1/s^2, shape (-0.42532528745312181, -0.26286635608161546,
// 0.26286525047803438, 0.4253257097573967) at unit modal mass: in double
// the first entry is within a millionth of the last (by 7.1e-9 of it), as
// 32-bit floats (-0.4253252745, 0.4253257215) it is not (short by 5.1e-8).
// So the last entry, at x = 4 m, is the one the rule makes positive; a rule
// taken on the doubles would make the first positive. Both margins are far
// beyond the solver's round-off (about 1e-13 of an entry).
TEST(ModeSignRule, TheLargestEntriesAreThoseOfTheFilesFloats) {
    const std::string script =
        "model name \"chain\";\nnew loading stage \"modes\";\n"
        "add material No 1 type uniaxial_elastic elastic_modulus = 1e6*Pa viscoelastic_modulus = 0*Pa*s;\n"
        "i = 1;\nwhile i <= 6 { add node No i at ((i - 1)*m, 0*m, 0*m) with 3 dofs; i += 1; };\n"
        "fix node No 1 dofs all;\nfix node No 6 dofs all;\n"
        "i = 2;\nwhile i <= 5 { fix node No i dofs uy uz; i += 1; };\n"
        "i = 1;\nwhile i <= 5 { add element No i type truss with nodes (i, i + 1) use material No 1 "
        "cross_section = 1e-3*m^2 mass_density = 0*kg/m^3; i += 1; };\n"
        "add mass to node No 2 mx = 1.99999535*kg my = 0*kg mz = 0*kg;\n"
        "i = 3;\nwhile i <= 5 { add mass to node No i mx = 2*kg my = 0*kg mz = 0*kg; i += 1; };\n"
        "simulate using eigen algorithm number_of_modes = 2;\nbye;\n";
    const VeskRun run = runVesk("mode_sign_floats", script);
    ASSERT_EQ(run.status, 0) << run.output;
    const Modes modes = readModes(run.resultFile("chain", "modes"));
    ASSERT_EQ(modes.values.size(), 2u);
    EXPECT_NEAR(modes.values[1], 690.98358687514, 1e-6 * 690.98358687514);
    checkModeSignRule(modes);
    // ux of the masses at x = 1 to 4 m: rows 3, 6, 9 and 12.
    const double shape[4] = {-0.42532528745312181, -0.26286635608161546, 0.26286525047803438, 0.4253257097573967};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(modes.shapes[1][3 * (i + 1)], shape[i], 1e-7) << "x = " << i + 1 << " m";
    EXPECT_GT(modes.shapes[1][12], 0.0) << "the entry at x = 4 m is the largest as the file holds it";
}

TEST(ModeSignRule, ACantileverOfSquareSectionHasItsPairsFixedAndSigned) {
    const double L = 3.0, E = 200e9, G = 80e9, A = 0.01, I = 0.1 * 0.1 * 0.1 * 0.1 / 12.0, J = 1.41e-5, m = 1000.0,
                 Im = 10.0;
    const double a = E * I / (L * L * L), b = 12.0 * Im + 4.0 * L * L * m;
    const double root = std::sqrt(b * b - 48.0 * m * Im * L * L);
    const double sway1 = a * (b - root) / (2.0 * m * Im), sway2 = a * (b + root) / (2.0 * m * Im);
    const double torsion = G * J / (L * Im);
    ASSERT_LT(torsion, sway2);
    ASSERT_LT(sway2, E * A / (L * m));  // the axial mode is the sixth
    auto script = [&](int modes) {
        return "model name \"column\";\nnew loading stage \"modes\";\n"
               "add node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node No 2 at (0*m, 0*m, 3*m) with 6 dofs;\n"
               "fix node No 1 dofs all;\n"
               "add element No 1 type beam_elastic with nodes (1, 2) cross_section = 0.01*m^2 elastic_modulus = 200*GPa "
               "shear_modulus = 80*GPa torsion_Jx = 1.41e-5*m^4 bending_Iy = " +
               number(I) + "*m^4 bending_Iz = " + number(I) +
               "*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (1, 0, 0) joint_1_offset = (0*m, 0*m, 0*m) "
               "joint_2_offset = (0*m, 0*m, 0*m);\n"
               "add mass to node No 2 mx = 1000*kg my = 1000*kg mz = 1000*kg Imx = 10*kg*m^2 Imy = 10*kg*m^2 Imz = "
               "10*kg*m^2;\n"
               "simulate using eigen algorithm number_of_modes = " +
               std::to_string(modes) + ";\nbye;\n";
    };
    std::vector<Modes> runs;
    for (int count : {4, 5}) {
        SCOPED_TRACE(std::to_string(count) + " modes");
        const VeskRun run = runVesk("mode_sign_column_" + std::to_string(count), script(count));
        ASSERT_EQ(run.status, 0) << run.output;
        runs.push_back(readModes(run.resultFile("column", "modes")));
        const Modes& modes = runs.back();
        ASSERT_EQ(modes.values.size(), static_cast<std::size_t>(count));
        const double expected[5] = {sway1, sway1, torsion, sway2, sway2};
        for (int i = 0; i < count; ++i) EXPECT_NEAR(modes.values[i], expected[i], 1e-6 * expected[i]) << "mode " << i + 1;
        checkModeSignRule(modes);
        // Each sway is one translation with its rotation: the first of a
        // pair along x (ux, row 6, the first row where the pair's norm is
        // largest), the second along y.
        EXPECT_GT(std::fabs(runs.back().shapes[0][6]), 0.0);
        EXPECT_NEAR(runs.back().shapes[1][6], 0.0, 1e-9);
    }
    ASSERT_EQ(runs.size(), 2u);
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t row = 0; row < runs[0].shapes[i].size(); ++row)
            EXPECT_NEAR(runs[0].shapes[i][row], runs[1].shapes[i][row], 1e-6 * std::fabs(runs[1].shapes[i][row]) + 1e-12)
                << "mode " << i + 1 << ", row " << row;
}

// Where the eigenvalue of the last mode asked for has modes the search does
// not find, the basis of those written is no longer the one its eigenspace
// fixes: the run warns once, naming the eigenvalue and how many of its modes
// were found. Nodes of 10 kg, each held by six trusses of E = 1e9 Pa, L = 1
// m to held nodes at +-1 m along x, y and z, the pair along an axis of
// cross_section A there: lambda = 2 E A / (L m) = 2e8 A 1/s^2 along that
// axis (the trusses across it carry nothing at first order). The search
// finds at most n - 1 of the n modes, and looks up to five beyond those
// asked for.
TEST(ModeSignRule, AnEigenspaceCutAtTheLastModeAskedForIsWarnedOf) {
    struct Node {
        double x;       // where it stands along x, m
        double a[3];    // the trusses' cross sections along x, y, z, m^2
    };
    struct Case {
        const char* name;
        std::vector<Node> nodes;
        int modes;
        std::vector<double> eigenvalues;  // by hand, those written
        const char* warned;               // a part of the warning, or null
    };
    const Node slow{0.0, {0.5e-3, 0.5e-3, 0.5e-3}}, one{10.0, {1e-3, 1e-3, 1e-3}}, two{20.0, {2e-3, 2e-3, 2e-3}};
    const std::vector<double> triple(3, 2e5);
    auto plus = [](std::vector<double> a, const std::vector<double>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        // 2e5 three times, then 4e5 three times: 6 DOFs, 5 modes found at most.
        {"whole", {one, two}, 3, triple, nullptr},
        {"cut_by_the_limit", {one, two}, 4, plus(triple, {4e5}),
         "the eigenvalue 400000 1/s^2 of mode 4, the last asked for, is repeated, and the search found 2 of its 3 modes"},
        {"cut_by_the_limit_at_five", {one, two}, 5, plus(triple, {4e5, 4e5}), "the search found 2 of its 3 modes"},
        // 2e5 four times, 4e5 twice: the one mode it cannot find is 4e5.
        {"one_of_two", {one, {20.0, {2e-3, 2e-3, 1e-3}}}, 5, plus(triple, {2e5, 4e5}),
         "the eigenvalue 400000 1/s^2 of mode 5, the last asked for, is repeated, and the search found 1 of its 2 modes"},
        // 2e5 three times, 6e5, 8e5, 1e6: the mode left is 1e6, the last
        // one asked for, 8e5, has its own.
        {"single_at_the_limit", {one, {20.0, {3e-3, 4e-3, 5e-3}}}, 5, plus(triple, {6e5, 8e5}), nullptr},
        // 1e5 three times, 2e5 nine times: 12 DOFs, the search 4 + 5 modes,
        // all but the first three of 2e5.
        {"cut_by_the_room", {slow, one, {20.0, {1e-3, 1e-3, 1e-3}}, {30.0, {1e-3, 1e-3, 1e-3}}}, 4,
         {1e5, 1e5, 1e5, 2e5}, "the search found 6 of its modes and none beyond them"},
        {"room_enough", {slow, one, {20.0, {1e-3, 1e-3, 1e-3}}, {30.0, {1e-3, 1e-3, 1e-3}}}, 3, {1e5, 1e5, 1e5}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream z;
        z << "model name \"cut\";\nnew loading stage \"modes\";\n"
             "add material No 1 type uniaxial_elastic elastic_modulus = 1e9*Pa viscoelastic_modulus = 0*Pa*s;\n";
        int element = 1, held = 100, tag = 1;
        for (const Node& node : c.nodes) {
            z << "add node No " << tag << " at (" << node.x << "*m, 0*m, 0*m) with 3 dofs;\n"
              << "add mass to node No " << tag << " mx = 10*kg my = 10*kg mz = 10*kg;\n";
            for (int axis = 0; axis < 3; ++axis)
                for (int side : {1, -1}) {
                    double at[3] = {node.x, 0.0, 0.0};
                    at[axis] += side;
                    z << "add node No " << held << " at (" << at[0] << "*m, " << at[1] << "*m, " << at[2]
                      << "*m) with 3 dofs;\nfix node No " << held << " dofs all;\n"
                      << "add element No " << element++ << " type truss with nodes (" << tag << ", " << held
                      << ") use material No 1 cross_section = " << node.a[axis] << "*m^2 mass_density = 0*kg/m^3;\n";
                    ++held;
                }
            ++tag;
        }
        z << "simulate using eigen algorithm number_of_modes = " << c.modes << ";\nbye;\n";
        const VeskRun run = runVesk(std::string("mode_cut_") + c.name, z.str());
        ASSERT_EQ(run.status, 0) << run.output;
        const Modes modes = readModes(run.resultFile("cut", "modes"));
        ASSERT_EQ(modes.values.size(), c.eigenvalues.size());
        for (std::size_t j = 0; j < c.eigenvalues.size(); ++j)
            EXPECT_NEAR(modes.values[j], c.eigenvalues[j], 1e-6 * c.eigenvalues[j]) << "mode " << j + 1;
        std::size_t warnings = 0;
        for (std::size_t at = run.output.find("is repeated, and the search found"); at != std::string::npos;
             at = run.output.find("is repeated, and the search found", at + 1))
            ++warnings;
        if (c.warned == nullptr) {
            EXPECT_EQ(warnings, 0u) << run.output;
        } else {
            EXPECT_EQ(warnings, 1u) << run.output;
            EXPECT_NE(run.output.find(c.warned), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("not the basis its whole eigenspace fixes"), std::string::npos) << run.output;
        }
    }
}
