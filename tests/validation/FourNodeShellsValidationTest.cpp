// The MITC4 shells and the nonlinear DKGQ shell against closed forms and
// reference solutions (simply supported plate, on a regular mesh and, with
// the four-node ANDES shell, on trapezoids, Scordelis-Lo roof, pinched
// cylinder, a cantilever strip under a large tip load beside CalculiX, the
// nonlinear shells and the corotational beams against the elastica at
// several step counts, the shell strip rolled up into a circle), the
// plane quadrilateral beside CalculiX, and a model of all four classes that
// restarts and takes the same next steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "BrickBlock.h"
#include "ShellGrid.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

// The three shell statements over a grid: the MITC4 ones on material 1, the
// nonlinear one on an elastic membrane-plate section 1 of the same constants.
struct ShellClass {
    const char* name;
    const char* type;
    bool section;
};
const ShellClass shellClasses[] = {
    {"mitc4", "4NodeShell_MITC4", false},
    {"newmitc4", "4NodeShell_NewMITC4", false},
    {"nldkgq", "4NodeShell_NLDKGQ", true},
};

void useClass(GridModel& m, const ShellClass& c) {
    m.grid.quadType = c.type;
    if (!c.section) return;
    m.extra = "add section # 1 type Elastic_Membrane_Plate elastic_modulus = " + exact(m.E) +
              "*Pa poisson_ratio = " + exact(m.nu) + " thickness = " + exact(m.t) + "*m mass_density = " +
              exact(m.rho) + "*kg/m^3;\n";
    m.grid.tail = "section_number = 1";
}

// Runs problem p with shell class c; the displacement read over the expected one.
double ratio(GridProblem p, const ShellClass& c, const std::string& name) {
    useClass(p.model, c);
    return staticDisplacement(name, p.model, p.i, p.j, p.dof) / p.expected;
}

}  // namespace

TEST(FourNodeShellsValidation, SimplySupportedPlateCentreDeflection) {
    // The nonlinear shell at a thousandth of the load, where its deflection
    // is a thousandth of the thickness.
    for (const ShellClass& c : shellClasses) {
        GridProblem p = simplySupportedPlate(16);
        if (c.section) {
            const auto load = p.model.load;
            p.model.load = [=](int i, int j) {
                const std::string f = load(i, j);  // "Fz = value*N"
                return force("Fz", 1e-3 * std::stod(f.substr(5)));
            };
            p.expected *= 1e-3;
        }
        EXPECT_NEAR(ratio(p, c, std::string("plate_") + c.name), 1.0, 0.02) << c.type;
    }
}

TEST(FourNodeShellsValidation, DistortedPlateCentreDeflectionOfEveryFourNodeShell) {
    // The simply supported plate of 16 x 16 trapezoids (inner nodes moved
    // 0.3 cells to and fro), thinned to 5 mm (a cell is 25 thicknesses):
    // Navier's deflection as on the regular mesh. An assumed shear that
    // locks off the parallelogram gave 0.62 of it.
    ShellClass classes[4] = {shellClasses[0], shellClasses[1], shellClasses[2], {"andes", "4NodeShell_ANDES", false}};
    for (const ShellClass& c : classes) {
        GridProblem p = distortedPlate(16, 0.3);
        const double thin = 0.005;
        p.expected *= std::pow(p.model.t / thin, 3);
        p.model.t = thin;
        if (c.section) {
            const auto load = p.model.load;
            p.model.load = [=](int i, int j) {
                const std::string f = load(i, j);  // "Fz = value*N"
                return force("Fz", 1e-3 * std::stod(f.substr(5)));
            };
            p.expected *= 1e-3;
        }
        EXPECT_NEAR(ratio(p, c, std::string("distorted_plate_") + c.name), 1.0, 0.03) << c.type;
    }
}

namespace {

// A static run of grid problem p with shell class c (three-node ANDES
// triangles for "3NodeShell_ANDES"): the displacement read over the expected
// one, and the run's output.
std::pair<double, std::string> ratioAndOutput(GridProblem p, const ShellClass& c, const std::string& name) {
    if (std::string(c.type) == "3NodeShell_ANDES")
        p.model.grid.cells = ShellGrid::Cells::triangles;
    else
        useClass(p.model, c);
    const VeskRun run = runVesk(name, staticScript(name, p.model));
    EXPECT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile(name, "load"));
    EXPECT_TRUE(r.ok()) << run.output;
    if (!r.ok()) return {0.0, run.output};
    return {r.displacement(p.model.grid.node(p.i, p.j), p.dof) / p.expected, run.output};
}

}  // namespace

TEST(FourNodeShellsValidation, TwistedBeamTipOfEveryShellClass) {
    // The twisted beam: every element warped, by 2.4 % of its size on 12 x 2
    // elements and 1.2 % on 24 x 4. CalculiX S4 gives 0.991 and 0.987 of the
    // published tip displacements on 12 x 2 (load along the tip's width and
    // across it), 0.997 and 0.996 on 24 x 4. Flat elements set on their
    // mean planes without rigid links to the nodes gave 0.22 and 0.31 (both
    // MITC4 shells) and, all four triangles on one frame, 0.11 and 0.16 (the
    // four-node ANDES shell). The MITC4 shells stay 7.8 % stiff across the
    // width on 12 x 2, beyond the warp they take (warned), and 2.6 % on 24 x
    // 4. CalculiX S4 on 96 x 16 gives 0.998 of both: the nonlinear shell,
    // within the warp it takes, is within 1 % of it on 12 x 2 and on 48 x 8
    // (0.6 % warped), where, without a drilling stiffness, its drilling
    // rotations let the twisted strip turn 1.9 and 3.1 times as far.
    struct Case {
        ShellClass c;
        int m;
        double along, across, tolerance;
        bool warned;
    };
    const ShellClass andes4 = {"andes", "4NodeShell_ANDES", false}, andes3 = {"andes3", "3NodeShell_ANDES", false};
    const Case cases[] = {
        {shellClasses[0], 1, 0.990, 0.922, 0.01, true},  {shellClasses[1], 1, 0.990, 0.922, 0.01, true},
        {shellClasses[0], 2, 1.0, 1.0, 0.03, true},      {andes4, 1, 1.0, 1.0, 0.025, false},
        {andes3, 1, 1.0, 1.0, 0.01, false},
        {shellClasses[2], 1, 0.998, 0.998, 0.01, false}, {shellClasses[2], 4, 0.998, 0.998, 0.005, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.c.type) + " on " + std::to_string(12 * k.m) + " x " + std::to_string(2 * k.m));
        const std::string name = std::string("twisted_") + k.c.name + "_" + std::to_string(k.m);
        const auto [along, output] = ratioAndOutput(twistedBeam(k.m, true), k.c, name + "_along");
        const auto [across, unused] = ratioAndOutput(twistedBeam(k.m, false), k.c, name + "_across");
        EXPECT_NEAR(along, k.along, k.tolerance);
        EXPECT_NEAR(across, k.across, k.tolerance);
        const std::string warning = std::string("WARNING: ") + std::to_string(24 * k.m * k.m) + " " + k.c.type +
                                    " elements lie on a warped quadrilateral";
        EXPECT_EQ(output.find(warning) != std::string::npos, k.warned) << output;
    }
}

TEST(FourNodeShellsValidation, ThinTwistedBeamAcrossItsTipAndTheWarningOfFoldedTriangles) {
    // The twisted beam thinned to 0.05 m (its nodes 0.0180 m off each mean
    // plane on 12 x 2 elements, 0.359 of the thickness; 0.0011 m, 0.022 of it,
    // on 48 x 8), under the unit force across its tip: CalculiX S4 gives
    // 0.342333 on 48 x 8 and 0.342768 on 96 x 16. The four-node ANDES shell's
    // triangles fold along the diagonals of each warped quadrilateral, so that
    // bending stretches them: on 12 x 2 it gave 0.68 of the deflection, warped
    // 2.4 % (within the warp of 2.5 % it takes) and not warned of. It is warned
    // of beyond a mean offset of a tenth of its thickness, naming the offset
    // against the thickness; on 48 x 8 it is within 1 % and not warned of.
    // The MITC4 shells, flat on their mean planes on rigid links, keep the
    // deflection on 12 x 2 (warned of by their warp alone, as at 0.32 m), and
    // so does the nonlinear shell, within the warp it takes.
    struct Case {
        ShellClass c;
        int m;
        double low, high;
        const char* warned;  // null: no warning of the class
    };
    const ShellClass andes4 = {"andes", "4NodeShell_ANDES", false};
    const char* folded = "beyond the 2.5 % its class takes or a mean offset of 0.1 times its thickness (elements";
    const Case cases[] = {
        {andes4, 1, 0.5, 0.8, folded},
        {andes4, 4, 0.99, 1.01, nullptr},
        {shellClasses[0], 1, 0.99, 1.01, "beyond the 1 % its class takes (elements"},
        {shellClasses[1], 1, 0.99, 1.01, "beyond the 1 % its class takes (elements"},
        {shellClasses[2], 1, 0.99, 1.015, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.c.type) + " on " + std::to_string(12 * k.m) + " x " + std::to_string(2 * k.m));
        GridProblem p = twistedBeam(k.m, false);
        p.model.t = 0.05;
        p.expected = -0.342768;
        const auto [across, output] =
            ratioAndOutput(p, k.c, std::string("thin_twisted_") + k.c.name + "_" + std::to_string(k.m));
        EXPECT_GT(across, k.low);
        EXPECT_LT(across, k.high);
        const std::string warning = std::string("WARNING: ") + std::to_string(24 * k.m * k.m) + " " + k.c.type +
                                    " elements lie on a warped quadrilateral (its four nodes off one plane) ";
        const std::size_t at = output.find(warning);
        if (!k.warned) {
            EXPECT_EQ(at, std::string::npos) << output;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << output;
        EXPECT_EQ(output.find(k.warned, at), at + warning.size()) << output;
        EXPECT_EQ(output.find(warning, at + 1), std::string::npos) << "told once: " << output;
        if (k.warned == folded) {
            EXPECT_NE(output.find("off its mean plane on average, 2.4 % of its size (0.741 m, the square root of "
                                  "its area) and 0.359 times its thickness (0.05 m). Its triangles fold",
                                  at),
                      std::string::npos)
                << output;
        }
    }
}

TEST(FourNodeShellsValidation, WarpedShellsAreWarnedOnceNamingTheMostWarped) {
    // One warped element of each four-node class (corners 0.1 m above and
    // below their mean plane z = 0, in turn: 5.5 % of the size sqrt(3.28) m
    // = 1.811 m) and a flat one beside it, held at two corners and loaded at
    // a third. Two static runs of the first stage, a transient run of a
    // second, which adds a more warped element of each class, and an eigen
    // run of a third, which adds another: the first stage names the first
    // element, each later one its new element alone. check model names each
    // warped element.
    const ShellClass classes[4] = {shellClasses[0], shellClasses[1], shellClasses[2],
                                   {"andes", "4NodeShell_ANDES", false}};
    std::ostringstream s;
    s << "model name \"warped\";\nnew loading stage \"one\";\n"
         "add material # 1 type linear_elastic_isotropic_3d mass_density = 7850*kg/m^3 elastic_modulus = 2e11*Pa "
         "poisson_ratio = 0.3;\n"
         "add section # 1000 type Elastic_Membrane_Plate elastic_modulus = 2e11*Pa poisson_ratio = 0.3 "
         "thickness = 0.05*m mass_density = 7850*kg/m^3;\n";
    const double corners[4][2] = {{0, 0}, {2.0, 0.2}, {2.3, 1.7}, {-0.1, 1.5}};
    auto element = [&](int k, int tag, double x0, double warp) {
        const ShellClass& c = classes[k];
        for (int i = 0; i < 4; ++i)
            s << "add node # " << 10 * tag + i << " at (" << corners[i][0] + x0 << "*m, " << corners[i][1] + 3.0 * k
              << "*m, " << (i % 2 ? -warp : warp) << "*m) with 6 dofs;\n";
        s << "add element # " << tag << " type " << c.type << " with nodes (" << 10 * tag << ", " << 10 * tag + 1
          << ", " << 10 * tag + 2 << ", " << 10 * tag + 3 << ") "
          << (c.section ? "section_number = 1000" : "use material # 1 thickness = 0.05*m") << ";\n";
        s << "fix node # " << 10 * tag << " dofs all;\nfix node # " << 10 * tag + 1 << " dofs all;\n";
        s << "add load # " << tag << " to node # " << 10 * tag + 2 << " type linear Fz = 1*N;\n";
    };
    for (int k = 0; k < 4; ++k) element(k, 1 + k, 0.0, 0.1), element(k, 5 + k, 5.0, 0.0);
    const char* run = "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                      "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n";
    s << "check model;\n" << run << run << "new loading stage \"two\";\n";
    for (int k = 0; k < 4; ++k) element(k, 9 + k, 10.0, 0.2);
    s << "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         "simulate 1 steps using transient algorithm time_step = 0.01*s;\nnew loading stage \"three\";\n";
    for (int k = 0; k < 4; ++k) element(k, 13 + k, 15.0, 0.3);
    s << "simulate using eigen algorithm number_of_modes = 1;\nbye;\n";
    const VeskRun r = runVesk("warped_shells_warned", s.str());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("CheckMesh not implemented"), std::string::npos) << r.output;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(classes[k].type);
        const std::string first = std::string("WARNING: 1 ") + classes[k].type +
                                  " element lies on a warped quadrilateral (its four nodes off one plane)";
        const std::size_t at = r.output.find(first);
        ASSERT_NE(at, std::string::npos) << r.output;
        EXPECT_NE(r.output.find("the most warped, element " + std::to_string(1 + k) +
                                    ", has its nodes 0.1 m off its mean plane on average, 5.5 % of its size (1.81 m",
                                at),
                  std::string::npos)
            << r.output;
        const std::size_t second = r.output.find(first, at + 1);
        ASSERT_NE(second, std::string::npos) << r.output;
        EXPECT_NE(r.output.find("the most warped, element " + std::to_string(9 + k) +
                                    ", has its nodes 0.2 m off its mean plane on average, 11 % of its size",
                                second),
                  std::string::npos)
            << r.output;
        const std::size_t third = r.output.find(first, second + 1);
        ASSERT_NE(third, std::string::npos) << r.output;
        EXPECT_NE(r.output.find("the most warped, element " + std::to_string(13 + k) +
                                    ", has its nodes 0.3 m off its mean plane on average, 17 % of its size",
                                third),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find(first, third + 1), std::string::npos) << "told once: " << r.output;
        // The flat element of each class is never named.
        EXPECT_EQ(r.output.find("element " + std::to_string(5 + k) + ", has its nodes"), std::string::npos);
    }
    for (const char* name : {"ShellMITC4 number (1", "NewShellMITC4 number (2", "ShellNLDKGQ number (3",
                             "FourNodeAndesShell number (4"})
        EXPECT_NE(r.output.find(std::string("Warning!!! ") + name + "): 4 nodes are not in the same plane"),
                  std::string::npos)
            << name << "\n" << r.output;
    // 0.1 / sqrt(3.28) = 0.0552158.
    EXPECT_NE(r.output.find("ShellMITC4 number (1): 4 nodes are not in the same plane: they lie 0.1 off the "
                            "element's mean plane on average, 5.52158 % of its size 1.81108"),
              std::string::npos);
    for (const char* name : {"ShellMITC4 number (5)", "NewShellMITC4 number (6)", "ShellNLDKGQ number (7)",
                             "FourNodeAndesShell number (8)"})
        EXPECT_EQ(r.output.find(std::string("Warning!!! ") + name), std::string::npos) << name;
}

TEST(FourNodeShellsValidation, ScordelisLoRoofFreeEdgeDeflection) {
    for (const ShellClass& c : shellClasses)
        EXPECT_NEAR(ratio(scordelisLoRoof(16), c, std::string("scordelis_") + c.name), 1.0, 0.03) << c.type;
}

TEST(FourNodeShellsValidation, PinchedCylinderDeflectionUnderTheLoad) {
    for (const ShellClass& c : shellClasses)
        EXPECT_NEAR(ratio(pinchedCylinder(32), c, std::string("pinched_") + c.name), 1.0, 0.05) << c.type;
}

TEST(FourNodeShellsValidation, EveryClassRestartsAndGivesTheSameNextSteps) {
    // Three cantilever strips (MITC4, the other MITC4, the nonlinear shell on
    // a layered section (its number apart from the elements', since each
    // MITC4 statement adds a section of its element's number) of elastic-range concrete) under tip loads large
    // enough to turn the nonlinear strip visibly, and a wall of plane
    // quadrilaterals, through a stage of Newton transient steps, saved, and
    // taken through a second stage both straight on and from the restart
    // file in another run.
    std::ostringstream model;
    model << "model name \"walls\";\nnew loading stage \"one\";\n"
             "add material # 1 type linear_elastic_isotropic_3d mass_density = 2500*kg/m^3 "
             "elastic_modulus = 30*GPa poisson_ratio = 0.2;\n"
             "add material # 2 type PlasticDamageConcretePlaneStress elastic_modulus = 30*GPa poisson_ratio = 0.2 "
             "tensile_yield_strength = 3*MPa compressive_yield_strength = 30*MPa plastic_deformation_rate = 0.4 "
             "damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;\n"
             "add material # 4 type PlasticDamageConcretePlaneStress elastic_modulus = 30*GPa poisson_ratio = 0.2 "
             "tensile_yield_strength = 3000*MPa compressive_yield_strength = 30000*MPa plastic_deformation_rate = 0.4 "
             "damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;\n"
             "add section # 1000 type LayeredShellFiber number_of_layers = 3 thickness_array = \"0.03 0.04 0.03\" "
             "with material # \"4 4 4\" thickness_scale_unit = 1*m outofplane_shear_modulus = 12*GPa;\n";
    const int nx = 6, ny = 2;
    auto node = [](int strip, int i, int j) { return 100 * strip + 1 + i + (nx + 1) * j; };
    const char* statements[3] = {"4NodeShell_MITC4", "4NodeShell_NewMITC4", "4NodeShell_NLDKGQ"};
    for (int strip = 0; strip < 3; ++strip) {
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i)
                model << "add node # " << node(strip, i, j) << " at (" << 0.5 * i << "*m, " << 2.0 * strip + 0.5 * j
                      << "*m, " << 0.02 * i << "*m) with 6 dofs;\n";
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                model << "add element # " << 100 * strip + 1 + i + nx * j << " type " << statements[strip]
                      << " with nodes (" << node(strip, i, j) << ", " << node(strip, i + 1, j) << ", "
                      << node(strip, i + 1, j + 1) << ", " << node(strip, i, j + 1) << ")"
                      << (strip < 2 ? " use material # 1 thickness = 0.1*m;\n" : " section_number = 1000;\n");
            }
        for (int j = 0; j <= ny; ++j) model << "fix node # " << node(strip, 0, j) << " dofs all;\n";
        for (int j = 0; j <= ny; ++j)
            model << "add load # " << 10 * strip + j + 1 << " to node # " << node(strip, nx, j)
                  << " type linear Fz = -" << (strip < 2 ? 2 : 20) << "*kN;\n";
    }
    // The wall: nodes of three DOFs in the plane y = -2, held out of it.
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            model << "add node # " << node(3, i, j) << " at (" << 0.5 * i << "*m, -2*m, " << 0.5 * j
                  << "*m) with 3 dofs;\nfix node # " << node(3, i, j) << " dofs " << (i == 0 ? "all" : "uy")
                  << ";\n";
    // Counter-clockwise seen with x to the right and z up.
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            model << "add element # " << 301 + i + nx * j << " type ElasticFourNodeQuad with nodes ("
                  << node(3, i, j) << ", " << node(3, i + 1, j) << ", " << node(3, i + 1, j + 1) << ", "
                  << node(3, i, j + 1) << ") use material # 2 thickness = 0.1*m;\n";
    model << "add load # 40 to node # " << node(3, nx, ny) << " type linear Fz = -5*kN;\n";
    const char* steps =
        "define convergence test Norm_Unbalance tolerance = 1e-6 maximum_iterations = 30 verbose_level = 0;\n"
        "define algorithm Newton;\n"
        "define solver UMFPack;\n"
        "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
        "simulate 4 steps using transient algorithm time_step = 0.01*s;\n";
    model << steps << "save model;\n";
    const std::string stageTwo = std::string("new loading stage \"two\";\n") + steps + "bye;\n";

    const VeskRun straight = runVesk("four_node_restart_straight", model.str() + stageTwo);
    ASSERT_EQ(straight.status, 0) << straight.output;
    std::string saved;
    for (const auto& entry : std::filesystem::directory_iterator(straight.folder))
        if (entry.path().string().ends_with("_RESTART.vesk")) saved = entry.path().string();
    ASSERT_FALSE(saved.empty()) << straight.output;
    const VeskRun restarted =
        runVesk("four_node_restart_again", "restart model using file \"" + saved + "\";\n" + stageTwo);
    ASSERT_EQ(restarted.status, 0) << restarted.output;

    const StageResults a(straight.resultFile("walls", "two")), b(restarted.resultFile("walls", "two"));
    ASSERT_TRUE(a.ok()) << straight.output;
    ASSERT_TRUE(b.ok()) << restarted.output;
    ASSERT_EQ(a.steps(), b.steps());
    for (int strip = 0; strip < 4; ++strip) {
        SCOPED_TRACE(strip < 3 ? statements[strip] : "ElasticFourNodeQuad");
        const int dofs = strip < 3 ? 6 : 3;
        double moved = 0.0;
        for (int d = 0; d < dofs; ++d) moved = std::max(moved, std::fabs(a.displacement(node(strip, nx, ny), d)));
        ASSERT_GT(moved, 1e-6);
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i)
                for (int d = 0; d < dofs; ++d)
                    for (int step = 0; step < a.steps(); ++step)
                        EXPECT_NEAR(b.displacement(node(strip, i, j), d, step),
                                    a.displacement(node(strip, i, j), d, step), 1e-6 * moved)
                            << "node " << node(strip, i, j) << " dof " << d << " step " << step;
    }
}

namespace {

// Tip displacements (node (nx, 1), DOFs ux, uy, uz) of a cantilever of nx x
// 2 cells clamped at x = 0 and loaded at its three tip nodes by a quarter, a
// half and a quarter of `tipLoad` ("Fz", say), after `steps` load steps.
struct Cantilever {
    std::string name, materials, element;  // element: the statement after "type", with "%a %b %c %d" for nodes
    double L = 1.0, b = 1.0;
    int nx = 1, ndf = 6, steps = 1;
    const char* component = "Fz";
    double load = 0.0;
    std::string algorithm = "define algorithm With_no_convergence_check;\n";
};

std::array<double, 3> tipDisplacement(const Cantilever& c) {
    std::ostringstream s;
    s << "model name \"" << c.name << "\";\nnew loading stage \"tip\";\n" << c.materials;
    const int ny = 2;
    auto node = [&](int i, int j) { return 1 + i + (c.nx + 1) * j; };
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= c.nx; ++i)
            s << "add node # " << node(i, j) << " at (" << exact(c.L * i / c.nx) << "*m, " << exact(c.b * j / ny)
              << "*m, 0*m) with " << c.ndf << " dofs;\n";
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < c.nx; ++i) {
            std::string e = c.element;
            const int nodes[4] = {node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)};
            const char* marks[4] = {"%a", "%b", "%c", "%d"};
            for (int k = 0; k < 4; ++k) e.replace(e.find(marks[k]), 2, std::to_string(nodes[k]));
            s << "add element # " << 1 + i + c.nx * j << " type " << e << ";\n";
        }
    for (int j = 0; j <= ny; ++j) {
        s << "fix node # " << node(0, j) << " dofs all;\n";
        // The plane quadrilaterals are held out of their plane.
        if (c.ndf == 3)
            for (int i = 1; i <= c.nx; ++i) s << "fix node # " << node(i, j) << " dofs uz;\n";
        s << "add load # " << j + 1 << " to node # " << node(c.nx, j) << " type linear "
          << force(c.component, c.load * (j == 1 ? 0.5 : 0.25)) << ";\n";
    }
    s << c.algorithm << "define solver UMFPack;\ndefine load factor increment " << exact(1.0 / c.steps)
      << ";\nsimulate " << c.steps << " steps using static algorithm;\nbye;\n";
    const VeskRun run = runVesk(c.name, s.str());
    EXPECT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile(c.name, "tip"));
    EXPECT_TRUE(r.ok()) << run.output;
    if (!r.ok()) return {0.0, 0.0, 0.0};
    const int last = r.steps() - 1;
    return {r.displacement(node(c.nx, 1), 0, last), r.displacement(node(c.nx, 1), 1, last),
            r.displacement(node(c.nx, 1), 2, last)};
}

}  // namespace

TEST(FourNodeShellsValidation, NonlinearStripUnderALargeTipLoadAsCalculix) {
    // A strip 10 x 1, t 0.1, E 1.2e6, nu 0 of 20 x 2 shells under a tip load
    // P = 2 kept vertical (P L^2 / EI = 2): CalculiX's S4 shells with NLGEOM
    // on the same mesh (bench/elements/four_node_shells_vs_calculix.py) move
    // the tip by u = -1.604821, w = -4.931575 (the elastica: -1.606, -4.935).
    Cantilever c;
    c.name = "nldkgq_strip";
    c.materials = "add section # 1 type Elastic_Membrane_Plate elastic_modulus = 1.2e6*Pa poisson_ratio = 0 "
                  "thickness = 0.1*m mass_density = 0*kg/m^3;\n";
    c.element = "4NodeShell_NLDKGQ with nodes (%a, %b, %c, %d) section_number = 1";
    c.L = 10.0, c.b = 1.0, c.nx = 20, c.steps = 50, c.load = -2.0;
    c.algorithm = "define convergence test Norm_Unbalance tolerance = 1e-8 maximum_iterations = 100 "
                  "verbose_level = 0;\ndefine algorithm Newton;\n";
    const auto u = tipDisplacement(c);
    EXPECT_NEAR(u[2] / -4.931575, 1.0, 0.02) << "tip deflection " << u[2];
    EXPECT_NEAR(u[0] / -1.604821, 1.0, 0.02) << "tip shortening " << u[0];
}

TEST(FourNodeShellsValidation, PlaneStressCantileverAsCalculix) {
    // A wall 4 x 0.5, t 0.2, E 30 GPa, nu 0.2 of 16 x 2 quadrilaterals under
    // a tip shear of 10 kN: CalculiX's CPS4 elements on the same mesh give a
    // tip deflection of -0.00307664 (a bilinear element of full integration
    // written out by hand, -0.0030861; beam theory with shear, -0.00345).
    Cantilever c;
    c.name = "quad_wall";
    c.materials = "add material # 1 type PlasticDamageConcretePlaneStress elastic_modulus = 30*GPa poisson_ratio = 0.2 "
                  "tensile_yield_strength = 1e20*Pa compressive_yield_strength = 1e20*Pa plastic_deformation_rate = 0.4 "
                  "damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;\n";
    c.element = "ElasticFourNodeQuad with nodes (%a, %b, %c, %d) use material # 1 thickness = 0.2*m";
    c.L = 4.0, c.b = 0.5, c.nx = 16, c.ndf = 3, c.component = "Fy", c.load = -10e3;
    const auto u = tipDisplacement(c);
    EXPECT_NEAR(u[1] / -0.00307664, 1.0, 0.02) << "tip deflection " << u[1];
}

TEST(FourNodeShellsValidation, LayeredConcreteStripRollsUpUnderAnEndMomentInAnyStepCount) {
    // A strip L = 1, b = 0.1 of 20 x 1 NLDKGQ shells, t = 0.01 in ten layers
    // of plastic-damage concrete (E 200 GPa, nu 0, strengths far above the
    // stresses: elastic), clamped at x = 0, under the end moment
    // M = EI pi / (2 L), EI = E b t^3 / 12 (1 - 1/100: the layers' own
    // inertia is left out, 0.99 of it). The elastica under an end moment is
    // a circle of radius EI / M: the tip turns by pi / 2 and moves to
    // x = w = 2 L / pi. With nu = 0 each layer's in-plane shear stress is
    // round-off beside its normal stress, where the principal angle is taken
    // as 0: the layer's shear stiffness vanished from its tangent there, and
    // 100 steps stopped at a load factor of 0.04 ("pivot vanishes"). The
    // shells' answer itself moves with the step count (an elastic section
    // too: 20 steps end 3% short of the circle, 60 and 100 within 1%).
    const double pi = std::acos(-1.0), EI = 0.99 * 200e9 * 0.1 * 1e-6 / 12.0;
    for (int steps : {60, 100}) {
        SCOPED_TRACE(steps);
        std::ostringstream s;
        s << "model name \"roll\";\nnew loading stage \"s\";\n"
             "add material No 2 type PlasticDamageConcretePlaneStress elastic_modulus = 200*GPa poisson_ratio = 0.0 "
             "tensile_yield_strength = 3000*MPa compressive_yield_strength = 30000*MPa plastic_deformation_rate = 0.4 "
             "damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;\n"
             "add section No 1 type LayeredShellFiber number_of_layers = 10 thickness_array = \"1 1 1 1 1 1 1 1 1 1\" "
             "with material No \"2 2 2 2 2 2 2 2 2 2\" thickness_scale_unit = 1*mm outofplane_shear_modulus = 76.9*GPa;\n";
        for (int i = 0; i <= 20; ++i)
            s << "add node No " << 1 + i << " at (" << exact(0.05 * i) << "*m, 0*m, 0*m) with 6 dofs;\n"
              << "add node No " << 101 + i << " at (" << exact(0.05 * i) << "*m, 0.1*m, 0*m) with 6 dofs;\n";
        for (int i = 1; i <= 20; ++i)
            s << "add element No " << i << " type 4NodeShell_NLDKGQ with nodes (" << i << ", " << i + 1 << ", "
              << 101 + i << ", " << 100 + i << ") section_number = 1;\n";
        s << "fix node No 1 dofs all;\nfix node No 101 dofs all;\n"
          << "add load No 1 to node No 21 type linear My = " << exact(-EI * pi / 4.0) << "*N*m;\n"
          << "add load No 2 to node No 121 type linear My = " << exact(-EI * pi / 4.0) << "*N*m;\n"
          << "define load factor increment " << exact(1.0 / steps) << ";\n"
          << "define convergence test Norm_Displacement_Increment tolerance = 1e-9 maximum_iterations = 50 "
             "verbose_level = 0;\n"
             "define algorithm Newton;\ndefine solver UMFPack;\n"
          << "simulate " << steps << " steps using static algorithm;\nbye;\n";
        const std::string name = "layered_concrete_roll_" + std::to_string(steps);
        const VeskRun run = runVesk(name, s.str());
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("roll", "s"));
        ASSERT_TRUE(r.ok()) << run.output;
        ASSERT_EQ(r.steps(), steps + 1);  // the start and every step
        // 20 shells along the arc: within 1.5% of the circle.
        EXPECT_NEAR(1.0 + r.displacement(21, 0), 2.0 / pi, 0.015 * 2.0 / pi);
        EXPECT_NEAR(r.displacement(21, 2), 2.0 / pi, 0.015 * 2.0 / pi);
        EXPECT_NEAR(-r.displacement(21, 4), pi / 2.0, 0.015 * pi / 2.0);
    }
}

TEST(FourNodeShellsValidation, AStepWithoutConvergenceCheckCommitsTheStateOfItsDisplacements) {
    // A strip L = 1, b = 0.1, t = 0.01 of 10 x 1 shells (E 200 GPa, nu 0),
    // clamped at x = 0, under P = 1 N at its tip: w = P L^3 / (3 E I) =
    // 2e-4 m, EI = E b t^3 / 12. A run with the algorithm that checks no
    // convergence solves once and commits without forming the forces of the
    // displacements it reached; the element must commit the strains of those
    // displacements. The next stage removes the load and comes to rest by
    // Newton's iteration: an elastic strip without a load is back at w = 0.
    // Before, the nonlinear shell, whose strains grow by increments, kept
    // those of the state formed before the last solve (zero after one static
    // step), so that it stayed at the full 2e-4 m without its load, and a
    // transient run of it lagged by a step.
    const double EI = 200e9 * 0.1 * 1e-6 / 12.0, w = 1.0 / (3.0 * EI);
    for (const ShellClass& c : shellClasses)
        for (const bool transient : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (transient ? ", transient" : ", static"));
            std::ostringstream s;
            s << "model name \"strip\";\nnew loading stage \"load\";\n";
            if (c.section)
                s << "add section No 1 type Elastic_Membrane_Plate elastic_modulus = 200*GPa poisson_ratio = 0 "
                     "thickness = 0.01*m mass_density = 7850*kg/m^3;\n";
            else
                s << "add material No 1 type linear_elastic_isotropic_3d mass_density = 7850*kg/m^3 "
                     "elastic_modulus = 200*GPa poisson_ratio = 0;\n";
            for (int i = 0; i <= 10; ++i)
                s << "add node No " << 1 + i << " at (" << exact(0.1 * i) << "*m, 0*m, 0*m) with 6 dofs;\n"
                  << "add node No " << 101 + i << " at (" << exact(0.1 * i) << "*m, 0.1*m, 0*m) with 6 dofs;\n";
            for (int i = 1; i <= 10; ++i)
                s << "add element No " << i << " type " << c.type << " with nodes (" << i << ", " << i + 1 << ", "
                  << 101 + i << ", " << 100 + i << ") "
                  << (c.section ? "section_number = 1" : "use material No 1 thickness = 0.01*m") << ";\n";
            s << "fix node No 1 dofs all;\nfix node No 101 dofs all;\n"
                 "add load No 1 to node No 11 type linear Fz = 0.5*N;\n"
                 "add load No 2 to node No 111 type linear Fz = 0.5*N;\n"
                 "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n";
            if (transient)
                s << "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                     "simulate 4 steps using transient algorithm time_step = 0.01*s;\n";
            else
                s << "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n";
            // The nonlinear shell forms its strains from differences of its
            // nodes' positions, whose round-off leaves an unbalance of about
            // 5e-8 N on this strip (membrane stiffness E t b / h = 2e9 N/m):
            // 1e-6 N of the 1 N load is the floor the test can ask for.
            s << "new loading stage \"unload\";\nremove load No 1;\nremove load No 2;\n"
                 "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;\n"
                 "define algorithm Newton;\ndefine solver UMFPack;\ndefine load factor increment 1;\n"
                 "simulate 1 steps using static algorithm;\nbye;\n";
            const VeskRun run = runVesk(std::string("no_check_commit_") + c.name + (transient ? "_dyn" : "_static"),
                                        s.str());
            ASSERT_EQ(run.status, 0) << run.output;
            const StageResults loaded(run.resultFile("strip", "load"));
            const StageResults unloaded(run.resultFile("strip", "unload"));
            ASSERT_TRUE(loaded.ok() && unloaded.ok()) << run.output;
            const int last = loaded.steps() - 1;
            if (!transient) {
                EXPECT_NEAR(loaded.displacement(11, 2, last) / w, 1.0, 0.02);
            }
            // The transient strip, under the force growing from 0 N at t = 0 to
            // 0.04 N at 0.04 s, has moved (about 0.02 w).
            EXPECT_GT(std::abs(loaded.displacement(11, 2, last)), 1e-3 * w);
            EXPECT_NEAR(unloaded.displacement(11, 2) / w, 0.0, 1e-6);
            EXPECT_NEAR(unloaded.displacement(111, 2) / w, 0.0, 1e-6);
        }
}

namespace {

// A strip L = 10 along x, b = 1 (E 200 GPa, nu 0, t 0.1) of 20 cells,
// clamped at x = 0, in `steps` equal steps to the end load: 4NodeShell_NLDKGQ
// shells (20 x 1) or, for the beams, 20 beam_elastic_corotational elements
// of the same EI. The tip node's histories (shells: the corner at y = 0).
struct StripRun {
    VeskRun run;
    std::unique_ptr<StageResults> results;
    int tip = 0;
};

StripRun strip(const std::string& name, bool beams, int steps, const std::string& loads,
               const std::string& algorithm = "Newton") {
    const double L = 10.0, E = 200e9, t = 0.1;
    std::ostringstream s;
    s << "model name \"" << name << "\";\nnew loading stage \"s\";\n";
    StripRun out;
    if (beams) {
        for (int i = 0; i <= 20; ++i)
            s << "add node # " << i + 1 << " at (" << exact(L * i / 20) << "*m, 0*m, 0*m) with 6 dofs;\n";
        for (int i = 1; i <= 20; ++i)
            s << "add element # " << i << " type beam_elastic_corotational with nodes (" << i << ", " << i + 1
              << ") cross_section = 0.1*m^2 elastic_modulus = " << exact(E)
              << "*Pa shear_modulus = 80e9*Pa torsion_Jx = 1e-4*m^4 bending_Iy = " << exact(t * t * t / 12.0)
              << "*m^4 bending_Iz = 1e-2*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (0, 0, 1) "
                 "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n";
        s << "fix node # 1 dofs all;\n";
        out.tip = 21;
    } else {
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j < 2; ++j)
                s << "add node # " << 2 * i + j + 1 << " at (" << exact(L * i / 20) << "*m, " << j
                  << "*m, 0*m) with 6 dofs;\n";
        s << "add section # 1 type Elastic_Membrane_Plate elastic_modulus = " << exact(E)
          << "*Pa poisson_ratio = 0 thickness = " << exact(t) << "*m mass_density = 0*kg/m^3;\n";
        for (int i = 0; i < 20; ++i)
            s << "add element # " << i + 1 << " type 4NodeShell_NLDKGQ with nodes (" << 2 * i + 1 << ", "
              << 2 * i + 3 << ", " << 2 * i + 4 << ", " << 2 * i + 2 << ") section_number = 1;\n";
        s << "fix node # 1 dofs all;\nfix node # 2 dofs all;\n";
        out.tip = 41;
    }
    s << loads << "define convergence test Norm_Unbalance tolerance = 1e-4 maximum_iterations = 60 verbose_level = 0;\n"
      << "define algorithm " << algorithm << ";\ndefine solver UMFPack;\ndefine load factor increment "
      << exact(1.0 / steps)
      << ";\nsimulate " << steps << " steps using static algorithm;\nbye;\n";
    out.run = runVesk(name, s.str());
    out.results = std::make_unique<StageResults>(out.run.resultFile(name, "s"));
    return out;
}

}  // namespace

TEST(FourNodeShellsValidation, NonlinearShellsAndBeamsMeetTheElasticaAtEveryStepCount) {
    // The strip under a tip load kept vertical, grown to P L^2 / EI = 10
    // (EI = E b t^3 / 12, split over the shells' two tip nodes), against
    // the elastica by elliptic integrals (sqrt(alpha) = K(k) - F(phi1, k),
    // k^2 = (1 + sin phi0) / 2, sin phi1 = 1 / (sqrt 2 k), with the tip's
    // x = L sqrt(2 sin phi0 / alpha) and deflection
    // L (1 - 2 (E(k) - E(phi1, k)) / sqrt(alpha))): shortening / L,
    // deflection / L and tip rotation. The shells' strains took each step's
    // rigid turn as a stretch of about dphi^2 / 2, so that the answer moved
    // with the step: +15.7 % at alpha = 2 in 20 steps, stops between alpha
    // = 6 and 9 at every step count.
    struct Point {
        double alpha, shortening, deflection, rotation;
    };
    const Point elastica[] = {{2.0, 0.1606417, 0.4934575, 0.7817498},
                              {5.0, 0.3876284, 0.7137915, 1.2153681},
                              {10.0, 0.5549956, 0.8106090, 1.4302855}};
    const double L = 10.0, EI = 200e9 * 1e-3 / 12.0, P = 10.0 * EI / (L * L);
    for (const bool beams : {false, true})
        for (const int steps : {10, 40}) {
            const std::string name = std::string(beams ? "beam" : "shell") + "_elastica_" + std::to_string(steps);
            SCOPED_TRACE(name);
            const std::string loads =
                beams ? "add load # 1 to node # 21 type linear Fz = " + exact(-P) + "*N;\n"
                      : "add load # 1 to node # 41 type linear Fz = " + exact(-0.5 * P) +
                            "*N;\nadd load # 2 to node # 42 type linear Fz = " + exact(-0.5 * P) + "*N;\n";
            const StripRun r = strip(name, beams, steps, loads);
            ASSERT_EQ(r.run.status, 0) << r.run.output;
            ASSERT_TRUE(r.results->ok()) << r.run.output;
            ASSERT_EQ(r.results->steps(), steps + 1);
            for (const Point& p : elastica) {
                const int step = static_cast<int>(std::lround(p.alpha / 10.0 * steps));
                SCOPED_TRACE(p.alpha);
                EXPECT_NEAR(-r.results->displacement(r.tip, 0, step) / L, p.shortening, 2e-3 * p.shortening);
                EXPECT_NEAR(-r.results->displacement(r.tip, 2, step) / L, p.deflection, 2e-3 * p.deflection);
                EXPECT_NEAR(std::fabs(r.results->displacement(r.tip, 4, step)), p.rotation, 2e-3 * p.rotation);
            }
        }
}

TEST(FourNodeShellsValidation, NonlinearShellRollsUpIntoACircleAndNamesAStepTooLarge) {
    // The strip under the end moment M = 2 pi EI / L rolls up into a circle:
    // the tip turns by 2 pi back onto the root. 20 x 1 shells with 20 or 40
    // steps; before, 7.47 and 6.84 rad, and 10 steps failed. In one step
    // Newton's iterations cannot follow: the run fails naming the shell and
    // the rotation of the step, not a missing support.
    const double pi = std::acos(-1.0), L = 10.0, EI = 200e9 * 1e-3 / 12.0, M = 2.0 * pi * EI / L;
    const std::string loads = "add load # 1 to node # 41 type linear My = " + exact(-0.5 * M) +
                              "*N*m;\nadd load # 2 to node # 42 type linear My = " + exact(-0.5 * M) + "*N*m;\n";
    for (const int steps : {20, 40}) {
        SCOPED_TRACE(steps);
        const StripRun r = strip("shell_roll_" + std::to_string(steps), false, steps, loads);
        ASSERT_EQ(r.run.status, 0) << r.run.output;
        ASSERT_TRUE(r.results->ok()) << r.run.output;
        EXPECT_NEAR(-r.results->displacement(r.tip, 4), 2.0 * pi, 1e-5 * 2.0 * pi);
        EXPECT_NEAR(r.results->displacement(r.tip, 0), -L, 1e-5 * L);
        EXPECT_NEAR(r.results->displacement(r.tip, 2), 0.0, 1e-5 * L);
        // Halfway the elements, each of its length h = L / 20 and turned
        // by pi / 20 against the next, are half a polygon of 40 sides: the
        // tip above the root at its diameter h / sin(pi / 40).
        const int half = steps / 2;
        EXPECT_NEAR(r.results->displacement(r.tip, 0, half), -L, 1e-5 * L);
        EXPECT_NEAR(r.results->displacement(r.tip, 2, half), L / 20.0 / std::sin(pi / 40.0), 1e-5 * L);
    }
    const StripRun once = strip("shell_roll_1", false, 1, loads);
    EXPECT_NE(once.run.status, 0);
    EXPECT_NE(once.run.output.find("(4NodeShell_NLDKGQ) turns through"), std::string::npos) << once.run.output;
    EXPECT_NE(once.run.output.find("rad in this step"), std::string::npos) << once.run.output;
    EXPECT_NE(once.run.output.find("smaller steps"), std::string::npos) << once.run.output;
    EXPECT_EQ(once.run.output.find("The model is a mechanism there, or nothing holds that DOF"), std::string::npos)
        << once.run.output;
    // In 10 steps Newton's full increments turn the shells too far, and the
    // failure names the line search, which rolls the strip up in those 10
    // steps; where the line search fails too (one step: its iterations
    // stall) it is not named again.
    const std::string lineSearch = "with define algorithm NewtonLineSearch; each increment";
    const StripRun ten = strip("shell_roll_10", false, 10, loads);
    EXPECT_NE(ten.run.status, 0);
    EXPECT_NE(ten.run.output.find(lineSearch), std::string::npos) << ten.run.output;
    const StripRun searched = strip("shell_roll_10_searched", false, 10, loads, "NewtonLineSearch");
    ASSERT_EQ(searched.run.status, 0) << searched.run.output;
    ASSERT_TRUE(searched.results->ok()) << searched.run.output;
    EXPECT_NEAR(-searched.results->displacement(searched.tip, 4), 2.0 * pi, 1e-5 * 2.0 * pi);
    EXPECT_NEAR(searched.results->displacement(searched.tip, 0), -L, 1e-5 * L);
    EXPECT_NEAR(searched.results->displacement(searched.tip, 2), 0.0, 1e-5 * L);
    const StripRun searchedOnce = strip("shell_roll_1_searched", false, 1, loads, "NewtonLineSearch");
    EXPECT_NE(searchedOnce.run.status, 0);
    EXPECT_EQ(searchedOnce.run.output.find(lineSearch), std::string::npos) << searchedOnce.run.output;
}
