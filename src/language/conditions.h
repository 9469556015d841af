#pragma once
// Conditions: the expression nodes with a truth value. Both operands are
// always evaluated, right first; as a value a condition is 1 or 0.
#include <string>

#include "language/expressions.h"

class Comparison : public Expression
{
public:
    Comparison(Expression* left, Expression* right);
    Quantity value() override;
    virtual bool truth() = 0;
    void releaseChildren(std::vector<Expression*>& out) override;

protected:
    OperandPair operands_;
};

// Common part of the two-operand comparisons and logical operators: the
// derived node names the Quantity operator that decides.
template <class Derived>
class BinaryComparison : public Comparison
{
public:
    using Comparison::Comparison;
    Expression* clone() const override
    {
        return new Derived(cloneOf(operands_.left), cloneOf(operands_.right));
    }
    bool truth() override
    {
        checkStackRoom();
        Quantity const r = operands_.right->value();
        Quantity const l = operands_.left->value();
        return Derived::test(l, r);
    }
};

#define VESK_COMPARISON(NAME, EXPR)                                                                        \
    class NAME : public BinaryComparison<NAME>                                                             \
    {                                                                                                      \
    public:                                                                                                \
        using BinaryComparison::BinaryComparison;                                                          \
        static bool test(Quantity const& l, Quantity const& r) { return EXPR; }                            \
    };

VESK_COMPARISON(GreaterThan, l > r)
VESK_COMPARISON(LessThan, l < r)
VESK_COMPARISON(NotEqualTo, l != r)
VESK_COMPARISON(EqualTo, l == r)
VESK_COMPARISON(GreaterThanOrEqualTo, l >= r)
VESK_COMPARISON(LessThanOrEqualTo, l <= r)
VESK_COMPARISON(LogicalAnd, l & r)
VESK_COMPARISON(LogicalOr, l | r)

#undef VESK_COMPARISON

// "!" before an expression; the operand is held as the left operand.
class LogicalNot : public Comparison
{
public:
    explicit LogicalNot(Expression* operand);
    Expression* clone() const override;
    bool truth() override;
};

// A unit-kind test word (isLength, isPressure, ...) applied to an expression.
// Prints the word, a blank and 1 or 0. An unknown word is false and leaves the
// operand unevaluated.
class UnitTypeTest : public Comparison
{
public:
    // The left operand is an Empty that is never evaluated.
    UnitTypeTest(std::string word, Expression* operand);
    Expression* clone() const override;
    bool truth() override;

private:
    std::string word_;
};

// The node for the scanner's comparison code (1 ">", 2 "<", 3 "<>", 4 "==",
// 5 ">=", 6 "<=", 7 "&", 8 "|"). Any other code prints
// "Comparison operator not defined!", deletes both operands and gives an Empty.
Expression* makeComparison(int code, Expression* left, Expression* right);
