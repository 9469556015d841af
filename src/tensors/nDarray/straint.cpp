/*
 * Derives scalar measures from a 3x3 strain tensor and builds tensors from such measures.
 * Jinvariant2() and Jinvariant3() feed theta(), and principal() combines theta(), q_deviatoric()
 * and the mean strain into a diagonal tensor without an eigenvalue solver. pqtheta2strain() and
 * evoleq2strain() build diagonal tensors from their arguments alone. The methods store no results,
 * so each call works from the components again.
 */
#include "tensors/nDarray/straint.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tensors/nDarray/invariants.h"

using namespace invariants3x3;

namespace {

constexpr double twoPiOverThree = 2.0943951023931953;

// The title goes through "%s", so a percent sign in it prints as it is.
void title_line(const char* title) {
    if (title != nullptr) std::printf("%s", title);
}

}  // namespace

// ----------------------------------------------------------- scalars


double straintensor::Jinvariant2() const {
    const double i1 = I1(*this);
    const double j2 = (i1 * i1 - 3.0 * I2(*this)) / 3.0;
    // The floor is absolute: with a double epsilon of 2.2e-16 it is about 1.5e-8, so a pure shear
    // e12 = e21 = 1e-4, whose J2 is 1e-8, returns 0. It also keeps negative round-off out of the
    // square roots that use J2.
    if (j2 < 0.0 || std::fabs(j2) < std::sqrt(d_macheps())) return 0.0;
    return j2;
}


double straintensor::equivalent() const {
    double x = 0.0;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) x += cval(i, j) * cval(i, j);
    return std::pow((x + x) / 3.0, 0.5);
}

double straintensor::sigma_octahedral() const { return I1(*this) / 3.0; }
double straintensor::tau_octahedral() const { return std::sqrt(Jinvariant2() * 0.6666666666666666); }

double straintensor::ro() const {
    const double j2 = Jinvariant2();
    if (j2 < 0.0 || std::fabs(j2) < std::sqrt(d_macheps())) return 0.0;
    return std::sqrt(2.0 * j2);
}

double straintensor::p_hydrostatic() const { return -I1(*this) * 0.3333333333333; }

double straintensor::q_deviatoric() const {
    const straintensor d = deviator();
    double contraction = 0.0;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) contraction += d.cval(i, j) * d.cval(i, j);
    const double tempsqrt = contraction * 0.6666666666666666;
    if (tempsqrt < 0.0)
        throw TensorError("tempsqrt < 0.0 || fabs(tempsqrt) < EPS in  double straintensor::q_deviatoric() const\n");
    // The cutoff applies to the square, so a q below about 1.5e-8 becomes 0. A deviator diag(e,
    // -e/2, -e/2) gives 1.5 e^2 times 2/3, hence q = |e|.
    if (std::fabs(tempsqrt) < d_macheps()) return 0.0;
    return std::sqrt(tempsqrt);
}

double straintensor::theta() const {
    const double tol = std::sqrt(d_macheps());
    const double J3D = Jinvariant3();
    double J2D = Jinvariant2();
    double temp4 = 0.0;
    double temp6 = 0.0;
    if (J2D < 0.0 && std::fabs(J2D) < tol) {
        J2D = 0.0;
    } else {
        temp4 = J2D * J2D * J2D;
        temp6 = std::sqrt(temp4);
    }
    // This is 3 sqrt(3) / 2, from cos(3 theta) = (3 sqrt(3) / 2) J3 / J2^1.5.
    const double temp1 = 2.598076211353316;
    const double temp5 = temp1 * J3D;
    // When J2 is 0, temp6 is 0 and this test holds even for J3D = 0, so the division below is
    // skipped.
    if (std::fabs(tol * temp5) >= std::fabs(temp6)) return 1e-06;
    const double temp7 = temp5 / temp6;
    // Ratios within 0.001 of 1 or -1, on either side, become angles just inside 0 and pi/3; 0.9995
    // gives 3.3e-7 rather than about 0.0105. A ratio further outside the cosine's range throws.
    if (std::fabs(temp7 - 1.0) < 0.001) return 3.333333333333333e-7;
    if (std::fabs(temp7 + 1.0) < 0.001) return 1.0471966666666666;
    if (temp7 > 1.0 || temp7 < -1.0) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "\n something is wrong in straintensor::theta() (temp7>1.0||temp7<-1.0)\n"
                      "temp1 = %.20e\ntemp2 = %.20e\ntemp3 = %.20e\ntemp4 = %.20e\ntemp5 = %.20e\n"
                      "temp6 = %.20e\ntemp7 = %.20e\n",
                      temp1, J3D, J2D, temp4, temp5, temp6, temp7);
        throw TensorError(text);
    }
    return std::acos(temp7) / 3.0;
}

// ----------------------------------------------------------- tensors

straintensor straintensor::deviator() const {
    const ZQtensor I2("I", 2, def_dim_2);
    return straintensor(ZQtensor(*this) - I2 * (trace() * 0.3333333333333333));
}

straintensor straintensor::principal() const {
    // The deviator's principal values are q cos(theta - a_k) for this q
    // (the square root of 2/3 d:d); the volumetric third is added.
    const double q = q_deviatoric();
    const double angle = theta();
    const double mean = I1(*this) / 3.0;
    // With theta in [0, pi/3] the cosines come out in descending order; near 0 the values are q,
    // -q/2 and -q/2 about the mean.
    return straintensor(diagonal(q * std::cos(angle) + mean, q * std::cos(angle - twoPiOverThree) + mean,
                                 q * std::cos(angle + twoPiOverThree) + mean));
}

straintensor straintensor::pqtheta2strain(double p, double q, double theta) const {
    while (theta >= 6.283185307179586) theta -= 6.283185307179586;
    while (theta >= 4.1887902047863905) theta -= 4.1887902047863905;
    while (theta >= twoPiOverThree) theta -= twoPiOverThree;
    // Mirroring within the 2 pi/3 sector only reorders the three cosines. For theta = 4.0 the
    // loops leave 1.9056 and this line gives 0.1888.
    if (theta >= 1.0471975511965976) theta = twoPiOverThree - theta;
    const double r = (q + q) / 3.0;
    // p is added, so extension is positive here, opposite to the sign of p_hydrostatic().
    return straintensor(diagonal(r * std::cos(theta) + p, r * std::cos(theta - twoPiOverThree) + p,
                                 r * std::cos(theta + twoPiOverThree) + p));
}

straintensor straintensor::evoleq2strain(double ev, double eq) const {
    const double v = ev * (1.0 / 3.0);
    // The eq terms cancel in the trace, which is therefore ev: ev = 0.003 and eq = 0.002 give
    // diag(0.002, 0.002, -0.001).
    return straintensor(diagonal(eq * 0.5 + v, eq * 0.5 + v, v - eq));
}

// ----------------------------------------------------------- reports

void straintensor::report(const char* title) const {
    std::printf("\n****************  strain tensor report ****************\n");
    title_line(title);
    print("st", "straintensor st");
    printReportBody("I1 = %.8e ; I2 = %.8e ; I3 = %.8e \n", "st_trace = %.8e,  mean pressure p = %.8e\n",
                    "tensor st_dev (strain deviator)", "principal strain tensor");
    // theta() can throw TensorError, which ends the report after the parts already printed.
    std::printf("ksi=%.6e, ro=%.6e, theta=%.6e=%.6e*PI \n", ksi(), ro(), theta(), thetaPI());
    title_line(title);
    std::printf("\n############  end of strain tensor report ############\n");
}

void straintensor::reportshort(const char* title) const {
    std::printf("\n      straintensor           %s", title != nullptr ? title : "");
    print("st", " ");
}
