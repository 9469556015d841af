#include "analysis/TransientAnalysis.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <limits>
#include <string>

#include "analysis/AnalysisModel.h"
#include "numerics/StopRequest.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/ConvergenceTest.h"
#include "analysis/DOF_Graph.h"
#include "analysis/DOF_Group.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/DriverSupport.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/FE_Element.h"
#include "analysis/ForceScales.h"
#include "analysis/IncrementalIntegrator.h"
#include "analysis/TransformationDOF_Group.h"
#include "analysis/TransientIntegrators.h"
#include "numerics/StepTimers.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/StepRefusal.h"
#include "domain/TiedDofs.h"
#include "output/ResultOutput.h"
#include "numerics/EigenSOE.h"
#include "numerics/EigenvectorSign.h"
#include "numerics/Matrix.h"
#include "numerics/LinearSOE.h"
#include "numerics/RoundOff.h"
#include "numerics/SparsePattern.h"
#include "numerics/Vector.h"

namespace {

constexpr int transientAnalysisType = 2;
const char* const failureLabel = "Transient Analysis";

}  // namespace

DirectIntegrationAnalysis::DirectIntegrationAnalysis(Domain& theDomain, ConstraintHandler& handler,
                                                     DOF_Numberer& numberer, AnalysisModel& model,
                                                     EquiSolnAlgo& algorithm, LinearSOE& soe,
                                                     TransientIntegrator& integrator, ConvergenceTest* test)
    : TransientAnalysis(theDomain), theHandler(&handler), theNumberer(&numberer), theModel(&model),
      theAlgorithm(&algorithm), theSOE(&soe), theIntegrator(&integrator), theTest(test) {
    model.setLinks(theDomain);
    handler.setLinks(theDomain, model, integrator);
    numberer.setLinks(model);
    integrator.setLinks(model, soe);
    algorithm.setLinks(model, integrator, soe);
    if (theTest != nullptr)
        algorithm.setConvergenceTest(theTest);
    else
        theTest = algorithm.getConvergenceTest();
}

void DirectIntegrationAnalysis::clearAll() {
    driver_support::deletePieces(theModel, theIntegrator, theAlgorithm, theSOE, theTest, theEigenSOE);
}

int DirectIntegrationAnalysis::domainChanged() {
    const int res = rebuildDOFMapping("DirectIntegrationAnalysis", *theHandler, *theNumberer, *theModel, *theSOE,
                                      *theIntegrator, *theAlgorithm);
    // The eigen system is sized whenever the equation system's sizing was
    // reached.
    if (res == 0 || res <= -3) sizeEigenSystem();
    theModel->releaseGraphs();
    return res;
}

int DirectIntegrationAnalysis::mapForEigen() {
    // The system of equations is left unsized: an eigen analysis does not
    // solve it (a later run sizes it).
    const int res = rebuildDOFMapping("DirectIntegrationAnalysis", *theHandler, *theNumberer, *theModel, *theSOE,
                                      *theIntegrator, *theAlgorithm, false);
    if (res == 0) sizeEigenSystem();
    theModel->releaseGraphs();
    return res;
}

void DirectIntegrationAnalysis::sizeEigenSystem() {
    if (theEigenSOE == nullptr) return;
    if (theEigenSOE->sizesFromBlocks()) {
        EquationBlocks blocks;
        if (theModel->equationBlocks(blocks)) {
            theEigenSOE->setSize(theModel->getNumEqn(), blocks);
            return;
        }
    }
    theEigenSOE->setSize(theModel->getDOFGraph());
}

int DirectIntegrationAnalysis::measureHeldUnbalance(StartUnbalance& unbalance) {
    unbalance = StartUnbalance{};
    if (checkDomainChange() < 0) return -1;
    auto* direct = dynamic_cast<DirectIntegrator*>(theIntegrator);
    if (direct == nullptr) return 0;
    Domain& domain = *getDomainPtr();
    const double time = domain.getCurrentTime();
    domain.applyLoadOf(time, [](LoadPattern& pattern) {
        const LoadPattern::ConstantState state = pattern.captureConstantState();
        return state.loadConstant != 0 || state.ownConstant != 0;
    });
    // The round-off of the model's forces, taken before the residual so that
    // the elements' last state is the residual's.
    unbalance.roundOff = forceScales(domain).roundOff();
    Vector mass, residual, size;
    direct->massDiagonal(mass);
    direct->restResidual(residual, &size);
    theModel->applyLoadDomain(time);
    DOF_GrpIter& groups = theModel->getDOFs();
    while (DOF_Group* group = groups()) {
        const ID& id = group->getID();
        for (int i = 0; i < id.size(); ++i) {
            const int e = id(i);
            if (e < 0 || e >= mass.size() || !(mass(e) > 0.0)) continue;
            unbalance.scale = std::max(unbalance.scale, size(e));
            if (unbalance.node >= 0 && !(std::fabs(residual(e)) > unbalance.largest)) continue;
            unbalance.largest = std::fabs(residual(e));
            unbalance.node = group->getNodeTag();
            unbalance.dof = i;
        }
    }
    return 0;
}

int DirectIntegrationAnalysis::startFromEquilibrium(double dT, const NodeValues* defect) {
    if (checkDomainChange() < 0) return -1;
    auto* direct = dynamic_cast<DirectIntegrator*>(theIntegrator);
    if (direct == nullptr) return 0;
    theModel->applyLoadDomain(getDomainPtr()->getCurrentTime());
    return direct->startAtAccelerations(dT, defect) < 0 ? -2 : 0;
}

int DirectIntegrationAnalysis::measureRunEnd(NodeValues& defect) {
    defect.clear();
    if (checkDomainChange() < 0) return -1;
    auto* direct = dynamic_cast<DirectIntegrator*>(theIntegrator);
    if (direct == nullptr) return 0;
    theModel->applyLoadDomain(getDomainPtr()->getcommittedTime());
    // M a - (F - C v - R) is what the residual with the inertia forces
    // leaves, with its sign turned. Where it is below a hundred-millionth of
    // the largest forces that meet at an equation of the model, it is the
    // round-off of the iterations (of a converged step's solution, another
    // on every machine): none, so that a file saved after a balanced run
    // holds 0 there.
    Vector residual, size;
    direct->committedResidual(residual, size);
    double largest = 0.0;
    for (int e = 0; e < size.size(); ++e) largest = std::max(largest, size(e));
    constexpr double roundOff = 1e-8;
    for (int e = 0; e < residual.size(); ++e)
        residual(e) = std::fabs(residual(e)) <= roundOff * largest ? 0.0 : -residual(e);
    direct->toNodes(residual, defect);
    // Each DOF of a tied set keeps its share of its equation's defect, so
    // that a tie made or removed before the next run neither drops nor
    // repeats it.
    TiedDofs::shareAtTies(*getDomainPtr(), defect);
    return 0;
}

void DirectIntegrationAnalysis::saveLastConverged(ResultOutput* results) {
    // A stochastic run's file holds no defect nor history (its next run
    // starts from its state), as its saves after the run do.
    auto* direct = dynamic_cast<DirectIntegrator*>(theIntegrator);
    NodeValues defect;
    if (STOCHASTOC_ANALYSIS_TAG || direct == nullptr || measureRunEnd(defect) != 0) {
        Analysis::saveLastConverged(results);
        return;
    }
    const restart_trailer::NodeRows rows = driver_support::rowsOf(defect);
    const DirectIntegrator::History h = direct->history();
    const restart_trailer::SchemeHistory history =
        driver_support::schemeHistoryOf(h.scheme, h.kind, h.step, h.disp, h.vel);
    driver_support::saveModel(*getDomainPtr(), results, &rows, h.kind >= 0 ? &history : nullptr);
}

int DirectIntegrationAnalysis::startIncrementalForm() {
    if (checkDomainChange() < 0) return -1;
    auto* newmark = dynamic_cast<Newmark*>(theIntegrator);
    if (newmark == nullptr) return -1;
    theModel->applyLoadDomain(getDomainPtr()->getCurrentTime());
    return newmark->startIncrementalForm();
}

double DirectIntegrationAnalysis::estimateHighestFrequency() {
    if (checkDomainChange() < 0) return 0.0;
    auto* direct = dynamic_cast<DirectIntegrator*>(theIntegrator);
    if (direct == nullptr) return 0.0;
    // Power iterations gain a digit in a few steps where the highest
    // frequencies stand apart, more slowly where they crowd.
    constexpr int iterations = 60;
    return std::sqrt(std::max(0.0, direct->highestEigenvalue(iterations)));
}

int DirectIntegrationAnalysis::checkDomainChange() {
    if (takeDomainChange() && domainChanged() < 0) {
        std::cerr << "DirectIntegrationAnalysis::checkDomainChange() - rebuilding the DOF mapping failed\n";
        return -1;
    }
    return 0;
}

int DirectIntegrationAnalysis::initialize() {
    std::cerr << "DirectIntegrationAnalysis::initialize(void)\n";
    if (checkDomainChange() < 0) {
        std::cerr << "DirectIntegrationAnalysis::initialize() - domainChanged() failed\n";
        return -1;
    }
    if (int res = initializeIntegrator("DirectIntegrationAnalysis", *theIntegrator); res < 0) return res;
    stopped = false;
    std::cerr << "DirectIntegrationAnalysis::initialize(void) 2\n";
    return 0;
}

// ---- step loop -----------------------------------------------------------------

void DirectIntegrationAnalysis::printStepHeader(const char* label, int step, int numSteps,
                                                const std::string& progress) {
    std::cout << "\n" << label << ": [" << std::right << std::setw(5) << step << "/" << std::left << std::setw(5)
              << numSteps << "] " << progress;
}

void DirectIntegrationAnalysis::reportFailure(int step, int numSteps, const char* message, bool revertDomain,
                                              bool revertIntegrator) {
    Domain* theDomain = getDomainPtr();
    printStepHeader(failureLabel, step, numSteps);
    std::cerr << message << theDomain->getCurrentTime() << "\n";
    if (revertDomain) theDomain->revertToLastCommit();
    if (revertIntegrator) theIntegrator->revertToLastStep();
}

int DirectIntegrationAnalysis::reportAlgorithmFailure(double dT, double smallest) {
    Domain* theDomain = getDomainPtr();
    return endAtDivergedStep(
        *theIntegrator, *theAlgorithm,
        [this, theDomain, dT] {
            theIntegrator->newStep(dT);
            theAlgorithm->solveCurrentStep();
            // The rerun only writes the iterations: the model goes back to the
            // state the restart file holds, its loads too.
            driver_support::revertWithLoads(*theDomain);
            theIntegrator->revertToLastStep();
        },
        [this, dT, smallest](const FailedStep& failed) { tellFailedStep(failed, dT, smallest); });
}

void DirectIntegrationAnalysis::tellFailedStep(const FailedStep& failed, double dT, double smallest) const {
    // The model is back at the last converged step: the failed step began
    // at its time.
    const double from = getDomainPtr()->getcommittedTime();
    const bool variable = smallest > 0.0;
    std::ostringstream step, atSize, end;
    step.precision(10);
    atSize.precision(10);
    end.precision(10);
    step << "the " << (variable ? "variable-step " : "") << "transient run's step " << runStep;
    if (!variable) step << " of " << runStepCount;
    step << ", from t = " << from << " s to " << from + dT << " s (time step " << dT << " s";
    if (splitDepth > 0) step << ", cut in halves from the run's " << runStepSize << " s";
    step << ")";
    // A variable-step run cuts its last step to end at its length, which
    // can take it below the smallest step; it is not cut further either.
    if (variable && dT < smallest * (1.0 - 1e-12))
        atSize << " below the smallest time step, minimum_time_step = " << smallest
               << " s, as the run's last step, cut to end the run at its length";
    else if (variable)
        atSize << " at the smallest time step, minimum_time_step = " << smallest << " s";
    end << "t = " << from << " s";
    Analysis::tellFailedStep(failed,
                             {step.str(), atSize.str(), end.str(), "take a smaller time_step", dT, " s", variable},
                             *theIntegrator);
}

int DirectIntegrationAnalysis::writeInitialConditions(int numSteps) {
    const int res = writeInitialState(*theIntegrator);
    if (res < 0) {
        printStepHeader("Transient Analysis", 0, numSteps);
        std::cerr << "the Integrator failed to commit at " << getDomainPtr()->getCurrentTime() << "\n";
        return -4;
    }
    return res;
}

int DirectIntegrationAnalysis::splitStep(double dT) {
    Domain* theDomain = getDomainPtr();
    // The step went from the committed time by dT: it is taken again from
    // there in two halves, which end where it was to end.
    theDomain->revertToLastCommit();
    theIntegrator->revertToLastStep();
    const double t = theDomain->getCurrentTime();
    std::cerr << "The step from time " << t << " s to " << t + dT << " s (time step " << dT
              << " s) did not converge\n";
    std::cout << "\n" << std::string(76, '#') << "\n"
              << "     Starting Sub-Increment with Time-Step Increment of --> " << dT / 2 << ": two steps from time "
              << t << " s to " << t + dT << " s\n"
              << std::string(76, '#') << "\n\n";
    ++splitDepth;
    const int result = analyze(2, dT / 2);
    --splitDepth;
    return result;
}

int DirectIntegrationAnalysis::analyze(int numSteps, double dT) { return runSteps(numSteps, dT, Loop::Ordinary); }

int DirectIntegrationAnalysis::analyzeSFI(int numSteps, double dT) {
    return runSteps(numSteps, dT, Loop::SolidFluid);
}

int DirectIntegrationAnalysis::runSteps(int numSteps, double dT, Loop loop) {
    Domain* theDomain = getDomainPtr();
    const bool ordinary = loop == Loop::Ordinary;
    theDomain->set_analysis_type(transientAnalysisType);
    theIntegrator->forgetTangent();
    if (ordinary) std::cout << "Simulation starts at time " << theDomain->getcommittedTime() << " * second\n";
    const RunClock clock(*this);

    int result = writeInitialConditions(numSteps);
    if (result < 0) return result;

    for (int i = 1; i <= numSteps; ++i) {
        if (splitDepth == 0) {
            runStep = i;
            runStepCount = numSteps;
            runStepSize = dT;
        }
        // Between steps (the last one committed and written) a run asked to
        // end by a signal ends.
        stop_request::honour();
        if (ordinary) {
            if (stopped) return -3;
            printStepHeader("Transient Analysis", i, numSteps,
                            progress(quantityText("t = ", theDomain->getCurrentTime() + dT, " s")));
            std::cout << "\n";
        }

        int res = step_timers::timed("Domain_Step", [this, dT] { return theModel->newStepDomain(dT); });
        if (res < 0) {
            reportFailure(i, numSteps, " The step's loads could not be applied at time ", true, false);
            return -2;
        }

        if (takeDomainChange() && domainChanged() < 0) {
            reportFailure(i, numSteps, " The changed model could not be numbered at time ", false, false);
            return -1;
        }

        res = step_timers::timed("Integrator_Step", [this, dT] { return theIntegrator->newStep(dT); });
        if (res < 0) {
            reportFailure(i, numSteps, " The step could not be started at time ", true, false);
            return -2;
        }

        res = step_timers::timed("SOE_Solution", [this] { return solveStep(*theAlgorithm); });
        if (res < 0) {
            // Halved down to the smallest step and no further.
            // The line that ends the run says where halving stopped.
            const bool split = driver_support::halvesFailedStep(
                resultsOf(*theIntegrator), theDomain->getcommittedTime(), dT, driver_support::timeStep, false);
            if (!split) {
                if (ordinary) stopped = true;
                return reportAlgorithmFailure(dT);
            }
            // A failure inside the split has written its own report (and the
            // restart file when it did not converge): the run ends with its
            // code, and no later step overwrites it.
            result = splitStep(dT);
            if (result < 0 && (i < numSteps || !ordinary)) return result;
            continue;
        }
        if (i == numSteps && ordinary) noteUnbalanceLeft(*theAlgorithm, *theIntegrator);

        res = step_timers::timed("Output", [this] {
            theIntegrator->commit();
            return theIntegrator->output_step();
        });
        if (res < 0) {
            reportFailure(i, numSteps, " The step could not be committed and written at time ", true, true);
            return -4;
        }
        result = res;
    }
    std::cout << "Simulation ends at time " << theDomain->getcommittedTime() << " * second\n" << "\n";
    return result;
}

// ---- eigen analysis ------------------------------------------------------------

namespace {

// The nodes' modes (`values.size()` of them) in the rows of the result
// file's Eigen_Modes: every DOF of every node, in the domain's node order,
// held and tied DOFs, the pressures and the DOFs without mass among them.
// The basis of a repeated eigenvalue and each mode's sign are fixed there,
// on those rows (fixEigenvectors, the magnitudes as the file's floats hold
// them), so that the rule the results page states holds on the file; then
// the first `kept` modes stay with the nodes. One eigenvalue's modes at a
// time are taken out of the nodes: a mode of its own, or the modes of one
// repeated eigenvalue, beside the nodes' own copy.
void keepModesAsWritten(Domain& domain, const std::vector<double>& values, int kept) {
    const std::size_t count = values.size();
    std::size_t rows = 0;
    NodeIter& counted = domain.getNodes();
    while (Node* node = counted()) rows += static_cast<std::size_t>(std::max(node->getNumberDOF(), 0));
    std::vector<double> modes;
    Vector shape;
    for (std::size_t first = 0; first < count;) {
        std::size_t last = first + 1;
        while (last < count && sameEigenvalue(values[last], values[last - 1])) ++last;
        const std::size_t k = last - first;
        modes.assign(rows * k, 0.0);
        std::size_t row = 0;
        NodeIter& read = domain.getNodes();
        while (Node* node = read()) {
            const int n = node->getNumberDOF();
            if (n <= 0) continue;
            const Matrix& phi = node->getEigenvectors();
            for (std::size_t j = 0; j < k; ++j) {
                const int column = static_cast<int>(first + j);
                if (column >= phi.columnCount()) continue;
                for (int i = 0; i < n && i < phi.rowCount(); ++i) modes[j * rows + row + i] = phi(i, column);
            }
            row += static_cast<std::size_t>(n);
        }
        const std::vector<double> own(values.begin() + static_cast<long>(first), values.begin() + static_cast<long>(last));
        fixEigenvectors(own, modes.data(), rows, true);
        row = 0;
        NodeIter& written = domain.getNodes();
        while (Node* node = written()) {
            const int n = node->getNumberDOF();
            if (n <= 0) continue;
            if (shape.size() != n) shape = Vector(n);
            for (std::size_t j = 0; j < k; ++j) {
                for (int i = 0; i < n; ++i) shape(i) = modes[j * rows + row + static_cast<std::size_t>(i)];
                node->setEigenvector(static_cast<int>(first + j) + 1, shape);
            }
            row += static_cast<std::size_t>(n);
        }
        first = last;
    }
    if (static_cast<int>(count) <= kept) return;
    // The partners beyond those asked for go.
    NodeIter& trimmed = domain.getNodes();
    while (Node* node = trimmed()) {
        const int n = node->getNumberDOF();
        if (n <= 0) continue;
        const Matrix phi = node->getEigenvectors();
        if (node->setNumEigenvectors(kept) != 0) continue;
        if (shape.size() != n) shape = Vector(n);
        for (int j = 0; j < kept && j < phi.columnCount(); ++j) {
            for (int i = 0; i < n && i < phi.rowCount(); ++i) shape(i) = phi(i, j);
            node->setEigenvector(j + 1, shape);
        }
    }
}

// The equation of DOF `dof` of a node's group, or -1 where that DOF has
// none of its own (held, or tied to another node's).
int ownEquation(DOF_Group& group, int dof) {
    const ID& id = group.getID();
    auto* transformed = dynamic_cast<TransformationDOF_Group*>(&group);
    const MP_Constraint* tie = transformed != nullptr ? transformed->getMP_Constraint() : nullptr;
    if (tie == nullptr) return dof < id.size() ? id(dof) : -1;
    // A tied node's equations: its DOFs the tie leaves free, in order, then
    // the retained node's.
    const ID& constrained = tie->getConstrainedDOFs();
    if (constrained.getLocation(dof) >= 0) return -1;
    int reduced = 0;
    for (int d = 0; d < dof; ++d) reduced += constrained.getLocation(d) < 0 ? 1 : 0;
    return reduced < id.size() ? id(reduced) : -1;
}

}  // namespace

// The equations of the DOFs that elements fix from the accelerations of the
// others (Element::condensedInEigenDof) go to the eigen system to be
// condensed out, with the elements they belong to; -1 after a message when
// the system cannot condense them.
int DirectIntegrationAnalysis::condenseForEigen() {
    std::vector<int> equations;
    std::vector<int> tags;
    std::string type;
    FE_EleIter& fes = theModel->getFEs();
    while (FE_Element* fe = fes()) {
        Element* element = fe->getElement();
        const int dof = element != nullptr ? element->condensedInEigenDof() : -1;
        if (dof < 0) continue;
        Node** nodes = element->getNodePtrs();
        for (int a = 0; a < element->getNumExternalNodes(); ++a) {
            DOF_Group* group = nodes[a] != nullptr ? nodes[a]->getDOF_GroupPtr() : nullptr;
            const int equation = group != nullptr ? ownEquation(*group, dof) : -1;
            if (equation >= 0) equations.push_back(equation);
        }
        tags.push_back(element->getTag());
        if (type.empty()) type = element->statementType();
    }
    fes.reset();
    std::sort(equations.begin(), equations.end());
    equations.erase(std::unique(equations.begin(), equations.end()), equations.end());
    std::string owners;
    if (!tags.empty()) {
        std::sort(tags.begin(), tags.end());
        owners = std::string("the pressures of ") + (tags.size() == 1 ? "element " : "elements ");
        for (std::size_t i = 0; i < tags.size() && i < 4; ++i) owners += (i > 0 ? ", " : "") + std::to_string(tags[i]);
        if (tags.size() > 4) owners += ", ... (" + std::to_string(tags.size()) + " elements)";
        owners += " (" + type + ")";
    }
    if (!theEigenSOE->condenseEquations(equations, owners) && !equations.empty()) {
        std::cerr << "the eigen analysis: " << owners << " carry no inertia of their own, and this eigen solver "
                  << "cannot condense them out: no modes computed\n";
        return -1;
    }
    return 0;
}

int DirectIntegrationAnalysis::eigen(int numModes) {
    if (theModel == nullptr || theEigenSOE == nullptr) {
        std::cerr << "WARNING: the eigen analysis has no eigen solver set\n";
        return -1;
    }
    theModel->eigenAnalysis(numModes);
    if (takeDomainChange() && mapForEigen() < 0) {
        std::cerr << "the eigen analysis: the changed model could not be numbered\n";
        return -1;
    }

    step_timers::Scope formTimer("SOE_Form_K");
    theEigenSOE->zeroA();
    theEigenSOE->zeroM();
    bool assembled = true;
    auto check = [&](int res) {
        if (res < 0) {
            std::cerr << "WARNING: the eigen analysis: a matrix could not be added";
            assembled = false;
        }
    };
    // The largest stiffness and mass entries and whose they are: modes that
    // come out not a number are reported with them.
    struct Largest {
        double value = 0.0;
        std::string owner;
        void take(const Matrix& m, const char* kind, int tag) {
            for (int j = 0; j < m.columnCount(); ++j)
                for (int i = 0; i < m.rowCount(); ++i)
                    if (!(std::fabs(m(i, j)) <= value)) {
                        value = std::fabs(m(i, j));
                        owner = std::string(kind) + " " + std::to_string(tag);
                    }
        }
    } stiffness, mass;
    AssemblyWork& work = theModel->getAssemblyWork();
    FE_EleIter& elements = theModel->getFEs();
    FE_Element* ele;
    while ((ele = elements()) != nullptr) {
        ele->zeroTangent(work);
        ele->addKtToTang(1.0, work);
        const Matrix& k = ele->getTangent(nullptr, work);
        stiffness.take(k, "element", ele->getTag());
        check(theEigenSOE->addA(k, ele->getID(), 1.0));
    }
    elements.reset();
    while ((ele = elements()) != nullptr) {
        ele->zeroTangent(work);
        ele->addMtoTang(1.0, work);
        const Matrix& m = ele->getTangent(nullptr, work);
        mass.take(m, "element", ele->getTag());
        check(theEigenSOE->addM(m, ele->getID(), 1.0));
    }
    DOF_GrpIter& groups = theModel->getDOFs();
    DOF_Group* group;
    while ((group = groups()) != nullptr) {
        // A nodal penalty stiffness holds its DOF here as in static and
        // transient runs.
        group->zeroTangent(work);
        group->addKToTang(1.0, work);
        check(theEigenSOE->addA(group->getTangent(nullptr, work), group->getID(), 1.0));
        group->zeroTangent(work);
        group->addMtoTang(1.0, work);
        const Matrix& m = group->getTangent(nullptr, work);
        mass.take(m, "node", group->getNodeTag());
        check(theEigenSOE->addM(m, group->getID(), 1.0));
    }
    // Modes of a partly assembled system would be wrong without a sign.
    if (!assembled) {
        std::cerr << " the stiffness or mass matrix could not be assembled: no modes computed\n";
        return -4;
    }
    formTimer.abandon();
    step_timers::stop("SOE_Form_K");

    if (condenseForEigen() < 0) return -4;
    if (step_timers::timed("SOE_Solve", [&] { return theEigenSOE->solve(numModes); }) < 0) {
        // The solver said why; the statement says that no modes are written.
        // A factorisation that met a vanishing pivot names its node and DOF,
        // as a static run's does.
        if (const EigenSolver* solver = theEigenSOE->getSolver(); solver != nullptr && solver->singularEquation() >= 0)
            reportSingularEquation(*theModel, solver->singularEquation());
        return -4;
    }
    // The matrices are assembled again at every call: the factors the
    // solve kept (the run's largest block) go before the modes are stored
    // and written.
    theEigenSOE->releaseFactors();
    // The modes asked for and those beyond them that share the last one's
    // eigenvalue, whose eigenspace fixes the basis.
    const int found = std::max(numModes, theEigenSOE->foundModes());
    theModel->setNumEigenvectors(found);
    std::vector<double> eigenvalues(static_cast<std::size_t>(found));
    for (int mode = 1; mode <= found; ++mode) {
        eigenvalues[mode - 1] = theEigenSOE->getEigenvalue(mode);
        const Vector& shape = theEigenSOE->getEigenvector(mode);
        bool finite = std::isfinite(eigenvalues[mode - 1]);
        for (int i = 0; i < shape.size() && finite; ++i) finite = std::isfinite(shape(i));
        // A solver that met numbers beyond its range (a mass density of
        // 1e308) answers modes that are not numbers: no mode is kept.
        if (!finite) {
            std::cerr << "WARNING: the eigen analysis: mode " << mode << " came out of the solver "
                      << "as no number (eigenvalue " << eigenvalues[mode - 1] << "): the model's masses or "
                      << "stiffnesses are beyond what the eigen solver can take (the largest mass entry is "
                      << mass.value << (mass.owner.empty() ? "" : ", of " + mass.owner)
                      << "; the largest stiffness entry " << stiffness.value
                      << (stiffness.owner.empty() ? "" : ", of " + stiffness.owner) << ")\n";
            return -4;
        }
        // A stable model's stiffness is positive semi-definite: an
        // eigenvalue below zero (the solver gives rigid-body modes a zero)
        // is no vibration, and no mode is written.
        if (eigenvalues[mode - 1] < 0.0) {
            std::cerr << "the eigen analysis: mode " << mode << " has the eigenvalue " << eigenvalues[mode - 1]
                      << " 1/s^2, below zero: the stiffness is not positive definite at the model's state (a part "
                         "loaded beyond its buckling load, a material softened past its peak, a negative stiffness "
                         "given), so the model has no vibration mode there; no modes computed\n";
            return -4;
        }
        theModel->setEigenvector(mode, shape);
    }
    keepModesAsWritten(*getDomainPtr(), eigenvalues, numModes);
    Vector kept(numModes);
    for (int mode = 0; mode < numModes; ++mode) kept[mode] = eigenvalues[static_cast<std::size_t>(mode)];
    theModel->setEigenvalues(kept);
    return 0;
}

// ---- replacing pieces ----------------------------------------------------------

int DirectIntegrationAnalysis::setEigenSOE(EigenSOE& soe) {
    driver_support::replacePiece(theEigenSOE, soe);
    theEigenSOE->setLinks(*theModel);
    domainStamp = 0;
    return 0;
}

int DirectIntegrationAnalysis::setNumberer(DOF_Numberer& numberer) {
    driver_support::replacePiece(theNumberer, numberer);
    theNumberer->setLinks(*theModel);
    domainStamp = getDomainPtr()->hasDomainChanged();
    if (domainChanged() < 0) {
        std::cerr << "DirectIntegrationAnalysis::setNumberer() - rebuilding the DOF mapping failed\n";
        return -1;
    }
    return 0;
}

int DirectIntegrationAnalysis::setAlgorithm(EquiSolnAlgo& algorithm) {
    driver_support::replacePiece(theAlgorithm, algorithm);
    theAlgorithm->setLinks(*theModel, *theIntegrator, *theSOE);
    if (!takeDomainChange()) {
        if (theAlgorithm->domainChanged() < 0) {
            std::cerr << "DirectIntegrationAnalysis::setAlgorithm() - " << "algorithm::domainChanged() failed";
            return -2;
        }
        return 0;
    }
    if (domainChanged() < 0) {
        std::cerr << "DirectIntegrationAnalysis::setAlgorithm() - " << "domainChanged failed";
        return -1;
    }
    return 0;
}

int DirectIntegrationAnalysis::setIntegrator(TransientIntegrator& integrator) {
    driver_support::replacePiece(theIntegrator, integrator);
    theIntegrator->setLinks(*theModel, *theSOE);
    theHandler->setLinks(*getDomainPtr(), *theModel, integrator);
    theAlgorithm->setLinks(*theModel, integrator, *theSOE);
    const int res = takeDomainChange() ? domainChanged() : theIntegrator->domainChanged();
    if (res < 0) {
        std::cerr << "DirectIntegrationAnalysis::setIntegrator() - the new integrator could not take the model\n";
        return -1;
    }
    return 0;
}

int DirectIntegrationAnalysis::setLinearSOE(LinearSOE& soe) {
    driver_support::replacePiece(theSOE, soe);
    theIntegrator->setLinks(*theModel, *theSOE);
    theAlgorithm->setLinks(*theModel, *theIntegrator, *theSOE);
    domainStamp = getDomainPtr()->hasDomainChanged();
    if (domainChanged() < 0) {
        std::cerr << "DirectIntegrationAnalysis::setLinearSOE() - sizing the new system failed\n";
        return -1;
    }
    return 0;
}

int DirectIntegrationAnalysis::setConvergenceTest(ConvergenceTest& test) {
    driver_support::replacePiece(theTest, test);
    theAlgorithm->setConvergenceTest(theTest);
    return 0;
}

// ---- adaptive step size --------------------------------------------------------

double VariableTimeStepDirectIntegrationAnalysis::determineDt(double dT, double dtMin, double dtMax, int Jd,
                                                              ConvergenceTest* test) {
    int n = test != nullptr ? test->getNumTests() : 1;
    if (n < 1) n = 1;
    const double dtNew = static_cast<double>(Jd) / n * dT;
    // The floor is the minimum itself: a step there that fails ends the run.
    if (dtNew < dtMin) return dtMin;
    return std::min(dtMax, dtNew);
}

double VariableTimeStepDirectIntegrationAnalysis::shrinkDt(double dT, double dtMin) {
    const double dtNew = dT / 2;
    if (dtNew < dtMin) return dtMin;
    return dtNew;
}

void VariableTimeStepDirectIntegrationAnalysis::printAdaptiveStepHeader(int step, const std::string& progress) {
    std::cout << "\nTransient Analysis: [" << std::right << std::setw(5) << step << "] " << progress << "\n";
}

int VariableTimeStepDirectIntegrationAnalysis::analyze(int numSteps, double dT, double dtMin, double dtMax,
                                                       int Jd) {
    const char* prefix = "Error: simulate using variable transient algorithm: ";
    Domain* theDomain = getDomainPtr();
    EquiSolnAlgo* algorithm = getAlgorithm();
    TransientIntegrator* integrator = getIntegrator();
    ConvergenceTest* test = algorithm->getConvergenceTest();
    if (!(dT > 0.0)) {
        std::cerr << prefix << "the initial step size " << dT << " is not above 0\n";
        return -2;
    }

    theDomain->set_analysis_type(transientAnalysisType);
    const RunClock clock(*this);
    if (int res = writeInitialConditions(numSteps); res < 0) return res;

    const double totalTime = numSteps * dT;
    // Each step's progress line: the step (a step tried again at a smaller
    // size keeps its number), the time it goes to, the time the run ends at
    // and the wall time so far.
    const std::string endText = quantityText(" of ", theDomain->getcommittedTime() + totalTime, " s");
    double elapsed = 0.0;
    int step = 0;
    int converged = 0;
    // The elapsed time is summed step by step: a run whose steps add up to
    // its length up to the rounding of that sum (ten steps of 0.04 s fall
    // 5.6e-17 s short of 0.4 s) has reached its end.
    while (!round_off::reaches(elapsed, totalTime)) {
        stop_request::honour();
        ++step;
        // The run's length is the total time: a step that would pass it (the
        // steps grew on the way) is cut to land on it, so that the run ends
        // where the script says and reads no record past that time.
        if (round_off::beyond(elapsed + dT, totalTime)) dT = totalTime - elapsed;
        printAdaptiveStepHeader(converged + 1,
                                progress(quantityText("t = ", theDomain->getcommittedTime() + dT, " s") + endText));
        if (checkDomainChange() != 0) {
            std::cerr << prefix << "the changed model could not be numbered\n";
            return -1;
        }
        int code = 0;
        if (integrator->newStep(dT) < 0) {
            code = -2;
        } else if (solveStep(*algorithm) < 0) {
            code = -3;
        } else if (integrator->commit() < 0) {
            code = -4;
        } else if (integrator->output_step() < 0) {
            reportFailure(step, numSteps, " The step could not be committed and written at time ", true, true);
            return -4;
        }

        if (code == 0) {
            ++converged;
            elapsed += dT;
            dT = determineDt(dT, dtMin, dtMax, Jd, test);
            continue;
        }

        // A step the model refused is not tried again smaller: the run ends
        // at it, as a run of fixed steps does.
        if (step_refusal::noted()) return endAtDivergedStep(*integrator, *algorithm, [] {});
        // A step that failed at the smallest size, or at a size that halving
        // can no longer make positive, ends the run.
        const bool smallest = dT <= dtMin || !(dT > 0.0);
        if (smallest && code == -3) {
            // Its iterations are told as a fixed step's are (where the model
            // is farthest from balance, what failed, what to change), before
            // the model goes back to the last converged step.
            runStep = converged + 1;
            return reportAlgorithmFailure(dT, dtMin);
        }
        theDomain->revertToLastCommit();
        integrator->revertToLastStep();
        if (smallest) {
            std::cerr << prefix << "the step from time " << theDomain->getCurrentTime()
                      << " failed at the smallest time step, minimum_time_step = " << dtMin
                      << " s; the run ends there (give a smaller minimum_time_step to cut the step further)\n";
            driver_support::revertWithLoads(*theDomain);
            ResultOutput* results = resultsOf(*integrator);
            saveLastConverged(results);
            if (results != nullptr) results->noteFailedRun();
            return code;
        }
        dT = shrinkDt(dT, dtMin);
    }
    return 0;
}
