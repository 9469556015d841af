#ifndef VESK_DOMAIN_RESTARTPENDING_H
#define VESK_DOMAIN_RESTARTPENDING_H

#include <iostream>

// Answer of a class whose restart record is not written yet: a clear refusal,
// never a silent success.
inline int restartRecordPending(const char* className) {
    std::cerr << className << ": restart record not available in this build\n";
    return -1;
}

#endif
