#ifndef VESK_ELEMENTS_SHELLS_ANDESSHELLELEMENT_H
#define VESK_ELEMENTS_SHELLS_ANDESSHELLELEMENT_H

#include <memory>
#include <string>

#include "domain/RecordedElement.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class Domain;
class NDMaterialLT;
class Node;

// What the three- and four-node flat ANDES shells share as elements: NEN
// nodes of six DOFs (translations x, y, z, rotations about x, y, z; node i
// at entries 6i to 6i+5), one material copy shared with their triangles, a
// linear elastic stiffness and mass formed once (at the first request, or
// at the first resisting force, which needs the stiffness) and kept in the
// element's own storage (the form operations copy them into the caller's), self-weight and ground-motion inertia loads, and
// the restart record (the material's class and database tags, the element
// and node tags, the material's record, the body acceleration and the
// thickness, the damping factors and the two damping names).
//
// The element loads are kept with the sign of the class: the three-node
// shell keeps them as external loads (the resisting force subtracts them),
// the four-node shell with the sign of a resisting force (added to it);
// either way the analysis' unbalance receives them with their own sign.
//
// A user's mistake never ends the process: the constructor refuses a
// material copy that is missing or has a negative density (hasMaterial()
// is then false), and attachNodes refuses missing nodes, nodes without six
// DOFs and triangles without area, each with its message. The commands ask
// both before the element joins the model.
template <int NEN>
class AndesShellElement : public RecordedElement {
public:
    static constexpr int NDOF = 6 * NEN;

    int getNumExternalNodes() const override { return NEN; }
    const ID& getExternalNodes() override { return nodeTags; }
    Node** getNodePtrs() override { return nodes; }
    int getNumDOF() override { return NDOF; }
    const ID& getDofList() override;

    int revertToLastCommit() override { return 0; }
    int revertToStart() override { return 0; }
    int update() override { return 0; }
    // Linear elastic (the material's stress is never updated): a linear
    // analysis factorises the tangent once.
    bool tangentIsConstant() override { return true; }

    // The kept stiffness (zeros while the element is detached or its
    // material has no plane-stress part), for the tangent and the initial
    // tangent alike.
    int formTangent(Matrix& out, ElementWork& work) override;
    int formInitialTangent(Matrix& out, ElementWork& work) override { return formTangent(out, work); }
    int formMass(Matrix& out, ElementWork& work) override;
    // K u plus the element loads with the sign of the class; zeros while
    // detached.
    int formResistingForce(Vector& out, ElementWork& work) override;
    // The resisting force plus M a and the Rayleigh damping forces.
    int formResistingForceIncInertia(Vector& out, ElementWork& work) override;
    // A copy of the mass, formed first when it is not yet.
    Matrix returnMass() { return Matrix(keptMass()); }

    void zeroLoad() override { appliedLoads.Zero(); }
    const Vector& getAppliedLoads() override;
    // Self weight (load type 300000) only; any other type is refused with -1.
    int addLoad(ElementalLoad* load, double loadFactor) override;
    bool takesLoad(ElementLoadKind kind) const override { return kind == ElementLoadKind::selfWeight; }
    int addInertiaLoadToUnbalance(const Vector& accel) override;
    // out = the nodal forces M g of the body acceleration g = loadFactor
    // (data(0), data(1), data(2)) on every translation.
    void formBodyForce(double loadFactor, const Vector& data, Vector& out);

    void setDomain(Domain* domain) override;
    // Finds the nodes and sets up the triangles; 0, or -1 after the message,
    // the element unattached.
    int attachNodes(Domain* domain);

    bool hasMaterial() const { return material != nullptr; }
    double getThickness() const { return thickness; }
    // True when the material's density is greater than zero.
    bool gotMass() const;
    const Vector& getBodyAcceleration() const { return bodyAcceleration; }

    // The restart record (sendSelf and receiveSelf of RecordedElement).
    void record(RecordIO& r) override;

protected:
    AndesShellElement(int tag, int classTag, const int (&nodeTags)[NEN], double thickness, NDMaterialLT* material);
    explicit AndesShellElement(int classTag);

    // Sets up the triangles from the attached nodes; false after the message.
    virtual bool attachTriangles() = 0;
    // Remakes the triangles from the thickness and the material.
    virtual void makeTriangles() = 0;
    // The class's stiffness and mass into K and M (sized NDOF x NDOF); false
    // when they cannot be formed.
    virtual bool buildStiffness(Matrix& K) = 0;
    virtual bool buildMass(Matrix& M) = 0;
    // +1 when appliedLoads holds the loads with the sign of a resisting force
    // (four-node shell), -1 when it holds them as external loads (three-node shell).
    virtual double loadSign() const = 0;
    // The trial values of the nodes' DOFs (a Node getter), six per node;
    // the displacements since the shell joined the model.
    void gather(const Vector& (Node::*get)(), double out[NDOF]) const;
    bool isAttached() const { return attached; }
    // The stiffness and the mass, formed at the first call once attached
    // (after a message, zeros, when they cannot be) and kept.
    const Matrix& keptStiffness();
    const Matrix& keptMass();

    ID nodeTags{NEN};
    Node* nodes[NEN] = {};
    std::shared_ptr<NDMaterialLT> material;
    double thickness = 0.0;

private:
    Matrix stiffness;  // sized at the first request
    Matrix mass;
    Vector appliedLoads{NDOF};
    Vector bodyAcceleration{3};
    bool stiffnessFormed = false;
    bool massFormed = false;
    bool attached = false;
};

extern template class AndesShellElement<3>;
extern template class AndesShellElement<4>;

#endif
