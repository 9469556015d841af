#include "numerics/ProfileSPDLinDirectSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <new>

#include "numerics/MemoryGuard.h"
#include "numerics/ProfileSPDLinSOE.h"
#include "numerics/StopRequest.h"

namespace {

constexpr int kDirectSolverClassTag = 4;

// Four partial sums break the dependency chain of one running sum, which
// otherwise limits the column reduction (the hot loop) to one add per
// floating-point latency.
double dot(const double* a, const double* b, int n) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        s0 += a[k] * b[k];
        s1 += a[k + 1] * b[k + 1];
        s2 += a[k + 2] * b[k + 2];
        s3 += a[k + 3] * b[k + 3];
    }
    for (; k < n; k++) s0 += a[k] * b[k];
    return (s0 + s1) + (s2 + s3);
}

// The forward reduction of one entry of the right side by its row of L:
// the sum of -l(j) x(j), one term at a time in the order of j. The
// factorisation reduces the right side so as it makes each column, and the
// first solve with factors that were kept reduces it here the same way, so
// that a solution is the same to the bit whether its factors were made
// again or kept.
double rowReduction(const double* l, const double* x, int n) {
    double r = 0.0;
    for (int k = 0; k < n; k++) r -= l[k] * x[k];
    return r;
}

}  // namespace

ProfileSPDLinDirectSolver::ProfileSPDLinDirectSolver(double tol)
    : ProfileSPDLinSolver(kDirectSolverClassTag), minDiagTol(tol) {}

int ProfileSPDLinDirectSolver::setProfileSOE(ProfileSPDLinSOE& soe) {
    if (theSOE != nullptr) {
        std::cerr << "ProfileSPDLinDirectSolver::setProfileSOE() - "
                  << " has already been called \n";
        return -1;
    }
    theSOE = &soe;
    return 0;
}

int ProfileSPDLinDirectSolver::setSize() {
    if (theSOE == nullptr) {
        std::cerr << "ProfileSPDLinDirectSolver::setSize()"
                  << " No system has been set\n";
        return -1;
    }
    const int n = theSOE->n;
    if (n == 0) return 0;
    size = n;
    colTop = std::make_unique<int[]>(n);
    colStart = std::make_unique<long[]>(n);
    invPivot = std::make_unique<double[]>(n);
    work = std::make_unique<double[]>(n);
    const int* diagPos = theSOE->diagPos.get();
    colTop[0] = 0;
    colStart[0] = 0;
    for (int i = 1; i < n; i++) {
        colTop[i] = i - (diagPos[i] - diagPos[i - 1]) + 1;
        colStart[i] = diagPos[i - 1];
    }
    return 0;
}

namespace {
// A pivot below this fraction of its column's diagonal entry is taken as
// zero: some thousands of times the rounding error of double precision.
constexpr double kSingularPivotRatio = 1e-12;
}  // namespace

// A zero or vanishing pivot says nothing: the system holds the equation it
// is singular at, which the analysis names by its node and DOF (and what to
// change) in one line.
int ProfileSPDLinDirectSolver::decompose(int n, double* x) {
    double* A = theSOE->A.get();
    const double first = A[0];
    if (first == 0.0) {
        theSOE->setSingularEquation(0);
        return -2;
    }
    if (first < 0.0) {
        // A negative diagonal entry: not positive definite.
        noteRefusedFactorisation({-1, 0, true, true});
        std::cerr << "WARNING: define solver ProfileSPD: the system of equations is not positive definite (its first "
                     "equation's diagonal entry is "
                  << first
                  << "): this solver factorises only symmetric positive definite systems; define solver UMFPack; "
                     "solves any.\n";
        return -2;
    }
    if (first <= minDiagTol) {
        theSOE->setSingularEquation(0);
        return -2;
    }
    invPivot[0] = 1.0 / first;
    // The run's own loop: a request to end the run ends it at the next
    // column (as the scope ends), within the bound where a column takes long.
    const stop_request::LongCall call("the factorisation of the system of equations");
    for (int i = 1; i < n; i++) {
        if (stop_request::giving_up()) return -2;
        const int t = colTop[i];
        double* colI = A + colStart[i];  // colI[k - t] is entry (k, i)
        // Reduce the entries of column i above the diagonal against the
        // already factored columns.
        for (int j = t; j < i; j++) {
            const int s = std::max(t, colTop[j]);
            if (s < j) colI[j - t] -= dot(A + colStart[j] + (s - colTop[j]), colI + (s - t), j - s);
        }
        // Scale by the pivots and form the new pivot.
        const double aii = colI[i - t];
        double p = aii;
        for (int j = t; j < i; j++) {
            const double u = colI[j - t];
            const double l = u * invPivot[j];
            p -= l * u;
            colI[j - t] = l;
        }
        // A pivot that has lost all of its diagonal entry but round-off is
        // the zero pivot of a singular matrix (a model that can move as a
        // rigid body or a mechanism); solving with it gives huge displacements.
        if (p == 0.0 || std::fabs(p) <= minDiagTol || std::fabs(p) <= kSingularPivotRatio * std::fabs(aii)) {
            theSOE->setSingularEquation(i);
            return -2;
        }
        invPivot[i] = 1.0 / p;
        // Reduce x by the row of L just made.
        if (x != nullptr) x[i] += rowReduction(colI, x + t, i - t);
    }
    return 0;
}

int ProfileSPDLinDirectSolver::solve() {
    if (theSOE == nullptr) {
        std::cerr << "ProfileSPDLinDirectSolver::solve(void): "
                  << " - No ProfileSPDSOE has been assigned\n";
        return -1;
    }
    const int n = theSOE->n;
    theSOE->setSingularEquation(-1);
    if (n == 0) return 0;
    double* X = theSOE->x();
    const double* B = theSOE->b();
    std::copy(B, B + n, X);
    // A matrix formed again with the values of the factors set aside is
    // solved with them, which a factorisation would make again to the bit;
    // this first solve with them reduces b as the factorisation would have.
    const bool takenBack = !theSOE->factored && takeFactorsSetAside();
    if (takenBack) countFactorsServingAgain();
    const double* A = theSOE->A.get();
    if (takenBack) {
        for (int i = 1; i < n; i++) {
            const int t = colTop[i];
            X[i] += rowReduction(A + colStart[i], X + t, i - t);
        }
    } else if (theSOE->factored) {
        // A later solve with the same factors, made or kept, reduces b with
        // four partial sums a row: faster, and the same for both.
        for (int i = 1; i < n; i++) {
            const int t = colTop[i];
            X[i] -= dot(A + colStart[i], X + t, i - t);
        }
    } else {
        // Factors to keep: the values and profile they are made of.
        const bool keep = keepRequested;
        if (keep) {
            ValuesDigester digest(static_cast<std::uint64_t>(theSOE->profileLength));
            digest.add(A, theSOE->profileLength);
            keptValues = digest.finish();
            keptProfile.assign(theSOE->diagPos.get(), theSOE->diagPos.get() + n);
        }
        keepArmed = false;
        if (decompose(n, X) < 0) return -2;
        theSOE->factored = true;
        keepArmed = keep;
        countFactorisation(pivotSigns());
    }
    for (int i = 0; i < n; i++) X[i] *= invPivot[i];
    for (int i = n - 1; i > 0; i--) {
        const int t = colTop[i];
        const double xi = X[i];
        const double* colI = A + colStart[i];
        for (int j = t; j < i; j++) X[j] -= colI[j - t] * xi;
    }
    return 0;
}

int ProfileSPDLinDirectSolver::factor(int n) {
    if (theSOE == nullptr) {
        std::cerr << "ProfileSPDLinDirectSolver::factor: "
                  << " - No ProfileSPDSOE has been assigned\n";
        return -1;
    }
    const int systemSize = theSOE->n;
    if (n > systemSize) {
        std::cerr << "ProfileSPDLinDirectSolver::factor: "
                  << " - n " << n << " greater than size of system" << systemSize << "\n";
        return -1;
    }
    if (systemSize == 0 || n <= 0 || theSOE->factored) return 0;
    if (decompose(n, nullptr) < 0) return -2;
    // Only a complete factorisation can serve later solves.
    if (n == systemSize) {
        theSOE->factored = true;
        countFactorisation(pivotSigns());
    }
    return 0;
}

LinearSOESolver::PivotSigns ProfileSPDLinDirectSolver::pivotSigns() const {
    // L D L^T without pivoting: D's negative entries are the matrix's
    // negative eigenvalues.
    int negative = 0;
    for (int i = 0; i < theSOE->n; i++) negative += invPivot[i] < 0.0;
    return {negative, negative % 2 == 0 ? 1 : -1, negative > 0, true};
}

int ProfileSPDLinDirectSolver::restoreMatrix() {
    if (theSOE == nullptr || !theSOE->factored) return 0;
    keepArmed = false;
    double* A = theSOE->A.get();
    // Column i of A = L D L^T above the diagonal: a(j, i) = u(j) + sum over
    // k < j of l(j, k) u(k), with u(k) = d(k) l(i, k). The diagonal entries
    // were never overwritten.
    for (int i = theSOE->n - 1; i > 0; i--) {
        const int t = colTop[i];
        double* colI = A + colStart[i];
        for (int k = t; k < i; k++) work[k - t] = colI[k - t] / invPivot[k];
        for (int j = t; j < i; j++) {
            const int s = std::max(t, colTop[j]);
            colI[j - t] = work[j - t] + dot(A + colStart[j] + (s - colTop[j]), work.get() + (s - t), j - s);
        }
    }
    return 0;
}

void ProfileSPDLinDirectSolver::setFactorsAside() {
    if (!keepArmed || theSOE == nullptr || !theSOE->factored) return;
    keepArmed = false;
    keptFactors.reset();
    // The factors stay where they are, and A takes new storage, only where
    // the memory can give it twice over: a model this solver barely holds
    // forms its tangent again and factorises it.
    const int capacity = theSOE->capacityA;
    const double bytes = static_cast<double>(capacity) * sizeof(double);
    if (memory_guard::available() < 2.0 * bytes) return;
    std::unique_ptr<double[]> fresh(new (std::nothrow) double[capacity > 0 ? capacity : 1]);
    if (fresh == nullptr) return;
    keptFactors = std::move(theSOE->A);
    keptCapacity = capacity;
    // Their pivots: as many as the system had when they were made.
    keptInvPivot.assign(invPivot.get(), invPivot.get() + size);
    theSOE->A = std::move(fresh);
    theSOE->factored = false;
}

bool ProfileSPDLinDirectSolver::takeFactorsSetAside() {
    if (keptFactors == nullptr) return false;
    const int n = theSOE->n;
    bool serve = n == static_cast<int>(keptProfile.size()) && n == size &&
                 std::equal(keptProfile.begin(), keptProfile.end(), theSOE->diagPos.get());
    if (serve) {
        ValuesDigester digest(static_cast<std::uint64_t>(theSOE->profileLength));
        digest.add(theSOE->A.get(), theSOE->profileLength);
        serve = digest.finish() == keptValues;
    }
    if (serve) {
        std::swap(theSOE->A, keptFactors);
        std::swap(theSOE->capacityA, keptCapacity);
        std::copy(keptInvPivot.begin(), keptInvPivot.end(), invPivot.get());
        theSOE->factored = true;
    }
    keptFactors.reset();
    keptCapacity = 0;
    std::vector<double>().swap(keptInvPivot);
    return serve;
}

double ProfileSPDLinDirectSolver::getDeterminant() {
    if (theSOE == nullptr || theSOE->n == 0) return 1.0;
    // Before a factorisation there are no pivots to multiply.
    if (!theSOE->factored) return 0.0;
    double product = 1.0;
    for (int i = 0; i < theSOE->n; i++) product *= invPivot[i];
    return 1.0 / product;
}
