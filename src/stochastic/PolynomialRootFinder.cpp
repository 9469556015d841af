/*
 * Finds the roots of a polynomial with real coefficients by removing one or two of them at a time
 * and deflating what is left. FindRoots scales the polynomial, builds a companion polynomial K of
 * degree one less and calls Fxshfr with a trial quadratic z^2 + uz + v. Fxshfr refines K until an
 * estimate settles, then lets QuadraticIteration or RealIteration finish a pair or a single root.
 * These methods work together through members rather than arguments: p, k, their quotients qp and
 * qk, the remainders a, b, c, d and the scalars from CalcSc. A changed K or quadratic therefore
 * needs its division and CalcSc repeated before NextK or Newest reads them.
 */
#include "stochastic/PolynomialRootFinder.h"

#include <algorithm>
#include <cmath>

namespace {

// The single-precision unit roundoff on which the stopping tests are built,
// and the other constants of the method (single-precision values widened).
constexpr double eta = 1.1920928955078125e-7;
constexpr double largest = 3.4028234663852886e38;   // largest single-precision value
constexpr double smallest = 9.860761315262648e-32;  // smallest normal single-precision value / eta
constexpr double ln2 = 0.6931471824645996;
constexpr double cosr = -0.06975647062063217;       // rotation of the shift by 94 degrees
constexpr double sinr = 0.9975640773773193;

float single(double x) { return static_cast<float>(x); }

}  // namespace

// Coefficients come in ascending powers, and roots fill real and imaginary from index 0. On
// NO_CONVERGENCE, count holds how many leading entries are valid; the two early refusals leave it
// untouched. Work arrays and scalars are members, so one object can serve only one call at a time.
PolynomialRootFinder::RootStatus_T PolynomialRootFinder::FindRoots(const double* coefficients, int degree_in,
                                                                   double* real, double* imaginary, int* count) {
    if (degree_in == 0) return CONSTANT_POLYNOMIAL;
    // A nonzero leading coefficient is what ends the origin loop below, at p[0] at the latest, and
    // it keeps the later divisions by p[0] defined.
    if (coefficients[degree_in] == 0.0) return ZERO_LEADING_COEFFICIENT;

    degree = degree_in;
    const std::size_t size = static_cast<std::size_t>(degree) + 1;
    for (std::vector<double>* array : {&P, &QP, &K, &QK, &savedK}) array->assign(size, 0.0);
    p = P.data();
    qp = QP.data();
    k = K.data();
    qk = QK.data();
    svk = savedK.data();
    std::vector<double> Kpass(size, 0.0), W(size, 0.0);

    are = mre = eta;
    n = degree;
    nn = degree + 1;
    // The working copy runs the other way, highest power first, so p[0] leads and p[n] is the
    // constant term; nn = n + 1 is the number of coefficients.
    for (int i = 0; i <= degree; ++i) p[i] = coefficients[degree - i];

    // Roots at the origin.
    int stored = 0;
    while (p[n] == 0.0) {
        real[stored] = 0.0;
        imaginary[stored] = 0.0;
        ++stored;
        --n;
        --nn;
    }

    double xrot = 0.7071067690849304, yrot = -0.7071067690849304;
    int passes = 0;
    while (true) {
        // Degrees 0 to 2 are finished directly. Degree 0 arises when every root was at the origin,
        // and then nothing more is stored.
        if (n <= 2) {
            if (n == 1) {
                real[degree - 1] = -p[1] / p[0];
                imaginary[degree - 1] = 0.0;
            } else if (n == 2) {
                SolveQuadraticEquation(p[0], p[1], p[2], real[degree - 2], imaginary[degree - 2], real[degree - 1],
                                       imaginary[degree - 1]);
            }
            n = 0;
            if (count != nullptr) *count = degree;
            return ROOTS_FOUND;
        }

        // One pass on P of degree n >= 3.
        if (p[n] == 0.0) {
            // A constant term lost to underflow by the deflations: the root 0.
            real[degree - n] = 0.0;
            imaginary[degree - n] = 0.0;
            --n;
            --nn;
        } else {
            // Scaling by a power of two towards the single-precision range.
            double maxc = 0.0, minc = largest;
            for (int i = 0; i < nn; ++i) {
                const double x = std::fabs(p[i]);
                maxc = std::max(maxc, x);
                if (x != 0.0 && x < minc) minc = x;
            }
            // Multiplying all coefficients by one factor leaves the roots alone, and a power of
            // two changes exponents without rounding normal values. With minc = 1e-35 and maxc =
            // 1, sc is about 9861, its base-2 logarithm 13.27, so l = 13 and the factor is 8192.
            const double sc = smallest / minc;
            if ((sc <= 1.0 && maxc > largest / sc) || (sc > 1.0 && maxc < 10.0)) {
                const int l = static_cast<int>(std::log(sc) / ln2 + 0.5);
                const double factor = std::pow(2.0, l);
                if (factor != 1.0)
                    for (int i = 0; i < nn; ++i) p[i] *= factor;
            }

            // Lower bound on the moduli of the roots.
            for (int i = 0; i < n; ++i) W[static_cast<std::size_t>(i)] = std::fabs(p[i]);
            // With all other signs positive and the constant negative, W has exactly one positive
            // zero, and no root of P has a smaller modulus. For z^3 - 6z^2 + 11z - 6 that zero is
            // about 0.435, below the smallest root 1.
            W[static_cast<std::size_t>(n)] = -std::fabs(p[n]);
            double x = std::exp((std::log(std::fabs(p[n])) - std::log(std::fabs(p[0]))) / n);
            if (W[static_cast<std::size_t>(n - 1)] != 0.0)
                x = std::min(x, std::fabs(p[n]) / W[static_cast<std::size_t>(n - 1)]);
            // Shrinks x tenfold until W is no longer positive at 0.1x, so that Newton's method
            // starts within a factor of ten of the zero. The negated test also leaves the loop on
            // a NaN.
            while (true) {
                const double xm = 0.1 * x;
                double ff = W[0];
                for (int i = 1; i < nn; ++i) ff = ff * xm + W[static_cast<std::size_t>(i)];
                if (!(ff > 0.0)) break;
                x = xm;
            }
            double dx;
            do {
                double ff = W[0], df = W[0];
                for (int i = 1; i < n; ++i) {
                    ff = ff * x + W[static_cast<std::size_t>(i)];
                    df = df * x + ff;
                }
                ff = ff * x + W[static_cast<std::size_t>(n)];
                dx = ff / df;
                x -= dx;
            } while (std::fabs(dx / x) > 0.005);
            const double bound = x;

            // Stage 1: no shift.
            k[0] = p[0];
            // K starts as the derivative of P divided by n, so its leading coefficient equals
            // p[0].
            for (int i = 1; i < n; ++i) k[i] = ((n - i) * p[i]) / n;
            bool zerok = k[n - 1] == 0.0;
            for (int step = 0; step < 5; ++step) {
                // Each step forms (P + tK)/z, with t chosen to cancel the constant term. When the
                // constant term of K is negligible, t would blow up, so K is merely divided by z.
                // Both loops run downwards because k[j] needs the old k[j - 1].
                if (!zerok) {
                    const double t = -p[n] / k[n - 1];
                    for (int j = n - 1; j >= 1; --j) k[j] = t * k[j - 1] + p[j];
                    k[0] = p[0];
                    zerok = std::fabs(k[n - 1]) <= std::fabs(p[n - 1]) * 10.0 * eta;
                } else {
                    for (int j = n - 1; j >= 1; --j) k[j] = k[j - 1];
                    k[0] = 0.0;
                    zerok = k[n - 1] == 0.0;
                }
            }

            // Stages 2 and 3: up to 20 shifts.
            std::copy(k, k + n, Kpass.begin());
            for (int shift = 1; shift <= 20; ++shift) {
                // The starting point turns by 94 degrees per shift, from -45 to 49 degrees at
                // first. xrot and yrot carry over between passes, so a pass repeated after 20
                // failures goes on with new angles.
                const double xr = cosr * xrot - sinr * yrot;
                const double yr = sinr * xrot + cosr * yrot;
                xrot = xr;
                yrot = yr;
                sr = bound * xrot;
                u = -2.0 * sr;
                v = bound;
                // The step allowance grows with each shift: 20, 40, up to 400.
                const int found = Fxshfr(20 * shift);
                if (found > 0) {
                    const int j = degree - n;
                    real[j] = szr;
                    imaginary[j] = szi;
                    // The root's slot was taken from the old n, so it must be computed before this
                    // reduction. The successful iteration left the quotient in qp, and its first
                    // nn coefficients become the next P.
                    nn -= found;
                    n = nn - 1;
                    std::copy(qp, qp + nn, p);
                    if (found == 2) {
                        real[j + 1] = lzr;
                        imaginary[j + 1] = lzi;
                    }
                    break;
                }
                // Fxshfr has overwritten K, so the next shift restarts from the result of stage 1.
                std::copy(Kpass.begin(), Kpass.begin() + n, k);
            }
        }
        ++passes;
        // Each successful pass removes at least one root and degree 2 needs none, so this budget
        // leaves room for a failed pass. At degree 5, three single roots and one failure make 4
        // passes, still below the limit.
        if (passes >= degree) {
            if (count != nullptr) *count = degree - n;
            return NO_CONVERGENCE;
        }
    }
}

// Runs up to limit steps of K with a fixed quadratic and returns the number of roots found: 0, 1
// or 2. On success the roots are in szr, szi, lzr and lzi, the last two only for a pair.
int PolynomialRootFinder::Fxshfr(int limit) {
    QuadraticSyntheticDivision(nn, u, v, p, qp, a, b);
    int type = CalcSc();
    float sOld = single(sr), vOld = single(v);
    float limV = 0.25f, limS = 0.25f;
    float dsOld = 1.0f, dvOld = 1.0f;
    // The candidate quadratic starts at the current one.
    double uc = u, vc = v;
    for (int j = 1; j <= limit; ++j) {
        NextK(type);
        type = CalcSc();
        Newest(type, uc, vc);
        const float vEst = single(vc);
        const float sEst = k[n - 1] != 0.0 ? single(-p[n] / k[n - 1]) : 0.0f;
        float ds = 1.0f, dv = 1.0f;
        // The first step has no earlier estimate to compare with, and type 3 yields no usable
        // quadratic; both keep the neutral change of 1.
        if (j != 1 && type != 3) {
            dv = vEst != 0.0f ? std::fabs((vEst - vOld) / vEst) : 1.0f;
            ds = sEst != 0.0f ? std::fabs((sEst - sOld) / sEst) : 1.0f;
            // An estimate passes when its relative change shrinks and the product of two
            // successive changes is under the limit. Changes of 0.5 and then 0.4 give 0.2, below
            // 0.25. A failed attempt quarters the limit to 0.0625, so the same pair would no
            // longer trigger one.
            const float Dv = dv < dvOld ? dv * dvOld : 1.0f;
            const float Ds = ds < dsOld ? ds * dsOld : 1.0f;
            const bool vpass = Dv < limV, spass = Ds < limS;
            if (vpass || spass) {
                const double svu = u, svv = v;
                std::copy(k, k + n, svk);
                double s = sEst;
                bool quadTried = false, linTried = false;
                // The faster-settling estimate is tried first. The tried flags keep either
                // iteration from running twice for one trigger.
                enum { QUAD, LIN, RESTORE, RESUME } next = (spass && (!vpass || Ds < Dv)) ? LIN : QUAD;
                while (next != RESUME) {
                    if (next == QUAD) {
                        const int found = QuadraticIteration(uc, vc);
                        if (found > 0) return found;
                        quadTried = true;
                        limV *= 0.25f;
                        if (linTried || !spass) {
                            next = RESTORE;
                        } else {
                            std::copy(svk, svk + n, k);
                            next = LIN;
                        }
                    } else if (next == LIN) {
                        int cluster = 0;
                        const int found = RealIteration(s, cluster);
                        if (found > 0) return found;
                        linTried = true;
                        limS *= 0.25f;
                        if (cluster != 0) {
                            // A stalled real iteration suggests a double root near s, so the
                            // quadratic becomes (z - s)^2; s = 3 gives u = -6, v = 9.
                            uc = -2.0 * s;
                            vc = s * s;
                            next = (vpass && !quadTried) ? QUAD : RESUME;
                        } else {
                            next = RESTORE;
                        }
                    } else {  // RESTORE
                        u = svu;
                        v = svv;
                        std::copy(svk, svk + n, k);
                        next = (vpass && !quadTried) ? QUAD : RESUME;
                    }
                }
                // The attempts overwrote qp, a, b and the scalars, which the next NextK reads.
                QuadraticSyntheticDivision(nn, u, v, p, qp, a, b);
                type = CalcSc();
            }
        }
        sOld = sEst;
        vOld = vEst;
        dsOld = ds;
        dvOld = dv;
    }
    return 0;
}

// Refines the quadratic with a shift that changes at each step. Returns 2 with the pair in szr,
// szi, lzr, lzi and the quotient in qp, or 0 on giving up.
int PolynomialRootFinder::QuadraticIteration(double uStart, double vStart) {
    double uc = 0.0, vc = 0.0;
    bool tried = false;
    int j = 0;
    float r = 0.0f, mOld = 0.0f;
    while (true) {
        u = uStart;
        v = vStart;
        SolveQuadraticEquation(1.0, u, v, szr, szi, lzr, lzi);
        // Two real roots of moduli more than 1 % apart: no quadratic factor.
        if (std::fabs(std::fabs(szr) - std::fabs(lzr)) > 0.01 * std::fabs(lzr)) return 0;
        QuadraticSyntheticDivision(nn, u, v, p, qp, a, b);
        // The remainder b(z + u) + a equals P at a zero of the quadratic, so m measures |P| there
        // without a separate evaluation.
        const float m = single(std::fabs(a - szr * b) + std::fabs(szi * b));

        // Bound on the rounding error of evaluating P.
        const float af = single(a), bf = single(b);
        const float z = std::sqrt(std::fabs(single(v)));
        const float tau = single(-szr * b);
        float E = 2.0f * std::fabs(single(qp[0]));
        for (int i = 1; i < n; ++i) E = E * z + std::fabs(single(qp[i]));
        E = E * z + std::fabs(af + tau);
        E = single((5.0 * mre + 4.0 * are) * E - (5.0 * mre + 2.0 * are) * (std::fabs(af + tau) + std::fabs(bf) * z) +
                   2.0 * are * std::fabs(tau));
        // Within 20 times the rounding bound, the value of P can't be told from zero, and further
        // steps would gain nothing.
        if (m <= 20.0f * E) return 2;

        ++j;
        if (j > 20) return 0;
        if (j >= 2 && r <= 0.01f && m >= mOld && !tried) {
            // A cluster of roots stalls the convergence: nudge the quadratic.
            if (r < single(eta)) r = single(eta);
            // The square root enlarges the nudge: r = 0.0001 moves u and v by 1 percent. Five
            // steps then adapt K to the moved quadratic, and the step count restarts, once per
            // call.
            r = std::sqrt(r);
            u = u - u * r;
            v = v + v * r;
            QuadraticSyntheticDivision(nn, u, v, p, qp, a, b);
            for (int i = 0; i < 5; ++i) {
                const int type = CalcSc();
                NextK(type);
            }
            tried = true;
            j = 0;
        }
        mOld = m;
        int type = CalcSc();
        NextK(type);
        // NextK replaced K and may have rescaled a3 and a7 in place, so the scalars must be
        // rebuilt before Newest.
        type = CalcSc();
        Newest(type, uc, vc);
        if (vc == 0.0) return 0;
        r = single(std::fabs((vc - v) / vc));
        uStart = uc;
        vStart = vc;
    }
}

// Refines one real zero from sIn. Returns 1 with the root in szr and the quotient in qp, otherwise
// 0; sIn changes only when cluster is set.
int PolynomialRootFinder::RealIteration(double& sIn, int& cluster) {
    cluster = 0;
    double s = sIn;
    int j = 0;
    double t = 0.0;
    float mOld = 0.0f;
    while (true) {
        qp[0] = p[0];
        // Horner's scheme gives the quotient by z - s and, as its last entry, P(s).
        for (int i = 1; i < nn; ++i) qp[i] = qp[i - 1] * s + p[i];
        const double pv = qp[nn - 1];
        const float m = single(std::fabs(pv));

        double E = (mre / (are + mre)) * std::fabs(single(qp[0]));
        for (int i = 1; i < nn; ++i) E = E * std::fabs(s) + std::fabs(single(qp[i]));
        if (m <= 20.0 * ((are + mre) * E - mre * m)) {
            szr = s;
            szi = 0.0;
            return 1;
        }
        ++j;
        if (j > 10) return 0;
        // Since s already includes t, s - t is the previous point: the step was at most a
        // thousandth of it, yet |P| grew.
        if (j >= 2 && std::fabs(t) <= 0.001 * std::fabs(s - t) && m > mOld) {
            // A cluster of roots near the real axis.
            cluster = 1;
            sIn = s;
            return 0;
        }
        mOld = m;
        qk[0] = k[0];
        for (int i = 1; i < n; ++i) qk[i] = qk[i - 1] * s + k[i];
        double kv = qk[n - 1];
        // Dividing by a negligible K(s) would blow up, so that case uses the unscaled quotient of
        // K instead.
        if (std::fabs(kv) > std::fabs(k[n - 1]) * 10.0 * eta) {
            const double tt = -pv / kv;
            k[0] = qp[0];
            for (int i = 1; i < n; ++i) k[i] = tt * qk[i - 1] + qp[i];
        } else {
            k[0] = 0.0;
            for (int i = 1; i < n; ++i) k[i] = qk[i - 1];
        }
        kv = k[0];
        for (int i = 1; i < n; ++i) kv = kv * s + k[i];
        t = std::fabs(kv) > std::fabs(k[n - 1]) * 10.0 * eta ? -pv / kv : 0.0;
        s += t;
    }
}

// Divides K by the quadratic and prepares the scalars for NextK and Newest, which must be given
// the returned type. It relies on a and b from the latest division of P.
int PolynomialRootFinder::CalcSc() {
    QuadraticSyntheticDivision(n, u, v, k, qk, c, d);
    // Type 3: the quadratic divides K almost exactly, so neither c nor d is fit to divide by.
    if (std::fabs(c) <= std::fabs(k[n - 1]) * 100.0 * eta && std::fabs(d) <= std::fabs(k[n - 2]) * 100.0 * eta)
        return 3;
    h = v * b;
    // Dividing by the larger remainder keeps f at most 1 in size. It can't be zero here, because c
    // = d = 0 already counts as type 3.
    if (std::fabs(d) < std::fabs(c)) {
        e = a / c;
        f = d / c;
        g = u * e;
        a3 = a * e + (h / c + g) * b;
        a1 = b - a * (d / c);
        a7 = a + g * d + h * f;
        return 1;
    }
    e = a / d;
    f = c / d;
    g = u * b;
    a3 = (a + g) * e + h * (b / d);
    a1 = b * f - a;
    a7 = (f + u) * a + h;
    return 2;
}

void PolynomialRootFinder::NextK(int type) {
    if (type == 3) {
        // K becomes its own quotient by the quadratic, two degrees lower, hence the two leading
        // zeros.
        k[0] = k[1] = 0.0;
        for (int i = 2; i < n; ++i) k[i] = qk[i - 2];
        return;
    }
    const double psi = type == 1 ? b : a;
    // A tiny a1 can't serve as divisor, so K is left unscaled; otherwise its leading coefficient
    // is made equal to qp[0].
    if (std::fabs(a1) <= std::fabs(psi) * 10.0 * eta) {
        k[0] = 0.0;
        k[1] = -a7 * qp[0];
        for (int i = 2; i < n; ++i) k[i] = a3 * qk[i - 2] - a7 * qp[i - 1];
        return;
    }
    // This changes the members themselves, so CalcSc has to run again before another NextK or
    // Newest.
    a7 /= a1;
    a3 /= a1;
    k[0] = qp[0];
    k[1] = qp[1] - a7 * qp[0];
    for (int i = 2; i < n; ++i) k[i] = a3 * qk[i - 2] - a7 * qp[i - 1] + qp[i];
}

void PolynomialRootFinder::Newest(int type, double& uNew, double& vNew) {
    if (type == 3) {
        // A zero vNew tells QuadraticIteration to stop.
        uNew = vNew = 0.0;
        return;
    }
    double N1, N2;
    if (type == 2) {
        N1 = (a + g) * f + h;
        N2 = (f + u) * c + v * d;
    } else {
        N1 = a + u * b + h * f;
        N2 = c + (u + v * f) * d;
    }
    const double q1 = -k[n - 1] / p[n];
    const double q2 = -(k[n - 2] + q1 * p[n - 1]) / p[n];
    const double S = v * q2 * a1 - q1 * a7 - q1 * q1 * a3;
    const double D = N2 + q1 * N1 - S;
    // With D = 0 the outputs keep the caller's values, so callers must initialise them.
    if (D != 0.0) {
        uNew = u - (u * (q1 * q1 * a3 + q1 * a7) + v * (q1 * a1 + q2 * a7)) / D;
        vNew = v * (1.0 + S / D);
    }
}

// Divides x, of count coefficients (at least 2), by z^2 + uz + v, leaving the remainder r2(z + u)
// + r1. For 1, -6, 11, -6 with u = -3, v = 2, y is 1, -3, 0, 0: quotient z - 3 and no remainder.
void PolynomialRootFinder::QuadraticSyntheticDivision(int count, double u, double v, const double* x, double* y,
                                                      double& r1, double& r2) {
    r2 = x[0];
    y[0] = r2;
    r1 = x[1] - u * r2;
    y[1] = r1;
    for (int i = 2; i < count; ++i) {
        y[i] = x[i] - u * r1 - v * r2;
        r2 = r1;
        r1 = y[i];
    }
}

// Solves Az^2 + Bz + C. Real roots come with the larger modulus in x2, except when A = 0, where x2
// is 0; complex ones come as a conjugate pair, positive imaginary part first.
void PolynomialRootFinder::SolveQuadraticEquation(double A, double B, double C, double& x1, double& y1, double& x2,
                                                  double& y2) {
    y1 = y2 = 0.0;
    if (A == 0.0) {
        x1 = B != 0.0 ? -C / B : 0.0;
        x2 = 0.0;
        return;
    }
    if (C == 0.0) {
        x1 = 0.0;
        x2 = -B / A;
        return;
    }
    const double H = B / 2.0;
    double disc, delta;
    // Both forms avoid squaring H, which could overflow or underflow, by dividing by the larger of
    // |H| and |C|.
    if (std::fabs(C) <= std::fabs(H)) {
        disc = 1.0 - (A / H) * (C / H);
        delta = std::sqrt(std::fabs(disc)) * std::fabs(H);
    } else {
        disc = H * (H / std::fabs(C)) - (C >= 0.0 ? A : -A);
        delta = std::sqrt(std::fabs(disc)) * std::sqrt(std::fabs(C));
    }
    if (disc < 0.0) {
        x1 = x2 = -H / A;
        y1 = std::fabs(delta / A);
        y2 = -y1;
        return;
    }
    // Giving delta the sign opposite to H avoids cancellation; the smaller root follows from the
    // product C/A. For z^2 - 3z + 2, H = -1.5 and delta = 0.5 give x2 = 2, then x1 = 1.
    if (H >= 0.0) delta = -delta;
    x2 = (delta - H) / A;
    x1 = x2 != 0.0 ? (C / x2) / A : 0.0;
}
