#pragma once
// Commands that build the hand-coded elastoplastic models of the older tensor
// interface (no statement of the language calls them; a program built on the
// command functions does). Each takes the mass density first, then the
// model's constants; the von Mises and Drucker-Prager models and Cam-Clay end
// with the crossing search's iteration limit, its tolerance and the yield
// tolerance of the elastic test. Each returns 0 when the material was added
// to the model's store of older-interface materials, -1 after a message
// (constants that give no stiffness or no yield surface, a tag already taken).

int add_constitutive_model_NDMaterial_accelerated_vonmises_perfectly_plastic(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double k,
    double initial_confining_stress, int max_iterations, double root_tolerance, double yield_tolerance);
int add_constitutive_model_NDMaterial_accelerated_vonmises_isotropic_hardening(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double k, double H,
    double initial_confining_stress, int max_iterations, double root_tolerance, double yield_tolerance);
int add_constitutive_model_NDMaterial_accelerated_vonmises_kinematic_hardening(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double k, double ha, double cr,
    double initial_confining_stress, int max_iterations, double root_tolerance, double yield_tolerance);
int add_constitutive_model_NDMaterial_accelerated_vonmises_linear_kinematic_hardening(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double k, double H,
    double initial_confining_stress, int max_iterations, double root_tolerance, double yield_tolerance);
int add_constitutive_model_NDMaterial_accelerated_druckerprager_perfectly_plastic(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double k,
    double initial_confining_stress, int max_iterations, double root_tolerance, double yield_tolerance);
int add_constitutive_model_NDMaterial_accelerated_druckerprager_isotropic_hardening(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double k, double H,
    double initial_confining_stress, int max_iterations, double root_tolerance, double yield_tolerance);
int add_constitutive_model_NDMaterial_accelerated_druckerprager_kinematic_hardening(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double k, double ha, double cr,
    double initial_confining_stress, int max_iterations, double root_tolerance, double yield_tolerance);
// kappa > 0, lambda > kappa, M > 0 and p0 > 0, or the command refuses.
int add_constitutive_model_NDMaterial_accelerated_camclay(int number, double mass_density, double e0, double M,
                                                         double lambda, double kappa, double poisson_ratio, double Kc,
                                                         double p0, double initial_confining_stress, int max_iterations,
                                                         double root_tolerance, double yield_tolerance);
// The Pisano model's constants in its constructor's order.
int add_constitutive_model_NDMaterial_pisano(int number, double elastic_modulus, double poisson_ratio, double M,
                                            double kd, double xi, double h, double m, double mass_density,
                                            double initial_confining_stress, double beta_min);
