#include "numerics/BandArpackSOE.h"

#include <algorithm>
#include <iostream>

#include "numerics/BandArpackSolver.h"
#include "numerics/Graph.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"

namespace {
constexpr int kBandArpackSOEClassTag = 1;
}

BandArpackSOE::BandArpackSOE(BandArpackSolver& solver, double theShift)
    : EigenSOE(solver, kBandArpackSOEClassTag), shift(theShift) {
    solver.setEigenSOE(*this);
}

int BandArpackSOE::setSize(Graph& theGraph) {
    const int built = pattern.build(theGraph, "BandArpackSOE");
    A.assign(pattern.nonzeros(), 0.0);
    M.assign(pattern.nonzeros(), 0.0);
    massRowStart.clear();
    A.shrink_to_fit();
    M.shrink_to_fit();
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
    pattern.add(A.data(), m, id, fact);
    return 0;
}

int BandArpackSOE::addM(const Matrix& m, const ID& id, double fact) {
    if (!sizesAgree(m, id)) return -1;
    if (fact != 0.0) {
        pattern.add(M.data(), m, id, fact);
        massRowStart.clear();
    }
    if (shift != 0.0) pattern.add(A.data(), m, id, -shift);
    return 0;
}

void BandArpackSOE::zeroA() { std::fill(A.begin(), A.end(), 0.0); }

void BandArpackSOE::zeroM() {
    std::fill(M.begin(), M.end(), 0.0);
    massRowStart.clear();
}

void BandArpackSOE::prepareMassProduct() {
    const int n = pattern.size();
    const long* starts = pattern.rowStarts();
    const long* columns = pattern.columnIndices();
    massRowStart.assign(static_cast<std::size_t>(n) + 1, 0);
    massColumns.clear();
    massValues.clear();
    for (int r = 0; r < n; r++) {
        for (long k = starts[r]; k < starts[r + 1]; k++)
            if (M[static_cast<std::size_t>(k)] != 0.0) {
                massColumns.push_back(static_cast<int>(columns[k]));
                massValues.push_back(M[static_cast<std::size_t>(k)]);
            }
        massRowStart[static_cast<std::size_t>(r) + 1] = static_cast<long>(massValues.size());
    }
}

void BandArpackSOE::massTimes(const double* x, double* y) const {
    if (massRowStart.empty()) {
        pattern.multiply(M.data(), x, y);
        return;
    }
    // Skipping zero entries leaves every sum as it was: the others are added
    // in the same order.
    const int n = pattern.size();
    for (int r = 0; r < n; r++) {
        double sum = 0.0;
        for (long k = massRowStart[r]; k < massRowStart[r + 1]; k++) sum += massValues[k] * x[massColumns[k]];
        y[r] = sum;
    }
}
