// Load commands: one pattern per load number, refusals that leave the model
// as it was, and the loads' values against hand calculations.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../domain/TestSpring.h"
#include "CommandFixture.h"
#include "commands/control.h"
#include "commands/elements.h"
#include "commands/loads.h"
#include "commands/materials.h"
#include "commands/model.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/LoadPattern.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"

namespace {

// An element with the eight corner nodes 1..8 of a unit cube (bottom 1-4,
// top 5-8) and, when asked, further nodes 9 up (the mid-sides and centres
// of a quadratic brick), enough for the face checks of the pressure
// commands.
class Hex : public TestSpring {
public:
    explicit Hex(int tag, int count = 8) : TestSpring(tag, 1, 2, 1.0, 0.0), corners(count) {
        for (int i = 0; i < count; ++i)
            corners(i) = i + 1;
    }
    const ID& getExternalNodes() override { return corners; }

private:
    ID corners;
};

class LoadCommands : public CommandTest {
protected:
    // Loads belong to a loading stage.
    void SetUp() override {
        CommandTest::SetUp();
        quiet([] { ASSERT_EQ(start_new_stage("loads"), 0); });
    }
    std::string errors(const std::function<int()>& command, int expected) {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(command(), expected);
        testing::internal::GetCapturedStdout();
        return testing::internal::GetCapturedStderr();
    }
    static void write(const char* name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
};

const NodalLoad* only_nodal_load(int pattern)
{
    NodalLoadIter& loads = theDomain.getLoadPattern(pattern)->getNodalLoads();
    return loads();
}

} // namespace

TEST_F(LoadCommands, ALoadNumberNamesOnePatternUntilItIsRemoved)
{
    add_node(1, 3, 0, 0, 0);
    ASSERT_EQ(add_load(1, 1, 1.0, 2.0, 3.0), 0);
    ASSERT_EQ(add_load(2, 1, 1.0, 2.0, 3.0), 0);
    EXPECT_EQ(query_domain_number_of_loads(), 2);
    EXPECT_NE(errors([] { return add_load(1, 1, 4.0, 5.0, 6.0); }, -1)
                  .find("Error: (add_load) number 1 is taken by load No 1 (add load No 1 to node No 1 ...): loads, "
                        "imposed motions, uniform accelerations and DRM loads share their numbers"),
              std::string::npos);
    EXPECT_EQ(remove_load(1), 0);
    EXPECT_NE(errors([] { return remove_load(1); }, -1).find("Error: (remove load) load No 1 does not exist: give the number of a load of the model; "
                                                      "nothing is removed."),
              std::string::npos);
    EXPECT_EQ(add_load(1, 1, 4.0, 5.0, 6.0), 0);
    EXPECT_DOUBLE_EQ((*only_nodal_load(1)->getLoad())(2), 6.0);
}

TEST_F(LoadCommands, PressureNodesMustBeOneFaceOfTheBrick)
{
    for (int n = 1; n <= 8; ++n)
        add_node(n, 3, 0, 0, 0);
    theDomain.addElement(new Hex(10));
    struct Case {
        int n1, n2, n3, n4;
        bool face;
    } const cases[] = {
        {1, 2, 3, 4, true}, {8, 7, 6, 5, true}, {2, 3, 7, 6, true}, {4, 1, 5, 8, true},
        {1, 2, 3, 5, false}, {1, 2, 7, 8, false}, {1, 1, 2, 2, false}, {1, 2, 3, 9, false},
    };
    int number = 1;
    for (const Case& c : cases) {
        const std::string err = errors(
            [&] { return add_load_constant_normal_pressure_to_8node_brick_surface(number, 10, c.n1, c.n2, c.n3, c.n4, 5e3); },
            c.face ? 0 : -1);
        EXPECT_EQ(theDomain.getLoadPattern(number) != nullptr, c.face) << c.n1 << c.n2 << c.n3 << c.n4;
        EXPECT_EQ(err.find("are not the nodes of one face of element 10") != std::string::npos, !c.face);
        ++number;
    }
    // The load holds the nodes and pressures in argument order.
    add_load_different_normal_pressure_to_8node_brick_surface(50, 10, 5, 6, 7, 8, 1.0, 2.0, 3.0, 4.0);
    ElementalLoadIter& loads = theDomain.getLoadPattern(50)->getElementalLoads();
    auto* face = dynamic_cast<BrickSurfaceLoad*>(loads());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getFaceNodes()[2], 7);
    EXPECT_DOUBLE_EQ(face->getFaceValues()[3], 4.0);
}

// The eight- and nine-node face lists of the quadratic bricks name their
// face by the four corners among them, wherever in the list they stand.
TEST_F(LoadCommands, QuadraticFaceListsNameTheirFaceByTheCornersAmongThem)
{
    for (int n = 1; n <= 27; ++n)
        add_node(n, 3, 0, 0, 0);
    theDomain.addElement(new Hex(10, 27));
    struct Case {
        std::vector<int> nodes;
        bool face;
    } const cases[] = {
        {{5, 6, 7, 8, 13, 14, 15, 16}, true},
        {{13, 14, 15, 16, 5, 6, 7, 8}, true},
        {{9, 1, 10, 2, 11, 3, 12, 4, 21}, true},
        {{5, 6, 7, 8, 1, 14, 15, 16}, false},   // five corners
        {{5, 6, 7, 13, 14, 15, 16, 17}, false}, // three corners
        {{1, 3, 5, 7, 13, 14, 15, 16}, false},  // four corners of no face
        {{5, 6, 7, 8, 13, 13, 15, 16}, false},  // a node twice
        {{5, 6, 7, 8, 13, 14, 15, 99}, false},  // not a node of the element
    };
    int number = 1;
    for (const Case& c : cases) {
        const std::vector<int>& n = c.nodes;
        const std::string err = errors(
            [&] {
                return n.size() == 8
                           ? add_load_constant_normal_pressure_to_20node_brick_surface(number, 10, n[0], n[1], n[2], n[3],
                                                                                      n[4], n[5], n[6], n[7], -5e3)
                           : add_load_constant_normal_pressure_to_27node_brick_surface(
                                 number, 10, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], -5e3);
            },
            c.face ? 0 : -1);
        EXPECT_EQ(theDomain.getLoadPattern(number) != nullptr, c.face) << number;
        EXPECT_EQ(err.find("are not the nodes of one face of element 10") != std::string::npos, !c.face) << err;
        ++number;
    }
}

TEST_F(LoadCommands, NodeSelfWeightIsMassTimesAcceleration)
{
    add_node(1, 6, 0, 0, 0);
    add_mass_to_node(1, 2.0, 2.0, 2.0, 0.5, 0.5, 0.5);
    add_acceleration_field(3, 0.0, 0.0, -9.81);
    ASSERT_EQ(add_load_selfweight_to_node(1, 1, 3), 0);
    const Vector& force = *only_nodal_load(1)->getLoad();
    EXPECT_DOUBLE_EQ(force(2), -19.62);
    EXPECT_DOUBLE_EQ(force(5), 0.0);

    add_node(2, 4, 0, 0, 0);
    EXPECT_NE(errors([] { return add_load_selfweight_to_node(2, 2, 3); }, -1)
                  .find("Error: (add load to node type self_weight) node 2 has 4 DOFs: a node's self weight loads the "
                        "translations of a node of 3 or 6 DOFs; no load is added\n"),
              std::string::npos);
    EXPECT_NE(errors([] { return add_load_selfweight_to_node(5, 77, 3); }, -1).find("Error: (add load to node type self_weight) Load 5: node 77 does not exist: add it (add node No 77 ...) before the statement that uses it; the load is not added."),
              std::string::npos);
    EXPECT_EQ(theDomain.getLoadPattern(5), nullptr);
    EXPECT_NE(errors([] { return add_load_selfweight_to_node(6, 1, 99); }, -1)
                  .find("acceleration field No 99 does not exist"),
              std::string::npos);
}

TEST_F(LoadCommands, SelfWeightOfAllElementsMakesOneLoadPerElement)
{
    for (int n = 1; n <= 4; ++n)
        add_node(n, 3, n, 0, 0);
    for (int e = 1; e <= 3; ++e)
        theDomain.addElement(new TestSpring(10 * e, e, e + 1, 1.0, 1.0));
    add_acceleration_field(1, 0, 0, -9.81);
    ASSERT_EQ(add_load_selfweight_to_all_elements(4, 1), 0);
    std::vector<int> tags;
    ElementalLoadIter& loads = theDomain.getLoadPattern(4)->getElementalLoads();
    while (ElementalLoad* load = loads())
        tags.push_back(load->getTag());
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<int>{10, 20, 30}));
}

TEST_F(LoadCommands, ReactionLoadsOfEveryNode)
{
    for (int n = 1; n <= 3; ++n)
        add_node(n, 3, n, 0, 0);
    ASSERT_EQ(add_load_to_node_from_reaction(7, -1), 0);
    int count = 0;
    NodalLoadIter& loads = theDomain.getLoadPattern(7)->getNodalLoads();
    while (loads())
        ++count;
    EXPECT_EQ(count, 3);
    EXPECT_NE(errors([] { return add_load_to_node_from_reaction(8, 12); }, -1).find("Error: (add load to node type from_reactions) Load 8: node 12 does not exist: add it (add node No 12 ...) before the statement that uses it; the load is not added."),
              std::string::npos);
    EXPECT_EQ(theDomain.getLoadPattern(8), nullptr);
}

TEST_F(LoadCommands, ImposedMotionReportsTheFirstUnreadableFileAndBuildsNothing)
{
    add_node(12, 3, 0, 0, 0);
    write("d.txt", "0 0.1 0.2\n");
    write("a.txt", "0 1 2\n");
    const std::string err = errors(
        [] { return add_imposed_motion(3, 12, 1, 0.01, 1.0, "d.txt", 1.0, "v.txt", 1.0, "a.txt"); }, -1);
    EXPECT_NE(err.find("Error: add imposed motion No 3: the velocities file \"v.txt\" cannot be opened (not found, or "
                       "not readable); the motion is not added."),
              std::string::npos);
    EXPECT_EQ(query_domain_number_of_loads(), 0);
    EXPECT_NE(errors([] { return add_imposed_motion(3, 12, 1, 0.01, 1.0, "x.txt", 1.0, "v.txt", 1.0, "a.txt"); }, -1)
                  .find("displacements file \"x.txt\""),
              std::string::npos);

    write("v.txt", "0 1 0\n");
    EXPECT_NE(errors([] { return add_imposed_motion(3, 99, 1, 0.01, 1.0, "d.txt", 1.0, "v.txt", 1.0, "a.txt"); }, -1)
                  .find("Error: (add imposed motion) Imposed motion 3: node 99 does not exist: add it (add node No 99 ...) "
                        "before the statement that uses it; the motion is not added."),
              std::string::npos);
    EXPECT_EQ(query_domain_number_of_loads(), 0);
    ASSERT_EQ(add_imposed_motion(3, 12, 1, 0.01, 1.0, "d.txt", 1.0, "v.txt", 1.0, "a.txt"), 0);
    EXPECT_EQ(query_domain_number_of_loads(), 1);

    // The same number for a uniform excitation is refused, naming the
    // motion's statement; the motion stays.
    EXPECT_NE(errors([] { return add_time_history_of_ground_motion_for_uniform_excitation(3, 0.01, 1.0, 0.0, "a.txt", 1); }, -1)
                  .find("Error: (add uniform acceleration) number 3 is taken by "
                        "imposed motion No 3 (to node No 12 dof ux): loads, imposed "
                        "motions, uniform accelerations and DRM loads share their numbers, and a number names one of "
                        "them. Nothing is added: give this uniform acceleration a number that none of them has."),
              std::string::npos);
    EXPECT_EQ(query_domain_number_of_loads(), 1);
    // An imposed motion numbered as a load already, of this stage or of an
    // earlier one (held), is refused likewise, naming the load's statement.
    ASSERT_EQ(add_load(4, 12, 1.0, 0.0, 0.0), 0);
    EXPECT_NE(errors([] { return add_imposed_motion(4, 12, 1, 0.01, 1.0, "d.txt", 1.0, "v.txt", 1.0, "a.txt"); }, -1)
                  .find("Error: (add imposed motion) number 4 is taken by load No 4 (add load No 4 to node No 12 ...): "
                        "loads, imposed motions, uniform accelerations and DRM loads share their numbers, and a number "
                        "names one of them. Nothing is added: give this imposed motion a number that none of them "
                        "has."),
              std::string::npos);
    theDomain.getLoadPattern(4)->setLoadConstant();
    EXPECT_NE(errors([] { return add_imposed_motion(4, 12, 1, 0.01, 1.0, "d.txt", 1.0, "v.txt", 1.0, "a.txt"); }, -1)
                  .find("number 4 is taken by load No 4 (add load No 4 to node No 12 ...), of an earlier stage, "
                        "which goes on acting"),
              std::string::npos);
    // A force of type linear held by an earlier stage holds its own flag:
    // it is of an earlier stage as well.
    ASSERT_EQ(add_force_time_history_linear(5, 12, 1, 1.0), 0);
    theDomain.getLoadPattern(5)->setLoadConstant();
    EXPECT_NE(errors([] { return add_imposed_motion(5, 12, 1, 0.01, 1.0, "d.txt", 1.0, "v.txt", 1.0, "a.txt"); }, -1)
                  .find("number 5 is taken by load No 5 (add load No 5 to node No 12 type ...), of an earlier stage, "
                        "which goes on acting"),
              std::string::npos);
    EXPECT_EQ(query_domain_number_of_loads(), 3);
}

// A motion file that does not read as numbers is refused with the way out
// that fits it: words are to be written as numbers alone, a file saved as
// UTF-16 or UTF-32 is to be saved as UTF-8 or ASCII.
TEST_F(LoadCommands, ImposedMotionFilesRefusedWithTheirOwnWayOut)
{
    add_node(12, 3, 0, 0, 0);
    write("v.txt", "0 1 0\n");
    write("a.txt", "0 1 2\n");
    const struct {
        std::string bytes;
        std::string ending;
    } cases[] = {
        {"0 x 0.2\n", "line 1: \"x\" is not a number (the file must hold numbers only, without a header line): give "
                      "its values as numbers alone; the motion is not added."},
        {std::string("\xFF\xFE" "0\0\n\0", 6),
         "\"d.txt\" is saved as UTF-16 text, which vesk does not read: save it as UTF-8 (or ASCII) text; the motion is "
         "not added."},
        {std::string("0\0\0\0\n\0\0\0" "1\0\0\0\n\0\0\0", 16),
         "\"d.txt\" is saved as UTF-32 text, which vesk does not read: save it as UTF-8 (or ASCII) text; the motion is "
         "not added."},
    };
    for (const auto& c : cases) {
        write("d.txt", c.bytes);
        const std::string err = errors(
            [] { return add_imposed_motion(3, 12, 1, 0.01, 1.0, "d.txt", 1.0, "v.txt", 1.0, "a.txt"); }, -1);
        EXPECT_NE(err.find("Error: add imposed motion No 3: the displacements file: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.ending + "\n"), std::string::npos) << err;
        EXPECT_EQ(query_domain_number_of_loads(), 0);
    }
}

TEST_F(LoadCommands, TimeHistoriesRefuseUnusableInput)
{
    add_node(5, 3, 0, 0, 0);
    EXPECT_EQ(errors([] { return add_force_time_history_linear(1, 5, 3, -1e4); }, 0), "");
    errors([] { return add_force_time_history_linear(2, 6, 1, 1.0); }, -1);
    errors([] { return add_force_time_history_linear(3, 5, 4, 1.0); }, -1);
    errors([] { return add_force_time_history_path_series(4, 5, 1, 0.01, 1.0, "none.txt"); }, -1);
    errors([] { return add_time_history_of_ground_motion_for_uniform_excitation(5, 0.01, 1.0, 0.0, "none.txt", 1); }, -1);
    errors([] { return add_load_pattern_domain_reduction_method_hdf5(6, "none.h5"); }, -1);
    EXPECT_EQ(query_domain_number_of_loads(), 1);
}

// Every kind of load pattern added before the first loading stage would be
// held at zero for good by the stage's start: each command refuses it,
// naming the statement that starts a stage, and adds nothing. Once a stage
// has started the same commands work; clearing the model closes the stage.
TEST_F(LoadCommands, LoadsBeforeTheFirstStageAreRefusedNamingIt)
{
    write("d.txt", "0 0.1 0.2\n");
    write("v.txt", "0 1 0\n");
    write("a.txt", "0 1 2\n");
    write("f.txt", "0 1 2\n");
    struct Case {
        const char* name;
        std::function<int()> command;
    } const cases[] = {
        {"add_load", [] { return add_load(1, 1, 1.0, 0.0, 0.0); }},
        {"add load to element type surface",
         [] { return add_load_constant_normal_pressure_to_8node_brick_surface(2, 10, 5, 6, 7, 8, 1e3); }},
        {"add load to element type self_weight", [] { return add_load_selfweight_to_element(3, 10, 1); }},
        {"add load to all elements type self_weight", [] { return add_load_selfweight_to_all_elements(4, 1); }},
        {"add load to node type self_weight", [] { return add_load_selfweight_to_node(5, 1, 1); }},
        {"add load to all nodes type from_reactions", [] { return add_load_to_node_from_reaction(6, -1); }},
        {"add load to node type linear", [] { return add_force_time_history_linear(7, 1, 1, 1.0); }},
        {"add load to node type path_series",
         [] { return add_force_time_history_path_series(8, 1, 1, 0.01, 1.0, "f.txt"); }},
        {"add uniform acceleration",
         [] { return add_time_history_of_ground_motion_for_uniform_excitation(9, 0.01, 1.0, 0.0, "a.txt", 1); }},
        {"add imposed motion",
         [] { return add_imposed_motion(10, 1, 1, 0.01, 1.0, "d.txt", 1.0, "v.txt", 1.0, "a.txt"); }},
    };
    auto build = [] {
        for (int n = 1; n <= 8; ++n)
            add_node(n, 3, 0, 0, 0);
        theDomain.addElement(new Hex(10));
        add_acceleration_field(1, 0.0, 0.0, -9.81);
    };
    wipe_model(); // no stage from here on
    build();
    for (const Case& c : cases) {
        const std::string err = errors(c.command, -1);
        EXPECT_NE(err.find(std::string("Error: (") + c.name + ")"), std::string::npos) << err;
        EXPECT_NE(err.find("\"new loading stage\""), std::string::npos) << c.name << ": " << err;
    }
    EXPECT_EQ(query_domain_number_of_loads(), 0);

    quiet([] { ASSERT_EQ(start_new_stage("now"), 0); });
    for (const Case& c : cases)
        EXPECT_EQ(c.command(), 0) << c.name;
    EXPECT_EQ(query_domain_number_of_loads(), 10);

    wipe_model();
    build();
    EXPECT_NE(errors(cases[0].command, -1).find("\"new loading stage\""), std::string::npos);
}

// A load on an element the model does not have is refused with a message;
// the model would otherwise drop it without a word.
TEST_F(LoadCommands, LoadsOnAnAbsentElementAreRefused)
{
    for (int n = 1; n <= 8; ++n)
        add_node(n, 3, 0, 0, 0);
    theDomain.addElement(new Hex(10));
    add_acceleration_field(1, 0.0, 0.0, -9.81);
    const std::function<int()> commands[] = {
        [] { return add_load_constant_normal_pressure_to_8node_brick_surface(1, 99, 5, 6, 7, 8, 1e3); },
        [] { return add_load_different_normal_pressure_to_8node_brick_surface(2, 99, 5, 6, 7, 8, 1, 2, 3, 4); },
        [] { return add_load_selfweight_to_element(3, 99, 1); },
    };
    for (const auto& command : commands)
        EXPECT_NE(errors(command, -1).find(": element 99 does not exist: add it (add element No 99 ...) before the load on it; "
                                           "the load is not added."),
                  std::string::npos);
    EXPECT_EQ(query_domain_number_of_loads(), 0);
}

// A brick under its own weight, the load added in its stage, settles as a
// column of its height: u = rho g H^2 / (2 E) at the top (Poisson's ratio 0,
// so that the column's state is uniaxial, and a linear brick carries the
// consistent nodal weights exactly).
TEST_F(LoadCommands, SelfWeightAddedInItsStageSettlesTheBrick)
{
    const double E = 20e6, rho = 2000.0, g = 9.81, H = 1.0;
    const double xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (int n = 0; n < 8; ++n)
        ASSERT_EQ(add_node(n + 1, 3, xyz[n][0], xyz[n][1], xyz[n][2]), 0);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, E, 0.0, rho), 0);
    quiet([] { ASSERT_EQ(add_element_brick_8node(1, 8, 7, 5, 6, 4, 3, 1, 2, 1), 0); });
    for (int n = 1; n <= 4; ++n)
        add_support_to_node(n, 3);
    for (int n : {1, 3})
        add_support_to_node(n, 1);
    for (int n : {1, 2})
        add_support_to_node(n, 2);
    add_acceleration_field(1, 0.0, 0.0, -g);
    ASSERT_EQ(add_load_selfweight_to_all_elements(1, 1), 0);
    disable_output();
    define_algorithm_with_no_convergence_check_for_analysis();
    define_solver_profilespd_for_analysis();
    define_static_solution_advancement_integrator_load_control(1.0);
    int result = -1;
    const std::string out = quiet([&] { result = simulate_using_static_multistep(1); });
    ASSERT_EQ(result, 0) << out;
    const double settlement = rho * g * H * H / (2.0 * E);
    for (int n = 5; n <= 8; ++n)
        EXPECT_NEAR(theDomain.getNode(n)->getDisp()(2), -settlement, 1e-9 * settlement) << n;
}
