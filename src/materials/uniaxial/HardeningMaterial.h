#ifndef VESK_MATERIALS_UNIAXIAL_HARDENINGMATERIAL_H
#define VESK_MATERIALS_UNIAXIAL_HARDENINGMATERIAL_H

#include "materials/uniaxial/UniaxialLaw.h"

namespace uniaxial {
struct HardeningState {
    double plasticStrain = 0.0;
    double backStress = 0.0;
    double hardeningVariable = 0.0;  // accumulated plastic strain
    double strain = 0.0;
    double stress = 0.0;
    double tangent = 0.0;
};
}  // namespace uniaxial

// Uniaxial plasticity with linear isotropic (Hiso) and kinematic (Hkin)
// hardening, one-step return to the yield surface, and an optional viscosity
// eta that acts through the domain's time increment.
class HardeningMaterial : public uniaxial::UniaxialLaw<HardeningMaterial, uniaxial::HardeningState> {
public:
    static const int classTag;
    static constexpr bool copyStartsVirgin = false;
    static constexpr const char* sendFailure = "HardeningMaterial::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure = "HardeningMaterial::receiveSelf() - failed to receive data\n";

    HardeningMaterial(int tag, double E, double sigmaY, double Hiso, double Hkin, double eta);
    HardeningMaterial();

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    double getInitialTangent() override { return E; }
    // Yielded where the trial state holds a plastic strain.
    bool pastElasticRange(const uniaxial::HardeningState& s) const { return pastYieldStrain(s.plasticStrain, sigmaY, E); }
    void Print(std::ostream& s, int flag = 0) override;

    uniaxial::HardeningState virgin() const;
    void record(RecordIO& r) {
        r.doubles(Wrap::no, r.tag(*this), E, sigmaY, Hiso, Hkin, eta, committed.plasticStrain, committed.backStress,
                  committed.hardeningVariable, committed.strain, committed.stress, committed.tangent);
    }
    void receiveFailed() {
        E = 0.0;
        setTag(0);
    }

private:
    double E = 0.0;
    double sigmaY = 0.0;
    double Hiso = 0.0;
    double Hkin = 0.0;
    double eta = 0.0;
};

#endif
