#pragma once
// Source ranges of the input language: every token and every reduced rule
// carries one; the syntax error report prints it.
#include <cstdint>
#include <ostream>
#include <string>

namespace yy {

// A place in an input: the file it lies in (not owned; null for input without
// a name), and its line and column, both counted from 1.
struct position
{
    const std::string* filename = nullptr;
    std::int64_t line = 1;
    std::int64_t column = 1;
};

// The range from `begin` (its first character) to `end` (one past its last).
// A token's range begins just after the last ";" (the syntax error report
// lists the statement from there); `first` is where the first token of the
// range itself begins, which a failed statement's report quotes from.
struct location
{
    position begin;
    position end;
    position first;

    location() = default;
    location(const position& b, const position& e) : begin(b), end(e), first(b) {}
};

// Writes "file:line.column" for the begin, then as much of the end as differs:
// "-file:line.col", "-line.col" or "-col" with the range's last column.
template <typename Char>
std::basic_ostream<Char>& operator<<(std::basic_ostream<Char>& os, const location& loc)
{
    const std::int64_t last_column = loc.end.column > 0 ? loc.end.column - 1 : 0;
    if (loc.begin.filename)
        os << *loc.begin.filename << ':';
    os << loc.begin.line << '.' << loc.begin.column;
    if (loc.end.filename && (!loc.begin.filename || *loc.begin.filename != *loc.end.filename))
        os << '-' << *loc.end.filename << ':' << loc.end.line << '.' << last_column;
    else if (loc.begin.line < loc.end.line)
        os << '-' << loc.end.line << '.' << last_column;
    else if (loc.begin.column < last_column)
        os << '-' << last_column;
    return os;
}

} // namespace yy
