#include "materials/nd/NDMaterialLT.h"

#include <iostream>

#include "domain/Domain.h"

int NDMaterialLT::constitutive_integration_method = 0;
double NDMaterialLT::f_relative_tol = -1.0;
double NDMaterialLT::stress_relative_tol = -1.0;
int NDMaterialLT::n_max_iterations = 0;
double NDMaterialLT::allowed_subincrement = 0.01;
int NDMaterialLT::line_search_max_iter = 0;
double NDMaterialLT::line_search_beta = 0.0;
double NDMaterialLT::line_search_eta = 0.0;

DTensor1 NDMaterialLT::errVector(3, 0.0);
DTensor2 NDMaterialLT::errTensor(3, 3, 0.0);
DTensor2 NDMaterialLT::errstraintensor(3, 3, 0.0);
DTensor2 NDMaterialLT::errTensor2(3, 3, 0.0);
DTensor4 NDMaterialLT::errTensor4(3, 3, 3, 3, 0.0);

namespace {
void say(const char* message) { std::cerr << message << std::endl; }
}  // namespace

NDMaterialLT::NDMaterialLT(int tag, int classTag) : Material(tag, classTag) {}
NDMaterialLT::NDMaterialLT() : Material(0, 0) {}

// The figure the elements add up for a material that keeps this default.
int NDMaterialLT::getObjectSize() { return 40; }

void NDMaterialLT::Print(std::ostream&, int) { say("NDMaterialLT::Print -> Subclass responsability"); }

double NDMaterialLT::getRho() const {
    say(" ERROR!! NDMaterialLT::getRho should never be called ! ");
    return 0.0;
}
double NDMaterialLT::getE() const {
    say(" ERROR!! NDMaterialLT::getE should never be called ! ");
    return 0.0;
}
double NDMaterialLT::getv() const {
    say(" ERROR!! NDMaterialLT::getv should never be called ! ");
    return 0.0;
}
double NDMaterialLT::getpsi() const {
    say(" ERROR!! NDMaterialLT::getpsi should never be called ! ");
    return 0.0;
}

int NDMaterialLT::setTrialStrain(const DTensor1&) {
    say("NDMaterialLT::setTrialStrain(const DTensor1 &v) -- subclass responsibility");
    return -1;
}
int NDMaterialLT::setTrialStrain(const DTensor1&, const DTensor1&) {
    say("NDMaterialLT::setTrialStrain(const DTensor1 &v, const DTensor1 &r) -- subclass responsibility");
    return -1;
}
int NDMaterialLT::setTrialStrainIncr(const DTensor1&) {
    say("NDMaterialLT::setTrialStrainIncr(const DTensor1 &v) -- subclass responsibility");
    return -1;
}
int NDMaterialLT::setTrialStrainIncr(const DTensor1&, const DTensor1&) {
    say("NDMaterialLT::setTrialStrainIncr(const DTensor1 &v, const DTensor1 &r) -- subclass responsibility");
    return -1;
}

const DTensor2& NDMaterialLT::getTangent() {
    say("NDMaterialLT::getTangent -- subclass responsibility");
    return errTensor2;
}
const DTensor2& NDMaterialLT::getInitialTangent() { return getTangent(); }

const DTensor1& NDMaterialLT::getStress() {
    say("NDMaterialLT::getStress -- subclass responsibility");
    return errVector;
}
const DTensor1& NDMaterialLT::getStrain() {
    say("NDMaterialLT::getStrain -- subclass responsibility");
    return errVector;
}
const DTensor1& NDMaterialLT::getCommittedStress() {
    say(" ERROR!! NDMaterialLT::getCommittedStress should never be called ! ");
    return getStress();
}
const DTensor1& NDMaterialLT::getCommittedStrain() {
    say(" ERROR!! NDMaterialLT::getCommittedStrain should never be called ! ");
    return getStrain();
}

int NDMaterialLT::setTrialStrain(const DTensor2&) {
    say("NDMaterialLT::setTrialStrain(const DTensor2  &v) -- subclass responsibility");
    return -1;
}
int NDMaterialLT::setTrialStrain(const DTensor2&, const DTensor2&) {
    say("NDMaterialLT::setTrialStrain(const DTensor2  &v, const DTensor2  &r) -- subclass responsibility");
    return -1;
}
int NDMaterialLT::setTrialStrainIncr(const DTensor2&) {
    say("NDMaterialLT::setTrialStrainIncr(const DTensor2  &v) -- subclass responsibility");
    return -1;
}
int NDMaterialLT::setTrialStrainIncr(const DTensor2&, const DTensor2&) {
    say("NDMaterialLT::setTrialStrainIncr(const DTensor2  &v, const DTensor2  &r) -- subclass responsibility");
    return -1;
}

const DTensor2& NDMaterialLT::getStressTensor() const {
    say("NDMaterialLT::getStressTensor    -- subclass responsibility");
    return errTensor;
}
const DTensor2& NDMaterialLT::getStrainTensor() const {
    say("NDMaterialLT::getStrainTensor    -- subclass responsibility");
    return errstraintensor;
}
const DTensor2& NDMaterialLT::getPlasticStrainTensor() const {
    say("NDMaterialLT::getPlasticStrainTensor    -- subclass responsibility");
    return errstraintensor;
}
const DTensor2& NDMaterialLT::getBackStress() const {
    say("NDMaterialLT::getBackStress    -- subclass responsibility");
    return errTensor;
}
double NDMaterialLT::getLinearH_k() const {
    say("NDMaterialLT::getLinearH_k    -- subclass responsibility");
    return 0.0;
}
double NDMaterialLT::getLinearH_alpha() const {
    say("NDMaterialLT::getLinearH_alpha    -- subclass responsibility");
    return 0.0;
}
double NDMaterialLT::getAF_ha() const {
    say("NDMaterialLT::getAF_ha    -- subclass responsibility");
    return 0.0;
}

void NDMaterialLT::setStressTensor(DTensor2&) { say("NDMaterialLT::setStressTensor -> Subclass responsability"); }
int NDMaterialLT::commitState() {
    say("NDMaterialLT::commitState -> Subclass responsability");
    return -1;
}
int NDMaterialLT::revertToLastCommit() {
    say("NDMaterialLT::revertToLastCommit -> Subclass responsability");
    return -1;
}
int NDMaterialLT::revertToStart() {
    say("NDMaterialLT::revertToStart -> Subclass responsability");
    return -1;
}
NDMaterialLT* NDMaterialLT::getCopy() {
    say("NDMaterialLT::getCopy -> Subclass responsability");
    return nullptr;
}
const char* NDMaterialLT::getType() const {
    say("NDMaterialLT::getType -> Subclass responsability");
    return nullptr;
}
int NDMaterialLT::sendSelf(int, Channel&) {
    say("NDMaterialLT::sendSelf -> Subclass responsability");
    return -1;
}
int NDMaterialLT::receiveSelf(int, Channel&, FEM_ObjectBroker&) {
    say("NDMaterialLT::receiveSelf -> Subclass responsability");
    return -1;
}
void NDMaterialLT::zeroStrain() { say("NDMaterialLT::zeroStrain -> Subclass responsability"); }

// The model's integration-method commands reach this family's settings
// through the Domain, which cannot see the materials library.
namespace {
const bool registeredWithDomain = [] {
    Domain::setIntegrationMethodSetterLT(&NDMaterialLT::set_constitutive_integration_method);
    return true;
}();
}  // namespace

bool NDMaterialLT::set_constitutive_integration_method(int method, double f_tol, double stress_tol,
                                                       int max_iterations, double subincrement,
                                                       int ls_max_iter, double ls_beta, double ls_eta) {
    if (static_cast<unsigned>(method) > 5u) {
        say("NDMaterialLT::set_constitutive_integration_method - Unknown constitutive_integration_method");
        return false;
    }
    constitutive_integration_method = method;
    f_relative_tol = f_tol;
    stress_relative_tol = stress_tol;
    n_max_iterations = max_iterations;
    allowed_subincrement = subincrement;
    line_search_max_iter = ls_max_iter;
    line_search_beta = ls_beta;
    line_search_eta = ls_eta;
    std::cout << "Setting set_constitutive_integration_method = " << method << std::endl;
    return true;
}
