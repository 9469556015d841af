#include "materials/new_template/MaterialParameter.h"

#include <iostream>

#include "domain/Channel.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

MaterialParameter::MaterialParameter(const double* constants, int nConstants, const double* scalars, int nScalars,
                                     const Tensor2* tensors, int nTensors)
    : MovableObject(classTag) {
    if (nConstants > 0) constants_.assign(constants, constants + nConstants);
    if (nScalars > 0) scalars_.assign(scalars, scalars + nScalars);
    if (nTensors > 0) tensors_.assign(tensors, tensors + nTensors);
    committedScalars_ = scalars_;
    committedTensors_ = tensors_;
}

MaterialParameter::MaterialParameter(const double* constants, int nConstants, const Tensor2* tensors, int nTensors)
    : MaterialParameter(constants, nConstants, nullptr, 0, tensors, nTensors) {}

void MaterialParameter::fail(const char* message) const {
    if (!failed_) std::cerr << message << std::endl;
    failed_ = true;
}

double MaterialParameter::getMaterial_Constant(int i) const {
    if (i < 0 || i >= getNum_Material_Constant()) {
        fail("Error! MaterialParameter::getMaterial_Constant - Invalid index of material constants. ");
        return 0.0;
    }
    return constants_[i];
}

double MaterialParameter::getInternal_Scalar(int i) const {
    if (i < 0 || i >= getNum_Internal_Scalar()) {
        fail("Error! MaterialParameter::getInternal_Scalar - Invalid index of internal scalars. ");
        return 0.0;
    }
    return scalars_[i];
}

const MaterialParameter::Tensor2& MaterialParameter::getInternal_Tensor(int i) const {
    static const Tensor2 zero{};
    if (i < 0 || i >= getNum_Internal_Tensor()) {
        fail("Error! MaterialParameter::getInternal_Tensor - Invalid index of internal tensors. ");
        return zero;
    }
    return tensors_[i];
}

int MaterialParameter::setMaterial_Constant(int i, double v) {
    if (i < 0 || i >= getNum_Material_Constant()) {
        std::cerr << "Error! MaterialParameter::setMaterial_Constant - Invalid index of material constants. "
                  << std::endl;
        return 1;
    }
    constants_[i] = v;
    return 0;
}

int MaterialParameter::setInternal_Scalar(int i, double v) {
    if (i < 0 || i >= getNum_Internal_Scalar()) {
        fail("Error! MaterialParameter::setInternal_Scalar - Invalid index of internal scalars. ");
        return 1;
    }
    scalars_[i] = v;
    return 0;
}

int MaterialParameter::setInternal_Tensor(int i, const Tensor2& t) {
    if (i < 0 || i >= getNum_Internal_Tensor()) {
        fail("Error! MaterialParameter::setInternal_Tensor - Invalid index of internal tensors. ");
        return 1;
    }
    tensors_[i] = t;
    return 0;
}

void MaterialParameter::commit() {
    committedScalars_ = scalars_;
    committedTensors_ = tensors_;
}

void MaterialParameter::revert() {
    scalars_ = committedScalars_;
    tensors_ = committedTensors_;
}

// Record: an ID (constants, scalars, tensors), then one Vector of the
// constants, the current and committed scalars, and 18 values per tensor
// (current, then committed).
int MaterialParameter::sendSelf(int commitTag, Channel& channel) {
    ID idData(3);
    idData(0) = getNum_Material_Constant();
    idData(1) = getNum_Internal_Scalar();
    idData(2) = getNum_Internal_Tensor();
    if (channel.sendID(getDbTag(), commitTag, idData) < 0) {
        std::cerr << "MaterialParameter::sendSelf -- failed to send ID\n";
        return -1;
    }
    const int nc = idData(0), ns = idData(1), nt = idData(2);
    Vector data(nc + 2 * ns + 18 * nt);
    int k = 0;
    for (double c : constants_) data(k++) = c;
    for (int i = 0; i < ns; ++i) data(k++) = scalars_[i];
    for (int i = 0; i < ns; ++i) data(k++) = committedScalars_[i];
    for (int i = 0; i < nt; ++i) {
        for (int j = 0; j < 9; ++j) data(k++) = tensors_[i][j];
        for (int j = 0; j < 9; ++j) data(k++) = committedTensors_[i][j];
    }
    if (data.size() > 0 && channel.sendVector(getDbTag(), commitTag, data) < 0) {
        std::cerr << "MaterialParameter::sendSelf -- failed to send Vector Material_Constant\n";
        return -1;
    }
    return 0;
}

int MaterialParameter::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    ID idData(3);
    if (channel.receiveID(getDbTag(), commitTag, idData) < 0) {
        std::cerr << "MaterialParameter::receiveSelf -- failed to recv ID\n";
        return -1;
    }
    const int nc = idData(0), ns = idData(1), nt = idData(2);
    if (nc < 0 || ns < 0 || nt < 0 || nc > 1000 || ns > 1000 || nt > 1000) {
        std::cerr << "MaterialParameter::receiveSelf -- failed to recv ID\n";
        return -1;
    }
    Vector data(nc + 2 * ns + 18 * nt);
    if (data.size() > 0 && channel.receiveVector(getDbTag(), commitTag, data) < 0) {
        std::cerr << "MaterialParameter::receiveSelf -- failed to recv Material_Constant\n";
        return -1;
    }
    int k = 0;
    constants_.assign(nc, 0.0);
    scalars_.assign(ns, 0.0);
    committedScalars_.assign(ns, 0.0);
    tensors_.assign(nt, Tensor2{});
    committedTensors_.assign(nt, Tensor2{});
    for (int i = 0; i < nc; ++i) constants_[i] = data(k++);
    for (int i = 0; i < ns; ++i) scalars_[i] = data(k++);
    for (int i = 0; i < ns; ++i) committedScalars_[i] = data(k++);
    for (int i = 0; i < nt; ++i) {
        for (int j = 0; j < 9; ++j) tensors_[i][j] = data(k++);
        for (int j = 0; j < 9; ++j) committedTensors_[i][j] = data(k++);
    }
    return 0;
}
