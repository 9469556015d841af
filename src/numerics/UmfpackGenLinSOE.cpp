#include "numerics/UmfpackGenLinSOE.h"

#include <algorithm>
#include <iostream>

#include "numerics/FreshArrays.h"
#include "numerics/Graph.h"
#include "numerics/ID.h"
#include "numerics/Parallel.h"
#include "numerics/UmfpackGenLinSolver.h"
#include "tensors/ltensor/Marray/Marray.h"

namespace {
constexpr int kUmfpackSOEClassTag = 10;
}

UmfpackGenLinSOE::UmfpackGenLinSOE(UmfpackGenLinSolver& solver)
    : RhsLinearSOE(solver, kUmfpackSOEClassTag, "UmfpackGenLinSOE", " - ") {
    solver.setLinearSOE(*this);
}

int UmfpackGenLinSOE::setSize(Graph& theGraph) {
    matrixChanged();
    return sizeForPattern(pattern.build(theGraph, "UmfpackGenLinSOE", SparsePattern::Order::Factor));
}

int UmfpackGenLinSOE::setSize(int numEquations, const EquationBlocks& blocks) {
    matrixChanged();
    return sizeForPattern(pattern.build(numEquations, blocks, "UmfpackGenLinSOE", SparsePattern::Order::Factor));
}

int UmfpackGenLinSOE::sizeForPattern(int built) {
    n = pattern.size();
    freshZeros(A.values, static_cast<std::size_t>(pattern.valueCount()));
    // Zeros are symmetric: on one thread the second half is not held until
    // an unsymmetric matrix is added. The threads' assembly writes both
    // halves, into the storage sized (and backed with memory) here.
    A.mirrorDropped = false;
    if (parallel::threads() == 1) A.dropMirror(pattern);
    valuesZero = true;
    valuesReleased = false;
    resizeVectors(n);
    if (built < 0) {
        getSolver()->setSize();
        return -1;
    }
    const int result = getSolver()->setSize();
    if (result < 0) {
        std::cerr << "WARNING:UmfpackGenLinSOE::setSize :"
                  << " solver failed setSize()\n";
        return result;
    }
    return 0;
}

int UmfpackGenLinSOE::addA(const Matrix& m, const ID& id, double fact) {
    if (fact == 0.0) return 0;
    if (id.size() != m.rowCount() && id.size() != m.columnCount()) {
        std::cerr << "UmfpackGenLinSOE::addA() "
                  << " - Matrix and ID not of similar sizes\n";
        return -1;
    }
    matrixChanged();
    valuesHere();
    valuesZero = false;
    if (A.mirrorDropped && pattern.addFirstHalf(A.data(), m, id, fact)) return 0;
    A.restoreMirror(pattern);
    pattern.add(A.data(), m, id, fact);
    return 0;
}

bool UmfpackGenLinSOE::findPositions(const ID& id, std::vector<int>& positions) const {
    return pattern.findPositions(id, positions);
}

int UmfpackGenLinSOE::addAAt(const Matrix& m, const int* positions, double fact) {
    if (fact == 0.0) return 0;
    matrixChanged();
    valuesHere();
    valuesZero = false;
    // While the second half is given back (a symmetric matrix factorised)
    // and the element matrices are symmetric, it stays so: the first half
    // takes their sums alone. The first unsymmetric one has it copied back.
    if (A.mirrorDropped && pattern.addFirstHalfAt(A.data(), m, positions, fact)) return 0;
    A.restoreMirror(pattern);
    pattern.addAt(A.data(), m, positions, fact);
    return 0;
}

double* UmfpackGenLinSOE::openA() {
    matrixChanged();
    valuesHere();
    // The threads write both halves: a second half given back comes back
    // as zeros where the first half is zeros, without a copy.
    if (valuesZero)
        A.restoreZeroMirror(pattern);
    else
        A.restoreMirror(pattern);
    valuesZero = false;
    return A.data();
}

void UmfpackGenLinSOE::valuesHere() {
    valuesReleased = false;
    if (!A.values.empty()) return;
    A.ensure(pattern);
    A.dropMirror(pattern);
    valuesZero = true;
}

void UmfpackGenLinSOE::releaseValues() {
    A.release();
    valuesReleased = true;
}

void UmfpackGenLinSOE::zeroA() {
    matrixChanged();
    valuesHere();
    // The values of a system just sized are zero already (the first
    // assembly's pass over them spared). A second half given back stays so:
    // zeros there are the copy of the first half's.
    if (!valuesZero)
        std::fill(A.values.begin(), A.mirrorDropped ? A.values.begin() + pattern.mirrorOffset() : A.values.end(), 0.0);
    valuesZero = true;
}

const double* UmfpackGenLinSOE::getValues() {
    if (valuesReleased)
        std::cerr << "WARNING UmfpackGenLinSOE::getValues() - the matrix's values were given back after its "
                     "factorisation: they are zero until it is assembled again\n";
    valuesHere();
    A.restoreMirror(pattern);
    return A.data();
}

Matrix UmfpackGenLinSOE::getA() const {
    Matrix dense(n, n);
    if (A.values.empty()) return dense;
    // A symmetric matrix whose second half was given back reads its first.
    std::vector<double> restored;
    const double* values = A.data();
    if (A.mirrorDropped) {
        restored.assign(A.values.begin(), A.values.end());
        pattern.copyFirstHalfToSecond(restored.data());
        values = restored.data();
    }
    pattern.forEachEntry(values, [&](int r, int c, double v) { dense(r, c) = v; });
    return dense;
}

int UmfpackGenLinSOE::calculate_lambda_dotdot_t(DTensor1, DTensor1, DTensor1) { return 0; }

int UmfpackGenLinSOE::saveM() {
    M = getA();
    return 0;
}

int UmfpackGenLinSOE::saveC() {
    // Every stored value at its position: the first half, then the second
    // half's entries (its diagonal places hold nothing).
    const double* values = getValues();
    const long* rowStart = pattern.rowStarts();
    for (long k = 0; k < pattern.triangleEntries(); k++) std::cout << "A[" << k << "]" << "=" << values[k] << "\n";
    for (int r = 0; r < n; r++)
        for (long k = rowStart[r] + 1; k < rowStart[r + 1]; k++) {
            const long p = pattern.mirrorOffset() + k;
            std::cout << "A[" << p << "]" << "=" << values[p] << "\n";
        }
    C = getA();
    std::cerr << "C = " << C << "\n";
    return 0;
}

int UmfpackGenLinSOE::setUmfpackGenLinSolver(UmfpackGenLinSolver& newSolver) {
    newSolver.setLinearSOE(*this);
    if (n > 0 && newSolver.setSize() < 0) {
        std::cerr << "WARNING:UmfpackGenLinSOE::setSolver :"
                  << "the new solver could not setSeize() - staying with old\n";
        return -1;
    }
    return setSolver(newSolver);
}
