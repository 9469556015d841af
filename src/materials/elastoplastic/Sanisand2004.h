#ifndef VESK_MATERIALS_ELASTOPLASTIC_SANISAND2004_H
#define VESK_MATERIALS_ELASTOPLASTIC_SANISAND2004_H

// The plastic flow of the SANISAND 2004 sand model as a component of the
// template material: with n the unit normal of the yield cone
// (s - p alpha) / |s - p alpha|,
//
//   R = B n + C (n^2 - delta / 3) - (D / 3) delta,
//   B = 1 + (3/2) (1 - c) / c g cos 3theta,  C = 3 sqrt(3/2) (1 - c) / c g,
//   D = A0 (1 + <z:n>) (alpha_d n - alpha) : n,
//   alpha_d = sqrt(2/3) (g Mc exp(nd psi) - m),
//
// g the Lode factor of c = Me / Mc, psi = e - (ec_ref - lambda_c (p / Pat)^xi)
// the state parameter, z the fabric, m the cone's opening: the equations of
// Sanisand2004Surfaces.h, which the stand-alone model integrates too. On the
// yield cone this is the dilatancy of the ratio s:n / p, -A0 (1 + <z:n>)
// (sqrt(2/3) g Mc exp(nd psi) - s:n / p); written with alpha:n it takes no
// quotient by the pressure, and at a mean pressure at or below zero it takes
// no power of it (cos 3theta = 1 and psi = e - ec_ref there). It reads the
// void ratio, the back-stress ratio, the fabric and the opening from the
// holder (EEV, AlphaEV, ZEV, MEV). The flow has no derivatives: a model on
// it integrates with the explicit methods. Its eight constants are its
// restart record.

#include "materials/elastoplastic/ComponentRecord.h"
#include "materials/elastoplastic/EvolvingVariable.h"
#include "materials/elastoplastic/Sanisand2004Surfaces.h"

template <class AlphaEV, class ZEV, class MEV, class EEV>
class sanisand2004_PF : public elastoplastic::RecordedComponent<sanisand2004_PF<AlphaEV, ZEV, MEV, EEV>,
                                                                 elastoplastic::failedSending> {
public:
    static constexpr const char* className = "sanisand2004_PF";
    sanisand2004_PF(double Me = 0, double Mc = 0, double A0 = 0, double ec_ref = 0, double lambda_c = 0,
                    double Pat = 0, double xi = 0, double nd = 0)
        : Me(Me), Mc(Mc), A0(A0), ec_ref(ec_ref), lambda_c(lambda_c), Pat(Pat), xi(xi), nd(nd) {}

    template <class Vars>
    void operator()(const elastoplastic::Tensor2& sigma, const Vars& vars, elastoplastic::Tensor2& m) const {
        elastoplastic::sanisand2004::Constants c;
        c.Me = Me;
        c.Mc = Mc;
        c.A0 = A0;
        c.ec_ref = ec_ref;
        c.lambda_c = lambda_c;
        c.Pat = Pat;
        c.xi = xi;
        c.nd = nd;
        c.m = elastoplastic::current<MEV>(vars);
        elastoplastic::sanisand2004::State state;
        state.alpha = elastoplastic::current<AlphaEV>(vars);
        state.alphaIn = state.alpha;
        state.z = elastoplastic::current<ZEV>(vars);
        state.e = elastoplastic::current<EEV>(vars);
        elastoplastic::sanisand2004::Point point;
        elastoplastic::sanisand2004::evaluate(c, state, sigma, false, point);
        m = point.flow;
    }

    void record(RecordIO& r) { r.doubles(Wrap::no, Me, Mc, A0, ec_ref, lambda_c, Pat, xi, nd); }

private:
    double Me, Mc, A0, ec_ref, lambda_c, Pat, xi, nd;
};

#endif
