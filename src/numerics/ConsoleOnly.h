#ifndef VESK_NUMERICS_CONSOLEONLY_H
#define VESK_NUMERICS_CONSOLEONLY_H

#include <cstdio>

// The few texts the run prints to the console alone, past the run log: the
// debugger-attach line, the echo of the banner's run-time user and system,
// the input stack's system failure messages and the material-point tests'
// own lines (their arguments, tensor printouts and closing lines), and the
// line end that starts a syntax error's hint where standard error is not
// standard output's file. Everything else the run prints through the
// console streams (std::cout, std::cerr) reaches the run log; what anything
// writes through the C library's stdout and stderr, or straight to the
// descriptors, reaches the console alone. The program shell installs the
// streams at start-up: a write of them that the console holds is a marked
// write to the console (a request to end the run does not wait on it), and
// once the run ends for a request they write without waiting. Until then (a
// unit test, a program without the shell) they are the C library's stdout
// and stderr.
namespace console_only {

// The streams of the standard output and error to write to; once, at
// start-up, on the run's thread.
void install(std::FILE* out, std::FILE* err);

// The standard output's and the standard error's stream.
std::FILE* out();
std::FILE* err();

// Formatted output on out(), flushed.
int printf(const char* format, ...) __attribute__((format(__printf__, 1, 2)));

// Whether the standard error is written to the standard output's file (one
// terminal, or 2>&1): then a line ended on either is ended on both.
bool error_is_output();

// As the C library's perror writes: `text`, ": " (where `text` is not empty)
// and the system's description of errno, on err(), flushed. errno is kept.
void perror(const char* text);

} // namespace console_only

#endif
