#include "materials/planestress/PlaneStressRebarMaterial.h"

#include <cmath>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "materials/PartRecords.h"
#include "numerics/ID.h"

PlaneStressRebarMaterial::PlaneStressRebarMaterial(int tag, UniaxialMaterial& material, double degrees)
    : PlaneStressMaterial(tag, classTag), bar(material.getCopy()) {
    setAngle(degrees);
}

PlaneStressRebarMaterial::PlaneStressRebarMaterial() : PlaneStressMaterial(0, classTag) {}

PlaneStressRebarMaterial::~PlaneStressRebarMaterial() = default;

void PlaneStressRebarMaterial::setAngle(double degrees) {
    angle = degrees;
    const double theta = angle * 4 * 1.5707963267948966 / 360;
    sine = std::sin(theta);
    cosine = std::cos(theta);
}

void PlaneStressRebarMaterial::Print(std::ostream& s, int flag) {
    s << "PlaneStressPlateRebar Material tag: " << getTag() << "\n";
    s << "using uniaxialmaterials : " << "\n";
    s << "angle = " << angle << "\n";
    if (bar) bar->Print(s, flag);
}

int PlaneStressRebarMaterial::setTrialStrain(const Vector& given) {
    strain = given;
    const double c = cosine, s = sine;
    double barStrain;
    if (angle == 0.0)
        barStrain = strain(0);
    else if (angle == 90.0)
        barStrain = strain(1);
    else
        barStrain = s * strain(1) * s + c * strain(0) * c + strain(2) * c * s;
    return bar->setTrialStrain(barStrain, 0.0);
}

const Vector& PlaneStressRebarMaterial::getStress() {
    const double sigma = bar->getStress();
    const double c = cosine, s = sine;
    stress.Zero();
    if (angle == 0.0) {
        stress(0) = sigma;
    } else if (angle == 90.0) {
        stress(1) = sigma;
    } else {
        stress(0) = sigma * c * c;
        stress(1) = sigma * s * s;
        stress(2) = sigma * c * s;
    }
    return stress;
}

const Matrix& PlaneStressRebarMaterial::projected(double Et) {
    tangent.Zero();
    if (angle == 0.0) {
        tangent(0, 0) = Et;
    } else if (angle == 90.0) {
        tangent(1, 1) = Et;
    } else {
        const double T[3] = {cosine * cosine, sine * sine, cosine * sine};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) tangent(i, j) = Et * T[i] * T[j];
    }
    return tangent;
}

const Matrix& PlaneStressRebarMaterial::getTangent() { return projected(bar->getTangent()); }
const Matrix& PlaneStressRebarMaterial::getInitialTangent() { return projected(bar->getInitialTangent()); }

int PlaneStressRebarMaterial::revertToStart() {
    strain.Zero();
    return bar->revertToStart();
}

NDMaterial* PlaneStressRebarMaterial::getCopy() { return new PlaneStressRebarMaterial(getTag(), *bar, angle); }

double PlaneStressRebarMaterial::getEnergyDensity_SE_Incr() { return SE = bar->getFiberEnergyDensity_SE_Incr(); }
double PlaneStressRebarMaterial::getEnergyDensity_PF_Incr() { return PF = bar->getFiberEnergyDensity_PF_Incr(); }
double PlaneStressRebarMaterial::getEnergyDensity_PD_Incr() { return PD = bar->getFiberEnergyDensity_PD_Incr(); }
double PlaneStressRebarMaterial::getEnergyDensity_IW_Incr() { return IW = bar->getFiberEnergyDensity_IW_Incr(); }

// ---------------------------------------------------------------- restart record

int PlaneStressRebarMaterial::sendSelf(int commitTag, Channel& channel) {
    ID idData(3);
    Vector vecData(1);
    idData(0) = getTag();
    part_records::enterTags(channel, *bar, idData, 1);
    int result = channel.sendID(getDbTag(), commitTag, idData);
    if (result < 0) {
        std::cerr << "PlaneStressRebarMaterial::sendSelf - failed to send idData\n";
        return result;
    }
    vecData(0) = angle;
    result += channel.sendVector(getDbTag(), commitTag, vecData);
    if (result < 0) {
        std::cerr << "PlaneStressRebarMaterial::sendSelf - failed to send vecData\n";
        return result;
    }
    result += bar->sendSelf(commitTag, channel);
    if (result < 0) {
        std::cerr << "PlaneStressRebarMaterial::sendSelf - failed to send rebar material\n";
        return result;
    }
    return result;
}

// A uniaxial class the broker cannot make fails the read (-1) instead of
// ending the program; the material then holds no bar and must not be used.
int PlaneStressRebarMaterial::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    ID idData(3);
    Vector vecData(1);
    int result = channel.receiveID(getDbTag(), commitTag, idData);
    if (result < 0 || idData.size() != 3) {
        std::cerr << "PlaneStressRebarMaterial::receiveSelf() - failed to receive idData\n";
        return result < 0 ? result : -1;
    }
    setTag(idData(0));
    if (!part_records::ensureClass(bar, idData(1),
                                   [&broker](int tag) { return broker.getNewUniaxialMaterial(tag); })) {
        std::cerr << "PlaneStressRebarMaterial::receiveSelf -- failed to create new UniaxialMaterial for rebar "
                     "fiber\n";
        return -1;
    }
    bar->setDbTag(idData(2));
    result += channel.receiveVector(getDbTag(), commitTag, vecData);
    if (result < 0) {
        std::cerr << "PlaneStressRebarMaterial::sendSelf() - failed to receive vecData\n";
        return result;
    }
    setAngle(vecData(0));
    result += bar->receiveSelf(commitTag, channel, broker);
    if (result < 0) {
        std::cerr << "PlaneStressRebarMaterial::receiveSelf() - theMat failed to receiveSelf\n";
        return result;
    }
    return result;
}

VESK_REGISTER(NDMaterial, PlaneStressRebarMaterial, 44);
