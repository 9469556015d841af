#ifndef VESK_MATERIALS_UNIAXIAL_UNIAXIALWRAPPER_H
#define VESK_MATERIALS_UNIAXIAL_UNIAXIALWRAPPER_H

#include <iostream>
#include <memory>

#include "materials/PartRecords.h"
#include "materials/uniaxial/UniaxialMaterial.h"
#include "numerics/ID.h"

// A uniaxial material that drives one other, its private copy, and answers
// the strain, the strain rate and the initial tangent through it. The copy
// is absent only in the empty form that the object broker makes before the
// record is read.
class UniaxialWrapper : public UniaxialMaterial {
public:
    double getStrain() override { return wrapped->getStrain(); }
    double getStrainRate() override { return wrapped->getStrainRate(); }
    double getInitialTangent() override { return wrapped->getInitialTangent(); }

    UniaxialMaterial* getWrapped() const { return wrapped.get(); }

protected:
    UniaxialWrapper(int tag, int classTag, std::unique_ptr<UniaxialMaterial> wrapped)
        : UniaxialMaterial(tag, classTag), wrapped(std::move(wrapped)) {}

    // The material's copy, or null after the given message.
    static std::unique_ptr<UniaxialMaterial> copyOf(UniaxialMaterial& material, const char* failure) {
        std::unique_ptr<UniaxialMaterial> copy(material.getCopy());
        if (!copy) std::cerr << failure;
        return copy;
    }

    // The class and database tags of the wrapped material, for a record that
    // names it (a wrapped material without a database tag asks the channel
    // for one).
    void wrappedTags(Channel& channel, int& classTag, int& dbTag) {
        ID tags(2);
        part_records::enterTags(channel, *wrapped, tags, 0);
        classTag = tags(0);
        dbTag = tags(1);
    }
    // The broker's empty material of a record's class tag.
    static UniaxialMaterial* made(FEM_ObjectBroker& broker, int classTag) {
        return broker.getNewUniaxialMaterial(classTag);
    }

    std::unique_ptr<UniaxialMaterial> wrapped;
};

#endif
