/*
 * Supplies what a section answers when its own class does not override an optional operation, and
 * keeps a registry of sections by tag. The flexibilities come from virtual calls: the derived
 * class gives its order and tangent, and the inverse goes into a matrix held by the section. The
 * remaining defaults print to the error stream and return a failure code, a zero or an empty
 * result, so the run goes on after them. The registry functions work on one container and are
 * independent of the flexibility code.
 */
#include "materials/sections/SectionForceDeformation.h"

#include <iostream>

#include "materials/sections/SectionMatrixUtilities.h"
#include "numerics/MapOfTaggedObjects.h"

SectionForceDeformation::~SectionForceDeformation() = default;

// The trial state is not touched; the -1 is the only sign to the caller that the deformation was
// not taken.
int SectionForceDeformation::setTrialSectionDeformation(const Vector&) {
    std::cerr << "SectionForceDeformation::setTrialSectionDeformation(strain) - should not be called\n";
    return -1;
}

int SectionForceDeformation::setTrialSectionDeformation(const Vector&, const Vector&) {
    std::cerr << "SectionForceDeformation::setTrialSectionDeformationTemperature (strain, tData) - should not be "
                 "called\n";
    return -1;
}

// The temperature argument is ignored: after the message the caller gets the ordinary resultants
// of the current trial state.
const Vector& SectionForceDeformation::getTemperatureStress(const Vector&) {
    std::cerr << "SectionForceDeformation::getTemperatureStress(double *dataMixed) - should not be called\n";
    return getStressResultant();
}

// ---------------------------------------------------------------- flexibility

// The matrix is made at the first call, at the section's order; a singular
// tangent leaves whatever the general inverse leaves, without a message.
const Matrix& SectionForceDeformation::invertInto(const Matrix& tangent) {
    const int n = getOrder();
    // Later calls reuse this matrix without checking its size, so a section's order must not
    // change once a flexibility has been asked for.
    if (!flexibility) flexibility = std::make_unique<Matrix>(n, n);
    switch (n) {
    case 1:
        // A tangent of 4 gives 0.25. A zero tangent skips the division, and the entry keeps what
        // it held before the call.
        if (tangent(0, 0) != 0.0) (*flexibility)(0, 0) = 1.0 / tangent(0, 0);
        break;
    case 2: invert2by2Matrix(tangent, *flexibility); break;
    case 3: invert3by3Matrix(tangent, *flexibility); break;
    default: invertMatrix(n, tangent, *flexibility); break;
    }
    return *flexibility;
}

// The tangent may lie in storage shared by its class, but the inverse is written to this section's
// own matrix, so a later tangent call on another section does not disturb it.
const Matrix& SectionForceDeformation::getSectionFlexibility() { return invertInto(getSectionTangent()); }
const Matrix& SectionForceDeformation::getInitialFlexibility() { return invertInto(getInitialTangent()); }

// ---------------------------------------------------------------- optional queries

namespace {
// Zero is neutral for a caller that adds up increments: its total stays as it was.
double subclassResponsibility(const char* which) {
    std::cerr << "SectionForceDeformation::getSectionEnergyDensity_" << which << "_Incr -- subclass responsibility\n";
    return 0.0;
}

// The two-part message of a fibre query asked of a section without fibres.
void fibreQuery(const char* first, const char* what) {
    std::cerr << first << " Please use the Section which has " << what << ". e.g. FiberSectionGJ " << std::endl;
}
}  // namespace

double SectionForceDeformation::getSectionArea() {
    std::cerr << "SectionForceDeformation::getSectionArea -- subclass responsibility\n";
    return 0.0;
}
double SectionForceDeformation::getSectionEnergyDensity_SE_Incr() { return subclassResponsibility("SE"); }
double SectionForceDeformation::getSectionEnergyDensity_PF_Incr() { return subclassResponsibility("PF"); }
double SectionForceDeformation::getSectionEnergyDensity_PD_Incr() { return subclassResponsibility("PD"); }
double SectionForceDeformation::getSectionEnergyDensity_IW_Incr() { return subclassResponsibility("IW"); }

double SectionForceDeformation::getCrossSectionArea() {
    fibreQuery("\n ERROR!! SectionForceDeformation::getCrossSectionArea() - should not be called\n",
               "a cross-section-area");
    return 0.0;
}
int SectionForceDeformation::getNumFibers() {
    fibreQuery("\n ERROR!! SectionForceDeformation::getNumFibers() - should not be called \n ", "NumFibers");
    return 0;
}
int SectionForceDeformation::getNumOutput() {
    fibreQuery("\n ERROR!! SectionForceDeformation::getNumOutput() - should not be called \n ", "NumOutput");
    return 0;
}
std::vector<float> SectionForceDeformation::getFiberOutput() {
    fibreQuery("\n ERROR!! SectionForceDeformation::getFiberOutput() - should not be called \n ", "FiberOutput");
    // Empty agrees with the zero of getNumFibers, so a loop over either one does nothing.
    return {};
}
std::vector<float> SectionForceDeformation::getFibersLocation() {
    fibreQuery("\n ERROR!! SectionForceDeformation::getFibersLocation() - should not be called \n ",
               "FibersLocation");
    return {};
}
std::vector<float> SectionForceDeformation::getFibersCrossSectionArea() {
    fibreQuery("\n ERROR!! SectionForceDeformation::getFibersCrossSectionArea() - should not be called \n ",
               "FibersCrossSectionArea");
    return {};
}
const Vector& SectionForceDeformation::getSectionMomentOfInertia() {
    fibreQuery("\n ERROR!! SectionForceDeformation::getSectionMomentOfInertia() - should not be called \n ",
               "SectionMomentOfInertia");
    // The result is returned by reference and so needs storage that outlives the call; it is made
    // at the first query and then reused.
    if (!momentsOfInertia) momentsOfInertia = std::make_unique<Vector>(3);
    return *momentsOfInertia;
}

// ---------------------------------------------------------------- registry

namespace {
// The container is built at the first call, so it is ready even when a static initialiser
// elsewhere registers a section.
MapOfTaggedObjects& theSectionForceDeformationObjects() {
    static MapOfTaggedObjects objects;
    return objects;
}
}  // namespace

// After a true answer the section must be on the heap and have no other owner, because clearing
// the registry deletes it.
bool OPS_addSectionForceDeformation(SectionForceDeformation* section) {
    return theSectionForceDeformationObjects().addComponent(section);
}

// The registry still owns the section it returns; the pointer dangles once the registry is
// cleared.
SectionForceDeformation* OPS_getSectionForceDeformation(int tag) {
    TaggedObject* found = theSectionForceDeformationObjects().getComponentPtr(tag);
    if (found == nullptr) {
        std::cerr << "SectionForceDeformation *getSectionForceDeformation(int tag) - none found with tag: " << tag
                  << "\n";
        return nullptr;
    }
    // The cast is unchecked. It holds because the container is reachable only in this unit, and
    // sections are all that is ever added to it.
    return static_cast<SectionForceDeformation*>(found);
}

void OPS_clearAllSectionForceDeformation() { theSectionForceDeformationObjects().clearAll(true); }
