// A block on a plane standing on four stress-based contacts of each class,
// their areas (a quarter of the block's 1 m^2 base each) taken from the
// brick's bottom face. The block's bottom nodes are pushed sideways under its
// weight W, so every contact carries the pressure W / 1 m^2 and the summed
// horizontal base reaction is the mobilised friction times W:
//  - elastic-perfectly-plastic shear: a plateau at mu_r W once sliding;
//  - hardening shear: a monotonic rise to mu_r W;
//  - hardening-softening shear: a rise to the peak P(W / 1 m^2) W (here the
//    limit, the pressure being below 100 kPa), then a monotonic fall to
//    mu_r W.
// And the soft contacts' plastic work over a slide, times the zone's volume,
// is mu_r W times the slip whatever the output frequency.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "BlockOnPlane.h"

namespace {

using namespace block_on_plane;

constexpr double mu_r = 0.25, mu_lim = 0.4;
constexpr double step = 2e-6;
constexpr int steps = 400;
// Newton's tolerance: the contacts' stiffness (area / shear zone) x 1e9 Pa
// against forces of about 2e4 N leaves round-off near 1e-5 N.
constexpr double tolerance = 1e-3;

enum class Shear { Plastic, Hardening, Softening };

const std::string hard = " axial_stiffness = 1e9*Pa initial_shear_stiffness = 1e7*Pa";
const std::string soft =
    " initial_axial_stiffness = 1e7*Pa stiffning_rate = 10 max_axial_stiffness = 1e9*Pa "
    "initial_shear_stiffness = 1e7*Pa";
const std::string softening = " rate_of_softening = 3000 size_of_peak_plateau = 1";
const std::string dashpots = " axial_viscous_damping = 0*Pa*s shear_viscous_damping = 0*Pa*s";
const std::string peak =
    " peak_friction_coefficient_limit = 0.4 peak_friction_coefficient_rate_of_decrease = 0.1";
const std::string residual = " residual_friction_coefficient = 0.25 shear_zone_thickness = 0.01*m";

struct BlockCase {
    const char* name;
    Shear shear;
    std::string contact;
};

const BlockCase cases[] = {
    {"StressBasedHardContact_ElPPlShear", Shear::Plastic, hard + dashpots + residual},
    {"StressBasedHardContact_NonLinHardShear", Shear::Hardening, hard + dashpots + residual},
    {"StressBasedHardContact_NonLinHardSoftShear", Shear::Softening, hard + softening + dashpots + peak + residual},
    {"StressBasedSoftContact_ElPPlShear", Shear::Plastic, soft + dashpots + residual},
    {"StressBasedSoftContact_NonLinHardShear", Shear::Hardening, soft + dashpots + residual},
    {"StressBasedSoftContact_NonLinHardSoftShear", Shear::Softening, soft + softening + dashpots + peak + residual},
};

std::string statement(const BlockCase& c) { return std::string(c.name) + " with nodes (@, #)" + c.contact; }

TEST(StressContactBlock, BaseReactionFollowsEachShearModel) {
    for (const BlockCase& c : cases) {
        const VeskRun run = pushByDisplacement(std::string("stress_block_") + c.name, statement(c), steps, step, 10,
                                               Pushed::Bottom, tolerance);
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
        const StageResults r(run.resultFile("block", "push"));
        ASSERT_TRUE(r.ok()) << c.name;
        ASSERT_EQ(r.steps(), steps / 10 + 1) << c.name;
        std::vector<double> ratio(r.steps());
        for (int s = 0; s < r.steps(); ++s) ratio[s] = -r.reactionSum(0, s, baseNodes) / W;
        const double last = ratio.back();
        const auto top = std::max_element(ratio.begin(), ratio.end());
        switch (c.shear) {
            case Shear::Plastic:
                // Sliding from about 3e-5 m on (mu_r sigma / G x L, G = sigma
                // 1e7 / 1e5 Pa): a plateau at mu_r W.
                for (int s = 5; s < r.steps(); ++s) EXPECT_NEAR(ratio[s], mu_r, 1e-6 * mu_r) << c.name << " " << s;
                break;
            case Shear::Hardening:
                for (int s = 1; s < r.steps(); ++s) EXPECT_GE(ratio[s], ratio[s - 1] - 1e-9) << c.name << " " << s;
                EXPECT_LT(ratio[1], 0.9 * mu_r) << c.name;
                EXPECT_NEAR(last, mu_r, 1e-6 * mu_r) << c.name;
                break;
            case Shear::Softening:
                // The peak is reached between two output steps: the last one
                // before it lies within a step's hardening of it.
                EXPECT_LE(*top, mu_lim * (1 + 1e-9)) << c.name;
                EXPECT_GT(*top, 0.98 * mu_lim) << c.name;
                EXPECT_LT(top - ratio.begin(), r.steps() / 2) << c.name;
                for (auto s = top + 1; s != ratio.end(); ++s) EXPECT_LE(*s, *(s - 1) + 1e-9) << c.name;
                // arctan(Sb kappa) is within 0.5 % of pi / 2 after the
                // softening's slip of more than 0.04 (gap strain).
                EXPECT_GE(last, mu_r * (1 - 1e-9)) << c.name;
                EXPECT_LT(last, mu_r + 0.005 * (mu_lim - mu_r)) << c.name;
                break;
        }
    }
}

// Rows of a stress-based contact's element energy vector: (increment, sum)
// of elastic, hardening, plastic, dissipated and input energy.
constexpr int plasticWorkSum = 5;

TEST(StressContactBlock, SoftPlasticWorkIsFrictionTimesSlipWhateverTheOutputFrequency) {
    const BlockCase& c = cases[3];
    const VeskRun every =
        pushByDisplacement("stress_block_work_every_step", statement(c), 40, 1e-5, 1, Pushed::Bottom, tolerance);
    ASSERT_EQ(every.status, 0) << every.output;
    const StageResults r(every.resultFile("block", "push"));
    ASSERT_TRUE(r.ok()) << every.output;
    ASSERT_EQ(r.steps(), 41);
    // Sliding from the fifth step on: the work of the steps between is
    // mu_r W times their way.
    const double way = r.displacement(5, 0, 40) - r.displacement(5, 0, 10);
    EXPECT_NEAR(way, 3e-4, 1e-6 * 3e-4);
    const double work = contactEnergy(r, plasticWorkSum, 40) - contactEnergy(r, plasticWorkSum, 10);
    EXPECT_NEAR(work, mu_r * W * way, 1e-6 * mu_r * W * way);

    const VeskRun fifth =
        pushByDisplacement("stress_block_work_every_fifth_step", statement(c), 40, 1e-5, 5, Pushed::Bottom, tolerance);
    ASSERT_EQ(fifth.status, 0) << fifth.output;
    const StageResults f(fifth.resultFile("block", "push"));
    ASSERT_TRUE(f.ok()) << fifth.output;
    ASSERT_EQ(f.steps(), 9);
    const double total = contactEnergy(r, plasticWorkSum, 40);
    EXPECT_NEAR(contactEnergy(f, plasticWorkSum, 8), total, 1e-6 * total);
    EXPECT_NEAR(contactEnergy(f, plasticWorkSum, 8) - contactEnergy(f, plasticWorkSum, 2), work, 1e-6 * work);
}

}  // namespace

namespace {

using namespace block_on_plane;

// The friction at the ends of equal committed slide steps of gap strain dg
// from no shear at a constant pressure, on each law's curve at the slide g
// whatever the step: the rate da/dg = ha (1 - a / sat) N0 / (N0 + 1 - a /
// sat) (N0 = 1 / sqrt(1 + a^2), the shear modulus being the pressure times
// ha) integrated by hand, g(a) = (-sat ln(1 - a / sat) + (a sqrt(1 + a^2) +
// asinh a) / 2) / ha, solved for a by bisection: the hardening law's with
// sat = mu_r (which a never reaches), the softening law's with sat = peak /
// 0.95 up to the peak, and past it peak - Sa arctan(Sb kappa)^n, Sa = (peak
// - mu_r) (2/pi)^n, kappa the slide beyond g(peak).
std::vector<double> lawFriction(bool softening, double dg, int steps, double mu_r, double peak, double Sb, double n) {
    constexpr double ha = 100.0;  // initial_shear_stiffness / 100 kPa
    std::vector<double> a{0.0};
    if (softening) {
        const double sat = peak / 0.95, Sa = (peak - mu_r) * std::pow(2.0 / M_PI, n);
        auto slide = [&](double x) {
            return (-sat * std::log1p(-x / sat) + 0.5 * (x * std::sqrt(1.0 + x * x) + std::asinh(x))) / ha;
        };
        for (int k = 1; k <= steps; ++k) {
            const double g = k * dg;
            if (g > slide(peak)) {
                a.push_back(peak - Sa * std::pow(std::atan(Sb * (g - slide(peak))), n));
                continue;
            }
            double lower = 0.0, upper = peak;
            for (int i = 0; i < 200; ++i) (slide(0.5 * (lower + upper)) < g ? lower : upper) = 0.5 * (lower + upper);
            a.push_back(0.5 * (lower + upper));
        }
        return a;
    }
    auto slide = [&](double x) {
        return (-mu_r * std::log1p(-x / mu_r) + 0.5 * (x * std::sqrt(1.0 + x * x) + std::asinh(x))) / ha;
    };
    for (int k = 1; k <= steps; ++k) {
        double lower = 0.0, upper = mu_r;
        for (int i = 0; i < 200; ++i) (slide(0.5 * (lower + upper)) < k * dg ? lower : upper) = 0.5 * (lower + upper);
        a.push_back(0.5 * (lower + upper));
    }
    return a;
}

struct PushCase {
    double step;  // m a step
    int steps;
    bool softening;
    bool lateralHeld;
};

// The block pushed at its bottom nodes by imposed motions, its weight W
// pressing each contact with W / 1 m^2 (below 100 kPa: the peak is the
// limit 0.4): the summed horizontal base reaction at every committed step
// is W times the law's friction at the step's slide, the largest the peak
// the steps resolve, with the lateral DOFs of the bottom nodes free (the
// block holds its place across the push by symmetry alone) or held.
TEST(StressContactBlock, PushedInStepsTheReactionsFollowTheLawsCurve) {
    const PushCase table[] = {
        {1e-5, 40, true, false}, {5e-5, 20, true, false}, {1e-4, 10, true, false}, {2e-4, 6, true, false},
        {5e-4, 3, true, false},
        {1e-5, 40, true, true},  {5e-5, 20, true, true},  {1e-4, 10, true, true},  {1e-5, 40, false, false},
        {5e-5, 20, false, false}, {1e-4, 10, false, false}, {5e-5, 20, false, true},
    };
    for (const PushCase& c : table) {
        const BlockCase& law = cases[c.softening ? 2 : 1];
        const std::string name = std::string("stress_block_table_") + (c.softening ? "soft_" : "hard_") +
                                 std::to_string(static_cast<int>(c.step * 1e6)) + (c.lateralHeld ? "_held" : "_free");
        SCOPED_TRACE(name);
        Block block;
        if (c.lateralHeld)
            for (int node = 5; node <= 8; ++node) block.fixes += "fix node # " + std::to_string(node) + " dofs uy;\n";
        const VeskRun run = pushByDisplacement(name, statement(law), c.steps, c.step, 1, Pushed::Bottom, tolerance, block);
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("block", "push"));
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.steps(), c.steps + 1);
        const std::vector<double> hand =
            lawFriction(c.softening, c.step / 0.01, c.steps, mu_r, mu_lim, 3000.0, 1.0);
        double top = 0.0, handTop = 0.0;
        for (int s = 0; s <= c.steps; ++s) {
            const double ratio = -r.reactionSum(0, s, baseNodes) / W;
            EXPECT_NEAR(ratio, hand[s], 1e-6) << "step " << s;
            top = std::max(top, ratio);
            handTop = std::max(handTop, hand[s]);
        }
        EXPECT_NEAR(top, handTop, 1e-6);
        EXPECT_LE(top, (c.softening ? mu_lim : mu_r) * (1 + 1e-9));
        for (int node = 5; node <= 8; ++node) EXPECT_LT(std::fabs(r.displacement(node, 1, c.steps)), 1e-9) << node;
    }
}

}  // namespace
