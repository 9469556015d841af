#ifndef VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERMODELS_H
#define VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERMODELS_H

// The template models on the Drucker-Prager cone f = |s - p alpha| - c k p
// (DruckerPrager.h). Each is the template material over its components:
//
//   class tag  model                                        elasticity        flow            back stress
//   5001  DruckerPragerLinearHardening                 no-tension linear  associated      linear
//   5003  DruckerPragerVonMisesLinearHardening         no-tension linear  deviatoric      linear
//   5004  DruckerPragerArmstrongFrederickLE            no-tension linear  associated      Armstrong-Frederick
//   5005  DruckerPragerNonAssociateLinearHardening     no-tension linear  non-associated  linear
//   5006  DruckerPragerNonAssociateArmstrongFrederick  no-tension linear  non-associated  Armstrong-Frederick
//   5010  DruckerPragerArmstrongFrederickNE            Duncan-Chang       associated      Armstrong-Frederick
//
// and every one has an opening k that hardens linearly (modulus H_k from k0).
// The no-tension elasticity (E, nu) keeps one tenth of its stiffness under a
// tensile mean stress; the Armstrong-Frederick back stress moves at
// (2/3)(ha / 100000) dev(m) - cr |dev m| alpha per unit plastic multiplier.
// p0 is the initial mean pressure (positive in compression): the material
// starts at the stress -p0 times the identity. The restart broker builds each
// from its class tag; the non-associated flows keep (xi, kd) in their record.
// Each has the tension treatment of DruckerPragerTemplate.h that no
// integration calls, of the kind its class declares: 5001 softens the
// shear stiffness, 5003 scales the stiffness, the others also give the
// plastic strain the increment and the back stress zero.

#include "materials/elastoplastic/DruckerPragerTemplate.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"
#include "materials/elastoplastic/PressureDependentElasticity.h"

namespace drucker_prager_models {
using LinearAlpha = LinearHardeningTensor_EV;
using AFAlpha = DPArmstrongFrederickTensor_EV;
using K = LinearHardeningScalar_EV;
using LinearVariables = MaterialInternalVariables<LinearAlpha, K>;
using AFVariables = MaterialInternalVariables<AFAlpha, K>;
}  // namespace drucker_prager_models

class DruckerPragerLinearHardening;
class DruckerPragerVonMisesLinearHardening;
class DruckerPragerArmstrongFrederickLE;
class DruckerPragerNonAssociateLinearHardening;
class DruckerPragerNonAssociateArmstrongFrederick;
class DruckerPragerArmstrongFrederickNE;

#define VESK_DP_TEMPLATE(EL, PF, ALPHA, MODEL)                                                                      \
    ClassicElastoplasticMaterial<EL, DruckerPrager_YF<drucker_prager_models::ALPHA, drucker_prager_models::K>,      \
                                 PF<drucker_prager_models::ALPHA, drucker_prager_models::K>,                        \
                                 MaterialInternalVariables<drucker_prager_models::ALPHA, drucker_prager_models::K>, \
                                 MODEL>
#define VESK_DP_MODELS(X)                                                                                           \
    X(NoTensionLinearIsotropic3D_EL, DruckerPrager_PF, LinearAlpha, DruckerPragerLinearHardening)                   \
    X(NoTensionLinearIsotropic3D_EL, DruckerPragerDeviatoric_PF, LinearAlpha, DruckerPragerVonMisesLinearHardening) \
    X(NoTensionLinearIsotropic3D_EL, DruckerPrager_PF, AFAlpha, DruckerPragerArmstrongFrederickLE)                  \
    X(NoTensionLinearIsotropic3D_EL, DruckerPragerNonAssociate_PF, LinearAlpha,                                     \
      DruckerPragerNonAssociateLinearHardening)                                                                     \
    X(NoTensionLinearIsotropic3D_EL, DruckerPragerNonAssociate_PF, AFAlpha,                                         \
      DruckerPragerNonAssociateArmstrongFrederick)                                                                  \
    X(DuncanChang_EL, DruckerPrager_PF, AFAlpha, DruckerPragerArmstrongFrederickNE)

// Each model's template material is instantiated once, in its own source.
#define VESK_DP_EXTERN(EL, PF, ALPHA, MODEL) extern template class VESK_DP_TEMPLATE(EL, PF, ALPHA, MODEL);
VESK_DP_MODELS(VESK_DP_EXTERN)
#undef VESK_DP_EXTERN

template <class EL, template <class, class> class PF, class Alpha, class Model>
using DruckerPragerModel =
    DruckerPragerTemplate<EL, DruckerPrager_YF<Alpha, drucker_prager_models::K>, PF<Alpha, drucker_prager_models::K>,
                          MaterialInternalVariables<Alpha, drucker_prager_models::K>, Model>;

// Associated flow, linear kinematic and isotropic hardening.
class DruckerPragerLinearHardening
    : public DruckerPragerModel<NoTensionLinearIsotropic3D_EL, DruckerPrager_PF, drucker_prager_models::LinearAlpha,
                                DruckerPragerLinearHardening> {
public:
    static const int classTag;
    static constexpr TensionTreatment tensionTreatment = TensionTreatment::ShearSoftened;
    DruckerPragerLinearHardening(int tag, double k0, double H_alpha, double H_k, double E, double nu, double rho,
                                 double p0,
                                 const IntegrationSettings& settings = IntegrationSettings::processDefault());
    DruckerPragerLinearHardening();
    void Print(std::ostream& s, int flag = 0) override;
};

// The cone with a deviatoric (von Mises) flow: plastic flow without volume change.
class DruckerPragerVonMisesLinearHardening
    : public DruckerPragerModel<NoTensionLinearIsotropic3D_EL, DruckerPragerDeviatoric_PF,
                                drucker_prager_models::LinearAlpha, DruckerPragerVonMisesLinearHardening> {
public:
    static const int classTag;
    static constexpr TensionTreatment tensionTreatment = TensionTreatment::Scaled;
    DruckerPragerVonMisesLinearHardening(int tag, double k0, double H_alpha, double H_k, double E, double nu,
                                         double rho, double p0,
                                         const IntegrationSettings& settings = IntegrationSettings::processDefault());
    DruckerPragerVonMisesLinearHardening();
    void Print(std::ostream& s, int flag = 0) override;
};

// Associated flow, Armstrong-Frederick back stress (ha, cr), linear elasticity.
class DruckerPragerArmstrongFrederickLE
    : public DruckerPragerModel<NoTensionLinearIsotropic3D_EL, DruckerPrager_PF, drucker_prager_models::AFAlpha,
                                DruckerPragerArmstrongFrederickLE> {
public:
    static const int classTag;
    static constexpr TensionTreatment tensionTreatment = TensionTreatment::ShearSoftenedFlowed;
    DruckerPragerArmstrongFrederickLE(int tag, double k0, double ha, double cr, double H_k, double E, double nu,
                                      double rho, double p0,
                                      const IntegrationSettings& settings = IntegrationSettings::processDefault());
    DruckerPragerArmstrongFrederickLE();
    void Print(std::ostream& s, int flag = 0) override;
};

// Non-associated flow (xi, kd), linear kinematic and isotropic hardening.
class DruckerPragerNonAssociateLinearHardening
    : public DruckerPragerModel<NoTensionLinearIsotropic3D_EL, DruckerPragerNonAssociate_PF,
                                drucker_prager_models::LinearAlpha, DruckerPragerNonAssociateLinearHardening> {
public:
    static const int classTag;
    static constexpr TensionTreatment tensionTreatment = TensionTreatment::ShearSoftenedFlowed;
    DruckerPragerNonAssociateLinearHardening(int tag, double k0, double H_alpha, double H_k, double E, double nu,
                                             double rho, double p0, double xi, double kd,
                                             const IntegrationSettings& settings =
                                                 IntegrationSettings::processDefault());
    DruckerPragerNonAssociateLinearHardening();
};

// Non-associated flow (xi, kd), Armstrong-Frederick back stress (ha, cr).
class DruckerPragerNonAssociateArmstrongFrederick
    : public DruckerPragerModel<NoTensionLinearIsotropic3D_EL, DruckerPragerNonAssociate_PF,
                                drucker_prager_models::AFAlpha, DruckerPragerNonAssociateArmstrongFrederick> {
public:
    static const int classTag;
    static constexpr TensionTreatment tensionTreatment = TensionTreatment::ShearSoftenedFlowed;
    DruckerPragerNonAssociateArmstrongFrederick(int tag, double k0, double ha, double cr, double H, double E,
                                                double nu, double rho, double p0, double xi, double kd,
                                                const IntegrationSettings& settings =
                                                    IntegrationSettings::processDefault());
    DruckerPragerNonAssociateArmstrongFrederick();
};

// Associated flow, Armstrong-Frederick back stress, Duncan-Chang elasticity:
// E = K pa (|c| / pa)^n with c the smaller of s3 and sigma3_max, s3 the most
// compressive principal stress.
class DruckerPragerArmstrongFrederickNE
    : public DruckerPragerModel<DuncanChang_EL, DruckerPrager_PF, drucker_prager_models::AFAlpha,
                                DruckerPragerArmstrongFrederickNE> {
public:
    static const int classTag;
    static constexpr TensionTreatment tensionTreatment = TensionTreatment::ShearSoftenedFlowed;
    DruckerPragerArmstrongFrederickNE(int tag, double k0, double ha, double cr, double H, double K, double pa,
                                      double n, double sigma3_max, double nu, double rho, double p0,
                                      const IntegrationSettings& settings = IntegrationSettings::processDefault());
    DruckerPragerArmstrongFrederickNE();
    void Print(std::ostream& s, int flag = 0) override;
};

#endif
