#pragma once
// Text helpers shared by the grammar's build tools (vesk_keywordgen,
// vesk_langrefgen): reading a whole file and splitting a keyword-table line.
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace build_tool {

// The whole file, or nothing when it cannot be read.
inline std::optional<std::string> read_text(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tab-separated columns of one line.
inline std::vector<std::string> split_tabs(const std::string& line)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        auto tab = line.find('\t', start);
        if (tab == std::string::npos) {
            parts.push_back(line.substr(start));
            return parts;
        }
        parts.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

} // namespace build_tool
