// Trees far deeper than the stack could hold one frame per level: chains of
// arithmetic and blocks of statements are evaluated and deleted without
// recursion; other nesting stops its evaluation with a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers.h"
#include "language/VESKunits.h"
#include "language/expressions.h"
#include "language/statements.h"
#include "language/zuvexceptions.h"

using namespace VESKunits;

namespace {

constexpr int deep = 1000000;

// Records its number each time it is read; its value is 1.
class Reading : public Expression
{
public:
    Reading(std::vector<int>& log, int number) : log_(&log), number_(number) {}
    Expression* clone() const override { return new Reading(*log_, number_); }
    Quantity value() override
    {
        log_->push_back(number_);
        // Probe i reads as 1 + i: the tree below divides by no zero.
        return Quantity(1.0 + number_, unitless);
    }

private:
    std::vector<int>* log_;
    int number_;
};

TEST(DeepTrees, ALongSumIsEvaluatedAndDeleted)
{
    // 1 + 2 + ... + n, left-deep as the grammar builds it: n (n + 1) / 2.
    Expression* sum = num(1);
    for (int i = 2; i <= deep; ++i)
        sum = new Plus(sum, num(i));
    EXPECT_EQ(eval(sum).Getvalue(), 0.5 * deep * (deep + 1.0));
}

TEST(DeepTrees, AChainOfPrefixMinusSignsKeepsItsUnit)
{
    // An even number of minus signs over 3 m gives 3 m, an odd one -3 m.
    for (int signs : {deep, deep + 1}) {
        Expression* e = num(3, meters);
        for (int i = 0; i < signs; ++i)
            e = new Negation(e, meters, Negation::Reading::unknown);
        const Quantity q = eval(e);
        EXPECT_EQ(q.Getvalue(), signs % 2 ? -3.0 : 3.0);
        EXPECT_TRUE(q.Getunit().isConvertible(meters));
    }
}

TEST(DeepTrees, MixedArithmeticKeepsTheOrderOfEvaluation)
{
    // ((p1 * 2) - p2) ... alternating with right-deep divisions: every probe
    // is read right operand first, as the recursive definition reads them.
    std::vector<int> order;
    Expression* e = new Reading(order, 0);
    for (int i = 1; i < 2000; ++i)
        e = (i % 2) ? static_cast<Expression*>(new Minus(e, new Reading(order, i)))
                    : static_cast<Expression*>(new Divide(new Reading(order, i), e));
    eval(e);
    ASSERT_EQ(order.size(), 2000u);
    std::vector<int> expected;
    // The recursive order: for a Minus (subtree, p) read p, then the subtree;
    // for a Divide (p, subtree) read the subtree, then p.
    struct Step { bool minus; int probe; };
    std::vector<Step> steps;
    for (int i = 1999; i >= 1; --i)
        steps.push_back({i % 2 == 1, i});
    // Walk from the root down, recording reads done before descending, then
    // the reads done after returning, in reverse.
    std::vector<int> after;
    for (const Step& s : steps) {
        if (s.minus)
            expected.push_back(s.probe);
        else
            after.push_back(s.probe);
    }
    expected.push_back(0);
    expected.insert(expected.end(), after.rbegin(), after.rend());
    EXPECT_EQ(order, expected);
}

TEST(DeepTrees, ABlockOfManyStatementsRunsEveryOneInOrder)
{
    VariableTable vars{{"a", Quantity(0.0, unitless)}};
    Expression* block = new Assign("a", new Plus(new VariableReference("a", vars), num(1)), vars, {});
    for (int i = 1; i < deep; ++i)
        block = new ExpressionList(new Assign("a", new Plus(new VariableReference("a", vars), num(1)), vars, {}),
                                   block);
    eval(block);
    EXPECT_EQ(vars["a"].Getvalue(), deep);
}

TEST(DeepTrees, NestingBeyondTheStackStopsWithAMessage)
{
    struct Case {
        const char* what;
        Expression* (*wrap)(Expression*);
    } const cases[] = {
        {"functions", [](Expression* e) -> Expression* { return new ZuvMath("fabs", e); }},
        {"negations", [](Expression* e) -> Expression* { return new LogicalNot(e); }},
        {"comparisons", [](Expression* e) -> Expression* { return new LessThan(e, num(1)); }},
    };
    for (const Case& c : cases) {
        Expression* e = num(0.5);
        for (int i = 0; i < deep; ++i)
            e = c.wrap(e);
        try {
            eval(e);
            ADD_FAILURE() << c.what << " nested " << deep << " deep were evaluated";
        } catch (const RunTimeException& error) {
            EXPECT_NE(std::string(error.what()).find("nested too deeply"), std::string::npos) << c.what;
        }
    }
}

} // namespace
