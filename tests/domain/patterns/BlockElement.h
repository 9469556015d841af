/*
 * Hands out the stiffness and mass exactly as a test gave them, so that the forces formed from
 * them can be worked out by hand. The node pointers are filled by setDomain; loads are accepted
 * without effect, and ground accelerations are stored for the test to read back.
 */
#ifndef VESK_TESTS_PATTERNS_BLOCKELEMENT_H
#define VESK_TESTS_PATTERNS_BLOCKELEMENT_H

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"

// A test element over nodes of 3 DOFs whose stiffness and mass matrices are
// given outright (3 rows per node, node by node). It records the ground
// accelerations handed to it for inertia loads.
class BlockElement : public Element {
public:
    static constexpr int classTagBlock = 88;

    // K and M are expected with 3 rows and columns per node, 6 x 6 for two nodes, in the order of
    // nodeTags.
    BlockElement(int tag, const ID& nodeTags, const Matrix& K, const Matrix& M)
        : Element(tag, classTagBlock), connectivity(nodeTags), dofs(nodeTags.size()), K(K), M(M),
          force(3 * nodeTags.size()), nodes(nodeTags.size(), nullptr)
    {
        for (int i = 0; i < dofs.size(); ++i)
            dofs(i) = 3;
    }

    void setDomain(Domain* domain) override
    {
        Element::setDomain(domain);
        // A null Domain clears the pointers instead of looking the nodes up.
        for (int i = 0; i < connectivity.size(); ++i)
            nodes[i] = domain ? domain->getNode(connectivity(i)) : nullptr;
    }

    int getNumExternalNodes() const override { return connectivity.size(); }
    const ID& getExternalNodes() override { return connectivity; }
    Node** getNodePtrs() override { return nodes.data(); }
    int getNumDOF() override { return 3 * connectivity.size(); }
    const ID& getDofList() override { return dofs; }
    int revertToLastCommit() override { return 0; }
    const Matrix& getTangentStiff() override { return K; }
    const Matrix& getInitialStiff() override { return K; }
    const Matrix& getMass() override { return M; }
    void zeroLoad() override {}
    int addLoad(ElementalLoad*, double) override { return 0; }
    int addInertiaLoadToUnbalance(const Vector& accel) override
    {
        // Only the latest acceleration is kept; the counter tells how many calls came.
        lastGroundAccel = accel;
        ++inertiaCalls;
        return 0;
    }
    // Nothing here writes to force after construction, so displacements do not change it.
    const Vector& getResistingForce() override { return force; }

    Vector lastGroundAccel;
    int inertiaCalls = 0;

private:
    ID connectivity;
    ID dofs;
    Matrix K, M;
    Vector force;
    std::vector<Node*> nodes;
};

#endif
