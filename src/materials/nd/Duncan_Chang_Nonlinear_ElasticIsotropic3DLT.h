#ifndef VESK_MATERIALS_ND_DUNCAN_CHANG_NONLINEAR_ELASTICISOTROPIC3DLT_H
#define VESK_MATERIALS_ND_DUNCAN_CHANG_NONLINEAR_ELASTICISOTROPIC3DLT_H

#include "materials/nd/ElasticMaterialLT.h"

// Isotropic elastic material whose Young's modulus follows the confinement:
// before each strain increment the minor principal stress sigma3 of the trial
// stress held (tension positive, so the most compressive) sets
// E = K pa (|sigma3| / pa)^n; Poisson's ratio stays constant. The update is
// explicit: one evaluation per increment. While sigma3 is not a number (a
// zero or hydrostatic stress) the modulus keeps its value, so a fresh object
// starts with the initial modulus. The modulus is not part of the committed
// state: commit and revert leave it as the last trial made it; a revert to
// the start sets it back to the modulus the material started with. Restart
// constants: rho, the current modulus, nu, K, pa, n and the start modulus
// (a record written before the start modulus was kept holds the first six:
// the material read from it starts from the current modulus).
class Duncan_Chang_Nonlinear_ElasticIsotropic3DLT : public ElasticMaterialLT {
public:
    static const int classTag;

    Duncan_Chang_Nonlinear_ElasticIsotropic3DLT(int tag, double rho, double E0, double nu, double K, double pa,
                                                double n,
                                                const IntegrationSettings& settings = IntegrationSettings::processDefault());
    Duncan_Chang_Nonlinear_ElasticIsotropic3DLT();

    int getObjectSize() override;
    void Print(std::ostream& s, int flag = 0) override;
    const char* getType() const override { return "Nonlinear_Elastic_Duncan_Chang_Isotropic_3D"; }

    double getRho() const override { return rho; }
    double getE() const { return E; }
    double getv() const { return nu; }
    double getDCC_K() const { return K; }
    double getDCC_Pa() const { return pa; }
    double getDCC_n() const { return n; }

    // A copy starts from the current modulus, and goes back to the modulus
    // this one started with.
    NDMaterialLT* getCopy() const override;
    int revertToStart() override;

    int internalVariableCount() const override { return 1; }
    InternalVariableView internalVariable(int index) const override;

    // Invariants of a 3x3 stress as stored (no symmetry assumed), the Lode
    // angle in [0, pi/3] and the minor principal stress.
    static double getI1(const DTensor2& stress);
    static double getI2(const DTensor2& stress);
    static double getI3(const DTensor2& stress);
    static double getTheta(const DTensor2& stress);
    static double getSigma3(const DTensor2& stress);

private:
    void computeTangent() override;
    void prepareIncrement(const DTensor2& stressBefore) override;
    std::vector<double> restartConstants() const override { return {rho, E, nu, K, pa, n, startE}; }
    void setRestartConstants(const std::vector<double>& c) override;
    int restartConstantCount() const override { return 7; }
    int olderRestartConstantCount() const override { return 6; }

    double rho = 0.0;
    double E = 0.0;  // the current modulus
    double startE = 0.0;  // the modulus the material started with
    double nu = 0.0;
    double K = 0.0;
    double pa = 0.0;
    double n = 0.0;
};

#endif
