#ifndef VESK_MATERIALS_PLANESTRESS_PLASTICDAMAGECONCRETEPLANESTRESS_H
#define VESK_MATERIALS_PLANESTRESS_PLASTICDAMAGECONCRETEPLANESTRESS_H

#include "domain/RecordIO.h"
#include "materials/planestress/PlaneStressMaterial.h"

// Plane-stress concrete with plastic strain and two scalar damages. The
// effective stress D0 (eps - eps_p) is split at its principal directions
// into tensile and compressive parts; the tensile part is degraded by the
// damage dp, the compressive one by dn. Each grows with its equivalent
// stress past a threshold: tau+ = sqrt(s1+^2 + s2+^2 - 2 nu s1+ s2+) past
// rp (ft at first), tau- = sqrt(3) (alpha sigma_oct + tau_oct) of the
// compressive parts past rn (r0n at first). While the compressive surface
// is loaded and the strain increment points outwards (lambda > 0), plastic
// strain grows along the effective stress and the effective stress shrinks
// by the factor A = 1 - E beta lambda / |sigma|.
//
// The update is explicit, one pass from the committed state: repeated
// trials within a step replace each other. The tangent is the derivative
// of the nominal stress through the principal split, the plastic scaling
// and the damage laws, plus 1e-12 D0. Every work array is of fixed size.
class PlasticDamageConcretePlaneStress : public Recorded<PlasticDamageConcretePlaneStress, PlaneStressMaterial> {
public:
    static const int classTag;

    PlasticDamageConcretePlaneStress(int tag, double E, double nu, double ft, double fc, double beta, double Ap,
                                     double An, double Bn);
    // All zero: for the object broker, which lets it read its record.
    PlasticDamageConcretePlaneStress();

    void Print(std::ostream& s, int flag = 0) override;

    int setTrialStrain(const Vector& strain) override;
    int setTrialStrain(const Vector& strain, const Vector& rate) override;
    int setTrialStrainIncr(const Vector& increment) override;
    int setTrialStrainIncr(const Vector& increment, const Vector& rate) override;
    const Matrix& getTangent() override { return tangent; }
    const Matrix& getInitialTangent() override { return initialTangent; }
    const Vector& getStress() override { return stressV; }
    const Vector& getStrain() override { return strainV; }

    int commitState() override;
    int revertToLastCommit() override;
    // The initial state of a new material.
    int revertToStart() override;
    // A new material from the constants: the initial state, not this one's.
    NDMaterial* getCopy() override;
    using PlaneStressMaterial::getCopy;
    const char* getType() const override { return "PlaneStress2d"; }
    int getOrder() const override { return 6; }

    // The committed (dp, dn).
    const Vector& getDamageIndices() override;
    double getEnergyDensity_SE_Incr() override { return SE; }
    double getEnergyDensity_PF_Incr() override { return PF; }
    double getEnergyDensity_PD_Incr() override { return PD; }
    double getEnergyDensity_IW_Incr() override { return IW; }

    // One Vector of 22: the eight constants, then the committed stress,
    // strain, plastic strain, reserved value, rn, rp, dp and dn.
    void record(RecordIO& r);
    void afterReceive();
    static constexpr const char* sendFailure = "PlasticDamageConcretePlaneStress::sendSelf -- could not send Vector\n";
    // (sic: the reader has always said so)
    static constexpr const char* receiveFailure =
        "PlasticDamageConcretePlaneStress::sendSelf -- could not send Vector\n";

    // The largest damage: 1 - d stays positive.
    static constexpr double maxDamage = 0.99999999999999;

private:
    // The fourteen values kept as a trial and a committed copy.
    struct State {
        double sig[3] = {0.0, 0.0, 0.0};
        double eps[3] = {0.0, 0.0, 0.0};
        double epsp[3] = {0.0, 0.0, 0.0};
        double reserved = 0.0;
        double rn = 0.0, rp = 0.0, dp = 0.0, dn = 0.0;
    };

    // What one stress update hands to the tangent.
    struct Update;

    // D0, C0, alpha and r0n from the constants.
    void derive();
    void initialState();
    void formTangent(const Update& u);

    double E = 0.0, nu = 0.0, ft = 0.0, fc = 0.0, beta = 0.0, Ap = 0.0, An = 0.0, Bn = 0.0;
    // Derived from the constants: elastic stiffness and compliance, the
    // compressive surface's alpha = sqrt(2) (1.16 fc - fc) / (2 1.16 fc - fc)
    // and its initial threshold r0n = (alpha + sqrt(2)) fc / sqrt(3).
    double D0[3][3] = {}, C0[3][3] = {};
    double alpha = 0.0, r0n = 0.0;
    State trial, committed;
    double deps[3] = {0.0, 0.0, 0.0};
    Vector stressV{3}, strainV{3}, committedStressV{3}, committedStrainV{3};
    Vector damageIndices{2};  // what getDamageIndices answers in
    Matrix tangent{3, 3}, initialTangent{3, 3}, committedTangent{3, 3};
    double SE = 0.0, PF = 0.0, PD = 0.0, IW = 0.0;
};

#endif
