#include "materials/uniaxial/SeriesMaterial.h"

#include <cmath>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

VESK_REGISTER(UniaxialMaterial, SeriesMaterial, 12);

SeriesMaterial::SeriesMaterial(int tag) : UniaxialMaterial(tag, classTag) {}

SeriesMaterial::SeriesMaterial() : UniaxialMaterial(0, classTag) {}

std::unique_ptr<SeriesMaterial> SeriesMaterial::create(int tag, int n, UniaxialMaterial* const* materials,
                                                       int passLimit, double tolerance) {
    if (passLimit < 1) {
        std::cerr << "SeriesMaterial::SeriesMaterial -- the pass limit " << passLimit << " is below 1\n";
        return nullptr;
    }
    if (n > 0 && materials == nullptr) {
        std::cerr << "SeriesMaterial::SeriesMaterial -- null uniaxial material array passed\n";
        return nullptr;
    }
    std::unique_ptr<SeriesMaterial> made(new SeriesMaterial(tag));
    int failed = 0;
    if (!made->components.copyFrom(n, materials, [](UniaxialMaterial& m) { return m.getCopy(); }, failed)) {
        std::cerr << "SeriesMaterial::SeriesMaterial -- failed to get copy of material: " << failed << "\n";
        return nullptr;
    }
    made->passLimit = passLimit;
    made->tolerance = tolerance;
    made->local.assign(made->components.size(), Local{});
    return made;
}

double SeriesMaterial::invert(double x) {
    if (std::fabs(x) > 1.0e-12) return 1.0 / x;
    return x < 0.0 ? -1.0e12 : 1.0e12;
}

// The chain's stress predicted from the last trial tangent stays fixed over
// the passes; each pass moves every component's strain by its flexibility
// times its stress residual (once the chain has a last pass to go on from),
// and the chain's residual strain gives the correction of the last pass.
int SeriesMaterial::setTrialStrain(double strain, double) {
    double dv = strain - trial.strain;
    trial.strain = strain;
    double dq = trial.tangent * dv;
    trial.stress += dq;

    const int n = components.size();
    lastPasses = 0;
    for (int pass = 0; pass < passLimit; ++pass) {
        double f = 0.0, vr = 0.0;
        for (int i = 0; i < n; ++i) {
            Local& c = local[i];
            if (correct) c.strain += c.flexibility * (trial.stress - c.stress);
            UniaxialMaterial& m = components[i];
            m.setTrialStrain(c.strain, 0.0);
            c.stress = m.getStress();
            c.flexibility = invert(m.getTangent());
            f += c.flexibility;
            vr += c.strain + c.flexibility * (trial.stress - c.stress);
        }
        trial.tangent = invert(f);
        dv = trial.strain - vr;
        dq = trial.tangent * dv;
        lastPasses = pass + 1;
        if (tolerance > std::fabs(dv * dq)) break;
    }
    trial.stress += dq;
    correct = true;
    return 0;
}

// Springs in series: k = k1 k2 / (k1 + k2), component after component.
double SeriesMaterial::getInitialTangent() {
    if (components.size() == 0) return 0.0;
    double k = components[0].getInitialTangent();
    for (int i = 1; i < components.size(); ++i) {
        const double ki = components[i].getInitialTangent();
        const double s = k + ki;
        if (s == 0.0) return 0.0;
        k = k * ki / s;
    }
    return k;
}

int SeriesMaterial::commitState() {
    committed = trial;
    int result = 0;
    for (int i = 0; i < components.size(); ++i) result += components[i].commitState();
    return result;
}

int SeriesMaterial::revertToLastCommit() {
    trial = committed;
    int result = 0;
    for (int i = 0; i < components.size(); ++i) {
        UniaxialMaterial& m = components[i];
        result += m.revertToLastCommit();
        local[i] = {m.getStrain(), m.getStress(), invert(m.getTangent())};
    }
    correct = false;
    return result;
}

// The trial values and the correction flag stay as they are.
int SeriesMaterial::revertToStart() {
    committed = {};
    int result = 0;
    for (int i = 0; i < components.size(); ++i) {
        result += components[i].revertToStart();
        local[i] = {};
    }
    return result;
}

UniaxialMaterial* SeriesMaterial::getCopy() {
    std::unique_ptr<SeriesMaterial> copy(new SeriesMaterial(getTag()));
    int failed = 0;
    if (!copy->components.copyFrom(components, [](UniaxialMaterial& m) { return m.getCopy(); }, failed)) {
        std::cerr << "SeriesMaterial::SeriesMaterial -- failed to get copy of material: " << failed << "\n";
        return nullptr;
    }
    copy->passLimit = passLimit;
    copy->tolerance = tolerance;
    copy->correct = correct;
    copy->committed = committed;
    copy->local = local;
    return copy.release();
}

void SeriesMaterial::Print(std::ostream& s, int) {
    s << "\nSeriesMaterial, tag: " << getTag() << "\n";
    s << "\tUniaxial Componenets" << "\n";
    for (int i = 0; i < components.size(); ++i) s << "\t\tUniaxial Material, tag: " << components[i].getTag() << "\n";
}

// ---------------------------------------------------------------- restart record
// Vector (tag, n, correction flag, pass limit, tolerance); ID of 2n (class
// tag of each component, then the database tag of each); Vector of the
// chain's state (trial strain, stress and tangent, the committed three, then
// strain, stress and flexibility of each component); then every component's
// record in order. The state makes a restored chain go on from where the
// written one was.

namespace {
constexpr int headSize = 5;
constexpr int chainEntries = 6;

Vector& sendHead() {
    thread_local Vector data(headSize);
    return data;
}
Vector& receiveHead() {
    thread_local Vector data(headSize);
    return data;
}
}  // namespace

int SeriesMaterial::sendSelf(int commitTag, Channel& channel) {
    const int n = components.size();
    Vector& head = sendHead();
    head(0) = getTag();
    head(1) = n;
    head(2) = correct ? 1.0 : 0.0;
    head(3) = passLimit;
    head(4) = tolerance;
    int result = channel.sendVector(getDbTag(), commitTag, head);
    if (result < 0) {
        std::cerr << "SeriesMaterial::sendSelf -- failed to send data Vector\n";
        return result;
    }
    ID table(2 * n);
    components.enterTags(channel, table, 0, n);
    result = channel.sendID(getDbTag(), commitTag, table);
    if (result < 0) {
        std::cerr << "SeriesMaterial::sendSelf -- failed to send classTags ID\n";
        return result;
    }
    Vector state(chainEntries + 3 * n);
    const double chain[chainEntries] = {trial.strain,     trial.stress,     trial.tangent,
                                        committed.strain, committed.stress, committed.tangent};
    for (int k = 0; k < chainEntries; ++k) state(k) = chain[k];
    for (int i = 0; i < n; ++i) {
        state(chainEntries + 3 * i) = local[i].strain;
        state(chainEntries + 3 * i + 1) = local[i].stress;
        state(chainEntries + 3 * i + 2) = local[i].flexibility;
    }
    result = channel.sendVector(getDbTag(), commitTag, state);
    if (result < 0) {
        std::cerr << "SeriesMaterial::sendSelf -- failed to send state Vector\n";
        return result;
    }
    int failed = 0;
    result = components.sendAll(commitTag, channel, failed);
    if (result < 0) std::cerr << "SeriesMaterial::sendSelf -- failed to send UniaxialMaterial: " << failed << "\n";
    return result;
}

int SeriesMaterial::refuse(int code) {
    components.clear();
    local.clear();
    return code;
}

// A record whose count is negative or more than the rest of the file holds,
// whose pass limit is below 1, or whose table does not match its count is
// refused with a message and a negative answer, as is a component class the
// broker cannot make; the chain is then left without components.
int SeriesMaterial::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    Vector& head = receiveHead();
    int result = channel.receiveVector(getDbTag(), commitTag, head);
    if (result < 0) {
        std::cerr << "SeriesMaterial::receiveSelf -- failed to receive data Vector\n";
        return result;
    }
    setTag(static_cast<int>(head(0)));
    const double count = head(1);
    const int limit = head(3) >= 1.0 && head(3) <= 2.0e9 ? static_cast<int>(head(3)) : 0;
    if (limit < 1) {
        std::cerr << "SeriesMaterial::receiveSelf -- the record's pass limit " << head(3) << " is below 1\n";
        return refuse(-1);
    }
    if (!(count >= 0.0 && count <= 1.0e8) || !channel.canHoldDoubles(3, static_cast<std::int64_t>(count))) {
        std::cerr << "SeriesMaterial::receiveSelf -- the record's component count " << count
                  << " does not fit the file\n";
        return refuse(-1);
    }
    correct = head(2) == 1.0;
    passLimit = limit;
    tolerance = head(4);
    const int n = static_cast<int>(count);

    ID table(2 * n);
    result = channel.receiveID(getDbTag(), commitTag, table);
    if (result < 0 || table.size() != 2 * n) {
        std::cerr << "SeriesMaterial::receiveSelf -- failed to receive classTags ID\n";
        return refuse(result < 0 ? result : -1);
    }
    Vector state(chainEntries + 3 * n);
    result = channel.receiveVector(getDbTag(), commitTag, state);
    if (result < 0) {
        std::cerr << "SeriesMaterial::receiveSelf -- failed to receive state Vector\n";
        return refuse(result);
    }
    trial = {state(0), state(1), state(2)};
    committed = {state(3), state(4), state(5)};
    local.resize(n);
    for (int i = 0; i < n; ++i)
        local[i] = {state(chainEntries + 3 * i), state(chainEntries + 3 * i + 1), state(chainEntries + 3 * i + 2)};

    int failed = 0;
    switch (components.readAll(n, table, 0, n, commitTag, channel, broker,
                               [&broker](int tag) { return broker.getNewUniaxialMaterial(tag); }, result, failed)) {
    case part_records::PartRead::NotMade:
        std::cerr << "SeriesMaterial::receiveSelf -- failed to get a newUniaxialMaterial\n";
        return refuse(-1);
    case part_records::PartRead::Failed:
        std::cerr << "SeriesMaterial::receiveSelf -- failed to receive UniaxialMaterial: " << failed << "\n";
        return refuse(result);
    case part_records::PartRead::Read: break;
    }
    return 0;
}
