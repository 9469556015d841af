#include "numerics/UmfpackGenLinSolver.h"

#include <umfpack.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "numerics/UmfpackGenLinSOE.h"

#include <type_traits>

static_assert(UMFPACK_CONTROL == 20 && UMFPACK_INFO == 90, "UMFPACK array sizes changed");
// The system keeps its pattern in longs, UMFPACK's 64-bit index type.
static_assert(std::is_same_v<SuiteSparse_long, long>, "UMFPACK's long index is not long");

namespace {
constexpr int kUmfpackSolverClassTag = 14;
}

UmfpackGenLinSolver::UmfpackGenLinSolver() : LinearSOESolver(kUmfpackSolverClassTag) {
    umfpack_dl_defaults(Control);
    // Solid models give large, structurally symmetric 3-D systems: nested
    // dissection keeps their fill (and memory) an order of magnitude below
    // the default ordering.
    Control[UMFPACK_ORDERING] = UMFPACK_ORDERING_METIS;
    Control[UMFPACK_STRATEGY] = UMFPACK_STRATEGY_SYMMETRIC;
    for (double& v : Info) v = 0.0;
}

UmfpackGenLinSolver::~UmfpackGenLinSolver() {
    releaseNumeric();
    releaseSymbolic();
}

int UmfpackGenLinSolver::setLinearSOE(UmfpackGenLinSOE& soe) {
    theSOE = &soe;
    releaseNumeric();
    releaseSymbolic();
    return 0;
}

void UmfpackGenLinSolver::releaseSymbolic() {
    if (Symbolic != nullptr) umfpack_dl_free_symbolic(&Symbolic);
    Symbolic = nullptr;
}

void UmfpackGenLinSolver::releaseNumeric() {
    if (Numeric != nullptr) umfpack_dl_free_numeric(&Numeric);
    Numeric = nullptr;
}

int UmfpackGenLinSolver::analyse(bool withValues) {
    releaseNumeric();
    releaseSymbolic();
    UmfpackGenLinSOE& soe = *theSOE;
    // The rows of A are handed over as columns: UMFPACK analyses A^T.
    const int status = umfpack_dl_symbolic(soe.n, soe.n, soe.rowStart.data(), soe.colA.data(),
                                           withValues ? soe.A.data() : nullptr, &Symbolic, Control,
                                           Info);
    if (status != UMFPACK_OK) {
        std::cerr << "WARNING UmfpackGenLinSolver::setSize(void)- " << status
                  << " returned in umfpack_symbolic()\n";
        return fail(status);
    }
    analysedPattern = soe.patternStamp;
    return 0;
}

int UmfpackGenLinSolver::setSize() {
    if (theSOE == nullptr || theSOE->n <= 0) {
        releaseNumeric();
        releaseSymbolic();
        return 0;
    }
    // The pattern is new: analyse it now (values are all zero, so only the
    // pattern is used) and keep the analysis for every solve until the next
    // resize.
    return analyse(false);
}

void UmfpackGenLinSolver::reportBlock(int status, bool outOfMemoryHint) {
    std::cout << "==== From UMFPACK: umfpack_di_report_info() ====\n" << std::flush;
    umfpack_dl_report_status(Control, status);
    umfpack_dl_report_info(Control, Info);
    std::fflush(stdout);
    std::cout << "======== END: umfpack_di_report_info() ========\n";
    if (outOfMemoryHint) std::cout << " Please use parallel VESK if out of memory.\n";
    std::cout << std::flush;
}

int UmfpackGenLinSolver::fail(int status) {
    releaseNumeric();
    releaseSymbolic();
    return -std::abs(status);
}

int UmfpackGenLinSolver::solve() {
    if (theSOE == nullptr) {
        std::cerr << "WARNING UmfpackGenLinSolver::solve(void)- "
                  << " No LinearSOE object has been set\n";
        return -1;
    }
    UmfpackGenLinSOE& soe = *theSOE;
    if (soe.n == 0) return 0;
    if (Symbolic == nullptr || analysedPattern != soe.patternStamp) {
        const int result = analyse(true);
        if (result < 0) return result;
    }
    releaseNumeric();
    int status = umfpack_dl_numeric(soe.rowStart.data(), soe.colA.data(), soe.A.data(), Symbolic,
                                    &Numeric, Control, Info);
    if (status != UMFPACK_OK) {
        std::cerr << "WARNING UmfpackGenLinSolver::solve(void)- " << status
                  << " returned in umfpack_numeric()\n";
        reportBlock(status, true);
        releaseNumeric();
        // The pattern analysis stays valid for the next values.
        return -std::abs(status);
    }
    // Solving the transposed system with the factors of A^T gives A x = b.
    status = umfpack_dl_solve(UMFPACK_At, soe.rowStart.data(), soe.colA.data(), soe.A.data(),
                              soe.x(), soe.b(), Numeric, Control, Info);
    releaseNumeric();
    if (status != UMFPACK_OK) {
        std::cerr << "WARNING UmfpackGenLinSolver::solve(void)- " << status
                  << " returned in umpack_solve()\n";
        reportBlock(status, false);
        return -std::abs(status);
    }
    return 0;
}
