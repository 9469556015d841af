// The banner's version-information file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/Banner.h"

TEST(Banner, VersionFileHoldsTenLabelledLinesWithoutBlankOnes)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vesk_banner_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    testing::internal::CaptureStdout();
    welcome_msg(0, nullptr);
    const std::string console = testing::internal::GetCapturedStdout();
    const std::string user = print_user_info();

    std::ifstream in(version_info_file_name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);

    const std::vector<std::string> labels = {
        "Version Name      : Vesk Simulator; ", "Version Branch    : ", "Compile Date      : ",
        "Compile User      : ", "Compile Sysinfo   : ", "Runtime User      : ", "Runtime Sysinfo   : ",
        "Time Now          : ", "PreProcessing  Compatible Version: Gmsh 3.0.6",
        "PostProcessing Compatible Version: ParaView 5.11.0",
    };
    ASSERT_EQ(lines.size(), labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(labels[i], 0), 0u) << lines[i];
        EXPECT_GT(lines[i].size(), labels[i].size() - 1) << "empty value on line " << i + 1;
    }
    // the run-time user's line ends with the command's own single line end
    EXPECT_EQ(lines[5] + "\n", "Runtime User      : " + user);
    // the console labels differ from the file's for the two times
    EXPECT_NE(console.find("Compile Time      : "), std::string::npos);
    EXPECT_NE(console.find("Current Time      : "), std::string::npos);
    EXPECT_EQ(console.find("Compile Date"), std::string::npos);
    EXPECT_NE(console.find(" * to finish.   \n"), std::string::npos);
}
