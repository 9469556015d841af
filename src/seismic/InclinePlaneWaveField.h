#ifndef VESK_SEISMIC_INCLINEPLANEWAVEFIELD_H
#define VESK_SEISMIC_INCLINEPLANEWAVEFIELD_H

// The free field of a plane SV or P wave that reaches a stack of horizontal
// soil layers from the elastic half-space below them at an angle to the
// vertical, solved frequency by frequency with 4 x 4 layer matrices.
//
// Layers are numbered from the surface down: index j = 0 is the top layer,
// whose top is the free surface, and j = Nlayer - 1 is the half-space. The
// matrix routines take the 1-based layer number n = j + 1. Every layer
// carries four plane waves (down- and up-going P and SV) of one horizontal
// phase velocity c (Snell's law), each given by its amplitude at the top of
// the layer; the incident wave is the up-going wave of the half-space.
// Amplitudes are those of the potentials scaled by the frequency: with z the
// depth below the top of the layer and exp(i (omega t - k x)) understood,
// the P potential is -(alpha / omega)^2 (P_up e^(i k r_alpha z) + P_down
// e^(-i k r_alpha z)) and the SV potential 2 (beta / omega)^2 (SV_up
// e^(i k r_beta z) + SV_down e^(-i k r_beta z)), displacements being
// u_x = d(phi)/dx - d(psi)/dz and u_z = d(phi)/dz + d(psi)/dx (z down).
//
// A 4 x 4 complex matrix is 16 values, row by row. The motion-stress vector
// is (horizontal velocity / c, vertical velocity / c, normal stress, shear
// stress); a layer's amplitude vector is (P_down + P_up, P_down - P_up,
// SV_down - SV_up, SV_down + SV_up). The layer matrix `a` carries the
// motion-stress vector from the top of a layer to its bottom; the inverse E
// matrix turns it into the layer's amplitude vector.
//
// Damping enters through complex velocities V (1 + i xi), applied by the
// incidence set-up. A field is either harmonic (one frequency, evaluated as
// a steady motion at its time steps) or driven by a recorded acceleration
// given at a source point in the half-space (the incident wave's own
// acceleration along its direction of particle motion there), evaluated by
// an inverse transform over all frequencies.
//
// Set-up and computing operations return 1 on success and -1 after a
// message; an operation that needs what an earlier one failed to set up
// (a profile, an incidence, amplitudes) is refused with a message.
#include <array>
#include <complex>
#include <span>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "seismic/Signal.h"

class InclinePlaneWaveField : public seismic::SignalRoutines {
public:
    using Complex = seismic::Complex;
    using Matrix4 = std::array<Complex, 16>;

    InclinePlaneWaveField();
    // tag, axis number (1 x, 2 y, 3 z) about which the plane of incidence is
    // turned and the angle in degrees, time step and number of steps (of a
    // harmonic field), axis number normal to the soil surface and the
    // surface's coordinate on it.
    InclinePlaneWaveField(int tag, int anticlockwise_angle_from_axis, double anticlockwise_angle_from_axis_angle,
                          double time_step, int Ntime, int soil_surface_axis, double soil_surface_axis_exp);

    // A new field in the form the domain's store owns.
    static Domain::Owned<InclinePlaneWaveField> create(int tag, int anticlockwise_angle_from_axis,
                                                       double anticlockwise_angle_from_axis_angle, double time_step,
                                                       int Ntime, int soil_surface_axis,
                                                       double soil_surface_axis_exp);

    int getTag() const { return tag; }
    void setTag(int newTag) { tag = newTag; }
    int get_Ntime() const { return _Ntime; }
    double get_time_step() const { return _time_step; }
    // -1 for a harmonic field, 1 for an SV and 0 for a P input signal.
    int getTagWaveType() const { return tag_wave_type; }
    int get_Nlayer() const { return Nlayer; }
    // The axis normal to the soil surface (1, 2, 3 for x, y, z; the soil
    // lies below the surface, at lower coordinates) and the surface's
    // coordinate on it.
    int get_soil_surface_axis() const { return soil_surface_axis; }
    double get_soil_surface_location() const { return soil_surface_axis_exp; }

    // Stored as given, in degrees from the vertical; 0 means not set. 1.
    int set_incident_SV_angle(double angle);
    // The language's own line of an incident angle of 0 (not set) of the SV
    // or P wave, of a harmonic wave or of a record, which its refusals print
    // before naming the field or the statement and the way on.
    static void print_missing_angle_line(bool sv, bool record);
    int set_incident_P_angle(double angle);

    // ------------------------------------------------------------ soil profile
    // Velocities, densities and damping ratios per layer (the last the
    // half-space's), thicknesses of the layers above the half-space. The
    // checks of seismic::check_soil_profile, on the real parts of the
    // velocities; 1, or -1 with the field unchanged.
    int set_soil_profile(const std::vector<Complex>& Vs, const std::vector<Complex>& Vp,
                         const std::vector<double>& rho, const std::vector<double>& damp,
                         const std::vector<double>& thick);
    // Five columns by rows from the top down: Vs, Vp, rho, damping, thickness
    // (none for the half-space), each multiplied by its factor.
    int set_soil_profile_Vs_and_Vp(const std::string& fileName, double factorVs, double factorVp, double factorRho,
                                   double factorDamping, double factorThickness);

    // ------------------------------------------------------------ wave parameters and matrices
    // Appends r_alpha, r_beta and gamma of every layer for the current
    // horizontal phase velocity c: r = sqrt((c / V)^2 - 1) when |c| > |V|,
    // else -i sqrt(1 - (c / V)^2); gamma = 2 (beta / c)^2.
    void set_r_alp_bet_Gam();
    // The inverse E matrix of layer number n.
    void transfer_matrix_invE(Complex* out, const std::vector<Complex>& Vp, const std::vector<Complex>& Vs,
                              const std::vector<Complex>& r_alpha, const std::vector<Complex>& r_beta,
                              const std::vector<Complex>& gamma, const std::vector<double>& rho, Complex c,
                              int n) const;
    // The layer matrix of layer number n (1 .. Nlayer - 1) at frequency index f.
    void transfer_matrix_a(Complex* out, const std::vector<Complex>& k, const std::vector<Complex>& r_alpha,
                           const std::vector<Complex>& r_beta, const std::vector<double>& thick,
                           const std::vector<Complex>& gamma, const std::vector<double>& rho, Complex c, int n,
                           int f) const;

    // Dense complex n x n matrices (n up to 4), row by row, through BLAS and
    // LAPACK. The transpose needs distinct arrays; the inverse and the
    // product may write over an operand. The inverse gives 0, or -1 after a
    // message (none when `quiet`) when the matrix is singular or holds
    // values that are not numbers (the output is then left as it was).
    static void zgeTranspose(Complex* out, const Complex* in, int n);
    static int complex_matrix_inversion(Complex* out, const Complex* in, int n, bool quiet = false);
    static void complex_matrix_multiplication(const Complex* A, const Complex* B, Complex* C, int n);

    // ------------------------------------------------------------ harmonic incidence
    // times i dt for i < Ntime. 1.
    int set_harmonic_time();
    // The field's only frequency, f in Hz. 1.
    int set_harmonic_frequency(double f);
    // The incident wave of potential amplitude A (m^2) at the field's
    // frequency: applies the damping, sets the incident amplitude, then the
    // phase velocity c = V / sin(angle) of the half-space velocity V and the
    // wave parameters. -1 after a message without a profile or a frequency
    // (nothing changed), without an angle, or with a phase velocity other
    // than one already set.
    int set_harmonic_incident_SV_amplitude(double A);
    int set_harmonic_incident_P_amplitude(double A);

    // ------------------------------------------------------------ input signal
    // The point's local horizontal coordinate (along the wave's horizontal
    // direction of travel), depth below the surface, rotation angle phi of
    // the plane of incidence (radians, from horizontal axis a towards b),
    // and the axis numbers a and b, for a global point (x, y, z).
    std::array<double, 5> transfer_to_local_xz(std::span<const double> point) const;
    // Layer number (1-based, Nlayer the half-space) and depth inside it.
    std::array<double, 2> coordinate_transformation(double depth) const;
    // The point where the input signal is given; it must lie in the
    // half-space. 1, or -1 after a message (no profile, axes that are not
    // 1, 2, 3, a point above the half-space), nothing changed.
    int set_source_location(std::span<const double> point);
    // Reads (time, acceleration) and (time, displacement) pairs, scales the
    // values, pads the record with T_c seconds of rest at either end and sets
    // up the incident wave (1 SV, 0 P) from the acceleration. 1, or -1 after
    // a message.
    int set_motions(const std::string& accelerationFile, const std::string& displacementFile,
                    double accelerationFactor, double displacementFactor, double compensationTime, int waveType);
    // The frequency grid of the record (f_0 replaced by 1e-4 Hz), the
    // transform of the acceleration and the incident amplitude of every
    // frequency in the half-space. 1, or -1 after a message.
    int set_motions_input_potential(const std::vector<double>& times, const std::vector<double>& accelerations,
                                    const std::vector<double>& displacements, int waveType);

    // ------------------------------------------------------------ amplitudes
    // Per frequency: the reflected waves of the half-space for which the
    // surface is free of stress, then the four waves of every layer, carried
    // down from the surface and checked against the half-space's
    // (relative to the largest amplitude there, within 1e-6: the motions keep six digits). A frequency
    // whose matrices have no inverse or whose amplitudes do not carry back
    // is left out (its amplitudes zero, said once) where the record holds
    // less than 1e-10 of its largest amplitude there. 1; -1 after a message
    // for a field whose incidence was not set up, or a frequency that cannot
    // be computed and is not left out (the message says why: the growing
    // side of a wave that decays with depth, past the critical angle), with
    // `amplitude_verified` false.
    int computation_amplitude();

    // ------------------------------------------------------------ motion at a location
    // The motions of global point `point` (three coordinates) into the block
    // of node index m of `acc` and `dis`: entries (3 m + j - 1) Ntime + t for
    // global axis j and step t. The harmonic one for harmonic fields, the
    // transient one for input-signal fields. 1, or -1 after a message (a
    // field not ready, arrays too short for the block), nothing written.
    int compute_motion_at_location(std::span<const double> point, std::span<double> acc, std::span<double> dis,
                                   int m) const;
    int compute_motion_at_location_time_signal(std::span<const double> point, std::span<double> acc,
                                               std::span<double> dis, int m) const;
    // The real signal of N samples whose one-sided spectrum (bins 0 .. h,
    // h = N / 2 rounded down) is `half`; empty after a message when `half`
    // has another length.
    std::vector<double> ifft_with_half_complex_FFT_input(int N, std::vector<Complex> half) const;

    // Whether the field can be evaluated; false after a message naming
    // `operation` (no profile, axes other than 1, 2, 3, no incidence, no
    // amplitudes, no time axis).
    bool ready_for_motions(const char* operation) const;

    // ------------------------------------------------------------ results, for inspection
    const std::vector<double>& get_times() const { return times; }
    const std::vector<double>& get_freqs() const { return freqs; }
    const std::vector<double>& get_omegas() const { return omegas; }
    const std::vector<Complex>& get_wave_number() const { return wave_number; }
    const std::vector<Complex>& get_r_alp() const { return r_alp; }
    const std::vector<Complex>& get_r_bet() const { return r_bet; }
    const std::vector<Complex>& get_Gam() const { return Gam; }
    const std::vector<Complex>& get_soil_Vs() const { return soil_Vs; }
    const std::vector<Complex>& get_soil_Vp() const { return soil_Vp; }
    const std::vector<double>& get_soil_thick() const { return soil_thick; }
    Complex get_horizontal_phase_velocity() const { return horizontal_phase_velocity; }
    bool is_amplitude_verified() const { return amplitude_verified; }
    double get_source_x() const { return source_x; }
    double get_source_z() const { return source_z; }
    int get_source_layer() const { return source_layer; }
    // Amplitude [f][j] of each wave.
    const std::vector<std::vector<Complex>>& get_SV_up() const { return SV_up; }
    const std::vector<std::vector<Complex>>& get_P_up() const { return P_up; }
    const std::vector<std::vector<Complex>>& get_SV_down() const { return SV_down; }
    const std::vector<std::vector<Complex>>& get_P_down() const { return P_down; }

private:
    // set_soil_profile, `source` naming the file and its rows' lines in the
    // refusals.
    int set_checked_profile(const std::vector<Complex>& Vs, const std::vector<Complex>& Vp,
                            const std::vector<double>& rho, const std::vector<double>& damp,
                            const std::vector<double>& thick, const seismic::ProfileSource* source);
    // The second part of the message of a frequency that cannot be
    // computed: the angle, the critical angle and the wave that outgrows a
    // double across its layer.
    void explainLostPrecision(std::size_t f) const;
    // The common part of the two harmonic amplitude setters.
    int setHarmonicIncidence(bool sv, double A);
    // The map J from the surface's motion-stress vector to the half-space's
    // amplitudes at frequency f: the half-space's invE times the layers'
    // matrices, the lowest layer's first. False where it holds a value that
    // is no finite number: `beyond` then the layer (from 1, the top one)
    // whose matrix made the product pass the largest double, or 0 where the
    // half-space's invE has no finite entries (a wave grazing it).
    bool surfaceToHalfSpace(std::size_t f, Matrix4& J, int& beyond) const;
    // Whether the record's transform holds next to nothing at frequency f
    // (1e-10 of its largest amplitude `largest`): such a frequency is left
    // out where double precision cannot carry it.
    bool negligibleAt(std::size_t f, double largest) const;
    // Whether the layers' matrices can be multiplied in doubles at every
    // frequency of the field that is not left out; where their product
    // passes the largest double, the profile is refused, naming its file,
    // the row of the layer and the frequency, and dropped (the field has no
    // soil profile): false. Before any amplitude is stored.
    bool transferFormable();
    // Stores c after comparing it with a phase velocity already set; -1
    // after the message of `operation` when they differ.
    int storePhaseVelocity(Complex c, const char* operation);
    // V (1 + i xi) for every layer's two velocities.
    void applyDamping();
    bool hasProfile(const char* operation) const;
    bool axesValid(const char* operation) const;
    // The horizontal and vertical motion spectra of one point at frequency
    // n, in layer number L at depth z inside it, local coordinate x;
    // `leaveOut` 0 leaves out the up-going P term, 1 the up-going SV term,
    // -1 none.
    void motionSpectra(int n, int L, double z, double x, int leaveOut, Complex& H, Complex& V) const;
    // The rows of node m in a motion array (layout of the motion routines):
    // horizontal axes a and b and the vertical axis, for the local frame
    // `local` of transfer_to_local_xz.
    std::array<double*, 3> rowsOfNode(std::span<double> values, int m, const std::array<double, 5>& local) const;
    // Checks that the arrays hold node m's block; false after a message.
    bool blockFits(std::span<double> acc, std::span<double> dis, int m, const char* operation) const;

    double pi = 3.14159265359;
    double dbl_min = 2.2250738585072014e-308;
    Complex imag_unit{0.0, 1.0};
    int tag = 0;
    std::vector<Complex> soil_Vs, soil_Vp;
    std::vector<double> soil_rho, soil_damp, soil_thick;
    int Nlayer = 0;
    // The soil profile file last given, for the message of a command that
    // needs the profile it did not give.
    seismic::ProfileSource profileGiven;
    int anticlockwise_angle_from_axis = 0;
    double anticlockwise_angle_from_axis_angle = 0.0;
    double _time_step = 0.0;
    int _Ntime = 0;
    int soil_surface_axis = 0;
    double soil_surface_axis_exp = 0.0;
    std::vector<std::vector<Complex>> SV_up, P_up, SV_down, P_down;
    std::vector<double> times, freqs, omegas;
    std::vector<Complex> wave_number;
    double incident_P_angle = 0.0;
    double incident_SV_angle = 0.0;
    int tag_wave_type = -1;
    double zero_tolerance = 1e-20;
    std::vector<Complex> r_alp, r_bet, Gam;
    // |X| of the record's transform per frequency (empty for a harmonic field).
    std::vector<double> input_amplitude;
    double source_x = 0.0;
    double source_z = 0.0;
    int source_layer = 0;
    Complex horizontal_phase_velocity{0.0, 0.0};
    bool phase_velocity_set = false;
    bool amplitude_verified = false;
};

#endif
