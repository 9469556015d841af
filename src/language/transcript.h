#pragma once
// The command transcript: a compilable program that calls the command
// functions in the order in which the script ran them.
#include <string>

// 1 when the transcript is wanted (set at start-up by -c, cleared by -x).
extern int FLAG_generate_cpp_output;
// The transcript's file name; empty until set_outcppfile_name first runs.
extern std::string out_cpp_filename;

// Names the transcript (appending ".cpp" unless the name already holds it)
// and, when the transcript is wanted, opens it and writes its head. The
// transcript never replaces the script it is written for: when the name
// would be `script_path` itself, ".cpp" is appended all the same.
void set_outcppfile_name(std::string name, std::string const& script_path = std::string());

// `text` as a C++ string literal, quotes included, so that no text of a
// script can change the program around it.
std::string cppStringLiteral(std::string const& text);

// A number as the transcript writes it: general format, 6 significant digits,
// independent of the locale.
std::string transcriptNumber(double value);
