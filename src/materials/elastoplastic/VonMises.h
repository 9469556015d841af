#ifndef VESK_MATERIALS_ELASTOPLASTIC_VONMISES_H
#define VESK_MATERIALS_ELASTOPLASTIC_VONMISES_H

// The von Mises yield function with a back stress alpha (kinematic
// hardening) and a yield radius k (isotropic hardening), and its associated
// plastic flow:
//   f = |s - alpha| - c k,   m = (s - alpha) / |s - alpha|,
// with s the deviator of the stress, |x| = sqrt(x:x) and c = sqrt(2/3) (to
// twelve decimals), so that k is the uniaxial yield stress while alpha is
// zero. Both read the current values of the two variables from the holder
// they are given. Where s equals alpha the direction is undefined; the
// gradients and the flow are then zero.

#include <cmath>

#include "materials/elastoplastic/EvolvingVariable.h"
#include "materials/elastoplastic/SmallTensors.h"

namespace elastoplastic {
// s - alpha of a stress for a back stress, and its norm.
inline double relativeDeviator(const Tensor2& sigma, const Tensor2& alpha, Tensor2& s_minus_alpha) {
    s_minus_alpha = dev(sigma) - alpha;
    return norm(s_minus_alpha);
}
}  // namespace elastoplastic

template <class AlphaEV, class KEV>
class VonMises_YF {
public:
    template <class Vars>
    double operator()(const elastoplastic::Tensor2& sigma, const Vars& vars) const {
        elastoplastic::Tensor2 r;
        const double norm = elastoplastic::relativeDeviator(sigma, elastoplastic::current<AlphaEV>(vars), r);
        return norm - elastoplastic::sqrt_two_thirds * elastoplastic::current<KEV>(vars);
    }
    // df/dsigma = dev(s - alpha) / |s - alpha|.
    template <class Vars>
    void df_dsigma_ij(const elastoplastic::Tensor2& sigma, const Vars& vars, elastoplastic::Tensor2& n) const {
        elastoplastic::Tensor2 r;
        const double norm = elastoplastic::relativeDeviator(sigma, elastoplastic::current<AlphaEV>(vars), r);
        n = norm != 0.0 ? elastoplastic::dev((1.0 / norm) * r) : elastoplastic::Tensor2{};
    }
    // df/dalpha = -(s - alpha) / |s - alpha| and df/dk = -c, in the holder's
    // generalized order.
    template <class Vars>
    void df_dq(const elastoplastic::Tensor2& sigma, const Vars& vars, elastoplastic::Vec<Vars::size>& g) const {
        elastoplastic::Tensor2 r;
        const double norm = elastoplastic::relativeDeviator(sigma, elastoplastic::current<AlphaEV>(vars), r);
        constexpr int oa = Vars::template offset<AlphaEV>();
        for (int i = 0; i < 9; ++i) g[oa + i] = norm != 0.0 ? -r[i] / norm : 0.0;
        g[Vars::template offset<KEV>()] = -elastoplastic::sqrt_two_thirds;
    }
};

template <class AlphaEV, class KEV>
class VonMises_PF {
public:
    template <class Vars>
    void operator()(const elastoplastic::Tensor2& sigma, const Vars& vars, elastoplastic::Tensor2& m) const {
        elastoplastic::Tensor2 r;
        const double norm = elastoplastic::relativeDeviator(sigma, elastoplastic::current<AlphaEV>(vars), r);
        m = norm != 0.0 ? (1.0 / norm) * r : elastoplastic::Tensor2{};
    }
    // dm/dsigma = (I - m (x) m) P / |s - alpha|, P the deviatoric projector.
    template <class Vars>
    void dm_dsigma(const elastoplastic::Tensor2& sigma, const Vars& vars, elastoplastic::Tensor4& D) const {
        elastoplastic::Tensor4 A;
        if (!normalProjector(sigma, vars, A)) {
            D = elastoplastic::Tensor4{};
            return;
        }
        D = A * elastoplastic::deviatoricProjector();
    }
    // dm/dalpha = -(I - m (x) m) / |s - alpha|; m does not depend on k.
    template <class Vars>
    void dm_dq(const elastoplastic::Tensor2& sigma, const Vars& vars, elastoplastic::Mat<9, Vars::size>& D) const {
        D = elastoplastic::Mat<9, Vars::size>{};
        elastoplastic::Tensor4 A;
        if (!normalProjector(sigma, vars, A)) return;
        constexpr int oa = Vars::template offset<AlphaEV>();
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j) D(i, oa + j) = -A(i, j);
    }

private:
    // A = (I - m (x) m) / |s - alpha|; false where s equals alpha.
    template <class Vars>
    static bool normalProjector(const elastoplastic::Tensor2& sigma, const Vars& vars, elastoplastic::Tensor4& A) {
        elastoplastic::Tensor2 r;
        const double norm = elastoplastic::relativeDeviator(sigma, elastoplastic::current<AlphaEV>(vars), r);
        if (norm == 0.0) return false;
        const elastoplastic::Tensor2 m = (1.0 / norm) * r;
        A = (1.0 / norm) * (elastoplastic::identity<9>() - elastoplastic::outer(m, m));
        return true;
    }
};

#endif
