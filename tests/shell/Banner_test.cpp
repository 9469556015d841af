// The banner's version-information file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/Parallel.h"
#include "shell/Banner.h"
#include "shell/Miscellaneous/LogFile/TeeStream.h"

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

namespace {

// The exit words of the keyword table: what the scanner accepts.
std::set<std::string> exit_words_of_the_language()
{
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/src/language/grammar/zuv_keywords.tab");
    std::set<std::string> words;
    for (std::string line; std::getline(in, line);) {
        std::istringstream columns(line);
        std::string code, name, value, text;
        if (std::getline(columns, code, '\t') && std::getline(columns, name, '\t') &&
            std::getline(columns, value, '\t') && std::getline(columns, text) && name == "EXIT_WORD")
            words.insert(text);
    }
    return words;
}

// Runs the test in a folder of its own, where the banner writes its
// version-information file.
class InOwnFolder
{
public:
    explicit InOwnFolder(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))),
          previous_(std::filesystem::current_path())
    {
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    ~InOwnFolder()
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    InOwnFolder(const InOwnFolder&) = delete;
    InOwnFolder& operator=(const InOwnFolder&) = delete;

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

} // namespace

TEST(Banner, TipsNameExactlyTheExitWordsTheLanguageAccepts)
{
    const std::set<std::string> accepted = exit_words_of_the_language();
    InOwnFolder folder("vesk_banner_tips");
    testing::internal::CaptureStdout();
    welcome_msg(0, nullptr);
    const std::string console = testing::internal::GetCapturedStdout();

    const auto from = console.find(" * Type ");
    const auto to = console.find(" * to finish.");
    ASSERT_NE(from, std::string::npos) << console;
    ASSERT_NE(to, std::string::npos) << console;
    const std::string tips = console.substr(from, to - from);
    std::set<std::string> named;
    const std::regex quoted("'([^';]+);?'");
    for (auto it = std::sregex_iterator(tips.begin(), tips.end(), quoted); it != std::sregex_iterator(); ++it)
        named.insert((*it)[1]);

    ASSERT_EQ(accepted.size(), 18u);
    EXPECT_EQ(named, accepted);
}

namespace {

// What a command prints, through a shell (the test's own yardstick).
std::string printed_by(const char* command)
{
    std::string text;
    if (FILE* pipe = popen(command, "r")) {
        char buffer[1024];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

} // namespace

// The run-time user and system are asked of the system itself, and read as
// `whoami` and `uname -norm` print them.
TEST(Banner, RunTimeUserAndSystemAreThoseTheSystemCommandsPrint)
{
    testing::internal::CaptureStdout();
    const std::string user = print_user_info();
    const std::string sysinfo = print_sysinfo();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(user, printed_by("whoami"));
    EXPECT_EQ(sysinfo, printed_by("uname -norm"));
    EXPECT_EQ(console, user + sysinfo);
}

TEST(Banner, RunLogHeaderHoldsTheRunTimeUserAndSystem)
{
    InOwnFolder folder("vesk_banner_log");
    testing::internal::CaptureStdout();
    {
        FileTee tee(std::cout, "run.log");
        welcome_msg(0, nullptr);
    }
    const std::string user = print_user_info();
    const std::string sysinfo = print_sysinfo();
    testing::internal::GetCapturedStdout();

    std::ifstream in("run.log");
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(user.empty());
    EXPECT_NE(text.str().find("\nRuntime User      : " + user + "Runtime Sysinfo   : " + sysinfo + "Current Time      : "),
              std::string::npos)
        << text.str();
}

TEST(Banner, NamesTheThreadCountAndWhereItCameFrom)
{
    const char* before = std::getenv("OMP_NUM_THREADS");
    const std::string kept = before != nullptr ? before : "";
    const int threadsBefore = parallel::threads();
    auto banner = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("vesk_banner_threads_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const auto previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        parallel::configure();
        testing::internal::CaptureStdout();
        welcome_msg(0, nullptr);
        const std::string console = testing::internal::GetCapturedStdout();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
        return console;
    };
    setenv("OMP_NUM_THREADS", "3", 1);
    std::string console = banner();
    EXPECT_NE(console.find("Current Time      : "), std::string::npos);
    EXPECT_NE(console.find("\nThreads           : 3 (OMP_NUM_THREADS)\n"), std::string::npos) << console;
    EXPECT_EQ(parallel::threads(), 3);
    unsetenv("OMP_NUM_THREADS");
    console = banner();
    const std::string cores = std::to_string(parallel::threadsFromEnvironment().count);
    EXPECT_NE(console.find("\nThreads           : " + cores + " (the cores this process may use)\n"), std::string::npos)
        << console;
    if (before != nullptr)
        setenv("OMP_NUM_THREADS", kept.c_str(), 1);
    parallel::setThreads(threadsBefore);
}
