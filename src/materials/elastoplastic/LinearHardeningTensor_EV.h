#ifndef VESK_MATERIALS_ELASTOPLASTIC_LINEARHARDENINGTENSOR_EV_H
#define VESK_MATERIALS_ELASTOPLASTIC_LINEARHARDENINGTENSOR_EV_H

#include "materials/elastoplastic/EvolvingVariable.h"

// Linear kinematic hardening of a back stress alpha: it moves at H times the
// deviatoric part of the flow direction, H dev(m) per unit plastic multiplier.
class LinearHardeningTensor_EV : public EvolvingVariable<elastoplastic::Tensor2, LinearHardeningTensor_EV> {
public:
    static constexpr const char* name = "alpha";
    static constexpr const char* className = "LinearHardeningTensor_EV";

    explicit LinearHardeningTensor_EV(double H = 0.0, const elastoplastic::Tensor2& alpha0 = {})
        : EvolvingVariable<elastoplastic::Tensor2, LinearHardeningTensor_EV>(alpha0), H(H) {}

    template <class Vars>
    elastoplastic::Tensor2 getDerivative(const elastoplastic::Tensor2& m, const elastoplastic::Tensor2&,
                                         const Vars&) const {
        return H * elastoplastic::dev(m);
    }
    // dh/dm = H (delta_ik delta_jl - delta_ij delta_kl / 3).
    template <class Vars>
    void rateJacobian(const elastoplastic::Tensor2&, const elastoplastic::Tensor2&, const Vars&,
                      elastoplastic::Mat<9, 9>& dh_dm, elastoplastic::Mat<9, 9>&,
                      elastoplastic::Mat<9, Vars::size>&) const {
        dh_dm = H * elastoplastic::deviatoricProjector();
    }
    // (alpha:alpha - alpha_committed:alpha_committed) / (2 H); nothing without hardening.
    double freeEnergyIncrement() const {
        if (H == 0.0) return 0.0;
        double sum = 0.0;
        for (int i = 0; i < 9; ++i) sum += (a[i] - a_committed[i]) * (a[i] + a_committed[i]) * 0.5;
        return sum / H;
    }

    double modulus() const { return H; }

    // H, the current and the committed alpha row by row.
    void record(RecordIO& r);

private:
    double H;
};

#endif
