/*
 * Integrates strain increments of an elastoplastic Cosserat solid in one explicit step. The public
 * integration calls all end in integrate, which takes the inherited elastic predictor, compares
 * the yield value at the committed and predicted stresses, and corrects the trial state with
 * gradients and a multiplier from the const kernels. Those kernels work on row-major arrays of
 * nine doubles, and the get_ functions wrap them for tensors. Increments are measured from the
 * last commit and do not accumulate over calls, so commitState has to follow an accepted step
 * before the next one starts.
 */
#include "materials/cosserat/CosseratVonMises3D.h"

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/ReturnMapping.h"
#include "materials/nd/IntegrationPlace.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

VESK_REGISTER(Cosserat3DMaterial, CosseratVonMises3D, 36);

namespace {
constexpr double third = 0.3333333333333333;
constexpr double sqrtTwoThirds = 0.816496580927726;

// A:B and A:B^T of row-major 3x3 arrays.
double dot(const double* a, const double* b) {
    double sum = 0.0;
    for (int n = 0; n < 9; ++n) sum += a[n] * b[n];
    return sum;
}
double dotT(const double* a, const double* b) {
    // With sym and skew the parts of A, A:A + A:A^T = 2 sym:sym and A:A - A:A^T = 2 skew:skew. The
    // kernels below use these sums instead of forming the parts.
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) sum += a[3 * i + j] * b[3 * j + i];
    return sum;
}
void deviator(const double* s, double* d) {
    const double p = (s[0] + s[4] + s[8]) * third;
    for (int n = 0; n < 9; ++n) d[n] = s[n];
    d[0] -= p;
    d[4] -= p;
    d[8] -= p;
}
// A step the return mapping cannot take as it stands, named by the material's
// statement and the element and point integrating it.
void warn(int tag, const std::string& what) {
    std::cerr << "WARNING: Cosserat_von_Mises material " << tag << ": " << what << integrationPlaceText() << "."
              << std::endl;
}
}  // namespace

CosseratVonMises3D::CosseratVonMises3D(int tag, double rho_, double lambda, double mu, double chi, double pi1,
                                       double pi2, double pi3, double l, double von_mises_radius, double H)
    : Recorded(tag, classTag, rho_, lambda, mu, chi, pi1, pi2, pi3),
      pl_const_intern_l(l),
      initial_vm_k(von_mises_radius),
      isotropic_H(H) {
    // Sets both radii from initial_vm_k, which the initializer list has already filled.
    revertToStart();
}

CosseratVonMises3D::CosseratVonMises3D() : CosseratVonMises3D(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) {}

// ------------------------------------------------------------ yield surface
double CosseratVonMises3D::invariantQ(const double* s, const double* m) const {
    // The root of sym(d):sym(d) + skew(m):skew(m) / l^2. The skew part of the force stress and the
    // symmetric part of the couple stress do not enter, so they cannot cause yielding.
    double d[9];
    deviator(s, d);
    double J = 0.5 * (dot(d, d) + dotT(d, d));
    const double l = pl_const_intern_l;
    // The test also keeps the division by l^2 away from a zero length.
    if (l > zero_tolerance) J += (0.5 / (l * l)) * (dot(m, m) - dotT(m, m));
    return std::pow(J, 0.5);
}

double CosseratVonMises3D::yieldValue(const double* s, const double* m, double k) const {
    // Negative inside the surface, zero on it. A uniaxial stress of 300 has the deviator (200,
    // -100, -100), so q = sqrt(60000) = 244.95; with k = 300 the second term is 244.95 too, so k
    // is the uniaxial yield stress.
    return invariantQ(s, m) - sqrtTwoThirds * k;
}

void CosseratVonMises3D::forceGradient(const double* s, const double* m, double* n) const {
    double d[9];
    deviator(s, d);
    // The derivative of q by the force stress is sym(d) / q; the numerator is formed first.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) n[3 * i + j] = (d[3 * i + j] + d[3 * j + i]) * 0.5;
    const double q = invariantQ(s, m);
    // Dividing here would approach 0/0. The numerator stays in n, with entries no larger than q
    // itself.
    if (std::fabs(q) < zero_tolerance) {
        warn(getTag(), "the force stress has no deviatoric part (q = 0), so the surface gives its flow no direction");
        return;
    }
    for (int k = 0; k < 9; ++k) n[k] /= q;
}

void CosseratVonMises3D::twistGradient(const double* s, const double* m, double* n) const {
    const double q = invariantQ(s, m);
    // With l inside the tolerance n stays zero, so the couple stress gets no plastic correction
    // and the twist part remains elastic.
    for (int k = 0; k < 9; ++k) n[k] = 0.0;
    const double l = pl_const_intern_l;
    if (l > zero_tolerance)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) n[3 * i + j] = (m[3 * i + j] - m[3 * j + i]) * (0.5 / (l * l));
    if (std::fabs(q) < zero_tolerance) {
        warn(getTag(), "the stresses have no deviatoric part (q = 0), so the surface gives the couple stress's flow no "
                       "direction");
        return;
    }
    for (int k = 0; k < 9; ++k) n[k] /= q;
}

double CosseratVonMises3D::kBar(const double* a, const double* b) const {
    // This is 2/3 (sym(a):sym(a) + l^2 skew(b):skew(b)). For the two gradients of one stress pair
    // with q > 0 and l above the tolerance the bracket is 1, so the rate is sqrt(2/3) H.
    double equiv_m = (dot(a, a) + dotT(a, a)) * third;
    const double l = pl_const_intern_l;
    if (l > zero_tolerance) equiv_m += (l * l * third) * (dot(b, b) - dotT(b, b));
    // Both terms are squares in exact arithmetic, so rounding is what can bring a finite sum below
    // zero; the root would then be NaN.
    if (equiv_m < 0.0) {
        std::ostringstream what;
        what << "the equivalent plastic strain rate of the flow is imaginary (its square is " << equiv_m
             << "): this increment hardens by 1 in place of isotropic_hardening_rate times that rate";
        warn(getTag(), what.str());
        return 1.0;
    }
    return std::pow(equiv_m, 0.5) * isotropic_H;
}

// The multiplier (n:E:de) / (n:E:n + sqrt(2/3) kBar) keeps the yield value unchanged to first
// order while the stress moves and the radius grows. Both gradients are taken at the stress pair
// passed in.
double CosseratVonMises3D::dlambda(const double* dEps, const double* dKappa, const double* s, const double* m,
                                   bool& sound) const {
    sound = true;
    double ns[9], nc[9], Ede[9], Edk[9], Ens[9], Enc[9];
    forceGradient(s, m, ns);
    twistGradient(s, m, nc);
    const double kb = kBar(ns, nc);
    const CosseratIsotropicLaw force = forceLaw(), twist = twistLaw();
    force.apply(dEps, Ede);
    twist.apply(dKappa, Edk);
    force.apply(ns, Ens);
    twist.apply(nc, Enc);
    // The laws are symmetric in (ij, kl), so n : E : x = (E : n) : x.
    const double N = dot(ns, Ede) + dot(nc, Edk);
    // In pure shear without couple stress n:E:n is 2 mu + chi. With mu = 40, chi = 20 and H = 30
    // that is 100, the hardening term is 2/3 * 30 = 20, and D = 120.
    const double D = dot(ns, Ens) + dot(nc, Enc) + sqrtTwoThirds * kb;
    // Gradients that are exactly zero also make D zero, so a stress without a flow direction ends
    // here. The returned 1.0 looks like a valid multiplier; sound is what tells the caller
    // otherwise.
    if (std::fabs(D) < zero_tolerance) {
        warn(getTag(), "the plastic multiplier has no value (its denominator vanishes); the strain increment is not "
                       "integrated: give smaller load steps");
        sound = false;
        return 1.0;
    }
    const double result = N / D;
    // A NaN denominator passes the test above, because comparisons with NaN are false, and is
    // caught here.
    if (std::isnan(result)) {
        warn(getTag(), "the plastic multiplier is not a number; the strain increment is not integrated: give smaller "
                       "load steps");
        sound = false;
    }
    return result;
}

double CosseratVonMises3D::get_yield_surface_val(const DTensor2& sigma, const DTensor2& m) const {
    // Measures against the trial radius, whereas integrate passes the committed one.
    return yieldValue(sigma.data(), m.data(), trial_vm_k);
}

DTensor2 CosseratVonMises3D::get_df_over_dsigma(const DTensor2& sigma, const DTensor2& m) const {
    DTensor2 ans(3, 3, 0.0);
    forceGradient(sigma.data(), m.data(), ans.data());
    return ans;
}

DTensor2 CosseratVonMises3D::get_df_over_dt(const DTensor2& sigma, const DTensor2& m) const {
    DTensor2 ans(3, 3, 0.0);
    twistGradient(sigma.data(), m.data(), ans.data());
    return ans;
}

double CosseratVonMises3D::get_k_bar(const DTensor2& a, const DTensor2& b) const { return kBar(a.data(), b.data()); }

double CosseratVonMises3D::get_dlambda(const DTensor2& dEps, const DTensor2& dKappa, const DTensor2& sigma,
                                       const DTensor2& m) const {
    bool sound = true;
    return dlambda(dEps.data(), dKappa.data(), sigma.data(), m.data(), sound);
}

// ------------------------------------------------------------ integration
int CosseratVonMises3D::setTrialStrainIncr(const DTensor1& v) {
    // Components 0 to 8 are the force strain increment row by row, 9 to 17 the twist increment.
    double e[18];
    for (int n = 0; n < 18; ++n) e[n] = v(n);
    return integrate(e, e + 9);
}

int CosseratVonMises3D::compute_stress(const DTensor2& dEps, const DTensor2& dKappa) {
    return Forward_Euler(dEps, dKappa);
}

int CosseratVonMises3D::Forward_Euler(const DTensor2& dEps, const DTensor2& dKappa) {
    return integrate(dEps.data(), dKappa.data());
}

// Returns 0 for an elastic or corrected step and -1 for a failed one. After -1 the trial stresses
// hold the uncorrected elastic prediction, while the radius and plastic strains hold their
// committed values, so a revert or a new increment has to come before commitState.
int CosseratVonMises3D::integrate(const double* dEps, const double* dKappa) {
    elasticPredictor(dEps, dKappa);
    // Every call starts from the committed radius and plastic strains, so a
    // superseded plastic trial leaves nothing behind.
    trial_vm_k = vm_k;
    TrialPlasticForceStrain = CommitPlasticForceStrain;
    TrialPlasticTwistStrain = CommitPlasticTwistStrain;

    const double* s0 = CommitForceStress.data();
    const double* m0 = CommitTwistStress.data();
    double* s1 = TrialForceStress.data();
    double* m1 = TrialTwistStress.data();
    const double fStart = yieldValue(s0, m0, vm_k);
    const double fEnd = yieldValue(s1, m1, vm_k);
    // Elastic if both ends are within tolerance of the inside, or if the yield value falls, as
    // from 3 to 2 when unloading from slightly outside. Since the yield function is convex, a
    // value that does not fall also means that the multiplier's numerator is not negative.
    if ((fStart <= zero_tolerance && fEnd <= zero_tolerance) || fStart > fEnd) return 0;

    // The fraction x of the path that lies inside the surface (a path that
    // starts on or outside it is plastic throughout).
    double x = 0.0;
    if (fStart < 0.0) {
        using elastoplastic::CrossingResult;
        // For finite values fEnd exceeds the tolerance here while fStart is negative, so a root
        // lies between t = 0 and t = 1. The elastic law is linear, so the straight line between
        // the two stresses is the elastic path itself.
        const CrossingResult crossing = elastoplastic::brentCrossing(
            [&](double t) {
                double s[9], m[9];
                for (int n = 0; n < 9; ++n) {
                    s[n] = (1.0 - t) * s0[n] + t * s1[n];
                    m[n] = (1.0 - t) * m0[n] + t * m1[n];
                }
                return yieldValue(s, m, vm_k);
            },
            zbrent_tolerance, zbrent_max_iterations);
        if (crossing.status == CrossingResult::Status::NotBracketed) {
            warn(getTag(), "the step crosses the yield surface where no crossing can be bracketed; the strain increment "
                           "is not integrated: give smaller load steps");
            return -1;
        }
        // Any other status leaves x at 0, and the whole increment is then treated as plastic.
        if (crossing.status == CrossingResult::Status::Found) x = crossing.x;
    }
    double dEpsPlastic[9], dKappaPlastic[9];
    // The stress fraction x is also the strain fraction. If q rises proportionally from 70 to 110
    // with the surface at 100, x = 0.75 and a quarter of the increment is plastic.
    for (int n = 0; n < 9; ++n) {
        dEpsPlastic[n] = (1.0 - x) * dEps[n];
        dKappaPlastic[n] = (1.0 - x) * dKappa[n];
    }
    bool sound = true;
    const double dl = dlambda(dEpsPlastic, dKappaPlastic, s1, m1, sound);
    if (!sound) return -1;
    double ns[9], nc[9], Ens[9], Enc[9];
    // The loop below overwrites s1 and m1, so the directions must be formed before it; the
    // hardening afterwards uses the same ones.
    forceGradient(s1, m1, ns);
    twistGradient(s1, m1, nc);
    forceLaw().apply(ns, Ens);
    twistLaw().apply(nc, Enc);
    for (int n = 0; n < 9; ++n) {
        // The stress loses the elastic law of exactly the strain added to the plastic part, while
        // the total trial strain from the predictor stays as it is.
        s1[n] -= dl * Ens[n];
        m1[n] -= dl * Enc[n];
        TrialPlasticForceStrain.data()[n] += dl * ns[n];
        TrialPlasticTwistStrain.data()[n] += dl * nc[n];
    }
    // With H = 1000 and dl = 0.001, kBar is 816.5 and the radius grows by 0.8165.
    trial_vm_k = vm_k + dl * kBar(ns, nc);
    return 0;
}

// ------------------------------------------------------------ lifecycle
int CosseratVonMises3D::commitState() {
    // The base commits stresses and total strains. The plastic strains and radius must move with
    // them, because integrate starts from all of these together.
    CosseratElasticIsotropic3D::commitState();
    CommitPlasticForceStrain = TrialPlasticForceStrain;
    CommitPlasticTwistStrain = TrialPlasticTwistStrain;
    vm_k = trial_vm_k;
    return 0;
}

int CosseratVonMises3D::revertToLastCommit() {
    CosseratElasticIsotropic3D::revertToLastCommit();
    TrialPlasticForceStrain = CommitPlasticForceStrain;
    TrialPlasticTwistStrain = CommitPlasticTwistStrain;
    trial_vm_k = vm_k;
    return 0;
}

int CosseratVonMises3D::revertToStart() {
    CosseratElasticIsotropic3D::revertToStart();
    for (DTensor2* t : {&TrialPlasticForceStrain, &TrialPlasticTwistStrain, &CommitPlasticForceStrain,
                        &CommitPlasticTwistStrain})
        *t *= 0.0;
    trial_vm_k = vm_k = initial_vm_k;
    return 0;
}

// The copy starts, with zero state, from the committed radius.
Cosserat3DMaterial* CosseratVonMises3D::getCopy() {
    // vm_k becomes the copy's initial radius, so revertToStart on the copy returns there: a source
    // hardened from 300 to 320 gives copies that restart at 320.
    return new CosseratVonMises3D(getTag(), rho, el_lambda, el_mu, el_chi, el_pi1, el_pi2, el_pi3, pl_const_intern_l,
                                  vm_k, isotropic_H);
}

// The record: the tag; rho, the six elastic constants, l, the committed
// radius, the hardening modulus and the initial radius; the six committed
// tensors (stresses, strains, plastic strains).
void CosseratVonMises3D::record(RecordIO& r) {
    // The order here must match the indices read back below.
    double constants[11] = {rho,    el_lambda,         el_mu, el_chi,      el_pi1,      el_pi2,
                            el_pi3, pl_const_intern_l, vm_k,  isotropic_H, initial_vm_k};
    DTensor2* tensors[6] = {&CommitForceStress, &CommitTwistStress,        &CommitForceStrain,
                            &CommitTwistStrain, &CommitPlasticForceStrain, &CommitPlasticTwistStrain};
    const char* sent[6] = {"CommitForceStress", "CommitTwistStress",        "CommitForceStrain",
                           "CommitTwistStrain", "CommitPlasticForceStrain", "CommitPlasticTwistStrain"};
    const char* strain = "Elastic Constant strain";
    const char* tensor = "Elastic Constant Tensor";
    const char* received[6] = {strain, strain, strain, tensor, strain, tensor};
    // Sending and failed reads both leave here, so the constants are replaced only after a
    // complete read.
    if (!familyRecord(r, "CosseratVonMises3D", RecordIO::span(constants, 11), tensors, sent, received, 6)) return;
    storeConstants(constants);
    pl_const_intern_l = constants[7];
    vm_k = constants[8];
    isotropic_H = constants[9];
    initial_vm_k = constants[10];
    compute_force_tangent_tensor();
    compute_twist_tangent_tensor();
    // The record carries no trial values; they are taken from the committed ones just read.
    revertToLastCommit();
}

void CosseratVonMises3D::Print(std::ostream& s, int) {
    s << "CosseratVonMises3D::" << std::endl;
    s << "\t Tag:    " << getTag() << std::endl;
    s << "\t rho:    " << rho << std::endl;
    s << "\t el_lambda:     " << el_lambda << std::endl;
    s << "\t el_mu:     " << el_mu << std::endl;
    s << "\t el_chi:     " << el_chi << std::endl;
    s << "\t el_pi1:     " << el_pi1 << std::endl;
    s << "\t el_pi2:     " << el_pi2 << std::endl;
    s << "\t el_pi3:     " << el_pi3 << std::endl;
    s << "\t pl_const_intern_l:     " << pl_const_intern_l << std::endl;
}
