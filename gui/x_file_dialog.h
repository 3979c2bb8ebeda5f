#pragma once
// File dialogs behind one small interface through which document types add
// their file-type filters: XFileDialog (the window library's dialog,
// centred on its parent) and MultiFileDialog (open with several files or
// save, collecting the chosen full paths; a save over an existing file is
// asked first).

#include "platform/sv/file_dialog.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace SV {
class Window;
class ResId;
} // namespace SV

class FileDialogInterface
{
public:
    virtual ~FileDialogInterface() = default;
    virtual void AddFilter(const SV::String& name, const SV::String& pattern,
                           const SV::String& type) = 0;
    virtual void SetPath(const SV::String& path) = 0;
    virtual void SetCurFilter(const SV::String& name) = 0;
};

class XFileDialog : public SV::FileDialog, public FileDialogInterface
{
public:
    XFileDialog(SV::Window* parent, const SV::ResId& resId);
    XFileDialog(SV::Window* parent, unsigned short style);

    void AddFilter(const SV::String& name, const SV::String& pattern,
                   const SV::String& type) override
    {
        SV::FileDialog::AddFilter(name, pattern, type);
    }
    void SetPath(const SV::String& path) override { SV::FileDialog::SetPath(path); }
    void SetCurFilter(const SV::String& name) override { SV::FileDialog::SetCurFilter(name); }
};

// After a save dialog closed: the file's format follows the extension of
// the typed name when a filter has it (the current filter when it has it
// too), otherwise the current filter's extension is added to the name. A
// filter's extensions are those of its patterns ("*.txt;*.csv", ".vtf");
// patterns with wildcards in the extension ("*.*") name none. Returns the
// path, which the dialog now holds, with its filter current.
SV::String FollowTypedExtension(SV::FileDialog& dialog);

class MultiFileDialog : public FileDialogInterface
{
public:
    // Style bit 0x1000 makes an open dialog (several files may be chosen),
    // otherwise a save dialog.
    static constexpr unsigned short STYLE_OPEN = 0x1000;

    MultiFileDialog(SV::Window* parent, unsigned short style);
    MultiFileDialog(const MultiFileDialog& other);
    MultiFileDialog& operator=(const MultiFileDialog& other);
    ~MultiFileDialog() override;

    // 1 when the user chose (and OK accepted), 0 otherwise.
    short Execute();

    void SetText(const SV::String& title) { m_title = title; }
    const SV::String& GetText() const { return m_title; }
    // At most the first 4 characters are used.
    void SetDefaultExt(const SV::String& ext) { m_defaultExt = ext; }
    const SV::String& GetDefaultExt() const { return m_defaultExt; }
    unsigned short GetStyle() const { return m_style; }

    // The type is not used.
    void AddFilter(const SV::String& name, const SV::String& pattern,
                   const SV::String& type) override;
    void RemoveFilter(const SV::String& name);
    void RemoveAllFilter();
    void SetCurFilter(const SV::String& name) override;
    SV::String GetCurFilter() const;
    void SetFilterIndex(unsigned short index);
    unsigned short GetFilterIndex() const { return m_filterIndex; }
    unsigned short GetFilterCount() const { return static_cast<unsigned short>(m_filters.size()); }

    // Empties the file list and stores the path.
    void SetPath(const SV::String& path) override;
    const SV::String& GetPath() const { return m_path; }
    unsigned short GetFileCount() const { return static_cast<unsigned short>(m_files.size()); }
    // The path when no file was chosen, else file i (empty beyond the count).
    SV::String GetFile(unsigned short i) const;
    void AddFile(const char* directory, const char* name);

    SV::Link ChangeOKHdl(const SV::Link& link);
    SV::Link ChangeFilterSelectHdl(const SV::Link& link);
    const SV::Link& GetOKHdl() const { return m_okHdl; }
    const SV::Link& GetFilterSelectHdl() const { return m_filterSelectHdl; }

    virtual void FilterSelect();
    // True without an OK handler, else whether it returned non-zero.
    virtual bool OK();

    // The text of a common dialog error code ("unknown error" for others).
    static const char* ErrorText(uint32_t code);

private:
    struct Hook;
    friend struct Hook;

    SV::Window* m_parent;
    SV::String m_title;
    unsigned short m_style;
    SV::String m_defaultExt;
    SV::Link m_okHdl;
    SV::Link m_filterSelectHdl;
    std::vector<std::pair<SV::String, SV::String>> m_filters; // (name, pattern)
    std::vector<SV::String> m_files;
    unsigned short m_filterIndex = 0;
    SV::String m_path;
};
