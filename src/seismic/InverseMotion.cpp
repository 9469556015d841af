#include "seismic/InverseMotion.h"

#include <hdf5.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>

#include "analysis/AnalysisModel.h"
#include "analysis/DOF_Group.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/IncrementalIntegrator.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/TiedDofs.h"
#include "domain/patterns/DRMLayerCheck.h"
#include "domain/patterns/ImposedMotionSP.h"
#include "domain/HDF5Digest.h"
#include "domain/GuardedFileDriver.h"
#include "domain/HDF5Handle.h"
#include "domain/HDF5Storage.h"
#include "domain/patterns/NumberFile.h"
#include "numerics/TextFile.h"
#include "numerics/Vector.h"

namespace {

constexpr int transientAnalysisType = 2;
const char* const targetHead = "Error: (generate domain reduction method motion file from inversed motion)";

// Adjoint step kinds as the analysis model's hook receives them.
constexpr int lastKind = 1, middleKind = 0;

// A word of a file of targets, with its line.
struct Word {
    std::string text;
    text_file::LineNumber line;
};

// The words of the file of targets `file` (`what` it is, "target nodes",
// and the statement's `parameter` that names it), read line by line
// (whatever ends the lines), each with its line for the messages that name
// a target; a folder, a device, a file the user may not read and one of no
// text are named, not read. False after the message where it cannot be
// opened or read.
bool targetWords(const std::string& file, const char* what, const char* parameter, std::vector<Word>& words) {
    text_file::TextFile in(file);
    if (!in.refusal().empty()) {
        std::cerr << targetHead << " the " << what << " file: " << in.refusal() << "; nothing is computed.\n";
        return false;
    }
    if (!in.isOpen()) {
        std::cerr << targetHead << " could not open the " << what << " file " << file << ": give " << parameter
                  << " a file that exists; nothing is computed.\n";
        return false;
    }
    for (std::string text; in.next(text);) {
        std::istringstream line(text);
        for (std::string word; line >> word;) words.push_back({word, in.lineNumber()});
    }
    if (const std::string problem = in.readError(); !problem.empty()) {
        std::cerr << targetHead << " the " << what << " file: " << problem << "; nothing is computed.\n";
        return false;
    }
    return true;
}

}  // namespace

double RowTable::largestMagnitude() const {
    double m = 0.0;
    for (const double v : values) m = std::max(m, std::fabs(v));
    return m;
}

double RowTable::sumOfSquares() const {
    double s = 0.0;
    for (const double v : values) s += v * v;
    return s;
}

InverseMotion::InverseMotion(Domain& theDomain, ConstraintHandler& handler, DOF_Numberer& numberer,
                             AnalysisModel& model, EquiSolnAlgo& algorithm, LinearSOE& soe,
                             TransientIntegrator& integrator, TransientIntegrator& adjointIntegrator,
                             ConvergenceTest* test, std::string targetNodesFile, std::string targetMotionsFile,
                             double timeStep, double tolerance, int iterations)
    : DirectIntegrationAnalysis(theDomain, handler, numberer, model, algorithm, soe, integrator, test),
      theAdjointIntegrator(&adjointIntegrator), target_nodes_filename(std::move(targetNodesFile)),
      target_motions_filename(std::move(targetMotionsFile)), time_step(timeStep),
      objective_functional_tolerance(tolerance), maximum_iterations(iterations) {
    adjointIntegrator.setLinks(model, soe);
    algorithm.setLinks(model, integrator, adjointIntegrator, soe);
    // The first step numbers the DOFs and sizes the system for this
    // analysis, whatever another driver of the stage did before.
    domainStamp = -1;
}

// ---- DOF mapping ---------------------------------------------------------------

int InverseMotion::domainChanged() {
    AnalysisModel& model = *getAnalysisModelPtr();
    int res = rebuildDOFMapping("InverseMotion", *getConstraintHandlerPtr(), *getDOF_NumbererPtr(), model,
                                *getLinearSOEptr(), *getIntegrator(), *getAlgorithm());
    if (res == 0 && theAdjointIntegrator->domainChanged() < 0) {
        std::cerr << "InverseMotion::domainChanged() - Adjoint Integrator::domainChanged() failed";
        res = -4;
    }
    if (res == 0) findDRMGroups();
    model.releaseGraphs();
    return res;
}

bool InverseMotion::stampCheck() { return !takeDomainChange() || domainChanged() >= 0; }

void InverseMotion::findDRMGroups() {
    drmGroups.clear();
    DOF_GrpIter& groups = getAnalysisModelPtr()->getDOFs();
    while (DOF_Group* group = groups()) {
        const auto k = std::find(DRMNodes.begin(), DRMNodes.end(), group->getNodeTag());
        if (k != DRMNodes.end()) drmGroups.emplace_back(group, static_cast<int>(k - DRMNodes.begin()));
    }
}

int InverseMotion::initialize() {
    std::cerr << "InverseMotion::initialize(void)\n";
    if (!stampCheck()) {
        std::cerr << "InverseMotion::initialize() - domainChanged() failed\n";
        return -1;
    }
    if (getIntegrator()->initialize() < 0) {
        std::cerr << "InverseMotion::initialize() - integrator initialize() failed\n";
        return -2;
    }
    getIntegrator()->commit();
    if (theAdjointIntegrator->initialize() < 0) {
        std::cerr << "InverseMotion::initialize() - theAdjointIntegrator initialize() failed\n";
        return -2;
    }
    theAdjointIntegrator->commit();
    std::cerr << "InverseMotion::initialize(void) 2\n";
    return 0;
}

void InverseMotion::linkAdjoint() {
    theAdjointIntegrator->setLinks(*getAnalysisModelPtr(), *getLinearSOEptr());
    getAlgorithm()->setLinks(*getAnalysisModelPtr(), *getIntegrator(), *theAdjointIntegrator, *getLinearSOEptr());
}

int InverseMotion::setAlgorithm(EquiSolnAlgo& algorithm) {
    // Linked first, so that the renumbering the replacement may run finds
    // the adjoint integrator in place.
    algorithm.setLinks(*getAnalysisModelPtr(), *getIntegrator(), *theAdjointIntegrator, *getLinearSOEptr());
    const int res = DirectIntegrationAnalysis::setAlgorithm(algorithm);
    linkAdjoint();
    return res;
}

int InverseMotion::setIntegrator(TransientIntegrator& integrator) {
    const int res = DirectIntegrationAnalysis::setIntegrator(integrator);
    linkAdjoint();
    return res;
}

int InverseMotion::setLinearSOE(LinearSOE& soe) {
    // The adjoint integrator sizes itself on the new system when the
    // replacement renumbers.
    theAdjointIntegrator->setLinks(*getAnalysisModelPtr(), soe);
    const int res = DirectIntegrationAnalysis::setLinearSOE(soe);
    linkAdjoint();
    return res;
}

int InverseMotion::setAdjointIntegrator(TransientIntegrator& integrator) {
    theAdjointIntegrator = &integrator;
    linkAdjoint();
    const int res = takeDomainChange() ? domainChanged() : integrator.domainChanged();
    if (res < 0) {
        std::cerr << "InverseMotion::setAdjointIntegrator() - the new adjoint integrator could not take the model\n";
        return -1;
    }
    integrator.setTargetDOFs(target_nodes, target_dofs);
    return 0;
}

void InverseMotion::reportStepFailure(int step, int numSteps, const char* text, bool headerToError) {
    std::ostream& header = headerToError ? std::cerr : std::cout;
    header << "\nInverseMotion Analysis: [" << std::right << std::setw(5) << step << "/" << std::left
           << std::setw(5) << numSteps << "] " << std::right;
    std::cerr << text << getDomainPtr()->getCurrentTime() << "\n";
}

// ---- forward runs --------------------------------------------------------------

int InverseMotion::forwardVESKSimulation(const RowTable& forces, int numSteps, double dt) {
    Domain* domain = getDomainPtr();
    AnalysisModel* model = getAnalysisModelPtr();
    TransientIntegrator* integrator = getIntegrator();
    domain->set_analysis_type(transientAnalysisType);
    if (numSteps < 1) return 0;
    const int rows = 3 * numDRMNodes;
    if (stepLoad.size() != rows) stepLoad = Vector(rows);
    standsAtForces = false;
    int c = 0;
    for (int j = 0; j < numSteps; ++j) {
        for (int r = 0; r < rows; ++r) stepLoad[r] = forces(r, j);
        if (model->newForwardStepDomain(stepLoad, dt, j == 0 ? 1 : 0) < 0) {
            reportStepFailure(j + 1, numSteps, " AnalysisModel failed at time ", false);
            domain->revertToLastCommit();
            return -2;
        }
        if (!stampCheck()) {
            reportStepFailure(j + 1, numSteps, " Domain change failed ", false);
            return -1;
        }
        // Every run starts from the integrator's zero state, and the nodes
        // count their input energy from 0 with it: otherwise it would add up
        // the work of every trial run of the search, and the state the
        // search leaves would carry a count that depends on how many runs
        // the search took.
        if (j == 0) {
            integrator->revertToStart();
            NodeIter& nodes = domain->getNodes();
            while (Node* node = nodes()) node->restartInputEnergy();
        }
        if (integrator->newStep(dt) < 0) {
            reportStepFailure(j + 1, numSteps, " Integrator failed at time ", false);
            domain->revertToLastCommit();
            return -2;
        }
        applyTrialDRMForces(forces, j);
        if (getAlgorithm()->solveCurrentStep() < 0) {
            reportStepFailure(j + 1, numSteps, " Algorithm failed at time ", false);
            domain->revertToLastCommit();
            return -3;
        }
        c = integrator->commit();
        getStepTrialDisp(j);
        if (c < 0) {
            reportStepFailure(j + 1, numSteps, " Integrator failed at time ", false);
            domain->revertToLastCommit();
            integrator->revertToLastStep();
            return -4;
        }
    }
    standsAtForces = &forces == &DRMForces;
    return c;
}

void InverseMotion::applyTrialDRMForces(const RowTable& forces, int column) {
    Domain* domain = getDomainPtr();
    Vector load(3);
    for (int k = 0; k < numDRMNodes; ++k) {
        Node* node = domain->getNode(DRMNodes[k]);
        if (node == nullptr) continue;
        for (int d = 0; d < 3; ++d) {
            load(d) = forces(3 * k + d, column);
            if (std::isnan(load(d)))
                std::cerr << "WARNING: the inverse motion's trial DRM force at node " << DRMNodes[k] << " along "
                          << (d == 0 ? "ux" : d == 1 ? "uy" : "uz")
                          << " is not a number: the search has diverged; check the target motions (their size, "
                             "their unit) and time_step\n";
        }
        node->addUnbalancedLoad(load, 1.0);
    }
}

void InverseMotion::getStepTrialDisp(int step) {
    Domain* domain = getDomainPtr();
    for (int k = 0; k < numTargetDOFs; ++k) {
        Node* node = domain->getNode(target_nodes[k]);
        if (node == nullptr) continue;
        const Vector& u = node->getTrialDisp();
        if (target_dofs[k] < u.size()) trialDisp(k, step) = u(target_dofs[k]);
    }
}

double InverseMotion::getObjectiveFunctional() const {
    double sum = 0.0;
    for (std::size_t i = 0; i < targetDisp.values.size(); ++i) {
        const double e = targetDisp.values[i] - trialDisp.values[i];
        sum += e * e;
    }
    return 0.5 * time_step * sum;
}

double InverseMotion::getDisplacementError() const {
    double misfit = 0.0;
    for (std::size_t i = 0; i < targetDisp.values.size(); ++i) {
        const double e = targetDisp.values[i] - trialDisp.values[i];
        misfit += e * e;
    }
    const double norm = targetDisp.sumOfSquares();
    return norm > 0.0 ? 100.0 * misfit / norm : 0.0;
}

// ---- adjoint sweep -------------------------------------------------------------

void InverseMotion::calculateBd() {
    for (std::size_t i = 0; i < Bd.values.size(); ++i) Bd.values[i] = trialDisp.values[i] - targetDisp.values[i];
}

int InverseMotion::solveAdjointProblem(int numSteps, double dt) {
    calculateBd();
    if (numSteps < 1) return 0;
    Domain* domain = getDomainPtr();
    AnalysisModel* model = getAnalysisModelPtr();
    EquiSolnAlgo* algorithm = getAlgorithm();
    adjointLoad.assign(numTargetDOFs, 0.0);
    Vector load(numTargetDOFs);
    for (int s = numSteps; s >= 1; --s) {
        for (int k = 0; k < numTargetDOFs; ++k) load(k) = adjointLoad[k] = Bd(k, s - 1);
        // Every step before the last is swept as a middle step, the first
        // one included: the gradient of the forces of step 1 is then the
        // adjoint variable of that step like that of every other step.
        const int kind = s == numSteps ? lastKind : middleKind;
        if (model->newAdjointStepDomain(load, dt, kind) < 0) {
            reportStepFailure(s, numSteps, " theAnalysisModel failed at time ", false);
            domain->revertToLastCommit();
            return -2;
        }
        if (!stampCheck()) {
            reportStepFailure(s, numSteps, " Domain change failed ", true);
            return -1;
        }
        theAdjointIntegrator->setBdVector(adjointLoad);
        int r;
        if (kind == lastKind) {
            theAdjointIntegrator->lastStep(dt);
            r = theAdjointIntegrator->formAdjointRHSLastStep(dt);
        } else {
            theAdjointIntegrator->middleStep(dt);
            r = theAdjointIntegrator->formAdjointRHSMiddleStep(dt);
        }
        if (r < 0) {
            reportStepFailure(s, numSteps, " Adjoint Integrator failed at time ", true);
            domain->revertToLastCommit();
            return -2;
        }
        r = kind == lastKind ? algorithm->solveLastAdjointStep() : algorithm->solveMiddleAdjointStep();
        if (r < 0) {
            reportStepFailure(s, numSteps, " Adjoint Algorithm failed at time ", true);
            domain->revertToLastCommit();
            return -3;
        }
        getObjFuncGradient(s - 1);
    }
    return 0;
}

int InverseMotion::getObjFuncGradient(int step) {
    for (int r = 0; r < 3 * numDRMNodes; ++r) objFuncGradient(r, step) = 0.0;
    for (const auto& [group, k] : drmGroups)
        for (int d = 0; d < 3; ++d) objFuncGradient(3 * k + d, step) = theAdjointIntegrator->getDOFLambda(group, d);
    return 0;
}

// ---- optimisation --------------------------------------------------------------

int InverseMotion::getSearchDirection(int iteration) {
    const RowTable& G = objFuncGradient;
    const double previous = previousGradient.sumOfSquares();
    const bool steepest = iteration % 5 == 0 || !(previous > 0.0);
    const double beta = steepest ? 0.0 : G.sumOfSquares() / previous;
    for (std::size_t i = 0; i < G.values.size(); ++i)
        searchDirection.values[i] = beta * previousSearchDirection.values[i] - G.values[i];
    return 0;
}

namespace {

// to = from / (largest absolute entry of from); all zero when from is.
void normalise(const RowTable& from, RowTable& to) {
    const double m = from.largestMagnitude();
    for (std::size_t i = 0; i < from.values.size(); ++i) to.values[i] = m > 0.0 ? from.values[i] / m : 0.0;
}

// to = base + a * direction.
void along(const RowTable& base, double a, const RowTable& direction, RowTable& to) {
    for (std::size_t i = 0; i < base.values.size(); ++i) to.values[i] = base.values[i] + a * direction.values[i];
}

}  // namespace

int InverseMotion::findBestSearchLength() {
    const RowTable& F = DRMForces;
    const RowTable& D = normalizedSearchDirection;
    const double h = 1e-4 * F.largestMagnitude() / D.largestMagnitude();
    // Without a scale for the differences the step length stays.
    if (!(h > 0.0) || !std::isfinite(h)) return 0;
    double a = searchLength;
    auto objectiveAt = [&](double length, double& J) {
        along(F, length, D, trialForcesCentre);
        const int r = forwardVESKSimulation(trialForcesCentre, numTimeSteps, time_step);
        J = getObjectiveFunctional();
        return r;
    };
    for (int pass = 1; pass <= 3; ++pass) {
        if (int r = objectiveAt(a + h, objectivePlus); r < 0) return r;
        if (int r = objectiveAt(a - h, objectiveMinus); r < 0) return r;
        if (int r = objectiveAt(a, objectiveCentre); r < 0) return r;
        const double d1 = (objectivePlus - objectiveMinus) / (2.0 * h);
        const double d2 = (objectivePlus + objectiveMinus - 2.0 * objectiveCentre) / (h * h);
        const double next = std::fabs(a - d1 / d2);
        // A curvature that is not positive, or differences that are not
        // numbers, give no better step length than the one we have.
        if (!std::isfinite(d1) || !std::isfinite(d2) || !(d2 > 0.0) || !std::isfinite(next)) break;
        const double rel = 100.0 * std::fabs((next - a) / (a + zeroThreshold));
        a = next;
        if (!(rel > 1e-5)) break;
    }
    searchLength = a;
    return 0;
}

int InverseMotion::iterativeOptimization() {
    const std::ios::fmtflags flags = std::cout.flags();
    const std::streamsize precision = std::cout.precision();
    auto printLines = [&]() {
        std::cout << std::scientific << std::setprecision(6) << "    Objective Functional = " << objectiveFunctional
                  << " (Tolerance = " << objective_functional_tolerance << ")\n";
        std::cout << std::fixed << std::setprecision(2)
                  << "    Displacement Error at Targets = " << getDisplacementError()
                  << "% (100 sum e^2 / sum u0^2 over the targets' steps: 0.01 % is a root-mean-square misfit of 1 % "
                     "of the target's)\n";
        std::cout.flags(flags);
        std::cout.precision(precision);
    };
    auto fail = [](const char* what) {
        std::cerr << "\nERROR!!! Inverse Motion - " << what << ": the optimisation stops and no DRM forces are written.\n";
        return -1;
    };
    auto notANumber = [&]() {
        return !std::isfinite(objectiveFunctional) ? fail("the objective functional is not a finite number") : 0;
    };

    if (checkTargetDOFs() < 0) return -1;
    std::cout << "\nInverse Motion - Optimization Iteration Starts" << "\n " << "\nOptimization Iteration: "
              << std::setw(4) << 1 << " of " << maximum_iterations << "\n";
    objectiveFunctional = getObjectiveFunctional();
    objective_functional_tolerance *= objectiveFunctional;
    printLines();
    if (notANumber() < 0) return -1;
    if (solveAdjointProblem(numTimeSteps, time_step) < 0) return fail("the adjoint analysis failed");
    for (std::size_t i = 0; i < objFuncGradient.values.size(); ++i)
        searchDirection.values[i] = -objFuncGradient.values[i];
    normalise(searchDirection, normalizedSearchDirection);
    searchLength = 1000.0;
    int i = 1;
    bool vanished = false;
    while (objectiveFunctional > objective_functional_tolerance) {
        if (maximum_iterations <= i) break;
        if (objFuncGradient.largestMagnitude() == 0.0) {
            vanished = true;
            break;
        }
        ++i;
        std::cout << "\nOptimization Iteration: " << std::setw(5) << i << " of " << maximum_iterations << "\n";
        along(DRMForces, searchLength, normalizedSearchDirection, DRMForces);
        previousGradient.values = objFuncGradient.values;
        previousSearchDirection.values = searchDirection.values;
        if (forwardVESKSimulation(DRMForces, numTimeSteps, time_step) < 0) return fail("the forward analysis failed");
        objectiveFunctional = getObjectiveFunctional();
        printLines();
        if (notANumber() < 0) return -1;
        if (objective_functional_tolerance > objectiveFunctional) break;
        if (solveAdjointProblem(numTimeSteps, time_step) < 0) return fail("the adjoint analysis failed");
        getSearchDirection(i);
        normalise(searchDirection, normalizedSearchDirection);
        if (findBestSearchLength() < 0) return fail("a forward analysis of the line search failed");
    }
    // A search that meets its tolerance on the iteration that also reaches
    // maximum_iterations tells the iteration count.
    if (vanished)
        std::cout << "\nThe gradient of the objective functional vanishes: the DRM forces cannot be improved further.";
    else if (maximum_iterations <= i)
        std::cout << "\nMaximum number of iterations is reached.";
    else
        std::cout << "\nTolerance of the Objective Functional is reached. SUCCESS!";
    std::cout << "\n";
    // The model is left where a run of the forces written brings it, as a
    // replay of the file from rest would: a search stopped on its iteration
    // count after a line search stands at the last of its trial forces, and
    // one stopped before its first forward run has not run at all. One more
    // run of the forces found puts it there (and the displacements kept at
    // the targets back to those of the objective printed last).
    if (!standsAtForces) {
        if (i > 1)
            std::cout << "One more forward run of the DRM forces found leaves the model where they bring it (the "
                         "search's last runs were trials of its line search).\n";
        if (forwardVESKSimulation(DRMForces, numTimeSteps, time_step) < 0)
            return fail("the forward analysis of the forces found failed");
    }
    return 0;
}

// ---- targets -------------------------------------------------------------------

int InverseMotion::setTargetNodesMotions() {
    // Each target motion file is read once, however often the list names
    // it: a FIFO named twice (or beside a link to it) would wait for ever
    // for a second writer.
    const number_file::ReadingOnce once;
    // A word that is no node tag ends nothing silently: it is named.
    std::vector<Word> words;
    if (!targetWords(target_nodes_filename, "target nodes", "target_nodes_filename", words)) return -1;
    const std::string fileNamed = "the target nodes file \"" + target_nodes_filename + "\"";
    const char* const layout = "each line holds a node tag and its DOF (ux, uy or uz)";
    if (words.empty()) {
        std::cerr << targetHead << " " << fileNamed << " holds no target: " << layout << "; nothing is computed.\n";
        return -1;
    }
    // The targets whose DOF is none of ux, uy and uz are left out, each told
    // by its line, and the file's once, after them.
    struct Unknown {
        text_file::LineNumber line;
        int tag;
        std::string dof;
    };
    std::vector<Unknown> unknown;
    std::string unrecognized;
    for (std::size_t w = 0; w < words.size(); w += 2) {
        const Word& tagWord = words[w];
        int tag = 0;
        const char* const begin = tagWord.text.data() + (tagWord.text[0] == '+' ? 1 : 0);
        const char* const end = tagWord.text.data() + tagWord.text.size();
        const auto [stop, error] = std::from_chars(begin, end, tag);
        if (error != std::errc{} || stop != end || begin == end) {
            std::cerr << targetHead << " file \"" << target_nodes_filename << "\", line " << tagWord.line << ": \""
                      << tagWord.text << "\" is not a node tag (a whole number), where " << layout
                      << "; nothing is computed.\n";
            return -1;
        }
        if (w + 1 == words.size()) {
            std::cerr << targetHead << " file \"" << target_nodes_filename << "\", line " << tagWord.line
                      << ": node " << tag << " has no DOF after it, where " << layout << "; nothing is computed.\n";
            return -1;
        }
        const std::string& name = words[w + 1].text;
        const int code = name == "ux" ? 0 : name == "uy" ? 1 : name == "uz" ? 2 : -1;
        if (code < 0) {
            unrecognized += "DOF of target node # " + std::to_string(tag) + " unrecognized!!!\n";
            unknown.push_back({tagWord.line, tag, name});
            continue;
        }
        target_nodes.push_back(tag);
        target_dofs.push_back(code);
        target_lines.push_back(tagWord.line);
    }
    if (!unknown.empty()) {
        std::cerr << unrecognized;
        std::ostringstream said;
        said << "WARNING: (generate domain reduction method motion file from inversed motion) " << fileNamed
             << " gives " << (unknown.size() == 1 ? "a target" : std::to_string(unknown.size()) + " targets")
             << " a DOF that is none of ux, uy and uz (";
        const std::size_t shown = std::min<std::size_t>(unknown.size(), 3);
        for (std::size_t k = 0; k < shown; ++k)
            said << (k > 0 ? ", " : "") << "line " << unknown[k].line << ": node " << unknown[k].tag << " \""
                 << unknown[k].dof << "\"";
        if (unknown.size() > shown)
            said << ", and " << unknown.size() - shown << " more";
        said << "): " << (unknown.size() == 1 ? "it is" : "they are")
             << " left out, and the search runs without " << (unknown.size() == 1 ? "it" : "them")
             << ". Write ux, uy or uz (in lower case) after each node tag of a target.\n";
        std::cerr << said.str();
    }
    numTargetDOFs = static_cast<int>(target_nodes.size());

    Vector tags(numTargetDOFs), codes(numTargetDOFs);
    for (int i = 0; i < numTargetDOFs; ++i) {
        tags(i) = target_nodes[i];
        codes(i) = target_dofs[i];
    }
    getAnalysisModelPtr()->setTargetNodeDOFDomain(tags, codes);
    theAdjointIntegrator->setTargetDOFs(target_nodes, target_dofs);

    // Each word of the list is a motion file's name.
    std::vector<Word> names;
    if (!targetWords(target_motions_filename, "target motions", "target_motions_filename", names)) return -1;
    for (const Word& name : names) target_motion_files.push_back(name.text);
    if (numTargetDOFs != static_cast<int>(target_motion_files.size())) {
        std::cerr << targetHead << " the target nodes file \"" << target_nodes_filename << "\" names "
                  << numTargetDOFs << " DOFs and the target motions file \"" << target_motions_filename << "\" "
                  << target_motion_files.size() << " motion files";
        // A comment is no name of a file: the list holds names alone.
        for (std::size_t n = 0; n < target_motion_files.size(); ++n)
            if (target_motion_files[n].front() == '/' && target_motion_files[n].size() > 1 &&
                (target_motion_files[n][1] == '/' || target_motion_files[n][1] == '*')) {
                std::cerr << " (line " << names[n].line << " holds \"" << target_motion_files[n]
                          << "\", which begins a comment: the file holds the motion files' names alone, each word "
                             "one)";
                break;
            }
        std::cerr << ": give one motion file for each DOF; nothing is computed.\n";
        return -1;
    }
    for (int i = 0; i < numTargetDOFs; ++i) {
        // Opened to find out, a FIFO would wait for its writer: a file not
        // there is told here, anything else by its reader below.
        std::error_code absent;
        if (!std::filesystem::exists(target_motion_files[i], absent) &&
            text_file::accessRefusal(target_motion_files[i]).empty()) {
            std::cerr << targetHead << " could not open the target motion file " << target_motion_files[i]
                      << ", which the target motions file names: give a file that exists; nothing is computed.\n";
            return -1;
        }
        // One reading of the file serves its checks and its targets (and a
        // file the list names again, or a link to it, the other targets).
        const number_file::Reading reading = number_file::read(target_motion_files[i]);
        const number_file::Result& read = *reading;
        // Times written beside the displacements would be taken for targets.
        if (number_file::TimeColumns found; number_file::holdsTimeColumn(read, &found)) {
            std::cerr << targetHead << " the target motion file \"" << target_motion_files[i] << "\" holds "
                      << (found.columns == 2 ? "(time, value) pairs" : "a column of times beside its values")
                      << ": each of its " << found.lines << " lines" << number_file::headLineNote(found) << " holds "
                      << (found.columns == 2 ? std::string("two") : std::to_string(found.columns))
                      << " numbers, the first growing from line to line. A target motion file "
                         "holds the wanted displacements alone, one for the end of each step of time_step = "
                      << time_step << " s: it would take the file's "
                      << static_cast<long long>(found.lines) * found.columns + (found.headLine != 0 ? 1 : 0)
                      << " numbers for displacements, its times among them. Give the displacements alone (the "
                         "second column); nothing is computed.\n";
            return -1;
        }
        // A count line above the targets would be read as the first.
        number_file::LineNumber line = 0;
        long long count = 0;
        if (number_file::countLineAboveValues(read, line, count))
            std::cerr << "WARNING: (generate domain reduction method motion file from inversed motion) line " << line
                      << " of the target motion file \"" << target_motion_files[i] << "\" holds " << count
                      << " alone, the count of the " << count << " numbers below it: it is read as the first of "
                      << count + 1 << " targets (" << count << " at the end of the first step of time_step = "
                      << time_step << " s), and each number below it a step later. If it is a count, delete the line."
                      << std::endl;
        // A word that is not a number is named with its line rather than
        // ending the targets there.
        if (!number_file::report(read, target_motion_files[i], targetHead, targetHead)) return -1;
        std::vector<double> values = read.values;
        numTimeSteps = static_cast<int>(values.size());
        if (i > 0 && values.size() != target_motions[0].size()) {
            std::cerr << targetHead << " the target motion file " << target_motion_files[i] << " holds "
                      << values.size() << " values where " << target_motion_files[0] << " holds "
                      << target_motions[0].size()
                      << ": give every target one value for each step; nothing is computed.\n";
            return -1;
        }
        target_motions.push_back(std::move(values));
    }
    targetDisp.assign(numTargetDOFs, numTimeSteps);
    for (int i = 0; i < numTargetDOFs; ++i)
        for (int j = 0; j < numTimeSteps; ++j) targetDisp(i, j) = target_motions[i][j];
    trialDisp.assign(numTargetDOFs, numTimeSteps);
    Bd.assign(numTargetDOFs, numTimeSteps);
    return 0;
}

int InverseMotion::checkTargetDOFs() {
    Domain& domain = *getDomainPtr();
    // What holds or moves each DOF: the imposed motions of the load
    // patterns, single point constraints (which hold a total value) and
    // supports (fix, which holds a DOF where it is).
    std::map<TiedDofs::Dof, std::string> held;
    SP_ConstraintIter& constraints = domain.getDomainAndLoadPatternSPs();
    while (SP_Constraint* sp = constraints()) {
        const char* by = dynamic_cast<ImposedMotionSP*>(sp) != nullptr ? "an imposed motion prescribes"
                         : sp->prescribesTotalValue()                   ? "a single point constraint holds"
                                                                        : "a support (fix) holds";
        held.emplace(TiedDofs::Dof{sp->getNodeTag(), sp->getDOF_Number()}, by);
    }
    const TiedDofs ties(domain);
    const char* const names[] = {"ux", "uy", "uz"};
    for (int k = 0; k < numTargetDOFs; ++k) {
        const int tag = target_nodes[k], dof = target_dofs[k];
        std::ostringstream why;
        const char* after = ": ";
        const Node* node = domain.getNode(tag);
        if (node == nullptr) {
            why << "node " << tag << " is not a node of the model";
        } else if (dof >= node->getNumberDOF()) {
            why << "node " << tag << " has " << node->getNumberDOF() << " DOFs, none of them " << names[dof];
        } else {
            const TiedDofs::Dof target{tag, dof};
            auto holder = held.find(target);
            TiedDofs::Dof through = target;
            if (const int set = ties.setOf(target); holder == held.end() && set >= 0)
                for (const TiedDofs::Dof& d : ties.sets()[set])
                    if (holder = held.find(d); holder != held.end()) {
                        through = d;
                        break;
                    }
            if (holder == held.end()) continue;
            after = ", a held DOF: ";
            if (through == target) {
                why << holder->second << " it";
            } else {
                why << "it is tied (add constraint equal_dof) to ";
                if (through.dof < 3)
                    why << names[through.dof];
                else
                    why << "DOF " << through.dof + 1;
                why << " of node " << through.node << ", which " << holder->second;
            }
            why << ", so that no DRM force moves it and the search cannot bring it to its target motion. Target a "
                   "free DOF";
        }
        std::cerr << targetHead << " line " << target_lines[k] << " of the target nodes file " << target_nodes_filename
                  << " targets " << names[dof] << " of node " << tag << after << why.str() << "; nothing is computed.\n";
        return -1;
    }
    return 0;
}

// ---- the DRM file --------------------------------------------------------------

namespace {

int drmNodesFailure(const std::string& file, const std::string& reason = "") {
    std::cerr << targetHead << " could not read \"DRM Nodes\" of the DRM file " << file
              << (reason.empty() ? std::string() : " (" + reason + ")")
              << ": give the DRM file of the model's layer; nothing is computed.\n";
    H5Eprint2(H5E_DEFAULT, stderr);
    return -1;
}

}  // namespace

int InverseMotion::getDRMNodesfromHDF5(const std::string& hdf5_file) {
    QuietHDF5 quiet;
    HDF5Handle file(openHdf5File(hdf5_file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    if (!file.valid()) {
        std::cerr << targetHead << " the DRM file: " << hdf5FileRefusal(hdf5_file)
                  << "; give the DRM file of the model's layer; nothing is computed.\n";
        return -1;
    }
    // The file's structure read whole first: no two datasets in the same bytes.
    std::string object;
    if (const std::string why = hdf5_storage::firstUnreadableOf(file, object, {"DRM Nodes", "DRM Forces", "Time"});
        !why.empty()) {
        std::cerr << targetHead << " " << object << " of the DRM file " << hdf5_file << " " << why
                  << "; nothing is computed.\n";
        return -1;
    }
    HDF5Handle dataset(hdf5_storage::openDataset(file, "DRM Nodes"), H5Dclose);
    if (!dataset.valid()) return drmNodesFailure(hdf5_file, libraryReason());
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    if (!space.valid()) return drmNodesFailure(hdf5_file);
    const int rank = H5Sget_simple_extent_ndims(space);
    hsize_t dims[2] = {0, 1};
    if (rank < 1 || rank > 2 || H5Sget_simple_extent_dims(space, dims, nullptr) < 0 || (rank == 2 && dims[1] != 1)) {
        std::cerr << targetHead << " \"DRM Nodes\" of " << hdf5_file
                  << " must be a one-dimensional list of node tags; nothing is computed.\n";
        return -1;
    }
    if (const std::string why = hdf5_storage::fault(dataset); !why.empty()) {
        std::cerr << targetHead << " \"DRM Nodes\" of " << hdf5_file << " " << why << "; nothing is computed.\n";
        return -1;
    }
    if (!datasetWritten(dataset)) {
        std::cerr << targetHead << " \"DRM Nodes\" of " << hdf5_file
                  << " declares more node tags than the file holds (it was never written in full); nothing is "
                     "computed.\n";
        return -1;
    }
    std::vector<int> tags(dims[0]);
    if (dims[0] > 0) {
        const hsize_t count = dims[0];
        HDF5Handle memory(H5Screate_simple(1, &count, nullptr), H5Sclose);
        hdf5_storage::Reading reading(dataset);
        if (!memory.valid() || H5Dread(dataset, H5T_NATIVE_INT, memory, space, H5P_DEFAULT, tags.data()) < 0)
            return drmNodesFailure(hdf5_file, reading.reason());
    }
    // The forces found are applied by the DRM force load, which reads the
    // layer's elements too: a file that lists one twice is refused there.
    if (const std::string repeated = drmRepeatedTagIn(file, "Elements"); !repeated.empty()) {
        std::cerr << targetHead << " \"Elements\" of " << hdf5_file << " " << repeated
                  << ": each DRM element is listed once (listed twice, its forces would be added twice: the DRM "
                     "force load that applies the forces found refuses the file); nothing is computed.\n";
        return -1;
    }
    if (!file.reset()) return drmNodesFailure(hdf5_file);
    if (const std::string repeated = drmRepeatedTag(tags, "node"); !repeated.empty()) {
        std::cerr << targetHead << " \"DRM Nodes\" of " << hdf5_file << " " << repeated
                  << ": each DRM node is listed once; nothing is computed.\n";
        return -1;
    }

    numDRMNodes = static_cast<int>(tags.size());
    DRMNodes = std::move(tags);
    Vector nodes(numDRMNodes);
    for (int k = 0; k < numDRMNodes; ++k) nodes(k) = DRMNodes[k];
    getAnalysisModelPtr()->setDRMNodeDomain(nodes);
    for (RowTable* t : {&objFuncGradient, &searchDirection, &normalizedSearchDirection, &DRMForces,
                        &previousGradient, &previousSearchDirection, &trialForcesCentre})
        t->assign(3 * numDRMNodes, numTimeSteps);
    // Column j acts during step j, which ends at (j + 1) dt: the force
    // pattern that replays the file applies at the end of each step the
    // column stored at that time.
    timeVector.resize(numTimeSteps);
    for (int j = 0; j < numTimeSteps; ++j) timeVector[j] = static_cast<double>(j + 1) * time_step;
    return 0;
}

void InverseMotion::tellForcesSaved() { std::cout << "\nInverse Motion - DRM Forces Saved in HDF5 File!" << "\n "; }

int InverseMotion::writeOutputtoHDF5(const std::string& hdf5_file, const std::string& path) {
    QuietHDF5 quiet;
    const int rows = 3 * numDRMNodes;
    std::vector<double> forces(static_cast<std::size_t>(rows) * numTimeSteps);
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < numTimeSteps; ++j) {
            const double f = DRMForces(r, j);
            forces[static_cast<std::size_t>(r) * numTimeSteps + j] = std::fabs(f) < zeroThreshold ? 0.0 : f;
        }

    // A write that failed in the file's own structures is its damage, which
    // its reads passed over: said so, in words, in place of the library's
    // report (which the other failures print).
    std::string damage;
    auto noteDamage = [&] {
        if (const LibraryFailure f = libraryFailure(); damage.empty() && f.source == FailureSource::file)
            damage = structureRefusesWrites(hdf5_file, f.reason);
    };
    auto failed = [&](const char* what) {
        std::cerr << targetHead << " " << what << " " << hdf5_file << (damage.empty() ? "" : ": " + damage) << "\n";
        if (damage.empty()) H5Eprint2(H5E_DEFAULT, stderr);
        return -1;
    };
    const std::string& writing = path.empty() ? hdf5_file : path;
    FileRoomReturn unused(writing);
    HDF5Handle access(guardedFileAccess(), H5Pclose);
    HDF5Handle file(openHdf5File(writing.c_str(), H5F_ACC_RDWR, access), H5Fclose);
    if (!file.valid()) {
        if (const std::string why = text_file::whyUnreadable(hdf5_file); !why.empty()) {
            std::cerr << targetHead << " could not open the DRM file: " << why << "\n";
            return -1;
        }
        return failed("could not open the DRM file");
    }
    // The file is another program's: no write may fail half-way on a full disk.
    const double values = (static_cast<double>(rows) + 1.0) * static_cast<double>(numTimeSteps);
    const double bytes = values * sizeof(double) * (1.0 + 1.0 / 64.0) + 64.0 * 1024.0;
    if (!reserveFileRoom(file, bytes))
        return failed(("the disk cannot take the forces: " + roomShortage(hdf5_file, bytes) + "; they were for").c_str());
    unused.arm();
    bool written = true;
    std::vector<const char*> created;
    {
        const hsize_t forceDims[2] = {static_cast<hsize_t>(rows), static_cast<hsize_t>(numTimeSteps)};
        const hsize_t timeDims[1] = {static_cast<hsize_t>(numTimeSteps)};
        struct Output {
            const char* name;
            int rank;
            const hsize_t* dims;
            const double* data;
        } const outputs[] = {{"DRM Forces", 2, forceDims, forces.data()}, {"Time", 1, timeDims, timeVector.data()}};
        for (const Output& o : outputs) {
            HDF5Handle space(H5Screate_simple(o.rank, o.dims, nullptr), H5Sclose);
            // Checksummed: a chunk damaged on disk is refused when the file is read.
            const HDF5Handle creation = checksummedCreation(o.rank, o.dims);
            HDF5Handle set(space.valid() && creation.valid()
                               ? H5Dcreate2(file, o.name, H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, creation, H5P_DEFAULT)
                               : H5I_INVALID_HID,
                           H5Dclose);
            if (!set.valid()) {
                noteDamage();
                written = false;
                break;
            }
            created.push_back(o.name);
            const bool empty = o.dims[0] == 0 || (o.rank == 2 && o.dims[1] == 0);
            ContentDigest digest;
            digest.add(o.data, 0, static_cast<std::size_t>(o.dims[0] * (o.rank == 2 ? o.dims[1] : 1)));
            if ((!empty && H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, o.data) < 0) ||
                !digest.writeTo(set) || !set.reset()) {
                noteDamage();
                written = false;
                break;
            }
        }
    }
    if (written && H5Fflush(file, H5F_SCOPE_LOCAL) < 0) {
        noteDamage();
        written = false;
    }
    if (!written) {
        // No half-written result stays in the file.
        for (const char* name : created) H5Ldelete(file, name, H5P_DEFAULT);
        file.reset();
        return failed("could not write \"DRM Forces\" and \"Time\" into");
    }
    if (!file.reset()) {
        noteDamage();
        return failed("could not close");
    }
    // Written into a copy of the file, the forces are saved once the copy
    // takes the file's place: its writer tells it then.
    if (path.empty()) tellForcesSaved();
    return 0;
}
