#include "materials/uniaxial/SeriesMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "numerics/ID.h"

VESK_REGISTER(UniaxialMaterial, SeriesMaterial, 12);

SeriesMaterial::SeriesMaterial(int tag) : Recorded(tag, classTag) {}

SeriesMaterial::SeriesMaterial() : Recorded(0, classTag) {}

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
    s << "\tUniaxial Components" << "\n";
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
constexpr int chainEntries = 6;
}  // namespace

// A record whose count is negative or more than the rest of the file holds,
// whose pass limit is below 1, or whose table does not match its count is
// refused with a message and a negative answer, as is a component class the
// broker cannot make; the components are read into new copies, and a record
// refused or cut short changes nothing.
void SeriesMaterial::record(RecordIO& r) {
    const bool out = r.sending();
    int tag = getTag();
    double count = components.size(), correcting = correct ? 1.0 : 0.0, limit = passLimit, tol = tolerance;
    r.failingWith(out ? "SeriesMaterial::sendSelf -- failed to send data Vector\n"
                      : "SeriesMaterial::receiveSelf -- failed to receive data Vector\n")
        .doubles(Wrap::no, tag, count, correcting, limit, tol);
    if (!r.ok()) return;
    if (!out) {
        std::ostringstream why;
        if (!(limit >= 1.0 && limit <= 2.0e9))
            why << "SeriesMaterial::receiveSelf -- the record's pass limit " << limit << " is below 1\n";
        else if (!(count >= 0.0 && count <= 1.0e8) ||
                 !r.channel().canHoldDoubles(3, static_cast<std::int64_t>(count)))
            why << "SeriesMaterial::receiveSelf -- the record's component count " << count
                << " does not fit the file\n";
        if (!why.str().empty()) {
            r.refuse(why.str().c_str());
            return;
        }
    }
    const int n = static_cast<int>(count);
    const char* badTable = out ? "SeriesMaterial::sendSelf -- failed to send classTags ID\n"
                               : "SeriesMaterial::receiveSelf -- failed to receive classTags ID\n";
    ID table(2 * n);
    if (out) components.enterTags(r.channel(), table, 0, n);
    r.failingWith(badTable).id(table);
    if (!r.ok()) return;
    if (table.size() != 2 * n) {
        r.refuse(badTable);
        return;
    }
    std::vector<double> state(chainEntries + 3 * n);
    if (out) {
        const double chain[chainEntries] = {trial.strain,     trial.stress,     trial.tangent,
                                            committed.strain, committed.stress, committed.tangent};
        std::copy(chain, chain + chainEntries, state.begin());
        for (int i = 0; i < n; ++i) {
            state[chainEntries + 3 * i] = local[i].strain;
            state[chainEntries + 3 * i + 1] = local[i].stress;
            state[chainEntries + 3 * i + 2] = local[i].flexibility;
        }
    }
    r.failingWith(out ? "SeriesMaterial::sendSelf -- failed to send state Vector\n"
                      : "SeriesMaterial::receiveSelf -- failed to receive state Vector\n")
        .doubles(Wrap::no, RecordIO::span(state));
    OwnedParts<UniaxialMaterial> read;
    components.record(
        r, read, n, table, 0, n,
        [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewUniaxialMaterial(classTag); },
        [out](int i) {
            return std::string(out ? "SeriesMaterial::sendSelf -- failed to send UniaxialMaterial: "
                                   : "SeriesMaterial::receiveSelf -- failed to receive UniaxialMaterial: ") +
                   std::to_string(i) + "\n";
        },
        [](int) { return std::string("SeriesMaterial::receiveSelf -- failed to get a newUniaxialMaterial\n"); });
    if (out || !r.ok()) return;
    setTag(tag);
    correct = correcting == 1.0;
    passLimit = static_cast<int>(limit);
    tolerance = tol;
    trial = {state[0], state[1], state[2]};
    committed = {state[3], state[4], state[5]};
    local.resize(n);
    for (int i = 0; i < n; ++i)
        local[i] = {state[chainEntries + 3 * i], state[chainEntries + 3 * i + 1], state[chainEntries + 3 * i + 2]};
    components = std::move(read);
}
