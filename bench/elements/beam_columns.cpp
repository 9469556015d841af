// The per-iteration work of fibre beam-columns in a pushover-like sweep: a
// 3-D frame of DispBeamColumn3d members (10 x 10 bays, 6 stories: 2,046
// members), each with 5 sections of 100 steel fibres, whose nodes sway
// further at every iteration so that the fibres yield. It times one
// iteration's element work (update, tangent, resisting force of every
// member) and, apart, the same section calls replayed directly (set the
// deformation, resultants, tangent), and prints the element's own time (the
// difference) as a share of the section time; on the linear transformation
// it should stay below 30%. It also counts the allocations of the element
// operations after a warm-up (should be 0). The same frame on the
// corotational transformation shows what its consistent tangent adds.
//
//   bench_elements_beam_columns [iterations = 20]
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../materials/CountingNew.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/beams/DispBeamColumn3d.h"
#include "materials/sections/FiberSectionGJ.h"
#include "materials/sections/UniaxialFiber3d.h"
#include "materials/uniaxial/Steel01.h"
#include "transformations/BeamIntegrationRules.h"
#include "transformations/CorotCrdTransf3d.h"
#include "transformations/LinearCrdTransf3d.h"

namespace {

double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Frame {
    Domain domain;
    std::vector<DispBeamColumn3d*> members;
    std::vector<Node*> nodes;
};

int tagOf(int i, int j, int k) { return 1 + i + 11 * (j + 11 * k); }

void build(Frame& f, SectionForceDeformation& section, bool corotational) {
    for (int k = 0; k <= 6; ++k)
        for (int j = 0; j <= 10; ++j)
            for (int i = 0; i <= 10; ++i) {
                auto* n = new Node(tagOf(i, j, k), 6, 6.0 * i, 6.0 * j, 3.5 * k);
                f.domain.addNode(n);
                f.nodes.push_back(n);
            }
    LobattoBeamIntegration rule;
    Vector vz(3), vx(3), zero(3);
    vz(2) = 1.0;
    vx(0) = 1.0;
    SectionForceDeformation* sections[5] = {&section, &section, &section, &section, &section};
    int tag = 0;
    auto add = [&](int a, int b, const Vector& vxz) {
        std::unique_ptr<CrdTransf> t;
        if (corotational)
            t = std::make_unique<CorotCrdTransf3d>(1, vxz, zero, zero);
        else
            t = std::make_unique<LinearCrdTransf3d>(1, vxz);
        auto* e = new DispBeamColumn3d(++tag, a, b, 5, sections, rule, *t, 7850.0, 1);
        if (e->attachNodes(&f.domain) != 0 || !f.domain.addElement(e)) std::exit(1);
        f.members.push_back(e);
    };
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j <= 10; ++j)
            for (int i = 0; i <= 10; ++i) add(tagOf(i, j, k), tagOf(i, j, k + 1), vx);  // columns
    for (int k = 1; k <= 6; ++k)
        for (int j = 0; j <= 10; ++j)
            for (int i = 0; i < 10; ++i) {
                add(tagOf(i, j, k), tagOf(i + 1, j, k), vz);  // beams along X
                add(tagOf(j, i, k), tagOf(j, i + 1, k), vz);  // beams along Y
            }
}

// The sway of iteration it: storey drifts growing to 4% of the height.
void sway(Frame& f, int it, int iterations) {
    const double drift = 0.04 * (it + 1) / iterations;
    Vector u(6);
    for (Node* n : f.nodes) {
        const double z = n->getCrds()(2);
        u(0) = drift * z;
        u(1) = 0.3 * drift * z;
        u(4) = drift;
        u(3) = -0.3 * drift;
        n->setTrialDisp(u);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::stoi(argv[1]) : 20;
    // A solid 300 mm square of 10 x 10 fibres of yielding steel.
    Steel01 steel(1, 3.55e8, 2.0e11, 0.01, 0.0, 1.0, 0.0, 1.0);
    FiberSectionGJ section(1, 0, nullptr, 1.0e7);
    int fibre = 0;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            Vector p(2);
            p(0) = -0.15 + (i + 0.5) * 0.03;
            p(1) = -0.15 + (j + 0.5) * 0.03;
            UniaxialFiber3d f(++fibre, steel, 0.0009, p);
            section.addFiber(f);
        }

    int status = 0;
    for (bool corotational : {false, true}) {
        Frame f;
        build(f, section, corotational);
        double elementTime = 0.0, sectionTime = 0.0;
        long counted = 0;
        std::vector<double> e(4);
        for (int it = 0; it < iterations; ++it) {
            sway(f, it, iterations);
            const long before = allocations;
            const double t0 = seconds();
            for (DispBeamColumn3d* m : f.members) {
                m->update();
                m->getTangentStiff();
                m->getResistingForce();
            }
            const double t1 = seconds();
            if (it > 0) counted += allocations - before;
            elementTime += t1 - t0;
            // The same section work without the element: each section set
            // to the deformation it holds, then its resultants and tangent.
            const double t2 = seconds();
            for (DispBeamColumn3d* m : f.members)
                for (int s = 0; s < 5; ++s) {
                    SectionForceDeformation& sec = *m->section(s);
                    const Vector& d = sec.getSectionDeformation();
                    for (int k = 0; k < 4; ++k) e[k] = d(k);
                    Vector v(e.data(), 4);
                    sec.setTrialSectionDeformation(v);
                    sec.getStressResultant();
                    sec.getSectionTangent();
                    sec.getStressResultant();
                }
            sectionTime += seconds() - t2;
            for (DispBeamColumn3d* m : f.members) m->commitState();
        }
        const double own = elementTime - sectionTime;
        std::printf("%s: %zu members, 5 sections of 100 fibres, %d iterations\n",
                    corotational ? "corotational" : "linear", f.members.size(), iterations);
        std::printf("  element work %.3f s per iteration, of which sections %.3f s; the element's own %.4f s = %.1f%% "
                    "of the section time%s\n",
                    elementTime / iterations, sectionTime / iterations, own / iterations,
                    100.0 * own / sectionTime, corotational ? "" : " (should stay below 30%)");
        std::printf("  allocations after the first iteration: %ld (should be 0)\n", counted);
        if ((!corotational && own > 0.3 * sectionTime) || counted != 0) status = 2;
    }
    return status;
}
