#ifndef VESK_NUMERICS_TEXTFILE_H
#define VESK_NUMERICS_TEXTFILE_H

// Reading a text file a user names (a profile, a record, a list of nodes, a
// script read again for a message), whatever the editor it was saved with:
// a line ends with a line feed (LF), a carriage return and a line feed (CR
// LF, one line end) or a carriage return alone (CR, as some editors still
// save), and a UTF-8 byte-order mark at the file's start is no text of it.
// A folder and a FIFO, device or socket are named and not read: a folder
// opens as a stream and reads as nothing (or fails part way), a device such
// as /dev/zero never ends, a FIFO waits in its open for a writer.
#include <fstream>
#include <string>
#include <string_view>

namespace text_file {

// The UTF-8 byte-order mark that some editors write at a text's start.
inline constexpr std::string_view byteOrderMark{"\xEF\xBB\xBF"};

// Why `path` is not read as a text file: "\"P\" is a folder, not a file", or
// "\"P\" is not a regular file (a FIFO, a device or a socket), ...". Empty
// for a regular file, and for a name that is not there (its open says so).
std::string notARegularFile(const std::string& path);

// Whether `path` names a folder.
bool isFolder(const std::string& path);

// Why a file that is there cannot be read: as notARegularFile, or "the user
// NAME may not read \"P\" (Permission denied)". Empty where it can be read,
// and for a name that is not there.
std::string whyUnreadable(const std::string& path);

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

// A user's text file read line by line, each line without its line end, a
// byte-order mark at the start dropped.
class TextFile {
public:
    // Opens `path`, unless it is a folder or not a regular file (refusal()).
    explicit TextFile(const std::string& path);
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Why the file was not opened, where it is a folder or not a regular
    // file; empty where it opened, and where the open itself failed (a name
    // that is not there, or a file the user may not read).
    const std::string& refusal() const { return refused; }
    bool isOpen() const { return in.is_open(); }

    // The next line; false at the end of the text, and where the reading
    // fails (readError() says so).
    bool next(std::string& line);
    // The number of the line next() gave last, from 1.
    int lineNumber() const { return number; }
    // Empty, or that a read error ended the reading before the file's end:
    // "\"P\" could not be read to its end (a read error after line N)".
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
};

}  // namespace text_file

#endif
