// A record load of a transient stage is held by the next stage at the force
// it last gave: the value of its record at the end of the run, and 0 where
// the run went past the record's end (as the run warned). A static stage
// after it then carries that force beside its own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

// A truss of k = E A / L = 1e4 N/m along x, node 1 held; the record load
// (100 N times its record) on node 2 in a transient stage of 5 steps of 1 ms,
// then a static stage of one step adding 50 N.
std::string held(const std::string& load)
{
    return R"(model name "held";
new loading stage "shake";
add material No 1 type uniaxial_elastic elastic_modulus = 1e4*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = 1*kg/m^3;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs uy uz;
)" + load + R"(define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 5 steps using transient algorithm time_step = 1e-3*s;
new loading stage "push";
add load No 2 to node No 2 type linear Fx = 50*N;
define load factor increment 1;
define algorithm With_no_convergence_check;
define solver UMFPack;
output support reactions;
simulate 1 steps using static algorithm;
bye;
)";
}

TEST(HeldRecordLoad, AStaticStageHoldsARecordLoadAtTheForceItLastGave)
{
    const std::string series = "add load No 1 to node No 2 type path_series Fx = 100*N time_step = 1e-3*s "
                               "series_file = \"r.txt\";\n";
    const std::string pairs = "add load No 1 to node No 2 type path_time_series Fx = 100*N series_file = \"r.txt\";\n";
    struct Case {
        const char* name;
        std::string load, record;
        double heldForce;  // the record's force at t = 5 ms
    };
    const Case cases[] = {
        // Ends at 2 ms: 0 from then on.
        {"series_ended", series, "1\n1\n1\n", 0.0},
        {"pairs_ended", pairs, "0 1\n0.002 1\n", 0.0},
        // Still running at 5 ms: 100 N times 5.
        {"series_running", series, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", 500.0},
        {"pairs_running", pairs, "0 0\n0.01 10\n", 500.0},
    };
    for (const Case& c : cases) {
        const VeskRun run = runVesk(std::string("held_record_") + c.name, held(c.load), {{"r.txt", c.record}});
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
        const StageResults r(run.resultFile("held", "push"));
        ASSERT_TRUE(r.ok()) << c.name;
        // Equilibrium of the truss: k u = 50 N + the held force; the support
        // takes it all.
        const double total = 50.0 + c.heldForce;
        EXPECT_NEAR(r.displacement(2, 0), total / 1e4, 1e-6 * total / 1e4) << c.name;
        EXPECT_NEAR(r.reactionSum(0), -total, 1e-6 * total) << c.name;
    }
}

} // namespace
