#pragma once
// Random loads of a stochastic Galerkin model on one node: the input process
// is given by one coefficient path per term of its own polynomial-chaos basis
// (PC2), values at steps of time_step; the double-product table stored under
// double_product_tag maps each response term j (PC1) to a PC2 term i and
// E[Psi1_j Psi2_i]. Every entry becomes a force history (numbered upward from
// `number`, keys in increasing order) on PC component j of the physical DOF
// (stochastic DOF (dof - 1) * P + j + 1) with the path of i times the product
// and the scale. An imposed random motion acts through a penalty spring: its
// scale is the displacement scale times the penalty stiffness, only response
// terms j < P are loaded, and the node's penalty stiffness of component j
// becomes the penalty times E[Psi1_j^2]. Everything is checked before the
// model changes: a missing table, node, field or file, a node without PC
// terms or without the DOF, a non-positive time step, an entry that is not a
// pair or names a path that does not exist, too few self products: -1 after
// a message.
#include <string>

// Paths from a text file, one line per PC2 term ('//' comment lines).
int add_stochastic_force_time_history_path_series(int number, int to_node, int dof, double time_step,
                                                  double force_value, int double_product_tag,
                                                  std::string series_file);
// Penalty 1e12 N/m.
int imposed_random_motion_series_default_penalty(int number, int to_node, int dof, double time_step,
                                                 double displacement_scale_unit, int double_product_tag,
                                                 std::string series_file);
int imposed_random_motion_series_usr_specified_penalty(int number, int to_node, int dof, double time_step,
                                                       double displacement_scale_unit, double penalty_stiffness,
                                                       int double_product_tag, std::string series_file);
// Paths from a random field: its variables are the time steps; path t holds
// coefficient t of every variable.
int imposed_random_motion_process_usr_specified_penalty(int number, int to_node, int dof, double time_step,
                                                        double displacement_scale_unit,
                                                        int displacement_random_field_number,
                                                        double penalty_stiffness, int double_product_tag);

// Before a stochastic transient run: true, after a message, when its pieces
// cannot take its incremental form: it steps by Newmark's rule in
// displacements, one solve a step (the algorithm with no convergence check).
bool refused_for_stochastic_run(const char* command);

// Before every run that steps: true, after its message, when a stochastic
// shear beam of an Armstrong-Frederick material (which holds the stress of
// one direction across its axis) has a node on which the run's loads surely
// act along both directions across its axis, free along both there: its
// first loaded step would shear it along both. A load acts by the net force
// of the loads on its DOF at their factors: one held at 0, of size 0, or
// cancelled by others of the same factor does not; where loads of a record
// meet others, which may cancel, it is left to the step's own check.
bool refused_for_beams_sheared_both_ways(const char* command);
