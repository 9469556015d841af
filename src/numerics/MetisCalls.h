#ifndef VESK_NUMERICS_METISCALLS_H
#define VESK_NUMERICS_METISCALLS_H

#include <metis.h>

#include <string>
#include <vector>

// Calls of METIS's graph orderings on several graphs at once.
//
// METIS cannot run two calls at once in one process: it seeds and draws from
// one random generator for the whole process (two calls at once would
// interleave their draws, and the results would depend on the timing), and
// puts handlers of its own for SIGABRT and SIGTERM in place for the process
// while a call runs. Calls made at once therefore run each in a worker
// process of its own: the program started again from its own executable,
// which finds the graph in memory it shares with the caller, makes the one
// call, writes the result beside the graph and ends (before the program's
// own start-up: see MetisCalls.cpp). A call's result depends on its graph
// alone, so it is the same in a worker as in this process.
//
// The worker ignores the signals that ask the program to stop (the caller
// keeps them and stops at its next safe point, once the calls it waits for
// are done), and ends should the caller end before it.
namespace metis_calls {

// A graph in METIS's arrays: adjacency lists without the vertex itself,
// every edge in both lists, and a weight for each vertex.
struct Graph {
    std::vector<idx_t> start{0};
    std::vector<idx_t> adjacent;
    std::vector<idx_t> weight;
    idx_t vertices() const { return static_cast<idx_t>(weight.size()); }
};

enum class Call {
    // METIS_ComputeVertexSeparator: result[v] is 0 or 1 for the two parts,
    // 2 for the separator.
    Separator,
    // METIS_NodeND (the graph is not compressed again): result[k] is the
    // vertex eliminated k-th.
    NestedDissection,
};

// Makes the call on each graph, up to `atOnce` at once in worker processes
// when atOnce > 1, else one after another in this process (a call whose
// worker cannot be started, or ends before it made the call, is made in this
// process too). results[i] is graph i's result; false when METIS refused a
// call.
bool run(Call call, const std::vector<const Graph*>& graphs, std::vector<std::vector<idx_t>>& results, int atOnce);

// The same call in this process, one at a time in the process, on the graph
// given (METIS takes its arrays without const).
bool runHere(Call call, Graph graph, std::vector<idx_t>& result);

// Worker processes started so far (tests).
long workersStarted();

// The program a worker runs: this one. Tests name others, which make no
// call, to see the calls made here instead.
inline std::string workerProgram = "/proc/self/exe";

}  // namespace metis_calls

#endif
