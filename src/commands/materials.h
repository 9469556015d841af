#pragma once
// Commands that build three-dimensional materials. Each returns 0 when the
// material was added to the model and -1 after a message (constants that do
// not give a positive definite stiffness, a tag already taken).

// On the index-notation tensors.
int add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(int number, double elastic_modulus,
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
