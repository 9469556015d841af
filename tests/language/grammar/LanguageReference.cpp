// The language reference generator on a small grammar: what it writes for
// complete entries, and what its check says for each kind of missing or
// misplaced entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BuildToolRun.h"

namespace {

const char* kTable = "258\tIDENTIFIER\tclass\tidentifier\n"
                     "259\tNUMBER\tclass\tnumber\n"
                     "260\tSTRING\tclass\tstring literal\n"
                     "300\tKW_add\tnone\tadd\n"
                     "300\tKW_add\tnone\tAdd\n"
                     "301\tKW_node\tnone\tnode\n"
                     "302\tKW_number\tnone\tnumber\n"
                     "302\tKW_number\tnone\tNo\n"
                     "303\tKW_material\tnone\tmaterial\n"
                     "304\tKW_fix\tnone\tfix\n"
                     "305\tDOF_NAME\ttext\tux\n"
                     "305\tDOF_NAME\ttext\tuy\n"
                     "306\tKW_density\tnone\tmass_density\n"
                     "307\tKW_unwritten\tunscanned\t(no spelling)\n";

const char* kGrammar = R"(%token X
%%
//@ piece statements: one statement after another.
statement_list
    : statement { run($1); }
    | statement_list statement { run($2); }
    ;

statement
    : command ';' { $$ = $1; }
    ;

command
    : add_command
    | "fix" "node" "number" expression dof_list
        { $$ = make_per_dof_commands(fix, "fix", $4); }
        //@ nodes: Fixes the listed DOFs of a node.
        //@ $4 number isAdimensional
        //@ e.g. fix node No 1 ux uy;
    ;

add_command
    : "add" material_definition { $$ = $2; }
    | "add" "node" "number" expression
        { $$ = make_command(add_node, "add_node", {{$4, "number", isAdimensional}}, 1); }
        //@ nodes: Adds a node.
        //@ e.g. add node No 1;
    | "add" "node" KW_unwritten expression
        { $$ = make_command(g, "g", {{$4, "number", isAdimensional}}, 1); }
    ;

material_definition
    : "material" "number" expression "mass_density" '=' expression
        { $$ = make_command(f, "f", {{$3, "number", isAdimensional}, {$6, "rho", isDensity}}, 2); }
        //@ materials: Adds a material.
        //@ e.g. add material No 2 mass_density = 2000*kg/m^3;
    ;

//@ piece DOF names: one or more DOF names.
dof_list
    : DOF_NAME { start($1); }
    | DOF_NAME dof_list { append($1); }
    ;

expression
    : NUMBER { $$ = number($1); }
        //@ language: A number.
        //@ e.g. 3
    | expression '*' expression { $$ = times($1, $3); }
        //@ language: A product.
        //@ e.g. 2*kg
    | IDENTIFIER { $$ = variable($1); }
        //@ language: A variable.
        //@ e.g. kg
    ;
%%
void epilogue() {}
)";

class LanguageReference : public BuildToolTest
{
protected:
    ToolRun run(const std::string& grammar, const std::string& mode)
    {
        write(dir / "table.tab", kTable);
        write(dir / "grammar.yy", grammar);
        return runTool("vesk_langrefgen", (dir / "table.tab").string() + " " + (dir / "grammar.yy").string() + " " + mode);
    }

    // The arguments of an entry of the reference written from `grammar`
    // with the command functions' headers of `headers`.
    std::string argumentsOf(const std::string& grammar, const std::string& headers, const std::string& description)
    {
        std::filesystem::create_directories(dir / "commands");
        write(dir / "commands" / "commands.h", headers);
        const ToolRun written = run(grammar, "--write " + (dir / "out.md").string() + " --declarations " +
                                                 (dir / "commands").string());
        EXPECT_EQ(written.status, 0) << written.output;
        const std::string doc = read(dir / "out.md");
        const auto entry = doc.find(description);
        if (entry == std::string::npos)
            return "no entry: " + doc;
        const auto arguments = doc.find("Arguments", entry);
        return doc.substr(arguments, doc.find('\n', arguments) - arguments);
    }
};

TEST_F(LanguageReference, CompleteEntriesPassTheCheckAndGiveSyntaxArgumentsSpellingsAndExample)
{
    const ToolRun check = run(kGrammar, "--check");
    EXPECT_EQ(check.status, 0) << check.output;

    const ToolRun written = run(kGrammar, "--write " + (dir / "out.md").string() + " --examples " +
                                        (dir / "examples.txt").string());
    ASSERT_EQ(written.status, 0) << written.output;
    const std::string doc = read(dir / "out.md");
    // A statement passed on by "add" material_definition and command ';'
    // shows their keywords; arguments carry their names.
    EXPECT_NE(doc.find("`add material number {number} mass_density = {rho};`"), std::string::npos) << doc;
    EXPECT_NE(doc.find("`rho`: mass density"), std::string::npos) << doc;
    EXPECT_NE(doc.find("`number`: a plain number (no unit)"), std::string::npos) << doc;
    EXPECT_NE(doc.find("`number` also `No`"), std::string::npos) << doc;
    EXPECT_NE(doc.find("`add` also `Add`"), std::string::npos) << doc;
    // A piece is named in the syntax and described once.
    EXPECT_NE(doc.find("`fix node number {number} [DOF names];`"), std::string::npos) << doc;
    EXPECT_NE(doc.find("**[DOF names]**: one or more DOF names."), std::string::npos) << doc;
    EXPECT_NE(doc.find("Example: `fix node No 1 ux uy;`"), std::string::npos) << doc;
    // Sections in their fixed order, only those that hold statements.
    const auto language = doc.find("## Statements and expressions");
    const auto nodes = doc.find("## Nodes and supports");
    const auto materials = doc.find("## Materials");
    EXPECT_LT(language, nodes);
    EXPECT_LT(nodes, materials);
    EXPECT_EQ(doc.find("## Loads"), std::string::npos);
    // Examples for the dry run: an expression's example becomes a statement.
    const std::string examples = read(dir / "examples.txt");
    EXPECT_NE(examples.find("\tadd node No 1;\n"), std::string::npos) << examples;
    EXPECT_NE(examples.find("\t2*kg;\n"), std::string::npos) << examples;
    // A rule that names a token no script can write needs no entry and is
    // not shown.
    EXPECT_EQ(doc.find("no spelling"), std::string::npos) << doc;
    EXPECT_EQ(doc.find("unwritten"), std::string::npos) << doc;
    // Every keyword that reads like a name is listed as reserved, by initial
    // letter, from the table; token classes are no keywords.
    const auto reserved = doc.find("## Reserved words");
    ASSERT_NE(reserved, std::string::npos) << doc;
    EXPECT_NE(doc.find("- [Reserved words](#reserved-words)"), std::string::npos) << doc;
    const std::string list = doc.substr(reserved);
    for (const char* line : {"- **a**: `Add`, `add`\n", "- **f**: `fix`\n", "- **m**: `mass_density`, `material`\n",
                             "- **n**: `No`, `node`, `number`\n", "- **u**: `ux`, `uy`\n"})
        EXPECT_NE(list.find(line), std::string::npos) << line << list;
    EXPECT_EQ(list.find("identifier"), std::string::npos) << list;
    EXPECT_EQ(list.find("- **s**"), std::string::npos) << list;
}

TEST_F(LanguageReference, AStatementTakingSomeWordsOfAGroupListsThoseOnly)
{
    const std::string rule = "    | \"fix\" \"material\" expression DOF_NAME\n"
                             "        { $$ = make_command(f, \"f\", {{$3, \"number\", isAdimensional}}, 1); }\n"
                             "        //@ materials: Fixes one DOF.\n"
                             "        //@ $4 one of uy\n"
                             "        //@ e.g. fix material 1 uy;\n";
    const std::string grammar = replaced(kGrammar, "    | \"fix\" \"node\"", rule + "    | \"fix\" \"node\"");
    const ToolRun check = run(grammar, "--check");
    EXPECT_EQ(check.status, 0) << check.output;
    ASSERT_EQ(run(grammar, "--write " + (dir / "out.md").string()).status, 0);
    const std::string doc = read(dir / "out.md");
    const auto entry = doc.find("Fixes one DOF.");
    ASSERT_NE(entry, std::string::npos) << doc;
    const std::string arguments = doc.substr(entry, doc.find('\n', doc.find("Arguments", entry)) - entry);
    EXPECT_NE(arguments.find("one of `uy`."), std::string::npos) << arguments;
    EXPECT_EQ(arguments.find("`ux`"), std::string::npos) << arguments;

    // A word the group does not have is a fault the check names.
    const ToolRun wrong = run(replaced(grammar, "//@ $4 one of uy", "//@ $4 one of uz"), "--check");
    EXPECT_EQ(wrong.status, 1) << wrong.output;
    EXPECT_NE(wrong.output.find("must name a word group among the rule's symbols"), std::string::npos) << wrong.output;
}

// A word of a group that the statement reads and that fails it is marked
// in the list where it stands, with why; the others stand as they are.
TEST_F(LanguageReference, AWordOfAGroupThatFailsTheStatementIsMarkedInItsList)
{
    const std::string rule = "    | \"fix\" \"material\" expression DOF_NAME\n"
                             "        { $$ = make_command(f, \"f\", {{$3, \"number\", isAdimensional}}, 1); }\n"
                             "        //@ materials: Fixes one DOF.\n"
                             "        //@ $4 fails ux: not held here\n"
                             "        //@ e.g. fix material 1 uy;\n";
    const std::string grammar = replaced(kGrammar, "    | \"fix\" \"node\"", rule + "    | \"fix\" \"node\"");
    const ToolRun check = run(grammar, "--check");
    EXPECT_EQ(check.status, 0) << check.output;
    ASSERT_EQ(run(grammar, "--write " + (dir / "out.md").string()).status, 0);
    const std::string doc = read(dir / "out.md");
    const auto entry = doc.find("Fixes one DOF.");
    ASSERT_NE(entry, std::string::npos) << doc;
    const std::string arguments = doc.substr(entry, doc.find('\n', doc.find("Arguments", entry)) - entry);
    EXPECT_NE(arguments.find("one of `ux` (not held here), `uy`."), std::string::npos) << arguments;

    // A word the group does not have, or no reason, is a fault the check names.
    for (const char* wrong : {"//@ $4 fails uz: not held here", "//@ $4 fails ux"}) {
        const ToolRun faulty = run(replaced(grammar, "//@ $4 fails ux: not held here", wrong), "--check");
        EXPECT_EQ(faulty.status, 1) << faulty.output;
        EXPECT_NE(faulty.output.find("must name a word group among the rule's symbols, words of that group and why"),
                  std::string::npos)
            << faulty.output;
    }
}

// An argument that the command function takes as a std::string is a text,
// though its rule gives it the unit check of a plain number.
TEST_F(LanguageReference, AnArgumentTheFunctionTakesAsATextIsATextWhateverItsCheck)
{
    const std::string rule =
        "    | \"fix\" \"material\" expression \"node\" expression\n"
        "        { $$ = make_command(read_steps, \"read_steps\", {{$3, \"number\", isAdimensional},\n"
        "              {$5, \"steps_file\", isAdimensional}}, 2); }\n"
        "        //@ materials: Reads the steps of a material.\n"
        "        //@ e.g. fix material 1 node \"steps.txt\";\n";
    const std::string grammar = replaced(kGrammar, "    | \"fix\" \"node\"", rule + "    | \"fix\" \"node\"");
    const std::string text = "`steps_file`: a text in double quotes";
    const std::string number = "`number`: a plain number (no unit)";
    // Declarations over several lines, beside comments and other functions.
    const std::string declared = "// int read_steps(int a, int b); in a comment\n"
                                 "int add_node(int number);\n"
                                 "int read_steps(int material_number,\n"
                                 "               std::string steps_file);\n";
    std::string arguments = argumentsOf(grammar, declared, "Reads the steps of a material.");
    EXPECT_NE(arguments.find(text), std::string::npos) << arguments;
    EXPECT_NE(arguments.find(number), std::string::npos) << arguments;
    // An entry's own line for the argument does not make the text a number.
    arguments = argumentsOf(replaced(grammar, "        //@ materials: Reads", "        //@ $5 steps_file isAdimensional\n"
                                                                            "        //@ materials: Reads"),
                            declared, "Reads the steps of a material.");
    EXPECT_NE(arguments.find(text), std::string::npos) << arguments;
    // Without a declaration that fits, the rule's checks stand: a function
    // declared twice with other parameters, or with another count of them.
    for (const char* other : {"int read_steps(int material_number, std::string steps_file);\n"
                              "int read_steps(std::string name, int count);\n",
                              "int read_steps(int material_number, std::string steps_file, double scale);\n"}) {
        arguments = argumentsOf(grammar, other, "Reads the steps of a material.");
        EXPECT_EQ(arguments.find(text), std::string::npos) << other << arguments;
        EXPECT_NE(arguments.find("`number`, `steps_file`: a plain number (no unit)"), std::string::npos)
            << other << arguments;
    }
}

struct Fault
{
    const char* what;
    const char* from;
    const char* to;
    std::vector<const char*> said;
};

TEST_F(LanguageReference, TheCheckNamesEachFaultAndWhatToWrite)
{
    const std::vector<Fault> faults = {
        {"a new rule without an entry",
         "        //@ nodes: Adds a node.\n        //@ e.g. add node No 1;\n", "",
         {"grammar.yy:24: the rule  add_command: \"add\" \"node\" \"number\" expression  has no reference entry",
          "//@ SECTION: What the statement does", "SECTION is one of: language model nodes"}},
        {"an entry left where its rule was removed", "    ;\n%%", "    ;\n        //@ model: Gone.\n%%",
         {"belongs to no rule"}},
        {"two entries in one rule", "        //@ e.g. kg\n", "        //@ e.g. kg\n        //@ model: Another.\n",
         {"a second entry in one rule"}},
        {"an entry written before a nonterminal's name", "\nmaterial_definition\n",
         "\n//@ materials: Misplaced.\nmaterial_definition\n", {"stands before the nonterminal material_definition"}},
        {"an example of another statement", "//@ e.g. add node No 1;", "//@ e.g. add material No 1;",
         {"the example \"add material No 1;\" is not a statement of the rule  add_command: \"add\" \"node\""}},
        {"an argument without a name and unit", "        //@ $4 number isAdimensional\n", "",
         {"argument $4 of  command: \"fix\"", "//@ $4 name isKind"}},
        {"a statement without an example", "        //@ e.g. fix node No 1 ux uy;\n", "", {"has no example"}},
        {"an unknown section", "//@ nodes: Adds a node.", "//@ knots: Adds a node.",
         {"must start with its section"}},
        {"an entry inside a piece", "    | DOF_NAME dof_list { append($1); }\n",
         "    | DOF_NAME dof_list { append($1); }\n        //@ nodes: A list.\n", {"take no entries"}},
        {"an entry on a rule no script can write", "{{$4, \"number\", isAdimensional}}, 1); }\n    ;",
         "{{$4, \"number\", isAdimensional}}, 1); }\n        //@ nodes: Never.\n    ;",
         {"names a token that no script can write, so it takes no entry"}},
        {"a second example", "        //@ e.g. add node No 1;\n",
         "        //@ e.g. add node No 1;\n        //@ e.g. add node No 2;\n", {"a second example"}},
    };
    for (const Fault& fault : faults) {
        const ToolRun check = run(replaced(kGrammar, fault.from, fault.to), "--check");
        EXPECT_EQ(check.status, 1) << fault.what << "\n" << check.output;
        for (const char* text : fault.said)
            EXPECT_NE(check.output.find(text), std::string::npos) << fault.what << ": " << text << "\n" << check.output;
        // Writing the reference never fails the build.
        const ToolRun written = run(replaced(kGrammar, fault.from, fault.to), "--write " + (dir / "faulty.md").string());
        EXPECT_EQ(written.status, 0) << fault.what << "\n" << written.output;
    }
}

} // namespace
