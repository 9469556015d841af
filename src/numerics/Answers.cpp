/*
 * Reads answers from standard input and tells its end from a failed read. Both readers wait for
 * input first, and on failure keep the error code in readError, which unanswered_question_note
 * puts into words; the note therefore describes the latest failed read.
 */
#include "numerics/Answers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "numerics/StopRequest.h"

namespace {
int readError = 0;
}

AnswerRead read_answer(std::string& line)
{
    line.clear();
    stop_request::wait_for_input(stdin);
    errno = 0;
    // A last line without a line end still counts as read, because getline fails only when it
    // extracts nothing.
    if (std::getline(std::cin, line))
        return AnswerRead::line;
    // Saved at once, as later library calls may change errno.
    readError = errno;
    // Must be worked out before the clears below wipe these flags.
    const bool atEnd = std::cin.eof() && !std::ferror(stdin);
    // A later question reads again: a terminal may give more after its end
    // of input (Ctrl-D).
    std::cin.clear();
    std::clearerr(stdin);
    return atEnd ? AnswerRead::endOfInput : AnswerRead::failed;
}

AnswerRead read_key()
{
    stop_request::wait_for_input(stdin);
    errno = 0;
    if (std::getchar() != EOF)
        return AnswerRead::line;
    readError = errno;
    const bool atEnd = std::feof(stdin) && !std::ferror(stdin);
    std::clearerr(stdin);
    return atEnd ? AnswerRead::endOfInput : AnswerRead::failed;
}

std::string unanswered_question_note(AnswerRead read)
{
    switch (read) {
    case AnswerRead::line:
        return "";
    case AnswerRead::endOfInput:
        return "no answer could be read: standard input is at its end";
    case AnswerRead::failed:
        break;
    }
    // A failure that left errno at 0 is worded "a read error".
    return std::string("no answer could be read: standard input cannot be read (") +
           (readError != 0 ? std::strerror(readError) : "a read error") + ")";
}
