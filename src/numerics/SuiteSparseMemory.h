#ifndef VESK_NUMERICS_SUITESPARSEMEMORY_H
#define VESK_NUMERICS_SUITESPARSEMEMORY_H

#include <cstddef>

// SuiteSparse takes and gives back its memory through the program's own
// functions (installed once, by useProgramMemory, before the first
// factorisation), which serve the two kinds of block below and pass every
// other request to the heap.
namespace suitesparse_memory {

void useProgramMemory();

// The blocks a factorisation fills whole (the values of the factor, a
// permuted copy of the matrix when one is made on the way), named by their
// sizes for the duration of one factorisation on the calling thread, are
// backed by memory in one request each rather than one page fault at each
// page's first write. Other blocks (workspaces, of which only a part may be
// used) are left to their faults, so the peak memory stays what the run
// uses.
class FilledWhole {
public:
    FilledWhole(std::size_t factorValues, std::size_t matrixCopy);
    ~FilledWhole();
    FilledWhole(const FilledWhole&) = delete;
    FilledWhole& operator=(const FilledWhole&) = delete;
};

// CHOLMOD's supernodal factorisation takes its update workspace (L's
// maxcsize values) at each call and gives it back at its end: a block of
// megabytes whose pages the kernel clears and faults in anew at every
// factorisation. A factor factorised again and again (Newton's iterations)
// keeps that block in a KeptWorkspace: from the second factorisation on,
// the block given back at a call's end stays here, and the next call of
// the same size takes it again. The first factorisation (a linear run's
// only one) gives it back as CHOLMOD does. Factors that never factorise at
// once may share one workspace: its block, taken at the size of the largest
// that used it, serves each (a block too small is taken anew at the size
// asked). release() gives the block back and counts the factorisations from
// none again: the owner calls it with the factor's.
class KeptWorkspace {
public:
    KeptWorkspace() = default;
    ~KeptWorkspace() { release(); }
    KeptWorkspace(const KeptWorkspace&) = delete;
    KeptWorkspace& operator=(const KeptWorkspace&) = delete;

    void release();
    // The bytes held between factorisations.
    std::size_t held() const { return block != nullptr ? size : 0; }

    // One factorisation on the calling thread, whose workspace is a block of
    // `bytes` (none: nothing is kept).
    class Factorisation {
    public:
        Factorisation(KeptWorkspace& workspace, std::size_t bytes);
        ~Factorisation();
        Factorisation(const Factorisation&) = delete;
        Factorisation& operator=(const Factorisation&) = delete;

    private:
        KeptWorkspace* workspace;
        KeptWorkspace* outer;
    };

private:
    friend struct Hooks;
    void* block = nullptr;
    std::size_t size = 0;      // of the block
    std::size_t wanted = 0;    // the request it serves in the current factorisation
    bool lent = false;         // in CHOLMOD's hands
    int factorisations = 0;
};

}  // namespace suitesparse_memory

#endif
