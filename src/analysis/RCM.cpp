#include "analysis/RCM.h"

#include <algorithm>
#include <iostream>
#include <unordered_map>
#include <vector>

#include "domain/ClassRegistry.h"
#include "numerics/Graph.h"

VESK_REGISTER(GraphNumberer, RCM, 1);
VESK_REGISTER(GraphNumberer, SimpleNumberer, 2);
VESK_REGISTER(GraphNumberer, MyRCM, 3);

RCM theRCM(true);

int GraphNumberer::prepareResult(Graph& theGraph) {
    const int n = theGraph.getNumVertex();
    if (numVertex != n) {
        numVertex = n;
        refResult = ID(n > 0 ? n : 0);
    }
    return n > 0 ? n : 0;
}

namespace {

// The reverse Cuthill-McKee walk shared by the numberers. The result ID is the
// queue: c is the position being expanded, f the next free one, both moving
// downwards. While a walk runs, the positions are kept in a compact array
// indexed by tag (-1 while unplaced) rather than in the vertices, so that the
// walk stays in cache on large graphs; finish() leaves each vertex's position
// plus one in its tmp.
class Walk {
public:
    Walk(Graph& g, ID& result, int n)
        : g(g), res(result.getData()), n(n), mark(static_cast<std::size_t>(g.getFreeTag()), -1),
          rowStart(mark.size() + 1, 0) {
        // The adjacencies copied into one compressed table, walked many times.
        const int tags = static_cast<int>(mark.size());
        for (int t = 0; t < tags; ++t) {
            const Vertex* v = g.getVertexPtr(t);
            rowStart[t + 1] = rowStart[t] + (v != nullptr ? v->getAdjacency().size() : 0);
        }
        neighbours.resize(static_cast<std::size_t>(rowStart[tags]));
        for (int t = 0; t < tags; ++t) {
            const Vertex* v = g.getVertexPtr(t);
            if (v == nullptr) continue;
            const ID& adj = v->getAdjacency();
            std::copy(adj.getData(), adj.getData() + adj.size(), neighbours.begin() + rowStart[t]);
        }
    }

    // The adjacency of a vertex of the graph.
    const int* adjacency(int tag, int& count) const {
        count = rowStart[tag + 1] - rowStart[tag];
        return neighbours.data() + rowStart[tag];
    }

    // Every vertex unplaced; the graph's iterator restarts from the smallest tag.
    void clearMarks() {
        std::fill(mark.begin(), mark.end(), -1);
        it = &g.getVertices();
    }

    // The first vertex of the (restarted) iterator.
    Vertex* firstVertex() {
        it = &g.getVertices();
        return (*it)();
    }

    bool unplaced(int tag) const { return mark[static_cast<std::size_t>(tag)] == -1; }

    // The unplaced vertex with the smallest tag: the iterator only moves on,
    // and every vertex it passed was already placed.
    Vertex* nextUnplaced() {
        Vertex* v;
        while ((v = (*it)()) != nullptr)
            if (unplaced(v->getTag())) return v;
        return nullptr;
    }

    void place(int tag, int pos) {
        mark[static_cast<std::size_t>(tag)] = pos;
        res[pos] = tag;
    }

    struct Outcome {
        long long profile = 0;
        bool complete = true;   // false: stopped once the profile reached the limit
        int lastLevel = 0;      // first position of the last level (search pass)
        Vertex* lastFetched = nullptr;
    };

    // Walk from s over unplaced vertices; a disconnected rest is entered at
    // its smallest tag. disconnected, when given, is printed before each jump.
    // A walk whose profile reaches profileLimit stops there: it cannot be the
    // best of several (the profile only grows).
    Outcome run(Vertex* s, const char* disconnected = nullptr, long long profileLimit = -1) {
        Outcome out;
        out.lastLevel = n - 2;
        out.lastFetched = s;
        place(s->getTag(), n - 1);
        int c = n - 1;
        int f = n - 2;
        int lastTag = -1;
        while (f >= 0) {
            int na;
            const int* a = adjacency(res[c], na);
            for (int k = 0; k < na; ++k) {
                const int t = a[k];
                if (t >= 0 && t < static_cast<int>(mark.size()) && unplaced(t)) {
                    out.profile += c - f;
                    place(t, f--);
                }
            }
            if (na > 0) lastTag = a[na - 1];
            if (profileLimit >= 0 && out.profile >= profileLimit) {
                out.complete = false;
                return out;
            }
            --c;
            if (c == out.lastLevel) out.lastLevel = f;
            if (c == f && c >= 0) {
                Vertex* next = nextUnplaced();
                if (next == nullptr) break;  // the graph's count disagrees with its vertices
                if (disconnected != nullptr) std::cerr << disconnected;
                place(next->getTag(), c);
                --f;
                out.lastLevel = f;
                lastTag = next->getTag();
            }
        }
        if (lastTag >= 0 && g.getVertexPtr(lastTag) != nullptr) out.lastFetched = g.getVertexPtr(lastTag);
        return out;
    }

    // Every vertex's tmp becomes its position plus one.
    void finish() {
        for (int i = 0; i < n; ++i) {
            Vertex* v = g.getVertexPtr(res[i]);
            if (v != nullptr) v->setTmp(i + 1);
        }
    }

    Graph& g;
    int* res;
    int n;
    std::vector<int> mark;
    std::vector<int> rowStart;
    std::vector<int> neighbours;
    VertexIter* it = nullptr;
};

constexpr int maxStartCandidates = 3;

// The maxStartCandidates candidates of least degree, in their order.
ID leastDegree(Graph& g, const ID& candidates) {
    std::vector<std::pair<int, int>> byDegree;  // (degree, index)
    byDegree.reserve(static_cast<std::size_t>(candidates.size()));
    for (int i = 0; i < candidates.size(); ++i)
        byDegree.emplace_back(g.getVertexPtr(candidates(i))->getDegree(), i);
    std::stable_sort(byDegree.begin(), byDegree.end());
    byDegree.resize(maxStartCandidates);
    std::sort(byDegree.begin(), byDegree.end(), [](auto& a, auto& b) { return a.second < b.second; });
    ID chosen(maxStartCandidates);
    for (int i = 0; i < maxStartCandidates; ++i) chosen(i) = candidates(byDegree[i].second);
    return chosen;
}

Vertex* startOrFirst(Walk& w, int tag, const char* who) {
    if (tag != -1) {
        Vertex* s = w.g.getVertexPtr(tag);
        if (s != nullptr) return s;
        std::cerr << "WARNING:  " << who << "::number - No vertex with tag " << tag
                  << "Exists - using first come from iter\n";
    }
    return w.firstVertex();
}

// Walks from each candidate and keeps the order of the smallest profile
// (the first of equal ones).
void bestOfCandidates(Walk& w, const ID& startVertices) {
    const int m = startVertices.size();
    Vertex* best = nullptr;
    Vertex* last = nullptr;
    long long bestProfile = 0;
    std::vector<int> bestOrder;
    for (int i = 0; i < m || i == 0; ++i) {
        w.clearMarks();
        Vertex* s = startOrFirst(w, i < m ? startVertices(i) : -1, "RCM");
        // A later candidate counts only with a strictly smaller profile.
        const Walk::Outcome out = w.run(s, nullptr, best == nullptr ? -1 : bestProfile);
        if (out.complete && (best == nullptr || out.profile < bestProfile)) {
            best = s;
            bestProfile = out.profile;
            if (m > 1) bestOrder.assign(w.res, w.res + w.n);
        }
        last = out.complete ? s : nullptr;
    }
    // The best walk's order, kept rather than walked again.
    if (best != last) std::copy(bestOrder.begin(), bestOrder.end(), w.res);
    w.finish();
}

}  // namespace

const ID& RCM::number(Graph& theGraph, int lastVertex) {
    const int n = prepareResult(theGraph);
    if (n == 0) return refResult;
    Walk w(theGraph, refResult, n);
    w.clearMarks();

    if (lastVertex != -1 && theGraph.getVertexPtr(lastVertex) != nullptr) {
        w.run(theGraph.getVertexPtr(lastVertex));
        w.finish();
        return refResult;
    }
    Vertex* s = startOrFirst(w, lastVertex, "RCM");
    if (!searchStart) {
        w.run(s);
        w.finish();
        return refResult;
    }

    // Search pass: the vertices of the last level are the candidates. A
    // large last level (a face of a block mesh) is cut down to the vertices
    // of least degree, so that the search costs a bounded number of walks.
    Walk::Outcome search = w.run(s);
    if (search.lastLevel > 0) {
        ID candidates(refResult.getData(), search.lastLevel);
        if (candidates.size() > maxStartCandidates) candidates = leastDegree(theGraph, candidates);
        bestOfCandidates(w, candidates);
        return refResult;
    }
    w.clearMarks();
    w.run(search.lastFetched);
    w.finish();
    return refResult;
}

const ID& RCM::number(Graph& theGraph, const ID& startVertices) {
    const int n = prepareResult(theGraph);
    if (n == 0) return refResult;
    Walk w(theGraph, refResult, n);
    bestOfCandidates(w, startVertices);
    return refResult;
}

const ID& SimpleNumberer::number(Graph& theGraph, int lastVertex) {
    const int n = prepareResult(theGraph);
    if (n == 0) return refResult;
    if (lastVertex != -1) std::cerr << "WARNING:  SimpleNumberer::number -" << " - does not deal with lastVertex";
    VertexIter& it = theGraph.getVertices();
    Vertex* v;
    int i = 0;
    while ((v = it()) != nullptr && i < n) {
        refResult(i) = v->getTag();
        v->setTmp(++i);
    }
    return refResult;
}

const ID& SimpleNumberer::number(Graph& theGraph, const ID&) { return number(theGraph, -1); }

const ID& MyRCM::number(Graph& theGraph, int startVertex) {
    const int n = prepareResult(theGraph);
    if (n == 0) return refResult;
    Walk w(theGraph, refResult, n);
    w.clearMarks();

    int tag = startVertex;
    if (startVertex == -1)
        tag = startVertexTag;
    else
        startVertexTag = startVertex;

    Vertex* s = tag == -1 ? w.firstVertex() : theGraph.getVertexPtr(tag);
    if (s == nullptr) {
        std::cerr << "WARNING:  MyRCM::number - No vertex with tag " << tag << "Exists - using first come from iter\n";
        startVertexTag = -1;
        s = w.firstVertex();
    }
    w.run(s, "WARNING:  MyRCM::number - Disconnected graph\n");
    w.finish();
    return refResult;
}

const ID& MyRCM::number(Graph& theGraph, const ID& startVertices) {
    const int n = prepareResult(theGraph);
    if (n == 0) return refResult;

    // The start set, each tag once and only tags of the graph.
    std::vector<int> set;
    std::unordered_map<int, int> indexOf;
    for (int i = 0; i < startVertices.size(); ++i) {
        const int t = startVertices(i);
        if (indexOf.count(t) != 0) continue;
        if (theGraph.getVertexPtr(t) == nullptr) {
            std::cerr << "WARNING:  MyRCM::number - No vertex with tag " << t << "Exists - ignored in the start set\n";
            continue;
        }
        indexOf.emplace(t, static_cast<int>(set.size()));
        set.push_back(t);
    }
    const int m = static_cast<int>(set.size());
    if (m == 0) return number(theGraph, -1);

    Walk w(theGraph, refResult, n);
    int* res = refResult.getData();
    std::vector<char> placedFlag(m);

    auto runFrom = [&](int i, bool finalRun) -> long long {
        w.clearMarks();
        std::fill(placedFlag.begin(), placedFlag.end(), 0);
        placedFlag[i] = 1;
        w.place(set[i], n - 1);
        long long p = 1;
        int placed = 1;
        int c = n - 1;
        int f = n - 2;
        // First phase: the start set together at the highest positions.
        if (m > 1) {
            int lowestClear = 0;
            while (placed < m) {
                const ID& adj = theGraph.getVertexPtr(res[c])->getAdjacency();
                for (int k = 0; k < adj.size(); ++k) {
                    auto found = indexOf.find(adj[k]);
                    if (found == indexOf.end()) continue;
                    if (!w.unplaced(adj[k])) continue;
                    p += c - f;
                    w.place(adj[k], f--);
                    placedFlag[found->second] = 1;
                    ++placed;
                }
                --c;
                if (c == f && placed < m) {
                    while (placedFlag[lowestClear]) ++lowestClear;
                    w.place(set[lowestClear], c);
                    placedFlag[lowestClear] = 1;
                    ++placed;
                    --f;
                }
            }
        }
        // Second phase: the rest of the graph, expanding from the start set.
        c = n - 1;
        f = n - m - 1;
        while (f >= 0) {
            const ID& adj = theGraph.getVertexPtr(res[c])->getAdjacency();
            for (int k = 0; k < adj.size(); ++k) {
                if (theGraph.getVertexPtr(adj[k]) != nullptr && w.unplaced(adj[k])) {
                    p += c - f;
                    w.place(adj[k], f--);
                }
            }
            --c;
            if (c >= 0 && c == f) {
                Vertex* next = w.nextUnplaced();
                if (next == nullptr) break;
                if (finalRun) std::cerr << "WARNING:  MyRCM::number - Disconnected graph ";
                w.place(next->getTag(), c);
                --f;
            }
        }
        return p;
    };

    int best = 0;
    long long bestProfile = 0;
    for (int i = 0; i < m; ++i) {
        const long long p = runFrom(i, false);
        if (i == 0 || p < bestProfile) {
            best = i;
            bestProfile = p;
        }
    }
    runFrom(best, true);
    w.finish();
    return refResult;
}
