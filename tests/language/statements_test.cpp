/*
 * Expression trees for conditions and statements are built by hand and evaluated, and their value,
 * printed text and effect on a variable table are compared with what is expected. A node owns the
 * operands it is given, so deleting the root releases the tree; eval() does this after one
 * evaluation. Assignments and variable references work on the table they were built with, which
 * must therefore outlive them. Where the text matters, a CoutCapture is made before the
 * evaluation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "capture.h"
#include "helpers.h"
#include "language/VESKunits.h"
#include "language/argcheck.h"
#include "language/conditions.h"
#include "language/failures.h"
#include "language/statements.h"
#include "language/zuvexceptions.h"
#include "probe.h"

using namespace VESKunits;

namespace {
// Only for codes 1 to 8: another code makes makeComparison return an Empty, and the cast then
// gives null.
Comparison* cmp(int code, Expression* l, Expression* r) { return dynamic_cast<Comparison*>(makeComparison(code, l, r)); }
} // namespace

// The codes 1 to 6 are >, <, !=, ==, >= and <=; 7 is "and", 8 is "or". For the last two only the
// value 1 counts as true, so 1 and 2 gives 0, and so does 0 or 2.
TEST(Conditions, ComparisonCodesAndTheirValues)
{
    struct Case {
        int code;
        double left, right;
        double expected;
    } const cases[] = {
        {1, 3, 2, 1}, {1, 2, 3, 0}, {2, 2, 3, 1}, {2, 3, 3, 0}, {3, 2, 3, 1}, {3, 3, 3, 0},
        {4, 3, 3, 1}, {4, 2, 3, 0}, {5, 3, 3, 1}, {5, 2, 3, 0}, {6, 3, 3, 1}, {6, 4, 3, 0},
        {7, 1, 1, 1}, {7, 1, 2, 0}, {8, 0, 1, 1}, {8, 0, 2, 0},
    };
    for (auto const& c : cases) {
        Quantity const q = eval(makeComparison(c.code, num(c.left), num(c.right)));
        EXPECT_EQ(q.Getvalue(), c.expected) << c.code << " " << c.left << " " << c.right;
        EXPECT_TRUE(isAdimensional(q));
        EXPECT_EQ(q.Getunit().GetSymbol(), "");
    }
    // units are compared in SI
    EXPECT_EQ(eval(makeComparison(4, num(1, kilometer), num(1000, meters))).Getvalue(), 1.0);
}

TEST(Conditions, UnknownCodeGivesAnEmpty)
{
    int destroyed = 0;
    std::string log;
    CoutCapture out;
    std::unique_ptr<Expression> e(makeComparison(9, new Probe(log, 'l', Quantity(), &destroyed),
                                                 new Probe(log, 'r', Quantity(), &destroyed)));
    EXPECT_NE(dynamic_cast<Empty*>(e.get()), nullptr);
    EXPECT_EQ(out.text(), "Comparison operator not defined!\n");
    // The Empty is still alive here, so it was makeComparison that released both operands it had
    // no use for.
    EXPECT_EQ(destroyed, 2);
}

TEST(Conditions, BothSidesRunRightFirstWithoutShortCircuit)
{
    std::string log;
    std::unique_ptr<Comparison> andNode(
        cmp(7, new Probe(log, 'L', Quantity(0.0)), new Probe(log, 'R', Quantity(1.0))));
    EXPECT_FALSE(andNode->truth());
    EXPECT_EQ(log, "RL");
    log.clear();
    // The right side runs first and its 1 already settles the "or"; the L in the log shows that
    // the left side runs all the same.
    std::unique_ptr<Comparison> orNode(cmp(8, new Probe(log, 'L', Quantity(1.0)), new Probe(log, 'R', Quantity(1.0))));
    EXPECT_TRUE(orNode->truth());
    EXPECT_EQ(log, "RL");
}

TEST(Conditions, LogicalNot)
{
    EXPECT_FALSE(LogicalNot(makeComparison(1, num(3), num(2))).truth());
    EXPECT_TRUE(LogicalNot(makeComparison(1, num(2), num(3))).truth());
    EXPECT_TRUE(LogicalNot(num(2)).truth()); // only 1 is true
    EXPECT_EQ(LogicalNot(num(0)).value().Getvalue(), 1.0);

    int destroyed = 0;
    std::string log;
    // Deleting the node must delete its operand exactly once.
    delete new LogicalNot(new Probe(log, 'x', Quantity(), &destroyed));
    EXPECT_EQ(destroyed, 1);
}

TEST(Conditions, UnitTypeTests)
{
    // The table stays empty, so reading "undefined" would throw; the cases with unknown words pass
    // only if the operand is left alone.
    VariableTable vars;
    struct Case {
        char const* word;
        Expression* operand;
        bool expected;
        char const* printed;
    } const cases[] = {
        {"isLength", num(2, kilometer), true, "isLength 1\n"},
        {"isMass", num(2, meters), false, "\n\n     Error:  should have unit of Mass [kg]; it was given 2 [m]: give it in that unit\nisMass 0\n"},
        {"isPressure", num(1, kPa), true, "isPressure 1\n"},
        {"isTorque", new Times(num(1, Newton), num(1, meters)), true, "isTorque 1\n"},
        {"isEnergy", new Times(num(1, Newton), num(1, meters)), true, "isEnergy 1\n"},
        {"isAdimensional", num(3), true, "isAdimensional 1\n"},
        // unknown words are false and never evaluate their operand
        {"isTime3", new VariableReference("undefined", vars), false, "isTime3 0\n"},
        {"isTime5", new VariableReference("undefined", vars), false, "isTime5 0\n"},
    };
    for (auto const& c : cases) {
        // The test node takes over the operand from the table, so each row can be used once.
        UnitTypeTest test(c.word, c.operand);
        CoutCapture out;
        EXPECT_EQ(test.truth(), c.expected) << c.word;
        EXPECT_EQ(out.text(), c.printed);
    }
}

TEST(Conditions, ClonesAreIndependent)
{
    std::unique_ptr<Expression> original(new UnitTypeTest("isLength", num(1, meters)));
    std::unique_ptr<Expression> copy(original->clone());
    // The original goes before the copy is used: a copy that shared the operand would read freed
    // memory.
    original.reset();
    CoutCapture out;
    EXPECT_EQ(copy->value().Getvalue(), 1.0);
    // The temporary owner deletes the original at the end of this statement, so again only the
    // copy is left.
    std::unique_ptr<Expression> cmpCopy(std::unique_ptr<Expression>(makeComparison(2, num(1), num(2)))->clone());
    EXPECT_EQ(cmpCopy->value().Getvalue(), 1.0);
}

TEST(Statements, AssignStoresValueAndUnit)
{
    VariableTable vars;
    EXPECT_EQ(str(eval(new Assign("x", num(5, meters), vars, {}))), "5 [m]");
    EXPECT_EQ(str(vars["x"]), "5 [m]");
    // A second assignment replaces the unit along with the number; a variable is not bound to the
    // unit it first had.
    eval(new Assign("x", num(3, seconds), vars, {}));
    EXPECT_EQ(str(vars["x"]), "3 [s]");
}

TEST(Statements, AssignToALockedNameIsNotMadeAndIsNoFailure)
{
    VariableTable vars{{"m", Quantity(1.0, meters)}};
    std::string log;
    // Clears failures counted by earlier tests, so that the zero checked below belongs to this
    // statement alone.
    reset_statement_failures();
    begin_statement("", {});
    CoutCapture out;
    Quantity const q = eval(new Assign("m", new Probe(log, 'r', Quantity(7.0)), vars, {"m"}));
    end_statement();
    EXPECT_EQ(failed_statement_count(), 0);
    EXPECT_EQ(out.text(), " Cannot assign to m variable is locked.\nm is a unit of the language and keeps its value: "
                          "the assignment is not made, and the script goes on. Give the variable another name (such "
                          "as m_1).\n");
    EXPECT_EQ(log, ""); // the right-hand side is not evaluated
    // The refused assignment still has a value, the one the variable keeps.
    EXPECT_EQ(str(q), "1 [m]");
    EXPECT_EQ(str(vars["m"]), "1 [m]");
}

TEST(Statements, AssignReadingItsOwnNewVariableFails)
{
    VariableTable vars;
    EXPECT_THROW(eval(new Assign("x", new Plus(new VariableReference("x", vars), num(1)), vars, {})),
                 RunTimeException);
    // The right-hand side is evaluated before the name is entered, and the failed read must not
    // leave an entry behind either.
    EXPECT_EQ(vars.count("x"), 0u);
}

// A bare variable is printed with its name, a string without added quotes, and other expressions
// by value alone. The print itself gives a plain 0.
TEST(Statements, Print)
{
    VariableTable vars{{"x", Quantity(5.0, meters)}};
    struct Case {
        Expression* what;
        char const* printed;
    } const cases[] = {
        {new VariableReference("x", vars), "x = 5 [m]\n"},
        {new ZuvString("hello \"world\""), "hello \"world\"\n"},
        {new Times(num(2), new VariableReference("x", vars)), "10 [m]\n"},
    };
    for (auto const& c : cases) {
        DslPrint print(c.what);
        CoutCapture out;
        EXPECT_EQ(str(print.value()), "0 []");
        EXPECT_EQ(out.text(), c.printed);
    }
    // the name is written before a failing read
    DslPrint missing(new VariableReference("nothing", vars));
    CoutCapture out;
    EXPECT_THROW(missing.value(), RunTimeException);
    EXPECT_EQ(out.text(), "nothing = ");
}

// In byte order capitals come before small letters, hence GPa, a_rather_long_name, m. Names are
// right-aligned in eight columns, and a longer one is written whole, pushing its value to the
// right.
TEST(Statements, WhosListsVariablesInByteOrderMarkingLockedOnes)
{
    VariableTable vars{{"m", Quantity(1.0, meters)},
                       {"GPa", Quantity(1.0, GPa)},
                       {"a_rather_long_name", Quantity(2.5)}};
    LockedNames locked{"m", "GPa"};
    DslWhos whos(vars, locked);
    CoutCapture out;
    EXPECT_EQ(str(whos.value()), "0 []");
    EXPECT_EQ(out.text(), "\nDeclared variables:\n"
                          "  *      GPa =               1 [GPa]\n"
                          "    a_rather_long_name =             2.5 []\n"
                          "  *        m =               1 [m]\n"
                          "\n    * = locked variable\n");
}

TEST(Statements, ParseError)
{
    DslParseError e("add", 12);
    EXPECT_EQ(e.name, "DslAction");
    CoutCapture out;
    e.value();
    EXPECT_EQ(out.text(), "Line 12: Parse error --> add\n");
}

// The constructor takes the then-part, the else-part (null if there is none) and the condition
// last. With a false condition and no else-part the result is 0 with the symbol "adim", which
// tells it from a plain number's empty symbol.
TEST(Statements, IfChoosesItsPart)
{
    struct Case {
        int code;
        bool withElse;
        char const* printed;
    } const cases[] = {
        {1, true, "1 []"},      // 3 > 2: then-part
        {2, true, "2 []"},      // 3 < 2: else-part
        {2, false, "0 [adim]"}, // false without else
        {1, false, "1 []"},
    };
    for (auto const& c : cases) {
        auto* tree = new IfStatement(num(1), c.withElse ? num(2) : nullptr, cmp(c.code, num(3), num(2)));
        EXPECT_EQ(str(eval(tree)), c.printed);
    }
}

TEST(Statements, WhileRunsItsBodyUntilTheConditionFails)
{
    // The passes set i to 1, 2, 3 and 4, so sum becomes 1, 3, 6 and 10 m; at i = 4 the condition 4
    // < 4 ends the loop.
    VariableTable vars{{"i", Quantity(0.0)}, {"sum", Quantity(0.0, meters)}};
    // while (i < 4) { i = i + 1; sum = sum + i*m; }
    auto* body = new ExpressionList(
        new Assign("i", new Plus(new VariableReference("i", vars), num(1)), vars, {}),
        new Assign("sum",
                   new Plus(new VariableReference("sum", vars), new Times(new VariableReference("i", vars), num(1, meters))),
                   vars, {}));
    auto* loop = new WhileStatement(body, cmp(2, new VariableReference("i", vars), num(4)));
    // Cloned before the run because eval() deletes the loop.
    std::unique_ptr<Expression> copy(loop->clone());
    EXPECT_EQ(str(eval(loop)), "10 [m]"); // the value of the last pass
    EXPECT_EQ(str(vars["i"]), "4 []");

    // The copy works on the same table. Without this reset i would still be 4, and the copy would
    // end without a pass.
    vars["i"] = Quantity(0.0);
    vars["sum"] = Quantity(0.0, meters);
    EXPECT_EQ(str(copy->value()), "10 [m]");

    // 2 > 3 is false from the start: the body never runs, and the loop gives the same 0 as an if
    // without else.
    EXPECT_EQ(str(eval(new WhileStatement(num(5), cmp(1, num(2), num(3))))), "0 [adim]");
}
