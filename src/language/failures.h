#pragma once
// The record of failed statements: a statement fails when it meets a run-time
// error or when a command of it is refused (its command function returns a
// negative code). A statement counts once, however many of its commands fail
// (a while loop, a command per DOF). A run without the terminal ends with a
// closing line naming the count and the place of the first failed statement,
// and with a non-zero status; an analysis stage that starts after failures
// says so and its result file records them.
#include <string>

// A top-level statement starts at `line` of `file`.
void begin_statement(const std::string& file, int line);
// The statement that runs now failed.
void note_statement_failure();
// The statement has ended: counts it when it failed.
void end_statement();
// A statement at the given place failed where no statement was running
// (while it was being read).
void note_failed_statement_at(const std::string& file, int line);

// The statement that runs now: "line L of "FILE"" (empty before the first).
std::string running_statement_place();

// How many statements failed so far.
int failed_statement_count();
// "N statement(s) failed; the first at line L of "FILE"." or empty when none did.
std::string failed_statements_line();
// The first failed statement: "line L of "FILE": TEXT" (its source line, read
// when it failed; without ": TEXT" where it could not be read), or empty when
// none failed.
std::string first_failed_statement();
// Forgets every failure (for tests).
void reset_statement_failures();

// Line `line` of a script file, or "" when it cannot be read again (the
// terminal, a file gone).
std::string source_line(const std::string& file, int line);
