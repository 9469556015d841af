#ifndef VESK_DOMAIN_DOMAINCOMPONENT_H
#define VESK_DOMAIN_DOMAINCOMPONENT_H

#include "numerics/MovableObject.h"
#include "numerics/TaggedObject.h"

class Domain;

// Everything the Domain holds: a tagged, restartable object that knows the
// Domain it belongs to (none until it is added, directly or via a pattern).
class DomainComponent : public TaggedObject, public MovableObject {
public:
    DomainComponent(int tag, int classTag) : TaggedObject(tag), MovableObject(classTag) {}
    ~DomainComponent() override = default;

    virtual void setDomain(Domain* domain) { theDomain = domain; }
    virtual Domain* getDomain() const { return theDomain; }

    using TaggedObject::operator==;
    virtual bool operator==(const DomainComponent& other) const {
        return theDomain == other.theDomain && getTag() == other.getTag() &&
               getClassTag() == other.getClassTag() && getDbTag() == other.getDbTag();
    }

private:
    Domain* theDomain = nullptr;
};

#endif
