// The guard of a result file (see WriteGuard.h): started by vesk with the
// file, the shared memory and a socket as descriptors 3, 4 and 5. It waits
// until vesk's end of the socket closes. With the word that the file is
// complete it exits; without it (vesk has died), it makes the commit vesk had
// begun again, whole, and exits.
#include "domain/WriteGuard.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes `size` bytes at `offset` into the file, whole; false, said on the
// standard error, where the file refuses them.
bool write(const unsigned char* data, std::uint64_t size, std::uint64_t offset) {
    std::uint64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(kGuardFileDescriptor, data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::fprintf(stderr, "vesk_guard: a write vesk had begun into its result file could not be "
                                 "completed: %s\n", n < 0 ? std::strerror(errno) : "nothing written");
            return false;
        }
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

int main() {
    // Signals meant for vesk (its process group, its terminal) are not for
    // the guard, which ends as soon as vesk does.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGTSTP,
                             SIGTTIN, SIGTTOU})
        std::signal(signal, SIG_IGN);
    // Descriptors vesk had open without close-on-exec (files other libraries
    // opened) are not the guard's to hold.
    if (::close_range(kGuardSocketDescriptor + 1, ~0U, 0) != 0)
        for (int fd = kGuardSocketDescriptor + 1; fd < 1024; ++fd) ::close(fd);

    char word = 0;
    for (;;) {
        const ssize_t n = ::read(kGuardSocketDescriptor, &word, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n == 1 && word == kGuardDone) return 0;
        if (n <= 0) break;
    }
    // vesk has died: what it had begun to write reaches the file whole.
    struct stat memory{};
    if (::fstat(kGuardMemoryDescriptor, &memory) != 0 ||
        static_cast<std::size_t>(memory.st_size) < kGuardJournalStart)
        return 2;
    const std::size_t mapped = static_cast<std::size_t>(memory.st_size);
    void* shared = ::mmap(nullptr, mapped, PROT_READ, MAP_SHARED, kGuardMemoryDescriptor, 0);
    if (shared == MAP_FAILED) return 2;
    const auto* record = static_cast<const WriteGuardRecord*>(shared);
    const auto* bytes = static_cast<const unsigned char*>(shared);
    if (record->state.load(std::memory_order_acquire) != kGuardCommitting) return 0;
    // The file is locked while the commit is made again (vesk's lock went
    // with it): a reader or "h5clear" that comes first is waited for, and
    // one that comes meanwhile is told the file is locked.
    while (::flock(kGuardFileDescriptor, LOCK_EX) != 0 && errno == EINTR) {
    }
    // The commit, entry by entry, as far as the memory holds them.
    std::size_t at = kGuardJournalStart;
    for (std::uint64_t k = 0; k < record->entries; ++k) {
        std::uint64_t head[2];
        if (at + sizeof head > mapped) return 1;
        std::memcpy(head, bytes + at, sizeof head);
        at += sizeof head;
        if (head[1] > mapped - at) return 1;
        if (!write(bytes + at, head[1], head[0])) return 1;
        at += (static_cast<std::size_t>(head[1]) + 7) & ~static_cast<std::size_t>(7);
    }
    return 0;
}
