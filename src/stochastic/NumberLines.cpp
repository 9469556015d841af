#include "stochastic/NumberLines.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace {

// A word as a finite number: a comma at its end separates it from the next
// value ("0.5, 0.7"), a lone comma is no word; false for anything else.
bool asNumber(std::string_view word, double& value, bool& skip)
{
    skip = false;
    if (!word.empty() && word.back() == ',') word.remove_suffix(1);
    if (word.empty()) {
        skip = true;
        return true;
    }
    if (word.front() == '+') word.remove_prefix(1);
    if (word.empty()) return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(value);
}

}  // namespace

bool readNumberLines(const std::string& path, std::vector<std::vector<double>>& lines, bool keepEmptyLines,
                     std::string* problem) {
    if (problem != nullptr) problem->clear();
    std::ifstream in(path);
    if (!in) return false;
    std::vector<std::vector<double>> read;
    std::string line;
    for (int at = 1; std::getline(in, line); ++at) {
        if ((!line.empty() && line[0] == '/') || (line.size() > 1 && line[1] == '/')) continue;
        std::istringstream tokens(line);
        std::vector<double> numbers;
        std::string token;
        while (tokens >> token) {
            double value = 0.0;
            bool skip = false;
            if (asNumber(token, value, skip)) {
                if (!skip) numbers.push_back(value);
                continue;
            }
            std::string what = "file \"" + path + "\", line " + std::to_string(at) + ": \"" + token +
                               "\" is not a number";
            if (token.find(',') != std::string::npos)
                what += " (write decimals with a point, not a comma; a comma that separates two values takes a "
                        "blank after it)";
            if (problem == nullptr) throw std::runtime_error(what);
            *problem = what;
            return false;
        }
        if (keepEmptyLines || !numbers.empty()) read.push_back(std::move(numbers));
    }
    lines = std::move(read);
    return true;
}
