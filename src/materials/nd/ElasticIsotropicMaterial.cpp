#include "materials/nd/ElasticIsotropicMaterial.h"

#include <iostream>

#include "domain/Channel.h"
#include "materials/nd/ElasticIsotropic3D.h"

ElasticIsotropicMaterial::ElasticIsotropicMaterial(int tag, int classTag, double E_, double nu_, double rho_)
    : NDMaterial(tag, classTag), E(E_), nu(nu_), rho(rho_) {}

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

NDMaterial* ElasticIsotropicMaterial::getCopy(const char*) { return new ElasticIsotropic3D(getTag(), E, nu, rho); }

int ElasticIsotropicMaterial::sendSelf(int commitTag, Channel& channel) {
    Vector data(4);
    data(0) = getTag();
    data(1) = E;
    data(2) = nu;
    data(3) = rho;
    const int result = channel.sendVector(getDbTag(), commitTag, data);
    if (result < 0) std::cerr << "ElasticIsotropicMaterial::sendSelf -- could not send Vector\n";
    return result;
}

int ElasticIsotropicMaterial::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    Vector data(4);
    const int result = channel.receiveVector(getDbTag(), commitTag, data);
    if (result < 0) {
        std::cerr << "ElasticIsotropicMaterial::receiveSelf -- could not recv Vector\n";
        return result;
    }
    setTag(static_cast<int>(data(0)));
    E = data(1);
    nu = data(2);
    rho = data(3);
    return result;
}
