/*
 * Judges after each iteration whether an equilibrium step has converged, with eight tests that
 * share a history base and split into a norm family and an energy family. setEquiSolnAlgo links a
 * test to the system of equations, start() sets the counter to 1, and test() then reads the
 * solution X and right-hand side B, records a measure and compares it with the tolerance. The
 * counter is the shared state: 0 means start() has not run, and a converged test returns it as the
 * iteration number. Reference values for relative measures are kept in the domain when one can be
 * reached, so they can carry over from step to step.
 */
#include "analysis/ConvergenceTests.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>

#include "analysis/AnalysisModel.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/KeptPrecision.h"
#include "domain/Domain.h"
#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/LinearSOE.h"

// The template <> prefix makes each registration an explicit specialization. The tags must stay 1
// to 8 in this order, because the same numbers index the texts table and select the case in
// nameOf.
#define VESK_REGISTER_TEST(Class, tag) template <> VESK_REGISTER(ConvergenceTest, Class, tag)
VESK_REGISTER_TEST(CTestNormUnbalance, 1);
VESK_REGISTER_TEST(CTestNormDispIncr, 2);
VESK_REGISTER_TEST(CTestEnergyIncr, 3);
VESK_REGISTER_TEST(CTestRelativeNormUnbalance, 4);
VESK_REGISTER_TEST(CTestRelativeNormDispIncr, 5);
VESK_REGISTER_TEST(CTestRelativeEnergyIncr, 6);
VESK_REGISTER_TEST(CTestAverageNormUnbalance, 7);
VESK_REGISTER_TEST(CTestAverageNormDispIncr, 8);
#undef VESK_REGISTER_TEST

namespace {

// The wording that differs between the classes, held as data so that the shared base can print the
// right message from the class tag alone.
struct TestTexts {
    const char* noSoe;
    const char* notStarted;
    // The statement that makes the test when no other is named: the form
    // without verbose_level.
    const char* statement;
};

// Indexed by class tag.
const TestTexts texts[9] = {
    {"", "", ""},
    {"WARNING: CTestNormUnbalance::setEquiSolnAlgo - no SOE\n",
     "WARNING: CTestNormUnbalance::test() - start() was never invoked.\n", "Absolute_Norm_Unbalanced_Force"},
    {"WARNING: CTestNormDisp::setEquiSolnAlgo() - no SOE\n",
     "WARNING: CTestNormDisp::test() - start() was never invoked.\n", "Absolute_Norm_Displacement_Increment"},
    {"WARNING: CTestEnergyIncr::setEquiSolnAlgo - no SOE\n",
     "WARNING: CTestEnergyIncr::test() - start() was never invoked.\n", "Energy_Increment"},
    {"WARNING: CTestRelativeNormUnbalance::setEquiSolnAlgo - no SOE\n",
     "WARNING: CTestRelativeNormUnbalance::test() - start() was never invoked.\n", "Relative_Norm_Unbalanced_Force"},
    {"WARNING: CTestRelativeNormDisp::setEquiSolnAlgo() - no SOE\n",
     "WARNING: CTestRelativeNormDisp::test() - start() was never invoked.\n", "Relative_Norm_Displacement_Increment"},
    {"WARNING: CTestRelativeEnergyIncr::setEquiSolnAlgo - no SOE\n",
     "WARNING: CTestRelativeEnergyIncr::test() - start() was never invoked.\n", "Relative_Energy_Increment"},
    {"WARNING: CTestAverageNormUnbalance::setEquiSolnAlgo - no SOE\n",
     "WARNING: CTestAverageNormUnbalance::test() - start() was never invoked.\n", "Average_Norm_Unbalanced_Force"},
    {"WARNING: CTestAverageNormDisp::setEquiSolnAlgo() - no SOE\n",
     "WARNING: CTestAverageNormDisp::test() - start() was never invoked.\n", "Average_Norm_Displacement_Increment"},
};

// A tag outside 1 to 8 gets entry 0, whose strings are empty: tag 9 prints nothing instead of
// reading past the array.
const TestTexts& textsOf(int classTag) { return texts[classTag >= 1 && classTag <= 8 ? classTag : 0]; }

// The numbers count the characters, a tab being one; the two indents differ by a single space.
const char* const prefix13 = "\t \t          ";
const char* const prefix14 = "\t \t           ";

// These names are not always those in the texts table (tag 2 is CTestNormDispIncr here and
// CTestNormDisp there), so neither can be built from the other. Tag 8 is served by the default
// case.
const char* nameOf(int classTag) {
    switch (classTag) {
        case 1: return "CTestNormUnbalance";
        case 2: return "CTestNormDispIncr";
        case 3: return "CTestEnergyIncr";
        case 4: return "CTestRelativeNormUnbalance";
        case 5: return "CTestRelativeNormDispIncr";
        case 6: return "CTestRelativeEnergyIncr";
        case 7: return "CTestAverageNormUnbalance";
        default: return "CTestAverageNormDispIncr";
    }
}

}  // namespace

// Caps what is allocated at first, so that a very large iteration limit costs no memory until
// record() needs the entries.
int HistoryConvergenceTest::historyLength(int maxIter) { return std::min(maxIter, kHistoryAtOnce); }

// Stores the measure of iteration n, counted from 1, and ignores an n outside 1 to the limit. The
// history at least doubles when it is too short but never passes the limit: with 100 entries, n =
// 101 and a limit of 150, doubling gives 200 and the cap makes it 150. The doubling is done in
// long long because twice a large int could overflow.
void HistoryConvergenceTest::record(int n, double norm) {
    if (n < 1 || n > maxNumTests) return;
    if (n > normHistory.size()) {
        const long long doubled = 2LL * std::max(normHistory.size(), 1);
        normHistory.resize(static_cast<int>(std::min<long long>(std::max<long long>(doubled, n), maxNumTests)));
    }
    normHistory(n - 1) = norm;
}

HistoryConvergenceTest::HistoryConvergenceTest(int classTag, const char* name, double tol, int maxIter, int flag)
    : Recorded(classTag), name(name), tolerance(tol), maxNumTests(maxIter), printFlag(flag),
      normHistory(maxIter > 0 ? historyLength(maxIter) : 1) {
    if (maxIter == 0 && tol == 0.0 && flag == 0) return;  // broker's empty test keeps one entry
    // With no iterations allowed the history stays empty; record() then rejects every n, so
    // nothing is written into it.
    if (maxIter <= 0) normHistory = Vector();
}

// Only a missing system of equations is refused. The integrator may be null, since
// lastStepReference() checks it before use.
int HistoryConvergenceTest::setEquiSolnAlgo(EquiSolnAlgo& theAlgo) {
    soe = theAlgo.getLinearSOEptr();
    integrator = theAlgo.getIncrementalIntegratorPtr();
    if (soe == nullptr) {
        std::cerr << textsOf(getClassTag()).noSoe;
        return -1;
    }
    return 0;
}

// Says nothing when the system is missing, but reports a test made before start(), which it
// recognises by a counter still at 0.
bool HistoryConvergenceTest::ready(const char*) {
    if (soe == nullptr) return false;
    if (numTests == 0) {
        std::cerr << textsOf(getClassTag()).notStarted;
        return false;
    }
    return true;
}

// One routine serves both directions: the failure message is chosen by direction first, then the
// derived class moves its own fields through recordSettings().
void HistoryConvergenceTest::record(RecordIO& r) {
    r.failingWith(r.sending() ? std::string(name) + "::sendSelf() - failed to send data\n"
                              : "WARNING: " + std::string(name) + "::receiveSelf() - failed to receive data\n");
    recordSettings(r);
}

// Returns the slot itself, not a copy, so the caller can update it. Slot 0 is for the unbalance, 1
// for the displacement increment and 2 for the energy. Without an integrator, model or domain the
// test falls back on its own slots.
double& HistoryConvergenceTest::lastStepReference(int which) {
    AnalysisModel* model = integrator != nullptr ? integrator->getAnalysisModelPtr() : nullptr;
    Domain* domain = model != nullptr ? model->getDomainPtr() : nullptr;
    return domain != nullptr ? domain->lastStepReferences()[which] : ownReferences[which];
}

std::string HistoryConvergenceTest::statementName() const {
    return statement.empty() ? textsOf(getClassTag()).statement : statement;
}

// Leaves the parenthesis after the tolerance open: the caller must close it, either at once or
// after adding the value reached.
void HistoryConvergenceTest::writeHeader(std::ostream& s, const char* spacing) const {
    s << "\t [iteration " << std::setw(5) << numTests << "/";
    s << std::left << std::setw(5) << maxNumTests << "]" << spacing << "Convergence Test: " << statementName()
      << " (tol: " << tolerance;
}

// ---- norm family ---------------------------------------------------------

NormConvergenceTest::NormConvergenceTest(int classTag, Measure measure, double tol, int maxIter, int flag,
                                         double absTol)
    : HistoryConvergenceTest(classTag, nameOf(classTag), tol, maxIter, flag), measure(measure),
      absTolerance(absTol) {}

// Needs B to be formed already, since its norm goes into the unbalance reference. The increment
// reference has to wait for the first test(), when X holds a solution.
int NormConvergenceTest::start() {
    if (soe == nullptr) {
        std::cerr << "WARNING: " << name << "::start() - no SOE\n";
        return -1;
    }
    normHistory.Zero();
    numTests = 1;
    refNormB = stepReference(std::max(soe->getB().Norm(), prediction().unbalance), lastStepReference(0), 1e-12);
    // Provisional: the first test() writes its own measure into the same entry.
    record(1, refNormB);
    return 0;
}

namespace {
const char* const noFreeUnknowns = "none (the system has no free unknowns: every DOF is held)";
}  // namespace

// The order of norms must match the labels. Entries 2 and 3 are the averages, which have no value
// when there are no equations, so a phrase is printed in their place.
void NormConvergenceTest::writeNorms(std::ostream& s, const double norms[6], bool noEquations) const {
    static const char* const labels[6] = {"   Absolute Norm deltaF: ", "   Absolute Norm deltaU: ",
                                          "   Average  Norm deltaF: ", "   Average  Norm deltaU: ",
                                          "   Relative Norm deltaF: ", "   Relative Norm deltaU: "};
    const KeptPrecision kept(s, 5);
    for (int i = 0; i < 6; ++i) {
        s << prefix13 << "     " << labels[i];
        if (noEquations && (i == 2 || i == 3))
            s << noFreeUnknowns;
        else
            s << norms[i];
        s << "\n";
    }
}

int NormConvergenceTest::test() {
    if (soe == nullptr) return -2;
    if (!ready("test")) return -2;

    const Vector& B = soe->getB();
    const Vector& X = soe->getX();
    const double n = B.size();
    const double nB = B.Norm();
    const double nX = X.Norm();
    // Divides by the root of the number of equations: a norm of 6 over 9 equations averages 2.
    // With no equations this is 0/0, a NaN.
    const double avgB = nB / std::sqrt(n);
    const double avgX = nX / std::sqrt(n);
    // For this measure the unbalance reference is taken afresh at the first test. It affects only
    // the printed relative norm, as the value judged is avgX.
    if (measure == Measure::AvgDispIncr && numTests == 1) refNormB = nB;
    if (numTests == 1) refNormX = stepReference(std::max(nX, prediction().increment), lastStepReference(1), 1e-12);
    // A zero reference would make the division meaningless, so the plain norm stands in for the
    // ratio.
    const double relB = refNormB == 0.0 ? nB : nB / refNormB;
    const double relX = refNormX == 0.0 ? nX : nX / refNormX;
    const double norms[6] = {nB, nX, avgB, avgX, relB, relX};

    double v = 0.0;
    double absolute = 0.0;
    bool withAbsolute = false;
    switch (measure) {
        case Measure::AbsUnbalance: v = nB; break;
        case Measure::AbsDispIncr: v = nX; break;
        case Measure::AvgUnbalance: v = avgB; break;
        case Measure::AvgDispIncr: v = avgX; break;
        case Measure::RelUnbalance: v = relB; absolute = nB; withAbsolute = true; break;
        case Measure::RelDispIncr: v = relX; absolute = nX; withAbsolute = true; break;
    }
    record(numTests, v);

    // A test given verbose_level = 0 reports only a failure.
    if (!(quietAtLevelZero && printFlag == 0)) {
        writeHeader(std::cout, " ");
        std::cout << ")\n";
        writeNorms(std::cout, norms, B.size() == 0);
    }

    // The relative measures have a second way to converge: a ratio of 0.2 against a tolerance of
    // 0.01 still passes if the plain norm is within absTolerance. A NaN compares false and so does
    // not pass.
    if (v <= tolerance || (withAbsolute && absolute <= absTolerance)) return numTests;
    // With a limit of 3, unconverged tests 1 and 2 return -1 and the third goes on to the failure
    // below.
    if (numTests < maxNumTests) {
        ++numTests;
        return -1;
    }
    // Same return code and counter change as the reported failure, only without the message.
    if (failureUnsaid) {
        ++numTests;
        return -2;
    }
    const KeptPrecision kept(std::cerr, 5);
    writeHeader(std::cerr, "  ");
    // At verbose_level = 0 the failure is one line, with the norm tested.
    if (quietAtLevelZero && printFlag == 0) {
        std::cerr << ", reached ";
        if (std::isnan(v) && B.size() == 0)
            std::cerr << noFreeUnknowns;
        else
            std::cerr << v;
        std::cerr << ")     !!!FAILED TO CONVERGE!!! [EXITING..]" << "\n";
    } else {
        std::cerr << ")     !!!FAILED TO CONVERGE!!! [EXITING..]" << "\n";
        writeNorms(std::cerr, norms, B.size() == 0);
    }
    // Advanced after the report, so that the header shows the last iteration made and not one
    // beyond the limit.
    ++numTests;
    return -2;
}

// Records: the tolerance and the iteration limit, then per class the absolute
// tolerance or (absolute norm tests) a zero print flag and the history length.
// Integers travel as doubles.
void NormConvergenceTest::recordSettings(RecordIO& r) {
    const int tag = getClassTag();
    const bool absolute = tag == 1 || tag == 2;
    const bool relative = tag == 4 || tag == 5;
    double tol = tolerance, absTol = absTolerance;
    int limit = maxNumTests, flag = 0, history = normHistory.size();
    // The print flag travels as 0.
    auto zeroFlag = RecordIO::computed([] { return 0.0; }, [&flag](double v) { flag = static_cast<int>(v); });
    if (absolute)
        r.doubles(Wrap::no, tol, limit, zeroFlag, history);
    else if (relative)
        r.doubles(Wrap::no, tol, limit, absTol);
    else
        r.doubles(Wrap::no, tol, limit);
    // Sending ends here. Received values sit in locals until this check passes, so a failed
    // receive leaves the tolerance, limit and flag as they were.
    if (!r.receiving() || !r.ok()) return;
    if (history < 0) {
        r.refuse(("WARNING: " + std::string(name) + "::receiveSelf() - failed to receive data\n").c_str());
        return;
    }
    tolerance = tol;
    maxNumTests = limit;
    if (absolute) {
        printFlag = flag;
        normHistory.resize(history);
    } else {
        if (relative) absTolerance = absTol;
        // These classes do not send a history length, so it is worked out again from the received
        // limit.
        normHistory.resize(historyLength(maxNumTests));
    }
}

// ---- energy family -------------------------------------------------------

namespace {
// Shared by all energy tests, whichever object accepted the step.
int proceededSteps = 0;
}  // namespace

// Reading resets the count, so each accepted step is handed out once.
int EnergyConvergenceTest::takeProceededSteps() {
    const int n = proceededSteps;
    proceededSteps = 0;
    return n;
}

EnergyConvergenceTest::EnergyConvergenceTest(int classTag, bool relative, double tol, int maxIter, int flag)
    : HistoryConvergenceTest(classTag, nameOf(classTag), tol, maxIter, flag), relative(relative) {}

// Sets no energy reference yet, because the energy needs the increment that the first solve
// produces.
int EnergyConvergenceTest::start() {
    if (soe == nullptr) {
        std::cerr << "WARNING: " << name << "::start() - no SOE\n";
        return -1;
    }
    normHistory.Zero();
    numTests = 1;
    if (relative) refEnergy = 0.0;
    return 0;
}

void EnergyConvergenceTest::writeReport(std::ostream& s, const char* prefix, const char* ending, double value,
                                        double normX, double normB) const {
    writeHeader(s, "  ");
    s << ending << "\n";
    const KeptPrecision kept(s, 5);
    if (relative) {
        s << prefix << "     " << "   dX.dR/dX1.dR1: " << value << "\n";
        s << prefix << "     " << "   Norm deltaX  : " << normX << "\n";
        s << prefix << "     " << "   Norm deltaF  : " << normB << "\n";
    } else {
        s << prefix << "     " << "   Norm Energy: " << value << "\n";
        s << prefix << "     " << "   Norm deltaX: " << normX << "\n";
        s << prefix << "     " << "   Norm deltaF: " << normB << "\n";
    }
}

int EnergyConvergenceTest::test() {
    if (soe == nullptr) return -2;
    if (!ready("test")) return -2;

    const Vector& X = soe->getX();
    const Vector& B = soe->getB();
    const double p = X ^ B;
    // Half the size of the product of X and B, its sign dropped: a product of -8 gives 4.
    // Otherwise a large negative product would count as below the tolerance.
    const double e = p >= 0.0 ? 0.5 * p : -0.5 * p;
    // The history holds the energy itself, also for the relative test, which judges a ratio.
    record(numTests, e);

    double value = e;
    if (relative) {
        // The first relative test only sets the reference and asks for another iteration, whatever
        // the energy, so the earliest iteration number it can return is 2. With a reference of 4,
        // a later energy of 0.01 gives a ratio of 0.0025.
        if (numTests == 1) {
            numTests = 2;
            refEnergy = stepReference(std::max(e, 0.5 * prediction().work), lastStepReference(2), 1e-12);
            return -1;
        }
        value = refEnergy == 0.0 ? e : e / refEnergy;
        if (printFlag == 1)
            std::cout << statementName() << ": iteration " << numTests
                      << " current ratio (dX.dR/dX1.dR1): " << value << " (max: " << tolerance << ")\n";
        else if (printFlag == 4)
            writeReport(std::cout, prefix14, ")", value, X.Norm(), B.Norm());
    } else if (printFlag == 1 || printFlag == 4) {
        writeReport(std::cout, prefix13, ")", value, X.Norm(), B.Norm());
    }

    if (value <= tolerance) {
        if (printFlag == 1) std::cout << "\n";
        // Flag 2 stays silent during the iterations and reports just the converged one.
        if (printFlag == 2) writeReport(std::cout, prefix14, ")", value, X.Norm(), B.Norm());
        return numTests;
    }
    if (numTests < maxNumTests) {
        ++numTests;
        return -1;
    }
    // Out of iterations: a failure, except with print flag 5, which accepts
    // the step as it is; the report says so on the error stream (and so in
    // the run log) for every such step.
    if (printFlag == 5) {
        writeReport(std::cerr, prefix14, ")     !!!FAILED TO CONVERGE!!! [PROCEEDING..]", value, X.Norm(), B.Norm());
        // The positive number returned next looks like convergence to the caller; this count is
        // what tells such steps apart.
        ++proceededSteps;
        return numTests;
    }
    if (failureUnsaid) {
        ++numTests;
        return -2;
    }
    if (quietAtLevelZero && printFlag == 0) {
        // At verbose_level = 0 the failure is one line, with the value tested.
        writeHeader(std::cerr, "  ");
        const KeptPrecision kept(std::cerr, 5);
        std::cerr << ", reached " << value << ")     !!!FAILED TO CONVERGE!!! [EXITING..]\n";
    } else {
        writeReport(std::cerr, relative ? prefix13 : prefix14, ")     !!!FAILED TO CONVERGE!!! [EXITING..]", value,
                    X.Norm(), B.Norm());
    }
    ++numTests;
    return -2;
}

void EnergyConvergenceTest::recordSettings(RecordIO& r) {
    r.doubles(Wrap::no, tolerance, maxNumTests);
    // The print flag is not part of the record, so the receiver keeps its own. The history is
    // resized only after a good receive, as its length comes from the limit just read.
    if (r.receiving() && r.ok()) normHistory.resize(historyLength(maxNumTests));
}
