#ifndef VESK_MATERIALS_LEGACY_TEMPLATE3DEP_H
#define VESK_MATERIALS_LEGACY_TEMPLATE3DEP_H

// The template elastoplastic material on the older tensors, assembled at run
// time from an elastic material, a yield surface, a plastic potential surface,
// a state record (EPState) and up to four scalar and four tensor evolution
// laws (TemplateComponents.h); it keeps its own copies of all of them.
//
// A strain increment is integrated from the committed state of the record by
// the return-mapping engine, through an adaptor that evaluates the components
// on a working copy of the record: integrator flag 0 takes the explicit step
// (elastic predictor, Brent's crossing of the yield surface to 1e-9 within 30
// iterations, one plastic correction with a multiplier never below zero, the
// continuum tangent), flag 1 the implicit one (Newton on stress, internal
// variables and multiplier within 30 iterations, the consistent tangent). The
// components give no derivative of the hardening rates, so the Newton
// iteration takes them as constant over the step. An increment that cannot be
// integrated (another flag, a crossing that is not bracketed, a vanishing
// denominator, no convergence) returns -1 and leaves the trial state at the
// committed one. A material whose construction lacked a part says so and
// refuses every increment and copy.
//
// The first tensor evolution law hears of the volume change of each stage of
// a step (updateForVolumeChange): an elastic step with -tr(depsilon) and no
// multiplier, the crossing of the yield surface with minus the trace of the
// strain up to it (once for the state the plastic step is evaluated at, once
// for the result), and the plastic correction with the trace of its plastic
// strain increment and its multiplier. What it sets in the internal variables,
// the void ratio and psi stays; the void ratio and psi are committed and
// reverted with the material.

#include <iosfwd>

#include "materials/legacy/EPState.h"
#include "materials/legacy/TemplateComponents.h"
#include "materials/nd/NDMaterial.h"

class Template3Dep : public Recorded<Template3Dep, NDMaterial> {
public:
    static const int classTag;
    static constexpr int kLaws = 4;

    Template3Dep(int tag, NDMaterial& elastic, YieldSurface* ys, PotentialSurface* ps, EPState* eps);
    Template3Dep(int tag, NDMaterial& elastic, YieldSurface* ys, PotentialSurface* ps, EPState* eps,
                 EvolutionLaw_S* s1, EvolutionLaw_T* t1);
    // Four scalar and four tensor laws (null slots stay empty); the record's
    // tangent is set to the elastic stiffness.
    Template3Dep(int tag, NDMaterial& elastic, YieldSurface* ys, PotentialSurface* ps, EPState* eps,
                 EvolutionLaw_S* s1, EvolutionLaw_S* s2, EvolutionLaw_S* s3, EvolutionLaw_S* s4, EvolutionLaw_T* t1,
                 EvolutionLaw_T* t2, EvolutionLaw_T* t3, EvolutionLaw_T* t4);
    // An empty material for a restart record.
    Template3Dep();
    ~Template3Dep() override;
    Template3Dep(const Template3Dep&) = delete;
    Template3Dep& operator=(const Template3Dep&) = delete;

    // Whether the material has its elastic material, surfaces and record.
    bool isComplete() const { return theElasticMat && YS && PS && EPS; }

    int setTrialStrain(const ZQtensor& strain) override;
    int setTrialStrain(const ZQtensor& strain, const ZQtensor& rate) override;
    int setTrialStrainIncr(const ZQtensor& increment) override;
    int setTrialStrainIncr(const ZQtensor& increment, const ZQtensor& rate) override;
    const ZQtensor& getTangentTensor() override;
    const stresstensor& getStressTensor() override;
    const straintensor& getStrainTensor() override;
    const straintensor& getPlasticStrainTensor() override;

    // The Voigt forms do nothing: the material works in tensors.
    int setTrialStrain(const Vector&) override { return 0; }
    int setTrialStrain(const Vector&, const Vector&) override { return 0; }
    int setTrialStrainIncr(const Vector&) override { return 0; }
    int setTrialStrainIncr(const Vector&, const Vector&) override { return 0; }
    const Matrix& getTangent() override { return emptyMatrix; }
    const Matrix& getInitialTangent() override { return emptyMatrix; }
    const Vector& getStress() override { return emptyVector; }
    const Vector& getStrain() override { return emptyVector; }

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    NDMaterial* getCopy() override;
    // "Template3Dep": a copy in the initial state of the record; any other
    // kind is refused with a message and null.
    NDMaterial* getCopy(const char* kind) override;
    const char* getType() const override { return "Template3Dep"; }
    int getOrder() const override { return 6; }
    double getpsi() const override { return 0.05; }

    int getObjectSize() override;
    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r);

    // The integrations, each from the committed state of the record to a new
    // record (the material's own is left alone). A step that fails returns
    // the record at its committed state, marked not converged.
    EPState ForwardEulerEPState(const straintensor& increment);
    EPState PredictorEPState(const straintensor& increment) { return ForwardEulerEPState(increment); }
    EPState BackwardEulerEPState(const straintensor& increment);
    // N equal sub-increments, each integrated from the last one's result.
    EPState FESubIncrementation(const straintensor& increment, int N);
    EPState BESubIncrementation(const straintensor& increment, int N);
    // One correction from the elastic predictor along the normal and flow
    // direction there: dLambda = f / (n:E:m - H) at the predictor, no lower
    // bound. Stress and internal variables change; strains and tangent stay.
    EPState SemiBackwardEulerEPState(const straintensor& increment);

    ZQtensor ElasticStiffnessTensor() const;
    void setEPS(const EPState& source);

    NDMaterial* getElMat() { return theElasticMat; }
    YieldSurface* getYS() { return YS; }
    PotentialSurface* getPS() { return PS; }
    EPState* getEPS() { return EPS; }
    EvolutionLaw_S* getELS(int i) { return i >= 1 && i <= kLaws ? ELS[i - 1] : nullptr; }
    EvolutionLaw_T* getELT(int i) { return i >= 1 && i <= kLaws ? ELT[i - 1] : nullptr; }

private:
    void build(NDMaterial& elastic, YieldSurface* ys, PotentialSurface* ps, EPState* eps, EvolutionLaw_S* const* s,
               EvolutionLaw_T* const* t);
    // The record's void ratio and psi, which the first tensor law may change
    // and of which the record keeps only the present values.
    struct VolumeState {
        double e = 0.85, psi = 0.05;
    };
    static VolumeState volumeOf(const EPState& s) { return {s.gete(), s.getpsi()}; }

    // Integrates the increment from the committed state of `state`, with the
    // void ratio and psi of `start`, into its trial fields with engine method
    // 1 or 2; 0 or -1.
    int integrate(int method, const straintensor& increment, EPState& state, VolumeState start);
    EPState subIncrements(int method, const straintensor& increment, int N);
    // The elastic material's tangent at an elastic strain.
    ZQtensor stiffnessAt(const straintensor& elasticStrain) const;

    stresstensor theStressTensor{0.0};
    straintensor theStrain{0.0};
    straintensor thePlasticStrain{0.0};
    ZQtensor theTangent{4, def_dim_4, 0.0};
    NDMaterial* theElasticMat = nullptr;
    YieldSurface* YS = nullptr;
    PotentialSurface* PS = nullptr;
    EPState* EPS = nullptr;
    EvolutionLaw_S* ELS[kLaws] = {};
    EvolutionLaw_T* ELT[kLaws] = {};
    VolumeState committedVolume, initialVolume;
    Matrix emptyMatrix;
    Vector emptyVector;
};

#endif
