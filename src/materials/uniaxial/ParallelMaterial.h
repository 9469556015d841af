#ifndef VESK_MATERIALS_UNIAXIAL_PARALLELMATERIAL_H
#define VESK_MATERIALS_UNIAXIAL_PARALLELMATERIAL_H

#include <memory>

#include "domain/RecordIO.h"
#include "materials/OwnedParts.h"
#include "materials/uniaxial/UniaxialMaterial.h"

// Uniaxial materials side by side: every component sees the same strain and
// strain rate; stress, tangent, initial tangent and damping tangent are the
// sums of the components' (0 without components). A component that fails to
// commit or revert is reported and the others go on.
class ParallelMaterial : public Recorded<ParallelMaterial, UniaxialMaterial> {
public:
    static const int classTag;

    // Copies of materials[0] to materials[n - 1]; null, after a message,
    // when one gives no copy.
    static std::unique_ptr<ParallelMaterial> create(int tag, int n, UniaxialMaterial* const* materials);
    // The empty form for the object broker.
    ParallelMaterial();

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    double getStrain() override { return strain; }
    double getStrainRate() override { return strainRate; }
    double getStress() override;
    double getTangent() override;
    double getInitialTangent() override;
    double getDampTangent() override;

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    // Null when a component gives no copy.
    UniaxialMaterial* getCopy() override;

    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r);

    int numComponents() const { return components.size(); }
    UniaxialMaterial& component(int i) const { return components[i]; }

private:
    explicit ParallelMaterial(int tag);
    template <class Operation>
    double sum(Operation operation);
    template <class Operation>
    int eachWarning(Operation operation, const char* first, const char* second);

    double strain = 0.0;
    double strainRate = 0.0;
    OwnedParts<UniaxialMaterial> components;
};

#endif
