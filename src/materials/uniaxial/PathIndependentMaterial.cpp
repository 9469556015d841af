#include "materials/uniaxial/PathIndependentMaterial.h"

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/PartRecords.h"
#include "numerics/ID.h"

VESK_REGISTER(UniaxialMaterial, PathIndependentMaterial, 11);

PathIndependentMaterial::PathIndependentMaterial(int tag, std::unique_ptr<UniaxialMaterial> wrapped)
    : UniaxialWrapper(tag, classTag, std::move(wrapped)) {}

PathIndependentMaterial::PathIndependentMaterial() : UniaxialWrapper(0, classTag, nullptr) {}

std::unique_ptr<PathIndependentMaterial> PathIndependentMaterial::create(int tag, UniaxialMaterial& material) {
    auto copy = copyOf(material, "PathIndependentMaterial::PathIndependentMaterial -- failed to get copy of material\n");
    if (!copy) return nullptr;
    return std::unique_ptr<PathIndependentMaterial>(new PathIndependentMaterial(tag, std::move(copy)));
}

UniaxialMaterial* PathIndependentMaterial::getCopy() { return create(getTag(), *wrapped).release(); }

void PathIndependentMaterial::Print(std::ostream& s, int) {
    s << "PathIndependentMaterial tag: " << getTag() << "\n";
    s << "\tmaterial: " << wrapped->getTag() << "\n";
}

// ---------------------------------------------------------------- restart record
// ID (wrapped class tag, wrapped database tag, tag), then the wrapped
// material's record.

namespace {
ID& sendIds() {
    thread_local ID data(3);
    return data;
}
ID& receiveIds() {
    thread_local ID data(3);
    return data;
}
}  // namespace

int PathIndependentMaterial::sendSelf(int commitTag, Channel& channel) {
    ID& ids = sendIds();
    ids.resize(3);
    part_records::enterTags(channel, *wrapped, ids, 0);
    ids(2) = getTag();
    const int result = channel.sendID(getDbTag(), commitTag, ids);
    if (result < 0) {
        std::cerr << "PathIndependentMaterial::sendSelf -- could not send ID\n";
        return result;
    }
    const int sent = wrapped->sendSelf(commitTag, channel);
    if (sent < 0) std::cerr << "PathIndependentMaterial::sendSelf -- could not send UniaxialMaterial\n";
    return sent;
}

// A wrapped material of another class than the record's is made anew
// through the broker; a class the broker does not know fails the read (-1).
int PathIndependentMaterial::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    ID& ids = receiveIds();
    int result = channel.receiveID(getDbTag(), commitTag, ids);
    if (result < 0 || ids.size() != 3) {
        std::cerr << "PathIndependentMaterial::receiveSelf -- could not receive ID\n";
        return result < 0 ? result : -1;
    }
    setTag(ids(2));
    const bool hadOne = wrapped != nullptr;
    int read = 0;
    switch (part_records::readPart(wrapped, ids(0), ids(1), commitTag, channel, broker,
                                   [&broker](int tag) { return broker.getNewUniaxialMaterial(tag); }, read)) {
    case part_records::PartRead::NotMade:
        std::cerr << (hadOne ? "PathIndependentMaterial::receiveSelf -- could not get a UniaxialMaterial\n"
                             : " PathIndependentMaterial::receiveSelf -- could not get a UniaxialMaterial\n");
        return -1;
    case part_records::PartRead::Failed:
    case part_records::PartRead::Read: break;
    }
    result += read;
    if (result < 0) std::cerr << "PathIndependentMaterial::receiveSelf -- could not receive UniaxialMaterial\n";
    return result;
}
