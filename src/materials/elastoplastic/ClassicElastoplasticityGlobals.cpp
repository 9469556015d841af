/*
 * Computes stress invariants and their stress derivatives from the deviator of a 3x3 tensor stored
 * row by row. getI1J2J3 feeds getpqtheta, whose q and theta drive dtheta_dsigma_ij, so the exact
 * zero q returned near the hydrostatic axis also decides where that derivative vanishes. No state
 * is kept between calls except the program-wide counter behind setBacksWithoutStart.
 */
#include "materials/elastoplastic/ClassicElastoplasticityGlobals.h"

#include <cstdio>
#include <iostream>

namespace ClassicElastoplasticityGlobals {

std::tuple<double, double, double> getI1J2J3(const Tensor2& sigma) {
    const double I1 = elastoplastic::trace(sigma);
    const Tensor2 s = elastoplastic::dev(sigma);
    const double J2 = 0.5 * elastoplastic::dot(s, s);
    const double J3 = s[0] * (s[4] * s[8] - s[5] * s[7]) + s[1] * (s[5] * s[6] - s[3] * s[8]) +
                      s[2] * (s[3] * s[7] - s[4] * s[6]);
    return {I1, J2, J3};
}

std::tuple<double, double, double> getpqtheta(const Tensor2& sigma) {
    const auto [I1, J2, J3] = getI1J2J3(sigma);
    const double p = -I1 / 3.0;
    if (J2 < machine_epsilon) return {p, 0.0, 0.0};
    const double q = std::sqrt(3.0 * J2);
    // The factor is 3 sqrt(3) / 2, which makes x = cos(3 theta). A deviator diag(2, -1, -1) has J2
    // = 3 and J3 = 2, so x = 1 and theta = 0; with the signs reversed x = -1 and theta = 60.
    double x = J3 * 2.598076211353316 / std::pow(J2, 1.5);
    // Round-off can push x just past 1, where acos gives NaN; the negated test also turns a NaN x
    // into 1.
    if (!(x < 1.0)) x = 1.0;
    else if (x < -1.0) x = -1.0;
    const double theta = std::acos(x) / 3.0 * 180.0 / 3.141592653589793;
    return {p, q, theta};
}

void dJ2_dsigma_ij(const Tensor2& sigma, Tensor2& out) { out = elastoplastic::dev(sigma); }

void dJ3_dsigma_ij(const Tensor2& sigma, Tensor2& out) {
    const Tensor2 s = elastoplastic::dev(sigma);
    const double J2 = 0.5 * elastoplastic::dot(s, s);
    out = elastoplastic::product(s, s);
    // s.s has trace 2 J2, so taking 2/3 J2 off each diagonal entry leaves the result trace-free.
    for (int d : {0, 4, 8}) out[d] -= 2.0 / 3.0 * J2;
}

void dq_dsigma_ij(const Tensor2& sigma, Tensor2& out) {
    const Tensor2 s = elastoplastic::dev(sigma);
    const double J2 = 0.5 * elastoplastic::dot(s, s);
    out = Tensor2{};
    if (J2 > 0.0) {
        const double q = std::sqrt(3.0 * J2);
        if (q >= machine_epsilon) out = (3.0 / (2.0 * q)) * s;
    }
}

void dtheta_dsigma_ij(const Tensor2& sigma, Tensor2& out) {
    out = Tensor2{};
    const auto [p, q, theta] = getpqtheta(sigma);
    (void)p;
    const double three_theta = 3.141592653589793 * theta / 180.0 * 3.0;
    const double sin3 = std::sin(three_theta);
    const double cos3 = std::cos(three_theta);
    if (q == 0.0 || std::fabs(sin3) < 1e-10) return;
    const Tensor2 s = elastoplastic::dev(sigma);
    Tensor2 t;
    dJ3_dsigma_ij(sigma, t);
    // Both factors come from differentiating cos(3 theta) = 13.5 J3 / q^3, which puts sin3 in the
    // denominators.
    const double a = cos3 / (q * q * sin3) * 1.5;
    const double b = 1.0 / (q * q * q * sin3) * 4.5;
    for (int n = 0; n < 9; ++n) out[n] = a * s[n] - b * t[n];
}

void printTensor(const std::string& name, const Tensor2& t) {
    std::fprintf(stderr, "%s = \n", name.c_str());
    std::fprintf(stderr, "[%16.8f \t %16.8f \t %16.8f \n", t[0], t[1], t[2]);
    std::fprintf(stderr, " %16.8f \t %16.8f \t %16.8f \n", t[3], t[4], t[5]);
    std::fprintf(stderr, " %16.8f \t %16.8f \t %16.8f] \n", t[6], t[7], t[8]);
}

void printTensor4(const std::string& name, const Tensor4& C) {
    std::cout << name << " = [ ";
    for (const double entry : C.a) std::cout << entry << " ";
    std::cout << "]" << std::endl;
}

bool inverse4thTensor(const Tensor4& C, Tensor4& out) {
    Tensor4 inverse;
    // A shifted inverse counts as success too; the number of shifts is dropped here.
    if (regularisedInverse(C, inverse) < 0) return false;
    out = inverse;
    return true;
}

}  // namespace ClassicElastoplasticityGlobals

namespace elastoplastic {

long& setBacksWithoutStart() {
    static long count = 0;
    return count;
}

}  // namespace elastoplastic
