#ifndef VESK_MATERIALS_UNIAXIAL_CONCRETE02_H
#define VESK_MATERIALS_UNIAXIAL_CONCRETE02_H

#include "materials/uniaxial/UniaxialLaw.h"

namespace uniaxial {
struct Concrete02State {
    double minStrain = 0.0;     // most compressive strain reached
    double tensionRange = 0.0;  // largest tensile strain beyond the crack-closing strain
    double strain = 0.0;
    double stress = 0.0;
    double tangent = 0.0;
};
}  // namespace uniaxial

// Concrete, compression negative: a parabola up to (epsc0, fc), a straight
// descent to (epscu, fcu) and a plateau; unloading and reloading in
// compression between two lines through the crack-closing strain; in tension
// a linear rise to ft, linear softening with slope -Ets, and secant
// unloading. The energy increments are recomputed at every trial; a copy
// starts virgin.
class Concrete02 : public uniaxial::UniaxialLaw<Concrete02, uniaxial::Concrete02State> {
public:
    static const int classTag;
    static constexpr bool copyStartsVirgin = true;
    static constexpr bool countsEnergy = true;
    static constexpr const char* sendFailure = "Concrete02::sendSelf() - failed to sendSelf\n";
    static constexpr const char* receiveFailure = "Concrete02::receiveSelf() - failed to receiveSelf\n";

    Concrete02(int tag, double fc, double epsc0, double fcu, double epscu, double lambda, double ft, double Ets);
    Concrete02();

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    double getInitialTangent() override { return initialModulus(); }
    void Print(std::ostream& s, int flag = 0) override;

    // The envelopes: stress and tangent at a strain.
    void Compr_Envlp(double strain, double& stress, double& tangent) const;
    void Tens_Envlp(double strain, double& stress, double& tangent) const;

    uniaxial::Concrete02State virgin() const;
    void record(RecordIO& r);

private:
    double initialModulus() const { return 2.0 * fc / epsc0; }

    double fc = 0.0;
    double epsc0 = 0.0;
    double fcu = 0.0;
    double epscu = 0.0;
    double lambda = 0.0;
    double ft = 0.0;
    double Ets = 0.0;
};

#endif
