// The printed form of source ranges.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "language/grammar/location.h"

// The end column is exclusive, so the last column printed is one less: columns 5 to 9 print as
// 5-8, and 5 to 6 cover one column and print as 5 alone.
TEST(Location, PrintsTheRangeAsFarAsItDiffers)
{
    // The cases keep pointers to these names, so the strings must outlive the table.
    const std::string f = "f", g = "g";
    struct Case
    {
        const std::string* begin_file;
        int begin_line, begin_column;
        const std::string* end_file;
        int end_line, end_column;
        const char* printed;
    };
    // An end column of 0 stays 0 instead of going to -1, and the end's file is printed only where
    // it differs from the beginning's.
    const Case cases[] = {
        {&f, 3, 5, &f, 3, 9, "f:3.5-8"},
        {&f, 3, 5, &f, 3, 6, "f:3.5"},
        {&f, 3, 5, &f, 4, 2, "f:3.5-4.1"},
        {nullptr, 7, 1, nullptr, 7, 4, "7.1-3"},
        {nullptr, 2, 1, nullptr, 3, 0, "2.1-3.0"},
        {&f, 1, 1, &g, 2, 5, "f:1.1-g:2.4"},
        {nullptr, 1, 1, &g, 1, 3, "1.1-g:1.2"},
        {&f, 4, 3, &f, 4, 9, "f:4.3-8"},
    };
    for (const auto& c : cases) {
        yy::location loc({c.begin_file, c.begin_line, c.begin_column}, {c.end_file, c.end_line, c.end_column});
        std::ostringstream out;
        out << loc;
        EXPECT_EQ(out.str(), c.printed);
    }
}

// Both ends stand at 1.1, an empty range, so only the beginning is printed.
TEST(Location, DefaultIsLineOneColumnOneWithoutFile)
{
    std::ostringstream out;
    out << yy::location();
    EXPECT_EQ(out.str(), "1.1");
}
