// The component-assembled material against the engine's own template von
// Mises material on the same cyclic strain path: the time of one Gauss-point
// update (trial increment and commit) of the von Mises isotropic-hardening
// builder under each of its four methods, next to the template material
// under the engine method it maps to, their ratio, and the allocations per
// update of both (a replaced operator new counts them).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "CountingNew.h"
#include "materials/elastoplastic/VonMisesLinearHardening.h"
#include "materials/new_template/Builders.h"
#include "materials/new_template/NewTemplate3Dep.h"

namespace {

// These give a yield strain of k0 / E = 2e5 / 2e8 = 1e-3, the unit in which cyclicPath scales its
// amplitudes.
constexpr double E = 2e8, nu = 0.3, k0 = 2e5, H = 1e7;
constexpr int subincrements = 4;

// Axial and shear strain cycling at three yield strains, 200 steps a cycle.
std::vector<elastoplastic::Tensor2> cyclicPath(int steps) {
    std::vector<elastoplastic::Tensor2> path;
    const double ey = k0 / E, pi = std::acos(-1.0);
    for (int i = 0; i < steps; ++i) {
        // Phases at the start and end of step i. The increments telescope, so after step i the
        // summed axial strain is 3 * ey * sin(b), and every 200 steps the path returns to its
        // start.
        const double a = 2.0 * pi * i / 200.0, b = 2.0 * pi * (i + 1) / 200.0;
        elastoplastic::Tensor2 d{};
        d[0] = 3.0 * ey * (std::sin(b) - std::sin(a));
        // Half the axial increment with opposite sign on both lateral directions keeps the trace
        // zero, so the volume stays constant.
        d[4] = d[8] = -0.5 * d[0];
        // The cosine puts shear a quarter cycle out of phase with the axial strain, so the strain
        // direction keeps turning. The sum is 2 * ey * (cos(b) - 1), which runs from 0 to -4e-3
        // and back.
        d[1] = d[3] = 2.0 * ey * (std::cos(b) - std::cos(a));
        path.push_back(d);
    }
    return path;
}

struct Timing {
    double us;
    double allocationsPerUpdate;
};

// Each call of update must run a whole round of n updates from a fresh material. A false return
// aborts, so a partly run path never yields a figure.
template <class Update>
Timing time(Update&& update, std::size_t n) {
    double best = 1e300;
    long allocated = 0;
    for (int round = 0; round < 5; ++round) {
        const long before = allocations;
        const auto start = std::chrono::steady_clock::now();
        if (!update()) std::abort();
        const auto stop = std::chrono::steady_clock::now();
        allocated += allocations - before;
        best = std::min(best, std::chrono::duration<double, std::micro>(stop - start).count() / n);
    }
    // The time is the best round, but allocations are averaged over all five. Both updates build
    // their material inside the measured call, so setup is included: 20 setup allocations over
    // 20000 updates would show as 0.001 each.
    return {best, static_cast<double>(allocated) / (5.0 * n)};
}

}  // namespace

int main() {
    const std::vector<elastoplastic::Tensor2> path = cyclicPath(20000);
    std::printf("Von Mises with linear isotropic hardening, %zu updates of a cyclic path, best of 5 rounds\n",
                path.size());
    std::printf("%-22s %10s %10s | %-28s %10s %10s | %6s\n", "component material", "us/update", "allocs", "template material",
                "us/update", "allocs", "ratio");
    struct Pair {
        int method;
        const char* name;
        int engineMethod;
        const char* engineName;
    };
    for (Pair p : {Pair{0, "0 Explicit", 4, "4 Forward_Euler_Subincrement"}, Pair{1, "1 Implicit", 2, "2 Backward_Euler"},
                   Pair{2, "2 ImplicitLineSearch", 2, "2 Backward_Euler"},
                   Pair{3, "3 ScaledExplicit", 4, "4 Forward_Euler_Subincrement"}}) {
        const Timing ours = time(
            [&] {
                std::ostringstream why;
                // Method 1 takes the whole increment in one piece, while the others get the four
                // subincrements.
                std::unique_ptr<NewTemplate3Dep> m(new_template::vonMisesIH(
                    1, 0.0, E, nu, k0, H, 0.0, {p.method, p.method == 1 ? 1 : subincrements, 20, 1e-10, 1e-10}, why));
                elastoplastic::Tensor2 strain{};
                for (const auto& d : path) {
                    // This material is given the running total strain, whereas the template
                    // material below is given each increment.
                    strain += d;
                    if (m->setTrialStrainTensor(strain) != 0) return false;
                    m->commitState();
                }
                return true;
            },
            path.size());
        IntegrationSettings s;
        s.method = p.engineMethod;
        s.f_relative_tol = 1e-10;
        s.stress_relative_tol = 1e-10;
        // For engine method 4 this field carries the subincrement count, otherwise the iteration
        // limit.
        s.n_max_iterations = p.engineMethod == 4 ? subincrements : 20;
        const Timing engine = time(
            [&] {
                VonMisesLinearHardening m(1, k0, 0.0, H, E, nu, 0.0, s);
                DTensor2 d(3, 3, 0.0);
                for (const auto& t : path) {
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j) d(i, j) = t[3 * i + j];
                    if (m.setTrialStrainIncr(d) != 0) return false;
                    m.commitState();
                }
                return true;
            },
            path.size());
        // A ratio above 1 means the component material is the slower one.
        std::printf("%-22s %10.3f %10.2f | %-28s %10.3f %10.2f | %6.2f\n", p.name, ours.us, ours.allocationsPerUpdate,
                    p.engineName, engine.us, engine.allocationsPerUpdate, ours.us / engine.us);
    }
    return 0;
}
