// A block on four stress-based contacts of each class (dashpots on), brought
// to rest under gravity, then pushed sideways in transient steps by a
// constant force above the peak friction: saved half way and restarted in
// another run, it takes the same next steps as the run that goes on, and the
// soft contacts' energy sums go on from where they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "BlockOnPlane.h"

namespace {

using namespace block_on_plane;

const std::string hard = " axial_stiffness = 1e9*Pa initial_shear_stiffness = 1e7*Pa";
const std::string soft =
    " initial_axial_stiffness = 1e7*Pa stiffning_rate = 10 max_axial_stiffness = 1e9*Pa "
    "initial_shear_stiffness = 1e7*Pa";
const std::string softening = " rate_of_softening = 100 size_of_peak_plateau = 2";
const std::string dashpots = " axial_viscous_damping = 1e4*Pa*s shear_viscous_damping = 1e4*Pa*s";
const std::string peak =
    " peak_friction_coefficient_limit = 0.4 peak_friction_coefficient_rate_of_decrease = 0.1";
const std::string residual = " residual_friction_coefficient = 0.25 shear_zone_thickness = 0.01*m";

struct RestartCase {
    const char* type;
    std::string constants;
    bool soft;
    bool elasticPerfectlyPlastic = false;
};

const RestartCase cases[] = {
    {"StressBasedHardContact_ElPPlShear", hard + dashpots + residual, false, true},
    {"StressBasedHardContact_NonLinHardShear", hard + dashpots + residual, false},
    {"StressBasedHardContact_NonLinHardSoftShear", hard + softening + dashpots + peak + residual, false},
    {"StressBasedSoftContact_ElPPlShear", soft + dashpots + residual, true, true},
    {"StressBasedSoftContact_NonLinHardShear", soft + dashpots + residual, true},
    {"StressBasedSoftContact_NonLinHardSoftShear", soft + softening + dashpots + peak + residual, true},
};

constexpr int steps = 10;

// Transient steps of 1 ms under a constant push of 0.5 W on the bottom nodes
// (no overturning moment: every contact keeps a quarter of the weight).
std::string pushStage(const std::string& name) {
    std::ostringstream s;
    s << "new loading stage \"" << name << "\";\n";
    if (name == "push")
        for (int a = 1; a <= 4; ++a)
            s << "add load # " << 10 + a << " to node # " << 4 + a << " type path_series Fx = " << 0.5 * W / 4
              << "*N time_step = 1*s series_file = \"ones.txt\";\n";
    s << newtonAnalysis(1e-2)
      << "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         "simulate "
      << steps << " steps using transient algorithm time_step = 0.001*s;\n";
    return s.str();
}

TEST(StressContactRestartModel, EveryClassRestartsAndGivesTheSameNextSteps) {
    std::string ones;
    for (int i = 0; i < 4 * steps; ++i) ones += "1\n";
    const std::vector<InputFile> files = {{"ones.txt", ones}};
    for (const RestartCase& c : cases) {
        const std::string contact = std::string(c.type) + " with nodes (@, #)" + c.constants;
        const std::string model = underGravity(contact, 1e-2) + pushStage("push") + "save model;\n";
        const std::string more = pushStage("more") + "bye;\n";
        const VeskRun straight = runVesk(std::string("stress_restart_straight_") + c.type, model + more, files);
        ASSERT_EQ(straight.status, 0) << c.type << "\n" << straight.output;
        std::string saved;
        for (const auto& entry : std::filesystem::directory_iterator(straight.folder))
            if (entry.path().string().ends_with("_RESTART.vesk")) saved = entry.path().string();
        ASSERT_FALSE(saved.empty()) << straight.output;
        const VeskRun restarted = runVesk(std::string("stress_restart_again_") + c.type,
                                          "restart model using file \"" + saved + "\";\n" + more, files);
        ASSERT_EQ(restarted.status, 0) << c.type << "\n" << restarted.output;

        const StageResults a(straight.resultFile("block", "more")), b(restarted.resultFile("block", "more"));
        ASSERT_TRUE(a.ok()) << straight.output;
        ASSERT_TRUE(b.ok()) << restarted.output;
        ASSERT_EQ(a.steps(), steps + 1) << c.type;
        ASSERT_EQ(b.steps(), a.steps()) << c.type;
        // The block slides on at about the speed at which the shear dashpots
        // (4 x 1e4 Pa s x 0.25 m^2 / 0.01 m) carry the push beyond the
        // residual friction, 0.25 W: farther than the whole elastic shear of
        // the contacts (mu_r L / (kt / 1e5) = 2.5e-5 m). The
        // elastic-perfectly-plastic contacts hold mu_r W throughout: their
        // way is the terminal one, the block's approach to that speed (time
        // constant mass / dashpots = 2 ms) being over after the ten steps
        // before: within 1.5 % on the hard normal law, within 3 % on the soft
        // one, on whose compliant normal springs the block still rocks (its
        // inertia acts above the base) and its turning moves the bottom. (The
        // push acts from t = 0, so the block starts from its equation of
        // motion: at once its bottom nodes accelerate and it starts to rock a
        // little on the hard springs too.)
        const double way = a.displacement(5, 0, steps) - a.displacement(5, 0, 0);
        const double terminal = (0.5 - 0.25) * W / (4 * 1e4 * 0.25 / 0.01) * steps * 0.001;
        EXPECT_GT(way, 0.8 * terminal) << c.type;
        EXPECT_LT(way, 1.2 * terminal) << c.type;
        if (c.elasticPerfectlyPlastic) {
            EXPECT_NEAR(way, terminal, (c.soft ? 0.03 : 0.015) * terminal) << c.type;
        }
        for (int node = 1; node <= 8; ++node)
            for (int d = 0; d < 3; ++d)
                for (int s = 0; s <= steps; ++s)
                    EXPECT_NEAR(b.displacement(node, d, s), a.displacement(node, d, s), 1e-6 * way)
                        << c.type << " node " << node << " dof " << d << " step " << s;
        if (c.soft) {
            // The running sums of the plastic work and the input work.
            for (int row : {5, 9})
                for (int s = 0; s <= steps; ++s) {
                    const double ea = contactEnergy(a, row, s), eb = contactEnergy(b, row, s);
                    EXPECT_NEAR(eb, ea, 1e-5 * std::fabs(ea)) << c.type << " row " << row << " step " << s;
                }
            EXPECT_GT(contactEnergy(a, 5, steps), contactEnergy(a, 5, 0)) << c.type;
        }
    }
}

}  // namespace
