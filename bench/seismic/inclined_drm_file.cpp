// The DRM motion file of an inclined SV wave for a DRM layer of 2,000 nodes:
// an input-signal field of 4,096 steps over ten layers and the half-space,
// evaluated node by node at the points of the file's "Coordinates" (per
// node two inverse transforms of 4,096 samples, two integrations, and the
// node's rows written). Times the field's set-up (reading, transform,
// amplitudes of every frequency) and the file command, first for a layer of
// an eighth of the nodes, then for all of them; prints the time per node and
// the peak resident memory after each, with the memory that holding every
// node's motions at once would take (the peak should not grow with the
// nodes; the whole should stay under 30 s). The files go to a scratch folder
// that is removed at the end; the command's progress lines go to standard
// output (send them to /dev/null).
//
//   bench_seismic_inclined_drm_file [nodes = 2000] [steps = 4096]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../tests/seismic/DRMGeometryFile.h"
#include "commands/seismic.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A DRM file of `nodes` points on a grid 2 m apart, 20 x 20 per level, the
// levels going down from the surface (z = 0); geometry and coordinates only.
void writeLayer(const std::string& path, int nodes) {
    std::vector<int> tags, boundary;
    std::vector<double> xyz;
    for (int n = 0; n < nodes; ++n) {
        tags.push_back(n + 1);
        boundary.push_back(n % 2);
        xyz.insert(xyz.end(), {2.0 * (n % 20), 2.0 * (n / 20 % 20), -2.0 * (n / 400)});
    }
    writeDRMGeometry(path, {1}, tags, boundary, xyz);
}

}  // namespace

int main(int argc, char** argv) {
    const int nodes = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 4096;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vesk_bench_inclined_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = [&](const char* name) { return (dir / name).string(); };

    // A tapered band of sines at 0.01 s, and ten layers (Vs 150 to 420 m/s,
    // 5 m each) over a half-space of 800 m/s; damping in percent.
    {
        std::ofstream acc(file("acc.txt")), dis(file("dis.txt")), profile(file("profile.txt"));
        for (int i = 0; i < steps; ++i) {
            const double t = 0.01 * i, taper = std::sin(M_PI * i / steps);
            acc << t << " " << taper * taper * (std::sin(7.0 * t) + 0.5 * std::sin(23.0 * t)) << "\n";
            dis << t << " 0\n";
        }
        for (int j = 0; j < 10; ++j)
            profile << 150 + 30 * j << " " << 2 * (150 + 30 * j) << " " << 1800 + 20 * j << " 3 5\n";
        profile << "800 1600 2300 1\n";
    }

    const auto start = Clock::now();
    add_wave_field_inclined_plane_wave_input_signal(1, 1, 30.0, file("acc.txt"), 1.0, file("dis.txt"), 1.0, 25.0,
                                                    0.0, 0.0, 0.0, -80.0, file("profile.txt"), 3, 0.0, 1.0, 1.0,
                                                    0.01, 1.0);
    const double setup = since(start);
    double total = setup;
    std::fprintf(stderr, "inclined SV field: %d steps, 11 layers, set-up %.3f s, peak memory %.1f MB\n", steps, setup,
                 peakMegabytes());
    for (const int count : {nodes / 8, nodes}) {
        const std::string layer = file(("layer_" + std::to_string(count) + ".h5").c_str());
        writeLayer(layer, count);
        const auto begin = Clock::now();
        const int result = generate_DRM_motion_file_from_inclined_wave_field(1, layer);
        const double seconds = since(begin);
        total += seconds;
        std::fprintf(stderr,
                     "%5d nodes: %s in %.3f s, %.3f ms per node; peak memory %.1f MB (all motions at once: %.1f MB)\n",
                     count, result == 1 ? "written" : "FAILED", seconds, 1e3 * seconds / count, peakMegabytes(),
                     2.0 * 3.0 * count * steps * 8.0 / (1024.0 * 1024.0));
    }
    std::fprintf(stderr, "set-up and both files: %.3f s (target: under 30 s)\n", total);
    std::filesystem::remove_all(dir);
    return 0;
}
