#ifndef VESK_DOMAIN_LOAD_H
#define VESK_DOMAIN_LOAD_H

#include "domain/DomainComponent.h"

// A load held by a load pattern, applied with the pattern's factor.
class Load : public DomainComponent {
public:
    Load(int tag, int classTag) : DomainComponent(tag, classTag) {}

    virtual void applyLoad(double loadFactor) = 0;
    virtual void setLoadPatternTag(int tag) { loadPatternTag = tag; }
    virtual int getLoadPatternTag() const { return loadPatternTag; }

private:
    int loadPatternTag = -1;
};

#endif
