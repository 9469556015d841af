#pragma once
// Runs a build tool of the grammar (vesk_keywordgen, vesk_langrefgen) on
// files a test writes into a folder of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct ToolRun
{
    int status;
    std::string output;
};

class BuildToolTest : public ::testing::Test
{
protected:
    // One folder per test and process: the tests may run at the same time,
    // also those of other builds on the same machine.
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                (std::string("buildtool_") + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The tool of the grammar's build folder, with `arguments`; its output
    // and error output together, and its exit status.
    static ToolRun runTool(const std::string& tool, const std::string& arguments)
    {
        const std::string command =
            std::string(VESK_BINARY_DIR) + "/src/language/grammar/" + tool + " " + arguments + " 2>&1";
        ToolRun result{-1, {}};
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return result;
        std::array<char, 4096> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
            result.output += buffer.data();
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    static void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// `text` with its first `from` replaced by `to` (a failure when it has none).
inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}
