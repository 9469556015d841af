/*
 * Checks VESKTimer by what it leaves outside itself: the report file, the text sent to std::cout
 * and times compared with a second reading of the clock. The Timers fixture gives a test its own
 * temporary folder; activeTimer points a timer at a report there, and reportOf writes that report
 * and parses it back into names and seconds. Real sleeps give the lower bounds of the measured
 * times, and readings taken around the calls give the upper bounds. The static tic and toc are
 * tested without the fixture.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "language/VESKTimer.h"

namespace fs = std::filesystem;

namespace {
void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string readFile(fs::path const& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Swaps the buffer of std::cout for a local one while print runs. The old buffer must go back
// before this function returns, or std::cout would keep a pointer to a destroyed object.
std::string printed(VESKTimer& t)
{
    std::ostringstream buffer;
    std::streambuf* old = std::cout.rdbuf(buffer.rdbuf());
    t.print();
    std::cout.rdbuf(old);
    return buffer.str();
}

// The names are held twice on purpose: the vector keeps the order of the lines in the file, which
// the map would lose by sorting its keys.
struct Report {
    std::string header;
    std::vector<std::string> names;
    std::map<std::string, double> seconds;
};

// Parses the report: the header line, then "name : seconds" lines.
Report parse(std::string const& text)
{
    Report r;
    std::istringstream in(text);
    std::getline(in, r.header);
    for (std::string line; std::getline(in, line);) {
        // The separator is three characters long, so the number starts at colon + 3: in "a : 0.5"
        // colon is 1, the name is "a" and stod reads from index 4.
        auto const colon = line.find(" : ");
        std::string const name = line.substr(0, colon);
        r.names.push_back(name);
        r.seconds[name] = std::stod(line.substr(colon + 3));
    }
    return r;
}

// The folder name joins the process id and the test name, so tests run at the same time in
// separate processes do not share files. SetUp deletes the folder first, because an earlier
// process with the same id may have left one behind.
struct Timers : ::testing::Test {
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vesk_timer_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(char const* name) const { return (dir / name).string(); }
    // Needs a timer made by activeTimer, since it reads whatever reportPath names. It writes the
    // report anew on each call, so a test can follow the sums step by step.
    Report reportOf(VESKTimer& t) const
    {
        t.report();
        return parse(readFile(reportPath));
    }
    fs::path dir;
    std::string reportPath;
    VESKTimer activeTimer(std::string header = "model_stage")
    {
        reportPath = file("report.txt");
        VESKTimer t;
        t.setReportFileName(reportPath, header);
        return t;
    }
};
} // namespace

// A file name and header given to the constructor do not activate the timer; setReportFileName
// does, as activeTimer shows. While inactive, every call here must pass without an effect, and
// report must create no file.
TEST_F(Timers, InactiveSetDoesNothing)
{
    VESKTimer t(file("never.txt"), "header");
    t.start("a");
    t.stop("a");
    t.reset("b");
    t.remove("a");
    t.clearAll();
    t.report();
    EXPECT_FALSE(fs::exists(file("never.txt")));
    EXPECT_EQ(printed(t), "VESKTimer inactive.\n");
}

// Byte order puts capitals before the underscore and the underscore before small letters, so
// SOE_Form_K precedes SOE_Form_b and "_x" precedes "a1". A name that is the start of another comes
// first, as HDF5_write does. Calling reset on an unknown name is enough to list it.
TEST_F(Timers, ReportListsNamesInByteOrder)
{
    VESKTimer t = activeTimer();
    EXPECT_EQ(reportOf(t).names.size(), 0u);
    EXPECT_EQ(readFile(reportPath), "model_stage\n");
    for (char const* name : {"SOE_Solve", "SOE_Solution", "SOE_Form_b", "SOE_Form_K", "HDF5_write_global_data",
                             "HDF5_write", "Domain_Element_Commit_and_output", "Constitutive_Integration", "a1",
                             "_x"})
        t.reset(name);
    Report const r = reportOf(t);
    std::vector<std::string> const expected{"Constitutive_Integration",
                                            "Domain_Element_Commit_and_output",
                                            "HDF5_write",
                                            "HDF5_write_global_data",
                                            "SOE_Form_K",
                                            "SOE_Form_b",
                                            "SOE_Solution",
                                            "SOE_Solve",
                                            "_x",
                                            "a1"};
    EXPECT_EQ(r.names, expected);
    EXPECT_EQ(r.header, "model_stage");
    EXPECT_EQ(printed(t), readFile(reportPath));
}

// The timers read the system clock; so does this stopwatch, which brackets
// each measured interval from outside (a busy machine lengthens the sleeps
// and the gaps between the calls, and both readings with them).
namespace {
double secondsSince(std::chrono::system_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::system_clock::now() - from).count();
}

// The report prints six significant digits.
constexpr double printed_rounding = 1e-5;
} // namespace

TEST_F(Timers, StopMeasuresFromTheLatestStart)
{
    VESKTimer t = activeTimer();
    // start, stop, stop: the second stop adds the time since the same start
    auto const beforeTwice = std::chrono::system_clock::now();
    t.start("twice");
    sleepMs(40);
    t.stop("twice");
    // Read after stop, while beforeTwice was read before start, so this interval encloses the
    // timer's own and bounds it from above.
    double const firstStop = secondsSince(beforeTwice);
    sleepMs(40);
    t.stop("twice");
    double const secondStop = secondsSince(beforeTwice);
    // start, start, stop: measured from the second start, which came at
    // least 250 ms after the first
    t.start("restarted");
    sleepMs(250);
    auto const beforeSecondStart = std::chrono::system_clock::now();
    t.start("restarted");
    sleepMs(20);
    t.stop("restarted");
    double const sinceSecondStart = secondsSince(beforeSecondStart);
    Report const r = reportOf(t);
    // The first stop adds at least 40 ms and the second at least 80 ms, since both count from the
    // one start: 0.120 s in total. Adding only the time between the stops would give about 0.080 s
    // and fail.
    EXPECT_GE(r.seconds.at("twice"), 0.040 + 0.080);
    EXPECT_LE(r.seconds.at("twice"), (firstStop + secondStop) * (1 + printed_rounding));
    EXPECT_GE(r.seconds.at("restarted"), 0.020);
    // From the first start it would be at least 250 ms longer.
    EXPECT_LE(r.seconds.at("restarted"), sinceSecondStart * (1 + printed_rounding));
}

TEST_F(Timers, ResetRemoveAndClear)
{
    VESKTimer t = activeTimer();
    t.start("kept");
    sleepMs(30);
    t.stop("kept");
    // Taken from the printed report, like the value compared with it below, so the two can be
    // tested for exact equality: neither reset nor resetAll may change an existing sum.
    double const before = reportOf(t).seconds.at("kept");
    t.reset("kept");
    t.reset("fresh");
    t.resetAll();
    Report r = reportOf(t);
    EXPECT_EQ(r.seconds.at("kept"), before);
    EXPECT_EQ(r.seconds.at("fresh"), 0.0);

    // remove drops the line; a later stop adds the time since the kept start
    t.remove("kept");
    r = reportOf(t);
    EXPECT_EQ(r.seconds.count("kept"), 0u);
    t.stop("kept");
    // The start came before the 30 ms sleep and outlives remove, so this one stop brings back at
    // least 0.030 s.
    EXPECT_GE(reportOf(t).seconds.at("kept"), 0.030);

    t.clearAll();
    t.report();
    EXPECT_EQ(readFile(reportPath), "model_stage\n");
}

TEST_F(Timers, LaterReportsCarryTheSumsUnderTheNewName)
{
    VESKTimer t = activeTimer("m_stage1");
    t.start("Output");
    sleepMs(20);
    t.stop("Output");
    t.report();
    std::string const first = readFile(reportPath);

    { std::ofstream(file("second.txt")) << "old content that must go\nmore\nand more\n"; }
    // Changing the file keeps the sums. The next stop adds the time since the old start, at least
    // another 20 ms, which makes the second report's figure the larger one, while the first file
    // must stay as it was.
    t.setReportFileName(file("second.txt"), "m_stage2");
    t.stop("Output");
    t.report();
    EXPECT_EQ(readFile(reportPath), first);
    Report const a = parse(first), b = parse(readFile(file("second.txt")));
    EXPECT_EQ(b.header, "m_stage2");
    EXPECT_GT(b.seconds.at("Output"), a.seconds.at("Output"));
}

// The parent folder does not exist, so the file cannot be opened. The report must neither throw
// nor create the folder.
TEST_F(Timers, UnwritableReportIsSkipped)
{
    VESKTimer t;
    t.setReportFileName(file("no_such_folder/report.txt"), "h");
    t.reset("a");
    t.report();
    EXPECT_FALSE(fs::exists(file("no_such_folder")));
}

TEST(Stopwatch, TocMeasuresFromTheSameTic)
{
    auto const beforeTic = std::chrono::system_clock::now();
    VESKTimer::tic();
    double const first = VESKTimer::toc();
    EXPECT_GE(first, 0.0);
    EXPECT_LE(first, secondsSince(beforeTic));
    sleepMs(30);
    double const second = VESKTimer::toc();
    // Reading toc does not restart the measurement: the second reading contains the first plus the
    // 30 ms sleep.
    EXPECT_GE(second, first + 0.030);
}
