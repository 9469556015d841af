/*
 * Builds the stiffness of a cross-anisotropic elastic material by inverting its compliance and
 * expanding the 6x6 result to a tensor. The public constructor with constants does this once, and
 * getCopy hands the finished tangent to the new object while giving it a fresh state. Changing the
 * constants alone does not change the tangent, so computeTangent must follow.
 */
#include "materials/nd/ElasticCrossAnisotropic.h"

#include <ostream>

#include "domain/ClassRegistry.h"

ElasticCrossAnisotropic::ElasticCrossAnisotropic(int tag, double Eh, double Ev, double nuhv, double nuhh,
                                                 double Ghv, double rho_, const IntegrationSettings& settings)
    : ElasticMaterialLT(tag, classTag, "ElasticCrossAnisotropic", settings),
      law{Eh, Ev, nuhv, nuhh, Ghv},
      rho(rho_) {
    computeTangent();
    revertToStart();
}

ElasticCrossAnisotropic::ElasticCrossAnisotropic()
    : ElasticMaterialLT(0, classTag, "ElasticCrossAnisotropic", IntegrationSettings::processDefault()) {
    revertToStart();
}

void ElasticCrossAnisotropic::Print(std::ostream& s, int) {
    s << "ElasticCrossAnisotropic::" << "\n";
    s << "\tTag: " << getTag() << "\n";
    s << "\tElastic_Modulus_H: " << law.Eh << "\n";
    s << "\tElastic_Modulus_V: " << law.Ev << "\n";
    s << "\tPoissons_Ratio: " << law.nuhh << "\n";
    s << "\tPoissons_Ratio_HV: " << law.nuhv << "\n";
    s << "\tShear_Modulus_HV: " << law.Ghv << "\n";
    s << "\tDensity: " << rho << "\n";
}

ElasticCrossAnisotropic::ElasticCrossAnisotropic(const ElasticCrossAnisotropic& source, SharedTangent)
    : ElasticMaterialLT(source.getTag(), classTag, "ElasticCrossAnisotropic", source.integrationSettings()),
      law(source.law),
      rho(source.rho) {
    // Sharing replaces computeTangent, so a copy costs no inversion; the constants are still
    // copied for printing and restart records.
    shareTangentOf(source);
    revertToStart();
}

NDMaterialLT* ElasticCrossAnisotropic::getCopy() const { return new ElasticCrossAnisotropic(*this, SharedTangent{}); }

void ElasticCrossAnisotropic::computeTangent() {
    // A compliance that cannot be inverted leaves no stiffness at all; the
    // command refuses such constants before a material is made.
    elastic_laws::Voigt6 D;
    if (law.voigt(D))
        elastic_laws::voigtToTensor(D, tangentToWrite());
    else
        tangentToWrite() *= 0.0;
}

void ElasticCrossAnisotropic::setRestartConstants(const std::vector<double>& c) {
    // The order must match restartConstants(): nuhv comes before nuhh, the reverse of the order in
    // Print.
    law = {c[0], c[1], c[2], c[3], c[4]};
    rho = c[5];
}

VESK_REGISTER(NDMaterialLT, ElasticCrossAnisotropic, 17);
