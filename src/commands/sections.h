#pragma once
// Commands that build beam sections and their fibres in SI units and hand
// them to the model's section store. Each returns 0 when the section (or
// fibre) was added and -1 after a message: a constant the section cannot
// work with, a material or section that does not exist, or a number already
// taken (the new section is then freed and the one stored earlier stays).

int add_section_elastic_to_beam(int section_number, double elastic_modulus, double cross_section, double bending_Iz,
                                double bending_Iy, double shear_modulus, double torsion_Jx);
// No statement reaches it.
int add_section_elastic_shear_to_beam(int section_number, double elastic_modulus, double cross_section,
                                      double bending_Iz, double bending_Iy, double shear_modulus, double torsion_Jx,
                                      double alpha);
// An empty fibre section with the elastic torsional stiffness GJ; fibres
// are added to it with add_single_fiber_to_section.
int add_section_to_model(int section_number, double TorsionConstant_GJ);
int add_single_fiber_to_section(int number, int section_number, int material_number, double fiber_cross_section,
                                double fiber_location_Y, double fiber_location_Z);
