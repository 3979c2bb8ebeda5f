#pragma once
// The temporary files the program writes beside a file before they take its
// name (saves through a temporary file, copies, backups, rebuilt files):
//
//   <folder>/.~vx<pid>-<start>-<host>-<random>.tmp
//
// hidden, and named after the process that made it: its process id, its
// start time (clock ticks after boot, 0 when unknown) and an id of the
// machine and process namespace, so that a later save can tell whether the
// maker still runs. A new one is empty and of mode 0600 (nobody else may
// read it while it exists); it gets its final rights only when it takes the
// target's name. A save that is killed leaves its temporary file behind;
// the next one made in that folder first removes those that are stale: of
// this scheme, regular files (never a link) owned by this user (or, in a
// folder that carries a group, of that group), made on this machine by a
// process that no longer runs. Another user's elsewhere, another machine's
// and a running process's are left alone.

#include "platform/win/win_error.h"
#include "platform/win/win_types.h"

#include <string>
#include <string_view>

namespace Win {

// Makes a new temporary file in the folder (Windows-1252, '/' or '\') and
// writes its name, in Windows-1252, to out, which must hold MAX_PATH
// characters. False with the last error set (ERROR_PATH_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_FILENAME_EXCED_RANGE, ...).
BOOL CreateTempFileInA(const char* folder, char* out);

// The same on a folder in the system's encoding: the descriptor of the new
// file (open for writing, close-on-exec) with its path, or -1 with errno.
int CreateTempFileIn(const std::string& systemFolder, std::string* systemPath);

// Whether a file name (without folder) is one of this scheme.
bool IsTempFileName(std::string_view name);

// Removes this user's (and in a folder that carries a group, the group's)
// stale temporary files in the folder (system encoding); returns how many
// went.
int RemoveStaleTempFiles(const std::string& systemFolder);

} // namespace Win
