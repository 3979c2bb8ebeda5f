#pragma once
// The "Columns Selection" dialog: the shown columns (in display order) and
// the hidden ones, with arrow buttons between the lists and, optionally,
// buttons that move shown columns up and down. The variant with flags adds
// the three region-label check boxes and edits a region label format in one
// step (ConfigureRegionLabelFormat). Columns are listed and found again by
// their header text: the first column with a header wins.

#include "graphtable/core/report_columns.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <vector>

class RegionLabelFormat;

namespace SV {
class CancelButton;
class CheckBox;
class FixedText;
class HelpButton;
class ListBox;
class MultiListBox;
class OKButton;
class PushButton;
} // namespace SV

class DlgSelectColumns : public SV::ModalDialog, public SV::LinkHdl
{
public:
    enum : uint16_t
    {
        RID_DIALOG = 1101,
        BUTTON_LEFT = 4,  // hidden to shown
        BUTTON_RIGHT = 5, // shown to hidden
        BUTTON_UP = 6,
        BUTTON_DOWN = 7,
    };

    // Made with this library's resources and centred on the parent; the
    // caller executes and deletes it.
    static DlgSelectColumns* Create(SV::Window* parent, bool allowOrdering);
    ~DlgSelectColumns() override;

    void SetColumns(const ReportColumns& columns, const std::vector<unsigned short>& shown);
    // The ids of the shown list's entries in list order.
    std::vector<unsigned short> GetSelection() const;

    SV::ListBox* GetShownList() const;
    SV::ListBox* GetHiddenList() const;
    SV::PushButton* GetArrow(uint16_t id) const;
    uint16_t GetEntryCount() const { return m_entryCount; }

protected:
    DlgSelectColumns(SV::Window* parent, bool allowOrdering, bool releaseResource);

private:
    int32_t ArrowClickedHdl(SV::PushButton* button);
    int32_t ListDoubleClickHdl(SV::ListBox* list);
    int32_t ListSelChange(SV::ListBox* list);
    // Moves the selected entries of source into target in report order.
    void MoveEntries(SV::ListBox& source, SV::ListBox& target, int limit);
    void UpdateLeftArrow();

    ReportColumns m_columns;
    uint16_t m_entryCount = 0;
    SV::MultiListBox* m_shown;
    SV::MultiListBox* m_hidden;
    SV::FixedText* m_shownText;
    SV::FixedText* m_hiddenText;
    SV::PushButton* m_arrows[4];
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    SV::HelpButton* m_help;
};

class DlgSelectColumnsWithFlags : public DlgSelectColumns
{
public:
    enum : long
    {
        FLAG_SHOW_UNITS = 0x1,
        FLAG_HIDE_LEGEND = 0x80,
        FLAG_HIDE_ALL = 0x100,
        FLAG_MASK = 0x181,
    };

    static DlgSelectColumnsWithFlags* Create(SV::Window* parent);
    ~DlgSelectColumnsWithFlags() override;

    void SetRegionLabelFlags(long flags);
    long GetRegionLabelFlags() const;
    SV::CheckBox* GetFlagBox(int n) const { return n >= 1 && n <= 3 ? m_boxes[n - 1] : nullptr; }

    // Edits the label format's columns and flags; true when it changed.
    static bool ConfigureRegionLabelFormat(SV::Window* parent, const ReportColumns& columns,
                                           RegionLabelFormat& format);

protected:
    explicit DlgSelectColumnsWithFlags(SV::Window* parent);

private:
    SV::CheckBox* m_boxes[3];
};
