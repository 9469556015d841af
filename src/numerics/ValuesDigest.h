#ifndef VESK_NUMERICS_VALUESDIGEST_H
#define VESK_NUMERICS_VALUESDIGEST_H

#include <cstdint>
#include <cstring>

// A digest of a matrix's values by their bits, each at its place: two
// matrices with the same digest hold the same values, but for a chance of
// one in 2^128. A solver tells by it a matrix formed again with the values
// it factorised last (a tangent formed twice at one state), whose factors
// serve it.
struct ValuesDigest {
    std::uint64_t first = 0, second = 0;
    bool operator==(const ValuesDigest&) const = default;
};

// Two streams of multiply-rotate rounds over the values' bits, the second
// with each value's place mixed in, each finished by an avalanche of its
// bits. The seed tells apart what is digested (a matrix's size, or which of
// its halves).
class ValuesDigester {
public:
    explicit ValuesDigester(std::uint64_t seed) : a(0x9e3779b97f4a7c15ULL ^ seed) {}

    void add(double value, std::uint64_t place) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        a = round(a, bits, 0xc2b2ae3d27d4eb4fULL);
        b = round(b, bits ^ (place * 0x165667b19e3779f9ULL), 0x27d4eb2f165667c5ULL);
    }
    // The values from..from + count, each at its index.
    void add(const double* from, long count) {
        for (long p = 0; p < count; p++) add(from[p], static_cast<std::uint64_t>(p));
    }
    ValuesDigest finish() const { return {avalanche(a), avalanche(b)}; }

private:
    static std::uint64_t round(std::uint64_t h, std::uint64_t bits, std::uint64_t prime) {
        h += bits * prime;
        h = (h << 31) | (h >> 33);
        return h * 0x9e3779b185ebca87ULL;
    }
    static std::uint64_t avalanche(std::uint64_t h) {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        return h ^ (h >> 33);
    }

    std::uint64_t a, b = 0xc2b2ae3d27d4eb4fULL;
};

#endif
