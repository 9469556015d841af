// The cost of the inverse-motion analysis on a brick soil column of about
// 5,000 equations: a 10 x 10 x 14 block of eight-node elastic bricks of 1 m
// on a fixed base (11 x 11 nodes per level, 14 free levels, 5,082
// equations), DRM nodes on its two lowest levels, the x motion of every
// surface node as target, 400 steps of 0.005 s. Times one forward run (every
// step a Newmark step of the model, the DRM forces of its column applied)
// and one backward adjoint sweep (every step a solve with the forward
// tangent and the products with the kept mass and damping), best of a few
// rounds, their ratio (it should stay within 2), and the peak resident
// memory after each, beside the 3 n^2 doubles that dense copies of M, C and K
// would take. Files go to a scratch folder removed at the end.
//
//   bench_seismic_inverse_motion_sweep [steps = 400] [rounds = 3]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../tests/seismic/DRMGeometryFile.h"
#include "analysis/AdjointNewmark.h"
#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/RCM.h"
#include "analysis/TransientIntegrators.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "elements/bricks/EightNodeBrick.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"
#include "seismic/InverseMotion.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

const int nx = 10, nz = 14;
const double dt = 0.005;

int nodeTag(int i, int j, int k) { return 1 + i + (nx + 1) * (j + (nx + 1) * k); }

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 400;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vesk_bench_inverse_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    Domain domain;
    ElasticIsotropic3DLT material(1, 2.0 * 2000.0 * 100.0 * 100.0 * 1.3, 0.3, 2000.0);
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= nx; ++j)
            for (int i = 0; i <= nx; ++i) {
                domain.addNode(new Node(nodeTag(i, j, k), 3, i, j, k));
                if (k == 0)
                    for (int d = 0; d < 3; ++d) domain.addSP_Constraint(new SP_Constraint(0, nodeTag(i, j, k), d, 0.0, true));
            }
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < nx; ++j)
            for (int i = 0; i < nx; ++i) {
                // Local nodes 1 to 4 on the upper face from (+x, +y) counter-clockwise, 5 to 8 below.
                const int corner[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1},
                                          {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
                std::array<int, 8> tags{};
                for (int a = 0; a < 8; ++a) tags[a] = nodeTag(i + corner[a][0], j + corner[a][1], k + corner[a][2]);
                auto* brick = new EightNodeBrick(1 + i + nx * (j + nx * k), tags, &material);
                // On a linear elastic material, as the brick statement marks
                // it: its tangent is factorised once per run.
                brick->setElasticMaterialStatus(0);
                domain.addElement(brick);
            }

    // DRM nodes: the two lowest levels; targets: ux of every surface node.
    std::vector<int> drm, boundary;
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= nx; ++j)
            for (int i = 0; i <= nx; ++i) {
                drm.push_back(nodeTag(i, j, k));
                boundary.push_back(k);
            }
    const std::string h5 = (folder / "layer.h5").string();
    writeDRMGeometry(h5, {1}, drm, boundary);
    {
        std::ofstream nodes(folder / "nodes.txt"), list(folder / "motions.txt");
        for (int j = 0; j <= nx; ++j)
            for (int i = 0; i <= nx; ++i) {
                const int target = nodeTag(i, j, nz);
                nodes << target << " ux\n";
                const std::string name = (folder / ("motion" + std::to_string(target) + ".txt")).string();
                list << name << "\n";
                std::ofstream motion(name);
                for (int s = 0; s < steps; ++s) motion << 0.01 * std::sin(0.05 * (s + 1)) << "\n";
            }
    }

    PlainHandler handler;
    DOF_Numberer numberer(theRCM);
    auto* model = new AnalysisModel();
    auto* algorithm = new Linear();
    auto* soe = new UmfpackGenLinSOE(*new UmfpackGenLinSolver());
    auto* integrator = new Newmark(0.5, 0.25);
    AdjointNewmark adjoint(0.5, 0.25, true);
    InverseMotion inverse(domain, handler, numberer, *model, *algorithm, *soe, *integrator, adjoint, nullptr,
                          (folder / "nodes.txt").string(), (folder / "motions.txt").string(), dt, 1e-4, 1);
    std::ostringstream messages;
    std::streambuf* console = std::cout.rdbuf(messages.rdbuf());
    const bool read = inverse.setTargetNodesMotions() == 0 && inverse.getDRMNodesfromHDF5(h5) == 0;
    RowTable& forces = inverse.forces();
    for (int r = 0; r < forces.rows; ++r)
        for (int s = 0; s < forces.cols; ++s) forces(r, s) = (r % 3 == 0 ? 1e5 : 0.0) * std::sin(0.07 * s);
    const double modelMiB = peakMiB();

    double forward = 1e30, sweep = 1e30, forwardMiB = 0.0, sweepMiB = 0.0;
    int failures = read ? 0 : 1;
    for (int round = 0; round < rounds; ++round) {
        Clock::time_point start = Clock::now();
        failures += inverse.forwardVESKSimulation(inverse.getDRMForces(), steps, dt) != 0;
        forward = std::min(forward, since(start));
        forwardMiB = peakMiB();
        start = Clock::now();
        failures += inverse.solveAdjointProblem(steps, dt) != 0;
        sweep = std::min(sweep, since(start));
        sweepMiB = peakMiB();
    }
    std::cout.rdbuf(console);
    const int n = adjoint.size();
    inverse.clearAll();
    std::filesystem::remove_all(folder);
    if (failures != 0) {
        std::cerr << messages.str() << "\nthe analysis failed\n";
        return 1;
    }
    std::cout << "equations: " << n << ", steps: " << steps << ", DRM nodes: " << drm.size()
              << ", targets: " << (nx + 1) * (nx + 1) << "\n"
              << "forward run: " << forward << " s\n"
              << "adjoint sweep: " << sweep << " s\n"
              << "sweep / forward: " << sweep / forward << " (should stay within 2)\n"
              << "peak resident memory: " << modelMiB << " MiB with the model and tables, " << forwardMiB
              << " MiB after forward runs, " << sweepMiB << " MiB after sweeps\n"
              << "dense M, C and K would take: " << 3.0 * n * n * 8.0 / (1024.0 * 1024.0) << " MiB\n";
    return 0;
}
