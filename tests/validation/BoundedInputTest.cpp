// Inputs that once took time or stack without bound: each is read and run (or
// refused with a message) in time linear in its length, and the script goes on
// after it. The limit on the processor time the program takes is far above a
// linear reading (each case takes about 0.15 s) and far below what reading the
// same input again per character or per sign would take; processor time, not
// the time on the clock, which a machine busy with other work lengthens
// without bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VeskRun.h"

namespace {

std::string repeat(const std::string& piece, int times)
{
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

struct Case
{
    const char* name;
    std::string script;
    std::vector<std::string> expected; // in this order in the output
};

TEST(BoundedInput, LongAndDeepInputsAreReadInLinearTime)
{
    const std::string tenMegabytes(10 * 1000 * 1000, 'a');
    std::string sum = "total = 1";
    for (int i = 0; i < 29999; ++i)
        sum += " + 1";
    const Case cases[] = {
        {"long_sum", sum + ";\nprint total;\nbye;\n", {"total = 30000 []"}},
        {"minus_signs",
         "len = 2*m;\nres = " + repeat("- ", 10000) + "len;\nprint res;\nres = " + repeat("- ", 10001) +
             "len;\nprint res;\nbye;\n",
         {"res = 2 [m]", "res = -2 [m]"}},
        {"minus_signs_over_an_assignment",
         "val = " + repeat("-(", 100000) + "aa = 1" + std::string(100000, ')') + ";\nprint val;\nprint aa;\nbye;\n",
         {"val = 1 []", "aa = 1 []"}},
        {"remainders", "val = 7" + repeat(" % 7", 59) + ";\nprint val;\nbye;\n", {"val = 0 []"}},
        {"long_string", "if (1 > 2) { print \"" + tenMegabytes + "\"; };\nprint \"after the string\";\nbye;\n",
         {"after the string"}},
        {"long_comment", "// " + tenMegabytes + "\nprint \"after the comment\";\nbye;\n", {"after the comment"}},
        {"long_block", "a = 0;\nif (1 > 0) {\n" + repeat("a += 1;\n", 50000) + "};\nprint a;\nbye;\n",
         {"a = 50000 []"}},
        {"nested_functions",
         "val = " + repeat("sin(", 200000) + "1" + std::string(200000, ')') + ";\nprint \"goes on\";\nbye;\n",
         {"nested too deeply", "goes on"}},
    };
    for (const Case& c : cases) {
        const VeskRun run = runVesk(std::string("bounded_") + c.name, c.script);
        EXPECT_GE(run.status, 0) << c.name << " did not end normally";
        // A hundred times a linear reading (for a slower processor and the
        // sanitizers): quadratic reading of these inputs takes minutes, an
        // exponential one never ends.
        EXPECT_LT(run.cpuSeconds, 15.0) << c.name;
        std::size_t at = 0;
        for (const std::string& text : c.expected) {
            at = run.output.find(text, at);
            EXPECT_NE(at, std::string::npos) << c.name << ": no \"" << text << "\" in order";
            if (at == std::string::npos)
                break;
        }
    }
}

// A node's DOF count beyond what any element uses, and a tag whose index
// lists in the result file would not fit in the machine, are refused by their
// statement; the rest of the script still runs.
TEST(BoundedInput, ImpossibleNodesAreRefusedByTheirStatement)
{
    const VeskRun run = runVesk("bounded_nodes",
                                "add node number 1 at (0*m, 0*m, 0*m) with 8 dofs;\n"
                                "add node number 2 at (0*m, 0*m, 0*m) with 2000000000 dofs;\n"
                                "add node number 3 at (0*m, 0*m, 0*m) with 3 dofs polynomial_chaos_terms = 1000000000;\n"
                                "add node number 4 at (0*m, 0*m, 0*m) with 3 dofs polynomial_chaos_terms = 0;\n"
                                "add node number 2147483647 at (0*m, 0*m, 0*m) with 3 dofs;\n"
                                "add node number 5 at (0*m, 0*m, 0*m) with 7 dofs;\n"
                                "print NUMBER_OF_NODES;\n"
                                "bye;\n");
    EXPECT_GE(run.status, 0) << run.output;
    for (const char* text : {"Node 1 cannot have 8 DOFs", "Node 2 cannot have 2000000000 DOFs",
                             "Node 3 cannot have 1000000000 polynomial chaos terms",
                             "Node 4 cannot have 0 polynomial chaos terms", "node tag 2147483647 is too large"})
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output.substr(0, 4000);
    EXPECT_NE(run.output.find("1 []"), std::string::npos) << "only node 5 is in the model";
}

} // namespace
