#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "capture.h"
#include "helpers.h"
#include "language/argcheck.h"
#include "language/expressions.h"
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
