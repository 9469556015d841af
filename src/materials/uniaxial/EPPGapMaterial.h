#ifndef VESK_MATERIALS_UNIAXIAL_EPPGAPMATERIAL_H
#define VESK_MATERIALS_UNIAXIAL_EPPGAPMATERIAL_H

#include "materials/uniaxial/UniaxialLaw.h"

namespace uniaxial {
struct EPPGapState {
    double strain = 0.0;
    double stress = 0.0;
    double tangent = 0.0;
    double yieldEdge = 0.0;  // strain where yielding starts
    double gapEdge = 0.0;    // strain where the gap is closed
};
}  // namespace uniaxial

// One-sided elastic-perfectly-plastic material with an initial gap: no
// stress until the strain closes the gap, then E up to fy, then the slope
// eta E. A positive fy acts for positive strains, a negative fy for negative
// ones. Yielding widens the gap; without damage (damage 0) it may close back
// to its initial size. The edges move only when a step is committed.
class EPPGapMaterial : public uniaxial::UniaxialLaw<EPPGapMaterial, uniaxial::EPPGapState> {
public:
    static const int classTag;
    static constexpr bool copyStartsVirgin = false;
    static constexpr const char* sendFailure = "EPPGapMaterial::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure = "EPPGapMaterial::receiveSelf() - failed to recv data\n";

    // E = 0 becomes |fy|/0.002 with a message; E = fy = 0 is reported and
    // leaves a material that refuses to be copied. |eta| >= 1 becomes 0.
    EPPGapMaterial(int tag, double E, double fy, double gap, double eta, int damage);
    EPPGapMaterial();

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    double getInitialTangent() override { return gap > 0.0 ? 0.0 : E; }
    void Print(std::ostream& s, int flag = 0) override;

    uniaxial::EPPGapState virgin() const;
    void record(RecordIO& r) {
        r.doubles(Wrap::no, r.tag(*this), committed.strain, E, fy, gap, eta, committed.yieldEdge, committed.gapEdge,
                  damage);
    }
    void beforeCommit();
    const char* unusable() const;

private:
    double E = 0.0;
    double fy = 0.0;
    double gap = 0.0;
    double eta = 0.0;
    int damage = 0;
};

#endif
