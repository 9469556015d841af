/*
 * Reduces a 3x3 stress tensor to p, q and the Lode angle, rebuilds principal stresses from them,
 * and gives their first and second derivatives with respect to the stress. Jinvariant2() underlies
 * q_deviatoric() and theta(); principal() passes p, q and theta to pqtheta2stress(). The theta
 * derivatives gather their ingredients in LodeTerms and divide by q and sin(3 theta), so they rely
 * on theta() staying off the exact ends of its range and on the caller having a nonzero q. Results
 * are not cached, and the reports compute their values afresh.
 */
#include "tensors/nDarray/stresst.h"

#include <cmath>
#include <cstdio>

#include "tensors/nDarray/invariants.h"

using namespace invariants3x3;

namespace {

// The 13-decimal thirds of the stress formulas (not 1/3 and 2/3 to full
// precision).
constexpr double third13 = 0.3333333333333;
constexpr double twoThirds13 = 0.6666666666667;

double delta(int i, int j) { return i == j ? 1.0 : 0.0; }

void title_line(const char* title) {
    if (title != nullptr) std::printf("%s", title);
}

// The title, then three values in the given format.
void titled(const char* title, const char* format, double a, double b, double c) {
    title_line(title);
    // The format is not a literal here, so it must take exactly three doubles; each caller has to
    // keep to that.
    std::printf(format, a, b, c);
}

}  // namespace

// ----------------------------------------------------------- scalars


double stresstensor::Jinvariant2() const {
    const double i1 = I1(*this);
    const double j2 = (i1 * i1 - 3.0 * I2(*this)) * third13;
    // Negative round-off becomes 0, and so does NaN, because the comparison is then false. Unlike
    // the strain version there is no tolerance, so small positive values survive.
    return j2 > 0.0 ? j2 : 0.0;
}

double stresstensor::sigma_octahedral() const { return I1(*this) * third13; }
double stresstensor::tau_octahedral() const { return std::sqrt(Jinvariant2() * twoThirds13); }
double stresstensor::ro() const { return std::sqrt(2.0 * Jinvariant2()); }
double stresstensor::p_hydrostatic() const { return -I1(*this) * third13; }

double stresstensor::q_deviatoric() const {
    const double j2 = Jinvariant2();
    // Uniaxial tension of 10 has I1 = 10 and I2 = 0, so J2 is 33.33 and q is 10.
    return j2 < 0.0 ? 0.0 : std::sqrt(3.0 * j2);
}

double stresstensor::theta() const {
    const double tol = std::pow(d_macheps(), 0.25);
    const double J3D = Jinvariant3();
    double J2D = Jinvariant2();
    double temp4 = 0.0;
    double temp6 = 0.0;
    if (J2D < 0.0 || std::fabs(J2D) < tol) {
        J2D = 0.0;
    } else {
        temp4 = J2D * J2D * J2D;
        temp6 = std::sqrt(temp4);
    }
    const double temp1 = 2.598076211353316;
    const double temp5 = temp1 * J3D;
    // The second test is absolute and so depends on the stress unit: with tol about 1.2e-4 it
    // catches J2 below about 0.0025, that is q below about 0.086. For such nearly hydrostatic
    // states the angle is a nominal 1e-6, and the division by temp6 is avoided.
    if (std::fabs(tol * temp5) >= std::fabs(temp6) || tol > std::fabs(temp6)) return 1e-06;
    const double temp7 = temp5 / temp6;
    const double tempabs1 = std::fabs(temp7 - 1.0);
    const double tempabs2 = std::fabs(temp7 + 1.0);
    // Within 0.1 of either limit the angle is fixed just inside 0 or pi/3, which keeps sin(3
    // theta) away from zero for the derivatives (about 1e-6 and 2.7e-6). The band reaches to cos(3
    // theta) = 0.9, an angle of about 0.15 rad.
    if (tempabs1 < 0.1) return 3.333333333333333e-7;
    if (tempabs2 < 0.1) return 1.0471966666666666;
    // The bands above have already taken ratios up to about 1.1 in magnitude, so only larger ones
    // arrive here. The strain version throws in this case; this one returns and the calculation
    // goes on.
    if (temp7 > 1.0 || temp7 < -1.0) {
        // Round-off beyond the limits of the cosine: reported, and pi/3 used.
        for (std::FILE* stream : {stderr, stdout}) {
            std::fprintf(stream, "\n something is wrong in stresstensor::theta() (temp7>1.0||temp7<-1.0)\n");
            std::fprintf(stream, "returning Pi/3.\n");
            if (stream == stdout) {
                std::fflush(stdout);
                print("s", "stresstensor s");
            }
            std::fprintf(stream, "temp1 = %.20e\n", temp1);
            std::fprintf(stream, "J3D = %.20e\n", J3D);
            std::fprintf(stream, "J2D = %.20e\n", J2D);
            std::fprintf(stream, "temp4 = %.20e\n", temp4);
            std::fprintf(stream, "tempabs1 = %.20e\n", tempabs1);
            std::fprintf(stream, "tempabs2 = %.20e\n", tempabs2);
            std::fprintf(stream, "temp5 = %.20e\n", temp5);
            std::fprintf(stream, "temp6 = %.20e\n", temp6);
            std::fprintf(stream, "temp7 = %.20e\n", temp7);
        }
        return 1.0471966666666666;
    }
    return std::acos(temp7) * third13;
}

// ----------------------------------------------------------- tensors

stresstensor stresstensor::deviator() const {
    // The factor applied to the trace has nine decimals, so the result keeps a trace of about 1e-9
    // times the original: 3e-7 for a trace of 300.
    const ZQtensor I2("I", 2, def_dim_2);
    // The left operand is a copy of this tensor, so the result keeps its letters.
    return stresstensor(ZQtensor(*this) - I2 * (trace() * 0.333333333));
}

stresstensor stresstensor::pqtheta2stress(double p, double q, double theta) const {
    // p is subtracted because it is minus the mean stress. theta is used as given, and the entries
    // descend only when it lies in [0, pi/3]. With p = -3.333, q = 10 and theta = 0, r is 6.667
    // and the result is diag(10, 0, 0).
    const double r = twoThirds13 * q;
    return stresstensor(diagonal(r * std::cos(theta) - p, r * std::cos(theta - 2.0943951023933) - p,
                                 r * std::cos(theta + 2.0943951023933) - p));
}

// The angle bands of theta() carry over: inside them two of the principal stresses come out nearly
// equal.
stresstensor stresstensor::principal() const { return pqtheta2stress(p_hydrostatic(), q_deviatoric(), theta()); }

stresstensor stresstensor::dpoverds() const {
    const ZQtensor I2("I", 2, def_dim_2);
    // p is minus a third of the trace, so its derivative is the same for every stress.
    return stresstensor(I2 * (-1.0 / 3.0));
}

stresstensor stresstensor::dqoverds() const {
    const stresstensor s = deviator();
    // This is 3 s / (2 q). It needs q > 0, and nothing here tests for that.
    return stresstensor(s * ((1.0 / q_deviatoric()) * 1.5));
}

namespace {

// t = s s - (2/3) J2 I, the derivative of J3 with respect to the stress.
nDarray j3Derivative(const nDarray& s, double J2) {
    const int dims[2] = {3, 3};
    nDarray t(2, dims, 0.0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            double sum = 0.0;
            for (int k = 1; k <= 3; ++k) sum += s.cval(i, k) * s.cval(k, j);
            // Since the trace of s s is 2 J2, the subtraction leaves t without a trace. For s =
            // diag(2, -1, -1), J2 is 3 and t is diag(4, 1, 1) minus 2 on the diagonal, or diag(2,
            // -1, -1).
            t.val(i, j) = sum - (2.0 / 3.0) * J2 * delta(i, j);
        }
    return t;
}

// P(i, j, k, l) = delta_ik delta_jl - (1/3) delta_ij delta_kl, the derivative
// of the deviator with respect to the stress.
double deviatoricProjector(int i, int j, int k, int l) {
    // The form is not symmetrized in k and l: P(1,2,1,2) is 1 while P(1,2,2,1) is 0.
    return delta(i, k) * delta(j, l) - delta(i, j) * delta(k, l) * (1.0 / 3.0);
}

// What the derivatives of theta are made of: q, sin 3 theta, cos 3 theta,
// the deviator s and t = s s - (2/3) J2 I.
struct LodeTerms {
    explicit LodeTerms(const stresstensor& stress)
        : q(stress.q_deviatoric()),
          S(std::sin(3.0 * stress.theta())),
          C(std::cos(3.0 * stress.theta())),
          s(stress.deviator()),
          t(j3Derivative(s, stress.Jinvariant2())) {}
    // Members are initialized in the order declared here, and t is computed from s, so s must stay
    // ahead of t.
    double q, S, C;
    stresstensor s;
    nDarray t;
};

}  // namespace

stresstensor stresstensor::dthetaoverds() const {
    const LodeTerms L(*this);
    // Follows from differentiating cos(3 theta) = 13.5 J3 / q^3, with dq = 1.5 s / q and J3
    // replaced by 2 C q^3 / 27.
    return stresstensor(L.s * (L.C / (L.q * L.q * L.S) * 1.5) - L.t * (1.0 / (L.q * L.q * L.q * L.S) * 4.5));
}

ZQtensor stresstensor::d2poverds2() const { return ZQtensor(4, def_dim_4, 0.0); }

ZQtensor stresstensor::d2qoverds2() const {
    const double q = q_deviatoric();
    const stresstensor s = deviator();
    ZQtensor result(4, def_dim_4, 0.0);
    const double cP = (1.0 / q) * 1.5;
    // Differentiating 1.5 s / q brings in dq = 1.5 s / q once more, hence 1.5 * 1.5 = 2.25 and the
    // third power of q.
    const double cSS = (1.0 / (q * q * q)) * 2.25;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k)
                for (int l = 1; l <= 3; ++l)
                    result.val(i, j, k, l) =
                        cP * deviatoricProjector(i, j, k, l) - cSS * s.cval(i, j) * s.cval(k, l);
    return result;
}

ZQtensor stresstensor::d2thetaoverds2() const {
    const LodeTerms L(*this);
    const double q = L.q, S = L.S, C = L.C;
    const stresstensor& s = L.s;
    const nDarray& t = L.t;
    const double q2 = q * q;
    const double q3 = q2 * q;
    const double q4 = q3 * q;
    const double q5 = q4 * q;
    const double q6 = q5 * q;
    const double S3 = S * S * S;
    // The coefficients come from applying the product rule to dthetaoverds(), whose two terms hold
    // s, t, q, S and C. Derivatives of q give the terms with a single S below, and derivatives of
    // S and C bring in dtheta and the S3 terms.
    const double c_ss = -4.5 * C / (S * q4) - 6.75 * C / (S3 * q4);
    const double c_st = 20.25 / (S3 * q5);
    // Because S^2 + C^2 = 1 this equals c_st, so the s-t and t-s parts mirror each other.
    const double c_ts = 20.25 / (S * q5) + 20.25 * C * C / (S3 * q5);
    const double c_tt = -60.75 * C / (q6 * S3);
    const double c_P = 1.5 * C / (q2 * S);
    const double c_T = -4.5 / (S * q3);
    ZQtensor result(4, def_dim_4, 0.0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k)
                for (int l = 1; l <= 3; ++l) {
                    // T is the derivative of t. The last two terms come from removing the trace of
                    // the stress change and from the derivative of J2, which is s.
                    const double T = s.cval(i, l) * delta(k, j) + delta(i, l) * s.cval(k, j) -
                                     (2.0 / 3.0) * s.cval(i, j) * delta(k, l) -
                                     (2.0 / 3.0) * delta(i, j) * s.cval(k, l);
                    result.val(i, j, k, l) = c_ss * s.cval(i, j) * s.cval(k, l) + c_st * s.cval(i, j) * t.cval(k, l) +
                                             c_ts * t.cval(i, j) * s.cval(k, l) + c_tt * t.cval(i, j) * t.cval(k, l) +
                                             c_P * deviatoricProjector(i, j, k, l) + c_T * T;
                }
    return result;
}

// ----------------------------------------------------------- reports

void stresstensor::report(const char* title) const {
    std::printf("****************  stress tensor report ****************\n");
    title_line(title);
    print("st", "stresstensor st");
    printReportBody("I1 = %.8e ; I2 = %.8e ; I3 = %.8e ;\n", "st_trace = %.8e,  mean pressure p = %.8e\n ",
                    "tensor st_dev (stress deviator)", "principal stress tensor");
    std::printf("ksi = %.8e ,  ro = %.8e , theta = %.8e\n", ksi(), ro(), theta());
    std::printf("p=%.12e , q=%.12e , theta=%.12e*PI\n", p_hydrostatic(), q_deviatoric(), thetaPI());
    title_line(title);
    std::printf("############  end of stress tensor report ############\n");
}

void stresstensor::reportshort(const char* title) const {
    std::printf("\n stresstensor %s", title != nullptr ? title : "");
    print("st", " ");
}

void stresstensor::reportshortpqtheta(const char* title) const {
    titled(title, " p= %+.6e q= %+.6e theta= %+.6e \n", p_hydrostatic(), q_deviatoric(), theta());
}

void stresstensor::reportSHORTpqtheta(const char* title) const {
    // No line end is written, so further output continues on the same line; reportKLOTpqtheta()
    // does the same without labels.
    titled(title, " p= %+.6e q= %+.6e theta= %+.6e ", p_hydrostatic(), q_deviatoric(), theta());
}

void stresstensor::reportKLOTpqtheta(const char* title) const {
    titled(title, " %+.6e %+.6e %+.6e  ", p_hydrostatic(), q_deviatoric(), theta());
}

void stresstensor::reportshortI1J2J3(const char* title) const {
    titled(title, " I1= %.6e J2= %.6e J3= %.6e \n", Iinvariant1(), Jinvariant2(), Jinvariant3());
}

void stresstensor::reportSHORTs1s2s3(const char* title) const {
    title_line(title);
    // The tensor is printed as it stands; principal() is not called.
    print("st", "");
}

void stresstensor::reportAnim() const {
    std::printf("Anim p= %f ; q= %f ; theta= %f  \n", p_hydrostatic(), q_deviatoric(), theta());
}

void stresstensor::reportTensor(const char* title) const {
    title_line(title);
    // Only the upper triangle is written, row by row, so the lower one is taken to be equal to it.
    std::printf(" %+.6e %+.6e %+.6e %+.6e %+.6e %+.6e \n", cval(1, 1), cval(1, 2), cval(1, 3), cval(2, 2), cval(2, 3),
                cval(3, 3));
}
