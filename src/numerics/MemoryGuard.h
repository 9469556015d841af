#ifndef VESK_NUMERICS_MEMORYGUARD_H
#define VESK_NUMERICS_MEMORYGUARD_H

// Work whose size a statement's numbers decide (a record integrated at a
// step far finer than its own) is sized before it is allocated: what the
// machine cannot give is refused at once, as an allocation that fails,
// instead of taking every page of the machine until the kernel ends the
// process without a word.
namespace memory_guard {

// The bytes this process can still be given: the least of the room left
// under its address-space and data limits (ulimit -v, -d), the memory the
// machine has available (free and reclaimable memory and free swap) and the
// room left under its control group's limit, where these are known.
double available();

// Throws std::bad_alloc, which the statement loop reports as a statement
// that needs more memory than the machine can give, when `bytes` more cannot
// be given.
void require(double bytes);

// Room kept for the end of a run that the memory ran out in: taken before
// the first statement, given back when a statement is refused for memory,
// so that the refusal's messages, the statements after it and the completion
// of the result files find the memory they need, however full the refused
// statement left it. Taken once only.
void hold_reserve();
void release_reserve();

}  // namespace memory_guard

#endif
