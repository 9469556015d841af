#ifndef VESK_NUMERICS_USERENVIRONMENT_H
#define VESK_NUMERICS_USERENVIRONMENT_H

// The variables the program sets for itself as it starts (the BLAS's thread
// count under a memory limit, its kernel and the mark of a start made again
// on it, the OpenMP runtime's wait, and the runtime's own variable of the
// wait where the runtime refuses its value, taken out) and the values the
// user gave them. The program starts itself again
// with such a variable changed; the start that changes one first records the
// user's value beside it, in a variable of its own ("VESK_USER_" and the
// name, holding the process number, then ",set," and the value or ",unset"),
// which the starts made again keep. The process number stays the same
// across a start made again, so that a record left in an environment by any
// other process is not taken for this one's. The programs vesk starts (the
// write guards, the METIS workers, the fluid program) are given the user's
// values, not the program's own.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace user_environment {

// The program's mark of a start made again on another BLAS kernel.
inline constexpr const char* blasRestartMarker = "VESK_BLAS_RESTARTED_ON";

// The variables that the program may set for itself.
inline constexpr const char* programSettings[] = {"OPENBLAS_NUM_THREADS", "OPENBLAS_CORETYPE", blasRestartMarker,
                                                  "OMP_WAIT_POLICY",      "GOMP_SPINCOUNT",    "KMP_BLOCKTIME"};

// Writes into `out` (of `size` bytes) the record of `name` holding the
// user's value `value` (null: unset) for process `pid`, as an environment
// entry "VESK_USER_NAME=...". False when it does not fit. Needs none of the
// C++ run time (start-up calls it before the C library is set up).
bool recordEntry(char* out, std::size_t size, const char* name, const char* value, long pid);

// Whether `environment` (a null-ended list of entries) holds a record of
// `name` made by process `pid`.
bool recorded(char* const* environment, const char* name, long pid);

// Records, in this process's environment, the value `name` has now as the
// user's, unless a start of this process recorded one already. Called just
// before the program changes the variable.
void recordBeforeChange(const char* name);

// Removes this process's record of `name` (a change that did not happen).
void forgetRecord(const char* name);

// Whether the program changed `name` for itself in this process.
bool changedByProgram(const char* name);

// The user's value of `name` (nullopt: unset): the one recorded where the
// program changed it, else the one in the environment.
std::optional<std::string> userValue(const char* name);

// The environment of a program vesk starts: this process's, with each
// variable the program changed given back the user's value (or removed
// where the user had none), OMP_NUM_THREADS as the user gave it where
// start-up took it out or cut it (parallel::threadCountEntryAsGiven), and
// without the records.
std::vector<std::string> forChildren();

// The entries of `variables` as the null-ended list that exec takes; valid
// while `variables` is unchanged.
std::vector<char*> entries(std::vector<std::string>& variables);

}  // namespace user_environment

#endif
