#include "stochastic/NumberLines.h"

#include "domain/patterns/NumberFile.h"
#include "numerics/TextFile.h"

#include <charconv>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

// A line whose first or second character is '/' is a comment.
bool isComment(const std::string& line) {
    return (!line.empty() && line[0] == '/') || (line.size() > 1 && line[1] == '/');
}

// What to add to the report of a word that is no number where the word
// begins with '/' (the line is no comment, so its '/' stands at the line's
// third character or later): the rule of a comment line.
std::string commentHint(const std::string& line, const std::string& word) {
    if (word.empty() || word[0] != '/') return {};
    // Every word before it on the line was a number, which holds no '/'.
    const std::size_t at = line.find(word);
    return " (a comment is a line whose first or second character is /; this / is the line's character " +
           std::to_string(at == std::string::npos ? 0 : at + 1) +
           ": begin the comment's line with it, or give the comment a line of its own)";
}

}  // namespace

bool readNumberLines(const std::string& path, std::vector<std::vector<double>>& lines, bool keepEmptyLines,
                     std::string* problem, std::vector<text_file::LineNumber>* lineNumbers) {
    if (problem != nullptr) problem->clear();
    auto refuse = [&](const std::string& what) {
        if (problem == nullptr) throw std::runtime_error(what);
        *problem = what;
        return false;
    };
    text_file::TextFile in(path);
    if (!in.refusal().empty()) return refuse(in.refusal());
    if (!in.isOpen()) return false;
    std::vector<std::vector<double>> read;
    std::vector<text_file::LineNumber> readLines;
    std::string line;
    while (in.next(line)) {
        const text_file::LineNumber at = in.lineNumber();
        if (isComment(line)) continue;
        std::istringstream tokens(line);
        std::vector<double> numbers;
        std::string token;
        while (tokens >> token) {
            double value = 0.0;
            const number_file::Word parsed = number_file::parseWord(token, value);
            if (parsed == number_file::Word::number) numbers.push_back(value);
            if (parsed != number_file::Word::notANumber) continue;
            const std::string what = "file \"" + path + "\", line " + std::to_string(at) + ": \"" + token +
                                     "\"" + number_file::whyNotANumber(token) + commentHint(line, token);
            if (problem == nullptr) throw std::runtime_error(what);
            *problem = what;
            return false;
        }
        if (keepEmptyLines || !numbers.empty()) {
            read.push_back(std::move(numbers));
            readLines.push_back(at);
        }
    }
    if (const std::string what = in.readError(); !what.empty()) return refuse(what);
    // A file of comments or blank lines alone gives no input at all: a test
    // of no steps or a path of no values would run on nothing, with status 0.
    bool holdsNumbers = false;
    for (const std::vector<double>& numbers : read) holdsNumbers = holdsNumbers || !numbers.empty();
    if (!holdsNumbers) {
        const std::string what = "file \"" + path + "\" holds no numbers";
        if (problem == nullptr) throw std::runtime_error(what);
        *problem = what;
        return false;
    }
    lines = std::move(read);
    if (lineNumbers != nullptr) *lineNumbers = std::move(readLines);
    return true;
}

std::string WholeNumberLine::where(const std::string& path) const {
    return "line " + std::to_string(line) + " of " + path + " (\"" + text + "\")";
}

bool readWholeNumberLines(const std::string& path, std::size_t perLine, const std::string& holds,
                          std::vector<WholeNumberLine>& lines, std::string& problem, bool refuseNumberMore) {
    problem.clear();
    text_file::TextFile in(path);
    if (problem = in.refusal(); !problem.empty()) {
        problem += ", where a file of lines of " + holds + " is read";
        return false;
    }
    if (!in.isOpen()) return false;
    std::vector<WholeNumberLine> read;
    WholeNumberLine line;
    while (in.next(line.text)) {
        line.line = in.lineNumber();
        if (isComment(line.text)) continue;
        std::istringstream tokens(line.text);
        line.numbers.clear();
        std::string token;
        // Words after the numbers a line holds are a note, which is not read.
        while (line.numbers.size() < perLine && tokens >> token) {
            // The whole word is the number: "1.5" is not 1, "12abc" not 12.
            const char* const begin = token.data() + (token[0] == '+' ? 1 : 0);
            const char* const end = token.data() + token.size();
            int value = 0;
            const auto [stop, error] = std::from_chars(begin, end, value);
            if (error != std::errc{} || stop != end) {
                problem = line.where(path) + ": \"" + token + "\" is not a whole number, where a line holds " +
                          holds + commentHint(line.text, token);
                return false;
            }
            line.numbers.push_back(value);
        }
        if (line.numbers.empty()) continue;  // a blank line
        if (line.numbers.size() < perLine) {
            problem = line.where(path) + " holds " + std::to_string(line.numbers.size()) +
                      (line.numbers.size() == 1 ? " number" : " numbers") + ", where a line holds " + holds;
            return false;
        }
        // A note is words: a number after the line's own would be dropped
        // unread ("1 4 9" read as 1 4), as if the line were what it holds.
        if (refuseNumberMore && tokens >> token) {
            char* stop = nullptr;
            std::strtod(token.c_str(), &stop);
            if (stop != token.c_str() && *stop == '\0') {
                problem = line.where(path) + " holds a number more, \"" + token + "\", where a line holds " + holds +
                          " (words after them are a note)";
                return false;
            }
        }
        read.push_back(line);
    }
    if (problem = in.readError(); !problem.empty()) return false;
    lines = std::move(read);
    return true;
}
