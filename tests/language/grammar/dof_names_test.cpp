// DOF names of DOF lists: their numbers and the unit their values need.
#include <gtest/gtest.h>

#include "commands/session.h"
#include "language/VESKunits.h"

TEST(DofNames, MapToNumbersAndUnitChecks)
{
    struct Case
    {
        const char* name;
        int number;
        Quantity passing;
        Quantity failing;
    };
    const Quantity length(1.0, VESKunits::meters), plain(1.0, VESKunits::unitless), pressure(1.0, VESKunits::kPa);
    const Case cases[] = {
        {"ux", 1, length, plain}, {"uy", 2, length, plain},    {"uz", 3, length, plain},
        {"rx", 4, plain, length}, {"ry", 5, plain, length},    {"rz", 6, plain, length},
        {"Ux", 5, length, plain}, {"Uy", 6, length, pressure}, {"Uz", 7, length, plain},
        {"p", 4, pressure, length},
    };
    testing::internal::CaptureStdout();
    for (const auto& c : cases) {
        EXPECT_EQ(dof2number(c.name), c.number) << c.name;
        UnitChecker check = dof2signature(c.name);
        ASSERT_NE(check, nullptr) << c.name;
        EXPECT_TRUE(check("value", c.passing)) << c.name;
        EXPECT_FALSE(check("value", c.failing)) << c.name;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(dof2number("uX"), 0);
    EXPECT_EQ(dof2signature("uX"), nullptr);
}
