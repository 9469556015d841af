#include "shell/Console.h"

#include "numerics/ConsoleOnly.h"
#include "numerics/Parallel.h"
#include "numerics/StopRequest.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <iostream>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
};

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
    if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))
        return {fd, Way::plain, fd};
    if (S_ISSOCK(st.st_mode))
        return {fd, Way::socket, fd};
    if (const int own = own_description(fd, st); own >= 0)
        return {own, Way::own, fd};
    return {fd, Way::polled, fd};
}

// Whether the descriptors `a` and `b` are open on the same file.
bool same_file(int a, int b)
{
    struct stat sa{};
    struct stat sb{};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Looks at the console `fd` (1 or 2) again: made at start-up, and again
// where the process was given another file there since.
void prepare_console(int fd)
{
    // Made again where the process was given other consoles since (a
    // child of a fork, its output a pipe of its own).
    const Console old = consoles[fd];
    Console made = prepared(fd);
    if (fd == 2 && same_file(1, 2))
        made.same_as = 1;
    consoles[fd] = made;
    if (old.way == Way::own)
        close(old.fd);
    // The standard error follows the standard output where it is its file.
    if (fd == 1 && consoles[2].way != Way::none)
        consoles[2].same_as = same_file(1, 2) ? 1 : 2;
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

bool is_cut_short(int fd)
{
    return cut_short[consoles[fd].same_as].load();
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
            n = write(c.fd, text, size);
            break;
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
// streams the process was given (null until route_c_streams() put others in
// their place), and the streams that write through report() alone, made at
// start-up for the end of the run.
std::FILE* given_streams[3] = {nullptr, nullptr, nullptr};
std::FILE* report_streams[3] = {nullptr, nullptr, nullptr};
// The streams put in the place of stdout and stderr by route_c_streams().
std::FILE* stdout_routed[3] = {nullptr, nullptr, nullptr};

int console_of(void* cookie)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(cookie));
}

// The write of a C stream routed through the console streams. The run's
// thread, and a loop's work call on any thread (whose text the loop keeps
// and shows in order), write through the console stream and its tee; any
// other thread shares no stream buffer with them.
ssize_t write_through_console_stream(void* cookie, const char* text, std::size_t size)
{
    const int fd = console_of(cookie);
    if (size == 0)
        return 0;
    if (routed.load()) {
        report(fd, text, size);
    } else if (gettid() != getpid() && !parallel::keepsConsoleText()) {
        // Text of the run's own, not of its end: a console that does not
        // take it now misses it, and takes the run's later lines.
        if (log_fd >= 0)
            write_whole(log_fd, text, size);
        write_aside(fd, text, size);
    } else {
        std::ostream& stream = fd == 1 ? std::cout : std::cerr;
        stream.write(text, static_cast<std::streamsize>(size));
        stream.flush();
    }
    return static_cast<ssize_t>(size);
}

// The write of a C stream to the console alone: through the stream the
// process was given, marked as a write to the console; once the run ends
// for a request, as far as the console takes it at once.
ssize_t write_to_console_alone(void* cookie, const char* text, std::size_t size)
{
    const int fd = console_of(cookie);
    if (routed.load() || !given_streams[fd]) {
        write_at_once(fd, text, size);
    } else {
        const stop_request::ConsoleWrite marked;
        std::fwrite(text, 1, size, given_streams[fd]);
        std::fflush(given_streams[fd]);
    }
    return static_cast<ssize_t>(size);
}

ssize_t write_to_report(void* cookie, const char* text, std::size_t size)
{
    report(console_of(cookie), text, size);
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

} // namespace

void prepare()
{
    if (null_fd < 0)
        null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 1; fd <= 2; ++fd) {
        prepare_console(fd);
        if (!report_streams[fd])
            report_streams[fd] = c_stream(fd, write_to_report);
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

void note_request(int fd, const char* text, std::size_t size)
{
    write_at_once(fd, text, size);
    if (log_fd < 0)
        return;
    // The request comes at any point of the run's output, also inside a
    // line: the note stands on a line of its own there.
    static const char lead[] = "Note of the request to end the run, printed as it came: ";
    if (log_ends_inside_line())
        write_whole(log_fd, "\n", 1);
    write_whole(log_fd, lead, sizeof lead - 1);
    write_whole(log_fd, text, size);
}

void stop_waiting()
{
    leaving.store(true);
    for (int fd = 1; fd <= 2; ++fd)
        if (is_cut_short(fd))
            silence(consoles[fd].same_as);
        else if (consoles[fd].way == Way::own)
            dup2(consoles[fd].fd, fd);
}

void route_c_streams()
{
    if (given_streams[1])
        return;
    std::FILE* out = c_stream(1, write_through_console_stream);
    std::FILE* err = c_stream(2, write_through_console_stream);
    std::FILE* out_alone = c_stream(1, write_to_console_alone);
    std::FILE* err_alone = c_stream(2, write_to_console_alone);
    if (!out || !err || !out_alone || !err_alone) {
        for (std::FILE* made : {out, err, out_alone, err_alone})
            if (made)
                std::fclose(made);
        return;
    }
    // What the streams the process was given hold goes first.
    std::fflush(stdout);
    std::fflush(stderr);
    given_streams[1] = stdout;
    given_streams[2] = stderr;
    stdout_routed[1] = out;
    stdout_routed[2] = err;
    stdout = out;
    stderr = err;
    console_only::install(out_alone, err_alone);
}

void drop_unwritten()
{
    for (std::FILE* stream : {given_streams[1] ? given_streams[1] : stdout, given_streams[2] ? given_streams[2] : stderr})
        __fpurge(stream);
}

void route_streams_to_report()
{
    ReportBuffer* buffers = report_buffers();
    std::cout.rdbuf(&buffers[0]);
    std::cerr.rdbuf(&buffers[1]);
    std::clog.rdbuf(&buffers[2]);
    // The C streams routed through the console streams: streams of their
    // own, which no thread holds (the run's thread may be inside a write of
    // the others).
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

// The console whose stream `stream` is in the place of the C library's
// stdout or stderr (1 or 2), or 0.
int console_of_stream(std::FILE* stream)
{
    if (!stream || !given_streams[1])
        return 0;
    for (int fd = 1; fd <= 2; ++fd)
        if (stream == stdout_routed[fd] || stream == report_streams[fd] || stream == given_streams[fd])
            return fd;
    return 0;
}

} // namespace

std::FILE* reopen(const char* path, const char* mode, std::FILE* stream, reopen_function* given_reopen)
{
    const int fd = console_of_stream(stream);
    if (fd == 0)
        return given_reopen(path, mode, stream);
    // The stream the process was given is reopened (it keeps its
    // descriptor, which the console streams write to): the run's lines go
    // where the caller sent the stream, still through the run log, and the
    // caller keeps the stream it holds.
    std::fflush(stream);
    std::FILE* reopened = given_reopen(path, mode, given_streams[fd]);
    prepare_console(fd);
    if (fd == 1)
        prepare_console(2);
    return reopened ? stream : nullptr;
}

} // namespace console

// The C library's freopen on the standard output or error, as a library the
// run loads may call it: those streams are the console's streams of this
// file, which the C library cannot reopen itself; console::reopen() reopens
// the stream the process was given in their place. Exported by the program
// (see the link of vesk), so that the libraries' calls come here.
namespace {

template <class Function>
Function* next_definition(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// console::reopen() through the C library's own definition GIVEN, or ENOSYS
// where the process has none.
FILE* reopen_through(console::reopen_function* given, const char* path, const char* mode, FILE* stream)
{
    if (!given) {
        errno = ENOSYS;
        return nullptr;
    }
    return console::reopen(path, mode, stream, given);
}

} // namespace

extern "C" FILE* freopen(const char* path, const char* mode, FILE* stream)
{
    static console::reopen_function* const given = next_definition<console::reopen_function>("freopen");
    return reopen_through(given, path, mode, stream);
}

extern "C" FILE* freopen64(const char* path, const char* mode, FILE* stream)
{
    static console::reopen_function* const given = next_definition<console::reopen_function>("freopen64");
    return reopen_through(given, path, mode, stream);
}
