/*
 * Compares the (kg, m, s) exponents of a value's unit with those a command argument needs, and
 * prints one error line on a mismatch. The macro-made checks all go through checkKind; the
 * hand-written ones accept two kinds of unit or also test the size of the value. argcheck runs the
 * checks of a whole argument list in order, adds the NaN and infinity tests, and stops at the
 * first refusal. Nothing here throws: the caller turns a false into a failed statement.
 */
#include "language/argcheck.h"

#include <cmath>
#include <iostream>

namespace {
// "; it was given 200 [m]" and the remedy, after a unit check's failure text:
// the value and unit the argument was given (or that it was a plain number).
void tellGiven(Quantity const& given, char const* remedy)
{
    // Continues a line the caller has begun and leaves it open; the caller ends it with std::endl.
    std::cout << "; it was given " << given.Getvalue();
    // The one-argument isAdimensional is a plain query. The two-argument check of the same name,
    // defined below, would print an error line of its own into the middle of this one.
    if (isAdimensional(given.Getunit()))
        std::cout << ", a plain number";
    else
        std::cout << " [" << given.Getunit().GetSymbol() << "]";
    std::cout << ": " << remedy;
}

// Passes when the unit has exactly the exponents (kg, m, s); otherwise prints
// a blank line and the failure text after the argument's name, and, where the
// value is known, the value and unit it was given.
bool checkKind(std::string const& name, SIUnit const& unit, short kg, short m, short s, char const* failure,
               Quantity const* given = nullptr)
{
    // Only exponents count, so 5*mm and 5*kilometer both pass as lengths (0, 1, 0), while a force
    // (1, 1, -2) does not.
    if (unit.GetKg() == kg && unit.GetM() == m && unit.GetS() == s)
        return true;
    // Several failure texts end in a blank, which would otherwise stand before the semicolon that
    // tellGiven adds.
    std::string text(failure);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    std::cout << "\n\n     Error: " << name << text;
    // Null when the check was called with a bare unit: there is no value to quote, and the line
    // ends after the failure text. When all three exponents are 0 the remedy asks for a plain
    // number, as there is no unit to name.
    if (given != nullptr)
        tellGiven(*given, kg == 0 && m == 0 && s == 0 ? "give a plain number" : "give it in that unit");
    std::cout << std::endl;
    return false;
}
} // namespace

// Each use defines two overloads: one for a bare unit, and one for a value, which can also quote
// what was given. The second has the UnitChecker type, so it is the one a Signature can hold.
#define VESK_DEFINE_UNIT_CHECK(NAME, KG, M, S, FAILURE)                                                     \
    bool NAME(std::string const& name, SIUnit const& unit) { return checkKind(name, unit, KG, M, S, FAILURE); } \
    bool NAME(std::string const& name, Quantity const& value)                                                   \
    {                                                                                                         \
        return checkKind(name, value.Getunit(), KG, M, S, FAILURE, &value);                                   \
    }

// The three numbers are the exponents of kg, m and s, in that order. Energy and torque share (1,
// 2, -2), so each check passes the other's values and only the message differs.
VESK_DEFINE_UNIT_CHECK(isAdimensional, 0, 0, 0, " should be dimensionless")
VESK_DEFINE_UNIT_CHECK(isMass, 1, 0, 0, " should have unit of Mass [kg]")
VESK_DEFINE_UNIT_CHECK(isLength, 0, 1, 0, " should have unit of Length i.e. [m]")
VESK_DEFINE_UNIT_CHECK(isTime, 0, 0, 1, " should have unit of Time i.e. [s]")
VESK_DEFINE_UNIT_CHECK(isFrequency, 0, 0, -1, " should have unit of Frequency i.e. [s^(-1)] ")
VESK_DEFINE_UNIT_CHECK(isArea, 0, 2, 0, " should have unit of Area i.e. [m^(2)]")
VESK_DEFINE_UNIT_CHECK(isVolume, 0, 3, 0, " should have unit of Volume i.e. [m^(3)] ")
VESK_DEFINE_UNIT_CHECK(isForce, 1, 1, -2, " should have unit of Force i.e. [kg*m/s^(2)] ")
VESK_DEFINE_UNIT_CHECK(isEnergy, 1, 2, -2, " should have unit of Energy i.e. [kg*m^(2)/s^(2)] ")
VESK_DEFINE_UNIT_CHECK(isTorque, 1, 2, -2, " should have unit of Torque i.e. [kg*m^(2)/s^(2)] ")
VESK_DEFINE_UNIT_CHECK(isPressure, 1, -1, -2, " should have unit of Pressure i.e. [kg/m/s^(2)] ")
VESK_DEFINE_UNIT_CHECK(isBodyForce, 1, -2, -2, " should have unit of Body Force i.e. [kg/m^(2)/s^(2)] ")
VESK_DEFINE_UNIT_CHECK(isDensity, 1, -3, 0, " should have unit of Density i.e. [kg/m^(3)] ")
VESK_DEFINE_UNIT_CHECK(isVelocity, 0, 1, -1, " should have unit of Velocity i.e. [m/s] ")
VESK_DEFINE_UNIT_CHECK(isAcceleration, 0, 1, -2, " should have unit of acceleration i.e. [m/s^(2)] ")
VESK_DEFINE_UNIT_CHECK(isAreaMomentOfInertia, 0, 4, 0, " should have unit of Area Moment of Inertia i.e. [m^(4)] ")
VESK_DEFINE_UNIT_CHECK(isMassMomentOfInertia, 1, 2, 0,
                       " should have unit of Mass Moment of Inertia i.e. [kg*m^(2)] ")

#undef VESK_DEFINE_UNIT_CHECK

bool isPressureOrPascals(std::string const& name, Quantity const& value)
{
    // A plain 30000 passes as it stands and is taken as Pa; 30*MPa passes by its exponents (1, -1,
    // -2).
    SIUnit const unit = value.Getunit();
    if (isAdimensional(unit) || (unit.GetKg() == 1 && unit.GetM() == -1 && unit.GetS() == -2))
        return true;
    std::cout << "\n\n     Error: " << name
              << " should have unit of Pressure i.e. [kg/m/s^(2)], or be a plain number of Pa";
    tellGiven(value, "give it in one of these");
    std::cout << std::endl;
    return false;
}

bool isPressureOrStiffness(std::string const& name, Quantity const& value)
{
    // Force per length is (kg*m/s^2)/m = kg/s^2, so it differs from a pressure only in the
    // exponent of m: 0 instead of -1. A plain number has kg exponent 0 and is refused, unlike in
    // isPressureOrPascals.
    SIUnit const unit = value.Getunit();
    if (unit.GetKg() == 1 && unit.GetS() == -2 && (unit.GetM() == -1 || unit.GetM() == 0))
        return true;
    std::cout << "\n\n     Error: " << name
              << " should have unit of Pressure i.e. [kg/m/s^(2)] (a modulus), or of force per length i.e. "
                 "[kg/s^(2)] (a spring's stiffness, N/m)";
    tellGiven(value, "give it in one of these units");
    std::cout << std::endl;
    return false;
}

bool isRotationOrLength(std::string const& name, Quantity const& value)
{
    // A length is let through unchanged, not converted: a command that takes the argument as a
    // double gets its SI value, so 10*mm arrives as 0.01 and counts as 0.01 radians.
    SIUnit const unit = value.Getunit();
    if (isAdimensional(unit) || (unit.GetKg() == 0 && unit.GetM() == 1 && unit.GetS() == 0))
        return true;
    std::cout << "\n\n     Error: " << name << " of a rotation should be a plain number of radians (or a length, read as "
                 "radians)";
    tellGiven(value, "give a plain number");
    std::cout << std::endl;
    return false;
}

bool isReferencePressure(std::string const& name, Quantity const& value)
{
    // The unit check has already printed its message, so a second one is not added.
    if (!isPressureOrPascals(name, value))
        return false;
    // A reference pressure of less than 1 kPa is a value typed in kPa (or in
    // atmospheres) that would make every modulus of the law far too soft.
    if (isAdimensional(value.Getunit()) && value.Getvalue() > 0.0 && value.Getvalue() < 1000.0) {
        // Applies to plain numbers strictly between 0 and 1000: 100 is refused with the hint
        // 100*kPa, while 1000 passes. A value with a pressure unit, such as 0.5*kPa, is not held
        // to this limit.
        std::cout << "\n\n     Error: " << name << " = " << value.Getvalue()
                  << " is a plain number, read in Pa, and a reference pressure below 1000 Pa is refused; give it "
                     "with its unit (for example "
                  << name << " = " << value.Getvalue() << "*kPa)" << std::endl;
        return false;
    }
    return true;
}

bool argcheck(std::vector<Quantity> const& values, Signature const& signature)
{
    // Values and checks are paired by position, so the sizes must agree before signature[i] is
    // read. Two empty lists pass.
    if (values.size() != signature.size()) {
        std::cout << "Error: argcheck: arguments.size() != signature.size()" << std::endl;
        return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        Quantity const& value = values[i];
        std::string const& name = signature[i].first;
        // The unit check comes first and prints its own message, so a value that has a wrong unit
        // and is also NaN is reported for its unit. The exponents say nothing about the number
        // itself, hence the two tests that follow.
        if (!signature[i].second(name, value))
            return false;
        // A NaN (for example a sum of incompatible units) never reaches a command.
        if (std::isnan(value.Getvalue())) {
            std::cout << "\n\n     Error: " << name << " is not a number (NaN)" << std::endl;
            return false;
        }
        // Nor does an infinity (for example a division by zero).
        if (std::isinf(value.Getvalue())) {
            std::cout << "\n\n     Error: " << name << " is infinite (a division by zero?)" << std::endl;
            return false;
        }
    }
    return true;
}
