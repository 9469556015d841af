#include "language/failures.h"

#include <fstream>

namespace {

struct Place {
    std::string file;
    int line = 0;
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
        first_failed_text = trimmed(source_line(place.file, place.line));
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
    return {file, inner.line};
}

} // namespace

void begin_statement(const std::string& file, int line)
{
    running = {file, line};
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

bool failure_not_shown(std::string& file, int& line)
{
    if (!running_failed || running_failure_shown)
        return false;
    file = running_failure.file;
    line = running_failure.line;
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
    count({file, line});
}

std::string running_statement_place()
{
    const Place place = runningPlace();
    if (place.file.empty())
        return std::string();
    return "line " + std::to_string(place.line) + " of \"" + place.file + "\"";
}

void running_statement_line(std::string& file, int& line)
{
    const Place place = runningPlace();
    file = place.file;
    line = place.line;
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
           std::to_string(first_failed.line) + " of \"" + first_failed.file + "\".";
}

std::string first_failed_statement()
{
    if (failed == 0)
        return std::string();
    std::string text = "line " + std::to_string(first_failed.line) + " of \"" + first_failed.file + "\"";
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
    std::ifstream source(file);
    std::string text;
    for (int n = 1; n <= line; ++n)
        if (!std::getline(source, text))
            return {};
    if (line == 1)
        drop_byte_order_mark(text);
    return text;
}

bool drop_byte_order_mark(std::string& first_line)
{
    if (first_line.rfind("\xEF\xBB\xBF", 0) != 0)
        return false;
    first_line.erase(0, 3);
    return true;
}
