#pragma once
// The start-up banner and the version-information file "Vesk_VERSION_INFO.txt".
#include <string>

// Prints the banner and writes the version-information file in the current
// working directory.
void welcome_msg(int argc, char** argv);

// Run "whoami" and "/bin/uname -norm" through a pipe, echo their output on
// the console stream (so also into the run log) and return its last line,
// line end included. A command that cannot be started ends the process with
// status 1.
std::string print_user_info();
std::string print_sysinfo();

// The current working directory, or the empty text when it cannot be had.
std::string getCWDPath();

int smaller(int a, int b);

// Has the version-information file removed whenever the process ends through
// exit or quick_exit (the end of main, an exit word, the end of the input, a
// fatal signal, a failed write): it is a temporary file of the run.
void remove_version_info_file_at_exit();
// Where the version-information file of this run lies (empty until it is
// written); reading it allocates nothing, so a signal handler may use it.
const char* version_info_file_path();

// Name of the version-information file.
inline constexpr const char* version_info_file_name = "Vesk_VERSION_INFO.txt";
