// A block on friction contacts under base shaking: the example
// examples/sliding_block_shaking.zuv (a 1 m cube of 2400 kg on four hard
// contacts, mu = 0.3, shear springs of 1e8 N/m, dashpots along the normal)
// against Newmark's sliding block with the contacts' elastic stick, and the
// same block without its dashpots under a two-cycle sine, where the
// undamped block flutters as it slides: each run that goes wrong so ends
// with the warning naming the chattering contacts (or fails), each sound one
// without it and on the elastic-plastic block's answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "BlockOnPlane.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double g = 9.81, mu = 0.3, mass = 2400.0, kt = 4 * 1e8;  // the four shear springs
const double omega = std::sqrt(kt / mass);

const std::string warning = "WARNING: contacts 2, 3, 4 and 5 opened and closed again within";

std::string readSource(const std::string& relative) {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `text` with its one `from` replaced by `to`; empty when it has not exactly one.
std::string replacedOnce(const std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return {};
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// The slip of a rigid-plastic block on a spring of stiffness kt (the
// contacts' stick) under a rectangular pulse A for t0, in closed form: the
// spring carries the block until kt x = mu m g (1 - cos w t1 = mu g / A),
// the block then slips at the relative acceleration -(A - mu g) until t0 and
// is stopped by mu g after it; at rest it swings on its spring about the
// plastic position, mu g / w^2 above where it stopped. Negative: backwards.
double elasticPlasticSlip(double A, double t0) {
    const double t1 = std::acos(1.0 - mu * g / A) / omega;
    const double x1 = -mu * g / (omega * omega), v1 = -(A / omega) * std::sin(omega * t1);
    const double T = t0 - t1, a = -(A - mu * g);
    const double v0 = v1 + a * T, x0 = x1 + v1 * T + 0.5 * a * T * T;
    return x0 - v0 * v0 / (2.0 * mu * g) + mu * g / (omega * omega);
}

// The same block under a ground acceleration history a_g(t) (m/s^2),
// integrated by small explicit steps: m (x'' + a_g) = -F, F = kt (x - xp),
// |F| <= mu m g. Returns the relative displacement at each time asked.
template <class Ground>
std::vector<double> elasticPlasticHistory(Ground ground, const std::vector<double>& times) {
    constexpr double dt = 1e-6;
    std::vector<double> at;
    double x = 0.0, v = 0.0, xp = 0.0, t = 0.0;
    for (double wanted : times) {
        for (; t < wanted - 0.5 * dt; t += dt) {
            double F = kt * (x - xp);
            if (std::fabs(F) > mu * mass * g) {
                F = std::copysign(mu * mass * g, F);
                xp = x - F / kt;
            }
            v += (-ground(t + 0.5 * dt) - F / mass) * dt;
            x += v * dt;
        }
        at.push_back(x);
    }
    return at;
}

// The largest upward displacement of the bottom corners over the stage.
double largestUplift(const StageResults& r) {
    double up = 0.0;
    for (int node = 5; node <= 8; ++node)
        for (int s = 0; s < r.steps(); ++s) up = std::max(up, r.displacement(node, 2, s));
    return up;
}

const std::string pulsePath = "\"examples/sliding_block_pulse.txt\"";

TEST(ShakenBlock, TheExampleSlipsAsNewmarksBlockOnTheContactsStick) {
    const std::string example = readSource("examples/sliding_block_shaking.zuv");
    const std::string record = readSource("examples/sliding_block_pulse.txt");
    const std::string script = replacedOnce(example, pulsePath, "\"sliding_block_pulse.txt\"");
    ASSERT_FALSE(script.empty() || record.empty());
    const VeskRun run = runVesk("shaken_block_example", script, {{"sliding_block_pulse.txt", record}});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
    const StageResults r(run.resultFile("sliding_block_shaking", "pulse"));
    ASSERT_TRUE(r.ok()) << run.output;

    // 0.6 g for 0.2 s: a rigid block slips 117.7 mm, on the contacts' stick
    // 119.7 mm. The record's one-step ramps at the pulse's ends keep its
    // impulse and move the slip by 0.04 mm; the block swings on its springs
    // by mu g / w^2 = 0.018 mm about its end.
    const double expected = elasticPlasticSlip(0.6 * g, 0.2);
    for (int node = 5; node <= 8; ++node)
        EXPECT_NEAR(r.displacement(node, 0), expected, 0.3e-3) << "node " << node;
    // It stays on its plane, pressed on its contacts.
    EXPECT_LT(largestUplift(r), 1e-5);
    // The contacts' friction work is mu W times the way slid: the slip less
    // the stick's swing, at most mu g / w^2.
    const double slid = std::fabs(r.displacement(5, 0)), swing = mu * g / (omega * omega);
    const double work = block_on_plane::contactEnergy(r, 1, r.steps() - 1);
    EXPECT_NEAR(work, mu * mass * g * slid, mu * mass * g * (swing + 1e-6 * slid));
}

// The block without the example's dashpots (or with them) under a sine of
// 0.6 g and 0.5 s, two cycles, then 1 s at rest, 2 ms a value.
struct Variant {
    const char* name;
    const char* rule;
    const char* algorithm;
    double step;
    double dashpot;
    bool sound;
};

std::string shakenBlock(const Variant& v) {
    std::string s = readSource("examples/sliding_block_shaking.zuv");
    std::ostringstream dashpot, record, simulate;
    dashpot << "axial_viscous_damping = " << v.dashpot << "*N*s/m";
    record << "time_step = 0.002*s scale_factor = 1*g initial_velocity = 0*m/s acceleration_file = \"shake.txt\"";
    simulate << "simulate " << std::lround(2.0 / v.step) << " steps using transient algorithm time_step = " << v.step
             << "*s;";
    s = replacedOnce(s, "axial_viscous_damping = 5e5*N*s/m", dashpot.str());
    s = replacedOnce(s, "time_step = 0.001*s scale_factor = 1*g initial_velocity = 0*m/s acceleration_file = " +
                            pulsePath,
                     record.str());
    s = replacedOnce(s, "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;", v.rule);
    s = replacedOnce(s, "simulate 600 steps using transient algorithm time_step = 0.001*s;", simulate.str());
    const std::string newton = "define algorithm Newton;\ndefine solver UMFPack;\ndefine dynamic";
    return replacedOnce(s, newton, std::string("define algorithm ") + v.algorithm + ";\ndefine solver UMFPack;\ndefine dynamic");
}

double sine(double t) { return t <= 1.0 ? 0.6 * g * std::sin(2.0 * std::numbers::pi * t / 0.5) : 0.0; }

TEST(ShakenBlock, ARunThatChattersEndsWithAWarningNamingTheContacts) {
    std::ostringstream shake;
    for (int i = 0; i <= 1000; ++i) shake << sine(i * 0.002) / g << "\n";
    // The ground as the program reads it: the record's values joined by
    // straight lines.
    auto ground = [](double t) {
        const int i = static_cast<int>(t / 0.002);
        const double f = t / 0.002 - i;
        return (1.0 - f) * sine(i * 0.002) + f * sine((i + 1) * 0.002);
    };
    const char* newmark = "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;";
    const char* hht = "define dynamic integrator Hilber_Hughes_Taylor with alpha = -0.1;";
    const Variant variants[] = {
        // No dashpot: the average-acceleration rule keeps the flutter.
        {"shaken_block_2ms", newmark, "Newton", 0.002, 0.0, false},
        {"shaken_block_line_search", newmark, "NewtonLineSearch", 0.002, 0.0, false},
        {"shaken_block_1ms", newmark, "Newton", 0.001, 0.0, false},
        // The rule's damping of high frequencies holds it at 1 ms, not at
        // steps short against the flutter's period (1.8 ms).
        {"shaken_block_hht_1ms", hht, "Newton", 0.001, 0.0, true},
        {"shaken_block_hht_0.2ms", hht, "Newton", 0.0002, 0.0, false},
        // The dashpots hold it at any step.
        {"shaken_block_dashpot_1ms", newmark, "Newton", 0.001, 5e5, true},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const std::string script = shakenBlock(v);
        ASSERT_FALSE(script.empty());
        const VeskRun run = runVesk(v.name, script, {{"shake.txt", shake.str()}});
        const bool warned = run.output.find(warning) != std::string::npos;
        if (!v.sound) {
            EXPECT_TRUE(warned || run.status != 0) << run.output;
            EXPECT_EQ(run.output.find("WARNING: contact"), run.output.rfind("WARNING: contact")) << "warned twice";
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(warned) << run.output;
        const StageResults r(run.resultFile("sliding_block_shaking", "pulse"));
        ASSERT_TRUE(r.ok()) << run.output;
        EXPECT_LT(largestUplift(r), 1e-5);
        // The slip (out to 47 mm and back to 6 mm) against the
        // elastic-plastic block's, every 0.1 s; the brick's rocking on its
        // contacts moves it by tenths of a millimetre.
        std::vector<double> times, vesk;
        const std::vector<float>& t = r.times();
        for (int s = 0; s < r.steps(); s += std::max(1, r.steps() / 20)) {
            times.push_back(t[s]);
            vesk.push_back(r.displacement(5, 0, s));
        }
        const std::vector<double> expected = elasticPlasticHistory(ground, times);
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(vesk[i], expected[i], 0.6e-3) << "t = " << times[i];
    }
}

}  // namespace
