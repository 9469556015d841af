#include "language/expressions.h"

#include <climits>
#include <cmath>
#include <utility>

#include "language/VESKunits.h"
#include "language/zuvexceptions.h"

Expression::~Expression() = default;
Quantity Expression::value(int) { return value(); }
void Expression::select_component(int) {}
int Expression::size() { return 1; }
Quantity Expression::sum() { return value(); }

Expression* cloneOf(Expression const* e) { return e ? e->clone() : nullptr; }

Number::Number(Quantity const& q) : q_(q) {}
Expression* Number::clone() const { return new Number(q_); }
Quantity Number::value() { return q_; }

ZuvString::ZuvString(std::string text) : text_(std::move(text)) {}
Expression* ZuvString::clone() const { return new ZuvString(text_); }
Quantity ZuvString::value() { return Quantity(0.0, VESKunits::unitless); }

Expression* Empty::clone() const { return new Empty(); }
Quantity Empty::value() { return Quantity(0.0, VESKunits::unitless); }

VariableReference::VariableReference(std::string name, VariableTable& table)
    : name_(std::move(name)), table_(&table)
{
}

Expression* VariableReference::clone() const { return new VariableReference(name_, *table_); }

Quantity VariableReference::value()
{
    auto const it = table_->find(name_);
    if (it == table_->end())
        throw RunTimeException("Variable or function name '" + name_ + "' not found!");
    return it->second;
}

ConvertUnits::ConvertUnits(std::string name, std::string unit_name, VariableTable& table)
    : name_(std::move(name)), unit_name_(std::move(unit_name)), table_(&table)
{
}

Expression* ConvertUnits::clone() const { return new ConvertUnits(name_, unit_name_, *table_); }

Quantity ConvertUnits::value()
{
    Quantity const q = (*table_)[name_];
    Quantity const target = (*table_)[unit_name_];
    return q.convert(target.Getunit());
}

Quantity numericValue(Expression& operand)
{
    if (auto const* text = dynamic_cast<ZuvString const*>(&operand))
        throw RunTimeException("the text \"" + text->GetString() + "\" is given where a number is expected.");
    return operand.value();
}

OperandPair::~OperandPair()
{
    delete left;
    delete right;
}

Quantity Modulo::remainder(Quantity const& l, Quantity const& r)
{
    Quantity const q = l / r;
    double const qv = q.Getvalue();
    int n = INT_MIN;
    if (!std::isnan(qv) && qv > -2147483649.0 && qv < 2147483648.0)
        n = static_cast<int>(qv);
    // The two operands are read again, as SI values, so that a bare unit
    // variable (km: 1 with scale 1000) gives the same remainder as 1*km.
    double const a = operands_.left->value().SIvalue();
    double const b = operands_.right->value().SIvalue();
    return Quantity(a - b * n, q.Getunit());
}

namespace {
struct MathEntry {
    char const* name;
    ZuvMath::Function function;
};

MathEntry const mathTable[] = {
    {"cos", [](double x) { return std::cos(x); }},     {"sin", [](double x) { return std::sin(x); }},
    {"tan", [](double x) { return std::tan(x); }},     {"cosh", [](double x) { return std::cosh(x); }},
    {"sinh", [](double x) { return std::sinh(x); }},   {"tanh", [](double x) { return std::tanh(x); }},
    {"acos", [](double x) { return std::acos(x); }},   {"asin", [](double x) { return std::asin(x); }},
    {"atan", [](double x) { return std::atan(x); }},   {"sqrt", [](double x) { return std::sqrt(x); }},
    {"exp", [](double x) { return std::exp(x); }},     {"log", [](double x) { return std::log(x); }},
    {"log10", [](double x) { return std::log10(x); }}, {"ceil", [](double x) { return std::ceil(x); }},
    {"fabs", [](double x) { return std::fabs(x); }},   {"floor", [](double x) { return std::floor(x); }},
};

ZuvMath::Function lookUpMath(std::string const& name)
{
    for (MathEntry const& e : mathTable)
        if (name == e.name)
            return e.function;
    return nullptr;
}
} // namespace

ZuvMath::ZuvMath(std::string name, Expression* argument)
    : argument_(argument), name_(std::move(name)), function_(lookUpMath(name_))
{
    if (!function_) {
        delete argument_;
        throw RunTimeException(" ZUVMATH: Unknown function name " + name_ + "(). \n");
    }
}

ZuvMath::ZuvMath(Expression* argument, std::string name, Function function)
    : argument_(argument), name_(std::move(name)), function_(function)
{
}

ZuvMath::~ZuvMath() { delete argument_; }

Expression* ZuvMath::clone() const { return new ZuvMath(cloneOf(argument_), name_, function_); }

Quantity ZuvMath::value()
{
    Quantity const x = argument_->value();
    if (!isAdimensional(x))
        throw RunTimeException("Math error: " + name_ + "() not supported for non-adimensional units.\n");
    return Quantity(function_(x.Getvalue()), VESKunits::unitless);
}

ExpressionList::ExpressionList(Expression* first, Expression* second) : first_(first), second_(second) {}

ExpressionList::~ExpressionList()
{
    delete first_;
    delete second_;
}

Expression* ExpressionList::clone() const { return new ExpressionList(cloneOf(first_), cloneOf(second_)); }

Quantity ExpressionList::value()
{
    if (!first_ || !second_)
        return Quantity(0.0, VESKunits::unitless);
    first_->value();
    return second_->value();
}
