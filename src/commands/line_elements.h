#pragma once
// Commands that build the two-node line elements: the truss, the vertical
// shear column, the Kelvin-Voigt spring-dashpot, the inerter, the
// elastomeric bearing, the displacement-based fibre beam-columns and the
// elastic beams. Each checks its nodes (existence, DOF count, geometry)
// and its material before the element joins the model: 0 when the element
// was added, -1 after the messages, nothing kept.

int add_element_truss(int number, int node1, int node2, int material, double cross_section, double mass_density);
// A stochastic shear column between two nodes with polynomial-chaos DOFs, on
// a copy of a stochastic uniaxial material, coupled through the triple
// products stored under tripleproduct_tag.
int add_element_stochastic_truss(int number, int node1, int node2, int material, int tripleproduct_tag,
                                 double cross_section, double mass_density);
int add_element_shear_beam(int number, int node1, int node2, double cross_section, int material);
int add_element_dashpot_kelvin_voigt(int number, int node1, int node2, double axial_stiffness,
                                     double axial_viscous_damping);
int add_element_inerter(int number, int node1, int node2, double inertance);
// The stiffnesses in SI units: initial_elastic_modulus N/m, characteristic_strength N, the three moment
// stiffnesses N m/rad. localY gives the bearing's local y, localZ its local x (axial) direction.
int add_element_BearingElastomericPlasticity3d(int number, int node1, int node2, int material, double mass,
                                               double initial_elastic_modulus, double characteristic_strength,
                                               double alpha1, double alpha2, double mu, double torsional_stiffness,
                                               double moment_x_stiffness, double moment_y_stiffness,
                                               double localYvector_X, double localYvector_Y, double localYvector_Z,
                                               double localZvector_X, double localZvector_Y, double localZvector_Z,
                                               double shear_length_ratio);

// A DispBeamColumn3d on the linear (the second: the corotational)
// transformation with number_of_integration_points Lobatto points (2 to 10),
// each a copy of the section; consistent mass. The offsets are the rigid
// joint offsets of the two ends (the corotational transformation ignores
// them, with its message).
int add_element_DispBeamColumn3d(int number, int node1, int node2, int number_of_integration_points,
                                 int section_number, double mass_density, double vecxzPlane_X, double vecxzPlane_Y,
                                 double vecxzPlane_Z, double jntOffsetI_X, double jntOffsetI_Y, double jntOffsetI_Z,
                                 double jntOffsetJ_X, double jntOffsetJ_Y, double jntOffsetJ_Z);
int add_element_DispBeamColumn3d_corotational(int number, int node1, int node2, int number_of_integration_points,
                                              int section_number, double mass_density, double vecxzPlane_X,
                                              double vecxzPlane_Y, double vecxzPlane_Z, double jntOffsetI_X,
                                              double jntOffsetI_Y, double jntOffsetI_Z, double jntOffsetJ_X,
                                              double jntOffsetJ_Y, double jntOffsetJ_Z);
// An ElasticBeam_Corotational (joint offsets are ignored, with a message; a
// zero torsion constant becomes 1.0e10, with a message).
int add_element_beam_elastic_corotational(int number, double cross_section, double elastic_modulus,
                                          double shear_modulus, double torsion_Jx, double bending_Iy,
                                          double bending_Iz, int node1, int node2, double mass_density,
                                          double vecxzPlane_X, double vecxzPlane_Y, double vecxzPlane_Z,
                                          double jntOffsetI_X, double jntOffsetI_Y, double jntOffsetI_Z,
                                          double jntOffsetJ_X, double jntOffsetJ_Y, double jntOffsetJ_Z);

// The linear elastic beams: Euler-Bernoulli with consistent mass, with lumped
// mass, Timoshenko with one shear correction coefficient or one per bending
// plane (each must be positive, as must shear_modulus and cross_section),
// and the nine-DOF beam pinned at node1 (its three translations) and fixed
// at node2. The offsets run from the nodes to the beam ends.
int add_element_beam_elastic(int number, double cross_section, double elastic_modulus, double shear_modulus,
                             double torsion_Jx, double bending_Iy, double bending_Iz, int node1, int node2,
                             double mass_density, double vecxzPlane_X, double vecxzPlane_Y, double vecxzPlane_Z,
                             double jntOffsetI_X, double jntOffsetI_Y, double jntOffsetI_Z, double jntOffsetJ_X,
                             double jntOffsetJ_Y, double jntOffsetJ_Z);
int add_element_beam_elastic_lumped_mass(int number, double cross_section, double elastic_modulus,
                                         double shear_modulus, double torsion_Jx, double bending_Iy,
                                         double bending_Iz, int node1, int node2, double mass_density,
                                         double vecxzPlane_X, double vecxzPlane_Y, double vecxzPlane_Z,
                                         double jntOffsetI_X, double jntOffsetI_Y, double jntOffsetI_Z,
                                         double jntOffsetJ_X, double jntOffsetJ_Y, double jntOffsetJ_Z);
int add_element_beam_elastic_timoshenko(int number, double cross_section, double elastic_modulus,
                                        double shear_modulus, double torsion_Jx, double bending_Iy,
                                        double bending_Iz, int node1, int node2, double mass_density,
                                        double shear_correction_coefficient, double vecxzPlane_X,
                                        double vecxzPlane_Y, double vecxzPlane_Z, double jntOffsetI_X,
                                        double jntOffsetI_Y, double jntOffsetI_Z, double jntOffsetJ_X,
                                        double jntOffsetJ_Y, double jntOffsetJ_Z);
int add_element_beam_elastic_timoshenko_directional(
    int number, double cross_section, double elastic_modulus, double shear_modulus, double torsion_Jx,
    double bending_Iy, double bending_Iz, int node1, int node2, double mass_density,
    double shear_correction_coefficient_y, double shear_correction_coefficient_z, double vecxzPlane_X,
    double vecxzPlane_Y, double vecxzPlane_Z, double jntOffsetI_X, double jntOffsetI_Y, double jntOffsetI_Z,
    double jntOffsetJ_X, double jntOffsetJ_Y, double jntOffsetJ_Z);
int add_element_rank_one_deficient_elastic_pinned_fixed_beam(
    int number, double cross_section, double elastic_modulus, double shear_modulus, double torsion_Jx,
    double bending_Iy, double bending_Iz, int node1, int node2, double mass_density, double vecxzPlane_X,
    double vecxzPlane_Y, double vecxzPlane_Z, double jntOffsetI_X, double jntOffsetI_Y, double jntOffsetI_Z,
    double jntOffsetJ_X, double jntOffsetJ_Y, double jntOffsetJ_Z);
