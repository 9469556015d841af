// Nodes, masses, supports, ties, damping and removals, called as a script's
// statements would call them.
#include <gtest/gtest.h>

#include <functional>

#include "../domain/TestSpring.h"
#include "CommandFixture.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "domain/Damping.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"

namespace {

using ModelCommands = CommandTest;

// Counts the single point constraints on one DOF of a node, so that a duplicate shows as 2 where a
// yes-or-no answer would hide it. The DOF here is counted from 0, while the commands count from 1:
// add_support_to_node(5, 2) is seen by supports_on(5, 1).
int supports_on(int node, int dof)
{
    int count = 0;
    SP_ConstraintIter& sps = theDomain.getSPs();
    while (SP_Constraint* sp = sps())
        count += sp->getNodeTag() == node && sp->getDOF_Number() == dof;
    return count;
}

} // namespace

TEST_F(ModelCommands, SecondNodeWithATagIsRefusedAndTheFirstKept)
{
    ASSERT_EQ(add_node(1, 3, 1.0, 2.0, 3.0), 0);
    testing::internal::CaptureStderr();
    // The second node differs in DOFs and coordinates, so the checks below can tell which one the
    // domain kept.
    EXPECT_EQ(add_node(1, 6, 9.0, 9.0, 9.0), -1);
    // One line, in the statement's words (it took two: Domain::addNode's
    // and the command's trailer).
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Error: add node # 1: node 1 exists already (at (1, 2, 3)): give the node a number of its own; it "
                    "is not added.\n");
    EXPECT_EQ(theDomain.getNode(1)->getNumberDOF(), 3);
    EXPECT_DOUBLE_EQ(theDomain.getNode(1)->getCrds()(2), 3.0);
    // The command counts coordinates from 1, so 2 is y, 2.0; index 2 of getCrds() above is z, 3.0.
    EXPECT_DOUBLE_EQ(get_nodal_coordinate(1, 2).Getvalue(), 2.0);
}

TEST_F(ModelCommands, MassReplacesAndMustMatchTheNodeOrder)
{
    add_node(1, 6, 0, 0, 0);
    ASSERT_EQ(add_mass_to_node(1, 1, 2, 3, 4, 5, 6), 0);
    ASSERT_EQ(add_mass_to_node(1, 10, 20, 30, 40, 50, 60), 0);
    // Replaced, not summed: 60 rather than 66.
    EXPECT_DOUBLE_EQ(theDomain.getNode(1)->getMass()(5, 5), 60.0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(add_mass_to_node(99, 7, 7, 7), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: (add mass to node) node 99 does not exist: add it (add node No 99 ...) before the "
                       "statement that uses it; no mass is added."), std::string::npos);
    // The refused call for node 99 must not touch another node's mass.
    EXPECT_DOUBLE_EQ(theDomain.getNode(1)->getMass()(0, 0), 10.0);
}

// Three masses go to a node's translations, its first three DOFs, whatever
// its kind, the other DOFs taking none (a six-DOF node's rotations, a u-p
// node's pressure, a u-p-U node's pressure and fluid); six or seven masses
// need a node of as many DOFs. A refusal keeps the mass the node had.
TEST_F(ModelCommands, ThreeMassesAreAPointMassOnEveryKindOfNode)
{
    // The DOF count doubles as the node's tag, so the cases below can name node 3, 6 or 7 by its
    // number of DOFs.
    for (int dofs : {3, 4, 6, 7}) {
        SCOPED_TRACE(dofs);
        add_node(dofs, dofs, 0, 0, 0);
        ASSERT_EQ(add_mass_to_node(dofs, 1, 2, 3), 0);
        const Matrix& m = theDomain.getNode(dofs)->getMass();
        ASSERT_EQ(m.rowCount(), dofs);
        for (int i = 0; i < dofs; ++i)
            for (int j = 0; j < dofs; ++j)
                EXPECT_EQ(m(i, j), i == j && i < 3 ? i + 1.0 : 0.0) << i << " " << j;
    }
    // Five DOFs is a kind of node that three masses do not fit, so this node ends without a mass.
    add_node(5, 5, 0, 0, 0);
    struct Case {
        int node;
        std::function<int()> add;
        const char* message;
    } const cases[] = {
        {3, [] { return add_mass_to_node(3, 1, 1, 1, 1, 1, 1); },
         "Node 3: it has 3 DOFs, and the six values mx my mz Imx Imy Imz are for a node of six"},
        {7, [] { return add_mass_to_node(7, 1, 1, 1, 1, 1, 1); },
         "Node 7: it has 7 DOFs, and the six values mx my mz Imx Imy Imz are for a node of six"},
        {5, [] { return add_mass_to_node(5, 1, 1, 1); }, "Node 5: it has 5 DOFs, and 3 masses are for a node of 3 DOFs"},
        {6, [] { return add_mass_to_node(6, 1, 1, 1, 1, 1, 1, 1); },
         "Node 6: it has 6 DOFs, and 7 masses are for a node of 7 DOFs"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.add(), -1) << c.message;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("Error: (add mass to node) ") + c.message), std::string::npos) << err;
        // Nodes 3, 6 and 7 got their mass in the loop above and must still have it; node 5 never
        // received one, so there is nothing to compare.
        if (c.node != 5) {
            EXPECT_DOUBLE_EQ(theDomain.getNode(c.node)->getMass()(0, 0), 1.0) << c.message;
        }
    }
}

// A DOF holds one constraint: a support is added once, and a prescribed
// value on a DOF held already is refused (the analysis would leave it out).
TEST_F(ModelCommands, SupportsAreAddedOnceAndAHeldDofTakesNoSecondValue)
{
    add_node(5, 3, 0, 0, 0);
    EXPECT_EQ(add_support_to_node(5, 2), 0);
    // A repeated support counts as done: it returns 0 even with a value given, and the DOF still
    // has one constraint.
    EXPECT_EQ(add_support_to_node(5, 2, 0.01), 0);
    EXPECT_EQ(supports_on(5, 1), 1);
    EXPECT_EQ(add_single_point_constraint_to_node(5, 3, 0.5), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(add_single_point_constraint_to_node(5, 3, 0.25), -1);
    // DOF 2 is held by a support rather than by a prescribed value; it is refused too, and the
    // message then says fix instead of a value.
    EXPECT_EQ(add_single_point_constraint_to_node(5, 2, 0.25), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: (add single point constraint to node) node 5 DOF uz is already held by a single point "
                       "constraint of value 0.5 m; the new value 0.25 m is not taken. Free it first (free node No 5 "
                       "dofs uz;), then give its value."),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("node 5 DOF uy is already held by fix"), std::string::npos) << err;
    EXPECT_EQ(supports_on(5, 2), 1);
    // Fixing the whole node fills in only the DOF still free, ux; uy and uz keep the one
    // constraint they have, which makes three in total.
    ASSERT_EQ(add_support_to_all_dofs_of_node(5), 0);
    EXPECT_EQ(supports_on(5, 0), 1);
    EXPECT_EQ(supports_on(5, 1), 1);
    EXPECT_EQ(theDomain.getNumSPs(), 3);

    // Freeing works on a prescribed value as well as on a fix, and the 0.25 refused above is then
    // taken.
    EXPECT_EQ(remove_support_from_node(5, 3), 0);
    EXPECT_EQ(supports_on(5, 2), 0);
    EXPECT_EQ(add_single_point_constraint_to_node(5, 3, 0.25), 0);
}

TEST_F(ModelCommands, SupportsOnAMissingNodeAreRefused)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(add_support_to_node(8, 1), -1);
    EXPECT_EQ(add_single_point_constraint_to_node(8, 1, 0.0), -1);
    EXPECT_EQ(add_support_to_all_dofs_of_node(8), -1);
    EXPECT_EQ(add_support_to_node_stochastic(8, 1), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: (fix node) node 8 does not exist: add it (add node No 8 ...) "
                                                          "before the statement that uses it; nothing is held."),
              std::string::npos);
    EXPECT_EQ(theDomain.getNumSPs(), 0);
}

TEST_F(ModelCommands, StochasticSupportCoversThePolynomialChaosBlockOfTheDof)
{
    add_node_PC_terms(3, 2, 4, 0, 0, 0);
    // The node has four terms per DOF, so DOF 2 owns the block from (2 - 1) * 4 = 4 to 7, counted
    // from 0, and one call must hold each of them.
    ASSERT_EQ(add_support_to_node_stochastic(3, 2), 0);
    for (int d = 4; d < 8; ++d)
        EXPECT_EQ(supports_on(3, d), 1) << d;
    // Repeating the command adds nothing: the total stays at 4, not 8.
    add_support_to_node_stochastic(3, 2);
    EXPECT_EQ(theDomain.getNumSPs(), 4);
}

TEST_F(ModelCommands, TieTagsNeverCollideAfterARemoval)
{
    for (int n = 1; n <= 5; ++n)
        add_node(n, 3, n, 0, 0);
    ASSERT_EQ(add_equaldof_to_two_nodes(1, 2, 1), 0);
    ASSERT_EQ(add_equaldof_to_two_nodes(1, 3, 1, 2), 0);
    ASSERT_EQ(add_equaldof_to_two_nodes(1, 4, 1, 2, 3), 0);
    // Tags count from 0, so the ties of nodes 2, 3 and 4 have tags 0, 1 and 2. Removing the first
    // leaves two ties, and a new tag taken from that count would be 2, which node 4's tie still
    // holds.
    remove_equaldof_from_node(2);
    EXPECT_EQ(add_equaldof_to_two_nodes(1, 5, 3), 0);
    EXPECT_EQ(theDomain.getNumMPs(), 3);

    // Tag 2 must still find the tie of node 4, the one made with three DOFs; its third DOF is
    // stored as 2, counted from 0.
    const MP_Constraint* tie = theDomain.getMP_Constraint(2);
    ASSERT_NE(tie, nullptr);
    EXPECT_EQ(tie->getNodeConstrained(), 4);
    EXPECT_EQ(tie->getConstrainedDOFs()(2), 2);
}

TEST_F(ModelCommands, TiesOfANodeToItself)
{
    add_node(3, 3, 0, 0, 0);
    testing::internal::CaptureStdout();
    // Tying a DOF to itself adds no condition, so the command skips it and still returns 0. The
    // notice is a warning and not an error, and it goes to stdout, so that is the stream captured
    // here.
    EXPECT_EQ(add_equaldof_to_two_nodes(3, 3, 1), 0);
    const std::string warned = testing::internal::GetCapturedStdout();
    EXPECT_NE(warned.find("Warning: (add constraint equal_dof) Skipping Equal_Dof constraint applied to the same "
                          "node: add constraint equal_dof with master node No 3 and slave node No 3 ... ties node 3 "
                          "to itself"),
              std::string::npos)
        << warned;
    EXPECT_EQ(theDomain.getNumMPs(), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(add_equaldof_to_two_nodes_two_dofs(3, 3, 2, 2), 0);
    const std::string warnedTwoDofs = testing::internal::GetCapturedStdout();
    EXPECT_NE(warnedTwoDofs.find("add constraint equal_dof with node No 3 dof uy master and node No 3 dof uy slave "
                                 "ties node 3 to itself"),
              std::string::npos)
        << warnedTwoDofs;
    EXPECT_EQ(theDomain.getNumMPs(), 0);
    // Two different DOFs of one node, ux and uy, make a real tie, so the same node alone is no
    // ground for skipping.
    EXPECT_EQ(add_equaldof_to_two_nodes_two_dofs(3, 3, 1, 2), 0);
    EXPECT_EQ(query_domain_number_of_mp_constraints(), 1);
}

TEST_F(ModelCommands, ANodeInUseCannotBeRemoved)
{
    for (int n = 1; n <= 4; ++n)
        add_node(n, 3, n, 0, 0);
    // Nodes 1 and 2 are used by the spring, node 3 by a support and node 4 by a load, so the loop
    // below meets each of these three reasons to refuse.
    theDomain.addElement(new TestSpring(1, 1, 2, 1.0, 0.0));
    add_support_to_node(3, 1);
    quiet([] { start_new_stage("loads"); });
    ASSERT_EQ(add_load(7, 4, 1.0, 0.0, 0.0), 0);
    testing::internal::CaptureStderr();
    for (int n : {1, 2, 3, 4})
        EXPECT_EQ(remove_node(n), -1) << n;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: (remove node) node 1 is still used by element 1 (remove "
                                                          "element No 1;): remove that first; the node is not removed."),
              std::string::npos);
    EXPECT_EQ(theDomain.getNumNodes(), 4);

    // Once the element, the support and the load are gone, the same four removals succeed; the
    // users have to go first.
    remove_element(1);
    remove_support_from_node(3, 1);
    remove_load(7);
    for (int n : {1, 2, 3, 4})
        EXPECT_EQ(remove_node(n), 0) << n;
    EXPECT_EQ(theDomain.getNumNodes(), 0);
}

TEST_F(ModelCommands, RemovingAnElementDropsTheLoadsLeftWithoutElements)
{
    add_node(1, 3, 0, 0, 0);
    add_node(2, 3, 1, 0, 0);
    theDomain.addElement(new TestSpring(4, 1, 2, 1.0, 1.0));
    add_acceleration_field(1, 0, 0, -9.81);
    quiet([] { start_new_stage("loads"); });
    ASSERT_EQ(add_load_selfweight_to_element(3, 4, 1), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(remove_element(4), 0);
    testing::internal::GetCapturedStdout();
    LoadPattern* pattern = theDomain.getLoadPattern(3);
    ASSERT_NE(pattern, nullptr);
    ElementalLoadIter& loads = pattern->getElementalLoads();
    // The pattern itself remains, but its iterator returns null on the first call: no elemental
    // load is left that refers to the removed element.
    EXPECT_EQ(loads(), nullptr);
}

TEST_F(ModelCommands, DampingSetsAndTheirStiffnessChoice)
{
    ASSERT_EQ(add_damping_rayleigh(1, 0.1, 0.002, "Current_Stiffness"), 0);
    testing::internal::CaptureStderr();
    // Tag 1 again with other coefficients: a0 must still read 0.1 afterwards, not 0.2.
    EXPECT_EQ(add_damping_rayleigh(1, 0.2, 0.004, "Initial_Stiffness"), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Error: add damping # 1 type Rayleigh: damping 1 exists already (type Rayleigh): give the damping a number of its "
                  "own; it is not added."),
              std::string::npos);
    EXPECT_DOUBLE_EQ(theDomain.getDamping(1)->return_a0(), 0.1);

    // The language's word and the elements' word name the same choice.
    ASSERT_EQ(add_damping_caughey3rd(2, 0.1, 0.2, 0.3, "Last_Committed_Stiffness"), 0);
    // The spelling with one t is itself under test and must stay as it is: the check below needs
    // both spellings to give the same stiffness type.
    ASSERT_EQ(add_damping_caughey4th(3, 0.1, 0.2, 0.3, 0.4, "Last_Commited_Stiffness"), 0);
    EXPECT_EQ(theDomain.getDamping(2)->return_stiffnesstype(), theDomain.getDamping(3)->return_stiffnesstype());
}

TEST_F(ModelCommands, DampingOnAMissingElementOrNodeIsAnError)
{
    add_damping_rayleigh(1, 0.1, 0.002, "Current_Stiffness");
    add_node(1, 3, 0, 0, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(add_damping_to_element(42, 1), -1);
    EXPECT_EQ(add_damping_to_node(42, 1), -1);
    EXPECT_EQ(add_damping_to_node(1, 9), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: (add damping to element) element 42 does not exist: add it (add element No 42 ...) "
                       "before its damping; no damping is given."),
              std::string::npos);
    EXPECT_NE(err.find("Error: (add damping to node) node 42 does not exist: add it (add node No 42 ...) before the "
                       "statement that uses it; no damping is given."),
              std::string::npos);
    EXPECT_NE(err.find("Error: (add damping to node) damping No 9 does not exist: add it (add damping No 9 type ...) "
                       "before the statement that gives it; no damping is given."),
              std::string::npos);
    // Domain's own wording must not appear: the command is to answer alone, in the statement's
    // words.
    EXPECT_EQ(err.find("Domain::"), std::string::npos) << err;
    // Same node with a damping that exists: accepted, so the refusal above came from what was
    // missing.
    EXPECT_EQ(add_damping_to_node(1, 1), 0);
}

// A removal or reset with nothing to act on fails with a message naming what
// is missing, and leaves the model as it was.
TEST_F(ModelCommands, RemovalsOfWhatIsNotThereFail)
{
    add_node(1, 3, 0, 0, 0);
    add_node(2, 3, 1, 0, 0);
    add_support_to_node(1, 1);
    ASSERT_EQ(add_equaldof_to_two_nodes(1, 2, 2), 0); // node 2 is the constrained node
    // Two rows fail although the node exists: node 1 is held on ux but not on uy, and it is the
    // master of the tie, while ties are removed by their slave node.
    struct Case {
        std::function<int()> command;
        const char* message;
    } const cases[] = {
        {[] { return remove_element(9); },
         "Error: (remove element) element 9 does not exist: give the number of an element of the model; nothing is "
         "removed."},
        {[] { return remove_support_from_node(1, 2); }, "Error: (free node) node 1 has no support on its DOF uy to free"},
        {[] { return remove_support_from_node(9, 1); },
         "Error: (free node) node 9 does not exist: add it (add node No 9 ...) before the statement that uses it; "
         "nothing is freed."},
        {[] { return remove_equaldof_from_node(1); },
         "Error: (remove constraint equal_dof) node 1 is the slave node of no tie of equal DOFs: give the slave node "
         "of the tie to remove; nothing is removed."},
        {[] { return remove_strain_from_element(9); },
         "Error: (remove strain from element) element 9 does not exist: give the number of an element of the model; "
         "nothing is removed."},
        {[] { return remove_displacement_from_node(9); },
         "Error: (remove displacement from node) node 9 does not exist: give the number of a node of the model; "
         "nothing is removed."},
    };
    for (const Case& c : cases) {
        int result = 0;
        const std::string out = quiet([&] { result = c.command(); });
        EXPECT_EQ(result, -1) << c.message;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    // The support and the tie that those two rows just miss are still there after the failures.
    EXPECT_EQ(supports_on(1, 0), 1);
    EXPECT_EQ(theDomain.getNumMPs(), 1);
    EXPECT_EQ(remove_equaldof_from_node(2), 0);
    EXPECT_EQ(remove_support_from_node(1, 1), 0);
    // Node 1 was given no displacement, yet this returns 0: the node has to exist, a displacement
    // on it does not.
    EXPECT_EQ(remove_displacement_from_node(1), 0);
}
