#ifndef VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGER_H
#define VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGER_H

// The Drucker-Prager cone whose axis moves with a pressure-scaled back stress
// alpha (a stress ratio) and whose opening is a scalar k, and the three
// plastic flows of the models built on it:
//
//   f = D - c k p - sqrt(2) beta,   D = sqrt(S:S + (2/3) k^2 a^2),
//   S = dev(sigma) - p alpha,   p = -tr(sigma) / 3,
//
// with c = sqrt(2/3) to twelve decimals. With the rounding length a and the
// cohesion term beta zero (the default) it is the sharp cone |S| = c k p:
// with alpha = 0 the surface is q = k p on every meridian (q = sqrt(3 J2));
// in a drained triaxial compression from the cell pressure sc it is reached
// at the deviator q = 3 k sc / (3 - k). With a > 0 it is the hyperbola that
// approaches the cone |S| = c k p + sqrt(2) beta far from the axis and
// crosses the axis smoothly, a from the cone's apex; there D stays at
// c k a, and every flow below takes D in place of |S|.
//
//   DruckerPrager_PF              associated: m = df/dsigma
//   DruckerPragerDeviatoric_PF    m = S / |S|: no volume change while alpha is
//                                 deviatoric
//   DruckerPragerNonAssociate_PF  m = S / |S| - (xi / 3)(c' kd - |s| / |p|) delta,
//                                 dilatant once the stress ratio |s| / |p|
//                                 passes c' kd (c' = sqrt(2/3) to full
//                                 precision), contractant below it
//
// Every derivative is the exact derivative of the value it belongs to, for
// any back stress (deviatoric or not): the Newton iteration of the implicit
// integrations and their consistent tangent rest on them. On the cone's axis
// (D = 0: S = 0 on a sharp cone), where the gradient has no direction, the
// gradient, the flow direction and their derivatives are zero; at zero
// pressure the dilatancy term, which divides by p, is left out.
//
// The components read the current values of the two variables from the
// holder they are given: AlphaEV the back stress (a Tensor2), KEV the opening.
// The yield function also gives the sharp cone's apex and the rounded cone's
// vertex, where the return mapping takes the stresses that lie beyond them
// (ReturnMapping.h).
//
// The Meridian parameter says how k measures the cone. QMeridian (the
// default) is the form above: k is the ratio q / p of triaxial compression.
// J2Meridian is the hyperbolic Drucker-Prager surface of soils and rocks,
//
//   f = sqrt(S:S / 2 + a^2 k^2) - k p - beta,
//
// k the ratio sqrt(J2) / p far from the apex and beta the cohesion term: the
// same surface written with sqrt(2) in place of c and 2 in place of 2/3,
// and scaled by 1 / sqrt(2). The flows of a J2Meridian cone carry the same
// scale, so that an associated flow is the gradient of that f.

#include <cmath>

#include "materials/elastoplastic/ComponentRecord.h"
#include "materials/elastoplastic/EvolvingVariable.h"
#include "materials/elastoplastic/SmallTensors.h"

class Channel;
class FEM_ObjectBroker;

namespace elastoplastic::drucker_prager {

// f = scale (D - slope k p - sqrt(2) beta), D = sqrt(S:S + rounding k^2 a^2).
struct QMeridian {
    static constexpr double slope = sqrt_two_thirds;
    static constexpr double rounding = 2.0 / 3.0;
    static constexpr double scale = 1.0;
};
struct J2Meridian {
    static constexpr double slope = 1.4142135623730951;  // sqrt(2)
    static constexpr double rounding = 2.0;
    static constexpr double scale = 0.7071067811865476;  // 1 / sqrt(2)
};

// The shifted deviator S = dev(sigma) - p alpha of a stress, p, |S| and, for
// the opening k and the rounding length a, D = sqrt(S:S + r k^2 a^2), r the
// meridian's rounding factor (2/3 unless given).
struct Shifted {
    Tensor2 S;
    double p;
    double R;
    double D;
    double r;
    Shifted(const Tensor2& sigma, const Tensor2& alpha, double k = 0.0, double a = 0.0,
            double rounding = QMeridian::rounding)
        : p(pressure(sigma)), r(rounding) {
        S = dev(sigma) - p * alpha;
        R = norm(S);
        D = a == 0.0 ? R : std::sqrt(R * R + r * k * k * a * a);
    }
    bool onAxis() const { return D == 0.0; }
    // dD/dk.
    double dD_dk(double k, double a) const { return a == 0.0 ? 0.0 : r * k * a * a / D; }
};

// dS/dsigma = P + alpha (x) delta / 3, P the deviatoric projector.
inline Tensor4 shiftJacobian(const Tensor2& alpha) {
    Tensor4 A = deviatoricProjector();
    for (int i = 0; i < 9; ++i)
        for (int d : {0, 4, 8}) A(i, d) += alpha[i] / 3.0;
    return A;
}

// (dS/dsigma)^T S = dev(S) + (S:alpha) delta / 3: |S| times d|S|/dsigma.
inline Tensor2 normalNumerator(const Tensor2& S, const Tensor2& alpha) {
    Tensor2 u = dev(S);
    const double c = dot(S, alpha) / 3.0;
    for (int d : {0, 4, 8}) u[d] += c;
    return u;
}

inline Tensor4 transposed(const Tensor4& A) {
    Tensor4 T;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) T(c, r) = A(r, c);
    return T;
}

// df/dsigma = scale [(dev(S) + (S:alpha) delta / 3) / D + (slope k / 3) delta]; zero on the axis.
template <class Meridian = QMeridian>
inline void gradient(const Tensor2& sigma, const Tensor2& alpha, double k, double a, Tensor2& n) {
    const Shifted x(sigma, alpha, k, a, Meridian::rounding);
    n = Tensor2{};
    if (x.onAxis()) return;
    n = (Meridian::scale / x.D) * normalNumerator(x.S, alpha);
    for (int d : {0, 4, 8}) n[d] += Meridian::scale * Meridian::slope / 3.0 * k;
}

}  // namespace elastoplastic::drucker_prager

template <class AlphaEV, class KEV, class Meridian = elastoplastic::drucker_prager::QMeridian>
class DruckerPrager_YF {
    using Tensor2 = elastoplastic::Tensor2;
    using Shifted = elastoplastic::drucker_prager::Shifted;

public:
    DruckerPrager_YF(double roundedLength = 0.0, double beta = 0.0) : a(roundedLength), beta(beta) {}

    template <class Vars>
    double operator()(const Tensor2& sigma, const Vars& vars) const {
        const double k = elastoplastic::current<KEV>(vars);
        const Shifted x(sigma, elastoplastic::current<AlphaEV>(vars), k, a, Meridian::rounding);
        return Meridian::scale * (x.D - Meridian::slope * k * x.p - std::sqrt(2.0) * beta);
    }
    template <class Vars>
    void df_dsigma_ij(const Tensor2& sigma, const Vars& vars, Tensor2& n) const {
        elastoplastic::drucker_prager::gradient<Meridian>(sigma, elastoplastic::current<AlphaEV>(vars),
                                                          elastoplastic::current<KEV>(vars), a, n);
    }
    // df/dalpha = -scale p S / D (zero on the axis) and
    // df/dk = scale (rounding k a^2 / D - slope p), in the holder's generalized order.
    template <class Vars>
    void df_dq(const Tensor2& sigma, const Vars& vars, elastoplastic::Vec<Vars::size>& g) const {
        const double k = elastoplastic::current<KEV>(vars);
        const Shifted x(sigma, elastoplastic::current<AlphaEV>(vars), k, a, Meridian::rounding);
        constexpr int oa = Vars::template offset<AlphaEV>();
        for (int i = 0; i < 9; ++i) g[oa + i] = x.onAxis() ? 0.0 : -Meridian::scale * x.p * x.S[i] / x.D;
        g[Vars::template offset<KEV>()] =
            Meridian::scale * (-Meridian::slope * x.p + (x.onAxis() ? 0.0 : x.dD_dk(k, a)));
    }

    // The apex of a sharp cone (a = 0) with a positive opening: S = 0 at the
    // mean pressure p_a = -sqrt(2) beta / (slope k) where f = 0, so
    // sigma = p_a (dev(alpha) - delta); the origin for the cohesionless cone.
    // A rounded cone has no apex.
    template <class Vars>
    bool apex(const Vars& vars, Tensor2& sigma) const {
        const double k = elastoplastic::current<KEV>(vars);
        if (a != 0.0 || !(k > 0.0)) return false;
        const double pa = -std::sqrt(2.0) * beta / (Meridian::slope * k);
        sigma = pa * elastoplastic::dev(elastoplastic::current<AlphaEV>(vars));
        for (int d : {0, 4, 8}) sigma[d] -= pa;
        return true;
    }

    // The vertex of a rounded cone (a > 0): S = 0 where D = sqrt(r) k a, at
    // p_v = (sqrt(r) k a - sqrt(2) beta) / (slope k), so that
    // sigma = p_v (dev(alpha) - delta).
    template <class Vars>
    bool roundedVertex(const Vars& vars, Tensor2& sigma) const {
        const double k = elastoplastic::current<KEV>(vars);
        if (a == 0.0 || !(k > 0.0)) return false;
        const double pv = (std::sqrt(Meridian::rounding) * k * a - std::sqrt(2.0) * beta) / (Meridian::slope * k);
        sigma = pv * elastoplastic::dev(elastoplastic::current<AlphaEV>(vars));
        for (int d : {0, 4, 8}) sigma[d] -= pv;
        return true;
    }

    double roundedLength() const { return a; }
    double cohesionTerm() const { return beta; }

protected:
    double a;
    double beta;
};

// The associated flow: m = df/dsigma of DruckerPrager_YF with the same
// rounding length.
template <class AlphaEV, class KEV, class Meridian = elastoplastic::drucker_prager::QMeridian>
class DruckerPrager_PF {
    using Tensor2 = elastoplastic::Tensor2;
    using Tensor4 = elastoplastic::Tensor4;
    using Shifted = elastoplastic::drucker_prager::Shifted;

public:
    DruckerPrager_PF(double roundedLength = 0.0) : a(roundedLength) {}

    template <class Vars>
    void operator()(const Tensor2& sigma, const Vars& vars, Tensor2& m) const {
        elastoplastic::drucker_prager::gradient<Meridian>(sigma, elastoplastic::current<AlphaEV>(vars),
                                                          elastoplastic::current<KEV>(vars), a, m);
    }
    // dm/dsigma = scale (A^T A / D - u (x) u / D^3), A = dS/dsigma, u = A^T S.
    template <class Vars>
    void dm_dsigma(const Tensor2& sigma, const Vars& vars, Tensor4& D) const {
        namespace dp = elastoplastic::drucker_prager;
        const Tensor2& alpha = elastoplastic::current<AlphaEV>(vars);
        const Shifted x(sigma, alpha, elastoplastic::current<KEV>(vars), a, Meridian::rounding);
        D = Tensor4{};
        if (x.onAxis()) return;
        const Tensor4 A = dp::shiftJacobian(alpha);
        const Tensor2 u = dp::normalNumerator(x.S, alpha);
        D = (Meridian::scale / x.D) * (dp::transposed(A) * A) -
            (Meridian::scale / (x.D * x.D * x.D)) * elastoplastic::outer(u, u);
    }
    // dm/dalpha = scale [(-p P + delta (x) (S - p alpha) / 3) / D + p u (x) S / D^3]
    // and dm/dk = scale [(slope / 3) delta - u (dD/dk) / D^2].
    template <class Vars>
    void dm_dq(const Tensor2& sigma, const Vars& vars, elastoplastic::Mat<9, Vars::size>& D) const {
        const Tensor2& alpha = elastoplastic::current<AlphaEV>(vars);
        const double k = elastoplastic::current<KEV>(vars);
        const Shifted x(sigma, alpha, k, a, Meridian::rounding);
        D = elastoplastic::Mat<9, Vars::size>{};
        if (x.onAxis()) return;
        const Tensor2 u = elastoplastic::drucker_prager::normalNumerator(x.S, alpha);
        const Tensor2 w = x.S - x.p * alpha;
        const Tensor4 P = elastoplastic::deviatoricProjector();
        const double D3 = x.D * x.D * x.D;
        const double dk = x.dD_dk(k, a) / (x.D * x.D);
        const double c = Meridian::scale;
        constexpr int oa = Vars::template offset<AlphaEV>();
        constexpr int ok = Vars::template offset<KEV>();
        for (int i = 0; i < 9; ++i) {
            const double diagonal = (i == 0 || i == 4 || i == 8) ? 1.0 / 3.0 : 0.0;
            for (int j = 0; j < 9; ++j)
                D(i, oa + j) = c * ((-x.p * P(i, j) + diagonal * w[j]) / x.D + x.p * u[i] * x.S[j] / D3);
            D(i, ok) = c * (Meridian::slope * diagonal - u[i] * dk);
        }
    }

    double roundedLength() const { return a; }

protected:
    double a;
};

// m = scale S / D, the von Mises direction of a back stress that scales with
// the pressure (with a rounding length, shortened near the axis); zero on
// the axis. It depends on k only through the rounding.
template <class AlphaEV, class KEV, class Meridian = elastoplastic::drucker_prager::QMeridian>
class DruckerPragerDeviatoric_PF {
protected:
    using Tensor2 = elastoplastic::Tensor2;
    using Tensor4 = elastoplastic::Tensor4;
    using Shifted = elastoplastic::drucker_prager::Shifted;

public:
    DruckerPragerDeviatoric_PF(double roundedLength = 0.0) : a(roundedLength) {}

    template <class Vars>
    void operator()(const Tensor2& sigma, const Vars& vars, Tensor2& m) const {
        const Shifted x = shifted(sigma, vars);
        m = x.onAxis() ? Tensor2{} : (Meridian::scale / x.D) * x.S;
    }
    // dm/dsigma = scale (A / D - S (x) u / D^3).
    template <class Vars>
    void dm_dsigma(const Tensor2& sigma, const Vars& vars, Tensor4& D) const {
        namespace dp = elastoplastic::drucker_prager;
        const Tensor2& alpha = elastoplastic::current<AlphaEV>(vars);
        const Shifted x = shifted(sigma, vars);
        D = Tensor4{};
        if (x.onAxis()) return;
        D = (Meridian::scale / x.D) * dp::shiftJacobian(alpha) -
            (Meridian::scale / (x.D * x.D * x.D)) * elastoplastic::outer(x.S, dp::normalNumerator(x.S, alpha));
    }
    // dm/dalpha = -scale p (I / D - S (x) S / D^3); dm/dk = -scale S (dD/dk) / D^2.
    template <class Vars>
    void dm_dq(const Tensor2& sigma, const Vars& vars, elastoplastic::Mat<9, Vars::size>& D) const {
        const Shifted x = shifted(sigma, vars);
        D = elastoplastic::Mat<9, Vars::size>{};
        if (x.onAxis()) return;
        constexpr int oa = Vars::template offset<AlphaEV>();
        const double D3 = x.D * x.D * x.D;
        const double c = Meridian::scale;
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j)
                D(i, oa + j) = -c * x.p * ((i == j ? 1.0 / x.D : 0.0) - x.S[i] * x.S[j] / D3);
        const double dk = x.dD_dk(elastoplastic::current<KEV>(vars), a) / (x.D * x.D);
        if (dk == 0.0) return;
        constexpr int ok = Vars::template offset<KEV>();
        for (int i = 0; i < 9; ++i) D(i, ok) = -c * x.S[i] * dk;
    }

    double roundedLength() const { return a; }

protected:
    template <class Vars>
    Shifted shifted(const Tensor2& sigma, const Vars& vars) const {
        return Shifted(sigma, elastoplastic::current<AlphaEV>(vars), elastoplastic::current<KEV>(vars), a,
                       Meridian::rounding);
    }

    double a;
};

// The deviatoric direction plus a volumetric (dilatancy) term driven by the
// stress ratio eta = |s| / |p|: m = S / |S| - (xi / 3)(c' kd - eta) delta.
// The pair (xi, kd) is the component's restart record.
template <class AlphaEV, class KEV>
class DruckerPragerNonAssociate_PF
    : public DruckerPragerDeviatoric_PF<AlphaEV, KEV>,
      public elastoplastic::RecordedComponent<DruckerPragerNonAssociate_PF<AlphaEV, KEV>, elastoplastic::failedSending> {
    using Deviatoric = DruckerPragerDeviatoric_PF<AlphaEV, KEV>;
    using typename Deviatoric::Shifted;
    using typename Deviatoric::Tensor2;
    using typename Deviatoric::Tensor4;

public:
    static constexpr const char* className = "DruckerPragerNonAssociate_PF";
    static constexpr double sqrt_two_thirds_exact = 0.816496580927726;

    // roundedLength: that of a rounded cone, whose deviatoric direction is S / D.
    DruckerPragerNonAssociate_PF(double xi = 0.0, double kd = 0.0, double roundedLength = 0.0)
        : Deviatoric(roundedLength), xi(xi), kd(kd) {}

    template <class Vars>
    void operator()(const Tensor2& sigma, const Vars& vars, Tensor2& m) const {
        Deviatoric::operator()(sigma, vars, m);
        double eta;
        if (!dilatant(sigma, vars, eta)) return;
        const double c = (sqrt_two_thirds_exact * kd - eta) * xi / 3.0;
        for (int d : {0, 4, 8}) m[d] -= c;
    }
    // The deviatoric part's derivative plus (xi / 3) delta (x) d eta / dsigma,
    // d eta / dsigma = s / (|s| |p|) + sign(p) |s| delta / (3 p^2).
    template <class Vars>
    void dm_dsigma(const Tensor2& sigma, const Vars& vars, Tensor4& D) const {
        Deviatoric::dm_dsigma(sigma, vars, D);
        double eta;
        if (!dilatant(sigma, vars, eta)) return;
        const double p = elastoplastic::pressure(sigma);
        const Tensor2 s = elastoplastic::dev(sigma);
        const double ns = elastoplastic::norm(s);
        if (ns == 0.0) return;
        Tensor2 deta = (1.0 / (ns * std::fabs(p))) * s;
        for (int d : {0, 4, 8}) deta[d] += (p > 0.0 ? 1.0 : -1.0) * ns / (3.0 * p * p);
        for (int d : {0, 4, 8})
            for (int c = 0; c < 9; ++c) D(d, c) += xi / 3.0 * deta[c];
    }
    // The dilatancy term depends on neither alpha nor k.
    using Deviatoric::dm_dq;

    double getXi() const { return xi; }
    double getKd() const { return kd; }

    void record(RecordIO& r) { r.doubles(Wrap::no, xi, kd); }

private:
    // True, with the stress ratio, where the term is defined: off the axis
    // (the direction is zero there) and at a pressure other than zero.
    template <class Vars>
    bool dilatant(const Tensor2& sigma, const Vars& vars, double& eta) const {
        const Shifted x = this->shifted(sigma, vars);
        if (x.onAxis() || x.p == 0.0) return false;
        eta = elastoplastic::norm(elastoplastic::dev(sigma)) / std::fabs(x.p);
        return true;
    }

    double xi;
    double kd;
};

#endif
