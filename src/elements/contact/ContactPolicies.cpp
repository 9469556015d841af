#include "elements/contact/ContactPolicies.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <tuple>

#include "domain/ContactWatch.h"
#include "domain/Element.h"
#include "domain/MissingTags.h"
#include "domain/Node.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

using contact::tol;

// ============================================================ frames

bool NormalVectorFrame::build(ContactData& d) {
    const Vec3& x = d.normal_vector;
    const double length = contact::norm(x);
    d.L = Mat3{};
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    const Vec3 n{x[0] / length, x[1] / length, x[2] / length};
    Vec3 t1, t2;
    if (std::fabs(n[0]) < 1e-5 && std::fabs(n[1]) < 1e-5) {
        // t1 = (0, 1, 0) x n, then t2 = n x t1: (0, 1, 0) to within n_y, and
        // orthogonal to n where n_y is not 0 (as (0, 1, 0) itself is not),
        // so that the forces and the gaps are components on one frame.
        t1 = {n[2], 0.0, -n[0]};
        t2 = {n[1] * t1[2] - n[2] * t1[1], n[2] * t1[0] - n[0] * t1[2], n[0] * t1[1] - n[1] * t1[0]};
    } else {
        t1 = {n[1], -n[0], 0.0};  // n x (0, 0, 1)
        t2 = {n[1] * t1[2] - n[2] * t1[1], n[2] * t1[0] - n[0] * t1[2], n[0] * t1[1] - n[1] * t1[0]};
    }
    const Vec3* rows[3] = {&t1, &t2, &n};
    for (int r = 0; r < 3; ++r) {
        const double l = contact::norm(*rows[r]);
        for (int j = 0; j < 3; ++j) d.L[r][j] = (*rows[r])[j] / l;
    }
    return true;
}

// ============================================================ couplings

Vec3 SolidPairCoupling::relativePosition(Node* const (&n)[2], const Element& from) {
    const Vector& X1 = n[0]->getCrds();
    const Vector& X2 = n[1]->getCrds();
    const Vector& u1 = n[0]->getTrialDisp();
    const Vector& u2 = n[1]->getTrialDisp();
    Vec3 r{};
    for (int k = 0; k < 3; ++k)
        r[k] = (X2[k] + u2[k] - from.activationDisplacement(1, k)) - (X1[k] + u1[k] - from.activationDisplacement(0, k));
    return r;
}

Vec3 SolidPairCoupling::relativeVelocity(Node* const (&n)[2]) {
    const Vector& v1 = n[0]->getTrialVel();
    const Vector& v2 = n[1]->getTrialVel();
    return {v2[0] - v1[0], v2[1] - v1[1], v2[2] - v1[2]};
}

namespace {
// [[S, -S], [-S, S]] on the DOFs first..first+2 and second..second+2, written
// over what is there (add false) or added to it.
void placeBlocks(const Mat3& S, Matrix& K, int first, int second, bool add) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double old[4] = {add ? K(first + i, first + j) : 0.0, add ? K(second + i, second + j) : 0.0,
                                   add ? K(first + i, second + j) : 0.0, add ? K(second + i, first + j) : 0.0};
            K(first + i, first + j) = old[0] + S[i][j];
            K(second + i, second + j) = old[1] + S[i][j];
            K(first + i, second + j) = old[2] - S[i][j];
            K(second + i, first + j) = old[3] - S[i][j];
        }
}

// -f on first..first+2 and +f on second..second+2, written or added.
void placeForces(const Vec3& f, Vector& F, int first, int second, bool add) {
    for (int i = 0; i < 3; ++i) {
        F[first + i] = (add ? F[first + i] : 0.0) - f[i];
        F[second + i] = (add ? F[second + i] : 0.0) + f[i];
    }
}
}  // namespace

void SolidPairCoupling::placeStiffness(const Mat3& S, Matrix& K) { placeBlocks(S, K, 0, 3, false); }
void SolidPairCoupling::placeForce(const Vec3& f, Vector& F) { placeForces(f, F, 0, 3, false); }
void SolidPairCoupling::addForce(const Vec3& f, Vector& F) { placeForces(f, F, 0, 3, true); }

namespace {
// Node 1's entries from first, minus node 2's x, y, z, positions (coordinates
// plus trial displacements since the element joined the model).
Vec3 positionDifference(Node* const (&n)[2], int first, const Element& element) {
    const Vector& X1 = n[0]->getCrds();
    const Vector& X2 = n[1]->getCrds();
    const Vector& u1 = n[0]->getTrialDisp();
    const Vector& u2 = n[1]->getTrialDisp();
    Vec3 r{};
    for (int k = 0; k < 3; ++k)
        r[k] = (X1[k] + u1[first + k] - element.activationDisplacement(0, first + k)) -
               (X2[k] + u2[k] - element.activationDisplacement(1, k));
    return r;
}
}  // namespace

Vec3 UpUCoupling::relativePosition(Node* const (&n)[2], const Element& from) {
    const Vec3 r = positionDifference(n, 0, from);
    return {-r[0], -r[1], -r[2]};
}

Vec3 UpUCoupling::fluidRelativePosition(Node* const (&n)[2], const Element& from) {
    return positionDifference(n, 4, from);
}

Vec3 UpUCoupling::relativeVelocity(Node* const (&n)[2]) { return SolidPairCoupling::relativeVelocity(n); }

void UpUCoupling::placeStiffness(const Mat3& S, Matrix& K) {
    K.Zero();
    placeBlocks(S, K, 0, 7, false);
}
void UpUCoupling::addPenaltyStiffness(const Mat3& P, Matrix& K) { placeBlocks(P, K, 4, 7, true); }
void UpUCoupling::placeForce(const Vec3& f, Vector& F) {
    F.Zero();
    placeForces(f, F, 0, 7, false);
}
void UpUCoupling::addForce(const Vec3& f, Vector& F) { placeForces(f, F, 0, 7, true); }
void UpUCoupling::addPenaltyForce(const Vec3& f, Vector& F) { placeForces(f, F, 4, 7, true); }

// ============================================================ soft normal law

double SoftNormalLaw::getDelmax(int level, int max_level, double lower, double upper, double x, double kn0,
                                double beta, double kmax, double& res) {
    const double k = kn0 * std::exp(beta * x) * (1.0 + beta * x);
    res = kmax - (k < 10.0 * kmax ? k : 10.0 * kmax);
    if (level >= max_level) return x;
    if (res < 0.0) x = getDelmax(level + 1, max_level, lower, x, (x + lower) / 2.0, kn0, beta, kmax, res);
    if (res > 0.0) x = getDelmax(level + 1, max_level, x, upper, (x + upper) / 2.0, kn0, beta, kmax, res);
    return x;
}

double SoftNormalLaw::capPenetration(double kn0, double beta, double kmax) {
    auto search = [&] {
        double res = 0.0;
        const double ratio = kmax / kn0;
        const double bound = std::log(ratio) / beta;
        const double upper = bound > ratio ? bound : ratio;
        return getDelmax(0, 1000, 0.0, upper, 0.5 * upper, kn0, beta, kmax, res);
    };
    if (std::isnan(kn0) || std::isnan(beta) || std::isnan(kmax)) return search();
    // Meshes give thousands of contacts the same constants; some constants
    // make the search evaluate hundreds of thousands of points.
    static std::map<std::tuple<double, double, double>, double> found;
    const auto key = std::make_tuple(kn0, beta, kmax);
    const auto at = found.find(key);
    if (at != found.end()) return at->second;
    const double x = search();
    found.emplace(key, x);
    return x;
}

bool SoftNormalLaw::prepareCap(ContactData& d, int tag, const char* statement) {
    const double kn0 = d.initial_axial_stiffness, beta = d.stiffening_rate, kmax = d.max_axial_stiffness;
    d.axial_stiffness = kn0;
    d.delmax = beta != 0.0 ? -capPenetration(kn0, beta, kmax) : 0.0;
    const double k = kn0 * std::exp(-beta * d.delmax) * (1.0 - beta * d.delmax);
    const double res = kmax - (k < 10.0 * kmax ? k : 10.0 * kmax);
    if (std::fabs(res) <= kn0 / 100.0) return true;
    std::ostringstream cause;
    cause << "no penetration takes the normal stiffness from initial_axial_stiffness = " << kn0
          << " N/m to max_axial_stiffness = " << kmax << " N/m at stiffening_rate = " << beta
          << " 1/m (the stiffness grows from the first up to the second, which must therefore be above it, as "
             "the stiffening_rate must be above 0; a stiffening_rate of 0 keeps the stiffness at "
             "initial_axial_stiffness, which max_axial_stiffness must then equal)";
    refuseElement(std::string("add element type ") + statement, tag, cause.str());
    return false;
}

// ============================================================ Coulomb friction

int coulombReturn(const ContactData& d, double kt, double kn, double p, const Vec3& delg, Vec3& t, Mat3& C,
                  Vec3& slip) {
    const double mu = d.friction_ratio;
    C = contact::diagonal(kt, kt, kn);
    const Vec3 predictor{d.tA[0] + kt * delg[0], d.tA[1] + kt * delg[1], p};
    t = predictor;
    const double s = std::sqrt(predictor[0] * predictor[0] + predictor[1] * predictor[1]);
    if (mu * p + s <= tol) return ShearBranch::Elastic;  // stick
    if (std::fabs(mu * p) <= tol) {
        // No normal force to carry friction: no tangential force.
        C = contact::diagonal(0.0, 0.0, kn);
        t = {0.0, 0.0, p};
        return ShearBranch::NoCapacity;
    }
    slip = delg;
    if (s == 0.0) return ShearBranch::Plastic;  // nothing tangential to return along
    const Vec3 eta{predictor[0] / s, predictor[1] / s, 0.0};
    t = {-mu * p * eta[0], -mu * p * eta[1], p};
    // The slip: the excess of the predictor over the cone, per kt.
    const Vec3 excess = contact::minus(predictor, t);
    const double lambda = std::sqrt(contact::dot(excess, excess) / (kt * kt));
    slip = {lambda * eta[0], lambda * eta[1], 0.0};

    // Consistent tangent: with T = I + a diag(1, 1, 0), a = kt lambda / s',
    // R = T^-1 C is diagonal, and C = R - (R eta)(zeta^T R) / (zeta . R eta),
    // zeta the unit normal of the cone (eta_t1, eta_t2, mu) / |.|.
    const double returned = std::sqrt(t[0] * t[0] + t[1] * t[1]);
    const double a = kt * lambda / returned;
    const double zl = std::sqrt(eta[0] * eta[0] + eta[1] * eta[1] + mu * mu);
    const Vec3 zeta{eta[0] / zl, eta[1] / zl, mu / zl};
    const Vec3 R{kt / (1.0 + a), kt / (1.0 + a), kn};  // the diagonal of T^-1 C
    const Vec3 Reta{R[0] * eta[0], R[1] * eta[1], 0.0};
    const Vec3 zetaR{zeta[0] * R[0], zeta[1] * R[1], zeta[2] * R[2]};
    const double den = contact::dot(Reta, zeta);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) C[i][j] = (i == j ? R[i] : 0.0) - Reta[i] * zetaR[j] / den;
    return ShearBranch::Plastic;
}

bool coulombPathWork(const ContactData& d, double G0, double G1, double p, const Vec3& delg, const Vec3& t, int branch,
                     double& work) {
    const double alongStart = d.tA[0] * delg[0] + d.tA[1] * delg[1];
    const double step2 = delg[0] * delg[0] + delg[1] * delg[1];
    // The stress along the path, tA + u(s) delg for s from 0 to 1, with u(s)
    // = G0 s + (G1 - G0) s^2 / 2 the integral of the stiffness along it, and
    // its work up to s.
    const double dG = G1 - G0;
    auto elastic = [&](double s) { return s * alongStart + step2 * s * s * (0.5 * G0 + dG * s / 6.0); };
    if (branch == ShearBranch::Elastic) {
        work = elastic(1.0);
        return true;
    }
    const double returned = std::hypot(t[0], t[1]);
    if (branch != ShearBranch::Plastic || !(returned > 0.0)) return false;
    // The bound mu sigma(s), sigma(s) = s0 + s (s1 - s0), met where
    // |tA + u delg|^2 = mu^2 sigma^2, in u a quadratic: sigma^2 = s0^2 +
    // 2 ds^2 u / dG for a stiffness in proportion to the pressure, sigma =
    // s0 + ds u / G0 for a constant one. The last root of it in [0, u(1)]
    // (beyond it the trial stress stays outside the bound, which the step's
    // end lies beyond), 0 where there is none.
    const double mu = d.friction_ratio;
    const double s0 = std::max(0.0, -d.tA[2]), s1 = -p, ds = s1 - s0;
    const double uEnd = 0.5 * (G0 + G1);
    double P1 = 0.0, P2 = 0.0;  // sigma^2 = s0^2 + P1 u + P2 u^2
    if (dG != 0.0) {
        P1 = 2.0 * ds * ds / dG;
    } else if (G0 > 0.0) {
        P1 = 2.0 * s0 * ds / G0;
        P2 = ds * ds / (G0 * G0);
    }
    const double A = step2 - mu * mu * P2;
    const double B = 2.0 * alongStart - mu * mu * P1;
    const double C = d.tA[0] * d.tA[0] + d.tA[1] * d.tA[1] - mu * mu * s0 * s0;
    double meetsU = 0.0;
    auto consider = [&](double root) {
        if (root >= 0.0 && root <= uEnd && root > meetsU) meetsU = root;
    };
    if (A != 0.0) {
        const double discriminant = B * B - 4.0 * A * C;
        if (discriminant >= 0.0) {
            // The roots as q / A and C / q, neither losing digits to the other.
            const double q = -0.5 * (B + std::copysign(std::sqrt(discriminant), B));
            if (q != 0.0) {
                consider(q / A);
                consider(C / q);
            }
        }
    } else if (B != 0.0) {
        consider(-C / B);
    }
    // Where along the step that is: u = s (G0 + G(s)) / 2 = G0 s + dG s^2 / 2,
    // solved as 2 u / (G0 + sqrt(G0^2 + 2 dG u)), which loses no digits
    // where the stiffness barely changes over the step (a held pressure,
    // whose ends differ by round-off: the root through the pressure, the
    // difference of two nearly equal pressures over their difference, put
    // the meeting point anywhere).
    double meets = 0.0;
    if (meetsU > 0.0) {
        const double root = G0 + std::sqrt(std::max(0.0, G0 * G0 + 2.0 * dG * meetsU));
        meets = root > 0.0 ? std::clamp(2.0 * meetsU / root, 0.0, 1.0) : 1.0;
    }
    // On the bound the stress is mu sigma along the returned stress: its work
    // over the rest of the increment, sigma linear in s.
    const double along = (t[0] * delg[0] + t[1] * delg[1]) / returned;
    const double meanBound = mu * 0.5 * (s0 + meets * ds + s1);
    work = elastic(meets) + meanBound * (1.0 - meets) * along;
    return true;
}

// ============================================================ hardening shear

namespace {

// f(t, alpha) = |t_s - sigma alpha_s| - sigma k_y: the distance of the
// tangential stress from the yield surface around sigma alpha.
double yieldValue(const Vec3& t, const Vec3& alpha, double sigma, double ky) {
    const double a = t[0] - sigma * alpha[0], b = t[1] - sigma * alpha[1];
    return std::sqrt(a * a + b * b) - sigma * ky;
}

// The flow direction M (the tangential stress s0, s1 relative to the centre
// sigma alpha) and the normal N of the yield surface there, each normalised
// with + tol.
void offsetDirections(double s0, double s1, const Vec3& alpha, double ky, Vec3& M, Vec3& N) {
    const double m = std::sqrt(s0 * s0 + s1 * s1) + tol;
    M = {s0 / m, s1 / m, 0.0};
    const Vec3 n{s0, s1, -(alpha[0] * s0 + alpha[1] * s1) - ky};
    const double length = contact::norm(n) + tol;
    N = {n[0] / length, n[1] / length, n[2] / length};
}

// The directions at (t, alpha): of the tangential part of t - sigma alpha.
void flowDirections(const Vec3& t, const Vec3& alpha, double sigma, double ky, Vec3& M, Vec3& N) {
    offsetDirections(t[0] - sigma * alpha[0], t[1] - sigma * alpha[1], alpha, ky, M, N);
}

void addScaled(Vec3& v, double factor, const Vec3& w) {
    for (int k = 0; k < 3; ++k) v[k] += factor * w[k];
}

// The fraction of the step d from alpha at which |alpha| reaches mu_r: the
// roots (smaller, larger) of |alpha + x d|^2 = mu_r^2, with a discriminant of
// 0 or less taken as 0.
void boundRoots(const Vec3& alpha, const Vec3& d, double mu_r, double& a, double& smaller, double& larger) {
    a = contact::dot(d, d);
    const double b = 2.0 * (alpha[0] * d[0] + alpha[1] * d[1]);
    double discriminant = b * b - 4.0 * a * (contact::dot(alpha, alpha) - mu_r * mu_r);
    if (discriminant <= 0.0) discriminant = 0.0;
    smaller = (-b - std::sqrt(discriminant)) / (2.0 * a);
    larger = (std::sqrt(discriminant) - b) / (2.0 * a);
}


// The slide (gap strain) over which the back stress hardens from 0 to a
// along a straight slide, a signed along it: the point-sized surface's rate
// da/dg = ha (1 - a / sat) N0 / (N0 + 1 - a / sat), N0 = (1 + a^2)^-1/2,
// gives dg = da / ha (1 / (1 - a / sat) + sqrt(1 + a^2)), whose integral
// this is.
double hardeningSlide(double a, double sat, double ha) {
    return (-sat * std::log1p(-a / sat) + 0.5 * (a * std::sqrt(1.0 + a * a) + std::asinh(a))) / ha;
}

// The back stress in (a0, bound] that a straight slide s > 0 from a0 hardens
// to, s being no more than the slide from a0 to bound: Newton's method on
// the increasing, convex slide, kept within its bracket.
double hardenedAlong(double a0, double s, double bound, double sat, double ha) {
    const double start = hardeningSlide(a0, sat, ha);
    double lower = a0, upper = bound, a = a0 + 0.5 * ha * s / (1.0 + std::sqrt(1.0 + a0 * a0));
    if (!(a > lower && a < upper)) a = 0.5 * (lower + upper);
    for (int iteration = 0; iteration < 100; ++iteration) {
        const double f = hardeningSlide(a, sat, ha) - start - s;
        if (f > 0.0) upper = a; else lower = a;
        const double slope = (1.0 / (1.0 - a / sat) + std::sqrt(1.0 + a * a)) / ha;
        double next = a - f / slope;
        if (!(next > lower && next < upper)) next = 0.5 * (lower + upper);
        if (std::fabs(next - a) <= 1e-15 * std::max(1.0, std::fabs(a))) return next;
        a = next;
    }
    return a;
}

// The integral of sqrt(1 + a^2), the part of the slide's rate that is not
// the multiplier's.
double rootIntegral(double a) { return 0.5 * (a * std::sqrt(1.0 + a * a) + std::asinh(a)); }

// The work per unit pressure, the integral of a dg, of a straight slide of
// length `slide` over which the back stress along it hardens from a0 to a1:
// with dg = da / ha (1 / (1 - a / sat) + sqrt(1 + a^2)), the multiplier part
// da / (ha (1 - a / sat)) = dl gives a dl = sat dl - sat da / ha, and the
// rest a sqrt(1 + a^2) da / ha = d((1 + a^2)^3/2) / (3 ha). The multiplier is
// taken as the slide less the rest's share (finite where a1 reaches sat to
// round-off, whose logarithm is not), the cubes' difference as (x1 - x0)
// (x1^2 + x1 x0 + x0^2), x = sqrt(1 + a^2), so that a short slide keeps its
// digits.
double hardeningWork(double a0, double a1, double slide, double sat, double ha) {
    const double dl = std::max(0.0, slide - (rootIntegral(a1) - rootIntegral(a0)) / ha);
    const double x0 = std::sqrt(1.0 + a0 * a0), x1 = std::sqrt(1.0 + a1 * a1);
    const double cubes = (a1 - a0) * (a1 + a0) / (x1 + x0) * (x1 * x1 + x1 * x0 + x0 * x0);
    return sat * dl - sat * (a1 - a0) / ha + cubes / (3.0 * ha);
}

// The integral of f over [0, length], by five-point Gauss-Legendre on eight
// panels of k = length s^2 (s from 0 to 1), which gathers the points towards
// 0, where the softening curve arctan(Sb kappa)^n of a plateau n below 1
// starts steeply.
template <class F>
double gradedIntegral(const F& f, double length) {
    if (!(length > 0.0)) return 0.0;
    static constexpr double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                    0.9061798459386640};
    static constexpr double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                    0.2369268850561891};
    constexpr int panels = 8;
    double sum = 0.0;
    for (int i = 0; i < panels; ++i) {
        const double mid = (i + 0.5) / panels, half = 0.5 / panels;
        for (int q = 0; q < 5; ++q) {
            const double u = mid + half * x[q];
            sum += w[q] * half * f(length * u * u) * 2.0 * length * u;
        }
    }
    return sum;
}

// The work of a straight slide of length `slide` over which the back stress
// along it hardens from a0 (within bound) to a1, the pressure moving from s0
// to s1 in proportion to the slide, as the gap does in a step: at a held
// pressure in closed form (hardeningWork), else that at s0 and (s1 - s0) /
// slide times the integral of u a(u) over the slide, a(u) the back stress
// after a slide u (hardenedAlong).
double hardeningWorkAlong(double a0, double a1, double slide, double bound, double sat, double ha, double s0,
                          double s1) {
    const double held = hardeningWork(a0, a1, slide, sat, ha);
    if (s0 == s1 || !(slide > 0.0)) return s1 * held;
    const double moment =
        gradedIntegral([&](double u) { return u * hardenedAlong(a0, u, bound, sat, ha); }, slide);
    return s0 * held + (s1 - s0) / slide * moment;
}

// The law's hardening within the bound along a slide of fixed direction M
// is the straight slide's and a decay across it: with a = alpha.M and p =
// alpha.(-M1, M0) the rate d alpha = dl ha (M - alpha / sat) (dl = N0 / (N0
// + 1 - a / sat), N0 = (1 + a^2)^-1/2, which depends on a alone) splits into
// da = dl ha (1 - a / sat), whose integral hardeningSlide is, and dp = -dl
// ha p / sat, so dp / da = -p / (sat - a): p / (sat - a) = k holds along the
// slide. |alpha| meets the bound b where a^2 + k^2 (sat - a)^2 = b^2, at its
// larger root (the smaller one lies behind a start within the bound, or is
// the start on it), never behind a0: a start on the bound whose rate points
// out of it (a0 sat >= b^2, M within arccos 0.95 of alpha) slides on it at
// once.
double boundCrossing(double a0, double k, double bound, double sat) {
    if (k == 0.0) return bound;
    const double k2 = k * k;
    const double discriminant = std::max(0.0, bound * bound - k2 * (sat * sat - bound * bound));
    return std::max(a0, (k2 * sat + std::sqrt(discriminant)) / (1.0 + k2));
}

// At most this many sub-steps of a step's slide on the softened bound: a
// longer slide takes longer sub-steps, the exact turn of each (below) keeping
// them stable at any length.
constexpr int boundSubSteps = 32;

// The change of ln sigma over which a step's slide takes one piece of its
// own pressure (see below).
constexpr double pressurePiece = 0.001;

// A slide `rest` on the softened bound from theta, the angle of alpha from
// M (within arccos 0.95, where the hardening rate points out of the bound):
// the law's return to the bound along the trial alpha + ha du M turns alpha
// towards M at dtheta/du = -(ha / mu) sin theta and softens it by dkappa/du
// = cos theta, mu = friction(kappa) the softened friction after a slide
// kappa on the bound. With T = tan(theta / 2), dT/du = -(ha / mu) T: over a
// sub-step du at a fixed mu, T1 = T0 e^(-ha du / mu) and kappa grows by du -
// (mu / ha) ln((1 + T0^2) / (1 + T1^2)), exact for a straight slide (T = 0)
// and for a friction that does not soften; mu is taken at the sub-step's
// middle, so that its change within the sub-step enters to second order.
// Sub-steps of `nominal` slide and the remainder (at most boundSubSteps, so
// that the result is a smooth function of the step); once T is below 1e-9
// the rest slides straight in one. Returns kappa; theta is updated.
template <class Friction>
double slideOnBound(double& theta, double rest, double ha, double nominal, const Friction& friction) {
    const double h0 = std::max(nominal, rest / boundSubSteps);
    double T = std::tan(0.5 * theta), kappa = 0.0, done = 0.0;
    for (int count = 0; done < rest; ++count) {
        const bool last = count + 1 >= boundSubSteps || std::fabs(T) < 1e-9 || rest - done <= h0;
        const double h = last ? rest - done : h0;
        if (T == 0.0) {
            kappa += h;
        } else {
            double T1 = T, dk = h;
            auto advance = [&](double mu) {
                const double c = ha / mu;
                T1 = T * std::exp(-c * h);
                dk = h - (std::log1p(T * T) - std::log1p(T1 * T1)) / c;
            };
            advance(friction(kappa));             // at the sub-step's start's friction,
            advance(friction(kappa + 0.5 * dk));  // then at its middle's
            kappa += dk;
            T = T1;
        }
        done = last ? rest : done + h;
    }
    theta = 2.0 * std::atan(T);
    return kappa;
}
}  // namespace

template <class Settings>
double HardeningShear<Settings>::softenedFriction(const ContactData& d, double from, double slide, double unit) {
    // D(kappa) = Sa arctan(Sb kappa)^n below the peak mu_peak, Sa = (mu_peak
    // - mu_r) (2/pi)^n: the slide kappa already softened is the one whose
    // drop is mu_peak - from; the friction is that of kappa + slide, taken
    // in closed form, so that the step's size does not change the curve.
    const double mu_r = d.friction_ratio, n = d.peak_plateau, Sb = d.softening_rate;
    const double Sa = (d.mu_peak - mu_r) * unit;
    if (!(Sa > 0.0) || !(from > mu_r)) return std::max(mu_r, from);
    const double share = std::max(0.0, d.mu_peak - from) / Sa;
    const double angle = std::pow(share, 1.0 / n);
    if (!(angle < 0.5 * M_PI)) return mu_r;
    const double kappa = std::tan(angle) / Sb + slide;
    const double drop = Sa * std::pow(std::atan(Sb * kappa), n);
    return std::max(mu_r, d.mu_peak - drop);
}

template <class Settings>
double HardeningShear<Settings>::resolvingSlide(const ContactData& d) {
    const double peak = (1.0 - Settings::yieldRatio) * d.mu_peak, sat = peak / 0.95, ha = d.shear_stiffness / contact::reference_pressure;
    const double share = FrictionPeakPassage::resolvedShare * d.mu_peak;
    const double hardening = hardeningSlide(peak, sat, ha) - hardeningSlide(peak - share, sat, ha);
    // The softening's slide to a drop of that share: D(kappa) = Sa arctan(Sb kappa)^n.
    const double n = d.peak_plateau, Sa = (d.mu_peak - d.friction_ratio) * std::pow(2.0 / M_PI, n);
    const double angle = Sa > 0.0 ? std::pow(share / Sa, 1.0 / n) : 0.5 * M_PI;
    const double softening = std::tan(angle) / d.softening_rate;
    // A friction that never softens by the share (a residual within it of the
    // peak, no softening rate) leaves every step's end past the peak within it.
    return angle < 0.5 * M_PI && std::isfinite(softening) ? hardening + softening : hardening;
}

template <class Settings>
double HardeningShear<Settings>::peakFriction(const ContactData& d, double s) {
    // ln of a pressure of 0 or less has no value: the limit holds there.
    if (!(s > 0.0)) return d.mu_p_limit;
    return std::min(d.mu_p_limit,
                    std::max(d.friction_ratio, d.mu_p_limit - d.mu_p_decay_rate * std::log(s / contact::reference_pressure)));
}

template <class Settings>
int HardeningShear<Settings>::apply(ContactData& d, double kn, double p, const Vec3& delgIn, Vec3& t, Mat3& C,
                                    Vec3& slip) {
    const double kt = d.shear_stiffness, mu_r = d.friction_ratio;
    constexpr double yield_ratio = Settings::yieldRatio;
    const double ky = yield_ratio * mu_r;
    Vec3 delg = delgIn;

    // Normal pressure, shear stiffness, peak friction.
    const double sigma = Settings::pressureFromLaw ? std::fabs(p) : -(kn * delg[2] + d.tA[2]);
    const double G = sigma * kt / contact::reference_pressure;
    C = contact::diagonal(G, G, kn);
    double softeningUnit = 0.0;
    if constexpr (Settings::softening) {
        softeningUnit = std::pow(2.0 / M_PI, d.peak_plateau);
        const double now = peakFriction(d, sigma);
        const double before = peakFriction(d, -d.tA[2]);
        d.mu_p = d.mu_peak = now;
        if (d.mu_p_commit > 0.0) {
            // The phase of the committed state: every update of a step
            // returns from it, whatever an earlier iteration found.
            if (d.pre_peak_commit) {
                // The committed peak, scaled with the peak friction's change.
                d.mu_p = d.mu_peak = d.mu_p_commit * now / before;
            } else {
                // The softened friction's excess over mu_r scales with the
                // peak's, and the softening goes on along the curve of the
                // peak of this pressure, P(sigma) - (P(sigma) - mu_r) D(kappa):
                // the share of the drop, and so kappa, is that of the
                // committed state. The committed pressure's peak there took
                // the slide already softened from the other curve (0.435 at
                // 0.6 mm where the law gives 0.428 after a rise from 150 to
                // 300 kPa at 0.4 mm).
                d.mu_p = std::max(mu_r, now + (now - mu_r) * (d.mu_p_commit - before) / (before - mu_r + tol));
            }
        }
    }

    // The committed stress against the committed back stress: whether the
    // step starts inside the surface is a matter of the committed state and
    // the step's whole increment, not of an earlier iteration of the step.
    // The stresses on the way are taken relative to the centre sigma alpha,
    // that offset formed once: the surface is a point (its radius sigma k_y
    // some 1e-12 of the stress), whose digits a stress formed first and
    // less sigma alpha after would lose to its own round-off, turning the
    // flow direction by up to 1e-4.
    const double offset0 = d.tA[0] - sigma * d.Alpha[0], offset1 = d.tA[1] - sigma * d.Alpha[1];
    const double radius = sigma * ky;
    auto valueAt = [&](double s0, double s1) { return std::sqrt(s0 * s0 + s1 * s1) - radius; };
    const double startValue = valueAt(offset0, offset1);
    const Vec3 trial{d.tA[0] + G * delg[0], d.tA[1] + G * delg[1], -sigma};
    d.Trial_Alpha = d.Alpha;
    double yf = valueAt(offset0 + G * delg[0], offset1 + G * delg[1]);
    slip = Vec3{};
    t = trial;
    // The tangential work of the step's path, when asked: a stress linear in
    // the gap from tA over the share `share` of the increment delg, then the
    // stress of the slide (added below).
    auto elasticWork = [&](const Vec3& increment, double share) {
        return share * (d.tA[0] * increment[0] + d.tA[1] * increment[1]) +
               0.5 * share * share * G * (increment[0] * increment[0] + increment[1] * increment[1]);
    };
    double work = 0.0;
    d.path_known = d.path_wanted;
    if (yf <= tol) {
        // Elastic: the committed phase holds.
        if constexpr (Settings::softening) d.pre_peak = d.pre_peak_commit;
        if (d.path_wanted) d.path_work = elasticWork(delg, 1.0);
        return ShearBranch::Elastic;
    }

    // First yield: bisection for the fraction of the stress increment at
    // which the surface is reached, when the step starts inside it; only the
    // rest of the increment drives the correction.
    double LAMBDA = 1.0, lower = 0.0, upper = 1.0, elasticShare = 0.0;
    const Vec3 increment{G * delg[0], G * delg[1], kn * delg[2]};
    // Where the flow starts, relative to sigma alpha: the trial stress.
    double cross0 = offset0 + increment[0], cross1 = offset1 + increment[1];
    if (startValue < tol) {
        for (int iteration = 1; std::fabs(yf) > tol && iteration < 1000; ++iteration) {
            if (yf < tol) {
                lower = LAMBDA;
                LAMBDA = (LAMBDA + upper) / 2.0;
            } else {
                upper = LAMBDA;
                LAMBDA = (LAMBDA + lower) / 2.0;
            }
            yf = valueAt(offset0 + LAMBDA * increment[0], offset1 + LAMBDA * increment[1]);
        }
        // The flow takes its direction from the trial stress, not from the
        // point where the increment enters the surface: on a surface of
        // radius sigma k_y (some 1e-8 Pa) that point turns with the start's
        // offset from the centre, which the normal gap changes through
        // sigma alpha; a normal strain of 1e-13 turned the flow by 6e-4 and
        // the stress across the slide by 7 Pa per 1e-10 of gap strain.
        yf = valueAt(offset0 + G * delg[0], offset1 + G * delg[1]);
        elasticShare = LAMBDA;
        if (d.path_wanted) work = elasticWork(delg, LAMBDA);
        for (double& x : delg) x *= 1.0 - LAMBDA;
    }
    // Without pressure the flow starts from a stress of zero.
    if (sigma <= tol) {
        cross0 = -sigma * d.Alpha[0];
        cross1 = -sigma * d.Alpha[1];
    }
    if constexpr (!Settings::softening) {
        // The slide of a step is its tangential gap increment, whatever the
        // pressure does, as for the softening laws below: the stress relative
        // to the centre sigma alpha carries (sigma_commit - sigma) alpha where
        // the pressure changes, which turned the flow towards the back stress
        // under a falling pressure and against it under a rising one (a slide
        // turned by a right angle after 1e-2 along t1 ended at alpha_1 =
        // 0.081 with the pressure falling by half, 0.030 with it rising
        // threefold, where the law, which does not depend on the pressure,
        // gives 0.055 at a held one in the same steps).
        if (sigma > tol && sigma != -d.tA[2] && (increment[0] != 0.0 || increment[1] != 0.0)) {
            cross0 = increment[0];
            cross1 = increment[1];
        }
    }

    int branch = ShearBranch::Plastic;
    Vec3 M, N;
    offsetDirections(cross0, cross1, d.Trial_Alpha, ky, M, N);
    Vec3 Xi{-sigma * M[0], -sigma * M[1], -sigma * M[2]};
    Vec3 tempT = trial, tempA = d.Trial_Alpha;
    double tempMu = 0.0;
    if constexpr (Settings::softening) {
        // Before the peak until a step passes it; once past, the contact stays
        // past it: a step that hardens within the softened bound (after a
        // reversal or a turn) keeps the slide already softened, and the next
        // one to reach the bound softens on from it.
        d.pre_peak = d.pre_peak_commit;
        tempMu = d.mu_p;
    }
    const double ha = kt / contact::reference_pressure;
    int passes = 0;
    double relativeChange = 100.0;
    bool closed = false;
    if constexpr (Settings::softening) {
        // Every slide hardens and softens by the law's rate integrated along
        // the step (its direction M fixed within the step), so that the answer
        // does not depend on the step's size: within the bound in closed form
        // up to it (boundCrossing), and the rest on the bound, softening
        // (slideOnBound). A step that starts on the bound and turns from it by
        // more than arccos 0.95 hardens within it first, where the law's rate
        // leaves the bound. A single linear step met the peak of 0.6 at 0.12 mm
        // in steps of 0.2 mm, not at 0.253 mm; a single return from the bound
        // turned by a right angle was 0.08 off the law at steps of 0.1 mm.
        //
        // The step's slide is its tangential gap increment (beyond first
        // yield): its direction is M, whatever the pressure does. The stress
        // relative to the centre sigma alpha, from which M is formed above,
        // carries (sigma_commit - sigma) alpha where the pressure changes:
        // a rise turned the slide against the back stress, a fall counted
        // the excess of |trial| / sigma over the bound as softening (a held
        // slide lost friction to every fall of its pressure). A step of no
        // slide (the pressure alone changes) moves nothing but a back stress
        // above the bound, which a pressure that lowered it puts on it.
        const double along = std::hypot(delg[0], delg[1]);
        if (sigma > tol && yf > Settings::entryTolerance) {
            closed = true;
            if (along > 0.0) M = {delg[0] / along, delg[1] / along, 0.0};
            const double held = std::hypot(d.Trial_Alpha[0], d.Trial_Alpha[1]);
            if (!(along > 0.0)) {
                if (held > tempMu)
                    for (int k = 0; k < 2; ++k) tempA[k] *= tempMu / held;
                slip = Vec3{};
            }
        }
        if (closed && along > 0.0) {
            // The pressure moves from the committed one to the step's along
            // the slide, and the bound with it: a falling pressure raises the
            // peak, and the back stress hardens up to the raised bound before
            // it softens on. Taken at the step's pressure for the whole slide,
            // the bound rose at the step's start and the slide hardened where
            // the law softens, an error of the order of the step (0.518
            // against 0.525 at steps of 0.05 mm with the pressure falling from
            // 150 to 60 kPa over 0.15 mm). The slide is cut where ln sigma
            // passes a multiple of pressurePiece (the pressure linear along
            // it), each piece taken at its end's pressure: a cut appears at a
            // piece's end, so that the force stays a continuous function of
            // the gap for the tangent by differences. One piece where the
            // pressure holds.
            const double sigma0 = -d.tA[2];
            std::array<double, boundSubSteps + 1> cutAt{}, cutSigma{};
            int pieces = 0;
            if (sigma0 > tol && sigma != sigma0) {
                const double l0 = std::log(sigma0), l1 = std::log(sigma);
                double q = pressurePiece;
                while (std::fabs(l1 - l0) / q >= boundSubSteps) q *= 2.0;
                const double lo = std::min(l0, l1), hi = std::max(l0, l1);
                for (double m = std::floor(lo / q) + 1.0; m * q < hi && pieces < boundSubSteps; m += 1.0) {
                    const double at = (std::exp(m * q) - sigma0) / (sigma - sigma0);
                    cutAt[pieces] = at;
                    cutSigma[pieces++] = std::exp(m * q);
                }
                if (l1 < l0) {
                    std::reverse(cutAt.begin(), cutAt.begin() + pieces);
                    std::reverse(cutSigma.begin(), cutSigma.begin() + pieces);
                }
            }
            cutAt[pieces] = 1.0;
            cutSigma[pieces++] = sigma;
            // The friction of the committed state carried to a pressure,
            // pieceMu at pressure pieceSigma: a peak scales with the pressure's
            // peak; past it, the softened friction's excess over mu_r scales
            // with the peak's (the share of the drop, and so kappa, held).
            double pieceMu = d.mu_p_commit > 0.0 ? d.mu_p_commit : peakFriction(d, sigma0);
            double piecePeak = peakFriction(d, sigma0);
            bool piecePrePeak = d.mu_p_commit > 0.0 ? d.pre_peak_commit : true;
            const double stepPeak = d.mu_peak;
            double Dlambda = 0.0;
            for (int j = 0; j < pieces; ++j) {
                const double peakJ = peakFriction(d, cutSigma[j]);
                // The pressure at the piece's start, from which it moves to
                // cutSigma[j] along the piece (for its work).
                const double pieceStart = j > 0 ? cutSigma[j - 1] : std::max(0.0, sigma0);
                if (pieces > 1) {
                    tempMu = piecePrePeak ? pieceMu * peakJ / piecePeak
                                          : std::max(mu_r, peakJ + (peakJ - mu_r) * (pieceMu - piecePeak) /
                                                                     (piecePeak - mu_r + tol));
                    d.mu_peak = piecePrePeak ? tempMu : peakJ;
                }
                const double bound = (1.0 - yield_ratio) * tempMu, sat = bound / 0.95;
                const double slideJ = along * (cutAt[j] - (j > 0 ? cutAt[j - 1] : 0.0));
                // The back stress along M and across it, (-M1, M0); one beyond
                // the bound (a pressure that lowered it) starts on it, as a
                // straight slide from beyond it does.
                double a0 = tempA[0] * M[0] + tempA[1] * M[1];
                double p0 = tempA[1] * M[0] - tempA[0] * M[1];
                const double r0 = std::hypot(a0, p0);
                if (r0 > bound) {
                    a0 *= bound / r0;
                    p0 *= bound / r0;
                }
                const double k = p0 / (sat - a0);
                const double crossing = boundCrossing(a0, k, bound, sat);
                const double toBound =
                    std::max(0.0, hardeningSlide(crossing, sat, ha) - hardeningSlide(std::min(a0, crossing), sat, ha));
                // The stress of the piece is its pressure's, cutSigma[j] alpha:
                // where the pressure steps between pieces, or a back stress
                // beyond the bound is put on it, the stress moves without
                // slide and does no work.
                if (slideJ <= toBound) {
                    const double a1 = hardenedAlong(a0, slideJ, crossing, sat, ha);
                    // The multiplier, the integral of da / (ha (1 - a / sat)).
                    Dlambda += (sat / ha) * std::log((1.0 - a0 / sat) / (1.0 - a1 / sat));
                    const double p1 = k * (sat - a1);
                    tempA = {a1 * M[0] - p1 * M[1], a1 * M[1] + p1 * M[0], 0.0};
                    if (d.path_wanted)
                        work += hardeningWorkAlong(a0, a1, slideJ, crossing, sat, ha, pieceStart, cutSigma[j]);
                } else {
                    // The rest of the slide on the bound, softening from its
                    // friction; the multiplier of that part at its rate there.
                    branch |= ShearBranch::PeakPassed;
                    d.pre_peak = false;
                    double theta = std::atan2(k * (sat - crossing), crossing);
                    const double rest = slideJ - toBound;
                    const double nominal = d.softening_rate > 0.0 ? 0.05 / d.softening_rate : rest;
                    auto friction = [&](double slide) { return softenedFriction(d, tempMu, slide, softeningUnit); };
                    const double slid = slideOnBound(theta, rest, ha, nominal, friction);
                    const double a1 = friction(slid);
                    // On the bound the stress along the slide is sigma mu cos
                    // theta, and dkappa = cos theta du: its work is the integral
                    // of sigma mu over kappa, the pressure taken as moving
                    // with kappa from the crossing's to the piece's end's.
                    if (d.path_wanted) {
                        const double atBound = pieceStart + (cutSigma[j] - pieceStart) * toBound / slideJ;
                        work += hardeningWorkAlong(std::min(a0, crossing), crossing, toBound, crossing, sat, ha,
                                                   pieceStart, atBound);
                        auto stress = [&](double kappa) {
                            return (atBound + (cutSigma[j] - atBound) * kappa / slid) * friction(kappa);
                        };
                        work += gradedIntegral(stress, slid);
                    }
                    tempMu = a1;
                    branch &= ~(ShearBranch::ResidualReached | ShearBranch::SoftenedWhole);
                    branch |= a1 <= mu_r ? ShearBranch::ResidualReached : ShearBranch::SoftenedWhole;
                    const double c = std::cos(theta), s = std::sin(theta);
                    tempA = {a1 * (c * M[0] - s * M[1]), a1 * (c * M[1] + s * M[0]), 0.0};
                    const double N0 = 1.0 / std::sqrt(1.0 + bound * bound);
                    Dlambda += slid * N0 / (N0 + 0.05);
                }
                pieceMu = tempMu;
                piecePeak = peakJ;
                piecePrePeak = d.pre_peak;
            }
            // The peak the softening started from, as the whole step's.
            d.mu_peak = stepPeak;
            slip = {Dlambda * delg[0], Dlambda * delg[1], 0.0};
        }
    } else {
        // The hardening-only law integrated along the step's slide (its
        // direction M, the tangential gap increment, fixed within the step),
        // as the softening laws' hardening within their bound, the
        // saturation sat = mu_r taking the place of the bound, which the back
        // stress never reaches: along M, a hardens by hardenedAlong; across
        // it, p / (sat - a) holds. So the answer does not depend on the
        // step's size: a single corrector pass took one explicit step of the
        // rate, 0.1000 / 0.0950 / 0.0938 after a slide of 2e-3 in steps of
        // 2e-3 / 5e-4 / 1e-4 for the law's 0.0934; and the coupled hard law's
        // further passes, their directions taken from the corrected stress,
        // held a slide turned by a right angle where it was.
        const double along = std::hypot(delg[0], delg[1]);
        if (sigma > tol && yf > Settings::entryTolerance) {
            closed = true;
            slip = Vec3{};
            if (along > 0.0) {
                M = {delg[0] / along, delg[1] / along, 0.0};
                const double sat = (1.0 - yield_ratio) * mu_r;
                const double a0 = d.Trial_Alpha[0] * M[0] + d.Trial_Alpha[1] * M[1];
                const double p0 = d.Trial_Alpha[1] * M[0] - d.Trial_Alpha[0] * M[1];
                if (a0 < sat) {
                    const double k = p0 / (sat - a0);
                    const double a1 = hardenedAlong(a0, along, sat, sat, ha);
                    const double p1 = k * (sat - a1);
                    tempA = {a1 * M[0] - p1 * M[1], a1 * M[1] + p1 * M[0], 0.0};
                    // The multiplier, the integral of da / (ha (1 - a / sat)):
                    // the slide less the part of the rate's second term, kept
                    // finite where a reaches sat to round-off.
                    const double Dlambda = std::max(0.0, along - (rootIntegral(a1) - rootIntegral(a0)) / ha);
                    if constexpr (Settings::slip == HardeningSlip::MultiplierDirection)
                        slip = {Dlambda * M[0], Dlambda * M[1], 0.0};
                    if constexpr (Settings::slip == HardeningSlip::MultiplierIncrement)
                        slip = {Dlambda * delg[0], Dlambda * delg[1], 0.0};
                    if (d.path_wanted)
                        work += hardeningWorkAlong(a0, a1, along, sat, sat, ha, std::max(0.0, -d.tA[2]), sigma);
                } else if (d.path_wanted) {
                    // Saturated: the back stress holds along the slide.
                    work += 0.5 * (std::max(0.0, -d.tA[2]) + sigma) * a0 * along;
                }
            }
        }
    }
    // Each pass restarts from the trial state with the latest directions.
    while (!closed && yf > Settings::entryTolerance && passes < Settings::passes &&
           relativeChange > Settings::relativeTolerance) {
        const double previous = yf;
        tempT = trial;
        tempA = d.Trial_Alpha;
        if constexpr (Settings::softening) tempMu = d.mu_p;
        // Hardening direction: saturates at mu_r, or a twentieth above the peak.
        const double saturation =
            Settings::softening ? ((1.0 - yield_ratio) / 0.95) * tempMu : (1.0 - yield_ratio) * mu_r;
        Vec3 H{};
        for (int k = 0; k < 3; ++k) H[k] = ha * M[k] - (ha / saturation) * d.Trial_Alpha[k];
        const double XiH = Xi[0] * H[0] + Xi[1] * H[1];
        const double NEM = C[0][0] * N[0] * M[0] + C[1][1] * N[1] * M[1] + C[2][2] * N[2] * M[2];
        double Dlambda = (C[0][0] * N[0] * delg[0] + C[1][1] * N[1] * delg[1]) / (NEM - XiH);
        if (!(Dlambda >= 0.0)) Dlambda = 0.0;
        const Vec3 correction = contact::times(C, M);
        addScaled(tempT, -Dlambda, correction);
        addScaled(tempA, Dlambda, H);

        // The bound (mu_r, or the peak or the softened friction): beyond it,
        // the step is taken back and only the part that brings |alpha| to
        // the bound is applied.
        const double bound = Settings::softening ? (1.0 - yield_ratio) * tempMu : (1.0 - yield_ratio) * mu_r;
        if (contact::norm(tempA) > bound) {
            branch |= ShearBranch::PeakPassed;
            tempT = trial;
            tempA = d.Trial_Alpha;
            const Vec3 step{Dlambda * H[0], Dlambda * H[1], Dlambda * H[2]};
            if constexpr (Settings::softening) {
                d.pre_peak = false;
                // The share x of the hardening step that brings |alpha| to the
                // bound; the rest of the step's slide, (1 - x) of it, softens.
                // A step that starts on the softened bound slides on it by the
                // trial stress's excess over it, |trial| / sigma - bound, per
                // ha: the plastic slide of a return to a circle, the whole
                // slide of a straight one, and a smooth function of the step
                // for a turned one.
                double a, unused, x;
                boundRoots(tempA, step, tempMu, a, unused, x);
                if (!(a > 0.0) || !(x > 0.0)) x = 0.0;
                if (x > 1.0) x = 1.0;
                double slide = (1.0 - x) * std::hypot(delg[0], delg[1]);
                if (!d.pre_peak_commit && contact::norm(tempA) >= (1.0 - 1e-9) * bound) {
                    slide = std::max(0.0, std::hypot(trial[0], trial[1]) / sigma - bound) / ha;
                    x = 0.0;
                }
                const double softened = softenedFriction(d, tempMu, slide, softeningUnit);
                // A return to the softened bound along the trial stress, as on
                // a circle: the friction turns with the slide and its part
                // across a turned slide decays by sigma mu / |trial| a step
                // (the stiffness across the slide is that share of G), where
                // the direction of the hardening step reverses that part once
                // the step's multiplier passes sat / ha.
                const double radial = std::hypot(trial[0], trial[1]);
                const Vec3 direction = radial > 0.0 ? Vec3{trial[0] / radial, trial[1] / radial, 0.0} : M;
                for (int k = 0; k < 3; ++k) tempA[k] = softened * direction[k];
                tempMu = softened;
                branch |= softened <= mu_r ? ShearBranch::ResidualReached : ShearBranch::SoftenedWhole;
                // The multiplier of the part beyond the bound, as without softening.
                Dlambda = (1.0 - x) * Dlambda;
            } else {
                double a, unused, x;
                boundRoots(tempA, step, mu_r, a, unused, x);
                if (a == 0.0) {
                    LAMBDA = 0.0;
                } else if (x > 1.0) {
                    LAMBDA = 1.0;
                    addScaled(tempA, 1.0, step);
                    addScaled(tempT, -Dlambda, correction);
                } else if (x >= 0.0 && x < 1.0) {
                    LAMBDA = x;
                    addScaled(tempA, x, step);
                    addScaled(tempT, -x * Dlambda, correction);
                    Dlambda = (1.0 - x) * Dlambda;
                }
            }
        }
        if constexpr (Settings::slip == HardeningSlip::MultiplierDirection)
            slip = {Dlambda * M[0], Dlambda * M[1], 0.0};

        if constexpr (Settings::slip == HardeningSlip::MultiplierIncrement)
            slip = {Dlambda * delg[0], Dlambda * delg[1], 0.0};

        yf = yieldValue(tempT, tempA, sigma, ky);
        ++passes;
        relativeChange = std::fabs((yf - previous) / previous);
        flowDirections(tempT, tempA, sigma, ky, M, N);
        Xi = {-sigma * M[0], -sigma * M[1], -sigma * M[2]};
    }

    // The tangential stress sits at the centre of the point-sized surface.
    d.Trial_Alpha = tempA;
    if constexpr (Settings::softening) d.mu_p = tempMu;
    t = {sigma * tempA[0], sigma * tempA[1], -sigma};
    if (d.path_wanted) {
        // The corrector's passes (a slide without pressure, whose stress is
        // about 0) take the mean of the stresses at the slide's ends.
        if (!closed)
            work += 0.5 * ((d.tA[0] + elasticShare * increment[0] + t[0]) * delg[0] +
                           (d.tA[1] + elasticShare * increment[1] + t[1]) * delg[1]);
        d.path_work = work;
    }
    if constexpr (Settings::slip == HardeningSlip::BackStressChange)
        for (int k = 0; k < 3; ++k)
            slip[k] = delg[k] - (tempA[k] - d.Alpha[k]) * contact::reference_pressure / kt;
    return branch;
}

template struct HardeningShear<HardHardeningSettings>;
template struct HardeningShear<SoftHardeningSettings>;
template struct HardeningShear<HardSofteningSettings>;
template struct HardeningShear<SoftSofteningSettings>;
template struct HardeningShear<CoupledHardHardeningSettings>;
template struct HardeningShear<CoupledSoftHardeningSettings>;

// ============================================================ energy account

namespace {

// 1 - e^(-x) (1 + x), by its series where the two terms nearly cancel.
double softWorkFactor(double x) {
    if (std::fabs(x) > 0.1) return 1.0 - std::exp(-x) * (1.0 + x);
    // sum over n >= 2 of (-1)^n (n - 1) x^n / n!
    double term = x * x / 2.0, sum = 0.0;
    for (int n = 2; n < 20; ++n) {
        sum += (n - 1) * term;
        term *= -x / (n + 1);
    }
    return sum;
}

// The elastic energy density of the state (t, normal gap gn) and the energy
// stored in the back stress p alpha, at the shear modulus of the pressure.
double elasticEnergy(const ContactData& d, const Vec3& t, double gn) {
    double W = SoftNormalLaw::energy(d, gn);
    const double G = d.shear_stiffness * -t[2] / contact::reference_pressure;
    if (G > 0.0) W += (t[0] * t[0] + t[1] * t[1]) / (2.0 * G);
    return W;
}
double backStressEnergy(const ContactData& d, const Vec3& alpha, double tn) {
    const double p = -tn;
    if (!(p > 0.0) || !(d.shear_stiffness > 0.0)) return 0.0;
    return p * (alpha[0] * alpha[0] + alpha[1] * alpha[1]) * contact::reference_pressure / (2.0 * d.shear_stiffness);
}

}  // namespace

double SoftNormalLaw::energy(const ContactData& d, double gn) {
    if (!(gn < 0.0)) return 0.0;
    const double kn0 = d.initial_axial_stiffness, beta = d.stiffening_rate;
    auto curve = [&](double g) { return beta != 0.0 ? kn0 / (beta * beta) * softWorkFactor(beta * g) : 0.5 * kn0 * g * g; };
    if (!(gn < d.delmax) || !(d.delmax < 0.0)) return curve(gn);
    // Beyond the cap: the straight line of slope kmax through F(delmax).
    const double dm = d.delmax, beyond = gn - dm;
    const double Fm = kn0 * dm * std::exp(-beta * dm);
    return curve(dm) + Fm * beyond + 0.5 * d.max_axial_stiffness * beyond * beyond;
}

template <StressEnergySplit split>
void accountStressEnergy(ContactData& d) {
    const double kt = d.shear_stiffness, pref = contact::reference_pressure;
    for (int k = 0; k < 3; ++k) {
        d.g_incr[k] = d.g[k] - d.g_commit[k];
        d.t_avg[k] = 0.5 * (d.tC[k] + d.tA[k]);
    }
    // The normal law's work over the step (it depends on the normal gap
    // alone, 0 while open); the tangential work of the path the shear law
    // took where the update formed it, else the mean stress's.
    const double normalWork = SoftNormalLaw::energy(d, d.g[2]) - SoftNormalLaw::energy(d, d.g_commit[2]);
    const double tangentialWork = d.path_known ? d.path_work : d.t_avg[0] * d.g_incr[0] + d.t_avg[1] * d.g_incr[1];
    d.path_known = false;
    if constexpr (split == StressEnergySplit::BackStress) {
        for (int k = 0; k < 3; ++k) {
            d.Alpha_incr[k] = d.Trial_Alpha[k] - d.Alpha[k];
            d.Alpha_avg[k] = 0.5 * (d.Trial_Alpha[k] + d.Alpha[k]);
        }
        // The shear modulus of the committed normal pressure, or of the new
        // one when the contact takes its first pressure in the step; with
        // neither (or no shear stiffness) the shear increment is all slip.
        const double pressure = d.tA[2] != 0.0 ? d.tA[2] : d.tC[2];
        const double Gc = (-kt / pref) * pressure;
        for (int k = 0; k < 2; ++k) d.g_elastic_incr[k] = Gc != 0.0 ? (d.tC[k] - d.tA[k]) / Gc : 0.0;
        d.g_elastic_incr[2] = d.g_incr[2];
        d.g_plastic_incr = {d.g_incr[0] - d.g_elastic_incr[0], d.g_incr[1] - d.g_elastic_incr[1], 0.0};
    } else {
        for (int k = 0; k < 3; ++k) {
            d.Alpha_incr[k] = d.tC[k] - d.tA[k];
            d.Alpha_avg[k] = 0.5 * (d.Trial_Alpha[k] * d.tC[2] + d.Alpha[k] * d.tA[2]);
        }
        d.g_elastic_incr = {d.g_incr[0] - d.g_plastic_incr[0], d.g_incr[1] - d.g_plastic_incr[1], d.g_incr[2]};
    }
    std::array<double, 6> e{};
    e[ElasticEnergy] = elasticEnergy(d, d.tC, d.g[2]) - elasticEnergy(d, d.tA, d.g_commit[2]);
    e[HardeningEnergy] = backStressEnergy(d, d.Trial_Alpha, d.tC[2]) - backStressEnergy(d, d.Alpha, d.tA[2]);
    e[InputWork] = normalWork + tangentialWork;
    e[PlasticWork] = e[InputWork] - e[ElasticEnergy];
    e[Dissipation] = e[PlasticWork] - e[HardeningEnergy];
    for (int term : {ElasticEnergy, HardeningEnergy, PlasticWork, Dissipation, InputWork}) {
        d.energy_incr[term] += e[term];
        d.energy_cumu[term] += e[term];
    }
}

template void accountStressEnergy<StressEnergySplit::BackStress>(ContactData&);
template void accountStressEnergy<StressEnergySplit::StressIncrement>(ContactData&);
