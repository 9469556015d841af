#pragma once
// One handler for eight signals. SIGUSR1 and SIGUSR2 ask the result writer to
// flush its file at its next output step and the run goes on; SIGINT, SIGABRT,
// SIGSEGV, SIGTERM, SIGILL and SIGFPE print the signal's name and a stack
// trace and end the process with the signal's number as status.
#include <string>

void signalHandler(int signum);

// Installs signalHandler for the eight signals.
void install_signal_handlers();

// One frame line of the stack report for a frame text of the form
// module(name+offset) [address]; other texts are printed whole.
std::string stack_frame_line(const char* frame_text);
