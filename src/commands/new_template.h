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

#endif
