#include "materials/uniaxial/ParallelMaterial.h"

#include <cstdint>
#include <iostream>
#include <string>

#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "numerics/ID.h"

VESK_REGISTER(UniaxialMaterial, ParallelMaterial, 3);

ParallelMaterial::ParallelMaterial(int tag) : Recorded(tag, classTag) {}

ParallelMaterial::ParallelMaterial() : Recorded(0, classTag) {}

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

// A component whose record fails to go out stops the write with its answer.
// A count the rest of the record cannot hold, a table that does not match
// it, a component class the broker cannot make or a component record that
// fails: a message and a negative answer. The components are read into new
// copies, and a record refused or cut short changes nothing.
void ParallelMaterial::record(RecordIO& r) {
    const bool out = r.sending();
    // (sic: the reader has always said "send")
    const char* failed = out ? "ParallelMaterial::sendSelf() - failed to send data\n"
                             : "ParallelMaterial::receiveSelf() - failed to send data\n";
    int tag = getTag(), n = components.size(), reserved = 0;
    r.failingWith(failed).ints(tag, n, reserved);
    if (!r.ok()) return;
    if (!out && (n < 0 || !r.channel().canHold(8 * static_cast<std::uint64_t>(n)))) {
        const std::string why =
            "ParallelMaterial::receiveSelf() - the record's component count " + std::to_string(n) +
            " does not fit the file\n";
        r.refuse(why.c_str());
        return;
    }
    ID table(2 * n);
    if (out) components.enterTags(r.channel(), table, 0, n);
    r.id(table);
    if (!r.ok()) return;
    if (table.size() != 2 * n) {
        r.refuse(failed);
        return;
    }
    OwnedParts<UniaxialMaterial> read;
    components.record(
        r, read, n, table, 0, n,
        [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewUniaxialMaterial(classTag); },
        [out](int i) {
            return std::string(out ? "ParallelMaterial::sendSelf() - failed to send component "
                                   : "ParallelMaterial::receiveSelf() - failed to receive component ") +
                   std::to_string(i) + "\n";
        },
        [](int) { return std::string("FATAL ParallelMaterial::receiveSelf()  could not get a UniaxialMaterial \n"); });
    if (out || !r.ok()) return;
    setTag(tag);
    components = std::move(read);
}
