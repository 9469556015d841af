#ifndef VESK_MATERIALS_ND_ELASTICLAWS_H
#define VESK_MATERIALS_ND_ELASTICLAWS_H

#include <string>

#include "domain/ParameterChecks.h"
#include "domain/StatementMaker.h"

#include "tensors/ltensor/LTensor.h"

// The linear elastic laws that the elastic materials of both
// three-dimensional interfaces share: their stiffness in Voigt form (order
// xx, yy, zz, xy, xz, yz, acting on engineering shear strains) and as a
// fourth-order tensor, and the test of the constants that make the stiffness
// positive definite.
class NDMaterialLT;

namespace elastic_laws {

using Voigt6 = double[6][6];

// Isotropic: Young's modulus E, Poisson's ratio nu.
struct Isotropic {
    double E;
    double nu;
    double shearModulus() const { return E / (2.0 * (1.0 + nu)); }
    double lambda() const { return nu * E / ((1.0 - 2.0 * nu) * (1.0 + nu)); }
    void voigt(Voigt6& D) const;
    // Ee_ijkl = lambda d_ij d_kl + G (d_ik d_jl + d_il d_jk), the rest zero.
    void tensor(DTensor4& Ee) const;
};

// Transversely isotropic about z (cross-anisotropic): moduli Eh in the
// horizontal plane and Ev along z, Poisson's ratios nuhv (a vertical stress
// to a horizontal strain: -nuhv/Ev) and nuhh (within the plane), shear
// modulus Ghv of the vertical planes.
struct CrossAnisotropic {
    double Eh;
    double Ev;
    double nuhv;
    double nuhh;
    double Ghv;
    // The compliance, as written from the constants.
    void compliance(Voigt6& S) const;
    // Its inverse (through LAPACK); false when it cannot be inverted.
    bool voigt(Voigt6& D) const;
};

// cos 3 theta of a stress, num / den from its invariants, within [-1, 1]. A
// symmetric stress gives a value in that range, but rounded invariants can
// take it past a limit: by a hair for a uniaxial or triaxial state, by any
// amount for a (nearly) hydrostatic one, whose deviator is round-off alone.
// Such a value is brought back to the limit; a value that is not a number
// (a zero deviator) stays so.
double lodeCosine(double num, double den);

// The fourth-order tensor of a Voigt stiffness: Ee_ijkl = D(a, b) for the
// Voigt entries a of (i, j) and b of (k, l), in both orders of each pair.
void voigtToTensor(const Voigt6& D, DTensor4& Ee);

// Empty when the constants give a positive definite stiffness and a mass
// density that is not negative; otherwise what is wrong, naming the argument
// and its value: "elastic_modulus must be positive (elastic_modulus = 0 Pa)".
std::string isotropicFault(double E, double nu, double rho);
std::string crossAnisotropicFault(const CrossAnisotropic& c, double rho);
// The stress-dependent laws: their moduli must stay positive and their
// Poisson's ratio inside (-1, 0.5) at every stress. Duncan-Chang: initial
// modulus E0, nu, modulus number K, reference pressure pa. The nonlinear
// isotropic law: the modulus numbers KE and KB (nu = (3 KB - KE) / (6 KB)),
// reference pressure pa.
std::string duncanChangFault(double E0, double nu, double K, double pa, double rho);
// The Duncan-Chang law without an initial modulus (its Poisson's ratio
// named poisson_name).
std::string duncanChangLawFault(double nu, double K, double pa, double rho, const char* poisson_name = "poisson_ratio");
std::string nonlinearIsotropicFault(double KE, double KB, double pa, double rho);

// What the statement of a material M on isotropic linear elasticity makes
// (its registration file enters it by VESK_STATEMENT): M(number, rho, E, nu,
// rest...), once E, nu and rho give a stiffness and a mass.
template <class M, class... Rest>
statement_maker::Made<NDMaterialLT> isotropicMade(int number, double rho, double E, double nu, Rest... rest) {
    std::string fault = isotropicFault(E, nu, rho);
    if (!fault.empty()) return fault;
    return new M(number, rho, E, nu, rest...);
}

// The same for a statement whose constants lie in their ranges (its command
// checks each against commands/parameter_range_table.cpp first), once the
// rules of several of them that `checks` holds pass (a start inside a
// surface that the cohesion and the friction angle place).
template <class M, class... Rest>
statement_maker::Made<NDMaterialLT> isotropicMadeChecked(const ParameterChecks& checks, int number, double rho,
                                                         double E, double nu, Rest... rest) {
    if (checks.hasFault()) return checks.faultText();
    return new M(number, rho, E, nu, rest...);
}

}  // namespace elastic_laws

#endif
