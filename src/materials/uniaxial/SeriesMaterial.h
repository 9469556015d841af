#ifndef VESK_MATERIALS_UNIAXIAL_SERIESMATERIAL_H
#define VESK_MATERIALS_UNIAXIAL_SERIESMATERIAL_H

#include <memory>
#include <vector>

#include "domain/RecordIO.h"
#include "materials/OwnedParts.h"
#include "materials/uniaxial/UniaxialMaterial.h"

// Uniaxial materials one behind the other: the components carry one stress
// and their strains add up to the chain's strain. Each trial predicts the
// stress from the last trial tangent, then makes at most `passLimit` passes
// over the components that move their strains toward the predicted stress,
// and adds the last pass's correction to the stress; the next trial goes on
// from there (not from the committed state). The passes stop when the
// product of the residual strain and the stress correction is below the
// tolerance, or silently when the limit is used up.
//
// A tangent of magnitude 1e-12 or less inverts to +-1e12 (a value that is
// not a number to +1e12) instead of dividing by zero.
class SeriesMaterial : public Recorded<SeriesMaterial, UniaxialMaterial> {
public:
    static const int classTag;

    // Copies of materials[0] to materials[n - 1]; null, after a message,
    // when one gives no copy or the pass limit is below 1.
    static std::unique_ptr<SeriesMaterial> create(int tag, int n, UniaxialMaterial* const* materials, int passLimit,
                                                  double tolerance);
    // The empty form for the object broker.
    SeriesMaterial();

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    double getStrain() override { return trial.strain; }
    double getStress() override { return trial.stress; }
    double getTangent() override { return trial.tangent; }
    double getInitialTangent() override;

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    // Takes the committed values, the correction flag and the components'
    // strains, stresses and flexibilities; its trial values are 0. Null when
    // a component gives no copy.
    UniaxialMaterial* getCopy() override;

    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r);

    int numComponents() const { return components.size(); }
    UniaxialMaterial& component(int i) const { return components[i]; }
    // What the chain last gave component i and read back from it.
    double componentStrain(int i) const { return local[i].strain; }
    double componentStress(int i) const { return local[i].stress; }
    double componentFlexibility(int i) const { return local[i].flexibility; }
    int getPassLimit() const { return passLimit; }
    double getTolerance() const { return tolerance; }
    bool correcting() const { return correct; }
    // Passes made by the last setTrialStrain.
    int passesOfLastTrial() const { return lastPasses; }

    // 1/x, or +-1e12 for |x| <= 1e-12.
    static double invert(double x);

private:
    struct Chain {
        double strain = 0.0;
        double stress = 0.0;
        double tangent = 0.0;
    };
    struct Local {
        double strain = 0.0;
        double stress = 0.0;
        double flexibility = 0.0;
    };

    explicit SeriesMaterial(int tag);

    Chain trial, committed;
    int passLimit = 0;
    double tolerance = 0.0;
    bool correct = false;
    int lastPasses = 0;
    std::vector<Local> local;
    OwnedParts<UniaxialMaterial> components;
};

#endif
