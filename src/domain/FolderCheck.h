#pragma once
// Whether a file can be made in its folder, and why not in words that name
// the folder: a run in a folder it cannot write in is told so before its
// analysis starts, as a full disk is named when a write fails.
#include <string>

#include "numerics/TextFile.h"

// Why a file at `path` cannot be made in its folder, `error` being the
// system's error number of the attempt (0: found with unwritableFolder):
// "the folder /abs is on a read-only file system (Read-only file system)",
// "the user NAME may not write in the folder /abs (Permission denied)",
// "the folder /abs does not exist" (the first folder along the path that
// is not there, as the system walks it: /abs/sub of sub/../x), "the path's
// /abs/f is a file, not a folder", else the system's words.
std::string folderRefusal(const std::string& path, int error);

// Empty when a file at `path` can be made in its folder, else why not (as
// folderRefusal). Asks the system without making anything.
std::string unwritableFolder(const std::string& path);

// The effective user's name, as the messages name it (numerics/TextFile.h).
using text_file::userName;
