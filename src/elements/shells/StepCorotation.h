#ifndef VESK_ELEMENTS_SHELLS_STEPCOROTATION_H
#define VESK_ELEMENTS_SHELLS_STEPCOROTATION_H

// The rigid motion of a four-node element in the current step, taken out of
// its nodes' increments: the corotational frame of the element's step.
//
// An element whose strains grow by increments from those committed at the
// last converged step needs the increments of its deformation alone. The
// nodes' increments since the commit also hold the element's rigid motion
// of the step, and a rigid turn by phi read through linear strain operators
// is a stretch of about phi^2 / 2: a strip rolled up in a few steps then
// turns too far, and the error halves only with the step. So the step's
// rigid motion is taken out:
//   - the frame E of node positions X (rows axis1, axis2, axis3, by the
//     element's own rule: axis1 along the mean direction from side 4-1 to
//     side 2-3, axis3 normal to it and the mean direction from side 1-2 to
//     side 3-4) turns with the element, so the step's rigid rotation is
//     Et^T Ec (committed frame Ec, trial frame Et);
//   - node a's deformational translation, in the trial frame, is
//     b_a - a_a, where a_a = Ec (y_a - y_mean) and b_a = Et (x_a - x_mean)
//     are its committed and trial positions relative to the centroid, each
//     in its own frame;
//   - its deformational rotation is log(Et Q_a Ec^T), Q_a = exp(dtheta_a)
//     the rotation of its increment dtheta_a (the rotation DOFs' trial less
//     committed values, a rotation vector in global axes).
// These are exact for any rigid motion, however large (they vanish under
// it), so a step can turn an element far while it deforms little.
//
// The element forms local forces q (per node: force, moment, in the trial
// frame) work-conjugate to the deformational increments d. The nodes'
// forces and moments in global axes are f = Ls^T q, Ls the derivative of d
// by the nodes' translations and spins (their infinitesimal rotations, as
// the applied moments work on them), so that f balances the loads as they
// act. The tangent is the derivative of f by the nodes' DOFs as the
// equations move them (translations, and rotations added to the rotation
// vector of the increment): Ls^T K_local L, with L = dd/du, plus the
// derivative of Ls^T q at fixed q (the frame's turn with the nodes and the
// logarithm's tangent operator), formed by central differences of the
// kinematics alone (no section is asked). The tangent is not symmetric
// away from a balanced state.
class StepCorotation {
public:
    static constexpr int NEN = 4, NDOF = 24;

    // The frame of positions X: rows of E are axis1, axis2, axis3; false,
    // E untouched, when the positions span no plane.
    static bool frameOf(const double X[4][3], double E[3][3]);

    // The step from committed positions Y to trial positions X with the
    // nodes' rotation increments dtheta (global). False when either set of
    // positions spans no plane (nothing is formed then).
    bool form(const double Y[4][3], const double X[4][3], const double dtheta[4][3]);

    const double (&committedFrame() const)[3][3] { return Ec; }
    const double (&trialFrame() const)[3][3] { return Et; }
    // Node a's committed position relative to the centroid, in the
    // committed frame (entry 2: its offset from the element's plane).
    const double* committedLocal(int a) const { return aLocal[a]; }
    // Node a's deformational increments in the trial frame: u1, u2, u3,
    // theta1, theta2, theta3.
    const double* increments(int a) const { return d[a]; }
    // The angle of the step's rigid rotation and the largest angle of a
    // node's deformational rotation (radians).
    double rigidAngle() const { return rigid; }
    double largestDeformationalAngle() const { return bent; }

    // L (row-major, 24 x 24): rows the deformational increments (node a at
    // 6a), columns the global increments (node c at 6c): translations, then
    // rotations as added to the increment's rotation vector, or (spins) as
    // spins.
    void jacobian(double L[NDOF][NDOF], bool spins) const;
    // f = Ls^T q: the nodes' forces and moments in global axes.
    void forces(const double q[NDOF], double f[NDOF]) const;
    // K (row-major) += the derivative of f by the global increments at
    // fixed q.
    void addGeometricTangent(const double q[NDOF], double K[NDOF][NDOF]) const;

private:
    double Y[4][3] = {}, X[4][3] = {}, dtheta[4][3] = {};
    double Ec[3][3] = {}, Et[3][3] = {};
    double aLocal[4][3] = {}, bLocal[4][3] = {};
    double d[4][6] = {};
    // Per node: H = inverse tangent operator of the deformational rotation,
    // A = Et J(dtheta) (J the tangent operator of the increment's rotation).
    double H[4][3][3] = {}, A[4][3][3] = {};
    // The frame's spin (local) per local translation of node c: G[c].
    double G[4][3][3] = {};
    double rigid = 0.0, bent = 0.0;
};

#endif
