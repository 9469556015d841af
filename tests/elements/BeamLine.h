#ifndef VESK_TESTS_ELEMENTS_BEAMLINE_H
#define VESK_TESTS_ELEMENTS_BEAMLINE_H

// A straight line of beam elements between six-DOF nodes in a domain of its
// own, with node 1 fixed, and a small dense Newton solver of its own (load
// control), independent of the analysis library: enough for cantilevers
// bent, rolled up and buckled in the element tests.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/beams/SixDofBeam.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

struct BeamLine {
    Domain domain;
    std::vector<SixDofBeam*> elements;
    int nodes = 0;

    // n elements from (0, 0, 0) to L times the unit direction d; make gives
    // the element between node tags i and j (i + 1).
    BeamLine(int n, double L, const double (&d)[3], const std::function<SixDofBeam*(int tag, int i, int j)>& make) {
        nodes = n + 1;
        for (int k = 0; k <= n; ++k) {
            const double s = L * k / n;
            domain.addNode(new Node(k + 1, 6, s * d[0], s * d[1], s * d[2]));
        }
        for (int k = 1; k <= n; ++k) {
            SixDofBeam* e = make(k, k, k + 1);
            EXPECT_EQ(e->attachNodes(&domain), 0);
            domain.addElement(e);
            elements.push_back(e);
        }
    }

    Node& node(int tag) { return *domain.getNode(tag); }
    int free() const { return 6 * (nodes - 1); }

    // The resisting forces less F at the free DOFs (nodes 2..n+1).
    void residual(const Vector& F, Vector& R) {
        R = F;
        for (SixDofBeam* e : elements) {
            const Vector& P = e->getResistingForce();
            const ID& tags = e->getExternalNodes();
            for (int a = 0; a < 2; ++a)
                for (int k = 0; k < 6; ++k) {
                    const int row = 6 * (tags(a) - 2) + k;
                    if (row >= 0) R(row) -= P(6 * a + k);
                }
        }
    }
    void tangent(Matrix& K) {
        K.Zero();
        for (SixDofBeam* e : elements) {
            const Matrix& k = e->getTangentStiff();
            const ID& tags = e->getExternalNodes();
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                    for (int i = 0; i < 6; ++i)
                        for (int j = 0; j < 6; ++j) {
                            const int r = 6 * (tags(a) - 2) + i, c = 6 * (tags(b) - 2) + j;
                            if (r >= 0 && c >= 0) K(r, c) += k(6 * a + i, 6 * b + j);
                        }
        }
    }
    int update() {
        int result = 0;
        for (SixDofBeam* e : elements) result += e->update();
        return result;
    }
    // Newton iterations to equilibrium with the external forces F (free
    // DOFs); true when |R| fell below tol times |F| (or tol absolute for F = 0).
    bool equilibrium(const Vector& F, double tol = 1e-10, int iterations = 50) {
        const int n = free();
        Vector R(n), du(n);
        Matrix K(n, n);
        const double scale = std::max(F.Norm(), 1.0);
        for (int it = 0; it < iterations; ++it) {
            if (update() != 0) return false;
            residual(F, R);
            if (R.Norm() <= tol * scale) {
                commit();
                return true;
            }
            tangent(K);
            if (K.Solve(R, du) != 0) return false;
            for (int t = 2; t <= nodes; ++t) {
                Vector d(6);
                for (int k = 0; k < 6; ++k) d(k) = du(6 * (t - 2) + k);
                node(t).incrTrialDisp(d);
            }
        }
        return false;
    }
    void commit() {
        for (int t = 1; t <= nodes; ++t) node(t).commitState();
        for (SixDofBeam* e : elements) e->commitState();
    }
    // The trial displacement of a node's DOF.
    double u(int tag, int dof) { return node(tag).getTrialDisp()(dof); }
};

#endif
