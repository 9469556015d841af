#include "shell/SignalHandler.h"

#include "output/H5OutputWriter.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <cfenv>
#include <cxxabi.h>
#include <execinfo.h>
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
    default: return nullptr;
    }
}

void report_floating_point_flags()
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
    for (const auto& f : flags)
        if (std::fetestexcept(f.flag))
            std::cout << f.text << std::endl;
}

// The demangling buffer; it grows as the demangler needs and serves every
// frame of the report.
char* demangle_buffer = nullptr;
size_t demangle_size = 0;

void print_stack_report()
{
    const int id = 0;
    std::cout << "![" << id << "]=================================================:" << std::endl;
    std::cout << "![" << id << "]Vesk Stack Trace:" << std::endl;
    std::cout << "![" << id << "]=================================================:" << std::endl;
    std::cout << "![" << id << "]ProcessID " << id << ":" << std::endl;

    void* addresses[64];
    const int count = backtrace(addresses, 64);
    if (count == 0) {
        std::cout << "![" << id << "]  <empty, possibly corrupt>" << std::endl;
        return;
    }
    char** symbols = backtrace_symbols(addresses, count);
    demangle_size = 256;
    demangle_buffer = static_cast<char*>(std::malloc(demangle_size));
    for (int i = 1; i < count && symbols; ++i)
        std::cout << stack_frame_line(symbols[i]) << std::endl;
    std::cout << "![" << id << "]==================================================:" << std::endl << " ";
    std::free(demangle_buffer);
    demangle_buffer = nullptr;
    std::free(symbols);
}

// Set while a fatal report is being written: a second fatal signal during it
// (the report itself crashed) ends the process at once.
volatile std::sig_atomic_t reporting = 0;

} // namespace

std::string stack_frame_line(const char* frame_text)
{
    std::string text(frame_text);
    std::string::size_type open = std::string::npos, plus = std::string::npos, close = std::string::npos;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        if (text[i] == '(')
            open = i;
        else if (text[i] == '+')
            plus = i;
        else if (text[i] == ')' && plus != std::string::npos) {
            close = i;
            break;
        }
    }
    std::string line = "![0]  ";
    if (close == std::string::npos || open == std::string::npos || open > plus)
        return line + text;
    const std::string module = text.substr(0, open);
    const std::string name = text.substr(open + 1, plus - open - 1);
    const std::string offset = text.substr(plus + 1, close - plus - 1);
    int status = -1;
    if (!demangle_buffer) {
        demangle_size = 256;
        demangle_buffer = static_cast<char*>(std::malloc(demangle_size));
    }
    char* demangled = abi::__cxa_demangle(name.c_str(), demangle_buffer, &demangle_size, &status);
    if (status == 0 && demangled) {
        demangle_buffer = demangled;
        return line + module + " : " + demangled + "+" + offset;
    }
    return line + module + " : " + name + "+" + offset;
}

void signalHandler(int signum)
{
    if (signum == SIGUSR1 || signum == SIGUSR2) {
        static const char notice[] = "HDF5 set to flush, please wait...\n\n";
        ssize_t written = write(STDOUT_FILENO, notice, sizeof notice - 1);
        (void)written;
        call_hdf5_flush_next_chance();
        return;
    }
    if (reporting)
        _exit(signum);
    reporting = 1;
    if (const char* line = fatal_signal_line(signum))
        std::cout << line << std::endl;
    if (signum == SIGFPE)
        report_floating_point_flags();
    print_stack_report();
    std::exit(signum);
}

void install_signal_handlers()
{
    for (int signum : {SIGINT, SIGABRT, SIGSEGV, SIGTERM, SIGILL, SIGFPE, SIGUSR1, SIGUSR2})
        std::signal(signum, signalHandler);
    // A write past the file size limit fails like one on a full disk, and is
    // reported as such, instead of ending the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
}
