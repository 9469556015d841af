// The forces an element writes under a ground motion are its internal
// forces: not the load -M r a_g that a uniform acceleration puts on its mass
// (its inertia in the frame that moves with the ground, which its equations
// take and Support_Reactions leave out). Every element class that writes
// outputs (walked from the class table, src/domain/class_tags.tab) is a
// cantilever from node 1 to node 2 whose only mass is its own (a node's mass
// for the classes without one), shaken along x by a constant a_g = 1 m/s^2
// for 10 steps of 10 ms from rest: once by a uniform acceleration (held base,
// motion relative to it), once by an imposed motion of the base u = t^2 / 2
// (absolute motion). The motion relative to the base is the same in both, so:
//   - the forces written are the same in both runs (an imposed motion never
//     put its inertia in them);
//   - the end forces of a member without member loads balance: their sum
//     along x is 0 (before, a beam_elastic of 157 kg showed 157 N);
//   - the end force at the held node is its Support_Reactions row.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

std::string readSource(const std::string& relative) {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/" + relative);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An element class's model (nodes 1 and 2, node 1 to be held or driven
// along x by the harness, the other DOFs of node 1 held) and which of its
// outputs are forces: `forces` the rows compared between the runs,
// `balance` rows whose sum is the force along x on the member (0), and
// `reaction` the row that is the force at node 1 along x, as the reaction
// there (-1: none).
struct Case {
    std::string className;
    std::string model;
    std::vector<int> forces;
    std::vector<int> balance;
    int reaction = -1;
    int nodeOneDofs = 6;
};

const char* const beamConstants =
    "cross_section = 0.01*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4 "
    "bending_Iy = 2e-5*m^4 bending_Iz = 8e-5*m^4 mass_density = 7850*kg/m^3";
// Local x along global z, local z along global x: the shaking bends it in
// its local x-z plane.
const char* const beamAxes =
    "xz_plane_vector = (1, 0, 0) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m)";
const char* const vertical =
    "add node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node No 2 at (0*m, 0*m, 2*m) with 6 dofs;\n";

std::vector<int> range(int from, int to) {
    std::vector<int> rows;
    for (int i = from; i < to; ++i) rows.push_back(i);
    return rows;
}

std::map<std::string, Case> cases() {
    std::map<std::string, Case> c;
    const std::vector<int> beamForces = range(12, 24);
    auto beam = [&](const std::string& cls, const std::string& type, const std::string& extra) {
        c[cls] = {cls, std::string(vertical) + "add element No 1 type " + type + " with nodes (1, 2) " + beamConstants +
                           extra + " " + beamAxes + ";\n",
                  beamForces, {14, 20}, 14};
    };
    beam("ElasticBeam", "beam_elastic", "");
    beam("ElasticBeamLumpedMass", "beam_elastic_lumped_mass", "");
    beam("ElasticBeam_Timoshenko", "beam_elastic_Timoshenko", " shear_correction_coefficient = 0.8");
    beam("ElasticBeam_Timoshenko_Directional", "beam_elastic_Timoshenko_directional",
         " shear_correction_coefficient_y = 0.8 shear_correction_coefficient_z = 0.8");
    // Pinned at node 1 (three DOFs), its end forces in global axes.
    c["rank_one_deficient_elastic_pinned_fixed_beam"] = {
        "rank_one_deficient_elastic_pinned_fixed_beam",
        "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (0*m, 0*m, 2*m) with 6 dofs;\n"
        "fix node No 2 dofs rx rz;\n"
        "add element No 1 type beam_9dof_elastic with nodes (1, 2) " +
            std::string(beamConstants) + " " + beamAxes + ";\n",
        range(0, 12), {0, 6}, 0, 3};
    c["DispBeamColumn3d"] = {
        "DispBeamColumn3d",
        std::string(vertical) +
            "add section No 1 type elastic3d elastic_modulus = 200*GPa cross_section = 0.01*m^2 bending_Iz = "
            "8e-5*m^4 bending_Iy = 2e-5*m^4 shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4;\n"
            "add element No 1 type BeamColumnDispFiber3d with nodes (1, 2) number_of_integration_points = 3 "
            "section_number = 1 mass_density = 7850*kg/m^3 " +
            beamAxes + ";\n",
        range(0, 12), {2, 8}, 2};
    c["ElastomericBearingPlasticity3d"] = {
        "ElastomericBearingPlasticity3d",
        std::string(vertical) +
            "add material No 1 type uniaxial_elastic elastic_modulus = 1e9*Pa viscoelastic_modulus = 0*Pa*s;\n"
            "add element No 1 type bearing_elastomeric_plasticity3d with nodes (1, 2) use material No 1 mass = "
            "2000*kg initial_elastic_modulus = 1e6*N/m characteristic_strength = 1e9*N alpha1 = 0.1 alpha2 = 0 mu = 2 "
            "torsional_stiffness = 1e6*N*m moment_x_stiffness = 1e6*N*m moment_y_stiffness = 1e6*N*m "
            "local_y_vector = (1, 0, 0) local_z_vector = (0, 0, 1) shear_length_ratio = 0.5;\n"
            "fix node No 2 dofs uy uz rx ry rz;\n",
        range(0, 12), {0, 6}, 0};
    // Along x: its force N = E A (u2 - u1) / L, tension positive, the force
    // on node 1 along x -N.
    c["Truss"] = {"Truss",
                  "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (2*m, 0*m, 0*m) with 3 dofs;\n"
                  "fix node No 2 dofs uy uz;\n"
                  "add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;\n"
                  "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 0.01*m^2 "
                  "mass_density = 7850*kg/m^3;\n",
                  {0, 1}, {}, -1, 3};
    // Massless links: the shaking moves a mass on node 2.
    const std::string link = "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (2*m, 0*m, 0*m) with 3 dofs;\n"
                             "fix node No 2 dofs uy uz;\nadd mass to node No 2 mx = 100*kg my = 100*kg mz = 100*kg;\n";
    c["Dashpot_KelvinVoigt"] = {"Dashpot_KelvinVoigt",
                                link + "add element No 1 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = 1e6*N/m "
                                       "axial_viscous_damping = 0*N*s/m;\n",
                                {0, 1, 2}, {}, -1, 3};
    c["Inerter"] = {"Inerter",
                    link + "add element No 1 type Inerter with nodes (1, 2) inertance = 50*kg;\n"
                           "add element No 2 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = 1e6*N/m "
                           "axial_viscous_damping = 0*N*s/m;\n",
                    {0, 1, 2}, {}, -1, 3};
    // The triangle's moments, shaken out of its plane (along x, the plane
    // y-z), held along an edge at nodes 1 and 3.
    c["ThreeNodeAndesShell"] = {
        "ThreeNodeAndesShell",
        "add node No 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node No 2 at (0*m, 1*m, 0.5*m) with 6 dofs;\n"
        "add node No 3 at (0*m, 0*m, 1*m) with 6 dofs;\n"
        "add material No 1 type linear_elastic_isotropic_3d mass_density = 2500*kg/m^3 elastic_modulus = 30*GPa "
        "poisson_ratio = 0.2;\n"
        "add element No 1 type 3NodeShell_ANDES with nodes (1, 2, 3) use material No 1 thickness = 0.1*m;\n"
        "fix node No 2 dofs uy uz rx;\nfix node No 3 dofs uy uz rx ry rz;\n"
        "add constraint equal_dof with master node No 1 and slave node No 3 dof to constrain ux;\n",
        {0, 1, 2}, {}, -1};
    return c;
}

// Classes that write outputs but carry no mass of their own a statement
// can give, with the reason.
const std::map<std::string, std::string> noMass = {
    {"FourNodeQuad",
     "its plane-stress materials carry no density: no ground load reaches it (the element test gives it one)"},
    {"ElasticBeam_Corotational", "it writes no forces: rows 12 to 23 hold 0"},
};

bool isContact(const std::string& name) { return name.find("Contact") != std::string::npos; }

// The classes of the class table that write element outputs (the last two
// digits of their code).
std::vector<std::string> classesWithOutputs() {
    std::istringstream table(readSource("src/domain/class_tags.tab"));
    std::vector<std::string> names;
    for (std::string line; std::getline(table, line);) {
        std::istringstream row(line);
        std::string kind, name;
        long tag = 0, code = 0;
        if (!(row >> kind >> tag >> name >> code) || kind != "ELE" || name == "-") continue;
        if (code % 100 > 0) names.push_back(name);
    }
    return names;
}

std::vector<InputFile> records() {
    std::ostringstream a, u, v;
    for (int i = 0; i <= 100; ++i) {
        const double t = 0.01 * i;
        a << "1\n";
        u << t * t / 2.0 << "\n";
        v << t << "\n";
    }
    return {{"a.txt", a.str()}, {"u.txt", u.str()}, {"v.txt", v.str()}};
}

std::string script(const Case& c, bool imposed) {
    std::string s = "model name \"g\";\nnew loading stage \"s\";\n" + c.model;
    const std::string others = c.nodeOneDofs == 6 ? "uy uz rx ry rz" : "uy uz";
    if (imposed)
        s += "fix node No 1 dofs " + others +
             ";\nadd imposed motion No 1 to node No 1 dof ux time_step = 0.01*s displacement_scale_unit = 1*m "
             "displacement_file = \"u.txt\" velocity_scale_unit = 1*m/s velocity_file = \"v.txt\" "
             "acceleration_scale_unit = 1*m/s^2 acceleration_file = \"a.txt\";\n";
    else
        s += "fix node No 1 dofs ux " + others +
             ";\nadd uniform acceleration No 1 to all nodes dof ux time_step = 0.01*s scale_factor = 1*m/s^2 "
             "initial_velocity = 0*m/s acceleration_file = \"a.txt\";\n";
    s += "output support reactions;\n"
         "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-8 maximum_iterations = 20;\n"
         "define algorithm Newton;\ndefine solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
         "simulate 10 steps using transient algorithm time_step = 0.01*s;\nbye;\n";
    return s;
}

// Element 1's outputs, column by column.
std::vector<std::vector<double>> outputs(const StageResults& r) {
    const std::vector<float> all = r.file.floats("Model/Elements/Element_Outputs");
    const std::vector<int> index = r.file.ints("Model/Elements/Index_to_Element_Outputs");
    const std::size_t n = static_cast<std::size_t>(r.steps());
    std::vector<std::vector<double>> out(n);
    const std::size_t rows = all.size() / n;
    for (std::size_t row = static_cast<std::size_t>(index.at(1)); row < rows; ++row)
        for (std::size_t col = 0; col < n; ++col) out[col].push_back(all[row * n + col]);
    return out;
}

}  // namespace

TEST(GroundMotionEndForces, EveryClassThatWritesForcesLeavesTheGroundsLoadOut) {
    const std::map<std::string, Case> table = cases();
    for (const std::string& name : classesWithOutputs()) {
        SCOPED_TRACE(name);
        if (isContact(name) || noMass.count(name) > 0) continue;
        const auto found = table.find(name);
        ASSERT_NE(found, table.end()) << "an element class that writes outputs has no case: give it one";
        const Case& c = found->second;
        const VeskRun ua = runVesk("ground_forces_ua_" + name, script(c, false), records());
        const VeskRun im = runVesk("ground_forces_im_" + name, script(c, true), records());
        ASSERT_EQ(ua.status, 0) << ua.output;
        ASSERT_EQ(im.status, 0) << im.output;
        const StageResults a(ua.resultFile("g", "s")), b(im.resultFile("g", "s"));
        ASSERT_TRUE(a.ok() && b.ok());
        const std::vector<std::vector<double>> fa = outputs(a), fb = outputs(b);
        ASSERT_EQ(fa.size(), 11u);
        ASSERT_EQ(fb.size(), 11u);
        double scale = 0.0;
        for (const auto& col : fb)
            for (int row : c.forces) scale = std::max(scale, std::fabs(col.at(row)));
        ASSERT_GT(scale, 0.0) << "the shaking strains nothing";
        const double tol = 1e-4 * scale;
        for (std::size_t col = 1; col < fa.size(); ++col) {
            for (int row : c.forces)
                EXPECT_NEAR(fa[col].at(row), fb[col].at(row), tol) << "row " << row << ", column " << col;
            double sum = 0.0;
            for (int row : c.balance) sum += fa[col].at(row);
            if (!c.balance.empty()) {
                EXPECT_NEAR(sum, 0.0, tol) << "the end forces' balance, column " << col;
            }
            if (c.reaction >= 0) {
                EXPECT_NEAR(fa[col].at(c.reaction), a.reactionSum(0, static_cast<int>(col), {1}), tol)
                    << "the reaction at node 1, column " << col;
            }
        }
    }
}
