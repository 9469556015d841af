#include "language/failures.h"

#include <algorithm>
#include <vector>

#include "numerics/TextFile.h"

namespace {

struct Place {
    std::string file;
    StatementSpan span;
};

Place running;            // the statement that runs now
StatementLine inner;      // the block statement of it that runs now
bool running_failed = false;
bool running_failure_shown = false;
Place running_failure;    // where the running statement failed first
int failed = 0;
Place first_failed;
std::string first_failed_text;  // its source line, blanks around it taken off

std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    const auto e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

void count(const Place& place)
{
    if (failed == 0) {
        first_failed = place;
        first_failed_text = statement_text(place.file, place.span);
    }
    ++failed;
}

// The innermost statement that runs now.
Place runningPlace()
{
    if (inner.file == nullptr)
        return running;
    std::string file = *inner.file;
    if (file.empty() || file == "STDIN")
        file = running.file;
    return {file, inner.span};
}

} // namespace

void begin_statement(const std::string& file, StatementSpan span)
{
    running = {file, span};
    inner = {};
    running_failed = false;
    running_failure_shown = false;
}

StatementLine enter_block_statement(StatementLine statement)
{
    const StatementLine outer = inner;
    inner = statement;
    return outer;
}

void leave_block_statement(StatementLine outer)
{
    inner = outer;
}

void note_statement_failure()
{
    if (!running_failed)
        running_failure = runningPlace();
    running_failed = true;
}

void note_failure_shown()
{
    running_failure_shown = true;
}

bool failure_not_shown(std::string& file, StatementSpan& span)
{
    if (!running_failed || running_failure_shown)
        return false;
    file = running_failure.file;
    span = running_failure.span;
    return true;
}

bool failed_inside_block(int& top_level_line)
{
    if (inner.file == nullptr)
        return false;
    top_level_line = running.span.line;
    return true;
}

void end_statement()
{
    if (running_failed)
        count(running_failure);
    running_failed = false;
    inner = {};
}

void note_failed_statement_at(const std::string& file, int line)
{
    count({file, {line, 0, line, 0}});
}

std::string running_statement_place()
{
    const Place place = runningPlace();
    if (place.file.empty())
        return std::string();
    return "line " + std::to_string(place.span.line) + " of \"" + place.file + "\"";
}

void running_statement(std::string& file, StatementSpan& span)
{
    const Place place = runningPlace();
    file = place.file;
    span = place.span;
}

int failed_statement_count()
{
    return failed;
}

std::string failed_statements_line()
{
    if (failed == 0)
        return std::string();
    return std::to_string(failed) + (failed == 1 ? " statement" : " statements") + " failed; the first at line " +
           std::to_string(first_failed.span.line) + " of \"" + first_failed.file + "\".";
}

std::string first_failed_statement()
{
    if (failed == 0)
        return std::string();
    std::string text = "line " + std::to_string(first_failed.span.line) + " of \"" + first_failed.file + "\"";
    if (!first_failed_text.empty())
        text += ": " + first_failed_text;
    return text;
}

void reset_statement_failures()
{
    running_failed = false;
    failed = 0;
    first_failed = {};
    first_failed_text.clear();
}

std::string source_line(const std::string& file, int line)
{
    if (file.empty() || file.rfind("STDIN", 0) == 0 || line < 1)
        return {};
    text_file::TextFile source(file, text_file::TextFile::LaterMarks::kept);
    std::string text;
    for (int n = 1; n <= line; ++n)
        if (!source.next(text))
            return {};
    return text;
}

namespace {

// Lines `first` to `last` of a script file (fewer where it ends; none when it
// cannot be read again), the byte-order mark off the first.
std::vector<std::string> source_lines(const std::string& file, int first, int last)
{
    std::vector<std::string> lines;
    if (file.empty() || file.rfind("STDIN", 0) == 0 || first < 1)
        return lines;
    text_file::TextFile source(file, text_file::TextFile::LaterMarks::kept);
    std::string text;
    for (int n = 1; n <= last && source.next(text); ++n)
        if (n >= first)
            lines.push_back(text);
    return lines;
}

} // namespace

std::string statement_text(const std::string& file, const StatementSpan& span)
{
    if (span.column <= 0)
        return trimmed(source_line(file, span.line));
    const int last = std::max(span.line, span.end_line);
    const std::vector<std::string> lines = source_lines(file, span.line, last);
    std::string text;
    bool quoted = false;      // inside a text in double quotes
    bool block = false;       // the statement's first "{" has been met
    for (std::size_t k = 0; k < lines.size() && !block; ++k) {
        const int n = span.line + static_cast<int>(k);
        std::string line = lines[k];
        if (n == last && span.end_column > 0)
            line.resize(std::min(line.size(), static_cast<std::size_t>(span.end_column - 1)));
        std::size_t i = n == span.line ? std::min(line.size(), static_cast<std::size_t>(span.column - 1)) : 0;
        std::string part;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            const char next = i + 1 < line.size() ? line[i + 1] : '\0';
            if (quoted) {
                part += c;
                if (c == '\\' && next != '\0')
                    part += line[++i];
                else if (c == '"')
                    quoted = false;
                continue;
            }
            // A comment runs to the end of its line.
            if ((c == '/' && next == '/') || (c == '#' && next == '!'))
                break;
            part += c;
            if (c == '"') {
                quoted = true;
            } else if (c == '{' && last > span.line) {
                // The head of an if or while over several lines stands for
                // it: its block may be long, and a statement of the block
                // that fails is quoted on its own.
                part += " ... }";
                block = true;
                break;
            }
        }
        part = trimmed(part);
        if (!part.empty())
            text += (text.empty() ? "" : " ") + part;
    }
    return text;
}
