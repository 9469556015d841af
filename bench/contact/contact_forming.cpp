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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/contact/ContactClasses.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

template <class Elements>
double formAll(const Elements& elements, double& checksum) {
    const auto start = Clock::now();
    for (Element* e : elements) {
        e->update();
        checksum += e->getTangentStiff()(0, 0);
        checksum += e->getResistingForce()(0);
    }
    return seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    Domain domain;
    ElasticIsotropic3DLT material(1, 1e9, 0.25, 2000.0);
    auto top = [&](int i, int j) { return 1 + i + (n + 1) * j; };
    auto bottom = [&](int i, int j) { return 1 + (n + 1) * (n + 1) + i + (n + 1) * j; };
    auto plane = [&](int i, int j) { return 1 + 2 * (n + 1) * (n + 1) + i + (n + 1) * j; };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            domain.addNode(new Node(top(i, j), 3, i, j, 1.0));
            domain.addNode(new Node(bottom(i, j), 3, i, j, 0.0));
            domain.addNode(new Node(plane(i, j), 3, i, j, 0.0));
        }
    std::vector<Element*> bricks, contacts;
    int tag = 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            auto* brick = new EightNodeBrick(tag++, top(i + 1, j + 1), top(i, j + 1), top(i, j), top(i + 1, j),
                                             bottom(i + 1, j + 1), bottom(i, j + 1), bottom(i, j),
                                             bottom(i + 1, j), &material);
            domain.addElement(brick);
            bricks.push_back(brick);
        }
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            auto* contact = new HardContact(tag++, plane(i, j), bottom(i, j), 1e9, 1e8, 0.0, 0.0, 0.3, 0.0, 0.0, 1.0);
            domain.addElement(contact);
            contacts.push_back(contact);
        }
    // Settle the bottom by 1 mm and commit: every contact closed.
    auto moveBottom = [&](double ux, double uz) {
        Vector u(3);
        u(0) = ux;
        u(2) = uz;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) domain.getNode(bottom(i, j))->setTrialDisp(u);
    };
    moveBottom(0.0, -1e-3);
    domain.commit();

    double checksum = 0.0, bestContact = 1e300, bestBrick = 1e300;
    for (int r = 0; r < rounds; ++r) {
        moveBottom(r % 2 == 0 ? 5e-3 : 6e-3, -1e-3);
        bestContact = std::min(bestContact, formAll(contacts, checksum));
        bestBrick = std::min(bestBrick, formAll(bricks, checksum));
    }
    const double perContact = bestContact / static_cast<double>(contacts.size());
    const double perBrick = bestBrick / static_cast<double>(bricks.size());
    const Vec3& slip = static_cast<HardContact*>(contacts.front())->data().g_plastic_incr;
    std::printf("%zu HardContacts (sliding: slip %.3g m) under %zu bricks, best of %d rounds\n", contacts.size(),
                slip[0], bricks.size(), rounds);
    std::printf("update + tangent + force: contact %.3f us, brick %.3f us, ratio %.4f (target below 0.1)\n",
                1e6 * perContact, 1e6 * perBrick, perContact / perBrick);

    // Construction: 10,000 of each, equal constants.
    constexpr int count = 10000;
    double hardTime = 1e300, softTime = 1e300;
    // Each round builds both kinds, in alternating order, into storage freed
    // by the round before.
    auto build = [&](bool soft) {
        std::vector<std::unique_ptr<Element>> made;
        made.reserve(count);
        const auto start = Clock::now();
        for (int k = 0; k < count; ++k) {
            if (soft)
                made.emplace_back(new SoftContact(k + 1, 1, 2, 1e6, 1.0, 1e7, 1e8, 0.0, 0.0, 0.3, 0.0, 0.0, 1.0));
            else
                made.emplace_back(new HardContact(k + 1, 1, 2, 1e9, 1e8, 0.0, 0.0, 0.3, 0.0, 0.0, 1.0));
        }
        return seconds(start);
    };
    for (int r = 0; r < 2 * rounds; ++r) {
        const bool softFirst = r % 2 == 1;
        const double first = build(softFirst), second = build(!softFirst);
        softTime = std::min(softTime, softFirst ? first : second);
        hardTime = std::min(hardTime, softFirst ? second : first);
    }
    std::printf("constructing %d contacts: SoftContact %.3f ms, HardContact %.3f ms, ratio %.2f (target below 2)\n",
                count, 1e3 * softTime, 1e3 * hardTime, softTime / hardTime);
    std::printf("checksum %.6e\n", checksum);
    const bool ok = perContact / perBrick < 0.1 && softTime / hardTime < 2.0;
    return ok ? 0 : 2;
}
