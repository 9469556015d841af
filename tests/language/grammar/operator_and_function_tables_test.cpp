// The math functions and the operators of the language, walked as the
// scanner's keyword table lists them: each function runs with the count of
// arguments the function table gives it and is refused with another count;
// each operator given values of two unit kinds either makes a value of a new
// kind (a product, a quotient) or fails its statement, naming the statement's
// line and leaving the variable it would assign as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "language/expressions.h"
#include "language/failures.h"
#include "language/variables.h"
#include "KeywordTableFile.h"
#include "ScriptInProcess.h"

namespace {

using keyword_table::spellings_of;

struct ScriptRun
{
    std::string output;
    int failed = 0;
};

// Runs `statements` as the script file "tables.zuv" (ended by bye) in a
// scratch folder, without the terminal.
ScriptRun run_script(const std::string& statements)
{
    const auto previous = script_in_process::enterScratch("operator_and_function_tables");
    {
        std::ofstream script("tables.zuv");
        script << statements << "bye;\n";
    }
    reset_statement_failures();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    script_in_process::parseFile("tables.zuv");
    ScriptRun run;
    run.output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    run.failed = failed_statement_count();
    reset_statement_failures();
    script_in_process::leaveScratch(previous);
    return run;
}

// A variable name no run of this process has made: the start of each run
// locks the names already made, as it locks the units.
std::string fresh_name(const std::string& base)
{
    static int serial = 0;
    return base + "_" + std::to_string(++serial);
}

std::string arguments(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += (i ? ", " : "") + std::string("0.5");
    return out;
}

} // namespace

TEST(MathFunctionTable, EveryListedFunctionRunsWithItsArityAndRefusesAnother)
{
    // Each function at a point where its value is known in closed form.
    const double pi = std::acos(-1.0);
    struct Call
    {
        std::string arguments;
        double value;
    };
    const std::map<std::string, Call> calls = {
        {"cos", {"pi/3", 0.5}},        {"sin", {"pi/6", 0.5}},     {"tan", {"pi/4", 1}},
        {"cosh", {"0", 1}},            {"sinh", {"0", 0}},         {"tanh", {"0", 0}},
        {"acos", {"0.5", pi / 3}},     {"asin", {"0.5", pi / 6}},  {"atan", {"1", pi / 4}},
        {"sqrt", {"2.25", 1.5}},       {"exp", {"0", 1}},
        {"log", {"1", 0}},             {"log10", {"1000", 3}},     {"ceil", {"-2.5", -2}},
        {"fabs", {"-2.5", 2.5}},       {"floor", {"-2.5", -3}},
    };
    const std::vector<std::string> words = spellings_of("MATH_FUNCTION");
    ASSERT_FALSE(words.empty());
    // The scanner's words and the function table are the same names, but
    // for atan2: a word of the scanner that names no function.
    std::set<std::string> listed(words.begin(), words.end());
    for (const MathFunction& f : mathFunctions())
        EXPECT_EQ(listed.count(f.name), 1u) << f.name << " is in the function table but no word of the scanner";
    ASSERT_EQ(listed.count("atan2"), 1u);
    EXPECT_EQ(findMathFunction("atan2"), nullptr);
    EXPECT_EQ(listed.size(), mathFunctions().size() + 1);

    // atan2 fails the statement while it is read, whatever its arguments,
    // as a name the function table lacks.
    for (const char* call : {"atan2(1)", "atan2(1, 1)", "atan2(1*m, -1*m)"}) {
        const std::string statement = std::string("print ") + call + ";";
        const ScriptRun refused = run_script(statement + "\n");
        EXPECT_EQ(refused.failed, 1) << refused.output;
        EXPECT_NE(refused.output.find(" ZUVMATH: Unknown function name atan2(). \n"), std::string::npos)
            << refused.output;
        EXPECT_NE(refused.output.find("The statement that failed, at line 1 of \"tables.zuv\": " + statement),
                  std::string::npos)
            << refused.output;
    }

    for (const std::string& name : words) {
        if (name == "atan2")
            continue;
        const MathFunction* f = findMathFunction(name);
        ASSERT_NE(f, nullptr) << name << " is a word of the scanner but not in the function table";
        const auto call = calls.find(name);
        ASSERT_NE(call, calls.end()) << name << " has no case in this test";
        const std::string variable = fresh_name("v_" + name);
        const ScriptRun right = run_script(variable + " = " + name + "(" + call->second.arguments + ");\n");
        EXPECT_EQ(right.failed, 0) << right.output;
        ASSERT_EQ(global_variables.count(variable), 1u) << right.output;
        EXPECT_NEAR(global_variables.at(variable).Getvalue(), call->second.value, 1e-15) << name;

        // One argument too many, and one too few where the function takes
        // more than one: each on line 1, refused naming the function, the
        // count it takes and the line.
        std::vector<int> wrong = {f->arity + 1};
        if (f->arity > 1)
            wrong.push_back(f->arity - 1);
        for (int count : wrong) {
            const std::string statement = "print " + name + "(" + arguments(count) + ");";
            const ScriptRun refused = run_script(statement + "\n");
            EXPECT_EQ(refused.failed, 1) << refused.output;
            const std::string takes = "Math error: " + name + " takes " + std::to_string(f->arity) +
                                      (f->arity == 1 ? " argument, " : " arguments, ") + "written " + f->usage +
                                      "; " + std::to_string(count) + " given.";
            EXPECT_NE(refused.output.find(takes), std::string::npos) << refused.output;
            EXPECT_NE(refused.output.find("The statement that failed, at line 1 of \"tables.zuv\": " + statement),
                      std::string::npos)
                << refused.output;
        }
    }
}

TEST(OperatorTable, ValuesOfTwoUnitKindsFailTheStatementOrMakeANewKind)
{
    // What each comparison or logical operator does with 1 m on its left and
    // 1 s on its right (each written in brackets, as a comparison binds
    // tighter than arithmetic).
    const std::map<std::string, std::string> comparisons = {
        {">", "Unit mismatch: 1 [m] > 1 [s] compares values of two unit kinds"},
        {"<", "Unit mismatch: 1 [m] < 1 [s] compares values of two unit kinds"},
        {">=", "Unit mismatch: 1 [m] >= 1 [s] compares values of two unit kinds"},
        {"<=", "Unit mismatch: 1 [m] <= 1 [s] compares values of two unit kinds"},
        {"==", "Unit mismatch: 1 [m] == 1 [s] compares values of two unit kinds"},
        {"<>", "Unit mismatch: 1 [m] <> 1 [s] compares values of two unit kinds"},
        {"&", "Unit mismatch: & takes conditions (1 when they hold, 0 when not), not 1 [m]"},
        {"|", "Unit mismatch: | takes conditions (1 when they hold, 0 when not), not 1 [m]"},
    };
    const std::vector<std::string> comparison_words = spellings_of("COMPARISON");
    ASSERT_EQ(comparison_words.size(), comparisons.size());
    for (const std::string& op : comparison_words) {
        const auto expected = comparisons.find(op);
        ASSERT_NE(expected, comparisons.end()) << op << " has no case in this test";
        // As a value, and as the condition of an if whose block never runs.
        for (const std::string& statement :
             {"print (1*m) " + op + " (1*s);", "if (1*m) " + op + " (1*s) { print 404; }"}) {
            const ScriptRun run = run_script(statement + "\n");
            EXPECT_EQ(run.failed, 1) << run.output;
            EXPECT_NE(run.output.find(expected->second), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("The statement that failed, at line 1 of \"tables.zuv\": " + statement),
                      std::string::npos)
                << run.output;
            EXPECT_EQ(run.output.find("404 []"), std::string::npos) << run.output;
        }
    }

    // A compound assignment of 1 s to span = 3 m: the value it gives, or the
    // refusal, after which span is 3 m still.
    struct Compound
    {
        std::string value; // what the variable then prints after its name; empty: refused
        std::string refusal;
    };
    const std::map<std::string, Compound> compounds = {
        {"+=", {"", "Unit mismatch: 3 [m] + 1 [s] adds values of two unit kinds"}},
        {"-=", {"", "Unit mismatch: 3 [m] - 1 [s] subtracts values of two unit kinds"}},
        {"*=", {" = 3 [m*s]", ""}},
        {"/=", {" = 3 [m*s^-1]", ""}},
        {"%=", {"", "Math error: 3 [m] % 1 [s] has no value"}},
        {"^=", {"", "Unit mismatch: (3 [m])^(1 [s]) has no value: an exponent is a plain number"}},
    };
    std::vector<std::string> compound_words;
    for (const char* token :
         {"PLUS_ASSIGN", "MINUS_ASSIGN", "TIMES_ASSIGN", "DIVIDE_ASSIGN", "MODULO_ASSIGN", "POW_ASSIGN"})
        for (const std::string& w : spellings_of(token))
            compound_words.push_back(w);
    ASSERT_EQ(compound_words.size(), compounds.size());
    for (const std::string& op : compound_words) {
        const auto expected = compounds.find(op);
        ASSERT_NE(expected, compounds.end()) << op << " has no case in this test";
        const std::string span = fresh_name("span");
        const std::string statement = span + " " + op + " 1*s;";
        const ScriptRun run = run_script(span + " = 3*m;\n" + statement + "\nprint " + span + ";\n");
        if (expected->second.value.empty()) {
            EXPECT_EQ(run.failed, 1) << run.output;
            EXPECT_NE(run.output.find(expected->second.refusal), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("The statement that failed, at line 2 of \"tables.zuv\": " + statement),
                      std::string::npos)
                << run.output;
            EXPECT_NE(run.output.find(span + " = 3 [m]"), std::string::npos) << run.output;
        } else {
            EXPECT_EQ(run.failed, 0) << run.output;
            EXPECT_NE(run.output.find(span + expected->second.value), std::string::npos) << run.output;
        }
        EXPECT_EQ(run.output.find("nan"), std::string::npos) << run.output;
    }
}
