/*
 * Supplies the fallback behaviour of the Cosserat material interface, so that a material need
 * override just the operations it supports. A fallback reports its name on std::cerr and gives
 * back a failure code, a null pointer or a shared zero object, and the run goes on. Callers
 * therefore have to look at the result themselves. The integration settings kept here are one set
 * for the whole process, changed together by a single setter.
 */
#include "materials/cosserat/Cosserat3DMaterial.h"

#include <iostream>

// Constant and shared by all materials, so a fallback getter can return a reference that outlives
// the call. They are smaller than real answers: three entries or 3x3, where a general vector has
// 18 values and a tangent is 18x18.
const DTensor2 Cosserat3DMaterial::errTensor(3, 3, 0.0);
const DTensor2 Cosserat3DMaterial::errTensor2(3, 3, 0.0);
const DTensor2 Cosserat3DMaterial::errstraintensor(3, 3, 0.0);
const DTensor1 Cosserat3DMaterial::errVector(3, 0.0);

int Cosserat3DMaterial::constitutive_integration_method = 0;
int Cosserat3DMaterial::n_max_iterations = 0;
double Cosserat3DMaterial::f_relative_tol = -1.0;
double Cosserat3DMaterial::stress_relative_tol = -1.0;
double Cosserat3DMaterial::allowed_subincrement = 0.01;

namespace {
// The default of an operation a material does not provide.
int missing(const char* what) {
    std::cerr << "Cosserat3DMaterial::" << what << " -- subclass responsibility\n";
    return -1;
}
// Same answer as missing(), but std::endl also flushes. Fallbacks that return no int discard the
// -1.
int missingLine(const char* what) {
    std::cerr << "Cosserat3DMaterial::" << what << " -> Subclass responsibility" << std::endl;
    return -1;
}
}  // namespace

Cosserat3DMaterial::Cosserat3DMaterial(int tag, int classTag) : Material(tag, classTag) {}
Cosserat3DMaterial::Cosserat3DMaterial() : Material(0, 0) {}

// The message goes to std::cerr; the stream given by the caller receives nothing.
void Cosserat3DMaterial::Print(std::ostream&, int) { missingLine("Print"); }

int Cosserat3DMaterial::set_constitutive_integration_method(int method, double f_tol, double stress_tol,
                                                            int n_max, double subincrement) {
    // Checked before the first assignment, so a refusal leaves all five settings as they were. The
    // tolerances, iteration limit and subincrement are taken as given. Success is 1 here, unlike
    // the strain setters, where 0 means success.
    if (method < 0 || method > 4) {
        std::cerr << "Cosserat3DMaterial::set_constitutive_integration_method - Unknown "
                     "constitutive_integration_method"
                  << std::endl;
        return 0;
    }
    constitutive_integration_method = method;
    f_relative_tol = f_tol;
    stress_relative_tol = stress_tol;
    n_max_iterations = n_max;
    allowed_subincrement = subincrement;
    return 1;
}

// A derived class that declares one overload of a name hides the others for calls through its own
// type; calls through this base still reach them.
int Cosserat3DMaterial::setTrialStrain(const DTensor1&) { return missing("setTrialStrain(const DTensor1 &v)"); }
int Cosserat3DMaterial::setTrialStrain(const DTensor1&, const DTensor1&) {
    return missing("setTrialStrain(const DTensor1 &v, const DTensor1 &r)");
}
int Cosserat3DMaterial::setTrialStrainIncr(const DTensor1&) {
    return missing("setTrialStrainIncr(const DTensor1 &v)");
}
int Cosserat3DMaterial::setTrialStrainIncr(const DTensor1&, const DTensor1&) {
    return missing("setTrialStrainIncr(const DTensor1 &v, const DTensor1 &r)");
}
int Cosserat3DMaterial::setTrialStrain(const DTensor2&) { return missing("setTrialStrain(const DTensor2  &v)"); }
int Cosserat3DMaterial::setTrialStrain(const DTensor2&, const DTensor2&) {
    return missing("setTrialStrain(const DTensor2  &v, const DTensor2  &r)");
}
int Cosserat3DMaterial::setTrialStrainIncr(const DTensor2&) {
    return missing("setTrialStrainIncr(const DTensor2  &v)");
}
int Cosserat3DMaterial::setTrialStrainIncr(const DTensor2&, const DTensor2&) {
    return missing("setTrialStrainIncr(const DTensor2  &v, const DTensor2  &r)");
}

const DTensor2& Cosserat3DMaterial::getTangent() {
    missing("getTangent");
    return errTensor2;
}
// getCommittedStress comes here too unless overridden, so its message also names getStress.
const DTensor1& Cosserat3DMaterial::getStress() {
    missing("getStress");
    return errVector;
}
const DTensor1& Cosserat3DMaterial::getStrain() {
    missing("getStrain");
    return errVector;
}
const DTensor2& Cosserat3DMaterial::getStressTensor() {
    missing("getStressTensor   ");
    return errTensor;
}
const DTensor2& Cosserat3DMaterial::getStrainTensor() {
    missing("getStrainTensor   ");
    return errstraintensor;
}
const DTensor2& Cosserat3DMaterial::getPlasticStrainTensor() {
    missing("getPlasticStrainTensor   ");
    return errstraintensor;
}
void Cosserat3DMaterial::setStressTensor(DTensor2&) { missingLine("setStressTensor"); }
int Cosserat3DMaterial::commitState() { return missingLine("commitState"); }
int Cosserat3DMaterial::revertToLastCommit() { return missingLine("revertToLastCommit"); }
int Cosserat3DMaterial::revertToStart() { return missingLine("revertToStart"); }
// Null means no copy was made; a holder has to test for it before use.
Cosserat3DMaterial* Cosserat3DMaterial::getCopy() {
    missingLine("getCopy");
    return nullptr;
}
// The null result must not be streamed or turned into a std::string.
const char* Cosserat3DMaterial::getType() const {
    missingLine("getType");
    return nullptr;
}
int Cosserat3DMaterial::sendSelf(int, Channel&) { return missingLine("sendSelf"); }
int Cosserat3DMaterial::receiveSelf(int, Channel&, FEM_ObjectBroker&) { return missingLine("receiveSelf"); }
void Cosserat3DMaterial::zeroStrain() { missingLine("zeroStrain"); }

void Cosserat3DMaterial::tangentBlocks(double (&force)[81], double (&twist)[81]) const {
    missing("getTangent");
    // Clears both blocks so that an element adding them up meets zeros, not uninitialised memory.
    for (int n = 0; n < 81; ++n) force[n] = twist[n] = 0.0;
}
