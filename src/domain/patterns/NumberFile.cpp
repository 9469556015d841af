#include "domain/patterns/NumberFile.h"

#include "numerics/TextFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

namespace number_file {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A byte that no text holds: a control character other than the blanks.
// (Bytes of 128 and above may be text in some encoding; they only fail as
// part of a word that is not a number.)
bool isBinary(char c) { return text_file::isBinaryByte(c); }

Result failure(Status status, int line, std::string token = {})
{
    Result result;
    result.status = status;
    result.line = line;
    result.token = std::move(token);
    return result;
}

// What ended the scan of a text.
enum class ScanEnd { end, stopped, notText, longWord, byteOrderMark };

// Reads a text word by word: word(token, line) for each word, lineEnd() at
// each line end (after the line's words) and at the end of the text; stops
// when either answers false, at a byte that no text holds, or at a word
// longer than maximumTokenLength (which is left in `token`). `line` counts
// the lines from 1; a line ends with LF, CR LF or a lone CR, and a
// byte-order mark at the text's start is passed over. A word that holds a
// mark (one past the start, or a second at the start) ends the scan, the
// mark's column (in bytes, from 1) in `markColumn` when given.
template <class Word, class LineEnd>
ScanEnd scan(std::istream& in, std::string& token, int& line, Word&& word, LineEnd&& lineEnd,
             int* markColumn = nullptr, int* byteColumn = nullptr)
{
    bool marked = false;
    int column = 1;      // of the next byte on its line
    int wordColumn = 1;  // of the word's first byte
    auto endWord = [&]() {
        if (token.empty())
            return true;
        if (const std::size_t at = token.find(text_file::byteOrderMark); at != std::string::npos) {
            marked = true;
            if (markColumn != nullptr)
                *markColumn = wordColumn + static_cast<int>(at);
            return false;
        }
        const bool goOn = word(token, line);
        token.clear();
        return goOn;
    };
    text_file::LineEnds lineEnds;
    bool start = true;
    char buffer[1 << 16];
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize n = in.gcount();
        std::streamsize i = 0;
        if (start && n > 0) {
            start = false;
            const std::string_view mark = text_file::byteOrderMark;
            if (std::string_view(buffer, static_cast<std::size_t>(n)).substr(0, mark.size()) == mark)
                i = static_cast<std::streamsize>(mark.size());
        }
        for (; i < n; ++i) {
            const char c = buffer[i];
            if (isBinary(c)) {
                // The byte is left in `token`, alone, for its message.
                token.assign(1, c);
                if (byteColumn != nullptr)
                    *byteColumn = column;
                return ScanEnd::notText;
            }
            if (isBlank(c)) {
                const bool endsLine = lineEnds.ends(c);
                if (!endWord() || (endsLine && !lineEnd()))
                    return marked ? ScanEnd::byteOrderMark : ScanEnd::stopped;
                if (endsLine) {
                    ++line;
                    column = 1;
                } else if (c != '\n') {  // the LF of a CR LF starts no column
                    ++column;
                }
                continue;
            }
            lineEnds.ends(c);
            if (token.size() == maximumTokenLength)
                return ScanEnd::longWord;
            if (token.empty())
                wordColumn = column;
            token.push_back(c);
            ++column;
        }
    }
    if (!endWord())
        return marked ? ScanEnd::byteOrderMark : ScanEnd::stopped;
    return lineEnd() ? ScanEnd::end : ScanEnd::stopped;
}

}  // namespace

Word parseWord(std::string_view word, double& value)
{
    if (!word.empty() && word.back() == ',')
        word.remove_suffix(1);
    if (word.empty())
        return Word::separator;
    if (word.front() == '+')
        word.remove_prefix(1);
    if (word.empty())
        return Word::notANumber;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(value) ? Word::number
                                                                                            : Word::notANumber;
}

std::string decimalCommaHint(std::string_view word)
{
    if (word.find(',') == std::string_view::npos)
        return {};
    return " (write decimals with a point, not a comma; a comma that separates two values takes a blank after it)";
}

std::string whyNotANumber(std::string_view word)
{
    std::string_view digits = word;
    if (!digits.empty() && digits.back() == ',')
        digits.remove_suffix(1);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range && end == digits.data() + digits.size())
        return " is out of the range of numbers the program holds (a magnitude of at most about 1.8e308, and 0 or "
               "at least about 4.9e-324)";
    return " is not a number" + decimalCommaHint(word) + fortranExponentHint(word);
}

std::string fortranExponentHint(std::string_view word)
{
    const std::size_t d = word.find_first_of("dD");
    if (d == std::string_view::npos || d == 0)
        return {};
    std::string written(word);
    written[d] = 'e';
    double value = 0.0;
    if (parseWord(written, value) != Word::number)
        return {};
    return " (an exponent written with " + std::string(1, word[d]) + ", as Fortran writes it: write it with e, \"" +
           written + "\")";
}

namespace {
thread_local ReadingOnce* readingOnce = nullptr;
}  // namespace

ReadingOnce::ReadingOnce() : outer(readingOnce) { readingOnce = this; }

ReadingOnce::~ReadingOnce() { readingOnce = outer; }

bool opens(const std::string& fileName)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(fileName, error);
    if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status) ||
        std::filesystem::is_socket(status))
        return false;
    return text_file::accessRefusal(fileName).empty();
}

ReadingOnce::FileId ReadingOnce::idOf(const std::string& fileName, bool& known)
{
    struct stat found{};
    known = ::stat(fileName.c_str(), &found) == 0;
    return FileId{static_cast<unsigned long long>(found.st_dev), static_cast<unsigned long long>(found.st_ino)};
}

const Result* ReadingOnce::kept(const std::string& fileName) const
{
    for (const Kept& file : files)
        if (file.name == fileName)
            return &file.result;
    bool known = false;
    const FileId id = idOf(fileName, known);
    if (known)
        for (const Kept& file : files)
            if (file.known && file.id == id)
                return &file.result;
    return nullptr;
}

void ReadingOnce::keep(const std::string& fileName, const Result& result)
{
    bool known = false;
    const FileId id = idOf(fileName, known);
    files.push_back(Kept{fileName, id, known, result});
}

bool ReadingOnce::holds(const std::string& fileName) { return readingOnce != nullptr && readingOnce->kept(fileName); }

namespace {

// The reading of a file itself (see read).
Result readFile(const std::string& fileName)
{
    Result result;
    if (text_file::isFolder(fileName)) {
        result.status = Status::folder;
        return result;
    }
    if (std::string why = text_file::accessRefusal(fileName); !why.empty()) {
        result.status = Status::unreadable;
        result.token = std::move(why);
        return result;
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(fileName, error);
    if (!error && std::filesystem::is_socket(status)) {
        result.status = Status::notAFile;
        result.token = "\"" + fileName + "\" is a socket, not a file";
        return result;
    }
    if (!error && std::filesystem::is_regular_file(status)) {
        std::ifstream in(fileName, std::ios::binary);
        if (!in) {
            result.status = Status::cannotOpen;
            return result;
        }
        // Text saved as UTF-16 or UTF-32 is told by its first bytes, before
        // its NUL bytes are taken for a binary file's.
        char first[16];
        in.read(first, sizeof first);
        if (const std::string encoding =
                text_file::wideEncoding(first, static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
            !encoding.empty()) {
            result.status = Status::wideText;
            result.token = text_file::wideEncodingRefusal(fileName, encoding);
            return result;
        }
        in.clear();
        in.seekg(0);
        return read(in);
    }
    // A FIFO or a device, read as a stream.
    text_file::WaitingInput input(fileName);
    if (!input.isOpen()) {
        result.status = Status::cannotOpen;
        return result;
    }
    std::istream in(&input);
    return read(in);
}

}  // namespace

Result read(const std::string& fileName)
{
    // A file read before in the statement gives what it gave then: by its
    // name (also once it is removed), or by what its name leads to (a link
    // to a FIFO read before does not wait for another writer).
    if (readingOnce != nullptr)
        if (const Result* kept = readingOnce->kept(fileName))
            return *kept;
    Result result = readFile(fileName);
    if (readingOnce != nullptr)
        readingOnce->keep(fileName, result);
    return result;
}

Result read(std::istream& in)
{
    Result result;
    int line = 1;
    std::string token;
    // A word that is not a number, or one number too many, ends the reading
    // with its failure in result; a word that is not a number keeps the
    // numbers before it, where a path read up to its first word ends.
    auto number = [&](const std::string& word, int at) {
        double value = 0.0;
        const Word parsed = parseWord(word, value);
        if (parsed == Word::separator)
            return true;
        if (parsed == Word::notANumber) {
            Result ended = failure(Status::notANumber, at, word);
            ended.values = std::move(result.values);
            ended.lines = std::move(result.lines);
            result = std::move(ended);
            return false;
        }
        if (result.values.size() == maximumNumbers) {
            result = failure(Status::tooMany, at);
            return false;
        }
        result.values.push_back(value);
        result.lines.push_back(at);
        return true;
    };
    int markColumn = 0, byteColumn = 0;
    switch (scan(in, token, line, number, [] { return true; }, &markColumn, &byteColumn)) {
    case ScanEnd::notText: {
        Result binary = failure(Status::notText, line, token);
        binary.column = byteColumn;
        return binary;
    }
    case ScanEnd::longWord:
        return failure(Status::notANumber, line, token + "...");
    case ScanEnd::byteOrderMark: {
        Result marked = failure(Status::byteOrderMark, line);
        marked.column = markColumn;
        return marked;
    }
    case ScanEnd::stopped:
        return result;
    case ScanEnd::end:
        break;
    }
    if (in.bad())
        return failure(Status::readError, line);
    if (result.values.empty())
        result.status = Status::empty;
    return result;
}

std::string describe(const Result& result, const std::string& fileName)
{
    const std::string where = "file \"" + fileName + "\", line " + std::to_string(result.line);
    switch (result.status) {
    case Status::notANumber: {
        const std::string why = whyNotANumber(result.token);
        std::string text = where + ": \"" + result.token + "\"" + why;
        // A word of the first line that is neither a number nor one beyond
        // the range is most often a header.
        if (why == " is not a number" && result.line == 1)
            text += " (the file must hold numbers only, without a header line)";
        return text;
    }
    case Status::empty:
        return "file \"" + fileName + "\" holds no numbers";
    case Status::notText:
        return where + ": a byte that is not text" +
               (result.token.size() == 1 ? " (" + text_file::binaryByteName(result.token[0]) + ")" : std::string()) +
               (result.column > 0 ? " at column " + std::to_string(result.column) : std::string()) +
               "; the file must hold numbers written as text";
    case Status::byteOrderMark:
        return where + (result.column > 0 ? ", column " + std::to_string(result.column) : std::string()) + ": " +
               std::string(text_file::markOnlyAtStart);
    case Status::tooMany:
        return where + ": the file holds more than " + std::to_string(maximumNumbers) +
               " numbers, the most a number file may hold; it is not read further";
    case Status::folder:
        return "\"" + fileName + "\" is a folder, not a file";
    case Status::readError:
        return where + ": a read error stopped the reading there; the file is not taken as ending there";
    case Status::unreadable:
    case Status::notAFile:
    case Status::wideText:
        return result.token;
    default:
        return {};
    }
}

namespace {
thread_local KeptReason* keeping = nullptr;
}  // namespace

KeptReason::KeptReason() : outer(keeping) { keeping = this; }

KeptReason::~KeptReason() { keeping = outer; }

std::string KeptReason::text() const
{
    std::string kept = first.str();
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r'))
        kept.pop_back();
    return kept;
}

std::ostream& sink(const char* prefix, const char* separator)
{
    if (keeping == nullptr)
        return std::cerr << prefix << separator;
    if (!keeping->told) {
        keeping->told = true;
        return keeping->first;
    }
    // Only the first message is kept: the others follow from it.
    static thread_local std::ostringstream rest;
    rest.str({});
    return rest;
}

bool report(const Result& result, const std::string& fileName,
            const char* warningPrefix, const char* errorPrefix)
{
    if (result.status == Status::ok)
        return true;
    if (result.status == Status::cannotOpen)
        sink(warningPrefix) << "could not open file " << fileName << std::endl;
    else
        sink(errorPrefix) << describe(result, fileName) << std::endl;
    return false;
}

bool readValues(const std::string& fileName, std::vector<double>& values,
                const char* warningPrefix, const char* errorPrefix, std::vector<int>* lines)
{
    Result result = read(fileName);
    values.clear();
    if (lines != nullptr)
        lines->clear();
    if (!report(result, fileName, warningPrefix, errorPrefix))
        return false;
    values = std::move(result.values);
    if (lines != nullptr)
        *lines = std::move(result.lines);
    return true;
}

std::vector<LineCount> lineCounts(const std::vector<int>& lines)
{
    std::vector<LineCount> counts;
    for (int line : lines) {
        if (counts.empty() || counts.back().line != line)
            counts.push_back({line, 0});
        ++counts.back().count;
    }
    return counts;
}

bool linesHold(const Result& result, int count, const std::string& fileName, const char* errorPrefix,
               const char* layout)
{
    for (const LineCount& line : lineCounts(result.lines)) {
        if (line.count == count)
            continue;
        sink(errorPrefix, " ") << "file \"" << fileName << "\", line " << line.line << " holds " << line.count
                  << (line.count == 1 ? " number" : " numbers") << ", where " << count << " are read from each line: "
                  << layout << std::endl;
        return false;
    }
    return true;
}

PairsFault pairsFault(const std::vector<double>& values, const std::vector<int>& lines)
{
    const std::vector<LineCount> counts = lineCounts(lines);
    PairsFault fault;
    // A file of one value a line would be read as pairs of its values, the
    // first of each taken for a time.
    if (counts.size() >= 2 &&
        std::all_of(counts.begin(), counts.end(), [](const LineCount& c) { return c.count == 1; })) {
        fault.kind = PairsFault::Kind::oneALine;
        fault.count = static_cast<int>(counts.size());
        return fault;
    }
    if (std::string head = countLineAbovePairs(values, lines); !head.empty()) {
        fault.kind = PairsFault::Kind::countLine;
        fault.countLine = std::move(head);
        return fault;
    }
    // A row of (time, ax, ay) would be read as pairs of the wrong numbers:
    // told at its first line, whether the rows make an odd count or not. A
    // lone number on the last line is a time whose value is missing.
    for (std::size_t k = 0; k < counts.size(); ++k) {
        if (counts[k].count % 2 == 0)
            continue;
        fault.line = counts[k].line;
        fault.count = counts[k].count;
        fault.kind = k + 1 == counts.size() && counts[k].count == 1 ? PairsFault::Kind::timeWithoutValue
                                                                     : PairsFault::Kind::oddLine;
        return fault;
    }
    return fault;
}

std::string countLineAbovePairs(const std::vector<double>& values, const std::vector<int>& lines)
{
    const std::vector<LineCount> counts = lineCounts(lines);
    const std::size_t n = values.size();
    if (n % 2 == 0 || counts.size() < 2 || counts[0].count != 1 ||
        !std::all_of(counts.begin() + 1, counts.end(), [](const LineCount& c) { return c.count % 2 == 0; }))
        return {};
    const double head = values[0];
    const std::size_t pairs = (n - 1) / 2, below = counts.size() - 1;
    std::ostringstream s;
    s << "line " << counts[0].line << " holds one number, " << head
      << (head == static_cast<double>(pairs)   ? " (the count of the pairs below it)"
          : head == static_cast<double>(below) ? " (the count of the lines below it)"
          : head == static_cast<double>(n - 1) ? " (the count of the numbers below it)"
                                               : "")
      << ", above " << pairs << " (time, value) pairs: a line of its own (a count line), which (time, value) pairs "
         "do not take; delete it";
    return s.str();
}

bool readPairs(const std::string& fileName, std::vector<double>& times, std::vector<double>& values,
               const char* warningPrefix, const char* errorPrefix)
{
    times.clear();
    values.clear();
    Result result = read(fileName);
    if (!report(result, fileName, warningPrefix, errorPrefix))
        return false;
    const std::size_t n = result.values.size();
    switch (const PairsFault fault = pairsFault(result.values, result.lines); fault.kind) {
    case PairsFault::Kind::none:
        break;
    case PairsFault::Kind::oneALine:
        sink(errorPrefix) << "file \"" << fileName << "\" holds one number a line (" << fault.count
                  << " lines): values without their times, where (time, value) pairs are read, a time and its "
                     "value on each line (the forms with a time_step read values at equal steps)"
                  << std::endl;
        return false;
    case PairsFault::Kind::countLine:
        sink(errorPrefix) << "file \"" << fileName << "\", " << fault.countLine << std::endl;
        return false;
    case PairsFault::Kind::oddLine:
        sink(errorPrefix) << "file \"" << fileName << "\", line " << fault.line << " holds " << fault.count
                  << (fault.count == 1 ? " number" : " numbers")
                  << ", an odd count, where (time, value) pairs are read, a time and its value on each line (or "
                     "several pairs)"
                  << std::endl;
        return false;
    case PairsFault::Kind::timeWithoutValue:
        sink(errorPrefix) << "file \"" << fileName << "\" holds " << n
                  << " numbers, an odd count: the time of line " << fault.line
                  << " has no value, and every time needs its value" << std::endl;
        return false;
    }
    std::vector<int> timeLines;
    times.reserve(n / 2);
    values.reserve(n / 2);
    timeLines.reserve(n / 2);
    for (std::size_t i = 0; i < n; i += 2) {
        times.push_back(result.values[i]);
        timeLines.push_back(result.lines[i]);
        values.push_back(result.values[i + 1]);
    }
    if (!timesInOrder(times, timeLines, fileName, errorPrefix)) {
        times.clear();
        values.clear();
        return false;
    }
    return true;
}

bool timesInOrder(const std::vector<double>& times, const std::vector<int>& lines, const std::string& fileName,
                  const char* errorPrefix)
{
    auto lineOf = [&](std::size_t i) { return i < lines.size() ? lines[i] : 0; };
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i] < times[i - 1]) {
            sink(errorPrefix) << "file \"" << fileName << "\", line " << lineOf(i) << ": the time "
                      << times[i] << " is before the time " << times[i - 1]
                      << " listed ahead of it; times must not go back" << std::endl;
            return false;
        }
        // Two equal times are a jump: the value before it and the value
        // after. A third at the same time would be a value at no time.
        if (i >= 2 && times[i] == times[i - 1] && times[i - 1] == times[i - 2]) {
            sink(errorPrefix) << "file \"" << fileName << "\", line " << lineOf(i) << ": the time "
                      << times[i] << " is the time of the two pairs before it as well (lines " << lineOf(i - 2)
                      << " and " << lineOf(i - 1)
                      << "); times must increase from pair to pair (two equal times make a jump, the value before "
                         "it and the value after)"
                      << std::endl;
            return false;
        }
    }
    return true;
}

namespace {

// The lines of a file's numbers, each as the index of its first number and
// its count, in the order of the file.
struct NumberLine {
    std::size_t first;
    int count;
};
std::vector<NumberLine> numberLines(const Result& read)
{
    std::vector<NumberLine> lines;
    for (std::size_t i = 0; i < read.values.size(); ++i) {
        if (lines.empty() || read.lines[i] != read.lines[i - 1])
            lines.push_back({i, 0});
        ++lines.back().count;
    }
    return lines;
}

// The reading of `fileName` that the checks below look at: a regular file,
// or one the statement read before (a FIFO's reading is not taken from its
// reader); none for another.
std::optional<Result> checkedReading(const std::string& fileName)
{
    std::error_code error;
    if (!ReadingOnce::holds(fileName) && !std::filesystem::is_regular_file(fileName, error))
        return std::nullopt;
    return read(fileName);
}

}  // namespace

bool holdsTimeColumn(const Result& read, TimeColumns* found)
{
    if (read.status != Status::ok)
        return false;
    int rows = 0, columns = 0, headLine = 0;
    double previous = 0.0, firstStep = 0.0, lastValue = 0.0, head = 0.0;
    bool equalSteps = true, risingThroughout = true, anyValue = false;
    // Every line the same count of two numbers or more, the first of each
    // past the first of the line before.
    for (const NumberLine& on : numberLines(read)) {
        const double first = read.values[on.first];
        // A first line of one number, above what may be columns.
        if (on.count == 1 && rows == 0 && headLine == 0) {
            headLine = read.lines[on.first];
            head = first;
            continue;
        }
        for (std::size_t i = on.first; i < on.first + static_cast<std::size_t>(on.count); ++i) {
            if (anyValue && read.values[i] < lastValue)
                risingThroughout = false;
            lastValue = read.values[i];
            anyValue = true;
        }
        if (on.count < 2 || (rows > 0 && (on.count != columns || !(first > previous))))
            return false;
        if (rows == 1)
            firstStep = first - previous;
        else if (rows > 1) {
            const double step = first - previous;
            if (std::fabs(step - firstStep) > 1e-3 * std::fabs(firstStep) + 1e-9 * std::fabs(first))
                equalSteps = false;
        }
        columns = on.count;
        previous = first;
        ++rows;
    }
    if (rows < 2)
        return false;
    // Two a line: (time, value) pairs. Three or more: a first column that
    // grows by equal steps over three lines or more, beside values that do
    // not grow throughout (a record written several values a line whose
    // first column happens to grow is a rising record).
    if (columns > 2 && (rows < 3 || !equalSteps || risingThroughout))
        return false;
    if (found != nullptr)
        *found = TimeColumns{rows, columns, headLine, head};
    return true;
}

bool holdsTimeColumn(const std::string& fileName, TimeColumns* found)
{
    const std::optional<Result> reading = checkedReading(fileName);
    return reading && holdsTimeColumn(*reading, found);
}

std::string headLineNote(const TimeColumns& found)
{
    if (found.headLine == 0)
        return {};
    std::ostringstream s;
    s << " below line " << found.headLine << " (which holds " << found.head << " alone";
    if (found.head == found.lines)
        s << ", the count of those lines";
    else if (found.head == static_cast<double>(found.lines) * found.columns)
        s << ", the count of their numbers";
    s << ")";
    return s.str();
}

bool countLineAboveValues(const Result& read, int& line, long long& count)
{
    if (read.status != Status::ok || read.values.empty())
        return false;
    // The first line of numbers: one whole number of 3 or more, or no count
    // line (see the header for why not 1 or 2).
    const double head = read.values.front();
    const bool alone = read.values.size() == 1 || read.lines[1] != read.lines[0];
    if (!alone || !(head >= 3.0) || head != std::floor(head) || head > 1e15)
        return false;
    const long long below = static_cast<long long>(read.values.size()) - 1;
    if (static_cast<double>(below) != head)
        return false;
    line = read.lines.front();
    count = below;
    return true;
}

bool countLineAboveValues(const std::string& fileName, int& line, long long& count)
{
    const std::optional<Result> reading = checkedReading(fileName);
    return reading && countLineAboveValues(*reading, line, count);
}

bool sameCountEveryLine(const Result& read, TimeColumns& found)
{
    if (read.status != Status::ok)
        return false;
    const std::vector<NumberLine> lines = numberLines(read);
    if (lines.size() < 2)
        return false;
    for (const NumberLine& on : lines)
        if (on.count != lines.front().count)
            return false;
    found = TimeColumns{static_cast<int>(lines.size()), lines.front().count};
    return true;
}

bool sameCountEveryLine(const std::string& fileName, TimeColumns& found)
{
    const std::optional<Result> reading = checkedReading(fileName);
    return reading && sameCountEveryLine(*reading, found);
}

}  // namespace number_file
