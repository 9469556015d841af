// Damping across a restart file: a model of every element class that takes
// damping runs a first transient stage under a held step load, is saved, and
// runs a second stage twice, straight on and from the file in a new run that
// knows nothing but the file. The second stage must be the same both ways
// under Newmark, Hilber-Hughes-Taylor and TR-BDF2. Where the model is one
// oscillator (one free DOF: m x'' + c x' + k x = F), both stages under
// Newmark are held to an own Newmark recursion of the whole run, with c the
// element's own dashpot plus a0 m_element + a1 k of its Rayleigh damping.
// A file of an earlier build, without the damping the records leave out,
// reads as before and names the elements that come back without damping.
#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

constexpr double kStep = 0.002;
constexpr int kSteps = 150;

struct Case {
    const char* name;
    std::string model;  // nodes, elements, masses and damping
    std::string load;   // path_time_series loads of series "one.txt"
    int node, dof;      // the DOF watched
    double sign;        // the watched displacement times sign is x
    // The oscillator, when the model is one: mass, damping, stiffness
    // (m = 0: none, the straight run alone is the reference).
    double m = 0.0, c = 0.0, k = 0.0;
    // How near the second stage read back comes to the one straight on, of
    // the peak (the damping lost is 3 to 11 % of it).
    double near = 1e-5;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string damping(const char* stiffness = "Initial_Stiffness", double a0 = 2.0, double a1 = 0.01) {
    std::ostringstream s;
    s << "add damping # 1 type Rayleigh with a0 = " << a0 << "/s a1 = " << a1 << "*s stiffness_to_use = " << stiffness
      << ";\n";
    return s.str();
}
const std::string kToElement1 = "add damping # 1 to element # 1;\n";
const std::string kPushX = "add load # 1 to node # 2 type path_time_series Fx = 1*N series_file = \"one.txt\";\n";

// Two nodes 1 m apart along x, node 1 held, node 2 free along x alone.
std::string pairAlongX(int dofs) {
    std::ostringstream s;
    s << "add node # 1 at (0*m, 0*m, 0*m) with " << dofs << " dofs;\nadd node # 2 at (1*m, 0*m, 0*m) with " << dofs
      << " dofs;\nfix node # 1 dofs all;\nfix node # 2 dofs " << (dofs == 6 ? "uy uz rx ry rz" : "uy uz") << ";\n";
    return s.str();
}
const std::string kNodeMass = "add mass to node # 2 mx = 1*kg my = 1*kg mz = 1*kg;\n";
// k = E A / L = 1000 N/m; rho gives the beam's mass.
std::string beamConstants(double rho) {
    std::ostringstream s;
    s << " cross_section = 1*m^2 elastic_modulus = 1000*Pa shear_modulus = 400*Pa torsion_Jx = 1*m^4 bending_Iy = "
         "1*m^4 bending_Iz = 1*m^4 mass_density = "
      << rho << "*kg/m^3";
    return s.str();
}
const std::string kBeamAxes =
    " xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m)";
const std::string kTrussMaterial =
    "add material # 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = 0*Pa*s;\n";
const std::string kSolid1000 =
    "add material # 1 type linear_elastic_isotropic_3d mass_density = 3*kg/m^3 elastic_modulus = 1000*Pa "
    "poisson_ratio = 0.0;\n";

// A unit cube, base held, the top's four nodes 1 to 4 moving along z
// together (tied to node 1): k = E A / h = 1000 N/m, the consistent mass of
// the top rho V / 3 = 1 kg; loaded by 1 N down on the top.
std::string tiedCube(const std::string& material, const std::string& element) {
    std::ostringstream s;
    const double xyz[8][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int n = 0; n < 8; ++n)
        s << "add node # " << n + 1 << " at (" << xyz[n][0] << "*m, " << xyz[n][1] << "*m, " << xyz[n][2]
          << "*m) with 3 dofs;\n";
    s << material << "add element # 1 type " << element << " with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material # 1;\n";
    for (int n = 5; n <= 8; ++n) s << "fix node # " << n << " dofs ux uy uz;\n";
    for (int n = 1; n <= 4; ++n) s << "fix node # " << n << " dofs ux uy;\n";
    for (int n = 2; n <= 4; ++n)
        s << "add constraint equal_dof with master node # 1 and slave node # " << n << " dof to constrain uz;\n";
    return s.str();
}
// The tied cube of the eight-node Cosserat brick, its rotations held: the
// top moves along z alone, eps_zz = u_z, and sigma_zz = (lambda + 2 mu +
// chi) eps_zz (the material's force stress lambda eps_kk delta_ij + (mu +
// chi) eps_ij + mu eps_ji): k = (lambda + 2 mu + chi) A / h.
std::string tiedCosseratCube(const std::string& material) {
    std::string s = tiedCube(material, "Cosserat8NodeBrick");
    for (auto [from, to] : {std::pair<std::string, std::string>{"with 3 dofs;", "with 6 dofs;"},
                            {"dofs ux uy uz;", "dofs all;"},
                            {"dofs ux uy;", "dofs ux uy rx ry rz;"}})
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    return s;
}
std::string topLoad() {
    std::string s;
    for (int n = 1; n <= 4; ++n)
        s += "add load # " + std::to_string(n) + " to node # " + std::to_string(n) +
             " type path_time_series Fz = -0.25*N series_file = \"one.txt\";\n";
    return s;
}

// The unit cube of the eight-node brick, its top sheared along x: the top's
// nodes move along x alone, together, k = G A / h, the consistent mass of
// the top rho V / 3.
std::string shearedCube(const std::string& material) {
    std::string s = tiedCube(material, "8NodeBrick");
    for (auto [from, to] : {std::pair<std::string, std::string>{"dofs ux uy;", "dofs uy uz;"},
                            {"dof to constrain uz;", "dof to constrain ux;"}})
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    return s;
}
std::string topShear() {
    std::string s;
    for (int n = 1; n <= 4; ++n)
        s += "add load # " + std::to_string(n) + " to node # " + std::to_string(n) +
             " type path_time_series Fx = 0.25*N series_file = \"one.txt\";\n";
    return s;
}

// A 1 m square of one four-node shell in membrane, nodes 1 and 4 held,
// nodes 2 and 3 moving along x together: k = E t b / L = 1000 N/m, 1 kg on
// node 2, a massless material.
std::string membrane(const std::string& element, bool section = false) {
    return "add node # 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node # 2 at (1*m, 0*m, 0*m) with 6 dofs;\n"
           "add node # 3 at (1*m, 1*m, 0*m) with 6 dofs;\nadd node # 4 at (0*m, 1*m, 0*m) with 6 dofs;\n"
           "fix node # 1 dofs all;\nfix node # 4 dofs all;\nfix node # 2 dofs uy uz rx ry rz;\n"
           "fix node # 3 dofs uy uz rx ry rz;\n"
           "add constraint equal_dof with master node # 2 and slave node # 3 dof to constrain ux;\n" +
           kNodeMass +
           (section ? "add section # 1 type Elastic_Membrane_Plate elastic_modulus = 1000*Pa poisson_ratio = 0 "
                      "thickness = 1*m mass_density = 0*kg/m^3;\n"
                    : "add material # 1 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 elastic_modulus = "
                      "1000*Pa poisson_ratio = 0.0;\n") +
           element;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    // Trusses: the element's lumped mass (a0 on 1 kg, a1 on 1000 N/m), and a
    // massless one beside a node mass (a1 alone acts).
    all.push_back({"Truss", pairAlongX(3) + kTrussMaterial +
                                "add element # 1 type truss with nodes (1, 2) use material # 1 cross_section = 1*m^2 "
                                "mass_density = 2*kg/m^3;\n" +
                                damping("Last_Committed_Stiffness") + kToElement1,
                   kPushX, 2, 0, 1.0, 1.0, 12.0, 1000.0});
    all.push_back({"TrussBesideNodeMass",
                   pairAlongX(3) + kNodeMass + kTrussMaterial +
                       "add element # 1 type truss with nodes (1, 2) use material # 1 cross_section = 1*m^2 "
                       "mass_density = 0*kg/m^3;\n" +
                       damping("Current_Stiffness") + kToElement1,
                   kPushX, 2, 0, 1.0, 1.0, 10.0, 1000.0});
    // Beams along x, pulled along their axis: lumped rho A L / 2 = 1 kg,
    // consistent rho A L / 3 = 1 kg at the free end.
    all.push_back({"ElasticBeamLumpedMass",
                   pairAlongX(6) + "add element # 1 type beam_elastic_lumped_mass with nodes (1, 2)" +
                       beamConstants(2.0) + kBeamAxes + ";\n" + damping() + kToElement1,
                   kPushX, 2, 0, 1.0, 1.0, 12.0, 1000.0});
    all.push_back({"ElasticBeam",
                   pairAlongX(6) + "add element # 1 type beam_elastic with nodes (1, 2)" + beamConstants(3.0) + kBeamAxes + ";\n" +
                       damping("Last_Committed_Stiffness") + kToElement1,
                   kPushX, 2, 0, 1.0, 1.0, 12.0, 1000.0});
    all.push_back({"TimoshenkoBeam",
                   pairAlongX(6) + "add element # 1 type beam_elastic_Timoshenko with nodes (1, 2)" + beamConstants(3.0) +
                       " shear_correction_coefficient = 0.833" + kBeamAxes + ";\n" + damping() + kToElement1,
                   kPushX, 2, 0, 1.0, 1.0, 12.0, 1000.0});
    all.push_back({"TimoshenkoDirectionalBeam",
                   pairAlongX(6) + "add element # 1 type beam_elastic_Timoshenko_directional with nodes (1, 2)" +
                       beamConstants(3.0) +
                       " shear_correction_coefficient_y = 0.833 shear_correction_coefficient_z = 0.5" + kBeamAxes + ";\n" + damping() +
                       kToElement1,
                   kPushX, 2, 0, 1.0, 1.0, 12.0, 1000.0});
    all.push_back({"PinnedFixedBeam",
                   pairAlongX(6) + "add element # 1 type beam_9dof_elastic with nodes (1, 2)" + beamConstants(3.0) +
                       kBeamAxes + ";\n" + damping() + kToElement1,
                   kPushX, 2, 0, 1.0});
    all.push_back({"CorotationalBeam",
                   pairAlongX(6) + "add element # 1 type beam_elastic_corotational with nodes (1, 2)" +
                       beamConstants(3.0) + kBeamAxes + ";\n" + damping() + kToElement1,
                   kPushX, 2, 0, 1.0});
    all.push_back({"FibreBeamColumn",
                   pairAlongX(6) +
                       "add section # 1 type elastic3d elastic_modulus = 1000*Pa cross_section = 1*m^2 bending_Iz = "
                       "1*m^4 bending_Iy = 1*m^4 shear_modulus = 400*Pa torsion_Jx = 1*m^4;\n"
                       "add element # 1 type BeamColumnDispFiber3d with nodes (1, 2) number_of_integration_points = 3 "
                       "section_number = 1 mass_density = 3*kg/m^3 xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, "
                       "0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);\n" +
                       damping() + kToElement1,
                   kPushX, 2, 0, 1.0});
    // The links: Kelvin_Voigt's own dashpot (5 N s/m) and its Rayleigh share
    // a1 k; the inerter (1 kg) beside a massless truss and 1 kg on the node,
    // a0 on its inertance.
    all.push_back({"KelvinVoigt",
                   pairAlongX(3) + kNodeMass +
                       "add element # 1 type Kelvin_Voigt with nodes (1, 2) axial_stiffness = 1000*N/m "
                       "axial_viscous_damping = 5*N*s/m;\n" +
                       damping("Last_Committed_Stiffness") + kToElement1,
                   kPushX, 2, 0, 1.0, 1.0, 15.0, 1000.0});
    all.push_back({"Inerter",
                   pairAlongX(3) + kNodeMass + kTrussMaterial +
                       "add element # 2 type truss with nodes (1, 2) use material # 1 cross_section = 1*m^2 "
                       "mass_density = 0*kg/m^3;\nadd element # 1 type Inerter with nodes (1, 2) inertance = 1*kg;\n" +
                       damping("Initial_Stiffness", 5.0, 0.0) + kToElement1,
                   kPushX, 2, 0, 1.0, 2.0, 5.0, 1000.0});
    all.push_back({"ElastomericBearing",
                   "add node # 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node # 2 at (0*m, 0*m, 0.2*m) with 6 dofs;\n"
                   "fix node # 1 dofs all;\nfix node # 2 dofs uy uz rx ry rz;\n" +
                       kTrussMaterial +
                       "add element # 1 type bearing_elastomeric_plasticity3d with nodes (1, 2) use material # 1 mass = "
                       "2*kg initial_elastic_modulus = 1000*N/m characteristic_strength = 1e4*N alpha1 = 0.1 alpha2 = "
                       "0 mu = 2 torsional_stiffness = 1e6*N*m moment_x_stiffness = 1e6*N*m moment_y_stiffness = "
                       "1e6*N*m local_y_vector = (0, 1, 0) local_z_vector = (0, 0, 1) shear_length_ratio = 0.5;\n" +
                       damping() + kToElement1,
                   kPushX, 2, 0, 1.0});
    // Yielded when saved, damped on the last committed stiffness: the
    // bearing's shear past its characteristic strength (0.5 N of the 1 N
    // held), and a shear column of Von Mises material (radius 1.2 Pa,
    // kinematic hardening) still yielding at the save. Their tangent at the
    // restored state is the elastic one; the committed tangent is the
    // plastic one of the last step (before, 6.3e-3 and 6.7e-3 of the peak
    // apart).
    all.push_back({"YieldedBearingOnTheLastCommittedStiffness",
                   "add node # 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node # 2 at (0*m, 0*m, 0.2*m) with 6 dofs;\n"
                   "fix node # 1 dofs all;\nfix node # 2 dofs uy uz rx ry rz;\n" +
                       kTrussMaterial + kNodeMass +
                       "add element # 1 type bearing_elastomeric_plasticity3d with nodes (1, 2) use material # 1 mass = "
                       "2*kg initial_elastic_modulus = 1000*N/m characteristic_strength = 0.5*N alpha1 = 0.1 alpha2 = "
                       "0 mu = 2 torsional_stiffness = 1e6*N*m moment_x_stiffness = 1e6*N*m moment_y_stiffness = "
                       "1e6*N*m local_y_vector = (0, 1, 0) local_z_vector = (0, 0, 1) shear_length_ratio = 0.5;\n" +
                       damping("Last_Committed_Stiffness") + kToElement1,
                   kPushX, 2, 0, 1.0});
    all.push_back({"YieldedShearBeamOnTheLastCommittedStiffness",
                   "add node # 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node # 2 at (0*m, 0*m, 1*m) with 3 dofs;\n"
                   "fix node # 1 dofs all;\nfix node # 2 dofs uy uz;\n"
                   "add material # 1 type VonMises mass_density = 3*kg/m^3 elastic_modulus = 2000*Pa poisson_ratio = "
                   "0.0 von_mises_radius = 1.2*Pa kinematic_hardening_rate = 100*Pa isotropic_hardening_rate = 0*Pa;\n"
                   "define NDMaterial constitutive integration algorithm Forward_Euler;\n"
                   "add element # 1 type ShearBeam with nodes (1, 2) cross_section = 1*m^2 use material # 1;\n" +
                       damping("Last_Committed_Stiffness") + kToElement1,
                   kPushX, 2, 0, 1.0});
    // Yielded when saved, damped on the current stiffness: the stiffness at
    // the start of the second stage is the tangent at the saved state. The
    // bearing works its tangent out anew from the restored state at every
    // update; the Von Mises material keeps the one of its last integration,
    // the plastic one, which its record carries (read back with the elastic
    // one, the column and the sheared brick, the same oscillator, were
    // 2.6e-5 of the peak apart at the first step of the second stage).
    all.push_back({"YieldedBearingOnTheCurrentStiffness",
                   "add node # 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node # 2 at (0*m, 0*m, 0.2*m) with 6 dofs;\n"
                   "fix node # 1 dofs all;\nfix node # 2 dofs uy uz rx ry rz;\n" +
                       kTrussMaterial + kNodeMass +
                       "add element # 1 type bearing_elastomeric_plasticity3d with nodes (1, 2) use material # 1 mass = "
                       "2*kg initial_elastic_modulus = 1000*N/m characteristic_strength = 0.5*N alpha1 = 0.1 alpha2 = "
                       "0 mu = 2 torsional_stiffness = 1e6*N*m moment_x_stiffness = 1e6*N*m moment_y_stiffness = "
                       "1e6*N*m local_y_vector = (0, 1, 0) local_z_vector = (0, 0, 1) shear_length_ratio = 0.5;\n" +
                       damping("Current_Stiffness") + kToElement1,
                   kPushX, 2, 0, 1.0, 0.0, 0.0, 0.0, 1e-6});
    all.push_back({"YieldedShearBeamOnTheCurrentStiffness",
                   "add node # 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node # 2 at (0*m, 0*m, 1*m) with 3 dofs;\n"
                   "fix node # 1 dofs all;\nfix node # 2 dofs uy uz;\n"
                   "add material # 1 type VonMises mass_density = 3*kg/m^3 elastic_modulus = 2000*Pa poisson_ratio = "
                   "0.0 von_mises_radius = 1.2*Pa kinematic_hardening_rate = 100*Pa isotropic_hardening_rate = 0*Pa;\n"
                   "define NDMaterial constitutive integration algorithm Forward_Euler;\n"
                   "add element # 1 type ShearBeam with nodes (1, 2) cross_section = 1*m^2 use material # 1;\n" +
                       damping("Current_Stiffness") + kToElement1,
                   kPushX, 2, 0, 1.0, 0.0, 0.0, 0.0, 1e-6});
    all.push_back({"YieldedVonMisesBrickOnTheCurrentStiffness",
                   shearedCube("add material # 1 type VonMises mass_density = 3*kg/m^3 elastic_modulus = 2000*Pa "
                               "poisson_ratio = 0.0 von_mises_radius = 1.2*Pa kinematic_hardening_rate = 100*Pa "
                               "isotropic_hardening_rate = 0*Pa;\n"
                               "define NDMaterial constitutive integration algorithm Forward_Euler;\n") +
                       damping("Current_Stiffness") + kToElement1,
                   topShear(), 1, 0, 1.0, 0.0, 0.0, 0.0, 1e-6});
    // Yielded when saved, damped on the initial stiffness: the stiffness read
    // back is the elastic one the run began with, not the saved plastic
    // tangent (which put 0.13 of the peak between the runs of a yielded
    // column of bricks); on the last committed stiffness, the saved one.
    const std::string yieldingVonMises =
        "add material # 1 type VonMises mass_density = 3*kg/m^3 elastic_modulus = 2000*Pa poisson_ratio = 0.0 "
        "von_mises_radius = 1.2*Pa kinematic_hardening_rate = 100*Pa isotropic_hardening_rate = 0*Pa;\n"
        "define NDMaterial constitutive integration algorithm Forward_Euler;\n";
    all.push_back({"YieldedShearBeamOnTheInitialStiffness",
                   "add node # 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node # 2 at (0*m, 0*m, 1*m) with 3 dofs;\n"
                   "fix node # 1 dofs all;\nfix node # 2 dofs uy uz;\n" +
                       yieldingVonMises +
                       "add element # 1 type ShearBeam with nodes (1, 2) cross_section = 1*m^2 use material # 1;\n" +
                       damping("Initial_Stiffness") + kToElement1,
                   kPushX, 2, 0, 1.0, 0.0, 0.0, 0.0, 1e-6});
    all.push_back({"YieldedVonMisesBrickOnTheInitialStiffness",
                   shearedCube(yieldingVonMises) + damping("Initial_Stiffness") + kToElement1, topShear(), 1, 0, 1.0,
                   0.0, 0.0, 0.0, 1e-6});
    all.push_back({"YieldedVonMisesBrickOnTheLastCommittedStiffness",
                   shearedCube(yieldingVonMises) + damping("Last_Committed_Stiffness") + kToElement1, topShear(), 1, 0,
                   1.0, 0.0, 0.0, 0.0, 1e-6});
    // A material whose elastic stiffness follows its stress (Duncan-Chang:
    // E of the least principal stress), sheared and damped on the initial
    // stiffness: the restarted run damps on the matrix the run formed at its
    // start, which the file keeps, and not on the elastic stiffness at the
    // saved stress.
    std::string kiloShear;
    for (int n = 1; n <= 4; ++n)
        kiloShear += "add load # " + std::to_string(n) + " to node # " + std::to_string(n) +
                     " type path_time_series Fx = 5*kN series_file = \"one.txt\";\n";
    all.push_back({"DuncanChangBrickOnTheInitialStiffness",
                   shearedCube("add material # 1 type DruckerPragerArmstrongFrederickNE mass_density = 2000*kg/m^3 "
                               "DuncanChang_K = 1000 DuncanChang_pa = 100*kPa DuncanChang_n = 0.5 "
                               "DuncanChang_sigma3_max = -1*kPa DuncanChang_nu = 0.3 druckerprager_k = 0.2 "
                               "armstrong_frederick_ha = 5*MPa armstrong_frederick_cr = 100 "
                               "isotropic_hardening_rate = 0*Pa initial_confining_stress = 100*kPa;\n"
                               "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = 1e-10 "
                               "stress_relative_tolerance = 1e-10 maximum_iterations = 50;\n") +
                       damping("Initial_Stiffness") + kToElement1,
                   kiloShear, 1, 0, 1.0, 0.0, 0.0, 0.0, 1e-6});
    // The vertical shear column: k = G A / L, consistent rho A L / 3 at the top.
    all.push_back({"ShearBeam",
                   "add node # 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node # 2 at (0*m, 0*m, 1*m) with 3 dofs;\n"
                   "fix node # 1 dofs all;\nfix node # 2 dofs uy uz;\n"
                   "add material # 1 type linear_elastic_isotropic_3d mass_density = 3*kg/m^3 elastic_modulus = "
                   "2000*Pa poisson_ratio = 0.0;\n"
                   "add element # 1 type ShearBeam with nodes (1, 2) cross_section = 1*m^2 use material # 1;\n" +
                       damping() + kToElement1,
                   kPushX, 2, 0, 1.0, 1.0, 12.0, 1000.0});
    // Shells in membrane: a1 k = 10 N s/m.
    for (const char* shell : {"4NodeShell_MITC4", "4NodeShell_NewMITC4", "4NodeShell_ANDES"})
        all.push_back({shell,
                       membrane(std::string("add element # 1 type ") + shell +
                                " with nodes (1, 2, 3, 4) use material # 1 thickness = 1*m;\n") +
                           damping("Initial_Stiffness", 0.0, 0.01) + kToElement1,
                       kPushX, 2, 0, 1.0, 1.0, 10.0, 1000.0});
    all.push_back({"4NodeShell_NLDKGQ",
                   membrane("add element # 1 type 4NodeShell_NLDKGQ with nodes (1, 2, 3, 4) section_number = 1;\n", true) +
                       damping("Initial_Stiffness", 0.0, 0.01) + kToElement1,
                   // Large rotations: not the linear oscillator; its record
                   // does not bring back the whole state of its updated
                   // frame (1e-5 of the peak apart after 20 steps).
                   kPushX, 2, 0, 1.0, 0.0, 0.0, 0.0, 1e-4});
    all.push_back({"3NodeShell_ANDES",
                   membrane("add element # 1 type 3NodeShell_ANDES with nodes (1, 2, 3) use material # 1 thickness = "
                            "1*m;\nadd element # 2 type 3NodeShell_ANDES with nodes (1, 3, 4) use material # 1 "
                            "thickness = 1*m;\n") +
                       damping("Initial_Stiffness", 0.0, 0.01) + kToElement1,
                   kPushX, 2, 0, 1.0});
    // The plane quadrilateral in the plane y = 0, its top pulled along x.
    all.push_back({"ElasticFourNodeQuad",
                   "add node # 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node # 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
                   "add node # 3 at (1*m, 0*m, 1*m) with 3 dofs;\nadd node # 4 at (0*m, 0*m, 1*m) with 3 dofs;\n"
                   "fix node # 1 dofs all;\nfix node # 2 dofs all;\nfix node # 3 dofs uy;\nfix node # 4 dofs uy;\n"
                   "add material # 1 type PlasticDamageConcretePlaneStress elastic_modulus = 1000*Pa poisson_ratio = "
                   "0.2 tensile_yield_strength = 3*MPa compressive_yield_strength = 30*MPa plastic_deformation_rate = "
                   "0.4 damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;\n"
                   "add element # 1 type ElasticFourNodeQuad with nodes (1, 2, 3, 4) use material # 1 thickness = "
                   "1*m;\n" + kNodeMass + damping() + kToElement1,
                   "add load # 1 to node # 3 type path_time_series Fx = 1*N series_file = \"one.txt\";\n", 3, 0, 1.0});
    // The Cosserat brick damped on its initial stiffness: elastic, the
    // oscillator (lambda + 2 mu + chi = 1000 Pa: k = 1000 N/m, the top's
    // consistent mass rho V / 3 = 1 kg); yielded at the save (von Mises
    // radius 1.2 Pa, sigma_zz up to 1.5 Pa), the run read back damps on the
    // matrix the run formed at its start, which the file keeps.
    const std::string cosseratElastic =
        "add material # 1 type Cosserat_linear_elastic_isotropic_3d mass_density = 3*kg/m^3 lambda = 0*Pa mu = "
        "400*Pa chi = 200*Pa pi1 = 0*N pi2 = 0*N pi3 = 1*N;\n";
    all.push_back({"CosseratBrickOnTheInitialStiffness",
                   tiedCosseratCube(cosseratElastic) + damping("Initial_Stiffness") + kToElement1, topLoad(), 1, 2,
                   -1.0, 1.0, 12.0, 1000.0});
    all.push_back({"YieldedCosseratBrickOnTheInitialStiffness",
                   tiedCosseratCube("add material # 1 type Cosserat_von_Mises mass_density = 3*kg/m^3 lambda = 0*Pa "
                                    "mu = 400*Pa chi = 200*Pa pi1 = 0*N pi2 = 0*N pi3 = 1*N plastic_internal_length = "
                                    "0.01*m von_mises_radius = 1.2*Pa isotropic_hardening_rate = 100*Pa;\n") +
                       damping("Initial_Stiffness") + kToElement1,
                   topLoad(), 1, 2, -1.0, 0.0, 0.0, 0.0, 1e-6});
    // Bricks: the tied cube of the eight-node brick, on two stiffnesses.
    all.push_back({"8NodeBrick", tiedCube(kSolid1000, "8NodeBrick") + damping("Current_Stiffness") + kToElement1,
                   topLoad(), 1, 2, -1.0, 1.0, 12.0, 1000.0});
    all.push_back({"8NodeBrickOnTheLastCommittedStiffness",
                   tiedCube(kSolid1000, "8NodeBrick") + damping("Last_Committed_Stiffness") + kToElement1, topLoad(),
                   1, 2, -1.0, 1.0, 12.0, 1000.0});
    return all;
}

const char* const kIntegrators[3][2] = {
    {"Newmark", "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"},
    {"HHT", "define dynamic integrator Hilber_Hughes_Taylor with alpha = -0.1;\n"},
    {"TRBDF2", "define dynamic integrator TRBDF2;\n"},
};

std::string analysis(const char* integrator) {
    return std::string("define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-10 maximum_iterations = "
                       "20;\ndefine algorithm Newton;\n") +
           integrator + "define solver UMFPack;\n";
}

std::string simulate(double restartTime) {
    std::ostringstream s;
    s << "simulate " << kSteps << " steps using transient algorithm time_step = " << kStep << "*s";
    if (restartTime > 0.0) s << " restart_time = " << restartTime << "*s";
    s << ";\n";
    return s.str();
}

// x(t_n) of m x'' + c x' + k x = 1 from rest, average acceleration, n = 0..steps.
std::vector<double> ownNewmark(double m, double c, double k, int steps) {
    std::vector<double> x(1, 0.0);
    double u = 0.0, v = 0.0, a = 1.0 / m;
    const double h = kStep, beta = 0.25, gamma = 0.5;
    const double keff = k + gamma / (beta * h) * c + m / (beta * h * h);
    for (int n = 0; n < steps; ++n) {
        const double r = 1.0 + m * (u / (beta * h * h) + v / (beta * h) + (0.5 / beta - 1.0) * a) +
                         c * (gamma / (beta * h) * u + (gamma / beta - 1.0) * v + h * (gamma / (2.0 * beta) - 1.0) * a);
        const double un = r / keff;
        const double an = (un - u) / (beta * h * h) - v / (beta * h) - (0.5 / beta - 1.0) * a;
        v += h * ((1.0 - gamma) * a + gamma * an);
        u = un;
        a = an;
        x.push_back(u);
    }
    return x;
}

const std::vector<InputFile> kSeries = {{"one.txt", "0 1\n100 1\n"}};

std::string restartFileIn(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().string().find("_RESTART.vesk") != std::string::npos) return entry.path().filename();
    return "";
}

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class DampingRestart : public ::testing::TestWithParam<Case> {};

TEST_P(DampingRestart, ReadBackTheRunGoesOnAsStraight) {
    const Case& c = GetParam();
    for (const auto& [integrator, definition] : kIntegrators) {
        SCOPED_TRACE(std::string(c.name) + " under " + integrator);
        const std::string tag = std::string(c.name) + "_" + integrator;
        const std::string second = "new loading stage \"two\";\n" + analysis(definition);
        const VeskRun straight =
            runVesk("damping_straight_" + tag,
                    "model name \"d\";\nnew loading stage \"one\";\n" + c.model + c.load + analysis(definition) +
                        simulate(0.0) + "save model;\n" + second + simulate(0.0) + "bye;\n",
                    kSeries);
        ASSERT_EQ(straight.status, 0) << straight.output;
        ASSERT_EQ(straight.output.find("statements failed"), std::string::npos) << straight.output;
        const std::string saved = restartFileIn(straight.folder);
        ASSERT_FALSE(saved.empty()) << straight.output;
        std::vector<InputFile> files = kSeries;
        files.push_back({saved, contentOf(straight.folder / saved)});
        const VeskRun restarted =
            runVesk("damping_restarted_" + tag,
                    "restart model using file \"" + saved + "\";\n" + second + simulate(0.0) + "bye;\n", files);
        ASSERT_EQ(restarted.status, 0) << restarted.output;
        EXPECT_EQ(restarted.output.find("without damping"), std::string::npos) << restarted.output;

        const StageResults one(straight.resultFile("d", "one")), a(straight.resultFile("d", "two")),
            b(restarted.resultFile("d", "two"));
        ASSERT_TRUE(one.ok() && a.ok() && b.ok()) << restarted.output;
        ASSERT_EQ(a.steps(), b.steps());
        ASSERT_GE(a.steps(), kSteps);
        double peak = 0.0;
        for (int s = 0; s < one.steps(); ++s) peak = std::max(peak, std::fabs(one.displacement(c.node, c.dof, s)));
        ASSERT_GT(peak, 0.0);
        for (int s = 0; s < a.steps(); ++s)
            ASSERT_NEAR(b.displacement(c.node, c.dof, s), a.displacement(c.node, c.dof, s), c.near * peak)
                << "output step " << s << " of the second stage";

        if (c.m == 0.0 || std::string(integrator) != "Newmark") continue;
        // Both stages against the own recursion: the first stage's outputs
        // are steps 0..150, the second's go on from there.
        const std::vector<double> own = ownNewmark(c.m, c.c, c.k, 2 * kSteps);
        const std::vector<double> undamped = ownNewmark(c.m, 0.0, c.k, 2 * kSteps);
        const int first = one.steps() - 1 - kSteps;  // 0 when step 0 is written
        for (int s = 0; s <= kSteps; ++s)
            ASSERT_NEAR(c.sign * one.displacement(c.node, c.dof, first + s), own[s], 2e-6 * peak) << "step " << s;
        const int offset = 2 * kSteps - (b.steps() - 1);
        double apart = 0.0;
        for (int s = 0; s < b.steps(); ++s) {
            ASSERT_NEAR(c.sign * b.displacement(c.node, c.dof, s), own[offset + s], 2e-6 * peak)
                << "step " << offset + s << ", read back";
            apart = std::max(apart, std::fabs(own[offset + s] - undamped[offset + s]));
        }
        // The damping shows: without it the second stage would be far off.
        EXPECT_GT(apart, 0.05 * peak);
    }
}

// A file of an earlier build, without the section of the damping that the
// records leave out (made here by taking it out of a file of this build and
// sealing it again): the restart names the damped Kelvin_Voigt link and
// bearing by their classes (not the undamped inerter, whose record shows it
// had none), and the damping defined again and given to them damps them.
TEST(DampingRestartFromAnOlderFile, NamesTheDampedLinksAndBearingsAndTakesTheirDampingGivenAgain) {
    const std::string pair = "add node # 1 at (0*m, 0*m, 0*m) with 6 dofs;\nadd node # 2 at (0*m, 0*m, 0.2*m) with 6 "
                             "dofs;\nadd node # 3 at (-1*m, 0*m, 0.2*m) with 6 dofs;\nfix node # 1 dofs all;\nfix node "
                             "# 3 dofs all;\nfix node # 2 dofs uy uz rx ry rz;\n";
    const std::string model =
        pair + kTrussMaterial + kNodeMass +
        "add element # 1 type Kelvin_Voigt with nodes (3, 2) axial_stiffness = 500*N/m axial_viscous_damping = "
        "0*N*s/m;\nadd element # 3 type Inerter with nodes (1, 2) inertance = 1*kg;\n"
        "add element # 2 type bearing_elastomeric_plasticity3d with nodes (1, 2) use material # 1 mass = 0*kg "
        "initial_elastic_modulus = 500*N/m characteristic_strength = 1e4*N alpha1 = 0.1 alpha2 = 0 mu = 2 "
        "torsional_stiffness = 1e6*N*m moment_x_stiffness = 1e6*N*m moment_y_stiffness = 1e6*N*m local_y_vector = "
        "(0, 1, 0) local_z_vector = (0, 0, 1) shear_length_ratio = 0.5;\n" +
        damping("Initial_Stiffness", 0.0, 0.01) + kToElement1 + "add damping # 1 to element # 2;\n";
    // Node 2 moves along x: the bearing's shear and the link along x,
    // m = 2 kg (the node's and the inertance), k = 500 + 500 N/m, c = a1 k
    // = 10 N s/m.
    const std::string second = "new loading stage \"two\";\n" + analysis(kIntegrators[0][1]);
    const VeskRun saving = runVesk("damping_older_saving", "model name \"d\";\nnew loading stage \"one\";\n" + model +
                                                               kPushX + analysis(kIntegrators[0][1]) + simulate(0.0) +
                                                               "save model;\nbye;\n",
                                   kSeries);
    ASSERT_EQ(saving.status, 0) << saving.output;
    const std::string saved = restartFileIn(saving.folder);
    ASSERT_FALSE(saved.empty()) << saving.output;
    std::string bytes = contentOf(saving.folder / saved);
    const std::size_t at = bytes.rfind("ELEMDAMP");
    ASSERT_NE(at, std::string::npos);
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + at + 8, sizeof length);
    bytes.erase(at, 12 + length);
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), bytes.size() - 4);
    const std::uint32_t sum = crc.checksum();
    std::memcpy(bytes.data() + bytes.size() - 4, &sum, sizeof sum);

    std::vector<InputFile> files = kSeries;
    files.push_back({"older.vesk", bytes});
    const VeskRun restarted = runVesk(
        "damping_older_read", "restart model using file \"older.vesk\";\n" + damping("Initial_Stiffness", 0.0, 0.01) +
                                  kToElement1 + "add damping # 1 to element # 2;\n" + second +
                                  simulate(kSteps * kStep) + "bye;\n",
        files);
    ASSERT_EQ(restarted.status, 0) << restarted.output;
    EXPECT_EQ(restarted.output.find("statements failed"), std::string::npos) << restarted.output;
    EXPECT_NE(restarted.output.find("elements 1 (Kelvin_Voigt), 2 (bearing_elastomeric_plasticity3d) come back "
                                    "without damping, and the file holds no damping definitions: define it again"),
              std::string::npos)
        << restarted.output;
    const StageResults b(restarted.resultFile("d", "two"));
    ASSERT_TRUE(b.ok()) << restarted.output;
    const std::vector<double> own = ownNewmark(2.0, 10.0, 1000.0, 2 * kSteps);
    const int offset = 2 * kSteps - (b.steps() - 1);
    for (int s = 0; s < b.steps(); ++s)
        ASSERT_NEAR(b.displacement(2, 0, s), own[offset + s], 2e-6 * 1e-3) << "step " << offset + s << ", read back";
}

INSTANTIATE_TEST_SUITE_P(EveryClassThatTakesDamping, DampingRestart, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The sheared cube of SANISAND 2004 (a sand at 100 Pa, its constants scaled
// to Pa as the stresses), model "d" in its stage "one".
std::string yieldedSandModel() {
    return "model name \"d\";\nnew loading stage \"one\";\n" +
        shearedCube("add material # 1 type sanisand2004 mass_density = 3*kg/m^3 e0 = 0.8 sanisand2004_G0 = 125 "
                    "poisson_ratio = 0.05 sanisand2004_Pat = 101*Pa sanisand2004_p_cut = 0.1*Pa sanisand2004_Mc = 1.25 "
                    "sanisand2004_c = 0.712 sanisand2004_lambda_c = 0.019 sanisand2004_xi = 0.7 sanisand2004_ec_ref = "
                    "0.934 sanisand2004_m = 0.01 sanisand2004_h0 = 7.05 sanisand2004_ch = 0.968 sanisand2004_nb = 1.1 "
                    "sanisand2004_A0 = 0.704 sanisand2004_nd = 3.5 sanisand2004_z_max = 4 sanisand2004_cz = 600 "
                    "initial_confining_stress = 100*Pa;\n"
                    "define NDMaterial constitutive integration algorithm Backward_Euler "
                    "yield_function_relative_tolerance = 1e-12 stress_relative_tolerance = 1e-12 maximum_iterations = "
                    "50;\n");
}

// Linear loads along x of perNode on each top node, numbered first + 1 ...
std::string shearOfTop(double perNode, int first) {
    std::string s;
    for (int n = 1; n <= 4; ++n)
        s += "add load # " + std::to_string(first + n) + " to node # " + std::to_string(n) +
             " type linear Fx = " + std::to_string(perNode) + "*N;\n";
    return s;
}

}  // namespace

// A yielded sand read back from a restart file goes on with the stiffness
// of its yielded state: the sheared cube of SANISAND 2004 (a sand at 100 Pa,
// its constants scaled to Pa as the stresses), sheared by 20 N in twenty
// static steps far past its cone of opening m p = 1 Pa and saved, then given
// 1 N more in one step of a single solve with the tangent (no iterations),
// straight on and from the file: the step is the same both ways. Before,
// the record brought the tangent back elastic at the saved stress, and the
// step from the file was 0.31 of the one straight on.
TEST(YieldedSandRestart, TheFirstSolveFromTheFileIsTheStraightRunsSolve) {
    const std::string model = yieldedSandModel();
    const auto shear = shearOfTop;
    const std::string first = shear(5.0, 0) +
                              "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-12 "
                              "maximum_iterations = 50;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                              "define load factor increment 0.05;\nsimulate 20 steps using static algorithm;\n";
    const std::string second = "new loading stage \"two\";\n" + shear(0.25, 10) +
                               "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                               "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n";
    const VeskRun straight = runVesk("yielded_sand_straight", model + first + "save model;\n" + second + "bye;\n");
    ASSERT_EQ(straight.status, 0) << straight.output;
    const std::string saved = restartFileIn(straight.folder);
    ASSERT_FALSE(saved.empty()) << straight.output;
    const VeskRun restarted =
        runVesk("yielded_sand_restarted", "restart model using file \"" + saved + "\";\n" + second + "bye;\n",
                {{saved, contentOf(straight.folder / saved)}});
    ASSERT_EQ(restarted.status, 0) << restarted.output;
    const StageResults one(straight.resultFile("d", "one")), a(straight.resultFile("d", "two")),
        b(restarted.resultFile("d", "two"));
    ASSERT_TRUE(one.ok() && a.ok() && b.ok()) << restarted.output;
    const double u1 = one.displacement(1, 0, -1);
    const double step = a.displacement(1, 0, -1) - u1;
    // Yielded: the first stage's last step moved the top half as much again
    // as its first.
    ASSERT_GT(one.displacement(1, 0, -1) - one.displacement(1, 0, -2), 1.5 * one.displacement(1, 0, 1));
    ASSERT_GT(step, 0.0);
    EXPECT_NEAR(b.displacement(1, 0, -1) - u1, step, 1e-5 * step);
}

// A restart file saved after a failed step holds the committed state with
// its own tangent, not the failed trial's: the cube yielded in twenty static
// steps, then one more that fails (a tolerance no step meets, two
// iterations) and saved, is unloaded by 1 N per node in one solve with the
// tangent; from that file, the step is the one from the file saved at the
// committed state (the state is the same in both). Before, the failed trial's
// tangent came back with it: -4.23e-4 m (increment 0.05; of a trial that
// integrated) and -3.13e-4 m (0.3; the elastic one of a point whose
// integration failed) where -4.01e-4 m is the step from the committed state.
TEST(YieldedSandRestart, AFileSavedAfterAFailedStepHoldsTheCommittedTangent) {
    const std::string first = shearOfTop(5.0, 0) +
                              "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-12 "
                              "maximum_iterations = 50;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                              "define load factor increment 0.05;\nsimulate 20 steps using static algorithm;\n";
    const std::string unload = "new loading stage \"two\";\n" + shearOfTop(-1.0, 10) +
                               "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
                               "define load factor increment 1;\nsimulate 1 steps using static algorithm;\nbye;\n";
    auto unloadStep = [&](const char* name, const std::string& ending) {
        const VeskRun saving = runVesk(std::string("failed_sand_saving_") + name, yieldedSandModel() + first + ending);
        const std::string saved = restartFileIn(saving.folder);
        EXPECT_FALSE(saved.empty()) << saving.output;
        if (saved.empty()) return 0.0;
        const StageResults one(saving.resultFile("d", "one"));
        const VeskRun restarted =
            runVesk(std::string("failed_sand_unload_") + name,
                    "restart model using file \"" + saved + "\";\n" + unload, {{saved, contentOf(saving.folder / saved)}});
        EXPECT_EQ(restarted.status, 0) << restarted.output;
        const StageResults two(restarted.resultFile("d", "two"));
        EXPECT_TRUE(one.ok() && two.ok()) << saving.output << restarted.output;
        if (!one.ok() || !two.ok()) return 0.0;
        return two.displacement(1, 0, -1) - one.displacement(1, 0, 20);
    };
    const double committed = unloadStep("committed", "save model;\nbye;\n");
    ASSERT_LT(committed, 0.0);
    for (const char* increment : {"0.05", "0.3"}) {
        SCOPED_TRACE(increment);
        const double afterFailure = unloadStep(
            "failed", std::string("define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-30 "
                                  "maximum_iterations = 2;\ndefine load factor increment ") +
                          increment + ";\nsimulate 1 steps using static algorithm;\nsave model;\nbye;\n");
        EXPECT_NEAR(afterFailure, committed, 1e-6 * std::fabs(committed));
    }
}
