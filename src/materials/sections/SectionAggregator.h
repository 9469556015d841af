#ifndef VESK_MATERIALS_SECTIONS_SECTIONAGGREGATOR_H
#define VESK_MATERIALS_SECTIONS_SECTIONAGGREGATOR_H

#include <memory>

#include "domain/RecordIO.h"
#include "materials/OwnedParts.h"
#include "materials/sections/SectionForceDeformation.h"
#include "materials/uniaxial/UniaxialMaterial.h"

// A section extended by uncoupled resultants: an optional copy of a section,
// whose resultants come first in its own order, then one resultant per
// added uniaxial material, under the code given with it. The added
// resultants form a diagonal block of the tangent. Codes are not compared:
// one given twice stays twice.
//
// Each aggregator keeps its deformations, resultants, tangent and
// flexibility in fixed storage of its own (order up to 10), so that one
// aggregator may hold another; a returned reference stays valid until the
// next call on the same aggregator. A zero added tangent gives the
// flexibility 1e14, with a message.
class SectionAggregator : public Recorded<SectionAggregator, SectionForceDeformation> {
public:
    static const int classTag;
    static constexpr int maxOrder = 10;

    // A copy of section followed by copies of materials[0] to
    // materials[n - 1] with the resultant codes codes(0) to codes(n - 1).
    // Null, after a message, when a part gives no copy, the array or one of
    // its pointers is null, n is negative or the order exceeds 10.
    static std::unique_ptr<SectionAggregator> create(int tag, SectionForceDeformation& section, int n,
                                                     UniaxialMaterial* const* materials, const ID& codes);
    // The same without a section.
    static std::unique_ptr<SectionAggregator> create(int tag, int n, UniaxialMaterial* const* materials,
                                                     const ID& codes);
    // A section and one added material with its code.
    static std::unique_ptr<SectionAggregator> create(int tag, SectionForceDeformation& section,
                                                     UniaxialMaterial& material, int code);
    // The empty form for the object broker: no parts, order 0.
    SectionAggregator();
    ~SectionAggregator() override;

    int setTrialSectionDeformation(const Vector& deformation) override;
    const Vector& getSectionDeformation() override;
    const Vector& getStressResultant() override;
    const Matrix& getSectionTangent() override;
    const Matrix& getInitialTangent() override;
    const Matrix& getSectionFlexibility() override;
    const Matrix& getInitialFlexibility() override;

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    // Null when a part gives no copy.
    SectionForceDeformation* getCopy() override;
    const ID& getType() override;
    int getOrder() const override;

    // "axialStrain" 1, "curvatureZ" 2, "curvatureY" 3, else -1.
    int setVariable(const char* name) override;
    // The sum of the deformations under code 2 (1), 1 (2) or 4 (3).
    int getVariable(int id, double& value) override;

    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r);

    SectionForceDeformation* getSection() const { return section.get(); }
    // The section's and the added materials' answers together.
    MaterialYield yieldState() override {
        MaterialYield found = section ? section->yieldState() : MaterialYield::cannot;
        for (int i = 0; i < materials.size(); ++i) found |= materials[i].yieldState();
        return found;
    }
    int numMaterials() const { return materials.size(); }
    UniaxialMaterial& material(int i) const { return materials[i]; }

private:
    explicit SectionAggregator(int tag);
    // Copies the parts and sizes the buffers; false after the message of
    // the first failure.
    bool assemble(SectionForceDeformation* section, int n, UniaxialMaterial* const* given, const ID& codes);
    // The buffers over this aggregator's storage, for `order` resultants.
    void wrapStorage(int order);
    int sectionOrder() const { return section ? section->getOrder() : 0; }
    template <class Operation>
    int each(Operation operation);
    template <class SectionBlock, class Diagonal>
    const Matrix& fill(Matrix& target, SectionBlock sectionBlock, Diagonal diagonal);

    std::unique_ptr<SectionForceDeformation> section;
    OwnedParts<UniaxialMaterial> materials;
    ID matCodes;
    int secondDbTag = 0;

    // Deformations, resultants, tangent and flexibility, in that order;
    // the matrices column by column with the order as leading dimension.
    double storage[2 * maxOrder * (maxOrder + 1)] = {};
    Vector deformations, resultants, sectionPart;
    Matrix tangent, flexibility;
    ID codeList;
};

#endif
