#include "stochastic/PolynomialChaosProducts.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iostream>
#include <map>
#include <unordered_map>
#include <utility>

#include "stochastic/RandomField.h"

const char* const tripleProductOverflowMessage = "Integer overflow happened since the order of PC is too high!!";

namespace {

using u64 = std::uint64_t;

// Values are kept exact up to the int range; anything larger is `beyond`.
constexpr u64 intMax = static_cast<u64>(INT_MAX);
constexpr u64 beyond = intMax + 1;

u64 times(u64 a, u64 b) { return std::min(a * b, beyond); }  // a, b <= beyond: no wrap

u64 factorial(long long n) {
    u64 value = 1;
    for (long long k = 2; k <= n && value < beyond; ++k) value = times(value, static_cast<u64>(k));
    return value;
}

// C(n, k), or beyond: with k <= n - k, C(n - k + m, m) at least doubles with
// m, so once a partial value is beyond the range the whole one is.
u64 binomial(long long n, long long k) {
    k = std::min(k, n - k);
    u64 value = 1;
    for (long long m = 1; m <= k; ++m) {
        value = value * static_cast<u64>(n - k + m) / static_cast<u64>(m);
        if (value >= beyond) return beyond;
    }
    return value;
}

// E[He_a He_b He_c] for orders a, b, c >= 0 (0 stands for the constant).
// With u = s - a, v = s - b, w = s - c the closed form is
// C(v + w, v) C(u + w, u) w! (u + v)!, every factor an integer.
u64 tripleHermite(int a, int b, int c) {
    const long long sum = static_cast<long long>(a) + b + c;
    if (sum % 2 != 0) return 0;
    const long long s = sum / 2;
    if (a > s || b > s || c > s) return 0;
    const long long u = s - a, v = s - b, w = s - c;
    return times(times(binomial(v + w, v), binomial(u + w, u)), times(factorial(w), factorial(u + v)));
}

int order(const PCBasis& b, int term, int local) {
    return std::max(b.multiIndex[static_cast<std::size_t>(term) * b.dimensions.size() + static_cast<std::size_t>(local)], 0);
}

bool refuseShape(const PCBasis& b, int which) {
    if (b.dimensions.empty()) {
        std::cerr << "Error: triple product - basis " << which
                  << " has no dimensions (its random field was never given a dimension)!" << std::endl;
        return false;
    }
    if (b.multiIndex.size() % b.dimensions.size() != 0) {
        std::cerr << "Error: triple product - the multi-index table of basis " << which << " holds "
                  << b.multiIndex.size() << " orders, not a whole number of rows of " << b.dimensions.size()
                  << " dimensions!" << std::endl;
        return false;
    }
    return true;
}

bool distinctDimensions(const PCBasis& b) {
    std::vector<int> d = b.dimensions;
    std::sort(d.begin(), d.end());
    return std::adjacent_find(d.begin(), d.end()) == d.end();
}

// Position of global dimension g among b's dimensions, or -1.
int localOf(const PCBasis& b, int g) {
    const auto it = std::find(b.dimensions.begin(), b.dimensions.end(), g);
    return it == b.dimensions.end() ? -1 : static_cast<int>(it - b.dimensions.begin());
}

// The general rule, for bases that name one global dimension more than once:
// the nonzero orders of the three terms grouped by global dimension (basis 1
// first, then 2, then 3, each in local order); a group of one order gives 0,
// of two E[He_a He_b], of three or more E[He_a He_b He_c] of its first three.
class GroupedEntry {
public:
    u64 operator()(const PCBasis* b[3], const int term[3]) {
        orders.clear();
        for (int f = 0; f < 3; ++f)
            for (std::size_t p = 0; p < b[f]->dimensions.size(); ++p) {
                const int o = order(*b[f], term[f], static_cast<int>(p));
                if (o > 0) orders.emplace_back(b[f]->dimensions[p], o);
            }
        std::stable_sort(orders.begin(), orders.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        u64 value = 1;
        for (std::size_t start = 0; start < orders.size();) {
            std::size_t end = start;
            while (end < orders.size() && orders[end].first == orders[start].first) ++end;
            const std::size_t n = end - start;
            if (n == 1) return 0;
            const int a = orders[start].second, bb = orders[start + 1].second;
            const u64 factor = n == 2 ? (a == bb ? factorial(a) : 0) : tripleHermite(a, bb, orders[start + 2].second);
            if (factor == 0) return 0;
            value = times(value, factor);
            start = end;
        }
        return value;
    }

private:
    std::vector<std::pair<int, int>> orders;
};

bool overflowed() {
    std::cerr << tripleProductOverflowMessage << std::endl;
    return false;
}

// Every (i, j, k) through the general rule: for bases that repeat a global
// dimension, or whose orders are too high for the keyed search.
bool computeByGroups(const PCBasis& b1, const PCBasis& b2, const PCBasis& b3, TripleProducts& out) {
    const PCBasis* bases[3] = {&b1, &b2, &b3};
    GroupedEntry entry;
    for (int i = 0; i < out.P1; ++i)
        for (int j = 0; j < out.P2; ++j)
            for (int k = 0; k < out.P3; ++k) {
                const int term[3] = {i, j, k};
                const u64 v = entry(bases, term);
                if (v == 0) continue;
                if (v > intMax) return overflowed();
                auto& row = out.rows[static_cast<std::size_t>(i)];
                row.insert(row.end(), {j, k, static_cast<int>(v)});
            }
    return true;
}

// The keyed search, for bases that name each global dimension once. For a
// pair (i, j) the order c of a term k in a dimension of basis 3 where i and j
// have orders a and b can only be |a - b|, |a - b| + 2, ..., a + b; the terms
// of basis 3 are found by their orders (mixed-radix keys), so only candidate
// entries are visited.
class KeyedSearch {
public:
    KeyedSearch(const PCBasis& b1, const PCBasis& b2, const PCBasis& b3) : b1(b1), b2(b2), b3(b3) {}

    // False when the keys of basis 3 would not fit 64 bits.
    bool prepare() {
        const std::size_t d3 = b3.dimensions.size();
        int highest = 0;
        for (int o : b3.multiIndex) highest = std::max(highest, o);
        radix = static_cast<u64>(highest) + 1;
        weight.assign(d3, 1);
        for (std::size_t q = 1; q < d3; ++q) {
            if (weight[q - 1] > UINT64_MAX / radix / radix) return false;
            weight[q] = weight[q - 1] * radix;
        }
        next.assign(static_cast<std::size_t>(b3.terms()), -1);
        for (int k = b3.terms() - 1; k >= 0; --k) {  // chains in ascending k
            u64 key = 0;
            for (std::size_t q = 0; q < d3; ++q) key += weight[q] * static_cast<u64>(order(b3, k, static_cast<int>(q)));
            auto [it, fresh] = first.try_emplace(key, k);
            if (!fresh) {
                next[static_cast<std::size_t>(k)] = it->second;
                it->second = k;
            }
        }
        for (std::size_t q = 0; q < d3; ++q) {
            in1.push_back(localOf(b1, b3.dimensions[q]));
            in2.push_back(localOf(b2, b3.dimensions[q]));
        }
        for (std::size_t p = 0; p < b1.dimensions.size(); ++p)
            if (localOf(b3, b1.dimensions[p]) < 0)
                only12.emplace_back(static_cast<int>(p), localOf(b2, b1.dimensions[p]));
        for (std::size_t p = 0; p < b2.dimensions.size(); ++p)
            if (localOf(b3, b2.dimensions[p]) < 0 && localOf(b1, b2.dimensions[p]) < 0)
                only2.push_back(static_cast<int>(p));
        return true;
    }

    bool run(TripleProducts& out) {
        for (int i = 0; i < out.P1; ++i)
            for (int j = 0; j < out.P2; ++j)
                if (!pair(i, j, out.rows[static_cast<std::size_t>(i)])) return false;
        return true;
    }

private:
    struct Active {
        int a, b, lo, hi;
        u64 weight;
    };

    bool pair(int i, int j, std::vector<int>& row) {
        // Dimensions that basis 3 lacks: the orders of i and j must agree.
        u64 outside = 1;
        for (const auto& [p1, p2] : only12) {
            const int a = order(b1, i, p1), b = p2 < 0 ? 0 : order(b2, j, p2);
            if (a != b) return true;
            if (a > 0) outside = times(outside, factorial(a));
        }
        for (int p2 : only2)
            if (order(b2, j, p2) > 0) return true;
        active.clear();
        const u64 top = radix - 1;
        for (std::size_t q = 0; q < weight.size(); ++q) {
            const int a = in1[q] < 0 ? 0 : order(b1, i, in1[q]);
            const int b = in2[q] < 0 ? 0 : order(b2, j, in2[q]);
            if (a == 0 && b == 0) continue;
            const int lo = std::abs(a - b);
            const int hi = static_cast<int>(std::min<u64>(static_cast<u64>(a) + static_cast<u64>(b), top));
            if (lo > hi) return true;
            active.push_back({a, b, lo, hi, weight[q]});
        }
        found.clear();
        c.assign(active.size(), 0);
        for (std::size_t n = 0; n < active.size(); ++n) c[n] = active[n].lo;
        while (true) {
            u64 key = 0, value = outside;
            for (std::size_t n = 0; n < active.size(); ++n) {
                key += active[n].weight * static_cast<u64>(c[n]);
                value = times(value, tripleHermite(active[n].a, active[n].b, c[n]));
            }
            const auto it = first.find(key);
            if (it != first.end() && value != 0) {
                if (value > intMax) return overflowed();
                for (int k = it->second; k >= 0; k = next[static_cast<std::size_t>(k)])
                    found.emplace_back(k, static_cast<int>(value));
            }
            std::size_t n = 0;  // odometer over the active dimensions
            while (n < active.size() && (c[n] += 2) > active[n].hi) {
                c[n] = active[n].lo;
                ++n;
            }
            if (n == active.size()) break;
        }
        std::sort(found.begin(), found.end());
        for (const auto& [k, v] : found) row.insert(row.end(), {j, k, v});
        return true;
    }

    const PCBasis &b1, &b2, &b3;
    u64 radix = 1;
    std::vector<u64> weight;
    std::unordered_map<u64, int> first;
    std::vector<int> next;
    std::vector<int> in1, in2, only2;
    std::vector<std::pair<int, int>> only12;
    std::vector<Active> active;
    std::vector<int> c;
    std::vector<std::pair<int, int>> found;
};

}  // namespace

bool variancesFitInt(const std::vector<double>& variances) {
    return std::all_of(variances.begin(), variances.end(),
                       [](double v) { return v >= static_cast<double>(INT_MIN) && v <= static_cast<double>(INT_MAX); });
}

bool varianceInts(const std::vector<double>& variances, std::vector<int>& out) {
    out.clear();
    if (!variancesFitInt(variances)) return overflowed();
    out.reserve(variances.size());
    for (double v : variances) out.push_back(static_cast<int>(v));
    return true;
}

PCBasis PCBasis::full(const std::vector<int>& dimensions, int order) {
    return PCBasis{dimensions, RandomField::generate_PC_info(static_cast<int>(dimensions.size()), order)};
}

PCBasis PCBasis::firstTerms(int count) const {
    PCBasis b{dimensions, {}};
    const std::size_t n = static_cast<std::size_t>(std::clamp(count, 0, terms())) * dimensions.size();
    b.multiIndex.assign(multiIndex.begin(), multiIndex.begin() + static_cast<std::ptrdiff_t>(n));
    return b;
}

std::size_t TripleProducts::nonzeros() const {
    std::size_t n = 0;
    for (const auto& row : rows) n += row.size() / 3;
    return n;
}

bool computeTripleProducts(const PCBasis& b1, const PCBasis& b2, const PCBasis& b3, TripleProducts& out) {
    out = TripleProducts{};
    if (!refuseShape(b1, 1) || !refuseShape(b2, 2) || !refuseShape(b3, 3)) return false;
    out.P1 = b1.terms();
    out.P2 = b2.terms();
    out.P3 = b3.terms();
    out.rows.assign(static_cast<std::size_t>(out.P1), {});
    bool ok;
    if (distinctDimensions(b1) && distinctDimensions(b2) && distinctDimensions(b3)) {
        KeyedSearch search(b1, b2, b3);
        ok = search.prepare() ? search.run(out) : computeByGroups(b1, b2, b3, out);
    } else {
        ok = computeByGroups(b1, b2, b3, out);
    }
    if (!ok) out.rows.clear();
    return ok;
}

bool denseTripleProducts(const TripleProducts& t, std::vector<int>& dense) {
    const u64 count = static_cast<u64>(t.P1) * static_cast<u64>(t.P2) * static_cast<u64>(t.P3);
    if (count > intMax) {
        std::cerr << "Error: the full triple-product array of bases of " << t.P1 << ", " << t.P2 << " and " << t.P3
                  << " terms would hold " << count << " values, beyond the int range; use the sparse representation!"
                  << std::endl;
        return false;
    }
    dense.assign(static_cast<std::size_t>(count), 0);
    const std::size_t P1 = static_cast<std::size_t>(t.P1), P3 = static_cast<std::size_t>(t.P3);
    for (std::size_t i = 0; i < t.rows.size(); ++i)
        for (std::size_t n = 0; n + 2 < t.rows[i].size(); n += 3)
            dense[static_cast<std::size_t>(t.rows[i][n]) * P1 * P3 + static_cast<std::size_t>(t.rows[i][n + 1]) * P1 + i] =
                t.rows[i][n + 2];
    return true;
}

bool matchDoubleProducts(const PCBasis& pc1, int n1, const PCBasis& pc2, int n2, const std::vector<int>& norms2,
                         const char* notIncluded, std::vector<DoubleProduct>& out) {
    out.clear();
    const std::size_t d1 = pc1.dimensions.size(), d2 = pc2.dimensions.size();
    std::vector<int> place(d2);
    for (std::size_t q = 0; q < d2; ++q) {
        place[q] = localOf(pc1, pc2.dimensions[q]);
        if (place[q] < 0) {
            std::cerr << "Error: double product - global dimension " << pc2.dimensions[q]
                      << " of the input basis (PC2) is not a dimension of the response basis (PC1)!" << std::endl;
            return false;
        }
    }
    n1 = std::clamp(n1, 0, pc1.terms());
    n2 = std::clamp(n2, 0, std::min(pc2.terms(), static_cast<int>(norms2.size())));
    std::map<std::vector<int>, int> rows;
    for (int j = n1 - 1; j >= 0; --j) {  // the first of equal rows wins
        const auto begin = pc1.multiIndex.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(j) * d1);
        rows[std::vector<int>(begin, begin + static_cast<std::ptrdiff_t>(d1))] = j;
    }
    std::vector<int> placed(d1);
    for (int i = 0; i < n2; ++i) {
        std::fill(placed.begin(), placed.end(), 0);
        for (std::size_t q = 0; q < d2; ++q)
            placed[static_cast<std::size_t>(place[q])] = pc2.multiIndex[static_cast<std::size_t>(i) * d2 + q];
        const auto it = rows.find(placed);
        if (it == rows.end()) {
            std::cerr << notIncluded << i + 1 << " of the input's basis (PC2) has no term of the response's basis "
                      << "(PC1) to match; it is left out of the products." << std::endl;
            continue;
        }
        out.push_back({it->second, i, norms2[static_cast<std::size_t>(i)]});
    }
    return true;
}
