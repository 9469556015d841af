#pragma once
// Commands that build three-dimensional materials. Each returns 0 when the
// material was added to the model and -1 after a message (constants that do
// not give a positive definite stiffness, a tag already taken).

#include <cstddef>
#include <string>

#include "commands/class_command.h"
#include "materials/nd/MaterialStatementTypes.h"

// The command of every material class whose registration file enters a
// statement maker (VESK_STATEMENT, domain/StatementMaker.h): the uniaxial
// materials and, of the three-dimensional ones on the index-notation
// tensors, the materials on the elastoplastic template and the hand-derived
// models on the return-mapping engine. Their command functions below are
// that command bound to their class, for programs built on the command
// functions; the statements call it themselves.
// A statement rule binds it to the class it makes, by the class's name, and
// to the label of its messages:
//
//     make_command(add_nd_material<"CamClayLT", "add_constitutive_model_NDMaterialLT_camclay", double, ...>,
//                  "add_constitutive_model_NDMaterialLT_camclay", {...}, 9)
//
// The numbers follow the material's number in the statement's order; an int
// among them is read as the language reads an int. The maker checks them:
// constants it cannot work with are refused with "Error: (label) Material N:
// what is wrong; the material is not made.", a number already taken with
// "could not be added to the domain" (the material stored earlier stays);
// the command then returns -1, else 0.
enum class MaterialStore { Uniaxial, ThreeDimensional };

// A material statement of the store's family and number `number` was
// refused (its message said why); the statements that name the number then
// say that its statement failed. A material made later under the number, or
// clearing the model, forgets it.
void note_material_refused(MaterialStore store, int number);
void forget_refused_materials();
// Why the model has no material `number` of the store's family for a
// statement that needs one: "material # 3 was not made: its statement
// failed (see its message above)", "material # 3 is a three-dimensional
// material, not a uniaxial one", or "no uniaxial material # 3 is defined".
std::string missing_material(MaterialStore wanted, int number);

// Makes the material class named `className` of the store's family from
// `count` numbers and hands it to that store. A name that no maker of the
// family answers, or a count its maker does not take, is refused with a
// message.
int add_material_of_class(MaterialStore store, const char* className, const char* label, int number,
                          const double* numbers, std::size_t count);

template <MaterialStore store, FixedText className, FixedText label, class... Numbers>
int add_material_in(int number, Numbers... numbers)
{
    const double values[] = {static_cast<double>(numbers)..., 0.0};
    return add_material_of_class(store, className.text, label.text, number, values, sizeof...(Numbers));
}

template <FixedText className, FixedText label, class... Numbers>
int add_uniaxial_material(int number, Numbers... numbers)
{
    return add_material_in<MaterialStore::Uniaxial, className, label>(number, numbers...);
}

template <FixedText className, FixedText label, class... Numbers>
int add_nd_material(int number, Numbers... numbers)
{
    return add_material_in<MaterialStore::ThreeDimensional, className, label>(number, numbers...);
}

// Material `number`, just made, was made by the statement of type `type`
// (a string of static storage): its messages name that type, where two
// statements make its class.
void note_statement_of_material(int number, const char* type);

// add_nd_material of a class two statements make, by the statement of type
// `statement`.
template <FixedText className, FixedText label, FixedText statement, class... Numbers>
int add_nd_material_as(int number, Numbers... numbers)
{
    const MaterialStatementInProgress making(number, statement.text);
    const int result = add_material_in<MaterialStore::ThreeDimensional, className, label>(number, numbers...);
    if (result == 0)
        note_statement_of_material(number, statement.text);
    return result;
}

// On the index-notation tensors.
int add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(int number, double elastic_modulus,
                                                                    double poisson_ratio, double mass_density);
// The same material, made by the statement of type
// linear_elastic_isotropic_3d_LT, whose messages name that type.
int add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d_LT(int number, double elastic_modulus,
                                                                       double poisson_ratio, double mass_density);
// In single precision: an ElasticIsotropic3DST in the store of the
// single-precision interface, for the single-precision brick.
int add_constitutive_model_NDMaterialST_linear_elastic_isotropic_3d(int number, double elastic_modulus,
                                                                    double poisson_ratio, double mass_density);
int add_constitutive_model_NDMaterialLT_Duncan_Chang_nonlinear_elastic_isotropic_3d(
    int number, double mass_density, double initial_elastic_modulus, double poisson_ratio, double DuncanChang_K,
    double DuncanChang_pa, double DuncanChang_n);
// The Drucker-Prager cone with a deviatoric flow and linear kinematic and
// isotropic hardening (DruckerPragerVonMisesLinearHardening): opening k0,
// moduli H_alpha and H_k, initial mean pressure p0. No statement of the
// language calls it; a program built on the command functions does.
int add_constitutive_model_NDMaterialLT_druckerprager_vonmises_linear_hardening(int number, double mass_density,
                                                                              double elastic_modulus,
                                                                              double poisson_ratio, double k0,
                                                                              double H_alpha, double H_k, double p0);
// The cross-anisotropic material works on the index-notation tensors, so
// that the bricks take it.
int add_constitutive_model_NDMaterial_linear_elastic_crossanisotropic(int number, double elastic_modulus_horizontal,
                                                                      double elastic_modulus_vertical,
                                                                      double poisson_ratio_h_v,
                                                                      double poisson_ratio_h_h,
                                                                      double shear_modulus_h_v, double mass_density);
// The mass density and the sixteen constants of NonlinearIsotropic3DLT, in
// its constructor's order.
int add_constitutive_model_NDMaterial_nonlinear_elastic_isotropic_3d(
    int number, double c1, double c2, double c3, double c4, double c5, double c6, double c7, double c8, double c9,
    double c10, double c11, double c12, double c13, double c14, double c15, double c16, double c17);

// On the older tensors: an ElasticIsotropic3D in the store of the older interface.
int add_constitutive_model_NDMaterial_linear_elastic_isotropic_3d(int number, double elastic_modulus,
                                                                  double poisson_ratio, double mass_density);

// The hand-derived elastoplastic models (materials/elastoplastic/*Independent):
// the constants in SI units, in the order of the statements that call them;
// Young's modulus, Poisson's ratio and the mass density are checked as for
// the elastic materials (the Duncan-Chang model: its modulus number,
// reference pressure and Poisson's ratio).
int add_constitutive_model_NDMaterialLT_vonmises_linear_hardening(int number, double mass_density,
                                                                  double elastic_modulus, double poisson_ratio,
                                                                  double von_mises_radius,
                                                                  double kinematic_hardening_rate,
                                                                  double isotropic_hardening_rate);
int add_constitutive_model_NDMaterialLT_von_mises_armstrong_frederick_independent(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double von_mises_radius,
    double armstrong_frederick_ha, double armstrong_frederick_cr, double isotropic_hardening_rate);
int add_constitutive_model_NDMaterialLT_druckerprager_linear_hardening(int number, double mass_density,
                                                                       double elastic_modulus, double poisson_ratio,
                                                                       double druckerprager_k,
                                                                       double kinematic_hardening_rate,
                                                                       double isotropic_hardening_rate,
                                                                       double initial_confining_stress);
int add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_le(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double druckerprager_k,
    double armstrong_frederick_ha, double armstrong_frederick_cr, double isotropic_hardening_rate,
    double initial_confining_stress);
int add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_ne(
    int number, double mass_density, double DuncanChang_K, double DuncanChang_pa, double DuncanChang_n,
    double DuncanChang_sigma3_max, double DuncanChang_nu, double druckerprager_k, double armstrong_frederick_ha,
    double armstrong_frederick_cr, double isotropic_hardening_rate, double initial_confining_stress);
int add_constitutive_model_NDMaterialLT_druckerprager_non_associate_linear_hardening(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double druckerprager_k,
    double kinematic_hardening_rate, double isotropic_hardening_rate, double initial_confining_stress,
    double plastic_flow_xi, double plastic_flow_kd);
// Two names of one command.
int add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double druckerprager_k,
    double armstrong_frederick_ha, double armstrong_frederick_cr, double isotropic_hardening_rate,
    double initial_confining_stress, double plastic_flow_xi, double plastic_flow_kd);
int add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick_independent(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double druckerprager_k,
    double armstrong_frederick_ha, double armstrong_frederick_cr, double isotropic_hardening_rate,
    double initial_confining_stress, double plastic_flow_xi, double plastic_flow_kd);
// The friction angle in radians.
int add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick_independent(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double friction_angle,
    double cohesion, double rounded_distance, double armstrong_frederick_ha, double armstrong_frederick_cr,
    double isotropic_hardening_rate, double initial_confining_stress, double plastic_flow_xi, double plastic_flow_kd);
// RMC_Heta comes before RMC_eta0 here (the statement's order) and after it in
// the material's constants.
int add_constitutive_model_NDMaterialLT_roundedMohrCoulomb(int number, double mass_density, double elastic_modulus,
                                                           double poisson_ratio, double RMC_m, double RMC_qa,
                                                           double RMC_pc, double RMC_e, double RMC_Heta,
                                                           double RMC_eta0, double initial_confining_stress);
// Sand and perfectly plastic models on the index-notation tensors. The
// SANISAND 2004 command passes sanisand2004_c times sanisand2004_Mc as the
// extension ratio Me. The last two commands have no statement.
int add_constitutive_model_NDMaterialLT_sanisand_2004(
    int number, double mass_density, double initial_confining_stress, double sanisand2004_G0, double sanisand2004_Pat,
    double poisson_ratio, double sanisand2004_h0, double sanisand2004_ch, double sanisand2004_c,
    double sanisand2004_Mc, double sanisand2004_ec_ref, double sanisand2004_lambda_c, double sanisand2004_xi,
    double sanisand2004_nb, double sanisand2004_A0, double sanisand2004_cz, double sanisand2004_z_max,
    double sanisand2004_nd, double sanisand2004_m, double e0, double sanisand2004_p_cut);
int add_constitutive_model_NDMaterialLT_New_Pisano(int number, double mass_density, double elastic_modulus,
                                                   double poisson_ratio, double M_in, double kd_in, double xi_in,
                                                   double h_in, double m_in, double initial_confining_stress,
                                                   double n_in, double a_in, double eplcum_cr_in);
int add_constitutive_model_NDMaterialLT_pisano(int number, double elastic_modulus, double poisson_ratio, double M,
                                               double kd, double xi, double h, double m, double mass_density,
                                               double initial_confining_stress, double beta_min);
// The liquefaction sand models (circular and Lode-angle dependent section):
// the thirteen constants go to the model in the order liquefaction_G0,
// poisson_ratio, liquefaction_EXPN, liquefaction_c_h0, liquefaction_mfc,
// liquefaction_mdc, liquefaction_dre1, liquefaction_Dre2, liquefaction_Dir,
// liquefaction_Alpha, liquefaction_gamar, liquefaction_pa, liquefaction_pmin
// (liquefaction_pa and liquefaction_pmin in Pa), and
// the model keeps the mass density for the elements' mass.
int add_constitutive_model_NDMaterialLT_TsinghuaLiquefactionModelCirclePiPlane(
    int number, double mass_density, double poisson_ratio, double initial_confining_stress, double liquefaction_G0,
    double liquefaction_EXPN, double liquefaction_c_h0, double liquefaction_mfc, double liquefaction_mdc,
    double liquefaction_dre1, double liquefaction_Dre2, double liquefaction_Dir, double liquefaction_Alpha,
    double liquefaction_gamar, double liquefaction_pa, double liquefaction_pmin);
int add_constitutive_model_NDMaterialLT_TsinghuaLiquefactionModelNonCirclePiPlane(
    int number, double mass_density, double poisson_ratio, double initial_confining_stress, double liquefaction_G0,
    double liquefaction_EXPN, double liquefaction_c_h0, double liquefaction_mfc, double liquefaction_mdc,
    double liquefaction_dre1, double liquefaction_Dre2, double liquefaction_Dir, double liquefaction_Alpha,
    double liquefaction_gamar, double liquefaction_pa, double liquefaction_pmin);
// The tension/compression damage concrete; each number is rounded to single
// precision before the model gets it.
int add_constitutive_model_NDMaterialLT_faria_concrete_damage(
    int number, double mass_density, double elastic_modulus, double poisson_ratio,
    double plastic_rate_intensity_beta, double compressive_K, double initial_damage_radius_tensile,
    double initial_damage_radius_compressive, double mesh_objective_tensile_A, double mesh_objective_compressive_A,
    double mesh_objective_compressive_B);
int add_constitutive_model_NDMaterialLT_vonmises_perfectly_plastic(int number, double mass_density,
                                                                   double elastic_modulus, double poisson_ratio,
                                                                   double von_mises_radius,
                                                                   double initial_confining_stress,
                                                                   int maximum_iterations, double crossing_tolerance,
                                                                   double yield_tolerance);

// The template models on the hyperbolic Drucker-Prager surface (the material
// command bound to each class, for programs built on the command functions;
// the statements call that command themselves): the friction
// and dilatancy angles in radians, turned into slopes 3 tan / sqrt(9 + 12 tan^2)
// and the cohesion into the cohesion term 3 c / sqrt(9 + 12 tan^2(phi)).
int add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_linear_hardening(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double friction_angle,
    double cohesion, double rounded_distance, double kinematic_hardening_rate, double isotropic_hardening_rate,
    double initial_confining_stress);
int add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_armstrong_frederick(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double friction_angle,
    double cohesion, double rounded_distance, double armstrong_frederick_ha, double armstrong_frederick_cr,
    double isotropic_hardening_rate, double initial_confining_stress);
int add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_linear_hardening(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double friction_angle,
    double cohesion, double rounded_distance, double dilatancy_angle, double kinematic_hardening_rate,
    double isotropic_hardening_rate, double initial_confining_stress);
int add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double friction_angle,
    double cohesion, double rounded_distance, double dilatancy_angle, double armstrong_frederick_ha,
    double armstrong_frederick_cr, double isotropic_hardening_rate, double initial_confining_stress);
// The modified Cam-Clay model (the mass density goes last in the material's constants).
int add_constitutive_model_NDMaterialLT_camclay(int number, double mass_density, double M, double lambda,
                                                double kappa, double e0, double p0, double poisson_ratio,
                                                double initial_confining_stress);
// The template von Mises model with an Armstrong-Frederick back stress (no statement calls it).
int add_constitutive_model_NDMaterialLT_vonMises_ArmstrongFrederick(int number, double mass_density,
                                                                    double elastic_modulus, double poisson_ratio,
                                                                    double von_mises_radius,
                                                                    double armstrong_frederick_ha,
                                                                    double armstrong_frederick_cr,
                                                                    double isotropic_hardening_rate);

// The multi-yield-surface soils. The list commands read the surface sizes
// and hardening parameters from texts of numbers (separated by blanks or
// commas, up to the first word that is not a number; TNYS or TNYS + 1 values
// each), multiplied by their scale units; the curve commands (_by_GGmax)
// turn a shear-modulus reduction curve of total_number_of_shear_modulus
// points into the surfaces (materials/multiyield/ShearModulusCurve.h), and
// their _E2G twins first turn the elastic modulus into
// Gmax = E / (2 (1 + poisson_ratio)). The Drucker-Prager and rounded
// Mohr-Coulomb list commands make associated materials, the curve commands
// non-associated ones whose sizes are the curve's radii over the initial
// confining stress; the cohesion is the apex pressure pc.
int add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, int total_number_of_yield_surface,
    std::string radiuses_of_yield_surface, double radiuses_scale_unit,
    std::string hardening_parameters_of_yield_surfaces, double hardening_parameters_scale_unit);
int add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax(int number, double mass_density,
                                                                              double initial_shear_modulus,
                                                                              double poisson_ratio,
                                                                              int total_number_of_shear_modulus,
                                                                              std::string GoverGmax,
                                                                              std::string ShearStrainGamma);
int add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax_E2G(int number, double mass_density,
                                                                                  double elastic_modulus,
                                                                                  double poisson_ratio,
                                                                                  int total_number_of_shear_modulus,
                                                                                  std::string GoverGmax,
                                                                                  std::string ShearStrainGamma);
int add_constitutive_model_NDMaterialLT_RoundedMohrCoulombMultipleYieldSurface(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double initial_confining_stress,
    double reference_pressure, double pressure_exponential_n, double cohesion, double RMC_shape_k,
    double dilation_angle_eta, double dilation_scale, int total_number_of_yield_surface,
    std::string sizes_of_yield_surfaces, double yield_surface_scale_unit,
    std::string hardening_parameters_of_yield_surfaces, double hardening_parameters_scale_unit);
int add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double initial_confining_stress,
    double reference_pressure, double pressure_exponential_n, double cohesion, double dilation_angle_eta,
    double dilation_scale, int total_number_of_yield_surface, std::string sizes_of_yield_surfaces,
    double yield_surface_scale_unit, std::string hardening_parameters_of_yield_surfaces,
    double hardening_parameters_scale_unit);
int add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax(
    int number, double mass_density, double initial_shear_modulus, double poisson_ratio,
    double initial_confining_stress, double reference_pressure, double pressure_exponential_n, double cohesion,
    double dilation_angle_eta, double dilation_scale, int total_number_of_shear_modulus, std::string GoverGmax,
    std::string ShearStrainGamma);
int add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax_E2G(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double initial_confining_stress,
    double reference_pressure, double pressure_exponential_n, double cohesion, double dilation_angle_eta,
    double dilation_scale, int total_number_of_shear_modulus, std::string GoverGmax, std::string ShearStrainGamma);

// The Cosserat materials, kept in the store of the index-notation materials
// (one tag space): isotropic elastic (force constants lambda, mu, chi; twist
// constants pi1, pi2, pi3) and von Mises with a plastic internal length,
// a yield radius and a linear isotropic hardening rate.
int add_constitutive_model_NDMaterial_Cosserat_linear_elastic_isotropic_3d(int number, double mass_density,
                                                                           double lambda, double mu, double chi,
                                                                           double pi1, double pi2, double pi3);
int add_constitutive_model_NDMaterial_Cosserat_von_Mises(int number, double mass_density, double lambda, double mu,
                                                         double chi, double pi1, double pi2, double pi3,
                                                         double plastic_internal_length, double von_mises_radius,
                                                         double isotropic_hardening_rate);
