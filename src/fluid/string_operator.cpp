/*
 * Loads a text, cuts it into tokens or bracketed groups, and finds or edits parts of it. The
 * static helpers work on a string passed in, while block and pattern methods work on the stored
 * text. Extraction and replacement of a block share find_block, which reports the content as a
 * half-open range and a status that each caller turns into its own result. Edits change the stored
 * text in place, so positions and iterators taken before an edit must not be used after it.
 */
#include "fluid/string_operator.h"

#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {
// An empty or longer argument matches no character, so string_separator then returns a non-empty
// input as one token.
bool matches(char c, const std::string& one) { return one.size() == 1 && one[0] == c; }
bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
} // namespace

bool string_operator::readfile2string(const std::string& path)
{
    // Binary mode keeps line endings as they are in the file, so offsets into the text agree with
    // its bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "string_operator::readfile2string(string Dir)-Could not open the file!" << std::endl;
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

std::vector<std::string> string_operator::string_separator(const std::string& s, const std::string& separator)
{
    std::vector<std::string> tokens;
    std::string token;
    for (char c : s) {
        if (matches(c, separator)) {
            // Runs of separators, and those at either end, give no empty tokens: with a blank as
            // separator, " a  b " becomes "a" and "b". Other white space, such as a newline, stays
            // in the token.
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(token);
    return tokens;
}

std::string string_operator::delete_space(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

namespace {
// One flag instead of a depth count, so the first closing character ends the group. With round
// brackets and blanks kept, "(1 2 (3) 4)" gives "1 2 3", drops the 4 outside, then gives an empty
// group for the last bracket.
std::vector<std::string> groups(const std::string& s, const std::string& open, const std::string& close,
                                bool keepBlanks)
{
    std::vector<std::string> out;
    std::string group;
    bool inside = false;
    for (char c : s) {
        if (matches(c, open)) inside = true;
        if (matches(c, close)) {
            out.push_back(keepBlanks ? group : string_operator::delete_space(group));
            group.clear();
            inside = false;
        } else if (inside && !matches(c, open)) {
            group += c;
        }
    }
    return out;
}
} // namespace

std::vector<std::string> string_operator::string_extractor(const std::string& s, const std::string& open,
                                                           const std::string& close)
{
    return groups(s, open, close, false);
}

std::vector<std::string> string_operator::string_extractor_with_spaces(const std::string& s,
                                                                       const std::string& open,
                                                                       const std::string& close)
{
    return groups(s, open, close, true);
}

std::size_t string_operator::find_key(const std::string& s, const std::string& key, std::size_t from,
                                      bool wholeWord)
{
    // Searching on from at + 1 after a rejected hit finds later ones: for the whole word "wall" in
    // "wall2 wall", position 0 fails on the 2 and position 6 is returned.
    for (std::size_t at = s.find(key, from); at != std::string::npos; at = s.find(key, at + 1)) {
        if (!wholeWord) return at;
        const bool freeBefore = at == 0 || !isWordChar(s[at - 1]);
        const std::size_t after = at + key.size();
        const bool freeAfter = after >= s.size() || !isWordChar(s[after]);
        if (freeBefore && freeAfter) return at;
    }
    return std::string::npos;
}

// With wholeWord, key inlet and curly brackets, the text "inlet2 { a } inlet { b { c } }" gives
// begin 20 and end 29, the content " b { c } " with its inner block intact. Both outputs exclude
// the outer brackets and are left unset when no opening character is found.
string_operator::Block string_operator::find_block(const std::string& key, const std::string& open,
                                                   const std::string& close, bool wholeWord, std::size_t& begin,
                                                   std::size_t& end) const
{
    std::size_t at = find_key(text, key, 0, wholeWord);
    if (at == std::string::npos) return Block::noKey;
    std::size_t i = at + key.size();
    if (wholeWord) {
        // An entry: the key, white space only, then its block.
        auto blockFollows = [&](std::size_t from) {
            while (from < text.size() && std::isspace(static_cast<unsigned char>(text[from]))) ++from;
            return from;
        };
        // A whole word not followed by a block is only a mention, so the search moves on to the
        // next one. This mode therefore ends in noKey, not noOpening, and the skip loop below has
        // work only in the plain mode, where anything may stand before the opening character.
        for (i = blockFollows(i); i >= text.size() || !matches(text[i], open); i = blockFollows(i)) {
            at = find_key(text, key, at + 1, true);
            if (at == std::string::npos) return Block::noKey;
            i = at + key.size();
        }
    }
    while (i < text.size() && !matches(text[i], open)) ++i;
    if (i >= text.size()) return Block::noOpening;
    begin = i + 1;
    // The opening character before begin is already counted, so the content ends where the depth
    // falls back to 0.
    int depth = 1;
    for (std::size_t j = begin; j < text.size(); ++j) {
        if (matches(text[j], open)) ++depth;
        if (matches(text[j], close) && --depth == 0) {
            end = j;
            return Block::found;
        }
    }
    // Setting end here lets balanced_extractor return the rest of the text, while balanced_replace
    // refuses this status.
    end = text.size();
    return Block::unclosed;
}

std::string string_operator::balanced_extractor(const std::string& key, const std::string& open,
                                                const std::string& close, bool wholeWord) const
{
    std::size_t begin = 0, end = 0;
    switch (find_block(key, open, close, wholeWord, begin, end)) {
    case Block::noKey: return "NOT FOUND";
    case Block::noOpening: return "";
    default: return text.substr(begin, end - begin);
    }
}

bool string_operator::balanced_replace(const std::string& replacement, const std::string& key,
                                       const std::string& open, const std::string& close, bool wholeWord)
{
    std::size_t begin = 0, end = 0;
    const Block block = find_block(key, open, close, wholeWord, begin, end);
    if (block == Block::noKey) {
        std::cout << "could not find the string!!" << key << std::endl;
        return false;
    }
    if (block != Block::found) return false;
    // Only the content is exchanged; the brackets stay, so the replacement must not bring its own
    // outer pair.
    text.replace(begin, end - begin, replacement);
    return true;
}

void string_operator::replace_reg(int pos, int length, const std::string& replacement)
{
    const std::size_t n = length < 0 ? std::string::npos : static_cast<std::size_t>(length);
    // A negative pos converts to a huge unsigned value and so throws std::out_of_range as well.
    text.replace(static_cast<std::size_t>(pos), n, replacement);
}

void string_operator::replace_reg(const std::regex& pattern, const std::string& format)
{
    // Every match is replaced, and format may use $1 or $& for captured text.
    text = std::regex_replace(text, pattern, format);
}

std::sregex_iterator string_operator::search_reg(const std::regex& pattern) const
{
    // The iterator refers to both the stored text and the pattern, so both must outlive it
    // unchanged.
    return std::sregex_iterator(text.begin(), text.end(), pattern);
}

std::string string_operator::match_reg(const std::regex& pattern, const std::sregex_iterator& it, int k)
{
    if (it == std::sregex_iterator() || k < 0) return "";
    // The match results point into this string, so it needs a name that lives as long as they do.
    const std::string whole = it->str();
    std::smatch m;
    // Only the matched piece is seen here, without its surroundings: a(?=b) finds "a" in "ab" but
    // fails on "a" alone, which gives "". Group 0 is the whole piece.
    if (!std::regex_match(whole, m, pattern)) return "";
    if (static_cast<std::size_t>(k) >= m.size() || !m[k].matched) return "";
    return m[k].str();
}
