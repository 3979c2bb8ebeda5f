#pragma once
// The name-table import dialog: the delimiter, the way the lines find
// their spots (global or hierarchic, by label or by position) with the
// columns that hold the labels or numbers, and the four link pages (the
// file column, the result table's column header and the link pattern of
// the spots' name, identifier and two further links). A preview shows the
// start of the file split into numbered columns. Columns count from 1 here
// and from 0 in the settings; 0 on a link page means not imported.

#include "base/persist/xerror.h"
#include "modules/array-measurement/name_table_import.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/list_box.h"
#include "platform/sv/scroll_bar.h"
#include "platform/sv/tab_control.h"
#include "platform/sv/tool_box.h"
#include "platform/sv/window.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The preview: the text's lines split at the delimiter, one column of 14
// character widths per token, with the column numbers above and the line
// numbers on the left; scrolled by whole lines and columns.
class MultiLineCtl : public SV::Window, public SV::LinkHdl
{
public:
    MultiLineCtl(SV::Window* parent, const SV::ResId& resId);
    ~MultiLineCtl() override;

    // The text and its delimiter; the scroll ranges anew.
    void SetText(const std::string& text, char delimiter);
    void SetDelimiter(char delimiter);

    int32_t GetLineCount() const { return int32_t(m_lines.size()); }
    // The largest number of tokens in a line.
    int32_t GetColumnCount() const { return m_columns; }
    // Token n of line k (empty outside).
    std::string GetToken(int32_t line, int32_t n) const;
    int32_t GetFirstLine() const { return m_vertical.GetThumbPos(); }
    int32_t GetFirstColumn() const { return m_horizontal.GetThumbPos(); }
    SV::ScrollBar& GetVerticalBar() { return m_vertical; }
    SV::ScrollBar& GetHorizontalBar() { return m_horizontal; }

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;

private:
    int32_t ScrollHdl(SV::ScrollBar* bar);
    void Split();
    void UpdateBars();
    short ColumnWidth() const;
    short LineHeight() const;
    short LeftBarWidth() const;

    std::vector<std::string> m_lines;
    char m_delimiter = '\t';
    int32_t m_columns = 0;
    SV::ScrollBar m_vertical;
    SV::ScrollBar m_horizontal;
};

// A numeric column field that shows "0 (none)" for 0.
class NameColumnField : public SV::NumericField
{
public:
    NameColumnField(SV::Window* parent, const SV::ResId& resId);
    void SetValue(int32_t value) override;
    void Reformat() override;
    void Up() override;
    void Down() override;

private:
    void ShowNone();
};

// One link page: the file column (0 not imported), the column header and
// the link pattern, and "Edit Link List" to pick a link.
class UrlWindow : public SV::Window, public SV::LinkHdl
{
public:
    UrlWindow(SV::Window* parent, const SV::ResId& resId);
    ~UrlWindow() override;

    // The record with its column 1-based.
    void SetRecord(const ImportNameTableInfo::LinkRecord& record);
    ImportNameTableInfo::LinkRecord GetRecord() const;

    NameColumnField& GetColumnField() { return *m_column; }
    SV::Edit& GetHeaderEdit() { return *m_header; }
    SV::Edit& GetLinkEdit() { return *m_link; }
    SV::ToolBox& GetTools() { return *m_tools; }

private:
    int32_t ToolHdl(SV::ToolBox* box);

    std::unique_ptr<SV::FixedText> m_columnLabel;
    std::unique_ptr<NameColumnField> m_column;
    std::unique_ptr<SV::FixedText> m_headerLabel;
    std::unique_ptr<SV::Edit> m_header;
    std::unique_ptr<SV::FixedText> m_linkLabel;
    std::unique_ptr<SV::Edit> m_link;
    std::unique_ptr<SV::ToolBox> m_tools;
};

class DlgImportNameTable : public SV::ModalDialog, public SV::LinkHdl
{
public:
    enum : uint16_t
    {
        RES_ID = 258,
        // The characters of the file the preview shows at most.
        PREVIEW_CHARS = 20479,
        TOOL_EDIT_LINKS = 1,
    };
    // The mode pages by their resource ids.
    enum : uint16_t
    {
        PAGE_GLOBAL_POSITION = 11,
        PAGE_GLOBAL_LABEL = 12,
        PAGE_HIERARCHIC_POSITION = 13,
        PAGE_HIERARCHIC_LABEL = 14,
    };

    // Built with the result table document's resources current.
    explicit DlgImportNameTable(SV::Window* parent);
    ~DlgImportNameTable() override;

    // The file's start as the preview and the settings into the controls;
    // 7 cannot open, 9 cannot read, 37 no memory, else 0.
    XERROR Init(const SV::String& file, const ImportNameTableInfo& info, bool manyFields,
                bool manyBlocks);
    // The delimiter, the mode, the selected mode's columns and the four
    // link records into the settings.
    void Store(ImportNameTableInfo& info) const;
    // Refused (with the message) while no link page has a column.
    long OK() override;

    // The delimiter of a list entry and the entry of a delimiter.
    static short DelimiterOfEntry(const SV::String& entry);
    static uint16_t EntryOfDelimiter(short delimiter);
    static char PreviewDelimiter(const SV::String& entry);

    SV::ListBox& GetDelimiterBox() { return m_delimiter; }
    SV::ListBox& GetModeBox() { return m_mode; }
    MultiLineCtl& GetPreview() { return *m_preview; }
    SV::TabControl& GetTabs() { return *m_tabs; }
    UrlWindow& GetUrlPage(int index) { return *m_urls[size_t(index)]; }
    SV::Window& GetModePage(short mode) { return *m_pages[size_t(PageIndex(mode))]; }
    // The numeric field of a settings column (on its mode page).
    SV::NumericField& GetColumnField(ImportNameTableInfo::Column column)
    {
        return *m_fields[size_t(column)];
    }
    short GetShownMode() const { return m_shownMode; }
    uint16_t GetShownLink() const { return m_shownLink; }

private:
    int32_t DelimiterHdl(SV::ListBox* box);
    int32_t ModeHdl(SV::ListBox* box);
    int32_t TabHdl(SV::TabControl* tabs);
    void ShowMode(short mode);
    void ShowLink(uint16_t page);
    static int PageIndex(short mode);

    SV::FixedText m_delimiterLabel;
    SV::ListBox m_delimiter;
    SV::ListBox m_mode;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
    std::unique_ptr<MultiLineCtl> m_preview;
    // Global label, global position, hierarchic label, hierarchic position.
    std::array<std::unique_ptr<SV::Window>, 4> m_pages;
    std::vector<std::unique_ptr<SV::FixedText>> m_texts;
    std::array<std::unique_ptr<SV::NumericField>, ImportNameTableInfo::COLUMN_COUNT> m_fields;
    std::unique_ptr<SV::TabControl> m_tabs;
    std::array<std::unique_ptr<UrlWindow>, ImportNameTableInfo::LINK_COUNT> m_urls;
    short m_shownMode = -1;
    uint16_t m_shownLink = 0;
};
