// The variable-node brick on the older material interface (VariableNodeBrick,
// an ElasticIsotropic3D behind LegacyMaterialPoint) against the one on the
// index-notation interface (VariableNodeBrickLT on ElasticIsotropic3DLT): one
// distorted 27-node element of each on the same nodes, the tangent stiffness
// formed `rounds` times. Prints the time per formation of each and their
// ratio; the legacy brick lists its tangent on standard output at every
// formation, which goes to a string stream here, so its figure includes
// formatting the listing; a second figure has standard output in a failed
// state, so the listing costs nothing and the element's own work remains.
// Also prints the largest difference of the two
// stiffnesses relative to the largest entry.
//
//   bench_elements_legacy_variable_node_brick [rounds = 2000]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/bricks/VariableNodeBrick.h"
#include "materials/legacy/LegacyMaterialPoint.h"
#include "materials/nd/ElasticIsotropic3D.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr double kNatural[27][3] = {
    {1, 1, 1},   {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1},
    {1, -1, -1}, {0, 1, 1},   {-1, 0, 1},  {0, -1, 1},  {1, 0, 1},   {0, 1, -1},  {-1, 0, -1},
    {0, -1, -1}, {1, 0, -1},  {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0},  {0, 0, 0},
    {0, 1, 0},   {-1, 0, 0},  {0, -1, 0},  {1, 0, 0},   {0, 0, 1},   {0, 0, -1}};

template <class F>
double secondsPer(int rounds, F&& f) {
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) f();
    return std::chrono::duration<double>(Clock::now() - start).count() / rounds;
}
}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    Domain domain;
    std::array<int, 27> tags{};
    for (int a = 0; a < 27; ++a) {
        const double r = kNatural[a][0], s = kNatural[a][1], t = kNatural[a][2];
        tags[a] = 101 + a;
        domain.addNode(new Node(tags[a], 3, 2.0 * r + 0.3 * s + 0.15 * r * s + 4.0, 1.5 * s - 0.2 * t + 0.1 * s * t,
                                0.1 * r + 1.2 * t + 0.12 * r * t));
    }
    ElasticIsotropic3DLT materialLT(1, 2e7, 0.25, 1800.0);
    LegacyMaterialPoint materialLegacy(new ElasticIsotropic3D(2, 2e7, 0.25, 1800.0));
    auto* lt = new VariableNodeBrickLT(1, tags, &materialLT);
    auto* legacy = new VariableNodeBrick(2, tags, &materialLegacy);
    domain.addElement(lt);
    domain.addElement(legacy);

    std::ostringstream sink;
    std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
    double worst = 0.0, largest = 0.0;
    {
        const Matrix& a = legacy->getTangentStiff();
        const Matrix& b = lt->getTangentStiff();
        for (int i = 0; i < 81; ++i)
            for (int j = 0; j < 81; ++j) {
                worst = std::max(worst, std::fabs(a(i, j) - b(i, j)));
                largest = std::max(largest, std::fabs(b(i, j)));
            }
    }
    const double tLT = secondsPer(rounds, [&] { lt->getTangentStiff(); });
    const double tLegacy = secondsPer(rounds, [&] {
        sink.str(std::string());
        legacy->getTangentStiff();
    });
    // The same with standard output in a failed state: the listing's
    // insertions return at once, which leaves the element's own work.
    std::cout.setstate(std::ios::badbit);
    const double tQuiet = secondsPer(rounds, [&] { legacy->getTangentStiff(); });
    std::cout.clear();
    std::cout.rdbuf(console);
    std::printf("27-node stiffness, %d formations each\n", rounds);
    std::printf("  VariableNodeBrickLT (index-notation material): %9.2f us\n", 1e6 * tLT);
    std::printf("  VariableNodeBrick (older material, listing)  : %9.2f us\n", 1e6 * tLegacy);
    std::printf("  ratio legacy / LT                            : %9.2f\n", tLegacy / tLT);
    std::printf("  VariableNodeBrick, listing not formatted     : %9.2f us\n", 1e6 * tQuiet);
    std::printf("  ratio legacy / LT without the listing        : %9.2f\n", tQuiet / tLT);
    std::printf("  largest stiffness difference / largest entry : %9.2e\n", worst / largest);
    return 0;
}
