/*
 * Stores the states of many Gauss points in one block and moves them between that block and a law
 * object. Symmetric tensors take six values instead of nine, but only while their mirrored entries
 * agree bit for bit, so that loading gives back exactly what was stored. The first state that
 * breaks this turns the whole block to nine values through makeWhole, which changes stride;
 * offsets must therefore be computed after that call. Tangents are packed separately, in a form
 * named by the point's flags.
 */
#include "materials/nd/KeptPointStates.h"

#include <algorithm>
#include <cstring>

#include "materials/nd/IntegrationSettings.h"

bool sameIntegrationSettings(const IntegrationSettings& a, const IntegrationSettings& b) {
    // The process default is matched by address, not by value: a later command can change it, and
    // a separate object that equals it now would then differ.
    if (&a == &b) return true;
    const IntegrationSettings& process = IntegrationSettings::processDefault();
    if (&a == &process || &b == &process) return false;
    return a.method == b.method && a.f_relative_tol == b.f_relative_tol &&
           a.stress_relative_tol == b.stress_relative_tol && a.n_max_iterations == b.n_max_iterations &&
           a.allowed_subincrement == b.allowed_subincrement && a.line_search_max_iter == b.line_search_max_iter &&
           a.line_search_beta == b.line_search_beta && a.line_search_eta == b.line_search_eta &&
           a.verbose == b.verbose;
}

namespace {

// The six index pairs of a symmetric second-order tensor (11, 22, 33, 12,
// 23, 13) as places of its nine values row by row, and the pair of each
// place.
constexpr int pairPlace[6] = {0, 4, 8, 1, 5, 2};
// Mirrored places share a pair: places 1 (12) and 3 (21) both give 3.
constexpr int placePair[9] = {0, 3, 5, 3, 1, 4, 5, 4, 2};

// Unlike ==, this tells 0.0 from -0.0 and takes a NaN as equal to one of the same bits.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Place of the pair (a, b), a <= b, in the upper triangle of the 6 x 6
// matrix row by row.
constexpr int upperPlace(int a, int b) { return a * 6 - a * (a - 1) / 2 + (b - a); }

}  // namespace

std::uint8_t KeptStateLaw::tangentForm(const double* const* tangents, int count) {
    bool minor = true, major = true;
    for (int t = 0; t < count && minor; ++t) {
        const double* T = tangents[t];
        for (int i = 0; i < 9 && minor; ++i) {
            // Place 5 (row 1, column 2) gives 3 * 2 + 1 = 7 (row 2, column 1).
            const int ti = 3 * (i % 3) + i / 3;  // the transposed pair of i
            for (int j = 0; j < 9; ++j) {
                const int tj = 3 * (j % 3) + j / 3;
                const double v = T[9 * i + j];
                if (!sameBits(v, T[9 * ti + j]) || !sameBits(v, T[9 * i + tj])) {
                    minor = false;
                    break;
                }
                major = major && sameBits(v, T[9 * j + i]);
            }
        }
    }
    // Major symmetry by itself earns no smaller form, because both packed forms rest on the six
    // index pairs.
    if (!minor) return 0;
    return major ? SymmetricTangents : MinorSymmetricTangents;
}

void KeptStateLaw::packTangent(const double* tangent, std::uint8_t flags, double* kept) {
    // Tested before the minor form, in the order keptTangentValues uses, so the values written
    // match the count reserved.
    if (flags & SymmetricTangents) {
        for (int a = 0; a < 6; ++a)
            for (int b = a; b < 6; ++b) kept[upperPlace(a, b)] = tangent[9 * pairPlace[a] + pairPlace[b]];
    } else if (flags & MinorSymmetricTangents) {
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < 6; ++b) kept[6 * a + b] = tangent[9 * pairPlace[a] + pairPlace[b]];
    } else {
        std::memcpy(kept, tangent, tangentValues * sizeof(double));
    }
}

void KeptStateLaw::unpackTangent(const double* kept, std::uint8_t flags, double* tangent) {
    if (flags & SymmetricTangents) {
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j) {
                // Only pairs with a <= b are stored, so the others are swapped: i = 3, j = 8 gives
                // a = 3, b = 2, read at upperPlace(2, 3) = 12 - 1 + 1 = 12.
                const int a = placePair[i], b = placePair[j];
                tangent[9 * i + j] = kept[a <= b ? upperPlace(a, b) : upperPlace(b, a)];
            }
    } else if (flags & MinorSymmetricTangents) {
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j) tangent[9 * i + j] = kept[6 * placePair[i] + placePair[j]];
    } else {
        std::memcpy(tangent, kept, tangentValues * sizeof(double));
    }
}

void KeptPointStates::packCommitted(const double* whole, double* v) const {
    int i = 0;
    // One pass more than there are tensors: the last copies the plain values after the final
    // tensor.
    for (int t = 0; t <= tensors; ++t) {
        const int next = t < tensors ? tensorPlace[t] : committedSize;
        for (; i < next; ++i) *v++ = whole[i];
        if (t < tensors) {
            kept_tensors::packSymmetric(whole + i, v);
            v += 6;
            i += 9;
        }
    }
}

void KeptPointStates::unpack(const double* v, double* whole) const {
    int i = 0;
    for (int t = 0; t <= tensors; ++t) {
        const int next = t < tensors ? tensorPlace[t] : committedSize;
        for (; i < next; ++i) whole[i] = *v++;
        if (t < tensors) {
            kept_tensors::unpackSymmetric(v, whole + i);
            v += 6;
            i += 9;
        }
    }
    // v has now passed the committed values and stands at the trial stress, the point's last six.
    kept_tensors::unpackSymmetric(v, whole + committedSize);
}

// Call only while the block is packed, since unpack expects six values a tensor and a packed trial
// stress.
void KeptPointStates::makeWhole() {
    const int wholeStride = committedSize + 9;
    auto whole = std::make_unique<double[]>(static_cast<long>(wholeStride) * count);
    for (int g = 0; g < count; ++g)
        unpack(&values[static_cast<long>(stride) * g], &whole[static_cast<long>(wholeStride) * g]);
    values = std::move(whole);
    // Changed only after the loop, because unpack and the source offsets still need the old
    // layout. With tensors at 0, packed() is false from here on.
    stride = wholeStride;
    tensors = 0;
}

KeptPointStates::KeptPointStates(int count, const KeptStateLaw& fresh)
    : count(count),
      committedSize(fresh.committedValueCount()),
      stride(committedSize + 9),
      flags(std::make_unique<std::uint8_t[]>(count)),
      sides(std::make_unique<std::unique_ptr<double[]>[]>(count)),
      sideSizes(std::make_unique<int[]>(count)) {
    int places[KeptStateLaw::maxTensorPlaces];
    // The limit of maxWhole bounds the stack buffers that load and keep unpack into, and places
    // below 256 fit the bytes of tensorPlace. A larger state is stored whole.
    const int n = committedSize + 9 <= maxWhole && committedSize < 256 ? fresh.committedTensorPlaces(places) : 0;
    bool apart = n <= KeptStateLaw::maxTensorPlaces;
    // Places 0 and 9 pass, while 0 and 8 overlap and leave the block whole.
    for (int t = 0; t < n && apart; ++t)
        apart = places[t] >= (t > 0 ? places[t - 1] + 9 : 0) && places[t] + 9 <= committedSize;
    if (apart && n > 0) {
        tensors = static_cast<std::uint8_t>(n);
        for (int t = 0; t < n; ++t) tensorPlace[t] = static_cast<std::uint8_t>(places[t]);
        // Each tensor saves three values and so does the trial stress: 37 committed values with 4
        // tensors take 37 + 6 - 12 = 31 instead of 46.
        stride = committedSize + 6 - 3 * n;
    }
    values = std::make_unique<double[]>(static_cast<long>(stride) * count);
    // Point 0 goes through the full path and the others copy it. keep may make the block whole, so
    // the loop reads stride only afterwards.
    keep(0, fresh);
    for (int g = 1; g < count; ++g) {
        std::copy(&values[0], &values[stride], &values[static_cast<long>(stride) * g]);
        flags[g] = flags[0];
        // Each point owns its side record, so the values are copied into a new one.
        if (sides[0]) {
            sides[g] = std::make_unique<double[]>(sideSizes[0]);
            sideSizes[g] = sideSizes[0];
            std::copy(&sides[0][0], &sides[0][sideSizes[0]], &sides[g][0]);
        }
    }
}

void KeptPointStates::keep(int g, const KeptStateLaw& law) {
    if (packed()) {
        double whole[maxWhole];
        law.storeCommitted(whole);
        bool same = true;
        for (int t = 0; t < tensors && same; ++t) same = kept_tensors::symmetricBits(whole + tensorPlace[t]);
        if (same) {
            packCommitted(whole, &values[static_cast<long>(stride) * g]);
        } else {
            // The other points are unpacked into the new block first; the line below then uses the
            // new stride.
            makeWhole();
            std::copy(whole, whole + committedSize, &values[static_cast<long>(stride) * g]);
        }
    } else {
        law.storeCommitted(&values[static_cast<long>(stride) * g]);
    }
    // Runs last and asks packed() again, as the block may just have been made whole.
    keepTrial(g, law);
}

void KeptPointStates::keepTrial(int g, const KeptStateLaw& law) {
    const std::uint8_t f = law.trialFlags();
    // Made at the point's first state that needs it, and kept; made again
    // where a state needs more values (a larger tangent form) than it holds.
    if ((f & (KeptStateLaw::OwnTangent | KeptStateLaw::MovedInternal | KeptStateLaw::OwnCommittedTangent)) != 0) {
        const int needed = law.sideValueCount(f);
        // A record only grows. Its old contents can be dropped, since storeTrial writes the parts
        // that f names.
        if (sideSizes[g] < needed) {
            sides[g] = std::make_unique<double[]>(needed);
            sideSizes[g] = needed;
        }
    }
    if (packed()) {
        double stress[9];
        // Goes through a local array because the symmetry must be known before the stress can
        // enter a packed block.
        law.storeTrial(stress, sides[g].get(), f);
        if (kept_tensors::symmetricBits(stress)) {
            // The trial stress fills the last six values of point g, just before point g + 1
            // begins.
            kept_tensors::packSymmetric(stress, &values[static_cast<long>(stride) * (g + 1) - 6]);
        } else {
            makeWhole();
            std::copy(stress, stress + 9, &values[static_cast<long>(stride) * g + committedSize]);
        }
    } else {
        law.storeTrial(&values[static_cast<long>(stride) * g + committedSize], sides[g].get(), f);
    }
    flags[g] = f;
}

long KeptPointStates::heldBytes() const {
    // For each point: its values, one flag byte, the pointer to its side record and that record's
    // size. The records themselves are added below at the size they hold, which may exceed what
    // the present flags need.
    long bytes = (static_cast<long>(stride) * sizeof(double) + 1 + sizeof(void*) + sizeof(int)) * count;
    for (int g = 0; g < count; ++g) bytes += static_cast<long>(sideSizes[g]) * sizeof(double);
    return bytes;
}
