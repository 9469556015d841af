#ifndef VESK_ELEMENTS_BRICKS_BRICKPRECISION_H
#define VESK_ELEMENTS_BRICKS_BRICKPRECISION_H

#include "domain/FEM_ObjectBroker.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/nd/NDMaterialST.h"
#include "tensors/ltensor/LTensor.h"

// The precision of a brick: the arithmetic type of its own work (shape
// function derivatives in global coordinates, strain increments, the
// accumulation of its stiffness and internal forces) and the material
// interface its Gauss points hold, with what the brick asks of that
// interface beyond stress and tangent. Values cross to double where they
// enter or leave the framework's Matrix, Vector and Node objects; the
// Gauss weights times det J, the mass and the energies are double in both.
//
// A family names its precision as `using Precision = ...`; without one it is
// DoublePrecision.

// Double arithmetic on the index-notation materials, which give their energy
// density increments of the last committed step themselves.
struct DoublePrecision {
    using Real = double;
    using Material = NDMaterialLT;
    using Strain = DTensor2;
    static constexpr const char* materialInterface = "NDMaterialLT";
    // Whether the brick computes the work of the external forces over a step
    // from the material's stress averaged over the step.
    static constexpr bool externalWork = false;

    static Strain zeroStrain() { return Strain(3, 3, 0.0); }
    static Material* newMaterial(FEM_ObjectBroker& broker, int classTag) { return broker.getNewNDMaterialLT(classTag); }
    // Reads the model's hardening constants H_k, H_alpha, h_a, when the
    // energies use them; false when they are not read.
    static bool hardening(const Material&, double (&)[3]) { return false; }
    // Strain, plastic free energy and plastic dissipation densities of the
    // last committed step.
    static void energyIncrements(const Material& m, const double (&)[3], double (&e)[3]) {
        e[0] = m.getEnergyDensity_SE_Incr();
        e[1] = m.getEnergyDensity_PF_Incr();
        e[2] = m.getEnergyDensity_PD_Incr();
    }
};

// Float arithmetic on the single-precision materials. The energies of a step
// come from the stress averaged over it (S), the strain and plastic strain
// increments (dE, dEp), the back stress averaged over it and its increment
// (A, dA), the yield radius averaged over it and its increment (R, dR), with
// the hardening constants H_k, H_alpha, h_a of the model (a zero constant
// adds nothing):
//   strain energy        S : (dE - dEp)
//   plastic free energy  R dR / H_k + A : dA / H_alpha + 3 A : dA / (2 h_a)
//   plastic dissipation  S : dEp - plastic free energy
// The work of the external forces over a step is the step's nodal
// displacement increment times the forces that balance the element: the
// internal forces of the average stresses, the inertia forces of the
// average accelerations and the damping forces.
struct SinglePrecision {
    using Real = float;
    using Material = NDMaterialST;
    using Strain = NDMaterialST::Strain;
    static constexpr const char* materialInterface = "NDMaterialST";
    static constexpr bool externalWork = true;

    static Strain zeroStrain() { return {}; }
    static Material* newMaterial(FEM_ObjectBroker& broker, int classTag) { return broker.getNewNDMaterialST(classTag); }
    static bool hardening(const Material& m, double (&constants)[3]) {
        constants[0] = m.passLinearH_k();
        constants[1] = m.passLinearH_alpha();
        constants[2] = m.passAF_ha();
        return true;
    }
    static float contract(const Strain& a, const Strain& b) {
        float sum = 0.0f;
        for (int n = 0; n < Strain::size(); ++n) sum += a.v[n] * b.v[n];
        return sum;
    }
    static void energyIncrements(const Material& m, const double (&h)[3], double (&e)[3]) {
        const Strain& S = m.getAvgStressTensor();
        const Strain& dEp = m.getIncrPlasticStrainTensor();
        e[0] = contract(S, m.getIncrStrainTensor() - dEp);
        const double AdA = contract(m.getAvgBackStress(), m.getIncrBackStress());
        double free = 0.0;
        if (h[0] != 0.0) free += m.getAvgYieldRadius() * m.getIncrYieldRadius() / h[0];
        if (h[1] != 0.0) free += AdA / h[1];
        if (h[2] != 0.0) free += AdA * 3.0 / (2.0 * h[2]);
        e[1] = free;
        e[2] = contract(S, dEp) - free;
    }
    static const Strain& averageStress(const Material& m) { return m.getAvgStressTensor(); }
};

template <class Traits>
struct BrickPrecisionOf {
    using type = DoublePrecision;
};
template <class Traits>
    requires requires { typename Traits::Precision; }
struct BrickPrecisionOf<Traits> {
    using type = typename Traits::Precision;
};

#endif
