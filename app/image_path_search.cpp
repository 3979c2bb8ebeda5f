/*
 * Finds a file by name in a list of folders, either directly or by walking down through their
 * subfolders. The walk keeps its hit, the folders already searched and the cancel flag in the
 * object, where its recursive steps share them. A false result means either no hit or a cancel, so
 * the callers in the walk look at the flag before they go on. The visited folders and the flag are
 * not reset, so an object serves one walk.
 */
#include "app/image_path_search.h"

#include "base/progress.h"
#include "platform/sv/dir_entry.h"

#include <filesystem>
#include <system_error>

namespace {

// The progress value runs from 0 to 49 and then starts again, as the number of folders is not
// known beforehand. It has to fit the range that SearchImageData gives to BeginProgress.
constexpr int kProgressRange = 50;

bool IsDot(const SV::String& name)
{
    return name.Equals(".") || name.Equals("..");
}

bool IsFile(const SV::DirEntry& entry)
{
    return entry.IsValid() && entry.Exists() && !entry.IsDir();
}

// The subfolders of a folder in listing order, without "." and "..".
std::vector<SV::String> Subfolders(const SV::String& folder)
{
    std::vector<SV::String> out;
    const SV::Dir list(SV::DirEntry(folder), SV::FSYS_KIND_DIR);
    for (uint16_t i = 0; i < list.Count(); ++i) {
        const SV::DirEntry& entry = list[i];
        if (IsDot(entry.GetName())) continue;
        out.push_back(entry.GetFull());
    }
    return out;
}

} // namespace

ImagePathSearch::ImagePathSearch(const SV::String& fileName, XProgress* progress)
    : fileName_(fileName), progress_(progress)
{
}

ImagePathSearch::~ImagePathSearch() = default;

std::vector<SV::String> ImagePathSearch::SplitPath(const SV::String& searchPath)
{
    std::vector<SV::String> out;
    const std::string text = searchPath.StdString();
    size_t start = 0;
    // "a;b" has size 3: its parts start at 0 and 2, then start becomes 4 and the loop ends. With "
    // a ; ;b" the blank middle part is dropped and "a" and "b" remain.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        const size_t first = part.find_first_not_of(" \t");
        const size_t last = part.find_last_not_of(" \t");
        part = first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
        if (!part.empty()) out.emplace_back(part.c_str());
        start = end + 1;
    }
    return out;
}

SV::String ImagePathSearch::FindInPath(const SV::String& fileName, const SV::String& searchPath)
{
    if (fileName.IsEmpty()) return SV::String();
    for (const SV::String& folder : SplitPath(searchPath)) {
        SV::DirEntry entry(folder);
        entry += SV::DirEntry(fileName);
        if (!IsFile(entry)) continue;
        // "." and other relative folders give a full path, so that the image
        // does not depend on the working folder later.
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(entry.GetSystemPath(), error);
        return error ? entry.GetFull() : SV::String(full.lexically_normal().string().c_str());
    }
    return SV::String();
}

bool ImagePathSearch::Continue()
{
    return !progress_ || progress_->Progress(asked_++ % kProgressRange);
}

bool ImagePathSearch::Ask()
{
    // Once cancelled, nothing is asked again.
    if (cancelled_) return false;
    if (!Continue()) cancelled_ = true;
    return !cancelled_;
}

bool ImagePathSearch::FirstVisit(const SV::String& folder)
{
    std::error_code error;
    const std::filesystem::path real =
        std::filesystem::canonical(SV::DirEntry(folder).GetSystemPath(), error);
    // A folder that cannot be resolved is searched once under its own name.
    const std::string key = error ? folder.StdString() : real.string();
    // The insertion reports true only for a key that was not in the set yet, so the test and the
    // marking are one step.
    return visited_.insert(key).second;
}

bool ImagePathSearch::TakeIfThere(const SV::String& folder)
{
    SV::DirEntry entry(folder);
    entry += SV::DirEntry(fileName_);
    if (!IsFile(entry)) return false;
    found_ = entry.GetFull();
    return true;
}

bool ImagePathSearch::FindInSubfolders(const SV::String& searchPath)
{
    found_ = SV::String();
    if (fileName_.IsEmpty()) return false;
    for (const SV::String& folder : SplitPath(searchPath)) {
        if (IsDot(folder)) continue;
        if (!Ask()) return false;
        if (!FirstVisit(folder)) continue;
        // Only what lies below the folder is searched; a file directly in it is left to
        // FindInPath, which SearchImageData calls first.
        if (SearchFolder(folder)) return true;
        if (cancelled_) return false;
    }
    return false;
}

// With subfolders a and b, and x inside a, the order is a, b, a/x. A link to a known folder is
// still checked for the file in the first loop, but the second loop does not descend through it
// again.
bool ImagePathSearch::SearchFolder(const SV::String& folder)
{
    const std::vector<SV::String> subfolders = Subfolders(folder);
    // First the subfolders themselves, then what lies below each of them.
    for (const SV::String& sub : subfolders) {
        if (!Ask()) return false;
        if (TakeIfThere(sub)) return true;
    }
    for (const SV::String& sub : subfolders) {
        if (!Ask()) return false;
        if (!FirstVisit(sub)) continue;
        if (SearchFolder(sub)) return true;
        if (cancelled_) return false;
    }
    return false;
}
