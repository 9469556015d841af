/*
 * Turns elastic constants into stiffness arrays and tests whether constants are admissible. The
 * isotropic law writes its 6x6 stiffness directly, whereas the cross-anisotropic one writes its
 * compliance and inverts it; voigtToTensor then spreads a 6x6 form over four indices. The fault
 * functions return the text for the first condition that fails, or an empty string. The stiffness
 * functions do not run those tests themselves, so constants have to be checked beforehand.
 */
#include "materials/nd/ElasticLaws.h"

#include <sstream>

#include "numerics/Matrix.h"

namespace elastic_laws {

namespace {

// Voigt entry of the index pair (i, j).
int voigtIndex(int i, int j) {
    // The table is symmetric: (0, 1) and (1, 0) both give entry 3, which is xy.
    static constexpr int index[3][3] = {{0, 3, 4}, {3, 1, 5}, {4, 5, 2}};
    return index[i][j];
}

// "name requirement (name = value unit)".
std::string describe(const char* name, const char* requirement, double value, const char* unit) {
    std::ostringstream s;
    s << name << " " << requirement << " (" << name << " = " << value << unit << ")";
    return s.str();
}

}  // namespace

void Isotropic::voigt(Voigt6& D) const {
    const double G = shearModulus();
    const double lam = lambda();
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) D[a][b] = 0.0;
    // With E = 200 and nu = 0.25, G and lambda are both 80, so the normal diagonal is 240 and the
    // other normal entries are 80.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) D[a][b] = a == b ? 2.0 * G + lam : lam;
    // G rather than 2 G, because these rows act on engineering shear strains, which are twice the
    // tensor ones.
    for (int a = 3; a < 6; ++a) D[a][a] = G;
}

void Isotropic::tensor(DTensor4& Ee) const {
    Voigt6 D;
    voigt(D);
    voigtToTensor(D, Ee);
}

void CrossAnisotropic::compliance(Voigt6& S) const {
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) S[a][b] = 0.0;
    S[0][0] = S[1][1] = 1.0 / Eh;
    S[2][2] = 1.0 / Ev;
    S[0][1] = S[1][0] = -nuhh / Eh;
    S[0][2] = S[2][0] = S[1][2] = S[2][1] = -nuhv / Ev;
    // The reciprocal of the in-plane shear modulus Eh / (2 (1 + nuhh)), which is not a free
    // constant: isotropy within the plane fixes it.
    S[3][3] = 2.0 * (1.0 + nuhh) / Eh;
    S[4][4] = S[5][5] = 1.0 / Ghv;
}

bool CrossAnisotropic::voigt(Voigt6& D) const {
    Voigt6 S;
    // This call has to come before the local matrix below, whose name hides the member function
    // from there on.
    compliance(S);
    Matrix compliance(6, 6);
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) compliance(a, b) = S[a][b];
    Matrix stiffness(6, 6);
    // D is written only after a successful inversion, so on false the caller's array still holds
    // what it held before.
    if (compliance.Invert(stiffness) != 0) return false;
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) D[a][b] = stiffness(a, b);
    return true;
}

double lodeCosine(double num, double den) {
    const double value = num / den;
    // Both comparisons are false for a NaN, which is how 0 / 0 reaches the last return unchanged;
    // a nonzero num over zero is infinite and goes to a limit.
    if (value > 1.0) return 1.0;
    if (value < -1.0) return -1.0;
    return value;
}

// No factor of 2 is applied to shear: contracting with a strain tensor visits both (k, l) and (l,
// k), so a tensor shear of 0.001 yields 2 G * 0.001, the same as G times the engineering shear.
void voigtToTensor(const Voigt6& D, DTensor4& Ee) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) Ee(i, j, k, l) = D[voigtIndex(i, j)][voigtIndex(k, l)];
}

std::string isotropicFault(double E, double nu, double rho) {
    // The conditions are written as negated comparisons so that a NaN, for which every ordering
    // test is false, is reported as a fault too.
    if (!(E > 0.0)) return describe("elastic_modulus", "must be positive", E, " Pa");
    if (!(nu > -1.0 && nu < 0.5)) return describe("poisson_ratio", "must lie between -1 and 0.5, both excluded", nu, "");
    if (!(rho >= 0.0)) return describe("mass_density", "must not be negative", rho, " kg/m^3");
    return {};
}

std::string crossAnisotropicFault(const CrossAnisotropic& c, double rho) {
    if (!(c.Eh > 0.0)) return describe("elastic_modulus_horizontal", "must be positive", c.Eh, " Pa");
    if (!(c.Ev > 0.0)) return describe("elastic_modulus_vertical", "must be positive", c.Ev, " Pa");
    if (!(c.Ghv > 0.0)) return describe("shear_modulus_h_v", "must be positive", c.Ghv, " Pa");
    if (!(c.nuhh > -1.0 && c.nuhh < 1.0))
        return describe("poisson_ratio_h_h", "must lie between -1 and 1, both excluded", c.nuhh, "");
    // The last condition of a positive definite compliance: the determinant
    // of its normal block, (1 + nuhh)/Eh * ((1 - nuhh)/(Eh Ev) - 2 nuhv^2/Ev^2),
    // is positive.
    const double margin = 1.0 - c.nuhh - 2.0 * c.nuhv * c.nuhv * c.Eh / c.Ev;
    // For nuhh = 0.2 and Eh = 2 Ev, nuhv = 0.3 leaves a margin of 0.44 and passes, while nuhv =
    // 0.5 gives -0.2 and is refused. Eh, Ev and Ghv are known to be positive by this point, so the
    // division is defined.
    if (!(margin > 0.0)) {
        std::ostringstream s;
        s << "poisson_ratio_h_v is too large for the other constants (poisson_ratio_h_v = " << c.nuhv
          << "): 1 - poisson_ratio_h_h - 2 poisson_ratio_h_v^2 elastic_modulus_horizontal / "
             "elastic_modulus_vertical must be positive, not "
          << margin;
        return s.str();
    }
    if (!(rho >= 0.0)) return describe("mass_density", "must not be negative", rho, " kg/m^3");
    return {};
}

std::string duncanChangFault(double E0, double nu, double K, double pa, double rho) {
    if (!(E0 > 0.0)) return describe("initial_elastic_modulus", "must be positive", E0, " Pa");
    // The remaining constants share one test with the law that has no initial modulus, under the
    // default name for Poisson's ratio.
    return duncanChangLawFault(nu, K, pa, rho);
}

std::string duncanChangLawFault(double nu, double K, double pa, double rho, const char* poisson_name) {
    if (!(nu > -1.0 && nu < 0.5)) return describe(poisson_name, "must lie between -1 and 0.5, both excluded", nu, "");
    if (!(K > 0.0)) return describe("DuncanChang_K", "must be positive", K, "");
    if (!(pa > 0.0)) return describe("DuncanChang_pa", "must be positive", pa, " Pa");
    if (!(rho >= 0.0)) return describe("mass_density", "must not be negative", rho, " kg/m^3");
    return {};
}

std::string nonlinearIsotropicFault(double KE, double KB, double pa, double rho) {
    if (!(KE > 0.0)) return describe("constant 2 (KE)", "must be positive", KE, "");
    // KB must be known positive before the next test, which relies on multiplying through by it.
    // For example, KE = 300 and KB = 200 give nu = 0.25, and KE = 1800 would give exactly -1.
    if (!(KB > 0.0)) return describe("constant 10 (KB)", "must be positive", KB, "");
    // nu = (3 KB - KE) / (6 KB) lies above -1 while KE < 9 KB (and below 0.5 while KE > 0).
    if (!(KE < 9.0 * KB))
        return describe("constant 2 (KE)", "must be less than 9 times constant 10 (KB) for a Poisson's ratio above -1",
                        KE, "");
    if (!(pa > 0.0)) return describe("constant 12 (pa)", "must be positive", pa, " Pa");
    if (!(rho >= 0.0)) return describe("constant 1 (mass density)", "must not be negative", rho, " kg/m^3");
    return {};
}

}  // namespace elastic_laws
