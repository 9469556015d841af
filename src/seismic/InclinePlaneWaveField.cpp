/*
 * Computes the motion that an inclined plane P or SV wave, arriving from the half-space, causes in
 * horizontally layered soil, by 4 x 4 transfer matrices worked out frequency by frequency. A
 * profile comes first; then an incidence, either one harmonic or a recorded signal with its source
 * point, damps the velocities and fixes the horizontal phase velocity and the wave numbers.
 * computation_amplitude then solves the up- and down-going amplitudes of the layers, and the
 * compute_motion methods turn them into histories at a point. Layers are numbered from 1 at the
 * surface, the last being the half-space, while vectors are indexed from 0.
 */
#include "seismic/InclinePlaneWaveField.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>

extern "C" {
// BLAS and LAPACK, Fortran calling convention (the trailing lengths are
// those of the character arguments).
void zgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const std::complex<double>* alpha, const std::complex<double>* a, const int* lda,
            const std::complex<double>* b, const int* ldb, const std::complex<double>* beta,
            std::complex<double>* c, const int* ldc, std::size_t, std::size_t);
void zgetrf_(const int* m, const int* n, std::complex<double>* a, const int* lda, int* ipiv, int* info);
void zgetri_(const int* n, std::complex<double>* a, const int* lda, const int* ipiv, std::complex<double>* work,
             const int* lwork, int* info);
}

namespace {

using Complex = InclinePlaneWaveField::Complex;

void destroy(InclinePlaneWaveField* field) { delete field; }

bool isFinite(const Complex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// sin(x) / r with its limit x / r -> d k (x = d k r) where r is zero.
Complex sinOver(Complex x, Complex r, Complex dk) { return r == Complex(0.0, 0.0) ? dk : std::sin(x) / r; }

// y = M x for a 4 x 4 matrix stored row by row.
std::array<Complex, 4> times4(const Complex* M, const std::array<Complex, 4>& x) {
    std::array<Complex, 4> y{};
    for (int r = 0; r < 4; ++r) y[r] = M[4 * r] * x[0] + M[4 * r + 1] * x[1] + M[4 * r + 2] * x[2] + M[4 * r + 3] * x[3];
    return y;
}

}  // namespace

InclinePlaneWaveField::InclinePlaneWaveField() : seismic::SignalRoutines("InclinePlaneWaveField") {}

InclinePlaneWaveField::InclinePlaneWaveField(int tag, int anticlockwise_angle_from_axis,
                                             double anticlockwise_angle_from_axis_angle, double time_step, int Ntime,
                                             int soil_surface_axis, double soil_surface_axis_exp)
    : seismic::SignalRoutines("InclinePlaneWaveField"),
      tag(tag),
      anticlockwise_angle_from_axis(anticlockwise_angle_from_axis),
      anticlockwise_angle_from_axis_angle(anticlockwise_angle_from_axis_angle),
      _time_step(time_step),
      _Ntime(Ntime),
      soil_surface_axis(soil_surface_axis),
      soil_surface_axis_exp(soil_surface_axis_exp) {}

Domain::Owned<InclinePlaneWaveField> InclinePlaneWaveField::create(int tag, int anticlockwise_angle_from_axis,
                                                                   double anticlockwise_angle_from_axis_angle,
                                                                   double time_step, int Ntime, int soil_surface_axis,
                                                                   double soil_surface_axis_exp) {
    return Domain::Owned<InclinePlaneWaveField>(
        new InclinePlaneWaveField(tag, anticlockwise_angle_from_axis, anticlockwise_angle_from_axis_angle, time_step,
                                  Ntime, soil_surface_axis, soil_surface_axis_exp),
        destroy);
}

// In degrees, as the sine is later taken of angle * pi / 180. The value 0 means not given: the
// incidence methods refuse it, since the phase velocity is V / sin(angle).
int InclinePlaneWaveField::set_incident_SV_angle(double angle) {
    incident_SV_angle = angle;
    return 1;
}

int InclinePlaneWaveField::set_incident_P_angle(double angle) {
    incident_P_angle = angle;
    return 1;
}

// ---------------------------------------------------------------- soil profile

int InclinePlaneWaveField::set_soil_profile(const std::vector<Complex>& Vs, const std::vector<Complex>& Vp,
                                            const std::vector<double>& rho, const std::vector<double>& damp,
                                            const std::vector<double>& thick) {
    // Forgets the file of an earlier profile, so that later messages do not name a file or line
    // for values that came as vectors.
    profileGiven = {};
    return set_checked_profile(Vs, Vp, rho, damp, thick, nullptr);
}

// The check sees the real parts of the velocities. The members are overwritten after it has
// passed, so a refused profile leaves the previous one in place. The velocities stored here are
// still undamped; the incidence methods apply the damping.
int InclinePlaneWaveField::set_checked_profile(const std::vector<Complex>& Vs, const std::vector<Complex>& Vp,
                                               const std::vector<double>& rho, const std::vector<double>& damp,
                                               const std::vector<double>& thick,
                                               const seismic::ProfileSource* source) {
    std::vector<double> realVs(Vs.size()), realVp(Vp.size());
    std::transform(Vs.begin(), Vs.end(), realVs.begin(), [](Complex v) { return v.real(); });
    std::transform(Vp.begin(), Vp.end(), realVp.begin(), [](Complex v) { return v.real(); });
    if (seismic::check_soil_profile("InclinePlaneWaveField", {&realVs, &realVp}, rho, damp, thick, 0.0, source) < 0)
        return -1;
    soil_Vs = Vs;
    soil_Vp = Vp;
    soil_rho = rho;
    soil_damp = damp;
    soil_thick = thick;
    Nlayer = static_cast<int>(Vs.size());
    return 1;
}

int InclinePlaneWaveField::set_soil_profile_Vs_and_Vp(const std::string& fileName, double factorVs, double factorVp,
                                                      double factorRho, double factorDamping,
                                                      double factorThickness) {
    std::vector<std::vector<double>> c;
    if (!seismic::readSoilProfile(fileName, {factorVs, factorVp, factorRho, factorDamping, factorThickness},
                                  "InclinePlaneWaveField", "set_soil_profile_Vs_and_Vp", c, &profileGiven))
        return -1;
    const std::vector<Complex> Vs(c[0].begin(), c[0].end()), Vp(c[1].begin(), c[1].end());
    return set_checked_profile(Vs, Vp, c[2], c[3], c[4], &profileGiven);
}

// Two is the least: one layer over the half-space. transferFormable sets Nlayer back to 0 when it
// refuses a profile, so later calls are stopped here.
bool InclinePlaneWaveField::hasProfile(const char* /*operation*/) const {
    if (Nlayer >= 2) return true;
    std::cerr << "Error: inclined wave field No " << tag << " has no soil profile: "
              << seismic::missingProfile(seismic::statementOf("InclinePlaneWaveField") + " No " + std::to_string(tag),
                                         profileGiven)
              << "; its motions cannot be computed." << std::endl;
    return false;
}

bool InclinePlaneWaveField::axesValid(const char* /*operation*/) const {
    auto valid = [](int axis) { return axis >= 1 && axis <= 3; };
    if (valid(soil_surface_axis) && valid(anticlockwise_angle_from_axis)) return true;
    std::cerr << "Error: inclined wave field No " << tag
              << " has the soil surface axis " << soil_surface_axis << " and the rotation axis "
              << anticlockwise_angle_from_axis << "; both must be 1, 2 or 3 (x, y or z)" << std::endl;
    return false;
}

// ---------------------------------------------------------------- wave parameters and matrices

void InclinePlaneWaveField::set_r_alp_bet_Gam() {
    // r is the vertical wave number of a wave divided by the horizontal one. Where |c| > |V| the
    // wave travels: c = 2 V gives sqrt(4 - 1) = 1.732. Otherwise it is evanescent: c = V / 2 gives
    // -i sqrt(1 - 0.25) = -0.866 i, and the negative sign makes the down-going exp(-i k r z) of
    // motionSpectra decay with depth.
    const Complex c = horizontal_phase_velocity;
    auto r = [&](Complex V) {
        const Complex q = c / V;
        if (std::norm(c) > std::norm(V)) return std::sqrt(q * q - 1.0);
        return -imag_unit * std::sqrt(1.0 - q * q);
    };
    // The values are appended in layer order and come from the damped velocities, so entry j
    // belongs to layer j + 1 and applyDamping must have run before.
    for (int j = 0; j < Nlayer; ++j) {
        r_alp.push_back(r(soil_Vp[j]));
        r_bet.push_back(r(soil_Vs[j]));
        const Complex beta_c = soil_Vs[j] / c;
        Gam.push_back(2.0 * beta_c * beta_c);
    }
}

void InclinePlaneWaveField::transfer_matrix_invE(Complex* out, const std::vector<Complex>& Vp,
                                                 const std::vector<Complex>& Vs, const std::vector<Complex>& r_alpha,
                                                 const std::vector<Complex>& r_beta, const std::vector<Complex>& gamma,
                                                 const std::vector<double>& rho, Complex c, int n) const {
    // The row-major result turns the motion-stress vector of layer n into the amplitude
    // combinations z that store() in computation_amplitude takes apart: z0 and z2 depend on
    // components 0 and 2, z1 and z3 on components 1 and 3. The entries divide by ra and rb, so a
    // wave that grazes the layer (r = 0) leaves values that are not finite.
    const int j = n - 1;
    const Complex alpha = Vp[j], beta = Vs[j], ra = r_alpha[j], rb = r_beta[j], g = gamma[j];
    const double density = rho[j];
    const Complex alpha2 = alpha * alpha, c2 = c * c;
    const Complex zero(0.0, 0.0), one(1.0, 0.0);
    const Complex ba = beta / alpha;
    const Complex entries[16] = {
        -2.0 * ba * ba,       zero, one / (density * alpha2),         zero,
        zero, (g - 1.0) * c2 / (alpha2 * ra), zero, one / (density * alpha2 * ra),
        (g - 1.0) / (g * rb), zero, -one / (density * c2 * g * rb),   zero,
        zero,                 one,  zero,                             one / (density * c2 * g)};
    std::copy(entries, entries + 16, out);
}

void InclinePlaneWaveField::transfer_matrix_a(Complex* out, const std::vector<Complex>& k,
                                              const std::vector<Complex>& r_alpha, const std::vector<Complex>& r_beta,
                                              const std::vector<double>& thick, const std::vector<Complex>& gamma,
                                              const std::vector<double>& rho, Complex c, int n, int f) const {
    // The matrix takes the motion-stress vector at the top of layer n to the one at its bottom,
    // for frequency index f. With a thickness of 0, dk, P and Q are 0 and the cosines are 1, so
    // a[0] = g - (g - 1) = 1 while the off-diagonal entries vanish: the identity.
    const int j = n - 1;
    const Complex ra = r_alpha[j], rb = r_beta[j], g = gamma[j], dk = thick[j] * k[f];
    const Complex P = dk * ra, Q = dk * rb;
    const Complex cP = std::cos(P), cQ = std::cos(Q), sP = std::sin(P), sQ = std::sin(Q);
    // sin P / r_alpha and sin Q / r_beta, finite where a wave grazes the layer (r = 0).
    const Complex sPra = sinOver(P, ra, dk), sQrb = sinOver(Q, rb, dk);
    const Complex m = rho[j] * c * c, i = imag_unit, g1 = g - 1.0;
    Complex* a = out;
    a[0] = g * cP - g1 * cQ;
    a[1] = i * (g1 * sPra + g * rb * sQ);
    a[2] = -(cP - cQ) / m;
    a[3] = i * (sPra + rb * sQ) / m;
    a[4] = -i * (g * ra * sP + g1 * sQrb);
    a[5] = g * cQ - g1 * cP;
    a[6] = i * (ra * sP + sQrb) / m;
    a[7] = a[2];
    a[8] = m * g * g1 * (cP - cQ);
    a[9] = i * m * (g1 * g1 * sPra + g * g * rb * sQ);
    a[10] = a[5];
    a[11] = a[1];
    a[12] = i * m * (g * g * ra * sP + g1 * g1 * sQrb);
    a[13] = a[8];
    a[14] = a[4];
    a[15] = a[0];
}

void InclinePlaneWaveField::zgeTranspose(Complex* out, const Complex* in, int n) {
    // The two arrays must not overlap: an entry written early would be read again as input later.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) out[c * n + r] = in[r * n + c];
}

// Returns 0 on success, unlike the 1 of the setters, and -1 otherwise. The result is written at
// the very end, so out keeps its content on failure and may be the same array as in. quiet
// silences the messages about the matrix itself, for frequencies that the caller may leave out.
int InclinePlaneWaveField::complex_matrix_inversion(Complex* out, const Complex* in, int n, bool quiet) {
    if (n < 1 || n > 4) {
        std::cout << "ComplexMatrixInverse: matrices of 1 to 4 rows only, not " << n << std::endl;
        return -1;
    }
    // LAPACK works on columns: the transpose of a row-major matrix.
    Complex A[16], work[40];
    int pivots[4], info = 0;
    const int lwork = 10 * n;
    zgeTranspose(A, in, n);
    zgetrf_(&n, &n, A, &n, pivots, &info);
    // A positive info from zgetrf means an exactly zero pivot: the matrix is singular, and zgetri
    // must not be given its factors.
    if (info != 0) {
        if (!quiet) std::cout << "ComplexMatrixInverse: Error at zgetrf  \n" << std::flush;
        return -1;
    }
    zgetri_(&n, A, &n, pivots, work, &lwork, &info);
    if (info != 0) {
        if (!quiet) std::cout << "ComplexMatrixInverse: Error at zgetri  \n" << std::flush;
        return -1;
    }
    // A matrix holding infinities or values that are not numbers factorises
    // without a zero pivot, but has no inverse to give.
    if (!std::all_of(A, A + n * n, isFinite)) {
        if (!quiet)
            std::cout << "ComplexMatrixInverse: the matrix holds values that are not numbers; it has no inverse"
                  << std::endl;
        return -1;
    }
    zgeTranspose(out, A, n);
    return 0;
}

// n may be 4 at most, as W holds 16 values. The product is A B in that order, on which the chains
// of layer matrices rely.
void InclinePlaneWaveField::complex_matrix_multiplication(const Complex* A, const Complex* B, Complex* C, int n) {
    // Row-major A and B read as columns are their transposes; marked
    // transposed, zgemm forms A B in columns, into W so that C may be A or B.
    Complex W[16];
    const Complex one(1.0, 0.0), zero(0.0, 0.0);
    zgemm_("T", "T", &n, &n, &n, &one, A, &n, B, &n, &zero, W, &n, 1, 1);
    zgeTranspose(C, W, n);
}

// ---------------------------------------------------------------- harmonic incidence

int InclinePlaneWaveField::set_harmonic_time() {
    times.clear();
    for (int i = 0; i < _Ntime; ++i) times.push_back(static_cast<double>(i) * _time_step);
    return 1;
}

// Replaces the grid by a single frequency f in Hz, with its angular frequency 2 pi f.
// setHarmonicIncidence refuses to run while omegas is empty, so this comes before the amplitude
// setters.
int InclinePlaneWaveField::set_harmonic_frequency(double f) {
    freqs.assign(1, f);
    omegas.assign(1, (f + f) * pi);
    return 1;
}

int InclinePlaneWaveField::set_harmonic_incident_SV_amplitude(double A) { return setHarmonicIncidence(true, A); }

int InclinePlaneWaveField::set_harmonic_incident_P_amplitude(double A) { return setHarmonicIncidence(false, A); }

// Turns real velocities into complex ones, V (1 + i d): 200 m/s with d = 0.05 becomes 200 + 10 i.
// The stored profile itself is changed, so each call multiplies once more; r, Gam and the phase
// velocity have to be derived after it.
void InclinePlaneWaveField::applyDamping() {
    for (int j = 0; j < Nlayer; ++j) {
        const double d = soil_damp[j];
        const Complex factor(1.0 + d * imag_unit.real(), d * imag_unit.imag());
        soil_Vs[j] *= factor;
        soil_Vp[j] *= factor;
    }
}

// The layers share one horizontal phase velocity, as Snell's law demands, so a second, different
// value is refused; the comparison is exact. Storing it also derives r and Gam, which the code
// after a successful call reads.
int InclinePlaneWaveField::storePhaseVelocity(Complex c, const char* /*operation*/) {
    if (phase_velocity_set && (c.real() != horizontal_phase_velocity.real() ||
                               c.imag() != horizontal_phase_velocity.imag())) {
        std::cerr << " - Horizontal phase velocities are not compatible!" << std::endl;
        std::cerr << "Error: inclined wave field No " << tag
                  << ": the horizontal phase velocities of its layers do not agree; its motions are not computed."
                  << std::endl;
        return -1;
    }
    phase_velocity_set = true;
    horizontal_phase_velocity = c;
    set_r_alp_bet_Gam();
    return 1;
}

void InclinePlaneWaveField::print_missing_angle_line(bool sv, bool record) {
    std::cerr << (record ? " - Please set non-zero incident angle of the bedrock " : " - Please set the incident angle "
                                                                                        "of the bedrock ")
              << (sv ? "SV" : "P") << " wave first!!" << std::endl;
}

int InclinePlaneWaveField::setHarmonicIncidence(bool sv, double A) {
    const char* operation = sv ? "set_harmonic_incident_SV_amplitude()" : "set_harmonic_incident_P_amplitude()";
    if (!hasProfile(operation)) return -1;
    if (omegas.empty()) {
        std::cerr << "Error: inclined wave field No " << tag
                  << " has no frequency: give its statement a harmonic frequency above 0." << std::endl;
        return -1;
    }
    const int N = Nlayer;
    // One row per frequency, one entry per layer. The harmonic case uses row 0, whose last entry
    // receives the known incident amplitude; the others wait for computation_amplitude.
    for (auto* container : {&SV_up, &P_up, &SV_down, &P_down})
        container->emplace_back(static_cast<std::size_t>(N), Complex(0.0, 0.0));
    applyDamping();
    const double omega = omegas[0];
    const Complex V = sv ? soil_Vs[N - 1] : soil_Vp[N - 1];
    // The factors cancel the squared velocity over omega^2 in motionSpectra: apart from the
    // exponentials, the SV wave's vertical spectrum becomes i k A and the P wave's horizontal one
    // -i k A, so A acts as the amplitude of a displacement potential. With omega = 10, A = 0.01
    // and V = 100 the SV entry is 1 / 20000 = 5e-5 and the P entry -1 / 10000 = -1e-4.
    if (sv)
        SV_up[0][N - 1] = (omega * A * omega) / (V * (2.0 * V));
    else
        P_up[0][N - 1] = (-A * omega * omega) / (V * V);
    const double angle = sv ? incident_SV_angle : incident_P_angle;
    if (angle == 0.0) {
        print_missing_angle_line(sv, false);
        std::cerr << "Error: inclined wave field No " << tag << " has no incident angle of its bedrock "
                  << (sv ? "SV" : "P") << " wave: give it in its statement (add wave field No " << tag
                  << " type Inclined_Plane_Wave ...)." << std::endl;
        return -1;
    }
    // By Snell's law the wave runs along the surface at V / sin(angle): at 30 degrees a V of 200
    // m/s gives c = 400 m/s. Dividing both parts by the real s keeps the ratio of imaginary to
    // real part, so c / V stays real even with damping.
    const double s = std::sin(angle * pi / 180.0);
    const Complex c(V.real() / s, V.imag() / s);
    if (storePhaseVelocity(c, operation) < 0) return -1;
    wave_number.assign(1, Complex(omega, 0.0) / c);
    // Comes last, as it multiplies the layer matrices with the r values and wave numbers set just
    // before.
    return transferFormable() ? 1 : -1;
}

// ---------------------------------------------------------------- local frame and source

std::array<double, 5> InclinePlaneWaveField::transfer_to_local_xz(std::span<const double> point) const {
    // Returns the distance along the direction of travel, the depth, the angle phi of that
    // direction from axis a, and the axis numbers a and b. A vertical axis outside 1 to 3 or a
    // point of fewer than three coordinates gives zeros, and an axis number of 0 is of no use to
    // rowsOfNode; the callers test the axes first.
    const int v = soil_surface_axis;
    if (v < 1 || v > 3 || point.size() < 3) return {0.0, 0.0, 0.0, 0.0, 0.0};
    // The horizontal axes in cyclic order after the vertical one.
    const int a = v % 3 + 1, b = (v + 1) % 3 + 1;
    // Vertical axis 3 gives a = 1 and b = 2; axis 2 gives a = 3 and b = 1; axis 1 gives a = 2 and
    // b = 3. The triple a, b, vertical is therefore right-handed.
    const double E = point[a - 1], G = point[b - 1];
    const double depth = soil_surface_axis_exp - point[v - 1];
    const double theta = anticlockwise_angle_from_axis_angle / 180.0 * pi;
    // The angle is counted from the named axis, and b already lies 90 degrees from a. If the
    // vertical axis itself is named, the message is printed and phi stays 0.
    double phi = 0.0;
    if (anticlockwise_angle_from_axis == a)
        phi = theta;
    else if (anticlockwise_angle_from_axis == b)
        phi = theta + pi * 0.5;
    else
        std::cerr << "Wrong rotation has been specified!!! " << std::endl;
    const double rho = std::sqrt(E * E + G * G);
    double psi = 0.0;
    // acos covers 0 to pi, so points with G < 0 take the mirrored angle; at the origin, where E /
    // rho would be 0 / 0, psi stays 0. The result is the projection on the direction of travel: E
    // = 3, G = 4 and phi = 90 degrees give 4.
    if (rho >= 1e-10) psi = G >= 0.0 ? std::acos(E / rho) : 2.0 * pi - std::acos(E / rho);
    return {rho * std::cos(psi - phi), depth, phi, static_cast<double>(a), static_cast<double>(b)};
}

std::array<double, 2> InclinePlaneWaveField::coordinate_transformation(double depth) const {
    // Gives the layer number and the depth below that layer's top. With thicknesses 5 and 10,
    // depth 7 gives layer 2 at 2, and depth 15 gives layer 3, the half-space, at 0: a depth on an
    // interface belongs to the layer beneath. A point above the surface counts as layer 1 with a
    // negative depth.
    if (soil_thick.empty() || depth < soil_thick[0]) return {1.0, depth};
    const int m = static_cast<int>(soil_thick.size());
    double total = 0.0;
    for (double h : soil_thick) total += h;
    if (depth >= total) return {static_cast<double>(m + 1), depth - total};
    double above = soil_thick[0];
    for (int j = 2; j <= m; ++j) {
        const double below = above + soil_thick[j - 1];
        if (above <= depth && depth < below) return {static_cast<double>(j), depth - above};
        above = below;
    }
    return {static_cast<double>(m + 1), depth - total};
}

int InclinePlaneWaveField::set_source_location(std::span<const double> point) {
    const char* operation = "set_source_location()";
    if (!hasProfile(operation) || !axesValid(operation)) return -1;
    if (point.size() < 3) {
        std::cerr << "Error: (add wave field type Inclined_Plane_Wave) the source location needs three coordinates: "
                     "give source_location = (x, y, z)."
                  << std::endl;
        return -1;
    }
    // The half-space is the layer after the last thickness, so its number must equal Nlayer. The
    // depth is stored from the half-space's top, the same origin that motionSpectra uses, so the
    // record's phase and the computed motion refer to one frame.
    const auto local = transfer_to_local_xz(point);
    const auto layer = coordinate_transformation(local[1]);
    if (static_cast<int>(layer[0]) != Nlayer) {
        std::cerr << " - Source location is not at the bottom layer!!" << std::endl;
        std::cerr << "Error: (add wave field type Inclined_Plane_Wave) the source point (" << point[0] << ", " << point[1] << ", " << point[2] << ") lies at depth "
                  << local[1] << ", above the half-space of inclined wave field # " << tag << std::endl;
        return -1;
    }
    source_x = local[0];
    source_z = layer[1];
    source_layer = static_cast<int>(layer[0]);
    return 1;
}

// ---------------------------------------------------------------- input signal

namespace {
bool waveTypeValid(int waveType) {
    if (waveType == 0 || waveType == 1) return true;
    std::cerr << "- Undefined incident plane wave type!!" << std::endl;
    std::cerr << "Error: an inclined wave field's incident wave is of the type " << waveType
              << ", neither SV (0) nor P (1); its motions are not computed." << std::endl;
    return false;
}
}  // namespace

int InclinePlaneWaveField::set_motions(const std::string& accelerationFile, const std::string& displacementFile,
                                       double accelerationFactor, double displacementFactor,
                                       double compensationTime, int waveType) {
    if (!waveTypeValid(waveType)) return -1;
    std::vector<double> t, acc, dis;
    if (seismic::read_motion_files(accelerationFile, displacementFile, accelerationFactor, displacementFactor,
                                   "InclinePlaneWaveField", t, acc, dis) < 0)
        return -1;
    if (t.size() < 2) {
        std::cerr << "Error: (add wave field type Inclined_Plane_Wave) its record holds " << t.size()
                  << (t.size() == 1 ? " value" : " values") << ", too few for a motion: give records of two values or "
                  << "more." << std::endl;
        return -1;
    }
    // The step comes from the first two times; a step of 0 or a negative one is refused here,
    // before anything divides by it.
    const double dt = t[1] - t[0];
    if (dt < dbl_min) {
        std::cerr << "Error: (add wave field type Inclined_Plane_Wave) its record's time step is " << dt
                  << " s: give records whose times grow from line to line." << std::endl;
        return -1;
    }
    // Padding comes before the count is taken, so the frequency grid is built for the padded
    // record. The time members are set once it has succeeded.
    if (seismic::pad_record(compensationTime, dt, t, {&acc, &dis}, "InclinePlaneWaveField", "set_motions") < 0)
        return -1;
    _time_step = dt;
    times = std::move(t);
    _Ntime = static_cast<int>(times.size());
    // The records are read for what their files hold; a field whose profile
    // its own statement refused just before (and said why) goes no further,
    // without telling the missing profile again.
    if (Nlayer < 2) return -1;
    return set_motions_input_potential(times, acc, dis, waveType);
}

// The times and displacements are not used: the step and the count come from the members, and the
// motion is rebuilt from the accelerations alone. The source must have been placed and the angle
// set before. On success the incident amplitudes, r, Gam and the wave numbers are in place for
// computation_amplitude.
int InclinePlaneWaveField::set_motions_input_potential(const std::vector<double>& /*signalTimes*/,
                                                       const std::vector<double>& accelerations,
                                                       const std::vector<double>&, int waveType) {
    const char* operation = "set_motions_input_potential()";
    if (!waveTypeValid(waveType) || !hasProfile(operation)) return -1;
    if (source_layer != Nlayer) {
        std::cerr << "Error: inclined wave field No " << tag
                  << " has no source location in the half-space: give its statement a source_location below the layers" << std::endl;
        return -1;
    }
    applyDamping();
    tag_wave_type = waveType;
    if (_Ntime < 2) {
        std::cerr << "Error: inclined wave field No " << tag << ": its record holds " << _Ntime
                  << (_Ntime == 1 ? " value" : " values") << ", too few for a motion: give records of two values or "
                  << "more." << std::endl;
        return -1;
    }
    if (_time_step < dbl_min) {
        std::cerr << "Error: (add wave field type Inclined_Plane_Wave) its record's time step is " << _time_step
                  << " s: give records whose times grow from line to line." << std::endl;
        return -1;
    }
    if (accelerations.size() != static_cast<std::size_t>(_Ntime)) {
        std::cerr << "Error: inclined wave field No " << tag << ": " << accelerations.size()
                  << " accelerations for " << _Ntime << " time steps" << std::endl;
        return -1;
    }

    // The frequency grid: bins 0 .. h of the transform, n / (N dt) for a
    // count of samples of either parity (the real transforms take both; an
    // even count's bin h is the Nyquist frequency), so the parity is nothing
    // to tell.
    const int N = _Ntime, h = N / 2;
    freqs.resize(static_cast<std::size_t>(h) + 1);
    omegas.clear();
    // With a step of 0.01 s, 4 samples give 0, 25 and 50 Hz, and 5 samples give 0, 20 and 40 Hz.
    for (int n = 0; n <= h; ++n) {
        freqs[n] = N % 2 == 1 ? n / static_cast<double>(N) * (1.0 / _time_step)
                              : n / static_cast<double>(h) * (0.5 / _time_step);
        omegas.push_back(2.0 * pi * freqs[n]);
    }
    // Bin 0 gets a tiny frequency in place of 0, because motionSpectra divides the velocities by
    // omega and would otherwise produce values that are not finite.
    freqs[0] = 1e-4;
    omegas[0] = 2.0 * pi * 1e-4;
    std::vector<Complex> X(static_cast<std::size_t>(h) + 1);
    seismic::realForward(accelerations.data(), N, X.data());
    input_amplitude.resize(X.size());
    for (std::size_t n = 0; n < X.size(); ++n) input_amplitude[n] = std::abs(X[n]);

    // Type 1 selects the SV wave here and type 0 the P wave. The angle, the velocity, r and the
    // container follow this one choice, and compute_motion_at_location_time_signal tests the same
    // 1.
    const bool sv = waveType == 1;
    const double angle = sv ? incident_SV_angle : incident_P_angle;
    if (angle == 0.0) {
        print_missing_angle_line(sv, true);
        std::cerr << "Error: inclined wave field No " << tag << " has an incident angle of 0 for its bedrock "
                  << (sv ? "SV" : "P") << " wave: give an angle above 0 (a vertical wave is a wave field of its own, "
                  << "add wave field ...)." << std::endl;
        return -1;
    }
    const int j = source_layer - 1;
    const double s = std::sin(angle * pi / 180.0);
    const Complex V = sv ? soil_Vs[j] : soil_Vp[j];
    const Complex c(V.real() / s, V.imag() / s);
    if (storePhaseVelocity(c, operation) < 0) return -1;

    const Complex r = sv ? r_bet[j] : r_alp[j], i = imag_unit;
    wave_number.clear();
    for (int n = 0; n <= h; ++n) wave_number.push_back(Complex(omegas[n], 0.0) / c);
    // A profile whose layers' matrices pass the doubles is refused before
    // the amplitudes of every layer and frequency are stored.
    if (!transferFormable()) return -1;
    for (int n = 0; n <= h; ++n) {
        const double omega = omegas[n];
        const Complex k = wave_number[n];
        for (auto* container : {&SV_up, &P_up, &SV_down, &P_down})
            container->emplace_back(static_cast<std::size_t>(Nlayer), Complex(0.0, 0.0));
        Complex A(0.0, 0.0);
        // std::norm is the squared magnitude, so the tolerance applies to the square. Bins below
        // it keep an incident amplitude of 0.
        if (!(zero_tolerance > std::norm(X[n]))) {
            // phase is the wave's own exponential at the source point; dividing by it makes the
            // incident wave carry the record at that point. At 30 degrees the SV wave gives there
            // the spectra H = 0.866 X and V = -0.5 X, the P wave H = 0.5 X and V = 0.866 X, so the
            // record is the acceleration along the wave's own direction of motion.
            const Complex phase = std::exp(i * (k * r * source_z - k * source_x));
            A = sv ? i * s * c * omega * X[n] / (2.0 * V * V * phase)
                   : i * s * c * (-omega * X[n]) / (V * V * phase);
        }
        (sv ? SV_up : P_up)[n][j] = A;
    }
    return 1;
}

// ---------------------------------------------------------------- amplitudes

bool InclinePlaneWaveField::surfaceToHalfSpace(std::size_t f, Matrix4& J, int& beyond) const {
    // J ends as invE(N) a(N-1) ... a(1): the new factor goes on the right, so layer 1 acts first
    // on the surface vector. On failure beyond names the layer, counted from 1, whose matrix made
    // the product lose its finite values, or 0 for the half-space itself.
    const int N = Nlayer;
    const Complex c = horizontal_phase_velocity;
    transfer_matrix_invE(J.data(), soil_Vp, soil_Vs, r_alp, r_bet, Gam, soil_rho, c, N);
    // A wave grazing the half-space (its r zero) leaves its invE without
    // finite entries: no product of the layers' makes that.
    beyond = 0;
    if (!std::all_of(J.begin(), J.end(), isFinite)) return false;
    Matrix4 a{};
    for (int n = N - 1; n >= 1; --n) {
        transfer_matrix_a(a.data(), wave_number, r_alp, r_bet, soil_thick, Gam, soil_rho, c, n, static_cast<int>(f));
        complex_matrix_multiplication(J.data(), a.data(), J.data(), 4);
        if (!std::all_of(J.begin(), J.end(), isFinite)) {
            beyond = n;
            return false;
        }
    }
    return true;
}

bool InclinePlaneWaveField::negligibleAt(std::size_t f, double largest) const {
    // Where input_amplitude is empty, as for a purely harmonic field, nothing is negligible. For a
    // record whose largest amplitude is 2, bins up to 2e-10 are; for a record of zeros all bins
    // are, as 0 <= 0.
    return f < input_amplitude.size() && input_amplitude[f] <= 1e-10 * largest;
}

// Tries the matrix products once before the amplitudes are solved, and drops the profile if a
// frequency that matters overflows. Nlayer = 0 then makes hasProfile refuse the later steps.
bool InclinePlaneWaveField::transferFormable() {
    double largestInput = 0.0;
    for (double value : input_amplitude) largestInput = std::max(largestInput, value);
    Matrix4 J{};
    for (std::size_t f = 0; f < wave_number.size() && f < freqs.size(); ++f) {
        int beyond = 0;
        // Three cases pass: a negligible frequency, a finite product, and beyond == 0, a wave that
        // grazes the half-space, which is left to computation_amplitude. The order matters, since
        // surfaceToHalfSpace sets beyond.
        if (negligibleAt(f, largestInput) || surfaceToHalfSpace(f, J, beyond) || beyond == 0) continue;
        const std::size_t row = static_cast<std::size_t>(beyond) - 1;
        const number_file::LineNumber line = profileGiven.taken ? profileGiven.lineOf(row, 0) : 0;
        double depth = 0.0;
        for (std::size_t k = 0; k <= row && k < soil_thick.size(); ++k) depth += soil_thick[k];
        std::cerr << "Error: (" << seismic::statementOf("InclinePlaneWaveField") << ") ";
        if (line > 0) std::cerr << "file \"" << profileGiven.file << "\", line " << line << ": ";
        std::cerr << "layer " << row + 1 << " (row " << row + 1 << ") of the soil profile of inclined wave field No "
                  << tag << ": at " << freqs[f] << " Hz the layers' matrices, multiplied from the half-space up to "
                  << "this layer (its bottom at a depth of " << depth
                  << " m), pass the largest number a double holds (1.8e308): the amplitudes of the layers cannot be "
                     "computed. Check the profile's rows and the units of its columns; the wave field has no soil "
                     "profile."
                  << std::endl;
        // Reads the layers, so it has to come before they are cleared.
        explainLostPrecision(f);
        for (auto* container : {&SV_up, &P_up, &SV_down, &P_down}) container->clear();
        soil_Vs.clear();
        soil_Vp.clear();
        soil_rho.clear();
        soil_damp.clear();
        soil_thick.clear();
        Nlayer = 0;
        return false;
    }
    return true;
}

int InclinePlaneWaveField::computation_amplitude() {
    const char* operation = "computation_amplitude()";
    if (!hasProfile(operation)) return -1;
    const std::size_t F = freqs.size(), L = static_cast<std::size_t>(Nlayer);
    // The loops below index these containers by frequency and layer without further tests, so a
    // field whose incidence failed must stop here. There may be more rows than frequencies, but
    // not fewer.
    bool shaped = phase_velocity_set && r_alp.size() >= L && r_bet.size() >= L && Gam.size() >= L &&
                  wave_number.size() >= F;
    for (auto* container : {&SV_up, &P_up, &SV_down, &P_down}) {
        shaped = shaped && container->size() >= F;
        for (std::size_t f = 0; shaped && f < F; ++f) shaped = (*container)[f].size() == L;
    }
    if (!shaped) {
        std::cerr << "Error: inclined wave field No " << tag
                  << " has no incident wave (its incidence set-up failed or never ran); nothing computed"
                  << std::endl;
        amplitude_verified = false;
        return -1;
    }
    const int N = Nlayer;
    const Complex c = horizontal_phase_velocity;
    Matrix4 matrix_J{}, matrix_a{}, matrix_invE{}, T{};
    auto invE = [&](Complex* out, int n) {
        transfer_matrix_invE(out, soil_Vp, soil_Vs, r_alp, r_bet, Gam, soil_rho, c, n);
    };
    auto layer = [&](Complex* out, int n, int f) {
        transfer_matrix_a(out, wave_number, r_alp, r_bet, soil_thick, Gam, soil_rho, c, n, f);
    };
    // A frequency whose matrices have no inverse, or whose amplitudes do not
    // carry back to the half-space's, has no motion that double precision
    // can give. Where the record holds next to nothing (1e-10 of its largest
    // amplitude) that frequency is left out; elsewhere the field is refused.
    double largestInput = 0.0;
    for (double value : input_amplitude) largestInput = std::max(largestInput, value);
    int skipped = 0;
    auto negligible = [&](std::size_t f) { return negligibleAt(f, largestInput); };
    // Zeros in all layers make the frequency add nothing to the motion, as motionSpectra passes
    // over the exponentials of absent waves.
    auto leaveOut = [&](std::size_t f) {
        for (int j = 0; j < N; ++j) P_down[f][j] = P_up[f][j] = SV_down[f][j] = SV_up[f][j] = Complex(0.0, 0.0);
        ++skipped;
    };
    auto singular = [&](std::size_t f) {
        std::cerr << "Error: inclined wave field No " << tag
                  << ": a layer matrix of frequency No " << f + 1 << " (" << freqs[f]
                  << " Hz) has no inverse; the amplitudes cannot be computed" << std::endl;
        explainLostPrecision(f);
        amplitude_verified = false;
        return -1;
    };
    // Undoes the combinations z = (Pd + Pu, Pd - Pu, Sd - Su, Sd + Su), where Pd and Pu are the
    // down- and up-going P amplitudes and Sd and Su the SV ones. For example z0 = 3 and z1 = 1
    // give Pd = 2 and Pu = 1.
    auto store = [&](std::size_t f, int j, const std::array<Complex, 4>& z) {
        P_down[f][j] = (z[0] + z[1]) / 2.0;
        P_up[f][j] = (z[0] - z[1]) / 2.0;
        SV_down[f][j] = (z[2] + z[3]) / 2.0;
        SV_up[f][j] = (z[3] - z[2]) / 2.0;
    };

    for (std::size_t f = 0; f < F; ++f) {
        const int fi = static_cast<int>(f);
        // The map from the surface motion-stress vector to the half-space's
        // amplitudes, and its inverse B (which a product past the doubles
        // has not).
        int beyond = 0;
        // The returned flag is not needed: a product with entries that are not finite fails in the
        // inversion below.
        surfaceToHalfSpace(f, matrix_J, beyond);
        Matrix4 B{};
        const bool quiet = negligible(f);
        if (complex_matrix_inversion(B.data(), matrix_J.data(), 4, quiet) < 0) {
            if (!quiet) return singular(f);
            leaveOut(f);
            continue;
        }
        auto b = [&](int r, int col) { return B[4 * r + col]; };

        // The reflected waves U (P) and W (SV) of the half-space for which
        // both stresses vanish at the surface.
        const Complex X1 = SV_up[f][N - 1], X2 = P_up[f][N - 1];
        // B takes the half-space's combinations to the surface vector, whose components 2 and 3
        // are the stresses. Setting both to 0 and moving the known incident waves to the
        // right-hand side gives G (U, W) = (r0, r1).
        const Complex G[4] = {b(2, 0) + b(2, 1), b(2, 2) + b(2, 3), b(3, 0) + b(3, 1), b(3, 2) + b(3, 3)};
        const Complex r0 = (b(2, 2) - b(2, 3)) * X1 + (b(2, 1) - b(2, 0)) * X2;
        const Complex r1 = (b(3, 2) - b(3, 3)) * X1 + (b(3, 1) - b(3, 0)) * X2;
        Complex Ginv[4];
        if (complex_matrix_inversion(Ginv, G, 2, quiet) < 0) {
            if (!quiet) return singular(f);
            leaveOut(f);
            continue;
        }
        const Complex U = Ginv[0] * r0 + Ginv[1] * r1, W = Ginv[2] * r0 + Ginv[3] * r1;
        P_down[f][N - 1] = U;
        SV_down[f][N - 1] = W;
        // The same combinations that store() undoes, with the incident X2 (P) and X1 (SV) as the
        // up-going waves. They are kept for the comparison at the end of the loop.
        const std::array<Complex, 4> x{U + X2, U - X2, W - X1, W + X1};

        // Down from the surface, layer by layer.
        const std::array<Complex, 4> y = times4(B.data(), x);
        // y stands at the top of layer 1, so that layer's invE gives its amplitudes directly.
        invE(matrix_invE.data(), 1);
        std::array<Complex, 4> z = times4(matrix_invE.data(), y);
        store(f, 0, z);
        bool carried = true;
        // One step takes z from the top of layer n to the top of layer n + 1 by T = invE(n+1) a(n)
        // invE(n)^-1: amplitudes to motion and stress, down through the layer, back to amplitudes.
        // The last step, n = N - 1, overwrites the half-space's entries with the carried values.
        for (int n = 1; n <= N - 1 && carried; ++n) {
            invE(matrix_invE.data(), n);
            carried = complex_matrix_inversion(T.data(), matrix_invE.data(), 4, quiet) == 0;
            if (!carried) break;
            layer(matrix_a.data(), n, fi);
            complex_matrix_multiplication(matrix_a.data(), T.data(), T.data(), 4);
            invE(matrix_invE.data(), n + 1);
            complex_matrix_multiplication(matrix_invE.data(), T.data(), T.data(), 4);
            z = times4(T.data(), z);
            store(f, n, z);
        }
        if (!carried) {
            if (!quiet) return singular(f);
            leaveOut(f);
            continue;
        }

        // The carried half-space amplitudes must be those solved for,
        // relative to the largest of them.
        double largest = 0.0;
        // Where the incident wave is 0, x, z and largest are 0, and <= lets the frequency pass.
        // With a largest amplitude of 2, a component may differ by 2e-6. A z that is not a number
        // fails the comparison.
        for (const Complex& value : x) largest = std::max(largest, std::abs(value));
        bool verified = true;
        for (int r = 0; r < 4; ++r) verified = verified && std::abs(z[r] - x[r]) <= 1e-6 * largest;
        if (verified) {
            // One verified frequency sets the flag; a frequency that is refused clears it and ends
            // the method.
            amplitude_verified = true;
        } else if (quiet) {
            leaveOut(f);
        } else {
            std::cerr << "Error: inclined wave field No " << tag
                      << ": the amplitudes of frequency No " << f + 1 << " (" << freqs[f]
                      << " Hz) do not carry back through the layers to those solved for in the half-space (they "
                         "differ by "
                      << [&] {
                             double worst = 0.0;
                             for (int r = 0; r < 4; ++r) worst = std::max(worst, std::abs(z[r] - x[r]));
                             return worst / largest;
                         }()
                      << " of the largest); the amplitudes cannot be computed" << std::endl;
            explainLostPrecision(f);
            amplitude_verified = false;
            return -1;
        }
    }
    if (skipped > 0)
        std::cout << "Note: inclined wave field No " << tag << ": " << skipped
                  << " frequencies whose matrices double precision cannot carry are left out; the record holds "
                     "less than 1e-10 of its largest amplitude at each of them."
                  << std::endl;
    return 1;
}

void InclinePlaneWaveField::explainLostPrecision(std::size_t f) const {
    // The wave whose growing side gets largest across a layer: an evanescent
    // wave (r imaginary) of layer j grows by exp(|Im(k r)| h) across it.
    double worst = 0.0;
    int layer = -1;
    bool pWave = true;
    for (int j = 0; j + 1 < Nlayer && f < wave_number.size(); ++j) {
        for (bool p : {true, false}) {
            // A k r with an imaginary part of 0.2 per metre across 10 m gives the exponent 2: one
            // side grows by exp(2), the other falls by as much, and the matrix spans exp(4). The
            // half-space has no thickness and is left out.
            const double exponent = std::fabs((wave_number[f] * (p ? r_alp[j] : r_bet[j])).imag()) * soil_thick[j];
            if (exponent > worst) {
                worst = exponent;
                layer = j;
                pWave = p;
            }
        }
    }
    // A tag_wave_type of -1 marks a field without a record; the kind of a harmonic wave is then
    // told from whether an SV angle was given.
    const bool sv = tag_wave_type == 1 || (tag_wave_type == -1 && incident_SV_angle != 0.0);
    const double angle = sv ? incident_SV_angle : incident_P_angle;
    const int source = Nlayer - 1;
    std::cerr << " The " << (sv ? "SV" : "P") << " wave arrives at " << angle << " degrees";
    if (sv && source >= 0 && source < Nlayer) {
        // min keeps the argument within the domain of asin. Vs = 100 and Vp = 200 give 30 degrees;
        // beyond that angle the phase velocity Vs / sin(angle) falls below Vp, so r_alp of the
        // half-space turns imaginary.
        const double critical = std::asin(std::min(1.0, soil_Vs[source].real() / soil_Vp[source].real())) * 180.0 / pi;
        std::cerr << "; the critical angle of the half-space, asin(Vs / Vp), is " << critical << " degrees"
                  << (angle > critical ? ", so the P wave it makes does not travel but decays with depth"
                                       : "");
    }
    std::cerr << "." << std::endl;
    if (layer >= 0 && worst > 1.0)
        std::cerr << " At " << freqs[f] << " Hz the " << (pWave ? "P" : "SV")
                  << " wave that decays with depth grows by exp(" << worst << ") across the " << soil_thick[layer]
                  << " m of layer " << layer + 1 << " and its other side falls by as much: the layer matrix spans exp("
                  << 2.0 * worst << "), and beside it the travelling waves need more than the 16 digits of a double. "
                  << "Take the record's content at and above " << freqs[f]
                  << " Hz out (low-pass filter it), or give a smaller angle." << std::endl;
}

// ---------------------------------------------------------------- motion at a location

bool InclinePlaneWaveField::ready_for_motions(const char* operation) const {
    if (!hasProfile(operation) || !axesValid(operation)) return false;
    auto refuse = [&](const char* what) {
        std::cerr << "Error: inclined wave field No " << tag << " "
                  << what << std::endl;
        return false;
    };
    const std::size_t F = freqs.size(), L = static_cast<std::size_t>(Nlayer);
    if (F == 0) return refuse("has no frequency; its incidence was not set up");
    bool shaped = phase_velocity_set && r_alp.size() >= L && r_bet.size() >= L && wave_number.size() >= F &&
                  omegas.size() >= F;
    for (auto* container : {&SV_up, &P_up, &SV_down, &P_down}) {
        shaped = shaped && container->size() >= F;
        for (std::size_t f = 0; shaped && f < F; ++f) shaped = (*container)[f].size() == L;
    }
    if (!shaped) return refuse("has no incident wave; its incidence set-up failed");
    // Tested before the cast that follows, which would turn a negative count into a huge one.
    if (_Ntime < 0) return refuse("has a negative number of time steps");
    if (times.size() < static_cast<std::size_t>(_Ntime)) return refuse("has no time axis");
    // A field with a record must still have the grid made from its step count: 1000 steps need 501
    // frequencies, because the inverse transform is given _Ntime together with spectra of that
    // length. Writing !(step > 0) also refuses a step that is not a number.
    if (tag_wave_type != -1) {
        if (tag_wave_type != 0 && tag_wave_type != 1) return refuse("has an undefined input wave type");
        if (_Ntime < 2 || !(_time_step > 0.0) || F != static_cast<std::size_t>(_Ntime / 2 + 1))
            return refuse("has a frequency grid that does not match its time steps");
    }
    return true;
}

bool InclinePlaneWaveField::blockFits(std::span<double> acc, std::span<double> dis, int m,
                                      const char* /*operation*/) const {
    // Node m owns rows 3m to 3m + 2 of _Ntime values each: m = 2 with 100 steps needs (6 + 3) *
    // 100 = 900. A negative m wraps round in this product, but the test m >= 0 comes first and
    // refuses it.
    const std::size_t end = (3 * static_cast<std::size_t>(m) + 3) * static_cast<std::size_t>(std::max(_Ntime, 0));
    if (m >= 0 && acc.size() >= end && dis.size() >= end) return true;
    std::cerr << "Error: inclined wave field No " << tag << ": the motion arrays of " << acc.size() << " and "
              << dis.size() << " values do not hold the block of node index " << m << " (" << end << " values)"
              << std::endl;
    return false;
}

std::array<double*, 3> InclinePlaneWaveField::rowsOfNode(std::span<double> values, int m,
                                                        const std::array<double, 5>& local) const {
    // The pointers come in the order a, b, vertical, whatever the global order of the axes. For m
    // = 1, 100 steps and axis 3 the row starts at (3 + 3 - 1) * 100 = 500. The arrays have to have
    // passed blockFits.
    const std::size_t base = 3 * static_cast<std::size_t>(m), Nt = static_cast<std::size_t>(_Ntime);
    auto row = [&](double axis) { return values.data() + (base + static_cast<std::size_t>(axis) - 1) * Nt; };
    return {row(local[3]), row(local[4]), row(soil_surface_axis)};
}

void InclinePlaneWaveField::motionSpectra(int n, int L, double z, double x, int leaveOut, Complex& H,
                                          Complex& V) const {
    // L counts from 1 and z is the depth below that layer's top, the level to which the stored
    // amplitudes refer. A leaveOut of 0 drops the up-going P wave, 1 the up-going SV wave, and -1
    // neither.
    const int j = L - 1;
    const double omega = omegas[n];
    const Complex k = wave_number[n], i = imag_unit;
    const Complex aw = soil_Vp[j] / omega, bw = soil_Vs[j] / omega;
    const Complex aw2 = aw * aw, bw2 = bw * bw, ra = r_alp[j], rb = r_bet[j];
    const Complex PU = leaveOut == 0 ? Complex(0.0, 0.0) : P_up[n][j], PD = P_down[n][j];
    const Complex SU = leaveOut == 1 ? Complex(0.0, 0.0) : SV_up[n][j], SD = SV_down[n][j];
    const Complex ikraz = i * k * ra * z, ikrbz = i * k * rb * z;
    // Each wave times its exponential; a wave that is absent adds nothing,
    // even where its exponential is not finite (an evanescent wave's
    // growing side far from where it lives).
    auto wave = [](Complex A, Complex exponent) {
        return A == Complex(0.0, 0.0) ? A : A * std::exp(exponent);
    };
    const Complex Pu = wave(PU, ikraz), Pd = wave(PD, -ikraz), Su = wave(SU, ikrbz), Sd = wave(SD, -ikrbz);
    // The waves share one horizontal wave number, so a single factor carries them along x. This
    // factor and the exp(i k r z) of the up-going waves are the exponentials that
    // set_motions_input_potential divides by at the source, so the two places have to change
    // together.
    const Complex Ex = std::exp(-i * k * x);
    H = Ex * (i * k * aw2 * (Pu + Pd) - 2.0 * i * k * rb * bw2 * (Su - Sd));
    V = Ex * (i * k * ra * aw2 * (Pu - Pd) + 2.0 * i * k * bw2 * (Su + Sd));
}

int InclinePlaneWaveField::compute_motion_at_location(std::span<const double> point, std::span<double> acc,
                                                      std::span<double> dis, int m) const {
    const char* operation = "compute_motion_at_location()";
    if (!ready_for_motions(operation) || !blockFits(acc, dis, m, operation)) return -1;
    if (!amplitude_verified)
        std::cerr << "Potential magnitudes for all layers has not been computed, please compute first." << std::endl;
    const auto local = transfer_to_local_xz(point);
    const auto layer = coordinate_transformation(local[1]);
    const double phi = local[2], cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const int L = static_cast<int>(layer[0]), Nt = _Ntime;
    const auto [aa, ab, av] = rowsOfNode(acc, m, local);
    const auto [da, db, dv] = rowsOfNode(dis, m, local);
    // A harmonic field has one frequency; with several, the last one's motion stands.
    for (std::size_t n = 0; n < freqs.size(); ++n) {
        Complex H, V;
        motionSpectra(static_cast<int>(n), L, layer[1], local[0], -1, H, V);
        // For one harmonic the acceleration is -omega^2 times the displacement: omega = 10 and
        // 0.01 m give -1 m/s^2.
        const double omega = omegas[n], minusOmega2 = -(omega * omega);
        for (int t = 0; t < Nt; ++t) {
            const Complex turn = std::exp(imag_unit * (omega * times[t]));
            const double u = (H * turn).real(), w = (V * turn).real();
            da[t] = u * cosPhi;
            db[t] = u * sinPhi;
            dv[t] = w;
            aa[t] = minusOmega2 * da[t];
            ab[t] = minusOmega2 * db[t];
            av[t] = minusOmega2 * dv[t];
        }
    }
    return 1;
}

int InclinePlaneWaveField::compute_motion_at_location_time_signal(std::span<const double> point,
                                                                  std::span<double> acc, std::span<double> dis,
                                                                  int m) const {
    const char* operation = "compute_motion_at_location_time_signal()";
    if (!ready_for_motions(operation) || !blockFits(acc, dis, m, operation)) return -1;
    if (!amplitude_verified)
        std::cerr << "Potential magnitudes for all layers has not been computed, please compute first." << std::endl;
    const auto local = transfer_to_local_xz(point);
    const auto layer = coordinate_transformation(local[1]);
    // The amplitudes carried down into the source layer replace the other kind's exact 0 by a
    // rounding residue, which the growing exponential of an evanescent wave could blow up with
    // depth. leaveOut therefore names that kind: 0 (P) for an SV record, 1 (SV) for a P record.
    const int L = static_cast<int>(layer[0]), Nt = _Ntime;
    // In the source layer the up-going wave of the other kind is left out.
    const int leaveOut = L == source_layer ? (tag_wave_type == 1 ? 0 : 1) : -1;
    const std::size_t F = freqs.size();
    std::vector<Complex> Hs(F), Vs(F);
    for (std::size_t n = 0; n < F; ++n) motionSpectra(static_cast<int>(n), L, layer[1], local[0], leaveOut, Hs[n], Vs[n]);

    // Horizontal and vertical histories: accelerations, velocities, displacements.
    std::vector<double> work(5 * static_cast<std::size_t>(Nt));
    double* horizontal = work.data();
    double* vertical = horizontal + Nt;
    double* velocity = vertical + Nt;
    double* disH = velocity + Nt;
    double* disV = disH + Nt;
    // The amplitudes came from the record's accelerations, so these inverses are accelerations;
    // the displacements follow by integrating twice.
    seismic::realInverse(Hs.data(), Nt, horizontal);
    seismic::realInverse(Vs.data(), Nt, vertical);
    seismic::integrateVelocity(_time_step, horizontal, Nt, velocity);
    seismic::integrateDisplacement(_time_step, horizontal, velocity, Nt, disH);
    // velocity is reused for the vertical motion, so the horizontal displacement has to be
    // integrated before this.
    seismic::integrateVelocity(_time_step, vertical, Nt, velocity);
    seismic::integrateDisplacement(_time_step, vertical, velocity, Nt, disV);

    const double phi = local[2], cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const auto [aa, ab, av] = rowsOfNode(acc, m, local);
    const auto [da, db, dv] = rowsOfNode(dis, m, local);
    for (int t = 0; t < Nt; ++t) {
        aa[t] = horizontal[t] * cosPhi;
        ab[t] = horizontal[t] * sinPhi;
        av[t] = vertical[t];
        da[t] = disH[t] * cosPhi;
        db[t] = disH[t] * sinPhi;
        dv[t] = disV[t];
    }
    return 1;
}

std::vector<double> InclinePlaneWaveField::ifft_with_half_complex_FFT_input(int N, std::vector<Complex> half) const {
    // N samples have N / 2 + 1 bins, which makes 3 for both N = 4 and N = 5, so N cannot be told
    // from the bins and has to be given. A mismatch returns an empty vector after the message.
    if (N < 0 || half.size() != static_cast<std::size_t>(N / 2) + 1) {
        std::cerr << "InclinePlaneWaveField::ifft_with_half_complex_FFT_input - FFT_half dimension is not match with "
                     "total number of time steps"
                  << std::endl
                  << " " << half.size() << " values for " << N << " time steps (" << (N >= 0 ? N / 2 + 1 : 0)
                  << " expected); no signal computed" << std::endl;
        return {};
    }
    std::vector<double> signal(static_cast<std::size_t>(N));
    // The bins above h are the conjugates of their mirror bins; the real
    // inverse transform takes them so and ignores the imaginary parts that
    // add nothing to the real signal.
    seismic::realInverse(half.data(), N, signal.data());
    return signal;
}
