/*
 * Combines and names units held as a scale to SI and whole exponents of kg, m and s. Multiplying
 * or dividing two units, or inverting one, works on scales and exponents and builds a fresh symbol
 * from the exponents; scaling a unit by a number keeps its exponents and symbol. Built symbols
 * come from a per-thread table filled on demand, and those with exponents outside its range are
 * built on each request.
 */
#include "language/siunit.h"

#include <ostream>
#include <utility>

namespace {
// Exponent arithmetic is done in 16 bits, as the exponents are stored.
short add16(short a, short b) { return static_cast<short>(a + b); }
short sub16(short a, short b) { return static_cast<short>(a - b); }
short neg16(short a) { return static_cast<short>(-a); }

// A zero exponent adds nothing and an exponent of 1 is left unwritten, so the exponents 1, -1, 0
// give "kg*m^-1" over three calls.
void appendFactor(std::string& out, char const* name, short exponent)
{
    if (exponent == 0)
        return;
    if (!out.empty())
        out += '*';
    out += name;
    if (exponent != 1)
        out += '^' + std::to_string(exponent);
}
} // namespace

SIUnit::SIUnit() : SIUnit(1.0, 0, 0, 0) {}

SIUnit::SIUnit(double scale, short kg, short m, short s)
    : scale_(scale), kg_(kg), m_(m), s_(s)
{
    UpdateSymbol();
}

SIUnit::SIUnit(double scale, short kg, short m, short s, std::string const& symbol)
    : scale_(scale), kg_(kg), m_(m), s_(s), symbol_(symbol)
{
}

// The copy keeps the unit's symbol although the scale changes; the overload that takes a symbol
// replaces it afterwards.
SIUnit::SIUnit(double factor, SIUnit const& unit) : SIUnit(unit)
{
    scale_ = factor * unit.scale_;
}

SIUnit::SIUnit(double factor, SIUnit const& unit, std::string const& symbol) : SIUnit(factor, unit)
{
    symbol_ = symbol;
}

SIUnit SIUnit::operator*(SIUnit const& other) const
{
    return SIUnit(scale_ * other.scale_, add16(kg_, other.kg_), add16(m_, other.m_), add16(s_, other.s_));
}

SIUnit SIUnit::operator/(SIUnit const& other) const
{
    return SIUnit(scale_ / other.scale_, sub16(kg_, other.kg_), sub16(m_, other.m_), sub16(s_, other.s_));
}

bool SIUnit::isConvertible(SIUnit const& other) const
{
    return kg_ == other.kg_ && m_ == other.m_ && s_ == other.s_;
}

bool SIUnit::operator==(SIUnit const& other) const
{
    return scale_ == other.scale_ && isConvertible(other);
}

void SIUnit::SetSymbol(std::string symbol) { symbol_ = std::move(symbol); }

std::string SIUnit::GetSymbol() const { return symbol_; }

namespace {
std::string buildSISymbol(short kg, short m, short s)
{
    std::string out;
    appendFactor(out, "kg", kg);
    appendFactor(out, "m", m);
    appendFactor(out, "s", s);
    return out;
}

// Every arithmetic result builds its symbol: the symbols of exponents from -4
// to 4 are built once per thread and copied from then on.
constexpr short tabled = 4;
constexpr int tableSide = 2 * tabled + 1;
} // namespace

std::string SIUnit::GetSISymbol() const
{
    // This check keeps the index below inside the table of 9 * 9 * 9 = 729 entries.
    if (kg_ < -tabled || kg_ > tabled || m_ < -tabled || m_ > tabled || s_ < -tabled || s_ > tabled)
        return buildSISymbol(kg_, m_, s_);
    thread_local std::string symbols[tableSide * tableSide * tableSide];
    // A separate flag is needed because the symbol of a unit without exponents is empty and would
    // look unbuilt.
    thread_local bool built[tableSide * tableSide * tableSide] = {};
    // Reads the shifted exponents as base-9 digits: kg*m^-1*s^-2 gives (5 * 9 + 3) * 9 + 2 = 434.
    const int at = ((kg_ + tabled) * tableSide + (m_ + tabled)) * tableSide + (s_ + tabled);
    if (!built[at]) {
        symbols[at] = buildSISymbol(kg_, m_, s_);
        built[at] = true;
    }
    return symbols[at];
}

void SIUnit::UpdateSymbol() { symbol_ = GetSISymbol(); }

SIUnit operator*(SIUnit const& unit, double factor) { return SIUnit(factor, unit); }

SIUnit operator*(double factor, SIUnit const& unit) { return SIUnit(factor, unit); }

SIUnit operator/(SIUnit const& unit, double divisor)
{
    return SIUnit(unit.GetScale() / divisor, unit.GetKg(), unit.GetM(), unit.GetS(), unit.GetSymbol());
}

SIUnit operator/(double number, SIUnit const& unit)
{
    return SIUnit(number / unit.GetScale(), neg16(unit.GetKg()), neg16(unit.GetM()), neg16(unit.GetS()));
}

std::ostream& operator<<(std::ostream& os, SIUnit const& unit) { return os << unit.GetSymbol(); }

bool isAdimensional(SIUnit const& unit) { return unit.GetKg() == 0 && unit.GetM() == 0 && unit.GetS() == 0; }
