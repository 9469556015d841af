#ifndef VESK_MATERIALS_UNIAXIAL_STEEL02_H
#define VESK_MATERIALS_UNIAXIAL_STEEL02_H

#include "materials/uniaxial/UniaxialLaw.h"

namespace uniaxial {
// The history of the current branch; branch 0 is the virgin material, 1 a
// branch heading to positive strain, 2 one heading to negative strain.
struct Steel02State {
    double minStrain = 0.0;
    double maxStrain = 0.0;
    double extremeStrain = 0.0;
    double targetStrain = 0.0;
    double targetStress = 0.0;
    double reversalStrain = 0.0;
    double reversalStress = 0.0;
    int branch = 0;
    double strain = 0.0;
    double stress = 0.0;
    double tangent = 0.0;
};
}  // namespace uniaxial

// Steel whose every branch is a smooth curve between the elastic line
// through the branch's start and the hardening line (slope b E0) through the
// shifted yield point of its direction. The curve's sharpness R falls with
// the plastic excursion of the previous branch (R0, cR1, cR2); the yield
// points shift outwards with the strain range (a1 to a4). The four energy
// increments are recomputed at every trial, from the committed state: the
// stored part is that of the kinematic hardening (energyIncrements). A copy
// starts virgin.
class Steel02 : public uniaxial::UniaxialLaw<Steel02, uniaxial::Steel02State> {
public:
    static const int classTag;
    static constexpr bool copyStartsVirgin = true;
    static constexpr bool countsEnergy = true;
    static constexpr const char* sendFailure = "Steel02::sendSelf() - failed to sendSelf\n";
    static constexpr const char* receiveFailure = "Steel02::receiveSelf() - failed to receiveSelf\n";

    Steel02(int tag, double fy, double E0, double b, double R0, double cR1, double cR2, double a1, double a2,
            double a3, double a4);
    Steel02(int tag, double fy, double E0, double b, double R0, double cR1, double cR2);
    Steel02(int tag, double fy, double E0, double b);
    Steel02();

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    double getInitialTangent() override { return E0; }
    // Yielded where the trial strain is past what its stress gives with E0.
    bool pastElasticRange(const uniaxial::Steel02State& s) const { return pastYieldStrain(s.strain - s.stress / E0, fy, E0); }
    void Print(std::ostream& s, int flag = 0) override;

    uniaxial::Steel02State virgin() const;
    void record(RecordIO& r);

private:
    void energyIncrements();

    // The smallest change of strain, as a part of the yield strain, that
    // turns a branch around.
    static constexpr double reversalFloor = 1e-9;
    double fy = 0.0;
    double E0 = 0.0;
    double b = 0.0;
    double R0 = 0.0;
    double cR1 = 0.0;
    double cR2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double a4 = 0.0;
};

#endif
