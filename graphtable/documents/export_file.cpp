#include "graphtable/documents/export_file.h"

#include "base/persist/file_io.h"
#include "platform/sv/dir_entry.h"
#include "platform/win/file_ops.h"

ExportFile::ExportFile(const SV::String& target, const SV::String& temporary,
                       const SV::String& backup)
    : m_target(target), m_temporary(temporary.IsEmpty() ? tempFileName(target) : temporary),
      m_backup(backup)
{
}

ExportFile::~ExportFile()
{
    Discard();
}

bool ExportFile::Commit()
{
    if (!m_open || m_temporary.IsEmpty()) return false;
    m_open = false;
    // The previous export becomes the backup by a link and the new file
    // takes the target's name by one rename after it is flushed: the
    // target's name holds a complete export at every moment. A backup left
    // without its export is stale.
    const bool backup = !m_backup.IsEmpty();
    if (backup && !SV::DirEntry(m_target).Exists() && SV::DirEntry(m_backup).Exists())
        (void)killFile(m_backup);
    if (Win::ReplaceFileA(m_target.GetStr(), m_temporary.GetStr(),
                          backup ? m_backup.GetStr() : nullptr, 0, nullptr, nullptr))
        return true;
    (void)killFile(m_temporary);
    return false;
}

void ExportFile::Discard()
{
    if (!m_open) return;
    m_open = false;
    if (!m_temporary.IsEmpty()) (void)killFile(m_temporary);
}
