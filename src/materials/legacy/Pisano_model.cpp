/*
 * Integrates one strain increment explicitly from the committed stress and history, with no
 * iteration. integrate works on a copy of committed, finds the loading direction, then the
 * distance to the bounding surface and the plastic modulus, and writes trial stress, plastic
 * strain, tangent and history together. Since it never reads trial, repeated trial increments
 * within a step start from the same point; commitInternal and revertInternal move the history
 * between the two.
 */
#include "materials/legacy/Pisano_model.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "domain/ClassRegistry.h"

using elastoplastic::dev;
using elastoplastic::dot;
using elastoplastic::kronecker;
using elastoplastic::norm;
using elastoplastic::outer;
using elastoplastic::pressure;
using elastoplastic::Tensor2;
using elastoplastic::Tensor4;

// No statement makes this model and the broker makes none.
VESK_REGISTER_TAG(NDMaterial, Pisano_model, 33);

namespace {
constexpr double kSqrt23 = 0.816496580927726;
// A 13 shear strain increment at most this is no loading direction (2^-26).
constexpr double kCheckForZero = 1.4901161193847656e-08;
}  // namespace

Pisano_model::Pisano_model(int tag, double E, double v, double M, double kd, double xi, double h, double m,
                           double rho, double initialConfiningStress, double beta_min)
    : AcceleratedModelBase(tag, classTag, E, v, rho, initialConfiningStress,
                           legacy::hydrostatic(-initialConfiningStress), Search{}),
      M(M), kd(kd), xi(xi), h(h), m(m), beta_min(beta_min), Ee(legacy::isotropicElasticity(E, v)) {
    // previousLoadDirection stays zero in start, so the first increment gives a zero product with
    // it and cannot count as a reversal.
    start.beta = start.betaAtReversal = kSqrt23 * M;
    start.loadDirection[2] = start.loadDirection[6] = -0.7071;
    revertToStart();
}

Pisano_model::Pisano_model() : Pisano_model(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) {}

// Only parameters are passed on: the copy begins at the start state, not at this point's stress
// and history.
NDMaterial* Pisano_model::getCopy() { return new Pisano_model(getTag(), E, v, M, kd, xi, h, m, rho, p0, beta_min); }

double Pisano_model::distance(const History& s, const Tensor2& n) const {
    if (!(norm(n) > 1.4901161193847656e-05)) return s.beta;
    // Positive root of |alpha + beta n|^2 = 2/3 M^2 for a unit n. With M = 1.2 the radius is 0.98;
    // for alpha = 0.5 n, b = 1, c = -0.71 and disc = 3.84, so beta is 0.48, while the opposite
    // direction gives 1.48.
    const double b = 2.0 * dot(n, s.alpha);
    const double c = dot(s.alpha, s.alpha) - 2.0 / 3.0 * M * M;
    const double disc = b * b - 4.0 * c;
    if (disc < 0.0) return beta_min;
    return std::max((std::sqrt(disc) - b) / 2.0, beta_min);
}

int Pisano_model::integrate(const Tensor2& d) {
    History s = committed;
    const double G = E / (2.0 * (1.0 + v));
    const double K = E / (3.0 * (1.0 - 2.0 * v));
    const double p = pressure(sigC);
    const Tensor2 e = dev(d);
    const double t = elastoplastic::trace(d);

    Tensor2 n;
    if (std::fabs(e[2]) > kCheckForZero) n[2] = n[6] = e[2] > 0.0 ? 0.7071 : -0.7071;
    s.loadDirection = n;
    s.beta = distance(s, n);
    if (dot(n, s.previousLoadDirection) < 0.0) s.betaAtReversal = s.beta;
    const double gap = std::fabs(s.beta - s.betaAtReversal);
    // At a reversal beta equals its reversal value, so the gap is zero and the huge modulus makes
    // the step practically elastic.
    const double Hp = gap > 1e-15 ? h * p * std::pow(s.beta / gap, m) : 1e20;
    const double Dil = xi * dot(kSqrt23 * kd * n - s.alpha, n) * (1.0 - norm(s.alpha) / (kSqrt23 * M));
    const Tensor2 I = kronecker();
    const Tensor2 R = n - (Dil / 3.0) * I;
    const double na = dot(n, s.alpha);
    const double chi = 2.0 / 3.0 * Hp + 2.0 * G - Dil * K * na;
    double dLambda = (2.0 * G * dot(n, e) + K * na * t) / chi;
    if (!(std::fabs(chi) > 0.0) || !std::isfinite(chi) || !std::isfinite(dLambda)) {
        std::cerr << "Pisano_model::setTrialStrainIncr - the plastic denominator is " << chi
                  << ": the strain increment cannot be integrated" << std::endl;
        sigT = sigC;
        epsT = epsC;
        epT = epC;
        trial = committed;
        return -1;
    }
    dLambda = std::max(0.0, dLambda);
    const Tensor2 dPlastic = dLambda * R;
    sigT = sigC + Ee * (d - dPlastic);
    epT = epC + dPlastic;
    const double pNew = pressure(sigT);
    s.alpha = pNew > 1.4901161193847656e-05 ? (1.0 / pNew) * dev(sigT) : Tensor2{};

    const double c1 = K * K * Dil * na / chi + K - 2.0 * G / 3.0;
    const double c2 = -2.0 * G * K * na / chi;
    const double c3 = 2.0 * G * K * Dil / chi;
    const double c4 = -4.0 * G * G / chi;
    tangent = c1 * outer(I, I) + c2 * outer(n, I) + c3 * outer(I, n) + c4 * outer(n, n);
    for (int ij = 0; ij < 9; ++ij) tangent(ij, ij) += 2.0 * G;
    s.previousLoadDirection = n;
    trial = s;
    return 0;
}

const Matrix& Pisano_model::getTangent() {
    static constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    for (int I = 0; I < 6; ++I)
        for (int J = 0; J < 6; ++J) {
            // Tensor entry ij sits at 3 i + j, so 13 is 2. Without a loading direction its
            // diagonal entry is 2G, and halving gives the G that multiplies an engineering shear
            // strain.
            const double value = tangent(3 * pairs[I][0] + pairs[I][1], 3 * pairs[J][0] + pairs[J][1]);
            D(I, J) = J < 3 ? value : 0.5 * value;
        }
    return D;
}
