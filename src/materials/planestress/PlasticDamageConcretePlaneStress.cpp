/*
 * Turns an in-plane strain into the stress, tangent and energy increments of concrete with damage
 * and plastic strain. setTrialStrain does the whole update: it restarts the trial state from the
 * committed one, gathers its intermediate values in an Update and hands them to formTangent, which
 * differentiates the same steps and repeats their branch tests. A change to a formula or a test in
 * one of the two therefore needs its counterpart in the other. commitState copies the trial set
 * over the committed one, and revertToLastCommit copies it back. derive must have run before the
 * first trial, through the constructor with constants or through afterReceive.
 */
#include "materials/planestress/PlasticDamageConcretePlaneStress.h"

#include <cmath>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"

namespace {
// An absolute tolerance, compared alike with stress differences, the angle in radians and the
// excess over a threshold.
constexpr double tiny = 1e-14;
constexpr double sqrt3 = 1.7320508075688772;
constexpr double quarterPi = 0.7853981633974483;
}  // namespace

// Steps 1 to 14 of an update as the tangent needs them.
struct PlasticDamageConcretePlaneStress::Update {
    double sb[3];          // trial effective stress
    double d;              // sb[0] - sb[1]
    double c, s;           // the principal angle's cosine and sine
    // Ordered by direction, not by size: sig[0] belongs to the axis within 45 degrees of x, so it
    // can be the smaller one.
    double sig[2];         // principal effective stresses
    double pos[2], neg[2];  // their tensile and compressive parts
    double posA[2], negA[2];  // the same after the plastic scaling
    double tauOct, tauMinus, tauPlus;
    double g0;              // tau- - rn,c at the start of the plastic step
    // These stay zero unless g0 exceeds the tolerance, so formTangent may divide by norm only
    // under that same test.
    double norm = 0.0, n[3] = {0.0, 0.0, 0.0}, lambda = 0.0;
    double A = 0.0;         // the effective-stress scale, 0 when unscaled
    double tauPlusEff, tauMinusEff, gp, gn;
    bool cappedP = false, cappedN = false;
    double S1, S2;          // nominal principal stresses
};

PlasticDamageConcretePlaneStress::PlasticDamageConcretePlaneStress(int tag, double E, double nu, double ft,
                                                                   double fc, double beta, double Ap, double An,
                                                                   double Bn)
    : Recorded(tag, classTag), E(E), nu(nu), ft(ft), fc(fc), beta(beta), Ap(Ap), An(An), Bn(Bn) {
    initialState();
}

PlasticDamageConcretePlaneStress::PlasticDamageConcretePlaneStress() : Recorded(0, classTag) {
    // derive is left out because with E = 0 it would divide by zero; afterReceive calls it once
    // the constants have been read.
    commitState();
}

void PlasticDamageConcretePlaneStress::derive() {
    const double G = 0.5 * E / (1.0 + nu);
    const double k = E / (1.0 - nu * nu);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) D0[i][j] = C0[i][j] = 0.0;
    D0[0][0] = D0[1][1] = k;
    D0[0][1] = D0[1][0] = nu * k;
    // The third strain is the engineering shear strain, so its stiffness is G and not 2 G.
    // Products of stress and strain then need no factor 2 on the shear term.
    D0[2][2] = G;
    C0[0][0] = C0[1][1] = 1.0 / E;
    C0[0][1] = C0[1][0] = -nu / E;
    C0[2][2] = 1.0 / G;
    // fc cancels out, so any nonzero fc gives alpha = sqrt(2) * 0.16 / 1.32, about 0.171, and r0n
    // below is then about 0.915 fc.
    alpha = std::sqrt(2.0) * (1.16 * fc - fc) / (2.0 * 1.16 * fc - fc);
    r0n = (alpha + std::sqrt(2.0)) * fc / sqrt3;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) initialTangent(i, j) = D0[i][j];
}

// The state of a new material, committed.
void PlasticDamageConcretePlaneStress::initialState() {
    derive();
    // derive has to come first: it fills initialTangent, and r0n for the threshold set below.
    tangent = initialTangent;
    trial = State{};
    trial.rn = r0n;
    trial.rp = ft;
    for (double& d : deps) d = 0.0;
    stressV.Zero();
    strainV.Zero();
    SE = PF = PD = IW = 0.0;
    commitState();
}

void PlasticDamageConcretePlaneStress::Print(std::ostream& s, int) {
    s << "PlasticDamageConcretePlaneStress: " << getTag();
    s << "\nE: " << E << " nu: " << nu << " ft: " << ft << " fc: " << fc << " beta: " << beta << " Ap: " << Ap
      << " An: " << An << " Bn: " << Bn;
    s << "\nstrain: " << getStrain() << "stress: " << getStress() << "tangent: " << getTangent();
}

// ---------------------------------------------------------------- the update

int PlasticDamageConcretePlaneStress::setTrialStrain(const Vector& strain) {
    Update u;

    // 1-3: the trial starts from the committed state.
    for (int i = 0; i < 3; ++i) {
        trial.eps[i] = strain(i);
        strainV(i) = strain(i);
        trial.epsp[i] = committed.epsp[i];
        // Measured from the last commit, not from the previous trial, so iterating within a step
        // does not add up plastic strain.
        deps[i] = trial.eps[i] - committed.eps[i];
    }
    trial.rn = committed.rn;
    trial.rp = committed.rp;
    trial.dp = committed.dp;
    trial.dn = committed.dn;

    // 4: effective stress.
    const double ee[3] = {trial.eps[0] - trial.epsp[0], trial.eps[1] - trial.epsp[1], trial.eps[2] - trial.epsp[2]};
    for (int i = 0; i < 3; ++i) u.sb[i] = D0[i][0] * ee[0] + D0[i][1] * ee[1] + D0[i][2] * ee[2];

    // 5: principal direction.
    u.d = u.sb[0] - u.sb[1];
    double theta = 0.0;
    if (std::fabs(u.d) > tiny) {
        // atan keeps the angle between -45 and 45 degrees. When the two normal stresses are equal
        // the quotient does not exist, and the next branch takes 45 degrees if there is shear.
        theta = 0.5 * std::atan(2.0 * u.sb[2] / u.d);
        if (std::fabs(theta) < tiny) theta = 0.0;
    } else if (std::fabs(u.sb[2]) > tiny) {
        theta = quarterPi;
    }
    const bool thetaZero = theta == 0.0;  // the angle taken as exactly 0
    // Exact values keep the round-off of cos and sin out of the split when the axes are already
    // principal.
    u.c = thetaZero ? 1.0 : std::cos(theta);
    u.s = thetaZero ? 0.0 : std::sin(theta);
    const double c2 = u.c * u.c, s2 = u.s * u.s, cs = u.c * u.s;

    // 6-8: principal values, their parts, equivalent stresses.
    u.sig[0] = c2 * u.sb[0] + s2 * u.sb[1] + 2.0 * cs * u.sb[2];
    u.sig[1] = s2 * u.sb[0] + c2 * u.sb[1] - 2.0 * cs * u.sb[2];
    for (int i = 0; i < 2; ++i) {
        u.pos[i] = (u.sig[i] + std::fabs(u.sig[i])) / 2.0;
        u.neg[i] = (u.sig[i] - std::fabs(u.sig[i])) / 2.0;
    }
    const double sigOct = (u.neg[0] + u.neg[1]) / 3.0;
    const double dneg = u.neg[0] - u.neg[1];
    // The octahedral shear stress of the compressive parts, with the out-of-plane principal stress
    // equal to zero.
    u.tauOct = std::sqrt(dneg * dneg + u.neg[1] * u.neg[1] + u.neg[0] * u.neg[0]) / 3.0;
    u.tauMinus = sqrt3 * (alpha * sigOct + u.tauOct);
    u.tauPlus = std::sqrt(u.pos[0] * u.pos[0] + u.pos[1] * u.pos[1] - 2.0 * nu * u.pos[0] * u.pos[1]);

    // 9: plastic step.
    u.tauPlusEff = u.tauPlus;
    u.tauMinusEff = u.tauMinus;
    double dEpsp[3] = {0.0, 0.0, 0.0};
    u.g0 = u.tauMinus - trial.rn;
    if (u.g0 > tiny) {
        // The shear stress counts twice, as the full stress tensor holds it in two places.
        u.norm = std::sqrt(u.sb[0] * u.sb[0] + u.sb[1] * u.sb[1] + 2.0 * u.sb[2] * u.sb[2]);
        if (!(u.norm < tiny)) {
            for (int i = 0; i < 3; ++i) u.n[i] = u.sb[i] / u.norm;
            // Only a strain increment with a positive component along the stress gives plastic
            // flow; unloading leaves lambda at or below 0 and the plastic strain as committed.
            u.lambda = u.n[0] * deps[0] + u.n[1] * deps[1] + u.n[2] * deps[2];
            if (u.lambda > 0.0) {
                u.A = 1.0 - E * beta * u.lambda / u.norm;
                u.tauPlusEff = u.A * u.tauPlus;
                u.tauMinusEff = u.A * u.tauMinus;
                // The step is kept only if one equivalent stress still exceeds its threshold after
                // the scaling. Otherwise A goes back to 0, the mark for unscaled, and as the
                // scaled values also fail both damage tests below, the step ends elastic.
                if (u.tauPlusEff - trial.rp > tiny || u.tauMinusEff - trial.rn > tiny) {
                    const double G = 0.5 * E / (1.0 + nu);
                    // This is E beta lambda times the elastic compliance times n. Multiplied by D0
                    // it gives E beta lambda n = (1 - A) sb, so A sb is exactly the effective
                    // stress at the new plastic strain, and the principal directions found above
                    // still hold.
                    dEpsp[0] = beta * u.lambda * (u.n[0] - nu * u.n[1]);
                    dEpsp[1] = beta * u.lambda * (u.n[1] - nu * u.n[0]);
                    dEpsp[2] = E * beta * u.lambda * u.n[2] / G;
                    for (int i = 0; i < 3; ++i) trial.epsp[i] += dEpsp[i];
                } else {
                    u.A = 0.0;
                }
            }
        }
    }

    // 10-11: damage.
    u.gp = u.tauPlusEff - committed.rp;
    if (u.gp > tiny) {
        trial.rp = u.tauPlusEff;
        // Starts from 0 at tauPlusEff = ft, so damage sets in without a jump. At twice ft with Ap
        // = 0.5 it is 1 - 0.5 exp(-0.5), about 0.70.
        trial.dp = 1.0 - (ft / u.tauPlusEff) * std::exp(Ap * (1.0 - u.tauPlusEff / ft));
        if (trial.dp > maxDamage) {
            trial.dp = maxDamage;
            // Tells formTangent that the damage is now constant, so its derivative must be zero.
            u.cappedP = true;
        }
    }
    u.gn = u.tauMinusEff - committed.rn;
    if (u.gn > tiny) {
        const double t = u.tauMinusEff;
        trial.rn = t;
        // Also 0 at the initial threshold, where the terms are 1 - (1 - An) - An. At t = 4 r0n
        // with An = 0.5 and Bn = 1 it is 1 - 0.25 - 0.5 exp(-1), about 0.57.
        trial.dn = 1.0 - (1.0 - An) * std::sqrt(r0n / t) - An * std::exp(Bn * (1.0 - std::sqrt(t / r0n)));
        if (trial.dn > maxDamage) {
            trial.dn = maxDamage;
            u.cappedN = true;
        }
    }

    // 12-14: nominal stress.
    for (int i = 0; i < 2; ++i) {
        u.posA[i] = u.A > 0.0 ? u.A * u.pos[i] : u.pos[i];
        u.negA[i] = u.A > 0.0 ? u.A * u.neg[i] : u.neg[i];
    }
    const double dp = trial.dp, dn = trial.dn;
    u.S1 = (1.0 - dp) * u.posA[0] + (1.0 - dn) * u.negA[0];
    u.S2 = (1.0 - dn) * u.negA[1] + (1.0 - dp) * u.posA[1];
    // Rotates back to x and y. Without damage the example above returns to its start: 0.8 * 4 -
    // 0.2 = 3, 0.2 * 4 - 0.8 = 0 and 0.4 * 5 = 2.
    trial.sig[0] = c2 * u.S1 + s2 * u.S2;
    trial.sig[1] = s2 * u.S1 + c2 * u.S2;
    trial.sig[2] = cs * (u.S1 - u.S2);
    for (int i = 0; i < 3; ++i) stressV(i) = trial.sig[i];

    // 15: tangent.
    formTangent(u);

    // 16: energy-density increments.
    const double dDp = dp - committed.dp, dDn = dn - committed.dn;
    const double xP = c2 * u.posA[0] + s2 * u.posA[1], yP = s2 * u.posA[0] + c2 * u.posA[1],
                 tP = cs * (u.posA[0] - u.posA[1]);
    const double xN = c2 * u.negA[0] + s2 * u.negA[1], yN = s2 * u.negA[0] + c2 * u.negA[1],
                 tN = cs * (u.negA[0] - u.negA[1]);
    // The work of the step at its mean stress (the trapezoid rule, exact on
    // an elastic step: 1/2 sigma eps from rest), split into the elastic part
    // and the part on the plastic strain; IW = SE + PF + PD.
    double sig[3];
    for (int i = 0; i < 3; ++i) sig[i] = 0.5 * (trial.sig[i] + committed.sig[i]);
    SE = sig[0] * (deps[0] - dEpsp[0]) + sig[1] * (deps[1] - dEpsp[1]) + sig[2] * (deps[2] - dEpsp[2]);
    IW = sig[0] * deps[0] + sig[1] * deps[1] + sig[2] * deps[2];
    PF = -0.5 * ((trial.eps[0] - trial.epsp[0]) * (xP * dDp + xN * dDn) +
                 (trial.eps[1] - trial.epsp[1]) * (yP * dDp + yN * dDn) +
                 (trial.eps[2] - trial.epsp[2]) * (tP * dDp + tN * dDn));
    // Taken as the remainder of the work on the plastic strain, so that the three parts add up to
    // IW whatever PF is.
    PD = sig[0] * dEpsp[0] + sig[1] * dEpsp[1] + sig[2] * dEpsp[2] - PF;
    return 0;
}

// The derivative of the nominal stress with respect to the effective stress,
// times D0, plus 1e-12 D0.
void PlasticDamageConcretePlaneStress::formTangent(const Update& u) {
    const double c2 = u.c * u.c, s2 = u.s * u.s, cs = u.c * u.s;
    const double* sb = u.sb;

    // 1: the angle's derivative. It stands where the angle itself is taken
    // as 0 (a shear stress of round-off against sb[0] - sb[1]): the shear
    // stress grows with the angle, d theta / d sb[2] = 1 / (sb[0] - sb[1]),
    // and without it the shear row of the tangent would vanish.
    double a[3] = {0.0, 0.0, 0.0};
    // The same two tests as for the angle itself, so that the derivative belongs to the branch
    // that was taken. With equal normal stresses the shear stress does not turn the axes, and a[2]
    // stays 0.
    if (std::fabs(u.d) > tiny) {
        const double q = 4.0 * sb[2] * sb[2] + u.d * u.d;
        a[0] = -sb[2] / q;
        a[1] = sb[2] / q;
        a[2] = u.d / q;
    } else if (std::fabs(sb[2]) > tiny) {
        a[0] = -1.0 / (4.0 * sb[2]);
        a[1] = 1.0 / (4.0 * sb[2]);
    }

    // 2-4: principal values.
    double dsigp[2][3] = {{c2, s2, 2.0 * cs}, {s2, c2, -2.0 * cs}};
    // The derivative of each principal value with respect to the angle. At the true principal
    // angle it vanishes: for sb = (3, 0, 2) it is 0.8 * (-3) + 0.6 * 4 = 0.
    const double dfi[2] = {2.0 * cs * (sb[1] - sb[0]) + (c2 - s2) * 2.0 * sb[2],
                           2.0 * cs * (sb[0] - sb[1]) + (s2 - c2) * 2.0 * sb[2]};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) dsigp[i][j] += dfi[i] * a[j];

    // 5-6: tensile and compressive parts (a principal value of 0 is tensile).
    double dpp[2][3], dpn[2][3];
    for (int i = 0; i < 2; ++i) {
        const bool tensile = u.sig[i] >= 0.0;
        for (int j = 0; j < 3; ++j) {
            dpp[i][j] = tensile ? dsigp[i][j] : 0.0;
            dpn[i][j] = tensile ? 0.0 : dsigp[i][j];
        }
    }

    // 7-8: equivalent stresses.
    const double k1 = u.tauOct > 0.0 ? (2.0 * u.neg[0] - u.neg[1]) / (9.0 * u.tauOct) : 0.0;
    const double k2 = u.tauOct > 0.0 ? (2.0 * u.neg[1] - u.neg[0]) / (9.0 * u.tauOct) : 0.0;
    const double p = u.tauMinus > 0.0 ? sqrt3 * alpha : 0.0;
    const double r = u.tauMinus > 0.0 ? sqrt3 : 0.0;
    const double m1 = u.tauPlus > 0.0 ? (u.pos[0] - nu * u.pos[1]) / u.tauPlus : 0.0;
    const double m2 = u.tauPlus > 0.0 ? (u.pos[1] - nu * u.pos[0]) / u.tauPlus : 0.0;
    double dtm[3], dtp[3];
    for (int j = 0; j < 3; ++j) {
        dtm[j] = p * (0.333333333 * dpn[0][j] + 0.333333333 * dpn[1][j]) + r * (k1 * dpn[0][j] + k2 * dpn[1][j]);
        dtp[j] = m1 * dpp[0][j] + m2 * dpp[1][j];
    }

    // 9: the scale factor and the effective equivalent stresses.
    double dA[3] = {0.0, 0.0, 0.0}, dtme[3], dtpe[3];
    for (int j = 0; j < 3; ++j) {
        dtme[j] = dtm[j];
        dtpe[j] = dtp[j];
    }
    if (u.g0 > tiny) {
        double dl[3] = {0.0, 0.0, 0.0};
        // The derivative of norm; the 2 comes from the doubled shear term under its root.
        const double m[3] = {sb[0] / u.norm, sb[1] / u.norm, 2.0 * sb[2] / u.norm};
        if (u.norm >= tiny) {
            for (int j = 0; j < 3; ++j) {
                for (int i = 0; i < 3; ++i) {
                    const double dL = (i == j ? 1.0 / u.norm : 0.0) - sb[i] * m[j] / (u.norm * u.norm);
                    // lambda depends on the stress twice: through the direction n, and through the
                    // strain increment, which changes by C0 per unit of effective stress.
                    dl[j] += deps[i] * dL + u.n[i] * C0[i][j];
                }
            }
        }
        if (u.lambda > 0.0) {
            for (int j = 0; j < 3; ++j) {
                dA[j] = (E * beta * u.lambda / (u.norm * u.norm)) * m[j] - (E * beta / u.norm) * dl[j];
                dtme[j] = u.tauMinus * dA[j] + u.A * dtm[j];
                dtpe[j] = u.tauPlus * dA[j] + u.A * dtp[j];
            }
            // No growing damage means that the update dropped the plastic step, since both compare
            // the same values with the committed thresholds; the scale then has no derivative.
            if (!(u.gp > tiny || u.gn > tiny))
                for (double& x : dA) x = 0.0;
        }
    }

    // 10: damage.
    double ddp[3] = {0.0, 0.0, 0.0}, ddn[3] = {0.0, 0.0, 0.0};
    if (u.gp > tiny && !u.cappedP) {
        const double t = u.tauPlusEff;
        // The derivative of the tensile damage law by its equivalent stress; hn below is the same
        // for the compressive law. Both must follow any change to the laws in setTrialStrain.
        const double hp = (ft / (t * t) + Ap / t) * std::exp(Ap * (1.0 - t / ft));
        for (int j = 0; j < 3; ++j) ddp[j] = hp * dtpe[j];
    }
    if (u.gn > tiny && !u.cappedN) {
        const double t = u.tauMinusEff, r0 = r0n;
        const double hn = An * Bn * std::exp(Bn * (1.0 - std::sqrt(t / r0))) / (2.0 * std::sqrt(t * r0)) +
                          std::sqrt(r0) * (1.0 - An) / (2.0 * std::pow(t, 1.5));
        for (int j = 0; j < 3; ++j) ddn[j] = hn * dtme[j];
    }

    // 11-12: nominal principal stresses.
    const double dp = trial.dp, dn = trial.dn;
    double dS[2][3];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            // Product rule on A times the part. The unscaled form has to be chosen by the same
            // test on A as posA and negA.
            const double dDpp = u.A > 0.0 ? u.A * dpp[i][j] + u.pos[i] * dA[j] : dpp[i][j];
            const double dDnp = u.A > 0.0 ? u.A * dpn[i][j] + u.neg[i] * dA[j] : dpn[i][j];
            dS[i][j] = (1.0 - dn) * dDnp - u.negA[i] * ddn[j] - u.posA[i] * ddp[j] + (1.0 - dp) * dDpp;
        }

    // 13: the nominal stress.
    double ds[3][3];
    for (int j = 0; j < 3; ++j) {
        // The last term comes from the axes turning with the stress; it vanishes when both nominal
        // principal stresses are equal.
        ds[0][j] = c2 * dS[0][j] + s2 * dS[1][j] + 2.0 * cs * (u.S2 - u.S1) * a[j];
        ds[1][j] = s2 * dS[0][j] + c2 * dS[1][j] + 2.0 * cs * (u.S1 - u.S2) * a[j];
        if (std::fabs(sb[2]) < 1e-13)
            ds[2][j] = j == 2 ? 1.0 : 0.0;
        else
            ds[2][j] = cs * (dS[0][j] - dS[1][j]) + (u.S1 - u.S2) * (c2 - s2) * a[j];
    }

    // 14: times D0, plus 1e-12 D0.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            // The chain rule from effective stress to strain, with the plastic strain's effect
            // already inside ds through A.
            for (int k = 0; k < 3; ++k) sum += ds[i][k] * D0[k][j];
            tangent(i, j) = sum + 1e-12 * D0[i][j];
        }
}

int PlasticDamageConcretePlaneStress::setTrialStrain(const Vector& strain, const Vector&) {
    return setTrialStrain(strain);
}

int PlasticDamageConcretePlaneStress::setTrialStrainIncr(const Vector& increment) {
    double sum[3];
    // Added to the last trial strain, not the committed one: two increments of 1e-4 after a commit
    // at 0 give a trial at 2e-4, which is then updated in one pass from the commit.
    for (int i = 0; i < 3; ++i) sum[i] = strainV(i) + increment(i);
    setTrialStrain(Vector(sum, 3));
    return 0;
}

int PlasticDamageConcretePlaneStress::setTrialStrainIncr(const Vector& increment, const Vector&) {
    return setTrialStrainIncr(increment);
}

// ---------------------------------------------------------------- life cycle

int PlasticDamageConcretePlaneStress::commitState() {
    // Tangent, state and both vectors are saved together, because revertToLastCommit restores the
    // same four and they must belong to one strain.
    committedTangent = tangent;
    committed = trial;
    committedStressV = stressV;
    committedStrainV = strainV;
    return 0;
}

int PlasticDamageConcretePlaneStress::revertToLastCommit() {
    tangent = committedTangent;
    trial = committed;
    stressV = committedStressV;
    strainV = committedStrainV;
    return 0;
}

int PlasticDamageConcretePlaneStress::revertToStart() {
    initialState();
    return 0;
}

NDMaterial* PlasticDamageConcretePlaneStress::getCopy() {
    return new PlasticDamageConcretePlaneStress(getTag(), E, nu, ft, fc, beta, Ap, An, Bn);
}

const Vector& PlasticDamageConcretePlaneStress::getDamageIndices() {
    damageIndices(0) = committed.dp;
    damageIndices(1) = committed.dn;
    return damageIndices;
}

// ---------------------------------------------------------------- restart record

void PlasticDamageConcretePlaneStress::record(RecordIO& r) {
    // The order of the arguments is the layout of the record. Neither the derived constants nor
    // the tangent are in it, so afterReceive rebuilds them.
    r.doubles(Wrap::no, E, nu, ft, fc, beta, Ap, An, Bn, committed.sig, committed.eps, committed.epsp,
              committed.reserved, committed.rn, committed.rp, committed.dp, committed.dn);
}

void PlasticDamageConcretePlaneStress::afterReceive() {
    for (int i = 0; i < 3; ++i) {
        committedStressV(i) = committed.sig[i];
        committedStrainV(i) = committed.eps[i];
    }
    derive();
    tangent = initialTangent;
    trial = committed;
    stressV = committedStressV;
    strainV = committedStrainV;
}

VESK_REGISTER(NDMaterial, PlasticDamageConcretePlaneStress, 45);
