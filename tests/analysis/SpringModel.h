#ifndef VESK_TESTS_ANALYSIS_SPRINGMODEL_H
#define VESK_TESTS_ANALYSIS_SPRINGMODEL_H

// A two-node axial spring acting on one DOF direction of its nodes, with an
// optional cubic hardening term, and a builder for chains of such springs.
// Force in the spring: N = k d + c d^3, d = u_b - u_a along the direction.

#include <cmath>
#include <memory>
#include <vector>

#include "domain/Channel.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/ConstantSeries.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class TestSpring : public Element {
public:
    static constexpr int classTag = 9001;

    // dofPerNode DOFs are used at each node; the spring acts on DOF dir.
    TestSpring(int tag, int nodeA, int nodeB, double k, double c = 0.0, int dofPerNode = 1, int dir = 0,
               int elementClassTag = classTag)
        : Element(tag, elementClassTag), nodes(2), dofs(2), k(k), c(c), ndf(dofPerNode), dir(dir),
          K(2 * dofPerNode, 2 * dofPerNode), R(2 * dofPerNode) {
        nodes(0) = nodeA;
        nodes(1) = nodeB;
        dofs(0) = dofs(1) = dofPerNode;
    }

    // The empty spring a restart record fills.
    TestSpring() : TestSpring(0, 0, 0, 0.0) {}

    // Record: ID (tag, node a, node b, DOFs per node, direction), Vector (k,
    // c, committed stretch).
    int sendSelf(int commitTag, Channel& channel) override {
        ID data(5);
        data(0) = getTag();
        data(1) = nodes(0);
        data(2) = nodes(1);
        data(3) = ndf;
        data(4) = dir;
        Vector values(3);
        values(0) = k;
        values(1) = c;
        values(2) = committedStretch;
        if (channel.sendID(0, commitTag, data) < 0) return -1;
        return channel.sendVector(0, commitTag, values) < 0 ? -1 : 0;
    }
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) override {
        ID data(5);
        Vector values(3);
        if (channel.receiveID(0, commitTag, data) < 0 || data.size() != 5) return -1;
        if (channel.receiveVector(0, commitTag, values) < 0 || values.size() != 3) return -1;
        setTag(data(0));
        nodes(0) = data(1);
        nodes(1) = data(2);
        ndf = data(3);
        dir = data(4);
        dofs(0) = dofs(1) = ndf;
        k = values(0);
        c = values(1);
        committedStretch = values(2);
        K = Matrix(2 * ndf, 2 * ndf);
        R = Vector(2 * ndf);
        return 0;
    }

    void setDomain(Domain* d) override {
        Element::setDomain(d);
        if (d == nullptr) return;
        ptrs[0] = d->getNode(nodes(0));
        ptrs[1] = d->getNode(nodes(1));
    }

    int getNumExternalNodes() const override { return 2; }
    const ID& getExternalNodes() override { return nodes; }
    Node** getNodePtrs() override { return ptrs; }
    int getNumDOF() override { return 2 * ndf; }
    const ID& getDofList() override { return dofs; }
    // Fails when the stretch moved more than maxStretchStep since the last
    // commit (a stand-in for a material that cannot take a large increment).
    int update() override {
        ++updates;
        if (failUpdate || updates > failAfterUpdates) return -1;
        return std::abs(stretch() - committedStretch) > maxStretchStep ? -1 : 0;
    }
    int commitState() override {
        committedStretch = stretch();
        return 0;
    }
    int revertToLastCommit() override { return 0; }

    double stretch() { return ptrs[1]->getTrialDisp()(dir) - ptrs[0]->getTrialDisp()(dir); }

    const Matrix& getTangentStiff() override {
        ++tangentCalls;
        const double d = stretch();
        return fill(zeroStiffness ? 0.0 : k + 3.0 * c * d * d);
    }
    const Matrix& getInitialStiff() override { return fill(k); }
    const Matrix& getMass() override {
        ++massCalls;
        K.Zero();
        return K;
    }

    void zeroLoad() override {}
    int addLoad(ElementalLoad*, double) override { return 0; }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }

    const Vector& getResistingForce() override {
        const double d = stretch();
        const double n = k * d + c * d * d * d;
        R.Zero();
        R(dir) = -n;
        R(ndf + dir) = n;
        return R;
    }
    const Vector& getResistingForceIncInertia() override { return getResistingForce(); }

    int updates = 0;
    int tangentCalls = 0;
    int massCalls = 0;
    bool failUpdate = false;
    int failAfterUpdates = 1 << 30;
    bool zeroStiffness = false;  // a singular tangent
    double maxStretchStep = 1e300;
    double committedStretch = 0.0;

private:
    const Matrix& fill(double stiffness) {
        K.Zero();
        K(dir, dir) = stiffness;
        K(ndf + dir, ndf + dir) = stiffness;
        K(dir, ndf + dir) = -stiffness;
        K(ndf + dir, dir) = -stiffness;
        return K;
    }

    ID nodes;
    ID dofs;
    Node* ptrs[2] = {nullptr, nullptr};
    double k, c;
    int ndf, dir;
    Matrix K;
    Vector R;
};

// Nodes 1..n+1 on a line joined by n springs of stiffness k (and hardening
// c); node 1 is fixed, and a constant load pattern (tag 1, factor = load
// factor) pulls the last node with force P. Output is switched off.
struct SpringChain {
    explicit SpringChain(int n, double k = 100.0, double P = 10.0, double c = 0.0, int ndf = 1) : n(n) {
        for (int i = 1; i <= n + 1; ++i) domain.addNode(new Node(i, ndf, i - 1.0, 0.0, 0.0));
        for (int i = 1; i <= n; ++i) {
            springs.push_back(new TestSpring(i, i, i + 1, k, c, ndf));
            domain.addElement(springs.back());
        }
        for (int d = 0; d < ndf; ++d) domain.addSP_Constraint(new SP_Constraint(0, 1, d, 0.0, true));
        // Transverse DOFs of the other nodes carry no spring: fix them.
        for (int i = 2; i <= n + 1; ++i)
            for (int d = 1; d < ndf; ++d) domain.addSP_Constraint(new SP_Constraint(0, i, d, 0.0, true));
        pattern = new LoadPattern(1);
        pattern->setTimeSeries(new LinearSeries(1.0));
        domain.addLoadPattern(pattern);
        Vector load(ndf);
        load(0) = P;
        domain.addNodalLoad(new NodalLoad(1, n + 1, load, false), 1);
    }

    double disp(int node) { return domain.getNode(node)->getTrialDisp()(0); }
    double committedDisp(int node) { return domain.getNode(node)->getDisp()(0); }

    int n;
    Domain domain;
    std::vector<TestSpring*> springs;
    LoadPattern* pattern = nullptr;
};

#endif
