#include "shell/SignalHandler.h"

#include "commands/analysis.h"
#include "domain/GuardedFileDriver.h"
#include "domain/HDF5LibraryLock.h"
#include "numerics/Parallel.h"
#include "numerics/StopRequest.h"
#include "output/H5OutputWriter.h"
#include "shell/Banner.h"
#include "shell/Console.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <cfenv>
#include <ctime>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace {

const char* fatal_signal_line(int signum)
{
    switch (signum) {
    case SIGINT: return "Caught SIGINT! Program ending.";
    case SIGILL: return "Caught SIGILL! Program ending.";
    case SIGABRT: return "Caught SIGABRT! Program ending.";
    case SIGFPE: return "Caught SIGFPE! Program ending.";
    case SIGSEGV: return "Caught SIGSEGV! Program ending.";
    case SIGTERM: return "Caught SIGTERM! Program ending.";
    case SIGHUP: return "Caught SIGHUP! Program ending.";
    case SIGQUIT: return "Caught SIGQUIT! Program ending.";
    default: return nullptr;
    }
}

// The run log, opened for appending at start-up, so that the report of a
// fatal signal reaches it without the console stream (and read for its last
// byte: the report begins on a line of its own).
int run_log_fd = -1;

// One line of the report, put together in place. A fatal report is written
// with write(2) to the run log, whole, and to the console as far as it takes
// it at once, which is safe whatever the signal interrupted and whatever the
// console does; the report at a safe point goes through the console stream,
// which copies it into the run log.
class ReportLine
{
public:
    explicit ReportLine(bool async_safe) : async_safe_(async_safe) {}

    ReportLine& operator<<(const char* text) { return append(text, std::strlen(text)); }
    ReportLine& append(const char* text, std::size_t size)
    {
        const std::size_t room = sizeof text_ - 1 - size_;
        const std::size_t n = size < room ? size : room;
        std::memcpy(text_ + size_, text, n);
        size_ += n;
        return *this;
    }
    ReportLine& hex(std::uintptr_t value)
    {
        char digits[2 + 2 * sizeof value];
        std::size_t n = 0;
        do {
            digits[sizeof digits - 1 - n++] = "0123456789abcdef"[value % 16];
            value /= 16;
        } while (value != 0);
        return append("0x", 2).append(digits + sizeof digits - n, n);
    }
    // Writes the line with its line end and empties it.
    void end()
    {
        text_[size_++] = '\n';
        write();
    }
    // Writes what the line holds, with no line end, and empties it.
    void write()
    {
        if (async_safe_) {
            console::report(STDOUT_FILENO, text_, size_);
        } else {
            std::cout.write(text_, static_cast<std::streamsize>(size_)) << std::flush;
        }
        size_ = 0;
    }
    // The line so far as a terminated text (it stays in the line).
    const char* c_str()
    {
        text_[size_] = '\0';
        return text_;
    }

private:
    bool async_safe_;
    char text_[4096];
    std::size_t size_ = 0;
};

// The demangling buffer; it grows as the demangler needs and serves every
// frame line made outside a signal handler (demangling allocates, so a fatal
// report shows the names as the linker has them).
char* demangle_buffer = nullptr;
size_t demangle_size = 0;

// Appends the frame line for a frame text of the form module(name+offset)
// [address]: module, " : ", the name (demangled when asked and possible),
// "+" and the offset; a text of another form whole.
void append_frame_line(ReportLine& line, const char* text, bool demangle)
{
    const char* open = nullptr;
    const char* plus = nullptr;
    const char* close = nullptr;
    for (const char* c = text; *c; ++c) {
        if (*c == '(')
            open = c;
        else if (*c == '+')
            plus = c;
        else if (*c == ')' && plus) {
            close = c;
            break;
        }
    }
    line << "![0]  ";
    if (!close || !open || open > plus) {
        line << text;
        return;
    }
    line.append(text, static_cast<std::size_t>(open - text)) << " : ";
    const std::size_t name_size = static_cast<std::size_t>(plus - open - 1);
    bool demangled = false;
    if (demangle && name_size > 0 && name_size < 4096) {
        char name[4096];
        std::memcpy(name, open + 1, name_size);
        name[name_size] = '\0';
        if (!demangle_buffer) {
            demangle_size = 256;
            demangle_buffer = static_cast<char*>(std::malloc(demangle_size));
        }
        int status = -1;
        if (char* readable = abi::__cxa_demangle(name, demangle_buffer, &demangle_size, &status);
            status == 0 && readable) {
            demangle_buffer = readable;
            line << readable;
            demangled = true;
        }
    }
    if (!demangled)
        line.append(open + 1, name_size);
    line.append(plus, static_cast<std::size_t>(close - plus));
}

// The loaded object (the program or a shared library) that holds an
// address, and the dynamic symbol that covers it, read from the object's own
// tables in memory: _dl_find_object takes no lock and allocates nothing, so
// a signal that interrupted the loader (or the allocator) can still name
// the frames, where dladdr would wait for the loader's lock.
struct FrameSymbol
{
    const char* module = nullptr;  // the object's file
    const char* name = nullptr;    // the symbol's name, null where none covers the address
    std::uintptr_t start = 0;      // the symbol's address, or the object's load address
};

// Where a dynamic entry points: the loader has moved most of them to their
// place in memory already; one still given from the object's start is moved
// here.
template <class T>
const T* dynamic_pointer(const link_map* object, ElfW(Addr) value)
{
    if (value < object->l_addr)
        value += object->l_addr;
    return reinterpret_cast<const T*>(value);
}

// The count of entries of the dynamic symbol table, from its hash table.
std::size_t dynamic_symbol_count(const ElfW(Word)* hash, const std::uint32_t* gnu_hash)
{
    if (hash)
        return hash[1];  // the chain's length is the count
    if (!gnu_hash)
        return 0;
    const std::uint32_t buckets = gnu_hash[0], first = gnu_hash[1], bloom_words = gnu_hash[2];
    const auto* bucket = reinterpret_cast<const std::uint32_t*>(
        reinterpret_cast<const unsigned char*>(gnu_hash + 4) + bloom_words * sizeof(ElfW(Addr)));
    const std::uint32_t* chain = bucket + buckets;
    std::uint32_t last = 0;
    for (std::uint32_t b = 0; b < buckets; ++b)
        if (bucket[b] > last)
            last = bucket[b];
    if (last < first)
        return first;
    // The last bucket's chain ends at the entry whose lowest bit is set.
    while ((chain[last - first] & 1u) == 0)
        ++last;
    return last + 1;
}

bool find_frame_symbol(const void* address, FrameSymbol& found)
{
    dl_find_object object{};
    if (_dl_find_object(const_cast<void*>(address), &object) != 0 || !object.dlfo_link_map)
        return false;
    const link_map* map = object.dlfo_link_map;
    // The program's own entry has no file name: the name it was started by.
    found.module = map->l_name && map->l_name[0] ? map->l_name : program_invocation_name;
    if (!found.module || !found.module[0])
        return false;
    found.name = nullptr;
    found.start = map->l_addr;
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Word)* hash = nullptr;
    const std::uint32_t* gnu_hash = nullptr;
    for (const ElfW(Dyn)* entry = map->l_ld; entry && entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_SYMTAB: symbols = dynamic_pointer<ElfW(Sym)>(map, entry->d_un.d_ptr); break;
        case DT_STRTAB: names = dynamic_pointer<char>(map, entry->d_un.d_ptr); break;
        case DT_HASH: hash = dynamic_pointer<ElfW(Word)>(map, entry->d_un.d_ptr); break;
        case DT_GNU_HASH: gnu_hash = dynamic_pointer<std::uint32_t>(map, entry->d_un.d_ptr); break;
        default: break;
        }
    }
    if (!symbols || !names)
        return true;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    const std::size_t count = dynamic_symbol_count(hash, gnu_hash);
    const ElfW(Sym)* best = nullptr;
    std::uintptr_t best_start = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const ElfW(Sym)& symbol = symbols[k];
        // As the loader itself matches them: any symbol defined in the
        // object but a thread-local one.
        if ((symbol.st_shndx == SHN_UNDEF && symbol.st_value == 0) || symbol.st_shndx == SHN_ABS ||
            ELF64_ST_TYPE(symbol.st_info) == STT_TLS)
            continue;
        const std::uintptr_t start = map->l_addr + symbol.st_value;
        if (start > at || (symbol.st_size > 0 && at >= start + symbol.st_size))
            continue;
        if (symbol.st_size == 0 && start != at)
            continue;
        if (!best || start > best_start) {
            best = &symbol;
            best_start = start;
        }
    }
    if (best && names[best->st_name]) {
        found.name = names + best->st_name;
        found.start = best_start;
    }
    return true;
}

// The text of one frame in the form backtrace_symbols gives, made without
// allocation and without a lock: module(name+offset) [address], or
// module(+offset) [address] (the offset from the module's load address)
// when no symbol covers the address, or [address] when no module does.
void append_frame_text(ReportLine& text, void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    FrameSymbol symbol;
    if (find_frame_symbol(address, symbol)) {
        text << symbol.module << "(";
        if (symbol.name && symbol.name[0])
            text << symbol.name;
        text << "+";
        // An offset of 0 reads "0", as the C library writes it.
        if (at == symbol.start)
            text << "0) ";
        else
            text.hex(at - symbol.start) << ") ";
    }
    text << "[";
    text.hex(at) << "]";
}

void write_stack_report(bool async_safe)
{
    ReportLine line(async_safe);
    line << "![0]=================================================:";
    line.end();
    line << "![0]Vesk Stack Trace:";
    line.end();
    line << "![0]=================================================:";
    line.end();
    line << "![0]ProcessID 0:";
    line.end();

    // The unwinder behind backtrace was loaded at start-up (its first call
    // allocates); from then on it finds each frame's unwind table through
    // _dl_find_object, which takes no lock, so the walk is safe wherever the
    // signal came.
    void* addresses[64];
    const int count = backtrace(addresses, 64);
    if (count <= 0) {
        line << "![0]  <empty, possibly corrupt>";
        line.end();
        return;
    }
    // The first frame is this report itself.
    for (int i = 1; i < count; ++i) {
        ReportLine text(async_safe);
        append_frame_text(text, addresses[i]);
        append_frame_line(line, text.c_str(), !async_safe);
        line.end();
    }
    line << "![0]==================================================:";
    line.end();
    line << " ";
    line.write();
}

void report_floating_point_flags(bool async_safe)
{
    struct Flag
    {
        int flag;
        const char* text;
    };
    static const Flag flags[] = {
        {FE_INVALID, "   Floating point error -- (FE_INVALID) - Undefined operation (0/0, 0/1, sqrt(-1), inf - int, etc.)\n"},
        {FE_DIVBYZERO, "   Floating point error -- (FE_DIVBYZERO) - 0/0\n"},
        {FE_OVERFLOW, "   Floating point error -- (FE_OVERFLOW) - Result is larger than the largest representable number "
                      "at current accuracy. \n"},
        {FE_UNDERFLOW, "   Floating point error -- (FE_UNDERFLOW) - Result too small (but not zero) to be represented as "
                       "a number at current accuracy. \n"},
    };
    ReportLine line(async_safe);
    for (const auto& f : flags)
        if (std::fetestexcept(f.flag)) {
            line << f.text;
            line.end();
        }
}

// Set while a fatal report is being written: a second fatal signal during it
// (the report itself crashed) ends the process at once.
volatile std::sig_atomic_t reporting = 0;

// Set once the run ends for a stop request at a safe point or after its
// last one: its result files are being completed and the model cleared.
volatile std::sig_atomic_t ending_for_request = 0;

// A signal that cannot wait for a safe point: the report with
// async-signal-safe calls, then the process ends at once. The run's temporary
// version-information file is removed as at any other end of the run.
[[noreturn]] void end_at_once(int signum)
{
    if (reporting)
        _exit(signum);
    reporting = 1;
    console::write_note_at_once();
    console::begin_line();
    ReportLine line(true);
    if (const char* text = fatal_signal_line(signum)) {
        line << text;
        line.end();
    }
    if (signum == SIGFPE)
        report_floating_point_flags(true);
    write_stack_report(true);
    if (const char* path = version_info_file_path(); path && path[0])
        unlink(path);
    _exit(signum);
}

// The way out of a run ended by a request, on the run's thread: nothing on
// it waits for the console, whatever kind of file the console is. Every
// line from here on (the signal's, those of the result files completed,
// those the libraries print at the end) goes whole into the run log, and to
// the console as far as it takes it at once; what the C library's own
// streams of the console hold unwritten is in the run log already and is
// dropped, so that the process's end does not wait to write it.
void leave_without_waiting(int signum)
{
    // The request's note first, where the watchdog has not written it.
    console::write_note();
    console::stop_waiting();
    // The run's own lines begun before the request (the tees pass each line
    // on as it ends), written without waiting from here on.
    std::cout.flush();
    std::cerr.flush();
    console::route_streams_to_report();
    console::drop_unwritten();
    if (const char* text = fatal_signal_line(signum))
        std::cout << text << std::endl;
}

// A run stopped between two written columns (output every N steps) says so,
// as a run that ends there does: its last step is not in its result file.
void tell_unwritten_end()
{
    if (const std::string note = stopped_run_output_note(); !note.empty())
        std::cout << note << std::endl;
}

// A stop request at a safe point: the signal's line, then the normal end of
// the process, which completes the result files and removes the temporary
// files. A stop asked for and made cleanly has no call stack worth showing:
// only a signal that cannot wait gets one.
[[noreturn]] void end_run_for_signal(int signum)
{
    ending_for_request = 1;
    reporting = 1;
    leave_without_waiting(signum);
    // Where the run ends as a call gives up its work at the request (a
    // factorisation of the program's own), it says which.
    if (const char* what = stop_request::given_up_call())
        std::cout << "The run ends as " << what
                  << " gives up its work at the request: every result file is completed with the steps done "
                     "before it."
                  << std::endl;
    tell_unwritten_end();
    std::exit(signum);
}

// The first request to end the run: the process that sent it (0 when none
// is known: the terminal's keys, the kernel) and when it came.
volatile std::sig_atomic_t request_sender = 0;
timespec request_time{};

double seconds_since_request()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - request_time.tv_sec) +
           1e-9 * static_cast<double>(now.tv_nsec - request_time.tv_nsec);
}

// A request whose bound passed (or that came again) while the run's thread
// is inside a call that cannot be interrupted, or inside a write to a
// console that does not take it: run by the watchdog's thread, while the
// run's thread cannot leave the call. The result files are completed with
// the steps done before the call (the writers are not touched inside it),
// and the process ends with the signal's number, without the objects of
// static lifetime torn down under the call that still uses them. Nothing
// here touches what the run's thread may hold (the console streams'
// buffers, the C library's stream of the console): every line goes whole
// into the run log, and to the console as far as it takes it at once.
// The open result files, counted and named one after another (", "
// between them) by what their superblocks on disk say (marked open for
// writing, or not: the library's close had written their last state), without
// taking memory.
struct OpenFiles
{
    // The files of this kind: 1 marked open, 0 not, -1 not known, 2 left to
    // a guard that completes the flush under way (which decides the mark).
    int mark = 1;
    int count = 0;
    const char* last = nullptr;
};
int kind_of_file(const char* name)
{
    if (guardedCommitUnderWay(name) == 1)
        return 2;
    return H5OutputWriter::markedOpenOnDisk(name);
}
void count_open_file(const char* name, void* data)
{
    auto& files = *static_cast<OpenFiles*>(data);
    if (kind_of_file(name) != files.mark)
        return;
    files.count += 1;
    files.last = name;
}
void name_open_file(const char* name, void* data)
{
    auto& files = *static_cast<OpenFiles*>(data);
    if (kind_of_file(name) != files.mark)
        return;
    std::cout << (files.count > 0 ? ", " : "") << name;
    files.count += 1;
}

// The run's thread is held where the result files cannot be completed:
// inside a call of the HDF5 library, which serves one call at a time and
// would not serve the completion until that call returns, inside the run's
// own write of one, or where it may be so. They are left as a run killed
// without warning leaves them (the guard of each completes a flush begun),
// and the end says so, taking no memory (the held thread may hold the
// allocator's lock). Follows "...: " on the end's line.
void tell_files_left_open(const char* why)
{
    OpenFiles marked{1}, clear{0}, unknown{-1}, guarded{2};
    for (OpenFiles* files : {&marked, &clear, &unknown, &guarded})
        H5OutputWriter::eachOpenFile(count_open_file, files);
    if (marked.count + clear.count + unknown.count + guarded.count == 0) {
        std::cout << "no result file is open." << std::endl;
        return;
    }
    std::cout << why << ", so the result files are not completed";
    if (marked.count > 0) {
        OpenFiles named{1};
        std::cout << ": " << (marked.count == 1 ? "the file " : "the files ");
        H5OutputWriter::eachOpenFile(name_open_file, &named);
        std::cout << (marked.count == 1
                          ? " is left as a run killed without warning leaves it, marked open for writing, with the "
                            "steps of its last flush"
                          : " are left as a run killed without warning leaves them, marked open for writing, with "
                            "the steps of their last flush")
                  << ": clear that mark with \"h5clear -s " << (marked.count == 1 && marked.last ? marked.last : "FILE")
                  << "\", then open " << (marked.count == 1 ? "it" : "each") << " as usual";
    }
    if (unknown.count > 0) {
        OpenFiles named{-1};
        std::cout << (marked.count > 0 ? "; " : ": ") << (unknown.count == 1 ? "the file " : "the files ");
        H5OutputWriter::eachOpenFile(name_open_file, &named);
        std::cout << (unknown.count == 1 ? " is" : " are")
                  << " left as a run killed without warning leaves them (\"h5clear -s FILE\" clears the mark of a "
                     "file left open for writing)";
    }
    if (guarded.count > 0) {
        OpenFiles named{2};
        std::cout << (marked.count + unknown.count > 0 ? "; " : ": ") << (guarded.count == 1 ? "the file " : "the files ");
        H5OutputWriter::eachOpenFile(name_open_file, &named);
        std::cout << (guarded.count == 1 ? " is" : " are")
                  << " left to the guard that completes the flush under way, whole: it then opens as that flush "
                     "leaves it (where it is still marked open for writing, \"h5clear -s FILE\" clears the mark)";
    }
    if (clear.count > 0) {
        OpenFiles named{0};
        std::cout << (marked.count + unknown.count + guarded.count > 0 ? "; " : ": ")
                  << (clear.count == 1 ? "the file " : "the files ");
        H5OutputWriter::eachOpenFile(name_open_file, &named);
        std::cout << (clear.count == 1 ? ", which the library was closing, opens as it is"
                                       : ", which the library was closing, open as they are");
    }
    std::cout << "." << std::endl;
}

[[noreturn]] void end_run_inside_call(int signum, const char* what, bool repeated, stop_request::Held held)
{
    reporting = 1;
    const double seconds = seconds_since_request();
    // The run's own end, begun at a safe point, held on its way.
    const bool end_begun = ending_for_request != 0;
    // Inside the HDF5 library (its lock held, by the run's thread), or where
    // the watchdog could not tell, the files cannot be completed.
    const bool inside = hdf5_library::lock() == hdf5_library::Lock::held;
    const bool files_held = held == stop_request::Held::inside_files || inside;
    const char* why = inside ? "the run's thread is inside a call of the HDF5 library, which serves one call at a time"
                      : stop_request::files_left_why() ? stop_request::files_left_why()
                                                       : "the run's thread may be inside a call of the HDF5 library";
    console::write_note();
    console::stop_waiting();
    console::route_streams_to_report();
    // What the run's thread printed inside the call, which it holds back
    // until the call ends, comes first.
    parallel::writeHeldConsole();
    console::begin_line();
    if (const char* text = fatal_signal_line(signum); text && !end_begun)
        std::cout << text << std::endl;
    char when[96];
    if (repeated)
        std::snprintf(when, sizeof when, "at the second request (%.2f s after the first)", seconds);
    else
        std::snprintf(when, sizeof when, "%g s after the request (%.2f s by the run's clock)",
                      stop_request::call_bound_seconds, seconds);
    // (Said before the files are completed: each is said written once it
    // is, and an end that cannot complete them says so in its turn.)
    std::cout << (end_begun ? "The run's end is held inside " : "The run ends inside ") << what
              << (held == stop_request::Held::console ? ", which waits for the console to take its text, "
                  : held == stop_request::Held::call  ? ", which cannot be interrupted, "
                                                      : ", which has not returned, ")
              << when;
    OpenFiles open_files[4] = {{1}, {0}, {-1}, {2}};
    int open_count = 0;
    for (OpenFiles& files : open_files) {
        H5OutputWriter::eachOpenFile(count_open_file, &files);
        open_count += files.count;
    }
    std::cout << (files_held           ? ": "
                  : open_count == 0 ? ": no result file is open."
                                    : ": the result files are completed now with the steps done before it, each said "
                                      "written once it is.");
    if (files_held) {
        tell_files_left_open(why);
    } else {
        std::cout << std::endl;
        tell_unwritten_end();
        H5OutputWriter::completeOpenFiles();
    }
    std::cout.flush();
    std::cerr.flush();
    std::quick_exit(signum);
}

// The watchdog's end of the run made no progress for a while (its
// completion of the result files waits on something that does not come):
// the process ends with what is done, saying so, in the signal handler of
// the watchdog's own timer (async-signal-safe calls only).
// The names of the open result files, one after another (", " between
// them), from the writers' own records: nothing read from their disks, no
// memory taken.
struct NameList
{
    char text[2048];
    std::size_t used = 0;
};
void add_name(const char* name, void* data)
{
    auto& list = *static_cast<NameList*>(data);
    for (const char* part : {list.used > 0 ? ", " : "", name})
        for (; *part && list.used + 1 < sizeof list.text; ++part)
            list.text[list.used++] = *part;
}

[[noreturn]] void end_overdue(int signum, bool file_held)
{
    static_assert(stop_request::end_keeper_seconds == 5, "the line names the while");
    static const char head[] = "The end of the run made no progress for 5 s: the result files not said written above";
    static const char tail[] = " are left as a run killed without warning leaves them, marked open for writing "
                               "(clear that mark with \"h5clear -s FILE\", then open it as usual).\n";
    NameList names;
    H5OutputWriter::eachOpenFile(add_name, &names);
    char line[sizeof head + sizeof names.text + sizeof tail + 8];
    std::size_t at = 0;
    auto put = [&](const char* text, std::size_t size) {
        for (std::size_t k = 0; k < size && at + 1 < sizeof line; ++k)
            line[at++] = text[k];
    };
    put(head, sizeof head - 1);
    if (names.used > 0) {
        put(" (", 2);
        put(names.text, names.used);
        put(")", 1);
    }
    put(tail, sizeof tail - 1);
    if (file_held) {
        // Held on a file: the run log and the run's folder may be on the
        // disk that holds it. The console alone, and the process ends.
        console::write_at_once(STDOUT_FILENO, "\n", 1);
        console::write_at_once(STDOUT_FILENO, line, at);
        _exit(signum);
    }
    console::begin_line();
    console::report(STDOUT_FILENO, line, at);
    // The copies beside the files statements write into, and the run's
    // temporary files, are removed as at any end the program makes.
    std::quick_exit(signum);
}

// The watchdog is held itself before it could end the run (its write of the
// request's note, to a run log on a disk that stopped answering, does not
// return): the run ends from the keeper's thread, saying so on the console
// alone (the run log, and the result files beside it, may be what holds
// it), with the signal's number.
[[noreturn]] void end_watchdog_held(int signum, bool)
{
    static const char text[] =
        "\nThe run ends 2 s after the request with its result files as they are, as a run killed without "
        "warning leaves them: the end of the run is held itself, in a write that does not return (the disk of "
        "the run log or the console takes nothing).\n";
    console::write_at_once(STDOUT_FILENO, text, sizeof text - 1);
    _exit(signum);
}

// A request that comes after the last safe point, while the process ends
// anyway (the result files are being completed, the model cleared): the
// report, and the signal's number as status. Runs after every other handler
// of the process's end; past it the run is finished, its files whole and
// its last line printed, and a request is let pass: the process ends with
// the run's own status, as it does when the request comes a moment later,
// while the system takes the ended process down. A process that ends for a
// request keeps its handlers to the last: a repeat of the request (the
// second of two senders, however late the machine delivers it) is let pass
// and another ends the process with _exit, both safe whatever the end has
// torn down, so the status stays the signal's number.
void end_for_late_request()
{
    if (reporting)
        return;
    if (stop_request::pending == 0) {
        for (int signum : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            std::signal(signum, SIG_IGN);
        if (stop_request::pending == 0)
            return;
    }
    const int signum = stop_request::pending;
    ending_for_request = 1;
    reporting = 1;
    leave_without_waiting(signum);
    // The files the run wrote through the C library's streams.
    std::fflush(nullptr);
    _exit(signum);
}

bool is_stop_signal(int signum)
{
    return signum == SIGINT || signum == SIGTERM || signum == SIGHUP || signum == SIGQUIT;
}

// The process that sent a signal, or 0 when the signal does not name one.
pid_t sender_of(const siginfo_t* info)
{
    if (!info)
        return 0;
    if (info->si_code != SI_USER && info->si_code != SI_QUEUE && info->si_code != SI_TKILL)
        return 0;
    return info->si_pid;
}

// A second stop signal is the same request as the first when the same
// process sent it, or when it came within a second of the first: a job
// runner that signals the process and then its whole group, or a batch
// system that signals every process of the job, sends one request, not an
// order to end at once.
bool repeats_the_request(const siginfo_t* info)
{
    const pid_t sender = sender_of(info);
    if (sender != 0 && sender == request_sender)
        return true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double since = static_cast<double>(now.tv_sec - request_time.tv_sec) +
                         1e-9 * static_cast<double>(now.tv_nsec - request_time.tv_nsec);
    return since < 1.0;
}

void note_request(int signum, const siginfo_t* info)
{
    request_sender = sender_of(info);
    clock_gettime(CLOCK_MONOTONIC, &request_time);
    stop_request::pending = signum;
    const char* name = signum == SIGINT    ? "SIGINT"
                       : signum == SIGTERM ? "SIGTERM"
                       : signum == SIGHUP  ? "SIGHUP"
                                           : "SIGQUIT";
    static_assert(stop_request::call_bound_seconds == 2.0, "the notice names the bound");
    static const char rest[] = " received: the run ends after the current command or analysis step; inside a "
                               "factorisation or another call that cannot be interrupted or does not return, 2 s "
                               "after this request, once its result files are completed (inside a call of the HDF5 "
                               "library they are left marked open for writing) (another "
                               "request to end it, from another process or the terminal a second or more later, "
                               "ends it at once).\n";
    // Kept for the watchdog, which writes it in the console's turn (the run's
    // thread may be in the middle of a line, or held in a write to a console
    // that takes nothing), or for the end, whichever comes first.
    char note[sizeof rest + 16];
    const std::size_t name_size = std::strlen(name);
    std::memcpy(note, name, name_size);
    std::memcpy(note + name_size, rest, sizeof rest - 1);
    console::keep_note(note, name_size + sizeof rest - 1);
    stop_request::noted();
}

void handle(int signum, const siginfo_t* info, const void* context)
{
    if (signum == SIGUSR1 || signum == SIGUSR2) {
        static const char notice[] = "HDF5 set to flush, please wait...\n\n";
        console::write_aside(STDOUT_FILENO, notice, sizeof notice - 1);
        call_hdf5_flush_next_chance();
        return;
    }
    if (is_stop_signal(signum)) {
        if (stop_request::pending == 0 && !reporting) {
            note_request(signum, info);
            return;
        }
        // Also while the run ends for the request, its files being completed.
        if (stop_request::pending != 0 && repeats_the_request(info))
            return;
        // The run ends for a request already, its files being completed (at
        // a safe point, or by the watchdog inside a call): one more request
        // (however many senders signal at once) leaves it to finish them,
        // and the status stays the first request's.
        if (stop_request::pending != 0 && (ending_for_request || stop_request::ending_inside_call()))
            return;
        // A call that cannot be interrupted holds the run: the watchdog ends
        // it at once, its files completed, as at the end of the bound.
        if (stop_request::pending != 0 && !reporting && stop_request::end_inside_call_at_once())
            return;
        // A write to a console that takes nothing holds the run: let go at
        // once, the run ends at its next safe point, its files completed;
        // where the run's thread waits on one that cannot be let go (a
        // thread that blocks every signal), the watchdog ends it at once.
        if (stop_request::pending != 0 && !reporting && console::release_held_writes_now(context) &&
            stop_request::act_at_once())
            return;
        // Held elsewhere in a call that does not return (a read or write of
        // a file, a wait for another thread or process, a call of the HDF5
        // library): the watchdog ends it at once, as inside a call.
        if (stop_request::pending != 0 && !reporting && stop_request::end_held_elsewhere_at_once(context))
            return;
    }
    end_at_once(signum);
}

void handle_with_sender(int signum, siginfo_t* info, void* context)
{
    handle(signum, info, context);
}

} // namespace

std::string stack_frame_line(const char* frame_text)
{
    ReportLine line(false);
    append_frame_line(line, frame_text, true);
    return line.c_str();
}

std::string stack_frame_text(void* address)
{
    ReportLine text(false);
    append_frame_text(text, address);
    return text.c_str();
}

void signalHandler(int signum)
{
    handle(signum, nullptr, nullptr);
}

void install_signal_handlers(const std::string& run_log)
{
    if (run_log_fd < 0)
        run_log_fd = open(run_log.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    console::set_run_log(run_log_fd);
    install_signal_handlers();
    // A write to the console may hold the run from its first line on.
    stop_request::start_watchdog();
}

void install_signal_handlers()
{
    console::prepare();
    // The first backtrace loads the unwinder, which allocates: done here, so
    // that a fatal report only walks the stack.
    void* warm_up[2];
    backtrace(warm_up, 2);
    // A fatal report after a stack overflow runs on a stack of its own.
    static char alternate_stack[1 << 16];
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    sigaltstack(&stack, nullptr);

    stop_request::install(end_run_for_signal);
    stop_request::install_end_inside_call(end_run_inside_call);
    stop_request::install_end_overdue(end_overdue, end_watchdog_held);
    stop_request::install_signal_taker([](int signum, const siginfo_t* info) { handle(signum, info, nullptr); });
    stop_request::install_console_actions(console::write_note, console::release_held_writes,
                                          console::hold_run_thread, console::console_descriptor);
    stop_request::install_file_library_probe([] {
        switch (hdf5_library::lock()) {
        case hdf5_library::Lock::free: return 0;
        case hdf5_library::Lock::held: return 1;
        default: return -1;
        }
    });
    static const bool late_request_checked = std::atexit(end_for_late_request) == 0;
    (void)late_request_checked;
    struct sigaction action{};
    action.sa_sigaction = handle_with_sender;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: a request to end the run is served at
    // a safe point, and the waits for input look at it themselves. The
    // sender of each signal tells a repeated request from a new one.
    action.sa_flags = SA_RESTART | SA_ONSTACK | SA_SIGINFO;
    for (int signum : {SIGABRT, SIGSEGV, SIGTERM, SIGILL, SIGFPE, SIGUSR1, SIGUSR2})
        sigaction(signum, &action, nullptr);
    // The interrupt and quit keys and the hang-up end the run as SIGTERM
    // does, unless the process was started with them ignored: those stay
    // ignored (nohup ignores SIGHUP, so that a run goes on after its
    // terminal closes; a shell script's background command has SIGINT and
    // SIGQUIT ignored, so that the keys that end the script leave it going).
    for (int signum : {SIGINT, SIGHUP, SIGQUIT}) {
        struct sigaction given{};
        if (sigaction(signum, nullptr, &given) == 0 && !(given.sa_flags & SA_SIGINFO) && given.sa_handler == SIG_IGN)
            continue;
        sigaction(signum, &action, nullptr);
    }
    // A write past the file size limit fails like one on a full disk, and is
    // reported as such, instead of ending the process without a word; a
    // console that went away (the reader of a pipe ended) fails its writes,
    // and the run, its log and its result files go on.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}
