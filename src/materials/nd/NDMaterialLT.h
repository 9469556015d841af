#ifndef VESK_MATERIALS_NDMATERIALLT_H
#define VESK_MATERIALS_NDMATERIALLT_H

#include <memory>
#include <string>
#include <string_view>

#include "materials/Material.h"
#include "materials/nd/IntegrationSettings.h"
#include "tensors/ltensor/LTensor.h"

class KeptStateLaw;

// One named internal variable of a material's trial state, read in place:
// `size` values from `values` (row by row for a tensor). An empty view
// (null name, size 0) names no variable.
struct InternalVariableView {
    const char* name = nullptr;
    int size = 0;
    const double* values = nullptr;
    explicit operator bool() const { return name != nullptr; }
};

// The three-dimensional material contract on the index-notation tensors,
// between the solid elements and every constitutive model built on DTensor2
// strains and stresses and DTensor4 tangents.
//
// An element keeps one copy per Gauss point (getCopy) and, in each iteration,
// hands each copy the strain increment measured from its last committed state
// (setTrialStrainIncr); it reads back the trial stress and the tangent, and
// commits or reverts the copies with the model. Every result lives in the
// material object itself: two Gauss points never share a stress or a tangent
// that either may change (copies of a linear law may read one constant
// tangent, which no trial state changes), and a reference returned by an
// accessor stays valid while the object lives (its content changes with the
// next trial state).
//
// How a new model plugs in:
//   - derive from NDMaterialLT, declare `static const int classTag;` and pass
//     it and the integration settings (a model that integrates nothing may
//     ignore them);
//   - implement the pure operations below; setTrialStrainIncr computes the
//     trial stress, the tangent (kept in a member) and the step's energy
//     increments from the committed state, and returns 0, or non-zero when
//     the increment cannot be integrated (the committed state stays intact;
//     the element reports it and the analysis may cut the step);
//   - getCopy returns a fresh object of the model with the same tag,
//     constants and settings; the element owns it;
//   - list the state variables that output and tests may read through
//     internalVariableCount / internalVariable;
//   - answer isLinearElastic() true only when the tangent never depends on the
//     state, so an element may keep the stiffness it computed once;
//   - register by a row VESK_REGISTER(NDMaterialLT, Model, tag) in the
//     model's source (domain/ClassRegistry.h), which defines the tag and gives
//     the broker an empty object, and write and read the restart record in
//     sendSelf / receiveSelf.
// Queries that only one family of models has (hardening moduli, back stress,
// elastic constants) belong to that family's own base, not to this contract.
class NDMaterialLT : public Material {
public:
    NDMaterialLT(int tag, int classTag, const IntegrationSettings& settings = IntegrationSettings::processDefault());
    ~NDMaterialLT() override = default;

    // Strain in: the increment from the last committed state. Returns 0, or
    // non-zero when the model cannot integrate it.
    virtual int setTrialStrainIncr(const DTensor2& strainIncrement) = 0;
    // The total strain; the model turns it into the increment from its
    // committed strain.
    virtual int setTrialStrain(const DTensor2& strain) = 0;

    // Results of the trial state, each held by this object.
    virtual const DTensor2& getStressTensor() const = 0;
    virtual const DTensor2& getStrainTensor() const = 0;
    virtual const DTensor2& getPlasticStrainTensor() const = 0;
    virtual const DTensor4& getTangentTensor() const = 0;
    // The stiffness of the material before it yields, into out (sized 3 x 3
    // x 3 x 3), for an element's initial stiffness: a model whose record
    // carries its own yielded tangent gives its elastic one here, so that an
    // initial-stiffness damping formed after the record is read is the one a
    // run formed at its start. The tangent held, unless a model says more.
    virtual void initialTangentTensor(DTensor4& out) const { out = getTangentTensor(); }

    // Increments over the last committed step of the strain-energy, plastic
    // free-energy and plastic-dissipation densities (energy per volume).
    virtual double getEnergyDensity_SE_Incr() const = 0;
    virtual double getEnergyDensity_PF_Incr() const { return 0.0; }
    virtual double getEnergyDensity_PD_Incr() const { return 0.0; }

    // Life cycle: trial to committed, committed to trial, back to the
    // initial state; each returns 0 on success.
    virtual int commitState() = 0;
    virtual int revertToLastCommit() = 0;
    virtual int revertToStart() = 0;
    // A new object of the model on the heap, owned by the caller: same tag,
    // constants and settings, initial state.
    virtual NDMaterialLT* getCopy() const = 0;

    // Mass density, read by the elements when they are built.
    virtual double getRho() const = 0;
    // True when the tangent never depends on the state.
    virtual bool isLinearElastic() const { return false; }
    // What is wrong with the trial state, for the message of a step that
    // fails (a mean stress that would turn tensile); empty when nothing is.
    virtual std::string trialStateNote() const { return {}; }
    // Whether copies of this material at different points may take their
    // strains, commit and answer at the same time on different threads:
    // nothing a call writes is shared with another copy. False unless the
    // class says so.
    virtual bool runsConcurrently() const { return false; }
    // The material's face to a holder that keeps its points' states in
    // blocks of values apart from its objects (materials/nd/KeptPointStates.h),
    // or null when they cannot be kept so.
    virtual KeptStateLaw* keptStates() { return nullptr; }
    // Clears the strains and keeps the stresses.
    virtual void zeroStrain() = 0;
    // Imposes an initial stress (committed and trial).
    virtual void setStressTensor(const DTensor2& stress) = 0;
    // Where `stress` lies outside the material's yield surface at its present
    // internal variables: what the yield function gives there and how far
    // beyond the surface it lies (elastoplastic::outsideSurface); empty where
    // it lies on or inside the surface, or the material has none. Asked of a
    // stress a statement gives the material to start from.
    virtual std::string startOutsideSurface(const DTensor2& /*stress*/) const { return {}; }

    // Internal variables of the trial state, for output and tests.
    virtual int internalVariableCount() const { return 0; }
    // Variable `index` (0 to count - 1); an empty view for any other index.
    virtual InternalVariableView internalVariable(int index) const;
    // The variable of that name, or an empty view.
    InternalVariableView findInternalVariable(std::string_view name) const;

    // The process-wide default when the material was made with it (so later
    // commands reach the material), else the material's own copy of the
    // settings it was given.
    const IntegrationSettings& integrationSettings() const {
        return ownSettings ? *ownSettings : IntegrationSettings::processDefault();
    }
    // Whether the material reads the process-wide default settings.
    bool followsProcessSettings() const { return !ownSettings; }

    // The integration methods the class takes (bit m set for method m of
    // IntegrationSettings), 0 for a class that needs none; and why it does
    // not take the others (null: no reason to give).
    virtual unsigned integrationMethods() const { return 0; }
    virtual const char* integrationMethodsReason() const { return nullptr; }
    // Empty when the material can integrate with the settings it reads, or
    // needs none; otherwise why not, naming the statement that mends it (no
    // method chosen, a method the class does not take with the methods it
    // takes, a method without its settings).
    std::string integrationRefusal() const { return integrationRefusal(integrationSettings()); }
    // The same with other settings, for a statement about to make them the
    // ones the material reads.
    std::string integrationRefusal(const IntegrationSettings& settings) const;

    virtual const char* getType() const { return "ThreeDimensional"; }
    virtual int getOrder() const { return 1; }
    int getObjectSize() override;

    // Stores the eight settings into the process-wide default; false, with a
    // message and nothing changed, for a method outside 0 to 5.
    static bool set_constitutive_integration_method(int method, double f_relative_tol,
                                                    double stress_relative_tol, int n_max_iterations,
                                                    double allowed_subincrement, int line_search_max_iter,
                                                    double line_search_beta, double line_search_eta);

private:
    // Settings given other than the process default are copied, so a
    // temporary passed to a constructor never leaves the material pointing
    // at storage that has gone; none are held by a material that follows the
    // process default (the Gauss-point copies of most models).
    std::shared_ptr<const IntegrationSettings> ownSettings;
};

// The type word of the material statement that makes the class of that
// name, as messages to users name it (CamClay of CamClayLT; both types where
// two statements make the class, "DruckerPrager or DruckerPragerVonMises");
// the name itself where no statement's type differs.
std::string materialStatementType(const std::string& className);

#endif
