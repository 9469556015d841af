/*
 * Sums the response of uniaxial fibres into an axial force and two moments. A trial deformation
 * runs one sweep over the fibres, which leaves its totals in sums; the resultant and tangent
 * getters only copy those totals out, so they answer for the latest sweep. Both reverts sweep as
 * well, while a commit passes straight to the fibres. The points of a sweep come from the section
 * integration if there is one, otherwise from the stored fibres.
 */
#include "materials/sections/FiberSection3d.h"

#include <cstdlib>
#include <iostream>

#include "domain/ClassRegistry.h"

VESK_REGISTER(SectionForceDeformation, FiberSection3d, 10);

namespace {
// Ends the process, so the constructors that call it never leave a section with some of its fibres
// missing.
[[noreturn]] void noCopy() {
    std::cerr << "FiberSection3d::FiberSection3d -- failed to get copy of a Material\n";
    std::exit(-1);
}
}  // namespace

FiberSection3d::FiberSection3d(int tag, int numFibers, Fiber** given) : SectionForceDeformation(tag, classTag) {
    if (numFibers <= 0) return;
    fibres.reserve(numFibers);
    for (int i = 0; i < numFibers; ++i)
        if (!fibres.add(*given[i])) noCopy();
}

FiberSection3d::FiberSection3d(int tag, int capacity) : SectionForceDeformation(tag, classTag) {
    if (capacity > 0) fibres.reserve(capacity);
}

FiberSection3d::FiberSection3d(int tag, int numFibers, UniaxialMaterial** materials, SectionIntegration& rule)
    : SectionForceDeformation(tag, classTag), integration(rule.getCopy()) {
    if (!integration) {
        std::cerr << "Error: NDFiberSection3d::NDFiberSection3d: could not create copy of section integration object"
                  << "\n";
        std::exit(-1);
    }
    // A negative count is taken as 0. The three arrays get their full size before the integration
    // fills them, because it writes through bare pointers and cannot enlarge them.
    const int n = numFibers > 0 ? numFibers : 0;
    yLocs.assign(n, 0.0);
    zLocs.assign(n, 0.0);
    weights.assign(n, 0.0);
    integration->fillFiberLocations(n, yLocs.data(), zLocs.data());
    integration->fillFiberWeights(n, weights.data());
    // The stored triples hold the integration's points as they were made.
    fibres.reserve(n);
    for (int i = 0; i < n; ++i) {
        // A null material is treated like a failed copy. The unique_ptr owns the copy until the
        // fibre set takes it over.
        std::unique_ptr<UniaxialMaterial> copy(materials[i] != nullptr ? materials[i]->getCopy() : nullptr);
        if (!copy) noCopy();
        fibres.add(yLocs[i], zLocs[i], weights[i], std::move(copy));
    }
}

FiberSection3d::FiberSection3d() : SectionForceDeformation(0, classTag) {}

FiberSection3d::~FiberSection3d() = default;

int FiberSection3d::addFiber(Fiber& fiber) {
    // Room is made before the fibre is added: capacity 0 grows to 1, then 2, 4, 8. A failed add
    // can therefore leave a larger capacity with the same count.
    if (fibres.size() == fibres.capacity()) fibres.reserve(fibres.capacity() > 0 ? 2 * fibres.capacity() : 1);
    if (fibres.add(fiber)) return 0;
    std::cerr << "FiberSection3d::addFiber -- failed to get copy of a Material\n";
    return -1;
}

const ID& FiberSection3d::getType() { return fibres::sectionCodes<3>(); }

// With an integration the points are computed anew at each call, into the section's own arrays.
// The result points into those arrays, so they must not be resized while a sweep uses it.
fibres::Points FiberSection3d::points() {
    if (!integration) return fibres.points();
    const int n = fibres.size();
    integration->fillFiberLocations(n, yLocs.data(), zLocs.data());
    integration->fillFiberWeights(n, weights.data());
    return {yLocs.data(), zLocs.data(), weights.data(), 1};
}

template <fibres::Sweep S>
int FiberSection3d::sweep(double e0, double e1, double e2) {
    // Cleared first, so that the totals hold this sweep alone and not the one before.
    sums = {};
    return fibres.sweep<S>(points(), e0, e1, e2, sums);
}

int FiberSection3d::setTrialSectionDeformation(const Vector& deformation) {
    e = deformation;
    return sweep<fibres::Sweep::Trial>(e(0), e(1), e(2));
}

const Vector& FiberSection3d::getStressResultant() {
    resultant(0) = sums.s0;
    resultant(1) = sums.s1;
    resultant(2) = sums.s2;
    return resultant;
}

const Matrix& FiberSection3d::getSectionTangent() {
    fibres::fillBlock(tangent, sums);
    return tangent;
}

// Sweeps into local totals and a matrix separate from tangent, so asking for the initial stiffness
// between a trial and its getters does not disturb the trial's results.
const Matrix& FiberSection3d::getInitialTangent() {
    fibres::Sums initial;
    fibres.sweep<fibres::Sweep::Initial>(points(), 0.0, 0.0, 0.0, initial);
    fibres::fillBlock(initialTangent, initial);
    return initialTangent;
}

int FiberSection3d::commitState() { return fibres.commit(); }
// The deformation arguments are zeros because the state comes from the materials; the sweep also
// refreshes sums, so the getters need no new trial after a revert.
int FiberSection3d::revertToLastCommit() { return sweep<fibres::Sweep::Revert>(0.0, 0.0, 0.0); }
int FiberSection3d::revertToStart() { return sweep<fibres::Sweep::RevertToStart>(0.0, 0.0, 0.0); }

SectionForceDeformation* FiberSection3d::getCopy() {
    auto* copy = new FiberSection3d();
    copy->setTag(getTag());
    copy->fibres.reserve(fibres.size());
    if (!fibres.copyInto(copy->fibres)) {
        std::cerr << "FiberSection3d::getCopy -- failed to get copy of a Material\n";
        std::exit(-1);
    }
    copy->e = e;
    // The totals go along with the deformation, so the copy can give its resultants and tangent
    // before its first sweep.
    copy->sums = sums;
    if (integration) {
        copy->integration.reset(integration->getCopy());
        // The arrays are copied for their size too: points() writes into them without resizing.
        copy->yLocs = yLocs;
        copy->zLocs = zLocs;
        copy->weights = weights;
    }
    return copy;
}

void FiberSection3d::Print(std::ostream& out, int flag) {
    const int n = fibres.size();
    // Flag 2 gives bare rows without a heading, one per fibre: y, z, area, stress, strain.
    if (flag == 2) {
        for (int i = 0; i < n; ++i) {
            UniaxialMaterial* m = fibres.material(i);
            out << fibres.y(i) << " " << fibres.z(i) << " " << fibres.area(i) << " " << m->getStress() << " "
                << m->getStrain() << "\n";
        }
        return;
    }
    fibres.describe(out, "FiberSection3d", getTag(), fibres::sectionCodes<3>());
    if (flag == 1) fibres.describeFibres(out);
}

// Returns before using the channel, so no partial record is written.
int FiberSection3d::sendSelf(int, Channel&) {
    std::cerr << "FiberSection3d::sendSelf - the section has no restart record; it cannot be saved\n";
    return -1;
}

int FiberSection3d::receiveSelf(int, Channel&, FEM_ObjectBroker&) { return 0; }
