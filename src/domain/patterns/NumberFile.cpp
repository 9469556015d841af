#include "domain/patterns/NumberFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <utility>

namespace number_file {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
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

}  // namespace

Result read(const std::string& fileName)
{
    Result result;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        result.status = Status::cannotOpen;
        return result;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    int line = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        if (isBlank(text[i])) {
            if (text[i] == '\n')
                ++line;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && !isBlank(text[j]))
            ++j;
        double value = 0.0;
        if (!parseToken(text.data() + i, text.data() + j, value)) {
            result.status = Status::notANumber;
            result.line = line;
            result.token = text.substr(i, j - i);
            result.values.clear();
            return result;
        }
        result.values.push_back(value);
        i = j;
    }
    if (result.values.empty())
        result.status = Status::empty;
    return result;
}

std::string describe(const Result& result, const std::string& fileName)
{
    switch (result.status) {
    case Status::notANumber: {
        std::string text = "file \"" + fileName + "\", line " + std::to_string(result.line) + ": \"" +
                           result.token + "\" is not a number";
        if (result.token.find(',') != std::string::npos)
            text += " (write decimals with a point, not a comma)";
        else if (result.line == 1)
            text += " (the file must hold numbers only, without a header line)";
        return text;
    }
    case Status::empty:
        return "file \"" + fileName + "\" holds no numbers";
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
                const char* warningPrefix, const char* errorPrefix)
{
    Result result = read(fileName);
    values.clear();
    if (!report(result, fileName, warningPrefix, errorPrefix))
        return false;
    values = std::move(result.values);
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
    times.reserve(n / 2);
    values.reserve(n / 2);
    for (std::size_t i = 0; i < n; i += 2) {
        times.push_back(result.values[i]);
        values.push_back(result.values[i + 1]);
    }
    return true;
}

}  // namespace number_file
