#include "language/failures.h"

namespace {

struct Place {
    std::string file;
    int line = 0;
};

Place running;            // the statement that runs now
bool running_failed = false;
int failed = 0;
Place first_failed;

void count(const Place& place)
{
    if (failed == 0)
        first_failed = place;
    ++failed;
}

} // namespace

void begin_statement(const std::string& file, int line)
{
    running = {file, line};
    running_failed = false;
}

void note_statement_failure()
{
    running_failed = true;
}

void end_statement()
{
    if (running_failed)
        count(running);
    running_failed = false;
}

void note_failed_statement_at(const std::string& file, int line)
{
    count({file, line});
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

void reset_statement_failures()
{
    running_failed = false;
    failed = 0;
    first_failed = {};
}
