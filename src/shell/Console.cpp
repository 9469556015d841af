#include "shell/Console.h"

#include "numerics/ConsoleOnly.h"
#include "numerics/ProcFiles.h"
#include "numerics/StopRequest.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iostream>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace console {
namespace {

// How a console is written without waiting.
enum class Way {
    none,    // not open: nothing is written
    plain,   // a file or a disk: its writes never wait for a reader
    own,     // a description of our own of the pipe, FIFO or terminal, that never waits
    socket,  // a socket, sent to without waiting
    polled,  // another file (the description of our own could not be had): written while it has room
};

struct Console
{
    int fd = -1;  // the descriptor written
    Way way = Way::none;
    // The descriptor whose console this is: 2 where the standard error is
    // the standard output's file (one console, one copy), else its own.
    int same_as = -1;
    // The file the descriptor was open on when it was looked at, and its
    // mount and inode as /proc/self/fdinfo shows them (read without asking
    // the file's own file system, which a disk that answers slowly or not
    // at all would hold).
    dev_t device = 0;
    ino_t inode = 0;
    long mount = -1;
    unsigned long long info_inode = 0;
};

// The mount and inode of the descriptor `fd` from /proc/self/fdinfo/FD;
// false where it does not show them. Async-signal-safe.
bool descriptor_identity(long fd, long& mount, unsigned long long& inode)
{
    char path[48];
    proc_files::self_path(path, sizeof path, "fdinfo", fd);
    char text[512];
    if (proc_files::read(path, text, sizeof text) == 0)
        return false;
    bool has_mount = false, has_inode = false;
    for (const char* c = text; *c; ++c) {
        if (c != text && c[-1] != '\n')
            continue;
        auto number = [](const char* v) {
            while (*v == ' ' || *v == '\t')
                ++v;
            unsigned long long value = 0;
            for (; *v >= '0' && *v <= '9'; ++v)
                value = value * 10 + static_cast<unsigned long long>(*v - '0');
            return value;
        };
        if (c[0] == 'm' && c[1] == 'n' && c[2] == 't' && c[3] == '_' && c[4] == 'i' && c[5] == 'd' && c[6] == ':') {
            mount = static_cast<long>(number(c + 7));
            has_mount = true;
        } else if (c[0] == 'i' && c[1] == 'n' && c[2] == 'o' && c[3] == ':') {
            inode = number(c + 4);
            has_inode = true;
        }
    }
    return has_mount && has_inode;
}

// By descriptor number: 1 the standard output, 2 the standard error
// (written while they have room until prepare() looked at them).
Console consoles[3] = {{}, {1, Way::polled, 1}, {2, Way::polled, 2}};
int log_fd = -1;
std::atomic<bool> routed{false};

// By the descriptor a console goes by (its same_as): set once a piece of
// the report, or the note of a request, did not reach it whole. Nothing
// more is written to it from then on, so that its copy stays the start of
// what it would have been, cut short, with nothing left out inside.
std::atomic<bool> cut_short[3];
// Open on /dev/null from prepare() on: put in the place of the descriptors
// of a console cut short.
int null_fd = -1;

void write_whole(int fd, const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, text, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

// A description of its own of the file `fd` is open on (Linux opens the pipe,
// FIFO or terminal itself again through /proc), that never waits; -1 where
// it cannot be had or is not that file.
int own_description(int fd, const struct stat& given)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const int own = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (own < 0)
        return -1;
    struct stat st{};
    if (fstat(own, &st) != 0 || st.st_dev != given.st_dev || st.st_ino != given.st_ino) {
        close(own);
        return -1;
    }
    return own;
}

Console prepared(int fd)
{
    struct stat st{};
    if (fstat(fd, &st) != 0)
        return {-1, Way::none, fd};
    Console made{fd, Way::polled, fd, st.st_dev, st.st_ino};
    descriptor_identity(fd, made.mount, made.info_inode);
    if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) {
        made.way = Way::plain;
    } else if (S_ISSOCK(st.st_mode)) {
        made.way = Way::socket;
    } else if (const int own = own_description(fd, st); own >= 0) {
        made.fd = own;
        made.way = Way::own;
    }
    return made;
}

// Looks at the console `fd` (1 or 2) again: made at start-up, and again
// where the process was given another file there since.
void prepare_console(int fd)
{
    // Made again where the process was given other consoles since (a
    // child of a fork, its output a pipe of its own).
    const Console old = consoles[fd];
    Console made = prepared(fd);
    if (fd == 2 && console_only::error_is_output())
        made.same_as = 1;
    consoles[fd] = made;
    if (old.way == Way::own)
        close(old.fd);
    // The standard error follows the standard output where it is its file.
    if (fd == 1 && consoles[2].way != Way::none)
        consoles[2].same_as = console_only::error_is_output() ? 1 : 2;
}

bool is_cut_short(int fd)
{
    return cut_short[consoles[fd].same_as].load();
}

// Looks again at a console whose descriptor was given another file since
// it was looked at (a library that reopened or redirected the C library's
// stdout), unless it is cut short (its descriptors on /dev/null).
void look_again()
{
    for (int fd = 1; fd <= 2; ++fd) {
        struct stat st{};
        const bool given = fstat(fd, &st) == 0;
        const Console& c = consoles[fd];
        if (is_cut_short(fd) || (given && c.way != Way::none && st.st_dev == c.device && st.st_ino == c.inode))
            continue;
        prepare_console(fd);
    }
}

// Set by stop_waiting(): the run is on its way out.
std::atomic<bool> leaving{false};

// Puts the descriptors of the console `console` (its same_as) on /dev/null.
void silence(int console)
{
    if (null_fd < 0)
        return;
    for (int d = 1; d <= 2; ++d)
        if (consoles[d].same_as == console)
            dup2(null_fd, d);
}

// The console `fd` (1 or 2) is cut short: nothing more is written to it
// here, and once the run is on its way out nothing through its descriptors
// either (the run's own last lines, the libraries' and the C library's
// streams, from any thread): they are put on /dev/null. Until then (the
// note of a request that did not reach it whole) the run's own lines go on
// to it as they did: the console the run is held on holds it until the
// watchdog ends it. Async-signal-safe.
void cut_console(int fd)
{
    const int console = consoles[fd].same_as;
    if (cut_short[console].exchange(true))
        return;
    if (leaving.load())
        silence(console);
}

// Writes as much as the console takes now. Where it does not take the text
// whole, and `sticky`, the console is cut short.
void write_without_waiting(int fd, const char* text, std::size_t size, bool sticky)
{
    const Console& c = consoles[fd];
    if (c.way == Way::none || is_cut_short(fd))
        return;
    while (size > 0) {
        ssize_t n = 0;
        switch (c.way) {
        case Way::none: return;
        case Way::plain:
        case Way::own: n = write(c.fd, text, size); break;
        case Way::socket: n = send(c.fd, text, size, MSG_DONTWAIT | MSG_NOSIGNAL); break;
        case Way::polled: {
            // A pipe that has room takes a write of PIPE_BUF bytes or fewer
            // without waiting.
            pollfd room{c.fd, POLLOUT, 0};
            if (poll(&room, 1, 0) != 1 || (room.revents & POLLOUT) == 0) {
                n = 0;
                break;
            }
            n = write(c.fd, text, size < PIPE_BUF ? size : PIPE_BUF);
            break;
        }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
    if (size > 0 && sticky)
        cut_console(fd);
}

// A console stream's buffer for the end of the run: nothing is kept, each
// piece is written as it comes, so that any thread may write through it.
class ReportBuffer final : public std::streambuf
{
public:
    ReportBuffer(int fd, bool logged) : fd_(fd), logged_(logged) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (n > 0) {
            if (logged_)
                report(fd_, s, static_cast<std::size_t>(n));
            else
                write_at_once(fd_, s, static_cast<std::size_t>(n));
        }
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }

private:
    int fd_;
    bool logged_;
};

// Made once, before they are needed, and never destroyed: the process may
// end with the streams on them.
ReportBuffer* report_buffers()
{
    static ReportBuffer* made = new ReportBuffer[3]{{1, true}, {2, true}, {2, false}};
    return made;
}

// The C library's streams of the console. By descriptor number: the
// streams the process was given (null until install_console_alone()), and
// the streams put in their place for the end of the run, which write to the
// console alone, at once.
std::FILE* given_streams[3] = {nullptr, nullptr, nullptr};
std::FILE* report_streams[3] = {nullptr, nullptr, nullptr};

int console_of(void* cookie)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(cookie));
}

// The write of a C stream to the console alone: through the stream the
// process was given, in the console's turn, marked as a write to the
// console; once the run ends for a request, as far as the console takes it
// at once.
ssize_t write_to_console_alone(void* cookie, const char* text, std::size_t size)
{
    const int fd = console_of(cookie);
    if (routed.load() || !given_streams[fd]) {
        write_at_once(fd, text, size);
    } else {
        // The run's own lines begun before it come first.
        std::cout.flush();
        std::cerr.flush();
        const stop_request::ConsoleTurn turn;
        const stop_request::ConsoleWrite marked;
        std::fwrite(text, 1, size, given_streams[fd]);
        std::fflush(given_streams[fd]);
    }
    return static_cast<ssize_t>(size);
}

ssize_t write_to_console_at_once(void* cookie, const char* text, std::size_t size)
{
    write_at_once(console_of(cookie), text, size);
    return static_cast<ssize_t>(size);
}

// An unbuffered C stream whose writes go to `write` for the console `fd`.
std::FILE* c_stream(int fd, cookie_write_function_t* write)
{
    cookie_io_functions_t functions{nullptr, write, nullptr, nullptr};
    std::FILE* stream = fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), "w", functions);
    if (stream)
        std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

// Whether the run log ends inside a line.
bool log_ends_inside_line()
{
    struct stat st{};
    char last = '\n';
    return log_fd >= 0 && fstat(log_fd, &st) == 0 && st.st_size > 0 && pread(log_fd, &last, 1, st.st_size - 1) == 1 &&
           last != '\n';
}

// The note of a request, as the signal handler kept it.
char note_text[512];
std::size_t note_size = 0;
std::atomic<int> note_state{0};
constexpr int no_note = 0, note_being_kept = 1, note_kept = 2, note_being_written = 3, note_written = 4;

// How long the note waits for the console's turn: the piece being written
// takes far less on a console that takes text.
constexpr long note_turn_wait_ns = 250'000'000;

// Writes the note: `in_turn`, the console's turn is held (or the writer
// cannot wait for it).
void put_note(bool in_turn)
{
    const bool inside_line = log_ends_inside_line();
    if (log_fd >= 0) {
        // The request comes at any point of the run's output, also inside a
        // line: the note stands on a line of its own there.
        static const char lead[] = "Note of the request to end the run, printed as it came: ";
        if (inside_line)
            write_whole(log_fd, "\n", 1);
        write_whole(log_fd, lead, sizeof lead - 1);
        write_whole(log_fd, note_text, note_size);
    }
    if (!in_turn) {
        // The console holds a piece of the run's output, taken in part or
        // not at all: the note would cut into it. It gets no piece of the
        // end (the run's own lines go on to it until the run ends).
        cut_console(1);
        return;
    }
    if (inside_line)
        write_at_once(1, "\n", 1);
    write_at_once(1, note_text, note_size);
}

// The write calls a thread may be held in (x86-64 numbers: the system's own
// in <sys/syscall.h>), and whether their first argument is the descriptor.
bool is_write_call(long call)
{
    return call == SYS_write || call == SYS_writev || call == SYS_pwrite64 || call == SYS_pwritev ||
           call == SYS_pwritev2 || call == SYS_sendto || call == SYS_sendmsg;
}

// The console (1 or 2) that can hold a write to `fd`, or 0: `fd` is open on
// a file that is not a plain file or a disk (a pipe, a FIFO, a terminal, a
// socket), and it is descriptor 1 or 2, or another descriptor of the file
// one of them was open on when it was last looked at (a library's
// duplicate of the standard output). Async-signal-safe.
int console_holding(long fd)
{
    if (fd < 0 || fd > INT_MAX)
        return 0;
    if (fd != 1 && fd != 2) {
        // Another descriptor (a library's duplicate of the console, or a
        // file the run writes, such as a result file on a disk that answers
        // slowly): known by its mount and inode, without asking its file
        // system, unless the system does not show them.
        long mount = -1;
        unsigned long long inode = 0;
        if (descriptor_identity(fd, mount, inode)) {
            for (int c = 1; c <= 2; ++c)
                if (consoles[c].way != Way::none && consoles[c].way != Way::plain && consoles[c].mount == mount &&
                    consoles[c].info_inode == inode)
                    return c;
            return 0;
        }
    }
    struct stat st{};
    if (fstat(static_cast<int>(fd), &st) != 0 || S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))
        return 0;
    if (fd == 1 || fd == 2)
        return static_cast<int>(fd);
    for (int c = 1; c <= 2; ++c)
        if (consoles[c].way != Way::none && st.st_dev == consoles[c].device && st.st_ino == consoles[c].inode)
            return c;
    return 0;
}

// Reads a decimal number from `text`, moving it past; -1 where none.
long read_decimal(const char*& text)
{
    if (*text < '0' || *text > '9')
        return -1;
    long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + (*text - '0');
    return value;
}

// The descriptor the thread `tid` waits in a write to, from its system call
// as the kernel shows it ("1 0x1 0x7f... 0x..." for write(1, ...); a thread
// that runs shows "running"), or -1. Async-signal-safe.
long write_waited_in(long tid)
{
    char text[256];
    if (proc_files::read_task(tid, "syscall", text, sizeof text) == 0)
        return -1;
    const char* c = text;
    const long call = read_decimal(c);
    if (call < 0 || !is_write_call(call) || c[0] != ' ' || c[1] != '0' || c[2] != 'x')
        return -1;
    c += 3;
    long fd = 0;
    for (;; ++c) {
        const int digit = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10 : -1;
        if (digit < 0)
            break;
        fd = fd * 16 + digit;
        if (fd > INT_MAX)
            return -1;
    }
    return fd;
}

// The writes let go (release() below): the thread, the descriptor it
// writes to, the console whose file that descriptor was open on and when it
// was let go (by the monotonic clock). The descriptor is on /dev/null since,
// but a write under way stays on the file it began on: a thread that did not
// take the signal that lets it go (it blocks it) stays held there, and is
// known by this record, not by what its descriptor is now. Filled by the
// signal handler (any thread) and the watchdog: each slot is claimed once,
// its thread written last. Async-signal-safe.
struct LetGo
{
    std::atomic<long> tid{0};
    int fd = -1;
    int console = 0;
    double at = 0.0;
};
constexpr int most_let_go = 64;
LetGo let_go[most_let_go];
std::atomic<int> let_go_used{0};

double monotonic_seconds()
{
    timespec clock{};
    clock_gettime(CLOCK_MONOTONIC, &clock);
    return static_cast<double>(clock.tv_sec) + 1e-9 * static_cast<double>(clock.tv_nsec);
}

// The record of the write of `tid` to `fd` let go, or null.
const LetGo* let_go_write(long tid, long fd)
{
    const int used = let_go_used.load() < most_let_go ? let_go_used.load() : most_let_go;
    for (int k = 0; k < used; ++k)
        if (let_go[k].tid.load(std::memory_order_acquire) == tid && let_go[k].fd == fd)
            return &let_go[k];
    return nullptr;
}

void note_let_go(long tid, int fd, int console)
{
    if (let_go_write(tid, fd))
        return;
    const int k = let_go_used.fetch_add(1);
    if (k >= most_let_go)
        return;
    let_go[k].fd = fd;
    let_go[k].console = console;
    let_go[k].at = monotonic_seconds();
    let_go[k].tid.store(tid, std::memory_order_release);
}

// Calls found(tid, fd, console) for every thread of the process but the
// calling one that waits in a write to `fd`, which the console `console`
// can hold, or in a write let go before that it still waits in.
// Async-signal-safe.
template <class Found>
void each_held_write(Found found)
{
    const int tasks = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasks < 0)
        return;
    const long self = gettid();
    alignas(dirent64) char entries[4096];
    for (;;) {
        const ssize_t n = getdents64(tasks, entries, sizeof entries);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            const long tid = read_decimal(name);
            if (tid <= 0 || *name != '\0' || tid == self)
                continue;
            const long fd = write_waited_in(tid);
            if (fd < 0)
                continue;
            int console = console_holding(fd);
            if (const LetGo* gone = console == 0 ? let_go_write(tid, fd) : nullptr)
                console = gone->console;
            if (console != 0)
                found(tid, static_cast<int>(fd), console);
        }
    }
    close(tasks);
}

// Interrupts a wait of a thread: a signal of its own whose handler does
// nothing, the system call taken up again afterwards; on the run's thread
// once the watchdog ends the run while it waits (hold_run_thread()), the
// handler keeps it there for good.
constexpr int interrupt_signal = SIGURG;
std::atomic<long> thread_to_hold{0};
std::atomic<bool> run_thread_held{false};
void interrupted(int)
{
    const int error = errno;
    if (thread_to_hold.load() != 0 && thread_to_hold.load() == gettid()) {
        run_thread_held.store(true);
        for (;;)
            pause();
    }
    errno = error;
}

void install_interrupt_handler()
{
    static std::atomic<bool> installed{false};
    if (installed.exchange(true))
        return;
    struct sigaction action{};
    action.sa_handler = interrupted;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(interrupt_signal, &action, nullptr);
}

// Whether the thread `tid` has the interrupting signal blocked (its mask as
// the kernel shows it, "SigBlk:\t" and the mask in hex): a signal does not
// let it go. Async-signal-safe.
bool blocks_interrupt(long tid)
{
    char text[4096];
    if (proc_files::read_task(tid, "status", text, sizeof text) == 0)
        return false;
    static const char label[] = "\nSigBlk:";
    const char* c = text;
    for (; *c; ++c) {
        std::size_t k = 0;
        while (label[k] && c[k] == label[k])
            ++k;
        if (!label[k]) {
            c += k;
            break;
        }
    }
    if (!*c)
        return false;
    while (*c == '\t' || *c == ' ')
        ++c;
    unsigned long long mask = 0;
    for (;; ++c) {
        const int digit = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10 : -1;
        if (digit < 0)
            break;
        mask = mask * 16 + static_cast<unsigned>(digit);
    }
    return (mask >> (interrupt_signal - 1)) & 1u;
}

// Lets go of the thread `tid` held in a write to `fd`, which the console
// `console` holds: the console is cut short and its descriptors, `fd`
// among them, put on /dev/null, where the write, taken up again, ends; the
// thread is interrupted unless it is the caller. Async-signal-safe.
void release(long tid, int fd, int console, bool own_thread)
{
    if (null_fd < 0)
        return;
    const bool both = console_only::error_is_output();
    cut_short[consoles[console].same_as].store(true);
    note_let_go(tid, fd, console);
    dup2(null_fd, fd);
    dup2(null_fd, console);
    if (both)
        dup2(null_fd, 3 - console);
    if (own_thread)
        return;
    install_interrupt_handler();
    syscall(SYS_tgkill, getpid(), tid, interrupt_signal);
}

// The system call the thread `tid` is in, as the kernel shows it (its
// number), or -1 where it runs. Async-signal-safe.
long call_waited_in(long tid)
{
    char text[32];
    if (proc_files::read_task(tid, "syscall", text, sizeof text) == 0)
        return -1;
    const char* c = text;
    return read_decimal(c);
}

} // namespace

void unblock_release_signal()
{
    sigset_t release_signal;
    sigemptyset(&release_signal);
    sigaddset(&release_signal, interrupt_signal);
    pthread_sigmask(SIG_UNBLOCK, &release_signal, nullptr);
}

void prepare()
{
    unblock_release_signal();
    if (null_fd < 0)
        null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 1; fd <= 2; ++fd) {
        prepare_console(fd);
        if (!report_streams[fd])
            report_streams[fd] = c_stream(fd, write_to_console_at_once);
    }
    (void)report_buffers();
}

void set_run_log(int fd)
{
    log_fd = fd;
}

void write_at_once(int fd, const char* text, std::size_t size)
{
    if (fd == 1 || fd == 2)
        write_without_waiting(fd, text, size, true);
}

void write_aside(int fd, const char* text, std::size_t size)
{
    if (fd == 1 || fd == 2)
        write_without_waiting(fd, text, size, false);
}

void report(int fd, const char* text, std::size_t size)
{
    if (log_fd >= 0)
        write_whole(log_fd, text, size);
    write_at_once(fd, text, size);
}

void begin_line()
{
    if (log_ends_inside_line())
        report(1, "\n", 1);
}

void keep_note(const char* text, std::size_t size)
{
    int expected = no_note;
    if (!note_state.compare_exchange_strong(expected, note_being_kept))
        return;
    note_size = size < sizeof note_text ? size : sizeof note_text;
    for (std::size_t k = 0; k < note_size; ++k)
        note_text[k] = text[k];
    note_state.store(note_kept);
}

void write_note()
{
    int expected = note_kept;
    if (!note_state.compare_exchange_strong(expected, note_being_written)) {
        // Another thread writes it: it comes before what this one writes.
        for (int k = 0; k < 1000 && note_state.load() == note_being_written; ++k) {
            const timespec pause{0, 1'000'000};
            nanosleep(&pause, nullptr);
        }
        return;
    }
    look_again();
    const bool in_turn = stop_request::take_console_turn_within(note_turn_wait_ns);
    put_note(in_turn);
    if (in_turn)
        stop_request::give_back_console_turn();
    note_state.store(note_written);
}

void write_note_at_once()
{
    int expected = note_kept;
    if (!note_state.compare_exchange_strong(expected, note_being_written))
        return;
    put_note(true);
    note_state.store(note_written);
}

void stop_waiting()
{
    leaving.store(true);
    look_again();
    for (int fd = 1; fd <= 2; ++fd)
        if (is_cut_short(fd))
            silence(consoles[fd].same_as);
        else if (consoles[fd].way == Way::own)
            dup2(consoles[fd].fd, fd);
}

void install_console_alone()
{
    if (given_streams[1])
        return;
    std::FILE* out_alone = c_stream(1, write_to_console_alone);
    std::FILE* err_alone = c_stream(2, write_to_console_alone);
    if (!out_alone || !err_alone) {
        for (std::FILE* made : {out_alone, err_alone})
            if (made)
                std::fclose(made);
        return;
    }
    given_streams[1] = stdout;
    given_streams[2] = stderr;
    console_only::install(out_alone, err_alone);
}

void drop_unwritten()
{
    for (int fd = 1; fd <= 2; ++fd) {
        std::FILE* stream = given_streams[fd] ? given_streams[fd] : fd == 1 ? stdout : stderr;
        if (stream->_IO_write_ptr > stream->_IO_write_base)
            write_at_once(fd, stream->_IO_write_base, static_cast<std::size_t>(stream->_IO_write_ptr - stream->_IO_write_base));
        __fpurge(stream);
    }
}

void route_streams_to_report()
{
    ReportBuffer* buffers = report_buffers();
    std::cout.rdbuf(&buffers[0]);
    std::cerr.rdbuf(&buffers[1]);
    std::clog.rdbuf(&buffers[2]);
    // Streams of their own in the place of the C library's stdout and
    // stderr, which no thread holds (the run's thread may be inside a write
    // of the others).
    if (given_streams[1] && report_streams[1] && report_streams[2]) {
        stdout = report_streams[1];
        stderr = report_streams[2];
    }
    routed.store(true);
}

bool streams_routed()
{
    return routed.load();
}

namespace {
// Whether the run's thread (the process's first) waits for another thread
// (a join, a lock, a condition: a futex) or is itself `held_tid`.
bool run_thread_waits_on(long held_tid)
{
    const long run = getpid();
    return held_tid == run || call_waited_in(run) == SYS_futex;
}
} // namespace

bool release_held_writes(bool at_once)
{
    // The threads seen held at the look before, 10 ms ago: a write that
    // waits a moment on a console that takes text is not let go. A thread
    // that blocks the signal that lets it go (a library's thread that blocks
    // every signal), or one still held a while after it was let go (more
    // than a busy machine takes to run it), cannot be let go.
    struct Held
    {
        long tid;
        int fd;
        int console;
        double let_go_at;  // by the monotonic clock; 0 where not yet
    };
    constexpr double let_go_wait_seconds = 0.25;
    const double now_seconds = monotonic_seconds();
    constexpr int most = 64;
    static Held before[most];
    static int before_count = 0;
    Held now[most];
    int count = 0;
    each_held_write([&](long tid, int fd, int console) {
        if (count < most)
            now[count++] = {tid, fd, console, 0.0};
    });
    bool run_waits = false;
    for (int k = 0; k < count; ++k) {
        const Held* seen = nullptr;
        for (int j = 0; j < before_count; ++j)
            if (before[j].tid == now[k].tid && before[j].fd == now[k].fd)
                seen = &before[j];
        // A write let go already (by the handler of a repeated request, or
        // at an earlier look) is known by its record: its descriptor is on
        // /dev/null now.
        const LetGo* gone = let_go_write(now[k].tid, now[k].fd);
        if (!seen && !gone && !at_once)
            continue;
        now[k].let_go_at = gone ? gone->at : seen ? seen->let_go_at : 0.0;
        if ((now[k].let_go_at > 0.0 && now_seconds - now[k].let_go_at >= let_go_wait_seconds) ||
            blocks_interrupt(now[k].tid))
            run_waits = run_waits || run_thread_waits_on(now[k].tid);
        if (console_holding(now[k].fd)) {
            release(now[k].tid, now[k].fd, now[k].console, false);
            if (now[k].let_go_at == 0.0)
                now[k].let_go_at = now_seconds;
        }
    }
    for (int k = 0; k < count; ++k)
        before[k] = now[k];
    before_count = count;
    return run_waits;
}

bool console_descriptor(long tid, long fd)
{
    return fd >= 0 && (console_holding(fd) != 0 || let_go_write(tid, fd) != nullptr);
}

bool hold_run_thread()
{
    // The run's thread takes the signal in its wait and stays in its
    // handler; where it does not within a moment (it blocks the signal
    // too) it cannot leave its wait on its own either.
    install_interrupt_handler();
    thread_to_hold.store(getpid());
    syscall(SYS_tgkill, getpid(), getpid(), interrupt_signal);
    for (int k = 0; k < 40 && !run_thread_held.load(); ++k) {
        const timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);
    }
    return run_thread_held.load();
}

bool release_held_writes_now(const void* context)
{
    bool held = false;
#if defined(__x86_64__)
    // The handler's own thread, interrupted in a write that the system takes
    // up again as the handler returns: its context then stands at the system
    // call's instruction, with the call's number and its descriptor.
    if (const auto* signal_context = static_cast<const ucontext_t*>(context)) {
        const greg_t* registers = signal_context->uc_mcontext.gregs;
        const auto* at = reinterpret_cast<const unsigned char*>(registers[REG_RIP]);
        if (at && at[0] == 0x0f && at[1] == 0x05 && is_write_call(registers[REG_RAX])) {
            if (const int console = console_holding(registers[REG_RDI])) {
                release(gettid(), static_cast<int>(registers[REG_RDI]), console, true);
                held = true;
            }
        }
    }
#else
    (void)context;
#endif
    each_held_write([&](long tid, int fd, int console) {
        release(tid, fd, console, false);
        held = true;
    });
    return held;
}

} // namespace console
