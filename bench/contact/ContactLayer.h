#ifndef VESK_BENCH_CONTACT_CONTACTLAYER_H
#define VESK_BENCH_CONTACT_CONTACTLAYER_H

// The model of the contact benchmarks: a layer of N x N eight-node bricks
// (1 m cubes, linear elastic) whose (N + 1)^2 bottom nodes stand on contacts
// over fixed plane nodes at the same places, and the timing of element work.
// A Layout makes the bricks of another kind (u-p-U bricks on nodes of 7
// DOFs) and may join each contact from the brick's node to the plane's.

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrick.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace contact_bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Update, tangent and resisting force of every element, once; the time taken.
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

// The best times of constructing `count` contacts by makeSoft and by
// makeHard (tag, node 1, node 2), over 2 x rounds rounds that build both
// kinds in alternating order into storage freed by the round before.
template <class MakeSoft, class MakeHard>
void constructionTimes(int count, int rounds, MakeSoft makeSoft, MakeHard makeHard, double& softTime,
                       double& hardTime) {
    softTime = hardTime = 1e300;
    auto build = [&](bool soft) {
        std::vector<std::unique_ptr<Element>> made;
        made.reserve(static_cast<std::size_t>(count));
        const auto start = Clock::now();
        for (int k = 0; k < count; ++k) made.emplace_back(soft ? makeSoft(k + 1, 1, 2) : makeHard(k + 1, 1, 2));
        return seconds(start);
    };
    for (int r = 0; r < 2 * rounds; ++r) {
        const bool softFirst = r % 2 == 1;
        const double first = build(softFirst), second = build(!softFirst);
        softTime = std::min(softTime, softFirst ? first : second);
        hardTime = std::min(hardTime, softFirst ? second : first);
    }
}

struct Layout {
    int brickDofs = 3;
    // A brick (tag, its eight nodes in the brick's order, the material).
    Element* (*brick)(int, const std::array<int, 8>&, ElasticIsotropic3DLT*) = solidBrick;
    // The contact from the brick's node (node 1) to the plane's (node 2).
    bool brickNodeFirst = false;

    static Element* solidBrick(int tag, const std::array<int, 8>& a, ElasticIsotropic3DLT* material) {
        return new EightNodeBrick(tag, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], material);
    }
};

class ContactLayer {
public:
    // makeContact(tag, node 1, node 2) gives a contact of the class under
    // test: from the plane's node to the bottom node, or the other way when
    // the layout says so.
    template <class Make>
    ContactLayer(int n, Make makeContact, const Layout& layout = {})
        : n(n), brickDofs(layout.brickDofs), material(1, 1e9, 0.25, 2000.0) {
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                domain.addNode(new Node(top(i, j), brickDofs, i, j, 1.0));
                domain.addNode(new Node(bottom(i, j), brickDofs, i, j, 0.0));
                domain.addNode(new Node(plane(i, j), 3, i, j, 0.0));
            }
        int tag = 1;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                Element* brick =
                    layout.brick(tag++,
                                 {top(i + 1, j + 1), top(i, j + 1), top(i, j), top(i + 1, j), bottom(i + 1, j + 1),
                                  bottom(i, j + 1), bottom(i, j), bottom(i + 1, j)},
                                 &material);
                domain.addElement(brick);
                bricks.push_back(brick);
            }
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                Element* contact = layout.brickNodeFirst ? makeContact(tag++, bottom(i, j), plane(i, j))
                                                         : makeContact(tag++, plane(i, j), bottom(i, j));
                domain.addElement(contact);
                contacts.push_back(contact);
            }
    }

    // Every bottom node moved by (ux, 0, uz) (the solid's displacement).
    void moveBottom(double ux, double uz) {
        Vector u(brickDofs);
        u(0) = ux;
        u(2) = uz;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) domain.getNode(bottom(i, j))->setTrialDisp(u);
    }

    // Settles the bottom by `settlement` and commits (every contact closed),
    // then moves it sideways by `slide` and 1.2 `slide` in turn, each round
    // from the committed state; the best time per element of the rounds, for
    // the contacts and for the bricks.
    void time(int rounds, double settlement, double slide, double& perContact, double& perBrick, double& checksum) {
        moveBottom(0.0, -settlement);
        domain.commit();
        double bestContact = 1e300, bestBrick = 1e300;
        for (int r = 0; r < rounds; ++r) {
            moveBottom(r % 2 == 0 ? slide : 1.2 * slide, -settlement);
            bestContact = std::min(bestContact, formAll(contacts, checksum));
            bestBrick = std::min(bestBrick, formAll(bricks, checksum));
        }
        perContact = bestContact / static_cast<double>(contacts.size());
        perBrick = bestBrick / static_cast<double>(bricks.size());
    }

    int n;
    int brickDofs;
    Domain domain;
    ElasticIsotropic3DLT material;
    std::vector<Element*> bricks, contacts;

private:
    int top(int i, int j) const { return 1 + i + (n + 1) * j; }
    int bottom(int i, int j) const { return 1 + (n + 1) * (n + 1) + i + (n + 1) * j; }
    int plane(int i, int j) const { return 1 + 2 * (n + 1) * (n + 1) + i + (n + 1) * j; }
};

}  // namespace contact_bench

#endif
