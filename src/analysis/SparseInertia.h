#ifndef VESK_ANALYSIS_SPARSEINERTIA_H
#define VESK_ANALYSIS_SPARSEINERTIA_H

#include <vector>

#include "numerics/ID.h"

class AnalysisModel;
class LinearSOE;
class SparsePattern;

// The inertia and damping forces of a whole model as two sparse products,
// M a + C v, with the model's mass and damping matrices assembled once on the
// pattern of the sparse system of equations, in place of every element
// forming its own products at every residual.
//
// It serves only when every element wrapper of the model is a plain one whose
// element says that its inertia and damping forces are its mass and damping
// matrices times the nodes' trial accelerations and velocities and that both
// matrices stay constant (a constant tangent), every DOF group is a plain one,
// and the system keeps a sparse pattern. The matrices are assembled again
// whenever the system's matrix has been written since (a new tangent, a new
// pattern), so that nothing an analysis changes between its tangents is
// missed.
class SparseInertia {
public:
    // True when the model qualifies; the matrices are then ready (assembled
    // anew when the system's matrix stamp moved since).
    bool prepare(AnalysisModel& model, LinearSOE& soe);
    // Reads the nodes' trial accelerations and velocities into vectors over
    // the equations; false when a DOF without an equation moves (its motion
    // would reach the forces through the elements' own matrices alone).
    bool gather(AnalysisModel& model);
    // The system's right-hand side less M a + C v of the last gather.
    void subtractFrom(LinearSOE& soe);
    // Drops the matrices and vectors.
    void release();

private:
    void assemble(AnalysisModel& model, const SparsePattern& pattern);

    const SparsePattern* pattern = nullptr;
    unsigned long matrixStamp = 0;
    unsigned long patternStamp = 0;
    std::vector<double> mass;
    std::vector<double> damping;  // empty when no element is damped
    std::vector<double> accel, vel, forces, dampingForces;
    ID everyEquation;
};

#endif
