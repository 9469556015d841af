// The report shown when a script or a typed line does not fit the grammar:
// the place and the message, then the source lines of the range, read anew
// from the file, with a caret under the end of the range. Also the source
// text that other messages quote.
#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <optional>

#include "language/grammar/actions.h"
#include "language/grammar/InputStack.h"
#include "numerics/ConsoleOnly.h"
#include "numerics/TextFile.h"

namespace {

// Input without a file to read again: the terminal, a pipe.
bool from_standard_input(const std::string* name)
{
    return name != nullptr && (name->empty() || name->rfind("STDIN", 0) == 0);
}

const std::string standard_input_name = "standard input";

} // namespace

void show_syntax_error(const yy::location& where, const std::string& message, std::int64_t token_column,
                       const std::string& token_line, bool token_line_cut)
{
    // Standard input is named as such: its name in the input stack is
    // "STDIN", or none when it is all there is.
    yy::location location = where;
    const bool standard_input = from_standard_input(location.begin.filename);
    if (standard_input)
        location.begin.filename = location.end.filename = &standard_input_name;
    std::cerr << " <!!!>  Error at ---> " << location << ": " << message << std::endl << std::endl;
    const std::ios::fmtflags adjustment = std::cerr.flags() & std::ios::adjustfield;

    // The script read again as the scanner read it: its lines ended by LF,
    // CR LF or a lone CR, a byte-order mark at its start dropped.
    std::optional<text_file::TextFile> source;
    if (location.begin.filename && !standard_input)
        source.emplace(*location.begin.filename, text_file::TextFile::LaterMarks::kept);
    const bool readAgain = source && source->isOpen();

    const std::int64_t begin_line = location.begin.line;
    const std::int64_t end_line = location.end.line;
    std::int64_t last_listed = 1;
    std::string text;
    for (std::int64_t n = 1; n <= end_line; ++n) {
        text.clear();
        if (readAgain && !source->next(text))
            text.clear();
        // A line that cannot be read again (typed, or piped in) is listed as
        // the scanner still holds it, for the line of the token blamed, or
        // as the lines read of that input were kept.
        if (!readAgain && n >= begin_line)
            text = n == end_line && !token_line.empty() ? token_line
                   : where.begin.filename       ? source_line(*where.begin.filename, n)
                                                : std::string();
        if (n < begin_line)
            continue;
        // Each line of the statement is listed whole, so that the caret
        // stands under the column it names and no word of the line is lost;
        // a first line whose rest holds nothing of the statement (it ends
        // with the statement before) is left out.
        if (n == begin_line && n != end_line) {
            const auto from = static_cast<std::string::size_type>(std::max<std::int64_t>(0, location.begin.column - 1));
            if (from >= text.size() || text.find_first_not_of(" \t\r", from) == std::string::npos)
                text.clear();
        }
        if (!text.empty()) {
            // The counts stand right-aligned in their fields whatever
            // adjustment the stream was left with (a convergence test's
            // report leaves it left-adjusted).
            if (last_listed + 1 < n)
                std::cerr << ">skip " << std::right << std::setw(3) << n - last_listed - 1 << std::endl;
            std::cerr << "line " << std::right << std::setw(4) << n << ": " << text << std::endl;
            last_listed = n;
        }
        if (n == end_line) {
            // Carets under the token blamed, which ends where the range
            // ends; without its start, one under the range's last character.
            // A listed line's text starts after the 11 characters of
            // "line NNNN: "; a tab before the token stands as a tab in the
            // caret's line too, so that both widen alike.
            const std::int64_t last = location.end.column - 1;
            const std::int64_t first = token_column > 0 && token_column <= last ? token_column : std::max<std::int64_t>(last, 1);
            std::string indent(11, ' ');
            for (std::int64_t c = 1; c < first; ++c)
                indent += c <= static_cast<std::int64_t>(text.size()) && text[static_cast<std::size_t>(c - 1)] == '\t' ? '\t' : ' ';
            std::cerr << indent << std::string(static_cast<std::string::size_type>(std::max<std::int64_t>(1, last - first + 1)), '^');
            if (!readAgain && token_line_cut && !token_line.empty() && location.begin.filename)
                std::cerr << "\n(line " << n << " as far as "
                          << (standard_input ? *location.begin.filename : "\"" + *location.begin.filename + "\"")
                          << " has given it: the rest of the line has not come yet)";
        }
    }
    std::cerr.setf(adjustment, std::ios::adjustfield);
    std::cout << std::endl;
}

void show_syntax_hint(const std::string& hint)
{
    if (!console_only::error_is_output()) {
        std::fputs("\n", console_only::err());
        std::fflush(console_only::err());
    }
    std::cerr << hint << std::endl;
}

std::string syntax_error_message(bool name_expected)
{
    const ScannedToken& lookahead = scanned_token(0);
    const ScannedToken& before = scanned_token(1);
    const std::string* word = nullptr;
    if (lookahead.reserved_word && name_expected)
        word = &lookahead.text;
    else if (lookahead.assignment && before.reserved_word)
        word = &before.text;
    if (word == nullptr)
        return "syntax error";
    return "syntax error: \"" + *word +
           "\" is a reserved word of the language and cannot name a variable; choose another name "
           "(docs/language.md lists every reserved word)";
}

std::string source_text(const yy::location& location)
{
    if (location.begin.filename == nullptr)
        return {};
    const std::string& file = *location.begin.filename;
    std::string text;
    for (std::int64_t n = location.begin.line; n <= location.end.line; ++n) {
        std::string line = source_line(file, n);
        if (line.empty() && file.rfind("STDIN", 0) == 0)
            return {};
        // Columns count from 1; the end column is just after the range.
        const auto last = n == location.end.line ? static_cast<std::size_t>(std::max<std::int64_t>(0, location.end.column - 1))
                                                  : line.size();
        const auto first = n == location.begin.line ? static_cast<std::size_t>(std::max<std::int64_t>(0, location.begin.column - 1))
                                                     : 0;
        line = line.substr(0, std::min(last, line.size()));
        text += (text.empty() ? "" : " ") + (first < line.size() ? line.substr(first) : std::string());
    }
    return text;
}
