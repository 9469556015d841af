#ifndef VESK_ANALYSIS_WORKSTORAGE_H
#define VESK_ANALYSIS_WORKSTORAGE_H

#include <memory>
#include <vector>

#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// Work vector and square work matrix shared by every object of one kind
// (Owner) with the same DOF count up to MaxShared, so that forming and
// assembling allocates nothing per object. An object larger than MaxShared
// owns its storage. What a shared vector or matrix holds is valid only until
// the next operation on another object of that kind and size.
template <class Owner, int MaxShared>
class WorkStorage {
public:
    struct Slot {
        Vector* vector = nullptr;
        Matrix* matrix = nullptr;
        bool owned = false;
    };

    // Registers one more user and hands out the storage of size n.
    static Slot take(int n) {
        if (users++ == 0) {
            vectors.clear();
            matrices.clear();
            vectors.resize(MaxShared + 1);
            matrices.resize(MaxShared + 1);
        }
        Slot slot;
        if (n > MaxShared) {
            slot.vector = new Vector(n);
            slot.matrix = new Matrix(n, n);
            slot.owned = true;
            return slot;
        }
        if (!vectors[n]) {
            vectors[n].reset(new Vector(n));
            matrices[n].reset(new Matrix(n, n));
        }
        slot.vector = vectors[n].get();
        slot.matrix = matrices[n].get();
        return slot;
    }

    // Gives the storage back; the last user releases everything shared.
    static void give(Slot& slot) {
        if (slot.owned) {
            delete slot.vector;
            delete slot.matrix;
        }
        slot = Slot();
        if (--users == 0) {
            vectors.clear();
            matrices.clear();
        }
    }

    static int numUsers() { return users; }
    static bool isShared(const Matrix* m, int n) {
        return n <= MaxShared && n < static_cast<int>(matrices.size()) && matrices[n].get() == m;
    }

private:
    static inline int users = 0;
    static inline std::vector<std::unique_ptr<Vector>> vectors;
    static inline std::vector<std::unique_ptr<Matrix>> matrices;
};

// A work vector of size n for the local products of one kind of object
// (Owner), reallocated only when the size asked for changes.
template <class Owner>
Vector& localScratch(int n) {
    static Vector scratch;
    if (scratch.size() != n) scratch = Vector(n);
    return scratch;
}

// The vector a force query hands back when it cannot be formed.
inline const Vector& errorVector() {
    static const Vector errVector(1);
    return errVector;
}

#endif
