// Command-line services of start-up: the -s list and the run log's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "language/variables.h"
#include "shell/Startup.h"

namespace {

// Feeds comma-separated name=value lists to set_variables and a fixed std::tm to the run log
// functions, then checks the values, console text, names and files that result. The list tests
// share global_variables, so they keep to different names, and the one that reuses a name in a
// loop erases it first. Values are read back with at(), which throws for a name that was never
// set, so a missing variable fails the test instead of reading as zero.
double value_of(const std::string& name)
{
    return global_variables.at(name).Getvalue();
}

} // namespace

TEST(SetVariables, SetsEachNameOfTheList)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(set_variables("sv_a=10,sv_b=2.5e1,sv_c=-3"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(value_of("sv_a"), 10);
    EXPECT_DOUBLE_EQ(value_of("sv_b"), 25);
    EXPECT_DOUBLE_EQ(value_of("sv_c"), -3);
    EXPECT_TRUE(isAdimensional(global_variables.at("sv_b")));
    // The echo repeats the value as it was typed, 2.5e1, although 25 is what gets stored.
    EXPECT_NE(out.find("sv_a = 10\nsv_b = 2.5e1\nsv_c = -3\n"), std::string::npos);
}

TEST(SetVariables, AcceptsTrailingCommaAndEmptyName)
{
    testing::internal::CaptureStdout();
    EXPECT_TRUE(set_variables("sv_d=4,"));
    EXPECT_TRUE(set_variables("=5"));
    testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(value_of("sv_d"), 4);
    EXPECT_DOUBLE_EQ(value_of(""), 5);
}

TEST(SetVariables, RefusesBadItemsAfterSettingTheEarlierOnes)
{
    // "nan" and "inf" read as doubles but are no numbers a statement can
    // compute with.
    const char* bad_lists[] = {"sv_e=1,sv_f=ten", "sv_e=1,sv_f", "sv_e=1,sv_f=", "sv_e=1,sv_f=1e",
                               "sv_e=1,sv_f=nan", "sv_e=1,sv_f=inf",  "sv_e=1,sv_f=-INF", "noequals"};
    for (const char* list : bad_lists) {
        // Without the erase, the 1 left by the previous list would satisfy the check below even if
        // this list set nothing.
        global_variables.erase("sv_e");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(set_variables(list)) << list;
        testing::internal::GetCapturedStdout();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Error:"), std::string::npos) << list;
        // This list has no good item before the bad one, so sv_e stays erased and at() would
        // throw.
        if (std::string(list) != "noequals") {
            EXPECT_DOUBLE_EQ(value_of("sv_e"), 1) << list;
        }
    }
}

TEST(RunLog, NameFollowsTheStartTime)
{
    std::tm start{};
    start.tm_year = 2026 - 1900;
    // tm_mon counts from 0, so 11 gives the 12 in the name.
    start.tm_mon = 11;
    start.tm_mday = 16;
    start.tm_hour = 12;
    start.tm_min = 3;
    EXPECT_EQ(run_log_name(start, 0), "vesk_16_12_2026_12_03.log");
    EXPECT_EQ(run_log_name(start, 2), "vesk_16_12_2026_12_03_2.log");
}

TEST(RunLog, NeverEmptiesAnotherRunsLog)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vesk_runlog_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::tm start{};
    start.tm_year = 126;
    start.tm_mday = 1;
    {
        // The temporary stream closes at the semicolon, so the text is on disk before
        // create_run_log meets the taken name and moves on to suffix 1, then 2.
        std::ofstream(run_log_name(start, 0)) << "another run\n";
    }
    const std::string first = create_run_log(start);
    const std::string second = create_run_log(start);
    EXPECT_EQ(first, run_log_name(start, 1));
    EXPECT_EQ(second, run_log_name(start, 2));
    std::ifstream kept(run_log_name(start, 0));
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "another run");
    // The names are relative, so this must come before the working directory is restored.
    EXPECT_EQ(std::filesystem::file_size(first), 0u);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}
