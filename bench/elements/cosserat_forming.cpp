// The cost of forming the eight-node Cosserat brick's 48x48 tangent
// stiffness: a distorted brick on the elastic Cosserat material forms its
// tangent many times (best of several rounds). It prints the time per
// element, the multiply-adds of the textbook product B^T D B at the eight
// Gauss points with a dense 18x48 B (D B: 18 x 18 x 48, B^T (D B): 48 x 48 x
// 18 per point) and the rate at which the element gets through that count;
// then the update and resisting force of one iteration per element. The
// target is under 100 us per tangent. The checksum must not change when the
// element code is reworked.
//
//   bench_elements_cosserat_forming [repetitions = 20000] [rounds = 5]

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/bricks/CosseratBrick.h"
#include "materials/cosserat/CosseratElasticIsotropic3D.h"

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    using clock = std::chrono::steady_clock;

    Domain domain;
    CosseratElasticIsotropic3D material(1, 2000.0, 40e6, 30e6, 10e6, 50.0, 20.0, 80.0);
    std::array<int, 8> tags{};
    for (int a = 0; a < 8; ++a) {
        const double r = Hex8Shape::natural[a][0], s = Hex8Shape::natural[a][1], t = Hex8Shape::natural[a][2];
        const double half = t > 0 ? 1.0 : 2.0;
        tags[a] = 101 + a;
        domain.addNode(new Node(tags[a], 6, r * half + 0.3 * t, s * half - 0.2 * t, t + 2.0));
    }
    auto* brick = new Cosserat_8node_brick(1, tags, &material);
    domain.addElement(brick);
    for (int a = 0; a < 8; ++a) {
        Vector d(6);
        for (int k = 0; k < 6; ++k) d(k) = 1e-4 * (a + 1) * (k + 1) * (k % 2 ? -1.0 : 1.0);
        domain.getNode(101 + a)->setTrialDisp(d);
    }

    double best = 1e30, checksum = 0.0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = clock::now();
        for (int i = 0; i < repetitions; ++i) checksum += brick->getTangentStiff()(i % 48, (7 * i) % 48);
        best = std::min(best, std::chrono::duration<double, std::micro>(clock::now() - start).count() / repetitions);
    }
    const double macs = 8.0 * (18.0 * 18.0 * 48.0 + 48.0 * 48.0 * 18.0);
    std::printf("Cosserat8NodeBrick tangent: %.2f us per element (target under 100 us); dense B^T D B at 8 points: "
                "%.0f multiply-adds, %.2f per ns at this time\n",
                best, macs, macs / (best * 1e3));

    double bestUpdate = 1e30;
    for (int round = 0; round < rounds; ++round) {
        const auto start = clock::now();
        for (int i = 0; i < repetitions; ++i) {
            brick->update();
            checksum += brick->getResistingForce()(i % 48);
        }
        bestUpdate =
            std::min(bestUpdate, std::chrono::duration<double, std::micro>(clock::now() - start).count() / repetitions);
    }
    std::printf("Cosserat8NodeBrick update and resisting force: %.2f us per element\n", bestUpdate);
    std::printf("checksum %.10e\n", checksum / rounds);
    return 0;
}
