#pragma once
// Whether a file can be made in its folder, and why not in words that name
// the part of the path at fault: a run that cannot write its files is told
// so before its analysis starts, as a full disk is named when a write fails.
#include <cstddef>
#include <string>

#include "numerics/TextFile.h"

// The suffix of the temporary name under which the result and restart files
// are written until they are whole (NAME.part), which takes room in the
// name.
inline constexpr const char* kTemporarySuffix = ".part";
inline constexpr std::size_t kTemporarySuffixLength = 5;

// Why a file at `path` cannot be made, `error` being the system's error
// number of the attempt (0: found with unwritableFolder). The path's folders
// are walked as the system walks them (sub/../x goes through sub) and the
// first at fault is named: "the folder /abs/sub does not exist", "the
// path's /abs/f is a file, not a folder", "the path's /abs/l is a link to
// /t, which does not exist", "the user NAME may not enter the folder /abs
// (Permission denied)"; then the folder itself: "the user NAME may not
// write in the folder /abs (Permission denied)", "the folder /abs is on a
// read-only file system (Read-only file system)", "the folder /proc does
// not take new files (...)"; then the name: "the file name ... is N bytes
// long ..., over the 255 bytes a name may have in the folder /abs", where
// `suffix` bytes (kTemporarySuffixLength for a file written under its
// temporary name) count with it; else the system's words.
std::string folderRefusal(const std::string& path, int error, std::size_t suffix = 0);

// Empty when a file at `path` (and its name with `suffix` more bytes) can be
// made, else why not (as folderRefusal). The folder is asked whether it
// takes a file: an unnamed file made and dropped at once, or where the file
// system makes none, a file of a name of its own made and removed at once.
std::string unwritableFolder(const std::string& path, std::size_t suffix = 0);

// The effective user's name, as the messages name it (numerics/TextFile.h).
using text_file::userName;
