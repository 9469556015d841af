// The single-precision eight-node brick against the double-precision one on
// the same mesh: a block of n x n x n distorted bricks on a linear elastic
// material, built once of EightNodeBrickOrderTwo on ElasticIsotropic3DLT and
// once of EightNodeBrickOrderTwoST on ElasticIsotropic3DST, every node moved
// by the same displacement field. For each it measures
//   - the time per element to form the tangent stiffness (getTangentStiff),
//   - the time per element to form the residual (update, which hands every
//     Gauss point its strain increment, then getResistingForce),
//   - the memory per element: the bytes the program holds for the elements
//     and their Gauss-point materials, counted by the allocator while the
//     elements are made and attached (the nodes are made before),
// and prints each figure and the ratio single / double. It also prints the
// largest difference between the two meshes' tangents and residuals,
// relative to the largest entry, which single precision keeps near 1e-6.
//
//   bench_elements_single_precision_brick [bricks per side = 16] [rounds = 15]

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/EightNodeBrickST.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/nd/ElasticIsotropic3DST.h"

// ------------------------------------------------------------ counting allocator
// Live bytes held through operator new, with the size of each block kept in a
// header in front of it (the header keeps the block's alignment).
namespace {
std::atomic<long long> liveBytes{0};
constexpr std::size_t kHeader = 64;

void* allocate(std::size_t size, std::size_t alignment) {
    alignment = std::max<std::size_t>(alignment, alignof(std::max_align_t));
    const std::size_t header = std::max(kHeader, alignment);
    void* raw = std::aligned_alloc(alignment, (size + header + alignment - 1) / alignment * alignment);
    if (raw == nullptr) throw std::bad_alloc();
    char* block = static_cast<char*>(raw) + header;
    reinterpret_cast<std::size_t*>(block)[-1] = size;
    reinterpret_cast<std::size_t*>(block)[-2] = header;
    liveBytes += static_cast<long long>(size);
    return block;
}
void release(void* p) noexcept {
    if (p == nullptr) return;
    char* block = static_cast<char*>(p);
    const std::size_t size = reinterpret_cast<std::size_t*>(block)[-1];
    const std::size_t header = reinterpret_cast<std::size_t*>(block)[-2];
    liveBytes -= static_cast<long long>(size);
    std::free(block - header);
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return allocate(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr double E = 5.0e7, nu = 0.3, rho = 1900.0;

// Node (i, j, k) of a block of n bricks a side, moved off the regular grid so
// that no brick is a parallelepiped.
std::array<double, 3> position(int i, int j, int k) {
    return {i + 0.15 * std::sin(1.3 * j + 0.7 * k), j + 0.12 * std::cos(0.9 * i + 1.1 * k),
            k + 0.1 * std::sin(0.8 * i + 1.7 * j)};
}

// One mesh of bricks of class Brick on their own nodes, displaced.
template <class Brick, class ElasticMaterial>
struct Mesh {
    Domain domain;
    ElasticMaterial material{1, E, nu, rho};
    std::vector<Brick*> bricks;
    double bytesPerElement = 0.0;
    double checksum = 0.0;

    explicit Mesh(int n) {
        auto tag = [n](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
        for (int k = 0; k <= n; ++k)
            for (int j = 0; j <= n; ++j)
                for (int i = 0; i <= n; ++i) {
                    const auto x = position(i, j, k);
                    domain.addNode(new Node(tag(i, j, k), 3, x[0], x[1], x[2]));
                }
        bricks.reserve(static_cast<std::size_t>(n) * n * n);
        const long long before = liveBytes;
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    auto* brick = new Brick(static_cast<int>(bricks.size()) + 1,
                                            std::array<int, 8>{tag(i + 1, j + 1, k + 1), tag(i, j + 1, k + 1),
                                                               tag(i, j, k + 1), tag(i + 1, j, k + 1),
                                                               tag(i + 1, j + 1, k), tag(i, j + 1, k), tag(i, j, k),
                                                               tag(i + 1, j, k)},
                                            &material);
                    domain.addElement(brick);
                    brick->setElasticMaterialStatus(0);  // as the command marks it
                    bricks.push_back(brick);
                }
        // The domain's own bookkeeping of an element (its container entry)
        // is counted too, alike for both classes.
        bytesPerElement = double(liveBytes - before) / bricks.size();
        for (int k = 0; k <= n; ++k)
            for (int j = 0; j <= n; ++j)
                for (int i = 0; i <= n; ++i) {
                    const auto x = position(i, j, k);
                    Vector d(3);
                    d(0) = 1e-3 * (0.3 * x[0] + 0.1 * x[1] * x[2] / n) + 0.02;
                    d(1) = -2e-3 * x[1] + 1e-4 * x[0] * x[0] / n;
                    d(2) = 5e-4 * (x[2] + x[0]) - 0.01;
                    domain.getNode(tag(i, j, k))->setTrialDisp(d);
                }
    }

    // Seconds per element of one sweep over the mesh.
    double tangent() {
        const Clock::time_point start = Clock::now();
        for (Brick* brick : bricks) checksum += brick->getTangentStiff()(0, 0);
        return std::chrono::duration<double>(Clock::now() - start).count() / bricks.size();
    }
    double residual() {
        const Clock::time_point start = Clock::now();
        for (Brick* brick : bricks) {
            brick->update();
            checksum += brick->getResistingForce()(1);
        }
        return std::chrono::duration<double>(Clock::now() - start).count() / bricks.size();
    }

    // The first element's tangent and residual.
    std::vector<double> firstTangent() {
        const Matrix& K = bricks.front()->getTangentStiff();
        return std::vector<double>(K.getData(), K.getData() + 576);
    }
    std::vector<double> firstResidual() {
        bricks.front()->update();
        const Vector& P = bricks.front()->getResistingForce();
        return std::vector<double>(P.getData(), P.getData() + 24);
    }
};

double relativeDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double difference = 0.0, largest = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference = std::max(difference, std::fabs(a[i] - b[i]));
        largest = std::max(largest, std::fabs(b[i]));
    }
    return difference / largest;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 16;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    if (n < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: %s [bricks per side >= 1] [rounds >= 1]\n", argv[0]);
        return 1;
    }
    Mesh<EightNodeBrickOrderTwo, ElasticIsotropic3DLT> twin(n);
    Mesh<EightNodeBrickOrderTwoST, ElasticIsotropic3DST> single(n);
    // Rounds alternate between the meshes, so that a slower spell of the
    // machine hits both; the best round of each figure counts.
    double tangent[2] = {1e300, 1e300}, residual[2] = {1e300, 1e300};
    for (int round = 0; round < rounds; ++round) {
        tangent[0] = std::min(tangent[0], twin.tangent());
        tangent[1] = std::min(tangent[1], single.tangent());
        residual[0] = std::min(residual[0], twin.residual());
        residual[1] = std::min(residual[1], single.residual());
    }
    std::printf("%d elements (%d a side), best of %d alternating rounds\n", n * n * n, n, rounds);
    std::printf("%-32s %12s %12s %8s\n", "per element", "double", "single", "ratio");
    std::printf("%-32s %12.3f %12.3f %8.3f\n", "tangent stiffness (us)", 1e6 * tangent[0], 1e6 * tangent[1],
                tangent[1] / tangent[0]);
    std::printf("%-32s %12.3f %12.3f %8.3f\n", "update + resisting force (us)", 1e6 * residual[0],
                1e6 * residual[1], residual[1] / residual[0]);
    std::printf("%-32s %12.0f %12.0f %8.3f\n", "memory (bytes)", twin.bytesPerElement, single.bytesPerElement,
                single.bytesPerElement / twin.bytesPerElement);
    std::printf("%-32s %12zu %12zu %8.3f\n", "of which the element object", sizeof(EightNodeBrickOrderTwo),
                sizeof(EightNodeBrickOrderTwoST),
                double(sizeof(EightNodeBrickOrderTwoST)) / double(sizeof(EightNodeBrickOrderTwo)));
    std::printf("%-32s %12zu %12zu %8.3f\n", "and each of 8 material copies", sizeof(ElasticIsotropic3DLT),
                sizeof(ElasticIsotropic3DST),
                double(sizeof(ElasticIsotropic3DST)) / double(sizeof(ElasticIsotropic3DLT)));
    std::printf("single against double, largest difference over largest entry: tangent %.2e, residual %.2e\n",
                relativeDifference(single.firstTangent(), twin.firstTangent()),
                relativeDifference(single.firstResidual(), twin.firstResidual()));
    if (twin.checksum == 0.123 || single.checksum == 0.123) std::printf("\n");  // keeps the work
    return 0;
}
