#pragma once
// The expression tree of the input language. The parser builds it bottom-up;
// every node evaluates to a Quantity and owns its sub-expressions (command
// objects excepted, see ZUVDSLCALLER.h). Two-operand nodes evaluate their
// right operand before their left one.
//
// However deep a tree is, deleting it and evaluating its chains of arithmetic
// (a sum of many terms, a run of prefix minus signs, a block of many
// statements) take no recursion; other nesting (brackets around brackets,
// functions of functions, comparisons) recurses, and its evaluation stops
// with a RunTimeException before it could overflow the stack.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "language/quantity.h"
#include "language/variables.h"

class ArithmeticNode;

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

    // Moves the sub-expressions this node owns to `out` and forgets them, so
    // that a tree is deleted without recursion (deleteTree).
    virtual void releaseChildren(std::vector<Expression*>& out);
    // This node as a two-operand arithmetic node, or null.
    virtual ArithmeticNode* asArithmetic() { return nullptr; }
    // Whether reading this node again gives the same value and has no effect
    // (prints nothing, assigns nothing, runs no command). Composite nodes
    // learn it from their parts when they are made.
    virtual bool readsWithoutEffects() const;
    // This node as a text literal, or null.
    virtual class ZuvString const* asText() const { return nullptr; }
    // The value of a number node, or null for any other node.
    virtual Quantity const* numberValue() const { return nullptr; }
    // The name a variable-reference node reads, or null for any other node.
    virtual std::string const* referencedName() const { return nullptr; }

    // Expression nodes are many, small and short-lived (every statement
    // builds and drops a tree): they come from free lists of the language
    // runtime, not from one heap block each.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};

// Deletes `root` (may be null) and everything it owns, without recursion.
void deleteTree(Expression* root);
// For releaseChildren: hands the parts that are present to `out`, in the
// order given, and sets every part to null.
void releaseParts(std::vector<Expression*>& out, std::initializer_list<Expression**> parts);

// Throws RunTimeException when the stack of the calling thread is nearly
// used up; called by every evaluation that recurses into sub-expressions.
void checkStackRoom();

// A clone of `e`, or null for an absent part.
Expression* cloneOf(Expression const* e);

// A number literal, or a constant the parser made. A literal beyond the
// largest double (1e400, read as an infinity) throws RunTimeException when
// read, as a value computed beyond it does.
class Number : public Expression
{
public:
    explicit Number(Quantity const& q);
    Expression* clone() const override;
    Quantity value() override;
    Quantity const* numberValue() const override { return &q_; }
    bool readsWithoutEffects() const override { return true; }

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
    bool readsWithoutEffects() const override { return true; }
    ZuvString const* asText() const override { return this; }

private:
    std::string text_;
};

// Placeholder without a value of its own: 0 without unit.
class Empty : public Expression
{
public:
    Expression* clone() const override;
    Quantity value() override;
    bool readsWithoutEffects() const override { return true; }
};

// Reads a variable; a missing name throws RunTimeException and adds nothing.
class VariableReference : public Expression
{
public:
    VariableReference(std::string name, VariableTable& table);
    Expression* clone() const override;
    Quantity value() override;
    std::string const* referencedName() const override { return &name_; }
    bool readsWithoutEffects() const override { return true; }
    std::string const& GetName() const { return name_; }

private:
    std::string name_;
    VariableTable* table_;
};

// e in y: the value of the expression e as a multiple of the variable y,
// written with the name y as its unit (10 m in ft is 32.8 [ft], 2.5*m in cm
// is 250 [cm]). A missing name, or a y of another unit kind than e, throws
// RunTimeException.
class ConvertUnits : public Expression
{
public:
    ConvertUnits(Expression* operand, std::string unit_name, VariableTable& table);
    // x in y for a variable x.
    ConvertUnits(std::string name, std::string unit_name, VariableTable& table);
    ConvertUnits(ConvertUnits const&) = delete;
    ConvertUnits& operator=(ConvertUnits const&) = delete;
    ~ConvertUnits() override;
    Expression* clone() const override;
    Quantity value() override;
    void releaseChildren(std::vector<Expression*>& out) override;
    bool readsWithoutEffects() const override { return operand_->readsWithoutEffects(); }

private:
    Expression* operand_;
    std::string unit_name_;
    VariableTable* table_;
};

// The value of an operand that must be a number. A text literal, whose value
// would be 0, throws RunTimeException instead, so that "3" + 1 or a = "3" never
// passes for a number.
Quantity numericValue(Expression& operand);
// Throws that RunTimeException when `operand` is a text.
void refuseText(Expression const& operand);

// An owned left and right operand, deleted left first.
class OperandPair
{
public:
    OperandPair(Expression* left, Expression* right) : left(left), right(right) {}
    OperandPair(OperandPair const&) = delete;
    OperandPair& operator=(OperandPair const&) = delete;
    ~OperandPair();
    // Hands both operands (those present) to `out`, left first.
    void release(std::vector<Expression*>& out);
    Expression* left;
    Expression* right;
};

// Common part of the arithmetic nodes: evaluate right, then left, then combine
// with the Quantity operation of the node. A tree of arithmetic nodes is
// evaluated in that order with a stack of its own instead of recursion.
class ArithmeticNode : public Expression
{
public:
    ArithmeticNode(Expression* left, Expression* right);
    Quantity value() override;
    void releaseChildren(std::vector<Expression*>& out) override;
    ArithmeticNode* asArithmetic() override { return this; }
    bool readsWithoutEffects() const override { return effectFree_; }
    // The node's operation on the values of its operands.
    virtual Quantity combineValues(Quantity const& l, Quantity const& r) = 0;

protected:
    OperandPair operands_;

private:
    bool effectFree_;
};

template <class Derived>
class Arithmetic : public ArithmeticNode
{
public:
    using ArithmeticNode::ArithmeticNode;
    Expression* clone() const override
    {
        return new Derived(cloneOf(operands_.left), cloneOf(operands_.right));
    }
    Quantity combineValues(Quantity const& l, Quantity const& r) override
    {
        if constexpr (requires { Derived::combine(l, r); })
            return Derived::combine(l, r);
        else
            return static_cast<Derived*>(this)->remainder(l, r);
    }
};

// The value of l op r: one that is no number or beyond the largest double
// (1/0, 0/0, 1e300*1e300) throws RunTimeException naming the operation,
// where it would otherwise go on as NaN or infinity.
Quantity finiteResult(Quantity const& l, char op, Quantity const& r, Quantity const& result);
// Throws RunTimeException naming l, `op` and r when the two are of two unit
// kinds (a length and a time), which neither add nor compare.
void requireOneKind(Quantity const& l, char const* op, Quantity const& r);

class Plus : public Arithmetic<Plus>
{
public:
    using Arithmetic::Arithmetic;
    static Quantity combine(Quantity const& l, Quantity const& r)
    {
        requireOneKind(l, "+", r);
        return finiteResult(l, '+', r, l + r);
    }
};

class Minus : public Arithmetic<Minus>
{
public:
    using Arithmetic::Arithmetic;
    static Quantity combine(Quantity const& l, Quantity const& r)
    {
        requireOneKind(l, "-", r);
        return finiteResult(l, '-', r, l - r);
    }
};

// Prefix minus: 0 in the unit its operand had when it was parsed, minus the
// operand. The unit of its value is that of its zero, so a prefix minus over
// it needs no second reading: a run of n minus signs is read in time linear
// in n. It also remembers whether its operand, read when it was parsed, was
// free of side effects (known) or failed then.
// A prefix minus made without a unit (one inside a block, whose statements
// run later than they are read) takes the unit of its operand's value each
// time it runs: the zero of that unit minus the operand.
class Negation : public Minus
{
public:
    enum class Reading { unknown, known, failed };
    Negation(Expression* operand, SIUnit const& zeroUnit, Reading reading);
    explicit Negation(Expression* operand);
    Expression* clone() const override;
    Quantity combineValues(Quantity const& l, Quantity const& r) override;
    Reading reading() const { return reading_; }
    // Whether the unit of the zero was fixed when the node was made.
    bool unitFixed() const { return unitFixed_; }
    // The unit of this node's value (meaningful when known).
    SIUnit const& valueUnit() const { return valueUnit_; }

private:
    Reading reading_;
    SIUnit valueUnit_;
    bool unitFixed_ = true;
};

class Times : public Arithmetic<Times>
{
public:
    using Arithmetic::Arithmetic;
    static Quantity combine(Quantity const& l, Quantity const& r) { return finiteResult(l, '*', r, l * r); }
};

class Divide : public Arithmetic<Divide>
{
public:
    using Arithmetic::Arithmetic;
    static Quantity combine(Quantity const& l, Quantity const& r) { return finiteResult(l, '/', r, l / r); }
};

// A power whose value is none (a negative base to a fraction: (-8)^(1/3)),
// beyond the largest double (10^400) or a division by 0 (0^(-1)), whose
// exponent has a unit, or whose unit would take a fraction of a power of
// kg, m or s ((2 m)^0.5) throws RunTimeException naming both, where the
// value would otherwise go on as NaN, infinity or a unit cut to whole powers.
class Pow : public Arithmetic<Pow>
{
public:
    using Arithmetic::Arithmetic;
    static Quantity combine(Quantity const& l, Quantity const& r);
};

// The remainder that keeps the sign of the dividend, in the dividend's unit
// (7 m % 2 m is 1 m); a divisor of another unit kind, not a plain number,
// throws RunTimeException naming both. Each operand is evaluated twice
// (right, left, left, right), unless reading it has no effect: then its
// first value serves again (a run of remainders would otherwise take time
// exponential in its length).
class Modulo : public Arithmetic<Modulo>
{
public:
    using Arithmetic::Arithmetic;
    Quantity remainder(Quantity const& l, Quantity const& r);
};

// One entry of the table of math functions: its name, how many arguments
// it takes, what it computes and how a call is written, for the messages.
struct MathFunction
{
    char const* name;
    int arity;
    double (*one)(double);
    char const* usage;
};
// Every math function the language has, in the order the table is searched.
std::vector<MathFunction> const& mathFunctions();
// The entry of `name`, or null when the table has none.
MathFunction const* findMathFunction(std::string const& name);

// A math function of its argument, a plain number. The scanner delivers
// atan2 as a function word too, and the table has no such function: every
// call of it fails as an unknown function. The arguments of a call with more
// than one are read the last first, as the operands of arithmetic are.
// An argument that is a number but outside the function's domain (sqrt of a
// negative number, log or log10 of one not above 0, asin or acos beyond
// [-1, 1]), or whose value passes the largest double (exp(1000)), throws
// RunTimeException naming the function, its argument and the argument's
// value, where the value would otherwise go on as NaN or infinity.
class ZuvMath : public Expression
{
public:
    // Throws RunTimeException for a name outside the table, and for a count
    // of arguments the function does not take (naming the function, the
    // count it takes and how it is written); the arguments are owned by the
    // node from the call on, so they are deleted on that throw too.
    ZuvMath(std::string name, std::vector<Expression*> arguments);
    ZuvMath(std::string name, Expression* argument);
    ZuvMath(ZuvMath const&) = delete;
    ZuvMath& operator=(ZuvMath const&) = delete;
    ~ZuvMath() override;
    Expression* clone() const override;
    Quantity value() override;
    void releaseChildren(std::vector<Expression*>& out) override;
    bool readsWithoutEffects() const override { return effectFree_; }

private:
    ZuvMath(std::vector<Expression*> arguments, MathFunction const* function);
    std::vector<Expression*> arguments_;
    bool effectFree_;
    MathFunction const* function_;
};

// The values of "vector(a, b, ...)": every element is read, the last written
// first, and the value is that of the first written. The elements are held
// in the order they are read. A text as the first element stands as a text
// (a number is refused in its place, as of the text itself).
class ValueList : public Expression
{
public:
    // A list of the one element `last` (the last written).
    explicit ValueList(Expression* last);
    ValueList(ValueList const&) = delete;
    ValueList& operator=(ValueList const&) = delete;
    ~ValueList() override;
    // Adds the element written before those held.
    void prepend(Expression* element);
    Expression* clone() const override;
    Quantity value() override;
    void releaseChildren(std::vector<Expression*>& out) override;
    bool readsWithoutEffects() const override { return effectFree_; }
    ZuvString const* asText() const override { return first()->asText(); }
    // The elements in the order they are read: the last written first.
    std::vector<Expression*> const& elements() const { return elements_; }
    // The first written element, and all the others read in their order.
    Expression* first() const { return elements_.back(); }
    void readAllButFirst();
    // Hands the first written element over and deletes the others.
    Expression* takeFirst();

private:
    ValueList() = default;
    std::vector<Expression*> elements_;
    bool effectFree_ = true;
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
    void releaseChildren(std::vector<Expression*>& out) override;

private:
    Expression* first_;
    Expression* second_;
};
