// Build tool: writes the language reference (docs/language.md) from the
// grammar and the keyword table, and checks that every grammar rule carries
// its reference entry.
//
//   vesk_langrefgen TABLE GRAMMAR --write OUT.md [--examples OUT.txt] [--declarations DIR]
//   vesk_langrefgen TABLE GRAMMAR --check [--declarations DIR]
//
// A reference entry is a group of comment lines starting with "//@" written
// inside a rule, below its symbols or its action and before the next "|" or
// ";":
//
//   | "check" "model"
//       { $$ = make_command(check_model, ...); }
//       //@ model: Checks that every element's nodes and material exist.
//       //@ e.g. check model;
//
// The first line names the section and says what the statement does (more
// "//@" lines continue the description); "//@ e.g." gives one example line.
// The name and unit kind of each argument come from the action's
// {$N, "name", isKind} triples; an argument that the action passes on without
// one is named by a line "//@ $N name isKind" ("any" for any value). An
// argument that the command function takes as a std::string is a text in
// double quotes, whatever its unit check: the declarations of the command
// functions (the headers of DIR, src/commands) give the type of each
// parameter, and the triples of make_command(function, ...) follow the
// function's parameters in order. A word
// group of which the statement takes only some words lists them in a line
// "//@ $N one of WORD WORD ..."; words of the group that the statement reads
// but that fail it are marked in the list by a line
// "//@ $N fails WORD ...: why".
// A nonterminal that is only a piece of other statements (a list, a block)
// carries "//@ piece NAME: description" just before its name instead; its
// rules need no entries. A rule made of plain keywords and one statement
// nonterminal (such as "add" material_definition) passes its statements on
// and needs no entry either: their syntax lines show its keywords.
//
// With --write the tool always writes the reference, leaving out nothing it
// can show, and says how many problems it found; with --check it lists each
// problem with what to add and where, and fails when there is any.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "build_tool_text.h"

namespace {

// Exit status 2 keeps an unusable input or command line apart from status 1, which main returns
// when --check finds problems in the entries. It does not return, so callers such as read_file
// need no fallback value after it.
[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "vesk_langrefgen: " << message << std::endl;
    std::exit(2);
}

// Turns a missing text into the end of the run, so that the readers below can work on a plain
// string and need no error path of their own.
std::string read_file(const std::string& path)
{
    auto text = build_tool::read_text(path);
    if (!text)
        fail("cannot read " + path);
    return *text;
}

// A string of blanks alone gives an empty string; that case has to leave before substr, since b
// would be npos. The set holds "\r", so a line taken from a file with CR LF ends loses its
// carriage return here, as does "%%\r" before it is compared with "%%".
std::string trim(const std::string& s)
{
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// rfind with start 0 can match at position 0 only, so the rest of the string is not searched. An
// empty prefix matches every string.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// ---------------------------------------------------------------- keywords

struct Keyword
{
    // One row of the keyword table without its code column: the tool tells tokens apart by name.
    // Several rows may share a name; they are then spellings of one token.
    std::string name;
    std::string value; // none, text, int N, number V, class, show, unscanned
    std::string text;
};

// The four containers are filled together by read_vocabulary. A name in value_of has an entry in
// spellings with at least one text, so code that has asked is_token or is_plain may use
// spellings.at(name) and front() without a further check.
struct Vocabulary
{
    // Keeps the order of the file, which decides ties: of two rows with the same text, tokenize
    // takes the one that comes first.
    std::vector<Keyword> table;
    std::map<std::string, std::vector<std::string>> spellings; // token name -> texts, table order
    std::map<std::string, std::string> value_of;               // token name -> value kind
    std::map<std::string, std::string> name_of_alias;          // first spelling -> token name

    // Asks by token name (as KW_ names are), not by the word a script holds; a quoted word of the
    // grammar goes through name_of_alias first.
    bool is_token(const std::string& name) const { return value_of.count(name) > 0; }
    // A token that stands for itself (no value): a keyword or an operator.
    bool is_plain(const std::string& name) const
    {
        auto it = value_of.find(name);
        return it != value_of.end() && it->second == "none";
    }
};

// Rows that do not have four columns are passed over without a message, and so are "show" rows,
// whose spellings therefore count as no token in examples and do not appear among the reserved
// words.
Vocabulary read_vocabulary(const std::string& path)
{
    std::istringstream in(read_file(path));
    Vocabulary v;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> parts = build_tool::split_tabs(line);
        if (parts.size() != 4 || parts[2] == "show")
            continue;
        Keyword k{parts[1], parts[2], parts[3]};
        v.table.push_back(k);
        // The emptiness of this list tells whether the row is the first of its token, so the alias
        // has to be set before the text is appended. With the rows "node" and "nodes" under one
        // plain token, name_of_alias gets "node" alone while spellings gets both, "node" in front.
        auto& texts = v.spellings[k.name];
        if (texts.empty() && k.value == "none")
            v.name_of_alias[k.text] = k.name;
        texts.push_back(k.text);
        // "int 3" and "number 0.5" both become "value", as the reference cares only that the word
        // carries something, not what. emplace keeps the kind of the token's first row when later
        // rows follow.
        std::string kind = k.value;
        if (starts_with(kind, "int ") || starts_with(kind, "number "))
            kind = "value";
        v.value_of.emplace(k.name, kind);
    }
    return v;
}

// ----------------------------------------------------------------- grammar

struct Annotation
{
    // Line of the grammar file where the note stands, kept so that a problem can point at the note
    // itself and not just at its rule.
    int line;
    std::string text; // after "//@", trimmed
};

struct Symbol
{
    // read_grammar gives each bare name the kind Nonterminal, token names too, because it does not
    // know the vocabulary. Code that needs the difference asks Vocabulary::is_token or is_plain
    // with the text.
    enum Kind { Keyword, Char, Token, Nonterminal } kind;
    std::string text; // alias text, char, token name or nonterminal name
    int line;
};

// One way to write a nonterminal. symbols[i] is what the action calls $(i+1), an offset that the
// code below applies wherever it goes from a place in this vector to a slot number.
struct Alternative
{
    std::string lhs;
    int line = 0;
    std::vector<Symbol> symbols;
    // Text of the rule's action with its outer braces; if the rule has several actions, their
    // texts are joined in the order they stand.
    std::string action;
    std::vector<Annotation> notes;
};

// All alternatives of one name, in the order of the grammar. Forms point at the alternatives kept
// here, so these vectors must not change once read_reference has run.
struct Nonterminal
{
    std::string name;
    int line = 0;
    std::vector<Alternative> alternatives;
    std::vector<Annotation> notes; // "//@" lines written before its name
};

struct Grammar
{
    // Used as the front of each problem message and of each line in the examples file, in the form
    // path:line.
    std::string path;
    std::vector<Nonterminal> rules;
    std::vector<Annotation> stray; // "//@" lines inside no rule
};

// Splits the rules section of a bison file into nonterminals and their
// alternatives, keeping the "//@" comment lines where they stand.
Grammar read_grammar(const std::string& path)
{
    // The whole file is held in memory and walked by one position. Each branch of the loop below
    // recognises one kind of text at pos, handles it and moves on through advance_to, which keeps
    // the line number in step.
    const std::string text = read_file(path);
    Grammar g;
    g.path = path;
    std::size_t pos = 0;
    int line = 1;
    // Counts the line ends between the current position and p and adds them to the current line,
    // so p must not lie before pos, and line and pos must be changed together.
    auto line_at = [&](std::size_t p) {
        return line + static_cast<int>(std::count(text.begin() + static_cast<long>(pos), text.begin() + static_cast<long>(p), '\n'));
    };
    // Find the first "%%" line.
    {
        // Lines are measured while they are read: offset is where line l begins, and l.size() + 1
        // steps over it and its line end. What stands before the first "%%" (declarations,
        // prologue) is skipped, quotes and braces in it included.
        std::istringstream in(text);
        std::string l;
        std::size_t offset = 0;
        bool found = false;
        while (std::getline(in, l)) {
            if (trim(l) == "%%") {
                // The line is computed before pos moves, since line_at counts from pos. Swapping
                // the two statements would count no line ends, and every later message would name
                // a line too far up.
                line = line_at(offset + l.size() + 1);
                pos = offset + l.size() + 1;
                found = true;
                break;
            }
            offset += l.size() + 1;
        }
        if (!found)
            fail(path + " has no rules section");
    }

    // Both pointers aim into vectors that grow. They are taken anew right after each push_back,
    // and a nonterminal is added only while alternative is null, so no pointer into a moved vector
    // is used.
    Nonterminal* current = nullptr;
    Alternative* alternative = nullptr;
    // A note met between two rules cannot be judged yet: it belongs to the next nonterminal if one
    // follows, and is stray if none does.
    std::vector<Annotation> pending; // notes before a nonterminal's name
    bool expect_colon = false;

    // Same order as above: the line first, from the old position, then the position.
    auto advance_to = [&](std::size_t p) {
        line = line_at(p);
        pos = p;
    };
    auto end_alternative = [&]() { alternative = nullptr; };

    // The order of the tests matters. "%%" is looked for before a single "%", and "//@" before
    // "//"; the other way round the end of the rules would be read as a directive and the
    // reference entries would be dropped as ordinary comments.
    while (pos < text.size()) {
        const char c = text[pos];
        if (std::isspace(static_cast<unsigned char>(c))) {
            advance_to(pos + 1);
            continue;
        }
        if (starts_with(text.substr(pos, 2), "%%"))
            break; // the epilogue
        // A note goes to the alternative that is open. After the ";" of a rule none is open, so a
        // note written one line too low is put with the following nonterminal, where
        // read_reference reports it unless it is a "piece" line.
        if (text.compare(pos, 3, "//@") == 0) {
            auto end = text.find('\n', pos);
            Annotation a{line, trim(text.substr(pos + 3, end - pos - 3))};
            if (alternative)
                alternative->notes.push_back(a);
            else
                pending.push_back(a); // judged when the next nonterminal's name comes
            advance_to(end);
            continue;
        }
        if (text.compare(pos, 2, "//") == 0) {
            advance_to(text.find('\n', pos));
            continue;
        }
        if (text.compare(pos, 2, "/*") == 0) {
            auto end = text.find("*/", pos + 2);
            if (end == std::string::npos)
                fail(path + ":" + std::to_string(line) + ": unterminated comment");
            advance_to(end + 2);
            continue;
        }
        // Everything between the braces is copied as action text, so a "//@" line inside them is
        // not seen as a note; entries have to stand outside the action.
        if (c == '{') {
            // An action: up to the matching brace, skipping strings and chars.
            int depth = 0;
            std::size_t p = pos;
            for (; p < text.size(); ++p) {
                const char d = text[p];
                // Braces in a quoted text or character, such as '{', must not change the depth.
                // The inner loop stops on the closing quote and steps over a character after a
                // backslash, so an escaped quote does not end the text.
                if (d == '"' || d == '\'') {
                    for (++p; p < text.size() && text[p] != d; ++p)
                        if (text[p] == '\\')
                            ++p;
                } else if (d == '{') {
                    ++depth;
                } else if (d == '}' && --depth == 0) {
                    break;
                }
            }
            // p stands on the matching brace here, and p + 1 - pos includes it. An action outside
            // any alternative is skipped without being kept.
            if (alternative)
                alternative->action += text.substr(pos, p + 1 - pos);
            advance_to(p + 1);
            continue;
        }
        // Double quotes give a keyword, written as the alias of its token, and single quotes a
        // character. The text between them is kept as it stands in the file.
        if (c == '"' || c == '\'') {
            std::size_t p = pos + 1;
            for (; p < text.size() && text[p] != c; ++p)
                if (text[p] == '\\')
                    ++p;
            const std::string inner = text.substr(pos + 1, p - pos - 1);
            if (alternative)
                alternative->symbols.push_back({c == '"' ? Symbol::Keyword : Symbol::Char, inner, line});
            advance_to(p + 1);
            continue;
        }
        // Only the colon announced by a nonterminal's name opens its first alternative. An
        // alternative without symbols is still recorded, so an empty rule appears with an empty
        // symbol list.
        if (c == ':' && expect_colon) {
            expect_colon = false;
            current->alternatives.push_back({current->name, line, {}, {}, {}});
            alternative = &current->alternatives.back();
            advance_to(pos + 1);
            continue;
        }
        // The new alternative takes the line of its "|", which is the line a missing entry is
        // reported at.
        if (c == '|' && current) {
            current->alternatives.push_back({current->name, line, {}, {}, {}});
            alternative = &current->alternatives.back();
            advance_to(pos + 1);
            continue;
        }
        // Closing the alternative is what lets the next name be read as a new nonterminal; until
        // then each name counts as a symbol of the rule.
        if (c == ';' && alternative) {
            end_alternative();
            advance_to(pos + 1);
            continue;
        }
        // The token after %prec is skipped together with the word. It sets a precedence and is
        // nothing a script writes, so as a symbol it would show up in the syntax line and be
        // demanded from the example.
        if (c == '%') {
            // %prec NAME, %empty
            std::size_t p = pos + 1;
            while (p < text.size() && (std::isalnum(static_cast<unsigned char>(text[p])) || text[p] == '_'))
                ++p;
            const std::string word = text.substr(pos, p - pos);
            if (word == "%prec") {
                while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
                    ++p;
                while (p < text.size() && (std::isalnum(static_cast<unsigned char>(text[p])) || text[p] == '_'))
                    ++p;
            }
            advance_to(p);
            continue;
        }
        // Names may hold dots after their first character. Digits are accepted inside a name but
        // do not start one.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t p = pos;
            while (p < text.size() && (std::isalnum(static_cast<unsigned char>(text[p])) || text[p] == '_' || text[p] == '.'))
                ++p;
            const std::string word = text.substr(pos, p - pos);
            // A name followed by ':' starts a nonterminal.
            std::size_t q = p;
            // The look ahead passes over blanks and line ends, so the colon may stand on the line
            // below the name. Only the name is consumed here; the loop meets the colon itself
            // next, with expect_colon set.
            while (q < text.size() && std::isspace(static_cast<unsigned char>(text[q])))
                ++q;
            if (!alternative && q < text.size() && text[q] == ':') {
                // The notes gathered since the last rule move to this nonterminal, and pending is
                // emptied so that they are not given to the next one as well.
                g.rules.push_back({word, line, {}, pending});
                pending.clear();
                current = &g.rules.back();
                expect_colon = true;
            } else if (alternative) {
                alternative->symbols.push_back({Symbol::Nonterminal, word, line});
            }
            advance_to(p);
            continue;
        }
        // A character that no branch takes is passed over, so punctuation the tool has no use for
        // does not stop the reading.
        advance_to(pos + 1);
    }
    // What is still pending had no nonterminal after it before the rules ended.
    for (const Annotation& a : pending)
        g.stray.push_back(a);
    return g;
}

// ----------------------------------------------------------------- entries

const std::vector<std::pair<std::string, std::string>>& sections()
{
    // The first string is the key that entries write before their colon, the second the heading.
    // The order here is the order of the contents list and of the sections in the reference, so a
    // new section needs a row here and nothing else.
    static const std::vector<std::pair<std::string, std::string>> list = {
        {"language", "Statements and expressions"},
        {"model", "Model"},
        {"nodes", "Nodes and supports"},
        {"materials", "Materials"},
        {"elements", "Elements"},
        {"loads", "Loads"},
        {"analysis", "Analysis"},
        {"output", "Output"},
        {"restart", "Restart"},
        {"tests", "Tests"},
        {"stochastic", "Random variables and fields"},
    };
    return list;
}

bool known_section(const std::string& key)
{
    for (const auto& [k, title] : sections())
        if (k == key)
            return true;
    return false;
}

// Builds the list of keys for the messages from the same table, so that the advice given to
// whoever writes an entry cannot differ from what known_section accepts.
std::string section_keys()
{
    std::string s;
    for (const auto& [k, title] : sections())
        s += (s.empty() ? "" : " ") + k;
    return s;
}

// Name and kind of value of one slot. Besides a unit check, the check may be the word "text", set
// when the command function takes the parameter as a string.
struct Argument
{
    std::string name;
    std::string check; // unit check expression, "any", or empty
};

// What one rule contributes to the reference, gathered from its notes, its action and the rules
// that pass it on. The maps use the slot number $N, which starts at 1, while rule->symbols starts
// at 0.
struct Form
{
    // Points into the Grammar given to read_reference, which must therefore outlive the forms.
    const Alternative* rule = nullptr;
    std::string section;
    std::string description;
    std::string example;
    std::map<int, Argument> arguments; // by $N
    std::map<int, std::vector<std::string>> words; // by $N: the words of a value group this statement takes
    std::map<int, std::pair<std::vector<std::string>, std::string>> failing; // by $N: words that fail it, and why
    std::string prefix, suffix;        // keywords of the rules that pass it on
};

// A nonterminal described once under its own heading. Syntax lines show its title in square
// brackets in place of its rules.
struct Piece
{
    std::string nonterminal;
    std::string title;
    std::string description;
};

// Problems are collected and not acted on at once, so that one run lists them all. The path has to
// be set before the first add, because it is copied into each message.
struct Problems
{
    std::string path;
    std::vector<std::string> list;
    void add(int line, const std::string& message) { list.push_back(path + ":" + std::to_string(line) + ": " + message); }
};

// Splits at top-level commas (outside (), <> and quotes).
std::vector<std::string> split_top(const std::string& s)
{
    // Three triples parts come out of "$3, "a,b", isThisUnit<1,0,-2>": the commas in the quotes
    // and in the angle brackets do not split. Braces are not counted, so callers pass the text
    // inside an innermost pair. An empty text gives one empty part, not none.
    std::vector<std::string> parts;
    int depth = 0;
    std::string cur;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // The arrow is copied as a pair, as its ">" would otherwise count as a closing bracket,
        // take the depth to -1 and hide the commas after it.
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '>') {
            cur += "->";
            ++i;
            continue;
        }
        // A quoted stretch is taken in one step, brackets and commas included. Without a closing
        // quote it runs to the end of the text.
        if (c == '"') {
            auto e = s.find('"', i + 1);
            if (e == std::string::npos)
                e = s.size() - 1;
            cur += s.substr(i, e - i + 1);
            i = e;
            continue;
        }
        if (c == '(' || c == '<' || c == '[')
            ++depth;
        else if (c == ')' || c == '>' || c == ']')
            --depth;
        // Each part is trimmed when it is stored, and the last one, which no comma ends, is added
        // after the loop.
        if (c == ',' && depth == 0) {
            parts.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(trim(cur));
    return parts;
}

// ------------------------------------------------------------ declarations

// For each command function declared once in the headers: whether each of its
// parameters, in order, is a text (a std::string). A name declared with two
// parameter lists is left out.
using TextParameters = std::map<std::string, std::vector<bool>>;

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Adds the declarations of one header to found, and notes in ambiguous the names that came with
// differing lists. It is a search by pattern, not a parser of C++: a declaration it does not
// recognise is left out, and its arguments then keep the check written in the grammar.
void read_declarations(const std::string& text, TextParameters& found, std::set<std::string>& ambiguous)
{
    // Without comments, which may hold parentheses.
    std::string code;
    // A line comment is skipped up to its line end, which stays in the text: the - 1 is made good
    // by the loop's ++i. A block comment leaves one blank behind, so that the words on its two
    // sides do not grow together.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            i = std::min(text.find('\n', i), text.size()) - 1;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = std::min(text.find("*/", i + 2), text.size() - 2) + 1;
            code += ' ';
        } else {
            code += text[i];
        }
    }
    // NAME ( parameters without parentheses ) ;  after a type word.
    for (std::size_t open = code.find('('); open != std::string::npos; open = code.find('(', open + 1)) {
        // From the opening bracket three marks walk backwards: end after the name, begin at its
        // first character, before at the end of what stands in front. For "int check(int a);" the
        // name is "check" and the character before is the "t" of "int".
        std::size_t end = open;
        while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1])))
            --end;
        std::size_t begin = end;
        while (begin > 0 && is_name_char(code[begin - 1]))
            --begin;
        std::size_t before = begin;
        while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1])))
            --before;
        // A declaration needs a name and at least one blank in front of it, after a type word or a
        // ">", "*" or "&". So "std::string* f(" fits, while "int *f(" and "ns::f(" are passed
        // over, and so is a bracket without a name.
        if (begin == end || before == begin || before == 0 ||
            !(is_name_char(code[before - 1]) || code[before - 1] == '>' || code[before - 1] == '*' ||
              code[before - 1] == '&'))
            continue;
        // The next bracket has to be the closing one, so parameter lists that hold brackets
        // themselves, such as function pointers, are not taken.
        const std::size_t close = code.find_first_of("()", open + 1);
        if (close == std::string::npos || code[close] != ')')
            continue;
        const std::size_t after = code.find_first_not_of(" \t\r\n", close + 1);
        // Requiring the semicolon right after the bracket leaves out definitions with a body.
        if (after == std::string::npos || code[after] != ';')
            continue;
        const std::string name = code.substr(begin, end - begin);
        std::vector<bool> texts;
        const std::string parameters = trim(code.substr(open + 1, close - open - 1));
        // An empty list and "void" must not reach split_top, which would return one part for them
        // and make the function seem to have one parameter.
        if (!parameters.empty() && parameters != "void")
            for (const std::string& p : split_top(parameters))
                texts.push_back(p.find("string") != std::string::npos);
        // emplace keeps the first list. A repeated declaration with the same flags is no conflict,
        // and since only text or not text is kept, f(int) and f(double) count as the same list as
        // well.
        auto [it, inserted] = found.emplace(name, texts);
        if (!inserted && it->second != texts)
            ambiguous.insert(name);
    }
}

// The declarations of every header (.h) of a folder.
TextParameters read_declaration_folder(const std::string& folder)
{
    // Reads all headers before dropping any name. A name erased as soon as it proved ambiguous
    // could be entered again by a later header and would then look unique.
    TextParameters found;
    std::set<std::string> ambiguous;
    std::error_code error;
    std::vector<std::filesystem::path> headers;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".h")
            headers.push_back(entry.path());
    // A folder that cannot be listed, or one without headers, ends the run. Going on would
    // silently describe text parameters by their unit checks.
    if (error || headers.empty())
        fail("no headers of command functions in " + folder);
    // The order in which a folder is listed is not fixed; sorting makes the run the same
    // everywhere.
    std::sort(headers.begin(), headers.end());
    for (const auto& h : headers)
        read_declarations(read_file(h.string()), found, ambiguous);
    for (const std::string& name : ambiguous)
        found.erase(name);
    return found;
}

// The {..$N.., "name", check} triples of an action. When the action is one
// make_command(function, ...) of a function whose parameters `texts` knows,
// and its triples are as many as the parameters, a triple of a text
// parameter says "text" whatever its check.
std::map<int, Argument> arguments_of_action(const std::string& action, const TextParameters& texts)
{
    // The result by slot number; slots that no triple names are simply absent, and the caller
    // reports those that need a name.
    std::map<int, Argument> found;
    std::vector<std::pair<int, Argument>> triples; // every triple in order; slot 0 when it names none
    // The search starts at 1 to step over the action's own opening brace. A brace whose next brace
    // is another opening one encloses a list, so only the innermost groups are looked at, and of
    // these only the ones with three parts.
    for (std::size_t open = action.find('{', 1); open != std::string::npos; open = action.find('{', open + 1)) {
        const auto close = action.find_first_of("{}", open + 1);
        if (close == std::string::npos || action[close] != '}')
            continue;
        const auto parts = split_top(action.substr(open + 1, close - open - 1));
        if (parts.size() != 3)
            continue;
        const auto dollar = parts[0].find('$');
        // The digits after the first "$" give the slot, whatever surrounds it: "std::move($3)"
        // gives 3. atoi stops at the first character that is no digit, and "$$" gives 0, which
        // counts as no slot.
        const int slot = dollar == std::string::npos ? 0 : std::atoi(parts[0].c_str() + dollar + 1);
        // A quoted name loses its quotes. A name taken from another token has no fixed text to
        // show and becomes "value"; a group whose middle part is neither is no argument and is
        // dropped.
        std::string name = parts[1];
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        else if (name.find('$') != std::string::npos)
            name = "value"; // named by another token's text
        else
            continue;
        // Triples without a slot are kept too. An argument the rule builds itself still fills one
        // parameter of the function, and leaving it out would shift the types of all that follow.
        triples.push_back({slot, {name, parts[2]}});
    }
    const std::string call = "make_command(";
    const auto at = action.find(call);
    // With two calls in one action the triples could belong to either, so the types are applied
    // only when the call occurs once.
    if (at != std::string::npos && action.find(call, at + 1) == std::string::npos) {
        std::size_t b = at + call.size();
        while (b < action.size() && std::isspace(static_cast<unsigned char>(action[b])))
            ++b;
        std::size_t e = b;
        while (e < action.size() && is_name_char(action[e]))
            ++e;
        // Equal counts are required because flag i is laid on triple i. For f(int, std::string)
        // with the triples {$2, "number", isAdimensional} and {$4, "file", isAdimensional}, slot 4
        // becomes "text" and slot 2 keeps its check.
        const auto declared = texts.find(action.substr(b, e - b));
        if (declared != texts.end() && declared->second.size() == triples.size())
            for (std::size_t i = 0; i < triples.size(); ++i)
                if (declared->second[i])
                    triples[i].second.check = "text";
    }
    // Where an action uses one slot in several triples, the first gives its name and check.
    // Triples with slot 0 have served their purpose above and are left out.
    for (const auto& [slot, arg] : triples)
        if (slot > 0 && !found.count(slot))
            found[slot] = arg;
    return found;
}

bool is_value_slot(const Symbol& s, const Vocabulary& v, const std::set<std::string>& pieces)
{
    // Only an expression or a token that carries a value can be an argument; plain keywords,
    // characters and pieces cannot. The token test works on kind Nonterminal because bare names
    // are stored with it.
    if (s.kind == Symbol::Nonterminal)
        return s.text == "expression" || (v.is_token(s.text) && !v.is_plain(s.text) && !pieces.count(s.text));
    return false;
}

// What a unit check asks for, as a user reads it.
std::string unit_kind(const std::string& check)
{
    // The keys are the checks as written in the grammar. A check used there without a row here is
    // not reported: it falls through to the general phrase at the end, so a new check needs its
    // row here.
    static const std::map<std::string, std::string> kinds = {
        {"isAdimensional", "a plain number (no unit)"},
        {"isLength", "length (`m`, `cm`, `mm`, `km`, `ft`, `inch`)"},
        {"isTime", "time (`s`, `Minute`, `Hour`)"},
        {"isFrequency", "frequency, 1/time (`Hz`, `1/s`)"},
        {"isMass", "mass (`kg`, `lbm`)"},
        {"isArea", "area (`m^2`)"},
        {"isVolume", "volume (`m^3`)"},
        {"isForce", "force (`N`, `kN`, `kip`, `lbf`)"},
        {"isEnergy", "energy (`N*m`)"},
        {"isTorque", "moment (`N*m`, `kN*m`)"},
        {"isPressure", "pressure or stress (`Pa`, `kPa`, `MPa`, `GPa`, `psi`)"},
        {"isPressureOrPascals", "pressure (`Pa`, `kPa`, `MPa`), or a plain number read in Pa"},
        {"isPressureOrStiffness", "pressure or stress (`Pa`, `MPa`, `GPa`), or a stiffness (`N/m`)"},
        {"isReferencePressure",
         "pressure (`Pa`, `kPa`, `MPa`), or a plain number read in Pa and not below 1000"},
        {"isBodyForce", "force per volume (`kN/m^3`)"},
        {"isDensity", "mass density (`kg/m^3`)"},
        {"isVelocity", "velocity (`m/s`)"},
        {"isAcceleration", "acceleration (`m/s^2`, `g`)"},
        {"isAreaMomentOfInertia", "second moment of area (`m^4`)"},
        {"isMassMomentOfInertia", "mass moment of inertia (`kg*m^2`)"},
        {"any", "any value"},
        {"text", "a text in double quotes"},
    };
    // Exact names come first; the tests that follow handle checks with template arguments or
    // function arguments, which cannot be listed one by one.
    auto it = kinds.find(check);
    if (it != kinds.end())
        return it->second;
    // 11 is the length of "isThisUnit<", and 12 takes the closing ">" off as well. The three
    // exponents are those of kg, m and s: "isThisUnit<1, -1, -2>" gives "kg*m^-1*s^-2".
    if (starts_with(check, "isThisUnit<")) {
        const auto inner = split_top(check.substr(11, check.size() - 12));
        if (inner.size() == 3) {
            std::string unit;
            const char* base[] = {"kg", "m", "s"};
            for (int i = 0; i < 3; ++i) {
                // An exponent of 0 leaves its unit out and 1 is written without a power. If all
                // three are 0 nothing is left, and the text becomes "1".
                const std::string e = trim(inner[static_cast<std::size_t>(i)]);
                if (e == "0")
                    continue;
                unit += (unit.empty() ? "" : "*") + std::string(base[i]) + (e == "1" ? "" : "^" + e);
            }
            return "unit `" + (unit.empty() ? std::string("1") : unit) + "`";
        }
    }
    // These checks are calls with an argument, so they are recognised by the function's name
    // anywhere in the text. They depend on a word of the statement itself, which is why each
    // phrase lists the words and their units.
    if (check.find("force2signature") != std::string::npos)
        return "force (`N`) for Fx, Fy, Fz and the fluid forces; moment (`N*m`) for Mx, My, Mz";
    if (check.find("increment_check_of_dof") != std::string::npos)
        return "length for ux, uy, uz; a plain number of radians for rx, ry, rz (a length there is read as radians)";
    if (check.find("dof2signature") != std::string::npos || check.find("value_check_of_dof") != std::string::npos)
        return "length for ux, uy, uz, Ux, Uy, Uz; a plain number for rx, ry, rz; pressure for p";
    return "as the command checks it";
}

// The fallback name for a slot that neither the action nor the entry names. Other names are
// lowered and their underscores become blanks: "SOIL_AXIS" would be shown as "soil axis".
std::string token_title(const std::string& name)
{
    if (name == "STRING")
        return "text in double quotes";
    if (name == "IDENTIFIER")
        return "name";
    if (name == "NUMBER")
        return "number";
    std::string t = name;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return c == '_' ? ' ' : std::tolower(c); });
    return t;
}

// With a backtick inside, the text is fenced by two backticks and a blank on either side; the
// blanks keep a backtick at the edge of the text from joining the fence.
std::string code(const std::string& s)
{
    // Markdown inline code that may itself hold backticks.
    return s.find('`') == std::string::npos ? "`" + s + "`" : "`` " + s + " ``";
}

// ---------------------------------------------------- examples against rules

struct ExampleToken
{
    // Has to be spelled as kind_of_symbol returns it, since match compares the two as strings. The
    // names STRING, IDENTIFIER and NUMBER given by tokenize are thus the token names the grammar
    // must use.
    std::string kind; // token name, or the char for punctuation
    std::string text;
};

// Splits an example line into tokens as the scanner does: the longest match
// wins, a keyword before an identifier of the same length.
bool tokenize(const std::string& line, const Vocabulary& v, std::vector<ExampleToken>& out, std::string& error)
{
    // Tokens are appended to out, which is not cleared first. The only failure is a text without
    // its closing quote; a character that fits nothing becomes a token of its own and is left for
    // match to refuse.
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (line.compare(i, 2, "//") == 0)
            break;
        // A quoted text is taken before the search for the longest match, so that words inside it
        // are not compared with the keywords.
        if (c == '"') {
            auto e = line.find('"', i + 1);
            if (e == std::string::npos) {
                error = "unterminated text";
                return false;
            }
            out.push_back({"STRING", line.substr(i, e - i + 1)});
            i = e + 1;
            continue;
        }
        // Lengths of the name and of the number that could begin here, 0 meaning none. At most one
        // of them is above 0, as a name starts with a letter or "_" and a number with a digit or a
        // point before a digit.
        std::size_t id = 0, num = 0;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
            for (id = 1; i + id < line.size() && (std::isalnum(static_cast<unsigned char>(line[i + id])) || line[i + id] == '_'); ++id) {
            }
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
            // Until the subtraction at the end of this block num is a position in the line, not a
            // length. For "2.5e3*m" at position 0 it comes to 5.
            num = i;
            while (num < line.size() && std::isdigit(static_cast<unsigned char>(line[num])))
                ++num;
            if (num < line.size() && line[num] == '.')
                for (++num; num < line.size() && std::isdigit(static_cast<unsigned char>(line[num])); ++num) {
                }
            // The exponent counts only if a digit follows the e and its sign. In "2e" the number
            // is "2" alone and "e" is left to be read as a name.
            if (num < line.size() && (line[num] == 'e' || line[num] == 'E')) {
                std::size_t e = num + 1;
                if (e < line.size() && (line[e] == '+' || line[e] == '-'))
                    ++e;
                if (e < line.size() && std::isdigit(static_cast<unsigned char>(line[e]))) {
                    while (e < line.size() && std::isdigit(static_cast<unsigned char>(line[e])))
                        ++e;
                    num = e;
                }
            }
            num -= i;
        }
        std::size_t best = 0;
        const Keyword* keyword = nullptr;
        // Rows no longer than the best so far are skipped, so the longest keyword wins and the
        // earlier row wins a tie. Rows of kind "class" and "unscanned" hold no word that the
        // scanner would match.
        for (const Keyword& k : v.table) {
            if (k.value == "class" || k.value == "unscanned" || k.text.size() <= best)
                continue;
            if (line.compare(i, k.text.size(), k.text) == 0) {
                best = k.text.size();
                keyword = &k;
            }
        }
        // The 1 covers a character that neither keyword, name nor number begins with. For "nodes"
        // with a keyword "node" the lengths are 4 and 5, so the name wins; for "node" both are 4,
        // and the keyword is tested first.
        const std::size_t longest = std::max({best, id, num, std::size_t{1}});
        if (keyword && best == longest) {
            out.push_back({keyword->name, keyword->text});
            i += best;
        } else if (id == longest && id > 0) {
            out.push_back({"IDENTIFIER", line.substr(i, id)});
            i += id;
        } else if (num == longest && num > 0) {
            out.push_back({"NUMBER", line.substr(i, num)});
            i += num;
        } else {
            // The kind is the character itself, which is also how a character literal of the
            // grammar appears in a pattern.
            out.push_back({std::string(1, c), std::string(1, c)});
            ++i;
        }
    }
    return true;
}

// A pattern element of a statement: a terminal that must come next, or a
// stretch of tokens (an expression, a piece) of at least one token, with its
// brackets balanced.
struct Pattern
{
    // True for a nonterminal, whose tokens are not checked against its own rules; false for one
    // token whose kind must be equal.
    bool stretch;
    std::string kind;
};

// Tries to lay the pattern from element i on over the tokens from j on, and succeeds only if both
// end together. It backtracks: a stretch is tried at its shortest first and lengthened until the
// rest of the pattern fits.
bool match(const std::vector<Pattern>& p, std::size_t i, const std::vector<ExampleToken>& t, std::size_t j)
{
    if (i == p.size())
        return j == t.size();
    // The bound on j is tested before the token is read, so a pattern longer than the example
    // simply fails.
    if (!p[i].stretch)
        return j < t.size() && t[j].kind == p[i].kind && match(p, i + 1, t, j + 1);
    // For the pattern "f", "(", stretch, ")" and the tokens f ( ( 1 ) ), the stretch takes "( 1
    // )": after "(" and "1" the depth is 1 and no end is tried, after the inner ")" it is 0 and
    // the last ")" fits.
    int depth = 0;
    for (std::size_t k = j; k < t.size(); ++k) {
        const std::string& s = t[k].kind;
        if (s == "(" || s == "{")
            ++depth;
        else if (s == ")" || s == "}")
            --depth;
        // A closing bracket that the stretch did not open belongs to the surrounding pattern, and
        // no longer stretch can be balanced again, so the search stops.
        if (depth < 0)
            return false;
        if (depth == 0 && match(p, i + 1, t, k + 1))
            return true;
    }
    return false;
}

// ------------------------------------------------------------------ reading

struct Reference
{
    // In the order of the rules in the grammar, which is also their order within a section of the
    // reference.
    std::vector<Form> forms;
    std::vector<Piece> pieces;
    Problems problems;
};

// A quoted word that is not the first spelling of a plain token gives an empty kind. The example
// of such a rule then fails to match and is reported.
std::string kind_of_symbol(const Symbol& s, const Vocabulary& v)
{
    if (s.kind == Symbol::Keyword) {
        auto it = v.name_of_alias.find(s.text);
        return it == v.name_of_alias.end() ? std::string() : it->second;
    }
    if (s.kind == Symbol::Char)
        return s.text;
    return s.text;
}

// Writes the rule back in the notation of the grammar, on one line and without its action, for use
// in messages.
std::string rule_text(const Alternative& a)
{
    std::string s = a.lhs + ":";
    for (const Symbol& sym : a.symbols)
        s += " " + (sym.kind == Symbol::Keyword ? "\"" + sym.text + "\""
                    : sym.kind == Symbol::Char ? "'" + sym.text + "'" : sym.text);
    return s;
}

// Indented as it would stand in the grammar, so that the message can be copied there and filled
// in.
const char* kEntryHelp =
    "        //@ SECTION: What the statement does, in one or two sentences.\n"
    "        //@ e.g. one example line of the statement, as a user writes it;\n";

// Works in passes that build on each other: first the nonterminals and pieces, then which rules
// only pass a statement on, then the forms. The second needs the full set of pieces, and the third
// needs the prefixes found by the second. Problems are recorded on the way, and a rule with a
// faulty entry still gives a form as far as it can.
Reference read_reference(const Grammar& g, const Vocabulary& v, const TextParameters& texts)
{
    Reference r;
    r.problems.path = g.path;
    std::set<std::string> defined, pieces;
    // A bare name that is missing here is a token, or is declared elsewhere; the patterns for the
    // examples rest on this difference.
    for (const Nonterminal& n : g.rules)
        defined.insert(n.name);

    for (const Nonterminal& n : g.rules) {
        for (const Annotation& a : n.notes) {
            // Before a nonterminal's name only a "piece" line with a colon is accepted. 6 is the
            // length of "piece ", so "piece node list: One or more tags." gives the title "node
            // list" and the description after the colon.
            if (!starts_with(a.text, "piece ") || a.text.find(':') == std::string::npos) {
                r.problems.add(a.line, "this reference entry stands before the nonterminal " + n.name +
                                           ", not inside one of its rules: move it after the symbols of its rule "
                                           "(before the next \"|\" or \";\"), or make it \"//@ piece NAME: description\" if " +
                                           n.name + " is only a piece of other statements.");
                continue;
            }
            const auto colon = a.text.find(':');
            pieces.insert(n.name);
            r.pieces.push_back({n.name, trim(a.text.substr(6, colon - 6)), trim(a.text.substr(colon + 1))});
        }
    }
    for (const Annotation& a : g.stray)
        r.problems.add(a.line, "this reference entry belongs to no rule: write it inside its rule, below the "
                               "rule's symbols or action and before the next \"|\" or \";\", or remove it if its "
                               "rule is gone.");

    // Which nonterminals pass statements on: a rule of plain keywords and one
    // statement nonterminal, with no entry of its own.
    std::map<std::string, std::pair<std::string, std::string>> context; // nonterminal -> prefix, suffix
    // Maps a nonterminal to the one whose rule passes it on; context holds the words that rule
    // puts around it. Both are filled under the same condition, so a name in one is in the other.
    std::map<std::string, std::string> passed_by;                       // nonterminal -> outer
    // For a bare name this is reached only when it is a plain token, since is_lift has turned down
    // all others, so the lookup of its spellings succeeds.
    auto render_plain = [&](const Symbol& s) {
        if (s.kind == Symbol::Keyword || s.kind == Symbol::Char)
            return s.text;
        return v.spellings.at(s.text).front();
    };
    // Appends to prefix and suffix, so callers must pass empty strings; inner may be set even when
    // the answer is false. For the symbols "add" material_definition ";" it returns true with the
    // inner name material_definition, the prefix "add" and the suffix ";".
    auto is_lift = [&](const Alternative& a, std::string* inner, std::string* prefix, std::string* suffix) {
        // A rule with an entry of its own is a statement to be shown, even if it has the shape of
        // one that passes another on.
        if (!a.notes.empty())
            return false;
        int nonterminals = 0;
        for (const Symbol& s : a.symbols) {
            // Tokens with a value are not in defined and end the test here, as do pieces and
            // expressions: a rule that takes an argument itself is more than a wrapper.
            if (s.kind == Symbol::Nonterminal && !v.is_plain(s.text)) {
                if (!defined.count(s.text) || pieces.count(s.text) || s.text == "expression")
                    return false;
                ++nonterminals;
                *inner = s.text;
            }
        }
        // None means a rule of keywords alone, which is a statement; two or more would leave it
        // open which of them is being passed on.
        if (nonterminals != 1)
            return false;
        bool before = true;
        for (const Symbol& s : a.symbols) {
            if (s.kind == Symbol::Nonterminal && s.text == *inner) {
                before = false;
                continue;
            }
            std::string& side = before ? *prefix : *suffix;
            const std::string word = render_plain(s);
            side += side.empty() ? word : " " + word;
        }
        return true;
    };
    // When several rules pass on the same nonterminal, the first in the grammar gives the words
    // shown around it. The others need no entry either, but their words do not appear.
    for (const Nonterminal& n : g.rules)
        for (const Alternative& a : n.alternatives) {
            std::string inner, prefix, suffix;
            if (!pieces.count(n.name) && is_lift(a, &inner, &prefix, &suffix) && !passed_by.count(inner)) {
                passed_by[inner] = n.name;
                context[inner] = {prefix, suffix};
            }
        }
    // Walks outwards through the rules that pass each other on, putting outer words further out.
    // With A: "x" B and B: "y" C "z", the name C gets the prefix "x y" and the suffix "z". The set
    // seen ends the walk if the rules lead back to a name already visited.
    auto full_context = [&](const std::string& name) {
        std::string prefix, suffix;
        std::set<std::string> seen;
        for (std::string at = name; passed_by.count(at) && seen.insert(at).second; at = passed_by[at]) {
            const auto& [p, s] = context[at];
            if (!p.empty())
                prefix = prefix.empty() ? p : p + " " + prefix;
            if (!s.empty())
                suffix = suffix.empty() ? s : suffix + " " + s;
        }
        return std::make_pair(prefix, suffix);
    };

    for (const Nonterminal& n : g.rules) {
        const bool piece = pieces.count(n.name) > 0;
        for (const Alternative& a : n.alternatives) {
            // "error" is the token bison reserves for recovering from a syntax error; a script
            // cannot write it, so such a rule gets no form and needs no entry.
            const bool has_error = std::any_of(a.symbols.begin(), a.symbols.end(),
                                               [](const Symbol& s) { return s.text == "error"; });
            // A rule that names a token the scanner never produces can never
            // be written: it has nothing to show, and takes no entry.
            const bool unwritable = std::any_of(a.symbols.begin(), a.symbols.end(), [&](const Symbol& s) {
                // is_token is asked first, as value_of.at throws for a name that is not in the
                // table.
                return v.is_token(s.text) && v.value_of.at(s.text) == "unscanned";
            });
            if (unwritable) {
                for (const Annotation& note : a.notes)
                    r.problems.add(note.line, "the rule  " + rule_text(a) +
                                                  "  names a token that no script can write, so it takes no entry: "
                                                  "remove this \"//@\" line.");
                continue;
            }
            std::string inner, prefix, suffix;
            // The strings that is_lift fills are not used here; only its answer counts, and the
            // surrounding words come from full_context. Of the rules skipped, just those of a
            // piece have their notes reported.
            if (piece || has_error || is_lift(a, &inner, &prefix, &suffix)) {
                for (const Annotation& note : a.notes)
                    if (piece)
                        r.problems.add(note.line, "the rules of " + n.name +
                                                      " are a piece of other statements and take no entries: "
                                                      "remove this \"//@\" line or the \"//@ piece\" line of " +
                                                      n.name + ".");
                continue;
            }
            if (a.notes.empty()) {
                // Without notes there is neither a section nor a description to show, so the rule
                // is reported and left out of the reference.
                r.problems.add(a.line, "the rule  " + rule_text(a) +
                                           "  has no reference entry. Add inside the rule, below its symbols or its "
                                           "action and before the next \"|\" or \";\":\n" + kEntryHelp + "    SECTION is one of: " + section_keys() +
                                           ". Name each argument in the action as {$N, \"name\", isKind} or with a "
                                           "line \"//@ $N name isKind\".");
                continue;
            }
            Form f;
            // Taken from the loop's reference to the element in g, not from a copy; a loop by
            // value would leave the pointer dangling.
            f.rule = &a;
            const int first_line = a.notes.front().line;
            // The words left in `words` after "$N KEYWORD ...", and whether
            // each is a word of the value group that the rule's symbol N is.
            const auto groupWords = [&](std::istringstream& words, int slot, std::vector<std::string>& list) {
                // The caller has already read the slot and the words after it, so what is left in
                // the stream is the list. It is filled even when the answer is false.
                std::string word;
                while (words >> word)
                    list.push_back(word);
                const Symbol* symbol = slot >= 1 && slot <= static_cast<int>(a.symbols.size())
                                           ? &a.symbols[static_cast<std::size_t>(slot - 1)]
                                           : nullptr;
                // A group is a token whose rows carry a value, so each spelling is one of the
                // choices. STRING, NUMBER and the like are of kind "class" and have no list of
                // words to choose from.
                const bool group = symbol != nullptr && symbol->kind == Symbol::Nonterminal &&
                                   v.is_token(symbol->text) && !v.is_plain(symbol->text) &&
                                   v.value_of.at(symbol->text) != "class";
                // all_of is true for an empty list, so a line that names no words has to be
                // refused here.
                if (!group || list.empty())
                    return false;
                const auto& spellings = v.spellings.at(symbol->text);
                return std::all_of(list.begin(), list.end(), [&](const std::string& w) {
                    return std::find(spellings.begin(), spellings.end(), w) != spellings.end();
                });
            };
            // Set by the first line that is neither an example nor a "$" line; from then on such
            // lines continue the description.
            bool seen_head = false;
            for (const Annotation& note : a.notes) {
                const std::string& t = note.text;
                // The tests run from the most special form to the free text. The longer "$N" forms
                // have to come before the plain "$N name isKind", which would otherwise take
                // "fails" or "one" as the name.
                if (starts_with(t, "e.g.")) {
                    if (!f.example.empty())
                        r.problems.add(note.line, "a second example for one rule: one \"//@ e.g.\" line each.");
                    f.example = trim(t.substr(4));
                } else if (starts_with(t, "$") && t.find(" fails ") != std::string::npos) {
                    // "//@ $N fails WORD ...: why": words of the value group
                    // that the statement reads and that fail it.
                    const auto colon = t.find(": ");
                    // From "$2 fails B C: too stiff" the stream gets "2 fails B C": the "$" is
                    // left out and the colon ends it. Slot 2 then fails for B and C, with the
                    // reason "too stiff". A missing colon is let through here and reported below.
                    std::istringstream words(t.substr(1, colon == std::string::npos ? std::string::npos : colon - 1));
                    int slot = 0;
                    std::string fails;
                    words >> slot >> fails;
                    std::vector<std::string> list;
                    const bool known = groupWords(words, slot, list);
                    if (fails != "fails" || !known || colon == std::string::npos)
                        r.problems.add(note.line, "\"//@ " + t +
                                                      "\" must name a word group among the rule's symbols, words "
                                                      "of that group and why they fail: \"//@ $N fails WORD ...: "
                                                      "why\".");
                    else
                        f.failing[slot] = {list, trim(t.substr(colon + 2))};
                } else if (starts_with(t, "$") && t.find(" one of ") != std::string::npos) {
                    // "//@ $N one of WORD ...": the statement takes only these
                    // words of its value group.
                    std::istringstream words(t.substr(1));
                    // A slot that is not a number stays 0 and leaves the stream failed, so the
                    // words after it stay empty and the line is reported.
                    int slot = 0;
                    std::string one, of;
                    words >> slot >> one >> of;
                    std::vector<std::string> list;
                    const bool known = groupWords(words, slot, list);
                    if (one != "one" || of != "of" || !known)
                        r.problems.add(note.line, "\"//@ " + t +
                                                      "\" must name a word group among the rule's symbols and words "
                                                      "of that group: \"//@ $N one of WORD WORD ...\".");
                    else
                        f.words[slot] = list;
                } else if (starts_with(t, "$")) {
                    // Each part is one word ended by a blank, so a check with template arguments
                    // has to be written without blanks, as in "$3 spring isThisUnit<1,0,-2>".
                    std::istringstream words(t.substr(1));
                    int slot = 0;
                    Argument arg;
                    words >> slot >> arg.name >> arg.check;
                    // The range is tested before the symbol is looked up at slot - 1; changing the
                    // order would read outside the vector for "$0" or a slot past the last symbol.
                    if (slot < 1 || slot > static_cast<int>(a.symbols.size()) || arg.check.empty() ||
                        !is_value_slot(a.symbols[static_cast<std::size_t>(slot - 1)], v, pieces))
                        r.problems.add(note.line, "\"//@ " + t +
                                                      "\" names no argument of its rule: write \"//@ $N name "
                                                      "isKind\" with N the place of an expression or a valued "
                                                      "token among the rule's symbols.");
                    else
                        f.arguments[slot] = arg;
                } else if (!seen_head) {
                    seen_head = true;
                    const auto colon = t.find(':');
                    // Without a colon the section is empty, which known_section refuses, and the
                    // whole line becomes the description.
                    f.section = colon == std::string::npos ? std::string() : trim(t.substr(0, colon));
                    if (!known_section(f.section)) {
                        r.problems.add(note.line, "the entry must start with its section, one of: " +
                                                      section_keys() + ", then a colon: \"//@ SECTION: ...\".");
                        // A valid section is set after the report, since a form with an unknown
                        // one would appear under no heading when the reference is written.
                        f.section = "language";
                    }
                    f.description = colon == std::string::npos ? t : trim(t.substr(colon + 1));
                } else if (const auto colon = t.find(':');
                           colon != std::string::npos && known_section(t.substr(0, colon))) {
                    // A line that begins with a section key and a colon is taken for the head of
                    // another entry, and its text is not added. A description must therefore not
                    // have a line that begins with, say, "loads:".
                    r.problems.add(note.line, "a second entry in one rule: each rule has one entry, and a rule "
                                              "that is gone takes its entry with it.");
                } else {
                    // Joined with one blank, so a description may be broken over lines at any
                    // word.
                    f.description += " " + t;
                }
            }
            if (f.example.empty())
                r.problems.add(first_line, "the entry has no example: add a line \"//@ e.g. ...\" with one "
                                           "statement as a user writes it.");
            if (f.description.empty())
                r.problems.add(first_line, "the entry does not say what the statement does.");
            // Arguments named by the action, unless the entry names them.
            // A text parameter stays a text where an entry's line names it.
            for (const auto& [slot, arg] : arguments_of_action(a.action, texts)) {
                // The action may name a slot that the symbols read here do not have; it has
                // nothing to be shown at and is passed over.
                if (slot > static_cast<int>(a.symbols.size()))
                    continue;
                if (!f.arguments.count(slot))
                    f.arguments[slot] = arg;
                else if (arg.check == "text")
                    f.arguments[slot].check = "text";
            }
            // Statements of the language itself and the rules of expressions take values of any
            // kind, so their expressions need no name; in the other sections a reader has to be
            // told the unit kind of each.
            if (f.section != "language")
                for (std::size_t i = 0; i < a.symbols.size(); ++i)
                    if (a.symbols[i].text == "expression" && !f.arguments.count(static_cast<int>(i + 1)))
                        r.problems.add(a.line, "argument $" + std::to_string(i + 1) + " of  " + rule_text(a) +
                                                   "  has no name and unit kind: write it in the action as {$" +
                                                   std::to_string(i + 1) +
                                                   ", \"name\", isKind} or add the line \"//@ $" +
                                                   std::to_string(i + 1) + " name isKind\" to its entry.");
            // Set before the example is checked, since the example is written as a full statement
            // with the words of the outer rules.
            std::tie(f.prefix, f.suffix) = full_context(n.name);
            // A statement that its own words end (restart, an exit word) is
            // written, as every statement, with its semicolon, which reads as
            // an empty statement after it.
            if (n.name == "statement" && f.suffix.empty() && !a.symbols.empty() &&
                a.symbols.back().text != ";" && a.symbols.back().text != "block")
                f.suffix = ";";
            // The example must be a statement of this very rule.
            if (!f.example.empty()) {
                // The pattern is the prefix, the rule's symbols and the suffix, in this order, and
                // the example is tokenized in the same way. Both sides are thus compared by token
                // kind, so an example may use another spelling of a keyword than the rule does.
                std::vector<ExampleToken> tokens;
                std::string error;
                std::vector<Pattern> pattern;
                // Prefix and suffix are kept as text, so they go through tokenize to become kinds.
                // Its result is not tested, as these words come from the rules and the table.
                auto add_words = [&](const std::string& words) {
                    std::vector<ExampleToken> w;
                    std::string e;
                    tokenize(words, v, w, e);
                    for (const auto& tok : w)
                        pattern.push_back({false, tok.kind});
                };
                add_words(f.prefix);
                for (const Symbol& s : a.symbols) {
                    // A defined nonterminal, expression included, may cover several tokens but
                    // needs at least one. An example must therefore write something even for a
                    // list that the grammar allows to be empty.
                    if (s.kind == Symbol::Nonterminal && defined.count(s.text))
                        pattern.push_back({true, s.text});
                    else
                        pattern.push_back({false, kind_of_symbol(s, v)});
                }
                add_words(f.suffix);
                // An example that does not fit is reported but kept, so that the reference can
                // still show it.
                if (!tokenize(f.example, v, tokens, error) || !match(pattern, 0, tokens, 0))
                    r.problems.add(first_line, "the example \"" + f.example + "\" is not a statement of the rule  " +
                                                   rule_text(a) + "  (keywords and arguments in its order" +
                                                   (f.suffix.empty() ? "" : ", ending with \"" + f.suffix + "\"") +
                                                   ").");
            }
            // f is not used after this, so its strings and maps are moved; the pointer to the rule
            // stays valid as it leads into the grammar.
            r.forms.push_back(std::move(f));
        }
    }
    return r;
}

// ------------------------------------------------------------------ writing

std::string join_words(const std::vector<std::string>& words)
{
    // Words are set with one blank between them, but none before ",", ")" or ";" and none after
    // "(". The words add, (, {x}, ",", {y}, ) and ; become "add ({x}, {y});".
    std::string s;
    for (const std::string& w : words) {
        if (s.empty()) {
            s = w;
            continue;
        }
        const bool tight = w == "," || w == ")" || w == ";" || s.back() == '(';
        s += (tight ? "" : " ") + w;
    }
    return s;
}

// Builds the line in bold at the head of an entry. The brackets tell the kinds apart, as the
// introduction of the reference explains them: braces for an expression, double quotes for a text,
// square brackets for a word from a list or a piece.
std::string syntax_of(const Form& f, const Vocabulary& v, const std::map<std::string, std::string>& piece_titles)
{
    std::vector<std::string> words;
    if (!f.prefix.empty())
        words.push_back(f.prefix);
    const auto& symbols = f.rule->symbols;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const Symbol& s = symbols[i];
        // The map is keyed from 1, like $N, so symbol i is looked up as i + 1.
        auto arg = f.arguments.find(static_cast<int>(i + 1));
        if (s.kind == Symbol::Keyword || s.kind == Symbol::Char) {
            // The tests go from the special to the general: plain tokens and STRING are tokens too
            // and would be caught by the later test for any token, which would put them in square
            // brackets.
            words.push_back(s.text);
        } else if (v.is_plain(s.text)) {
            words.push_back(v.spellings.at(s.text).front());
        } else if (s.text == "expression") {
            words.push_back("{" + (arg != f.arguments.end() ? arg->second.name : std::string("expression")) + "}");
        } else if (s.text == "STRING") {
            words.push_back("\"" + (arg != f.arguments.end() ? arg->second.name : std::string("text")) + "\"");
        } else if (v.is_token(s.text)) {
            words.push_back("[" + (arg != f.arguments.end() ? arg->second.name : token_title(s.text)) + "]");
        } else {
            // A nonterminal without a "piece" line is still shown, by its name with blanks for
            // underscores, so the syntax line has no gap.
            auto piece = piece_titles.find(s.text);
            words.push_back("[" + (piece != piece_titles.end() ? piece->second : token_title(s.text)) + "]");
        }
    }
    if (!f.suffix.empty())
        words.push_back(f.suffix);
    return join_words(words);
}

// The target of a link to a heading: "Nodes and supports" becomes "nodes-and-supports". Characters
// other than letters, digits, blanks and hyphens are dropped. If headings and links stopped
// agreeing, the contents list would lead nowhere.
std::string anchor(const std::string& title)
{
    std::string a;
    for (char c : title) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            a += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (c == ' ' || c == '-')
            a += '-';
    }
    return a;
}

// Puts each text in code marks of its own. write_form relies on this form when it looks for a word
// to mark.
std::string list_of(const std::vector<std::string>& texts)
{
    std::string s;
    for (std::size_t i = 0; i < texts.size(); ++i)
        s += (i == 0 ? "" : ", ") + code(texts[i]);
    return s;
}

// Writes one item of the list: syntax and description, then arguments and other spellings where
// there are any, then the example. The lines after the first are indented by two blanks so that
// Markdown keeps them in the item.
void write_form(std::ostream& out, const Form& f, const Vocabulary& v,
                const std::map<std::string, std::string>& piece_titles)
{
    // Each line of an item ends in two blanks: a line break in Markdown.
    out << "- **" << code(syntax_of(f, v, piece_titles)) << "**  \n  " << f.description << "  \n";
    // Arguments, in the order they are written.
    std::vector<std::string> lines;
    const auto& symbols = f.rule->symbols;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const Symbol& s = symbols[i];
        auto arg = f.arguments.find(static_cast<int>(i + 1));
        if (s.text == "expression") {
            // An expression without a name gets no line; read_reference lets this pass for the
            // section "language" and reports it elsewhere.
            if (arg != f.arguments.end())
                lines.push_back(code(arg->second.name) + ": " + unit_kind(arg->second.check));
        } else if (s.kind == Symbol::Nonterminal && v.is_token(s.text) && !v.is_plain(s.text)) {
            const std::string name = arg != f.arguments.end() ? arg->second.name : token_title(s.text);
            const std::string& kind = v.value_of.at(s.text);
            // A token of kind "class" stands for a form and not for a list of words, so its line
            // says what to write; one that is neither STRING nor IDENTIFIER gets no line here.
            if (kind == "class") {
                if (s.text == "STRING")
                    lines.push_back(code(name) + ": a text in double quotes");
                else if (s.text == "IDENTIFIER")
                    lines.push_back(code(name) + ": a variable name");
            } else {
                // The words of a "one of" line take the place of the token's full list, so that
                // the entry does not offer words this statement refuses.
                const auto taken = f.words.find(static_cast<int>(i + 1));
                // A failing word is searched with its code marks and the comma after it, so that
                // "A" is not found inside "AB"; the last word has no comma and is looked for at
                // the end of the line. With B failing for "not built", the line ends in: `A`, `B`
                // (not built).
                std::string line = code(name) + ": one of " +
                                   list_of(taken != f.words.end() ? taken->second : v.spellings.at(s.text));
                // A word that fails the statement is marked where it stands.
                if (const auto failing = f.failing.find(static_cast<int>(i + 1)); failing != f.failing.end())
                    for (const std::string& word : failing->second.first)
                        if (const auto at = line.find(code(word) + ","); at != std::string::npos)
                            line.insert(at + code(word).size(), " (" + failing->second.second + ")");
                        else if (const auto last = line.rfind(code(word)); last != std::string::npos &&
                                 last + code(word).size() == line.size())
                            line += " (" + failing->second.second + ")";
                lines.push_back(line);
            }
        }
    }
    // Merge neighbours of the same kind: `x`, `y`, `z`: length.
    std::vector<std::string> merged;
    // Only neighbours are joined, which keeps the arguments in the order they are written. Lines
    // count as equal when all that follows the name agrees: "`x`: length" and "`y`: length" give
    // "`x`, `y`: length", and a third one joins in the same way.
    for (const std::string& l : lines) {
        const auto colon = l.find("`: ");
        if (!merged.empty() && colon != std::string::npos) {
            std::string& last = merged.back();
            const auto last_colon = last.find("`: ");
            if (last_colon != std::string::npos && last.substr(last_colon) == l.substr(colon)) {
                // last_colon is the place of the closing backtick, so + 1 keeps the backtick with
                // the names and leaves the colon to the shared ending.
                last = last.substr(0, last_colon + 1) + ", " + l.substr(0, colon + 1) + last.substr(last_colon + 1);
                continue;
            }
        }
        merged.push_back(l);
    }
    // A statement without arguments gets no such line at all, rather than an empty one.
    if (!merged.empty()) {
        out << "  Arguments: ";
        for (std::size_t i = 0; i < merged.size(); ++i)
            out << (i == 0 ? "" : "; ") << merged[i];
        out << ".  \n";
    }
    // Other spellings of its keywords.
    std::vector<std::string> other;
    // A keyword that occurs twice in the rule has its other spellings listed once.
    std::set<std::string> seen;
    std::vector<std::string> prefix_words;
    for (const Symbol& s : symbols) {
        std::string name;
        // Quoted keywords are turned into their token's name and bare plain tokens are used as
        // they are, so both ways of writing a keyword in the grammar lead to the same list of
        // spellings.
        if (s.kind == Symbol::Keyword) {
            auto it = v.name_of_alias.find(s.text);
            if (it != v.name_of_alias.end())
                name = it->second;
        } else if (s.kind == Symbol::Nonterminal && v.is_plain(s.text)) {
            name = s.text;
        }
        if (name.empty() || !seen.insert(name).second)
            continue;
        const auto& texts = v.spellings.at(name);
        // The first spelling is the one in the syntax line; with no second there is nothing to
        // add.
        if (texts.size() < 2)
            continue;
        other.push_back(code(texts.front()) + " also " +
                        list_of(std::vector<std::string>(texts.begin() + 1, texts.end())));
    }
    if (!other.empty()) {
        out << "  Other spellings: ";
        for (std::size_t i = 0; i < other.size(); ++i)
            out << (i == 0 ? "" : "; ") << other[i];
        out << ".  \n";
    }
    out << "  Example: " << code(f.example) << "\n\n";
}

// A keyword that reads like a name: a letter or "_", then letters, digits
// and "_". The scanner takes it for the keyword, so no variable can have it.
bool reads_like_a_name(const std::string& text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    // The cast to unsigned char is needed because isalnum is undefined for the negative values
    // that a plain char may have.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Every keyword of the table that reads like a name, by initial letter.
void write_reserved_words(std::ostream& out, const Vocabulary& v)
{
    // The key is the lowered initial, so "M" and "mass" stand under the same letter. The set sorts
    // the words and drops repeats. Words of kind "unscanned" are left out, since the scanner does
    // not turn them into a keyword and they stay free as names.
    std::map<char, std::set<std::string>> by_letter;
    for (const Keyword& k : v.table)
        if (k.value != "class" && k.value != "unscanned" && reads_like_a_name(k.text))
            by_letter[static_cast<char>(std::tolower(static_cast<unsigned char>(k.text[0])))].insert(k.text);
    out << "## Reserved words\n\n"
           "These words are keywords of the language, and no variable can take one of them as its name: a "
           "statement such as `lambda = 0.3;` or `print M;` is refused as a syntax error that names the word and "
           "says it is reserved. A longer name that only begins with one of them (`lambda1`, `M_c`, `steps_n`) "
           "is free. The predefined units (`m`, `kPa`, `g`, ...) and the constant `pi` are no keywords but locked "
           "variables: a script reads them and cannot assign to them.\n\n";
    for (const auto& [letter, words] : by_letter) {
        out << "- **" << letter << "**:";
        bool first = true;
        for (const std::string& w : words) {
            out << (first ? " " : ", ") << code(w);
            first = false;
        }
        out << "\n";
    }
    out << "\n";
}

// The text files that statements read numbers from, kind by kind: what
// separates two numbers and what a line may hold. The readers differ (those
// of the wave fields take comments, the records read whole take none, the
// files of lines read a line at a time), so each kind is told on its own.
void write_number_files(std::ostream& out)
{
    // Fixed text: nothing here is taken from the grammar or the table, and --check does not look
    // at it. A change in how a statement reads its files has to be carried over by hand.
    out << "## Number files\n\n"
           "The text files that statements read numbers from. Each is text whose lines end with LF, CR LF or a lone "
           "CR, a byte-order mark at its start passed over. A number is written in decimals with a point, an "
           "exponent after e or E allowed, a sign before it (`1.5`, `-2`, `3e-4`, `+7`); a decimal comma (`0,5`), "
           "an exponent after d (`1.5d-3`, as Fortran writes it), a minus of a word processor (U+2212), a value "
           "beyond the doubles (`1e400`) and every other word are refused, naming the file, the line and the word, "
           "with what the word looks like where it shows it: a decimal written with a comma, numbers joined by commas "
           "without a blank "
           "or by semicolons (`150,1800,0,5`, `150;1800;0,5;5`, a row as a spreadsheet saves it), a header. "
           "Kind by kind:\n\n"
           "- **Records and series read whole**: the `series_file` of `path_series` and `path_time_series` loads "
           "and of the material-point tests (`simulate constitutive testing`), the `acceleration_file`, "
           "`velocity_file` and `displacement_file` of `add uniform acceleration` and `add imposed motion`, and "
           "the inverse motion's target motion files (those its `target_motions_filename` names). Blanks, tabs "
           "and line ends separate two numbers, and so does a comma with a blank or a line end after it "
           "(`0.01, 0.5`); a comma without a blank after it, or a semicolon, joins two numbers into one word, "
           "which is refused. Empty lines are passed over. The file holds numbers alone: a header line and a "
           "comment (`//`, `/*`, `#`) are refused as words. Values at equal steps (`path_series`, `add uniform "
           "acceleration`, `add imposed motion` with `time_step`, the target motions, the steps of a mixed-control "
           "material-point test) are the numbers in order, whatever their lines: a line may hold one or several; "
           "(time, value) pairs (`path_time_series`, `add imposed motion` without `time_step`) take a time and its "
           "value on each line, or several pairs a line, a line of an odd count refused; `DIRECT_STRAIN` takes six "
           "strains a line. A mixed-control material-point test ends its path at a word after its numbers, saying "
           "so, where the others refuse the word.\n"
           "- **Wave-field records and soil profiles**: the records (acceleration and displacement files) and the "
           "`soil_profile_filename` of the wave fields (`add wave field`, its `Wave1C` form and the inclined "
           "waves). Read whole, as the records above, their numbers separated by blanks, tabs, line ends or a "
           "comma with a blank after it; comments are passed over, from `//` to the end of its line and from `/*` "
           "to `*/`, wherever they stand (after numbers too, or across lines); `#` begins no comment and is "
           "refused as a word, and so is a header not written as a comment. A word does not end the reading: it "
           "is refused, naming its line. A record takes (time, value) pairs, a pair a line or several a line, a "
           "line of an odd count refused. A soil profile's numbers are dealt out to the columns in turn (Vs, rho, "
           "damping, thickness; Vs, Vp, rho, damping, thickness in five columns), so that a row may stand on a "
           "line of its own, several rows on one line or a row over several lines; lines that show a profile "
           "written from the bottom up are refused where its numbers do not tell it from one written from the top "
           "down (see `add wave field`).\n"
           "- **Files of lines**: the four interface files of the solid-fluid coupler (`define solid fluid "
           "interface ...`), the stochastic inputs (the `series_file` of `stochastic path_series`, the "
           "`displacement_file` of `imposed random motion`, the `incremental_strain_series_file` of `simulate "
           "stochastic constitutive testing`, the `marginal_mean_file`, `marginal_standard_deviation_file` and "
           "`correlation_file` of a random field) and the dimension files (`dimension_file`). Each line is one "
           "record: an interface file's node, point or face, a path or an increment of the stochastic inputs, a "
           "row of a correlation matrix (where an empty line is a row of no values, refused), a local and a "
           "global dimension or one dimension number. Blanks and tabs separate the numbers of a line, and so does "
           "a comma with a blank after it (not in a dimension file, whose numbers are whole numbers alone). A "
           "line whose first or second character is `/` is a comment (`// nodes`, or `//` after one blank); a comment begun "
           "further in or after the numbers of a line is refused, as is any other word, naming the line, but for "
           "a dimension file, where the words after a line's numbers are a note that is not read.\n"
           "- **The inverse motion's lists**: its `target_nodes_filename` and `target_motions_filename` hold words "
           "separated by blanks, tabs and line ends, with no comments and no header: the target nodes file pairs "
           "of a node tag (a whole number) and its DOF (ux, uy or uz), a pair a line as a rule; the target "
           "motions file the motion files' names, one a target, in the order of the targets (a name holds no "
           "blank). The motion files they name are records read whole, as above.\n\n";
}

// Builds the whole document in memory and touches no file, so that write_if_changed can compare it
// with what is on disk. The order of the parts is fixed here, and within a section the forms
// follow the grammar.
std::string render(const Reference& r, const Vocabulary& v)
{
    // Turned into a map from the nonterminal to its title, as syntax_of has to find the title by
    // the name that stands in a rule.
    std::map<std::string, std::string> piece_titles;
    for (const Piece& p : r.pieces)
        piece_titles[p.nonterminal] = p.title;
    std::ostringstream out;
    // The introduction is fixed text as well. Its statements about units, operators and failures
    // are not derived from the scanner or the parser and have to be kept in step with them by
    // hand.
    out << "# The Zuv language\n\n"
           "<!-- Written by the build from src/language/grammar/zuvparser.yy and zuv_keywords.tab: "
           "edit the \"//@\" entries there, not this file. -->\n\n"
           "Every statement that VESK's scripts accept, grouped by what it is for. A script is a sequence of "
           "statements, each ended by `;`. A line `include \"file.zuv\";` reads the statements of another "
           "file in its place; what follows it on its line runs after them.\n\n"
           "How to read a statement:\n\n"
           "- Words are keywords, written as shown (or in one of the other spellings listed with the statement).\n"
           "- `{name}` is an argument: any expression (a number, a variable, arithmetic) whose unit is of the kind "
           "listed, e.g. `2*m`, `200*MPa`, `9.81*m/s^2`. A value is converted to SI units before the command "
           "sees it; a value of the wrong kind is refused with a message naming the argument. A count, an object's "
           "number or a choice (the steps of a run, a node's number, its DOFs) is a whole number: one written "
           "with a fraction (2.5 steps) is refused, naming the argument; a value within round-off of a whole "
           "number (0.3/0.1) is that number.\n"
           "- `\"name\"` is a text in double quotes; `[name]` is one word from the list given with the statement "
           "or a piece described under [Pieces of statements](#pieces-of-statements).\n\n"
           "Units known in every script: `m`, `cm`, `mm`, `km`, `inch`, `ft`, `feet`, `yard`, `mile`, `kg`, "
           "`lbm`, `s`, `Minute`, `Hour`, `Day`, `Week`, `Hz`, `N`, `kN`, `kip`, `lbf`, `Pa`, `kPa`, `MPa`, "
           "`GPa`, `psi`, `ksi` and `g` (9.81 m/s^2, not the standard 9.80665), and the constant `pi` (a plain "
           "number, 3.14159...). The inch (0.0254 m), `ft` and `feet` (0.3048 m), the yard (0.9144 m) and the pound `lbm` "
           "(0.45359237 kg) are the international ones. The mile is 1609.35 m, the pound-force `lbf` "
           "4.448221615255 N, the kip 4448.221615255 N, the psi 6894.757293178 Pa and the ksi 6894757.293178 Pa: "
           "the language's own values, which differ from the international ones in their last digits (a mile of "
           "5280 ft is 1609.344 m, the pound-force 4.4482216152605 N, the psi 6894.757293168 Pa), so "
           "`mile == (5280*ft)` is 0. Units and `pi` are names of values, locked so that no "
           "statement assigns to them (such an assignment is not made: the name keeps its value, the line says "
           "so and the script goes on): a value is a number times units, 30*kPa, 2*ft, 0.5*Hour. There is no unit of "
           "angle: an angle is a plain number, whose unit its statement gives. The trigonometric functions and "
           "the angles of the materials (friction_angle, dilatancy_angle) take radians: 30 degrees are written "
           "30*pi/180 (0.523599), and a*180/pi is an angle a in degrees. The inclined wave fields' angles "
           "(SV_Incident_Angle, P_Incident_Angle, the angle after Anticlockwise_Angle_From) and a "
           "PlaneStressRebarMaterial's angle are read in degrees, as their statements say: give them the number "
           "of degrees (30); a value there that is a whole number of degrees written in radians (30*pi/180) is "
           "read as 0.52 degrees and warned of at its statement. A name such as deg is no unit of the language, so "
           "30*deg fails its statement, naming "
           "deg. There is no percent "
           "unit: `%` is the remainder of a division, so 5 percent is written 5/100 or 0.05.\n\n"
           "Reading a script:\n\n"
           "- A script is text; a line ends with LF, CR LF (one line end) or a lone CR, as any editor saves it, "
           "and a byte-order mark that opens a "
           "file saved as UTF-8 (in a script, an included file or standard input) is skipped, also where a "
           "pipe's writer wrote it in pieces. A statement may "
           "span lines, and a line may hold several statements. Outside comments and texts in double quotes a "
           "script is ASCII: any other character (a degree sign, a byte-order mark inside a file, a byte of a "
           "file saved in another encoding, the start of a character whose other bytes do not follow) is named "
           "with its line, skipped, and fails its statement; a file "
           "saved as UTF-16 or UTF-32 is refused, as a file that is not text is, and a run without the terminal "
           "ends there. A text in double quotes may span lines; a backslash in it takes the character after it "
           "(`\\\"` is a double quote of the text), but not a line end: where a line ends right after a "
           "backslash no text begins at the quote before it, whatever the line ends (the quote and the backslash "
           "are named as characters not read).\n"
           "- `//` begins a comment that runs to the end of its line, wherever it stands (after a statement, "
           "inside one that spans lines, after a brace); `#!` begins one as well, so that a first line "
           "`#!/usr/bin/env vesk` is skipped. A `#` alone is the word No (add node # 1), not a comment.\n"
           "- Every value is a number: a result that would be none or infinite (1/0, 0/0, 1e300*1e300, "
           "sqrt(-1)) fails its statement, naming it, and so does every operation on values of two unit kinds "
           "(2*m + 3*s, 1*m > (1*s)); a failed assignment leaves its variable as it was. A result below the "
           "smallest number a double holds becomes 0 without notice (1e-300*1e-300 is 0), and one below "
           "2.2e-308 keeps fewer digits.\n"
           "- `==` and `<>` compare the two values exactly, as the computer holds them: (1*ft) == (12*inch) is 0, "
           "as 12 times 0.0254 differs from 0.3048 in its last digit; compare a difference with a tolerance "
           "instead: fabs((1*ft - 12*inch)/m) < (1e-12).\n"
           "- The operators, from the loosest to the tightest: `=` and the compound assignments; `in`; `+` and "
           "`-`; `*` and `/`; `%`; `^`; `!`; the comparisons and `&` `|`; a minus sign in front. Operators of one "
           "level group from the left, `^` too: 2^3^2 is (2^3)^2, 64; write 2^(3^2) for 512.\n"
           "- A statement that fails says why and names the line it begins on and its file, quoting it from its "
           "first word to its `;` without its comments (\"The statement that failed, at line N of FILE: ...\"; "
           "an if or while over several lines by its head, if (a > (1*s)) { ... }); the script goes on with the "
           "next statement, and a run without the terminal (`-n`) ends with the count of failed statements and "
           "status 1. A run-time error in the block of an if or while ends that whole statement: the rest of its "
           "block and the further passes of its loop do not run, and the report says so (a command refused "
           "with a message of its own is no run-time error: the block goes on). A last statement that the end "
           "of the script leaves without its `;` is not run and counts as failed. A syntax error lists the "
           "statement with carets under the word that does not fit, and ends such a run with status 255.\n\n";
    out << "## Contents\n\n";
    for (const auto& [key, title] : sections()) {
        // A plain reference to the key, as lambdas could not capture a structured binding before
        // C++20.
        const std::string& k = key;
        // The same condition as in the loop that writes the sections: one without forms gets
        // neither a link nor a heading. The two tests have to stay alike, or a link would point to
        // a missing heading.
        if (std::any_of(r.forms.begin(), r.forms.end(), [&](const Form& f) { return f.section == k; }))
            out << "- [" << title << "](#" << anchor(title) << ")\n";
    }
    // These three parts are written whether or not there are forms. Their links are spelled out
    // here, so a change of one of the headings has to be repeated in this list.
    out << "- [Number files](#number-files)\n"
           "- [Pieces of statements](#pieces-of-statements)\n"
           "- [Reserved words](#reserved-words)\n\n";
    for (const auto& [key, title] : sections()) {
        const std::string& k = key;
        if (std::none_of(r.forms.begin(), r.forms.end(), [&](const Form& f) { return f.section == k; }))
            continue;
        // Reached only for a section with at least one form, so the include entry written below
        // also depends on the grammar having an entry in "language".
        out << "## " << title << "\n\n";
        // The include statement is read by the scanner, not by a grammar
        // rule: its entry is written here.
        if (key == "language")
            out << "- **`include \"file\";`**  \n"
                   "  Reads the statements of another script file in its place, as if they stood there: the "
                   "variables, model and stages they make are the including script's, and it goes on after them "
                   "with what follows the statement on its line. The file's name is a path without blanks (it ends "
                   "at a blank or tab: `include \"my model.zuv\";` looks for `my`, and says so), taken "
                   "from the folder vesk runs in (not from the folder of the including file); an included file may "
                   "include others, 64 files deep at most. A script read from standard input (`vesk -n < main.zuv`) "
                   "goes on after the file as a script file does. Its end is told with a count of lines included, 1 "
                   "more than the line ends the file holds (a file of two lines, each ended, counts 3; an empty "
                   "file 1), and the place where the including file goes on. Its lines may end as any editor saves them (LF, CR "
                   "LF or CR alone), and a byte-order mark at its start is passed over. A file that cannot be "
                   "opened (missing, a folder, one its user may not read) or is not text ends a run without the "
                   "terminal (`-n`) with status 1; at the terminal, the terminal takes over. A file that opens but "
                   "whose reading fails part way (a read error of its disk) ends the run at once, in either mode, "
                   "with a line that names it, the scanner's \"input in flex scanner failed\" and status 2.  \n"
                   "  Example: `include \"model.zuv\";`\n\n";
        // Each form appears under exactly one heading, since read_reference leaves only known
        // sections in it.
        for (const Form& f : r.forms)
            if (f.section == key)
                write_form(out, f, v, piece_titles);
    }
    write_number_files(out);
    out << "## Pieces of statements\n\n";
    // In the order of the grammar, under the same titles that the syntax lines show in square
    // brackets.
    for (const Piece& p : r.pieces)
        out << "- **[" << p.title << "]**: " << p.description << "\n";
    out << "\n";
    write_reserved_words(out, v);
    return out.str();
}

// A source tree that cannot be written (a read-only checkout) keeps the
// reference it has: the build goes on with a warning.
void write_if_changed(const std::string& path, const std::string& text)
{
    {
        // A file that already holds the text is left untouched, so its time stamp does not change
        // and a build has no reason to redo what depends on it. The block closes the input stream
        // before the same path is opened for writing.
        std::ifstream in(path);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            if (s.str() == text)
                return;
        }
    }
    // Reached when the file is missing or differs. Unlike a grammar that cannot be read, a failed
    // write does not end the run: the reference is documentation, and the build does not need it.
    std::ofstream out(path);
    out << text;
    if (!out)
        std::cerr << "vesk_langrefgen: warning: cannot write " << path << "; it is left as it was." << std::endl;
}

} // namespace

// Returns 0 when all went well, 1 when --check found problems, and 2, through fail, when the
// command line or an input cannot be used.
int main(int argc, char** argv)
{
    if (argc < 4)
        fail("usage: vesk_langrefgen TABLE GRAMMAR (--write OUT.md [--examples OUT.txt] | --check) "
             "[--declarations DIR]");
    // Holds what follows the table and the grammar, so args[0] is the mode once the --declarations
    // pair has been taken out.
    std::vector<std::string> args(argv + 3, argv + argc);
    // Stays empty without --declarations; arguments are then described by the checks in the
    // grammar alone.
    TextParameters texts;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--declarations") {
            if (i + 1 == args.size())
                fail("--declarations names no folder");
            texts = read_declaration_folder(args[i + 1]);
            // Removing both words lets the option stand before or after the mode, as the code
            // below counts on fixed places. The loop has to end here, since the erase has changed
            // the vector it runs over.
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
    const Vocabulary vocabulary = read_vocabulary(argv[1]);
    // Has to live as long as the reference made from it below, whose forms point into its rules;
    // both last to the end of main.
    const Grammar grammar = read_grammar(argv[2]);
    const Reference reference = read_reference(grammar, vocabulary, texts);
    const std::string mode = args[0];
    // Lists the problems and returns without rendering or writing anything, so it can run as a
    // test on a source tree that is read-only.
    if (mode == "--check") {
        for (const std::string& p : reference.problems.list)
            std::cout << p << "\n";
        if (!reference.problems.list.empty()) {
            std::cout << "\nThe language reference (docs/language.md) is written from these entries; "
                      << reference.problems.list.size() << " problem(s) above.\n";
            return 1;
        }
        std::cout << "Every rule of the grammar has its reference entry (" << reference.forms.size()
                  << " statement forms).\n";
        return 0;
    }
    if (mode != "--write" || args.size() < 2)
        fail("unknown mode " + mode);
    // The reference is written even if there are problems, with the forms that could be made. The
    // run still ends with status 0, so an incomplete entry does not stop a build; the --check mode
    // is what fails.
    write_if_changed(args[1], render(reference, vocabulary));
    // Accepted only right after the output path. Each line holds the grammar's path and the rule's
    // line, a tab and the example, so that whoever runs an example can name the rule it came from.
    if (args.size() >= 4 && args[2] == "--examples") {
        std::ostringstream examples;
        for (const Form& f : reference.forms)
            if (!f.example.empty())
                // An expression's example becomes a statement of its own.
                examples << grammar.path << ":" << f.rule->line << "\t" << f.example
                         << (f.rule->lhs == "expression" ? ";" : "") << "\n";
        write_if_changed(args[3], examples.str());
    }
    // A count alone, to keep the build's output short; the details come from the --check mode.
    if (!reference.problems.list.empty())
        std::cout << "Language reference: " << reference.problems.list.size()
                  << " rule(s) lack a complete entry; the test language_reference lists them." << std::endl;
    return 0;
}
