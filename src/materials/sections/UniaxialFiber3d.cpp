/*
 * Maps the section deformation to one strain for a uniaxial material and maps the material's
 * stress and tangent back to three resultants and a 3x3 stiffness. Both directions use the same
 * factors (1, ay, az), so the stiffness is the derivative of the resultants. A caller sets the
 * trial strain first; the resultants and the tangent then read whatever state the material holds
 * at that moment. Commit and revert only pass through to the material. The restart record serves
 * sending and receiving with one routine.
 */
#include "materials/sections/UniaxialFiber3d.h"

#include <cstdlib>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/PartRecords.h"

VESK_REGISTER(Fiber, UniaxialFiber3d, 2);

Fiber::~Fiber() = default;

// The vector is created on the first call, sized by the concrete fibre's getOrder(), and reused
// afterwards, so a fibre that is not asked for a sensitivity carries no storage for it. Both
// arguments are ignored.
const Vector& Fiber::getFiberSensitivity(int, bool) {
    if (!sensitivity) sensitivity = std::make_unique<Vector>(getOrder());
    return *sensitivity;
}

namespace {
// A fibre without a material (a broker's empty fibre whose record was not
// read) answers zero contributions and succeeds at its state changes.
template <class Call>
int forward(UniaxialMaterial* material, Call call) {
    return material != nullptr ? call(*material) : 0;
}
}  // namespace

// The code is built once, by the lambda on the first call, and shared by all fibres of this class;
// both constructors call this so that it exists as soon as a fibre does.
const ID& UniaxialFiber3d::getType() {
    static const ID code = [] {
        ID c(3);
        c(0) = 2;
        c(1) = 1;
        c(2) = 4;
        return c;
    }();
    return code;
}

// The y coordinate is stored negated: position (3, 2) gives ay = -3 and az = 2. Whatever hands the
// position out again has to flip the sign back.
UniaxialFiber3d::UniaxialFiber3d(int tag, UniaxialMaterial& m, double area, const Vector& position)
    : Recorded(tag, classTag), material(m.getCopy()), area(area), ay(-position(0)), az(position(1)) {
    getType();
    if (!material) {
        std::cerr << "UniaxialFiber3d::UniaxialFiber2d -- failed to get copy of UniaxialMaterial\n";
        std::exit(-1);
    }
}

UniaxialFiber3d::UniaxialFiber3d() : Recorded(0, classTag) { getType(); }

UniaxialFiber3d::~UniaxialFiber3d() = default;

// With ay = -3, az = 2 and e = (0.001, 0.0002, 0.0001) the strain is 0.001 - 0.0006 + 0.0002 =
// 0.0006. Unlike the state changes, a missing material is an error here.
int UniaxialFiber3d::setTrialFiberStrain(const Vector& e) {
    if (!material) {
        std::cerr << "UniaxialFiber3d::setTrialFiberStrain() - no material!\n";
        return -1;
    }
    return material->setTrialStrain(e(0) + ay * e(1) + az * e(2), 0.0);
}

// A stress of 10 on an area of 2 gives f = 20, hence (20, -60, 40) for ay = -3 and az = 2. The
// reference points at the fibre's own storage, which the next call overwrites.
const Vector& UniaxialFiber3d::getFiberStressResultants() {
    const double f = material ? material->getStress() * area : 0.0;
    Vector& out = resultants;
    out(0) = f;
    out(1) = ay * f;
    out(2) = az * f;
    return out;
}

// The outer product of p with itself times k, so the matrix is symmetric: ay = -3, az = 2 and k =
// 1 give the rows (1, -3, 2), (-3, 9, -6) and (2, -6, 4).
const Matrix& UniaxialFiber3d::getFiberTangentStiffContr() {
    const double k = material ? material->getTangent() * area : 0.0;
    const double p[3] = {1.0, ay, az};
    Matrix& out = tangent;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out(i, j) = k * p[i] * p[j];
    return out;
}

int UniaxialFiber3d::commitState() {
    return forward(material.get(), [](UniaxialMaterial& m) { return m.commitState(); });
}
int UniaxialFiber3d::revertToLastCommit() {
    return forward(material.get(), [](UniaxialMaterial& m) { return m.revertToLastCommit(); });
}
int UniaxialFiber3d::revertToStart() {
    return forward(material.get(), [](UniaxialMaterial& m) { return m.revertToStart(); });
}

Fiber* UniaxialFiber3d::getCopy() {
    if (!material) return new UniaxialFiber3d();
    // The constructor negates y, so the position must be turned back to (y, z) first; passing ay
    // itself would mirror the copy. The copy takes its own material through the constructor, and
    // the caller owns the returned pointer.
    Vector position(2);
    position(0) = -ay;
    position(1) = az;
    auto* copy = new UniaxialFiber3d(getTag(), *material, area, position);
    return copy;
}

void UniaxialFiber3d::getFiberLocation(double& y, double& z) {
    y = -ay;
    z = az;
}

std::array<float, 2> UniaxialFiber3d::getOutput() {
    if (!material) return {0.0f, 0.0f};
    return {static_cast<float>(material->getStrain()), static_cast<float>(material->getStress())};
}

void UniaxialFiber3d::Print(std::ostream& s, int) {
    s << "\nUniaxialFiber3d, tag: " << getTag() << "\n";
    s << "\tArea: " << area << "\n";
    s << "\tMatrix as: " << 1 << " " << ay << " " << az << "\n";
    s << "\tMaterial, tag: ";
    if (material) s << material->getTag();
    s << "\n";
}

// ---------------------------------------------------------------- restart record
// ID of 3: tag, material class tag, material database tag; Vector of 3:
// area, -y, z; then the material's own record.

// An ID (tag, class and database tag of the material), a Vector (area, -y,
// z), then the material's record, read into a new copy: a record refused or
// cut short changes nothing.
void UniaxialFiber3d::record(RecordIO& r) {
    const bool out = r.sending();
    if (out && !material) {
        r.refuse("UniaxialFiber3d::sendSelf() -  no material to send\n");
        return;
    }
    // Everything goes through locals: when sending they carry the fibre's values out, when
    // receiving they are filled while the members stay untouched.
    int tag = getTag(), materialClass = 0, materialDb = 0;
    if (out) {
        ID tags(2);
        part_records::enterTags(r.channel(), *material, tags, 0);
        materialClass = tags(0);
        materialDb = tags(1);
    }
    r.failingWith(out ? "UniaxialFiber3d::sendSelf() -  failed to send ID data\n"
                      : "UniaxialFiber3d::receiveSelf() -  failed to receive ID data\n")
        .ints(tag, materialClass, materialDb);
    double a = area, y = ay, z = az;
    r.failingWith(out ? "UniaxialFiber3d::sendSelf() -  failed to send Vector data\n"
                      : "UniaxialFiber3d::receiveSelf() -  failed to receive Vector data\n")
        .doubles(Wrap::no, a, y, z);
    // The conditional below picks one of two unique_ptr variables by reference: the fibre's own
    // material when sending, this empty pointer when receiving.
    std::unique_ptr<UniaxialMaterial> read;
    const std::string notMade =
        "UniaxialFiber3d::receiveSelf() - failed to get a UniaxialMaterial of type " + std::to_string(materialClass) + "\n";
    r.failingWith(out ? "UniaxialFiber3d::sendSelf() -  the material failed in sendSelf()\n"
                      : "UniaxialFiber3d::receiveSelf() -  the material failed in receiveSelf()\n")
        .part(out ? material : read, materialClass, materialDb,
              [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewUniaxialMaterial(classTag); },
              notMade.c_str());
    // Only a complete, successful read passes this point, so the tag, geometry and material change
    // together; the move then destroys the previous material.
    if (out || !r.ok()) return;
    setTag(tag);
    area = a;
    ay = y;
    az = z;
    material = std::move(read);
}
