// The banner's version-information file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/Parallel.h"
#include "shell/Banner.h"
#include "shell/BuildInfo.h"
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

// The run-time user and system complete their labels on the console alone:
// the run log holds the labels, run on into the next line (the
// version-information file holds the lines).
TEST(Banner, RunLogHeaderHoldsTheRunTimeLabelsAndTheConsoleTheirLines)
{
    InOwnFolder folder("vesk_banner_log");
    testing::internal::CaptureStdout();
    {
        FileTee tee(std::cout, "run.log");
        welcome_msg(0, nullptr);
    }
    const std::string user = print_user_info();
    const std::string sysinfo = print_sysinfo();
    const std::string console = testing::internal::GetCapturedStdout();

    std::ifstream in("run.log");
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(user.empty());
    EXPECT_NE(text.str().find("\nRuntime User      : Runtime Sysinfo   : Current Time      : "), std::string::npos)
        << text.str();
    EXPECT_EQ(text.str().find("Runtime User      : " + user), std::string::npos) << text.str();
    EXPECT_NE(console.find("\nRuntime User      : " + user + "Runtime Sysinfo   : " + sysinfo + "Current Time      : "),
              std::string::npos)
        << console;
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

namespace {

// What a git command prints in the source tree (its first line), empty
// where the tree is no git checkout.
std::string git_says(const std::string& arguments)
{
    const std::string command = "git -C \"" + std::string(VESK_SOURCE_DIR) + "\" " + arguments + " 2>/dev/null";
    std::FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr)
        return {};
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, out) != nullptr;
    ::pclose(out);
    std::string text = read ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

}  // namespace

// The banner tells the commit the build's sources are at and the time of
// the build: both are written at every build that changes the program or
// moves its commit. They were taken when the build was configured (the
// revision) and when the banner's file was last compiled (the time), so
// that every later build, of later commits, told the old revision and time.
TEST(Banner, TellsTheCommitOfTheBuildAndATimeAfterIt)
{
    const std::string head = git_says("rev-parse --short HEAD");
    if (head.empty())
        GTEST_SKIP() << "the sources are no git checkout";
    const std::string revision = vesk_build::revision;
    EXPECT_EQ(revision.substr(0, revision.find(' ')), head) << revision;
    EXPECT_NE(std::string(vesk_build::version_text).find("; revision " + revision), std::string::npos);
    EXPECT_EQ(std::string(vesk_build::branch), git_says("rev-parse --abbrev-ref HEAD"));
    // The build was made after its commit (a minute's leeway for clocks).
    std::tm made{};
    std::istringstream time(vesk_build::compile_time);
    time >> std::get_time(&made, "%b %d %Y at %H:%M:%S");
    ASSERT_FALSE(time.fail()) << vesk_build::compile_time;
    made.tm_isdst = -1;
    const long long committed = std::stoll(git_says("log -1 --format=%ct HEAD"));
    EXPECT_GE(static_cast<long long>(std::mktime(&made)), committed - 60) << vesk_build::compile_time;
}
