#include "domain/WriteGuard.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "numerics/StopRequest.h"
#include "numerics/UserEnvironment.h"

namespace {

// A descriptor moved to a number of at least 10, close-on-exec: the guard's
// file actions then place it at its own number without clashing with it.
int highDescriptor(int fd) {
    if (fd < 0) return fd;
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
}

bool executable(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

constexpr std::size_t kEntryHead = 2 * sizeof(std::uint64_t);

std::size_t padded(std::size_t bytes) { return (bytes + 7) & ~static_cast<std::size_t>(7); }

// The shared memory grows by whole steps of this size: the memory a commit
// gathers is that of one flush's metadata, from kilobytes to a few megabytes.
constexpr std::size_t kGrowth = 1u << 20;
// How long the end of a run for a stop request waits for a guard to end.
constexpr int kGuardEndWaitMilliseconds = 500;

}  // namespace

std::string WriteGuard::programPath() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string beside;
    if (n > 0) {
        beside.assign(self, static_cast<std::size_t>(n));
        beside = beside.substr(0, beside.find_last_of('/') + 1) + "vesk_guard";
        if (executable(beside)) return beside;
    }
#ifdef VESK_WRITE_GUARD_BUILD_PATH
    if (executable(VESK_WRITE_GUARD_BUILD_PATH)) {
        // A program copied away from its build: the guard of that build,
        // which may not be of the same version, is named.
        static std::once_flag told;
        std::call_once(told, [&] {
            std::cout << "Note: the HDF5 files of this run are guarded by " << VESK_WRITE_GUARD_BUILD_PATH
                      << ", of the build this program was made in: there is no vesk_guard beside the program that "
                         "runs"
                      << (beside.empty() ? std::string() : " (" + beside + ")")
                      << ". Copy vesk_guard beside it to have its own." << std::endl;
        });
        return VESK_WRITE_GUARD_BUILD_PATH;
    }
#endif
    return {};
}

bool WriteGuard::start(const std::string& path, std::string& why) {
    stop();
    const std::string program = programPath();
    if (program.empty()) {
        why = "the program vesk_guard is not beside vesk";
        return false;
    }
    int file = highDescriptor(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    memory_fd = highDescriptor(::memfd_create("vesk_guard", MFD_CLOEXEC));
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
        pair[0] = highDescriptor(pair[0]);
        pair[1] = highDescriptor(pair[1]);
    }
    // Untouched pages of the shared memory take no memory.
    const std::size_t bytes = kGuardJournalStart + kGrowth;
    void* shared = MAP_FAILED;
    if (file >= 0 && memory_fd >= 0 && pair[0] >= 0 && pair[1] >= 0 &&
        ::ftruncate(memory_fd, static_cast<off_t>(bytes)) == 0)
        shared = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, memory_fd, 0);
    bool started = false;
    if (shared != MAP_FAILED) {
        record = static_cast<WriteGuardRecord*>(shared);
        mapped = bytes;
        record->state.store(kGuardIdle, std::memory_order_release);
        record->entries = record->used = 0;
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, file, kGuardFileDescriptor);
        posix_spawn_file_actions_adddup2(&actions, memory_fd, kGuardMemoryDescriptor);
        posix_spawn_file_actions_adddup2(&actions, pair[1], kGuardSocketDescriptor);
        // A session of its own, every signal at its default and none blocked
        // (the guard then ignores the stop signals itself).
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        // The user's environment, not the settings vesk made for itself.
        std::vector<std::string> variables = user_environment::forChildren();
        std::vector<char*> environment = user_environment::entries(variables);
        const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environment.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        started = failed == 0;
        if (!started) {
            pid = -1;
            why = std::string("the program vesk_guard could not be started: ") + std::strerror(failed);
        }
    } else {
        why = std::string("no room for its copy of the writes: ") + std::strerror(errno);
    }
    // The writer keeps its end of the socket only; the guard has its own
    // descriptor of the file.
    if (file >= 0) ::close(file);
    if (pair[1] >= 0) ::close(pair[1]);
    socket_fd = pair[0];
    if (!started) stop();
    return started;
}

bool WriteGuard::reserve(std::size_t bytes) {
    if (kGuardJournalStart + bytes <= mapped) return true;
    const std::size_t wanted = kGuardJournalStart + (bytes + kGrowth - 1) / kGrowth * kGrowth;
    if (::ftruncate(memory_fd, static_cast<off_t>(wanted)) != 0) return false;
    void* moved = ::mremap(record, mapped, wanted, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) return false;
    record = static_cast<WriteGuardRecord*>(moved);
    mapped = wanted;
    return true;
}

bool WriteGuard::gather(const void* data, std::size_t size, std::uint64_t offset) {
    if (record == nullptr) return false;
    const std::size_t at = static_cast<std::size_t>(record->used);
    if (size > kGuardGatherLimit || at + kEntryHead + padded(size) > kGuardGatherLimit ||
        !reserve(at + kEntryHead + padded(size)))
        return false;
    unsigned char* entry = base() + kGuardJournalStart + at;
    const std::uint64_t head[2] = {offset, size};
    std::memcpy(entry, head, kEntryHead);
    std::memcpy(entry + kEntryHead, data, size);
    record->used = at + kEntryHead + padded(size);
    record->entries += 1;
    gathered_end = std::max<std::uint64_t>(gathered_end, offset + size);
    return true;
}

void WriteGuard::overlay(void* buffer, std::size_t size, std::uint64_t offset) const {
    if (record == nullptr) return;
    const unsigned char* entry = base() + kGuardJournalStart;
    for (std::uint64_t k = 0; k < record->entries; ++k) {
        std::uint64_t head[2];
        std::memcpy(head, entry, kEntryHead);
        const std::uint64_t from = std::max(head[0], offset), to = std::min(head[0] + head[1], offset + size);
        if (from < to)
            std::memcpy(static_cast<unsigned char*>(buffer) + (from - offset), entry + kEntryHead + (from - head[0]),
                        static_cast<std::size_t>(to - from));
        entry += kEntryHead + padded(static_cast<std::size_t>(head[1]));
    }
}

bool WriteGuard::commit(const Writer& write) {
    if (record == nullptr || record->entries == 0) return true;
    record->state.store(kGuardCommitting, std::memory_order_release);
    bool written = true;
    const unsigned char* entry = base() + kGuardJournalStart;
    for (std::uint64_t k = 0; k < record->entries && written; ++k) {
        std::uint64_t head[2];
        std::memcpy(head, entry, kEntryHead);
        written = write(head[0], static_cast<std::size_t>(head[1]), entry + kEntryHead);
        entry += kEntryHead + padded(static_cast<std::size_t>(head[1]));
    }
    record->state.store(kGuardIdle, std::memory_order_release);
    record->entries = record->used = 0;
    gathered_end = 0;
    return written;
}

bool WriteGuard::endedOnItsOwn(std::string& why) {
    if (pid <= 0) return false;
    int status = 0;
    pid_t ended;
    do ended = ::waitpid(pid, &status, WNOHANG);
    while (ended < 0 && errno == EINTR);
    if (ended != pid) return false;
    why = WIFSIGNALED(status) ? std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                                    ::strsignal(WTERMSIG(status)) + ")"
                              : "ended with status " + std::to_string(WEXITSTATUS(status));
    why = "process " + std::to_string(static_cast<long>(pid)) + ", " + why;
    // Reaped: stop() must not wait for it, nor write to it.
    pid = -1;
    if (socket_fd >= 0) ::close(socket_fd);
    socket_fd = -1;
    stop();
    return true;
}

void WriteGuard::stop() {
    if (socket_fd >= 0) {
        const char done = kGuardDone;
        // MSG_NOSIGNAL: a guard gone already is no reason for a SIGPIPE.
        (void)::send(socket_fd, &done, 1, MSG_NOSIGNAL);
        ::close(socket_fd);
        socket_fd = -1;
    }
    if (pid > 0) {
        int status = 0;
        if (stop_request::pending == 0) {
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        } else {
            // The run ends for a request, within its bound: a guard that does
            // not end at once (stopped, or not given the processor) is not
            // waited for. It has the word that the file is complete, and ends
            // on its own as soon as it runs.
            const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
            if (ended >= 0) {
                // (A signal that interrupts the wait leaves it what is left.)
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardEndWaitMilliseconds);
                for (;;) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        until - std::chrono::steady_clock::now());
                    pollfd look{ended, POLLIN, 0};
                    if (left.count() <= 0 || ::poll(&look, 1, static_cast<int>(left.count())) >= 0 || errno != EINTR)
                        break;
                }
                ::close(ended);
            }
            while (::waitpid(pid, &status, WNOHANG) < 0 && errno == EINTR) {
            }
        }
        pid = -1;
    }
    if (record != nullptr) ::munmap(record, mapped);
    record = nullptr;
    mapped = 0;
    gathered_end = 0;
    if (memory_fd >= 0) ::close(memory_fd);
    memory_fd = -1;
}
