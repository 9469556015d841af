#pragma once
// Commands that build three-dimensional materials on index-notation tensors.
// Each returns 0 when the material was added to the model and -1 after a
// message (a tag already taken included).

int add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(int number, double elastic_modulus,
                                                                    double poisson_ratio, double mass_density);
