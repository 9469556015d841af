#include "domain/patterns/NumberFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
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
bool isBinary(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u < 32 && !isBlank(c)) || u == 127;
}

// A token is a number when it parses completely as a finite double.
bool parseToken(const char* first, const char* last, double& value)
{
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    return ec == std::errc() && end == last && std::isfinite(value);
}

Result failure(Status status, int line, std::string token = {})
{
    Result result;
    result.status = status;
    result.line = line;
    result.token = std::move(token);
    return result;
}

}  // namespace

Result read(const std::string& fileName)
{
    Result result;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        result.status = Status::cannotOpen;
        return result;
    }

    int line = 1;
    std::string token;
    char buffer[1 << 16];
    // Ends the token gathered so far: false (with the failure in result)
    // when it is not a number or one too many.
    auto endToken = [&]() {
        if (token.empty())
            return true;
        double value = 0.0;
        if (!parseToken(token.data(), token.data() + token.size(), value)) {
            result = failure(Status::notANumber, line, token);
            return false;
        }
        if (result.values.size() == maximumNumbers) {
            result = failure(Status::tooMany, line);
            return false;
        }
        result.values.push_back(value);
        result.lines.push_back(line);
        token.clear();
        return true;
    };
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (isBinary(c))
                return failure(Status::notText, line);
            if (isBlank(c)) {
                if (!endToken())
                    return result;
                if (c == '\n')
                    ++line;
                continue;
            }
            if (token.size() == maximumTokenLength)
                return failure(Status::notANumber, line, token + "...");
            token.push_back(c);
        }
    }
    if (!endToken())
        return result;
    if (result.values.empty())
        result.status = Status::empty;
    return result;
}

std::string describe(const Result& result, const std::string& fileName)
{
    const std::string where = "file \"" + fileName + "\", line " + std::to_string(result.line);
    switch (result.status) {
    case Status::notANumber: {
        std::string text = where + ": \"" + result.token + "\" is not a number";
        if (result.token.find(',') != std::string::npos)
            text += " (write decimals with a point, not a comma)";
        else if (result.line == 1)
            text += " (the file must hold numbers only, without a header line)";
        return text;
    }
    case Status::empty:
        return "file \"" + fileName + "\" holds no numbers";
    case Status::notText:
        return where + ": a byte that is not text; the file must hold numbers written as text";
    case Status::tooMany:
        return where + ": the file holds more than " + std::to_string(maximumNumbers) +
               " numbers, the most a number file may hold; it is not read further";
    default:
        return {};
    }
}

bool report(const Result& result, const std::string& fileName,
            const char* warningPrefix, const char* errorPrefix)
{
    if (result.status == Status::ok)
        return true;
    if (result.status == Status::cannotOpen)
        std::cerr << warningPrefix << " - could not open file " << fileName << std::endl;
    else
        std::cerr << errorPrefix << " - " << describe(result, fileName) << std::endl;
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

bool readPairs(const std::string& fileName, std::vector<double>& times, std::vector<double>& values,
               const char* warningPrefix, const char* errorPrefix)
{
    times.clear();
    values.clear();
    Result result = read(fileName);
    if (!report(result, fileName, warningPrefix, errorPrefix))
        return false;
    const std::size_t n = result.values.size();
    if (n % 2 != 0) {
        std::cerr << errorPrefix << " - file \"" << fileName << "\" holds " << n
                  << " numbers, an odd count: every time needs its value" << std::endl;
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
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i] < times[i - 1]) {
            std::cerr << errorPrefix << " - file \"" << fileName << "\", line "
                      << (i < lines.size() ? lines[i] : 0) << ": the time " << times[i]
                      << " is before the time " << times[i - 1]
                      << " listed ahead of it; times must not go back" << std::endl;
            return false;
        }
    }
    return true;
}

}  // namespace number_file
