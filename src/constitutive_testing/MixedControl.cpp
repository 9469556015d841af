/*
 * Carries a material through a test that prescribes some stresses and some strains at once, as six
 * rows of which the last takes the increment. A caller gets S and E from conditions() and calls
 * step(), which hands the step, whole or in pieces, to attempt(). That predicts a strain with
 * ConditionSolver, tries it on the material and corrects it until the stress rows hold.
 * MixedControl keeps its targets and summed solution between steps, so one object belongs to one
 * material and one test.
 */
#include "constitutive_testing/MixedControl.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>

namespace bardet {

namespace {

// One nonzero entry of S ('S') or E ('E').
struct Entry {
    char matrix;
    int row;
    int column;
    double value;
};

// Starts from zeros and places each entry at 6 * row + column, so {'E', 5, 3, 1.0} lands in E[33].
template <std::size_t N>
constexpr Conditions build(const Entry (&entries)[N]) {
    Conditions c{};
    for (const Entry& e : entries) (e.matrix == 'S' ? c.S : c.E)[6 * e.row + e.column] = e.value;
    return c;
}

// Rows that most tests share: stress (1,1) and (2,2) increments equal (row 1),
// the three shear stress increments zero (rows 2 to 4), and the volumetric
// strain increment zero (row 0).
#define EQUAL_LATERAL {'S', 1, 1, 1.0}, {'S', 1, 2, -1.0}
#define NO_SHEAR {'S', 2, 3, 1.0}, {'S', 3, 4, 1.0}, {'S', 4, 5, 1.0}
#define NO_VOLUME {'E', 0, 0, 1.0}, {'E', 0, 1, 1.0}, {'E', 0, 2, 1.0}
#define NO_LATERAL_NOR_SHEAR {'S', 0, 1, 1.0}, {'S', 1, 2, 1.0}, NO_SHEAR

// Row 0 sums the three normal stress increments to zero, which keeps the mean stress constant
// while row 5 drives strain (0,0).
constexpr Entry type0[] = {{'S', 0, 0, 1.0}, {'S', 0, 1, 1.0}, {'S', 0, 2, 1.0}, EQUAL_LATERAL, NO_SHEAR,
                           {'E', 5, 0, 1.0}};
constexpr Entry type1[] = {NO_LATERAL_NOR_SHEAR, {'S', 5, 0, 1.0}};
constexpr Entry type2[] = {NO_LATERAL_NOR_SHEAR, {'E', 5, 0, 1.0}};
constexpr Entry type3[] = {NO_VOLUME, EQUAL_LATERAL, NO_SHEAR, {'E', 5, 0, 1.0}};
constexpr Entry type4[] = {NO_VOLUME, EQUAL_LATERAL, NO_SHEAR, {'S', 5, 0, 1.0}, {'S', 5, 1, -1.0}};
// Rows 1 and 2 make the three normal stress increments equal, and row 5 drives the shear strain at
// position 3, the pair (0,1).
constexpr Entry type5[] = {NO_VOLUME,        {'S', 1, 0, 1.0}, {'S', 1, 1, -1.0}, {'S', 2, 1, 1.0},
                           {'S', 2, 2, -1.0}, {'S', 3, 4, 1.0}, {'S', 4, 5, 1.0},  {'E', 5, 3, 1.0}};

#undef EQUAL_LATERAL
#undef NO_SHEAR
#undef NO_VOLUME
#undef NO_LATERAL_NOR_SHEAR

constexpr Conditions table[6] = {build(type0), build(type1), build(type2), build(type3), build(type4), build(type5)};

// Largest magnitude of n values. A NaN is passed over, since std::max keeps its first argument
// when the comparison is false, so a row of NaNs gives 0.
double largest(const double* v, int n) {
    double m = 0.0;
    for (int k = 0; k < n; ++k) m = std::max(m, std::fabs(v[k]));
    return m;
}

}  // namespace

const Conditions* conditions(int type) { return type >= 0 && type < 6 ? &table[type] : nullptr; }

StrainTensor strainIncrement(const double* d) {
    StrainTensor e{};
    for (int k = 0; k < 6; ++k) {
        const int i = pairs[k][0];
        const int j = pairs[k][1];
        // Shear positions take shearFactor on their way to the tensor; attempt() puts the same
        // factor on the tangent's shear columns, so the two must change together.
        const double value = k < 3 ? d[k] : shearFactor * d[k];
        e[i][j] = value;
        e[j][i] = value;
    }
    return e;
}

bool ConditionSolver::solve(const double* S, const double* E, const double* K, double increment, double* d) {
    const double rhs[6] = {0.0, 0.0, 0.0, 0.0, 0.0, increment};
    return solve(S, E, K, rhs, d);
}

// Solves (S K + E) d = rhs and keeps the factors for the next call. Returns false with d all zero
// when the system is singular.
bool ConditionSolver::solve(const double* S, const double* E, const double* K, const double* rhs, double* d) {
    // The same system as the call before (a linear material, an elastic
    // stretch): its factors serve again.
    if (!(factored && std::equal(K, K + 36, lastK) && std::equal(S, S + 36, lastS) && std::equal(E, E + 36, lastE))) {
        // Cleared first, so that a singular system does not leave the earlier factors marked as
        // usable for the new K, S and E.
        factored = false;
        std::copy(K, K + 36, lastK);
        std::copy(S, S + 36, lastS);
        std::copy(E, E + 36, lastE);

        // M = S K + E; S holds a few ones per row, so its zeros are skipped.
        for (int r = 0; r < 6; ++r) {
            double* m = M + 6 * r;
            for (int c = 0; c < 6; ++c) m[c] = E[6 * r + c];
            for (int k = 0; k < 6; ++k)
                if (const double f = S[6 * r + k]; f != 0.0)
                    for (int c = 0; c < 6; ++c) m[c] += f * K[6 * k + c];
        }

        // Gaussian elimination with scaled partial pivoting (each row scaled
        // by its largest magnitude), the rows swapped in place and their
        // order kept. A zero row or an exactly zero pivot makes the system
        // singular.
        double inverseScale[6];
        bool singular = false;
        std::copy(M, M + 36, LU);
        for (int r = 0; r < 6; ++r) {
            row[r] = r;
            // Stress rows hold stiffnesses and strain rows hold ones; dividing by the row's
            // largest entry makes them comparable as pivots. In a row whose largest entry is 1e8,
            // a candidate of 5e7 counts as 0.5.
            const double scale = largest(LU + 6 * r, 6);
            singular = singular || !(scale > 0.0);
            inverseScale[r] = 1.0 / scale;
        }
        for (int k = 0; k < 6 && !singular; ++k) {
            int chosen = k;
            double best = std::fabs(LU[6 * k + k]) * inverseScale[k];
            for (int r = k + 1; r < 6; ++r)
                if (const double ratio = std::fabs(LU[6 * r + k]) * inverseScale[r]; ratio > best) {
                    best = ratio;
                    chosen = r;
                }
            if (chosen != k) {
                std::swap_ranges(LU + 6 * k, LU + 6 * k + 6, LU + 6 * chosen);
                std::swap(inverseScale[k], inverseScale[chosen]);
                std::swap(row[k], row[chosen]);
            }
            const double pivot = LU[6 * k + k];
            if (!(std::fabs(pivot) > 0.0)) {
                singular = true;
                break;
            }
            for (int r = k + 1; r < 6; ++r) {
                const double f = LU[6 * r + k] / pivot;
                LU[6 * r + k] = f;
                for (int c = k + 1; c < 6; ++c) LU[6 * r + c] -= f * LU[6 * k + c];
            }
        }
        if (singular) {
            // The caller says so, in the test's words.
            std::fill(d, d + 6, 0.0);
            return false;
        }
        factored = true;
    }
    double y[6];
    for (int r = 0; r < 6; ++r) {
        // The right-hand side is read in the swapped row order, so a new one can use factors kept
        // from an earlier call.
        double sum = rhs[row[r]];
        for (int c = 0; c < r; ++c) sum -= LU[6 * r + c] * y[c];
        y[r] = sum;
    }
    for (int r = 5; r >= 0; --r) {
        double sum = y[r];
        for (int c = r + 1; c < 6; ++c) sum -= LU[6 * r + c] * d[c];
        d[r] = sum / LU[6 * r + r];
    }
    return true;
}

std::string singularState(const double* s) {
    // Adding 0.0 turns the negative zero of an unstressed material into 0, so the message does not
    // print -0. Stresses of -100000 Pa on all three axes give p = 100000.
    const double p = -(s[0] + s[1] + s[2]) / 3.0 + 0.0;
    std::ostringstream text;
    text << "The test's conditions have no solution with the material's tangent at its stress, of mean stress p' = "
         << p << " Pa (compression positive)";
    if (!(p > 0.0))
        text << ": a pressure-dependent material (a sand) has no stiffness there and needs a compressive mean "
                "stress (a Drucker-Prager cone without cohesion has its apex at zero stress, where its tangent is "
                "zero); stresses are tension positive, so a confinement of 100 kPa is sigma0 = (-100*kPa, "
                "-100*kPa, -100*kPa, 0*Pa, 0*Pa, 0*Pa), with the material's initial_confining_stress = 100*kPa";
    text << ".";
    return text.str();
}

std::string stressCondition(const double* S, int r) {
    std::ostringstream text;
    bool first = true;
    for (int k = 0; k < 6; ++k) {
        const double f = S[6 * r + k];
        if (f == 0.0) continue;
        if (first)
            text << (f < 0.0 ? "-" : "");
        else
            text << (f < 0.0 ? " - " : " + ");
        if (std::fabs(f) != 1.0) text << std::fabs(f) << " ";
        text << "s(" << pairs[k][0] << "," << pairs[k][1] << ")";
        first = false;
    }
    return text.str();
}

// The values of the conditions' totals at stress s and a step's solution d.
void MixedControl::conditionValues(const double* S, const double* E, const double* s, const double* d,
                                   double* out) const {
    // Stress rows use the total stress s; strain rows use the solution summed over earlier commits
    // plus the trial d.
    for (int r = 0; r < 6; ++r) {
        double sum = 0.0;
        for (int k = 0; k < 6; ++k) sum += S[6 * r + k] * s[k] + E[6 * r + k] * (moved[k] + d[k]);
        out[r] = sum;
    }
}

MixedControl::Outcome MixedControl::step(MaterialPoint& material, const double* S, const double* E,
                                         double increment) {
    code = 0;
    missText.clear();
    std::fill(committedSolution, committedSolution + 6, 0.0);
    if (!started) {
        double s[6];
        const double none[6] = {};
        material.stress(s);
        // The first call takes the state it finds as the target of all six rows. A sample at -100
        // kPa in type 1 starts row 5 there, and an increment of -1 kPa asks for -101 kPa.
        conditionValues(S, E, s, none, target);
        started = true;
    }
    double stepGoal[6];
    // attempt() advances target with each committed piece, so the goal of the whole step is kept
    // apart for the message.
    std::copy(target, target + 6, stepGoal);
    // The step in pieces: a piece whose conditions are not met is halved,
    // one that is met lets the next one grow back.
    double done = 0.0, piece = 1.0;
    for (;;) {
        const Outcome out = attempt(material, S, E, piece * increment);
        if (out == Outcome::committed) {
            done += piece;
            if (!(done < 1.0 - 1e-12)) return out;
            // If 1 and 0.5 fail and 0.25 holds, the next piece is min(0.5, 0.75) = 0.5; the
            // minimum keeps the pieces from passing the end of the step.
            piece = std::min(2.0 * piece, 1.0 - done);
        } else if (out == Outcome::notConverged && last.row >= 0 && piece > smallestPiece) {
            // Only an unmet stress row is retried smaller; a singular system, a material code or a
            // non-finite stress (row -1) ends the step at once.
            piece *= 0.5;
        } else {
            if (out != Outcome::notConverged) return out;
            std::ostringstream text;
            if (last.row < 0) {
                // What the caller's check of a finite state says.
                text << "left the material with a stress or strain that is not a finite number: stress (";
                for (int k : {0, 1, 2, 3, 5, 4}) text << (k ? ", " : "") << last.stress[k];
                text << "), strain (";
                for (int k : {0, 1, 2, 3, 5, 4}) text << (k ? ", " : "") << last.strain[k];
                text << ")";
            } else {
                const double goal = stepGoal[last.row] + (last.row == 5 ? increment : 0.0);
                text << "did not reach the stresses it controls: " << stressCondition(S, last.row);
                if (piece == 1.0)
                    text << " reached " << last.reached << " Pa where " << goal << " Pa is asked";
                else
                    text << " stops at " << last.reached << " Pa on its way to " << goal
                         << " Pa: the step was cut into pieces down to 1/" << std::lround(1.0 / piece)
                         << " of it, and the last missed its own target by " << last.miss << " Pa";
                text << " (tolerance " << last.tolerance
                     << " Pa); the stress asked may lie beyond what the material carries along this path (past a "
                        "peak of its strength, or as it liquefies)";
            }
            missText = text.str();
            return out;
        }
    }
}

MixedControl::Outcome MixedControl::attempt(MaterialPoint& material, const double* S, const double* E,
                                            double increment) {
    updates = 0;
    bool onStress[6];
    // Strain rows are linear in d, so the solve meets them up to rounding; only rows with a stress
    // entry are measured for a miss, in Pa.
    for (int r = 0; r < 6; ++r) onStress[r] = largest(S + 6 * r, 6) > 0.0;

    const auto values = [&](const double* s, const double* d, double* out) { conditionValues(S, E, s, d, out); };
    // The material's tangent per solved position.
    const auto tangentPerPosition = [&]() {
        material.tangent(K);
        for (int r = 0; r < 6; ++r)
            for (int c = 3; c < 6; ++c) K[6 * r + c] *= shearFactor;
    };

    double s[6], d[6] = {}, R[6];
    material.stress(s);
    double goal[6];
    std::copy(target, target + 6, goal);
    goal[5] += increment;
    double goalScale = 0.0;
    for (int r = 0; r < 6; ++r)
        if (onStress[r]) goalScale = std::max(goalScale, std::fabs(goal[r]));
    // The tolerance follows the larger of the committed stresses and the goals, so a start from
    // zero stress still has a scale to be measured against.
    const double startScale = std::max(largest(s, 6), goalScale);

    // The predictor: the conditions solved with the tangent of the committed
    // state, from the residual of the committed state.
    values(s, d, R);
    double rhs[6];
    // With d still zero, R is the committed state itself, so the right-hand side holds the
    // increment plus whatever miss the last commit left.
    for (int r = 0; r < 6; ++r) rhs[r] = goal[r] - R[r];
    tangentPerPosition();
    if (!solver.solve(S, E, K, rhs, d)) return Outcome::singular;

    // An infinite best and row -1 mean that no iterate has been accepted yet; the first finite
    // miss replaces both.
    double best = std::numeric_limits<double>::infinity(), bestD[6] = {}, bestReached = 0.0, bestTolerance = 0.0;
    int bestRow = -1;
    bool differences = false;
    while (updates < maximumIterations) {
        ++updates;
        if (const int rc = material.trial(strainIncrement(d)); rc != 0) {
            if (bestRow < 0) {
                material.revert();
                code = rc;
                return Outcome::material;
            }
            // An iterate the material cannot integrate: back towards the best.
            for (int k = 0; k < 6; ++k) d[k] = bestD[k] + 0.5 * (d[k] - bestD[k]);
            differences = true;
            continue;
        }
        material.stress(s);
        if (bestRow < 0 && !std::all_of(s, s + 6, [](double x) { return std::isfinite(x); })) {
            // The material gives no stress for the predictor: nothing to
            // iterate on.
            last.row = -1;
            std::copy(s, s + 6, last.stress);
            material.strain(last.strain);
            material.revert();
            return Outcome::notConverged;
        }
        values(s, d, R);
        const double tolerance = relativeTolerance * std::max(startScale, largest(s, 6));
        double miss = 0.0;
        int worst = -1;
        for (int r = 0; r < 6; ++r)
            if (onStress[r]) {
                const double m = std::fabs(R[r] - goal[r]);
                if (!(m <= miss)) {
                    miss = m;
                    worst = r;
                }
            }
        if (miss <= tolerance) {
            material.commit();
            for (int k = 0; k < 6; ++k) {
                moved[k] += d[k];
                committedSolution[k] += d[k];
            }
            // The target moves to the goal and not to the stress reached, so a miss within
            // tolerance is made up in the next attempt instead of adding up.
            std::copy(goal, goal + 6, target);
            return Outcome::committed;
        }
        if (!(miss < best)) {
            // No better than the best iterate (or not a number): back towards it.
            if (bestRow < 0) break;
            // Both d and bestD satisfy the strain rows, so their midpoint does too. Each retreat
            // uses up one update, which bounds the loop.
            for (int k = 0; k < 6; ++k) d[k] = bestD[k] + 0.5 * (d[k] - bestD[k]);
            differences = true;
            continue;
        }
        // Newton's step on the material's tangent while it halves the miss;
        // past that, on the derivative of the update itself.
        if (miss > 0.5 * best) differences = true;
        best = miss;
        bestRow = worst;
        bestReached = R[worst];
        bestTolerance = tolerance;
        std::copy(d, d + 6, bestD);
        if (updates >= maximumIterations) break;
        // Once set, the flag stays for the rest of the attempt. Misses of 800 and 300 Pa keep the
        // tangent; a third of 200 is above half of 300 and switches.
        if (differences) {
            // A largest component of 1e-3 gives a step of 1e-9; the floor of 1e-12 keeps h above
            // zero when d is all zero.
            const double h = std::max(1e-6 * largest(d, 6), 1e-12);
            double sh[6], dh[6];
            bool usable = true;
            for (int c = 0; c < 6 && usable; ++c) {
                std::copy(d, d + 6, dh);
                dh[c] += h;
                // These extra trials, up to six per correction, are not counted in updates. The
                // differences are per solved position, so their shear columns need no shearFactor.
                if (material.trial(strainIncrement(dh)) != 0) {
                    usable = false;
                    break;
                }
                material.stress(sh);
                // The column of the stresses' derivative by position c.
                for (int r = 0; r < 6; ++r) K[6 * r + c] = (sh[r] - s[r]) / h;
            }
            if (!usable) {
                // Back at the iterate for its tangent.
                material.trial(strainIncrement(d));
                tangentPerPosition();
            }
        } else {
            tangentPerPosition();
        }
        for (int r = 0; r < 6; ++r) rhs[r] = goal[r] - R[r];
        double delta[6];
        // R belongs to the current d, so delta is a correction to add. A singular matrix here
        // counts as not converged, unlike in the predictor.
        if (!solver.solve(S, E, K, rhs, delta)) break;
        for (int k = 0; k < 6; ++k) d[k] += delta[k];
    }
    material.revert();
    // Reports the best iterate rather than the last one; step() reads its row to decide on a
    // smaller piece and to name the condition.
    last.row = bestRow;
    last.reached = bestReached;
    last.miss = best;
    last.tolerance = bestTolerance;
    return Outcome::notConverged;
}

}  // namespace bardet
