#pragma once
// Commands of the one-dimensional seismic wave fields: a wave field from a
// recorded motion and a soil profile, stored in the model under its number,
// its removal, and the motions at a depth written to text files.
#include <string>

// Reads the motion files and the soil profile (four columns: Vs, rho,
// damping, thickness; the damping factor is 1 for "absolute", 0.01 for
// "percent"), sets the motion depth to |acceleration_depth| and the quiet
// time, deconvolves a rock-outcrop motion (within_soil_layer 1, written
// equivalent_rock_outcropping) to the top of the half-space, and stores the
// field under `number`. A file that cannot be
// read is reported and the field is stored all the same (its computation
// then reports what it lacks); a tag in use is reported and the model keeps
// the field it had. Both return 0, except that a negative compensation time
// is refused with -1 and nothing stored.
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
// Removes and destroys the wave field; an unknown number is reported. 0.
int remove_wave_field(int number);
// Computes the field with |depth| as a boundary and writes the acceleration,
// velocity and displacement there to filename_at_depth_D_acc.txt, _vel.txt
// and _dis.txt (D the depth in metres, five significant digits). 0, or -1
// after a message: no such field, a field that cannot be computed, or a file
// that could not be written.
int generate_wave_propagation_results_at_depth(int number, double depth, std::string filename);
