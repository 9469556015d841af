/*
 * Assembles a Drucker-Prager material from ready components: Duncan-Chang elasticity, a yield
 * surface, its associated flow, a back stress and a scalar opening. The base template does the
 * stress integration with these parts, and the class adds the names, labels and constructors that
 * the base is parameterized on. Yield function and flow read the back stress and the opening from
 * the same set of variables, so both have to be given the same two variable types. Eleven
 * constants in a fixed order describe a material.
 */
#ifndef VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERASSOCIATEARMSTRONGFREDERICKDUNCANCHANGINDEPENDENT_H
#define VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERASSOCIATEARMSTRONGFREDERICKDUNCANCHANGINDEPENDENT_H

#include "materials/elastoplastic/ArmstrongFrederick_EV.h"
#include "materials/elastoplastic/ClassicElastoplasticMaterialIndependent.h"
#include "materials/elastoplastic/DruckerPrager.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/PressureDependentElasticity.h"

// Declared ahead because the base takes the derived class as a template argument before that class
// is defined.
class DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent;

using DruckerPragerAssociateArmstrongFrederickDuncanChangIndependentBase = ClassicElastoplasticMaterialIndependent<
    DuncanChang_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPrager_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV,
    DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent, 11>;

// Keeps including sources from generating these templates themselves; the matching definitions are
// in the class's source file. A change to a component type has to be made in the alias above, here
// and in those definitions, or the link fails for want of the new combination.
extern template class ClassicElastoplasticMaterial<
    DuncanChang_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPrager_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    MaterialInternalVariables<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent>;
extern template class ClassicElastoplasticMaterialIndependent<
    DuncanChang_EL, DruckerPrager_YF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    DruckerPrager_PF<AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV>,
    AtmosphericArmstrongFrederickTensor_EV, LinearHardeningScalar_EV,
    DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent, 11>;

// The associative Drucker-Prager model with an Armstrong-Frederick back
// stress of DruckerPragerAssociateArmstrongFrederickIndependent on
// Duncan-Chang elasticity: Young's modulus K pa (|sigma3| / pa)^n from the
// most compressive principal stress sigma3, bounded above by sigma3_max, and
// a constant Poisson's ratio. It reports no energy increments.
class DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent
    : public DruckerPragerAssociateArmstrongFrederickDuncanChangIndependentBase {
public:
    // Has no value here, so it needs a definition in a source file; the class is registered there
    // under 4014.
    static const int classTag;
    static constexpr const char* className = "DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent";
    // The order is that of the Parameters list: label i names constant i, so
    // "_DuncanChang_sigma3_max" is p[4] and "_DuncanChang_nu" is p[5]. The number of labels equals
    // the base's last template argument, 11.
    static constexpr Labels labels = {"_rho",
                                      "_DuncanChang_K",
                                      "_DuncanChang_pa",
                                      "_DuncanChang_n",
                                      "_DuncanChang_sigma3_max",
                                      "_DuncanChang_nu",
                                      "_k0",
                                      "_ha",
                                      "_cr",
                                      "_H_iso",
                                      "_p0"};
    // A compile-time constant, so the choice holds for the type and cannot vary between materials.
    static constexpr bool reportsEnergy = false;

    // The default settings are fetched anew at each call that omits them, not once at program
    // start.
    DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent(
        int tag, double rho, double DuncanChang_K, double DuncanChang_pa, double DuncanChang_n,
        double DuncanChang_sigma3_max, double DuncanChang_nu, double k0, double ha, double cr, double H_iso, double p0,
        const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // Takes the constants already in label order; the other two constructors delegate to this one,
    // so it alone maps constants to components.
    DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent(
        int tag, const Parameters& p, const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent();
};

#endif
