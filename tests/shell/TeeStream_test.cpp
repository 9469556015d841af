// The run log's console copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/Miscellaneous/LogFile/TeeStream.h"

namespace {

// Writes through string streams that stand in for the console while a tee is attached, then
// compares their text with the log read back from disk. The fixture supplies a path holding the
// process id and removes that file before and after each test, since a FileTee appends to what it
// finds. Where the final log is compared, an inner block destroys the tees first, because
// destruction passes on text still held and gives the stream its own buffer back.
std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Tee : public testing::Test
{
protected:
    void SetUp() override
    {
        path_ = (std::filesystem::temp_directory_path() / ("vesk_tee_" + std::to_string(getpid()))).string();
        std::filesystem::remove(path_);
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::string path_;
};

} // namespace

TEST_F(Tee, CopiesEverythingInOrderToBothPlaces)
{
    std::ostringstream console_a, console_b;
    {
        FileTee a(console_a, path_.c_str());
        FileTee b(console_b, path_.c_str());
        console_a << "first " << 42 << std::endl;
        console_b << "second" << std::endl;
        // Neither piece is a whole line: the log joins 'c' and "d\n" into "cd\n", while each
        // console receives just its own part.
        console_a << 'c' << std::flush;
        console_b << "d\n" << std::flush;
        console_a << std::endl;
    }
    EXPECT_EQ(console_a.str(), "first 42\nc\n");
    EXPECT_EQ(console_b.str(), "second\nd\n");
    EXPECT_EQ(read_file(path_), "first 42\nsecond\ncd\n\n");
}

TEST_F(Tee, BlockLargerThanTheBufferLandsWhole)
{
    const std::string big(100000, 'x');
    std::ostringstream console;
    {
        FileTee tee(console, path_.c_str());
        // The short pieces before and after the block show whether it keeps its place in the order
        // as well as its length.
        console << "head " << std::flush;
        console << big << std::flush;
        console << " tail" << std::flush;
    }
    const std::string expected = "head " + big + " tail";
    EXPECT_EQ(console.str(), expected);
    EXPECT_EQ(read_file(path_), expected);
}

TEST_F(Tee, AppendsToAnExistingLog)
{
    {
        std::ofstream(path_) << "earlier\n";
    }
    std::ostringstream console;
    {
        FileTee tee(console, path_.c_str());
        console << "later" << std::endl;
    }
    EXPECT_EQ(read_file(path_), "earlier\nlater\n");
}

TEST_F(Tee, UnopenableLogLeavesTheConsoleComplete)
{
    std::ostringstream console;
    {
        FileTee tee(console, "/nonexistent-directory/vesk.log");
        console << "still shown " << 7 << std::endl;
        // A log that cannot be opened must not set an error state on the console stream, which
        // would silence later output.
        EXPECT_TRUE(console.good());
    }
    EXPECT_EQ(console.str(), "still shown 7\n");
}

TEST_F(Tee, DestructionRestoresTheStreamsBuffer)
{
    std::ostringstream console;
    // std::ostringstream hides rdbuf() with a version that returns its own string buffer whatever
    // is attached. The std::ios reference reaches the one that reports the current buffer, which
    // the tee replaces.
    std::ios& stream = console;
    std::streambuf* original = stream.rdbuf();
    {
        FileTee tee(console, path_.c_str());
        EXPECT_NE(stream.rdbuf(), original);
        console << "pending"; // not flushed: reaches both when the tee goes
    }
    EXPECT_EQ(stream.rdbuf(), original);
    console << " after";
    EXPECT_EQ(console.str(), "pending after");
    EXPECT_EQ(read_file(path_), "pending");
}

TEST_F(Tee, AttachingTwiceChangesNothing)
{
    std::ofstream log(path_);
    std::ostringstream console;   // outlives the tee, which gives it its buffer back
    basic_streamtee<char> tee(log);
    tee.attach(console);
    // The stream already holds the tee's buffer here; taking that as the buffer to pass text on to
    // would lead back into the tee.
    tee.attach(console);
    console << "once" << std::flush;
    EXPECT_EQ(console.str(), "once");
}

TEST_F(Tee, ALineIsPassedOnWhenItEndsAndTheOtherStreamsTextFirst)
{
    std::ostringstream out, err;
    {
        FileTee a(out, path_.c_str());
        FileTee b(err, path_.c_str());
        // Called on one tee, yet the order holds both ways: writing to err first passes on what
        // out held, and ending the line on out first passes on what err held.
        a.keep_order_with(b);
        out << "value " << 42;
        EXPECT_EQ(out.str(), "") << "a line in pieces waits for its end";
        out << " and more\nthe next ";
        EXPECT_EQ(out.str(), "value 42 and more\n") << "the text after the line's end waits for its own";
        EXPECT_EQ(read_file(path_), "value 42 and more\n");
        err << "an error\n";
        EXPECT_EQ(out.str(), "value 42 and more\nthe next ") << "what the other tee held is passed on first";
        EXPECT_EQ(read_file(path_), "value 42 and more\nthe next an error\n");
        out << "line" << std::flush;
        EXPECT_EQ(out.str(), "value 42 and more\nthe next line") << "a flush passes on at once";
        // A line begun on one stream and ended on the other (std::endl puts
        // its line end without a call of the tee's own).
        err << "   ^";
        // The held "   ^" has to reach the log before this line end, giving "line   ^\n"; the err
        // console gets the marker without a line end.
        out << std::endl;
        EXPECT_EQ(read_file(path_), "value 42 and more\nthe next an error\nline   ^\n");
    }
    EXPECT_EQ(err.str(), "an error\n   ^");
}
