#ifndef VESK_NUMERICS_TEXTFILE_H
#define VESK_NUMERICS_TEXTFILE_H

// Reading a text file a user names (a profile, a record, a list of nodes, a
// script read again for a message), whatever the editor it was saved with:
// a line ends with a line feed (LF), a carriage return and a line feed (CR
// LF, one line end) or a carriage return alone (CR, as some editors still
// save), and a UTF-8 byte-order mark at the file's start is no text of it.
// A folder and a FIFO, device or socket are named and not read: a folder
// opens as a stream and reads as nothing (or fails part way), a device such
// as /dev/zero never ends, a FIFO waits in its open for a writer. A file of
// bytes that no text holds (a binary file, an HDF5 file) is refused at the
// first such byte, and one saved as UTF-16 or UTF-32 at its start, as the
// script reader refuses them.
#include <cstddef>
#include <fstream>
#include <new>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

namespace text_file {

// The UTF-8 byte-order mark that some editors write at a text's start.
inline constexpr std::string_view byteOrderMark{"\xEF\xBB\xBF"};
// What a mark anywhere else is (a second mark at the start among them), as
// the script reader says it.
inline constexpr std::string_view markOnlyAtStart{
    "a byte-order mark (the bytes EF BB BF), which only the start of a file may hold (two files joined into one?)"};

// Why `path` is not read as a text file: "\"P\" is a folder, not a file", or
// "\"P\" is not a regular file (a FIFO, a device or a socket), ...". Empty
// for a regular file, and for a name that is not there (its open says so).
std::string notARegularFile(const std::string& path);

// Whether `path` names a folder.
bool isFolder(const std::string& path);

// Why the user may not read `path`: "the user NAME may not enter the folder
// \"F\" (Permission denied), where \"P\" is" for a folder on its way that
// the user may not pass through, or "the user NAME may not read \"P\"
// (Permission denied)". Empty where it may be read, and for a name that is
// not there (in a folder the user may enter).
std::string accessRefusal(const std::string& path);

// Why a file that is there cannot be read: as notARegularFile, or as
// accessRefusal. Empty where it can be read, and for a name that is not
// there.
std::string whyUnreadable(const std::string& path);

// The wide encoding ("UTF-16", "UTF-32") that the first bytes of a text
// tell, by its byte-order mark or, without one, by the NUL bytes that stand
// in every character of ASCII text so written; empty for other text.
std::string wideEncoding(const char* bytes, std::size_t n);

// Whether the first `n` bytes of a text, all of it read so far, leave open
// what its start is: they are a byte-order mark not yet whole, or wide text
// as far as they go, and more bytes could make wideEncoding, or the mark's
// check, tell otherwise. A reader given the start in pieces (a pipe) reads
// on while this holds.
bool startUndecided(const char* bytes, std::size_t n);

// Whether the first `n` bytes of a text already refuse it, whatever follows:
// they hold a NUL byte, or open with UTF-16's byte-order mark (FF FE, FE FF).
// A reader given the start in pieces refuses it then, without waiting for
// the bytes that would tell the rest (wideEncodingBegun names what they may
// begin).
bool startRefused(const char* bytes, std::size_t n);

// The wide encodings whose text the first `n` bytes of a text, all of it
// read so far, may begin, with its mark or without: "UTF-16", "UTF-32",
// "UTF-16 or UTF-32", or empty where they begin neither (or are 16 bytes or
// more, which wideEncoding tells).
std::string wideEncodingBegun(const char* bytes, std::size_t n);

// "\"P\" is saved as UTF-16 text, which vesk does not read: save it as UTF-8
// (or ASCII) text" for `encoding` "UTF-16".
std::string wideEncodingRefusal(const std::string& path, const std::string& encoding);

// A byte that no text holds: a control character other than the blanks
// (tab, line feed, vertical tab, form feed, carriage return). Bytes of 128
// and above may be text in some encoding.
inline bool isBinaryByte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u < 32 && u != '\t' && u != '\n' && u != '\v' && u != '\f' && u != '\r') || u == 127;
}

// How a refusal names a byte that no text holds: "0x01", or for the mark
// that DOS programs wrote at a text's end "0x1A, Ctrl-Z, a DOS end-of-file
// mark".
std::string binaryByteName(char c);

// A FIFO, a socket's or a device's input (a user's own pipe, standard input
// given as /dev/stdin) read as a stream: opened without waiting for a
// writer, each read waiting for input as the prompt does, so that a stop
// request ends the run there (stop_request::wait_for_input). A read error
// throws std::ios_base::failure, which sets the stream's badbit.
class WaitingInput : public std::streambuf {
public:
    // Opens `path` for reading without blocking; isOpen() says whether it
    // opened (errno tells why not).
    explicit WaitingInput(const std::string& path);
    ~WaitingInput() override;
    WaitingInput(const WaitingInput&) = delete;
    WaitingInput& operator=(const WaitingInput&) = delete;
    bool isOpen() const { return fd >= 0; }

protected:
    int_type underflow() override;

private:
    int fd = -1;
    char buffer[1 << 16];
};

// The effective user's name (its number where the system has no name for
// it), as `whoami` prints it, asked of the system rather than of a shell.
std::string userName();

// Line ends met one byte at a time, in the order of the text: LF, CR and
// the CR of a CR LF end a line; the LF of a CR LF does not end another.
class LineEnds {
public:
    bool ends(char c) noexcept
    {
        const bool afterCarriageReturn = carriageReturn;
        carriageReturn = c == '\r';
        return carriageReturn || (c == '\n' && !afterCarriageReturn);
    }

private:
    bool carriageReturn = false;
};

// Memory that a line of a user's file could not be given: the statement is
// refused as one that needs more memory than it can be given, naming the
// file and the line (a file of lines that long is seldom a text file).
class MemoryForALine : public std::bad_alloc {
public:
    MemoryForALine(std::string where) : where(std::move(where)) {}
    const char* what() const noexcept override { return "memory for a line of a text file"; }
    // "line L of \"P\", after N bytes of it".
    const std::string& reading() const noexcept { return where; }

private:
    std::string where;
};

// A user's text file read line by line, each line without its line end, a
// byte-order mark at the start dropped. A mark anywhere else ends the
// reading as a byte that no text holds does (readError()), unless the
// reader keeps it as text: the script read again for its messages, whose
// scanner tells such a mark itself.
class TextFile {
public:
    enum class LaterMarks { refused, kept };
    // Opens `path`, unless it is a folder or not a regular file (refusal()).
    explicit TextFile(const std::string& path, LaterMarks laterMarks = LaterMarks::refused);
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Why the file was not opened or read (whyUnreadable, or its first
    // bytes telling UTF-16 or UTF-32 text); empty where it opened, and where
    // the name is not there.
    const std::string& refusal() const { return refused; }
    bool isOpen() const { return in.is_open(); }

    // The next line; false at the end of the text, and where the reading
    // fails or meets a byte that no text holds (readError() says so). Memory
    // the line cannot be given throws MemoryForALine, which the statement
    // loop tells as a statement that needs more memory than it can be given.
    bool next(std::string& line);
    // The number of the line next() gave last, from 1.
    int lineNumber() const { return number; }
    // Empty, or why the reading ended before the file's end: "\"P\" could
    // not be read to its end (a read error after line N)", or "\"P\" is not
    // a text file: it holds a NUL byte at line L, column C" (or "a byte that
    // is not text (0x01)"), or "\"P\", line L, column C: a byte-order mark
    // ..." (markOnlyAtStart).
    std::string readError() const;

    // The whole text, each line end as one LF; false, with `problem` saying
    // why (a refusal or a read error), or with `problem` empty where the
    // file cannot be opened.
    static bool readAll(const std::string& path, std::string& text, std::string& problem);

private:
    std::string path;
    std::string refused;
    std::ifstream in;
    int number = 0;
    bool started = false;
    bool failed = false;
    LaterMarks laterMarks;
    std::string notText;
};

}  // namespace text_file

#endif
