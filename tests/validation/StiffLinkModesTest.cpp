// Eigen analyses of fully supported spring chains whose stiffnesses or
// masses span many orders: every mode of finite frequency is a real mode
// (a supported model has no rigid-body mode), however small its eigenvalue
// is against the largest ratio of a diagonal stiffness to its mass, and it
// is written with its own frequency, never as 0 Hz. A mode that double
// precision cannot tell from a rigid-body mode is refused, naming the
// ratio. Closed forms of each chain give the answers.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

// One spring of the chain: the nodes it joins and its stiffness as a
// multiple of k = E A / L = 2e7 N/m (E = 200 GPa, A = 1e-4 m^2, L = 1 m).
struct Spring {
    int from, to;
    double times;
};

const double k = 2e7;

// Nodes 1 .. nodes along x, 1 m apart, held but for ux; the nodes in
// `fixed` held along x too; masses (kg) on nodes 2, 3, ...; trusses of the
// given stiffnesses.
std::string chainScript(int nodes, const std::vector<int>& fixed, const std::vector<double>& masses,
                        const std::vector<Spring>& springs, int modes)
{
    std::ostringstream s;
    s.precision(17);
    s << "model name \"chain\";\nnew loading stage \"modes\";\n"
         "add material number 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;\n";
    for (int n = 1; n <= nodes; ++n) {
        s << "add node number " << n << " at (" << n - 1 << "*m, 0*m, 0*m) with 3 dofs;\n";
        bool held = false;
        for (int f : fixed) held = held || f == n;
        s << "fix node number " << n << (held ? " dofs all;\n" : " dofs uy uz;\n");
    }
    for (std::size_t i = 0; i < masses.size(); ++i)
        s << "add mass to node number " << i + 2 << " mx = " << masses[i] << "*kg my = " << masses[i]
          << "*kg mz = " << masses[i] << "*kg;\n";
    int e = 0;
    for (const Spring& spring : springs)
        s << "add element number " << ++e << " type truss with nodes (" << spring.from << ", " << spring.to
          << ") use material number 1 cross_section = " << spring.times
          << "*(1e-4*m^2) mass_density = 0*kg/m^3;\n";
    s << "simulate using eigen algorithm number_of_modes = " << modes << ";\nbye;\n";
    return s.str();
}

// The lower root of x^2 - b x + c = 0 (b, c > 0), free of cancellation.
double lowerRoot(double b, double c)
{
    return 2.0 * c / (b + std::sqrt(b * b - 4.0 * c));
}

struct Case {
    const char* name;
    std::string script;
    std::vector<double> eigenvalues;  // closed form, lowest first
    double tolerance;                 // relative
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    // Two springs from the support, k1 = R k next to it, k2 = k beyond it,
    // unit masses: the lower root of lambda^2 - (k1 + 2 k2) lambda + k1 k2.
    // Its mode stretches the soft spring, so the stored stiffness gives it
    // to round-off.
    for (double R : {1e11, 1e12}) {
        const double k1 = R * k, k2 = k;
        all.push_back({R == 1e11 ? "two springs 1e11" : "two springs 1e12",
                       chainScript(3, {1}, {1.0, 1.0}, {{1, 2, R}, {2, 3, 1.0}}, 1),
                       {lowerRoot(k1 + 2.0 * k2, k1 * k2)}, 1e-6});
    }
    // Four springs from the support, the second R times stiffer, unit
    // masses: as R grows the stiff link joins nodes 2 and 3 into one mass of
    // 2 kg, with eigenvalues k (3 - sqrt 7) / 2, k and k (3 + sqrt 7) / 2
    // (1/R away). The soft springs at the link's nodes are summed with its
    // stiffness, which keeps them to eps R of themselves.
    const double eps = 2.220446049250313e-16;
    for (double R : {1e11, 1e12}) {
        const double r7 = std::sqrt(7.0);
        all.push_back({R == 1e11 ? "chain 1e11" : "chain 1e12",
                       chainScript(5, {1}, {1.0, 1.0, 1.0, 1.0}, {{1, 2, 1.0}, {2, 3, R}, {3, 4, 1.0}, {4, 5, 1.0}}, 3),
                       {k * (3.0 - r7) / 2.0, k, k * (3.0 + r7) / 2.0}, 5.0 * eps * R + 1e-6});
    }
    // Two equal springs k, 1 mg at the middle node and 1000 t at the tip:
    // m2 m3 lambda^2 - k (2 m3 + m2) lambda + k^2 = 0, whose lower root is
    // about k / (2 m3) = 10 1/s^2 (0.503 Hz), while the middle node's ratio
    // 2 k / m2 = 4e13 1/s^2 sets the scale.
    const double m2 = 1e-6, m3 = 1e6;
    all.push_back({"tiny middle mass", chainScript(3, {1}, {m2, m3}, {{1, 2, 1.0}, {2, 3, 1.0}}, 1),
                   {lowerRoot(k * (2.0 * m3 + m2) / (m2 * m3), k * k / (m2 * m3))}, 1e-6});
    return all;
}

}  // namespace

TEST(StiffLinkModes, RealModesFarBelowTheStiffestRatioKeepTheirFrequencies)
{
    const double pi = std::acos(-1.0);
    int run = 0;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const VeskRun result = runVesk("stiff_link_modes_" + std::to_string(++run), c.script);
        ASSERT_EQ(result.status, 0) << result.output;
        const StageResults r(result.resultFile("chain", "modes"));
        ASSERT_TRUE(r.ok()) << result.output;
        const auto values = r.file.floats("Eigen_Mode_Analysis/Eigen_Values");
        const auto frequencies = r.file.floats("Eigen_Mode_Analysis/Eigen_Frequencies");
        const auto periods = r.file.floats("Eigen_Mode_Analysis/Eigen_Periods");
        for (std::size_t m = 0; m < c.eigenvalues.size(); ++m) {
            const double lambda = c.eigenvalues[m];
            // Row 0 is empty: mode m + 1 is row m + 1.
            EXPECT_NEAR(values.at(m + 1), lambda, c.tolerance * lambda) << "mode " << m + 1;
            EXPECT_NEAR(frequencies.at(m + 1), std::sqrt(lambda) / (2.0 * pi), c.tolerance * std::sqrt(lambda))
                << "mode " << m + 1;
            EXPECT_NEAR(periods.at(m + 1), 2.0 * pi / std::sqrt(lambda), c.tolerance * 2.0 * pi / std::sqrt(lambda))
                << "mode " << m + 1;
        }
    }
}

TEST(StiffLinkModes, ALinkFromOneToTenTrillionTimesStifferKeepsItsModeAndBeyondIsRefusedNamingTheRatio)
{
    // The support, a spring k, a unit mass, a link R k, a unit mass: the
    // lower root of lambda^2 - (k + 2 R k) lambda + R k^2 = 0, about k / 2
    // (the pair on the spring). The soft spring is summed with the link in
    // the diagonal of the first mass, which keeps it to eps R of itself:
    // from R = 1e12 on the factorisation finds a pivot below 1e-12 of its
    // diagonal, yet the mode holds its digits, up to 1e13 (0.2 %), and is
    // written; at 1e14 it is known to some 4 % and the analysis is refused,
    // naming the ratio of the stiffnesses the mode moves to its own (4 R).
    const double eps = 2.220446049250313e-16, pi = std::acos(-1.0);
    for (double R : {1e9, 1e10, 1e11, 1e12, 1e13, 1e14}) {
        SCOPED_TRACE(R);
        std::ostringstream name;
        name << "stiff_link_pair_" << std::log10(R);
        const VeskRun result = runVesk(name.str(), chainScript(3, {1}, {1.0, 1.0}, {{1, 2, 1.0}, {2, 3, R}}, 1));
        if (R > 1e13) {
            EXPECT_NE(result.status, 0) << result.output;
            EXPECT_NE(result.output.find("mode 1 cannot be resolved: the stiffnesses it moves are 4"),
                      std::string::npos)
                << result.output;
            EXPECT_NE(result.output.find("e+14 times its own"), std::string::npos) << result.output;
            EXPECT_NE(result.output.find("Error: simulate using eigen algorithm: no modes are written."), std::string::npos)
                << result.output;
            continue;
        }
        ASSERT_EQ(result.status, 0) << result.output;
        const StageResults r(result.resultFile("chain", "modes"));
        ASSERT_TRUE(r.ok()) << result.output;
        const double lambda = lowerRoot(k + 2.0 * R * k, R * k * k);
        const double tolerance = 4.0 * eps * R + 1e-6;
        EXPECT_NEAR(r.file.floats("Eigen_Mode_Analysis/Eigen_Values").at(1), lambda, tolerance * lambda);
        EXPECT_NEAR(r.file.floats("Eigen_Mode_Analysis/Eigen_Frequencies").at(1), std::sqrt(lambda) / (2.0 * pi),
                    tolerance * std::sqrt(lambda));
    }
}
