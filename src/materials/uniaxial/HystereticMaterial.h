#ifndef VESK_MATERIALS_UNIAXIAL_HYSTERETICMATERIAL_H
#define VESK_MATERIALS_UNIAXIAL_HYSTERETICMATERIAL_H

#include "materials/uniaxial/UniaxialLaw.h"

namespace uniaxial {
struct HystereticState {
    double peakRotP = 0.0;        // positive reloading target
    double peakRotN = 0.0;        // negative reloading target
    double zeroRotP = 0.0;        // zero-stress strain of the last unloading from the positive side
    double zeroRotN = 0.0;        // the same from the negative side
    double absorbedEnergy = 0.0;  // stress integrated over strain since the start
    int loadDirection = 0;        // 0 none yet, 1 positive, 2 negative
    double stress = 0.0;
    double strain = 0.0;
    double tangent = 0.0;
};
}  // namespace uniaxial

// A trilinear backbone on each side (three points per side, "moments" over
// "rotations") with pinched reloading (pinchX, pinchY), damage that pushes
// the reloading target out with ductility and dissipated energy (damfc1,
// damfc2) and unloading stiffness that falls with the largest strain
// reached (beta).
class HystereticMaterial : public uniaxial::UniaxialLaw<HystereticMaterial, uniaxial::HystereticState> {
public:
    static const int classTag;
    static constexpr bool copyStartsVirgin = false;
    static constexpr const char* sendFailure = "HystereticMaterial::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure = "HystereticMaterial::receiveSelf() - failed to receive data\n";

    // Three points per side. A backbone out of order is reported; such a
    // material refuses to be copied.
    HystereticMaterial(int tag, double mom1p, double rot1p, double mom2p, double rot2p, double mom3p, double rot3p,
                       double mom1n, double rot1n, double mom2n, double rot2n, double mom3n, double rot3n,
                       double pinchX, double pinchY, double damfc1, double damfc2, double beta);
    // Two points per side; the middle points are their mid-points.
    HystereticMaterial(int tag, double mom1p, double rot1p, double mom2p, double rot2p, double mom1n, double rot1n,
                       double mom2n, double rot2n, double pinchX, double pinchY, double damfc1, double damfc2,
                       double beta);
    HystereticMaterial();

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    double getInitialTangent() override { return E1p; }
    void Print(std::ostream& s, int flag = 0) override;

    uniaxial::HystereticState virgin() const;
    void record(RecordIO& r);
    void afterReceive() { setEnvelope(); }
    const char* unusable() const;

private:
    void setEnvelope();
    double posEnvlpStress(double strain) const;
    double negEnvlpStress(double strain) const;
    double posEnvlpTangent(double strain) const;
    double negEnvlpTangent(double strain) const;
    double posEnvlpRotlim(double strain) const;
    double negEnvlpRotlim(double strain) const;
    void positiveIncrement(double dStrain);
    void negativeIncrement(double dStrain);
    // The unloading stiffnesses of the committed peaks.
    void unloadingStiffnesses(double& Kp, double& Kn) const;

    double mom1p = 0.0, rot1p = 0.0, mom2p = 0.0, rot2p = 0.0, mom3p = 0.0, rot3p = 0.0;
    double mom1n = 0.0, rot1n = 0.0, mom2n = 0.0, rot2n = 0.0, mom3n = 0.0, rot3n = 0.0;
    double pinchX = 0.0, pinchY = 0.0, damfc1 = 0.0, damfc2 = 0.0, beta = 0.0;
    double E1p = 0.0, E2p = 0.0, E3p = 0.0, E1n = 0.0, E2n = 0.0, E3n = 0.0;
    double energyA = 0.0;
};

#endif
