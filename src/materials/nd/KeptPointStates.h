#ifndef VESK_MATERIALS_ND_KEPTPOINTSTATES_H
#define VESK_MATERIALS_ND_KEPTPOINTSTATES_H

#include <cstdint>
#include <cstring>
#include <memory>

#include "tensors/ltensor/LTensor.h"

class NDMaterialLT;
struct IntegrationSettings;

// A law whose Gauss points' states a holder may keep in blocks of values
// apart from the law's objects: one object of the law (per thread) is loaded
// with a point's state, works on it as the point's own object would, and
// hands the state back. What a point's state is made of:
//   - the committed state (committedValueCount values: whatever the law
//     needs to integrate a step from its last commit);
//   - the trial stress (9 values, row by row);
//   - flags that say where the rest of the trial state and the tangent are:
//     OwnTangent, the tangent is the point's own (else the one the law's
//     objects hold in common); MovedInternal, the trial plastic strain and
//     internal variables differ from the committed ones; MovedStrain, the
//     trial strain is the committed strain moved by the strain increment of
//     the holder's last update (else it is the committed strain);
//     OwnCommittedTangent, the tangent of the last commit (which a revert
//     to it brings back) is the point's own;
//   - a side record (sideValueCount(flags) values) for the point that needs
//     one: its own tangent, then its own committed tangent, then (for a
//     state flagged MovedInternal) its trial plastic strain and internal
//     variables, each part valid when its flag is set. The two tangents are kept in the smallest of three forms
//     that holds both bit for bit (flags MinorSymmetricTangents and
//     SymmetricTangents, see keptTangentValues): a yielded point of an
//     associated law keeps 2 x 21 values where 2 x 81 held the same bits;
//     its trial plastic strain and internal values may be kept in the form
//     of SymmetricInternal, and the plastic strain alone where the internal
//     values have not moved (InternalAtCommitted: a perfectly plastic point).
// Loading a state the law handed back gives the object the same bits in
// every value it reads or answers (but for the energy increments of the last
// commit, which the holder reads right after the commit).
// A second-order tensor held row by row, nine values, and the same tensor
// in six (11, 22, 33, 12, 23, 13) where its mirrored pairs have the same bits
// (a zero of the other sign is not the same): the form kept states store
// symmetric tensors in.
namespace kept_tensors {
inline bool symmetricBits(const double* t) {
    return std::memcmp(&t[1], &t[3], sizeof(double)) == 0 && std::memcmp(&t[5], &t[7], sizeof(double)) == 0 &&
           std::memcmp(&t[2], &t[6], sizeof(double)) == 0;
}
inline void packSymmetric(const double* nine, double* six) {
    six[0] = nine[0];
    six[1] = nine[4];
    six[2] = nine[8];
    six[3] = nine[1];
    six[4] = nine[5];
    six[5] = nine[2];
}
inline void unpackSymmetric(const double* six, double* nine) {
    nine[0] = six[0];
    nine[4] = six[1];
    nine[8] = six[2];
    nine[1] = nine[3] = six[3];
    nine[5] = nine[7] = six[4];
    nine[2] = nine[6] = six[5];
}
}  // namespace kept_tensors

class KeptStateLaw {
public:
    enum Flag : std::uint8_t {
        OwnTangent = 1,
        MovedInternal = 2,
        MovedStrain = 4,
        OwnCommittedTangent = 8,
        // The tangents kept have the minor symmetries (C_ijkl = C_jikl =
        // C_ijlk), 36 values each; with the major one too (C_ijkl = C_klij),
        // SymmetricTangents, 21 values each.
        MinorSymmetricTangents = 16,
        SymmetricTangents = 32,
        // The side record's trial plastic strain and tensor internal values
        // are symmetric to the bit, kept in six values each (a law that
        // keeps them so says so in its flags).
        SymmetricInternal = 64,
        // The trial internal values are the committed ones: the side record
        // holds the trial plastic strain alone of the two.
        InternalAtCommitted = 128
    };
    static constexpr int tangentValues = 81;

    // Values of a tangent kept in the form flags name: 21 for
    // SymmetricTangents, 36 for MinorSymmetricTangents, else 81.
    static int keptTangentValues(std::uint8_t flags) {
        return (flags & SymmetricTangents) ? 21 : (flags & MinorSymmetricTangents) ? 36 : tangentValues;
    }
    // The form flag of the smallest form that keeps each of the count
    // tangents (81 values each, row by row) bit for bit; SymmetricTangents
    // for none.
    static std::uint8_t tangentForm(const double* const* tangents, int count);
    // A tangent into the form of flags (which must hold it), and back.
    static void packTangent(const double* tangent, std::uint8_t flags, double* kept);
    static void unpackTangent(const double* kept, std::uint8_t flags, double* tangent);

    virtual int committedValueCount() const = 0;
    // The places in the committed values where a second-order tensor's nine
    // values (row by row) start, ascending and apart, into places (room for
    // maxTensorPlaces); their count. A holder keeps such a tensor in six
    // values while it is symmetric to the bit. None by default.
    static constexpr int maxTensorPlaces = 8;
    virtual int committedTensorPlaces(int* places) const {
        (void)places;
        return 0;
    }
    // Values of the side record of a state of those flags (their tangent
    // form).
    virtual int sideValueCount(std::uint8_t flags) const = 0;
    // Whether other gives the results this law gives from every state it is
    // loaded with: the same class, tag, constants and integration settings.
    virtual bool sameKeptLaw(const NDMaterialLT& other) const = 0;
    virtual void storeCommitted(double* committed) const = 0;
    // The flags of the trial state held.
    virtual std::uint8_t trialFlags() const = 0;
    // The trial stress, and into side the parts that flags name.
    virtual void storeTrial(double* stress, double* side, std::uint8_t flags) const = 0;
    // Takes a point's state; strainIncrement is the holder's for a state
    // flagged MovedStrain, or null, which leaves the trial strain at the
    // committed one (for a holder that reads the stress and tangent alone).
    virtual void loadState(const double* committed, const double* stress, const double* side, std::uint8_t flags,
                           const DTensor2* strainIncrement) = 0;

protected:
    ~KeptStateLaw() = default;
};

// Whether two materials' integration settings are the same: the process's
// default for both, or copies of their own with the same values.
bool sameIntegrationSettings(const IntegrationSettings& a, const IntegrationSettings& b);

// The states of a holder's points of one law (see KeptStateLaw): the
// committed state and trial stress of each point in one block, a flag byte
// each, and the side records of the points that needed one, each made at
// that point's first need and kept (made again, larger, for a state whose
// tangents need a larger form than the record holds). While every tensor of
// the committed states (the places the law names) and every trial stress is
// symmetric to the bit, the block keeps each in six values (11, 22, 33, 12,
// 23, 13): a von Mises point's 46 values in 31. The first state kept that is
// not makes the block whole, nine values a tensor, for good.
class KeptPointStates {
public:
    // count points, each in the state of fresh.
    KeptPointStates(int count, const KeptStateLaw& fresh);

    // Whether point g's trial strain is its committed strain moved by the
    // holder's last strain increment, which load then needs.
    bool strainMoved(int g) const { return (flags[g] & KeptStateLaw::MovedStrain) != 0; }
    // Loads point g's state into law (of the law that made the states).
    void load(int g, KeptStateLaw& law, const DTensor2* strainIncrement) const {
        if (!packed()) {
            const double* v = &values[static_cast<long>(stride) * g];
            law.loadState(v, v + committedSize, sides[g].get(), flags[g], strainIncrement);
            return;
        }
        double whole[maxWhole];
        unpack(&values[static_cast<long>(stride) * g], whole);
        law.loadState(whole, whole + committedSize, sides[g].get(), flags[g], strainIncrement);
    }
    // Keeps the trial state law holds as point g's (the committed one is
    // the point's already).
    void keepTrial(int g, const KeptStateLaw& law);
    // Keeps law's committed and trial state as point g's.
    void keep(int g, const KeptStateLaw& law);
    // Bytes held besides the object itself.
    long heldBytes() const;
    // Whether the block keeps its tensors in six values.
    bool packed() const { return tensors > 0; }

private:
    // The most values of a whole point (committed and trial stress) a block
    // keeps in six values a tensor.
    static constexpr int maxWhole = 160;
    // A point's committed values (whole) into the block's form at v, and
    // its trial stress; and a point of the block's form back, whole.
    void packCommitted(const double* whole, double* v) const;
    void unpack(const double* v, double* whole) const;
    // The block made whole, nine values a tensor (a state that is not
    // symmetric to the bit is to be kept).
    void makeWhole();

    int count, committedSize, stride;
    // The committed values' tensors kept in six values (none: the block is
    // whole), and where each starts among them.
    std::uint8_t tensors = 0;
    std::uint8_t tensorPlace[KeptStateLaw::maxTensorPlaces] = {};
    std::unique_ptr<double[]> values;  // per point: the committed state, then the trial stress
    std::unique_ptr<std::uint8_t[]> flags;
    std::unique_ptr<std::unique_ptr<double[]>[]> sides;
    std::unique_ptr<int[]> sideSizes;  // the values each side record holds (0: none)
};

#endif
