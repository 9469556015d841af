/*
 * Moves whole objects, text and tensors between a record and its channel, picking the send or
 * receive call by direction. The answer of that call goes to finish, which keeps the first
 * negative one; from then on ok() is false and later items make no channel call, so a chain of
 * items needs no checks in between.
 */
#include "domain/RecordIO.h"

bool RecordIO::finish(int itemAnswer) {
    if (itemAnswer >= 0) {
        // A name set by as() serves one item, so it is dropped on success as well as on failure.
        label.clear();
        return true;
    }
    std::cerr << failure;
    if (!label.empty()) std::cerr << label << "\n";
    label.clear();
    answer = itemAnswer;
    return false;
}

RecordIO& RecordIO::vector(Vector& v) {
    if (ok()) finish(sending() ? theChannel.sendVector(dbTag, commit, v) : theChannel.receiveVector(dbTag, commit, v));
    return *this;
}

RecordIO& RecordIO::matrix(Matrix& m) {
    if (ok()) finish(sending() ? theChannel.sendMatrix(dbTag, commit, m) : theChannel.receiveMatrix(dbTag, commit, m));
    return *this;
}

RecordIO& RecordIO::id(ID& ids) {
    if (ok()) finish(sending() ? theChannel.sendID(dbTag, commit, ids) : theChannel.receiveID(dbTag, commit, ids));
    return *this;
}

RecordIO& RecordIO::string(std::string& text) {
    if (ok())
        finish(sending() ? theChannel.sendString(dbTag, commit, text) : theChannel.receiveString(dbTag, commit, text));
    return *this;
}

RecordIO& RecordIO::tensor(DTensor2& t) {
    if (ok())
        finish(sending() ? theChannel.sendDTensor2(dbTag, commit, t) : theChannel.receiveDTensor2(dbTag, commit, t));
    return *this;
}

RecordIO& RecordIO::tensor(DTensor4& t) {
    if (ok())
        finish(sending() ? theChannel.sendDTensor4(dbTag, commit, t) : theChannel.receiveDTensor4(dbTag, commit, t));
    return *this;
}

RecordIO& RecordIO::sized(Vector& v, int n) {
    if (!ok()) return *this;
    if (sending()) {
        // Checked before anything is written, since the reader allocates from n and refuses a
        // vector stored at another size.
        if (v.size() != n) {
            std::cerr << "ERROR!!! A record announces a vector of " << n << " entries but holds " << v.size()
                      << ".\n";
            finish(-1);
        } else {
            finish(theChannel.sendVector(dbTag, commit, v));
        }
    } else {
        finish(receiveAnnouncedVector(theChannel, dbTag, commit, n, v));
    }
    return *this;
}
