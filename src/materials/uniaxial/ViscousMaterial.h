#ifndef VESK_MATERIALS_UNIAXIAL_VISCOUSMATERIAL_H
#define VESK_MATERIALS_UNIAXIAL_VISCOUSMATERIAL_H

#include "materials/uniaxial/UniaxialLaw.h"

namespace uniaxial {
struct ViscousState {
    double strainRate = 0.0;
};
}  // namespace uniaxial

// A nonlinear dashpot: stress C |rate|^Alpha with the sign of the strain
// rate. No stiffness; its one tangent is the damping tangent.
class ViscousMaterial : public uniaxial::UniaxialLaw<ViscousMaterial, uniaxial::ViscousState> {
public:
    static const int classTag;
    static constexpr bool staysElastic = true;  // a dashpot, of no stiffness
    static constexpr bool copyStartsVirgin = false;
    static constexpr const char* sendFailure = "ViscousMaterial::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure = "ViscousMaterial::receiveSelf() - failed to receive data\n";

    // A negative Alpha is reported and replaced by 1.
    ViscousMaterial(int tag, double C, double Alpha);
    ViscousMaterial();

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    double getStrainRate() override { return trial.strainRate; }
    double getStress() override;
    double getInitialTangent() override { return 0.0; }
    // Finite at rest: the rate is taken as at least 1e-11.
    double getDampTangent() override;
    // A dashpot stores nothing.
    double getStoredEnergyDensity() override { return 0.0; }
    void Print(std::ostream& s, int flag = 0) override;

    uniaxial::ViscousState virgin() const { return {}; }
    void record(RecordIO& r) { r.doubles(Wrap::no, r.tag(*this), C, Alpha, committed.strainRate); }
    void receiveFailed() {
        C = 0.0;
        setTag(0);
    }

private:
    double C = 0.0;
    double Alpha = 0.0;
};

#endif
