// The inclined plane wave field: its wave parameters and matrices against
// hand values, its amplitudes against the free-surface reflection of plane
// waves at a half-space (derived from the potentials, independent of the
// layer matrices), its harmonic and transient motions, the near-vertical
// limit against the one-dimensional wave field, and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "seismic/InclinePlaneWaveField.h"
#include "seismic/WaveField.h"

namespace {

using Complex = std::complex<double>;
// The field's own value of pi, for its angles and circular frequencies.
const double storedPi = 3.14159265359;
const double pi = std::acos(-1.0);

struct Layer {
    double Vs, Vp, rho, damp, thick;  // thick of the half-space is not used
};

// A field of the profile (the last layer is the half-space), soil surface at
// z = 0 on axis z, the plane of incidence turned `angle` degrees from `axis`.
InclinePlaneWaveField makeField(const std::vector<Layer>& layers, double dt = 0.01, int Nt = 0, int axis = 1,
                                double angle = 0.0) {
    InclinePlaneWaveField field(1, axis, angle, dt, Nt, 3, 0.0);
    std::vector<Complex> Vs, Vp;
    std::vector<double> rho, damp, thick;
    for (std::size_t j = 0; j < layers.size(); ++j) {
        Vs.emplace_back(layers[j].Vs, 0.0);
        Vp.emplace_back(layers[j].Vp, 0.0);
        rho.push_back(layers[j].rho);
        damp.push_back(layers[j].damp);
        if (j + 1 < layers.size()) thick.push_back(layers[j].thick);
    }
    EXPECT_EQ(field.set_soil_profile(Vs, Vp, rho, damp, thick), 1);
    return field;
}

// The harmonic set-up of the commands, without the amplitude computation.
int setHarmonic(InclinePlaneWaveField& field, bool sv, double angle, double frequency, double magnitude) {
    field.set_harmonic_time();
    field.set_harmonic_frequency(frequency);
    if (sv) {
        field.set_incident_SV_angle(angle);
        return field.set_harmonic_incident_SV_amplitude(magnitude);
    }
    field.set_incident_P_angle(angle);
    return field.set_harmonic_incident_P_amplitude(magnitude);
}

// r for a phase velocity c and a wave speed V: the propagating root above
// V, the root that decays with depth (exp(-i k r z), z down) below it.
Complex verticalSlowness(double c, double V) {
    const double q = c / V;
    return q > 1.0 ? Complex(std::sqrt(q * q - 1.0), 0.0) : Complex(0.0, -std::sqrt(1.0 - q * q));
}

void writePairs(const std::string& path, double dt, const std::vector<double>& values) {
    std::ofstream out(path);
    out.precision(17);
    for (std::size_t i = 0; i < values.size(); ++i) out << i * dt << " " << values[i] << "\n";
}

}  // namespace

// ---------------------------------------------------------------- wave parameters and matrices

TEST(InclinedWaveParameters, HandValuesOfTheLayerConstantsAndIncidentWaves) {
    // c = 150 / sin(30 degrees) = 300 over a layer of alpha = 400, beta = 200.
    InclinePlaneWaveField field = makeField({{200, 400, 2000, 0, 10}, {150, 400, 2000, 0, 0}}, 0.01, 4);
    ASSERT_EQ(setHarmonic(field, true, 30.0, 1.0, 1.0), 1);
    EXPECT_NEAR(std::abs(field.get_horizontal_phase_velocity() - Complex(300.0, 0.0)), 0.0, 1e-8);
    const Complex ra = field.get_r_alp()[0], rb = field.get_r_bet()[0], g = field.get_Gam()[0];
    EXPECT_NEAR(ra.real(), 0.0, 1e-12);
    EXPECT_NEAR(ra.imag(), -std::sqrt(0.4375), 1e-9);
    EXPECT_NEAR(rb.real(), std::sqrt(1.25), 1e-9);
    EXPECT_NEAR(rb.imag(), 0.0, 1e-12);
    EXPECT_NEAR(g.real(), 8.0 / 9.0, 1e-9);
    EXPECT_NEAR(g.imag(), 0.0, 1e-12);
    // The time axis of a harmonic field.
    const std::vector<double> times = field.get_times();
    ASSERT_EQ(times.size(), 4u);
    EXPECT_DOUBLE_EQ(times[3], 0.03);

    // Incident waves of magnitude 1 m^2 at 1 Hz: omega^2 A / (2 beta^2) for
    // SV (beta = 300), -omega^2 A / alpha^2 for P (alpha = 700); the phase
    // velocity at 20 degrees and the wave number omega / c.
    InclinePlaneWaveField sv = makeField({{200, 400, 2000, 0, 10}, {300, 700, 2000, 0, 0}});
    ASSERT_EQ(setHarmonic(sv, true, 20.0, 1.0, 1.0), 1);
    EXPECT_NEAR(sv.get_SV_up()[0][1].real(), 0.00021932454, 5e-12);
    EXPECT_EQ(sv.get_SV_up()[0][1].imag(), 0.0);
    EXPECT_NEAR(sv.get_horizontal_phase_velocity().real(), 877.14, 0.005);
    EXPECT_NEAR(sv.get_wave_number()[0].real(), 0.0071633, 5e-8);
    InclinePlaneWaveField p = makeField({{200, 400, 2000, 0, 10}, {300, 700, 2000, 0, 0}});
    ASSERT_EQ(setHarmonic(p, false, 20.0, 1.0, 1.0), 1);
    EXPECT_NEAR(p.get_P_up()[0][1].real(), -8.0568e-05, 5e-10);
}

TEST(InclinedWaveParameters, ALayerOfNoThicknessCarriesNothing) {
    const std::vector<Layer> layers{{200, 400, 2000, 0.02, 10}, {250, 500, 2100, 0.05, 0}, {400, 800, 2200, 0, 0}};
    InclinePlaneWaveField field = makeField(layers);
    ASSERT_EQ(setHarmonic(field, true, 25.0, 4.0, 1.0), 1);
    const std::vector<double> thick{10.0, 0.0}, rho{2000.0, 2100.0, 2200.0};
    InclinePlaneWaveField::Matrix4 a{};
    field.transfer_matrix_a(a.data(), field.get_wave_number(), field.get_r_alp(), field.get_r_bet(), thick,
                            field.get_Gam(), rho, field.get_horizontal_phase_velocity(), 2, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(a[4 * r + c], Complex(r == c ? 1.0 : 0.0, 0.0)) << r << "," << c;
}

TEST(InclinedWaveParameters, InverseAndProductWriteOverTheirOperands) {
    InclinePlaneWaveField::Matrix4 M{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) M[4 * r + c] = Complex(r == c ? 4.0 : 0.3 * (r - c), 0.1 * (r + 2 * c) - 0.2);
    const InclinePlaneWaveField::Matrix4 original = M;
    ASSERT_EQ(InclinePlaneWaveField::complex_matrix_inversion(M.data(), M.data(), 4), 0);
    // original times its inverse, into the inverse's own array.
    InclinePlaneWaveField::complex_matrix_multiplication(original.data(), M.data(), M.data(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(std::abs(M[4 * r + c] - Complex(r == c, 0.0)), 0.0, 1e-14);
    // The product against a plain triple loop, written over the first operand.
    InclinePlaneWaveField::Matrix4 A = original, B{};
    for (int i = 0; i < 16; ++i) B[i] = Complex(i % 5 - 2.0, i % 3);
    InclinePlaneWaveField::Matrix4 expected{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) expected[4 * r + c] += original[4 * r + k] * B[4 * k + c];
    InclinePlaneWaveField::complex_matrix_multiplication(A.data(), B.data(), A.data(), 4);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(std::abs(A[i] - expected[i]), 0.0, 1e-13);

    // A singular matrix (two equal rows) is refused and the output left alone.
    InclinePlaneWaveField::Matrix4 singular = original, out{};
    std::copy(singular.begin(), singular.begin() + 4, singular.begin() + 4);
    out.fill(Complex(7.0, 0.0));
    EXPECT_EQ(InclinePlaneWaveField::complex_matrix_inversion(out.data(), singular.data(), 4), -1);
    for (const Complex& z : out) EXPECT_EQ(z, Complex(7.0, 0.0));
    const Complex zero2[4] = {};
    EXPECT_EQ(InclinePlaneWaveField::complex_matrix_inversion(out.data(), zero2, 2), -1);
}

// ---------------------------------------------------------------- amplitudes

// A half-space cut into layers of its own material, without damping. With
// the raw potentials phi = Pu e^(i k ra z) + Pd e^(-i k ra z) and psi
// likewise (z down, e^(i (omega t - k x))), u_x = phi,x - psi,z and u_z =
// phi,z + psi,x, the stresses at z = 0 are, divided by k^2 and rho c^2:
//   s_zz: -(1 - g)(Pu + Pd) + g rb (Su - Sd),   s_xz: ra (Pu - Pd) + (1 - g) / g (Su + Sd)
// (g = 2 beta^2 / c^2), and both vanishing gives the reflected waves
//   Sd / Su = Pd / Pu = (g^2 ra rb - (1 - g)^2) / (g^2 ra rb + (1 - g)^2),
//   Pd / Su = 2 rb (1 - g) / D,  Sd / Pu = -2 ra (1 - g) / D,  D = (1 - g)^2 / g + g ra rb.
// The field's amplitudes are the raw potentials scaled as its motion
// formulas read them: phi = -(alpha / omega)^2 P, psi = 2 (beta / omega)^2 SV.
TEST(InclinedWaveAmplitudes, FreeSurfaceReflectionOfSVAndPWaves) {
    const double beta = 200.0, alpha = 400.0, rho = 1800.0, f = 3.0;  // critical SV angle 30 degrees
    const Layer soil{beta, alpha, rho, 0.0, 0.0};
    struct Case {
        bool sv;
        double angle;
    };
    for (const Case& k : {Case{true, 10.0}, Case{true, 25.0}, Case{true, 40.0}, Case{true, 70.0}, Case{false, 20.0},
                          Case{false, 60.0}}) {
        SCOPED_TRACE((k.sv ? "SV at " : "P at ") + std::to_string(k.angle));
        std::vector<Layer> layers{soil, soil, soil};
        layers[0].thick = 7.0;
        layers[1].thick = 13.0;
        InclinePlaneWaveField field = makeField(layers);
        ASSERT_EQ(setHarmonic(field, k.sv, k.angle, f, 1.0), 1);
        ASSERT_EQ(field.computation_amplitude(), 1);
        EXPECT_TRUE(field.is_amplitude_verified());

        const double omega = 2.0 * storedPi * f;
        const double c = (k.sv ? beta : alpha) / std::sin(k.angle * storedPi / 180.0);
        const Complex ra = verticalSlowness(c, alpha), rb = verticalSlowness(c, beta);
        const double g = 2.0 * beta * beta / (c * c);
        const Complex D = (1.0 - g) * (1.0 - g) / g + g * ra * rb;
        const Complex R = (g * g * ra * rb - (1.0 - g) * (1.0 - g)) / (g * g * ra * rb + (1.0 - g) * (1.0 - g));
        const double toP = -(alpha * alpha) / (omega * omega), toS = 2.0 * beta * beta / (omega * omega);

        // Amplitudes of the top layer, referred to the surface.
        const Complex Pu = toP * field.get_P_up()[0][0], Pd = toP * field.get_P_down()[0][0];
        const Complex Su = toS * field.get_SV_up()[0][0], Sd = toS * field.get_SV_down()[0][0];
        const Complex incident = k.sv ? Su : Pu;
        auto expectRatio = [&](Complex value, Complex expected, const char* what) {
            EXPECT_LE(std::abs(value / incident - expected), 1e-8 * std::abs(expected)) << what;
        };
        if (k.sv) {
            expectRatio(Sd, R, "reflected SV");
            expectRatio(Pd, 2.0 * rb * (1.0 - g) / D, "reflected P");
            EXPECT_LE(std::abs(Pu), 1e-10 * std::abs(Su)) << "no up-going P";
        } else {
            expectRatio(Pd, R, "reflected P");
            expectRatio(Sd, -2.0 * ra * (1.0 - g) / D, "reflected SV");
            EXPECT_LE(std::abs(Su), 1e-10 * std::abs(Pu)) << "no up-going SV";
        }
        const double scale = std::abs(Pu) + std::abs(Pd) + std::abs(Su) + std::abs(Sd);
        EXPECT_LE(std::abs(-(1.0 - g) * (Pu + Pd) + g * rb * (Su - Sd)), 1e-12 * scale) << "normal stress";
        EXPECT_LE(std::abs(ra * (Pu - Pd) + (1.0 - g) / g * (Su + Sd)), 1e-12 * scale) << "shear stress";

        // A propagating incident wave keeps its magnitude in every layer.
        const auto& up = k.sv ? field.get_SV_up()[0] : field.get_P_up()[0];
        for (int j = 1; j < 3; ++j) EXPECT_NEAR(std::abs(up[j]), std::abs(up[0]), 1e-10 * std::abs(up[0]));
    }
}

// ---------------------------------------------------------------- motions

TEST(InclinedWaveMotion, HarmonicMotionTurnsWithThePlaneOfIncidence) {
    const std::vector<Layer> layers{{180, 400, 1900, 0.03, 8}, {260, 600, 2000, 0.02, 12}, {900, 1800, 2300, 0.01, 0}};
    const int Nt = 100, nodes = 4, m = 2;
    const double f = 2.5, omega = 2.0 * storedPi * f;
    std::vector<std::vector<double>> horizontal;
    for (const double turn : {0.0, 90.0}) {
        InclinePlaneWaveField field = makeField(layers, 0.01, Nt, 1, turn);
        ASSERT_EQ(setHarmonic(field, true, 20.0, f, 1.0), 1);
        ASSERT_EQ(field.computation_amplitude(), 1);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        std::vector<double> acc(3 * nodes * Nt, nan), dis(3 * nodes * Nt, nan);
        // On the vertical through the origin the turn changes no phase.
        const std::array<double, 3> point{0.0, 0.0, -5.0};
        ASSERT_EQ(field.compute_motion_at_location(point, acc, dis, m), 1);
        for (std::size_t i = 0; i < acc.size(); ++i) {
            const bool inBlock = i >= std::size_t(3 * m * Nt) && i < std::size_t(3 * (m + 1) * Nt);
            EXPECT_EQ(std::isnan(dis[i]), !inBlock) << i;
            if (inBlock) {
                EXPECT_EQ(acc[i], -(omega * omega) * dis[i]) << i;
            }
        }
        const double* x = dis.data() + 3 * m * Nt;
        horizontal.push_back(std::vector<double>(x, x + 2 * Nt));
    }
    // Axis x at 0 degrees, axis y at 90 (up to the stored pi's rounding).
    double peak = 0.0;
    for (int t = 0; t < Nt; ++t) peak = std::max(peak, std::fabs(horizontal[0][t]));
    ASSERT_GT(peak, 0.0);
    for (int t = 0; t < Nt; ++t) {
        EXPECT_EQ(horizontal[0][Nt + t], 0.0);
        EXPECT_NEAR(horizontal[1][Nt + t], horizontal[0][t], 1e-10 * peak);
        EXPECT_NEAR(horizontal[1][t], 0.0, 1e-10 * peak);
    }
}

// A nearly vertical SV wave (0.5 degrees) given at the top of the half-space
// against the one-dimensional field of the same profile driven by the
// equivalent outcrop motion (twice the incident wave): the surface motions
// agree.
class InclinedWaveNearVertical : public ScratchFolder {};

TEST_F(InclinedWaveNearVertical, SurfaceMotionOfTheOneDimensionalField) {
    const std::vector<Layer> layers{{180, 400, 1900, 0.03, 8}, {260, 600, 2000, 0.02, 12}, {900, 1800, 2300, 0.01, 0}};
    const double dt = 0.01, fp = 3.0, t0 = 1.5;
    const int n = 1024;
    std::vector<double> record(n), zeros(n, 0.0);
    for (int i = 0; i < n; ++i) {
        const double a = pi * fp * (i * dt - t0), a2 = a * a;
        record[i] = (1.0 - 2.0 * a2) * std::exp(-a2);
    }
    writePairs(path("acc.txt"), dt, record);
    writePairs(path("dis.txt"), dt, zeros);

    InclinePlaneWaveField inclined = makeField(layers);
    inclined.set_incident_SV_angle(0.5);
    const std::array<double, 3> source{0.0, 0.0, -20.0};
    ASSERT_EQ(inclined.set_source_location(source), 1);
    EXPECT_EQ(inclined.get_source_layer(), 3);
    EXPECT_EQ(inclined.get_source_z(), 0.0);
    ASSERT_EQ(inclined.set_motions(path("acc.txt"), path("dis.txt"), 1.0, 1.0, 0.0, 1), 1);
    ASSERT_EQ(inclined.computation_amplitude(), 1);
    ASSERT_EQ(inclined.get_Ntime(), n);
    std::vector<double> acc(3 * n), dis(3 * n);
    const std::array<double, 3> surface{0.0, 0.0, 0.0};
    ASSERT_EQ(inclined.compute_motion_at_location_time_signal(surface, acc, dis, 0), 1);

    WaveField column(1);
    ASSERT_EQ(column.set_motions(path("acc.txt"), path("dis.txt"), 2.0, 1.0), 1);
    ASSERT_EQ(column.set_soil_profile({180, 260, 900}, {1900, 2000, 2300}, {0.03, 0.02, 0.01}, {8, 12}), 1);
    ASSERT_EQ(column.set_motion_depth(0.0, 1.0), 1);
    ASSERT_EQ(column.deconvolution2bedrock(), 1);
    ASSERT_EQ(column.compute(), 1);
    const std::span<const double> expected = column.get_acc_by_depth(0.0);
    ASSERT_GE(expected.size(), std::size_t(n));

    double peak = 0.0, expectedPeak = 0.0, difference = 0.0;
    for (int t = 0; t < n; ++t) {
        peak = std::max(peak, std::fabs(acc[t]));
        expectedPeak = std::max(expectedPeak, std::fabs(expected[t]));
        difference = std::max(difference, std::fabs(acc[t] - expected[t]));
    }
    ASSERT_GT(expectedPeak, 1.0);  // the soft layers amplify the incident wave
    EXPECT_NEAR(peak, expectedPeak, 0.02 * expectedPeak);
    EXPECT_LT(difference, 0.03 * expectedPeak);
    // The small vertical motion of the slightly inclined wave.
    double vertical = 0.0;
    for (int t = 0; t < n; ++t) vertical = std::max(vertical, std::fabs(acc[2 * n + t]));
    EXPECT_LT(vertical, 0.05 * peak);
}

// A record given 50 m down in an undamped uniform half-space (beta = 200,
// alpha = 400 m/s): below the critical angle the free surface reflects the
// incident wave with real coefficients (those of the reflection test), so
// the surface accelerations are the record's, delayed by the travel time
// ((x - x_s) sin theta + D cos theta) / V from the source, times the surface
// factors (horizontal, up) over the incident wave's particle motion:
//   SV, along (cos theta, -sin theta): sin theta (T + rb (1 - R)), -sin theta (ra T + 1 + R),
//     T = 2 rb (1 - g) / D (the P wave over the incident SV's potential);
//   P, along (sin theta, cos theta):   sin theta (1 + R - rb S), sin theta (ra (1 - R) - S),
//     S = -2 ra (1 - g) / D (the SV wave over the incident P's potential).
TEST_F(InclinedWaveNearVertical, RecordsCarriedToTheSurfaceOfAHalfSpace) {
    const double beta = 200.0, alpha = 400.0, dt = 0.005, fp = 3.0, t0 = 1.0, depth = 50.0, x = 30.0;
    const int n = 2048;
    auto record = [&](double t) {
        const double a = pi * fp * (t - t0), a2 = a * a;
        return (1.0 - 2.0 * a2) * std::exp(-a2);
    };
    std::vector<double> acc(n);
    for (int i = 0; i < n; ++i) acc[i] = record(i * dt);
    writePairs(path("acc.txt"), dt, acc);
    writePairs(path("dis.txt"), dt, acc);
    struct Case {
        bool sv;
        double angle;
    };
    for (const Case& k : {Case{true, 10.0}, Case{true, 25.0}, Case{false, 25.0}, Case{false, 60.0}}) {
        SCOPED_TRACE((k.sv ? "SV at " : "P at ") + std::to_string(k.angle));
        InclinePlaneWaveField field = makeField({{beta, alpha, 1900, 0.0, 20}, {beta, alpha, 1900, 0.0, 0}});
        if (k.sv)
            field.set_incident_SV_angle(k.angle);
        else
            field.set_incident_P_angle(k.angle);
        const std::array<double, 3> source{0.0, 0.0, -depth}, surface{x, 0.0, 0.0};
        ASSERT_EQ(field.set_source_location(source), 1);
        ASSERT_EQ(field.set_motions(path("acc.txt"), path("dis.txt"), 1.0, 1.0, 0.0, k.sv ? 1 : 0), 1);
        ASSERT_EQ(field.computation_amplitude(), 1);
        std::vector<double> a(3 * n), d(3 * n);
        ASSERT_EQ(field.compute_motion_at_location_time_signal(surface, a, d, 0), 1);

        const double theta = k.angle * pi / 180.0, V = k.sv ? beta : alpha, c = V / std::sin(theta);
        const double g = 2.0 * beta * beta / (c * c), ra = std::sqrt(c * c / (alpha * alpha) - 1.0),
                     rb = std::sqrt(c * c / (beta * beta) - 1.0);
        const double D = (1.0 - g) * (1.0 - g) / g + g * ra * rb;
        const double R = (g * g * ra * rb - (1.0 - g) * (1.0 - g)) / (g * g * ra * rb + (1.0 - g) * (1.0 - g));
        const double T = 2.0 * rb * (1.0 - g) / D, S = -2.0 * ra * (1.0 - g) / D, s = std::sin(theta);
        const double horizontal = k.sv ? s * (T + rb * (1.0 - R)) : s * (1.0 + R - rb * S);
        const double upward = k.sv ? -s * (ra * T + 1.0 + R) : s * (ra * (1.0 - R) - S);
        const double delay = (x * s + depth * std::cos(theta)) / V;
        for (int t = 0; t < n; t += 7) {
            const double expected = record(t * dt - delay);
            EXPECT_NEAR(a[t], horizontal * expected, 1e-6) << "t = " << t * dt;
            EXPECT_NEAR(a[2 * n + t], upward * expected, 1e-6) << "t = " << t * dt;
            EXPECT_EQ(a[n + t], 0.0);
        }
    }
}

// Past the critical angle (30 degrees here) the reflected P wave does not
// travel: r_alpha turns imaginary and the free-surface factors of the test
// above turn complex, for omega > 0 (their conjugates for omega < 0). The
// surface accelerations are then the record delayed by the travel time,
// each frequency turned by the phase of those factors: applied here bin by
// bin through a direct transform. Across the 20 m layer the decaying P wave
// of the highest frequencies spans more than a double holds; the record has
// nothing there, and those frequencies are left out.
TEST_F(InclinedWaveNearVertical, RecordsPastTheCriticalAngleReachTheSurfacePhaseTurned) {
    const double beta = 200.0, alpha = 400.0, dt = 0.005, fp = 3.0, t0 = 1.0, depth = 50.0, x = 30.0;
    const int n = 2048;
    std::vector<double> acc(n);
    for (int i = 0; i < n; ++i) {
        const double a = pi * fp * (i * dt - t0), a2 = a * a;
        acc[i] = (1.0 - 2.0 * a2) * std::exp(-a2);
    }
    writePairs(path("acc.txt"), dt, acc);
    writePairs(path("dis.txt"), dt, acc);
    std::vector<Complex> turn(n);  // exp(2 pi i m / n)
    for (int m = 0; m < n; ++m) turn[m] = std::polar(1.0, 2.0 * pi * m / n);
    std::vector<Complex> X(n);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j) X[k] += acc[j] * std::conj(turn[(static_cast<long>(j) * k) % n]);

    for (const double angle : {40.0, 60.0}) {
        SCOPED_TRACE("SV at " + std::to_string(angle));
        InclinePlaneWaveField field = makeField({{beta, alpha, 1900, 0.0, 20}, {beta, alpha, 1900, 0.0, 0}});
        field.set_incident_SV_angle(angle);
        const std::array<double, 3> source{0.0, 0.0, -depth}, surface{x, 0.0, 0.0};
        ASSERT_EQ(field.set_source_location(source), 1);
        ASSERT_EQ(field.set_motions(path("acc.txt"), path("dis.txt"), 1.0, 1.0, 0.0, 1), 1);
        ASSERT_EQ(field.computation_amplitude(), 1);
        std::vector<double> a(3 * n), d(3 * n);
        ASSERT_EQ(field.compute_motion_at_location_time_signal(surface, a, d, 0), 1);

        const double theta = angle * pi / 180.0, c = beta / std::sin(theta), s = std::sin(theta);
        const double g = 2.0 * beta * beta / (c * c), rb = std::sqrt(c * c / (beta * beta) - 1.0);
        const Complex ra = verticalSlowness(c, alpha);
        ASSERT_EQ(ra.real(), 0.0);
        const Complex D = (1.0 - g) * (1.0 - g) / g + g * ra * rb;
        const Complex R = (g * g * ra * rb - (1.0 - g) * (1.0 - g)) / (g * g * ra * rb + (1.0 - g) * (1.0 - g));
        const Complex T = 2.0 * rb * (1.0 - g) / D;
        const Complex horizontal = s * (T + rb * (1.0 - R)), upward = -s * (ra * T + 1.0 + R);
        ASSERT_GT(std::abs(horizontal.imag()), 0.1 * std::abs(horizontal));  // a real turn of phase
        const double delay = (x * s + depth * std::cos(theta)) / beta;
        for (const auto& [factor, row] : {std::pair{horizontal, 0}, std::pair{upward, 2}}) {
            std::vector<Complex> Y(n);
            for (int k = 0; k < n; ++k) {
                const double omega = 2.0 * pi * (k <= n / 2 ? k : k - n) / (n * dt);
                const Complex f = k == 0 ? Complex(factor.real(), 0.0) : (k <= n / 2 ? factor : std::conj(factor));
                Y[k] = X[k] * f * std::polar(1.0, -omega * delay);
            }
            for (int t = 0; t < n; t += 7) {
                Complex y = 0.0;
                for (int k = 0; k < n; ++k) y += Y[k] * turn[(static_cast<long>(t) * k) % n];
                EXPECT_NEAR(a[row * n + t], y.real() / n, 1e-6) << "row " << row << ", t = " << t * dt;
            }
        }
    }
}

TEST_F(InclinedWaveNearVertical, FrequencyGridAndPaddingOfTheRecord) {
    const std::vector<Layer> layers{{200, 400, 2000, 0.0, 10}, {400, 800, 2200, 0.0, 0}};
    struct Case {
        int samples;
        double compensation;
        int Ntime, bins;
        double step;  // of the frequencies
    };
    for (const Case& k : {Case{1000, 0.0, 1000, 501, 0.1}, Case{1001, 0.0, 1001, 501, 1.0 / 10.01},
                          Case{1000, 1.0, 1200, 601, 1.0 / 12.0}, Case{1000, 0.005, 1000, 501, 0.1}}) {
        SCOPED_TRACE(std::to_string(k.samples) + " samples, " + std::to_string(k.compensation) + " s");
        std::vector<double> record(k.samples, 0.0);
        record[k.samples / 2] = 1.0;
        writePairs(path("acc.txt"), 0.01, record);
        writePairs(path("dis.txt"), 0.01, record);
        InclinePlaneWaveField field = makeField(layers);
        field.set_incident_SV_angle(30.0);
        const std::array<double, 3> source{0.0, 0.0, -15.0};
        ASSERT_EQ(field.set_source_location(source), 1);
        ASSERT_EQ(field.set_motions(path("acc.txt"), path("dis.txt"), 1.0, 1.0, k.compensation, 1), 1);
        EXPECT_EQ(field.get_Ntime(), k.Ntime);
        const std::vector<double>& freqs = field.get_freqs();
        ASSERT_EQ(freqs.size(), std::size_t(k.bins));
        EXPECT_EQ(freqs[0], 1e-4);
        EXPECT_NEAR(freqs[7], 7 * k.step, 1e-9);
        const std::vector<double>& times = field.get_times();
        const int pad = k.compensation >= 0.01 ? 100 : 0;
        EXPECT_NEAR(times[pad], k.compensation, 1e-12);  // the first time of the file, shifted
        EXPECT_NEAR(times.back(), (k.samples - 1) * 0.01 + k.compensation + pad * 0.01, 1e-9);
    }
}

// The local frame for every vertical axis: the horizontal axes a, b follow
// the vertical one cyclically, depth is the surface coordinate less the
// point's, and the wave travels along a turned by the angle towards b (a
// turn from b adds a quarter turn; a turn about the vertical axis itself is
// reported and taken as none). Layers: a depth on a boundary belongs to the
// layer below it.
TEST(InclinedWaveFrame, LocalCoordinatesForEveryVerticalAxis) {
    struct Case {
        int vertical, rotationAxis;
        double angle;
        std::array<double, 3> point;
        double x, depth;
        int a, b;
    };
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2.0;
    for (const Case& k : {Case{3, 1, 0.0, {3.0, 4.0, -7.0}, 3.0, 17.0, 1, 2},
                          Case{3, 1, 30.0, {3.0, 4.0, -7.0}, 3.0 * c30 + 4.0 * s30, 17.0, 1, 2},
                          Case{3, 2, 0.0, {3.0, 4.0, -7.0}, 4.0, 17.0, 1, 2},
                          Case{3, 3, 30.0, {3.0, 4.0, -7.0}, 3.0, 17.0, 1, 2},
                          Case{3, 1, 0.0, {-3.0, -4.0, 10.0}, -3.0, 0.0, 1, 2},
                          Case{1, 2, 0.0, {-2.0, 5.0, 6.0}, 5.0, 12.0, 2, 3},
                          Case{1, 3, 0.0, {-2.0, 5.0, 6.0}, 6.0, 12.0, 2, 3},
                          Case{2, 3, 0.0, {5.0, -1.0, 6.0}, 6.0, 11.0, 3, 1},
                          Case{2, 1, 30.0, {5.0, -1.0, 6.0}, 5.0 * c30 - 6.0 * s30, 11.0, 3, 1}}) {
        SCOPED_TRACE("vertical axis " + std::to_string(k.vertical) + ", turned from " +
                     std::to_string(k.rotationAxis) + " by " + std::to_string(k.angle));
        InclinePlaneWaveField field(1, k.rotationAxis, k.angle, 0.01, 0, k.vertical, 10.0);
        const std::array<double, 5> local = field.transfer_to_local_xz(k.point);
        EXPECT_NEAR(local[0], k.x, 1e-10);
        EXPECT_DOUBLE_EQ(local[1], k.depth);
        EXPECT_EQ(local[3], k.a);
        EXPECT_EQ(local[4], k.b);
    }

    InclinePlaneWaveField layered = makeField({{200, 400, 2000, 0, 5}, {250, 500, 2000, 0, 0}, {300, 600, 2000, 0, 10},
                                               {400, 800, 2000, 0, 0}});
    struct Depth {
        double depth;
        int layer;
        double inside;
    };
    for (const Depth& k : {Depth{-2.0, 1, -2.0}, Depth{0.0, 1, 0.0}, Depth{4.5, 1, 4.5}, Depth{5.0, 3, 0.0},
                           Depth{9.0, 3, 4.0}, Depth{15.0, 4, 0.0}, Depth{40.0, 4, 25.0}}) {
        const std::array<double, 2> at = layered.coordinate_transformation(k.depth);
        EXPECT_EQ(at[0], k.layer) << "depth " << k.depth;
        EXPECT_DOUBLE_EQ(at[1], k.inside) << "depth " << k.depth;
    }
}

// ---------------------------------------------------------------- refusals

class InclinedWaveRefusals : public ScratchFolder {};

TEST_F(InclinedWaveRefusals, OperationsThatLackWhatTheyNeed) {
    const std::vector<Layer> layers{{200, 400, 2000, 0.0, 20}, {400, 800, 2200, 0.0, 0}};
    std::vector<double> record(64, 0.0);
    record[10] = 1.0;
    writePairs(path("acc.txt"), 0.01, record);
    writePairs(path("dis.txt"), 0.01, record);
    const std::array<double, 3> deep{0.0, 0.0, -30.0}, shallow{0.0, 0.0, -10.0};
    std::vector<double> acc(3 * 64), dis(3 * 64);

    // No profile: no incidence, no amplitudes, no source.
    InclinePlaneWaveField bare(1, 1, 0.0, 0.01, 10, 3, 0.0);
    bare.set_harmonic_frequency(1.0);
    bare.set_incident_SV_angle(20.0);
    EXPECT_EQ(bare.set_harmonic_incident_SV_amplitude(1.0), -1);
    EXPECT_EQ(bare.computation_amplitude(), -1);
    EXPECT_EQ(bare.set_source_location(deep), -1);
    EXPECT_FALSE(bare.is_amplitude_verified());

    // The incidence failed (no angle): nothing to compute or evaluate.
    InclinePlaneWaveField noAngle = makeField(layers, 0.01, 10);
    EXPECT_EQ(setHarmonic(noAngle, true, 0.0, 1.0, 1.0), -1);
    EXPECT_EQ(noAngle.computation_amplitude(), -1);
    EXPECT_EQ(noAngle.compute_motion_at_location(deep, acc, dis, 0), -1);

    // A source above the half-space, and axes that are not x, y or z.
    InclinePlaneWaveField field = makeField(layers);
    field.set_incident_SV_angle(20.0);
    EXPECT_EQ(field.set_source_location(shallow), -1);
    EXPECT_EQ(field.get_source_layer(), 0);
    InclinePlaneWaveField wrongAxis = makeField(layers, 0.0, 0, 7);
    EXPECT_EQ(wrongAxis.set_source_location(deep), -1);

    // A record without a source, of an undefined wave type, or with a
    // negative compensation time; an evaluation without frequencies.
    EXPECT_EQ(field.set_motions(path("acc.txt"), path("dis.txt"), 1, 1, 0.0, 1), -1);
    ASSERT_EQ(field.set_source_location(deep), 1);
    EXPECT_EQ(field.set_motions(path("acc.txt"), path("dis.txt"), 1, 1, 0.0, 2), -1);
    EXPECT_EQ(field.set_motions(path("acc.txt"), path("dis.txt"), 1, 1, -0.5, 1), -1);
    EXPECT_EQ(field.compute_motion_at_location_time_signal(deep, acc, dis, 0), -1);
    // The record is then taken, and an array too short for the node refused.
    ASSERT_EQ(field.set_motions(path("acc.txt"), path("dis.txt"), 1, 1, 0.0, 1), 1);
    ASSERT_EQ(field.computation_amplitude(), 1);
    EXPECT_EQ(field.compute_motion_at_location_time_signal(deep, acc, dis, 1), -1);
    EXPECT_EQ(field.compute_motion_at_location_time_signal(deep, acc, dis, 0), 1);

    // A one-sided spectrum of the wrong length gives no signal.
    EXPECT_TRUE(field.ifft_with_half_complex_FFT_input(8, std::vector<Complex>(4)).empty());
    EXPECT_EQ(field.ifft_with_half_complex_FFT_input(9, std::vector<Complex>(5, Complex(1.0, 0.0))).size(), 9u);

    // Grazing incidence on a layer whose P speed is the phase velocity:
    // its inverse E matrix has no finite entries, so the amplitudes cannot
    // be computed; reported, not verified.
    InclinePlaneWaveField grazing = makeField({{150, 300, 2000, 0.0, 10}, {300, 600, 2200, 0.0, 0}}, 0.01, 10);
    ASSERT_EQ(setHarmonic(grazing, true, 90.0, 1.0, 1.0), 1);
    EXPECT_EQ(grazing.computation_amplitude(), -1);
    EXPECT_FALSE(grazing.is_amplitude_verified());

    // SV beyond the critical angle through 600 m of soil: the P waves decay
    // by e^-22 over each layer, and carrying the amplitudes down loses every
    // digit. The half-space amplitudes come back wrong by far more than
    // themselves: refused, saying the angle, the critical angle of the
    // half-space (asin(200 / 400) = 30 degrees) and the wave that outgrows a
    // double.
    InclinePlaneWaveField lost = makeField({{200, 400, 1800, 0, 300}, {200, 400, 1800, 0, 300}, {200, 400, 1800, 0, 0}});
    ASSERT_EQ(setHarmonic(lost, true, 70.0, 3.0, 0.01), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(lost.computation_amplitude(), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(lost.is_amplitude_verified());
    for (const char* part : {"do not carry back through the layers", "The SV wave arrives at 70 degrees",
                             "the critical angle of the half-space, asin(Vs / Vp), is 30 degrees",
                             "does not travel but decays with depth", "across the 300 m of layer 1"})
        EXPECT_NE(said.find(part), std::string::npos) << part << " in:\n" << said;
}

// Each refusal prints the language's own line of that refusal, then the line
// that names the field or the statement with the cause and the way on.
TEST_F(InclinedWaveRefusals, EachRefusalOpensWithTheLanguagesOwnLine) {
    const std::vector<Layer> layers{{200, 400, 2000, 0.0, 20}, {400, 800, 2200, 0.0, 0}};
    std::vector<double> record(64, 0.0);
    record[10] = 1.0;  // a pulse and its reverse: at rest at the end, so no warning
    record[11] = -1.0;
    writePairs(path("acc.txt"), 0.01, record);
    writePairs(path("dis.txt"), 0.01, record);
    const std::array<double, 3> deep{0.0, 0.0, -30.0}, shallow{0.0, 0.0, -10.0};
    const std::vector<Complex> two{Complex(200, 0), Complex(400, 0)};
    struct Case {
        const char* what;
        std::function<int(InclinePlaneWaveField&)> refused;
        std::string ownLine;
    };
    const Case cases[] = {
        {"harmonic SV wave without an angle", [](InclinePlaneWaveField& f) { return setHarmonic(f, true, 0.0, 1.0, 1.0); },
         " - Please set the incident angle of the bedrock SV wave first!!"},
        {"harmonic P wave without an angle", [](InclinePlaneWaveField& f) { return setHarmonic(f, false, 0.0, 1.0, 1.0); },
         " - Please set the incident angle of the bedrock P wave first!!"},
        {"a P wave of another phase velocity than the SV wave",
         [](InclinePlaneWaveField& f) {
             EXPECT_EQ(setHarmonic(f, true, 20.0, 1.0, 1.0), 1);
             f.set_incident_P_angle(15.0);
             return f.set_harmonic_incident_P_amplitude(1.0);
         },
         " - Horizontal phase velocities are not compatible!"},
        {"a source above the half-space", [&](InclinePlaneWaveField& f) { return f.set_source_location(shallow); },
         " - Source location is not at the bottom layer!!"},
        {"a record of an undefined wave type",
         [&](InclinePlaneWaveField& f) {
             f.set_incident_SV_angle(20.0);
             EXPECT_EQ(f.set_source_location(deep), 1);
             return f.set_motions(path("acc.txt"), path("dis.txt"), 1, 1, 0.0, 2);
         },
         "- Undefined incident plane wave type!!"},
        {"a record of an SV wave without an angle",
         [&](InclinePlaneWaveField& f) {
             EXPECT_EQ(f.set_source_location(deep), 1);
             return f.set_motions(path("acc.txt"), path("dis.txt"), 1, 1, 0.0, 1);
         },
         " - Please set non-zero incident angle of the bedrock SV wave first!!"},
        {"a record of a P wave without an angle",
         [&](InclinePlaneWaveField& f) {
             EXPECT_EQ(f.set_source_location(deep), 1);
             return f.set_motions(path("acc.txt"), path("dis.txt"), 1, 1, 0.0, 0);
         },
         " - Please set non-zero incident angle of the bedrock P wave first!!"},
        {"a missing acceleration record",
         [&](InclinePlaneWaveField& f) {
             f.set_incident_SV_angle(20.0);
             EXPECT_EQ(f.set_source_location(deep), 1);
             return f.set_motions(path("none.txt"), path("dis.txt"), 1, 1, 0.0, 1);
         },
         "ERROR!!! - InclinePlaneWaveField::set_motions() - could not open acceleration file: " + path("none.txt")},
        {"a missing soil profile file",
         [&](InclinePlaneWaveField& f) { return f.set_soil_profile_Vs_and_Vp(path("none.txt"), 1, 1, 1, 1, 1); },
         "ERROR!!! - InclinePlaneWaveField::set_soil_profile_Vs_and_Vp() - could not open soil profile file " +
             path("none.txt")},
        {"a profile without thicknesses",
         [&](InclinePlaneWaveField& f) { return f.set_soil_profile(two, two, {1, 2}, {0, 0}, {}); },
         " ERROR!! in InclinePlaneWaveField::set_soil_profile: at least one soil properties is empty"},
        {"a profile of two thicknesses for two layers",
         [&](InclinePlaneWaveField& f) { return f.set_soil_profile(two, two, {1, 2}, {0, 0}, {5, 5}); },
         " ERROR!!! in InclinePlaneWaveField::set_soil_profile. Soil properties Lengths mismatch!\n"
         " Vs.size()     = 2\n rho.size()    = 2\n damp.size()   = 2\n thick.size() = 2"},
        {"a first layer of no thickness",
         [&](InclinePlaneWaveField& f) { return f.set_soil_profile(two, two, {1, 2}, {0, 0}, {0}); },
         " ERROR!!! in InclinePlaneWaveField::set_soil_profile. The first thickness cannot be zero! \n thick[0] = 0"},
        {"a negative thickness",
         [&](InclinePlaneWaveField& f) {
             const std::vector<Complex> three{{100, 0}, {200, 0}, {300, 0}}, threeP{{200, 0}, {400, 0}, {600, 0}};
             return f.set_soil_profile(three, threeP, {1, 2, 3}, {0, 0, 0}, {5, -1});
         },
         " ERROR!!! in InclinePlaneWaveField::set_soil_profile. The thickness cannot be zero! \n thick[1] = -1"},
    };
    for (const Case& c : cases) {
        InclinePlaneWaveField field = makeField(layers, 0.01, 10);
        testing::internal::CaptureStderr();
        const int result = c.refused(field);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_EQ(said.rfind(c.ownLine + "\nError: ", 0), 0u) << c.what << ":\n" << said;
        // The class and method stay out of every line but the one that is
        // written with them.
        if (c.ownLine.find("InclinePlaneWaveField") == std::string::npos) {
            EXPECT_EQ(said.find("InclinePlaneWaveField"), std::string::npos) << c.what << ":\n" << said;
        }
    }
}

// 2000 m of a damped soil (Vs 100 m/s, Vp 300 m/s, damping 0.2) over a
// half-space of the same soil, an SV wave at 20 degrees: in the layer the SV
// wave's vertical phase is Q = h omega cos(20) / V*, V* = Vs (1 + i xi) (by
// hand, r_beta = cot 20 where the layer is the half-space's soil), whose
// imaginary part h omega cos(20) xi / (Vs (1 + xi^2)) is 908 at 40 Hz: cos Q
// and sin Q pass the largest double (exp(709.78)), so the layer's matrix
// cannot be formed. Refused where the incidence is set up, naming the layer,
// its depth and the frequency, the profile dropped, before any amplitude is
// stored; a record whose transform reaches such frequencies the same, its
// amplitudes of every layer and frequency never stored. At 25 Hz (567, the
// layer's modulus rho c^2 adding some 19 to it) the matrices are numbers.
TEST_F(InclinedWaveRefusals, LayerMatricesPastTheDoublesAreRefusedBeforeTheAmplitudesAreStored) {
    const std::vector<Layer> layers = {{100, 300, 2000, 0.2, 2000}, {100, 300, 2000, 0.2, 0}};
    for (const double f : {40.0, 25.0}) {
        SCOPED_TRACE(f);
        InclinePlaneWaveField field = makeField(layers, 0.01, 10);
        testing::internal::CaptureStderr();
        const int set = setHarmonic(field, true, 20.0, f, 1.0);
        const std::string said = testing::internal::GetCapturedStderr();
        if (f == 25.0) {
            EXPECT_EQ(set, 1) << said;
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_EQ(set, -1);
        EXPECT_NE(said.find("Error: (add wave field type Inclined_Plane_Wave) layer 1 (row 1) of the soil profile of "
                            "inclined wave field No 1: at 40 Hz the layers' matrices, multiplied from the half-space up "
                            "to this layer (its bottom at a depth of 2000 m), pass the largest number a double holds"),
                  std::string::npos)
            << said;
        EXPECT_TRUE(field.get_soil_Vs().empty());
        testing::internal::CaptureStderr();
        EXPECT_EQ(field.computation_amplitude(), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("has no soil profile"), std::string::npos);
    }
    // A record of 64 steps of 0.01 s whose transform holds every frequency
    // up to 50 Hz.
    std::vector<double> record(64);
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = std::sin(1.7 * static_cast<double>(i * i));
    writePairs(path("acc.txt"), 0.01, record);
    writePairs(path("dis.txt"), 0.01, record);
    InclinePlaneWaveField field = makeField(layers);
    field.set_incident_SV_angle(20.0);
    const std::array<double, 3> source{0.0, 0.0, -2500.0};
    ASSERT_EQ(field.set_source_location(source), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(field.set_motions(path("acc.txt"), path("dis.txt"), 1.0, 1.0, 0.0, 1), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("layer 1 (row 1) of the soil profile of inclined wave field No 1: at "), std::string::npos)
        << said;
    EXPECT_TRUE(field.get_SV_up().empty());
    EXPECT_TRUE(field.get_soil_Vs().empty());
}
