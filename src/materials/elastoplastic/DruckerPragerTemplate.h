#ifndef VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERTEMPLATE_H
#define VESK_MATERIALS_ELASTOPLASTIC_DRUCKERPRAGERTEMPLATE_H

// What the template models on the Drucker-Prager cone share beyond the
// template material itself: the tension branch of their explicit
// integrations, their energy split, the hardening moduli they report and the
// check of those moduli. A model is this template over its components plus
// its constructors and printout.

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

    // The cone's energy split: the back stress is a stress ratio and k an
    // opening, so the energy their hardening stores is weighted by the mean
    // pressure of the step, pm = -(tr sigma + tr sigma_c) / 6; the plastic
    // volume change under that pressure, -pm tr(d eps_p), counts as stored too.
    double plasticFreeEnergyIncrement() const {
        const elastoplastic::Tensor2 trial = elastoplastic::toTensor2(this->getStressTensor());
        const double pm = -(elastoplastic::trace(trial) + elastoplastic::trace(this->committedStress())) / 6.0;
        const elastoplastic::Tensor2 dep =
            elastoplastic::toTensor2(this->getPlasticStrainTensor()) - this->committedPlasticStrain();
        return pm * this->internalVariables().freeEnergyIncrement() - pm * elastoplastic::trace(dep);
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
