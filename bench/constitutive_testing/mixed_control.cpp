// The mixed-control material-point test on the linear elastic material: the
// time per increment of the driver's own work (copy of the tangent, the 6 x 6
// system, the strain increment) against the material's update and commit,
// and the wall time of the whole command over 100,000 increments read from a
// series file (console lines and the three result files included).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "commands/constitutive_testing.h"
#include "commands/session.h"
#include "constitutive_testing/BardetConstraintLT.h"
#include "domain/Domain.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Best of five rounds, in nanoseconds per call.
template <class F>
double nsPer(long calls, F&& f) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = Clock::now();
        for (long i = 0; i < calls; ++i) f(i);
        best = std::min(best, seconds(t0, Clock::now()) * 1e9 / calls);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const long increments = argc > 1 ? std::atol(argv[1]) : 100000;
    const double E = 50e6, nu = 0.3;
    // Alternating signs keep the state bounded over the rounds.
    auto x = [](long i) { return (i % 2 == 0 ? 1.0 : -1.0) * 1e-6; };

    // The material alone: the strain increment that the driver applies to it.
    ElasticIsotropic3DLT alone(1, E, nu, 0.0);
    DTensor2 de(3, 3, 0.0);
    de(0, 0) = 1e-6;
    de(1, 1) = de(2, 2) = -nu * 1e-6;
    const double material = nsPer(increments, [&](long i) {
        de *= -1.0;
        (void)i;
        alone.setTrialStrainIncr(de);
        alone.commitState();
    });

    // The driver around the same material work.
    ElasticIsotropic3DLT driven(1, E, nu, 0.0);
    std::ostringstream sink;
    std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
    BardetConstraintLT driver(DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL, &driven);
    const double whole = nsPer(increments, [&](long i) { driver.applyIncrement(x(i)); });

    // Parts of the driver's work, on the same material's tangent.
    const bardet::Conditions* conditions = bardet::conditions(DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL);
    double K[36], d[6];
    volatile double keep = 0.0;
    const double tangent = nsPer(increments, [&](long) {
        const DTensor4& C = driven.getTangentTensor();
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                K[6 * r + c] = C(bardet::pairs[r][0], bardet::pairs[r][1], bardet::pairs[c][0], bardet::pairs[c][1]);
        keep = K[7];
    });
    bardet::ConditionSolver solver;
    const double solve = nsPer(increments, [&](long i) {
        solver.solve(conditions->S, conditions->E, K, x(i), d);
        keep = d[0];
    });
    // The same with a tangent that changes at every increment, as a plastic
    // material's does: one elimination per increment.
    const double eliminate = nsPer(increments, [&](long i) {
        K[6] += (i % 2 == 0 ? 1.0 : -1.0);  // row 1 enters the conditions of this type
        solver.solve(conditions->S, conditions->E, K, x(i), d);
        keep = d[0];
    });
    (void)keep;

    // The command, from a series file, with its console lines discarded.
    const auto dir = std::filesystem::temp_directory_path() / "vesk_bench_mixed_control";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    {
        std::ofstream series("series.txt");
        for (long i = 0; i < increments; ++i) series << (i % 2 == 0 ? "1\n" : "-1\n");
    }
    theDomain.addNDMaterialLT(*new ElasticIsotropic3DLT(1, E, nu, 0.0));
    const auto t0 = Clock::now();
    const int result = simulate_constitutive_testing_BardetLT_path(1, DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL, 1e-6,
                                                                   "series.txt", -100e3, -100e3, -100e3, 0, 0, 0, 0);
    const double run = seconds(t0, Clock::now());
    std::cout.rdbuf(console);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);

    const double driverOwn = whole - material;
    std::printf("increments                         %ld\n", increments);
    std::printf("material update and commit         %8.1f ns per increment\n", material);
    std::printf("driver's own work                  %8.1f ns per increment\n", driverOwn);
    std::printf("  of which the tangent's six-component form %8.1f ns\n", tangent);
    std::printf("  of which the conditions and their solution %8.1f ns\n", solve);
    std::printf("  the conditions and an elimination, when the tangent changes %8.1f ns\n", eliminate);
    std::printf("driver over material               %8.2f   (target at most 1)\n", driverOwn / material);
    std::printf("whole command (files, console)     %8.3f s    (target under 3 s; result %d)\n", run, result);
    return result == 0 ? 0 : 1;
}
