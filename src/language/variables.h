#pragma once
// The variable table of the input language and the names no statement may
// assign. Both live for the whole process; entries are never removed.
#include <map>
#include <set>
#include <string>

#include "language/quantity.h"

using VariableTable = std::map<std::string, Quantity>;
using LockedNames = std::set<std::string>;

extern VariableTable global_variables;
extern LockedNames locked_global_variables;
// The predefined names of a plain number (pi): the language's constants, where
// the others are units. A value given on the command line (-s m=2) changes
// none of them.
extern LockedNames language_constants;

// Enters the predefined unit variables (m, kN, MPa, ft, Hour, g, pi, ...) into
// global_variables and locks each of them (and no other name).
void set_known_units();
