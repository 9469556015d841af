#ifndef VESK_TRANSFORMATIONS_BEAMINTEGRATION_H
#define VESK_TRANSFORMATIONS_BEAMINTEGRATION_H

#include <iosfwd>

#include "numerics/MovableObject.h"
#include "numerics/TaggedObject.h"

class ElementalLoad;
class Matrix;

// Where a beam-column's sections sit along its length and how much each one
// counts: locations as the natural coordinate xi (0 at end I, 1 at end J),
// weights as shares of the length (the caller scales them by the length).
// A rule holds no state; an element keeps its own copy of the rule it is
// given. Restart records of rules are empty: the element records the rule's
// class tag and the object broker makes a new rule from it.
class BeamIntegration : public MovableObject {
public:
    explicit BeamIntegration(int classTag) : MovableObject(classTag) {}
    ~BeamIntegration() override = default;

    // Writes the locations (weights) of numSections sections into entries 0
    // to numSections - 1 of the caller's array. A count the rule does not
    // support leaves the array as it was. The length is not used.
    virtual void getSectionLocations(int numSections, double length, double* locations) = 0;
    virtual void getSectionWeights(int numSections, double length, double* weights) = 0;

    virtual void addElasticDeformations(ElementalLoad* load, double loadFactor, double length, double* deformations);
    virtual int addElasticFlexibility(double length, Matrix& flexibility);
    virtual double getTangentDriftI(double length, double lengthI, double q2, double q3, bool yNotZ = false);
    virtual double getTangentDriftJ(double length, double lengthJ, double q2, double q3, bool yNotZ = false);
    virtual BeamIntegration* getCopy() = 0;
    virtual void getLocationsDeriv(int numSections, double length, double dLdh, double* dptsdh);
    virtual void getWeightsDeriv(int numSections, double length, double dLdh, double* dwtsdh);
    virtual int addElasticFlexDeriv(double length, Matrix& dfedh, double dLdh);
    virtual void Print(std::ostream& s, int flag = 0) = 0;

    // The counts of sections the rule has tables for, smallest and largest.
    virtual int getMinSections() const = 0;
    virtual int getMaxSections() const = 0;
    // True for a supported count; otherwise the rule's message for it is
    // written to err and the answer is false. An element command asks before
    // it builds an element, so that an unsupported count is refused up front.
    bool acceptsSectionCount(int numSections, std::ostream& err) const;

protected:
    // The line acceptsSectionCount writes for an unsupported count.
    virtual void printUnsupportedCount(std::ostream& err, int numSections) const = 0;
};

// A tagged holder of a rule in the process-wide registry. No command,
// element or restart path uses the registry; it is part of the interface.
class BeamIntegrationRule : public TaggedObject {
public:
    explicit BeamIntegrationRule(int tag) : TaggedObject(tag) {}
    void Print(std::ostream& s, int flag = 0) override;
};

// Files the rule under its tag; false (and the container's message) when
// the tag is taken already.
bool OPS_addBeamIntegrationRule(BeamIntegrationRule* rule);
// The registered rule, or null after "BeamIntegrationRule - none found with tag: ".
BeamIntegrationRule* OPS_getBeamIntegrationRule(int tag);
// Deletes every registered rule and empties the registry.
void OPS_clearAllBeamIntegrationRule();

#endif
