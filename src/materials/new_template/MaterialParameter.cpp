/*
 * Gives bounds-checked access to the numbers of one material and copies whole sets of internal
 * variables between current and committed. The checked reads and the writes of internal variables
 * report a bad index through fail, whose flag stays up until clearFailure, so a caller can
 * integrate first and ask failed() afterwards. The restart record runs through one function in
 * both directions, and a reader assigns its members only after the counts and the values have both
 * arrived.
 */
#include "materials/new_template/MaterialParameter.h"

#include <algorithm>
#include <iostream>

MaterialParameter::MaterialParameter(const double* constants, int nConstants, const double* scalars, int nScalars,
                                     const Tensor2* tensors, int nTensors)
    : Recorded(classTag) {
    // The count guards the pointer: the constructor without scalars passes nullptr with 0, and
    // that pointer is then not touched.
    if (nConstants > 0) constants_.assign(constants, constants + nConstants);
    if (nScalars > 0) scalars_.assign(scalars, scalars + nScalars);
    if (nTensors > 0) tensors_.assign(tensors, tensors + nTensors);
    // Both copies start equal, so a revert before the first commit gives back the initial values.
    committedScalars_ = scalars_;
    committedTensors_ = tensors_;
}

MaterialParameter::MaterialParameter(const double* constants, int nConstants, const Tensor2* tensors, int nTensors)
    : MaterialParameter(constants, nConstants, nullptr, 0, tensors, nTensors) {}

void MaterialParameter::fail(const char* message) const {
    // One integration can read the same bad index many times; only the first failure after a clear
    // prints.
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
    // The function returns a reference, so the zero tensor has to outlive the call.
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

void MaterialParameter::record(RecordIO& r) {
    const bool out = r.sending();
    int nc = getNum_Material_Constant(), ns = getNum_Internal_Scalar(), nt = getNum_Internal_Tensor();
    const char* noCounts =
        out ? "MaterialParameter::sendSelf -- failed to send ID\n" : "MaterialParameter::receiveSelf -- failed to recv ID\n";
    r.failingWith(noCounts).ints(nc, ns, nt);
    if (!r.ok()) return;
    // Counts that were read are bounded before they size the buffer, which then holds at most 1000
    // + 2 * 1000 + 18 * 1000 = 21000 values.
    if (!out && (nc < 0 || ns < 0 || nt < 0 || nc > 1000 || ns > 1000 || nt > 1000)) {
        r.refuse(noCounts);
        return;
    }
    // Scalars count twice and tensors 2 * 9 times, for current and committed: one constant, one
    // scalar and two tensors take 1 + 2 + 36 = 39 values.
    std::vector<double> data(nc + 2 * ns + 18 * nt);
    if (out) {
        auto at = data.begin();
        at = std::copy(constants_.begin(), constants_.end(), at);
        at = std::copy(scalars_.begin(), scalars_.begin() + ns, at);
        at = std::copy(committedScalars_.begin(), committedScalars_.begin() + ns, at);
        for (int i = 0; i < nt; ++i) {
            at = std::copy(tensors_[i].v, tensors_[i].v + 9, at);
            at = std::copy(committedTensors_[i].v, committedTensors_[i].v + 9, at);
        }
    }
    // An empty store sends no Vector.
    if (!data.empty())
        r.failingWith(out ? "MaterialParameter::sendSelf -- failed to send Vector Material_Constant\n"
                          : "MaterialParameter::receiveSelf -- failed to recv Material_Constant\n")
            .doubles(Wrap::no, RecordIO::span(data));
    // A sender ends here. A reader has changed no member up to this point, and the assignments
    // below take the values in the order the sender copied them.
    if (out || !r.ok()) return;
    auto at = data.cbegin();
    constants_.assign(at, at + nc);
    at += nc;
    scalars_.assign(at, at + ns);
    at += ns;
    committedScalars_.assign(at, at + ns);
    at += ns;
    tensors_.assign(nt, Tensor2{});
    committedTensors_.assign(nt, Tensor2{});
    for (int i = 0; i < nt; ++i) {
        std::copy(at, at + 9, tensors_[i].v);
        std::copy(at + 9, at + 18, committedTensors_[i].v);
        at += 18;
    }
}
