#include "materials/sections/FiberSectionGJ.h"

#include <cstdlib>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/PartRecords.h"

VESK_REGISTER(SectionForceDeformation, FiberSectionGJ, 11);

namespace {
// The 3x3 block of the sums and GJ at (3,3); the coupling of row and
// column 3 with the others stays 0.
const Matrix& tangentOf(Matrix& m, const fibres::Sums& k, double GJ) {
    fibres::fillBlock(m, k);
    m(3, 3) = GJ;
    return m;
}
}  // namespace

FiberSectionGJ::FiberSectionGJ(int tag, int numFibers, Fiber** given, double GJ)
    : SectionForceDeformation(tag, classTag), GJ(GJ) {
    if (numFibers <= 0) return;
    fibres.reserve(numFibers);
    for (int i = 0; i < numFibers; ++i) {
        if (fibres.add(*given[i])) continue;
        std::cerr << "FiberSectionGJ::FiberSectionGJ -- failed to get copy of a Material\n";
        std::exit(-1);
    }
}

FiberSectionGJ::FiberSectionGJ() : SectionForceDeformation(0, classTag) {}

FiberSectionGJ::~FiberSectionGJ() = default;

int FiberSectionGJ::addFiber(Fiber& fiber) {
    if (fibres.add(fiber)) return 0;
    std::cerr << "FiberSectionGJ::addFiber -- failed to get copy of a Material\n";
    return -1;
}

const ID& FiberSectionGJ::getType() { return fibres::sectionCodes<4>(); }

template <fibres::Sweep S>
int FiberSectionGJ::sweep(double e0, double e1, double e2) {
    sums = {};
    return fibres.sweep<S>(fibres.points(), e0, e1, e2, sums);
}

int FiberSectionGJ::setTrialSectionDeformation(const Vector& deformation) {
    e = deformation;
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
    fibres.sweep<fibres::Sweep::Initial>(fibres.points(), 0.0, 0.0, 0.0, initial);
    return tangentOf(initialTangent, initial, GJ);
}

int FiberSectionGJ::commitState() { return fibres.commit(); }
int FiberSectionGJ::revertToLastCommit() { return sweep<fibres::Sweep::Revert>(0.0, 0.0, 0.0); }
int FiberSectionGJ::revertToStart() { return sweep<fibres::Sweep::RevertToStart>(0.0, 0.0, 0.0); }

SectionForceDeformation* FiberSectionGJ::getCopy() {
    auto* copy = new FiberSectionGJ();
    copy->setTag(getTag());
    if (!fibres.copyInto(copy->fibres)) {
        std::cerr << "FiberSectionGJ::getCopy -- failed to get copy of a Material\n";
        std::exit(-1);
    }
    copy->e = e;
    copy->sums = sums;
    copy->GJ = GJ;
    return copy;
}

// ---------------------------------------------------------------- areas and energies

double FiberSectionGJ::getSectionArea() {
    energyArea = 0.0;
    for (int i = 0; i < fibres.size(); ++i) energyArea += fibres.area(i);
    return energyArea;
}

template <class Increment>
double FiberSectionGJ::energyDensity(double& kept, Increment increment) {
    const double area = getSectionArea();
    double sum = 0.0;
    for (int i = 0; i < fibres.size(); ++i) sum += increment(*fibres.material(i)) * fibres.area(i);
    kept = area != 0.0 ? sum / area : 0.0;
    return kept;
}

double FiberSectionGJ::getSectionEnergyDensity_SE_Incr() {
    return energyDensity(SE, [](UniaxialMaterial& m) { return m.getFiberEnergyDensity_SE_Incr(); });
}
double FiberSectionGJ::getSectionEnergyDensity_PF_Incr() {
    return energyDensity(PF, [](UniaxialMaterial& m) { return m.getFiberEnergyDensity_PF_Incr(); });
}
double FiberSectionGJ::getSectionEnergyDensity_PD_Incr() {
    return energyDensity(PD, [](UniaxialMaterial& m) { return m.getFiberEnergyDensity_PD_Incr(); });
}
double FiberSectionGJ::getSectionEnergyDensity_IW_Incr() {
    return energyDensity(IW, [](UniaxialMaterial& m) { return m.getFiberEnergyDensity_IW_Incr(); });
}

// ---------------------------------------------------------------- fibre queries

std::vector<float> FiberSectionGJ::getFiberOutput() {
    std::vector<float> out(2 * static_cast<std::size_t>(fibres.size()), 0.0f);
    for (int i = 0; i < fibres.size(); ++i) {
        UniaxialMaterial* m = fibres.material(i);
        if (m == nullptr) {
            std::cerr << "FiberSectionGJ::getOutput -- failed to getOutput. UniaxialMaterial # " << i
                      << " is deleted or not allocated! \n";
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
// Vector of 4: tag, fibre count n, GJ, 0; when n > 0 an ID of (class tag,
// database tag) per material, a Vector of the 3n triples (-y, z, area), then
// every material's record in fibre order.

int FiberSectionGJ::sendSelf(int commitTag, Channel& channel) {
    Vector data(4);
    const int n = fibres.size();
    data(0) = getTag();
    data(1) = n;
    data(2) = GJ;
    data(3) = 0.0;
    int result = channel.sendVector(getDbTag(), commitTag, data);
    if (result < 0) {
        std::cerr << "FiberSectionGJ::sendSelf - failed to send ID data\n";
        return result;
    }
    if (n == 0) return result;

    ID table(2 * n);
    for (int i = 0; i < n; ++i) part_records::enterTags(channel, *fibres.material(i), table, 2 * i);
    result += channel.sendID(getDbTag(), commitTag, table);
    if (result < 0) {
        std::cerr << "FiberSectionGJ::sendSelf- failed to send material data\n";
        return result;
    }
    Vector triples(fibres.rawData(), 3 * n);
    result += channel.sendVector(getDbTag(), commitTag, triples);
    if (result < 0) {
        std::cerr << "FiberSectionGJ::sendSelf - failed to send material data\n";
        return result;
    }
    for (int i = 0; i < n; ++i) fibres.material(i)->sendSelf(commitTag, channel);
    return result;
}

// A record whose fibre count the rest of the file cannot hold, or whose
// table does not match it, is refused before anything is allocated; a
// material class the broker cannot make fails the read (-1) instead of
// ending the program.
int FiberSectionGJ::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    Vector data(4);
    int result = channel.receiveVector(getDbTag(), commitTag, data);
    if (result < 0) {
        std::cerr << "FiberSectionGJ::receiveSelf - failed to receive ID data\n";
        return result;
    }
    setTag(static_cast<int>(data(0)));
    GJ = data(2);
    const double count = data(1);
    if (!(count >= 0.0 && count <= 1e9) || !channel.canHoldDoubles(3, static_cast<std::int64_t>(count))) {
        std::cerr << "FiberSectionGJ::receiveSelf - the record's fibre count " << count
                  << " does not fit the file\n";
        return -1;
    }
    const int m = static_cast<int>(count);
    if (m == 0) {
        fibres.resize(0);
        fibres.recentre();
        return result;
    }

    ID table(2 * m);
    result += channel.receiveID(getDbTag(), commitTag, table);
    if (result < 0 || table.size() != 2 * m) {
        std::cerr << "FiberSectionGJ::receiveSelf - failed to send material data\n";
        return result < 0 ? result : -1;
    }

    // Materials of the record's classes stay where the section has them.
    std::vector<std::unique_ptr<UniaxialMaterial>> kept;
    if (fibres.size() == m) {
        kept.resize(m);
        for (int i = 0; i < m; ++i) kept[i] = std::move(fibres.slot(i));
    }
    fibres.resize(m);
    for (int i = 0; i < static_cast<int>(kept.size()); ++i) fibres.slot(i) = std::move(kept[i]);

    // A record that stops part-way leaves no fibre without its material.
    auto stop = [this](int code) {
        fibres.resize(0);
        fibres.recentre();
        return code;
    };
    Vector triples(fibres.rawData(), 3 * m);
    result += channel.receiveVector(getDbTag(), commitTag, triples);
    if (result < 0) {
        std::cerr << "FiberSectionGJ::receiveSelf - failed to send material data\n";
        return stop(result);
    }
    for (int i = 0; i < m; ++i) {
        int read = 0;
        const auto made = part_records::readPart(fibres.slot(i), table(2 * i), table(2 * i + 1), commitTag, channel,
                                                 broker,
                                                 [&broker](int tag) { return broker.getNewUniaxialMaterial(tag); },
                                                 read);
        if (made == part_records::PartRead::NotMade) {
            std::cerr << "FiberSectionGJ::receiveSelf -- failed to allocate double array for material data\n";
            return stop(-1);
        }
        result += read;
    }
    fibres.recentre();
    return result;
}
