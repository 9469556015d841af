#ifndef VESK_TESTS_DOMAIN_RESTARTFILES_H
#define VESK_TESTS_DOMAIN_RESTARTFILES_H

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"

// A scratch folder per test, removed with the fixture, and helpers that write
// a record through an output channel and read it back through an input one.
class RestartFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() / ("vesk_restart_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = (dir / "record.bin").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    template <class Send>
    void write(Send send) {
        Serialization_output_Channel channel(file);
        send(channel);
    }

    // Reads with the given function and checks that it used the whole file.
    template <class Receive>
    void read(Receive receive) {
        Serialization_input_Channel channel(file);
        receive(channel);
        EXPECT_EQ(channel.bytesLeft(), 0u) << "the reader left bytes of the record unread";
    }

    // Writes one object's record and reads it into another.
    template <class A, class B>
    void roundTrip(A& sent, B& received) {
        write([&](Channel& out) { ASSERT_EQ(sent.sendSelf(0, out), 0); });
        read([&](Channel& in) { ASSERT_EQ(received.receiveSelf(0, in, the_serialize_broker), 0); });
    }

    std::vector<unsigned char> bytes() const { return bytesOf(file); }

    static std::vector<unsigned char> bytesOf(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A restart file's bytes without the model name that follows the model.
    static std::vector<unsigned char> modelRecordOf(const std::vector<unsigned char>& content) {
        const std::string mark = "MODELNAM";
        const auto at = std::find_end(content.begin(), content.end(), mark.begin(), mark.end());
        return {content.begin(), at};
    }

    // The sections after the model record of a restart file (its first
    // `record` bytes): each mark with its bytes, in file order.
    static std::vector<std::pair<std::string, std::string>> sectionsOf(const std::vector<unsigned char>& content,
                                                                       std::size_t record) {
        std::vector<std::pair<std::string, std::string>> sections;
        std::size_t at = record;
        while (at + 12 <= content.size()) {
            std::uint32_t length = 0;
            std::memcpy(&length, content.data() + at + 8, sizeof length);
            if (at + 12 + length > content.size()) break;
            sections.emplace_back(std::string(content.begin() + static_cast<long>(at),
                                              content.begin() + static_cast<long>(at + 8)),
                                  std::string(content.begin() + static_cast<long>(at + 12),
                                              content.begin() + static_cast<long>(at + 12 + length)));
            at += 12 + length;
        }
        EXPECT_EQ(at, content.size()) << "the sections do not end with the file";
        return sections;
    }

    static void writeBytes(const std::string& name, const std::vector<unsigned char>& content) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    }

    std::filesystem::path dir;
    std::string file;
};

// Reads raw items from a byte buffer in order, as the restart encoding lays them.
struct ByteReader {
    const std::vector<unsigned char>& bytes;
    std::size_t pos = 0;

    template <class T>
    T next() {
        T value{};
        EXPECT_LE(pos + sizeof(T), bytes.size());
        if (pos + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + pos, sizeof(T));
        pos += sizeof(T);
        return value;
    }
    std::int32_t i32() { return next<std::int32_t>(); }
    std::uint64_t u64() { return next<std::uint64_t>(); }
    double f64() { return next<double>(); }
};

#endif
