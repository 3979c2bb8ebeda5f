#pragma once
// Printing an audit trail: its print settings, the two panels of the print
// dialogs that edit them, the print item of one entry (or of the part of
// an entry that goes on one page) and the measuring that decides where an
// entry is split.
//
// Two sets of settings exist. The audit-trail document's own are those of
// the print of all documents of an evaluation; they live in its group of
// the configuration under the keys "DocPrint", "DocPrintParameter",
// "DocPrintLandscape" and "DocPrintFontSize", and the reduced panel of the
// print dialog edits whether the trail is printed and which configuration
// lists come before it. Each evaluation's are those of the trail's own
// (protocol) print; they are stored with the evaluation (tag 3 of its
// audit-trail data) and under the keys without "Doc", and the protocol
// print panel edits them.
//
// The font size is stored, read and written with the other fields, but
// the print takes the size of the font itself.
//
// MeasureWrappedText breaks the lines where the entry drawing does: both
// are the one word-breaking routine of AuditTrailFile::DrawWrapped, which
// compares the x coordinate reached with the width of the area, so a page
// break falls exactly where the drawing needs it.

#include "framework/panels/dlg_panel_window.h"
#include "framework/print/print_dialogs.h"
#include "gui/print_item.h"
#include "modules/audit-trail/audit_trail_file.h"
#include "modules/audit-trail/audit_trail_print_info.h"
#include "platform/sv/font.h"
#include "platform/sv/link.h"

#include <array>
#include <cstdint>

class CtlMenuWindow;
class XPrintList;

namespace SV {
class CheckBox;
class FixedBitmap;
class FixedText;
class GroupBox;
class RadioButton;
} // namespace SV

// The protocol print panel (resource 1000 of the document): the format,
// whether and which configuration lists, and whether the entries print.
class AuditTrailPrintSetup : public DlgPanelWindow, public SV::LinkHdl
{
public:
    static constexpr unsigned short RID = 1000;

    AuditTrailPrintSetup(SV::Window* parent, const SV::ResId& resId, bool framed);
    ~AuditTrailPrintSetup() override;

    // The evaluation's print settings; without audit-trail data the panel
    // is disabled and nothing changes.
    void InitFromXData(const XData& data) override;
    void SaveToXData(XData& data) override;
    virtual void AddItems(CtlMenuWindow* menuWindow);
    virtual void RemoveItems(CtlMenuWindow* menuWindow);

    // "Configuration" offers the two kinds of lists.
    int32_t ClickParameter(SV::CheckBox* box);

    SV::RadioButton* GetPortrait() const { return m_portrait; }
    SV::RadioButton* GetLandscape() const { return m_landscape; }
    SV::CheckBox* GetConfiguration() const { return m_configuration; }
    SV::RadioButton* GetComplete() const { return m_complete; }
    SV::RadioButton* GetPositive() const { return m_positive; }
    SV::CheckBox* GetEntries() const { return m_entries; }

private:
    // What the control area shows of the panel: the bitmap, the title,
    // both orientations, the format box, "Configuration", "Data Trailing"
    // and the print box.
    std::array<SV::Window*, 8> AreaItems() const;

    SV::FixedBitmap* m_bitmap;
    SV::FixedText* m_title;
    SV::GroupBox* m_formatBox;
    SV::RadioButton* m_portrait;
    SV::RadioButton* m_landscape;
    SV::GroupBox* m_printBox;
    SV::CheckBox* m_configuration;
    SV::RadioButton* m_complete;
    SV::RadioButton* m_positive;
    SV::CheckBox* m_entries;
};

// The trail's panel of the print dialog of all documents (resource 1010):
// the "Audit Trail" box of the dialog's column and at most one of the two
// kinds of configuration lists; it edits the document's print settings.
class AuditTrailReducedPrintSetup : public ReducedPrintSetup
{
public:
    static constexpr unsigned short RID = 1010;

    AuditTrailReducedPrintSetup(SV::Window* parent, const SV::ResId& resId);
    ~AuditTrailReducedPrintSetup() override;

    void InitFromDocData(const XApp* app, const XData& data) override;
    void SaveToDocData(XApp* app, XData& data) const override;
    using SV::Window::Disable;
    // The window's switch, without its default: Enable() is the panel's own.
    void Enable(bool on) { SV::Window::Enable(on); }
    // The panel, its text and both boxes together.
    virtual void Enable();
    virtual void Disable();

    int32_t ClickPrintHdl(SV::CheckBox* box);
    // At most one of the two boxes is checked.
    int32_t ClickParameter(SV::CheckBox* box);

    SV::FixedText* GetText() const { return m_text; }
    SV::CheckBox* GetPositive() const { return m_positive; }
    SV::CheckBox* GetComplete() const { return m_complete; }

private:
    SV::FixedText* m_text;
    SV::CheckBox* m_positive;
    SV::CheckBox* m_complete;
};

// One entry, or the part of it that goes on one page, with its own copy
// of the entry (the trail may change after the pages were collected).
class AuditTrailPrintItem : public FontPrintItem, public AuditTrailEntry
{
public:
    static constexpr XPrintItem::TYPE TYPE_ENTRY = XPrintItem::HANDLER;

    AuditTrailPrintItem(const AuditTrailEntry& entry, const SV::Font& font, bool landscape,
                        const SV::T_RECTANGLE<short>& space);
    ~AuditTrailPrintItem() override;

    // The space is set when the item is made.
    void CalcPageArea(SV::OutputDevice*, SV::T_RECTANGLE<short>&) override {}
    // Draws the entry at the top left of its space, in its font.
    bool Build(XPrinter* printer, bool preview) override;
    // The space becomes the rectangle with the height the entry needs: its
    // header line, its changes, a quarter line, its reason and one line.
    virtual void CalcArea(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& rect);
};

// The height of the text drawn word-wrapped from start within the area,
// as AuditTrailFile::DrawWrapped draws it; cs the size of "0".
short MeasureWrappedText(SV::OutputDevice& device, const SV::T_POINT<short>& start,
                         const SV::T_SIZE<short>& area, const SV::String& text,
                         const SV::T_SIZE<short>& cs);
