#ifndef VESK_MATERIALS_ELASTOPLASTIC_ARMSTRONGFREDERICK_EV_H
#define VESK_MATERIALS_ELASTOPLASTIC_ARMSTRONGFREDERICK_EV_H

#include <cmath>

#include "materials/elastoplastic/EvolvingVariable.h"

namespace elastoplastic {

// Armstrong-Frederick back stress: per unit plastic multiplier
//   h = g dev(m) - cr |dev m| alpha,  g = (2/3) ha / reference pressure,
// |x| = sqrt((2/3) x:x), so that alpha saturates at
// sqrt(2/3) (ha / (pref cr)) dev(m) / sqrt(dev m : dev m). The von Mises
// variant has a reference pressure of 1; the Drucker-Prager variant, whose
// back stress enters the yield function multiplied by the pressure, divides
// by a fixed 100000 (that of the hand-derived models by 101325). Derived
// gives the name, the reference pressure and the pressure check of the
// saturation bound.
template <class Derived>
class ArmstrongFrederickLaw : public EvolvingVariable<Tensor2, Derived> {
public:
    static constexpr const char* name = "alpha";

    ArmstrongFrederickLaw(double ha, double cr, const Tensor2& alpha0)
        : EvolvingVariable<Tensor2, Derived>(alpha0), ha(ha), cr(cr) {}

    template <class Vars>
    Tensor2 getDerivative(const Tensor2& m, const Tensor2&, const Vars&) const {
        const Tensor2 M = dev(m);
        return g() * M - (cr * equivalent(M)) * this->a;
    }
    // dh/dm = g P - (2/3) cr alpha (x) dev(m) / |dev m|; dh/dalpha = -cr |dev m| I.
    template <class Vars>
    void rateJacobian(const Tensor2& m, const Tensor2&, const Vars&, Mat<9, 9>& dh_dm, Mat<9, 9>&,
                      Mat<9, Vars::size>& dh_dq) const {
        const Tensor2 M = dev(m);
        const double n = equivalent(M);
        dh_dm = g() * deviatoricProjector();
        if (n != 0.0) dh_dm = dh_dm - (2.0 / 3.0 * cr / n) * outer(this->a, M);
        constexpr int o = Vars::template offset<Derived>();
        for (int i = 0; i < 9; ++i) dh_dq(i, o + i) = -cr * n;
    }
    // Plastic free energy with the modulus g = 2 ha / (3 reference pressure)
    // of the rate: (alpha:alpha - alpha_c:alpha_c) / (2 g).
    double freeEnergyIncrement() const {
        if (ha == 0.0) return 0.0;
        double sum = 0.0;
        for (int i = 0; i < 9; ++i) sum += (this->a[i] - this->a_committed[i]) * (this->a[i] + this->a_committed[i]) * 0.5;
        return sum / g();
    }

    // Bounds every component of alpha by b |d_ij| / |d|, b = sqrt(2/3) ha / (cr pref),
    // |d| the plain norm of the direction d; a direction of zero norm changes nothing.
    void check_hardening_saturation_limit(Tensor2& alpha, const Tensor2& d, const Tensor2& sigma) const {
        static_cast<const Derived&>(*this).checkPressure(sigma);
        const double length = norm(d);
        if (length == 0.0 || cr == 0.0) return;
        const double b = 0.816496580928 * ha / cr / Derived::referencePressure;
        for (int i = 0; i < 9; ++i) {
            const double e = std::fabs(d[i] / length);
            if (alpha[i] > b * e) alpha[i] = b * e;
            if (alpha[i] < -b * e) alpha[i] = -b * e;
        }
    }
    void checkPressure(const Tensor2&) const {}

    double getHa() const { return ha; }
    double getCr() const { return cr; }

    // ha, cr, the current and the committed back stress row by row.
    void record(RecordIO& r);

private:
    double g() const { return 2.0 / 3.0 * ha / Derived::referencePressure; }
    static double equivalent(const Tensor2& x) { return std::sqrt(2.0 / 3.0 * dot(x, x)); }

    double ha;
    double cr;
};

}  // namespace elastoplastic

class ArmstrongFrederickTensor_EV : public elastoplastic::ArmstrongFrederickLaw<ArmstrongFrederickTensor_EV> {
public:
    static constexpr const char* className = "ArmstrongFrederickTensor_EV";
    static constexpr double referencePressure = 1.0;
    explicit ArmstrongFrederickTensor_EV(double ha = 0.0, double cr = 0.0, const elastoplastic::Tensor2& alpha0 = {})
        : ArmstrongFrederickLaw(ha, cr, alpha0) {}
};

class DPArmstrongFrederickTensor_EV : public elastoplastic::ArmstrongFrederickLaw<DPArmstrongFrederickTensor_EV> {
public:
    static constexpr const char* className = "DPArmstrongFrederickTensor_EV";
    static constexpr double referencePressure = 100000.0;
    explicit DPArmstrongFrederickTensor_EV(double ha = 0.0, double cr = 0.0, const elastoplastic::Tensor2& alpha0 = {})
        : ArmstrongFrederickLaw(ha, cr, alpha0) {}
    // The saturation bound assumes compression; a tensile mean stress is reported.
    void checkPressure(const elastoplastic::Tensor2& sigma) const;
};

// The Drucker-Prager back stress of the hand-derived models: the same law
// with the atmospheric pressure 101325 Pa as its reference.
class AtmosphericArmstrongFrederickTensor_EV
    : public elastoplastic::ArmstrongFrederickLaw<AtmosphericArmstrongFrederickTensor_EV> {
public:
    static constexpr const char* className = "AtmosphericArmstrongFrederickTensor_EV";
    static constexpr double referencePressure = elastoplastic::atmospheric_pressure;
    explicit AtmosphericArmstrongFrederickTensor_EV(double ha = 0.0, double cr = 0.0,
                                                    const elastoplastic::Tensor2& alpha0 = {})
        : ArmstrongFrederickLaw(ha, cr, alpha0) {}
};

#endif
