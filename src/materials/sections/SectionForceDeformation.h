#ifndef VESK_MATERIALS_SECTIONS_SECTIONFORCEDEFORMATION_H
#define VESK_MATERIALS_SECTIONS_SECTIONFORCEDEFORMATION_H

#include <memory>
#include <ostream>
#include <vector>

#include "domain/MaterialYield.h"
#include "materials/Material.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// The cross-section seen by a beam-column or shell integration point: the
// generalised deformations in, the stress resultants and the tangent out.
// Entry i of every vector, and row and column i of every matrix, belong to
// the resultant named by getType()(i):
namespace SectionCode {
constexpr int MZ = 1;  // moment about local z   (curvature about z)
constexpr int P = 2;   // axial force            (axial strain)
constexpr int VY = 3;  // shear along local y    (shear strain in y)
constexpr int MY = 4;  // moment about local y   (curvature about y)
constexpr int VZ = 5;  // shear along local z    (shear strain in z)
constexpr int T = 6;   // torsional moment       (rate of twist)
}  // namespace SectionCode

// Most sections return their resultants, tangents and codes by reference to
// storage shared by every section of the class: a reference is valid until
// the next call on any section of that class, so a caller that needs two
// results at once copies the first. A section keeps a trial and (where it
// has state) a committed state, driven like a uniaxial material: trial,
// read, then commitState, revertToLastCommit or revertToStart.
//
// The optional operations answer a neutral value after a message naming the
// class and the operation: the fibre queries belong to FiberSectionGJ, the
// energy increments to the sections that sum them.
class SectionForceDeformation : public Material {
public:
    SectionForceDeformation(int tag, int classTag) : Material(tag, classTag) {}
    ~SectionForceDeformation() override;

    virtual int setTrialSectionDeformation(const Vector& deformation);
    virtual const Vector& getSectionDeformation() = 0;
    virtual const Vector& getStressResultant() = 0;
    virtual const Matrix& getSectionTangent() = 0;
    virtual const Matrix& getInitialTangent() = 0;
    // The inverse of the tangent (of the initial tangent), in one matrix of
    // the section that both share: the second call overwrites the first.
    virtual const Matrix& getSectionFlexibility();
    virtual const Matrix& getInitialFlexibility();
    virtual double getRho() { return 0.0; }

    virtual int commitState() = 0;
    virtual int revertToLastCommit() = 0;
    virtual int revertToStart() = 0;
    // A new section with the same constants (and, per class, state), owned
    // by the caller.
    virtual SectionForceDeformation* getCopy() = 0;
    virtual const ID& getType() = 0;
    virtual int getOrder() const = 0;

    virtual int setTrialSectionDeformation(const Vector& deformation, const Vector& temperature);
    virtual const Vector& getTemperatureStress(const Vector& temperature);

    virtual double getSectionArea();
    virtual double getSectionEnergyDensity_SE_Incr();
    virtual double getSectionEnergyDensity_PF_Incr();
    virtual double getSectionEnergyDensity_PD_Incr();
    virtual double getSectionEnergyDensity_IW_Incr();

    // Fibre queries: total area, fibre count, 2 outputs per fibre (strain,
    // stress), locations (y, z per fibre), areas, and the moments of inertia
    // about the centroid (about z, about y, polar).
    virtual double getCrossSectionArea();
    virtual int getNumFibers();
    virtual int getNumOutput();
    virtual std::vector<float> getFiberOutput();
    virtual std::vector<float> getFibersLocation();
    virtual std::vector<float> getFibersCrossSectionArea();
    virtual const Vector& getSectionMomentOfInertia();

    // Whether this class answers getCrossSectionArea, the moments of
    // inertia and the energy-density increments (the base's versions only
    // print their message): an element asks before it relies on them.
    virtual bool givesCrossSectionArea() const { return false; }
    // Whether a point of the section is past its elastic range at its trial
    // state (a fibre section's fibres tell, an elastic section cannot
    // yield); a class that cannot tell says so.
    virtual MaterialYield yieldState() { return MaterialYield::unknown; }
    virtual bool givesMomentsOfInertia() const { return false; }
    virtual bool givesEnergyIncrements() const { return false; }

private:
    const Matrix& invertInto(const Matrix& tangent);

    std::unique_ptr<Matrix> flexibility;
    std::unique_ptr<Vector> momentsOfInertia;
};

// A process-wide registry of sections by tag, beside the Domain's store
// (model building does not use it). Adding a taken tag answers false after
// the container's message and leaves the new section with the caller.
bool OPS_addSectionForceDeformation(SectionForceDeformation* section);
SectionForceDeformation* OPS_getSectionForceDeformation(int tag);
// Empties the registry and deletes every section in it.
void OPS_clearAllSectionForceDeformation();

#endif
