/*
 * Turns uniaxial material statements into materials held by the shared theDomain, answering 0 or
 * -1 for the stochastic ones. The deterministic models pass their arguments straight to the
 * add_uniaxial_material template. The stochastic ones first run a chain of checks on value ranges,
 * random variables, expansions and, for Armstrong-Frederick, the triple product; only when the
 * chain passes is the object built and handed to addStochastic. The order matters because the
 * constructors look their data up in theDomain, so the random variables, their expansions and the
 * triple products must be in the model before the material.
 */
#include "commands/uniaxial_materials.h"

#include <iostream>
#include <memory>

#include "commands/materials.h"
#include "commands/session.h"
#include "commands/stochastic.h"
#include "domain/Domain.h"
#include "commands/parameter_ranges.h"
#include "stochastic/RandomVariable.h"
#include "stochastic/StochasticArmstrongFrederickUniaxialMaterial.h"
#include "stochastic/StochasticElasticUniaxialMaterial.h"
#include "stochastic/StochasticUniaxial.h"

namespace {

// The stochastic materials look their random variables and tables up when
// they are built; one that misses any of them is refused (the Domain's
// message or the material's own said what is missing).
template <class M>
int addStochastic(const char* label, std::unique_ptr<M> material) {
    // Read from the object itself, as the label carries no number; the messages below need it.
    const int number = material->getTag();
    // Tested before the model sees the object, so that an unusable material never takes up its
    // number in the model.
    if (!material->isUsable()) {
        note_material_refused(MaterialStore::Uniaxial, number);
        std::string why;
        // A compile-time test: a material class without whyUnusable() still compiles here, leaves
        // the text empty and gets the general message below. The same message serves a class that
        // has the method but returns an empty string.
        if constexpr (requires { material->whyUnusable(); }) why = material->whyUnusable();
        std::cerr << "Error: (" << label << ") Material " << number << ": "
                  << (why.empty() ? "its random variables or triple product data are missing" : why)
                  << "; the material is not made." << std::endl;
        return -1;
    }
    // The model says why it refused (a number taken).
    if (theDomain.addUniaxialMaterial(*material) != 0) return -1;
    // The model was given a reference to this very object, so ownership is let go only once the
    // add has succeeded; without the release the pointer would delete a material the model still
    // uses. On the early returns above the unique_ptr still owns the object and deletes it.
    material.release();
    return 0;
}

// The statement's values against their ranges (a scale that is not positive
// turns the stiffness or the hardening against the strain).
bool rangesPass(const char* label, int number, const std::string& fault) {
    // The fault is worked out by the caller, with the range table's key for its own statement
    // form; this only reports it through ranges_hold and records the refusal under the material's
    // number.
    if (ranges_hold(label, "Material", number, fault)) return true;
    note_material_refused(MaterialStore::Uniaxial, number);
    return false;
}

// The triple product an Armstrong-Frederick material couples its terms
// through: false, after the refusal, where the model has none of that
// number.
bool tripleProductPresent(const char* label, int number, int tripleProductTag) {
    // Looked up through the same theDomain that the constructor is later given, and only for
    // presence: the pointer is not kept.
    if (stochastic_uniaxial::tripleProduct(theDomain, tripleProductTag) != nullptr) return true;
    note_material_refused(MaterialStore::Uniaxial, number);
    std::cerr << "Error: (" << label << ") Material " << number << ": triple product No " << tripleProductTag
              << " does not exist: add it (add triple product No " << tripleProductTag
              << " ...) before the material; the material is not made." << std::endl;
    return false;
}

// The random variable a stochastic material's constant is the expansion of:
// false, after the refusal, where the variable is not expanded yet (its
// expansion statement comes after the material's). The material would take
// no terms of it: a stiffness or a hardening of 0, which the run met as a
// singular system.
bool expansionPresent(const char* label, int number, int variableTag, const char* parameter) {
    const RandomVariable* variable = theDomain.getRandomVariable(variableTag);
    // A variable that does not exist passes here on purpose: callers run random_variable_missing
    // first, and this check answers only for a variable that exists without an expansion. Called
    // on its own, it would let a missing variable through.
    if (variable == nullptr || variable->expanded()) return true;
    note_material_refused(MaterialStore::Uniaxial, number);
    std::cerr << "Error: (" << label << ") Material " << number << ": " << parameter
              << " is the polynomial chaos expansion of random variable No " << variableTag
              << ", which has none yet: give Hermite polynomial chaos expansion to random variable No " << variableTag
              << " with order ...; before the material; the material is not made." << std::endl;
    return false;
}

}  // namespace

// The two template strings are fixed at compile time: the material's type name and the statement
// it comes from. No value is checked in this function; the template's result is the command's
// result.
int add_constitutive_model_uniaxial_elastic(int number, double elastic_modulus, double viscoelastic_modulus) {
    return add_uniaxial_material<"ElasticMaterial", "add material type uniaxial_elastic">(
        number, elastic_modulus, viscoelastic_modulus);
}

int add_constitutive_model_uniaxial_steel01(int number, double yield_strength, double elastic_modulus,
                                            double strain_hardening_ratio, double a1, double a2, double a3,
                                            double a4) {
    // The values travel by position and are all doubles after the number, so two of them swapped
    // would still compile. Keep this order in step with the signature.
    return add_uniaxial_material<"Steel01", "add material type uniaxial_steel01">(
        number, yield_strength, elastic_modulus, strain_hardening_ratio, a1, a2, a3, a4);
}

int add_constitutive_model_uniaxial_steel02(int number, double yield_strength, double elastic_modulus,
                                            double strain_hardening_ratio, double R0, double cR1, double cR2,
                                            double a1, double a2, double a3, double a4) {
    // Differs from the steel01 call by R0, cR1 and cR2, which sit between the hardening ratio and
    // a1 to a4.
    return add_uniaxial_material<"Steel02", "add material type uniaxial_steel02">(
        number, yield_strength, elastic_modulus, strain_hardening_ratio, R0, cR1, cR2, a1, a2, a3, a4);
}

int add_constitutive_model_uniaxial_concrete02(int number, double compressive_strength,
                                               double strain_at_compressive_strength, double crushing_strength,
                                               double strain_at_crushing_strength, double lambda,
                                               double tensile_strength, double tension_softening_stiffness) {
    // Strength and strain alternate for the compressive and then the crushing point, followed by
    // lambda and the two tension values.
    return add_uniaxial_material<"Concrete02", "add material type uniaxial_concrete02">(
        number, compressive_strength, strain_at_compressive_strength, crushing_strength,
        strain_at_crushing_strength, lambda, tensile_strength, tension_softening_stiffness);
}

int add_material_stochastic_uniaxial_elastic(int number, int uncertain_elastic_modulus_RV,
                                             double elastic_modulus_scale_factor) {
    const char* label = "add material type stochastic_uniaxial_elastic";
    // The key picks the ranges for this form and the values follow the signature's order, without
    // the material number, which is passed separately for the message.
    if (!rangesPass(label, number,
                    parameter_ranges::fault_of("add_material_stochastic_uniaxial_elastic",
                                               {uncertain_elastic_modulus_RV, elastic_modulus_scale_factor})))
        return -1;
    // Existence comes before expansion. For material 5 on variable 3, present but not expanded,
    // the first test is false, expansionPresent returns false, its negation is true, and the
    // command returns -1 with no material built.
    if (random_variable_missing(label, uncertain_elastic_modulus_RV) ||
        !expansionPresent(label, number, uncertain_elastic_modulus_RV, "uncertain_elastic_modulus"))
        return -1;
    return addStochastic(label,
                         std::make_unique<StochasticElasticUniaxialMaterial>(
                             number, uncertain_elastic_modulus_RV, elastic_modulus_scale_factor, &theDomain, 0.0));
}

int add_material_stochastic_uniaxial_elastic_viscosity(int number, int uncertain_elastic_modulus_RV,
                                                       double elastic_modulus_scale_factor,
                                                       double viscoelastic_modulus) {
    // The same label as the form without viscosity, so messages of both read alike; the range key
    // below is what tells the two forms apart.
    const char* label = "add material type stochastic_uniaxial_elastic";
    if (!rangesPass(label, number,
                    parameter_ranges::fault_of("add_material_stochastic_uniaxial_elastic_viscosity",
                                               {uncertain_elastic_modulus_RV, elastic_modulus_scale_factor,
                                                viscoelastic_modulus})))
        return -1;
    if (random_variable_missing(label, uncertain_elastic_modulus_RV) ||
        !expansionPresent(label, number, uncertain_elastic_modulus_RV, "uncertain_elastic_modulus"))
        return -1;
    // This constructor takes the viscoelastic modulus before the domain pointer, whereas the form
    // above passes the domain first and then 0.0. The argument order selects the overload, so the
    // two calls are not interchangeable.
    return addStochastic(label,
                         std::make_unique<StochasticElasticUniaxialMaterial>(
                             number, uncertain_elastic_modulus_RV, elastic_modulus_scale_factor,
                             viscoelastic_modulus, &theDomain));
}

int add_material_stochastic_uniaxial_armstrong_frederick(int number, int constitutive_tripleproduct,
                                                         int armstrong_frederick_ha_RVtag,
                                                         double armstrong_frederick_ha_scale_unit,
                                                         int armstrong_frederick_cr_RVtag,
                                                         int polynomial_chaos_terms_ha, int polynomial_chaos_terms_cr,
                                                         int polynomial_chaos_terms_incremental_strain) {
    const char* label = "add material type stochastic_uniaxial_Armstrong_Frederick";
    // The || chain stops at the first failing check, so later ones do not run on a statement
    // already refused. Mind the signs: random_variable_missing is true on failure, while the other
    // helpers are true on success and are therefore negated. The expansion is asked of the ha
    // variable alone; the cr variable is checked for existence.
    if (!rangesPass(label, number,
                    parameter_ranges::fault_of("add_material_stochastic_uniaxial_armstrong_frederick",
                                               {constitutive_tripleproduct, armstrong_frederick_ha_RVtag,
                                                armstrong_frederick_ha_scale_unit, armstrong_frederick_cr_RVtag,
                                                polynomial_chaos_terms_ha, polynomial_chaos_terms_cr,
                                                polynomial_chaos_terms_incremental_strain})) ||
        random_variable_missing(label, armstrong_frederick_ha_RVtag) ||
        random_variable_missing(label, armstrong_frederick_cr_RVtag) ||
        !expansionPresent(label, number, armstrong_frederick_ha_RVtag, "armstrong_frederick_ha") ||
        !tripleProductPresent(label, number, constitutive_tripleproduct))
        return -1;
    // Reached only when all checks pass. Several neighbouring arguments are ints (tags and term
    // counts), so the compiler would not notice two of them exchanged.
    return addStochastic(label,
                         std::make_unique<StochasticArmstrongFrederickUniaxialMaterial>(
                             number, constitutive_tripleproduct, armstrong_frederick_ha_RVtag,
                             armstrong_frederick_ha_scale_unit, armstrong_frederick_cr_RVtag,
                             polynomial_chaos_terms_ha, polynomial_chaos_terms_cr,
                             polynomial_chaos_terms_incremental_strain, &theDomain));
}

// The form without the three term counts: it runs the same checks in the same order under its own
// range key, and a check added to one form has to be added to the other by hand.
int add_material_stochastic_uniaxial_armstrong_frederick_default(int number, int constitutive_tripleproduct,
                                                                 int armstrong_frederick_ha_RVtag,
                                                                 double armstrong_frederick_ha_scale_unit,
                                                                 int armstrong_frederick_cr_RVtag) {
    const char* label = "add material type stochastic_uniaxial_Armstrong_Frederick";
    if (!rangesPass(label, number,
                    parameter_ranges::fault_of("add_material_stochastic_uniaxial_armstrong_frederick_default",
                                               {constitutive_tripleproduct, armstrong_frederick_ha_RVtag,
                                                armstrong_frederick_ha_scale_unit, armstrong_frederick_cr_RVtag})) ||
        random_variable_missing(label, armstrong_frederick_ha_RVtag) ||
        random_variable_missing(label, armstrong_frederick_cr_RVtag) ||
        !expansionPresent(label, number, armstrong_frederick_ha_RVtag, "armstrong_frederick_ha") ||
        !tripleProductPresent(label, number, constitutive_tripleproduct))
        return -1;
    // Calls the shorter constructor, which receives no term counts and so has to settle them
    // itself; no default is set here.
    return addStochastic(label,
                         std::make_unique<StochasticArmstrongFrederickUniaxialMaterial>(
                             number, constitutive_tripleproduct, armstrong_frederick_ha_RVtag,
                             armstrong_frederick_ha_scale_unit, armstrong_frederick_cr_RVtag, &theDomain));
}
