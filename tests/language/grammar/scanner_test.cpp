// The scanner against the keyword table and against the lexical rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "KeywordTableFile.h"
#include "language/quantity.h"
#include "language/grammar/InputStack.h"
#include "zuvparser.hh"

int yylex(yy::zuvparser::value_type* yylval, yy::location* yylloc);

namespace {

using token = yy::zuvparser::token;

using TableEntry = keyword_table::Row;

std::vector<TableEntry> read_keyword_table() { return keyword_table::rows(); }

// Codes of the tokens that carry their own text.
const std::set<int>& text_codes()
{
    static const std::set<int> codes = [] {
        std::set<int> c{token::IDENTIFIER, token::STRING};
        for (const auto& k : read_keyword_table())
            if (k.value == "text")
                c.insert(k.code);
        return c;
    }();
    return codes;
}

// One scanned token: its code and what the scanner stored with it.
struct Token
{
    int code;
    std::string text; // for tokens that carry a text
    double number;    // for numbers
    int ival;         // for comparison operators
    yy::location location;
};

// Pushes `content` as a script file and scans `count` tokens from it; its
// lines counted from `first_line` where that is given (a script's part far
// down).
std::vector<Token> scan(const std::string& content, int count, std::int64_t first_line = 0)
{
    static int serial = 0;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vesk_scanner_test_" + std::to_string(getpid()) + "_" + std::to_string(++serial)))
                                 .string();
    {
        std::ofstream f(path);
        f << content;
    }
    // The file read no further than its tokens stays on the input stack:
    // it goes when they are scanned, so that the stack is as it was (the
    // include depth is bounded, and later tests push files of their own).
    const int depth = input_stack_depth();
    // The file's "Including:" notice is kept out of the test's output,
    // where it would hide a failure's lines among hundreds of its own.
    std::ostringstream notice;
    std::streambuf* const console = std::cout.rdbuf(notice.rdbuf());
    const int pushed = newfile(path.c_str());
    std::cout.rdbuf(console);
    EXPECT_EQ(pushed, 1);
    std::filesystem::remove(path); // the open stream keeps it readable
    if (first_line > 0)
        input_line = first_line;
    std::vector<Token> tokens;
    yy::location loc;
    for (int i = 0; i < count; ++i) {
        yy::zuvparser::value_type value;
        Token t{};
        t.code = yylex(&value, &loc);
        t.location = loc;
        if (t.code == token::NUMBER) {
            t.number = value.quantity->Getvalue();
            delete value.quantity;
        } else if (t.code == token::COMPARISON) {
            t.ival = value.ival;
        } else if (text_codes().count(t.code)) {
            t.text = *value.text;
            delete value.text;
        }
        tokens.push_back(t);
    }
    while (input_stack_depth() > depth)
        popfile();
    return tokens;
}

std::vector<int> codes(const std::vector<Token>& tokens)
{
    std::vector<int> out;
    for (const auto& t : tokens)
        out.push_back(t.code);
    return out;
}

} // namespace

TEST(KeywordTable, HoldsTheWholeVocabularyWithItsCodes)
{
    const auto table = read_keyword_table();
    std::set<int> codes_used{258, 259, 260};
    int keywords = 0;
    for (const auto& k : table) {
        if (k.value == "class" || k.value == "unscanned")
            continue;
        ++keywords;
        if (k.value != "show") {
            codes_used.insert(k.code);
            EXPECT_GE(k.code, 258) << k.text;
            EXPECT_LE(k.code, 1031) << k.text;
        }
    }
    EXPECT_EQ(keywords, 1020);
    EXPECT_EQ(codes_used.size(), 734u);
}

TEST(KeywordTable, EveryKeywordScansToItsTokenAndValue)
{
    const auto table = read_keyword_table();
    std::string content;
    std::vector<const TableEntry*> expected;
    for (const auto& k : table) {
        if (k.value == "class" || k.value == "show" || k.value == "unscanned")
            continue;
        content += k.text + "\n";
        expected.push_back(&k);
    }
    const auto tokens = scan(content, static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TableEntry& k = *expected[i];
        const Token& t = tokens[i];
        ASSERT_EQ(t.code, k.code) << "keyword '" << k.text << "'";
        if (k.value == "text") {
            EXPECT_EQ(t.text, k.text);
        } else if (k.value.rfind("int ", 0) == 0) {
            EXPECT_EQ(t.ival, std::stoi(k.value.substr(4))) << k.text;
        } else if (k.value.rfind("number ", 0) == 0) {
            EXPECT_DOUBLE_EQ(t.number, std::stod(k.value.substr(7))) << k.text;
        }
    }
}

TEST(KeywordTable, SynonymsShareOneToken)
{
    // Pairs that the language treats as the same word.
    const std::vector<std::pair<std::string, std::string>> synonyms = {
        {"add", "Add"}, {"number", "#"}, {"number", "No"}, {"stiffning_rate", "stiffening_rate"},
        {"8NodeBrick", "8NodeBrickLT"}, {"ElasticFourNodeQuad", "ElasticMembranePlaneStress"},
        {"NonlinearFourNodeQuad", "InelasticMembranePlaneStress"}, {"gamma", "GAMMA"},
    };
    for (const auto& [a, b] : synonyms) {
        const auto tokens = scan(a + " " + b + "\n", 2);
        EXPECT_EQ(tokens[0].code, tokens[1].code) << a << " / " << b;
        EXPECT_NE(tokens[0].code, token::IDENTIFIER) << a;
    }
    const auto distinct = scan("8NodeBrick 8NodeBrickST\n", 2);
    EXPECT_NE(distinct[0].code, distinct[1].code);
}

TEST(Scanner, SplitsInputIntoTokens)
{
    const int id = token::IDENTIFIER, num = token::NUMBER;
    struct Case
    {
        std::string input;
        std::vector<int> codes;
    };
    const std::vector<Case> cases = {
        {"5*m", {num, '*', id}},
        {"5m", {num, id}},
        {"1e", {num, id}},
        {"8Node", {num, id}},
        {"8NodeBrickx", {token::KW_8NodeBrick, token::AXIS}},
        {"models model", {id, token::KW_model}},
        {"Model ADD", {id, id}},
        {"a /b // comment\nc", {id, '/', id, id}},
        {"# of #! comment\nd", {token::KW_number, token::KW_of, id}},
        {"sub-stepping geia-sou a-b", {token::KW_sub_stepping, token::EXIT_WORD, id, '-', id}},
        {"exit safe mode;", {token::KW_exit_safe_mode, ';'}},
        {"exit  safe mode", {token::EXIT_WORD, id, id}},
        {"acceleration field", {token::KW_acceleration_field}},
        {"acceleration  field", {token::KW_acceleration, token::KW_field}},
        {"hdf5_filenames_list ;hdf5_filenames_list;", {token::KW_hdf5_filenames_list, ';', id, ';'}},
        {"x += 1 <> 2", {token::AXIS, token::PLUS_ASSIGN, num, token::COMPARISON, num}},
        {"pelmar ;", {id, ';'}},
        {"include spaced;", {id, id, ';'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codes(scan(c.input + "\n", static_cast<int>(c.codes.size()))), c.codes) << c.input;
}

TEST(Scanner, ReadsNumbersAsUnitlessDecimals)
{
    const std::vector<std::pair<std::string, double>> cases = {
        {"1e5", 1e5}, {"1.e3", 1e3}, {"5.", 5.0}, {".5", 0.5}, {"2.5E-2", 0.025}, {"explicit", 0.0}, {"implicit", 1.0},
    };
    for (const auto& [input, value] : cases) {
        const auto t = scan(input + "\n", 1);
        ASSERT_EQ(t[0].code, token::NUMBER) << input;
        EXPECT_DOUBLE_EQ(t[0].number, value) << input;
    }
    const auto huge = scan("1e400\n", 1);
    EXPECT_TRUE(std::isinf(huge[0].number));
}

TEST(Scanner, KeepsStringLiteralsAsWritten)
{
    const auto t = scan("\"a \\\"b\\\"\" L\"w\" \"two\nlines\" after\n", 4);
    EXPECT_EQ(t[0].text, "\"a \\\"b\\\"\"");
    EXPECT_EQ(t[1].text, "L\"w\"");
    EXPECT_EQ(t[2].text, "\"two\nlines\"");
    EXPECT_EQ(t[3].location.end.line, 2); // the line end inside the literal counts
}

TEST(Scanner, ReportsAndSkipsCharactersNoRuleMatches)
{
    testing::internal::CaptureStdout();
    const auto t = scan("a\n$ .\n\xC3\xA9 b\n", 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(codes(t), (std::vector<int>{token::IDENTIFIER, token::IDENTIFIER}));
    EXPECT_NE(out.find("Failed to parse the character at line 2 : $\n"), std::string::npos);
    EXPECT_NE(out.find("Failed to parse the character at line 2 : .\n"), std::string::npos);
}

TEST(Scanner, NamesEachCharacterBeyondAsciiOnceAndReadably)
{
    // Bytes from 128 up, between the names aa and bb of line 2: what the one
    // report of them says (a character of UTF-8 by its code, a byte-order
    // mark as such, a byte of no UTF-8 character by its value).
    const struct {
        const char* bytes;
        const char* said;
    } cases[] = {
        {"\xC3\xA9", "line 2 : \xC3\xA9 (U+00E9): a character beyond ASCII stands only in a comment or in a text"},
        {"\xC2\xB0", "line 2 : \xC2\xB0 (U+00B0)"},
        {"\xE2\x88\x92", "line 2 : \xE2\x88\x92 (U+2212)"},
        {"\xF0\x9F\x98\x80", "line 2 : \xF0\x9F\x98\x80 (U+1F600)"},
        {"\xEF\xBB\xBF", "line 2 : a byte-order mark (the bytes EF BB BF), which only the start of a file may hold"},
        {"\xB0", "line 2 : the byte 0xB0, which begins no character of UTF-8 text"},
        {"\xFF", "line 2 : the byte 0xFF, which begins no character of UTF-8 text"},
        // The start of a character whose other bytes do not follow (bb is
        // no continuation byte), a byte-order mark's start among them.
        {"\xC3", "line 2 : the byte 0xC3, the first of a UTF-8 character of 2 bytes, whose last byte does not "
                 "follow (a file saved in another encoding? save it as UTF-8); it is skipped."},
        {"\xE9", "line 2 : the byte 0xE9, the first of a UTF-8 character of 3 bytes, whose other 2 bytes do not "
                 "follow (a file saved in another encoding?"},
        {"\xE2\x88", "line 2 : the bytes E2 88, the first 2 of a UTF-8 character of 3 bytes, whose last byte does "
                     "not follow (a file saved in another encoding? save it as UTF-8); they are skipped."},
        {"\xF0\x9F\x98", "line 2 : the bytes F0 9F 98, the first 3 of a UTF-8 character of 4 bytes, whose last "
                         "byte does not follow"},
        {"\xEF", "line 2 : the byte 0xEF, the first of a UTF-8 character of 3 bytes, whose other 2 bytes do not "
                 "follow (a byte-order mark, EF BB BF, cut short? or a file saved in another encoding: save it as "
                 "UTF-8); it is skipped."},
        {"\xEF\xBB", "line 2 : the bytes EF BB, the first 2 of a UTF-8 character of 3 bytes, whose last byte does "
                     "not follow (a byte-order mark, EF BB BF, cut short?"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        const auto t = scan(std::string("qq\naa") + c.bytes + "bb\n", 3);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(codes(t), (std::vector<int>{token::IDENTIFIER, token::IDENTIFIER, token::IDENTIFIER}))
            << c.said;
        EXPECT_NE(out.find("Failed to parse the character at " + std::string(c.said)), std::string::npos) << out;
        std::size_t reports = 0;
        for (auto at = out.find("Failed to parse"); at != std::string::npos; at = out.find("Failed to parse", at + 1))
            ++reports;
        EXPECT_EQ(reports, 1u) << out;
    }
}

TEST(Scanner, TextOverLinesEndsOnItsLastLineWhateverTheLineEnds)
{
    // A text in quotes over a line end ends on the line after, at the
    // column after its closing quote there; the word after it follows.
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        const auto t = scan("ab \"two" + end + "lines\" cd;\n", 3);
        ASSERT_EQ(codes(t), (std::vector<int>{token::IDENTIFIER, token::STRING, token::IDENTIFIER}));
        EXPECT_EQ(t[1].text, "\"two\nlines\"");
        EXPECT_EQ(t[1].location.end.line, 2);
        EXPECT_EQ(t[1].location.end.column, 7);
        EXPECT_EQ(t[2].location.end.line, 2);
        EXPECT_EQ(t[2].location.end.column, 10);
    }
}

// Lines are counted in 64 bits: a script read past 2^31 and 2^32 lines (a
// stream, a generated file) places its tokens at their own lines, where a
// count in an int told them negative, or small again.
TEST(Scanner, CountsLinesPastTwoToTheThirtyOneAndTheThirtyTwo)
{
    static_assert(sizeof(yy::position::line) == 8 && sizeof(yy::position::column) == 8);
    static_assert(sizeof(ScannedToken::line) == 8 && sizeof(input_line) == 8);
    for (const std::int64_t first : {(1LL << 31) - 1, (1LL << 32) - 1, 5LL << 40}) {
        SCOPED_TRACE(first);
        const auto t = scan("ab\n  cd \"x\r\ny\" ef;\n", 5, first);
        ASSERT_EQ(codes(t), (std::vector<int>{token::IDENTIFIER, token::IDENTIFIER, token::STRING, token::IDENTIFIER, ';'}));
        EXPECT_EQ(t[0].location.end.line, first);
        EXPECT_EQ(t[1].location.first.line, first + 1);
        EXPECT_EQ(t[2].location.end.line, first + 2);
        EXPECT_EQ(t[3].location.end.line, first + 2);
        EXPECT_EQ(t[3].location.end.column, 6);
        EXPECT_EQ(scanned_token(0).line, first + 2);
        EXPECT_EQ(scanned_token(1).line, first + 2);
    }
}

TEST(Scanner, LocationSpansFromAfterTheLastSemicolon)
{
    // the leading line end starts the column count afresh
    const auto t = scan("\nab = 1;\n  cd\tef\n", 6);
    // "cd": the range begins after the ";" of line 2 and ends after cd
    EXPECT_EQ(t[4].location.begin.line, 2);
    EXPECT_EQ(t[4].location.begin.column, 8);
    EXPECT_EQ(t[4].location.end.line, 3);
    EXPECT_EQ(t[4].location.end.column, 5);
    // a tab counts as one column
    EXPECT_EQ(t[5].location.end.column, 8);
}

TEST(Scanner, BackslashBeforeALineEndEndsNoTextWhateverTheLineEnd)
{
    // A backslash takes the character after it into a text, but not a line
    // end: `"cd\` at a line's end is no text, and its quote, the name cd and
    // the backslash are read as in a script of LF line ends, whichever the
    // line end is; the quote after ef then opens no text either (none
    // closes it before the input ends). A backslash before a backslash, and
    // a line end after that, make a text.
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        testing::internal::CaptureStdout();
        const auto t = scan("ab \"cd\\" + end + "ef\" gh;" + end, 5);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(codes(t), (std::vector<int>{token::IDENTIFIER, token::IDENTIFIER, token::IDENTIFIER,
                                              token::IDENTIFIER, ';'}))
            << "line end of " << end.size() << " bytes";
        EXPECT_NE(out.find("Failed to parse the character at line 1 : \"\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Failed to parse the character at line 1 : \\\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Failed to parse the character at line 2 : \"\n"), std::string::npos) << out;
        EXPECT_EQ(t[2].location.end.line, 2);

        const auto text = scan("\"cd\\\\" + end + "ef\" gh;" + end, 2);
        ASSERT_EQ(codes(text), (std::vector<int>{token::STRING, token::IDENTIFIER}));
        EXPECT_EQ(text[0].text, "\"cd\\\\\nef\"");
    }
}

TEST(Scanner, LongTextIsKeptForMessagesByItsFirstSixtyBytesEachLineEndOneLf)
{
    // A text's first 60 bytes stand for it in a syntax error's message, each
    // line end in them one LF: a CR LF whose LF is the 61st byte read is one
    // LF, the 60th kept; a character of UTF-8 across the cut is left out.
    const std::string before(58, 'a');
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        scan("\"" + before + end + std::string(100, 'b') + "\"\n", 1);
        EXPECT_EQ(scanned_token(0).text, "\"" + before + "\n") << "line end of " << end.size() << " bytes";
    }
    scan("\"" + std::string(57, 'a') + "\xC3\xA9" + "c\"\n", 1);
    EXPECT_EQ(scanned_token(0).text, "\"" + std::string(57, 'a') + "\xC3\xA9");
    scan("\"" + std::string(58, 'a') + "\xC3\xA9" + "c\"\n", 1);
    EXPECT_EQ(scanned_token(0).text, "\"" + std::string(58, 'a'));
}
