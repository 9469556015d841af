#ifndef VESK_OUTPUT_TAGARRAY_H
#define VESK_OUTPUT_TAGARRAY_H

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// Ints indexed by node or element tag, -1 for every tag that has none: the
// per-tag index arrays of the result file, which hold an entry for every tag
// from 0 to the largest. Tags need not be dense: one element numbered 10^8
// makes arrays of 10^8 + 1 entries. So the values are kept as one int a tag
// only while the tags are dense enough, and otherwise as (tag, value) pairs,
// so that memory follows the objects that exist, not the largest tag; the
// file's array is then written block by block.
class TagArray {
public:
    // Tags 0 .. size - 1, all -1, for about `count` tags that will get a value.
    void reset(std::size_t size, std::size_t count) {
        extent = size;
        values.clear();
        entries.clear();
        sorted = true;
        dense = size <= denseLimit(count);
        if (dense) values.assign(size, -1);
    }
    // Frees the memory; no tags.
    void clear() {
        std::vector<int>().swap(values);
        std::vector<std::pair<int, int>>().swap(entries);
        extent = 0;
        dense = true;
        sorted = true;
    }

    // The value of a tag (a negative tag is ignored); a tag at or past the end
    // extends the array. A later value of a tag replaces an earlier one.
    void set(int tag, int value) {
        if (tag < 0) return;
        const std::size_t t = static_cast<std::size_t>(tag);
        if (dense && t >= values.size()) {
            if (t < denseLimit(values.size())) {
                values.resize(t + 1, -1);
            } else {
                makeSparse();
            }
        }
        if (t >= extent) extent = t + 1;
        if (dense) {
            values[t] = value;
            return;
        }
        if (!entries.empty() && tag <= entries.back().first) sorted = false;
        entries.emplace_back(tag, value);
    }

    int at(int tag) const {
        if (tag < 0 || static_cast<std::size_t>(tag) >= extent) return -1;
        if (dense) return values[static_cast<std::size_t>(tag)];
        sort();
        const auto it = std::lower_bound(entries.begin(), entries.end(), std::pair<int, int>(tag, 0),
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
        return it != entries.end() && it->first == tag ? it->second : -1;
    }

    std::size_t size() const { return extent; }
    bool isDense() const { return dense; }

    // Hands the whole array, in order, to write(first, data, n) in blocks of
    // at most `block` values (one block when the values are held whole).
    template <class Write>
    void forEachBlock(std::size_t block, Write&& write) const {
        if (extent == 0) return;
        if (dense) {
            write(std::size_t{0}, values.data(), extent);
            return;
        }
        sort();
        std::vector<int> buffer(std::min(block, extent));
        auto next = entries.begin();
        for (std::size_t first = 0; first < extent; first += block) {
            const std::size_t n = std::min(block, extent - first);
            std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n), -1);
            for (; next != entries.end() && static_cast<std::size_t>(next->first) < first + n; ++next)
                buffer[static_cast<std::size_t>(next->first) - first] = next->second;
            write(first, buffer.data(), n);
        }
    }

private:
    // Values held whole up to this size: four times the tags that get a value,
    // and always for small models.
    static std::size_t denseLimit(std::size_t count) { return 4 * count + 65536; }

    void makeSparse() {
        entries.clear();
        for (std::size_t t = 0; t < values.size(); ++t)
            if (values[t] != -1) entries.emplace_back(static_cast<int>(t), values[t]);
        std::vector<int>().swap(values);
        dense = false;
        sorted = true;
    }

    // Orders the pairs by tag, the last value of a tag kept.
    void sort() const {
        if (sorted) return;
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<int, int>> unique;
        unique.reserve(entries.size());
        for (const auto& e : entries) {
            if (!unique.empty() && unique.back().first == e.first)
                unique.back().second = e.second;
            else
                unique.push_back(e);
        }
        entries.swap(unique);
        sorted = true;
    }

    std::size_t extent = 0;
    bool dense = true;
    std::vector<int> values;
    mutable std::vector<std::pair<int, int>> entries;
    mutable bool sorted = true;
};

#endif
