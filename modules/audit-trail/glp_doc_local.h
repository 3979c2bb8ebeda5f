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
// A new name for a working trail in the user's temporary folder.
SV::String NewWorkingName();
SV::String MasterTableText();
// Saves write tag 2 as this system wrote it before the entries digest
// (GlpDocData::SetEarlierLinkForTests).
bool& EarlierLink();
// Saves sign their entries as this system did before they named the
// content and the identity (GlpDocData::SetUnboundSavesForTests).
bool& UnboundSaves();

} // namespace GlpDocLocal
