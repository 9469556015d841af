#pragma once
// The record of failed statements: a statement fails when it meets a run-time
// error or when a command of it is refused (its command function returns a
// negative code). A statement counts once each time it runs and fails,
// however many of its commands fail (a command per DOF): a statement of the
// block of an if or a while counts at the moment it fails, once each pass of
// the loop it fails in (the runs after it, in the same statement, are told
// of it and record it); a top-level statement counts once, when it ends,
// for a failure outside its blocks. A run without the terminal ends with a
// closing line naming the count and the place of the first failed statement,
// and with a non-zero status; an analysis stage that starts after failures
// says so and its result file records them.
#include <cstddef>
#include <cstdint>
#include <string>

// Where a statement stands in its file: the line and column of its first
// word, and the line and the column just past its end (its ";" or closing
// brace). A column of 0 leaves the place as the whole of `line`.
struct StatementSpan {
    std::int64_t line = 0;
    std::int64_t column = 0;
    std::int64_t end_line = 0;
    std::int64_t end_column = 0;
};
// A top-level statement runs now, at `span` of `file`.
void begin_statement(const std::string& file, StatementSpan span);
// A statement of a block (an if's, a while's) runs now, at `span` of the
// file named `*file` (a name text that outlives the run); file null: none.
struct StatementLine {
    const std::string* file = nullptr;
    StatementSpan span;
    // Whether it failed in this run of it (and so was counted).
    bool failed = false;
};
// Marks the block statement that runs now and gives the one it replaces,
// which leave_block_statement puts back once it has run. A statement left by
// an error keeps its mark until the next top-level statement, so that the
// error is placed at it.
StatementLine enter_block_statement(StatementLine inner);
void leave_block_statement(StatementLine outer);
// The statement that runs now failed: the failure is placed at the block
// statement that runs (the innermost), else at the top-level statement.
void note_statement_failure();
// The top-level statement that runs now was refused as it was read (a
// condition that is no comparison, of it or of an if or while in its
// blocks), begun at the refused statement's place: it counts at once, from
// its refusal, so that the runs of its blocks that follow (in a loop's
// passes) record it; it counts once, whatever else of it fails outside its
// blocks.
void note_refused_statement();
// The running statement's failure has been shown with the statement that
// failed (its line and text).
void note_failure_shown();
// Whether the running statement failed without its failure being shown so
// (a command refused with a message of its own, a refused condition, a
// lone add); gives the place of its first failure.
bool failure_not_shown(std::string& file, StatementSpan& span);
// Whether a statement of a block runs now, or was left by the error that
// ends the running statement (so that the top-level if or while around it
// ends there too); gives the line where that top-level statement begins.
bool failed_inside_block(std::int64_t& top_level_line);
// The statement has ended: counts it when it failed.
void end_statement();
// A statement at the given place failed where no statement was running
// (while it was being read).
void note_failed_statement_at(const std::string& file, std::int64_t line);

// The statement that runs now, the innermost block statement where one runs:
// "line L of "FILE"" (empty before the first), L the line it begins on.
std::string running_statement_place();
// The same place as a file and a span.
void running_statement(std::string& file, StatementSpan& span);

// How many statements failed so far.
int failed_statement_count();
// "N statement(s) failed; the first at line L of "FILE"." or empty when none did.
std::string failed_statements_line();
// The first failed statement: "line L of "FILE": TEXT" (its text, read when
// it failed; without ": TEXT" where it could not be read), or empty when none
// failed.
std::string first_failed_statement();
// Forgets every failure (for tests).
void reset_statement_failures();

// A line of an input that cannot be read again (standard input, a FIFO),
// as the scanner read it, kept for the quote of a statement of it that
// fails: the last lines of each such input (up to kKeptLines and
// kKeptBytes, a line of at most kKeptLineBytes), `file` as the scanner
// names the input ("" or
// "STDIN" for standard input). The last line kept may be given again, read
// further; a line of another number than the next starts a new reading of
// that name.
inline constexpr int kKeptLines = 2000;
inline constexpr std::size_t kKeptLineBytes = 1 << 16;
inline constexpr std::size_t kKeptBytes = 1 << 20;
void keep_input_line(const std::string& file, std::int64_t line, const std::string& text);
// Line `line` of such an input as kept; false where it is not kept.
bool kept_input_line(const std::string& file, std::int64_t line, std::string& text);

// Line `line` of a script file, or "" when it cannot be read again (the
// terminal, a file gone) and was not kept (keep_input_line). Its lines end as the scanner ends them
// (LF, CR LF or a lone CR), and a byte-order mark that opens the file is not
// part of its first line.
std::string source_line(const std::string& file, std::int64_t line);
// The text of the statement at `span` of a script file as one line: from its
// first word to its end, its comments left out, its lines joined by a blank;
// a statement over several lines that holds a block (an if, a while) is
// quoted by its head, "while (i < (3)) { ... }". Empty when the file cannot
// be read again.
std::string statement_text(const std::string& file, const StatementSpan& span);
