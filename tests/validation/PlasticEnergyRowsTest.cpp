// The plastic energy rows of a Gauss point (5: the plastic free energy, 7:
// the plastic dissipation) on one brick of a von Mises metal pulled in
// uniaxial tension to the axial strain 0.03 on rollers (its top moved by
// imposed motions), for each von Mises statement and each kind of
// hardening, in fine and in coarse steps.
//
// Hand values, from the uniaxial closed form of linear hardening: yield at
// sigma_y = 200 kPa, then sigma = sigma_y + E H' / (E + H') (e - sigma_y / E)
// with H' = H_iso + 3/2 H_kin, and the plastic strain ep = e - sigma / E.
// What the hardening stores is 1/2 H_iso ep^2 + 1/2 (3/2 H_kin) ep^2 (the
// Armstrong-Frederick back stress without recall hardens linearly with
// H_kin = 2/3 armstrong_frederick_ha); the plastic work of a step is the
// mean of its end stresses times its plastic strain increment, and the
// dissipation is the plastic work less what is stored. In 60 steps the
// yield point is a step's end, so that the dissipation is sigma_y ep; in 2
// steps the first step's plastic work counts from its starting stress 0.
// The strain energy (row 3) is sigma^2 / (2 E) either way.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double E = 100e6, sy = 200e3, strainEnd = 0.03;

struct Hardening {
    const char* kind;
    double iso, kin;  // H_iso, H_kin (Pa)
};
constexpr Hardening kinds[] = {
    {"none", 0.0, 0.0}, {"isotropic", 4e6, 0.0}, {"kinematic", 0.0, 8e6 / 3.0}, {"both", 1e6, 2e6}};

struct Model {
    const char* name;
    // The material statement with the given moduli.
    std::string (*statement)(const Hardening&);
};

std::string vonMises(const Hardening& h) {
    std::ostringstream s;
    s << "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 "
         "von_mises_radius = 200*kPa kinematic_hardening_rate = "
      << exact(h.kin) << "*Pa isotropic_hardening_rate = " << exact(h.iso) << "*Pa;\n";
    return s.str();
}
// ha = 3/2 H_kin, no recall.
std::string armstrongFrederick(const char* type, const Hardening& h) {
    std::ostringstream s;
    s << "add material No 1 type " << type
      << " mass_density = 0*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.3 von_mises_radius = 200*kPa "
         "armstrong_frederick_ha = "
      << exact(1.5 * h.kin) << "*Pa armstrong_frederick_cr = 0 isotropic_hardening_rate = " << exact(h.iso)
      << "*Pa;\n";
    return s.str();
}
constexpr Model models[] = {
    {"VonMises", vonMises},
    {"VonMisesArmstrongFrederick", [](const Hardening& h) { return armstrongFrederick("VonMisesArmstrongFrederick", h); }},
    {"VonMisesArmstrongFrederickIndependent",
     [](const Hardening& h) { return armstrongFrederick("VonMisesArmstrongFrederickIndependent", h); }},
};

// The uniaxial stress at the axial strain e.
double stressAt(double e, const Hardening& h) {
    const double H = h.iso + 1.5 * h.kin;
    return e <= sy / E ? E * e : sy + E * H / (E + H) * (e - sy / E);
}

}  // namespace

TEST(PlasticEnergyRows, StoredEnergyIsTheHardeningsAndTheRestOfThePlasticWorkIsDissipated) {
    const BrickBlock brick(1, 1, 1, 1.0, 1.0, 1.0);
    for (const Model& model : models)
        for (const Hardening& h : kinds)
            for (const int steps : {60, 2}) {
                const std::string name = std::string(model.name) + "_" + h.kind + "_" + std::to_string(steps);
                std::ostringstream s;
                s << "model name \"energy\";\n"
                     "define NDMaterial constitutive integration algorithm Backward_Euler "
                     "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 "
                     "maximum_iterations = 50;\n"
                  << model.statement(h);
                brick.writeNodes(s);
                brick.writeBricks(s, 1);
                for (int k = 0; k <= 1; ++k)
                    for (int j = 0; j <= 1; ++j)
                        for (int i = 0; i <= 1; ++i) {
                            std::string dofs;
                            if (i == 0) dofs += " ux";
                            if (j == 0) dofs += " uy";
                            if (k == 0) dofs += " uz";
                            if (!dofs.empty()) s << "fix node No " << brick.node(i, j, k) << " dofs" << dofs << ";\n";
                        }
                // The top pulled up by imposed motions (a perfectly plastic
                // brick has no axial stiffness to take a load by).
                s << "new loading stage \"pull\";\n";
                for (int j = 0; j <= 1; ++j)
                    for (int i = 0; i <= 1; ++i)
                        s << "add imposed motion No " << 1 + i + 2 * j << " to node No " << brick.node(i, j, 1)
                          << " dof uz time_step = " << exact(1.0 / steps)
                          << "*s displacement_scale_unit = 1*m displacement_file = \"u.txt\" velocity_scale_unit = "
                             "1*m/s velocity_file = \"zero.txt\" acceleration_scale_unit = 1*m/s^2 acceleration_file = "
                             "\"zero.txt\";\n";
                s << "define load factor increment " << exact(1.0 / steps) << ";\n"
                  << "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-13 "
                     "maximum_iterations = 50;\n"
                     "define algorithm Newton;\ndefine solver UMFPack;\n"
                  << "simulate " << steps << " steps using static algorithm;\nbye;\n";
                std::string u, zero;
                for (int n = 0; n <= steps; ++n) {
                    u += exact(strainEnd * n / steps) + "\n";
                    zero += "0\n";
                }
                const VeskRun run = runVesk("plastic_energy_" + name, s.str(), {{"u.txt", u}, {"zero.txt", zero}});
                ASSERT_EQ(run.status, 0) << name << "\n" << run.output;
                const StageResults pulled(run.resultFile("energy", "pull"));
                ASSERT_TRUE(pulled.ok()) << name;

                double work = 0.0, before = 0.0, epBefore = 0.0;
                for (int n = 1; n <= steps; ++n) {
                    const double sigma = stressAt(strainEnd * n / steps, h);
                    const double ep = strainEnd * n / steps - sigma / E;
                    work += 0.5 * (before + sigma) * (ep - epBefore);
                    before = sigma;
                    epBefore = ep;
                }
                const double ep = epBefore;
                const double stored = 0.5 * h.iso * ep * ep + 0.75 * h.kin * ep * ep;
                const double dissipated = work - stored;
                if (steps == 60) EXPECT_NEAR(dissipated, sy * ep, 1e-9 * sy * ep) << name;  // the hand values agree
                EXPECT_NEAR(pulled.plasticStrain(1, 0, 2), ep, 1e-6 * ep) << name;

                const std::string rows = "Energy/Energy_Density_GP";
                const auto shape = pulled.file.shape(rows);
                ASSERT_EQ(shape.size(), 2u) << name;
                for (int g = 0; g < 8; ++g) {
                    auto row = [&](int r) { return pulled.file.at(rows, 12 * g + r, shape[1] - 1); };
                    const double scale = 1e-5 * work;
                    EXPECT_NEAR(row(3), before * before / (2.0 * E), scale) << name << " point " << g;
                    EXPECT_NEAR(row(5), stored, scale) << name << " point " << g;
                    EXPECT_NEAR(row(7), dissipated, scale) << name << " point " << g;
                    EXPECT_GT(row(7), 0.0) << name << " point " << g;
                }
            }
}
