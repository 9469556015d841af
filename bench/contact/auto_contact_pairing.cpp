// Automatic contact containers on a large interface: two layers of N x N
// eight-node bricks (1 m cubes) meet on the plane z = 0 with nodes of their
// own; one container joins each of the (N + 1)^2 coincident node pairs
// (10,201 for N = 100). Measured: the pairing of every container as the
// model check runs it (the nodes' element lists formed, then each
// container's mesh check), which should take under 2 s; then the element
// work of a step (update, tangent and resisting force of every element,
// bricks included) with the containers beside the same model built with the
// explicit stress-based contacts of the paired normals and areas, which
// should differ by under 10 %.
//
//   bench_auto_contact_pairing [bricks per side = 100] [rounds = 5]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/contact/AutoContact.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Interface {
    Interface(int n, bool automatic) : n(n), material(1, 1e8, 0.25, 2000.0) {
        for (int level = 0; level < 2; ++level)
            for (int j = 0; j <= n; ++j)
                for (int i = 0; i <= n; ++i) {
                    domain.addNode(new Node(tagOf(0, i, j, level), 3, i, j, level - 1.0));
                    domain.addNode(new Node(tagOf(1, i, j, level), 3, i, j, level));
                }
        int tag = 1;
        for (int body = 0; body < 2; ++body)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const int xy[4][2] = {{i + 1, j + 1}, {i, j + 1}, {i, j}, {i + 1, j}};
                    int t[8];
                    for (int k = 0; k < 4; ++k) {
                        t[k] = tagOf(body, xy[k][0], xy[k][1], 1);
                        t[4 + k] = tagOf(body, xy[k][0], xy[k][1], 0);
                    }
                    auto* brick = new EightNodeBrick(tag++, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], &material);
                    domain.addElement(brick);
                    elements.push_back(brick);
                }
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const int node1 = tagOf(0, i, j, 1), node2 = tagOf(1, i, j, 0);
                if (automatic) {
                    auto* c = new Auto_HardContact_NLHPSM(tag++, node1, node2, 1e9, 1e7, 0.0, 0.0, 0.4, 0.01, 0.01);
                    domain.addElement(c);
                    containers.push_back(c);
                    elements.push_back(c);
                } else {
                    // The paired faces by hand: one per brick above the node.
                    const int faces = (i == 0 || i == n ? 1 : 2) * (j == 0 || j == n ? 1 : 2);
                    for (int f = 0; f < faces; ++f) {
                        auto* c = new HardContact_NLHPSM(tag++, node1, node2, 1e9, 1e7, 0.0, 0.0, 0.4, 0.01, 0.0, 0.0,
                                                         1.0);
                        c->setSurfaceArea(0.25);
                        domain.addElement(c);
                        elements.push_back(c);
                    }
                }
            }
    }
    int tagOf(int body, int i, int j, int level) const {
        return 1 + ((body * 2 + level) * (n + 1) + j) * (n + 1) + i;
    }
    // Presses the upper body by 0.1 mm and moves it sideways by s metres.
    void place(double s) {
        Vector u(3);
        u(0) = s;
        u(2) = -1e-4;
        for (int level = 0; level < 2; ++level)
            for (int j = 0; j <= n; ++j)
                for (int i = 0; i <= n; ++i) domain.getNode(tagOf(1, i, j, level))->setTrialDisp(u);
    }
    int n;
    ElasticIsotropic3DLT material;
    Domain domain;
    std::vector<Element*> elements;
    std::vector<Element*> containers;
};

double stepWork(Interface& m, int rounds, double& checksum) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        m.place(1e-4 * (r + 1));
        const auto start = Clock::now();
        for (Element* e : m.elements) {
            e->update();
            checksum += e->getTangentStiff()(0, 0);
            checksum += e->getResistingForce()(0);
        }
        best = std::min(best, seconds(start));
        for (Element* e : m.elements) e->commitState();
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    Interface automatic(n, true), explicitContacts(n, false);

    const auto start = Clock::now();
    automatic.domain.formElementsSharedPerNode();
    std::ostringstream check;
    for (Element* c : automatic.containers) c->CheckMesh(check);
    const double pairing = seconds(start);
    long children = 0;
    for (Element* c : automatic.containers) children += static_cast<Auto_HardContact_NLHPSM*>(c)->numContactElements();

    // In both orders (the later model's memory is warmer), the best of each.
    double checksum = 0.0;
    double withContainers = stepWork(automatic, rounds, checksum);
    double withContacts = stepWork(explicitContacts, rounds, checksum);
    withContacts = std::min(withContacts, stepWork(explicitContacts, rounds, checksum));
    withContainers = std::min(withContainers, stepWork(automatic, rounds, checksum));
    std::printf("%d containers on a %d x %d brick interface: %ld children\n", static_cast<int>(automatic.containers.size()),
                n, n, children);
    std::printf("pairing every container (model check): %.3f s (target under 2 s)\n", pairing);
    std::printf("element work of a step: containers %.4f s, explicit contacts %.4f s, ratio %.3f (target within 10 %%)\n",
                withContainers, withContacts, withContainers / withContacts);
    std::printf("(checksum %g)\n", checksum);
    return 0;
}
