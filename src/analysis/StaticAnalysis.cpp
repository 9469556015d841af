#include "analysis/StaticAnalysis.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/ConvergenceTest.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/DOF_Graph.h"
#include "analysis/DOF_Group.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/DriverSupport.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/FE_Element.h"
#include "analysis/IncrementalIntegrator.h"
#include "analysis/StaticIntegrators.h"
#include "numerics/StepTimers.h"
#include "numerics/StopRequest.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "domain/Element.h"
#include "domain/DofNames.h"
#include "domain/StepRefusal.h"
#include "output/ResultOutput.h"
#include "numerics/LinearSOE.h"
#include "numerics/Parallel.h"
#include "numerics/LinearSOESolver.h"
#include "numerics/Vector.h"

namespace {

constexpr int staticAnalysisType = 1;
constexpr double pi = 3.14159265358979323846;

// Where two motions of the model from one state (in the system's
// equations) part: in some kind of DOF (translations, rotations, pore
// pressures, the pore fluid's displacements) they differ by more than
// apartShare of the larger of the two in that kind. Two states that one
// convergence test accepted at one load differ by what its tolerance
// leaves, far less; an equilibrium of another branch differs by about as
// much as the motion itself. The DOF of the largest difference of such a
// kind is named.
constexpr double apartShare = 0.1;
// Nor where they differ by less than a picometre (a picoradian, a
// micropascal in SI units): a model the step moves by round-off alone.
constexpr double apartFloor = 1e-12;
struct Apart {
    bool apart = false;
    int node = 0, index = 0;  // the node, and the DOF's index at it
    std::string dof;
    double first = 0.0, second = 0.0;  // the two motions there
};
// With wholeTurns, two rotations that differ by whole turns are alike: a
// node's rotation is its elements' only modulo a turn.
Apart whereApart(AnalysisModel& model, const Vector& first, const Vector& second, bool wholeTurns = false) {
    Apart found;
    if (first.size() != second.size()) return found;
    struct Kind {
        double difference = 0.0, scale = 0.0;
        int node = 0, index = 0;
        std::string dof;
        double a = 0.0, b = 0.0;
    } kinds[5];
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) {
        const ID& id = group->getID();
        Node* node = group->getNode();
        const int count = node != nullptr ? node->getNumberDOF() : id.size();
        for (int i = 0; i < id.size(); ++i) {
            const int e = id(i);
            if (e < 0 || e >= first.size()) continue;
            const char* name = nodeDofName(i, count);
            const int kind = name == nullptr ? 4 : name[0] == 'u' ? 0 : name[0] == 'r' ? 1 : name[0] == 'p' ? 2 : 3;
            Kind& k = kinds[kind];
            // The scale of a kind holds the state the step began from too: a
            // step that moves the model by round-off (1e-20 m) is told apart
            // from nothing by its motions' differences alone.
            const double committed = node != nullptr && i < node->getNumberDOF() ? node->getDisp()(i) : 0.0;
            k.scale = std::max({k.scale, std::fabs(first(e)), std::fabs(second(e)), std::fabs(committed)});
            const double difference = kind == 1 && wholeTurns ? std::fabs(std::remainder(first(e) - second(e), 2.0 * pi))
                                                               : std::fabs(first(e) - second(e));
            if (difference > k.difference) {
                k.difference = difference;
                k.node = group->getNodeTag();
                k.index = i;
                k.dof = name != nullptr ? name : "DOF " + std::to_string(i + 1);
                k.a = first(e);
                k.b = second(e);
            }
        }
    }
    // A kind the step moves by round-off alone (1e-20 m where the load
    // moves nothing that way) tells nothing: its motions are compared only
    // where they reach a 1e-12 share of the largest kind's.
    double largest = 0.0;
    for (const Kind& k : kinds) largest = std::max(largest, k.scale);
    double share = 0.0;
    for (const Kind& k : kinds)
        if (k.scale > 1e-12 * largest && k.difference > std::max(apartShare * k.scale, apartFloor) &&
            k.difference / k.scale > share) {
            share = k.difference / k.scale;
            found = {true, k.node, k.index, k.dof, k.a, k.b};
        }
    return found;
}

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
    driver_support::deletePieces(theAnalysisModel, theIntegrator, theAlgorithm, theSOE, theTest);
}

void StaticAnalysis::saveLastConverged(ResultOutput* results) {
    auto* control = dynamic_cast<ReferenceLoadIntegrator*>(theIntegrator);
    const PathTravel path = control != nullptr ? control->travel() : PathTravel{};
    if (!path.known()) {
        Analysis::saveLastConverged(results);
        return;
    }
    const restart_trailer::SchemeHistory history = driver_support::schemeHistoryOf(path);
    driver_support::saveModel(*getDomainPtr(), results, nullptr, &history);
}

int StaticAnalysis::domainChanged() {
    const int res = rebuildDOFMapping("StaticAnalysis", *theConstraintHandler, *theDOF_Numberer, *theAnalysisModel,
                                      *theSOE, *theIntegrator, *theAlgorithm);
    theAnalysisModel->releaseGraphs();
    return res;
}

int StaticAnalysis::initialize() {
    if (takeDomainChange() && domainChanged() < 0) {
        std::cerr << "StaticAnalysis::initialize() - domainChanged() failed\n";
        return -1;
    }
    return initializeIntegrator("StaticAnalysis", *theIntegrator);
}

void StaticAnalysis::printStepHeader(int step, int numSteps, bool lineEnd, const std::string& progress) const {
    std::cout << "\nStatic Analysis: [" << std::right << std::setw(5) << step << "/" << std::left << std::setw(5)
              << numSteps << "] " << progress;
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
    if (!step_refusal::noted() && !offPathStep.found) {
        const std::streamsize kept = std::cerr.precision(10);
        // Under load control the step's end is known; displacement control
        // and arc length solve for it, and the failed iterations' last try
        // is no load factor the model reached.
        if (theIntegrator->getClassTag() == LoadControl::classTag)
            std::cerr << "The Algorithm failed at load factor " << theDomain->getCurrentTime() << "\n";
        else
            std::cerr << "The Algorithm failed at load factor " << theDomain->getcommittedTime()
                      << ", where the step began (" << (theIntegrator->getClassTag() == ArcLength::classTag
                                                            ? "arc length" : "displacement control")
                      << " solves for the load factor of the step's end)\n";
        std::cerr.precision(kept);
    }
    return endAtDivergedStep(
        *theIntegrator, *theAlgorithm,
        [this, theDomain] {
            theIntegrator->newStep();
            theAlgorithm->solveCurrentStep();
            // The rerun only writes the iterations: the model goes back to the
            // state the restart file holds, its loads too.
            driver_support::revertWithLoads(*theDomain);
            theIntegrator->revertToLastStep();
        },
        [this, theDomain](const FailedStep& failed) {
            // The model is back at the last converged step, where the
            // failed step began.
            const double from = theDomain->getCurrentTime();
            const bool loadControl = theIntegrator->getClassTag() == LoadControl::classTag;
            const bool arcLength = theIntegrator->getClassTag() == ArcLength::classTag;
            std::ostringstream step, end;
            step.precision(10);
            end.precision(10);
            step << "the static run's step " << runStep << " of " << runStepCount << ", from load factor " << from;
            if (loadControl) {
                const double increment = theIntegrator->getDeltaLambda();
                step << " to " << from + increment << " (load factor increment " << increment;
                if (splitDepth > 0) step << ", cut in halves from the run's " << runIncrement;
                step << ")";
            }
            end << "load factor " << from;
            Analysis::tellFailedStep(failed,
                                     {step.str(), "", end.str(),
                                      loadControl ? "take a smaller load factor increment (define load factor "
                                                    "increment ...)"
                                      : arcLength ? "take a smaller arc_length (define static integrator "
                                                    "arclength_control with arc_length = ...)"
                                                  : "take a smaller increment (define static integrator "
                                                    "displacement_control using ... increment ...)",
                                      loadControl ? theIntegrator->getDeltaLambda() : 0.0, "", false, loadControl,
                                      arcLength ? "arc length" : "displacement control"},
                                     *theIntegrator);
        },
        true);
}

double StaticAnalysis::movedAlongLoad() const {
    const auto* control = dynamic_cast<const LoadControl*>(theIntegrator);
    const Vector& load = theAlgorithm->stepLoad();
    if (control == nullptr || load.size() == 0 || load.size() != control->stepIncrement().size()) return 0.0;
    return load ^ control->stepIncrement();
}

bool StaticAnalysis::endsRun(int step, int numSteps) const {
    return step == numSteps && (splitDepth == 0 || halvesEndRun);
}

bool StaticAnalysis::tangentMayChange() {
    if (materialYieldOf(*getDomainPtr()) != MaterialYield::cannot) return true;
    ElementIter& elements = getDomainPtr()->getElements();
    while (Element* element = elements())
        if (element->followsLargeDisplacements()) return true;
    return false;
}

std::string StaticAnalysis::judgeConvergedState(bool* slower, bool definitenessOnly) {
    const auto* control = dynamic_cast<const LoadControl*>(theIntegrator);
    LinearSOESolver* solver = theSOE->getSolver();
    if (control == nullptr || solver == nullptr) return "";
    const Vector& load = theAlgorithm->stepLoad();
    const Vector& motion = control->stepIncrement();
    const int n = theSOE->getNumEqn();
    if (n == 0 || load.size() != n || motion.size() != n) return "";
    // The work of the step's load increment along the motion it made, and
    // along the motion the tangent of the state reached gives for that
    // load, B0 . K^-1 B0: on a stable branch of the path the model's
    // flexibility along its load varies smoothly, and the step's motion is
    // about what the tangent at either end gives (the flexibility of a
    // column past its buckling load, which rises with its sway, gives at
    // least the motion its post-buckling branch makes). A step that jumped
    // past a limit point crossed the states of falling load between two
    // branches, far softer than the branch it reached.
    const double along = load ^ motion;
    double flexible = 0.0;
    bool lost = false;
    if (theIntegrator->formTangent(0) < 0) return "";
    if (theSOE->setB(load) < 0) return "";
    if (theSOE->solve() < 0) {
        // A tangent singular at the state reached: the step ended at a
        // limit point, where the tangent has lost a stiffness it had.
        lost = theSOE->getSingularEquation() >= 0;
        theSOE->setSingularEquation(-1);
    } else {
        lost = solver->lastPastReference();
        flexible = load ^ theSOE->getX();
    }
    if (lost)
        return "the tangent stiffness at the state it reached was no longer positive definite, as it was where the "
               "run began";
    if (definitenessOnly) return "";
    // A step that moved the model far less than both its start's tangent
    // and its end's give went past the states between to a state of its
    // own (a column near its buckling load, nearly singular sideways,
    // folded over by full Newton increments where its path sways), as a
    // path that stiffens or softens does not: its motion lies between what
    // its two tangents give.
    const double started = theAlgorithm->stepIterations().firstWork;
    std::ostringstream evidence;
    evidence.precision(3);
    if (along > 0.0 && slowRatio * along < flexible && slowRatio * along < started) {
        if (slower != nullptr) *slower = true;
        evidence << "the step moved the model along its load " << along / flexible
                 << " times as far as the tangent stiffness at the state it reached gives for that load, and "
                 << along / started << " times as far as the one where it began gives: far less than either";
        return evidence.str();
    }
    if (along > 0.0 && !(along > jumpRatio * flexible)) return "";
    if (along > 0.0)
        evidence << "the step moved the model along its load " << along / flexible
                 << " times as far as the tangent stiffness at the state it reached gives for that load: the states "
                    "it crossed were far softer than those of the branch it reached";
    else
        evidence << "the step moved the model against its load, which no state of a stable path does";
    return evidence.str();
}

Analysis::UnseenTurn StaticAnalysis::turnPastChord() {
    // A quarter turn: the most a turn of an element's end against its chord
    // is read as from its sine.
    constexpr double quarterTurn = 1.5707963267948966;
    UnseenTurn found;
    double most = quarterTurn;
    ElementIter& elements = getDomainPtr()->getElements();
    while (Element* element = elements()) {
        if (!element->followsLargeDisplacements() || element->getNumExternalNodes() != 2) continue;
        Node** ends = element->getNodePtrs();
        if (ends == nullptr || ends[0] == nullptr || ends[1] == nullptr) continue;
        // Nodes of three translations and three rotations, named so.
        bool rotates = true;
        for (int k = 0; k < 2 && rotates; ++k) {
            const int count = ends[k]->getNumberDOF();
            rotates = count >= 6;
            for (int i = 0; i < 6 && rotates; ++i) {
                const char* name = nodeDofName(i, count);
                rotates = name != nullptr && name[0] == (i < 3 ? 'u' : 'r');
            }
        }
        if (!rotates) continue;
        // The chord where the step began and where it ended, and the angle
        // between them.
        const Vector& at0 = ends[0]->getCrds();
        const Vector& at1 = ends[1]->getCrds();
        double before[3], after[3];
        for (int a = 0; a < 3; ++a) {
            const double span = a < at0.size() && a < at1.size() ? at1(a) - at0(a) : 0.0;
            before[a] = span + ends[1]->getDisp()(a) - ends[0]->getDisp()(a);
            after[a] = span + ends[1]->getTrialDisp()(a) - ends[0]->getTrialDisp()(a);
        }
        const double cross[3] = {before[1] * after[2] - before[2] * after[1], before[2] * after[0] - before[0] * after[2],
                                 before[0] * after[1] - before[1] * after[0]};
        const double chord = std::atan2(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]),
                                        before[0] * after[0] + before[1] * after[1] + before[2] * after[2]);
        for (int k = 0; k < 2; ++k) {
            const Vector& now = ends[k]->getTrialDisp();
            const Vector& then = ends[k]->getDisp();
            const double turn = std::sqrt((now(3) - then(3)) * (now(3) - then(3)) + (now(4) - then(4)) * (now(4) - then(4)) +
                                          (now(5) - then(5)) * (now(5) - then(5)));
            if (std::fabs(turn - chord) > most) {
                most = std::fabs(turn - chord);
                found = {true, ends[k]->getTag(), element->getTag(), ends[0]->getTag(), ends[1]->getTag(), turn, chord};
            }
        }
    }
    return found;
}

// Each free translation of the model: its node, its DOF's place at the node,
// its DOF's name and its equation.
template <class Visit>
void StaticAnalysis::eachTranslation(const Visit& visit) {
    const int n = theSOE->getNumEqn();
    DOF_GrpIter& groups = theAnalysisModel->getDOFs();
    while (DOF_Group* group = groups()) {
        Node* node = group->getNode();
        if (node == nullptr) continue;
        const ID& id = group->getID();
        const int count = node->getNumberDOF();
        for (int i = 0; i < id.size() && i < count; ++i) {
            const int e = id(i);
            const char* name = nodeDofName(i, count);
            if (e < 0 || e >= n || name == nullptr || name[0] != 'u') continue;
            visit(*node, i, name, e);
        }
    }
}

// Each free translation of the model: its node, its DOF's name, its
// equation, and its committed motion since the run began.
template <class Visit>
void StaticAnalysis::eachTranslationSinceRun(const Visit& visit) {
    const Node* last = nullptr;
    const Vector* begun = nullptr;
    eachTranslation([&](Node& node, int i, const char* name, int e) {
        if (&node != last) {
            last = &node;
            const auto found = runStartIndex.find(&node);
            begun = found != runStartIndex.end() ? &runStartDisplacements[found->second].second : nullptr;
        }
        visit(node, name, e, node.getDisp()(i) - (begun != nullptr && i < begun->size() ? (*begun)(i) : 0.0));
    });
}

void StaticAnalysis::keepNearCommitted() {
    const double at = getDomainPtr()->getcommittedTime();
    if (!nearCommitted.any || std::fabs(at) > std::fabs(nearCommitted.most)) nearCommitted.most = at;
    nearCommitted.any = true;
    const double most = nearCommitted.most;
    if (nearCommitted.kept && std::fabs(most - nearCommitted.load) <= 5e-3 * std::fabs(most)) return;
    if (std::fabs(most - at) > 5e-3 * std::fabs(most)) {
        nearCommitted.kept = false;
        return;
    }
    double largest = 0.0;
    eachTranslationSinceRun([&](const Node&, const char*, int, double before) {
        largest = std::max(largest, std::fabs(before));
    });
    nearCommitted.kept = true;
    nearCommitted.load = at;
    nearCommitted.largest = largest;
}

Analysis::PathTrace StaticAnalysis::tracePath(double from, double to, Vector* motion, TraceRestart* restart,
                                               bool resume) {
    PathTrace trace;
    auto* control = dynamic_cast<LoadControl*>(theIntegrator);
    LinearSOESolver* solver = theSOE->getSolver();
    Domain* theDomain = getDomainPtr();
    const int n = theSOE->getNumEqn();
    if (control == nullptr || solver == nullptr || theTest == nullptr || !(to != from) || n == 0) return trace;
    // What the pieces print, their iterations and failures, is not the
    // run's: the user asked for none of it.
    const parallel::QuietConsole quiet;
    // A relative test's references live with the model: the run's next
    // step is held to the run's own.
    double* references = theDomain->lastStepReferences();
    const double keptReferences[3] = {references[0], references[1], references[2]};
    const bool refusedBefore = step_refusal::noted();
    std::unique_ptr<ConvergenceTest> test(theTest->getCopy(theTest->getMaxNumTests()));
    NewtonRaphson newton(*test);
    newton.setLinks(*theAnalysisModel, *theIntegrator, *theSOE);
    driver_support::revertWithLoads(*theDomain);
    theIntegrator->revertToLastStep();
    // A failed step's trace reads what the materials tell of their elastic
    // range where the step began and at each state of the path its pieces'
    // iterations reach (a perfectly plastic bar yields through within a
    // piece past its last elastic state, and its iterations may come back
    // below its yield stress). A converged step's trace reads it too: a step
    // refused as off the path is told what its smaller steps showed.
    // A failed step's trace (no motion asked) also keeps where its states
    // came near their most load, for the displacement control it names.
    const bool failedStep = motion == nullptr;
    const bool budgeted = failedStep && diagnosisLeft >= 0;
    long mostConverged = 5;
    trace.yield = materialYieldOf(*theDomain);
    newton.onEachState([&] {
        if (trace.yield != MaterialYield::yielded && newton.lastStateOnPath())
            trace.yield |= materialYieldOf(*theDomain);
    });

    trace.pieces = tracePieces;
    trace.size = (to - from) / tracePieces;
    trace.finest = trace.size;
    // The pieces still to take, the next last: the step's eight, and the
    // pieces a piece is cut into where it is taken again.
    // A piece keeps the jumps of the pieces it was cut from: a jump that
    // stays as the pieces shrink (`jumps` of two or more) is one across
    // states of falling load, where a sharp bend of the path is followed
    // smoothly by the smaller pieces.
    using Piece = TracePiece;
    std::vector<Piece> pending;
    for (int k = tracePieces; k >= 1; --k)
        pending.push_back({k == 1 ? from : from + (k - 1) * trace.size, k == tracePieces ? to : from + k * trace.size, 0});
    // The one of the step's eight pieces a load factor lies in, as the
    // lines name it.
    const auto stepPiece = [&](double a, double b, double& pieceFrom, double& pieceTo) {
        const double middle = 0.5 * (a + b);
        int k = static_cast<int>(std::floor((middle - from) / trace.size));
        k = std::clamp(k, 0, tracePieces - 1);
        pieceFrom = k == 0 ? from : from + k * trace.size;
        pieceTo = k == tracePieces - 1 ? to : from + (k + 1) * trace.size;
    };
    // A limit of the path in `piece`, whose cut pieces jumped: the step's
    // piece that holds it, and the smallest piece that jumped.
    const auto limitIn = [&](const Piece& piece) {
        trace.found = PathTrace::Found::limit;
        stepPiece(piece.from, piece.to, trace.from, trace.to);
        trace.jumpFrom = piece.jumpFrom;
        trace.jumpTo = piece.jumpTo;
    };
    // The trial state at the start of the piece being taken, to take it
    // again from there in smaller pieces.
    std::vector<std::pair<Node*, Vector>> start;
    const auto keepStart = [&] {
        start.clear();
        NodeIter& nodes = theDomain->getNodes();
        while (Node* node = nodes()) start.emplace_back(node, node->getTrialDisp());
    };
    const auto backToStart = [&](double at) {
        control->newSubStepTo(at);
        for (auto& [node, disp] : start) node->setTrialDisp(disp);
        theAnalysisModel->updateDomain();
    };
    Vector total(n), load(n);
    // A failed step's trace keeps, at the step's start and at each
    // converged piece's end, its load factor and the largest translation of
    // the model since the run began (the committed state plus the pieces'
    // motion), for the displacement control it names.
    std::vector<std::pair<double, double>> pieceEnds;
    // The run's committed state kept as within a two-hundredth of the most
    // it carried, ahead of the step's start: the run's own steps may go on
    // along a plateau for metres before the step that fails.
    if (failedStep && nearCommitted.kept) pieceEnds.emplace_back(nearCommitted.load, nearCommitted.largest);
    const auto largestTranslation = [&] {
        double largest = 0.0;
        // The committed motion since the run began; the pieces' motion,
        // total, adds to it.
        eachTranslationSinceRun([&](const Node&, const char*, int e, double before) {
            largest = std::max(largest, std::fabs(before + total(e)));
        });
        return largest;
    };
    // The motion the tangent at the current piece's start gives for a load
    // increment of the pattern (K^-1 B): a piece that moves the model against
    // it, or against the one of its end, turned back across the path (a
    // column's iterations swinging through to its sway against its lateral
    // load), however far along its load it moved.
    Vector startPrediction;
    // Whether the system holds, factorised, the tangent at the state the
    // next piece starts from, formed there by the trace: the piece's first
    // iteration solves with it (a load increment leaves the state as it
    // is, but where it moves driven DOFs), and a large model is spared a
    // factorisation a piece.
    const bool keepsState = !theAnalysisModel->drivesPlainDOFs();
    bool tangentAtStart = false;
    // That tangent, formed, factorised and solved as an iteration of the
    // pieces is, gives the time bound of a failed step's account the time
    // of one before the first piece is taken.
    if (budgeted) accountClock.traceBegins();
    double reached = from;
    int taken = 0;
    const long leftAtStart = diagnosisLeft;
    // Where a failed step's trace stands at each piece's start while every
    // piece before was taken as a trace of the step under a test that
    // allows more takes it (TraceRestart): each converged, or did not
    // converge within the iterations the pieces' own pace gives (`brief`
    // below, no more than the run's maximum), which that trace gives too.
    // Whether every piece so far was taken alike (a trace that goes on from
    // the one kept was taken alike up to it): the trace of a run whose test
    // and account allow more takes the same pieces (PathTrace::alike).
    const bool keepsRestart = budgeted && restart != nullptr && !resume;
    if (keepsRestart) restart->held = false;
    bool takenAlike = budgeted && restart != nullptr;
    const auto keepRestart = [&] {
        TraceRestart& r = *restart;
        r.pending = pending;
        r.trace = trace;
        r.displacements.resize(static_cast<std::size_t>(theDomain->getNumNodes()));
        std::size_t at = 0;
        NodeIter& nodes = theDomain->getNodes();
        while (Node* node = nodes()) {
            if (at == r.displacements.size()) r.displacements.emplace_back();
            r.displacements[at++] = node->getTrialDisp();
        }
        r.displacements.resize(at);
        std::copy(references, references + 3, r.references);
        r.total = total;
        r.load = load;
        r.startPrediction = startPrediction;
        r.pieceEnds = pieceEnds;
        r.reached = reached;
        r.mostConverged = mostConverged;
        r.taken = taken;
        r.tangentAtStart = tangentAtStart;
        r.spent = leftAtStart - diagnosisLeft;
        r.clockIterations = accountClock.traceCount();
        r.seconds = accountClock.traceSeconds();
        r.held = true;
    };
    if (resume && restart != nullptr && restart->held) {
        // Back where the kept trace stood: the nodes' trial displacements at
        // the load factor it had reached (the elements' states follow), the
        // tangent there formed and factorised again where its first piece
        // was to start from it, and what the pieces before spent counted.
        const TraceRestart& r = *restart;
        control->newSubStepTo(r.reached);
        std::size_t at = 0;
        NodeIter& nodes = theDomain->getNodes();
        while (Node* node = nodes())
            if (at < r.displacements.size()) node->setTrialDisp(r.displacements[at++]);
        theAnalysisModel->updateDomain();
        std::copy(r.references, r.references + 3, references);
        pending = r.pending;
        trace = r.trace;
        total = r.total;
        load = r.load;
        startPrediction = r.startPrediction;
        pieceEnds = r.pieceEnds;
        reached = r.reached;
        mostConverged = r.mostConverged;
        taken = r.taken;
        tangentAtStart = false;
        if (r.tangentAtStart) {
            tangentAtStart = theIntegrator->formTangent(0) >= 0 && theSOE->setB(load) >= 0 && theSOE->solve() >= 0;
            theSOE->setSingularEquation(-1);
        }
        diagnosisLeft = std::max(0L, diagnosisLeft - r.spent);
        accountClock.traceResumes(r.seconds, r.clockIterations);
    } else {
        if (control->newSubStepTo(pending.back().to) >= 0 && theIntegrator->formUnbalance() >= 0) {
            const Vector firstLoad = theSOE->getB();
            if (theIntegrator->formTangent(0) >= 0 && theSOE->setB(firstLoad) >= 0 && theSOE->solve() >= 0) {
                startPrediction = theSOE->getX();
                tangentAtStart = keepsState && !solver->lastPastReference();
                if (budgeted) accountClock.traceTook(1);
            }
            theSOE->setSingularEquation(-1);
        }
        if (failedStep) pieceEnds.emplace_back(reached, largestTranslation());
    }
    bool done = false;
    while (!pending.empty() && !done) {
        if (keepsRestart && takenAlike && taken > 0) keepRestart();
        const Piece piece = pending.back();
        pending.pop_back();
        const bool cuttable = piece.level < traceCuts && taken + traceCutPieces <= traceBudget;
        if (cuttable) keepStart();
        ++taken;
        // Cuts a piece that jumped, or whose end tells a limit, into
        // traceCutPieces pieces taken from its start: a sharp bend of the
        // path (a column's sway near its buckling load) is followed by
        // pieces small against it, which a jump across states of falling
        // load is not.
        const auto cut = [&](bool jumped) {
            tangentAtStart = false;
            backToStart(piece.from);
            const double size = (piece.to - piece.from) / traceCutPieces;
            for (int k = traceCutPieces; k >= 1; --k)
                pending.push_back({piece.from + (k - 1) * size, k == traceCutPieces ? piece.to : piece.from + k * size,
                                   piece.level + 1, piece.jumps + (jumped ? 1 : 0),
                                   jumped ? piece.from : piece.jumpFrom, jumped ? piece.to : piece.jumpTo});
            trace.finest = std::min(trace.finest, size);
            double pieceFrom = 0.0, pieceTo = 0.0;
            stepPiece(piece.from, piece.to, pieceFrom, pieceTo);
            trace.cutFrom = trace.cut ? std::min(trace.cutFrom, pieceFrom) : pieceFrom;
            trace.cutTo = trace.cut ? std::max(trace.cutTo, pieceTo) : pieceTo;
            trace.cut = true;
        };
        // A failed step's account runs no more than it may (diagnosisLeft):
        // a piece is given what is left of it, at most the run's test's
        // maximum, and the trace stops, unfinished, where that does not take
        // the piece.
        // A piece is given a few times the iterations the pieces so far
        // converged in (`brief`), at most the run's test's: one that takes
        // more is cut, as one that does not converge is, and the smaller
        // pieces it is cut into come closer to the path (cut as far as it
        // goes, it did not converge). Where the bound leaves less than
        // brief, the trace stops there, unfinished.
        // Where the account is bounded by time too, what is left of its
        // count is no more than the iterations its time left affords
        // (accountClock), and a trace that stops by it is told so.
        std::unique_ptr<ConvergenceTest> shorter;
        bool byBudget = false, byTime = false, givenAlike = false;
        if (budgeted) {
            const long pace = std::max(10L, 2L * mostConverged);
            const long brief = std::min<long>(test->getMaxNumTests(), pace);
            const long afforded = accountClock.forTrace();
            const long left = std::min(diagnosisLeft, afforded);
            byTime = afforded < diagnosisLeft;
            if (left <= 0) {
                trace.unfinished = true;
                trace.byTime = byTime;
                trace.from = reached;
                trace.to = piece.to;
                break;
            }
            const long allowed = std::min(brief, left);
            byBudget = left < brief;
            givenAlike = allowed == pace;
            if (allowed < test->getMaxNumTests()) {
                shorter.reset(theTest->getCopy(static_cast<int>(allowed)));
                newton.setConvergenceTest(shorter.get());
            }
        }
        if (control->newSubStepTo(piece.to) < 0) return trace;
        solver->markStep();
        newton.watchLoadFactors(reached, piece.to);
        if (std::exchange(tangentAtStart, false)) newton.keepStartTangent();
        const long tangentsBefore = newton.getNumPathTangentsPast();
        const int result = solveStep(newton);
        if (budgeted) {
            // A test that ran out counts one test past its maximum.
            ConvergenceTest* used = newton.getConvergenceTest();
            const long iterated = std::min(used->getNumTests(), used->getMaxNumTests());
            diagnosisLeft = std::max(0L, diagnosisLeft - iterated);
            accountClock.traceTook(iterated);
        }
        if (budgeted && result >= 0) mostConverged = std::max<long>(mostConverged, newton.getConvergenceTest()->getNumTests());
        if (shorter != nullptr) {
            const bool ranOut = byBudget && result < 0 && shorter->getNumTests() >= shorter->getMaxNumTests();
            newton.setConvergenceTest(test.get());
            if (ranOut) {
                trace.unfinished = true;
                trace.byTime = byTime;
                trace.from = reached;
                trace.to = piece.to;
                break;
            }
        }
        if (step_refusal::noted() && !refusedBefore) {
            step_refusal::clear();
            trace.found = PathTrace::Found::nothing;
            done = true;
            break;
        }
        const EquiSolnAlgo::StepIterations& it = newton.stepIterations();
        if (result < 0 && !givenAlike) takenAlike = false;
        if (result < 0) {
            // A piece that did not converge is taken again in smaller pieces
            // too while it may be cut: smaller pieces come closer to a limit,
            // and follow a bend that Newton's increments cut across.
            if (cuttable) {
                theSOE->setSingularEquation(-1);
                cut(false);
                continue;
            }
            trace.from = reached;
            trace.to = piece.to;
            trace.found = PathTrace::Found::stopped;
            // The tangent of a state of the path its iterations reached that
            // lost the run's first's definiteness: a peak, or a plateau
            // where it keeps no stiffness along its way but round-off; a
            // singular one where the initial stiffness is regular: a plateau.
            if (newton.getNumPathTangentsPast() > tangentsBefore && it.lostOnPath) {
                const Vector lostLoad = it.lostUnbalance;
                const double work = it.lostWork;
                const double initial = initialFlexibility(*theIntegrator, lostLoad);
                trace.found = PathTrace::Found::limit;
                trace.plateau = initial > 0.0 && std::isfinite(work) && std::fabs(initial) <= plateauShare * std::fabs(work);
            } else if (theSOE->getSingularEquation() >= 0 && newton.lastStateOnPath() &&
                       initialStiffnessHolds(*theIntegrator)) {
                trace.found = PathTrace::Found::limit;
                trace.plateau = true;
            } else if (it.pathTangent && it.increments > 0) {
                // The last tangent formed at a state of the path keeps no
                // stiffness along its unbalance but round-off, of either
                // sign: a plateau.
                const Vector pathLoad = it.pathUnbalance;
                const double work = it.pathWork;
                const double initial = initialFlexibility(*theIntegrator, pathLoad);
                if (initial > 0.0 && std::isfinite(work) && std::fabs(initial) <= plateauShare * std::fabs(work)) {
                    trace.found = PathTrace::Found::limit;
                    trace.plateau = true;
                }
            }
            theSOE->setSingularEquation(-1);
            // The flexibility at the last state reached, along the load of
            // the piece that failed: that of its first increment. Told only
            // where that increment fell short of the piece's load and the
            // iterations came no nearer to balance: an increment that
            // overshot (a yielded model unloading elastically, whose tangent
            // is the plastic one) shows a tangent too soft, not a collapse.
            if (it.firstWork > 0.0 && it.firstAlong > 0.0 && it.leastUnbalance >= it.startUnbalance &&
                newton.stepLoad().size() == n) {
                load = newton.stepLoad();
                const double initial = initialFlexibility(*theIntegrator, load);
                if (initial > 0.0) trace.stiffnessLeft = initial / it.firstWork;
            }
            if (trace.found == PathTrace::Found::limit) stepPiece(trace.from, trace.to, trace.from, trace.to);
            // Cut as far as the trace goes: to its smallest pieces, or to
            // the most pieces it takes.
            trace.smallest = !cuttable;
            if (trace.found == PathTrace::Found::stopped && trace.smallest) {
                // The motion the initial stiffness gives for the failed
                // piece's load, a share of the model's whole load there: the
                // control named starts where the run began, and its steps
                // carry that whole load (a run that begins loaded, near its
                // limit, added only a little of it).
                Vector elastic, held;
                const double pieceSize = piece.to - piece.from;
                if (newton.stepLoad().size() == n && pieceSize != 0.0) {
                    const Vector pieceLoad = newton.stepLoad();
                    if (initialFlexibility(*theIntegrator, pieceLoad) > 0.0) elastic = theSOE->getX();
                }
                // The loads where the trace stopped, every pattern at its
                // factor: the nodes' and the elements' (face pressures, self
                // weight). Those a stage holds from the stages before count
                // too: a stage that adds a load again on top of the same load
                // held carries far more than its own factor.
                theSOE->zeroB();
                if (theIntegrator->formNodalUnbalance() == 0) {
                    Vector whole = theSOE->getB();
                    if (whole.size() == n) {
                        FE_EleIter& fes = theAnalysisModel->getFEs();
                        while (FE_Element* fe = fes()) {
                            Element* element = fe->getElement();
                            if (element == nullptr || element->isSubdomain()) continue;
                            const Vector& q = element->getAppliedLoads();
                            const ID& id = fe->getID();
                            if (q.size() != id.size()) continue;
                            for (int i = 0; i < id.size(); ++i)
                                if (id(i) >= 0 && id(i) < n) whole(id(i)) += q(i);
                        }
                        if (whole.Norm() > 0.0 && initialFlexibility(*theIntegrator, whole) > 0.0)
                            held = theSOE->getX();
                    }
                }
                const double added = reached / pieceSize;
                // The translation the path moved most since the run began,
                // to the last state it reached (the committed one plus the
                // pieces' motion).
                eachTranslationSinceRun([&](const Node& node, const char* name, int e, double before) {
                    const double moved = before + total(e);
                    if (std::fabs(moved) > std::fabs(trace.driveMotion)) {
                        trace.driveMotion = moved;
                        trace.driveBefore = before;
                        const double own = elastic.size() == n ? added * elastic(e) : 0.0;
                        const double whole = held.size() == n ? held(e) : 0.0;
                        trace.driveElastic = std::fabs(whole) > std::fabs(own) ? whole : own;
                        trace.driveNode = node.getTag();
                        trace.driveDof = name;
                    }
                });
                // Where the path came within a two-hundredth of the load
                // factor it reached most, the run's committed state kept so
                // and the step's start among its states: on a plateau the
                // run's steps and the smallest pieces go on for metres along
                // it for next to no load. (The largest translation there,
                // most often the DOF's own.)
                trace.driveNear = trace.driveMotion;
                trace.nearLoad = reached;
                for (const auto& [at, largest] : pieceEnds)
                    if (std::fabs(reached - at) <= 5e-3 * std::fabs(reached)) {
                        trace.driveNear = std::copysign(std::min(largest, std::fabs(trace.driveMotion)),
                                                        trace.driveMotion);
                        trace.nearLoad = at;
                        break;
                    }
            }
            // Pieces that jumped, cut and jumped again, and at their
            // smallest do not converge: the path has no state past the
            // last one reached near it, a limit (an arch snapping through).
            if (trace.found == PathTrace::Found::stopped && piece.jumps >= 2) {
                limitIn(piece);
                trace.plateau = false;
                trace.stoppedAt = reached;
            }
            done = true;
            break;
        }
        // The piece converged: its motion along its load against the
        // flexibility along that load at its start (its first increment's
        // work) and at its end (the tangent there, which also tells whether
        // that state lost the definiteness of the run's first).
        const double startFlexibility = it.firstWork;
        double along = 0.0, endFlexibility = 0.0;
        bool lost = false, turned = false;
        Vector endPrediction;
        if (newton.stepLoad().size() == n && control->stepIncrement().size() == n) {
            load = newton.stepLoad();
            const Vector& moved = control->stepIncrement();
            along = load ^ moved;
            if (theIntegrator->formTangent(0) >= 0 && theSOE->setB(load) >= 0) {
                // A tangent singular there has lost a stiffness it had.
                if (theSOE->solve() >= 0) {
                    lost = solver->lastPastReference();
                    tangentAtStart = keepsState && !lost;
                    endPrediction = theSOE->getX();
                    endFlexibility = load ^ endPrediction;
                    turned = (moved ^ endPrediction) < 0.0;
                } else {
                    lost = true;
                }
            }
            theSOE->setSingularEquation(-1);
            turned = turned || (startPrediction.size() == n && (moved ^ startPrediction) < 0.0);
        }
        // A piece that moved the model far more than the tangent at its end
        // gives, and more than the one at its start gives, crossed states
        // softer than both: a jump (a piece that starts just short of a
        // peak, where its start tangent is nearly singular, snapping
        // through to a stiff far branch). A path that stiffens (a string, a
        // gap closing) moves less than its start tangent gives; one that
        // softens, less than its end tangent gives. Such a jump is cut
        // (and so counted) only where it also moved farther than its start
        // tangent gives; one that did not is cut, uncounted, while it may
        // be cut: a start that close to a peak gives way, in the smaller
        // pieces from it, to a motion their start tangent does not give.
        const bool pastEnd = endFlexibility > 0.0 && along > endJumpRatio * endFlexibility;
        const bool jumped = turned || along < 0.0 || along > jumpRatio * std::max(startFlexibility, endFlexibility) ||
                            (pastEnd && along > startFlexibility);
        if (jumped || lost || (pastEnd && cuttable)) {
            // Taken again in smaller pieces while it may be cut: a limit
            // only where the jump, or the lost definiteness, stays as the
            // pieces shrink.
            if (cuttable) {
                cut(jumped);
                continue;
            }
            // At the smallest pieces: a jump that stayed as they shrank, or
            // a state of the path, reached by no jump, whose tangent lost
            // the definiteness of the run's first (past a bifurcation, a
            // straight column above its buckling load), is a limit; a jump
            // seen only at the smallest pieces tells nothing yet.
            if (jumped && piece.jumps == 0) {
                trace.found = PathTrace::Found::stopped;
                trace.from = reached;
                trace.to = piece.to;
                done = true;
                break;
            }
            Piece last = piece;
            if (jumped) {
                last.jumpFrom = piece.from;
                last.jumpTo = piece.to;
            }
            limitIn(last);
            done = true;
            break;
        }
        total += control->stepIncrement();
        reached = piece.to;
        if (failedStep) pieceEnds.emplace_back(reached, largestTranslation());
        trace.lastFlexibility = endFlexibility;
        startPrediction = endPrediction;
    }
    if (!done && pending.empty() && !trace.unfinished) {
        // Every piece converged, with no limit between: the path reaches the
        // step's load. (A last piece that the account's bound stopped did
        // not converge: the trace is unfinished at that piece's start.)
        trace.found = PathTrace::Found::reached;
        trace.from = trace.to = to;
        const double initial = initialFlexibility(*theIntegrator, load);
        if (initial > 0.0 && trace.lastFlexibility > 0.0) trace.stiffnessLeft = initial / trace.lastFlexibility;
    }
    trace.alike = takenAlike;
    references[0] = keptReferences[0];
    references[1] = keptReferences[1];
    references[2] = keptReferences[2];
    if (motion != nullptr) *motion = total;
    return trace;
}

Analysis::PathTrace StaticAnalysis::traceControlledStep(const Vector& moved, Vector& motion) {
    PathTrace trace;
    auto* path = dynamic_cast<ReferenceLoadIntegrator*>(theIntegrator);
    Domain* theDomain = getDomainPtr();
    const int n = theSOE->getNumEqn();
    if (path == nullptr || theTest == nullptr || n == 0 || moved.size() != n) return trace;
    // What the pieces print is not the run's: the user asked for none of it.
    const parallel::QuietConsole quiet;
    double* references = theDomain->lastStepReferences();
    const double keptReferences[3] = {references[0], references[1], references[2]};
    const bool refusedBefore = step_refusal::noted();
    const auto restored = [&] {
        if (step_refusal::noted() && !refusedBefore) step_refusal::clear();
        references[0] = keptReferences[0];
        references[1] = keptReferences[1];
        references[2] = keptReferences[2];
        return trace;
    };
    driver_support::revertWithLoads(*theDomain);
    theIntegrator->revertToLastStep();
    // The DOF the trace drives: the step's own control DOF; under arc
    // length the translation the reference load moves most from the step's
    // start, the way the path sets out.
    int node = 0, dof = -1, equation = -1, count = 0;
    if (const auto* control = dynamic_cast<const DisplacementControl*>(theIntegrator)) {
        node = control->controlledNode();
        dof = control->controlledDof();
        equation = control->controlledEquation();
        const Node* controlled = theDomain->getNode(node);
        count = controlled != nullptr ? controlled->getNumberDOF() : 0;
    } else {
        Vector reference;
        if (path->referenceDisplacements(reference) < 0 || reference.size() != n) {
            theSOE->setSingularEquation(-1);
            return restored();
        }
        double most = 0.0;
        eachTranslation([&](const Node& at, int i, const char*, int e) {
            if (!(std::fabs(reference(e)) > most)) return;
            most = std::fabs(reference(e));
            node = at.getTag();
            dof = i;
            equation = e;
            count = at.getNumberDOF();
        });
    }
    if (equation < 0 || equation >= n) return restored();
    const double increment = moved(equation);
    if (!(std::fabs(increment) > 0.0)) return restored();
    const char* name = nodeDofName(dof, count);
    trace.drive = "node " + std::to_string(node) + "'s " + (name != nullptr ? name : "DOF " + std::to_string(dof + 1));
    trace.unit = name == nullptr ? "" : name[0] == 'r' ? " rad" : name[0] == 'p' ? " Pa" : " m";
    Node* driven = theDomain->getNode(node);
    const double committed = driven != nullptr && dof < driven->getNumberDOF() ? driven->getDisp()(dof) : 0.0;
    trace.driveEnd = committed + increment;

    DisplacementControl drive(node, dof, increment / tracePieces, 1, increment / tracePieces,
                              increment / tracePieces);
    drive.setLinks(*theAnalysisModel, *theSOE);
    if (drive.domainChanged() < 0 || drive.controlledEquation() != equation) return restored();
    std::unique_ptr<ConvergenceTest> test(theTest->getCopy(theTest->getMaxNumTests()));
    NewtonRaphson newton(*test);
    newton.setLinks(*theAnalysisModel, drive, *theSOE);

    trace.pieces = tracePieces;
    trace.size = increment / tracePieces;
    trace.finest = trace.size;
    // What the materials tell of their elastic range where the step began
    // and at the states the pieces converge to, for the advice.
    trace.yield = materialYieldOf(*theDomain);
    // The pieces still to take, the next last, as the DOF's advance from
    // the committed state: a piece that does not converge, or whose state
    // turns a node past its element's chord (Newton's increments folding
    // the model over), is taken again from its start in traceCutPieces
    // pieces while it may be cut.
    struct Piece {
        double from, to;
        int level;
    };
    std::vector<Piece> pending;
    for (int k = tracePieces; k >= 1; --k)
        pending.push_back({(k - 1) * trace.size, k == tracePieces ? increment : k * trace.size, 0});
    std::vector<std::pair<Node*, Vector>> start;
    Vector total(n);
    double reached = 0.0;
    int taken = 0;
    bool done = false;
    while (!pending.empty() && !done) {
        const Piece piece = pending.back();
        pending.pop_back();
        const bool cuttable = piece.level < traceCuts && taken + traceCutPieces <= traceBudget;
        const double startLoad = theDomain->getCurrentTime();
        if (cuttable) {
            start.clear();
            NodeIter& nodes = theDomain->getNodes();
            while (Node* at = nodes()) start.emplace_back(at, at->getTrialDisp());
        }
        ++taken;
        drive.holdIncrement(piece.to - piece.from);
        int result = drive.newStep() < 0 ? -1 : solveStep(newton);
        theSOE->setSingularEquation(-1);
        if (step_refusal::noted() && !refusedBefore) {
            trace.found = PathTrace::Found::nothing;
            done = true;
            break;
        }
        if (result >= 0 && turnPastChord().found) result = -1;
        if (result < 0) {
            if (cuttable) {
                for (auto& [at, disp] : start) at->setTrialDisp(disp);
                theAnalysisModel->applyLoadDomain(startLoad);
                theAnalysisModel->updateDomain();
                const double size = (piece.to - piece.from) / traceCutPieces;
                for (int k = traceCutPieces; k >= 1; --k)
                    pending.push_back({piece.from + (k - 1) * size, k == traceCutPieces ? piece.to : piece.from + k * size,
                                       piece.level + 1});
                if (std::fabs(size) < std::fabs(trace.finest)) trace.finest = size;
                const double a = committed + piece.from, b = committed + piece.to;
                trace.cutFrom = trace.cut ? std::min({trace.cutFrom, a, b}) : std::min(a, b);
                trace.cutTo = trace.cut ? std::max({trace.cutTo, a, b}) : std::max(a, b);
                trace.cut = true;
                continue;
            }
            trace.found = PathTrace::Found::stopped;
            trace.from = startLoad;
            done = true;
            break;
        }
        if (drive.stepMotion().size() == n) total += drive.stepMotion();
        reached = piece.to;
        if (trace.yield != MaterialYield::yielded) trace.yield |= materialYieldOf(*theDomain);
    }
    if (!done && pending.empty()) {
        trace.found = PathTrace::Found::reached;
        trace.from = trace.to = theDomain->getCurrentTime();
    }
    trace.driveReached = committed + reached;
    motion = total;
    return restored();
}

void StaticAnalysis::keepingFailedState(const std::function<void()>& work) {
    auto* control = dynamic_cast<LoadControl*>(theIntegrator);
    Domain* theDomain = getDomainPtr();
    const double to = theDomain->getCurrentTime();
    // The state the failed iterations left, which the lines on the failure
    // read after the work: its nodes' trial values (the elements' states
    // follow from them) and the system's last unbalance and increment.
    std::vector<std::pair<Node*, Vector>> kept;
    NodeIter& nodes = theDomain->getNodes();
    while (Node* node = nodes()) kept.emplace_back(node, node->getTrialDisp());
    const Vector unbalance = theSOE->getB(), increment = theSOE->getX();
    const int singular = theSOE->getSingularEquation();
    work();
    {
        const parallel::QuietConsole quiet;
        driver_support::revertWithLoads(*theDomain);
        theIntegrator->revertToLastStep();
        control->newSubStepTo(to);
        for (auto& [node, disp] : kept) node->setTrialDisp(disp);
        theAnalysisModel->updateDomain();
        theIntegrator->revertToLastStep();
    }
    theSOE->setB(unbalance);
    theSOE->setX(increment);
    theSOE->setSingularEquation(singular);
}

Analysis::PathTrace StaticAnalysis::traceFailedStep() {
    if (dynamic_cast<LoadControl*>(theIntegrator) == nullptr) return {};
    Domain* theDomain = getDomainPtr();
    const double from = theDomain->getcommittedTime(), to = theDomain->getCurrentTime();
    PathTrace trace;
    keepingFailedState([&] { trace = tracePath(from, to, nullptr, &traceRestart); });
    return trace;
}

Analysis::CountCheck StaticAnalysis::iterationsTraceFinishesWith(int stepMaximum) {
    if (theTest == nullptr || dynamic_cast<LoadControl*>(theIntegrator) == nullptr || stepMaximum <= 0) return {};
    // The account of a run given ten times the iterations, taken here under
    // that run's bounds: by its share of that run's count and, where that
    // run's account is bounded by time, by the time it would give its
    // smaller steps (AccountClock::followed). Its step ends as this one
    // did: at its count where this one's ran out (half its test's count
    // then kept for its own rerun), before it where this one's ended
    // before. There no run given more iterations takes longer, and the
    // smaller steps are given only the share of that run's time they may
    // take to be named (below).
    constexpr long first = 10, most = 100;
    const long maximum = first * stepMaximum;
    if (maximum > std::numeric_limits<int>::max()) return {};
    const bool ranOut = accountClock.stepRanOut();
    const std::unique_ptr<ConvergenceTest> wider(theTest->getCopy(static_cast<int>(maximum)));
    ConvergenceTest* const own = std::exchange(theTest, wider.get());
    const AccountShares shares = accountShares(static_cast<int>(maximum), ranOut);
    const long left = std::exchange(diagnosisLeft, shares.forTrace);
    const AccountClock ownClock = std::exchange(
        accountClock,
        accountClock.followed(maximum, shares.keptForRerun, ranOut ? 1.0 : AccountClock::followedShare));
    // It takes the pieces this step's own trace took alike, each in as
    // many iterations, up to the first that did not converge there: it goes
    // on from where that one began (traceRestart).
    Domain* theDomain = getDomainPtr();
    const double from = theDomain->getcommittedTime(), to = theDomain->getCurrentTime();
    PathTrace trace;
    {
        const parallel::QuietConsole quiet;
        keepingFailedState([&] { trace = tracePath(from, to, nullptr, &traceRestart, true); });
    }
    const double seconds = accountClock.traceSeconds();
    const double allowed = accountClock.timed() ? accountClock.forTraceSeconds() + seconds : 0.0;
    traceRestart.held = false;
    accountClock = ownClock;
    diagnosisLeft = left;
    theTest = own;
    CountCheck check;
    if (trace.unfinished || trace.found == PathTrace::Found::nothing) {
        if (trace.unfinished && trace.byTime) {
            check.timed = true;
            check.traceSeconds = allowed;
        }
        return check;
    }
    if (!ranOut) {
        check.iterations = static_cast<int>(maximum);
        return check;
    }
    // Named where those smaller steps took no more than a share of the time
    // that run would give them (the load of the machine the run is taken on
    // may differ). Where they took more, a run given more iterations still,
    // whose step goes on and whose account takes longer, is named where
    // they took that share of its time: taken alike, its smaller steps take
    // the same pieces in as many iterations. Its count is a multiple of
    // five times the step's own (the least one whose run affords them).
    for (long times = first; times <= most && times * stepMaximum <= std::numeric_limits<int>::max(); times += 5) {
        const long n = times * stepMaximum;
        check.timesWeighed = static_cast<int>(times);
        if (accountClock.followedAffords(n, accountShares(static_cast<int>(n), true).keptForRerun, seconds)) {
            check.iterations = static_cast<int>(n);
            return check;
        }
        if (!trace.alike) break;
    }
    check.timed = check.ended = true;
    check.traceSeconds = seconds;
    return check;
}

bool StaticAnalysis::convergesWithMoreIterations(EquiSolnAlgo& algorithm) {
    auto* control = dynamic_cast<LoadControl*>(theIntegrator);
    ConvergenceTest* test = algorithm.getConvergenceTest();
    if (test == nullptr) return false;
    Domain* theDomain = getDomainPtr();
    const double from = theDomain->getcommittedTime(), to = theDomain->getCurrentTime();
    double* references = theDomain->lastStepReferences();
    const double keptReferences[3] = {references[0], references[1], references[2]};
    const bool refusedBefore = step_refusal::noted();
    // Ten times the run's maximum, but no more than the step's account may
    // still run. Newton keeps nothing of one iteration for the next but the
    // state it reached: under an absolute test its iterations past the
    // step's own go on from the state those left, as a run with more of them
    // would. The other algorithms (a tangent kept from the step's start, a
    // search's own state), a relative test (its reference the step's first
    // unbalance) and the path controls take the step again from its start:
    // given no more than the step's own iterations, that rerun would repeat
    // them, and is not run.
    const int maximum = test->getMaxNumTests();
    const long left = diagnosisLeft >= 0 ? diagnosisLeft : 10L * maximum;
    const auto* named = dynamic_cast<const HistoryConvergenceTest*>(test);
    const auto* newton = dynamic_cast<const NewtonRaphson*>(&algorithm);
    const bool goesOn = control != nullptr && named != nullptr &&
                        named->statementName().find("Relative") == std::string::npos &&
                        newton != nullptr && newton->getTangentFlag() == 0;
    // Where the account is bounded by time too, no more than its time left
    // affords at the time one of the step's own iterations took.
    const long most = std::min<long>(goesOn ? 9L * maximum : 10L * maximum, left);
    const long afforded = accountClock.forRerun();
    const int further = static_cast<int>(std::min(most, afforded));
    moreIterationsTried = goesOn ? maximum + further : further;
    moreIterationsWentOn = goesOn;
    moreIterationsByTime = afforded < most;
    if (goesOn ? further < 1 : further <= maximum) {
        moreIterationsTried = 0;
        return false;
    }
    std::unique_ptr<ConvergenceTest> more(test->getCopy(further));
    int result = -1;
    if (control == nullptr) {
        // Displacement control and arc length: the step again from its
        // start, its increment its own, and the model back at the start
        // after it (the run ends there; the lines on the failure have read
        // what the failed iterations left).
        const parallel::QuietConsole quiet;
        driver_support::revertWithLoads(*theDomain);
        theIntegrator->revertToLastStep();
        if (theIntegrator->newStep() >= 0) {
            algorithm.setConvergenceTest(more.get());
            result = solveStep(algorithm);
            algorithm.setConvergenceTest(test);
            // A retry that converged within the run's own maximum did not
            // take the step as the run did (it began elsewhere): it proves
            // nothing of more iterations.
            if (result >= 0 && more->getNumTests() <= test->getMaxNumTests()) result = -1;
        }
        driver_support::revertWithLoads(*theDomain);
        theIntegrator->revertToLastStep();
    } else
    keepingFailedState([&] {
        const parallel::QuietConsole quiet;
        if (!goesOn) {
            driver_support::revertWithLoads(*theDomain);
            theIntegrator->revertToLastStep();
            control->newSubStepTo(to);
        }
        algorithm.setConvergenceTest(more.get());
        algorithm.watchLoadFactors(from, to);
        result = solveStep(algorithm);
        algorithm.setConvergenceTest(test);
    });
    if (step_refusal::noted() && !refusedBefore) step_refusal::clear();
    references[0] = keptReferences[0];
    references[1] = keptReferences[1];
    references[2] = keptReferences[2];
    if (diagnosisLeft >= 0)
        diagnosisLeft = std::max(0L, diagnosisLeft - std::min(more->getNumTests(), more->getMaxNumTests()));
    return result >= 0;
}

int StaticAnalysis::verifyConvergedStep(const std::string& evidence, const UnseenTurn& turn, bool slower) {
    auto* control = dynamic_cast<LoadControl*>(theIntegrator);
    auto* path = dynamic_cast<ReferenceLoadIntegrator*>(theIntegrator);
    if (control == nullptr && path == nullptr) return 0;
    Domain* theDomain = getDomainPtr();
    const double from = theDomain->getcommittedTime(), to = theDomain->getCurrentTime();
    const Vector moved = control != nullptr ? control->stepIncrement() : path->stepMotion();
    Vector traced;
    const PathTrace trace = control != nullptr ? tracePath(from, to, &traced) : traceControlledStep(moved, traced);
    // Displacement control and arc length find the step's load factor:
    // the path's is the trace's where it reached the step's end.
    const auto controlled = [&] {
        offPathStep.controlled = path != nullptr;
        offPathStep.stepLoad = to;
        offPathStep.pathLoad = theDomain->getCurrentTime();
        offPathStep.driveEnd = trace.driveEnd;
        offPathStep.driveReached = trace.driveReached;
    };
    // A state of the path kept in place of the step's: displacement
    // control and arc length commit the trace's motion as the step's.
    const auto kept = [&] {
        if (path != nullptr) path->takeStepAs(traced, theDomain->getCurrentTime() - from);
        return 0;
    };
    if (trace.found == PathTrace::Found::reached) {
        const Apart apart = whereApart(*theAnalysisModel, moved, traced);
        // The model is at the trace's end, a state of the path at the
        // step's load, which the step's own state is but for the test's
        // tolerance: the signs its iterations met were of states off the
        // path.
        if (!apart.apart) return kept();
        // Nor where they differ only by whole turns of nodes' rotations,
        // which their elements do not tell apart (a slack string's ends,
        // which nothing holds, turned round by Newton's increments): the
        // model is kept at the path's state, whose rotations are the ones
        // its path gives.
        if (!whereApart(*theAnalysisModel, moved, traced, true).apart) return kept();
        // The values the line names are the DOF's, the committed one plus
        // each motion.
        Node* node = theDomain->getNode(apart.node);
        const double committed =
            node != nullptr && apart.index < node->getNumberDOF() ? node->getDisp()(apart.index) : 0.0;
        offPathStep = {};
        offPathStep.found = true;
        offPathStep.node = apart.node;
        offPathStep.dof = apart.dof;
        offPathStep.reached = committed + apart.first;
        offPathStep.path = committed + apart.second;
        offPathStep.trace = trace.summary();
        offPathStep.yield = trace.yield;
        controlled();
        return -3;
    }
    // A state whose rotations its elements do not tell, where no state of
    // the path at the step's load is known: not taken either.
    if (turn.found) {
        offPathStep = {};
        offPathStep.found = true;
        offPathStep.trace = trace.summary();
        offPathStep.yield = trace.yield;
        offPathStep.turn = turn;
        offPathStep.traceLimit = trace.found == PathTrace::Found::limit;
        offPathStep.traceFrom = trace.from;
        offPathStep.traceTo = trace.to;
        controlled();
        return -3;
    }
    if (control == nullptr) return 0;
    // The step's own state again: its iterations from its start.
    int res = 0;
    {
        const parallel::QuietConsole quiet;
        driver_support::revertWithLoads(*theDomain);
        theIntegrator->revertToLastStep();
        control->newSubStepTo(to);
        theAlgorithm->watchLoadFactors(from, to);
        res = solveStep(*theAlgorithm);
    }
    // A step that moved less than its tangents give shows no limit.
    if (res < 0 || slower) return res;
    warnOfLimitPointPassed(runStep, from, to, evidence.c_str(),
                           trace.found == PathTrace::Found::limit ? &trace : nullptr);
    return res;
}

void StaticAnalysis::warnOfLimitPointPassed(int step, double from, double to, const char* evidence,
                                            const PathTrace* traced) {
    limitPointTold = true;
    const std::streamsize kept = std::cout.precision(10);
    std::cout << "Warning: the static run's step " << step << " of " << runStepCount << ", from load factor "
              << from << " to " << to << ", reached its equilibrium past a limit point of the model's path: "
              << evidence;
    if (traced != nullptr)
        std::cout << "; Newton, taking the step again from its start in " << traced->pieces << " steps of "
                  << traced->size << ", met that limit between load factor " << traced->from << " and "
                  << traced->to;
    if (traced != nullptr && traced->cut && traced->jumpTo > traced->jumpFrom) {
        std::cout << ", where its steps cut smaller jumped again (from load factor " << traced->jumpFrom << " to "
                  << traced->jumpTo << ")";
        if (traced->stoppedAt > 0.0 || traced->stoppedAt < 0.0)
            std::cout << " and, cut down to " << traced->finest << ", went no further than load factor "
                      << traced->stoppedAt;
    }
    // A model whose materials cannot yield (every one elastic) does not
    // soften: its stiffness goes with its geometry.
    std::cout << " (the model carries less load as it moves on there: "
              << (materialYieldOf(*getDomainPtr()) == MaterialYield::cannot ? "it snaps through or buckles"
                                                                           : "it snaps through, buckles or softens")
              << "). Load "
                 "control holds the load factor of each step and does not follow the path through such a point: the "
                 "step may have jumped past the states between to another branch of the model's equilibria, and "
                 "the most the model carries on its path lies near this step (load factor "
              << from << " to " << to
              << "). The step's results are an equilibrium at its load past that point (on another branch, or not "
                 "a stable one), where a load that does not ease as the model moves takes it, snapping through or "
                 "buckling, a motion the static run does not follow; they are not states of the path through the "
                 "limit. To follow the path through the limit point, drive the run by arc length (define static "
                 "integrator arclength_control with arc_length = ... and alpha = ...;) or by displacement control "
                 "(define static integrator displacement_control using node ... dof ... increment ...;).\n";
    std::cout.precision(kept);
}

int StaticAnalysis::splitStep(double d, int step, int numSteps) {
    Domain* theDomain = getDomainPtr();
    // The step went from the committed load factor by d: it is taken again
    // from there in two halves, which end where it was to end.
    theDomain->revertToLastCommit();
    theIntegrator->revertToLastStep();
    const double from = theDomain->getCurrentTime();
    std::cerr << "The step from load factor " << from << " to " << from + d << " (increment " << d << ") "
              << (offPathStep.found && offPathStep.turn.found
                      ? "converged to a state that turns node " + std::to_string(offPathStep.turn.node) +
                            " past the chord of element " + std::to_string(offPathStep.turn.element) +
                            " by more than the element tells, which smaller steps may keep clear of"
                  : offPathStep.found ? "converged to an equilibrium off the path the run followed (at DOF " +
                                            offPathStep.dof + " of node " + std::to_string(offPathStep.node) +
                                            "), which smaller steps may keep to"
                                      : std::string("did not converge"))
              << "\n";
    std::cout << "\n\n" << std::string(76, '#') << "\n"
              << "     Starting Sub-Increment with Load Factor Increment --> " << d / 2 << ": two steps from load "
              << "factor " << from << " to " << from + d << "\n"
              << std::string(75, '#') << "\n\n";
    if (theIntegrator->getClassTag() != LoadControl::classTag) return reportAlgorithmFailure(step, numSteps);

    theDomain->setDeltaLambda(d / 2);
    theIntegrator->setDeltaLambda(d / 2);
    // The halves of the run's last step end the run with the second.
    const bool lastBefore = std::exchange(halvesEndRun, endsRun(step, numSteps));
    ++splitDepth;
    const int inner = analyze(2);
    --splitDepth;
    halvesEndRun = lastBefore;
    theDomain->setDeltaLambda(d);
    theIntegrator->setDeltaLambda(d);
    // The half steps report their own failure and write the restart file;
    // the run as a whole has failed then.
    return inner < 0 ? -3 : 0;
}

int StaticAnalysis::analyze(int numSteps) {
    Domain* theDomain = getDomainPtr();
    // A transient run (of Newmark's family, or the stochastic one) left the
    // state this run starts from.
    const int before = theDomain->get_analysis_type();
    const bool afterTransient = before == 2 || before == 5;
    theDomain->set_analysis_type(staticAnalysisType);
    // The elements form their static equations while the run steps (a
    // run's half steps, a run within it, restore what was before).
    struct StaticRunScope {
        Domain* domain;
        bool before;
        explicit StaticRunScope(Domain* d) : domain(d), before(d->isStaticRunActive()) {
            domain->setStaticRunActive(true);
        }
        ~StaticRunScope() { domain->setStaticRunActive(before); }
    } staticRun(theDomain);
    theIntegrator->forgetTangent();
    const RunClock clock(*this);
    // Under load control the load factor each step goes to is known ahead.
    const auto* loadControl = dynamic_cast<const LoadControl*>(theIntegrator);
    // The run's first factorisation, of the tangent at the state the run
    // starts from, is the one the later tangents' definiteness is held to
    // (a model whose system is indefinite by its make, with Lagrange
    // multipliers or pore pressures, is held to its own).
    LinearSOESolver* solver = theSOE->getSolver();
    if (splitDepth == 0) {
        indefiniteByMake = theConstraintHandler->makesIndefiniteSystem();
        for (Element* element : theDomain->elementsInOrder())
            indefiniteByMake = indefiniteByMake || element->porePressureDof() >= 0;
        limitPointTold = false;
        previousStep = {};
        runStartDisplacements.clear();
        runStartIndex.clear();
        nearCommitted = {};
        if (loadControl != nullptr) {
            NodeIter& nodes = theDomain->getNodes();
            while (Node* node = nodes()) runStartDisplacements.emplace_back(node, node->getDisp());
            for (std::size_t k = 0; k < runStartDisplacements.size(); ++k)
                runStartIndex[runStartDisplacements[k].first] = k;
        }
        if (solver != nullptr) solver->takeNextAsReference();
    }

    if (writeInitialState(*theIntegrator) < 0) {
        printStepHeader(0, numSteps, false);
        std::cerr << "the Integrator failed to commit" << theDomain->getCurrentTime() << "\n";
        return -4;
    }
    // The states a static run finds are at rest, in balance with their
    // loads: a transient run before it left the nodes moving (its last
    // velocities and accelerations), which neither its steps nor a transient
    // run after it may take for the motion of these states. (Accelerations
    // given to a model no transient run moved, a base's that the pressure of
    // a fluid column reads, are the static run's own.)
    if (afterTransient) {
        NodeIter& nodes = theDomain->getNodes();
        while (Node* node = nodes()) node->bringToRest();
    }

    for (int i = 1; i <= numSteps; ++i) {
        // Between steps (the last one committed and written) a run asked to
        // end by a signal ends.
        stop_request::honour();
        if (splitDepth == 0) {
            runStep = i;
            runStepCount = numSteps;
            runIncrement = loadControl != nullptr ? loadControl->getDeltaLambda() : -1.0;
        }
        printStepHeader(i, numSteps, true,
                        progress(loadControl == nullptr
                                     ? std::string()
                                     : quantityText("load factor ",
                                                    theDomain->getCurrentTime() + loadControl->getDeltaLambda(), "")));

        int res = step_timers::timed("Domain_Step", [this] { return theAnalysisModel->newStepDomain(0.0); });
        if (res < 0) {
            reportFailure(i, numSteps, "The step's loads could not be applied at load factor ", false);
            return -2;
        }

        if (takeDomainChange() && domainChanged() < 0) {
            reportFailure(i, numSteps, "The changed model could not be numbered at load factor ", false);
            return -1;
        }

        double increment = -1.0;
        {
            step_timers::Scope timer("Integrator_Step");
            if (theIntegrator->getClassTag() == LoadControl::classTag) {
                increment = theIntegrator->getDeltaLambda();
                res = theIntegrator->newSubStep(increment);
            } else {
                res = theIntegrator->newStep();
            }
        }
        if (res < 0) {
            reportFailure(i, numSteps, "The step could not be started at load factor ", false);
            // The integrator's solve for its prediction met a singular system.
            if (theSOE->getSingularEquation() >= 0)
                reportSingularEquation(*theAnalysisModel, theSOE->getSingularEquation(),
                                       initialStiffnessHolds(*theIntegrator));
            return -2;
        }

        const long pastBefore = solver != nullptr ? solver->factorisationsPastReference() : 0;
        const long factorisedBefore = solver != nullptr ? solver->getNumFactorisations() : 0;
        if (solver != nullptr) solver->markStep();
        pastReferenceAtStepStart = loadControl != nullptr && solver != nullptr ? pastBefore : -1;
        signsAtStepStart = {};
        if (loadControl != nullptr)
            signsAtStepStart = {theAlgorithm->getNumFallingSecants(), theAlgorithm->getNumIndefiniteTangents(),
                                theAlgorithm->getNumPathTangentsPast(), theAlgorithm->getNumPathFallingSecants(),
                                theAlgorithm->getNumPathIndefiniteTangents()};
        // The states of the path the step follows balance loads between
        // the opposite of its end's and its end's.
        theAlgorithm->watchLoadFactors(theDomain->getcommittedTime(), theDomain->getCurrentTime());
        offPathStep = {};
        const auto solveBegan = std::chrono::steady_clock::now();
        res = step_timers::timed("SOE_Solution", [this] { return solveStep(*theAlgorithm); });
        stepSecondsDone = std::chrono::duration<double>(std::chrono::steady_clock::now() - solveBegan).count();
        if (res >= 0 && pastReferenceAtStepStart >= 0) {
            // Only the states an algorithm iterates to balance are
            // equilibria to judge: one solve a step (With_no_convergence_check)
            // reaches none.
            const bool iterates = theTest != nullptr && theAlgorithm->getConvergenceTest() != nullptr;
            // The tangent of the state the step before reached, the step's
            // first factorisation (every iterating algorithm forms it
            // there), tells that that step passed a limit point (or a
            // bifurcation), whatever its own iterations met.
            if (!limitPointTold && iterates && solver->firstSinceMarkPastReference() &&
                previousStep.step > 0)
                warnOfLimitPointPassed(previousStep.step, previousStep.from, previousStep.to,
                                       "the tangent stiffness at the state it reached, which the next step formed, "
                                       "was no longer positive definite, as it was where the run began");
            // A tangent formed at a state of the path that lost the run's
            // first's definiteness, or the model's forces falling along an
            // increment between states of the path, tells that the path
            // the step crossed has a limit point: those states are
            // equilibria of loads of its pattern.
            const bool pathTangent = theAlgorithm->getNumPathTangentsPast() > signsAtStepStart.pathTangents ||
                                     theAlgorithm->getNumPathIndefiniteTangents() > signsAtStepStart.pathIndefinite;
            const bool pathFall = theAlgorithm->getNumPathFallingSecants() > signsAtStepStart.pathFalls;
            // Those signs at states off the path (an iteration that went
            // far out, and came back) tell of those states alone: the step
            // is judged at the state it converged to.
            const bool offPath = solver->factorisationsPastReference() > pastBefore ||
                                 theAlgorithm->getNumFallingSecants() > signsAtStepStart.falls ||
                                 theAlgorithm->getNumIndefiniteTangents() > signsAtStepStart.indefinite;
            // So is a step that moved the model along its load jumpRatio
            // times as far as the tangent of its start gives for its load
            // (the work of its first increment): it crossed states far
            // softer than where it began, past a limit point or along a
            // yielding (whose state reached is as soft: told apart there).
            const double predicted = theAlgorithm->stepIterations().firstWork;
            const bool farther = movedAlongLoad() > jumpRatio * predicted && predicted > 0.0;
            // Signs seen at iterates, which may be off the path however they
            // balance a load of its pattern (a slack string's rotations carry
            // that balance at any angle): the step is traced before any word.
            std::string evidence;
            bool slower = false, judged = true;
            if (!limitPointTold && iterates && (pathTangent || pathFall))
                evidence = pathTangent ? "the tangent stiffness its iterations formed at states of the model's path "
                                         "(states in balance with a load of its pattern) was no longer positive "
                                         "definite, as it was where the run began"
                                       : "the model's resisting forces fell along an increment of its iterations "
                                         "between states of its path (states in balance with a load of its "
                                         "pattern), a negative stiffness along it";
            else if (!limitPointTold && iterates && (offPath || farther))
                evidence = judgeConvergedState(&slower);
            else
                judged = false;
            // The run's last step: no later step forms the tangent at the
            // state it converged to. Where its iterations formed none past
            // the step's start (modified Newton, BFGS, one Newton iteration),
            // that tangent is formed here, outside the algorithm's step, and
            // its definiteness held to the run's first's: iterations that
            // kept the start's tangent take a straight column past its Euler
            // load without a sign of it. (A model whose tangent cannot change,
            // of elastic materials and small displacements, is spared it.)
            if (!judged && !limitPointTold && iterates && endsRun(i, numSteps) &&
                solver->getNumFactorisations() - factorisedBefore <= 1 && tangentMayChange()) {
                // The next run forms this tangent again at the same state:
                // its factors are kept for it.
                solver->keepNextFactors(true);
                evidence = judgeConvergedState(nullptr, true);
                solver->keepNextFactors(false);
            }
            // A node the step turned past its element's chord by more than
            // the element tells (a column folded over, or rolled up by
            // whole turns, where its path sways): the elements' forces are
            // of another state than the one the results would hold. Traced
            // whatever the run told before.
            const UnseenTurn turn = iterates ? turnPastChord() : UnseenTurn{};
            if (!evidence.empty() || turn.found) res = verifyConvergedStep(evidence, turn, slower);
            // Steps of a run cut in halves are not numbered as the run's.
            if (res >= 0)
                previousStep = {splitDepth == 0 ? runStep : 0, theDomain->getcommittedTime(),
                                theDomain->getCurrentTime()};
        } else if (res >= 0 && loadControl == nullptr && theTest != nullptr &&
                   theAlgorithm->getConvergenceTest() != nullptr) {
            // Displacement control and arc length follow the path through
            // its limits, so their tangents tell nothing of one; a node the
            // step turned past its element's chord by more than the element
            // tells (a column folded over by Newton's full increments, at a
            // load factor thousands of times the path's) is of a state the
            // elements' forces are not, and the step is traced.
            const UnseenTurn turn = turnPastChord();
            if (turn.found) res = verifyConvergedStep("", turn);
        }
        if (res < 0) {
            // Load control halves a failed step (its size is known), down to
            // the smallest step and no further; so is a step that converged
            // off the path the run followed, whose halves may keep to it.
            if (theIntegrator->getClassTag() == LoadControl::classTag &&
                driver_support::halvesFailedStep(resultsOf(*theIntegrator), theDomain->getcommittedTime(), increment,
                                                 driver_support::loadStep, true,
                                                 offPathStep.found && offPathStep.turn.found
                                                     ? "converged to a state that turns a node past its element's "
                                                       "chord by more than the element tells"
                                                 : offPathStep.found
                                                     ? "converged to an equilibrium off the path the run followed"
                                                     : "did not converge")) {
                if (splitStep(increment, i, numSteps) < 0) return -3;
                continue;
            }
            return reportAlgorithmFailure(i, numSteps);
        }
        if (i == numSteps) noteUnbalanceLeft(*theAlgorithm, *theIntegrator);

        res = step_timers::timed("Output", [this, loadControl] {
            theIntegrator->commit();
            if (loadControl != nullptr) keepNearCommitted();
            return theIntegrator->output_step();
        });
        if (res < 0) {
            reportFailure(i, numSteps, "The step could not be committed and written at load factor ", true);
            return -4;
        }
    }
    std::cout << "\n";
    return 0;
}

int StaticAnalysis::setNumberer(DOF_Numberer& theNumberer) {
    driver_support::replacePiece(theDOF_Numberer, theNumberer);
    theNumberer.setLinks(*theAnalysisModel);
    domainStamp = 0;
    return 0;
}

int StaticAnalysis::setAlgorithm(EquiSolnAlgo& theNewAlgorithm) {
    driver_support::replacePiece(theAlgorithm, theNewAlgorithm);
    theAlgorithm->setLinks(*theAnalysisModel, *theIntegrator, *theSOE);
    if (theTest != nullptr)
        theAlgorithm->setConvergenceTest(theTest);
    else
        theTest = theAlgorithm->getConvergenceTest();
    domainStamp = 0;
    return 0;
}

int StaticAnalysis::setIntegrator(StaticIntegrator& theNewIntegrator) {
    driver_support::replacePiece(theIntegrator, theNewIntegrator);
    theIntegrator->setLinks(*theAnalysisModel, *theSOE);
    theConstraintHandler->setLinks(*getDomainPtr(), *theAnalysisModel, *theIntegrator);
    theAlgorithm->setLinks(*theAnalysisModel, *theIntegrator, *theSOE);
    domainStamp = 0;
    return 0;
}

int StaticAnalysis::setLinearSOE(LinearSOE& theNewSOE) {
    driver_support::replacePiece(theSOE, theNewSOE);
    theIntegrator->setLinks(*theAnalysisModel, *theSOE);
    theAlgorithm->setLinks(*theAnalysisModel, *theIntegrator, *theSOE);
    domainStamp = 0;
    return 0;
}

int StaticAnalysis::setConvergenceTest(ConvergenceTest& theNewTest) {
    driver_support::replacePiece(theTest, theNewTest);
    return theAlgorithm->setConvergenceTest(theTest);
}
