// Time-series lookups along an analysis: a record of (time, value) pairs is
// searched from the interval of the previous call, so that marching through
// time costs a few comparisons per step, like the direct index of a record at
// a constant step. Prints the time per lookup of the pairs series over that
// of the constant-step series (best of several rounds); it should stay near 1
// however long the record is.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "domain/patterns/PathSeries.h"
#include "domain/patterns/PathTimeSeries.h"
#include "numerics/Vector.h"

namespace {

template <class Series>
double secondsPerLookup(Series& series, int steps, double dt, double& checksum)
{
    const auto start = std::chrono::steady_clock::now();
    double t = 0.0;
    for (int i = 0; i < steps; ++i) {
        checksum += series.getFactor(t);
        t += dt;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / steps;
}

}  // namespace

int main(int argc, char** argv)
{
    const int samples = argc > 1 ? std::atoi(argv[1]) : 200000;
    const double recordStep = 0.005;
    Vector values(samples), times(samples);
    for (int i = 0; i < samples; ++i) {
        times[i] = i * recordStep;
        values[i] = std::sin(0.37 * i) + 0.1 * std::cos(0.011 * i);
    }
    PathSeries stepSeries(values, recordStep, 1.0);

    // Analysis steps smaller than the record's, across the whole record.
    const double dt = 0.4 * recordStep;
    const int steps = static_cast<int>((samples - 1) * recordStep / dt);
    double best[2] = {1e30, 1e30};
    double checksum[2] = {0.0, 0.0};
    for (int round = 0; round < 5; ++round) {
        PathTimeSeries fresh(values, times, 1.0);  // starts at the first interval
        checksum[0] = checksum[1] = 0.0;
        best[0] = std::min(best[0], secondsPerLookup(stepSeries, steps, dt, checksum[0]));
        best[1] = std::min(best[1], secondsPerLookup(fresh, steps, dt, checksum[1]));
    }
    std::cout << "record of " << samples << " samples, " << steps << " lookups per round\n"
              << "constant-step series: " << best[0] * 1e9 << " ns per lookup\n"
              << "pairs series:         " << best[1] * 1e9 << " ns per lookup\n"
              << "ratio pairs / constant-step: " << best[1] / best[0] << "\n"
              << "checksums agree: " << (std::fabs(checksum[0] - checksum[1]) < 1e-6 * steps ? "yes" : "no")
              << "\n";
    return 0;
}
