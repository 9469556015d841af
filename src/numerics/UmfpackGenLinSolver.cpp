#include "numerics/UmfpackGenLinSolver.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "numerics/UmfpackGenLinSOE.h"

namespace {
constexpr int kUmfpackSolverClassTag = 14;

// Whether this process has said that a symmetric system goes to Cholesky in
// place of UMFPACK's LU.
bool choleskyInPlaceOfLUTold = false;
}

// A singular system is said by its result alone: the system keeps the
// equation, which the analysis names by its node and DOF.
UmfpackGenLinSolver::UmfpackGenLinSolver() : LinearSOESolver(kUmfpackSolverClassTag) { factorisation.setQuiet(true); }

int UmfpackGenLinSolver::setLinearSOE(UmfpackGenLinSOE& soe) {
    theSOE = &soe;
    factorisation.setPattern(nullptr);
    factoredStamp = 0;
    factoredLayout = 0;
    factorisedOnPattern = 0;
    return 0;
}

int UmfpackGenLinSolver::setSize() {
    factoredStamp = 0;
    factorisedOnPattern = 0;
    announced = SparseFactorisation::Method::None;
    if (theSOE == nullptr) return 0;
    // A pattern laid out as it was keeps a Cholesky factorisation, whose
    // analysis is the pattern's alone: its factors serve the matrix formed
    // again with their values. LU's analysis takes the first values of
    // the pattern and is made anew.
    if (factorisation.method() == SparseFactorisation::Method::Cholesky &&
        factoredLayout == theSOE->pattern.layoutStamp())
        return 0;
    // The analysis of the new pattern is made with its first values.
    factorisation.setPattern(&theSOE->pattern);
    factoredLayout = 0;
    return 0;
}

ValuesDigest UmfpackGenLinSolver::digestOf(const SparsePattern& pattern, const double* values, bool second) {
    // The second half's diagonal places hold no entry (what lies there is
    // not read).
    const long* rowStart = pattern.rowStarts();
    const long half = pattern.triangleEntries();
    ValuesDigester digest(static_cast<std::uint64_t>(half) ^ (second ? 1 : 0));
    const double* at = second ? values + pattern.mirrorOffset() : values;
    for (int k = 0; k < pattern.size(); k++)
        for (long p = rowStart[k] + (second ? 1 : 0); p < rowStart[k + 1]; p++)
            digest.add(at[p], static_cast<std::uint64_t>(p));
    return digest.finish();
}

bool UmfpackGenLinSolver::factorsServe(const UmfpackGenLinSOE& soe) const {
    if (!factorisation.factored() || factoredLayout == 0 || factoredLayout != soe.pattern.layoutStamp() ||
        soe.A.values.empty())
        return false;
    const SparsePattern& pattern = soe.pattern;
    const double* values = soe.A.data();
    // The factorisation takes a symmetric A by Cholesky, from its first
    // half; other values (or those of a pattern Cholesky refused) by LU,
    // from both.
    if (factorisation.method() == SparseFactorisation::Method::Cholesky)
        return (soe.A.mirrorDropped || pattern.symmetric(values)) &&
               digestOf(pattern, values, false) == factoredFirst;
    return !soe.A.mirrorDropped && digestOf(pattern, values, false) == factoredFirst &&
           digestOf(pattern, values, true) == factoredSecond;
}

int UmfpackGenLinSolver::solve() {
    if (theSOE == nullptr) {
        std::cerr << "WARNING UmfpackGenLinSolver::solve(void)- "
                  << " No LinearSOE object has been set\n";
        return -1;
    }
    UmfpackGenLinSOE& soe = *theSOE;
    soe.setSingularEquation(-1);
    soe.setFactorisationLackedMemory(false);
    if (soe.n == 0) return 0;
    if (!factorisation.factored() || factoredStamp != soe.getMatrixStamp()) {
        // A matrix formed again with the values factorised is solved with
        // their factors, which a factorisation would make again to the bit.
        const bool served = factorsServe(soe);
        double seconds = 0.0;
        if (served) {
            // As the factorisation would, Cholesky gives a second half back.
            if (factorisation.method() == SparseFactorisation::Method::Cholesky) soe.A.dropMirror(soe.pattern);
            countFactorsServingAgain();
        } else {
            const auto begin = std::chrono::steady_clock::now();
            const int result = factorisation.factor(soe.A);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (result < 0) {
                factoredStamp = 0;
                factoredLayout = 0;
                soe.setSingularEquation(factorisation.singularEquation());
                soe.setFactorisationLackedMemory(factorisation.lackedMemory());
                return result;
            }
            countFactorisation({factorisation.negativePivots(), factorisation.determinantSign(),
                                factorisation.choleskyRefused() || factorisation.negativePivots() > 0 ||
                                    factorisation.determinantSign() < 0,
                                factorisation.symmetric()});
            // The values it read.
            factoredFirst = digestOf(soe.pattern, soe.A.data(), false);
            factoredSecond = factorisation.method() == SparseFactorisation::Method::LU
                                 ? digestOf(soe.pattern, soe.A.data(), true)
                                 : ValuesDigest();
            factoredLayout = soe.pattern.layoutStamp();
        }
        factoredStamp = soe.getMatrixStamp();
        factorisation.announce(seconds, factorisation.method() != announced);
        announced = factorisation.method();
        // A system factorised once is, as a rule, only substituted from then
        // on (a linear run, a tangent kept over steps): its values go back
        // while the Cholesky factor stands, and the rest of the run (its
        // output steps above all) goes without them. A system assembled
        // again takes fresh zeros and keeps its values from then on. They go
        // once a solution of a load was checked against them.
        const bool cholesky = factorisation.method() == SparseFactorisation::Method::Cholesky;
        releasePending = ++factorisedOnPattern == 1 && cholesky;
        checkPending = cholesky;
    }
    // A solution of a load is checked against the values factorised (the
    // LU path keeps a copy of its own and checks every one); a zero load's
    // solution, zero, tells nothing.
    const double* b = soe.b();
    const bool check = checkPending && !soe.valuesReleased && std::any_of(b, b + soe.n, [](double v) { return v != 0.0; });
    const int solved = factorisation.solve(b, soe.x(), check ? soe.A.data() : nullptr);
    if (check) {
        checkPending = false;
        if (releasePending) soe.releaseValues();
        releasePending = false;
    }
    // A solution that is none names the equation of a singular matrix.
    if (solved < 0) {
        soe.setSingularEquation(factorisation.singularEquation());
        return solved;
    }
    // Said once a solution of a load stood its check.
    if (factorisation.method() == SparseFactorisation::Method::Cholesky && !checkPending && !choleskyInPlaceOfLUTold) {
        choleskyInPlaceOfLUTold = true;
        std::cout << "Sparse solver: the system is symmetric and positive definite, so it is factorised by "
                     "Cholesky (CHOLMOD) in place of the LU of UMFPACK that \"define solver UMFPack\" names: "
                     "the same solution in less time and memory. A system that is not symmetric, or not "
                     "positive definite, goes to UMFPACK's LU.\n";
    }
    return 0;
}
