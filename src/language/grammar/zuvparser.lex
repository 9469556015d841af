/* Scanner of the input language.
 *
 * The keyword rules are not written here: the build inserts them at the line
 * "@KEYWORD_RULES@" from the keyword table zuv_keywords.tab, which also gives
 * the parser its token declarations, and the comments (the definition
 * COMMENT) at the line "@COMMENT_DEFINITION@" from the list of comments.h.
 * This file also holds the input stack
 * (script files, include files, the terminal), since it works on the
 * scanner's buffers.
 */
%{
#include <cctype>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <forward_list>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/analysis.h"
#include "commands/session.h"
#include "language/VESKunits.h"
#include "language/failures.h"
#include "numerics/ConsoleOnly.h"
#include "numerics/StopRequest.h"
#include "numerics/TextFile.h"
#include "language/grammar/InputStack.h"
#include "language/grammar/comments.h"
#include "language/grammar/actions.h"
#include "zuvparser.hh"

// Every token but the one that ends a statement marks a statement as open, so
// that the end of the input can tell a statement that never got its ";".
#define TOKEN(name) (note_statement_start(), statement_open = true, note_token(yy::zuvparser::token::name))
#define YY_DECL int yylex(yy::zuvparser::value_type* yylval, yy::location* yylloc)
#define YY_USER_ACTION update_location(yylloc);
#define YY_INPUT(buf, result, max_size) result = read_input(buf, max_size)
// A refill takes all the room the buffer has. The buffer doubles whenever one
// token fills it, and a token is scanned again from its start after each
// refill, so reading a token of any length (a long string or comment line)
// stays linear in its length.
#define YY_READ_BUF_SIZE (1 << 30)

namespace {

std::int64_t yycolumn = 1;
bool statement_open = false;
// Where the open statement began: the input that ends before its ";" counts
// it as failed there.
std::string open_statement_file;
std::int64_t open_statement_line = 0;
void note_statement_start()
{
    if (statement_open)
        return;
    open_statement_file = curfilename;
    open_statement_line = input_line;
}
// Where the statement that the last ";" ended began: the report of a syntax
// error at a ";" lists that statement.
yy::position begin_before_semicolon;
// Where each block still open began, outermost first: a block's closing
// brace takes the last; an input that ends with a block of its own still open
// is a syntax error that names where that block began.
struct open_brace
{
    std::int64_t line = 0;
    std::int64_t column = 0;
};
std::vector<open_brace> open_braces;
bool inside_block() { return !open_braces.empty(); }
bool report_unclosed_block();
// The last token closed the block of an if or while at the top level.
bool top_block_closed = false;
int open_statement_punctuation(char c);
int note_token(int code);

int read_input(char* buffer, int max_size);
void update_location(yy::location* loc);
void point_location_at_current_file(yy::location* loc);
// Set by every switch of the current input (a push, a hand-over to standard
// input, a pop); the location follows the current input at the next token.
bool input_switched = false;
// At the end of the input on top: pops it, and where it was standard input
// that took over from a record of standard input beneath (standard input
// ended), the inputs that standard input had included and left with an
// error too; 1 when an input beneath became current, as popfile.
int pop_ended_input();
// The end of the last input: the run ends as at the end of a script.
[[noreturn]] void end_of_all_input();
// `quoted`: what the line's double quotes hold, where it is more than the
// name; for a line that names no file, why.
void include_failed(yy::location* loc, const std::string& name, const std::string& quoted = {});
// The warning of an include line `line` of `including` whose name, cut at a
// blank, named a file that was included.
void warn_of_cut_include_name(const std::string& including, std::int64_t line, const std::string& name,
                              const std::string& quoted);
// The include line, `line` of `including`, that pushed the current input.
void note_include_line(const std::string& including, std::int64_t line);
// Whether an input beneath the current one was pushed by that include line
// too (a file that includes itself).
bool include_line_open_below(const std::string& including, std::int64_t line);
// What the double quotes of an include line hold where it is more than the
// name (a name with a blank in it); empty otherwise.
std::string quoted_include_name;
void return_to_terminal();
void note_unmatched_character();
// Why the last newfile failed: the system's error number, or
// nested_too_deep.
int newfile_error = 0;
constexpr int nested_too_deep = -1;

// How far an input has been read: the line and column of the next byte to
// read, and whether the input was refused as not text.
struct input_position
{
    std::int64_t line = 1;
    std::int64_t column = 1;
    bool refused = false;
    // Whether the input's first bytes have been read (and a byte-order mark
    // at its start dropped).
    bool started = false;
    // Line ends of every kind, across the reads' blocks.
    text_file::LineEnds line_ends;
    // Whether the input can be read again for the quote of a statement
    // that fails (a regular file): -1 until its first read. Where it cannot
    // (standard input, a FIFO), its lines are kept as they are read.
    int read_again = -1;
    std::string kept_line;
    std::int64_t kept_number = 1;
    text_file::LineEnds kept_ends;
    // Bytes read ahead of the scanner to list a line whose end had not been
    // read (read_on): the next reads take them first. `ended`: the input's
    // end was read there.
    std::string read_on;
    bool ended = false;
    void keep(const std::string& name, const char* from, const char* to)
    {
        for (const char* c = from; c < to; ++c) {
            if (kept_ends.ends(*c)) {
                keep_input_line(name, kept_number++, kept_line);
                kept_line.clear();
            } else if (*c != '\n' && kept_line.size() <= kKeptLineBytes) {
                kept_line.push_back(*c);
            }
        }
        // The line read so far: a statement that ends the input without a
        // line end is quoted too.
        if (!kept_line.empty())
            keep_input_line(name, kept_number, kept_line);
    }
    void advance(const char* from, const char* to)
    {
        for (const char* c = from; c < to; ++c) {
            if (line_ends.ends(*c)) {
                ++line;
                column = 1;
            } else if (*c != '\n') {
                ++column;
            }
        }
    }
};
input_position& position_of_current_input();
bool current_input_refused() { return position_of_current_input().refused; }

// The value of a number literal, correctly rounded; from_chars is the fast
// path, strtod gives what it leaves (values beyond the range of double: an
// infinity, or zero and subnormals).
double number_value(const char* text, int length)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text, text + length, value);
    if (error == std::errc() && end == text + length)
        return value;
    return std::strtod(text, nullptr);
}

// "U+00B0" for the UTF-8 character of `length` bytes at `text`.
std::string code_point_name(const char* text, int length)
{
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    unsigned code = length == 2 ? b[0] & 0x1Fu : length == 3 ? b[0] & 0x0Fu : b[0] & 0x07u;
    for (int i = 1; i < length; ++i)
        code = (code << 6) | (b[i] & 0x3Fu);
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", code);
    return name;
}

// A text in quotes as the script holds it, each line end in it (CR LF, or a
// lone CR, as an editor saved the script) one LF: a text prints alike
// whatever the line ends of its script. At most `limit` bytes of it are
// made (the start of a long text, for a message), so that the rest is not
// read at all.
std::string with_line_feeds(const char* text, int length, std::size_t limit = std::string::npos)
{
    std::string out;
    const char* const end = text + length;
    out.reserve(std::min(static_cast<std::size_t>(length), limit));
    // Runs without a CR are copied whole.
    for (const char* from = text; from < end && out.size() < limit;) {
        const auto* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(end - from)));
        const char* run_end = cr ? cr : end;
        out.append(from, std::min(static_cast<std::size_t>(run_end - from), limit - out.size()));
        if (!cr || out.size() >= limit)
            break;
        out.push_back('\n');
        from = cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
    }
    return out;
}

// What the start of a UTF-8 character cut short is: "the bytes EF BB, the
// first 2 of a UTF-8 character of 3 bytes, whose last byte does not follow
// (...); they are skipped."
std::string cut_character_text(const char* text, int length)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    const int whole = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::string bytes;
    for (int i = 0; i < length; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%s%02X", i > 0 ? " " : "",
                      static_cast<unsigned>(static_cast<unsigned char>(text[i])));
        bytes += hex;
    }
    const bool one = length == 1;
    const int missing = whole - length;
    // EF and EF BB begin the byte-order mark too.
    const bool mark = std::string_view(text, static_cast<std::size_t>(length)) ==
                      text_file::byteOrderMark.substr(0, static_cast<std::size_t>(length));
    return (one ? "the byte 0x" + bytes + ", the first" : "the bytes " + bytes + ", the first " + std::to_string(length)) +
           " of a UTF-8 character of " + std::to_string(whole) + " bytes, whose " +
           (missing == 1 ? std::string("last byte does not") : "other " + std::to_string(missing) + " bytes do not") +
           " follow (" +
           (mark ? "a byte-order mark, EF BB BF, cut short? or a file saved in another encoding: save it as UTF-8"
                 : "a file saved in another encoding? save it as UTF-8") +
           "); " + (one ? "it is" : "they are") + " skipped.";
}

// "0xB0" for a byte.
std::string byte_name(char c)
{
    char name[8];
    std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return name;
}

} // namespace
%}

%option noyywrap nounput
%option nodefault
%x INCLUDE_NAME INCLUDE_CUT_NAME
@COMMENT_DEFINITION@

%%
                            // An input switched between two tokens (the parser
                            // handed over to standard input after an error, or
                            // popped an input): the next statement is placed in
                            // the input that is current now.
                            if (input_switched)
                                point_location_at_current_file(yylloc);

"+"|"-"|"*"|"%"|"/"|"^"|"="|"!"|","|"("|"{"|"}"|"["|"]"|")" { return open_statement_punctuation(yytext[0]); }
";"                         { if (!inside_block())
                                  statement_open = false;
                              begin_before_semicolon = yylloc->begin;
                              yylloc->begin.line = yylloc->end.line;
                              yylloc->begin.column = yylloc->end.column;
                              return note_token(';'); }

"include"[ \t]*\"           {
                              // The blanks before the word are the blank rule's,
                              // not this rule's: a rule that may begin with a
                              // blank is tried at every blank of a run, each try
                              // reading to the run's end, and a run would cost
                              // the square of its length.
                              BEGIN(INCLUDE_NAME); }

<INCLUDE_NAME,INCLUDE_CUT_NAME>[^ \t\r\n\"]+\"?[ \t]*;?([ \t]*{COMMENT})?[ \t]*(\r\n?|\n)? {
                              // The name, its closing quote and the ";" are the
                              // include statement; what follows on the line is
                              // scanned after the included file, as if it stood on
                              // the next line. An include that ends its line
                              // resumes on the next one.
                              const std::string name(yytext, std::strcspn(yytext, " \t\r\n\""));
                              BEGIN(INITIAL);
                              if (yytext[yyleng - 1] == '\n' || yytext[yyleng - 1] == '\r')
                                  yycolumn = 1;
                              const std::string quoted = std::move(quoted_include_name);
                              quoted_include_name.clear();
                              // The include line's own place, before the file it
                              // names becomes the current input.
                              const std::string including = curfilename;
                              const std::int64_t line = yylloc->first.line;
                              if (newfile(name.c_str())) {
                                  note_include_line(including, line);
                                  if (!quoted.empty())
                                      warn_of_cut_include_name(including, line, name, quoted);
                                  point_location_at_current_file(yylloc);
                                  prompt.clear();
                              } else {
                                  include_failed(yylloc, name, quoted);
                              }
                            }
<INCLUDE_NAME>[^ \t\r\n\"]+([ \t]+[^ \t\r\n\"]+)+\" {
                              // A name in double quotes with a blank or tab in it:
                              // the name ends at its first blank, as for any
                              // include line; the line is scanned again as such,
                              // and the messages name what the quotes hold.
                              quoted_include_name.assign(yytext, static_cast<std::size_t>(yyleng - 1));
                              yycolumn -= yyleng;
                              BEGIN(INCLUDE_CUT_NAME);
                              yyless(0);
                            }
<INCLUDE_CUT_NAME>.|\n      {
                              // Never met: the line scanned again begins with the
                              // name, which the rule above takes.
                              BEGIN(INITIAL);
                              yycolumn -= yyleng;
                              yyless(0);
                            }
<INCLUDE_NAME>[ \t\n\"]|\r\n?  {
                              // The include's own line, where the match began: a
                              // line end after the quote has moved input_line to the
                              // next one, where the next statement begins.
                              std::cerr << (curfilename.empty() ? std::string("STDIN") : curfilename) << ":"
                                        << yylloc->first.line << ": bad include line." << std::endl;
                              BEGIN(INITIAL);
                              if (yytext[0] == '\n' || yytext[0] == '\r')
                                  yycolumn = 1;
                              include_failed(yylloc, "",
                                             yytext[0] == '"'    ? "its double quotes hold nothing"
                                             : yytext[0] == ' '  ? "its opening double quote is followed by a blank, where a name ends"
                                             : yytext[0] == '\t' ? "its opening double quote is followed by a tab, where a name ends"
                                                                 : "its line ends at its opening double quote");
                            }

@KEYWORD_RULES@

[A-Za-z_][A-Za-z0-9_]*      { yylval->text = new std::string(yytext); return TOKEN(IDENTIFIER); }

([0-9]+|[0-9]+"."[0-9]*|"."[0-9]+)([eE][-+]?[0-9]+)? {
                              yylval->quantity = new Quantity(number_value(yytext, yyleng), VESKunits::unitless);
                              return TOKEN(NUMBER);
                            }

{COMMENT}                   { }
[ \t]                       {
                              // The text between tokens may be long: a request to
                              // end the run is honoured there, as while input is
                              // awaited, not only once the next token is read.
                              stop_request::honour(); }
\r\n?|\n                    {
                              // A line ends with LF, CR LF or a lone CR, as
                              // editors save it.
                              yycolumn = 1;
                              stop_request::honour(); }

L?\"([^\"\\]|\\[^\r\n])*\"   {
                              // A backslash takes the character after it into the
                              // text, but not a line end, whichever of LF, CR LF or
                              // a lone CR it is: a text whose line ends right after
                              // a backslash is no text, in every script alike.
                              yylval->text = new std::string(with_line_feeds(yytext, yyleng));
                              return TOKEN(STRING); }

\xEF\xBB\xBF                { std::cout << "Failed to parse the character at line " << input_line
                                        << " : a byte-order mark (the bytes EF BB BF), which only the start of a "
                                           "file may hold (two files joined into one?); it is skipped."
                                        << std::endl;
                              note_unmatched_character(); }
[\xC2-\xDF][\x80-\xBF]|\xE0[\xA0-\xBF][\x80-\xBF]|[\xE1-\xEC\xEE\xEF][\x80-\xBF]{2}|\xED[\x80-\x9F][\x80-\xBF]|\xF0[\x90-\xBF][\x80-\xBF]{2}|[\xF1-\xF3][\x80-\xBF]{3}|\xF4[\x80-\x8F][\x80-\xBF]{2} {
                              // A character of UTF-8 beyond ASCII, reported once with its
                              // code, not byte by byte.
                              std::cout << "Failed to parse the character at line " << input_line << " : " << yytext
                                        << " (" << code_point_name(yytext, yyleng)
                                        << "): a character beyond ASCII stands only in a comment or in a text in "
                                           "double quotes; it is skipped."
                                        << std::endl;
                              note_unmatched_character(); }
[\xC2-\xDF]|\xE0[\xA0-\xBF]?|[\xE1-\xEC\xEE\xEF][\x80-\xBF]?|\xED[\x80-\x9F]?|\xF0([\x90-\xBF][\x80-\xBF]?)?|[\xF1-\xF3]([\x80-\xBF][\x80-\xBF]?)?|\xF4([\x80-\x8F][\x80-\xBF]?)? {
                              // The start of a character of UTF-8 that the bytes after
                              // it do not go on with, or the input's end cuts short.
                              std::cout << "Failed to parse the character at line " << input_line << " : "
                                        << cut_character_text(yytext, yyleng) << std::endl;
                              note_unmatched_character(); }
[\x80-\xFF]                 { std::cout << "Failed to parse the character at line " << input_line
                                        << " : the byte " << byte_name(yytext[0])
                                        << ", which begins no character of UTF-8 text (a file saved in another "
                                           "encoding? save it as UTF-8); it is skipped."
                                        << std::endl;
                              note_unmatched_character(); }
.                           { std::cout << "Failed to parse the character at line " << input_line
                                        << " : " << yytext[0] << std::endl;
                              note_unmatched_character(); }

<<EOF>>                     {
                              if (top_block_closed && input_stack_depth() <= 1) {
                                  // The input ends with the brace of an if or while block:
                                  // the statement is whole, but the parser needs one more
                                  // token to know that no "else" follows. A ";" lets it run.
                                  return note_token(';');
                              }
                              if (report_unclosed_block())
                                  return yy::zuvparser::token::YYerror;
                              const bool refused = current_input_refused();
                              if (pop_ended_input()) {
                                  if (curfilename.rfind("STDIN", 0) == 0)
                                      prompt = thePrompt;
                                  point_location_at_current_file(yylloc);
                                  if (refused)
                                      return_to_terminal();
                              } else {
                                  end_of_all_input();
                              }
                            }

%%

namespace {

// `wait`: false to take only what the input holds already, -1 where it
// holds nothing yet.
int read_block(char* buffer, int max_size, bool wait = true);

// The input being read, as its messages name it: "\"model.zuv\"", or
// "standard input".
std::string current_input_name()
{
    const bool piped = curfilename.empty() || curfilename.rfind("STDIN", 0) == 0;
    return piped ? std::string("standard input") : "\"" + curfilename + "\"";
}

// A read of the input that fails (a disk's read error) ends the run, as the
// scanner's own line says; the line before it names the input.
[[noreturn]] void read_failed(int error)
{
    std::cerr << "Error: " << current_input_name() << " could not be read (" << std::strerror(error)
              << "): the run cannot go on without the rest of it." << std::endl;
    YY_FATAL_ERROR("input in flex scanner failed");
    std::exit(2);
}

// Reads the next block of the current input and refuses an input that is not
// text: a NUL byte (a binary or HDF5 file given to include, or to -f) ends
// the reading of that input before any of the block is scanned, with the
// input's name and the line and column of the byte. A run without the
// terminal ends there; otherwise the terminal takes over.
int read_input(char* buffer, int max_size)
{
    if (current_input_refused())
        return 0;
    int n = read_block(buffer, max_size);
    input_position& at = position_of_current_input();
    // An input's first bytes may come in pieces (a pipe's writer wrote a
    // byte-order mark in two writes, one byte at a time): they are read on
    // while they may still begin a mark or a wide text, so that the start is
    // told as one read of it would tell it. Not once they refuse the input
    // whatever follows (a NUL byte, UTF-16's mark): the refusal comes at
    // once, naming what they may begin. Nor for a lone byte that is a token
    // of its own or a blank (";", a line end): the scanner acts on it at
    // once (a ";" typed alone earns its prompt), and text that turns out to
    // be wide after all is refused at its first NUL byte.
    // Either way what has come already is taken (a file's bytes, all of
    // them there, tell its start as one read does).
    bool refused_early = false;
    if (!at.started)
        while (n > 0 && n < max_size && text_file::startUndecided(buffer, static_cast<std::size_t>(n))) {
            const bool refused = text_file::startRefused(buffer, static_cast<std::size_t>(n));
            const bool token_alone = n == 1 && buffer[0] != '\0' && std::strchr(";,(){}[] \t\n", buffer[0]) != nullptr;
            const int more = read_block(buffer + n, max_size - n, !(refused || token_alone));
            if (more < 0) {
                refused_early = refused;
                break;
            }
            if (more == 0)
                break;
            n += more;
        }
    // A line typed at the terminal is dropped alone; any other input, whole.
    const bool terminal = YY_CURRENT_BUFFER_LVALUE->yy_is_interactive;
    auto refuse = [&](const std::string& why) {
        std::cerr << "Error: " << current_input_name() << " " << why
                  << (terminal ? "; the line is not read." : "; it is not read.") << std::endl;
        if (FLAG_interactive_mode != 1) {
            std::cerr << "The run ends here." << std::endl;
            std::exit(1);
        }
        if (terminal) {
            buffer[0] = '\n';
            return 1;
        }
        at.refused = true;
        return 0;
    };
    // A script saved as UTF-16 or UTF-32 (as some editors on Windows save
    // "Unicode" text) is text, but not text of bytes the language reads: it
    // is refused as such, not as a file of NUL bytes.
    if (!at.started && n > 0) {
        // A start refused before the bytes that would tell it came names the
        // encodings it may begin, and a NUL byte as what refuses it.
        const std::string begun =
            refused_early ? text_file::wideEncodingBegun(buffer, static_cast<std::size_t>(n)) : std::string();
        const std::string wide = begun.empty() ? text_file::wideEncoding(buffer, static_cast<std::size_t>(n)) : begun;
        const void* nul = std::memchr(buffer, '\0', static_cast<std::size_t>(n));
        if (!begun.empty() && nul) {
            at.started = true;
            input_position place;
            place.advance(buffer, static_cast<const char*>(nul));
            return refuse("is not a text file: it holds a NUL byte at line " + std::to_string(place.line) +
                          ", column " + std::to_string(place.column) + ", and its " +
                          (n == 1 ? std::string("first byte") : "first " + std::to_string(n) + " bytes") +
                          " (all that had come) may begin " + wide +
                          " text, which vesk does not read either: save it as UTF-8 (or ASCII) text and run it again");
        }
        if (!wide.empty()) {
            at.started = true;
            return refuse("is saved as " + wide +
                          " text, which vesk does not read: save it as UTF-8 (or ASCII) text and run it again");
        }
    }
    // A script saved as UTF-8 with a byte-order mark (as some editors on
    // Windows save it) begins with the three bytes EF BB BF, which are no
    // text of the script: they are dropped, in a script, an included file
    // and standard input alike.
    if (!at.started && n > 0) {
        at.started = true;
        if (n >= 3 && std::memcmp(buffer, "\xEF\xBB\xBF", 3) == 0) {
            std::memmove(buffer, buffer + 3, static_cast<std::size_t>(n - 3));
            n -= 3;
            if (n == 0)
                n = read_block(buffer, max_size);
        }
    }
    if (const void* nul = std::memchr(buffer, '\0', static_cast<std::size_t>(n))) {
        const char* end = static_cast<const char*>(nul);
        at.advance(buffer, end);
        const std::string why = "is not a text file: it holds a NUL byte at line " + std::to_string(at.line) +
                                ", column " + std::to_string(at.column);
        at.advance(end, buffer + n);
        return refuse(why);
    }
    at.advance(buffer, buffer + n);
    // Standard input is never read again, even where it is a regular file
    // (`vesk < script.zuv`): its lines are kept whatever it is.
    if (at.read_again < 0) {
        struct stat status{};
        const bool standard_input = curfilename.empty() || curfilename.rfind("STDIN", 0) == 0;
        at.read_again =
            !standard_input && ::fstat(fileno(yyin), &status) == 0 && S_ISREG(status.st_mode) ? 1 : 0;
    }
    if (at.read_again == 0)
        at.keep(curfilename, buffer, buffer + n);
    return n;
}

// A terminal is read one line at a time; anything else (a file, a pipe) with
// reads of whatever is available, so that a statement arriving through a pipe
// runs without waiting for a full block. A wait for input ends at once when a
// signal asks the run to end.
int read_block(char* buffer, int max_size, bool wait)
{
    input_position& at = position_of_current_input();
    if (!at.read_on.empty() || at.ended) {
        const auto n = std::min(at.read_on.size(), static_cast<std::size_t>(max_size));
        at.read_on.copy(buffer, n);
        at.read_on.erase(0, n);
        return static_cast<int>(n);
    }
    if (!wait) {
        // A terminal's line may be half typed; a file's bytes are there (poll
        // says so), a pipe's where its writer wrote them or went away.
        pollfd ready{fileno(yyin), POLLIN, 0};
        if (YY_CURRENT_BUFFER_LVALUE->yy_is_interactive || poll(&ready, 1, 0) != 1 ||
            !(ready.revents & (POLLIN | POLLHUP | POLLERR)))
            return -1;
    }
    if (YY_CURRENT_BUFFER_LVALUE->yy_is_interactive) {
        int n = 0;
        int c = EOF;
        while (n < max_size) {
            stop_request::wait_for_input(yyin);
            if ((c = std::getc(yyin)) == EOF || c == '\n')
                break;
            buffer[n++] = static_cast<char>(c);
        }
        if (c == '\n')
            buffer[n++] = static_cast<char>(c);
        if (c == EOF && std::ferror(yyin))
            read_failed(errno);
        return n;
    }
    // What is available at once is taken, up to the room given: a pipe hands
    // over at most its own capacity per read, and a long token would be
    // scanned again after each such piece.
    int total = 0;
    stop_request::wait_for_input(fileno(yyin));
    while (total < max_size) {
        const ssize_t n = read(fileno(yyin), buffer + total, static_cast<std::size_t>(max_size - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (total > 0)
                break;
            read_failed(errno);
        }
        if (n == 0)
            break;
        total += static_cast<int>(n);
        pollfd more{fileno(yyin), POLLIN, 0};
        if (total < max_size && (poll(&more, 1, 0) != 1 || !(more.revents & POLLIN)))
            break;
    }
    return total;
}

// A block's closing brace at the outermost level ends its statement, as ";"
// does; any other punctuation leaves the statement open.
int open_statement_punctuation(char c)
{
    note_statement_start();
    if (c == '{')
        open_braces.push_back({input_line, yycolumn - 1});
    else if (c == '}' && inside_block())
        open_braces.pop_back();
    statement_open = !(c == '}' && !inside_block());
    const int code = note_token(c);
    top_block_closed = c == '}' && !inside_block();
    return code;
}

// The last three tokens delivered, for the messages of the syntax error report.
ScannedToken recent_tokens[3];
int newest_token = 0;

bool is_word(const char* text, int length)
{
    if (length == 0 || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    for (int i = 1; i < length; ++i)
        if (!(std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            return false;
    return true;
}

int note_token(int code)
{
    top_block_closed = false;
    newest_token = (newest_token + 1) % 3;
    ScannedToken& token = recent_tokens[newest_token];
    token.code = code;
    token.line = input_line;
    // A token over lines begins the line it ends on.
    token.column = std::max<std::int64_t>(1, yycolumn - yyleng);
    token.word = is_word(yytext, yyleng);
    // A keyword that reads like a name: a script cannot use it as a variable.
    token.reserved_word = code != yy::zuvparser::token::IDENTIFIER && token.word;
    token.assignment = (yyleng == 1 && yytext[0] == '=') ||
                       (yyleng == 2 && yytext[1] == '=' && std::strchr("+-*/%^", yytext[0]) != nullptr);
    // A long token (a text in quotes) is kept by its start, not cut inside
    // a character of UTF-8; each line end in it one LF, as the text prints.
    // (One byte past the 60 kept tells whether the cut falls inside a
    // character.) Most tokens hold no CR: they are copied into the room the
    // slot has already.
    const auto head = std::min<std::size_t>(static_cast<std::size_t>(yyleng), 61);
    if (std::find(yytext, yytext + head, '\r') == yytext + head)
        token.text.assign(yytext, head);
    else
        token.text = with_line_feeds(yytext, yyleng, 61);
    if (token.text.size() > 60) {
        std::size_t cut = 60;
        while (cut > 0 && (static_cast<unsigned char>(token.text[cut]) & 0xC0u) == 0x80u)
            --cut;
        token.text.resize(cut);
    }
    return code;
}

void update_location(yy::location* loc)
{
    // Where this match begins: for the token it delivers, the token's first
    // character.
    loc->first.filename = loc->end.filename;
    loc->first.line = input_line;
    loc->first.column = yycolumn;
    // A line end is LF, CR LF (one) or a lone CR; a CR is the last byte of a
    // match only where no LF follows it (the line-end rule takes CR LF whole).
    int after_line_end = -1; // where the match's last line end before its last byte ends
    for (int i = 0; i < yyleng; ++i) {
        if (yytext[i] == '\n' || (yytext[i] == '\r' && (i + 1 == yyleng || yytext[i + 1] != '\n'))) {
            ++input_line;
            if (i + 1 < yyleng)
                after_line_end = i + 1;
        }
    }
    loc->end.line = input_line;
    // A match over line ends (a text in quotes over lines) ends on its last
    // line, at the column after its bytes there: the caret and the quote of
    // its statement end where it ends, whatever the line ends.
    loc->end.column = after_line_end < 0 ? yycolumn + yyleng : 1 + (yyleng - after_line_end);
    yycolumn = loc->end.column;
}

// After a switch of input: the next statement begins where the input that is
// now current resumes (its first line, or the place after an include).
void point_location_at_current_file(yy::location* loc)
{
    input_switched = false;
    loc->begin.filename = loc->end.filename = current_file_name_text();
    loc->begin.line = loc->end.line = input_line;
    loc->begin.column = loc->end.column = yycolumn;
    loc->first = loc->begin;
}

// What the double quotes of an include line hold, a tab in it written \t,
// and what cut its name: "a blank", "a tab" or "a blank and a tab".
std::pair<std::string, std::string> cut_include_name(const std::string& quoted)
{
    std::string shown;
    for (const char c : quoted)
        shown += c == '\t' ? std::string("\\t") : std::string(1, c);
    const bool blank = quoted.find(' ') != std::string::npos;
    const bool tab = quoted.find('\t') != std::string::npos;
    return {shown, blank && tab ? "a blank and a tab" : tab ? "a tab" : "a blank"};
}

void warn_of_cut_include_name(const std::string& including, std::int64_t line, const std::string& name,
                              const std::string& quoted)
{
    // Once for an include line, not at each depth of a file that includes
    // itself by such a line.
    if (include_line_open_below(including, line))
        return;
    const auto [shown, cut] = cut_include_name(quoted);
    std::cout << "Warning: the include line names \"" << shown << "\", which holds " << cut
              << ", where a name ends: \"" << name << "\" is included, and what follows the "
              << (cut == "a tab" ? "tab" : "blank") << " is read after it; an include takes a path without blanks or tabs."
              << std::endl;
}

// An include that cannot be set up never passes silently: a non-interactive
// run ends with status 1; an interactive one hands control to the terminal,
// where the next statement begins after the include line.
void include_failed(yy::location* loc, const std::string& name, const std::string& quoted)
{
    const std::string in = current_input_name();
    // A name cut at a blank is told as such where that cut is why no file
    // was found: the cut name is not there, or is a folder (not where the
    // files are nested too deep, or the file may not be read).
    const bool from_cut =
        !quoted.empty() && (newfile_error == ENOENT || newfile_error == ENOTDIR || newfile_error == EISDIR);
    const std::string reason = newfile_failure();
    const std::string why = reason.empty() ? " (the line above says why)" : " (" + reason + ")";
    if (name.empty()) {
        std::cerr << "Error: an include line " << (in == "standard input" ? "of " : "in ") << in << " names no file"
                  << (quoted.empty() ? "" : ": " + quoted) << "." << std::endl;
    } else if (from_cut) {
        const auto [shown, cut] = cut_include_name(quoted);
        const std::string what = cut == "a tab" ? "tab" : "blank";
        std::cerr << "Error: (include) could not include \"" << name << "\", named in " << in
                  << why << ": the include line names \"" << shown << "\", which holds " << cut
                  << ", where a name ends, so only \"" << name
                  << "\" was looked for; an include takes a path without blanks or tabs: rename the file, or the "
                     "folder, whose name holds the " << what << "." << std::endl;
    } else if (newfile_error == nested_too_deep) {
        std::cerr << "Error: (include) could not include \"" << name << "\", named in " << in
                  << " (the line above says why)." << std::endl;
    } else {
        std::cerr << "Error: (include) could not include \"" << name << "\", named in " << in
                  << why << ": give the path of a script file that exists and can be read (a "
                     "relative path is taken from the folder the run was started in)."
                  << std::endl;
    }
    if (FLAG_interactive_mode != 1) {
        std::cerr << "The run ends here." << std::endl;
        std::exit(1);
    }
    return_to_terminal();
    point_location_at_current_file(loc);
}

// After an input that could not be read: the terminal takes over, unless it
// is the current input already.
// A character that starts no token is skipped, but the statement it sits in
// is not what its author wrote: it counts as a failed statement, once per line
// however many such characters the line holds (a binary file has thousands).
void note_unmatched_character()
{
    static std::string file;
    static std::int64_t line = -1;
    static int counted = -1; // the failure count just after this place was noted
    if (line == input_line && file == curfilename && counted == failed_statement_count())
        return;
    file = curfilename;
    line = input_line;
    note_failed_statement_at(curfilename, input_line);
    counted = failed_statement_count();
}

void return_to_terminal()
{
    if (curfilename != "STDIN") {
        std::cout << "Returning control to user!\n" << std::endl;
        // A terminal starts afresh; standard input from a file or a pipe
        // goes on where it stopped (newstdin).
        if (newstdin() && isatty(STDIN_FILENO))
            yyrestart(stdin);
        prompt = thePrompt;
    }
    std::cout << prompt << std::flush;
}

struct input_record
{
    input_record* previous = nullptr;
    YY_BUFFER_STATE buffer = nullptr;
    std::int64_t saved_lineno = 1;
    std::int64_t saved_column = 1;
    // The blocks open when this input was pushed, which it does not close.
    std::size_t blocks_open_below = 0;
    std::string name;
    FILE* stream = nullptr;
    input_position position;
    // The include line that pushed this input: its file and line.
    std::string included_from;
    std::int64_t included_at = 0;
    // A record of standard input (a file or a pipe) that took over, after an
    // error in a file that standard input included, the text that this
    // record of standard input beneath had read: the inputs between are
    // the included files left at their errors. When this record ends,
    // standard input has ended, and they end with it.
    input_record* took_over_from = nullptr;
};

input_record* curbs = nullptr;

void note_include_line(const std::string& including, std::int64_t line)
{
    curbs->included_from = including;
    curbs->included_at = line;
}

bool include_line_open_below(const std::string& including, std::int64_t line)
{
    for (const input_record* r = curbs ? curbs->previous : nullptr; r; r = r->previous)
        if (r->included_from == including && r->included_at == line)
            return true;
    return false;
}

// Standard input read before any input was pushed (-n without a script)
// has no record until an include is pushed above it.
input_position first_stdin;

input_position& position_of_current_input()
{
    return curbs ? curbs->position : first_stdin;
}

// At the end of an input: a block that this input opened and did not close
// takes everything after it, so the input is refused as a syntax error naming
// the line where the block began. The parser then recovers as from any other
// syntax error (a run without the terminal ends there).
bool report_unclosed_block()
{
    const std::size_t below = curbs ? curbs->blocks_open_below : 0;
    if (open_braces.size() <= below)
        return false;
    const open_brace& brace = open_braces[below];
    yy::location where;
    where.begin.filename = where.end.filename = current_file_name_text();
    where.begin.line = where.end.line = brace.line;
    where.begin.column = brace.column;
    where.end.column = brace.column + 1;
    show_syntax_error(where, "syntax error: the input ends inside the block opened at line " +
                                 std::to_string(brace.line) + ": its closing \"}\" is missing, so neither "
                                 "the block nor anything after it has run");
    open_braces.resize(below);
    statement_open = false;
    return true;
}

constexpr int input_buffer_size = 16384;

// The files on the current input's own path: a record of standard input
// that took over from one beneath leads on to that one, past the files
// left between (they never run again, and include nothing more).
int file_depth()
{
    int depth = 0;
    for (input_record* r = curbs; r; r = r->took_over_from ? r->took_over_from : r->previous)
        if (r->stream != stdin)
            ++depth;
    return depth;
}

void push(FILE* stream, const std::string& name)
{
    auto* record = new (std::nothrow) input_record;
    if (!record) {
        console_only::perror("Out of memory.");
        std::exit(1);
    }
    if (!curbs && YY_CURRENT_BUFFER) {
        // Standard input, read by the scanner's own buffer (-n without a
        // script), gets its record before an included file goes on top of
        // it: it resumes after the include, with what it has read ahead,
        // and the run reads it to its end.
        auto* bottom = new (std::nothrow) input_record;
        if (!bottom) {
            console_only::perror("Out of memory.");
            std::exit(1);
        }
        bottom->buffer = YY_CURRENT_BUFFER;
        bottom->name = "STDIN";
        bottom->stream = stdin;
        bottom->position = std::move(first_stdin);
        curbs = bottom;
    }
    if (curbs) {
        curbs->saved_lineno = input_line;
        curbs->saved_column = yycolumn;
    }
    record->previous = curbs;
    record->blocks_open_below = open_braces.size();
    record->buffer = yy_create_buffer(stream, input_buffer_size);
    record->name = name;
    record->stream = stream;
    yy_switch_to_buffer(record->buffer);
    curbs = record;
    input_line = 1;
    yycolumn = 1;
    curfilename = record->name;
    input_switched = true;
}

} // namespace

const std::string thePrompt = "VESK> ";
std::string prompt = thePrompt;
int FLAG_interactive_mode = 1;
int FLAG_runtime_error_seen = 0;
std::string curfilename;
std::int64_t input_line = 1;

int newfile(const char* path)
{
    newfile_error = 0;
    if (file_depth() >= max_include_depth) {
        newfile_error = nested_too_deep;
        std::cerr << "Error: cannot open \"" << path << "\": script files are nested more than "
                  << max_include_depth << " deep (does a file include itself?)." << std::endl;
        return 0;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        errno = newfile_error = EISDIR;
        console_only::perror(path);
        return 0;
    }
    // A FIFO (a named pipe, or a process substitution's /dev/fd/N) opened
    // to read waits in its open for a writer, deaf to a stop request: it is
    // opened without waiting, and its reads wait for input as the prompt
    // does (read_block), where a stop request ends the run.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        newfile_error = errno;
        // A file the user may not read, or in a folder the user may not
        // enter, is told with the user and the folder.
        if (const std::string why = text_file::accessRefusal(path); !why.empty())
            std::cerr << "Error: " << why << "." << std::endl;
        else
            errno = newfile_error, console_only::perror(path);
        return 0;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* stream = fdopen(fd, "r");
    if (!stream) {
        newfile_error = errno;
        console_only::perror(path);
        ::close(fd);
        return 0;
    }
    push(stream, path);
    std::cout << "Including: \"" << path << "\"\n" << std::endl;
    return 1;
}

std::string newfile_failure()
{
    return newfile_error > 0 ? std::strerror(newfile_error) : "";
}

namespace {

// Standard input that is no terminal (a file or a pipe) and is already the
// input being scanned: a second reader on it would take the text that the
// current buffer has not scanned yet, or skip what it has read ahead.
bool reading_redirected_stdin()
{
    if (isatty(STDIN_FILENO))
        return false;
    if (curbs)
        return curbs->stream == stdin;
    return YY_CURRENT_BUFFER && yyin == stdin; // no buffer yet: start-up
}

} // namespace

int newstdin()
{
    if (!stdin || fcntl(STDIN_FILENO, F_GETFD) == -1) {
        console_only::perror("Could not open STDIN!");
        return 0;
    }
    if (reading_redirected_stdin()) {
        // The user's input is the current input already: go on reading it.
        prompt = thePrompt;
        return 1;
    }
    std::clearerr(stdin);
    push(stdin, "STDIN");
    // Standard input that is no terminal (a file, a pipe) and was read by a
    // record beneath already (the one whose script included the file that
    // failed): the new record goes on with it where it stopped, taking over
    // the text that record read ahead, which would otherwise run after what
    // follows it, or not at all; the record beneath is left a buffer of its
    // own, which finds the input's end.
    if (!isatty(STDIN_FILENO))
        for (input_record* below = curbs->previous; below; below = below->previous)
            if (below->stream == stdin) {
                // Where the record beneath had read standard input, the
                // files between were included by it; one that has read
                // nothing yet (pushed at start-up beneath a script given
                // with -f) lies beneath that script, which resumes when
                // standard input ends, as it does after the terminal.
                if (below->position.started)
                    curbs->took_over_from = below;
                std::swap(curbs->buffer, below->buffer);
                std::swap(curbs->position, below->position);
                input_line = below->saved_lineno;
                yycolumn = below->saved_column;
                yy_switch_to_buffer(curbs->buffer);
                break;
            }
    prompt = thePrompt;
    return 1;
}

int popfile()
{
    if (!curbs)
        return 0;
    input_record* top = curbs;
    if (top->stream != stdin)
        std::fclose(top->stream);
    yy_delete_buffer(top->buffer);
    curbs = top->previous;
    delete top;
    if (!curbs)
        return 0;
    yy_switch_to_buffer(curbs->buffer);
    // The count is the line number the input that ended stopped at: 1 plus
    // the line ends read from it (a file of ten lines, each with its line
    // end, reports 11).
    std::cout << "Done including: \"" << curfilename << "\" (" << input_line << " lines included)." << std::endl;
    std::cout << "Continuing with \"" << curbs->name << "\" at line " << curbs->saved_lineno;
    if (curbs->saved_column > 1)
        std::cout << ", column " << curbs->saved_column;
    std::cout << "." << std::endl << std::endl;
    std::cout << prompt << std::flush;
    input_line = curbs->saved_lineno;
    yycolumn = curbs->saved_column;
    curfilename = curbs->name;
    input_switched = true;
    return 1;
}

namespace {

// What the rest of a file left beneath standard input holds: a statement
// (any text but blanks and comments, of every opener the scanner's rule
// COMMENT takes), nothing more, or what the run cannot tell without waiting
// (a pipe or FIFO whose writer may write on).
enum class rest_held { statement, nothing, not_known };

rest_held rest_of(input_record* record)
{
    bool comment = false;
    // The text read since the last blank or comment while it may still
    // begin a comment (a proper start of an opener).
    std::string held;
    const auto begins_comment = [&] {
        bool start = false;
        for (const std::string_view opener : zuv_comments::openers) {
            if (opener == held) {
                held.clear();
                comment = true;
                return true;
            }
            start = start || opener.starts_with(held);
        }
        return start;
    };
    // True at the first text that is neither blank nor comment.
    const auto scan = [&](const char* from, const char* to) {
        for (const char* c = from; c < to; ++c) {
            if (comment) {
                comment = *c != '\n' && *c != '\r';
            } else if (held.empty() && (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r')) {
                continue;
            } else {
                held += *c;
                if (!begins_comment())
                    return true;
            }
        }
        return false;
    };
    // What the scanner read and has not scanned (the buffer's place was
    // saved when another input went on top), then what was read ahead of it.
    const YY_BUFFER_STATE buffer = record->buffer;
    if (buffer && buffer->yy_buf_pos && buffer->yy_ch_buf &&
        scan(buffer->yy_buf_pos, buffer->yy_ch_buf + buffer->yy_n_chars))
        return rest_held::statement;
    if (scan(record->position.read_on.data(), record->position.read_on.data() + record->position.read_on.size()))
        return rest_held::statement;
    const auto ended = [&] { return held.empty() ? rest_held::nothing : rest_held::statement; };
    if (record->position.ended || record->position.refused || !record->stream ||
        (buffer && buffer->yy_buffer_status == YY_BUFFER_EOF_PENDING))
        return ended();
    // The rest of the stream: a regular file to its end; a pipe or FIFO as
    // far as it holds bytes now, its end known only where its writer went.
    const int fd = fileno(record->stream);
    struct stat status{};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char block[4096];
    for (;;) {
        if (!regular) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 0) != 1 || !(ready.revents & (POLLIN | POLLHUP | POLLERR)))
                return rest_held::not_known;
        }
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return rest_held::not_known;
        if (n == 0)
            return ended();
        if (scan(block, block + n))
            return rest_held::statement;
    }
}

int pop_ended_input()
{
    input_record* stop = curbs ? curbs->took_over_from : nullptr;
    if (!stop)
        return popfile();
    // Standard input has ended: no record of it yields more (the one beneath
    // holds a buffer over the same ended input), and the files that it
    // included and left at an error end with it, as a script's included
    // files end with the script; run after it, they would run out of order
    // (the later include's rest first). The records beneath the first
    // record of standard input go on as after any pop.
    // The files named are those whose rest holds a statement, or may (a pipe
    // or FIFO that has not ended): a rest of blanks and comments is no loss.
    std::vector<std::string> left;
    while (stop) {
        input_record* next_stop = stop->took_over_from;
        while (curbs) {
            input_record* top = curbs;
            const rest_held rest = top != stop && top->stream != stdin ? rest_of(top) : rest_held::nothing;
            if (rest != rest_held::nothing) {
                std::string place = "\"" + top->name + "\" from line " + std::to_string(input_line);
                if (yycolumn > 1)
                    place += ", column " + std::to_string(yycolumn);
                if (rest == rest_held::not_known)
                    place += " (a pipe or FIFO that has not ended: whether more would come is not known)";
                left.push_back(place);
            }
            if (top->stream != stdin)
                std::fclose(top->stream);
            yy_delete_buffer(top->buffer);
            curbs = top->previous;
            delete top;
            if (curbs) {
                input_line = curbs->saved_lineno;
                yycolumn = curbs->saved_column;
                curfilename = curbs->name;
            }
            if (top == stop)
                break;
        }
        stop = next_stop;
    }
    input_switched = true;
    if (!left.empty()) {
        std::cout << "Standard input has ended: the rest";
        for (std::size_t i = 0; i < left.size(); ++i)
            std::cout << (i == 0 ? " of " : i + 1 == left.size() ? " and of " : ", of ") << left[i];
        std::cout << ", left at an error where standard input took over, is not run (a file that standard input "
                     "included ends with it)." << std::endl;
    }
    if (!curbs)
        return 0;
    yy_switch_to_buffer(curbs->buffer);
    std::cout << "Continuing with \"" << curbs->name << "\" at line " << curbs->saved_lineno;
    if (curbs->saved_column > 1)
        std::cout << ", column " << curbs->saved_column;
    std::cout << "." << std::endl << std::endl;
    std::cout << prompt << std::flush;
    return 1;
}

void end_of_all_input()
{
    stop_request::honour();
    if (statement_open) {
        std::cout << "\nWarning: the input ended in the middle of a statement; "
                     "its last statement, which has no closing \";\", was not run."
                  << std::endl;
        // It is lost: the run does not end as one that did all it was asked.
        note_failed_statement_at(open_statement_file, open_statement_line);
    }
    std::cout << "\nYou forgot to say \"bye\"... " << std::endl;
    end_run_model("end of input");
    std::exit(normal_exit_status());
}

} // namespace

int error_behavior()
{
    if (FLAG_interactive_mode != 1)
        std::exit(255);  // the script cannot be read past its syntax error
    // The statement in error is abandoned, with any block it opened.
    statement_open = false;
    open_braces.clear();
    if (reading_redirected_stdin()) {
        // Dropping the buffer would drop an unknown part of the redirected
        // input; scanning goes on right after the offending token.
        prompt = thePrompt;
        return 0;
    }
    if (newstdin() && isatty(STDIN_FILENO))
        yyrestart(stdin);
    prompt = thePrompt;
    return 0;
}

const yy::position& statement_begin_before_semicolon()
{
    return begin_before_semicolon;
}

namespace {

// Line `line` of the current input, kept as it was read (an input that
// cannot be read again): a line whose end has not been read yet is read on
// as far as the input has it already, without waiting for more; `cut` tells
// a line whose end has not come.
bool kept_line_read_on(std::int64_t line, std::string& text, bool& cut)
{
    input_position& at = position_of_current_input();
    cut = false;
    if (at.read_again != 0 || !kept_input_line(curfilename, line, text))
        return false;
    if (line != at.kept_number)
        return true;
    // The line read so far ends where a read ended: what follows it is read
    // into the bytes that the scanner's next reads take first.
    auto line_end = [](char c) { return c == '\n' || c == '\r' || c == '\0'; };
    std::size_t end = 0;
    while (true) {
        end = std::find_if(at.read_on.begin() + static_cast<std::ptrdiff_t>(end), at.read_on.end(), line_end) -
              at.read_on.begin();
        if (end < at.read_on.size() || at.ended)
            break;
        // A terminal's line is read whole; a line too long to keep is not
        // read on without end.
        pollfd ready{fileno(yyin), POLLIN, 0};
        if (YY_CURRENT_BUFFER_LVALUE->yy_is_interactive || text.size() + at.read_on.size() > kKeptLineBytes ||
            poll(&ready, 1, 0) != 1 || !(ready.revents & (POLLIN | POLLHUP | POLLERR))) {
            cut = true;
            break;
        }
        char block[8192];
        const ssize_t n = read(fileno(yyin), block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The scanner's next read meets the error again, and tells it.
            cut = true;
            break;
        }
        if (n == 0)
            at.ended = true;
        at.read_on.append(block, static_cast<std::size_t>(n));
    }
    text.append(at.read_on, 0, end);
    return true;
}

} // namespace

std::string line_of_last_token(bool& cut)
{
    cut = false;
    // An input that cannot be read again lists its line as it was kept: the
    // buffer may hold only the line's end, where a read split it.
    if (YY_CURRENT_BUFFER && yytext != nullptr && yyleng > 0)
        if (std::string kept; kept_line_read_on(input_line, kept, cut))
            return kept;
    // The token delivered last lies in the current buffer, ended by a NUL
    // that stands in for the character after it (kept in yy_hold_char); the
    // buffer holds its line back to the line's start, or to where the
    // buffer's text starts.
    if (!YY_CURRENT_BUFFER || yytext == nullptr || yyleng <= 0)
        return {};
    const char* const first = YY_CURRENT_BUFFER_LVALUE->yy_ch_buf;
    const char* const last = first + YY_CURRENT_BUFFER_LVALUE->yy_n_chars;
    if (yytext < first || yytext + yyleng > last)
        return {};
    // A line ends with LF, CR LF or a lone CR; a token over lines (a text
    // in quotes) is listed by the line it ends on.
    auto line_end = [](char c) { return c == '\n' || c == '\r'; };
    const char* start = yytext + yyleng;
    while (start > first && !line_end(start[-1]))
        --start;
    std::string line(start, static_cast<const char*>(yytext + yyleng));
    if (yytext + yyleng < last && !line_end(yy_hold_char)) {
        line += yy_hold_char;
        for (const char* p = yytext + yyleng + 1; p < last && !line_end(*p); ++p)
            line += *p;
    }
    return line;
}

const ScannedToken& scanned_token(int back)
{
    return recent_tokens[(newest_token + 3 - back % 3) % 3];
}

const std::string* current_file_name_text()
{
    // File-name texts that locations point to; they live until the process ends.
    static std::forward_list<std::string> names;
    names.push_front(curfilename);
    return &names.front();
}

int input_stack_depth()
{
    int depth = 0;
    for (input_record* r = curbs; r; r = r->previous)
        ++depth;
    return depth;
}

int normal_exit_status()
{
    // A run whose last analysis failed fails the whole script, and so does
    // any statement that failed: the closing line says how many and where.
    if (FLAG_interactive_mode == 1)
        return 0;
    if (failed_statement_count() > 0)
        std::cerr << "\n" << failed_statements_line() << std::endl;
    const bool failed = FLAG_runtime_error_seen || failed_statement_count() > 0 || query_simulate_flag() < 0;
    return failed ? 1 : 0;
}

void show_pelmar()
{
    std::cout << std::endl;
    std::cout << "            |\\" << std::endl;
    std::cout << "            | \\" << std::endl;
    std::cout << "            |  \\" << std::endl;
    std::cout << "            |___\\" << std::endl;
    std::cout << "        \\--------/" << std::endl;
    std::cout << "  ~~~~~~~~\\______/~~~~~~~~" << std::endl;
    std::cout << "   Fair winds, pelmar!" << std::endl;
    std::cout << std::endl;
}
