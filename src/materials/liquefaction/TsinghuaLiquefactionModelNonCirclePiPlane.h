#ifndef VESK_MATERIALS_LIQUEFACTION_TSINGHUALIQUEFACTIONMODELNONCIRCLEPIPLANE_H
#define VESK_MATERIALS_LIQUEFACTION_TSINGHUALIQUEFACTIONMODELNONCIRCLEPIPLANE_H

// The liquefaction sand model whose section in the deviatoric plane depends
// on the Lode angle: the stress ratio compared with the limits is
// eta = g(sin 3 theta, c) q of the stress ratio r = s / p, with the section
// function g = sin(pi/3 - asin(x sin3theta) / 3) / sin(pi/3 - asin(x) / 3),
// x = 2.5 - 2.5 c and c = max(0.65, 3 / (eta_m + 3)): 1 in triaxial
// compression and larger elsewhere, so the limits in extension are lower
// (about 0.647 of those in compression at c = 0.65). The memory surface
// g q = eta_m is met on the ray from the last reversal point r0 through the
// current ratio; the plastic multiplier of each sub-step is found by Newton
// steps, then secant steps once bracketed. After a trial increment the
// tangent handed to the elements is the derivative of this update at that
// increment (the base class forms it by differences); at a commit or revert
// it is rebuilt: the elastic matrix at the trial mean stress, less the
// plastic correction of the loading and flow directions of the last
// integration.
//
// State (14 entries): 0 eta_m, 1-6 r0, 7 irreversible volumetric strain,
// 8 and 9 the two reversible dilatancy strains, 10 volumetric strain not
// taken up while p stood at PMIN, 11 plastic multipliers since the last
// reversal, 12 the distance-ratio factor of the plastic modulus, 13 the last
// distance ratio.

#include "materials/liquefaction/TsinghuaLiquefaction.h"

class TsinghuaLiquefactionModelNonCirclePiPlane : public TsinghuaLiquefactionBase {
public:
    static const int classTag;
    static constexpr int kState = 14;
    using Vec6 = tsinghua::Vec6;

    // constants: C_G0, C_POSS, C_EXPN, C_H, C_MPC, C_MDC, C_DRE1, C_DRE2,
    // C_DIR, C_ALFA, C_GAMAR, PA, PMIN.
    TsinghuaLiquefactionModelNonCirclePiPlane(int tag, const std::vector<double>& constants,
                                              const double& initial_confinement, double rho = 0.0);
    // An empty material for a restart record.
    TsinghuaLiquefactionModelNonCirclePiPlane();

    int commitState() override;
    int revertToLastCommit() override;
    NDMaterialLT* getCopy() const override;
    int internalVariableCount() const override { return 1; }
    InternalVariableView internalVariable(int index) const override;

    // The Lode-angle functions of a deviatoric six-vector (tensor shear).
    static double sin3theta(const Vec6& a);
    static double gthetaInterpolation(double sin3theta, double c);
    // d sin3theta / d a and d g / d a.
    static Vec6 DeviatorGetSin3thetaDerivative(const Vec6& a);
    static Vec6 getDerivativeOfGthetaToStressRatio(double c, double V, double sin3theta, const Vec6& a);
    // The point where the ray from r0 through r meets g q = M, and the
    // surface normal there; false when the search does not end.
    static bool GetProjectPoint(double c, double M, const Vec6& r, const Vec6& r0, Vec6& proj, Vec6& normal);

    // The integration in the model's own terms (compression positive,
    // tensor shear): sigma holds the committed stress on entry and the new
    // one on return; 0, or -1 when a search or the multiplier does not
    // converge or a result is not a number.
    int StressIntegration(const Vec6& de, Vec6& sigma, Vec6& plasticStrain);
    const double* trialState() const { return state; }
    // K, G, the plastic modulus, the loading and the flow vector (xx, yy,
    // zz, xy, yz, xz, shear doubled) of the last integration.
    const double* solution() const { return solutionVar; }
    int lastSubSteps() const { return subSteps; }

protected:
    int integrate(const Tensor2& de) override;
    double* committedHistory() override { return committedState; }
    int historySize() const override { return kState; }
    // The committed step's K, G, plastic modulus, loading and flow vectors,
    // from which a commit builds the tangent.
    double* committedTangentTerms() override { return committedSolution; }
    int tangentTermCount() const override { return kSolution; }
    void clearHistory() override;
    void startHistory() override;
    // The stress and the memory ratio of it.
    void takeStress(const Tensor2& stress) override;
    void received() override;
    const char* className() const override { return "TsinghuaLiquefactionModelNonCirclePiPlane"; }
    // g(theta) q / p, the ratio its section shape bounds.
    double boundedStressRatio(const Vec6& r) const override;
    bool printsTag() const override { return false; }

private:
    // The 6x6 matrix (order xx, yy, zz, yz, xz, xy, engineering shear
    // strains) at the trial mean stress: elastic, or less the plastic
    // correction when `plastic`; then the tangent tensor.
    void buildTangent(bool plastic);

    double state[kState] = {};
    double committedState[kState] = {};
    static constexpr int kSolution = 15;
    double solutionVar[kSolution] = {};
    double committedSolution[kSolution] = {};
    int subSteps = 0;
};

#endif
