/*
 * Evaluates script calls through ZuvDslCaller objects and compares the C++ text they write with
 * the expected text, character for character. A test names the output with set_outcppfile_name,
 * calls value() on its callers, then reads the file back; the expected text is the head followed
 * by one line per call. The open stream, its name, the output flag and dry_run are globals, so the
 * fixture sets them before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "capture.h"
#include "helpers.h"
#include "language/VESKunits.h"
#include "language/ZUVDSLCALLER.h"
#include "language/transcript.h"
#include "probe.h"

namespace fs = std::filesystem;
using namespace VESKunits;

namespace {
// The targets do nothing and return 0, so a test sees just the written line and how the arguments
// are checked and converted.
int record(double, std::string) { return 0; }
int recordInt(int) { return 0; }
int nothing() { return 0; }

// The block of main stays open here because the tests read the file while calls can still be
// added. Every comparison of a whole output starts from this text, so a change to the written head
// must be repeated here.
std::string const head = "#include \"VESK_API.h\"\n\n\nint main()\n{\n";

std::string readFile(fs::path const& p)
{
    // A file that cannot be opened reads as an empty string, which still fails a comparison with
    // the head.
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each test works in a fresh folder with the transcript closed.
struct Transcript : ::testing::Test {
    void SetUp() override
    {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("vesk_transcript_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The old working folder must be saved before the change, since the tests use relative
        // file names and TearDown has to find its way back.
        previous = fs::current_path();
        fs::current_path(dir);
        closeTranscript();
        FLAG_generate_cpp_output = 1;
    }
    void TearDown() override
    {
        closeTranscript();
        FLAG_generate_cpp_output = 0;
        ZuvDslCallerBase::dry_run = false;
        // Leave the folder before deleting it, or the process would be left in a working folder
        // that no longer exists.
        fs::current_path(previous);
        fs::remove_all(dir);
    }
    static void closeTranscript()
    {
        // Deleting the stream flushes and closes it. The pointer is cleared at once, so a second
        // call deletes null, which does nothing; tests call this in their body and TearDown calls
        // it again.
        delete ZuvDslCallerBase::cppfile;
        ZuvDslCallerBase::cppfile = nullptr;
        out_cpp_filename.clear();
    }
    Expression* keep(Expression* e)
    {
        // The fixture owns the expression from here on and frees it after the test body has ended,
        // so a caller object local to the test can hold the raw pointer.
        owned.emplace_back(e);
        return e;
    }
    fs::path dir, previous;
    std::vector<std::unique_ptr<Expression>> owned;
};
} // namespace

TEST_F(Transcript, NamesAndHead)
{
    // A name without ".cpp" gets it appended, while "run.cppold" stays as it is: the letters need
    // not end the name.
    struct Case {
        char const* given;
        char const* file;
    } const cases[] = {
        {"frame.zuv", "frame.zuv.cpp"}, {"bridge", "bridge.cpp"}, {"run.cpp", "run.cpp"},
        {"run.cppold", "run.cppold"},
    };
    for (auto const& c : cases) {
        closeTranscript();
        set_outcppfile_name(c.given);
        EXPECT_EQ(out_cpp_filename, c.file);
        // The stream is still open, so buffered text has to reach the disk before the file is
        // read.
        ZuvDslCallerBase::cppfile->flush();
        EXPECT_EQ(readFile(c.file), head) << c.file;
    }
}

TEST_F(Transcript, NeverReplacesTheScriptItself)
{
    { std::ofstream("run.cpp") << "print 1;\n"; }
    // The second argument is the script's own path. "run.cpp" would normally be kept, but opening
    // it for output would wipe the script, so a further ".cpp" is added.
    set_outcppfile_name("run.cpp", "run.cpp");
    EXPECT_EQ(out_cpp_filename, "run.cpp.cpp");
    EXPECT_EQ(readFile("run.cpp"), "print 1;\n");
    EXPECT_EQ(readFile("run.cpp.cpp"), head);

    closeTranscript();
    { std::ofstream("model.cpp.zuv") << "print 2;\n"; }
    // The two paths are spelled differently but mean one file, so comparing them as plain strings
    // would miss the clash.
    set_outcppfile_name("./model.cpp.zuv", "model.cpp.zuv");
    EXPECT_EQ(out_cpp_filename, "./model.cpp.zuv.cpp");
    EXPECT_EQ(readFile("model.cpp.zuv"), "print 2;\n");
}

TEST_F(Transcript, NotWantedMeansNoFile)
{
    // With the flag off the name is still worked out, but no stream is opened.
    FLAG_generate_cpp_output = 0;
    set_outcppfile_name("frame.zuv");
    EXPECT_EQ(out_cpp_filename, "frame.zuv.cpp");
    EXPECT_EQ(ZuvDslCallerBase::cppfile, nullptr);
    EXPECT_FALSE(fs::exists("frame.zuv.cpp"));
}

TEST_F(Transcript, CallLines)
{
    set_outcppfile_name("t");
    VariableTable vars{{"kN", Quantity(1.0, kN)}};
    struct Case {
        Expression* number;
        char const* text;
        // Numbers appear as SI values with six significant digits: 1/3 gives 0.333333, and a bare
        // kN, stored as 1 in its own unit, gives 1000.
        char const* line;
    } const cases[] = {
        {num(2.1e11), "a", "   record(2.1e+11, \"a\");\n"},
        {new Divide(num(1), num(3)), "b", "   record(0.333333, \"b\");\n"},
        {new Times(num(10), new VariableReference("kN", vars)), "", "   record(10000, \"\");\n"},
        {new VariableReference("kN", vars), "c", "   record(1000, \"c\");\n"},
        {num(1e-5), "d", "   record(1e-05, \"d\");\n"},
        {num(100000), "e", "   record(100000, \"e\");\n"},
        // the text of a script cannot leave its string literal
        {num(1), "x\"); system(\"rm -rf /", "   record(1, \"x\\\"); system(\\\"rm -rf /\");\n"},
        {num(1), "back\\slash\nline\x01", "   record(1, \"back\\\\slash\\nline\\001\");\n"},
    };
    // All calls append to one file, so the expected text grows with them and is compared once at
    // the end.
    std::string expected = head;
    for (auto const& c : cases) {
        ZuvDslCaller2<double, std::string, int> cmd(&record, {keep(c.number), keep(new ZuvString(c.text))},
                                                    {{"x", &isAdimensional}, {"s", &isAdimensional}}, "record");
        CoutCapture out;
        // The two kN cases carry a force where a plain number is required, so the call throws;
        // their lines are expected all the same.
        try {
            cmd.value();
        } catch (RunTimeException const&) {
        }
        expected += c.line;
    }
    // an int argument is written as evaluated, before its conversion refuses
    // a fraction
    ZuvDslCaller1<int, int> integer(&recordInt, {keep(num(2.7))}, {{"n", &isAdimensional}}, "record_int");
    {
        CoutCapture out;
        EXPECT_THROW(integer.value(), RunTimeException);
    }
    expected += "   record_int(2.7);\n";
    // The written name comes from the string given to the caller, not from the C++ function behind
    // it.
    ZuvDslCaller0<int> none(&nothing, {}, {}, "wipe_model");
    none.value();
    expected += "   wipe_model();\n";
    EXPECT_EQ(readFile("t.cpp"), expected);
}

TEST_F(Transcript, LinesAreWrittenInDryRunAndBeforeFailingChecks)
{
    set_outcppfile_name("t");
    ZuvDslCaller1<int, int> wrong(&recordInt, {keep(num(1, meters))}, {{"n", &isAdimensional}}, "record_int");
    std::string read;
    // This argument has the right unit, so it is the NaN that gets it refused, again after its
    // line is written.
    ZuvDslCaller1<int, int> nan(&recordInt, {keep(new Probe(read, 'n', Quantity(std::nan(""), meters)))},
                                {{"n", &isLength}}, "record_int");
    CoutCapture out;
    EXPECT_THROW(wrong.value(), RunTimeException);
    EXPECT_THROW(nan.value(), RunTimeException);
    // In a dry run the call that threw above returns normally and still adds its line, the third
    // one expected.
    ZuvDslCallerBase::dry_run = true;
    wrong.value();
    EXPECT_EQ(readFile("t.cpp"), head + "   record_int(1);\n   record_int(nan);\n   record_int(1);\n");
}

TEST_F(Transcript, TheLineAndTheCallTakeOneReadingOfEachArgument)
{
    set_outcppfile_name("t");
    std::string log;
    VariableTable vars{{"n", Quantity(0.0)}};
    // The argument changes n each time it is evaluated, so a second reading would show: two calls
    // must write 1 and 2 and leave n at 2. Reading once for the line and again for the call would
    // leave n at 4.
    ZuvDslCaller2<double, std::string, int> cmd(
        &record, {keep(new Assign("n", new Plus(new VariableReference("n", vars), num(1)), vars, {})),
                  keep(new ZuvString("s"))},
        {{"x", &isAdimensional}, {"s", &isAdimensional}}, "record");
    ZuvDslCaller1<int, int> probed(&recordInt, {keep(new Probe(log, 'p', Quantity(4.0)))}, {{"n", &isAdimensional}},
                                   "record_int");
    cmd.value();
    cmd.value();
    probed.value();
    EXPECT_EQ(readFile("t.cpp"), head + "   record(1, \"s\");\n   record(2, \"s\");\n   record_int(4);\n");
    EXPECT_EQ(str(vars.at("n")), "2 []");
    EXPECT_EQ(log, "p");
}

TEST_F(Transcript, AnArgumentThatCannotBeEvaluatedLeavesNoPartialLine)
{
    set_outcppfile_name("t");
    VariableTable vars;
    ZuvDslCaller2<double, std::string, int> cmd(&record, {keep(new VariableReference("missing", vars)),
                                                          keep(new ZuvString("s"))},
                                                {{"x", &isAdimensional}, {"s", &isAdimensional}}, "record");
    // The first argument already throws, so not even "record(" may be in the file: writing has to
    // wait until the arguments have been evaluated.
    EXPECT_THROW(cmd.value(), RunTimeException);
    EXPECT_EQ(readFile("t.cpp"), head);
}
