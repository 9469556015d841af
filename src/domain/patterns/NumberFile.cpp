#include "domain/patterns/NumberFile.h"

#include "numerics/TextFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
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

Result failure(Status status, LineNumber line, std::string token = {})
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
ScanEnd scan(std::istream& in, std::string& token, LineNumber& line, Word&& word, LineEnd&& lineEnd,
             LineNumber* markColumn = nullptr, LineNumber* byteColumn = nullptr)
{
    bool marked = false;
    LineNumber column = 1;      // of the next byte on its line
    LineNumber wordColumn = 1;  // of the word's first byte
    auto endWord = [&]() {
        if (token.empty())
            return true;
        if (const std::size_t at = token.find(text_file::byteOrderMark); at != std::string::npos) {
            marked = true;
            if (markColumn != nullptr)
                *markColumn = wordColumn + static_cast<LineNumber>(at);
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

namespace {

// Whether `text` is digits alone, a sign before them allowed.
bool wholeDigits(std::string_view text)
{
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `text` reads as a decimal written with a comma: a whole part, one
// comma and digits, an exponent after them allowed ("0,5", "-1,25e-3").
bool decimalWithAComma(std::string_view text)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos || !wholeDigits(text.substr(0, comma)))
        return false;
    std::string written(text);
    written[comma] = '.';
    double value = 0.0;
    const std::string_view fraction = text.substr(comma + 1);
    return !fraction.empty() && fraction.front() >= '0' && fraction.front() <= '9' &&
           parseWord(written, value) == Word::number;
}

// The parts of `text` between the separators `by`.
std::vector<std::string_view> partsOf(std::string_view text, char by)
{
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(by, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + 1;
    }
}

bool plainNumber(std::string_view text)
{
    double value = 0.0;
    return !text.empty() && text.back() != ',' && parseWord(text, value) == Word::number;
}

}  // namespace

std::string decimalCommaHint(std::string_view word)
{
    // A comma at the word's end separates it from the next word.
    if (!word.empty() && word.back() == ',')
        word.remove_suffix(1);
    if (word.find(';') != std::string_view::npos) {
        // Values a spreadsheet saved with semicolons between them, their
        // decimals perhaps written with commas.
        bool numbers = true, commas = false;
        for (const std::string_view part : partsOf(word, ';')) {
            const bool comma = decimalWithAComma(part);
            commas = commas || comma;
            numbers = numbers && (comma || plainNumber(part));
        }
        if (!numbers)
            return {};
        return std::string(" (values joined by semicolons, as a spreadsheet saves them: separate the values with "
                           "blanks") +
               (commas ? " and write their decimals with a point, not a comma)" : ")");
    }
    if (word.find(',') == std::string_view::npos)
        return {};
    // A decimal written with a comma; where digits alone follow the comma
    // ("0,5", "150,1800") it may as well be a separator that lacks its
    // blank, which the text does not tell.
    if (decimalWithAComma(word))
        return wholeDigits(word.substr(word.find(',') + 1))
                   ? " (write decimals with a point, not a comma; a comma that separates two values takes a blank "
                     "after it)"
                   : " (write decimals with a point, not a comma)";
    const std::vector<std::string_view> parts = partsOf(word, ',');
    if (std::all_of(parts.begin(), parts.end(), plainNumber))
        return " (values joined by commas without a blank, as a spreadsheet saves them: a comma that separates two "
               "values takes a blank after it, or separate them with blanks alone)";
    // A word of letters and commas (a header of a spreadsheet's columns):
    // no decimal.
    return {};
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
    return " is not a number" + decimalCommaHint(word) + fortranExponentHint(word) + minusSignHint(word);
}

std::string minusSignHint(std::string_view word)
{
    const std::string_view minusSign = "\xE2\x88\x92";
    if (word.find(minusSign) == std::string_view::npos)
        return {};
    return " (its minus is the sign U+2212 of a word processor, not the '-' a number is written with: write it "
           "with '-')";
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

Lines::Lines(std::initializer_list<LineNumber> lines)
{
    for (const LineNumber line : lines)
        push_back(line);
}

void Lines::push_back(LineNumber line)
{
    const std::size_t i = steps.size();
    if (i % markEvery == 0)
        marks.push_back(line);
    if (i == 0) {
        first = line;
        steps.push_back(0);
    } else {
        const LineNumber step = line - last;
        if (step >= 0 && step < farStep) {
            steps.push_back(static_cast<std::uint8_t>(step));
        } else {
            steps.push_back(farStep);
            farSteps.emplace_back(i, step);
        }
    }
    last = line;
}

void Lines::reserve(std::size_t n)
{
    steps.reserve(n);
    marks.reserve(n / markEvery + 1);
}

void Lines::clear()
{
    steps.clear();
    farSteps.clear();
    marks.clear();
    first = last = 0;
}

LineNumber Lines::operator[](std::size_t i) const
{
    const std::size_t mark = i / markEvery * markEvery;
    LineNumber line = marks[i / markEvery];
    auto far = std::lower_bound(farSteps.begin(), farSteps.end(), std::make_pair(mark + 1, LineNumber{0}),
                                [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t j = mark + 1; j <= i; ++j)
        line += steps[j] == farStep ? (far++)->second : steps[j];
    return line;
}

std::vector<LineNumber> Lines::toVector() const
{
    return std::vector<LineNumber>(begin(), end());
}

Lines::Iterator Lines::begin() const
{
    Iterator at;
    at.of = this;
    at.line = first;
    return at;
}

Lines::Iterator Lines::end() const
{
    Iterator at;
    at.of = this;
    at.at = steps.size();
    return at;
}

Lines::Iterator& Lines::Iterator::operator++()
{
    ++at;
    if (at < of->steps.size())
        line += of->steps[at] == farStep ? of->farSteps[far++].second : of->steps[at];
    return *this;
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

const Reading* ReadingOnce::kept(const std::string& fileName) const
{
    for (const Kept& file : files)
        if (file.name == fileName)
            return &file.reading;
    bool known = false;
    const FileId id = idOf(fileName, known);
    if (known)
        for (const Kept& file : files)
            if (file.known && file.id == id)
                return &file.reading;
    return nullptr;
}

void ReadingOnce::keep(const std::string& fileName, const Reading& reading)
{
    bool known = false;
    const FileId id = idOf(fileName, known);
    files.push_back(Kept{fileName, id, known, reading});
}

bool ReadingOnce::holds(const std::string& fileName) { return readingOnce != nullptr && readingOnce->kept(fileName); }

bool ReadingOnce::active() { return readingOnce != nullptr; }

bool ReadingOnce::same(const std::string& a, const std::string& b) const
{
    const Reading* first = kept(a);
    const Reading* second = kept(b);
    return first != nullptr && second != nullptr && *first == *second;
}

void ReadingOnce::release(const std::string& fileName)
{
    const Reading* found = kept(fileName);
    if (found == nullptr)
        return;
    const Reading reading = *found;
    files.erase(std::remove_if(files.begin(), files.end(), [&](const Kept& file) { return file.reading == reading; }),
                files.end());
}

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

Reading read(const std::string& fileName)
{
    // A file read before in the statement gives what it gave then: by its
    // name (also once it is removed), or by what its name leads to (a link
    // to a FIFO read before does not wait for another writer).
    if (readingOnce != nullptr)
        if (const Reading* kept = readingOnce->kept(fileName))
            return *kept;
    Reading reading = std::make_shared<const Result>(readFile(fileName));
    if (readingOnce != nullptr)
        readingOnce->keep(fileName, reading);
    return reading;
}

Result read(std::istream& in, LineNumber firstLine)
{
    Result result;
    LineNumber line = firstLine;
    std::string token;
    // A word that is not a number, or one number too many, ends the reading
    // with its failure in result; a word that is not a number keeps the
    // numbers before it, where a path read up to its first word ends.
    auto number = [&](const std::string& word, LineNumber at) {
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
    LineNumber markColumn = 0, byteColumn = 0;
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

std::string describe(const Result& result, const std::string& fileName, const char* comments)
{
    const std::string where = "file \"" + fileName + "\", line " + std::to_string(result.line);
    switch (result.status) {
    case Status::notANumber: {
        // A comment, after the numbers of a line or on a line of its own,
        // is no header: the file holds numbers alone (or with the comments
        // its reader takes, which are gone before the reading).
        const std::string_view token = result.token;
        if (token.rfind("//", 0) == 0 || token.rfind("/*", 0) == 0 || token.rfind('#', 0) == 0)
            return where + ": \"" + result.token + "\" is not a number: it begins a comment, which " +
                   (comments == nullptr ? std::string("a file of numbers does not hold (give the numbers alone)")
                                        : "this file holds only " + std::string(comments));
        const std::string why = whyNotANumber(result.token);
        std::string text = where + ": \"" + result.token + "\"" + why;
        // A word of the first line that is neither a number nor one beyond
        // the range is most often a header.
        if (why == " is not a number" && result.line == 1)
            text += comments == nullptr ? " (the file must hold numbers only, without a header line)"
                                        : " (the file holds numbers alone, besides its comments: write a header as a comment, " +
                                              std::string(comments) + ")";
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

Reading readReported(const std::string& fileName, const char* warningPrefix, const char* errorPrefix)
{
    Reading reading = read(fileName);
    if (!report(*reading, fileName, warningPrefix, errorPrefix))
        return nullptr;
    return reading;
}

bool readValues(const std::string& fileName, std::vector<double>& values,
                const char* warningPrefix, const char* errorPrefix, Lines* lines)
{
    values.clear();
    if (lines != nullptr)
        lines->clear();
    const Reading reading = readReported(fileName, warningPrefix, errorPrefix);
    if (!reading)
        return false;
    values = reading->values;
    if (lines != nullptr)
        *lines = reading->lines;
    return true;
}

std::vector<LineCount> lineCounts(const Lines& lines)
{
    std::vector<LineCount> counts;
    forEachLine(lines, [&](const LineCount& line) {
        counts.push_back(line);
        return true;
    });
    return counts;
}

bool linesHold(const Result& result, int count, const std::string& fileName, const char* errorPrefix,
               const char* layout)
{
    bool hold = true;
    forEachLine(result.lines, [&](const LineCount& line) {
        if (line.count == count)
            return true;
        sink(errorPrefix, " ") << "file \"" << fileName << "\", line " << line.line << " holds " << line.count
                  << (line.count == 1 ? " number" : " numbers") << ", where " << count << " are read from each line: "
                  << layout << std::endl;
        hold = false;
        return false;
    });
    return hold;
}

namespace {

// What pairsFault and countLineAbovePairs look at of the lines: their
// count, whether each holds one number, whether each below the first holds
// an even count, and the first of an odd count with whether it is the last.
struct LineShape {
    std::size_t lines = 0;
    bool oneALine = true;
    bool evenBelowFirst = true;
    int firstCount = 0;
    LineNumber firstLine = 0;
    LineCount firstOdd{0, 0, 0};
    bool firstOddIsLast = false;
};

LineShape shapeOf(const Lines& lines)
{
    LineShape shape;
    forEachLine(lines, [&](const LineCount& line) {
        if (shape.lines == 0) {
            shape.firstCount = line.count;
            shape.firstLine = line.line;
        } else if (line.count % 2 != 0)
            shape.evenBelowFirst = false;
        if (line.count != 1)
            shape.oneALine = false;
        if (shape.firstOdd.count > 0 && shape.firstOddIsLast)
            shape.firstOddIsLast = false;
        if (line.count % 2 != 0 && shape.firstOdd.count == 0) {
            shape.firstOdd = line;
            shape.firstOddIsLast = true;
        }
        ++shape.lines;
        return true;
    });
    return shape;
}

std::string countLineAbove(const std::vector<double>& values, const LineShape& shape)
{
    const std::size_t n = values.size();
    if (n % 2 == 0 || shape.lines < 2 || shape.firstCount != 1 || !shape.evenBelowFirst)
        return {};
    const double head = values[0];
    const std::size_t pairs = (n - 1) / 2, below = shape.lines - 1;
    std::ostringstream s;
    s << "line " << shape.firstLine << " holds one number, " << head
      << (head == static_cast<double>(pairs)   ? " (the count of the pairs below it)"
          : head == static_cast<double>(below) ? " (the count of the lines below it)"
          : head == static_cast<double>(n - 1) ? " (the count of the numbers below it)"
                                               : "")
      << ", above " << pairs << " (time, value) pairs: a line of its own (a count line), which (time, value) pairs "
         "do not take; delete it";
    return s.str();
}

}  // namespace

PairsFault pairsFault(const std::vector<double>& values, const Lines& lines)
{
    const LineShape shape = shapeOf(lines);
    PairsFault fault;
    // A file of one value a line would be read as pairs of its values, the
    // first of each taken for a time.
    if (shape.lines >= 2 && shape.oneALine) {
        fault.kind = PairsFault::Kind::oneALine;
        fault.count = static_cast<LineNumber>(shape.lines);
        return fault;
    }
    if (std::string head = countLineAbove(values, shape); !head.empty()) {
        fault.kind = PairsFault::Kind::countLine;
        fault.countLine = std::move(head);
        return fault;
    }
    // A row of (time, ax, ay) would be read as pairs of the wrong numbers:
    // told at its first line, whether the rows make an odd count or not. A
    // lone number on the last line is a time whose value is missing.
    if (shape.firstOdd.count > 0) {
        fault.line = shape.firstOdd.line;
        fault.count = shape.firstOdd.count;
        fault.kind = shape.firstOddIsLast && shape.firstOdd.count == 1 ? PairsFault::Kind::timeWithoutValue
                                                                         : PairsFault::Kind::oddLine;
    }
    return fault;
}

std::string countLineAbovePairs(const std::vector<double>& values, const Lines& lines)
{
    return countLineAbove(values, shapeOf(lines));
}

bool readPairs(const std::string& fileName, std::vector<double>& times, std::vector<double>& values,
               const char* warningPrefix, const char* errorPrefix)
{
    times.clear();
    values.clear();
    const Reading reading = readReported(fileName, warningPrefix, errorPrefix);
    if (!reading)
        return false;
    const Result& result = *reading;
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
    Lines timeLines;
    times.reserve(n / 2);
    values.reserve(n / 2);
    timeLines.reserve(n / 2);
    Lines::Iterator line = result.lines.begin();
    for (std::size_t i = 0; i < n; i += 2, ++line, ++line) {
        times.push_back(result.values[i]);
        timeLines.push_back(*line);
        values.push_back(result.values[i + 1]);
    }
    if (!timesInOrder(times, timeLines, fileName, errorPrefix)) {
        times.clear();
        values.clear();
        return false;
    }
    return true;
}

bool timesInOrder(const std::vector<double>& times, const Lines& lines, const std::string& fileName,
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

// The reading of `fileName` that the checks below look at: any file while a
// ReadingOnce keeps it for the statement's series (a FIFO among them),
// else a regular file only (a FIFO's reading would be taken from its
// reader); none for another.
Reading checkedReading(const std::string& fileName)
{
    std::error_code error;
    if (!ReadingOnce::active() && !std::filesystem::is_regular_file(fileName, error))
        return nullptr;
    return read(fileName);
}

}  // namespace

bool holdsTimeColumn(const Result& read, TimeColumns* found)
{
    if (read.status != Status::ok)
        return false;
    LineNumber rows = 0, headLine = 0;
    int columns = 0;
    double previous = 0.0, firstStep = 0.0, lastValue = 0.0, head = 0.0;
    bool equalSteps = true, risingThroughout = true, anyValue = false;
    // Every line the same count of two numbers or more, the first of each
    // past the first of the line before.
    bool columnsHold = true;
    forEachLine(read.lines, [&](const LineCount& on) {
        const double first = read.values[on.first];
        // A first line of one number, above what may be columns.
        if (on.count == 1 && rows == 0 && headLine == 0) {
            headLine = on.line;
            head = first;
            return true;
        }
        for (std::size_t i = on.first; i < on.first + static_cast<std::size_t>(on.count); ++i) {
            if (anyValue && read.values[i] < lastValue)
                risingThroughout = false;
            lastValue = read.values[i];
            anyValue = true;
        }
        if (on.count < 2 || (rows > 0 && (on.count != columns || !(first > previous)))) {
            columnsHold = false;
            return false;
        }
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
        return true;
    });
    if (!columnsHold || rows < 2)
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
    const Reading reading = checkedReading(fileName);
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

bool countLineAboveValues(const Result& read, LineNumber& line, long long& count)
{
    if (read.status != Status::ok || read.values.empty())
        return false;
    // The first line of numbers: one whole number of 3 or more, or no count
    // line (see the header for why not 1 or 2).
    const double head = read.values.front();
    const bool alone = read.values.size() == 1 || *std::next(read.lines.begin()) != read.lines.front();
    if (!alone || !(head >= 3.0) || head != std::floor(head) || head > 1e15)
        return false;
    const long long below = static_cast<long long>(read.values.size()) - 1;
    if (static_cast<double>(below) != head)
        return false;
    line = read.lines.front();
    count = below;
    return true;
}

bool countLineAboveValues(const std::string& fileName, LineNumber& line, long long& count)
{
    const Reading reading = checkedReading(fileName);
    return reading && countLineAboveValues(*reading, line, count);
}

bool sameCountEveryLine(const Result& read, TimeColumns& found)
{
    if (read.status != Status::ok)
        return false;
    LineNumber lines = 0;
    int count = 0;
    bool same = true;
    forEachLine(read.lines, [&](const LineCount& on) {
        if (lines == 0)
            count = on.count;
        same = on.count == count;
        ++lines;
        return same;
    });
    if (!same || lines < 2)
        return false;
    found = TimeColumns{lines, count};
    return true;
}

bool sameCountEveryLine(const std::string& fileName, TimeColumns& found)
{
    const Reading reading = checkedReading(fileName);
    return reading && sameCountEveryLine(*reading, found);
}

}  // namespace number_file
