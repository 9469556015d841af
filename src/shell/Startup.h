#pragma once
// Start-up of the program: the command line, the run log's name, the input
// stack's first inputs and the single run of the parser.
#include <ctime>
#include <iosfwd>
#include <string>

// A script was named with -f; wait for a debugger before parsing (-a).
extern int FLAG_run_file;
extern int FLAG_debug_attach;

// Prints the banner, registers the unit variables, reads the options, sets up
// the input stack and runs the parser. Returns the parser's result; 0 after
// the usage text of -h; 1 after an option it does not know, a bad -s list or
// when a non-interactive run had a statement that failed.
int start_parser(int argc, char** argv);

// Judges the command line before the run begins (before its run log and
// banner): -h prints the usage text, 0; an unknown option, one without its
// value, an empty report name of -p or a word that is no option is named,
// with the usage text on the error stream, 1; -1 when the run goes on.
int options_end_the_run(int argc, char** argv);

// The options and what each does.
void print_usage(std::ostream& out);

// Sets unitless variables from a list such as a=10,b=20,c=30. Returns false
// (after a message) when an item has no "=" or its value is not a number;
// the items before it are set.
bool set_variables(const char* list);

// A mode above 0 switches dry-run mode on and prints its notice; 0 or less
// switches it off silently.
void set_dry_run_mode(int mode);

void set_profiling_results_filename(const char* name);

// "vesk_" and the start time formatted "%d %m %Y %H:%M" with blanks and
// colons turned into "_"; `suffix` above 0 is appended as "_N".
std::string run_log_name(const std::tm& start, int suffix);

// Creates a new, empty run log for a run started at `start` and returns its
// name. An existing log of another run is never emptied: the name then gets
// a numeric suffix. Where it cannot be created, *error (when given) is the
// system's error number, else 0.
std::string create_run_log(const std::tm& start, int* error = nullptr);
