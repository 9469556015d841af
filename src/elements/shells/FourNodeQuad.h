#ifndef VESK_ELEMENTS_SHELLS_FOURNODEQUAD_H
#define VESK_ELEMENTS_SHELLS_FOURNODEQUAD_H

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "domain/RecordedElement.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class Domain;
class NDMaterial;
class Node;

// The four-node isoparametric quadrilateral for plane stress (or plane
// strain, as its material's copy makes it) in the three-dimensional model:
// its nodes carry three translations, and its four nodes share one global
// coordinate, so it lies in a plane normal to x, y or z (the constant axis).
// It works on the 8 DOFs of the two in-plane axes (node i's DOF 2i + alpha
// for in-plane axis alpha, in increasing global order) and expands its
// matrices and forces onto the 12 nodal DOFs by the constant axis; the DOF
// along it gets nothing. 2 x 2 Gauss points, one plane material copy each
// (strains eps11, eps22, gamma12 in the in-plane axes), lumped mass, body
// forces and a uniform edge pressure (force per unit length of edge,
// outward for a positive pressure), ground-motion inertia loads.
//
// The element forms its matrices and forces into the caller's storage.
class FourNodeQuad : public RecordedElement {
public:
    static const int classTag;
    static constexpr int numberOfOutputs = 12;
    static constexpr int numberOfGaussOutputs = 72;
    static constexpr int energyValuesPerPoint = 12;

    // tag, node tags, the material and the kind of copy asked of it
    // ("PlaneStress", "PlaneStress2D", "PlaneStrain", "PlaneStrain2D"),
    // thickness, edge pressure, density (0: the materials' own), body forces
    // per unit volume along the two in-plane axes. A type text it does not
    // know, or a material without a plane copy of three strains for it,
    // leaves the element without materials after a message (isComplete).
    FourNodeQuad(int tag, int node1, int node2, int node3, int node4, NDMaterial& material, const char* type,
                 double thickness, double pressure, double rho, double b1, double b2);
    // Empty, for the object broker.
    FourNodeQuad();
    ~FourNodeQuad() override;

    bool isComplete() const;

    int getNumExternalNodes() const override { return 4; }
    const ID& getExternalNodes() override { return nodeTags; }
    Node** getNodePtrs() override { return theNodes; }
    int getNumDOF() override { return 12; }
    const ID& getDofList() override;

    // Null: lets go of the nodes. Otherwise attachNodes.
    void setDomain(Domain* domain) override;
    // Finds the nodes (three DOFs each), the constant axis (coordinates equal
    // on one axis, else within 1e-8 of each other) and checks that the
    // corners go around a convex quadrilateral (no crossed order, no corner
    // pointing inward), that the Jacobian determinant is positive at every
    // Gauss point (nodes counter-clockwise in the plane of the in-plane axes)
    // and no two corners coincide; then forms the pressure's nodal forces.
    // 0, or -1 after a message with the element detached.
    int attachNodes(Domain* domain);
    bool isAttached() const { return attached; }
    int getConstantAxis() const { return constantAxis; }
    NDMaterial* getMaterial(int g) const { return materials[g]; }

    const Matrix& getGaussCoordinates() override;
    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    // The in-plane strains of the nodes' trial displacements into the
    // materials; the sum of their answers.
    int update() override;

    // A detached element forms zeros.
    int formTangent(Matrix& out, ElementWork& work) override;
    // Formed once with the materials' initial tangents and kept.
    int formInitialTangent(Matrix& out, ElementWork& work) override;
    // Lumped: node i gets the integral of rho t N_i on both in-plane DOFs.
    int formMass(Matrix& out, ElementWork& work) override;
    int formResistingForce(Vector& out, ElementWork& work) override;
    int formResistingForceIncInertia(Vector& out, ElementWork& work) override;
    void zeroLoad() override;
    // The body forces, the edge pressure and the ground acceleration's load
    // (12 values; kept per thread until the next call).
    const Vector& getAppliedLoads() override;
    // Refused: -1 and a message, whatever the load.
    int addLoad(ElementalLoad* load, double loadFactor) override;
    bool takesLoad(ElementLoadKind) const override { return false; }
    int addInertiaLoadToUnbalance(const Vector& accel) override;

    // The resisting force (12 values) of the member: without the load a
    // ground acceleration puts on its mass (its inertia in the ground's
    // frame, which Support_Reactions leave out too). Gauss output: per point six strains,
    // six damage indices (missing ones 0), six stresses over the material's
    // thickness, strains and stresses in the slots xx, yy, zz, xy, xz, yz of
    // their global axes. Energies: 12 values per Gauss point and per element
    // (a point's 8 to 11 are 0; the element's 8 and 9 its damping work, 10
    // and 11 0), the running totals kept by each element.
    const std::vector<float>& getElementOutput() override;
    const std::vector<float>& getGaussOutput() override;
    const std::vector<float>& getEnergyDensityGPOutput() override;
    const std::vector<float>& getEnergyDensityElementOutput() override;
    const std::vector<float>& getEnergyElementOutput() override;
    const std::vector<float>& getEnergyTotalOutput() override;
    void energiesWritten() override;

    // The restart record (sendSelf and receiveSelf of RecordedElement):
    // Vector of 25 (tag, thickness, density, b1, b2, pressure, a0 to a3, the
    // three energy totals of each Gauss point in turn, the damping work's
    // total, whether it is known, whether the points' totals are known), ID of 12 (the materials' class and
    // database tags, the node tags), the materials' records, the damping
    // types. A record written before it kept the totals has a Vector of 10,
    // ending at a3; one written before it kept the damping work a Vector of
    // 27 (four totals a point, the fourth the material's input work, and no
    // damping work).
    void record(RecordIO& r) override;
    void Print(std::ostream& s, int flag = 0) override;
    std::string getElementName() const override { return "FourNodeQuad"; }

    // The nodal forces of the edge pressure on the 8 in-plane DOFs.
    const double* getPressureLoad() const { return pressureLoad; }
    // Polygon area of the in-plane node points times the material's thickness.
    double getElementVolume();

private:
    // Shape functions at (xi, eta) into shp; the Jacobian determinant.
    double shapeFunction(double xi, double eta, double shp[3][4]) const;
    void computeGaussPoint();
    void setPressureLoadAtNodes();
    // The in-plane stiffness (8 x 8) with the materials' tangents or initial
    // tangents into K; zeros while detached.
    void formPlaneStiffness(bool initial, Matrix& K);
    // The lumped mass of the 8 in-plane DOFs (a diagonal); zeros while
    // detached or without density.
    void formPlaneMass(double m[8]);
    // The loads on the 8 in-plane DOFs as external forces: the body forces,
    // the edge pressure and, withGround, the load -M r a_g of a ground
    // acceleration on the element's mass (appliedLoads).
    void formPlaneLoads(double q[8], bool withGround);
    // The resisting force on the 8 in-plane DOFs: the stresses' forces less
    // the loads, the ground's too (withGround: the equations), or without
    // it (the forces the element writes, those of the member).
    void formPlaneForce(double P[8], bool withGround = true);
    // An 8 x 8 matrix (or 8 forces) of the in-plane DOFs expanded onto the
    // 12 DOFs into out (overwritten).
    void expandK(const Matrix& K, Matrix& out) const;
    void expandP(const double P[8], Vector& out) const;
    double rhoOfPoint(int g) const;
    // The densities of the four points (the element's, or its materials'), summed:
    // 0 for an element without mass.
    double materialDensitySum() const;
    void deleteMaterials();

    NDMaterial* materials[4] = {nullptr, nullptr, nullptr, nullptr};
    ID nodeTags{4};
    Node* theNodes[4] = {nullptr, nullptr, nullptr, nullptr};
    double x[2][4] = {{0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};  // in-plane node coordinates
    double appliedLoads[8] = {};
    double bodyForces[2] = {0.0, 0.0};
    double pressureLoad[8] = {};
    double thickness = 0.0, pressure = 0.0, rho = 0.0;
    std::unique_ptr<Matrix> initialStiff;
    // The Gauss-point coordinates the result writer reads (getGaussCoordinates).
    Matrix gaussCoordinates{4, 3};
    int constantAxis = -1, planeAxis1 = 0, planeAxis2 = 1;
    bool attached = false;
    // The energy densities of the Gauss points (strain, plastic free, plastic
    // dissipation): each point's increments since the element's
    // previous written output, and its running totals, both summed when a
    // step is committed, so that every step counts once whatever the output
    // frequency and however often the outputs are asked for. The restart
    // record carries the totals; a record written before it kept them holds
    // none: an element read back from one does not know them (totalsKnown
    // false, written NaN) until it is set back to its start.
    double densitiesSinceOutput[4][3] = {};
    double pointTotals[4][3] = {};
    bool totalsKnown = true;
    // The work of the damping forces (J): that of the step being taken (its
    // displacement increment so far times the damping forces on the mean of
    // the velocities at its start and at the trial state), and its sums since
    // the previous written output and since the start, summed when a step is
    // committed. A record of the layout before it kept the damping work does
    // not know its total (dampingKnown false, written NaN).
    double dampingWorkStep = 0.0, dampingWorkSinceOutput = 0.0, dampingWorkSum = 0.0;
    bool dampingKnown = true;
    bool damped();
    // The kinetic energy density of the last element output, from which the
    // next one's increment is counted; the densities of the last element
    // output (for the element energies).
    double lastKinetic = 0.0;
    float lastDensities[8] = {};
    // Adds the material's energy increments of its last step at Gauss
    // point g to the point's increments and totals.
    void addStepDensities(int g);
};

#endif
