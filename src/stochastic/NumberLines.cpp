#include "stochastic/NumberLines.h"

#include "domain/patterns/NumberFile.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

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
            const number_file::Word parsed = number_file::parseWord(token, value);
            if (parsed == number_file::Word::number) numbers.push_back(value);
            if (parsed != number_file::Word::notANumber) continue;
            const std::string what = "file \"" + path + "\", line " + std::to_string(at) + ": \"" + token +
                                     "\" is not a number" + number_file::decimalCommaHint(token);
            if (problem == nullptr) throw std::runtime_error(what);
            *problem = what;
            return false;
        }
        if (keepEmptyLines || !numbers.empty()) read.push_back(std::move(numbers));
    }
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
    return true;
}
