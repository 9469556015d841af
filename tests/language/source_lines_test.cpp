// The lines of a script file read again for the messages of its statements:
// asked for in any order, and after the file was written again, they are the
// file's lines as it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "language/failures.h"

namespace {

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Gives the file a time of change `seconds` ago, as a script saved earlier has.
void age(const std::string& path, long seconds)
{
    timespec then[2]{};
    clock_gettime(CLOCK_REALTIME, &then[0]);
    then[0].tv_sec -= seconds;
    then[1] = then[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), then, 0), 0);
}

} // namespace

TEST(SourceLines, LinesAskedForInAnyOrderReadAsTheFileHoldsThem)
{
    const std::string path = testing::TempDir() + "source_lines_order.zuv";
    write_file(path, "a = 1;\nb = 2;\r\nc = 3;\rd = 4;\ne = 5;\n");
    for (const long seconds : {0L, 3600L}) {  // written just now, and long ago
        SCOPED_TRACE(seconds);
        age(path, seconds);
        EXPECT_EQ(source_line(path, 3), "c = 3;");
        EXPECT_EQ(source_line(path, 3), "c = 3;");
        EXPECT_EQ(source_line(path, 5), "e = 5;");
        EXPECT_EQ(source_line(path, 2), "b = 2;");
        EXPECT_EQ(source_line(path, 9), "");
        EXPECT_EQ(source_line(path, 4), "d = 4;");
        EXPECT_EQ(source_line(path, 1), "a = 1;");
        EXPECT_EQ(statement_text(path, StatementSpan{4, 1, 5, 7}), "d = 4; e = 5;");
    }
    std::remove(path.c_str());
}

TEST(SourceLines, AFileWrittenAgainIsReadAsItIsNow)
{
    const std::string path = testing::TempDir() + "source_lines_again.zuv";
    struct Case
    {
        const char* what;
        long written_ago;  // the first text's age when it is read
        const char* again; // the text written over it
    };
    for (const Case c : {Case{"long ago, the same size", 3600, "x = 7;\ny = 8;\n"},
                         Case{"long ago, longer", 3600, "x = 7;\ny = 8;\nz = 9;\n"},
                         Case{"just now, the same size, at once", 0, "x = 7;\ny = 8;\n"}}) {
        SCOPED_TRACE(c.what);
        write_file(path, "a = 1;\nb = 2;\n");
        age(path, c.written_ago);
        EXPECT_EQ(source_line(path, 1), "a = 1;");
        write_file(path, c.again);
        EXPECT_EQ(source_line(path, 2), "y = 8;");
        EXPECT_EQ(source_line(path, 2), "y = 8;");
    }
    // Written again at once on a file system whose clock ticks coarsely:
    // the same size and the same time of change as the text read.
    write_file(path, "a = 1;\nb = 2;\n");
    struct stat first{};
    ASSERT_EQ(stat(path.c_str(), &first), 0);
    EXPECT_EQ(source_line(path, 1), "a = 1;");
    write_file(path, "x = 7;\ny = 8;\n");
    const timespec same[2] = {first.st_atim, first.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), same, 0), 0);
    EXPECT_EQ(source_line(path, 2), "y = 8;");
    // Another file by the same name (removed, made again).
    write_file(path, "a = 1;\nb = 2;\n");
    age(path, 3600);
    EXPECT_EQ(source_line(path, 1), "a = 1;");
    std::remove(path.c_str());
    write_file(path, "p = 1;\nq = 2;\n");
    age(path, 3600);
    EXPECT_EQ(source_line(path, 2), "q = 2;");
    std::remove(path.c_str());
    EXPECT_EQ(source_line(path, 2), "");
}
