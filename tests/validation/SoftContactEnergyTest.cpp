// The energies of the soft stress-based contacts against the work done on
// them. A rigid 1 m brick, its eight nodes driven by imposed motions, stands
// on four contacts (their areas a quarter of its bottom face each) over four
// fixed base nodes; it is lifted, closed by d (a pressure of about
// kn0 d / t), sheared by +-U and back (a full friction loop), slid on while
// the closure doubles, and lifted off again. The work done on the contacts is
// the driving force (the base reactions' opposite) times the motion, summed
// by the trapezoid rule step by step:
//  - the input work the contacts count is that work, to the trapezoid's
//    error where the force curves (the contacts count the work of their
//    laws along each step's path);
//  - the elastic and stored energies, 0 where the contacts are open, are 0
//    at the end, and all the work is dissipated;
//  - the dissipation never falls;
//  - for the elastic-perfectly-plastic shear the plastic work of the loop is
//    the loop's area 4 F (U - F / k), F = mu p A and k = G A / t the force and
//    stiffness of a contact at the pressure p, G = kt p / 100 kPa.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "BlockOnPlane.h"

namespace {

constexpr double kn0 = 1e8, rate = 10.0, kmax = 1e9, kt = 1e7, mu = 0.4, t = 0.01, A = 0.25;
constexpr double d = 1e-6, U = 1e-4;

struct Path {
    std::vector<double> ux{0.0}, uz{0.0};
    void go(double x, double z, int n) {
        const double x0 = ux.back(), z0 = uz.back();
        for (int i = 1; i <= n; ++i) {
            ux.push_back(x0 + (x - x0) * i / n);
            uz.push_back(z0 + (z - z0) * i / n);
        }
    }
    int steps() const { return static_cast<int>(ux.size()) - 1; }
};

// Lifted by d and back, closed by d (step 20), the loop from +U (step 70)
// round to +U (step 270), the slide to 2 U while the closure doubles, lifted
// off to +d.
Path path() {
    Path p;
    p.go(0, d, 5);
    p.go(0, 0, 5);
    p.go(0, -d, 10);
    p.go(U, -d, 50);
    p.go(-U, -d, 100);
    p.go(U, -d, 100);
    p.go(2 * U, -2 * d, 50);
    p.go(2 * U, d, 30);
    return p;
}
constexpr int closed = 20, loopStart = 70, loopEnd = 270;

std::string series(const std::vector<double>& values) {
    std::ostringstream s;
    s.precision(17);
    for (double v : values) s << v << "\n";
    return s.str();
}

std::string script(const std::string& law, int steps) {
    std::ostringstream s;
    s << "model name \"energy\";\nnew loading stage \"path\";\n";
    const double top[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (int a = 0; a < 4; ++a) {
        s << "add node # " << a + 1 << " at (" << top[a][0] << "*m, " << top[a][1] << "*m, 1*m) with 3 dofs;\n"
          << "add node # " << a + 5 << " at (" << top[a][0] << "*m, " << top[a][1] << "*m, 0*m) with 3 dofs;\n"
          << "add node # " << a + 15 << " at (" << top[a][0] << "*m, " << top[a][1] << "*m, 0*m) with 3 dofs;\n"
          << "fix node # " << a + 15 << " dofs ux uy uz;\n";
    }
    s << "add material # 1 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = 30*GPa "
         "poisson_ratio = 0;\n"
         "add element # 1 type 8NodeBrick with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material # 1;\n";
    for (int n = 1; n <= 8; ++n) {
        s << "fix node # " << n << " dofs uy;\n";
        const char* dofs[2][2] = {{"ux", "ux.txt"}, {"uz", "uz.txt"}};
        for (int k = 0; k < 2; ++k)
            s << "add imposed motion # " << 10 * k + n << " to node # " << n << " dof " << dofs[k][0]
              << " time_step = 1*s displacement_scale_unit = 1*m displacement_file = \"" << dofs[k][1]
              << "\" velocity_scale_unit = 1*m/s velocity_file = \"zero.txt\" acceleration_scale_unit = 1*m/s^2 "
                 "acceleration_file = \"zero.txt\";\n";
    }
    for (int a = 0; a < 4; ++a)
        s << "add element # " << a + 2 << " type " << law << " with nodes (" << a + 15 << ", " << a + 5 << ")"
          << " initial_axial_stiffness = " << kn0 << "*Pa stiffning_rate = " << rate << " max_axial_stiffness = " << kmax
          << "*Pa initial_shear_stiffness = " << kt << "*Pa"
          << (law.find("HardSoft") != std::string::npos ? " rate_of_softening = 500 size_of_peak_plateau = 1" : "")
          << " axial_viscous_damping = 0*Pa*s shear_viscous_damping = 0*Pa*s"
          << (law.find("HardSoft") != std::string::npos
                  ? " peak_friction_coefficient_limit = 0.6 peak_friction_coefficient_rate_of_decrease = 0.1"
                  : "")
          << " residual_friction_coefficient = " << mu << " shear_zone_thickness = " << t
          << "*m contact_plane_vector = (0, 0, 1);\n";
    s << "output support reactions;\n"
      << block_on_plane::newtonAnalysis(1e-3) << "define load factor increment 1;\n"
      << "simulate " << steps << " steps using static algorithm;\nbye;\n";
    return s.str();
}

TEST(SoftContactEnergy, TheEnergiesOfEachSoftContactBalanceTheWorkDoneOnIt) {
    const Path p = path();
    const std::vector<double> zero(p.ux.size(), 0.0);
    for (const std::string law : {"StressBasedSoftContact_ElPPlShear", "StressBasedSoftContact_NonLinHardShear",
                                  "StressBasedSoftContact_NonLinHardSoftShear"}) {
        const VeskRun run = runVesk("soft_energy_" + law, script(law, p.steps()),
                                    {{"ux.txt", series(p.ux)}, {"uz.txt", series(p.uz)}, {"zero.txt", series(zero)}});
        ASSERT_EQ(run.status, 0) << law << "\n" << run.output;
        const StageResults r(run.resultFile("energy", "path"));
        ASSERT_TRUE(r.ok()) << law;
        ASSERT_EQ(r.steps(), p.steps() + 1) << law;
        auto energy = [&](int row, int step) { return block_on_plane::contactEnergy(r, row, step); };
        // The work of the driving force: the reactions at the DOFs the
        // motions drive, the opposite of the base reactions.
        const std::vector<int> block = {1, 2, 3, 4, 5, 6, 7, 8}, base = {15, 16, 17, 18};
        std::vector<double> work(r.steps(), 0.0);
        for (int s = 1; s < r.steps(); ++s) {
            for (int dof : {0, 2}) {
                const double drive = r.reactionSum(dof, s, block);
                EXPECT_NEAR(drive, -r.reactionSum(dof, s, base), 1e-5 * std::fabs(drive) + 1e-6) << law << " step " << s;
            }
            work[s] = work[s - 1] +
                      0.5 * (r.reactionSum(0, s, block) + r.reactionSum(0, s - 1, block)) * (p.ux[s] - p.ux[s - 1]) +
                      0.5 * (r.reactionSum(2, s, block) + r.reactionSum(2, s - 1, block)) * (p.uz[s] - p.uz[s - 1]);
        }
        const int last = r.steps() - 1;
        const double total = work[last];
        ASSERT_GT(total, 0.1) << law;
        // The trapezoid's error, summed: a step of force increments dF_s
        // misses about |dF_s+1 - dF_s| |du_s| / 12 of the work of a force
        // that curves (the contacts count the work along the law's path).
        std::vector<double> missed(r.steps(), 0.0);
        for (int s = 1; s < r.steps(); ++s) {
            missed[s] = missed[s - 1];
            for (int dof : {0, 2}) {
                const std::vector<double>& u = dof == 0 ? p.ux : p.uz;
                auto force = [&](int k) { return r.reactionSum(dof, std::clamp(k, 0, last), block); };
                const double bend = std::max(std::fabs(force(s + 1) - 2.0 * force(s) + force(s - 1)),
                                             std::fabs(force(s) - 2.0 * force(s - 1) + force(s - 2)));
                missed[s] += bend * std::fabs(u[s] - u[s - 1]) / 12.0;
            }
        }
        // Rows 1, 3, 5, 7, 9: the running sums of the elastic and stored
        // energies, the plastic work, the dissipation and the input work,
        // written in single precision.
        for (int s = 1; s < r.steps(); ++s)
            EXPECT_NEAR(energy(9, s), work[s], 1e-5 * total + 2.0 * missed[s]) << law << " step " << s;
        EXPECT_NEAR(energy(1, last), 0.0, 1e-6 * total) << law;
        EXPECT_NEAR(energy(3, last), 0.0, 1e-6 * total) << law;
        EXPECT_NEAR(energy(5, last), total, 1e-5 * total + 2.0 * missed[last]) << law;
        EXPECT_NEAR(energy(7, last), total, 1e-5 * total + 2.0 * missed[last]) << law;
        for (int s = 1; s < r.steps(); ++s)
            EXPECT_GE(energy(7, s), energy(7, s - 1) - 1e-6 * total) << law << " step " << s;
        // Closed without shear, the contacts hold all the work put in.
        EXPECT_NEAR(energy(1, closed), work[closed], 1e-5 * work[closed]) << law;
        if (law == "StressBasedSoftContact_ElPPlShear") {
            const double g = d / t;
            const double p0 = kn0 * g * std::exp(rate * g);
            const double F = mu * p0 * A, k = kt * p0 / 1e5 * A / t;
            const double loop = 4.0 * (4.0 * F * (U - F / k));
            EXPECT_NEAR(energy(5, loopEnd) - energy(5, loopStart), loop, 1e-4 * loop);
            EXPECT_NEAR(work[loopEnd] - work[loopStart], loop, 1e-4 * loop);
        }
    }
}

}  // namespace
