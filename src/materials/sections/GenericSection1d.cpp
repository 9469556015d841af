/*
 * Presents one owned uniaxial material through the section interface: a trial deformation goes
 * down as the material's strain, and each query asks the material afresh and places the number in
 * a one-entry member that is returned by reference. create copies the given material, getCopy goes
 * through create again, and record writes the section or rebuilds it. A default-constructed
 * section has no material until record has read one, and the methods that use the material need it
 * set.
 */
#include "materials/sections/GenericSection1d.h"

#include <iostream>

#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/PartRecords.h"

VESK_REGISTER(SectionForceDeformation, GenericSection1d, 5);

// The tangent and both flexibilities are answered in the one matrix.
const Matrix& GenericSection1d::holding(double value) {
    // A later call for any of the four matrices overwrites the value behind a reference handed out
    // earlier, so a caller that needs tangent and flexibility together has to copy the first.
    tangent(0, 0) = value;
    return tangent;
}

GenericSection1d::GenericSection1d(int tag, std::unique_ptr<UniaxialMaterial> material, int code)
    : Recorded(tag, classTag), material(std::move(material)), code(code) {}

GenericSection1d::GenericSection1d() : Recorded(0, classTag) {}

std::unique_ptr<GenericSection1d> GenericSection1d::create(int tag, UniaxialMaterial& material, int code) {
    std::unique_ptr<UniaxialMaterial> copy(material.getCopy());
    if (!copy) {
        std::cerr << "GenericSection1d::GenericSection1d  -- failed to get copy of material model\n";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<GenericSection1d>(new GenericSection1d(tag, std::move(copy), code));
}

int GenericSection1d::setTrialSectionDeformation(const Vector& deformation) {
    return material->setTrialStrain(deformation(0), 0.0);
}

const Vector& GenericSection1d::getSectionDeformation() {
    deformation(0) = material->getStrain();
    return deformation;
}

const Vector& GenericSection1d::getStressResultant() {
    resultant(0) = material->getStress();
    return resultant;
}

const Matrix& GenericSection1d::getSectionTangent() { return holding(material->getTangent()); }
const Matrix& GenericSection1d::getInitialTangent() { return holding(material->getInitialTangent()); }

const Matrix& GenericSection1d::getSectionFlexibility() {
    // The test keeps 1.0 / 0.0 from putting an infinity into the matrix; a tangent of 200 gives
    // 0.005.
    const double t = material->getTangent();
    return holding(t != 0.0 ? 1.0 / t : 1.0e12);
}

const Matrix& GenericSection1d::getInitialFlexibility() { return holding(1.0 / material->getInitialTangent()); }

// release() hands the new section to the caller, who must delete it.
SectionForceDeformation* GenericSection1d::getCopy() { return create(getTag(), *material, code).release(); }

const ID& GenericSection1d::getType() {
    type(0) = code;
    return type;
}

void GenericSection1d::Print(std::ostream& out, int) {
    out << "GenericSection1d (Uniaxial), tag: " << getTag() << "\n";
    out << "\tResponse code: " << code << "\n";
    out << "\tUniaxialMaterial: " << material->getTag() << "\n";
}

// ---------------------------------------------------------------- restart record
// ID (tag, code, material class tag, material database tag), then the
// material's record.

// An ID (tag, code, class and database tag of the material), then the
// material's record, read into a new copy: a record refused or cut short
// changes nothing.
void GenericSection1d::record(RecordIO& r) {
    const bool out = r.sending();
    int tag = getTag(), theCode = code, materialClass = 0, materialDb = 0;
    // Only a writer has a material to take these numbers from; a reader keeps the zeros until ints
    // has run.
    if (out) {
        ID tags(2);
        part_records::enterTags(r.channel(), *material, tags, 0);
        materialClass = tags(0);
        materialDb = tags(1);
    }
    r.failingWith(out ? "GenericSection1d::sendSelf -- could not send ID\n"
                      : "GenericSection1d::receiveSelf -- could not receive ID\n")
        .ints(tag, theCode, materialClass, materialDb);
    std::unique_ptr<UniaxialMaterial> read;
    r.failingWith(out ? "GenericSection1d::sendSelf -- could not send UniaxialMaterial\n"
                      : "GenericSection1d::receiveSelf -- could not receive UniaxialMaterial\n")
        .part(out ? material : read, materialClass, materialDb,
              [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewUniaxialMaterial(classTag); },
              "GenericSection1d::receiveSelf -- could not get a UniaxialMaterial\n");
    // A writer is done here; a reader goes on only once the material's record has succeeded too,
    // which keeps the three assignments together.
    if (out || !r.ok()) return;
    setTag(tag);
    code = theCode;
    material = std::move(read);
}
