// The report shown when a script or a typed line does not fit the grammar:
// the place and the message, then the source lines of the range, read anew
// from the file, with a caret under the end of the range.
#include <algorithm>
#include <fstream>
#include <iomanip>
#include <iostream>

#include "language/grammar/actions.h"

void show_syntax_error(const yy::location& location, const std::string& message)
{
    std::cerr << " <!!!>  Error at ---> " << location << ": " << message << std::endl << std::endl;

    std::ifstream source;
    if (location.begin.filename)
        source.open(*location.begin.filename);

    const int begin_line = location.begin.line;
    const int end_line = location.end.line;
    int last_listed = 1;
    std::string text;
    for (int n = 1; n <= end_line; ++n) {
        text.clear();
        if (source.is_open() && !std::getline(source, text))
            text.clear();
        if (n < begin_line)
            continue;
        if (n == begin_line) {
            const auto cut = static_cast<std::string::size_type>(location.begin.column < 0 ? 0 : location.begin.column);
            text = cut >= text.size() ? std::string() : text.substr(cut);
        }
        if (!text.empty()) {
            if (last_listed + 1 < n)
                std::cerr << ">skip " << std::setw(3) << n - last_listed - 1 << std::endl;
            std::cerr << "line " << std::setw(4) << n << ": " << text << std::endl;
            last_listed = n;
        }
        if (n == end_line)
            std::cerr << std::string(static_cast<std::string::size_type>(std::max(0, location.end.column + 10)), ' ')
                      << "^";
    }
    std::cout << std::endl;
}
