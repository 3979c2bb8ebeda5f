#pragma once
// Operations on files by name, with Win32 semantics: a file that another
// handle holds without FILE_SHARE_DELETE can be neither deleted nor moved,
// a move never replaces an existing file, and copies and replacements are
// made beside the target and renamed into place so that the target's name
// always holds either the old or the complete new file. Names are
// Windows-1252 with '/' or '\'.

#include "platform/win/win_error.h"
#include "platform/win/win_types.h"

namespace Win {

// Deletes a file. ERROR_SHARING_VIOLATION while a handle (of any process)
// holds it without FILE_SHARE_DELETE; ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED (also for a folder).
BOOL DeleteFileA(const char* name);

// Moves or renames a file or folder; fails with ERROR_ALREADY_EXISTS when
// the new name exists (it is never replaced, not even in a race), and with
// ERROR_SHARING_VIOLATION while the file is held without FILE_SHARE_DELETE.
// A file moves across file systems by copy and delete.
BOOL MoveFileA(const char* existing, const char* newName);

// Copies a file: the data goes to a temporary file in the target's folder
// (platform/win/temp_file.h),
// which is flushed, given the source's permission bits and modification
// time, and renamed onto the target. failIfExists refuses an existing target
// (ERROR_FILE_EXISTS). ERROR_SHARING_VIOLATION when the source is held
// without read sharing or the target is held open. A failed copy leaves the
// target unchanged and no temporary file behind.
BOOL CopyFileA(const char* source, const char* target, BOOL failIfExists);

// Puts a completely written replacement file in place of a file, keeping
// the old one as backup when backup is not null (an existing backup is
// replaced). The replacement must be in the target's folder. Order: flush
// the replacement; link the old file to the backup name (a copy when links
// are not possible); rename the replacement onto the target; flush the
// folder. At no moment is the target's name free: it holds the old file
// until the atomic rename makes it the new one. A missing target is not an
// error (the replacement takes its name, no backup is made). The
// replacement gets the old file's permission bits, or those of a new file
// when there is none, just before it takes the name. flags, exclude and
// reserved are accepted and not used.
BOOL ReplaceFileA(const char* replaced, const char* replacement, const char* backup, DWORD flags,
                  void* exclude, void* reserved);

// Creates a folder (mode 0777 less the umask). ERROR_ALREADY_EXISTS,
// ERROR_PATH_NOT_FOUND.
BOOL CreateDirectoryA(const char* name, void* security);
// Removes an empty folder. ERROR_DIR_NOT_EMPTY.
BOOL RemoveDirectoryA(const char* name);

// FILE_ATTRIBUTE_* bits of a file or folder, INVALID_FILE_ATTRIBUTES with
// the last error set when it does not exist. A file we may not write is
// READONLY, a name beginning with '.' HIDDEN, anything that is neither a
// regular file nor a folder SYSTEM; a plain file is NORMAL.
DWORD GetFileAttributesA(const char* name);

// Sets the attributes of a file (not a folder). The attribute word grants
// nothing to other users, so a file whose attributes are set becomes its
// owner's alone: read-write (mode 0600), or read-only (0400) with
// FILE_ATTRIBUTE_READONLY; the other bits (ARCHIVE, NORMAL, HIDDEN, ...)
// change nothing. A symbolic link is refused rather than followed.
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED (a
// folder, a link, another user's file).
BOOL SetFileAttributesA(const char* name, DWORD attributes);

// Makes a unique name "<folder>/<prefix><hex>.tmp" in the given folder (at
// most three characters of the prefix are used) and writes it, in
// Windows-1252, to out, which must hold MAX_PATH characters. With unique 0
// a free number is chosen and the empty file is created (mode 0666 less the
// umask, as for any new file), so the name is reserved; with a non-zero
// unique the name is formed from it and nothing is created. Returns the
// number used, or 0 with the last error set (ERROR_PATH_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_FILENAME_EXCED_RANGE, ERROR_FILE_EXISTS when
// every number is taken).
UINT GetTempFileNameA(const char* folder, const char* prefix, UINT unique, char* out);

} // namespace Win
