#ifndef VESK_MATERIALS_ND_ELASTICMATERIALLT_H
#define VESK_MATERIALS_ND_ELASTICMATERIALLT_H

#include <memory>
#include <vector>

#include "domain/RecordIO.h"
#include "materials/nd/NDMaterialLT.h"

// What the elastic materials on the contract share: the trial and committed
// strain and stress, a tangent held by each object, the strain energy of the
// last committed step, the life cycle and the restart record.
//
// A strain increment is applied as the stress increment Ee : dstrain on the
// committed stress, with Ee the tangent that the law gives for the increment
// (prepareIncrement, from the trial stress held before it); the law may then
// move the tangent to the end of the increment (finishIncrement). A linear law
// computes its tangent once (computeTangent) and overrides neither hook.
//
// The tangent is held through a shared pointer: the copies a linear law makes
// for the Gauss points of its elements read the tangent of the material they
// were copied from (shareTangentOf), since it never changes after it was
// computed; a law that writes its tangent gets a tensor of its own first
// (tangentToWrite), so no write ever reaches another object's tangent.
//
// Restart record, in this order: an ID with the tag; a Vector with the law's
// constants (restartConstants); the committed stress and the committed strain,
// each a 3x3 Matrix whose nine stored values are the components row by row.
// Reading it back sets the trial state to the committed one; a record cut
// short changes nothing.
class ElasticMaterialLT : public Recorded<ElasticMaterialLT, NDMaterialLT> {
public:
    int setTrialStrain(const DTensor2& strain) override;
    int setTrialStrainIncr(const DTensor2& dstrain) override;

    const DTensor2& getStressTensor() const override { return trialStress; }
    const DTensor2& getStrainTensor() const override { return trialStrain; }
    const DTensor2& getPlasticStrainTensor() const override;
    const DTensor4& getTangentTensor() const override { return Ee ? Ee->E : zeroTangent(); }
    // The tangent in 6x6 form (xx, yy, zz, xy, xz, yz; engineering shears).
    DTensor2 getTangent() const;

    // The trapezoidal strain energy of the last committed step; 0 before it.
    double getEnergyDensity_SE_Incr() const override;

    int commitState() override;
    int revertToLastCommit() override;
    // Copies share only their constant tangent, which no call writes.
    bool runsConcurrently() const override { return true; }
    // Back to the initial state (initialStress, zero strain).
    int revertToStart() override;
    void zeroStrain() override;
    void setStressTensor(const DTensor2& stress) override;

    void record(RecordIO& r);

    // For a holder that keeps the states of many points of one linear law
    // apart from the law's objects (keptValues values: six of stress, then
    // six of strain, each tensor's upper triangle row by row: xx, xy, xz, yy,
    // yz, zz): storeCommitted writes out the committed state; loadCommitted
    // makes the values this object's committed state and its trial state,
    // each tensor's lower triangle the mirror of its upper one, as after a
    // commit. The values hold a state whole while it is symmetric bit for
    // bit, which a law whose states are symmetric (symmetricStates) keeps
    // through every symmetric strain increment, revert and zeroed strain.
    static constexpr int keptValues = 12;
    void storeCommitted(double* state) const;
    void loadCommitted(const double* state);
    // Whether the stress and strain held are symmetric and the tangent's
    // rows ij and ji are equal (E_ijkl = E_jikl), bit for bit: a symmetric
    // strain increment then sums the same terms in the same order for both
    // components of each stress pair.
    bool symmetricStates() const;
    // Whether other gives the results this object gives from any state it is
    // loaded with: the same class, tag and constants.
    bool sameLaw(const ElasticMaterialLT& other) const;
    // Whether the object is a linear law of the family itself (not of a class
    // derived from one): its whole state is the committed and trial stress
    // and strain held here, and a strain increment never fails. Only such a
    // law may have its states kept apart.
    virtual bool statesKeptApart() const { return false; }

protected:
    // `className` prefixes the restart messages.
    ElasticMaterialLT(int tag, int classTag, const char* className, const IntegrationSettings& settings);

    // Fills the tangent (tangentToWrite) from the constants and the trial
    // state (when made, and after a restart has set the trial state to the
    // committed one).
    virtual void computeTangent() = 0;
    // Fills the tangent for the increment about to be applied, from the trial stress
    // held before it. Linear laws keep the tangent they have.
    virtual void prepareIncrement(const DTensor2& /*stressBefore*/) {}
    // After the trial stress of the increment is known, and after a revert,
    // a revert to the start or an imposed stress set it.
    virtual void finishIncrement() {}
    // The stress of the initial state.
    virtual void initialStress(DTensor2& stress) const { stress *= 0.0; }
    // The law's constants in the restart record, and back.
    virtual std::vector<double> restartConstants() const = 0;
    virtual void setRestartConstants(const std::vector<double>& constants) = 0;
    virtual int restartConstantCount() const = 0;
    // The count of constants of a record written before the law kept more
    // (-1: none), which setRestartConstants takes as that layout's.
    virtual int olderRestartConstantCount() const { return -1; }

    // The tangent, this object's own (made, zero, when it had none or shared
    // it), for the law to fill.
    DTensor4& tangentToWrite();
    // Selects the constructor of a linear law that copies a material for a
    // Gauss point and shares its tangent.
    struct SharedTangent {};
    // Reads the tangent of source from now on instead of a tensor of its own;
    // for copies of a law whose tangent is constant once computed. The
    // tangent's list of nonzero entries is made before it is shared, so that
    // objects sharing it (used on different threads) only read it.
    void shareTangentOf(const ElasticMaterialLT& source) {
        if (source.Ee && !source.Ee->listed) source.Ee->list();
        Ee = source.Ee;
    }

    DTensor2 trialStrain{3, 3, 0.0};
    DTensor2 trialStress{3, 3, 0.0};
    DTensor2 committedStress{3, 3, 0.0};
    DTensor2 committedStrain{3, 3, 0.0};

private:
    static const DTensor4& zeroTangent();

    // The tangent and, made when a stress increment first needs it after the
    // tangent was written, the list of its nonzero entries row after row
    // (row ij = 3i + j from start[ij] to start[ij + 1], by their kl = 3k + l
    // in ascending order): the increment sums the nonzero terms alone, in the
    // order of the full sum, which the zero terms leave unchanged.
    struct Tangent {
        DTensor4 E{3, 3, 3, 3, 0.0};
        bool listed = false;
        unsigned char start[10] = {};
        unsigned char kl[81] = {};
        void list();
    };
    std::shared_ptr<Tangent> Ee;
    const char* className;
    // The trapezoidal strain energy of the last committed step.
    double stepStrainEnergy = 0.0;
};

#endif
