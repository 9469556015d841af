#ifndef VESK_DOMAIN_ELEMENTSELFWEIGHT_H
#define VESK_DOMAIN_ELEMENTSELFWEIGHT_H

#include "domain/ElementalLoad.h"
#include "numerics/Vector.h"

// Body forces from a uniform acceleration, copied from an acceleration field
// when the load is made; each element turns it into its own nodal forces.
class ElementSelfWeight : public ElementalLoad {
public:
    static const int classTag;

    ElementSelfWeight(int tag, const ID& elementTags, const Vector& acceleration);
    ElementSelfWeight();

    const Vector& getData(int& type, double loadFactor) override;
    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r) override;
    // The acceleration whose body forces the load gives.
    const Vector& getAcceleration() const { return acceleration; }

private:
    Vector acceleration;
};

#endif
