/*
 * Updates a Young's modulus from the stress held before each increment, then rebuilds the
 * isotropic tangent from it. prepareIncrement is the entry to this path: it finds the minor
 * principal stress through the invariants and the Lode angle, sets E, and calls computeTangent. E
 * therefore changes during trials, while startE keeps the value that revertToStart restores. Any
 * code that changes E must rebuild the tangent afterwards, or the two disagree.
 */
#include "materials/nd/Duncan_Chang_Nonlinear_ElasticIsotropic3DLT.h"

#include <cmath>
#include <ostream>

#include "domain/ClassRegistry.h"
#include "materials/nd/ElasticLaws.h"

using DuncanChang = Duncan_Chang_Nonlinear_ElasticIsotropic3DLT;

DuncanChang::Duncan_Chang_Nonlinear_ElasticIsotropic3DLT(int tag, double rho_, double E0, double nu_, double K_,
                                                         double pa_, double n_, const IntegrationSettings& settings)
    : ElasticMaterialLT(tag, classTag, "Duncan_Chang_Nonlinear_ElasticIsotropic3DLT", settings),
      rho(rho_), E(E0), startE(E0), nu(nu_), K(K_), pa(pa_), n(n_) {
    computeTangent();
    revertToStart();
}

DuncanChang::Duncan_Chang_Nonlinear_ElasticIsotropic3DLT()
    : ElasticMaterialLT(0, classTag, "Duncan_Chang_Nonlinear_ElasticIsotropic3DLT",
                        IntegrationSettings::processDefault()) {
    revertToStart();
}

int DuncanChang::getObjectSize() { return 8 * (4 * 9 + 81) + 64; }

void DuncanChang::Print(std::ostream& s, int) {
    s << "Duncan_Chang_Nonlinear_ElasticIsotropic3DLT::" << "\n";
    s << "\tTag: " << getTag() << "\n";
    s << "\tDensity: " << rho << "\n";
    s << "\tElastic_Modulus: " << E << "\n";
    s << "\nPoissons_Ratio: " << nu << "\n";
    s << "\t Duncan_Chang_K: " << K << "\n";
    s << "\t Duncan_Chang_pa: " << pa << "\n";
    s << "\t Duncan_Chang_n: " << n << "\n";
}

NDMaterialLT* DuncanChang::getCopy() const {
    auto* copy = new Duncan_Chang_Nonlinear_ElasticIsotropic3DLT(getTag(), rho, E, nu, K, pa, n, integrationSettings());
    // The constructor has set startE to the current modulus passed as E0. Without this line a
    // revert of the copy would stop at that modulus instead of the original start value.
    copy->startE = startE;
    return copy;
}

int DuncanChang::revertToStart() {
    // E has to be restored before computeTangent, which reads it.
    E = startE;
    computeTangent();
    return ElasticMaterialLT::revertToStart();
}

InternalVariableView DuncanChang::internalVariable(int index) const {
    // The view receives the address of E, not a copied value.
    if (index == 0) return {"elastic_modulus", 1, &E};
    return {};
}

void DuncanChang::computeTangent() { elastic_laws::Isotropic{E, nu}.tensor(tangentToWrite()); }

void DuncanChang::prepareIncrement(const DTensor2& stressBefore) {
    const double sigma3 = getSigma3(stressBefore);
    // With K = 100, pa = 100, n = 0.5 and sigma3 = -400, E = 100 * 100 * sqrt(4) = 20000. The
    // absolute value keeps the base of the power from being negative in compression when pa is
    // positive.
    if (!std::isnan(sigma3)) E = K * pa * std::pow(std::fabs(sigma3) / pa, n);
    computeTangent();
}

void DuncanChang::setRestartConstants(const std::vector<double>& c) {
    rho = c[0];
    E = c[1];
    nu = c[2];
    K = c[3];
    pa = c[4];
    n = c[5];
    // The fallback reads the E assigned above from c[1], so this line must stay after that
    // assignment.
    startE = c.size() > 6 ? c[6] : E;
}

// ------------------------------------------------------- the law's helpers

double DuncanChang::getI1(const DTensor2& s) { return s(0, 0) + s(1, 1) + s(2, 2); }

double DuncanChang::getI2(const DTensor2& s) {
    return s(1, 1) * s(2, 2) - s(1, 2) * s(2, 1) + s(0, 0) * s(2, 2) - s(0, 2) * s(2, 0) + s(0, 0) * s(1, 1) -
           s(0, 1) * s(1, 0);
}

double DuncanChang::getI3(const DTensor2& s) {
    return s(0, 0) * (s(1, 1) * s(2, 2) - s(1, 2) * s(2, 1)) - s(0, 1) * (s(1, 0) * s(2, 2) - s(1, 2) * s(2, 0)) +
           s(0, 2) * (s(1, 0) * s(2, 1) - s(1, 1) * s(2, 0));
}

double DuncanChang::getTheta(const DTensor2& s) {
    const double I1 = getI1(s);
    const double I2 = getI2(s);
    const double r = I1 * I1 - 3.0 * I2;
    // Rounding near a hydrostatic stress can make r slightly negative. The angle is then zero, but
    // the square root in getSigma3 still gives NaN, which prepareIncrement takes as the sign to
    // keep E.
    if (r < 0.0) return 0.0;
    return std::acos(elastic_laws::lodeCosine(2.0 * I1 * I1 * I1 - 9.0 * I1 * I2 + 27.0 * getI3(s),
                                              2.0 * std::pow(r, 1.5))) /
           3.0;
}

double DuncanChang::getSigma3(const DTensor2& s) {
    const double I1 = getI1(s);
    const double I2 = getI2(s);
    // The shift is 4 pi / 3, which selects the smallest of the three principal stresses. For a
    // lone s(0,0) = -3, I1 = -3, I2 = 0 and theta = pi / 3, so the result is -1 + 2 cos(-pi) = -3.
    return I1 / 3.0 + (2.0 / 3.0) * std::sqrt(I1 * I1 - 3.0 * I2) * std::cos(getTheta(s) - 4.1887902047863905);
}

VESK_REGISTER(NDMaterialLT, Duncan_Chang_Nonlinear_ElasticIsotropic3DLT, 39);
