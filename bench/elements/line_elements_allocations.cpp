// Counts the allocations of the line elements' iteration operations (update,
// tangent, resisting force with and without inertia) on a small model with
// one element of each class (the elastic beams with Rayleigh damping), after one warm-up round that sets up the
// class-shared storage. Every count should be 0; the exit status is 2 when
// one is not.
#include <cstdio>
#include <memory>
#include <string>

#include "../materials/CountingNew.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/beams/AxialLink.h"
#include "elements/beams/ElasticBeam.h"
#include "elements/beams/ElasticBeamLumpedMass.h"
#include "elements/beams/ElasticBeam_Timoshenko.h"
#include "elements/beams/ElasticBeam_Timoshenko_Directional.h"
#include "elements/beams/rank_one_deficient_elastic_pinned_fixed_beam.h"
#include "elements/beams/ElastomericBearingPlasticity3d.h"
#include "elements/beams/ShearBeam.h"
#include "elements/beams/Truss.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/Steel01.h"

namespace {

// Moves node 2 of an element a little and runs one iteration's operations.
long countIteration(Element& element, Node& moving, int rounds) {
    const int n = moving.getNumberDOF();
    Vector u(n), v(n), a(n);
    long before = 0;
    for (int r = 0; r <= rounds; ++r) {
        if (r == 1) before = allocations;  // round 0 warms up
        for (int i = 0; i < 3; ++i) {
            u(i) = 1e-3 * (r % 7) * (i + 1);
            v(i) = 1e-2 * (r % 5);
            a(i) = 1e-1 * (r % 3);
        }
        moving.setTrialDisp(u);
        moving.setTrialVel(v);
        moving.setTrialAccel(a);
        element.update();
        element.getTangentStiff();
        element.getResistingForce();
        element.getResistingForceIncInertia();
        element.commitState();
    }
    return allocations - before;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::stoi(argv[1]) : 1000;
    Domain domain;
    for (int k = 0; k < 5; ++k) {
        const int dofs = k == 4 ? 6 : 3;
        domain.addNode(new Node(10 * k + 1, dofs, 10.0 * k, 0.0, 0.0));
        // The shear column (k = 3) stands vertical; the others lie askew.
        if (k == 3) domain.addNode(new Node(10 * k + 2, dofs, 10.0 * k, 0.0, 1.0));
        else domain.addNode(new Node(10 * k + 2, dofs, 10.0 * k + 1.0, 0.5, 0.7));
    }
    // The elastic beams (k = 5 to 9): six-DOF nodes, askew, with joint
    // offsets; the pinned-fixed beam's node I has three DOFs.
    for (int k = 5; k < 10; ++k) {
        domain.addNode(new Node(10 * k + 1, k == 9 ? 3 : 6, 10.0 * k, 0.0, 0.0));
        domain.addNode(new Node(10 * k + 2, 6, 10.0 * k + 2.0, 0.5, 0.7));
    }
    Steel01 steel(1, 4e8, 2e11, 0.01, 0.0, 1.0, 0.0, 1.0);
    ElasticMaterial axial(2, 1e9, 0.0), rot(3, 1e7, 0.0);
    ElasticIsotropic3DLT soil(4, 6e7, 0.25, 1800.0);
    const double kv[2] = {1e5, 1e3}, b[1] = {50.0};
    UniaxialMaterial* materials[4] = {&axial, &rot, &rot, &rot};
    Vector y(3), x(3);
    y(1) = 1.0;
    x(2) = 1.0;

    struct Case {
        const char* name;
        TwoNodeElement* element;
        int moving;
    } cases[] = {
        {"truss (Steel01)", new Truss(1, 1, 2, steel, 1e-3, 7850.0), 2},
        {"spring-dashpot", new Dashpot_KelvinVoigt(2, 11, 12, kv), 12},
        {"inerter", new Inerter(3, 21, 22, b), 22},
        {"shear column", new ShearBeam(4, 31, 32, 1.0, &soil), 32},
        {"elastomeric bearing",
         new ElastomericBearingPlasticity3d(5, 41, 42, 1e6, 1e4, 0.1, materials, y, x, 0.05, 2.0, 0.5, 1, 100.0), 42},
        {"ElasticBeam",
         new ElasticBeam(6, 0.01, 2e11, 8e10, 3e-5, 2e-5, 8e-5, 51, 52, 7850.0, 0, 0, 0, 1, 0.1, 0, 0, 0, 0, 0.1), 52},
        {"ElasticBeamLumpedMass",
         new ElasticBeamLumpedMass(7, 0.01, 2e11, 8e10, 3e-5, 2e-5, 8e-5, 61, 62, 7850.0, 0, 0, 0, 1, 0.1, 0, 0, 0, 0,
                                   0.1),
         62},
        {"ElasticBeam_Timoshenko",
         new ElasticBeam_Timoshenko(8, 0.01, 2e11, 8e10, 3e-5, 2e-5, 8e-5, 71, 72, 7850.0, 0.8, 0, 0, 0, 1, 0.1, 0, 0,
                                    0, 0, 0.1),
         72},
        {"..._Directional",
         new ElasticBeam_Timoshenko_Directional(9, 0.01, 2e11, 8e10, 3e-5, 2e-5, 8e-5, 81, 82, 7850.0, 0.8, 0.6, 0, 0,
                                                0, 1, 0.1, 0, 0, 0, 0, 0.1),
         82},
        {"pinned-fixed beam",
         new rank_one_deficient_elastic_pinned_fixed_beam(10, 0.01, 2e11, 8e10, 3e-5, 2e-5, 8e-5, 91, 92, 7850.0, 0, 0,
                                                          0, 1, 0.1, 0, 0, 0, 0, 0.1),
         92},
    };
    int status = 0;
    for (const Case& c : cases) {
        if (c.element->attachNodes(&domain) != 0 || !domain.addElement(c.element)) return 1;
        if (c.element->getTag() >= 6) c.element->setDampingFactors(0.1, 1e-4, 0.0, 0.0, "Current_Stiffness", "Rayleigh");
        const long count = countIteration(*c.element, *domain.getNode(c.moving), rounds);
        std::printf("%-22s %ld allocations in %d iterations (update, tangent, resisting force, with inertia, commit)\n",
                    c.name, count, rounds);
        if (count != 0) status = 2;
    }
    return status;
}
