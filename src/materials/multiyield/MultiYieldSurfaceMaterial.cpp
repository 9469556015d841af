#include "materials/multiyield/MultiYieldSurfaceMaterial.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "materials/elastoplastic/ReturnMapping.h"
#include "materials/elastoplastic/StartOutsideSurface.h"
#include "materials/nd/IntegrationPlace.h"
#include "materials/nd/MaterialStatementTypes.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

using elastoplastic::axpy;
using elastoplastic::dev;
using elastoplastic::dot;
using elastoplastic::norm;
using elastoplastic::trace;
using Tensor2 = MultiYieldSurfaceMaterial::Tensor2;

namespace {

// A list of the constructor completed to TNYS + 1 entries: `front` put before
// a list of TNYS values, a longer list cut, a shorter one padded with zeros.
std::vector<double> completed(const std::vector<double>& given, int TNYS, double front) {
    const std::size_t n = static_cast<std::size_t>(std::max(TNYS, 0)) + 1;
    std::vector<double> list;
    list.reserve(n);
    if (given.size() + 1 == n) list.push_back(front);
    for (double x : given)
        if (list.size() < n) list.push_back(x);
    list.resize(n, 0.0);
    return list;
}

bool allFinite(const Tensor2& t) { return elastoplastic::allFinite(t.v); }

}  // namespace

// ------------------------------------------------------------------ set-up
MultiYieldSurfaceMaterial::MultiYieldSurfaceMaterial(int tag, int classTag, double E_, double v_, double rho_,
                                                     int TNYS_, const std::vector<double>& radii,
                                                     const std::vector<double>& hardening,
                                                     const IntegrationSettings& settings)
    : Recorded(tag, classTag, settings), E(E_), v(v_), rho(rho_), TNYS(TNYS_), E0(E_) {
    yield_size = completed(radii, TNYS, radii.empty() ? 0.0 : radii.front());
    hard_para = completed(hardening, TNYS, 0.5 * E / (1.0 + v));
    sizeLevels();
    setModulus(E);
    publishTrial();
}

MultiYieldSurfaceMaterial::MultiYieldSurfaceMaterial(int classTag) : Recorded(0, classTag) { sizeLevels(); }

void MultiYieldSurfaceMaterial::sizeLevels() {
    const std::size_t n = static_cast<std::size_t>(std::max(TNYS, 0)) + 1;
    for (Level* level : {&trial, &committed, &saved}) level->alpha.assign(n, Tensor2{});
}

void MultiYieldSurfaceMaterial::setModulus(double youngsModulus) {
    E = youngsModulus;
    mu = E / (2.0 * (1.0 + v));
    lambda = v * E / ((1.0 - 2.0 * v) * (1.0 + v));
}

void MultiYieldSurfaceMaterial::startState() {
    Level start;
    start.stress = initialStress();
    start.alpha.assign(yield_size.size(), Tensor2{});
    copyLevel(start, committed);
    copyLevel(start, trial);
    copyLevel(start, saved);
    update_modulus(0, committed.stress);
    publishTrial();
}

// Ee : x = lambda tr(x) delta + mu (x + x^T).
Tensor2 MultiYieldSurfaceMaterial::elasticTimes(const Tensor2& x) const {
    Tensor2 r;
    const double volume = lambda * trace(x);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[3 * i + j] = mu * (x[3 * i + j] + x[3 * j + i]);
    r[0] += volume;
    r[4] += volume;
    r[8] += volume;
    return r;
}

void MultiYieldSurfaceMaterial::calc_I1J2J3(const Tensor2& sigma, double& I1, double& J2, double& J3) {
    I1 = trace(sigma);
    const Tensor2 s = dev(sigma);
    J2 = 0.5 * dot(s, s);
    J3 = s[0] * (s[4] * s[8] - s[5] * s[7]) + s[1] * (s[5] * s[6] - s[3] * s[8]) +
         s[2] * (s[3] * s[7] - s[4] * s[6]);
}

void MultiYieldSurfaceMaterial::refuse(const char* why, int N) const {
    std::cerr << materialStatementTypeOf(getTag(), getClassTag(), getClassType()) << " material " << getTag() << ": surface " << N << ": " << why
              << "; the strain increment is not integrated" << integrationPlaceText() << "." << std::endl;
    failed = true;
}

void MultiYieldSurfaceMaterial::publishTrial() {
    elastoplastic::store(trial.stress, stressOut);
    elastoplastic::store(trial.strain, strainOut);
    elastoplastic::store(trial.plasticStrain, plasticStrainOut);
    Tensor4 D;
    for (int i = 0; i < 9; ++i) {
        Tensor2 unit;
        unit[i] = 1.0;
        const Tensor2 column = elasticTimes(unit);
        for (int r = 0; r < 9; ++r) D(r, i) = column[r];
    }
    elastoplastic::store(D, tangentOut);
}

void MultiYieldSurfaceMaterial::copyLevel(const Level& from, Level& to) {
    to.stress = from.stress;
    to.strain = from.strain;
    to.plasticStrain = from.plasticStrain;
    to.nActive = from.nActive;
    if (to.alpha.size() == from.alpha.size())
        std::copy(from.alpha.begin(), from.alpha.end(), to.alpha.begin());
    else
        to.alpha = from.alpha;
}

// ------------------------------------------------------------------ strain entry points
int MultiYieldSurfaceMaterial::setTrialStrain(const DTensor2& strain) {
    DTensor2 increment(3, 3, 0.0);
    for (int i = 0; i < 9; ++i) increment.data()[i] = strain.data()[i] - committed.strain[i];
    return setTrialStrainIncr(increment);
}

int MultiYieldSurfaceMaterial::setTrialStrainIncr(const DTensor2& strainIncrement) {
    const Tensor2 d = elastoplastic::toTensor2(strainIncrement);
    copyLevel(committed, trial);
    trial.strain = committed.strain + d;
    const int result = integrate(d);
    if (result != 0) {
        copyLevel(committed, trial);
        update_modulus(committed.nActive, committed.stress);
    }
    publishTrial();
    return result;
}

int MultiYieldSurfaceMaterial::integrate(const Tensor2& strainIncrement) {
    failed = false;
    if (TNYS < 1) {
        refuse("the material has no yield surface", TNYS);
        return -1;
    }
    const double tol = integrationSettings().f_relative_tol;
    if (!(tol > 0.0)) {
        std::cerr << materialStatementTypeOf(getTag(), getClassTag(), getClassType()) << " material " << getTag()
                  << ": the yield-function tolerance is " << tol
                  << "; set a positive one with define NDMaterial constitutive integration algorithm ... "
                     "yield_function_relative_tolerance = ...; the strain increment is not integrated"
                  << integrationPlaceText() << "." << std::endl;
        return -1;
    }
    return integrateSubsteps(strainIncrement, 1, tol);
}

// n equal sub-steps, each from where the previous one ended; a sub-step whose
// corrections do not converge is integrated again in ten sub-steps, once.
int MultiYieldSurfaceMaterial::integrateSubsteps(const Tensor2& strainIncrement, int n, double tol) {
    const Tensor2 d = (1.0 / n) * strainIncrement;
    for (int h = 0; h < n; ++h) {
        copyLevel(trial, saved);
        switch (substep(d, tol)) {
            case Outcome::Done: break;
            case Outcome::Failed: return -1;
            case Outcome::Retry:
                copyLevel(saved, trial);
                if (n >= kRetrySubsteps) {
                    reportUnintegrated(d);
                    refuse("the corrections do not converge (or a hand-over leaves the surfaces' domain), not even "
                           "in sub-steps",
                           trial.nActive);
                    return -1;
                }
                if (integrateSubsteps(d, kRetrySubsteps * n, tol) != 0) return -1;
                break;
        }
    }
    return 0;
}

// The working values of one sub-step.
struct MultiYieldSurfaceMaterial::Substep {
    Tensor2 start, predictor;
    double tol, atol;
    double f0, f;
};

MultiYieldSurfaceMaterial::Outcome MultiYieldSurfaceMaterial::substep(const Tensor2& d, double tol) {
    Substep s;
    s.tol = tol;
    s.start = trial.stress;
    int& N = trial.nActive;
    N = 0;
    update_modulus(0, s.start);
    s.predictor = s.start + elasticTimes(d);
    // The absolute tolerance of the yield values, 100 tol in stress units,
    // but not below tol times the deviatoric stress: a sub-step ends where
    // the yield value is within tol of its predictor's, and the next one
    // must take that stress as on the surfaces (a point of a soil block,
    // 4e-8 Pa outside surface 1 where a stress deviator of 1.9 kPa had
    // left it, made twenty corrections at no strain and failed).
    s.atol = std::max(100.0 * tol, tol * norm(dev(s.predictor)));
    s.f0 = yield_surface_val(s.predictor, trial.alpha[1], yield_size[1]);
    trial.stress = s.predictor;
    if (failed || !std::isfinite(s.f0)) {
        if (!failed) refuse("the yield function is not a number at the elastic predictor", 1);
        return Outcome::Failed;
    }
    if (s.f0 < s.atol) return Outcome::Done;
    s.f = s.f0;
    double g = 0.0;       // the yield value of the next surface after a hand-over
    bool gHolds = false;  // g is that of the present stress
    for (;;) {
        const bool met = s.f < s.atol || std::fabs(s.f / s.f0) < s.tol;
        if (met && g < s.atol) break;
        if (N == 0) N = 1;
        if (std::fabs(s.f / s.f0) > s.tol) {
            const Outcome o = correctOnSurface(s);
            if (o != Outcome::Done) return o;
            gHolds = false;
        }
        if (N >= TNYS) break;
        const double fNext = gHolds ? g : yield_surface_val(trial.stress, trial.alpha[N + 1], yield_size[N + 1]);
        if (fNext <= 0.0) break;
        if (!handOver(s, fNext)) return Outcome::Failed;
        // A hand-over is a linearisation: one that leaves the surfaces'
        // domain (a cone past its apex) is taken again in sub-steps.
        if (!insideDomain(trial.stress)) return Outcome::Retry;
        g = N < TNYS ? yield_surface_val(trial.stress, trial.alpha[N + 1], yield_size[N + 1]) : 0.0;
        gHolds = N < TNYS;
    }
    // The inner surfaces touch the active one at the final stress. Each
    // realignment rewrites them whole from the active surface and the stress,
    // and no step of the sub-step reads a surface inside the active one, so
    // one realignment at the end stands for one after every move.
    update_inner_yield_surfaces(N, trial.stress);
    if (failed) return Outcome::Failed;
    if (!allFinite(trial.stress)) {
        refuse("the corrected stress is not a number", N);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// Corrections on the active surface N until its yield value meets the
// tolerances: each moves the stress back along Ee : m by f / D, with
// D = n : Ee : m - df_dalpha : alpha_bar, adds the multiplier times m to the
// plastic strain and translates the surface.
MultiYieldSurfaceMaterial::Outcome MultiYieldSurfaceMaterial::correctOnSurface(Substep& s) {
    const int N = trial.nActive;
    Tensor2& sigma = trial.stress;
    Tensor2 bar;
    const bool frozen = backStressesAreStresses();
    int c = 0;
    while (std::fabs(s.f) > s.atol && std::fabs(s.f / s.f0) > s.tol) {
            if (c == kMaxCorrections) return Outcome::Retry;
        if (c == 0 && modulusFollowsStress()) {
            // The moduli where the elastic path enters surface N; a path that
            // starts on or outside it enters at its start.
            const Tensor2& alpha = trial.alpha[N];
            const double size = yield_size[N];
            const elastoplastic::CrossingResult entry = elastoplastic::brentCrossing(
                [&](double x) { return yield_surface_val((1.0 - x) * s.start + x * s.predictor, alpha, size); },
                1e-6, 20);
            const double x = entry.status == elastoplastic::CrossingResult::Status::Found ? entry.x : 0.0;
            update_modulus(N, (1.0 - x) * s.start + x * s.predictor);
        }
        Tensor2 n, xi;
        gradients(N, sigma, n, xi);
        const Tensor2 m = plastic_flow_direct(n, sigma, N);
        // Surfaces in stress units move along one direction through the
        // corrections: the way to the conjugate point of the first one, which
        // the denominator counts. Taken anew at each corrected stress, it
        // turns inwards or along the surface once the stress lies outside the
        // next surface (where the conjugate point means nothing), and the
        // corrections wander: from 230 Pa outside surface 1 to 9, 101, 21,
        // 277 Pa in twenty corrections, 108 Pa outside surface 2, in a soil
        // block under a structure's foundation.
        if (c == 0 || !frozen) bar = alpha_bar(N, sigma, n);
        if (failed) return Outcome::Failed;
        const Tensor2 Em = elasticTimes(m);
        const double D = dot(n, Em) - dot(xi, bar);
        if (!(std::fabs(D) > 0.0) || !std::isfinite(D)) {
            refuse("the denominator n : Ee : m - df_dalpha : alpha_bar of the correction is zero", N);
            return Outcome::Failed;
        }
        const double dLambda = yield_surface_val(sigma, trial.alpha[N], yield_size[N]) / D;
        axpy(sigma, -dLambda, Em);
        axpy(trial.plasticStrain, dLambda, m);
        axpy(trial.alpha[N], dLambda, frozen ? bar : alpha_bar(N, sigma));
        s.f = yield_surface_val(sigma, trial.alpha[N], yield_size[N]);
        if (failed) return Outcome::Failed;
        ++c;
    }
    return c == kMaxCorrections ? Outcome::Retry : Outcome::Done;
}

// The stress lies outside surface N + 1 (yield value fNext there): part of
// the flow on N is taken back (dl1) and the flow on N + 1 (dl2) puts the
// stress on it; N + 1 becomes active and moves by dl2, and the moduli are
// refreshed at the new stress. The flow of the outer surface is asked with
// the inner surface's number.
bool MultiYieldSurfaceMaterial::handOver(Substep& s, double fNext) {
    int& N = trial.nActive;
    Tensor2& sigma = trial.stress;
    Tensor2 n, xi, nNext, xiNext;
    gradients(N, sigma, n, xi);
    gradients(N + 1, sigma, nNext, xiNext);
    const double currH = -dot(xi, alpha_bar(N, sigma, n));
    const double nextH = -dot(xiNext, alpha_bar(N + 1, sigma, nNext));
    const Tensor2 m = plastic_flow_direct(n, sigma, N);
    const Tensor2 mNext = plastic_flow_direct(nNext, sigma, N);
    if (failed) return false;
    const Tensor2 Em = elasticTimes(m), EmNext = elasticTimes(mNext);
    const double nextH0 = dot(nNext, EmNext);
    if (!(std::fabs(currH) > 0.0) || !(std::fabs(nextH0 + nextH) > 0.0)) {
        refuse("a denominator of the hand-over to the next surface is zero (a surface without hardening below "
               "the outermost one?)",
               N);
        return false;
    }
    const double dl1 = fNext / currH;
    const double dl2 = (dot(nNext, Em) / currH + 1.0) * fNext / (nextH0 + nextH);
    axpy(sigma, dl1, Em);
    axpy(sigma, -dl2, EmNext);
    axpy(trial.plasticStrain, -dl1, m);
    axpy(trial.plasticStrain, dl2, mNext);
    ++N;
    axpy(trial.alpha[N], dl2, alpha_bar(N, sigma));
    s.f = yield_surface_val(sigma, trial.alpha[N], yield_size[N]);
    update_modulus(N, sigma);
    return !failed;
}

void MultiYieldSurfaceMaterial::reportUnintegrated(const Tensor2& increment) const {
    // In an element's update the refusal's line, naming the element and its
    // Gauss point, says it alone: a mesh's points would each add this line
    // of their strain. A material-point test shows it, for the one point.
    if (IntegrationPlace::current().element >= 0) return;
    // xx, yy, zz, xy, yz, xz of a symmetric tensor, to the last digit.
    auto components = [](const Tensor2& t) {
        std::ostringstream s;
        s.precision(17);
        s << "(" << t[0] << ", " << t[4] << ", " << t[8] << ", " << t[1] << ", " << t[5] << ", " << t[2] << ")";
        return s.str();
    };
    const int N = saved.nActive;
    std::cerr << materialStatementTypeOf(getTag(), getClassTag(), getClassType()) << " material " << getTag()
              << ": the sub-step that is not integrated takes the strain increment (xx, yy, zz, xy, yz, xz) "
              << components(increment) << " from the stress " << components(saved.stress) << " on surface " << N
              << " of " << TNYS << " (0: inside surface 1)";
    for (int k = std::max(N, 1); k <= std::min(N + 1, TNYS); ++k)
        std::cerr << "; the back stress of surface " << k << " is " << components(saved.alpha[k]);
    std::cerr << "." << std::endl;
}

// ------------------------------------------------------------------ translation and realignment
Tensor2 MultiYieldSurfaceMaterial::alpha_bar(int N, const Tensor2& sigma, const Tensor2& n) const {
    const double scale = backStressScale(sigma);
    if (failed) return Tensor2{};
    // Along the deviatoric part of the normal, with the surface's hardening.
    auto alongNormal = [&](int surface, const Tensor2& normal) {
        const Tensor2 direction = dev(normal);
        const double length = norm(direction);
        if (!(length > 0.0)) {
            refuse("the normal of the surface has no deviatoric part", surface);
            return Tensor2{};
        }
        return (hard_para[surface] / (length * scale)) * direction;
    };
    if (N >= TNYS) return alongNormal(TNYS, N == TNYS ? n : df_dsigma(TNYS, sigma));
    if (!(yield_size[N] != 0.0)) {
        refuse("the surface's size is zero", N);
        return Tensor2{};
    }
    // From the stress to its conjugate point on surface N + 1, the point with
    // the same normal: (r(N+1) / r(N)) (s - c alpha(N)) - (s - c alpha(N+1)).
    const Tensor2 s = dev(sigma);
    Tensor2 direct = (yield_size[N + 1] / yield_size[N]) * (s - scale * trial.alpha[N]);
    direct -= s - scale * trial.alpha[N + 1];
    // Where surface N touches surface N + 1 at the stress (to round-off of
    // the way there), the conjugate point is the stress itself: the
    // surfaces move on together, along the normal.
    const double length = norm(direct);
    if (!(length > 1e-12 * (yield_size[N + 1] / yield_size[N]) * norm(s - scale * trial.alpha[N])))
        return alongNormal(N, n);
    const double along = dot(n, direct) / length;
    if (along == 0.0) return n;
    return (hard_para[N] / (along * length * scale)) * direct;
}

// alpha(i) = s / c - (r(i) / r(N)) (s / c - alpha(N)), i < N.
void MultiYieldSurfaceMaterial::update_inner_yield_surfaces(int N, const Tensor2& sigma) {
    if (N <= 0) return;
    if (!(yield_size[N] != 0.0)) {
        refuse("the active surface's size is zero", N);
        return;
    }
    const double scale = backStressScale(sigma);
    if (failed) return;
    const Tensor2 centre = (1.0 / scale) * dev(sigma);
    const Tensor2 offset = centre - trial.alpha[N];
    for (int i = 0; i < N; ++i) {
        trial.alpha[i] = centre;
        axpy(trial.alpha[i], -yield_size[i] / yield_size[N], offset);
    }
}

// ------------------------------------------------------------------ state levels
int MultiYieldSurfaceMaterial::commitState() {
    copyLevel(trial, committed);
    return 0;
}

int MultiYieldSurfaceMaterial::revertToLastCommit() {
    copyLevel(committed, trial);
    update_modulus(committed.nActive, committed.stress);
    publishTrial();
    return 0;
}

int MultiYieldSurfaceMaterial::revertToStart() {
    startState();
    return 0;
}

void MultiYieldSurfaceMaterial::zeroStrain() {
    for (Level* level : {&trial, &committed, &saved}) level->strain = level->plasticStrain = Tensor2{};
    publishTrial();
}

void MultiYieldSurfaceMaterial::setStressTensor(const DTensor2& stress) {
    const Tensor2 sigma = elastoplastic::toTensor2(stress);
    failed = false;
    const int m = TNYS >= 1 && insideDomain(sigma) && concentric() ? surfaceBeyond(sigma) : 0;
    if (m >= 1 && m < TNYS) {
        // In the back stresses' own units (stress ratios where they are
        // ratios), surface m is carried from the common centre along the
        // unit way n to the stress's ratio: alpha(t) = ratio - t n puts the
        // ratio at the distance t from the surface's centre, and the yield
        // value is affine in t > 0 (|eta| = c t, and the section's factor is
        // that of n), so that its values at t = T (the centre where it is)
        // and T / 2 give the t where it vanishes.
        const double scale = backStressScale(sigma);
        const Tensor2 ratio = (1.0 / scale) * dev(sigma);
        const Tensor2 centre = trial.alpha[TNYS];
        Tensor2 way = ratio - centre;
        const double T = norm(way);
        const double atCentre = yield_surface_val(sigma, centre, yield_size[m]);
        const double halfWay = yield_surface_val(sigma, 0.5 * (ratio + centre), yield_size[m]);
        if (!failed && T > 0.0 && atCentre > halfWay) {
            way = (1.0 / T) * way;
            trial.alpha[m] = ratio;
            axpy(trial.alpha[m], -T * (1.0 - 0.5 * atCentre / (atCentre - halfWay)), way);
            update_inner_yield_surfaces(m, sigma);
            trial.nActive = m;
        }
        failed = false;
    }
    trial.stress = committed.stress = saved.stress = sigma;
    for (Level* level : {&committed, &saved}) {
        std::copy(trial.alpha.begin(), trial.alpha.end(), level->alpha.begin());
        level->nActive = trial.nActive;
    }
    update_modulus(committed.nActive, committed.stress);
    publishTrial();
}

int MultiYieldSurfaceMaterial::surfaceBeyond(const Tensor2& sigma) const {
    for (int i = TNYS; i >= 1; --i) {
        const double f = yield_surface_val(sigma, trial.alpha[i], yield_size[i]);
        // The gradient is taken only outside the surface, where the stress
        // is off its centre and its normal is defined.
        if (f > 0.0 && !elastoplastic::outsideSurface(f, df_dsigma(i, sigma), sigma).empty()) return i;
    }
    return 0;
}

bool MultiYieldSurfaceMaterial::concentric() const {
    const Tensor2& centre = trial.alpha[TNYS];
    double size = norm(centre);
    for (int i = 1; i < TNYS; ++i) size = std::max(size, norm(trial.alpha[i]));
    for (int i = 1; i < TNYS; ++i)
        if (norm(trial.alpha[i] - centre) > 1e-12 * size) return false;
    return true;
}

std::string MultiYieldSurfaceMaterial::startOutsideSurface(const DTensor2& stress) const {
    const Tensor2 sigma = elastoplastic::toTensor2(stress);
    if (TNYS < 1) return {};
    failed = false;
    std::string note;
    if (!insideDomain(sigma)) {
        note = startOutsideDomain(sigma);
    } else if (const int beyond = surfaceBeyond(sigma); beyond == TNYS) {
        note = elastoplastic::outsideSurface(yield_surface_val(sigma, trial.alpha[TNYS], yield_size[TNYS]),
                                             df_dsigma(TNYS, sigma), sigma) +
               " (the outermost of its " + std::to_string(TNYS) + " surfaces, the material's strength)";
    } else if (beyond > 0 && !concentric()) {
        note = "it lies beyond surface " + std::to_string(beyond) + " of " + std::to_string(TNYS) +
               " (1 the innermost) where a loading before left the surfaces, whose centres that loading moved "
               "apart. A start between the surfaces takes them where a loading from their common centre leaves "
               "them, and these surfaces have none: give a start inside surface 1 as it stands (the stress the "
               "loading left is one), or test a material of its own";
    }
    failed = false;
    return note;
}

int MultiYieldSurfaceMaterial::getObjectSize() {
    return static_cast<int>(sizeof(*this) + 3 * yield_size.size() * sizeof(Tensor2) +
                            2 * yield_size.size() * sizeof(double));
}

// ------------------------------------------------------------------ restart record
namespace {

// A tensor as a 3x3 Matrix item whose storage holds its nine values in their
// own order: sent as a matrix wrapping them, read through one of its own.
void tensorItem(RecordIO& r, Tensor2& t) {
    if (r.sending()) {
        Matrix a;
        a.setData(t.v, 3, 3);
        r.matrix(a);
        return;
    }
    Matrix a(3, 3);
    r.matrix(a);
    if (r.ok())
        for (int i = 0; i < 9; ++i) t[i] = a.getData()[i];
}

}  // namespace

void MultiYieldSurfaceMaterial::record(RecordIO& r) {
    const bool out = r.sending();
    const std::string says = out ? "MultiYieldSurfaceMaterial::sendSelf -- could not send "
                                 : "MultiYieldSurfaceMaterial::receiveSelf -- could not receive ";
    auto item = [&](const char* name) -> RecordIO& { return r.failingWith(says + name + "\n"); };
    int tag = getTag();
    double active = committed.nActive, e = E, nu = v, density = rho, surfaces = TNYS, e0 = E0;
    item("idData").ints(tag);
    item("vectorData").doubles(Wrap::no, active, e, nu, density, surfaces, e0);
    if (!r.ok()) return;
    if (!out && (!(surfaces >= 1.0 && surfaces <= kMaxSurfaces && surfaces == std::floor(surfaces)) ||
                 !(active >= 0.0 && active <= surfaces))) {
        std::ostringstream why;
        why << "MultiYieldSurfaceMaterial::receiveSelf -- the record holds " << surfaces
            << " yield surfaces and active surface " << active << ": it is damaged\n";
        r.refuse(why.str().c_str());
        return;
    }
    const int n = out ? TNYS : static_cast<int>(surfaces);
    std::vector<double> ys(2 * n + 2);
    if (out)
        for (int k = 0; k <= n; ++k) {
            ys[k] = yield_size[k];
            ys[n + 1 + k] = hard_para[k];
        }
    item(out ? "*ys_data" : "ys_data").doubles(Wrap::no, RecordIO::span(ys));
    Level read;
    if (!out) read.alpha.assign(n + 1, Tensor2{});
    Level& level = out ? committed : read;
    item("converge_commit_stress");
    tensorItem(r, level.stress);
    item("converge_commit_strain");
    tensorItem(r, level.strain);
    item("converge_commit_plastic_strain");
    tensorItem(r, level.plasticStrain);
    item("converge_commit_alpha_vec");
    for (Tensor2& alpha : level.alpha) tensorItem(r, alpha);
    // The subclass's items name themselves; it takes them once they are all
    // read, and so does the base after it.
    r.failingWith("");
    recordParameters(r);
    if (out || !r.ok()) return;
    setTag(tag);
    E = e;
    v = nu;
    rho = density;
    TNYS = n;
    E0 = e0;
    yield_size.assign(ys.begin(), ys.begin() + n + 1);
    hard_para.assign(ys.begin() + n + 1, ys.end());
    sizeLevels();
    read.nActive = static_cast<int>(active);
    copyLevel(read, committed);
    setModulus(E);
    copyLevel(committed, trial);
    copyLevel(committed, saved);
    // Moduli that follow the stress are those of the committed stress.
    update_modulus(committed.nActive, committed.stress);
    publishTrial();
}
