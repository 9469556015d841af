/*
 * Gives each derived test its own temporary directory, set up before the body runs and reached
 * through path().
 */
#ifndef VESK_TESTS_SEISMIC_SCRATCHFOLDER_H
#define VESK_TESTS_SEISMIC_SCRATCHFOLDER_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// An emptied folder per test and process, removed with the fixture.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("vesk_seismic_" + std::to_string(::getpid()) + "_" + std::string(info->test_suite_name()) + "_" +
               info->name());
        // Files left by a killed run whose process id came round again would otherwise leak in; a
        // missing folder is no error.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Only joins names: parent folders inside `name` are not created.
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

#endif
