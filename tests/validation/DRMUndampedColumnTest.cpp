// A 30 m column of three undamped soil layers over elastic rock, shaken
// through the domain reduction method from a one-dimensional wave field (a
// rock-outcrop record), its DRM layer the lowest brick above the fixed base,
// at the record's time step, a half and a quarter of it. The DRM forces take
// the field's acceleration and its double integral, one pair at every
// analysis step: the column then moves as the same mesh on a rigid base shaken
// by the field's motion at 30 m, which an independent shear-beam model of the
// mesh under the same time rule gives, also after the ground is at rest, and
// its surface follows the layered soil's transfer function. Both are computed
// here from the record, independently of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../seismic/DRMGeometryFile.h"
#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

using Complex = std::complex<double>;
const double pi = std::acos(-1.0);

// The profile from the top down: thickness, shear-wave speed, density.
struct Layer {
    double h, Vs, rho;
};
const std::vector<Layer> layers = {{6.0, 180.0, 1800.0}, {10.0, 250.0, 1900.0}, {14.0, 350.0, 2000.0}};
const double rockVs = 800.0, rockRho = 2200.0, H = 30.0, h = 0.5;
const int elements = 60;

// The record: two Ricker pulses of acceleration (2.5 Hz at 1.5 s, 5 Hz at
// 3 s) at the rock outcrop, 6 s at 0.01 s, of peak about 0.25 g. The
// displacement of a Ricker pulse (1 - 2 q^2) exp(-q^2), q = pi f (t - t0),
// from rest is -exp(-q^2) / (2 pi^2 f^2).
const double recordStep = 0.01, recordLength = 6.0, compensation = 4.0;
struct Pulse {
    double f, t0, amplitude;
};
const Pulse pulses[] = {{2.5, 1.5, 2.0}, {5.0, 3.0, -1.2}};
// A record may also end moving (a baseline left in it): a Gaussian pulse of
// acceleration of area V (sigma 0.15 s, at 4.5 s) leaves the ground moving at
// V, its displacement V ((t - tb) Phi + sigma phi), Phi and phi the normal
// distribution and density of (t - tb) / sigma. Its displacement record ends
// displaced, and the wave field's time of rest after it (the compensation)
// cuts it back to zero.
const double baselineTime = 4.5, baselineWidth = 0.15;
double recordAcceleration(double t, double V) {
    double a = 0.0;
    for (const Pulse& p : pulses) {
        const double q = pi * p.f * (t - p.t0);
        a += p.amplitude * (1.0 - 2.0 * q * q) * std::exp(-q * q);
    }
    const double z = (t - baselineTime) / baselineWidth;
    return a + V * std::exp(-0.5 * z * z) / (baselineWidth * std::sqrt(2.0 * pi));
}
double recordDisplacement(double t, double V) {
    double u = 0.0;
    for (const Pulse& p : pulses) {
        const double q = pi * p.f * (t - p.t0);
        u -= p.amplitude * std::exp(-q * q) / (2.0 * pi * pi * p.f * p.f);
    }
    const double z = (t - baselineTime) / baselineWidth;
    const double Phi = 0.5 * (1.0 + std::erf(z / std::sqrt(2.0))), phi = std::exp(-0.5 * z * z) / std::sqrt(2.0 * pi);
    return u + V * ((t - baselineTime) * Phi + baselineWidth * phi);
}

// Transfer of the outcrop motion to the surface and to the top of the rock
// (30 m) of the undamped layers over the elastic half-space, at circular
// frequency w > 0 (the inverse transform taking exp(+i w t)): from the free
// surface (u = 1, tau = 0) down through the layers, then the half-space's
// up-going amplitude A, the outcrop being 2 A.
void transfer(double w, Complex& surface, Complex& within) {
    Complex u = 1.0, tau = 0.0;
    for (const Layer& l : layers) {
        const double G = l.rho * l.Vs * l.Vs, k = w / l.Vs, c = std::cos(k * l.h), s = std::sin(k * l.h);
        const Complex C = u, D = tau / (G * k);
        u = C * c + D * s;
        tau = G * k * (-C * s + D * c);
    }
    const double Gr = rockRho * rockVs * rockVs, kr = w / rockVs;
    const Complex outcrop = u + tau / (Complex(0.0, 1.0) * kr * Gr);
    surface = 1.0 / outcrop;
    within = u / outcrop;
}

// The surface and 30 m motions of the outcrop record starting at t =
// compensation, at the record's step over `count` samples, by the transfer
// above: a discrete Fourier transform over a window of 4096 samples (41 s,
// where the column has long come to rest).
void fieldMotions(double V, int count, std::vector<double>& surface, std::vector<double>& within) {
    const int N = 4096, first = static_cast<int>(std::lround(compensation / recordStep)),
              last = first + static_cast<int>(std::lround(recordLength / recordStep));
    std::vector<double> a(N, 0.0);
    for (int n = first; n <= last; ++n) a[n] = recordAcceleration((n - first) * recordStep, V);
    std::vector<Complex> S(N / 2 + 1), W(N / 2 + 1);
    for (int k = 0; k <= N / 2; ++k) {
        Complex X = 0.0;
        for (int n = first; n <= last; ++n) X += a[n] * std::polar(1.0, -2.0 * pi * k * n / N);
        Complex hs = 1.0, hw = 1.0;
        if (k > 0) transfer(2.0 * pi * k / (N * recordStep), hs, hw);
        S[k] = X * hs;
        W[k] = X * hw;
    }
    surface.assign(count, 0.0);
    within.assign(count, 0.0);
    for (int n = 0; n < count; ++n) {
        double s = S[0].real() + S[N / 2].real() * (n % 2 ? -1.0 : 1.0);
        double w = W[0].real() + W[N / 2].real() * (n % 2 ? -1.0 : 1.0);
        for (int k = 1; k < N / 2; ++k) {
            const Complex e = std::polar(1.0, 2.0 * pi * k * n / N);
            s += 2.0 * (S[k] * e).real();
            w += 2.0 * (W[k] * e).real();
        }
        surface[n] = s / N;
        within[n] = w / N;
    }
}

// The same mesh as a shear beam (two-node elements of G / h and consistent
// mass rho h / 6 [2 1; 1 2] per square metre, as the tied bricks are) on a
// rigid base shaken by `base` (at the record's step, linear between its
// samples), under Newmark's average acceleration at step dt: the surface's
// absolute acceleration at every step.
std::vector<double> rigidBaseColumn(const std::vector<double>& base, double dt, int steps) {
    // Nodes 1 .. elements above the base, from the base up; properties by depth.
    const int n = elements;
    std::vector<double> K(n * n, 0.0), M(n * n, 0.0), r(n, 0.0);
    for (int e = 0; e < elements; ++e) {
        const double depth = H - (e + 0.5) * h;
        const Layer& l = depth < 6.0 ? layers[0] : depth < 16.0 ? layers[1] : layers[2];
        const double k = l.rho * l.Vs * l.Vs / h, m = l.rho * h / 6.0;
        const int a = e - 1, b = e;  // equations of the element's lower and upper nodes (-1: the base)
        const double ke[2][2] = {{k, -k}, {-k, k}}, me[2][2] = {{2 * m, m}, {m, 2 * m}};
        const int eq[2] = {a, b};
        for (int i = 0; i < 2; ++i) {
            if (eq[i] < 0) continue;
            for (int j = 0; j < 2; ++j) {
                // The base moves rigidly with the ground: its mass couples as the influence vector.
                if (eq[j] < 0) {
                    r[eq[i]] += me[i][j];
                    continue;
                }
                K[eq[i] * n + eq[j]] += ke[i][j];
                M[eq[i] * n + eq[j]] += me[i][j];
            }
            for (int j = 0; j < 2; ++j)
                if (eq[j] >= 0) r[eq[i]] += me[i][j];
        }
    }
    auto ground = [&](double t) {
        const double x = t / recordStep;
        const int j = static_cast<int>(std::floor(x));
        if (j + 1 >= static_cast<int>(base.size())) return 0.0;
        return base[j] + (x - j) * (base[j + 1] - base[j]);
    };
    // Keff = K + 4 M / dt^2, factorised once (Gaussian elimination, no pivoting: it is definite).
    std::vector<double> L(K);
    for (int i = 0; i < n * n; ++i) L[i] += 4.0 * M[i] / (dt * dt);
    for (int p = 0; p < n; ++p)
        for (int i = p + 1; i < n; ++i) {
            const double f = L[i * n + p] / L[p * n + p];
            if (f == 0.0) continue;
            for (int j = p; j < n; ++j) L[i * n + j] -= f * L[p * n + j];
            L[i * n + p] = f;
        }
    auto solve = [&](std::vector<double> b) {
        for (int i = 1; i < n; ++i)
            for (int j = 0; j < i; ++j) b[i] -= L[i * n + j] * b[j];
        for (int i = n - 1; i >= 0; --i) {
            for (int j = i + 1; j < n; ++j) b[i] -= L[i * n + j] * b[j];
            b[i] /= L[i * n + i];
        }
        return b;
    };
    std::vector<double> u(n, 0.0), v(n, 0.0), a(n, 0.0), surface(steps + 1, 0.0);
    for (int s = 1; s <= steps; ++s) {
        const double ag = ground(s * dt);
        std::vector<double> rhs(n);
        for (int i = 0; i < n; ++i) {
            rhs[i] = -r[i] * ag;
            for (int j = 0; j < n; ++j)
                rhs[i] += M[i * n + j] * (4.0 * u[j] / (dt * dt) + 4.0 * v[j] / dt + a[j]);
        }
        const std::vector<double> un = solve(rhs);
        for (int i = 0; i < n; ++i) {
            const double an = 4.0 * (un[i] - u[i]) / (dt * dt) - 4.0 * v[i] / dt - a[i];
            v[i] += 0.5 * dt * (a[i] + an);
            a[i] = an;
            u[i] = un[i];
        }
        surface[s] = a[n - 1] + ag;
    }
    return surface;
}

// The DRM column as a user writes it: bricks of 1 m x 1 m x h tied level by
// level into a shear beam, the base fixed, the lowest brick the DRM layer.
std::string columnScript(const std::string& name, double dt, int steps) {
    std::ostringstream s;
    s << "model name \"" << name << "\";\n";
    for (int m = 0; m < 3; ++m) {
        const Layer& l = layers[2 - m];  // material 1 the deepest
        const double G = l.rho * l.Vs * l.Vs;
        s << "add material No " << m + 1 << " type linear_elastic_isotropic_3d mass_density = " << exact(l.rho)
          << "*kg/m^3 elastic_modulus = " << exact(2.0 * G * 1.3) << "*Pa poisson_ratio = 0.3;\n";
    }
    for (int k = 0; k <= elements; ++k)
        for (int j = 0; j < 4; ++j)
            s << "add node No " << 1 + 4 * k + j << " at (" << j % 2 << "*m, " << j / 2 << "*m, " << exact(k * h)
              << "*m) with 3 dofs;\n";
    for (int e = 0; e < elements; ++e) {
        const double depth = H - (e + 0.5) * h;
        const int material = depth < 6.0 ? 3 : depth < 16.0 ? 2 : 1, n = 4 * e;
        s << "add element No " << e + 1 << " type 8NodeBrick with nodes (" << n + 8 << ", " << n + 7 << ", " << n + 5
          << ", " << n + 6 << ", " << n + 4 << ", " << n + 3 << ", " << n + 1 << ", " << n + 2
          << ") use material No " << material << ";\n";
    }
    for (int j = 1; j <= 4; ++j) s << "fix node No " << j << " dofs all;\n";
    for (int k = 1; k <= elements; ++k)
        for (int j = 2; j <= 4; ++j)
            s << "add constraint equal_dof with master node No " << 1 + 4 * k << " and slave node No " << j + 4 * k
              << " dof to constrain ux uy uz;\n";
    s << "add wave field No 1 with acceleration_filename = \"acc.txt\" unit_of_acceleration = 1*m/s^2 "
         "displacement_filename = \"dis.txt\" unit_of_displacement = 1*m add_compensation_time = "
      << exact(compensation)
      << "*s acceleration_depth = 0*m monitoring_location = equivalent_rock_outcropping soil_profile_filename = "
         "\"soil.txt\" unit_of_Vs = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = absolute unit_of_thickness = "
         "1*m;\n"
         "new loading stage \"shaking\";\n"
         "add load No 1 type domain reduction method from wave field No 1 in direction ux soil_surface at z = 30*m "
         "hdf5_file = \"layer.h5\";\n"
         "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
      << "simulate " << steps << " steps using transient algorithm time_step = " << exact(dt) << "*s;\nbye;\n";
    return s.str();
}

std::vector<InputFile> inputs(double V) {
    std::ostringstream acc, dis, soil;
    const int count = static_cast<int>(std::lround(recordLength / recordStep));
    for (int i = 0; i <= count; ++i) {
        acc << exact(i * recordStep) << " " << exact(recordAcceleration(i * recordStep, V)) << "\n";
        dis << exact(i * recordStep) << " " << exact(recordDisplacement(i * recordStep, V)) << "\n";
    }
    for (const Layer& l : layers) soil << exact(l.Vs) << " " << exact(l.rho) << " 0 " << exact(l.h) << "\n";
    soil << exact(rockVs) << " " << exact(rockRho) << " 0\n";
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("vesk_drm_column_" + std::to_string(::getpid()) + ".h5");
    writeDRMGeometry(scratch.string(), {1}, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 1, 1, 1, 1});
    std::ifstream in(scratch, std::ios::binary);
    std::string layer{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(scratch);
    return {{"acc.txt", acc.str()}, {"dis.txt", dis.str()}, {"soil.txt", soil.str()}, {"layer.h5", layer}};
}

double peak(const std::vector<double>& v, std::size_t from = 0) {
    double p = 0.0;
    for (std::size_t i = from; i < v.size(); ++i) p = std::max(p, std::fabs(v[i]));
    return p;
}

}  // namespace

TEST(DRMUndampedColumn, MovesAsTheRigidBaseColumnAtEveryStepAndAsTheTransferFunction) {
    // The run goes 2 s past the field's end (compensation, record,
    // compensation): the ground is at rest from about 10 s on.
    const double end = compensation + recordLength + compensation + 2.0;
    struct Case {
        const char* name;
        double V;  // the velocity the record ends with
        std::vector<double> steps;
    };
    const Case cases[] = {
        {"a record that ends at rest", 0.0, {recordStep, recordStep / 2.0, recordStep / 4.0}},
        // Before, its layer's displacement, the wave field's, dropped back by
        // 4 cm where the compensation cut it, and the column rang on.
        {"a record that ends moving at 1 cm/s", 0.01, {recordStep}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> surface, within;
        fieldMotions(c.V, static_cast<int>(std::lround(end / recordStep)) + 2, surface, within);
        const double peakTF = peak(surface);
        ASSERT_GT(peakTF, 4.0);  // the column amplifies the 2.5 m/s^2 outcrop
        for (double dt : c.steps) {
            SCOPED_TRACE(dt);
            const int steps = static_cast<int>(std::lround(end / dt));
            const VeskRun result = runVesk("drm_undamped_column_" + std::to_string(++run),
                                           columnScript("col", dt, steps), inputs(c.V));
            ASSERT_EQ(result.status, 0) << result.output;
            const StageResults r(result.resultFile("col", "shaking"));
            ASSERT_TRUE(r.ok()) << result.output;
            ASSERT_EQ(r.steps(), steps + 1);
            const std::vector<float> all = r.file.floats("Model/Nodes/Generalized_Accelerations");
            const int row = r.file.ints("Model/Nodes/Index_to_Generalized_Displacements").at(1 + 4 * elements);
            std::vector<double> drm(steps + 1);
            for (int s = 0; s <= steps; ++s) drm[s] = all.at(static_cast<std::size_t>(row) * (steps + 1) + s);

            // The rigid-base column of the same mesh and time rule, shaken by
            // the field's motion at 30 m: the same to 1% RMS of its peak over
            // the whole run, the time after the ground is at rest included
            // (before, the layer's displacement, taken from the field between
            // its steps, shook the column to 13 m/s^2 at a quarter step).
            const std::vector<double> rigid = rigidBaseColumn(within, dt, steps);
            double squares = 0.0, diff = 0.0;
            for (int s = 0; s <= steps; ++s) {
                squares += (drm[s] - rigid[s]) * (drm[s] - rigid[s]);
                const double x = s * dt / recordStep;
                const int j = static_cast<int>(std::floor(x));
                const double tf = surface[j] + (x - j) * (surface[j + 1] - surface[j]);
                diff += (drm[s] - tf) * (drm[s] - tf);
            }
            const std::size_t atRest = static_cast<std::size_t>(std::lround(12.0 / dt));
            std::printf("%s, dt %.4g s: surface peak %.4f (rigid base %.4f, transfer function %.4f); RMS %.2e of "
                        "the peak against the rigid base, %.2e against the transfer function; after 12 s %.3f "
                        "(rigid base %.3f)\n",
                        c.name, dt, peak(drm), peak(rigid), peakTF, std::sqrt(squares / (steps + 1)) / peak(rigid),
                        std::sqrt(diff / (steps + 1)) / peakTF, peak(drm, atRest), peak(rigid, atRest));
            EXPECT_LT(std::sqrt(squares / (steps + 1)), 0.01 * peak(rigid)) << "RMS against the rigid-base column";
            EXPECT_LT(peak(drm, atRest), 1.1 * peak(rigid, atRest) + 0.01 * peakTF) << "after the ground is at rest";

            // The surface peak within 3% of the transfer function's at every
            // step; the history within 3% RMS from half the record's step on
            // (at the record's step the time rule's period lengthening,
            // (omega dt)^2 / 12, leaves 5% in the ringing of the undamped
            // column).
            EXPECT_NEAR(peak(drm), peakTF, 0.03 * peakTF);
            if (dt < 0.6 * recordStep) {
                EXPECT_LT(std::sqrt(diff / (steps + 1)), 0.03 * peakTF) << "RMS against the transfer function";
            }
        }
    }
}
