// The rights of the shared files of the configuration (the user database
// and its key, the GxP settings and their seals, the version book and its
// key): in a folder that carries a group they are that group's (0660, the
// folder's group), elsewhere their owner's alone (0600). Each account
// gives its own files those rights whenever it meets them, also files
// moved or copied into a group folder with the rights they had before; for
// another account's file that the group cannot use, it tells which file it
// is and what to run.

#include "app/user_database_format.h"

#include "framework/files/signing_keys.h"
#include "platform/win/group_folder.h"
#include "platform/win/path.h"

#include <cstdio>
#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The GxP files of the configuration folder: the studies' settings and
// their seals, the version book and its key.
bool IsGxpFile(const std::string& name)
{
    return EndsWith(name, ".glp") || EndsWith(name, ".glp.seal") ||
           name == SigningKeys::VERSION_BOOK || name == SigningKeys::VERSION_BOOK_KEY;
}

std::string UserName(uid_t uid)
{
    if (const passwd* pw = getpwuid(uid)) return pw->pw_name;
    return std::to_string(uid);
}

std::string GroupName(gid_t gid)
{
    if (const group* gr = getgrgid(gid)) return gr->gr_name;
    return std::to_string(gid);
}

// A name in single quotes for the shell.
std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

void UserDb::ShareIfOwn(const std::string& systemPath)
{
    struct stat st;
    if (lstat(systemPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
        (void)Win::ShareAsFolder(Win::FromSystemPath(systemPath).c_str());
}

SV::String XUserDatabase::SharedFileAdvice(const SV::String& file)
{
    const std::string path = Win::SystemPath(file.GetStr());
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        Win::IsSharedFileTrusted(file.GetStr()))
        return SV::String();
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    const std::string owner = UserName(st.st_uid);
    std::string text =
        path + " is " + owner + "'s, mode " + mode + ", group " + GroupName(st.st_gid) + ": ";
    gid_t group = 0;
    if (Win::FolderCarriesGroup(Win::FolderOf(path).c_str(), &group)) {
        const std::string name = GroupName(group);
        text += "the accounts of the group " + name + " cannot use it. " + owner +
                " starts Vexa once, or run as " + owner + " or as root:\n  chgrp " + name + " " +
                Quoted(path) + " && chmod 0660 " + Quoted(path);
    } else {
        text += "only " + owner +
                " can use it, as its folder carries no group. Accounts that share one "
                "configuration keep it in a folder of their group (for example install -d -g "
                "lab -m 2770 /srv/vexa) and set VEXA_SHARED_DIR to it.";
    }
    return SV::String(Win::FromSystemPath(text).c_str());
}

SV::String XUserDatabase::ShareConfiguration(const SV::String& folder)
{
    const std::string dir = Win::SystemPath(folder.GetStr());
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (IsGxpFile(e->d_name)) names.push_back(e->d_name);
        closedir(d);
    }
    std::string advice;
    for (const std::string& name : names) {
        const std::string path = dir + (EndsWith(dir, "/") ? "" : "/") + name;
        ShareIfOwn(path);
        const SV::String text = SharedFileAdvice(SV::String(Win::FromSystemPath(path).c_str()));
        if (!text.IsEmpty()) advice += "\n\n" + text.StdString();
    }
    if (advice.empty()) return SV::String();
    return SV::String(
        ("The GxP files of the configuration cannot be used by this account:" + advice).c_str());
}
