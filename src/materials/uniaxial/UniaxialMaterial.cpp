/*
 * Supplies the fallback behaviour of a uniaxial material and a tag-keyed registry for the whole
 * process. setTrial chains the virtual trial and the two getters, so a class that overrides those
 * needs no setTrial of its own. The registry functions share one container, which owns a material
 * once its add has succeeded.
 */
#include "materials/uniaxial/UniaxialMaterial.h"

#include <iostream>

#include "numerics/MapOfTaggedObjects.h"

int UniaxialMaterial::setTrialStrain(double, double) { return 0; }

int UniaxialMaterial::trialFailed(int result) {
    std::cerr << "UniaxialMaterial::setTrial() - material failed in setTrialStrain()\n";
    return result;
}

int UniaxialMaterial::setTrial(double strain, double& stress, double& tangent, double strainRate) {
    const int result = setTrialStrain(strain, strainRate);
    if (result != 0) return trialFailed(result);
    stress = getStress();
    tangent = getTangent();
    return 0;
}

double UniaxialMaterial::getInitialTangent() {
    std::cerr << "UniaxialMaterial::getInitialTangent() -- this mehtod \n"
              << " is not implemented for the selected material. \n";
    return 0.0;
}

namespace {
std::vector<double> probabilisticOnly() {
    std::cerr << "Derived class responsibility!! This function is used for probabilistic material!" << std::endl;
    return {};
}
}  // namespace

std::vector<double> UniaxialMaterial::getTangent(int) { return probabilisticOnly(); }
std::vector<double> UniaxialMaterial::getInitialTangent(int) { return probabilisticOnly(); }
std::vector<double> UniaxialMaterial::getStrain(int) { return probabilisticOnly(); }
std::vector<double> UniaxialMaterial::getStress(int) { return probabilisticOnly(); }

// ---------------------------------------------------------------- registry

namespace {
// Built on first use, so a call made during another file's static initialisation still finds a
// constructed container.
MapOfTaggedObjects& theUniaxialMaterialObjects() {
    static MapOfTaggedObjects objects;
    return objects;
}
}  // namespace

bool OPS_addUniaxialMaterial(UniaxialMaterial* material) {
    return theUniaxialMaterialObjects().addComponent(material);
}

UniaxialMaterial* OPS_getUniaxialMaterial(int tag) {
    TaggedObject* found = theUniaxialMaterialObjects().getComponentPtr(tag);
    if (found == nullptr) {
        std::cerr << "UniaxialMaterial *getUniaxialMaterial(int tag) - none found with tag: " << tag << "\n";
        return nullptr;
    }
    // The downcast is unchecked; it holds because only this file reaches the container and
    // OPS_addUniaxialMaterial puts in nothing but UniaxialMaterial pointers.
    return static_cast<UniaxialMaterial*>(found);
}

// Pointers handed out earlier by OPS_getUniaxialMaterial dangle after this.
void OPS_clearAllUniaxialMaterial() { theUniaxialMaterialObjects().clearAll(true); }
