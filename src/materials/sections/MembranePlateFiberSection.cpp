#include "materials/sections/MembranePlateFiberSection.h"

#include <cstdlib>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/PartRecords.h"

VESK_REGISTER(SectionForceDeformation, MembranePlateFiberSection, 15);

MembranePlateFiberSection::MembranePlateFiberSection(int tag, double thickness, NDMaterial& material)
    : ThroughThicknessSection(tag, classTag) {
    h = thickness;
    points.resize(fibreCount);
    for (int i = 0; i < fibreCount; ++i) {
        points.slot(i).reset(material.getCopy("PlateFiber"));
        if (!points.slot(i)) {
            std::cerr << "MembranePlateFiberSection::ERROR: Could Not return a PlateFiber Material: "
                      << material.getTag() << "\n";
            std::exit(-1);
        }
    }
    placeFibres();
}

MembranePlateFiberSection::MembranePlateFiberSection() : ThroughThicknessSection(0, classTag) {}

MembranePlateFiberSection::~MembranePlateFiberSection() = default;

void MembranePlateFiberSection::placeFibres() {
    for (int i = 0; i < points.size(); ++i) points.place(i, 0.5 * h * sg[i], 0.5 * h * wg[i]);
}

SectionForceDeformation* MembranePlateFiberSection::getCopy() {
    return new MembranePlateFiberSection(getTag(), h, *points.material(0));
}

void MembranePlateFiberSection::Print(std::ostream& s, int flag) {
    s << "MembranePlateFiberSection: \n ";
    s << "  Thickness h = " << h << "\n";
    if (points.size() > 0) points.material(0)->Print(s, flag);
}

// ---------------------------------------------------------------- restart record

int MembranePlateFiberSection::sendSelf(int commitTag, Channel& channel) {
    ID idData(11);
    ID pair(2);
    Vector thickness(1);
    if (points.size() != fibreCount) {
        std::cerr << "WARNING MembranePlateFiberSection::sendSelf() - " << getTag() << " has no fibres to send\n";
        return -1;
    }
    // The five class tags first, the five database tags after them.
    for (int i = 0; i < fibreCount; ++i) {
        part_records::enterTags(channel, *points.material(i), pair, 0);
        idData(i) = pair(0);
        idData(5 + i) = pair(1);
    }
    idData(10) = getTag();
    int result = channel.sendID(getDbTag(), commitTag, idData);
    if (result < 0) {
        std::cerr << "WARNING MembranePlateFiberSection::sendSelf() - " << getTag() << " failed to send ID\n";
        return result;
    }
    thickness(0) = h;
    result += channel.sendVector(getDbTag(), commitTag, thickness);
    if (result < 0) {
        std::cerr << "WARNING MembranePlateFiberSection::sendSelf() - " << getTag()
                  << " failed to send its thickness\n";
        return result;
    }
    for (int i = 0; i < fibreCount; ++i) {
        result += points.material(i)->sendSelf(commitTag, channel);
        if (result < 0) {
            std::cerr << "WARNING MembranePlateFiberSection::sendSelf() - " << getTag()
                      << " failed to send its Material\n";
            return result;
        }
    }
    return result;
}

// A fibre class the broker cannot make fails the read (-1) instead of
// ending the program; the section is then left without fibres.
int MembranePlateFiberSection::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    ID idData(11);
    Vector thickness(1);
    int result = channel.receiveID(getDbTag(), commitTag, idData);
    if (result < 0 || idData.size() != 11) {
        std::cerr << "WARNING MembranePlateFiberSection::receiveSelf() - " << getTag() << " failed to receive ID\n";
        return result < 0 ? result : -1;
    }
    setTag(idData(10));
    result += channel.receiveVector(getDbTag(), commitTag, thickness);
    if (result < 0) {
        std::cerr << "WARNING MembranePlateFiberSection::receiveSelf() - " << getTag()
                  << " failed to receive its thickness\n";
        return result;
    }
    h = thickness(0);
    if (points.size() != fibreCount) points.resize(fibreCount);
    for (int i = 0; i < fibreCount; ++i) {
        int read = 0;
        const auto made = part_records::readPart(points.slot(i), idData(i), idData(5 + i), commitTag, channel,
                                                 broker, [&broker](int tag) { return broker.getNewNDMaterial(tag); },
                                                 read);
        if (made == part_records::PartRead::NotMade) {
            std::cerr << "MembranePlateFiberSection::receiveSelf() - Broker could not create NDMaterial of class type "
                      << idData(i) << "\n";
            points.resize(0);
            return -1;
        }
        result += read;
        if (result < 0) {
            std::cerr << "MembranePlateFiberSection::receiveSelf() - material " << i << ", failed to recv itself\n";
            points.resize(0);
            return result;
        }
    }
    placeFibres();
    return result;
}
