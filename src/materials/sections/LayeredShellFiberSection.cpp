/*
 * Builds a layered shell section from thicknesses and plane-stress materials, and copies, prints
 * and records it. Each layer is kept as a normalised position and weight, and placeLayers turns
 * these with h into the heights and thicknesses held by points, so it has to run after a change to
 * any of them. getCopy works back from the weights to thicknesses and goes through the
 * constructor; record stores positions and weights directly and recomputes only the placement.
 */
#include "materials/sections/LayeredShellFiberSection.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/PartRecords.h"

VESK_REGISTER(SectionForceDeformation, LayeredShellFiberSection, 18);

LayeredShellFiberSection::LayeredShellFiberSection(int tag, int n, const double* thicknesses, double shearStiffness,
                                                   NDMaterial* const* materials)
    : ThroughThicknessSection(tag, classTag), shear(shearStiffness) {
    // A negative count is treated as zero layers; the loops, and with them the divisions by h, are
    // then skipped.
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
    // Needs the finished sum h, hence a second loop. Thicknesses 1 and 3 give h = 4 and weights
    // 0.5 and 1.5, which add up to 2.
    for (int i = 0; i < n; ++i) weight[i] = (thicknesses[i] + thicknesses[i]) / h;
    double sum = 0.0;
    // Each thickness is added twice, once before and once after the position is taken, so sum is
    // then twice the mid-plane height above the bottom face. Thicknesses 1 and 3 give sums 1 and
    // 5, positions -0.75 and 0.25 and, with h/2 = 2, heights -1.5 and 0.5.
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
        // Undoes weight = 2 t / h: weight 1.5 with h = 4 gives back 3.
        thicknesses[i] = 0.5 * weight[i] * h;
        current[i] = points.material(i);
    }
    auto* copy = new LayeredShellFiberSection(getTag(), n, thicknesses.data(), shear, current.data());
    // The constructor takes no deformation, so the trial one is carried over separately.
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

// The layers are read into new points, and a record refused or cut short
// changes nothing.
void LayeredShellFiberSection::record(RecordIO& r) {
    const bool out = r.sending();
    const std::string sent = "WARNING LayeredShellFiberSection::sendSelf() - " + std::to_string(getTag());
    int tag = getTag();
    double count = points.size(), shearStiffness = shear, thickness = h;
    // The layer count travels as a double among the others. The fifth value is written as 0 and
    // dropped on reading.
    r.failingWith(out ? sent + " failed to send Vector data\n"
                      : "LayeredShellFiberSection::receiveSelf - failed to receive vector vecData\n")
        .doubles(Wrap::no, tag, count, shearStiffness, thickness, RecordIO::computed([] { return 0.0; }, [](double) {}));
    if (!r.ok()) return;
    // Written as a negated range so that a NaN count is refused as well. The limit of 1e9 also
    // keeps 2 * n, at most 2,000,000,000, inside a 32-bit int.
    if (!out && (!(count >= 0.0 && count <= 1e9) || !r.channel().canHoldDoubles(2, static_cast<std::int64_t>(count)))) {
        std::ostringstream why;
        why << "LayeredShellFiberSection::receiveSelf - the record's layer count " << count
            << " is negative or does not fit the file\n";
        r.refuse(why.str().c_str());
        return;
    }
    const int n = static_cast<int>(count);
    decltype(points) read;
    std::vector<double> layers(2 * n);
    if (n > 0) {
        ID table(2 * n);
        if (out)
            for (int i = 0; i < n; ++i) part_records::enterTags(r.channel(), *points.material(i), table, 2 * i);
        const std::string noTable =
            out ? sent + " failed to send ID data\n" : "LayeredShellFiberSection::receiveSelf -- failed to receive ID idData\n";
        r.failingWith(noTable).id(table);
        if (!r.ok()) return;
        // The loop over the layers indexes up to 2n - 1, so a table of another length is refused
        // first.
        if (table.size() != 2 * n) {
            r.refuse(noTable.c_str());
            return;
        }
        if (out)
            for (int i = 0; i < n; ++i) {
                layers[2 * i] = position[i];
                layers[2 * i + 1] = weight[i];
            }
        r.failingWith(out ? sent + " failed to send layerData\n"
                          : "LayeredShellFiberSection::receiveSelf - failed to receive layerData\n")
            .doubles(Wrap::no, RecordIO::span(layers));
        if (!out) read.resize(n);
        // Stops at the first layer that fails. Layer i uses entries 2i and 2i + 1, so layer 1
        // takes 2 and 3.
        for (int i = 0; i < n && r.ok(); ++i)
            r.failingWith(out ? sent + " failed to send its layers/materials\n"
                              : "LayeredShellFiberSection::receiveSelf - failed to receive Fiber # " + std::to_string(i) +
                                    "\n")
                .part(out ? points.slot(i) : read.slot(i), table(2 * i), table(2 * i + 1),
                      [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewNDMaterial(classTag); },
                      "LayeredShellFiberSection::receiveSelf -- failed to create new NDMaterial for layers/fibers\n");
    }
    if (out || !r.ok()) return;
    setTag(tag);
    shear = shearStiffness;
    h = thickness;
    points = std::move(read);
    position.assign(n, 0.0);
    weight.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        position[i] = layers[2 * i];
        weight[i] = layers[2 * i + 1];
    }
    placeLayers();
}
