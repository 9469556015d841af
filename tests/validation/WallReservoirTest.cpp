// A rigid wall with water behind it. The wall, t = 1 m thick, b = 1 m wide
// and H = 10 m high, is a column of solid bricks whose nodes all move with
// one node in x (held in y and z); a truss spring of k = 1e7 N/m holds it.
// Water of depth H stands against its face x = 0 over a length L = 3 H,
// closed by a rigid end: 8 x 24 fluid bricks, their lengths growing away
// from the wall (the nodes at x = L (i / 24)^2), whose nodes on the wall move with the
// wall in x (the other fluid displacements held, the pressure zero at the
// surface), each brick beside the wall loaded by "add solid fluid
// interface load" on its wall face. A step force F on the wall makes it
// swing about F / k with the period 2 pi sqrt((M + Ma) / k), Ma the water's
// added mass: Westergaard's incompressible series for a rigid wall, the
// force per unit acceleration
//   Ma = sum over n of 2 rho b / (H lambda_n^3) coth(lambda_n L),
//   lambda_n = (2 n - 1) pi / (2 H),
// 0.5429 rho b H^2 = 54.3 t here, while the wall is M = rho_s t b H.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double H = 10.0, L = 3.0 * H, thickness = 1.0, width = 1.0, rhoWater = 1000.0;
constexpr double k = 1e7, F = 1e5;
constexpr int master = 2;  // the wall's node at x = 0, y = 0, z = 0

double westergaardAddedMass() {
    const double pi = std::acos(-1.0);
    double sum = 0.0;
    for (int n = 1; n <= 4000; ++n) {
        const double lambda = (2 * n - 1) * pi / (2 * H);
        sum += 2 * rhoWater * width / (H * std::pow(lambda, 3)) / std::tanh(lambda * L);
    }
    return sum;
}

struct Wall {
    double rhoSolid = 2400.0;
    double dt = 0.005;
    int steps = 400;
    bool interfaceLoads = true;
    int nz = 8;  // bricks over the depth; 3 nz along the water
    bool graded = true;  // fluid nodes at x = L (i / nx)^2, or equally spaced
};

// The fluid nodes' x along the water.
std::vector<double> fluidColumns(const Wall& w) {
    const int nx = 3 * w.nz;
    std::vector<double> x(nx + 1);
    for (int i = 0; i <= nx; ++i) x[i] = w.graded ? L * (i * i) / (nx * nx) : L * i / nx;
    return x;
}

// Solid nodes 1 to 4 (nz + 1): four at each level z_k, x = -t or 0, y = 0 or
// b. Fluid nodes 10001 on: (nx + 1) x 2 at each level.
std::string script(const std::string& name, const Wall& w) {
    const int nz = w.nz, nx = 3 * nz;
    auto solid = [](int i, int j, int kz) { return 1 + i + 2 * j + 4 * kz; };
    auto fluid = [nx](int i, int j, int kz) { return 10001 + i + (nx + 1) * j + (nx + 1) * 2 * kz; };
    const std::vector<double> xs = fluidColumns(w);
    std::ostringstream s;
    s.precision(12);
    s << "model name \"" << name << "\";\nnew loading stage \"push\";\n";
    for (int kz = 0; kz <= nz; ++kz)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                s << "add node No " << solid(i, j, kz) << " at (" << (i - 1) * thickness << "*m, " << j * width
                  << "*m, " << H * kz / nz << "*m) with 3 dofs;\n";
    s << "add material No 1 type linear_elastic_isotropic_3d mass_density = " << w.rhoSolid
      << "*kg/m^3 elastic_modulus = 30*GPa poisson_ratio = 0.0;\n";
    for (int kz = 0; kz < nz; ++kz)
        s << "add element No " << kz + 1 << " type 8NodeBrick with nodes (" << solid(1, 1, kz + 1) << ", "
          << solid(0, 1, kz + 1) << ", " << solid(0, 0, kz + 1) << ", " << solid(1, 0, kz + 1) << ", "
          << solid(1, 1, kz) << ", " << solid(0, 1, kz) << ", " << solid(0, 0, kz) << ", " << solid(1, 0, kz)
          << ") use material No 1;\n";
    for (int n = 1; n <= 4 * (nz + 1); ++n) {
        s << "fix node No " << n << " dofs uy uz;\n";
        if (n != master)
            s << "add constraint equal_dof with master node No " << master << " and slave node No " << n
              << " dof to constrain ux;\n";
    }
    // The spring: a truss of 2 m from an anchor behind the wall, E A / L = k.
    s << "add node No 9000 at (" << -thickness - 1 << "*m, 0*m, 0*m) with 3 dofs;\n"
      << "fix node No 9000 dofs ux uy uz;\n"
      << "add material No 2 type uniaxial_elastic elastic_modulus = " << 2 * k
      << "*Pa viscoelastic_modulus = 0*Pa*s;\n"
      << "add element No 9000 type truss with nodes (9000, " << master
      << ") use material No 2 cross_section = 1*m^2 mass_density = 0*kg/m^3;\n";
    for (int kz = 0; kz <= nz; ++kz)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i <= nx; ++i) {
                const int n = fluid(i, j, kz);
                s << "add node No " << n << " at (" << xs[i] << "*m, " << j * width << "*m, " << H * kz / nz
                  << "*m) with 4 dofs;\n";
                if (i == 0)
                    s << "fix node No " << n << " dofs uy uz;\nadd constraint equal_dof with master node No "
                      << master << " and slave node No " << n << " dof to constrain ux;\n";
                else
                    s << "fix node No " << n << " dofs ux uy uz;\n";
                if (kz == nz) s << "fix node No " << n << " dofs p;\n";
            }
    int e = 101;
    for (int kz = 0; kz < nz; ++kz)
        for (int i = 0; i < nx; ++i, ++e) {
            s << "add element No " << e << " type 8NodeBrick_fluid_incompressible_up with nodes ("
              << fluid(i + 1, 1, kz + 1) << ", " << fluid(i, 1, kz + 1) << ", " << fluid(i, 0, kz + 1) << ", "
              << fluid(i + 1, 0, kz + 1) << ", " << fluid(i + 1, 1, kz) << ", " << fluid(i, 1, kz) << ", "
              << fluid(i, 0, kz) << ", " << fluid(i + 1, 0, kz)
              << ") rho_w = 1000*kg/m^3 rho_a = 1.2*kg/m^3 alpha = 1;\n";
            if (i == 0 && w.interfaceLoads)
                s << "add solid fluid interface load No " << e << " to element No " << e << " with nodes ("
                  << fluid(0, 0, kz) << ", " << fluid(0, 1, kz) << ", " << fluid(0, 1, kz + 1) << ", "
                  << fluid(0, 0, kz + 1) << ");\n";
        }
    s << "add load No 1 to node No " << master << " type path_series Fx = " << F << "*N time_step = " << w.dt
      << "*s series_file = \"ones.txt\";\n"
      << "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-4 maximum_iterations = 20;\n"
      << "define algorithm Newton;\ndefine solver UMFPack;\n"
      << "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
      << "simulate " << w.steps << " steps using transient algorithm time_step = " << w.dt << "*s;\nbye;\n";
    return s.str();
}

struct Swing {
    VeskRun run;
    double period = NAN;  // mean time between up-crossings of F / k
    double largest = 0.0; // largest displacement
};

// The wall's swing about `centre`: its period and its largest displacement
// beyond where it started.
void measureSwing(const StageResults& r, double centre, Swing& answer) {
    std::vector<double> crossings;
    const double start = r.displacement(master, 0, 0);
    for (int step = 0; step + 1 < r.steps(); ++step) {
        const double y0 = r.displacement(master, 0, step) - centre, y1 = r.displacement(master, 0, step + 1) - centre;
        answer.largest = std::max(answer.largest, r.displacement(master, 0, step + 1) - start);
        if (y0 < 0 && y1 >= 0) {
            const double t0 = r.times()[step], t1 = r.times()[step + 1];
            crossings.push_back(t0 - y0 * (t1 - t0) / (y1 - y0));
        }
    }
    if (crossings.size() > 1) answer.period = (crossings.back() - crossings.front()) / (crossings.size() - 1);
}

Swing swing(const std::string& name, const Wall& w) {
    Swing answer;
    std::string ones;
    for (int i = 0; i < w.steps + 5; ++i) ones += "1\n";
    answer.run = runVesk(name, script(name, w), {{"ones.txt", ones}});
    const StageResults r(answer.run.resultFile(name, "push"));
    if (r.ok()) measureSwing(r, F / k, answer);
    return answer;
}

// The period the average-acceleration rule gives a mass on a spring of
// natural period T: w dt becomes 2 atan(w dt / 2).
double newmarkPeriod(double T, double dt) {
    const double pi = std::acos(-1.0), omega = 2 * pi / T;
    return 2 * pi * dt / (2 * std::atan(omega * dt / 2));
}

TEST(WallReservoir, WaterHeavierThanTheWallSwingsWithItsAddedMassInAFewIterations) {
    const double Ma = westergaardAddedMass();
    EXPECT_NEAR(Ma / (rhoWater * width * H * H), 0.5429, 1e-4);
    struct Case {
        const char* name;
        Wall wall;
    };
    // A wall of 24 t under 54.3 t of water, and one of 240 t.
    const Case cases[] = {{"wall_light", Wall{}}, {"wall_heavy", Wall{24000.0, 0.01, 250, true, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Swing s = swing(c.name, c.wall);
        ASSERT_EQ(s.run.status, 0) << s.run.output.substr(s.run.output.size() > 4000 ? s.run.output.size() - 4000 : 0);
        const double M = c.wall.rhoSolid * thickness * width * H;
        const double T = newmarkPeriod(2 * std::acos(-1.0) * std::sqrt((M + Ma) / k), c.wall.dt);
        EXPECT_NEAR(s.period, T, 0.005 * T);
        // Undamped: the swing reaches twice the static displacement.
        EXPECT_NEAR(s.largest, 2 * F / k, 0.01 * 2 * F / k);
        // The interface's added mass is in the tangent: Newton's iterations
        // end in one or two a step (a tangent without it diverged for the
        // light wall and took about 11 a step for the heavy one).
        const std::vector<int> iterations = iterationsPerStep(s.run.output);
        ASSERT_EQ(static_cast<int>(iterations.size()), c.wall.steps);
        EXPECT_LE(*std::max_element(iterations.begin(), iterations.end()), 2);
    }
}

std::string readSource(const std::string& relative) {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number printed after `name = ` in the output, or NaN.
double printed(const std::string& output, const std::string& name) {
    const auto at = output.find(name + " = ");
    return at == std::string::npos ? NAN : std::atof(output.c_str() + at + name.size() + 3);
}

// The guide's example, examples/wall_and_reservoir.zuv: the wall above (24
// t) under 6 x 18 bricks of water graded towards it, after a static stage of
// the water's weight, pushed by F in a stage of 150 steps of 0.01 s.
TEST(WallReservoir, TheGuidesExampleSwingsWithWestergaardsAddedMass) {
    const std::string example = readSource("examples/wall_and_reservoir.zuv");
    const std::string push = readSource("examples/wall_and_reservoir_push.txt");
    const std::string path = "\"examples/wall_and_reservoir_push.txt\"";
    const auto at = example.find(path);
    ASSERT_NE(at, std::string::npos);
    const std::string script = example.substr(0, at) + "\"push.txt\"" + example.substr(at + path.size());
    const VeskRun run = runVesk("wall_and_reservoir_example", script, {{"push.txt", push}});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;

    // The water's weight: the hydrostatic force rho g H^2 b / 2 moves the
    // wall against its spring, and the base pressure is rho g H.
    const double g = 9.81, hydrostatic = rhoWater * g * H * H * width / 2;
    const StageResults gravity(run.resultFile("wall_and_reservoir", "gravity"));
    ASSERT_TRUE(gravity.ok());
    const double u0 = gravity.displacement(master, 0);
    EXPECT_NEAR(u0, -hydrostatic / k, 1e-6);
    EXPECT_NEAR(gravity.displacement(10001, 3), rhoWater * g * H, 1.0);

    // What the script prints is the series and the period it gives.
    const double Ma = westergaardAddedMass(), M = 2400.0 * thickness * width * H, dt = 0.01;
    const double pi = std::acos(-1.0), T = 2 * pi * std::sqrt((M + Ma) / k);
    EXPECT_NEAR(printed(run.output, "added_mass"), Ma, 1.0);
    EXPECT_NEAR(printed(run.output, "swing_period"), T, 1e-4);

    // The push: a swing of 2 F / k about u0 + F / k. The added mass from the
    // period, the average-acceleration rule's lengthening taken out (w dt /
    // 2 = tan(pi dt / T)), is the series' within the mesh's error, 54.3 t:
    // the ties without the interface loads gave 8.5 t on a coarser mesh and
    // less on finer ones.
    const StageResults r(run.resultFile("wall_and_reservoir", "push"));
    ASSERT_TRUE(r.ok());
    Swing s;
    measureSwing(r, u0 + F / k, s);
    ASSERT_TRUE(std::isfinite(s.period));
    const double omega = 2 / dt * std::tan(pi * dt / s.period);
    const double addedMass = k / (omega * omega) - M;
    EXPECT_NEAR(addedMass, Ma, 0.025 * Ma) << "period " << s.period << " s";
    EXPECT_NEAR(s.largest, 2 * F / k, 0.02 * 2 * F / k);
}

// The added mass the same fluid mesh gives a rigid wall: the Galerkin
// pressure of bilinear elements on the wall's (x, z) section (the bricks'
// pressure does not vary across their width), zero at the surface, under
// the flux rho a of a unit acceleration through the wall, and its resultant
// b int p dz on the wall. Computed here, apart from the program.
double sameMeshAddedMass(const std::vector<double>& xs, int nz) {
    const int nx = static_cast<int>(xs.size()) - 1, n = (nx + 1) * nz;  // the surface row is held
    auto id = [nx](int i, int kz) { return i + (nx + 1) * kz; };
    std::vector<double> K(static_cast<std::size_t>(n) * n, 0.0), f(n, 0.0);
    const double hz = H / nz;
    const double Kx[4][4] = {{2, -2, -1, 1}, {-2, 2, 1, -1}, {-1, 1, 2, -2}, {1, -1, -2, 2}};
    const double Kz[4][4] = {{2, 1, -1, -2}, {1, 2, -2, -1}, {-1, -2, 2, 1}, {-2, -1, 1, 2}};
    for (int kz = 0; kz < nz; ++kz) {
        for (int i = 0; i < nx; ++i) {
            const double hx = xs[i + 1] - xs[i];
            const int nodes[4] = {id(i, kz), id(i + 1, kz), id(i + 1, kz + 1), id(i, kz + 1)};
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    if (nodes[a] < n && nodes[b] < n)
                        K[static_cast<std::size_t>(nodes[a]) * n + nodes[b]] +=
                            hz / (6 * hx) * Kx[a][b] + hx / (6 * hz) * Kz[a][b];
        }
        for (int kk : {kz, kz + 1})
            if (id(0, kk) < n) f[id(0, kk)] += rhoWater * hz / 2;
    }
    std::vector<double> p = f;
    for (int c = 0; c < n; ++c)  // symmetric positive definite: no pivoting
        for (int r = c + 1; r < n; ++r) {
            const double m = K[static_cast<std::size_t>(r) * n + c] / K[static_cast<std::size_t>(c) * n + c];
            if (m == 0.0) continue;
            for (int j = c; j < n; ++j) K[static_cast<std::size_t>(r) * n + j] -= m * K[static_cast<std::size_t>(c) * n + j];
            p[r] -= m * p[c];
        }
    for (int r = n - 1; r >= 0; --r) {
        for (int j = r + 1; j < n; ++j) p[r] -= K[static_cast<std::size_t>(r) * n + j] * p[j];
        p[r] /= K[static_cast<std::size_t>(r) * n + r];
    }
    double resultant = 0.0;
    for (int i = 0; i < n; ++i) resultant += f[i] * p[i] / rhoWater;
    return resultant * width;
}

// A wall tied to its water takes the pressure the water makes on it, so it
// swings with the added mass of the same fluid mesh, and every step the
// wall's motion follows the pressures written for its face: with a_n = (F -
// k u_n - R_n) / M, R_n = b int p dz at the wall, the average-acceleration
// rule gives u_{n+1} - 2 u_n + u_{n-1} = dt^2 (a_{n+1} + 2 a_n + a_{n-1}) / 4.
// The brick rows beside the wall, passed through the ties in place of the
// face's pressure, gave 52.1 t on the 4 x 12 bricks where the mesh gives
// 52.9 t (1.4% short; 2.0% on 8 x 24 such bricks, 0.14% on the 8 x 24
// graded ones, whose bricks at the wall are thin).
TEST(WallReservoir, TiedWallTakesThePressureItsWaterMakesOnIt) {
    struct Case {
        const char* name;
        Wall wall;
    };
    const Case cases[] = {{"tied_equal", Wall{2400.0, 0.005, 400, true, 4, false}},
                          {"tied_graded", Wall{2400.0, 0.005, 400, true, 8, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Wall& w = c.wall;
        const double Ma = sameMeshAddedMass(fluidColumns(w), w.nz), M = w.rhoSolid * thickness * width * H;
        // The series bounds the mesh's added mass from above, near it.
        EXPECT_LT(Ma, westergaardAddedMass());
        EXPECT_GT(Ma, 0.96 * westergaardAddedMass());
        const Swing s = swing(c.name, w);
        ASSERT_EQ(s.run.status, 0) << s.run.output.substr(s.run.output.size() > 4000 ? s.run.output.size() - 4000 : 0);
        ASSERT_TRUE(std::isfinite(s.period));
        const double pi = std::acos(-1.0), omega = 2 / w.dt * std::tan(pi * w.dt / s.period);
        EXPECT_NEAR(k / (omega * omega) - M, Ma, 0.001 * Ma) << "period " << s.period << " s";

        const StageResults r(s.run.resultFile(c.name, "push"));
        ASSERT_TRUE(r.ok());
        const int nx = 3 * w.nz;
        auto accel = [&](int step) {
            double R = 0.0;
            for (int kz = 0; kz <= w.nz; ++kz)
                R += r.displacement(10001 + (nx + 1) * 2 * kz, 3, step) * H / w.nz * (kz == 0 || kz == w.nz ? 0.5 : 1.0);
            return (F - k * r.displacement(master, 0, step) - R * width) / M;
        };
        double worst = 0.0, largest = 0.0;
        for (int n = 2; n + 1 < r.steps(); ++n) {
            const double lhs = r.displacement(master, 0, n + 1) - 2 * r.displacement(master, 0, n) +
                               r.displacement(master, 0, n - 1);
            const double rhs = w.dt * w.dt / 4 * (accel(n + 1) + 2 * accel(n) + accel(n - 1));
            worst = std::max(worst, std::abs(lhs - rhs));
            largest = std::max(largest, std::abs(lhs));
        }
        EXPECT_LT(worst, 1e-3 * largest);
    }
}

}  // namespace

// The guide's example pushed thirty times harder (3000 kN for 0.5 s): the
// wall swings away from its water and back, and the water behind it goes
// into tension (below -200 kPa) for part of the run though its pressures end
// at zero and above. The run warns of it once, naming the first step whose
// pressures fell below zero and the lowest pressure, its node and its time,
// as the result file holds them step by step.
TEST(WallReservoir, WaterInTensionDuringARunIsWarnedOnceWithItsFirstTimeAndLowestPressure) {
    std::string example = readSource("examples/wall_and_reservoir.zuv");
    const std::string push = readSource("examples/wall_and_reservoir_push.txt");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"examples/wall_and_reservoir_push.txt\"",
                                                                     "\"push.txt\""},
                                   {"Fx = 100*kN", "Fx = 3000*kN"},
                                   {"simulate 150 steps using transient", "simulate 50 steps using transient"}}) {
        const auto at = example.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        example.replace(at, from.size(), to);
    }
    const VeskRun run = runVesk("wall_and_reservoir_tension", example, {{"push.txt", push}});
    ASSERT_EQ(run.status, 0) << run.output;

    // The pressures written at every step: the fourth DOF of the water's nodes.
    const StageResults r(run.resultFile("wall_and_reservoir", "push"));
    ASSERT_TRUE(r.ok());
    std::vector<int> water;
    for (int kz = 0; kz <= 6; ++kz)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i <= 18; ++i) water.push_back(10001 + i + 19 * j + 38 * kz);
    double first = NAN, lowest = 0.0, lowestTime = NAN, endLowest = 0.0;
    int lowestNode = -1;
    for (int step = 0; step < r.steps(); ++step) {
        // Below zero beyond the round-off of the step's largest pressure.
        double largest = 0.0, stepLowest = 0.0;
        for (int node : water) {
            const double p = r.displacement(node, 3, step);
            largest = std::max(largest, std::fabs(p));
            stepLowest = std::min(stepLowest, p);
            if (p < lowest) {
                lowest = p;
                lowestNode = node;
                lowestTime = r.times()[step];
            }
        }
        if (std::isnan(first) && stepLowest < -1e-6 * largest) first = r.times()[step];
        if (step + 1 == r.steps()) endLowest = stepLowest;
    }
    ASSERT_LT(lowest, -1e5) << "the push must put the water into tension";
    ASSERT_GE(endLowest, 0.0) << "and its pressures must end at zero or above";

    const std::string warning = "WARNING: the fluid pressures fell below zero during this run, though they end it at "
                                "zero or above: first at t = ";
    const auto at = run.output.find(warning);
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(warning, at + 1), std::string::npos) << "warned once";
    EXPECT_EQ(run.output.find("the fluid pressures end this stage below zero"), std::string::npos);
    double toldFirst = 0.0, toldLowest = 0.0, toldTime = 0.0;
    int toldNode = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at + warning.size(), "%lf s; the lowest, %lf Pa, at node %d at t = %lf",
                          &toldFirst, &toldLowest, &toldNode, &toldTime),
              4)
        << run.output.substr(at, 300);
    EXPECT_NEAR(toldFirst, first, 1e-6);
    // The warning gives six digits, the file single-precision floats.
    EXPECT_NEAR(toldLowest, lowest, 1e-5 * std::fabs(lowest));
    EXPECT_NEAR(toldTime, lowestTime, 1e-6);
    // The pressure does not vary across the slice: the node told is the
    // lowest one or its neighbour across the width, at the same pressure.
    int lowestStep = 0;
    while (lowestStep + 1 < r.steps() && std::fabs(r.times()[lowestStep] - lowestTime) > 1e-9) ++lowestStep;
    EXPECT_TRUE(toldNode == lowestNode || toldNode == lowestNode + 19 || toldNode == lowestNode - 19) << toldNode;
    EXPECT_NEAR(r.displacement(toldNode, 3, lowestStep), lowest, 1e-6 * std::fabs(lowest));
}
