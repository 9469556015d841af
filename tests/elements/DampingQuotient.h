#ifndef VESK_TESTS_ELEMENTS_DAMPINGQUOTIENT_H
#define VESK_TESTS_ELEMENTS_DAMPINGQUOTIENT_H

// An element's damping matrix is the derivative of its force with inertia in
// the trial velocities of its nodes: the one-pass and Newton steps of a
// transient run take the matrix as the velocity part of the tangent, and a
// matrix that leaves out what the force holds (or holds what the force
// leaves out) gives the wrong answer with no failed step. Each column is
// checked against the central difference quotient of the force in the one
// velocity, a quotient the force's linearity in the velocities makes exact
// but for rounding.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "domain/Element.h"
#include "domain/Node.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

namespace damping_quotient {

// The element's nodes must hold their trial state (displacements,
// velocities, accelerations) and the element must be updated to it; the
// velocities are given back as they were.
inline void expectDampingIsTheVelocityDerivative(Element& element, double step = 0.5) {
    const int n = element.getNumDOF();
    const Matrix C = element.getDamp();
    ASSERT_EQ(C.rowCount(), n);
    ASSERT_EQ(C.columnCount(), n);
    const Vector base = element.getResistingForceIncInertia();
    double scale = 0.0;
    for (int i = 0; i < n; ++i) {
        scale = std::max(scale, std::fabs(base(i)));
        for (int j = 0; j < n; ++j) scale = std::max(scale, std::fabs(C(i, j)) * step);
    }
    ASSERT_GT(scale, 0.0);
    // Rounding of forces of size `scale`, over the step of the quotient.
    const double tolerance = 1e-9 * scale / step;
    Node** nodes = element.getNodePtrs();
    const ID& dofs = element.getDofList();
    std::vector<double> column(static_cast<std::size_t>(n));
    int pos = 0;
    for (int a = 0; a < element.getNumExternalNodes(); ++a) {
        Node& node = *nodes[a];
        for (int d = 0; d < dofs(a) && pos < n; ++d, ++pos) {
            if (d >= node.getNumberDOF()) continue;
            const Vector v0 = node.getTrialVel();
            Vector v = v0;
            v(d) = v0(d) + step;
            node.setTrialVel(v);
            const Vector plus = element.getResistingForceIncInertia();
            v(d) = v0(d) - step;
            node.setTrialVel(v);
            const Vector minus = element.getResistingForceIncInertia();
            node.setTrialVel(v0);
            for (int i = 0; i < n; ++i) {
                const double quotient = (plus(i) - minus(i)) / (2.0 * step);
                EXPECT_NEAR(C(i, pos), quotient, tolerance) << "row " << i << ", column " << pos;
            }
        }
    }
}

}  // namespace damping_quotient

#endif
