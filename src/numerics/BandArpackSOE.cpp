#include "numerics/BandArpackSOE.h"

#include <algorithm>
#include <iostream>

#include "numerics/Graph.h"
#include "numerics/BandArpackSolver.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"

namespace {
constexpr int kBandArpackSOEClassTag = 1;
}

BandArpackSOE::BandArpackSOE(BandArpackSolver& solver, std::unique_ptr<MassProduct> product,
                             double theShift)
    : EigenSOE(solver, kBandArpackSOEClassTag), shift(theShift), massProduct(std::move(product)) {
    solver.setEigenSOE(*this);
}

BandArpackSOE::~BandArpackSOE() = default;

int BandArpackSOE::setSize(Graph& theGraph) {
    size = std::max(theGraph.getNumVertex(), 0);
    numSubD = numSuperD = 0;
    VertexIter& vertices = theGraph.getVertices();
    while (Vertex* vertex = vertices()) {
        const int v = vertex->getTag();
        const ID& adjacency = vertex->getAdjacency();
        for (int k = 0; k < adjacency.size(); k++) {
            const int a = adjacency[k];
            if (v - a > 0)
                numSuperD = std::max(numSuperD, v - a);
            else
                numSubD = std::max(numSubD, a - v);
        }
    }
    const long needed = static_cast<long>(size) * (numSuperD + 2L * numSubD + 1);
    if (needed > capacityA) {
        A = std::make_unique<double[]>(needed);
        capacityA = needed;
    }
    std::fill(A.get(), A.get() + capacityA, 0.0);
    const int result = getSolver()->setSize();
    if (result < 0) {
        std::cout << "WARNING:BandArpackSOE::setSize :"
                  << " solver failed setSize()\n";
        return result;
    }
    return 0;
}

int BandArpackSOE::addA(const Matrix& m, const ID& id, double fact) {
    if (fact == 0.0) return 0;
    const int idSize = id.size();
    if (idSize != m.rowCount() && idSize != m.columnCount()) {
        std::cout << "BandArpackSOE::addA()\t- Matrix and ID not of similar sizes\n";
        return -1;
    }
    const int extent = std::min({idSize, m.rowCount(), m.columnCount()});
    const long ldab = 2L * numSubD + numSuperD + 1;
    const double* values = m.getData();
    const int ld = m.rowCount();
    for (int i = 0; i < extent; i++) {
        const int col = id[i];
        if (col < 0 || col >= size) continue;
        double* column = A.get() + col * ldab + numSubD + numSuperD - col;  // column[row]
        for (int j = 0; j < extent; j++) {
            const int row = id[j];
            if (row < 0 || row >= size) continue;
            const bool inBand = row <= col ? col - row <= numSuperD : row - col <= numSubD;
            if (!inBand) continue;
            const double v = values[static_cast<long>(i) * ld + j];
            column[row] += fact == 1.0 ? v : fact * v;
        }
    }
    return 0;
}

int BandArpackSOE::addM(const Matrix& m, const ID& id, double) {
    // A = K - shift M; with no shift the mass does not enter A.
    return addA(m, id, -shift);
}

void BandArpackSOE::zeroA() { std::fill(A.get(), A.get() + capacityA, 0.0); }
