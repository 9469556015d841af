#ifndef VESK_TESTS_ANALYSIS_TRANSIENTRIG_H
#define VESK_TESTS_ANALYSIS_TRANSIENTRIG_H

// A single-degree-of-freedom oscillator (a mass on a test spring, with
// optional mass-proportional damping, a nodal spring and a step load) and
// the pieces of one transient run on a domain, linked as a stage command
// links them.

#include "ConsoleCapture.h"
#include "SpringModel.h"
#include "StaticRig.h"
#include "analysis/TransientAnalysis.h"
#include "analysis/TransientIntegrators.h"

struct OscillatorSpec {
    double mass = 1.0;
    double k = 1.0;             // spring element
    double nodalK = 0.0;        // spring at the node (penalty stiffness)
    double damping = 0.0;       // C = damping * M
    double load = 0.0;          // constant force from t = 0
    double u0 = 0.0, v0 = 0.0;  // initial state; the initial acceleration
    bool consistentStart = true;  // is the equilibrium one unless a0 is given
    double a0 = 0.0;
};

// Node 1 fixed, node 2 carries the mass; one DOF per node.
struct Oscillator {
    explicit Oscillator(const OscillatorSpec& s) {
        domain.addNode(new Node(1, 1, 0.0, 0.0, 0.0));
        domain.addNode(new Node(2, 1, 1.0, 0.0, 0.0));
        spring = new TestSpring(1, 1, 2, s.k);
        domain.addElement(spring);
        domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true));
        Node* n = node();
        Matrix m(1, 1);
        m(0, 0) = s.mass;
        n->setMass(m);
        if (s.damping != 0.0) n->setDamping_Coefficient(s.damping);
        if (s.nodalK != 0.0) n->addNodalPenaltyStiffness(s.nodalK, 0);
        if (s.load != 0.0) {
            auto* pattern = new LoadPattern(1);
            pattern->setTimeSeries(new ConstantSeries(1.0));
            domain.addLoadPattern(pattern);
            Vector p(1);
            p(0) = s.load;
            domain.addNodalLoad(new NodalLoad(1, 2, p, false), 1);
        }
        const double a0 = s.consistentStart
                              ? (s.load - (s.k + s.nodalK) * s.u0 - s.damping * s.mass * s.v0) / s.mass
                              : s.a0;
        setState(s.u0, s.v0, a0);
    }

    void setState(double u, double v, double a) {
        Vector x(1);
        x(0) = u;
        node()->setTrialDisp(x);
        x(0) = v;
        node()->setTrialVel(x);
        x(0) = a;
        node()->setTrialAccel(x);
        node()->commitState();
        spring->commitState();
    }

    Node* node() { return domain.getNode(2); }
    double u() { return node()->getDisp()(0); }
    double v() { return node()->getVel()(0); }
    double a() { return node()->getAccel()(0); }

    Domain domain;
    TestSpring* spring = nullptr;
};

template <class Driver = DirectIntegrationAnalysis>
using TransientRig = AnalysisRig<TransientIntegrator, Driver>;

#endif
