#ifndef VESK_COMMANDS_NEW_TEMPLATE_H
#define VESK_COMMANDS_NEW_TEMPLATE_H

// Commands that build component-assembled sand models of the older material
// interface. `algoritm` is the integration method (0 explicit, 1 implicit,
// 2 implicit with substep doubling, 3 scaled explicit).

int add_constitutive_model_NDMaterial_sanisand_2004(
    int number, int algoritm, double mass_density, double e0, double sanisand2004_G0, double poisson_ratio,
    double sanisand2004_Pat, double sanisand2004_p_cut, double sanisand2004_Mc, double sanisand2004_c,
    double sanisand2004_lambda_c, double sanisand2004_xi, double sanisand2004_ec_ref, double sanisand2004_m,
    double sanisand2004_h0, double sanisand2004_ch, double sanisand2004_nb, double sanisand2004_A0,
    double sanisand2004_nd, double sanisand2004_z_max, double sanisand2004_cz, double initial_confining_stress,
    int number_of_subincrements, int maximum_number_of_iterations, double tolerance_1, double tolerance_2);

// The value written after sanisand2008_lambda is the slope of the critical
// state line and the one after sanisand2008_xi its exponent, whatever their
// order in the statement.
int add_constitutive_model_NDMaterial_sanisand_2008(
    int number, int algoritm, double mass_density, double initial_void_ratio, double initial_shear_modulus,
    double initial_bulk_modulus, double sanisand2008_Pat, double sanisand2008_k_c, double sanisand2008_alpha_cc,
    double sanisand2008_c, double sanisand2008_xi, double sanisand2008_lambda, double sanisand2008_ec_ref,
    double sanisand2008_m, double sanisand2008_h0, double sanisand2008_ch, double sanisand2008_nb,
    double sanisand2008_A0, double sanisand2008_nd, double sanisand2008_p_r, double sanisand2008_rho_c,
    double sanisand2008_theta_c, double sanisand2008_X, double sanisand2008_z_max, double sanisand2008_cz,
    double sanisand2008_p0, double sanisand2008_p_in, int number_of_subincrements, int maximum_number_of_iterations,
    double tolerance_1, double tolerance_2);

// Component-assembled von Mises, Drucker-Prager and Cam-Clay models of the
// older material interface. Each takes the integration method right after
// the tag and ends with the number of sub-increments, the iteration limit
// and the two tolerances, as the sand models do; mass densities in kg/m^3,
// moduli and stresses in Pa. The confining stress is the initial isotropic
// pressure (compression positive). The von Mises radius k is the uniaxial
// yield stress; the Drucker-Prager slope M is q/p on the cone. The
// isotropic hardening rates are the changes of k (von Mises) or M
// (Drucker-Prager) per unit equivalent plastic strain; the linear kinematic
// rate moves the back stress by rate times the plastic strain deviator;
// ha and cr are the Armstrong-Frederick constants. A constant that the
// model's parts refuse (E < 0, Poisson's ratio outside (-1, 0.5), an
// unknown method, no sub-increment) is named and no material is made.
int add_constitutive_model_NDMaterial_vonmises_perfectly_plastic(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double von_mises_radius, double initial_confining_stress, int number_of_subincrements,
    int maximum_number_of_iterations, double tolerance_1, double tolerance_2);
int add_constitutive_model_NDMaterial_vonmises_isotropic_hardening(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double von_mises_radius, double isotropic_hardening_rate, double initial_confining_stress,
    int number_of_subincrements, int maximum_number_of_iterations, double tolerance_1, double tolerance_2);
int add_constitutive_model_NDMaterial_vonmises_linear_kinematic_hardening(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double von_mises_radius, double kinematic_hardening_rate, double initial_confining_stress,
    int number_of_subincrements, int maximum_number_of_iterations, double tolerance_1, double tolerance_2);
int add_constitutive_model_NDMaterial_vonmises_kinematic_hardening(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double von_mises_radius, double armstrong_frederick_ha, double armstrong_frederick_cr,
    double initial_confining_stress, int number_of_subincrements, int maximum_number_of_iterations,
    double tolerance_1, double tolerance_2);
int add_constitutive_model_NDMaterial_druckerprager_perfectly_plastic(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double druckerprager_M, double initial_confining_stress, int number_of_subincrements,
    int maximum_number_of_iterations, double tolerance_1, double tolerance_2);
int add_constitutive_model_NDMaterial_druckerprager_isotropic_hardening(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double druckerprager_M, double isotropic_hardening_rate, double initial_confining_stress,
    int number_of_subincrements, int maximum_number_of_iterations, double tolerance_1, double tolerance_2);
int add_constitutive_model_NDMaterial_druckerprager_kinematic_hardening(
    int number, int algoritm, double mass_density, double elastic_modulus, double poisson_ratio,
    double druckerprager_M, double armstrong_frederick_ha, double armstrong_frederick_cr,
    double initial_confining_stress, int number_of_subincrements, int maximum_number_of_iterations,
    double tolerance_1, double tolerance_2);
// Modified Cam-Clay with e-ln p elasticity: reference void ratio e0,
// critical stress ratio M, the slopes lambda and kappa, Poisson's ratio, the
// floor Kc of the bulk modulus, the preconsolidation pressure p0 and the
// initial confining pressure.
int add_constitutive_model_NDMaterial_camclay(int number, int algoritm, double mass_density, double e0, double M,
                                              double lambda, double kappa, double poisson_ratio, double Kc,
                                              double p0, double initial_confining_stress,
                                              int number_of_subincrements, int maximum_number_of_iterations,
                                              double tolerance_1, double tolerance_2);

#endif
