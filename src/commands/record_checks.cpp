#include "commands/record_checks.h"

#include <iostream>
#include <string>

#include "domain/patterns/NumberFile.h"

namespace {

std::ostream& error_of(const char* command)
{
    return std::cerr << "Error: (" << command << ") ";
}

}  // namespace

bool refused_as_time_value_pairs(const char* command, const std::string& file, double time_step,
                                 const std::string& reading, const std::string& instead)
{
    int lines = 0;
    if (!number_file::holdsTimeValuePairs(file, &lines))
        return false;
    error_of(command) << "\"" << file << "\" holds (time, value) pairs: each of its " << lines
                      << " lines holds two numbers, the first growing from line to line. This statement reads "
                         "values at equal steps of time_step = "
                      << time_step << " s: it would take the file's " << 2 * lines << " numbers for " << reading
                      << ", its times among them. " << instead << "; nothing is added." << std::endl;
    return true;
}
