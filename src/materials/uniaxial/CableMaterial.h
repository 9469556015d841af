#ifndef VESK_MATERIALS_UNIAXIAL_CABLEMATERIAL_H
#define VESK_MATERIALS_UNIAXIAL_CABLEMATERIAL_H

#include "materials/uniaxial/UniaxialLaw.h"

namespace uniaxial {
struct CableState {
    double strain = 0.0;
    double stress = 0.0;
    double tangent = 0.0;
};
}  // namespace uniaxial

// A prestressed cable that sags under its own weight: the stress of a strain
// solves strain(stress) = (stress - prestress)/E (1 + w^2 L^2/(24 stress)) by
// bisection; it stays positive and tends to zero as the cable goes slack.
// The stress depends on the present strain only.
class CableMaterial : public uniaxial::UniaxialLaw<CableMaterial, uniaxial::CableState> {
public:
    static const int classTag;
    static constexpr bool staysElastic = true;  // its stress follows its strain alone
    static constexpr bool copyStartsVirgin = false;
    static constexpr const char* sendFailure = "CableMaterial::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure = "CableMaterial::receiveSelf() - failed to receive data\n";

    CableMaterial(int tag, double prestress, double E, double unitWeight, double length);
    CableMaterial();

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    double getInitialTangent() override { return 1.0e-8; }
    void Print(std::ostream& s, int flag = 0) override;
    // The strain of a stress (-10 for a stress of 0 or less).
    double evalStress(double stress) const;

    uniaxial::CableState virgin() const { return respond(0.0); }
    void record(RecordIO& r) { r.doubles(Wrap::no, r.tag(*this), prestress, E, unitWeight, length); }
    // The record holds no state: the strain starts again at 0.
    void afterReceive() { committed = trial = virgin(); }
    void receiveFailed() {
        E = 0.0;
        setTag(0);
    }

private:
    uniaxial::CableState respond(double strain) const;

    double prestress = 0.0;
    double E = 0.0;
    double unitWeight = 0.0;
    double length = 0.0;
};

#endif
