#ifndef VESK_MATERIALS_ELASTOPLASTIC_LINEARISOTROPIC3D_EL_H
#define VESK_MATERIALS_ELASTOPLASTIC_LINEARISOTROPIC3D_EL_H

#include "materials/elastoplastic/SmallTensors.h"

class Channel;
class FEM_ObjectBroker;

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

// The restart record of an elasticity component: its constants, one Vector;
// `name` begins the failure messages.
int sendConstants(Channel& channel, int commitTag, const double* values, int n, const char* name);
int receiveConstants(Channel& channel, int commitTag, double* values, int n, const char* name);

// An elasticity that keeps the two Lame constants (lambda, G) computed from
// Young's modulus and Poisson's ratio, and records them. Derived gives its
// class name (for the messages) and its stiffness at a stress.
template <class Derived>
class LameConstants {
public:
    LameConstants(double E, double nu) : lambda(nu * E / ((1.0 + nu) * (1.0 - 2.0 * nu))), G(E / (2.0 * (1.0 + nu))) {}

    double getLambda() const { return lambda; }
    double getShearModulus() const { return G; }

    int sendSelf(int commitTag, Channel& channel) {
        const double d[2] = {lambda, G};
        return sendConstants(channel, commitTag, d, 2, Derived::className);
    }
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
        double d[2];
        if (receiveConstants(channel, commitTag, d, 2, Derived::className) != 0) return -1;
        lambda = d[0];
        G = d[1];
        return 0;
    }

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
// stiffness while the mean stress is tensile (p < 0).
class NoTensionLinearIsotropic3D_EL : public elastoplastic::LameConstants<NoTensionLinearIsotropic3D_EL> {
public:
    static constexpr const char* className = "NoTensionLinearIsotropic3D_EL";
    NoTensionLinearIsotropic3D_EL(double E = 0.0, double nu = 0.0) : LameConstants(E, nu) {}

    template <class Vars>
    void operator()(const elastoplastic::Tensor2& sigma, const Vars&, elastoplastic::Tensor4& E) const {
        const double scale = elastoplastic::pressure(sigma) < 0.0 ? 0.1 : 1.0;
        elastoplastic::isotropicStiffness(scale * lambda, scale * G, E);
    }
};

#endif
