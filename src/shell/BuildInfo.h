#pragma once
// Facts about this build: the commit its sources are at and the time it was
// made, written into a small generated source at every build that changes
// the program or moves its commit (shell/BuildStamp.cmake).
namespace vesk_build {
extern const char* const version_text;
extern const char* const branch;
extern const char* const revision;
extern const char* const compile_time;
extern const char* const user;
extern const char* const sysinfo;
} // namespace vesk_build
