#pragma once
// The line that follows the report of a syntax error: it names the word the
// parser did not expect and, where a word of the language that fits there is
// close to it, that word ("`nodee` is not a word of the language here; did
// you mean `node`?"). The parser gathers what it knows at the error into a
// SyntaxScene; syntax_hint turns it into the line.
#include <cstdint>
#include <string>
#include <vector>

// What may stand at a place of the grammar: the spellings of the keywords that
// fit there, and whether a name, a number or a text in double quotes fits.
struct FittingWords
{
    std::vector<std::string> keywords;
    bool name = false;
    bool number = false;
    bool text = false;
};

struct SyntaxScene
{
    // The token the parser did not expect: its text when it reads like a
    // word (else its characters, or empty), whether it is a name that is no
    // keyword, and the line it stands on.
    std::string unexpected;
    bool unexpected_is_word = false;
    bool unexpected_is_name = false;
    std::int64_t unexpected_line = 0;
    // What fits where the parser stopped.
    FittingWords fitting;
    // The token before it: a name that is no keyword, its line, and what
    // would have fitted in its place (filled only when the name stood alone
    // there, not as part of a longer expression).
    std::string previous;
    bool previous_is_name = false;
    std::int64_t previous_line = 0;
    FittingWords fitting_before_previous;
    // The token before stands for "=" (an assignment), and the unexpected
    // word begins a statement of its own.
    bool after_assignment = false;
    bool unexpected_begins_statement = false;
    // The token before ends a statement (a ";" or a block's "}"), or there
    // is none; and the unexpected one stands between two values (an
    // operator that cannot begin a statement).
    bool previous_ends_statement = false;
    bool unexpected_joins_values = false;
    // The token before is a name that is no keyword (in any place), and the
    // spellings of the language's math functions: a "(" after such a name
    // is a call of a function the language does not have.
    bool previous_is_identifier = false;
    std::vector<std::string> functions;
};

// The line, without its line end; empty when there is nothing to add.
std::string syntax_hint(const SyntaxScene& scene);

// The spellings among `candidates` closest to `word` and close enough to be
// taken for a misspelling of it (letter case aside), in the order given.
// A spelling of several words is compared by its first word.
std::vector<std::string> close_spellings(const std::string& word, const std::vector<std::string>& candidates);
