// Entry point of the vesk program: the run log, the signal handlers, then the
// single run of the parser.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "domain/FolderCheck.h"
#include "numerics/ThreadRoom.h"
#include "output/H5OutputWriter.h"
#include "shell/Banner.h"
#include "shell/BlasKernel.h"
#include "shell/Console.h"
#include "shell/Miscellaneous/LogFile/TeeStream.h"
#include "shell/SignalHandler.h"
#include "shell/Startup.h"

#include <fcntl.h>
#include <unistd.h>

// The console copies into the run log; they live until the process ends.
FileTee* out = nullptr;
FileTee* err = nullptr;

namespace {
// Installed before the program's static objects are made, so that a request
// to end the run that comes while the program starts is kept for the first
// safe point instead of ending the process unreported.
[[gnu::constructor(101)]] void install_signal_handlers_at_start() { install_signal_handlers(); }

// A standard input, output or error the process was started without (a
// command line with >&- or 2>&-, a daemon) gets /dev/null: the first file
// the run opens (its log) would otherwise take that descriptor, and the
// console's lines would be written into it a second time.
void open_closed_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int nothing = open("/dev/null", O_RDWR);
        if (nothing >= 0 && nothing != fd) {
            dup2(nothing, fd);
            close(nothing);
        }
    }
}

// Runs before any library starts, so before any file is opened. The BLAS
// starts its threads as it loads, each with its work buffer, and under an
// address-space or data limit too many of them fail to start or spin:
// their count is sized to the limits here, before the BLAS reads it. Those
// threads take the signal mask set here, in which the signal that lets go
// of a thread held in a write to the console is not blocked.
void size_threads_before_libraries_start(int, char** argv, char** envp)
{
    open_closed_standard_descriptors();
    console::unblock_release_signal();
    parallel::sizeBlasStartToLimits(argv, envp);
}
[[gnu::used, gnu::section(".preinit_array")]] void (*size_threads_at_load)(int, char**, char**) =
    &size_threads_before_libraries_start;
} // namespace

int main(int argc, char** argv)
{
    // -h, or a command line that names no run, ends here: no run log, no banner.
    if (const int status = options_end_the_run(argc, argv); status >= 0)
        return status;
    // Before the run log: a run started again on the processor's own BLAS
    // kernels makes its log once.
    blas_kernel::startOnProcessorsKernel(argv);
    const std::time_t now = std::time(nullptr);
    int log_error = 0;
    const std::string log_name = create_run_log(*std::localtime(&now), &log_error);
    out = new FileTee(std::cout, log_name.c_str());
    err = new FileTee(std::cerr, log_name.c_str());
    // The lines of both streams reach the log and the console in the order
    // they were written, each passed on as it ends.
    out->keep_order_with(*err);
    // The few texts of the console alone go past the tees.
    console::install_console_alone();
    // A folder the run cannot write in is named at once: its log, result
    // files and restart files cannot be made there.
    if (log_error != 0)
        std::cerr << "Warning: the run log " << log_name << " cannot be made: " << folderRefusal(log_name, log_error)
                  << ". This run's messages reach the console only; its result and restart files cannot be made "
                     "there either: run vesk from a folder it can write in."
                  << std::endl;

    install_signal_handlers(log_name);
    // A run ended by quick_exit (a failed write of the result file) keeps
    // everything printed until then in the run log. A run ended by the stop
    // watchdog wrote its lines past the tees (the run's thread may be held
    // inside one, writing to the console): they are not touched then.
    std::at_quick_exit([] {
        if (console::streams_routed())
            return;
        std::cout.flush();
        std::cerr.flush();
        out->flush();
        err->flush();
    });
    // The result files are completed by the writer itself when the process
    // exits; the HDF5 library's own clean-up at exit would close them a
    // second time (and crash on a file whose writes failed).
    H5OutputWriter::closeFilesOnlyOnce();

    const int result = start_parser(argc, argv);

    std::error_code ignored;
    std::filesystem::remove(version_info_file_name, ignored);
    return result;
}
