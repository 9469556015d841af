#ifndef VESK_MATERIALS_UNIAXIAL_UNIAXIALWRAPPER_H
#define VESK_MATERIALS_UNIAXIAL_UNIAXIALWRAPPER_H

#include <iostream>
#include <memory>

#include "materials/uniaxial/UniaxialMaterial.h"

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

    std::unique_ptr<UniaxialMaterial> wrapped;
};

#endif
