#pragma once
// The expression tree of the input language. The parser builds it bottom-up;
// every node evaluates to a Quantity and owns its sub-expressions (command
// objects excepted, see ZUVDSLCALLER.h). Two-operand nodes evaluate their
// right operand before their left one.
#include <string>

#include "language/quantity.h"
#include "language/variables.h"

class Expression
{
public:
    virtual ~Expression();
    // A deep copy: sub-expressions are cloned, table references shared.
    virtual Expression* clone() const = 0;
    virtual Quantity value() = 0;
    virtual Quantity value(int);
    virtual void select_component(int);
    virtual int size();
    virtual Quantity sum();
};

// A clone of `e`, or null for an absent part.
Expression* cloneOf(Expression const* e);

class Number : public Expression
{
public:
    explicit Number(Quantity const& q);
    Expression* clone() const override;
    Quantity value() override;

private:
    Quantity q_;
};

// A text literal (without its quotes). Its value is 0 without unit; print and
// text parameters of commands read the text itself.
class ZuvString : public Expression
{
public:
    explicit ZuvString(std::string text);
    Expression* clone() const override;
    Quantity value() override;
    std::string const& GetString() const { return text_; }

private:
    std::string text_;
};

// Placeholder without a value of its own: 0 without unit.
class Empty : public Expression
{
public:
    Expression* clone() const override;
    Quantity value() override;
};

// Reads a variable; a missing name throws RunTimeException and adds nothing.
class VariableReference : public Expression
{
public:
    VariableReference(std::string name, VariableTable& table);
    Expression* clone() const override;
    Quantity value() override;
    std::string const& GetName() const { return name_; }

private:
    std::string name_;
    VariableTable* table_;
};

// x in y: the variable x expressed in the unit of the variable y. A missing
// name is entered into the table with the default Quantity.
class ConvertUnits : public Expression
{
public:
    ConvertUnits(std::string name, std::string unit_name, VariableTable& table);
    Expression* clone() const override;
    Quantity value() override;

private:
    std::string name_;
    std::string unit_name_;
    VariableTable* table_;
};

// The value of an operand that must be a number. A text literal, whose value
// would be 0, throws RunTimeException instead, so that "3" + 1 or a = "3" never
// passes for a number.
Quantity numericValue(Expression& operand);

// An owned left and right operand, deleted left first.
class OperandPair
{
public:
    OperandPair(Expression* left, Expression* right) : left(left), right(right) {}
    OperandPair(OperandPair const&) = delete;
    OperandPair& operator=(OperandPair const&) = delete;
    ~OperandPair();
    Expression* left;
    Expression* right;
};

// Common part of the arithmetic nodes: evaluate right, then left, then combine
// with the Quantity operation of the derived node.
template <class Derived>
class Arithmetic : public Expression
{
public:
    Arithmetic(Expression* left, Expression* right) : operands_(left, right) {}
    Expression* clone() const override
    {
        return new Derived(cloneOf(operands_.left), cloneOf(operands_.right));
    }
    Quantity value() override
    {
        Quantity const r = numericValue(*operands_.right);
        Quantity const l = numericValue(*operands_.left);
        if constexpr (requires { Derived::combine(l, r); })
            return Derived::combine(l, r);
        else
            return static_cast<Derived*>(this)->remainder(l, r);
    }

protected:
    OperandPair operands_;
};

class Plus : public Arithmetic<Plus>
{
public:
    using Arithmetic::Arithmetic;
    static Quantity combine(Quantity const& l, Quantity const& r) { return l + r; }
};

class Minus : public Arithmetic<Minus>
{
public:
    using Arithmetic::Arithmetic;
    static Quantity combine(Quantity const& l, Quantity const& r) { return l - r; }
};

class Times : public Arithmetic<Times>
{
public:
    using Arithmetic::Arithmetic;
    static Quantity combine(Quantity const& l, Quantity const& r) { return l * r; }
};

class Divide : public Arithmetic<Divide>
{
public:
    using Arithmetic::Arithmetic;
    static Quantity combine(Quantity const& l, Quantity const& r) { return l / r; }
};

class Pow : public Arithmetic<Pow>
{
public:
    using Arithmetic::Arithmetic;
    static Quantity combine(Quantity const& l, Quantity const& r) { return pow(l, r); }
};

// The remainder that keeps the sign of the dividend, in the unit of the
// quotient; each operand is evaluated twice (right, left, left, right).
class Modulo : public Arithmetic<Modulo>
{
public:
    using Arithmetic::Arithmetic;
    Quantity remainder(Quantity const& l, Quantity const& r);
};

// A math function of one adimensional argument.
class ZuvMath : public Expression
{
public:
    using Function = double (*)(double);
    // Throws RunTimeException for a name outside the table; the argument is
    // owned by the node from the call on, so it is deleted on that throw too.
    ZuvMath(std::string name, Expression* argument);
    ZuvMath(ZuvMath const&) = delete;
    ZuvMath& operator=(ZuvMath const&) = delete;
    ~ZuvMath() override;
    Expression* clone() const override;
    Quantity value() override;

private:
    ZuvMath(Expression* argument, std::string name, Function function);
    Expression* argument_;
    std::string name_;
    Function function_;
};

// Runs the first part for its effects and returns the value of the second;
// with a part absent it runs nothing and is 0.
class ExpressionList : public Expression
{
public:
    ExpressionList(Expression* first, Expression* second);
    ExpressionList(ExpressionList const&) = delete;
    ExpressionList& operator=(ExpressionList const&) = delete;
    ~ExpressionList() override;
    Expression* clone() const override;
    Quantity value() override;

private:
    Expression* first_;
    Expression* second_;
};
