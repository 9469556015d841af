// A linear transient run of elements that stay linear (elastic beams in
// fixed axes, a truss of one modulus, the elastic shells) factorises its
// system once; elements whose tangent follows the motion or the sign of
// the strain have it formed and factorised in every step.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TransientRig.h"
#include "elements/beams/ElasticBeam.h"
#include "elements/beams/ElasticBeamLumpedMass.h"
#include "elements/beams/ElasticBeam_Corotational.h"
#include "elements/beams/Truss.h"
#include "elements/shells/FourNodeAndesShell.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "numerics/LinearSOESolver.h"

namespace {

// Holds the first ndof degrees of freedom of a node at zero with one constraint for each, so ndof
// has to match the count the node was made with.
void fixAll(Domain& d, int node, int ndof) {
    for (int k = 0; k < ndof; ++k) d.addSP_Constraint(new SP_Constraint(0, node, k, 0.0, true));
}

// The first call on a domain makes load pattern 1 and later calls add to it, which is how the
// shell case puts two loads in one pattern. The constant series keeps the load at full value in
// every step.
void loadAt(Domain& d, int node, int ndof, int dof, double value) {
    auto* pattern = d.getLoadPattern(1);
    if (pattern == nullptr) {
        pattern = new LoadPattern(1);
        pattern->setTimeSeries(new ConstantSeries(1.0));
        // The pattern has to be in the domain before the nodal load below is added to it by its
        // number.
        d.addLoadPattern(pattern);
    }
    Vector p(ndof);
    p(dof) = value;
    // The count runs on through all cases, so no two loads share a tag, even within one pattern.
    static int tag = 0;
    d.addNodalLoad(new NodalLoad(++tag, node, p, false), 1);
}

// Two beams along x from a fixed node 1, pushed sideways at the tip.
void beams(Domain& d, const std::function<Element*(int tag, int i, int j)>& make) {
    // The nodes lie at x = 0, 1 and 2.
    for (int n = 1; n <= 3; ++n) d.addNode(new Node(n, 6, n - 1.0, 0.0, 0.0));
    fixAll(d, 1, 6);
    d.addElement(make(1, 1, 2));
    d.addElement(make(2, 2, 3));
    loadAt(d, 3, 6, 1, 1.0);
}

// A bar along x, its far end free along the bar only.
void truss(Domain& d, UniaxialMaterial&& material) {
    d.addNode(new Node(1, 3, 0.0, 0.0, 0.0));
    d.addNode(new Node(2, 3, 1.0, 0.0, 0.0));
    fixAll(d, 1, 3);
    // With node 1 fixed and these two directions held, the axial displacement of node 2 is the
    // only unknown.
    d.addSP_Constraint(new SP_Constraint(0, 2, 1, 0.0, true));
    d.addSP_Constraint(new SP_Constraint(0, 2, 2, 0.0, true));
    d.addElement(new Truss(1, 1, 2, material, 0.01, 7800.0));
    loadAt(d, 2, 3, 0, 1000.0);
}

// The builder fills an empty domain; linear says whether exactly one factorisation is expected or
// at least one a step.
struct Case {
    const char* name;
    std::function<void(Domain&)> build;
    bool linear;
};

}  // namespace

TEST(LinearElementsInTime, FactoriseOnceWhenTheirTangentCannotChange) {
    // The three beam cases share these constants and the same argument list, so only the element
    // class differs between them.
    const double A = 0.01, E = 2e11, G = 8e10, J = 2e-5, I = 1e-5, rho = 7800.0;
    const std::vector<Case> cases = {
        {"elastic beam",
         [&](Domain& d) {
             beams(d, [&](int t, int i, int j) {
                 return new ElasticBeam(t, A, E, G, J, I, I, i, j, rho, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0);
             });
         },
         true},
        {"lumped-mass elastic beam",
         [&](Domain& d) {
             beams(d, [&](int t, int i, int j) {
                 return new ElasticBeamLumpedMass(t, A, E, G, J, I, I, i, j, rho, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0);
             });
         },
         true},
        {"corotational elastic beam",
         [&](Domain& d) {
             beams(d, [&](int t, int i, int j) {
                 return new ElasticBeam_Corotational(t, A, E, G, J, I, I, i, j, rho, 0, 0, 0, 1, 0, 0, 0, 0, 0,
                                                     0);
             });
         },
         false},
        {"truss of one modulus", [](Domain& d) { truss(d, ElasticMaterial(1, 2e11, 0.0)); }, true},
        {"truss stiffer in tension", [](Domain& d) { truss(d, ElasticMaterial(1, 2e11, 0.0, 1e11)); }, false},
        {"four-node elastic shell",
         [](Domain& d) {
             // A unit square clamped along x = 0 and pushed out of its plane at the two nodes on x
             // = 1.
             d.addNode(new Node(1, 6, 0.0, 0.0, 0.0));
             d.addNode(new Node(2, 6, 1.0, 0.0, 0.0));
             d.addNode(new Node(3, 6, 1.0, 1.0, 0.0));
             d.addNode(new Node(4, 6, 0.0, 1.0, 0.0));
             fixAll(d, 1, 6);
             fixAll(d, 4, 6);
             ElasticIsotropic3DLT steel(1, 2e11, 0.3, 7800.0);
             d.addElement(new FourNodeAndesShell(1, 1, 2, 3, 4, 0.01, &steel));
             loadAt(d, 2, 6, 2, 100.0);
             loadAt(d, 3, 6, 2, 100.0);
         },
         true},
    };
    const int steps = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own domain, because the builders reuse node and element tags from 1
        // and load pattern 1.
        Domain domain;
        c.build(domain);
        // Newmark's matrix depends on the step as well as on the elements: with 0.5, 0.25 and a
        // step of 1e-4 the mass is scaled by 1 / (0.25 * 1e-8) = 4e8. One factorisation can serve
        // all ten steps only because the step stays constant.
        TransientRig<> rig(domain, new Linear(), new Newmark(0.5, 0.25), nullptr, true);
        ConsoleCapture q;
        const int result = rig.analysis.analyze(steps, 1e-4);
        q.finish();
        // A failed run ends the whole test here with the captured error text, whereas a wrong
        // count below still lets the remaining cases run.
        ASSERT_EQ(result, 0) << q.err;
        const long factorisations = rig.soe->getSolver()->getNumFactorisations();
        if (c.linear)
            EXPECT_EQ(factorisations, 1);
        else
            EXPECT_GE(factorisations, steps);
    }
}
