#ifndef VESK_TESTS_LANGUAGE_GRAMMAR_KEYWORDTABLEFILE_H
#define VESK_TESTS_LANGUAGE_GRAMMAR_KEYWORDTABLEFILE_H

// The keyword table of the scanner (src/language/grammar/zuv_keywords.tab),
// read as the build reads it, for tests that walk the vocabulary.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace keyword_table {

// One keyword: its token code, the token's name, the value it carries
// ("none", "text", ...) and its spelling.
struct Row
{
    int code;
    std::string token;
    std::string value;
    std::string text;
};

inline std::vector<Row> rows()
{
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/src/language/grammar/zuv_keywords.tab");
    std::vector<Row> table;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cols;
        std::stringstream s(line);
        std::string col;
        while (std::getline(s, col, '\t'))
            cols.push_back(col);
        if (cols.size() == 4)
            table.push_back({std::stoi(cols[0]), cols[1], cols[2], cols[3]});
    }
    return table;
}

// The spellings of one token, in the table's order.
inline std::vector<std::string> spellings_of(const std::string& token)
{
    std::vector<std::string> out;
    for (const Row& r : rows())
        if (r.token == token)
            out.push_back(r.text);
    return out;
}

} // namespace keyword_table

#endif
