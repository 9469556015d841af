#ifndef VESK_ANALYSIS_ELEMENTLOOPS_H
#define VESK_ANALYSIS_ELEMENTLOOPS_H

#include <algorithm>
#include <atomic>
#include <exception>
#include <type_traits>
#include <vector>

#include "analysis/AnalysisModel.h"
#include "analysis/FE_Element.h"
#include "numerics/ElementPlaces.h"
#include "numerics/ID.h"
#include "numerics/LinearSOE.h"
#include "numerics/Parallel.h"

// The loops that form one matrix or vector of every FE element of the model
// and add them into the system, on the program's threads where the elements
// allow it, with the same sums whatever the thread count: every entry of the
// system receives its elements' values in the elements' order, and the
// console shows what a loop on one thread would show (parallel::inOrder).

namespace element_loops {

// Which wrappers form concurrently (FE_Element::formsConcurrently), whether
// any does, and the largest wrapper's DOF count.
struct Concurrency {
    explicit Concurrency(const AnalysisModel& model) : flags(static_cast<std::size_t>(model.getNumFE_Elements())) {
        for (int i = 0; i < model.getNumFE_Elements(); ++i) {
            const FE_Element* fe = model.getFE(i);
            any |= (flags[static_cast<std::size_t>(i)] = fe->formsConcurrently());
            largest = std::max(largest, fe->getNumDOF());
        }
    }
    bool of(int i) const { return flags[static_cast<std::size_t>(i)] != 0; }
    std::vector<char> flags;
    bool any = false;
    int largest = 1;
};

// Copies of one wrapper's matrix or vector, in bytes.
template <class Formed>
long formedBytes(int dofs) {
    return static_cast<long>(sizeof(double)) * dofs * (std::is_same_v<Formed, Matrix> ? dofs : 1);
}

// The copies a loop kept, given back as it ends (AnalysisModel::releaseFormedCopies).
struct CopiesGivenBack {
    AnalysisModel& model;
    ~CopiesGivenBack() { model.releaseFormedCopies(); }
};

// The adds of a loop that find their own places in the system.
struct NoPlaces {
    template <class Formed>
    const int* operator()(FE_Element&, const Formed&, std::vector<int>&) const {
        return nullptr;
    }
};

// form(fe, i, work) -> const Formed& for every wrapper, and add(fe, i,
// formed, at) in the wrappers' order on the calling thread. Where the
// wrappers form on the program's threads, the thread that formed a copy also
// finds where its values go, place(fe, formed, found) -> at (null: the add
// finds them itself), so that the calling thread only adds; on one thread,
// and for wrappers formed on the calling thread, at is null.
template <class Formed, class Form, class Add, class Place = NoPlaces>
void formInOrder(AnalysisModel& model, const Concurrency& concurrency, Form& form, Add& add, Place place = {}) {
    const int n = model.getNumFE_Elements();
    constexpr bool placed = !std::is_same_v<Place, NoPlaces>;
    // On one thread each wrapper is formed and added in its turn: no copies
    // are kept (a loop's chunk of them, a megabyte, would stay allocated).
    if (!concurrency.any || parallel::threads() == 1) {
        AssemblyWork& work = model.getAssemblyWork();
        for (int i = 0; i < n; ++i) {
            FE_Element& fe = *model.getFE(i);
            add(fe, i, form(fe, i, work), nullptr);
        }
        return;
    }
    const int threads = parallel::threads();
    model.prepareWorks(threads);
    const CopiesGivenBack givenBack{model};
    // Chunks as large as a thread's copies of one allow (a megabyte; their
    // places take a quarter as much again) up to a quarter of a thread's
    // share: each chunk's turn is a point where the threads wait for each
    // other, so that smaller chunks would make them wait more often.
    const long bytes = formedBytes<Formed>(concurrency.largest);
    const long share = (n + 4L * threads - 1) / (4L * threads);
    const int chunk = static_cast<int>(std::clamp(std::min((1L << 20) / bytes, share), 2L, 4096L));
    auto slot = [chunk](int i) { return i % chunk; };
    parallel::inOrder(
        n,
        [&](int i, int thread) {
            if (!concurrency.of(i)) return;
            FE_Element& fe = *model.getFE(i);
            AssemblyWork& work = model.getAssemblyWork(thread);
            Formed& kept = work.kept(slot(i), static_cast<const Formed*>(nullptr));
            kept = form(fe, i, work);
            if constexpr (placed) {
                std::vector<int>& places = work.keptPlaces(slot(i));
                if (place(fe, kept, places) == nullptr) places.clear();
            }
        },
        [&](int i, int thread) {
            FE_Element& fe = *model.getFE(i);
            AssemblyWork& work = model.getAssemblyWork(thread);
            if (!concurrency.of(i)) {
                add(fe, i, form(fe, i, work), nullptr);
                return;
            }
            const int* at = nullptr;
            if constexpr (placed) {
                const std::vector<int>& places = work.keptPlaces(slot(i));
                at = places.empty() ? nullptr : places.data();
            }
            add(fe, i, work.kept(slot(i), static_cast<const Formed*>(nullptr)), at);
        },
        chunk);
}

// The rows of one formed matrix that a thread adds into, for one column:
// those whose key is at least the least key of the thread's run, and those
// whose key lies in the run (AssemblyWork scratch of the adding thread).
struct OwnRows {
    std::vector<int> from;
    std::vector<int> within;
};

// Forms every wrapper's matrix, form(fe, i, work) -> const Formed&, and
// adds it into the system through target (TangentsInto below).
//
// On one thread, where no wrapper forms concurrently, where the system lends
// no storage for adds of the caller's own (LinearSOE::openA), or from the
// second assembly on a pattern on (target.assembledBefore): the wrappers
// that form concurrently are formed on the program's threads, each thread
// with its own work, which keeps a copy of each until its turn and finds
// where its values go (target.placed), the others one at a time, and
// target.add(fe, i, formed, at) runs for one wrapper at a time, in the
// wrappers' order (formInOrder). No wrapper keeps its places between
// assemblies: found in the thread that formed the copy, from the element's
// equations sorted once and one merge walk along each of their storage
// rows, they cost the threads a small part of the forming, and the calling
// thread's adds through them keep pace with the threads.
//
// Else (the first assembly on a pattern, where the adds run on the threads
// too) the wrappers go in batches, their copies kept within a megabyte a
// thread: the threads form a batch (the wrappers that do not form
// concurrently on the calling thread, in their turn), each copy placed as
// it is formed (target.place: where each of its values goes in the
// system's storage, and a key for each DOF), and once the batch is whole
// each thread adds, copy after copy in the wrappers' order, the values
// whose places it owns: the keys are split into runs, one a thread
// (target.split), a matrix entry owned by the run of the lesser key of its
// row and its column. So each place has one owner, which adds its values
// in the wrappers' order. A copy that cannot be placed is added in its turn
// on the calling thread through the system's own add (target.addUnplaced),
// once the copies before it were added there.
template <class Formed, class Form, class Target>
void formAndAdd(AnalysisModel& model, Form form, Target& target) {
    const Concurrency concurrency(model);
    const int n = model.getNumFE_Elements();
    const int threads = parallel::threads();
    double* storage =
        threads > 1 && concurrency.any && !target.assembledBefore(model, concurrency) ? target.open() : nullptr;
    if (storage == nullptr) {
        auto add = [&](FE_Element& fe, int i, const Formed& formed, const int* at) { target.add(fe, i, formed, at); };
        auto place = [&](FE_Element& fe, const Formed& formed, std::vector<int>& found) {
            return target.placed(fe, formed, found);
        };
        formInOrder<Formed>(model, concurrency, form, add, place);
        return;
    }
    model.prepareWorks(threads);
    const CopiesGivenBack givenBack{model};
    // The copies of a batch within a megabyte a thread, as those of a loop
    // that adds on the calling thread; a matrix's copy holds the places
    // found for it too.
    const long bytes = formedBytes<Formed>(concurrency.largest);
    const long perThread = std::clamp((1L << 20) / bytes, 2L, 4096L);
    const int batch = static_cast<int>(std::min<long>(n, perThread * threads));
    // Chunks of a quarter of a thread's share of the batch: the threads
    // wait for each other at each batch's end, and at each chunk's turn.
    const int chunk = static_cast<int>(std::max(2L, batch / (4L * threads)));
    FormedBatch& store = model.formedBatch(batch);
    std::vector<FormedCopy>& copies = store.copies;
    store.runs.resize(static_cast<std::size_t>(threads) + 1);
    store.added.resize(static_cast<std::size_t>(threads));
    target.split(threads, store.runs.data());
    const int* runs = store.runs.data();
    constexpr const Formed* kind = nullptr;
    auto formAndPlace = [&](FE_Element& fe, int i, FormedCopy& copy, AssemblyWork& work) {
        copy.count = 0;
        copy.unplaced = false;
        Formed& kept = copy.formed(kind);
        kept = form(fe, i, work);
        copy.unplaced = !target.place(fe, i, kept, copy);
    };
    // The values of copy whose keys lie in [least, end).
    auto addOwn = [&](const FormedCopy& copy, int least, int end, AssemblyWork& work) {
        if (copy.count == 0 || copy.largestKey < least || copy.leastKey >= end) return;
        target.addOwn(storage, copy.formed(kind), copy, least, end, work.scratch<OwnRows>());
    };
    // The adds of a batch come in the loop that forms it, after the forming:
    // index formingEnd + t * chunk (a chunk of its own) adds run t, on the
    // thread that takes it once the batch's then() calls ran, or, where the
    // calling thread takes it (which runs those calls), in its own then().
    std::vector<char>& added = store.added;
    std::exception_ptr thrown;
    for (int first = 0; first < n; first += batch) {
        const int count = std::min(batch, n - first);
        const int formingEnd = (count + chunk - 1) / chunk * chunk;
        int pending = 0;            // the first copy of the batch not added yet
        bool addedAlone = false;    // every copy added on the calling thread
        std::atomic<int> formed{0};  // 1 once the batch's then() calls ran
        std::fill(added.begin(), added.end(), 0);
        auto addRun = [&](int run, AssemblyWork& work) {
            for (int j = pending; j < count; ++j)
                addOwn(copies[static_cast<std::size_t>(j)], runs[run], runs[run + 1], work);
            added[static_cast<std::size_t>(run)] = 1;
        };
        auto runOf = [&](int j) {
            return j >= formingEnd && (j - formingEnd) % chunk == 0 ? (j - formingEnd) / chunk : -1;
        };
        try {
            parallel::inOrder(
                formingEnd + threads * chunk,
                [&](int j, int thread) {
                    if (j < count) {
                        const int i = first + j;
                        if (concurrency.of(i))
                            formAndPlace(*model.getFE(i), i, copies[static_cast<std::size_t>(j)],
                                         model.getAssemblyWork(thread));
                        return;
                    }
                    // The calling thread runs the then() calls: it leaves
                    // its runs to them instead of waiting for them.
                    const int run = runOf(j);
                    if (run < 0 || thread == 0) return;
                    for (int spin = 0; formed.load(std::memory_order_acquire) == 0; ++spin)
                        if (spin > 1000) formed.wait(0, std::memory_order_acquire);
                    if (!addedAlone) addRun(run, model.getAssemblyWork(thread));
                },
                [&](int j, int thread) {
                    AssemblyWork& work = model.getAssemblyWork(thread);
                    if (j >= count) {
                        const int run = runOf(j);
                        if (run >= 0 && !addedAlone && !added[static_cast<std::size_t>(run)]) addRun(run, work);
                        return;
                    }
                    // The last one tells the runs waiting that the batch is
                    // whole, whatever it throws.
                    struct Whole {
                        std::atomic<int>* formed;
                        ~Whole() {
                            if (formed == nullptr) return;
                            formed->store(1, std::memory_order_release);
                            formed->notify_all();
                        }
                    } whole{j == count - 1 ? &formed : nullptr};
                    const int i = first + j;
                    FE_Element& fe = *model.getFE(i);
                    FormedCopy& copy = copies[static_cast<std::size_t>(j)];
                    if (!concurrency.of(i)) formAndPlace(fe, i, copy, work);
                    if (copy.unplaced) {
                        for (; pending < j; ++pending)
                            addOwn(copies[static_cast<std::size_t>(pending)], 0, runs[threads], work);
                        target.addUnplaced(fe, i, copy.formed(kind));
                        pending = j + 1;
                    }
                    if (j < count - 1) return;
                    long values = 0;
                    for (int q = pending; q < count; ++q) values += copies[static_cast<std::size_t>(q)].count;
                    if (values >= (1L << 14)) return;
                    // Too few to be worth the threads.
                    for (; pending < count; ++pending)
                        addOwn(copies[static_cast<std::size_t>(pending)], 0, runs[threads], work);
                    addedAlone = true;
                },
                chunk);
        } catch (...) {
            // The loop goes on, as a loop on one thread does; the first
            // exception is thrown again once every batch was added.
            if (!thrown) thrown = std::current_exception();
        }
    }
    if (thrown) std::rethrow_exception(thrown);
}

// The least and the largest of copy's keys.
inline void keyBounds(FormedCopy& copy, int size) {
    copy.leastKey = 0;
    copy.largestKey = -1;
    bool any = false;
    for (int k = 0; k < size; ++k) {
        const int key = copy.keys[static_cast<std::size_t>(k)];
        if (key < 0) continue;
        copy.leastKey = any ? std::min(copy.leastKey, key) : key;
        copy.largestKey = std::max(copy.largestKey, key);
        any = true;
    }
}

// The tangents into the system's A: through the positions of their entries
// (FE_Element::tangentPositions) where they were found, else through addA;
// failed(fe) after an add the system refused. A DOF's key is the storage row
// of its equation.
template <class Failed>
struct TangentsInto {
    LinearSOE& soe;
    Failed failed;
    double* open() { return soe.openA(); }
    void split(int parts, int* first) { soe.splitStorageRows(parts, first); }
    // Whether every wrapper that forms concurrently was assembled on the
    // system's pattern before.
    bool assembledBefore(const AnalysisModel& model, const Concurrency& concurrency) const {
        for (int i = 0; i < model.getNumFE_Elements(); ++i)
            if (concurrency.of(i) && !model.getFE(i)->assembledOn(soe)) return false;
        return true;
    }
    const int* placed(FE_Element& fe, const Matrix& m, std::vector<int>& found) {
        return fe.tangentPositions(soe, m, found);
    }
    bool place(FE_Element& fe, int, const Matrix& m, FormedCopy& copy) {
        copy.at = fe.tangentPositions(soe, m, copy.found);
        if (copy.at == nullptr) return false;
        const ID& id = fe.getID();
        const int size = id.size();
        copy.keys.resize(static_cast<std::size_t>(size));
        for (int k = 0; k < size; ++k) copy.keys[static_cast<std::size_t>(k)] = soe.storageRowOf(id[k]);
        keyBounds(copy, size);
        copy.count = size * size;
        return true;
    }
    // Entry (i, j) of m lies in storage row min(key i, key j): owned where
    // that lies in [least, end), so that for a column of key at least least
    // its rows of keys from least on, and for a column past end its rows of
    // keys in [least, end). Added column after column, each from its first
    // row on, as addAAt adds.
    void addOwn(double* values, const Matrix& m, const FormedCopy& copy, int least, int end, OwnRows& rows) {
        const int size = m.rowCount();
        const int* key = copy.keys.data();
        rows.from.resize(static_cast<std::size_t>(size));
        rows.within.resize(static_cast<std::size_t>(size));
        int from = 0, within = 0;
        for (int i = 0; i < size; ++i) {
            if (key[i] < least) continue;
            rows.from[static_cast<std::size_t>(from++)] = i;
            if (key[i] < end) rows.within[static_cast<std::size_t>(within++)] = i;
        }
        const double* entries = m.getData();
        const long mirror = soe.positionsMirror();
        for (int j = 0; j < size; ++j) {
            if (key[j] < least) continue;
            const bool inRun = key[j] < end;
            const int* r = inRun ? rows.from.data() : rows.within.data();
            const int count = inRun ? from : within;
            const double* column = entries + static_cast<long>(j) * size;
            for (int q = 0; q < count; ++q) {
                const long p = element_places::placeOf(copy.at, size, r[q], j, mirror);
                if (p >= 0) values[p] += column[r[q]];
            }
        }
    }
    void add(FE_Element& fe, int, const Matrix& m, const int* at) {
        if ((at != nullptr ? soe.addAAt(m, at, 1.0) : fe.addTangentTo(soe, m)) < 0) failed(fe);
    }
    void addUnplaced(FE_Element& fe, int, const Matrix& m) {
        if (soe.addA(m, fe.getID(), 1.0) < 0) failed(fe);
    }
};

}  // namespace element_loops

// soe's A += every FE element's tangent, form(fe, i, work) -> const Matrix&
// (i the wrapper's place in the model's order), in the wrappers' order,
// formed and added on the program's threads where the wrappers and the
// system allow it and it pays (element_loops::formAndAdd); failed(fe) after
// an add that the system refused.
template <class Form, class Failed>
void addTangentsInOrder(AnalysisModel& model, LinearSOE& soe, Form form, Failed failed) {
    element_loops::TangentsInto<Failed> target{soe, failed};
    element_loops::formAndAdd<Matrix>(model, form, target);
}

// soe's b += every FE element's residual, form(fe, i, work) -> const
// Vector&, for which wanted(i, residual) holds, in the wrappers' order: the
// wrappers that form concurrently formed on the program's threads, and the
// adds on the calling thread (element_loops::formInOrder), which keep pace
// with the threads' forming of residuals; failed(fe) after an add that the
// system refused.
template <class Form, class Failed, class Wanted>
void addResidualsInOrder(AnalysisModel& model, LinearSOE& soe, Form form, Failed failed, Wanted wanted) {
    const element_loops::Concurrency concurrency(model);
    auto add = [&](FE_Element& fe, int i, const Vector& v, const int*) {
        if (wanted(i, v) && soe.addB(v, fe.getID(), 1.0) < 0) failed(fe);
    };
    element_loops::formInOrder<Vector>(model, concurrency, form, add);
}

template <class Form, class Failed>
void addResidualsInOrder(AnalysisModel& model, LinearSOE& soe, Form form, Failed failed) {
    addResidualsInOrder(model, soe, form, failed, [](int, const Vector&) { return true; });
}

#endif
