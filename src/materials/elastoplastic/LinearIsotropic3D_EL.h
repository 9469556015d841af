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
            E(4 * i, 4 * j) += lambda;      // (i,i,j,j)
            E(3 * i + j, 3 * i + j) += G;   // (i,j,i,j)
            E(3 * i + j, 3 * j + i) += G;   // (i,j,j,i)
        }
}
}  // namespace elastoplastic

// Linear isotropic elasticity from Young's modulus and Poisson's ratio; it
// keeps the two Lame constants and gives the same stiffness at every stress.
class LinearIsotropic3D_EL {
public:
    LinearIsotropic3D_EL(double E = 0.0, double nu = 0.0)
        : lambda(nu * E / ((1.0 + nu) * (1.0 - 2.0 * nu))), G(E / (2.0 * (1.0 + nu))) {}

    template <class Vars>
    void operator()(const elastoplastic::Tensor2&, const Vars&, elastoplastic::Tensor4& E) const {
        elastoplastic::isotropicStiffness(lambda, G, E);
    }

    double getLambda() const { return lambda; }
    double getShearModulus() const { return G; }

    int sendSelf(int commitTag, Channel& channel);
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker);

private:
    double lambda;
    double G;
};

#endif
