/*
 * Computes isotropic elastic stress from total strain by two separate routes, one on Voigt vectors
 * and one on tensors. The vector route stores epsilon and forms its matrix from E and nu when
 * asked, while the tensor route stores Strain and uses the prepared Eelastic. A strain set on one
 * route is not seen by the other, so a caller must set and read on the same one. Stresses are
 * evaluated in the getters, not when the strain is set.
 */
#include "materials/nd/ElasticIsotropic3D.h"

#include <iostream>

#include "domain/ClassRegistry.h"
#include "materials/nd/ElasticLaws.h"
#include "tensors/TensorConversions.h"

ElasticIsotropic3D::ElasticIsotropic3D(int tag, double E, double nu, double rho)
    : Recorded(tag, classTag, E, nu, rho) {
    setInitElasticStiffness();
}

ElasticIsotropic3D::ElasticIsotropic3D() : Recorded(0, classTag, 0.0, 0.0, 0.0) {}

void ElasticIsotropic3D::setInitElasticStiffness() {
    // The law fills a four-index tensor, which is then converted to the type the tensor route
    // contracts with. This must run again whenever E or nu changes, as afterReceive does.
    DTensor4 Ee(3, 3, 3, 3, 0.0);
    elastic_laws::Isotropic{E, nu}.tensor(Ee);
    Eelastic = tensor_conversions::toZQtensor(Ee);
}

int ElasticIsotropic3D::getObjectSize() { return 8 * (6 + 6 + 9 + 81 + 9 + 36) + 32; }

void ElasticIsotropic3D::Print(std::ostream& s, int) { printConstants(s, "ElasticIsotropic3D::"); }

// ------------------------------------------------------------ vector way

int ElasticIsotropic3D::setTrialStrain(const Vector& strain) {
    epsilon = strain;
    return 0;
}

int ElasticIsotropic3D::setTrialStrain(const Vector& strain, const Vector&) { return setTrialStrain(strain); }

int ElasticIsotropic3D::setTrialStrainIncr(const Vector& increment) {
    // Increments accumulate on the last trial strain: two calls with 0.001 leave 0.002, even if
    // the second was meant to replace the first.
    epsilon += increment;
    return 0;
}

int ElasticIsotropic3D::setTrialStrainIncr(const Vector& increment, const Vector&) {
    return setTrialStrainIncr(increment);
}

const Matrix& ElasticIsotropic3D::getTangent() {
    elastic_laws::Voigt6 d;
    // D is refilled from E and nu on each call, so the returned reference shows the current
    // constants.
    elastic_laws::Isotropic{E, nu}.voigt(d);
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) D(a, b) = d[a][b];
    return D;
}

const Vector& ElasticIsotropic3D::getStress() {
    const Matrix& stiffness = getTangent();
    for (int a = 0; a < 6; ++a) {
        double s = 0.0;
        for (int b = 0; b < 6; ++b) s += stiffness(a, b) * epsilon(b);
        // The sum starts from zero and uses the total strain, so repeated calls give the same
        // stress. The result overwrites the member that earlier returned references point to.
        sigma(a) = s;
    }
    return sigma;
}

// ------------------------------------------------------------ tensor way

int ElasticIsotropic3D::setBackToStart() {
    // Clears both routes, unlike revertToStart, which leaves the strains as they are.
    epsilon.Zero();
    sigma.Zero();
    Strain = straintensor(0.0);
    Stress = stresstensor(0.0);
    return 0;
}

int ElasticIsotropic3D::setTrialStrain(const ZQtensor& strain) {
    // The deep copy keeps Strain independent of the caller's tensor.
    Strain = strain.deep_copy();
    return 0;
}

int ElasticIsotropic3D::setTrialStrain(const ZQtensor& strain, const ZQtensor&) { return setTrialStrain(strain); }

int ElasticIsotropic3D::setTrialStrainIncr(const ZQtensor& increment) {
    Strain = Strain + increment;
    return 0;
}

int ElasticIsotropic3D::setTrialStrainIncr(const ZQtensor& increment, const ZQtensor&) {
    return setTrialStrainIncr(increment);
}

const stresstensor& ElasticIsotropic3D::getStressTensor() {
    Stress = Eelastic("ijkl") * Strain("kl");
    return Stress;
}

const straintensor& ElasticIsotropic3D::getPlasticStrainTensor() {
    // One constant zero tensor serves all objects, since this law has no plastic strain.
    static const straintensor zero(0.0);
    return zero;
}

// ------------------------------------------------------ copies, restart

NDMaterial* ElasticIsotropic3D::getCopy() {
    // The constructor rebuilds Eelastic. sigma and D are not copied because getStress and
    // getTangent refill them before returning them.
    auto* copy = new ElasticIsotropic3D(getTag(), E, nu, rho);
    copy->epsilon = epsilon;
    copy->Strain = Strain.deep_copy();
    copy->Stress = Stress.deep_copy();
    return copy;
}

VESK_REGISTER(NDMaterial, ElasticIsotropic3D, 16);
