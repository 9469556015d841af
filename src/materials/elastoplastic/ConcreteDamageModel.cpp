/*
 * Updates a concrete stress from strain increments with two damage scalars, one for the tensile
 * and one for the compressive part of an effective stress. setTrialStrainIncr starts from the
 * committed state, computeEffectiveStress adds the elastic step and may scale it for plastic flow,
 * and computeCauchyStress splits the result, raises the damage radii and weights the two parts.
 * The plastic strain of a trial waits in plasticIncrement until afterCommit adds it.
 */
#include "materials/elastoplastic/ConcreteDamageModel.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "domain/ClassRegistry.h"

VESK_REGISTER(NDMaterialLT, ConcreteDamageModel, 4006);

extern "C" {
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info);
}

using elastoplastic::Tensor2;

namespace {
double contract(const Tensor2& a, const Tensor2& b) { return elastoplastic::dot(a, b); }
}  // namespace

ConcreteDamageModel::ConcreteDamageModel(int tag, float mass_density, float elastic_modulus, float poisson_ratio,
                                         float plastic_rate_intensity_beta, float compressive_K,
                                         float initial_damage_radius_tensile,
                                         float initial_damage_radius_compressive, float mesh_objective_tensile_A,
                                         float mesh_objective_compressive_A, float mesh_objective_compressive_B)
    : NDLaw(tag), E(elastic_modulus), nu(poisson_ratio),
      beta(plastic_rate_intensity_beta), K(compressive_K), r0t(initial_damage_radius_tensile),
      r0c(initial_damage_radius_compressive), At(mesh_objective_tensile_A), Ac(mesh_objective_compressive_A),
      Bc(mesh_objective_compressive_B) {
    rho = mass_density;
    elasticTensors();
    revertToStart();
}

ConcreteDamageModel::ConcreteDamageModel() : NDLaw(0) {}

// E = 30 and nu = 0.2 give mu = 12.5 and lambda = 6 / 0.72 = 8.33, so C(0,0,0,0) = 2 mu + lambda =
// 33.33. E must not be 0, nor nu 0.5 or -1, where a divisor vanishes. The updates below do not
// write the tangent, so it stays elastic while damage grows.
void ConcreteDamageModel::elasticTensors() {
    mu = E / (2.0f * (1.0f + nu));
    lambda = nu * E / ((1.0f - 2.0f * nu) * (1.0f + nu));
    complianceShear = 0.5f * (1.0f + nu);
    complianceNu = -nu;
    complianceScale = 1.0f / E;
    double* t = tangent.a;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l)
                    t[((i * 3 + j) * 3 + k) * 3 + l] = double(mu) * ((i == k && j == l) + (i == l && j == k)) +
                                                       double(lambda) * (i == j && k == l);
    commitTangent();
}

// C : e with C = mu (d_ik d_jl + d_il d_jk) + lambda d_ij d_kl.
Tensor2 ConcreteDamageModel::stiffnessTimes(const Tensor2& e) const {
    Tensor2 s;
    const double tr = elastoplastic::trace(e);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s[3 * i + j] = double(mu) * (e[3 * i + j] + e[3 * j + i]) + (i == j ? double(lambda) * tr : 0.0);
    return s;
}

// C^-1 : s with C^-1 = (1/E) (0.5 (1 + nu) (d_ik d_jl + d_il d_jk) - nu d_ij d_kl).
Tensor2 ConcreteDamageModel::complianceTimes(const Tensor2& s) const {
    Tensor2 e;
    const double tr = elastoplastic::trace(s);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            e[3 * i + j] = double(complianceScale) * (double(complianceShear) * (s[3 * i + j] + s[3 * j + i]) +
                                                      (i == j ? double(complianceNu) * tr : 0.0));
    return e;
}

// Splits s by the sign of its principal values, with pos + neg = s. diag(3, -2, 0) gives pos =
// diag(3, 0, 0), neg = diag(0, -2, 0) and negEigen = (-2, 0, 0), in LAPACK's ascending order.
void ConcreteDamageModel::SplitStress(const Tensor2& s, Tensor2& pos, Tensor2& neg, double (&negEigen)[3]) {
    // LAPACK's symmetric eigensolver on the upper triangle; column k of a
    // holds the eigenvector of w[k].
    double a[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[3 * j + i] = 0.5 * (s[3 * i + j] + s[3 * j + i]);
    double w[3], work[64];
    const int n = 3, lwork = 64;
    int info = 0;
    dsyev_("V", "U", &n, a, &n, w, work, &lwork, &info);
    pos = Tensor2{};
    if (info != 0) {
        // No decomposition: the whole tensor counts as its negative part,
        // and its equivalent stress is not a number.
        neg = s;
        negEigen[0] = negEigen[1] = negEigen[2] = std::nan("");
        return;
    }
    for (int k = 0; k < 3; ++k) {
        negEigen[k] = std::min(w[k], 0.0);
        if (!(w[k] > 0.0)) continue;
        const double* v = a + 3 * k;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) pos[3 * i + j] += w[k] * v[i] * v[j];
    }
    neg = s - pos;
}

// Works on the negative principal values and yields a square root of stress, like the radii it is
// compared with. l = (-3, 0, 0) gives sOct = -1 and tOct = sqrt(18) / 3 = 1.414, so with K = 0 tau
// = sqrt(2.449) = 1.565. A NaN is reported and still returned.
float ConcreteDamageModel::GetEquivStressCompress(const double (&l)[3], float K) {
    const float sOct = static_cast<float>(((l[0] + l[1]) + l[2]) * 0.3333333432674408);
    const float tOct = static_cast<float>(
        std::sqrt((l[0] - l[1]) * (l[0] - l[1]) + (l[1] - l[2]) * (l[1] - l[2]) + (l[0] - l[2]) * (l[0] - l[2])) *
        0.3333333432674408);
    const float sum = K * std::fabs(sOct) + std::fabs(tOct);
    const float tau = static_cast<float>(std::sqrt(double(sum) * 1.7320508075688772));
    if (std::isnan(tau)) {
        std::cerr << " ERROR! compress_equiv_stress is Nan!" << std::endl
                  << " K_compress=" << K << ", octahedral_nomral_stress = " << sOct
                  << ", compress_equiv_stress = " << tau << ", octahedral_shear_stress=" << tOct << std::endl;
    }
    return tau;
}

// Sp is the elastic predictor; it is scaled by f only when it loads beyond the compressive
// surface. The radius and compressiveIncrement read here are still the committed ones, because
// computeCauchyStress updates them afterwards, so the order of the two calls matters.
void ConcreteDamageModel::computeEffectiveStress(const Tensor2& de) {
    const Tensor2 Sp = committed.effective + stiffnessTimes(de);
    trial.effective = Sp;
    plasticIncrement = Tensor2{};
    if (std::fabs(double(beta)) < 1e-10) return;
    Tensor2 pos, neg;
    double l[3];
    SplitStress(Sp, pos, neg, l);
    if (trial.compressiveRadius > GetEquivStressCompress(l, K)) return;
    const float n = static_cast<float>(std::sqrt(contract(Sp, Sp)));
    const float c = static_cast<float>(contract((1.0 / double(n)) * Sp, de));
    if (c <= 0.0f) return;
    const float f = 1.0f - ((beta / n) * E) * std::max(c, 0.0f);
    const Tensor2 S = double(f) * Sp;
    SplitStress(S, pos, neg, l);
    // If scaling would bring the stress back inside the surface, the unscaled predictor is kept
    // and the step counts as elastic.
    if (trial.compressiveRadius > GetEquivStressCompress(l, K)) return;
    trial.effective = S;
    const float a = static_cast<float>(contract(Sp, de));
    const float b = static_cast<float>(contract(Sp, Sp));
    // The compressive damage increment of the committed step decides.
    const float h = trial.compressiveIncrement >= 0.0f ? beta * E : 0.0f;
    // Where h = beta E, g equals 1 - f, so the plastic strain is the elastic strain of the stress
    // taken off. With beta E = 100, n = 2 and c = 0.001, f = 0.95; a = 0.002 and b = 4 give g =
    // 0.002 * 100 / 4 = 0.05.
    const float g = (std::max(a, 0.0f) * h) / b;
    plasticIncrement = complianceTimes(double(g) * Sp);
}

// Needs trial.effective in place. The radii can only grow here; resetting trial to committed is
// what undoes the growth of an abandoned trial.
void ConcreteDamageModel::computeCauchyStress() {
    Tensor2 P, M;
    double l[3];
    SplitStress(trial.effective, P, M, l);
    const float tauMinus = GetEquivStressCompress(l, K);
    const double tauPlus = std::sqrt(contract(P, complianceTimes(P)));
    // A NaN equivalent stress leaves its radius as it was.
    if (tauMinus > trial.compressiveRadius) trial.compressiveRadius = tauMinus;
    if (static_cast<float>(tauPlus) > trial.tensileRadius) trial.tensileRadius = static_cast<float>(tauPlus);
    updateDamageVariables();
    trial.stress = double(1.0f - trial.tensile) * P + double(1.0f - trial.compressive) * M;
}

// Both laws start at 0 where the radius equals its threshold; in compression that is 1 - (1 - Ac)
// - Ac. At rt = 2 r0t with At = 0.5 the tensile damage is 1 - 0.5 exp(-0.5) = 0.697. Below the
// threshold the damage keeps its earlier value.
void ConcreteDamageModel::updateDamageVariables() {
    const float rt = trial.tensileRadius, rc = trial.compressiveRadius;
    if (rt >= r0t) trial.tensile = 1.0f - (r0t / rt) * std::exp(At * (1.0f - rt / r0t));
    if (rc >= r0c) trial.compressive = 1.0f - (r0c / rc) * (1.0f - Ac) - Ac * std::exp(Bc * (1.0f - rc / r0c));
    trial.compressiveIncrement = trial.compressive - committed.compressive;
}

// The increment counts from the last commit, not from the previous trial: from a committed strain
// of 0.010, calls with 0.001 and then 0.002 end at 0.012.
int ConcreteDamageModel::setTrialStrainIncr(const DTensor2& strainIncrement) {
    const Tensor2 de = elastoplastic::toTensor2(strainIncrement);
    // Every trial starts from the committed damage.
    trial = committed;
    trial.strain = committed.strain + de;
    computeEffectiveStress(de);
    computeCauchyStress();
    if (!elastoplastic::allFinite(trial.stress.v)) {
        // A stress that is not a number fails the update; the trial state
        // goes back to the committed one.
        std::cerr << "Faria_Oliver_Cervera_Concrete_3D_Model material " << getTag() << ": the stress is not a number"
                  << std::endl;
        revertToLastCommit();
        return -1;
    }
    publish();
    return 0;
}

// Only here does the plastic strain of a trial enter the history; clearing the increment keeps a
// second commit without a new trial from adding it twice.
void ConcreteDamageModel::afterCommit() {
    committed.plastic += plasticIncrement;
    trial.plastic = committed.plastic;
    plasticIncrement = Tensor2{};
    publish();
}

// The record carries the effective stress but not the Cauchy stress, which is rebuilt here from it
// and the damage.
void ConcreteDamageModel::afterRevert() {
    plasticIncrement = Tensor2{};
    computeCauchyStress();
    publish();
}

int ConcreteDamageModel::revertToStart() {
    committed = State{};
    committed.tensileRadius = r0t;
    committed.compressiveRadius = r0c;
    trial = committed;
    plasticIncrement = Tensor2{};
    publish();
    return 0;
}

// Built from the constants alone, so the copy starts undamaged and unstrained whatever this
// material has been through; the caller receives a newly allocated object.
NDMaterialLT* ConcreteDamageModel::getCopy() const {
    return new ConcreteDamageModel(getTag(), static_cast<float>(rho), E, nu, beta, K, r0t, r0c, At, Ac, Bc);
}

void ConcreteDamageModel::zeroStrain() {
    // Without this the next commit would still add the last trial's plastic increment.
    plasticIncrement = Tensor2{};
    NDLaw::zeroStrain();
}

void ConcreteDamageModel::setStressTensor(const DTensor2& stress) {
    committed.effective = trial.effective = elastoplastic::toTensor2(stress);
    // computeCauchyStress may raise the radii and damage for the given stress; the copy taken
    // before it puts them back in both states, so imposing a stress leaves the damage history as
    // it was.
    const Damage kept = trial;
    computeCauchyStress();
    static_cast<Damage&>(committed) = static_cast<Damage&>(trial) = kept;
    publish();
}

std::string ConcreteDamageModel::startOutsideSurface(const DTensor2& stress) const {
    const Tensor2 sigma = elastoplastic::toTensor2(stress);
    Tensor2 P, M;
    double l[3];
    SplitStress(sigma, P, M, l);
    const float tauPlus = static_cast<float>(std::sqrt(contract(P, complianceTimes(P))));
    const float tauMinus = GetEquivStressCompress(l, K);
    // Round-off of a stress on the surface (1e-6 of the radius) is no start
    // beyond it; a criterion that is not a number is left to the update.
    const auto beyond = [](float tau, float r) { return tau > r && double(tau) - double(r) > 1e-6 * double(r); };
    // For a radius of 100 the excess must pass 1e-4: 100.00005 is accepted, 100.001 is reported.
    const bool tension = beyond(tauPlus, trial.tensileRadius);
    const bool compression = beyond(tauMinus, trial.compressiveRadius);
    if (!tension && !compression) return {};
    std::ostringstream text;
    text << "its surfaces are those of damage, which bound its elastic states";
    if (tension)
        text << "; the tensile criterion tau+ = sqrt(P+ : C^-1 : P+) of the stress's positive part P+ is " << tauPlus
             << " sqrt(Pa) there, beyond the tensile damage radius r+ = " << trial.tensileRadius << " sqrt(Pa)";
    if (compression)
        text << "; the compressive criterion tau- = sqrt(sqrt(3) (K |s_oct| + |t_oct|)) of its negative part is "
             << tauMinus << " sqrt(Pa) there, beyond the compressive damage radius r- = " << trial.compressiveRadius
             << " sqrt(Pa)";
    return text.str();
}

InternalVariableView ConcreteDamageModel::internalVariable(int index) const {
    return index == 0 ? InternalVariableView{"effective_stress", 9, trial.effective.v} : InternalVariableView{};
}

void ConcreteDamageModel::Print(std::ostream&, int) {}

void ConcreteDamageModel::record(RecordIO& r) {
    // The constants and damage scalars are single precision: they travel as
    // doubles and come back rounded to floats.
    const auto single = [](float& x) {
        return RecordIO::computed([&x] { return double(x); }, [&x](double d) { x = static_cast<float>(d); });
    };
    // rho travels through a float copy and is written back only after a successful receive, so a
    // failed one leaves it alone.
    float density = static_cast<float>(rho);
    // One list serves both directions, so its order is the record's layout. Trial values and
    // plasticIncrement are not in it.
    r.doubles(Wrap::no, r.tag(*this), single(density), single(E), single(nu), single(beta), single(K), single(r0t),
              single(r0c), single(At), single(Ac), single(Bc), single(committed.tensile), single(committed.compressive),
              single(committed.tensileRadius), single(committed.compressiveRadius),
              single(committed.compressiveIncrement), committed.effective.v, committed.strain.v, committed.plastic.v);
    if (r.receiving() && r.ok()) rho = density;
}

void ConcreteDamageModel::afterReceive() {
    // The elastic factors come first: recomputing the stress needs them and the record does not
    // hold them.
    elasticTensors();
    revertToLastCommit();
}
