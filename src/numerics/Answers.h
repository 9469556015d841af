#ifndef VESK_NUMERICS_ANSWERS_H
#define VESK_NUMERICS_ANSWERS_H
// The answers the program asks for on standard input while a script runs:
// the question of the DRM file statements before they replace a file's
// motions, and the pause of a flush of the result files asked for by SIGUSR1.
// Each waits for its answer as the scanner waits for input (a stop request
// ends the wait); at the end of standard input (a script run under -n with
// nothing to read there, input from /dev/null, a pipe closed) nothing was
// answered, and the question's message says so rather than telling an
// answer nobody gave.
#include <string>

enum class AnswerRead {
    line,        // a line was read (it may be empty)
    endOfInput,  // standard input is at its end
    failed,      // standard input could not be read
};

// One whole line of standard input into `line` (emptied first; its line end
// taken off).
AnswerRead read_answer(std::string& line);
// One character of standard input (any key), the rest of its line left.
AnswerRead read_key();
// The words for a question that got no answer, in a message's parentheses:
// "no answer could be read: standard input is at its end"; empty for
// AnswerRead::line.
std::string unanswered_question_note(AnswerRead read);

#endif
