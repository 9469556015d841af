#include "numerics/GroupedOrdering.h"

#include <amd.h>
#include <metis.h>

#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/cuthill_mckee_ordering.hpp>
#include <boost/property_map/property_map.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>

#include "numerics/MetisCalls.h"
#include "numerics/Parallel.h"
#include "numerics/StopRequest.h"

namespace grouped_ordering {

namespace {

// A hash of a row's columns: rows with different hashes differ, rows with
// equal hashes are compared entry by entry.
std::uint64_t rowHash(const long* begin, const long* end) {
    std::uint64_t h = static_cast<std::uint64_t>(end - begin);
    for (const long* c = begin; c != end; ++c) {
        std::uint64_t x = static_cast<std::uint64_t>(*c) * 0x9E3779B97F4A7C15ull;
        x ^= x >> 29;
        h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
    }
    return h;
}

}  // namespace

Groups findGroups(long n, const long* rowStart, const long* columns) {
    Groups groups;
    groups.groupOf.assign(static_cast<size_t>(n), -1);
    auto sameRows = [&](long a, long b) {
        const long length = rowStart[a + 1] - rowStart[a];
        return rowStart[b + 1] - rowStart[b] == length &&
               std::memcmp(columns + rowStart[a], columns + rowStart[b], sizeof(long) * length) == 0;
    };
    // Most rows equal the one before (a node's DOFs). On the threads, each
    // row is compared with the one before, and a row that differs from it
    // (the first of a group or of a run of its members) has its hash made.
    std::vector<char> likeBefore(static_cast<size_t>(n), 0);
    std::vector<std::uint64_t> hash(static_cast<size_t>(n), 0);
    const int blocks = static_cast<int>(std::min<long>(std::max<long>(1, n / 4096), 16L * parallel::threads()));
    parallel::forEach(
        blocks,
        [&](int block, int) {
            const long from = n * block / blocks, to = n * (block + 1) / blocks;
            for (long r = from; r < to; r++) {
                likeBefore[r] = r > 0 && sameRows(r - 1, r);
                if (!likeBefore[r]) hash[r] = rowHash(columns + rowStart[r], columns + rowStart[r + 1]);
            }
        },
        1, 2);
    // Rows with the same columns hold each other's diagonal: a row's group,
    // if it joins one, is that of an earlier column of its own, whose first
    // member (a row unlike the one before it, so with its hash) it is
    // compared with.
    std::vector<long> first;
    for (long r = 0; r < n; r++) {
        long group = -1;
        if (likeBefore[r]) {
            group = groups.groupOf[r - 1];
        } else {
            for (long k = rowStart[r]; k < rowStart[r + 1] && columns[k] < r; k++) {
                const long c = columns[k];
                if (first[groups.groupOf[c]] != c || hash[c] != hash[r]) continue;
                if (sameRows(c, r)) {
                    group = groups.groupOf[c];
                    break;
                }
            }
        }
        if (group < 0) {
            group = static_cast<long>(first.size());
            first.push_back(r);
        }
        groups.groupOf[r] = group;
    }
    const long count = static_cast<long>(first.size());
    groups.start.assign(static_cast<size_t>(count) + 1, 0);
    for (long r = 0; r < n; r++) groups.start[groups.groupOf[r] + 1]++;
    std::partial_sum(groups.start.begin(), groups.start.end(), groups.start.begin());
    groups.members.resize(static_cast<size_t>(n));
    std::vector<long> next(groups.start.begin(), groups.start.end() - 1);
    for (long r = 0; r < n; r++) groups.members[next[groups.groupOf[r]]++] = r;
    return groups;
}

CompressedGraph compressedGraph(const Groups& groups, const long* rowStart, const long* columns) {
    // A group's neighbours are the groups of its first member's columns, each
    // once, in the order met: found on the threads, a group on one (each
    // thread marks the groups it met in an array of its own), into room for
    // as many as its row has columns, then packed.
    CompressedGraph graph;
    const long count = groups.count();
    const int vertices = static_cast<int>(count);
    graph.start.assign(static_cast<size_t>(count) + 1, 0);
    graph.weight.resize(static_cast<size_t>(count));
    std::vector<long> room(static_cast<size_t>(count) + 1, 0);
    for (long g = 0; g < count; g++) {
        const long row = groups.members[groups.start[g]];
        room[g + 1] = room[g] + rowStart[row + 1] - rowStart[row];
    }
    const std::unique_ptr<int[]> found(new int[static_cast<size_t>(room[count])]);
    std::vector<std::vector<int>> seenOf(static_cast<size_t>(parallel::threads()));
    const int chunk = std::max(64, vertices / (8 * parallel::threads()));
    parallel::forEach(
        vertices,
        [&](int g, int thread) {
            std::vector<int>& seen = seenOf[thread];
            if (seen.empty()) seen.assign(static_cast<size_t>(count), -1);
            graph.weight[g] = groups.start[g + 1] - groups.start[g];
            const long row = groups.members[groups.start[g]];
            int* next = found.get() + room[g];
            seen[g] = g;
            for (long k = rowStart[row]; k < rowStart[row + 1]; k++) {
                const int other = static_cast<int>(groups.groupOf[columns[k]]);
                if (seen[other] == g) continue;
                seen[other] = g;
                *next++ = other;
            }
            graph.start[g + 1] = next - (found.get() + room[g]);
        },
        chunk);
    std::partial_sum(graph.start.begin(), graph.start.end(), graph.start.begin());
    graph.adjacent.resize(static_cast<size_t>(graph.start[count]));
    parallel::forEach(
        vertices,
        [&](int g, int) {
            std::copy_n(found.get() + room[g], graph.start[g + 1] - graph.start[g],
                        graph.adjacent.data() + graph.start[g]);
        },
        chunk);
    return graph;
}

namespace {

// The levels of separators a graph of at least dissectionVertexLimit
// vertices is cut by before METIS orders its pieces.
constexpr int kDissectionLevels = 3;

// A piece of the graph: its vertices (numbered in the piece, in the order of
// the whole graph's numbers) and the edges among them, with each vertex's
// number in the whole graph and the first place of the piece in the order.
struct Piece {
    metis_calls::Graph graph;
    std::vector<long> vertex;
    long first = 0;
    int depth = 0;  // the levels of separators above it
};

// Orders a graph by nested dissection in pieces: the first levels of
// separators, each found by METIS for its piece, then METIS's nested
// dissection of each last piece. Each piece's vertices take a range of the
// order, its two parts' ranges first and its separator last, as METIS's
// own nested dissection places them. The pieces are independent of each
// other, so their METIS calls run at once (metis_calls::Calls), up to the
// thread count, and each piece's two parts are made, and their calls
// started, as soon as its own call ends, while the other calls go on. The
// pieces, and so the order, depend on the calls' results alone: the same on
// every thread count, whichever call ends first.
bool dissectedOrder(const CompressedGraph& graph, std::vector<long>& order) {
    const long nv = graph.vertices();
    order.assign(static_cast<std::size_t>(nv), -1);
    // The pieces whose calls were added, by call number; a piece's storage
    // goes once its call's result is taken.
    std::vector<std::unique_ptr<Piece>> pieces;
    metis_calls::Calls calls(parallel::threads());
    auto add = [&](Piece&& piece) {
        // A piece without edges needs no call: its vertices keep their order.
        if (piece.graph.adjacent.empty()) {
            std::copy(piece.vertex.begin(), piece.vertex.end(), order.begin() + piece.first);
            return;
        }
        pieces.push_back(std::make_unique<Piece>(std::move(piece)));
        calls.add(pieces.back()->depth == kDissectionLevels ? metis_calls::Call::NestedDissection : metis_calls::Call::Separator,
                  pieces.back()->graph);
    };
    {
        Piece whole;
        whole.graph.start.assign(graph.start.begin(), graph.start.end());
        whole.graph.adjacent.assign(graph.adjacent.begin(), graph.adjacent.end());
        whole.graph.weight.assign(graph.weight.begin(), graph.weight.end());
        whole.vertex.resize(static_cast<std::size_t>(nv));
        std::iota(whole.vertex.begin(), whole.vertex.end(), 0L);
        add(std::move(whole));
    }
    std::vector<idx_t> local(static_cast<std::size_t>(nv));
    bool ok = true;
    int id = 0;
    bool made = false;
    std::vector<idx_t> result;
    while (calls.next(id, result, made)) {
        const std::unique_ptr<Piece> taken = std::move(pieces[static_cast<std::size_t>(id)]);
        const Piece& piece = *taken;
        const int depth = piece.depth;
        if (!made) {
            ok = false;
            continue;
        }
        const idx_t n = piece.graph.vertices();
        if (depth == kDissectionLevels) {
            for (idx_t k = 0; k < n; k++) order[piece.first + k] = piece.vertex[result[k]];
            continue;
        }
        Piece parts[2];
        for (idx_t v = 0; v < n; v++) {
            const idx_t side = result[v];
            if (side > 1) continue;
            local[piece.vertex[v]] = parts[side].graph.vertices();
            parts[side].vertex.push_back(piece.vertex[v]);
            parts[side].graph.weight.push_back(piece.graph.weight[v]);
        }
        for (idx_t v = 0; v < n; v++) {
            const idx_t side = result[v];
            if (side > 1) continue;
            metis_calls::Graph& g = parts[side].graph;
            for (idx_t q = piece.graph.start[v]; q < piece.graph.start[v + 1]; q++) {
                const idx_t w = piece.graph.adjacent[q];
                if (result[w] == side) g.adjacent.push_back(local[piece.vertex[w]]);
            }
            g.start.push_back(static_cast<idx_t>(g.adjacent.size()));
        }
        parts[0].first = piece.first;
        parts[1].first = piece.first + static_cast<long>(parts[0].vertex.size());
        long at = parts[1].first + static_cast<long>(parts[1].vertex.size());
        for (idx_t v = 0; v < n; v++)
            if (result[v] > 1) order[at++] = piece.vertex[v];
        for (Piece& part : parts) {
            part.depth = depth + 1;
            if (!part.vertex.empty()) add(std::move(part));
        }
    }
    return ok;
}

}  // namespace

bool metisOrder(const CompressedGraph& graph, std::vector<long>& order) {
    const long nv = graph.vertices();
    if (nv == 0 || graph.adjacent.empty()) return false;
    constexpr long limit = std::numeric_limits<idx_t>::max();
    if (nv > limit || static_cast<long>(graph.adjacent.size()) > limit) return false;
    if (nv >= dissectionVertexLimit) return dissectedOrder(graph, order);
    metis_calls::Graph g;
    g.start.assign(graph.start.begin(), graph.start.end());
    g.adjacent.assign(graph.adjacent.begin(), graph.adjacent.end());
    g.weight.assign(graph.weight.begin(), graph.weight.end());
    std::vector<idx_t> perm;
    if (!metis_calls::runOne(metis_calls::Call::NestedDissection, std::move(g), perm)) return false;
    order.assign(perm.begin(), perm.end());
    return true;
}

bool amdOrder(const CompressedGraph& graph, std::vector<long>& order) {
    const long nv = graph.vertices();
    if (nv == 0) return false;
    double control[AMD_CONTROL];
    double info[AMD_INFO];
    amd_l_defaults(control);
    order.resize(static_cast<size_t>(nv));
    // Adjacency lists need not be sorted: AMD sorts a copy (status "jumbled").
    // A graph without edges still needs an address for them.
    const long none = 0;
    const long* adjacent = graph.adjacent.empty() ? &none : graph.adjacent.data();
    const long status = amd_l_order(nv, graph.start.data(), adjacent, order.data(), control, info);
    return status == AMD_OK || status == AMD_OK_BUT_JUMBLED;
}

bool profileOrder(const CompressedGraph& graph, std::vector<long>& order) {
    const long nv = graph.vertices();
    if (nv == 0 || nv >= std::numeric_limits<unsigned>::max() / 2) return false;
    using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, boost::no_property,
                                                     boost::no_property, unsigned, std::size_t>;
    // The adjacency lists hold each edge both ways: as a directed graph of
    // them, the breadth-first passes see the undirected one.
    auto edges = [&](std::vector<unsigned>& sources, std::vector<unsigned>& targets) {
        sources.resize(graph.adjacent.size());
        targets.resize(graph.adjacent.size());
        for (long v = 0; v < nv; v++)
            for (long p = graph.start[v]; p < graph.start[v + 1]; p++) {
                sources[p] = static_cast<unsigned>(v);
                targets[p] = static_cast<unsigned>(graph.adjacent[p]);
            }
    };
    // Each connected part is ordered from its far end as a whole: the last
    // breadth-first level seen from a pseudo-peripheral vertex (Boost's), the
    // end face of a slender mesh. Started from a vertex, the levels of a
    // prism grow from a corner until they span more than a cross-section;
    // from the end face they are its cross-sections (at 80x8x8 bricks L holds
    // 4% fewer nonzeros for 10% less work). A vertex added for each part,
    // joined to its far end, is where the ordering starts; it leaves the
    // order again.
    std::vector<unsigned> sources, targets;
    edges(sources, targets);
    std::vector<unsigned> extraSources, extraTargets;
    long parts = 0;
    {
        const Graph g(boost::construct_inplace_from_sources_and_targets, sources, targets, static_cast<unsigned>(nv));
        std::vector<boost::default_color_type> colour(static_cast<std::size_t>(nv));
        const auto colours = boost::make_iterator_property_map(colour.begin(), get(boost::vertex_index, g));
        std::vector<long> level(static_cast<std::size_t>(nv), -1);
        std::vector<unsigned> queue;
        queue.reserve(static_cast<std::size_t>(nv));
        for (long first = 0; first < nv; first++) {
            // A vertex of a part not yet seen; the levels from the part's
            // pseudo-peripheral vertex then mark the whole part.
            if (level[first] >= 0) continue;
            const unsigned from = boost::find_starting_node(g, static_cast<unsigned>(first), colours,
                                                            boost::make_out_degree_map(g));
            queue.clear();
            queue.push_back(from);
            level[from] = 0;
            long farthest = 0;
            for (std::size_t h = 0; h < queue.size(); h++) {
                const unsigned v = queue[h];
                farthest = std::max(farthest, level[v]);
                for (long p = graph.start[v]; p < graph.start[v + 1]; p++)
                    if (level[graph.adjacent[p]] < 0) {
                        level[graph.adjacent[p]] = level[v] + 1;
                        queue.push_back(static_cast<unsigned>(graph.adjacent[p]));
                    }
            }
            const unsigned start = static_cast<unsigned>(nv + parts);
            for (unsigned v : queue)
                if (level[v] == farthest) {
                    extraSources.push_back(start);
                    extraTargets.push_back(v);
                    extraSources.push_back(v);
                    extraTargets.push_back(start);
                }
            parts++;
        }
    }
    edges(sources, targets);
    sources.insert(sources.end(), extraSources.begin(), extraSources.end());
    targets.insert(targets.end(), extraTargets.begin(), extraTargets.end());
    std::vector<unsigned>().swap(extraSources);
    std::vector<unsigned>().swap(extraTargets);
    const unsigned total = static_cast<unsigned>(nv + parts);
    const Graph g(boost::construct_inplace_from_sources_and_targets, sources, targets, total);
    std::vector<boost::default_color_type> colour(total);
    std::deque<unsigned> starts;
    for (long p = 0; p < parts; p++) starts.push_back(static_cast<unsigned>(nv + p));
    std::vector<unsigned> cuthillMcKee(total);
    boost::cuthill_mckee_ordering(g, starts, cuthillMcKee.begin(),
                                  boost::make_iterator_property_map(colour.begin(), get(boost::vertex_index, g)),
                                  boost::make_out_degree_map(g));
    order.clear();
    order.reserve(static_cast<std::size_t>(nv));
    for (auto v = cuthillMcKee.rbegin(); v != cuthillMcKee.rend(); ++v)
        if (*v < nv) order.push_back(*v);
    return true;
}

const char* methodName(Method method) {
    switch (method) {
        case Method::METIS: return "METIS";
        case Method::AMD: return "AMD";
        case Method::Profile: return "reverse Cuthill-McKee";
    }
    return "";
}

Symbolic symbolic(const CompressedGraph& graph, const std::vector<long>& order) {
    // Works in the eliminated positions: vertex order[k] is k.
    const long nv = graph.vertices();
    std::vector<long> position(static_cast<size_t>(nv));
    for (long k = 0; k < nv; k++) position[order[k]] = k;
    auto weight = [&](long k) { return graph.weight[order[k]]; };

    // Elimination tree (Liu's algorithm with path compression).
    std::vector<long> parent(static_cast<size_t>(nv), -1), ancestor(static_cast<size_t>(nv), -1);
    for (long k = 0; k < nv; k++) {
        const long v = order[k];
        for (long p = graph.start[v]; p < graph.start[v + 1]; p++) {
            for (long i = position[graph.adjacent[p]]; i != -1 && i < k;) {
                const long next = ancestor[i];
                ancestor[i] = k;
                if (next == -1) parent[i] = k;
                i = next;
            }
        }
    }
    // Postorder of the tree (children in ascending order, depth first).
    std::vector<long> head(static_cast<size_t>(nv), -1), sibling(static_cast<size_t>(nv), -1);
    for (long j = nv - 1; j >= 0; j--) {
        if (parent[j] == -1) continue;
        sibling[j] = head[parent[j]];
        head[parent[j]] = j;
    }
    std::vector<long> post;
    post.reserve(static_cast<size_t>(nv));
    std::vector<long> stack;
    for (long root = 0; root < nv; root++) {
        if (parent[root] != -1) continue;
        stack.push_back(root);
        while (!stack.empty()) {
            const long p = stack.back();
            const long child = head[p];
            if (child == -1) {
                stack.pop_back();
                post.push_back(p);
            } else {
                head[p] = sibling[child];
                stack.push_back(child);
            }
        }
    }
    // Weighted column counts: the rows of L's column j (a group's rows each
    // count its weight) are those whose row subtree holds j. Each row adds
    // its weight at the leaves of its subtree and takes it off where two
    // consecutive leaves' paths meet and above its root; the sums over each
    // subtree give the counts (Gilbert, Ng and Peyton).
    std::vector<long> first(static_cast<size_t>(nv), -1), maxFirst(static_cast<size_t>(nv), -1),
        previousLeaf(static_cast<size_t>(nv), -1), delta(static_cast<size_t>(nv), 0);
    for (long k = 0; k < nv; k++) {
        long j = post[k];
        delta[j] = first[j] == -1 ? weight(j) : 0;
        for (; j != -1 && first[j] == -1; j = parent[j]) first[j] = k;
    }
    for (long j = 0; j < nv; j++) ancestor[j] = j;
    for (long k = 0; k < nv; k++) {
        const long j = post[k];
        if (parent[j] != -1) delta[parent[j]] -= weight(j);
        const long v = order[j];
        for (long p = graph.start[v]; p < graph.start[v + 1]; p++) {
            const long i = position[graph.adjacent[p]];
            if (i <= j || first[j] <= maxFirst[i]) continue;  // j is no leaf of row i's subtree
            maxFirst[i] = first[j];
            const long previous = previousLeaf[i];
            previousLeaf[i] = j;
            delta[j] += weight(i);
            if (previous == -1) continue;
            long q = previous;
            while (q != ancestor[q]) q = ancestor[q];
            for (long s = previous; s != q;) {
                const long up = ancestor[s];
                ancestor[s] = q;
                s = up;
            }
            delta[q] -= weight(i);
        }
        if (parent[j] != -1) ancestor[j] = parent[j];
    }
    // Children come before their parents in the positions.
    for (long j = 0; j < nv; j++)
        if (parent[j] != -1) delta[parent[j]] += delta[j];
    // The result in the postorder's positions.
    Symbolic result;
    result.order.resize(static_cast<size_t>(nv));
    result.parent.resize(static_cast<size_t>(nv));
    result.counts.resize(static_cast<size_t>(nv));
    std::vector<long>& newPosition = first;  // no longer needed
    for (long k = 0; k < nv; k++) newPosition[post[k]] = k;
    for (long k = 0; k < nv; k++) {
        const long j = post[k];
        result.order[k] = order[j];
        result.parent[k] = parent[j] == -1 ? -1 : newPosition[parent[j]];
        result.counts[k] = delta[j];
        // A group of w equations with c rows in its column block: its
        // equations' columns hold c, c - 1, ..., c - w + 1 rows.
        const double w = static_cast<double>(weight(j));
        const double c = static_cast<double>(delta[j]);
        result.nonzeros += w * c - w * (w - 1.0) / 2.0;
        // The sum of (c - e)^2 over e = 0 .. w - 1.
        result.operations += w * c * c - c * w * (w - 1.0) + (w - 1.0) * w * (2.0 * w - 1.0) / 6.0;
    }
    return result;
}

std::vector<long> expand(const Groups& groups, const std::vector<long>& order) {
    std::vector<long> permutation;
    permutation.reserve(groups.members.size());
    for (const long g : order)
        permutation.insert(permutation.end(), groups.members.begin() + groups.start[g],
                           groups.members.begin() + groups.start[g + 1]);
    return permutation;
}

bool chooseOrdering(long n, const long* rowStart, const long* columns, Choice& choice, double threadsFrom) {
    if (n <= 0) return false;
    // METIS's and AMD's calls (and the waits for METIS's worker processes)
    // cannot be interrupted.
    const stop_request::LongCall call("the ordering of the system of equations");
    // Equal rows are coupled to each other only where each holds its
    // diagonal; the counts (and what CHOLMOD builds from them) rely on it.
    std::vector<char> lacksDiagonal(static_cast<size_t>(n), 0);
    parallel::forEach(
        static_cast<int>(n),
        [&](int r, int) { lacksDiagonal[r] = !std::binary_search(columns + rowStart[r], columns + rowStart[r + 1], r); },
        std::max(64, static_cast<int>(n) / (8 * parallel::threads())));
    if (std::find(lacksDiagonal.begin(), lacksDiagonal.end(), 1) != lacksDiagonal.end()) return false;
    const Groups groups = findGroups(n, rowStart, columns);
    const CompressedGraph graph = compressedGraph(groups, rowStart, columns);
    // The orderings, each with its analysis, are independent of each other:
    // METIS and AMD run at once on two threads when there are two, METIS on
    // the calling thread (in a worker process where another thread lets the
    // requests to stop through: see metis_calls::runOne), AMD on another.
    // The profile ordering follows them where it may be taken.
    constexpr int kMethods = 3;
    const Method methods[kMethods] = {Method::METIS, Method::AMD, Method::Profile};
    bool made[kMethods] = {false, false, false};
    Symbolic analysed[kMethods];
    auto order = [&](int job) {
        std::vector<long> vertices;
        switch (methods[job]) {
            case Method::METIS: made[job] = metisOrder(graph, vertices); break;
            case Method::AMD: made[job] = amdOrder(graph, vertices); break;
            case Method::Profile: made[job] = profileOrder(graph, vertices); break;
        }
        if (made[job]) analysed[job] = symbolic(graph, vertices);
    };
    parallel::beside([&] { order(0); }, [&] { order(1); });
    // Whether the work of the ordering taken is below threadsFrom: on one
    // thread every factorisation is.
    auto onOneThread = [&](int m) { return parallel::threads() == 1 || analysed[m].operations < threadsFrom; };
    if ((made[0] && onOneThread(0)) || (made[1] && onOneThread(1))) order(2);
    double fewest = std::numeric_limits<double>::infinity();
    for (int m = 0; m < kMethods; m++)
        if (made[m]) fewest = std::min(fewest, analysed[m].nonzeros);
    // Of those within the tolerance, the one of least work.
    int best = -1;
    for (int m = 0; m < kMethods; m++)
        if (made[m] && analysed[m].nonzeros <= kNonzerosTolerance * fewest &&
            (best < 0 || analysed[m].operations < analysed[best].operations))
            best = m;
    if (best >= 0 && !onOneThread(best)) {
        // Shared among threads: the fewest nonzeros of METIS and AMD.
        best = -1;
        double least = std::numeric_limits<double>::infinity();
        for (int m = 0; m < 2; m++)
            if (made[m] && analysed[m].nonzeros < least) {
                least = analysed[m].nonzeros;
                best = m;
            }
    }
    if (best < 0) return false;
    const Symbolic& chosen = analysed[best];
    choice.method = methods[best];
    choice.nonzeros = chosen.nonzeros;
    choice.permutation = expand(groups, chosen.order);
    // Each group's equations form a chain in the tree of the equations; the
    // last one's parent is the first equation of the parent group.
    std::vector<long> firstPosition(static_cast<size_t>(graph.vertices()));
    for (long k = 0, position = 0; k < graph.vertices(); k++) {
        firstPosition[k] = position;
        position += graph.weight[chosen.order[k]];
    }
    choice.parent.resize(static_cast<size_t>(n));
    choice.columnCounts.resize(static_cast<size_t>(n));
    for (long k = 0; k < graph.vertices(); k++) {
        const long w = graph.weight[chosen.order[k]];
        for (long e = 0; e < w; e++) {
            const long equation = firstPosition[k] + e;
            choice.parent[equation] =
                e + 1 < w ? equation + 1 : (chosen.parent[k] == -1 ? -1 : firstPosition[chosen.parent[k]]);
            choice.columnCounts[equation] = chosen.counts[k] - e;
        }
    }
    return true;
}

}  // namespace grouped_ordering
