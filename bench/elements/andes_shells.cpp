// The flat ANDES shells at scale and per element.
//
// 1. A square plate of n x n four-node shells (200: 40,401 nodes, about
//    240,000 equations), its edges simply supported and every node loaded,
//    one linear static step with the general sparse solver. Prints the time
//    of assembling the tangent over the solve (the sparse Cholesky
//    factorisation and its substitution): the first assembly, which forms
//    every element's stiffness and finds the entries' positions in the
//    sparse matrix, and a later one, which should stay below 10%.
// 2. Forming one element's stiffness and mass from nothing, four-node over
//    three-node shells (best of a few rounds over many fresh elements): at
//    most 5 (the four-node shell forms four three-node shells' matrices).
// 3. Allocations of the formed elements' iteration operations (tangent,
//    mass, resisting force with and without inertia, loads): 0.
//
//   bench_elements_andes_shells [elements per side = 200] [fresh elements = 2000]
// The exit status is 2 when a figure misses its bound.

#include <cstdio>
#include <cstdlib>

#include "ShellBench.h"
#include "elements/shells/FourNodeAndesShell.h"
#include "elements/shells/ThreeNodeAndesShell.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

using namespace shell_bench;

ElasticIsotropic3DLT concrete(1, 3.0e10, 0.2, 2500.0);

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 200;
    const int count = argc > 2 ? std::atoi(argv[2]) : 2000;
    if (n < 2 || count < 1) {
        std::fprintf(stderr, "elements per side must be at least 2, fresh elements positive\n");
        return 1;
    }
    const PlateFigures f = plate(n, "four-node ANDES shells", [](Domain& d, int tag, int a, int b, int c, int e) {
        return attached(new FourNodeAndesShell(tag, a, b, c, e, 0.2, &concrete), d);
    });
    std::printf("(bound of the later assembly: 10%%)\n");
    bool ok = f.solved && f.laterAssembly < 0.10 * f.solve;

    Domain domain;
    const double xyz[4][3] = {{0, 0, 0}, {1.2, 0.1, 0.05}, {1.3, 0.9, 0.3}, {-0.1, 1.0, 0.2}};
    for (int k = 0; k < 4; ++k) domain.addNode(new Node(k + 1, 6, xyz[k][0], xyz[k][1], xyz[k][2]));
    const double three = formingTime(count, 5, [&](int t) {
        return attached(new ThreeNodeAndesShell(t, 1, 2, 3, 0.2, &concrete), domain);
    });
    const double four = formingTime(count, 5, [&](int t) {
        return attached(new FourNodeAndesShell(t, 1, 2, 3, 4, 0.2, &concrete), domain);
    });
    std::printf("forming stiffness and mass: three-node %.2f us, four-node %.2f us per element, ratio %.2f "
                "(bound 5)\n",
                1e6 * three, 1e6 * four, four / three);
    ok = ok && four / three <= 5.0;

    ThreeNodeAndesShell t(1, 1, 2, 3, 0.2, &concrete);
    FourNodeAndesShell q(2, 1, 2, 3, 4, 0.2, &concrete);
    t.attachNodes(&domain);
    q.attachNodes(&domain);
    const long a3 = allocationsOfFormed(t, domain, true), a4 = allocationsOfFormed(q, domain, true);
    std::printf("allocations after forming, per round of iteration operations: three-node %ld, four-node %ld\n",
                a3 / 2, a4 / 2);
    ok = ok && a3 == 0 && a4 == 0;
    return ok ? 0 : 2;
}
