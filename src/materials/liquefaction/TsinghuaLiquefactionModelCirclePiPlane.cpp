/*
 * Integrates one strain increment, compression positive, in equal sub-steps and returns the
 * stress, plastic strain and trial history. Each sub-step starts with an elastic predictor, then
 * maps the stress ratio r = s / p onto a memory circle of radius etaM, in the direction from a
 * projection centre r0 to r. The sign of the loading index decides between an elastic sub-step, a
 * move of the centre, and a plastic multiplier found by iteration. Trials start from the committed
 * VHIST and write hist, which commitState copies back; lastK and lastG carry the last moduli to
 * the commit's tangent.
 */
#include "materials/liquefaction/TsinghuaLiquefactionModelCirclePiPlane.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "domain/ClassRegistry.h"

using tsinghua::Vec6;
using Model = TsinghuaLiquefactionModelCirclePiPlane;
using namespace tsinghua;

VESK_REGISTER(NDMaterialLT, TsinghuaLiquefactionModelCirclePiPlane, 41);

namespace {
constexpr int kMaxSubSteps = 500;

// History entries.
enum { H_ETAM = 1, H_R0 = 2, H_EIR = 8, H_EGEN = 9, H_EREM = 10, H_MPC = 11, H_MDC = 12, H_EREL = 13, H_GP = 15 };

double meanOf(const Vec6& S) { return (S[0] + S[1] + S[2]) / 3.0; }
Vec6 deviator(const Vec6& S, double p) {
    Vec6 s = S;
    for (int i = 0; i < 3; ++i) s[i] -= p;
    return s;
}
// The stress increment of the deviatoric strain e (engineering shear).
Vec6 shearStress(double G, const Vec6& e) {
    // Normal entries take 2G but shear entries take G, because an engineering shear strain is
    // already twice the tensor component.
    return Vec6{{2 * G * e[0], 2 * G * e[1], 2 * G * e[2], G * e[3], G * e[4], G * e[5]}};
}
bool finite(const Vec6& v) {
    for (double x : v.v)
        if (!std::isfinite(x)) return false;
    return true;
}
}  // namespace

// ---------------------------------------------------------------- helpers
double Model::GET_Q(const Vec6& a) {
    // Only differences of normal entries enter, so a full stress and its deviator give the same q.
    // A uniaxial (3, 0, 0) gives 0.7071 sqrt(9 + 9) = 3.
    return 0.7071067811865476 * std::sqrt(6.0 * (a[3] * a[3] + a[4] * a[4] + a[5] * a[5]) +
                                          (a[1] - a[2]) * (a[1] - a[2]) + (a[0] - a[1]) * (a[0] - a[1]) +
                                          (a[2] - a[0]) * (a[2] - a[0]));
}

double Model::GET_GAMA(const Vec6& e) {
    // The factor 0.5 belongs to engineering shear: two tensor entries of half the size contribute
    // 2 (g / 2)^2 = 0.5 g^2.
    return std::sqrt((e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + 0.5 * (e[3] * e[3] + e[4] * e[4] + e[5] * e[5])) *
                     0.6666666666666666);
}

double Model::SDIST(const Vec6& a, const Vec6& b) {
    double n = 0.0, s = 0.0;
    for (int i = 0; i < 3; ++i) n += (a[i] - b[i]) * (a[i] - b[i]);
    for (int i = 3; i < 6; ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(1.5 * (n + 2.0 * s));
}

Vec6 Model::GET_DQS(const Vec6& rbar) {
    const double L = std::sqrt(1.5 * A_DOTM(rbar, rbar));
    return (1.5 / L) * rbar;
}

Vec6 Model::GET_PROJ(const Vec6& a, const Vec6& b, double R) {
    const Vec6 d = a - b;
    const double L = std::sqrt(A_DOTM(d, d));
    // The result is parallel to a - b and has the measure GET_Q equal to R, since 0.8165 is
    // sqrt(2/3). It is measured from the origin, not from b. Coinciding points would divide by
    // zero, so compute_stress checks their distance first.
    return (R * 0.816496580927726 / L) * d;
}

// ---------------------------------------------------------------- life cycle
Model::TsinghuaLiquefactionModelCirclePiPlane(int tag, const std::vector<double>& constants,
                                              const double& initial_confinement, double rho)
    : TsinghuaLiquefactionBase(tag, classTag, constants, initial_confinement, rho) {
    // Called here because a virtual call in the base constructor would not reach this class's
    // clearHistory and startHistory.
    revertToStart();
}

Model::TsinghuaLiquefactionModelCirclePiPlane() : TsinghuaLiquefactionBase(classTag) {}

void Model::startHistory() {
    // The history starts at zero (clearHistory); the elastic tangent of the
    // confinement.
    elasticTangentAt(confinement);
}

void Model::clearHistory() {
    std::fill(std::begin(VHIST), std::end(VHIST), 0.0);
    std::fill(std::begin(hist), std::end(hist), 0.0);
    // Zero moduli tell commitState that no integration has supplied any, so it falls back on the
    // committed mean stress.
    lastK = lastG = 0.0;
}

void Model::elasticTangentAt(double p) {
    const ElasticLaw elastic = law();
    const double x = p / c[PA];
    isotropicTangent(elastic.K(x), elastic.G(x), tangent);
}

void Model::received() {
    resetTrials();
    std::copy(std::begin(VHIST), std::end(VHIST), std::begin(hist));
    hist[0] = 0.0;
    lastK = lastG = 0.0;
    trialFromCommitted();
    elasticTangentAt(elastoplastic::trace(commitStress) * 0.3333333333333333);
}

int Model::commitState() {
    resetTrials();
    commitTensors();
    // Entry 14 is left out here and in the revert; the integration does not assign it separately
    // either, so it only carries the committed value.
    for (int i = 0; i < kHistory; ++i)
        if (i != 14) VHIST[i] = hist[i];
    // Without an integration since the state was made, the moduli of the
    // committed mean stress.
    if (lastK > 0.0 && lastG > 0.0)
        isotropicTangent(lastK, lastG, tangent);
    else
        elasticTangentAt(std::fmax(elastoplastic::trace(commitStress) / 3.0, c[PMIN]));
    return 0;
}

int Model::revertToLastCommit() {
    resetTrials();
    trialFromCommitted();
    for (int i = 0; i < kHistory; ++i)
        if (i != 11 && i != 12 && i != 14) hist[i] = VHIST[i];
    hist[0] = 0.0;
    return 0;
}

int Model::update_elastoplastic_stiffness(double (&D)[6][6], double H, const double (&a)[6], const double (&b)[6]) {
    // The denominator must be formed before subtractPlasticPart changes D in place. On failure
    // both D and the tangent are left untouched.
    const double den = loadingProduct(D, a, b) + H;
    if (den == 0.0 || !std::isfinite(den)) return -1;
    subtractPlasticPart(D, a, b, den);
    matrixToTensor(D, tangent);
    return 0;
}

NDMaterialLT* Model::getCopy() const {
    return new Model(getTag(), std::vector<double>(c.begin(), c.end()), confinement, rho);
}

InternalVariableView Model::internalVariable(int index) const {
    // The view shows the trial history hist, although its label is VHIST.
    return index == 0 ? InternalVariableView{"VHIST", kHistory, hist} : InternalVariableView{};
}

// ---------------------------------------------------------------- integration
int Model::integrate(const Tensor2& de) {
    // The elements' tensor shear strains become the engineering strains of
    // the integration (shear stress increment = G times the entry).
    Vec6 e = toSix(de);
    for (int i = 3; i < 6; ++i) e[i] *= 2.0;
    if (elastoplastic::maxAbs(de) < 2.220446049250313e-16) {
        // No strain: the trial state is the committed one.
        revertToLastCommit();
        return 0;
    }
    Vec6 S = toSix(startingStress());
    Vec6 dep;
    if (compute_stress(e, S, dep) != 0) {
        revertToLastCommit();
        return -1;
    }
    // The plastic strain is kept as a tensor (tensor shear components).
    for (int i = 3; i < 6; ++i) dep[i] *= 0.5;
    submitResult(fromSix(S), de, fromSix(dep));
    return 0;
}

// S enters as the starting stress and leaves as the final one; plasticStrain comes back with
// engineering shear, which integrate halves. After -1 S may hold the result of a partial
// integration and must be dropped.
int Model::compute_stress(const Vec6& de, Vec6& S, Vec6& plasticStrain) {
    const ElasticLaw elastic = law();
    const double Mpc = c[C_MPC], Mdc = c[C_MDC], PAc = c[PA];
    // Restarting from the committed history keeps repeated trials of one step from adding up.
    std::copy(std::begin(VHIST), std::end(VHIST), std::begin(hist));
    hist[0] = 0.0;
    double etaM = hist[H_ETAM];
    Vec6 r0{{hist[2], hist[3], hist[4], hist[5], hist[6], hist[7]}};
    double eIr = hist[H_EIR], eGen = hist[H_EGEN], eRem = hist[H_EREM], eRel = hist[H_EREL], gP = hist[H_GP];
    Vec6 depSum;

    // Sub-step count from a whole-step elastic estimate.
    double p = meanOf(S);
    Vec6 s = deviator(S, p);
    Vec6 r = (1.0 / p) * s;
    const double dev = de[0] + de[1] + de[2];
    Vec6 e = de;
    for (int i = 0; i < 3; ++i) e[i] -= dev / 3.0;
    double p1 = elastic.pressure(p, dev + eRem, 0.0).p;
    {
        const double pm = ((p1 + p) / PAc) * 0.5;
        const double G = PAc * c[C_G0] * std::pow(pm, c[C_EXPN]);
        const Vec6 rt = (1.0 / p1) * (s + shearStress(G, e));
        // One sub-step is asked per 0.01 of stress ratio and per 0.001 of shear strain, whichever
        // needs more. A ratio change of 0.025 with a strain of 0.0012 gives 2.5 and 1.2, hence 3
        // sub-steps.
        const double k1 = std::fabs((GET_Q(rt) - GET_Q(r)) / 0.01);
        const double k2 = GET_GAMA(e) / 0.001;
        // A count that is not finite or too large for an int takes the cap.
        const double k = std::max(k1, k2);
        subSteps = std::isfinite(k) && k < kMaxSubSteps ? static_cast<int>(k) + 1 : kMaxSubSteps;
        subSteps = stepSubStepCount(std::min(subSteps, kMaxSubSteps));
    }
    const int N = subSteps;
    const double devSub = dev / N;
    e = (1.0 / N) * e;
    const double gammaSub = GET_GAMA(e);

    double K = 0.0, G = 0.0;
    for (int step = 0; step < N; ++step) {
        p = meanOf(S);
        s = deviator(S, p);
        r = (1.0 / p) * s;
        const double eta = GET_Q(r);
        hist[H_MPC] = Mpc;
        hist[H_MDC] = Mdc;
        // Elastic predictor.
        const PressureStep predicted = elastic.pressure(p, devSub + eRem, p1);
        p1 = predicted.p;
        double used = predicted.strainUsed;
        const double pm = ((p1 + p) / PAc) * 0.5;
        const double b = std::pow(pm, c[C_EXPN]);
        G = b * (PAc * c[C_G0]);
        K = b * (PAc * elastic.K0());
        Vec6 ds = shearStress(G, e);
        Vec6 dr = (1.0 / p1) * (s + ds) - r;
        // Memory surface.
        etaM = std::min(std::max(etaM, eta), Mpc);

        bool plastic = false;
        Vec6 u;
        const double d = SDIST(r0, r);
        Vec6 rbar;
        // When r coincides with the centre there is no direction to project along, and the
        // sub-step stays elastic.
        if (d >= 1e-8) {
            rbar = GET_PROJ(r, r0, etaM);
            u = GET_DQS(rbar);
            const double L = A_DOTM(u, dr);
            if (L < -1e-8) {
                // A load reversal: the projection centre moves to r.
                r0 = r;
                // The strain gathered in eGen becomes the amount that later loading releases
                // through Drel. This sub-step itself remains elastic.
                std::swap(eRel, eGen);
                gP = 0.0;
            } else if (std::fabs(L) >= 1e-8) {
                plastic = true;
            }
        }

        if (!plastic) {
            // Strain beyond the floor is carried on. If -0.002 is asked and -0.0015 reaches PMIN,
            // -0.0005 remains; a following +0.0003 leaves -0.0002, so the pressure stays at PMIN
            // until the debt is repaid.
            eRem = (devSub + eRem) - used;
        } else {
            Vec6 m = u;
            for (int i = 3; i < 6; ++i) m[i] *= 2.0;
            const double dbar = SDIST(r0, rbar);
            // Just after a reversal d is small and the response stiff; it softens as r nears rbar.
            // With Mpc = 1.5 and etaM = 1, dbar = 2 d gives 2, and dbar = d gives 0.5.
            const double ratio = (Mpc / etaM) * dbar / d - 1.0;
            double H = std::max(1e-8, ratio * (c[C_H] * G));
            // Dilatancy of the sub-step.
            const double sgn = A_DOTM(r, dr) < 0.0 ? -1.0 : 1.0;
            // Dgen acts only while the ratio grows beyond Mdc. With Mdc = 0.5 and eta = 0.8,
            // loading gives -0.3 and unloading 1.3, which is cut to zero.
            const double tGen = Mdc - eta * sgn;
            const double Dgen = tGen < 0.0 ? c[C_DRE1] * tGen : 0.0;
            if (eRel > 0.0) eRel = 0.0;
            // Above eta = 0.001 the cap holds Drel K eta to half of 3G + H, limiting how far
            // release can reduce the multiplier's denominator.
            const double cap = eta > 0.001 ? (((3.0 * G + H) / K) / eta) * 0.5 : 200.0;
            const double Drel = std::min(cap, std::fabs(eRel * c[C_DRE2]) * Mpc);
            double Dir = 0.0;
            if (c[C_GAMAR] > 0.0) {
                // This part fades as eIr approaches C_ALFA and as gP grows: eIr at half of C_ALFA
                // gives f = 0.25, and gP = C_GAMAR divides by 4.
                const double f = c[C_ALFA] > eIr ? (1.0 - eIr / c[C_ALFA]) * (1.0 - eIr / c[C_ALFA]) : 0.0;
                const double decay = 1.0 + gP / c[C_GAMAR];
                Dir = f * c[C_DIR] / (decay * decay);
            }
            const double D = (Dgen + Dir) + Drel;
            const double rm = dot(r, m);
            // Plastic multiplier.
            double lambda = 0.0;
            double aGen = 0.0, aIr = 0.0, aRel = 0.0;
            Vec6 dep;
            const auto unbracketed = [&](double l, double f) {
                const double den = (3.0 * G + H) - (D * K) * rm;
                return den > 0.0 ? l + (f / den) * p1 : gammaSub;
            };
            // Each evaluation overwrites p1, used, the moduli, ds, dr and dep, and the search ends
            // on the accepted lambda, so the updates below use matching values. Volumetric strains
            // count lambda only up to gammaSub, while dep takes all of it.
            const auto residual = [&](double l) {
                const double lv = std::min(l, gammaSub);
                aGen = lv * Dgen;
                aIr = lv * Dir;
                aRel = lv * Drel;
                const PressureStep ps = elastic.pressure(p, devSub + eRem - aGen - aIr - aRel, p1);
                p1 = ps.p;
                used = ps.strainUsed;
                const double x = p1 / PAc;
                const double b = std::pow(x, c[C_EXPN]);
                G = b * (PAc * c[C_G0]);
                K = b * (PAc * elastic.K0());
                H = std::max(1e-8, ratio * (G * c[C_H]));
                dep = l * m;
                for (int i = 0; i < 6; ++i) ds[i] = (i < 3 ? 2.0 * G : G) * (e[i] - dep[i]);
                dr = (1.0 / p1) * (s + ds) - r;
                return dot(dr, m) - (H / p1) * l;
            };
            if (!findMultiplier(dot(dr, m), unbracketed, residual, lambda)) return -1;
            eRem = ((((devSub + eRem) - aIr) - aGen) - used) - aRel;
            eIr += aIr;
            eGen += aGen;
            // eRel is negative or zero and aRel works against it: -0.001 plus 0.0004 leaves
            // -0.0006. An overshoot above zero is cut at the next plastic sub-step.
            eRel += aRel;
            gP += lambda;
            depSum += dep;
        }
        s += ds;
        // Stress-ratio cap.
        const double eta1 = GET_Q(s) / p1;
        // Only the deviator shrinks; the pressure stays. A ratio of 1.6 against Mpc = 1.5 is
        // scaled by 0.9375.
        if (eta1 > Mpc) s = (Mpc / eta1) * s;
        S = Vec6{{p1 + s[0], p1 + s[1], p1 + s[2], s[3], s[4], s[5]}};
        if (!finite(S)) return -1;
    }
    // Reached only when all sub-steps succeed. After a plastic sub-step these are moduli at its
    // end pressure, after an elastic one at the average of its start and end pressures.
    lastK = K;
    lastG = G;
    hist[H_ETAM] = etaM;
    for (int i = 0; i < 6; ++i) hist[H_R0 + i] = r0[i];
    hist[H_EIR] = eIr;
    hist[H_EGEN] = eGen;
    hist[H_EREM] = eRem;
    hist[H_EREL] = eRel;
    hist[H_GP] = gP;
    plasticStrain = depSum;
    return 0;
}
