#include "language/variables.h"

#include "language/VESKunits.h"

VariableTable global_variables;
LockedNames locked_global_variables;
LockedNames language_constants;

void set_known_units()
{
    using namespace VESKunits;
    struct Entry {
        char const* name;
        Quantity value;
    };
    // Units with a scale of their own keep it; names defined by a conversion
    // factor hold their SI value in the SI unit. The inch, foot, yard and
    // pound are the international ones; the mile (1609.35 m), the
    // pound-force (4.448221615255 N), the kip, the psi (6894.757293178 Pa)
    // and the ksi hold the language's own decimals, which differ from the
    // international values in their last digits (a mile of 5280 ft is
    // 1609.344 m): scripts written for them read the same numbers. There is
    // no unit of angle: an angle is a plain number, in radians where the
    // trigonometric functions and most commands read it, in degrees where a
    // statement says so, and a name such as deg would make 90*deg read as
    // 1.57 degrees there.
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
        {"lbf", Quantity(4.448221615255, Newton)},
        {"inch", Quantity(0.0254, meters)},
        {"feet", Quantity(0.3048, meters)},
        {"ft", Quantity(0.3048, meters)},
        {"yard", Quantity(0.9144, meters)},
        {"mile", Quantity(1609.35, meters)},
        {"psi", Quantity(6894.757293178, Pascal)},
        {"ksi", Quantity(6894757.293178, Pascal)},
        {"kip", Quantity(4448.221615255, Newton)},
        {"g", g},
        {"pi", Quantity(3.141592653589793, unitless)},
    };
    // The predefined names alone are locked: a name a script defined before
    // (a test's script earlier in the same process) stays a variable the next
    // script may assign, where locking it made that script's assignments
    // no-ops (a loop counting it never ended).
    for (Entry const& e : table) {
        global_variables[e.name] = e.value;
        locked_global_variables.insert(e.name);
        if (isAdimensional(e.value))
            language_constants.insert(e.name);
    }
}
