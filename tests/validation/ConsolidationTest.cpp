// One-dimensional consolidation: a saturated column of u-p bricks (eight-,
// twenty- or twenty-seven-node), held laterally, standing on an impervious
// rigid base and drained at its top, takes a sudden load on its top at time
// 0, at its whole size from the start (and, beside it, the same load ramped
// over the first step). Terzaghi's theory gives the excess pore pressure at
// depth d below the drained top and time t as
//   p(d, t) = sum over m of 2 p0 / M sin(M d / H) exp(-M^2 T),
//   M = (2 m + 1) pi / 2,  T = c_v t / H^2,
// from the pressure p0 of the column's first, undrained response. With k the
// permeability as a velocity over the fluid's unit weight (the element's k),
// E_oed the constrained modulus of the skeleton, alpha Biot's coefficient and
// the storage coefficient of compressible grains and fluid
//   S = (alpha - n) / K_s + n / K_f,
// the skeleton carries q - alpha p, and Biot's fluid balance
//   alpha d(eps_v)/dt + S dp/dt = k d2p/dz2
// (eps_v the volumetric strain) gives c_v = k / (S + alpha^2 / E_oed) and
// p0 = alpha q / (alpha^2 + S E_oed), for the u-p and the u-p-U bricks alike.
// With incompressible grains and fluid and alpha = 1 they are c_v = k E_oed
// and p0 = q: no volume change at first, so the pore pressure takes the whole
// load and the top does not settle. The
// settlement is (q H - alpha int p dz) / E_oed: from (q - alpha p0) H / E_oed
// at first to the drained q H / E_oed, following the degree of consolidation.
//
// The run is a transient analysis whose time steps are long against the
// column's wave periods (about 0.5 s for the first column, steps of 2 s), with
// Newmark's gamma = 0.6, which damps what the sudden load sets vibrating; the
// densities are real. The load is nodal forces on the solid at the top's
// nodes, q times each node's share of the face, the same for both kinds of
// brick (at the drained top the water takes none of it), or the face
// statement on the top brick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "BrickBlock.h"

#include "StageResults.h"
#include "VeskRun.h"

namespace {

// The nodes of a level of a one-cell-wide column.
std::vector<int> nodesOfLevel(const BrickBlock& block, int level) {
    std::vector<int> nodes;
    for (int j = 0; j <= block.step(); ++j)
        for (int i = 0; i <= block.step(); ++i)
            if (block.exists(i, j, level)) nodes.push_back(block.node(i, j, level));
    return nodes;
}

// The skeleton and the pores of a column: the constants of its material
// and its bricks.
struct Soil {
    double E = 10.0e6, nu = 0.3;
    double n = 0.4, alpha = 1.0;
    double K_s = 1e20, K_f = 1e20;  // Pa: grains and fluid all but incompressible
    double k = 1.0e-8;              // m^3 s / kg
    bool upU = false;               // u-p-U bricks, else u-p
};

struct Column {
    static constexpr double H = 10.0;       // height, m
    int layers = 20;                        // bricks of H / layers (0.5 m)
    static constexpr double q = 100.0e3;    // load on the top, Pa (on 1 m^2)
    Soil soil;
    double dt = 2.0;                        // s
    int steps = 200;

    explicit Column(int nodesPerBrick = 8, Soil soil = {}, double dt = 2.0, int steps = 200, int layers = 20)
        : layers(layers), soil(soil), dt(dt), steps(steps), block(1, 1, layers, 1.0, 1.0, H, nodesPerBrick) {}
    BrickBlock block;

    // How the top is loaded: nodal forces put on at once (the series of
    // sudden.txt); the face statement on the top brick in a transient stage
    // "ramp" of rampTime, where its factor is the time, then held by the
    // stage "consolidation" that follows; or the face statement in one
    // static step of the stage "consolidation".
    enum class Load { SuddenNodal, RampedFace, StaticFace };
    Load load = Load::SuddenNodal;
    // How the base is held besides its solid's uz: the water's displacement
    // across it (Uz of u-p-U bricks) held with it, or left free; the pore
    // pressure held at 0 there, or left free.
    bool baseFluidHeld = true;
    bool basePressureHeld = false;
    // A u-p brick drains where its pore pressure is held, a u-p-U brick where
    // the water's displacement across the face is free: through the base as
    // well as the top, the path of the water is half the column.
    bool drainsAtBase() const { return soil.upU ? !baseFluidHeld : basePressureHeld; }
    double drainagePath() const { return drainsAtBase() ? H / 2 : H; }
    // Whether the result file holds the support reactions.
    bool reactions = false;
    static constexpr double rampTime = 1.0;  // s, ten steps of 0.1 s
    // The time since the load began at time t of the stage "consolidation".
    double sinceLoad(double t) const { return load == Load::RampedFace ? t + rampTime : t; }
    // What is left at time t (since the load began) of the undrained start
    // of Terzaghi's mode m of decay rate lambda: exp(-lambda t) under a
    // sudden load; under a load ramped over t0 the mode grows as the load
    // does and decays meanwhile, (1 - exp(-lambda t0)) / (lambda t0) of it
    // left at t0, which then decays as exp(-lambda (t - t0)).
    double modeLeft(double lambda, double t) const {
        if (load != Load::RampedFace) return std::exp(-lambda * t);
        return -std::expm1(-lambda * rampTime) / (lambda * rampTime) * std::exp(-lambda * (t - rampTime));
    }

    double oedometricModulus() const {
        return soil.E * (1.0 - soil.nu) / ((1.0 + soil.nu) * (1.0 - 2.0 * soil.nu));
    }
    double storage() const { return (soil.alpha - soil.n) / soil.K_s + soil.n / soil.K_f; }
    double cv() const { return soil.k / (storage() + soil.alpha * soil.alpha / oedometricModulus()); }
    double undrainedPressure() const {
        return soil.alpha * q / (soil.alpha * soil.alpha + storage() * oedometricModulus());
    }
    double drainedSettlement() const { return q * H / oedometricModulus(); }
    // The top's settlement at time t.
    double settlement(double t) const {
        return drainedSettlement() - soil.alpha * undrainedPressure() * H / oedometricModulus() * (1.0 - degree(t));
    }
    // The grid levels of the brick faces (0 at the base) and their depth.
    int top() const { return block.step() * layers; }
    int levelOfFace(int face) const { return block.step() * face; }
    double depth(int level) const { return H - H * level / top(); }
    // The nodes of a level, and the one at its corner (0, 0).
    std::vector<int> nodesAt(int level) const { return nodesOfLevel(block, level); }
    int corner(int level) const { return block.node(0, 0, level); }

    // Degree of consolidation of the settlement: 1 - sum of 2 / M^2 exp(-M^2 T),
    // T = c_v t / Hd^2 of the drainage path Hd.
    double degree(double t) const {
        const double Hd = drainagePath();
        double U = 1.0;
        for (int m = 0; m < 2000; ++m) {
            const double M = (2 * m + 1) * M_PI / 2.0;
            U -= 2.0 / (M * M) * modeLeft(M * M * cv() / (Hd * Hd), t);
        }
        return U;
    }

    // At depth d below the top; drained at the base too, the series over the
    // path Hd = H / 2 is symmetric about mid-height (sin(M (H - d) / Hd) =
    // sin(M d / Hd) for the odd multiples M of pi / 2).
    double terzaghi(double d, double t) const {
        const double Hd = drainagePath();
        double p = 0.0;
        for (int m = 0; m < 200; ++m) {
            const double M = (2 * m + 1) * M_PI / 2.0;
            p += 2.0 * undrainedPressure() / M * std::sin(M * d / Hd) * modeLeft(M * M * cv() / (Hd * Hd), t);
        }
        return p;
    }

    // The model, its supports and loads, and one run of `count` steps (all
    // of them by default).
    std::string script(int count = 0) const {
        std::ostringstream s;
        s << "model name \"column\";\n"
          << (load == Load::RampedFace ? "new loading stage \"ramp\";\n" : "new loading stage \"consolidation\";\n")
          << "add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = "
          << exact(soil.E) << "*Pa poisson_ratio = " << exact(soil.nu) << ";\n";
        block.writeNodes(s, soil.upU ? 7 : 4);
        std::ostringstream constants;
        constants << " porosity = " << exact(soil.n) << " alpha = " << exact(soil.alpha)
                  << " rho_s = 2600*kg/m^3 rho_f = 1000*kg/m^3"
                  << " k_x = " << exact(soil.k) << "*m^3*s/kg k_y = " << exact(soil.k) << "*m^3*s/kg k_z = "
                  << exact(soil.k) << "*m^3*s/kg"
                  << " K_s = " << exact(soil.K_s) << "*Pa K_f = " << exact(soil.K_f) << "*Pa";
        block.writeBricks(s, 1, soil.upU ? "_upU" : "_up", constants.str());
        // Held laterally, the solid (and the fluid) on the base, drained at the top.
        for (int level = 0; level <= top(); ++level)
            for (const int node : nodesAt(level))
                s << "fix node number " << node << " dofs ux uy" << (soil.upU ? " Ux Uy" : "")
                  << (level == 0 ? (soil.upU && baseFluidHeld ? " uz Uz" : " uz") : "")
                  << (level == top() || (level == 0 && basePressureHeld) ? " p" : "") << ";\n";
        if (load != Load::SuddenNodal) {
            // The top brick's top face: its nodes (4, 8 or 9) in the block's order.
            s << "add load number 1 to element number " << block.brickCount() << " type surface at nodes (";
            const std::vector<int> face = nodesAt(top());
            for (size_t a = 0; a < face.size(); ++a) s << (a ? ", " : "") << face[a];
            s << ") with magnitude " << exact(-q) << "*Pa;\n";
        }
        if (load == Load::StaticFace) {
            s << "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-4 maximum_iterations = 10;\n"
                 "define algorithm Newton;\n"
                 "define solver UMFPack;\n"
                 "define load factor increment 1;\n"
                 "simulate 1 steps using static algorithm;\n";
            return s.str();
        }
        if (load == Load::RampedFace) {
            Column ramp = *this;
            ramp.dt = rampTime / 10;
            s << ramp.run(10) << "new loading stage \"consolidation\";\n";
        }
        int number = 1;
        if (load == Load::SuddenNodal)
            for (int j = 0; j <= block.step(); ++j)
                for (int i = 0; i <= block.step(); ++i)
                    if (block.exists(i, j, top()))
                        s << "add load number " << number++ << " to node number " << block.node(i, j, top())
                          << " type path_time_series Fz = " << exact(-q * block.cellFaceShare(i, j))
                          << "*N series_file = \"sudden.txt\";\n";
        if (reactions) s << "output support reactions;\n";
        s << run(count > 0 ? count : steps);
        return s.str();
    }
    // The scheme, and whether the run takes steps of its own size (between
    // dt / 4 and dt, aiming at three iterations: this linear column keeps dt).
    std::string integrator = "Newmark with gamma = 0.6 beta = 0.3026";
    bool variableSteps = false;
    std::string run(int count) const {
        std::ostringstream s;
        s << "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-4 maximum_iterations = 10;\n"
             "define algorithm Newton;\n"
             "define solver UMFPack;\n"
             "define dynamic integrator "
          << integrator << ";\nsimulate " << count << " steps using " << (variableSteps ? "variable " : "")
          << "transient algorithm time_step = " << exact(dt) << "*s";
        if (variableSteps)
            s << " minimum_time_step = " << exact(dt / 4) << "*s maximum_time_step = " << exact(dt)
              << "*s number_of_iterations = 3";
        s << ";\n";
        return s.str();
    }
};

// The step whose output is at time t; -1 after a failed expectation.
int stepAt(const StageResults& r, double t) {
    for (int s = 0; s < r.steps(); ++s)
        if (std::fabs(r.times()[s] - t) < 1e-6 * t) return s;
    ADD_FAILURE() << "no output at time " << t;
    return -1;
}

// The largest gap, over the time factors 0.05 to 0.5 and the nodes of every
// other brick face, between the column's pore pressure and Terzaghi's, as a
// fraction of the undrained pressure. -1 after a failed expectation.
double terzaghiGap(const Column& column, const StageResults& r) {
    double worst = 0.0;
    for (const double T : {0.05, 0.1, 0.2, 0.5}) {
        const double t = std::round(T * Column::H * Column::H / column.cv() / column.dt) * column.dt;
        const int step = stepAt(r, t);
        if (step < 0) return -1.0;
        for (int face = 0; face <= column.layers; face += 2) {
            const int level = column.levelOfFace(face);
            const double expected = column.terzaghi(column.depth(level), t);
            for (const int node : column.nodesAt(level))
                worst = std::max(worst, std::fabs(r.displacement(node, 3, step) - expected) / column.undrainedPressure());
        }
    }
    return worst;
}

// The load put on at once: its whole size from t = 0 on, as Terzaghi's
// problem poses it. The water takes it undrained at once: the stage starts
// through its first step's tangent, in which the column's undrained
// compression is far stiffer than a step of seconds resolves.
const InputFile suddenLoad{"sudden.txt", "0 1\n1e9 1\n"};

// The same load ramped over the first step: nothing at the start, the whole
// of it from the end of the first step on.
InputFile rampedLoad(double firstStep)
{
    return {"sudden.txt", "0 0\n" + exact(firstStep) + " 1\n1e9 1\n"};
}

}  // namespace

TEST(Consolidation, PorePressureFollowsTerzaghi)
{
    const Column column;
    for (const bool ramped : {false, true}) {
        SCOPED_TRACE(ramped ? "the load ramped over the first step" : "the load at its whole size from t = 0");
        const VeskRun run = runVesk(ramped ? "consolidation_terzaghi_ramped" : "consolidation_terzaghi",
                                    column.script() + "bye;\n", {ramped ? rampedLoad(column.dt) : suddenLoad});
        ASSERT_EQ(run.status, 0) << run.output;
        // The coupled system is unsymmetric: the sparse solver factorises it by LU.
        EXPECT_NE(run.output.find("Sparse solver: LU (UMFPACK"), std::string::npos) << run.output;
        const StageResults r(run.resultFile("column", "consolidation"));
        ASSERT_TRUE(r.ok()) << run.output;
        using C = Column;

        // Undrained start: after the first step the pressure below the top's
        // drained layer (depth sqrt(c_v t) = 0.5 m) is the load, and the top has
        // settled only by what the first step drained: between nothing and the
        // degree of consolidation at T = 0.003 (6 %; one step of 2 s resolves the
        // drainage of its own first seconds only roughly).
        const int first = stepAt(r, column.dt);
        ASSERT_GE(first, 0);
        for (int level = 0; level <= column.layers - 6; ++level)
            EXPECT_NEAR(r.displacement(column.corner(level), 3, first), C::q, 0.01 * C::q) << "depth " << column.depth(level);
        const double drainedSettlement = column.drainedSettlement();
        const double firstSettlement = -r.displacement(column.corner(column.top()), 2, first);
        EXPECT_GT(firstSettlement, 0.0);
        EXPECT_LT(firstSettlement, column.degree(column.dt) * drainedSettlement);

        // Consolidation: at time factors 0.05 to 0.5 the pressure at every depth
        // follows the series within 2 % of the load. The time steps (first-order
        // accurate with gamma = 0.6) and the bricks' linear pressure over 0.5 m
        // leave up to 0.7 % (at T = 0.05, where the pressure falls from q to 0
        // over the top four bricks); a wrong coupling or permeability term is off
        // by tens of percent.
        EXPECT_LT(terzaghiGap(column, r), 0.02);

        // Towards the drained end (T = 0.54 at the last step) the settlement
        // follows its degree of consolidation.
        EXPECT_NEAR(-r.displacement(column.corner(column.top()), 2, -1),
                    column.degree(column.steps * column.dt) * drainedSettlement, 0.02 * drainedSettlement);
    }
}

// The same column of twenty- and of twenty-seven-node u-p bricks (the same
// 20 layers, quadratic displacement and pressure in each) meets Terzaghi's
// solution at least as closely as the eight-node column, whose linear
// pressure over a brick is the larger error at early times; the settlement
// follows the degree of consolidation likewise.
TEST(Consolidation, HigherNodeSetsMeetTerzaghiAtLeastAsClosely)
{
    double gap[3] = {};
    const int sets[3] = {8, 20, 27};
    for (int n = 0; n < 3; ++n) {
        const Column column(sets[n]);
        const VeskRun run =
            runVesk("consolidation_" + std::to_string(sets[n]), column.script() + "bye;\n", {suddenLoad});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("column", "consolidation"));
        ASSERT_TRUE(r.ok()) << run.output;
        gap[n] = terzaghiGap(column, r);
        const double drained = column.drainedSettlement();
        EXPECT_NEAR(-r.displacement(column.corner(column.top()), 2, -1),
                    column.degree(column.steps * column.dt) * drained, 0.02 * drained)
            << sets[n] << "-node bricks";
    }
    EXPECT_LT(gap[0], 0.02);
    EXPECT_LE(gap[1], gap[0]) << "20-node gap " << gap[1] << ", 8-node gap " << gap[0];
    EXPECT_LE(gap[2], gap[0]) << "27-node gap " << gap[2] << ", 8-node gap " << gap[0];
    std::cout << "Terzaghi gaps (fraction of the load): 8-node " << gap[0] << ", 20-node " << gap[1]
              << ", 27-node " << gap[2] << "\n";
}

// Compressible grains and fluid and alpha below 1: a stiff porous rock
// (E_oed = 12 GPa, n = 0.2, alpha = 0.7; quartz grains, K_s = 36 GPa, and
// water, K_f = 2.2 GPa: S E_oed = 1.26). The storage coefficient and alpha
// set both the undrained pressure and the coefficient of consolidation, by
// Biot's theory p0 = 0.401 q and c_v = k E_oed / 1.75 (with S left out p0
// would be q / alpha = 1.43 q; with the grains' term (alpha - n) / K_s left
// out 0.443 q; with the pore volume changing by the skeleton's whole volume
// change instead of alpha times it, 0.511 q and k E_oed / 1.96). The steps,
// 50 s, are long against the wave periods (0.015 s) and give T = 0.003 a
// step, as in the columns above.
TEST(Consolidation, CompressibleGrainsAndFluidAndAlphaBelowOneSetPressureAndPace)
{
    const double dt = 50.0;
    const int steps = 175;
    for (const bool upU : {true, false}) {
        SCOPED_TRACE(upU ? "u-p-U bricks" : "u-p bricks");
        const Soil rock{.E = 10.0e9, .nu = 0.25, .n = 0.2, .alpha = 0.7, .K_s = 3.6e10, .K_f = 2.2e9, .k = 1.0e-12,
                        .upU = upU};
        const Column column(8, rock, dt, steps);
        const VeskRun run = runVesk(std::string("consolidation_compressible_") + (upU ? "upU" : "up"),
                                    column.script() + "bye;\n", {suddenLoad});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("column", "consolidation"));
        ASSERT_TRUE(r.ok()) << run.output;
        using C = Column;
        const double p0 = column.undrainedPressure();
        EXPECT_NEAR(p0 / C::q, 0.401, 0.001);  // the figure of the comment above

        // Undrained start: below the drained layer of the first step the
        // pressure is p0 (from 5 m down: above, the bricks' pressures still
        // alternate from node to node about the steep drained layer, by up to
        // 1.5 % of p0 at 3 m in the u-p-U column); the top has settled by
        // what the skeleton takes at once, (q - alpha p0) H / E_oed, and by
        // what the first step drained.
        const int first = stepAt(r, dt);
        ASSERT_GE(first, 0);
        for (int level = 0; level <= column.layers - 10; ++level)
            EXPECT_NEAR(r.displacement(column.corner(level), 3, first), p0, 0.01 * p0)
                << "depth " << column.depth(level);
        const double atOnce = column.settlement(0.0);
        const double firstSettlement = -r.displacement(column.corner(column.top()), 2, first);
        EXPECT_GT(firstSettlement, 0.99 * atOnce);
        EXPECT_LT(firstSettlement, column.settlement(dt));

        // Consolidation at the pace of c_v: the pressure within 2 % of p0 at
        // every depth for T = 0.05 to 0.5 (a c_v off by 12 %, that of a pore
        // volume changing by the skeleton's whole volume change, moves it by
        // 4 to 5 % of p0 at T = 0.2 and 0.5).
        const double gap = terzaghiGap(column, r);
        EXPECT_LT(gap, 0.02);
        std::cout << (upU ? "u-p-U" : "u-p") << " column: Terzaghi gap " << gap << " of p0\n";

        // The settlement between its undrained and drained values follows
        // the degree of consolidation (U = 0.82 and 0.78 at the last step).
        const double last = -r.displacement(column.corner(column.top()), 2, -1);
        const double consolidating = column.drainedSettlement() - atOnce;
        EXPECT_NEAR((last - atOnce) / consolidating, column.degree(steps * dt), 0.02);
    }
}

// Eight-node u-p bricks carry the pore pressure at their nodes with the
// displacements' shape functions. Under a sudden load, at times too short for
// the water to drain more than a fraction of the top brick, the pressure they
// give oscillates from node to node about the load below the drained top,
// and the shorter the step the larger the swing; a first step of at least
// h^2 / (6 c_v) (0.31 s for these 0.5 m bricks) gives a profile that rises
// with depth to the load, as Terzaghi's does. The swing is the largest fall
// of the pressure from one node to the next one down, or its largest excess
// over the load, as a fraction of the load: 1.55 and 1.17 of it after a
// first step of 0.003 s and of 0.03 s, nothing after one of 1 s.
TEST(Consolidation, ASuddenLoadOnEqualOrderBricksOscillatesUntilTheFirstStepIsLongEnough)
{
    using C = Column;
    struct Case {
        double dt;
        double smallestSwing;  // at least, as a fraction of q
        double largestSwing;   // at most
    };
    double swing[3] = {};
    const Case cases[3] = {{0.003, 0.5, 10.0}, {0.03, 0.3, 10.0}, {1.0, 0.0, 0.005}};
    for (int c = 0; c < 3; ++c) {
        const Column column(8, Soil{}, cases[c].dt, 1);
        SCOPED_TRACE("first step " + std::to_string(cases[c].dt) + " s, h^2 / (6 c_v) = " +
                     std::to_string(0.25 / (6.0 * column.cv())) + " s");
        const VeskRun run = runVesk("consolidation_first_step_" + std::to_string(c), column.script() + "bye;\n",
                                    {suddenLoad});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("column", "consolidation"));
        ASSERT_TRUE(r.ok()) << run.output;
        std::vector<double> p;  // from the top down
        for (int level = column.top(); level >= 0; --level) p.push_back(r.displacement(column.corner(level), 3, 1));
        std::ostringstream profile;
        for (size_t i = 0; i < p.size(); ++i) {
            profile << " " << p[i] / C::q;
            if (i > 0) swing[c] = std::max(swing[c], (p[i - 1] - p[i]) / C::q);
            swing[c] = std::max(swing[c], p[i] / C::q - 1.0);
        }
        EXPECT_GE(swing[c], cases[c].smallestSwing) << "p / q from the top down:" << profile.str();
        EXPECT_LE(swing[c], cases[c].largestSwing) << "p / q from the top down:" << profile.str();
    }
    // A step ten times shorter swings more.
    EXPECT_GT(swing[0], swing[1]);
}

// The column saved half way (its nodes' pressures, displacements, velocities
// and accelerations, its bricks with their matrices and materials) and
// restarted in a new stage goes on consolidating as the column that ran
// through: the same pressures and settlement at the end, to the precision of
// the result file.
TEST(Consolidation, SavedAndRestartedColumnGoesOnAsBefore)
{
    using C = Column;
    const Column column;
    const VeskRun through = runVesk("consolidation_through", column.script(100) + "bye;\n", {suddenLoad});
    ASSERT_EQ(through.status, 0) << through.output;
    const std::string restarted = column.script(50) +
                                  "save model;\n"
                                  "restart model using file \"column_consolidation_at_time_100.second_RESTART.vesk\";\n"
                                  "model name \"column\";\n"
                                  "new loading stage \"second\";\n" +
                                  column.run(50) + "bye;\n";
    const VeskRun halves = runVesk("consolidation_restarted", restarted, {suddenLoad});
    ASSERT_EQ(halves.status, 0) << halves.output;
    EXPECT_NE(halves.output.find("Saving Model to file column_consolidation_at_time_100.second_RESTART.vesk"),
              std::string::npos)
        << halves.output;
    const StageResults whole(through.resultFile("column", "consolidation"));
    const StageResults second(halves.resultFile("column", "second"));
    ASSERT_TRUE(whole.ok() && second.ok());
    for (int level = 0; level <= column.top(); ++level) {
        const int node = column.nodesAt(level)[1];
        EXPECT_NEAR(second.displacement(node, 3, -1), whole.displacement(node, 3, -1), 1e-6 * C::q)
            << "depth " << column.depth(level);
        EXPECT_NEAR(second.displacement(node, 2, -1), whole.displacement(node, 2, -1),
                    1e-6 * column.drainedSettlement());
    }
}

namespace {

// A 10 m column of ten 1 m u-p bricks (the node set given) under a pressure
// q on the face statement of its top brick, as a user loads a saturated
// layer: ramped in a transient stage of 1 s, then held while the column
// drains through its top, as in the usual consolidation workflow. The water
// is real (K_f = 2.2 GPa), the grains incompressible.
struct FaceLoadedColumn {
    static constexpr double H = 10.0, q = 100.0e3, E = 10.0e6, nu = 0.3, n = 0.4, k = 1.0e-8, K_f = 2.2e9;
    explicit FaceLoadedColumn(int nodesPerBrick) : block(1, 1, 10, 1.0, 1.0, H, nodesPerBrick) {}
    BrickBlock block;

    static double oedometricModulus() { return E * (1.0 - nu) / ((1.0 + nu) * (1.0 - 2.0 * nu)); }
    // The undrained share of the load on the water: Skempton's B of
    // incompressible grains, 1 / (1 + n E_oed / K_f).
    static double undrainedPorePressure() { return q / (1.0 + n * oedometricModulus() / K_f); }
    int top() const { return block.step() * block.nz; }
    std::vector<int> nodesAt(int level) const { return nodesOfLevel(block, level); }

    std::string script() const {
        std::ostringstream s;
        s << "model name \"faceload\";\n"
             "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = "
          << E << "*Pa poisson_ratio = " << nu << ";\n";
        block.writeNodes(s, 4);
        std::ostringstream constants;
        constants << " porosity = " << n << " alpha = 1 rho_s = 2600*kg/m^3 rho_f = 1000*kg/m^3"
                  << " k_x = " << k << "*m^3*s/kg k_y = " << k << "*m^3*s/kg k_z = " << k << "*m^3*s/kg"
                  << " K_s = 1e20*Pa K_f = " << K_f << "*Pa";
        block.writeBricks(s, 1, "_up", constants.str());
        for (int level = 0; level <= top(); ++level)
            for (const int node : nodesAt(level))
                s << "fix node No " << node << " dofs ux uy" << (level == 0 ? " uz" : "")
                  << (level == top() ? " p" : "") << ";\n";
        const std::string settings =
            "output support reactions;\n"
            "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-3 maximum_iterations = 10;\n"
            "define algorithm Newton;\n"
            "define solver UMFPack;\n"
            "define dynamic integrator Newmark with gamma = 0.6 beta = 0.3026;\n";
        // The top brick's top face: its nodes (4, 8 or 9) in the block's order.
        s << "new loading stage \"ramp\";\n" << settings << "add load No 1 to element No " << block.brickCount()
          << " type surface at nodes (";
        const std::vector<int> face = nodesAt(top());
        for (size_t a = 0; a < face.size(); ++a) s << (a ? ", " : "") << face[a];
        s << ") with magnitude " << -q << "*Pa;\n"
          << "simulate 10 steps using transient algorithm time_step = 0.1*s;\n"
          << "new loading stage \"consolidation\";\n"
          << settings
          << "simulate 20 steps using transient algorithm time_step = 1*s;\n"
             "simulate 40 steps using transient algorithm time_step = 50*s;\n"
             "bye;\n";
        return s.str();
    }
};

}  // namespace

// A pressure on a face of u-p bricks is a total traction: their displacement
// rows balance the whole saturated soil, so the face statement puts the
// whole pressure there, on every node set. At the end of the ramp the base
// carries the load and the water below the drained top carries Skempton's B
// of it; once drained the base still carries the load, the water nothing, and
// the top has settled q H / E_oed (Terzaghi's degree of consolidation at
// T = 2.7 is 0.999).
TEST(Consolidation, FacePressureOnUpBricksIsTheWholeLoad)
{
    using C = FaceLoadedColumn;
    for (const int nodes : {8, 20, 27}) {
        SCOPED_TRACE(std::to_string(nodes) + "-node u-p bricks");
        const C column(nodes);
        const VeskRun run = runVesk("face_loaded_column_" + std::to_string(nodes), column.script());
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults ramp(run.resultFile("faceload", "ramp"));
        const StageResults drained(run.resultFile("faceload", "consolidation"));
        ASSERT_TRUE(ramp.ok() && drained.ok()) << run.output;
        const int base = column.block.node(0, 0, 0), surface = column.block.node(0, 0, column.top());
        EXPECT_NEAR(ramp.reactionSum(2), C::q, 0.005 * C::q);
        EXPECT_NEAR(ramp.displacement(base, 3), C::undrainedPorePressure(), 0.005 * C::q);
        EXPECT_NEAR(drained.reactionSum(2), C::q, 0.005 * C::q);
        EXPECT_NEAR(drained.displacement(base, 3), 0.0, 0.005 * C::q);
        const double settlement = C::q * C::H / C::oedometricModulus();
        EXPECT_NEAR(-drained.displacement(surface, 2), settlement, 0.005 * settlement);
    }
}

namespace {

// A row of the face-load table: the node set, the formulation, and whether
// the face statement acts in a static step or ramped in a transient stage.
struct FaceLoadRow {
    int nodes;
    bool upU;
    bool transient;
    bool variable = false;  // the variable-node class on the node set
};

std::string faceLoadLabel(const testing::TestParamInfo<FaceLoadRow>& info)
{
    return (info.param.variable ? "Variable" : "") + std::to_string(info.param.nodes) + "Node" +
           (info.param.upU ? "_upU" : "_up") + (info.param.transient ? "_transient" : "_static");
}

class FaceLoadedColumnOfEveryFamily : public testing::TestWithParam<FaceLoadRow> {};

}  // namespace

// The face statement on the top of a column of ten 1 m bricks of each node
// set and formulation, drained at its top (p held, the fluid displacement
// free on u-p-U bricks), impervious at its base; incompressible grains and
// water. A static step carries the load drained: the top settles
// q H / E_oed = 0.0742857 m and the water holds no pressure, at every node.
// In a transient stage, the load ramped over 1 s and then held, the water
// takes it undrained and lets it go as Terzaghi's series for that ramp says:
// at every node of the base, of the brick face at mid-height and of the
// level below it (a brick's mid-level on the quadratic bricks), within 2 %
// of the load at T = 0.1, 0.2 and 0.5, and the top settles by the degree of
// consolidation. Before, the 20- and 27-node u-p-U bricks put n of the
// pressure on the water's rows of a drained face: the static step settled
// 0 m with 150 kPa at the bricks' mid-levels and 0 at their faces.
// The variable-node u-p and u-p-U bricks take no face statement: it is
// refused, naming the element, in a static and in a transient stage.
// The ramp's stage is warned of the load it grows; the advice names the
// ramp for a load the water is to take first, as these rows take it to
// Terzaghi's pressures, and says a static stage carries it drained, as the
// static rows settle (before, it advised a static stage first for a
// surcharge, which takes the consolidation away).
TEST_P(FaceLoadedColumnOfEveryFamily, SettlesDrainedAndConsolidatesAsTerzaghiSays)
{
    const FaceLoadRow& row = GetParam();
    Column column(row.nodes, Soil{.upU = row.upU}, 5.0, 0, 10);
    column.block.variableNodes = row.variable;
    column.load = row.transient ? Column::Load::RampedFace : Column::Load::StaticFace;
    column.steps = static_cast<int>(std::ceil(0.5 * Column::H * Column::H / column.cv() / column.dt));
    const std::string name = "face_loaded_" + faceLoadLabel({row, 0});
    const VeskRun run = runVesk(name, column.script() + "bye;\n");
    if (row.variable) {
        // The variable-node bricks take no face statement: refused, naming
        // the element and what it takes, never a load left out with status 0.
        EXPECT_NE(run.status, 0) << run.output;
        const std::string refusal = "element " + std::to_string(column.block.brickCount()) + " (";
        const size_t at = run.output.find(refusal);
        ASSERT_NE(at, std::string::npos) << run.output;
        EXPECT_NE(run.output.find(") does not take a face pressure: it takes self weight", at), std::string::npos)
            << run.output;
        return;
    }
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string growing = "WARNING: load No 1 is added in this transient stage";
    if (row.transient) {
        const size_t at = run.output.find(growing);
        ASSERT_NE(at, std::string::npos) << run.output;
        const std::string told = run.output.substr(at, run.output.find('\n', at) - at);
        for (const char* advice :
             {"a static stage carries the loads of a model with pore fluid drained (the whole drained settlement at "
              "once, the pore pressures of steady flow)",
              "A load the water is to take first and let go as it drains (a surcharge put on undrained) is ramped "
              "over a short first transient stage"})
            EXPECT_NE(told.find(advice), std::string::npos) << advice << "\n" << told;
        EXPECT_EQ(told.find("(self weight, a surcharge) is applied in a static stage first"), std::string::npos)
            << told;
    } else {
        EXPECT_EQ(run.output.find(growing), std::string::npos) << run.output;
    }
    const StageResults r(run.resultFile("column", "consolidation"));
    ASSERT_TRUE(r.ok()) << run.output;
    const double drained = column.drainedSettlement();
    const int surface = column.corner(column.top());
    if (!row.transient) {
        EXPECT_NEAR(drained, 0.0742857, 1e-7);
        EXPECT_NEAR(-r.displacement(surface, 2), drained, 1e-6 * drained);
        for (int level = 0; level <= column.top(); ++level)
            for (const int node : column.nodesAt(level))
                EXPECT_NEAR(r.displacement(node, 3), 0.0, 1e-6 * Column::q) << "node " << node;
        return;
    }
    const int middle = column.top() / 2;
    double worst = 0.0;
    for (const double T : {0.1, 0.2, 0.5}) {
        const double t = std::round(T * Column::H * Column::H / column.cv() / column.dt) * column.dt;
        const int step = stepAt(r, t);
        ASSERT_GE(step, 0);
        for (const int level : {0, middle - 1, middle}) {
            const double expected = column.terzaghi(column.depth(level), column.sinceLoad(t));
            for (const int node : column.nodesAt(level)) {
                const double p = r.displacement(node, 3, step);
                EXPECT_NEAR(p, expected, 0.02 * Column::q)
                    << "T = " << T << ", depth " << column.depth(level) << " m, node " << node;
                worst = std::max(worst, std::fabs(p - expected) / Column::q);
            }
        }
    }
    const double end = column.sinceLoad(r.times()[r.steps() - 1]);
    const double settled = -r.displacement(surface, 2) / drained;
    EXPECT_NEAR(settled, column.degree(end), 0.02);
    std::cout << faceLoadLabel({row, 0}) << ": pressure within " << worst << " of the load of Terzaghi's; settled "
              << settled << " of the drained settlement for a degree of consolidation of " << column.degree(end)
              << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Families, FaceLoadedColumnOfEveryFamily,
    testing::Values(FaceLoadRow{8, false, false}, FaceLoadRow{20, false, false}, FaceLoadRow{27, false, false},
                    FaceLoadRow{8, true, false}, FaceLoadRow{20, true, false}, FaceLoadRow{27, true, false},
                    FaceLoadRow{8, false, true}, FaceLoadRow{20, false, true}, FaceLoadRow{27, false, true},
                    FaceLoadRow{8, true, true}, FaceLoadRow{20, true, true}, FaceLoadRow{27, true, true},
                    FaceLoadRow{27, false, false, true}, FaceLoadRow{27, true, false, true},
                    FaceLoadRow{20, false, true, true}, FaceLoadRow{20, true, true, true}),
    faceLoadLabel);

namespace {

// A brick class of the table below: its node set on the block, whether it is
// the variable-node class on those nodes, its Gauss points per direction and
// its formulation.
struct BrickClass {
    const char* label;
    int nodes;
    bool variable;
    int order;
    bool upU;
};

std::string classLabel(const testing::TestParamInfo<BrickClass>& info)
{
    return std::string(info.param.label) + "_order" + std::to_string(info.param.order) +
           (info.param.upU ? "_upU" : "_up");
}

class SuddenlyLoadedColumn : public testing::TestWithParam<BrickClass> {};

}  // namespace

// A load put on at once (a series "0 1" from t = 0) on a column of ten 1 m
// bricks of every u-p and u-p-U class and every order that solves this
// column: the water takes it undrained and lets it go as Terzaghi's series
// says, at the base and at mid-height, within 2 % of the load at T = 0.1, 0.2
// and 0.5, with incompressible constituents and with nearly incompressible
// ones (K_f = 1e12 Pa: S E_oed = 5e-6), at steps of 2 s and of 5 s (long
// against the column's periods, below 0.3 s). Found: 0.3 % to 1.1 %, the
// same as under the load ramped over the first step; with the start that
// gave the skeleton F / m under the load, 135 % to 6000 % (u-p) and 84 % to
// 20000 % (u-p-U).
TEST_P(SuddenlyLoadedColumn, MeetsTerzaghiAtTheBaseAndAtMidHeight)
{
    const BrickClass& c = GetParam();
    for (const double K_f : {1e20, 1e12})
        for (const double dt : {2.0, 5.0}) {
            SCOPED_TRACE("K_f = " + exact(K_f) + " Pa, steps of " + exact(dt) + " s");
            const Soil soil{.K_f = K_f, .upU = c.upU};
            Column column(c.nodes, soil, dt, 0, 10);
            column.steps = static_cast<int>(std::ceil(0.5 * Column::H * Column::H / column.cv() / dt));
            column.block.variableNodes = c.variable;
            column.block.gaussPoints = c.order;
            const std::string name = std::string("sudden_") + classLabel({c, 0}) + "_" +
                                     std::to_string(static_cast<int>(dt)) + (K_f < 1e15 ? "_Kf12" : "");
            const VeskRun run = runVesk(name, column.script() + "bye;\n", {suddenLoad});
            ASSERT_EQ(run.status, 0) << run.output;
            const StageResults r(run.resultFile("column", "consolidation"));
            ASSERT_TRUE(r.ok()) << run.output;
            const int base = 0, middle = column.top() / 2;
            for (const double T : {0.1, 0.2, 0.5}) {
                const int step = stepAt(r, std::round(T * Column::H * Column::H / column.cv() / dt) * dt);
                ASSERT_GE(step, 0);
                const double t = r.times()[step];
                for (const int level : {base, middle}) {
                    const double expected = column.terzaghi(column.depth(level), t);
                    for (const int node : column.nodesAt(level))
                        EXPECT_NEAR(r.displacement(node, 3, step), expected, 0.02 * Column::q)
                            << "T = " << T << ", depth " << column.depth(level) << " m, node " << node;
                }
            }
        }
}

// Every class and order that solves the column (one Gauss point per
// direction leaves any brick singular, two a quadratic u-p-U brick and the
// twenty-seven-node u-p bricks).
INSTANTIATE_TEST_SUITE_P(
    Classes, SuddenlyLoadedColumn,
    testing::Values(
        BrickClass{"8NodeBrick", 8, false, 2, false}, BrickClass{"8NodeBrick", 8, false, 3, false},
        BrickClass{"8NodeBrick", 8, false, 4, false}, BrickClass{"8NodeBrick", 8, false, 5, false},
        BrickClass{"8NodeBrick", 8, false, 6, false}, BrickClass{"20NodeBrick", 20, false, 2, false},
        BrickClass{"20NodeBrick", 20, false, 3, false}, BrickClass{"20NodeBrick", 20, false, 4, false},
        BrickClass{"20NodeBrick", 20, false, 5, false}, BrickClass{"20NodeBrick", 20, false, 6, false},
        BrickClass{"27NodeBrick", 27, false, 3, false}, BrickClass{"27NodeBrick", 27, false, 4, false},
        BrickClass{"27NodeBrick", 27, false, 5, false}, BrickClass{"27NodeBrick", 27, false, 6, false},
        BrickClass{"VariableNodeBrick27", 27, true, 3, false}, BrickClass{"VariableNodeBrick27", 27, true, 4, false},
        BrickClass{"VariableNodeBrick27", 27, true, 5, false}, BrickClass{"VariableNodeBrick27", 27, true, 6, false},
        BrickClass{"VariableNodeBrick20", 20, true, 2, false}, BrickClass{"VariableNodeBrick20", 20, true, 3, false},
        BrickClass{"VariableNodeBrick20", 20, true, 4, false}, BrickClass{"VariableNodeBrick20", 20, true, 5, false},
        BrickClass{"VariableNodeBrick20", 20, true, 6, false}, BrickClass{"8NodeBrick", 8, false, 2, true},
        BrickClass{"8NodeBrick", 8, false, 3, true}, BrickClass{"8NodeBrick", 8, false, 4, true},
        BrickClass{"8NodeBrick", 8, false, 5, true}, BrickClass{"8NodeBrick", 8, false, 6, true},
        BrickClass{"20NodeBrick", 20, false, 3, true}, BrickClass{"20NodeBrick", 20, false, 4, true},
        BrickClass{"20NodeBrick", 20, false, 5, true}, BrickClass{"20NodeBrick", 20, false, 6, true},
        BrickClass{"27NodeBrick", 27, false, 3, true}, BrickClass{"27NodeBrick", 27, false, 4, true},
        BrickClass{"27NodeBrick", 27, false, 5, true}, BrickClass{"27NodeBrick", 27, false, 6, true},
        BrickClass{"VariableNodeBrick27", 27, true, 3, true}, BrickClass{"VariableNodeBrick27", 27, true, 4, true},
        BrickClass{"VariableNodeBrick27", 27, true, 5, true}, BrickClass{"VariableNodeBrick27", 27, true, 6, true},
        BrickClass{"VariableNodeBrick20", 20, true, 3, true}, BrickClass{"VariableNodeBrick20", 20, true, 4, true},
        BrickClass{"VariableNodeBrick20", 20, true, 5, true}, BrickClass{"VariableNodeBrick20", 20, true, 6, true}),
    classLabel);

namespace {

// A row of the drainage table: the class, the formulation and how the base
// is held (its solid's uz always): the water's displacement across it held
// or free, the pore pressure held at 0 or free.
struct DrainageRow {
    const char* label;
    int nodes;
    bool variable;
    bool upU;
    bool baseFluidHeld;
    bool basePressureHeld;
};

std::string drainageLabel(const testing::TestParamInfo<DrainageRow>& info)
{
    const DrainageRow& r = info.param;
    return std::string(r.label) + (r.upU ? "_upU" : "_up") + (r.upU ? (r.baseFluidHeld ? "_UzHeld" : "_UzFree") : "") +
           (r.basePressureHeld ? "_pHeld" : "_pFree");
}

class ColumnDrainage : public testing::TestWithParam<DrainageRow> {};

// The numbers in the list of nodes a warning names between `from` and `to`,
// up to its "...".
std::vector<int> namedNodes(const std::string& text, const std::string& from, const std::string& to)
{
    std::vector<int> nodes;
    const size_t begin = text.find(from);
    if (begin == std::string::npos) return nodes;
    std::string list = text.substr(begin + from.size());
    list = list.substr(0, std::min(list.find(to), list.find("...")));
    for (char& ch : list)
        if (ch < '0' || ch > '9') ch = ' ';
    std::istringstream in(list);
    for (int n; in >> n;) nodes.push_back(n);
    return nodes;
}

}  // namespace

// Twenty 0.5 m bricks drained at the top (p held at 0 there, the water's
// displacement free) under a load put on at once, the base held in uz and
// in each way the two formulations drain by. A u-p brick drains where p is
// held; a u-p-U brick where the water's displacement across the face is
// free, whatever p does: with Uz free at the base the column drains through
// both ends, with p held there or not, and Terzaghi's series over the path
// H / 2 holds at a quarter, a half and three quarters of the height (the
// same pressure at a quarter and at three quarters, the base draining as the
// top does), within 2 % of the load at T = 0.1, 0.2 and 0.5; with Uz held
// and p free the base is impervious and the series over H holds. Holding p
// at 0 where Uz is held as well leaves the base impervious and makes the
// pressures above it alternate from node to node (the checkerboard,
// 0, 112, 20, 120 kPa every 0.5 m): the run is warned, once for its two
// runs, naming the base's nodes and no other, the face, the DOF held across
// it and what to free; no other row is warned.
TEST_P(ColumnDrainage, DrainsAsItsFormulationSaysAndAPressureHeldAtAnImperviousBaseIsWarned)
{
    const DrainageRow& row = GetParam();
    Column column(row.nodes, Soil{.upU = row.upU}, 2.0, 0, 20);
    column.block.variableNodes = row.variable;
    column.baseFluidHeld = row.baseFluidHeld;
    column.basePressureHeld = row.basePressureHeld;
    const double Hd = column.drainagePath();
    column.steps = static_cast<int>(std::ceil(0.5 * Hd * Hd / column.cv() / column.dt));
    const int firstRun = column.steps / 2;
    const VeskRun run = runVesk("drainage_" + drainageLabel({row, 0}),
                                column.script(firstRun) + column.run(column.steps - firstRun) + "bye;\n",
                                {suddenLoad});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string warning = "WARNING: the pore pressure p is held at ";
    size_t count = 0;
    for (size_t at = run.output.find(warning); at != std::string::npos; at = run.output.find(warning, at + 1))
        ++count;
    const bool warned = row.upU && row.baseFluidHeld && row.basePressureHeld;
    if (warned) {
        EXPECT_EQ(count, 1u) << run.output;
        std::vector<int> base = column.nodesAt(0);
        std::sort(base.begin(), base.end());
        const std::vector<int> named = namedNodes(run.output, warning, " of u-p-U bricks");
        const size_t shown = std::min<size_t>(base.size(), 8);
        ASSERT_EQ(named.size(), shown) << run.output;
        EXPECT_TRUE(std::equal(named.begin(), named.end(), base.begin())) << run.output;
        const std::string first = std::to_string(base.front());
        for (const std::string& part :
             {"node " + first + " lies on a face of element 1 (", std::string("whose normal is along z, and Uz is held there"),
              "free node No " + first + " dofs p;", "free node No " + first + " dofs Uz;"})
            EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
        return;
    }
    EXPECT_EQ(count, 0u) << run.output;
    const StageResults r(run.resultFile("column", "consolidation"));
    ASSERT_TRUE(r.ok()) << run.output;
    const int top = column.top();
    for (const double T : {0.1, 0.2, 0.5}) {
        const int step = stepAt(r, std::round(T * Hd * Hd / column.cv() / column.dt) * column.dt);
        ASSERT_GE(step, 0);
        const double t = r.times()[step];
        for (const int level : {top / 4, top / 2, 3 * top / 4}) {
            const double expected = column.terzaghi(column.depth(level), t);
            for (const int node : column.nodesAt(level))
                EXPECT_NEAR(r.displacement(node, 3, step), expected, 0.02 * Column::q)
                    << "T = " << T << ", depth " << column.depth(level) << " m, node " << node;
        }
    }
    const double settled = -r.displacement(column.corner(top), 2) / column.drainedSettlement();
    EXPECT_NEAR(settled, column.degree(r.times()[r.steps() - 1]), 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Bases, ColumnDrainage,
    testing::Values(DrainageRow{"8NodeBrick", 8, false, true, true, false},
                    DrainageRow{"8NodeBrick", 8, false, true, false, false},
                    DrainageRow{"8NodeBrick", 8, false, true, false, true},
                    DrainageRow{"8NodeBrick", 8, false, true, true, true},
                    DrainageRow{"20NodeBrick", 20, false, true, false, false},
                    DrainageRow{"20NodeBrick", 20, false, true, true, true},
                    DrainageRow{"27NodeBrick", 27, false, true, false, true},
                    DrainageRow{"27NodeBrick", 27, false, true, true, true},
                    DrainageRow{"VariableNodeBrick27", 27, true, true, false, false},
                    DrainageRow{"VariableNodeBrick27", 27, true, true, true, true},
                    DrainageRow{"8NodeBrick", 8, false, false, true, true},
                    DrainageRow{"27NodeBrick", 27, false, false, true, true}),
    drainageLabel);

// The support reaction at a held pore pressure is no force. On u-p bricks,
// whose pressure rows balance the flow, it is the flow the support lets into
// the soil, m^3/s: with incompressible grains and water the volume the
// skeleton loses, so at the drained top of the column of ten 1 m bricks the
// reactions add up, at every step, to the velocity of the top (on 1 m^2),
// Newmark's velocity of the run (v += dt ((1 - gamma) a_n + gamma a_n+1)
// from the accelerations written), to the floats the file keeps. That rate
// of settlement follows Terzaghi's series, q H / E_oed dU/dt, dU/dt = 2 c_v
// / H^2 sum of exp(-M^2 T): within 2 % at T = 0.1 to 0.5; at T = 0.05 the
// first steps' error of Newmark's rule (gamma = 0.6) is left in the velocity,
// 9 % (the reactions of the pressure rows' flow alone, H p, left out the
// volume lost by the top half of the top brick and came to 1 % there,
// 0.70 to 0.84 of the outflow on a five-brick column). On
// u-p-U bricks the pressure rows balance the volumes of the phases, so the
// reaction is a volume of water, m^3: at a drained top it is nothing (below
// 1e-9 of the settlement's volume), the water leaving through its own
// displacement, n (Uz - uz) = the settlement.
TEST(Consolidation, ReactionAtAHeldPorePressureIsTheFlowOrTheVolumeOfWater)
{
    for (const bool upU : {false, true}) {
        SCOPED_TRACE(upU ? "u-p-U" : "u-p");
        Column column(8, Soil{.upU = upU}, 2.0, 0, 10);
        column.reactions = true;
        column.steps = static_cast<int>(std::ceil(0.5 * Column::H * Column::H / column.cv() / column.dt));
        const VeskRun run =
            runVesk(std::string("reaction_at_held_pressure_") + (upU ? "upU" : "up"), column.script() + "bye;\n",
                    {suddenLoad});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("column", "consolidation"));
        ASSERT_TRUE(r.ok()) << run.output;
        const int top = column.corner(column.top());
        const double H = Column::H, cv = column.cv();
        for (const double T : {0.05, 0.1, 0.2, 0.5}) {
            const int step = stepAt(r, std::round(T * H * H / cv / column.dt) * column.dt);
            ASSERT_GE(step, 1);
            const double t = r.times()[step];
            const double reaction = r.reactionSum(3, step);
            if (!upU) {
                double modes = 0.0;
                for (int m = 0; m < 200; ++m) {
                    const double M = (2 * m + 1) * M_PI / 2.0;
                    modes += std::exp(-M * M * cv * t / (H * H));
                }
                const double rate = column.drainedSettlement() * 2.0 * cv / (H * H) * modes;
                EXPECT_NEAR(reaction, -rate, (T < 0.1 ? 0.1 : 0.02) * rate) << "T = " << T;
            } else {
                const double settlement = -r.displacement(top, 2, step);
                EXPECT_NEAR(std::fabs(reaction), 0.0, 1e-9 * settlement) << "T = " << T;
                const double outflow = column.soil.n * (r.displacement(top, 6, step) - r.displacement(top, 2, step));
                EXPECT_NEAR(outflow, settlement, 1e-6 * settlement) << "T = " << T;
            }
        }
        if (upU)
            continue;
        // Every step: the reactions are the outflow, Newmark's velocity of
        // the top times the area.
        constexpr double gamma = 0.6;
        double velocity = 0.0, largest = 0.0, worst = 0.0;
        for (int step = 1; step < r.steps(); ++step) {
            velocity += column.dt * ((1.0 - gamma) * r.acceleration(top, 2, step - 1) +
                                     gamma * r.acceleration(top, 2, step));
            largest = std::max(largest, std::fabs(velocity));
            worst = std::max(worst, std::fabs(r.reactionSum(3, step) - velocity));
        }
        ASSERT_GT(largest, 0.0);
        EXPECT_LT(worst, 1e-5 * largest);
    }
}

// Real water (K_f = 2.2 GPa) under a load put on at once, on the column of
// twenty 0.5 m u-p bricks: after the first step the pore pressure at the
// base and at mid-height is the undrained one, Skempton's B times the load,
// B = 1 / (1 + n E_oed / K_f) for incompressible grains and alpha = 1
// (0.99756 here), within 2 % (found within 0.01 %), and from then on it
// falls at every step, but for the wiggles of Newmark's rule on the
// pressure's diffusion as the drained front nears a node (up to 13 Pa, 1.3e-4
// of the load; ten 1 m bricks, thick against sqrt(c_v dt), wiggle by 0.7 % at
// the base and 3.7 % at mid-height, with the load ramped as well).
TEST(Consolidation, RealWaterTakesTheUndrainedShareAtOnceAndThenDrains)
{
    const double n = 0.4, K_f = 2.2e9, E = 10.0e6, nu = 0.3;
    const double E_oed = E * (1 - nu) / ((1 + nu) * (1 - 2 * nu));
    const double undrained = Column::q / (1.0 + n * E_oed / K_f);
    for (const int nodes : {8, 20, 27}) {
        SCOPED_TRACE(std::to_string(nodes) + "-node u-p bricks");
        const Column column(nodes, Soil{.n = n, .K_f = K_f}, 2.0, 100);
        const VeskRun run = runVesk("sudden_real_water_" + std::to_string(nodes), column.script() + "bye;\n",
                                    {suddenLoad});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("column", "consolidation"));
        ASSERT_TRUE(r.ok()) << run.output;
        for (const int level : {0, column.top() / 2}) {
            const int node = column.corner(level);
            EXPECT_NEAR(r.displacement(node, 3, 1), undrained, 0.02 * undrained) << "depth " << column.depth(level);
            double rise = 0.0;
            for (int step = 2; step < r.steps(); ++step)
                rise = std::max(rise, r.displacement(node, 3, step) - r.displacement(node, 3, step - 1));
            EXPECT_LT(rise, 2e-4 * Column::q) << "depth " << column.depth(level);
        }
        // And at Terzaghi's pace: at the last step (T = 0.27) the base holds
        // 0.66 of the undrained pressure.
        EXPECT_NEAR(r.displacement(column.corner(0), 3, -1), column.terzaghi(Column::H, r.times()[r.steps() - 1]),
                    0.02 * undrained);
    }
}

// The same start in every kind of transient run that takes the column: the
// schemes of Hilber, Hughes and Taylor (alpha = -0.1) and TR-BDF2, and the
// run that takes steps of its own size, meet Terzaghi's series within 2 % of
// the load at every depth for T = 0.05 to 0.5 under the load put on at once.
// (Hilber-Hughes-Taylor weights the pressures, which carry no mass, by
// 1 + alpha against their start in every step: its first step ends at
// q / (1 + alpha), 111 kPa, and the next ones come back within -alpha /
// (1 + alpha) of the error a step.) With the start that gave the skeleton
// F / m, 201 kPa and 177 kPa at the base at 150 s (Hilber-Hughes-Taylor,
// Newmark's average acceleration), 77 for 77 only with TR-BDF2.
TEST(Consolidation, EveryKindOfTransientRunTakesTheLoadUndrained)
{
    struct Kind {
        const char* label;
        const char* integrator;
        bool variable;
    };
    for (const Kind& kind : {Kind{"HHT", "Hilber_Hughes_Taylor with alpha = -0.1", false}, Kind{"TRBDF2", "TRBDF2", false},
                             Kind{"variable", "Newmark with gamma = 0.6 beta = 0.3026", true}}) {
        SCOPED_TRACE(kind.label);
        Column column(8, Soil{}, 2.0, 190);
        column.integrator = kind.integrator;
        column.variableSteps = kind.variable;
        const VeskRun run = runVesk(std::string("consolidation_run_") + kind.label, column.script() + "bye;\n",
                                    {suddenLoad});
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("column", "consolidation"));
        ASSERT_TRUE(r.ok()) << run.output;
        EXPECT_LT(terzaghiGap(column, r), 0.02);
    }
}

namespace {

// Mandel's problem: a saturated strip of width 2a between rigid, smooth,
// impervious plates that press it with 2F per unit length at t = 0 and hold
// that force, drained at its free sides x = +-a. A quarter of it in plane
// strain: 20 x 2 eight-node u-p bricks over a = 1 m and a height of 1 m, one
// brick of 0.1 m deep (uy held), held by symmetry on x = 0 and z = 0, the top
// nodes tied to move together (the plate) and loaded through one of them,
// the side x = a drained. Incompressible grains and water: Skempton's B = 1
// and the undrained Poisson's ratio 1/2, so the water first carries p0 =
// F / (2 a) everywhere. As the sides drain, the strip softens there and the
// plate hands its load to the stiffer, undrained middle: the pressure at the
// centre first rises above p0 (the Mandel-Cryer effect, to 1.152 p0 near
// T = c t / a^2 = 0.1 for nu = 0) and then falls. With c = k E_oed,
// Abousleiman's series gives
//   p(x, t) = 2 p0 sum_i sin(b_i) / (b_i - sin b_i cos b_i)
//             (cos(b_i x / a) - cos b_i) exp(-b_i^2 c t / a^2),
// b_i the roots of tan b = (1 - nu) / (1/2 - nu) b.
struct MandelStrip {
    static constexpr double a = 1.0, height = 1.0, depth = 0.1, E = 1.0e7, nu = 0.0, k = 1.0e-10, F = 1.0e5;
    static constexpr double dt = 5.0;  // s: T = 0.005 a step, long against the strip's periods (0.1 s)
    static constexpr int steps = 200;
    BrickBlock block{20, 1, 2, a, depth, height, 8};

    static double c() { return k * E * (1 - nu) / ((1 + nu) * (1 - 2 * nu)); }
    static double p0() { return F / (2 * a); }
    static double series(double x, double t) {
        const double ratio = (1 - nu) / (0.5 - nu);
        double p = 0.0;
        for (int i = 0; i < 400; ++i) {
            // The root in (0, pi/2) first, then one in each (i pi, i pi + pi/2).
            double lo = i == 0 ? 1e-9 : i * M_PI + 1e-12, hi = i * M_PI + M_PI / 2 - 1e-12;
            auto f = [&](double b) { return std::sin(b) - ratio * b * std::cos(b); };
            const double flo = f(lo);
            for (int n = 0; n < 200; ++n) {
                const double mid = 0.5 * (lo + hi);
                ((f(mid) > 0) == (flo > 0) ? lo : hi) = mid;
            }
            const double b = 0.5 * (lo + hi);
            p += std::sin(b) / (b - std::sin(b) * std::cos(b)) * (std::cos(b * x / a) - std::cos(b)) *
                 std::exp(-b * b * c() * t / (a * a));
        }
        return 2 * p0() * p;
    }

    std::string script() const {
        std::ostringstream s;
        s << "model name \"mandel\";\nnew loading stage \"pressed\";\n"
             "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = "
          << exact(E) << "*Pa poisson_ratio = " << exact(nu) << ";\n";
        block.writeNodes(s, 4);
        block.writeBricks(s, 1, "_up",
                          " porosity = 0.4 alpha = 1 rho_s = 2600*kg/m^3 rho_f = 1000*kg/m^3 k_x = " + exact(k) +
                              "*m^3*s/kg k_y = " + exact(k) + "*m^3*s/kg k_z = " + exact(k) +
                              "*m^3*s/kg K_s = 1e20*Pa K_f = 1e20*Pa");
        const int plate = block.node(0, 0, block.nz);
        for (int k3 = 0; k3 <= block.nz; ++k3)
            for (int j = 0; j <= block.ny; ++j)
                for (int i = 0; i <= block.nx; ++i) {
                    const int node = block.node(i, j, k3);
                    s << "fix node No " << node << " dofs uy" << (i == 0 ? " ux" : "") << (k3 == 0 ? " uz" : "")
                      << (i == block.nx ? " p" : "") << ";\n";
                    if (k3 == block.nz && node != plate)
                        s << "add constraint equal_dof with master node No " << plate << " and slave node No " << node
                          << " dof to constrain uz;\n";
                }
        s << "add load No 1 to node No " << plate << " type path_time_series Fz = " << exact(-F * depth)
          << "*N series_file = \"sudden.txt\";\n"
             "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;\n"
             "define algorithm Newton;\n"
             "define solver UMFPack;\n"
             "define dynamic integrator Newmark with gamma = 0.6 beta = 0.3025;\n"
             "simulate "
          << steps << " steps using transient algorithm time_step = " << exact(dt) << "*s;\n";
        return s.str();
    }
};

}  // namespace

// Mandel's strip under a force put on at once: the water carries p0 at
// first, the pressure at the centre rises above it (to 1.154 p0 at T = 0.1,
// the series' 1.152) and falls again (0.357 p0 at T = 1, the series' 0.356),
// and the pressures across the strip follow the series within 2 % of p0
// from T = 0.05 on (found within 1.1 %, near the drained side at T = 0.05).
// With the start that gave the plate's nodes F / m, the centre held 3740 p0
// at T = 0.005 and 2448 p0 at T = 0.05.
TEST(Consolidation, MandelStripRisesAtItsCentreAndThenDrains)
{
    using M = MandelStrip;
    const MandelStrip strip;
    const VeskRun run = runVesk("consolidation_mandel", strip.script() + "bye;\n", {suddenLoad});
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("mandel", "pressed"));
    ASSERT_TRUE(r.ok()) << run.output;
    const int middle = strip.block.nz / 2;
    std::vector<double> centre;
    for (int step = 0; step < r.steps(); ++step) centre.push_back(r.displacement(strip.block.node(0, 0, middle), 3, step));
    // Undrained at first: the first step holds p0 but for the centre's rise
    // over its 5 s (the series' 1.041 p0 at T = 0.005, 3 % of it drawn out by
    // the step).
    for (int i = 0; i <= 10; i += 5)
        EXPECT_NEAR(r.displacement(strip.block.node(i, 0, middle), 3, 1), M::p0(), 0.05 * M::p0()) << "x = " << i / 20.0;
    // The rise and the fall at the centre.
    const auto peak = std::max_element(centre.begin(), centre.end());
    const double peakTime = r.times()[peak - centre.begin()];
    EXPECT_GT(*peak, 1.13 * M::p0());
    EXPECT_GT(M::c() * peakTime / (M::a * M::a), 0.05);
    EXPECT_LT(M::c() * peakTime / (M::a * M::a), 0.2);
    EXPECT_LT(centre.back(), 0.4 * M::p0());
    for (const double T : {0.05, 0.1, 0.2, 0.5, 1.0}) {
        const int step = stepAt(r, std::round(T / M::c() / M::dt) * M::dt);
        ASSERT_GE(step, 0);
        const double t = r.times()[step];
        for (int i = 0; i <= 15; i += 5)
            EXPECT_NEAR(r.displacement(strip.block.node(i, 0, middle), 3, step), M::series(i / 20.0, t), 0.02 * M::p0())
                << "T = " << T << ", x = " << i / 20.0 << " m";
    }
}
