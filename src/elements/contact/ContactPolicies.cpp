#include "elements/contact/ContactPolicies.h"

#include <iostream>
#include <map>
#include <tuple>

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
        t2 = {0.0, 1.0, 0.0};
        t1 = {n[2], 0.0, -n[0]};  // t2 x n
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

Vec3 SolidPairCoupling::relativePosition(Node* const (&n)[2]) {
    const Vector& X1 = n[0]->getCrds();
    const Vector& X2 = n[1]->getCrds();
    const Vector& u1 = n[0]->getTrialDisp();
    const Vector& u2 = n[1]->getTrialDisp();
    return {(X2[0] + u2[0]) - (X1[0] + u1[0]), (X2[1] + u2[1]) - (X1[1] + u1[1]), (X2[2] + u2[2]) - (X1[2] + u1[2])};
}

Vec3 SolidPairCoupling::relativeVelocity(Node* const (&n)[2]) {
    const Vector& v1 = n[0]->getTrialVel();
    const Vector& v2 = n[1]->getTrialVel();
    return {v2[0] - v1[0], v2[1] - v1[1], v2[2] - v1[2]};
}

void SolidPairCoupling::placeStiffness(const Mat3& S, Matrix& K) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            K(i, j) = S[i][j];
            K(i + 3, j + 3) = S[i][j];
            K(i, j + 3) = -S[i][j];
            K(i + 3, j) = -S[i][j];
        }
}

void SolidPairCoupling::placeForce(const Vec3& f, Vector& F) {
    for (int i = 0; i < 3; ++i) {
        F[i] = -f[i];
        F[i + 3] = f[i];
    }
}

void SolidPairCoupling::addForce(const Vec3& f, Vector& F) {
    for (int i = 0; i < 3; ++i) {
        F[i] -= f[i];
        F[i + 3] += f[i];
    }
}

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
        return getDelmax(0, 1000, 0.0, kmax / kn0, 0.5 * kmax / kn0, kn0, beta, kmax, res);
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

void SoftNormalLaw::prepareCap(ContactData& d, int tag, const char* message) {
    const double kn0 = d.initial_axial_stiffness, beta = d.stiffening_rate, kmax = d.max_axial_stiffness;
    d.axial_stiffness = kn0;
    d.delmax = beta != 0.0 ? -capPenetration(kn0, beta, kmax) : 0.0;
    const double k = kn0 * std::exp(-beta * d.delmax) * (1.0 - beta * d.delmax);
    const double res = kmax - (k < 10.0 * kmax ? k : 10.0 * kmax);
    if (std::fabs(res) > kn0 / 100.0)
        std::cout << message << tag << " max_kn could not found upto accuracy res:: " << res << std::endl;
}

// ============================================================ Coulomb friction

void CoulombShear::apply(const ContactData& d, double kn, double p, const Vec3& delg, Vec3& t, Mat3& C, Vec3& slip) {
    const double kt = d.shear_stiffness, mu = d.friction_ratio;
    C = contact::diagonal(kt, kt, kn);
    const Vec3 predictor{d.tA[0] + kt * delg[0], d.tA[1] + kt * delg[1], p};
    t = predictor;
    const double s = std::sqrt(predictor[0] * predictor[0] + predictor[1] * predictor[1]);
    if (mu * p + s <= tol) return;  // stick
    if (std::fabs(mu * p) <= tol) {
        // No normal force to carry friction: no tangential force.
        C = contact::diagonal(0.0, 0.0, kn);
        t = {0.0, 0.0, p};
        return;
    }
    slip = delg;
    if (s == 0.0) return;  // nothing tangential to return along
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
}
