#include "numerics/TextFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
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

std::string whyUnreadable(const std::string& path)
{
    if (std::string why = notARegularFile(path); !why.empty())
        return why;
    std::error_code error;
    if (!std::filesystem::exists(path, error) || ::access(path.c_str(), R_OK) == 0)
        return {};
    const int reason = errno;
    if (reason == EACCES || reason == EPERM)
        return "the user " + userName() + " may not read \"" + path + "\" (" + std::strerror(reason) + ")";
    return "\"" + path + "\" cannot be read (" + std::strerror(reason) + ")";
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

TextFile::TextFile(const std::string& path) : path(path), refused(notARegularFile(path))
{
    if (refused.empty())
        in.open(path, std::ios::binary);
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
            line.push_back(character);
        }
    } catch (const std::exception&) {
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
