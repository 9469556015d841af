// The element work of the force-based contacts beside that of the bricks
// they carry, measured in the same run.
//
// A layer of N x N eight-node bricks (1 m cubes, linear elastic) rests on
// (N + 1)^2 HardContacts (normal z) whose lower nodes are fixed. The contacts
// are committed closed under a uniform settlement; then the bricks' bottom
// nodes are moved sideways, alternately by two amounts large enough to make
// every contact slide, so that every update runs the whole law (predictor,
// return mapping, consistent tangent). Per element and round: update,
// tangent and resisting force, the best of the rounds, for the contacts and
// for the bricks. The contacts' time should stay below a tenth of a brick's.
//
// Then it constructs 10,000 SoftContacts of equal constants and 10,000
// HardContacts and prints the time ratio, which should stay below 2 (the
// soft law's cap search runs once for the constants).
//
//   bench_contact_forming [bricks per side = 100] [rounds = 5]

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ContactLayer.h"
#include "elements/contact/ContactClasses.h"

using namespace contact_bench;

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    ContactLayer layer(n, [](int tag, int plane, int bottom) -> Element* {
        return new HardContact(tag, plane, bottom, 1e9, 1e8, 0.0, 0.0, 0.3, 0.0, 0.0, 1.0);
    });
    std::vector<Element*>& contacts = layer.contacts;
    std::vector<Element*>& bricks = layer.bricks;
    // Settled by 1 mm, then 5 and 6 mm sideways.
    double checksum = 0.0, perContact = 0.0, perBrick = 0.0;
    layer.time(rounds, 1e-3, 5e-3, perContact, perBrick, checksum);
    const Vec3& slip = static_cast<HardContact*>(contacts.front())->data().g_plastic_incr;
    std::printf("%zu HardContacts (sliding: slip %.3g m) under %zu bricks, best of %d rounds\n", contacts.size(),
                slip[0], bricks.size(), rounds);
    std::printf("update + tangent + force: contact %.3f us, brick %.3f us, ratio %.4f (target below 0.1)\n",
                1e6 * perContact, 1e6 * perBrick, perContact / perBrick);

    // Construction: 10,000 of each, equal constants.
    constexpr int count = 10000;
    double softTime = 0.0, hardTime = 0.0;
    constructionTimes(
        count, rounds,
        [](int tag, int a, int b) -> Element* {
            return new SoftContact(tag, a, b, 1e6, 1.0, 1e7, 1e8, 0.0, 0.0, 0.3, 0.0, 0.0, 1.0);
        },
        [](int tag, int a, int b) -> Element* {
            return new HardContact(tag, a, b, 1e9, 1e8, 0.0, 0.0, 0.3, 0.0, 0.0, 1.0);
        },
        softTime, hardTime);
    std::printf("constructing %d contacts: SoftContact %.3f ms, HardContact %.3f ms, ratio %.2f (target below 2)\n",
                count, 1e3 * softTime, 1e3 * hardTime, softTime / hardTime);
    std::printf("checksum %.6e\n", checksum);
    const bool ok = perContact / perBrick < 0.1 && softTime / hardTime < 2.0;
    return ok ? 0 : 2;
}
