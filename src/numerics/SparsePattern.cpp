#include "numerics/SparsePattern.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <utility>

#include "numerics/FreshArrays.h"
#include "numerics/Graph.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"

namespace {

// Whether row r of the pattern holds the columns of row r - 1, told from the
// two equations' adjacencies alone: the same list but for r and r - 1
// trading places, with r - 1 in r's list (the DOFs of one node, listed by the
// same elements in the same order). Each row then holds its own diagonal,
// the other one and the same rest.
bool sharesColumnsWithPrevious(const ID& adjacency, const ID& previous, int r) {
    const int size = adjacency.size();
    if (size != previous.size()) return false;
    bool holdsPrevious = false;
    for (int k = 0; k < size; k++) {
        const int c = adjacency[k];
        const int swapped = c == r ? r - 1 : c == r - 1 ? r : c;
        if (swapped != previous[k]) return false;
        holdsPrevious |= c == r - 1;
    }
    return holdsPrevious;
}

}  // namespace

int SparsePattern::build(Graph& theGraph, const char* owner) {
    patternStamp = ++lastStamp;
    const int count = std::max(theGraph.getNumVertex(), 0);
    long entries = 0;
    for (int r = 0; r < count; r++) {
        Vertex* vertex = theGraph.getVertexPtr(r);
        if (vertex == nullptr) return refuseMissing(r, owner);
        entries += 1 + vertex->getAdjacency().size();
    }
    n = count;
    columns.assign(entries, 0);
    columns.shrink_to_fit();
    rowStart.assign(n + 1, 0);
    sameAsPrevious.assign(n, 0);
    long pos = 0;
    const ID* previous = nullptr;
    for (int r = 0; r < n; r++) {
        rowStart[r] = pos;
        const long first = pos;
        const ID& adjacency = theGraph.getVertexPtr(r)->getAdjacency();
        if (previous != nullptr && sharesColumnsWithPrevious(adjacency, *previous, r)) {
            // The DOFs of one node: the row before, already sorted, again.
            const long length = first - rowStart[r - 1];
            std::copy_n(columns.begin() + rowStart[r - 1], length, columns.begin() + first);
            pos += length;
            sameAsPrevious[r] = 1;
            previous = &adjacency;
            continue;
        }
        previous = &adjacency;
        columns[pos++] = r;
        for (int k = 0; k < adjacency.size(); k++) {
            const int c = adjacency[k];
            // Only equations of this system, each once, the diagonal apart.
            if (c >= 0 && c < n && c != r) columns[pos++] = c;
        }
        std::sort(columns.begin() + first, columns.begin() + pos);
        pos = std::unique(columns.begin() + first, columns.begin() + pos) - columns.begin();
        sameAsPrevious[r] = r > 0 && pos - first == first - rowStart[r - 1] &&
                            std::equal(columns.begin() + first, columns.begin() + pos, columns.begin() + rowStart[r - 1]);
    }
    rowStart[n] = pos;
    columns.resize(pos);
    return 0;
}

int SparsePattern::refuseMissing(int r, const char* owner) {
    std::cerr << "WARNING:" << owner << "::setSize :"
              << " vertex " << r << " not in graph! - size set to 0\n";
    n = 0;
    rowStart.assign(1, 0);
    columns.clear();
    sameAsPrevious.clear();
    return -1;
}

int SparsePattern::build(int count, const EquationBlocks& blocks, const char* owner) {
    patternStamp = ++lastStamp;
    count = std::max(count, 0);
    const int nb = blocks.blocks();
    // The block of each equation, and the length of its row: the equations
    // of the system in the neighbouring blocks, or the diagonal alone.
    std::vector<int> blockOf(count, -1);
    std::vector<long> blockLength(nb, 1);
    for (int b = 0; b < nb; b++) {
        for (int k = blocks.blockStart[b]; k < blocks.blockStart[b + 1]; k++) {
            const int e = blocks.equations[k];
            if (e >= 0 && e < count) blockOf[e] = b;
        }
        if (blocks.neighbourStart[b + 1] == blocks.neighbourStart[b]) continue;
        long length = 0;
        for (int m = blocks.neighbourStart[b]; m < blocks.neighbourStart[b + 1]; m++) {
            const int h = blocks.neighbours[m];
            for (int k = blocks.blockStart[h]; k < blocks.blockStart[h + 1]; k++)
                length += blocks.equations[k] >= 0 && blocks.equations[k] < count;
        }
        blockLength[b] = length;
    }
    for (int r = 0; r < count; r++)
        if (blockOf[r] < 0) return refuseMissing(r, owner);
    n = count;
    rowStart.assign(n + 1, 0);
    for (int r = 0; r < n; r++) rowStart[r + 1] = rowStart[r] + blockLength[blockOf[r]];
    freshZeros(columns, rowStart[n]);
    sameAsPrevious.assign(n, 0);
    // Each block's row is written once at its first equation, then copied to
    // its other equations. The neighbours are put in the order of their
    // smallest equation and their equations laid out block after block: the
    // row is then sorted already where no two blocks interleave (a node's
    // DOFs numbered one after the other), else it is sorted here.
    std::vector<int> firstOf(nb, 0);
    for (int b = 0; b < nb; b++) {
        int first = n;
        for (int k = blocks.blockStart[b]; k < blocks.blockStart[b + 1]; k++)
            if (const int e = blocks.equations[k]; e >= 0 && e < n) first = std::min(first, e);
        firstOf[b] = first;
    }
    std::vector<std::pair<int, int>> byFirst;
    for (int b = 0; b < nb; b++) {
        int lead = -1;  // the block's first equation of the system
        for (int k = blocks.blockStart[b]; k < blocks.blockStart[b + 1] && lead < 0; k++)
            if (const int e = blocks.equations[k]; e >= 0 && e < n) lead = e;
        if (lead < 0) continue;
        long* row = columns.data() + rowStart[lead];
        const long length = rowStart[lead + 1] - rowStart[lead];
        if (blocks.neighbourStart[b + 1] == blocks.neighbourStart[b]) {
            // No neighbours: each equation holds its diagonal alone.
            for (int k = blocks.blockStart[b]; k < blocks.blockStart[b + 1]; k++)
                if (const int e = blocks.equations[k]; e >= 0 && e < n) columns[rowStart[e]] = e;
            continue;
        }
        byFirst.clear();
        for (int m = blocks.neighbourStart[b]; m < blocks.neighbourStart[b + 1]; m++)
            byFirst.emplace_back(firstOf[blocks.neighbours[m]], blocks.neighbours[m]);
        std::sort(byFirst.begin(), byFirst.end());
        long pos = 0;
        for (const auto& [first, h] : byFirst)
            for (int k = blocks.blockStart[h]; k < blocks.blockStart[h + 1]; k++)
                if (const int c = blocks.equations[k]; c >= 0 && c < n) row[pos++] = c;
        if (!std::is_sorted(row, row + length)) std::sort(row, row + length);
        for (int k = blocks.blockStart[b]; k < blocks.blockStart[b + 1]; k++) {
            const int e = blocks.equations[k];
            if (e < 0 || e >= n || e == lead) continue;
            std::copy_n(row, length, columns.data() + rowStart[e]);
        }
    }
    // Rows of one block with neighbours hold the same columns; rows of
    // different blocks are compared.
    for (int r = 1; r < n; r++) {
        const int b = blockOf[r];
        if (b == blockOf[r - 1] && blocks.neighbourStart[b + 1] != blocks.neighbourStart[b]) {
            sameAsPrevious[r] = 1;
            continue;
        }
        sameAsPrevious[r] = rowStart[r + 1] - rowStart[r] == rowStart[r] - rowStart[r - 1] &&
                            std::equal(columns.begin() + rowStart[r], columns.begin() + rowStart[r + 1],
                                       columns.begin() + rowStart[r - 1]);
    }
    return 0;
}

long SparsePattern::find(int row, int col) const {
    if (row < 0 || row >= n || col < 0 || col >= n) return -1;
    const long* begin = columns.data() + rowStart[row];
    const long* end = columns.data() + rowStart[row + 1];
    const long* hit = std::lower_bound(begin, end, static_cast<long>(col));
    return hit != end && *hit == col ? hit - columns.data() : -1;
}

void SparsePattern::add(double* values, const Matrix& m, const ID& id, double fact) const {
    // A square matrix over its equations: the positions of all its entries at
    // once (a merge per row), then the same adds in the same order.
    if (m.rowCount() == id.size() && m.columnCount() == id.size() && findPositions(id, addScratch)) {
        addAt(values, m, addScratch.data(), fact);
        return;
    }
    const int rows = std::min(id.size(), m.rowCount());
    const int cols = std::min(id.size(), m.columnCount());
    const double* entries = m.getData();
    const int ld = m.rowCount();
    for (int j = 0; j < cols; j++) {
        const int col = id[j];
        if (col < 0 || col >= n) continue;
        const double* mj = entries + static_cast<long>(j) * ld;
        for (int i = 0; i < rows; i++) {
            const long k = find(id[i], col);
            if (k >= 0) values[k] += fact == 1.0 ? mj[i] : fact * mj[i];
        }
    }
}

bool SparsePattern::findPositions(const ID& id, std::vector<int>& positions) const {
    positions.clear();
    if (nonzeros() > std::numeric_limits<int>::max()) return false;
    const int size = id.size();
    positions.assign(static_cast<std::size_t>(size) * size, -1);
    // The element's equations of this system in ascending order, each with
    // its column in the element matrix; every row of the element is then one
    // merge of that list with the row's ascending columns.
    std::vector<std::pair<int, int>>& order = orderScratch;
    order.clear();
    for (int j = 0; j < size; j++)
        if (id[j] >= 0 && id[j] < n) order.emplace_back(id[j], j);
    std::sort(order.begin(), order.end());
    for (int i = 0; i < size; i++) {
        const int row = id[i];
        if (row < 0 || row >= n) continue;
        if (i > 0 && row > 0 && id[i - 1] == row - 1 && sameAsPrevious[row]) {
            // The row before in the element holds the same columns: each
            // entry sits as far along this row as along that one.
            const int shift = static_cast<int>(rowStart[row] - rowStart[row - 1]);
            for (int j = 0; j < size; j++) {
                const int before = positions[i - 1 + static_cast<std::size_t>(j) * size];
                positions[i + static_cast<std::size_t>(j) * size] = before < 0 ? -1 : before + shift;
            }
            continue;
        }
        long k = rowStart[row];
        const long end = rowStart[row + 1];
        for (const auto& [equation, j] : order) {
            // Four columns at a time past those below the equation (most of
            // a row lies between an element's equations), then one.
            while (k + 4 <= end && columns[k + 3] < equation) k += 4;
            while (k < end && columns[k] < equation) k++;
            if (k == end) break;
            if (columns[k] == equation) positions[i + static_cast<std::size_t>(j) * size] = static_cast<int>(k);
        }
    }
    return true;
}

void SparsePattern::addAt(double* values, const Matrix& m, const int* positions, double fact) {
    const long count = static_cast<long>(m.rowCount()) * m.columnCount();
    const double* entries = m.getData();
    if (fact == 1.0) {
        for (long k = 0; k < count; k++)
            if (positions[k] >= 0) values[positions[k]] += entries[k];
    } else {
        for (long k = 0; k < count; k++)
            if (positions[k] >= 0) values[positions[k]] += fact * entries[k];
    }
}

void SparsePattern::multiply(const double* values, const double* x, double* y) const {
    for (int r = 0; r < n; r++) {
        double sum = 0.0;
        for (long k = rowStart[r]; k < rowStart[r + 1]; k++) sum += values[k] * x[columns[k]];
        y[r] = sum;
    }
}
