/*
 * Writes console text through two replaceable stream pointers, falling back to the C library's
 * stdout and stderr while a pointer is null. The printing functions flush after each write,
 * whereas the same-file test looks at the process's descriptors and not at the installed streams.
 */
#include "numerics/ConsoleOnly.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace console_only {
namespace {

std::atomic<std::FILE*> installed_out{nullptr};
std::atomic<std::FILE*> installed_err{nullptr};

} // namespace

void install(std::FILE* out, std::FILE* err)
{
    installed_out.store(out);
    installed_err.store(err);
}

std::FILE* out()
{
    std::FILE* stream = installed_out.load();
    return stream ? stream : stdout;
}

std::FILE* err()
{
    std::FILE* stream = installed_err.load();
    return stream ? stream : stderr;
}

int printf(const char* format, ...)
{
    std::FILE* stream = out();
    va_list args;
    va_start(args, format);
    const int written = std::vfprintf(stream, format, args);
    va_end(args);
    std::fflush(stream);
    return written;
}

bool error_is_output()
{
    struct stat out{};
    struct stat err{};
    // Device and inode together identify a file; a descriptor that fstat cannot read gives false.
    return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev &&
           out.st_ino == err.st_ino;
}

void perror(const char* text)
{
    // Saved before any stream call, which may change errno.
    const int error = errno;
    std::FILE* stream = err();
    if (text != nullptr && text[0] != '\0')
        std::fprintf(stream, "%s: %s\n", text, std::strerror(error));
    else
        std::fprintf(stream, "%s\n", std::strerror(error));
    std::fflush(stream);
    errno = error;
}

} // namespace console_only
