#ifndef VESK_TESTS_COMMANDS_MATERIALPOINTFILES_H
#define VESK_TESTS_COMMANDS_MATERIALPOINTFILES_H

// The text files of the material-point tests read back: one row of numbers
// per line.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::vector<double>> readRows(const std::string& file) {
    std::vector<std::vector<double>> rows;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<double> row;
        for (double v; words >> v;) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

#endif
