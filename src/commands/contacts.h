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

// The stress-based contacts: laws per unit area of a shear zone of thickness
// shear_zone_length (hard) or shear_zone_thickness (soft), whose shear
// stiffness is initial_shear_stiffness times the normal pressure over 100 kPa,
// with an elastic-perfectly-plastic, non-linear hardening or non-linear
// hardening-softening shear model. The contact area comes from the exposed
// brick faces at the two nodes. Besides the refusals of every contact, a
// shear zone of zero or negative thickness, a soft initial_axial_stiffness of
// 0 or less, a size_of_peak_plateau below 1 and a
// peak_friction_coefficient_limit below the residual_friction_coefficient are
// refused with a message.
int add_element_hard_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double axial_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_length, double x_local_1, double x_local_2, double x_local_3);

int add_element_hard_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_length, double x_local_1, double x_local_2, double x_local_3);

int add_element_hard_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double initial_shear_stiffness,
    double rate_of_softening, int size_of_peak_plateau, double axial_viscous_damping, double shear_viscous_damping,
    double peak_friction_coefficient_limit, double peak_friction_coefficient_rate_of_decrease,
    double residual_friction_coefficient, double shear_zone_length, double x_local_1, double x_local_2,
    double x_local_3);

int add_element_soft_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double initial_shear_stiffness, double axial_viscous_damping,
    double shear_viscous_damping, double residual_friction_coefficient, double shear_zone_thickness,
    double x_local_1, double x_local_2, double x_local_3);

int add_element_soft_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double initial_shear_stiffness, double axial_viscous_damping,
    double shear_viscous_damping, double residual_friction_coefficient, double shear_zone_thickness,
    double x_local_1, double x_local_2, double x_local_3);

int add_element_soft_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double initial_shear_stiffness, double rate_of_softening, int size_of_peak_plateau,
    double axial_viscous_damping, double shear_viscous_damping, double peak_friction_coefficient_limit,
    double peak_friction_coefficient_rate_of_decrease, double residual_friction_coefficient,
    double shear_zone_thickness, double x_local_1, double x_local_2, double x_local_3);// The coupled contacts between a u-p-U node (node1, 7 DOFs) and a solid node
// (node2, 3 DOFs): the laws above between node 1's skeleton and node 2, and
// a penalty axial_penalty_stiffness along the contact normal between node 1's
// fluid and node 2 (N/m, or Pa in the stress-based kinds). The bonded kind
// takes one penalty_stiffness for its normal, shear and fluid springs.
// Refused with a message, nothing stored: as the contacts above, and a node 1
// with fewer than 7 DOFs or a node 2 with fewer than 3 (nodes swapped).
int add_element_coupled_bonded_contact(int number, int node1, int node2, double penalty_stiffness,
                                       double axial_viscous_damping, double shear_viscous_damping, double x_local_1,
                                       double x_local_2, double x_local_3);

int add_element_coupled_hard_contact(int number, int node1, int node2, double axial_stiffness,
                                     double axial_penalty_stiffness, double shear_stiffness,
                                     double axial_viscous_damping, double shear_viscous_damping, double friction_ratio,
                                     double x_local_1, double x_local_2, double x_local_3);

int add_element_coupled_soft_contact(int number, int node1, int node2, double initial_axial_stiffness,
                                     double stiffening_rate, double max_axial_stiffness,
                                     double axial_penalty_stiffness, double shear_stiffness,
                                     double axial_viscous_damping, double shear_viscous_damping, double friction_ratio,
                                     double x_local_1, double x_local_2, double x_local_3);

int add_element_coupled_hard_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double axial_stiffness, double axial_penalty_stiffness,
    double initial_shear_stiffness, double axial_viscous_damping, double shear_viscous_damping,
    double residual_friction_coefficient, double shear_zone_thickness, double x_local_1, double x_local_2,
    double x_local_3);

int add_element_coupled_hard_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double axial_penalty_stiffness,
    double initial_shear_stiffness, double axial_viscous_damping, double shear_viscous_damping,
    double residual_friction_coefficient, double shear_zone_thickness, double x_local_1, double x_local_2,
    double x_local_3);

int add_element_coupled_hard_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double axial_penalty_stiffness,
    double initial_shear_stiffness, double rate_of_softening, int size_of_peak_plateau, double axial_viscous_damping,
    double shear_viscous_damping, double peak_friction_coefficient_limit,
    double peak_friction_coefficient_rate_of_decrease, double residual_friction_coefficient,
    double shear_zone_thickness, double x_local_1, double x_local_2, double x_local_3);

int add_element_coupled_soft_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double axial_penalty_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_thickness, double x_local_1, double x_local_2, double x_local_3);

int add_element_coupled_soft_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double axial_penalty_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_thickness, double x_local_1, double x_local_2, double x_local_3);

int add_element_coupled_soft_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double axial_penalty_stiffness, double initial_shear_stiffness,
    double rate_of_softening, int size_of_peak_plateau, double axial_viscous_damping, double shear_viscous_damping,
    double peak_friction_coefficient_limit, double peak_friction_coefficient_rate_of_decrease,
    double residual_friction_coefficient, double shear_zone_thickness, double x_local_1, double x_local_2,
    double x_local_3);

// The same statements ending with surface_vector_relative_tolerance in place
// of the contact-plane vector: an automatic contact container that pairs the
// exposed solid faces at its two nodes and makes one contact per pair.

int add_element_hard_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double axial_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_length, double surface_vector_relative_tolerance);

int add_element_hard_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_length, double surface_vector_relative_tolerance);

int add_element_hard_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double initial_shear_stiffness,
    double rate_of_softening, int size_of_peak_plateau, double axial_viscous_damping, double shear_viscous_damping,
    double peak_friction_coefficient_limit, double peak_friction_coefficient_rate_of_decrease,
    double residual_friction_coefficient, double shear_zone_length, double surface_vector_relative_tolerance);

int add_element_coupled_hard_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double axial_stiffness, double axial_penalty_stiffness,
    double initial_shear_stiffness, double axial_viscous_damping, double shear_viscous_damping,
    double residual_friction_coefficient, double shear_zone_thickness, double surface_vector_relative_tolerance);

int add_element_coupled_hard_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double axial_penalty_stiffness,
    double initial_shear_stiffness, double axial_viscous_damping, double shear_viscous_damping,
    double residual_friction_coefficient, double shear_zone_thickness, double surface_vector_relative_tolerance);

int add_element_coupled_hard_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double axial_stiffness, double axial_penalty_stiffness,
    double initial_shear_stiffness, double rate_of_softening, int size_of_peak_plateau,
    double axial_viscous_damping, double shear_viscous_damping, double peak_friction_coefficient_limit,
    double peak_friction_coefficient_rate_of_decrease, double residual_friction_coefficient,
    double shear_zone_thickness, double surface_vector_relative_tolerance);

int add_element_soft_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double initial_shear_stiffness, double axial_viscous_damping,
    double shear_viscous_damping, double residual_friction_coefficient, double shear_zone_thickness,
    double surface_vector_relative_tolerance);

int add_element_soft_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double initial_shear_stiffness, double axial_viscous_damping,
    double shear_viscous_damping, double residual_friction_coefficient, double shear_zone_thickness,
    double surface_vector_relative_tolerance);

int add_element_soft_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double initial_shear_stiffness, double rate_of_softening, int size_of_peak_plateau,
    double axial_viscous_damping, double shear_viscous_damping, double peak_friction_coefficient_limit,
    double peak_friction_coefficient_rate_of_decrease, double residual_friction_coefficient,
    double shear_zone_thickness, double surface_vector_relative_tolerance);

int add_element_coupled_soft_contact_elastic_perfectly_plastic_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double axial_penalty_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_thickness, double surface_vector_relative_tolerance);

int add_element_coupled_soft_contact_non_linear_hardening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double axial_penalty_stiffness, double initial_shear_stiffness,
    double axial_viscous_damping, double shear_viscous_damping, double residual_friction_coefficient,
    double shear_zone_thickness, double surface_vector_relative_tolerance);

int add_element_coupled_soft_contact_non_linear_hardening_softening_shear_model(
    int number, int node1, int node2, double initial_axial_stiffness, double stiffening_rate,
    double max_axial_stiffness, double axial_penalty_stiffness, double initial_shear_stiffness,
    double rate_of_softening, int size_of_peak_plateau, double axial_viscous_damping, double shear_viscous_damping,
    double peak_friction_coefficient_limit, double peak_friction_coefficient_rate_of_decrease,
    double residual_friction_coefficient, double shear_zone_thickness, double surface_vector_relative_tolerance);
