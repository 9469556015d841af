// Sobol indices of a stochastic Galerkin run against the closed form. A shear
// beam of length L and area A, modulus E0 X with X lognormal of mean 1 and
// standard deviation 0.3, carries a tip force F: its tip moves u = m / X,
// m = F L / (E0 A). With s^2 = ln(1 + 0.3^2), 1/X = exp(s^2/2 - s Z) for a
// standard normal Z, whose Hermite coefficients are m e^(s^2) (-s)^k / k!;
// the share of term k in the variance is therefore s^(2k) / (k! (e^(s^2) - 1))
// and the variance m^2 e^(2 s^2) (e^(s^2) - 1). The run is of order 4 (the
// Galerkin solution, not the projection, so the shares agree to about 1e-4).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../output/H5FileReader.h"
#include "VeskRun.h"

namespace {

TEST(StochasticBeamSobol, TermSharesAndGroupTotalMatchTheLognormalClosedForm) {
    const std::string script = R"(model name "beam";
add random variable No 1 with Lognormal distribution mean = 1 standard_deviation = 0.3;
Hermite polynomial chaos expansion to random variable No 1 with order 4;
add random field No 1 with Hermite polynomial chaos dimension 1 order 4;
add triple product No 1 with Hermite polynomial chaos from random field (1, 1, 1);
add material No 1 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No 1 elastic_modulus_scale_factor = 1*MPa;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs polynomial_chaos_terms = 5;
add node No 2 at (0*m, 0*m, 2*m) with 3 dofs polynomial_chaos_terms = 5;
add element No 1 type stochastic_shear_beam with nodes (1, 2) use material No 1 triple product No 1 cross_section = 0.5*m^2 mass_density = 0*kg/m^3;
fix node No 1 dofs all;
fix node No 2 stochastic dofs uy uz;
new loading stage "push";
add load No 1 to node No 2 type linear Fx = 10*kN;
define algorithm With_no_convergence_check;
define solver UMFPack;
define load factor increment 1;
simulate 1 steps using static algorithm;
new loading stage "analyse";
define sobol sensitivity dimension group No 1 from random field No 1;
sobol sensitivity analysis of node No 2 dof ux peak response from random field No 1 pc_coefficient_hdf5 = "beam_push.h5.zuvoutput" output_hdf5 = "sobol.h5";
bye;
)";
    const VeskRun run = runVesk("stochastic_beam_sobol", script);
    ASSERT_EQ(run.status, 0) << run.output;
    const H5FileReader sobol((run.folder / "sobol.h5").string());
    ASSERT_TRUE(sobol.ok()) << run.output;

    const double s2 = std::log(1.09), m = 1.0e4 * 2.0 / (1.0e6 * 0.5);
    const std::string q = "Generalized_Displacements_Sensitivity/";
    const auto shares = sobol.floats(q + "Component_Sobol_Indexes");
    ASSERT_EQ(shares.size(), 5u);
    EXPECT_EQ(shares[0], 0.0f);
    for (int k = 1; k < 5; ++k)
        EXPECT_NEAR(shares[static_cast<std::size_t>(k)],
                    std::pow(s2, k) / std::tgamma(k + 1.0) / (std::exp(s2) - 1.0), 2e-4)
            << "term " << k;
    const double variance = m * m * std::exp(2 * s2) * (std::exp(s2) - 1.0);
    EXPECT_NEAR(sobol.floats(q + "Total_Variance")[0], variance, 2e-3 * variance);
    // The field's one dimension takes every term but the constant.
    EXPECT_NEAR(sobol.floats(q + "Sensitivity_Group#1/Total_Sobol_Index")[0], 1.0, 1e-6);
    EXPECT_EQ(sobol.ints("Sensitivity_Dimension_Groups/Group#1"), (std::vector<int>{1}));
}

}  // namespace
