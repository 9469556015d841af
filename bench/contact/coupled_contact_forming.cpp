// The element work of the coupled contacts beside that of the u-p-U bricks
// they carry, measured in the same run, and the allocations of their 10 x 10
// assembly.
//
// A layer of N x N eight-node u-p-U bricks (solid, pore pressure and fluid
// displacements at their 7-DOF nodes) rests on (N + 1)^2 coupled contacts
// (10,201 for N = 100), each from a brick's bottom node to a fixed solid
// plane node (3 DOFs) below it. The contacts are committed closed under a
// 1 mm settlement; then the bricks' bottom nodes are moved sideways by 5 and
// 6 mm in turn, each round from the committed state, so that every update
// runs the sliding law. Per element and round: update, tangent and resisting
// force, the best of the rounds, for the contacts and for the bricks. A
// coupled contact should take below a fifth of a brick's time. Then, after
// one round of every operation, it counts the heap allocations of one more
// round of the contacts' update, tangent, initial stiffness, damping and
// resisting force (with and without dashpots), which should be none.
//
//   bench_coupled_contact_forming [bricks per side = 100] [rounds = 5]

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "ContactLayer.h"
#include "elements/bricks/EightNodeBrickUpU.h"
#include "elements/contact/ContactClasses.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace contact_bench;

namespace {

PorousMediumConstants soil() {
    PorousMediumConstants c;
    c.porosity = 0.4;
    c.alpha = 1.0;
    c.rho_s = 2650.0;
    c.rho_f = 1000.0;
    c.k[0] = c.k[1] = c.k[2] = 1e-8;
    c.K_s = 3.6e10;
    c.K_f = 2.2e9;
    return c;
}

Element* upUBrick(int tag, const std::array<int, 8>& nodes, ElasticIsotropic3DLT* material) {
    return new EightNodeBrick_upU(tag, nodes, material, soil());
}

// Constants of each class (dashpots 0, normal from the soil down to the
// plane): kn = 1e9, penalty 1e9, shear 1e7, mu = 0.3 (N/m or Pa; shear zone
// 1 m); soft laws kn0 = 1e7, s = 10, kmax = 1e9; peak 0.6 falling by 0.1,
// Sb = 100, n = 2.
Element* hard(int tag, int a, int b) {
    return new CoupledHardContact(tag, a, b, 1e9, 1e9, 1e7, 0.0, 0.0, 0.3, 0.0, 0.0, -1.0);
}
Element* bonded(int tag, int a, int b) {
    return new CoupledBondedContact(tag, a, b, 1e9, 1e9, 1e7, 0.0, 0.0, 0.0, 0.0, -1.0);
}
Element* soft(int tag, int a, int b) {
    return new CoupledSoftContact(tag, a, b, 1e7, 10.0, 1e9, 1e9, 1e7, 0.0, 0.0, 0.3, 0.0, 0.0, -1.0);
}
Element* hardPlastic(int tag, int a, int b) {
    return new CoupledHardContact_LEPPSM(tag, a, b, 1e9, 1e9, 1e7, 0.0, 0.0, 0.3, 1.0, 0.0, 0.0, -1.0);
}
Element* hardHardening(int tag, int a, int b) {
    return new CoupledHardContact_NLHPSM(tag, a, b, 1e9, 1e9, 1e7, 0.0, 0.0, 0.3, 1.0, 0.0, 0.0, -1.0);
}
Element* hardSoftening(int tag, int a, int b) {
    return new CoupledHardContact_NLHSPSM(tag, a, b, 1e9, 1e9, 1e7, 100.0, 2.0, 0.0, 0.0, 0.6, 0.1, 0.3, 1.0, 0.0,
                                          0.0, -1.0);
}
Element* softPlastic(int tag, int a, int b) {
    return new CoupledSoftContact_LEPPSM(tag, a, b, 1e7, 10.0, 1e9, 1e9, 1e7, 0.0, 0.0, 0.3, 1.0, 0.0, 0.0, -1.0);
}

struct CoupledClass {
    const char* name;
    Element* (*make)(int, int, int);
};

const CoupledClass classes[] = {
    {"CoupledHardContact", hard},
    {"CoupledBondedContact", bonded},
    {"CoupledSoftContact", soft},
    {"CoupledHardContact_LEPPSM", hardPlastic},
    {"CoupledHardContact_NLHPSM", hardHardening},
    {"CoupledHardContact_NLHSPSM", hardSoftening},
    {"CoupledSoftContact_LEPPSM", softPlastic},
};

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    double checksum = 0.0;
    bool ok = true;
    const Layout layout{7, upUBrick, true};
    std::printf("%-28s %10s %10s %9s %12s\n", "class", "contact us", "brick us", "ratio", "allocations");
    for (const CoupledClass& c : classes) {
        ContactLayer layer(n, c.make, layout);
        double perContact = 0.0, perBrick = 0.0;
        layer.time(rounds, 1e-3, 5e-3, perContact, perBrick, checksum);
        // Every operation once before counting: a node makes its velocity
        // storage when it is first asked for it.
        long made = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const long before = allocations.load();
            for (Element* e : layer.contacts) {
                e->update();
                checksum += e->getTangentStiff()(0, 0) + e->getInitialStiff()(9, 9) + e->getDamp()(0, 0);
                checksum += e->getResistingForce()(4) + e->getResistingForceIncInertia()(7);
            }
            made = allocations.load() - before;
        }
        const double ratio = perContact / perBrick;
        ok = ok && ratio < 0.2 && made == 0;
        std::printf("%-28s %10.3f %10.3f %9.4f %12ld\n", c.name, 1e6 * perContact, 1e6 * perBrick, ratio, made);
    }
    std::printf("contact / brick target below 0.2, no allocation, for every class\n");
    std::printf("checksum %.6e\n", checksum);
    return ok ? 0 : 2;
}
