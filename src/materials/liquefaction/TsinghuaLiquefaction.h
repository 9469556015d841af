#ifndef VESK_MATERIALS_LIQUEFACTION_TSINGHUALIQUEFACTION_H
#define VESK_MATERIALS_LIQUEFACTION_TSINGHUALIQUEFACTION_H

// What the two liquefaction sand models share: their thirteen constants and
// print format, the pressure-dependent elastic law G = C_G0 PA (p / PA)^n
// with K from Poisson's ratio, the volumetric law that stops the mean stress
// at the floor PMIN, the six-vectors of their integration, and the whole
// element side of the material (strain in, stress out, commit, revert,
// restart record).
//
// Sign convention. The models integrate with compression positive: a
// positive volumetric strain is a compaction and the mean stress
// p = trace / 3 is positive under compression. The elements work with
// tension positive, like every other material, so the element side turns
// the signs of strains and stresses at the boundary; the tangent is the same
// in both conventions. The initial confinement is a compression.

#include <algorithm>
#include <array>
#include <cmath>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "domain/RecordIO.h"
#include "materials/elastoplastic/SmallTensors.h"
#include "materials/nd/NDMaterialLT.h"

namespace tsinghua {

using elastoplastic::Tensor2;
using Vec6 = elastoplastic::Vec<6>;

// Indices of the constants, in the order of the constructor's list.
enum Constant { C_G0, C_POSS, C_EXPN, C_H, C_MPC, C_MDC, C_DRE1, C_DRE2, C_DIR, C_ALFA, C_GAMAR, PA, PMIN };
constexpr int kConstantCount = 13;
using Constants = std::array<double, kConstantCount>;

// A symmetric tensor (row by row, 3 i + j) as the six-vector xx, yy, zz,
// xy, yz, xz of its tensor components, and back (each shear entry to both
// places).
inline Vec6 toSix(const Tensor2& t) { return Vec6{{t[0], t[4], t[8], t[1], t[5], t[2]}}; }
inline Tensor2 fromSix(const Vec6& v) {
    return Tensor2{{v[0], v[3], v[5], v[3], v[1], v[4], v[5], v[4], v[2]}};
}

// s : t of two tensor-valued six-vectors (shear entries counted twice).
inline double contract(const Vec6& a, const Vec6& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + 2.0 * (a[3] * b[3] + a[4] * b[4] + a[5] * b[5]);
}

// The mean pressure and the volumetric strain a step of the volumetric law
// used.
struct PressureStep {
    double p = 0.0;
    double strainUsed = 0.0;
};

// The elastic law and the volumetric law of the thirteen constants (the
// terms that depend on the constants only are formed once).
struct ElasticLaw {
    const Constants& c;
    // K0 = 2 C_G0 (1 + nu) / 3 / (1 - 2 nu).
    double k0 = ((2.0 * c[C_G0]) * (c[C_POSS] + 1.0)) / 3.0 / (1.0 - 2.0 * c[C_POSS]);
    // The exponent of the volumetric law and its term at PMIN.
    double mu = std::fmax(0.001, 1.0 - c[C_EXPN]);
    double floorTerm = std::pow(c[PMIN] / c[PA], mu);

    double K0() const { return k0; }
    // Moduli at the pressure ratio x = p / PA.
    double G(double x) const { return std::pow(x, c[C_EXPN]) * (c[PA] * c[C_G0]); }
    double K(double x) const { return std::pow(x, c[C_EXPN]) * (c[PA] * k0); }
    // The mean pressure after the volumetric strain eps from p: the
    // integral of dp = K(p) deps, stopped at PMIN (the strain used is then
    // the strain that reaches PMIN); `previous` when the law has no value.
    PressureStep pressure(double p, double eps, double previous) const {
        const double base = std::pow(p / c[PA], mu);
        const double epsMin = (-base / k0) / mu + (floorTerm / k0) / mu;
        if (eps < epsMin) return {c[PMIN], epsMin};
        const double y = mu * k0 * eps + base;
        return {y > 0.0 ? c[PA] * std::pow(y, 1.0 / mu) : previous, eps};
    }
};

// The plastic multiplier of a loading sub-step: the root of the residual f
// (f at lambda = 0 given), by Newton-like steps lambda = unbracketed(lambda,
// f) while no negative residual is known, then secant steps between the
// last positive and negative residuals. residual(lambda) evaluates the
// sub-step at lambda (and leaves its state in the caller's variables).
// True when |f| < 1e-6 within 100 evaluations; false after them, or when
// the residual is not a number.
template <class Unbracketed, class Residual>
bool findMultiplier(double f, Unbracketed unbracketed, Residual residual, double& lambda) {
    double lPos = 0.0, fPos = f, lNeg = 0.0, fNeg = 0.0;
    bool bracket = false;
    lambda = 0.0;
    for (int it = 0; it < 100; ++it) {
        lambda = bracket ? lPos - (lPos - lNeg) * fPos / (fPos - fNeg) : unbracketed(lambda, f);
        f = residual(lambda);
        if (!std::isfinite(f)) return false;
        if (std::fabs(f) < 1e-6) return true;
        if (f > 0.0) {
            lPos = lambda;
            fPos = f;
        } else {
            lNeg = lambda;
            fNeg = f;
            bracket = true;
        }
    }
    return false;
}

// The isotropic elastic tangent of moduli K and G into a rank-4 tensor.
void isotropicTangent(double K, double G, DTensor4& tangent);
// T(i,j,k,l) = M[V(i,j)][V(k,l)] with the matrix order xx, yy, zz, yz, xz,
// xy, no factor on shear entries.
void matrixToTensor(const double (&m)[6][6], DTensor4& tangent);
// a^T D b of two six-vectors in the order of the matrix.
double loadingProduct(const double (&D)[6][6], const double (&a)[6], const double (&b)[6]);
// The elastoplastic matrix of loading direction a and flow direction b:
// D -= (D b)(a^T D) / den, every product with D as it was on entry.
void subtractPlasticPart(double (&D)[6][6], const double (&a)[6], const double (&b)[6], double den);

}  // namespace tsinghua

class TsinghuaLiquefactionBase : public Recorded<TsinghuaLiquefactionBase, NDMaterialLT> {
public:
    using Tensor2 = tsinghua::Tensor2;

    // Trial results in the elements' convention (tension positive).
    const DTensor2& getStressTensor() const override { return stressOut; }
    const DTensor2& getStrainTensor() const override { return strainOut; }
    const DTensor2& getPlasticStrainTensor() const override { return plasticOut; }
    // After a trial increment, the derivative of the stress update at that
    // increment (formed by differences of the update when first asked);
    // otherwise the tangent of the last commit or revert.
    const DTensor4& getTangentTensor() const override;
    double getEnergyDensity_SE_Incr() const override { return 0.0; }
    // A trial increment that stretches the sand past its floor from a
    // compression: its mean stress would turn tensile.
    std::string trialStateNote() const override;

    // The increment since the last commit, tension positive; 0, or -1 when
    // the model cannot integrate it (the committed state stays as it was).
    int setTrialStrainIncr(const DTensor2& strainIncrement) override;
    int setTrialStrain(const DTensor2& strain) override;
    // Back to the start: the isotropic compression `confinement` of the
    // statement on the normal stresses (or the stress imposed on the material
    // since, setStressTensor), no strain, no plastic strain, the history the
    // model is made with and the tangent of that state. Every elastic loading
    // case sets the model back to its start, and a sand at zero stress is not
    // the model its statement made.
    int revertToStart() override;
    double getRho() const override { return rho; }
    void zeroStrain() override;
    // The stress imposed is the committed and trial one, and the one the
    // material starts from from now on (revertToStart).
    void setStressTensor(const DTensor2& stress) override;
    // A start that is no compression (the sand has no cohesion; its mean
    // stress stops at the floor PMIN), a mean stress below PMIN, or a stress
    // ratio beyond the peak ratio liquefaction_mfc, which caps every stress
    // of the sand.
    std::string startOutsideSurface(const DTensor2& stress) const override;
    void Print(std::ostream& s, int flag = 0) override;
    int getObjectSize() override { return static_cast<int>(sizeof(*this)); }

    // Restart record: one Vector of the tag, the density, the initial
    // confinement, the thirteen constants, the committed stress, strain and
    // plastic strain (compression positive), the committed history, and the
    // committed terms of the tangent where the model keeps any. A record
    // written before those terms were kept reads as before and is written
    // again in its layout.
    void record(RecordIO& r);
    void afterReceive() { received(); }

    // The thirteen constants and the initial confinement as given.
    std::vector<double> getMaterial_Constants() const { return {c.begin(), c.end()}; }
    double getInitial_confinement() const { return confinement; }
    // Trial and committed stress, compression positive.
    const Tensor2& modelTrialStress() const { return trialStress; }
    const Tensor2& modelCommittedStress() const { return commitStress; }

protected:
    TsinghuaLiquefactionBase(int tag, int classTag, const std::vector<double>& constants, double confinement,
                             double rho);
    TsinghuaLiquefactionBase(int classTag);

    // One trial from the committed state: stress increment de (compression
    // positive, tensor shear), the result through submitResult; 0 or -1.
    virtual int integrate(const Tensor2& de) = 0;
    // The committed history (the record's tail) and its size. Both models
    // keep at kUnusedVolumetricStrain the volumetric strain not taken up
    // while the mean stress stood at PMIN.
    static constexpr int kUnusedVolumetricStrain = 10;
    virtual double* committedHistory() = 0;
    double committedHistoryValue(int i) const {
        return const_cast<TsinghuaLiquefactionBase*>(this)->committedHistory()[i];
    }
    virtual int historySize() const = 0;
    // What a commit forms the tangent from beyond the committed stress and
    // history (the record's last values), and its size; none by default.
    virtual double* committedTangentTerms() { return nullptr; }
    virtual int tangentTermCount() const { return 0; }
    // Whether the record read held those terms (true for every material made
    // in this build).
    bool tangentTermsRecorded = true;
    // Zero history (revertToStart zeroes the tensors and calls it).
    virtual void clearHistory() = 0;
    // The history and the tangent the model is made with, at the committed
    // stress of its start (the confinement; revertToStart sets it, calls
    // clearHistory, then this).
    virtual void startHistory() = 0;
    // Takes stress (compression positive) as the committed and trial stress,
    // with what the model derives from it.
    virtual void takeStress(const Tensor2& stress);
    // After receiveSelf set the committed state: rebuild trial and tangent.
    virtual void received() = 0;
    virtual const char* className() const = 0;
    virtual bool printsTag() const = 0;
    // The stress ratio that the peak ratio C_MPC bounds, of the deviatoric
    // stress ratio r = s / p (compression positive, tensor shear): q / p on
    // the circular section; the non-circular one scales it by its Lode-angle
    // shape.
    virtual double boundedStressRatio(const tsinghua::Vec6& r) const;

    // Trial stress and the plastic strain increment (tensor shear), both
    // compression positive, for the strain increment de.
    void submitResult(const Tensor2& stress, const Tensor2& de, const Tensor2& dep);
    // The committed tensors become the trial ones.
    void trialFromCommitted();
    void commitTensors();
    void publish();
    // Mean stress to integrate from: a committed mean stress at or below zero
    // (a zero stress imposed) is raised to PMIN, so no power or ratio of p
    // sees zero or a negative number.
    Tensor2 startingStress() const;
    tsinghua::ElasticLaw law() const { return {c}; }

    tsinghua::Constants c{};
    double confinement = 100000.0;
    double rho = 0.0;
    Tensor2 trialStress, trialStrain, trialPlastic;
    Tensor2 commitStress, commitStrain, commitPlastic;
    // The tangent of the committed state (at a commit, a revert, a restart).
    DTensor4 tangent{3, 3, 3, 3, 0.0};
    // A commit or revert: the trial state is the committed one again, and
    // the next trial starts a new step.
    void resetTrials() {
        trialTangentState = TrialTangent::None;
        stepSubSteps = 0;
    }
    // The sub-step count of an integration: the count its increment asks
    // for, but never fewer than an earlier trial of the same step took, so
    // that the stress of a step's trials is continuous in their increment
    // (a count that fell back from 2 to 1 between two Newton iterations
    // moved a stress by 2 % and the iterations cycled).
    int stepSubStepCount(int asked) {
        stepSubSteps = std::max(asked, stepSubSteps);
        return stepSubSteps;
    }

private:
    // Says why the increment de (compression positive) failed to integrate:
    // a mean stress that would turn tensile, or an update that does not
    // converge.
    void reportFailure(const Tensor2& de) const;
    // The volumetric strain by which the increment de stretches the sand
    // past the strain that brings its mean stress to PMIN (0 when it does
    // not), and the mean stress p it starts from.
    double stretchPastFloor(const Tensor2& de, double& p) const;
    std::string tensileText(double stretch, double p) const;
    // The tangent of the trial increment by forward differences of the
    // update; the trial state is integrated again at the end.
    void differenceTangent();

    // None: the trial state is the committed one; Pending: a trial increment
    // whose tangent is not formed yet; Formed: trialTangent holds it.
    enum class TrialTangent { None, Pending, Formed };
    mutable TrialTangent trialTangentState = TrialTangent::None;
    int stepSubSteps = 0;
    // A stress imposed by setStressTensor, the start from then on (null:
    // the confinement of the statement). A copy starts as the statement made
    // it, and a restart record keeps the confinement alone.
    std::shared_ptr<const Tensor2> imposedStart;
    DTensor4 trialTangent{3, 3, 3, 3, 0.0};
    Tensor2 trialIncrement;
    DTensor2 stressOut{3, 3, 0.0}, strainOut{3, 3, 0.0}, plasticOut{3, 3, 0.0};
};

#endif
