#include "shell/Startup.h"

#include "numerics/ConsoleOnly.h"
#include "numerics/MemoryGuard.h"
#include "numerics/Parallel.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <boost/algorithm/string/replace.hpp>
#include <boost/lexical_cast.hpp>

#include "numerics/FreshArrays.h"
#include "numerics/StepTimers.h"
#include "numerics/StopRequest.h"
#include "commands/session.h"
#include "language/VESKunits.h"
#include "language/ZUVDSLCALLER.h"
#include "language/failures.h"
#include "language/transcript.h"
#include "language/grammar/InputStack.h"
#include "language/grammar/actions.h"
#include "language/variables.h"
#include "shell/Banner.h"
#include "language/VESKTimer.h"
#include "output/H5OutputWriter.h"
#include "zuvparser.hh"

int FLAG_run_file = 0;
int FLAG_debug_attach = 0;

void print_usage(std::ostream& out)
{
    out << "Usage: vesk [-n] [-f FILE] [-c] [-d] [-m NAME] [-p NAME] [-s a=1,b=2] [-h]\n"
        << "  -c --cpp-output                : also write every command that runs, as a C++ call, into a transcript\n"
        << "                                   (FILE.zuv.cpp, in the folder vesk runs in)\n"
        << "  -f --filename FILE             : run the script FILE\n"
        << "  -h --help                      : print these options and end\n"
        << "  -n --no-interactive            : no prompt: read the script (or standard input) to its end; a syntax\n"
        << "                                   error ends the run\n"
        << "  -s --set-variable a=1,b=2      : set variables (plain numbers) before the script runs\n"
        << "  -d --dry-run                   : parse every statement but run no command\n"
        << "  -m --model-name NAME           : set the model name\n"
        << "  -p --profile-report NAME       : time the analysis phases; each analysis run writes its report to\n"
        << "                                   MODEL_STAGE_NAME\n"
        << "\n"
        << "Example: vesk -n -f column.zuv -s a=10,b=20 runs column.zuv with the variables a = 10 and b = 20\n"
        << "(plain numbers, without units).\n"
        << std::flush;
}

bool set_variables(const char* list)
{
    std::string rest(list);
    std::cout << "\nThe following variables are being set from the command line:\n" << std::endl;
    while (true) {
        const auto equals = rest.find('=');
        const auto comma = rest.find(',');
        if (equals == std::string::npos) {
            std::cout << "\n" << std::endl;
            if (rest.empty())
                return true;
            std::cerr << "Error: \"" << rest << "\" in the list of option -s is not of the form name=value."
                      << std::endl;
            return false;
        }
        const std::string name = rest.substr(0, equals);
        const std::string value = (comma == std::string::npos || comma < equals)
                                      ? rest.substr(equals + 1)
                                      : rest.substr(equals + 1, comma - equals - 1);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        std::cout << name << " = " << value << std::endl;
        double number = 0;
        try {
            number = boost::lexical_cast<double>(value);
        } catch (const boost::bad_lexical_cast&) {
            number = std::nan("");
        }
        // "nan" and "inf" read as doubles, but no statement can compute with
        // them.
        if (!std::isfinite(number)) {
            std::cerr << "Error: the value \"" << value << "\" given for " << name
                      << " with option -s is not a number." << std::endl;
            return false;
        }
        global_variables[name] = Quantity(number, VESKunits::unitless);
    }
}

void set_dry_run_mode(int mode)
{
    if (mode > 0) {
        ZuvDslCallerBase::dry_run = true;
        const std::string bar(64, '!');
        std::cout << "\n\n\n"
                  << bar << std::endl
                  << "!! NOTE: DRY RUN. No actual calls to VESK API are being made. !!" << std::endl
                  << bar << std::endl
                  << "\n\n"
                  << std::endl;
    } else {
        ZuvDslCallerBase::dry_run = false;
    }
}

void set_profiling_results_filename(const char* name)
{
    std::cout << "Setting timing report file to : " << name << std::endl;
    profiling_results_filename = name;
    // Timing starts with the script, so that the report holds the reading of
    // the script and the building of the model too; each analysis run names
    // the report after its stage.
    if (!profiling_results_filename.empty()) {
        globalVESKTimer.setReportFileName(profiling_results_filename, profiling_results_filename);
        globalVESKTimer.start("Parsing");
    }
}

std::string run_log_name(const std::tm& start, int suffix)
{
    char stamp[99];
    std::strftime(stamp, sizeof stamp, "%d %m %Y %H:%M", &start);
    std::string text(stamp);
    boost::algorithm::replace_all(text, " ", "_");
    boost::algorithm::replace_all(text, ":", "_");
    std::string name = "vesk_" + text;
    if (suffix > 0)
        name += "_" + std::to_string(suffix);
    return name + ".log";
}

std::string create_run_log(const std::tm& start, int* error)
{
    if (error != nullptr)
        *error = 0;
    for (int suffix = 0; suffix < 10000; ++suffix) {
        const std::string name = run_log_name(start, suffix);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            close(fd);
            return name;
        }
        if (errno != EEXIST) {
            // Cannot be created here: the tee stays silent about it, the
            // caller says why.
            if (error != nullptr)
                *error = errno;
            return name;
        }
    }
    return run_log_name(start, 0);
}

namespace {

const option long_options[] = {
    {"cpp-output", no_argument, nullptr, 'c'},
    {"filename", required_argument, nullptr, 'f'},
    {"help", no_argument, nullptr, 'h'},
    {"model-name", required_argument, nullptr, 'm'},
    {"no-interactive", no_argument, nullptr, 'n'},
    {"set-variable", required_argument, nullptr, 's'},
    {"no-cpp-output", no_argument, nullptr, 'x'},
    {"dry-run", no_argument, nullptr, 'd'},
    {"profile-report", required_argument, nullptr, 'p'},
    {"debug-attach", no_argument, nullptr, 'a'},
    {nullptr, 0, nullptr, 0},
};

const char* const short_options = "cf:hns:xm:dp:a";

// Runs the parser until it returns. An error that leaves the parser while a
// statement is being read is reported like a failed statement, and parsing
// resumes at the terminal.
int run_parser()
{
    while (true) {
        yy::zuvparser parser;
        try {
            std::cout << prompt << std::flush;
            return parser.parse();
        } catch (const std::bad_alloc&) {
            // The reading itself (or the report of a statement refused for
            // memory) found no memory: started again, the parser would meet
            // the same want at the same place for ever. The run ends, its
            // results kept, with words that take no memory to write.
            memory_guard::release_reserve();
            // A result file that an exit word could not complete has said
            // so, naming the limit: the script was read to its end.
            if (H5OutputWriter::completionFailed())
                std::cout << "The run ends." << std::endl;
            else
                std::cout << "\nError: the script could not be read on: the memory left is too little for its next "
                             "statement (the limits of this run, or the machine's). The run ends."
                          << std::endl;
            clear_stack();
            return 1;
        } catch (const std::exception& e) {
            std::cout << e.what() << std::endl;
        } catch (...) {
            std::cout << "An unknown error ended the statement." << std::endl;
        }
        clear_stack();
        note_failed_statement_at(curfilename, input_line);
        return_control_to_user();
    }
}

} // namespace

int options_end_the_run(int argc, char** argv)
{
    int status = -1;
    optind = 0;  // a full scan from the first argument
    int c;
    while (status == -1 && (c = getopt_long(argc, argv, short_options, long_options, nullptr)) != -1) {
        if (c == 'h') {
            print_usage(std::cout);
            status = 0;
        } else if (c == '?' || c == ':') {
            // getopt has named the option.
            print_usage(std::cerr);
            status = 1;
        } else if (c == 'p' && optarg[0] == '\0') {
            std::cerr << "Error: -p names the timing report and needs a name (-p timing.txt).\n\n";
            print_usage(std::cerr);
            status = 1;
        }
    }
    if (status == -1 && optind < argc) {
        std::cerr << "Unexpected option " << argv[optind]
                  << " (a script is named with -f: vesk -n -f " << argv[optind] << ")\n\n";
        print_usage(std::cerr);
        status = 1;
    }
    optind = 0;
    return status;
}

int start_parser(int argc, char** argv)
{
    // The console streams pass each line on as it ends (and what is flushed
    // at once), through the run log's tees: not each piece of a line.
    std::cout << std::nounitbuf;
    std::cerr << std::nounitbuf;
    // The thread count of the run (OMP_NUM_THREADS, else the cores the
    // process may use, at most what the memory limits leave room for), which
    // the banner names.
    const parallel::ThreadSetting threads = parallel::configure();
    welcome_msg(argc, argv);
    if (!threads.tooLittleRoom.empty()) {
        std::cerr << "Error: " << threads.tooLittleRoom << std::endl;
        return 1;
    }
    set_known_units();
    // The analysis times its phases through the program's named timers, which
    // record them once a timing report is asked for (-p).
    step_timers::install([](const char* name) { globalVESKTimer.start(name); },
                         [](const char* name) { globalVESKTimer.stop(name); },
                         [](const char* name, double seconds) { globalVESKTimer.add(name, seconds); });

    std::string script;
    optind = 1;
    int c;
    while ((c = getopt_long(argc, argv, short_options, long_options, nullptr)) != -1) {
        switch (c) {
        case 'c': FLAG_generate_cpp_output = 1; break;
        case 'f':
            script = optarg;
            FLAG_run_file = 1;
            break;
        case 'm': set_model_name(optarg); break;
        case 'n': FLAG_interactive_mode = 0; break;
        case 's':
            if (!set_variables(optarg))
                return 1;
            break;
        case 'x': FLAG_generate_cpp_output = 0; break;
        case 'd': set_dry_run_mode(1); break;
        case 'p': set_profiling_results_filename(optarg); break;
        case 'a': FLAG_debug_attach = 1; break;
        case 'h': print_usage(std::cout); return 0;
        default: // an unknown option or a missing argument (named by getopt)
            print_usage(std::cerr);
            return 1;
        }
    }
    if (optind < argc) {
        std::cerr << "Unexpected option " << argv[optind] << "\n" << std::endl;
        print_usage(std::cerr);
        return 1;
    }

    if (FLAG_interactive_mode == 1)
        newstdin();
    if (FLAG_run_file) {
        // A script that cannot be opened ends a run without a terminal, as a
        // failed include does: reading standard input in its place would run
        // nothing and end with the status of a success.
        if (!newfile(script.c_str()) && FLAG_interactive_mode != 1) {
            const std::string reason = newfile_failure();
            std::cerr << "Error: could not open the script \"" << script << "\""
                      << (reason.empty() ? std::string() : " (" + reason + ")") << ".\nThe run ends here." << std::endl;
            return 1;
        }
        // The transcript is written in the folder vesk runs in, as every file
        // of a run is, under the script's own name.
        set_outcppfile_name(std::filesystem::path(script).filename().string() + ".cpp", script);
        prompt.clear();
    }

    if (FLAG_debug_attach) {
        char host[257] = {0};
        gethostname(host, 256);
        // To the console alone: the line does not reach the run log.
        console_only::printf("PID %d on %s ready for attach\n", static_cast<int>(getpid()), host);
        // The wait is a safe point: a signal ends it as it ends the run.
        while (true) {
            sleep(5);
            stop_request::honour();
        }
    }

    // A script's model is built on this thread alone: with threads to
    // spare, the heap's new pages are backed ahead of it (not while a
    // terminal's statements come one by one).
    if (FLAG_run_file) startHeapWarming();
    const int result = run_parser();
    // A run asked to end by a signal while it was ending anyway ends with the signal's status.
    stop_request::honour();
    clear_stack();
    return result == 0 ? normal_exit_status() : result;
}
