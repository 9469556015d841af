#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "NoMemoryLeft.h"
#include "numerics/TextFile.h"

namespace {

namespace fs = std::filesystem;

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("vesk_textfile_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(folder, error);
    }
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::vector<std::string> linesOf(text_file::TextFile& file)
    {
        std::vector<std::string> lines;
        for (std::string line; file.next(line);) {
            lines.push_back(line);
            EXPECT_EQ(file.lineNumber(), static_cast<int>(lines.size()));
        }
        return lines;
    }
    fs::path folder;
};

using Lines = std::vector<std::string>;

// Each text as an editor may save it reads as the lines an editor shows.
TEST_F(TextFileTest, EveryLineEndAndAByteOrderMarkReadAsTheEditorShows)
{
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"LF", "a 1\n\nb 2\n", {"a 1", "", "b 2"}},
        {"CR LF", "a 1\r\n\r\nb 2\r\n", {"a 1", "", "b 2"}},
        {"lone CR", "a 1\r\rb 2\r", {"a 1", "", "b 2"}},
        {"mixed", "a\rb\r\nc\nd", {"a", "b", "c", "d"}},
        {"no line end after the last line", "a\nb", {"a", "b"}},
        {"a byte-order mark", bom + "a\rb\r", {"a", "b"}},
        {"a byte-order mark alone", bom, {}},
        {"a mark begun but not whole stays text", "\xEF\xBB" "x\n", {"\xEF\xBB" "x"}},
        {"empty", "", {}},
        {"a CR LF split by nothing else", "\r\n\r\n", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text_file::TextFile file(write("case.txt", c.text));
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(file.refusal(), "");
        EXPECT_EQ(linesOf(file), c.lines);
        EXPECT_EQ(file.readError(), "");
        std::string all, problem;
        ASSERT_TRUE(text_file::TextFile::readAll((folder / "case.txt").string(), all, problem));
        std::string joined;
        for (const std::string& line : c.lines)
            joined += line + "\n";
        EXPECT_EQ(all, joined);
    }
}

// A mark past the start, or a second one at the start, is refused at its
// line and column (it would read as an invisible part of a word), the lines
// before it read; the script read again for its messages keeps it as text,
// as its scanner tells it.
TEST_F(TextFileTest, AMarkPastTheStartIsRefusedAtItsLine)
{
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string text;
        Lines before, kept;
        const char* at;
    };
    const Case cases[] = {
        {"a\r\n" + bom + "b\r\n", {"a"}, {"a", bom + "b"}, "line 2, column 1: "},
        {bom + bom + "a\nb\n", {}, {bom + "a", "b"}, "line 1, column 1: "},
        {"a\rb " + bom + "c\r", {"a"}, {"a", "b " + bom + "c"}, "line 2, column 3: "},
    };
    for (const Case& c : cases) {
        const std::string path = write("case.txt", c.text);
        text_file::TextFile file(path);
        EXPECT_EQ(linesOf(file), c.before);
        EXPECT_EQ(file.readError(), "\"" + path + "\", " + c.at + std::string(text_file::markOnlyAtStart));
        std::string all, problem;
        EXPECT_FALSE(text_file::TextFile::readAll(path, all, problem));
        EXPECT_EQ(all, "");
        EXPECT_NE(problem.find(c.at), std::string::npos) << problem;
        text_file::TextFile script(path, text_file::TextFile::LaterMarks::kept);
        EXPECT_EQ(linesOf(script), c.kept);
        EXPECT_EQ(script.readError(), "");
    }
}

// Line ends met byte by byte, across the pieces a text is read in.
TEST(TextLineEnds, CrLfIsOneLineEndAndALoneCrIsOne)
{
    const std::string text = "a\r\nb\rc\n\r\r\n";
    text_file::LineEnds ends;
    int count = 0;
    for (char c : text)
        count += ends.ends(c);
    EXPECT_EQ(count, 5);
}

// A folder, a device and a FIFO are named and never opened.
TEST_F(TextFileTest, AFolderADeviceAndAFifoAreRefusedNamingThem)
{
    const std::string sub = (folder / "sub").string();
    fs::create_directory(sub);
    text_file::TextFile inFolder(sub);
    EXPECT_FALSE(inFolder.isOpen());
    EXPECT_EQ(inFolder.refusal(), "\"" + sub + "\" is a folder, not a file");

    // Read, /dev/zero would never end.
    text_file::TextFile device("/dev/zero");
    EXPECT_FALSE(device.isOpen());
    EXPECT_NE(device.refusal().find("\"/dev/zero\" is not a regular file but a device"), std::string::npos)
        << device.refusal();
    std::string text, problem;
    EXPECT_FALSE(text_file::TextFile::readAll("/dev/zero", text, problem));
    EXPECT_EQ(problem, device.refusal());

    // Opened, a FIFO would wait for a writer.
    const std::string fifo = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    text_file::TextFile pipe(fifo);
    EXPECT_FALSE(pipe.isOpen());
    EXPECT_NE(pipe.refusal().find("is not a regular file (a FIFO, a device or a socket)"), std::string::npos);

    text_file::TextFile absent((folder / "none.txt").string());
    EXPECT_FALSE(absent.isOpen());
    EXPECT_EQ(absent.refusal(), "");
    EXPECT_EQ(text_file::whyUnreadable((folder / "none.txt").string()), "");

}

// A file the user may not read opens as nothing, with no refusal of its own
// (its reader keeps its own words for a file that does not open), and
// whyUnreadable names it with the user. Where the tests run as root, who
// reads any file, the reading is done by another user in a child process.
TEST_F(TextFileTest, AFileTheUserMayNotReadIsNamedWithTheUser)
{
    const std::string locked = write("locked.txt", "1\n");
    fs::permissions(locked, fs::perms::none);
    child_process::Bounds asAnother;
    asAnother.asAnotherUser = true;
    const std::optional<std::string> read = child_process::run(
        [&] {
            text_file::TextFile file(locked);
            return std::string(file.isOpen() ? "opened" : "not opened") + "|" + file.refusal() + "|" +
                   text_file::whyUnreadable(locked) + "|" + text_file::userName();
        },
        asAnother);
    fs::permissions(locked, fs::perms::owner_all);
    if (!read)
        GTEST_SKIP() << "run as root, and no child process could take another user to be refused the file";
    const std::string user = read->substr(read->rfind('|') + 1);
    const std::string why = "the user " + user + " may not read \"" + locked + "\" (Permission denied)";
    EXPECT_EQ(*read, "not opened|" + why + "|" + why + "|" + user);
}

// A file in a folder its user may not enter is neither missing nor
// unreadable itself: the folder is named, for a file that is there and for
// one that is not (the user cannot tell which).
TEST_F(TextFileTest, AFileInAFolderTheUserMayNotEnterNamesTheFolder)
{
    const std::string closed = (folder / "closed").string();
    fs::create_directory(closed);
    const std::string inside = write("closed/in.txt", "1\n");
    const std::string absent = closed + "/none.txt";
    fs::permissions(folder, fs::perms::owner_all | fs::perms::others_exec | fs::perms::others_read);
    fs::permissions(closed, fs::perms::owner_all);
    child_process::Bounds asAnother;
    asAnother.asAnotherUser = true;
    const std::optional<std::string> read = child_process::run(
        [&] {
            text_file::TextFile file(inside);
            return text_file::whyUnreadable(inside) + "|" + file.refusal() + "|" + text_file::whyUnreadable(absent) +
                   "|" + text_file::userName();
        },
        asAnother);
    fs::permissions(closed, fs::perms::owner_all);
    if (!read)
        GTEST_SKIP() << "run as root, and no child process could take another user to be kept out of the folder";
    const std::string user = read->substr(read->rfind('|') + 1);
    const std::string folderWords = "the user " + user + " may not enter the folder \"" + closed + "\" (Permission denied)";
    EXPECT_EQ(*read, folderWords + ", where \"" + inside + "\" is|" + folderWords + ", where \"" + inside + "\" is|" +
                         folderWords + ", where \"" + absent + "\" is|" + user);
}

// A binary file is refused at its first byte that no text holds, naming the
// line and column, before the rest of it is read; text saved as UTF-16 or
// UTF-32 is refused by its first bytes, as the script reader refuses it.
TEST_F(TextFileTest, ABinaryFileIsRefusedAtItsFirstByteAndWideTextAtItsStart)
{
    struct Case {
        const char* what;
        std::string text;
        Lines before;         // the lines read before the refusal
        std::string refusal;  // of the open, or else of the reading
    };
    const std::string utf16 = std::string("\xFF\xFE" "1\0 \0" "2\0\n\0", 10);
    const std::string utf16be = std::string("\0" "1\0 \0" "2\0\n", 8);
    const std::string utf32 = std::string("\xFF\xFE\0\0" "1\0\0\0", 8);
    const Case cases[] = {
        {"a NUL byte", std::string("ab\nc\0d\n", 7), {"ab"}, "is not a text file: it holds a NUL byte at line 2, column 2"},
        {"a NUL byte first", std::string("\0\0\0\0", 4), {}, "is not a text file: it holds a NUL byte at line 1, column 1"},
        {"a control byte", "1 2\r\n3\x01", {"1 2"}, "is not a text file: it holds a byte that is not text (0x01) at line 2, column 2"},
        {"the delete byte", "\x7F", {}, "is not a text file: it holds a byte that is not text (0x7F) at line 1, column 1"},
        // Named as what it is: the mark DOS programs ended a text with.
        {"a DOS end-of-file mark", "1 2\n3 4\n\x1A", {"1 2", "3 4"},
         "is not a text file: it holds a byte that is not text (0x1A, Ctrl-Z, a DOS end-of-file mark) at line 3, "
         "column 1"},
        {"UTF-16 big-endian with its mark", std::string("\xFE\xFF\0" "1\0 \0" "2\0\n", 10), {},
         "is saved as UTF-16 text, which vesk does not read"},
        {"UTF-32 big-endian with its mark", std::string("\0\0\xFE\xFF\0\0\0" "1", 8), {},
         "is saved as UTF-32 text, which vesk does not read"},
        {"UTF-16 with its mark", utf16, {}, "is saved as UTF-16 text, which vesk does not read"},
        {"UTF-16 without a mark", utf16be, {}, "is saved as UTF-16 text, which vesk does not read"},
        {"UTF-32", utf32, {}, "is saved as UTF-32 text, which vesk does not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write("case.bin", c.text);
        text_file::TextFile file(path);
        if (!file.isOpen()) {
            EXPECT_TRUE(c.before.empty());
            EXPECT_NE(file.refusal().find("\"" + path + "\" " + c.refusal), std::string::npos) << file.refusal();
            continue;
        }
        EXPECT_EQ(linesOf(file), c.before);
        EXPECT_NE(file.readError().find("\"" + path + "\" " + c.refusal), std::string::npos) << file.readError();
        std::string text, problem;
        EXPECT_FALSE(text_file::TextFile::readAll(path, text, problem));
        EXPECT_EQ(problem, file.readError());
        EXPECT_EQ(text, "");
    }
    // Tabs, form feeds and bytes of UTF-8 text are text.
    text_file::TextFile text(write("text.txt", "a\tb\fc\vd \xC2\xB0\n"));
    EXPECT_EQ(linesOf(text), Lines{"a\tb\fc\vd \xC2\xB0"});
    EXPECT_EQ(text.readError(), "");
}

// A line longer than the memory the run can be given is a statement that
// needs more memory, told as such by the statement loop (a std::bad_alloc
// that names the file and the line), never "a read error".
TEST_F(TextFileTest, ALineBeyondTheMemoryLeftThrowsBadAllocNotAReadError)
{
    // Its child runs under an address-space bound of 32 MiB past what it
    // takes.
    if (underAddressSanitizer) GTEST_SKIP() << noAddressLimitUnderSanitizer;
    const std::string path = (folder / "long.txt").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << "// a short line\r\n";
        const std::string block(1 << 20, 'a');
        for (int i = 0; i < 96; ++i)
            out << block;
    }
    child_process::Bounds bounds;
    bounds.moreAddressSpace = 32LL << 20;
    const std::optional<std::string> read = child_process::run(
        [&] {
            text_file::TextFile file(path);
            std::string line;
            try {
                file.next(line);
                file.next(line);
            } catch (const text_file::MemoryForALine& e) {
                return "bad_alloc: " + e.reading();
            } catch (const std::bad_alloc&) {
                return std::string("bad_alloc");
            }
            return "read: " + file.readError();
        },
        bounds);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->rfind("bad_alloc: line 2 of \"" + path + "\", after ", 0), 0u) << *read;
}

// A read that fails part way (the process's memory from address 0, which
// opens and fails at its first read) is told, not taken for the file's end.
TEST_F(TextFileTest, AReadErrorIsToldNotTakenForTheEnd)
{
    if (!std::ifstream("/proc/self/mem"))
        GTEST_SKIP() << "/proc/self/mem does not open here";
    text_file::TextFile file("/proc/self/mem");
    ASSERT_TRUE(file.isOpen());
    std::string line;
    EXPECT_FALSE(file.next(line));
    EXPECT_EQ(file.readError(), "\"/proc/self/mem\" could not be read (a read error)");
    std::string text, problem;
    EXPECT_FALSE(text_file::TextFile::readAll("/proc/self/mem", text, problem));
    EXPECT_EQ(problem, file.readError());
}

}  // namespace
