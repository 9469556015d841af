#pragma once
// Commands that build the node-to-node contacts between two solid nodes. Each
// returns 0 when the element was added to the model and -1 after its
// messages; nothing is stored when it fails.

// A stick: one penalty spring in every direction on the nodes' relative
// position.
int add_element_contact_stick(int number, int node1, int node2, double penalty_stiffness);

// Penalty normal spring without tension, tangential spring bounded by Coulomb
// friction, dashpots; the contact normal (x_local_1, x_local_2, x_local_3).
int add_element_hard_contact(int number, int node1, int node2, double axial_stiffness, double shear_stiffness,
                             double axial_viscous_damping, double shear_viscous_damping, double friction_ratio,
                             double x_local_1, double x_local_2, double x_local_3);

// As the hard contact with a normal stiffness that grows with penetration
// from initial_axial_stiffness up to max_axial_stiffness.
int add_element_soft_contact(int number, int node1, int node2, double initial_axial_stiffness,
                             double stiffening_rate, double max_axial_stiffness, double shear_stiffness,
                             double axial_viscous_damping, double shear_viscous_damping, double friction_ratio,
                             double x_local_1, double x_local_2, double x_local_3);

// Linear springs along the normal and the two tangents, in tension and
// compression.
int add_element_ForceBasedElasticContact(int number, int node1, int node2, double axial_stiffness,
                                         double shear_stiffness, double x_local_1, double x_local_2,
                                         double x_local_3);
