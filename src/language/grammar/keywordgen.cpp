// Build tool: turns the keyword table of the input language into the scanner's
// keyword rules and the parser's token declarations, so that scanner and
// parser share one vocabulary and one numbering.
//
//   vesk_keywordgen TABLE LEX_TEMPLATE YY_TEMPLATE LEX_OUT YY_OUT [SPELLINGS_OUT]
//
// The templates hold the line "@KEYWORD_RULES@" (scanner) and
// "@KEYWORD_TOKENS@" (parser), which are replaced by the generated text; the
// scanner's line "@COMMENT_DEFINITION@" becomes the definition COMMENT, a
// comment of any opener of comments.h to the end of its line.
// SPELLINGS_OUT receives every spelling the scanner turns into a token, as
// initialisers {code, "text"}, so that the report of a syntax error can name
// the words that fit where the parser stopped.
//
// Every word a grammar rule or a precedence declaration writes in double
// quotes must be a keyword of the table (its first spelling, which the parser
// declares as the token's alias): bison would make any other word a token of
// its own, which the scanner never produces, so that its rule never matches.
// Such a word fails the build with its line.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "build_tool_text.h"
#include "comments.h"

namespace {

struct Keyword
{
    int code;
    std::string name;
    std::string value; // none, text, int N, number V, class, show, unscanned
    std::string text;
    int line;
};

[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "vesk_keywordgen: " << message << std::endl;
    std::exit(1);
}

using build_tool::split_tabs;

std::vector<Keyword> read_table(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    std::vector<Keyword> table;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        auto parts = split_tabs(line);
        if (parts.size() != 4 || parts[3].empty())
            fail(path + ":" + std::to_string(number) + ": expected four tab-separated columns");
        Keyword k{std::atoi(parts[0].c_str()), parts[1], parts[2], parts[3], number};
        if (k.value != "show" && k.code < 258)
            fail(path + ":" + std::to_string(number) + ": token codes start at 258");
        table.push_back(k);
    }
    return table;
}

// A flex string pattern matching exactly `text`.
std::string flex_string(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string bison_alias(const std::string& text)
{
    return flex_string(text); // the same quoting rules
}

std::string scanner_rules(const std::vector<Keyword>& table)
{
    std::ostringstream out;
    for (const auto& k : table) {
        if (k.value == "class" || k.value == "unscanned")
            continue;
        out << flex_string(k.text) << "\t";
        if (k.value == "none")
            out << "{ return TOKEN(" << k.name << "); }";
        else if (k.value == "text")
            out << "{ yylval->text = new std::string(yytext); return TOKEN(" << k.name << "); }";
        else if (k.value.rfind("int ", 0) == 0)
            out << "{ yylval->ival = " << k.value.substr(4) << "; return TOKEN(" << k.name << "); }";
        else if (k.value.rfind("number ", 0) == 0)
            out << "{ yylval->quantity = new Quantity(" << k.value.substr(7)
                << ", VESKunits::unitless); return TOKEN(" << k.name << "); }";
        else if (k.value == "show")
            out << "{ show_pelmar(); }";
        else
            fail("unknown value kind '" + k.value + "' on line " + std::to_string(k.line));
        out << "\n";
    }
    return out.str();
}

std::string parser_tokens(const std::vector<Keyword>& table)
{
    // One declaration per code; the first spelling of a plain keyword becomes
    // its alias so that grammar rules can name it as written in scripts.
    std::map<int, const Keyword*> first;
    std::map<std::string, int> code_of_name;
    std::map<int, std::string> type_of_code;
    for (const auto& k : table) {
        if (k.value == "show")
            continue;
        auto named = code_of_name.find(k.name);
        if (named != code_of_name.end() && named->second != k.code)
            fail("token " + k.name + " has two codes");
        code_of_name[k.name] = k.code;
        auto seen = first.find(k.code);
        if (seen != first.end() && seen->second->name != k.name)
            fail("code " + std::to_string(k.code) + " has two names");
        std::string type;
        if (k.value == "text")
            type = "text";
        else if (k.value.rfind("int ", 0) == 0)
            type = "ival";
        else if (k.value.rfind("number ", 0) == 0)
            type = "quantity";
        else if (k.value == "class")
            type = (k.name == "NUMBER") ? "quantity" : "text";
        auto typed = type_of_code.find(k.code);
        if (typed != type_of_code.end() && typed->second != type)
            fail("code " + std::to_string(k.code) + " mixes value kinds");
        type_of_code[k.code] = type;
        first.emplace(k.code, &k);
    }
    std::ostringstream out;
    for (const auto& [code, k] : first) {
        const std::string& type = type_of_code[code];
        out << "%token ";
        if (!type.empty())
            out << "<" << type << "> ";
        out << k->name << " " << code;
        if (k->value == "none")
            out << " " << bison_alias(k->text);
        out << "\n";
    }
    return out.str();
}

std::string spellings(const std::vector<Keyword>& table)
{
    std::ostringstream out;
    for (const auto& k : table)
        if (k.value != "class" && k.value != "unscanned" && k.value != "show")
            out << "{" << k.code << ", " << flex_string(k.text) << "},\n";
    return out.str();
}

std::string read_file(const std::string& path)
{
    auto text = build_tool::read_text(path);
    if (!text)
        fail("cannot read " + path);
    return *text;
}

// The plain keywords' aliases: the first spelling of each code, as
// parser_tokens declares them; and every spelling of a plain keyword with the
// alias of its code.
struct Aliases
{
    std::set<std::string> declared;
    std::map<std::string, std::string> first_of; // spelling -> the alias of its code
};

Aliases aliases_of(const std::vector<Keyword>& table)
{
    Aliases a;
    std::map<int, const Keyword*> first;
    for (const auto& k : table)
        if (k.value != "show")
            first.emplace(k.code, &k);
    for (const auto& [code, k] : first)
        if (k->value == "none")
            a.declared.insert(k->text);
    for (const auto& k : table)
        if (k.value == "none" && first.count(k.code) && first.at(k.code)->value == "none")
            a.first_of.emplace(k.text, first.at(k.code)->text);
    return a;
}

struct Word
{
    std::string text;
    int line;
};

// The double-quoted words of a bison grammar: in its precedence and token
// declarations before the first "%%" line, and in its rules up to the next,
// outside comments, actions ({...}) and character literals.
std::vector<Word> grammar_words(const std::string& text)
{
    std::vector<Word> words;
    std::size_t i = 0;
    int line = 1;
    auto quoted = [&](char quote) {
        // From the opening quote at i to just past the closing one.
        std::string inner;
        for (++i; i < text.size() && text[i] != quote && text[i] != '\n'; ++i) {
            if (text[i] == '\\' && i + 1 < text.size())
                inner += text[++i];
            else
                inner += text[i];
        }
        ++i;
        return inner;
    };
    // The declarations.
    while (i < text.size()) {
        const std::size_t end = std::min(text.find('\n', i), text.size());
        const std::string l = text.substr(i, end - i);
        if (l.rfind("%%", 0) == 0 && l.find_first_not_of(" \t\r", 2) == std::string::npos) {
            i = end + 1;
            ++line;
            break;
        }
        for (const char* d : {"%token", "%left", "%right", "%nonassoc", "%precedence"})
            if (l.rfind(d, 0) == 0)
                for (std::size_t q = l.find('"'); q != std::string::npos; q = l.find('"', q)) {
                    std::size_t e = l.find('"', q + 1);
                    if (e == std::string::npos)
                        break;
                    words.push_back({l.substr(q + 1, e - q - 1), line});
                    q = e + 1;
                }
        i = end + 1;
        ++line;
    }
    // The rules.
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
            if (text.compare(i, 2, "%%") == 0)
                break;
        } else if (text.compare(i, 2, "//") == 0) {
            i = std::min(text.find('\n', i), text.size());
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t e = std::min(text.find("*/", i + 2), text.size());
            line += static_cast<int>(std::count(text.begin() + static_cast<long>(i), text.begin() + static_cast<long>(e), '\n'));
            i = e + 2;
        } else if (c == '{') {
            int depth = 0;
            for (; i < text.size(); ++i) {
                const char d = text[i];
                if (d == '\n')
                    ++line;
                else if (d == '"' || d == '\'') {
                    quoted(d);
                    --i;
                } else if (d == '{')
                    ++depth;
                else if (d == '}' && --depth == 0)
                    break;
            }
            ++i;
        } else if (c == '\'') {
            quoted(c);
        } else if (c == '"') {
            const int at = line;
            words.push_back({quoted(c), at});
        } else {
            ++i;
        }
    }
    return words;
}

// Fails on the first words of the grammar that are no keywords, naming each.
void check_grammar_words(const std::string& grammar_path, const std::string& table_path,
                         const std::vector<Keyword>& table)
{
    const Aliases aliases = aliases_of(table);
    std::ostringstream problems;
    int count = 0;
    for (const Word& w : grammar_words(read_file(grammar_path))) {
        if (aliases.declared.count(w.text))
            continue;
        ++count;
        problems << "\n" << grammar_path << ":" << w.line << ": \"" << w.text << "\" ";
        const auto other = aliases.first_of.find(w.text);
        if (other != aliases.first_of.end())
            problems << "is another spelling of the keyword \"" << other->second
                     << "\": a rule names a keyword by its first spelling in " << table_path << ", \""
                     << other->second << "\".";
        else
            problems << "is no keyword of " << table_path
                     << ", so no script can write it and its rule never matches: give it a row there (a code "
                        "of its own, a KW_ name, none, the word as scripts write it).";
    }
    if (count > 0)
        fail(std::to_string(count) + " word(s) of the grammar are no keywords:" + problems.str());
}

// The scanner's definition of a comment: any opener of the language, then
// the rest of its line.
std::string comment_definition()
{
    std::string openers;
    for (const std::string_view opener : zuv_comments::openers) {
        if (opener.empty() || opener.find_first_of("\"\\") != std::string_view::npos)
            fail("a comment opener of comments.h is empty or holds a double quote or a backslash");
        openers += openers.empty() ? "(" : "|";
        openers += '"';
        openers += opener;
        openers += '"';
    }
    return "COMMENT " + openers + ")[^\\r\\n]*\n";
}

void write_expanded(const std::string& template_path,
                    const std::vector<std::pair<std::string, std::string>>& markers, const std::string& out_path)
{
    std::string text = read_file(template_path);
    for (const auto& [marker, replacement] : markers) {
        auto at = text.find(marker + "\n");
        if (at == std::string::npos)
            fail(template_path + " lacks the line " + marker);
        text.replace(at, marker.size() + 1, replacement);
    }
    std::ofstream out(out_path);
    out << text;
    if (!out)
        fail("cannot write " + out_path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7)
        fail("usage: vesk_keywordgen TABLE LEX_TEMPLATE YY_TEMPLATE LEX_OUT YY_OUT [SPELLINGS_OUT]");
    auto table = read_table(argv[1]);
    std::set<std::string> texts;
    for (const auto& k : table)
        if (k.value != "class" && k.value != "unscanned" && !texts.insert(k.text).second)
            fail("keyword '" + k.text + "' is listed twice");
    check_grammar_words(argv[3], argv[1], table);
    write_expanded(argv[2], {{"@COMMENT_DEFINITION@", comment_definition()}, {"@KEYWORD_RULES@", scanner_rules(table)}},
                   argv[4]);
    write_expanded(argv[3], {{"@KEYWORD_TOKENS@", parser_tokens(table)}}, argv[5]);
    if (argc == 7) {
        std::ofstream out(argv[6]);
        out << spellings(table);
        if (!out)
            fail(std::string("cannot write ") + argv[6]);
    }
    return 0;
}
