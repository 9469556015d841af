// The template soil models: the time of one Gauss-point update (trial
// increment and commit) for each integration method each model offers, on a
// strain path that loads a soil element in triaxial compression and cycles it
// in shear (so that it yields, unloads and yields again); beside it the time
// of the same path on linear elasticity of the same moduli, the share of
// plastic updates, the mean Newton iterations of the implicit methods and
// the allocations inside the loop (a replaced operator new counts them).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CountingNew.h"
#include "materials/elastoplastic/CamClayLT.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerModels.h"
#include "materials/elastoplastic/RoundedMohrCoulombModel.h"
#include "materials/elastoplastic/Sanisand2004Model.h"
#include "materials/elastoplastic/VonMisesArmstrongFrederick.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

IntegrationSettings settings(int method) {
    IntegrationSettings s;
    s.method = method;
    s.f_relative_tol = 1e-10;
    s.stress_relative_tol = 1e-10;
    s.n_max_iterations = method == 4 ? 5 : 30;
    s.allowed_subincrement = 2e-4;
    s.line_search_max_iter = 5;
    s.line_search_beta = 1e-4;
    s.line_search_eta = 0.25;
    return s;
}

// Axial compression to `strain`, then shear cycles of amplitude `strain` at
// that axial strain, 100 steps a cycle.
std::vector<DTensor2> path(double strain, int steps) {
    std::vector<DTensor2> out;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 100; ++i) {
        DTensor2 d(3, 3, 0.0);
        d(0, 0) = -strain / 100;
        d(1, 1) = d(2, 2) = 0.3 * strain / 100;
        out.push_back(d);
    }
    for (int i = 0; i < steps; ++i) {
        const double a = 2 * pi * i / 100.0, b = 2 * pi * (i + 1) / 100.0;
        DTensor2 d(3, 3, 0.0);
        d(0, 1) = d(1, 0) = strain * (std::sin(b) - std::sin(a));
        out.push_back(d);
    }
    return out;
}

struct Model {
    const char* name;
    double strain;   // the path's amplitude: a few yield strains
    double E;        // the elastic modulus of the comparison
    unsigned methods;
    std::function<NDMaterialLT*(const IntegrationSettings&)> make;
};

}  // namespace

int main() {
    const double E = 1e8, nu = 0.3;
    const Model models[] = {
        {"HyperbolicDruckerPragerLinearHardening", 3e-3, E, 0b111110,
         [](const IntegrationSettings& s) -> NDMaterialLT* {
             return new HyperbolicDruckerPragerLinearHardening(1, 0, 1e8, 0.3, 0.5, 1e4, 5e3, 2e4, 300, 1e5, s);
         }},
        {"HyperbolicDruckerPragerArmstrongFrederick", 3e-3, E, 0b111110,
         [](const IntegrationSettings& s) -> NDMaterialLT* {
             return new HyperbolicDruckerPragerArmstrongFrederick(1, 0, 1e8, 0.3, 0.5, 1e4, 5e3, 1e6, 10, 300, 1e5, s);
         }},
        {"HyperbolicDruckerPragerNonAssociateLinearHardening", 3e-3, E, 0b111110,
         [](const IntegrationSettings& s) -> NDMaterialLT* {
             return new HyperbolicDruckerPragerNonAssociateLinearHardening(1, 0, 1e8, 0.3, 0.5, 1e4, 5e3, 0.2, 2e4,
                                                                           300, 1e5, s);
         }},
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederick", 3e-3, E, 0b111110,
         [](const IntegrationSettings& s) -> NDMaterialLT* {
             return new HyperbolicDruckerPragerNonAssociateArmstrongFrederick(1, 0, 1e8, 0.3, 0.5, 1e4, 5e3, 0.2, 1e6,
                                                                              10, 300, 1e5, s);
         }},
        {"CamClayLT", 2e-2, 1.58e7, 0b111110,
         [](const IntegrationSettings& s) -> NDMaterialLT* {
             return new CamClayLT(1, 1.2, 0.2, 0.04, 1.9, 1e5, 0.3, 1e5, 0, s);
         }},
        {"VonMisesArmstrongFrederick", 3e-3, E, 0b111110,
         [](const IntegrationSettings& s) -> NDMaterialLT* {
             return new VonMisesArmstrongFrederick(1, 1e5, 2e7, 50, 3e6, 1e8, 0.3, 0, s);
         }},
        {"RoundedMohrCoulomb", 3e-3, E, 0b111110,
         [](const IntegrationSettings& s) -> NDMaterialLT* {
             return new RoundedMohrCoulomb(1, 0, 1e8, 0.3, 0.0, 1e5, -1e4, 0.7, 2.0, 1.1, 1e5, s);
         }},
        {"sanisand2004", 1e-3, 1.1e8, 0b10010,
         [](const IntegrationSettings& s) -> NDMaterialLT* {
             return new sanisand2004(1, 0, 1e5, 125, 101325, 0.05, 7.05, 0.968, 0.89, 1.25, 0.934, 0.019, 0.7, 1.1,
                                     0.704, 600, 4, 3.5, 0.01, 0.8, s);
         }},
    };
    const char* names[] = {"", "Forward_Euler", "Backward_Euler", "Backward_Euler_Subincrement",
                           "Forward_Euler_Subincrement", "Backward_Euler_LineSearch"};
    std::printf("Gauss-point updates on triaxial loading then shear cycles (2100 updates, best of 3)\n");
    std::printf("%-54s %-28s %10s %10s %9s %8s %7s\n", "model", "method", "us/update", "/ elastic", "plastic",
                "Newton", "allocs");
    std::ostringstream silenced;  // the reversal lines of the sand model
    std::streambuf* saved = std::cout.rdbuf(silenced.rdbuf());
    for (const Model& model : models) {
        const std::vector<DTensor2> p = path(model.strain, 2000);
        double elastic = 1e300;
        for (int round = 0; round < 3; ++round) {
            ElasticIsotropic3DLT m(1, model.E, nu, 0.0);
            const auto start = std::chrono::steady_clock::now();
            for (const DTensor2& d : p) {
                m.setTrialStrainIncr(d);
                m.commitState();
            }
            const auto stop = std::chrono::steady_clock::now();
            elastic = std::min(elastic, std::chrono::duration<double, std::micro>(stop - start).count() / p.size());
        }
        for (int method : {1, 4, 2, 3, 5}) {
            if (((model.methods >> method) & 1u) == 0) continue;
            const IntegrationSettings s = settings(method);
            double best = 1e300;
            long allocated = 0;
            int plastic = 0, newton = 0, implicitSteps = 0, failures = 0;
            for (int round = 0; round < 3; ++round) {
                std::unique_ptr<NDMaterialLT> m(model.make(s));
                plastic = newton = implicitSteps = failures = 0;
                const long before = allocations;
                const auto start = std::chrono::steady_clock::now();
                for (const DTensor2& d : p) {
                    if (m->setTrialStrainIncr(d) != 0) ++failures;
                    m->commitState();
                }
                const auto stop = std::chrono::steady_clock::now();
                allocated = allocations - before;
                best = std::min(best, std::chrono::duration<double, std::micro>(stop - start).count() / p.size());
                // The same path again, counting what each update did.
                std::unique_ptr<NDMaterialLT> c(model.make(s));
                for (const DTensor2& d : p) {
                    c->setTrialStrainIncr(d);
                    const elastoplastic::IntegrationReport* r = nullptr;
                    if (auto* x = dynamic_cast<HyperbolicDruckerPragerLinearHardening*>(c.get())) r = &x->lastIntegration();
                    if (auto* x = dynamic_cast<HyperbolicDruckerPragerArmstrongFrederick*>(c.get())) r = &x->lastIntegration();
                    if (auto* x = dynamic_cast<HyperbolicDruckerPragerNonAssociateLinearHardening*>(c.get())) r = &x->lastIntegration();
                    if (auto* x = dynamic_cast<HyperbolicDruckerPragerNonAssociateArmstrongFrederick*>(c.get())) r = &x->lastIntegration();
                    if (auto* x = dynamic_cast<CamClayLT*>(c.get())) r = &x->lastIntegration();
                    if (auto* x = dynamic_cast<VonMisesArmstrongFrederick*>(c.get())) r = &x->lastIntegration();
                    if (auto* x = dynamic_cast<RoundedMohrCoulomb*>(c.get())) r = &x->lastIntegration();
                    if (auto* x = dynamic_cast<sanisand2004*>(c.get())) r = &x->lastIntegration();
                    if (r != nullptr && r->substeps > 0) {
                        ++plastic;
                        if (method == 2 || method == 5) {
                            newton += r->iterations;
                            ++implicitSteps;
                        }
                    }
                    c->commitState();
                }
            }
            std::cout.rdbuf(saved);
            std::printf("%-54s %-28s %10.3f %10.1f %8.0f%% %8s %7ld%s\n", model.name, names[method], best,
                        best / elastic, 100.0 * plastic / p.size(),
                        implicitSteps > 0 ? std::to_string(double(newton) / implicitSteps).substr(0, 4).c_str() : "-",
                        allocated, failures > 0 ? "  (failed updates)" : "");
            std::cout.rdbuf(silenced.rdbuf());
        }
    }
    std::cout.rdbuf(saved);
    return 0;
}
