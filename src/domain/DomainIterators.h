#ifndef VESK_DOMAIN_DOMAINITERATORS_H
#define VESK_DOMAIN_DOMAINITERATORS_H

#include "numerics/TaggedObjectStorage.h"

// Iterators over the tag-keyed containers of the Domain and of the load
// patterns: reset, then call until null. A storage iterator uses the
// container's own component iterator, so two walks of one container cannot be
// nested (the inner reset moves the outer walk).

class Element;
class Node;
class SP_Constraint;
class MP_Constraint;
class LoadPattern;
class NodalLoad;
class ElementalLoad;
class UniaxialMaterial;
class NDMaterial;
class NDMaterialLT;
class NDMaterialST;
class Domain;

// The walk itself, typed by what the container holds. Non-virtual, so that
// containers of classes declared elsewhere (materials) can be walked by code
// that sees their definitions.
template <class T>
class TaggedIter {
public:
    explicit TaggedIter(TaggedObjectStorage& storage) : components(&storage.getComponents()) {}
    void reset() { components->reset(); }
    T* operator()() {
        TaggedObject* next = (*components)();
        return next != nullptr ? static_cast<T*>(next) : nullptr;
    }

private:
    TaggedObjectIter* components;
};

// The interface through which walks of one kind are handed out, whatever
// produces them (a single container, or the Domain's and the patterns'
// constraints in turn).
template <class T>
class ComponentIter {
public:
    virtual ~ComponentIter() = default;
    virtual void reset() = 0;
    virtual T* operator()() = 0;
};

template <class T>
class StorageIter final : public ComponentIter<T> {
public:
    explicit StorageIter(TaggedObjectStorage& storage) : walk(storage) {}
    void reset() override { walk.reset(); }
    T* operator()() override { return walk(); }

private:
    TaggedIter<T> walk;
};

using ElementIter = ComponentIter<Element>;
using NodeIter = ComponentIter<Node>;
using SP_ConstraintIter = ComponentIter<SP_Constraint>;
using MP_ConstraintIter = ComponentIter<MP_Constraint>;
using LoadPatternIter = ComponentIter<LoadPattern>;
using NodalLoadIter = ComponentIter<NodalLoad>;
using ElementalLoadIter = ComponentIter<ElementalLoad>;

using SingleDomEleIter = StorageIter<Element>;
using SingleDomNodIter = StorageIter<Node>;
using SingleDomSP_Iter = StorageIter<SP_Constraint>;
using SingleDomMP_Iter = StorageIter<MP_Constraint>;
using SingleDomLoadPatternIter = StorageIter<LoadPattern>;
using SingleDomNodalLoadIter = StorageIter<NodalLoad>;
using SingleDomElementalLoadIter = StorageIter<ElementalLoad>;

using UniaxialMaterialIter = TaggedIter<UniaxialMaterial>;
using NDMaterialIter = TaggedIter<NDMaterial>;
using NDMaterialLTIter = TaggedIter<NDMaterialLT>;
using NDMaterialSTIter = TaggedIter<NDMaterialST>;
using SingleDomUniaxialMaterialIter = UniaxialMaterialIter;
using SingleDomNDMaterialIter = NDMaterialIter;
using SingleDomNDMaterialLTIter = NDMaterialLTIter;
using SingleDomNDMaterialSTIter = NDMaterialSTIter;

// Every single-point constraint of the model: the Domain's own first, then
// those of each load pattern in tag order.
class SingleDomAllSP_Iter final : public SP_ConstraintIter {
public:
    explicit SingleDomAllSP_Iter(Domain& domain) : ownerDomain(domain) {}
    void reset() override;
    SP_Constraint* operator()() override;

private:
    Domain& ownerDomain;
    bool domainSPsDone = false;
    SP_ConstraintIter* domainSPIter = nullptr;
    LoadPatternIter* patternIter = nullptr;
    LoadPattern* currentPattern = nullptr;
    SP_ConstraintIter* patternSPIter = nullptr;
};

#endif
