// The per-iteration work a beam asks of its coordinate transformation
// (update, basic deformations, tangent stiffness, resisting force) for each
// transformation class, on a set of skew members in a deformed state: the
// time per element, the corotational over the linear time measured in the
// same run, and the allocations made inside the loop (counted by a
// replaced operator new). Times are processor time of the thread, the
// best of five rounds taken by the classes in turn.
#include <ctime>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "domain/Node.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "transformations/CorotCrdTransf3d.h"
#include "transformations/LinearCrdTransf3d.h"
#include "transformations/PDeltaCrdTransf3d.h"

#include "../materials/CountingNew.h"

namespace {

// Processor time of this thread: other work on a shared machine does not
// count against the transformations.
double cpuNanoseconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

Vector vec3(double x, double y, double z) {
    Vector v(3);
    v(0) = x;
    v(1) = y;
    v(2) = z;
    return v;
}

// Members of varied length and orientation, their nodes displaced and
// turned by a few hundredths.
struct Model {
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<CrdTransf>> transformations;
};

Model build(int members, const std::function<CrdTransf*(const Vector& v)>& make) {
    Model m;
    for (int e = 0; e < members; ++e) {
        const double a = 0.37 * e;
        const double b = 0.11 * e;
        auto I = std::make_unique<Node>(2 * e + 1, 6, std::cos(a), std::sin(a), 0.1 * e);
        auto J = std::make_unique<Node>(2 * e + 2, 6, std::cos(a) + 2.0 + std::sin(b), std::sin(a) + std::cos(b),
                                        0.1 * e + 1.5);
        Vector u(6);
        for (int i = 0; i < 6; ++i) u(i) = 0.01 * std::sin(a + i);
        I->setTrialDisp(u);
        for (int i = 0; i < 6; ++i) u(i) = 0.02 * std::cos(b + i);
        J->setTrialDisp(u);
        std::unique_ptr<CrdTransf> t(make(vec3(std::sin(b), 0.3, 1.0)));
        if (t->initialize(I.get(), J.get()) != 0) std::abort();
        m.nodes.push_back(std::move(I));
        m.nodes.push_back(std::move(J));
        m.transformations.push_back(std::move(t));
    }
    return m;
}

// One round: nanoseconds per element cycle; allocations and a checksum
// are added up.
double nsPerElement(Model& m, long passes, long& allocated, double& checksum) {
    static Matrix kb = [] {
        Matrix k(6, 6);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) k(i, j) = i == j ? 1000.0 : 10.0;
        return k;
    }();
    static Vector q(6);
    static Vector p0(5);
    static Vector ub(6), f(12);
    static Matrix K(12, 12);
    const long before = allocations;
    const double start = cpuNanoseconds();
    for (long pass = 0; pass < passes; ++pass)
        for (auto& t : m.transformations) {
            t->update();
            t->basicTrialDisp(ub);
            for (int i = 0; i < 6; ++i) q[i] = 1000.0 * ub[i] + 1.0;
            t->globalStiffMatrix(kb, q, K);
            t->globalResistingForce(q, p0, f);
            checksum += K(3, 9) + f(4);
        }
    const double stop = cpuNanoseconds();
    allocated += allocations - before;
    return (stop - start) / (passes * m.transformations.size());
}

}  // namespace

int main(int argc, char** argv) {
    const long cycles = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int members = 1000;
    struct Case {
        const char* name;
        std::function<CrdTransf*(const Vector&)> make;
    };
    const Vector none = vec3(0, 0, 0);
    const Vector offset = vec3(0.05, -0.02, 0.1);
    const Case cases[] = {
        {"LinearCrdTransf3d", [&](const Vector& v) { return new LinearCrdTransf3d(1, v, none, none); }},
        {"LinearCrdTransf3d, offsets", [&](const Vector& v) { return new LinearCrdTransf3d(1, v, offset, offset); }},
        {"PDeltaCrdTransf3d", [&](const Vector& v) { return new PDeltaCrdTransf3d(1, v, none, none); }},
        {"CorotCrdTransf3d", [&](const Vector& v) { return new CorotCrdTransf3d(1, v, none, none); }},
    };
    std::printf("%ld element cycles (update, basic deformations, tangent, resisting force) per class,\n"
                "best of 5 rounds taken in turn\n",
                cycles);
    const int n = sizeof(cases) / sizeof(cases[0]);
    std::vector<Model> models;
    for (const Case& c : cases) models.push_back(build(members, c.make));
    std::vector<double> best(n, 1e300);
    std::vector<long> allocated(n, 0);
    std::vector<double> checksum(n, 0.0);
    const long passes = cycles / members;
    for (int round = 0; round < 5; ++round)
        for (int k = 0; k < n; ++k) best[k] = std::min(best[k], nsPerElement(models[k], passes, allocated[k], checksum[k]));
    for (int k = 0; k < n; ++k)
        std::printf("%-28s %8.1f ns per element  %5.2f x linear  %ld allocations in the loop  (checksum %.6g)\n",
                    cases[k].name, best[k], best[k] / best[0], allocated[k], checksum[k]);
    return 0;
}
