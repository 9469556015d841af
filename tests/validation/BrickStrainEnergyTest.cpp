// The strain energy that bricks of every formulation write into the result
// file: a 1 x 2 x 3 m twenty-node brick on rollers, free to spread, pressed
// by a uniform 10 kPa on its top face, is in uniaxial stress p, whatever its
// Poisson ratio, and stores p^2 V / (2 E) = 300 J for E = 1 MPa. The u-p
// and u-p-U bricks hold their pore pressure (and fluid displacements) at 0:
// the solid of every formulation carries the whole face pressure (the u-p
// brick's displacement rows balance the mixture; a face pressure acts whole
// on the u-p-U brick's skeleton, the water's rows taking none of it), so
// each stores 300 J. The energy element rows 2 and 3 (the step's increment
// and the total, J) hold it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

struct Row {
    const char* type;     // the element statement's type
    int dofs;             // DOFs a node
    const char* held;     // DOFs held at every node besides the rollers
    const char* porous;   // the porous constants, or ""
};

std::string script(const Row& row)
{
    const char* porous = " porosity = 0.4 alpha = 1 rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-8*m^3*s/kg "
                         "k_y = 1e-8*m^3*s/kg k_z = 1e-8*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa";
    std::ostringstream s;
    s << "model name \"energy\";\nnew loading stage \"press\";\n"
         "add material number 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = "
         "1*MPa poisson_ratio = 0.3;\n";
    // Node 9 k + 3 j + i + 1 at (i/2, j, 3 k / 2) m, the twenty-node set of
    // the grid points with at most one mid coordinate.
    std::vector<int> nodes;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                if ((i == 1) + (j == 1) + (k == 1) >= 2) continue;
                const int n = 9 * k + 3 * j + i + 1;
                nodes.push_back(n);
                s << "add node number " << n << " at (" << 0.5 * i << "*m, " << 1.0 * j << "*m, " << 1.5 * k
                  << "*m) with " << row.dofs << " dofs;\n";
            }
    s << "add element number 1 type " << row.type
      << " with nodes (27, 25, 19, 21, 9, 7, 1, 3, 26, 22, 20, 24, 8, 4, 2, 6, 18, 16, 10, 12) use material "
         "number 1"
      << (row.porous[0] != '\0' ? porous : "") << ";\n";
    for (int n : {1, 2, 3, 4, 6, 7, 8, 9}) s << "fix node number " << n << " dofs uz;\n";
    s << "fix node number 1 dofs ux uy;\nfix node number 3 dofs uy;\nfix node number 7 dofs ux;\n";
    if (row.held[0] != '\0')
        for (int n : nodes) s << "fix node number " << n << " dofs " << row.held << ";\n";
    s << "add load number 1 to element number 1 type surface at nodes (27, 25, 19, 21, 26, 22, 20, 24) with "
         "magnitude -10*kPa;\n"
         "define load factor increment 1;\ndefine algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
         "simulate 1 steps using static algorithm;\nbye;\n";
    return s.str();
}

}  // namespace

TEST(BrickStrainEnergy, UniaxialStressStoresPSquaredVOverTwoEInEveryFormulation)
{
    const double p = 10e3, V = 6.0, E = 1e6;
    const Row rows[] = {{"20NodeBrick", 3, "", ""},
                        {"20NodeBrick_up", 4, "p", "porous"},
                        {"20NodeBrick_upU", 7, "p Ux Uy Uz", "porous"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const VeskRun result = runVesk(std::string("brick_strain_energy_") + row.type, script(row));
        ASSERT_EQ(result.status, 0) << result.output;
        const StageResults r(result.resultFile("energy", "press"));
        ASSERT_TRUE(r.ok()) << result.output;
        const std::vector<float> energy = r.file.floats("Energy/Energy_Element");
        const int steps = r.steps();
        ASSERT_EQ(energy.size(), 12u * steps);
        const auto at = [&](int k) { return energy[static_cast<std::size_t>(k) * steps + steps - 1]; };
        const double stored = p * p * V / (2.0 * E);
        EXPECT_NEAR(at(2), stored, 1e-5 * stored);
        EXPECT_NEAR(at(3), stored, 1e-5 * stored);
        // No motion: no kinetic energy, no plastic work.
        EXPECT_EQ(at(1), 0.0f);
        EXPECT_EQ(at(7), 0.0f);
    }
}
