// A model with one brick of every eight-, twenty-, twenty-seven- and
// variable-node class, saved after a
// stage of transient steps and restarted in another run, gives the same next
// steps as the run that goes on without the restart: each class writes a
// restart record that brings back its loads, its stored stiffness and mass
// and its materials' state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

// Natural coordinates of the 27 node positions, in the bricks' node order:
// corners, mid-sides, centre, face centres.
const int kNatural[27][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1},
                             {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},  {0, -1, 1},  {1, 0, 1},   {0, 1, -1},  {-1, 0, -1},
                             {0, -1, -1}, {1, 0, -1},  {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0},  {0, 0, 0},
                             {0, 1, 0},   {-1, 0, 0},  {0, -1, 0},  {1, 0, 0},   {0, 0, 1},   {0, 0, -1}};

// The variable-node cube: the twenty-node positions and the centre of the
// upper face.
bool variablePresent(int a) { return a < 20 || a == 25; }

// One cube (tags first + 1 up, side 1 m, its lower face at z = 0, shifted
// along x) carrying one brick of each class of a node set on the same nodes
// (element tags element + 0 to element + 6): together they are stable even
// where a class alone is not (one Gauss point). `type` is the statement's
// type word, `positions` the node positions it lists; the variable-node
// bricks (type 8_27_NodeBrick) list 0 where variablePresent says no. The
// lower face is fixed and the upper nodes are pushed sideways and down.
void writeCube(std::ostream& s, const std::string& type, int positions, int first, int element, double shift) {
    const bool variable = type == "8_27_NodeBrick";
    auto present = [&](int a) { return !variable || variablePresent(a); };
    for (int a = 0; a < positions; ++a)
        if (present(a))
            s << "add node # " << first + a + 1 << " at (" << shift + 0.5 * (1 + kNatural[a][0]) << "*m, "
              << 0.5 * (1 + kNatural[a][1]) << "*m, " << 0.5 * (1 + kNatural[a][2]) << "*m) with 3 dofs;\n";
    std::ostringstream list;
    for (int a = 0; a < positions; ++a) list << (a ? ", " : "") << (present(a) ? first + a + 1 : 0);
    s << "add element # " << element << " type " << type << " with nodes (" << list.str() << ") use material # 1;\n";
    for (int k = 1; k <= 6; ++k)
        s << "add element # " << element + k << " type " << type << " using " << k
          << " Gauss points each direction with nodes (" << list.str() << ") use material # 1;\n";
    for (int a = 0; a < positions; ++a) {
        if (!present(a)) continue;
        if (kNatural[a][2] < 0) s << "fix node # " << first + a + 1 << " dofs ux uy uz;\n";
        if (kNatural[a][2] > 0) {
            const int load = 3 * (first + a);
            s << "add load # " << load + 1 << " to node # " << first + a + 1 << " type linear Fx = " << 20 + a
              << "*kN;\nadd load # " << load + 2 << " to node # " << first + a + 1 << " type linear Fy = "
              << 5 * a - 30 << "*kN;\nadd load # " << load + 3 << " to node # " << first + a + 1
              << " type linear Fz = " << -40 - 3 * a << "*kN;\n";
        }
    }
}

const char* kSteps =
    "define algorithm With_no_convergence_check;\n"
    "define solver UMFPack;\n"
    "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
    "simulate 3 steps using transient algorithm time_step = 0.002*s;\n";

}  // namespace

TEST(BrickRestart, EveryClassRestartsAndGivesTheSameNextSteps) {
    std::ostringstream model;
    model << "model name \"bricks\";\nnew loading stage \"one\";\n"
             "add material # 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 "
             "elastic_modulus = 50*MPa poisson_ratio = 0.3;\n";
    writeCube(model, "8NodeBrick", 8, 0, 1, 0.0);
    writeCube(model, "20NodeBrick", 20, 100, 11, 3.0);
    writeCube(model, "27NodeBrick", 27, 200, 21, 6.0);
    writeCube(model, "8_27_NodeBrick", 27, 300, 31, 9.0);
    model << kSteps << "save model;\n";
    const std::string stageTwo = std::string("new loading stage \"two\";\n") + kSteps + "bye;\n";

    const VeskRun straight = runVesk("brick_restart_straight", model.str() + stageTwo);
    ASSERT_EQ(straight.status, 0) << straight.output;
    std::string saved;
    for (const auto& entry : std::filesystem::directory_iterator(straight.folder))
        if (entry.path().string().ends_with("_RESTART.vesk")) saved = entry.path().string();
    ASSERT_FALSE(saved.empty()) << straight.output;

    const VeskRun restarted =
        runVesk("brick_restart_again", "restart model using file \"" + saved + "\";\n" + stageTwo);
    ASSERT_EQ(restarted.status, 0) << restarted.output;

    const StageResults a(straight.resultFile("bricks", "two")), b(restarted.resultFile("bricks", "two"));
    ASSERT_TRUE(a.ok()) << straight.output;
    ASSERT_TRUE(b.ok()) << restarted.output;
    ASSERT_EQ(a.steps(), b.steps());
    double largest = 0.0;
    for (int node : {5, 101, 103, 109, 117, 226, 326})  // upper nodes move; the others are fixed
        for (int d = 0; d < 3; ++d) largest = std::max(largest, std::fabs(a.displacement(node, d)));
    ASSERT_GT(largest, 1e-6);
    const int positions[4] = {8, 20, 27, 27};
    for (int set = 0; set < 4; ++set)
        for (int position = 0; position < positions[set]; ++position) {
            if (set == 3 && !variablePresent(position)) continue;
            const int n = 100 * set + position + 1;
            for (int d = 0; d < 3; ++d)
                for (int step = 0; step < a.steps(); ++step)
                    EXPECT_NEAR(b.displacement(n, d, step), a.displacement(n, d, step), 1e-6 * largest)
                        << "node " << n << " dof " << d << " step " << step;
        }
    // The stresses of the first and last Gauss point of every element.
    const int points[6] = {1, 8, 27, 64, 125, 216};
    for (int set : {0, 10, 20, 30})
        for (int k = 0; k <= 6; ++k) {
            const int element = set + 1 + k;
            const int last = (k == 0 ? (set ? 27 : 8) : points[k - 1]) - 1;
            for (int g : {0, last})
                for (int c = 0; c < 6; ++c) {
                    const double sa = a.stress(element, g, c), sb = b.stress(element, g, c);
                    EXPECT_NEAR(sb, sa, 1e-5 * std::max(1.0, std::fabs(sa))) << "element " << element << " point " << g;
                }
        }
}
