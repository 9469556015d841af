#ifndef VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERTEMPLATE_H
#define VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERTEMPLATE_H

// What the template models on the Drucker-Prager cone share beyond the
// template material itself: the tension branch of their explicit
// integrations, their energy split, the hardening moduli they report, the
// check of those moduli and the tension treatment a caller may apply to a
// trial state. A model is this template over its components plus its
// constructors and printout.

#include <iostream>
#include <ostream>

#include "materials/elastoplastic/ArmstrongFrederick_EV.h"
#include "materials/elastoplastic/ClassicElastoplasticMaterial.h"
#include "materials/elastoplastic/DruckerPrager.h"
#include "materials/elastoplastic/LinearHardeningScalar_EV.h"
#include "materials/elastoplastic/LinearHardeningTensor_EV.h"

template <class EL, class YF, class PF, class Vars, class Derived>
class DruckerPragerTemplate : public ClassicElastoplasticMaterial<EL, YF, PF, Vars, Derived> {
    using Base = ClassicElastoplasticMaterial<EL, YF, PF, Vars, Derived>;

public:
    using Base::Base;

    // The cone carries no tensile mean stress: an explicit plastic (sub-)step
    // whose elastic predictor has one ends at zero stress (the apex); an
    // implicit one whose return has no point on the cone ends at its apex.
    static const elastoplastic::ReturnMappingPolicy& integrationPolicy() {
        static const elastoplastic::ReturnMappingPolicy policy = [] {
            elastoplastic::ReturnMappingPolicy p;
            p.explicitTensionCutOff = true;
            p.apexReturn = true;
            return p;
        }();
        return policy;
    }

    // The moduli of the hardening variables the model has; 0 for the kinds it
    // has not.
    double getLinearH_k() const override {
        if constexpr (Vars::template holds<LinearHardeningScalar_EV>())
            return this->internalVariables().template get<LinearHardeningScalar_EV>().modulus();
        return 0.0;
    }
    double getLinearH_alpha() const override {
        if constexpr (Vars::template holds<LinearHardeningTensor_EV>())
            return this->internalVariables().template get<LinearHardeningTensor_EV>().modulus();
        return 0.0;
    }
    double getAF_ha() const override {
        if constexpr (Vars::template holds<DPArmstrongFrederickTensor_EV>())
            return this->internalVariables().template get<DPArmstrongFrederickTensor_EV>().getHa();
        return 0.0;
    }

    // The cone's energy split: its hardening variables are stress ratios (the
    // back stress) and an opening (k), whose strength the pressure scales,
    // and an energy weighted by the pressure is not bounded by the plastic
    // work that moved them (pm ((k - k0)^2 / (2 H_k) + alpha:alpha / (2 g))
    // stored 0.34 J/m^3 where 0.009 J/m^3 of plastic work was done, the
    // dissipation going below 0). The cone stores nothing: its whole plastic
    // work is dissipated, as Cam-Clay's and the rounded Mohr-Coulomb cone's.
    double plasticFreeEnergyIncrement() const { return 0.0; }

    // The tension treatment of a trial state that a caller may apply (no
    // integration method calls it). Only where the mean stress of sigma is
    // tensile (p = -tr(sigma) / 3 < 0; not at zero, not for a p that is not
    // a number) does it act, and then `applied` is true: the trial stress
    // becomes the small pressure -0.1 delta (in the stress unit) and the
    // tangent a softened copy of `stiffness`, as the model's kind
    // (Derived::tensionTreatment) says:
    //   ShearSoftened       the shear modulus G = stiffness(0,1,0,1) cut to
    //                       G / 10000 (-2G + 2G / 10000 added to the three
    //                       entries (i,i,i,i), G / 10000 - G to the twelve
    //                       (i,j,i,j) and (i,j,j,i), i != j; an isotropic
    //                       stiffness keeps its first Lame constant);
    //   ShearSoftenedFlowed the same, and the trial plastic strain becomes
    //                       the committed one plus depsilon and the back
    //                       stress zero (its committed value stays);
    //   Scaled              every entry times 1e-4.
    // The second tensor and the two numbers are not read. Returns 0.
    enum class TensionTreatment { ShearSoftened, ShearSoftenedFlowed, Scaled };
    int pre_integration_callback(const DTensor2& depsilon, const DTensor2&, const DTensor2& sigma,
                                 const DTensor4& stiffness, double, double, bool& applied)
        requires requires { Derived::tensionTreatment; }
    {
        namespace ep = elastoplastic;
        const double p = -(sigma(0, 0) + sigma(1, 1) + sigma(2, 2)) / 3.0;
        applied = p < 0.0;
        if (!applied) return 0;
        ep::Tensor4 stiff = ep::toTensor4(stiffness);
        if constexpr (Derived::tensionTreatment == TensionTreatment::Scaled) {
            stiff = 1e-4 * stiff;
        } else {
            const double G = stiff(1, 1), soft = G / 10000.0;  // (0,1,0,1)
            for (int i = 0; i < 3; ++i) {
                stiff(4 * i, 4 * i) += -2.0 * G + 2.0 * soft;
                for (int j = 0; j < 3; ++j)
                    if (i != j) {
                        stiff(3 * i + j, 3 * i + j) += soft - G;
                        stiff(3 * i + j, 3 * j + i) += soft - G;
                    }
            }
        }
        ep::store(-0.1 * ep::kronecker(), this->TrialStress);
        this->tangent.set(stiff);
        if constexpr (Derived::tensionTreatment == TensionTreatment::ShearSoftenedFlowed) {
            ep::store(this->CommitPlastic_Strain + ep::toTensor2(depsilon), this->TrialPlastic_Strain);
            if constexpr (Vars::template holds<LinearHardeningTensor_EV>())
                this->vars.template get<LinearHardeningTensor_EV>().setValue(ep::Tensor2{});
            else
                this->vars.template get<DPArmstrongFrederickTensor_EV>().setValue(ep::Tensor2{});
        }
        return 0;
    }

protected:
    // Hardening moduli are zero (no hardening of that kind) or positive; a
    // negative one, or one that is not a number, is reported and kept.
    static void checkHardening(double a, double b) {
        if (!(a >= 0.0) || !(b >= 0.0))
            std::cerr << "User's Hardening Parameters should be greater than 0!" << std::endl;
    }
    void printNamed(std::ostream& s, const char* name) const {
        s << name << "\n" << "\tTag: " << this->getTag() << "\n" << " Please Implement Me !!! " << std::endl;
    }
};

#endif
