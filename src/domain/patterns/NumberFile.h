#ifndef VESK_DOMAIN_PATTERNS_NUMBERFILE_H
#define VESK_DOMAIN_PATTERNS_NUMBERFILE_H

#include <string>
#include <vector>

// Reading of the plain-text number files that series and force histories take:
// white-space separated decimal numbers, line structure free.
//
// The whole file must be numbers. A header line, a decimal comma or any other
// text is reported with its file name and line instead of silently ending the
// data, and an empty file is refused, so that a bad file never turns into a
// zero or truncated load.
namespace number_file {

enum class Status {
    ok,
    cannotOpen,   // the file could not be opened
    notANumber,   // a token is not a finite decimal number
    empty,        // the file holds no number
};

struct Result {
    Status status = Status::ok;
    std::vector<double> values;
    int line = 0;           // line of the offending token (notANumber)
    std::string token;      // the offending token (notANumber)
};

Result read(const std::string& fileName);

// One line, without line end, that says what is wrong with the file; empty for ok.
// cannotOpen is not described here: callers keep their own open warning.
std::string describe(const Result& result, const std::string& fileName);

// Prints the open warning "<warningPrefix> - could not open file <name>" or the
// description of the other errors, prefixed by errorPrefix, on the error stream.
// Returns true when the file was read.
bool report(const Result& result, const std::string& fileName,
            const char* warningPrefix, const char* errorPrefix);

// Reads a file of values; on failure prints as report() does and returns false
// with no values.
bool readValues(const std::string& fileName, std::vector<double>& values,
                const char* warningPrefix, const char* errorPrefix);

// Reads a file of (time, value) pairs. An odd count of numbers is refused: the
// last time would have no value.
bool readPairs(const std::string& fileName, std::vector<double>& times, std::vector<double>& values,
               const char* warningPrefix, const char* errorPrefix);

}  // namespace number_file

#endif
