#pragma once
// A text written as a template argument. The statement rules of a family bind
// the family's one generic command to the class the statement makes by the
// class's name (and to the label its messages carry), so that a new class of
// the family needs no command function of its own, and the parser sees no
// header of the family.
#include <algorithm>
#include <cstddef>

template <std::size_t N>
struct FixedText {
    char text[N]{};
    constexpr FixedText(const char (&written)[N]) { std::copy_n(written, N, text); }
};
