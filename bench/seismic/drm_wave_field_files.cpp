// DRM files from wave fields for a DRM layer of about 2,000 nodes: the layer
// (one brick thick, sides and bottom) of a 40 m x 40 m x 16 m box of eight-node
// elastic bricks of 2 m, three wave fields (ux, uy, uz) of 4,000 steps in a
// layered column. Times, as the file commands run them: the wave-field
// computation (reading the DRM file, the depths of the DRM nodes, the
// fields computed), the writing of the motion file, and the force file
// (forces computed window by window and written); then the same forces
// computed alone, as an analysis applies them step by step. Prints each
// time, the writing share of the force file (its time less the computation
// alone) and of the motion file over the force computation (both should
// stay at or below 1) and the whole (it should stay under 60 s). The files
// go to a scratch folder that is removed at the end.
//
//   bench_seismic_drm_wave_field_files [steps = 4000]
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../tests/seismic/DRMGeometryFile.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrick.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "seismic/DRM_load_from_wave_field.h"
#include "seismic/WaveField.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

const int nx = 20, nz = 8;  // cells of the box; the layer is its outer shell (no top)
const double h = 2.0;

int nodeTag(int i, int j, int k) { return 1 + i + (nx + 1) * (j + (nx + 1) * k); }
bool layerCell(int i, int j, int k) { return i == 0 || j == 0 || i == nx - 1 || j == nx - 1 || k == 0; }
// A node strictly inside the region the layer surrounds (no node of the layer).
bool innerNode(int i, int j, int k) { return i > 1 && j > 1 && i < nx - 1 && j < nx - 1 && k > 1; }
bool boundaryNode(int i, int j, int k) {
    return !innerNode(i, j, k) && i >= 1 && j >= 1 && i <= nx - 1 && j <= nx - 1 && k >= 1;
}

// A record of `steps` samples at 0.01 s given at the top of the half-space
// under five layers; `seed` shapes it.
std::unique_ptr<WaveField> field(int tag, int steps, double seed) {
    std::vector<double> t(steps), a(steps), d(steps);
    for (int i = 0; i < steps; ++i) {
        t[i] = 0.01 * i;
        const double taper = std::sin(M_PI * i / steps);
        a[i] = taper * (std::sin((2.0 + seed) * t[i]) + 0.4 * std::sin((11.0 + seed) * t[i]));
        d[i] = 1e-3 * a[i];
    }
    auto f = std::make_unique<WaveField>(tag);
    f->set_motions(t, a, d);
    f->set_soil_profile({150, 200, 260, 320, 400, 800}, {1800, 1850, 1900, 1950, 2000, 2200},
                        {0.04, 0.04, 0.03, 0.03, 0.02, 0.01}, {4, 6, 8, 10, 12});
    f->set_motion_depth(40.0, 1.0);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 4000;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vesk_bench_drm_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "layer.h5").string();

    // The layer's bricks and nodes.
    Domain domain;
    ElasticIsotropic3DLT material(1, 1.6e8, 0.3, 1900.0);
    std::vector<int> elements, nodes, boundary;
    std::vector<bool> listed(nodeTag(nx, nx, nz) + 1, false);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < nx; ++j)
            for (int i = 0; i < nx; ++i) {
                if (!layerCell(i, j, k)) continue;
                // Local nodes 1 to 4 on the upper face from (+x, +y) counter-clockwise, 5 to 8 below.
                const int corner[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1},
                                          {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
                std::array<int, 8> tags{};
                for (int a = 0; a < 8; ++a) {
                    const int I = i + corner[a][0], J = j + corner[a][1], K = k + corner[a][2];
                    const int n = nodeTag(I, J, K);
                    tags[a] = n;
                    if (!listed[n]) {
                        listed[n] = true;
                        domain.addNode(new Node(n, 3, I * h, J * h, K * h));
                        nodes.push_back(n);
                        boundary.push_back(boundaryNode(I, J, K) ? 1 : 0);
                    }
                }
                const int tag = 1 + i + nx * (j + nx * k);
                auto* brick = new EightNodeBrick(tag, tags, &material);
                domain.addElement(brick);
                brick->setElasticMaterialStatus(0);
                elements.push_back(tag);
            }
    writeDRMGeometry(file, elements, nodes, boundary);

    std::unique_ptr<WaveField> fields[3] = {field(1, steps, 0.0), field(2, steps, 0.7), field(3, steps, 1.9)};
    const double surface = nz * h;
    auto pattern = [&](int tag) {
        auto p = std::make_unique<DRM_load_from_wave_field>(tag, 2, surface, file, 1.0);
        for (int d = 0; d < 3; ++d) p->add_wave_field(d, fields[d].get());
        p->setDomain(&domain);
        return p;
    };

    // The progress lines of the writers go to a string.
    std::ostringstream progress;
    std::streambuf* console = std::cout.rdbuf(progress.rdbuf());
    const Clock::time_point begin = Clock::now();
    auto writer = pattern(0);
    Clock::time_point start = Clock::now();
    const int initialised = writer->initialize(true);
    const double computeFields = since(start);
    start = Clock::now();
    const int motions = writer->write_DRM_motion_HDF5_file();
    const double writeMotions = since(start);
    start = Clock::now();
    const int forces = writer->write_DRM_force_HDF5_file();
    const double forceFile = since(start);
    writer.reset();
    const double whole = since(begin);

    // The same forces computed alone, step by step.
    auto applied = pattern(1);
    applied->initialize(false);
    start = Clock::now();
    for (int i = 0; i < steps; ++i) applied->applyLoad(0.01 * i);
    const double computeForces = since(start);
    applied.reset();
    std::cout.rdbuf(console);

    if (initialised != 0 || motions != 1 || forces != 1) {
        std::fprintf(stderr, "the files were not written:\n%s\n", progress.str().c_str());
        return 1;
    }
    const double fileSize = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);
    std::filesystem::remove_all(folder);

    std::printf("DRM layer: %zu elements, %zu nodes, %d steps, 3 wave fields; file %.0f MiB\n", elements.size(),
                nodes.size(), steps, fileSize);
    std::printf("wave-field computation (file read, depths, fields): %8.2f s\n", computeFields);
    std::printf("motion writing:                                     %8.2f s\n", writeMotions);
    std::printf("force file (forces computed and written):           %8.2f s\n", forceFile);
    std::printf("force computation alone (applied step by step):     %8.2f s\n", computeForces);
    std::printf("force writing (force file less computation):        %8.2f s\n", forceFile - computeForces);
    std::printf("force writing / force computation:                  %8.2f (target <= 1)\n",
                (forceFile - computeForces) / computeForces);
    std::printf("motion writing / force computation:                 %8.2f (target <= 1)\n",
                writeMotions / computeForces);
    std::printf("whole (both files):                                 %8.2f s (target < 60 s)\n", whole);
    return 0;
}
