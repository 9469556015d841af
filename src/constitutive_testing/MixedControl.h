#ifndef VESK_CONSTITUTIVE_TESTING_MIXEDCONTROL_H
#define VESK_CONSTITUTIVE_TESTING_MIXEDCONTROL_H

// Mixed control after Bardet: six linear conditions on the increments of
// stress and strain,
//     S dsigma + E deps = Y,   Y = (0, 0, 0, 0, 0, increment),
// fix the six independent strain components of one increment. Position k of
// the six-component vectors stands for the tensor component pair pairs[k].
// Both material-point drivers (on the index-notation contract and on the
// older interface) take their conditions from this one table and step with
// one iteration (MixedControl).

#include <array>
#include <string>

namespace bardet {

inline constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {2, 0}};

// The factor that turns the solved shear positions into the tensor shear
// strains applied to the material.
inline constexpr double shearFactor = 0.707106781186548;

struct Conditions {
    double S[36];  // row by row: entry (r, c) at 6r + c
    double E[36];
};

// The conditions of a test type 0 to 5; null for any other value.
const Conditions* conditions(int type);

using StrainTensor = std::array<std::array<double, 3>, 3>;

// The strain increment of a solution d (six values) of the conditions: the
// normal components d[0..2], the shear pairs shearFactor times d[3..5],
// symmetric.
StrainTensor strainIncrement(const double* d);

// Solves the conditions of one test type, system after system. It keeps the
// factorisation of the last matrix it formed, so that a tangent that did not
// change since the system before (a linear material, an elastic stretch)
// costs no new elimination.
class ConditionSolver {
public:
    // Forms M = S K + E and solves M d = rhs, K a 6 x 6 stiffness per solved
    // position (rows and columns in the order of `pairs`); S, E and K are
    // 6 x 6, row by row; rhs and d have six values. Gaussian elimination with
    // scaled partial pivoting. Returns false when M is singular (a zero row or
    // an exactly zero pivot), after the warning "WARNING: matrix is not
    // invertible linear system can not be solved" on the console; d is then
    // zero.
    bool solve(const double* S, const double* E, const double* K, const double* rhs, double* d);
    // The same with rhs = (0, ..., 0, increment).
    bool solve(const double* S, const double* E, const double* K, double increment, double* d);
    // M of the last call, row by row.
    const double* matrix() const { return M; }

private:
    bool factored = false;
    double lastS[36] = {}, lastE[36] = {}, lastK[36] = {};
    double M[36] = {};
    // The factors of M: L below the diagonal (unit diagonal), U on and above
    // it, with the rows of M in the order `row`.
    double LU[36] = {};
    int row[6] = {};
};

// The material as the iteration sees it: a trial strain increment from the
// committed state, its stress and tangent, commit and revert.
class MaterialPoint {
public:
    virtual ~MaterialPoint() = default;
    // Integrates the strain increment e from the committed state; 0, or the
    // material's non-zero code when it cannot.
    virtual int trial(const StrainTensor& e) = 0;
    // The stress and the total strain of the trial state (the committed one
    // before any trial), in the order of `pairs`.
    virtual void stress(double s[6]) const = 0;
    virtual void strain(double e[6]) const = 0;
    // The tangent of the trial state: entry (r, c) the derivative of stress
    // position r by strain position c, a shear position c standing for both
    // tensor components of its pair moved together.
    virtual void tangent(double K[36]) const = 0;
    virtual void commit() = 0;
    virtual void revert() = 0;
};

// One increment of a mixed-control test, iterated until the conditions on
// the stresses hold. The conditions are kept as totals from the state of the
// driver's first step: each step aims at the stresses that the increments so
// far add up to, so that what one step misses is not carried into the next.
// Each iteration integrates the whole step from the committed state and
// solves the conditions with the trial state's tangent (Newton); where that
// does not halve the miss, the derivative of the material's own stress update
// taken by finite differences replaces the tangent, and an iterate that
// misses by more than the best one so far is halved back towards it. The
// step is committed once every condition on stresses holds to
// relativeTolerance times the stress scale (the largest stress component of
// the committed and trial states, and the largest target of a condition on
// stresses). A step whose conditions are not met within maximumIterations is
// cut into halves, down to smallestPiece of it, each piece aiming at its share
// of the increment and committed on its own: a material whose stress is not
// smooth in the strain (a sub-step count that changes with the increment)
// meets the conditions in smaller pieces.
class MixedControl {
public:
    enum class Outcome { committed, singular, material, notConverged };
    static constexpr double relativeTolerance = 1e-7;
    static constexpr int maximumIterations = 25;
    // The smallest piece of a step that the step is cut into.
    static constexpr double smallestPiece = 1.0 / 1024.0;

    // One increment under the conditions S, E (6 x 6, row by row) on the
    // material. committed: the material was committed at the step's solution;
    // otherwise the material is reverted to the state before the step.
    Outcome step(MaterialPoint& material, const double* S, const double* E, double increment);

    // The solved positions of the last committed step (its pieces summed).
    const double* solution() const { return committedSolution; }
    // The tangent per solved position of the last system formed, and its
    // matrix S K + E.
    const double* stiffness() const { return K; }
    const double* matrix() const { return solver.matrix(); }
    // The failing material's code after Outcome::material.
    int materialCode() const { return code; }
    // After Outcome::notConverged, what the step did in words, to follow
    // "step 3 (increment -250) ": "did not reach the stresses it controls:"
    // and the condition that missed most, what it reached, its target and
    // the tolerance; or, where the material gave no finite stress for the
    // step, "left the material with a stress or strain that is not a finite
    // number:" and that state.
    const std::string& miss() const { return missText; }
    // Iterations (material updates) of the last piece.
    int iterations() const { return updates; }

private:
    Outcome attempt(MaterialPoint& material, const double* S, const double* E, double increment);
    void conditionValues(const double* S, const double* E, const double* s, const double* d, double* out) const;

    bool started = false;
    double target[6] = {};  // the values that the conditions' totals reach
    double moved[6] = {};   // the solved positions so far, summed
    double K[36] = {};
    double committedSolution[6] = {};
    int code = 0, updates = 0;
    // The best iterate of the last piece that did not converge: the
    // condition that missed most (-1: none integrated), what it reached, the
    // miss and the tolerance.
    struct Miss {
        int row = -1;
        double reached = 0.0, miss = 0.0, tolerance = 0.0;
        // With row -1: the stress and strain of the predictor that the
        // material gave no finite stress for.
        double stress[6] = {}, strain[6] = {};
    } last;
    std::string missText;
    ConditionSolver solver;
};

// What a singular system says of the state it was formed at (stress s, six
// values): its mean stress, compression positive, and, where that is no
// compression, that a pressure-dependent material (a sand) has no stiffness
// there and is given its confinement as a negative stress.
std::string singularState(const double* s);

// Condition row r of S in words: "s(0,0) - s(1,1)".
std::string stressCondition(const double* S, int r);

}  // namespace bardet

#endif
