// The six template models on the Drucker-Prager cone: (1) the time of one
// Gauss-point update (trial increment and commit) of each model for each of
// the five integration methods, on a confined cyclic path of axial and shear
// strain that crosses the yield surface again in every cycle, and the
// allocations inside the loop (a replaced operator new counts them); (2) the
// convergence of Newton's iteration on a drained triaxial step past yield at
// one material point (the lateral strain that holds the cell pressure, found
// with the material's tangent): the residual of each iteration and the order
// log(r_k+1 / r_k) / log(r_k / r_k-1), near 2 while the consistent tangent
// is right.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "CountingNew.h"
#include "materials/elastoplastic/DruckerPragerModels.h"

namespace {

constexpr double E = 1e8, nu = 0.25, rho = 1800.0, p0 = 1e5, k0 = 0.9;
constexpr double xi = 0.6, kd = 0.8, K = 1000.0, pa = 1e5, n = 0.5;

IntegrationSettings settings(int method) {
    IntegrationSettings s;
    s.method = method;
    s.f_relative_tol = 1e-10;
    s.stress_relative_tol = 1e-10;
    s.n_max_iterations = method == 4 ? 5 : 20;
    s.allowed_subincrement = 4e-4;  // about two sub-steps of the largest increments
    s.line_search_max_iter = 5;
    s.line_search_beta = 1e-4;
    s.line_search_eta = 0.25;
    return s;
}

// Kinematic hardening (linear or Armstrong-Frederick), so that every cycle
// yields again.
struct Model {
    const char* name;
    std::function<NDMaterialLT*(const IntegrationSettings&)> make;
};
const Model models[] = {
    {"DruckerPragerLinearHardening",
     [](const IntegrationSettings& s) -> NDMaterialLT* {
         return new DruckerPragerLinearHardening(1, k0, 20.0, 0.0, E, nu, rho, p0, s);
     }},
    {"DruckerPragerVonMisesLinearHardening",
     [](const IntegrationSettings& s) -> NDMaterialLT* {
         return new DruckerPragerVonMisesLinearHardening(1, k0, 20.0, 0.0, E, nu, rho, p0, s);
     }},
    {"DruckerPragerArmstrongFrederickLE",
     [](const IntegrationSettings& s) -> NDMaterialLT* {
         return new DruckerPragerArmstrongFrederickLE(1, k0, 2e6, 30.0, 0.0, E, nu, rho, p0, s);
     }},
    {"DruckerPragerNonAssociateLinearHardening",
     [](const IntegrationSettings& s) -> NDMaterialLT* {
         return new DruckerPragerNonAssociateLinearHardening(1, k0, 20.0, 0.0, E, nu, rho, p0, xi, kd, s);
     }},
    {"DruckerPragerNonAssociateArmstrongFrederick",
     [](const IntegrationSettings& s) -> NDMaterialLT* {
         return new DruckerPragerNonAssociateArmstrongFrederick(1, k0, 2e6, 30.0, 0.0, E, nu, rho, p0, xi, kd, s);
     }},
    {"DruckerPragerArmstrongFrederickNE",
     [](const IntegrationSettings& s) -> NDMaterialLT* {
         return new DruckerPragerArmstrongFrederickNE(1, k0, 2e6, 30.0, 0.0, K, pa, n, 1e12, nu, rho, p0, s);
     }},
};

// Axial strain cycling at three yield strains and shear strain at two, 200
// steps a cycle, under a constant lateral stress (a drained test): the
// lateral strain of a step is found by Newton's method with the material's
// tangent, each iteration one update.
struct CyclicPath {
    std::vector<double> axial, shear;
    explicit CyclicPath(int steps) {
        const double ey = k0 * p0 / E, pi = std::acos(-1.0);
        for (int i = 0; i < steps; ++i) {
            const double a = 2.0 * pi * i / 200.0, b = 2.0 * pi * (i + 1) / 200.0;
            axial.push_back(3.0 * ey * (std::sin(b) - std::sin(a)));
            shear.push_back(2.0 * ey * (std::cos(b) - std::cos(a)));
        }
    }
    size_t size() const { return axial.size(); }
    // Step i; the updates it took, or -1 when the material failed. At most
    // ten iterations: the kinks of the explicit methods' stress may keep it
    // from converging, and a tangent without lateral stiffness (the
    // Duncan-Chang elasticity at zero stress) ends it.
    int step(size_t i, NDMaterialLT& m, DTensor2& d) const {
        d(0, 0) = axial[i];
        d(0, 1) = d(1, 0) = shear[i];
        d(1, 1) = d(2, 2) = 0.0;
        int updates = 0;
        while (updates < 10) {
            ++updates;
            if (m.setTrialStrainIncr(d) != 0) return -1;
            const double r = m.getStressTensor()(1, 1) + p0;
            const DTensor4& D = m.getTangentTensor();
            const double slope = D(1, 1, 1, 1) + D(1, 1, 2, 2);
            if (std::fabs(r) < 1e-6 * p0 || !(slope > 0.0)) break;
            d(1, 1) = d(2, 2) = d(1, 1) - r / slope;
        }
        return updates;
    }
};

void updateTimes() {
    // Methods 1 Forward_Euler, 4 Forward_Euler_Subincrement, 2 Backward_Euler,
    // 3 Backward_Euler_Subincrement, 5 Backward_Euler_LineSearch.
    const char* names[] = {"", "FE", "BE", "BE sub-increments", "FE sub-increments", "BE line search"};
    const CyclicPath path(20000);
    std::printf("Gauss-point updates on a drained cyclic path crossing the yield surface (%zu steps a round, "
                "best of 5): us per update (share of plastic steps), allocations\n",
                path.size());
    std::printf("%-44s", "model");
    for (int method : {1, 4, 2, 3, 5}) std::printf(" %22s", names[method]);
    std::printf("\n");
    for (const Model& model : models) {
        std::printf("%-44s", model.name);
        for (int method : {1, 4, 2, 3, 5}) {
            const IntegrationSettings s = settings(method);
            double best = 1e300;
            long allocated = 0;
            int plastic = 0, failed = 0;
            for (int round = 0; round < 5; ++round) {
                std::unique_ptr<NDMaterialLT> m(model.make(s));
                plastic = failed = 0;
                const long before = allocations;
                const auto start = std::chrono::steady_clock::now();
                double shear = 0.0;  // the committed plastic shear strain
                long updates = 0;
                DTensor2 d(3, 3, 0.0);
                for (size_t i = 0; i < path.size(); ++i) {
                    const int took = path.step(i, *m, d);
                    if (took < 0) {
                        ++failed;
                        m->revertToLastCommit();
                        continue;
                    }
                    updates += took;
                    const double now = m->getPlasticStrainTensor()(0, 1);
                    plastic += now != shear;
                    shear = now;
                    m->commitState();
                }
                const auto stop = std::chrono::steady_clock::now();
                allocated += allocations - before;
                best = std::min(best, std::chrono::duration<double, std::micro>(stop - start).count() / updates);
            }
            std::printf("   %7.3f (%3.0f%%) %5ld", best, 100.0 * plastic / path.size(), allocated);
            if (failed) std::printf(" [%d failed]", failed);
        }
        std::printf("\n");
    }
}

// One drained triaxial step from a state past yield: axial strain, and the
// lateral strain that keeps the lateral stress at the cell pressure, found by
// Newton's method with the material's tangent.
void newtonConvergence() {
    std::printf("\nDrained triaxial step past yield, backward Euler: lateral-stress residual (Pa) per Newton "
                "iteration, and the order\n");
    for (const Model& model : models) {
        std::unique_ptr<NDMaterialLT> m(model.make(settings(2)));
        const double ey = k0 * p0 / E;
        auto solve = [&](double axial, bool print) {
            double lateral = 0.0;
            std::vector<double> residuals;
            for (int iter = 0; iter < 30; ++iter) {
                DTensor2 d(3, 3, 0.0);
                d(0, 0) = axial;
                d(1, 1) = d(2, 2) = lateral;
                if (m->setTrialStrainIncr(d) != 0) break;
                const double r = m->getStressTensor()(1, 1) + p0;
                residuals.push_back(std::fabs(r));
                if (std::fabs(r) < 1e-6) break;
                const DTensor4& D = m->getTangentTensor();
                lateral -= r / (D(1, 1, 1, 1) + D(1, 1, 2, 2));
            }
            m->commitState();
            if (!print) return;
            std::printf("%-44s", model.name);
            for (double r : residuals) std::printf(" %.2e", r);
            std::printf("\n%-44s", "  order:");
            for (size_t i = 2; i < residuals.size(); ++i)
                if (residuals[i] > 0.0 && residuals[i - 1] > 0.0 && residuals[i - 2] > 0.0)
                    std::printf(" %.2f", std::log(residuals[i] / residuals[i - 1]) /
                                             std::log(residuals[i - 1] / residuals[i - 2]));
            std::printf("\n");
        };
        for (int i = 0; i < 4; ++i) solve(-ey, false);  // into plasticity
        solve(-2.0 * ey, true);
    }
}

}  // namespace

int main() {
    updateTimes();
    newtonConvergence();
    return 0;
}
