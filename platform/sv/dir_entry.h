#pragma once
// SV::DirEntry: a path as a value (Windows-1252 text, '/' separators in the
// host's style). '\' counts as a separator as well, so paths stored by
// Windows-made files ("C:\data\gel.vdx") are read without failure; a drive
// letter stays an ordinary first component ("C:/data/gel.vdx" on this host).
//
// Name parts, with sep the given separator (normally '.'):
//   name       the last component ("gel.tar.vdx");
//   base       the name before its first sep ("gel");
//   extension  the name after its last sep ("vdx"), empty without one.
// SV::Dir lists a folder by a wildcard pattern without regard to case.
// SV::System::FindFolder gives the known folders of the user.

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

namespace SV {

enum FSysPathStyle
{
    FSYS_STYLE_HOST = 0,
    FSYS_STYLE_UNX = 1, // '/' separators
    FSYS_STYLE_DOS = 2  // '\' separators
};

// What the last component of an entry is.
enum DirEntryFlag
{
    FSYS_FLAG_NORMAL = 0,  // an ordinary name
    FSYS_FLAG_VOLUME = 1,  // a drive ("C:") alone
    FSYS_FLAG_ABSROOT = 2, // "/"
    FSYS_FLAG_CURRENT = 3, // "." or nothing
    FSYS_FLAG_PARENT = 4,  // ".."
    FSYS_FLAG_INVALID = 5  // an entry that cannot be used (GetError says why)
};

// The state word of an entry; not 0 marks it unusable.
enum FSysError : uint32_t
{
    FSYS_ERR_OK = 0,
    FSYS_ERR_INVALIDCHAR = 1, // a control character in the path
    FSYS_ERR_TOOLONG = 2,     // a component over 255 bytes or a path over 4095
    FSYS_ERR_NOTEXISTS = 3,   // (TempName) the folder does not exist
    FSYS_ERR_ACCESSDENIED = 4,
    FSYS_ERR_UNKNOWN = 5
};

class DirEntry
{
public:
    // The current folder.
    DirEntry() = default;
    DirEntry(const String& path, FSysPathStyle style = FSYS_STYLE_HOST);
    DirEntry(const char* path) : DirEntry(String(path)) {}

    // Joins: an absolute entry replaces this one, a relative one is appended.
    DirEntry& operator+=(const DirEntry& e);
    friend DirEntry operator+(DirEntry a, const DirEntry& b) { return a += b; }

    // The folder part: everything before the last component ("." for a bare
    // relative name, "/" for a name in the root).
    DirEntry GetPath() const;
    String GetName() const;
    String GetBase(char sep = '.') const;
    String GetExtension(char sep = '.') const;

    // The whole path; with a maximum length, a longer path is cut in the
    // middle to "head.../name" so that the file name stays readable, and a
    // name that does not fit by itself keeps its beginning and its end
    // around "..." ("dot-blot-16bi...n-is-white.tif").
    String GetFull(FSysPathStyle style = FSYS_STYLE_HOST, bool withDelimiter = false,
                   uint16_t maxLen = STRING_MAXLEN) const;
    static char GetAccessDelimiter(FSysPathStyle style = FSYS_STYLE_HOST)
    {
        return style == FSYS_STYLE_DOS ? '\\' : '/';
    }

    // Replace the last component, the base (before the first sep) or the
    // extension (after the last sep; an empty extension removes it with its
    // sep, a name without one gets sep and the extension appended).
    void ChangeName(const String& name);
    void ChangeBase(const String& base, char sep = '.');
    void ChangeExtension(const String& ext, char sep = '.');

    bool IsAbs() const { return !m_path.IsEmpty() && m_path.GetChar(0) == '/'; }
    DirEntryFlag GetFlag() const;
    uint32_t GetError() const { return m_error; }
    bool IsValid() const { return m_error == FSYS_ERR_OK; }

    bool Exists() const;
    bool IsDir() const;
    // Creates this folder and every missing folder above it; true when it
    // exists as a folder afterwards.
    bool CreateDir() const;
    // Deletes the file (or empty folder); true on success.
    bool Kill() const;

    // A new unused file name, reserved by creating the file empty (mode 0600)
    // so that no other opener can take it:
    //  - for a pattern ("*.qrl", "dir/vexa*.vd~") the first '*' becomes a
    //    unique text, in the pattern's folder, or in the user's temporary
    //    folder when the pattern names none;
    //  - for any other entry, a file "sv<unique>.tmp" inside that folder
    //    (the user's temporary folder for an empty entry).
    // On failure the result's GetError is not 0.
    DirEntry TempName() const;

    // The path handed to the operating system (UTF-8).
    std::string GetSystemPath() const;

    friend bool operator==(const DirEntry& a, const DirEntry& b) { return a.m_path == b.m_path; }
    friend bool operator!=(const DirEntry& a, const DirEntry& b) { return !(a == b); }

private:
    void Validate();

    String m_path; // '/' separators, no trailing '/' except the root itself
    uint32_t m_error = FSYS_ERR_OK;
};

// Kinds of entries a listing takes.
enum DirEntryKind : uint16_t
{
    FSYS_KIND_FILE = 0x0001,
    FSYS_KIND_DIR = 0x0002,
    FSYS_KIND_ALL = 0x0FFF
};

// The entries of a folder that match a pattern ("dir/*.set", "*.*"),
// letters without regard to case, in ascending byte order of the names. An
// entry without wildcard that names a folder lists the whole folder.
class Dir
{
public:
    Dir() = default;
    explicit Dir(const DirEntry& pattern, uint16_t kinds = FSYS_KIND_ALL);

    uint16_t Count() const { return static_cast<uint16_t>(m_entries.size()); }
    // An empty entry past the end.
    const DirEntry& operator[](uint16_t i) const;

private:
    std::vector<DirEntry> m_entries;
};

namespace System {

enum FolderKind : uint16_t
{
    FOLDER_TEMP = 1,      // the user's temporary folder (mode 0700)
    FOLDER_APPDATA = 2,   // the user's settings: $XDG_CONFIG_HOME or ~/.config
    FOLDER_DOCUMENTS = 3, // $XDG_DOCUMENTS_DIR, else the home folder
    FOLDER_COMMONDATA = 4 // shared data: $VEXA_SHARED_DIR; empty when not set
};

// The folder of a kind, or an empty text when there is none.
String FindFolder(uint16_t kind);

// The user's temporary folder for temporary and autosave copies:
// $XDG_CACHE_HOME/vexa510/tmp (default ~/.cache/...), created with mode 0700
// when missing. Empty when it cannot be made or is not the user's own.
String GetTempFolder();

} // namespace System

} // namespace SV
