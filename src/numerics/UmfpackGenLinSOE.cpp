#include "numerics/UmfpackGenLinSOE.h"

#include <algorithm>
#include <iostream>

#include "numerics/Graph.h"
#include "numerics/ID.h"
#include "numerics/UmfpackGenLinSolver.h"

namespace {
constexpr int kUmfpackSOEClassTag = 10;
}

UmfpackGenLinSOE::UmfpackGenLinSOE(UmfpackGenLinSolver& solver)
    : RhsLinearSOE(solver, kUmfpackSOEClassTag, "UmfpackGenLinSOE", " - ") {
    solver.setLinearSOE(*this);
}

int UmfpackGenLinSOE::setSize(Graph& theGraph) {
    const int count = std::max(theGraph.getNumVertex(), 0);
    patternStamp++;
    // Count the stored entries: the diagonal plus the coupled equations.
    long entries = 0;
    for (int r = 0; r < count; r++) {
        Vertex* vertex = theGraph.getVertexPtr(r);
        if (vertex == nullptr) {
            std::cerr << "WARNING:UmfpackGenLinSOE::setSize :"
                      << " vertex " << r << " not in graph! - size set to 0\n";
            n = nnz = 0;
            rowStart.assign(1, 0);
            resizeVectors(0);
            return -1;
        }
        entries += 1 + vertex->getAdjacency().size();
    }
    n = count;
    nnz = static_cast<int>(entries);
    A.assign(nnz, 0.0);
    colA.resize(nnz);
    rowStart.resize(n + 1);
    resizeVectors(n);
    long pos = 0;
    for (int r = 0; r < n; r++) {
        rowStart[r] = pos;
        const long first = pos;
        colA[pos++] = r;
        const ID& adjacency = theGraph.getVertexPtr(r)->getAdjacency();
        for (int k = 0; k < adjacency.size(); k++) {
            const int c = adjacency[k];
            // Only equations of this system, each once, the diagonal apart.
            if (c >= 0 && c < n && c != r) colA[pos++] = c;
        }
        std::sort(colA.begin() + first, colA.begin() + pos);
        pos = std::unique(colA.begin() + first, colA.begin() + pos) - colA.begin();
    }
    rowStart[n] = pos;
    nnz = static_cast<int>(pos);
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
    const int idSize = id.size();
    if (idSize != m.rowCount() && idSize != m.columnCount()) {
        std::cerr << "UmfpackGenLinSOE::addA() "
                  << " - Matrix and ID not of similar sizes\n";
        return -1;
    }
    const int rows = std::min(idSize, m.rowCount());
    const int cols = std::min(idSize, m.columnCount());
    const double* values = m.getData();
    const int ld = m.rowCount();
    for (int i = 0; i < rows; i++) {
        const int row = id[i];
        if (row < 0 || row >= n) continue;
        const long* begin = colA.data() + rowStart[row];
        const long* end = colA.data() + rowStart[row + 1];
        for (int j = 0; j < cols; j++) {
            const int col = id[j];
            if (col < 0 || col >= n) continue;
            // Columns are ascending within a row; an uncoupled column is dropped.
            const long* hit = std::lower_bound(begin, end, static_cast<long>(col));
            if (hit == end || *hit != col) continue;
            const double v = values[static_cast<long>(j) * ld + i];
            A[hit - colA.data()] += fact == 1.0 ? v : fact * v;
        }
    }
    return 0;
}

void UmfpackGenLinSOE::zeroA() { std::fill(A.begin(), A.end(), 0.0); }

Matrix UmfpackGenLinSOE::getA() const {
    Matrix dense(n, n);
    for (int r = 0; r < n; r++)
        for (long k = rowStart[r]; k < rowStart[r + 1]; k++) dense(r, static_cast<int>(colA[k])) = A[k];
    return dense;
}

int UmfpackGenLinSOE::saveM() {
    M = getA();
    return 0;
}

int UmfpackGenLinSOE::saveC() {
    for (int k = 0; k < nnz; k++) std::cout << "A[" << k << "]" << "=" << A[k] << "\n";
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
