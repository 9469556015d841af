#ifndef VESK_TESTS_ELEMENTS_RESTARTCHANNELS_H
#define VESK_TESTS_ELEMENTS_RESTARTCHANNELS_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "domain/Element.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"

// A file name in the temporary folder, unique to this process.
inline std::string scratchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()))).string();
}

// The element that source's restart record rebuilds: the record written to a
// scratch file, an empty element of its class tag from the object broker, the
// record read into it. Null, after a failed expectation, when any step fails.
inline std::unique_ptr<Element> restoredThroughFile(Element& source, const std::string& name) {
    const std::string file = scratchFile(name.c_str());
    {
        Serialization_output_Channel out(file);
        EXPECT_EQ(source.sendSelf(3, out), 0);
        out.close();
    }
    FEM_ObjectBroker broker;
    std::unique_ptr<Element> back(broker.getNewElement(source.getClassTag()));
    EXPECT_NE(back, nullptr);
    if (back) {
        Serialization_input_Channel in(file);
        if (back->receiveSelf(3, in, broker) != 0) {
            ADD_FAILURE() << "the record of " << source.getElementName() << " is not read back";
            back.reset();
        }
        in.close();
    }
    std::filesystem::remove(file);
    return back;
}

// The bytes of source's restart record, written to a scratch file named
// after name (empty, after a failed expectation, when the record fails).
inline std::string recordBytes(Element& source, const char* name) {
    const std::string file = scratchFile(name);
    {
        Serialization_output_Channel out(file);
        EXPECT_EQ(source.sendSelf(3, out), 0);
        out.close();
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(file);
    return bytes;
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
