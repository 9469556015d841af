/*
 * Checks units and quantities from the bottom up: the scale, exponents and symbol of a unit, then
 * arithmetic, comparison and logic on quantities, and last the checkers that accept or refuse an
 * argument by its unit. Operations on unsuitable units do not throw here; they return NaN or false
 * and print a message. Tests of such cases therefore set up a CoutCapture before the operation and
 * compare the printed text, which makes the wording part of what is fixed. No test depends on
 * another having run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "capture.h"
#include "helpers.h"
#include "language/VESKunits.h"
#include "language/argcheck.h"
#include "language/quantity.h"
#include "language/siunit.h"

using namespace VESKunits;

namespace {
// Exponents of kilogram, metre and second, with the symbol that a unit built from them should
// show.
struct SymbolCase {
    short kg, m, s;
    char const* symbol;
};
} // namespace

TEST(SIUnit, BuiltSymbolFollowsExponentsInFixedOrder)
{
    // A zero exponent drops its base unit, an exponent of 1 is left unwritten, and the order is
    // kg, m, s. So (1, 0, -2) reads "kg*s^-2", and all zeros give an empty symbol.
    SymbolCase const cases[] = {
        {0, 0, 0, ""},       {1, 1, -2, "kg*m*s^-2"}, {1, -1, -2, "kg*m^-1*s^-2"}, {0, 0, -1, "s^-1"},
        {0, 2, 0, "m^2"},    {1, 0, -2, "kg*s^-2"},   {0, 1, -2, "m*s^-2"},        {1, 0, -1, "kg*s^-1"},
        {-3, 0, 12, "kg^-3*s^12"},
    };
    for (auto const& c : cases) {
        // The scale of 1000 must leave no trace in the symbol, which is built from the exponents
        // alone.
        SIUnit const u(1000.0, c.kg, c.m, c.s);
        EXPECT_EQ(u.GetSymbol(), c.symbol) << c.kg << " " << c.m << " " << c.s;
        std::ostringstream os;
        os << u;
        EXPECT_EQ(os.str(), c.symbol);
    }
}

TEST(SIUnit, ProductsQuotientsAndReciprocalsRebuildTheSymbol)
{
    // A product adds exponents and multiplies scales: (1, 1, -2) + (0, 1, 0) = (1, 2, -2), scale
    // 1000 * 1. The names "kN" and "m" are not joined; the symbol is built anew.
    SIUnit const kNm = kN * meters;
    EXPECT_DOUBLE_EQ(kNm.GetScale(), 1000.0);
    EXPECT_EQ(kNm.GetSymbol(), "kg*m^2*s^-2");

    SIUnit const kPa2 = kPa * kPa;
    EXPECT_DOUBLE_EQ(kPa2.GetScale(), 1e6);
    EXPECT_EQ(kPa2.GetSymbol(), "kg^2*m^-2*s^-4");

    EXPECT_EQ((1.0 / seconds).GetSymbol(), "s^-1");
    // A reciprocal negates the exponents, so -1 for seconds becomes 1 and the name "Hz" is lost.
    SIUnit const perHz = 1.0 / Hertz;
    EXPECT_EQ(perHz.GetS(), 1);
    EXPECT_EQ(perHz.GetSymbol(), "s");

    SIUnit const q = kN / MPa; // (1, 1, -2) - (1, -1, -2) = (0, 2, 0)
    // The scales divide as well: 1000 / 1e6 = 1e-3. The symbol "m^2" does not show this factor.
    EXPECT_DOUBLE_EQ(q.GetScale(), 1e-3);
    EXPECT_EQ(q.GetSymbol(), "m^2");

    // Scaling by a number keeps exponents and symbol.
    SIUnit const twoKm = 2.0 * kilometer;
    // After scaling, the symbol still says "km" although the unit now stands for 2000 m, so the
    // size of a unit must be read from GetScale and never from its symbol.
    EXPECT_DOUBLE_EQ(twoKm.GetScale(), 2000.0);
    EXPECT_EQ(twoKm.GetSymbol(), "km");
    EXPECT_DOUBLE_EQ((kilometer / 4.0).GetScale(), 250.0);
}

TEST(SIUnit, ConvertibilityAndEquality)
{
    // Convertible means equal exponents. Equality also needs the same scale, which is why a
    // kilometre converts to metres without being equal to them.
    EXPECT_TRUE(kilometer.isConvertible(meters));
    EXPECT_FALSE(kilometer == meters);
    EXPECT_TRUE(Newton == SIUnit(1.0, 1, 1, -2)); // symbols differ
    EXPECT_FALSE(Newton.isConvertible(Pascal));
    EXPECT_TRUE(isAdimensional(unitless));
    // Just the exponents decide, so a scale of 7 does not make a unit dimensional.
    EXPECT_TRUE(isAdimensional(SIUnit(7.0, 0, 0, 0)));
    EXPECT_FALSE(isAdimensional(Hertz));
    EXPECT_EQ(SIUnit().GetSymbol(), "");
}

TEST(SIUnit, ConstantsHaveTheirScalesAndSymbols)
{
    struct Row {
        // A pointer lets the table refer to the library's constants themselves.
        SIUnit const* unit;
        double scale;
        short kg, m, s;
        char const* symbol;
    } const rows[] = {
        {&unitless, 1, 0, 0, 0, ""},    {&meters, 1, 0, 1, 0, "m"},       {&kilograms, 1, 1, 0, 0, "kg"},
        {&seconds, 1, 0, 0, 1, "s"},    {&centimeter, 0.01, 0, 1, 0, "cm"}, {&millimeter, 0.001, 0, 1, 0, "mm"},
        {&kilometer, 1000, 0, 1, 0, "km"}, {&Hertz, 1, 0, 0, -1, "Hz"},   {&Newton, 1, 1, 1, -2, "N"},
        {&kN, 1000, 1, 1, -2, "kN"},    {&Pascal, 1, 1, -1, -2, "Pa"},    {&kPa, 1000, 1, -1, -2, "kPa"},
        {&MPa, 1e6, 1, -1, -2, "MPa"},  {&GPa, 1e9, 1, -1, -2, "GPa"},
    };
    for (auto const& r : rows) {
        // The comparison is exact: each constant must hold the same double as the literal in the
        // table.
        EXPECT_EQ(r.unit->GetScale(), r.scale) << r.symbol;
        EXPECT_EQ(r.unit->GetKg(), r.kg) << r.symbol;
        EXPECT_EQ(r.unit->GetM(), r.m) << r.symbol;
        EXPECT_EQ(r.unit->GetS(), r.s) << r.symbol;
        EXPECT_EQ(r.unit->GetSymbol(), r.symbol);
    }
    // Unlike the units above, this constant is a quantity, with a value and a unit of its own.
    EXPECT_DOUBLE_EQ(g.Getvalue(), 9.81);
    EXPECT_EQ(g.Getunit().GetSymbol(), "m*s^-2");
}

TEST(Quantity, ConstructionAndPrinting)
{
    // A default quantity shows "adim" while one made from a number shows an empty symbol, though
    // both pass as adimensional.
    EXPECT_EQ(str(Quantity()), "0 [adim]");
    EXPECT_EQ(str(Quantity(3.0)), "3 []");
    EXPECT_EQ(str(Quantity(3)), "3 []");
    EXPECT_EQ(str(Quantity(1.0, kilometer)), "1 [km]");
    // Printing a quantity as built keeps its unit, but multiplying it gives an SI result, hence
    // 5000 [m] and not 5 [km].
    EXPECT_EQ(str(5.0 * Quantity(1.0, kilometer)), "5000 [m]");
    EXPECT_EQ(str(Quantity(2.0) + Quantity(3.0)), "5 []");
}

TEST(Quantity, ArithmeticReturnsSIValues)
{
    Quantity const km(1.0, kilometer), m(1.0, meters), s(1.0, seconds), kNq(1.0, kN);
    struct Case {
        Quantity q;
        // The value is the one held in the result's own unit, so it has to be read together with
        // the symbol. For the pressure, 10 * 1000 / (2 * 1 * 1) = 5000. Converting to a quantity
        // counts how many times it fits: 3000 m / 500 m = 6, and the symbol stays "m".
        double value;
        char const* symbol;
    } const cases[] = {
        {km, 1, "km"},                                    // a bare unit keeps its own scale
        {Quantity(1.0) * km, 1000, "m"},                  // any result is SI
        {km + m, 1001, "m"},
        {km - m, 999, "m"},
        {m - km, -999, "m"},
        {Quantity(10.0) * kNq / (Quantity(2.0) * m * m), 5000, "kg*m^-1*s^-2"},
        {km / s, 1000, "m*s^-1"},
        {km * 3.0, 3000, "m"},
        {km / 4.0, 250, "m"},
        {2.0 / s, 2, "s^-1"},
        {Quantity(1.0, centimeter).inSIUnits(), 0.01, "m"},
        {Quantity(3.0, kilometer).convert(meters), 3000, "m"},
        {Quantity(2500.0, meters).convert(kilometer), 2.5, "km"},
        {Quantity(3.0, kilometer).convert(Quantity(500.0, meters)), 6, "m"},
        {pow(Quantity(2.0, meters), Quantity(3.0)), 8, "m^3"},
        {pow(km, Quantity(2.0)), 1e6, "m^2"},
        {pow(Quantity(9.0, meters), Quantity(0.5)), 3, ""},
        {pow(Quantity(4.0), Quantity(0.5)), 2, ""},
    };
    for (auto const& c : cases) {
        // The tolerance is relative to the expected value; fabs keeps it positive for the -999
        // case. An expected value of 0 would leave no tolerance at all.
        EXPECT_NEAR(c.q.Getvalue(), c.value, 1e-12 * std::fabs(c.value)) << str(c.q);
        EXPECT_EQ(c.q.Getunit().GetSymbol(), c.symbol) << str(c.q);
    }
}

TEST(Quantity, DivisionByZero)
{
    double const inf = std::numeric_limits<double>::infinity();
    // Negative zero is included because plain floating-point division would let its sign flip the
    // result.
    Quantity const zero(0.0), negZero(-0.0), one(1.0), minusOne(-1.0);
    EXPECT_EQ((minusOne / zero).Getvalue(), -inf);
    EXPECT_EQ((one / zero).Getvalue(), inf);
    EXPECT_TRUE(std::isnan((zero / zero).Getvalue()));
    // The numerator alone gives the sign: -1 / -0.0 is -inf here, where plain doubles give +inf.
    EXPECT_EQ((minusOne / negZero).Getvalue(), -inf);
    // with a plain number
    EXPECT_EQ((one / 0.0).Getvalue(), inf);
    // The overloads that take a plain number on either side must follow the same rule as division
    // of two quantities.
    EXPECT_EQ((minusOne / -0.0).Getvalue(), -inf);
    EXPECT_TRUE(std::isnan((zero / 0.0).Getvalue()));
    EXPECT_EQ((-1.0 / negZero).Getvalue(), -inf);
    EXPECT_EQ((1.0 / zero).Getvalue(), inf);
}

TEST(Quantity, IncompatibleSumsAreNaNWithAMessage)
{
    Quantity const m(1.0, meters), s(1.0, seconds);
    // The message is printed while the sum is computed, so the capture has to exist first.
    CoutCapture out;
    Quantity const sum = m + s;
    EXPECT_TRUE(std::isnan(sum.Getvalue()));
    // The failed sum keeps the unit of its left operand; only the value is lost.
    EXPECT_EQ(sum.Getunit().GetSymbol(), "m");
    EXPECT_EQ(out.text(), "error: Quantity :: operator + : non compatible units.\n"
                          "                                Value set to NaN!\n");
}

TEST(Quantity, IncompatibleDifferenceNamesItsOperator)
{
    CoutCapture out;
    Quantity const d = Quantity(1.0, meters) - Quantity(1.0, seconds);
    EXPECT_TRUE(std::isnan(d.Getvalue()));
    // rfind with position 0 matches at the start of the text only, so this fixes the first line
    // and leaves the rest open.
    EXPECT_EQ(out.text().rfind("error: Quantity :: operator - : non compatible units.\n", 0), 0u);
}

TEST(Quantity, PowerWithAUnitInTheExponent)
{
    CoutCapture out;
    // The base is a plain number, so the unit of the exponent alone causes the refusal. The result
    // is NaN without a unit.
    Quantity const p = pow(Quantity(2.0), Quantity(1.0, meters));
    EXPECT_TRUE(std::isnan(p.Getvalue()));
    EXPECT_TRUE(isAdimensional(p));
    EXPECT_EQ(out.text(),
              " error : '^' Operator : Quantities can only be raised to an adimensional integer power.\n");
}

TEST(Quantity, ComparisonsUseSIValues)
{
    Quantity const km(1.0, kilometer), m1000(1000.0, meters), m(1.0, meters);
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // Both sides are brought to SI first, so 1 km equals 1000 m even though the stored values are
    // 1 and 1000.
    EXPECT_TRUE(km == m1000);
    EXPECT_FALSE(km != m1000);
    EXPECT_TRUE(m < km);
    EXPECT_TRUE(km > m);
    EXPECT_TRUE(km <= m1000);
    EXPECT_TRUE(km >= m1000);
    EXPECT_FALSE(km < m1000);
    Quantity const n(nan, meters);
    // NaN compares as it does for doubles: != is true even against itself, and the other operators
    // tried here are false.
    EXPECT_FALSE(n == n);
    EXPECT_TRUE(n != n);
    EXPECT_FALSE(n < m);
    EXPECT_FALSE(n >= m);
}

TEST(Quantity, IncompatibleComparisonsWarnAndAreFalse)
{
    Quantity const m(1.0, meters), s(1.0, seconds);
    struct Case {
        char const* sign;
        // Lambdas without captures convert to plain function pointers, so one loop can run all six
        // operators.
        bool (*op)(Quantity const&, Quantity const&);
    } const cases[] = {
        {"==", [](Quantity const& a, Quantity const& b) { return a == b; }},
        {"!=", [](Quantity const& a, Quantity const& b) { return a != b; }},
        {"<", [](Quantity const& a, Quantity const& b) { return a < b; }},
        {">", [](Quantity const& a, Quantity const& b) { return a > b; }},
        {"<=", [](Quantity const& a, Quantity const& b) { return a <= b; }},
        {">=", [](Quantity const& a, Quantity const& b) { return a >= b; }},
    };
    for (auto const& c : cases) {
        // A new capture on each pass keeps the text to the warning of a single operator.
        CoutCapture out;
        // Even != is false for a metre and a second. Code that needs to know whether two
        // quantities differ cannot treat a != b as the opposite of a == b when their units may not
        // match.
        EXPECT_FALSE(c.op(m, s)) << c.sign;
        EXPECT_EQ(out.text(), std::string("\nWarning! Quantity :: operator ") + c.sign +
                                  ": Comparing incompatible units returns false.\n\n");
    }
}

TEST(Quantity, LogicalOperatorsCountOnlyOneAsTrue)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    Quantity const zero(0.0), one(1.0), two(2.0);
    // Only a value of 1 counts as true. Two is therefore false, which makes one & two false and
    // ~two true, unlike the usual C++ rule that any nonzero number is true.
    EXPECT_TRUE(one & one);
    EXPECT_FALSE(one & two);
    EXPECT_TRUE(zero | one);
    EXPECT_FALSE(zero | two);
    EXPECT_TRUE(~zero);
    EXPECT_TRUE(~two);
    EXPECT_FALSE(~one);
    // NaN is not 1, so it counts as false and its negation is true.
    EXPECT_TRUE(~Quantity(nan));
    // the SI value counts: 0.5 in an adimensional unit of scale 2 is true
    EXPECT_TRUE(Quantity(0.5, SIUnit(2.0, 0, 0, 0)) & one);
}

TEST(Quantity, LogicalOperatorsRefuseUnits)
{
    Quantity const one(1.0), m(1.0, meters);
    // Runs the operator while output is captured and returns the result with the text, so both can
    // be checked after the capture has ended.
    auto run = [](auto f) {
        CoutCapture out;
        bool const r = f();
        return std::make_pair(r, out.text());
    };
    auto const a = run([&] { return m & one; });
    // By their values, 1 & 1 would be true, so the false result shows that the unit decides.
    EXPECT_FALSE(a.first);
    EXPECT_EQ(a.second, "\nWarning! Quantity :: operator &: Only Adimensional quantities can be 'and'ed. \n\n");
    auto const o = run([&] { return one | m; });
    // One operand with a unit is enough to make the result false, although the other one is a true
    // plain number.
    EXPECT_FALSE(o.first);
    EXPECT_EQ(o.second, "\nWarning! Quantity :: operator |: Only Adimensional quantities can be 'oe'ed. \n\n");
    auto const n = run([&] { return ~m; });
    // The operand holds 1, so its negation would be false even without a unit; here the warning is
    // what shows the refusal.
    EXPECT_FALSE(n.first);
    EXPECT_EQ(n.second, "\nWarning! Quantity :: operator ~: Only Adimensional quantities can be 'not'ed. \n\n");
}

TEST(UnitChecks, AcceptTheirKindWhateverTheScale)
{
    // Only exponents matter to a checker, so 5 km passes as a length and 1 GPa as a pressure.
    // Energy and torque share the exponents (1, 2, -2), so kN * meters passes both checks. For the
    // last row, m^2 / (Pa * s) gives (0, 2, 0) - (1, -1, -2) - (0, 0, 1) = (-1, 3, 1).
    struct Case {
        UnitChecker check;
        Quantity value;
    } const cases[] = {
        {&isAdimensional, Quantity()},
        {&isAdimensional, Quantity(3.0)},
        {&isLength, Quantity(5.0, kilometer)},
        {&isArea, Quantity(5.0, kilometer * kilometer)},
        {&isMass, Quantity(1.0, kilograms)},
        {&isTime, Quantity(1.0, seconds)},
        {&isFrequency, Quantity(1.0, Hertz)},
        {&isVolume, Quantity(1.0, meters * meters * meters)},
        {&isForce, Quantity(1.0, kN)},
        {&isEnergy, Quantity(1.0, kN * meters)},
        {&isTorque, Quantity(1.0, kN * meters)},
        {&isPressure, Quantity(1.0, GPa)},
        {&isBodyForce, Quantity(1.0, kN / meters / meters / meters)},
        {&isDensity, Quantity(1.0, kilograms / meters / meters / meters)},
        {&isVelocity, Quantity(1.0, meters / seconds)},
        {&isAcceleration, g},
        {&isAreaMomentOfInertia, Quantity(1.0, SIUnit(1.0, 0, 4, 0))},
        {&isMassMomentOfInertia, Quantity(1.0, kilograms * meters * meters)},
        {&isThisUnit<1, 0, -2>, Quantity(1.0, kN / meters)},
        {&isThisUnit<-1, 3, 1>, Quantity(1.0, meters * meters / (Pascal * seconds))},
    };
    for (auto const& c : cases) {
        CoutCapture out;
        EXPECT_TRUE(c.check("x", c.value)) << c.value;
        // An accepted argument must print nothing, or valid scripts would fill the output with
        // messages.
        EXPECT_EQ(out.text(), "");
    }
}

TEST(UnitChecks, RefuseOtherKindsNamingTheArgument)
{
    struct Case {
        UnitChecker check;
        Quantity value;
        // The value is shown in the unit it was given in, such as 1 [N], without conversion to SI.
        // A zero gets no exemption: 0 [kg] is refused as a length. The isThisUnit message lists
        // all three exponents, even one that is 0.
        char const* expected;
    } const cases[] = {
        // The value and unit given, and what to give.
        {&isPressure, Quantity(1.0, Newton),
         "\n\n     Error: E should have unit of Pressure i.e. [kg/m/s^(2)]; it was given 1 [N]: give it in that "
         "unit\n"},
        {&isAdimensional, Quantity(1.0, meters),
         "\n\n     Error: E should be dimensionless; it was given 1 [m]: give a plain number\n"},
        {&isMass, Quantity(1.0, meters),
         "\n\n     Error: E should have unit of Mass [kg]; it was given 1 [m]: give it in that unit\n"},
        {&isLength, Quantity(1.0, seconds),
         "\n\n     Error: E should have unit of Length i.e. [m]; it was given 1 [s]: give it in that unit\n"},
        {&isLength, Quantity(0.0, kilograms),
         "\n\n     Error: E should have unit of Length i.e. [m]; it was given 0 [kg]: give it in that unit\n"},
        {&isDensity, Quantity(1.0, kilograms),
         "\n\n     Error: E should have unit of Density i.e. [kg/m^(3)]; it was given 1 [kg]: give it in that "
         "unit\n"},
        {&isAreaMomentOfInertia, Quantity(1.0, meters),
         "\n\n     Error: E should have unit of Area Moment of Inertia i.e. [m^(4)]; it was given 1 [m]: give it "
         "in that unit\n"},
        {&isThisUnit<-1, 0, 2>, Quantity(1.0, meters),
         "\n\n     Error: E should have unit as [kg^(-1)*m^(0)*s^(2)]; it was given 1 [m]: give it in that unit\n"},
        {&isThisUnit<1, 0, -2>, Quantity(1.0, Newton),
         "\n\n     Error: E should have unit as [kg^(1)*m^(0)*s^(-2)]; it was given 1 [N]: give it in that unit\n"},
        // A parameter of two units names both, and the value and unit given.
        {&isPressureOrStiffness, Quantity(200.0, meters),
         "\n\n     Error: E should have unit of Pressure i.e. [kg/m/s^(2)] (a modulus), or of force per length i.e. "
         "[kg/s^(2)] (a spring's stiffness, N/m); it was given 200 [m]: give it in one of these units\n"},
        {&isPressureOrPascals, Quantity(3.0, Newton),
         "\n\n     Error: E should have unit of Pressure i.e. [kg/m/s^(2)], or be a plain number of Pa; it was "
         "given 3 [N]: give it in one of these\n"},
        {&isRotationOrLength, Quantity(0.5, seconds),
         "\n\n     Error: E of a rotation should be a plain number of radians (or a length, read as radians); it "
         "was given 0.5 [s]: give a plain number\n"},
    };
    for (auto const& c : cases) {
        CoutCapture out;
        // "E" is the argument's name, which the checker puts into its message so that the script's
        // writer can tell which argument to change.
        EXPECT_FALSE(c.check("E", c.value));
        // The whole text is compared, with its leading blank lines and final newline, so any
        // change of wording in a checker has to be made in this table too.
        EXPECT_EQ(out.text(), c.expected);
    }
}
