#include "materials/sections/UniaxialFiber3d.h"

#include <cstdlib>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/PartRecords.h"

VESK_REGISTER(Fiber, UniaxialFiber3d, 2);

Fiber::~Fiber() = default;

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

UniaxialFiber3d::UniaxialFiber3d(int tag, UniaxialMaterial& m, double area, const Vector& position)
    : Fiber(tag, classTag), material(m.getCopy()), area(area), ay(-position(0)), az(position(1)) {
    getType();
    if (!material) {
        std::cerr << "UniaxialFiber3d::UniaxialFiber2d -- failed to get copy of UniaxialMaterial\n";
        std::exit(-1);
    }
}

UniaxialFiber3d::UniaxialFiber3d() : Fiber(0, classTag) { getType(); }

UniaxialFiber3d::~UniaxialFiber3d() = default;

int UniaxialFiber3d::setTrialFiberStrain(const Vector& e) {
    if (!material) {
        std::cerr << "UniaxialFiber3d::setTrialFiberStrain() - no material!\n";
        return -1;
    }
    return material->setTrialStrain(e(0) + ay * e(1) + az * e(2), 0.0);
}

const Vector& UniaxialFiber3d::getFiberStressResultants() {
    const double f = material ? material->getStress() * area : 0.0;
    Vector& out = resultants;
    out(0) = f;
    out(1) = ay * f;
    out(2) = az * f;
    return out;
}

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

int UniaxialFiber3d::sendSelf(int commitTag, Channel& channel) {
    if (!material) {
        std::cerr << "UniaxialFiber3d::sendSelf() -  no material to send\n";
        return -3;
    }
    ID idData(3);
    Vector data(3);
    idData(0) = getTag();
    part_records::enterTags(channel, *material, idData, 1);
    if (channel.sendID(getDbTag(), commitTag, idData) < 0) {
        std::cerr << "UniaxialFiber3d::sendSelf() -  failed to send ID data\n";
        return -1;
    }
    data(0) = area;
    data(1) = ay;
    data(2) = az;
    if (channel.sendVector(getDbTag(), commitTag, data) < 0) {
        std::cerr << "UniaxialFiber3d::sendSelf() -  failed to send Vector data\n";
        return -2;
    }
    if (material->sendSelf(commitTag, channel) < 0) {
        std::cerr << "UniaxialFiber3d::sendSelf() -  the material failed in sendSelf()\n";
        return -3;
    }
    return 0;
}

int UniaxialFiber3d::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    ID idData(3);
    Vector data(3);
    if (channel.receiveID(getDbTag(), commitTag, idData) < 0 || idData.size() != 3) {
        std::cerr << "UniaxialFiber3d::receiveSelf() -  failed to receive ID data\n";
        return -1;
    }
    setTag(idData(0));
    if (channel.receiveVector(getDbTag(), commitTag, data) < 0) {
        std::cerr << "UniaxialFiber3d::receiveSelf() -  failed to receive Vector data\n";
        return -2;
    }
    area = data(0);
    ay = data(1);
    az = data(2);
    int result = 0;
    switch (part_records::readPart(material, idData(1), idData(2), commitTag, channel, broker,
                                   [&broker](int tag) { return broker.getNewUniaxialMaterial(tag); }, result)) {
    case part_records::PartRead::NotMade:
        std::cerr << "UniaxialFiber3d::receiveSelf() - failed to get a UniaxialMaterial of type " << idData(1)
                  << "\n";
        return -3;
    case part_records::PartRead::Failed:
        std::cerr << "UniaxialFiber3d::receiveSelf() -  the material failed in receiveSelf()\n";
        return -4;
    case part_records::PartRead::Read: break;
    }
    return 0;
}
