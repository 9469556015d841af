/*
 * Supplies the fallback behaviour behind the single-precision material interface, together with
 * the storage for its integration settings. A fallback reports the operation on the error stream
 * and hands back a neutral value, so a caller learns of the gap in code from a -1 or a null
 * pointer, while a zero tensor or 0.0 looks like an ordinary result. The setter for the settings
 * is handed to the Domain during static initialisation; a later call through that pointer checks
 * the method code and then overwrites the one shared settings object.
 */
#include "materials/nd/NDMaterialST.h"

#include <iostream>

#include "domain/Domain.h"

namespace {

// The messages of the operations a model does not give.
void responsibility(const char* operation) {
    std::cerr << "NDMaterialST::" << operation << "    -- subclass responsibility\n";
}
void responsability(const char* operation) {
    std::cerr << "NDMaterialST::" << operation << " -> Subclass responsibility" << std::endl;
}

// The integration-algorithm commands reach the settings through the Domain,
// which cannot see the materials library.
const bool registeredWithDomain = [] {
    // The lambda runs while the namespace-scope constant is initialised, and the bool exists to
    // give that call an initialiser to run in. Removing the constant as unused would also remove
    // the registration.
    Domain::setIntegrationMethodSetterST(&NDMaterialST::set_constitutive_integration_method);
    return true;
}();

}  // namespace

NDMaterialST::NDMaterialST(int tag, int classTag) : Material(tag, classTag) {}
NDMaterialST::NDMaterialST() : Material(0, 0) {}

int NDMaterialST::getObjectSize() { return 40; }

void NDMaterialST::Print(std::ostream&, int) { responsability("Print"); }

// The function-local static outlives any caller, so the defaults can return a reference to it
// without dangling. It is shared by the tensor defaults below and is const because a change would
// show through every one of them.
const NDMaterialST::Strain& NDMaterialST::zeroTensor() {
    static const Strain zero{};
    return zero;
}

// Returned by value, so there is no shared object behind it. getInitialTangent calls this method
// unless overridden, so a model that gives neither reports getTangent for both.
NDMaterialST::Voigt NDMaterialST::getTangent() const {
    std::cerr << "NDMaterialST::getTangent -- subclass responsibility\n";
    return {};
}

int NDMaterialST::setTrialStrain(const Strain&) {
    std::cerr << "NDMaterialST::setTrialStrain(const tensor2<float,3,3>  &v) -- subclass responsibility\n";
    return -1;
}
int NDMaterialST::setTrialStrain(const Strain&, const Strain&) {
    std::cerr << "NDMaterialST::setTrialStrain(const tensor2<float,3,3>  &v, const tensor2<float,3,3>  &r) -- "
                 "subclass responsibility\n";
    return -1;
}
int NDMaterialST::setTrialStrainIncr(const Strain&) {
    std::cerr << "NDMaterialST::setTrialStrainIncr(const tensor2<float,3,3>  &v) -- subclass responsibility\n";
    return -1;
}
int NDMaterialST::setTrialStrainIncr(const Strain&, const Strain&) {
    std::cerr << "NDMaterialST::setTrialStrainIncr(const tensor2<float,3,3>  &v, const tensor2<float,3,3>  &r) -- "
                 "subclass responsibility\n";
    return -1;
}

// The # operator turns the method name into the text of the message, so the name in the report
// cannot drift from the method defined. The macros are undefined after the list to keep them local
// to it.
#define VESK_ST_TENSOR_DEFAULT(name)                     \
    const NDMaterialST::Strain& NDMaterialST::name() const { \
        responsibility(#name);                           \
        return zeroTensor();                             \
    }
#define VESK_ST_SCALAR_DEFAULT(name)   \
    double NDMaterialST::name() const { \
        responsibility(#name);          \
        return 0.0;                     \
    }
VESK_ST_TENSOR_DEFAULT(getStressTensor)
VESK_ST_TENSOR_DEFAULT(getStrainTensor)
VESK_ST_TENSOR_DEFAULT(getPlasticStrainTensor)
VESK_ST_TENSOR_DEFAULT(getBackStress)
VESK_ST_TENSOR_DEFAULT(getAvgStressTensor)
VESK_ST_TENSOR_DEFAULT(getIncrStrainTensor)
VESK_ST_TENSOR_DEFAULT(getIncrPlasticStrainTensor)
VESK_ST_TENSOR_DEFAULT(getAvgBackStress)
VESK_ST_TENSOR_DEFAULT(getIncrBackStress)
VESK_ST_SCALAR_DEFAULT(passLinearH_k)
VESK_ST_SCALAR_DEFAULT(passLinearH_alpha)
VESK_ST_SCALAR_DEFAULT(passAF_ha)
VESK_ST_SCALAR_DEFAULT(getLinearH_k)
VESK_ST_SCALAR_DEFAULT(getLinearH_alpha)
VESK_ST_SCALAR_DEFAULT(getAF_ha)
VESK_ST_SCALAR_DEFAULT(getYieldRadius)
VESK_ST_SCALAR_DEFAULT(getAvgYieldRadius)
VESK_ST_SCALAR_DEFAULT(getIncrYieldRadius)
#undef VESK_ST_TENSOR_DEFAULT
#undef VESK_ST_SCALAR_DEFAULT

void NDMaterialST::setStressTensor(const Strain&) { responsability("setStressTensor"); }

int NDMaterialST::commitState() {
    responsability("commitState");
    return -1;
}
int NDMaterialST::revertToLastCommit() {
    responsability("revertToLastCommit");
    return -1;
}
int NDMaterialST::revertToStart() {
    responsability("revertToStart");
    return -1;
}
// The null result must be checked before use: an element that asks for one copy per Gauss point
// gets no object from a model without its own getCopy.
NDMaterialST* NDMaterialST::getCopy() const {
    responsability("getCopy");
    return nullptr;
}
const char* NDMaterialST::getType() const {
    responsability("getType");
    return nullptr;
}
int NDMaterialST::sendSelf(int, Channel&) {
    responsability("sendSelf");
    return -1;
}
int NDMaterialST::receiveSelf(int, Channel&, FEM_ObjectBroker&) {
    responsability("receiveSelf");
    return -1;
}
void NDMaterialST::zeroStrain() { responsability("zeroStrain"); }

// Built on the first call, so it can be used during static initialisation whatever the order of
// the source files. The reference is writable, and a change made through it skips the method check
// below.
IntegrationSettings& NDMaterialST::integrationSettings() {
    static IntegrationSettings settings;
    return settings;
}

bool NDMaterialST::set_constitutive_integration_method(int method, double f_tol, double stress_tol,
                                                       int max_iterations, double subincrement, int ls_max_iter,
                                                       double ls_beta, double ls_eta) {
    // The cast folds both bounds into one comparison: a method of -1 becomes the largest unsigned
    // value and fails just as 6 does, while 0 to 5 pass. The test comes before the assignment so
    // that a refused call leaves the old settings whole.
    if (static_cast<unsigned>(method) > static_cast<unsigned>(IntegrationSettings::kLastMethod)) {
        std::cerr << "NDMaterialST::set_constitutive_integration_method - Unknown constitutive_integration_method\n";
        return false;
    }
    // The values are matched to the members by position, so this list must follow the member order
    // of IntegrationSettings. Apart from the method, they are stored as given, with no range
    // check.
    integrationSettings() = {method, f_tol, stress_tol, max_iterations, subincrement, ls_max_iter, ls_beta, ls_eta};
    return true;
}
