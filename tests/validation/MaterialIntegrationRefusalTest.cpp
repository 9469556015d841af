// Where an elastoplastic material and the integration algorithm first meet, a
// material that cannot integrate is refused once, as a user runs a script:
// an analysis with no algorithm chosen before its first step, the statement
// that chooses an algorithm a material made before it does not take, and
// the statement of a material whose type does not take the algorithm chosen
// before it. Each message names the statement that mends it and the
// algorithms the material takes; nothing is said at the Gauss points.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// One 1 m brick of a von Mises steel (it takes Forward_Euler, Backward_Euler,
// Backward_Euler_Subincrement and Backward_Euler_LineSearch) on rollers,
// pressed on its top (it stays elastic): `before` comes before the material,
// `after` after the model.
std::string brick(const std::string& before, const std::string& after) {
    std::ostringstream s;
    s << "model name \"press\";\n"
      << before
      << "add material No 1 type VonMises mass_density = 7800*kg/m^3 elastic_modulus = 200*GPa "
         "poisson_ratio = 0.3 von_mises_radius = 250*MPa kinematic_hardening_rate = 2*GPa "
         "isotropic_hardening_rate = 1*GPa;\n";
    const int xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (int n = 0; n < 8; ++n)
        s << "add node No " << n + 1 << " at (" << xyz[n][0] << "*m, " << xyz[n][1] << "*m, " << xyz[n][2]
          << "*m) with 3 dofs;\n";
    s << "add element No 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 1;\n"
         "fix node No 1 dofs ux uy uz;\nfix node No 2 dofs uy uz;\nfix node No 3 dofs ux uz;\n"
         "fix node No 4 dofs uz;\nfix node No 5 dofs ux uy;\nfix node No 6 dofs uy;\nfix node No 7 dofs ux;\n"
         "new loading stage \"press\";\n";
    for (int n = 5; n <= 8; ++n)
        s << "add load No " << n << " to node No " << n << " type linear Fz = -10*kN;\n";
    s << "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 20;\n"
         "define algorithm Newton;\ndefine solver UMFPack;\ndefine load factor increment 0.5;\n"
      << after << "bye;\n";
    return s.str();
}

const char* const runTwoSteps = "simulate 2 steps using static algorithm;\n";
const char* const backwardEuler = "define NDMaterial constitutive integration algorithm Backward_Euler "
                                  "yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 "
                                  "maximum_iterations = 20;\n";

}  // namespace

// No algorithm chosen: the static run and the transient run are each refused
// before their first step, once, naming the statement and what the material
// takes; nothing runs (no step reaches the result file). Once chosen, the
// same run goes (its two steps in the file).
TEST(MaterialIntegrationRefusal, NoAlgorithmRefusesTheAnalysisOnceBeforeItsFirstStep) {
    const VeskRun r = runVesk("no_algorithm",
                              brick("", std::string(runTwoSteps) +
                                            "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                                            "simulate 2 steps using transient algorithm time_step = 0.01*s;\n" +
                                            backwardEuler + runTwoSteps));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(occurrences(r.output, "Integration method not set"), 2) << r.output;
    EXPECT_EQ(occurrences(r.output, "Error: (simulate steps using static algorithm) material 1 "
                                    "(type VonMises): Integration method not set"),
              1)
        << r.output;
    EXPECT_EQ(occurrences(r.output, "Error: (simulate steps using transient algorithm) material 1"), 1) << r.output;
    EXPECT_NE(r.output.find("define NDMaterial constitutive integration algorithm ..., for example: define NDMaterial "
                            "constitutive integration algorithm Forward_Euler"),
              std::string::npos);
    EXPECT_NE(r.output.find("(this material takes Forward_Euler, Backward_Euler, Backward_Euler_Subincrement and "
                            "Backward_Euler_LineSearch)"),
              std::string::npos);
    EXPECT_NE(r.output.find("Element 1 integrates it; nothing is run."), std::string::npos);
    EXPECT_NE(r.output.find("2 statements failed"), std::string::npos) << r.output;
    const StageResults results(r.resultFile("press", "press"));
    ASSERT_TRUE(results.ok()) << r.output;
    EXPECT_EQ(results.steps(), 3);  // the start and the two steps of the run that went
}

// An algorithm the material does not take: chosen after the material, the
// statement is refused once, naming the algorithms the material takes, and
// the algorithm chosen before it stays (the run goes); chosen before the
// material, the material's statement is refused and the material not made.
TEST(MaterialIntegrationRefusal, AnAlgorithmTheMaterialDoesNotTakeIsRefusedWhereTheyMeet) {
    const char* const subincrements =
        "define NDMaterial constitutive integration algorithm Forward_Euler_Subincrement number_of_subincrements = 5;\n";
    const std::string takes =
        "It takes Forward_Euler, Backward_Euler, Backward_Euler_Subincrement and Backward_Euler_LineSearch";
    {
        const VeskRun r = runVesk("algorithm_after_material",
                                  brick(backwardEuler, std::string(subincrements) + runTwoSteps));
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_EQ(occurrences(r.output, "does not integrate with Forward_Euler_Subincrement"), 1) << r.output;
        EXPECT_NE(r.output.find("Error: (define NDMaterial constitutive integration algorithm) material 1 "
                                "(type VonMises): Integration method not "
                                "available: this material does not integrate with Forward_Euler_Subincrement. " +
                                takes),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("The integration algorithm stays as it was."), std::string::npos);
        EXPECT_NE(r.output.find("1 statement failed"), std::string::npos) << r.output;
        const StageResults results(r.resultFile("press", "press"));
        ASSERT_TRUE(results.ok()) << r.output;
        EXPECT_EQ(results.steps(), 3);
    }
    {
        const VeskRun r = runVesk("algorithm_before_material", brick(subincrements, runTwoSteps));
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_EQ(occurrences(r.output, "does not integrate with Forward_Euler_Subincrement"), 1) << r.output;
        EXPECT_NE(r.output.find("material 1 (type VonMises): Integration method "
                                "not available"),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("The material is not made."), std::string::npos) << r.output;
    }
}
