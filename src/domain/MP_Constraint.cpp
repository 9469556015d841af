/*
 * Ties degrees of freedom of a constrained node to those of a retained node through a matrix and
 * two DOF lists, and carries them through a restart record. The matrix and the lists are owned
 * copies and may be absent, in which case the getters report it and return shared empty objects.
 * record walks the same items in both directions and, on reading, replaces the object's values
 * only once all were read.
 */
#include "domain/MP_Constraint.h"

#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"

VESK_REGISTER_FACTORY(MP_Constraint, MP_Constraint, 2,
                      []() -> MP_Constraint* { return new MP_Constraint(0, MP_Constraint::classTag); });

// Holds neither DOF lists nor a matrix; record fills them in when it reads.
MP_Constraint::MP_Constraint(int tag, int classTag) : Recorded(tag, classTag) {}

// For classes that supply their own class tag: the lists are copied, and no matrix is set, so
// getConstraint reports it missing unless a derived class or a record provides one.
MP_Constraint::MP_Constraint(int tag, int retained, int constrained, const ID& constrainedDofs,
                             const ID& retainedDofs, int classTag)
    : Recorded(tag, classTag), nodeRetained(retained), nodeConstrained(constrained),
      constrainedDOF(std::make_unique<ID>(constrainedDofs)),
      retainedDOF(std::make_unique<ID>(retainedDofs)) {}

MP_Constraint::MP_Constraint(int tag, int retained, int constrained, const Matrix& constraint,
                             const ID& constrainedDofs, const ID& retainedDofs)
    : Recorded(tag, classTag), nodeRetained(retained),
      nodeConstrained(constrained), constraintMatrix(std::make_unique<Matrix>(constraint)),
      constrainedDOF(std::make_unique<ID>(constrainedDofs)),
      retainedDOF(std::make_unique<ID>(retainedDofs)) {}

MP_Constraint::~MP_Constraint() = default;

namespace {
const ID emptyID;
// Not const, unlike emptyID, because getConstraint sets its size back to 0 by 0 before each
// return. All constraints share both objects.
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

// True only for a square matrix with exactly 1.0 on the diagonal and 0.0 elsewhere; there is no
// tolerance, so a diagonal value of 0.999999 gives false. The DOF lists are not looked at, and a
// missing matrix gives false without a message.
bool MP_Constraint::isEqualDOF() const {
    if (constraintMatrix == nullptr) return false;
    const Matrix& C = *constraintMatrix;
    if (C.rowCount() != C.columnCount()) return false;
    for (int r = 0; r < C.rowCount(); ++r)
        for (int c = 0; c < C.columnCount(); ++c)
            if (C(r, c) != (r == c ? 1.0 : 0.0)) return false;
    return true;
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
void MP_Constraint::record(RecordIO& r) {
    const bool sending = r.sending();
    if (sending) {
        // A database tag is asked for once, at the first sending, and then kept; 0 means that none
        // was given yet. This must come before the header is filled, which carries both tags.
        if (constrainedDOF && constrainedDbTag == 0) constrainedDbTag = r.channel().getDbTag();
        if (retainedDOF && retainedDbTag == 0) retainedDbTag = r.channel().getDbTag();
    }
    // The header is read into these locals, so a refused record leaves the object as it was. Tag
    // 1, retained node 4, constrained node 9, a 3 by 3 matrix and two lists of 3 write 1, 4, 9, 3,
    // 3, 3, 3 and the two database tags.
    int tag = getTag(), retained = nodeRetained, constrained = nodeConstrained;
    int rows = constraintMatrix ? constraintMatrix->rowCount() : 0;
    int cols = constraintMatrix ? constraintMatrix->columnCount() : 0;
    int constrainedCount = constrainedDOF ? constrainedDOF->size() : 0;
    int retainedCount = retainedDOF ? retainedDOF->size() : 0;
    int constrainedDb = constrainedDbTag, retainedDb = retainedDbTag;
    const char* head = sending ? "WARNING MP_Constraint::sendSelf - error sending ID data\n"
                               : "WARNING MP_Constraint::receiveSelf - error receiving ID data\n";
    r.failingWith(head).ints(tag, retained, constrained, rows, cols, constrainedCount, retainedCount, constrainedDb,
                             retainedDb);
    // The sizes come from the channel and are checked before they are used to allocate the matrix
    // and the lists.
    if (!sending && r.ok() &&
        (rows < 0 || cols < 0 || constrainedCount < 0 || retainedCount < 0 ||
         !r.channel().canHoldDoubles(rows, cols)))
        r.refuse(head);
    if (!r.ok()) return;

    // Sent when present and not empty; read back when the header says so.
    std::unique_ptr<Matrix> matrix;
    std::unique_ptr<ID> lists[2];
    const bool withMatrix = sending ? constraintMatrix && rows > 0 : rows != 0 && cols != 0;
    if (withMatrix) {
        if (!sending) matrix = std::make_unique<Matrix>(rows, cols);
        r.failingWith(sending ? "WARNING MP_Constraint::sendSelf - error sending Matrix data\n"
                              : "WARNING MP_Constraint::receiveSelf - error receiving Matrix data\n")
            .matrix(sending ? *constraintMatrix : *matrix);
    }
    // Each entry refers to the object's own list pointer, so one loop can write either list and
    // the last loop can put a new one in its place.
    const struct {
        int length;
        std::unique_ptr<ID>& held;
        const char* sendFailure;
        const char* receiveFailure;
    } kinds[2] = {{constrainedCount, constrainedDOF, "WARNING MP_Constraint::sendSelf - error sending constrained data\n",
                   "WARNING MP_Constraint::receiveSelf - error receiving constrained data\n"},
                  {retainedCount, retainedDOF, "WARNING MP_Constraint::sendSelf - error sending retained data\n",
                   "WARNING MP_Retainaint::receiveSelf - error receiving retained data\n"}};
    for (int k = 0; k < 2; ++k) {
        // An absent list counts as length 0 and is skipped in both directions, so a null pointer
        // is never followed when sending.
        if (kinds[k].length == 0) continue;
        if (!sending) lists[k] = std::make_unique<ID>(kinds[k].length);
        r.failingWith(sending ? kinds[k].sendFailure : kinds[k].receiveFailure)
            .id(sending ? *kinds[k].held : *lists[k]);
        // The list read may differ in length from what the header announced; it is refused then,
        // as the two must agree.
        if (!sending && r.ok() && lists[k]->size() != kinds[k].length) r.refuse(kinds[k].receiveFailure);
    }
    // Sending ends here. Reading goes on only when every item arrived, and nothing below can be
    // refused, so the object changes as a whole.
    if (sending || !r.ok()) return;
    setTag(tag);
    nodeRetained = retained;
    nodeConstrained = constrained;
    constrainedDbTag = constrainedDb;
    retainedDbTag = retainedDb;
    if (matrix) constraintMatrix = std::move(matrix);
    for (int k = 0; k < 2; ++k)
        if (lists[k]) kinds[k].held = std::move(lists[k]);
}
