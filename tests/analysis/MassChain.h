#ifndef VESK_TESTS_ANALYSIS_MASSCHAIN_H
#define VESK_TESTS_ANALYSIS_MASSCHAIN_H

// A chain of masses and springs along x for transient and adjoint runs:
// nodes 1 .. n+1 with three DOFs each, node 1 fixed, the others held in y and
// z, springs of stiffness k between neighbours. The mass is either at the
// nodes (a nodal mass, with damping C = damping M at the node) or in the
// springs (a lumped element mass, with element damping C = damping M), so
// that both ways into the global matrices are exercised.

#include <memory>

#include "SpringModel.h"

// A spring that carries half its mass at either node and damping
// proportional to that mass, with the inertia and damping forces in its
// residual.
class MassySpring : public TestSpring {
public:
    MassySpring(int tag, int a, int b, double k, double mass, double damping)
        : TestSpring(tag, a, b, k, 0.0, 3, 0), M(6, 6), C(6, 6), F(6) {
        M(0, 0) = M(3, 3) = 0.5 * mass;
        C.addMatrix(0.0, M, damping);
    }
    const Matrix& getMass() override { return M; }
    const Matrix& getDamp() override { return C; }
    const Vector& getResistingForceIncInertia() override {
        F = getResistingForce();
        Node** nodes = getNodePtrs();
        for (int n = 0; n < 2; ++n) {
            const double a = nodes[n]->getTrialAccel()(0), v = nodes[n]->getTrialVel()(0);
            F(3 * n) += M(3 * n, 3 * n) * a + C(3 * n, 3 * n) * v;
        }
        return F;
    }

private:
    Matrix M, C;
    Vector F;
};

struct MassChainSpec {
    int springs = 5;
    double k = 400.0;
    double mass = 2.0;
    double damping = 0.0;      // C = damping * M
    bool nodalMass = true;     // else the springs carry it
};

struct MassChain {
    explicit MassChain(const MassChainSpec& s) {
        for (int i = 1; i <= s.springs + 1; ++i) domain.addNode(new Node(i, 3, i - 1.0, 0.0, 0.0));
        for (int i = 1; i <= s.springs; ++i) {
            if (s.nodalMass)
                domain.addElement(new TestSpring(i, i, i + 1, s.k * (1.0 + 0.25 * i), 0.0, 3, 0));
            else
                domain.addElement(new MassySpring(i, i, i + 1, s.k * (1.0 + 0.25 * i), 2.0 * s.mass, s.damping));
        }
        for (int d = 0; d < 3; ++d) domain.addSP_Constraint(new SP_Constraint(0, 1, d, 0.0, true));
        for (int i = 2; i <= s.springs + 1; ++i)
            for (int d = 1; d < 3; ++d) domain.addSP_Constraint(new SP_Constraint(0, i, d, 0.0, true));
        if (s.nodalMass)
            for (int i = 2; i <= s.springs + 1; ++i) {
                Matrix m(3, 3);
                for (int d = 0; d < 3; ++d) m(d, d) = s.mass * (1.0 + 0.1 * i);
                domain.getNode(i)->setMass(m);
                if (s.damping != 0.0) domain.getNode(i)->setDamping_Coefficient(s.damping);
            }
    }

    Domain domain;
};

#endif
