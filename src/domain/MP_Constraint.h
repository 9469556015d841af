#ifndef VESK_DOMAIN_MP_CONSTRAINT_H
#define VESK_DOMAIN_MP_CONSTRAINT_H

#include <memory>

#include "domain/DomainComponent.h"
#include "domain/RecordIO.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"

// Ties DOFs of a constrained node to DOFs of a retained node through a
// constraint matrix (the identity for equal-DOF ties).
class MP_Constraint : public Recorded<MP_Constraint, DomainComponent> {
public:
    static const int classTag;

    MP_Constraint(int tag, int classTag);
    MP_Constraint(int tag, int nodeRetained, int nodeConstrained, const ID& constrainedDOF,
                  const ID& retainedDOF, int classTag);
    MP_Constraint(int tag, int nodeRetained, int nodeConstrained, const Matrix& constraint,
                  const ID& constrainedDOF, const ID& retainedDOF);
    ~MP_Constraint() override;

    virtual int getNodeRetained() const { return nodeRetained; }
    virtual int getNodeConstrained() const { return nodeConstrained; }
    // The lists and the matrix; a constraint without them reports it and
    // hands out an empty one.
    virtual const ID& getConstrainedDOFs() const;
    virtual const ID& getRetainedDOFs() const;
    virtual const Matrix& getConstraint();
    virtual int applyConstraint(double) { return 0; }
    virtual bool isTimeVarying() const { return false; }
    // Whether the constraint makes each constrained DOF equal to its
    // retained DOF, one to one: a square identity matrix (the equal-DOF ties).
    bool isEqualDOF() const;

    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r);

private:
    int nodeRetained = 0;
    int nodeConstrained = 0;
    std::unique_ptr<Matrix> constraintMatrix;
    std::unique_ptr<ID> constrainedDOF;
    std::unique_ptr<ID> retainedDOF;
    int constrainedDbTag = 0;
    int retainedDbTag = 0;
};

#endif
