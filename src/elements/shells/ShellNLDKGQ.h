#ifndef VESK_ELEMENTS_SHELLS_SHELLNLDKGQ_H
#define VESK_ELEMENTS_SHELLS_SHELLNLDKGQ_H

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "elements/shells/FourNodeShellFrame.h"
#include "elements/shells/StepCorotation.h"

class ElementalLoad;

// The geometrically nonlinear four-node flat shell: a bilinear membrane
// enriched with generalised-conforming drilling functions, discrete-Kirchhoff
// (DKQ) bending, no transverse shear, on a section copy per Gauss point (in
// practice the layered shell fibre section).
//
// The drilling functions leave one mode without stiffness: an equal drilling
// rotation at the four nodes moves them nowhere. On a flat mesh that mode is
// the whole mesh's turn about its normal, held by any support of the
// rotation; where neighbours meet at an angle (a twisted or a curved
// surface), each element's drilling rotation is a share of its neighbours'
// bending rotations, which then turn freely: the twisted beam on 96 x 16
// elements deflected 4.6 and 9.0 times as far as it should. So the element
// takes the drilling penalty of the MITC4 shells (after Hughes and Brezzi):
// the drilling strain (u2,x - u1,y)/2 - theta3 of the membrane's whole field,
// the drilling functions' share included, times the smallest eigenvalue of
// the section's initial membrane stiffness (G t of an elastic section), at
// every Gauss point. It vanishes under every rigid turn and every constant
// strain, so that the membrane patch test still holds.
//
// Updated frame: every residual or stiffness request rebuilds the local
// basis from the nodes' trial positions and takes the nodes' committed
// positions, seen in it, as the local coordinates; the strains of a Gauss
// point are those committed at the last converged step plus the linear
// strain increment of the nodes' displacement increments since then,
// turned into the current frame. The tangent adds to the material part the
// geometric stiffness of the membrane forces on the out-of-plane unknowns.
//
// Keeps as its state the eight strains and the drilling strain of every
// Gauss point committed at the last converged step (the drilling strain, as
// the others, the committed one plus the increment's); they travel in the
// restart record. Its Gauss-point
// output and coordinates are zeros; it takes no elemental load.
class ShellNLDKGQ : public FourNodeShellFrame {
public:
    static const int classTag;
    static constexpr int numberOfGaussOutputs = 72;

    ShellNLDKGQ(int tag, int node1, int node2, int node3, int node4, SectionForceDeformation& section);
    // Empty, for the object broker.
    ShellNLDKGQ();

    const Matrix& getGaussCoordinates() override;
    const std::vector<float>& getGaussOutput() override;
    // Its strains grow by the increments of the steps from where its nodes
    // stand: it keeps no displacements to count from.
    bool measuresFromActivation() const override { return false; }

    // The sections' commit, then the strains of the last residual become the
    // committed ones.
    int commitState() override;
    int revertToLastCommit() override;
    // The sections' initial state and zero committed strains; the initial
    // stiffness stays.
    int revertToStart() override;

    // Refused: -1 and a message, whatever the load.
    int addLoad(ElementalLoad* load, double loadFactor) override;
    bool takesLoad(ElementLoadKind) const override { return false; }

    // ID of 13, Vector of the damping factors a0 to a3, the sections'
    // records, the 32 committed strains, the damping types.
    void Print(std::ostream& s, int flag = 0) override;
    std::string getElementName() const override { return "ShellNLDKGQ"; }

    // The angle of the element's rigid rotation in the step, and of the
    // largest rotation of a node against the turned element (radians), at
    // the last residual or tangent.
    double stepRotation() const override { return stepFormed ? step.rigidAngle() : 0.0; }
    double stepDeformationalRotation() const { return stepFormed ? step.largestDeformationalAngle() : 0.0; }
    // Whether the step turns a node of the element against it by more than
    // stepRotationLimit: its strains grow linearly with its nodes' rotations
    // against it within the step, so such a step is too large for it.
    static constexpr double stepRotationLimit = 0.5;
    bool stepRotationTooLarge() const override { return stepDeformationalRotation() > stepRotationLimit; }
    bool followsLargeDisplacements() const override { return true; }
    // A line naming the element and the step's rotations when they are too
    // large.
    int noteTrialStates(std::ostream& out, int room) override;

    // The eight strains of Gauss point k, committed and of the last residual.
    const double* committedStrains(int k) const { return committedGaussStrains.data() + 8 * k; }
    const double* trialStrains(int k) const { return trialGaussStrains.data() + 8 * k; }

    // The drilling functions' derivatives at (xi, eta): rows du1/dx, du1/dy,
    // du2/dx, du2/dy per unit drilling rotation of node i (column i); sx the
    // inverse Jacobian of quad4::shape2d.
    static void shapeDrill(double xi, double eta, const double x[2][4], const double sx[2][2],
                           double shpDrill[4][4]);
    // The DKQ rotations per nodal (w, theta1, theta2) (columns 3i to 3i + 2):
    // rows beta_x, beta_y (the normal's rotations in the x-z and y-z
    // planes), d beta_x/dx, d beta_x/dy, d beta_y/dx, d beta_y/dy.
    static void shapeBend(double xi, double eta, const double x[2][4], const double sx[2][2], double shpBend[6][12]);

protected:
    void record(RecordIO& r) override;
    bool formFrame() override;
    void formResidAndTangent(Vector& R, Matrix* K) override;
    // With the sections' initial tangents and the strains of the moment (the
    // nonlinear membrane increment included).
    void formInitialStiffness(Matrix& K) override;

private:
    // The basis from the trial positions, the local coordinates from the
    // committed ones; false when the trial positions span no plane.
    bool updateBasis();
    // R with the trial state and K with the sections' tangents, each when
    // given; or (initial) K alone with the initial tangents.
    void form(Vector* R, Matrix* K, bool initial);

    std::array<double, 32> committedGaussStrains{};
    std::array<double, 32> trialGaussStrains{};
    // The drilling penalty's modulus and the drilling strain of every Gauss
    // point, committed and of the last residual.
    double drillStiffness = 0.0;
    std::array<double, 4> committedDrill{};
    std::array<double, 4> trialDrill{};
    // The step's rigid motion of the last residual or tangent.
    StepCorotation step;
    bool stepFormed = false;
};

#endif
