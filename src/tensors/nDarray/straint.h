#ifndef VESK_TENSORS_STRAINT_H
#define VESK_TENSORS_STRAINT_H

#include "tensors/nDarray/ZQtensor3x3.h"

// The 3x3 strain tensor of the older library (tensor components, tension
// positive): the invariants, the volumetric and equivalent strains, the strain
// counterparts of p, q and the Lode angle, the principal strains, strain
// states from scalar measures and printed reports. Its tolerances differ from
// stresstensor's: J2 below sqrt(d_macheps()) counts as zero here.
class straintensor : public ZQtensor3x3<straintensor> {
public:
    using ZQtensor3x3<straintensor>::ZQtensor3x3;
    using ZQtensor3x3<straintensor>::operator=;

    double volumetric_strain() const { return Iinvariant1(); }
    double Jinvariant2() const;
    // sqrt(2/3 e_ij e_ij) over the whole tensor.
    double equivalent() const;
    double sigma_octahedral() const;
    double tau_octahedral() const;
    double ro() const;
    double p_hydrostatic() const;
    // sqrt(2/3 d_ij d_ij) of the deviator d.
    double q_deviatoric() const;
    double theta() const;

    straintensor deviator() const;
    // Diagonal, largest first: q cos(theta - a_k) + I1/3.
    straintensor principal() const;
    // diag((2q/3) cos(theta - a_k) + p) after reducing theta to [0, pi/3].
    straintensor pqtheta2strain(double p, double q, double theta) const;
    // diag(eq/2 + ev/3, eq/2 + ev/3, ev/3 - eq).
    straintensor evoleq2strain(double ev, double eq) const;

    void report(const char* title) const;
    void reportshort(const char* title) const;
};

#endif
