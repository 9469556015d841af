#pragma once
// Checks of the record files that statements read as values at equal time
// steps.
#include <string>

// True, after a message, when `file`, which the statement `command` reads as
// values at equal steps of time_step, holds (time, value) pairs: at least
// two lines, each of two numbers, the first growing from line to line. The
// statement would take the times for values. `reading` names what it would
// take them for ("one series of accelerations"), `instead` what to write
// instead (the statement forms that take their own times, or the values
// alone). Files of one or of several values a line that are not such pairs
// are not refused, nor is a file that cannot be read (the statement's own
// reader tells why).
bool refused_as_time_value_pairs(const char* command, const std::string& file, double time_step,
                                 const std::string& reading, const std::string& instead);

