#ifndef VESK_TESTS_DOMAIN_RECORDCHECKS_H
#define VESK_TESTS_DOMAIN_RECORDCHECKS_H

// Checks of one object's restart record for the table tests of a family:
// the record read into a fresh object of the class writes the same bytes
// again, and a record cut short after any of its items (those of its parts
// included) is refused and leaves the reading object as it was.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"

namespace record_checks {

// An input channel that reads the first `items` items of a file and refuses
// every later one, as if the record ended there.
class CutInput : public Serialization_input_Channel {
public:
    CutInput(const std::string& file, int items) : Serialization_input_Channel(file), left(items) {}
    int receiveMatrix(int db, int commit, Matrix& m, ChannelAddress* a = nullptr) override {
        return more() ? Serialization_input_Channel::receiveMatrix(db, commit, m, a) : -1;
    }
    int receiveVector(int db, int commit, Vector& v, ChannelAddress* a = nullptr) override {
        return more() ? Serialization_input_Channel::receiveVector(db, commit, v, a) : -1;
    }
    int receiveID(int db, int commit, ID& id, ChannelAddress* a = nullptr) override {
        return more() ? Serialization_input_Channel::receiveID(db, commit, id, a) : -1;
    }
    int receiveString(int db, int commit, std::string& s, ChannelAddress* a = nullptr) override {
        return more() ? Serialization_input_Channel::receiveString(db, commit, s, a) : -1;
    }
    int receiveDTensor2(int db, int commit, DTensor2& t, ChannelAddress* a = nullptr) override {
        return more() ? Serialization_input_Channel::receiveDTensor2(db, commit, t, a) : -1;
    }
    int receiveDTensor4(int db, int commit, DTensor4& t, ChannelAddress* a = nullptr) override {
        return more() ? Serialization_input_Channel::receiveDTensor4(db, commit, t, a) : -1;
    }

private:
    bool more() { return left-- > 0; }
    int left;
};

inline std::string scratch(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("vesk_record_" + name + "_" + std::to_string(::getpid())))
        .string();
}

inline std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes of object's record (empty when it refuses to write one).
template <class T>
std::string recordOf(T& object, const std::string& file) {
    int answer = 0;
    {
        Serialization_output_Channel out(file);
        answer = object.sendSelf(3, out);
        out.close();
    }
    std::string bytes = contents(file);
    std::filesystem::remove(file);
    return answer == 0 ? bytes : std::string();
}

// What a class leaves after a record it refused: the object as it was, or
// (a class that says so) an object cleared of what the record would have set.
enum class Refused { keepsObject, clearsObject };

// writer's record read into fresh (an empty object of its class, as a
// restart makes it) must be read whole and written back byte for byte; then
// reader (an object of the class in another state) reads the same record cut
// after 0, 1, 2, ... items: every cut one is refused with a message and
// leaves reader writing what it wrote before (unless the class clears it),
// and the whole one is taken. `name` labels the failures.
template <class T>
void expectRecordHolds(T& writer, T& fresh, T& reader, const std::string& name,
                       Refused refused = Refused::keepsObject) {
    SCOPED_TRACE(name);
    const std::string file = scratch(name);
    const std::string written = recordOf(writer, file);
    ASSERT_FALSE(written.empty()) << "the writer wrote no record";
    {
        std::ofstream(file, std::ios::binary) << written;
        Serialization_input_Channel in(file);
        ASSERT_EQ(fresh.receiveSelf(3, in, the_serialize_broker), 0);
        EXPECT_EQ(in.bytesLeft(), 0u) << "the reader left bytes of the record unread";
    }
    EXPECT_EQ(recordOf(fresh, file), written) << "the record read back writes other bytes";

    const std::string before = recordOf(reader, file);
    ASSERT_FALSE(before.empty()) << "the reader wrote no record";
    ASSERT_NE(before, written) << "the reader must differ from the writer for the check to tell";
    int items = 0;
    for (;; ++items) {
        ASSERT_LT(items, 100000) << "the record never reads whole";
        std::ofstream(file, std::ios::binary) << written;
        int answer = 0;
        testing::internal::CaptureStderr();
        {
            CutInput in(file, items);
            answer = reader.receiveSelf(3, in, the_serialize_broker);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        if (answer == 0) break;
        EXPECT_LT(answer, 0) << "cut after " << items << " items";
        EXPECT_FALSE(said.empty()) << "cut after " << items << " items refused without a message";
        if (refused == Refused::keepsObject) {
            EXPECT_EQ(recordOf(reader, file), before) << "cut after " << items << " items changed the reader";
        }
    }
    EXPECT_GT(items, 0);
    EXPECT_EQ(recordOf(reader, file), written) << "the whole record read into the reader";
}

}  // namespace record_checks

#endif
