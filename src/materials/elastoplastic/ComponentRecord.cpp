/*
 * Sends or receives a component's values as one Vector under database tag 0, so both ends must
 * agree on the count n and on the order of the values.
 */
#include "materials/elastoplastic/ComponentRecord.h"

#include <iostream>

#include "domain/Channel.h"
#include "numerics/Vector.h"

namespace elastoplastic {

int sendRecord(Channel& channel, int commitTag, const double* values, int n, const char* failure) {
    Vector data(n);
    for (int i = 0; i < n; ++i) data(i) = values[i];
    if (channel.sendVector(0, commitTag, data) != 0) {
        std::cerr << failure << std::endl;
        return -1;
    }
    return 0;
}

int sendRecord(Channel& channel, int commitTag, std::initializer_list<double> values, const char* failure) {
    return sendRecord(channel, commitTag, values.begin(), static_cast<int>(values.size()), failure);
}

int receiveRecord(Channel& channel, int commitTag, double* out, int n, const char* failure) {
    Vector data(n);
    if (channel.receiveVector(0, commitTag, data) != 0) {
        std::cerr << failure << std::endl;
        return -1;
    }
    // Copied only once the receive has succeeded, so a failure leaves out as the caller had it.
    for (int i = 0; i < n; ++i) out[i] = data(i);
    return 0;
}

}  // namespace elastoplastic
