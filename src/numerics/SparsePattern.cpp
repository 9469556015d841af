#include "numerics/SparsePattern.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "numerics/ElementPlaces.h"
#include "numerics/FreshArrays.h"
#include "numerics/Graph.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Parallel.h"
#include "numerics/SparseFactorisation.h"

namespace {

// The second half of a values array starts on a page of its own.
constexpr long kPageDoubles = 4096 / sizeof(double);

}  // namespace

int SparsePattern::build(Graph& theGraph, const char* owner, Order order) {
    const int count = std::max(theGraph.getNumVertex(), 0);
    long entries = 0;
    for (int r = 0; r < count; r++) {
        Vertex* vertex = theGraph.getVertexPtr(r);
        if (vertex == nullptr) return refuseMissing(r, owner);
        entries += 1 + vertex->getAdjacency().size();
    }
    std::vector<long> fullStart(static_cast<std::size_t>(count) + 1, 0);
    std::vector<long> fullColumns(static_cast<std::size_t>(entries));
    long pos = 0;
    for (int r = 0; r < count; r++) {
        fullStart[r] = pos;
        const long first = pos;
        const ID& adjacency = theGraph.getVertexPtr(r)->getAdjacency();
        fullColumns[pos++] = r;
        for (int k = 0; k < adjacency.size(); k++) {
            const int c = adjacency[k];
            // Only equations of this system, each once, the diagonal apart.
            if (c >= 0 && c < count && c != r) fullColumns[pos++] = c;
        }
        std::sort(fullColumns.begin() + first, fullColumns.begin() + pos);
        pos = std::unique(fullColumns.begin() + first, fullColumns.begin() + pos) - fullColumns.begin();
    }
    fullStart[count] = pos;
    layOut(count, fullStart.data(), fullColumns.data(), order);
    return 0;
}

int SparsePattern::refuseMissing(int r, const char* owner) {
    std::cerr << "WARNING:" << owner << "::setSize :"
              << " vertex " << r << " not in graph! - size set to 0\n";
    patternStamp = ++lastStamp;
    layoutStampValue = patternStamp;
    n = 0;
    mirror = 0;
    rowStart.assign(1, 0);
    columns.clear();
    equationOf.clear();
    positionOf.clear();
    followsPrevious.clear();
    ordered = false;
    choice = grouped_ordering::Choice();
    return -1;
}

int SparsePattern::build(int count, const EquationBlocks& blocks, const char* owner, Order order) {
    count = std::max(count, 0);
    const int nb = blocks.blocks();
    auto inSystem = [count](int e) { return e >= 0 && e < count; };
    // The block of each equation.
    std::vector<int> blockOf(count, -1);
    for (int b = 0; b < nb; b++)
        for (int k = blocks.blockStart[b]; k < blocks.blockStart[b + 1]; k++)
            if (const int e = blocks.equations[k]; inSystem(e)) blockOf[e] = b;
    for (int r = 0; r < count; r++)
        if (blockOf[r] < 0) return refuseMissing(r, owner);
    // Of each block, on the threads: its first equation of the system (-1:
    // none), its smallest one (count: none) and the length of its rows (the
    // equations of the system in the neighbouring blocks, or the diagonal
    // alone).
    const int chunk = std::max(64, nb / (8 * parallel::threads()));
    std::vector<int> leadOf(nb, -1), firstOf(nb, count);
    std::vector<long> blockLength(nb, 1);
    parallel::forEach(
        nb,
        [&](int b, int) {
            int lead = -1, first = count;
            for (int k = blocks.blockStart[b]; k < blocks.blockStart[b + 1]; k++)
                if (const int e = blocks.equations[k]; inSystem(e)) {
                    if (lead < 0) lead = e;
                    first = std::min(first, e);
                }
            leadOf[b] = lead;
            firstOf[b] = first;
            if (blocks.neighbourStart[b + 1] == blocks.neighbourStart[b]) return;
            long length = 0;
            for (int m = blocks.neighbourStart[b]; m < blocks.neighbourStart[b + 1]; m++) {
                const int h = blocks.neighbours[m];
                for (int k = blocks.blockStart[h]; k < blocks.blockStart[h + 1]; k++)
                    length += inSystem(blocks.equations[k]);
            }
            blockLength[b] = length;
        },
        chunk);
    std::vector<long> fullStart(static_cast<std::size_t>(count) + 1, 0);
    for (int r = 0; r < count; r++) fullStart[r + 1] = fullStart[r] + blockLength[blockOf[r]];
    std::vector<int>().swap(blockOf);
    // Every entry of the rows is written below: the array is not zeroed
    // first, and its memory is made on the threads, a slice each.
    const std::size_t fullEntries = static_cast<std::size_t>(fullStart[count]);
    const std::unique_ptr<long[]> fullColumns(new long[fullEntries]);
    populatePagesOnThreads(fullColumns.get(), fullEntries * sizeof(long));
    // Each block's row is written once at its first equation, then copied to
    // its other equations, a block on one thread. The neighbours are put in
    // the order of their smallest equation and their equations laid out block
    // after block: the row is then sorted already where no two blocks
    // interleave (a node's DOFs numbered one after the other), else it is
    // sorted here.
    std::vector<std::vector<std::pair<int, int>>> byFirstOf(static_cast<std::size_t>(parallel::threads()));
    parallel::forEach(
        nb,
        [&](int b, int thread) {
            const int lead = leadOf[b];
            if (lead < 0) return;
            if (blocks.neighbourStart[b + 1] == blocks.neighbourStart[b]) {
                // No neighbours: each equation holds its diagonal alone.
                for (int k = blocks.blockStart[b]; k < blocks.blockStart[b + 1]; k++)
                    if (const int e = blocks.equations[k]; inSystem(e)) fullColumns[fullStart[e]] = e;
                return;
            }
            long* row = fullColumns.get() + fullStart[lead];
            const long length = fullStart[lead + 1] - fullStart[lead];
            std::vector<std::pair<int, int>>& byFirst = byFirstOf[thread];
            byFirst.clear();
            for (int m = blocks.neighbourStart[b]; m < blocks.neighbourStart[b + 1]; m++)
                byFirst.emplace_back(firstOf[blocks.neighbours[m]], blocks.neighbours[m]);
            std::sort(byFirst.begin(), byFirst.end());
            long pos = 0;
            for (const auto& [first, h] : byFirst)
                for (int k = blocks.blockStart[h]; k < blocks.blockStart[h + 1]; k++)
                    if (const int c = blocks.equations[k]; inSystem(c)) row[pos++] = c;
            if (!std::is_sorted(row, row + length)) std::sort(row, row + length);
            for (int k = blocks.blockStart[b]; k < blocks.blockStart[b + 1]; k++) {
                const int e = blocks.equations[k];
                if (!inSystem(e) || e == lead) continue;
                std::copy_n(row, length, fullColumns.get() + fullStart[e]);
            }
        },
        chunk);
    layOut(count, fullStart.data(), fullColumns.get(), order);
    return 0;
}

void SparsePattern::build(int count, const long* fullStart, const long* fullColumns, Order order) {
    layOut(std::max(count, 0), fullStart, fullColumns, order);
}

bool SparsePattern::holdsRows(int count, const long* fullStart, const long* fullColumns, Order order) const {
    if (layoutStampValue == 0 || count != n || order != laidOutIn || fullStart[count] != entries()) return false;
    // Storage row k holds the storage columns j >= k of its equation's full
    // row: the new row's columns that lie there must be those, each once
    // (a full row's columns are distinct), and as many. The others are the
    // same pairs seen from their other row.
    std::vector<int> markedBy(static_cast<std::size_t>(n), -1);
    for (int k = 0; k < n; k++) {
        for (long p = rowStart[k]; p < rowStart[k + 1]; p++) markedBy[columns[p]] = k;
        const long e = equationOf[k];
        long held = 0;
        for (long p = fullStart[e]; p < fullStart[e + 1]; p++) {
            const long c = fullColumns[p];
            if (c < 0 || c >= n) return false;
            const long j = positionOf[c];
            if (j < k) continue;
            if (markedBy[j] != k) return false;
            ++held;
        }
        if (held != rowStart[k + 1] - rowStart[k]) return false;
    }
    return true;
}

void SparsePattern::layOut(int count, const long* fullStart, const long* fullColumns, Order order) {
    patternStamp = ++lastStamp;
    if (holdsRows(count, fullStart, fullColumns, order)) return;
    layoutStampValue = patternStamp;
    laidOutIn = order;
    n = count;
    choice = grouped_ordering::Choice();
    ordered = order == Order::Factor && n > 0 && grouped_ordering::chooseOrdering(n, fullStart, fullColumns, choice,
                                                                           SparseFactorisation::threadsFromWork());
    if (ordered) {
        equationOf.swap(choice.permutation);
        std::vector<long>().swap(choice.permutation);
    } else {
        equationOf.resize(static_cast<std::size_t>(n));
        for (long k = 0; k < n; k++) equationOf[k] = k;
    }
    equationOf.shrink_to_fit();
    positionOf.resize(static_cast<std::size_t>(n));
    positionOf.shrink_to_fit();
    for (long k = 0; k < n; k++) positionOf[equationOf[k]] = k;
    // Storage row k takes the storage columns j >= k of its pairs: those of
    // the full row of its equation (the pattern is symmetric), ascending, its
    // diagonal first. A row whose full row is that of the row before (the
    // equations of one node, stored one after the other) holds the columns of
    // the row before but its first; the first row of such a run finds and
    // sorts its own. The rows are found on the threads, a run on one.
    const int chunk = std::max(64, n / (8 * parallel::threads()));
    std::vector<char> sameAsBefore(static_cast<std::size_t>(n), 0);
    rowStart.assign(static_cast<std::size_t>(n) + 1, 0);
    parallel::forEach(
        n,
        [&](int k, int) {
            const long e = equationOf[k];
            const long length = fullStart[e + 1] - fullStart[e];
            if (k > 0) {
                const long before = equationOf[k - 1];
                if (fullStart[before + 1] - fullStart[before] == length &&
                    std::equal(fullColumns + fullStart[e], fullColumns + fullStart[e + 1],
                               fullColumns + fullStart[before])) {
                    sameAsBefore[k] = 1;
                    return;
                }
            }
            long count = 0;
            for (long p = fullStart[e]; p < fullStart[e + 1]; p++) count += positionOf[fullColumns[p]] >= k;
            rowStart[k + 1] = count;
        },
        chunk);
    std::vector<int> runStart;
    for (long k = 0; k < n; k++) {
        if (!sameAsBefore[k]) runStart.push_back(static_cast<int>(k));
        const long length = sameAsBefore[k] ? rowStart[k] - rowStart[k - 1] - 1 : rowStart[k + 1];
        rowStart[k + 1] = rowStart[k] + length;
    }
    runStart.push_back(n);
    std::vector<char>().swap(sameAsBefore);
    freshZeros(columns, static_cast<std::size_t>(rowStart[n]));
    const int runs = static_cast<int>(runStart.size()) - 1;
    parallel::forEach(
        runs,
        [&](int r, int) {
            const int k = runStart[r];
            const long e = equationOf[k];
            int* row = columns.data() + rowStart[k];
            for (long p = fullStart[e]; p < fullStart[e + 1]; p++)
                if (const long j = positionOf[fullColumns[p]]; j >= k) *row++ = static_cast<int>(j);
            std::sort(columns.data() + rowStart[k], row);
            for (int next = k + 1; next < runStart[r + 1]; next++)
                std::copy(columns.data() + rowStart[next - 1] + 1, columns.data() + rowStart[next],
                          columns.data() + rowStart[next]);
        },
        std::max(64, runs / (8 * parallel::threads())));
    followsPrevious.assign(static_cast<std::size_t>(n), 0);
    for (long k = 1; k < n; k++) {
        const long length = rowStart[k + 1] - rowStart[k];
        followsPrevious[k] = length == rowStart[k] - rowStart[k - 1] - 1 &&
                             std::equal(columns.begin() + rowStart[k], columns.begin() + rowStart[k + 1],
                                        columns.begin() + rowStart[k - 1] + 1);
    }
    mirror = (rowStart[n] + kPageDoubles - 1) / kPageDoubles * kPageDoubles;
}

long SparsePattern::find(int row, int col) const {
    if (row < 0 || row >= n || col < 0 || col >= n) return -1;
    const long a = positionOf[row], b = positionOf[col];
    const long lo = std::min(a, b), hi = std::max(a, b);
    const int* begin = columns.data() + rowStart[lo];
    const int* end = columns.data() + rowStart[lo + 1];
    const int* hit = std::lower_bound(begin, end, static_cast<int>(hi));
    if (hit == end || *hit != hi) return -1;
    const long p = hit - columns.data();
    return row >= col ? p : mirror + p;
}

void SparsePattern::add(double* values, const Matrix& m, const ID& id, double fact) const {
    // A square matrix over its equations: the places of all its entries at
    // once (a merge per row), then the same adds in the same order.
    if (m.rowCount() == id.size() && m.columnCount() == id.size() && entryPlaces(id, addScratch)) {
        const long count = static_cast<long>(id.size()) * id.size();
        const double* entries = m.getData();
        for (long k = 0; k < count; k++)
            if (addScratch[k] >= 0) values[addScratch[k]] += fact == 1.0 ? entries[k] : fact * entries[k];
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

void SparsePattern::splitRows(int parts, int* first) const {
    const long total = triangleEntries();
    first[0] = 0;
    for (int p = 1; p < parts; ++p) {
        const long wanted = total * p / parts;
        const long* at = std::lower_bound(rowStart.data(), rowStart.data() + n, wanted);
        first[p] = std::max(first[p - 1], static_cast<int>(at - rowStart.data()));
    }
    first[parts] = n;
}

void SparsePattern::pairPlaces(const ID& id, std::vector<int>& positions, bool& repeats) const {
    const int size = id.size();
    const std::size_t count = static_cast<std::size_t>(size) * size;
    positions.assign(count, -1);
    repeats = false;
    auto valid = [&](int e) { return e >= 0 && e < n; };
    // The element's equations in ascending storage order, each with its place
    // in the element; every row of the element is then one merge of that list
    // with its storage row, for the columns at and after its own. The list is
    // the calling thread's, so that threads find positions at once.
    thread_local std::vector<std::pair<long, int>> order;
    order.clear();
    for (int j = 0; j < size; j++)
        if (valid(id[j])) order.emplace_back(positionOf[id[j]], j);
    std::sort(order.begin(), order.end());
    for (std::size_t k = 1; k < order.size(); k++) repeats = repeats || order[k].first == order[k - 1].first;
    // First the place in the triangle of each entry (i, j) whose column is
    // stored at or after its row (positions of the pair, either way round).
    for (int i = 0; i < size; i++) {
        if (!valid(id[i])) continue;
        const long s = positionOf[id[i]];
        int* at = positions.data() + i;
        if (i > 0 && valid(id[i - 1]) && positionOf[id[i - 1]] == s - 1 && followsPrevious[s]) {
            // The row before in the element holds the same columns and one
            // more in front: each entry sits one place less far along.
            const int shift = static_cast<int>(rowStart[s] - rowStart[s - 1] - 1);
            for (const auto& [sj, j] : order) {
                if (sj < s) continue;
                const int before = at[static_cast<std::size_t>(j) * size - 1];
                at[static_cast<std::size_t>(j) * size] = before < 0 ? -1 : before + shift;
            }
            continue;
        }
        long k = rowStart[s];
        const long end = rowStart[s + 1];
        for (const auto& [sj, j] : order) {
            if (sj < s) continue;
            // Four columns at a time past those below the equation (most of
            // a row lies between an element's equations), then one.
            while (k + 4 <= end && columns[k + 3] < sj) k += 4;
            while (k < end && columns[k] < sj) k++;
            if (k == end) break;
            if (columns[k] == sj) at[static_cast<std::size_t>(j) * size] = static_cast<int>(k);
        }
    }
    // Then each entry's own half: the pair's place from the entry whose
    // column comes later, in the first half for a row equation at least the
    // column's, in the second half otherwise.
    for (int j = 0; j < size; j++) {
        if (!valid(id[j])) continue;
        const long sj = positionOf[id[j]];
        for (int i = 0; i < size; i++) {
            if (!valid(id[i]) || positionOf[id[i]] <= sj) continue;
            // Column j stored before row i: the pair's place is at (j, i).
            positions[i + static_cast<std::size_t>(j) * size] = positions[j + static_cast<std::size_t>(i) * size];
        }
    }
}

bool SparsePattern::entryPlaces(const ID& id, std::vector<int>& positions) const {
    positions.clear();
    if (valueCount() > std::numeric_limits<int>::max()) return false;
    bool repeats = false;
    pairPlaces(id, positions, repeats);
    // The entry of the smaller equation's row takes the pair's place in the
    // second half.
    const int size = id.size();
    const int offset = static_cast<int>(mirror);
    for (int j = 0; j < size; j++) {
        if (id[j] < 0 || id[j] >= n) continue;
        for (int i = 0; i < size; i++) {
            int& p = positions[i + static_cast<std::size_t>(j) * size];
            if (p >= 0 && id[i] < id[j]) p += offset;
        }
    }
    return true;
}

bool SparsePattern::findPositions(const ID& id, std::vector<int>& codes) const {
    codes.clear();
    // A code holds four times a place of the first half.
    if (triangleEntries() > std::numeric_limits<int>::max() / 4) return false;
    thread_local std::vector<int> positions;
    bool repeats = false;
    pairPlaces(id, positions, repeats);
    // Kept by pair, with the entry that takes the mirror place (that of the
    // smaller equation's row).
    const int size = id.size();
    codes.resize(element_places::codes(size));
    int* code = codes.data();
    for (int b = 0; b < size; b++)
        for (int a = b; a < size; a++)
            *code++ = element_places::encode(positions[a + static_cast<std::size_t>(b) * size], id[a], id[b]);
    *code = repeats ? 0 : 1;
    return true;
}

void SparsePattern::addAt(double* values, const Matrix& m, const int* codes, double fact) const {
    const int size = m.rowCount();
    const double* entries = m.getData();
    auto scaled = [fact](double v) { return fact == 1.0 ? v : fact * v; };
    if (element_places::eachPlaceOnce(codes, size)) {
        // Each place takes one entry of m: pair after pair.
        const int* code = codes;
        for (int b = 0; b < size; b++) {
            const double* column = entries + static_cast<long>(b) * size;
            for (int a = b; a < size; a++, code++) {
                if (*code < 0) continue;
                values[element_places::lowerPlace(*code, mirror)] += scaled(column[a]);
                if (a != b)
                    values[element_places::upperPlace(*code, mirror)] += scaled(entries[b + static_cast<long>(a) * size]);
            }
        }
        return;
    }
    // Column after column, as the entries lie in m, for the sums of a place
    // that several entries share.
    for (int j = 0; j < size; j++) {
        const double* column = entries + static_cast<long>(j) * size;
        for (int i = 0; i < size; i++) {
            const long p = element_places::placeOf(codes, size, i, j, mirror);
            if (p >= 0) values[p] += scaled(column[i]);
        }
    }
}

namespace {

// Whether a square matrix is symmetric to the last bit: the second half of
// a system it is added to is then the first half's copy, whichever
// factorisation reads it (an LU one, where Cholesky fails, reads both).
bool symmetricToTheBit(const Matrix& m) {
    const int size = m.rowCount();
    const double* entries = m.getData();
    for (int b = 0; b < size; b++)
        for (int a = b + 1; a < size; a++)
            if (entries[a + static_cast<long>(b) * size] != entries[b + static_cast<long>(a) * size]) return false;
    return true;
}

}  // namespace

bool SparsePattern::addFirstHalfAt(double* values, const Matrix& m, const int* codes, double fact) const {
    const int size = m.rowCount();
    if (!element_places::eachPlaceOnce(codes, size) || !symmetricToTheBit(m)) return false;
    // Each stored pair's first-half entry: the same value either way.
    const double* entries = m.getData();
    const int* code = codes;
    for (int b = 0; b < size; b++) {
        const double* column = entries + static_cast<long>(b) * size;
        for (int a = b; a < size; a++, code++) {
            if (*code < 0) continue;
            values[*code >> 2] += fact == 1.0 ? column[a] : fact * column[a];
        }
    }
    return true;
}

bool SparsePattern::addFirstHalf(double* values, const Matrix& m, const ID& id, double fact) const {
    if (m.rowCount() != id.size() || m.columnCount() != id.size() || !symmetricToTheBit(m) ||
        !entryPlaces(id, addScratch))
        return false;
    // The entries add in add's order; those of the second half are left out.
    const long count = static_cast<long>(id.size()) * id.size();
    const double* entries = m.getData();
    for (long k = 0; k < count; k++)
        if (addScratch[k] >= 0 && addScratch[k] < mirror)
            values[addScratch[k]] += fact == 1.0 ? entries[k] : fact * entries[k];
    return true;
}

void SparsePattern::multiply(const double* values, const double* x, double* y) const {
    std::fill(y, y + n, 0.0);
    // Row after row of storage: each row's own entries go to its equation,
    // their mirrors to the equations of the columns, whose sums so get their
    // columns before their own row in ascending storage order.
    for (int k = 0; k < n; k++) {
        const long e = equationOf[k];
        const double xe = x[e];
        double sum = y[e] + values[rowStart[k]] * xe;
        for (long p = rowStart[k] + 1; p < rowStart[k + 1]; p++) {
            const long c = equationOf[columns[p]];
            const bool lower = e > c;
            sum += (lower ? values[p] : values[mirror + p]) * x[c];
            y[c] += (lower ? values[mirror + p] : values[p]) * xe;
        }
        y[e] = sum;
    }
}

void SparsePattern::multiplyFirstHalf(const double* values, const double* x, double* y) const {
    std::fill(y, y + n, 0.0);
    // Each storage row's entries go to its own sum, their mirrors to the sums
    // of their columns.
    for (int k = 0; k < n; k++) {
        double sum = y[k];
        const double xk = x[k];
        for (long p = rowStart[k]; p < rowStart[k + 1]; p++) {
            const int c = columns[p];
            sum += values[p] * x[c];
            if (c != k) y[c] += values[p] * xk;
        }
        y[k] = sum;
    }
}

bool SparsePattern::symmetric(const double* values) const {
    // Mirrors differing beyond the relative tolerance are compared again with
    // an absolute floor, a fraction of the largest entry, found only then.
    // The rows are compared in blocks on the threads; the answer does not
    // depend on which block finds a difference first.
    auto beyond = [&](double a, double b, double floor) {
        // Element matrices formed in another order of the same sums
        // differ in the last bits only.
        return std::fabs(a - b) > floor + 1e-12 * (std::fabs(a) + std::fabs(b));
    };
    const int blocks = std::max(1, std::min(n / 2048, 16 * parallel::threads()));
    std::vector<int> firstRow(static_cast<std::size_t>(blocks) + 1);
    splitRows(blocks, firstRow.data());
    // Whether a block's rows hold a pair beyond the floor.
    auto anyBeyond = [&](double floor) {
        std::atomic<bool> found{false};
        parallel::forEach(
            blocks,
            [&](int block, int) {
                if (found.load(std::memory_order_relaxed)) return;
                for (int k = firstRow[block]; k < firstRow[block + 1]; k++)
                    for (long p = rowStart[k] + 1; p < rowStart[k + 1]; p++)
                        if (beyond(values[p], values[mirror + p], floor)) {
                            found.store(true, std::memory_order_relaxed);
                            return;
                        }
            },
            1, 2);
        return found.load();
    };
    // Each row's first entry, its diagonal, has no mirror.
    if (!anyBeyond(0.0)) return true;
    std::vector<double> largestOf(static_cast<std::size_t>(blocks), 0.0);
    parallel::forEach(
        blocks,
        [&](int block, int) {
            double largest = 0.0;
            for (long p = rowStart[firstRow[block]]; p < rowStart[firstRow[block + 1]]; p++)
                largest = std::max({largest, std::fabs(values[p]), std::fabs(values[mirror + p])});
            largestOf[static_cast<std::size_t>(block)] = largest;
        },
        1, 2);
    const double largest = *std::max_element(largestOf.begin(), largestOf.end());
    return !anyBeyond(1e-14 * largest);
}

void SparsePattern::copyFirstHalfToSecond(double* values) const {
    for (int k = 0; k < n; k++) {
        values[mirror + rowStart[k]] = 0.0;
        std::copy(values + rowStart[k] + 1, values + rowStart[k + 1], values + mirror + rowStart[k] + 1);
    }
}

void PatternValues::dropMirror(const SparsePattern& pattern) {
    if (mirrorDropped || values.empty()) return;
    mirrorDropped = true;
    const auto page = static_cast<std::uintptr_t>(PageAllocator<double>::page);
    const auto begin = reinterpret_cast<std::uintptr_t>(values.data() + pattern.mirrorOffset());
    const auto end = reinterpret_cast<std::uintptr_t>(values.data() + pattern.valueCount()) & ~(page - 1);
    if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void PatternValues::restoreZeroMirror(const SparsePattern& pattern) {
    if (!mirrorDropped) return;
    mirrorDropped = false;
    // dropMirror gave back the whole pages from the half's start (a page
    // boundary); the part of a page at its end was kept.
    const auto page = static_cast<std::uintptr_t>(PageAllocator<double>::page);
    const auto end = reinterpret_cast<std::uintptr_t>(values.data() + pattern.valueCount()) & ~(page - 1);
    double* kept = std::max(values.data() + pattern.mirrorOffset(), reinterpret_cast<double*>(end));
    std::fill(kept, values.data() + pattern.valueCount(), 0.0);
}

void PatternValues::restoreMirror(const SparsePattern& pattern) {
    if (!mirrorDropped) return;
    pattern.copyFirstHalfToSecond(values.data());
    mirrorDropped = false;
}

void NonzeroRows::take(const SparsePattern& pattern, const double* full) {
    std::vector<long>().swap(start);
    std::vector<int>().swap(columns);
    std::vector<double>().swap(values);
    if (full == nullptr) return;
    const int n = pattern.size();
    start.assign(static_cast<std::size_t>(n) + 1, 0);
    pattern.forEachEntry(full, [&](int r, int, double v) {
        if (v != 0.0) start[static_cast<std::size_t>(r) + 1]++;
    });
    for (int r = 0; r < n; r++) start[static_cast<std::size_t>(r) + 1] += start[static_cast<std::size_t>(r)];
    columns.resize(static_cast<std::size_t>(start[n]));
    values.resize(static_cast<std::size_t>(start[n]));
    std::vector<long> cursor(start.begin(), start.end() - 1);
    pattern.forEachEntry(full, [&](int r, int c, double v) {
        if (v == 0.0) return;
        const long k = cursor[static_cast<std::size_t>(r)]++;
        columns[static_cast<std::size_t>(k)] = c;
        values[static_cast<std::size_t>(k)] = v;
    });
    // Each row's columns ascending (the pattern hands them over in its
    // storage order).
    std::vector<std::pair<int, double>> row;
    for (int r = 0; r < n; r++) {
        const long b = start[static_cast<std::size_t>(r)], e = start[static_cast<std::size_t>(r) + 1];
        if (std::is_sorted(columns.begin() + b, columns.begin() + e)) continue;
        row.clear();
        for (long k = b; k < e; k++) row.emplace_back(columns[static_cast<std::size_t>(k)], values[static_cast<std::size_t>(k)]);
        std::sort(row.begin(), row.end());
        for (long k = b; k < e; k++) {
            columns[static_cast<std::size_t>(k)] = row[static_cast<std::size_t>(k - b)].first;
            values[static_cast<std::size_t>(k)] = row[static_cast<std::size_t>(k - b)].second;
        }
    }
}

void NonzeroRows::addProduct(const double* x, double* y) const {
    const int n = rows();
    for (int r = 0; r < n; ++r) {
        double sum = 0.0;
        for (long k = start[static_cast<std::size_t>(r)]; k < start[static_cast<std::size_t>(r) + 1]; ++k)
            sum += values[static_cast<std::size_t>(k)] * x[columns[static_cast<std::size_t>(k)]];
        y[r] += sum;
    }
}

double NonzeroRows::at(int row, int col) const {
    if (row < 0 || row >= rows()) return 0.0;
    const auto begin = columns.begin() + start[static_cast<std::size_t>(row)];
    const auto end = columns.begin() + start[static_cast<std::size_t>(row) + 1];
    const auto hit = std::lower_bound(begin, end, col);
    return hit != end && *hit == col ? values[static_cast<std::size_t>(hit - columns.begin())] : 0.0;
}
