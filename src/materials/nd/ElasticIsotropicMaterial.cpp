/*
 * Holds the constants of isotropic elastic materials, prints them under a heading the caller picks
 * and builds a three-dimensional elastic material from them on request.
 */
#include "materials/nd/ElasticIsotropicMaterial.h"

#include <iostream>

#include "materials/nd/ElasticIsotropic3D.h"

ElasticIsotropicMaterial::ElasticIsotropicMaterial(int tag, int classTag, double E_, double nu_, double rho_)
    : NDMaterial(tag, classTag), E(E_), nu(nu_), rho(rho_) {}

// No parameter here is called classTag, so the name means the static constant 10.
ElasticIsotropicMaterial::ElasticIsotropicMaterial(int tag, double E_, double nu_, double rho_)
    : ElasticIsotropicMaterial(tag, classTag, E_, nu_, rho_) {}

void ElasticIsotropicMaterial::printConstants(std::ostream& s, const char* heading) const {
    s << heading << "\n";
    s << "\tTag: " << getTag() << "\n";
    s << "\tElastic_Modulus: " << E << "\n";
    s << "\tPoissons_Ratio: " << nu << "\n";
    s << "\tDensity: " << rho << "\n";
}

void ElasticIsotropicMaterial::Print(std::ostream& s, int) { printConstants(s, "ElasticIsotropicMaterial::"); }

// The kind is ignored, and the new object receives the tag and constants but none of the strains
// or stresses.
NDMaterial* ElasticIsotropicMaterial::getCopy(const char*) { return new ElasticIsotropic3D(getTag(), E, nu, rho); }

