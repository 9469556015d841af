// Load commands: one pattern per load number, refusals that leave the model
// as it was, and the loads' values against hand calculations.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../domain/TestSpring.h"
#include "CommandFixture.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/patterns/LoadPattern.h"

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
    std::string errors(const std::function<int()>& command, int expected) {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(command(), expected);
        testing::internal::GetCapturedStdout();
        return testing::internal::GetCapturedStderr();
    }
    static void write(const char* name, const char* text) { std::ofstream(name) << text; }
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
                  .find("Error: (add_load) LoadPattern 1 could not be added to the domain"),
              std::string::npos);
    EXPECT_EQ(remove_load(1), 0);
    EXPECT_NE(errors([] { return remove_load(1); }, -1).find("Error: (remove_load) memory allocation problem!"),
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
                  .find("Error: (add_load_selfweight_to_node) Case for numDOFS = 4 not implemented."),
              std::string::npos);
    EXPECT_NE(errors([] { return add_load_selfweight_to_node(5, 77, 3); }, -1).find("Node with tag 77 not found"),
              std::string::npos);
    EXPECT_EQ(theDomain.getLoadPattern(5), nullptr);
    EXPECT_NE(errors([] { return add_load_selfweight_to_node(6, 1, 99); }, -1)
                  .find("memory allocation problem for theaccelerationfield!"),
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
    EXPECT_NE(errors([] { return add_load_to_node_from_reaction(8, 12); }, -1).find("Node with tag 12 not found"),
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
    EXPECT_NE(err.find("Error: (add_imposed_motion) : Velocities file \"v.txt\" not found or not readable."),
              std::string::npos);
    EXPECT_EQ(query_domain_number_of_loads(), 0);
    EXPECT_NE(errors([] { return add_imposed_motion(3, 12, 1, 0.01, 1.0, "x.txt", 1.0, "v.txt", 1.0, "a.txt"); }, -1)
                  .find("Displacements file \"x.txt\""),
              std::string::npos);

    write("v.txt", "0 1 0\n");
    EXPECT_NE(errors([] { return add_imposed_motion(3, 99, 1, 0.01, 1.0, "d.txt", 1.0, "v.txt", 1.0, "a.txt"); }, -1)
                  .find("Error: (add_imposed_motion) Node with tag 99 not found"),
              std::string::npos);
    EXPECT_EQ(query_domain_number_of_loads(), 0);
    ASSERT_EQ(add_imposed_motion(3, 12, 1, 0.01, 1.0, "d.txt", 1.0, "v.txt", 1.0, "a.txt"), 0);
    EXPECT_EQ(query_domain_number_of_loads(), 1);

    // The same number for a uniform excitation is refused; the motion stays.
    EXPECT_NE(errors([] { return add_time_history_of_ground_motion_for_uniform_excitation(3, 0.01, 1.0, 0.0, "a.txt", 1); }, -1)
                  .find("LoadPattern could not be added to the domain"),
              std::string::npos);
    EXPECT_EQ(query_domain_number_of_loads(), 1);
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
