#ifndef VESK_NUMERICS_MEMORYGUARD_H
#define VESK_NUMERICS_MEMORYGUARD_H

// Work whose size a statement's numbers decide (a record integrated at a
// step far finer than its own) is sized before it is allocated: what the
// machine cannot give is refused at once, as an allocation that fails,
// instead of taking every page of the machine until the kernel ends the
// process without a word.
#include <string>

namespace memory_guard {

// The bytes this process can still be given: the least of the room left
// under its address-space and data limits (ulimit -v, -d), the memory the
// machine has available (free and reclaimable memory and free swap) and the
// room left under its control group's limit, where these are known.
double available();

// The room left under the memory limit of the process's control group, of
// version 2 (memory.max) or of the memory controller of version 1 (the
// hierarchical limit of memory.stat, which counts a parent's limit);
// infinity where no limit is known. The system's files are read below
// `root` (tests give a folder laid out as /proc and /sys are).
double group_room(const std::string& root = "");

// Throws std::bad_alloc, which the statement loop reports as a statement
// that needs more memory than it can be given (see shortage), when `bytes` more cannot
// be given.
void require(double bytes);

// What bounds the memory this process can still be given, in words that
// follow "needs more memory than ": the limit with the least room left, "the
// address-space limit of this run allows (ulimit -v: 1048576 KiB); raise the
// limit, or give the statement less to do", the data limit's (ulimit -d), the
// control group's, or, where none is tighter, "the machine can give".
// Found and written without taking memory (the text stays valid until the
// next call), so that it comes out whole when none is left.
const char* shortage();

// A statement's work refused for memory (its message told): counted, so
// that the statement's caller knows what ended it.
void note_refusal();
int refusal_count();

// Room kept for the end of a run that the memory ran out in: taken before
// the first statement, given back when a statement is refused for memory,
// so that the refusal's messages, the statements after it and the completion
// of the result files find the memory they need, however full the refused
// statement left it. Taken once only, and only where the limits leave 8
// MiB free beside it (else a small run would need what it takes).
void hold_reserve();
void release_reserve();

}  // namespace memory_guard

#endif
