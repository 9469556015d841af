/*
 * Supplies the restart tests with a table that pairs a way to make each material with a strain
 * path that drives it into plastic flow. A test loops over builds(), calls make for as many
 * independent twins as it needs, and feeds strain(x) with growing x to setTrialStrainTensor,
 * committing between steps. Strains are total, not increments, so twins given the same x values
 * can be compared directly.
 */
#ifndef VESK_TESTS_MATERIALS_NEW_TEMPLATE_NEWTEMPLATEBUILDS_H
#define VESK_TESTS_MATERIALS_NEW_TEMPLATE_NEWTEMPLATEBUILDS_H

// One material of every builder, with a strain path that yields it
// (x = 1 is a little past first yield), for the tests that run every one.

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "materials/new_template/Builders.h"
#include "materials/new_template/NewTemplate3Dep.h"

namespace new_template_test {

struct Build {
    // Also read by the tests: a name containing "perfectly plastic" is excused from having to move
    // an internal variable.
    std::string name;
    // Each call returns a new material that the caller owns; the tests put it in a unique_ptr.
    std::function<NewTemplate3Dep*()> make;
    std::function<elastoplastic::Tensor2(double)> strain;
};

inline std::vector<Build> builds() {
    using new_template::Settings;
    constexpr double E = 2.0e8, nu = 0.25, k = 2.0e5;
    // Copied into the closures below, so make still works after builds() has returned.
    const Settings s{1, 2, 40, 1e-9, 1e-9};
    // A shear-dominated path with some compression.
    auto vmPath = [](double x) {
        elastoplastic::Tensor2 e{};
        e[0] = -0.5e-3 * x;
        // Components are stored by rows, so both entries of a shear pair are set to keep the
        // tensor symmetric. At x = 1, e12 = 2e-3.
        e[1] = e[3] = 2.0e-3 * x;
        e[5] = e[7] = -0.7e-3 * x;
        return e;
    };
    return {
        {"von Mises perfectly plastic", [=]() { std::ostringstream w; return new_template::vonMisesPP(7, 1800, E, nu, k, 0, s, w); }, vmPath},
        {"von Mises isotropic", [=]() { std::ostringstream w; return new_template::vonMisesIH(7, 1800, E, nu, k, 1e7, 0, s, w); }, vmPath},
        {"von Mises kinematic", [=]() { std::ostringstream w; return new_template::vonMisesKH(7, 1800, E, nu, k, 1e7, 0, s, w); }, vmPath},
        {"von Mises Armstrong-Frederick", [=]() { std::ostringstream w; return new_template::vonMisesAF(7, 1800, E, nu, k, 1e7, 100, 0, s, w); }, vmPath},
        {"Drucker-Prager perfectly plastic", [=]() { std::ostringstream w; return new_template::druckerPragerPP(7, 1800, E, nu, 0.8, 1e5, s, w); }, vmPath},
        {"Drucker-Prager kinematic", [=]() { std::ostringstream w; return new_template::druckerPragerKH(7, 1800, E, nu, 0.8, 1e3, 10, 1e5, s, w); }, vmPath},
        {"Drucker-Prager isotropic", [=]() { std::ostringstream w; return new_template::druckerPragerIH(7, 1800, E, nu, 0.8, 5, 1e5, s, w); }, vmPath},
        {"Cam-Clay", [=]() { std::ostringstream w; return new_template::camClay(7, 1800, 0.8, 1.0, 0.2, 0.04, 0.3, 1e3, 1e5, 1e5, s, w); },
         [](double x) { elastoplastic::Tensor2 e{}; e[0] = -4e-3 * x; e[4] = e[8] = 1e-3 * x; return e; }},
        {"SANISAND 2004", []() {
             const double k[19] = {2000, 0.8, 125, 0.05, 101325, 0.01, 1.25, 0.712, 0.019, 0.7, 0.934, 0.01, 7.05, 0.968, 1.1, 0.704, 3.5, 4, 600};
             std::ostringstream w;
             return new_template::sanisand2004(7, k, 1e5, {0, 10, 40, 1e-8, 1e-8}, w); },
         [](double x) { elastoplastic::Tensor2 e{}; e[0] = -1e-3 * x; e[4] = e[8] = 3e-4 * x; return e; }},
        {"SANISAND 2008", []() {
             // The last two values are cz, then zMax (600, 4), the reverse of the 2004 order (4,
             // 600).
             const double k[23] = {2000, 0.8, 125, 150, 101325, 0.01, 1.24, 0.712, 0.019, 0.7, 0.934, 0.01,
                                   7.05, 0.968, 1.1, 0.704, 3.5, 5.5e6, 0.5, 0.1, 2.0, 600, 4};
             std::ostringstream w;
             // The cap pressure 1e7 comes before the initial pressure 1e5.
             return new_template::sanisand2008(7, k, 1e7, 1e5, {0, 20, 40, 1e-8, 1e-8}, w); },
         [](double x) { elastoplastic::Tensor2 e{}; e[0] = -1e-3 * x; e[4] = e[8] = 3e-4 * x; return e; }},
    };
}

}  // namespace new_template_test

#endif
