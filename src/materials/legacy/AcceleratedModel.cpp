/*
 * Keeps the committed and trial state for models that supply only their own integration and
 * internal variables. A trial strain is reduced to an increment from the committed strain,
 * integrate fills the trial fields, and publish copies these into the older tensor types that the
 * getters return. Whatever changes the trial fields must therefore be followed by publish.
 */
#include "materials/legacy/AcceleratedModel.h"

#include <cstring>
#include <iostream>

#include "materials/elastoplastic/LinearIsotropic3D_EL.h"

using elastoplastic::Tensor2;
using elastoplastic::Tensor4;

namespace legacy {
Tensor4 isotropicElasticity(double E, double v) {
    Tensor4 Ee;
    elastoplastic::isotropicStiffness(v * E / ((1.0 + v) * (1.0 - 2.0 * v)), E / (2.0 * (1.0 + v)), Ee);
    return Ee;
}

Tensor2 hydrostatic(double value) {
    Tensor2 t;
    for (int i : {0, 4, 8}) t[i] = value;
    return t;
}

Tensor2 toTensor2(const nDarray& t) {
    Tensor2 out;
    // The older tensors count from 1 and the result is row-major from 0: entry (2, 3) goes to
    // out[5].
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[3 * i + j] = t.cval(i + 1, j + 1);
    return out;
}
}  // namespace legacy

// The start stress is only stored here. revertToStart puts it into the state, and it calls pure
// virtual methods, which a base constructor must not do.
AcceleratedModelBase::AcceleratedModelBase(int tag, int classTag, double E, double v, double rho, double p0,
                                           const Tensor2& initialStress, const Search& search)
    : NDMaterial(tag, classTag), E(E), v(v), rho(rho), p0(p0), searchConstants(search), sigStart(initialStress) {}

void AcceleratedModelBase::publish() {
    stressT = stresstensor(sigT.v);
    strainT = straintensor(epsT.v);
    plasticT = straintensor(epT.v);
    tangentT = ZQtensor(4, def_dim_4, &tangent(0, 0));
}

int AcceleratedModelBase::setTrialStrain(const ZQtensor& strain) {
    // With a committed strain of 0.001, a total of 0.003 is integrated as 0.002.
    const Tensor2 d = legacy::toTensor2(strain) - epsC;
    const int result = integrate(d);
    // On failure integrate has already put the trial state back, so the strain is left alone too.
    if (result == 0) epsT = epsC + d;
    publish();
    return result;
}

int AcceleratedModelBase::setTrialStrainIncr(const ZQtensor& increment) {
    const Tensor2 d = legacy::toTensor2(increment);
    const int result = integrate(d);
    if (result == 0) epsT = epsC + d;
    publish();
    return result;
}

int AcceleratedModelBase::commitState() {
    sigC = sigT;
    epsC = epsT;
    epC = epT;
    // Committing changes no trial value, so the published tensors stay valid without another
    // publish.
    committedTangent = tangent;
    commitInternal();
    return 0;
}

int AcceleratedModelBase::revertToLastCommit() {
    sigT = sigC;
    epsT = epsC;
    epT = epC;
    tangent = committedTangent;
    revertInternal();
    publish();
    return 0;
}

int AcceleratedModelBase::revertToStart() {
    sigC = sigT = sigStart;
    epsC = epsT = epC = epT = Tensor2{};
    // The internal variables are reset first, so that initialTangent finds them at their start
    // values.
    startInternal();
    tangent = committedTangent = initialTangent();
    publish();
    return 0;
}

NDMaterial* AcceleratedModelBase::getCopy(const char* kind) {
    if (getCopyOrder(kind) == 0) {
        std::cout << copyMessage() << (kind ? kind : "") << "\n";
        return nullptr;
    }
    return getCopy();
}

int AcceleratedModelBase::getCopyOrder(const char* kind) const {
    // The null test must come before strcmp, which needs a valid string.
    return kind && std::strcmp(kind, "ThreeDimensional") == 0 ? 6 : 0;
}

int AcceleratedModelBase::sendSelf(int, Channel&) {
    std::cerr << className() << "::sendSelf - the material keeps no restart record" << std::endl;
    return -1;
}

int AcceleratedModelBase::receiveSelf(int, Channel&, FEM_ObjectBroker&) {
    std::cerr << className() << "::receiveSelf - the material keeps no restart record" << std::endl;
    return -1;
}

void AcceleratedModelBase::Print(std::ostream& s, int) {
    s << className() << "\n\tTag: " << getTag() << "\n\tE: " << E << "\n\tv: " << v << "\n\trho: " << rho
      << "\n\tinitial confining stress: " << p0 << "\n\tmaximum root iterations: " << searchConstants.maxRootIterations
      << "\n\troot tolerance: " << searchConstants.rootTolerance
      << "\n\tyield tolerance: " << searchConstants.yieldTolerance << std::endl;
}
