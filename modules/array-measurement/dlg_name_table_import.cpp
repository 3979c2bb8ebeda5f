/*
 * Runs a dialog in which the user says how a delimited text file of names is to be read: the
 * delimiter, the columns that place a name and the columns of the link records. Init loads the
 * start of the file into a preview grid and fills the controls from an ImportNameTableInfo; Store
 * writes the controls back into one. In between, the list and tab handlers split the preview anew
 * or swap the visible page. Controls show columns counted from 1 while the settings count from 0,
 * so each transfer adds or subtracts 1.
 */
#include "modules/array-measurement/dlg_name_table_import.h"

#include "base/persist/file_io.h"
#include "base/persist/url_link.h"
#include "graphtable/documents/url_link_list.h"
#include "gui/gdi_util.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/window_record_scope.h"

#include <algorithm>
#include <new>

namespace {

using Info = ImportNameTableInfo;
using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;
using SRect = SV::T_RECTANGLE<short>;

// The entries of the delimiter list box, in the resource's order.
const char* const kTab = "<TAB>";
// Both texts are compared with the selected entry in DelimiterOfEntry and PreviewDelimiter, so
// they must equal the list's entries letter for letter.
const char* const kSpace = "<Space>";

// A mode page's columns: the settings column of each numeric field id.
struct PageField
{
    uint16_t id;
    // Also the index into m_fields under which the dialog keeps the field.
    Info::Column column;
};
const PageField kGlobalLabelFields[] = {{1, Info::COL_LABEL}};
const PageField kGlobalPositionFields[] = {{1, Info::COL_COLUMN_INDEX}, {2, Info::COL_ROW_INDEX}};
const PageField kHierarchicLabelFields[] = {
    {1, Info::COL_FIELD_LABEL}, {2, Info::COL_BLOCK_LABEL}, {3, Info::COL_SPOT_LABEL}};
// The tens digit of an id gives the level (1 field, 2 block, 3 spot), the units digit column or
// row: 22 is the block row.
const PageField kHierarchicPositionFields[] = {
    {11, Info::COL_FIELD_COLUMN}, {12, Info::COL_FIELD_ROW},  {21, Info::COL_BLOCK_COLUMN},
    {22, Info::COL_BLOCK_ROW},    {31, Info::COL_SPOT_COLUMN}, {32, Info::COL_SPOT_ROW}};

// The settings columns of each mode, in mode order.
const std::vector<Info::Column>& ModeColumns(short mode)
{
    // Store walks these lists, so a column added to a page table above must be added here too or
    // its field is never written back. The vectors are static, which keeps the returned reference
    // valid.
    static const std::vector<Info::Column> columns[4] = {
        {Info::COL_LABEL},
        {Info::COL_COLUMN_INDEX, Info::COL_ROW_INDEX},
        {Info::COL_FIELD_LABEL, Info::COL_BLOCK_LABEL, Info::COL_SPOT_LABEL},
        {Info::COL_FIELD_COLUMN, Info::COL_FIELD_ROW, Info::COL_BLOCK_COLUMN, Info::COL_BLOCK_ROW,
         Info::COL_SPOT_COLUMN, Info::COL_SPOT_ROW}};
    return columns[std::clamp<short>(mode, 0, 3)];
}

} // namespace

// ------------------------------------------------------------ the preview

MultiLineCtl::MultiLineCtl(SV::Window* parent, const SV::ResId& resId)
    : SV::Window(parent, resId), m_vertical(this, SV::WB_VERT | SV::WB_DRAG),
      m_horizontal(this, SV::WB_HORZ | SV::WB_DRAG)
{
    m_vertical.SetScrollHdl(LINK(this, MultiLineCtl, ScrollHdl));
    m_horizontal.SetScrollHdl(LINK(this, MultiLineCtl, ScrollHdl));
    m_vertical.SetLineSize(1);
    m_horizontal.SetLineSize(1);
    m_vertical.Show();
    m_horizontal.Show();
    Resize();
}

MultiLineCtl::~MultiLineCtl() = default;

// Cuts the text into lines once; tokens are cut from them later, when painting. Empty lines are
// kept so that the line numbers match the file, while a line end at the very end adds no line:
// "a\r\n\r\nb\n" gives "a", "" and "b".
void MultiLineCtl::SetText(const std::string& text, char delimiter)
{
    m_lines.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        m_lines.push_back(text.substr(start, end - start));
        // One line end: CR, LF or CR LF.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    m_delimiter = delimiter;
    Split();
}

// The lines do not depend on the delimiter, so a change needs just a new column count and a
// repaint.
void MultiLineCtl::SetDelimiter(char delimiter)
{
    m_delimiter = delimiter;
    Split();
}

std::string MultiLineCtl::GetToken(int32_t line, int32_t n) const
{
    if (line < 0 || line >= GetLineCount()) return std::string();
    return std::string(NameTableText::Token(m_lines[size_t(line)], n, m_delimiter));
}

// The widest line sets the column count, one more than its delimiters: with tabs, "a\tb\t" counts
// 3 columns, the last one empty. Without lines the count is 0 and Paint draws no cells.
void MultiLineCtl::Split()
{
    m_columns = 0;
    for (const std::string& line : m_lines)
        m_columns =
            std::max<int32_t>(m_columns, int32_t(std::count(line.begin(), line.end(), m_delimiter)) + 1);
    UpdateBars();
    Invalidate();
}

short MultiLineCtl::ColumnWidth() const
{
    // At least 1, because UpdateBars divides by this width; the same holds for LineHeight.
    return short(std::max<int32_t>(1, 14 * GetTextWidth(SV::String("A"))));
}

short MultiLineCtl::LineHeight() const
{
    return short(std::max<int32_t>(1, GetTextHeight() + 2));
}

short MultiLineCtl::LeftBarWidth() const
{
    return short(GetTextWidth(SV::String("00000")) + 6);
}

void MultiLineCtl::UpdateBars()
{
    const SSize size = GetOutputSizePixel();
    const short thickness = SV::ScrollBar::GetDefaultThickness();
    // One line is taken off for the column numbers on top: a height of 200 with a bar of 16 and
    // lines of 16 gives 184 / 16 - 1 = 10. A window too small for any line still gets 1.
    const int32_t lines = std::max<int32_t>(1, (size.Height() - thickness) / LineHeight() - 1);
    const int32_t columns =
        std::max<int32_t>(1, (size.Width() - thickness - LeftBarWidth()) / ColumnWidth());
    m_vertical.SetRange(SV::T_RANGE<int32_t>(0, GetLineCount()));
    m_vertical.SetVisibleSize(lines);
    m_vertical.SetPageSize(lines);
    m_horizontal.SetRange(SV::T_RANGE<int32_t>(0, m_columns));
    m_horizontal.SetVisibleSize(columns);
    m_horizontal.SetPageSize(columns);
}

void MultiLineCtl::Resize()
{
    const SSize size = GetOutputSizePixel();
    const short t = SV::ScrollBar::GetDefaultThickness();
    // Each bar ends one thickness short of the corner where the two would overlap. The sizes are
    // held at 0 when the window is smaller than a bar.
    m_vertical.SetPosSizePixel(SPoint(short(size.Width() - t), 0),
                               SSize(t, short(std::max(0, size.Height() - t))));
    m_horizontal.SetPosSizePixel(SPoint(0, short(size.Height() - t)),
                                 SSize(short(std::max(0, size.Width() - t)), t));
    UpdateBars();
}

// Draws the visible part of the grid from the first line and column, stopping at the scroll bars.
// The numbers on both edges count from 1, so a column can be copied from the top edge straight
// into a column field.
void MultiLineCtl::Paint(const SRect&)
{
    const SSize size = GetOutputSizePixel();
    const short t = SV::ScrollBar::GetDefaultThickness();
    const short lineHeight = LineHeight(), columnWidth = ColumnWidth(), left = LeftBarWidth();
    const short right = short(size.Width() - t - 1), bottom = short(size.Height() - t - 1);
    // The bars: the column numbers on top, the line numbers on the left.
    DrawLine(SPoint(0, lineHeight), SPoint(right, lineHeight));
    DrawLine(SPoint(short(left - 2), 0), SPoint(short(left - 2), bottom));
    const int32_t firstColumn = GetFirstColumn(), firstLine = GetFirstLine();
    for (int32_t c = firstColumn, x = left; c < m_columns && x <= right; ++c, x += columnWidth) {
        DrawText(SPoint(short(x + 2), 1), SV::String(int(c + 1)));
        DrawLine(SPoint(short(x + columnWidth - 1), 0),
                 SPoint(short(x + columnWidth - 1), lineHeight));
    }
    for (int32_t k = firstLine, y = lineHeight + 1; k < GetLineCount() && y <= bottom;
         ++k, y += lineHeight) {
        DrawText(SPoint(2, short(y + 1)), SV::String(int(k + 1)));
        const std::string_view line = m_lines[size_t(k)];
        for (int32_t c = firstColumn, x = left; c < m_columns && x <= right;
             ++c, x += columnWidth) {
            // The token is a view into m_lines, which stays unchanged while painting. Lines with
            // fewer tokens than the widest one leave their last cells blank.
            const std::string_view token = NameTableText::Token(line, int(c), m_delimiter);
            if (token.empty()) continue;
            const SRect cell(SPoint(short(x + 2), short(y + 1)),
                             SSize(short(columnWidth - 4), short(lineHeight - 1)));
            (void)DrawText(cell, SV::String(token.substr(0, 256)), 0);
        }
    }
}

// Paint asks for the first line and column afresh each time, so a repaint is all that scrolling
// needs.
int32_t MultiLineCtl::ScrollHdl(SV::ScrollBar*)
{
    Invalidate();
    return 1;
}

// --------------------------------------------------------- column field

NameColumnField::NameColumnField(SV::Window* parent, const SV::ResId& resId)
    : SV::NumericField(parent, resId)
{
}

// Writes through the Edit base to put words in the field where a plain 0 would stand. SetValue,
// Reformat, Up and Down each run the base step first and then call this, since it looks at the
// value that step leaves.
void NameColumnField::ShowNone()
{
    if (GetValue() == 0) SV::Edit::SetText(SV::String("0 (none)"));
}

void NameColumnField::SetValue(int32_t value)
{
    SV::NumericField::SetValue(value);
    ShowNone();
}

void NameColumnField::Reformat()
{
    SV::NumericField::Reformat();
    ShowNone();
}

void NameColumnField::Up()
{
    SV::NumericField::Up();
    ShowNone();
}

void NameColumnField::Down()
{
    SV::NumericField::Down();
    ShowNone();
}

// ------------------------------------------------------------ link page

UrlWindow::UrlWindow(SV::Window* parent, const SV::ResId& resId) : SV::Window(parent, resId)
{
    // Has to exist while the child controls are built from the window's resource record. The ids
    // are counted per kind of control, which is why 1 occurs several times.
    SV::WindowRecordScope scope(parent, this, resId);
    m_columnLabel = std::make_unique<SV::FixedText>(this, SV::ResId(1));
    m_column = std::make_unique<NameColumnField>(this, SV::ResId(1));
    m_headerLabel = std::make_unique<SV::FixedText>(this, SV::ResId(2));
    m_header = std::make_unique<SV::Edit>(this, SV::ResId(1));
    m_linkLabel = std::make_unique<SV::FixedText>(this, SV::ResId(3));
    m_link = std::make_unique<SV::Edit>(this, SV::ResId(2));
    m_tools = std::make_unique<SV::ToolBox>(this, SV::ResId(1));
    m_tools->ChangeSelectHdl(LINK(this, UrlWindow, ToolHdl));
}

UrlWindow::~UrlWindow() = default;

void UrlWindow::SetRecord(const Info::LinkRecord& record)
{
    // A stored -1, meaning no column, becomes 0 and shows as "0 (none)"; anything lower is raised
    // to 0 as well. GetRecord undoes the shift, so 0 goes back to -1.
    m_column->SetValue(std::max<int32_t>(0, record.column + 1));
    m_header->SetText(record.header);
    m_link->SetText(record.pattern);
}

Info::LinkRecord UrlWindow::GetRecord() const
{
    return {short(m_column->GetValue() - 1), m_header->GetText(), m_link->GetText()};
}

int32_t UrlWindow::ToolHdl(SV::ToolBox* box)
{
    if (!box || box->GetCurItemId() != DlgImportNameTable::TOOL_EDIT_LINKS) return 1;
    // The selection starts from the texts now in the page, and they are replaced only when Select
    // reports success. The column number is not touched.
    UrlLink link(m_header->GetText(), m_link->GetText());
    if (UrlLinkListFactory::Select(this, link)) {
        m_header->SetText(link.GetName());
        m_link->SetText(link.GetLink());
    }
    return 1;
}

// ---------------------------------------------------------------- dialog

DlgImportNameTable::DlgImportNameTable(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RES_ID)), m_delimiterLabel(this, SV::ResId(1)),
      m_delimiter(this, SV::ResId(1)), m_mode(this, SV::ResId(100)), m_ok(this, SV::ResId(1)),
      m_cancel(this, SV::ResId(1))
{
    m_preview = std::make_unique<MultiLineCtl>(this, SV::ResId(20));
    struct Page
    {
        uint16_t id;
        const PageField* fields;
        size_t count;
        std::vector<uint16_t> texts;
    };
    const Page pages[4] = {
        {PAGE_GLOBAL_LABEL, kGlobalLabelFields, std::size(kGlobalLabelFields), {1}},
        {PAGE_GLOBAL_POSITION, kGlobalPositionFields, std::size(kGlobalPositionFields), {1, 2}},
        {PAGE_HIERARCHIC_LABEL, kHierarchicLabelFields, std::size(kHierarchicLabelFields),
         {1, 2, 3}},
        {PAGE_HIERARCHIC_POSITION, kHierarchicPositionFields,
         std::size(kHierarchicPositionFields), {1, 2, 3, 4, 5}},
    };
    for (size_t p = 0; p < 4; ++p) {
        const SV::ResId id(pages[p].id);
        m_pages[p] = std::make_unique<SV::Window>(this, id);
        SV::Window* page = m_pages[p].get();
        SV::WindowRecordScope scope(this, page, id);
        for (uint16_t text : pages[p].texts)
            m_texts.push_back(std::make_unique<SV::FixedText>(page, SV::ResId(text)));
        // Fields are filed by settings column, not by page, so Init and Store can reach them
        // without knowing the page they sit on.
        for (size_t f = 0; f < pages[p].count; ++f)
            m_fields[size_t(pages[p].fields[f].column)] =
                std::make_unique<SV::NumericField>(page, SV::ResId(pages[p].fields[f].id));
        page->Hide();
    }

    // The tab control over the area the resource leaves for it.
    {
        // A short-lived window that is built just to read the position and size from the resource;
        // it is gone at the end of this block.
        SV::Window area(this, SV::ResId(2));
        area.Hide();
        m_tabs = std::make_unique<SV::TabControl>(this);
        m_tabs->SetPosSizePixel(area.GetPosPixel(), area.GetSizePixel());
        for (uint16_t i = 0; i < Info::LINK_COUNT; ++i)
            m_tabs->InsertItem(uint16_t(i + 1), SV::String("Link ") + SV::String(int(i + 1)));
        const short bar = m_tabs->GetTabBarHeight();
        // Leaves 4 pixels on each side below the tab bar: an area at (10, 100) of 300 x 120 with a
        // bar of 20 puts the pages at (14, 124) with 292 x 92.
        const SPoint at(short(area.GetPosPixel().X() + 4), short(area.GetPosPixel().Y() + bar + 4));
        const SSize size(short(area.GetSizePixel().Width() - 8),
                         short(area.GetSizePixel().Height() - bar - 8));
        for (size_t i = 0; i < m_urls.size(); ++i) {
            // The link pages are children of the dialog, not of the tab control, so ShowLink has
            // to show and hide them itself.
            m_urls[i] = std::make_unique<UrlWindow>(this, SV::ResId(259));
            m_urls[i]->SetPosSizePixel(at, size);
            m_urls[i]->Hide();
        }
        m_tabs->Show();
    }
    // Comes after the last child that is built from the dialog's resource.
    FreeResource();

    m_delimiter.ChangeSelectHdl(LINK(this, DlgImportNameTable, DelimiterHdl));
    m_mode.ChangeSelectHdl(LINK(this, DlgImportNameTable, ModeHdl));
    m_tabs->ChangeActivatePageHdl(LINK(this, DlgImportNameTable, TabHdl));
    if (parent) GdiUtil::CenterOnParent(*this);
}

DlgImportNameTable::~DlgImportNameTable() = default;

int DlgImportNameTable::PageIndex(short mode)
{
    return std::clamp<short>(mode, 0, 3);
}

// Store turns the entry's text into the settings value here, while Init selects by position
// through EntryOfDelimiter. A new delimiter needs a case in both; unknown values fall back to tab
// in either direction.
short DlgImportNameTable::DelimiterOfEntry(const SV::String& entry)
{
    if (entry == SV::String(kTab)) return Info::DELIMITER_TAB;
    if (entry == SV::String(kSpace)) return Info::DELIMITER_SPACE;
    if (entry == SV::String(",")) return Info::DELIMITER_COMMA;
    if (entry == SV::String(";")) return Info::DELIMITER_SEMICOLON;
    return Info::DELIMITER_TAB;
}

uint16_t DlgImportNameTable::EntryOfDelimiter(short delimiter)
{
    // The list's order: "<TAB>", ";", "<Space>", ",".
    switch (delimiter) {
    case Info::DELIMITER_SEMICOLON:
        return 1;
    case Info::DELIMITER_SPACE:
        return 2;
    case Info::DELIMITER_COMMA:
        return 3;
    default:
        return 0;
    }
}

char DlgImportNameTable::PreviewDelimiter(const SV::String& entry)
{
    if (entry == SV::String(kTab)) return '\t';
    if (entry == SV::String(kSpace)) return ' ';
    return entry.IsEmpty() ? '\t' : entry.GetChar(0);
}

// Reads the file before touching any control, so after an error the dialog is as it was. At most
// PREVIEW_CHARS are read, which means the last preview line may be cut off.
XERROR DlgImportNameTable::Init(const SV::String& file, const ImportNameTableInfo& info,
                                bool manyFields, bool manyBlocks)
{
    const int handle = openFile(file, XFILE_READ | XFILE_DENYWRITE);
    if (handle < 0) return XERR_OPEN;
    std::string text;
    try {
        text.resize(PREVIEW_CHARS);
    } catch (const std::bad_alloc&) {
        (void)closeFile(handle);
        return XERR_MEMORY;
    }
    const uint32_t read = readFile(handle, text.data(), PREVIEW_CHARS);
    (void)closeFile(handle);
    if (read == XFILE_IOERROR) return XERR_READ;
    // Drops the unread rest of the buffer when the file is shorter than the preview limit.
    text.resize(read);

    m_delimiter.SelectEntryPos(EntryOfDelimiter(info.GetDelimiter()));
    m_preview->SetText(text, info.GetDelimiterChar());
    const short mode = short(PageIndex(info.GetMode()));
    m_mode.SelectEntryPos(uint16_t(mode));
    // A column without a field on the mode pages has a null entry and is skipped.
    for (int c = 0; c < Info::COLUMN_COUNT; ++c)
        if (m_fields[size_t(c)])
            m_fields[size_t(c)]->SetValue(info.GetColumn(Info::Column(c)) + 1);
    for (int r = 0; r < Info::LINK_COUNT; ++r)
        m_urls[size_t(r)]->SetRecord(info.GetLink(Info::Link(r)));
    // Disabling stops input but keeps the value, and Store still reads these fields in the
    // hierarchic modes.
    for (Info::Column c : {Info::COL_FIELD_LABEL, Info::COL_FIELD_COLUMN, Info::COL_FIELD_ROW})
        m_fields[size_t(c)]->Enable(manyFields);
    for (Info::Column c : {Info::COL_BLOCK_LABEL, Info::COL_BLOCK_COLUMN, Info::COL_BLOCK_ROW})
        m_fields[size_t(c)]->Enable(manyBlocks);
    ShowMode(mode);
    ShowLink(1);
    return XERR_NONE;
}

void DlgImportNameTable::Store(ImportNameTableInfo& info) const
{
    info.SetDelimiter(DelimiterOfEntry(m_delimiter.GetSelectEntry()));
    const short mode = short(PageIndex(short(m_mode.GetSelectEntryPos())));
    info.SetMode(mode);
    // Columns of the other modes keep what info already held: in mode 1 the column and row index
    // are written and the label column stays. The link records below are stored in every mode.
    for (Info::Column c : ModeColumns(mode))
        info.SetColumn(c, short(m_fields[size_t(c)]->GetValue() - 1));
    for (int r = 0; r < Info::LINK_COUNT; ++r)
        info.SetLink(Info::Link(r), m_urls[size_t(r)]->GetRecord());
}

long DlgImportNameTable::OK()
{
    // One link page with a column is enough, whether or not its tab is in front. Nothing is stored
    // here; the result is 1 when a column was found and 0 after the error box.
    for (const auto& page : m_urls)
        if (page->GetColumnField().GetValue() != 0) return 1;
    SV::String text("There is no column for import information selected.\n\nPlease choose a "
                    "'Name Column' or an 'Id Column'.");
    text.ConvertLineEnd(SV::GetSystemLineEnd());
    SV::ErrorBox box(this, SV::WB_OK, text);
    box.SetText(SV::String("Import Name Table"));
    (void)box.Execute();
    return 0;
}

void DlgImportNameTable::ShowMode(short mode)
{
    // Expects a mode from 0 to 3, as PageIndex returns it; any other value would hide all four
    // pages.
    for (size_t p = 0; p < m_pages.size(); ++p)
        m_pages[p]->Show(int(p) == mode);
    m_shownMode = mode;
}

void DlgImportNameTable::ShowLink(uint16_t page)
{
    // Pages count from 1 like the tab ids; a number outside the range leaves the current page
    // showing.
    if (page < 1 || page > Info::LINK_COUNT) return;
    for (size_t i = 0; i < m_urls.size(); ++i)
        m_urls[i]->Show(i + 1 == page);
    // When TabHdl calls, the tab is already current and is not set again; Init's call for page 1
    // may need it moved.
    if (m_tabs->GetCurPageId() != page) m_tabs->SetCurPageId(page);
    m_shownLink = page;
}

int32_t DlgImportNameTable::DelimiterHdl(SV::ListBox* box)
{
    if (box) m_preview->SetDelimiter(PreviewDelimiter(box->GetSelectEntry()));
    return 1;
}

int32_t DlgImportNameTable::ModeHdl(SV::ListBox* box)
{
    if (box) ShowMode(short(PageIndex(short(box->GetSelectEntryPos()))));
    return 1;
}

int32_t DlgImportNameTable::TabHdl(SV::TabControl* tabs)
{
    if (tabs) ShowLink(tabs->GetCurPageId());
    return 1;
}
