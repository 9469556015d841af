// Water behind a flexible wall whose foot is held. The wall: a column of six
// 8NodeBricks, 1 m thick, 1 m wide and 10 m high (rho 2400 kg/m^3, E = 2 G,
// G = 5e7 Pa, nu = 0), the nodes of each level moving together in x and
// held in y and z, its lowest level held: a shear rod of G A / h a brick and
// consistent mass. The water, 10 m deep and 30 m long to a rigid end, 6 x 18
// fluid bricks (nodes at x = L (i / 18)^2), is tied in x to the wall at each
// level, its other displacements held, its pressure zero at the surface.
//
// Each brick beside the wall has a face that the wall pushes, the lowest
// (brick 101) too: its two upper nodes move with the wall, its two lower ones
// are held with the wall's foot. A face without "add solid fluid interface
// load" leaves the wall without the water's added mass there: an eigen run
// is refused, naming every such brick and the statement that loads the
// first face, the foot's included, and a transient stage is warned alike.
// Loaded as told, the modes and the motion are those of an own model: the
// same shear rod carrying the added mass M_a = rho Q^T K^-1 Q of an own
// bilinear finite-element model of the pressure on the same mesh (K the
// integral of grad N . grad N, Q the consistent coupling of the wall face).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr int nz = 6, nx = 18;
constexpr double H = 10.0, L = 30.0, rhoWater = 1000.0, rhoWall = 2400.0, G = 5e7;

// The wall's nodes: corner q (0: (-1, 0), 1: (0, 0), 2: (-1, 1), 3: (0, 1)) of level k.
int wallNode(int q, int k) { return 1 + q + 4 * k; }
int fluidNode(int i, int j, int k) { return 10001 + i + (nx + 1) * j + 2 * (nx + 1) * k; }
int wallBrick(int k) { return 101 + nx * k; }  // the fluid brick beside the wall at level k
double fluidX(int i) { return L * i * i / double(nx * nx); }

std::string wallFace(int k) {
    std::ostringstream s;
    s << "(" << fluidNode(0, 0, k) << ", " << fluidNode(0, 1, k) << ", " << fluidNode(0, 1, k + 1) << ", "
      << fluidNode(0, 0, k + 1) << ")";
    return s.str();
}

std::string interfaceLoad(int k) {
    return "add solid fluid interface load No " + std::to_string(wallBrick(k)) + " to element No " +
           std::to_string(wallBrick(k)) + " with nodes " + wallFace(k) + ";\n";
}

// The model, the loads of the stage "modes" and its runs.
std::string script(const std::string& loads, const std::string& runs) {
    std::ostringstream s;
    s.precision(17);
    s << "model name \"wall\";\nadd material No 1 type linear_elastic_isotropic_3d mass_density = " << rhoWall
      << "*kg/m^3 elastic_modulus = " << 2 * G << "*Pa poisson_ratio = 0.0;\n";
    const int corner[4][2] = {{-1, 0}, {0, 0}, {-1, 1}, {0, 1}};
    for (int k = 0; k <= nz; ++k)
        for (int q = 0; q < 4; ++q) {
            const int n = wallNode(q, k);
            s << "add node No " << n << " at (" << corner[q][0] << "*m, " << corner[q][1] << "*m, " << H * k / nz
              << "*m) with 3 dofs;\nfix node No " << n << (k == 0 ? " dofs ux uy uz;\n" : " dofs uy uz;\n");
        }
    for (int k = 1; k <= nz; ++k)
        for (int q : {0, 2, 3})
            s << "add constraint equal_dof with master node No " << wallNode(1, k) << " and slave node No "
              << wallNode(q, k) << " dof to constrain ux;\n";
    for (int k = 0; k < nz; ++k) {
        auto a = [&](int q) { return wallNode(q, k + 1); };
        auto b = [&](int q) { return wallNode(q, k); };
        s << "add element No " << k + 1 << " type 8NodeBrick with nodes (" << a(3) << ", " << a(2) << ", " << a(0)
          << ", " << a(1) << ", " << b(3) << ", " << b(2) << ", " << b(0) << ", " << b(1) << ") use material No 1;\n";
    }
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i <= nx; ++i) {
                const int n = fluidNode(i, j, k);
                s << "add node No " << n << " at (" << fluidX(i) << "*m, " << j << "*m, " << H * k / nz
                  << "*m) with 4 dofs;\n";
                if (i == 0)
                    s << "fix node No " << n << " dofs uy uz;\nadd constraint equal_dof with master node No "
                      << wallNode(1, k) << " and slave node No " << n << " dof to constrain ux;\n";
                else
                    s << "fix node No " << n << " dofs ux uy uz;\n";
                if (k == nz) s << "fix node No " << n << " dofs p;\n";
            }
    for (int k = 0; k < nz; ++k)
        for (int i = 0; i < nx; ++i) {
            const int lo = fluidNode(i, 0, k), up = fluidNode(i, 0, k + 1);
            s << "add element No " << wallBrick(k) + i << " type 8NodeBrick_fluid_incompressible_up with nodes ("
              << up + nx + 2 << ", " << up + nx + 1 << ", " << up << ", " << up + 1 << ", " << lo + nx + 2 << ", "
              << lo + nx + 1 << ", " << lo << ", " << lo + 1 << ") rho_w = 1000*kg/m^3 rho_a = 1.2*kg/m^3 alpha = 1;\n";
        }
    s << "new loading stage \"modes\";\n" << loads << runs << "bye;\n";
    return s.str();
}

const std::string eigen = "simulate using eigen algorithm number_of_modes = 3;\n";

// ------------------------------------------------------------ the own model

using Dense = std::vector<std::vector<double>>;

// X = A^-1 B by Gaussian elimination with partial pivoting.
Dense solve(Dense A, Dense B) {
    const std::size_t n = A.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(A[r][c]) > std::fabs(A[pivot][c])) pivot = r;
        std::swap(A[c], A[pivot]);
        std::swap(B[c], B[pivot]);
        for (std::size_t r = c + 1; r < n; ++r) {
            const double f = A[r][c] / A[c][c];
            for (std::size_t k = c; k < n; ++k) A[r][k] -= f * A[c][k];
            for (std::size_t k = 0; k < B[r].size(); ++k) B[r][k] -= f * B[c][k];
        }
    }
    for (std::size_t c = n; c-- > 0;) {
        for (std::size_t k = 0; k < B[c].size(); ++k) {
            double sum = B[c][k];
            for (std::size_t j = c + 1; j < n; ++j) sum -= A[c][j] * B[j][k];
            B[c][k] = sum / A[c][c];
        }
    }
    return B;
}

// The added mass on the wall's levels 0..nz: rho Q^T K^-1 Q over the
// pressures below the surface.
Dense addedMass() {
    const int N = (nx + 1) * (nz + 1);
    auto idx = [](int i, int k) { return i + (nx + 1) * k; };
    Dense K(N, std::vector<double>(N, 0.0)), Q(N, std::vector<double>(nz + 1, 0.0));
    const double g = 1.0 / std::sqrt(3.0);
    for (int k = 0; k < nz; ++k)
        for (int i = 0; i < nx; ++i) {
            const double a = fluidX(i + 1) - fluidX(i), b = H / nz;
            const int nodes[4] = {idx(i, k), idx(i + 1, k), idx(i + 1, k + 1), idx(i, k + 1)};
            for (double s : {-g, g})
                for (double t : {-g, g}) {
                    const double dNs[4] = {-(1 - t) / 4, (1 - t) / 4, (1 + t) / 4, -(1 + t) / 4};
                    const double dNt[4] = {-(1 - s) / 4, -(1 + s) / 4, (1 + s) / 4, (1 - s) / 4};
                    for (int p = 0; p < 4; ++p)
                        for (int q = 0; q < 4; ++q)
                            K[nodes[p]][nodes[q]] += (dNs[p] * dNs[q] * 4 / (a * a) + dNt[p] * dNt[q] * 4 / (b * b)) *
                                                     a * b / 4;
                }
        }
    for (int k = 0; k < nz; ++k) {
        const double h = H / nz;
        Q[idx(0, k)][k] += h / 3;
        Q[idx(0, k)][k + 1] += h / 6;
        Q[idx(0, k + 1)][k] += h / 6;
        Q[idx(0, k + 1)][k + 1] += h / 3;
    }
    // The pressures of the levels below the surface (p = 0 there).
    std::vector<int> free;
    for (int k = 0; k < nz; ++k)
        for (int i = 0; i <= nx; ++i) free.push_back(idx(i, k));
    Dense Kf(free.size(), std::vector<double>(free.size())), Qf(free.size());
    for (std::size_t r = 0; r < free.size(); ++r) {
        for (std::size_t c = 0; c < free.size(); ++c) Kf[r][c] = K[free[r]][free[c]];
        Qf[r] = Q[free[r]];
    }
    const Dense X = solve(Kf, Qf);
    Dense Ma(nz + 1, std::vector<double>(nz + 1, 0.0));
    for (int a = 0; a <= nz; ++a)
        for (int b = 0; b <= nz; ++b)
            for (std::size_t r = 0; r < free.size(); ++r) Ma[a][b] += rhoWater * Qf[r][a] * X[r][b];
    return Ma;
}

// The rod's stiffness and mass with the water's added mass, over the levels
// 1..nz (level 0 held).
struct Rod {
    Dense K, M;
};

Rod ownRod() {
    const Dense Ma = addedMass();
    const double h = H / nz;
    Dense K(nz + 1, std::vector<double>(nz + 1, 0.0)), M = K;
    for (int e = 0; e < nz; ++e)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                K[e + a][e + b] += G / h * (a == b ? 1.0 : -1.0);
                M[e + a][e + b] += rhoWall * h / 6 * (a == b ? 2.0 : 1.0);
            }
    Rod rod{Dense(nz, std::vector<double>(nz)), Dense(nz, std::vector<double>(nz))};
    for (int a = 0; a < nz; ++a)
        for (int b = 0; b < nz; ++b) {
            rod.K[a][b] = K[a + 1][b + 1];
            rod.M[a][b] = M[a + 1][b + 1] + Ma[a + 1][b + 1];
        }
    return rod;
}

std::vector<double> times(const Dense& A, const std::vector<double>& x) {
    std::vector<double> y(A.size(), 0.0);
    for (std::size_t r = 0; r < A.size(); ++r)
        for (std::size_t c = 0; c < x.size(); ++c) y[r] += A[r][c] * x[c];
    return y;
}
double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

// The lowest frequency (Hz) of K x = lambda M x, by inverse iteration.
double lowestFrequency(const Rod& rod) {
    std::vector<double> x(nz, 1.0);
    double lambda = 0.0;
    for (int pass = 0; pass < 200; ++pass) {
        const std::vector<double> Mx = times(rod.M, x);
        Dense rhs(nz, std::vector<double>(1));
        for (int i = 0; i < nz; ++i) rhs[i][0] = Mx[i];
        const Dense y = solve(rod.K, rhs);
        for (int i = 0; i < nz; ++i) x[i] = y[i][0];
        const double scale = std::sqrt(dot(x, times(rod.M, x)));
        for (double& v : x) v /= scale;
        lambda = dot(x, times(rod.K, x));
    }
    return std::sqrt(lambda) / (2.0 * std::acos(-1.0));
}

// Newmark's average acceleration from rest under a constant force P at the
// top: the top's displacement after each step, from step 0.
std::vector<double> ownTopMotion(const Rod& rod, double P, double dt, int steps) {
    const double a4 = 4.0 / (dt * dt);
    std::vector<double> F(nz, 0.0), u(nz, 0.0), v(nz, 0.0), a(nz);
    F[nz - 1] = P;
    {
        Dense rhs(nz, std::vector<double>(1));
        for (int i = 0; i < nz; ++i) rhs[i][0] = F[i];
        const Dense a0 = solve(rod.M, rhs);
        for (int i = 0; i < nz; ++i) a[i] = a0[i][0];
    }
    Dense Keff = rod.K;
    for (int r = 0; r < nz; ++r)
        for (int c = 0; c < nz; ++c) Keff[r][c] += a4 * rod.M[r][c];
    std::vector<double> top = {0.0};
    for (int n = 0; n < steps; ++n) {
        std::vector<double> w(nz);
        for (int i = 0; i < nz; ++i) w[i] = a4 * u[i] + 4.0 / dt * v[i] + a[i];
        const std::vector<double> Mw = times(rod.M, w);
        Dense rhs(nz, std::vector<double>(1));
        for (int i = 0; i < nz; ++i) rhs[i][0] = F[i] + Mw[i];
        const Dense un = solve(Keff, rhs);
        for (int i = 0; i < nz; ++i) {
            const double an = a4 * (un[i][0] - u[i]) - 4.0 / dt * v[i] - a[i];
            v[i] += 0.5 * dt * (a[i] + an);
            u[i] = un[i][0];
            a[i] = an;
        }
        top.push_back(u[nz - 1]);
    }
    return top;
}

// ------------------------------------------------------------ the runs

// The numbers of a list "(a, b, c, d)" at the start of text, sorted.
std::vector<int> sortedList(const std::string& text) {
    std::vector<int> numbers;
    std::istringstream in(text);
    char mark = 0;
    in >> mark;
    for (int n; mark != ')' && in >> n >> mark;) numbers.push_back(n);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::vector<float> frequencies(const VeskRun& run) {
    const StageResults r(run.resultFile("wall", "modes"));
    const char* entry = "Eigen_Mode_Analysis/Eigen_Frequencies";
    if (!r.ok() || !r.file.exists(entry)) return {};
    return r.file.floats(entry);
}

TEST(FlexibleWallWater, EveryFaceTheWallPushesIsNamedAndLoadedAsToldGivesTheAddedMassModel) {
    const double own = lowestFrequency(ownRod());
    // The own model's answer, as a figure to read the failures by.
    EXPECT_NEAR(own, 2.29244, 1e-5);

    std::string upper;
    for (int k = 1; k < nz; ++k) upper += interfaceLoad(k);
    const std::string statement = "add solid fluid interface load No ";
    struct Refused {
        const char* name;
        std::string loads;
        std::string named;
    };
    const Refused refusals[] = {
        {"none_loaded", "", "fluid bricks 101, 119, 137, 155, 173 and 191 have faces whose nodes move with solid"},
        {"foot_unloaded", upper, "fluid brick 101 has a face whose nodes move with solid"},
    };
    std::string told;
    for (const Refused& c : refusals) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("flexible_wall_") + c.name, script(c.loads, eigen));
        EXPECT_NE(run.status, 0) << run.output;
        const auto at = run.output.find("Error: (simulate using eigen algorithm) " + c.named);
        ASSERT_NE(at, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("not symmetric"), std::string::npos) << run.output;
        EXPECT_TRUE(frequencies(run).empty());
        // The statement given loads the foot's face.
        const auto named = run.output.find(statement, at);
        ASSERT_NE(named, std::string::npos) << run.output;
        const auto end = run.output.find(';', named);
        const auto nodes = run.output.find("with nodes ", named);
        ASSERT_LT(nodes, end) << run.output;
        EXPECT_NE(run.output.find("to element No 101 with", named), std::string::npos) << run.output;
        EXPECT_EQ(sortedList(run.output.substr(nodes + 11)), sortedList(wallFace(0))) << run.output;
        told = run.output.substr(named, end + 1 - named) + "\n";
    }

    // The statement the refusal gives, added: the modes of the own model.
    const VeskRun loaded = runVesk("flexible_wall_loaded_as_told", script(upper + told, eigen));
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    const std::vector<float> f = frequencies(loaded);
    ASSERT_GE(f.size(), 2u) << loaded.output;
    EXPECT_NEAR(f[1], own, 1e-6 * own) << loaded.output;
}

TEST(FlexibleWallWater, ATransientStageWithEveryFaceLoadedMovesAsTheAddedMassModel) {
    constexpr double P = 1e5, dt = 0.01;
    constexpr int steps = 100;
    const int top = wallNode(1, nz);
    std::ostringstream runs;
    runs << "add load No 900 to node No " << top
         << " type path_series Fx = " << P << "*N time_step = 1*s series_file = \"ones.txt\";\n"
         << "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-3 maximum_iterations = 20;\n"
            "define algorithm Newton;\ndefine solver UMFPack;\n"
            "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         << "simulate " << steps << " steps using transient algorithm time_step = " << dt << "*s;\n";
    std::string all, upper;
    for (int k = 0; k < nz; ++k) all += interfaceLoad(k);
    for (int k = 1; k < nz; ++k) upper += interfaceLoad(k);
    const std::vector<InputFile> files = {{"ones.txt", "1\n1\n1\n1\n"}};

    // The foot's face unloaded: the stage is told so, naming it.
    const VeskRun foot = runVesk("flexible_wall_transient_foot_unloaded", script(upper, runs.str()), files);
    EXPECT_NE(foot.output.find("WARNING: fluid brick 101 has a face whose nodes move with solid elements"),
              std::string::npos)
        << foot.output;

    const VeskRun run = runVesk("flexible_wall_transient", script(all, runs.str()), files);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("carry no solid fluid interface load"), std::string::npos) << run.output;
    const StageResults r(run.resultFile("wall", "modes"));
    ASSERT_TRUE(r.ok()) << run.output;
    ASSERT_EQ(r.steps(), steps + 1);
    const std::vector<double> own = ownTopMotion(ownRod(), P, dt, steps);
    double scale = 0.0;
    for (double u : own) scale = std::max(scale, std::fabs(u));
    // The result file holds single-precision numbers.
    for (int k = 0; k <= steps; ++k) EXPECT_NEAR(r.displacement(top, 0, k), own[k], 1e-6 * scale) << "step " << k;
}

}  // namespace
