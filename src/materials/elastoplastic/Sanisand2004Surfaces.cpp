#include "materials/elastoplastic/Sanisand2004Surfaces.h"

#include <cmath>

#include "materials/elastoplastic/LinearIsotropic3D_EL.h"
#include "materials/elastoplastic/PressureDependentElasticity.h"
#include "materials/elastoplastic/Sanisand2004_EV.h"

namespace elastoplastic::sanisand2004 {

namespace {

constexpr double kSqrt2over3 = 0.816496580927726;
constexpr double kZero = 1e-15;
constexpr double kReversalModulus = 1e10;
constexpr int kZ = 9;       // first column of the fabric block
constexpr int kAlpha = 18;  // first column of the back-stress block

// x^T J: the gradient of a : T when T has the Jacobian J and a is held.
Gradient contract(const Tensor2& a, const Jacobian& J) { return a * J; }

void addScaled(Gradient& to, double s, const Gradient& g) { axpy(to, s, g); }

Gradient scaled(double s, const Gradient& g) { return s * g; }

// The Jacobian of the outer product t (x) g: row i is t_i g.
void addOuter(Jacobian& J, double s, const Tensor2& t, const Gradient& g) {
    for (int i = 0; i < 9; ++i) {
        const double ti = s * t[i];
        if (ti == 0.0) continue;
        for (int c = 0; c < 27; ++c) J(i, c) += ti * g[c];
    }
}

Tensor2 transpose(const Tensor2& t) {
    Tensor2 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[3 * i + j] = t[3 * j + i];
    return r;
}

}  // namespace

double shearModulus(const Constants& c, double e, const Tensor2& sigma) {
    const double p = std::fmax(c.p_cut, pressure(sigma));
    return sanisand2004ShearModulus(c.G0, c.Pat, e, p);
}

void elasticStiffness(const Constants& c, double e, const Tensor2& sigma, Tensor4& E) {
    const double G = shearModulus(c, e, sigma);
    const double young = 2.0 * G * (1.0 + c.nu);
    const double lambda = c.nu * young / ((1.0 + c.nu) * (1.0 - 2.0 * c.nu));
    isotropicStiffness(lambda, G, E);
}

double yieldValue(const Constants& c, const State& s, const Tensor2& sigma) {
    const double p = pressure(sigma);
    return norm(dev(sigma) - p * s.alpha) - kSqrt2over3 * c.m * p;
}

void evaluate(const Constants& c, const State& s, const Tensor2& sigma, bool derivatives, Point& out) {
    out = Point{};
    const double p = pressure(sigma);
    out.p = p;
    const Tensor2 r = dev(sigma) - p * s.alpha;
    out.R = norm(r);
    out.f = out.R - kSqrt2over3 * c.m * p;

    // Critical state (the void ratio held fixed).
    const bool compressed = p > 0.0;
    const double pr = p / c.Pat;
    out.ec = compressed ? c.ec_ref - c.lambda_c * std::pow(pr, c.xi) : c.ec_ref;
    out.psi = s.e - out.ec;
    out.b0 = compressed ? c.G0 * c.h0 * (1.0 - c.ch * s.e) / std::sqrt(pr) : 0.0;
    if (out.R < kZero) return;
    out.hasDirection = true;
    const Tensor2 n = (1.0 / out.R) * r;
    out.n = n;
    const Tensor2 delta = kronecker();

    // Yield gradients: d|r|/dsigma = n - tr(n)/3 delta + (alpha:n)/3 delta, d|r|/dalpha = -p n.
    const double an = dot(s.alpha, n);
    out.df_dsigma = n + ((an - trace(n)) / 3.0 + kSqrt2over3 * c.m / 3.0) * delta;
    out.df_dalpha = (-p) * n;

    // Lode factor.
    const Tensor2 n2 = product(n, n);
    out.cos3theta = compressed ? sanisandCos3Theta(n) : 1.0;
    const double cr = c.Me / c.Mc;
    const double k1 = (1.0 - cr) / cr;
    out.g = sanisandLodeFactor(cr, out.cos3theta);

    // Dilatancy.
    const double zn = dot(s.z, n);
    out.Ad = c.A0 * (1.0 + std::fmax(zn, 0.0));
    const double expD = std::exp(c.nd * out.psi);
    out.alphaD = kSqrt2over3 * (out.g * c.Mc * expD - c.m);
    const double X = out.alphaD - an;  // (alpha_d n - alpha) : n
    out.D = out.Ad * X;

    // Flow.
    const double B = 1.0 + 1.5 * k1 * out.g * out.cos3theta;
    const double C = 3.674234614174767 * k1 * out.g;
    const Tensor2 n2dev = n2 - (1.0 / 3.0) * delta;
    out.flow = B * n + C * n2dev - (out.D / 3.0) * delta;

    // Back-stress ratio rate.
    const double expB = std::exp(-c.nb * out.psi);
    out.alphaB = kSqrt2over3 * (out.g * c.Mc * expB - c.m);
    const Tensor2 b = out.alphaB * n - s.alpha;
    out.reversalDistance = dot(s.alpha - s.alphaIn, n);
    // h = b0 / ((alpha - alpha_in) : n), at most 1e10: right after a load
    // reversal the distance is zero and the hardening, in effect, infinite.
    const bool finiteH = out.reversalDistance > 0.0 && out.b0 < kReversalModulus * out.reversalDistance;
    out.h = finiteH ? out.b0 / out.reversalDistance : kReversalModulus;
    out.alphaRate = (2.0 / 3.0 * out.h) * b;

    // Fabric rate.
    const double dilation = std::fmax(-out.D, 0.0);
    const Tensor2 w = c.z_max * n + s.z;
    out.zRate = (-c.cz * dilation) * w;

    if (!derivatives) return;

    // ---------------------------------------------------------- derivatives
    Gradient dp;
    for (int d : {0, 4, 8}) dp[d] = -1.0 / 3.0;
    // dr/d(sigma, z, alpha): the deviatoric projector plus alpha (x) delta / 3, 0, -p I.
    Jacobian dr;
    for (int i = 0; i < 9; ++i) {
        dr(i, i) = 1.0;
        dr(i, kAlpha + i) = -p;
        for (int d : {0, 4, 8}) dr(i, d) += (i % 4 == 0 ? -1.0 / 3.0 : 0.0) + s.alpha[i] / 3.0;
    }
    // dn = (I - n n) dr / R.
    Jacobian dn;
    {
        const Gradient ndr = contract(n, dr);
        for (int i = 0; i < 9; ++i)
            for (int col = 0; col < 27; ++col) dn(i, col) = (dr(i, col) - n[i] * ndr[col]) / out.R;
    }
    Gradient dcos;
    if (compressed) dcos = contract((-3.0 * 2.449489742783178) * transpose(n2), dn);
    const Gradient dg = scaled(out.g * out.g * (1.0 - cr) / (2.0 * cr), dcos);
    Gradient dpsi;
    if (compressed) dpsi = scaled(c.lambda_c * c.xi * std::pow(pr, c.xi - 1.0) / c.Pat, dp);

    // d(z:n) and d(alpha:n), with the explicit z and alpha.
    Gradient dzn = contract(s.z, dn);
    Gradient dan = contract(s.alpha, dn);
    for (int i = 0; i < 9; ++i) {
        dzn[kZ + i] += n[i];
        dan[kAlpha + i] += n[i];
    }
    Gradient dAd;
    if (zn > 0.0) dAd = scaled(c.A0, dzn);
    Gradient dalphaD = scaled(kSqrt2over3 * c.Mc * expD, dg);
    addScaled(dalphaD, kSqrt2over3 * c.Mc * expD * out.g * c.nd, dpsi);
    Gradient dD = scaled(X, dAd);
    addScaled(dD, out.Ad, dalphaD - dan);
    const Gradient dB = scaled(1.5 * k1 * out.cos3theta, dg) + scaled(1.5 * k1 * out.g, dcos);
    const Gradient dC = scaled(3.674234614174767 * k1, dg);

    // d(n^2)_ij = dn_ip n_pj + n_ip dn_pj.
    Jacobian dn2;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int q = 0; q < 3; ++q) {
                const double npj = n[3 * q + j], niq = n[3 * i + q];
                for (int col = 0; col < 27; ++col)
                    dn2(3 * i + j, col) += dn(3 * i + q, col) * npj + niq * dn(3 * q + j, col);
            }

    // m = B n + C (n^2 - delta/3) - D/3 delta.
    out.dFlow = B * dn + C * dn2;
    addOuter(out.dFlow, 1.0, n, dB);
    addOuter(out.dFlow, 1.0, n2dev, dC);
    addOuter(out.dFlow, -1.0 / 3.0, delta, dD);

    // alpha' = 2/3 h b, b = alpha_b n - alpha.
    Gradient dh;
    if (finiteH) {
        Gradient dden = contract(s.alpha - s.alphaIn, dn);
        for (int i = 0; i < 9; ++i) dden[kAlpha + i] += n[i];
        Gradient db0;
        if (compressed) db0 = scaled(-0.5 * out.b0 / p, dp);
        dh = scaled(1.0 / out.reversalDistance, db0);
        addScaled(dh, -out.h / out.reversalDistance, dden);
    }
    Gradient dalphaB = scaled(kSqrt2over3 * c.Mc * expB, dg);
    addScaled(dalphaB, -kSqrt2over3 * c.Mc * expB * out.g * c.nb, dpsi);
    Jacobian db = out.alphaB * dn;
    addOuter(db, 1.0, n, dalphaB);
    for (int i = 0; i < 9; ++i) db(i, kAlpha + i) -= 1.0;
    out.dAlphaRate = (2.0 / 3.0 * out.h) * db;
    addOuter(out.dAlphaRate, 2.0 / 3.0, b, dh);

    // z' = -cz <-D> w, w = z_max n + z.
    Jacobian dw = c.z_max * dn;
    for (int i = 0; i < 9; ++i) dw(i, kZ + i) += 1.0;
    out.dZRate = (-c.cz * dilation) * dw;
    if (out.D < 0.0) addOuter(out.dZRate, c.cz, w, dD);
}

}  // namespace elastoplastic::sanisand2004
