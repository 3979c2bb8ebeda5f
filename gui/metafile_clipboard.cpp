// Picture export to the clipboard. Kept apart from the window helpers: the
// clipboard's format numbers and those of the event layer share names.
#include "base/persist/xerror.h"
#include "gui/gdi_util.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/gdi_metafile.h"

namespace GdiUtil {

bool WriteWMFToClipboard(SV::GDIMetaFile& metaFile)
{
    if (metaFile.GetActionCount() == 0 && metaFile.GetWMFData().empty()) {
        ShowXErrorMessage(XERR_MEMORY, "Export windows metafile");
        return false;
    }
    return SV::Clipboard::CopyGDIMetaFile(metaFile);
}

} // namespace GdiUtil
