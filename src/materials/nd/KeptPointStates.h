#ifndef VESK_MATERIALS_ND_KEPTPOINTSTATES_H
#define VESK_MATERIALS_ND_KEPTPOINTSTATES_H

#include <cstdint>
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
//   - a side record (sideValueCount values) for the point that needs one:
//     its own tangent (81 values), then its trial plastic strain and
//     internal variables, then its own committed tangent (81 values), each
//     part valid when its flag is set.
// Loading a state the law handed back gives the object the same bits in
// every value it reads or answers (but for the energy increments of the last
// commit, which the holder reads right after the commit).
class KeptStateLaw {
public:
    enum Flag : std::uint8_t { OwnTangent = 1, MovedInternal = 2, MovedStrain = 4, OwnCommittedTangent = 8 };
    static constexpr int tangentValues = 81;

    virtual int committedValueCount() const = 0;
    virtual int sideValueCount() const = 0;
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
// that point's first need and kept.
class KeptPointStates {
public:
    // count points, each in the state of fresh.
    KeptPointStates(int count, const KeptStateLaw& fresh);

    // Whether point g's trial strain is its committed strain moved by the
    // holder's last strain increment, which load then needs.
    bool strainMoved(int g) const { return (flags[g] & KeptStateLaw::MovedStrain) != 0; }
    // Loads point g's state into law (of the law that made the states).
    void load(int g, KeptStateLaw& law, const DTensor2* strainIncrement) const {
        const double* v = &values[static_cast<long>(stride) * g];
        law.loadState(v, v + committedSize, sides[g].get(), flags[g], strainIncrement);
    }
    // Keeps the trial state law holds as point g's (the committed one is
    // the point's already).
    void keepTrial(int g, const KeptStateLaw& law);
    // Keeps law's committed and trial state as point g's.
    void keep(int g, const KeptStateLaw& law) {
        law.storeCommitted(&values[static_cast<long>(stride) * g]);
        keepTrial(g, law);
    }
    // Bytes held besides the object itself.
    long heldBytes() const;

private:
    int count, committedSize, sideSize, stride;
    std::unique_ptr<double[]> values;  // per point: the committed state, then the trial stress
    std::unique_ptr<std::uint8_t[]> flags;
    std::unique_ptr<std::unique_ptr<double[]>[]> sides;
};

#endif
