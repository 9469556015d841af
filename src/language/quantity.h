#pragma once
// The value type of the input language: a number in its own unit. Every
// arithmetic result is returned in SI units (scale 1, built symbol).
// Incompatible units never throw: a message goes to standard output and the
// result is NaN (arithmetic) or false (comparisons, logic).
#include <iosfwd>

#include "language/siunit.h"

class Quantity
{
public:
    // 0 in a unitless unit whose symbol is "adim".
    Quantity();
    Quantity(double value, SIUnit const& unit);
    Quantity(double value);
    Quantity(int value);

    double Getvalue() const { return value_; }
    void Setvalue(double value) { value_ = value; }
    SIUnit Getunit() const { return unit_; }

    // The same amount expressed in `unit`; the exponents are not compared.
    Quantity convert(SIUnit const& unit) const;
    // This quantity as a multiple of `q`, in q's unit.
    Quantity convert(Quantity const& q) const;
    void toSIUnits();
    Quantity inSIUnits() const;
    // The value times the unit's scale.
    double SIvalue() const { return value_ * unit_.GetScale(); }

    Quantity operator+(Quantity const& right) const;
    Quantity operator-(Quantity const& right) const;
    Quantity operator*(Quantity const& right) const;
    Quantity operator/(Quantity const& right) const;

private:
    double value_;
    SIUnit unit_;
};

Quantity operator*(Quantity const& q, double x);
Quantity operator*(double x, Quantity const& q);
Quantity operator/(Quantity const& q, double x);
Quantity operator/(double x, Quantity const& q);
Quantity pow(Quantity const& base, Quantity const& exponent);

bool operator==(Quantity const& a, Quantity const& b);
bool operator!=(Quantity const& a, Quantity const& b);
bool operator<(Quantity const& a, Quantity const& b);
bool operator>(Quantity const& a, Quantity const& b);
bool operator<=(Quantity const& a, Quantity const& b);
bool operator>=(Quantity const& a, Quantity const& b);

// A quantity is true when it is adimensional and its SI value is exactly 1.
bool operator&(Quantity const& a, Quantity const& b);
bool operator|(Quantity const& a, Quantity const& b);
bool operator~(Quantity const& a);

// The number (with the stream's own settings), " [", the symbol, "]".
std::ostream& operator<<(std::ostream& os, Quantity const& q);

bool isAdimensional(Quantity const& q);
