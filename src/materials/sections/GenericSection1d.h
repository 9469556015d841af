#ifndef VESK_MATERIALS_SECTIONS_GENERICSECTION1D_H
#define VESK_MATERIALS_SECTIONS_GENERICSECTION1D_H

#include <memory>

#include "domain/RecordIO.h"
#include "materials/sections/SectionForceDeformation.h"
#include "materials/uniaxial/UniaxialMaterial.h"

// One uniaxial material as a section of order 1: the deformation is the
// material's strain, the resultant its stress, under the resultant code
// chosen when the section is made. Deformation, resultant, tangent (shared
// with the flexibility) and code list are storage of the section's own. A
// zero tangent gives the flexibility 1e12, without a message.
class GenericSection1d : public Recorded<GenericSection1d, SectionForceDeformation> {
public:
    static const int classTag;

    // The section of a copy of material; null, after a message, when the
    // material gives no copy.
    static std::unique_ptr<GenericSection1d> create(int tag, UniaxialMaterial& material, int code);
    // The empty form for the object broker.
    GenericSection1d();

    int setTrialSectionDeformation(const Vector& deformation) override;
    const Vector& getSectionDeformation() override;
    const Vector& getStressResultant() override;
    const Matrix& getSectionTangent() override;
    const Matrix& getInitialTangent() override;
    const Matrix& getSectionFlexibility() override;
    const Matrix& getInitialFlexibility() override;

    int commitState() override { return material->commitState(); }
    int revertToLastCommit() override { return material->revertToLastCommit(); }
    int revertToStart() override { return material->revertToStart(); }
    // Null when the material gives no copy.
    SectionForceDeformation* getCopy() override;
    const ID& getType() override;
    int getOrder() const override { return 1; }

    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r);

    UniaxialMaterial* getMaterial() const { return material.get(); }

private:
    GenericSection1d(int tag, std::unique_ptr<UniaxialMaterial> material, int code);
    const Matrix& holding(double value);

    std::unique_ptr<UniaxialMaterial> material;
    int code = 0;
    Vector deformation{1};
    Vector resultant{1};
    Matrix tangent{1, 1};
    ID type{1};
};

#endif
