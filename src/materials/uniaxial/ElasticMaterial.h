#ifndef VESK_MATERIALS_UNIAXIAL_ELASTICMATERIAL_H
#define VESK_MATERIALS_UNIAXIAL_ELASTICMATERIAL_H

#include "materials/uniaxial/UniaxialLaw.h"

namespace uniaxial {
struct ElasticState {
    double strain = 0.0;
    double strainRate = 0.0;
};
}  // namespace uniaxial

// Linear elastic with a viscous term: stress = E strain + eta strainRate, E
// being Epos for a strain of 0 or more and Eneg below. The strain-energy and
// input-work increments of a step are computed when it is committed.
class ElasticMaterial : public uniaxial::UniaxialLaw<ElasticMaterial, uniaxial::ElasticState> {
public:
    static const int classTag;
    static constexpr bool staysElastic = true;  // a linear elastic law, of one modulus or of one each way
    static constexpr bool copyStartsVirgin = false;
    static constexpr bool countsEnergy = true;
    static constexpr const char* sendFailure = "ElasticMaterial::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure = "ElasticMaterial::receiveSelf() - failed to receive data\n";

    ElasticMaterial(int tag, double E, double eta);
    ElasticMaterial(int tag, double Epos, double eta, double Eneg);
    ElasticMaterial();

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    int setTrial(double strain, double& stress, double& tangent, double strainRate = 0.0) override;
    double getStrainRate() override { return trial.strainRate; }
    double getStress() override { return stressAt(trial); }
    // At exactly zero strain the larger modulus (setTrial answers Epos there).
    double getTangent() override;
    double getInitialTangent() override { return Epos > Eneg ? Epos : Eneg; }
    double getDampTangent() override { return eta; }
    // 1/2 E e^2 at the modulus of the strain's sign (the viscous stress
    // stores nothing).
    double getStoredEnergyDensity() override { return 0.5 * modulusAt(trial.strain) * trial.strain * trial.strain; }
    bool isLinearElastic() const override { return Epos == Eneg; }
    void Print(std::ostream& s, int flag = 0) override;

    uniaxial::ElasticState virgin() const { return {}; }
    void record(RecordIO& r) {
        r.doubles(Wrap::no, r.tag(*this), Epos, Eneg, eta, committed.strain, committed.strainRate);
    }
    void beforeCommit();
    void receiveFailed();

private:
    double modulusAt(double strain) const { return strain >= 0.0 ? Epos : Eneg; }
    double stressAt(const uniaxial::ElasticState& s) const { return s.strain * modulusAt(s.strain) + eta * s.strainRate; }

    double Epos = 0.0;
    double Eneg = 0.0;
    double eta = 0.0;
};

#endif
