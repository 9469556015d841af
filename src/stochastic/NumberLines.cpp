#include "stochastic/NumberLines.h"

#include <fstream>
#include <sstream>

bool readNumberLines(const std::string& path, std::vector<std::vector<double>>& lines, bool keepEmptyLines) {
    std::ifstream in(path);
    if (!in) return false;
    std::vector<std::vector<double>> read;
    std::string line;
    while (std::getline(in, line)) {
        if ((!line.empty() && line[0] == '/') || (line.size() > 1 && line[1] == '/')) continue;
        std::istringstream tokens(line);
        std::vector<double> numbers;
        std::string token;
        while (tokens >> token) numbers.push_back(std::stod(token));
        if (keepEmptyLines || !numbers.empty()) read.push_back(std::move(numbers));
    }
    lines = std::move(read);
    return true;
}
