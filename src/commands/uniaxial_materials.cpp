#include "commands/uniaxial_materials.h"

#include <iostream>
#include <memory>

#include "domain/ParameterChecks.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "materials/uniaxial/Concrete02.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "materials/uniaxial/Steel02.h"
#include "stochastic/StochasticArmstrongFrederickUniaxialMaterial.h"
#include "stochastic/StochasticElasticUniaxialMaterial.h"

namespace {

using Checks = ParameterChecks;

// Hands a new material to the model; a taken number leaves the material
// stored earlier in place and frees the new one.
template <class M>
int addUniaxial(const char* label, std::unique_ptr<M> material) {
    if (theDomain.addUniaxialMaterial(*material) != 0) {
        std::cerr << "Error: (" << label << ") Material " << material->getTag() << " could not be added to the domain "
                  << std::endl;
        return -1;
    }
    material.release();
    return 0;
}

// The stochastic materials look their random variables and tables up when
// they are built; one that misses any of them is refused (the Domain's
// message or the material's own said what is missing).
template <class M>
int addStochastic(const char* label, const char* head, const char* tail, std::unique_ptr<M> material) {
    const int number = material->getTag();
    if (!material->isUsable()) {
        std::cerr << "Error: (" << label << ") Material # " << number
                  << " is not created: its random variables or triple product data are missing" << std::endl;
        return -1;
    }
    if (theDomain.addUniaxialMaterial(*material) != 0) {
        std::cerr << "Error: (" << head << ") Material # " << number << tail << std::endl;
        return -1;
    }
    material.release();
    return 0;
}

// The rules both steels share: the yield strain fy/E0 and the reversal
// shifts divide by these.
Checks steelChecks(double fy, double E0, double a2, double a4) {
    Checks checks;
    checks.require(fy > 0.0, "yield_strength", fy, "must be positive", " Pa")
        .require(E0 > 0.0, "elastic_modulus", E0, "must be positive", " Pa")
        .require(a2 != 0.0, "a2", a2, "must not be 0")
        .require(a4 != 0.0, "a4", a4, "must not be 0");
    return checks;
}

}  // namespace

int add_constitutive_model_uniaxial_elastic(int number, double elastic_modulus, double viscolestic_modulus) {
    const char* label = "add_constitutive_model_uniaxial_elastic";
    // A purely viscous material (E = 0) or a purely elastic one (eta = 0)
    // has a meaning; a negative stiffness or viscosity has none.
    if (!Checks()
             .notNegative("elastic_modulus", elastic_modulus, " Pa")
             .notNegative("viscoelastic_modulus", viscolestic_modulus, " Pa*s")
             .passed(label, number))
        return -1;
    return addUniaxial(label, std::make_unique<ElasticMaterial>(number, elastic_modulus, viscolestic_modulus));
}

int add_constitutive_model_uniaxial_steel01(int number, double yield_strength, double elastic_modulus,
                                            double strain_hardening_ratio, double a1, double a2, double a3,
                                            double a4) {
    const char* label = "add_constitutive_model_uniaxial_steel01";
    if (!steelChecks(yield_strength, elastic_modulus, a2, a4).passed(label, number)) return -1;
    return addUniaxial(label, std::make_unique<Steel01>(number, yield_strength, elastic_modulus,
                                                        strain_hardening_ratio, a1, a2, a3, a4));
}

int add_constitutive_model_uniaxial_steel02(int number, double yield_strength, double elastic_modulus,
                                            double strain_hardening_ratio, double R0, double cR1, double cR2,
                                            double a1, double a2, double a3, double a4) {
    const char* label = "add_constitutive_model_uniaxial_steel02";
    Checks checks = steelChecks(yield_strength, elastic_modulus, a2, a4);
    checks.require(strain_hardening_ratio != 1.0, "strain_hardening_ratio", strain_hardening_ratio, "must not be 1")
        .require(R0 > 0.0, "R0", R0, "must be positive");
    if (!checks.passed(label, number)) return -1;
    return addUniaxial(label, std::make_unique<Steel02>(number, yield_strength, elastic_modulus,
                                                        strain_hardening_ratio, R0, cR1, cR2, a1, a2, a3, a4));
}

int add_constitutive_model_uniaxial_concrete02(int number, double compressive_strength,
                                               double strain_at_compressive_strength, double crushing_strength,
                                               double strain_at_crushing_strength, double lambda,
                                               double tensile_strength, double tension_softening_stiffness) {
    const char* label = "add_constitutive_model_uniaxial_concrete02";
    Checks checks;
    // Compression is negative.
    checks.require(compressive_strength < 0.0, "compressive_strength", compressive_strength, "must be negative", " Pa")
        .require(strain_at_compressive_strength < 0.0, "strain_at_compressive_strength",
                 strain_at_compressive_strength, "must be negative")
        .require(crushing_strength < 0.0, "crushing_strength", crushing_strength, "must be negative", " Pa")
        .require(strain_at_crushing_strength < strain_at_compressive_strength, "strain_at_crushing_strength",
                 strain_at_crushing_strength, "must be below strain_at_compressive_strength")
        .require(lambda != 1.0, "lambda", lambda, "must not be 1")
        .require(tensile_strength > 0.0, "tensile_strength", tensile_strength, "must be positive", " Pa")
        .require(tension_softening_stiffness > 0.0, "tension_softening_stiffness", tension_softening_stiffness,
                 "must be positive", " Pa");
    if (!checks.passed(label, number)) return -1;
    return addUniaxial(label, std::make_unique<Concrete02>(number, compressive_strength,
                                                           strain_at_compressive_strength, crushing_strength,
                                                           strain_at_crushing_strength, lambda, tensile_strength,
                                                           tension_softening_stiffness));
}

int add_material_stochastic_uniaxial_elastic(int number, int uncertain_elastic_modulus_RV,
                                             double elastic_modulus_scale_factor) {
    const char* label = "add_material_stochastic_uniaxial_elastic";
    return addStochastic(label, label, " could not be added to the domain ",
                         std::make_unique<StochasticElasticUniaxialMaterial>(
                             number, uncertain_elastic_modulus_RV, elastic_modulus_scale_factor, &theDomain, 0.0));
}

int add_material_stochastic_uniaxial_elastic_viscosity(int number, int uncertain_elastic_modulus_RV,
                                                       double elastic_modulus_scale_factor,
                                                       double viscolestic_modulus) {
    const char* label = "add_material_stochastic_uniaxial_elastic_viscosity";
    return addStochastic(label, label, " could not be added to the domain!",
                         std::make_unique<StochasticElasticUniaxialMaterial>(
                             number, uncertain_elastic_modulus_RV, elastic_modulus_scale_factor,
                             viscolestic_modulus, &theDomain));
}

int add_material_stochastic_uniaxial_armstrong_frederick(int number, int constitutive_tripleproduct,
                                                         int armstrong_frederick_ha_RVtag,
                                                         double armstrong_frederick_ha_scale_unit,
                                                         int armstrong_frederick_cr_RVtag,
                                                         int polynomial_chaos_terms_ha, int polynomial_chaos_terms_cr,
                                                         int polynomial_chaos_terms_incremental_strain) {
    const char* label = "add_material_stochastic_uniaxial_armstrong_frederick";
    return addStochastic(label, label, " could not be added to the domain ",
                         std::make_unique<StochasticArmstrongFrederickUniaxialMaterial>(
                             number, constitutive_tripleproduct, armstrong_frederick_ha_RVtag,
                             armstrong_frederick_ha_scale_unit, armstrong_frederick_cr_RVtag,
                             polynomial_chaos_terms_ha, polynomial_chaos_terms_cr,
                             polynomial_chaos_terms_incremental_strain, &theDomain));
}

int add_material_stochastic_uniaxial_armstrong_frederick_default(int number, int constitutive_tripleproduct,
                                                                 int armstrong_frederick_ha_RVtag,
                                                                 double armstrong_frederick_ha_scale_unit,
                                                                 int armstrong_frederick_cr_RVtag) {
    return addStochastic("add_material_stochastic_uniaxial_armstrong_frederick_default",
                         "add_material_stochastic_uniaxial_armstrong_frederick", " could not be added to the domain ",
                         std::make_unique<StochasticArmstrongFrederickUniaxialMaterial>(
                             number, constitutive_tripleproduct, armstrong_frederick_ha_RVtag,
                             armstrong_frederick_ha_scale_unit, armstrong_frederick_cr_RVtag, &theDomain));
}
