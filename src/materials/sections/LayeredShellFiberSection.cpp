#include "materials/sections/LayeredShellFiberSection.h"

#include <cstdlib>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/PartRecords.h"

VESK_REGISTER(SectionForceDeformation, LayeredShellFiberSection, 18);

LayeredShellFiberSection::LayeredShellFiberSection(int tag, int n, const double* thicknesses, double shearStiffness,
                                                   NDMaterial* const* materials)
    : ThroughThicknessSection(tag, classTag), shear(shearStiffness) {
    if (n < 0) n = 0;
    position.assign(n, 0.0);
    weight.assign(n, 0.0);
    points.resize(n);
    for (int i = 0; i < n; ++i) {
        h += thicknesses[i];
        points.slot(i).reset(materials[i]->getCopy("PlaneStress"));
        if (!points.slot(i)) {
            std::cerr << "LayeredShellFiberSection::ERROR: Could Not return a PlaneStress Material: "
                      << materials[i]->getTag() << "\n";
            std::exit(-1);
        }
    }
    for (int i = 0; i < n; ++i) weight[i] = (thicknesses[i] + thicknesses[i]) / h;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += thicknesses[i];
        position[i] = (1.0 / h) * sum - 1.0;
        sum += thicknesses[i];
    }
    placeLayers();
}

LayeredShellFiberSection::LayeredShellFiberSection() : ThroughThicknessSection(0, classTag) {}

LayeredShellFiberSection::~LayeredShellFiberSection() = default;

void LayeredShellFiberSection::placeLayers() {
    for (int i = 0; i < points.size(); ++i) points.place(i, 0.5 * h * position[i], 0.5 * h * weight[i]);
}

SectionForceDeformation* LayeredShellFiberSection::getCopy() {
    const int n = points.size();
    std::vector<double> thicknesses(n);
    std::vector<NDMaterial*> current(n);
    for (int i = 0; i < n; ++i) {
        thicknesses[i] = 0.5 * weight[i] * h;
        current[i] = points.material(i);
    }
    auto* copy = new LayeredShellFiberSection(getTag(), n, thicknesses.data(), shear, current.data());
    copy->e = e;
    return copy;
}

void LayeredShellFiberSection::Print(std::ostream& s, int flag) {
    s << "LayeredShellFiber Section tag: " << getTag() << "\n";
    s << "Total thickness h = " << h << "\n";
    for (int i = 0; i < points.size(); ++i) {
        s << "Layer " << i + 1 << ", thickness h = " << 0.5 * weight[i] * h << "\n";
        points.material(i)->Print(s, flag);
        s << "\n";
    }
}

// ---------------------------------------------------------------- restart record

int LayeredShellFiberSection::sendSelf(int commitTag, Channel& channel) {
    Vector data(5);
    const int n = points.size();
    data(0) = getTag();
    data(1) = n;
    data(2) = shear;
    data(3) = h;
    data(4) = 0.0;
    auto failed = [this](const char* what, int result) {
        std::cerr << "WARNING LayeredShellFiberSection::sendSelf() - " << getTag() << what << "\n";
        return result;
    };
    int result = channel.sendVector(getDbTag(), commitTag, data);
    if (result < 0) return failed(" failed to send Vector data", result);
    if (n == 0) return result;

    ID table(2 * n);
    for (int i = 0; i < n; ++i) part_records::enterTags(channel, *points.material(i), table, 2 * i);
    result += channel.sendID(getDbTag(), commitTag, table);
    if (result < 0) return failed(" failed to send ID data", result);

    Vector layerData(2 * n);
    for (int i = 0; i < n; ++i) {
        layerData(2 * i) = position[i];
        layerData(2 * i + 1) = weight[i];
    }
    result += channel.sendVector(getDbTag(), commitTag, layerData);
    if (result < 0) return failed(" failed to send layerData", result);

    for (int i = 0; i < n; ++i) {
        result += points.material(i)->sendSelf(commitTag, channel);
        if (result < 0) return failed(" failed to send its layers/materials", result);
    }
    return result;
}

// A layer count that is negative or more than the rest of the file can
// hold, or a table that does not match it, is refused before anything is
// allocated; a layer class the broker cannot make fails the read (-1)
// instead of ending the program. A read that fails part-way leaves a
// section without points.
int LayeredShellFiberSection::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    Vector data(5);
    int result = channel.receiveVector(getDbTag(), commitTag, data);
    if (result < 0) {
        std::cerr << "LayeredShellFiberSection::receiveSelf - failed to receive vector vecData\n";
        return result;
    }
    const double count = data(1);
    if (!(count >= 0.0 && count <= 1e9) || !channel.canHoldDoubles(2, static_cast<std::int64_t>(count))) {
        std::cerr << "LayeredShellFiberSection::receiveSelf - the record's layer count " << count
                  << " is negative or does not fit the file\n";
        return -1;
    }
    setTag(static_cast<int>(data(0)));
    const int n = static_cast<int>(count);
    shear = data(2);
    h = data(3);
    auto stop = [this](int code) {
        points.resize(0);
        position.clear();
        weight.clear();
        return code;
    };
    if (n == 0) return stop(result);

    ID table(2 * n);
    result += channel.receiveID(getDbTag(), commitTag, table);
    if (result < 0 || table.size() != 2 * n) {
        std::cerr << "LayeredShellFiberSection::receiveSelf -- failed to receive ID idData\n";
        return stop(result < 0 ? result : -1);
    }

    // Layers of the record's classes stay where the section has them.
    if (points.size() != n) {
        points.resize(n);
        position.assign(n, 0.0);
        weight.assign(n, 0.0);
    }
    Vector layerData(2 * n);
    result += channel.receiveVector(getDbTag(), commitTag, layerData);
    if (result < 0) {
        std::cerr << "LayeredShellFiberSection::receiveSelf - failed to receive layerData\n";
        return stop(result);
    }
    for (int i = 0; i < n; ++i) {
        position[i] = layerData(2 * i);
        weight[i] = layerData(2 * i + 1);
    }
    for (int i = 0; i < n; ++i) {
        int read = 0;
        const auto made = part_records::readPart(points.slot(i), table(2 * i), table(2 * i + 1), commitTag, channel,
                                                 broker, [&broker](int tag) { return broker.getNewNDMaterial(tag); },
                                                 read);
        if (made == part_records::PartRead::NotMade) {
            std::cerr << "LayeredShellFiberSection::receiveSelf -- failed to create new NDMaterial for "
                         "layers/fibers\n";
            return stop(-1);
        }
        result += read;
        if (result < 0) {
            std::cerr << "LayeredShellFiberSection::receiveSelf - failed to receive Fiber # " << i << "\n";
            return stop(result);
        }
    }
    placeLayers();
    return result;
}
