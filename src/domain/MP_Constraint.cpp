#include "domain/MP_Constraint.h"

#include <iostream>

#include "domain/RestartPending.h"

MP_Constraint::MP_Constraint(int tag, int classTag) : DomainComponent(tag, classTag) {}

MP_Constraint::MP_Constraint(int tag, int retained, int constrained, const ID& constrainedDofs,
                             const ID& retainedDofs, int classTag)
    : DomainComponent(tag, classTag), nodeRetained(retained), nodeConstrained(constrained),
      constrainedDOF(std::make_unique<ID>(constrainedDofs)),
      retainedDOF(std::make_unique<ID>(retainedDofs)) {}

MP_Constraint::MP_Constraint(int tag, int retained, int constrained, const Matrix& constraint,
                             const ID& constrainedDofs, const ID& retainedDofs)
    : DomainComponent(tag, classTagMP_Constraint), nodeRetained(retained),
      nodeConstrained(constrained), constraintMatrix(std::make_unique<Matrix>(constraint)),
      constrainedDOF(std::make_unique<ID>(constrainedDofs)),
      retainedDOF(std::make_unique<ID>(retainedDofs)) {}

MP_Constraint::~MP_Constraint() = default;

namespace {
const ID emptyID;
Matrix emptyMatrix;
}  // namespace

const ID& MP_Constraint::getConstrainedDOFs() const {
    if (constrainedDOF == nullptr) {
        std::cerr << "MP_Constraint::getConstrainedDOF - no ID was set, "
                  << "was receiveSelf() ever called? or subclass incorrect?\n";
        return emptyID;
    }
    return *constrainedDOF;
}

const ID& MP_Constraint::getRetainedDOFs() const {
    if (retainedDOF == nullptr) {
        std::cerr << "MP_Constraint::getRetainedDOFs - no ID was set\n "
                  << "was receiveSelf() ever called? or subclass incorrect?\n";
        return emptyID;
    }
    return *retainedDOF;
}

const Matrix& MP_Constraint::getConstraint() {
    if (constraintMatrix == nullptr) {
        std::cerr << "MP_Constraint::getConstraint - no Matrix was set\n";
        emptyMatrix.resize(0, 0);
        return emptyMatrix;
    }
    return *constraintMatrix;
}

void MP_Constraint::Print(std::ostream& s, int) {
    s << "MP_Constraint: " << getTag() << "\n";
    s << "\tNode Constrained: " << nodeConstrained << " node Retained: " << nodeRetained;
    if (constrainedDOF != nullptr) s << " constrained dof: " << *constrainedDOF;
    if (retainedDOF != nullptr) s << " retained dof: " << *retainedDOF;
    if (constraintMatrix != nullptr) s << " constraint matrix: " << *constraintMatrix << "\n";
}

int MP_Constraint::sendSelf(int, Channel&) { return restartRecordPending("MP_Constraint"); }

int MP_Constraint::receiveSelf(int, Channel&, FEM_ObjectBroker&) {
    return restartRecordPending("MP_Constraint");
}
