#include <filesystem>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFiles.h"
#include "domain/patterns/ConstantSeries.h"
#include "domain/patterns/NumberFile.h"
#include "domain/patterns/PathSeries.h"
#include "domain/patterns/PathTimeSeries.h"
#include "numerics/Vector.h"
#include "../../numerics/TestValues.h"

namespace {

struct TimeAndFactor {
    double t;
    double factor;
};

TEST(PathSeries, ValuesAtBetweenAndPastTheirPoints)
{
    PathSeries series(vec({1.0, 2.0, 3.0}), 0.5, 2.0);
    const TimeAndFactor cases[] = {
        {-0.25, 0.0},  // before time 0
        {0.0, 2.0},    // first value
        {0.25, 3.0},   // halfway between 1 and 2
        {0.5, 4.0},    // second value
        {0.875, 5.5},  // three quarters between 2 and 3
        {1.0, 6.0},    // the last value at its own time
        {1.1, 0.0},    // past the last value
        {5.0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(series.getFactor(c.t), c.factor, 1e-12) << "t = " << c.t;
    EXPECT_DOUBLE_EQ(series.getDuration(), 1.5);
    EXPECT_DOUBLE_EQ(series.getTimeIncr(7.0), 0.5);
    EXPECT_DOUBLE_EQ(series.getPeakFactor(), 6.0);
    EXPECT_FALSE(series.inputFailed());
}

TEST(PathSeries, LastValueReachedByAnAccumulatedTime)
{
    // Eleven values 0, 1, ..., 10 at step 0.1; the time of the last value is
    // reached by adding 0.1 ten times, which is not exactly 1.0.
    Vector v(11);
    for (int i = 0; i < 11; ++i)
        v[i] = i;
    PathSeries series(v, 0.1, 1.0);
    double t = 0.0;
    for (int i = 0; i < 10; ++i)
        t += 0.1;
    EXPECT_NEAR(series.getFactor(t), 10.0, 1e-9);
}

// A run's time summed from n steps of the record's step lands on the last
// sample, past it by rounding in these cases (by 1.5e-9, 1.0e-9 and 1.1e-7
// of a step) or short of it (by 3.7e-9 of a step): each reads the last
// value, as the last sample's exact time does; a time past the last sample
// by 1e-6 of its time is past the record.
struct SummedSteps {
    double step;
    int count;
};
const SummedSteps summedSteps[] = {{0.002, 20000}, {0.1, 7415}, {0.002, 100000}, {0.01, 20000}};

double summed(const SummedSteps& c)
{
    double t = 0.0;
    for (int i = 0; i < c.count; ++i)
        t += c.step;
    return t;
}

TEST(PathSeries, ATimeSummedFromStepsReadsTheLastValue)
{
    for (const SummedSteps& c : summedSteps) {
        // Values 0 at t = 0, then 2 to the last, at the record's own step.
        Vector v(c.count + 1);
        for (int i = 1; i <= c.count; ++i)
            v[i] = 2.0;
        PathSeries series(v, c.step, 1.5);
        const double t = summed(c);
        EXPECT_EQ(series.getFactor(t), 3.0) << c.count << " steps of " << c.step << " s: t = " << t;
        EXPECT_EQ(series.getFactor(c.count * c.step), 3.0) << c.count << " steps of " << c.step << " s";
        EXPECT_EQ(series.getFactor(c.count * c.step * (1 + 1e-6)), 0.0) << c.count << " steps of " << c.step << " s";
    }
}

TEST(PathTimeSeries, ATimeSummedFromStepsReadsTheLastValue)
{
    for (const SummedSteps& c : summedSteps) {
        Vector v(c.count + 1), T(c.count + 1);
        for (int i = 0; i <= c.count; ++i) {
            T[i] = i * c.step;
            v[i] = i == 0 ? 0.0 : 2.0;
        }
        // Walked through step by step, as a run reads it, and looked up at
        // once from the start.
        PathTimeSeries walked(v, T, 1.5), atOnce(v, T, 1.5);
        double t = 0.0, last = 0.0;
        for (int i = 0; i < c.count; ++i) {
            t += c.step;
            last = walked.getFactor(t);
        }
        EXPECT_EQ(last, 3.0) << c.count << " steps of " << c.step << " s: t = " << t;
        EXPECT_EQ(atOnce.getFactor(t), 3.0) << c.count << " steps of " << c.step << " s: t = " << t;
        EXPECT_EQ(atOnce.getFactor(c.count * c.step * (1 + 1e-6)), 0.0) << c.count << " steps of " << c.step << " s";
    }
}

TEST(PathTimeSeries, AJumpReachedByASummedTimeGivesTheValueBeforeIt)
{
    // Times 0, 0.002, ..., 40, then 40 again and 41: a jump from 1 to 5 at
    // t = 40, which 20,000 summed steps of 0.002 s pass by rounding. Coming
    // from earlier times the jump's time gives the value before it, as its
    // exact time does; the next step is past it.
    const int n = 20000;
    Vector v(n + 3), T(n + 3);
    for (int i = 0; i <= n; ++i) {
        T[i] = i * 0.002;
        v[i] = 1.0;
    }
    T[n + 1] = 40.0;
    v[n + 1] = 5.0;
    T[n + 2] = 41.0;
    v[n + 2] = 5.0;
    PathTimeSeries series(v, T, 1.0);
    double t = 0.0;
    for (int i = 0; i < n; ++i) {
        t += 0.002;
        series.getFactor(t);
    }
    ASSERT_GT(t, 40.0);
    EXPECT_EQ(series.getFactor(t), 1.0);
    EXPECT_EQ(series.getFactor(t + 0.002), 5.0);
    EXPECT_EQ(series.getFactor(t), 5.0);  // now reached from later times
}

TEST(PathSeries, PeakFactorCarriesTheSignOfTheScale)
{
    PathSeries series(vec({-4.0, 3.0}), 1.0, -2.0);
    EXPECT_DOUBLE_EQ(series.getPeakFactor(), -8.0);
}

TEST(PathSeries, WithoutValuesAnswersZeroAndWarns)
{
    testing::internal::CaptureStderr();
    PathSeries series(Vector(), 0.5, 1.0);
    EXPECT_TRUE(series.inputFailed());
    EXPECT_EQ(series.getFactor(0.0), 0.0);
    EXPECT_EQ(series.getDuration(), 0.0);
    EXPECT_EQ(series.getPeakFactor(), 0.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("PathSeries::getDuration() on empty Vector"), std::string::npos);
    EXPECT_NE(err.find("PathSeries::getPeakFactor() on empty Vector"), std::string::npos);
}

TEST(PathSeries, TimeIncrementMustBePositive)
{
    for (double dt : {0.0, -0.5}) {
        testing::internal::CaptureStderr();
        PathSeries series(vec({1.0, 2.0}), dt, 1.0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(series.inputFailed()) << dt;
        EXPECT_NE(err.find("is not positive"), std::string::npos) << err;
    }
}

TEST(PathTimeSeries, LookupDependsOnTheDirectionOfApproachAtAJump)
{
    // Times 0, 1, 1, 2 hold a jump from 10 to 20 at t = 1.
    PathTimeSeries series(vec({0.0, 10.0, 20.0, 20.0}), vec({0.0, 1.0, 1.0, 2.0}), 3.0);
    const TimeAndFactor calls[] = {
        {0.5, 15.0},   // 5 * 3
        {1.0, 30.0},   // reached from below: 10 * 3
        {1.5, 60.0},   // 20 * 3
        {1.0, 60.0},   // reached from above: 20 * 3
        {2.0, 60.0},
        {2.5, 0.0},    // past the last time
        {-1.0, 0.0},   // before the first time
        {0.25, 7.5},
    };
    for (const auto& c : calls)
        EXPECT_NEAR(series.getFactor(c.t), c.factor, 1e-12) << "t = " << c.t;
    EXPECT_DOUBLE_EQ(series.getDuration(), 2.0);
    EXPECT_DOUBLE_EQ(series.getTimeIncr(0.3), 1.0);
}

TEST(PathTimeSeries, NegativeTimesAreInterpolated)
{
    PathTimeSeries series(vec({0.0, 4.0}), vec({-1.0, 1.0}), 1.0);
    EXPECT_NEAR(series.getFactor(-0.5), 1.0, 1e-12);
}

TEST(PathTimeSeries, SinglePairGivesItsValueOnlyAtItsTime)
{
    PathTimeSeries series(vec({5.0}), vec({2.0}), 1.0);
    EXPECT_EQ(series.getFactor(2.0), 5.0);
    EXPECT_EQ(series.getFactor(2.5), 0.0);
    EXPECT_EQ(series.getFactor(1.5), 0.0);
    EXPECT_EQ(series.getFactor(2.0), 5.0);
}

TEST(PathTimeSeries, VectorsOfDifferentLengthsAreRefused)
{
    testing::internal::CaptureStderr();
    PathTimeSeries series(vec({1.0, 2.0, 3.0}), vec({0.0, 1.0, 2.0, 3.0}), 1.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(series.inputFailed());
    EXPECT_EQ(series.getNumValues(), 0);
    EXPECT_NE(err.find("not of the same size"), std::string::npos);
}

TEST(OneFactorSeries, ConstantAndLinear)
{
    ConstantSeries constant(2.5);
    LinearSeries linear(-2.0);
    for (double t : {-1.0, 0.0, 3.0}) {
        EXPECT_EQ(constant.getFactor(t), 2.5);
        EXPECT_EQ(linear.getFactor(t), -2.0 * t);
    }
    EXPECT_EQ(linear.getPeakFactor(), -2.0);
    EXPECT_EQ(constant.getDuration(), 0.0);
    EXPECT_EQ(linear.getTimeIncr(4.0), 1.0);
}

// ---- text files ----------------------------------------------------------

class SeriesFiles : public TempDirTest {};

struct FileCase {
    const char* name;
    std::string text;
    std::vector<double> values;  // empty: the file must be refused
    const char* message;         // part of the error message
};

TEST_F(SeriesFiles, ValuesFileForms)
{
    const FileCase cases[] = {
        {"blanks_tabs_lines", "1 2\t3\n\n  4e-1\r\n-5E+1 +6.", {1, 2, 3, 0.4, -50, 6}, ""},
        // The numbers in order, whatever the lines: a line of two among lines
        // of one is two values, a step apart, and the values after it a step
        // later.
        {"a_line_of_two_among_lines_of_one", "0\n1 7\n2\n3\n", {0, 1, 7, 2, 3}, ""},
        // Pairs written several to a line, the last line of one pair, are
        // no time column: read as values, the numbers in order.
        {"pairs_several_a_line_and_an_uneven_last_line", "0 0 0.01 0.3\n0.02 0.6 0.03 0.3\n0.04 0\n",
         {0, 0, 0.01, 0.3, 0.02, 0.6, 0.03, 0.3, 0.04, 0}, ""},
        {"commas_between_values", "1, 2,\t3\n4 , 5,\n", {1, 2, 3, 4, 5}, ""},
        {"comma_without_blank", "1,2\n", {}, "a comma that separates two values takes a blank after it"},
        {"header_line", "acceleration\n1 2 3\n", {}, "line 1: \"acceleration\" is not a number"},
        {"decimal_commas", "1,5 2,5\n", {}, "a point, not a comma"},
        {"text_after_data", "1 2\n3 end\n", {}, "line 2: \"end\""},
        {"not_finite", "1 nan 2\n", {}, "\"nan\" is not a number"},
        // A number written beyond the range of doubles is named so, not as
        // no number (nor, on the first line, as a header).
        {"beyond_the_largest", "1e400 2\n", {},
         "line 1: \"1e400\" is out of the range of numbers the program holds (a magnitude of at most about 1.8e308, "
         "and 0 or at least about 4.9e-324)"},
        {"beyond_the_smallest", "1\n-2.5e-400,\n", {}, "line 2: \"-2.5e-400,\" is out of the range of numbers"},
        {"largest_held", "1.7e308 4.9e-324\n", {1.7e308, 4.9e-324}, ""},
        {"number_glued_to_text", "1 2x\n", {}, "\"2x\""},
        {"empty_file", "  \n", {}, "holds no numbers"},
        {"binary_bytes", std::string("1 2\n3\0\377 4\n", 10), {}, "line 2: a byte that is not text (0x00) at column 2"},
        {"dos_end_of_file_mark", "1 2\n3 4\n\x1A", {},
         "line 3: a byte that is not text (0x1A, Ctrl-Z, a DOS end-of-file mark) at column 1"},
        {"fortran_exponent", "1\n2.5d-3\n", {},
         "line 2: \"2.5d-3\" is not a number (an exponent written with d, as Fortran writes it: write it with e, "
         "\"2.5e-3\")"},
        {"word_too_long", "1\n" + std::string(300, '7') + "\n", {}, "line 2: \"7777"},
    };
    for (const auto& c : cases) {
        const std::string file = writeFile(c.name, c.text);
        testing::internal::CaptureStderr();
        PathSeries series(file, 0.5, 1.0);
        const std::string err = testing::internal::GetCapturedStderr();
        SCOPED_TRACE(c.name);
        if (c.values.empty()) {
            EXPECT_TRUE(series.inputFailed());
            EXPECT_EQ(series.getNumValues(), 0);
            EXPECT_NE(err.find(file), std::string::npos) << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        } else {
            EXPECT_FALSE(series.inputFailed()) << err;
            ASSERT_EQ(series.getNumValues(), static_cast<int>(c.values.size()));
            for (std::size_t i = 0; i < c.values.size(); ++i)
                EXPECT_DOUBLE_EQ(series.getFactor(0.5 * i), c.values[i]);
        }
    }
}

TEST_F(SeriesFiles, MissingFileWarnsOnceAndFails)
{
    const std::string file = path("absent.txt");
    testing::internal::CaptureStderr();
    PathSeries series(file, 0.1, 1.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(series.inputFailed());
    EXPECT_EQ(err, "WARNING - PathSeries::PathSeries() - could not open file " + file + "\n");

    testing::internal::CaptureStderr();
    PathTimeSeries pairs(file, 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING - PathTimeSeries::PathTimeSeries() - could not open file " + file + "\n");
    EXPECT_TRUE(pairs.inputFailed());
}

// A file of pairs holds a time and its value on each line (or several
// pairs a line); what would be read as pairs of the wrong numbers is refused
// with its file and line.
TEST_F(SeriesFiles, PairsFileForms)
{
    const std::string good = writeFile("pairs", "0 0\n1 10\n2 0\n");
    PathTimeSeries series(good, 2.0);
    EXPECT_FALSE(series.inputFailed());
    EXPECT_NEAR(series.getFactor(1.5), 10.0, 1e-12);
    EXPECT_DOUBLE_EQ(series.getDuration(), 2.0);

    const struct {
        const char* name;
        const char* text;
        std::vector<double> times;  // empty: refused
        const char* message;
    } cases[] = {
        {"two pairs a line", "0 0 1 10\n2 0\n", {0, 1, 2}, ""},
        {"comma between time and value", "0, 0\n1, 10\n2, 0\n", {0, 1, 2}, ""},
        {"odd count", "0 0\n1 10\n2\n", {}, "holds 5 numbers, an odd count"},
        // Sixty lines of 1 would be thirty pairs at t = 1.
        {"one value a line", "1\n1\n1\n1\n", {}, "holds one number a line (4 lines): values without their times"},
        {"time and two values a line", "0 0 0\n0.01 0.5 0.2\n0.02 0.7 0.1\n0.03 0.2 0.3\n", {},
         "line 1 holds 3 numbers, an odd count, where (time, value) pairs are read"},
        // Told by its first line, whatever the count of its lines makes
        // of the count of its numbers.
        {"time and two values a line, an odd count of lines", "0 0 0\n0.01 0.5 0.2\n0.02 0.7 0.1\n", {},
         "line 1 holds 3 numbers, an odd count, where (time, value) pairs are read"},
        {"a time without its value on the last line", "0 0\n1 10\n2\n", {},
         "holds 5 numbers, an odd count: the time of line 3 has no value"},
        {"three pairs at one time", "0 0\n1 0\n1 5\n1 7\n2 5\n", {},
         "line 4: the time 1 is the time of the two pairs before it as well (lines 2 and 3)"},
        // A count line above the pairs would shift every time onto a value.
        {"count line above the pairs", "\n3\n0 0\n1 10\n2 0\n", {},
         "line 2 holds one number, 3 (the count of the pairs below it), above 3 (time, value) pairs: a line of its "
         "own (a count line), which (time, value) pairs do not take; delete it"},
        {"count of the numbers above the pairs", "4\n0 0 1 10\n", {},
         "line 1 holds one number, 4 (the count of the numbers below it), above 2 (time, value) pairs"},
        {"one number above the pairs", "0.5\n0 0\n1 10\n2 0\n", {},
         "line 1 holds one number, 0.5, above 3 (time, value) pairs"},
    };
    for (const auto& c : cases) {
        const std::string file = writeFile("f", c.text);
        testing::internal::CaptureStderr();
        PathTimeSeries read(file, 1.0);
        const std::string err = testing::internal::GetCapturedStderr();
        SCOPED_TRACE(c.name);
        if (c.times.empty()) {
            EXPECT_TRUE(read.inputFailed());
            EXPECT_EQ(read.getNumValues(), 0);
            EXPECT_NE(err.find(file), std::string::npos) << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
            // Outside a statement that tells it in its own line, every check
            // of the reader reads "<reader> - file ...".
            EXPECT_NE(err.find(" - file \""), std::string::npos) << err;
        } else {
            EXPECT_FALSE(read.inputFailed()) << err;
            EXPECT_EQ(read.getNumValues(), static_cast<int>(c.times.size()));
            EXPECT_NEAR(read.getFactor(1.0), 10.0, 1e-12);
        }
    }
}

// A folder opens as a stream and reads as nothing, and a file whose reading
// fails reads as one that ends there: each is named, not taken for a file
// of no numbers or of the numbers before the failure.
TEST_F(SeriesFiles, AFolderOrAFileThatCannotBeReadIsNamed)
{
    const std::string folder = path("record");
    std::filesystem::create_directories(folder);
    const number_file::Result inFolder = *number_file::read(folder);
    EXPECT_EQ(inFolder.status, number_file::Status::folder);
    EXPECT_EQ(number_file::describe(inFolder, folder), "\"" + folder + "\" is a folder, not a file");
    // Reading the process's memory from its start fails at once (nothing is
    // mapped at address 0); where the system does not let it open, it is a
    // file that cannot be opened.
    const number_file::Result failing = *number_file::read("/proc/self/mem");
    if (failing.status != number_file::Status::cannotOpen) {
        EXPECT_EQ(failing.status, number_file::Status::readError);
        EXPECT_EQ(number_file::describe(failing, "/proc/self/mem"),
                  "file \"/proc/self/mem\", line 1: a read error stopped the reading there; the file is not taken as "
                  "ending there");
    }
    for (const std::string& file : {folder, std::string("/proc/self/mem")}) {
        testing::internal::CaptureStderr();
        PathSeries series(file, 0.5, 1.0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(series.inputFailed()) << file;
        EXPECT_NE(err.find(file), std::string::npos) << err;
    }
}

// A device that never ends is stopped at its first byte, not read until the
// memory runs out.
TEST_F(SeriesFiles, EndlessDeviceIsRefusedAtOnce)
{
    const number_file::Result result = *number_file::read("/dev/zero");
    EXPECT_EQ(result.status, number_file::Status::notText);
    EXPECT_EQ(result.line, 1);
    EXPECT_TRUE(result.values.empty());
}

// Times that go back are refused with the line where they do, in a file of
// pairs and in a file of times; equal times (a jump) stay accepted.
TEST_F(SeriesFiles, TimesThatGoBackAreRefusedWithTheirLine)
{
    const std::string reversed = writeFile("reversed", "2 2\n1 1\n0 0\n");
    testing::internal::CaptureStderr();
    PathTimeSeries pairs(reversed, 1.0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(pairs.inputFailed());
    EXPECT_EQ(pairs.getNumValues(), 0);
    EXPECT_NE(err.find("file \"" + reversed + "\", line 2: the time 1 is before the time 2"), std::string::npos)
        << err;

    const std::string values = writeFile("values", "0 4 8 9");
    const std::string times = writeFile("times", "0\n2\n4\n3\n");
    testing::internal::CaptureStderr();
    PathTimeSeries twoFiles(values, times, 1.0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(twoFiles.inputFailed());
    EXPECT_NE(err.find(times + "\", line 4: the time 3 is before the time 4"), std::string::npos) << err;

    // A pair far below the one before it, its line a step from that one's of
    // one, of a byte's largest (254 and 255, where the step is kept aside)
    // and beyond: the pair after it, whose time goes back, is told at its
    // line, counted by hand (the empty lines between and the two lines).
    for (const int gap : {1, 254, 255, 256, 70000}) {
        SCOPED_TRACE(gap);
        std::string text = "0 0\n" + std::string(static_cast<std::size_t>(gap - 1), '\n') + "2 1\n1 2\n";
        const std::string far = writeFile("far", text);
        testing::internal::CaptureStderr();
        PathTimeSeries farPairs(far, 1.0);
        err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(farPairs.inputFailed());
        EXPECT_NE(err.find("file \"" + far + "\", line " + std::to_string(gap + 2) +
                           ": the time 1 is before the time 2 listed ahead of it"),
                  std::string::npos)
            << err;
    }

    const std::string jump = writeFile("jump", "0 0\n1 0\n1 5\n2 5\n");
    PathTimeSeries stepped(jump, 1.0);
    EXPECT_FALSE(stepped.inputFailed());
    EXPECT_DOUBLE_EQ(stepped.getFactor(1.5), 5.0);
}

TEST_F(SeriesFiles, ValuesAndTimesFiles)
{
    const std::string values = writeFile("values", "0 4 8");
    const std::string times = writeFile("times", "0 2 4");
    const std::string shortTimes = writeFile("short", "0 2");
    PathTimeSeries series(values, times, 1.0);
    EXPECT_FALSE(series.inputFailed());
    EXPECT_NEAR(series.getFactor(3.0), 6.0, 1e-12);

    testing::internal::CaptureStderr();
    PathTimeSeries refused(values, shortTimes, 1.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(refused.inputFailed());
    EXPECT_NE(err.find("do not contain same number of points"), std::string::npos);
}

}  // namespace

// A column of times is told from a file of values at equal steps: the same
// count of two numbers or more on every line that holds numbers, at least two
// such lines, the first number growing from line to line; with three or more
// a line (time, ax, ay), over three lines or more, by equal steps, beside
// values that do not grow throughout. Records of one or of several values a
// line, and columns whose first does not grow, are values; so is what the
// reader itself refuses (a word, a device).
TEST_F(SeriesFiles, TimeColumnsAreToldFromValuesAtEqualSteps)
{
    const struct {
        const char* name;
        const char* text;
        int lines;    // 0: values
        int columns;
        int headLine = 0;  // a line of one number above the columns
    } cases[] = {
        {"pairs", "0 0\n0.01 0.3\n0.02 0.6\n", 3, 2},
        {"pairs with blank lines, tabs and no last line end", "\n0\t0\r\n\n0.5 1e-3\n1 -2", 3, 2},
        {"pairs separated by a comma", "0, 0\n0.01, 0.3\n0.02, 0.6\n", 3, 2},
        {"negative times growing", "-1 5\n-0.5 4\n", 2, 2},
        {"time and two values", "0 0 0\n0.01 0.156 0\n0.02 0.309 0\n0.03 0.454 0\n", 4, 3},
        {"time and three values", "0 1 2 3\n0.5 -1 2 0\n1 1 0 3\n", 3, 4},
        {"one value a line", "0\n0.3\n0.6\n", 0, 0},
        {"one value a line, and two on one", "0\n1 7\n2\n3\n", 0, 0},
        {"five values a line", "0 0.1 0.2 0.3 0.4\n0.5 0.6 0.7 0.8 0.9\n1 1.1 1.2 1.3 1.4\n", 0, 0},
        {"five values a line, first column growing unevenly", "0 -1 2 1 0\n0.2 1 -2 0 1\n0.3 0 1 -1 2\n", 0, 0},
        {"three a line over two lines", "0 1 -1\n0.01 2 -2\n", 0, 0},
        {"two a line, first column falling", "0.3 0.2\n0.1 0.0\n", 0, 0},
        {"two a line, first column repeating", "1 0.2\n1 0.4\n", 0, 0},
        {"three a line, then two", "0 1 2\n0.01 1 2\n0.02 1\n", 0, 0},
        {"one pair", "0 0.5\n", 0, 0},
        {"pairs several a line, the last line of one pair", "0 0 0.01 0.3\n0.02 0.6 0.03 0.3\n0.04 0\n", 0, 0},
        {"pairs several a line", "0 0 0.01 0.3\n0.02 0.6 0.03 0.3\n", 0, 0},
        {"pairs then a single value", "0 0\n1 1\n2\n", 0, 0},
        {"a word", "time value\n0 0\n1 1\n", 0, 0},
        // A count line does not hide the columns below it.
        {"pairs below a count line", "\n3\n0 0\n0.01 0.3\n0.02 0.6\n", 3, 2, 2},
        {"time and two values below a count line", "4\n0 0 0\n0.01 0.156 0\n0.02 0.309 0\n0.03 0.454 0\n", 4, 3, 1},
        {"one number, then one pair", "3\n0 0.5\n", 0, 0},
        {"two lines of one number above pairs", "3\n3\n0 0\n1 1\n", 0, 0},
        {"one value a line below a count line", "3\n0\n0.3\n0.6\n", 0, 0},
    };
    for (const auto& c : cases) {
        number_file::TimeColumns found;
        const std::string file = writeFile("f", c.text);
        const bool holds = number_file::holdsTimeColumn(file, &found);
        EXPECT_EQ(holds, c.lines > 0) << c.name;
        EXPECT_EQ(found.lines, c.lines) << c.name;
        EXPECT_EQ(found.columns, c.columns) << c.name;
        EXPECT_EQ(found.headLine, c.headLine) << c.name;
        // (time, value) pairs: two numbers a line.
        EXPECT_EQ(holds && found.columns == 2, c.columns == 2) << c.name;
    }
    EXPECT_FALSE(number_file::holdsTimeColumn(path("missing")));
    EXPECT_FALSE(number_file::holdsTimeColumn("/dev/zero"));
}

// While a ReadingOnce lives (a statement's checks and the series it makes),
// a file is read once: written again after its reading, or removed, it gives
// what it gave then, by its name and through a link to it. The count and the
// values of a series come from one text, and a file removed while the
// statement reads it is not refused as missing.
TEST_F(SeriesFiles, AFileIsReadOnceWhileAReadingOnceLives)
{
    const std::string file = writeFile("record", "0 0\n0.01 0.3\n0.02 0.6\n");
    const std::string link = path("link");
    std::filesystem::create_symlink(file, link);
    {
        const number_file::ReadingOnce once;
        ASSERT_EQ(number_file::read(file)->values.size(), 6u);
        writeFile("record", "5\n6\n");
        number_file::TimeColumns found;
        EXPECT_TRUE(number_file::holdsTimeColumn(file, &found));
        EXPECT_EQ(found.lines, 3);
        PathTimeSeries pairs(link, 1.0);
        EXPECT_FALSE(pairs.inputFailed());
        EXPECT_NEAR(pairs.getFactor(0.015), 0.45, 1e-12);
        std::filesystem::remove(file);
        testing::internal::CaptureStderr();
        PathSeries values(file, 0.01, 1.0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(values.getNumValues(), 6);
        EXPECT_DOUBLE_EQ(values.getFactor(0.01), 0.0);
        EXPECT_DOUBLE_EQ(values.getFactor(0.03), 0.3);
    }
    // Outside it, each reading reads what is there.
    EXPECT_EQ(number_file::read(file)->status, number_file::Status::cannotOpen);
}

// A first line of one whole number, 3 or more, that counts the numbers below
// it is told from a record of values: a reader of values would take it for
// the first value. Counts of other things, fewer values, words and a number
// that is no count are not.
TEST_F(SeriesFiles, CountLinesAboveValuesAreTold)
{
    const struct {
        const char* name;
        const char* text;
        int line;  // 0: no count line
        long long count;
    } cases[] = {
        {"count line", "4\n0\n0.3\n0.6\n0.3\n", 1, 4},
        {"after blank lines, the values several a line", "\n\n5\n0 0.1 0.2\n0.3 0.4\n", 3, 5},
        {"written with a point", "3.0\n1\n2\n3", 1, 3},
        {"a count of more", "5\n0\n0.3\n0.6\n", 0, 0},
        {"a count of fewer", "2\n0\n0.3\n0.6\n", 0, 0},
        {"no whole number", "2.5\n0\n0.3\n", 0, 0},
        {"a record of two below a 2", "2\n1\n1\n", 0, 0},
        // Counts below 3 are not told: a short record starts with one by
        // chance too often.
        {"a record of one below a 1", "1\n1\n", 0, 0},
        {"the smallest count told", "3\n0\n0.3\n0.6\n", 1, 3},
        {"two on the first line", "3 0\n1\n2\n3\n", 0, 0},
        {"a word below", "3\n1\nx\n3\n", 0, 0},
        {"nothing below", "3\n", 0, 0},
    };
    for (const auto& c : cases) {
        number_file::LineNumber line = 0;
        long long count = 0;
        const bool told = number_file::countLineAboveValues(writeFile("f", c.text), line, count);
        EXPECT_EQ(told, c.line != 0) << c.name;
        EXPECT_EQ(line, c.line) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
    }
    number_file::LineNumber line = 0;
    long long count = 0;
    EXPECT_FALSE(number_file::countLineAboveValues(path("missing"), line, count));
}


// A number file's lines are counted in 64 bits: a word that is no number
// past line 2^31 (a stream of empty lines) is told at its line, which a
// count in an int told as -2147483643 (or 5 past 2^32).
TEST(NumberLines, AWordPastTwoToTheThirtyOneLinesIsToldAtItsLine)
{
    static_assert(sizeof(number_file::Result::line) == 8 && sizeof(number_file::LineCount::line) == 8);
    static_assert(sizeof(text_file::TextFile(std::string()).lineNumber()) == 8);
    for (const long long first : {(1LL << 31) + 2, (1LL << 32) + 2}) {
        std::istringstream text("1\n\n\nx1\n");
        const number_file::Result read = number_file::read(text, first);
        EXPECT_EQ(read.status, number_file::Status::notANumber);
        EXPECT_EQ(read.line, first + 3);
        ASSERT_EQ(read.lines.size(), 1u);
        EXPECT_EQ(read.lines.front(), first);
        EXPECT_NE(number_file::describe(read, "S").find("line " + std::to_string(first + 3)), std::string::npos)
            << number_file::describe(read, "S");
    }
}
// The lines of a reading, kept a byte a number, give back every line by
// index and in order: steps of 0 and 1, of 254 (the largest a byte keeps)
// and 255 (the first kept aside), steps past a byte, a line count
// past the marks every 64 numbers, and a file's first line far down: at
// 40,000, and lines that pass 2^31 and 2^32 (a stream of that many lines,
// whose lines were told negative or small).
TEST(NumberLines, EveryLineComesBackByIndexAndInOrder)
{
    for (const long long start : {40000LL, (1LL << 31) - 2000, (1LL << 32) - 2000, 3LL << 40}) {
        SCOPED_TRACE(start);
        std::vector<long long> written;
        long long line = start;
        for (int i = 0; i < 1000; ++i) {
            line += i % 133 == 0 ? 255 : i % 7 == 0 ? 1 : i % 97 == 0 ? 300 + i : i % 131 == 0 ? 254 : 0;
            written.push_back(line);
        }
        // A step of 2^33 lines (a stream of empty lines between two numbers).
        written.push_back(line + (1LL << 33));
        number_file::Lines lines;
        for (const long long l : written)
            lines.push_back(l);
        ASSERT_EQ(lines.size(), written.size());
        const auto given = lines.toVector();
        EXPECT_EQ(std::vector<long long>(given.begin(), given.end()), written);
        for (std::size_t i = 0; i < written.size(); ++i)
            ASSERT_EQ(lines[i], written[i]) << i;
        EXPECT_EQ(lines.front(), written.front());
        EXPECT_EQ(lines.back(), written.back());
        // The walk of the lines gives each line's count and first number.
        std::vector<number_file::LineCount> counts = number_file::lineCounts(lines);
        std::size_t first = 0;
        for (const number_file::LineCount& c : counts) {
            ASSERT_EQ(c.first, first);
            EXPECT_EQ(c.line, written[first]);
            first += static_cast<std::size_t>(c.count);
            ASSERT_TRUE(first == written.size() || written[first] != c.line);
        }
        EXPECT_EQ(first, written.size());
        lines.clear();
        EXPECT_TRUE(lines.empty());
        EXPECT_TRUE(lines.begin() == lines.end());
    }
}
