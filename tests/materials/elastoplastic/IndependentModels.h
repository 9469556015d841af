#ifndef VESK_TESTS_MATERIALS_ELASTOPLASTIC_INDEPENDENTMODELS_H
#define VESK_TESTS_MATERIALS_ELASTOPLASTIC_INDEPENDENTMODELS_H

// What the tests of the hand-derived models share: their headers, the
// generalized internal values (k, then the back stress row by row) and
// stresses written by their entries.

#include <cmath>

#include "MaterialPoint.h"
#include "materials/elastoplastic/DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent.h"
#include "materials/elastoplastic/DruckerPragerAssociateArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/DruckerPragerAssociateLinearHardeningIndependent.h"
#include "materials/elastoplastic/DruckerPragerNonAssociateArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/DruckerPragerNonAssociateLinearHardeningIndependent.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/RoundedMohrCoulombIndependent.h"
#include "materials/elastoplastic/VonMisesArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/VonMisesLinearHardeningIndependent.h"

namespace testing_ep {

using Q10 = elastoplastic::Vec<10>;

// k and a back stress in the models' generalized order.
inline Q10 internalValues(double k, const Tensor2& alpha) {
    Q10 q;
    q[0] = k;
    for (int i = 0; i < 9; ++i) q[1 + i] = alpha[i];
    return q;
}

inline Tensor2 symmetric(double a00, double a11, double a22, double a01, double a12, double a02) {
    Tensor2 t = diag(a00, a11, a22);
    t[1] = t[3] = a01;
    t[5] = t[7] = a12;
    t[2] = t[6] = a02;
    return t;
}

}  // namespace testing_ep

#endif
