#ifndef VESK_TESTS_VALIDATION_SMALLMODELS_H
#define VESK_TESTS_VALIDATION_SMALLMODELS_H

#include <string>

// The smallest dynamic models of the validation tests, as the script lines
// that build them (no stage begun): their closed forms are known exactly.
namespace small_models {

// Model "sdof": one mass m = 1 kg on a truss of E A / L = k = 4 pi^2 N/m
// along x (node 1 held, node 2 free along x only), so T = 1 s.
inline const char* const oscillator = R"(model name "sdof";
add material No 1 type uniaxial_elastic elastic_modulus = 39.47841760435743*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add mass to node No 2 mx = 1*kg my = 1*kg mz = 1*kg;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs uy uz;
)";

// Model "chain": four masses m = 1000 kg in a row along x (nodes 2 to 5),
// tied by trusses of k = E A / L = 1e6 N/m, the first held at its far end
// (node 1). Its stiffness matrix is k tridiag(-1, 2, -1) with a last
// diagonal entry 1, whose eigenvalues are lambda_j = 2 (k / m) (1 - cos((2 j
// - 1) pi / 9)), j = 1..4.
inline const char* const massChain = R"(model name "chain";
add material No 1 type uniaxial_elastic elastic_modulus = 1e6*Pa viscoelastic_modulus = 0*Pa*s;
i = 1;
while i < 6 { add node No i at ((i - 1)*m, 0*m, 0*m) with 3 dofs; i += 1; };
fix node No 1 dofs ux uy uz;
i = 2;
while i < 6 {
    fix node No i dofs uy uz;
    add element No i - 1 type truss with nodes (i - 1, i) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
    add mass to node No i mx = 1000*kg my = 1000*kg mz = 1000*kg;
    i += 1;
};
)";

// Model "cantilever": one elastic beam of E I = 4e6 N m^2 (bending about
// y), L = 1 m and no mass of its own, held at node 1, with 100 kg at its tip
// (node 2) and no rotational inertia; the tip moves along z and turns about
// y only, its rotation a DOF without mass tied to the deflection.
inline const char* const massiveTipCantilever = R"(model name "cantilever";
add node No 1 at (0*m, 0*m, 0*m) with 6 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 6 dofs;
add element No 1 type beam_elastic with nodes (1, 2) cross_section = 0.01*m^2 elastic_modulus = 200*GPa shear_modulus = 80*GPa torsion_Jx = 3e-5*m^4 bending_Iy = 2e-5*m^4 bending_Iz = 8e-5*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);
fix node No 1 dofs all;
fix node No 2 dofs ux uy rx rz;
add mass to node No 2 mx = 100*kg my = 100*kg mz = 100*kg Imx = 0*kg*m^2 Imy = 0*kg*m^2 Imz = 0*kg*m^2;
)";

// Model "w": one 1 m 8NodeBrick of `material` (its statement after "type")
// on a held base, its top's four nodes held across and tied along z to node
// 1: under E = 1000 Pa, poisson 0 and 3 kg/m^3 the top's uz is an
// oscillator of k = 1000 N/m and m = 1 kg (a top force, face pressure or
// self weight acts on it alone).
inline std::string tiedBrick(const std::string& material) {
    const int corners[8][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::string s = "model name \"w\";\n";
    for (int n = 0; n < 8; ++n)
        s += "add node No " + std::to_string(n + 1) + " at (" + std::to_string(corners[n][0]) + "*m, " +
             std::to_string(corners[n][1]) + "*m, " + std::to_string(corners[n][2]) + "*m) with 3 dofs;\n";
    s += "add material No 1 type " + material + ";\n"
         "add element No 1 type 8NodeBrick with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material No 1;\n";
    for (int n = 5; n <= 8; ++n) s += "fix node No " + std::to_string(n) + " dofs ux uy uz;\n";
    for (int n = 1; n <= 4; ++n) s += "fix node No " + std::to_string(n) + " dofs ux uy;\n";
    for (int n = 2; n <= 4; ++n)
        s += "add constraint equal_dof with master node No 1 and slave node No " + std::to_string(n) +
             " dof to constrain uz;\n";
    return s;
}

// Model "sb": the stochastic shear beam of the examples, 2 m along z on a
// lognormal elastic material (mean 1 MPa, 0.3 standard deviation, order 4),
// node 1 held, node 2 free along x, with the given mass density; no stage.
inline std::string stochasticShearBeam(const std::string& massDensity) {
    return "model name \"sb\";\n"
           "add random variable No 1 with Lognormal distribution mean = 1 standard_deviation = 0.3;\n"
           "Hermite polynomial chaos expansion to random variable No 1 with order 4;\n"
           "add random field No 1 with Hermite polynomial chaos dimension 1 order 4;\n"
           "add triple product No 1 with Hermite polynomial chaos from random field (1, 1, 1);\n"
           "add material No 1 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No 1 "
           "elastic_modulus_scale_factor = 1*MPa;\n"
           "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs polynomial_chaos_terms = 5;\n"
           "add node No 2 at (0*m, 0*m, 2*m) with 3 dofs polynomial_chaos_terms = 5;\n"
           "add element No 1 type stochastic_shear_beam with nodes (1, 2) use material No 1 triple product No 1 "
           "cross_section = 0.5*m^2 mass_density = " + massDensity + ";\n"
           "fix node No 1 dofs all;\n"
           "fix node No 2 stochastic dofs uy uz;\n";
}

}  // namespace small_models

#endif
