#pragma once
// A uniform grid of bins over a box of space, for finding the records near a
// point without walking every record. Ids go into bins in the order they are
// inserted, so a caller that inserts in ascending order reads each bin in
// ascending order.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

class BinGrid
{
public:
    // The box [lo, hi] cut into bins of edge about h (at most maxBins along an
    // axis; an axis of no extent gets one bin).
    BinGrid(const double lo[3], const double hi[3], double h)
    {
        for (int a = 0; a < 3; ++a) {
            origin[a] = lo[a];
            const double extent = hi[a] - lo[a];
            double edge = std::max(h, extent / maxBins);
            if (!(edge > 0.0) || !std::isfinite(edge)) edge = 1.0;
            size[a] = std::clamp(static_cast<long long>(std::floor(extent / edge)) + 1, 1LL, maxBins);
            step[a] = edge;
        }
    }

    long long cell(int axis, double x) const
    {
        const double c = std::floor((x - origin[axis]) / step[axis]);
        if (!(c >= 0.0)) return 0;
        return std::min(static_cast<long long>(c), size[axis] - 1);
    }
    // Whether a point lies in the grid's box (bins at the border hold what
    // lies beyond it, so a point outside has no bin).
    bool holds(const double p[3]) const
    {
        for (int a = 0; a < 3; ++a) {
            const double c = std::floor((p[a] - origin[a]) / step[a]);
            if (!(c >= 0.0) || c >= static_cast<double>(size[a])) return false;
        }
        return true;
    }
    void insertBox(const double lo[3], const double hi[3], int id)
    {
        for (long long i = cell(0, lo[0]); i <= cell(0, hi[0]); ++i)
            for (long long j = cell(1, lo[1]); j <= cell(1, hi[1]); ++j)
                for (long long k = cell(2, lo[2]); k <= cell(2, hi[2]); ++k) bins[key(i, j, k)].push_back(id);
    }
    void insertPoint(const double p[3], int id) { bins[key(cell(0, p[0]), cell(1, p[1]), cell(2, p[2]))].push_back(id); }
    // The ids of the bin holding p (null when none).
    const std::vector<int>* at(const double p[3]) const
    {
        if (!holds(p)) return nullptr;
        auto it = bins.find(key(cell(0, p[0]), cell(1, p[1]), cell(2, p[2])));
        return it == bins.end() ? nullptr : &it->second;
    }
    // Calls f(id) for every id in the bins within reach of p (reach no larger
    // than the bin edge reaches the neighbouring bins only).
    template <class F>
    void near(const double p[3], double reach, F f) const
    {
        long long from[3], to[3];
        for (int a = 0; a < 3; ++a) {
            from[a] = cell(a, p[a] - reach);
            to[a] = cell(a, p[a] + reach);
        }
        for (long long i = from[0]; i <= to[0]; ++i)
            for (long long j = from[1]; j <= to[1]; ++j)
                for (long long k = from[2]; k <= to[2]; ++k) {
                    auto it = bins.find(key(i, j, k));
                    if (it != bins.end())
                        for (int id : it->second) f(id);
                }
    }

private:
    static constexpr long long maxBins = 2048;
    long long key(long long i, long long j, long long k) const { return (i * size[1] + j) * size[2] + k; }
    double origin[3] = {0, 0, 0};
    double step[3] = {1, 1, 1};
    long long size[3] = {1, 1, 1};
    std::unordered_map<long long, std::vector<int>> bins;
};
