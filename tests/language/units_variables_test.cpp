#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <memory>
#include <sstream>

#include "capture.h"
#include "helpers.h"
#include "language/argcheck.h"
#include "language/expressions.h"
#include "language/failures.h"
#include "language/statements.h"
#include "language/variables.h"

namespace {
struct KnownUnits : ::testing::Test {
    static void SetUpTestSuite() { set_known_units(); }

    static Quantity times(double factor, char const* name)
    {
        Times t(new Number(Quantity(factor)), new VariableReference(name, global_variables));
        return t.value();
    }
};
} // namespace

TEST_F(KnownUnits, AllPredefinedNamesAreLocked)
{
    EXPECT_EQ(global_variables.size(), 29u);
    EXPECT_EQ(locked_global_variables.size(), 29u);
    for (auto const& [name, value] : global_variables)
        EXPECT_EQ(locked_global_variables.count(name), 1u) << name;
    // No name of an angle: the statements that read degrees would take
    // 90*deg for 1.57 degrees.
    EXPECT_EQ(global_variables.count("deg"), 0u);
    EXPECT_EQ(global_variables.count("rad"), 0u);
}

// Every predefined unit against its definition, worked out here from the
// defining constants: the international inch (0.0254 m) and pound
// (0.45359237 kg) and the SI prefixes. g is the language's own round 9.81
// m/s^2. The mile, the pound-force, the kip, the psi and the ksi hold the
// language's own decimals, which differ from the international definitions
// in their last digits (a mile of 1609.35 m, not 5280 ft = 1609.344 m): a
// script written for them reads the same numbers everywhere. The walk goes
// over the program's table, so a unit added without a definition here fails.
TEST_F(KnownUnits, EveryPredefinedUnitHoldsItsExactDefinition)
{
    struct Definition {
        double si;
        short kg, m, s;
    };
    double const inch = 254.0 / 10000.0;
    double const foot = 12.0 * 254.0 / 10000.0;
    double const pound = 45359237.0 / 100000000.0;
    // The language's decimals, beside the international values they differ
    // from.
    double const mile = 160935.0 / 100.0, international_mile = 5280 * foot;
    double const pound_force = 4448221615255.0 / 1e12;
    double const international_pound_force = 45359237.0 * 980665.0 / 1e13;
    double const psi = 6894757293178.0 / 1e9, international_psi = international_pound_force / (inch * inch);
    EXPECT_NEAR(mile - international_mile, 0.006, 1e-9);
    EXPECT_NEAR(pound_force - international_pound_force, -5.5e-12, 1e-13);
    EXPECT_NEAR(psi - international_psi, 9.6e-9, 1e-9);
    std::map<std::string, Definition> const definitions = {
        {"m", {1, 0, 1, 0}},          {"cm", {1.0 / 100, 0, 1, 0}},    {"mm", {1.0 / 1000, 0, 1, 0}},
        {"km", {1000, 0, 1, 0}},      {"inch", {inch, 0, 1, 0}},       {"ft", {foot, 0, 1, 0}},
        {"feet", {foot, 0, 1, 0}},    {"yard", {3 * foot, 0, 1, 0}},   {"mile", {mile, 0, 1, 0}},
        {"kg", {1, 1, 0, 0}},         {"lbm", {pound, 1, 0, 0}},       {"s", {1, 0, 0, 1}},
        {"Minute", {60, 0, 0, 1}},    {"Hour", {60 * 60, 0, 0, 1}},    {"Day", {24 * 60 * 60, 0, 0, 1}},
        {"Week", {7 * 24 * 60 * 60, 0, 0, 1}}, {"Hz", {1, 0, 0, -1}}, {"N", {1, 1, 1, -2}},
        {"kN", {1000, 1, 1, -2}},     {"lbf", {pound_force, 1, 1, -2}}, {"kip", {4448221615255.0 / 1e9, 1, 1, -2}},
        {"Pa", {1, 1, -1, -2}},       {"kPa", {1e3, 1, -1, -2}},       {"MPa", {1e6, 1, -1, -2}},
        {"GPa", {1e9, 1, -1, -2}},    {"psi", {psi, 1, -1, -2}},       {"ksi", {6894757293178.0 / 1e6, 1, -1, -2}},
        {"g", {9.81, 0, 1, -2}},      {"pi", {std::acos(-1.0), 0, 0, 0}},
    };
    for (std::string const& name : locked_global_variables) {
        auto const d = definitions.find(name);
        ASSERT_NE(d, definitions.end()) << name << " has no definition in this test";
        Quantity const q = global_variables.at(name);
        SIUnit const u = q.Getunit();
        // Both sides are the double nearest to the same real number, up to
        // the rounding of the few operations above.
        EXPECT_NEAR(q.SIvalue(), d->second.si, 1e-15 * d->second.si) << name;
        EXPECT_EQ(u.GetKg(), d->second.kg) << name;
        EXPECT_EQ(u.GetM(), d->second.m) << name;
        EXPECT_EQ(u.GetS(), d->second.s) << name;
    }
    EXPECT_EQ(definitions.size(), locked_global_variables.size());
}

TEST_F(KnownUnits, ExpressionsWithUnitsGiveSIValues)
{
    struct Case {
        double factor;
        char const* name;
        double si;
        char const* symbol;
    } const cases[] = {
        {3, "ft", 0.9144, "m"},          {2, "km", 2000, "m"},          {1, "Day", 86400, "s"},
        {1, "Week", 7 * 86400, "s"},     {2, "Minute", 120, "s"},        {5, "cm", 0.05, "m"},
        {1, "mm", 0.001, "m"},           {1, "Hz", 1, "s^-1"},           {1, "GPa", 1e9, "kg*m^-1*s^-2"},
        {1, "kip", 4448.221615255, "kg*m*s^-2"}, {1, "ksi", 6894757.293178, "kg*m^-1*s^-2"},
        {1, "mile", 1609.35, "m"},       {12, "inch", 0.3048, "m"},      {1, "lbm", 0.45359237, "kg"},
        {1, "g", 9.81, "m*s^-2"},
    };
    for (auto const& c : cases) {
        Quantity const q = times(c.factor, c.name);
        EXPECT_NEAR(q.Getvalue(), c.si, 1e-12 * c.si) << c.name;
        EXPECT_EQ(q.Getunit().GetSymbol(), c.symbol) << c.name;
    }
    // 10 kN / (2 m^2) is a pressure of 5000 Pa
    Divide p(new Times(new Number(Quantity(10.0)), new VariableReference("kN", global_variables)),
             new Times(new Number(Quantity(2.0)),
                       new Pow(new VariableReference("m", global_variables), new Number(Quantity(2.0)))));
    Quantity const pressure = p.value();
    EXPECT_DOUBLE_EQ(pressure.Getvalue(), 5000.0);
    CoutCapture out;
    EXPECT_TRUE(isPressure("p", pressure));
}

TEST_F(KnownUnits, BareNamesKeepTheirOwnUnit)
{
    EXPECT_EQ(str(global_variables["km"]), "1 [km]");
    EXPECT_EQ(str(global_variables["Hour"]), "3600 [s]");
    EXPECT_EQ(str(global_variables["kPa"]), "1 [kPa]");
    CoutCapture out;
    EXPECT_TRUE(isAdimensional("pi", global_variables["pi"]));
    EXPECT_DOUBLE_EQ(global_variables["pi"].Getvalue(), M_PI);
    EXPECT_TRUE(isAcceleration("g", global_variables["g"]));
    EXPECT_EQ(out.text(), "");
}

// An assignment to a predefined name keeps its value and says what the name
// is: pi, the one plain number among them, is a constant; every other one
// is a unit. The walk goes over the program's table.
TEST_F(KnownUnits, AnAssignmentToAPredefinedNameSaysWhetherItIsAUnitOrAConstant)
{
    std::set<std::string> const constants = {"pi"};
    for (std::string const& name : locked_global_variables) {
        Quantity const before = global_variables.at(name);
        begin_statement("", {});
        CoutCapture out;
        eval(new Assign(name, num(2), global_variables, locked_global_variables));
        end_statement();
        const std::string said = constants.count(name) != 0 ? " is a constant of the language and keeps its value"
                                                            : " is a unit of the language and keeps its value";
        EXPECT_NE(out.text().find("\n" + name + said), std::string::npos) << out.text();
        EXPECT_EQ(str(global_variables.at(name)), str(before)) << name;
    }
    reset_statement_failures();
}
