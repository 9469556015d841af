#ifndef VESK_MATERIALS_ELASTOPLASTIC_NDLAW_H
#define VESK_MATERIALS_ELASTOPLASTIC_NDLAW_H

// What the hand-written 3-D laws share: the laws that integrate a strain
// increment with equations of their own rather than as a component-assembled
// template material. NDLaw<Derived, State> holds
//   - the trial and the committed State; State holds at least the Tensor2
//     fields stress, strain and plastic (the plastic strain), and whatever
//     else the law evolves;
//   - the working tangent, the tangent of the last commit, and the tensors
//     the getters answer, copied from the trial state and the tangent by
//     publish();
//   - the mass density;
// and gives the overrides every such law repeats: the getters, a total
// strain turned into an increment from the committed strain, commit (the
// trial state becomes the committed one, and the tangent the committed
// tangent), revert to the last commit (the committed state and its tangent:
// a failed trial's tangent is not left for the next step, nor for a restart
// record written after the failure),
// zeroStrain (strain and plastic strain set to zero, committed and trial),
// setStressTensor (the stress imposed on the committed and the trial state),
// no strain energy increment, its own size, and sendSelf/receiveSelf from the
// law's record routine (Recorded, domain/RecordIO.h).
//
// Derived declares `static const int classTag;` and gives
// setTrialStrainIncr, revertToStart, getCopy, Print, its record
// (`void record(RecordIO&)`, sendFailure, receiveFailure) and may shadow the
// hooks below: afterCommit (after the trial state became the committed one),
// afterRevert (after the committed state became the trial one; the default
// publishes it), afterStressSet (after setStressTensor imposed a stress, before
// it is published: a law whose tangent follows the stress forms it there) and
// those of Recorded. A law that sets its tangent for a committed state
// outside a commit (its start, a record read) makes it the committed one too
// (commitTangent). A law whose state is not this shape overrides what
// differs.

#include <cstring>

#include "domain/RecordIO.h"
#include "materials/elastoplastic/SmallTensors.h"
#include "materials/nd/NDMaterialLT.h"

template <class Derived, class State>
class NDLaw : public Recorded<Derived, NDMaterialLT> {
    using Base = Recorded<Derived, NDMaterialLT>;

public:
    using Tensor2 = elastoplastic::Tensor2;
    using Tensor4 = elastoplastic::Tensor4;

    explicit NDLaw(int tag, const IntegrationSettings& settings = IntegrationSettings::processDefault())
        : Base(tag, Derived::classTag, settings) {}

    // ------------------------------------------------------------ strain in
    int setTrialStrain(const DTensor2& strain) override {
        DTensor2 increment(3, 3, 0.0);
        for (int i = 0; i < 9; ++i) increment.data()[i] = strain.data()[i] - committed.strain[i];
        return this->setTrialStrainIncr(increment);
    }

    // ------------------------------------------------------------ results
    const DTensor2& getStressTensor() const override { return stressOut; }
    const DTensor2& getStrainTensor() const override { return strainOut; }
    const DTensor2& getPlasticStrainTensor() const override { return plasticOut; }
    const DTensor4& getTangentTensor() const override { return tangentOut; }
    // These laws compute no energies.
    double getEnergyDensity_SE_Incr() const override { return 0.0; }
    double getRho() const override { return rho; }
    int getObjectSize() override { return static_cast<int>(sizeof(Derived)); }

    // ------------------------------------------------------------ life cycle
    int commitState() override {
        committed = trial;
        committedTangent = tangent;
        self().afterCommit();
        return 0;
    }
    int revertToLastCommit() override {
        trial = committed;
        tangent = committedTangent;
        self().afterRevert();
        return 0;
    }
    void zeroStrain() override {
        committed.strain = committed.plastic = trial.strain = trial.plastic = Tensor2{};
        publish();
    }
    void setStressTensor(const DTensor2& stress) override {
        committed.stress = trial.stress = elastoplastic::toTensor2(stress);
        self().afterStressSet();
        commitTangent();
        publish();
    }

    void afterCommit() {}
    void afterRevert() { publish(); }
    void afterStressSet() {}

protected:
    // The trial stress, strain and plastic strain and the tangent, as the
    // getters answer them.
    void publish() {
        elastoplastic::store(trial.stress, stressOut);
        elastoplastic::store(trial.strain, strainOut);
        elastoplastic::store(trial.plastic, plasticOut);
        elastoplastic::store(tangent, tangentOut);
    }

    // The tangent, as the tangent of the committed state.
    void commitTangent() { committedTangent = tangent; }

    // Whether the law's record carries the tangent of the committed state
    // (committedTangent), its 81 values row by row at the end of the law's
    // vector: the stiffness a yielded point goes on with, and the one a
    // damping on the current stiffness uses. A record written before the
    // tangent was kept holds the vector alone, of olderSize values: after
    // reading one, tangentRecorded is false, and the law forms its tangent
    // from the committed state as it did, and writes the older layout again.
    // While the trial state has moved away from the committed one, the record
    // is written in the older layout too. Once read, afterReceive gives the
    // tangent back (takeRecordedTangent).
    bool recordsTangent(RecordIO& r, int olderSize) {
        if (r.sending()) return tangentRecorded && !trialMoved();
        tangentRecorded = !r.ok() || r.channel().nextVectorSize() != olderSize;
        return tangentRecorded;
    }
    // After a record was read: the tangent it carried, else the one given
    // (of the committed state), as the working and the committed tangent.
    void takeRecordedTangent(const Tensor4& olderLayout) {
        tangent = tangentRecorded ? committedTangent : olderLayout;
        committedTangent = tangent;
    }

    State trial, committed;
    Tensor4 tangent;
    // The tangent of the last commit, which a revert to it gives back.
    Tensor4 committedTangent;
    double rho = 0.0;
    // Whether the record read held the tangent (true for every material made
    // in this build).
    bool tangentRecorded = true;

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    bool trialMoved() const {
        return std::memcmp(trial.strain.v, committed.strain.v, sizeof committed.strain.v) != 0 ||
               std::memcmp(trial.stress.v, committed.stress.v, sizeof committed.stress.v) != 0 ||
               std::memcmp(trial.plastic.v, committed.plastic.v, sizeof committed.plastic.v) != 0;
    }

    DTensor2 stressOut{3, 3, 0.0}, strainOut{3, 3, 0.0}, plasticOut{3, 3, 0.0};
    DTensor4 tangentOut{3, 3, 3, 3, 0.0};
};

#endif
