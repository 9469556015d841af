#ifndef VESK_MATERIALS_UNIAXIAL_UNIAXIALMATERIAL_H
#define VESK_MATERIALS_UNIAXIAL_UNIAXIALMATERIAL_H

#include <fstream>
#include <limits>
#include <vector>

#include "domain/MaterialYield.h"
#include "materials/Material.h"

class SectionForceDeformation;

// The one-dimensional constitutive interface: a trial strain (and strain
// rate) in, a stress and a tangent out. A material keeps a trial and a
// committed state; every trial starts again from the committed state, so
// repeated trials within one step replace each other. Trusses, bearings,
// fibres and sections own private copies (getCopy) and drive them only
// through this interface: trial, read, then commitState after a converged
// step, revertToLastCommit after a failed one, revertToStart to begin again.
//
// The energy-density increments (strain energy SE, plastic free energy PF,
// plastic dissipation PD, input work IW) are per unit volume over the last
// step. The polynomial-chaos operations belong to the stochastic materials;
// on a deterministic material they report and answer an empty vector.
class UniaxialMaterial : public Material {
public:
    UniaxialMaterial(int tag, int classTag) : Material(tag, classTag) {}
    ~UniaxialMaterial() override = default;

    virtual int setTrialStrain(double strain, double strainRate = 0.0);
    // setTrialStrain, then the stress and the tangent through the references;
    // a failing trial is reported and leaves both references untouched.
    virtual int setTrial(double strain, double& stress, double& tangent, double strainRate = 0.0);
    virtual double getStrain() { return 0.0; }
    virtual double getStrainRate() { return 0.0; }
    virtual double getStress() { return 0.0; }
    virtual double getTangent() { return 0.0; }
    virtual double getInitialTangent();
    virtual double getDampTangent() { return 0.0; }
    virtual double getRho() { return 0.0; }
    // True only when tangent and damping tangent never depend on the state.
    virtual bool isLinearElastic() const { return false; }
    // Whether the trial state is past the material's elastic range: a
    // linear elastic material cannot yield, another class cannot tell
    // unless it says (UniaxialLaw).
    virtual MaterialYield yieldState() { return isLinearElastic() ? MaterialYield::cannot : MaterialYield::unknown; }

    virtual std::vector<double> getTangent(int type);
    virtual std::vector<double> getInitialTangent(int type);
    virtual int setTrialStrainIncr(const std::vector<double>&) { return 0; }
    virtual std::vector<double> getStrain(int type);
    virtual std::vector<double> getStress(int type);

    virtual int commitState() = 0;
    virtual int revertToLastCommit() = 0;
    virtual int revertToStart() = 0;
    // Back to the state its statement made it with, as a new elastic loading
    // case sets back a material that material-point tests drove:
    // revertToStart, and also what a class's revertToStart leaves as it is
    // (a stress it accumulates, its last strain).
    virtual int setBackToStart() { return revertToStart(); }

    // A new, independent object of the same class owned by the caller; null
    // when the class cannot copy itself (users treat that as fatal).
    virtual UniaxialMaterial* getCopy() { return nullptr; }
    virtual UniaxialMaterial* getCopy(SectionForceDeformation*) { return getCopy(); }

    virtual bool hasFailed() { return false; }

    // The energy per unit volume that the trial strain stores in the
    // material (what its stress would give back were the strain released);
    // NaN for a material that does not know it.
    virtual double getStoredEnergyDensity() { return std::numeric_limits<double>::quiet_NaN(); }

    // The energy increments of the last committed step per unit volume, for
    // the fibres of a section; whether the material counts them (a material
    // that does not answers 0, which a section must not sum as an energy).
    virtual bool countsFiberEnergy() const { return false; }
    virtual double getFiberEnergyDensity_SE_Incr() { return 0.0; }
    virtual double getFiberEnergyDensity_PF_Incr() { return 0.0; }
    virtual double getFiberEnergyDensity_PD_Incr() { return 0.0; }
    virtual double getFiberEnergyDensity_IW_Incr() { return 0.0; }

    // The model check's hook: nothing to report.
    int CheckMesh(std::ofstream&) { return 0; }

protected:
    // The report of a trial that failed inside setTrial; answers its code.
    static int trialFailed(int result);
};

// A process-wide registry of uniaxial materials by tag, beside the Domain's
// store (model building does not use it). Adding a taken tag answers false
// after the container's message and leaves the new material with the caller.
bool OPS_addUniaxialMaterial(UniaxialMaterial* material);
UniaxialMaterial* OPS_getUniaxialMaterial(int tag);
// Empties the registry and deletes every material in it.
void OPS_clearAllUniaxialMaterial();

#endif
