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
        {"Ux", fluid_dof_mark + 5, length, plain}, {"Uy", fluid_dof_mark + 6, length, pressure},
        {"Uz", fluid_dof_mark + 7, length, plain}, {"p", fluid_dof_mark + 4, pressure, length},
    };
    // The names of the pore fluid share their places with the rotations but
    // not their numbers: a command tells p from rx by the number.
    const int places[] = {1, 2, 3, 4, 5, 6, 5, 6, 7, 4};
    testing::internal::CaptureStdout();
    int k = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(dof2number(c.name), c.number) << c.name;
        EXPECT_EQ(dof_place(c.number), places[k++]) << c.name;
        EXPECT_STREQ(dof_number_name(c.number), c.name);
        UnitChecker check = dof2signature(c.name);
        ASSERT_NE(check, nullptr) << c.name;
        EXPECT_TRUE(check("value", c.passing)) << c.name;
        EXPECT_FALSE(check("value", c.failing)) << c.name;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(dof2number("uX"), 0);
    EXPECT_EQ(dof2signature("uX"), nullptr);
}
