// The element work of the stress-based contacts beside that of the bricks
// they carry, measured in the same run.
//
// For each of the six classes, a layer of N x N eight-node bricks rests on
// (N + 1)^2 contacts of the class (10,201 for N = 100; shear zone 1 m, areas
// from the bricks' bottom faces) over fixed plane nodes. The contacts are
// committed closed under a 1 mm settlement; then the bricks' bottom nodes are
// moved sideways by 5 and 6 mm in turn, each round from the committed state,
// so that every update runs the plastic shear law. Per element and round:
// update, tangent and resisting force, the best of the rounds, for the
// contacts and for the bricks. A contact should take below a fifth of a
// brick's time, and the hardening-softening law within three times the
// elastic-perfectly-plastic one of the same normal law.
//
// Then it constructs 10,000 SoftContact_LEPPSM of equal constants and 10,000
// HardContact_LEPPSM and prints the time ratio, which should stay below 2
// (the soft law's cap search runs once for the constants).
//
//   bench_stress_contact_forming [bricks per side = 100] [rounds = 5]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ContactLayer.h"
#include "elements/contact/ContactClasses.h"

using namespace contact_bench;

namespace {

// Constants of each class (dashpots 0, shear zone 1 m, normal z): hard laws
// of kn = 1e9 Pa, soft laws of kn0 = 1e7 Pa, s = 10, kmax = 1e9 Pa; kt = 1e7
// Pa at 100 kPa; mu_r = 0.3; peak limit 0.6 falling by 0.1, Sb = 100, n = 2.
Element* hardPlastic(int tag, int a, int b) {
    return new HardContact_LEPPSM(tag, a, b, 1e9, 1e7, 0.0, 0.0, 0.3, 1.0, 0.0, 0.0, 1.0);
}
Element* hardHardening(int tag, int a, int b) {
    return new HardContact_NLHPSM(tag, a, b, 1e9, 1e7, 0.0, 0.0, 0.3, 1.0, 0.0, 0.0, 1.0);
}
Element* hardSoftening(int tag, int a, int b) {
    return new HardContact_NLHSPSM(tag, a, b, 1e9, 1e7, 100.0, 2.0, 0.0, 0.0, 0.6, 0.1, 0.3, 1.0, 0.0, 0.0, 1.0);
}
Element* softPlastic(int tag, int a, int b) {
    return new SoftContact_LEPPSM(tag, a, b, 1e7, 10.0, 1e9, 1e7, 0.0, 0.0, 0.3, 1.0, 0.0, 0.0, 1.0);
}
Element* softHardening(int tag, int a, int b) {
    return new SoftContact_NLHPSM(tag, a, b, 1e7, 10.0, 1e9, 1e7, 0.0, 0.0, 0.3, 1.0, 0.0, 0.0, 1.0);
}
Element* softSoftening(int tag, int a, int b) {
    return new SoftContact_NLHSPSM(tag, a, b, 1e7, 10.0, 1e9, 1e7, 100.0, 2.0, 0.0, 0.0, 0.6, 0.1, 0.3, 1.0, 0.0,
                                   0.0, 1.0);
}

template <class Contact>
const ContactData& dataOf(const Element* e) {
    return static_cast<const Contact*>(e)->data();
}

struct StressClass {
    const char* name;
    Element* (*make)(int, int, int);
    const ContactData& (*data)(const Element*);
};

const StressClass classes[] = {
    {"HardContact_LEPPSM", hardPlastic, dataOf<HardContact_LEPPSM>},
    {"HardContact_NLHPSM", hardHardening, dataOf<HardContact_NLHPSM>},
    {"HardContact_NLHSPSM", hardSoftening, dataOf<HardContact_NLHSPSM>},
    {"SoftContact_LEPPSM", softPlastic, dataOf<SoftContact_LEPPSM>},
    {"SoftContact_NLHPSM", softHardening, dataOf<SoftContact_NLHPSM>},
    {"SoftContact_NLHSPSM", softSoftening, dataOf<SoftContact_NLHSPSM>},
};

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    double checksum = 0.0;
    double perContact[6] = {}, perBrick[6] = {};
    bool ok = true;
    std::printf("%-22s %10s %10s %9s %9s %12s\n", "class", "contact us", "brick us", "ratio", "slip (m)", "area (m2)");
    for (int c = 0; c < 6; ++c) {
        ContactLayer layer(n, classes[c].make);
        layer.time(rounds, 1e-3, 5e-3, perContact[c], perBrick[c], checksum);
        // An inner contact's state after the last round (slip as a length).
        const ContactData& d = classes[c].data(layer.contacts[static_cast<std::size_t>(n + 2)]);
        const double ratio = perContact[c] / perBrick[c];
        ok = ok && ratio < 0.2;
        std::printf("%-22s %10.3f %10.3f %9.4f %9.3g %12.3g\n", classes[c].name, 1e6 * perContact[c],
                    1e6 * perBrick[c], ratio, d.g_plastic_incr[0] * d.shear_zone, d.area);
    }
    std::printf("contact / brick target below 0.2 for every class\n");
    const double hardRatio = perContact[2] / perContact[0], softRatio = perContact[5] / perContact[3];
    std::printf("hardening-softening / elastic-perfectly-plastic: hard %.2f, soft %.2f (target below 3)\n", hardRatio,
                softRatio);
    ok = ok && hardRatio < 3.0 && softRatio < 3.0;

    // Construction: 10,000 of each, equal constants.
    constexpr int count = 10000;
    double softTime = 0.0, hardTime = 0.0;
    constructionTimes(count, rounds, softPlastic, hardPlastic, softTime, hardTime);
    std::printf(
        "constructing %d contacts: SoftContact_LEPPSM %.3f ms, HardContact_LEPPSM %.3f ms, ratio %.2f (target below "
        "2)\n",
        count, 1e3 * softTime, 1e3 * hardTime, softTime / hardTime);
    std::printf("checksum %.6e\n", checksum);
    ok = ok && softTime / hardTime < 2.0;
    return ok ? 0 : 2;
}
