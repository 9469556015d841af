// Every reader of a text file that a user names, walked over the ways such a
// file comes: its lines ended by LF, CR LF or a lone CR, a UTF-8 byte-order
// mark at its start, a folder in its place, a device (/dev/zero, which never
// ends) and a file its user may not read. A text reads as the same values
// whatever its line ends and mark, and a fault is named at the line an
// editor shows it on; the others are refused naming the file, at once. (The
// script and the files it includes are walked through the program itself:
// tests/language/grammar/line_ends.sh.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "../numerics/ChildProcess.h"
#include "CommandFixture.h"
#include "commands/stochastic.h"
#include "domain/Domain.h"
#include "domain/patterns/NumberFile.h"
#include "fluid/SSFI.h"
#include "language/failures.h"
#include "seismic/Signal.h"
#include "stochastic/NumberLines.h"
#include "stochastic/RandomField.h"

namespace {

namespace fs = std::filesystem;

// What a reader made of a file: whether it read it, what it read (written
// out as the case's `want` writes it) and what it said.
struct Read {
    bool ok = false;
    std::string values;
    std::string said;
};

std::string numbers(const std::vector<double>& v)
{
    std::ostringstream s;
    for (std::size_t i = 0; i < v.size(); ++i)
        s << (i ? " " : "") << v[i];
    return s.str();
}

struct Reader {
    const char* name;
    // A clean text with LF line ends, and what it holds, written out by
    // hand from the text.
    std::string clean, want;
    // A text with a fault on its third line, and (a part of) what the
    // reader says of it; empty where the reader tells no fault.
    std::string faulty, faultSaid;
    // Whether the reader says why it did not read a file (the script read
    // again for a message says nothing: the message goes without the line).
    bool tells = true;
    std::function<Read(const std::string& file)> read;
    // What it says of the clean text with an empty line after it (or
    // three, one of blanks), and under a comment line indented by two
    // blanks: empty where it reads the clean text's values.
    std::string emptyLastLineSaid = {}, indentedCommentSaid = {};
    // Whether it reads a FIFO (a pipe a user's program writes), where the
    // others refuse one, naming it.
    bool readsFifo = false;
    // What it says of the clean text whose first line of values ends with
    // a comment (" // a note"): empty where it reads the clean text's
    // values.
    std::string commentAfterValuesSaid = {};
    // What it says of three empty last lines (one of blanks), where that
    // differs from what it says of one.
    std::string threeEmptyLastLinesSaid = {};
};

// The text with " // a note" after the values of its first line that does
// not begin a comment.
std::string commentAfterValues(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size() && text.compare(start, 2, "//") == 0)
        start = text.find('\n', start) + 1;
    const std::size_t end = text.find('\n', start);
    return text.substr(0, end) + " // a note" + text.substr(end);
}

void write_text(const std::string& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The values of a number file by line: "line: values|...".
std::string byLine(const std::vector<double>& values, const number_file::Lines& lines)
{
    std::ostringstream s;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i == 0 || lines[i] != lines[i - 1])
            s << (i ? "|" : "") << lines[i] << ":";
        s << " " << values[i];
    }
    return s.str();
}

std::vector<Reader> readers()
{
    return {
        {"series, motion and force records (number_file::read)", "0.5 1\n2 3.25\n\n4 5\n",
         "1: 0.5 1|2: 2 3.25|4: 4 5", "1 2\n3 4\n5 x\n", "line 3: \"x\" is not a number", true,
         [](const std::string& file) {
             const number_file::Result r = *number_file::read(file);
             const bool ok = r.status == number_file::Status::ok;
             return Read{ok, ok ? byLine(r.values, r.lines) : "",
                         r.status == number_file::Status::cannotOpen ? "could not open " + file
                                                                     : number_file::describe(r, file)};
         },
         "", "line 1: \"//\" is not a number", true,
         "line 1: \"//\" is not a number: it begins a comment, which a file of numbers does not hold"},
        // A file of one number a line is values without their times: read
        // as one line, it would pass for pairs.
        {"(time, value) pairs (number_file::readPairs)", "0 1\n0.1 2\n0.2 3\n", "0 0.1 0.2|1 2 3", "0\n1\n2\n3\n",
         "holds one number a line (4 lines)", true,
         [](const std::string& file) {
             std::vector<double> t, v;
             bool ok = false;
             const std::string said =
                 quiet([&] { ok = number_file::readPairs(file, t, v, "WARNING - pairs", "Error: (pairs)"); });
             return Read{ok, numbers(t) + "|" + numbers(v), said};
         },
         "", "line 1: \"//\" is not a number", true,
         "line 1: \"//\" is not a number: it begins a comment, which a file of numbers does not hold"},
        {"stochastic inputs (readNumberLines)", "// a comment\n1 2\n\n3 4\n", "1 2|3 4", "1 2\n// c\nx 3\n",
         "line 3: \"x\" is not a number", true,
         [](const std::string& file) {
             std::vector<std::vector<double>> lines;
             std::string problem;
             const bool ok = readNumberLines(file, lines, false, &problem);
             std::string values;
             for (const auto& line : lines)
                 values += (values.empty() ? "" : "|") + numbers(line);
             return Read{ok, values, ok || !problem.empty() ? problem : "could not open " + file};
         },
         "", "line 1: \"//\" is not a number (a comment is a line whose first or second character is /; this / is "
             "the line's character 3", false,
         "line 2: \"//\" is not a number (a comment is a line whose first or second character is /; this / is "
         "the line's character 5"},
        // A random field's correlation rows: an empty line is a row (of no
        // values), which makes the rows one too many.
        {"random-field correlation rows (add random field ... correlation_file)", "// rows\n1 0.5\n0.5 1\n",
         "1 0.5|0.5 1", "1 0.5\n0.5 1\nx 1\n", "line 3: \"x\" is not a number", true,
         [](const std::string& file) {
             wipe_model();
             write_text("means.txt", "0 0\n");
             write_text("sd.txt", "1 1\n");
             int result = -1;
             const std::string said = quiet(
                 [&] { result = add_random_field_gaussian_marginal_and_correlation_input(1, "means.txt", "sd.txt", file); });
             std::string values;
             if (result == 0)
                 for (const auto& row : theDomain.getRandomField(1)->get_correlation_matrix())
                     values += (values.empty() ? "" : "|") + numbers(row);
             return Read{result == 0, values, said};
         },
         "line 4 is empty, a correlation row of no values (an empty or blank line is a row): delete it;",
         "line 1: \"//\" is not a number (a comment is a line whose first or second character is /; this / is "
         "the line's character 3", false,
         "line 2: \"//\" is not a number (a comment is a line whose first or second character is /; this / is "
         "the line's character 7",
         "lines 4, 5 and 6 are empty, correlation rows of no values (an empty or blank line is a row): delete them;"},
        {"dimension files (readWholeNumberLines)", "// local global\n1 4\n2 7\n", "2: 1 4|3: 2 7", "1 4\n2 7\n3 x\n",
         "line 3 of", true,
         [](const std::string& file) {
             std::vector<WholeNumberLine> lines;
             std::string problem;
             const bool ok = readWholeNumberLines(file, 2, "a local and a global dimension", lines, problem, true);
             std::string values;
             for (const WholeNumberLine& line : lines)
                 values += (values.empty() ? "" : "|") + std::to_string(line.line) + ": " +
                           std::to_string(line.numbers[0]) + " " + std::to_string(line.numbers[1]);
             return Read{ok, values, ok || !problem.empty() ? problem : "could not open " + file};
         },
         "", "(\"  // a note\"): \"//\" is not a whole number, where a line holds a local and a global dimension (a "
             "comment is a line whose first or second character is /; this / is the line's character 3"},
        {"soil profiles (seismic::readSoilProfile)", "// Vs rho damping thickness\n100 2000 0.05 10\n300 2200 0.02\n",
         "100 300|2000 2200|0.05 0.02|10", "100 2000 0.05 10\n200 2100 0.05 10\n300 2200 0.02 5\n",
         "Its last row (from line 3) holds a thickness, as a layer's", true,
         [](const std::string& file) {
             std::vector<std::vector<double>> columns;
             bool ok = false;
             const std::string said = quiet(
                 [&] { ok = seismic::readSoilProfile(file, {1, 1, 1, 1}, "WaveField", "set_soil_profile", columns); });
             std::string values;
             for (const auto& column : columns)
                 values += (values.empty() ? "" : "|") + numbers(column);
             return Read{ok, values, said};
         }},
        // The same file as acceleration and displacement record.
        {"wave-field motions (seismic::read_motion_files)", "// t a\n0 0\n0.01 1\n0.02 0\n0.03 -1\n",
         "0 0.01 0.02 0.03|0 1 0 -1|0 1 0 -1", "0 0\n0.01 1\n0.02 0 0.01 5\n", "do not grow at line 3", true,
         [](const std::string& file) {
             std::vector<double> t, a, d;
             int read = -1;
             const std::string said =
                 quiet([&] { read = seismic::read_motion_files(file, file, 1, 1, "WaveField", t, a, d); });
             return Read{read > 0, numbers(t) + "|" + numbers(a) + "|" + numbers(d), said};
         }},
        {"a script read again for its messages (source_line, statement_text)", "a = 1;\nb = 2;\nc = a +\n  b;\n",
         "c = a +|c = a + b;", "", "", false,
         [](const std::string& file) {
             const std::string line = source_line(file, 3);
             const std::string statement = statement_text(file, StatementSpan{3, 1, 4, 5});
             return Read{!line.empty(), line + "|" + statement, ""};
         }},
        // Read from the folder the run is in, as the coupler reads them.
        {"the fluid coupler's interface files (SSFI)", "// tag x y z\n7 1.5 -2 0.25\n8 0 1 2\n",
         "7: 1.5 -2 0.25|8: 0 1 2", "7 1 2 3\n8 0 1 2\n9 1 2\n", "line 3: 3 values", true,
         [](const std::string& file) {
             SSFI ssfi;
             ssfi.setVESKNodesFile(file);
             std::string values;
             const std::string said = quiet([&] {
                 ssfi.setVESKNodes();
                 for (const auto& [tag, node] : ssfi.getVESKNodes())
                     values += (values.empty() ? "" : "|") + std::to_string(tag) + ": " + numbers(node->getNodeCoord());
             });
             return Read{ssfi.veskNodesRead() && ssfi.refusedLines().empty() && !values.empty(), values, said};
         },
         "", "line 1: a comment is a line whose first or second character is /; this / is the line's character 3",
         false, "line 2: \"// a note\" after the values is a comment, which a line of values does not hold: a comment "
                "must start its line"},
    };
}

// A text as an editor may save it.
struct Saving {
    const char* name;
    const char* lineEnd;
    bool mark;
};
const Saving savings[] = {
    {"LF", "\n", false},   {"CR LF", "\r\n", false},           {"lone CR", "\r", false},
    {"LF, byte-order mark", "\n", true}, {"lone CR, byte-order mark", "\r", true}, {"CR LF, byte-order mark", "\r\n", true},
};

std::string saved(const std::string& text, const Saving& how)
{
    std::string out = how.mark ? "\xEF\xBB\xBF" : "";
    for (char c : text)
        out += c == '\n' ? std::string(how.lineEnd) : std::string(1, c);
    return out;
}

void write(const std::string& file, const std::string& text) { write_text(file, text); }

// A Read through the pipe of a child process, and back.
std::string packed(const Read& r) { return std::string(r.ok ? "1" : "0") + '\x1f' + r.values + '\x1f' + r.said; }
Read unpacked(const std::string& s)
{
    Read r;
    const auto first = s.find('\x1f'), second = s.find('\x1f', first == std::string::npos ? 0 : first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return Read{false, "", s};
    r.ok = s[0] == '1';
    r.values = s.substr(first + 1, second - first - 1);
    r.said = s.substr(second + 1);
    return r;
}

using TextReaders = CommandTest;

TEST_F(TextReaders, EveryReaderReadsEveryLineEndAndMarkAsWrittenAndRefusesWhatIsNoTextFile)
{
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        for (const Saving& how : savings) {
            SCOPED_TRACE(how.name);
            write("clean.txt", saved(reader.clean, how));
            const Read clean = reader.read("clean.txt");
            EXPECT_TRUE(clean.ok) << clean.said;
            EXPECT_EQ(clean.values, reader.want) << clean.said;
            if (reader.faulty.empty())
                continue;
            write("faulty.txt", saved(reader.faulty, how));
            const Read faulty = reader.read("faulty.txt");
            EXPECT_FALSE(faulty.ok);
            EXPECT_NE(faulty.said.find("faulty.txt"), std::string::npos) << faulty.said;
            EXPECT_NE(faulty.said.find(reader.faultSaid), std::string::npos) << faulty.said;
            if (how.mark || !reader.tells)
                continue;
            // A byte-order mark past the start (two files joined into one),
            // one inside a word and a second one at the start read as an
            // invisible part of a word: refused, naming the file, the line
            // and the column.
            const std::string mark = "\xEF\xBB\xBF";
            const std::size_t second = reader.clean.find('\n') + 1;
            const std::string joined = reader.clean.substr(0, second) + mark + reader.clean.substr(second);
            const std::string inside =
                reader.clean.substr(0, second + 1) + mark + reader.clean.substr(second + 1);
            for (const auto& [text, line] :
                 {std::pair<std::string, std::string>{joined, "line 2, column 1"},
                  std::pair<std::string, std::string>{inside, "line 2, column 2"},
                  std::pair<std::string, std::string>{mark + mark + reader.clean, "line 1, column 1"}}) {
                SCOPED_TRACE(line);
                write("marked.txt", saved(text, how));
                const Read marked = reader.read("marked.txt");
                EXPECT_FALSE(marked.ok) << marked.values;
                EXPECT_NE(marked.said.find("marked.txt\", " + line), std::string::npos) << marked.said;
                EXPECT_NE(marked.said.find("a byte-order mark (the bytes EF BB BF), which only the start of a file may "
                                           "hold"),
                          std::string::npos)
                    << marked.said;
            }
        }

        // A folder in the file's place.
        fs::create_directory("folder.txt");
        const Read folder = reader.read("folder.txt");
        EXPECT_FALSE(folder.ok) << folder.values;
        if (reader.tells) {
            EXPECT_NE(folder.said.find("folder.txt\" is a folder"), std::string::npos) << folder.said;
        }

        // A device that never ends: refused at once, naming it. A reader
        // that read it would run out of the child's bounded memory (or
        // time) instead, without the name.
        fs::create_symlink("/dev/zero", "device.txt");
        const std::optional<std::string> device =
            child_process::run([&] { return packed(reader.read("device.txt")); });
        ASSERT_TRUE(device.has_value());
        const Read zero = unpacked(*device);
        EXPECT_FALSE(zero.ok) << *device;
        if (reader.tells) {
            EXPECT_NE(zero.said.find("device.txt\""), std::string::npos) << *device;
        }

        // A binary file, and text saved as UTF-16: refused at once (the
        // first byte that no text holds, the first bytes of the text),
        // naming the file, where a reader took NUL bytes for words or read
        // the file whole before judging it.
        const std::string utf16("\xFF\xFE" "1\0 \0" "2\0\n\0", 10);
        // UTF-32 without a mark, little- and big-endian: "1\r\n2\r\n".
        const std::string utf32le("1\0\0\0\r\0\0\0\n\0\0\0" "2\0\0\0\r\0\0\0\n\0\0\0", 24);
        const std::string utf32be("\0\0\0" "1\0\0\0\r\0\0\0\n\0\0\0" "2\0\0\0\r\0\0\0\n", 24);
        for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"binary.txt", std::string("\0\0\x01 1 2\n", 8)},
                                          std::pair<std::string, std::string>{"utf16.txt", utf16},
                                          std::pair<std::string, std::string>{"utf32le.txt", utf32le},
                                          std::pair<std::string, std::string>{"utf32be.txt", utf32be}}) {
            SCOPED_TRACE(name);
            write(name, bytes);
            const Read notText = reader.read(name);
            EXPECT_FALSE(notText.ok) << notText.values;
            if (reader.tells) {
                EXPECT_NE(notText.said.find(name), std::string::npos) << notText.said;
                const std::string told = name == "utf16.txt" ? "UTF-16" : name == "binary.txt" ? "not" : "UTF-32";
                EXPECT_NE(notText.said.find(told), std::string::npos) << notText.said;
            }
            fs::remove(name);
        }

        // A file its user may not read (where the tests run as root, who
        // reads any file, a child process of another user reads it).
        write("locked.txt", saved(reader.clean, savings[0]));
        fs::permissions("locked.txt", fs::perms::none);
        child_process::Bounds asAnother;
        asAnother.asAnotherUser = true;
        const std::optional<std::string> locked =
            child_process::run([&] { return packed(reader.read("locked.txt")); }, asAnother);
        if (locked) {
            const Read l = unpacked(*locked);
            EXPECT_FALSE(l.ok) << *locked;
            EXPECT_EQ(l.values.find_first_of("0123456789"), std::string::npos) << *locked;
            if (reader.tells) {
                EXPECT_NE(l.said.find("locked.txt"), std::string::npos) << *locked;
            }
        } else {
            std::cout << "[ skipped ] the row of a file its user may not read: run as root, and no child process "
                         "could take another user\n";
        }
        fs::permissions("locked.txt", fs::perms::owner_all);
        fs::remove_all("folder.txt");
        fs::remove("device.txt");
        fs::remove("locked.txt");
    }
}

// Every reader over the ways of writing a file that the walk above leaves
// out: an empty line after its last (and three, one of blanks), a comment
// line indented by two blanks (the readers that take comments take a line
// whose first or second character is '/'), text saved as UTF-16 or UTF-32
// with its mark or without, in either byte order, and a FIFO whose
// byte-order mark comes in two writes. Each reads the clean text's values
// or is refused naming the file (and the line, and what is wrong there).
TEST_F(TextReaders, EveryReaderOverAnEmptyLastLineAnIndentedCommentWideTextAndASplitMark)
{
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        if (!reader.tells)
            continue;
        write("clean.txt", reader.clean);
        const Read clean = reader.read("clean.txt");
        ASSERT_TRUE(clean.ok) << clean.said;

        struct Varied {
            const char* name;
            std::string text;
            std::string said;
        };
        for (const Varied& v : {Varied{"an empty last line", reader.clean + "\n", reader.emptyLastLineSaid},
                                Varied{"three empty last lines", reader.clean + "\n \t\n\n",
                                       reader.threeEmptyLastLinesSaid.empty() ? reader.emptyLastLineSaid
                                                                              : reader.threeEmptyLastLinesSaid},
                                Varied{"an indented comment", "  // a note\n" + reader.clean,
                                       reader.indentedCommentSaid},
                                Varied{"a comment after the values", commentAfterValues(reader.clean),
                                       reader.commentAfterValuesSaid}}) {
            SCOPED_TRACE(v.name);
            write("varied.txt", v.text);
            const Read varied = reader.read("varied.txt");
            if (v.said.empty()) {
                EXPECT_TRUE(varied.ok) << varied.said;
                EXPECT_EQ(varied.values, clean.values) << varied.said;
            } else {
                EXPECT_FALSE(varied.ok) << varied.values;
                EXPECT_NE(varied.said.find("varied.txt"), std::string::npos) << varied.said;
                EXPECT_NE(varied.said.find(v.said), std::string::npos) << varied.said;
            }
        }

        // "1 2" and a line end, saved wide.
        for (const auto& [name, bytes] : {
                 std::pair<std::string, std::string>{"UTF-16 big-endian with its mark", std::string("\xFE\xFF\0" "1\0 \0" "2\0\n", 10)},
                 std::pair<std::string, std::string>{"UTF-16 little-endian with its mark", std::string("\xFF\xFE" "1\0 \0" "2\0\n\0", 10)},
                 std::pair<std::string, std::string>{"UTF-16 big-endian", std::string("\0" "1\0 \0" "2\0\n", 8)},
                 std::pair<std::string, std::string>{"UTF-16 little-endian", std::string("1\0 \0" "2\0\n\0", 8)},
                 std::pair<std::string, std::string>{"UTF-32 big-endian with its mark",
                                                     std::string("\0\0\xFE\xFF" "\0\0\0" "1\0\0\0 \0\0\0" "2\0\0\0\n", 20)},
                 std::pair<std::string, std::string>{"UTF-32 little-endian with its mark",
                                                     std::string("\xFF\xFE\0\0" "1\0\0\0 \0\0\0" "2\0\0\0\n\0\0\0", 20)}}) {
            SCOPED_TRACE(name);
            write("wide.txt", bytes);
            const Read wide = reader.read("wide.txt");
            EXPECT_FALSE(wide.ok) << wide.values;
            const std::string encoding = name.substr(0, 6);
            EXPECT_NE(wide.said.find("wide.txt\" is saved as " + encoding + " text, which vesk does not read"),
                      std::string::npos)
                << wide.said;
        }

        // A FIFO whose writer gives the mark's first byte, then the rest: a
        // reader of FIFOs reads the clean text's values; the others refuse
        // it, naming it (without opening it, so that no writer comes).
        ASSERT_EQ(::mkfifo("pipe.txt", 0600), 0);
        child_process::Bounds bounds;
        bounds.seconds = 20;
        const std::optional<std::string> piped = child_process::run(
            [&] {
                std::atomic<bool> done{false};
                std::thread writer([&] {
                    int fd = -1;
                    while (fd < 0 && !done) {
                        fd = ::open("pipe.txt", O_WRONLY | O_NONBLOCK);
                        if (fd < 0)
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                    if (fd < 0)
                        return;
                    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                    const std::string rest = "\xBB\xBF" + reader.clean;
                    bool wrote = ::write(fd, "\xEF", 1) == 1;
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    wrote = wrote && ::write(fd, rest.data(), rest.size()) == static_cast<ssize_t>(rest.size());
                    ::close(fd);
                    EXPECT_TRUE(wrote);
                });
                const Read read = reader.read("pipe.txt");
                done = true;
                writer.join();
                return packed(read);
            },
            bounds);
        ASSERT_TRUE(piped.has_value());
        const Read fifo = unpacked(*piped);
        if (reader.readsFifo) {
            EXPECT_TRUE(fifo.ok) << fifo.said;
            EXPECT_EQ(fifo.values, clean.values) << fifo.said;
        } else {
            EXPECT_FALSE(fifo.ok) << fifo.values;
            EXPECT_NE(fifo.said.find("pipe.txt\" is not a regular file (a FIFO"), std::string::npos) << fifo.said;
        }
        fs::remove("pipe.txt");
    }
}

// One FIFO named twice in a statement, once through a link to it: its
// writer writes once, so the second name gives what the first gave. Keyed
// on the name, the link's read waited for ever for another writer (here the
// child's alarm ends it, and the answer says so).
// A word that is no number is told with what its commas or semicolons show,
// by every reader that names the word: numbers joined by commas without a
// blank or by semicolons (a spreadsheet's row), a decimal written with a
// comma, and no hint at all for a header of a spreadsheet's columns. A
// decimal's hint comes only where the word holds a decimal written with a
// comma. The dimension files read whole numbers, where no decimal is meant:
// they name the word without a hint.
TEST_F(TextReaders, EveryReaderTellsAWordOfCommasAsWhatItHolds)
{
    const struct {
        const char* word;
        const char* hint;  // empty: none
        bool decimal;      // whether the hint tells of a decimal comma
    } words[] = {
        {"150,1800,0,5", "(values joined by commas without a blank, as a spreadsheet saves them: a comma that "
                         "separates two values takes a blank after it, or separate them with blanks alone)", false},
        {"150;1800;0,5;5", "(values joined by semicolons, as a spreadsheet saves them: separate the values with "
                           "blanks and write their decimals with a point, not a comma)", true},
        {"150;1800;0.5;5", "(values joined by semicolons, as a spreadsheet saves them: separate the values with "
                           "blanks)", false},
        {"0,5", "(write decimals with a point, not a comma; a comma that separates two values takes a blank after "
                "it)", true},
        {"-1,5e-3", "(write decimals with a point, not a comma)", true},
        {"Vs,rho,damping", "", false},
        {"0.5,time", "", false},
    };
    for (const Reader& reader : readers()) {
        if (!reader.tells || reader.faulty.empty())
            continue;
        SCOPED_TRACE(reader.name);
        const bool wholeNumbers = std::string(reader.name).rfind("dimension files", 0) == 0;
        // The first word of the first line of values.
        std::size_t at = 0;
        while (reader.clean.compare(at, 2, "//") == 0)
            at = reader.clean.find('\n', at) + 1;
        const std::size_t end = reader.clean.find(' ', at);
        for (const auto& w : words) {
            SCOPED_TRACE(w.word);
            write("commas.txt", reader.clean.substr(0, at) + w.word + reader.clean.substr(end));
            const Read read = reader.read("commas.txt");
            EXPECT_FALSE(read.ok) << read.values;
            EXPECT_NE(read.said.find("\"" + std::string(w.word) + "\""), std::string::npos) << read.said;
            if (*w.hint != '\0' && !wholeNumbers) {
                EXPECT_NE(read.said.find(w.hint), std::string::npos) << read.said;
            }
            EXPECT_EQ(read.said.find("decimals") != std::string::npos, w.decimal && !wholeNumbers) << read.said;
            EXPECT_EQ(read.said.find("joined") != std::string::npos,
                      std::string(w.hint).find("joined") != std::string::npos && !wholeNumbers)
                << read.said;
        }
    }
}

TEST_F(TextReaders, AFifoNamedTwiceThroughALinkIsReadOnce)
{
    ASSERT_EQ(::mkfifo("p", 0600), 0);
    fs::create_symlink("p", "l");
    child_process::Bounds bounds;
    bounds.seconds = 20;
    const std::optional<std::string> answer = child_process::run(
        [] {
            std::thread writer([] { std::ofstream("p", std::ios::binary) << "0.5\n1.5\n"; });
            const number_file::ReadingOnce once;
            const number_file::Reading first = number_file::read("p");
            writer.join();
            const number_file::Reading again = number_file::read("l");
            const number_file::Reading third = number_file::read("./p");
            // The names share the one reading, not copies of it.
            const bool shared = again == first && third == first;
            return numbers(first->values) + "|" + numbers(again->values) + "|" + numbers(third->values) +
                   (shared ? "" : " (copies)");
        },
        bounds);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, "0.5 1.5|0.5 1.5|0.5 1.5");
}

}  // namespace
