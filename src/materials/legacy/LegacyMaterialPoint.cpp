#include "materials/legacy/LegacyMaterialPoint.h"

#include <iostream>

#include "tensors/TensorConversions.h"

LegacyMaterialPoint::LegacyMaterialPoint(NDMaterial* material)
    : NDMaterialLT(material->getTag(), material->getClassTag()), inner(material) {
    refresh();
}

void LegacyMaterialPoint::refresh() {
    stress = tensor_conversions::toDTensor2(inner->getStressTensor());
    strain = tensor_conversions::toDTensor2(inner->getStrainTensor());
    plasticStrain = tensor_conversions::toDTensor2(inner->getPlasticStrainTensor());
    tangent = tensor_conversions::toDTensor4(inner->getTangentTensor());
}

int LegacyMaterialPoint::setTrialStrainIncr(const DTensor2& increment) {
    const int result = inner->setTrialStrainIncr(straintensor(tensor_conversions::toZQtensor(increment)));
    refresh();
    return result;
}

int LegacyMaterialPoint::setTrialStrain(const DTensor2& total) {
    const int result = inner->setTrialStrain(straintensor(tensor_conversions::toZQtensor(total)));
    refresh();
    return result;
}

int LegacyMaterialPoint::commitState() {
    const int result = inner->commitState();
    refresh();
    return result;
}

int LegacyMaterialPoint::revertToLastCommit() {
    const int result = inner->revertToLastCommit();
    refresh();
    return result;
}

int LegacyMaterialPoint::revertToStart() {
    const int result = inner->revertToStart();
    refresh();
    return result;
}

NDMaterialLT* LegacyMaterialPoint::getCopy() const {
    NDMaterial* copy = inner->getCopy();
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
