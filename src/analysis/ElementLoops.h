#ifndef VESK_ANALYSIS_ELEMENTLOOPS_H
#define VESK_ANALYSIS_ELEMENTLOOPS_H

#include <algorithm>
#include <type_traits>
#include <vector>

#include "analysis/AnalysisModel.h"
#include "analysis/FE_Element.h"
#include "numerics/Parallel.h"

// Forms one matrix or vector (Formed) of every FE element of the model,
// form(fe, i, work) -> const Formed& (i its place in the model's order), and
// hands it to add(fe, i, formed). The
// wrappers that form concurrently (FE_Element::formsConcurrently) are formed
// on the program's threads, each thread with its own work, which keeps a
// copy of each until its turn; the others are formed one at a time. add runs
// for one wrapper at a time, in the wrappers' order, so every sum the system
// makes of the formed values is made in the same order whatever the thread
// count, and the console shows what a loop on one thread would show
// (parallel::inOrder).
template <class Formed, class Form, class Add>
void formInOrder(AnalysisModel& model, Form form, Add add) {
    const int n = model.getNumFE_Elements();
    std::vector<char> concurrent(static_cast<std::size_t>(n));
    bool any = false;
    int largest = 1;
    for (int i = 0; i < n; ++i) {
        const FE_Element* fe = model.getFE(i);
        any |= (concurrent[static_cast<std::size_t>(i)] = fe->formsConcurrently());
        largest = std::max(largest, fe->getNumDOF());
    }
    if (!any) {
        AssemblyWork& work = model.getAssemblyWork();
        for (int i = 0; i < n; ++i) {
            FE_Element& fe = *model.getFE(i);
            add(fe, i, form(fe, i, work));
        }
        return;
    }
    const int threads = parallel::threads();
    model.prepareWorks(threads);
    // Chunks as large as a thread's copies of one allow (a megabyte) up to
    // a quarter of a thread's share: each chunk's turn is a point where the
    // threads wait for each other.
    const long bytes = static_cast<long>(sizeof(double)) * largest * (std::is_same_v<Formed, Matrix> ? largest : 1);
    const long share = (n + 4L * threads - 1) / (4L * threads);
    const int chunk = static_cast<int>(std::clamp(std::min((1L << 20) / bytes, share), 2L, 4096L));
    parallel::inOrder(
        n,
        [&](int i, int thread) {
            if (!concurrent[static_cast<std::size_t>(i)]) return;
            FE_Element& fe = *model.getFE(i);
            AssemblyWork& work = model.getAssemblyWork(thread);
            work.kept(i % chunk, static_cast<const Formed*>(nullptr)) = form(fe, i, work);
        },
        [&](int i, int thread) {
            FE_Element& fe = *model.getFE(i);
            AssemblyWork& work = model.getAssemblyWork(thread);
            if (concurrent[static_cast<std::size_t>(i)])
                add(fe, i, work.kept(i % chunk, static_cast<const Formed*>(nullptr)));
            else
                add(fe, i, form(fe, i, work));
        },
        chunk);
}

#endif
