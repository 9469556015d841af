#ifndef VESK_DOMAIN_PATTERNS_NUMBERFILE_H
#define VESK_DOMAIN_PATTERNS_NUMBERFILE_H

#include <cstddef>
#include <string>
#include <vector>

// Reading of the plain-text number files that series and force histories take:
// white-space separated decimal numbers, line structure free.
//
// The whole file must be numbers. A header line, a decimal comma or any other
// text is reported with its file name and line instead of silently ending the
// data, and an empty file is refused, so that a bad file never turns into a
// zero or truncated load. The file is read as a stream, so that one that never
// ends (a device, a pipe) is stopped: at the first byte that is not text, at a
// word too long to be a number, or past the most numbers a file may hold.
namespace number_file {

// The most numbers one file may hold, and the longest word that is read as a
// candidate number.
inline constexpr std::size_t maximumNumbers = 50'000'000;
inline constexpr std::size_t maximumTokenLength = 256;

enum class Status {
    ok,
    cannotOpen,   // the file could not be opened
    notANumber,   // a token is not a finite decimal number
    empty,        // the file holds no number
    notText,      // a byte that no text file holds (a binary file, a device)
    tooMany,      // more than maximumNumbers numbers
};

struct Result {
    Status status = Status::ok;
    std::vector<double> values;
    std::vector<int> lines;  // the line of each value
    int line = 0;            // line of the offending token or byte
    std::string token;       // the offending token (notANumber)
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
// with no values. `lines`, when given, receives the line of each value.
bool readValues(const std::string& fileName, std::vector<double>& values,
                const char* warningPrefix, const char* errorPrefix, std::vector<int>* lines = nullptr);

// Reads a file of (time, value) pairs. An odd count of numbers is refused: the
// last time would have no value; so are times that go back (a later time
// before an earlier one), with the line where that happens: such a series has
// no value at most times.
bool readPairs(const std::string& fileName, std::vector<double>& times, std::vector<double>& values,
               const char* warningPrefix, const char* errorPrefix);

// True when no time is before the one listed ahead of it; otherwise prints,
// prefixed by errorPrefix, the file and the line (lines[i] for times[i]) where
// time goes back, and returns false.
bool timesInOrder(const std::vector<double>& times, const std::vector<int>& lines, const std::string& fileName,
                  const char* errorPrefix);

// Whether a file read as values at equal time steps holds (time, value)
// pairs instead: at least two lines hold numbers, each exactly two, and the
// first number of each is larger than the one of the line before. The file
// is read only as far as it takes to tell (a file of one or of five values a
// line is told at its first line), and only when it is a regular file that
// opens; a word that is not a number or a byte that is not text ends the
// reading with false (the file's own reader reports those). `lines`, when
// given, receives the number of lines of a file of pairs.
bool holdsTimeValuePairs(const std::string& fileName, int* lines = nullptr);

}  // namespace number_file

#endif
