#ifndef VESK_MATERIALS_UNIAXIAL_ELASTICPPMATERIAL_H
#define VESK_MATERIALS_UNIAXIAL_ELASTICPPMATERIAL_H

#include <algorithm>

#include "materials/uniaxial/UniaxialLaw.h"

namespace uniaxial {
struct ElasticPPState {
    double ep = 0.0;  // plastic strain
    double strain = 0.0;
    double stress = 0.0;
    double tangent = 0.0;
};
}  // namespace uniaxial

// Elastic-perfectly-plastic with modulus E between a negative and a positive
// yield stress, and an initial strain at which the virgin stress is zero.
class ElasticPPMaterial : public uniaxial::UniaxialLaw<ElasticPPMaterial, uniaxial::ElasticPPState> {
public:
    static const int classTag;
    static constexpr bool copyStartsVirgin = false;
    static constexpr const char* sendFailure = "ElasticPPMaterial::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure = "ElasticPPMaterial::receiveSelf() - failed to recv data\n";

    // Yield strains eyp (positive) and -eyp.
    ElasticPPMaterial(int tag, double E, double eyp);
    // A negative eyp or a positive eyn is reported and its sign turned.
    ElasticPPMaterial(int tag, double E, double eyp, double eyn, double initialStrain);
    ElasticPPMaterial();

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    double getInitialTangent() override { return E; }
    // Yielded where the trial state holds a plastic strain.
    bool pastElasticRange(const uniaxial::ElasticPPState& s) const {
        return pastYieldStrain(s.ep, std::max(yieldStressPos, -yieldStressNeg), E);
    }
    void Print(std::ostream& s, int flag = 0) override;

    uniaxial::ElasticPPState virgin() const;
    void record(RecordIO& r) {
        r.doubles(Wrap::no, r.tag(*this), committed.ep, E, initialStrain, yieldStressPos, yieldStressNeg);
    }

private:
    double E = 0.0;
    double yieldStressPos = 0.0;
    double yieldStressNeg = 0.0;
    double initialStrain = 0.0;
};

#endif
