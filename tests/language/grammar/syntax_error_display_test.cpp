// The syntax error report: headline, listed lines and caret.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "language/grammar/actions.h"

namespace {

class SyntaxErrorDisplay : public testing::Test
{
protected:
    void SetUp() override
    {
        path_ = (std::filesystem::temp_directory_path() / ("vesk_syntax_" + std::to_string(getpid()))).string();
        std::ofstream f(path_);
        // lines 1..8; line 4 holds ten characters, line 5 is empty
        f << "line one\nsecond;\nthird\n0123456789\n\nsixth;\nseventh x\neighth\n";
    }
    void TearDown() override { std::filesystem::remove(path_); }

    // The text written on standard error and on standard output.
    std::pair<std::string, std::string> report(int bl, int bc, int el, int ec, bool with_file = true,
                                               int token_column = 0, const std::string& token_line = "")
    {
        const std::string* name = with_file ? &path_ : nullptr;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        show_syntax_error(yy::location({name, bl, bc}, {name, el, ec}), "syntax error", token_column, token_line);
        std::string out = testing::internal::GetCapturedStdout();
        return {testing::internal::GetCapturedStderr(), out};
    }

    std::string path_;
};

} // namespace

TEST_F(SyntaxErrorDisplay, ListsTheWholeLineOfTheRangeWithTheCaretUnderItsEnd)
{
    // The statement begins mid-line: the line is listed whole, so that no
    // word is lost, and the caret stands under the range's last character,
    // column 8 (the "7").
    auto [err, out] = report(4, 3, 4, 9);
    EXPECT_EQ(err, " <!!!>  Error at ---> " + path_ + ":4.3-8: syntax error\n\n"
                   ">skip   2\n"
                   "line    4: 0123456789\n" +
                       std::string(18, ' ') + "^");
    EXPECT_EQ(out, "\n");
}

// The token blamed, from its first column to the range's end, is marked
// whole: "567" of line 4 (columns 6 to 8) and the one character "x" of line 7.
TEST_F(SyntaxErrorDisplay, CaretsStandUnderTheTokenBlamed)
{
    struct Case
    {
        int bl, bc, el, ec, token_column;
        std::string listed;
        std::string carets;
    } const cases[] = {
        {4, 1, 4, 9, 6, "line    4: 0123456789\n", std::string(16, ' ') + "^^^"},
        {6, 7, 7, 10, 9, "line    7: seventh x\n", std::string(19, ' ') + "^"},
        // a column outside the range: one caret under its last character
        {4, 1, 4, 9, 12, "line    4: 0123456789\n", std::string(18, ' ') + "^"},
    };
    for (const Case& c : cases) {
        auto [err, out] = report(c.bl, c.bc, c.el, c.ec, true, c.token_column);
        const auto listed = err.find(c.listed);
        ASSERT_NE(listed, std::string::npos) << err;
        EXPECT_EQ(err.substr(listed + c.listed.size()), c.carets) << err;
    }
}

// A tab before the token stands as a tab in the caret's line, so that the
// caret stays under the token however wide the terminal shows the tab.
TEST_F(SyntaxErrorDisplay, TabsBeforeTheTokenWidenTheCaretLineAlike)
{
    {
        std::ofstream f(path_);
        f << "\tprint 2 3;\n";
    }
    auto [err, out] = report(1, 1, 1, 11, true, 10);
    EXPECT_NE(err.find("line    1: \tprint 2 3;\n" + std::string(11, ' ') + "\t" + std::string(8, ' ') + "^"),
              std::string::npos)
        << err;
}

// Input that cannot be read again (the terminal, a pipe) is named standard
// input, and the line of the token is listed as the scanner kept it.
TEST_F(SyntaxErrorDisplay, StandardInputIsNamedAndItsLineListed)
{
    for (const std::string name : {"", "STDIN"}) {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        show_syntax_error(yy::location({&name, 3, 1}, {&name, 3, 11}), "syntax error", 10, "print 1 +;");
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, " <!!!>  Error at ---> standard input:3.1-10: syntax error\n\n"
                       ">skip   1\n"
                       "line    3: print 1 +;\n" +
                           std::string(20, ' ') + "^")
            << name;
    }
}

// A file saved with a byte-order mark lists its first line without it, so
// that the columns count from the script's first character.
TEST_F(SyntaxErrorDisplay, ByteOrderMarkIsNotListed)
{
    {
        std::ofstream f(path_);
        f << "\xEF\xBB\xBFprint 2 3;\n";
    }
    auto [err, out] = report(1, 1, 1, 10, true, 9);
    EXPECT_NE(err.find("line    1: print 2 3;\n" + std::string(19, ' ') + "^"), std::string::npos) << err;
}

TEST_F(SyntaxErrorDisplay, SkipsEmptyLinesAndCountsThem)
{
    // from just after the ";" ending line 2 to line 7: line 2 holds nothing
    // of the statement and the empty line 5 is not listed
    auto [err, out] = report(2, 8, 7, 10);
    EXPECT_EQ(err, " <!!!>  Error at ---> " + path_ + ":2.8-7.9: syntax error\n\n"
                   ">skip   1\n"
                   "line    3: third\n"
                   "line    4: 0123456789\n"
                   ">skip   1\n"
                   "line    6: sixth;\n"
                   "line    7: seventh x\n" +
                       std::string(19, ' ') + "^");
}

// A convergence test's report leaves the error stream left-adjusted (as its
// format asks); the listing of a later syntax error keeps its counts
// right-aligned, and the stream keeps the adjustment it had.
TEST_F(SyntaxErrorDisplay, CountsStayRightAlignedAfterAReportLeftTheStreamLeftAdjusted)
{
    const std::ios::fmtflags before = std::cerr.flags();
    std::cerr << std::left;
    auto [err, out] = report(4, 3, 4, 9);
    const bool left = (std::cerr.flags() & std::ios::left) != 0;
    std::cerr.flags(before);
    EXPECT_NE(err.find(">skip   2\nline    4: 0123456789\n"), std::string::npos) << err;
    EXPECT_TRUE(left);
}

TEST_F(SyntaxErrorDisplay, FirstStatementKeepsItsFirstWord)
{
    auto [err, out] = report(1, 1, 1, 5);
    EXPECT_NE(err.find("line    1: line one\n"), std::string::npos);
    EXPECT_EQ(err.find(">skip"), std::string::npos);
}

TEST_F(SyntaxErrorDisplay, InputWithoutReadableFileShowsHeadlineAndCaret)
{
    auto [err, out] = report(2, 3, 2, 6, false);
    EXPECT_EQ(err, " <!!!>  Error at ---> 2.3-5: syntax error\n\n" + std::string(15, ' ') + "^");
    EXPECT_EQ(out, "\n");
}

TEST_F(SyntaxErrorDisplay, BeginAfterEndListsNothing)
{
    auto [err, out] = report(6, 1, 3, 2);
    EXPECT_EQ(err, " <!!!>  Error at ---> " + path_ + ":6.1: syntax error\n\n");
    EXPECT_EQ(out, "\n");
}

TEST(StringLiteral, LosesItsQuotesAndItsWidePrefix)
{
    EXPECT_EQ(unquote("\"abc\""), "abc");
    EXPECT_EQ(unquote("L\"abc\""), "abc");
    EXPECT_EQ(unquote("\"\""), "");
    EXPECT_EQ(unquote("\"L\""), "L");
}
