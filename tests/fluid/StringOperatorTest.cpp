// The text tool of the solid-fluid coupler: tokens, bracketed groups,
// balanced blocks, replacements and pattern groups.
#include <gtest/gtest.h>

#include <regex>

#include "fluid/string_operator.h"

using Strings = std::vector<std::string>;

// Pins down how the text tool cuts up and edits strings, in both its static functions and the
// methods that work on an object's own text. Splitting and flat grouping go character by
// character, balanced blocks are found by a key and then by bracket depth, and the last tests
// cover replacement by position and by pattern. Failed edits and a failed file read have to leave
// the stored text as it was.
TEST(StringOperator, SplitsOnOneCharacterSeparatorsOnly)
{
    // Runs of separators and separators at either end produce no empty tokens. A separator that is
    // empty or longer than one character splits nothing, so the whole text comes back as one
    // token.
    const struct {
        std::string text, separator;
        Strings tokens;
    } cases[] = {
        {"  12  3.5 7  ", " ", {"12", "3.5", "7"}},
        {"", " ", {}},
        {"    ", " ", {}},
        {"1\t2", " ", {"1\t2"}},
        {"a b", "  ", {"a b"}},
        {"a b", "", {"a b"}},
        {"\n1\n\n2\n", "\n", {"1", "2"}},
    };
    for (const auto& c : cases) EXPECT_EQ(string_operator::string_separator(c.text, c.separator), c.tokens) << c.text;
    EXPECT_EQ(string_operator(" x  y ").string_separator(" "), (Strings{"x", "y"}));
    // Spaces go everywhere, inside the text as well as at its ends, while tabs and newlines stay.
    EXPECT_EQ(string_operator::delete_space(" a b\tc\n d "), "ab\tc\nd");
}

TEST(StringOperator, FlatGroupsSkipNestedOpeningsAndDropAnOpenEnd)
{
    // Each closing bracket ends one item, even with nothing collected. The stray one after (3)
    // therefore gives the empty third item, and the unclosed (4 gives none.
    const std::string text = "a (1 2) b (3) ) (4";
    EXPECT_EQ(string_operator::string_extractor(text, "(", ")"), (Strings{"12", "3", ""}));
    EXPECT_EQ(string_operator::string_extractor_with_spaces(text, "(", ")"), (Strings{"1 2", "3", ""}));
    // The inner opening is skipped and the first closing ends the group as "ab". The c then lies
    // outside, and the last closing adds an empty item.
    EXPECT_EQ(string_operator::string_extractor("x(a(b)c)", "(", ")"), (Strings{"ab", ""}));
    EXPECT_EQ(string_operator::string_extractor("a|b|", "|", "|"), (Strings{"", ""}));
    EXPECT_EQ(string_operator::string_extractor("(a)", "((", ")"), (Strings{""}));
}

TEST(StringOperator, BalancedBlockAfterAKey)
{
    // A missing key gives "NOT FOUND", but a key without a block gives the same empty text as an
    // empty block. An unclosed block yields everything up to the end. In the plain search for
    // wall, the match inside "1(wall)" is followed by wallside's brace, hence " a "; as an entry,
    // both that mention and wallside are passed over.
    const struct {
        std::string text, key, open, close;
        bool asEntry;
        std::string content;
    } cases[] = {
        {"internalField nonuniform List<scalar> 2 ( 0.1 ( 2 ) 0.3 ) ;", "internalField", "(", ")", false,
         " 0.1 ( 2 ) 0.3 "},
        {"boundaryField { }", "internalField", "(", ")", false, "NOT FOUND"},
        {"key () tail", "key", "(", ")", false, ""},
        {"key without a block", "key", "(", ")", false, ""},
        {"key (abc", "key", "(", ")", false, "abc"},
        // A patch name as a plain substring hits its first mention; as an
        // entry only the name followed by its block counts.
        {"inGroups 1(wall);\nwallside\n{ a }\nwall\n{ b }", "wall", "{", "}", false, " a "},
        {"inGroups 1(wall);\nwallside\n{ a }\nwall\n{ b }", "wall", "{", "}", true, " b "},
        {"wallside { a }", "wall", "{", "}", true, "NOT FOUND"},
        // A count: 16 inside 116 is no entry.
        {"List<scalar> 116\n(1\n2)\n16\n(3\n4)", "16", "(", ")", true, "3\n4"},
        {"List<scalar> 116\n(1\n2)\n16\n(3\n4)", "16", "(", ")", false, "1\n2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(string_operator(c.text).balanced_extractor(c.key, c.open, c.close, c.asEntry), c.content) << c.text;
}

TEST(StringOperator, BalancedReplaceChangesOnlyTheBlocksContent)
{
    // Nested, empty and adjacent inner groups all lie between the outer brackets, which stay while
    // everything inside is replaced.
    for (const std::string text : {"key (a(b)c) tail", "key () tail", "key ((a)(b)) tail"}) {
        string_operator s(text);
        EXPECT_TRUE(s.balanced_replace("X", "key", "(", ")"));
        EXPECT_EQ(s.get_string(), "key (X) tail") << text;
    }
    // Unlike extraction, replacement refuses a block that never closes and returns false.
    for (const std::string text : {"no block here", "key (never closed"}) {
        string_operator s(text);
        EXPECT_FALSE(s.balanced_replace("X", "key", "(", ")"));
        EXPECT_EQ(s.get_string(), text);
    }
    string_operator missing("other (a)");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(missing.balanced_replace("X", "key", "(", ")"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "could not find the string!!key\n");
    EXPECT_EQ(missing.get_string(), "other (a)");
}

TEST(StringOperator, StretchReplacementStaysInTheText)
{
    // A length past the end is cut to what is there, and -1 also reaches the end. Position 5, the
    // text's size, appends; 6 is beyond it and throws.
    const struct {
        int pos, length;
        std::string result;
    } cases[] = {{3, 100, "abcX"}, {5, 1, "abcdeX"}, {1, -1, "aX"}, {0, 2, "Xcde"}};
    for (const auto& c : cases) {
        string_operator s("abcde");
        s.replace_reg(c.pos, c.length, "X");
        EXPECT_EQ(s.get_string(), c.result) << c.pos << " " << c.length;
    }
    string_operator s("abcde");
    EXPECT_THROW(s.replace_reg(6, 1, "X"), std::out_of_range);
    EXPECT_EQ(s.get_string(), "abcde");
}

TEST(StringOperator, PatternReplacementAndGroups)
{
    string_operator s("a1 b22 c");
    // The pattern needs a name because a regex iterator keeps a pointer to it and must not outlive
    // it.
    const std::regex digits("([a-z])([0-9]+)");
    auto it = s.search_reg(digits);
    // This has to stop the test, since advancing an end iterator is undefined.
    ASSERT_NE(it, std::sregex_iterator());
    EXPECT_EQ(string_operator::match_reg(digits, it, 0), "a1");
    EXPECT_EQ(string_operator::match_reg(digits, it, 2), "1");
    // The pattern has two groups, so a third is answered with empty text. The same goes for an end
    // iterator, and for an optional group that took no part in the match.
    EXPECT_EQ(string_operator::match_reg(digits, it, 3), "");
    ++it;
    EXPECT_EQ(string_operator::match_reg(digits, it, 1), "b");
    ++it;
    EXPECT_EQ(it, std::sregex_iterator());
    EXPECT_EQ(string_operator::match_reg(digits, it, 0), "");
    const std::regex optional("([a-z])(x)?");
    EXPECT_EQ(string_operator::match_reg(optional, string_operator("q").search_reg(optional), 2), "");
    // Replacement waits until the walk is over, because the iterator refers to the text it
    // searches. Swapping the groups turns b22 into <22b>, and c stays because it has no digit.
    s.replace_reg(digits, "<$2$1>");
    EXPECT_EQ(s.get_string(), "<1a> <22b> c");
}

TEST(StringOperator, AFileThatDoesNotOpenLeavesTheText)
{
    string_operator s("kept");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.readfile2string("/nonexistent/dir/file"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "string_operator::readfile2string(string Dir)-Could not open the file!\n");
    EXPECT_EQ(s.get_string(), "kept");
}
