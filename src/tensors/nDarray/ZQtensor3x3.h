#ifndef VESK_TENSORS_ZQTENSOR3X3_H
#define VESK_TENSORS_ZQTENSOR3X3_H

#include <cstdio>

#include "tensors/nDarray/ZQtensor.h"
#include "tensors/nDarray/invariants.h"

// What stresstensor and straintensor share: 3x3 construction, assignment
// that returns the tensor's own type, the deep copy and the invariants whose
// formulas agree. `Self` is the derived tensor.
template <class Self>
class ZQtensor3x3 : public ZQtensor {
public:
    ZQtensor3x3(int, double initval) : ZQtensor(2, def_dim_2, initval) {}
    ZQtensor3x3(double initval = 0.0) : ZQtensor(2, def_dim_2, initval) {}
    ZQtensor3x3(const double* values) : ZQtensor(2, def_dim_2, values) {}
    ZQtensor3x3(const ZQtensor& other) : ZQtensor(other) {}
    ZQtensor3x3(const nDarray& other) : ZQtensor(other) {}

    // Share the other's record; the tensor forms clear this tensor's letters,
    // the plain-array form keeps them.
    Self& operator=(const ZQtensor& other) {
        ZQtensor::operator=(other);
        return self();
    }
    Self& operator=(const nDarray& other) {
        nDarray::operator=(other);
        return self();
    }
    Self deep_copy() const { return Self(nDarray::deep_copy()); }

    double Iinvariant1() const { return invariants3x3::I1(*this); }
    double Iinvariant2() const { return invariants3x3::I2(*this); }
    double Iinvariant3() const { return invariants3x3::I3(*this); }
    double Jinvariant1() const { return 0.0; }
    double Jinvariant3() const { return invariants3x3::J3(*this); }
    double ksi() const { return invariants3x3::I1(*this) / 1.7320508075688772; }
    double thetaPI() const { return self().theta() / 3.141592653589793; }

protected:
    // The middle of the reports: invariants, trace, volumetric part, deviator,
    // J invariants, principal values and octahedral values.
    void printReportBody(const char* invariantsFormat, const char* traceFormat, const char* deviatorTitle,
                         const char* principalTitle) const {
        const Self& t = self();
        std::printf(invariantsFormat, t.Iinvariant1(), t.Iinvariant2(), t.Iinvariant3());
        const double tr = trace();
        std::printf(traceFormat, tr, tr / 3.0);
        const ZQtensor I2("I", 2, def_dim_2);
        (I2 * (tr * (1.0 / 3.0))).print("st_v", "tensor st_vol (volumetric part of the st tensor)");
        t.deviator().print("st_d", deviatorTitle);
        std::printf("J1 = %.8e ; J2 = %.8e ; J3 = %.8e ;\n", t.Jinvariant1(), t.Jinvariant2(), t.Jinvariant3());
        t.principal().print("st_p", principalTitle);
        std::printf("sig_oct = %.8e  , tau_oct = %.8e\n", t.sigma_octahedral(), t.tau_octahedral());
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
    const Self& self() const { return static_cast<const Self&>(*this); }
};

#endif
