#pragma once
// Commands that load the model: every load command creates a load pattern of
// its own, numbered by the load number of the script, so that the number
// names the load and `remove_load` removes it with its pattern. Each returns
// 0 on success and -1 after an "Error: (function) ..." line; nothing of a
// refused command stays in the model unless said otherwise.
#include <string>
#include <vector>

int add_load(int number, int node, double f1, double f2, double f3);
int add_load(int number, int node, double f1, double f2, double f3, double f4, double f5, double f6);
int add_load(int number, int node, double f1, double f2, double f3, double f4, double f5, double f6, double f7);

// Normal pressure on one face of a brick: the face nodes (4, 8 or 9) must be
// nodes of one face of the element.
int add_load_constant_normal_pressure_to_8node_brick_surface(int number, int to_element, int node1, int node2,
                                                             int node3, int node4, double magnitude);
int add_load_different_normal_pressure_to_8node_brick_surface(int number, int to_element, int node1, int node2,
                                                              int node3, int node4, double magnitude1,
                                                              double magnitude2, double magnitude3,
                                                              double magnitude4);
int add_load_constant_normal_pressure_to_20node_brick_surface(int number, int to_element, int node1, int node2,
                                                              int node3, int node4, int node5, int node6,
                                                              int node7, int node8, double magnitude);
int add_load_different_normal_pressure_to_20node_brick_surface(
    int number, int to_element, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
    int node8, double magnitude1, double magnitude2, double magnitude3, double magnitude4, double magnitude5,
    double magnitude6, double magnitude7, double magnitude8);
int add_load_constant_normal_pressure_to_27node_brick_surface(int number, int to_element, int node1, int node2,
                                                              int node3, int node4, int node5, int node6,
                                                              int node7, int node8, int node9, double magnitude);
int add_load_different_normal_pressure_to_27node_brick_surface(
    int number, int to_element, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
    int node8, int node9, double magnitude1, double magnitude2, double magnitude3, double magnitude4,
    double magnitude5, double magnitude6, double magnitude7, double magnitude8, double magnitude9);
// Replace the pressures of load `number` (removed first, if present).
int update_load_different_normal_pressure_to_8node_brick_surface(int number, int to_element, int node1, int node2,
                                                                 int node3, int node4, double magnitude1,
                                                                 double magnitude2, double magnitude3,
                                                                 double magnitude4);
int update_load_different_normal_pressure_to_20node_brick_surface(
    int number, int to_element, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
    int node8, double magnitude1, double magnitude2, double magnitude3, double magnitude4, double magnitude5,
    double magnitude6, double magnitude7, double magnitude8);
int update_load_different_normal_pressure_to_27node_brick_surface(
    int number, int to_element, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
    int node8, int node9, double magnitude1, double magnitude2, double magnitude3, double magnitude4,
    double magnitude5, double magnitude6, double magnitude7, double magnitude8, double magnitude9);
// The pressures come from coupled contact elements at run time.
int add_load_normal_pressure_to_8node_brick_surface_from_coupled_contact_element(
    int number, int to_element, int node1, int node2, int node3, int node4, double magnitude1,
    double magnitude2, double magnitude3, double magnitude4);
int add_load_normal_pressure_to_20node_brick_surface_from_coupled_contact_element(
    int number, int to_element, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
    int node8, double magnitude1, double magnitude2, double magnitude3, double magnitude4, double magnitude5,
    double magnitude6, double magnitude7, double magnitude8);
int add_load_normal_pressure_to_27node_brick_surface_from_coupled_contact_element(
    int number, int to_element, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
    int node8, int node9, double magnitude1, double magnitude2, double magnitude3, double magnitude4,
    double magnitude5, double magnitude6, double magnitude7, double magnitude8, double magnitude9);

// Loads on one face of an incompressible fluid brick, in a pattern of their
// own whose factor is the time: the ground accelerations of the face nodes'
// imposed motions, or of the twelve motion numbers given (x, y, z of each
// face node in order; 0 for none), and the face nodes' trial accelerations
// at every resisting force. The four nodes must be the nodes of one face of
// the element.
int add_fluid_deforming_motion_to_8node_brick_surface(int number, int to_element, int node1, int node2, int node3,
                                                      int node4);
int add_fluid_deforming_motion_to_8node_brick_surface(int number, int to_element, int node1, int node2, int node3,
                                                      int node4, int motionxnode1, int motionynode1,
                                                      int motionznode1, int motionxnode2, int motionynode2,
                                                      int motionznode2, int motionxnode3, int motionynode3,
                                                      int motionznode3, int motionxnode4, int motionynode4,
                                                      int motionznode4);
int add_solid_fluid_interface_to_8node_brick_surface(int number, int to_element, int node1, int node2, int node3,
                                                     int node4);

int add_load_selfweight_to_element(int number, int to_element, int accelerationfieldnumber);
int add_load_selfweight_to_elements(int number, std::vector<int>& elements, int accelerationfieldnumber);
int add_load_selfweight_to_all_elements(int number, int accelerationfieldnumber);
int add_load_selfweight_to_node(int number, int to_node, int accelerationfieldnumber);
// A node below 1 means every node.
int add_load_to_node_from_reaction(int number, int to_node);

int add_acceleration_field(int number, double ax, double ay, double az);

// DRM input read from an HDF5 file; the file is checked against the model at once.
int add_load_pattern_domain_reduction_method_hdf5(int pattern_number, std::string hdf5_file);
int add_load_pattern_domain_reduction_method_hdf5(int pattern_number, std::string hdf5_file, double scale_factor);
int add_load_pattern_domain_reduction_method_force_hdf5(int pattern_number, std::string hdf5_file,
                                                        double scale_factor);

// Force histories on the 1-based DOF of a node.
int add_force_time_history_linear(int number, int to_node, int dof, double force_value);
int add_force_time_history_path_series(int number, int to_node, int dof, double time_step, double force_value,
                                       std::string series_file);
int add_force_time_history_path_time_series(int number, int to_node, int dof, double force_value,
                                            std::string series_file);

// Base acceleration of every support in the 1-based direction dof.
int add_time_history_of_ground_motion_for_uniform_excitation(int number, double time_step, double scale_factor,
                                                             double initial_velocity,
                                                             std::string acceleration_file, int dof);
// Prescribed displacement, velocity and acceleration of one node DOF; with a
// time step the files hold values at equal steps, without one (time, value) pairs.
int add_imposed_motion(int number, int node, int dof, double time_step, double displacement_scale_unit,
                       std::string displacement_file, double velocity_scale_unit, std::string velocity_file,
                       double acceleration_scale_unit, std::string acceleration_file);
int add_imposed_motion(int number, int node, int dof, double displacement_scale_unit,
                       std::string displacement_file, double velocity_scale_unit, std::string velocity_file,
                       double acceleration_scale_unit, std::string acceleration_file);

// Removes load pattern `number` with everything it holds.
int remove_load(int number);
// remove imposed motion: remove_load, in the words of its statement.
int remove_imposed_motion(int number);
// Forgets which loads remove_load took together with another (when the model
// is cleared).
void forget_loads_removed_together();

int query_domain_number_of_loads();

// Asked by every static and transient run before its first step. True, after
// its message naming the load and the node, when a load acts on a node that
// is not in the model or on a DOF its node does not have (a force history,
// or a force of a plain load): the run would apply nothing of it. Nothing is
// run then.
bool refused_for_loads_off_the_model(const char* command);

// Asked by every static and transient run before its first step. The DRM
// layers' faces judged against the model's supports as they stand, which a
// script may give after the DRM statement: true, after its message naming
// the load and its file, when a layer's flags mark its faces the wrong way
// round (nothing is run then); a warning the statement did not give is given
// once.
bool refused_for_drm_layer_sides(const char* command);
