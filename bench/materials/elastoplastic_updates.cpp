// The von Mises material with linear hardening: (1) the time of one
// Gauss-point update (trial increment and commit) for each of the five
// integration methods on a cyclic strain path that crosses the yield
// surface, and the allocations inside the loop (a replaced operator new
// counts them); (2) a block of bricks pushed into plasticity with backward
// Euler and Newton: the unbalanced-force norm of every iteration and the
// convergence order log(r_k+1 / r_k) / log(r_k / r_k-1), near 2 when the
// consistent tangent is right.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>
#include <vector>

#include "analysis/ConvergenceTest.h"
#include "commands/analysis.h"
#include "commands/control.h"
#include "commands/elements.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "materials/elastoplastic/VonMisesLinearHardening.h"

namespace {
long allocations = 0;
}

// Kept out of line: inlined into its callers, the replacement pairs malloc
// with the new-expression in the compiler's eyes.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr double E = 2e8, nu = 0.3, k0 = 2e5, Ha = 1e7, Hk = 2e7;
// The cyclic path: kinematic hardening alone, so that every cycle yields again.
constexpr double cyclicHa = 4e6, cyclicHk = 0.0;

IntegrationSettings settings(int method) {
    IntegrationSettings s;
    s.method = method;
    s.f_relative_tol = 1e-10;
    s.stress_relative_tol = 1e-10;
    s.n_max_iterations = method == 4 ? 5 : 20;
    s.allowed_subincrement = 1.2e-4;  // about three sub-steps of the largest increments
    s.line_search_max_iter = 5;
    s.line_search_beta = 1e-4;
    s.line_search_eta = 0.25;
    return s;
}

// Axial and shear strain cycling at three yield strains, 200 steps a cycle.
std::vector<DTensor2> cyclicPath(int steps) {
    std::vector<DTensor2> path;
    const double ey = k0 / E, pi = std::acos(-1.0);
    for (int i = 0; i < steps; ++i) {
        const double a = 2.0 * pi * i / 200.0, b = 2.0 * pi * (i + 1) / 200.0;
        DTensor2 d(3, 3, 0.0);
        d(0, 0) = 3.0 * ey * (std::sin(b) - std::sin(a));
        d(1, 1) = d(2, 2) = -0.5 * d(0, 0);
        d(0, 1) = d(1, 0) = 2.0 * ey * (std::cos(b) - std::cos(a));
        path.push_back(d);
    }
    return path;
}

void updateTimes() {
    const char* names[] = {"", "Forward_Euler", "Backward_Euler", "Backward_Euler_Subincrement",
                           "Forward_Euler_Subincrement", "Backward_Euler_LineSearch"};
    const std::vector<DTensor2> path = cyclicPath(20000);
    std::printf("Gauss-point updates on a cyclic path crossing the yield surface (%zu updates a round, best of 5)\n",
                path.size());
    std::printf("%-30s %12s %14s %12s\n", "method", "us/update", "plastic share", "allocations");
    for (int method : {1, 4, 2, 3, 5}) {
        const IntegrationSettings s = settings(method);
        double best = 1e300;
        long allocated = 0;
        int plastic = 0;
        for (int round = 0; round < 5; ++round) {
            VonMisesLinearHardening m(1, k0, cyclicHa, cyclicHk, E, nu, 0.0, s);
            plastic = 0;
            const long before = allocations;
            const auto start = std::chrono::steady_clock::now();
            for (const DTensor2& d : path) {
                if (m.setTrialStrainIncr(d) != 0) std::abort();
                plastic += m.lastIntegration().substeps > 0;
                m.commitState();
            }
            const auto stop = std::chrono::steady_clock::now();
            allocated += allocations - before;
            best = std::min(best, std::chrono::duration<double, std::micro>(stop - start).count() / path.size());
        }
        std::printf("%-30s %12.3f %13.0f%% %12ld\n", names[method], best, 100.0 * plastic / path.size(), allocated);
    }
}

// A block of n x n x n unit bricks, fixed at its base, its top pushed
// sideways under displacement control: plasticity spreads from the base.
void newtonConvergence(int n) {
    auto id = [n](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) add_node(id(i, j, k), 3, i, j, k);
    theDomain.addNDMaterialLT(*new VonMisesLinearHardening(1, k0, Ha, Hk, E, nu, 0.0));
    int e = 0;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                add_element_brick_8node(++e, id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1), id(i, j, k + 1),
                                        id(i + 1, j, k + 1), id(i + 1, j + 1, k), id(i, j + 1, k), id(i, j, k),
                                        id(i + 1, j, k), 1);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) add_support_to_all_dofs_of_node(id(i, j, 0));
    start_new_stage("push");
    disable_output();
    int load = 0;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) add_load(++load, id(i, j, n), 1.0, 0.0, 0.0);
    define_NDMaterialLT_constitutive_integration_algorithm_Backward(2, 1e-12, 1e-12, 30);
    define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-6, 30);
    define_algorithm_newton_for_analysis();
    define_solver_umfpack_for_analysis();
    std::printf("\nBlock of %d^3 bricks, backward Euler and Newton: unbalanced-force norm per iteration\n", n);
    const double top = n * 6.0 * k0 / E;  // the top's sideways travel in eight steps
    for (int step = 1; step <= 8; ++step) {
        define_static_solution_advancement_integrator_displacement_control(id(n, n, n), 1, top / 8.0);
        std::ostringstream quiet;
        std::streambuf* saved = std::cout.rdbuf(quiet.rdbuf());
        const int result = simulate_using_static_multistep(1);
        std::cout.rdbuf(saved);
        const int count = theConvergenceTest->getNumTests();
        const Vector& norms = theConvergenceTest->getNorms();
        std::printf("step %d (%s):", step, result == 0 ? "converged" : "failed");
        for (int i = 0; i < count && i < norms.size(); ++i) std::printf(" %.3e", norms(i));
        std::printf("\n  order:");
        for (int i = 2; i < count && i < norms.size(); ++i) {
            if (norms(i) <= 0.0 || norms(i - 1) <= 0.0 || norms(i - 2) <= 0.0) break;
            std::printf(" %.2f", std::log(norms(i) / norms(i - 1)) / std::log(norms(i - 1) / norms(i - 2)));
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    updateTimes();
    newtonConvergence(argc > 1 ? std::atoi(argv[1]) : 4);
    return 0;
}
