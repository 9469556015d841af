#pragma once
// Commands that build uniaxial materials (elastic, two steels, a concrete)
// in SI units and hand them to the model's uniaxial store. Each returns 0
// when the material was added and -1 after a message: parameters that the
// law cannot work with, or a number already taken (the new material is then
// freed and the one stored earlier stays). Each is the material command of
// commands/materials.h bound to its class, for programs built on the command
// functions; the statements call that command themselves.

int add_constitutive_model_uniaxial_elastic(int number, double elastic_modulus, double viscoelastic_modulus);
int add_constitutive_model_uniaxial_steel01(int number, double yield_strength, double elastic_modulus,
                                            double strain_hardening_ratio, double a1, double a2, double a3,
                                            double a4);
int add_constitutive_model_uniaxial_steel02(int number, double yield_strength, double elastic_modulus,
                                            double strain_hardening_ratio, double R0, double cR1, double cR2,
                                            double a1, double a2, double a3, double a4);
int add_constitutive_model_uniaxial_concrete02(int number, double compressive_strength,
                                               double strain_at_compressive_strength, double crushing_strength,
                                               double strain_at_crushing_strength, double lambda,
                                               double tensile_strength, double tension_softening_stiffness);

// Stochastic Galerkin materials built on random variables of the model: the
// elastic modulus (or the Armstrong-Frederick hardening modulus Ha) is the
// variable's polynomial-chaos expansion times the scale (a pressure); Cr is
// the mean of its variable; the Armstrong-Frederick update projects on the
// triple products stored under constitutive_tripleproduct (the default form
// takes its three numbers of terms from the sizes stored with them). A
// missing variable, table or size list is refused with -1.
int add_material_stochastic_uniaxial_elastic(int number, int uncertain_elastic_modulus_RV,
                                             double elastic_modulus_scale_factor);
int add_material_stochastic_uniaxial_elastic_viscosity(int number, int uncertain_elastic_modulus_RV,
                                                       double elastic_modulus_scale_factor,
                                                       double viscoelastic_modulus);
int add_material_stochastic_uniaxial_armstrong_frederick(int number, int constitutive_tripleproduct,
                                                         int armstrong_frederick_ha_RVtag,
                                                         double armstrong_frederick_ha_scale_unit,
                                                         int armstrong_frederick_cr_RVtag,
                                                         int polynomial_chaos_terms_ha, int polynomial_chaos_terms_cr,
                                                         int polynomial_chaos_terms_incremental_strain);
int add_material_stochastic_uniaxial_armstrong_frederick_default(int number, int constitutive_tripleproduct,
                                                                 int armstrong_frederick_ha_RVtag,
                                                                 double armstrong_frederick_ha_scale_unit,
                                                                 int armstrong_frederick_cr_RVtag);
