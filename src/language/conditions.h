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

// Refuses, with a RunTimeException naming the operands and `sign`, what has
// no truth value: a comparison of values of two unit kinds (1*m > 1*s), and a
// logical operator (&, |, !) of a value with a unit. (No operand is ever no
// number: reading one refuses it.)
void requireComparable(Quantity const& l, char const* sign, Quantity const& r);
void requireLogical(Quantity const& q, char const* sign);

// Common part of the two-operand comparisons and logical operators: the
// derived node names the Quantity operator that decides, its sign and
// whether it is a logical operator.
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
        Quantity const r = numericValue(*operands_.right);
        Quantity const l = numericValue(*operands_.left);
        if (Derived::logical) {
            requireLogical(l, Derived::sign);
            requireLogical(r, Derived::sign);
        } else {
            requireComparable(l, Derived::sign, r);
        }
        return Derived::test(l, r);
    }
};

#define VESK_COMPARISON(NAME, SIGN, LOGICAL, EXPR)                                                         \
    class NAME : public BinaryComparison<NAME>                                                             \
    {                                                                                                      \
    public:                                                                                                \
        using BinaryComparison::BinaryComparison;                                                          \
        static constexpr char const* sign = SIGN;                                                          \
        static constexpr bool logical = LOGICAL;                                                           \
        static bool test(Quantity const& l, Quantity const& r) { return EXPR; }                            \
    };

VESK_COMPARISON(GreaterThan, ">", false, l > r)
VESK_COMPARISON(LessThan, "<", false, l < r)
VESK_COMPARISON(NotEqualTo, "<>", false, l != r)
VESK_COMPARISON(EqualTo, "==", false, l == r)
VESK_COMPARISON(GreaterThanOrEqualTo, ">=", false, l >= r)
VESK_COMPARISON(LessThanOrEqualTo, "<=", false, l <= r)
VESK_COMPARISON(LogicalAnd, "&", true, l & r)
VESK_COMPARISON(LogicalOr, "|", true, l | r)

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
