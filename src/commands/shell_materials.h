#pragma once
// Commands that build the shell sections and the plane-stress materials of
// shell layers, in SI units. Each returns 0 when the object was added to the
// model and -1 after a message: a constant the object cannot work with, a
// layer count below 1, a list shorter than the count, a layer or section
// material that does not exist or does not give the material point the
// object needs (decided by the material's class, which is never asked for a
// copy it cannot give), or a number already taken.
#include <string>

// Shell sections. The text lists hold numbers separated by commas or blanks;
// every thickness is multiplied by thickness_scale_unit.
int add_section_membrane_plate_fiber_to_shell(int section_number, int material_number, double thickness);
int add_section_elastic_membrane_plate_to_shell(int section_number, double elastic_modulus, double poisson_ratio,
                                                double thickness, double mass_density);
int add_section_layered_shell_fiber(int number, int number_of_layers, std::string thickness_array,
                                    std::string material, double thickness_scale_unit,
                                    double outofplane_shear_modulus);

// Plane-stress materials, in the store of the older material interface. The
// rebar's angle is in degrees from the local x axis.
int add_constitutive_model_NDMaterial_PlasticDamageConcretePlaneStress(
    int number, double elastic_modulus, double poisson_ratio, double tensile_yield_strength,
    double compressive_yield_strength, double plastic_deformation_rate, double damage_parameter_Ap,
    double damage_parameter_An, double damage_parameter_Bn);
int add_constitutive_model_NDMaterial_PlaneStressRebarMaterial(int number, int uniaxial_material_number, double angle);
int add_constitutive_model_NDMaterial_PlaneStressLayeredMaterial(int number, int number_of_layers,
                                                                 std::string thickness_array,
                                                                 double thickness_scale_unit, std::string material);
