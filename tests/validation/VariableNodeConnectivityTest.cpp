// The result file's connectivity of a variable-node brick: each of the
// brick's 27 positions keeps its place (0 where the brick leaves it empty),
// and the element after it starts where Index_to_Connectivity says. A brick
// of eight corners, the mid-edge node at position 9 and the top face's centre
// at position 26, under an eight-node brick of the same family on its top
// face, for the displacement, u-p and u-p-U bricks; in the stage's file and
// in the file of check model alike. Before, the brick wrote its ten nodes
// one after another while Number_of_Nodes gave 27, so that its 27 read the
// next brick's nodes and the positions of its mid nodes were lost.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

struct Family {
    const char* name;
    const char* variable;  // the variable-node brick
    const char* eight;     // the eight-node brick of the same family
    int dofs;
    const char* material;
    const char* constants;  // after "use material No 1"
};

std::string script(const Family& family)
{
    // Positions 1 to 8 (the corners, top face first), 9 (the top edge from
    // 1 to 2) and 26 (the top face's centre) of the unit cube; nodes 31 to
    // 34 the top of the brick above.
    const char* const points[] = {"1*m, 1*m, 1*m", "0*m, 1*m, 1*m", "0*m, 0*m, 1*m", "1*m, 0*m, 1*m",
                                  "1*m, 1*m, 0*m", "0*m, 1*m, 0*m", "0*m, 0*m, 0*m", "1*m, 0*m, 0*m"};
    std::string s = std::string("model name \"graded\";\nnew loading stage \"one\";\n") + family.material + "\n";
    const std::string dofs = " with " + std::to_string(family.dofs) + " dofs;\n";
    for (int i = 0; i < 8; ++i)
        s += "add node No " + std::to_string(i + 1) + " at (" + points[i] + ")" + dofs;
    s += "add node No 9 at (0.5*m, 1*m, 1*m)" + dofs;
    s += "add node No 26 at (0.5*m, 0.5*m, 1*m)" + dofs;
    for (int i = 0; i < 4; ++i) {
        std::string top = points[i];
        top.replace(top.rfind("1*m"), 3, "2*m");
        s += "add node No " + std::to_string(31 + i) + " at (" + top + ")" + dofs;
    }
    s += std::string("add element No 1 type ") + family.variable +
         " with nodes (1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 26, 0) "
         "use material No 1" +
         family.constants + ";\n";
    s += std::string("add element No 2 type ") + family.eight + " with nodes (31, 32, 33, 34, 1, 2, 3, 4) use material No 1" +
         family.constants + ";\n";
    for (int node = 5; node <= 8; ++node)
        s += "fix node No " + std::to_string(node) + " dofs all;\n";
    s += "check model;\n"
         "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         "simulate 1 steps using transient algorithm time_step = 0.001*s;\nbye;\n";
    return s;
}

}  // namespace

TEST(VariableNodeConnectivity, EachPositionKeepsItsPlaceAndTheNextElementFollows)
{
    const char* const porous = " porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-9*m^3*s/kg "
                               "k_y = 1e-9*m^3*s/kg k_z = 1e-9*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa";
    const char* const elastic = "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 "
                                "elastic_modulus = 50*MPa poisson_ratio = 0.3;";
    const Family families[] = {
        {"displacement", "8_27_NodeBrick", "8NodeBrick", 3, elastic, ""},
        {"up", "8_27_NodeBrick_up", "8NodeBrick_up", 4, elastic, porous},
        {"upU", "8_27_NodeBrick_upU", "8NodeBrick_upU", 7, elastic, porous},
    };
    const std::vector<int> positions = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 26, 0};
    const std::vector<int> above = {31, 32, 33, 34, 1, 2, 3, 4};
    for (const Family& family : families) {
        const VeskRun run = runVesk(std::string("variable_node_connectivity_") + family.name, script(family));
        ASSERT_EQ(run.status, 0) << family.name << "\n" << run.output;
        for (const char* stage : {"one", "one_Check_Model"}) {
            H5FileReader file(run.resultFile("graded", stage));
            ASSERT_TRUE(file.ok()) << family.name << " " << stage;
            const std::vector<int> count = file.ints("Model/Elements/Number_of_Nodes");
            const std::vector<int> index = file.ints("Model/Elements/Index_to_Connectivity");
            const std::vector<int> connectivity = file.ints("Model/Elements/Connectivity");
            ASSERT_EQ(count.size(), 3u) << family.name << " " << stage;
            ASSERT_EQ(index.size(), 3u) << family.name << " " << stage;
            EXPECT_EQ(count[1], 27) << family.name << " " << stage;
            EXPECT_EQ(count[2], 8) << family.name << " " << stage;
            EXPECT_EQ(index[1], 0) << family.name << " " << stage;
            EXPECT_EQ(index[2], 27) << family.name << " " << stage;
            ASSERT_EQ(connectivity.size(), 35u) << family.name << " " << stage;
            EXPECT_EQ(std::vector<int>(connectivity.begin(), connectivity.begin() + 27), positions)
                << family.name << " " << stage;
            EXPECT_EQ(std::vector<int>(connectivity.begin() + 27, connectivity.end()), above)
                << family.name << " " << stage;
        }
    }
}
