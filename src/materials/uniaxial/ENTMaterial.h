#ifndef VESK_MATERIALS_UNIAXIAL_ENTMATERIAL_H
#define VESK_MATERIALS_UNIAXIAL_ENTMATERIAL_H

#include "materials/uniaxial/UniaxialLaw.h"

namespace uniaxial {
struct ENTState {
    double strain = 0.0;
};
}  // namespace uniaxial

// Elastic in compression, nothing in tension; no history. Its modulus is a
// parameter that can be changed by name ("E").
class ENTMaterial : public uniaxial::UniaxialLaw<ENTMaterial, uniaxial::ENTState> {
public:
    static const int classTag;
    static constexpr bool staysElastic = true;  // elastic in compression, nothing in tension
    static constexpr bool copyStartsVirgin = false;
    static constexpr const char* sendFailure = "ENTMaterial::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure = "ENTMaterial::receiveSelf() - failed to receive data\n";

    ENTMaterial(int tag, double E);
    ENTMaterial();

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    double getStress() override { return trial.strain < 0.0 ? E * trial.strain : 0.0; }
    // E at zero strain, where the stress is still 0.
    double getTangent() override { return trial.strain <= 0.0 ? E : 0.0; }
    double getInitialTangent() override { return E; }
    int setParameter(const char** words, int count, Information& info) override;
    int updateParameter(int identifier, Information& info) override;
    void Print(std::ostream& s, int flag = 0) override;

    uniaxial::ENTState virgin() const { return {}; }
    void record(RecordIO& r) { r.doubles(Wrap::no, r.tag(*this), E); }
    void receiveFailed() {
        E = 0.0;
        setTag(0);
    }

private:
    double E = 0.0;
};

#endif
