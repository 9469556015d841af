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
    factorisedOnPattern = 0;
    return 0;
}

int UmfpackGenLinSolver::setSize() {
    factoredStamp = 0;
    factorisedOnPattern = 0;
    announced = SparseFactorisation::Method::None;
    if (theSOE == nullptr) return 0;
    // The analysis of the new pattern is made with its first values.
    factorisation.setPattern(&theSOE->pattern);
    return 0;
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
        const auto begin = std::chrono::steady_clock::now();
        const int result = factorisation.factor(soe.A);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (result < 0) {
            factoredStamp = 0;
            soe.setSingularEquation(factorisation.singularEquation());
            soe.setFactorisationLackedMemory(factorisation.lackedMemory());
            return result;
        }
        countFactorisation({factorisation.negativePivots(), factorisation.determinantSign(),
                            factorisation.choleskyRefused() || factorisation.negativePivots() > 0 ||
                                factorisation.determinantSign() < 0,
                            factorisation.symmetric()});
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
