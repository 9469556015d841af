// A truss of a uniaxial material that counts its energies step by step
// (uniaxial_steel02, uniaxial_concrete02) writes its strain, plastic free and
// plastic dissipation energies as a fibre of the same material counts them
// in a fibre section (before, its strain energy was NaN and its plastic rows
// 0: the truss took the stored energy of its material's state, which these
// give not).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

const char* const steel02 =
    "type uniaxial_steel02 yield_strength = 250*MPa elastic_modulus = 200*GPa strain_hardening_ratio = 0.01 "
    "R0 = 18 cR1 = 0.925 cR2 = 0.15 a1 = 0 a2 = 1 a3 = 0 a4 = 1";
const char* const concrete02 =
    "type uniaxial_concrete02 compressive_strength = -30*MPa strain_at_compressive_strength = -0.002 "
    "crushing_strength = -6*MPa strain_at_crushing_strength = -0.006 lambda = 0.1 tensile_strength = 3*MPa "
    "tension_softening_stiffness = 1.5*GPa";

// Stage "pull" takes the load F from 0 in ten steps, stage "release" takes
// it back to 0 in ten more (a load of -F added), each written every fifth
// step; each step iterated to equilibrium, by Newton with a bisection line
// search (plain Newton swings about the steel's knee past its yield).
std::string stages(const std::string& load, const std::string& opposite) {
    const std::string steps =
        "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-8 maximum_iterations = 50;\n"
        "define algorithm NewtonBisectionLineSearch;\ndefine solver UMFPack;\ndefine load factor increment 0.1;\n"
        "output every 5 steps;\nsimulate 10 steps using static algorithm;\n";
    return "new loading stage \"pull\";\nadd load No 1 " + load + ";\n" + steps +
           "new loading stage \"release\";\nadd load No 2 " + opposite + ";\n" + steps + "bye;\n";
}

// Element 1, a truss 1 m along x of area A on material 1; element 2, a
// displacement-based beam-column 1 m along z on a section of four fibres of
// A / 4 of the same material at (+-5 cm, +-5 cm), pulled along its axis by
// the same force: each fibre has the truss's strain and stress.
std::string trussAndFibreBeam(const char* material, double area, double force) {
    const std::string a = std::to_string(area), quarter = std::to_string(area / 4), F = std::to_string(force);
    std::string s = "model name \"truss_energies\";\nadd material No 1 " + std::string(material) + ";\n" +
                    "add section No 1 type FiberSection TorsionConstant_GJ = 1000*kN*m^2;\n";
    const char* at[] = {"(0.05*m, 0.05*m)", "(-0.05*m, 0.05*m)", "(0.05*m, -0.05*m)", "(-0.05*m, -0.05*m)"};
    for (int i = 0; i < 4; ++i)
        s += "add fiber No " + std::to_string(i + 1) + " using material No 1 to section No 1 fiber_cross_section = " +
             quarter + "*m^2 fiber_location = " + at[i] + ";\n";
    s += "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
         "add node No 3 at (0*m, 5*m, 0*m) with 6 dofs;\nadd node No 4 at (0*m, 5*m, 1*m) with 6 dofs;\n"
         "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = " +
         a + "*m^2 mass_density = 0*kg/m^3;\n" +
         "add element No 2 type BeamColumnDispFiber3d with nodes (3, 4) number_of_integration_points = 3 "
         "section_number = 1 mass_density = 0*kg/m^3 xz_plane_vector = (0, 1, 0) joint_1_offset = (0*m, 0*m, 0*m) "
         "joint_2_offset = (0*m, 0*m, 0*m);\n"
         "fix node No 1 dofs all;\nfix node No 2 dofs uy uz;\nfix node No 3 dofs all;\n"
         "fix node No 4 dofs ux uy rx ry rz;\n";
    const std::string load = "to node No 2 type linear Fx = " + F + "*N;\nadd load No 3 to node No 4 type linear Fz = " + F + "*N";
    const std::string back = "to node No 2 type linear Fx = " + std::to_string(-force) +
                             "*N;\nadd load No 4 to node No 4 type linear Fz = " + std::to_string(-force) + "*N";
    return s + stages(load, back);
}

// The stress of steel02's branch from the reversal point (er, sr) towards
// the target (e0, s0): s* = b e* + (1 - b) e* / (1 + |e*|^R)^(1/R) on the
// strains and stresses measured from the reversal over those of the target.
double branchStress(double e, double er, double sr, double e0, double s0, double b, double R) {
    const double x = (e - er) / (e0 - er);
    const double y = b * x + (1.0 - b) * x / std::pow(1.0 + std::pow(std::fabs(x), R), 1.0 / R);
    return sr + y * (s0 - sr);
}

// The strain at which the branch reaches the stress s, by bisection
// between the strains lo and hi that bracket it.
double branchStrain(double s, double lo, double hi, double er, double sr, double e0, double s0, double b, double R) {
    double fLo = branchStress(lo, er, sr, e0, s0, b, R) - s;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi), f = branchStress(mid, er, sr, e0, s0, b, R) - s;
        if ((f < 0.0) == (fLo < 0.0)) {
            lo = mid;
            fLo = f;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

}  // namespace

// Steel02 (fy = 250 MPa, E0 = 200 GPa, b = 0.01, R0 = 18, cR1 = 0.925,
// cR2 = 0.15) on A = 1e-4 m^2, L = 1 m, pulled to 26 kN (260 MPa, past its
// yield) and released to 0. By hand: the strains of its law at the stresses
// of the twenty steps (the loading branch from the origin towards (fy / E0,
// fy) with R0; the unloading branch from the reversal point towards the
// point where the elastic line from it meets the lower hardening line, with
// R = R0 (1 - cR1 xi / (cR2 + xi)) of its distance xi in yield strains from
// the negative yield strain), and the work A L sum (s_k + s_k+1) / 2 (e_k+1 -
// e_k) of the steps (a step's input work, as a fibre counts it). The strain
// energy is A L s^2 / (2 E0), 0 once released; the plastic free energy is
// what the kinematic hardening stores, A L H ep^2 / 2 of the plastic strain
// ep = e - s / E0 (H = b E0 / (1 - b), the hardening line's slope b E0 in
// strain; before, it was the triangle s ep / 2, which counts the yield
// stress's work as stored), and the dissipation the rest of the work put
// in, never negative: together they hold the area of the loop (by the
// trapezoids of the steps) once released. The beam-column whose four fibres of
// A / 4 carry the same stress writes the same three energies: the truss
// splits them as a fibre does. The released truss has dissipated energy,
// and each written increment is the change of its total since the column
// before.
TEST(TrussMaterialEnergies, SteelTrussCountsItsLoopAsItsFibresDo) {
    const double fy = 250e6, E0 = 200e9, b = 0.01, R0 = 18.0, cR1 = 0.925, cR2 = 0.15, A = 1e-4, L = 1.0, F = 26e3;
    const double ey = fy / E0, Esh = b * E0, H = Esh / (1.0 - b);
    // The law by hand at the stresses of the steps.
    std::vector<double> stress, strain;
    for (int k = 0; k <= 10; ++k) {
        const double s = 0.1 * k * F / A;
        stress.push_back(s);
        strain.push_back(k == 0 ? 0.0 : branchStrain(s, 0.0, 0.1, 0.0, 0.0, ey, fy, b, R0));
    }
    const double er = strain.back(), sr = stress.back();
    const double e0 = (-fy + Esh * ey - sr + E0 * er) / (E0 - Esh), s0 = -fy + Esh * (e0 + ey);
    const double xi = std::fabs((-ey - e0) / ey), R = R0 * (1.0 - cR1 * xi / (cR2 + xi));
    for (int k = 9; k >= 0; --k) {
        const double s = 0.1 * k * F / A;
        stress.push_back(s);
        strain.push_back(branchStrain(s, er - 2.0 * sr / E0, er, er, sr, e0, s0, b, R));
    }
    auto workTo = [&](int k) {
        double w = 0.0;
        for (int j = 0; j < k; ++j) w += 0.5 * (stress[j] + stress[j + 1]) * (strain[j + 1] - strain[j]);
        return w * A * L;
    };
    const double loop = workTo(20);
    ASSERT_GT(loop, 0.0);
    ASSERT_LT(strain.back(), er);  // unloaded along its branch, left with a plastic strain

    const VeskRun run = runVesk("truss_energies_steel02", trussAndFibreBeam(steel02, A, F));
    ASSERT_EQ(run.status, 0) << run.output;
    const struct {
        const char* stage;
        int steps[3];  // the steps the columns follow
    } stageColumns[] = {{"pull", {0, 5, 10}}, {"release", {10, 15, 20}}};
    double previous[3] = {0.0, 0.0, 0.0};
    for (const auto& sc : stageColumns) {
        SCOPED_TRACE(sc.stage);
        const StageResults r(run.resultFile("truss_energies", sc.stage));
        ASSERT_TRUE(r.ok()) << run.output;
        ASSERT_EQ(r.steps(), 3);
        const std::vector<float> e = r.file.floats("Energy/Energy_Element");
        ASSERT_EQ(e.size(), 72u);
        for (int col = 0; col < 3; ++col) {
            const int k = sc.steps[col];
            SCOPED_TRACE("step " + std::to_string(k));
            auto at = [&](int element, int row) { return double(e[(12 * element + row) * 3 + col]); };
            const double stored = A * L * stress[k] * stress[k] / (2.0 * E0), work = workTo(k);
            const double tol = 1e-4 * loop;
            EXPECT_NEAR(r.displacement(2, 0, col), strain[k] * L, 1e-5 * er * L) << "the law's strain";
            EXPECT_NEAR(at(0, 3), stored, tol) << "strain energy";
            EXPECT_NEAR(at(0, 3) + at(0, 5) + at(0, 7), work, tol) << "the work put in";
            const double ep = strain[k] - stress[k] / E0;
            EXPECT_NEAR(at(0, 5), A * L * H * ep * ep / 2.0, tol) << "what the hardening stores";
            EXPECT_GE(at(0, 7), -tol) << "dissipation";
            for (int row : {3, 5, 7}) {
                EXPECT_NEAR(at(1, row), at(0, row), tol) << "as the fibres count it, row " << row;
                const double increment = col == 0 ? 0.0 : at(0, row) - previous[row / 2 - 1];
                EXPECT_NEAR(at(0, row - 1), increment, tol) << "increment, row " << row - 1;
                previous[row / 2 - 1] = at(0, row);
            }
        }
    }
    const StageResults released(run.resultFile("truss_energies", "release"));
    const std::vector<float> e = released.file.floats("Energy/Energy_Element");
    EXPECT_NEAR(e[3 * 3 + 2], 0.0, 1e-6 * loop) << "released: nothing stored";
    EXPECT_NEAR(e[5 * 3 + 2] + e[7 * 3 + 2], loop, 1e-4 * loop);
    EXPECT_GT(e[7 * 3 + 2], 0.0) << "dissipated";
}

// The stored part of a loop by the rule of its hardening, on two hardening
// ratios (R0 = 18, cR1 = 0, so that the release branch keeps R0): steel02 of
// fy = 400 MPa, E0 = 200 GPa pulled to 440 MPa with b = 0.02 and to 404 MPa
// with b = 0.001, on A = 1e-4 m^2, L = 1 m, and released. By hand, the
// strain ez the release branch leaves at zero stress, the plastic strain
// then, and the stored energy A L H ez^2 / 2 with H = b E0 / (1 - b): 19.60 J
// and 3.996 J (an own integration of the same law over 2 m gives 39.20 J
// and 7.992 J, of loop works 822.4 J and 1606 J). Before, the truss wrote
// 215.6 J stored on the first (s ep / 2 at the peak, the yield stress's work
// counted as stored) and its dissipation half the loop's. Truss and fibres
// alike; the dissipation is the loop's work less the stored part. With cR1 =
// 0.925 (cR2 = 0.15) the release branch's radius is R0 (1 - cR1 xi / (cR2 +
// xi)) of its distance xi in yield strains from the negative yield strain,
// and the first truss keeps 17.56 J (an own Menegotto-Pinto recursion of the
// stress path in 20 + 20 steps: 17.555 J of 404.73 J put in, against 19.600
// J of 410.20 J with cR1 = 0), the figures of the results page.
TEST(TrussMaterialEnergies, SteelStoresWhatItsHardeningStores) {
    const double fy = 400e6, E0 = 200e9, R0 = 18.0, A = 1e-4, L = 1.0, ey = fy / E0;
    const struct {
        double b, peak;  // hardening ratio, peak stress (Pa)
        double cR1;
        double stored;   // J, from an own integration of the law
    } cases[] = {{0.02, 440e6, 0.0, 19.60}, {0.001, 404e6, 0.0, 3.996}, {0.02, 440e6, 0.925, 17.555}};
    for (const auto& c : cases) {
        SCOPED_TRACE("b = " + std::to_string(c.b) + ", cR1 = " + std::to_string(c.cR1));
        const double Esh = c.b * E0, H = Esh / (1.0 - c.b), cR2 = 0.15;
        const double er = branchStrain(c.peak, 0.0, 0.1, 0.0, 0.0, ey, fy, c.b, R0);
        const double e0 = (-fy + Esh * ey - c.peak + E0 * er) / (E0 - Esh), s0 = -fy + Esh * (e0 + ey);
        const double xi = std::fabs((-ey - e0) / ey), R = R0 * (1.0 - c.cR1 * xi / (cR2 + xi));
        const double ez = branchStrain(0.0, er - 2.0 * c.peak / E0, er, er, c.peak, e0, s0, c.b, R);
        const double stored = A * L * H * ez * ez / 2.0;
        EXPECT_NEAR(stored, c.stored, 2e-3 * c.stored) << "the hand value against the own integration";
        const std::string material =
            "type uniaxial_steel02 yield_strength = 400*MPa elastic_modulus = 200*GPa strain_hardening_ratio = " +
            std::to_string(c.b) + " R0 = 18 cR1 = " + std::to_string(c.cR1) + " cR2 = 0.15 a1 = 0 a2 = 1 a3 = 0 a4 = 1";
        const VeskRun run = runVesk("truss_energies_stored_" + std::to_string(c.b) + "_" + std::to_string(c.cR1),
                                    trussAndFibreBeam(material.c_str(), A, c.peak * A));
        ASSERT_EQ(run.status, 0) << run.output;
        const StageResults r(run.resultFile("truss_energies", "release"));
        ASSERT_TRUE(r.ok()) << run.output;
        const std::vector<float> e = r.file.floats("Energy/Energy_Element");
        ASSERT_EQ(e.size(), 72u);
        EXPECT_NEAR(r.displacement(2, 0, 2), ez * L, 1e-5 * er * L) << "the strain left";
        for (int element : {0, 1}) {
            SCOPED_TRACE("element " + std::to_string(element + 1));
            auto last = [&](int row) { return double(e[(12 * element + row) * 3 + 2]); };
            const double loop = last(3) + last(5) + last(7);
            EXPECT_NEAR(last(5), stored, 1e-4 * loop) << "plastic free energy";
            EXPECT_GT(last(7), 0.9 * loop) << "dissipation";
        }
    }
}

// Concrete02 (f'c = 30 MPa at 0.2 %) on A = 0.01 m^2, L = 1 m, pressed to
// 200 kN (20 MPa, on its curve) and released: the truss's energies are those
// of the fibres of the same material at every column, and, while it is
// pressed, add up to the work put in, that of the load on the node (the
// nodal input energy, the mean load times the displacement of each step).
TEST(TrussMaterialEnergies, ConcreteTrussCountsItsEnergiesAsItsFibresDo) {
    const double A = 0.01, F = -2e5;
    const VeskRun run = runVesk("truss_energies_concrete02", trussAndFibreBeam(concrete02, A, F));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* stage : {"pull", "release"}) {
        SCOPED_TRACE(stage);
        const StageResults r(run.resultFile("truss_energies", stage));
        ASSERT_TRUE(r.ok()) << run.output;
        ASSERT_EQ(r.steps(), 3);
        const std::vector<float> e = r.file.floats("Energy/Energy_Element");
        const std::vector<float> input = r.file.floats("Energy/Nodal_Input_Energy");
        const std::vector<int> index = r.file.ints("Energy/Index_to_Nodal_Input_Energy");
        ASSERT_GT(index.size(), 2u);
        for (int col = 0; col < 3; ++col) {
            SCOPED_TRACE("column " + std::to_string(col));
            auto at = [&](int element, int row) { return double(e[(12 * element + row) * 3 + col]); };
            const double work = input[index[2] * 3 + col];
            if (std::string(stage) == "pull" && col == 0) continue;
            ASSERT_GT(work, 0.0);
            const double tol = 1e-4 * work;
            for (int row : {3, 5, 7}) EXPECT_FALSE(std::isnan(at(0, row))) << "row " << row;
            if (std::string(stage) == "pull") {
                EXPECT_NEAR(at(0, 3) + at(0, 5) + at(0, 7), work, tol) << "the work put in";
            }
            for (int row : {3, 5, 7}) EXPECT_NEAR(at(1, row), at(0, row), tol) << "as the fibres count it, row " << row;
        }
    }
}
