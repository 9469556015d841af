#ifndef VESK_MATERIALS_UNIAXIAL_PATHINDEPENDENTMATERIAL_H
#define VESK_MATERIALS_UNIAXIAL_PATHINDEPENDENTMATERIAL_H

#include "domain/RecordIO.h"
#include "materials/uniaxial/UniaxialWrapper.h"

// Wraps a uniaxial material and never lets it commit: every trial starts
// from the state the wrapped material had when it was wrapped (or last reset
// by revertToStart), so the stress depends on the present strain alone.
class PathIndependentMaterial : public Recorded<PathIndependentMaterial, UniaxialWrapper> {
public:
    static const int classTag;

    // The wrapper of a copy of material; null, after a message, when the
    // material gives no copy.
    static std::unique_ptr<PathIndependentMaterial> create(int tag, UniaxialMaterial& material);
    // The empty form for the object broker.
    PathIndependentMaterial();

    int setTrialStrain(double strain, double strainRate = 0.0) override {
        return wrapped->setTrialStrain(strain, strainRate);
    }
    double getStress() override { return wrapped->getStress(); }
    double getTangent() override { return wrapped->getTangent(); }
    double getDampTangent() override { return wrapped->getDampTangent(); }

    int commitState() override { return 0; }
    int revertToLastCommit() override { return 0; }
    int revertToStart() override { return wrapped->revertToStart(); }
    // Null when the wrapped material gives no copy.
    UniaxialMaterial* getCopy() override;

    void Print(std::ostream& s, int flag = 0) override;
    // ID (wrapped class tag, wrapped database tag, tag), then the wrapped
    // material's record.
    void record(RecordIO& r);

private:
    PathIndependentMaterial(int tag, std::unique_ptr<UniaxialMaterial> wrapped);
};

#endif
