#ifndef VESK_NUMERICS_PROCFILES_H
#define VESK_NUMERICS_PROCFILES_H

#include <cstddef>

// Reads of the kernel's files of this process (/proc/self/...) that a signal
// handler or a watchdog may make while the run's thread is held anywhere:
// async-signal-safe, no allocation, texts built in buffers the caller gives.
namespace proc_files {

// Appends `text` to the terminated `into` of `size` bytes (cut at its end).
void append(char* into, std::size_t size, const char* text);
// Appends `value` in decimal.
void append_number(char* into, std::size_t size, unsigned long long value);
// The path /proc/self/task/TID/NAME.
void task_path(char* path, std::size_t size, long tid, const char* name);
// The path /proc/self/DIR/NUMBER ("fdinfo", 3: /proc/self/fdinfo/3).
void self_path(char* path, std::size_t size, const char* dir, long number);
// Reads the file `path` into `text` (terminated); the count read, or 0.
std::size_t read(const char* path, char* text, std::size_t size);
// Reads /proc/self/task/TID/NAME as `read` does.
std::size_t read_task(long tid, const char* name, char* text, std::size_t size);

}  // namespace proc_files

#endif
