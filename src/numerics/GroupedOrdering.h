#ifndef VESK_NUMERICS_GROUPEDORDERING_H
#define VESK_NUMERICS_GROUPEDORDERING_H

#include <vector>

// Fill-reducing orderings of a structurally symmetric sparse pattern (every
// diagonal entry present, rows in compressed form with ascending columns),
// computed on its compressed graph. Equations whose rows hold the same
// columns (the DOFs of one node, as a rule, whatever the elements, ties or
// constraints) form a group; the groups and their couplings form a graph a
// few times smaller in vertices and an order of magnitude smaller in edges,
// which METIS's nested dissection and AMD order faster than the full graph.
// An ordering of the groups is expanded to one of the equations (each group's
// equations in ascending order, one after the other); the nonzeros it gives
// the Cholesky factor L are counted on the compressed graph, each group
// weighted by its number of equations, so the count is that of the expanded
// ordering.
namespace grouped_ordering {

// Groups of equations with identical rows, numbered by their first equation.
struct Groups {
    std::vector<long> groupOf;  // equation -> group
    std::vector<long> start;    // group g holds members[start[g] .. start[g + 1])
    std::vector<long> members;  // ascending within each group
    long count() const { return static_cast<long>(start.size()) - 1; }
};

Groups findGroups(long n, const long* rowStart, const long* columns);

// The graph of the groups: adjacency lists without the group itself, and each
// group's weight (its number of equations).
struct CompressedGraph {
    std::vector<long> start;
    std::vector<long> adjacent;
    std::vector<long> weight;
    long vertices() const { return static_cast<long>(weight.size()); }
};

CompressedGraph compressedGraph(const Groups& groups, const long* rowStart, const long* columns);

// Orderings of the graph's vertices: order[k] is the vertex eliminated k-th.
// False when the library fails (its message is not printed).
// METIS orders a graph of at least dissectionVertexLimit vertices in pieces,
// its first levels of separators before its last pieces, with the calls of
// each level at once on the threads (each in a worker process of its own:
// MetisCalls.h); a smaller graph by one call of its nested dissection. Tests
// lower the limit.
inline long dissectionVertexLimit = 20000;
bool metisOrder(const CompressedGraph& graph, std::vector<long>& order);
bool amdOrder(const CompressedGraph& graph, std::vector<long>& order);
// A profile (envelope) ordering: reverse Cuthill-McKee, from a
// pseudo-peripheral vertex of each connected part (Boost's). On slender
// meshes (a beam, a soil column) it fills L about as little as nested
// dissection, with far fewer operations and larger supernodes.
bool profileOrder(const CompressedGraph& graph, std::vector<long>& order);

// The elimination tree and column counts of L for the expanded equation
// ordering of a vertex order, found on the graph (each vertex's rows count
// its weight).
struct Symbolic {
    std::vector<long> order;   // the same vertices in a postorder of the elimination tree
    std::vector<long> parent;  // of the vertex at each position of order (-1: a root)
    std::vector<long> counts;  // rows of L in the column block of each position, its own included
    double nonzeros = 0.0;     // of L for the equations, diagonal included
    double operations = 0.0;   // sum of the squared column counts: the factorisation's work
};
Symbolic symbolic(const CompressedGraph& graph, const std::vector<long>& order);

// The equation ordering of a group ordering: perm[k] is the equation
// eliminated k-th.
std::vector<long> expand(const Groups& groups, const std::vector<long>& order);

enum class Method { METIS, AMD, Profile };
// The method's name in the solver's report.
const char* methodName(Method method);

// Of the orderings whose L holds at most this much more than the fewest
// nonzeros of all, the one with the least work is taken where the
// factorisation runs on one thread.
constexpr double kNonzerosTolerance = 1.05;

// Orderings on the compressed graph of the pattern: METIS and AMD, and the
// profile ordering too where the factorisation may run on one thread. A
// factorisation of less work than `threadsFrom` (the least work that more
// than one thread takes part in: SparseFactorisation::threadsFromWork; 0,
// the default, takes every one on more than one thread as shared) runs on
// one thread whatever the thread count. There, as on one thread, of the
// orderings within kNonzerosTolerance of the fewest nonzeros the one of
// least work is taken (the first of METIS, AMD and the profile ordering when
// equal): the ordering, and so the factor, is that of one thread. Where the
// factorisation is shared, the one that gives L the fewest nonzeros (the
// first of METIS and AMD when equal) is taken: a profile ordering's
// elimination tree is a path, which leaves the threads of a factorisation
// nothing to share but the work of each supernode; nested dissection's tree
// gives them subtrees to factorise at once. On more than one thread the
// profile ordering is made, after the others, only where METIS's or AMD's
// work is below `threadsFrom`. The choice is returned with its symbolic
// analysis for the equations. False when none could be made, or when a row
// lacks its diagonal.
struct Choice {
    std::vector<long> permutation;   // equation eliminated k-th, in a postorder of L's elimination tree
    std::vector<long> parent;        // elimination tree of the permuted matrix (-1: a root)
    std::vector<long> columnCounts;  // nonzeros in each column of L (permuted), diagonal included
    Method method = Method::AMD;
    double nonzeros = 0.0;           // of L, diagonal included
};
bool chooseOrdering(long n, const long* rowStart, const long* columns, Choice& choice, double threadsFrom = 0.0);

}  // namespace grouped_ordering

#endif
