#pragma once
// Commands that build the two-node line elements: the truss, the vertical
// shear column, the Kelvin-Voigt spring-dashpot, the inerter and the
// elastomeric bearing. Each checks its nodes (existence, DOF count, geometry)
// and its material before the element joins the model: 0 when the element
// was added, -1 after the messages, nothing kept.

int add_element_truss(int number, int node1, int node2, int material, double cross_section, double mass_density);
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
