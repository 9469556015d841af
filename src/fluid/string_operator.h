#pragma once
// string_operator: one text and the cutting, searching and editing the
// solid-fluid coupler needs for its interface files and the fluid case files:
// blank-separated tokens, bracketed lists, balanced blocks after a key, and
// pattern (std::regex, ECMAScript) replacement and matching.
//
// A text character matches a separator, an opening or a closing argument only
// when that argument is exactly one character long and equal to it.
#include <regex>
#include <string>
#include <vector>

class string_operator
{
public:
    string_operator() = default;
    explicit string_operator(const std::string& s) : text(s) {}

    std::string get_string() const { return text; }
    const std::string& view() const { return text; }
    void set_string(const std::string& s) { text = s; }

    // The whole file becomes the text; a file that does not open leaves the
    // text as it was, with a message on the error stream. Returns whether it
    // was read.
    bool readfile2string(const std::string& path);

    static std::string get_string_component(std::string::const_iterator it) { return std::string(1, *it); }

    static std::vector<std::string> string_separator(const std::string& s, const std::string& separator);
    std::vector<std::string> string_separator(const std::string& separator) const
    {
        return string_separator(text, separator);
    }
    static std::string delete_space(const std::string& s);

    // Flat bracketed groups (a nested opening character is skipped, a closing
    // one outside a group gives an empty group, an unclosed group is dropped).
    static std::vector<std::string> string_extractor(const std::string& s, const std::string& open,
                                                     const std::string& close);
    std::vector<std::string> string_extractor(const std::string& open, const std::string& close) const
    {
        return string_extractor(text, open, close);
    }
    static std::vector<std::string> string_extractor_with_spaces(const std::string& s, const std::string& open,
                                                                 const std::string& close);

    // Content of the first balanced block after the key: "NOT FOUND" without
    // the key, "" without an opening character after it. With asEntry the key
    // counts only as an entry: no letter, digit or '_' touches it, and only
    // white space stands between it and the opening character, so a patch
    // name never hits a longer name or a mention in another entry, nor a count
    // a longer number. A block that the text ends before closing gives what
    // it holds up to there.
    std::string balanced_extractor(const std::string& key, const std::string& open, const std::string& close,
                                   bool asEntry = false) const;
    // Replaces the content of that block; a missing key prints
    // "could not find the string!!" and the key. Returns whether it replaced:
    // no opening character after the key, or a block the text ends before
    // closing, changes nothing.
    bool balanced_replace(const std::string& replacement, const std::string& key, const std::string& open,
                          const std::string& close, bool asEntry = false);

    // Replaces at most length characters from position pos (a negative length
    // runs to the end); a position past the end throws std::out_of_range.
    void replace_reg(int pos, int length, const std::string& replacement);
    void replace_reg(const std::regex& pattern, const std::string& format);
    std::sregex_iterator search_reg(const std::regex& pattern) const;
    // Capture group k of the iterator's current match, matched again in full;
    // "" for the end iterator, a failed match or a group that took no part.
    static std::string match_reg(const std::regex& pattern, const std::sregex_iterator& it, int k);

    // Position of the first occurrence of key at or after from (npos when
    // none); with wholeWord only occurrences not touched by a word character.
    static std::size_t find_key(const std::string& s, const std::string& key, std::size_t from, bool wholeWord);

private:
    // [begin, end) of the content of the block after the key; false when
    // there is no key, no opening character or no matching closing one.
    enum class Block { found, noKey, noOpening, unclosed };
    Block find_block(const std::string& key, const std::string& open, const std::string& close, bool wholeWord,
                     std::size_t& begin, std::size_t& end) const;

    std::string text;
};
