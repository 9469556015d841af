#ifndef VESK_STOCHASTIC_STOCHASTICTRUSS_H
#define VESK_STOCHASTIC_STOCHASTICTRUSS_H

#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "elements/beams/TwoNodeElement.h"
#include "materials/uniaxial/UniaxialMaterial.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// The two-node element of the stochastic Galerkin analysis. Each node carries
// P polynomial-chaos (PC) components of each of its three translations (DOF
// d*P + i for direction d and term i); the element couples them through the
// model's triple-product table: key k holds triplets (i, j, c), c =
// E[Psi1_k Psi2_i Psi3_j], and the PC stiffness is the sum over k of the
// modulus coefficient E_k A/L times c times the deterministic kernel at block
// (i, j). The kernel is a shear spring: unit stiffness against the relative
// motion of the nodes in the two directions perpendicular to the axis, none
// along it. Its mass is the consistent bar mass on the diagonal PC blocks of
// key 0. Local axes are the rows of R: the axis first; for a vertical element
// (|dx| and |dy| below 1e-10) R maps z to the first local axis.
//
// The material is a copy of a stochastic uniaxial material: its modulus list
// (getTangent(1)) gives the stiffness; an elastic one's resisting force is
// K u (in both directions across the axis), an Armstrong-Frederick one's
// comes from its stress list (each term's Galerkin force, across the axis in
// the one direction the element shears), and the stiffness blocks of its
// stress terms are the derivative of that force (the material's derivative
// of its stress by the step's increment). The element commits its material
// with itself: each update hands the increment since that commit. Under the stochastic
// transient analysis the resisting force is zero: that analysis works on
// increments and takes the force of the step's increment (K du less the
// element's loads, getIncrementResistingForce). A uniform ground
// acceleration a loads the element with -M (r a), r moving the mean term of
// its direction at both nodes. Every inconsistency of the model is refused when the element
// is attached: missing nodes or table, nodes of other DOF or PC counts, nodes
// without PC terms or without three translations per term, a material whose
// modulus list is shorter than the table's keys, an Armstrong-Frederick
// material that takes another number of strain terms than the nodes carry,
// and with mass a key-0 list that is short or off the diagonal.
class StochasticTruss : public TwoNodeElement {
public:
    static const int classTag;
    using ProductTable = std::unordered_map<int, std::vector<int>>;

    StochasticTruss(int tag, int node1, int node2, UniaxialMaterial& material, double A, double rho,
                    int tripleProductTag);
    StochasticTruss();
    ~StochasticTruss() override;

    bool hasMaterial() const { return material != nullptr; }
    int attachNodes(Domain* domain) override;

    int getNumDOF() override { return numDOF; }
    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    // The PC strain increments to the material; -1 after a message when an
    // Armstrong-Frederick element shears in both local directions (an
    // elastic one shears in both) or the material refuses them.
    int update() override;

    const Matrix& getTangentStiff() override;
    const Matrix& getInitialStiff() override;
    const Matrix& getMass() override;

    void zeroLoad() override;
    const Vector& getAppliedLoads() override { return elementLoad; }
    int addLoad(ElementalLoad* load, double loadFactor) override;
    bool takesLoad(ElementLoadKind) const override { return false; }
    int addInertiaLoadToUnbalance(const Vector& accel) override;
    const Vector& getResistingForce() override;
    const Vector& getResistingForceIncInertia() override;
    // K times the nodes' displacement increments since the last commit, less
    // the element's loads.
    const Vector* getIncrementResistingForce() override;

    // The resisting force with inertia in twelve entries (six per node); only
    // for elements of six or twelve DOFs, else a message and zeros.
    Vector getForce();
    int CheckMesh(std::ostream& checkFile) override;
    const std::vector<float>& getElementOutput() override;

    // The strain increments of the current trial (one per PC term), or an
    // empty list where they shear in both directions; the lists are the
    // element's own, valid until the next call.
    const std::vector<double>& computeCurrentStrainIncr();
    int getNumPCTerms() const { return numPCTerms; }
    // True for an Armstrong-Frederick material, which holds the stress of
    // one direction across the axis.
    bool shearsOneWayOnly() const;
    // The line refusing a beam of such a material sheared along both
    // directions across its axis: "Error: stochastic shear beam No n (nodes
    // a and b) <what> across its axis along .. and along ..", the remedies,
    // then `ending`.
    void sayShearedBothWays(std::ostream& s, const char* what, const char* ending) const;
    const double (&getRotation() const)[3][3] { return R; }

    // Record: a Vector (tag, numDOF, A, material class tag, material database
    // tag, rho, triple-product number), the node tags, then the material's own.
    void record(RecordIO& r) override;
    // Its record carries no damping (the file keeps it beside the record).
    RecordedDamping dampingInRecord() const override { return RecordedDamping::none; }
    void Print(std::ostream& s, int flag = 0) override;
    std::string getElementName() const override { return "StochasticTruss"; }

private:
    int refuse(const std::string& what);
    void formRotation(const double d[3]);
    const Matrix& stiffness(const std::vector<double>& E);
    // Trial displacements (or accelerations) of both nodes in element
    // order; the displacements since the beam joined the model.
    void gather(const Vector& (Node::*get)(), Vector& out) const;
    // The sums over the PC terms of the nodes' relative motion (of the
    // getter's values; the trial displacements since the beam joined the
    // model) across the axis in local y and z, and the strains
    // (relative motion over L) into y and z where given.
    void relativeMotion(const Vector& (Node::*get)(), double& Sy, double& Sz, std::vector<double>* y,
                        std::vector<double>* z) const;
    int half() const { return numDOF / 2; }

    std::unique_ptr<UniaxialMaterial> material;
    int numDOF = 0;
    Vector elementLoad;
    Matrix stiffnessMatrix;
    Vector forceVector;
    Vector incrementForce;
    Matrix massMatrix;
    Vector work;
    double area = 0.0;
    double massDensity = 0.0;
    double R[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    bool massFormed = false;
    bool stiffnessFormed = false;
    bool saidNoStateCarries = false;  // that no state carries the load: told once
    std::vector<double> formedModulus;  // the coefficients stiffnessMatrix was formed with
    // The strain increments across the axis in local y and z, one per PC term
    // (kept, so that an update allocates nothing), and the empty list.
    std::vector<double> strainIncrY, strainIncrZ, noStrainIncr;
    int tripleProductTag = 0;
    int numPCTerms = 0;
    const ProductTable* tripleProduct = nullptr;
};

#endif
