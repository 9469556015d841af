#include "materials/sections/GenericSection1d.h"

#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/PartRecords.h"

VESK_REGISTER(SectionForceDeformation, GenericSection1d, 5);

// The tangent and both flexibilities are answered in the one matrix.
const Matrix& GenericSection1d::holding(double value) {
    tangent(0, 0) = value;
    return tangent;
}

GenericSection1d::GenericSection1d(int tag, std::unique_ptr<UniaxialMaterial> material, int code)
    : SectionForceDeformation(tag, classTag), material(std::move(material)), code(code) {}

GenericSection1d::GenericSection1d() : SectionForceDeformation(0, classTag) {}

std::unique_ptr<GenericSection1d> GenericSection1d::create(int tag, UniaxialMaterial& material, int code) {
    std::unique_ptr<UniaxialMaterial> copy(material.getCopy());
    if (!copy) {
        std::cerr << "GenericSection1d::GenericSection1d  -- failed to get copy of material model\n";
        return nullptr;
    }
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
    const double t = material->getTangent();
    return holding(t != 0.0 ? 1.0 / t : 1.0e12);
}

const Matrix& GenericSection1d::getInitialFlexibility() { return holding(1.0 / material->getInitialTangent()); }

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

int GenericSection1d::sendSelf(int commitTag, Channel& channel) {
    ID data(4);
    data.resize(4);
    data(0) = getTag();
    data(1) = code;
    part_records::enterTags(channel, *material, data, 2);
    int result = channel.sendID(getDbTag(), commitTag, data);
    if (result < 0) {
        std::cerr << "GenericSection1d::sendSelf -- could not send ID\n";
        return result;
    }
    result += material->sendSelf(commitTag, channel);
    if (result < 0) std::cerr << "GenericSection1d::sendSelf -- could not send UniaxialMaterial\n";
    return result;
}

int GenericSection1d::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    ID data(4);
    int result = channel.receiveID(getDbTag(), commitTag, data);
    if (result < 0 || data.size() != 4) {
        std::cerr << "GenericSection1d::receiveSelf -- could not receive ID\n";
        return result < 0 ? result : -1;
    }
    setTag(data(0));
    code = data(1);
    int read = 0;
    if (part_records::readPart(material, data(2), data(3), commitTag, channel, broker,
                               [&broker](int tag) { return broker.getNewUniaxialMaterial(tag); },
                               read) == part_records::PartRead::NotMade) {
        std::cerr << "GenericSection1d::receiveSelf -- could not get a UniaxialMaterial\n";
        return -1;
    }
    result += read;
    if (result < 0) std::cerr << "GenericSection1d::receiveSelf -- could not receive UniaxialMaterial\n";
    return result;
}
