#pragma once
// Commands that build beam sections and their fibres in SI units and hand
// them to the model's section store. Each returns 0 when the section (or
// fibre) was added and -1 after a message: a constant the section cannot
// work with, a material or section that does not exist, or a number already
// taken (the new section is then freed and the one stored earlier stays).

#include <memory>
#include <string>

class SectionForceDeformation;

// What a section is, as an element's refusal names it: its kind by the
// statement that makes it and what its responses are ("an
// Elastic_Membrane_Plate section, a shell section (membrane forces, plate
// moments and transverse shears: 8 responses)").
std::string section_kind_text(SectionForceDeformation& section);
// Whether the section is one a beam-column takes: a beam section whose
// responses are the axial force, the two bending moments and the torque
// (and, for an elastic section with shear, the two shear forces), each a
// response the element's deformations give.
bool is_beam_section(SectionForceDeformation& section);
// Whether it is one a shell takes: eight responses, three membrane forces,
// three plate moments and two transverse shears.
bool is_shell_section(SectionForceDeformation& section);
// What each takes, for the refusals.
extern const char* const beam_sections_taken;
extern const char* const shell_sections_taken;

// Hands a new section to the model's section store (not a statement's
// command): a taken number leaves the section stored earlier in place, frees
// the new one and answers -1 after "WARNING could not add section to the
// domain" and the number.
int add_section_to_domain(std::unique_ptr<SectionForceDeformation> section);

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

// Patches and reinforcing layers added to the fibre section representation
// numbered by the first argument (angles in degrees), and fibre sections
// built from a representation. No statement reaches them.
int add_patch_circle_to_section(int section_number, int material_number, int radial_subdivisions,
                                int circumferential_subdivisions, double centre_y, double centre_z,
                                double internal_radius, double external_radius, double initial_angle,
                                double final_angle);
int add_patch_quad_to_section(int section_number, int material_number, int subdivisions_IJ, int subdivisions_JK,
                              double yI, double zI, double yJ, double zJ, double yK, double zK, double yL, double zL);
int add_patch_rectangle_to_section(int section_number, int material_number, int subdivisions_IJ,
                                   int subdivisions_JK, double yI, double zI, double yK, double zK);
int add_reinforcing_bars_arc_to_section(int section_number, int material_number, int number_of_bars,
                                        double bar_area, double centre_y, double centre_z, double radius,
                                        double initial_angle, double final_angle);
int add_reinforcing_bars_circle_to_section(int section_number, int material_number, int number_of_bars,
                                           double bar_area, double centre_y, double centre_z, double radius);
int add_reinforcing_bars_layer_to_section(int section_number, int material_number, int number_of_bars,
                                          double bar_area, double first_y, double first_z, double last_y,
                                          double last_z);
// A FiberSectionGJ under the representation's number, with the torsional
// stiffness GJ (an int); the second argument is not used.
int add_build_section(int section_number, int unused, int GJ);
// Checks the representation's fibres and then refuses: it never builds.
int add_build_section(int section_number, int unused);
