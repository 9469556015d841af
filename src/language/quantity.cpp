/*
 * Does arithmetic, powers, comparisons and logic on numbers that carry units. The operators
 * compute a raw value and its matching unit and hand both to inSI, which multiplies the scale into
 * the value and rebuilds the symbol. Sums and comparisons first check that the exponents of kg, m
 * and s agree. When a sum, difference or power cannot be formed, a failure is noted and NaN is
 * returned; a comparison or logical operator only warns and yields false.
 */
#include "language/quantity.h"

#include "language/failures.h"

#include <cmath>
#include <iostream>
#include <limits>

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Every arithmetic result leaves through here: value in `unit`, then to SI.
Quantity inSI(double value, SIUnit const& unit)
{
    Quantity q(value, unit);
    q.toSIUnits();
    return q;
}

// Works in a's unit, with sign +1 or -1, so the caller must pair the result with that unit. b is
// rescaled by the ratio of the scales: 2 m + 50 cm is 2 + 50 * 0.01 / 1 = 2.5.
double sumOrDifference(Quantity const& a, Quantity const& b, double sign, char op)
{
    SIUnit const ua = a.Getunit();
    SIUnit const ub = b.Getunit();
    if (!ua.isConvertible(ub)) {
        std::cout << "error: Quantity :: operator " << op << " : non compatible units." << std::endl
                  << "                                Value set to NaN!" << std::endl;
        note_statement_failure();  // the statement's result is lost
        return NaN;
    }
    return a.Getvalue() + sign * (b.Getvalue() * ub.GetScale() / ua.GetScale());
}

// Compares the SI values when the units are convertible; otherwise warns and
// returns false.
template <class Op>
bool compare(Quantity const& a, Quantity const& b, char const* sign, Op op)
{
    if (!a.Getunit().isConvertible(b.Getunit())) {
        std::cout << std::endl
                  << "Warning! Quantity :: operator " << sign << ": Comparing incompatible units returns false."
                  << std::endl
                  << std::endl;
        return false;
    }
    return op(a.SIvalue(), b.SIvalue());
}

// Truth of a logical operand; false with a warning when it carries a unit.
bool logicalOperand(Quantity const& q, bool& ok, char const* what)
{
    // ok is shared by the operands of one operator, so the warning is printed once even when both
    // carry units.
    if (!isAdimensional(q)) {
        if (ok)
            std::cout << std::endl << what << std::endl << std::endl;
        ok = false;
        return false;
    }
    return q.SIvalue() == 1.0;
}
} // namespace

Quantity::Quantity() : value_(0.0), unit_(1.0, 0, 0, 0, "adim") {}

Quantity::Quantity(double value, SIUnit const& unit) : value_(value), unit_(unit) {}

Quantity::Quantity(double value) : value_(value), unit_() {}

Quantity::Quantity(int value) : Quantity(static_cast<double>(value)) {}

Quantity Quantity::convert(SIUnit const& unit) const
{
    return Quantity(SIvalue() / unit.GetScale(), unit);
}

Quantity Quantity::convert(Quantity const& q) const
{
    return Quantity(SIvalue() / q.SIvalue(), q.unit_);
}

void Quantity::toSIUnits()
{
    // The value must be converted first, because SIvalue reads the scale that the next line resets
    // to 1: 3 km becomes 3000 m.
    value_ = SIvalue();
    unit_ = SIUnit(1.0, unit_.GetKg(), unit_.GetM(), unit_.GetS());
}

Quantity Quantity::inSIUnits() const
{
    Quantity q(*this);
    q.toSIUnits();
    return q;
}

Quantity Quantity::operator+(Quantity const& right) const
{
    return inSI(sumOrDifference(*this, right, 1.0, '+'), unit_);
}

Quantity Quantity::operator-(Quantity const& right) const
{
    return inSI(sumOrDifference(*this, right, -1.0, '-'), unit_);
}

Quantity Quantity::operator*(Quantity const& right) const
{
    // Values and scales are multiplied apart: 2 km * 3 cm is 6 at scale 1000 * 0.01 = 10, hence 60
    // m^2.
    return inSI(value_ * right.value_, unit_ * right.unit_);
}

Quantity Quantity::operator/(Quantity const& right) const
{
    // A negative value over zero gives -Inf whichever sign the zero has; plain division by -0.0
    // would give +Inf. Zero over zero stays NaN.
    double const v = (right.value_ == 0.0 && value_ < 0.0) ? -Inf : value_ / right.value_;
    return inSI(v, unit_ / right.unit_);
}

Quantity operator*(Quantity const& q, double x) { return inSI(q.Getvalue() * x, q.Getunit()); }

Quantity operator*(double x, Quantity const& q) { return q * x; }

Quantity operator/(Quantity const& q, double x)
{
    double const v = q.Getvalue();
    double r;
    // With a zero divisor the numerator alone picks the result, whatever the sign of the zero: 0
    // gives NaN, 5 gives Inf and -5 gives -Inf.
    if (x == 0.0)
        r = v == 0.0 ? NaN : (v > 0.0 ? Inf : -Inf);
    else
        r = v / x;
    return inSI(r, q.Getunit());
}

Quantity operator/(double x, Quantity const& q)
{
    double const v = q.Getvalue();
    double const r = (v == 0.0 && x < 0.0) ? -Inf : x / v;
    return inSI(r, 1.0 / q.Getunit());
}

Quantity pow(Quantity const& base, Quantity const& exponent)
{
    SIUnit const u = base.Getunit();
    if (!isAdimensional(exponent)) {
        std::cout << " error : '^' Operator : Quantities can only be raised to an adimensional integer power."
                  << std::endl;
        note_statement_failure();
        return inSI(NaN, u);
    }
    double const e = exponent.Getvalue();
    // Unit exponents are multiplied by e and truncated toward zero: m^2 raised to 0.5 gives m^1.
    // The scale is raised too, so (3 cm)^2 is 9 at scale 0.0001, or 0.0009 m^2.
    auto power = [e](short x) { return static_cast<short>(std::trunc(x * e)); };
    SIUnit const unit(std::pow(u.GetScale(), e), power(u.GetKg()), power(u.GetM()), power(u.GetS()));
    return inSI(std::pow(base.Getvalue(), e), unit);
}

bool operator==(Quantity const& a, Quantity const& b)
{
    return compare(a, b, "==", [](double x, double y) { return x == y; });
}

bool operator!=(Quantity const& a, Quantity const& b)
{
    // Not the negation of ==: with incompatible units both return false, while a NaN value makes
    // this one true.
    return compare(a, b, "!=", [](double x, double y) { return x != y; });
}

bool operator<(Quantity const& a, Quantity const& b)
{
    return compare(a, b, "<", [](double x, double y) { return x < y; });
}

bool operator>(Quantity const& a, Quantity const& b)
{
    return compare(a, b, ">", [](double x, double y) { return x > y; });
}

bool operator<=(Quantity const& a, Quantity const& b)
{
    return compare(a, b, "<=", [](double x, double y) { return x <= y; });
}

bool operator>=(Quantity const& a, Quantity const& b)
{
    return compare(a, b, ">=", [](double x, double y) { return x >= y; });
}

bool operator&(Quantity const& a, Quantity const& b)
{
    bool ok = true;
    char const* what = "Warning! Quantity :: operator &: Only Adimensional quantities can be 'and'ed. ";
    bool const ta = logicalOperand(a, ok, what);
    bool const tb = logicalOperand(b, ok, what);
    return ok && ta && tb;
}

bool operator|(Quantity const& a, Quantity const& b)
{
    bool ok = true;
    char const* what = "Warning! Quantity :: operator |: Only Adimensional quantities can be 'oe'ed. ";
    bool const ta = logicalOperand(a, ok, what);
    bool const tb = logicalOperand(b, ok, what);
    // One true operand is not enough: a unit on the other clears ok and makes the whole result
    // false.
    return ok && (ta || tb);
}

bool operator~(Quantity const& a)
{
    bool ok = true;
    bool const t =
        logicalOperand(a, ok, "Warning! Quantity :: operator ~: Only Adimensional quantities can be 'not'ed. ");
    // Testing ok keeps an operand with a unit from turning true, since logicalOperand returned
    // false for it.
    return ok && !t;
}

std::ostream& operator<<(std::ostream& os, Quantity const& q)
{
    return os << q.Getvalue() << " [" << q.Getunit().GetSymbol() << "]";
}

bool isAdimensional(Quantity const& q) { return isAdimensional(q.Getunit()); }
