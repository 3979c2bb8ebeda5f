#pragma once
// What the files of the audit-trail data of an evaluation (glp_doc_data*.cpp,
// glp_doc_link.cpp, glp_doc_trust.cpp, glp_doc_recording.cpp) share: a few
// names and helpers of the module's own, not for other modules.

#include "base/persist/file_io.h"
#include "framework/extension/smart_loadable.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class ImageFileAccess;
class XData;

namespace SV {
class Window;
}

namespace GlpDocLocal {

constexpr uint16_t GENERAL_ID = 0xFFFF;
// The data id of the conversion entry's texts.
constexpr uint16_t CONVERSION_ID = 103;
// The access word of an open evaluation's lock: read and write, nobody
// else writes.
constexpr unsigned short LOCK_ACCESS = XFILE_READ | XFILE_WRITE | XFILE_DENYWRITE;
constexpr const char* TRAIL_FILE_TEXT = "VEXA data trail file";

SV::String StudyName();
SV::Window* ParentOf(SV::Window* window);
// The path made absolute against the current folder.
SV::String Absolute(const SV::String& path);
SV::String WithExtension(const SV::String& path, const char* extension);
// Whether the file lies in the user's own temporary folder (where the
// autosave writes its copies).
bool InTempFolder(const SV::String& file);
// The image file access of the evaluation's image, held for the caller.
SmartLoadableFromLibrary<ImageFileAccess> ImageAccessOf(XData* data);
// A new name for a working trail in the user's temporary folder; the
// session's first takes up the working trails there.
SV::String NewWorkingName();
// Every session of the user that works on trails holds the lock file
// "vexa-trails.lck" in the temporary folder, shared, while it runs; a
// session that finds nobody holding it deletes the working trails
// ("trail*.vl~") that sessions killed before left there, for a working
// trail lives only as long as its session. Whether it was alone (and
// deleted them); `hold` receives the handle it holds the lock with now
// (-1: none), which stays open for the session unless the caller closes it.
constexpr const char* WORKING_TRAILS_LOCK = "vexa-trails.lck";
bool TakeUpWorkingTrails(const SV::String& folder, int* hold);
SV::String MasterTableText();
// Saves write tag 2 as this system wrote it before the entries digest
// (GlpDocData::SetEarlierLinkForTests).
bool& EarlierLink();
// Saves sign their entries as this system did before they named the
// content and the identity (GlpDocData::SetUnboundSavesForTests).
bool& UnboundSaves();

} // namespace GlpDocLocal
