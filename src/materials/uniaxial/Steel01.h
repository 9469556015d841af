#ifndef VESK_MATERIALS_UNIAXIAL_STEEL01_H
#define VESK_MATERIALS_UNIAXIAL_STEEL01_H

#include "materials/uniaxial/UniaxialLaw.h"

namespace uniaxial {
struct Steel01State {
    double minStrain = 0.0;
    double maxStrain = 0.0;
    double shiftPos = 1.0;
    double shiftNeg = 1.0;
    int loadingDir = 0;
    double strain = 0.0;
    double stress = 0.0;
    double tangent = 0.0;
};
}  // namespace uniaxial

// Bilinear steel: elastic with E0 up to fy, then the hardening slope b E0.
// The two yield lines move apart at each load reversal by shift factors that
// grow with the strain range (a1, a2 on the compression side, a3, a4 on the
// tension side). Reversals are recognised against the committed strain.
class Steel01 : public uniaxial::UniaxialLaw<Steel01, uniaxial::Steel01State> {
public:
    static const int classTag;
    static constexpr bool copyStartsVirgin = false;
    static constexpr const char* sendFailure = "Steel01::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure = "Steel01::receiveSelf() - failed to receive data\n";

    Steel01(int tag, double fy, double E0, double b, double a1, double a2, double a3, double a4);
    Steel01();

    // The warning of a yield strain fy / E0 that no steel has, or empty.
    static std::string yieldStrainWarning(double fy, double E0);

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    double getInitialTangent() override { return E0; }
    // Yielded where the trial strain is past what its stress gives with E0.
    bool pastElasticRange(const uniaxial::Steel01State& s) const { return pastYieldStrain(s.strain - s.stress / E0, fy, E0); }
    void Print(std::ostream& s, int flag = 0) override;
    // The load-reversal test alone, on the trial state, for a strain increment.
    void detectLoadReversal(double dStrain);

    uniaxial::Steel01State virgin() const;
    void record(RecordIO& r);
    void receiveFailed() { setTag(0); }

private:
    double fy = 0.0;
    double E0 = 0.0;
    double b = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double a4 = 0.0;
};

#endif
