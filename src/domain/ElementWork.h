#ifndef VESK_DOMAIN_ELEMENTWORK_H
#define VESK_DOMAIN_ELEMENTWORK_H

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

// Work storage that one assembling thread owns and lends to the elements it
// forms: typed scratch, one object per scratch type, made (value-initialised)
// at its first use and kept while the work lives, so that forming allocates
// nothing once every type has been seen. An element keeps in it whatever it
// needs only during one call (work matrices, products, nodal values); what
// must survive the call belongs to the element itself.
//
// Two elements formed by the same thread may be handed the same scratch one
// after the other: nothing in it is valid from one call to the next.
class ElementWork {
public:
    ElementWork() = default;
    ElementWork(const ElementWork&) = delete;
    ElementWork& operator=(const ElementWork&) = delete;
    ElementWork(ElementWork&&) = default;
    ElementWork& operator=(ElementWork&&) = default;

    template <class Scratch>
    Scratch& scratch() {
        const std::size_t slot = slotOf<Scratch>();
        if (slot >= slots.size()) slots.resize(slot + 1);
        std::unique_ptr<Held>& held = slots[slot];
        if (!held) held = std::make_unique<Holding<Scratch>>();
        return static_cast<Holding<Scratch>*>(held.get())->value;
    }

    // The work of the calling thread, for the callers that have none of
    // their own (the element getters that answer in storage kept for them).
    static ElementWork& ofThisThread() {
        thread_local ElementWork work;
        return work;
    }

private:
    struct Held {
        virtual ~Held() = default;
    };
    template <class Scratch>
    struct Holding final : Held {
        Scratch value{};
    };

    // Each scratch type gets its slot number once per process.
    static std::size_t nextSlot() {
        static std::atomic<std::size_t> next{0};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
    template <class Scratch>
    static std::size_t slotOf() {
        static const std::size_t slot = nextSlot();
        return slot;
    }

    std::vector<std::unique_ptr<Held>> slots;
};

// Storage of one kind kept per size: entry(n) is made as Entry(n) at its
// first use and kept, so that elements or wrappers of several sizes taking
// turns allocate nothing once each size has been seen.
template <class Entry>
class PerSize {
public:
    Entry& operator()(int n) {
        const std::size_t at = n > 0 ? static_cast<std::size_t>(n) : 0;
        if (at >= entries.size()) entries.resize(at + 1);
        std::unique_ptr<Entry>& entry = entries[at];
        if (!entry) entry = std::make_unique<Entry>(n);
        return *entry;
    }

private:
    std::vector<std::unique_ptr<Entry>> entries;
};

#endif
