#ifndef VESK_MATERIALS_ND_ELASTICSTATERECORD_H
#define VESK_MATERIALS_ND_ELASTICSTATERECORD_H

#include <cstddef>
#include <string>
#include <vector>

#include "domain/RecordIO.h"

// The restart record of an elastic 3-D material that keeps a committed state
// (the laws on the index-notation tensors and the single-precision one): an
// ID of its tag, a Vector of its constants, then its committed stress and its
// committed strain as 3 x 3 matrices, each item failing with `className` and
// its own words. The material fills the items when sending and takes them
// from them after a record read whole.
namespace elastic_state_record {

// The items in their order; `constants` reads or writes the Vector of the
// constants once the tag is through.
template <class Constants>
void items(RecordIO& r, const char* className, int& tag, Constants&& constants, Matrix& stress, Matrix& strain) {
    const bool out = r.sending();
    auto says = [&](const char* sending, const char* receiving) {
        return std::string(className) + (out ? sending : receiving);
    };
    r.failingWith(says("::sendSelf -- could not send idData\n", "::receiveSelf -- could not receive idData\n"))
        .ints(tag);
    r.failingWith(says("::sendSelf -- could not send vectorData\n", "::receiveSelf -- could not receive vectorData\n"));
    constants();
    r.failingWith(says("::sendSelf -- could not send Elastic Constant strain\n",
                       "::receiveSelf -- could not receive the committed stress\n"))
        .matrix(stress)
        .failingWith(says("::sendSelf -- could not send Elastic Constant Tensor\n",
                          "::receiveSelf -- could not receive the committed strain\n"))
        .matrix(strain);
}

}  // namespace elastic_state_record

// olderCount, where not -1, is the count of constants of the layout written
// before the class kept more: a record that holds that many is read at it
// (constants resized), and the class takes them as of that layout.
inline void elasticStateRecord(RecordIO& r, const char* className, int& tag, std::vector<double>& constants,
                               int olderCount, Matrix& stress, Matrix& strain) {
    elastic_state_record::items(r, className, tag, [&] {
        if (!r.sending() && r.ok() && olderCount >= 0 && r.channel().nextVectorSize() == olderCount)
            constants.resize(static_cast<std::size_t>(olderCount));
        r.doubles(Wrap::no, RecordIO::span(constants));
    }, stress, strain);
}

inline void elasticStateRecord(RecordIO& r, const char* className, int& tag, RecordIO::Span constants,
                               Matrix& stress, Matrix& strain) {
    elastic_state_record::items(r, className, tag, [&] { r.doubles(Wrap::no, constants); }, stress, strain);
}

#endif
