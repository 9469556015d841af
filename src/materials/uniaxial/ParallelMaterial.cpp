#include "materials/uniaxial/ParallelMaterial.h"

#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "numerics/ID.h"

VESK_REGISTER(UniaxialMaterial, ParallelMaterial, 3);

ParallelMaterial::ParallelMaterial(int tag) : UniaxialMaterial(tag, classTag) {}

ParallelMaterial::ParallelMaterial() : UniaxialMaterial(0, classTag) {}

std::unique_ptr<ParallelMaterial> ParallelMaterial::create(int tag, int n, UniaxialMaterial* const* materials) {
    std::unique_ptr<ParallelMaterial> made(new ParallelMaterial(tag));
    int failed = 0;
    if (n > 0 && materials == nullptr) {
        std::cerr << "ParallelMaterial::ParallelMaterial -- null uniaxial material array passed\n";
        return nullptr;
    }
    if (!made->components.copyFrom(n, materials, [](UniaxialMaterial& m) { return m.getCopy(); }, failed)) {
        std::cerr << "ParallelMaterial::ParallelMaterial -- failed to get copy of material: " << failed << "\n";
        return nullptr;
    }
    return made;
}

int ParallelMaterial::setTrialStrain(double newStrain, double newRate) {
    strain = newStrain;
    strainRate = newRate;
    for (int i = 0; i < components.size(); ++i) components[i].setTrialStrain(strain, strainRate);
    return 0;
}

template <class Operation>
double ParallelMaterial::sum(Operation operation) {
    double total = 0.0;
    for (int i = 0; i < components.size(); ++i) total += operation(components[i]);
    return total;
}

double ParallelMaterial::getStress() {
    return sum([](UniaxialMaterial& m) { return m.getStress(); });
}
double ParallelMaterial::getTangent() {
    return sum([](UniaxialMaterial& m) { return m.getTangent(); });
}
double ParallelMaterial::getInitialTangent() {
    return sum([](UniaxialMaterial& m) { return m.getInitialTangent(); });
}
double ParallelMaterial::getDampTangent() {
    return sum([](UniaxialMaterial& m) { return m.getDampTangent(); });
}

// The operation on every component in order; a component that answers
// non-zero is reported and the loop goes on.
template <class Operation>
int ParallelMaterial::eachWarning(Operation operation, const char* first, const char* second) {
    for (int i = 0; i < components.size(); ++i)
        if (operation(components[i]) != 0) std::cerr << first << second;
    return 0;
}

int ParallelMaterial::commitState() {
    return eachWarning([](UniaxialMaterial& m) { return m.commitState(); },
                       "WARNING ParallelMaterial::commitState() ", "MaterialModel failed to commitState():");
}

int ParallelMaterial::revertToLastCommit() {
    return eachWarning([](UniaxialMaterial& m) { return m.revertToLastCommit(); },
                       "WARNING ParallelMaterial::revertToLastCommit() ",
                       "MaterialModel failed to revertToLastCommit():");
}

int ParallelMaterial::revertToStart() {
    strain = strainRate = 0.0;
    return eachWarning([](UniaxialMaterial& m) { return m.revertToStart(); },
                       "WARNING ParallelMaterial::revertToStart() ", "MaterialModel failed to revertToStart():");
}

UniaxialMaterial* ParallelMaterial::getCopy() {
    std::unique_ptr<ParallelMaterial> copy(new ParallelMaterial(getTag()));
    int failed = 0;
    if (!copy->components.copyFrom(components, [](UniaxialMaterial& m) { return m.getCopy(); }, failed)) {
        std::cerr << "ParallelMaterial::ParallelMaterial -- failed to get copy of material: " << failed << "\n";
        return nullptr;
    }
    copy->strain = strain;
    copy->strainRate = strainRate;
    return copy.release();
}

void ParallelMaterial::Print(std::ostream& s, int flag) {
    s << "Parallel tag: " << getTag() << "\n";
    for (int i = 0; i < components.size(); ++i) {
        s << " ";
        components[i].Print(s, flag);
    }
}

// ---------------------------------------------------------------- restart record
// ID (tag, n, 0); ID of 2n (class tag of each component, then the database
// tag of each); then every component's record in order.

namespace {
ID& sendHead() {
    thread_local ID data(3);
    return data;
}
ID& receiveHead() {
    thread_local ID data(3);
    return data;
}
}  // namespace

// A component whose record fails to go out stops the write with its answer.
int ParallelMaterial::sendSelf(int commitTag, Channel& channel) {
    const int n = components.size();
    ID& head = sendHead();
    head.resize(3);
    head(0) = getTag();
    head(1) = n;
    head(2) = 0;
    int result = channel.sendID(getDbTag(), commitTag, head);
    if (result < 0) {
        std::cerr << "ParallelMaterial::sendSelf() - failed to send data\n";
        return result;
    }
    ID table(2 * n);
    components.enterTags(channel, table, 0, n);
    result = channel.sendID(getDbTag(), commitTag, table);
    if (result < 0) {
        std::cerr << "ParallelMaterial::sendSelf() - failed to send data\n";
        return result;
    }
    int failed = 0;
    result = components.sendAll(commitTag, channel, failed);
    if (result < 0) std::cerr << "ParallelMaterial::sendSelf() - failed to send component " << failed << "\n";
    return result;
}

// A count the rest of the record cannot hold, a table that does not match
// it, a component class the broker cannot make or a component record that
// fails: a message and a negative answer, and no components are left.
int ParallelMaterial::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    ID& head = receiveHead();
    int result = channel.receiveID(getDbTag(), commitTag, head);
    if (result < 0 || head.size() != 3) {
        std::cerr << "ParallelMaterial::receiveSelf() - failed to send data\n";
        return result < 0 ? result : -1;
    }
    setTag(head(0));
    const int n = head(1);
    if (n < 0 || !channel.canHold(8 * static_cast<std::uint64_t>(n))) {
        std::cerr << "ParallelMaterial::receiveSelf() - the record's component count " << n
                  << " does not fit the file\n";
        components.clear();
        return -1;
    }
    ID table(2 * n);
    result = channel.receiveID(getDbTag(), commitTag, table);
    if (result < 0 || table.size() != 2 * n) {
        std::cerr << "ParallelMaterial::receiveSelf() - failed to send data\n";
        components.clear();
        return result < 0 ? result : -1;
    }
    int failed = 0;
    switch (components.readAll(n, table, 0, n, commitTag, channel, broker,
                               [&broker](int tag) { return broker.getNewUniaxialMaterial(tag); }, result, failed)) {
    case part_records::PartRead::NotMade:
        std::cerr << "FATAL ParallelMaterial::receiveSelf() " << " could not get a UniaxialMaterial \n";
        return -1;
    case part_records::PartRead::Failed:
        std::cerr << "ParallelMaterial::receiveSelf() - failed to receive component " << failed << "\n";
        return result;
    case part_records::PartRead::Read: break;
    }
    return 0;
}
