/*
 * Derives the rights of shared files and folders from the mode of the folder that holds them.
 * CarriesGroup makes that decision for the public functions, which either apply the matching group
 * and mode or check that a file already has them.
 */
#include "platform/win/group_folder.h"

#include "platform/win/path.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Win {

namespace {

bool CarriesGroup(const std::string& folder, gid_t* gid)
{
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Modes 0770 and 0775 qualify; 0755 fails for lack of group write and 0777 because others may
    // write.
    if ((st.st_mode & S_IWGRP) == 0 || (st.st_mode & S_IWOTH) != 0) return false;
    if (gid) *gid = st.st_gid;
    return true;
}

} // namespace

bool FolderCarriesGroup(const char* folder, gid_t* gid)
{
    return folder && CarriesGroup(SystemPath(folder), gid);
}

bool ShareAsFolder(const char* file)
{
    if (!file) return false;
    const std::string path = SystemPath(file);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    gid_t group = 0;
    if (!CarriesGroup(FolderOf(path), &group)) return chmod(path.c_str(), 0600) == 0;
    // The group changes before the mode: the other way round, the former group could briefly write
    // the file. uid_t(-1) leaves the owner as it is.
    if (st.st_gid != group && chown(path.c_str(), uid_t(-1), group) != 0) return false;
    return chmod(path.c_str(), 0660) == 0;
}

bool ShareFolderLikeParent(const char* folder)
{
    if (!folder) return false;
    std::string path = SystemPath(folder);
    // With a trailing '/' the path would not end in the folder's own name, and lstat below would
    // follow a link instead of seeing it. A lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    gid_t group = 0;
    if (!CarriesGroup(FolderOf(path), &group)) return true;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_gid != group && chown(path.c_str(), uid_t(-1), group) != 0) return false;
    return chmod(path.c_str(), 02770) == 0;
}

bool IsSharedFileTrusted(const char* file)
{
    if (!file) return false;
    const std::string path = SystemPath(file);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IRWXO) != 0)
        return false;
    if (st.st_uid == geteuid()) return true;
    gid_t group = 0;
    // Another user's file needs the folder's group and at least one group permission bit.
    return CarriesGroup(FolderOf(path), &group) && st.st_gid == group &&
           (st.st_mode & S_IRWXG) != 0;
}

} // namespace Win
