#pragma once
// The file of a table export, written beside its target and put in the
// target's place only when it is complete: a failed, cancelled or killed
// export leaves the previous file under the name, whole, and never a cut
// one that could look complete.

#include "platform/sv/sv_string.h"

class ExportFile
{
public:
    // The export of target. Without a temporary name one of the program's
    // own is made in the target's folder now (empty when none could be
    // made); with a backup name the previous file is kept under it.
    explicit ExportFile(const SV::String& target, const SV::String& temporary = SV::String(),
                        const SV::String& backup = SV::String());
    // An export neither committed nor discarded is discarded.
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    const SV::String& GetTarget() const { return m_target; }
    // Where the export is written.
    const SV::String& GetTemporary() const { return m_temporary; }
    bool IsValid() const { return !m_temporary.IsEmpty(); }

    // Puts the written file (closed) in the target's place, flushed first;
    // false when that failed, and the written file is removed.
    bool Commit();
    // Removes the written file; the target stays as it was.
    void Discard();

private:
    SV::String m_target;
    SV::String m_temporary;
    SV::String m_backup;
    bool m_open = true;
};
