#pragma once
// Helpers that turn words and texts of the input language into numbers,
// argument expressions and unit checks, and small file and matrix helpers
// used by commands of other families.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <hdf5.h>

#include "language/argcheck.h"
#include "tensors/ltensor/LTensor.h"

class Number;

// New unitless numbers (owned by the caller) of a word: "x" 1, "y" 2, "z" 3;
// "Fx".."Fz" 1-3, "Mx".."Mz" 4-6, "F_fluid_x".."F_fluid_z" the numbers of
// the DOFs they load (dof2number of ux .. uz, rx .. rz, Ux .. Uz); -100 for
// any other word.
Number* axis2number(const std::string& axis);
Number* force2number(const std::string& force);
// The unit check of a value given for a force word: a force or a torque;
// isAdimensional for any other word.
UnitChecker force2signature(const std::string& force);
// The unit check of a stiffness on a DOF: force per length for
// displacements, torque for rotations, pressure for p.
UnitChecker dof2stiffnesschecker(const std::string& dof);
// The mean pressure p (positive in compression, minus a third of the trace)
// and q = sqrt(3 J2) of a stress read as stress(i, j).
struct MeanPressureAndQ {
    double p, q;
};
template <class Stress>
MeanPressureAndQ mean_pressure_and_q(const Stress& stress)
{
    const double p = -(stress(0, 0) + stress(1, 1) + stress(2, 2)) / 3.0;
    double J2 = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double s = stress(i, j) + (i == j ? p : 0.0);
            J2 += 0.5 * s * s;
        }
    return {p, std::sqrt(3.0 * std::max(J2, 0.0))};
}
// The code of a material-point test word, -1 for any other word.
int bardet_type_parse(const std::string& type);
// The value with at most `precision` significant digits.
std::string to_short_string(double value, int precision);
// Numbers of a list separated by commas and/or blanks, up to the first word
// that is not one.
std::vector<double> splitString2vector(std::string text);
std::vector<int> splitIntString2vector(std::string text);

// What a refused solver statement names in its place: the solvers this
// build has, and that no solver is defined.
std::string sequential_solvers_hint();

// Whether the file opens as an HDF5 file, without a word.
bool opens_as_HDF5(const std::string& file);
// 1 when the file opens as an HDF5 file, else 0 after a message that names
// the command asking (by default the DRM load from a wave field).
int check_if_HDF5_file_exist(const std::string& file, const char* command = "add_load_DRM_from_wave_field");
int check_HDF5_file_exist(const std::string& file);
int H5_file_exist(const std::string& file);
// True when the dataset at the path opens; the file must be an HDF5 file.
bool check_dataset_exist(std::string file, std::string path);
bool pathExists(hid_t location, const std::string& path);
// A scalar or one-dimensional integer dataset; empty after a message for
// any other rank or a file or dataset that cannot be opened.
std::vector<int> read_1Darrayint_from_hdf5(std::string file, std::string path);
// The tensorial shear strain that a shear stress gives under the stiffness:
// stress / (D(0,1,1,0) + D(0,1,0,1)), stress / (2G) for an isotropic one.
double stress2strain(double stress, const DTensor4& D);
// Whether the stress and the strain that a step of a material-point test
// left (six components each: (0,0) (1,1) (2,2) (0,1) (0,2) (1,2)) are finite
// numbers; when not, a message that names the step (`step`, e.g. "step 3
// (increment 1e-4)"), the values and that the test stops.
bool finite_test_state(const char* command, const std::string& step, const double* stress, const double* strain);
// Writes x in the shortest decimal form that reads back to the same double
// (0.1, -2.5e-07, 100000, -0), as the material-point tests write their text
// files: a fixed count of significant digits loses what a small step changes.
void write_exact(std::ostream& out, double x);
// The six components of a symmetric tensor, in the order above.
void test_state_components(const DTensor2& t, double* six);
// Sum of norms[i] * coefficients[i]^2.
double variance_computation(const std::vector<double>& norms, const std::vector<double>& coefficients);

namespace h5cxx {
// Copies the source over the destination; 1 on success, 0 (without a word:
// the caller says what failed) when the source cannot be read or the
// destination written. Copying a file onto itself leaves it as it is.
int copy_file(const std::string& source, const std::string& destination);
// Writes the destination as a copy of the source, byte for byte, after
// asking the disk for the room it takes: "", or why not (the system's words;
// on a full disk the room needed and the room free). `over`: the existing
// destination is written over and cut to the source's length, keeping its
// inode (its other hard links, owner, mode and attributes).
std::string copy_bytes(const std::string& source, const std::string& destination, bool over = false);
std::vector<std::string> splitString2string(std::string text);
std::vector<float> splitString2float(std::string text);
std::vector<std::vector<float>> mat_mul_scalar(std::vector<std::vector<float>> mat, float factor);
std::vector<std::vector<float>> mat_add_mat(std::vector<std::vector<float>> a, const std::vector<std::vector<float>>& b);
} // namespace h5cxx
