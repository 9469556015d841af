#ifndef VESK_TESTS_ELEMENTS_RESTARTCHANNELS_H
#define VESK_TESTS_ELEMENTS_RESTARTCHANNELS_H

#include <filesystem>
#include <string>

#include <unistd.h>

#include "domain/Serialization_Channel.h"

// A file name in the temporary folder, unique to this process.
inline std::string scratchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()))).string();
}

// An output channel whose n-th vector send fails.
class FailingChannel : public Serialization_output_Channel {
public:
    FailingChannel(const std::string& file, int failAt) : Serialization_output_Channel(file), failAt(failAt) {}
    int sendVector(int dbTag, int commitTag, const Vector& v, ChannelAddress* address = nullptr) override {
        if (++count == failAt) return -1;
        return Serialization_output_Channel::sendVector(dbTag, commitTag, v, address);
    }
    int failAt;
    int count = 0;
};

#endif
