#ifndef VESK_ANALYSIS_SPARSEINERTIA_H
#define VESK_ANALYSIS_SPARSEINERTIA_H

#include <vector>

#include "numerics/ID.h"

class AnalysisModel;
class LinearSOE;
class SparsePattern;

// The inertia and damping forces of the elements that keep constant mass and
// damping matrices, as two sparse products, M a + C v, with those elements'
// matrices assembled once on the pattern of the sparse system of equations,
// in place of every element forming its own products at every residual.
//
// An element wrapper is covered when it is a plain one over plain DOF
// groups, every one of its DOFs has an equation (a support's motion reaches
// the free DOFs through the element's own matrices alone), and its element
// says that its inertia and damping forces are its mass and damping matrices
// times the nodes' trial accelerations and velocities, with a mass that never
// changes and a constant damping (a constant tangent, or damping by the mass
// and the initial stiffness: a nonlinear element qualifies too). The other
// wrappers form their forces themselves. The matrices are assembled again for a new pattern, when the
// covered wrappers change, and after release (a new run: commands between
// runs may have changed what elements are made of).
class SparseInertia {
public:
    // Marks the covered wrappers (in the order of the model's iterator);
    // false when none is covered or the system keeps no sparse pattern. The
    // matrices are ready after a true answer.
    bool prepare(AnalysisModel& model, LinearSOE& soe);
    // Whether the i-th wrapper of the last prepare is covered.
    bool covers(int i) const { return covered[static_cast<std::size_t>(i)] != 0; }
    // The system's right-hand side less M a + C v, with a and v the nodes'
    // trial accelerations and velocities.
    void subtractFrom(AnalysisModel& model, LinearSOE& soe);
    // Drops the matrices and vectors.
    void release();

private:
    void assemble(AnalysisModel& model, const SparsePattern& pattern);

    const SparsePattern* pattern = nullptr;
    unsigned long patternStamp = 0;
    std::vector<char> covered, coveredBefore;
    std::vector<double> mass;
    std::vector<double> damping;  // empty when no covered element is damped
    std::vector<double> accel, vel, forces, dampingForces;
    ID everyEquation;
};

#endif
