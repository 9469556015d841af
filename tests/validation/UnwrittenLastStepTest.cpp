// With output every N steps, a run whose last step falls between two written
// ones ends in a state that is not in its result file: the run says so once,
// with the time it ended at and the time of the last column it wrote, and a
// run that ends on a written step is quiet. A truss pulled by a linear
// force (static: time = load factor) or shaken on a mass (transient), each
// run's note checked against the file's columns, counted by hand: the
// stage's first output is column 0, then every N-th.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

const std::string truss = "model name \"w\";\nnew loading stage \"s1\";\n"
                          "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\n"
                          "add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
                          "fix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\n"
                          "add material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa "
                          "viscoelastic_modulus = 0*Pa*s;\n"
                          "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 "
                          "mass_density = 0*kg/m^3;\n"
                          "add mass to node No 2 mx = 1*kg my = 1*kg mz = 1*kg;\n"
                          "add load No 1 to node No 2 type linear Fx = 10*N;\n"
                          "define convergence test Norm_Unbalance tolerance = 1e-9 maximum_iterations = 10 "
                          "verbose_level = 0;\ndefine algorithm Newton;\ndefine solver UMFPack;\n";
const std::string statics = "define load factor increment 0.1;\n";
const std::string transient = "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";

const std::string mark = "Note: output every ";

// The times the notes give: the end and the last written (-1 where the run
// wrote no column), in their order.
std::vector<std::pair<double, double>> notes(const std::string& output) {
    std::vector<std::pair<double, double>> found;
    for (std::size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
        const std::string line = output.substr(at, output.find('\n', at) - at);
        const std::size_t end = line.find("(time "), last = line.find("holds time ");
        if (end == std::string::npos) break;
        found.emplace_back(std::strtod(line.c_str() + end + 6, nullptr),
                           last == std::string::npos ? -1.0 : std::strtod(line.c_str() + last + 11, nullptr));
    }
    return found;
}

}  // namespace

TEST(UnwrittenLastStep, ARunEndingBetweenWrittenStepsSaysSoOnce) {
    struct Case {
        const char* name;
        std::string run;
        std::vector<std::pair<double, double>> told;  // per note: end, last written
        std::vector<double> columns;                  // the file's times
    } const cases[] = {
        {"10 static steps every 3", statics + "output every 3 steps;\nsimulate 10 steps using static algorithm;\n",
         {{1.0, 0.9}}, {0.0, 0.3, 0.6, 0.9}},
        {"9 static steps every 3", statics + "output every 3 steps;\nsimulate 9 steps using static algorithm;\n",
         {}, {0.0, 0.3, 0.6, 0.9}},
        // The stage counts on: the second run's last step (1.2) is written.
        {"10 then 2 static steps every 3",
         statics + "output every 3 steps;\nsimulate 10 steps using static algorithm;\n"
                   "simulate 2 steps using static algorithm;\n",
         {{1.0, 0.9}}, {0.0, 0.3, 0.6, 0.9, 1.2}},
        {"10 then 1 static steps every 3",
         statics + "output every 3 steps;\nsimulate 10 steps using static algorithm;\n"
                   "simulate 1 steps using static algorithm;\n",
         {{1.0, 0.9}, {1.1, -1.0}}, {0.0, 0.3, 0.6, 0.9}},
        {"5 transient steps every 2",
         transient + "output every 2 steps;\nsimulate 5 steps using transient algorithm time_step = 0.01*s;\n",
         {{0.05, 0.04}}, {0.0, 0.02, 0.04}},
        {"10 static steps every step", statics + "simulate 10 steps using static algorithm;\n", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun r = runVesk("unwritten_last_step", truss + c.run + "bye;\n");
        ASSERT_EQ(r.status, 0) << r.output;
        const auto told = notes(r.output);
        ASSERT_EQ(told.size(), c.told.size()) << r.output;
        for (std::size_t k = 0; k < told.size(); ++k) {
            EXPECT_NEAR(told[k].first, c.told[k].first, 1e-9) << r.output;
            EXPECT_NEAR(told[k].second, c.told[k].second, 1e-9) << r.output;
        }
        if (c.columns.empty()) continue;
        const StageResults results(r.resultFile("w", "s1"));
        ASSERT_TRUE(results.ok());
        ASSERT_EQ(results.times().size(), c.columns.size());
        for (std::size_t k = 0; k < c.columns.size(); ++k) EXPECT_NEAR(results.times()[k], c.columns[k], 1e-6);
    }
    // Output switched off is the user's choice: no note.
    const VeskRun off = runVesk("unwritten_last_step_off", truss + statics +
                                                               "output every 3 steps;\ndisable all output;\n"
                                                               "simulate 10 steps using static algorithm;\nbye;\n");
    ASSERT_EQ(off.status, 0) << off.output;
    EXPECT_EQ(off.output.find(mark), std::string::npos) << off.output;
}
