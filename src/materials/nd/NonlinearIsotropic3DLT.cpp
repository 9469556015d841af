/*
 * Computes pressure-dependent elastic moduli and the isotropic tangent built from them. The
 * largest compressive principal stress is the one input that varies: getPrincipalStresses extracts
 * it, tangentOf turns it into E, nu and the tangent, and these stay cached until the next
 * evaluation. An increment evaluates them twice, first from the stress before it and afterwards
 * from the trial stress it ended with, so getE and getv report the later pair once it is finished.
 */
#include "materials/nd/NonlinearIsotropic3DLT.h"

#include <cmath>
#include <iostream>
#include <utility>

#include "domain/ClassRegistry.h"
#include "materials/nd/ElasticLaws.h"

// The constants are set in the initialiser list because the body already needs them: the initial
// stress uses pa, and computeTangent then reads the trial stress. Swapping the two calls would
// evaluate the tangent before the initial stress is in place.
NonlinearIsotropic3DLT::NonlinearIsotropic3DLT(int tag, const Constants& constants,
                                               const IntegrationSettings& settings)
    : ElasticMaterialLT(tag, classTag, "NonlinearIsotropic3DLT", settings), c(constants) {
    revertToStart();
    computeTangent();
}

// The constants are all zero here until setRestartConstants fills them, so this body asks for no
// tangent: tangentOf would divide by a pa of zero.
NonlinearIsotropic3DLT::NonlinearIsotropic3DLT()
    : ElasticMaterialLT(0, classTag, "NonlinearIsotropic3DLT", IntegrationSettings::processDefault()) {
    revertToStart();
}

int NonlinearIsotropic3DLT::getObjectSize() { return 8 * (4 * 9 + 81) + 40; }

void NonlinearIsotropic3DLT::Print(std::ostream& s, int) {
    s << "NonlinearIsotropic3DLT::" << "\n";
    s << "\tTag: " << getTag() << "\n";
    s << "\tElastic_Modulus: " << E << "\n";
    s << "\tPoissons_Ratio: " << nu << "\n";
    s << "\tDensity: " << c[0] << "\n";
    s << "!!Please Implement me!! " << "\n";
}

// Passes on the tag, constants and settings but not the current stress, so the copy begins from
// the initial state however far this object has been loaded.
NDMaterialLT* NonlinearIsotropic3DLT::getCopy() const {
    return new NonlinearIsotropic3DLT(getTag(), c, integrationSettings());
}

// The views carry the addresses of the members, which the next tangentOf call overwrites. An index
// other than 0 or 1 gives an empty view.
InternalVariableView NonlinearIsotropic3DLT::internalVariable(int index) const {
    if (index == 0) return {"elastic_modulus", 1, &E};
    if (index == 1) return {"poisson_ratio", 1, &nu};
    return {};
}

void NonlinearIsotropic3DLT::initialStress(DTensor2& stress) const {
    stress *= 0.0;
    for (int i = 0; i < 3; ++i) stress(i, i) = -c[11] / 1000.0;
}

// For example, KE = 300, KB = 200, n = 0.5, pa = 100 and a lowest principal stress of -400 give r
// = 4, E = 300 * 100 * 2 = 60000, B = 40000 and nu = (120000 - 60000) / 240000 = 0.25. The power
// of r cancels in nu, which therefore depends on KE and KB alone.
void NonlinearIsotropic3DLT::tangentOf(const DTensor2& stress) {
    const double KE = c[1], n = c[3], lowerBoundSwitch = c[4], KB = c[9], pa = c[11];
    double lo = 0.0, mid = 0.0, hi = 0.0;
    getPrincipalStresses(stress, lo, mid, hi);
    double r = -lo / pa;
    // The floor also covers tension, where r would be negative and a fractional power of it
    // undefined. The initial stress falls under it too: -lo is pa / 1000, so r rises from 0.001 to
    // 0.25.
    if (lowerBoundSwitch <= 0.0 && -lo < 0.25 * pa) r = 0.25;
    E = KE * pa * std::pow(r, n);
    const double B = KB * pa * std::pow(r, n);
    nu = (3.0 * B - E) / (6.0 * B);
    elastic_laws::Isotropic{E, nu}.tensor(tangentToWrite());
}

void NonlinearIsotropic3DLT::computeTangent() { tangentOf(trialStress); }

void NonlinearIsotropic3DLT::prepareIncrement(const DTensor2& stressBefore) { tangentOf(stressBefore); }

// The vector must hold at least constantCount entries, since the loop does not look at its size.
// E, nu and the tangent keep their old values until tangentOf runs again.
void NonlinearIsotropic3DLT::setRestartConstants(const std::vector<double>& values) {
    for (int k = 0; k < constantCount; ++k) c[k] = values[k];
}

void getPrincipalStresses(const DTensor2& s, double& lo, double& mid, double& hi) {
    const double sxx = s(0, 0), syy = s(1, 1), szz = s(2, 2), sxy = s(0, 1), sxz = s(0, 2), syz = s(1, 2);
    const double I1 = sxx + syy + szz;
    const double I2 = sxx * syy + syy * szz + sxx * szz - sxy * sxy - sxz * sxz - syz * syz;
    // I1^2 - 3 I2 is three times the deviator's J2: never negative but for the
    // round-off of a (nearly) hydrostatic stress, whose principal values are
    // all the mean.
    const double radicand = I1 * I1 - 3.0 * I2;
    const double den = 2.0 * std::pow(radicand, 1.5);
    // Written as a negated comparison so that a NaN radicand also takes this exit. The test on den
    // catches a positive radicand so small that its 1.5 power underflows to zero, which would
    // otherwise become a division by zero.
    if (!(radicand > 0.0) || den == 0.0) {
        lo = mid = hi = I1 / 3.0;
        return;
    }
    const double I3 = sxx * syy * szz + 2.0 * sxy * sxz * syz - sxx * syz * syz - syy * sxz * sxz - szz * sxy * sxy;
    const double num = 2.0 * I1 * I1 * I1 - 9.0 * I1 * I2 + 27.0 * I3;
    const double arg = elastic_laws::lodeCosine(num, den);
    const double phi = std::acos(arg) / 3.0;
    const double R = (2.0 / 3.0) * std::sqrt(radicand);
    // The three roots lie a third of a turn apart on a circle of radius R around the mean. A
    // uniaxial stress of -300 gives I1 = -300, I2 = I3 = 0, R = 200, a cosine of -1 and phi =
    // pi/3, hence the roots 0, -300 and 0.
    double s1 = I1 / 3.0 + R * std::cos(phi);
    double s2 = I1 / 3.0 + R * std::cos(phi + 2.0943951023931953);
    double s3 = I1 / 3.0 + R * std::cos(phi + 4.1887902047863905);
    // The report is diagnostic: the NaN values still go on to the caller.
    if (std::isnan(s1) || std::isnan(s2) || std::isnan(s3)) {
        std::cout << "sx = " << sxx << "\n" << "sy = " << syy << "\n" << "sz = " << szz << "\n"
                  << "sxy = " << sxy << "\n" << "sxz = " << sxz << "\n" << "syz = " << syz << "\n"
                  << "I1 = " << I1 << "\n" << "I2 = " << I2 << "\n" << "I3 = " << I3 << "\n"
                  << "num = " << num << "\n" << "den = " << den << "\n" << "arg = " << arg << "\n"
                  << "phi_ = " << phi << "\n" << "M_PI = " << M_PI << "\n" << "s1 = " << s1 << "\n"
                  << "s2 = " << s2 << "\n" << "s3 = " << s3 << "\n";
    }
    // Three compare-and-swap steps sort three values: 0, -300, 0 becomes -300, 0, 0. tangentOf
    // relies on lo being the most compressive.
    if (s1 > s2) std::swap(s1, s2);
    if (s2 > s3) std::swap(s2, s3);
    if (s1 > s2) std::swap(s1, s2);
    lo = s1;
    mid = s2;
    hi = s3;
}

// The upper and lower off-diagonal terms are printed as separate groups, so a tensor that is not
// symmetric can be recognised.
void printTensor(std::string name, const DTensor2& t) {
    std::cout << name << " = [ (" << t(0, 0) << " " << t(1, 1) << " " << t(2, 2) << ") (" << t(0, 1) << " "
              << t(0, 2) << " " << t(1, 2) << ") (" << t(1, 0) << " " << t(2, 0) << " " << t(2, 1) << ") ]"
              << std::endl;
}

VESK_REGISTER(NDMaterialLT, NonlinearIsotropic3DLT, 4005);
