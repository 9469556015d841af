/*
 * Gives tests an axial spring whose state they can steer, and a ready chain of three nodes and two
 * springs. setDomain must run before the stiffness, mass or force is read, as it looks up the
 * nodes and fills the matrices. From then on the trial scale drives the tangent, and the tangent
 * times the nodes' trial displacements, less the gathered self-weight, gives the resisting force.
 * The matrix and vector getters return references to members, so a later call can change what an
 * earlier one returned.
 */
#ifndef VESK_TESTS_DOMAIN_TESTSPRING_H
#define VESK_TESTS_DOMAIN_TESTSPRING_H

#include <cmath>

#include <gtest/gtest.h>

#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementalLoad.h"
#include "domain/Element.h"
#include "domain/Node.h"

// A two-node axial spring between 3-DOF nodes: K = k [cc', -cc'; -cc', cc']
// with c the unit vector from node 1 to node 2, a lumped mass m/2 per DOF,
// and a tangent scaled by a trial factor (committed and reverted like a
// material state) so that initial, current and committed stiffness differ.
class TestSpring : public Element {
public:
    static constexpr int kTrussClassTag = 88;  // 2 nodes, 0 Gauss points, 2 outputs

    TestSpring(int tag, int node1, int node2, double k, double m)
        : Element(tag, kTrussClassTag), connectivity(2), dofs(2), K0(6, 6), Kt(6, 6), M(6, 6),
          force(6), load(6), k(k), m(m) {
        connectivity(0) = node1;
        connectivity(1) = node2;
        dofs(0) = dofs(1) = 3;
    }

    int getNumExternalNodes() const override { return 2; }
    const ID& getExternalNodes() override { return connectivity; }
    Node** getNodePtrs() override { return nodes; }
    int getNumDOF() override { return 6; }
    const ID& getDofList() override { return dofs; }

    // Both nodes must already be in the Domain, with three coordinates each and at different
    // places: their pointers are used at once and the distance between them is a divisor.
    void setDomain(Domain* domain) override {
        Element::setDomain(domain);
        nodes[0] = domain->getNode(connectivity(0));
        nodes[1] = domain->getNode(connectivity(1));
        const Vector& x1 = nodes[0]->getCrds();
        const Vector& x2 = nodes[1]->getCrds();
        double c[3], length = 0.0;
        for (int i = 0; i < 3; ++i) {
            c[i] = x2(i) - x1(i);
            length += c[i] * c[i];
        }
        length = std::sqrt(length);
        for (double& ci : c) ci /= length;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // For nodes at x = 0 and x = 1, c is (1, 0, 0): only the x entries are nonzero, k
                // on the diagonal and -k between the nodes, so the spring does not resist motion
                // across its axis.
                const double kij = k * c[i] * c[j];
                K0(i, j) = K0(i + 3, j + 3) = kij;
                K0(i, j + 3) = K0(i + 3, j) = -kij;
            }
        for (int i = 0; i < 6; ++i) M(i, i) = m / 2.0;
    }

    int update() override { return updateResult; }
    // The trial scale is committed and the base class commit runs even when commitResult is
    // nonzero; that value then replaces the base's return code.
    int commitState() override {
        committedScale = trialScale;
        const int base = Element::commitState();
        return commitResult != 0 ? commitResult : base;
    }
    int revertToLastCommit() override {
        // After a commit at 0.5 and a trial of 0.2, this goes back to 0.5 and the next tangent is
        // half of K0.
        trialScale = committedScale;
        return 0;
    }
    int revertToStart() override {
        trialScale = committedScale = 1.0;
        return 0;
    }

    const Matrix& getTangentStiff() override {
        // Kt is formed again from K0 at each call, so a new trialScale takes effect at the next
        // call without any update.
        Kt.addMatrix(0.0, K0, trialScale);
        return Kt;
    }
    const Matrix& getInitialStiff() override { return K0; }
    const Matrix& getMass() override {
        // The count lets a test tell whether an operation asked for the mass at all.
        ++massRequests;
        return M;
    }

    void zeroLoad() override { load.Zero(); }
    // Takes self-weight alone; another load type returns -1 and leaves load as it was. Half the
    // mass goes to each node: with m = 4, factor 1 and data (0, 0, -10), each node gets -20 along
    // z. Contributions add up until zeroLoad.
    int addLoad(ElementalLoad* elementalLoad, double factor) override {
        int type = 0;
        const Vector& data = elementalLoad->getData(type, factor);
        if (type != ElementSelfWeight::classTag) return -1;
        for (int node = 0; node < 2; ++node)
            for (int i = 0; i < 3; ++i) load(3 * node + i) += factor * (m / 2.0) * data(i);
        return 0;
    }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }

    // K u - P, with u the trial displacements of the two nodes.
    const Vector& getResistingForce() override {
        Vector u(6);
        for (int node = 0; node < 2; ++node) {
            const Vector& d = nodes[node]->getTrialDisp();
            for (int i = 0; i < 3; ++i) u(3 * node + i) = d(i);
        }
        // With k = 10, scale 1, no load and node 2 moved by 0.1 along an x-axis spring, the force
        // is -1 at node 1 and +1 at node 2.
        force.addMatrixVector(0.0, getTangentStiff(), u, 1.0);
        force.addVector(1.0, load, -1.0);
        return force;
    }

    const Vector& appliedLoad() const { return load; }

    double trialScale = 1.0;
    double committedScale = 1.0;
    // A test sets this or commitResult nonzero to have update or commitState return that code.
    int updateResult = 0;
    int commitResult = 0;
    int massRequests = 0;

private:
    ID connectivity;
    ID dofs;
    Node* nodes[2] = {nullptr, nullptr};
    Matrix K0, Kt, M;
    Vector force, load;
    double k, m;
};

// Nodes 1, 2, 3 on the x axis joined by springs 1 (nodes 1-2) and 2
// (nodes 2-3) of stiffness K and mass M.
template <double K, double M>
struct SpringChainTest : ::testing::Test {
    // Floating-point template parameters need C++20.
    static constexpr double k = K;
    static constexpr double m = M;
    Domain domain;
    TestSpring* spring1 = nullptr;
    TestSpring* spring2 = nullptr;

    void SetUp() override {
        // The nodes stand at x = 0, 1, 2 and go in before the springs, whose setDomain looks them
        // up.
        for (int i = 1; i <= 3; ++i) ASSERT_TRUE(domain.addNode(new Node(i, 3, i - 1.0, 0.0, 0.0)));
        spring1 = new TestSpring(1, 1, 2, k, m);
        spring2 = new TestSpring(2, 2, 3, k, m);
        ASSERT_TRUE(domain.addElement(spring1));
        ASSERT_TRUE(domain.addElement(spring2));
    }
};

#endif
