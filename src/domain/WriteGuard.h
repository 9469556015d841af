#pragma once
// A second process that keeps an HDF5 file whole when vesk is killed while
// it writes into it (a result file, or a file of motions vesk adds to).
//
// Two ways a kill spoils the file. The kernel copies a write into a file
// page by page and stops a process on a fatal signal (SIGKILL, the end of an
// out-of-memory kill) between two pages, so a write that spans pages may
// reach the file only in part. And a flush of the HDF5 library writes its
// metadata block by block, in the order of their addresses, not of their
// references: a dataset's header, rewritten with its new extent, reaches the
// file before the new blocks of its chunk index that it points to. Each
// block carries a checksum: one torn, or one pointed to and not yet written,
// cannot be read, and with it goes the dataset it describes.
//
// Nor can values be rewritten in place on their own: a chunk of values that
// grows (compressed, with more steps) is written over its old room, and the
// chunk index that tells its new length reaches the file only with the
// metadata; the chunk does not read in between.
//
// So every write of a flush that lands where the file already holds bytes
// (all its metadata, and values written in place) is gathered first, in
// memory shared with a guard process, and reaches the file only when the
// flush is complete, all of it in one commit. Values written to new room, to
// which nothing on disk points until that commit, go to the file at once.
// The guard waits on a socket whose other end only the writer holds. When
// that end closes without the word that the file is complete (the writer has
// died), the guard makes the commit that was begun again, whole, through a
// descriptor of its own, and exits; what was gathered for a commit not yet
// begun is let go, and the file is the one the last flush left. The guard
// runs in a session of its own, ignoring the stop signals, so that a signal
// to vesk's process group or to its terminal does not end it first.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

// The head of the memory the writer and its guard share. After it, the writes
// gathered for the next commit: entries of an offset and a size (8 bytes
// each), their bytes after them, each entry padded to 8 bytes.
struct WriteGuardRecord {
    std::atomic<std::uint64_t> state;  // kGuardIdle or kGuardCommitting
    std::uint64_t entries;             // the gathered writes: how many
    std::uint64_t used;                // and the bytes they take
    std::uint64_t reserved[5];
};

constexpr std::uint64_t kGuardIdle = 0, kGuardCommitting = 2;

// The guard process's own descriptors (the program WriteGuardMain.cpp): the
// file, the shared memory and the socket.
constexpr int kGuardFileDescriptor = 3;
constexpr int kGuardMemoryDescriptor = 4;
constexpr int kGuardSocketDescriptor = 5;
// Where the gathered writes start in the shared memory.
constexpr std::size_t kGuardJournalStart = sizeof(WriteGuardRecord);
// The most a commit gathers: a flush's metadata takes kilobytes to a few
// megabytes, but values rewritten in place (a file vesk adds to, whose old
// room the library gives to new data) can take as much as the file. Past
// this bound the writes go to the file as they come, as without a guard.
constexpr std::size_t kGuardGatherLimit = 64u << 20;
// The word that tells the guard the file is complete and it may go.
constexpr char kGuardDone = 'q';

class WriteGuard {
public:
    // Writes `size` bytes at `offset` into the file; true on success.
    using Writer = std::function<bool(std::uint64_t offset, std::size_t size, const void* data)>;

    WriteGuard() = default;
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;
    ~WriteGuard() { stop(); }

    // Starts the guard of the file at `path` (open for writing). False, and
    // writes go to the file as they come, where the guard program is missing
    // or cannot be started; `why` then says why.
    bool start(const std::string& path, std::string& why);
    bool running() const { return pid > 0; }

    // Gathers a write for the next commit. False where the shared memory
    // cannot take it, or it would hold more than kGuardGatherLimit bytes
    // (nothing is gathered then: the caller commits what is gathered and
    // writes this one itself, unguarded).
    bool gather(const void* data, std::size_t size, std::uint64_t offset);
    bool gathering() const { return record != nullptr && record->entries > 0; }
    // Whether a commit is under way (the guard makes it again, whole, should
    // the writer end in it). Reads the shared record alone.
    bool committing() const {
        return record != nullptr && record->state.load(std::memory_order_acquire) == kGuardCommitting;
    }
    // The end of the furthest write gathered (0 when none).
    std::uint64_t gatheredEnd() const { return gathered_end; }
    // Lays the gathered writes that overlap [offset, offset + size) over
    // `buffer`, which holds what the file has there.
    void overlay(void* buffer, std::size_t size, std::uint64_t offset) const;
    // Writes the gathered writes into the file through `write`, the guard
    // making the commit again should the writer die in it. False if a write
    // failed.
    bool commit(const Writer& write);

    // The file is complete: the guard goes, and is waited for.
    void stop();

    // Whether the guard has ended on its own (killed, or ended by the
    // operating system) while the writer still runs; `why` then says how.
    // Once ended, the guard is let go: writes go to the file as they come,
    // unguarded. Asked between two commits.
    bool endedOnItsOwn(std::string& why);

    // The guard program: beside the running program, else where the build
    // put it (said once, naming it). Empty when there is none.
    static std::string programPath();

private:
    bool reserve(std::size_t bytes);
    unsigned char* base() const { return reinterpret_cast<unsigned char*>(record); }

    pid_t pid = -1;
    int socket_fd = -1;
    int memory_fd = -1;
    WriteGuardRecord* record = nullptr;
    std::size_t mapped = 0;
    std::uint64_t gathered_end = 0;
};
