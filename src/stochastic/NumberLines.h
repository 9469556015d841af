#ifndef VESK_STOCHASTIC_NUMBERLINES_H
#define VESK_STOCHASTIC_NUMBERLINES_H

#include <string>
#include <vector>

#include "numerics/TextFile.h"

// The plain-text inputs of the stochastic commands (coefficient paths, strain
// increment series, random-field statistics): one list of numbers per data
// line, separated by blanks (or a comma and a blank). A line whose first or
// second character is '/' is a comment; a line without tokens is skipped, or
// kept as an empty list with keepEmptyLines (so that the rows of a matrix keep
// their count). A word that is not a finite number (a header, a decimal
// comma, "nan") is named with its file and line, and a file that holds no
// number at all (comments or blank lines alone), a folder and a file whose
// reading fails part way are named too: in `problem`, the function
// returning false, when given; otherwise thrown as a std::runtime_error, which
// ends the statement with that text. False, lines untouched and `problem`
// empty, when the file cannot be opened. `lineNumbers`, when given, receives
// the line (from 1) of each list. A word that begins with '/' after the
// line's second character (an indented comment, or one after the numbers)
// is told as such: a comment starts at the line's first or second
// character.
bool readNumberLines(const std::string& path, std::vector<std::vector<double>>& lines, bool keepEmptyLines = false,
                     std::string* problem = nullptr, std::vector<text_file::LineNumber>* lineNumbers = nullptr);

// The same for a file of dimension numbers: every data line starts with
// `perLine` whole numbers (what a line holds is said by `holds`, "one
// dimension number"), words after them are a note, a comment or blank line
// is skipped. A word that is no whole number ("1.5", "12abc", "x") in their
// place, a line of fewer numbers or, with refuseNumberMore, one of a number
// more ("1 4 9", where a line holds two: no note, a number dropped unread)
// is named with its
// line, file and text in `problem` ("line 2 of dims.txt (\"x\"): ..."), the
// function returning false; so are a folder and a file whose reading fails
// part way. False, `problem` empty, when the file cannot be opened. A file
// of no data lines gives no lines.
struct WholeNumberLine {
    text_file::LineNumber line = 0;     // its line in the file, from 1
    std::string text;  // the line as written
    std::vector<int> numbers;
    // "line 4 of dims.txt (\"9 1\")"
    std::string where(const std::string& path) const;
};
bool readWholeNumberLines(const std::string& path, std::size_t perLine, const std::string& holds,
                          std::vector<WholeNumberLine>& lines, std::string& problem, bool refuseNumberMore = false);

#endif
