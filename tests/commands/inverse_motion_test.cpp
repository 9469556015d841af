// The inverse-motion command: what it refuses (and that it then writes
// nothing), the force file it writes, and a brick soil column whose surface
// motion under DRM forces from a known wave field is inverted into DRM forces
// that a replay through the force pattern turns back into that motion.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <numbers>
#include <string>
#include <vector>

#include "../domain/TestSpring.h"
#include "../seismic/DRMGeometryFile.h"
#include "CommandFixture.h"
#include "analysis/ConstraintElementHandlers.h"
#include "commands/control.h"
#include "commands/elements.h"
#include "commands/loads.h"
#include "commands/materials.h"
#include "commands/model.h"
#include "commands/seismic.h"
#include "commands/session.h"
#include "domain/Node.h"

namespace {

void writeNumbers(const std::string& name, const std::vector<double>& values)
{
    std::ofstream file(name);
    file << std::setprecision(17);
    for (const double v : values)
        file << v << "\n";
}

// Node 1 fixed; nodes 2 .. 4 along x, free in x only, of mass 2, joined by
// springs of stiffness 400. Targets: ux of node 4; DRM nodes 2 and 3.
class InverseMotionCommand : public CommandTest {
public:
    static constexpr int steps = 5;
    static constexpr double dt = 0.01;

    void SetUp() override
    {
        CommandTest::SetUp();
        build();
    }

    // The chain and the input files, afresh.
    void build()
    {
        wipe_model();
        VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
        add_node(1, 3, 0, 0, 0);
        add_support_to_all_dofs_of_node(1);
        for (int i = 2; i <= 4; ++i) {
            add_node(i, 3, i - 1.0, 0, 0);
            add_mass_to_node(i, 2.0, 2.0, 2.0);
            add_support_to_node(i, 2);
            add_support_to_node(i, 3);
            theDomain.addElement(new TestSpring(i - 1, i - 1, i, 400.0, 0.0));
        }
        std::ofstream("nodes.txt") << "4 ux\n";
        std::ofstream("motions.txt") << "motion.txt\n";
        writeNumbers("motion.txt", {0.001, 0.003, 0.004, 0.002, -0.001});
        writeDRMGeometry("drm.h5", {1}, {2, 3}, {1, 1});
    }

    void stage(int (*algorithm)() = define_algorithm_with_no_convergence_check_for_analysis)
    {
        quiet([algorithm] {
            start_new_stage("inverse");
            disable_output();
            algorithm();
            define_solver_umfpack_for_analysis();
            define_dynamic_solution_advancement_integrator_newmark(0.5, 0.25);
        });
    }

    int run(int iterations, std::string& out, double time_step = dt)
    {
        int result = 0;
        out = quiet([&] {
            result = generate_DRM_motion_file_from_inversed_motion("nodes.txt", "motions.txt", time_step, "drm.h5",
                                                                   1e-4, iterations);
        });
        return result;
    }
};

void addDataset(const char* name)
{
    const hid_t file = H5Fopen("drm.h5", H5F_ACC_RDWR, H5P_DEFAULT);
    const hsize_t n = 1;
    const double value = 1.0;
    const hid_t space = H5Screate_simple(1, &n, nullptr);
    const hid_t set = H5Dcreate2(file, name, H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, &value);
    H5Dclose(set);
    H5Sclose(space);
    H5Fclose(file);
}

} // namespace

TEST_F(InverseMotionCommand, RefusesWhatItCannotUseAndWritesNothing)
{
    struct Case {
        const char* name;
        std::function<void(InverseMotionCommand&)> setup;
        const char* message;
        double time_step = dt;
    };
    const auto withStage = [](std::function<void()> more) {
        return [more](InverseMotionCommand& t) {
            t.stage();
            quiet(more);
        };
    };
    const std::vector<Case> cases = {
        {"failed stage", [](InverseMotionCommand& t) { t.stage(); VESKGLOBAL_SIMULATE_RETURN_FLAG = -1; },
         "The last loading stage failed"},
        {"no stage", [](InverseMotionCommand&) {}, "Did you define new loading stage?"},
        {"iterative algorithm", [](InverseMotionCommand& t) {
             t.stage(+[] {
                 define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-8, 10);
                 return define_algorithm_newton_for_analysis();
             });
         },
         "the only one with adjoint steps"},
        {"other integrator", withStage([] { define_dynamic_solution_advancement_integrator_trbdf2(); }),
         "needs the Newmark integrator"},
        {"penalty handler", withStage([] { theHandler = stage_owned(new PenaltyConstraintHandler(1e8, 1e8)); }),
         "needs the plain constraint handler"},
        {"zero time step", withStage([] {}), "the time step must be a positive time", 0.0},
        {"no target nodes file", withStage([] { std::filesystem::remove("nodes.txt"); }),
         "could not open target nodes file: nodes.txt"},
        {"no target motion file", withStage([] { std::filesystem::remove("motion.txt"); }),
         "could not open target motion file: motion.txt"},
        {"no DRM node list",
         withStage([] { H5Fclose(H5Fcreate("drm.h5", H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT)); }),
         "could not read \"DRM Nodes\" of drm.h5"},
        {"DRM node not in the model", withStage([] { writeDRMGeometry("drm.h5", {1}, {2, 99}, {1, 1}); }),
         "DRM node # 99"},
        {"target node not in the model", withStage([] {
             std::ofstream("nodes.txt") << "4 ux\n77 uz\n";
             std::ofstream("motions.txt") << "motion.txt motion.txt\n";
         }),
         "target node # 77"},
        {"forces already there", withStage([] { addDataset("DRM Forces"); }), "already holds \"DRM Forces\""},
        {"times already there", withStage([] { addDataset("Time"); }), "already holds \"Time\""},
        // A node with free DOFs and neither mass nor stiffness: no step can
        // be solved.
        {"singular system", withStage([] { add_node(9, 3, 5, 5, 5); }), "the adjoint analysis failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        c.setup(*this);
        const bool hadForces = hasDataset("drm.h5", "DRM Forces");
        std::string out;
        EXPECT_EQ(run(3, out, c.time_step), -1);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(query_simulate_flag(), -1);
        if (!hadForces)
            EXPECT_FALSE(hasDataset("drm.h5", "DRM Forces"));
        EXPECT_EQ(out.find("Done with generation of DRM motion"), std::string::npos);
    }
}

TEST_F(InverseMotionCommand, OneIterationWritesZeroForcesAtTheTimesTheColumnsActAt)
{
    stage();
    std::string out;
    ASSERT_EQ(run(1, out), 0) << out;
    EXPECT_EQ(query_simulate_flag(), 0);
    EXPECT_NE(out.find("Maximum number of iterations is reached."), std::string::npos) << out;
    EXPECT_NE(out.find("Done with generation of DRM motion!!"), std::string::npos) << out;
    const Table forces = readTable("drm.h5", "DRM Forces");
    ASSERT_EQ(forces.rows, 6u);
    ASSERT_EQ(forces.columns, static_cast<hsize_t>(steps));
    for (const double f : forces.values)
        EXPECT_EQ(f, 0.0);
    const Table time = readTable("drm.h5", "Time");
    ASSERT_EQ(time.rows, static_cast<hsize_t>(steps));
    for (int j = 0; j < steps; ++j)
        EXPECT_DOUBLE_EQ(time(j, 0), (j + 1) * dt);
}

TEST_F(InverseMotionCommand, ZeroTargetsAreMetAtOnceWithAnErrorOfZero)
{
    writeNumbers("motion.txt", std::vector<double>(steps, 0.0));
    stage();
    std::string out;
    ASSERT_EQ(run(10, out), 0) << out;
    EXPECT_NE(out.find("Displacement Error at Targets = 0.00%"), std::string::npos) << out;
    EXPECT_EQ(out.find("nan"), std::string::npos) << out;
    EXPECT_NE(out.find("SUCCESS!"), std::string::npos) << out;
}

// A DRM node that no force can move (a support holds it): the gradient
// vanishes, and the optimisation says so and ends with the forces it has.
TEST_F(InverseMotionCommand, GradientThatVanishesEndsTheOptimisation)
{
    writeDRMGeometry("drm.h5", {1}, {1}, {1});
    stage();
    std::string out;
    ASSERT_EQ(run(10, out), 0) << out;
    EXPECT_NE(out.find("The gradient of the objective functional vanishes"), std::string::npos) << out;
    EXPECT_EQ(out.find("Optimization Iteration:     2"), std::string::npos) << out;
    for (const double f : readTable("drm.h5", "DRM Forces").values)
        EXPECT_EQ(f, 0.0);
}
