#ifndef VESK_MATERIALS_UNIAXIAL_MINMAXMATERIAL_H
#define VESK_MATERIALS_UNIAXIAL_MINMAXMATERIAL_H

#include "domain/RecordIO.h"
#include "materials/uniaxial/UniaxialWrapper.h"

// Wraps a uniaxial material and switches it off for good once its strain
// leaves the open band between a lower and an upper bound. A trial strain on
// or beyond a bound fails the trial (the wrapped material keeps its previous
// trial); committing a failed trial fails the material until revertToStart:
// from then on it carries no stress, its tangent is 1e-8 times the wrapped
// initial tangent, and trials are ignored. hasFailed does not report it.
class MinMaxMaterial : public Recorded<MinMaxMaterial, UniaxialWrapper> {
public:
    static const int classTag;

    // The wrapper of a copy of material; null, after a message, when the
    // material gives no copy.
    static std::unique_ptr<MinMaxMaterial> create(int tag, UniaxialMaterial& material, double minStrain,
                                                  double maxStrain);
    // The empty form for the object broker.
    MinMaxMaterial();

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    double getStress() override;
    double getTangent() override;
    double getDampTangent() override;

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    // Null when the wrapped material gives no copy.
    UniaxialMaterial* getCopy() override;

    void Print(std::ostream& s, int flag = 0) override;
    // ID (tag, wrapped class tag, wrapped database tag); Vector (lower
    // bound, upper bound, 1 when failed for good); then the wrapped
    // material's record.
    void record(RecordIO& r);

    bool trialFailed() const { return failedTrial; }
    bool committedFailed() const { return failedCommitted; }

private:
    MinMaxMaterial(int tag, std::unique_ptr<UniaxialMaterial> wrapped, double minStrain, double maxStrain);

    double minStrain = 0.0;
    double maxStrain = 0.0;
    bool failedTrial = false;
    bool failedCommitted = false;
};

#endif
