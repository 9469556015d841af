#pragma once
// Physical units of the input language: a scale factor to SI and the exponents
// of the three base dimensions kg, m and s, plus a display symbol.
#include <iosfwd>
#include <string>

class SIUnit
{
public:
    SIUnit();
    SIUnit(double scale, short kg, short m, short s);
    SIUnit(double scale, short kg, short m, short s, std::string const& symbol);
    SIUnit(double factor, SIUnit const& unit);
    SIUnit(double factor, SIUnit const& unit, std::string const& symbol);
    SIUnit(SIUnit const&) = default;
    SIUnit& operator=(SIUnit const&) = default;

    SIUnit operator*(SIUnit const& other) const;
    SIUnit operator/(SIUnit const& other) const;

    // Same exponents; scale and symbol are ignored.
    bool isConvertible(SIUnit const& other) const;
    // Same exponents and exactly the same scale; the symbol is ignored.
    bool operator==(SIUnit const& other) const;

    void SetSymbol(std::string symbol);
    std::string GetSymbol() const;
    // The symbol built from the exponents alone, e.g. kg*m^-1*s^-2.
    std::string GetSISymbol() const;
    void UpdateSymbol();

    double GetScale() const { return scale_; }
    short GetKg() const { return kg_; }
    short GetM() const { return m_; }
    short GetS() const { return s_; }

private:
    double scale_;
    short kg_;
    short m_;
    short s_;
    std::string symbol_;
};

SIUnit operator*(SIUnit const& unit, double factor);
SIUnit operator*(double factor, SIUnit const& unit);
SIUnit operator/(SIUnit const& unit, double divisor);
// The reciprocal unit scaled by the number.
SIUnit operator/(double number, SIUnit const& unit);
std::ostream& operator<<(std::ostream& os, SIUnit const& unit);

// All three exponents are zero; prints nothing.
bool isAdimensional(SIUnit const& unit);
