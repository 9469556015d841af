/*
 * Assembles a symmetric matrix into skyline storage that a profile solver factorises in place.
 * Sizing turns the couplings of a graph, or positions given by the caller, into diagPos, which
 * then fixes where addA puts each entry. The factored flag tells whether A holds the matrix or its
 * factors, so setSize, zeroA and addA test it before they overwrite A. Entries added before the
 * first sizing are dropped, since n is still 0.
 */
#include "numerics/ProfileSPDLinSOE.h"

#include <algorithm>
#include <iostream>

#include "numerics/Graph.h"
#include "numerics/ID.h"

namespace {
constexpr int kProfileClassTag = 4;
}

ProfileSPDLinSOE::ProfileSPDLinSOE(ProfileSPDLinSolver& solver)
    : ProfileSPDLinSOE(solver, kProfileClassTag) {}

ProfileSPDLinSOE::ProfileSPDLinSOE(ProfileSPDLinSolver& solver, int classTag)
    : RhsLinearSOE(solver, classTag, "ProfileSPDLinSOE", "- ") {
    solver.setLinearSOE(*this);
    profileSolver = &solver;
}

// Takes N 1-based, ascending diagonal positions and copies them, so the caller keeps its array. A
// negative N counts as 0. A solver failure is only printed, as a constructor has no result to
// return.
ProfileSPDLinSOE::ProfileSPDLinSOE(int N, int* givenDiagPos, ProfileSPDLinSolver& solver)
    : RhsLinearSOE(solver, kProfileClassTag, "ProfileSPDLinSOE", "- ") {
    solver.setLinearSOE(*this);
    profileSolver = &solver;
    n = N > 0 ? N : 0;
    diagPos = std::make_unique<int[]>(n > 0 ? n : 1);
    capacityDiag = n;
    std::copy(givenDiagPos, givenDiagPos + n, diagPos.get());
    if (n > 0)
        finishSizing("WARNING ProfileSPDLinSOE::ProfileSPDLinSOE : solver failed setSize() in constructor\n");
}

int ProfileSPDLinSOE::finishSizing(const char* solverFailure) {
    profileLength = n > 0 ? diagPos[n - 1] : 0;
    if (profileLength > capacityA) {
        A = std::make_unique<double[]>(profileLength);
        capacityA = profileLength;
    }
    // A reused array still holds the values of the previous system.
    std::fill(A.get(), A.get() + profileLength, 0.0);
    factored = false;
    matrixChanged();
    resizeVectors(n);
    // The solver comes last, so that it finds n, diagPos, A and the vectors already at their new
    // size.
    const int result = getSolver()->setSize();
    if (result < 0) {
        std::cerr << solverFailure;
        return result;
    }
    return 0;
}

int ProfileSPDLinSOE::setSize(Graph& theGraph) {
    // Factors to keep are set aside while the system is still the one they
    // were made of.
    if (factored) profileSolver->setFactorsAside();
    n = std::max(theGraph.getNumVertex(), 0);
    if (n > capacityDiag) {
        diagPos = std::make_unique<int[]>(n);
        capacityDiag = n;
    }
    std::fill(diagPos.get(), diagPos.get() + n, 0);
    // Height above the diagonal of each column: distance to the highest
    // coupled row. Tags outside 0..n-1 are not equations and are ignored.
    VertexIter& vertices = theGraph.getVertices();
    while (Vertex* vertex = vertices()) {
        const int v = vertex->getTag();
        if (v < 0 || v >= n) continue;
        const ID& adjacency = vertex->getAdjacency();
        for (int k = 0; k < adjacency.size(); k++) {
            const int a = adjacency[k];
            if (a >= 0 && a < v) diagPos[v] = std::max(diagPos[v], v - a);
        }
    }
    // Heights become 1-based diagonal positions in place, in ascending order because each sum
    // needs the finished one before it. A tridiagonal system of 3 equations has heights 0, 1, 1
    // and positions 1, 3, 5, hence a profile of 5 values.
    if (n > 0) {
        diagPos[0] = 1;
        for (int i = 1; i < n; i++) diagPos[i] = diagPos[i] + diagPos[i - 1] + 1;
    }
    return finishSizing("WARNING ProfileSPDLinSOE::setSize : solver failed setSize()\n");
}

int ProfileSPDLinSOE::addA(const Matrix& m, const ID& id, double fact) {
    if (fact == 0.0) return 0;
    const int idSize = id.size();
    if (idSize != m.rowCount() && idSize != m.columnCount()) {
        std::cerr << "ProfileSPDLinSOE::addA()\t- Matrix and ID not of similar sizes\n";
        return -1;
    }
    matrixChanged();
    // A holds the factors of the last solve: bring the matrix back first, so
    // that the next solve factorises the changed matrix.
    if (factored) {
        if (profileSolver->restoreMatrix() < 0) {
            std::cerr << "ProfileSPDLinSOE::addA() - the factorised matrix could not be restored\n";
            return -1;
        }
        factored = false;
    }
    // Only the square block that both the ID and the matrix cover is read.
    const int extent = std::min({idSize, m.rowCount(), m.columnCount()});
    const double* values = m.getData();
    const int ld = m.rowCount();
    for (int i = 0; i < extent; i++) {
        const int col = id[i];
        if (col < 0 || col >= n) continue;
        const int diag = diagPos[col];
        // With positions 1, 3, 5, column 2 gives top = 2 - (5 - 3) + 1 = 1 and base = 5 - 1 - 2 =
        // 2, so entry (1, 2) is A[3] and the diagonal A[4].
        const int top = col == 0 ? 0 : col - (diag - diagPos[col - 1]) + 1;
        const long base = static_cast<long>(diag) - 1 - col;  // A[base + row] is entry (row, col)
        const double* mi = values + static_cast<long>(i) * ld;
        for (int j = 0; j < extent; j++) {
            const int row = id[j];
            // Drops negative tags, rows above the skyline and the lower triangle; the mirrored
            // entry is met when i and j trade places. Repeated tags accumulate.
            if (row < top || row > col) continue;
            A[base + row] += fact == 1.0 ? mi[j] : fact * mi[j];
        }
    }
    return 0;
}

void ProfileSPDLinSOE::zeroA() {
    // Must precede the fill, which destroys the factors. Clearing the flag afterwards keeps addA
    // from restoring a matrix over the zeros.
    if (factored) profileSolver->setFactorsAside();
    std::fill(A.get(), A.get() + capacityA, 0.0);
    factored = false;
    matrixChanged();
}

int ProfileSPDLinSOE::setProfileSPDSolver(ProfileSPDLinSolver& newSolver) {
    newSolver.setLinearSOE(*this);
    if (n > 0 && newSolver.setSize() < 0) {
        std::cerr << "WARNING:ProfileSPDLinSOE::setSolver :"
                  << "the new solver could not setSeize() - staying with old\n";
        return -1;
    }
    // Reached only once the new solver has accepted the size; until then restoreMatrix and
    // setFactorsAside still go to the old one.
    profileSolver = &newSolver;
    return setSolver(newSolver);
}
