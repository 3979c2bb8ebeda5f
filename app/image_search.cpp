// VexaApp::SearchImageData: where the image of an evaluation being opened
// is. Beside the evaluation first (an evaluation moved with its image),
// then under the evaluation's own name, then along the image search path
// and, when so configured, through all its subfolders; then the stored
// path itself; and finally the user is asked with a file dialog.
//
// Every path here comes from an evaluation file or the settings: it is
// only ever looked at as a file name, never handed to a shell.

#include "app/image_path_search.h"
#include "app/vexa_app.h"
#include "base/string_util.h"
#include "framework/extension/x_document.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/window.h"

namespace {

constexpr int kSearchProgressRange = 50;
constexpr unsigned kProgressFlags = 23;
// File dialog kind of a missing image (XAppExtension::AddFilter).
constexpr int kFilterMissingImage = 7;

bool IsPlainFile(const SV::DirEntry& entry)
{
    return entry.IsValid() && entry.Exists() && !entry.IsDir();
}

// The folder of an entry, also for an entry that is a folder itself.
SV::DirEntry FolderOf(const SV::String& path)
{
    const SV::DirEntry entry(path);
    return entry.IsDir() ? entry : entry.GetPath();
}

} // namespace

bool VexaApp::SearchImageData(XDocument* document, SV::String& imagePath, SV::String& imageFilter,
                              const SV::String& evaluationPath, const SV::String& title)
{
    const SV::DirEntry stored(imagePath);
    const SV::String name = imagePath.IsEmpty() ? SV::String() : stored.GetName();
    SV::String found;
    if (!name.IsEmpty() && !evaluationPath.IsEmpty()) {
        // Beside the evaluation, under the image's own name.
        SV::DirEntry beside = SV::DirEntry(evaluationPath).GetPath();
        beside += SV::DirEntry(name);
        if (IsPlainFile(beside)) found = beside.GetFull();
        // The evaluation's name with the image's extension.
        if (found.IsEmpty()) {
            SV::DirEntry renamed(evaluationPath);
            renamed.ChangeExtension(stored.GetExtension());
            if (IsPlainFile(renamed) && !renamed.GetFull().Equals(evaluationPath))
                found = renamed.GetFull();
        }
    }
    if (found.IsEmpty() && !name.IsEmpty()) found = ImagePathSearch::FindInPath(name, dataPath_);
    if (found.IsEmpty() && !name.IsEmpty() && subDirDataPath_) {
        XProgress* progress =
            BeginProgress(SV::String("Searching image..."), kSearchProgressRange, kProgressFlags);
        ImagePathSearch search(name, progress);
        if (search.FindInSubfolders(dataPath_)) found = search.GetFound();
        EndProgress(progress);
    }
    if (!found.IsEmpty()) {
        imagePath = found;
        return true;
    }
    if (IsPlainFile(stored)) return true;
    return AskForImage(document, imagePath, imageFilter, evaluationPath, title);
}

bool VexaApp::AskForImage(XDocument* document, SV::String& imagePath, SV::String& imageFilter,
                          const SV::String& evaluationPath, const SV::String& title)
{
    XFileDialog dialog(GetAppWindow(), SV::WB_OPEN);
    if (document) document->AddFilter(dialog, kFilterMissingImage, nullptr);
    dialog.SetText(title);
    const SV::DirEntry stored(imagePath);
    const bool named = !imagePath.IsEmpty() && !stored.GetName().IsEmpty();
    SV::String start;
    if (named && stored.GetPath().IsDir()) {
        start = imagePath;
    } else if (!rawDataPath_.IsEmpty()) {
        // The folder of the image picked last ("folder/*.ext").
        SV::DirEntry raw = FolderOf(rawDataPath_);
        if (named) raw += SV::DirEntry(stored.GetName());
        start = raw.GetFull();
    } else {
        start = FolderOf(evaluationPath).GetFull();
    }
    dialog.SetPath(start);
    if (!imageFilter.IsEmpty()) dialog.SetCurFilter(imageFilter);
    if (!dialog.Execute()) return false;
    imagePath = dialog.GetPath();
    imageFilter = dialog.GetCurFilter();
    rawDataPath_ = XGetPath(imagePath);
    return true;
}
