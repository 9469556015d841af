// A run whose last step lands on a record's last sample reads that sample,
// for every reader of records and every kind of run. The records hold 0 at
// t = 0 and 1 from the first step on, 20,001 values at 0.002 s, and the runs
// take 20,000 steps of 0.002 s: their summed time passes 40 s by rounding
// (some 1.5e-9 of a step), where the last step used to act as if the record
// had ended (a force, a ground acceleration and an imposed displacement of
// 0). Each reader's response at the last step has a closed form:
// - a free mass m under a force F of the record: a = F / m;
// - the same mass shaken by a uniform acceleration a_g: a relative
//   acceleration of -a_g;
// - a node moved by an imposed motion: the record's displacement;
// - a static run (the load factor stands for the time): a spring k under F,
//   u = F / k, and the imposed displacement;
// - the stochastic run on massless shear beams: the mean of the tip under a
//   stochastic force, F / k, and a tip held by an imposed random motion d
//   through its penalty stiffness of 1e12 N/m, d to 1e-6;
// and the run does not warn that it passes the records' end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr int steps = 20000;
constexpr double mass = 2.0, force = 3.0, springK = 100.0, imposed = 0.01, ground = 1.0;

// The records: a column of factors at equal steps, its (time, factor)
// pairs, zeros of both forms, and the stochastic runs' paths (a mean of the
// factors and a first chaos term of 0, one path a line).
std::vector<InputFile> records()
{
    std::string column, pairs, zeros, zeroPairs, line, zeroLine;
    for (int i = 0; i <= steps; ++i) {
        const char* value = i == 0 ? "0" : "1";
        const std::string time = std::to_string(i / 500) + "." + std::to_string(1000 + 2 * (i % 500)).substr(1);
        column += std::string(value) + "\n";
        pairs += time + " " + value + "\n";
        zeros += "0\n";
        zeroPairs += time + " 0\n";
        line += std::string(value) + " ";
        zeroLine += "0 ";
    }
    return {{"one.txt", column},   {"pairs.txt", pairs},         {"zero.txt", zeros},
            {"zero_pairs.txt", zeroPairs}, {"paths.txt", line + "\n" + zeroLine + "\n"}};
}

const char* const readers =
    "add load No 1 to node No 1 type path_series Fx = 3*N time_step = 0.002*s series_file = \"one.txt\";\n"
    "add load No 2 to node No 2 type path_time_series Fx = 3*N series_file = \"pairs.txt\";\n"
    "add imposed motion No 3 to node No 3 dof ux time_step = 0.002*s displacement_scale_unit = 1*cm "
    "displacement_file = \"one.txt\" velocity_scale_unit = 1*m/s velocity_file = \"zero.txt\" "
    "acceleration_scale_unit = 1*m/s^2 acceleration_file = \"zero.txt\";\n"
    "add imposed motion No 4 to node No 4 dof ux displacement_scale_unit = 1*cm displacement_file = \"pairs.txt\" "
    "velocity_scale_unit = 1*m/s velocity_file = \"zero_pairs.txt\" acceleration_scale_unit = 1*m/s^2 "
    "acceleration_file = \"zero_pairs.txt\";\n";

// Four free masses (uz held), the readers on them and a uniform
// acceleration along uy of all of them.
std::string freeMasses(const std::string& integrator, const std::string& run)
{
    return std::string("model name \"last\";\n"
                       "i = 1;\n"
                       "while i < 5 { add node No i at (i*m, 0*m, 0*m) with 3 dofs; add mass to node No i mx = 2*kg "
                       "my = 2*kg mz = 2*kg; fix node No i dofs uz; i += 1; };\n"
                       "new loading stage \"s\";\n") +
           readers +
           "add uniform acceleration No 5 to all nodes dof uy time_step = 0.002*s scale_factor = 1*m/s^2 "
           "initial_velocity = 0*m/s acceleration_file = \"one.txt\";\n"
           "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\ndefine dynamic integrator " +
           integrator + ";\n" + run + "\nbye;\n";
}

std::string transient(const std::string& integrator)
{
    return freeMasses(integrator, "simulate " + std::to_string(steps) + " steps using transient algorithm time_step = 0.002*s;");
}

// Nodes 1 to 4 on springs of k along x to held nodes, under the same readers.
std::string staticRun()
{
    return std::string("model name \"last\";\n"
                       "add material No 1 type uniaxial_elastic elastic_modulus = 100*Pa viscoelastic_modulus = 0*Pa*s;\n"
                       "i = 1;\n"
                       "while i < 5 { add node No i at (10*i*m, 0*m, 0*m) with 3 dofs; add node No 10 + i at "
                       "((10*i - 1)*m, 0*m, 0*m) with 3 dofs; fix node No 10 + i dofs all; fix node No i dofs uy uz; "
                       "add element No i type truss with nodes (10 + i, i) use material No 1 cross_section = 1*m^2 "
                       "mass_density = 0*kg/m^3; i += 1; };\n"
                       "new loading stage \"s\";\n") +
           readers +
           "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
           "define load factor increment 0.002;\nsimulate " + std::to_string(steps) + " steps using static algorithm;\nbye;\n";
}

// Two massless stochastic shear beams of k = E A / L = 2.5e5 N/m (E of mean
// 1 MPa and a spread of 1e-6): tip 2 under a stochastic force of 10 kN,
// tip 4 held by an imposed random motion of 1 cm.
std::string stochasticRun()
{
    std::string s = "model name \"last\";\n"
                    "add random variable No 1 with Lognormal distribution mean = 1 standard_deviation = 0.000001;\n"
                    "Hermite polynomial chaos expansion to random variable No 1 with order 1;\n"
                    "add random field No 1 with Hermite polynomial chaos dimension 1 order 1;\n"
                    "add triple product No 1 with Hermite polynomial chaos from random field (1, 1, 1);\n"
                    "add double product No 1 with Hermite polynomial chaos from random field (1, 1);\n"
                    "add material No 1 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable "
                    "No 1 elastic_modulus_scale_factor = 1*MPa;\n";
    for (int beam : {1, 2}) {
        const std::string base = std::to_string(2 * beam - 1), tip = std::to_string(2 * beam),
                          x = std::to_string(4 * beam);
        s += "add node No " + base + " at (" + x + "*m, 5*m, 0*m) with 3 dofs polynomial_chaos_terms = 2;\n"
             "add node No " + tip + " at (" + x + "*m, 5*m, 2*m) with 3 dofs polynomial_chaos_terms = 2;\n"
             "add element No " + std::to_string(beam) + " type stochastic_shear_beam with nodes (" + base + ", " +
             tip + ") use material No 1 triple product No 1 cross_section = 0.5*m^2 mass_density = 0*kg/m^3;\n"
             "fix node No " + base + " dofs all;\nfix node No " + tip + " stochastic dofs uy uz;\n";
    }
    return s + "new loading stage \"s\";\n"
               "add load No 1 to node No 2 type stochastic path_series Fx = 10*kN time_step = 0.002*s "
               "series_file = \"paths.txt\" using DOUBLE product No 1;\n"
               "add load No 11 type imposed random motion to node No 4 dof ux time_step = 0.002*s "
               "displacement_scale_unit = 1*cm displacement_file = \"paths.txt\" velocity_scale_unit = 1*m/s "
               "velocity_file = \"zero.txt\" acceleration_scale_unit = 1*m/s^2 acceleration_file = \"zero.txt\" "
               "using DOUBLE product No 1;\n"
               "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
               "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
               "simulate " + std::to_string(steps) + " steps using stochastic transient algorithm time_step = 0.002*s;\nbye;\n";
}

// What one reader gives at the last step, and its closed form.
struct Reading {
    const char* what;
    int node, dof;
    bool acceleration;
    double exact;
};

struct RunKind {
    const char* name;
    std::string script;
    std::vector<Reading> readings;
};

const std::vector<Reading> freeMassReadings = {
    {"path_series force: a = F / m", 1, 0, true, force / mass},
    {"path_time_series force: a = F / m", 2, 0, true, force / mass},
    {"imposed motion at equal steps: u = its displacement", 3, 0, false, imposed},
    {"imposed motion of (time, value) pairs: u = its displacement", 4, 0, false, imposed},
    {"uniform acceleration: relative a = -a_g", 1, 1, true, -ground},
};

std::vector<RunKind> kinds()
{
    const std::string newmark = "Newmark with gamma = 0.5 beta = 0.25";
    return {
        {"Newmark", transient(newmark), freeMassReadings},
        {"HHT", transient("Hilber_Hughes_Taylor with alpha = -0.3"), freeMassReadings},
        {"TRBDF2", transient("TRBDF2"), freeMassReadings},
        {"variable_step",
         freeMasses(newmark, "simulate " + std::to_string(steps) +
                                 " steps using variable transient algorithm time_step = 0.002*s minimum_time_step = "
                                 "0.001*s maximum_time_step = 0.002*s number_of_iterations = 3;"),
         freeMassReadings},
        {"static", staticRun(),
         {{"path_series force: u = F / k", 1, 0, false, force / springK},
          {"path_time_series force: u = F / k", 2, 0, false, force / springK},
          {"imposed motion at equal steps: u = its displacement", 3, 0, false, imposed},
          {"imposed motion of (time, value) pairs: u = its displacement", 4, 0, false, imposed}}},
        {"stochastic", stochasticRun(),
         {{"stochastic path_series force: mean u = F / k", 2, 0, false, 1e4 / 2.5e5},
          {"imposed random motion: mean u = its displacement", 4, 0, false, imposed}}},
    };
}

class RecordLastSample : public testing::TestWithParam<int> {};

TEST_P(RecordLastSample, TheRunsLastStepReadsTheRecordsLastSample)
{
    const RunKind kind = kinds()[static_cast<std::size_t>(GetParam())];
    const VeskRun run = runVesk(std::string("record_last_sample_") + kind.name, kind.script, records());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("past the end of the"), std::string::npos) << run.output;
    const StageResults r(run.resultFile("last", "s"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.steps(), steps + 1);
    EXPECT_NEAR(r.times().back(), 40.0, 1e-5);
    for (const Reading& reading : kind.readings) {
        const double got = reading.acceleration ? r.acceleration(reading.node, reading.dof)
                                                : r.displacement(reading.node, reading.dof);
        // The result file keeps single precision; the stochastic mean is off
        // by the spread's 1e-12 and the penalty's 2.5e-7.
        EXPECT_NEAR(got, reading.exact, 1e-6 * std::fabs(reading.exact)) << kind.name << ", " << reading.what;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRunKind, RecordLastSample, testing::Range(0, 6),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(kinds()[static_cast<std::size_t>(info.param)].name);
                         });

// A variable-step run whose sizes never change ends after count steps,
// where its summed time falls short of count x time_step by rounding (ten
// steps of 0.04 s sum to 5.6e-17 s short of 0.4 s) as where it passes it:
// it took one step more (11 to 0.44 s, 1001 to 10.01 s), past the end of
// the record it read there unwarned (a free mass under a force of the
// record, a = F / m at the last step, 0 after it).
TEST(RecordLastSample, AVariableStepRunEndsAtItsLengthUpToRounding)
{
    struct Case {
        double dt;
        int count;
        bool shortOfLength;  // the sum of the steps in floating point
    };
    for (const Case c : {Case{0.04, 10, true}, Case{0.01, 1000, true}, Case{0.02, 10, true}, Case{0.1, 30, false}}) {
        double summed = 0.0;
        for (int i = 0; i < c.count; ++i) summed += c.dt;
        ASSERT_EQ(summed < c.count * c.dt, c.shortOfLength) << c.dt << " x " << c.count;
        char step[32];
        std::snprintf(step, sizeof step, "%.17g", c.dt);
        std::string record;
        for (int i = 0; i <= c.count; ++i) record += "1\n";
        const std::string script =
            std::string("model name \"last\";\nadd node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\n"
                        "add mass to node No 1 mx = 2*kg my = 2*kg mz = 2*kg;\nfix node No 1 dofs uy uz;\n"
                        "new loading stage \"s\";\n"
                        "add load No 1 to node No 1 type path_series Fx = 3*N time_step = ") +
            step + "*s series_file = \"one.txt\";\n"
                   "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                   "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                   "simulate " + std::to_string(c.count) + " steps using variable transient algorithm time_step = " +
            step + "*s minimum_time_step = " + step + "*s / 8 maximum_time_step = " + step +
            "*s number_of_iterations = 1;\nbye;\n";
        const VeskRun run = runVesk("variable_step_length", script, {{"one.txt", record}});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("past the end of the"), std::string::npos) << run.output;
        const StageResults r(run.resultFile("last", "s"));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.steps(), c.count + 1) << c.dt << " x " << c.count;
        EXPECT_NEAR(r.times().back(), c.count * c.dt, 1e-6 * c.count * c.dt) << c.dt << " x " << c.count;
        EXPECT_NEAR(r.acceleration(1, 0), force / mass, 1e-6 * force / mass) << c.dt << " x " << c.count;
    }
}

}  // namespace

// A variable-step run whose steps grow (0.01 s doubling to the largest,
// 0.04 s) would pass its length of 28 x 0.01 = 0.28 s with its last step
// (0.27 s + 0.04 s = 0.31 s) and read past the end of a record that ends
// there, unwarned: the last step is cut to land on 0.28 s. A free mass of
// 2 kg under 3 N from the start: u = F t^2 / (2 m) exactly under the
// average-acceleration rule, 0.0588 m at 0.28 s.
TEST(RecordLastSample, AVariableStepRunWhoseStepsGrowEndsAtItsLength)
{
    std::string record;
    for (int i = 0; i < 8; ++i) record += "1\n";  // 0 .. 0.28 s at 0.04 s
    const std::string script =
        "model name \"grow\";\nadd node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\n"
        "add mass to node No 1 mx = 2*kg my = 2*kg mz = 2*kg;\nfix node No 1 dofs uy uz;\n"
        "new loading stage \"s\";\n"
        "add load No 1 to node No 1 type path_series Fx = 3*N time_step = 0.04*s series_file = \"one.txt\";\n"
        "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
        "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
        "simulate 28 steps using variable transient algorithm time_step = 0.01*s minimum_time_step = 0.00125*s "
        "maximum_time_step = 0.04*s number_of_iterations = 2;\nbye;\n";
    const VeskRun run = runVesk("variable_step_growing", script, {{"one.txt", record}});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("past the end of the"), std::string::npos) << run.output;
    const StageResults r(run.resultFile("grow", "s"));
    ASSERT_TRUE(r.ok());
    ASSERT_GE(r.steps(), 3);
    EXPECT_NEAR(r.times().back(), 0.28, 1e-6 * 0.28);  // times are stored in single precision
    // The steps did grow: fewer than 28 of them.
    EXPECT_LT(r.steps(), 28);
    const int last = r.steps() - 1;
    EXPECT_NEAR(r.acceleration(1, 0, last), 1.5, 1e-6 * 1.5);
    EXPECT_NEAR(r.displacement(1, 0, last), 1.5 * 0.28 * 0.28 / 2.0, 1e-6 * 0.0588);
}
