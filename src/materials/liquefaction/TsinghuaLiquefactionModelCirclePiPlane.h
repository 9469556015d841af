#ifndef VESK_MATERIALS_LIQUEFACTION_TSINGHUALIQUEFACTIONMODELCIRCLEPIPLANE_H
#define VESK_MATERIALS_LIQUEFACTION_TSINGHUALIQUEFACTIONMODELCIRCLEPIPLANE_H

// The liquefaction sand model with a circular section in the deviatoric
// plane. Its plastic mechanism works on the stress ratio r = s / p: a memory
// surface of radius eta_m (the largest q / p reached, at most C_MPC), a
// projection centre r0 at the stress ratio of the last load reversal, and a
// dilatancy of three parts (reversible generation beyond C_MDC, reversible
// release of what was generated before the last reversal, irreversible
// compaction that fades with the accumulated plastic shear and stops at
// C_ALFA). Each increment is split into sub-steps of at most 0.01 of stress
// ratio or 0.001 of generalized shear strain (at most 500); in each the
// plastic multiplier is found by Newton steps, then secant steps once the
// root is bracketed. After a trial increment the tangent handed to the
// elements is the derivative of this update at that increment (the base
// class forms it by differences); at a commit or revert it is the isotropic
// elastic one at the moduli of the last integration.
//
// History (VHIST): 1 eta_m, 2-7 r0, 8 irreversible volumetric strain,
// 9 reversible strain generated since the last reversal, 10 volumetric strain
// not taken up while p stood at PMIN, 11 and 12 copies of C_MPC and C_MDC,
// 13 reversible strain still to be released, 15 sum of the plastic
// multipliers since the last reversal; 0 and 14 unused.

#include "materials/liquefaction/TsinghuaLiquefaction.h"

class TsinghuaLiquefactionModelCirclePiPlane : public TsinghuaLiquefactionBase {
public:
    static const int classTag;
    static constexpr int kHistory = 16;
    using Vec6 = tsinghua::Vec6;

    // constants: C_G0, C_POSS, C_EXPN, C_H, C_MPC, C_MDC, C_DRE1, C_DRE2,
    // C_DIR, C_ALFA, C_GAMAR, PA, PMIN; the sand starts under the isotropic
    // compression initial_confinement.
    TsinghuaLiquefactionModelCirclePiPlane(int tag, const std::vector<double>& constants,
                                           const double& initial_confinement, double rho = 0.0);
    // An empty material for a restart record.
    TsinghuaLiquefactionModelCirclePiPlane();

    int commitState() override;
    int revertToLastCommit() override;
    NDMaterialLT* getCopy() const override;
    int internalVariableCount() const override { return 1; }
    InternalVariableView internalVariable(int index) const override;

    // The integration in the model's own terms: de a strain six-vector
    // (compression positive, engineering shear in entries 3 to 5) since the
    // last commit; S holds the committed stress on entry and the new stress
    // on return. Writes the trial history; 0, or -1 when a plastic
    // multiplier does not converge or a result is not a number.
    int compute_stress(const Vec6& de, Vec6& S, Vec6& plasticStrain);
    const double* trialHistory() const { return hist; }
    const double* committedHistoryValues() const { return VHIST; }
    // The number of sub-steps of the last integration.
    int lastSubSteps() const { return subSteps; }

    // The elastoplastic form of a stiffness matrix D (rows and columns xx,
    // yy, zz, yz, xz, xy; strains with engineering shear): D - (D b)(a^T D) /
    // (a^T D b + H) for the loading direction a, the flow direction b and the
    // plastic modulus H, a and b in the order of D. The instance's tangent
    // becomes it, until its next commit (the model itself hands out the
    // elastic tangent). 0; -1, D and the tangent unchanged, when the
    // denominator is zero or not a number.
    int update_elastoplastic_stiffness(double (&D)[6][6], double H, const double (&a)[6], const double (&b)[6]);

    // Vector helpers of the integration (six-vectors xx, yy, zz, xy, yz, xz).
    static double GET_Q(const Vec6& a);
    static double GET_GAMA(const Vec6& e);
    static double A_DOTM(const Vec6& a, const Vec6& b) { return tsinghua::contract(a, b); }
    static double SDIST(const Vec6& a, const Vec6& b);
    static Vec6 GET_DQS(const Vec6& rbar);
    static Vec6 GET_PROJ(const Vec6& a, const Vec6& b, double R);

protected:
    int integrate(const Tensor2& de) override;
    double* committedHistory() override { return VHIST; }
    int historySize() const override { return kHistory; }
    void clearHistory() override;
    void startHistory() override;
    void received() override;
    const char* className() const override { return "TsinghuaLiquefactionModelCirclePiPlane"; }
    bool printsTag() const override { return true; }

private:
    // The elastic tangent at the moduli of the mean stress p.
    void elasticTangentAt(double p);

    double VHIST[kHistory] = {};
    double hist[kHistory] = {};
    // Moduli of the last sub-step of the last integration.
    double lastK = 0.0, lastG = 0.0;
    int subSteps = 0;
};

#endif
