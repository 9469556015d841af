#ifndef VESK_MATERIALS_ELASTOPLASTIC_LINEARISOTROPIC3D_EL_H
#define VESK_MATERIALS_ELASTOPLASTIC_LINEARISOTROPIC3D_EL_H

#include "materials/elastoplastic/ComponentRecord.h"
#include "materials/elastoplastic/SmallTensors.h"

namespace elastoplastic {
// E = lambda delta_ij delta_kl + G (delta_ik delta_jl + delta_il delta_jk).
inline void isotropicStiffness(double lambda, double G, Tensor4& E) {
    E = Tensor4{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            E(4 * i, 4 * j) += lambda;     // (i,i,j,j)
            E(3 * i + j, 3 * i + j) += G;  // (i,j,i,j)
            E(3 * i + j, 3 * j + i) += G;  // (i,j,j,i)
        }
}

// An elasticity that keeps the two Lame constants (lambda, G) computed from
// Young's modulus and Poisson's ratio, and records them (one Vector). Derived
// gives its class name (for the messages) and its stiffness at a stress.
template <class Derived>
class LameConstants : public RecordedComponent<Derived, failedToSend> {
public:
    LameConstants(double E, double nu) : lambda(nu * E / ((1.0 + nu) * (1.0 - 2.0 * nu))), G(E / (2.0 * (1.0 + nu))) {}

    double getLambda() const { return lambda; }
    double getShearModulus() const { return G; }

    void record(RecordIO& r) { r.doubles(Wrap::no, lambda, G); }

protected:
    double lambda;
    double G;
};
}  // namespace elastoplastic

// Linear isotropic elasticity from Young's modulus and Poisson's ratio: the
// same stiffness at every stress.
class LinearIsotropic3D_EL : public elastoplastic::LameConstants<LinearIsotropic3D_EL> {
public:
    static constexpr const char* className = "LinearIsotropic3D_EL";
    LinearIsotropic3D_EL(double E = 0.0, double nu = 0.0) : LameConstants(E, nu) {}

    template <class Vars>
    void operator()(const elastoplastic::Tensor2&, const Vars&, elastoplastic::Tensor4& E) const {
        elastoplastic::isotropicStiffness(lambda, G, E);
    }
};

// Linear isotropic elasticity with a tension cut-off: one tenth of the
// stiffness while the mean stress is tensile (p < 0). The stiffness jumps at
// p = 0, so a step keeps the stiffness of the stress it starts from (the
// return mapping's stiffnessOfStepStart): a stress taken across p = 0 by an
// iteration, in the plastic correction or from one iteration of the
// analysis to the next, would otherwise change the stiffness under it and
// stall the iterations (a strip footing of frictionless soil from zero
// stress stopped at 0.33 and 0.975 of its limit pressure).
class NoTensionLinearIsotropic3D_EL : public elastoplastic::LameConstants<NoTensionLinearIsotropic3D_EL> {
public:
    static constexpr const char* className = "NoTensionLinearIsotropic3D_EL";
    static constexpr bool stiffnessOfStepStart = true;
    NoTensionLinearIsotropic3D_EL(double E = 0.0, double nu = 0.0) : LameConstants(E, nu) {}

    template <class Vars>
    void operator()(const elastoplastic::Tensor2& sigma, const Vars&, elastoplastic::Tensor4& E) const {
        const double scale = elastoplastic::pressure(sigma) < 0.0 ? 0.1 : 1.0;
        elastoplastic::isotropicStiffness(scale * lambda, scale * G, E);
    }
};

#endif
