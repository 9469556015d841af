// Build tool: turns the keyword table of the input language into the scanner's
// keyword rules and the parser's token declarations, so that scanner and
// parser share one vocabulary and one numbering.
//
//   vesk_keywordgen TABLE LEX_TEMPLATE YY_TEMPLATE LEX_OUT YY_OUT
//
// The templates hold the line "@KEYWORD_RULES@" (scanner) and
// "@KEYWORD_TOKENS@" (parser), which are replaced by the generated text.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "build_tool_text.h"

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

std::string read_file(const std::string& path)
{
    auto text = build_tool::read_text(path);
    if (!text)
        fail("cannot read " + path);
    return *text;
}

void write_expanded(const std::string& template_path, const std::string& marker,
                    const std::string& replacement, const std::string& out_path)
{
    std::string text = read_file(template_path);
    auto at = text.find(marker + "\n");
    if (at == std::string::npos)
        fail(template_path + " lacks the line " + marker);
    text.replace(at, marker.size() + 1, replacement);
    std::ofstream out(out_path);
    out << text;
    if (!out)
        fail("cannot write " + out_path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        fail("usage: vesk_keywordgen TABLE LEX_TEMPLATE YY_TEMPLATE LEX_OUT YY_OUT");
    auto table = read_table(argv[1]);
    std::set<std::string> texts;
    for (const auto& k : table)
        if (k.value != "class" && k.value != "unscanned" && !texts.insert(k.text).second)
            fail("keyword '" + k.text + "' is listed twice");
    write_expanded(argv[2], "@KEYWORD_RULES@", scanner_rules(table), argv[4]);
    write_expanded(argv[3], "@KEYWORD_TOKENS@", parser_tokens(table), argv[5]);
    return 0;
}
