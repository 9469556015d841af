#include "materials/uniaxial/UniaxialMaterial.h"

#include <iostream>

#include "domain/FEM_ObjectBroker.h"
#include "materials/uniaxial/CableMaterial.h"
#include "materials/uniaxial/Concrete02.h"
#include "materials/uniaxial/ENTMaterial.h"
#include "materials/uniaxial/EPPGapMaterial.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/ElasticPPMaterial.h"
#include "materials/uniaxial/HardeningMaterial.h"
#include "materials/uniaxial/HystereticMaterial.h"
#include "materials/uniaxial/MinMaxMaterial.h"
#include "materials/uniaxial/ParallelMaterial.h"
#include "materials/uniaxial/PathIndependentMaterial.h"
#include "materials/uniaxial/SeriesMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "materials/uniaxial/Steel02.h"
#include "materials/uniaxial/ViscousMaterial.h"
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
    return static_cast<UniaxialMaterial*>(found);
}

void OPS_clearAllUniaxialMaterial() { theUniaxialMaterialObjects().clearAll(true); }

// ---------------------------------------------------------------- object broker

// Every class of this folder that reads a restart record: the broker makes
// an empty one from its class tag. Kept here, in the file that every user of
// a uniaxial material links, so that the entries exist whenever the
// interface does.
namespace {
template <class M>
bool enter() {
    return BrokerEntries<UniaxialMaterial>::add(M::classTag, []() -> UniaxialMaterial* { return new M(); });
}
const bool registered = enter<ElasticMaterial>() && enter<ElasticPPMaterial>() && enter<Steel01>() &&
                        enter<HardeningMaterial>() && enter<HystereticMaterial>() && enter<EPPGapMaterial>() &&
                        enter<ViscousMaterial>() && enter<CableMaterial>() && enter<ENTMaterial>() &&
                        enter<Steel02>() && enter<Concrete02>() && enter<ParallelMaterial>() &&
                        enter<PathIndependentMaterial>() && enter<SeriesMaterial>() && enter<MinMaxMaterial>();
}  // namespace
