// The line after a syntax error's report: the word the parser did not expect
// and a word of the language close to it that fits there, or what fits.
#include "language/grammar/SyntaxHint.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

std::string lowered(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits (insertions, deletions, replacements, swaps of two neighbours) that
// turn a into b.
std::size_t edit_distance(const std::string& a, const std::string& b)
{
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    std::vector<std::size_t> before(m + 1), previous(m + 1), current(m + 1);
    for (std::size_t j = 0; j <= m; ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[m];
}

// How many edits a word of this length may be away from a spelling to be
// taken for a misspelling of it: a word of one or two letters only in its
// letter case.
std::size_t edits_allowed(std::size_t length)
{
    if (length <= 2)
        return 0;
    if (length <= 5)
        return 1;
    return length <= 8 ? 2 : 3;
}

bool is_operator(const std::string& spelling)
{
    static const char* const operators[] = {"+", "-", "*", "/", "%", "^", ">", "<", "<>", "==", ">=", "<=",
                                            "&", "|", "+=", "-=", "*=", "/=", "%=", "^="};
    return std::find(std::begin(operators), std::end(operators), spelling) != std::end(operators);
}

// "`a`, `b` or `c`".
std::string listed(const std::vector<std::string>& items)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += i + 1 == items.size() ? " or " : ", ";
        out += items[i];
    }
    return out;
}

std::string quoted(const std::string& word)
{
    return "`" + word + "`";
}

std::vector<std::string> quoted(const std::vector<std::string>& words)
{
    std::vector<std::string> out;
    for (const std::string& w : words)
        out.push_back(quoted(w));
    return out;
}

std::string unexpected_subject(const SyntaxScene& s)
{
    return quoted(s.unexpected) + (s.unexpected_is_name ? " is not a word of the language here" : " does not fit here");
}

// What fits, as a list short enough to read, or empty. The operators, "in"
// and "=" that may follow a name or a value are left out when something else
// fits too; where a value fits, the many ways to begin one are "a value".
std::string what_fits(const FittingWords& fitting)
{
    const auto secondary = [](const std::string& k) { return is_operator(k) || k == "in" || k == "="; };
    std::vector<std::string> items;
    for (const std::string& k : fitting.keywords)
        if (!secondary(k))
            items.push_back(quoted(k));
    if (items.empty() && !fitting.name && !fitting.number && !fitting.text)
        for (const std::string& k : fitting.keywords)
            items.push_back(quoted(k));
    if (fitting.name && fitting.number) {
        if (items.size() > 4)
            items.clear();
        items.push_back("a value");
    } else if (fitting.name) {
        items.push_back("a name");
    } else if (fitting.number) {
        items.push_back("a number");
    }
    if (fitting.text)
        items.push_back("a text in double quotes");
    if (items.empty() || items.size() > 6)
        return {};
    return listed(items);
}

bool fits(const FittingWords& fitting, const char* spelling)
{
    return std::find(fitting.keywords.begin(), fitting.keywords.end(), spelling) != fitting.keywords.end();
}

} // namespace

std::vector<std::string> close_spellings(const std::string& word, const std::vector<std::string>& candidates)
{
    const std::string lower = lowered(word);
    const std::size_t allowed = edits_allowed(word.size());
    // Letter case aside first; of those as close, the ones nearest in case too.
    std::pair<std::size_t, std::size_t> best{allowed + 1, 0};
    std::vector<std::string> found;
    for (const std::string& candidate : candidates) {
        const std::string first_word = candidate.substr(0, candidate.find(' '));
        if (first_word.empty() || !(std::isalnum(static_cast<unsigned char>(first_word[0])) || first_word[0] == '_'))
            continue;
        const std::pair<std::size_t, std::size_t> distance{edit_distance(lower, lowered(first_word)),
                                                           edit_distance(word, first_word)};
        if (distance.first > allowed || distance > best)
            continue;
        if (distance < best) {
            best = distance;
            found.clear();
        }
        if (std::find(found.begin(), found.end(), candidate) == found.end())
            found.push_back(candidate);
    }
    return found;
}

std::string syntax_hint(const SyntaxScene& s)
{
    if (s.unexpected.empty())
        return {};
    if (s.unexpected == "(" && s.previous_is_identifier && !s.functions.empty()) {
        // Offered only where one spelling holds the other (sinn, abs): a
        // name one letter from a function (min, sin) is most often meant as
        // a function the language does not have.
        std::vector<std::string> close;
        for (const std::string& f : close_spellings(s.previous, s.functions))
            if (f.find(s.previous) != std::string::npos || s.previous.find(f) != std::string::npos)
                close.push_back(f);
        return quoted(s.previous) + " is no function of the language, so `(` cannot follow it; the functions are " +
               listed(quoted(s.functions)) +
               (close.empty() ? std::string() : "; did you mean " + listed(quoted(close)) + "?");
    }
    if (s.unexpected_is_word) {
        const std::vector<std::string> close = close_spellings(s.unexpected, s.fitting.keywords);
        if (!close.empty())
            return unexpected_subject(s) + "; did you mean " + listed(quoted(close)) + "?";
    }
    if (s.previous_is_name) {
        const std::vector<std::string> close = close_spellings(s.previous, s.fitting_before_previous.keywords);
        if (!close.empty())
            return quoted(s.previous) + " is not a word of the language here; did you mean " + listed(quoted(close)) +
                   "?";
    }
    if (s.after_assignment && s.unexpected_begins_statement)
        return quoted(s.unexpected) +
               " begins a statement that gives no value: only a run statement (simulate ..., new loading stage "
               "..., compute reaction forces, ...) can stand after `=` and give its result to a name. Write this "
               "statement on its own, without `name =`.";
    // Where a statement begins, anything that begins one fits; an operator
    // there most likely belongs to the statement before, which its `;`
    // ended.
    const bool statement_begins = fits(s.fitting, "add") && fits(s.fitting, "define");
    if (statement_begins && s.unexpected_joins_values)
        return quoted(s.unexpected) + " cannot begin a statement: it stands between two values" +
               (s.previous_ends_statement && s.previous_line > 0 && !s.previous.empty()
                    ? ", and the statement before it ends with the " + quoted(s.previous) + " on line " +
                          std::to_string(s.previous_line)
                    : std::string());
    if (fits(s.fitting, ";") && !s.previous_ends_statement && s.previous_line > 0 &&
        s.unexpected_line > s.previous_line)
        return unexpected_subject(s) + ": the statement that ends on line " + std::to_string(s.previous_line) +
               " lacks its `;`";
    if (s.fitting.text && s.unexpected_is_word && s.fitting.keywords.empty() && !s.fitting.name)
        return unexpected_subject(s) + ": a text in double quotes fits here, such as \"" + s.unexpected + "\"";
    if (statement_begins)
        return unexpected_subject(s) + ": a statement begins here";
    const std::string fitting = what_fits(s.fitting);
    return unexpected_subject(s) + (fitting.empty() ? "" : "; what fits here is " + fitting);
}
