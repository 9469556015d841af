#include "language/failures.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <vector>

#include <ctime>

#include <sys/stat.h>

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
// Whether the top-level statement failed outside its blocks (its own
// command, a condition of its if or while), and where: counted when it ends.
bool top_level_failed = false;
Place top_level_failure;
// Whether that failure was counted already (a statement refused as it was
// read counts from its refusal, before it runs).
bool top_level_counted = false;
int failed = 0;
Place first_failed;
std::string first_failed_text;  // its source line, blanks around it taken off

// An input as a failed statement's place names it: the scanner's name for
// standard input ("" or "STDIN") is told as "standard input".
std::string place_name(const std::string& file)
{
    return file.empty() || file == "STDIN" ? std::string("standard input") : file;
}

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
    top_level_failed = false;
    top_level_counted = false;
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
    const Place place = runningPlace();
    if (!running_failed)
        running_failure = place;
    running_failed = true;
    // A statement of a block counts from the moment it fails, once each time
    // it runs: the runs that follow in the loop's later passes, or after the
    // if, are told of it and record it.
    if (inner.file != nullptr) {
        if (!inner.failed)
            count(place);
        inner.failed = true;
    } else if (!top_level_failed) {
        top_level_failed = true;
        top_level_failure = place;
    }
}

void note_refused_statement()
{
    note_statement_failure();
    if (top_level_failed && !top_level_counted) {
        count(top_level_failure);
        top_level_counted = true;
    }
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

bool failed_inside_block(std::int64_t& top_level_line)
{
    if (inner.file == nullptr)
        return false;
    top_level_line = running.span.line;
    return true;
}

void end_statement()
{
    if (top_level_failed && !top_level_counted)
        count(top_level_failure);
    running_failed = false;
    top_level_failed = false;
    top_level_counted = false;
    inner = {};
}

void note_failed_statement_at(const std::string& file, std::int64_t line)
{
    count({place_name(file), {line, 0, line, 0}});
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
    top_level_failed = false;
    top_level_counted = false;
    inner = {};
    failed = 0;
    first_failed = {};
    first_failed_text.clear();
}

namespace {

// The lines kept of the inputs that cannot be read again, by the name a
// failed statement's place gives them.
struct KeptInput {
    std::string file;
    std::int64_t first = 1;  // the line of lines.front()
    std::deque<std::string> lines;
    std::size_t bytes = 0;
};
std::vector<KeptInput> kept_inputs;

// Lines `first` to `last` of an input kept whole; false where any of them
// is not kept.
bool kept_lines(const std::string& file, std::int64_t first, std::int64_t last, std::vector<std::string>& lines)
{
    for (const KeptInput& input : kept_inputs) {
        if (input.file != place_name(file))
            continue;
        const std::int64_t end = input.first + static_cast<std::int64_t>(input.lines.size());
        if (first < input.first || last >= end)
            return false;
        lines.assign(input.lines.begin() + (first - input.first), input.lines.begin() + (last - input.first + 1));
        return true;
    }
    return false;
}

} // namespace

void keep_input_line(const std::string& file, std::int64_t line, const std::string& text)
{
    const std::string name = place_name(file);
    auto input = std::find_if(kept_inputs.begin(), kept_inputs.end(),
                              [&](const KeptInput& kept) { return kept.file == name; });
    if (input == kept_inputs.end()) {
        kept_inputs.push_back({name, line, {}, 0});
        input = std::prev(kept_inputs.end());
    }
    // A line not after the last kept: the name is read anew. A line too
    // long to keep breaks the lines kept: none before it is quoted with it.
    const std::int64_t next = input->first + static_cast<std::int64_t>(input->lines.size());
    // The last line again, read further.
    if (!input->lines.empty() && line == next - 1 && text.size() <= kKeptLineBytes) {
        input->bytes += text.size() - input->lines.back().size();
        input->lines.back() = text;
        return;
    }
    if (line != next || text.size() > kKeptLineBytes) {
        input->lines.clear();
        input->bytes = 0;
        input->first = text.size() > kKeptLineBytes ? line + 1 : line;
        if (text.size() > kKeptLineBytes)
            return;
    }
    input->lines.push_back(text);
    input->bytes += text.size();
    while (static_cast<int>(input->lines.size()) > kKeptLines || input->bytes > kKeptBytes) {
        input->bytes -= input->lines.front().size();
        input->lines.pop_front();
        ++input->first;
    }
}

bool kept_input_line(const std::string& file, std::int64_t line, std::string& text)
{
    std::vector<std::string> kept;
    if (line < 1 || !kept_lines(file, line, line, kept))
        return false;
    text = std::move(kept.front());
    return true;
}

namespace {

// A script file read again for the messages of its statements, kept open
// where the last reading stopped: the statements that fail one after another
// down a script read it once, not each from its start (20,000 failing
// statements read 2 * 10^8 lines). Read anew from its start for a line
// before the last one read, and where the file is not the one read (another
// name, or the same name written again since: another file, size or time).
// A file written less than `settled_seconds` before its reading began is
// not kept: written again within the same tick of the file system's clock,
// with the same size, it would look the same.
struct Reading {
    std::string file;
    struct stat identity{};
    std::unique_ptr<text_file::TextFile> source;
    bool kept = false;      // the reading serves the next call
    std::int64_t read = 0;  // the lines read of it so far
    std::string last;       // line `read`
};
constexpr double settled_seconds = 2.0;

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Lines `first` to `last` of a script file (fewer where it ends; none when it
// cannot be read again), the byte-order mark off the first.
std::vector<std::string> source_lines(const std::string& file, std::int64_t first, std::int64_t last)
{
    std::vector<std::string> lines;
    if (first < 1 || kept_lines(file, first, last, lines))
        return lines;
    if (file.empty() || file.rfind("STDIN", 0) == 0)
        return lines;
    // Made once and never destroyed: a message may be written as the
    // process ends.
    static auto* const reading = new Reading;
    struct stat now{};
    if (stat(file.c_str(), &now) != 0)
        return lines;
    if (!reading->kept || reading->file != file || !same_file(reading->identity, now) || first < reading->read) {
        timespec opened{};
        clock_gettime(CLOCK_REALTIME, &opened);
        reading->file = file;
        reading->identity = now;
        reading->source = std::make_unique<text_file::TextFile>(file, text_file::TextFile::LaterMarks::kept);
        reading->kept = static_cast<double>(opened.tv_sec - now.st_mtim.tv_sec) +
                            1e-9 * static_cast<double>(opened.tv_nsec - now.st_mtim.tv_nsec) >
                        settled_seconds;
        reading->read = 0;
        reading->last.clear();
    }
    if (first == reading->read && first <= last)
        lines.push_back(reading->last);
    std::string text;
    while (reading->read < last && reading->source->next(text)) {
        ++reading->read;
        if (reading->read >= first)
            lines.push_back(text);
        reading->last = std::move(text);
    }
    if (!reading->kept)
        reading->source.reset();
    return lines;
}

} // namespace

std::string source_line(const std::string& file, std::int64_t line)
{
    if (line < 1)
        return {};
    std::vector<std::string> lines = source_lines(file, line, line);
    return lines.empty() ? std::string() : std::move(lines.front());
}

std::string statement_text(const std::string& file, const StatementSpan& span)
{
    if (span.column <= 0)
        return trimmed(source_line(file, span.line));
    const std::int64_t last = std::max(span.line, span.end_line);
    const std::vector<std::string> lines = source_lines(file, span.line, last);
    std::string text;
    bool quoted = false;      // inside a text in double quotes
    bool block = false;       // the statement's first "{" has been met
    for (std::size_t k = 0; k < lines.size() && !block; ++k) {
        const std::int64_t n = span.line + static_cast<std::int64_t>(k);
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
