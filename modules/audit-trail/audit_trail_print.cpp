/*
 * Prints an audit trail and holds the settings that steer it. Two panels edit AuditTrailPrintInfo
 * objects in different places: the full panel works on the one in the evaluation's GlpDocData, the
 * reduced panel on the one in GlpDoc, and GlpDoc::CollectPages picks between them by the kind of
 * print. CollectPages scales the font to printer pixels, adds the titles and the optional
 * configuration, then hands over to AuditTrailFile::PrintEntries. That walks the trail and lets
 * AddEntryItems cut entries into page-sized AuditTrailPrintItem objects. The split and the items
 * must measure with the same font and the same sums, or the rows will not fit the space reserved
 * for them.
 */
#include "modules/audit-trail/audit_trail_print.h"

#include "base/persist/load_list.h"
#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/ctl_menu_window.h"
#include "framework/extension/x_app_extension.h"
#include "gui/print_job.h"
#include "gui/x_printer.h"
#include "modules/audit-trail/glp_doc.h"
#include "modules/audit-trail/glp_doc_data.h"
#include "modules/audit-trail/glp_info.h"
#include "platform/sv/button.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"

#include <algorithm>
#include <array>

namespace {

using SRect = SV::T_RECTANGLE<short>;
using SSize = SV::T_SIZE<short>;
using SPoint = SV::T_POINT<short>;

// Both edges belong to the rectangle, hence the + 1: Left 0 and Right 99 give 100. An empty
// rectangle has no usable right edge, so it is answered before the subtraction.
short PrintWidth(const SRect& r)
{
    if (r.IsEmpty()) return 0;
    return short(std::abs(r.Right() - r.Left()) + 1);
}

// Coordinates are added up in 32 bits and pass through here before they become short, so that a
// sum such as 40000 ends at 32767 instead of wrapping to a negative position.
short PrintClamp(int32_t v)
{
    return short(std::clamp<int32_t>(v, -32767, 32767));
}

// The rectangle of width w and height h at the top left of the area; empty
// coordinates where either is 0.
SRect PrintPart(const SRect& area, short w, int32_t h)
{
    SRect r(area.Left(), area.Top(), SRect::EMPTY, SRect::EMPTY);
    if (w > 0 && h > 0) {
        // The - 1 keeps the edges inclusive, matching PrintWidth: Top 100 with h 50 gives Bottom
        // 149, which measures 50 again.
        r.Right() = PrintClamp(area.Left() + w - 1);
        r.Bottom() = PrintClamp(area.Top() + h - 1);
    }
    return r;
}

} // namespace

// --- the settings -----------------------------------------------------------------

AuditTrailPrintInfo::AuditTrailPrintInfo() : m_font(SV::FAMILY_SWISS, SV::T_SIZE<short>(0, 8))
{
    m_font.ChangeCharSet(SV::CHARSET_ANSI);
}

AuditTrailPrintInfo::~AuditTrailPrintInfo() = default;

void AuditTrailPrintInfo::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(TAG_PRINT, &m_print);
    list->Registrate(TAG_LISTS, &m_lists);
    list->Registrate(TAG_LANDSCAPE, &m_landscape);
    list->Registrate(TAG_FONT, &m_font);
    list->Registrate(TAG_FONT_SIZE, &m_fontSize);
}

// The defaults given here apply where a key is missing: printing on, lists 1, portrait, size 10.
// The font itself is not read from the configuration, and without an extension the fields keep
// their values.
void AuditTrailPrintInfo::ReadConfig(XAppExtension* ext, const SV::String& prefix)
{
    if (!ext) return;
    m_print = ext->ReadKey(prefix + "Print", SV::String("1")).ToLong() != 0;
    m_lists = short(ext->ReadKey(prefix + "PrintParameter", SV::String("1")).ToLong());
    m_landscape = ext->ReadKey(prefix + "PrintLandscape", SV::String("0")).ToLong() != 0;
    m_fontSize = short(ext->ReadKey(prefix + "PrintFontSize", SV::String("10")).ToLong());
}

void AuditTrailPrintInfo::WriteConfig(XAppExtension* ext, const SV::String& prefix) const
{
    if (!ext) return;
    // The flags are written as 1 or 0 because ReadConfig turns the text into a number and tests it
    // against 0.
    ext->WriteKey(prefix + "Print", short(m_print ? 1 : 0));
    ext->WriteKey(prefix + "PrintParameter", m_lists);
    ext->WriteKey(prefix + "PrintLandscape", short(m_landscape ? 1 : 0));
    ext->WriteKey(prefix + "PrintFontSize", m_fontSize);
}

// --- the protocol print panel -------------------------------------------------

AuditTrailPrintSetup::AuditTrailPrintSetup(SV::Window* parent, const SV::ResId& resId, bool framed)
    : DlgPanelWindow(parent, resId, framed)
{
    SetAutoSave(true);
    // The controls are created between OpenRecord and EndRecord. The numbers count per control
    // type, so 1 occurs for the bitmap, the title, a group box, a radio button and a check box
    // alike.
    Controls().OpenRecord(parent, resId);
    m_bitmap = Controls().Add<SV::FixedBitmap>(1);
    m_title = Controls().Add<SV::FixedText>(1);
    m_formatBox = Controls().Add<SV::GroupBox>(1);
    m_portrait = Controls().Add<SV::RadioButton>(1);
    m_landscape = Controls().Add<SV::RadioButton>(2);
    m_printBox = Controls().Add<SV::GroupBox>(2);
    m_configuration = Controls().Add<SV::CheckBox>(1);
    m_complete = Controls().Add<SV::RadioButton>(4);
    m_positive = Controls().Add<SV::RadioButton>(3);
    m_entries = Controls().Add<SV::CheckBox>(2);
    Controls().EndRecord();
    m_configuration->ChangeClickHdl(LINK(this, AuditTrailPrintSetup, ClickParameter));
}

AuditTrailPrintSetup::~AuditTrailPrintSetup() = default;

// Changes just the enabled state, not the checks. The choice between complete and positive
// therefore survives switching the configuration off and on again.
int32_t AuditTrailPrintSetup::ClickParameter(SV::CheckBox*)
{
    const bool on = m_configuration->IsChecked();
    m_complete->Enable(on);
    m_positive->Enable(on);
    return 0;
}

void AuditTrailPrintSetup::InitFromXData(const XData& data)
{
    // The cast gives null both where there is no such part and where the part has another type;
    // the panel is then disabled and its controls keep their state.
    auto* part = dynamic_cast<const GlpDocData*>(const_cast<XData&>(data).GetDocData(51));
    if (!part) {
        Disable();
        return;
    }
    const AuditTrailPrintInfo& info = part->GetPrintInfo();
    m_portrait->Check(!info.GetLandscape());
    m_landscape->Check(info.GetLandscape());
    const bool lists = info.GetLists() != AuditTrailPrintInfo::LISTS_NONE;
    m_configuration->Check(lists);
    m_positive->Check(lists && info.GetLists() == AuditTrailPrintInfo::LISTS_POSITIVE);
    // Complete is the fallback for whatever is not positive, including LISTS_NONE. The radio pair
    // thus has a selection even while disabled, and ticking the configuration box later starts
    // from complete.
    m_complete->Check(!m_positive->IsChecked());
    m_complete->Enable(lists);
    m_positive->Enable(lists);
    m_entries->Check(info.GetPrint());
    Enable();
}

void AuditTrailPrintSetup::SaveToXData(XData& data)
{
    auto* part = dynamic_cast<GlpDocData*>(data.GetDocData(51));
    if (!part) return;
    AuditTrailPrintInfo& info = part->GetPrintInfo();
    info.SetLandscape(m_landscape->IsChecked());
    // The configuration box is asked first, since a disabled radio button can still be checked and
    // would otherwise turn LISTS_NONE into a list.
    info.SetLists(!m_configuration->IsChecked() ? AuditTrailPrintInfo::LISTS_NONE
                  : m_positive->IsChecked()     ? AuditTrailPrintInfo::LISTS_POSITIVE
                                                : AuditTrailPrintInfo::LISTS_COMPLETE);
    info.SetPrint(m_entries->IsChecked());
}

// AddItems and RemoveItems both loop over this one array, so that whatever is added to the menu
// window is also taken out again. A control added here takes part in both.
std::array<SV::Window*, 8> AuditTrailPrintSetup::AreaItems() const
{
    return {m_bitmap,    m_title,         m_portrait, m_landscape,
            m_formatBox, m_configuration, m_entries,  m_printBox};
}

void AuditTrailPrintSetup::AddItems(CtlMenuWindow* menuWindow)
{
    if (!menuWindow) return;
    for (SV::Window* w : AreaItems())
        menuWindow->AddItem(w, GetPosPixel(), SV::T_SIZE<short>(0, 0), 5);
}

void AuditTrailPrintSetup::RemoveItems(CtlMenuWindow* menuWindow)
{
    if (!menuWindow) return;
    for (SV::Window* w : AreaItems())
        menuWindow->RemoveItem(w);
}

// --- the reduced panel ------------------------------------------------------------

AuditTrailReducedPrintSetup::AuditTrailReducedPrintSetup(SV::Window* parent, const SV::ResId& resId)
    : ReducedPrintSetup(parent, resId, false)
{
    m_text = Controls().Add<SV::FixedText>(1);
    m_positive = Controls().Add<SV::CheckBox>(2);
    m_complete = Controls().Add<SV::CheckBox>(3);
    CloseResource();
    // The print box may be null, so uses of it in this class are tested first.
    if (m_checkPrint)
        m_checkPrint->ChangeClickHdl(LINK(this, AuditTrailReducedPrintSetup, ClickPrintHdl));
    m_positive->ChangeClickHdl(LINK(this, AuditTrailReducedPrintSetup, ClickParameter));
    m_complete->ChangeClickHdl(LINK(this, AuditTrailReducedPrintSetup, ClickParameter));
}

AuditTrailReducedPrintSetup::~AuditTrailReducedPrintSetup() = default;

// Switches the window and its own three controls together. The print box is left out because
// InitFromDocData sets its state separately.
void AuditTrailReducedPrintSetup::Enable()
{
    SV::Window::Enable();
    m_text->Enable();
    m_positive->Enable();
    m_complete->Enable();
}

void AuditTrailReducedPrintSetup::Disable()
{
    SV::Window::Disable();
    m_text->Disable();
    m_positive->Disable();
    m_complete->Disable();
}

// The list choices make sense only with printing on, so they follow the print box. A null box
// counts as off.
int32_t AuditTrailReducedPrintSetup::ClickPrintHdl(SV::CheckBox* box)
{
    const bool on = box && box->IsChecked();
    m_positive->Enable(on);
    m_complete->Enable(on);
    return 0;
}

// Makes two check boxes exclude each other while still allowing neither. Ticking one clears the
// other; unticking one leaves both clear, which SaveToDocData stores as LISTS_NONE.
int32_t AuditTrailReducedPrintSetup::ClickParameter(SV::CheckBox* box)
{
    if (box && box->IsChecked()) (box == m_positive ? m_complete : m_positive)->Check(false);
    return 0;
}

void AuditTrailReducedPrintSetup::InitFromDocData(const XApp* app, const XData& data)
{
    // The settings come from the application's GlpDoc, not from the evaluation's part as in the
    // full panel. Without that document there is nothing to edit and the panel is switched off.
    auto* doc =
        app ? dynamic_cast<GlpDoc*>(const_cast<XApp*>(app)->XDocAtXId(GlpDoc::XID)) : nullptr;
    if (!doc) {
        if (m_checkPrint) {
            m_checkPrint->Check(false);
            m_checkPrint->Disable();
        }
        Disable();
        return;
    }
    Show();
    XData& evaluation = const_cast<XData&>(data);
    if (evaluation.HasData(GlpDocData::XID)) {
        if (m_checkPrint) {
            m_checkPrint->Enable();
            const XDocWin* window = evaluation.GetWindow(GlpDocData::XID);
            // An evaluation whose trail window is the active one is offered for printing even if
            // the stored setting is off; otherwise the stored setting decides.
            m_checkPrint->Check((window && window == app->GetActiveDocWin()) ||
                                doc->GetPrintInfo().GetPrint());
        }
        Enable();
    } else {
        if (m_checkPrint) {
            m_checkPrint->Check(false);
            m_checkPrint->Disable();
        }
        Disable();
    }
    const short lists = doc->GetPrintInfo().GetLists();
    m_positive->Check(lists == AuditTrailPrintInfo::LISTS_POSITIVE);
    // A value that is neither none nor positive shows as complete, the same reading as in the full
    // panel.
    m_complete->Check(lists != AuditTrailPrintInfo::LISTS_NONE &&
                      lists != AuditTrailPrintInfo::LISTS_POSITIVE);
}

void AuditTrailReducedPrintSetup::SaveToDocData(XApp* app, XData&) const
{
    auto* doc = app ? dynamic_cast<GlpDoc*>(app->XDocAtXId(GlpDoc::XID)) : nullptr;
    if (!doc) return;
    AuditTrailPrintInfo& info = doc->GetPrintInfo();
    // A missing print box stores printing as off.
    info.SetPrint(m_checkPrint && m_checkPrint->IsChecked());
    info.SetLists(m_positive->IsChecked()   ? AuditTrailPrintInfo::LISTS_POSITIVE
                  : m_complete->IsChecked() ? AuditTrailPrintInfo::LISTS_COMPLETE
                                            : AuditTrailPrintInfo::LISTS_NONE);
}

// Answers for the print kind and the two resource ids known here; other requests get nullptr. Each
// successful call creates a new window.
DlgPanelWindow* GlpDoc::CreatePanelWindow(SV::Window* parent, short kind, unsigned short id)
{
    if (kind != PANEL_PRINT) return nullptr;
    if (id == AuditTrailPrintSetup::RID)
        return new AuditTrailPrintSetup(parent, MakeResId(AuditTrailPrintSetup::RID), false);
    if (id == AuditTrailReducedPrintSetup::RID)
        return new AuditTrailReducedPrintSetup(parent, MakeResId(AuditTrailReducedPrintSetup::RID));
    return nullptr;
}

// --- the entries on pages ---------------------------------------------------------

short MeasureWrappedText(SV::OutputDevice& device, const SPoint& start, const SSize& area,
                         const SV::String& text, const SSize& cs)
{
    // Uses the drawing routine itself with its last flag off, so that the height used for the page
    // split follows the same wrapping as the output.
    return AuditTrailFile::DrawWrapped(device, start, area, text, cs, false);
}

// The entry is copied into the item. AddEntryItems depends on this, because it goes on clearing
// and refilling its working entry after handing it over.
AuditTrailPrintItem::AuditTrailPrintItem(const AuditTrailEntry& entry, const SV::Font& font,
                                         bool landscape, const SRect& space)
    : FontPrintItem(font, landscape), AuditTrailEntry(entry)
{
    m_type = TYPE_ENTRY;
    m_usedSpace = space;
}

AuditTrailPrintItem::~AuditTrailPrintItem() = default;

// Sums the rows of the part: one heading row, the changes, a quarter row of gap and the wrapped
// reason, indented by five characters. With rows of 20, a change of 40 and a reason of 20 that is
// 20 + 40 + 5 + 20 = 85. In a rectangle 105 high the blank row still fits and the result is 105;
// in one 100 high it stays 85. Without a device the whole rectangle counts as used.
void AuditTrailPrintItem::CalcArea(SV::OutputDevice* device, const SRect& rect)
{
    SRect area = rect;
    if (device) {
        // The font has to be set before the character size is taken, as every height below is
        // derived from it.
        const SV::Font old = device->ChangeFont(m_font);
        const SSize cs = device->GetTextSize(SV::String("0"));
        const SSize size(PrintWidth(rect), PrintRectHeight(rect));
        int32_t h = cs.Height();
        for (const TrailChange& change : Changes())
            h += DrawChange(*device, SPoint(rect.Left(), 0), size, change.text, cs, false);
        h += cs.Height() / 4;
        h += MeasureWrappedText(*device, SPoint(PrintClamp(rect.Left() + 5 * cs.Width()), 0), size,
                                GetReason(), cs);
        // The blank line after the entry only where the rectangle has room
        // for it, as the page split measured it: an entry that fits
        // without it stays on its page.
        if (h + cs.Height() <= PrintRectHeight(rect)) h += cs.Height();
        (void)device->ChangeFont(old);
        area.Bottom() = PrintClamp(rect.Top() + h - 1);
    }
    m_usedSpace = area;
}

bool AuditTrailPrintItem::Build(XPrinter* printer, bool)
{
    // Without a device nothing is drawn, yet the item reports success.
    SV::OutputDevice* device = printer ? printer->GetOutputDevice() : nullptr;
    if (!device) return true;
    const SV::Font old = device->ChangeFont(m_font);
    (void)DrawEntry(*device, m_usedSpace.TopLeft(),
                    SSize(PrintWidth(m_usedSpace), PrintRectHeight(m_usedSpace)));
    (void)device->ChangeFont(old);
    return true;
}

bool AuditTrailFile::PrintEntries(XPrintList& list, const AuditTrailPrintInfo& info)
{
    SV::OutputDevice* device = list.GetOutput();
    if (!device || m_handle < 0) return false;
    // AddEntryItems measures with whatever font the device holds, so the entry font is selected
    // here for the whole walk. It is put back before the result is checked, which covers the error
    // path too.
    const SV::Font old = device->ChangeFont(info.GetFont());
    // Every entry is read; a trail that cannot be read to its end entry
    // stops the print with the error, so that no printout lacks entries
    // without a word.
    const XERROR e = Walk(nullptr, nullptr,
                          [&](const AuditTrailEntry& entry) { AddEntryItems(list, entry, info); });
    (void)device->ChangeFont(old);
    if (e != XERR_NONE) {
        ShowXErrorMessage(XERR_READ, m_fileName.GetStr());
        return false;
    }
    return true;
}

// Splits one entry over as many pages as its changes need. A working copy collects changes until
// the next one no longer fits; closePage then emits that part and starts the next page. A change
// or the reason stays whole within one item. The caller must have selected the entry font on the
// device.
bool AuditTrailFile::AddEntryItems(XPrintList& list, const AuditTrailEntry& entry,
                                   const AuditTrailPrintInfo& info)
{
    SV::OutputDevice* device = list.GetOutput();
    if (!device) return true;
    const SSize cs = device->GetTextSize(SV::String("0"));
    const short ch = cs.Height();
    SRect free = list.GetRemainderSpace();
    AuditTrailEntry work(entry);
    // The copy keeps the heading data alone. The reason is put in at the very end, so parts closed
    // earlier do not print it.
    work.GetChangeList().clear();
    work.SetReason(SV::String());
    // An entry does not start with less than three rows left, which keeps its heading from
    // standing alone at the foot of a page.
    if (PrintRectHeight(free) < 3 * ch) {
        list.AddItem(new NewPagePrintItem(list.GetLandscape()));
        free = list.GetRemainderSpace();
    }
    // The heading row is counted from the start, and again after each page change, because a
    // continued part gets a heading as well.
    int32_t used = ch;
    auto closePage = [&] {
        list.AddItem(new AuditTrailPrintItem(work, info.GetFont(), info.GetLandscape(),
                                             PrintPart(free, PrintWidth(free), used)));
        list.AddItem(new NewPagePrintItem(list.GetLandscape()));
        // The remaining space must be asked for after both items are in the list; the old
        // rectangle describes the page just closed.
        free = list.GetRemainderSpace();
        work.SetContinued(true);
        work.GetChangeList().clear();
        used = ch;
    };
    const int32_t x0 = free.Left();
    for (const TrailChange& change : entry.Changes()) {
        const int32_t h = AuditTrailEntry::DrawChange(
            *device, SPoint(PrintClamp(x0), 0), SSize(PrintWidth(free), PrintRectHeight(free)),
            change.text, cs, false);
        // Example with rows of 20 and 100 free: at used 80 a change of 40 would need 120, so the
        // page is closed. The change then opens the next part, with used = 20 + 40 = 60.
        if (PrintRectHeight(free) < used + h) closePage();
        used += h;
        work.AddChange(change);
    }
    const int32_t r =
        ch / 4 + MeasureWrappedText(*device, SPoint(PrintClamp(x0 + 5 * cs.Width()), 0),
                                    SSize(PrintWidth(free), PrintRectHeight(free)),
                                    entry.GetReason(), cs);
    // If the reason does not fit, it moves to a continued part that holds just the heading and the
    // reason.
    if (PrintRectHeight(free) < used + r) closePage();
    used += r;
    work.SetReason(entry.GetReason());
    if (used + ch <= PrintRectHeight(free)) used += ch;
    auto* item = new AuditTrailPrintItem(work, info.GetFont(), info.GetLandscape(),
                                         PrintPart(free, PrintWidth(free), used));
    // Given exactly the height found here, CalcArea arrives at it again. With used 105 including a
    // blank row of 20 its sum is 85, and 85 + 20 still fits; with used 85 the blank row is
    // refused.
    item->CalcArea(device, PrintPart(free, PrintWidth(free), used));
    list.AddItem(item);
    return true;
}

// --- the document's pages ---------------------------------------------------------

bool GlpDoc::CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind)
{
    auto* part = dynamic_cast<GlpDocData*>(data.GetDocData(GlpDocData::XID));
    if (!part || !list) return true;
    // A copy, because the font is rescaled below. Writing the pixel size into the stored settings
    // would scale it again on the next print. Print and preview take the document's settings,
    // other kinds those of the evaluation.
    AuditTrailPrintInfo info =
        kind == COLLECT_PRINT || kind == COLLECT_PREVIEW ? m_printInfo : part->GetPrintInfo();
    if (!info.GetPrint()) return true;
    SV::OutputDevice* device = list->GetOutput();
    if (!device) return false;
    // The size of the font itself, in points, on the printer.
    SV::Font font = info.GetFont();
    const short points = font.GetSize().Height();
    // Converts points, 72 to the inch, to device pixels: 10 points at 600 dots per inch are about
    // 83 pixels.
    font.ChangeSize(
        SSize(0, device->LogicToPixel(SSize(0, points), uint16_t(SV::MAP_POINT)).Height()));
    font.ChangeCharSet(SV::CHARSET_ANSI);
    info.SetFont(font);

    list->AddItem(new NewPagePrintItem(info.GetLandscape()));
    // Titles use the font the device has at this point; their row height x is measured with it
    // too, not with the entry font.
    const SV::Font titleFont = device->GetFont();
    const SV::String title = GetName();
    const SSize x = device->GetTextSize(SV::String("X"));
    if (info.GetLists() != AuditTrailPrintInfo::LISTS_NONE) {
        SRect area = list->GetRemainderSpace();
        // A title gets about one and a half rows: with a row height of 20 the bottom lies 30 below
        // the top.
        area.Bottom() = PrintClamp(area.Top() + 3 * x.Height() / 2);
        list->AddItem(
            new TextPrintItem(title + " Configuration", titleFont, area, info.GetLandscape()));
        if (GlpInfo* settings = part->GetSettings()) (void)settings->AddPrintItems(*list, info);
    }
    // Separates the trail's title from what precedes it by an empty text row, or by a page change
    // where less than one row is left. The space is read afresh after each added item.
    SRect area = list->GetRemainderSpace();
    if (PrintRectHeight(area) < x.Height()) {
        list->AddItem(new NewPagePrintItem(list->GetLandscape()));
    } else {
        area.Bottom() = PrintClamp(area.Top() + x.Height());
        list->AddItem(new TextPrintItem(SV::String(), titleFont, area, info.GetLandscape()));
    }
    area = list->GetRemainderSpace();
    area.Bottom() = PrintClamp(area.Top() + 3 * x.Height() / 2);
    list->AddItem(new TextPrintItem(title, titleFont, area, info.GetLandscape()));
    // A trail that cannot be read makes the whole collection fail, although the items added before
    // the error are already in the list.
    return part->GetTrail().PrintEntries(*list, info);
}
