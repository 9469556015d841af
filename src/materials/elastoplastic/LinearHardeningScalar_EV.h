#ifndef VESK_MATERIALS_ELASTOPLASTIC_LINEARHARDENINGSCALAR_EV_H
#define VESK_MATERIALS_ELASTOPLASTIC_LINEARHARDENINGSCALAR_EV_H

#include <cmath>
#include <string>

#include "materials/elastoplastic/EvolvingVariable.h"

// Linear isotropic hardening of a scalar k (the size of a yield surface):
// k grows at H times the equivalent plastic strain rate, H sqrt((2/3) m:m)
// per unit plastic multiplier.
class LinearHardeningScalar_EV : public EvolvingVariable<double, LinearHardeningScalar_EV> {
public:
    static constexpr const char* name = "k";
    static constexpr const char* className = "LinearHardeningScalar_EV";

    explicit LinearHardeningScalar_EV(double H = 0.0, double k0 = 0.0)
        : EvolvingVariable<double, LinearHardeningScalar_EV>(k0), H(H), k0(k0) {}

    template <class Vars>
    double getDerivative(const elastoplastic::Tensor2& m, const elastoplastic::Tensor2&, const Vars&) const {
        return H * std::sqrt(2.0 / 3.0 * elastoplastic::dot(m, m));
    }
    // dh/dm = (2/3) H m / sqrt((2/3) m:m); zero for m = 0, where the rate
    // has no derivative.
    template <class Vars>
    void rateJacobian(const elastoplastic::Tensor2& m, const elastoplastic::Tensor2&, const Vars&,
                      elastoplastic::Mat<1, 9>& dh_dm, elastoplastic::Mat<1, 9>&,
                      elastoplastic::Mat<1, Vars::size>&) const {
        const double eq = std::sqrt(2.0 / 3.0 * elastoplastic::dot(m, m));
        if (eq == 0.0) return;
        for (int c = 0; c < 9; ++c) dh_dm.a[c] = 2.0 / 3.0 * H * m[c] / eq;
    }
    // What the hardening stores between the committed and the current k:
    // ((k - k0)^2 - (k_committed - k0)^2) / (2 H), H e^2 / 2 of the
    // equivalent plastic strain e = (k - k0) / H, so that the work of the
    // initial size k0 counts as dissipated; nothing without hardening.
    double freeEnergyIncrement() const {
        return H != 0.0 ? (a - a_committed) * ((a - k0) + (a_committed - k0)) * 0.5 / H : 0.0;
    }

    // A softening rate (H < 0) takes the surface's size through zero at the
    // equivalent plastic strain k0 / |H|; beyond it the surface has no
    // meaning (a negative radius or cone), and the stress it returns to
    // swings in sign. The words name the rate, the sizes and that strain;
    // the test, made at every integrated point, builds no words.
    std::string strengthLost() const { return softenedThroughZero() ? lostStrengthWords() : std::string(); }

    double modulus() const { return H; }
    // The size k started at, from which the hardening counts.
    double start() const { return k0; }

    // H, the current and the committed k, the start k0 (not in a record read
    // from a file written before k0 was kept, which is written back as read).
    void record(RecordIO& r);

private:
    // Below zero the surface has no meaning; a softening size that grew was
    // reached by a negative plastic multiplier, the return's other root once
    // the size is near zero, where the stress swings in sign.
    bool softenedThroughZero() const {
        return H < 0.0 && k0 > 0.0 && (a < 0.0 || a > a_committed + 1e-9 * k0);
    }
    std::string lostStrengthWords() const;

    double H;
    double k0;
    bool startRecorded = true;
};

#endif
