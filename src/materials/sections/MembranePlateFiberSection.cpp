/*
 * Builds a shell section on five copies of one material, and copies, prints and records it.
 * placeFibres scales the rule's fixed points and weights by h/2, so it must follow a change of h
 * or of points, as it does at the end of the constructor and of record. The empty form has no
 * fibres until record has read them, while a copy starts again from the constructor.
 */
#include "materials/sections/MembranePlateFiberSection.h"

#include <cstdlib>
#include <iostream>
#include <string>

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
        // A null copy ends the program, so the code after this loop can count on five fibres.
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
    // With h = 0.2, fibre 1 lands at 0.1 * -0.65465367 = -0.065465367 with weight 0.05444444444.
    // Going by points.size() makes an empty section place nothing.
    for (int i = 0; i < points.size(); ++i) points.place(i, 0.5 * h * sg[i], 0.5 * h * wg[i]);
}

SectionForceDeformation* MembranePlateFiberSection::getCopy() {
    return new MembranePlateFiberSection(getTag(), h, *points.material(0));
}

void MembranePlateFiberSection::Print(std::ostream& s, int flag) {
    s << "MembranePlateFiberSection: \n ";
    s << "  Thickness h = " << h << "\n";
    // One material is printed for the whole section; an empty section skips it.
    if (points.size() > 0) points.material(0)->Print(s, flag);
}

// ---------------------------------------------------------------- restart record

// The fibres are read into new points, and a record refused or cut short
// changes nothing.
void MembranePlateFiberSection::record(RecordIO& r) {
    const bool out = r.sending();
    const std::string head = (out ? "WARNING MembranePlateFiberSection::sendSelf() - "
                                  : "WARNING MembranePlateFiberSection::receiveSelf() - ") +
                             std::to_string(getTag());
    // The loop below asks five points for their tags, which an empty section does not have.
    if (out && points.size() != fibreCount) {
        r.refuse((head + " has no fibres to send\n").c_str());
        return;
    }
    // The five class tags first, the five database tags after them.
    int tags[2 * fibreCount + 1] = {};
    if (out) {
        ID pair(2);
        // Fibre 2, for example, has its class tag in tags[2] and its database tag in tags[7];
        // tags[10] is the section's own.
        for (int i = 0; i < fibreCount; ++i) {
            part_records::enterTags(r.channel(), *points.material(i), pair, 0);
            tags[i] = pair(0);
            tags[fibreCount + i] = pair(1);
        }
        tags[2 * fibreCount] = getTag();
    }
    r.failingWith(head + (out ? " failed to send ID\n" : " failed to receive ID\n")).ints(tags);
    // Starts at h for a writer; a reader's value waits here until the fibres are read, so that h
    // and points change together.
    double thickness = h;
    // A reader names the record's tag from here on.
    const std::string named = out ? head
                                  : "WARNING MembranePlateFiberSection::receiveSelf() - " +
                                        std::to_string(tags[2 * fibreCount]);
    r.failingWith(named + (out ? " failed to send its thickness\n" : " failed to receive its thickness\n"))
        .doubles(Wrap::no, thickness);
    decltype(points) read;
    if (!out) read.resize(fibreCount);
    for (int i = 0; i < fibreCount && r.ok(); ++i) {
        const std::string notMade =
            "MembranePlateFiberSection::receiveSelf() - Broker could not create NDMaterial of class type " +
            std::to_string(tags[i]) + "\n";
        r.failingWith(out ? head + " failed to send its Material\n"
                          : "MembranePlateFiberSection::receiveSelf() - material " + std::to_string(i) +
                                ", failed to recv itself\n")
            .part(out ? points.slot(i) : read.slot(i), tags[i], tags[fibreCount + i],
                  [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewNDMaterial(classTag); },
                  notMade.c_str());
    }
    // Only a reader that has all five fibres goes on, and only now do the tag, h and points
    // change.
    if (out || !r.ok()) return;
    setTag(tags[2 * fibreCount]);
    h = thickness;
    points = std::move(read);
    placeFibres();
}
