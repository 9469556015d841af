/*
 * Joins prefix and message once, at construction, so what() hands out stored text without
 * allocating or throwing.
 */
#include "language/zuvexceptions.h"

#include <utility>

RunTimeException::RunTimeException(std::string message)
    : message_(std::move(message)), what_("[ZuvRunTimeError]: " + message_)
{
}

RunTimeException::~RunTimeException() = default;

const char* RunTimeException::what() const noexcept { return what_.c_str(); }
