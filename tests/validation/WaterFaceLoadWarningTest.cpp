// What a transient stage is told at its start of fluid bricks whose faces
// move with something other than the water but carry no load that lets the
// water's pressure answer that motion, and of deforming-motion loads whose
// face nodes have no imposed motion. The model: water 2 m deep and 2 m long,
// 1 m wide, in 2 x 2 fluid bricks (101 and 102 at the bottom, 103 and 104
// above; 101 and 103 at the wall x = 0), its displacements held but at the
// wall, its pressure zero at the surface. What stands at x = 0 varies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr int nx = 2, nz = 2;
int fluid(int i, int j, int k) { return 100 + i + (nx + 1) * j + (nx + 1) * 2 * k; }
int solid(int i, int j, int k) { return 1 + i + 2 * j + 4 * k; }
constexpr int master = 2;  // solid(1, 0, 0), the wall's node at the origin

enum class Wall {
    Solid,        // solid bricks behind x = 0, every node moving with node 2 in x; the fluid tied to it in x
    LumpedMass,   // the fluid's wall nodes tied in x to a node of no element that carries the wall's mass
    FluidSeam,    // fluid bricks behind x = 0 with nodes of their own, tied to the water's in every DOF
    Imposed,      // imposed motions in x on the fluid's wall nodes
    ImposedAlong, // imposed motions in z, along the wall's face, the fluid's wall nodes held in x
};

// Face nodes of the wall face of brick 101 + 2 k, and of the far end face
// (x = L) of brick 102 + 2 k, in face order.
std::string wallFace(int k)
{
    std::ostringstream s;
    s << "(" << fluid(0, 0, k) << ", " << fluid(0, 1, k) << ", " << fluid(0, 1, k + 1) << ", " << fluid(0, 0, k + 1)
      << ")";
    return s.str();
}
std::string farFace(int k)
{
    std::ostringstream s;
    s << "(" << fluid(nx, 0, k) << ", " << fluid(nx, 1, k) << ", " << fluid(nx, 1, k + 1) << ", "
      << fluid(nx, 0, k + 1) << ")";
    return s.str();
}

const std::string pieces = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-4 "
                           "maximum_iterations = 20;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                           "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";

// heldWallNode: a fluid node on the wall held in x in place of its motion.
std::string script(Wall wall, const std::string& loads, const std::string& runs, int heldWallNode = 0)
{
    std::ostringstream s;
    s << "model name \"water\";\nnew loading stage \"shake\";\n";
    const bool tiedToNode = wall == Wall::Solid || wall == Wall::LumpedMass;
    if (wall == Wall::Solid || wall == Wall::FluidSeam) {
        const int dofs = wall == Wall::Solid ? 3 : 4;
        for (int k = 0; k <= nz; ++k)
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    s << "add node No " << solid(i, j, k) << " at (" << i - 1 << "*m, " << j << "*m, " << k
                      << "*m) with " << dofs << " dofs;\n";
        if (wall == Wall::Solid)
            s << "add material No 1 type linear_elastic_isotropic_3d mass_density = 2400*kg/m^3 "
                 "elastic_modulus = 30*GPa poisson_ratio = 0.0;\n";
        for (int k = 0; k < nz; ++k) {
            s << "add element No " << k + 1 << " type "
              << (wall == Wall::Solid ? "8NodeBrick" : "8NodeBrick_fluid_incompressible_up") << " with nodes ("
              << solid(1, 1, k + 1) << ", " << solid(0, 1, k + 1) << ", " << solid(0, 0, k + 1) << ", "
              << solid(1, 0, k + 1) << ", " << solid(1, 1, k) << ", " << solid(0, 1, k) << ", " << solid(0, 0, k)
              << ", " << solid(1, 0, k) << ")"
              << (wall == Wall::Solid ? " use material No 1" : " rho_w = 1000*kg/m^3 rho_a = 1.2*kg/m^3 alpha = 1")
              << ";\n";
        }
        for (int n = 1; n <= 4 * (nz + 1); ++n) {
            if (wall == Wall::Solid) {
                s << "fix node No " << n << " dofs uy uz;\n";
                if (n != master)
                    s << "add constraint equal_dof with master node No " << master << " and slave node No " << n
                      << " dof to constrain ux;\n";
            } else {
                s << "fix node No " << n << " dofs ux uy uz;\n";
            }
        }
    }
    if (wall == Wall::LumpedMass)
        s << "add node No " << master << " at (-1*m, 0*m, 0*m) with 3 dofs;\nfix node No " << master
          << " dofs uy uz;\nadd mass to node No " << master << " mx = 24000*kg my = 24000*kg mz = 24000*kg;\n";
    if (tiedToNode)
        s << "add node No 9000 at (-2*m, 0*m, 0*m) with 3 dofs;\nfix node No 9000 dofs ux uy uz;\n"
             "add material No 2 type uniaxial_elastic elastic_modulus = 2e7*Pa viscoelastic_modulus = 0*Pa*s;\n"
             "add element No 9000 type truss with nodes (9000, "
          << master << ") use material No 2 cross_section = 1*m^2 mass_density = 0*kg/m^3;\n";
    int motion = 1;
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i <= nx; ++i) {
                const int n = fluid(i, j, k);
                s << "add node No " << n << " at (" << i << "*m, " << j << "*m, " << k << "*m) with 4 dofs;\n";
                if (i > 0)
                    s << "fix node No " << n << " dofs ux uy uz;\n";
                else if (tiedToNode)
                    s << "fix node No " << n << " dofs uy uz;\nadd constraint equal_dof with master node No "
                      << master << " and slave node No " << n << " dof to constrain ux;\n";
                else if (wall == Wall::FluidSeam)
                    s << "add constraint equal_dof with master node No " << solid(1, j, k) << " and slave node No "
                      << n << " dof to constrain ux uy uz p;\n";
                else if (n == heldWallNode)
                    s << "fix node No " << n << " dofs ux uy uz;\n";
                else {
                    const bool along = wall == Wall::ImposedAlong;
                    s << "fix node No " << n << (along ? " dofs ux uy;\n" : " dofs uy uz;\n")
                      << "add imposed motion No " << 500 + motion++ << " to node No " << n
                      << (along ? " dof uz" : " dof ux")
                      << " time_step = 0.01*s displacement_scale_unit = 1*m displacement_file = \"d.txt\" "
                         "velocity_scale_unit = 1*m/s velocity_file = \"v.txt\" acceleration_scale_unit = 1*m/s^2 "
                         "acceleration_file = \"a.txt\";\n";
                }
                if (k == nz)
                    s << "fix node No " << n << " dofs p;\n";
            }
    for (int k = 0; k < nz; ++k)
        for (int i = 0; i < nx; ++i)
            s << "add element No " << 101 + i + nx * k
              << " type 8NodeBrick_fluid_incompressible_up with nodes (" << fluid(i + 1, 1, k + 1) << ", "
              << fluid(i, 1, k + 1) << ", " << fluid(i, 0, k + 1) << ", " << fluid(i + 1, 0, k + 1) << ", "
              << fluid(i + 1, 1, k) << ", " << fluid(i, 1, k) << ", " << fluid(i, 0, k) << ", " << fluid(i + 1, 0, k)
              << ") rho_w = 1000*kg/m^3 rho_a = 1.2*kg/m^3 alpha = 1;\n";
    if (tiedToNode)
        s << "add load No 1 to node No " << master
          << " type path_series Fx = 1e5*N time_step = 0.01*s series_file = \"ones.txt\";\n";
    s << loads << pieces << runs << "bye;\n";
    return s.str();
}

const std::string shake = "simulate 3 steps using transient algorithm time_step = 0.01*s;\n";

// A constant acceleration of 1 m/s^2 from rest.
const std::vector<InputFile> files = {{"a.txt", "1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n"},
                                      {"v.txt", "0\n0.01\n0.02\n0.03\n0.04\n0.05\n0.06\n0.07\n0.08\n0.09\n"},
                                      {"d.txt", "0\n5e-05\n0.0002\n0.00045\n0.0008\n0.00125\n0.0018\n0.00245\n"
                                                "0.0032\n0.00405\n"},
                                      {"ones.txt", "1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n"}};

std::string interfaceLoad(int number, int k)
{
    return "add solid fluid interface load No " + std::to_string(number) + " to element No " +
           std::to_string(101 + nx * k) + " with nodes " + wallFace(k) + ";\n";
}
std::string deformingMotion(int number, int element, const std::string& face)
{
    return "add load No " + std::to_string(number) + " to element No " + std::to_string(element) +
           " type fluid surface deforming motion at nodes " + face + ";\n";
}

const char* const withSolid = "whose nodes move with solid elements (shared with them or tied to them) but carry no "
                              "solid fluid interface load";
const char* const withMotions = "whose nodes move with imposed motions but carry no fluid surface deforming motion "
                                "load";
const char* const withoutMotion = "WARNING: the fluid surface deforming motion load";

struct Case {
    const char* name;
    Wall wall;
    std::string loads;
    std::vector<std::string> told;
    std::vector<std::string> notTold;
    // The statement a warning gives up to its face nodes, and the face (in
    // any order), or nothing.
    std::string statement = "";
    std::string face = "";
};

// The numbers of a list "(a, b, c, d)" at the start of text, sorted.
std::vector<int> sortedList(const std::string& text)
{
    std::vector<int> numbers;
    std::istringstream in(text);
    char mark = 0;
    in >> mark;
    for (int n; mark != ')' && in >> n >> mark;)
        numbers.push_back(n);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void check(const Case& c)
{
    SCOPED_TRACE(c.name);
    const VeskRun run = runVesk(std::string("water_faces_") + c.name, script(c.wall, c.loads, shake), files);
    EXPECT_EQ(run.status, 0) << run.output;
    for (const std::string& text : c.told)
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    for (const std::string& text : c.notTold)
        EXPECT_EQ(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    if (!c.statement.empty()) {
        const auto at = run.output.find(c.statement);
        ASSERT_NE(at, std::string::npos) << c.statement << "\n" << run.output;
        EXPECT_EQ(sortedList(run.output.substr(at + c.statement.size())), sortedList(c.face)) << run.output;
    }
    // The face loads read a motion, not a force growing with time.
    EXPECT_EQ(run.output.find("is added in this transient stage"), std::string::npos) << run.output;
}

TEST(WaterFaceLoads, FacesMovingWithoutTheLoadThatMovesTheWaterAreNamedWithTheStatement)
{
    const std::string bothInterfaces = interfaceLoad(11, 0) + interfaceLoad(12, 1);
    const std::string bothDeforming = deformingMotion(11, 101, wallFace(0)) + deformingMotion(12, 103, wallFace(1));
    // Load numbers in use: 1, and 501 to 506 for the motions; the first free is 507.
    const Case cases[] = {
        {"solid_wall", Wall::Solid, "",
         {std::string("WARNING: fluid bricks 101 and 103 have faces ") + withSolid,
          "the wall carries only the mass of the fluid bricks beside it, not the water's added mass",
          "; and likewise for the others."},
         {withMotions, withoutMotion},
         "Load each such face: add solid fluid interface load No 2 to element No 101 with nodes ",
         wallFace(0)},
        // The statement the warning gives, added, takes its brick off the list.
        {"solid_wall_one_loaded", Wall::Solid, "add solid fluid interface load No 2 to element No 101 with nodes " +
                                                   wallFace(0) + ";\n",
         {std::string("WARNING: fluid brick 103 has a face ") + withSolid},
         {"bricks 101", "likewise"},
         "add solid fluid interface load No 3 to element No 103 with nodes ",
         wallFace(1)},
        {"solid_wall_loaded", Wall::Solid, bothInterfaces, {}, {withSolid, withMotions, withoutMotion}},
        {"lumped_mass_wall", Wall::LumpedMass, "",
         {std::string("WARNING: fluid bricks 101 and 103 have faces ") + withSolid}, {withMotions}},
        {"lumped_mass_wall_loaded", Wall::LumpedMass, bothInterfaces, {}, {withSolid, withMotions}},
        // Water tied to water is one body of water.
        {"fluid_seam", Wall::FluidSeam, "", {}, {withSolid, withMotions}},
        {"moved_wall", Wall::Imposed, "",
         {std::string("WARNING: fluid bricks 101 and 103 have faces ") + withMotions,
          "the moving wall makes no pressure in the water", "; and likewise for the others."},
         {withSolid, withoutMotion},
         "add load No 507 to element No 101 type fluid surface deforming motion at nodes ",
         wallFace(0)},
        {"moved_wall_loaded", Wall::Imposed, bothDeforming, {}, {withSolid, withMotions, withoutMotion}},
        // The interface load follows imposed motions too.
        {"moved_wall_interface_loads", Wall::Imposed, bothInterfaces, {}, {withSolid, withMotions}},
        // A wall moving along its own face pushes no water.
        {"moved_along_the_wall", Wall::ImposedAlong, "", {}, {withSolid, withMotions}},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(WaterFaceLoads, DeformingMotionsOnNodesWithoutImposedMotionsAreNamed)
{
    const Case cases[] = {
        // The far end is held: the load on it does nothing at all.
        {"held_far_end", Wall::Imposed,
         deformingMotion(11, 101, wallFace(0)) + deformingMotion(12, 103, wallFace(1)) +
             deformingMotion(13, 102, farFace(0)),
         {"WARNING: the fluid surface deforming motion load No 13 acts on a face none of whose nodes has an imposed "
          "motion, so it adds no pressure at all (nodes without an imposed motion: " +
              std::to_string(fluid(nx, 0, 0)),
          "a face at rest needs no load."},
         {"load No 11", "load No 12", "tied to", withMotions}},
        // The wall's foot: two nodes move with the wall, two are held, which
        // the load rightly takes at rest.
        {"wall_foot", Wall::Imposed,
         deformingMotion(11, 101, wallFace(0)) + deformingMotion(12, 103, wallFace(1)) +
             deformingMotion(13, 101,
                             "(" + std::to_string(fluid(0, 0, 0)) + ", " + std::to_string(fluid(1, 0, 0)) + ", " +
                                 std::to_string(fluid(1, 1, 0)) + ", " + std::to_string(fluid(0, 1, 0)) + ")"),
         {},
         {withoutMotion, withMotions}},
        // A wall tied to a solid moves without imposed motions: the load
        // that follows it is the interface load.
        {"tied_wall", Wall::Solid, deformingMotion(11, 101, wallFace(0)) + deformingMotion(12, 103, wallFace(1)),
         {"WARNING: the fluid surface deforming motion loads No 11 and 12 act on faces none of whose nodes has an "
          "imposed motion, so they add no pressure at all",
          "takes add solid fluid interface load in its place"},
         {withSolid}},
    };
    for (const Case& c : cases)
        check(c);
}

// Once a stage, when it starts: two runs of the stage tell it once, a new
// stage again.
TEST(WaterFaceLoads, TheWarningComesOnceAStage)
{
    const std::string runs = shake + shake + "new loading stage \"more\";\n" + pieces + shake;
    const VeskRun run = runVesk("water_faces_stages", script(Wall::Solid, "", runs), files);
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::size_t> at;
    for (auto p = run.output.find(withSolid); p != std::string::npos; p = run.output.find(withSolid, p + 1))
        at.push_back(p);
    ASSERT_EQ(at.size(), 2u) << run.output;
    const auto secondStage = run.output.find("Starting new stage: more");
    EXPECT_LT(at[0], secondStage);
    EXPECT_GT(at[1], secondStage);
}

// A wall node's motion removed during a stage (the node then held) leaves
// that node at rest in the deforming motion of its face, and the face's
// other nodes moving: the water's pressure, which answers the accelerations
// of the moment, is that of a wall whose node was held from the start.
TEST(WaterFaceLoads, AMotionRemovedFromAFaceNodeLeavesThatNodeAtRest)
{
    const std::string loads = deformingMotion(11, 101, wallFace(0)) + deformingMotion(12, 103, wallFace(1));
    const int node = fluid(0, 0, 0);  // its motion is No 501
    const std::string removed = shake + "remove load No 501;\nfix node No " + std::to_string(node) + " dofs ux;\n" + shake;
    const VeskRun moved = runVesk("water_faces_motion_removed", script(Wall::Imposed, loads, removed), files);
    const VeskRun held = runVesk("water_faces_node_held", script(Wall::Imposed, loads, shake + shake, node), files);
    const VeskRun all = runVesk("water_faces_all_moving", script(Wall::Imposed, loads, shake + shake), files);
    for (const VeskRun* run : {&moved, &held, &all}) {
        ASSERT_EQ(run->status, 0) << run->output;
        EXPECT_EQ(run->output.find("the step fails"), std::string::npos) << run->output;
    }
    const StageResults a(moved.resultFile("water", "shake")), b(held.resultFile("water", "shake")),
        c(all.resultFile("water", "shake"));
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < 2; ++j) {
            const int n = fluid(0, j, k);
            SCOPED_TRACE(n);
            const double p = b.displacement(n, 3);
            EXPECT_NEAR(a.displacement(n, 3), p, 1e-6 * std::fabs(p) + 1e-6);
        }
    // The held node lowers the pressure at the base: the test tells the two.
    EXPECT_LT(b.displacement(node, 3), 0.9 * c.displacement(node, 3));
}

}  // namespace

// An eigen run takes the water's added mass through the interface loads
// alone: a face that moves with a solid and carries none would leave the
// modes with the mass of the fluid bricks beside it, so the run is refused,
// naming the statement to add; a face moved by imposed motions is held in
// an eigen run and needs nothing. A load case that starts without the
// interface loads of the case before is refused the same way. (These walls
// move as one DOF, too few for an eigen run: where they are not refused for
// the water, they are for that.)
TEST(WaterFaceLoads, AnEigenRunOfWaterWhoseFacesMoveWithASolidWithoutTheLoadIsRefused)
{
    const std::string eigen = "simulate using eigen algorithm number_of_modes = 1;\n";
    const std::string bothInterfaces = interfaceLoad(11, 0) + interfaceLoad(12, 1);
    const char* const refusal = "Error: (simulate using eigen algorithm) ";
    const char* const unloaded = "but carry no solid fluid interface load, so the water's pressure would not answer "
                                 "the structure's motion";
    struct EigenCase {
        const char* name;
        Wall wall;
        std::string loads, runs;
        bool refused;
        std::string told = "";
        std::string face = "";
    };
    const EigenCase cases[] = {
        {"solid_wall", Wall::Solid, "", eigen, true,
         "fluid bricks 101 and 103 have faces whose nodes move with solid elements", wallFace(0)},
        {"solid_wall_one_loaded", Wall::Solid, interfaceLoad(11, 0), eigen, true,
         "fluid brick 103 has a face whose nodes move with solid elements", wallFace(1)},
        {"solid_wall_loaded", Wall::Solid, bothInterfaces, eigen, false},
        {"lumped_mass_wall", Wall::LumpedMass, "", eigen, true, "fluid bricks 101 and 103 have faces", wallFace(0)},
        {"lumped_mass_wall_loaded", Wall::LumpedMass, bothInterfaces, eigen, false},
        {"load_case_without_the_loads", Wall::LumpedMass, bothInterfaces,
         eigen + "new elastic loading case \"again\";\n" + eigen, true, "fluid bricks 101 and 103 have faces",
         wallFace(0)},
        {"load_case_with_the_loads", Wall::LumpedMass, bothInterfaces,
         eigen + "new elastic loading case \"again\";\n" + bothInterfaces + eigen, false},
        {"fluid_seam", Wall::FluidSeam, "", eigen, false},
        {"moved_wall", Wall::Imposed, "", eigen, false},
    };
    for (const EigenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("water_faces_eigen_") + c.name, script(c.wall, c.loads, c.runs), files);
        const auto at = run.output.find(refusal + std::string(c.told));
        if (!c.refused) {
            EXPECT_EQ(run.output.find(unloaded), std::string::npos) << run.output;
            continue;
        }
        EXPECT_NE(run.status, 0) << run.output;
        ASSERT_NE(at, std::string::npos) << run.output;
        EXPECT_NE(run.output.find(unloaded, at), std::string::npos) << run.output;
        // One refusal, for the run without the loads (a load case's first
        // run had them).
        EXPECT_EQ(run.output.find(unloaded, run.output.find(unloaded) + 1), std::string::npos) << run.output;
        const std::string statement = "add solid fluid interface load No ";
        const auto named = run.output.find(statement, at);
        ASSERT_NE(named, std::string::npos) << run.output;
        const auto nodes = run.output.find("with nodes ", named);
        ASSERT_NE(nodes, std::string::npos) << run.output;
        EXPECT_EQ(sortedList(run.output.substr(nodes + 11)), sortedList(c.face)) << run.output;
        EXPECT_EQ(run.output.find("Eigen analysis: 1 mode", at), std::string::npos) << run.output;
    }
}
