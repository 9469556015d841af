#ifndef VESK_MATERIALS_ELASTOPLASTIC_CAMCLAY_H
#define VESK_MATERIALS_ELASTOPLASTIC_CAMCLAY_H

// The modified Cam-Clay yield function and its associated flow:
//
//   f = q^2 - M^2 p (p0 - p),   m = df/dsigma = 3 s + (M^2 / 3) (p0 - 2 p) delta,
//
// q = sqrt(3 J2), p = -tr(sigma) / 3 (positive in compression), s the
// deviator and p0 the preconsolidation pressure, the value of the P0EV
// variable (a CamClay_p0_EV), whose critical-state slope M both read. In the
// p-q plane the surface is the ellipse through the origin and (p0, 0) with
// its top at (p0 / 2, M p0 / 2) on the critical-state line q = M p: the flow
// compacts to the right of the top (tr m < 0), dilates to its left and has no
// volume change at the critical state.

#include "materials/elastoplastic/EvolvingVariable.h"
#include "materials/elastoplastic/SmallTensors.h"

namespace elastoplastic::cam_clay {
// 3 s + (M^2 / 3) (p0 - 2 p) delta.
inline Tensor2 gradient(const Tensor2& sigma, double M, double p0) {
    Tensor2 n = 3.0 * dev(sigma);
    const double v = M * M / 3.0 * (p0 - 2.0 * pressure(sigma));
    for (int d : {0, 4, 8}) n[d] += v;
    return n;
}
}  // namespace elastoplastic::cam_clay

template <class P0EV>
class CamClay_YF {
public:
    template <class Vars>
    double operator()(const elastoplastic::Tensor2& sigma, const Vars& vars) const {
        const P0EV& p0 = vars.template get<P0EV>();
        const double M = p0.getM(), p = elastoplastic::pressure(sigma);
        const elastoplastic::Tensor2 s = elastoplastic::dev(sigma);
        return 1.5 * elastoplastic::dot(s, s) - M * M * p * (p0.a - p);
    }
    template <class Vars>
    void df_dsigma_ij(const elastoplastic::Tensor2& sigma, const Vars& vars, elastoplastic::Tensor2& n) const {
        const P0EV& p0 = vars.template get<P0EV>();
        n = elastoplastic::cam_clay::gradient(sigma, p0.getM(), p0.a);
    }
    // df/dp0 = -M^2 p.
    template <class Vars>
    void df_dq(const elastoplastic::Tensor2& sigma, const Vars& vars, elastoplastic::Vec<Vars::size>& g) const {
        const double M = vars.template get<P0EV>().getM();
        g[Vars::template offset<P0EV>()] = -M * M * elastoplastic::pressure(sigma);
    }
};

template <class P0EV>
class CamClay_PF {
public:
    template <class Vars>
    void operator()(const elastoplastic::Tensor2& sigma, const Vars& vars, elastoplastic::Tensor2& m) const {
        const P0EV& p0 = vars.template get<P0EV>();
        m = elastoplastic::cam_clay::gradient(sigma, p0.getM(), p0.a);
    }
    // dm/dsigma = 3 I + (2 M^2 / 9 - 1) delta (x) delta, I_ijkl = delta_ik delta_jl.
    template <class Vars>
    void dm_dsigma(const elastoplastic::Tensor2&, const Vars& vars, elastoplastic::Tensor4& D) const {
        const double M = vars.template get<P0EV>().getM();
        D = 3.0 * elastoplastic::identity<9>();
        for (int i : {0, 4, 8})
            for (int j : {0, 4, 8}) D(i, j) += 2.0 * M * M / 9.0 - 1.0;
    }
    // dm/dp0 = (M^2 / 3) delta.
    template <class Vars>
    void dm_dq(const elastoplastic::Tensor2&, const Vars& vars, elastoplastic::Mat<9, Vars::size>& D) const {
        const double M = vars.template get<P0EV>().getM();
        D = elastoplastic::Mat<9, Vars::size>{};
        for (int i : {0, 4, 8}) D(i, Vars::template offset<P0EV>()) = M * M / 3.0;
    }
};

#endif
