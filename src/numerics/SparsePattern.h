#ifndef VESK_NUMERICS_SPARSEPATTERN_H
#define VESK_NUMERICS_SPARSEPATTERN_H

#include <utility>
#include <vector>

class Graph;
class ID;
class Matrix;

// A DOF graph told by blocks of equations (the DOFs of a node) coupled block
// to block: block b holds equations[blockStart[b] .. blockStart[b + 1])
// (negative ones, and those past the system, are not in it) and is coupled to
// the blocks neighbours[neighbourStart[b] .. neighbourStart[b + 1]) (each
// listed once), itself included whenever it has neighbours. Each equation of
// the system sits in one block; an equation of a block without neighbours is
// coupled to none.
struct EquationBlocks {
    std::vector<int> blockStart{0};
    std::vector<int> equations;
    std::vector<int> neighbourStart{0};
    std::vector<int> neighbours;
    int blocks() const { return static_cast<int>(blockStart.size()) - 1; }
};

// The compressed-row pattern of a DOF graph: each row holds its diagonal and
// one entry per coupled equation, columns ascending, so the pattern is
// structurally symmetric. Values live with the owner (one array per matrix
// of the pattern); this class finds where an entry lands and adds element
// matrices into such an array, through a binary search of the row or through
// positions found once per element.
class SparsePattern {
public:
    // Builds the rows from the graph: 0, or -1 after the message
    // "WARNING:<owner>::setSize : vertex r not in graph! - size set to 0"
    // when an equation has no vertex (the pattern is then empty).
    int build(Graph& theGraph, const char* owner);
    // The same rows for n equations told by blocks, without a vertex per
    // equation: 0, or -1 after the same message when an equation below n is
    // in no block.
    int build(int n, const EquationBlocks& blocks, const char* owner);

    int size() const { return n; }
    long nonzeros() const { return rowStart.empty() ? 0 : rowStart[n]; }
    const long* rowStarts() const { return rowStart.data(); }
    const long* columnIndices() const { return columns.data(); }
    // Changes with every build; unique over all patterns of the run.
    unsigned long stamp() const { return patternStamp; }

    // Where entry (row, col) is stored, or -1 when it is not in the pattern.
    long find(int row, int col) const;
    // values += fact * m at the equations id (rows and columns of m in the
    // order of id); entries outside the system or the pattern are dropped.
    // A square m over id is added through its positions (findPositions and
    // addAt), found anew at each call.
    void add(double* values, const Matrix& m, const ID& id, double fact) const;
    // The position of every entry of an element matrix over the equations
    // id, column after column (entry (i, j) at i + j * size of id), -1 where
    // nothing is stored. False, with positions left empty, when the pattern
    // is too large for int positions.
    bool findPositions(const ID& id, std::vector<int>& positions) const;
    // values += fact * m through positions found by findPositions for m's
    // equations.
    static void addAt(double* values, const Matrix& m, const int* positions, double fact);
    // y = A x for the values of a matrix of this pattern.
    void multiply(const double* values, const double* x, double* y) const;

private:
    // The message of an equation in no vertex or block; an empty pattern.
    int refuseMissing(int r, const char* owner);

    int n = 0;
    std::vector<long> rowStart;
    std::vector<long> columns;
    // sameAsPrevious[r] is 1 when row r holds the columns of row r - 1 (the
    // DOFs of one node meet the same equations): findPositions then shifts
    // the positions of the row before instead of searching the row again.
    std::vector<char> sameAsPrevious;
    unsigned long patternStamp = 0;
    // The sorted equations of the element findPositions works on, and the
    // positions of the matrix add works on.
    mutable std::vector<std::pair<int, int>> orderScratch;
    mutable std::vector<int> addScratch;
    static inline unsigned long lastStamp = 0;
};

#endif
