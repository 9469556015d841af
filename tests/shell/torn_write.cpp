// A preloaded library that kills vesk between two of its writes into an HDF5
// file (one whose name holds ".h5", or the text VESK_TEAR_NAME gives: a
// restart file's "_RESTART.vesk", a stage file's mesh under its writing name
// ".zuvoutput.part"; pwrite, write and writev alike), or in the middle of one, the way a kill
// can: the kernel copies a write into the file page by page and stops a
// process on a fatal signal between two pages, so a write that spans pages
// may reach the file only in part. Loaded into vesk (LD_PRELOAD), it counts
// those writes; the one numbered VESK_TEAR_AT (from 1) is torn: with
// VESK_TEAR_PAGE = k > 0, if it spans a 4 KiB page boundary, it reaches the
// file up to its k-th boundary (taken round its boundaries), and otherwise,
// or with k = 0, not at all; the process is then killed. Without
// VESK_TEAR_AT it only counts: VESK_TEAR_COUNT names a file given, at exit,
// the number of writes on its first line and those that span a boundary on
// its second. Other programs (a helper vesk starts) and other files are left
// alone.
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr off_t kPage = 4096;

using pwrite_fn = ssize_t (*)(int, const void*, size_t, off_t);

long g_seen = 0;
// The writes that span a page boundary, for the count.
char g_spanning[1 << 16];
size_t g_spanning_used = 0;

pwrite_fn realPwrite() {
    static pwrite_fn real = reinterpret_cast<pwrite_fn>(dlsym(RTLD_NEXT, "pwrite64"));
    return real;
}

bool inVesk() {
    static const int answer = strcmp(program_invocation_short_name, "vesk") == 0 ? 1 : 0;
    return answer == 1;
}

bool isResultFile(int fd) {
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    const char* name = getenv("VESK_TEAR_NAME");
    return strstr(path, name != nullptr && *name != '\0' ? name : ".h5") != nullptr;
}

long envNumber(const char* name) {
    const char* text = getenv(name);
    return text == nullptr ? 0 : strtol(text, nullptr, 10);
}

// Counts a write of `size` bytes at `offset` into a watched file; true when
// it is the one to tear, and then `part` is how much of it reaches the file
// before the kill.
bool tearsHere(off_t offset, size_t size, size_t& part) {
    const off_t first = offset / kPage, last = (offset + static_cast<off_t>(size) - 1) / kPage;
    ++g_seen;
    if (first != last && g_spanning_used + 24 < sizeof g_spanning)
        g_spanning_used += static_cast<size_t>(
            snprintf(g_spanning + g_spanning_used, sizeof g_spanning - g_spanning_used, " %ld", g_seen));
    if (g_seen != envNumber("VESK_TEAR_AT")) return false;
    part = 0;
    const long k = envNumber("VESK_TEAR_PAGE");
    if (k > 0 && first != last) {
        const long boundaries = static_cast<long>(last - first);
        const off_t boundary = first + (k - 1) % boundaries + 1;
        part = static_cast<size_t>(boundary * kPage - offset);
    }
    return true;
}

[[noreturn]] void killed() {
    kill(getpid(), SIGKILL);
    for (;;) pause();
}

ssize_t guardedPwrite(int fd, const void* buffer, size_t size, off_t offset) {
    const pwrite_fn real = realPwrite();
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    if (size == 0 || !inVesk() || !isResultFile(fd)) return real(fd, buffer, size, offset);
    size_t part = 0;
    if (!tearsHere(offset, size, part)) return real(fd, buffer, size, offset);
    if (part > 0) real(fd, buffer, part, offset);
    killed();
}

using write_fn = ssize_t (*)(int, const void*, size_t);
using writev_fn = ssize_t (*)(int, const struct iovec*, int);

write_fn realWrite() {
    static write_fn real = reinterpret_cast<write_fn>(dlsym(RTLD_NEXT, "write"));
    return real;
}

writev_fn realWritev() {
    static writev_fn real = reinterpret_cast<writev_fn>(dlsym(RTLD_NEXT, "writev"));
    return real;
}

// A write at the file's offset (a stream's): the first `part` bytes of the
// pieces reach the file before the kill.
void writeFirst(int fd, const struct iovec* pieces, int count, size_t part) {
    const write_fn real = realWrite();
    for (int i = 0; i < count && part > 0 && real != nullptr; ++i) {
        const size_t n = pieces[i].iov_len < part ? pieces[i].iov_len : part;
        real(fd, pieces[i].iov_base, n);
        part -= n;
    }
}

ssize_t guardedWritev(int fd, const struct iovec* pieces, int count) {
    const writev_fn real = realWritev();
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    size_t size = 0;
    for (int i = 0; i < count; ++i) size += pieces[i].iov_len;
    if (size == 0 || fd <= 2 || !inVesk() || !isResultFile(fd)) return real(fd, pieces, count);
    const off_t offset = lseek(fd, 0, SEEK_CUR);
    size_t part = 0;
    if (offset < 0 || !tearsHere(offset, size, part)) return real(fd, pieces, count);
    writeFirst(fd, pieces, count, part);
    killed();
}

__attribute__((destructor)) void reportCount() {
    const char* path = getenv("VESK_TEAR_COUNT");
    if (path == nullptr || !inVesk()) return;
    if (FILE* out = fopen(path, "w")) {
        fprintf(out, "%ld\n%s\n", g_seen, g_spanning);
        fclose(out);
    }
}

}  // namespace

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t offset) {
    return guardedPwrite(fd, buffer, size, offset);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    return guardedPwrite(fd, buffer, size, offset);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
    const struct iovec piece = {const_cast<void*>(buffer), size};
    if (fd <= 2 || size == 0) {
        const write_fn real = realWrite();
        if (real == nullptr) {
            errno = ENOSYS;
            return -1;
        }
        return real(fd, buffer, size);
    }
    if (!inVesk() || !isResultFile(fd)) return realWrite()(fd, buffer, size);
    return guardedWritev(fd, &piece, 1);
}

extern "C" ssize_t writev(int fd, const struct iovec* pieces, int count) { return guardedWritev(fd, pieces, count); }
