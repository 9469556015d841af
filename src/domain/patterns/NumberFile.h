#ifndef VESK_DOMAIN_PATTERNS_NUMBERFILE_H
#define VESK_DOMAIN_PATTERNS_NUMBERFILE_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numerics/TextFile.h"

// Reading of the plain-text number files that series and force histories take:
// decimal numbers separated by white space, or by a comma with a blank after
// it ("0.01, 0.5"). The reader keeps the line of every number; the readers of
// a layout (pairs, groups of six) check each line against it.
//
// The whole file must be numbers. A header line, a decimal comma or any other
// text is reported with its file name and line instead of silently ending the
// data, and an empty file is refused, so that a bad file never turns into a
// zero or truncated load. The file is read as a stream, so that one that never
// ends (a device, a pipe) is stopped: at the first byte that is not text, at a
// word too long to be a number, or past the most numbers a file may hold.
namespace number_file {

// A line's number, or a count of lines: 64 bits (a stream of more than 2^31
// lines is told at its own lines).
using LineNumber = text_file::LineNumber;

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
    folder,       // the name is a folder's, which opens as a stream and reads as nothing
    readError,    // the reading failed part way (the values before it would pass for the whole file)
    unreadable,   // the user may not read it, or may not enter its folder (token: why)
    notAFile,     // a socket, which holds no text to read (token: why)
    wideText,     // text saved as UTF-16 or UTF-32 (token: why)
    byteOrderMark,  // a byte-order mark past the file's start (or a second one there)
};

// The line of each number of a file, kept in about a byte a number (a
// record of millions of values keeps its lines beside its values without
// doubling what it takes): the step from one number's line to the next's
// (0 on the same line, 1 on the next), the line of every 64th number for a
// look-up by index, and the rare steps beyond a byte aside. Walked in
// order, each line costs nothing; looked up by index, a few dozen steps.
class Lines {
public:
    Lines() = default;
    Lines(std::initializer_list<LineNumber> lines);

    void push_back(LineNumber line);
    void reserve(std::size_t n);
    void clear();
    std::size_t size() const { return steps.size(); }
    bool empty() const { return steps.empty(); }
    LineNumber operator[](std::size_t i) const;
    LineNumber front() const { return first; }
    LineNumber back() const { return last; }
    std::vector<LineNumber> toVector() const;
    bool operator==(const Lines& other) const { return toVector() == other.toVector(); }

    // The lines in order.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LineNumber;
        using difference_type = std::ptrdiff_t;
        using pointer = const LineNumber*;
        using reference = LineNumber;
        Iterator() = default;
        LineNumber operator*() const { return line; }
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return at == other.at; }
        std::size_t index() const { return at; }

    private:
        friend class Lines;
        const Lines* of = nullptr;
        std::size_t at = 0;
        std::size_t far = 0;  // the next entry of farSteps
        LineNumber line = 0;
    };
    Iterator begin() const;
    Iterator end() const;

private:
    static constexpr std::size_t markEvery = 64;
    static constexpr std::uint8_t farStep = 255;  // the step is in farSteps
    std::vector<std::uint8_t> steps;  // steps[i]: line i less line i - 1 (steps[0] is 0)
    std::vector<std::pair<std::size_t, LineNumber>> farSteps;  // (i, step) of steps outside 0 to 254, by i
    std::vector<LineNumber> marks;  // the line of number k markEvery
    LineNumber first = 0, last = 0;
};

struct Result {
    Status status = Status::ok;
    // The numbers read: all of them where the file is read (ok), those
    // before the word where a word that is no number ends it (notANumber).
    std::vector<double> values;
    Lines lines;  // the line of each value
    LineNumber line = 0;     // line of the offending token or byte
    LineNumber column = 0;   // column (bytes, from 1) of a byte-order mark past the start
    std::string token;       // the offending token (notANumber)
};

// One word of a number file. A comma at its end separates it from the next
// value ("0.01, 0.5" and "0.01 , 0.5"), and a lone comma is no word
// (separator); a comma inside a word stays part of it (a decimal comma,
// which is refused). The rest is a number (in `value`) when it parses
// completely as a finite double, a '+' before it allowed.
enum class Word { number, separator, notANumber };
Word parseWord(std::string_view word, double& value);

// What to add to the report of a word that is not a number, where its
// commas or semicolons tell what it is: a decimal written with a comma
// ("0,5", "1,5e-3": " (write decimals with a point, ...)", and where digits
// alone follow the comma, that a comma separating two values takes a blank
// after it), numbers joined by commas without a blank or by semicolons, as a
// spreadsheet saves them ("150,1800,0,5", "150;1800;0,5;5": to separate them
// with blanks, and the decimals' point where a part has a decimal comma).
// Empty for any other word (a header "Vs,rho", a word without either).
std::string decimalCommaHint(std::string_view word);

// Why a word that parseWord refused is no number: " is not a number" with
// the decimal comma's hint or the Fortran exponent's, or, for a number
// written beyond the range of doubles ("1e400", "1e-400"), that it is out of
// that range.
std::string whyNotANumber(std::string_view word);

// What to add to the report of a word that is a number with its exponent
// written with d or D, as Fortran writes it ("1.5d-3"): " (an exponent
// written with d, ...: write it with e, \"1.5e-3\")"; empty for another word.
std::string fortranExponentHint(std::string_view word);

// What to add to the report of a word that holds the minus sign U+2212
// ("\xE2\x88\x920.5", pasted from a document) where a number's '-' stands:
// " (its minus is the sign U+2212 ...: write it with '-')"; empty for
// another word.
std::string minusSignHint(std::string_view word);

// A reading of a file, shared by whoever looks at it (never null).
using Reading = std::shared_ptr<const Result>;

// A FIFO (a pipe a user's program writes) or a device is read as a stream:
// opened without waiting for a writer, its reads waiting for input as the
// prompt does, so that a stop request ends the run there. While a
// ReadingOnce lives on the thread, every file is read once only: a second
// read of it, by its name or by any other (a link to it), gives the reading
// the first made, not a copy of it. So a statement's checks and the series
// it makes take one reading: a FIFO whose writer ended would wait for ever
// for another, and a file removed or written again between two openings
// would be refused as not there, or give its checks one text and its series
// another.
Reading read(const std::string& fileName);
// The same for a text read from a stream (a file whose comments a caller
// took out first); its first line is `firstLine` (a part of a longer text).
Result read(std::istream& in, LineNumber firstLine = 1);

// The scope of one statement's readings of its files (see read).
class ReadingOnce {
public:
    ReadingOnce();
    ~ReadingOnce();
    ReadingOnce(const ReadingOnce&) = delete;
    ReadingOnce& operator=(const ReadingOnce&) = delete;

    // Whether the ReadingOnce that lives on the thread holds `fileName`.
    static bool holds(const std::string& fileName);
    // Whether a ReadingOnce lives on the thread: a FIFO read now is kept
    // for what reads it after.
    static bool active();
    // Whether two names give one reading kept here (a name and a link to
    // the file, or the same name twice).
    bool same(const std::string& a, const std::string& b) const;
    // Lets go of the reading `fileName` gives, under every name that gives
    // it, once what the statement makes of it is made (a series holds its
    // values): a record of millions of values is not held twice for the
    // rest of the statement. A later read reads the file again.
    void release(const std::string& fileName);

private:
    friend Reading read(const std::string& fileName);
    // A file read, told by its device and inode, links followed.
    struct FileId {
        unsigned long long device;
        unsigned long long inode;
        bool operator==(const FileId&) const = default;
    };
    static FileId idOf(const std::string& fileName, bool& known);
    // What reading `fileName` gave, by its name or its FileId; null where
    // it was not read.
    const Reading* kept(const std::string& fileName) const;
    void keep(const std::string& fileName, const Reading& reading);
    struct Kept {
        std::string name;
        FileId id;
        bool known;  // whether the name led to a file when it was read
        Reading reading;
    };
    ReadingOnce* outer;
    std::vector<Kept> files;
};

// Whether the reader above can open `fileName` (its open waits for no
// writer): false where it is not there, is a folder, or the user may not
// read it.
bool opens(const std::string& fileName);

// One line, without line end, that says what is wrong with the file; empty for ok.
// cannotOpen is not described here: callers keep their own open warning.
// `comments`, where the file's reader took its comments out before the
// reading, says which it takes ("after // (to the end of its line) or between /* and */"): a
// word that would begin another kind of comment, or a header, is then told
// with them; without it the file holds numbers alone.
std::string describe(const Result& result, const std::string& fileName, const char* comments = nullptr);

// While one lives (on its thread), the readers below keep the first message
// they would print (its text without its prefix), in place of printing it,
// for a statement that tells it in its own one line.
class KeptReason {
public:
    KeptReason();
    ~KeptReason();
    KeptReason(const KeptReason&) = delete;
    KeptReason& operator=(const KeptReason&) = delete;
    // The first message kept, without its line end; empty when none.
    std::string text() const;

private:
    friend std::ostream& sink(const char* prefix, const char* separator);
    KeptReason* outer;
    std::ostringstream first;
    bool told = false;
};

// What `make` returns, made while a KeptReason lives; `reason` takes the
// message it kept (empty when none).
template <class Make>
auto keepingReason(Make make, std::string& reason) {
    const KeptReason kept;
    auto made = make();
    reason = kept.text();
    return made;
}

// Where a reader's message goes: the error stream, after "<prefix> - " (or
// the separator given), or the KeptReason that lives.
std::ostream& sink(const char* prefix, const char* separator = " - ");

// Prints the open warning "<warningPrefix> - could not open file <name>" or the
// description of the other errors, prefixed by errorPrefix, on the error stream.
// Returns true when the file was read.
bool report(const Result& result, const std::string& fileName,
            const char* warningPrefix, const char* errorPrefix);

// Reads a file of values; on failure prints as report() does and returns
// null.
Reading readReported(const std::string& fileName, const char* warningPrefix, const char* errorPrefix);

// Reads a file of values; on failure prints as report() does and returns false
// with no values. `lines`, when given, receives the line of each value.
bool readValues(const std::string& fileName, std::vector<double>& values,
                const char* warningPrefix, const char* errorPrefix, Lines* lines = nullptr);

// The count of numbers on each line that holds numbers, in the order of the
// lines, from the line of each number (Result::lines), and the index of its
// first number.
struct LineCount {
    LineNumber line;
    int count;
    std::size_t first = 0;
};
std::vector<LineCount> lineCounts(const Lines& lines);

// Calls each(LineCount) for every line that holds numbers, in order, until
// it answers false; nothing is kept, so that a file of millions of lines is
// walked in the room of one.
template <class Each>
void forEachLine(const Lines& lines, Each&& each)
{
    LineCount current{0, 0, 0};
    for (Lines::Iterator at = lines.begin(), end = lines.end(); at != end; ++at) {
        if (current.count > 0 && *at == current.line) {
            ++current.count;
            continue;
        }
        if (current.count > 0 && !each(current))
            return;
        current = LineCount{*at, 1, at.index()};
    }
    if (current.count > 0)
        each(current);
}

// True when every line of the file that holds numbers holds `count` of them;
// otherwise prints, after errorPrefix ("Error: (statement)") and a blank,
// the file, the first line that
// does not, how many it holds, and `layout` (what a line holds), and returns
// false.
bool linesHold(const Result& result, int count, const std::string& fileName, const char* errorPrefix,
               const char* layout);

// Reads a file of (time, value) pairs, a time and its value on each line (or
// several pairs a line). Refused, with the file and the line: what
// pairsFault finds (a file of one number a line, values without their times
// that would be read as pairs of values; a line of an odd count, as a row
// of (time, ax, ay) that would be read as pairs of the wrong numbers), times
// that go back and a time that three pairs in a row give (timesInOrder).
bool readPairs(const std::string& fileName, std::vector<double>& times, std::vector<double>& values,
               const char* warningPrefix, const char* errorPrefix);

// For a file of an odd count of numbers whose first line holds one number
// and every other line an even count: "line L holds one number, V (the count
// of the pairs below it), above P (time, value) pairs: ...; delete it", the
// line a count line or a header that no pair holds. Empty for any other
// file. `values` and `lines` as Result holds them.
std::string countLineAbovePairs(const std::vector<double>& values, const Lines& lines);

// What keeps the numbers of a file (`values` and `lines` as Result holds
// them) from being read as (time, value) pairs, a time and its value on
// each line or several pairs a line, looked for in this order: one number a
// line over two lines or more (values without their times), a count line
// above pairs (countLineAbovePairs), a line of an odd count (a row of
// (time, ax, ay)), told at the first such line whatever the count of the
// lines below it, and, where that line is the last and holds one number, a
// time without its value at the file's end.
struct PairsFault {
    enum class Kind { none, oneALine, countLine, oddLine, timeWithoutValue };
    Kind kind = Kind::none;
    LineNumber line = 0;    // oddLine, timeWithoutValue: its line
    LineNumber count = 0;   // oddLine: the numbers on it; oneALine: the lines
    std::string countLine;  // countLine: what countLineAbovePairs says
};
PairsFault pairsFault(const std::vector<double>& values, const Lines& lines);

// True when no time is before the one listed ahead of it and no three in a
// row are equal (two equal times are a jump: the value before it and the
// value after); otherwise prints, prefixed by errorPrefix, the file and the
// line (lines[i] for times[i]) where that happens, and returns false.
bool timesInOrder(const std::vector<double>& times, const Lines& lines, const std::string& fileName,
                  const char* errorPrefix);

// Whether a file read as values at equal time steps holds a column of times
// beside its values: at least two lines hold numbers, each the same count of
// two or more, and the first number of each is larger than the one of the
// line before. Two a line are (time, value) pairs; three or more a line
// (time, ax, ay, ...) count only over three lines or more whose first
// numbers grow by equal steps while the values do not grow throughout (a
// rising record written several values a line is values). The file is read
// (read(fileName), which a ReadingOnce keeps for the statement's series)
// while a ReadingOnce lives, and else only when it is a regular file (a FIFO
// read here would give the series nothing); a word that is not a number or a byte that is not text gives
// false (the file's own reader reports those). `found`, when given, receives the count
// of lines and of numbers a line. A first line of one number above the
// columns (a count line, or a record format's header) does not hide them: it
// is passed over, and `found` receives its line and its number.
struct TimeColumns {
    LineNumber lines = 0;
    int columns = 0;
    LineNumber headLine = 0;  // the line of one number above the columns; 0: none
    double head = 0.0;
};
bool holdsTimeColumn(const std::string& fileName, TimeColumns* found = nullptr);
// The same for a file read (read(fileName)): false where it did not read.
bool holdsTimeColumn(const Result& read, TimeColumns* found = nullptr);
// For the messages of a time column found under a line of one number: " below
// line L, which holds V alone (the count of those lines)" (or of their
// numbers, where V counts them); empty where there is no such line.
std::string headLineNote(const TimeColumns& found);

// Whether the first line of the file that holds numbers holds one whole
// number n of 3 or more and the lines below it n numbers in all: a count
// line, which a reader of values takes for the first value. Below 3 a short
// record of values starts with such a number by chance too often (the
// increments 1 and 1, or 2, 0.5 and 0.3, are records of their own) for the
// warning to be true. `line` receives
// that line and `count` n. False for a file that is not read (as
// holdsTimeColumn reads it), or that holds a word that is not a number or a
// byte that is not text.
bool countLineAboveValues(const std::string& fileName, LineNumber& line, long long& count);
bool countLineAboveValues(const Result& read, LineNumber& line, long long& count);

// Whether every line of the file that holds numbers holds the same count of
// them, over two lines or more; `found` receives the count of those lines
// and of numbers a line. False for a file that is not read (as
// holdsTimeColumn reads it), or that holds a word that is not a number or a
// byte that is not text (the file's own reader reports those).
bool sameCountEveryLine(const std::string& fileName, TimeColumns& found);
bool sameCountEveryLine(const Result& read, TimeColumns& found);

}  // namespace number_file

#endif
