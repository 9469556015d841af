#pragma once
// Commands of the one-dimensional seismic wave fields: a wave field from a
// recorded motion and a soil profile, stored in the model under its number,
// its removal, and the motions at a depth written to text files; the DRM
// loads and DRM files made from wave fields; the combination of the result
// files of elastic load cases.
#include <string>
#include <vector>

// Reads the motion files and the soil profile (four columns: Vs, rho,
// damping, thickness; the damping factor is 1 for "absolute", 0.01 for
// "percent"), sets the motion depth to |acceleration_depth| and the quiet
// time, deconvolves a rock-outcrop motion (within_soil_layer 1, written
// equivalent_rock_outcropping) to the top of the half-space, and stores the
// field under `number`. A file that cannot be
// read is reported and the field is stored all the same (its computation
// then reports what it lacks); a number in use is refused before the files
// are read, and the model keeps the field it had. Both return 0, except that a negative compensation time
// is refused with -1 and nothing stored.
// True, after "Error: <command> # N: a wave field N exists already: ...",
// when a wave field of either kind has the number (the line names the other
// kind when that one has it); `inclined`: the statement adds an inclined
// plane wave field.
bool refused_wave_field_number(const char* command, int number, bool inclined);
int add_wave_field(int number, std::string acceleration_filename, double unit_of_acceleration,
                   std::string displacement_filename, double unit_of_displacement, double add_compensation_time,
                   double acceleration_depth, int within_soil_layer, std::string soil_profile_filename,
                   double unit_of_Vs, double unit_rho, double unit_damp, double unit_thickness);
// The same with a five-column profile (Vs, Vp, rho, damping, thickness),
// both velocities scaled by unit_of_Vs; Vp is not used.
int add_wave_field_1C(int number, std::string acceleration_filename, double unit_of_acceleration,
                      std::string displacement_filename, double unit_of_displacement, double add_compensation_time,
                      double acceleration_depth, int within_soil_layer, std::string soil_profile_filename,
                      double unit_of_Vs, double unit_rho, double unit_damp, double unit_thickness);
// Removes and destroys the wave field; an unknown number is reported, 0.
// A wave field that a DRM load pattern of the model uses is refused with
// -1 and kept.
int remove_wave_field(int number);
// After the line that says wave field `number` is not defined: when the
// model was read from a restart file, which does not carry the model's wave
// fields, a line that says so and to define the field again.
void note_wave_field_not_restored(int number);
// Computes the field with |depth| as a boundary and writes the acceleration,
// velocity and displacement there to filename_at_depth_D_acc.txt, _vel.txt
// and _dis.txt (D the depth in metres, five significant digits). 0, or -1
// after a message: no such field, a field that cannot be computed, or a file
// that could not be written.
int generate_wave_propagation_results_at_depth(int number, double depth, std::string filename);

// ---------------------------------------------------------------- DRM from wave fields
// Directions are DOF numbers (ux 1, uy 2, uz 3; any other is refused with a
// message), the soil surface normal an axis number (x 1, y 2, z 3), its
// location a coordinate in metres; the depth of a DRM node is its distance
// from the surface along the normal.
//
// The load commands add a DRM load pattern driven by the wave fields; it
// reads its file at the first step it is applied. 1, or -1 after a message
// (a file that is not an HDF5 file, then waiting for one integer on
// standard input; a wave field not in the model; two wave fields for one
// direction; a pattern number in use), no pattern added.
int add_load_DRM_from_wave_field(int pattern_number, int wave_field_tag, int wave_field_direction,
                                 int soil_surface_normal, double soil_surface_location, std::string hdf5_file);
int add_load_DRM_from_wave_field2(int pattern_number, int wave_field1_tag, int wave_field1_direction,
                                  int wave_field2_tag, int wave_field2_direction, int soil_surface_normal,
                                  double soil_surface_location, std::string hdf5_file);
int add_load_DRM_from_wave_field3(int pattern_number, int wave_field1_tag, int wave_field1_direction,
                                  int wave_field2_tag, int wave_field2_direction, int wave_field3_tag,
                                  int wave_field3_direction, int soil_surface_normal, double soil_surface_location,
                                  std::string hdf5_file);
int add_load_DRM_from_wave_field3_scale(int pattern_number, int wave_field1_tag, int wave_field1_direction,
                                        int wave_field2_tag, int wave_field2_direction, int wave_field3_tag,
                                        int wave_field3_direction, int soil_surface_normal,
                                        double soil_surface_location, std::string hdf5_file, double scale_factor);

// The file commands write into the DRM file the free-field motions of its
// DRM nodes ("Accelerations", "Displacements", "Time"), and the force
// commands then the effective forces ("DRM Forces"). The file is checked
// first (check_hdf5_file_validity); the model's nodes and elements must be
// defined. 1, or -1 after a message.
int generate_DRM_motion_file_from_wave_field(int wave_field_tag, int wave_field_direction, int soil_surface_normal,
                                             double soil_surface_location, std::string hdf5_file);
int generate_DRM_motion_file_from_wave_field2(int wave_field1_tag, int wave_field1_direction, int wave_field2_tag,
                                              int wave_field2_direction, int soil_surface_normal,
                                              double soil_surface_location, std::string hdf5_file);
int generate_DRM_motion_file_from_wave_field3(int wave_field1_tag, int wave_field1_direction, int wave_field2_tag,
                                              int wave_field2_direction, int wave_field3_tag,
                                              int wave_field3_direction, int soil_surface_normal,
                                              double soil_surface_location, std::string hdf5_file);
int generate_DRM_force_file_from_wave_field(int wave_field_tag, int wave_field_direction, int soil_surface_normal,
                                            double soil_surface_location, std::string hdf5_file);
int generate_DRM_force_file_from_wave_field2(int wave_field1_tag, int wave_field1_direction, int wave_field2_tag,
                                             int wave_field2_direction, int soil_surface_normal,
                                             double soil_surface_location, std::string hdf5_file);
int generate_DRM_force_file_from_wave_field3(int wave_field1_tag, int wave_field1_direction, int wave_field2_tag,
                                             int wave_field2_direction, int wave_field3_tag,
                                             int wave_field3_direction, int soil_surface_normal,
                                             double soil_surface_location, std::string hdf5_file);

// True when the file opens as an HDF5 file and holds none of
// "Accelerations", "Displacements", "Time" and "DRM Forces", or the user
// answers yes (y, Yes, ...) to deleting them: `replace` is then set, and the
// statement deletes them in the copy of the file it writes
// (delete_motion_datasets). False, after a message opening with the
// statement, when the file does not open or the user answers no; where no
// answer can be read (the end of standard input) nothing is replaced either,
// and the message says no answer could be read.
bool check_hdf5_file_validity(const std::string& hdf5_file, const char* statement, bool& replace);
// Removes the dataset's link from the file; 1 whatever happens.
int delete_dataset(std::string hdf5_file, std::string dataset);
// Removes "Accelerations", "Displacements", "Time" and "DRM Forces" from the
// file, each that it holds.
void delete_motion_datasets(const std::string& hdf5_file);
// The datasets of a DRM file that the statements which write into it read
// or write.
const std::vector<std::string>& drm_file_datasets();

// ---------------------------------------------------------------- inverse motion
// Finds the DRM forces under which the stage's transient analysis (plain
// handler, Linear algorithm, Newmark) reproduces the target displacement
// histories: the target nodes file lists node tags with ux, uy or uz, the
// target motions file one motion file per entry, each holding the target
// displacement at the end of every step of time_step. The DRM nodes come
// from "DRM Nodes" of hdf5_file, into which "DRM Forces" and "Time" are
// written. 0, or -1 after a message with the simulate flag at -1 (nothing
// written): a failed last stage, a missing or unsuitable piece of the stage,
// unreadable targets or DRM nodes, nodes the model lacks, a file that already
// holds the results, a failed forward or adjoint analysis or a failed write.
int generate_DRM_motion_file_from_inversed_motion(std::string target_nodes_filename,
                                                  std::string target_motions_filename, double time_step,
                                                  std::string hdf5_file, double objective_functional_tolerance,
                                                  int maximum_iterations);

// ---------------------------------------------------------------- inclined plane waves
// A plane SV or P wave arriving from the half-space under a layered soil at
// an angle (degrees from the vertical) is stored as an inclined wave field
// under `number`. The plane of incidence is turned anticlockwise by
// `anticlockwise_angle_from_axis_angle` degrees from the horizontal axis
// `anticlockwise_angle_from_axis` (x 1, y 2, z 3); the soil surface lies at
// `soil_surface_axis_exp` on axis `soil_surface_axis`. The soil profile file
// has five columns (Vs, Vp, rho, damping, thickness; the half-space's row
// without a thickness), both velocities scaled by unit_of_vs_and_vp, the
// damping by unit_damp (1 absolute, 0.01 percent).
//
// The harmonic commands: an incident wave of potential amplitude
// `*_incident_magnitude` (m^2) and one frequency, evaluated at No_time_step
// steps of motion_time_step. The input-signal commands: the recorded
// acceleration (time, value pairs; the displacement file must have as many)
// is the incident wave's own acceleration along its particle motion at the
// source point, which must lie in the half-space; the record gets
// add_compensation_time seconds of rest at either end.
//
// All return 0 and report what they cannot do; a number in use is reported
// and the stored field stays. A field whose profile, record or incidence
// could not be set up is stored all the same (its evaluation is then
// refused with a message); axis numbers other than 1 to 3, a negative compensation time, a source
// point above the half-space and a field whose layer matrices have no
// inverse are refused with -1 and nothing stored.
int add_wave_field_inclined_plane_wave(int number, int anticlockwise_angle_from_axis,
                                       double anticlockwise_angle_from_axis_angle, double sv_incident_magnitude,
                                       double sv_incident_angle, double sv_incident_frequency,
                                       double motion_time_step, int No_time_step, std::string soil_profile_filename,
                                       int soil_surface_axis, double soil_surface_axis_exp, double unit_of_vs_and_vp,
                                       double unit_rho, double unit_damp, double unit_thickness);
int add_wave_field_inclined_plane_waveP(int number, int anticlockwise_angle_from_axis,
                                        double anticlockwise_angle_from_axis_angle, double p_incident_magnitude,
                                        double p_incident_angle, double p_incident_frequency, double motion_time_step,
                                        int No_time_step, std::string soil_profile_filename, int soil_surface_axis,
                                        double soil_surface_axis_exp, double unit_of_vs_and_vp, double unit_rho,
                                        double unit_damp, double unit_thickness);
int add_wave_field_inclined_plane_wave_input_signal(
    int number, int anticlockwise_angle_from_axis, double anticlockwise_angle_from_axis_angle,
    std::string acceleration_filename, double unit_of_acceleration, std::string displacement_filename,
    double unit_of_displacement, double sv_incident_angle, double add_compensation_time, double source_global_x,
    double source_global_y, double source_global_z, std::string soil_profile_filename, int soil_surface_axis,
    double soil_surface_axis_exp, double unit_of_vs_and_vp, double unit_rho, double unit_damp, double unit_thickness);
int add_wave_field_inclined_plane_P_wave_input_signal(
    int number, int anticlockwise_angle_from_axis, double anticlockwise_angle_from_axis_angle,
    std::string acceleration_filename, double unit_of_acceleration, std::string displacement_filename,
    double unit_of_displacement, double p_incident_angle, double add_compensation_time, double source_global_x,
    double source_global_y, double source_global_z, std::string soil_profile_filename, int soil_surface_axis,
    double soil_surface_axis_exp, double unit_of_vs_and_vp, double unit_rho, double unit_damp, double unit_thickness);
// Writes into the DRM file "Displacements" and "Accelerations" (three rows
// per node of "Coordinates": x, y, z; one column per time step) and "Time"
// from the inclined wave field, node by node. The file is checked first
// (check_hdf5_file_validity). 1, or -1 after a message: no such field, a
// field that has no motions, no one-dimensional "Coordinates", a "DRM
// Nodes" that lists another count of nodes, or an HDF5 failure (the
// datasets this run made are then taken out of the file again).
int generate_DRM_motion_file_from_inclined_wave_field(int InclinedWaveField_tag, std::string hdf5_file);

// ---------------------------------------------------------------- elastic load cases
// Writes OUTPUT_FILENAME as a copy of the first result file of the list
// whose node displacements and accelerations, support reactions and element,
// Gauss-point and fibre outputs are the factor-weighted sums (in single
// precision) of those of all listed files. Both lists separate their items
// by commas and/or blanks; the factors end at the first item that is not a
// number. 1, or -1 after a message: a file that is not an HDF5 file, as many
// factors as files, an output that is one of the inputs, a dataset that a
// file holds unreadable or that two files hold in different forms (retyped,
// other extents), a later file that lacks a combined dataset, or a combined
// file that does not read back whole (it is made beside the output and put
// in its place once it reads whole: file_rewrite.h; an output of an earlier
// run is left as it was). A dataset the first file lacks but a later file
// holds, or one a later file lacks, is warned of.
int combine_elastic_load_cases(std::string HDF5_FILENAMES_LIST, std::string LOAD_FACTORS_LIST,
                               std::string OUTPUT_FILENAME);
// The statement's form: clears the model first, which closes the result
// files the model still holds open, then combines.
int combine_elastic_load_cases_of_cleared_model(std::string HDF5_FILENAMES_LIST, std::string LOAD_FACTORS_LIST,
                                                std::string OUTPUT_FILENAME);

namespace h5cxx {
// The combination itself, over the named two-dimensional float datasets (a
// dataset the first file lacks is passed over). 1, or -1 after a message.
int combine_files(const std::vector<std::string>& filenames, const std::vector<float>& factors,
                  const std::vector<std::string>& datasets, const std::string& output);
// Whether the dataset opens in the file.
bool dataset_exist(const std::string& file, const std::string& dataset);
// A two-dimensional dataset as rows of floats; empty after a message when it
// cannot be read (or holds no value).
std::vector<std::vector<float>> extract_data(const std::string& file, const std::string& dataset);
// Writes the matrix over the whole existing dataset, whose shape it must
// have; 0, or -1 after a message.
int assign_data(const std::string& file, const std::string& dataset, const std::vector<std::vector<float>>& matrix);
}  // namespace h5cxx
