#ifndef VESK_MATERIALS_ND_ELASTICSTATERECORD_H
#define VESK_MATERIALS_ND_ELASTICSTATERECORD_H

#include <string>

#include "domain/RecordIO.h"

// The restart record of an elastic 3-D material that keeps a committed state
// (the laws on the index-notation tensors and the single-precision one): an
// ID of its tag, a Vector of its constants, then its committed stress and its
// committed strain as 3 x 3 matrices, each item failing with `className` and
// its own words. The material fills the items when sending and takes them
// from them after a record read whole.
inline void elasticStateRecord(RecordIO& r, const char* className, int& tag, RecordIO::Span constants,
                               Matrix& stress, Matrix& strain) {
    const bool out = r.sending();
    auto says = [&](const char* sending, const char* receiving) {
        return std::string(className) + (out ? sending : receiving);
    };
    r.failingWith(says("::sendSelf -- could not send idData\n", "::receiveSelf -- could not receive idData\n"))
        .ints(tag)
        .failingWith(says("::sendSelf -- could not send vectorData\n", "::receiveSelf -- could not receive vectorData\n"))
        .doubles(Wrap::no, constants)
        .failingWith(says("::sendSelf -- could not send Elastic Constant strain\n",
                          "::receiveSelf -- could not receive the committed stress\n"))
        .matrix(stress)
        .failingWith(says("::sendSelf -- could not send Elastic Constant Tensor\n",
                          "::receiveSelf -- could not receive the committed strain\n"))
        .matrix(strain);
}

#endif
