/*
 * Supplies the fallback behaviour of the material interface, which reports the operation's name on
 * std::cerr and lets the caller carry on. Setters pass through refused, so a caller that checks
 * the return code sees the failure. Getters hand out references to static objects shared by all
 * materials, so those references outlive any one material, but the zeros look like real results
 * and only the message tells them apart.
 */
#include "materials/nd/NDMaterial.h"

#include <iostream>

// One entry each, not six: code that loops over strain components must not index these fallbacks.
Matrix NDMaterial::errMatrix(1, 1);
Vector NDMaterial::errVector(1);
ZQtensor NDMaterial::errTensor(2, def_dim_2, 0.0);
stresstensor NDMaterial::errstresstensor(0.0);
// Serves the strain, the plastic strain, F, C and Fp alike, so a value written into it would show
// up in all five answers.
straintensor NDMaterial::errstraintensor(0.0);

void NDMaterial::subclassResponsibility(const char* operation) {
    std::cerr << "NDMaterial::" << operation << " -- subclass responsibility\n";
}

int NDMaterial::refused(const char* operation) {
    subclassResponsibility(operation);
    return -1;
}

// Each overload refuses by itself and none forwards to another, so a subclass overrides every form
// it accepts. The vector and tensor forms print the same name, and the message does not tell which
// was called.
int NDMaterial::setTrialStrain(const Vector&) { return refused("setTrialStrain"); }
int NDMaterial::setTrialStrain(const Vector&, const Vector&) { return refused("setTrialStrain"); }
int NDMaterial::setTrialStrainIncr(const Vector&) { return refused("setTrialStrainIncr"); }
int NDMaterial::setTrialStrainIncr(const Vector&, const Vector&) { return refused("setTrialStrainIncr"); }
int NDMaterial::setTrialStrain(const ZQtensor&) { return refused("setTrialStrain"); }
int NDMaterial::setTrialStrain(const ZQtensor&, const ZQtensor&) { return refused("setTrialStrain"); }
int NDMaterial::setTrialStrainIncr(const ZQtensor&) { return refused("setTrialStrainIncr"); }
int NDMaterial::setTrialStrainIncr(const ZQtensor&, const ZQtensor&) { return refused("setTrialStrainIncr"); }
int NDMaterial::setTrialF(const straintensor&) { return refused("setTrialF"); }
int NDMaterial::setTrialFIncr(const straintensor&) { return refused("setTrialFIncr"); }
int NDMaterial::setTrialC(const straintensor&) { return refused("setTrialC"); }
int NDMaterial::setTrialCIncr(const straintensor&) { return refused("setTrialCIncr"); }

// The default getInitialTangent comes here too, so its message names getTangent.
const Matrix& NDMaterial::getTangent() {
    subclassResponsibility("getTangent");
    return errMatrix;
}

const Vector& NDMaterial::getStress() {
    subclassResponsibility("getStress");
    return errVector;
}

const Vector& NDMaterial::getStrain() {
    subclassResponsibility("getStrain");
    return errVector;
}

const Vector& NDMaterial::getPlasticStrain() {
    subclassResponsibility("getPlasticStrain");
    return errVector;
}

const ZQtensor& NDMaterial::getTangentTensor() {
    subclassResponsibility("getTangentTensor");
    return errTensor;
}

const stresstensor& NDMaterial::getStressTensor() {
    subclassResponsibility("getStressTensor");
    return errstresstensor;
}

const straintensor& NDMaterial::getStrainTensor() {
    subclassResponsibility("getStrainTensor");
    return errstraintensor;
}

const straintensor& NDMaterial::getPlasticStrainTensor() {
    subclassResponsibility("getPlasticStrainTensor");
    return errstraintensor;
}

const stresstensor& NDMaterial::getPK1StressTensor() {
    subclassResponsibility("getPK1StressTensor");
    return errstresstensor;
}

const stresstensor& NDMaterial::getCauchyStressTensor() {
    subclassResponsibility("getCauchyStressTensor");
    return errstresstensor;
}

// The fallback is zero, not the identity that an undeformed body has, so its determinant is 0 and
// it cannot be inverted.
const straintensor& NDMaterial::getF() {
    subclassResponsibility("getF");
    return errstraintensor;
}

const straintensor& NDMaterial::getC() {
    subclassResponsibility("getC");
    return errstraintensor;
}

const straintensor& NDMaterial::getFp() {
    subclassResponsibility("getFp");
    return errstraintensor;
}

// Unlike the other fallbacks this one prints nothing, so a material without damage can be asked at
// every output step.
const Vector& NDMaterial::getDamageIndices() {
    static const Vector zeroVector(2);
    return zeroVector;
}

// A zero increment leaves a running energy sum unchanged, so the message is the one sign that this
// share is missing.
double NDMaterial::getEnergyDensity_SE_Incr() {
    subclassResponsibility("getEnergyDensity_SE_Incr");
    return 0.0;
}

double NDMaterial::getEnergyDensity_PF_Incr() {
    subclassResponsibility("getEnergyDensity_PF_Incr");
    return 0.0;
}

double NDMaterial::getEnergyDensity_PD_Incr() {
    subclassResponsibility("getEnergyDensity_PD_Incr");
    return 0.0;
}

double NDMaterial::getEnergyDensity_IW_Incr() {
    subclassResponsibility("getEnergyDensity_IW_Incr");
    return 0.0;
}
