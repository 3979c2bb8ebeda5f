#pragma once
// Files that several OS accounts share through a folder: a folder carries a
// group when its group may write it and others may not. The program's
// shared files there (the user database, its key, the GxP settings, the
// version book) are read and written by that group: mode 0660 and the
// folder's group. Anywhere else they are their owner's alone (0600).
// Names are Windows-1252 with '/' or '\'.

#include <sys/types.h>

namespace Win {

// Whether the folder carries a group, and which (gid may be null).
bool FolderCarriesGroup(const char* folder, gid_t* gid = nullptr);

// Gives a file the rights its folder calls for: 0660 and the folder's group
// in a folder that carries a group, else 0600. Only the file's owner (or a
// privileged account) can change them; false when they could not be set.
bool ShareAsFolder(const char* file);

// A folder just made inside a folder that carries a group carries it too:
// the parent's group, 02770 (new files there take the group). Nothing
// happens elsewhere; false when the rights could not be set.
bool ShareFolderLikeParent(const char* folder);

// Whether a file may be trusted as one of those shared files: a regular
// file (no link), closed to others, and the user's own or, in a folder
// that carries a group, of that group.
bool IsSharedFileTrusted(const char* file);

} // namespace Win
