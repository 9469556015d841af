#include "numerics/TextFile.h"

#include "numerics/StopRequest.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <ios>
#include <new>
#include <system_error>
#include <vector>

namespace text_file {

bool isFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::string notARegularFile(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status))
        return {};
    if (std::filesystem::is_directory(status))
        return "\"" + path + "\" is a folder, not a file";
    if (std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status))
        return "\"" + path + "\" is not a regular file but a device, which is not read as a file (one such as "
               "/dev/zero never ends)";
    // A FIFO or a socket is opened only when something writes to it, and
    // read while it goes on: the open would wait, deaf to a stop.
    return "\"" + path + "\" is not a regular file (a FIFO, a device or a socket), which is read only while "
           "something writes to it";
}

std::string accessRefusal(const std::string& path)
{
    if (path.empty() || ::access(path.c_str(), R_OK) == 0)
        return {};
    const int reason = errno;
    if (reason == ENOENT || reason == ENOTDIR)
        return {};
    if (reason != EACCES && reason != EPERM)
        return "\"" + path + "\" cannot be read (" + std::strerror(reason) + ")";
    // The first folder on the way that the user may not pass through.
    const std::filesystem::path whole(path);
    std::filesystem::path folder;
    for (auto part = whole.begin(); part != whole.end(); ++part) {
        if (std::next(part) == whole.end())
            break;
        folder /= *part;
        if (::access(folder.c_str(), X_OK) != 0) {
            const int why = errno;
            if (why != EACCES && why != EPERM)
                break;
            return "the user " + userName() + " may not enter the folder \"" + folder.string() + "\" (" +
                   std::strerror(why) + "), where \"" + path + "\" is";
        }
    }
    return "the user " + userName() + " may not read \"" + path + "\" (" + std::strerror(reason) + ")";
}

std::string whyUnreadable(const std::string& path)
{
    if (std::string why = notARegularFile(path); !why.empty())
        return why;
    return accessRefusal(path);
}

namespace {
// The first bytes of a text that tell a wide encoding without a mark.
constexpr std::size_t wideStartBytes = 16;
} // namespace

std::string wideEncoding(const char* bytes, std::size_t n)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    if (n >= 4 && ((b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) ||
                   (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)))
        return "UTF-32";
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)))
        return "UTF-16";
    // Without a mark: the first characters, ASCII text, each in four (or
    // two) bytes of which three (one) are NUL.
    const std::size_t quads = std::min<std::size_t>(n / 4, wideStartBytes / 4);
    if (quads >= 2) {
        bool little = true, big = true;
        for (std::size_t i = 0; i < quads; ++i) {
            const unsigned char* q = b + 4 * i;
            little = little && q[0] != 0 && q[1] == 0 && q[2] == 0 && q[3] == 0;
            big = big && q[0] == 0 && q[1] == 0 && q[2] == 0 && q[3] != 0;
        }
        if (little || big)
            return "UTF-32";
    }
    const std::size_t pairs = std::min<std::size_t>(n / 2, wideStartBytes / 2);
    if (pairs < 2)
        return {};
    bool little = true, big = true;
    for (std::size_t i = 0; i < pairs; ++i) {
        little = little && b[2 * i] != 0 && b[2 * i + 1] == 0;
        big = big && b[2 * i] == 0 && b[2 * i + 1] != 0;
    }
    if (!little && !big)
        return {};
    return "UTF-16";
}

namespace {

// What the first `n` bytes of a text, all of it read so far, may still
// begin: UTF-8's byte-order mark not yet whole, or UTF-16 or UTF-32 text
// (its mark not yet whole, or ASCII text as far as it goes: the NUL bytes
// stand where wideEncoding looks for them).
struct StartBegun
{
    bool utf8Mark = false;
    bool utf16 = false;
    bool utf32 = false;
};

StartBegun startBegun(const char* bytes, std::size_t n)
{
    StartBegun begun;
    if (n >= wideStartBytes)
        return begun;
    auto marks = [&](std::string_view mark) { return n < mark.size() && std::memcmp(bytes, mark.data(), n) == 0; };
    begun.utf8Mark = marks(byteOrderMark);
    // FF FE is UTF-16's mark whole and the start of UTF-32's.
    begun.utf16 = marks({"\xFE\xFF", 2}) || marks({"\xFF\xFE", 2});
    begun.utf32 = marks({"\xFF\xFE\0\0", 4}) || marks({"\0\0\xFE\xFF", 4});
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    bool little16 = true, big16 = true, little32 = true, big32 = true;
    for (std::size_t i = 0; i < n; ++i) {
        const bool nul = b[i] == 0;
        little16 = little16 && (i % 2 == 0) != nul;
        big16 = big16 && (i % 2 == 1) != nul;
        little32 = little32 && (i % 4 == 0) != nul;
        big32 = big32 && (i % 4 == 3) != nul;
    }
    begun.utf16 = begun.utf16 || little16 || big16;
    begun.utf32 = begun.utf32 || little32 || big32;
    return begun;
}

} // namespace

bool startUndecided(const char* bytes, std::size_t n)
{
    const StartBegun begun = startBegun(bytes, n);
    return begun.utf8Mark || begun.utf16 || begun.utf32;
}

bool startRefused(const char* bytes, std::size_t n)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return std::memchr(bytes, '\0', n) != nullptr ||
           (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)));
}

std::string wideEncodingBegun(const char* bytes, std::size_t n)
{
    if (n >= wideStartBytes)
        return {};
    StartBegun begun = startBegun(bytes, n);
    // UTF-16's mark whole: UTF-16 text, or UTF-32's mark begun (FF FE).
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)))
        begun.utf16 = true;
    if (begun.utf16 && begun.utf32)
        return "UTF-16 or UTF-32";
    return begun.utf16 ? "UTF-16" : begun.utf32 ? "UTF-32" : "";
}

std::string wideEncodingRefusal(const std::string& path, const std::string& encoding)
{
    return "\"" + path + "\" is saved as " + encoding +
           " text, which vesk does not read: save it as UTF-8 (or ASCII) text";
}

std::string binaryByteName(char c)
{
    char name[8];
    std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    // A DOS program ended a text with Ctrl-Z; a file copied from one may
    // still hold it after its last line.
    if (c == '\x1A')
        return std::string(name) + ", Ctrl-Z, a DOS end-of-file mark";
    return name;
}

WaitingInput::WaitingInput(const std::string& path)
{
    // A FIFO opened to read waits in its open for a writer, deaf to a stop;
    // opened without blocking it does not, and its reads wait below.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

WaitingInput::~WaitingInput()
{
    if (fd >= 0)
        ::close(fd);
}

WaitingInput::int_type WaitingInput::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (fd < 0)
        return traits_type::eof();
    for (;;) {
        // Before a writer came to a FIFO, its read without blocking gives
        // its end at once: the wait comes first, and ends with input, with
        // the end of the writer's text or with a stop request.
        stop_request::wait_for_input(fd);
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            setg(buffer, buffer, buffer + n);
            return traits_type::to_int_type(*gptr());
        }
        if (n == 0)
            return traits_type::eof();
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            continue;
        throw std::ios_base::failure("read error", std::error_code(errno, std::generic_category()));
    }
}

std::string userName()
{
    const uid_t user = geteuid();
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr)
        return found->pw_name;
    return std::to_string(static_cast<unsigned long>(user));
}

TextFile::TextFile(const std::string& path, LaterMarks laterMarks)
    : path(path), refused(whyUnreadable(path)), laterMarks(laterMarks)
{
    if (!refused.empty())
        return;
    in.open(path, std::ios::binary);
    if (!in.is_open())
        return;
    // A text saved as UTF-16 or UTF-32 is told by its first bytes, before
    // its NUL bytes are taken for a binary file's.
    char first[16];
    in.read(first, sizeof first);
    const std::string wide = wideEncoding(first, static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    in.clear();
    in.seekg(0);
    if (!wide.empty()) {
        refused = wideEncodingRefusal(path, wide);
        in.close();
    }
}

bool TextFile::next(std::string& line)
{
    line.clear();
    if (!in.is_open() || failed)
        return false;
    using traits = std::char_traits<char>;
    std::streambuf* const buffer = in.rdbuf();
    // A read error of the file (a disk's, or a file that reads as none)
    // throws out of the stream's buffer.
    try {
        if (!started) {
            started = true;
            // A mark begun but not whole is text of the first line.
            for (const char mark : byteOrderMark) {
                if (buffer->sgetc() != traits::to_int_type(mark))
                    break;
                line.push_back(static_cast<char>(buffer->sbumpc()));
            }
            if (line == byteOrderMark)
                line.clear();
        }
        bool any = !line.empty();
        for (;;) {
            const traits::int_type c = buffer->sbumpc();
            if (traits::eq_int_type(c, traits::eof())) {
                if (!any)
                    return false;
                break;
            }
            any = true;
            const char character = traits::to_char_type(c);
            if (character == '\n')
                break;
            if (character == '\r') {
                if (traits::eq_int_type(buffer->sgetc(), traits::to_int_type('\n')))
                    buffer->sbumpc();
                break;
            }
            // A binary file (or an HDF5 file given for a text) is refused at
            // its first byte that no text holds, not read whole first.
            if (isBinaryByte(character)) {
                const std::string at =
                    " at line " + std::to_string(number + 1) + ", column " + std::to_string(line.size() + 1);
                notText = "\"" + path + "\" is not a text file: it holds " +
                          (character == '\0' ? std::string("a NUL byte")
                                             : "a byte that is not text (" + binaryByteName(character) + ")") +
                          at;
                failed = true;
                line.clear();
                return false;
            }
            line.push_back(character);
        }
    } catch (const std::bad_alloc&) {
        // Not a read error: a line longer than the memory the run can be
        // given, which the statement is refused for as such, naming it (its
        // memory given back first, so that the name can be written).
        const std::size_t read = line.size();
        line.clear();
        line.shrink_to_fit();
        throw MemoryForALine("line " + std::to_string(number + 1) + " of \"" + path + "\", after " +
                             std::to_string(read) + " bytes of it");
    } catch (const std::exception&) {
        failed = true;
        line.clear();
        return false;
    }
    // A mark past the start (a second one at the start, or one of a file
    // joined on) would read as an invisible part of a word.
    if (laterMarks == LaterMarks::refused)
        if (const std::size_t at = line.find(byteOrderMark); at != std::string::npos) {
            notText = "\"" + path + "\", line " + std::to_string(number + 1) + ", column " + std::to_string(at + 1) +
                      ": " + std::string(markOnlyAtStart);
            failed = true;
            line.clear();
            return false;
        }
    ++number;
    return true;
}

std::string TextFile::readError() const
{
    if (!failed)
        return {};
    if (!notText.empty())
        return notText;
    return "\"" + path + "\" could not be read " +
           (number > 0 ? "to its end (a read error after line " + std::to_string(number) + ")" : "(a read error)");
}

bool TextFile::readAll(const std::string& path, std::string& text, std::string& problem)
{
    text.clear();
    TextFile file(path);
    problem = file.refusal();
    if (!file.isOpen())
        return false;
    for (std::string line; file.next(line);) {
        text += line;
        text += '\n';
    }
    problem = file.readError();
    if (!problem.empty())
        text.clear();
    return problem.empty();
}

}  // namespace text_file
