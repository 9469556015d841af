#ifndef VESK_TENSORS_STRESST_H
#define VESK_TENSORS_STRESST_H

#include "tensors/nDarray/ZQtensor3x3.h"

// The 3x3 stress tensor of the older library, tension positive: the
// invariants, p (minus one third of the trace), q (the square root of three
// times J2), the Lode angle theta in [0, pi/3], the first and second
// derivatives of p, q and theta with respect to the stress, the principal
// stresses and printed reports. Every constructor gives a 3x3 tensor.
class stresstensor : public ZQtensor3x3<stresstensor> {
public:
    using ZQtensor3x3<stresstensor>::ZQtensor3x3;
    using ZQtensor3x3<stresstensor>::operator=;

    double Jinvariant2() const;
    double sigma_octahedral() const;
    double tau_octahedral() const;
    double xi() const { return ksi(); }
    double ro() const;
    double rho() const { return ro(); }
    double p_hydrostatic() const;
    double q_deviatoric() const;
    double theta() const;

    stresstensor deviator() const;
    // Diagonal, largest first.
    stresstensor principal() const;
    stresstensor pqtheta2stress(double p, double q, double theta) const;

    stresstensor dpoverds() const;
    stresstensor dqoverds() const;
    stresstensor dthetaoverds() const;
    ZQtensor d2poverds2() const;
    ZQtensor d2qoverds2() const;
    ZQtensor d2thetaoverds2() const;

    void report(const char* title) const;
    void reportshort(const char* title) const;
    void reportshortpqtheta(const char* title) const;
    void reportSHORTpqtheta(const char* title) const;
    void reportKLOTpqtheta(const char* title) const;
    void reportshortI1J2J3(const char* title) const;
    void reportSHORTs1s2s3(const char* title) const;
    void reportAnim() const;
    void reportTensor(const char* title) const;
};

#endif
