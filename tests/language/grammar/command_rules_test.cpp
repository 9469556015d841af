// The shared pattern of command rules and the per-DOF commands of DOF lists.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "commands/session.h"
#include "language/VESKunits.h"
#include "language/grammar/actions.h"

namespace {

struct Call
{
    int n;
    double x;
    std::string s;
};
// Filled by record and emptied in SetUp, so a test can tell both that the function ran and with
// which converted arguments.
std::vector<Call> calls;

int record(int n, double x, std::string s)
{
    calls.push_back({n, x, std::move(s)});
    // An arbitrary non-zero result, so that a test can see the function's return value come back
    // through the command's value().
    return 7;
}

std::vector<std::pair<int, int>> dof_calls;

int record_dof(int node, int dof)
{
    dof_calls.emplace_back(node, dof);
    return 0;
}

class CommandRules : public testing::Test
{
protected:
    void SetUp() override
    {
        // The node registry and both call logs are globals shared by the tests of one process, so
        // each test has to start from empty ones.
        clear_stack();
        calls.clear();
        dof_calls.clear();
    }
    void TearDown() override { clear_stack(); }
};

} // namespace

TEST_F(CommandRules, BuildsACommandObjectThatCallsItsFunctionWhenRun)
{
    Expression* tag = push_node(new Number(Quantity(3, VESKunits::unitless)));
    Expression* length = push_node(new Number(Quantity(2, VESKunits::kilometer)));
    Expression* label = new ZuvString("soil"); // built by the rule, not on the registry
    // The closing 2 counts the arguments that sit on the registry, here tag and length. Those two
    // nodes give way to the one command, which leaves a registry of size 1; counting label as well
    // would not match what was pushed.
    Expression* command = make_command(record, "record", {{tag, "tag", isAdimensional}, {length, "length", isLength},
                                                          {label, "label", isAdimensional}},
                                       2);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes.back(), command);
    EXPECT_TRUE(calls.empty()); // nothing runs while the rule is reduced

    Quantity result = command->value();
    // Has to be an ASSERT, because the lines below index calls[0].
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].n, 3);
    EXPECT_DOUBLE_EQ(calls[0].x, 2000.0);  // in SI units
    EXPECT_EQ(calls[0].s, "soil");
    EXPECT_DOUBLE_EQ(result.Getvalue(), 7);
    EXPECT_EQ(static_cast<DslAction*>(command)->name, "record");
}

TEST_F(CommandRules, UnitCheckFailureStopsTheCall)
{
    Expression* tag = push_node(new Number(Quantity(1, VESKunits::unitless)));
    Expression* length = push_node(new Number(Quantity(2, VESKunits::seconds)));
    Expression* command = make_command(record, "record", {{tag, "tag", isAdimensional}, {length, "length", isLength},
                                                          {new ZuvString("x"), "label", isAdimensional}},
                                       2);
    // The failed check reports on standard output. The capture keeps that text so the test can
    // look for the name of the offending argument in it.
    testing::internal::CaptureStdout();
    EXPECT_ANY_THROW(command->value());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(out.find("length"), std::string::npos);
}

TEST_F(CommandRules, ArgumentsAreFreedWithTheStatement)
{
    Expression* tag = push_node(new Number(Quantity(1, VESKunits::unitless)));
    // Only tag was pushed, hence the count of 1, yet all three arguments are listed in
    // command_arguments, which is how clear_stack also reaches the two that were never on the
    // registry.
    make_command(record, "record", {{tag, "tag", isAdimensional}, {new Number(Quantity()), "length", isAdimensional},
                                    {new ZuvString("y"), "label", isAdimensional}},
                 1);
    EXPECT_EQ(command_arguments.size(), 3u);
    clear_stack();
    EXPECT_TRUE(nodes.empty());
    EXPECT_TRUE(command_arguments.empty());
}

TEST_F(CommandRules, DofListRunsOneCommandPerDofInWrittenOrder)
{
    // ux uy uz: the list is right-recursive, so its last name comes first
    start_dof_list(new std::string("uz"));
    append_to_dof_list(new std::string("uy"));
    append_to_dof_list(new std::string("ux"));
    Expression* node = push_node(new Number(Quantity(1, VESKunits::unitless)));
    Expression* commands = make_per_dof_commands(record_dof, "add_support_to_node", node);
    ASSERT_EQ(nodes.size(), 1u);
    // one statement that reads the node's number once and runs a command per
    // DOF; its failures are named after the command
    auto* action = dynamic_cast<DslAction*>(commands);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->name, "add_support_to_node");
    commands->value();
    // Names were added as uz, uy, ux, and the calls come out as DOF 1, 2, 3 on node 1, so the list
    // is turned back into written order.
    EXPECT_EQ(dof_calls, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}}));
}

TEST_F(CommandRules, SingleDofGivesOneCommandAndNewListsStartAfresh)
{
    // This first command is built but never run, so it adds nothing to dof_calls; it only leaves a
    // used list of two names behind.
    start_dof_list(new std::string("ry"));
    append_to_dof_list(new std::string("p"));
    make_per_dof_commands(record_dof, "add_support_to_node", push_node(new Number(Quantity(2, VESKunits::unitless))));
    clear_stack();

    start_dof_list(new std::string("Ux"));
    Expression* command =
        make_per_dof_commands(record_dof, "remove_support_from_node", push_node(new Number(Quantity(5, VESKunits::unitless))));
    ASSERT_NE(dynamic_cast<DslAction*>(command), nullptr);
    command->value();
    // One pair alone shows that neither ry nor p carried over into the second list. Ux gives the
    // marked number fluid_dof_mark + 5, which keeps it apart from ry, plain 5.
    EXPECT_EQ(dof_calls, (std::vector<std::pair<int, int>>{{5, fluid_dof_mark + 5}}));
}
