#pragma once
// The search for the image of an evaluation along the image search path: a
// name looked up directly in a list of folders (";"-separated, "." the
// current folder), and the search through all their subfolders, level by
// level below each folder: first the subfolders themselves, then below
// them. The subfolder search asks its progress before every subfolder and
// stops when the user cancels; a folder reached a second time (through a
// link) is not searched again, so that link loops end.

#include "platform/sv/sv_string.h"

#include <set>
#include <string>
#include <vector>

class XProgress;

class ImagePathSearch
{
public:
    // The file name to look for; the progress may be null (never cancelled).
    ImagePathSearch(const SV::String& fileName, XProgress* progress);
    virtual ~ImagePathSearch();

    // The subfolder search below each folder of the list; true at the first hit.
    bool FindInSubfolders(const SV::String& searchPath);
    // The full path of the hit.
    const SV::String& GetFound() const { return found_; }

    // The name in the folders of the list, in order, directly (no
    // subfolders); the full path, or empty.
    static SV::String FindInPath(const SV::String& fileName, const SV::String& searchPath);
    // The folders of a ";"-separated list, blanks around each trimmed and
    // empty entries left out.
    static std::vector<SV::String> SplitPath(const SV::String& searchPath);

protected:
    // False when the user cancelled; asked before every subfolder.
    virtual bool Continue();

private:
    bool Ask();
    bool SearchFolder(const SV::String& folder);
    // The file in the folder, when it is there.
    bool TakeIfThere(const SV::String& folder);
    // False when the folder was searched already (the same folder by
    // another way, such as a link back up the tree).
    bool FirstVisit(const SV::String& folder);

    SV::String fileName_;
    XProgress* progress_;
    SV::String found_;
    std::set<std::string> visited_;
    int asked_ = 0;
    bool cancelled_ = false;
};
