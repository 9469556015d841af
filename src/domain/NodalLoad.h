#ifndef VESK_DOMAIN_NODALLOAD_H
#define VESK_DOMAIN_NODALLOAD_H

#include <memory>

#include "domain/Load.h"
#include "numerics/Vector.h"

// A force vector on one node, added to the node's unbalanced load at every
// application: scaled by the pattern's factor, or with factor 1 when constant.
class NodalLoad : public Load {
public:
    static const int classTag;

    NodalLoad(int tag, int nodeTag, const Vector& load, bool isConstant);
    NodalLoad(int tag, int nodeTag, int classTag);
    explicit NodalLoad(int classTag);
    ~NodalLoad() override;

    void setDomain(Domain* domain) override;
    void applyLoad(double loadFactor) override;
    virtual int getNodeTag() const { return nodeTag; }
    // The load vector, or null for a load made without one.
    const Vector* getLoad() const { return load.get(); }
    bool isConstant() const { return constant; }

    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r) override;

private:
    int nodeTag;
    std::unique_ptr<Vector> load;
    bool constant;
};

#endif
