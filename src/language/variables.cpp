#include "language/variables.h"

#include "language/VESKunits.h"

VariableTable global_variables;
LockedNames locked_global_variables;

void set_known_units()
{
    using namespace VESKunits;
    struct Entry {
        char const* name;
        Quantity value;
    };
    // Units with a scale of their own keep it; names defined by a conversion
    // factor hold their SI value in the SI unit. The US customary units hold
    // the doubles nearest to their exact definitions: the international inch
    // of 0.0254 m (the foot 12 inches, the yard 3 feet, the mile 5280 feet)
    // and pound of 0.45359237 kg, the pound-force its weight under standard
    // gravity (9.80665 m/s^2), the kip 1000 pounds-force and the psi a
    // pound-force per square inch. There is no unit of angle: an angle is a
    // plain number, in radians where the trigonometric functions and most
    // commands read it, in degrees where a statement says so, and a name
    // such as deg would make 90*deg read as 1.57 degrees there.
    Entry const table[] = {
        {"m", Quantity(1.0, meters)},
        {"kg", Quantity(1.0, kilograms)},
        {"s", Quantity(1.0, seconds)},
        {"cm", Quantity(1.0, centimeter)},
        {"mm", Quantity(1.0, millimeter)},
        {"km", Quantity(1.0, kilometer)},
        {"Hz", Quantity(1.0, Hertz)},
        {"Minute", Quantity(60.0, seconds)},
        {"Hour", Quantity(3600.0, seconds)},
        {"Day", Quantity(86400.0, seconds)},
        {"Week", Quantity(604800.0, seconds)},
        {"N", Quantity(1.0, Newton)},
        {"kN", Quantity(1.0, kN)},
        {"Pa", Quantity(1.0, Pascal)},
        {"kPa", Quantity(1.0, kPa)},
        {"MPa", Quantity(1.0, MPa)},
        {"GPa", Quantity(1.0, GPa)},
        {"lbm", Quantity(0.45359237, kilograms)},
        {"lbf", Quantity(4.4482216152605, Newton)},
        {"inch", Quantity(0.0254, meters)},
        {"feet", Quantity(0.3048, meters)},
        {"ft", Quantity(0.3048, meters)},
        {"yard", Quantity(0.9144, meters)},
        {"mile", Quantity(1609.344, meters)},
        {"psi", Quantity(6894.757293168362, Pascal)},
        {"ksi", Quantity(6894757.293168361, Pascal)},
        {"kip", Quantity(4448.2216152605, Newton)},
        {"g", g},
        {"pi", Quantity(3.141592653589793, unitless)},
    };
    for (Entry const& e : table)
        global_variables[e.name] = e.value;
    for (auto const& [name, value] : global_variables)
        locked_global_variables.insert(name);
}
