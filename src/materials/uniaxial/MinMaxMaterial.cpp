#include "materials/uniaxial/MinMaxMaterial.h"

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/PartRecords.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

VESK_REGISTER(UniaxialMaterial, MinMaxMaterial, 16);

MinMaxMaterial::MinMaxMaterial(int tag, std::unique_ptr<UniaxialMaterial> wrapped, double minStrain,
                               double maxStrain)
    : UniaxialWrapper(tag, classTag, std::move(wrapped)), minStrain(minStrain), maxStrain(maxStrain) {}

MinMaxMaterial::MinMaxMaterial() : UniaxialWrapper(0, classTag, nullptr) {}

std::unique_ptr<MinMaxMaterial> MinMaxMaterial::create(int tag, UniaxialMaterial& material, double minStrain,
                                                       double maxStrain) {
    auto copy = copyOf(material, "MinMaxMaterial::MinMaxMaterial -- failed to get copy of material\n");
    if (!copy) return nullptr;
    return std::unique_ptr<MinMaxMaterial>(new MinMaxMaterial(tag, std::move(copy), minStrain, maxStrain));
}

// A strain that is not a number fails neither comparison and reaches the
// wrapped material.
int MinMaxMaterial::setTrialStrain(double strain, double strainRate) {
    if (failedCommitted) return 0;
    if (strain >= maxStrain || strain <= minStrain) {
        failedTrial = true;
        return 0;
    }
    failedTrial = false;
    return wrapped->setTrialStrain(strain, strainRate);
}

double MinMaxMaterial::getStress() { return failedTrial ? 0.0 : wrapped->getStress(); }
double MinMaxMaterial::getTangent() {
    return failedTrial ? 1.0e-8 * wrapped->getInitialTangent() : wrapped->getTangent();
}
double MinMaxMaterial::getDampTangent() { return failedTrial ? 0.0 : wrapped->getDampTangent(); }

int MinMaxMaterial::commitState() {
    failedCommitted = failedTrial;
    return failedCommitted ? 0 : wrapped->commitState();
}

int MinMaxMaterial::revertToLastCommit() { return failedCommitted ? 0 : wrapped->revertToLastCommit(); }

int MinMaxMaterial::revertToStart() {
    failedTrial = failedCommitted = false;
    return wrapped->revertToStart();
}

UniaxialMaterial* MinMaxMaterial::getCopy() {
    auto copy = create(getTag(), *wrapped, minStrain, maxStrain);
    if (!copy) return nullptr;
    copy->failedTrial = failedTrial;
    copy->failedCommitted = failedCommitted;
    return copy.release();
}

void MinMaxMaterial::Print(std::ostream& s, int) {
    s << "MinMaxMaterial tag: " << getTag() << "\n";
    s << "\tMaterial: " << wrapped->getTag() << "\n";
    s << "\tMin strain: " << minStrain << "\n";
    s << "\tMax strain: " << maxStrain << "\n";
}

// ---------------------------------------------------------------- restart record
// ID (tag, wrapped class tag, wrapped database tag); Vector (lower bound,
// upper bound, 1 when failed for good); then the wrapped material's record.

namespace {
ID& sendIds() {
    thread_local ID data(3);
    return data;
}
Vector& sendValues() {
    thread_local Vector data(3);
    return data;
}
ID& receiveIds() {
    thread_local ID data(3);
    return data;
}
Vector& receiveValues() {
    thread_local Vector data(3);
    return data;
}
}  // namespace

int MinMaxMaterial::sendSelf(int commitTag, Channel& channel) {
    ID& ids = sendIds();
    ids.resize(3);
    ids(0) = getTag();
    part_records::enterTags(channel, *wrapped, ids, 1);
    if (channel.sendID(getDbTag(), commitTag, ids) < 0) {
        std::cerr << "MinMaxMaterial::sendSelf() - failed to send the ID\n";
        return -1;
    }
    Vector& values = sendValues();
    values(0) = minStrain;
    values(1) = maxStrain;
    values(2) = failedCommitted ? 1.0 : 0.0;
    if (channel.sendVector(getDbTag(), commitTag, values) < 0) {
        std::cerr << "MinMaxMaterial::sendSelf() - failed to send the Vector\n";
        return -2;
    }
    if (wrapped->sendSelf(commitTag, channel) < 0) {
        std::cerr << "MinMaxMaterial::sendSelf() - failed to send the Material\n";
        return -3;
    }
    return 0;
}

// A wrapped material of another class than the record's is made anew
// through the broker, like an absent one.
int MinMaxMaterial::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    ID& ids = receiveIds();
    if (channel.receiveID(getDbTag(), commitTag, ids) < 0 || ids.size() != 3) {
        std::cerr << "MinMaxMaterial::receiveSelf() - failed to get the ID\n";
        return -1;
    }
    setTag(ids(0));
    const int wrappedClass = ids(1), wrappedDb = ids(2);
    if (!part_records::ensureClass(wrapped, wrappedClass,
                                   [&broker](int tag) { return broker.getNewUniaxialMaterial(tag); })) {
        std::cerr << "MinMaxMaterial::receiveSelf() - failed to create Material with classTag " << wrappedClass
                  << "\n";
        return -2;
    }
    wrapped->setDbTag(wrappedDb);
    Vector& values = receiveValues();
    if (channel.receiveVector(getDbTag(), commitTag, values) < 0) {
        std::cerr << "MinMaxMaterial::receiveSelf() - failed to get the Vector\n";
        return -3;
    }
    minStrain = values(0);
    maxStrain = values(1);
    failedTrial = failedCommitted = values(2) == 1.0;
    if (wrapped->receiveSelf(commitTag, channel, broker) < 0) {
        std::cerr << "MinMaxMaterial::receiveSelf() - failed to get the Material\n";
        return -4;
    }
    return 0;
}
