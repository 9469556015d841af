/*
 * Assembles the matrices A = K - shift M and M of an eigen system on one shared sparse pattern and
 * hands them to the solver. Sizing comes first, since each later call relies on the pattern's
 * value count. The mass is held either as the full array M or as the gathered rows in mass:
 * prepareMassProduct moves it to the rows, and a later addM moves it back.
 */
#include "numerics/BandArpackSOE.h"

#include <algorithm>
#include <iostream>

#include "numerics/BandArpackSolver.h"
#include "numerics/FreshArrays.h"
#include "numerics/Graph.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"

namespace {
constexpr int kBandArpackSOEClassTag = 1;
}

BandArpackSOE::BandArpackSOE(BandArpackSolver& solver, double theShift)
    : EigenSOE(solver, kBandArpackSOEClassTag), shift(theShift) {
    // The solver keeps this object's address, so the system has to outlive the solver's use of it.
    solver.setEigenSOE(*this);
}

int BandArpackSOE::setSize(Graph& theGraph) {
    return sizeForPattern(pattern.build(theGraph, "BandArpackSOE", SparsePattern::Order::Factor));
}

int BandArpackSOE::setSize(int numEquations, const EquationBlocks& blocks) {
    return sizeForPattern(pattern.build(numEquations, blocks, "BandArpackSOE", SparsePattern::Order::Factor));
}

int BandArpackSOE::sizeForPattern(int built) {
    const std::size_t count = static_cast<std::size_t>(pattern.valueCount());
    freshZeros(A.values, count);
    A.mirrorDropped = false;
    freshZeros(M, count);
    mass = NonzeroRows();
    // The solver reads the equation count from the pattern, so this call has to follow the build.
    const int result = getSolver()->setSize();
    if (result < 0) {
        std::cout << "WARNING:BandArpackSOE::setSize :"
                  << " solver failed setSize()\n";
        return result;
    }
    return built;
}

bool BandArpackSOE::sizesAgree(const Matrix& m, const ID& id) const {
    if (id.size() == m.rowCount() || id.size() == m.columnCount()) return true;
    std::cout << "BandArpackSOE::addA()\t- Matrix and ID not of similar sizes\n";
    return false;
}

int BandArpackSOE::addA(const Matrix& m, const ID& id, double fact) {
    if (fact == 0.0) return 0;
    if (!sizesAgree(m, id)) return -1;
    A.ensure(pattern);
    A.restoreMirror(pattern);
    pattern.add(A.data(), m, id, fact);
    return 0;
}

void BandArpackSOE::assembledMass() {
    // After an eigen solve M is empty; without this expansion the next addM would lose the mass
    // gathered before.
    if (!M.empty() || pattern.size() == 0) return;
    M.assign(static_cast<std::size_t>(pattern.valueCount()), 0.0);
    for (int r = 0; r < mass.rows(); r++)
        for (long k = mass.start[r]; k < mass.start[r + 1]; k++) M[pattern.find(r, mass.columns[k])] = mass.values[k];
}

int BandArpackSOE::addM(const Matrix& m, const ID& id, double fact) {
    if (!sizesAgree(m, id)) return -1;
    if (fact != 0.0) {
        assembledMass();
        pattern.add(M.data(), m, id, fact);
        // Dropped only now, because assembledMass may have read these rows.
        mass = NonzeroRows();
    }
    // With shift 2, an entry 3 lowers A by 6 even when fact is 0 and M stays as it was.
    if (shift != 0.0) {
        A.ensure(pattern);
        A.restoreMirror(pattern);
        pattern.add(A.data(), m, id, -shift);
    }
    return 0;
}

void BandArpackSOE::zeroA() {
    // The solver releases A's values during a solve, so the array may need allocating again.
    if (A.values.size() == static_cast<std::size_t>(pattern.valueCount()))
        std::fill(A.values.begin(), A.values.end(), 0.0);
    else
        freshZeros(A.values, static_cast<std::size_t>(pattern.valueCount()));
    A.mirrorDropped = false;
}

void BandArpackSOE::zeroM() {
    if (M.empty())
        M.assign(static_cast<std::size_t>(pattern.valueCount()), 0.0);
    else
        std::fill(M.begin(), M.end(), 0.0);
    mass = NonzeroRows();
}

void BandArpackSOE::prepareMassProduct() {
    if (!mass.empty()) return;
    mass.take(pattern, M.empty() ? nullptr : M.data());
    // A mass without entries still gets row starts: 3 equations give four zeros, hence three empty
    // rows.
    if (mass.empty()) mass.start.assign(static_cast<std::size_t>(pattern.size()) + 1, 0);
    // Swapping with a temporary frees the memory, which clear() would keep.
    std::vector<double>().swap(M);
}

void BandArpackSOE::massTimes(const double* x, double* y) const {
    if (mass.empty()) {
        if (M.empty())
            std::fill(y, y + pattern.size(), 0.0);
        else
            pattern.multiply(M.data(), x, y);
        return;
    }
    // Skipping zero entries leaves every sum as it was: the others are added
    // in the same order.
    std::fill(y, y + pattern.size(), 0.0);
    mass.addProduct(x, y);
}
