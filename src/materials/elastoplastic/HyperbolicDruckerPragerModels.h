#ifndef VESK_MATERIALS_ELASTOPLASTIC_HYPERBOLICDRUCKERPRAGERMODELS_H
#define VESK_MATERIALS_ELASTOPLASTIC_HYPERBOLICDRUCKERPRAGERMODELS_H

// The template models on the hyperbolic Drucker-Prager surface
// sqrt(X:X / 2 + a^2 k^2) = k p + c (HyperbolicDruckerPrager.h), each the
// template material over its components:
//
//   class tag  model                                                flow            back stress
//   5012  HyperbolicDruckerPragerLinearHardening                associated      linear (H_alpha)
//   5013  HyperbolicDruckerPragerArmstrongFrederick             associated      Armstrong-Frederick (ha, cr)
//   5014  HyperbolicDruckerPragerNonAssociateLinearHardening    non-associated  linear
//   5015  HyperbolicDruckerPragerNonAssociateArmstrongFrederick non-associated  Armstrong-Frederick
//
// All four have the no-tension linear elasticity (E, nu; a tenth of the
// stiffness under a tensile mean stress), a friction slope k that starts at
// k0 and hardens linearly (H_k), the cohesion term c and the rounding length
// a. The material commands derive k0 = 3 tan(phi) / sqrt(9 + 12 tan^2 phi),
// c = 3 cohesion / sqrt(9 + 12 tan^2 phi) and the dilatancy slope
// 3 tan(psi) / sqrt(9 + 12 tan^2 psi) from the friction angle phi and the
// dilatancy angle psi. p0 is the initial mean pressure (positive in
// compression). The surface carries tension up to its vertex, so the
// explicit methods have no tension branch; the energy split is that of the
// Drucker-Prager cone (DruckerPragerTemplate.h). The restart broker builds
// each from its class tag; the records hold the constants of the yield
// function and of the flow as well.

#include <tuple>

#include "domain/StatementMaker.h"
#include "materials/elastoplastic/DruckerPragerModels.h"
#include "materials/elastoplastic/HyperbolicDruckerPrager.h"
#include "materials/elastoplastic/PlasticConstants.h"
#include "materials/nd/ElasticLaws.h"

// The variables of the Drucker-Prager models, and the constants the material
// commands derive from an angle (radians): 3 tan(angle) / sqrt(9 + 12 tan^2(angle)),
// and from a cohesion c with the friction angle: 3 c / sqrt(9 + 12 tan^2(phi)).
namespace hyperbolic_drucker_prager_models {
using namespace drucker_prager_models;
double slopeOfAngle(double angle);
double cohesionTerm(double friction_angle, double cohesion);

// What the statement of a model M makes (each model's registration file
// enters it by VESK_STATEMENT): from the mass density, E, nu, the friction
// angle, the cohesion, the rounding length and the model's other constants
// (in its constructor's order, the initial pressure last), the material,
// once the surface has a strength and the start is inside it (rules of
// three constants; each constant's own range is its command's, from
// commands/parameter_range_table.cpp).
template <class M, class... Rest>
statement_maker::Made<NDMaterialLT> madeOnCone(int number, double rho, double E, double nu, double friction_angle,
                                               double cohesion, double rounded_distance, Rest... rest) {
    const double p0 = std::get<sizeof...(Rest) - 1>(std::tuple<Rest...>(rest...));
    ParameterChecks checks;
    return elastic_laws::isotropicMadeChecked<M>(hyperbolicConeChecks(checks, friction_angle, cohesion, p0), number,
                                                 rho, E, nu, slopeOfAngle(friction_angle),
                                                 cohesionTerm(friction_angle, cohesion), rounded_distance, rest...);
}

// The statement of an associated model.
template <class M, class... Rest>
statement_maker::Made<NDMaterialLT> fromStatement(int number, double rho, double E, double nu, double friction_angle,
                                                  double cohesion, double rounded_distance, Rest... rest) {
    return madeOnCone<M>(number, rho, E, nu, friction_angle, cohesion, rounded_distance, rest...);
}

// The same for the non-associated models, whose statements give the
// dilatancy angle (radians) after the rounding length; the material takes
// its slope.
template <class M, class... Rest>
statement_maker::Made<NDMaterialLT> fromStatementWithDilatancy(int number, double rho, double E, double nu,
                                                               double friction_angle, double cohesion,
                                                               double rounded_distance, double dilatancy_angle,
                                                               Rest... rest) {
    return madeOnCone<M>(number, rho, E, nu, friction_angle, cohesion, rounded_distance,
                         slopeOfAngle(dilatancy_angle), rest...);
}
}  // namespace hyperbolic_drucker_prager_models

class HyperbolicDruckerPragerLinearHardening;
class HyperbolicDruckerPragerArmstrongFrederick;
class HyperbolicDruckerPragerNonAssociateLinearHardening;
class HyperbolicDruckerPragerNonAssociateArmstrongFrederick;

#define VESK_HDP_TEMPLATE(PF, ALPHA, MODEL)                                                                       \
    ClassicElastoplasticMaterial<                                                                                 \
        NoTensionLinearIsotropic3D_EL,                                                                            \
        HyperbolicDruckerPrager_YF<hyperbolic_drucker_prager_models::ALPHA, hyperbolic_drucker_prager_models::K>, \
        PF<hyperbolic_drucker_prager_models::ALPHA, hyperbolic_drucker_prager_models::K>,                         \
        MaterialInternalVariables<hyperbolic_drucker_prager_models::ALPHA, hyperbolic_drucker_prager_models::K>,  \
        MODEL>
#define VESK_HDP_MODELS(X)                                                                                     \
    X(HyperbolicDruckerPrager_PF, LinearAlpha, HyperbolicDruckerPragerLinearHardening)                         \
    X(HyperbolicDruckerPrager_PF, AFAlpha, HyperbolicDruckerPragerArmstrongFrederick)                          \
    X(HyperbolicDruckerPragerNonAssociate_PF, LinearAlpha, HyperbolicDruckerPragerNonAssociateLinearHardening) \
    X(HyperbolicDruckerPragerNonAssociate_PF, AFAlpha, HyperbolicDruckerPragerNonAssociateArmstrongFrederick)

// Each model's template material is instantiated once, in its own source.
#define VESK_HDP_EXTERN(PF, ALPHA, MODEL) extern template class VESK_HDP_TEMPLATE(PF, ALPHA, MODEL);
VESK_HDP_MODELS(VESK_HDP_EXTERN)
#undef VESK_HDP_EXTERN

// What the four models share beyond the Drucker-Prager family: the explicit
// methods without the cone's tension branch (the return to the apex of a
// cone with no rounding instead), and the printout.
template <template <class, class> class PF, class Alpha, class Model>
class HyperbolicDruckerPragerModel
    : public DruckerPragerTemplate<
          NoTensionLinearIsotropic3D_EL, HyperbolicDruckerPrager_YF<Alpha, hyperbolic_drucker_prager_models::K>,
          PF<Alpha, hyperbolic_drucker_prager_models::K>,
          MaterialInternalVariables<Alpha, hyperbolic_drucker_prager_models::K>, Model> {
    using Base = DruckerPragerTemplate<
        NoTensionLinearIsotropic3D_EL, HyperbolicDruckerPrager_YF<Alpha, hyperbolic_drucker_prager_models::K>,
        PF<Alpha, hyperbolic_drucker_prager_models::K>,
        MaterialInternalVariables<Alpha, hyperbolic_drucker_prager_models::K>, Model>;

public:
    using Base::Base;

    // A sharp cone (no rounding) returns to its apex a stress that has no
    // return on it.
    static const elastoplastic::ReturnMappingPolicy& integrationPolicy() {
        static const elastoplastic::ReturnMappingPolicy policy = [] {
            elastoplastic::ReturnMappingPolicy p;
            p.apexReturn = true;
            return p;
        }();
        return policy;
    }

    // The class name, then "\ttag: " and the tag.
    void Print(std::ostream& s, int = 0) override {
        s << Model::className << "\n" << "\ttag: " << this->getTag() << "\n";
    }
};

// Associated flow, linear kinematic and isotropic hardening.
class HyperbolicDruckerPragerLinearHardening
    : public HyperbolicDruckerPragerModel<HyperbolicDruckerPrager_PF, hyperbolic_drucker_prager_models::LinearAlpha,
                                          HyperbolicDruckerPragerLinearHardening> {
public:
    static const int classTag;
    static constexpr const char* className = "HyperbolicDruckerPragerLinearHardening";
    HyperbolicDruckerPragerLinearHardening(int tag, double rho, double E, double nu, double k0, double cohesion_term,
                                           double rounded_distance, double H_alpha, double H_k, double p0,
                                           const IntegrationSettings& settings = IntegrationSettings::processDefault());
    HyperbolicDruckerPragerLinearHardening();
};

// Associated flow, Armstrong-Frederick back stress (ha / 100000 Pa, cr), linear isotropic hardening.
class HyperbolicDruckerPragerArmstrongFrederick
    : public HyperbolicDruckerPragerModel<HyperbolicDruckerPrager_PF, hyperbolic_drucker_prager_models::AFAlpha,
                                          HyperbolicDruckerPragerArmstrongFrederick> {
public:
    static const int classTag;
    static constexpr const char* className = "HyperbolicDruckerPragerArmstrongFrederick";
    HyperbolicDruckerPragerArmstrongFrederick(int tag, double rho, double E, double nu, double k0,
                                              double cohesion_term, double rounded_distance, double ha, double cr,
                                              double H_k, double p0,
                                              const IntegrationSettings& settings =
                                                  IntegrationSettings::processDefault());
    HyperbolicDruckerPragerArmstrongFrederick();
};

// Non-associated flow (dilatancy slope), linear kinematic and isotropic hardening.
class HyperbolicDruckerPragerNonAssociateLinearHardening
    : public HyperbolicDruckerPragerModel<HyperbolicDruckerPragerNonAssociate_PF,
                                          hyperbolic_drucker_prager_models::LinearAlpha,
                                          HyperbolicDruckerPragerNonAssociateLinearHardening> {
public:
    static const int classTag;
    static constexpr const char* className = "HyperbolicDruckerPragerNonAssociateLinearHardening";
    HyperbolicDruckerPragerNonAssociateLinearHardening(int tag, double rho, double E, double nu, double k0,
                                                       double cohesion_term, double rounded_distance,
                                                       double dilatancy_slope, double H_alpha, double H_k, double p0,
                                                       const IntegrationSettings& settings =
                                                           IntegrationSettings::processDefault());
    HyperbolicDruckerPragerNonAssociateLinearHardening();
};

// Non-associated flow (dilatancy slope), Armstrong-Frederick back stress, linear isotropic hardening.
class HyperbolicDruckerPragerNonAssociateArmstrongFrederick
    : public HyperbolicDruckerPragerModel<HyperbolicDruckerPragerNonAssociate_PF,
                                          hyperbolic_drucker_prager_models::AFAlpha,
                                          HyperbolicDruckerPragerNonAssociateArmstrongFrederick> {
public:
    static const int classTag;
    static constexpr const char* className = "HyperbolicDruckerPragerNonAssociateArmstrongFrederick";
    HyperbolicDruckerPragerNonAssociateArmstrongFrederick(int tag, double rho, double E, double nu, double k0,
                                                          double cohesion_term, double rounded_distance,
                                                          double dilatancy_slope, double ha, double cr, double H_k,
                                                          double p0,
                                                          const IntegrationSettings& settings =
                                                              IntegrationSettings::processDefault());
    HyperbolicDruckerPragerNonAssociateArmstrongFrederick();
};

#endif
