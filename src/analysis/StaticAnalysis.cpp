#include "analysis/StaticAnalysis.h"

#include <iomanip>
#include <iostream>
#include <string>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/ConvergenceTest.h"
#include "analysis/DOF_Graph.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/DriverSupport.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/IncrementalIntegrator.h"
#include "analysis/StepTimers.h"
#include "domain/Domain.h"
#include "numerics/LinearSOE.h"

namespace {

constexpr int staticAnalysisType = 1;
constexpr int loadControlType = 6;

const char* const bar = " ********************************************************************* \n";

}  // namespace

StaticAnalysis::StaticAnalysis(Domain& theDomain, ConstraintHandler& theHandler, DOF_Numberer& theNumberer,
                               AnalysisModel& theModel, EquiSolnAlgo& theSolnAlgo, LinearSOE& theLinSOE,
                               StaticIntegrator& theStaticIntegrator, ConvergenceTest* theConvergenceTest)
    : Analysis(theDomain), theConstraintHandler(&theHandler), theDOF_Numberer(&theNumberer),
      theAnalysisModel(&theModel), theAlgorithm(&theSolnAlgo), theSOE(&theLinSOE),
      theIntegrator(&theStaticIntegrator), theTest(theConvergenceTest) {
    theModel.setLinks(theDomain);
    theHandler.setLinks(theDomain, theModel, theStaticIntegrator);
    theNumberer.setLinks(theModel);
    theStaticIntegrator.setLinks(theModel, theLinSOE);
    theSolnAlgo.setLinks(theModel, theStaticIntegrator, theLinSOE);
    if (theTest != nullptr) theSolnAlgo.setConvergenceTest(theTest);
}

void StaticAnalysis::clearAll() {
    delete theAnalysisModel;
    theAnalysisModel = nullptr;
    delete theIntegrator;
    theIntegrator = nullptr;
    delete theAlgorithm;
    theAlgorithm = nullptr;
    delete theSOE;
    theSOE = nullptr;
    delete theTest;
    theTest = nullptr;
}

int Analysis::rebuildDOFMapping(const char* driver, ConstraintHandler& handler, DOF_Numberer& numberer,
                                AnalysisModel& model, LinearSOE& soe, IncrementalIntegrator& integrator,
                                EquiSolnAlgo& algorithm, int& stamp) {
    auto fail = [driver](const char* operation, const char* what, int code) {
        std::cerr << driver << "::" << operation << "() - " << what;
        return code;
    };
    stamp = theDomain->hasDomainChanged();
    model.clearAll();
    handler.clearAll();
    if (handler.handle(nullptr) < 0) return fail("handle", "ConstraintHandler::handle() failed", -1);
    if (numberer.numberDOF(-1) < 0) return fail("handle", "DOF_Numberer::numberDOF() failed", -2);
    if (handler.doneNumberingDOF() < 0) return fail("handle", "ConstraintHandler::doneNumberingDOF() failed", -2);
    if (soe.setSize(model.getDOFGraph()) < 0) return fail("handle", "LinearSOE::setSize() failed", -3);
    if (integrator.domainChanged() < 0) return fail("setAlgorithm", "Integrator::domainChanged() failed", -4);
    if (algorithm.domainChanged() < 0) return fail("setAlgorithm", "Algorithm::domainChanged() failed", -5);
    return 0;
}

int StaticAnalysis::domainChanged() {
    return rebuildDOFMapping("StaticAnalysis", *theConstraintHandler, *theDOF_Numberer, *theAnalysisModel, *theSOE,
                             *theIntegrator, *theAlgorithm, domainStamp);
}

int StaticAnalysis::initialize() {
    Domain* theDomain = getDomainPtr();
    const int stamp = theDomain->hasDomainChanged();
    if (stamp != domainStamp) {
        domainStamp = stamp;
        if (domainChanged() < 0) {
            std::cerr << "StaticAnalysis::initialize() - domainChanged() failed\n";
            return -1;
        }
    }
    if (theIntegrator->initialize() < 0) {
        std::cerr << "StaticAnalysis::initialize() - integrator initialize() failed\n";
        return -2;
    }
    theIntegrator->commit();
    return 0;
}

void StaticAnalysis::printStepHeader(int step, int numSteps, bool lineEnd) const {
    std::cout << "\nStatic Analysis: [" << std::right << std::setw(5) << step << "/" << std::left << std::setw(5)
              << numSteps << "] ";
    if (lineEnd) std::cout << "\n";
}

void StaticAnalysis::reportFailure(int step, int numSteps, const char* message, bool revertIntegrator) {
    Domain* theDomain = getDomainPtr();
    printStepHeader(step, numSteps, false);
    std::cerr << message << theDomain->getCurrentTime() << "\n";
    theDomain->revertToLastCommit();
    if (revertIntegrator) theIntegrator->revertToLastStep();
}

int StaticAnalysis::reportAlgorithmFailure(int, int) {
    Domain* theDomain = getDomainPtr();
    std::cerr << "The Algorithm failed at load factor " << theDomain->getCurrentTime() << "\n"
              << bar << " Reverting to last commit ...\n";
    theDomain->revertToLastCommit();
    theIntegrator->revertToLastStep();
    std::cerr << bar << " Reverted to last commit at load factor: " << theDomain->getCurrentTime() << "\n"
              << bar << " Saving the last converged commit step for restart ...\n";
    driver_support::saveModel(*theDomain);
    std::cerr << bar << " Saved the last converged commit step.\n" << bar;
    if (theDomain->whether_non_converged_iterations_output_is_enabled()) {
        std::cout << "\n" << "################## Started Writing Iteration Output ######################" << "\n";
        theAlgorithm->switchOutputIterationOption(true);
        theIntegrator->newStep();
        theAlgorithm->solveCurrentStep();
    }
    if (theDomain->getAsyncOutputSwitchStatus()) theDomain->cutAsyncOutputStep();
    return -3;
}

int StaticAnalysis::splitStep(double d, int step, int numSteps) {
    Domain* theDomain = getDomainPtr();
    const double lambda = theDomain->getCurrentTime();
    std::cerr << "Simulation Time for Lambda= " << lambda << " with Load Factor Increment of " << d
              << " did not converge \n";
    std::cout << "\n\n" << std::string(76, '#') << "\n"
              << "     Starting Sub-Increment with Load Factor Increment --> " << d / 2
              << " for simulation Load Factor of " << lambda + d / 2 << "\n"
              << std::string(75, '#') << "\n\n";
    theDomain->revertToLastCommit();
    theIntegrator->revertToLastStep();
    if (theIntegrator->getIntegratorType() != loadControlType) return reportAlgorithmFailure(step, numSteps);

    theDomain->setDeltaLambda(d / 2);
    theIntegrator->setDeltaLambda(d / 2);
    const int inner = analyze(2);
    theDomain->setDeltaLambda(d);
    theIntegrator->setDeltaLambda(d);
    // The half steps report their own failure and write the restart file;
    // the run as a whole has failed then.
    return inner < 0 ? -3 : 0;
}

int StaticAnalysis::analyze(int numSteps) {
    Domain* theDomain = getDomainPtr();
    theDomain->set_analysis_type(staticAnalysisType);

    bool& initialOutput = driver_support::InitialOutputFlag::of(*theDomain);
    if (initialOutput) {
        initialOutput = false;
        theIntegrator->formElementsSharedPerNode();
        std::cout << "\n \n Writing Initial Conditions and " << " ";
        if (theIntegrator->output_step() < 0) {
            printStepHeader(0, numSteps, false);
            std::cerr << "the Integrator failed to commit" << theDomain->getCurrentTime() << "\n";
            return -4;
        }
    }

    for (int i = 1; i <= numSteps; ++i) {
        printStepHeader(i, numSteps, true);

        int res;
        {
            step_timers::Scope timer("Domain_Step");
            res = theAnalysisModel->newStepDomain(0.0);
        }
        if (res < 0) {
            reportFailure(i, numSteps, "The AnalysisModel failed at load factor ", false);
            return -2;
        }

        const int stamp = theDomain->hasDomainChanged();
        if (stamp != domainStamp) {
            domainStamp = stamp;
            if (domainChanged() < 0) {
                reportFailure(i, numSteps, "DomainChange FAILED at load factor", false);
                return -1;
            }
        }

        double increment = -1.0;
        {
            step_timers::Scope timer("Integrator_Step");
            if (theIntegrator->getIntegratorType() == loadControlType) {
                increment = theIntegrator->getDeltaLambda();
                res = theIntegrator->newSubStep(increment);
            } else {
                res = theIntegrator->newStep();
            }
        }
        if (res < 0) {
            reportFailure(i, numSteps, "The AnalysisModel failed with domain at load factor ", false);
            return -2;
        }

        {
            step_timers::Scope timer("SOE_Solution");
            res = theAlgorithm->solveCurrentStep();
        }
        if (res < 0) {
            if (theDomain->whether_sub_stepping_is_enabled() &&
                increment > theDomain->get_Minimum_SubStepping_Size()) {
                if (splitStep(increment, i, numSteps) < 0) return -3;
                continue;
            }
            return reportAlgorithmFailure(i, numSteps);
        }

        {
            step_timers::Scope timer("Output");
            theIntegrator->commit();
            res = theIntegrator->output_step();
        }
        if (res < 0) {
            reportFailure(i, numSteps, "The AnalysisModel failed with domain at load factor ", true);
            return -4;
        }
    }
    std::cout << "\n";
    return 0;
}

int StaticAnalysis::setNumberer(DOF_Numberer& theNumberer) {
    if (theDOF_Numberer != &theNumberer) delete theDOF_Numberer;
    theDOF_Numberer = &theNumberer;
    theNumberer.setLinks(*theAnalysisModel);
    domainStamp = 0;
    return 0;
}

int StaticAnalysis::setAlgorithm(EquiSolnAlgo& theNewAlgorithm) {
    if (theAlgorithm != &theNewAlgorithm) delete theAlgorithm;
    theAlgorithm = &theNewAlgorithm;
    theAlgorithm->setLinks(*theAnalysisModel, *theIntegrator, *theSOE);
    if (theTest != nullptr)
        theAlgorithm->setConvergenceTest(theTest);
    else
        theTest = theAlgorithm->getConvergenceTest();
    domainStamp = 0;
    return 0;
}

int StaticAnalysis::setIntegrator(StaticIntegrator& theNewIntegrator) {
    if (theIntegrator != &theNewIntegrator) delete theIntegrator;
    theIntegrator = &theNewIntegrator;
    theIntegrator->setLinks(*theAnalysisModel, *theSOE);
    theConstraintHandler->setLinks(*getDomainPtr(), *theAnalysisModel, *theIntegrator);
    theAlgorithm->setLinks(*theAnalysisModel, *theIntegrator, *theSOE);
    domainStamp = 0;
    return 0;
}

int StaticAnalysis::setLinearSOE(LinearSOE& theNewSOE) {
    if (theSOE != &theNewSOE) delete theSOE;
    theSOE = &theNewSOE;
    theIntegrator->setLinks(*theAnalysisModel, *theSOE);
    theAlgorithm->setLinks(*theAnalysisModel, *theIntegrator, *theSOE);
    domainStamp = 0;
    return 0;
}

int StaticAnalysis::setConvergenceTest(ConvergenceTest& theNewTest) {
    if (theTest != &theNewTest) delete theTest;
    theTest = &theNewTest;
    return theAlgorithm->setConvergenceTest(theTest);
}
