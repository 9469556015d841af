// The four-node shells with a section per Gauss point and the plane
// quadrilateral at scale and per element.
//
// 1. A square plate of n x n MITC4 shells (200: 40,401 nodes, about 240,000
//    equations), its edges simply supported and every node loaded, one
//    linear static step with the general sparse solver: the time outside
//    the solver (assembly, analysis set-up, updates) over the whole run,
//    below 15%; the first and a later assembly over the solve as for the
//    other shells.
// 2. Forming one element's stiffness and mass from nothing (best of a few
//    rounds over many fresh elements) for the four classes: ShellMITC4,
//    NewShellMITC4, ShellNLDKGQ (both on an elastic membrane-plate section)
//    and FourNodeQuad (on an elastic-range plane-stress concrete).
// 3. Allocations of the formed elements' iteration operations (tangent,
//    mass, resisting force with and without inertia, loads): 0.
//
//   bench_elements_four_node_shells [elements per side = 200] [fresh elements = 2000]
// The exit status is 2 when a figure misses its bound.

#include <cstdio>
#include <cstdlib>

#include "ShellBench.h"
#include "elements/shells/FourNodeQuad.h"
#include "elements/shells/NewShellMITC4.h"
#include "elements/shells/ShellMITC4.h"
#include "elements/shells/ShellNLDKGQ.h"
#include "materials/planestress/PlasticDamageConcretePlaneStress.h"
#include "materials/sections/ElasticMembranePlateSection.h"

namespace {

using namespace shell_bench;

ElasticMembranePlateSection slab(1, 3.0e10, 0.2, 0.2, 2500.0);
PlasticDamageConcretePlaneStress concrete(2, 3.0e10, 0.2, 1e30, 1e30, 0.4, 0.5, 2.0, 0.75);

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 200;
    const int count = argc > 2 ? std::atoi(argv[2]) : 2000;
    if (n < 2 || count < 1) {
        std::fprintf(stderr, "elements per side must be at least 2, fresh elements positive\n");
        return 1;
    }
    const PlateFigures f = plate(n, "MITC4 shells", [](Domain& d, int tag, int a, int b, int c, int e) {
        return attached(new ShellMITC4(tag, a, b, c, e, slab), d);
    });
    std::printf("(bound of the time outside the solver: 15%% of the run)\n");
    bool ok = f.solved && f.run - f.solve < 0.15 * f.run;

    // Shells on a warped quadrilateral's corners projected flat; the
    // quadrilateral on three-DOF nodes of the same corners in z = 0.
    Domain shells, walls;
    const double xyz[4][3] = {{0, 0, 0}, {1.2, 0.1, 0.05}, {1.3, 0.9, 0.3}, {-0.1, 1.0, 0.2}};
    for (int k = 0; k < 4; ++k) {
        shells.addNode(new Node(k + 1, 6, xyz[k][0], xyz[k][1], xyz[k][2]));
        walls.addNode(new Node(k + 1, 3, xyz[k][0], xyz[k][1], 0.0));
    }
    const double times[4] = {
        formingTime(count, 5, [&](int t) { return attached(new ShellMITC4(t, 1, 2, 3, 4, slab), shells); }),
        formingTime(count, 5, [&](int t) { return attached(new NewShellMITC4(t, 1, 2, 3, 4, slab), shells); }),
        formingTime(count, 5, [&](int t) { return attached(new ShellNLDKGQ(t, 1, 2, 3, 4, slab), shells); }),
        formingTime(count, 5, [&](int t) {
            return attached(new FourNodeQuad(t, 1, 2, 3, 4, concrete, "PlaneStress2D", 0.2, 0.0, 2500.0, 0.0, 0.0),
                            walls);
        }),
    };
    std::printf("forming stiffness and mass per element: ShellMITC4 %.2f us, NewShellMITC4 %.2f us, "
                "ShellNLDKGQ %.2f us, FourNodeQuad %.2f us\n",
                1e6 * times[0], 1e6 * times[1], 1e6 * times[2], 1e6 * times[3]);

    ShellMITC4 a(1, 1, 2, 3, 4, slab);
    NewShellMITC4 b(2, 1, 2, 3, 4, slab);
    ShellNLDKGQ c(3, 1, 2, 3, 4, slab);
    FourNodeQuad q(4, 1, 2, 3, 4, concrete, "PlaneStress2D", 0.2, 0.0, 2500.0, 0.0, 0.0);
    a.attachNodes(&shells);
    b.attachNodes(&shells);
    c.attachNodes(&shells);
    q.attachNodes(&walls);
    const long counts[4] = {allocationsOfFormed(a, shells, false), allocationsOfFormed(b, shells, true),
                            allocationsOfFormed(c, shells, false), allocationsOfFormed(q, walls, false)};
    std::printf("allocations after forming, per round of iteration operations: ShellMITC4 %ld, NewShellMITC4 %ld, "
                "ShellNLDKGQ %ld, FourNodeQuad %ld\n",
                counts[0] / 2, counts[1] / 2, counts[2] / 2, counts[3] / 2);
    for (long k : counts) ok = ok && k == 0;
    return ok ? 0 : 2;
}
