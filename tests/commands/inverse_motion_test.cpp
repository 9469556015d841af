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
        int iterations = 3;
    };
    const auto withStage = [](std::function<void()> more) {
        return [more](InverseMotionCommand& t) {
            t.stage();
            quiet(more);
        };
    };
    const std::vector<Case> cases = {
        {"failed stage", [](InverseMotionCommand& t) { t.stage(); VESKGLOBAL_SIMULATE_RETURN_FLAG = -1; },
         "the last loading stage failed"},
        {"no stage", [](InverseMotionCommand&) {}, "begin the stage with: new loading stage"},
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
        // An optimisation of no iteration runs no step and reports the misfit
        // of no forces.
        {"no iteration", withStage([] {}), "maximum_iterations must be at least 1 (maximum_iterations = 0)", dt, 0},
        {"no target nodes file", withStage([] { std::filesystem::remove("nodes.txt"); }),
         "could not open the target nodes file nodes.txt"},
        {"no target motion file", withStage([] { std::filesystem::remove("motion.txt"); }),
         "could not open the target motion file motion.txt"},
        // Times beside the displacements would be taken for targets.
        {"target motion of (time, value) pairs",
         withStage([] { std::ofstream("motion.txt") << "0 0.001\n0.01 0.003\n0.02 0.004\n0.03 0.002\n"; }),
         "target motion file \"motion.txt\" holds (time, value) pairs: each of its 4 lines holds two numbers"},
        {"no DRM node list",
         withStage([] { H5Fclose(H5Fcreate("drm.h5", H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT)); }),
         "could not read \"DRM Nodes\" of the DRM file drm.h5"},
        {"DRM node not in the model", withStage([] { writeDRMGeometry("drm.h5", {1}, {2, 99}, {1, 1}); }),
         "DRM node # 99"},
        {"target node not in the model", withStage([] {
             std::ofstream("nodes.txt") << "4 ux\n77 uz\n";
             std::ofstream("motions.txt") << "motion.txt motion.txt\n";
         }),
         "line 2 of the target nodes file nodes.txt targets uz of node 77: node 77 is not a node of the model"},
        {"target DOF the node lacks", withStage([] {
             add_node(9, 2, 5, 5, 5);
             std::ofstream("nodes.txt") << "9 uz\n";
         }),
         "line 1 of the target nodes file nodes.txt targets uz of node 9: node 9 has 2 DOFs, none of them uz"},
        // Targets whose motion no DRM force changes, each way the language
        // holds or prescribes a DOF: the search would end on a gradient of 0.
        {"target on a fixed DOF", withStage([] {
             std::ofstream("nodes.txt") << "4 ux\n3 uy\n";
             std::ofstream("motions.txt") << "motion.txt motion.txt\n";
         }),
         "line 2 of the target nodes file nodes.txt targets uy of node 3, a held DOF: a support (fix) holds it"},
        {"target on a single point constraint", withStage([] { add_single_point_constraint_to_node(4, 1, 0.001); }),
         "targets ux of node 4, a held DOF: a single point constraint holds it"},
        {"target on an imposed motion",
         withStage([] { add_imposed_motion(5, 4, 1, dt, 1.0, "motion.txt", 1.0, "motion.txt", 1.0, "motion.txt"); }),
         "targets ux of node 4, a held DOF: an imposed motion prescribes it"},
        {"target tied to a fixed DOF", withStage([] { add_equaldof_to_two_nodes(1, 4, 1); }),
         "targets ux of node 4, a held DOF: it is tied (add constraint equal_dof) to ux of node 1, which a support "
         "(fix) holds"},
        {"forces already there", withStage([] { addDataset("DRM Forces"); }), "already holds \"DRM Forces\""},
        {"times already there", withStage([] { addDataset("Time"); }), "already holds \"Time\""},
        // Targets whose squares overflow: the objective is not a number to
        // minimise.
        {"objective beyond doubles", withStage([] { writeNumbers("motion.txt", {1e200, 0, 0, 0, 0}); }),
         "the objective functional is not a finite number"},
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
        EXPECT_EQ(run(c.iterations, out, c.time_step), -1);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(query_simulate_flag(), -1);
        if (!hadForces) {
            EXPECT_FALSE(hasDataset("drm.h5", "DRM Forces"));
        }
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

// A count line above the targets is read as the first target, as every
// number of the file is: warned of once, naming the file and the line.
TEST_F(InverseMotionCommand, ACountLineAboveTheTargetsIsWarnedOf)
{
    std::vector<double> targets(steps, 0.0);
    targets[0] = steps - 1;
    writeNumbers("motion.txt", targets);
    stage();
    std::string out;
    ASSERT_EQ(run(1, out), 0) << out;
    const std::string warning = "WARNING: (generate domain reduction method motion file from inversed motion) line 1 "
                                "of the target motion file \"motion.txt\" holds 4 alone, the count of the 4 numbers "
                                "below it: it is read as the first of 5 targets";
    const std::size_t at = out.find(warning);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(warning, at + 1), std::string::npos) << out;
    // A file of the targets alone is taken without a word.
    build();
    writeNumbers("motion.txt", std::vector<double>(steps, 0.001));
    stage();
    ASSERT_EQ(run(1, out), 0) << out;
    EXPECT_EQ(out.find("WARNING: (generate domain reduction method motion file from inversed motion) line"),
              std::string::npos) << out;
}

// A target whose DOF is none of ux, uy and uz is left out with its line
// and a warning, not a failure: the search runs on the targets kept and
// writes its forces, status 0, the simulate flag 0.
TEST_F(InverseMotionCommand, ATargetOfAnUnknownDOFIsLeftOutAndTheSearchRuns)
{
    std::ofstream("nodes.txt") << "4 ux\n3 uw\n";
    stage();
    std::string out;
    ASSERT_EQ(run(10, out), 0) << out;
    EXPECT_EQ(query_simulate_flag(), 0);
    EXPECT_NE(out.find("DOF of target node # 3 unrecognized!!!"), std::string::npos) << out;
    EXPECT_NE(out.find("WARNING: (generate domain reduction method motion file from inversed motion) the target "
                       "nodes file \"nodes.txt\" gives a target a DOF that is none of ux, uy and uz (line 2: node 3 "
                       "\"uw\")"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Error:"), std::string::npos) << out;
    EXPECT_TRUE(hasDataset("drm.h5", "DRM Forces"));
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

// A DRM file that cannot be written (held open read-only elsewhere in the
// process): the command fails, before the search.
TEST_F(InverseMotionCommand, FailedWriteFailsTheCommand)
{
    stage();
    const hid_t held = H5Fopen("drm.h5", H5F_ACC_RDONLY, H5P_DEFAULT);
    ASSERT_GE(held, 0);
    std::string out;
    const int result = run(3, out);
    H5Fclose(held);
    EXPECT_EQ(result, -1) << out;
    EXPECT_EQ(query_simulate_flag(), -1);
    // Told before the search spends its time: the file the forces go into
    // is held by another open of it.
    EXPECT_NE(out.find("the DRM file drm.h5 is open in another program or run, which holds it locked"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Optimization Iteration"), std::string::npos) << out;
    EXPECT_EQ(out.find("Done with generation of DRM motion"), std::string::npos) << out;
    EXPECT_FALSE(hasDataset("drm.h5", "DRM Forces"));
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

namespace {

// A soil column of ten one-metre bricks (Vs = 100 m/s, rho = 2000 kg/m^3),
// four nodes per level (levels 0 .. 10, node 1 + 4 k at level k), every node
// held in y and z so that the column shears as a one-dimensional one, the
// base level fixed. Its DRM layer is the lowest brick: exterior nodes 1 .. 4
// (held by the supports), boundary nodes 5 .. 8. The wave field is a
// displacement pulse u0(t) = 1 cm sin^2(pi (t - 0.3 s) / 0.2 s) for 0.3 s <=
// t <= 0.5 s at the surface of the same soil over its own half-space: at
// depth z its free field is (u0(t - z / Vs) + u0(t + z / Vs)) / 2.
class BrickColumnInverse : public CommandTest {
public:
    static constexpr double Vs = 100.0, rho = 2000.0, dt = 0.005;
    static constexpr int steps = 140;

    static double u0(double t)
    {
        if (t < 0.3 || t > 0.5)
            return 0.0;
        const double s = std::sin(std::numbers::pi * (t - 0.3) / 0.2);
        return 0.01 * s * s;
    }
    static double freeField(double t, double depth) { return 0.5 * (u0(t - depth / Vs) + u0(t + depth / Vs)); }

    void build()
    {
        wipe_model();
        VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
        const double G = rho * Vs * Vs, nu = 0.3;
        quiet([&] {
            add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, 2.0 * G * (1.0 + nu), nu, rho);
            for (int k = 0; k <= 10; ++k)
                for (int j = 0; j < 4; ++j) {
                    const int tag = 1 + 4 * k + j;
                    add_node(tag, 3, j % 2, j / 2, k);
                    if (k == 0)
                        add_support_to_all_dofs_of_node(tag);
                    else {
                        add_support_to_node(tag, 2);
                        add_support_to_node(tag, 3);
                    }
                }
            for (int k = 0; k < 10; ++k) {
                const int n = 4 * k;
                add_element_brick_8node(k + 1, n + 8, n + 7, n + 5, n + 6, n + 4, n + 3, n + 1, n + 2, 1);
            }
        });
    }

    void stage()
    {
        quiet([] {
            start_new_stage("shaking");
            disable_output();
            define_algorithm_with_no_convergence_check_for_analysis();
            define_solver_umfpack_for_analysis();
            define_dynamic_solution_advancement_integrator_newmark(0.5, 0.25);
        });
    }

    // Runs the stage step by step from t = 0, recording ux of the surface
    // node 41 and of the boundary node 5 at the end of every step.
    void record(std::vector<double>& surface, std::vector<double>& base)
    {
        surface.clear();
        base.clear();
        for (int j = 0; j < steps; ++j) {
            int result = 0;
            const std::string out = quiet([&] { result = simulate_using_transient_multistep(dt, 1); });
            ASSERT_EQ(result, 0) << out;
            surface.push_back(theDomain.getNode(41)->getDisp()(0));
            base.push_back(theDomain.getNode(5)->getDisp()(0));
        }
    }

    static void layer(const std::string& file)
    {
        writeDRMGeometry(file, {1}, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 1, 1, 1, 1});
    }
};

double peak(const std::vector<double>& v)
{
    double m = 0.0;
    for (const double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

} // namespace

TEST_F(BrickColumnInverse, InvertedForcesReplayTheSurfaceAndTheBaseMotion)
{
    // The wave field's own DRM forces drive the column: the target.
    {
        std::ofstream acc("acc.txt"), dis("dis.txt");
        acc << std::setprecision(17);
        dis << std::setprecision(17);
        // The acceleration u0'' jumps at the pulse's ends: the samples there
        // take the mean of its two sides, so that the acceleration, linear
        // between samples, integrates to u0 (the DRM loads take its double
        // integral).
        const double w = 2.0 * std::numbers::pi / 0.2;
        for (int i = 0; i <= 1000; ++i) {
            const double t = 0.001 * i;
            const bool on = i >= 300 && i <= 500;
            const double side = i == 300 || i == 500 ? 0.5 : 1.0;
            dis << t << " " << u0(t) << "\n";
            acc << t << " " << (on ? side * 0.005 * w * w * std::cos(w * (t - 0.3)) : 0.0) << "\n";
        }
        std::ofstream("profile.txt") << "100 2000 0 20\n100 2000 0\n";
    }
    build();
    layer("forces.h5");
    std::vector<double> target, base;
    {
        int result = 0;
        const std::string out = quiet([&] {
            result = add_wave_field(1, "acc.txt", 1.0, "dis.txt", 1.0, 0.0, 0.0, 0, "profile.txt", 1.0, 1.0, 1.0, 1.0);
            if (result == 0)
                result = generate_DRM_force_file_from_wave_field(1, 1, 3, 10.0, "forces.h5") == 1 ? 0 : -1;
        });
        ASSERT_EQ(result, 0) << out;
    }
    stage();
    ASSERT_EQ(quiet([] { add_load_pattern_domain_reduction_method_force_hdf5(1, "forces.h5", 1.0); }).find("ERROR"),
              std::string::npos);
    record(target, base);
    // The column carries the free field: the surface moves by u0.
    for (int j = 0; j < steps; ++j)
        ASSERT_NEAR(target[j], u0((j + 1) * dt), 0.05 * 0.01) << j;

    // The inverse, with the surface as its target, on a file of the layer
    // alone.
    build();
    layer("inverse.h5");
    std::ofstream("nodes.txt") << "41 ux\n";
    std::ofstream("motions.txt") << "surface.txt\n";
    writeNumbers("surface.txt", target);
    stage();
    int result = 0;
    const std::string out = quiet([&] {
        result = generate_DRM_motion_file_from_inversed_motion("nodes.txt", "motions.txt", dt, "inverse.h5", 1e-4, 50);
    });
    ASSERT_EQ(result, 0) << out;
    const std::string errorLine = "Displacement Error at Targets = ";
    const std::size_t last = out.rfind(errorLine);
    ASSERT_NE(last, std::string::npos) << out;
    EXPECT_LT(std::stod(out.substr(last + errorLine.size())), 1.0) << out;

    // The replay through the force pattern.
    build();
    stage();
    ASSERT_EQ(quiet([] { add_load_pattern_domain_reduction_method_force_hdf5(1, "inverse.h5", 1.0); }).find("ERROR"),
              std::string::npos);
    std::vector<double> surface, boundary;
    record(surface, boundary);
    EXPECT_NEAR(peak(surface), peak(target), 0.02 * peak(target));
    for (int j = 0; j < steps; ++j) {
        EXPECT_NEAR(surface[j], target[j], 0.02 * peak(target)) << "surface, step " << j;
        EXPECT_NEAR(boundary[j], freeField((j + 1) * dt, 9.0), 0.05 * peak(target)) << "base, step " << j;
    }
}
