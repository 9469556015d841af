// The signal routines of the wave fields against independent truth: a direct
// discrete Fourier transform summed term by term, hand-computed spectra and
// integrals, and the comment rules of the input files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "ScratchFolder.h"
#include "seismic/Signal.h"

using seismic::Complex;

namespace {

// X_k = sum_j x_j exp(-2 pi i j k / n), the angle reduced exactly (j k mod n)
// and the sum kept in long double.
std::vector<Complex> directDFT(const std::vector<Complex>& x) {
    const long n = static_cast<long>(x.size());
    const long double twoPi = 6.283185307179586476925286766559L;
    std::vector<Complex> X(x.size());
    for (long k = 0; k < n; ++k) {
        long double re = 0.0L, im = 0.0L;
        for (long j = 0; j < n; ++j) {
            const long double angle = -twoPi * static_cast<long double>((j * k) % n) / n;
            const long double c = std::cos(angle), s = std::sin(angle);
            re += x[j].real() * c - x[j].imag() * s;
            im += x[j].real() * s + x[j].imag() * c;
        }
        X[k] = Complex(static_cast<double>(re), static_cast<double>(im));
    }
    return X;
}

std::vector<Complex> randomSeries(int n, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<Complex> x(static_cast<std::size_t>(n));
    for (Complex& c : x) c = Complex(value(generator), value(generator));
    return x;
}

double maxNorm(const std::vector<Complex>& x) {
    double m = 0.0;
    for (const Complex& c : x) m = std::max(m, std::abs(c));
    return m;
}

double maxDifference(const std::vector<Complex>& a, const std::vector<Complex>& b) {
    double m = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) m = std::max(m, std::abs(a[i] - b[i]));
    return m;
}

void expectSeries(const std::vector<Complex>& actual, const std::vector<Complex>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].real(), expected[i].real(), tolerance) << "entry " << i;
        EXPECT_NEAR(actual[i].imag(), expected[i].imag(), tolerance) << "entry " << i;
    }
}

}  // namespace

TEST(Fourier, ForwardTransformEqualsTheDirectSum) {
    for (int n : {1, 2, 3, 5, 8, 12, 97, 1000}) {
        std::vector<Complex> x = randomSeries(n, 17u + static_cast<unsigned>(n));
        const std::vector<Complex> expected = directDFT(x);
        seismic::fft(x);
        EXPECT_LT(maxDifference(x, expected), 1e-12 * maxNorm(expected)) << "length " << n;
    }
}

TEST(Fourier, InverseUndoesForwardForEveryLengthUpToAThousand) {
    double worst = 0.0;
    int worstLength = 0;
    for (int n = 1; n <= 1000; ++n) {
        const std::vector<Complex> x = randomSeries(n, static_cast<unsigned>(n));
        std::vector<Complex> y = x;
        seismic::fft(y);
        seismic::ifft(y);
        const double relative = maxDifference(x, y) / maxNorm(x);
        if (relative > worst) {
            worst = relative;
            worstLength = n;
        }
    }
    EXPECT_LT(worst, 1e-12) << "worst at length " << worstLength;
}

TEST(Fourier, SmallCasesByHand) {
    std::vector<Complex> empty;
    seismic::fft(empty);
    seismic::ifft(empty);
    EXPECT_TRUE(empty.empty());

    std::vector<Complex> one{Complex(2.5, -1.0)};
    seismic::fft(one);
    expectSeries(one, {Complex(2.5, -1.0)}, 0.0);

    std::vector<Complex> impulse{0.0, 1.0, 0.0, 0.0};  // the negative exponent: e^(-i pi k / 2)
    seismic::fft(impulse);
    expectSeries(impulse, {1.0, Complex(0.0, -1.0), -1.0, Complex(0.0, 1.0)}, 1e-15);

    std::vector<Complex> flat{1.0, 1.0, 1.0, 1.0};
    seismic::ifft(flat);
    expectSeries(flat, {1.0, 0.0, 0.0, 0.0}, 1e-15);

    std::vector<Complex> three{1.0, 1.0, 1.0};
    seismic::fft(three);
    expectSeries(three, {3.0, 0.0, 0.0}, 1e-15);

    // The unscaled inverse is n times the scaled one.
    std::vector<Complex> spectrum{1.0, Complex(0.0, -1.0), -1.0, Complex(0.0, 1.0)};
    seismic::ifft_inner(spectrum);
    expectSeries(spectrum, {0.0, 4.0, 0.0, 0.0}, 1e-15);
}

// The real-series transforms give what the complex ones give for a real
// series: bins 0 .. n/2 forward, and back the real part of the full inverse
// of a conjugate-symmetric spectrum, whose bin 0 and bin n/2 imaginary parts
// do not reach the real part.
TEST(Fourier, RealSeriesTransformsAgreeWithTheComplexOnes) {
    for (int n : {2, 7, 8, 1001}) {
        std::vector<Complex> x = randomSeries(n, 5u);
        std::vector<double> real(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) real[i] = x[i].real(), x[i] = Complex(x[i].real(), 0.0);
        std::vector<Complex> half(static_cast<std::size_t>(n / 2 + 1));
        seismic::realForward(real.data(), n, half.data());
        seismic::fft(x);
        for (int k = 0; k <= n / 2; ++k) EXPECT_LT(std::abs(half[k] - x[k]), 1e-12 * n) << n << " bin " << k;

        x[0] += Complex(0.0, 3.0);
        if (n % 2 == 0) x[n / 2] += Complex(0.0, -2.0);
        for (int k = 0; k <= n / 2; ++k) half[k] = x[k];
        std::vector<double> back(real.size());
        seismic::realInverse(half.data(), n, back.data());
        seismic::ifft(x);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(back[i], x[i].real(), 1e-13) << n << " sample " << i;
    }
}

TEST(Spectrum, OneSidedAmplitudesAndFrequencies) {
    struct Case {
        double dt;
        std::vector<double> series, frequencies, amplitudes;
    };
    const Case cases[] = {
        {0.5, {1, 0, 0, 0}, {0, 0.5, 1.0}, {0.25, 0.5, 0.25}},
        {1.0, {1, 0, 0, 0, 0}, {0, 0.2, 0.4}, {0.2, 0.4, 0.2}},  // the last bin of an odd length is not doubled
        {0.1, {1, 3}, {0, 5}, {2, 1}},                            // two samples: nothing doubled
        // A cosine on bin 2 of 8: amplitude 3 at 2 / (8 dt).
        {0.25, {3, 0, -3, 0, 3, 0, -3, 0}, {0, 0.5, 1, 1.5, 2}, {0, 0, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto [frequencies, amplitudes] = seismic::time2freq(c.dt, c.series, "WaveField");
        ASSERT_EQ(frequencies.size(), c.frequencies.size());
        ASSERT_EQ(amplitudes.size(), c.amplitudes.size());
        for (std::size_t k = 0; k < frequencies.size(); ++k) {
            EXPECT_NEAR(frequencies[k], c.frequencies[k], 1e-14);
            EXPECT_NEAR(amplitudes[k], c.amplitudes[k], 1e-14);
        }
    }
}

TEST(Spectrum, TooShortSeriesIsReportedAndStillAnswered) {
    testing::internal::CaptureStderr();
    const auto [frequencies, amplitudes] = seismic::time2freq(0.01, {-2.0}, "WaveField");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR !! in WaveField::time2freq Input series is too short or dt is zero\n");
    EXPECT_EQ(frequencies, std::vector<double>{0.0});
    EXPECT_EQ(amplitudes, std::vector<double>{2.0});
}

TEST(Integration, LinearAccelerationIsIntegratedExactly) {
    // a = 2 + 3 t: v = 2 t + 1.5 t^2 and d = t^2 + 0.5 t^3 from rest.
    const double dt = 0.1;
    std::vector<double> a(7);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = 2.0 + 3.0 * dt * static_cast<double>(i);
    const std::vector<double> v = seismic::integrate_vel(dt, a, "WaveField");
    const std::vector<double> d = seismic::integrate_dis(dt, a, v, "WaveField");
    ASSERT_EQ(v.size(), a.size());
    ASSERT_EQ(d.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double t = dt * static_cast<double>(i);
        EXPECT_NEAR(v[i], 2.0 * t + 1.5 * t * t, 1e-14) << "step " << i;
        EXPECT_NEAR(d[i], t * t + 0.5 * t * t * t, 1e-14) << "step " << i;
    }

    testing::internal::CaptureStderr();
    EXPECT_EQ(seismic::integrate_vel(0.0, a, "InclinePlaneWaveField"), std::vector<double>(a.size(), 0.0));
    EXPECT_TRUE(seismic::integrate_dis(0.1, {}, {}, "WaveField").empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR !! in InclinePlaneWaveField::integrate_vel Input acc is empty() or dt is zero\n"
              "ERROR !! in WaveField::integrate_dis Input vel is empty() or dt is zero\n");
}

TEST(Integration, PulseRecordVelocityAndDisplacementToSecondOrder) {
    // A record of a 2 Hz and a 6 Hz Ricker pulse, u = A (1 - 2 s^2) e^(-s^2)
    // with s = pi f (t - t0), sampled at 0.005 s: the integrals of its exact
    // acceleration against its exact velocity and displacement. Here the
    // trapezoid rule is 0.37% of the peak velocity off and its displacement
    // rule 0.09%; holding the acceleration over each step (a first-order
    // rule) is 8.7% and 3.1% off.
    const double dt = 0.005, pi = 3.14159265358979323846;
    const int n = 2048;
    std::vector<double> a(n, 0.0), vExact(n, 0.0), uExact(n, 0.0);
    for (const auto [f, t0, A] : {std::array<double, 3>{2.0, 3.0, 0.010}, std::array<double, 3>{6.0, 4.0, 0.002}}) {
        const double w = pi * f;
        for (int i = 0; i < n; ++i) {
            const double s = w * (i * dt - t0), e = std::exp(-s * s);
            uExact[i] += A * (1.0 - 2.0 * s * s) * e;
            vExact[i] += A * w * (4.0 * s * s * s - 6.0 * s) * e;
            a[i] += A * w * w * (-6.0 + 24.0 * s * s - 8.0 * s * s * s * s) * e;
        }
    }
    const std::vector<double> v = seismic::integrate_vel(dt, a, "WaveField");
    const std::vector<double> d = seismic::integrate_dis(dt, a, v, "WaveField");
    double vPeak = 0.0, uPeak = 0.0, vError = 0.0, uError = 0.0;
    for (int i = 0; i < n; ++i) {
        vPeak = std::max(vPeak, std::fabs(vExact[i]));
        uPeak = std::max(uPeak, std::fabs(uExact[i]));
        vError = std::max(vError, std::fabs(v[i] - vExact[i]));
        // The record starts at rest (u(0) is e^-355 of A).
        uError = std::max(uError, std::fabs(d[i] - uExact[i]));
    }
    EXPECT_LT(vError / vPeak, 0.01);
    EXPECT_LT(uError / uPeak, 0.005);
}

TEST(InputText, CommentsAreRemovedAsTheFileRulesSay) {
    const std::pair<std::string, std::string> cases[] = {
        {"a/*b*/c", "ac"},
        {"p/q", "p/q"},
        {"x // note", "x "},            // a line comment without a closing line feed
        {"1 /* never closed", "1 "},    // the rest of the text is dropped
        {"/*/z*/z", "z"},               // the slash right after the opening does not close it
        {"1.0 // c\n2.0", "1.0 \n2.0"},  // the line feed that ends a line comment stays
        {"1.0// c\n2.0", "1.0\n2.0"},    // so the numbers on either side stay apart
        {"1 /* a\nb */ 2", "1 \n 2"},     // and a block comment keeps its line feeds
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(seismic::removeComments(text), expected) << text;
}

class SignalFiles : public ScratchFolder {
protected:
    static std::string text(const std::string& name) {
        std::ifstream in(name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Comments go; a comma and a blank separate two numbers; a word that is not a
// number is named with its line rather than ending the numbers there (a
// record cut short at a header or a decimal comma would run as a shorter
// record).
TEST_F(SignalFiles, NumbersAreReadWithTheirLinesAndAWordIsNamed) {
    std::ofstream(path("motion.txt")) << "// header line\n0 1.5\n0.01, -2e-3 /* block\n comment */ 0.02 7\n";
    std::vector<double> numbers;
    number_file::Lines lines;
    std::string problem;
    ASSERT_TRUE(seismic::readNumbers(path("motion.txt"), numbers, &lines, &problem)) << problem;
    EXPECT_EQ(numbers, (std::vector<double>{0, 1.5, 0.01, -2e-3, 0.02, 7}));
    EXPECT_EQ(lines.toVector(), (std::vector<number_file::LineNumber>{2, 2, 3, 3, 4, 4}));
    EXPECT_TRUE(problem.empty());

    for (const char* text : {"0 1.5\n0.01 -2e-3\nend 0.03 9\n", "0 1.5\n0.01 -2e-3\n0.02 0,5\n"}) {
        std::ofstream(path("cut.txt")) << text;
        EXPECT_FALSE(seismic::readNumbers(path("cut.txt"), numbers, &lines, &problem)) << text;
        EXPECT_NE(problem.find(path("cut.txt") + "\", line 3: \""), std::string::npos) << problem;
    }
    // These files take comments: a header line or a '#' is told with the
    // comments they take, not as a file of numbers alone.
    for (const auto& [text, said] :
         {std::pair<const char*, const char*>{"time acceleration\n0 1.5\n",
                                              "line 1: \"time\" is not a number (the file holds numbers alone, "
                                              "besides its comments: write a header as a comment, after // (to the "
                                              "end of its line) or between /* and */)"},
          std::pair<const char*, const char*>{"0 1.5\n# t a\n",
                                              "line 2: \"#\" is not a number: it begins a comment, which this file "
                                              "holds only after // (to the end of its line) or between /* and */"}}) {
        std::ofstream(path("headed.txt")) << text;
        EXPECT_FALSE(seismic::readNumbers(path("headed.txt"), numbers, &lines, &problem)) << text;
        EXPECT_NE(problem.find(said), std::string::npos) << problem;
    }
    EXPECT_FALSE(seismic::readNumbers(path("absent.txt"), numbers, nullptr, &problem));
    EXPECT_TRUE(problem.empty());
}

TEST_F(SignalFiles, SeriesFileHoldsTimeTabValueLinesToFullPrecisionAndAFailureIsReported) {
    const std::vector<double> t{0, 0.01}, s{1.5, -2e-08};
    EXPECT_EQ(seismic::write_series_to_file(t, s.data(), path("series.txt"), "WaveField"), 1);
    EXPECT_EQ(text(path("series.txt")), "0 \t 1.5\n0.01 \t -2e-08\n");

    // Every number reads back to the double it was.
    const std::vector<double> u{0.1 + 0.2, 1.0 / 3.0, 1e-300}, w{-2.5e17 / 3.0, 4.264 + 1e-15, 6.02214076e23};
    ASSERT_EQ(seismic::write_series_to_file(u, w.data(), path("exact.txt"), "WaveField"), 1);
    std::vector<double> back;
    ASSERT_TRUE(seismic::readNumbers(path("exact.txt"), back));
    EXPECT_EQ(back, (std::vector<double>{u[0], w[0], u[1], w[1], u[2], w[2]}));

    const std::string unwritable = path("no_such_folder/series.txt");
    testing::internal::CaptureStderr();
    EXPECT_EQ(seismic::write_series_to_file(t, s.data(), unwritable, "WaveField"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: (generate wave propagation results) could not create the file \"" + unwritable + "\"\n");
}
