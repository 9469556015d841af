#pragma once
// The stack of open inputs that the scanner reads from: script files, include
// files and the terminal. The input on top is scanned; when it ends it is
// popped and scanning resumes exactly where the input beneath stopped.
#include <cstdint>
#include <string>

#include "language/grammar/location.h"

// The terminal prompt, "VESK> ", and the prompt currently in force (empty
// while a script or an included file runs).
extern const std::string thePrompt;
extern std::string prompt;

// 1: the terminal lies beneath a script, a syntax error returns input to the
// terminal and the prompt follows each statement; 0: a syntax error ends the run.
extern int FLAG_interactive_mode;

// Set when any statement failed at run time; a non-interactive run then ends
// with status 1.
extern int FLAG_runtime_error_seen;

// Name of the input being scanned ("STDIN" for the terminal).
extern std::string curfilename;
// Line number of the next character in the current input: 64 bits, as is
// every count of an input's lines and bytes (a stream of more than 2^31
// lines is told at its own lines).
extern std::int64_t input_line;

// The deepest nesting of script files on the stack; an include beyond it fails
// (a file that includes itself would otherwise recurse without end).
constexpr int max_include_depth = 64;

// Opens `path` and pushes it; 1 on success, 0 (with a message naming the file)
// when it cannot be opened or the nesting is too deep.
int newfile(const char* path);
// Why the last newfile failed, as the system tells it ("No such file or
// directory"): its failure message shows it on the console alone, not in
// the run log. Empty where no system error was why (files nested too deep).
std::string newfile_failure();
// Pushes the terminal; 0 when the process has no standard input. When
// standard input is a file or a pipe that is being scanned already, nothing
// is pushed: reading simply goes on there.
int newstdin();
// Removes the top input; 1 when an input beneath it became current.
int popfile();
// The reaction to a syntax error: ends a non-interactive run with status 255,
// otherwise hands input to a fresh terminal record (or, when a redirected
// standard input is being read already, goes on reading it).
int error_behavior();

// Number of inputs on the stack.
int input_stack_depth();

// Status with which a run ends normally: 1 when a non-interactive run had a
// run-time error or its last analysis failed, else 0.
int normal_exit_status();

// A text holding the current input's name, for the file name of token
// locations; it lives until the process ends.
const std::string* current_file_name_text();

// One of the last tokens the scanner delivered, as the syntax error report
// needs it: its code, the line it ends on, whether it reads like a name (a
// name, or a reserved word: a keyword that reads like a name, which no
// variable may take) with its text, or an assignment operator.
struct ScannedToken
{
    int code = 0;  // the parser's token code; 0 for none (the end of the input)
    std::int64_t line = 0;
    std::int64_t column = 0; // where it begins on that line, from 1 (1 for a token begun on a line before)
    bool word = false;
    bool reserved_word = false;
    bool assignment = false;
    std::string text; // its characters (the first 60 of a longer one)
};
// back 0: the token delivered last (the parser's lookahead); 1: the one
// before; 2: the one before that.
const ScannedToken& scanned_token(int back);

// Where the statement that the last ";" ended began (the place just after
// the ";" before it): a syntax error at a ";" lists that statement.
const yy::position& statement_begin_before_semicolon();
// The line of the token delivered last (the line it ends on), for input
// that cannot be read again (the terminal, a pipe, a FIFO): as the lines
// read of that input were kept, read on to its end as far as the input has
// it already (`cut` where its end has not come), or else as the scanner's
// buffer holds it; empty when there is no such token.
std::string line_of_last_token(bool& cut);

// Prints the easter egg.
void show_pelmar();
