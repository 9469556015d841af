#include "numerics/SuiteSparseMemory.h"

#include <SuiteSparse_config.h>

#include <cstdlib>

#include "numerics/FreshArrays.h"

namespace suitesparse_memory {

namespace {

thread_local std::size_t filledWhole[2] = {0, 0};
// The workspace of the factorisation running on this thread, if it keeps
// one.
thread_local KeptWorkspace* keeping = nullptr;

}  // namespace

struct Hooks {
    static void* take(std::size_t bytes) {
        if (KeptWorkspace* w = keeping; w != nullptr && bytes == w->wanted && !w->lent) {
            if (w->block == nullptr) {
                w->block = std::malloc(bytes);
                w->size = bytes;
            }
            if (w->block != nullptr) {
                w->lent = true;
                return w->block;
            }
        }
        void* block = std::malloc(bytes);
        if (block != nullptr && (bytes == filledWhole[0] || bytes == filledWhole[1])) populatePages(block, bytes);
        return block;
    }
    static void giveBack(void* block) {
        if (KeptWorkspace* w = keeping; w != nullptr && block != nullptr && block == w->block) {
            w->lent = false;
            return;
        }
        std::free(block);
    }
    static void* resize(void* block, std::size_t bytes) {
        // A kept block resized is the caller's from then on.
        if (KeptWorkspace* w = keeping; w != nullptr && block != nullptr && block == w->block) {
            w->block = nullptr;
            w->lent = false;
        }
        return std::realloc(block, bytes);
    }
};

void useProgramMemory() {
    static const bool done = [] {
        SuiteSparse_config.malloc_func = &Hooks::take;
        SuiteSparse_config.realloc_func = &Hooks::resize;
        SuiteSparse_config.free_func = &Hooks::giveBack;
        return true;
    }();
    (void)done;
}

FilledWhole::FilledWhole(std::size_t factorValues, std::size_t matrixCopy) {
    filledWhole[0] = factorValues;
    filledWhole[1] = matrixCopy;
}

FilledWhole::~FilledWhole() { filledWhole[0] = filledWhole[1] = 0; }

void KeptWorkspace::release() {
    std::free(block);
    block = nullptr;
    size = 0;
    lent = false;
    factorisations = 0;
}

KeptWorkspace::Factorisation::Factorisation(KeptWorkspace& w, std::size_t bytes) : workspace(&w), outer(keeping) {
    useProgramMemory();
    // A block too small for this factorisation (a factor analysed anew, or
    // a larger factor sharing the workspace) is taken anew at the size
    // asked; a larger one serves as it is.
    if (w.block != nullptr && w.size < bytes) {
        std::free(w.block);
        w.block = nullptr;
        w.size = 0;
    }
    ++w.factorisations;
    w.wanted = bytes;
    // The first factorisation gives its workspace back.
    keeping = w.factorisations >= 2 && bytes > 0 ? &w : outer;
}

KeptWorkspace::Factorisation::~Factorisation() {
    // A block that CHOLMOD still holds is its own (it did not give it back
    // within the call): no longer the workspace's.
    if (workspace->lent) {
        workspace->block = nullptr;
        workspace->size = 0;
        workspace->lent = false;
    }
    workspace->wanted = 0;
    keeping = outer;
}

}  // namespace suitesparse_memory
