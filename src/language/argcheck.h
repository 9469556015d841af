#pragma once
// Unit-kind checks of command arguments. A check tests only the exponents of
// a value's unit (never its scale); on a mismatch it prints an error line that
// names the argument and returns false.
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "language/quantity.h"
#include "language/siunit.h"

// The unit check that accompanies every command argument.
using UnitChecker = bool (*)(const std::string&, const Quantity&);
using Signature = std::vector<std::pair<std::string, UnitChecker>>;

#define VESK_DECLARE_UNIT_CHECK(NAME)                        \
    bool NAME(std::string const& name, SIUnit const& unit);  \
    bool NAME(std::string const& name, Quantity const& value);

VESK_DECLARE_UNIT_CHECK(isAdimensional)
VESK_DECLARE_UNIT_CHECK(isMass)
VESK_DECLARE_UNIT_CHECK(isLength)
VESK_DECLARE_UNIT_CHECK(isTime)
VESK_DECLARE_UNIT_CHECK(isFrequency)
VESK_DECLARE_UNIT_CHECK(isArea)
VESK_DECLARE_UNIT_CHECK(isVolume)
VESK_DECLARE_UNIT_CHECK(isForce)
VESK_DECLARE_UNIT_CHECK(isEnergy)
VESK_DECLARE_UNIT_CHECK(isTorque)
VESK_DECLARE_UNIT_CHECK(isPressure)
VESK_DECLARE_UNIT_CHECK(isBodyForce)
VESK_DECLARE_UNIT_CHECK(isDensity)
VESK_DECLARE_UNIT_CHECK(isVelocity)
VESK_DECLARE_UNIT_CHECK(isAcceleration)
VESK_DECLARE_UNIT_CHECK(isAreaMomentOfInertia)
VESK_DECLARE_UNIT_CHECK(isMassMomentOfInertia)

#undef VESK_DECLARE_UNIT_CHECK

// A pressure, or a plain number read as a number of Pa (the form that older
// scripts use).
bool isPressureOrPascals(std::string const& name, Quantity const& value);
// A reference pressure: as isPressureOrPascals, but a plain number below
// 1000 (a value typed in kPa or in atmospheres, read in Pa) is refused,
// naming the value and the unit it is read in.
bool isReferencePressure(std::string const& name, Quantity const& value);

// A modulus (pressure) or a stiffness (force per length): a uniaxial
// material gives the stress of a fibre or a truss per strain, or the force
// of a spring (a bearing's axial direction) per elongation.
bool isPressureOrStiffness(std::string const& name, Quantity const& value);
// The increment of a displacement control of a rotation: a plain number of
// radians, or a length (the form older scripts use), read as radians.
bool isRotationOrLength(std::string const& name, Quantity const& value);

// Check for an arbitrary exponent triple (kg, m, s).
template <short KG, short M, short S>
bool isThisUnit(std::string const& name, Quantity const& value)
{
    SIUnit const unit = value.Getunit();
    if (unit.GetKg() == KG && unit.GetM() == M && unit.GetS() == S)
        return true;
    std::cout << "\n\n     Error: " << name << " should have unit as [kg^(" << KG << ")*m^(" << M << ")*s^(" << S
              << ")]; it was given " << value.Getvalue() << " [" << value.Getunit().GetSymbol()
              << "]: give it in that unit" << std::endl;
    return false;
}

// True when the value of every argument passes its unit check and is a
// number; stops at the first failure, whose message names the argument.
bool argcheck(std::vector<Quantity> const& values, Signature const& signature);
