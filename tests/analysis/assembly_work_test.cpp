// Assembling with the analysis model's work storage: each FE element's
// tangent and residual are formed in the work of the assembling thread from
// elements of either style (answering in their own storage, or forming into
// the caller's), and once every size and class has been seen, forming them
// again allocates nothing. Allocations are counted through a replacement of
// the global operator new.
#include <gtest/gtest.h>

#include "../domain/CountingNew.h"
#include "SpringModel.h"
#include "analysis/AnalysisModel.h"
#include "analysis/AssemblyWork.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/DOF_Group.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/FE_Element.h"
#include "analysis/IncrementalIntegrator.h"
#include "analysis/RCM.h"
#include "domain/ElementWork.h"

namespace {

using counting_new::allocationsOf;

// A spring of stiffness k between two 1-DOF nodes with a lumped mass m/2 at
// each, written the new way: it forms into the caller's storage only.
class FormingSpring : public Element {
public:
    FormingSpring(int tag, int a, int b, double k, double m) : Element(tag, 9002), ends(2), dofs(2), k(k), m(m) {
        ends(0) = a;
        ends(1) = b;
        dofs(0) = dofs(1) = 1;
    }
    void setDomain(Domain* d) override {
        Element::setDomain(d);
        if (d == nullptr) return;
        nodes[0] = d->getNode(ends(0));
        nodes[1] = d->getNode(ends(1));
    }
    int getNumExternalNodes() const override { return 2; }
    const ID& getExternalNodes() override { return ends; }
    Node** getNodePtrs() override { return nodes; }
    int getNumDOF() override { return 2; }
    const ID& getDofList() override { return dofs; }
    int revertToLastCommit() override { return 0; }
    void zeroLoad() override {}
    int addLoad(ElementalLoad*, double) override { return 0; }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    int formTangent(Matrix& out, ElementWork&) override {
        out(0, 0) = out(1, 1) = k;
        out(0, 1) = out(1, 0) = -k;
        return 0;
    }
    int formInitialTangent(Matrix& out, ElementWork& work) override { return formTangent(out, work); }
    int formMass(Matrix& out, ElementWork&) override {
        out.Zero();
        out(0, 0) = out(1, 1) = m / 2.0;
        return 0;
    }
    int formResistingForce(Vector& out, ElementWork&) override {
        const double stretch = nodes[1]->getTrialDisp()(0) - nodes[0]->getTrialDisp()(0);
        out(0) = -k * stretch;
        out(1) = k * stretch;
        return 0;
    }

private:
    ID ends;
    ID dofs;
    Node* nodes[2] = {nullptr, nullptr};
    double k, m;
};

// Adds K + 0.5 C + 0.25 M to each element's tangent and the resisting force
// with inertia to its residual; the nodes' unbalance is their load.
class AllTermsIntegrator : public IncrementalIntegrator {
public:
    AllTermsIntegrator() : IncrementalIntegrator(98) {}
    int formEleTangent(FE_Element* fe, AssemblyWork& work) override {
        fe->zeroTangent(work);
        fe->addKtToTang(1.0, work);
        fe->addCtoTang(0.5, work);
        fe->addMtoTang(0.25, work);
        return 0;
    }
    int formNodTangent(DOF_Group* g, AssemblyWork& work) override {
        g->zeroTangent(work);
        return 0;
    }
    int formEleResidual(FE_Element* fe, AssemblyWork& work) override {
        fe->zeroResidual(work);
        fe->addRIncInertiaToResidual(1.0, work);
        return 0;
    }
    int formNodUnbalance(DOF_Group* g, AssemblyWork& work) override {
        g->zeroUnbalance(work);
        g->addPtoUnbalance(1.0, work);
        return 0;
    }
    void Print(std::ostream&, int) override {}
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }
};

// Nodes 1-2-3-4 on a line (node 1 fixed): a getter-style test spring (k = 2),
// undamped and without mass, then two forming springs (k = 3, m = 2 and
// k = 5, m = 4), each damped with C = 0.1 M + 0.01 K on its current
// stiffness. Node 3 is displaced by 0.1.
struct Model {
    Model() {
        for (int i = 1; i <= 4; ++i) domain.addNode(new Node(i, 1, i - 1.0, 0.0, 0.0));
        domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true));
        elements[0] = new TestSpring(1, 1, 2, 2.0);
        elements[1] = new FormingSpring(2, 2, 3, 3.0, 2.0);
        elements[2] = new FormingSpring(3, 3, 4, 5.0, 4.0);
        for (Element* e : elements) domain.addElement(e);
        for (Element* e : {elements[1], elements[2]})
            e->setDampingFactors(0.1, 0.01, 0.0, 0.0, "Current_Stiffness", "Rayleigh");
        Vector u(1);
        u(0) = 0.1;
        domain.getNode(3)->setTrialDisp(u);
        handler.setLinks(domain, model, integrator);
        numberer.setLinks(model);
        model.setLinks(domain);
        handler.handle(nullptr);
        numberer.numberDOF(-1);
        handler.doneNumberingDOF();
    }
    ~Model() { model.clearAll(); }

    // Forms every FE element's tangent and residual and every DOF group's
    // unbalance, as an assembly does; returns the sum of their entries.
    double assemble(AssemblyWork& work) {
        double sum = 0.0;
        FE_EleIter& fes = model.getFEs();
        while (FE_Element* fe = fes()) {
            const Matrix& K = fe->getTangent(&integrator, work);
            for (int i = 0; i < K.rowCount(); ++i)
                for (int j = 0; j < K.columnCount(); ++j) sum += K(i, j);
            const Vector& R = fe->getResidual(&integrator, work);
            for (int i = 0; i < R.size(); ++i) sum += R(i);
        }
        DOF_GrpIter& groups = model.getDOFs();
        while (DOF_Group* g = groups()) sum += g->getUnbalance(&integrator, work).Norm();
        return sum;
    }

    Domain domain;
    Element* elements[3] = {};
    AllTermsIntegrator integrator;
    AnalysisModel model;
    PlainHandler handler;
    DOF_Numberer numberer{theRCM};
};

// Tangent K + 0.5 (0.1 M + 0.01 K) + 0.25 M = 1.005 K + 0.3 M of a damped
// spring, K of the undamped one.
TEST(AssemblyWork, FormsTheTangentAndResidualOfElementsOfEitherStyle) {
    Model m;
    AssemblyWork& work = m.model.getAssemblyWork();
    struct Case {
        int element;
        double k, kFactor, halfMass;
        double residual0, residual1;  // -(K u), no velocity or acceleration
    };
    const Case cases[] = {
        {1, 2.0, 1.0, 0.0, 0.0, 0.0},      // no stretch
        {2, 3.0, 1.005, 1.0, 0.3, -0.3},   // stretched by 0.1
        {3, 5.0, 1.005, 2.0, -0.5, 0.5},   // shortened by 0.1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        FE_EleIter& fes = m.model.getFEs();
        FE_Element* fe = nullptr;
        while (FE_Element* each = fes())
            if (each->getTag() == c.element) fe = each;
        ASSERT_NE(fe, nullptr);
        const Matrix& K = fe->getTangent(&m.integrator, work);
        const double diagonal = c.kFactor * c.k + 0.3 * c.halfMass;
        EXPECT_NEAR(K(0, 0), diagonal, 1e-12);
        EXPECT_NEAR(K(1, 1), diagonal, 1e-12);
        EXPECT_NEAR(K(0, 1), -c.kFactor * c.k, 1e-12);
        EXPECT_NEAR(K(1, 0), -c.kFactor * c.k, 1e-12);
        const Vector& R = fe->getResidual(&m.integrator, work);
        EXPECT_NEAR(R(0), c.residual0, 1e-12);
        EXPECT_NEAR(R(1), c.residual1, 1e-12);
    }
}

TEST(AssemblyWork, AssemblingAgainAllocatesNothing) {
    Model m;
    AssemblyWork& work = m.model.getAssemblyWork();
    const double first = m.assemble(work);
    double again = 0.0;
    EXPECT_EQ(allocationsOf([&] { again = m.assemble(work); }), 0);
    EXPECT_EQ(again, first);

    // A second work (another assembling thread's) is warmed up on its own,
    // then allocates nothing either, and forms the same.
    AssemblyWork other;
    EXPECT_EQ(m.assemble(other), first);
    EXPECT_EQ(allocationsOf([&] { again = m.assemble(other); }), 0);
    EXPECT_EQ(again, first);
}

}  // namespace
