/*
 * Turns a strain increment into a new stress for a sand model written in the stress ratio r = s /
 * p, and builds the stiffness used at a commit or revert. integrate() starts from the committed
 * state and hands the work to StressIntegration(), which walks through equal sub-steps: an elastic
 * predictor, a projection of the current ratio onto the memory surface, and a plastic multiplier
 * if the sub-step loads. The terms of that pass stay in solutionVar, from which buildTangent()
 * takes its plastic correction. state and solutionVar hold trial values, and commitState() copies
 * them to committedState and committedSolution.
 */
#include "materials/liquefaction/TsinghuaLiquefactionModelNonCirclePiPlane.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "domain/ClassRegistry.h"

using tsinghua::Vec6;
using Model = TsinghuaLiquefactionModelNonCirclePiPlane;
using namespace tsinghua;

VESK_REGISTER(NDMaterialLT, TsinghuaLiquefactionModelNonCirclePiPlane, 42);

namespace {
constexpr int kMaxSubSteps = 500;
// Bounds of the projection search: doublings of the ray parameter, and
// secant steps.
constexpr int kMaxDoublings = 60;
constexpr int kMaxSecantSteps = 100;
constexpr double kPiOver3 = 1.047197551;
constexpr double kSqrt1p5 = 1.224744871391589;

double J2(const Vec6& a) { return 0.5 * contract(a, a); }
double qOf(const Vec6& a) { return std::sqrt(3.0 * J2(a)); }
double det(const Vec6& a) {
    return a[0] * a[1] * a[2] + 2.0 * a[3] * a[4] * a[5] - a[0] * a[4] * a[4] - a[1] * a[5] * a[5] -
           a[2] * a[3] * a[3];
}
void makeDeviatoric(Vec6& a) {
    const double m = (a[0] + a[1] + a[2]) / 3.0;
    for (int i = 0; i < 3; ++i) a[i] -= m;
}
// The floor takes over once etaM passes about 1.615; etaM = 1.2 gives c = 3 / 4.2 = 0.714. For
// etaM >= 0, c stays within 0.65 to 1, so x = 2.5 - 2.5 c stays within 0 to 0.875 and asin(x s) is
// defined for |s| <= 1.
double sectionParameter(double etaM) { return std::max(0.65, 3.0 / (etaM + 3.0)); }

// The section function at one section parameter c, with its denominator
// (which depends on c only) formed once.
struct Section {
    double x, den;
    explicit Section(double c) : x(2.5 - 2.5 * c), den(std::sin(kPiOver3 - std::asin(x) * 0.3333333333333)) {}
    // Numerator and denominator share the same rounded constants, so g(1) is exactly 1. At c = 1,
    // x is 0 and g is 1 for any s: the section is a circle.
    double g(double s) const { return std::sin(kPiOver3 - std::asin(x * s) * 0.3333333333333) / den; }
    // eta = g q of a stress ratio.
    double eta(const Vec6& r) const { return g(Model::sin3theta(r)) * qOf(r); }
};
bool finite(const Vec6& v) {
    for (double x : v.v)
        if (!std::isfinite(x)) return false;
    return true;
}
}  // namespace

// ---------------------------------------------------------------- Lode angle
double Model::sin3theta(const Vec6& a) {
    // Ranges from -1 to 1. With compression positive, the deviator (2, -1, -1) has q = 3 and det =
    // 2, so the result is 13.5 * 2 / 27 = 1; its negative gives -1. Near the axis the angle is
    // undefined and 0 is returned.
    const double j2 = J2(a);
    if (!(j2 > 1e-10)) return 0.0;
    const double q = std::sqrt(3.0 * j2);
    return 13.5 * det(a) / (q * q * q);
}

double Model::gthetaInterpolation(double s, double c) { return Section(c).g(s); }

// Quotient rule on 13.5 det / q^3: C is the cofactor matrix, the derivative of det, and the second
// term carries dq/da = 1.5 a / q. Both are made deviatoric because a may only vary within the
// deviatoric plane.
Vec6 Model::DeviatorGetSin3thetaDerivative(const Vec6& a) {
    const double q = std::sqrt((a[0] * a[0] + a[1] * a[1] + a[2] * a[2] +
                                2.0 * (a[3] * a[3] + a[4] * a[4] + a[5] * a[5])) *
                               0.5 * 3.0);
    if (!(q > 1e-10)) return Vec6{};
    Vec6 C{{a[1] * a[2] - a[4] * a[4], a[2] * a[0] - a[5] * a[5], a[0] * a[1] - a[3] * a[3],
            a[4] * a[5] - a[2] * a[3], a[5] * a[3] - a[0] * a[4], a[3] * a[4] - a[1] * a[5]}};
    makeDeviatoric(C);
    const double q3 = q * q * q;
    Vec6 u = (13.5 / q3) * C - ((1.5 / q) * (40.5 * det(a) / (q3 * q))) * a;
    makeDeviatoric(u);
    return u;
}

Vec6 Model::getDerivativeOfGthetaToStressRatio(double c, double V, double s, const Vec6& a) {
    // V serves only as a guard: at a vanishing ratio the Lode angle has no direction, so the
    // derivative is taken as zero.
    if (V < 1e-10) return Vec6{};
    const double x = 2.5 - 2.5 * c;
    // Chain rule through asin(x s). The root cannot vanish while x is at most 0.875. The sign is
    // negative: g falls towards 1 as s rises to triaxial compression.
    const double dgds = -x * std::cos(kPiOver3 - std::asin(x * s) * 0.3333333333333) /
                        (3.0 * std::sqrt(1.0 - x * x * s * s) * std::sin(kPiOver3 - std::asin(x) * 0.33333333333));
    return dgds * DeviatorGetSin3thetaDerivative(a);
}

// Searches t >= 0 on r + t (r - r0), where t = 0 is the current ratio itself. r must differ from
// r0, since otherwise the ray has no direction; the integration checks that distance before it
// calls.
bool Model::GetProjectPoint(double c, double M, const Vec6& r, const Vec6& r0, Vec6& proj, Vec6& normal) {
    const Section section(c);
    const Vec6 d = r - r0;
    Vec6 point = r;
    double s3 = sin3theta(r);
    double g = section.g(s3);
    double V = g * qOf(r);
    const double F0 = V - M;
    // Each call leaves point, s3 and g at the t just tried, and the code after the search reads
    // them. The accepted t must therefore be the last one evaluated.
    auto evaluate = [&](double t) {
        point = r + t * d;
        s3 = sin3theta(point);
        g = section.g(s3);
        return g * qOf(point) - M;
    };
    if (std::fabs(F0) >= 1e-10) {
        double tHi = 1.0;
        double F = evaluate(tHi);
        V = F + M;
        double FHi = F;
        // Doubles t until the point is on or beyond the surface, which gives the secant steps an
        // upper end of the bracket.
        for (int k = 0; FHi < 0.0; ++k) {
            if (k == kMaxDoublings) return false;
            tHi *= 2.0;
            FHi = evaluate(tHi);
        }
        if (std::fabs(FHi) > 1e-10) {
            double tLo = 0.0, FLo = F0;
            for (int k = 0;; ++k) {
                if (k == kMaxSecantSteps || !std::isfinite(FHi - FLo)) return false;
                // Straight line between the bracket ends: with t from 0 to 1 and values -0.3 and
                // 0.1, the next t is 1 - 0.1 / 0.4 = 0.75. The end with the same sign is then
                // replaced, so the root stays enclosed.
                const double t = tHi - (tHi - tLo) * FHi / (FHi - FLo);
                F = evaluate(t);
                V = F + M;
                if (F > 0.0) {
                    tHi = t;
                    FHi = F;
                } else {
                    tLo = t;
                    FLo = F;
                }
                // Written as a negation so that a NaN also ends the loop; it then reaches the
                // normal, and the finite() test at the end returns false.
                if (!(std::fabs(F) > 1e-10)) break;
            }
        }
    }
    proj = point;
    const double qp = qOf(proj);
    const Vec6 dq = qp > 1e-10 ? (1.5 / qp) * proj : Vec6{};
    normal = g * dq + V * getDerivativeOfGthetaToStressRatio(c, V, s3, proj);
    return finite(normal);
}

// ---------------------------------------------------------------- life cycle
Model::TsinghuaLiquefactionModelNonCirclePiPlane(int tag, const std::vector<double>& constants,
                                                 const double& initial_confinement, double rho)
    : TsinghuaLiquefactionBase(tag, classTag, constants, initial_confinement, rho) {
    // Called from this body because a virtual call made here reaches this class's overrides, while
    // one made in the base constructor would not.
    revertToStart();
}

Model::TsinghuaLiquefactionModelNonCirclePiPlane() : TsinghuaLiquefactionBase(classTag) {}

void Model::startHistory() {
    // An isotropic stress: eta = 0 and the distance-ratio factor 1.
    std::fill(std::begin(state), std::end(state), 0.0);
    state[12] = 1.0;
    std::copy(std::begin(state), std::end(state), std::begin(committedState));
    const ElasticLaw elastic = law();
    // The floor at PMIN keeps the starting moduli off zero when the confinement is small or zero.
    const double x = std::max(confinement, c[PMIN]) / c[PA];
    solutionVar[0] = elastic.K(x);
    solutionVar[1] = elastic.G(x);
    // The same 100 G that a sub-step without plastic loading reports as its plastic modulus.
    solutionVar[2] = 100.0 * solutionVar[1];
    std::copy(std::begin(solutionVar), std::end(solutionVar), std::begin(committedSolution));
    buildTangent(false);
}

void Model::clearHistory() {
    std::fill(std::begin(state), std::end(state), 0.0);
    std::fill(std::begin(solutionVar), std::end(solutionVar), 0.0);
    std::fill(std::begin(committedSolution), std::end(committedSolution), 0.0);
}

// buildTangent() reads trialStress and solutionVar, so both have to be in place before the last
// line.
void Model::received() {
    resetTrials();
    std::copy(std::begin(committedState), std::end(committedState), std::begin(state));
    trialFromCommitted();
    // With the committed step's terms the tangent is the one its commit
    // built; a record without them gives the elastic one.
    if (!tangentTermsRecorded) std::fill(std::begin(committedSolution), std::end(committedSolution), 0.0);
    std::copy(std::begin(committedSolution), std::end(committedSolution), std::begin(solutionVar));
    buildTangent(tangentTermsRecorded);
}

int Model::commitState() {
    resetTrials();
    commitTensors();
    std::copy(std::begin(state), std::end(state), std::begin(committedState));
    std::copy(std::begin(solutionVar), std::end(solutionVar), std::begin(committedSolution));
    // Must follow the integration being committed: the plastic correction uses the solutionVar it
    // left and the trial stress it reached.
    buildTangent(true);
    return 0;
}

int Model::revertToLastCommit() {
    resetTrials();
    trialFromCommitted();
    std::copy(std::begin(committedState), std::end(committedState), std::begin(state));
    buildTangent(true);
    return 0;
}

NDMaterialLT* Model::getCopy() const {
    // Only the constants, the confinement and the density go over, so the new object begins at its
    // starting state, without this one's history.
    return new Model(getTag(), std::vector<double>(c.begin(), c.end()), confinement, rho);
}

double Model::boundedStressRatio(const Vec6& r) const {
    const double q = qOf(r);
    // Takes the section that a memory surface of size q would have, not the one of the stored
    // eta_m.
    return gthetaInterpolation(sin3theta(r), sectionParameter(q)) * q;
}

void Model::takeStress(const Tensor2& stress) {
    // The base goes first because the ratio below is formed from commitStress.
    TsinghuaLiquefactionBase::takeStress(stress);
    // The memory ratio of the imposed stress.
    const Vec6 S = toSix(commitStress);
    const double p = (S[0] + S[1] + S[2]) / 3.0;
    // Without a positive mean stress the ratio s / p has no meaning, and the memory ratio stays as
    // it was.
    if (p > 0.0) {
        Vec6 r = S;
        for (int i = 0; i < 3; ++i) r[i] -= p;
        r = (1.0 / p) * r;
        const double q = qOf(r);
        committedState[0] = std::min(c[C_MPC], gthetaInterpolation(sin3theta(r), sectionParameter(q)) * q);
        state[0] = committedState[0];
    }
}

InternalVariableView Model::internalVariable(int index) const {
    return index == 0 ? InternalVariableView{"state", kState, state} : InternalVariableView{};
}

void Model::buildTangent(bool plastic) {
    const ElasticLaw elastic = law();
    // A mean stress at or below the floor takes the moduli of PMIN, so the
    // tangent is never singular.
    const double p = std::max(elastoplastic::trace(trialStress) / 3.0, c[PMIN]);
    const double G = elastic.G(p / c[PA]), K = elastic.K(p / c[PA]);
    double D[6][6] = {};
    for (int i = 0; i < 3; ++i) {
        // Isotropic elasticity: K - 2G/3 off the diagonal, K + 4G/3 on it. The shear entries are
        // G, not 2G, because the strains are engineering shears.
        for (int j = 0; j < 3; ++j) D[i][j] = K - 2.0 * G / 3.0;
        D[i][i] = K + 4.0 * G / 3.0;
        D[i + 3][i + 3] = G;
    }
    if (plastic) {
        // The loading and flow vectors of the integration (xx, yy, zz, xy,
        // yz, xz) in the matrix order xx, yy, zz, yz, xz, xy.
        static constexpr int from[6] = {0, 1, 2, 4, 5, 3};
        // The map moves shear entries only: row 3 (yz) takes solutionVar[7] for L and
        // solutionVar[13] for M.
        double L[6], M[6];
        for (int i = 0; i < 6; ++i) {
            L[i] = solutionVar[3 + from[i]];
            M[i] = solutionVar[9 + from[i]];
        }
        const double a = loadingProduct(D, L, M);
        const double den = a + solutionVar[2];
        // d sigma = D (d eps - M dlambda), dlambda = L . D d eps / den: the
        // stress row takes D M, the strain column L D. Without a loading
        // step (L and M zero), or where L . D M is not positive (a denominator
        // that can vanish), the elastic matrix stays.
        if (a > 0.0 && den > 0.0 && std::isfinite(den)) subtractPlasticPart(D, L, M, den);
    }
    matrixToTensor(D, tangent);
}

// ---------------------------------------------------------------- integration
int Model::integrate(const Tensor2& de) {
    // Each trial restarts from the committed state, so repeated trials of one step do not
    // accumulate history.
    std::copy(std::begin(committedState), std::end(committedState), std::begin(state));
    Vec6 S = toSix(startingStress());
    Vec6 dep;
    // StressIntegration() changes state as it goes, so a failure has to put it back. It writes
    // solutionVar only after the last sub-step, which leaves the earlier terms intact here.
    if (StressIntegration(toSix(de), S, dep) != 0) {
        std::copy(std::begin(committedState), std::end(committedState), std::begin(state));
        return -1;
    }
    submitResult(fromSix(S), de, fromSix(dep));
    return 0;
}

int Model::StressIntegration(const Vec6& dEps, Vec6& sigma, Vec6& plasticStrain) {
    const ElasticLaw elastic = law();
    const double Mpc = c[C_MPC], Mdc = c[C_MDC], PAc = c[PA], n = c[C_EXPN];
    const double K0 = elastic.K0();
    double etaM = state[0];
    Vec6 r0{{state[1], state[2], state[3], state[4], state[5], state[6]}};
    // The section shape is fixed by the memory ratio on entry and kept for the whole increment,
    // even though etaM may grow from one sub-step to the next.
    const double cs = sectionParameter(etaM);
    const Section section(cs);

    double p = (sigma[0] + sigma[1] + sigma[2]) / 3.0;
    Vec6 s = sigma;
    for (int i = 0; i < 3; ++i) s[i] -= p;
    // The mean stress on entry must not be zero.
    Vec6 r = (1.0 / p) * s;
    double eta = section.eta(r);
    etaM = std::min(std::max(etaM, eta), Mpc);

    const double dev = dEps[0] + dEps[1] + dEps[2];
    Vec6 De = dEps;
    for (int i = 0; i < 3; ++i) De[i] -= dev / 3.0;
    const double Deq = std::sqrt(2.0 / 3.0 * contract(De, De));

    // Sub-step count from a whole-step elastic estimate.
    {
        // state[10] is volumetric strain still owed from a time at the PMIN floor, so it is added
        // to the new strain before the pressure is computed.
        const double pt = elastic.pressure(p, state[10] + dev, p).p;
        const double Gt = PAc * c[C_G0] * std::pow((pt + p) / (2.0 * PAc), n);
        const Vec6 rt = (1.0 / pt) * (s + (2.0 * Gt) * De);
        // The larger of two demands, each at least 1: a shear of 0.0035 asks for 4.5 and a ratio
        // change of 0.02 for 3, which gives 4 after truncation.
        const double count = std::max(std::fabs(Deq / 0.001) + 1.0, std::fabs((section.eta(rt) - eta) / 0.01) + 1.0);
        if (std::isnan(count)) return -1;
        // The comparison comes before the cast, so a huge or infinite count never reaches the
        // conversion to int.
        subSteps = stepSubStepCount(count < kMaxSubSteps ? static_cast<int>(count) : kMaxSubSteps);
    }
    const int N = subSteps;
    const double dev_n = dev / N;
    const Vec6 de = (1.0 / N) * De;
    const double deq = Deq / N;

    // xi, m and D keep the values of the last loading sub-step and stay zero if there was none; G,
    // K, Hp and omega are rewritten in each sub-step.
    Vec6 xi, m, depSum;
    double D = 0.0, omega = 0.0;
    double G = 0.0, K = 0.0, Hp = 0.0;
    for (int step = 0; step < N; ++step) {
        const Vec6 rn = r, sn = s;
        const double pn = p;
        // Elastic predictor.
        const PressureStep predicted = elastic.pressure(pn, state[10] + dev_n, pn);
        const double ptr = predicted.p;
        double used = predicted.strainUsed;
        const double b = std::pow((ptr + pn) / (2.0 * PAc), n);
        G = PAc * c[C_G0] * b;
        K = PAc * K0 * b;
        const Vec6 str = sn + (2.0 * G) * de;
        const Vec6 rtr = (1.0 / ptr) * str;
        const Vec6 dr = rtr - rn;

        bool loading = false;
        Vec6 proj, xiS;
        const Vec6 fromR0 = rn - r0;
        const double delta = std::sqrt(1.5 * contract(fromR0, fromR0));
        double phi = 0.0;
        // With the current ratio at the reversal point there is no ray to project along, and the
        // sub-step is elastic. This is also the case at the very start from an isotropic stress.
        if (delta > 1e-8) {
            if (!GetProjectPoint(cs, etaM, rn, r0, proj, xiS)) return -1;
            phi = contract(xiS, dr);
            // phi tells whether the predicted change of ratio points out of the memory surface.
            // Between -1e-8 and 1e-8 the sub-step is elastic and the reversal point stays.
            if (phi < -1e-8) {
                // Unloading: the reversal point moves to the current ratio.
                r0 = rn;
                state[11] = 0.0;
                // Strain generated since the last reversal becomes strain to release, and what was
                // not yet released goes back to the generated part: -0.0005 and -0.002 in entries
                // 8 and 9 become -0.002 and -0.0005.
                std::swap(state[8], state[9]);
                state[12] = state[13];
            } else if (phi >= 1e-8) {
                loading = true;
            }
        }
        if (!loading) {
            s = str;
            r = rtr;
            p = ptr;
            Hp = 100.0 * G;
            // Keeps the strain the pressure could not take up. If only -4e-5 of -1e-4 is used
            // before the floor, -6e-5 remains, and a following +1e-4 acts as 4e-5.
            state[10] = state[10] + dev_n - used;
        } else {
            xi = xiS;
            Vec6 devProj = proj;
            makeDeviatoric(devProj);
            // Scaled so that m : m = 1.5, which makes the generalized shear sqrt(2/3 m : m) equal
            // to 1. lambda is therefore the generalized plastic shear strain itself and can be
            // compared with deq.
            m = (kSqrt1p5 / std::sqrt(contract(devProj, devProj))) * proj;
            const Vec6 pr0 = proj - r0;
            const double rho = std::sqrt(1.5 * contract(pr0, pr0)) / delta;
            state[13] = rho;
            if (rho < 1.03) state[12] = 1.0;
            // With Mpc = 1.5, etaM = 1.0, rho = 1.2 and a factor of 1 this gives 0.8. At the limit
            // (etaM = Mpc, rho = 1) it reaches 0, and the 1e-8 floor keeps the modulus positive.
            const double hFactor = Mpc / etaM * rho * state[12] - 1.0;
            auto plasticModulus = [&](double shear) { return std::max(1e-8, hFactor * shear * c[C_H]); };
            // Dilatancy.
            const double tau = contract(dr, rn) > 0.0 ? Mdc - eta : Mdc + eta;
            const double D1 = tau < 0.0 ? c[C_DRE1] * tau : 0.0;
            const double HpG = plasticModulus(G);
            double D2 = 0.0;
            // The release has run past zero, so nothing is left; the bound is positive, and the
            // minimum with 0 makes D2 zero.
            if (state[8] > 0.0) {
                state[8] = 0.0;
                D2 = eta > 0.001 ? std::min(0.0, (3.0 * G + HpG) / (2.0 * K * eta)) : 0.0;
            } else {
                const double e2 = (state[8] * c[C_DRE2]) * (state[8] * c[C_DRE2]);
                // The bound holds K D2 eta to half of 3G + Hp, the terms it is set against in the
                // Newton denominator. At tiny eta it would blow up, so a fixed 200 replaces it.
                D2 = eta > 0.001 ? std::min((3.0 * G + HpG) / (2.0 * K * eta), e2) : std::min(200.0, e2);
            }
            const double q0 = qOf(r0);
            const double g0 = section.g(sin3theta(r0));
            // C_GAMAR at or below zero switches the irreversible part off.
            const double decay = 1.0 + state[11] / c[C_GAMAR];
            // Compaction fades as state[7] and state[11] grow: once state[11] equals C_GAMAR,
            // decay is 2 and a quarter remains. A reversal resets state[11] and so restores that
            // factor.
            const double D3 = c[C_GAMAR] > 0.0 ? c[C_DIR] * std::exp(g0 * q0 / Mpc) *
                                                     std::exp(-c[C_ALFA] * state[7]) / (decay * decay)
                                               : 0.0;
            D = D1 + D2 + D3;
            const double beta = contract(xi, rn);
            // Plastic multiplier.
            double lambda = 0.0, pk = ptr, Gk = G, Kk = K, Hk = HpG, lv = 0.0;
            const auto unbracketed = [&](double l, double f) {
                // Slope of the residual times -p: 3G stands for 2G xi : m, which is exact for a
                // circular section, and K D beta is the effect of dilatancy on p. If it is not
                // positive, the whole shear of the sub-step is tried instead.
                const double den = 3.0 * Gk + Hk - Kk * D * beta;
                return den > 0.0 ? l + f * pk / den : deq;
            };
            // Each call overwrites lv, used, s, r, p and the moduli, and the updates after the
            // search use what the last call left.
            const auto residual = [&](double l) {
                // Dilatancy acts on no more plastic shear than the total shear of the sub-step,
                // while the deviator below takes the full l.
                lv = std::min(l, deq);
                const double epsE = state[10] + dev_n - D1 * lv - D2 * lv - D3 * lv;
                const PressureStep ps = elastic.pressure(pn, epsE, pk);
                pk = ps.p;
                used = ps.strainUsed;
                const double b = std::pow(pk / PAc, n);
                Gk = PAc * c[C_G0] * b;
                Kk = PAc * K0 * b;
                Hk = plasticModulus(Gk);
                s = sn + (2.0 * Gk) * (de - l * m);
                r = (1.0 / pk) * s;
                p = pk;
                // Consistency condition: the move of the ratio along xi must equal the hardening
                // Hk l / pk.
                return contract(xi, r - rn) - Hk * l / pk;
            };
            if (!findMultiplier(phi, unbracketed, residual, lambda)) return -1;
            depSum += lambda * m;
            state[7] += D3 * lv;
            state[9] += D1 * lv;
            state[8] += D2 * lv;
            state[11] += lambda;
            // Volumetric balance: total strain less the three dilatancy parts less what the
            // pressure used; the rest is carried on.
            state[10] = state[10] + dev_n - D3 * lv - D1 * lv - D2 * lv - used;
            G = Gk;
            K = Kk;
            Hp = Hk;
        }
        omega = contract(xi, rn);
        // Stress-ratio cap on the deviator.
        eta = section.eta(r);
        if (eta > Mpc) {
            s = (Mpc / eta) * s;
            eta = Mpc;
        }
        // eta is at most Mpc here, so the memory ratio cannot grow past the limit.
        etaM = std::max(etaM, eta);
        if (!finite(s) || !std::isfinite(p)) return -1;
    }

    // etaM and r0 were worked on as local copies and return to state only once every sub-step has
    // succeeded.
    state[0] = etaM;
    for (int i = 0; i < 6; ++i) state[1 + i] = r0[i];
    solutionVar[0] = K;
    solutionVar[1] = G;
    solutionVar[2] = Hp;
    // The loading vector is the derivative of xi : r with respect to the
    // stress, times p: xi - (xi : r) I / 3 (xi is deviatoric, dp = tr / 3).
    for (int i = 0; i < 3; ++i) {
        solutionVar[3 + i] = xi[i] - omega / 3.0;
        // Shear is doubled because a six-entry product counts each shear pair once.
        solutionVar[6 + i] = 2.0 * xi[3 + i];
        // m has no trace, so the trace of the flow vector is D, the volumetric plastic strain per
        // unit of multiplier.
        solutionVar[9 + i] = m[i] + D / 3.0;
        solutionVar[12 + i] = 2.0 * m[3 + i];
    }
    sigma = s;
    for (int i = 0; i < 3; ++i) sigma[i] += p;
    plasticStrain = depSum;
    return 0;
}
