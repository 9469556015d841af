// The comments of the input language: each opener begins a comment that runs
// to the end of its line, wherever it stands. The scanner's comment rules are
// generated from this list by vesk_keywordgen (the definition COMMENT of the
// scanner), and the scanner's own code that looks at text ahead of it (what
// the rest of a file holds) reads comments by the same list, so that the two
// cannot differ.
#pragma once

#include <string_view>

namespace zuv_comments {

inline constexpr std::string_view openers[] = {"//", "#!"};

} // namespace zuv_comments
