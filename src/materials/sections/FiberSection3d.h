#ifndef VESK_MATERIALS_SECTIONS_FIBERSECTION3D_H
#define VESK_MATERIALS_SECTIONS_FIBERSECTION3D_H

#include <memory>
#include <vector>

#include "materials/sections/FibreKernel.h"
#include "materials/sections/SectionForceDeformation.h"
#include "materials/sections/SectionIntegration.h"

// The fibre section of a three-dimensional beam without torsion: axial
// force and the two moments, summed over uniaxial fibres exactly as in
// FiberSectionGJ, but keeping y with its own sign. Its tangent and resultant
// belong to the section itself (valid while it lives). It can take its
// fibre points from a section integration instead of its stored fibres. It
// answers none of the fibre queries and writes no restart record.
class FiberSection3d : public SectionForceDeformation {
public:
    static const int classTag;

    FiberSection3d(int tag, int numFibers, Fiber** fibers);
    // No fibres, room for capacity of them.
    FiberSection3d(int tag, int capacity);
    // numFibers materials at the points and weights of the integration.
    FiberSection3d(int tag, int numFibers, UniaxialMaterial** materials, SectionIntegration& integration);
    FiberSection3d();
    ~FiberSection3d() override;

    // Appends a fibre; the arrays double when full (from at least one).
    // -1, the count unchanged, when the fibre's material gives no copy.
    int addFiber(Fiber& fiber);
    int getFiberCapacity() const { return fibres.capacity(); }

    int setTrialSectionDeformation(const Vector& deformation) override;
    const Vector& getSectionDeformation() override { return e; }
    const Vector& getStressResultant() override;
    const Matrix& getSectionTangent() override;
    // Into storage shared by the class; the section's own sums stay.
    const Matrix& getInitialTangent() override;
    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    SectionForceDeformation* getCopy() override;
    const ID& getType() override;
    int getOrder() const override { return 3; }
    MaterialYield yieldState() override { return fibres.yieldState(); }

    void Print(std::ostream& s, int flag = 0) override;
    // The section has no record: sending fails with a message, so that a
    // restart file never holds a section that comes back empty.
    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;

private:
    // The points of the next sweep: the integration's, or the stored ones.
    fibres::Points points();
    template <fibres::Sweep S>
    int sweep(double e0, double e1, double e2);

    fibres::FibreSet<fibres::StoredY::AsGiven> fibres;
    fibres::Sums sums;
    Vector e{3};
    Vector resultant{3};
    Matrix tangent{3, 3};
    Matrix initialTangent{3, 3};
    std::unique_ptr<SectionIntegration> integration;
    // The integration's points, sized to the section.
    std::vector<double> yLocs, zLocs, weights;
};

#endif
