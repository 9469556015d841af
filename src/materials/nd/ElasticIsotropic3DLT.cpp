/*
 * Supplies the constants, copies and restart values of an isotropic elastic material whose strain
 * and stress updates are left to the base class. The public constructor with constants computes
 * the tangent; getCopy goes through the private constructor, which shares it and starts from a
 * fresh state. The strains and stresses of the source are thus not carried into a copy.
 */
#include "materials/nd/ElasticIsotropic3DLT.h"

#include <ostream>

#include "domain/ClassRegistry.h"

ElasticIsotropic3DLT::ElasticIsotropic3DLT(int tag, double E, double nu, double rho_,
                                           const IntegrationSettings& settings)
    : ElasticMaterialLT(tag, classTag, "ElasticIsotropic3DLT", settings), law{E, nu}, rho(rho_) {
    computeTangent();
    revertToStart();
}

ElasticIsotropic3DLT::ElasticIsotropic3DLT()
    : ElasticMaterialLT(0, classTag, "ElasticIsotropic3DLT", IntegrationSettings::processDefault()) {
    revertToStart();
}

int ElasticIsotropic3DLT::getObjectSize() { return 8 * (4 * 9 + 81) + 40; }

void ElasticIsotropic3DLT::Print(std::ostream& s, int) {
    s << "ElasticIsotropic3D::" << "\n";
    s << "\tTag: " << getTag() << "\n";
    s << "\tElastic_Modulus: " << law.E << "\n";
    s << "\tPoissons_Ratio: " << law.nu << "\n";
    s << "\tDensity: " << rho << "\n";
}

ElasticIsotropic3DLT::ElasticIsotropic3DLT(const ElasticIsotropic3DLT& source, SharedTangent)
    : ElasticMaterialLT(source.getTag(), classTag, "ElasticIsotropic3DLT", source.integrationSettings()),
      law(source.law),
      rho(source.rho) {
    // Takes the source's tangent instead of recomputing it, which holds because law is copied
    // unchanged.
    shareTangentOf(source);
    revertToStart();
}

NDMaterialLT* ElasticIsotropic3DLT::getCopy() const { return new ElasticIsotropic3DLT(*this, SharedTangent{}); }

void ElasticIsotropic3DLT::setRestartConstants(const std::vector<double>& c) {
    // Same order as restartConstants(). The tangent is not rebuilt here and still belongs to the
    // previous constants until computeTangent runs.
    law = {c[0], c[1]};
    rho = c[2];
}

VESK_REGISTER(NDMaterialLT, ElasticIsotropic3DLT, 4004);
