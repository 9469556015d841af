#ifndef VESK_TESTS_ANALYSIS_STATICRIG_H
#define VESK_TESTS_ANALYSIS_STATICRIG_H

// The pieces of one run on a domain, linked as a stage command links them:
// plain handler, numberer on the shared RCM, and the given algorithm,
// integrator and test, solved with the profile system or the general sparse
// system.

#include <memory>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/ConvergenceTest.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/RCM.h"
#include "analysis/StaticAnalysis.h"
#include "analysis/StaticIntegrators.h"
#include "output/ResultOutput.h"
#include "numerics/ProfileSPDLinDirectSolver.h"
#include "numerics/ProfileSPDLinSOE.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"

inline LinearSOE* makeSystem(bool generalSparse) {
    if (generalSparse) return new UmfpackGenLinSOE(*new UmfpackGenLinSolver());
    return new ProfileSPDLinSOE(*new ProfileSPDLinDirectSolver());
}

// The pieces of a run with a driver of class Driver and an integrator of
// class Integrator; the driver owns and deletes what it was given. The
// handler is the plain one unless another is given (the rig owns it).
template <class Integrator, class Driver>
struct AnalysisRig {
    AnalysisRig(Domain& domain, EquiSolnAlgo* algorithm, Integrator* integrator, ConvergenceTest* test,
                bool generalSparse = false, ConstraintHandler* theHandler = nullptr)
        : handler(theHandler != nullptr ? theHandler : new PlainHandler()), model(new AnalysisModel()),
          algorithm(algorithm), integrator(integrator), soe(makeSystem(generalSparse)),
          analysis(domain, *handler, numberer, *model, *algorithm, *soe, *integrator, test) {}
    ~AnalysisRig() { analysis.clearAll(); }

    std::unique_ptr<ConstraintHandler> handler;
    DOF_Numberer numberer{theRCM};
    AnalysisModel* model;
    EquiSolnAlgo* algorithm;
    Integrator* integrator;
    LinearSOE* soe;
    Driver analysis;
};

using StaticRig = AnalysisRig<StaticIntegrator, StaticAnalysis>;

// The results of a rig's analysis, for a test that reads what the drivers
// keep there (the eigenvalues) or sets the switches they read (sub-stepping,
// the iterations of a failed step); it writes no result file. Without one a
// rig's analysis writes and keeps nothing.
struct RigResults : ResultOutput {
    explicit RigResults(Domain& domain) : ResultOutput(domain) { enableOutput(false); }
    template <class Rig>
    void attach(Rig& rig) {
        rig.model->setResults(this);
    }
};

#endif
