// The scanner and parser generator on a small keyword table and grammar: a
// word that a rule or a precedence declaration writes in double quotes and
// that the table does not declare fails the build, with its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildToolRun.h"

namespace {

const char* kTable = "258\tIDENTIFIER\tclass\tidentifier\n"
                     "259\tNUMBER\tclass\tnumber\n"
                     "300\tKW_add\tnone\tadd\n"
                     "300\tKW_add\tnone\tAdd\n"
                     "301\tKW_node\tnone\tnode\n"
                     "302\tKW_restart\tnone\trestart\n"
                     "303\tDOF_NAME\ttext\tux\n";

const char* kScanner = "@COMMENT_DEFINITION@\n%%\n@KEYWORD_RULES@\n%%\n";

// Quoted texts that are no rule words stand in the prologue's code, an
// action, comments and a character literal.
const char* kGrammar = R"(%require "3.8"
%code { const char* banner = "not a word"; }
@KEYWORD_TOKENS@
%precedence "restart"
%%
command
    : "add" "node" NUMBER { $$ = make(add_node, "add_node", '"', "}"); }
        // "a comment" with a word
    | "restart" /* "another" */ { $$ = restart('{'); }
    | DOF_NAME '"' { $$ = dof($1); }
    ;
%%
const char* epilogue = "after the rules";
)";

class KeywordGenerator : public BuildToolTest
{
protected:
    ToolRun run(const std::string& grammar)
    {
        write(dir / "table.tab", kTable);
        write(dir / "scanner.lex", kScanner);
        write(dir / "grammar.yy", grammar);
        return runTool("vesk_keywordgen", (dir / "table.tab").string() + " " + (dir / "scanner.lex").string() +
                                              " " + (dir / "grammar.yy").string() + " " + (dir / "out.lex").string() +
                                              " " + (dir / "out.yy").string());
    }
};

TEST_F(KeywordGenerator, AGrammarOfKeywordsGivesTheScannerRulesAndTokenDeclarations)
{
    const ToolRun made = run(kGrammar);
    ASSERT_EQ(made.status, 0) << made.output;
    const std::string tokens = read(dir / "out.yy");
    EXPECT_NE(tokens.find("%token KW_add 300 \"add\"\n"), std::string::npos) << tokens;
    EXPECT_NE(tokens.find("%token <text> DOF_NAME 303\n"), std::string::npos) << tokens;
    const std::string rules = read(dir / "out.lex");
    EXPECT_NE(rules.find("\"Add\"\t{ return TOKEN(KW_add); }"), std::string::npos) << rules;
    // The comments of the language, every opener of comments.h.
    EXPECT_NE(rules.find("COMMENT (\"//\"|\"#!\")[^\\r\\n]*\n%%\n"), std::string::npos) << rules;
}

struct WordCase
{
    const char* what;
    const char* from;
    const char* to;
    const char* said;
};

TEST_F(KeywordGenerator, AWordTheTableDoesNotDeclareFailsWithItsLine)
{
    const std::vector<WordCase> cases = {
        {"a misspelt rule word", "\"add\" \"node\" NUMBER", "\"add\" \"nodes\" NUMBER",
         "grammar.yy:7: \"nodes\" is no keyword of"},
        {"a new word without its row (a new contact class)", "    ;\n%%",
         "    | \"add\" \"FrictionContact\" NUMBER { $$ = contact($3); }\n    ;\n%%",
         "grammar.yy:11: \"FrictionContact\" is no keyword of"},
        {"another spelling of a keyword", "\"add\" \"node\" NUMBER", "\"Add\" \"node\" NUMBER",
         "grammar.yy:7: \"Add\" is another spelling of the keyword \"add\""},
        {"a word of a precedence declaration", "%precedence \"restart\"", "%precedence \"restart_time\"",
         "grammar.yy:4: \"restart_time\" is no keyword of"},
    };
    for (const WordCase& c : cases) {
        std::filesystem::remove(dir / "out.yy");
        const ToolRun made = run(replaced(kGrammar, c.from, c.to));
        EXPECT_EQ(made.status, 1) << c.what << "\n" << made.output;
        EXPECT_NE(made.output.find(c.said), std::string::npos) << c.what << "\n" << made.output;
        EXPECT_NE(made.output.find("1 word(s) of the grammar are no keywords"), std::string::npos)
            << c.what << "\n" << made.output;
        // No parser source is written from such a grammar.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.yy")) << c.what;
    }
}

} // namespace
