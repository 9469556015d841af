#ifndef VESK_SEISMIC_SIGNAL_H
#define VESK_SEISMIC_SIGNAL_H

// Signal routines shared by the wave fields: the discrete Fourier transform
// of any length, amplitude spectra, step-by-step integration of motions,
// the reading of numbers from commented text files and the writing of
// two-column series files.
//
// Fourier convention: the forward transform is unscaled with the negative
// exponent, X_k = sum_j x_j exp(-2 pi i j k / n); the inverse divides by n,
// so that ifft(fft(x)) = x. Bin k of an n-sample series at time step dt has
// the frequency k / (n dt). The transforms are FFTW's: every length costs
// O(n log n), and one plan per length and kind is made on first use and
// kept for the rest of the run.
//
// Routines that print a message name their caller's class in it (`owner`,
// "WaveField" or "InclinePlaneWaveField").
#include "domain/patterns/NumberFile.h"

#include <complex>
#include <string>
#include <utility>
#include <vector>

namespace seismic {

// The statement a wave field's messages open with, from the name of its
// class: "add wave field" for the fields that travel vertically, "add wave
// field type Inclined_Plane_Wave" for the inclined ones.
std::string statementOf(const char* owner);

using Complex = std::complex<double>;

// Forward transform in place, unscaled. An empty sequence stays empty.
void fft(std::vector<Complex>& x);
// Inverse transform in place, divided by the length.
void ifft(std::vector<Complex>& X);
// Inverse transform in place without the division by the length.
void ifft_inner(std::vector<Complex>& X);

// Transforms of real series, for the frequency-domain work of the wave
// fields. `realForward` writes bins 0 .. n/2 of the forward transform of the
// n values at `in` into `out` (n/2 + 1 values). `realInverse` takes bins
// 0 .. n/2 of a spectrum whose other bins are the complex conjugates of
// their mirror bins and writes the n real values of its inverse transform
// (divided by n) to `out`; the imaginary parts of bin 0 and, for even n, of
// bin n/2 do not enter, just as they do not enter the real part of a full
// inverse transform. `half` is overwritten.
void realForward(const double* in, int n, Complex* out);
void realInverse(Complex* half, int n, double* out);

// One-sided amplitude spectrum of a real series: frequencies k / (n dt) and
// amplitudes |X_k| / n for k = 0 .. n/2, the amplitudes of 0 < k < n/2
// doubled. A series shorter than two samples, or dt = 0, gives a message;
// the computation goes on (one sample gives [0] and |s_0|; none gives two
// empty sequences).
std::pair<std::vector<double>, std::vector<double>> time2freq(double dt, const std::vector<double>& s,
                                                              const char* owner);
// The amplitudes alone, written to `amplitudes` (n/2 + 1 values), for the n
// values at `s`; no message.
void amplitudeSpectrum(const double* s, int n, double* amplitudes);

// Velocities by the trapezoid rule: v_0 = 0, v_(i+1) = v_i + dt (a_i + a_(i+1)) / 2,
// exact for an acceleration that varies linearly over each step. An empty
// series or dt = 0 gives a message and the (empty or zero) result.
std::vector<double> integrate_vel(double dt, const std::vector<double>& a, const char* owner);
void integrateVelocity(double dt, const double* a, int n, double* v);
// Displacements of the same linear acceleration over each step (the
// matching rule of integrateVelocity): d_0 = 0,
// d_(i+1) = d_i + dt v_i + dt^2 (a_i / 3 + a_(i+1) / 6), for n = size of v.
std::vector<double> integrate_dis(double dt, const std::vector<double>& a, const std::vector<double>& v,
                                  const char* owner);
void integrateDisplacement(double dt, const double* a, const double* v, int n, double* d);

// The text without its comments: "//" to the end of the line and "/*" to
// "*/" (an unterminated one to the end). The line feeds stay, also those
// inside a block comment, so that a number keeps its line and two numbers
// on either side of a comment stay apart.
std::string removeComments(std::string text);

// Reads a whole text file, removes its comments and reads its decimal numbers
// (separated by white space, or by a comma and a blank). `lines`, when given,
// receives the line (from 1) of each number. False when the file cannot be
// opened, and when a word is not a number (a decimal comma, a header, a word
// glued to a number): then `problem`, when given, names the file, the line
// and the word, rather than the reading ending there. `read`, when given,
// tells whether the file's text was read (its words refused after).
bool readNumbers(const std::string& fileName, std::vector<double>& numbers, number_file::Lines* lines = nullptr,
                 std::string* problem = nullptr, bool* read = nullptr);

// Writes one line per value of t: t_i, " \t ", s_i, each in the shortest form
// that reads back to the same double. s holds at least as many values as t. A file that cannot be
// created, or that a write fails on, gives a message naming it and -1;
// otherwise 1.
int write_series_to_file(const std::vector<double>& t, const double* s, const std::string& fileName,
                         const char* owner);

// ---------------------------------------------------------------- input files of the wave fields
// Deals the numbers of a file written row by row into columns: number n goes
// to column n mod (number of factors), multiplied by that column's factor.
std::vector<std::vector<double>> dealColumns(const std::vector<double>& numbers, const std::vector<double>& factors);

// Reads a soil profile file: its numbers dealt out in turn to the columns
// (as many as `factors`, the thickness last), so that the file holds a row
// a layer from the top down and last the half-space's row without a
// thickness, written a row a line, all on one line or with rows split over
// lines; every column is multiplied by its factor, into `columns`. A file
// that cannot be opened (the class's line `owner`::`operation`() first),
// that holds a word that is not a number, whose numbers make no whole
// profile (the class's lines of the columns' lengths first), or that is
// written a row a line with the half-space's row first (from the bottom up)
// or amid the layers' gives a message naming the file and the line, and
// false.
// Where a soil profile was read: its file, the line of each of its numbers
// as an editor counts them, and the numbers of a layer's row (`width`), so
// that a message names the line where the number it tells of stands.
// `read` tells that the file's text was read, where its values were refused
// after.
struct ProfileSource {
    std::string file;
    number_file::Lines numberLines;
    std::size_t width = 0;
    bool read = false;
    // Whether the file's numbers were taken as the profile's columns (a
    // refusal after that is one of its values; before it, of the file's
    // layout or count).
    bool taken = false;
    // Whether the file's lines do not tell its rows (one line, a number a
    // line), its numbers dealt out to the columns in turn: a profile written
    // from the bottom up is read shifted by a column, which the messages of
    // its values say where the numbers read so pass every check.
    bool dealt = false;
    // Where the lines do not show the rows: the columns (scaled, the top
    // layer first) that the numbers give read as a profile written from the
    // bottom up, the half-space's row first and the layers' from the bottom
    // one up. The checks of the values tell a profile written so only where
    // that reading passes them all and the one in turn does not.
    std::vector<std::vector<double>> bottomUp;
    // The line of the number of row `row` (from 0) in `column`; 0 where the
    // profile was not read from a file.
    number_file::LineNumber lineOf(std::size_t row, std::size_t column) const {
        const std::size_t at = row * width + column;
        return width > 0 && at < numberLines.size() ? numberLines[at] : 0;
    }
};

// Why a wave field has no soil profile, for a command that needs one: "its
// statement (`statement` ...) " could not read the file, or read it and
// refused it (its layout or count) or its values (`last` the profile file
// last given, empty where none was read at all).
std::string missingProfile(const std::string& statement, const ProfileSource& last);
bool readSoilProfile(const std::string& fileName, const std::vector<double>& factors, const char* owner,
                     const char* operation, std::vector<std::vector<double>>& columns,
                     ProfileSource* source = nullptr);

// Reads a recorded motion: (time, acceleration) pairs from one file and
// (time, displacement) pairs from the other; the values are multiplied by
// their factors, the times are not. Refused, with a message naming the file
// (and `owner`::set_motions() where a file cannot be opened), and -1: a file
// that does not hold (time, value) pairs (one number a line, an odd count,
// times that do not grow), a time step that changes beyond round-off (the
// first line where it changes named: the wave fields take one step from the
// first two times), and a displacement file whose count or times differ
// from the acceleration file's. A record that reads is warned about, once,
// naming the file: a step above 0.05 s, a peak above 3 g, a velocity (the
// trapezoid integral of the acceleration) that does not end near zero.
int read_motion_files(const std::string& accelerationFile, const std::string& displacementFile,
                      double accelerationFactor, double displacementFactor, const char* owner,
                      std::vector<double>& times, std::vector<double>& accelerations,
                      std::vector<double>& displacements);

// Whether two time steps, or two times, of a record agree within the
// round-off of written times: 1e-3 of the step, and 1e-7 of the times'
// size (`scale`).
bool sameWithinRoundOff(double a, double b, double step, double scale);

// Adds t seconds of rest before and after a record of time step dt:
// floor(t / dt) zero samples at either end of every series, the times
// [0, dt, ...] before, the given times shifted by t, then further steps of dt
// after the last shifted time. A negative (or not finite) t, and a padding
// the sample count cannot hold, are refused with a message naming
// `owner`::`operation` and -1, the record left as it was; otherwise 1.
int pad_record(double t, double dt, std::vector<double>& times, const std::vector<std::vector<double>*>& series,
               const char* owner, const char* operation);

// The checks of a soil profile, in this order, each refused with its message
// (the lines that name `owner`::set_soil_profile whole, where the class has
// them, then one of the program's own, which names the file and the line of
// the number it tells of where `source` tells them; layers counted from 1)
// and -1: an
// empty column; columns whose
// sizes differ (velocities, densities and damping ratios one entry per
// layer, thicknesses one fewer); a first thickness of zero (both told that
// the rows go from the top down); a velocity or density that is not
// positive, or a damping ratio that is negative or 1 or more (a ratio, not
// per cent), or any of them not finite, or a modulus rho V^2 that is not;
// a Vp not above Vs sqrt(4/3), whose
// bulk modulus rho (Vp^2 - 4/3 Vs^2) is not positive (Vs and Vp swapped);
// a negative thickness, or one not above leastThickness where that is
// above 0 (the one-dimensional field tells its layers' boundaries apart to
// kLeastLayerThickness; the inclined field takes a layer of no thickness,
// which carries nothing). `velocities` holds the velocity columns (Vs, and
// Vp when the profile has it). A profile
// that passes is warned about, once each, for a Vs above 5,000 m/s (faster
// than any rock: a modulus in the Vs column, or a unit) or below 10 m/s, and
// for a density outside 1,000 to 5,000 kg/m^3 (a density in t/m^3 or
// g/m^3). 1 when the profile passes.
constexpr double kLeastLayerThickness = 1e-5;  // m
int check_soil_profile(const char* owner, const std::vector<const std::vector<double>*>& velocities,
                       const std::vector<double>& rho, const std::vector<double>& damp,
                       const std::vector<double>& thick, double leastThickness = 0.0,
                       const ProfileSource* source = nullptr);

// The signal routines as members of a wave-field class, under the same
// names in both classes; their messages name the class.
class SignalRoutines {
public:
    explicit SignalRoutines(const char* owner) : owner(owner) {}

    void fft(std::vector<Complex>& x) const { seismic::fft(x); }
    void ifft(std::vector<Complex>& X) const { seismic::ifft(X); }
    void ifft_inner(std::vector<Complex>& X) const { seismic::ifft_inner(X); }
    std::vector<double> integrate_vel(double dt, const std::vector<double>& a) const {
        return seismic::integrate_vel(dt, a, owner);
    }
    std::vector<double> integrate_dis(double dt, const std::vector<double>& a, const std::vector<double>& v) const {
        return seismic::integrate_dis(dt, a, v, owner);
    }
    std::string removeComments(std::string text) const { return seismic::removeComments(std::move(text)); }
    // Refuses (-1, nothing written) fewer values than times.
    int write_series_to_file(const std::vector<double>& t, const std::vector<double>& s,
                             const std::string& fileName) const;

protected:
    const char* owner;
};

}  // namespace seismic

#endif
