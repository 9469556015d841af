#ifndef VESK_STOCHASTIC_NUMBERLINES_H
#define VESK_STOCHASTIC_NUMBERLINES_H

#include <string>
#include <vector>

// The plain-text inputs of the stochastic commands (coefficient paths, strain
// increment series, random-field statistics): one list of numbers per data
// line. A line whose first or second character is '/' is a comment; a line
// without tokens is skipped, or kept as an empty list with keepEmptyLines (so
// that the rows of a matrix keep their count); every token goes through std::stod, whose invalid-argument or out-of-range
// error ("stod") leaves the caller. False, lines untouched, when the file
// cannot be opened.
bool readNumberLines(const std::string& path, std::vector<std::vector<double>>& lines, bool keepEmptyLines = false);

#endif
