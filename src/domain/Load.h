#ifndef VESK_DOMAIN_LOAD_H
#define VESK_DOMAIN_LOAD_H

#include "domain/DomainComponent.h"
#include "domain/RecordIO.h"

// A load held by a load pattern, applied with the pattern's factor. Its
// restart record is one routine, record, walked in either direction: a load
// reads its items into values of its own and takes them only once the whole
// record was read, so that a refused record leaves it as it was; each item
// names itself in its failure message (RecordIO::failingWith).
class Load : public Recorded<Load, DomainComponent> {
public:
    Load(int tag, int classTag) : Recorded(tag, classTag) {}

    virtual void applyLoad(double loadFactor) = 0;
    virtual void setLoadPatternTag(int tag) { loadPatternTag = tag; }
    virtual int getLoadPatternTag() const { return loadPatternTag; }
    // Whether the load acts whatever its pattern's factor: it reads the
    // model's state at every step (a water's interface with a solid, whose
    // pressure answers the face's accelerations), so that the factor a stage
    // holds it at, 0 included, changes nothing of it.
    virtual bool actsWhateverItsFactor() const { return false; }

    // Empty for a load that is never written to a restart file.
    virtual void record(RecordIO&) {}

private:
    int loadPatternTag = -1;
};

#endif
