// The vertical wave field against closed-form transfer functions of layered
// columns, hand-worked set-up cases, and its restart record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "ScratchFolder.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "seismic/InclinePlaneWaveField.h"
#include "seismic/WaveField.h"

using seismic::Complex;

namespace {

const double pi = std::acos(-1.0);

struct Profile {
    std::vector<double> Vs, rho, damp, thick;
};

std::vector<double> noise(int n, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (double& v : x) v = value(generator);
    return x;
}

std::vector<double> timeAxis(int n, double dt) {
    std::vector<double> t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) t[i] = i * dt;
    return t;
}

// A field with the motion `acc` (and `dis`) at `depth` in the profile.
WaveField makeField(const Profile& p, const std::vector<double>& acc, double dt, double depth,
                    std::vector<double> dis = {}) {
    if (dis.empty()) dis = acc;
    WaveField field(1);
    EXPECT_EQ(field.set_motions(timeAxis(static_cast<int>(acc.size()), dt), acc, dis), 1);
    EXPECT_EQ(field.set_soil_profile(p.Vs, p.rho, p.damp, p.thick), 1);
    EXPECT_EQ(field.set_motion_depth(depth, 1.0), 1);
    return field;
}

std::vector<Complex> spectrum(std::span<const double> series) {
    std::vector<Complex> X(series.size() / 2 + 1);
    seismic::realForward(series.data(), static_cast<int>(series.size()), X.data());
    return X;
}

// Checks out = H(f) in at every bin 0 .. n/2 of a record of n samples at dt,
// but for the bin n/2 of an even n: a real series holds a real value there,
// so a complex transfer cannot be carried at that one frequency.
template <class Transfer>
void expectTransfer(std::span<const double> in, std::span<const double> out, double dt, Transfer H,
                    double tolerance) {
    ASSERT_EQ(in.size(), out.size());
    const int n = static_cast<int>(in.size());
    const std::vector<Complex> X = spectrum(in), Y = spectrum(out);
    double scale = 0.0;
    for (int b = 0; b <= n / 2; ++b) scale = std::max(scale, std::abs(H(b / (n * dt)) * X[b]));
    int failures = 0;
    for (int b = 0; b <= (n - 1) / 2 && failures < 5; ++b) {
        const Complex expected = H(b / (n * dt)) * X[b];
        const double error = std::abs(Y[b] - expected);
        if (error > tolerance * std::abs(expected) + 1e-13 * scale) {
            ADD_FAILURE() << "bin " << b << " (" << b / (n * dt) << " Hz): " << Y[b] << " instead of " << expected;
            ++failures;
        }
    }
}

// |Y / X| per bin.
std::vector<double> amplification(std::span<const double> in, std::span<const double> out) {
    const std::vector<Complex> X = spectrum(in), Y = spectrum(out);
    std::vector<double> a(X.size());
    for (std::size_t b = 0; b < X.size(); ++b) a[b] = std::abs(Y[b] / X[b]);
    return a;
}

}  // namespace

// ------------------------------------------------------------------ closed forms

// One uniform layer of thickness H, the motion given at the top of the
// half-space: surface / input = 1 / cos(omega H / V*), V* = Vs (1 + i xi).
TEST(WaveFieldTransfer, OneLayerOverTheMotionDepthAmplifiesByOneOverCosine) {
    const double Vs = 200.0, H = 50.0, xi = 0.02, dt = 0.01;
    const int n = 10000;  // bins 0.01 Hz apart: Vs / 4H = 1 Hz is bin 100
    const std::vector<double> input = noise(n, 3u);
    WaveField field = makeField({{Vs, 800.0}, {2000.0, 2200.0}, {xi, 0.01}, {H}}, input, dt, H);
    ASSERT_EQ(field.compute(), 1);

    const Complex Vstar(Vs, xi * Vs);
    auto transfer = [&](double f) { return 1.0 / std::cos(2.0 * pi * f * H / Vstar); };
    expectTransfer(input, field.get_acc_by_depth(0.0), dt, transfer, 1e-9);
    expectTransfer(field.get_input_dis(), field.get_dis_by_depth(0.0), dt, transfer, 1e-9);

    // The first peak, at the bin of Vs / 4H: |1 / cos(pi / 2 / (1 + i xi))| = 31.83.
    const std::vector<double> gain = amplification(input, field.get_acc_by_depth(0.0));
    const double peak = std::abs(1.0 / std::cos(pi / 2.0 / Complex(1.0, xi)));
    EXPECT_NEAR(peak, 31.83, 0.005);
    EXPECT_NEAR(gain[100], peak, 1e-9 * peak);
    const auto first = std::max_element(gain.begin() + 1, gain.begin() + 200) - gain.begin();
    const auto second = std::max_element(gain.begin() + 200, gain.begin() + 400) - gain.begin();
    EXPECT_EQ(first, 100);
    EXPECT_EQ(second, 300);  // the next at 3 Vs / 4H

    // The motion-depth row gives the input back; the velocity is its
    // trapezoid integral.
    const std::span<const double> base = field.get_acc_by_depth(H);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(base[i], input[i], 1e-12);
    const std::span<const double> v = field.get_vel_by_depth(H);
    EXPECT_NEAR(v[3], dt * (0.5 * input[0] + input[1] + input[2] + 0.5 * input[3]), 1e-12);
}

// A motion given at the base of an undamped layer (H = 20 m, Vs = 200 m/s)
// carried up to the surface: 1 / cos(omega H / Vs), infinite at the
// resonances Vs (2 m + 1) / 4H = 2.5, 7.5, 12.5 ... Hz. With 2048 samples
// of 0.005 s, 12.5 Hz is bin 128, where cos(5 pi / 2) is round-off: the
// surface motion there is the record's round-off amplified 1e16 times; 2.5
// and 7.5 Hz fall between bins (25.6 and 76.8), where the motion takes
// whatever value the transfer has at the bins nearby, which move with the
// record's length. The computation warns, once for the field, naming the
// three and the least damping that keeps the transfer below 1000 at every
// one: with V* = Vs (1 + i xi) the transfer at a resonance of phase a is
// 1 / sinh(xi a) ~ 1 / (xi a), largest at the first, a = pi / 2, so
// xi = 1 / (1000 pi / 2). 37.5 Hz, bin 384, holds the pulse's round-off
// alone (its spectrum there is 1e-15 of its peak) and is not named. A
// column of 5% damping is not warned about.
TEST(WaveFieldTransfer, UndampedResonanceCarriedUpIsWarnedAboutOnce) {
    const double dt = 0.005, H = 20.0;
    const int n = 2048;
    // A 6 Hz Ricker pulse: its band (1% of its peak amplitude) holds 12.5
    // Hz but not the next resonance on a bin, 37.5 Hz.
    std::vector<double> record(n);
    for (int i = 0; i < n; ++i) {
        const double a = pi * 6.0 * (i * dt - 4.0), a2 = a * a;
        record[i] = (1.0 - 2.0 * a2) * std::exp(-a2);
    }
    for (const double xi : {0.0, 0.05}) {
        SCOPED_TRACE("damping " + std::to_string(xi));
        WaveField field = makeField({{200, 600}, {1900, 2200}, {xi, xi}, {H}}, record, dt, H);
        testing::internal::CaptureStderr();
        ASSERT_EQ(field.compute(), 1);
        ASSERT_EQ(field.compute(), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        if (xi > 0.0) {
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_EQ(said.find("WARNING"), said.rfind("WARNING")) << "once: " << said;
        EXPECT_NE(said.find("amplifies the record more than 1000 times at 2.5 Hz (without bound, between two "
                            "frequencies of the record's transform), 7.5 Hz (without bound, between"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find(" 12.5 Hz (without bound)"), std::string::npos) << said;
        EXPECT_EQ(said.find("37.5 Hz"), std::string::npos) << said;
        const std::size_t at = said.find("A damping ratio of at least ");
        ASSERT_NE(at, std::string::npos) << said;
        const double suggested = std::stod(said.substr(at + 27));
        EXPECT_NEAR(suggested, 1.0 / (1000.0 * 0.5 * pi), 0.01 / (1000.0 * 0.5 * pi)) << said;
    }
}

// The same undamped column driven by the pulse as the outcrop motion of its
// rock: the deconvolution carries the record to the top of the rock, where
// the column stands still at 12.5 Hz, and the computation carries it back up
// dividing by that zero; but the transfer from the record as given,
// 1 / (cos kH + i alpha sin kH), is at most 1 / alpha = 3.47 (alpha = 1900 x
// 200 / (2200 x 600)), and nothing is warned. The two steps lose the
// deconvolved series' round-off, amplified, at the one bin on the resonance:
// a millionth of the peak. A field restored from its restart record (which
// holds the deconvolved motion) is not warned of either.
TEST_F(ScratchFolder, UndampedColumnDrivenFromItsOutcropIsNotWarnedAbout) {
    const double dt = 0.005, H = 20.0;
    const int n = 2048;
    std::vector<double> record(n);
    for (int i = 0; i < n; ++i) {
        const double a = pi * 6.0 * (i * dt - 4.0), a2 = a * a;
        record[i] = (1.0 - 2.0 * a2) * std::exp(-a2);
    }
    WaveField field = makeField({{200, 600}, {1900, 2200}, {0.0, 0.0}, {H}}, record, dt, 0.0);
    testing::internal::CaptureStderr();
    ASSERT_EQ(field.deconvolution2bedrock(), 1);
    ASSERT_EQ(field.compute(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const double alpha = 1900.0 * 200.0 / (2200.0 * 600.0);
    auto transfer = [&](double f) {
        const double kH = 2.0 * pi * f / 200.0 * H;
        return 1.0 / Complex(std::cos(kH), alpha * std::sin(kH));
    };
    std::vector<Complex> X = spectrum(record);
    for (int b = 0; b <= n / 2; ++b) X[b] *= transfer(b / (n * dt));
    std::vector<double> expected(n);
    seismic::realInverse(X.data(), n, expected.data());
    const std::span<const double> surface = field.get_acc_by_depth(0.0);
    double peak = 0.0, error = 0.0;
    for (int i = 0; i < n; ++i) {
        peak = std::max(peak, std::fabs(expected[i]));
        error = std::max(error, std::fabs(surface[i] - expected[i]));
    }
    EXPECT_LT(error, 1e-5 * peak);

    {
        Serialization_output_Channel out(path("outcrop.bin"));
        ASSERT_EQ(field.sendSelf(0, out), 0);
    }
    WaveField restored;
    {
        Serialization_input_Channel in(path("outcrop.bin"));
        ASSERT_EQ(restored.receiveSelf(0, in, the_serialize_broker), 0);
    }
    testing::internal::CaptureStderr();
    ASSERT_EQ(restored.compute(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::span<const double> again = restored.get_acc_by_depth(0.0);
    for (int i = 0; i < n; ++i) ASSERT_EQ(again[i], surface[i]) << i;
}

// Over rock 10,000 times the layer's impedance, undamped, the column driven
// from its outcrop resonates: 1 / |cos kH + i alpha sin kH| reaches 1 /
// alpha = 1e4 at its quarter-wave frequencies. That is the record's content
// amplified, not round-off of a division: the warning names the frequencies
// beyond 1000 with the closed form's values, and says the column resonates.
TEST(WaveFieldTransfer, OutcropRecordOverNearlyRigidRockIsToldItResonates) {
    const int n = 2048;
    const double dt = 0.005, Vs = 200.0, rho = 2000.0, alpha = 1e-4;
    // The quarter-wave frequency Vs / 4H on bin 24 of 1 / (n dt) = 0.0977 Hz.
    const double H = Vs / (4.0 * 24.0 / (n * dt));
    std::vector<double> record(n);
    for (int i = 0; i < n; ++i) {
        const double a = pi * 3.0 * (i * dt - 4.0), a2 = a * a;
        record[i] = (1.0 - 2.0 * a2) * std::exp(-a2);
    }
    WaveField field = makeField({{Vs, Vs / alpha}, {rho, rho}, {0.0, 0.0}, {H}}, record, dt, 0.0);
    ASSERT_EQ(field.deconvolution2bedrock(), 1);
    testing::internal::CaptureStderr();
    ASSERT_EQ(field.compute(), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("WARNING: wave field No 1: the transfer from its record, the motion of outcropping bedrock "
                        "at its surface (equivalent_rock_outcropping), to the other depths amplifies the record "
                        "more than 1000 times at "),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("the column resonates over its bedrock there"), std::string::npos) << said;
    EXPECT_EQ(said.find("round-off"), std::string::npos) << said;
    // The first frequency told and its transfer, against the closed form.
    const std::size_t at = said.find("1000 times at ");
    ASSERT_NE(at, std::string::npos);
    std::istringstream told(said.substr(at + 14));
    double f = 0.0, times = 0.0;
    std::string hz, open;
    told >> f >> hz >> open;
    times = std::stod(open.substr(1));
    const double kH = 2.0 * pi * f / Vs * H;
    const double closed = 1.0 / std::abs(Complex(std::cos(kH), alpha * std::sin(kH)));
    EXPECT_GT(closed, 1000.0);
    EXPECT_NEAR(times, closed, 1e-5 * closed) << said;
    EXPECT_NEAR(f, 24.0 / (n * dt), 1e-4) << said;
}

// A rock-outcrop motion over an elastic half-space: surface / outcrop =
// 1 / (cos kH + i alpha sin kH), alpha = rho1 V1* / (rho2 V2*); with a very
// stiff half-space 1 / cos kH.
TEST(WaveFieldTransfer, OutcropMotionOverAnElasticHalfSpace) {
    const double H = 30.0, dt = 0.005;
    const int n = 4096;
    const std::vector<double> outcrop = noise(n, 11u);
    struct Case {
        double Vs1, rho1, xi1, Vs2, rho2, xi2, tolerance;
    };
    for (const Case& c : {Case{250.0, 1900.0, 0.05, 700.0, 2300.0, 0.02, 1e-9},
                          Case{190.0, 1800.0, 0.0, 1200.0, 2400.0, 0.0, 1e-9},
                          Case{250.0, 1900.0, 0.05, 2.5e8, 2300.0, 0.0, 1e-9}}) {
        WaveField field = makeField({{c.Vs1, c.Vs2}, {c.rho1, c.rho2}, {c.xi1, c.xi2}, {H}}, outcrop, dt, 0.0);
        ASSERT_EQ(field.deconvolution2bedrock(), 1);
        EXPECT_EQ(field.get_motion_depth(), H);
        ASSERT_EQ(field.compute(), 1);
        const Complex V1(c.Vs1, c.xi1 * c.Vs1), V2(c.Vs2, c.xi2 * c.Vs2);
        const Complex alpha = c.rho1 * V1 / (c.rho2 * V2);
        auto transfer = [&](double f) {
            const Complex kH = 2.0 * pi * f / V1 * H;
            return 1.0 / (std::cos(kH) + Complex(0.0, 1.0) * alpha * std::sin(kH));
        };
        expectTransfer(outcrop, field.get_acc_by_depth(0.0), dt, transfer, c.tolerance);
        if (c.Vs2 > 1e8) {
            // The stiff half-space: 1 / cos kH, to alpha (1e-6) times the
            // amplification, which the damping keeps below 20.
            expectTransfer(outcrop, field.get_acc_by_depth(0.0), dt,
                           [&](double f) { return 1.0 / std::cos(2.0 * pi * f / V1 * H); }, 1e-4);
        }
    }
}

// A column whose layers are all alike: row j over row 0 is cos(k z_j), and
// boundaries inserted anywhere (the half-space split too) change nothing.
TEST(WaveFieldTransfer, UniformColumnGivesCosinesAtEveryInsertedDepth) {
    const double Vs = 300.0, xi = 0.03, dt = 0.01;
    const int n = 1001;  // odd: the highest bin has no mirror of its own
    const std::vector<double> input = noise(n, 7u);
    WaveField field = makeField({{Vs, Vs}, {1800.0, 1800.0}, {xi, xi}, {20.0}}, input, dt, 0.0);
    EXPECT_EQ(field.add_compute_depth(7.5), 1);
    EXPECT_EQ(field.add_compute_depth(26.0), 1);
    ASSERT_EQ(field.compute(), 1);
    EXPECT_EQ(field.get_result_rows(), 4);
    const Complex Vstar(Vs, xi * Vs);
    for (double z : {0.0, 7.5, 20.0, 26.0})
        expectTransfer(input, field.get_acc_by_depth(z), dt,
                       [&](double f) { return std::cos(2.0 * pi * f / Vstar * z); }, 1e-9);
}

// The motion read as the up-going wave: over a uniform undamped column whose
// travel time H / Vs is s steps, the surface is twice the input s steps later
// (circularly); with the motion at the surface, twice the input.
TEST(WaveFieldTransfer, UpwardMotionArrivesDoubledAfterTheTravelTime) {
    const double Vs = 250.0, dt = 0.002, H = 25.0;  // H / Vs = 0.1 s = 50 steps
    const int n = 512, s = 50;
    const std::vector<double> input = noise(n, 23u);
    const Profile uniform{{Vs, Vs}, {2000.0, 2000.0}, {0.0, 0.0}, {H}};

    WaveField deep = makeField(uniform, input, dt, H, std::vector<double>(n, 5.0));
    ASSERT_EQ(deep.compute_upward(), 1);
    const std::span<const double> surface = deep.get_acc_by_depth(0.0);
    // The transfer's pi, 3.14159265359, is 7e-14 relative off: at 250 Hz the
    // shift of 50 pi is then 1e-11 rad off.
    for (int t = 0; t < n; ++t) ASSERT_NEAR(surface[t], 2.0 * input[(t - s + n) % n], 1e-10) << "sample " << t;

    WaveField top = makeField(uniform, input, dt, 0.0);
    ASSERT_EQ(top.compute_upward(), 1);
    const std::span<const double> doubled = top.get_acc_by_depth(0.0);
    for (int t = 0; t < n; ++t) ASSERT_NEAR(doubled[t], 2.0 * input[t], 1e-12);
    // Displacements are integrated from the accelerations, not transferred:
    // those of an acceleration linear over each step.
    const std::span<const double> d = top.get_dis_by_depth(0.0), v = top.get_vel_by_depth(0.0);
    EXPECT_NEAR(d[1], dt * dt * (doubled[0] / 3.0 + doubled[1] / 6.0), 1e-15);
    EXPECT_NEAR(d[2], d[1] + dt * v[1] + dt * dt * (doubled[1] / 3.0 + doubled[2] / 6.0), 1e-15);
}

// The surface starts from equal up- and down-going amplitudes of 1, so an
// undamped top layer at its quarter-wave bin keeps finite values (a start
// from cos(k h) would make every value of that bin vanish with it).
TEST(WaveFieldTransfer, TransferStartsFromUnitAmplitudesAtTheSurface) {
    WaveField field;
    const int n = 8;
    seismic::ComplexTable total, up;
    total.reset(3, n);
    up.reset(3, n);
    // fs = 8 Hz, bins 1 Hz apart; the top layer's quarter wave is at 2 Hz.
    field.wave_propagation(8.0, n, {100.0, 200.0, 400.0}, {1800.0, 1900.0, 2000.0}, {0.0, 0.0, 0.0}, {12.5, 10.0},
                           &total, &up);
    for (int b = 0; b < n; ++b) {
        EXPECT_NEAR(std::abs(total(0, b) - 2.0), 0.0, 1e-15) << b;
        EXPECT_NEAR(std::abs(up(0, b) - 1.0), 0.0, 1e-15) << b;
        for (int j = 0; j < 3; ++j) EXPECT_TRUE(std::isfinite(std::abs(total(j, b))));
    }
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(std::abs(total(j, 0) - 2.0), 0.0, 1e-15);  // bin 0: the mean reaches every depth
        for (int b = 5; b < n; ++b) EXPECT_EQ(total(j, b), std::conj(total(j, n - b))) << j << " " << b;
    }
    // Below the top layer at 2 Hz: cos(k h) = cos(pi / 2) = 0, the motion at
    // 12.5 m stands still (to rounding) while the surface moves.
    EXPECT_LT(std::abs(total(1, 2)), 1e-12);
}

// ------------------------------------------------------------------ set-up

TEST(WaveFieldSetUp, ProfileRowsBecomeLayersAndBoundaries) {
    WaveField field(4);
    EXPECT_EQ(field.set_soil_profile({100, 200, 300, 400}, {1, 2, 3, 4}, {0, 0, 0, 0}, {5, 5, 10}), 1);
    EXPECT_EQ(field.get_soil_depth(), (std::vector<double>{0, 5, 10, 20}));
    EXPECT_EQ(field.set_motion_depth(7.0, 1.0), 1);
    EXPECT_EQ(field.get_soil_depth(), (std::vector<double>{0, 5, 7, 10, 20}));
    EXPECT_EQ(field.get_soil_thick(), (std::vector<double>{5, 2, 3, 10}));
    EXPECT_EQ(field.get_soil_Vs(), (std::vector<double>{100, 200, 200, 300, 400}));
    // Below the top of the half-space: a layer of the half-space's material.
    EXPECT_EQ(field.add_compute_depth(25.0), 1);
    EXPECT_EQ(field.get_soil_depth().back(), 25.0);
    EXPECT_EQ(field.get_soil_thick().back(), 5.0);
    EXPECT_EQ(field.get_soil_Vs(), (std::vector<double>{100, 200, 200, 300, 400, 400}));
    // Within 1e-5 of a boundary, or of the surface: already there.
    EXPECT_EQ(field.add_compute_depth(5.0 + 4e-6), 0);
    EXPECT_EQ(field.add_compute_depth(-1e-6), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(field.add_compute_depth(-1.0), -1);
    const std::string above = testing::internal::GetCapturedStderr();
    EXPECT_EQ(above.find(" The depth cannot be smaller than zero! \n new_depth = -1\nError: "), 0u) << above;
    EXPECT_NE(above.find("the depth -1 m lies above the soil surface"), std::string::npos) << above;
    // A new profile drops the inserted boundaries but the motion depth.
    EXPECT_EQ(field.set_soil_profile({100, 400}, {1, 4}, {0, 0}, {20}), 1);
    EXPECT_EQ(field.get_soil_depth(), (std::vector<double>{0, 7, 20}));
}

TEST(WaveFieldSetUp, RefusedProfilesLeaveTheFieldAsItWas) {
    struct Case {
        Profile p;
        const char* message;
    };
    const Case cases[] = {
        // The language's own line, then the statement's with the cause.
        {{{100, 200}, {1, 2}, {0, 0}, {}},
         " at least one soil properties is empty\nError: (add wave field) the soil profile is empty"},
        {{{100, 200}, {1, 2}, {0, 0}, {5, 5}},
         " ERROR!!! in WaveField::set_soil_profile. Soil properties Lengths mismatch!\n Vs.size()     = 2\n"
         " rho.size()    = 2\n damp.size()   = 2\n thick.size() = 2\nError: (add wave field) the soil profile's "
         "columns differ in length: 2 Vs, 2 rho, 2 damping and 2 thicknesses"},
        {{{100, 200}, {1}, {0, 0}, {5}}, "the soil profile's columns differ in length: 2 Vs, 1 rho"},
        {{{100, 200, 300}, {1, 2, 3}, {0, 0, 0}, {0, 5}},
         " ERROR!!! in WaveField::set_soil_profile. The first thickness cannot be zero! \n thick[0] = 0\nError: (add "
         "wave field) the first layer's thickness is 0"},
        // The class's index from 0, the program's layers from 1.
        {{{1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 0, 0}, {5, 5, -2}},
         " ERROR!!! in WaveField::set_soil_profile. The thickness cannot be zero! \n thick[2] = -2\nError: (add wave "
         "field) layer 3 (row 3) of the soil profile has the thickness -2"},
        {{{100, 0}, {1, 2}, {0, 0}, {5}}, "the half-space (row 2) of the soil profile has Vs = 0, rho = 2, damping = 0;"},
        {{{100, 200}, {-1, 2}, {0, 0}, {5}}, "layer 1 (row 1) of the soil profile has Vs = 100, rho = -1, damping = 0;"},
        {{{100, 200}, {1, 2}, {0, -0.05}, {5}}, "damping = -0.05;"},
        // A ratio of 1 or more is a damping in per cent read as a ratio.
        {{{100, 200}, {1, 2}, {1.0, 0.02}, {5}},
         "layer 1 (row 1) has a damping ratio of 1 (100% of critical): a damping ratio is below 1. A profile that "
         "gives the damping in per cent takes unit_of_damping = percent."},
        {{{100, 200}, {1, 2}, {0.05, 5.0}, {5}}, "the half-space (row 2) has a damping ratio of 5 (500% of critical)"},
    };
    for (const Case& c : cases) {
        WaveField field;
        ASSERT_EQ(field.set_soil_profile({100, 200}, {1, 2}, {0, 0}, {3}), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(field.set_soil_profile(c.p.Vs, c.p.rho, c.p.damp, c.p.thick), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.message;
        EXPECT_EQ(field.get_soil_depth(), (std::vector<double>{0, 3}));
    }
}

// A Vs above 5,000 m/s is faster than any rock (a shear modulus written in
// the Vs column): taken, and warned about once, naming the first such row.
TEST(WaveFieldSetUp, VelocitiesBeyondAnyRockAreWarnedAbout) {
    struct Case {
        std::vector<double> Vs;
        const char* warning;  // none when empty
    };
    const Case cases[] = {
        {{200, 5000}, ""},
        {{4999, 200}, ""},
        {{200, 5001}, "the half-space (row 2) has Vs = 5001 m/s, above 5,000 m/s"},
        {{7.6e7, 7.9e8}, "layer 1 (row 1) has Vs = 7.6e+07 m/s, above 5,000 m/s"},
    };
    for (const Case& c : cases) {
        WaveField field;
        testing::internal::CaptureStderr();
        EXPECT_EQ(field.set_soil_profile(c.Vs, {1900, 2200}, {0.05, 0.01}, {20}), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        if (*c.warning == '\0') {
            EXPECT_EQ(said, "") << c.Vs[1];
        } else {
            EXPECT_NE(said.find(c.warning), std::string::npos) << said;
            EXPECT_EQ(said.find("WARNING"), said.rfind("WARNING")) << "one warning: " << said;
        }
    }
}

TEST(WaveFieldSetUp, CompensationTimeAddsRestAtBothEnds) {
    WaveField field;
    const std::vector<double> t = timeAxis(21, 0.5), a(21, 1.0);
    ASSERT_EQ(field.set_motions(t, a, a), 1);
    const std::vector<double> freqsBefore = field.get_freqs();
    ASSERT_EQ(field.set_motion_compensation_time(2.0), 1);
    const std::vector<double>& times = field.get_times();
    ASSERT_EQ(field.get_Ntime(), 29);
    EXPECT_EQ(std::vector<double>(times.begin(), times.begin() + 5), (std::vector<double>{0, 0.5, 1, 1.5, 2}));
    EXPECT_EQ(std::vector<double>(times.end() - 5, times.end()), (std::vector<double>{12, 12.5, 13, 13.5, 14}));
    EXPECT_EQ(field.get_end_time(), 14.0);
    EXPECT_EQ(field.get_input_acc().front(), 0.0);
    EXPECT_EQ(field.get_input_acc()[4], 1.0);
    EXPECT_EQ(field.get_input_dis().back(), 0.0);
    EXPECT_EQ(field.get_freqs(), freqsBefore);

    // 0.75 s: one quiet step at each end and a first step of 0.75 s.
    WaveField shifted;
    ASSERT_EQ(shifted.set_motions(t, a, a), 1);
    ASSERT_EQ(shifted.set_motion_compensation_time(0.75), 1);
    EXPECT_EQ(shifted.get_Ntime(), 23);
    EXPECT_EQ(shifted.get_times()[1], 0.75);

    testing::internal::CaptureStderr();
    EXPECT_EQ(field.set_motion_compensation_time(-1.0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be negative"), std::string::npos);
    EXPECT_EQ(field.get_Ntime(), 29);
    // Without a motion nothing changes.
    WaveField empty;
    EXPECT_EQ(empty.set_motion_compensation_time(1.0), -1);
    EXPECT_EQ(empty.get_Ntime(), 0);
}

TEST(WaveFieldSetUp, MotionsThatCannotBeUsedAreReportedAndKept) {
    WaveField field;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(field.set_motions({0.25}, {1.0}, {2.0}), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: (add wave field) wave field No 0: its record holds 1 value, too few for a motion: give records "
              "of two values or more.\n");
    EXPECT_EQ(field.get_Ntime(), 1);

    testing::internal::CaptureStderr();
    EXPECT_EQ(field.set_motions({0.0, 0.0, 0.1}, {1, 2, 3}, {1, 2, 3}), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: (add wave field) wave field No 0: its record's time step is 0 s: give records whose times grow "
              "from line to line.\n");

    ASSERT_EQ(field.set_motions({0.0, 0.02, 0.04, 0.06, 0.08}, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}), 1);
    EXPECT_EQ(field.get_freqs(), (std::vector<double>{0, 10, 20}));
}

namespace {

// Each of `lines` in `said`, in their order, '@' in a line standing for
// `file`.
void expectInOrder(const std::string& said, const std::vector<std::string>& lines, const std::string& file) {
    std::size_t at = 0;
    for (std::string line : lines) {
        if (const auto name = line.find('@'); name != std::string::npos) line.replace(name, 1, file);
        const std::size_t found = said.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\nin:\n" << said;
        if (found != std::string::npos) at = found + line.size();
    }
}

// Writes TEXT as the file FILE, which FIELD must refuse as its soil profile
// (factors 1), and returns what it said on standard error.
std::string refusedProfile(WaveField& field, const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
    testing::internal::CaptureStderr();
    EXPECT_EQ(field.set_soil_profile(file, 1, 1, 1, 1), -1);
    return testing::internal::GetCapturedStderr();
}

}  // namespace

// A profile file refused for its values: the class's own lines whole, then
// one line naming the file and the line of the row as an editor counts it
// (a comment line above, whatever the line ends), the layers counted from 1.
TEST_F(ScratchFolder, ProfileValuesRefusedNameTheFileAndTheLine) {
    struct Case {
        const char* text;
        std::vector<std::string> said;  // in this order
    };
    const std::string own = " ERROR!!! in WaveField::set_soil_profile. ";
    const Case cases[] = {
        {"// Vs rho damp thick\n0 2000 0 20\n100 2000 0\n",
         {"Error: (add wave field) file \"@\", line 2: layer 1 (row 1) of the soil profile has Vs = 0"}},
        {"// Vs rho damp thick\n100 2000 0 20\n\n100 2000 0 -5\n150 2100 0\n",
         {own + "The thickness cannot be zero! \n thick[1] = -5\n",
          "Error: (add wave field) file \"@\", line 4: layer 2 (row 2) of the soil profile has the thickness -5"}},
        {"// Vs rho damp thick\n100 2000 0 0\n150 2100 0\n",
         {own + "The first thickness cannot be zero! \n thick[0] = 0\n",
          "Error: (add wave field) file \"@\", line 2: the first layer's thickness is 0"}},
        // Below the least normal double: told as written, not as 0 nor as 9.99989e-321.
        {"// Vs rho damp thick\n100 2000 0 1e-320\n150 2100 0\n",
         {"Error: (add wave field) file \"@\", line 2: the first layer's thickness is 1e-320, too small to tell from 0: "}},
        {"100 2000 0 -0\n150 2100 0\n", {"Error: (add wave field) file \"@\", line 1: the first layer's thickness is -0: "}},
        {"// Vs rho damp thick\n100 2000 0 20\n// the half-space\n100 0 0\n",
         {"Error: (add wave field) file \"@\", line 4: the half-space (row 2) of the soil profile has Vs = 100, rho = 0"}},
    };
    for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
        for (const Case& c : cases) {
            std::string text;
            for (const char* t = c.text; *t; ++t) text += *t == '\n' ? std::string(lineEnd) : std::string(1, *t);
            WaveField field;
            const std::string said = refusedProfile(field, path("profile.txt"), text);
            expectInOrder(said, c.said, path("profile.txt"));
        }
    }
}

// The numbers of a profile file are dealt out to the columns in turn: a
// profile written a row a line, on one line, with its rows split over lines
// or with comments among them is one profile (three layers, by hand: Vs 100,
// 150, 300 m/s, rho 2000, 2100, 2200 kg/m^3, damping 0.05, 0.02, 0.01, the
// layers 20 and 10 m thick, so boundaries at 0, 20 and 30 m), and so is a
// five-column file for both fields. Rows split where a line of the first
// row's first three numbers looks like the half-space's row of a profile
// written from the bottom up are read so too (they were refused as written
// so), for read from the bottom up the numbers make no soil (a damping of
// 2100).
TEST_F(ScratchFolder, ProfileNumbersAreDealtOutToTheColumnsInTurn) {
    const char* const forms[] = {
        "100 2000 0.05 20\n150 2100 0.02 10\n300 2200 0.01\n",
        "100 2000 0.05 20 150 2100 0.02 10 300 2200 0.01",
        "100 2000\n0.05 20 150\n2100 0.02 10 300 2200\n\n0.01\n",
        "// Vs rho damping thickness\n100 2000 0.05 /* m */ 20\n150 2100 0.02 10 300 2200 0.01 // the half-space\n",
        "100 2000 0.05\n20 150 2100 0.02 10\n300 2200 0.01\n",
        "100 2000 0.05\n20 150 2100 0.02 10 300 2200 0.01\n",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        std::ofstream(path("profile.txt"), std::ios::binary) << form;
        WaveField field;
        testing::internal::CaptureStderr();
        ASSERT_EQ(field.set_soil_profile(path("profile.txt"), 1, 1, 1, 1), 1) << testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(field.get_soil_Vs(), (std::vector<double>{100, 150, 300}));
        EXPECT_EQ(field.get_soil_rho(), (std::vector<double>{2000, 2100, 2200}));
        EXPECT_EQ(field.get_soil_damp(), (std::vector<double>{0.05, 0.02, 0.01}));
        EXPECT_EQ(field.get_soil_thick(), (std::vector<double>{20, 10}));
        EXPECT_EQ(field.get_soil_depth(), (std::vector<double>{0, 20, 30}));
    }
    // Five columns on one line (Vs, Vp, rho, damping, thickness; the
    // half-space's row without its thickness).
    std::ofstream(path("profile5.txt")) << "200 400 1800 0.05 10 600 1200 2200 0.02\n";
    WaveField field;
    ASSERT_EQ(field.set_soil_profile_Vs_and_Vp(path("profile5.txt"), 1, 1, 1, 1, 1), 1);
    EXPECT_EQ(field.get_soil_Vs(), (std::vector<double>{200, 600}));
    EXPECT_EQ(field.get_soil_thick(), (std::vector<double>{10}));
    InclinePlaneWaveField inclined;
    ASSERT_EQ(inclined.set_soil_profile_Vs_and_Vp(path("profile5.txt"), 1, 1, 1, 1, 1), 1);
    EXPECT_EQ(inclined.get_soil_Vs(), (std::vector<InclinePlaneWaveField::Complex>{{200, 0}, {600, 0}}));
    EXPECT_EQ(inclined.get_soil_Vp(), (std::vector<InclinePlaneWaveField::Complex>{{400, 0}, {1200, 0}}));
    EXPECT_EQ(inclined.get_soil_thick(), (std::vector<double>{10}));
}

// Numbers that dealt out in turn make no whole profile: the class's lines of
// the columns' lengths whole, then one line naming the file, the count and
// what the last row (or the one line that is not a row) holds. A file of a
// row a line whose row without a thickness is not the last, or whose rows
// are those of the other form (five columns for four), is refused naming
// its line; values refused name the line where their number stands.
TEST_F(ScratchFolder, ProfileNumbersThatMakeNoWholeProfileAreToldWithTheColumnsLengths) {
    const std::string own = " ERROR!!! in WaveField::set_soil_profile. Soil properties Lengths mismatch!\n";
    const struct {
        const char* text;
        std::vector<std::string> said;  // in this order; @ the file
    } cases[] = {
        {"100 2000 0.05 20 150 2100",
         {own + " Vs.size()     = 2\n rho.size()    = 2\n damp.size()   = 1\n thick.size() = 1\n",
          "Error: (add wave field) the soil profile file \"@\" holds 6 numbers, which dealt out in turn to its 4 "
          "columns (Vs, rho, damping and thickness) make no whole profile",
          "Its last row (from line 1) holds 2 numbers, where the half-space's holds 3."}},
        {"100 2000 0.05 20\n150 2100 0.02 10\n",
         {own + " Vs.size()     = 2\n rho.size()    = 2\n damp.size()   = 2\n thick.size() = 2\n",
          "holds 8 numbers", "Its last row (from line 2) holds a thickness, as a layer's: the last row is the "
                             "half-space; leave out its thickness."}},
        {"100 2000 0.05 20\n150 2100\n300 2200 0.01\n",
         {own + " Vs.size()     = 3\n rho.size()    = 2\n damp.size()   = 2\n thick.size() = 2\n",
          "holds 9 numbers", "Line 2 holds 2 numbers, where every other line holds a row."}},
        {"100 2000 0.05 20\n150 2100 0.02\n300 2200 0.01 5\n",
         {"Error: (add wave field) file \"@\", line 2 holds 3 numbers, a row without a thickness, as the "
          "half-space's, above the row of line 3"}},
        // A profile of five columns a row a line (19 numbers, which dealt
        // out to four would make a whole profile of other columns).
        {"180 400 1900 0.03 8\n260 600 2000 0.02 12\n300 700 2100 0.02 10\n800 1600 2200 0.01\n",
         {"Error: (add wave field) file \"@\", line 1 holds 5 numbers, where this statement reads 4 a row",
          "each row of the file holds 5 numbers and its last 4, a profile of five columns (Vs, Vp, rho, damping and "
          "thickness), which add wave field ... type Wave1C reads."}},
        {"100 2000 0.05\n-5\n150 2100 0.02\n",
         {"Error: (add wave field) file \"@\", line 2: layer 1 (row 1) of the soil profile has the thickness -5"}},
        {"100 2000\n0.05 20 150\n0 0.02\n",
         {"Error: (add wave field) file \"@\", line 3: the half-space (row 2) of the soil profile has Vs = 150, rho = 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WaveField field;
        const std::string said = refusedProfile(field, path("profile.txt"), c.text);
        EXPECT_TRUE(field.get_soil_Vs().empty());
        expectInOrder(said, c.said, path("profile.txt"));
    }
}

// A profile written from the bottom up (the half-space's row first) whose
// lines show its rows, whole or split over lines, is refused naming the
// file and the line of the half-space's row, as the rows a line are: read
// as dealt out in turn it ran as another soil (every number a column on, a
// crust of 1.1 m for 30 m of soil). A file whose lines tell nothing (one
// line, a number a line) is read as dealt out, and a check of its values
// that fires says that read from the bottom up they pass every check, where
// they do (and a first line of the half-space's three numbers is refused
// then); a profile whose lines show its rows, whose values pass, or whose
// numbers read from the bottom up fail too (a layer of Vs 4 m/s, a damping
// of 19), hears nothing of it.
TEST_F(ScratchFolder, ABottomUpProfileIsRefusedWhereItsLinesShowItsRowsAndToldOfWhereTheyDoNot) {
    const std::string shifted = "do not show its rows, and its numbers are dealt out to the columns in turn (Vs, rho, "
                                "damping and thickness); read as a profile written from the bottom up, the "
                                "half-space's row first, they give values that pass every check (the half-space Vs = "
                                "1500 m/s, rho = 2400 kg/m^3; the top layer Vs = 150 m/s, 4 m thick)";
    const std::string bottomUp = "1500 2400 1  450 2100 2 8  300 2000 3 10  220 1900 4 8  150 1800 5 4";
    std::string oneALine;
    std::istringstream words(bottomUp);
    for (std::string word; words >> word;) oneALine += word + "\n";
    const struct {
        const char* name;
        std::string text;
        double damping;  // the factor of the damping column
        int result;
        std::vector<std::string> said;  // in this order; @ the file
        bool toldShifted;               // whether the shifted reading is told of
    } cases[] = {
        {"bottom up, its last row split", "1500 2400 1\n450 2100 2 8\n300 2000 3 10\n220 1900 4 8\n150 1800\n5 4\n",
         0.01, -1,
         {"Error: (add wave field) file \"@\", line 1 holds 3 numbers, a row without a thickness, the half-space's, "
          "above the rows of lines 2 to 6, as a profile written from the bottom up"},
         false},
        {"bottom up, its layers on one line", "1500 2400 1\n450 2100 2 8 300 2000 3 10 220 1900 4 8 150 1800 5 4\n",
         0.01, -1,
         {"Error: (add wave field) file \"@\", line 1 holds 3 numbers, as the half-space's row, above the numbers of "
          "the lines below it, as a profile written from the bottom up",
          "Its numbers make a soil profile read either way, and the file does not tell which it means: read from the "
          "bottom up (the half-space's row first), layer 1 Vs = 150 m/s, rho = 1800 kg/m^3, damping ratio 0.05, 4 m "
          "thick; layer 2 Vs = 220 m/s",
          "the half-space Vs = 1500 m/s, rho = 2400 kg/m^3, damping ratio 0.01 (which passes every check); dealt out "
          "to the columns in turn (the top layer's row first), layer 1 Vs = 1500 m/s, rho = 2400 kg/m^3, damping "
          "ratio 0.01, 450 m thick; layer 2 Vs = 2100 m/s, rho = 2 kg/m^3",
          "(which the checks warn of: layer 2 (row 2) has rho = 2 kg/m^3, outside 1,000 to 5,000 kg/m^3: no soil or "
          "rock is that light"},
         false},
        // Top down, each row split after its damping: every line holds a
        // row's count of numbers (3, 4, 4), as a profile written from the
        // bottom up a row a line. Read from the bottom up the numbers are
        // wrong in more numbers than a typo makes (a damping of 2100 and one
        // of 2200 beside a rho of 300 kg/m^3), and dealt out in turn they
        // pass every check without a word: read in turn.
        {"top down, each row split after its damping", "100 2000 0.05\n20 150 2100 0.02\n10 300 2200 0.01\n", 1,
         1, {}, false},
        // One layer on rock so split: read from the bottom up its numbers
        // are wrong in one number alone (a damping of 2100), as a typo in a
        // file written from the bottom up makes them: refused whatever the
        // reading in turn gives; the refusal says what the checks refuse in
        // the bottom-up reading and what the numbers dealt out in turn give.
        {"top down, one layer on rock, its row split after its damping", "100 2000 0.05\n20 1200 2100 0.02\n", 1,
         -1,
         {"Error: (add wave field) the soil profile file \"@\": its first row (line 1) holds 3 numbers and its last "
          "(line 2) 4, as a profile written from the bottom up",
          "Read from the bottom up, as its lines show (the half-space's row first, the top layer's last, line 2), its "
          "values are refused: layer 1 (row 1) has a damping ratio of 2100",
          "Dealt out to the columns in turn, as a profile of the top down whose rows are split over lines, its numbers "
          "give layer 1 Vs = 100 m/s, rho = 2000 kg/m^3, damping ratio 0.05, 20 m thick; the half-space Vs = 1200 m/s"},
         false},
        {"the half-space's row amid split rows", "100 2000 0.05 20\n300 2200 0.01\n150 2100\n0.02 10\n", 1, -1,
         {"Error: (add wave field) file \"@\", line 2 holds 3 numbers, a row without a thickness, the half-space's, "
          "above the rows of lines 3 to 4: "},
         false},
        // Read as dealt out: a damping of 8 (a thickness) in row 2 is
        // refused; in per cent, the densities of 2 and 3 (dampings) warned.
        {"bottom up on one line, damping as a ratio",
         "1500 2400 0.01  450 2100 0.02 8  300 2000 0.03 10  220 1900 0.04 8  150 1800 0.05 4", 1, -1,
         {"Error: (add wave field) file \"@\", line 1: layer 2 (row 2) has a damping ratio of 8", shifted}, true},
        {"bottom up on one line, damping in per cent", bottomUp, 0.01, 1,
         {"WARNING: (add wave field) file \"@\", line 1: layer 2 (row 2) has rho = 2 kg/m^3", shifted}, true},
        {"bottom up, a number a line", oneALine, 0.01, 1,
         {"WARNING: (add wave field) file \"@\", line 6: layer 2 (row 2) has rho = 2 kg/m^3", shifted}, true},
        {"top down on one line, a light layer", "100 900 5 20 150 2100 2 10 300 2200 1", 0.01, 1,
         {"WARNING: (add wave field) file \"@\", line 1: layer 1 (row 1) has rho = 900 kg/m^3"}, false},
        {"top down on one line, a rock of 6000 m/s", "150 1800 5 4 220 1900 4 8 300 2000 3 8 6000 2400 1", 0.01, 1,
         {"WARNING: (add wave field) file \"@\", line 1: the half-space (row 4) has Vs = 6000 m/s"}, false},
        {"top down, the first row split after its damping", "150 1800 5\n4 220 1900 4\n8 300 2000 3 8\n1000 2400 1\n",
         0.01, 1, {}, false},
        {"top down a row a line, a light layer", "100 900 5 20\n150 2100 2 10\n300 2200 1\n", 0.01, 1,
         {"WARNING: (add wave field) file \"@\", line 1: layer 1 (row 1) has rho = 900 kg/m^3"}, false},
        {"top down, its first row split", "100 2000 5\n20\n150 2100 2 10\n300 2200 1\n", 0.01, 1, {}, false},
        {"top down on one line", "100 2000 5 20 150 2100 2 10 300 2200 1", 0.01, 1, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path("profile.txt"), std::ios::binary) << c.text;
        WaveField field;
        testing::internal::CaptureStderr();
        EXPECT_EQ(field.set_soil_profile(path("profile.txt"), 1, 1, c.damping, 1), c.result);
        const std::string said = testing::internal::GetCapturedStderr();
        expectInOrder(said, c.said, path("profile.txt"));
        EXPECT_EQ(said.find(shifted) != std::string::npos, c.toldShifted) << said;
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
        }
    }
    // Five columns, from the bottom up with its last row split, for both
    // fields that read them.
    std::ofstream(path("profile5.txt")) << "1500 3000 2400 0.01\n300 700 2000 0.03 10\n220 500 1900 0.04\n8\n";
    const std::string refused = "file \"" + path("profile5.txt") +
                                "\", line 1 holds 4 numbers, a row without a thickness, the half-space's, above the rows "
                                "of lines 2 to 4, as a profile written from the bottom up";
    WaveField field;
    testing::internal::CaptureStderr();
    EXPECT_EQ(field.set_soil_profile_Vs_and_Vp(path("profile5.txt"), 1, 1, 1, 1, 1), -1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Error: (add wave field) " + refused), std::string::npos) << said;
    InclinePlaneWaveField inclined;
    testing::internal::CaptureStderr();
    EXPECT_EQ(inclined.set_soil_profile_Vs_and_Vp(path("profile5.txt"), 1, 1, 1, 1, 1), -1);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Error: (add wave field type Inclined_Plane_Wave) " + refused), std::string::npos) << said;
}

// A profile written from the bottom up a row a line (the half-space's row
// first), in km/s, t/m^3 and per cent, with one value of its top row (the
// last line) or of the half-space's (the first) replaced by a typo: 0, its
// negative, or a thousand times it; four and five columns, LF and CR LF.
// Read from the bottom up as its lines show, many typos make a profile the
// checks refuse (a top layer 0 m thick), and dealt out in turn the numbers
// make another soil that passes them: it is refused all the same, naming its
// layout, and where the checks refuse the bottom-up reading, what they
// refuse.
TEST_F(ScratchFolder, ATypoInAProfileWrittenFromTheBottomUpARowALineIsRefusedNotReadInTurn) {
    for (const bool five : {false, true})
        for (const char* eol : {"\n", "\r\n"}) {
            std::vector<std::vector<double>> rows = five ? std::vector<std::vector<double>>{{1, 2, 2.4, 1},
                                                                                             {0.22, 0.5, 1.9, 4, 8},
                                                                                             {0.15, 0.35, 1.8, 5, 4}}
                                                         : std::vector<std::vector<double>>{{1, 2.4, 1},
                                                                                             {0.22, 1.9, 4, 8},
                                                                                             {0.15, 1.8, 5, 4}};
            for (const std::size_t row : {std::size_t{0}, rows.size() - 1})
                for (std::size_t column = 0; column < rows[row].size(); ++column)
                    for (const double typo : {0.0, -rows[row][column], 1000 * rows[row][column]}) {
                        std::vector<std::vector<double>> typed = rows;
                        typed[row][column] = typo;
                        std::ostringstream text;
                        for (const auto& r : typed) {
                            for (std::size_t c = 0; c < r.size(); ++c) text << (c > 0 ? " " : "") << r[c];
                            text << eol;
                        }
                        SCOPED_TRACE(text.str());
                        std::ofstream(path("typo.txt"), std::ios::binary) << text.str();
                        WaveField field;
                        testing::internal::CaptureStderr();
                        const int result =
                            five ? field.set_soil_profile_Vs_and_Vp(path("typo.txt"), 1000, 1000, 1000, 0.01, 1)
                                 : field.set_soil_profile(path("typo.txt"), 1000, 1000, 0.01, 1);
                        const std::string said = testing::internal::GetCapturedStderr();
                        ASSERT_EQ(result, -1) << said;
                        EXPECT_TRUE(field.get_soil_Vs().empty()) << said;
                        EXPECT_NE(said.find("its first row (line 1) holds " + std::to_string(five ? 4 : 3) +
                                            " numbers and its last (line 3) " + std::to_string(five ? 5 : 4) +
                                            ", as a profile written from the bottom up"),
                                  std::string::npos)
                            << said;
                        // The top layer's thickness of 0 or below, or its
                        // damping below 0, is refused in the bottom-up
                        // reading.
                        const std::size_t thickness = rows[row].size() - 1, damping = five ? 3 : 2;
                        if (row == rows.size() - 1 && ((column == thickness && typo <= 0) ||
                                                       (column == damping && typo < 0)))
                            EXPECT_NE(said.find("Read from the bottom up, as its lines show (the half-space's row "
                                                "first, the top layer's last, line 3), its values are refused: "),
                                      std::string::npos)
                                << said;
                        if (row == rows.size() - 1 && column == thickness && typo == 0)
                            EXPECT_NE(said.find("its values are refused: the first layer's thickness is 0: give each "
                                                "layer's thickness, above 0."),
                                      std::string::npos)
                                << said;
                    }
        }
}

// Every split over lines of a profile's numbers (one and two layers, four
// and five columns; in m/s, kg/m^3 and a damping ratio, in m/s, kg/m^3 and
// per cent, in km/s, t/m^3 and per cent; with a top layer of 950 kg/m^3,
// which the checks warn of, and without). Written from the bottom up, a
// split whose lines show its rows (the half-space's row alone on the first
// line, or each row on lines of its own where the lines show no rows from
// the top down) is refused, whatever warning the
// numbers read from the bottom up draw: dealt out in turn they make another
// soil. Written from the top down, every split reads the profile's rows, or
// is refused where its first line holds the half-space's count of numbers
// alone and the numbers read from the bottom up make a profile too, the
// refusal giving both readings; where read from the bottom up they make no
// profile (a damping of 400 % from a thickness of 4 m) and dealt out in turn
// pass every check without a word, every split reads but those whose every
// line holds a row's count of numbers (a thickness carried to the next
// line), which read where the bottom-up reading is wrong in more numbers than
// a typo makes (EveryWrappedSplitOfATopDownProfileGivesItsMotion walks them).
TEST_F(ScratchFolder, EverySplitOfAProfileOverLinesIsReadAsWrittenOrRefused) {
    struct Row {
        double Vs, Vp, rho, damping, thickness;  // SI, a damping ratio; the half-space's thickness unused
    };
    const struct {
        const char* name;
        double velocity, density, damping;  // the file's units: the factors to m/s, kg/m^3 and a ratio
    } units[] = {{"m/s, kg/m^3, ratio", 1, 1, 1}, {"m/s, kg/m^3, per cent", 1, 1, 0.01},
                 {"km/s, t/m^3, per cent", 1000, 1000, 0.01}};
    // A cerr that gathers what a read says, cheaply (no file per read).
    struct Said {
        std::ostringstream text;
        std::streambuf* before = std::cerr.rdbuf(text.rdbuf());
        ~Said() { std::cerr.rdbuf(before); }
    };
    for (const bool five : {false, true})
        for (const int layers : {1, 2})
            for (const bool light : {false, true})
                for (const auto& u : units) {
                    // Two layers of five columns make 8192 splits: walked
                    // in km/s, t/m^3 and per cent, the units in which the
                    // numbers read from the bottom up draw warnings alone.
                    if (five && layers == 2 && (light || u.velocity == 1.0)) continue;
                    std::vector<Row> rows = {{150, 350, light ? 950.0 : 1800.0, 0.05, 4}, {220, 500, 1900, 0.04, 8},
                                             {1000, 2000, 2400, 0.01, 0}};
                    if (layers == 1) rows.erase(rows.begin() + 1);
                    const std::size_t width = five ? 5 : 4;
                    const auto numbersOf = [&](const Row& r, bool halfSpace) {
                        std::vector<std::string> out;
                        const auto put = [&](double v) {
                            std::ostringstream text;
                            text << v;
                            out.push_back(text.str());
                        };
                        put(r.Vs / u.velocity);
                        if (five) put(r.Vp / u.velocity);
                        put(r.rho / u.density);
                        put(r.damping / u.damping);
                        if (!halfSpace) put(r.thickness);
                        return out;
                    };
                    std::vector<std::string> topDown, bottomUp;
                    for (std::size_t k = 0; k < rows.size(); ++k) {
                        const auto row = numbersOf(rows[k], k + 1 == rows.size());
                        topDown.insert(topDown.end(), row.begin(), row.end());
                    }
                    for (std::size_t k = rows.size(); k-- > 0;) {
                        const auto row = numbersOf(rows[k], k + 1 == rows.size());
                        bottomUp.insert(bottomUp.end(), row.begin(), row.end());
                    }
                    const std::size_t n = topDown.size();
                    // Read from the bottom up (by hand), the top-down
                    // numbers give the bottom layer the top layer's
                    // thickness as its Vs, the next Vs as its rho (and in
                    // five columns the next Vs as its Vp) and the next rho as
                    // its damping: 1900 (or 2400) as a ratio, 19 (24) in per
                    // cent of kg/m^3, both refused; in t/m^3 1.9 %, so that
                    // only a warning comes (a Vs of 4000 m/s and a rho of
                    // 220 kg/m^3), but in five columns a Vp of 220 m/s below
                    // that Vs is refused.
                    const bool bottomUpReadingRefused = u.density == 1.0 || five;
                    for (const bool fromBelow : {false, true}) {
                        const std::vector<std::string>& numbers = fromBelow ? bottomUp : topDown;
                        for (std::size_t cuts = 0; cuts < (std::size_t{1} << (n - 1)); ++cuts) {
                            std::string text = numbers[0];
                            std::size_t firstLine = 1;
                            bool firstEnded = false;
                            for (std::size_t k = 1; k < n; ++k) {
                                const bool cut = (cuts >> (k - 1)) & 1;
                                if (cut) firstEnded = true;
                                if (!firstEnded) ++firstLine;
                                text += (cut ? "\n" : " ") + numbers[k];
                            }
                            text += "\n";
                            // The rows of the bottom-up numbers end after
                            // width - 1, then every width numbers; of the
                            // top-down numbers, every width numbers. Lines
                            // that show both (a number a line) show neither.
                            bool bottomUpRows = true, topDownRows = true;
                            for (std::size_t end = width - 1; end < n; end += width)
                                bottomUpRows = bottomUpRows && ((cuts >> (end - 1)) & 1);
                            for (std::size_t end = width; end < n; end += width)
                                topDownRows = topDownRows && ((cuts >> (end - 1)) & 1);
                            const bool halfSpaceFirst = firstLine == width - 1;
                            // Every line a row's count of numbers (a layer's
                            // or the half-space's), one of the half-space's
                            // count before the last line: the lines show a
                            // profile written from the bottom up (its rows
                            // first or amid), read in turn only where the
                            // values tell a top-down profile.
                            std::vector<std::size_t> counts{1};
                            for (std::size_t k = 1; k < n; ++k) {
                                if ((cuts >> (k - 1)) & 1) counts.push_back(0);
                                ++counts.back();
                            }
                            const bool wholeRows = counts.size() >= 2 &&
                                                   std::all_of(counts.begin(), counts.end(), [&](std::size_t c) {
                                                       return c == width || c == width - 1;
                                                   });
                            const bool linesShowBottomUp =
                                wholeRows && std::find(counts.begin(), counts.end() - 1, width - 1) != counts.end() - 1;
                            SCOPED_TRACE(std::string(u.name) + (fromBelow ? ", bottom up:\n" : ", top down:\n") + text);
                            std::ofstream(path("split.txt"), std::ios::binary) << text;
                            WaveField field;
                            int result = 0;
                            std::string said;
                            {
                                Said gathered;
                                result = five ? field.set_soil_profile_Vs_and_Vp(path("split.txt"), u.velocity,
                                                                                 u.velocity, u.density, u.damping, 1)
                                              : field.set_soil_profile(path("split.txt"), u.velocity, u.density,
                                                                       u.damping, 1);
                                said = gathered.text.str();
                            }
                            if (linesShowBottomUp && (fromBelow || !bottomUpReadingRefused || light)) {
                                ASSERT_EQ(result, -1) << said;
                            }
                            if (fromBelow) {
                                if (halfSpaceFirst || (bottomUpRows && !topDownRows)) ASSERT_EQ(result, -1) << said;
                                continue;
                            }
                            if (result == 1) {
                                for (std::size_t k = 0; k < rows.size(); ++k) {
                                    ASSERT_NEAR(field.get_soil_Vs()[k], rows[k].Vs, 1e-9 * rows[k].Vs);
                                    ASSERT_NEAR(field.get_soil_rho()[k], rows[k].rho, 1e-9 * rows[k].rho);
                                    ASSERT_NEAR(field.get_soil_damp()[k], rows[k].damping, 1e-9);
                                    if (k + 1 < rows.size()) ASSERT_NEAR(field.get_soil_thick()[k], rows[k].thickness, 1e-9);
                                }
                                continue;
                            }
                            ASSERT_EQ(result, -1) << said;
                            ASSERT_FALSE(bottomUpReadingRefused && !light && !linesShowBottomUp) << said;
                            // Both readings make a profile: the refusal
                            // names each one's warnings, or that it passes
                            // every check (in km/s and t/m^3, two layers
                            // read from the bottom up draw the warning of
                            // a rho of 220 kg/m^3).
                            if (halfSpaceFirst && !bottomUpReadingRefused) {
                                ASSERT_NE(said.find("Its numbers make a soil profile read either way"),
                                          std::string::npos)
                                    << said;
                                const auto told = [&](const std::string& words) {
                                    std::size_t count = 0;
                                    for (std::size_t at = said.find(words); at != std::string::npos;
                                         at = said.find(words, at + 1))
                                        ++count;
                                    return count;
                                };
                                ASSERT_EQ(told("(which the checks warn of: ") + told("(which passes every check)"), 2u)
                                    << said;
                                if (layers == 2 && u.density == 1000.0)
                                    ASSERT_NE(said.find("layer 2 (row 2) has rho = 220 kg/m^3, outside 1,000 to 5,000 "
                                                        "kg/m^3: no soil or rock is that light",
                                                        said.find("(which the checks warn of: ")),
                                              std::string::npos)
                                        << said;
                            }
                        }
                    }
                }
}

// Every placement of line ends in passing top-down profiles (one to three
// layers of four columns, one and two of five; in m/s, kg/m^3 and a ratio,
// in m/s, kg/m^3 and per cent, in km/s, t/m^3 and per cent; among them the
// 20 m layer of Vs 100 m/s over a half-space of the same soil): where the
// numbers read from the bottom up fail the checks, the file gives the
// motion of its numbers on one line, at every boundary, bit for bit, but
// where its lines show a profile written from the bottom up a row a line
// (the half-space's count of numbers first) and the bottom-up reading is one
// number from a profile passing every check without a word, as a typo in a
// file written so makes it: that file is refused, naming its layout. Whatever
// the bottom-up reading, a file that reads gives that motion. (The walk
// finds by hand, replacing each number of the bottom-up reading in turn by a
// plain soil's value, whether the reading is one number from a profile.)
TEST_F(ScratchFolder, EveryWrappedSplitOfATopDownProfileGivesItsMotion) {
    struct Row {
        double Vs, Vp, rho, damping, thickness;  // SI, a damping ratio; the half-space's thickness unused
    };
    const struct {
        const char* name;
        double velocity, density, damping;  // the file's units: the factors to m/s, kg/m^3 and a ratio
    } units[] = {{"m/s, kg/m^3, ratio", 1, 1, 1}, {"m/s, kg/m^3, per cent", 1, 1, 0.01},
                 {"km/s, t/m^3, per cent", 1000, 1000, 0.01}};
    const std::vector<Row> soils = {{150, 350, 1800, 0.05, 4}, {220, 500, 1900, 0.04, 8}, {400, 900, 2000, 0.02, 10}};
    const Row rock{1000, 2000, 2400, 0.01, 0}, same{100, 300, 2000, 0, 20};
    struct Said {
        std::ostringstream text;
        std::streambuf* before = std::cerr.rdbuf(text.rdbuf());
        ~Said() { std::cerr.rdbuf(before); }
    };
    // A record of 128 steps of 0.01 s, given at the surface: a pulse at
    // 0.4 s, whose motion at every boundary (0.2 s away and less, the
    // layers' rings damped) lies within the record.
    std::vector<double> t(128), a(128), d(128, 0.0);
    for (std::size_t i = 0; i < t.size(); ++i) {
        t[i] = 0.01 * static_cast<double>(i);
        const double x = (t[i] - 0.4) / 0.05;
        a[i] = (1.0 - 2.0 * x * x) * std::exp(-x * x);
    }
    // The field's motions at every boundary of the profile of a file, or
    // none where the file is refused (with what was said).
    const auto motionsOf = [&](const std::string& file, bool five, double velocity, double density, double damping,
                               std::string& said) {
        WaveField field;
        std::vector<std::vector<double>> motions;
        Said gathered;
        const int read = five ? field.set_soil_profile_Vs_and_Vp(file, velocity, velocity, density, damping, 1)
                              : field.set_soil_profile(file, velocity, density, damping, 1);
        if (read == 1 && field.set_motions(t, a, d) == 1 && field.compute() == 1)
            for (double depth : std::vector<double>(field.get_soil_depth())) {
                const std::span<const double> row = field.get_acc_by_depth(depth);
                motions.emplace_back(row.begin(), row.end());
            }
        said = gathered.text.str();
        return motions;
    };
    // What the checks make of columns: refused (-1), warned of (0), or
    // passed without a word (1).
    const auto verdict = [](const std::vector<std::vector<double>>& columns) {
        std::vector<const std::vector<double>*> velocities;
        for (std::size_t v = 0; v + 3 < columns.size(); ++v) velocities.push_back(&columns[v]);
        const std::size_t r = velocities.size();
        Said gathered;
        if (seismic::check_soil_profile("WaveField", velocities, columns[r], columns[r + 1], columns[r + 2]) < 0)
            return -1;
        return gathered.text.str().empty() ? 1 : 0;
    };
    std::size_t walked = 0, refusedAsTypos = 0, readWrapped = 0;
    for (const bool five : {false, true})
        for (std::size_t layers = 1; layers <= (five ? 2u : 3u); ++layers)
            for (const bool sameSoil : {false, true}) {
                if (sameSoil && layers > 1) continue;
                for (const auto& u : units) {
                    // Three layers in one unit system: 16384 splits.
                    if (layers == 3 && u.damping != 0.01) continue;
                    if (layers == 3 && u.velocity != 1.0) continue;
                    std::vector<Row> rows(soils.begin(), soils.begin() + static_cast<long>(layers));
                    rows.push_back(rock);
                    if (sameSoil) rows = {same, same};
                    const std::size_t width = five ? 5 : 4;
                    std::vector<double> values;  // in the file's units
                    for (std::size_t k = 0; k < rows.size(); ++k) {
                        values.push_back(rows[k].Vs / u.velocity);
                        if (five) values.push_back(rows[k].Vp / u.velocity);
                        values.push_back(rows[k].rho / u.density);
                        values.push_back(rows[k].damping / u.damping);
                        if (k + 1 < rows.size()) values.push_back(rows[k].thickness);
                    }
                    std::vector<std::string> numbers;
                    for (double v : values) {
                        std::ostringstream text;
                        text << v;
                        numbers.push_back(text.str());
                    }
                    const std::vector<double> factors = five ? std::vector<double>{u.velocity, u.velocity, u.density,
                                                                                   u.damping, 1}
                                                             : std::vector<double>{u.velocity, u.density, u.damping, 1};
                    // Read from the bottom up: the half-space's row first,
                    // then the layers' from the bottom one up.
                    std::vector<std::vector<double>> fromBelow(width);
                    const std::size_t n = numbers.size();
                    for (std::size_t k = 0; k < layers; ++k)
                        for (std::size_t c = 0; c < width; ++c) {
                            double value = 0.0;
                            std::istringstream(numbers[(width - 1) + (layers - 1 - k) * width + c]) >> value;
                            fromBelow[c].push_back(value * factors[c]);
                        }
                    for (std::size_t c = 0; c + 1 < width; ++c) {
                        double value = 0.0;
                        std::istringstream(numbers[c]) >> value;
                        fromBelow[c].push_back(value * factors[c]);
                    }
                    const bool bottomUpFails = verdict(fromBelow) < 0;
                    bool oneNumberOff = false;
                    for (std::size_t k = 0; bottomUpFails && k < fromBelow[0].size() && !oneNumberOff; ++k)
                        for (std::size_t c = 0; c < width && !oneNumberOff; ++c) {
                            if (k + 1 == fromBelow[0].size() && c + 1 == width) continue;
                            std::vector<std::vector<double>> typed = fromBelow;
                            const double plain[] = {200, 400, 2000, 0, 1};
                            const std::size_t column = five ? c : (c == 0 ? 0 : c + 1);
                            typed[c][k] = five && c == 0 ? 0.5 * typed[1][k]
                                          : five && c == 1 ? 2.0 * typed[0][k]
                                                           : plain[column];
                            oneNumberOff = verdict(typed) == 1;
                        }
                    std::string said;
                    std::ofstream(path("one_line.txt")) << [&] {
                        std::string line;
                        for (const std::string& number : numbers) line += number + " ";
                        return line + "\n";
                    }();
                    const std::vector<std::vector<double>> meant =
                        motionsOf(path("one_line.txt"), five, u.velocity, u.density, u.damping, said);
                    ASSERT_EQ(meant.size(), rows.size()) << said;
                    ASSERT_EQ(said, "") << u.name;
                    for (std::size_t cuts = 1; cuts < (std::size_t{1} << (n - 1)); ++cuts) {
                        std::string text = numbers[0];
                        std::vector<std::size_t> counts{1};
                        for (std::size_t k = 1; k < n; ++k) {
                            const bool cut = (cuts >> (k - 1)) & 1;
                            text += (cut ? "\n" : " ") + numbers[k];
                            if (cut) counts.push_back(0);
                            ++counts.back();
                        }
                        text += "\n";
                        SCOPED_TRACE(std::string(u.name) + ":\n" + text);
                        // Every line a row's count, the half-space's first
                        // and a layer's last: a profile written from the
                        // bottom up a row a line, as its lines show it.
                        const bool bottomUpRowALine =
                            counts.front() == width - 1 && counts.back() == width &&
                            std::all_of(counts.begin(), counts.end(),
                                        [&](std::size_t c) { return c == width || c == width - 1; });
                        std::ofstream(path("split.txt"), std::ios::binary) << text;
                        const std::vector<std::vector<double>> motions =
                            motionsOf(path("split.txt"), five, u.velocity, u.density, u.damping, said);
                        ++walked;
                        if (bottomUpFails && bottomUpRowALine && oneNumberOff) {
                            ++refusedAsTypos;
                            ASSERT_TRUE(motions.empty()) << said;
                            ASSERT_NE(said.find("as a profile written from the bottom up"), std::string::npos) << said;
                            ASSERT_NE(said.find("Read from the bottom up, as its lines show"), std::string::npos) << said;
                            continue;
                        }
                        if (bottomUpFails) {
                            ASSERT_FALSE(motions.empty()) << said;
                        }
                        if (bottomUpFails && bottomUpRowALine) ++readWrapped;
                        if (motions.empty()) continue;
                        ASSERT_EQ(motions.size(), meant.size()) << said;
                        for (std::size_t j = 0; j < meant.size(); ++j)
                            ASSERT_TRUE(motions[j] == meant[j]) << "boundary " << j << "\n" << said;
                    }
                }
            }
    // The walk holds files of both kinds: wrapped rows read, and a reading
    // one number from a profile refused (five columns in km/s: a layer of
    // Vs 4000 m/s and Vp 1000 m/s read from the bottom up).
    EXPECT_GT(walked, 40000u);
    EXPECT_GT(readWrapped, 0u);
    EXPECT_GT(refusedAsTypos, 0u);
}

// A profile written from the bottom up a row a line whose line ends are
// displaced (the one after the half-space's row lost, so that line 1 holds
// it and the next row; a later join; a row split) ends its lines where the
// rows read from the bottom up end, and shows no rows from the top down. The
// soil meant (by hand, top down): 150, 220, 400 m/s (Vp 300, 440, 800),
// 1800, 1900, 2000 kg/m^3, 5, 4, 2 %, 4, 8, 10 m, on 1000 m/s (Vp 2000),
// 2400 kg/m^3, 1 %; dealt out in turn its numbers make another soil that
// the checks pass or only warn of (a crust of 0.4 m on a fast column). Such
// a file is refused, naming the lines and both readings, before any warning
// of the in-turn values. Where the lines end at no row's end of either
// reading (one line: the numbers dealt out in turn), or the numbers read
// from the bottom up make no soil (a damping of 1900), the file is read in
// turn.
TEST_F(ScratchFolder, ABottomUpProfileWhoseLineEndsAreDisplacedIsRefusedWithBothReadings) {
    const struct {
        const char* name;
        const char* text;
        bool five;
        double velocity, density, damping;  // the file's units: the factors to m/s, kg/m^3 and a ratio
        std::vector<std::string> said;      // where refused, in this order; @ the file
        std::vector<double> Vs;             // where read
        std::vector<double> thick;          // where read, if given: the meant soil, read without a word
    } cases[] = {
        {"km/s, three layers, line 1 joined", "1 2.4 1 0.4 2 2 10\n0.22 1.9 4 8\n0.15 1.8 5 4\n", false, 1000, 1000,
         0.01,
         {"Error: (add wave field) file \"@\": every line of numbers but the last ends where the rows of a profile written "
          "from the bottom up end (the half-space's row of 3 numbers first, then a row of 4 for each layer): line 1 "
          "after the half-space's row and 1 layer's row (the file's first 7 numbers), line 2 after the half-space's "
          "row and 2 layers' rows (the file's first 11 numbers). Its numbers make",
          "read from the bottom up (the half-space's row first), layer 1 Vs = 150 m/s, rho = 1800 kg/m^3, damping "
          "ratio 0.05, 4 m thick",
          "(which passes every check); dealt out to the columns in turn (the top layer's row first), layer 1 Vs = "
          "1000 m/s, rho = 2400 kg/m^3, damping ratio 0.01, 0.4 m thick",
          "Written a row a line, from the top down"},
         {}},
        {"km/s, two layers, line 1 joined", "1 2.4 1 0.22 1.9 4 8\n0.15 1.8 5 4\n", false, 1000, 1000, 0.01,
         {"file \"@\": every line of numbers but the last ends where the rows of a profile written from the bottom up end",
          "line 1 after the half-space's row and 1 layer's row (the file's first 7 numbers). Its numbers",
          "read from the bottom up (the half-space's row first), layer 1 Vs = 150 m/s, rho = 1800 kg/m^3",
          "dealt out to the columns in turn (the top layer's row first), layer 1 Vs = 1000 m/s, rho = 2400 kg/m^3, "
          "damping ratio 0.01, 0.22 m thick"},
         {}},
        {"m/s, three layers, line 1 joined", "1000 2400 1 400 2000 2 10\n220 1900 4 8\n150 1800 5 4\n", false, 1, 1,
         0.01,
         {"file \"@\": every line of numbers but the last ends where the rows of a profile written from the bottom up end",
          "layer 1 Vs = 150 m/s, rho = 1800 kg/m^3, damping ratio 0.05, 4 m thick",
          "(which passes every check); dealt out to the columns in turn (the top layer's row first), layer 1 Vs = "
          "1000 m/s, rho = 2400 kg/m^3, damping ratio 0.01, 400 m thick; layer 2 Vs = 2000 m/s, rho = 2 kg/m^3",
          "(which the checks warn of: layer 2 (row 2) has rho = 2 kg/m^3"},
         {}},
        {"m/s, two layers, line 1 joined", "1000 2400 1 220 1900 4 8\n150 1800 5 4\n", false, 1, 1, 0.01,
         {"file \"@\": every line of numbers but the last ends where the rows of a profile written from the bottom up end",
          "layer 1 Vs = 150 m/s, rho = 1800 kg/m^3, damping ratio 0.05, 4 m thick",
          "dealt out to the columns in turn (the top layer's row first), layer 1 Vs = 1000 m/s, rho = 2400 kg/m^3, "
          "damping ratio 0.01, 220 m thick; layer 2 Vs = 1900 m/s, rho = 4 kg/m^3",
          "(which the checks warn of: layer 2 (row 2) has rho = 4 kg/m^3"},
         {}},
        {"five columns, km/s, two layers, line 1 joined", "1 2 2.4 1 0.22 0.44 1.9 4 8\n0.15 0.3 1.8 5 4\n", true, 1000,
         1000, 0.01,
         {"file \"@\": every line of numbers but the last ends where the rows of a profile written from the bottom up end (the "
          "half-space's row of 4 numbers first, then a row of 5 for each layer): line 1 after the half-space's row "
          "and 1 layer's row (the file's first 9 numbers)",
          "read from the bottom up (the half-space's row first), layer 1 Vs = 150, Vp = 300 m/s, rho = 1800 kg/m^3",
          "dealt out to the columns in turn (the top layer's row first), layer 1 Vs = 1000, Vp = 2000 m/s, rho = "
          "2400 kg/m^3, damping ratio 0.01, 0.22 m thick"},
         {}},
        {"five columns, km/s, three layers, line 1 joined", "1 2 2.4 1 0.4 0.8 2 2 10\n0.22 0.44 1.9 4 8\n0.15 0.3 1.8 5 4\n",
         true, 1000, 1000, 0.01,
         {"file \"@\": every line of numbers but the last ends where the rows of a profile written from the bottom up end",
          "line 1 after the half-space's row and 1 layer's row (the file's first 9 numbers), line 2 after the "
          "half-space's row and 2 layers' rows (the file's first 14 numbers)",
          "layer 1 Vs = 150, Vp = 300 m/s, rho = 1800 kg/m^3, damping ratio 0.05, 4 m thick",
          "layer 1 Vs = 1000, Vp = 2000 m/s, rho = 2400 kg/m^3, damping ratio 0.01, 0.4 m thick; layer 2 Vs = 800, "
          "Vp = 2000 m/s, rho = 2000 kg/m^3, damping ratio 0.1, 0.22 m thick"},
         {}},
        {"km/s, line 1 and line 2 joined", "1 2.4 1 0.4 2 2 10\n0.22 1.9 4 8 0.15 1.8 5 4\n", false, 1000, 1000, 0.01,
         {"file \"@\": every line of numbers but the last ends",
          "line 1 after the half-space's row and 1 layer's row (the file's first 7 numbers).",
          "Its numbers make a soil profile read either way"},
         {}},
        {"km/s, a later join, a row split", "1 2.4 1 0.4 2 2 10\n0.22 1.9\n4 8\n0.15 1.8 5 4\n", false, 1000, 1000, 0.01,
         {"file \"@\": of its 3 lines of numbers before the last, 2 end where the rows of a profile written from the bottom up end",
          "line 1 after the half-space's row and 1 layer's row (the file's first 7 numbers), line 3 after the "
          "half-space's row and 2 layers' rows (the file's first 11 numbers); 1 ends inside a row of either reading: "
          "line 2 (the file's first 9 numbers). Its lines do not tell the two readings apart, and its numbers read from "
          "the bottom up pass the checks no less cleanly than dealt out in turn.",
          "Its numbers make a soil profile read either way"},
         {}},
        {"km/s, a line end displaced into a row", "1 2.4 1 0.4 2\n2 10 0.22 1.9 4 8\n0.15 1.8 5 4\n", false, 1000, 1000,
         0.01,
         {"file \"@\": of its 2 lines of numbers before the last, 1 ends where the rows of a profile written from the bottom up end",
          "line 2 after the half-space's row and 2 layers' rows (the file's first 11 numbers); 1 ends inside a row of "
          "either reading: line 1 (the file's first 5 numbers).",
          "Its numbers make a soil profile read either way"},
         {}},
        // The lines tell nothing: the numbers dealt out in turn.
        {"km/s, on one line", "1 2.4 1 0.4 2 2 10 0.22 1.9 4 8 0.15 1.8 5 4\n", false, 1000, 1000, 0.01, {},
         {1000, 2000, 1900, 1800}},
        {"km/s, top down, its lines ending at no row's end", "0.15 1.8\n5 4 0.22 1.9 4 8 1 2.4 1\n", false, 1000, 1000,
         0.01, {}, {150, 220, 1000}},
        // Top down, a line end where a bottom-up row would end: read from
        // the bottom up, the numbers give a damping of 1900.
        {"m/s, top down, a damping ratio, lines of 7 and 4", "150 1800 0.05 4 220 1900 0.04\n8 1000 2400 0.01\n", false,
         1, 1, 1, {}, {150, 220, 1000}},
        // Top down, lines of 4, 3, 5 and 3 (a thickness carried to the next
        // line): two line ends at rows' ends from the top down (4, 12), one
        // from the bottom up (7). Read from the bottom up the numbers draw
        // warnings (a layer of 8000 m/s at 220 kg/m^3); in turn, none.
        {"km/s, top down, a thickness carried to the next line", "0.15 1.8 5 4\n0.22 1.9 4\n8 0.4 2 2 10\n1 2.4 1\n",
         false, 1000, 1000, 0.01, {}, {150, 220, 400, 1000}, {4, 8, 10}},
        // Top down, four layers wrapped at 7 a line: one end at a row's end
        // from the bottom up (7), one inside a row either way (14); the
        // values lean to the reading in turn as well.
        {"km/s, top down, wrapped at 7 numbers a line", "0.15 1.8 5 4 0.22 1.9 4\n8 0.3 2 3 8 0.4 2\n2 10 1 2.4 1\n",
         false, 1000, 1000, 0.01, {}, {150, 220, 300, 400, 1000}, {4, 8, 8, 10}},
        // From the bottom up, lines of 4, 7 and 4: line 1 ends where the top
        // layer's row ends read in turn, line 2 where a row ends read from
        // the bottom up, a reading that passes every check.
        {"km/s, bottom up, line 1 ending at a row's end from the top down", "1 2.4 1 0.4\n2 2 10 0.22 1.9 4 8\n0.15 1.8 5 4\n",
         false, 1000, 1000, 0.01,
         {"file \"@\": of its 2 lines of numbers before the last, 1 ends where the rows of a profile written from the bottom up end "
          "(the half-space's row of 3 numbers first, then a row of 4 for each layer): line 2 after the half-space's row "
          "and 2 layers' rows (the file's first 11 numbers); 1 ends where the rows of a profile written from the top "
          "down end: line 1 after 1 layer's row (the file's first 4 numbers). Its lines do not tell the two readings "
          "apart, and its numbers read from the bottom up pass the checks no less cleanly than dealt out in turn.",
          "read from the bottom up (the half-space's row first), layer 1 Vs = 150 m/s, rho = 1800 kg/m^3, damping "
          "ratio 0.05, 4 m thick",
          "Written a row a line, from the top down"},
         {}},
        // From the bottom up, five layers, line 1 joined, under a comment
        // and an empty line: the lines counted and named are those of numbers,
        // by their lines in the file; past three, the rest are counted.
        {"km/s, bottom up, five layers under a comment", "// site B\n\n1 2.4 1 0.5 2.1 2 6\n0.4 2 2 10\n// lower crust above\n0.3 2 3 8\n0.22 1.9 4 8\n0.15 1.8 5 4\n",
         false, 1000, 1000, 0.01,
         {"file \"@\": every line of numbers but the last ends where the rows of a profile written from the bottom up "
          "end (the half-space's row of 3 numbers first, then a row of 4 for each layer): line 3 after the half-space's "
          "row and 1 layer's row (the file's first 7 numbers), line 4 after the half-space's row and 2 layers' rows (the "
          "file's first 11 numbers), line 6 after the half-space's row and 3 layers' rows (the file's first 15 numbers) "
          "and 1 more. Its numbers make",
          "read from the bottom up (the half-space's row first), layer 1 Vs = 150 m/s, rho = 1800 kg/m^3, damping "
          "ratio 0.05, 4 m thick"},
         {}},
        // From the bottom up, lines of 4, 3, 5 and 3 (the line ends after
        // the half-space's row and the second layer's moved one number on):
        // two ends at rows' ends from the top down (4, 12), one from the
        // bottom up (7), and both readings pass every check. Read in turn it
        // is 0.4 m of crust on an 1800 m/s half-space, not the soil meant.
        {"km/s, bottom up, more ends at rows' ends from the top down", "1 2.4 1 0.4\n2 2 10\n0.22 1.9 4 8 0.15\n1.8 5 4\n",
         false, 1000, 1000, 0.01,
         {"file \"@\": of its 3 lines of numbers before the last, 1 ends where the rows of a profile written from the bottom up end "
          "(the half-space's row of 3 numbers first, then a row of 4 for each layer): line 2 after the half-space's row "
          "and 1 layer's row (the file's first 7 numbers); 2 end where the rows of a profile written from the top "
          "down end: line 1 after 1 layer's row (the file's first 4 numbers), line 3 after 3 layers' rows (the file's "
          "first 12 numbers). Its lines do not tell the two readings apart",
          "read from the bottom up (the half-space's row first), layer 1 Vs = 150 m/s, rho = 1800 kg/m^3, damping "
          "ratio 0.05, 4 m thick",
          "(which passes every check); dealt out to the columns in turn (the top layer's row first), layer 1 Vs = "
          "1000 m/s, rho = 2400 kg/m^3, damping ratio 0.01, 0.4 m thick",
          "Written a row a line, from the top down"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path("joined.txt"), std::ios::binary) << c.text;
        WaveField field;
        testing::internal::CaptureStderr();
        const int result =
            c.five ? field.set_soil_profile_Vs_and_Vp(path("joined.txt"), c.velocity, c.velocity, c.density, c.damping, 1)
                   : field.set_soil_profile(path("joined.txt"), c.velocity, c.density, c.damping, 1);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.said.empty()) {
            EXPECT_EQ(result, 1) << said;
            EXPECT_EQ(field.get_soil_Vs().size(), c.Vs.size()) << said;
            if (field.get_soil_Vs().size() != c.Vs.size()) continue;
            for (std::size_t k = 0; k < c.Vs.size(); ++k) EXPECT_NEAR(field.get_soil_Vs()[k], c.Vs[k], 1e-9 * c.Vs[k]);
            if (!c.thick.empty()) {
                EXPECT_EQ(field.get_soil_thick(), c.thick);
                EXPECT_EQ(said, "");
            }
            continue;
        }
        EXPECT_EQ(result, -1) << said;
        EXPECT_TRUE(field.get_soil_Vs().empty()) << said;
        EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
        // Said once, claiming nothing of line 1 or of all the lines that is
        // not so.
        EXPECT_EQ(said.find("Error: "), said.rfind("Error: ")) << said;
        EXPECT_EQ(said.find("line 1 holds"), std::string::npos) << said;
        EXPECT_EQ(said.find("the lines show no rows"), std::string::npos) << said;
        expectInOrder(said, c.said, path("joined.txt"));
    }
}

// A number after the half-space's row, the rows above it a row a line, is
// told at its line, after that row (it was told as the last row, from the
// half-space's line, holding a thickness).
TEST_F(ScratchFolder, NumbersAfterTheHalfSpacesRowAreToldAtTheirLine) {
    const struct {
        const char* text;
        const char* said;
    } cases[] = {
        {"100 2000 0 20\n100 2000 0\n5\n",
         "Line 3 holds 1 number after the half-space's row (line 2, 3 numbers without a thickness), the last row of a "
         "profile: the numbers after it make no row"},
        {"100 2000 0 20\n150 2100 0 10\n300 2200 0\n// more\n5 6\n7\n",
         "Lines 5 to 6 hold 3 numbers after the half-space's row (line 3, 3 numbers without a thickness)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WaveField field;
        const std::string said = refusedProfile(field, path("profile.txt"), c.text);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find("holds a thickness"), std::string::npos) << said;
    }
}

// A file that cannot be opened: the class's line whole, the method named,
// then the file.
TEST_F(ScratchFolder, AFileThatCannotBeOpenedIsToldByTheClassLineWhole) {
    std::ofstream(path("acc.txt")) << "0 0\n0.01 1\n0.02 0\n";
    const std::string none = path("none.txt");
    WaveField field;
    const struct {
        std::function<int()> read;
        std::string line;
    } cases[] = {
        {[&] { return field.set_soil_profile(none, 1, 1, 1, 1); },
         "ERROR!!! - WaveField::set_soil_profile() - could not open soil profile file " + none + "\n"},
        {[&] { return field.set_soil_profile_Vs_and_Vp(none, 1, 1, 1, 1, 1); },
         "ERROR!!! - WaveField::set_soil_profile_Vs_and_Vp() - could not open soil profile file " + none + "\n"},
        {[&] { return field.set_motions(none, path("acc.txt"), 1, 1); },
         "ERROR!!! - WaveField::set_motions() - could not open acceleration file: " + none + "\n"},
        {[&] { return field.set_motions(path("acc.txt"), none, 1, 1); },
         "ERROR!!! - WaveField::set_motions() - could not open displacement file: " + none + "\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.read(), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.line + "Error: (add wave field) could not open the "), std::string::npos) << said;
    }
}

// A command that needs the profile a refused file did not give says which
// befell the file: not read at all, read and refused (its layout, a word in
// it), or read and its values refused.
TEST_F(ScratchFolder, AFieldWithoutItsProfileSaysWhetherItsFileWasRead) {
    struct Case {
        const char* file;  // written where not null
        const char* text;
        bool read;
        const char* refused;  // where read: the file (its layout or words) or its values
    };
    const Case cases[] = {
        {"absent.txt", nullptr, false, ""},
        {"first_zero.txt", "100 2000 0 0\n150 2100 0\n", true, "its values"},
        {"bottom_up.txt", "150 2100 0\n100 2000 0 20\n", true, "the file"},
        {"word.txt", "100 2000 0 2O\n150 2100 0\n", true, "the file"},
    };
    for (const Case& c : cases) {
        if (c.text != nullptr) std::ofstream(path(c.file), std::ios::binary) << c.text;
        WaveField field(4);
        testing::internal::CaptureStderr();
        EXPECT_EQ(field.set_soil_profile(path(c.file), 1, 1, 1, 1), -1);
        testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        EXPECT_EQ(field.compute(), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string why = c.read ? "read its soil_profile_filename \"" + path(c.file) +
                                             "\" and refused " + c.refused + " (the message above says why); "
                                       : std::string("could not read its soil_profile_filename; ");
        EXPECT_NE(said.find("Error: wave field No 4 has no soil profile: its statement (add wave field No 4 ...) " +
                            why + "its motions cannot be computed."),
                  std::string::npos)
            << c.file << ":\n" << said;
    }
}

TEST_F(ScratchFolder, FilesAreReadWithTheirUnitFactors) {
    std::ofstream(path("acc.txt")) << "// time, acceleration in g\n0 1\n0.01 -0.5 0.02 0.25\n/* end */";
    std::ofstream(path("dis.txt")) << "0 10\n0.01 20\n0.02 30\n";
    std::ofstream(path("odd.txt")) << "0 1 0.01 -0.5 0.02 word 0.25\n";
    std::ofstream(path("profile5.txt")) << "200 400 1800 5 10\n600 1200 2200 2\n";
    WaveField field;
    ASSERT_EQ(field.set_motions(path("acc.txt"), path("dis.txt"), 9.81, 0.01), 1);
    EXPECT_EQ(field.get_input_acc(), (std::vector<double>{9.81, -0.5 * 9.81, 0.25 * 9.81}));
    EXPECT_EQ(field.get_input_dis(), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_DOUBLE_EQ(field.get_time_step(), 0.01);

    testing::internal::CaptureStderr();
    EXPECT_EQ(field.set_motions(path("odd.txt"), path("dis.txt"), 1.0, 1.0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("line 1: \"word\" is not a number"), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_EQ(field.set_motions(path("missing.txt"), path("dis.txt"), 1.0, 1.0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR!!! - WaveField::set_motions() - could not open acceleration file: " + path("missing.txt") +
                  "\nError: (add wave field) could not open the acceleration file \"" + path("missing.txt") +
                  "\": give the name of a file that exists (a name without a folder is looked for in the folder vesk "
                  "runs in).\n");
    // A displacement record of another count of pairs: the language's own
    // line naming the displacement file, its two lines of the counts, then
    // the counts of both, naming both files.
    std::ofstream(path("dis2.txt")) << "0 10\n0.01 20\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(field.set_motions(path("acc.txt"), path("dis2.txt"), 1.0, 1.0), -1);
    const std::string mismatch = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mismatch.find("ERROR!!! in User input file: " + path("dis2.txt") +
                            " \n\t acc - dis length mismatch! \n displacement.size() = 2\n acceleration.size() = 3\n"
                            "Error: (add wave field) the displacement file \"" +
                            path("dis2.txt") + "\" holds 2 (time, value) pairs and the acceleration file \"" +
                            path("acc.txt") + "\" holds 3"),
              0u)
        << mismatch;

    // Five columns: Vp is read and dropped; the damping in per cent.
    ASSERT_EQ(field.set_soil_profile_Vs_and_Vp(path("profile5.txt"), 1.0, 1.0, 1.0, 0.01, 1.0), 1);
    EXPECT_EQ(field.get_soil_Vs(), (std::vector<double>{200, 600}));
    EXPECT_EQ(field.get_soil_rho(), (std::vector<double>{1800, 2200}));
    EXPECT_EQ(field.get_soil_damp(), (std::vector<double>{0.05, 0.02}));
    EXPECT_EQ(field.get_soil_thick(), (std::vector<double>{10}));
}

// ------------------------------------------------------------------ computation and results

TEST(WaveFieldCompute, RefusalsLeaveNoRowsToRead) {
    WaveField noMotion(6);
    ASSERT_EQ(noMotion.set_soil_profile({100, 200}, {1, 2}, {0, 0}, {3}), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(noMotion.compute(), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("wave field No 6 has no usable input motion"),
              std::string::npos);

    // A layer no thicker than the depths are told apart to is refused with
    // its profile, naming it.
    WaveField thin(7);
    testing::internal::CaptureStderr();
    EXPECT_EQ(thin.set_soil_profile({100, 200, 300}, {1, 2, 3}, {0, 0, 0}, {5, 1e-5}), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("layer 2 (row 2) is 1e-05 m thick: a layer must be thicker "
                                                          "than 1e-05 m"),
              std::string::npos);
    WaveField thickEnough = makeField({{100, 200, 300}, {1, 2, 3}, {0, 0, 0}, {5, 1.1e-5}}, noise(16, 1u), 0.01, 0.0);
    EXPECT_EQ(thickEnough.compute(), 1);

    // Without a profile a depth cannot be inserted: reported once, no row.
    WaveField noProfile(8);
    ASSERT_EQ(noProfile.set_motions(timeAxis(8, 0.1), noise(8, 2u), noise(8, 2u)), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(noProfile.depth2layer(4.0), -1);
    EXPECT_TRUE(noProfile.get_acc_by_depth(4.0).empty());
    EXPECT_TRUE(noProfile.get_dis_by_depth(4.0, 0, 3).empty());
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Please set the motions, soil profile and compute first!\n"
                            "Error: a wave field has no motions at depth yet"),
              std::string::npos)
        << messages;
    std::size_t reports = 0;
    for (std::size_t at = messages.find("has no soil profile"); at != std::string::npos;
         at = messages.find("has no soil profile", at + 1))
        ++reports;
    EXPECT_EQ(reports, 3u);  // one per call, no retries

    // Computed once, then a boundary inserted: a read computes again.
    WaveField field = makeField({{100, 200}, {1, 2}, {0, 0}, {10}}, noise(32, 4u), 0.01, 0.0);
    ASSERT_EQ(field.compute(), 1);
    ASSERT_EQ(field.add_compute_depth(4.0), 1);
    EXPECT_EQ(field.depth2layer(10.0), 2);
    EXPECT_EQ(field.get_result_rows(), 3);
}

// A 2000 m layer of the half-space's own soil (Vs 100 m/s, damping 0.2), a
// record of 64 steps of 0.01 s: carried down the layer, the wave of f Hz
// grows by exp(X), X = 2 pi f xi h / (Vs (1 + xi^2)) = 24.17 f (by hand),
// past the largest double (exp(709.78)) from 29.37 Hz on: the first bin
// there is bin 19, 29.6875 Hz (X = 717.4; bin 18, 28.125 Hz, gives 679.7).
// The profile is refused before any motion is computed, naming the layer,
// the depth and that frequency, and dropped. A layer of 1100 m (X = 664.6 at
// 50 Hz, the last bin) passes, and its motions are numbers.
TEST(WaveFieldCompute, ALayerWhoseTransferPassesTheDoublesIsRefusedBeforeComputing) {
    const std::vector<double> record = noise(64, 7);
    for (const double h : {2000.0, 1100.0}) {
        SCOPED_TRACE(h);
        WaveField field = makeField({{100, 100}, {2000, 2000}, {0.2, 0.2}, {h}}, record, 0.01, 0.0);
        testing::internal::CaptureStderr();
        const int checked = field.check_transfer();
        const std::string said = testing::internal::GetCapturedStderr();
        if (h == 1100.0) {
            EXPECT_EQ(checked, 1) << said;
            EXPECT_EQ(said, "");
            // Carried down from the surface the record grows (which the
            // field warns of), but stays a number.
            testing::internal::CaptureStderr();
            ASSERT_EQ(field.compute(), 1);
            testing::internal::GetCapturedStderr();
            const std::span<const double> bottom = field.get_acc_by_depth(h);
            ASSERT_EQ(bottom.size(), record.size());
            for (const double value : bottom) ASSERT_TRUE(std::isfinite(value));
            continue;
        }
        EXPECT_EQ(checked, -1);
        EXPECT_NE(said.find("Error: (add wave field) layer 1 (row 1) of the soil profile of wave field No 1: the waves "
                            "of 29.6875 Hz (a frequency of the record's transform), carried from the surface down "
                            "through the layers, pass the largest number a double holds (1.8e308) within it, above the "
                            "depth of 2000 m"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("by exp(717.4"), std::string::npos) << said;
        EXPECT_NE(said.find("the wave field has no soil profile"), std::string::npos) << said;
        EXPECT_TRUE(field.get_soil_Vs().empty());
        testing::internal::CaptureStderr();
        EXPECT_EQ(field.compute(), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("has no soil profile"), std::string::npos);
    }
}

TEST(WaveFieldCompute, DepthLookupFindsOrInsertsTheBoundary) {
    WaveField field =
        makeField({{150, 250, 600}, {1800, 1900, 2000}, {0.05, 0.03, 0.02}, {3, 9}}, noise(64, 9u), 0.01, 0.0);
    ASSERT_EQ(field.compute(), 1);
    EXPECT_EQ(field.depth2layer(-3.0), 1);
    EXPECT_EQ(field.depth2layer(3.0 + 2e-6), 1);
    EXPECT_EQ(field.depth2layer(3.0 - 2e-6), 1);
    EXPECT_EQ(field.depth2layer(0.0), 0);
    EXPECT_EQ(field.get_result_rows(), 3);
    const std::vector<double> before(field.get_acc_by_depth(12.0).begin(), field.get_acc_by_depth(12.0).end());
    EXPECT_EQ(field.depth2layer(7.0), 2);  // between two boundaries: inserted and computed
    EXPECT_EQ(field.get_result_rows(), 4);
    const std::span<const double> after = field.get_acc_by_depth(12.0);  // one row deeper, the same motion
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-12);
    EXPECT_EQ(field.depth2layer(15.0), 4);  // below the top of the half-space: the last row
}

TEST(WaveFieldCompute, WindowsReadRestPastTheEndOfTheRecord) {
    const std::vector<double> input = noise(100, 12u);
    WaveField field = makeField({{100, 200}, {1, 2}, {0, 0}, {10}}, input, 0.01, 0.0);
    ASSERT_EQ(field.compute(), 1);
    const std::vector<double> tail = field.get_acc_by_depth(0.0, 98, 5);
    ASSERT_EQ(tail.size(), 5u);
    EXPECT_NEAR(tail[0], input[98], 1e-12);
    EXPECT_NEAR(tail[1], input[99], 1e-12);
    EXPECT_EQ(std::vector<double>(tail.begin() + 2, tail.end()), std::vector<double>(3, 0.0));
    EXPECT_EQ(field.get_vel_by_depth(0.0, 100, 5), std::vector<double>(5, 0.0));
    EXPECT_EQ(field.get_dis_by_depth(0.0, 150, 5), std::vector<double>(5, 0.0));
    EXPECT_TRUE(field.get_acc_by_depth(0.0, 3, 0).empty());
}

TEST_F(ScratchFolder, MotionsAtADepthGoToThreeFilesNamedByTheDepth) {
    const std::vector<double> input = noise(4, 5u);
    WaveField field = makeField({{100, 200}, {1, 2}, {0, 0}, {20}}, input, 0.5, 0.0);
    ASSERT_EQ(field.write_wave_at_depth(-12.3456, path("site")), 1);
    for (const char* kind : {"acc", "vel", "dis"})
        EXPECT_TRUE(std::filesystem::exists(path(std::string("site_at_depth_12.346_") + kind + ".txt"))) << kind;
    std::ifstream acc(path("site_at_depth_0_acc.txt"));
    EXPECT_FALSE(acc.is_open());
    ASSERT_EQ(field.write_wave_at_depth(0.0, path("site")), 1);
    std::ifstream surface(path("site_at_depth_0_acc.txt"));
    double t = -1.0, value = 0.0;
    surface >> t >> value;
    EXPECT_EQ(t, 0.0);
    EXPECT_NEAR(value, input[0], 1e-5 * std::fabs(input[0]));

    testing::internal::CaptureStderr();
    EXPECT_EQ(field.write_wave_at_depth(3.0, path("missing_folder/site")), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not create the file"), std::string::npos);
}

// ------------------------------------------------------------------ restart

TEST_F(ScratchFolder, RestartRecordGivesBackTheInputsAndTheMotions) {
    WaveField sent = makeField({{150, 300, 800}, {1800, 1900, 2200}, {0.05, 0.03, 0.01}, {4, 11}}, noise(300, 8u),
                               0.01, 6.0, noise(300, 9u));
    ASSERT_EQ(sent.add_compute_depth(2.5), 1);
    {
        Serialization_output_Channel out(path("record.bin"));
        ASSERT_EQ(sent.sendSelf(3, out), 0);
    }
    WaveField received;
    {
        Serialization_input_Channel in(path("record.bin"));
        ASSERT_EQ(received.receiveSelf(3, in, the_serialize_broker), 0);
        EXPECT_EQ(in.bytesLeft(), 0u);
    }
    EXPECT_EQ(received.getTag(), sent.getTag());
    EXPECT_EQ(received.get_Ntime(), sent.get_Ntime());
    EXPECT_EQ(received.get_time_step(), sent.get_time_step());
    EXPECT_EQ(received.get_motion_depth(), 6.0);
    EXPECT_EQ(received.get_soil_depth(), sent.get_soil_depth());
    EXPECT_EQ(received.get_soil_thick(), sent.get_soil_thick());
    EXPECT_EQ(received.get_soil_damp(), sent.get_soil_damp());
    EXPECT_EQ(received.get_input_dis(), sent.get_input_dis());
    EXPECT_EQ(received.get_times(), sent.get_times());
    ASSERT_EQ(sent.compute(), 1);
    ASSERT_EQ(received.compute(), 1);
    for (double depth : sent.get_soil_depth()) {
        const std::span<const double> a = sent.get_acc_by_depth(depth), b = received.get_acc_by_depth(depth);
        ASSERT_EQ(std::vector<double>(a.begin(), a.end()), std::vector<double>(b.begin(), b.end())) << depth;
    }
}

// An empty wave field: its empty sequences go as vectors of no values.
TEST_F(ScratchFolder, RestartRecordOfAnEmptyFieldRoundTrips) {
    WaveField sent(12);
    {
        Serialization_output_Channel out(path("empty.bin"));
        ASSERT_EQ(sent.sendSelf(0, out), 0);
    }
    WaveField received;
    {
        Serialization_input_Channel in(path("empty.bin"));
        ASSERT_EQ(received.receiveSelf(0, in, the_serialize_broker), 0);
        EXPECT_EQ(in.bytesLeft(), 0u);
    }
    EXPECT_EQ(received.getTag(), 12);
    EXPECT_TRUE(received.get_soil_Vs().empty());
    // int32 6, int32 0, six doubles; uint64 8, eight int32; eight times int32 0, int32 1.
    EXPECT_EQ(std::filesystem::file_size(path("empty.bin")), 8u + 48u + 8u + 32u + 8u * 8u);
}

// ------------------------------------------------------------------ the transform's length

// The check of a site response's transform length rests on this: the
// record's own n-sample result is the sum of the n-sample windows of the
// result over a transform six times as long (the record padded with zeros),
// whose frequencies include every one of the record's. Held for an even and
// an odd length, the bin n/2 of the even one included, with the transfer of
// a lightly damped layer carried up from its base.
TEST(WaveFieldWindow, TheRecordsOwnResultIsTheLongerResultsWindowsSummed) {
    const double dt = 0.01, H = 20.0;
    const Complex V(200.0, 200.0 * 0.01);
    const auto transfer = [&](double f) { return 1.0 / std::cos(2.0 * pi * f * H / V); };
    for (const int n : {1000, 777}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const std::vector<double> x = noise(n, 7u + static_cast<unsigned>(n));
        const auto carried = [&](int length) {
            std::vector<double> padded(static_cast<std::size_t>(length), 0.0), y(padded.size());
            std::copy(x.begin(), x.end(), padded.begin());
            std::vector<Complex> X(static_cast<std::size_t>(length) / 2 + 1);
            seismic::realForward(padded.data(), length, X.data());
            for (std::size_t b = 0; b < X.size(); ++b) X[b] *= transfer(b / (length * dt));
            seismic::realInverse(X.data(), length, y.data());
            return y;
        };
        const std::vector<double> own = carried(n), longer = carried(6 * n);
        double peak = 0.0, worst = 0.0, wrapped = 0.0;
        for (int i = 0; i < n; ++i) {
            double sum = 0.0;
            for (int w = 0; w < 6; ++w) sum += longer[static_cast<std::size_t>(i + w * n)];
            peak = std::max(peak, std::fabs(own[i]));
            worst = std::max(worst, std::fabs(sum - own[i]));
            wrapped = std::max(wrapped, std::fabs(own[i] - longer[i]));
        }
        EXPECT_LT(worst, 1e-12 * peak);
        // The case is one whose own result wraps: the windows after the
        // first are no zeros.
        EXPECT_GT(wrapped, 0.1 * peak);
    }
}

// The lengths the check takes for its longer transform and its search.
TEST(WaveFieldWindow, QuickLengthsAreTheLeastProductsOfTwoThreeFiveAndSeven) {
    const auto smooth = [](std::int64_t k, bool odd) {
        if (odd ? k % 2 == 0 : k % 2 != 0) return false;
        for (const std::int64_t p : {2, 3, 5, 7})
            while (k % p == 0) k /= p;
        return k == 1;
    };
    for (const std::int64_t least : {1, 2, 7, 11, 13, 97, 1000, 6 * 777, 6 * 16384, 600001, 6 * 1100000}) {
        for (const bool odd : {false, true}) {
            std::int64_t expected = least;
            while (!smooth(expected, odd)) ++expected;
            EXPECT_EQ(seismic::smoothLength(least, odd), expected) << least << (odd ? " odd" : " even");
        }
    }
}

// A record of more than 2^20 samples is weighed like any other: its pulse
// 5 s before its end, in a layer damped 2 % that rings for some 40 s, wraps
// into its start (warned, naming a time whose run is quiet); the same pulse
// at its start, damped 5 %, is quiet.
TEST(WaveFieldWindow, RecordsOfMoreThanAMillionSamplesAreWeighed) {
    const int n = 1100000;
    const double dt = 0.001;
    const auto pulseAt = [&](double t0) {
        std::vector<double> acc(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double a = pi * 4.0 * (i * dt - t0), a2 = a * a;
            acc[i] = (1.0 - 2.0 * a2) * std::exp(-a2);
        }
        return acc;
    };
    const auto run = [&](const std::vector<double>& acc, double xi, double compensation) {
        WaveField field = makeField({{100, 900}, {1800, 2200}, {xi, xi}, {25.0}}, acc, dt, 25.0);
        if (compensation > 0.0) EXPECT_EQ(field.set_motion_compensation_time(compensation), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(field.add_compute_depth(0.0), 0);
        EXPECT_EQ(field.compute(), 1);
        return testing::internal::GetCapturedStderr();
    };
    const std::string late = run(pulseAt(n * dt - 5.0), 0.02, 0.0);
    EXPECT_NE(late.find("its motions depend on the length of the record's transform"), std::string::npos) << late;
    const std::size_t at = late.find("An add_compensation_time of at least ");
    ASSERT_NE(at, std::string::npos) << late;
    const double named = std::stod(late.substr(at + 37));
    EXPECT_GT(named, 5.0) << late;
    EXPECT_EQ(run(pulseAt(n * dt - 5.0), 0.02, named), "");
    EXPECT_EQ(run(pulseAt(5.0), 0.05, 0.0), "");
}

// The check's longer motions against a direct sum: a record of n samples
// given at the base of a layer damped 1 % over rock rings past its end. The
// transfer to the surface is 1 / cos(k H) from the total motion there, and
// 2 / (cos(k H) + i alpha sin(k H)) from the up-going wave in the rock
// (upward; alpha the layer's impedance over the rock's). The motions over a
// transform of the check's length N (the record padded with zeros), summed
// term by term over every frequency, and the record's own n-sample motions
// summed the same way, give each series' change over its peak (the
// displacement the displacement record carried, or upward the acceleration
// integrated twice); the warning names the largest and its size. The lengths
// take each way the check splits its transform: N six times n, N a multiple
// of six longer than 6n, and N a power of two.
TEST(WaveFieldWindow, TheChangeWarnedOfIsTheLongerMotionsSummedDirectly) {
    const double dt = 0.01, H = 20.0, xi = 0.01;
    const Complex V(200.0, 200.0 * xi), alpha = (1800.0 / 2200.0) * (V / Complex(1000.0, 1000.0 * xi));
    bool upward = false;
    const auto transfer = [&](double f) {
        const Complex kH = 2.0 * pi * f * H / V;
        return upward ? 2.0 / (std::cos(kH) + Complex(0.0, 1.0) * alpha * std::sin(kH)) : 1.0 / std::cos(kH);
    };
    // The motion over a transform of `length` of the record x (zeros past
    // it), summed term by term; the first n samples.
    const auto carried = [&](const std::vector<double>& x, std::int64_t length) {
        const std::size_t n = x.size();
        const auto root = [&](std::int64_t k, std::int64_t t) {
            return std::polar(1.0, 2.0 * pi * static_cast<double>((k * t) % length) / static_cast<double>(length));
        };
        std::vector<Complex> Y(static_cast<std::size_t>(length / 2 + 1));
        for (std::int64_t k = 0; k <= length / 2; ++k) {
            Complex X(0.0, 0.0);
            for (std::size_t t = 0; t < n; ++t) X += x[t] * std::conj(root(k, static_cast<std::int64_t>(t)));
            Y[static_cast<std::size_t>(k)] = X * transfer(static_cast<double>(k) / (static_cast<double>(length) * dt));
        }
        std::vector<double> y(n);
        for (std::size_t t = 0; t < n; ++t) {
            // Bins 0 and length / 2 once and by their real parts, the others
            // with their conjugate mirrors.
            double sum = Y[0].real();
            for (std::int64_t k = 1; 2 * k < length; ++k)
                sum += 2.0 * (Y[static_cast<std::size_t>(k)] * root(k, static_cast<std::int64_t>(t))).real();
            if (length % 2 == 0)
                sum += (Y[static_cast<std::size_t>(length / 2)] * root(length / 2, static_cast<std::int64_t>(t))).real();
            y[t] = sum / static_cast<double>(length);
        }
        return y;
    };
    const auto velocity = [&](const std::vector<double>& a) {
        std::vector<double> v(a.size(), 0.0);
        for (std::size_t i = 1; i < a.size(); ++i) v[i] = v[i - 1] + 0.5 * dt * (a[i - 1] + a[i]);
        return v;
    };
    const auto change = [](const std::vector<double>& own, const std::vector<double>& longer) {
        double peak = 0.0, moved = 0.0;
        for (std::size_t i = 0; i < own.size(); ++i) {
            peak = std::max(peak, std::fabs(longer[i]));
            moved = std::max(moved, std::fabs(own[i] - longer[i]));
        }
        return moved / peak;
    };
    const auto displacement = [&](const std::vector<double>& a) {
        const std::vector<double> v = velocity(a);
        std::vector<double> d(a.size(), 0.0);
        for (std::size_t i = 1; i < a.size(); ++i)
            d[i] = d[i - 1] + dt * v[i - 1] + dt * dt * (a[i - 1] / 3.0 + a[i] / 6.0);
        return d;
    };
    for (const bool up : {false, true}) {
        for (const int n : {64, 77, 85}) {
            upward = up;
            const std::int64_t N = seismic::smoothLength(6 * n, false);
            SCOPED_TRACE("n = " + std::to_string(n) + ", N = " + std::to_string(N) + (up ? ", upward" : ""));
            const std::vector<double> acc = noise(n, 11u + static_cast<unsigned>(n)),
                                      dis = noise(n, 29u + static_cast<unsigned>(n));
            const std::vector<double> ownAcc = carried(acc, n), longAcc = carried(acc, N);
            const double shares[3] = {change(ownAcc, longAcc), change(velocity(ownAcc), velocity(longAcc)),
                                      up ? change(displacement(ownAcc), displacement(longAcc))
                                         : change(carried(dis, n), carried(dis, N))};
            const int largest = static_cast<int>(std::max_element(shares, shares + 3) - shares);
            ASSERT_GT(shares[largest], 0.01);

            WaveField field = makeField({{200.0, 1000.0}, {1800.0, 2200.0}, {xi, xi}, {H}}, acc, dt, H, dis);
            testing::internal::CaptureStderr();
            EXPECT_EQ(field.add_compute_depth(0.0), 0);
            EXPECT_EQ(up ? field.compute_upward() : field.compute(), 1);
            const std::string told = testing::internal::GetCapturedStderr();
            const char* const names[3] = {"acceleration", "velocity", "displacement"};
            const std::string named = std::string("the ") + names[largest] + " at 0 m moves by up to ";
            const std::size_t at = told.find(named);
            ASSERT_NE(at, std::string::npos) << told;
            // Told to six digits.
            EXPECT_NEAR(std::stod(told.substr(at + named.size())), 100.0 * shares[largest],
                        1e-4 * 100.0 * shares[largest])
                << told;
            // The written motions are the record's own, summed the same way.
            const std::span<const double> written = field.get_acc_by_depth(0.0);
            ASSERT_EQ(written.size(), static_cast<std::size_t>(n));
            double peak = 0.0, error = 0.0;
            for (int i = 0; i < n; ++i) {
                peak = std::max(peak, std::fabs(ownAcc[i]));
                error = std::max(error, std::fabs(written[i] - ownAcc[i]));
            }
            EXPECT_LT(error, 1e-8 * peak);
        }
    }
}
