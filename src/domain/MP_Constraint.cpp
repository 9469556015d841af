#include "domain/MP_Constraint.h"

#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"

VESK_REGISTER_FACTORY(MP_Constraint, MP_Constraint, 2,
                      []() -> MP_Constraint* { return new MP_Constraint(0, MP_Constraint::classTag); });

MP_Constraint::MP_Constraint(int tag, int classTag) : DomainComponent(tag, classTag) {}

MP_Constraint::MP_Constraint(int tag, int retained, int constrained, const ID& constrainedDofs,
                             const ID& retainedDofs, int classTag)
    : DomainComponent(tag, classTag), nodeRetained(retained), nodeConstrained(constrained),
      constrainedDOF(std::make_unique<ID>(constrainedDofs)),
      retainedDOF(std::make_unique<ID>(retainedDofs)) {}

MP_Constraint::MP_Constraint(int tag, int retained, int constrained, const Matrix& constraint,
                             const ID& constrainedDofs, const ID& retainedDofs)
    : DomainComponent(tag, classTag), nodeRetained(retained),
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

// Record: an ID of 9 (tag, retained node, constrained node, matrix rows and
// columns, lengths of the two DOF lists, their two database tags), then the
// matrix and the two lists, each when present and not empty.
int MP_Constraint::sendSelf(int commitTag, Channel& channel) {
    const int dbTag = getDbTag();
    if (constrainedDOF && constrainedDbTag == 0) constrainedDbTag = channel.getDbTag();
    if (retainedDOF && retainedDbTag == 0) retainedDbTag = channel.getDbTag();
    ID data(9);
    data(0) = getTag();
    data(1) = nodeRetained;
    data(2) = nodeConstrained;
    data(3) = constraintMatrix ? constraintMatrix->rowCount() : 0;
    data(4) = constraintMatrix ? constraintMatrix->columnCount() : 0;
    data(5) = constrainedDOF ? constrainedDOF->size() : 0;
    data(6) = retainedDOF ? retainedDOF->size() : 0;
    data(7) = constrainedDbTag;
    data(8) = retainedDbTag;
    int result = channel.sendID(dbTag, commitTag, data);
    if (result < 0) {
        std::cerr << "WARNING MP_Constraint::sendSelf - error sending ID data\n";
        return result;
    }
    if (constraintMatrix && constraintMatrix->rowCount() > 0) {
        result = channel.sendMatrix(dbTag, commitTag, *constraintMatrix);
        if (result < 0) {
            std::cerr << "WARNING MP_Constraint::sendSelf " << "- error sending Matrix data\n";
            return result;
        }
    }
    if (constrainedDOF && constrainedDOF->size() != 0) {
        result = channel.sendID(constrainedDbTag, commitTag, *constrainedDOF);
        if (result < 0) {
            std::cerr << "WARNING MP_Constraint::sendSelf " << "- error sending constrained data\n";
            return result;
        }
    }
    if (retainedDOF && retainedDOF->size() != 0) {
        result = channel.sendID(retainedDbTag, commitTag, *retainedDOF);
        if (result < 0) {
            std::cerr << "WARNING MP_Constraint::sendSelf " << "- error sending retained data\n";
            return result;
        }
    }
    return 0;
}

int MP_Constraint::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    const int dbTag = getDbTag();
    ID data;
    int result = channel.receiveID(dbTag, commitTag, data);
    const bool sane = result >= 0 && data.size() == 9 && data(3) >= 0 && data(4) >= 0 && data(5) >= 0 &&
                      data(6) >= 0 &&
                      channel.canHoldDoubles(data(3), data(4));
    if (!sane) {
        std::cerr << "WARNING MP_Constraint::receiveSelf - error receiving ID data\n";
        return result < 0 ? result : -1;
    }
    setTag(data(0));
    nodeRetained = data(1);
    nodeConstrained = data(2);
    constrainedDbTag = data(7);
    retainedDbTag = data(8);
    if (data(3) != 0 && data(4) != 0) {
        constraintMatrix = std::make_unique<Matrix>(data(3), data(4));
        result = channel.receiveMatrix(dbTag, commitTag, *constraintMatrix);
        if (result < 0) {
            std::cerr << "WARNING MP_Constraint::receiveSelf " << "- error receiving Matrix data\n";
            return result;
        }
    }
    const struct {
        int length;
        int listDbTag;
        std::unique_ptr<ID>& list;
        const char* failure;
    } lists[] = {{data(5), constrainedDbTag, constrainedDOF,
                  "WARNING MP_Constraint::receiveSelf - error receiving constrained data\n"},
                 {data(6), retainedDbTag, retainedDOF,
                  "WARNING MP_Retainaint::receiveSelf - error receiving retained data\n"}};
    for (const auto& entry : lists) {
        if (entry.length == 0) continue;
        entry.list = std::make_unique<ID>(entry.length);
        result = channel.receiveID(entry.listDbTag, commitTag, *entry.list);
        if (result < 0 || entry.list->size() != entry.length) {
            std::cerr << entry.failure;
            return result < 0 ? result : -1;
        }
    }
    return 0;
}
