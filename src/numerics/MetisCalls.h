#ifndef VESK_NUMERICS_METISCALLS_H
#define VESK_NUMERICS_METISCALLS_H

#include <metis.h>

#include <memory>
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

// Calls made as they come and taken as they end: add() queues a call on a
// graph (which must live until the call's result is taken), next() hands
// over the result of the first call to end, starting the queued calls in
// the order added as room allows, up to `atOnce` at once in worker processes
// when atOnce > 1 (else each call in this process, in the order added). The
// caller may add calls between next()s: a piece of work can follow each
// call as soon as it ends, while the others go on. A call whose worker
// cannot be started, or ends before it made the call, is made in this
// process. Calls still running when the object goes are stopped.
class Calls {
public:
    explicit Calls(int atOnce);
    ~Calls();
    Calls(const Calls&) = delete;
    Calls& operator=(const Calls&) = delete;

    // The call's number: 0 for the first added, then 1, 2, ...
    int add(Call call, const Graph& graph);
    // False once no call is queued or running; else the number of the call
    // that ended, its result, and whether METIS made it (false: refused).
    bool next(int& id, std::vector<idx_t>& result, bool& made);

private:
    struct Running;
    struct Queued {
        int id;
        Call call;
        const Graph* graph;
    };
    int atOnce;
    int added = 0;
    std::vector<Queued> queued;  // in the order added, from `firstQueued` on
    std::size_t firstQueued = 0;
    std::vector<std::unique_ptr<Running>> running;
    std::vector<std::string> environment;
};

// The environment of a worker: the user's (not the settings this process
// made for itself as it started) without the OpenMP runtime's settings
// (OMP_*, KMP_*, GOMP_*), which the main process's runtime alone reads and
// warns of, with the worker's own variable and the BLAS and OpenMP
// libraries on one thread (it uses neither).
std::vector<std::string> workerEnvironment();

// Makes the call on each graph, up to `atOnce` at once in worker processes
// when atOnce > 1, else one after another in this process (a call whose
// worker cannot be started, or ends before it made the call, is made in this
// process too). results[i] is graph i's result; false when METIS refused a
// call.
bool run(Call call, const std::vector<const Graph*>& graphs, std::vector<std::vector<idx_t>>& results, int atOnce);

// The same call in this process, one at a time in the process, on the graph
// given (METIS takes its arrays without const). Where every other thread of
// the process holds SIGTERM back (as the program's loop threads do), or
// there is none, a SIGTERM that comes during the call reaches the program's
// handler as it comes (METIS's own handler, in place while it runs, would
// end the call as failed and keep the signal from the program: see
// HandlersKept);
// where another thread lets it through, it may meet METIS's handler.
bool runHere(Call call, Graph graph, std::vector<idx_t>& result);

// One call as the program makes it: in this process (runHere) where every
// other thread of the process holds SIGTERM back, or there is none, else in
// a worker, so that a request to stop that comes meanwhile reaches the
// program's handler (the worker holds it back from itself); in this process
// when no worker makes the call. Starting a worker (the program loaded
// again) costs more than a small graph's ordering.
bool runOne(Call call, Graph graph, std::vector<idx_t>& result);

// METIS, called here or from a library (UMFPACK's ordering, CHOLMOD's
// analysis), puts handlers of its own for SIGABRT and SIGTERM in place while
// it runs, and puts back the ones it found with a call that leaves them to be
// used once and drops their flags (the handler's own stack, the sender of
// each signal, restarted system calls): a second request to stop would then
// end the process by the raw signal, its result files left open. For the
// life of this object (around any call that may reach METIS) the handler of
// every signal is kept and put back whole as it ends. Where every other
// thread of the process holds SIGTERM back (or there is none), the calling
// thread holds it back too, so that a SIGTERM meanwhile does not meet METIS's
// handler (which would end its call as failed and keep the request from the
// program): a thread of the object's own takes it as it comes and hands it
// to the program's handler, with its sender, so that the request is noted
// at once and each one counted (where that thread cannot be had, or the
// program has no handler of its own, it is handed over as it came as the
// object ends). Scopes may nest.
class HandlersKept {
public:
    HandlersKept();
    ~HandlersKept();
    HandlersKept(const HandlersKept&) = delete;
    HandlersKept& operator=(const HandlersKept&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved;
};

// Tests: called by runHere just before METIS, with the signals held back as
// they are for the call.
inline void (*duringCallHere)() = nullptr;

// Worker processes started so far (tests).
long workersStarted();

// The program a worker runs: this one. Tests name others, which make no
// call, to see the calls made here instead.
inline std::string workerProgram = "/proc/self/exe";

}  // namespace metis_calls

#endif
