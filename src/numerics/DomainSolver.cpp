/*
 * Eliminates the leading equations of a sparse system and later recovers their solution. condenseA
 * comes first: it splits the matrix and leaves the factors and coupling lists that the other steps
 * reuse. condenseRHS then reduces a right-hand side and keeps its internal part, setComputedXext
 * stores the external solution, and solveXint combines the two into the system's x. Indices in the
 * coupling lists count from the start of their own block.
 */
#include "numerics/DomainSolver.h"

#include <algorithm>
#include <iostream>

#include "numerics/SparsePattern.h"
#include "numerics/UmfpackGenLinSOE.h"

CondensingDomainSolver::CondensingDomainSolver(UmfpackGenLinSOE& theSOE)
    : DomainSolver(classTagCondensingDomainSolver), soe(&theSOE) {}

// One pass over the entries deals them to the blocks. With numInt = 3, entry (1, 4) goes to ie as
// (1, 1) and entry (4, 1) to ei as (1, 1). External-external entries are passed over here, as
// condenseA reads them itself. A numInt out of range is refused before anything is changed, so an
// earlier split stands.
int CondensingDomainSolver::split(int numInt, const char* operation) {
    const SparsePattern& pattern = soe->getPattern();
    const int n = pattern.size();
    if (numInt < 0 || numInt > n) {
        std::cerr << "CondensingDomainSolver::" << operation << " - " << numInt
                  << " internal equations in a system of " << n << "\n";
        return -1;
    }
    const double* values = soe->getValues();
    std::vector<Entry> ii;
    ie.clear();
    ei.clear();
    pattern.forEachEntry(values, [&](int r, int c, double v) {
        if (r < numInt && c < numInt)
            ii.push_back({r, c, v});
        else if (r < numInt)
            ie.push_back({r, c - numInt, v});
        else if (c < numInt)
            ei.push_back({r - numInt, c, v});
    });
    // A_ii in compressed rows, each row's columns ascending; its pattern in
    // the order of its factor, its values placed there.
    auto byRow = [](const Entry& a, const Entry& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; };
    std::sort(ii.begin(), ii.end(), byRow);
    std::sort(ie.begin(), ie.end(), byRow);
    std::sort(ei.begin(), ei.end(), byRow);
    // Each row's count is stored one place up, so that the running sum below turns counts into row
    // starts: rows of 2, 0 and 1 entries give 0, 2, 0, 1 and then 0, 2, 2, 3.
    std::vector<long> iiStart(static_cast<std::size_t>(numInt) + 1, 0), iiColumns(ii.size());
    for (std::size_t k = 0; k < ii.size(); ++k) {
        iiStart[static_cast<std::size_t>(ii[k].row) + 1]++;
        iiColumns[k] = ii[k].col;
    }
    for (int r = 0; r < numInt; ++r) iiStart[static_cast<std::size_t>(r) + 1] += iiStart[static_cast<std::size_t>(r)];
    // Stays -1 unless the factorisation succeeds, so that condensedFor and solveXint refuse to
    // work after a failed split.
    numInternal = -1;
    if (numInt > 0) {
        iiPattern.build(numInt, iiStart.data(), iiColumns.data(), SparsePattern::Order::Factor);
        iiValues.values.assign(static_cast<std::size_t>(iiPattern.valueCount()), 0.0);
        iiValues.mirrorDropped = false;
        // The pattern is built in the factor's order, not the sorted one, so each value's place
        // has to be looked up.
        for (const Entry& e : ii) iiValues.values[static_cast<std::size_t>(iiPattern.find(e.row, e.col))] = e.value;
        factors.setPattern(&iiPattern);
        if (factors.factor(iiValues) < 0) {
            std::cerr << "CondensingDomainSolver::" << operation
                      << " - the internal equations cannot be solved on their own (a part of the subdomain "
                         "that only its external nodes hold)\n";
            return -3;
        }
    }
    numInternal = numInt;
    return 0;
}

int CondensingDomainSolver::solveInternal(const double* v, double* y) {
    // Without internal equations split factorises nothing, so the factors must not be used; y is
    // left as it is.
    if (numInternal == 0) return 0;
    return factors.solve(v, y);
}

// For A_ii = 4, A_ie = A_ei = 2 and A_ee = 5, Y is 2 / 4 = 0.5 and the condensed matrix 5 - 2 *
// 0.5 = 4.
int CondensingDomainSolver::condenseA(int numInt) {
    if (int r = split(numInt, "condenseA()"); r < 0) return r;
    const SparsePattern& pattern = soe->getPattern();
    const int n = pattern.size();
    const int numExt = n - numInt;
    condensedA = Matrix(numExt, numExt);
    pattern.forEachEntry(soe->getValues(), [&](int r, int c, double v) {
        if (r >= numInt && c >= numInt) condensedA(r - numInt, c - numInt) += v;
    });
    if (numInt == 0) return 0;

    // Y = A_ii^-1 A_ie, column by column; A_cond -= A_ei Y.
    std::vector<double> Y(static_cast<std::size_t>(numInt) * numExt, 0.0);
    // Y is stored by columns, numInt entries for each external equation. It starts as A_ie and is
    // overwritten column by column with the solutions.
    for (const Entry& e : ie) Y[static_cast<std::size_t>(e.col) * numInt + e.row] += e.value;
    std::vector<double> column(static_cast<std::size_t>(numInt));
    for (int j = 0; j < numExt; ++j) {
        double* y = Y.data() + static_cast<std::size_t>(j) * numInt;
        // The solve reads its right-hand side from this copy because its result goes into the same
        // column of Y.
        std::copy(y, y + numInt, column.begin());
        if (solveInternal(column.data(), y) < 0) {
            std::cerr << "CondensingDomainSolver::condenseA() - the solve of the internal equations failed\n";
            return -3;
        }
    }
    for (const Entry& e : ei)
        for (int j = 0; j < numExt; ++j)
            condensedA(e.row, j) -= e.value * Y[static_cast<std::size_t>(j) * numInt + e.col];
    return 0;
}

bool CondensingDomainSolver::condensedFor(int numInt, const char* operation) const {
    // The second test matters for a numInt of -1, which would otherwise match the mark of a matrix
    // not condensed.
    if (numInt == numInternal && numInternal >= 0) return true;
    std::cerr << "CondensingDomainSolver::" << operation << " - the matrix has not been condensed for " << numInt
              << " internal equations (condenseA first)\n";
    return false;
}

// Continuing the example of condenseA, b_i = 8 and b_e = 10 give z = 8 / 4 = 2 and a condensed
// entry of 10 - 2 * 2 = 6.
int CondensingDomainSolver::condenseRHS(int numInt, const Vector* rhs) {
    if (!condensedFor(numInt, "condenseRHS()")) return -1;
    const Vector& b = rhs != nullptr ? *rhs : soe->getB();
    const int n = soe->getNumEqn();
    if (b.size() != n) {
        std::cerr << "CondensingDomainSolver::condenseRHS() - a right-hand side of " << b.size() << " entries for "
                  << n << " equations\n";
        return -1;
    }
    // Kept for solveXint, which needs b_i again once the external solution is known.
    internalRHS.assign(b.getData(), b.getData() + numInt);
    std::vector<double> z(static_cast<std::size_t>(numInt));
    if (solveInternal(internalRHS.data(), z.data()) < 0) return -3;
    condensedRHS = Vector(n - numInt);
    for (int e = 0; e < n - numInt; ++e) condensedRHS[e] = b[numInt + e];
    for (const Entry& e : ei) condensedRHS[e.row] -= e.value * z[static_cast<std::size_t>(e.col)];
    return 0;
}

int CondensingDomainSolver::computeCondensedMatVect(int numInt, const Vector& u) {
    if (!condensedFor(numInt, "computeCondensedMatVect()")) return -1;
    if (u.size() != condensedA.columnCount()) {
        std::cerr << "CondensingDomainSolver::computeCondensedMatVect() - a vector of " << u.size()
                  << " entries for " << condensedA.columnCount() << " external equations\n";
        return -1;
    }
    product = Vector(u.size());
    product.addMatrixVector(0.0, condensedA, u, 1.0);
    return 0;
}

int CondensingDomainSolver::setComputedXext(const Vector& xExt) {
    // The size is checked against the condensed matrix, so condenseA must have run before.
    if (xExt.size() != condensedA.rowCount()) {
        std::cerr << "CondensingDomainSolver::setComputedXext() - a solution of " << xExt.size() << " entries for "
                  << condensedA.rowCount() << " external equations\n";
        return -1;
    }
    xExternal = xExt;
    return 0;
}

// In the same example x_e = 6 / 4 = 1.5, so x_i = (8 - 2 * 1.5) / 4 = 1.25.
int CondensingDomainSolver::solveXint() {
    const int n = soe->getNumEqn();
    if (numInternal < 0 || static_cast<int>(internalRHS.size()) != numInternal ||
        xExternal.size() != n - numInternal) {
        std::cerr << "CondensingDomainSolver::solveXint() - the right-hand side and the external solution must be "
                     "given first\n";
        return -1;
    }
    // Working on a copy leaves internalRHS intact for another external solution with the same
    // right-hand side.
    std::vector<double> w(internalRHS);
    for (const Entry& e : ie) w[static_cast<std::size_t>(e.row)] -= e.value * xExternal[e.col];
    Vector x(n);
    // The internal solution fills the first numInternal entries of x directly. The system receives
    // x only after this succeeds, so a failed solve leaves its solution alone.
    if (solveInternal(w.data(), x.getData()) < 0) return -3;
    for (int e = 0; e < n - numInternal; ++e) x[numInternal + e] = xExternal[e];
    soe->setX(x);
    return 0;
}
