#ifndef VESK_MATERIALS_ELASTOPLASTIC_COMPONENTRECORD_H
#define VESK_MATERIALS_ELASTOPLASTIC_COMPONENTRECORD_H

// The restart record of one elastoplastic component (an elasticity, a yield
// function or a flow with constants of its own, an internal variable): the
// items its record routine lists, sent and received with database tag 0 and
// the material's commit tag.

#include <string>

#include "domain/RecordIO.h"
#include "materials/elastoplastic/SmallTensors.h"

namespace elastoplastic {

// What a component's failure message says after its class name, sending and
// receiving.
struct RecordWording {
    const char* sending;
    const char* receiving;
};
// The elasticities'.
inline constexpr RecordWording failedToSend{"::sendSelf() - Failed to send data. \n",
                                            "::receiveSelf() - Failed to receive data. \n"};
// The yield functions' and flows'.
inline constexpr RecordWording failedSending{"::sendSelf() - Failed sending data\n",
                                             "::receiveSelf() - Failed receiving data\n"};
// The internal variables'.
inline constexpr RecordWording failedSendingVariable{"::sendSelf() - Failed sending data\n",
                                                     "::receiveSelf() - Failed recieving data\n"};

// sendSelf and receiveSelf of a component from its record routine. Derived
// gives `void record(RecordIO&)` and `static constexpr const char*
// className`, which begins the message of a failing item.
template <class Derived, const RecordWording& words>
class RecordedComponent {
public:
    int sendSelf(int commitTag, Channel& channel) {
        RecordIO r(channel, 0, commitTag, std::string(Derived::className) + words.sending);
        static_cast<Derived&>(*this).record(r);
        return r.result();
    }
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
        RecordIO r(channel, broker, 0, commitTag, std::string(Derived::className) + words.receiving);
        static_cast<Derived&>(*this).record(r);
        return r.result();
    }
};

}  // namespace elastoplastic

#endif
