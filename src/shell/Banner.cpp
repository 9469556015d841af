#include "shell/Banner.h"

#include "numerics/ConsoleOnly.h"
#include "numerics/Parallel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <sys/utsname.h>
#include <unistd.h>

#include "domain/FolderCheck.h"
#include "output/H5OutputWriter.h"
#include "shell/BlasKernel.h"
#include "shell/BuildInfo.h"

namespace {

// Echoes `line` on the console alone, where it completes its label (the run
// log holds the label only: the version-information file and every result
// file hold the line), and answers it.
std::string echo_line(const std::string& line)
{
    console_only::printf("%s\n", line.c_str());
    return line + "\n";
}

std::string padded(const std::string& text, std::string::size_type width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

const char* const pre_processing = "Gmsh 3.0.6";
const char* const post_processing = "ParaView 5.11.0";

} // namespace

// The effective user's name (userName), echoed.
std::string print_user_info()
{
    return echo_line(userName());
}

// The machine's name, kernel release, hardware name and operating system, as
// `uname -norm` prints them.
std::string print_sysinfo()
{
    utsname names{};
    if (uname(&names) != 0)
        return echo_line("unknown");
    const std::string system = std::strcmp(names.sysname, "Linux") == 0 ? "GNU/Linux" : names.sysname;
    return echo_line(std::string(names.nodename) + " " + names.release + " " + names.machine + " " + system);
}

std::string getCWDPath()
{
    char buffer[4096];
    if (!getcwd(buffer, sizeof buffer)) {
        std::cerr << "getcwd() error" << ": " << std::strerror(errno) << std::endl;
        return std::string();
    }
    return buffer;
}

int smaller(int a, int b)
{
    return a <= b ? a : b;
}

namespace {

// The version-information file as made, by its full path (the working
// folder is not asked again at exit).
std::string& version_info_path()
{
    static std::string path;
    return path;
}

// Run as the process ends, also for want of memory (a failed write of the
// result file): it takes none and throws nothing.
void remove_version_info_file()
{
    if (version_info_path().empty())
        return;
    ::unlink(version_info_path().c_str());
}

} // namespace

void remove_version_info_file_at_exit()
{
    static bool registered = false;
    std::error_code ec;
    const auto path = std::filesystem::absolute(version_info_file_name, ec);
    version_info_path() = ec ? std::string(version_info_file_name) : path.string();
    if (!registered)
        registered = std::atexit(remove_version_info_file) == 0 && std::at_quick_exit(remove_version_info_file) == 0;
}

const char* version_info_file_path() { return version_info_path().c_str(); }

void welcome_msg(int, char**)
{
    char now[80];
    std::time_t t = std::time(nullptr);
    std::strftime(now, sizeof now, "%b %d %Y at %H:%M:%S", std::localtime(&t));

    std::cout << " " << std::string(60, '-') << "  " << std::endl;
    std::cout << std::string(63, ' ') << std::endl;
    std::cout << padded("  The Vesk Simulator:", 63) << std::endl;
    std::cout << std::string(63, ' ') << std::endl;
    std::cout << std::string(63, ' ') << std::endl;
    std::cout << padded("  Sequential processing mode.", 61) << std::endl;
    std::cout << std::string(61, ' ') << std::endl;

    const std::string build_time = vesk_build::compile_time;
    std::cout << "Version Name      : " << vesk_build::version_text << std::endl;
    std::cout << "Version Branch    : " << vesk_build::branch << std::endl;
    std::cout << "Compile Time      : " << build_time << std::endl;
    std::cout << "Compile User      : " << vesk_build::user << std::endl;
    std::cout << "Compile Sysinfo   : " << vesk_build::sysinfo << std::endl;
    std::cout << "Runtime User      : " << std::flush;
    const std::string user = print_user_info();
    std::cout << "Runtime Sysinfo   : " << std::flush;
    const std::string sysinfo = print_sysinfo();
    std::cout << "Current Time      : " << now << std::endl;
    const parallel::ThreadSetting threads = parallel::setting();
    std::cout << "Threads           : " << threads.count << " (" << threads.source << ")" << std::endl;
    std::cout << "BLAS              : " << blas_kernel::describe() << std::endl;
    std::cout << "PreProcessing  Compatible Version: " << pre_processing << std::endl;
    std::cout << "PostProcessing Compatible Version: " << post_processing << std::endl;

    std::ostringstream info;
    info << "Version Name      : " << vesk_build::version_text << "\n"
         << "Version Branch    : " << vesk_build::branch << "\n"
         << "Compile Date      : " << build_time << "\n"
         << "Compile User      : " << vesk_build::user << "\n"
         << "Compile Sysinfo   : " << vesk_build::sysinfo << "\n"
         << "Runtime User      : " << user
         << "Runtime Sysinfo   : " << sysinfo
         << "Time Now          : " << now << "\n"
         << "PreProcessing  Compatible Version: " << pre_processing << "\n"
         << "PostProcessing Compatible Version: " << post_processing << "\n";
    std::ofstream(version_info_file_name) << info.str();
    remove_version_info_file_at_exit();
    // The result files take this run's text, not the file's: a second run in
    // the same folder rewrites the file with its own and removes it when it
    // ends, while this one may still be writing result files.
    H5OutputWriter::setVersionInfo(info.str());

    std::cout << std::string(63, ' ') << std::endl;
    std::cout << padded("Static startup tips:", 63) << std::endl;
    std::cout << padded(" * Remember: Every command ends with a semicolon ';'.", 63) << std::endl;
    std::cout << padded(" * Type 'quit;' or 'exit;' or 'bye;' or 'zdravo;' or", 63) << std::endl;
    std::cout << padded(" * 'voljno;' or 'zaijian;' or 'tschuess;' or 'geia-sou;' or", 63) << std::endl;
    std::cout << padded(" * 'tchau' or 'sair' or 'khoda-hafez' or 'doei'", 63) << std::endl;
    std::cout << padded(" * 'nasvidenje' or 'ajde-bok' or 'izhod' or", 63) << std::endl;
    std::cout << padded(" * 'czesz' or 'vozdra' or 'dvojka'", 63) << std::endl;
    std::cout << " * to finish.   " << std::endl;
    std::cout << padded(" * Run 'vesk -h' to see available command line options.", 63) << std::endl;
    std::cout << std::string(63, ' ') << std::endl;
}
