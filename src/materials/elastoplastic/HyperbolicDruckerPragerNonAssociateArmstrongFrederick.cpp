/*
 * Builds the non-associated model with an Armstrong-Frederick back stress: the friction angle sets
 * the yield slope and the dilatancy angle the flow slope, both converted by the same function
 * before the constructor sees them.
 */
#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerModels.h"
#include "materials/elastoplastic/PlasticConstants.h"

#include <string>

VESK_REGISTER(NDMaterialLT, HyperbolicDruckerPragerNonAssociateArmstrongFrederick, 5015);

// Matches the extern declaration in the header argument for argument; other sources take the
// template's members from here.
template class VESK_HDP_TEMPLATE(HyperbolicDruckerPragerNonAssociate_PF, AFAlpha,
                                 HyperbolicDruckerPragerNonAssociateArmstrongFrederick);

using namespace hyperbolic_drucker_prager_models;

// The statement gives the friction and dilatancy angles (radians) and the
// cohesion; the material takes their slopes and the cohesion term.
VESK_STATEMENT(NDMaterialLT, HyperbolicDruckerPragerNonAssociateArmstrongFrederick,
               [](int number, double rho, double E, double nu, double friction_angle, double cohesion,
                  double rounded_distance, double dilatancy_angle, double ha, double cr,
                  double isotropic_hardening_rate, double p0) -> statement_maker::Made<NDMaterialLT> {
                   // The dilatancy angle becomes a slope and joins the front of the constants
                   // passed on, ahead of ha. Friction 30 and dilatancy 10 degrees reach the
                   // constructor as k0 = 0.480 and dilatancy_slope = 0.173.
                   return fromStatementWithDilatancy<HyperbolicDruckerPragerNonAssociateArmstrongFrederick>(
                       number, rho, E, nu, friction_angle, cohesion, rounded_distance, dilatancy_angle,
                       ha, cr, isotropic_hardening_rate, p0);
               });

// k0 goes to two components, the flow and the hardening variable K, and both have to start from
// the same slope.
HyperbolicDruckerPragerNonAssociateArmstrongFrederick::HyperbolicDruckerPragerNonAssociateArmstrongFrederick(
    int tag, double rho, double E, double nu, double k0, double cohesion_term, double rounded_distance,
    double dilatancy_slope, double ha, double cr, double H_k, double p0, const IntegrationSettings& settings)
    : HyperbolicDruckerPragerModel(
          tag, rho, p0, HyperbolicDruckerPrager_YF<AFAlpha, K>(cohesion_term, rounded_distance),
          NoTensionLinearIsotropic3D_EL(E, nu),
          HyperbolicDruckerPragerNonAssociate_PF<AFAlpha, K>(rounded_distance, k0, dilatancy_slope),
          AFVariables(AFAlpha(ha, cr), K(H_k, k0)), settings) {
    checkHardening(ha, H_k);
}

// One zero for the tag and each constant; a constant added to the main constructor needs one here
// too.
HyperbolicDruckerPragerNonAssociateArmstrongFrederick::HyperbolicDruckerPragerNonAssociateArmstrongFrederick()
    : HyperbolicDruckerPragerNonAssociateArmstrongFrederick(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) {}
