/*
 * Answers a beam section's resultants, tangent, energies and fibre data by summing over a
 * FibreSet, with an elastic torsion that depends on the fourth deformation alone. A trial
 * deformation is kept in e and swept through the fibre materials, which leaves the axial and
 * bending sums in sums; the resultant and tangent getters lay those out and add the GJ term, so a
 * sweep has to come before them. A commit passes to the materials and fixes the twist from which
 * the next step's torsion energy is measured. One record routine both writes and reads the
 * section.
 */
#include "materials/sections/FiberSectionGJ.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/PartRecords.h"

VESK_REGISTER(SectionForceDeformation, FiberSectionGJ, 11);

namespace {
// The 3x3 block of the sums and GJ at (3,3); the coupling of row and
// column 3 with the others stays 0.
const Matrix& tangentOf(Matrix& m, const fibres::Sums& k, double GJ) {
    // Neither fillBlock nor the line after it writes the off-diagonal entries of row and column 3,
    // so m must come in with them already 0.
    fibres::fillBlock(m, k);
    m(3, 3) = GJ;
    return m;
}
}  // namespace

FiberSectionGJ::FiberSectionGJ(int tag, int numFibers, Fiber** given, double GJ)
    : Recorded(tag, classTag), GJ(GJ) {
    // With no fibres the array is never read, so it may be null; addFiber then fills the section.
    if (numFibers <= 0) return;
    fibres.reserve(numFibers);
    for (int i = 0; i < numFibers; ++i) {
        if (fibres.add(*given[i])) continue;
        std::cerr << "FiberSectionGJ::FiberSectionGJ -- failed to get copy of a Material\n";
        std::exit(-1);
    }
}

FiberSectionGJ::FiberSectionGJ() : Recorded(0, classTag) {}

FiberSectionGJ::~FiberSectionGJ() = default;

int FiberSectionGJ::addFiber(Fiber& fiber) {
    // FibreSet::add makes the material copy before it touches its arrays, so a refusal leaves
    // nothing half added. After a success sums still holds the last sweep's values until another
    // sweep runs.
    if (fibres.add(fiber)) return 0;
    std::cerr << "FiberSectionGJ::addFiber -- failed to get copy of a Material\n";
    return -1;
}

std::string FiberSectionGJ::outlyingFibre() const {
    struct Box {
        double area = 0.0;
        double lo[2] = {0.0, 0.0}, hi[2] = {0.0, 0.0};
        // Marks a box without points; without it the initial zeros would count as a point at the
        // origin and stretch the box to it.
        bool empty = true;
        void take(double y, double z) {
            const double p[2] = {y, z};
            for (int k = 0; k < 2; ++k) {
                lo[k] = empty ? p[k] : std::min(lo[k], p[k]);
                hi[k] = empty ? p[k] : std::max(hi[k], p[k]);
            }
            empty = false;
        }
        // Two opposite corners are enough to enclose the other box. The area is not added.
        void take(const Box& other) {
            if (other.empty) return;
            take(other.lo[0], other.lo[1]);
            take(other.hi[0], other.hi[1]);
        }
    };
    std::map<int, Box> boxes;
    for (int i = 0; i < fibres.size(); ++i) {
        // Each fibre owns its private material copy, so the tag, not the pointer, tells which
        // fibres share a material.
        Box& box = boxes[fibres.material(i)->getTag()];
        box.area += fibres.area(i);
        box.take(fibres.y(i), fibres.z(i));
    }
    if (boxes.size() < 2) return {};
    const double total = fibres.totalArea();
    for (const auto& [material, own] : boxes) {
        // Only a material with less than half the area is tested: 0.01 of 0.17 passes as 0.01 <
        // 0.16, while two materials of equal area are both skipped.
        if (!(own.area < total - own.area)) continue;
        Box others;
        for (const auto& [tag, box] : boxes)
            if (tag != material) others.take(box);
        const double size = std::max(others.hi[0] - others.lo[0], others.hi[1] - others.lo[1]);
        // When the other fibres all sit at one point the box has no size to measure a distance by.
        if (!(size > 0.0)) continue;
        for (int i = 0; i < fibres.size(); ++i) {
            if (fibres.material(i)->getTag() != material) continue;
            const double p[2] = {fibres.y(i), fibres.z(i)};
            double squared = 0.0;
            for (int k = 0; k < 2; ++k) {
                // The gap to the box along one axis, 0 within it. For a box from -0.2 to 0.2, a
                // fibre at 0.5 gives max(0, -0.7, 0.3) = 0.3.
                const double out = std::max({0.0, others.lo[k] - p[k], p[k] - others.hi[k]});
                squared += out * out;
            }
            const double distance = std::sqrt(squared);
            // With a box 0.4 m wide and high the limit is 0.8 m: a bar at y = 18, 17.8 m beyond an
            // edge at 0.2, is told, one at y = 0.9 is not.
            if (!(distance > 2.0 * size)) continue;
            std::ostringstream text;
            text << "fibre " << i + 1 << " (in the order added) of material # " << material << " at (y, z) = ("
                 << p[0] << ", " << p[1] << ") m lies " << distance << " m outside the box of the fibres of the "
                 << "section's other materials (y from " << others.lo[0] << " to " << others.hi[0] << " m, z from "
                 << others.lo[1] << " to " << others.hi[1] << " m), more than twice the box's size";
            return text.str();
        }
    }
    return {};
}

const ID& FiberSectionGJ::getType() { return fibres::sectionCodes<4>(); }

template <fibres::Sweep S>
int FiberSectionGJ::sweep(double e0, double e1, double e2) {
    // The fibre sweep adds into sums, so they must be cleared first or the previous state would be
    // counted again.
    sums = {};
    return fibres.sweep<S>(fibres.points(), e0, e1, e2, sums);
}

int FiberSectionGJ::setTrialSectionDeformation(const Vector& deformation) {
    e = deformation;
    // After a record without a twist, the first trial twist becomes the baseline, so the torsion
    // energy already present is not booked as a gain of the next commit.
    if (!twistKnown) {
        committedTwist = e(3);
        twistKnown = true;
    }
    return sweep<fibres::Sweep::Trial>(e(0), e(1), e(2));
}

const Vector& FiberSectionGJ::getStressResultant() {
    Vector& out = resultant;
    out(0) = sums.s0;
    out(1) = sums.s1;
    out(2) = sums.s2;
    out(3) = GJ * e(3);
    return out;
}

const Matrix& FiberSectionGJ::getSectionTangent() { return tangentOf(tangent, sums, GJ); }

const Matrix& FiberSectionGJ::getInitialTangent() {
    fibres::Sums initial;
    // An Initial sweep ignores the three strains and changes no material state. The local sums and
    // the separate matrix leave the results of the last trial as they are.
    fibres.sweep<fibres::Sweep::Initial>(fibres.points(), 0.0, 0.0, 0.0, initial);
    return tangentOf(initialTangent, initial, GJ);
}

int FiberSectionGJ::commitState() {
    // The elastic torsion's energy per unit length, 1/2 GJ e3^2, changes
    // by this over the committed step.
    if (!twistKnown) committedTwist = e(3), twistKnown = true;
    // With GJ = 100 and a twist going from 0.1 to 0.3 this is 50 * (0.09 - 0.01) = 4; untwisting
    // gives a negative step. It must be worked out before committedTwist is overwritten.
    torsionStep = 0.5 * GJ * (e(3) * e(3) - committedTwist * committedTwist);
    committedTwist = e(3);
    return fibres.commit();
}
// The zeros are not used: each material goes back by itself, and sums is rebuilt from the stress
// and tangent it then answers.
int FiberSectionGJ::revertToLastCommit() { return sweep<fibres::Sweep::Revert>(0.0, 0.0, 0.0); }
// The unloaded section: its deformation too, whose twist gives the torque
// (left as it was, the first step after it met the torque of the state
// before).
int FiberSectionGJ::revertToStart() {
    e.Zero();
    committedTwist = torsionStep = 0.0;
    // Zero is a real baseline here, so the next trial must not replace it with its own twist.
    twistKnown = true;
    return sweep<fibres::Sweep::RevertToStart>(0.0, 0.0, 0.0);
}

SectionForceDeformation* FiberSectionGJ::getCopy() {
    auto* copy = new FiberSectionGJ();
    copy->setTag(getTag());
    if (!fibres.copyInto(copy->fibres)) {
        std::cerr << "FiberSectionGJ::getCopy -- failed to get copy of a Material\n";
        std::exit(-1);
    }
    // With e and sums carried over, the copy can answer its resultants and tangent before it has
    // had a trial of its own.
    copy->e = e;
    copy->sums = sums;
    copy->GJ = GJ;
    copy->committedTwist = committedTwist;
    copy->twistKnown = twistKnown;
    return copy;
}

// ---------------------------------------------------------------- areas and energies

double FiberSectionGJ::getSectionArea() {
    energyArea = 0.0;
    for (int i = 0; i < fibres.size(); ++i) energyArea += fibres.area(i);
    return energyArea;
}

// A fibre of a material that counts no energies makes the section's
// energies unknown (NaN), as the truss's on such a material: summed as 0,
// the section told its torsion's energy alone, the bending's left out.
template <class Increment>
double FiberSectionGJ::energyDensity(double& kept, Increment increment) {
    // Increments 4 and 8 on areas 1 and 3 give (4 + 24) / 4 = 7. The result also stays in kept,
    // the caller's member.
    const double area = getSectionArea();
    double sum = 0.0;
    for (int i = 0; i < fibres.size(); ++i) {
        UniaxialMaterial& material = *fibres.material(i);
        if (!material.countsFiberEnergy()) {
            kept = std::numeric_limits<double>::quiet_NaN();
            return kept;
        }
        sum += increment(material) * fibres.area(i);
    }
    kept = area != 0.0 ? sum / area : 0.0;
    return kept;
}

double FiberSectionGJ::torsionDensity() {
    const double area = getSectionArea();
    // torsionStep is per unit length; dividing by the area makes it per unit volume like the
    // fibres' mean, so the two can be added.
    return area != 0.0 ? torsionStep / area : 0.0;
}

// The fibres' strain energy and the elastic torsion's, both stored.
double FiberSectionGJ::getSectionEnergyDensity_SE_Incr() {
    // This call overwrites SE, so asking twice does not add the torsion twice. A NaN from the
    // fibres survives the addition.
    energyDensity(SE, [](UniaxialMaterial& m) { return m.getFiberEnergyDensity_SE_Incr(); });
    return SE += torsionDensity();
}
double FiberSectionGJ::getSectionEnergyDensity_PF_Incr() {
    return energyDensity(PF, [](UniaxialMaterial& m) { return m.getFiberEnergyDensity_PF_Incr(); });
}
double FiberSectionGJ::getSectionEnergyDensity_PD_Incr() {
    return energyDensity(PD, [](UniaxialMaterial& m) { return m.getFiberEnergyDensity_PD_Incr(); });
}
double FiberSectionGJ::getSectionEnergyDensity_IW_Incr() {
    energyDensity(IW, [](UniaxialMaterial& m) { return m.getFiberEnergyDensity_IW_Incr(); });
    return IW += torsionDensity();
}

// ---------------------------------------------------------------- fibre queries

std::vector<float> FiberSectionGJ::getFiberOutput() {
    std::vector<float> out(2 * static_cast<std::size_t>(fibres.size()), 0.0f);
    for (int i = 0; i < fibres.size(); ++i) {
        UniaxialMaterial* m = fibres.material(i);
        if (m == nullptr) {
            std::cerr << "FiberSectionGJ::getOutput -- failed to getOutput. UniaxialMaterial # " << i
                      << " is deleted or not allocated! \n";
            // The entries from this fibre on keep their initial 0.
            break;
        }
        out[2 * i] = static_cast<float>(m->getStrain());
        out[2 * i + 1] = static_cast<float>(m->getStress());
    }
    return out;
}

std::vector<float> FiberSectionGJ::getFibersLocation() {
    std::vector<float> out(2 * static_cast<std::size_t>(fibres.size()));
    for (int i = 0; i < fibres.size(); ++i) {
        out[2 * i] = static_cast<float>(fibres.y(i));
        out[2 * i + 1] = static_cast<float>(fibres.z(i));
    }
    return out;
}

std::vector<float> FiberSectionGJ::getFibersCrossSectionArea() {
    std::vector<float> out(fibres.size());
    for (int i = 0; i < fibres.size(); ++i) out[i] = static_cast<float>(fibres.area(i));
    return out;
}

const Vector& FiberSectionGJ::getSectionMomentOfInertia() {
    inertia.Zero();
    for (int i = 0; i < fibres.size(); ++i) {
        // The offsets are from the centroid, and squaring removes the stored sign. Two fibres of
        // area 0.01 at y = 0.2 and -0.2, both at z = 0, give 2 * 0.04 * 0.01 = 0.0008, 0 and their
        // sum 0.0008.
        const double du = fibres.du(fibres.storedP(i));
        const double dz = fibres.z(i) - fibres.centreZ();
        const double A = fibres.area(i);
        inertia(0) += du * du * A;
        inertia(1) += dz * dz * A;
        inertia(2) += (du * du + dz * dz) * A;
    }
    return inertia;
}

void FiberSectionGJ::Print(std::ostream& out, int flag) {
    fibres.describe(out, "FiberSectionGJ", getTag(), fibres::sectionCodes<4>());
    out << "\tTorsional Stiffness: " << GJ << "\n";
    if (flag == 1) fibres.describeFibres(out);
}

// ---------------------------------------------------------------- restart record

// A Vector (tag, n, GJ, 0, the committed rate of twist); when n > 0 an ID of
// the fibres' (class tag, database tag), a Vector of their (-y, z, area)
// triples, wrapping the section's storage, and every fibre material's
// record. The fibres are read into a new set, and a record refused or cut
// short changes nothing. Files written before the section kept its
// committed twist end the first Vector at the 0: the section takes the
// first twist it is given (the restored model's) for it.
void FiberSectionGJ::record(RecordIO& r) {
    const bool out = r.sending();
    // Sending reads these locals and receiving overwrites them; the members take the values only
    // at the end, once the whole record has been read.
    int tag = getTag();
    double count = fibres.size(), torsion = GJ, twist = committedTwist;
    // The older layout has four doubles, the present one five, so the size must be known before
    // the Vector is read.
    const bool older = !out && r.ok() && r.channel().nextVectorSize() == 4;
    r.failingWith(out ? "FiberSectionGJ::sendSelf - failed to send ID data\n"
                      : "FiberSectionGJ::receiveSelf - failed to receive ID data\n");
    auto zero = RecordIO::computed([] { return 0.0; }, [](double) {});
    if (older)
        r.doubles(Wrap::no, tag, count, torsion, zero);
    else
        r.doubles(Wrap::no, tag, count, torsion, zero, twist);
    if (!r.ok()) return;
    // Checked before the cast to int and before storage is made for the fibres. Written as a
    // negation, the test also refuses a NaN count.
    if (!out && (!(count >= 0.0 && count <= 1e9) || !r.channel().canHoldDoubles(3, static_cast<std::int64_t>(count)))) {
        std::ostringstream why;
        why << "FiberSectionGJ::receiveSelf - the record's fibre count " << count << " does not fit the file\n";
        r.refuse(why.str().c_str());
        return;
    }
    const int n = static_cast<int>(count);
    decltype(fibres) read;
    if (n > 0) {
        // (sic: the reader has always said "send")
        const char* noData = out ? "FiberSectionGJ::sendSelf - failed to send material data\n"
                                 : "FiberSectionGJ::receiveSelf - failed to send material data\n";
        ID table(2 * n);
        if (out)
            for (int i = 0; i < n; ++i) part_records::enterTags(r.channel(), *fibres.material(i), table, 2 * i);
        r.failingWith(out ? "FiberSectionGJ::sendSelf- failed to send material data\n" : noData).id(table);
        if (!r.ok()) return;
        // The material loop reads the table up to index 2n - 1, so another size cannot be
        // accepted.
        if (table.size() != 2 * n) {
            r.refuse(noData);
            return;
        }
        auto& set = out ? fibres : read;
        // Makes room for the 3n doubles that are read straight into the set's storage, and an
        // empty slot for each material.
        if (!out) read.resize(n);
        r.failingWith(noData).doubles(Wrap::yes, RecordIO::span(set.rawData(), 3 * n));
        // A fibre material says itself what failed.
        r.failingWith("");
        for (int i = 0; i < n && r.ok(); ++i)
            r.part(set.slot(i), table(2 * i), table(2 * i + 1),
                   [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewUniaxialMaterial(classTag); },
                   "FiberSectionGJ::receiveSelf -- failed to allocate double array for material data\n");
    }
    // Up to here a read has changed only locals and the new set; the assignments below have no
    // failure path, so the section changes as a whole or not at all.
    if (out || !r.ok()) return;
    setTag(tag);
    GJ = torsion;
    committedTwist = older ? 0.0 : twist;
    twistKnown = !older;
    torsionStep = 0.0;
    // The triples went in through rawData, past the running moments, so the centroid and total
    // area have to be summed before the set is used.
    read.recentre();
    fibres = std::move(read);
}
