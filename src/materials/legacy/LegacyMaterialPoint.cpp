/*
 * Wraps a material of the older interface so that code written for the index-notation interface
 * can drive it. Strain calls convert the argument, pass it to the held material and return its
 * status unchanged; commit and revert calls pass straight through. Each of them then runs refresh,
 * which converts the material's stress, strains and tangent into members, so the getters return
 * references to cached values that are current only after such a call.
 */
#include "materials/legacy/LegacyMaterialPoint.h"

#include <iostream>

#include "tensors/TensorConversions.h"

LegacyMaterialPoint::LegacyMaterialPoint(NDMaterial* material)
    : NDMaterialLT(material->getTag(), material->getClassTag()),
      point(0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, nullptr) {
    // MatPoint3D's constructor would copy the material, so the point starts empty and Initialize
    // hands over `material` itself.
    point.Initialize(0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, material);
    refresh();
}

void LegacyMaterialPoint::refresh() {
    stress = tensor_conversions::toDTensor2(material().getStressTensor());
    strain = tensor_conversions::toDTensor2(material().getStrainTensor());
    plasticStrain = tensor_conversions::toDTensor2(material().getPlasticStrainTensor());
    tangent = tensor_conversions::toDTensor4(material().getTangentTensor());
}

int LegacyMaterialPoint::setTrialStrainIncr(const DTensor2& increment) {
    const int result = material().setTrialStrainIncr(straintensor(tensor_conversions::toZQtensor(increment)));
    refresh();
    return result;
}

int LegacyMaterialPoint::setTrialStrain(const DTensor2& total) {
    const int result = material().setTrialStrain(straintensor(tensor_conversions::toZQtensor(total)));
    refresh();
    return result;
}

int LegacyMaterialPoint::commitState() {
    const int result = material().commitState();
    refresh();
    return result;
}

int LegacyMaterialPoint::revertToLastCommit() {
    const int result = material().revertToLastCommit();
    refresh();
    return result;
}

int LegacyMaterialPoint::revertToStart() {
    const int result = material().revertToStart();
    refresh();
    return result;
}

NDMaterialLT* LegacyMaterialPoint::getCopy() const {
    NDMaterial* copy = point.getNDMat()->getCopy();
    // The constructor dereferences its argument, so a failed copy is answered with null here.
    if (!copy) return nullptr;
    return new LegacyMaterialPoint(copy);
}

int LegacyMaterialPoint::sendSelf(int, Channel&) {
    std::cerr << "VariableNodeBrick: the materials of its Gauss points keep no restart record" << std::endl;
    return -1;
}

int LegacyMaterialPoint::receiveSelf(int, Channel&, FEM_ObjectBroker&) {
    std::cerr << "VariableNodeBrick: the materials of its Gauss points keep no restart record" << std::endl;
    return -1;
}
