#ifndef VESK_ANALYSIS_ASSEMBLYWORK_H
#define VESK_ANALYSIS_ASSEMBLYWORK_H

#include <vector>

#include "domain/ElementWork.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// The work storage of one assembling thread: the scratch it lends to the
// elements it forms, and the tangents, residuals and local vectors of the
// analysis-side wrappers (FE elements, DOF groups and their transformation
// forms) it forms them into. The analysis model owns one per assembling
// thread; a wrapper asked for its tangent or residual with a work answers
// in that work, so two threads forming disjoint sets of wrappers, each with
// its own work, do not meet.
//
// Each kind of wrapper has storage of its own per size, made at its first
// use and kept while the work lives: the tangent or residual a wrapper
// answers is valid until the next operation, with the same work, on a
// wrapper of the same kind and size; callers consume it at once.
class AssemblyWork {
public:
    enum class Kind { FE_Element, DOF_Group, TransformationFE, TransformationDOF_Group, count };

    AssemblyWork() = default;
    AssemblyWork(const AssemblyWork&) = delete;
    AssemblyWork& operator=(const AssemblyWork&) = delete;
    AssemblyWork(AssemblyWork&&) = default;
    AssemblyWork& operator=(AssemblyWork&&) = default;

    // While set, the residual of an FE element formed with this work leaves
    // out its inertia and damping forces (a transient integrator adds them
    // for all such elements at once, and sets this per element).
    bool inertiaApart = false;

    // The scratch lent to the elements formed with this work.
    ElementWork& element() { return elementWork; }
    // Typed scratch of the wrappers themselves (kept apart from the
    // elements' by its types).
    template <class Scratch>
    Scratch& scratch() {
        return elementWork.scratch<Scratch>();
    }

    // The n x n tangent and the residual of size n of one kind of wrapper.
    Matrix& tangent(Kind kind, int n) { return of(kind).tangents(n).matrix; }
    Vector& residual(Kind kind, int n) { return of(kind).residuals(n); }
    // A vector of size n for a wrapper's local products (the entries of a
    // global vector at its equations, a response in another DOF set).
    Vector& local(Kind kind, int n) { return of(kind).locals(n); }
    // The n x n matrix and the vector of size n an element forms its own
    // tangent, mass, damping or force into, apart from the wrappers'
    // storage so that a wrapper may add them into its tangent or residual.
    Matrix& formed(int n) { return formedMatrices(n).matrix; }
    Vector& formedForce(int n) { return formedVectors(n); }
    // Copies of what this thread formed, kept from a loop's work calls to
    // its then() calls by slot (parallel::Loop): each keeps its storage while
    // the sizes copied into it stay the same.
    Matrix& kept(int slot, const Matrix*) { return keptSlot(keptMatrices, slot); }
    Vector& kept(int slot, const Vector*) { return keptSlot(keptVectors, slot); }
    // The places in the system's storage found for the matrix kept in a
    // slot, by the thread that formed it (FE_Element::tangentPositions).
    std::vector<int>& keptPlaces(int slot) { return keptSlot(keptPositions, slot); }
    // The copies given back once a loop is done with them: kept, they
    // stayed through the factorisation and the output that follow an
    // assembly, up to a megabyte a thread.
    void releaseKept() {
        std::vector<Matrix>().swap(keptMatrices);
        std::vector<Vector>().swap(keptVectors);
        std::vector<std::vector<int>>().swap(keptPositions);
    }
    std::size_t keptHeld() const { return keptMatrices.size() + keptVectors.size() + keptPositions.size(); }

private:
    struct Square {
        explicit Square(int n) : matrix(n, n) {}
        Matrix matrix;
    };
    struct Storage {
        PerSize<Square> tangents;
        PerSize<Vector> residuals;
        PerSize<Vector> locals;
    };
    Storage& of(Kind kind) { return storage[static_cast<int>(kind)]; }
    template <class T>
    static T& keptSlot(std::vector<T>& slots, int slot) {
        if (static_cast<int>(slots.size()) <= slot) slots.resize(static_cast<std::size_t>(slot) + 1);
        return slots[static_cast<std::size_t>(slot)];
    }

    ElementWork elementWork;
    Storage storage[static_cast<int>(Kind::count)];
    PerSize<Square> formedMatrices;
    PerSize<Vector> formedVectors;
    std::vector<Matrix> keptMatrices;
    std::vector<Vector> keptVectors;
    std::vector<std::vector<int>> keptPositions;
};

// What an element loop keeps of the matrix of one element it formed, from
// the thread that formed it to the adds into the system
// (analysis/ElementLoops.h). A copy keeps its storage while the sizes copied
// into it stay the same.
struct FormedCopy {
    // A copy of the matrix formed.
    Matrix matrix;
    Matrix& formed(const Matrix*) { return matrix; }
    const Matrix& formed(const Matrix*) const { return matrix; }
    // Where its values go: entry k (column after column) to place at[k] of
    // the system's storage, count of them (0: none); unplaced where it goes
    // through the system's own add instead.
    const int* at = nullptr;
    int count = 0;
    bool unplaced = false;
    // The places found for the matrix.
    std::vector<int> found;
    // Which thread adds each DOF's values (ElementLoops.h), and the least
    // and the largest of them.
    std::vector<int> keys;
    int leastKey = 0;
    int largestKey = -1;
};

// The copies of one batch of an element loop, and which thread adds which
// places of the system's storage.
struct FormedBatch {
    std::vector<FormedCopy> copies;
    // Thread t adds into the places of keys runs[t] to runs[t + 1] - 1.
    std::vector<int> runs;
    // Whether run t was added, in the batch at hand.
    std::vector<char> added;
};

// The vector a force query hands back when it cannot be formed.
inline const Vector& errorVector() {
    static const Vector errVector(1);
    return errVector;
}

#endif
