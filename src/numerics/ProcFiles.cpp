/*
 * Builds /proc paths by appending pieces to a terminated caller buffer, then reads such a file
 * with bare system calls. The path builders empty the buffer first, since each append starts at
 * the terminator.
 */
#include "numerics/ProcFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace proc_files {

void append(char* into, std::size_t size, const char* text) {
    std::size_t at = 0;
    while (at + 1 < size && into[at] != '\0') ++at;
    for (; *text && at + 1 < size; ++text) into[at++] = *text;
    into[at] = '\0';
}

void append_number(char* into, std::size_t size, unsigned long long value) {
    char digits[24];
    int n = 0;
    // Digits come out lowest first, so 407 is stored as 7, 0, 4 and reversed below; testing last
    // lets 0 give one digit.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    char text[24];
    for (int k = 0; k < n; ++k) text[k] = digits[n - 1 - k];
    text[n] = '\0';
    append(into, size, text);
}

void task_path(char* path, std::size_t size, long tid, const char* name) {
    path[0] = '\0';
    append(path, size, "/proc/self/task/");
    append_number(path, size, static_cast<unsigned long long>(tid));
    append(path, size, "/");
    append(path, size, name);
}

void self_path(char* path, std::size_t size, const char* dir, long number) {
    path[0] = '\0';
    append(path, size, "/proc/self/");
    append(path, size, dir);
    append(path, size, "/");
    append_number(path, size, static_cast<unsigned long long>(number));
}

std::size_t read(const char* path, char* text, std::size_t size) {
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    ssize_t got = 0;
    // The unqualified name would call this function itself; one byte stays free for the
    // terminator.
    while ((got = ::read(file, text, size - 1)) < 0 && errno == EINTR) {
    }
    close(file);
    // On failure or an empty file `text` is left unwritten, so callers must check the count.
    if (got <= 0) return 0;
    text[got] = '\0';
    return static_cast<std::size_t>(got);
}

std::size_t read_task(long tid, const char* name, char* text, std::size_t size) {
    char path[64];
    task_path(path, sizeof path, tid, name);
    return read(path, text, size);
}

}  // namespace proc_files
