#ifndef VESK_MATERIALS_ELASTOPLASTIC_COMPONENTRECORD_H
#define VESK_MATERIALS_ELASTOPLASTIC_COMPONENTRECORD_H

// The restart record of one elastoplastic component: one Vector of doubles
// sent and received with database tag 0 and the material's commit tag.

#include <initializer_list>

#include "materials/elastoplastic/SmallTensors.h"

class Channel;

namespace elastoplastic {

// Sends `values` in order; on failure prints `failure` and a line end on
// the error stream and returns -1.
int sendRecord(Channel& channel, int commitTag, std::initializer_list<double> values, const char* failure);
// Sends n values.
int sendRecord(Channel& channel, int commitTag, const double* values, int n, const char* failure);
// Receives n values into `out`; on failure prints `failure` and a line end
// and returns -1, leaving `out` untouched.
int receiveRecord(Channel& channel, int commitTag, double* out, int n, const char* failure);

// Receives one value into each of `out`, in order; on failure prints
// `failure` and returns -1, leaving them untouched.
template <class... T>
int receiveValues(Channel& channel, int commitTag, const char* failure, T&... out) {
    double d[sizeof...(T)];
    if (receiveRecord(channel, commitTag, d, static_cast<int>(sizeof...(T)), failure) != 0) return -1;
    int i = 0;
    ((out = d[i++]), ...);
    return 0;
}

// Row by row.
inline void putTensor(double* at, const Tensor2& t) {
    for (int i = 0; i < 9; ++i) at[i] = t.v[i];
}
inline void getTensor(const double* at, Tensor2& t) {
    for (int i = 0; i < 9; ++i) t.v[i] = at[i];
}

}  // namespace elastoplastic

#endif
