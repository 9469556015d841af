// Static stages on u-p-U bricks of every node set: a 2 m x 2 m x 2 m block of
// 2 x 2 x 2 bricks on rollers (each side face holds the skeleton's and the
// water's displacement along its normal, the base uz and Uz), drained at the
// top (p held at 0), not a column held sideways at every node. A static step
// carries its load drained: under a surcharge q on the top faces the block
// settles as its skeleton alone, u_z(z) = -q z / E_oed, the pore pressure
// stays 0 and the water moves with the skeleton (U = u at every node); under
// its self weight the pore pressure is hydrostatic, p = rho_f g (H - z), and
// the skeleton carries the buoyant weight gamma' = (1 - n)(rho_s - rho_f) g,
// u_z(z) = -gamma' (H z - z^2 / 2) / E_oed. On a mesh uniform across, the
// bricks' nodal values of these 1-D fields are exact.
//
// A transient stage after the gravity stage on the same mesh consolidates as
// Terzaghi's layer under a load ramped at a constant rate over t_r (c_v = k
// E_oed, incompressible grains and water): the top settles by
// q H / E_oed (1 - sum of 2 / M^2 (1 - exp(-M^2 c_v t_r / H^2)) / (M^2 c_v
// t_r / H^2)) at t_r, and starts from the gravity stage's state in balance.
//
// Where a static stage cannot carry the load drained the run is refused
// before its first step, naming the u-p-U bricks and the stage kind: p held
// nowhere, a node load on a water displacement that moves with the skeleton.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "BrickBlock.h"
#include "FixtureBytes.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double E = 20e6, nu = 0.3, n = 0.4, rho_s = 2650.0, rho_f = 1000.0, g = 9.81;
constexpr double H = 2.0, q = 10e3, k = 1e-6;
const double Eoed = E * (1 - nu) / ((1 + nu) * (1 - 2 * nu));

struct Family {
    const char* label;
    int nodes;      // 8, 20 or 27
    bool variable;  // the variable-node class on the block's nodes
    int gauss;      // Gauss points per direction, 0 for the class's own
};

BrickBlock blockOf(const Family& f) {
    BrickBlock block(2, 2, 2, 2.0, 2.0, H, f.nodes);
    block.variableNodes = f.variable;
    block.gaussPoints = f.gauss;
    return block;
}

// The porous constants: the grains' and the water's bulk moduli K_s and K_f
// (K_f = K_s unless given), the permeability kk.
std::string constants(double K, double Kf = 0.0, double kk = k) {
    if (Kf == 0.0) Kf = K;
    std::ostringstream s;
    s << " porosity = " << exact(n) << " alpha = 1 rho_s = " << exact(rho_s) << "*kg/m^3 rho_f = " << exact(rho_f)
      << "*kg/m^3 k_x = " << exact(kk) << "*m^3*s/kg k_y = " << exact(kk) << "*m^3*s/kg k_z = " << exact(kk)
      << "*m^3*s/kg K_s = " << exact(K) << "*Pa K_f = " << exact(Kf) << "*Pa";
    return s.str();
}

// The supports of the block's node levels from k = first to last: each side
// face holds the skeleton's and the water's displacement along its normal,
// the base uz and Uz; p is held at level `drained` (none where -1).
std::string rollers(const BrickBlock& block, int first, int last, int drained) {
    std::ostringstream s;
    const int ni = block.step() * block.nx, nj = block.step() * block.ny;
    for (int kk = first; kk <= last; ++kk)
        for (int j = 0; j <= nj; ++j)
            for (int i = 0; i <= ni; ++i) {
                if (!block.exists(i, j, kk)) continue;
                std::string dofs;
                if (i == 0 || i == ni) dofs += " ux Ux";
                if (j == 0 || j == nj) dofs += " uy Uy";
                if (kk == 0) dofs += " uz Uz";
                if (kk == drained) dofs += " p";
                if (!dofs.empty()) s << "fix node number " << block.node(i, j, kk) << " dofs" << dofs << ";\n";
            }
    return s.str();
}

// The block, its rollers and drained top; `pressure` holds p at the top.
std::string model(const BrickBlock& block, bool pressure = true, double K = 1e20, double Kf = 0.0, double kk = k) {
    std::ostringstream s;
    s << "model name \"block\";\nnew loading stage \"load\";\n"
         "add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = "
      << exact(E) << "*Pa poisson_ratio = " << exact(nu) << ";\n";
    block.writeNodes(s, 7);
    block.writeBricks(s, 1, "_upU", constants(K, Kf, kk));
    const int nk = block.step() * block.nz;
    s << rollers(block, 0, nk, pressure ? nk : -1);
    return s.str();
}

// Face pressures -q on the top faces of the top bricks; on the
// variable-node bricks, which take no face pressure, the consistent nodal
// forces of the same pressure (both grow with the stage's pseudo time).
// Given a series file, those nodal forces on every node set, scaled by it.
std::string surcharge(const BrickBlock& block, int first, const char* series = nullptr) {
    std::ostringstream s;
    const int top = block.step() * block.nz;
    int number = first;
    if (block.variableNodes || series != nullptr) {
        const double cellArea = block.lx / block.nx * block.ly / block.ny;
        for (int j = 0; j <= block.step() * block.ny; ++j)
            for (int i = 0; i <= block.step() * block.nx; ++i) {
                if (!block.exists(i, j, top)) continue;
                double force = 0.0;
                for (int cj = 0; cj < block.ny; ++cj)
                    for (int ci = 0; ci < block.nx; ++ci) {
                        const int li = i - block.step() * ci, lj = j - block.step() * cj;
                        if (li >= 0 && li <= block.step() && lj >= 0 && lj <= block.step())
                            force += block.cellFaceShare(li, lj) * cellArea * -q;
                    }
                s << "add load number " << number++ << " to node number " << block.node(i, j, top)
                  << (series ? " type path_time_series Fz = " : " type linear Fz = ") << exact(force) << "*N";
                if (series) s << " series_file = \"" << series << "\"";
                s << ";\n";
            }
        return s.str();
    }
    for (int cj = 0; cj < block.ny; ++cj)
        for (int ci = 0; ci < block.nx; ++ci) {
            const int element = 1 + ci + block.nx * (cj + block.ny * (block.nz - 1));
            std::vector<int> face;
            for (int j = 0; j <= block.step(); ++j)
                for (int i = 0; i <= block.step(); ++i) {
                    const int gi = block.step() * ci + i, gj = block.step() * cj + j;
                    if (block.exists(gi, gj, top)) face.push_back(block.node(gi, gj, top));
                }
            s << "add load number " << number++ << " to element number " << element << " type surface at nodes (";
            for (size_t a = 0; a < face.size(); ++a) s << (a ? ", " : "") << face[a];
            s << ") with magnitude " << exact(-q) << "*Pa;\n";
        }
    return s.str();
}

const char* const selfWeight =
    "add acceleration field number 1 ax = 0*g ay = 0*g az = -1*g;\n"
    "add load number 100 to all elements type self_weight use acceleration field number 1;\n";

const char* const oneStaticStep =
    "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 10;\n"
    "define algorithm Newton;\ndefine solver UMFPack;\ndefine load factor increment 1;\n"
    "simulate 1 steps using static algorithm;\n";

const Family families[] = {
    {"8", 8, false, 0},          {"8_order3", 8, false, 3},       {"20", 20, false, 0}, {"20_order2", 20, false, 2},
    {"27", 27, false, 0},        {"27_order5", 27, false, 5},     {"variable_at_20", 20, true, 0},
    {"variable_at_27", 27, true, 0},
};

// Every node's values against the fields, the water with the skeleton.
void expectFields(const BrickBlock& block, const StageResults& r, double (*uz)(double), double (*p)(double)) {
    const int ni = block.step() * block.nx, nj = block.step() * block.ny, nk = block.step() * block.nz;
    const double scale = std::fabs(uz(H)) + std::fabs(uz(H / 2));
    for (int kk = 0; kk <= nk; ++kk)
        for (int j = 0; j <= nj; ++j)
            for (int i = 0; i <= ni; ++i) {
                if (!block.exists(i, j, kk)) continue;
                const int node = block.node(i, j, kk);
                const double z = block.z(kk);
                EXPECT_NEAR(r.displacement(node, 2), uz(z), 1e-7 * scale) << "node " << node;
                EXPECT_NEAR(r.displacement(node, 3), p(z), 1e-6 * rho_f * g * H + 1e-6 * q) << "node " << node;
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(r.displacement(node, c), c == 2 ? r.displacement(node, 2) : 0.0, 1e-7 * scale)
                        << "node " << node << " u" << c;
                    EXPECT_NEAR(r.displacement(node, 4 + c), r.displacement(node, c), 1e-7 * scale)
                        << "node " << node << " U" << c;
                }
            }
}

} // namespace

TEST(SaturatedStaticStage, ASurchargeIsCarriedDrainedByTheSkeletonOnEveryNodeSet) {
    for (const Family& f : families) {
        SCOPED_TRACE(f.label);
        const BrickBlock block = blockOf(f);
        const VeskRun run = runVesk(std::string("static_drained_surcharge_") + f.label,
                                    model(block) + surcharge(block, 1) + oneStaticStep + "bye;\n");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("singular"), std::string::npos) << run.output;
        const StageResults r(run.resultFile("block", "load"));
        ASSERT_TRUE(r.ok()) << run.output;
        expectFields(block, r, [](double z) { return -q * z / Eoed; }, [](double) { return 0.0; });
    }
}

TEST(SaturatedStaticStage, SelfWeightGivesHydrostaticPressureAndTheBuoyantSettlement) {
    for (const Family& f : families) {
        SCOPED_TRACE(f.label);
        const BrickBlock block = blockOf(f);
        const VeskRun run = runVesk(std::string("static_drained_gravity_") + f.label,
                                    model(block) + selfWeight + oneStaticStep + "bye;\n");
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("block", "load"));
        ASSERT_TRUE(r.ok()) << run.output;
        expectFields(
            block, r,
            [](double z) { return -(1 - n) * (rho_s - rho_f) * g * (H * z - z * z / 2) / Eoed; },
            [](double z) { return rho_f * g * (H - z); });
    }
}

// The gravity stage, then the surcharge ramped over t_r = 1 s in a
// transient stage of 200 steps and held.
TEST(SaturatedStaticStage, ATransientStageAfterTheGravityStageConsolidatesAsTerzaghisLayer) {
    constexpr double ramp = 1.0;
    const double cv = k * Eoed, Tr = cv * ramp / (H * H);
    double left = 0.0;
    for (int m = 0; m < 2000; ++m) {
        const double M = (2 * m + 1) * M_PI / 2.0;
        left += 2.0 / (M * M) * -std::expm1(-M * M * Tr) / (M * M * Tr);
    }
    const double expected = -q * H / Eoed * (1.0 - left);
    for (const Family& f : {families[0], families[2], families[4], families[6]}) {
        SCOPED_TRACE(f.label);
        const BrickBlock block = blockOf(f);
        std::ostringstream s;
        s << model(block) << selfWeight << oneStaticStep << "new loading stage \"consolidation\";\n"
          << surcharge(block, 1)
          << "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 20;\n"
             "define algorithm Newton;\ndefine solver UMFPack;\n"
             "define dynamic integrator Newmark with gamma = 0.6 beta = 0.3025;\n"
             "simulate 200 steps using transient algorithm time_step = 0.005*s;\nbye;\n";
        const VeskRun run = runVesk(std::string("gravity_then_consolidation_") + f.label, s.str());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("out of balance"), std::string::npos) << run.output;
        const StageResults gravity(run.resultFile("block", "load"));
        const StageResults r(run.resultFile("block", "consolidation"));
        ASSERT_TRUE(gravity.ok() && r.ok()) << run.output;
        const int top = block.node(0, 0, block.step() * block.nz);
        const double settled = r.displacement(top, 2) - gravity.displacement(top, 2);
        EXPECT_NEAR(settled, expected, 2e-3 * std::fabs(expected));
        // The water's weight stays on its own pressure: the transient
        // stage's first step starts at the hydrostatic pressure.
        const int base = block.node(0, 0, 0);
        EXPECT_NEAR(r.displacement(base, 3, 0), rho_f * g * H, 1e-6 * rho_f * g * H);
    }
}

namespace {

const char* const solveTransient =
    "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 20;\n"
    "define algorithm Newton;\ndefine solver UMFPack;\n";

// The transient schemes, each with a run of 5 steps of 0.01 s.
struct Scheme {
    const char* label;
    const char* statements;
};
const Scheme schemes[] = {
    {"newmark", "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                "simulate 5 steps using transient algorithm time_step = 0.01*s;\n"},
    {"hht", "define dynamic integrator Hilber_Hughes_Taylor with alpha = -0.1;\n"
            "simulate 5 steps using transient algorithm time_step = 0.01*s;\n"},
    {"trbdf2", "define dynamic integrator TRBDF2;\nsimulate 5 steps using transient algorithm time_step = 0.01*s;\n"},
    {"variable_step", "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                      "simulate 5 steps using variable transient algorithm time_step = 0.01*s minimum_time_step = "
                      "0.001*s maximum_time_step = 0.02*s number_of_iterations = 10;\n"},
};

std::string restartFileIn(const VeskRun& run) {
    for (const auto& entry : std::filesystem::directory_iterator(run.folder))
        if (entry.path().string().ends_with("_RESTART.vesk")) return entry.path().string();
    return {};
}

} // namespace

// A transient run after a static stage, with nothing new loaded, starts at
// rest where the static stage ended (compressible grains and water, K_s =
// 36 GPa, K_f = 2.2 GPa): the static stage let go the water that its
// settlement drove out, the water moving with the skeleton, and the
// transient equations balance the water from that state on. Before, they
// balanced it from the start, as if none had gone: under Newmark the top
// of this block rose from -7.21e-4 m to -8.05e-5 m and the base pressure
// went from 19.62 kPa to 39.4 kPa in the first step of 0.01 s (to 0.4 MPa
// within five; HHT, TR-BDF2 and the variable steps alike), and after the
// surcharge in the same stage the top rose from -7.43e-4 m to -1.31e-4 m
// and the base pressure went from 0 to 9.0 kPa. Every node
// holds its static values at every step, under each scheme, after a new
// stage (the gravity stage), after the static run in the same stage (a
// surcharge q of nodal loads on a constant series, which a same stage's
// transient run does not add to, where self weight would grow on with the
// time), and after a restart file written at the end of the gravity stage
// and read in another run, and after such a file that the build before the
// bricks kept their drained water wrote (older/upU_gravity_block, the
// 8-node block's gravity stage; its state read is the static one, which the
// run starts from); the static values are the closed forms (hydrostatic p
// and the buoyant settlement under self weight, q H / E_oed and p = 0 under
// the surcharge).
TEST(SaturatedStaticStage, ATransientRunAfterAStaticStageStartsAtRestWhereItEnded) {
    enum Way { NewStage, SameStage, RestartFile, OlderRestartFile };
    const char* const ways[] = {"new_stage", "same_stage", "restart_file", "older_restart_file"};
    struct Case {
        const Family* family;
        const Scheme* scheme;
        Way way;
    };
    std::vector<Case> cases;
    for (const Family* f : {&families[0], &families[2], &families[4], &families[7]})
        for (const Scheme& scheme : schemes) cases.push_back({f, &scheme, NewStage});
    for (const Scheme& scheme : schemes)
        for (Way way : {SameStage, RestartFile}) cases.push_back({&families[0], &scheme, way});
    cases.push_back({&families[4], &schemes[0], SameStage});
    for (const Family* f : {&families[4], &families[7]}) cases.push_back({f, &schemes[0], RestartFile});
    for (const Scheme& scheme : schemes) cases.push_back({&families[0], &scheme, OlderRestartFile});
    const std::vector<InputFile> one = {{"one.txt", "0 1\n100 1\n"}};
    for (const Case& c : cases) {
        const std::string label = std::string(c.family->label) + "_" + c.scheme->label + "_" + ways[c.way];
        SCOPED_TRACE(label);
        const BrickBlock block = blockOf(*c.family);
        const bool weight = c.way != SameStage;
        const std::string loaded = model(block, true, 36e9, 2.2e9) +
                                   (weight ? std::string(selfWeight) : surcharge(block, 1, "one.txt")) + oneStaticStep;
        const std::string rest = std::string(solveTransient) + c.scheme->statements + "bye;\n";
        VeskRun run, saved;
        if (c.way == NewStage) {
            run = runVesk("rest_after_static_" + label, loaded + "new loading stage \"rest\";\n" + rest);
        } else if (c.way == SameStage) {
            run = runVesk("rest_after_static_" + label, loaded + rest, one);
        } else if (c.way == OlderRestartFile) {
            const std::string older = fixtureBytes("older/upU_gravity_block.vesk.gz");
            ASSERT_FALSE(older.empty());
            run = runVesk("rest_after_static_" + label,
                          "restart model using file \"gravity.vesk\";\nnew loading stage \"rest\";\n" + rest,
                          {{"gravity.vesk", older}});
        } else {
            saved = runVesk("rest_after_static_" + label + "_saved", loaded + "save model;\nbye;\n");
            ASSERT_EQ(saved.status, 0) << saved.output;
            const std::string file = restartFileIn(saved);
            ASSERT_FALSE(file.empty()) << saved.output;
            run = runVesk("rest_after_static_" + label,
                          "restart model using file \"" + file + "\";\nnew loading stage \"rest\";\n" + rest);
        }
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("block", c.way == SameStage ? "load" : "rest"));
        // The static step: the last of the static stage's own file, the
        // second of the stage that goes on with the transient run (after
        // the state it starts from); of the older file, the state the
        // transient stage starts from.
        const StageResults staticStage(c.way == OlderRestartFile ? run.resultFile("block", "rest")
                                                                 : (c.way == RestartFile ? saved : run).resultFile("block", "load"));
        ASSERT_TRUE(staticStage.ok() && r.ok()) << run.output;
        const int staticStep = c.way == SameStage ? 1 : c.way == OlderRestartFile ? 0 : -1;
        const int ni = block.step() * block.nx, nj = block.step() * block.ny, nk = block.step() * block.nz;
        const double settled = weight ? -(1 - n) * (rho_s - rho_f) * g * H * H / 2 / Eoed : -q * H / Eoed;
        const double base = weight ? rho_f * g * H : 0.0;
        EXPECT_NEAR(staticStage.displacement(block.node(0, 0, nk), 2, staticStep), settled, 1e-6 * std::fabs(settled));
        EXPECT_NEAR(staticStage.displacement(block.node(0, 0, 0), 3, staticStep), base, 1e-6 * rho_f * g * H);
        ASSERT_GE(r.steps(), 4);  // the start and 3 steps or more (the variable steps grow)
        for (int step = c.way == SameStage ? 2 : 0; step < r.steps(); ++step)
            for (int kk = 0; kk <= nk; ++kk)
                for (int j = 0; j <= nj; ++j)
                    for (int i = 0; i <= ni; ++i) {
                        if (!block.exists(i, j, kk)) continue;
                        const int node = block.node(i, j, kk);
                        for (int d = 0; d < 7; ++d)
                            EXPECT_NEAR(r.displacement(node, d, step), staticStage.displacement(node, d, staticStep),
                                        d == 3 ? 1e-6 * rho_f * g * H : 1e-6 * std::fabs(settled))
                                << "node " << node << " dof " << d << " step " << step;
                    }
    }
}

// A layer of u-p-U bricks added on the block after its gravity stage is
// placed as a dry brick is: its skeleton's strains count from the nodes'
// displacements at its addition (the old top has settled by the buoyant
// settlement, the new nodes are at 0, and the layer carries no strain), and
// so does its water, so that a transient stage with nothing new loaded
// (the layer given no weight, p held at the new top and freed at the old
// one) starts at rest: the old column keeps its hydrostatic pressure and
// buoyant settlement, the layer p = 0 and no strain. Before, the layer's
// pressure rows counted the water from the model's start, as if the old
// top's settlement had squeezed it: on the 8-node bricks (layers of 1 m,
// compressible grains and water) the new top moved by 0.49 mm in the first
// Newmark step of 0.01 s and the base pressure fell from 19.62 kPa to
// 2.19 kPa, and to -118 kPa by the fifth. The layer given its own weight
// (a load of its own, as a dry brick added takes it) and carried drained by
// a static stage: the pressure is hydrostatic from the new top, rho_f g
// (H + h - z); the column below takes the layer's buoyant weight gamma' h
// (uz grows by -gamma' h z / E_oed), the layer its own from the old top's
// displacement on (-gamma' (h z' - z'^2 / 2) / E_oed more, z' above the old
// top); and a transient stage after it holds that state.
TEST(SaturatedStaticStage, ALayerAddedAfterTheGravityStageStartsAtRestWhereItIsPlaced) {
    struct Case {
        const Family* family;
        const Scheme* scheme;
        bool weighted;  // the layer's weight, carried by a static stage first
    };
    std::vector<Case> cases;
    for (const Scheme& scheme : schemes) cases.push_back({&families[0], &scheme, false});
    for (const Family* f : {&families[2], &families[4], &families[7]}) cases.push_back({f, &schemes[0], false});
    for (const Family* f : {&families[0], &families[2]}) cases.push_back({f, &schemes[0], true});
    for (const Case& c : cases) {
        const std::string label =
            std::string(c.family->label) + "_" + c.scheme->label + (c.weighted ? "_weighted" : "");
        SCOPED_TRACE(label);
        // Three layers of 1 m: the lower two are the block of height H, the
        // third is added.
        BrickBlock block(2, 2, 3, 2.0, 2.0, 1.5 * H, c.family->nodes);
        block.variableNodes = c.family->variable;
        const int ni = block.step() * block.nx, nj = block.step() * block.ny, nk = block.step() * block.nz;
        const int oldTop = block.step() * 2, oldNodes = block.node(ni, nj, oldTop), oldBricks = 2 * block.nx * block.ny;
        std::ostringstream nodes, bricks;
        block.writeNodes(nodes, 7);
        block.writeBricks(bricks, 1, "_upU", constants(36e9, 2.2e9));
        // The statements of the nodes or bricks numbered up to `last`, or
        // above it.
        auto split = [](const std::string& all, int last, bool upTo) {
            std::istringstream in(all);
            std::string line, kept;
            while (std::getline(in, line)) {
                const int number = std::stoi(line.substr(line.find('#') + 1));
                if ((number <= last) == upTo) kept += line + "\n";
            }
            return kept;
        };
        // The added layer's supports, p held at its top and freed below:
        // the old top drains no more.
        std::string layer = rollers(block, oldTop + 1, nk, nk);
        for (int j = 0; j <= nj; ++j)
            for (int i = 0; i <= ni; ++i)
                if (block.exists(i, j, oldTop))
                    layer += "free node number " + std::to_string(block.node(i, j, oldTop)) + " dofs p;\n";
        std::ostringstream script;
        script << "model name \"block\";\nnew loading stage \"load\";\n"
                  "add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 "
                  "elastic_modulus = "
               << exact(E) << "*Pa poisson_ratio = " << exact(nu) << ";\n"
               << split(nodes.str(), oldNodes, true) << split(bricks.str(), oldBricks, true)
               << rollers(block, 0, oldTop, oldTop)
               << selfWeight << oneStaticStep << "new loading stage \"rest\";\n"
               << split(nodes.str(), oldNodes, false) << layer << split(bricks.str(), oldBricks, false);
        if (c.weighted) {
            for (int e = oldBricks + 1; e <= block.brickCount(); ++e)
                script << "add load number " << 100 + e << " to element number " << e
                       << " type self_weight use acceleration field number 1;\n";
            script << oneStaticStep << "new loading stage \"after\";\n";
        }
        script << solveTransient << c.scheme->statements << "bye;\n";
        const VeskRun run = runVesk("layer_added_after_static_" + label, script.str());
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("block", c.weighted ? "after" : "rest"));
        ASSERT_TRUE(r.ok()) << run.output;
        ASSERT_GE(r.steps(), 4);
        const double gamma = (1 - n) * (rho_s - rho_f) * g, h = 0.5 * H, weight = c.weighted ? 1.0 : 0.0;
        const double settled = -gamma * H * H / 2 / Eoed;
        for (int kk = 0; kk <= nk; ++kk)
            for (int j = 0; j <= nj; ++j)
                for (int i = 0; i <= ni; ++i) {
                    if (!block.exists(i, j, kk)) continue;
                    const int node = block.node(i, j, kk);
                    // The state placed: the gravity stage's closed forms
                    // below, rest in the layer.
                    const double z = block.z(std::min(kk, oldTop)), above = block.z(kk) - z;
                    const double placed = kk > oldTop ? 0.0 : -gamma * (H * z - z * z / 2) / Eoed;
                    const double uz = placed - weight * gamma * (h * z + h * above - above * above / 2) / Eoed;
                    const double p = rho_f * g * (c.weighted ? H + h - block.z(kk) : H - z);
                    for (int step = 0; step < r.steps(); ++step) {
                        const std::string at = "node " + std::to_string(node) + " step " + std::to_string(step);
                        for (int d : {2, 6})
                            EXPECT_NEAR(r.displacement(node, d, step), uz, 1e-6 * std::fabs(settled))
                                << at << " dof " << d;
                        for (int d : {0, 1, 4, 5})
                            EXPECT_NEAR(r.displacement(node, d, step), 0.0, 1e-6 * std::fabs(settled)) << at;
                        EXPECT_NEAR(r.displacement(node, 3, step), p, 1e-6 * rho_f * g * H) << at;
                    }
                }
    }
}

// A surcharge q after the gravity stage, ramped over t_r = 1 s in a
// transient stage and held by the next, consolidates as Terzaghi's layer of
// that increment alone (a column 1 m x 1 m x 2 m of 8 bricks on rollers,
// drained at its top; incompressible grains and water; k = 2e-8 m^3 s/kg,
// c_v = k E_oed = 0.538 m^2/s, T = c_v t / H^2 = 0.135 at t_r, 0.54 at 4 s):
// from the gravity stage's state, the settlement is
// q H / E_oed (1/T_r) (T - sum 2/M^4 (1 - e^{-M^2 T})) up to T_r and
// q H / E_oed (1/T_r) (T_r - sum 2/M^4 (e^{-M^2 (T - T_r)} - e^{-M^2 T}))
// after it, and the pressure at the base is the hydrostatic one and
// (q / T_r) sum 2/M^3 sin(M) (1 - e^{-M^2 T}), resp. (e^{-M^2 (T - T_r)} -
// e^{-M^2 T}), more (M = (2m + 1) pi / 2): within 2 % of the settlement and
// 1.5 % of q on the eight-node bricks (1.45 % and 0.91 % at 0.5 s, the
// pressure's front crossing two bricks), 0.2 % and 0.3 % on the others.
// Before, the transient stage started by undoing the gravity stage's
// settlement: the top rose by 0.56 mm at 0.5 s, where the series settles it
// by 0.072 mm, and the base's excess pressure was 21.1 kPa at t_r for the
// series' 9.71 kPa.
TEST(SaturatedStaticStage, ASurchargeAfterTheGravityStageConsolidatesAsTerzaghisLayerOfTheIncrement) {
    constexpr double slow = 2e-8, ramp = 1.0;
    const double cv = slow * Eoed, Tr = cv * ramp / (H * H);
    // Settlement (down) and excess base pressure of the series at time t.
    auto series = [&](double t, double& settlement, double& pressure) {
        const double T = cv * t / (H * H);
        double s = std::min(T, Tr), p = 0.0;
        for (int m = 0; m < 2000; ++m) {
            const double M = (2 * m + 1) * M_PI / 2.0, M2 = M * M;
            const double grown = T <= Tr ? -std::expm1(-M2 * T) : std::exp(-M2 * (T - Tr)) - std::exp(-M2 * T);
            s -= 2.0 / (M2 * M2) * grown;
            p += 2.0 / (M2 * M) * (m % 2 == 0 ? 1.0 : -1.0) * grown;
        }
        settlement = q * H / Eoed * s / Tr;
        pressure = q * p / Tr;
    };
    for (const Family& f : {families[0], families[2], families[4], families[7]}) {
        SCOPED_TRACE(f.label);
        const double settling = f.nodes == 8 ? 2e-2 : 2e-3, pressing = f.nodes == 8 ? 1.5e-2 : 3e-3;
        BrickBlock block(1, 1, 8, 1.0, 1.0, H, f.nodes);
        block.variableNodes = f.variable;
        std::ostringstream s;
        s << model(block, true, 1e20, 1e20, slow) << selfWeight << oneStaticStep << "new loading stage \"ramp\";\n"
          << surcharge(block, 1) << solveTransient
          << "define dynamic integrator Newmark with gamma = 0.6 beta = 0.3025;\n"
             "simulate 100 steps using transient algorithm time_step = 0.01*s;\n"
             "new loading stage \"hold\";\n"
          << solveTransient
          << "define dynamic integrator Newmark with gamma = 0.6 beta = 0.3025;\n"
             "simulate 300 steps using transient algorithm time_step = 0.01*s;\nbye;\n";
        const VeskRun run = runVesk(std::string("gravity_then_surcharge_") + f.label, s.str());
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults gravity(run.resultFile("block", "load"));
        const StageResults ramped(run.resultFile("block", "ramp")), held(run.resultFile("block", "hold"));
        ASSERT_TRUE(gravity.ok() && ramped.ok() && held.ok()) << run.output;
        const int top = block.node(0, 0, block.step() * block.nz), base = block.node(0, 0, 0);
        EXPECT_NEAR(gravity.displacement(base, 3), rho_f * g * H, 1e-6 * rho_f * g * H);
        // Each stage's time starts at 0: the holding stage's is t - t_r.
        struct At {
            const StageResults* stage;
            double time, start;
        } checks[] = {{&ramped, 0.5, 0.0}, {&ramped, 1.0, 0.0}, {&held, 2.0, ramp}, {&held, 4.0, ramp}};
        for (const At& at : checks) {
            SCOPED_TRACE(at.time);
            const std::vector<float>& times = at.stage->times();
            int step = -1;
            for (int i = 0; i < static_cast<int>(times.size()); ++i)
                if (std::fabs(times[i] - (at.time - at.start)) < 1e-4) step = i;
            ASSERT_GE(step, 0);
            double settlement, pressure;
            series(at.time, settlement, pressure);
            EXPECT_NEAR(gravity.displacement(top, 2) - at.stage->displacement(top, 2, step), settlement,
                        settling * settlement);
            EXPECT_NEAR(at.stage->displacement(base, 3, step) - rho_f * g * H, pressure, pressing * q);
        }
    }
}

// Side faces whose water displacement across them is free (ux, uy held,
// Ux, Uy not) drain in a transient stage, where the water's equations give
// p the value of the face's load, 0 here; the static stage's steady flow
// takes them as impervious and leaves the hydrostatic pressure on them, so
// a transient stage after it cannot start at rest. The static run says so
// once, naming the side nodes whose pressure it left (the 16 below the
// drained top on the 8-node block, node 1 the first) and what to hold. No
// word where the sides hold Ux and Uy (the rollers), nor where the static
// pressure is 0 on them (a surcharge alone, carried drained): those runs
// and the transient stage agree.
TEST(SaturatedStaticStage, AStaticStageNamesTheFacesThatItsSteadyFlowTakesAsImperviousButATransientDrains) {
    const BrickBlock block = blockOf(families[0]);
    auto sidesFree = [](std::string script) {
        for (const char* held : {" ux Ux", " uy Uy"})
            for (std::size_t at; (at = script.find(held)) != std::string::npos;) script.erase(at + 3, 3);
        return script;
    };
    const char* const warned = "lie on faces of the model's boundary where neither p nor the water's displacement";
    struct Case {
        const char* label;
        std::string script;
        bool warns;
    } cases[] = {
        {"sides_free_self_weight", sidesFree(model(block)) + selfWeight, true},
        {"rollers_self_weight", model(block) + selfWeight, false},
        {"sides_free_surcharge", sidesFree(model(block)) + surcharge(block, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const VeskRun run = runVesk(std::string("static_draining_faces_") + c.label,
                                    c.script + oneStaticStep + "simulate 1 steps using static algorithm;\nbye;\n");
        ASSERT_EQ(run.status, 0) << run.output;
        const std::size_t at = run.output.find(warned);
        if (!c.warns) {
            EXPECT_EQ(at, std::string::npos) << run.output;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(warned, at + 1), std::string::npos) << "warned twice\n" << run.output;
        EXPECT_NE(run.output.find("WARNING: 16 nodes of u-p-U bricks (1, 2, 3, 4, 6, 7, 8, 9, ...)"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("fix node No 1 dofs Ux;"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("fix node No 1 dofs p;"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("node 1 on a face of element 1 (8NodeBrick_upU)"), std::string::npos) << run.output;
    }
    // The face it names is its own copy: the list it came from is emptied
    // before the message is written (it wrote freed memory as the type of a
    // variable-node brick, a name too long to survive by chance).
    const BrickBlock variable = blockOf(families[7]);
    const VeskRun run = runVesk("static_draining_faces_variable", sidesFree(model(variable)) + selfWeight +
                                                                      oneStaticStep + "bye;\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("on a face of element 1 (8_27_NodeBrick_upU) whose normal is"), std::string::npos)
        << run.output;
}

// Ties hold the water across a face as a support does. The block with its
// sides' water free (ux, uy held, Ux, Uy not) under self weight, its water
// displacements tied across the block level by level (Ux of each node of
// the face x = 2 m to that of the node opposite it on x = 0, Uy likewise),
// holds no water on its sides: what leaves through one face enters through
// the other, as in a column whose sides are tied level by level. With the
// water tied to the skeleton at each side node (Ux to ux, Uy to uy: the
// face moves with the skeleton, impervious) the same. Both are quiet, and a
// transient stage after the gravity stage with nothing new loaded keeps
// every DOF where the static stage left it. Ties between the nodes of one
// face (Ux of each node of x = 2 m to the next along y) leave it draining:
// still warned, and the transient stage does not start at rest there (the
// hydrostatic pressure on the face drains towards 0).
TEST(SaturatedStaticStage, TiesThatHoldTheWaterAcrossAFaceCountAsHoldingIt) {
    const BrickBlock block = blockOf(families[0]);
    const int ni = block.step() * block.nx, nj = block.step() * block.ny, nk = block.step() * block.nz;
    std::string script = model(block);
    for (const char* held : {" ux Ux", " uy Uy"})
        for (std::size_t at; (at = script.find(held)) != std::string::npos;) script.erase(at + 3, 3);
    auto tie = [](int master, const char* masterDof, int slave, const char* slaveDof) {
        return "add constraint equal_dof with node No " + std::to_string(master) + " dof " + masterDof +
               " master and node No " + std::to_string(slave) + " dof " + slaveDof + " slave;\n";
    };
    // The block is square: ni = nj.
    std::string across, toSkeleton, alongOneFace;
    for (int kk = 0; kk <= nk; ++kk)
        for (int m = 0; m <= ni; ++m) {
            across += tie(block.node(0, m, kk), "Ux", block.node(ni, m, kk), "Ux");
            across += tie(block.node(m, 0, kk), "Uy", block.node(m, nj, kk), "Uy");
            for (int side : {0, ni}) {
                toSkeleton += tie(block.node(side, m, kk), "ux", block.node(side, m, kk), "Ux");
                toSkeleton += tie(block.node(m, side, kk), "uy", block.node(m, side, kk), "Uy");
            }
            // Only the face x = 2 m left to drain, its nodes tied to each
            // other: x = 0 holds Ux, the faces along y are tied across.
            alongOneFace += "fix node No " + std::to_string(block.node(0, m, kk)) + " dofs Ux;\n";
            alongOneFace += tie(block.node(m, 0, kk), "Uy", block.node(m, nj, kk), "Uy");
            if (m > 0) alongOneFace += tie(block.node(ni, m - 1, kk), "Ux", block.node(ni, m, kk), "Ux");
        }
    const char* const warned = "lie on faces of the model's boundary where neither p nor the water's displacement";
    struct Case {
        const char* label;
        std::string ties;
        bool warns;
    } cases[] = {
        {"tied_across", across, false},
        {"tied_to_the_skeleton", toSkeleton, false},
        {"tied_along_one_face", alongOneFace, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const VeskRun run =
            runVesk(std::string("static_faces_held_by_ties_") + c.label,
                    script + c.ties + selfWeight + oneStaticStep + "new loading stage \"rest\";\n" + solveTransient +
                        schemes[0].statements + "bye;\n");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find(warned) != std::string::npos, c.warns) << run.output;
        if (c.warns) {
            // The face's first node, at the base's corner (2 m, 0, 0).
            EXPECT_NE(run.output.find("(node " + std::to_string(block.node(ni, 0, 0)) + " on a face of element"),
                      std::string::npos)
                << run.output;
            EXPECT_NE(run.output.find("fix node No " + std::to_string(block.node(ni, 0, 0)) + " dofs Ux;)"),
                      std::string::npos)
                << run.output;
        }
        const StageResults gravity(run.resultFile("block", "load")), rest(run.resultFile("block", "rest"));
        ASSERT_TRUE(gravity.ok() && rest.ok()) << run.output;
        double moved = 0.0, pressureChange = 0.0;
        for (int step = 0; step < rest.steps(); ++step)
            for (int kk = 0; kk <= nk; ++kk)
                for (int j = 0; j <= nj; ++j)
                    for (int i = 0; i <= ni; ++i) {
                        const int node = block.node(i, j, kk);
                        for (int d = 0; d < 7; ++d) {
                            const double change = std::fabs(rest.displacement(node, d, step) - gravity.displacement(node, d, -1));
                            (d == 3 ? pressureChange : moved) = std::max(d == 3 ? pressureChange : moved, change);
                        }
                    }
        const double settled = (1 - n) * (rho_s - rho_f) * g * H * H / 2 / Eoed;
        if (c.warns) {
            // The face drains: its pressure falls by a share of the
            // hydrostatic rho_f g H within the 0.05 s.
            EXPECT_GT(pressureChange, 1e-3 * rho_f * g * H);
        } else {
            EXPECT_LT(pressureChange, 1e-6 * rho_f * g * H);
            EXPECT_LT(moved, 1e-6 * settled);
        }
    }
}

// The water held where the skeleton moves: the block's faces x = 0 and
// x = 2 m holding Ux but not ux. Held there, the water stays with the
// ground, and in a transient stage its drag on the skeleton (porosity^2 /
// permeability times their relative velocity) holds the skeleton with it:
// the first transient run of a stage warns, once, naming the nodes (the 18
// of both faces), the first one's DOFs and what holds its water (a support,
// a tie to a held DOF, an imposed motion). The water held where the
// skeleton is held too (the rollers, a rigid wall), tied to the skeleton at
// the node, or moving with the skeleton in an imposed motion of both, is
// not held to the ground: quiet. A static stage, which has no drag, is
// quiet.
TEST(SaturatedStaticStage, WaterHeldToTheGroundWhereTheSkeletonMovesIsWarnedAtATransientStage) {
    const BrickBlock block = blockOf(families[0]);
    const int ni = block.step() * block.nx, nj = block.step() * block.ny, nk = block.step() * block.nz;
    const std::string rollers = model(block);
    // The x faces with ux free, and with Ux free as well; the base holds
    // ux, which keeps the block in place along x.
    std::string base;
    for (int j = 0; j <= nj; ++j)
        for (int i = 0; i <= ni; ++i) base += "fix node No " + std::to_string(block.node(i, j, 0)) + " dofs ux;\n";
    auto skeletonFree = [&](std::string script) {
        for (std::size_t at; (at = script.find(" ux Ux")) != std::string::npos;) script.erase(at, 3);
        return script + base;
    };
    auto bothFree = [&](std::string script) {
        for (std::size_t at; (at = script.find(" ux Ux")) != std::string::npos;) script.erase(at, 6);
        // A support left with no DOF.
        return std::regex_replace(script, std::regex("fix node number [0-9]+ dofs;\n"), "") + base;
    };
    auto tie = [](int master, const char* masterDof, int slave, const char* slaveDof) {
        return "add constraint equal_dof with node No " + std::to_string(master) + " dof " + masterDof +
               " master and node No " + std::to_string(slave) + " dof " + slaveDof + " slave;\n";
    };
    auto motion = [](int number, int node, const char* dof) {
        return "add imposed motion No " + std::to_string(number) + " to node No " + std::to_string(node) + " dof " +
               dof + " time_step = 0.01*s displacement_scale_unit = 1*m displacement_file = \"u.txt\" "
               "velocity_scale_unit = 1*m/s velocity_file = \"v.txt\" acceleration_scale_unit = 1*m/s^2 "
               "acceleration_file = \"a.txt\";\n";
    };
    std::string toSkeleton, toHeldWall, waterMoved, bothMoved;
    int number = 200;
    for (int kk = 0; kk <= nk; ++kk)
        for (int m = 0; m <= nj; ++m) {
            for (int side : {0, ni}) toSkeleton += tie(block.node(side, m, kk), "ux", block.node(side, m, kk), "Ux");
            // x = 0 on rollers (ux and Ux held); x = 2 m: ux free, Ux tied
            // to the held Ux opposite.
            toHeldWall += "fix node No " + std::to_string(block.node(0, m, kk)) + (kk > 0 ? " dofs ux Ux;\n" : " dofs Ux;\n") +
                          tie(block.node(0, m, kk), "Ux", block.node(ni, m, kk), "Ux");
            if (kk == 0) continue;  // the base holds ux
            waterMoved += motion(number++, block.node(ni, m, kk), "Ux");
            bothMoved += motion(number++, block.node(ni, m, kk), "ux");
            bothMoved += motion(number++, block.node(ni, m, kk), "Ux");
        }
    const std::string record = "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n";
    const std::vector<InputFile> files = {{"u.txt", record}, {"v.txt", record}, {"a.txt", record}};
    const char* const warned = "of u-p-U bricks (";
    const char* const held = "hold the water's displacement where the skeleton's is free";
    struct Case {
        const char* label;
        std::string model;
        std::string shaking;  // statements of the transient stage
        const char* heading;  // the warning's opening, or none
        std::string first;    // what it says of the first node
    } cases[] = {
        {"rollers", rollers, "", nullptr, ""},
        {"water_held_by_supports", skeletonFree(rollers), "", "WARNING: 12 nodes",
         "(the first: node " + std::to_string(block.node(0, 0, 1)) + " of element 1 (8NodeBrick_upU), its Ux held by a support (fix ...) while its ux is free)"},
        {"water_tied_to_the_skeleton", bothFree(rollers) + toSkeleton, "", nullptr, ""},
        {"water_tied_to_a_held_wall", bothFree(rollers) + toHeldWall, "", "WARNING: 6 nodes",
         "(the first: node " + std::to_string(block.node(ni, 0, 1)) +
             " of element 2 (8NodeBrick_upU), its Ux held by a tie to a held DOF while its ux is free)"},
        {"water_in_an_imposed_motion", bothFree(rollers), waterMoved, "WARNING: 6 nodes",
         "its Ux held by an imposed motion while its ux is free"},
        {"both_in_an_imposed_motion", bothFree(rollers), bothMoved, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const VeskRun run = runVesk(std::string("water_held_where_the_skeleton_moves_") + c.label,
                                    c.model + selfWeight + oneStaticStep + "new loading stage \"shake\";\n" +
                                        c.shaking + solveTransient + schemes[0].statements +
                                        "simulate 2 steps using transient algorithm time_step = 0.01*s;\nbye;\n",
                                    files);
        ASSERT_EQ(run.status, 0) << run.output;
        const std::size_t at = run.output.find(held);
        if (c.heading == nullptr) {
            EXPECT_EQ(at, std::string::npos) << run.output;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(held, at + 1), std::string::npos) << "warned twice\n" << run.output;
        // Not at the static stage: the warning follows its result file.
        EXPECT_GT(at, run.output.find("block_load.h5.zuvoutput")) << run.output;
        EXPECT_NE(run.output.find(std::string(c.heading) + " " + warned), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.first, at), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("level by level", at), std::string::npos) << run.output;
    }
}

namespace {

// A column of four u-p-U bricks (1 m x 1 m, 0.5 m high, linear elastic, k =
// 1e-8 m^3 s/kg, a sand's, unless given), its base held, y held, each
// level's skeleton and water tied across, drained at the top: `hold` holds
// the water along x at every level above the base ("Ux", where the ties
// then leave Ux) or at the surface alone ("UxTop"), or along z at the surface
// level), or both ("UxUz"), the skeleton free. The gravity stage, then
// `stage`: "shaking" (a uniform acceleration along ux, a.txt), "surcharge"
// (a face pressure ramped over the stage), "vertical_shaking" (along uz),
// "water_shaking" (a uniform acceleration of the water's Ux), "imposed"
// (the base's skeleton and water given a motion along x, d.txt, v.txt and
// a.txt) or "water_motion" (the water alone given that motion at the top,
// the skeleton free there).
std::string heldWaterColumn(const std::string& hold, const std::string& stage, double kk = 1e-8, int steps = 100) {
    constexpr int levels = 4;
    const bool top = hold.find("UxTop") != std::string::npos;
    const bool ux = hold.find("Ux") != std::string::npos, uz = hold.find("Uz") != std::string::npos;
    std::ostringstream s;
    s << "model name \"column\";\nadd material number 1 type linear_elastic_isotropic_3d mass_density = "
         "2000*kg/m^3 elastic_modulus = "
      << exact(E) << "*Pa poisson_ratio = " << exact(nu) << ";\n";
    const int xy[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int j = 0; j <= levels; ++j)
        for (int a = 0; a < 4; ++a)
            s << "add node number " << 4 * j + a + 1 << " at (" << xy[a][0] << "*m, " << xy[a][1] << "*m, "
              << 0.5 * j << "*m) with 7 dofs;\n";
    for (int j = 0; j < levels; ++j) {
        const int b = 4 * j;
        s << "add element number " << j + 1 << " type 8NodeBrick_upU with nodes (" << b + 8 << ", " << b + 7
          << ", " << b + 5 << ", " << b + 6 << ", " << b + 4 << ", " << b + 3 << ", " << b + 1 << ", " << b + 2
          << ") use material number 1" << constants(1e20, 2.2e9, kk) << ";\n";
    }
    for (int a = 1; a <= 4; ++a) s << "fix node number " << a << " dofs ux uy uz Ux Uy Uz;\n";
    for (int j = 1; j <= levels; ++j) {
        const bool heldX = ux && (!top || j == levels);
        for (int a = 1; a <= 4; ++a)
            s << "fix node number " << 4 * j + a << " dofs uy Uy" << (heldX ? " Ux" : "") << (j == levels ? " p" : "")
              << ";\n";
        for (int a = 2; a <= 4; ++a)
            s << "add constraint equal_dof with master node number " << 4 * j + 1 << " and slave node number "
              << 4 * j + a << " dof to constrain " << (heldX ? "ux uz Uz" : "ux uz Ux Uz") << ";\n";
    }
    if (uz) s << "fix node number " << 4 * levels + 1 << " dofs Uz;\n";
    s << "new loading stage \"gravity\";\n" << selfWeight << oneStaticStep << "new loading stage \"" << stage
      << "\";\n";
    const auto motion = [&s](int number, int node, const char* dof) {
        s << "add imposed motion number " << number << " to node number " << node << " dof " << dof
          << " time_step = 0.005*s displacement_scale_unit = 1*m displacement_file = \"d.txt\" velocity_scale_unit "
             "= 1*m/s velocity_file = \"v.txt\" acceleration_scale_unit = 1*m/s^2 acceleration_file = \"a.txt\";\n";
    };
    if (stage == "surcharge") {
        s << "add load number 1 to element number " << levels << " type surface at nodes (" << 4 * levels + 1
          << ", " << 4 * levels + 2 << ", " << 4 * levels + 4 << ", " << 4 * levels + 3 << ") with magnitude "
          << exact(-q) << "*Pa;\n";
    } else if (stage == "imposed") {
        for (int a = 1; a <= 4; ++a) {
            s << "free node number " << a << " dofs ux Ux;\n";
            motion(10 + 2 * a, a, "ux");
            motion(11 + 2 * a, a, "Ux");
        }
    } else if (stage == "water_motion") {
        motion(10, 4 * levels + 1, "Ux");
    } else {
        s << "add uniform acceleration number 2 to all nodes dof "
          << (stage == "shaking" ? "ux" : stage == "water_shaking" ? "Ux" : "uz")
          << " time_step = 0.005*s scale_factor = 1*m/s^2 initial_velocity = 0*m/s acceleration_file = "
             "\"a.txt\";\n";
    }
    s << solveTransient << "define dynamic integrator Newmark with gamma = 0.6 beta = 0.3025;\n"
      << "simulate " << steps << " steps using transient algorithm time_step = 0.005*s;\nbye;\n";
    return s.str();
}

// The records of a sine of `hertz`: the acceleration sin(w t) (a.txt) for
// the uniform accelerations; for the imposed motions the displacement
// D (1 - cos(w t)) / 2 (d.txt), its velocity and its acceleration (v.txt,
// a.txt), which start from rest.
std::vector<InputFile> sineRecords(double hertz, bool imposed, double D = 1e-3) {
    const double w = 2 * M_PI * hertz;
    std::string d, v, a;
    for (int i = 0; i <= 420; ++i) {
        const double t = 0.005 * i;
        d += exact(D * (1 - std::cos(w * t)) / 2) + "\n";
        v += exact(D * w * std::sin(w * t) / 2) + "\n";
        a += exact(imposed ? D * w * w * std::cos(w * t) / 2 : std::sin(w * t)) + "\n";
    }
    if (!imposed) return {{"a.txt", a}};
    return {{"d.txt", d}, {"v.txt", v}, {"a.txt", a}};
}

} // namespace

// What the water held where the skeleton moves does, as the warning tells
// it along each held direction, against the tied column's own run and the
// motion given by hand:
// - held along x at every level under a shaking along x (a sine of 5 Hz,
//   1 m/s^2, below the column's first mode), in a sand, the soil barely
//   moves (the surface's peak ux under 5 % of the tied column's); held at
//   the surface alone under a uniform acceleration of the water's Ux, which
//   shakes the model along x as well, the surface shakes less (under 10 %);
//   in an open gravel (5e-5 m^3 s/kg) at 9 Hz, near the first mode, the
//   drag is weak and the surface shakes a little more than the tied
//   column's, which the warning allows: it claims less only of a sand;
// - held along x at every level where imposed motions move the base (the
//   skeleton's and the water's, D = 1 mm by hand), the soil is held at
//   rest (the surface's absolute peak under 1 % of D) and the base's
//   motion goes into the bottom brick (its shear over 80 % of D, over
//   twice the tied column's); the warning says so, and not that the water
//   stays with the ground;
// - the water alone given that motion at the top (the skeleton free), its
//   drag drives the soil there with it (the top's peak ux over half of D);
// - held along z at the surface, the shaking goes on as in the tied column
//   (within 2 %), and what the hold holds back is the settlement under a
//   surcharge ramped in a transient stage (under half the tied column's),
//   which the water held along x leaves as it is. A shaking along z with
//   the water held along z is told that only a run with the water free
//   shows what the hold does; both held, each direction is told with its
//   nodes.
TEST(SaturatedStaticStage, WaterHeldToTheGroundIsToldWhatItDoesAlongEachDirection) {
    const char* const held = "hold the water's displacement where the skeleton's is free";
    const char* const alongShakenX = "Along ux, along which this stage shakes the model, the water held there moves "
                                     "with the ground, and its drag pulls the soil there toward the ground's motion";
    const char* const dependsOnPermeability =
        "in an open soil (a gravel's, 1e-5 m^3 s/kg or more) the drag is weak, and the soil may shake more or less "
        "than with the water free: a run with the water left free there tells by how much.";
    const char* const absolute = "Along ux, along which this stage shakes the model by imposed motions, the "
                                 "displacements are the ground's own, not relative to it: the water held there "
                                 "stays at rest while the ground moves";
    const char* const ownMotion = "Along ux, the water there follows the motion imposed on it, and its drag pulls "
                                  "the soil there toward that motion";
    const char* const vertical = "Along uz, the vertical, the hold does not stop a shaking along another "
                                 "direction, nor the pore pressures it builds: what it holds back is the "
                                 "settlement there";
    const char* const alongFreeX = "Along ux, along which this stage does not shake the model, the drag holds back "
                                   "the soil's own motion along ux there, and not a shaking along the other "
                                   "directions.";
    const char* const verticalShaken = "Along uz, the vertical, along which this stage shakes the model too, the "
                                       "hold changes the soil's motion along uz there by an amount and a sign that "
                                       "depend on the model: a run with the water left free there tells how.";
    constexpr double D = 1e-3;  // the imposed motions' largest displacement
    struct Range {
        double low = -1e9, high = 1e9;
    };
    struct Case {
        const char* label;
        const char* hold;
        const char* stage;
        double kk, hertz;
        int steps;
        std::vector<std::string> told, notTold;
        // The surface's peak ux (relative to the base) over the tied
        // column's; its settlement over the tied column's; the bottom
        // brick's peak shear (ux of the first level less the base's) over
        // D, and over the tied column's; the surface's peak absolute ux
        // over D: each within.
        Range peakShare, settlementShare, bottomShearOfD, bottomShearOverTied, surfaceOfD;
    } cases[] = {
        {"Ux_shaking", "Ux", "shaking", 1e-8, 5, 100, {alongShakenX, dependsOnPermeability},
         {vertical, "settlement", "imposed"}, {0.0, 0.05}, {}, {}, {}, {}},
        {"UxTop_water_shaking", "UxTop", "water_shaking", 1e-8, 5, 100, {alongShakenX}, {"does not shake"},
         {0.0, 0.1}, {}, {}, {}, {}},
        {"Ux_shaking_gravel", "Ux", "shaking", 5e-5, 9, 400, {alongShakenX, dependsOnPermeability}, {},
         {1.0, 1.1}, {}, {}, {}, {}},
        {"Ux_imposed", "Ux", "imposed", 1e-8, 5, 100, {absolute, "give its Ux the ground's imposed motion"},
         {"moves with the ground", "stays with the ground", "shakes less"}, {}, {}, {0.8, 1.01}, {2.0, 1e9},
         {0.0, 0.01}},
        {"water_motion", "", "water_motion", 1e-8, 5, 100, {ownMotion, "drives the soil there along with the water"},
         {"moves with the ground", "stays with the ground", "shakes less"}, {}, {}, {}, {}, {0.5, 1.01}},
        {"Uz_shaking", "Uz", "shaking", 1e-8, 5, 100, {vertical}, {"shakes less", "barely", "do not build up"},
         {0.98, 1.02}, {}, {}, {}, {}},
        {"Uz_surcharge", "Uz", "surcharge", 1e-8, 5, 100, {vertical}, {"shakes less"}, {}, {0.0, 0.5}, {}, {}, {}},
        {"Ux_surcharge", "Ux", "surcharge", 1e-8, 5, 100, {alongFreeX}, {"shakes less", "settlement"}, {},
         {0.99, 1.01}, {}, {}, {}},
        {"Uz_vertical_shaking", "Uz", "vertical_shaking", 1e-8, 5, 100, {verticalShaken},
         {"shakes less", "settlement"}, {}, {}, {}, {}, {}},
        {"UxUz_shaking", "UxUz", "shaking", 1e-8, 5, 100,
         {"Along ux (16 nodes held: 5, 6, 7, 8, 9, 10, 11, 12, ... (16 in all)), along which this stage shakes",
          "Along uz, the vertical (4 nodes held: 17, 18, 19 and 20), the hold does not stop"},
         {}, {0.0, 0.05}, {}, {}, {}, {}},
    };
    struct Measured {
        double peak = 0.0, settlement = 0.0, bottomShear = 0.0, surface = 0.0;
    };
    // Over the stage: the surface's peak ux relative to the base and its
    // peak absolute ux, its settlement, the bottom brick's peak shear.
    auto measure = [](const VeskRun& run, const std::string& stage) {
        const StageResults gravity(run.resultFile("column", "gravity")), r(run.resultFile("column", stage));
        EXPECT_TRUE(gravity.ok() && r.ok()) << run.output;
        Measured m;
        for (int step = 0; r.ok() && step < r.steps(); ++step) {
            const double base = r.displacement(1, 0, step), top = r.displacement(17, 0, step);
            m.peak = std::max(m.peak, std::fabs(top - base));
            m.surface = std::max(m.surface, std::fabs(top));
            m.bottomShear = std::max(m.bottomShear, std::fabs(r.displacement(5, 0, step) - base));
        }
        if (r.ok() && gravity.ok()) m.settlement = r.displacement(17, 2) - gravity.displacement(17, 2);
        return m;
    };
    auto within = [](double value, const Range& range, const char* what) {
        EXPECT_GE(value, range.low) << what;
        EXPECT_LE(value, range.high) << what;
    };
    std::map<std::string, Measured> tied;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const bool imposed = std::string(c.stage) == "imposed" || std::string(c.stage) == "water_motion";
        const std::vector<InputFile> files = sineRecords(c.hertz, imposed, D);
        const std::string key = std::string(c.stage) + "_" + exact(c.kk) + "_" + exact(c.hertz);
        if (tied.count(key) == 0) {
            const VeskRun run = runVesk(std::string("water_held_told_tied_") + c.label,
                                        heldWaterColumn("", c.stage, c.kk, c.steps), files);
            ASSERT_EQ(run.status, 0) << run.output;
            // Held nowhere but by the imposed motion of its own.
            if (std::string(c.stage) != "water_motion") {
                EXPECT_EQ(run.output.find(held), std::string::npos) << run.output;
            }
            tied[key] = measure(run, c.stage);
        }
        const Measured& free = tied[key];
        const VeskRun run = runVesk(std::string("water_held_told_") + c.label,
                                    heldWaterColumn(c.hold, c.stage, c.kk, c.steps), files);
        ASSERT_EQ(run.status, 0) << run.output;
        const std::size_t at = run.output.find(held);
        ASSERT_NE(at, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(held, at + 1), std::string::npos) << "warned twice\n" << run.output;
        const std::string warning = run.output.substr(at, run.output.find('\n', at) - at);
        for (const std::string& text : c.told) EXPECT_NE(warning.find(text), std::string::npos) << text << "\n" << warning;
        for (const std::string& text : c.notTold) EXPECT_EQ(warning.find(text), std::string::npos) << text << "\n" << warning;
        const Measured m = measure(run, c.stage);
        if (free.peak > 0.0) within(m.peak / free.peak, c.peakShare, "the surface's peak over the tied column's");
        if (free.settlement < 0.0)
            within(m.settlement / free.settlement, c.settlementShare, "the settlement over the tied column's");
        within(m.bottomShear / D, c.bottomShearOfD, "the bottom brick's shear over D");
        if (free.bottomShear > 0.0)
            within(m.bottomShear / free.bottomShear, c.bottomShearOverTied, "the bottom brick's shear over the tied column's");
        within(m.surface / D, c.surfaceOfD, "the surface's absolute peak over D");
    }
    // The tied columns shake: a share of nothing would hold nothing.
    for (const auto& [key, m] : tied) {
        if (key.rfind("shaking_", 0) == 0 || key.rfind("imposed_", 0) == 0) {
            EXPECT_GT(m.peak, 1e-5) << key;
        }
    }
}

namespace {

// A column of four u-p-U bricks of `nodes` nodes (1 m x 1 m, 0.5 m high,
// linear elastic, k = 1e-6 m^3 s/kg), its base held, y held for both
// phases, each level's skeleton and water tied across level by level (its
// sides tied to the sides opposite), p held at the surface: there the water
// is held vertically (`topHeld`, the ties leave Uz) or tied across as below.
// The gravity stage, then a transient stage under a surcharge ramped over
// its second; `freeTop` frees p at the surface for that stage.
std::string tiedColumn(int nodes, bool topHeld, bool freeTop) {
    BrickBlock block(1, 1, 4, 1.0, 1.0, 2.0, nodes);
    const int top = block.step() * block.nz, m = block.step();
    std::ostringstream s;
    s << "model name \"column\";\nadd material number 1 type linear_elastic_isotropic_3d mass_density = "
         "2000*kg/m^3 elastic_modulus = "
      << exact(E) << "*Pa poisson_ratio = " << exact(nu) << ";\n";
    block.writeNodes(s, 7);
    block.writeBricks(s, 1, "_upU", constants(1e20, 2.2e9, 1e-6));
    for (int kk = 0; kk <= top; ++kk)
        for (int j = 0; j <= m; ++j)
            for (int i = 0; i <= m; ++i) {
                if (!block.exists(i, j, kk)) continue;
                const int no = block.node(i, j, kk);
                if (kk == 0) {
                    s << "fix node number " << no << " dofs ux uy uz Ux Uy Uz;\n";
                    continue;
                }
                s << "fix node number " << no << " dofs uy Uy" << (kk == top ? " p" : "")
                  << (kk == top && topHeld ? " Uz" : "") << ";\n";
                if (no != block.node(0, 0, kk))
                    s << "add constraint equal_dof with master node number " << block.node(0, 0, kk)
                      << " and slave node number " << no << " dof to constrain ux uz Ux"
                      << (kk == top && topHeld ? "" : " Uz") << ";\n";
            }
    s << "new loading stage \"gravity\";\n" << selfWeight << oneStaticStep << "new loading stage \"surcharge\";\n";
    if (freeTop)
        for (int j = 0; j <= m; ++j)
            for (int i = 0; i <= m; ++i)
                if (block.exists(i, j, top)) s << "free node number " << block.node(i, j, top) << " dofs p;\n";
    s << surcharge(block, 1) << solveTransient << "define dynamic integrator Newmark with gamma = 0.6 beta = 0.3025;\n"
      << "simulate 100 steps using transient algorithm time_step = 0.01*s;\nbye;\n";
    return s.str();
}

} // namespace

// The pore pressure held where the water cannot leave the model is warned
// of at every such node, whatever the bricks' node set: a column whose sides
// are tied level by level to the sides opposite lets no water out across
// them (what leaves across one side comes in across the other), so with its
// water held vertically at the surface the whole surface is impervious, and
// p held there makes the pressures below alternate from node to node up
// the column under a surcharge (neighbours differing by more than half the
// larger),
// where with p freed there they are even (within 5 % of their mean). Both
// the eight-node and the twenty-node column name every node of the surface
// (not only the mid-side nodes of the twenty-node one, which no tied side
// passes through); with the surface drained (its water tied across, not
// held) neither warns.
TEST(SaturatedStaticStage, APressureHeldWhereTiedSidesLetNoWaterOutIsWarnedAtEveryNodeOfTheFace) {
    const std::string warning = "WARNING: the pore pressure p is held at ";
    for (const int nodes : {8, 20}) {
        SCOPED_TRACE(std::to_string(nodes) + "-node bricks");
        const BrickBlock block(1, 1, 4, 1.0, 1.0, 2.0, nodes);
        const int top = block.step() * block.nz, m = block.step();
        std::vector<int> surface;
        for (int j = 0; j <= m; ++j)
            for (int i = 0; i <= m; ++i)
                if (block.exists(i, j, top)) surface.push_back(block.node(i, j, top));
        std::string listed;
        for (std::size_t a = 0; a < surface.size(); ++a)
            listed += (a == 0 ? "" : a + 1 == surface.size() ? " and " : ", ") + std::to_string(surface[a]);
        // The excess pore pressure at the end of the stage, node by node up
        // the edge (0, 0) of the column, below the surface.
        auto excess = [&](const VeskRun& run) {
            const StageResults gravity(run.resultFile("column", "gravity")), r(run.resultFile("column", "surcharge"));
            EXPECT_TRUE(gravity.ok() && r.ok()) << run.output;
            std::vector<double> p;
            for (int kk = 1; r.ok() && gravity.ok() && kk < top; ++kk)
                p.push_back(r.displacement(block.node(0, 0, kk), 3) - gravity.displacement(block.node(0, 0, kk), 3));
            return p;
        };
        const VeskRun held = runVesk("pressure_held_tied_sides_" + std::to_string(nodes),
                                     tiedColumn(nodes, true, false));
        ASSERT_EQ(held.status, 0) << held.output;
        const std::size_t at = held.output.find(warning);
        ASSERT_NE(at, std::string::npos) << held.output;
        EXPECT_EQ(held.output.find(warning, at + 1), std::string::npos) << held.output;
        EXPECT_EQ(held.output.find(warning + "nodes " + listed + " of u-p-U bricks"), at) << listed << "\n" << held.output;
        EXPECT_NE(held.output.find("lets no water out either", at), std::string::npos) << held.output;
        const std::vector<double> alternating = excess(held);
        for (std::size_t a = 0; a + 1 < alternating.size(); ++a)
            EXPECT_GT(std::fabs(alternating[a] - alternating[a + 1]),
                      0.5 * std::max(std::fabs(alternating[a]), std::fabs(alternating[a + 1])))
                << "nodes " << a + 1 << " and " << a + 2 << " up the edge";
        const VeskRun freed = runVesk("pressure_freed_tied_sides_" + std::to_string(nodes),
                                      tiedColumn(nodes, true, true));
        ASSERT_EQ(freed.status, 0) << freed.output;
        const std::vector<double> even = excess(freed);
        ASSERT_FALSE(even.empty());
        double mean = 0.0;
        for (const double p : even) mean += p / static_cast<double>(even.size());
        EXPECT_GT(mean, 0.0);
        for (const double p : even) EXPECT_NEAR(p, mean, 0.05 * mean);
        const VeskRun drained = runVesk("pressure_drained_tied_sides_" + std::to_string(nodes),
                                        tiedColumn(nodes, false, false));
        ASSERT_EQ(drained.status, 0) << drained.output;
        EXPECT_EQ(drained.output.find(warning), std::string::npos) << drained.output;
    }
}

TEST(SaturatedStaticStage, ALoadThatCannotBeCarriedDrainedIsRefusedNamingTheBricksAndTheStage) {
    const BrickBlock block = blockOf(families[0]);
    struct Case {
        const char* label;
        std::string script;
        const char* named;
    } cases[] = {
        {"pressure_held_nowhere", model(block, false) + surcharge(block, 1), "hold the pore pressure at none"},
        {"node_load_on_the_water",
         model(block) + "add load number 1 to node number " + std::to_string(block.node(1, 1, 2)) +
             " type linear F_fluid_z = -1000*N;\n",
         "acts on the fluid displacement Uz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const VeskRun run =
            runVesk(std::string("static_drained_refused_") + c.label, c.script + oneStaticStep + "bye;\n");
        EXPECT_NE(run.output.find("a static stage carries the load of the u-p-U bricks drained"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("singular"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Analysis End"), std::string::npos) << run.output;
    }
}

// A square footing, 2 m x 2 m of 100 kPa, on a layer of 8 x 8 x 3 m of
// eight-node u-p-U bricks (the quarter 4 x 4 x 3 m, 1 m bricks, symmetry
// planes and sides on rollers, the base held, the surface drained): drained,
// the skeleton carries the footing as the dry soil does. CalculiX's C3D8
// (its full 2 x 2 x 2 rule, as the brick's) on the same mesh and supports,
// E = 20 MPa, nu = 0.3, gives these displacements (m, printed to 7 digits).
TEST(SaturatedStaticStage, AFootingIsCarriedAsCalculiXCarriesTheDrySkeleton) {
    const BrickBlock block(4, 4, 3, 4.0, 4.0, 3.0, 8);
    std::ostringstream s;
    s << "model name \"block\";\nnew loading stage \"load\";\n"
         "add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = "
         "20*MPa poisson_ratio = 0.3;\n";
    block.writeNodes(s, 7);
    block.writeBricks(s, 1, "_upU", constants(36e9));
    for (int kk = 0; kk <= 3; ++kk)
        for (int j = 0; j <= 4; ++j)
            for (int i = 0; i <= 4; ++i) {
                std::string dofs;
                if (i == 0 || i == 4) dofs += " ux Ux";
                if (j == 0 || j == 4) dofs += " uy Uy";
                if (kk == 0) dofs += " uz Uz";
                if (kk == 3) dofs += " p";
                if (!dofs.empty()) s << "fix node number " << block.node(i, j, kk) << " dofs" << dofs << ";\n";
            }
    s << "add load number 1 to element number " << 1 + 4 * 4 * 2 << " type surface at nodes (" << block.node(1, 1, 3)
      << ", " << block.node(0, 1, 3) << ", " << block.node(0, 0, 3) << ", " << block.node(1, 0, 3)
      << ") with magnitude -100*kPa;\n"
      << oneStaticStep << "bye;\n";
    const VeskRun run = runVesk("static_drained_footing", s.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("block", "load"));
    ASSERT_TRUE(r.ok()) << run.output;
    struct Point {
        int i, j, k;
        double ux, uy, uz;
    } calculix[] = {
        {0, 0, 3, 0.0, 0.0, -0.00813773},
        {1, 0, 3, -0.0004752492, 0.0, -0.004639403},
        {1, 1, 3, -0.0003546307, -0.0003546307, -0.002846936},
        {2, 2, 3, -0.0001732505, -0.0001732505, -0.0002893487},
        {0, 0, 2, 0.0, 0.0, -0.004002404},
        {0, 0, 1, 0.0, 0.0, -0.001505364},
        {2, 0, 3, -0.0004492476, 0.0, -0.0007134973},
        {4, 4, 3, 0.0, 0.0, 0.0002085615},
    };
    for (const Point& c : calculix) {
        const int node = block.node(c.i, c.j, c.k);
        const double expected[3] = {c.ux, c.uy, c.uz};
        for (int d = 0; d < 3; ++d) {
            EXPECT_NEAR(r.displacement(node, d), expected[d], 2e-9) << "node " << node << " dof " << d;
            EXPECT_NEAR(r.displacement(node, 4 + d), r.displacement(node, d), 1e-12) << "node " << node;
        }
        EXPECT_NEAR(r.displacement(node, 3), 0.0, 1e-6) << "node " << node;
    }
}

// A u-p-U brick (1 m, lateral DOFs held) standing on four dry hard contacts
// (1e10 N/m each) over fixed nodes, 100 kPa on its drained top: the
// contacts act on the skeleton alone, so the water at the base moves with
// it too, and the base sinks by the contacts' 100 kN / 4e10 N/m, the top by
// that and q H / E_oed more.
TEST(SaturatedStaticStage, WaterAtNodesOfADryContactMovesWithTheSkeleton) {
    std::ostringstream s;
    s << "model name \"block\";\nnew loading stage \"load\";\n"
         "add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = "
      << exact(E) << "*Pa poisson_ratio = " << exact(nu) << ";\n";
    const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int level = 0; level < 2; ++level)
        for (int a = 0; a < 4; ++a)
            s << "add node number " << 1 + a + 4 * level << " at (" << xy[a][0] << "*m, " << xy[a][1] << "*m, "
              << level << "*m) with 7 dofs;\n";
    s << "add element number 1 type 8NodeBrick_upU with nodes (7, 8, 5, 6, 3, 4, 1, 2) use material number 1"
      << constants(1e20) << ";\n";
    for (int a = 1; a <= 4; ++a)
        s << "add node number " << 10 + a << " at (" << xy[a - 1][0] << "*m, " << xy[a - 1][1]
          << "*m, 0*m) with 7 dofs;\nfix node number " << 10 + a << " dofs all;\n"
          << "add element number " << 10 + a << " type ForceBasedHardContact with nodes (" << 10 + a << ", " << a
          << ") axial_stiffness = 1e10*N/m shear_stiffness = 1e8*N/m axial_viscous_damping = 0*N*s/m "
             "shear_viscous_damping = 0*N*s/m friction_ratio = 0.4 contact_plane_vector = (0, 0, 1);\n"
          << "fix node number " << a << " dofs ux uy Ux Uy;\nfix node number " << a + 4 << " dofs ux uy Ux Uy p;\n";
    s << "add load number 1 to element number 1 type surface at nodes (5, 6, 7, 8) with magnitude -100*kPa;\n"
      << oneStaticStep << "bye;\n";
    const VeskRun run = runVesk("static_drained_dry_contact", s.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile("block", "load"));
    ASSERT_TRUE(r.ok()) << run.output;
    const double base = -100e3 / 4e10, top = base - 100e3 * 1.0 / Eoed;
    for (int a = 1; a <= 4; ++a) {
        EXPECT_NEAR(r.displacement(a, 2), base, 1e-6 * std::fabs(top)) << "node " << a;
        EXPECT_NEAR(r.displacement(a, 6), r.displacement(a, 2), 1e-9 * std::fabs(top)) << "node " << a;
        EXPECT_NEAR(r.displacement(a + 4, 2), top, 1e-6 * std::fabs(top)) << "node " << a + 4;
        EXPECT_NEAR(r.displacement(a + 4, 6), r.displacement(a + 4, 2), 1e-9 * std::fabs(top)) << "node " << a + 4;
    }
}

namespace {

// A column 1 m x 1 m x 2 m under its self weight, drained (p = 0) at its four
// sides and its top with the water's displacement free there, its base
// impervious (uz and Uz held), the skeleton on rollers at the sides. Water
// enters at the top and leaves through the lower sides. The head's Laplace
// problem gives p = rho_f g phi with phi = 0 on the drained faces and
// d phi / dz = -1 at the base, where no water crosses:
//   phi = sum over odd m, n of 16 / (pi^2 m n kappa) sin(m pi x) sin(n pi y)
//         sinh(kappa (H - z)) / cosh(kappa H),   kappa = pi sqrt(m^2 + n^2).
double seepageAtBaseCentre() {
    double phi = 0.0;
    for (int m = 1; m < 4000; m += 2)
        for (int l = 1; l < 4000; l += 2) {
            const double kappa = M_PI * std::hypot(m, l);
            const double sign = ((m + l) / 2) % 2 ? 1.0 : -1.0;  // sin(m pi / 2) sin(l pi / 2)
            phi += sign * 16.0 / (M_PI * M_PI * m * l * kappa) * std::tanh(kappa * H);
        }
    return rho_f * g * phi;
}

std::string seepingColumn(const BrickBlock& block) {
    std::ostringstream s;
    s << "model name \"column\";\nnew loading stage \"gravity\";\n"
         "add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = "
      << exact(E) << "*Pa poisson_ratio = " << exact(nu) << ";\n";
    block.writeNodes(s, 7);
    block.writeBricks(s, 1, "_upU", constants(1e20, 0.0, 1e-7));
    const int ni = block.step() * block.nx, nj = block.step() * block.ny, nk = block.step() * block.nz;
    for (int kk = 0; kk <= nk; ++kk)
        for (int j = 0; j <= nj; ++j)
            for (int i = 0; i <= ni; ++i) {
                if (!block.exists(i, j, kk)) continue;
                std::string dofs;
                if (i == 0 || i == ni) dofs += " ux";
                if (j == 0 || j == nj) dofs += " uy";
                if (kk == 0) dofs += " uz Uz";
                if (i == 0 || i == ni || j == 0 || j == nj || kk == nk) dofs += " p";
                if (!dofs.empty()) s << "fix node number " << block.node(i, j, kk) << " dofs" << dofs << ";\n";
            }
    s << selfWeight << oneStaticStep;
    return s.str();
}

} // namespace

// The static stage's steady flow is the head's Galerkin problem on the
// bricks' pressure field (the series above at the base centre, 2848.30 Pa,
// within the mesh's error: 0.13 % with three 27-node bricks across). A
// transient stage after it goes over to the steady flow of the u-p-U
// equations, which carry the flow through the water's displacements: with
// the skeleton at rest and w = n dU/dt steady, M w / k = G p + rho_f B on the
// free water displacements and G^T w = 0 on the free pressures, G = int
// grad N_a N_b. On a coarse mesh the two differ by far more than either's
// distance from the series: both stages' values at the base centre are those
// of an own tensor-product model of the two discrete problems on the same
// mesh (exact 1-D integrals), 3148.31 and 2412.67 Pa on one 27-node brick
// across, 3678.75 and 3311.42 Pa on two 8-node bricks across.
TEST(SaturatedStaticStage, SteadySeepageOfAStaticStageIsTheHeadsAndATransientStageGoesToItsOwn) {
    const double truth = seepageAtBaseCentre();
    EXPECT_NEAR(truth, 2848.30, 0.01);
    {
        const BrickBlock fine(3, 3, 6, 1.0, 1.0, 2.0, 27);
        const VeskRun run = runVesk("seepage_static_27_fine", seepingColumn(fine) + "bye;\n");
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("column", "gravity"));
        ASSERT_TRUE(r.ok()) << run.output;
        EXPECT_NEAR(r.displacement(fine.node(3, 3, 0), 3), truth, 3e-3 * truth);
    }
    struct Case {
        const char* label;
        BrickBlock block;
        double staticFlow, transientFlow;
    } cases[] = {
        {"27", BrickBlock(1, 1, 2, 1.0, 1.0, 2.0, 27), 3148.307832, 2412.671768},
        {"8", BrickBlock(2, 2, 4, 1.0, 1.0, 2.0, 8), 3678.75, 3311.422412},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const VeskRun run = runVesk(std::string("seepage_static_then_transient_") + c.label,
                                    seepingColumn(c.block) + "new loading stage \"flow\";\n" + solveTransient +
                                        "define dynamic integrator Newmark with gamma = 0.6 beta = 0.3025;\n"
                                        "simulate 80 steps using transient algorithm time_step = 0.005*s;\nbye;\n");
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults gravity(run.resultFile("column", "gravity"));
        const StageResults flow(run.resultFile("column", "flow"));
        ASSERT_TRUE(gravity.ok() && flow.ok()) << run.output;
        const int centre = c.block.node(c.block.step() * c.block.nx / 2, c.block.step() * c.block.ny / 2, 0);
        EXPECT_NEAR(gravity.displacement(centre, 3), c.staticFlow, 1e-6 * c.staticFlow);
        // The transient stage's steady flow, reached within 0.4 s (c_v = k
        // E_oed = 2.7 m^2/s; at k = 1e-6 the water still sways then, its drag
        // too weak): its last two steps agree to 1e-5 of it.
        EXPECT_NEAR(flow.displacement(centre, 3), c.transientFlow, 1e-4 * c.transientFlow);
        EXPECT_NEAR(flow.displacement(centre, 3), flow.displacement(centre, 3, flow.steps() - 2),
                    1e-5 * c.transientFlow);
    }
}
