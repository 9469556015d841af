#ifndef VESK_ANALYSIS_SPARSEINERTIA_H
#define VESK_ANALYSIS_SPARSEINERTIA_H

#include <vector>

#include "numerics/ID.h"
#include "numerics/SparsePattern.h"

class AnalysisModel;
class LinearSOE;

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
// wrappers form their forces themselves.
//
// A covered element whose resisting force is linear in the displacements
// (K u + f0 - q, with a constant tangent K) is covered for that force too:
// K u + f0 comes from a third sparse product, with the stiffness assembled
// once and f0 summed once from the elements' forces at the trial state of
// the assembly (what their materials held before the run: zero from a
// natural state), and only its loads q are taken from the element.
//
// The matrices are assembled again for a new pattern, when the covered
// wrappers change, and after release (a new run: commands between runs may
// have changed what elements are made of or their state).
class SparseInertia {
public:
    // What the product covers of a wrapper's forces.
    enum Cover : char { None = 0, Inertia = 1, InertiaAndStiffness = 2 };

    // Marks the covered wrappers (in the order of the model's iterator);
    // false when none is covered or the system keeps no sparse pattern. The
    // matrices are ready after a true answer.
    bool prepare(AnalysisModel& model, LinearSOE& soe);
    // What is covered of the i-th wrapper of the last prepare.
    Cover covers(int i) const { return static_cast<Cover>(covered[static_cast<std::size_t>(i)]); }
    // The system's right-hand side less M a + C v (and K u + f0 where
    // stiffness is covered), with u, v and a the nodes' trial displacements,
    // velocities and accelerations.
    void subtractFrom(AnalysisModel& model, LinearSOE& soe);
    // Drops the matrices and vectors.
    void release();

private:
    void assemble(AnalysisModel& model, const SparsePattern& pattern);
    // The free DOFs' trial displacements (when wanted), velocities and
    // accelerations into disp, vel and accel.
    void gather(AnalysisModel& model, bool displacements);

    const SparsePattern* pattern = nullptr;
    unsigned long patternStamp = 0;
    std::vector<char> covered, coveredBefore;
    NonzeroRows mass;
    NonzeroRows damping;            // empty when no covered element is damped
    std::vector<double> stiffness;  // on the pattern; empty when no stiffness is covered
    std::vector<double> initialForces;  // f0, summed with the stiffness
    std::vector<double> disp, accel, vel, forces;
    ID everyEquation;
};

#endif
