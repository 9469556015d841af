#pragma once
// Commands that build uniaxial materials (elastic, two steels, a concrete)
// in SI units and hand them to the model's uniaxial store. Each returns 0
// when the material was added and -1 after a message: parameters that the
// law cannot work with, or a number already taken (the new material is then
// freed and the one stored earlier stays).

int add_constitutive_model_uniaxial_elastic(int number, double elastic_modulus, double viscolestic_modulus);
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
