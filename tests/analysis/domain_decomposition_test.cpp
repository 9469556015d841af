// The analysis of one subdomain: its system condensed onto its external
// equations against static condensation by hand, and the internal response
// it finds from the external solution against the closed form of the chain.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "ConsoleCapture.h"
#include "SpringModel.h"
#include "StaticRig.h"
#include "TransientRig.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/DomainDecompositionAnalysis.h"
#include "analysis/DOF_Group.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "numerics/DomainSolver.h"

namespace {

// Nodes 1 to 5 on x, one DOF each, springs k = 100, 200, 300, 400 between
// them, node 1 supported, loads 5 at node 3 and 10 at node 5. The springs
// carry 15, 15, 10 and 10: u2 = 0.15, u3 = u2 + 15/200, u4 = u3 + 10/300,
// u5 = u4 + 10/400.
//
// With nodes 2 and 4 external, node 3 condenses into springs 200 and 300 in
// series between them (120) and passes its load on in the ratio of their
// stiffnesses (2 to node 2, 3 to node 4); node 5 condenses into nothing but
// its load at node 4. So A_cond = [[100 + 120, -120], [-120, 120]] and
// b_cond = (2, 3 + 10) on (u2, u4).
struct Chain {
    Chain() {
        for (int i = 1; i <= 5; ++i) domain.addNode(new Node(i, 1, i - 1.0, 0.0, 0.0));
        const double k[4] = {100.0, 200.0, 300.0, 400.0};
        for (int i = 1; i <= 4; ++i) domain.addElement(new TestSpring(i, i, i + 1, k[i - 1]));
        domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true));
        auto* pattern = new LoadPattern(1);
        pattern->setTimeSeries(new LinearSeries(1.0));
        domain.addLoadPattern(pattern);
        Vector p(1);
        p(0) = 5.0;
        domain.addNodalLoad(new NodalLoad(1, 3, p, false), 1);
        p(0) = 10.0;
        domain.addNodalLoad(new NodalLoad(2, 5, p, false), 1);
    }
    double u(int node) { return domain.getNode(node)->getTrialDisp()(0); }
    static double exact(int node) {
        const double u[6] = {0.0, 0.0, 0.15, 0.15 + 0.075, 0.225 + 10.0 / 300.0, 0.225 + 10.0 / 300.0 + 0.025};
        return u[node];
    }

    Domain domain;
};

ID externalNodes() {
    ID nodes(2);
    nodes(0) = 2;
    nodes(1) = 4;
    return nodes;
}

// The subdomain's analysis with the plain handler and the condensing solver.
struct SubdomainRig {
    explicit SubdomainRig(Domain& domain)
        : subdomain(domain, externalNodes()), soe(new UmfpackGenLinSOE(*new UmfpackGenLinSolver())),
          solver(*soe), integrator(new LoadControl(1.0, 1, 1.0, 1.0)),
          analysis(subdomain, *new PlainHandler(), *new DOF_Numberer(theRCM), *new AnalysisModel(),
                   *new DomainDecompAlgo(), *integrator, *soe, solver) {}
    ~SubdomainRig() { analysis.clearAll(); }

    // The position of a node's equation among the external ones.
    int external(int node) {
        return subdomain.getNode(node)->getDOF_GroupPtr()->getID()(0) - analysis.getNumInternalEqn();
    }

    Subdomain subdomain;
    UmfpackGenLinSOE* soe;
    CondensingDomainSolver solver;
    LoadControl* integrator;
    DomainDecompositionAnalysis analysis;
};

TEST(DomainDecomposition, TheCondensedSystemIsStaticCondensationByHand) {
    Chain chain;
    SubdomainRig rig(chain.domain);
    EXPECT_EQ(rig.subdomain.getDomainDecompAnalysis(), &rig.analysis);
    ConsoleCapture console;
    ASSERT_EQ(rig.integrator->newStep(), 0);  // the loads at load factor 1
    ASSERT_EQ(rig.analysis.formTangent(), 0);
    ASSERT_EQ(rig.analysis.formResidual(), 0);
    console.finish();
    ASSERT_EQ(rig.analysis.getNumExternalEqn(), 2);
    ASSERT_EQ(rig.analysis.getNumInternalEqn(), 2);

    const int e2 = rig.external(2), e4 = rig.external(4);
    ASSERT_TRUE((e2 == 0 && e4 == 1) || (e2 == 1 && e4 == 0));
    const Matrix& A = rig.analysis.getTangent();
    EXPECT_NEAR(A(e2, e2), 220.0, 1e-10);
    EXPECT_NEAR(A(e2, e4), -120.0, 1e-10);
    EXPECT_NEAR(A(e4, e2), -120.0, 1e-10);
    EXPECT_NEAR(A(e4, e4), 120.0, 1e-10);
    const Vector& b = rig.analysis.getResidual();
    ASSERT_EQ(b.size(), 2);
    EXPECT_NEAR(b(e2), 2.0, 1e-12);
    EXPECT_NEAR(b(e4), 13.0, 1e-12);

    Vector u(2);
    u(e2) = 1.0;
    u(e4) = -2.0;
    ASSERT_EQ(rig.analysis.formTangVectProduct(u), 0);
    EXPECT_NEAR(rig.analysis.getTangVectProduct()(e2), 220.0 + 240.0, 1e-10);
    EXPECT_NEAR(rig.analysis.getTangVectProduct()(e4), -120.0 - 240.0, 1e-10);
}

TEST(DomainDecomposition, TheExternalSolutionOfTheCondensedSystemIsThatOfTheWholeModel) {
    // The whole model, solved by the static driver.
    Chain whole;
    std::unique_ptr<StaticRig> run(
        new StaticRig(whole.domain, new Linear(), new LoadControl(1.0, 1, 1.0, 1.0), nullptr, true));
    ASSERT_EQ(quietly([&] { return run->analysis.analyze(1); }), 0);
    for (int node = 1; node <= 5; ++node) EXPECT_NEAR(whole.u(node), Chain::exact(node), 1e-12);

    // The subdomain: the external solution from its condensed system, then
    // the internal one from the subdomain's analysis.
    Chain part;
    SubdomainRig rig(part.domain);
    ConsoleCapture console;
    ASSERT_EQ(rig.integrator->newStep(), 0);
    ASSERT_EQ(rig.analysis.formResidual(), 0);
    Vector external(2);
    ASSERT_EQ(rig.analysis.getTangent().Solve(rig.analysis.getResidual(), external), 0);
    EXPECT_NEAR(external(rig.external(2)), whole.u(2), 1e-12);
    EXPECT_NEAR(external(rig.external(4)), whole.u(4), 1e-12);
    rig.subdomain.setLastExternalSysResponse(external);
    ASSERT_EQ(rig.analysis.computeInternalResponse(), 0);
    console.finish();
    for (int node = 1; node <= 5; ++node) EXPECT_NEAR(part.u(node), whole.u(node), 1e-12) << "node " << node;
}

TEST(DomainDecomposition, ATangentIsFormedOnceForAResidualAndOnEveryRequest) {
    Chain chain;
    SubdomainRig rig(chain.domain);
    ConsoleCapture console;
    rig.integrator->newStep();
    ASSERT_EQ(rig.analysis.formResidual(), 0);
    EXPECT_EQ(rig.analysis.getTangentCount(), -1);
    ASSERT_EQ(rig.analysis.formTangent(), 0);  // the residual's tangent serves
    EXPECT_EQ(rig.analysis.getTangentCount(), 0);
    ASSERT_EQ(rig.analysis.formTangent(), 0);
    ASSERT_EQ(rig.analysis.formTangent(), 0);
    EXPECT_EQ(rig.analysis.getTangentCount(), 2);

    // A model change renumbers at the next request, which then sees it.
    chain.domain.addNode(new Node(6, 1, 5.0, 0.0, 0.0));
    chain.domain.addElement(new TestSpring(5, 5, 6, 500.0));
    EXPECT_EQ(rig.analysis.getResidual().size(), 2);
    EXPECT_EQ(rig.analysis.getNumInternalEqn(), 3);
    console.finish();
}

TEST(DomainDecomposition, WhatASubdomainAnalysisDoesNotDoIsRefused) {
    Chain chain;
    SubdomainRig rig(chain.domain);
    DomainDecompositionAnalysis& a = rig.analysis;
    Newmark newmark;
    Linear linear;
    CTestNormUnbalance test(1e-8, 10, 0);
    const std::vector<std::pair<const char*, std::function<int()>>> cases = {
        {"setAlgorithm", [&] { return a.setAlgorithm(linear); }},
        {"setIntegrator", [&] { return a.setIntegrator(newmark); }},
        {"setAdjointIntegrator", [&] { return a.setAdjointIntegrator(newmark); }},
        {"setLinearSOE", [&] { return a.setLinearSOE(*rig.soe); }},
        {"setConvergenceTest", [&] { return a.setConvergenceTest(test); }},
        {"newForwardStep", [&] { return a.newForwardStep(Vector(1), 0.1, 1); }},
        {"newAdjointStep", [&] { return a.newAdjointStep(Vector(1), 0.1, 1); }},
        {"setTargetNodeDOF", [&] { return a.setTargetNodeDOF(Vector(1), Vector(1)); }},
        {"setDRMNode", [&] { return a.setDRMNode(Vector(1)); }},
        {"setDeltaLambda", [&] { return a.setDeltaLambda(0.5); }},
    };
    for (const auto& [name, call] : cases) {
        ConsoleCapture console;
        EXPECT_EQ(call(), -1) << name;
        console.finish();
        EXPECT_EQ(console.err, std::string("DomainDecompositionAnalysis::") + name + "() - not implemented\n");
    }
    EXPECT_EQ(a.getLinSOEPtr(), rig.soe);
    EXPECT_EQ(a.getDomainSolverPtr(), &rig.solver);
}

TEST(DomainDecomposition, TheBrokerMakesTheAnalysisAndItsAlgorithmAndTheRecordNamesThePieces) {
    Chain chain;
    SubdomainRig rig(chain.domain);
    FEM_ObjectBroker broker;
    Subdomain other(chain.domain, externalNodes());
    std::unique_ptr<DomainDecompositionAnalysis> made(broker.getNewDomainDecompAnalysis(1, other));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(other.getDomainDecompAnalysis(), made.get());
    std::unique_ptr<DomainDecompAlgo> algorithm(broker.getNewDomainDecompAlgo(1));
    EXPECT_NE(algorithm, nullptr);
    EXPECT_EQ(quietly([&] { return algorithm->solveCurrentStep(); }), -1);  // no links

    // The record reads back up to the system, which no broker makes: it is
    // refused, and the analysis takes none of the pieces read before.
    const std::string file = testing::TempDir() + "subdomain_record_" + std::to_string(::getpid()) + ".bin";
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(rig.analysis.sendSelf(0, out), 0);
    }
    ConsoleCapture console;
    Serialization_input_Channel in(file);
    EXPECT_EQ(made->receiveSelf(0, in, broker), -1);
    console.finish();
    EXPECT_NE(console.err.find("DomainDecompositionAnalysis::receiveSelf - failed to get the LinearSOE and the "
                               "DomainSolver"),
              std::string::npos)
        << console.err;
    EXPECT_EQ(made->getConstraintHandlerPtr(), nullptr);
    EXPECT_EQ(made->getIncrementalIntegratorPtr(), nullptr);
    EXPECT_EQ(made->getLinSOEPtr(), nullptr);
    made->clearAll();
    std::remove(file.c_str());
}

}  // namespace
