/*
 * Gives file-reading tests a folder of their own, made before the test body and deleted after it,
 * with helpers to name and fill files in it.
 */
#ifndef VESK_TESTS_PATTERNS_TEMPFILES_H
#define VESK_TESTS_PATTERNS_TEMPFILES_H

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

// A scratch folder per test, removed with the fixture.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterized tests have slashes in their names, which would otherwise nest folders.
        for (char& c : name)
            if (c == '/')
                c = '_';
        dir = std::filesystem::temp_directory_path() / ("vesk_patterns_" + std::to_string(::getpid()) + "_" + name);
        // Clears leftovers of an earlier process that had the same id.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::string writeFile(const std::string& name, const std::string& text) const
    {
        const std::string p = path(name);
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the path is returned.
        std::ofstream(p) << text;
        return p;
    }

    std::filesystem::path dir;
};

#endif
