// The computation of a one-dimensional wave field: the layer transfer for
// every boundary and bin, the transforms of every boundary's motions, their
// integration and amplitude spectra. Times `compute` (best of several rounds,
// the transform plans made in a first round) for a profile of 30 boundaries
// with a record of 32,768 samples (a power of two) and one of 30,000, and for
// a profile of 100 boundaries with 30,000 samples. Prints the time per
// boundary of each, the ratio 30,000 / 32,768 (the transforms handle every
// length in O(n log n): it should stay within 2) and the time of the
// 100-boundary case (it should stay under 0.5 s).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "seismic/WaveField.h"

namespace {

// `boundaries` layer tops over a half-space, 1 m to 3 m thick, Vs growing
// with depth; a record of n samples at 0.005 s (a tapered mix of sines),
// given at the top of the half-space.
WaveField site(int boundaries, int n) {
    std::vector<double> Vs, rho, damp, thick;
    for (int j = 0; j < boundaries; ++j) {
        Vs.push_back(150.0 + 20.0 * j);
        rho.push_back(1800.0 + 5.0 * j);
        damp.push_back(0.05 - 0.0004 * j);
        if (j + 1 < boundaries) thick.push_back(1.0 + (j % 3));
    }
    std::vector<double> t(n), a(n), d(n);
    const double dt = 0.005;
    for (int i = 0; i < n; ++i) {
        t[i] = i * dt;
        const double taper = std::sin(M_PI * i / n);
        a[i] = taper * (std::sin(2.1 * t[i]) + 0.5 * std::sin(13.7 * t[i]) + 0.2 * std::sin(41.3 * t[i]));
        d[i] = 1e-3 * a[i];
    }
    WaveField field(1);
    field.set_motions(t, a, d);
    field.set_soil_profile(Vs, rho, damp, thick);
    double depth = 0.0;
    for (double h : thick) depth += h;
    field.set_motion_depth(depth, 1.0);
    return field;
}

// Best time of `rounds` computations, in seconds.
double timeCompute(WaveField& field, int rounds) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        if (field.compute() != 1) {
            std::fprintf(stderr, "compute refused the field\n");
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    WaveField power = site(30, 32768), other = site(30, 30000), deep = site(100, 30000);
    timeCompute(power, 1);  // plans for both lengths
    timeCompute(other, 1);
    const double tPower = timeCompute(power, rounds), tOther = timeCompute(other, rounds),
                 tDeep = timeCompute(deep, rounds);
    std::printf("30 boundaries, 32768 samples: %.3f ms (%.3f ms per boundary)\n", 1e3 * tPower, 1e3 * tPower / 30);
    std::printf("30 boundaries, 30000 samples: %.3f ms (%.3f ms per boundary)\n", 1e3 * tOther, 1e3 * tOther / 30);
    std::printf("time ratio 30000 / 32768 samples: %.2f (should stay within 2)\n", tOther / tPower);
    std::printf("100 boundaries, 30000 samples: %.3f s (should stay under 0.5 s)\n", tDeep);
    return 0;
}
