#ifndef VESK_TESTS_MATERIALS_LEGACY_TANGENTCHECK_H
#define VESK_TESTS_MATERIALS_LEGACY_TANGENTCHECK_H

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "materials/elastoplastic/SmallTensors.h"

// Central differences of stress(strain) about `base`, one symmetric strain
// component at a time, against the tangent T (a shear component's column is
// T_ijkl + T_ijlk); `tolerance` is absolute.
inline void expectTangentMatchesDifferences(
    const std::function<elastoplastic::Tensor2(const elastoplastic::Tensor2&)>& stressAt,
    const elastoplastic::Tensor4& T, const elastoplastic::Tensor2& base, double tolerance, double h = 1e-8) {
    for (int k = 0; k < 3; ++k)
        for (int l = k; l < 3; ++l) {
            elastoplastic::Tensor2 dp = base, dm = base;
            dp[3 * k + l] += h;
            dm[3 * k + l] -= h;
            if (k != l) {
                dp[3 * l + k] += h;
                dm[3 * l + k] -= h;
            }
            const elastoplastic::Tensor2 sp = stressAt(dp), sm = stressAt(dm);
            for (int ij = 0; ij < 9; ++ij) {
                const double an = k == l ? T(ij, 3 * k + l) : T(ij, 3 * k + l) + T(ij, 3 * l + k);
                EXPECT_NEAR((sp[ij] - sm[ij]) / (2.0 * h), an, tolerance) << "ij " << ij << " kl " << k << l;
            }
        }
}

#endif
