#pragma once
// Renumbering regions by clicking them on the image ("Renumber Regions",
// mouse mode 2016). When the mode starts, the regions are numbered 1 to n
// without gaps in the order of their numbers; then each clicked region
// takes the next number of a small modeless dialog, swapping with the
// region that held it. When the mode ends the whole renumbering becomes one
// undoable command, ChangeRegionNumbersCommand, which keeps the numbers by
// region (not by list position), so that an undo after a region was
// deleted still gives every remaining region its own number back.

#include "framework/data/x_command.h"
#include "framework/window/click_editor.h"
#include "modules/2d-densitometry/region_commands.h"
#include "platform/sv/dialog.h"

#include <cstdint>
#include <memory>
#include <vector>

class RegionControlBase;
class RegionDocData;
class RegionList;
class RegionOverlay;
class RenumberEditor;
class XOutput;

namespace SV {
class NumericField;
class OKButton;
} // namespace SV

// The base of the module's click editors: the region under each click
// becomes the one selected region and goes to the click link, whose result
// bits, with 0x4000, the region table then works off.
class RegionClickEditor : public ClickEditor
{
public:
    RegionClickEditor(uint16_t id, XOutput& output, RegionDocData* data);
    ~RegionClickEditor() override;

    // Starts the click editing on the window; false without a window.
    virtual bool StartEditor(XDocWin* window);
    // The click: the region within 5 by 5 device pixels; a click beside
    // every region beeps and changes nothing.
    int32_t ClickHdl(XMouse* mouse);

protected:
    XOutput& m_output;
    RegionDocData* m_regions;
    SV::Link m_click;
};

class RenumberDialog : public SV::ModelessDialog, public SV::LinkHdl
{
public:
    static constexpr unsigned short RID = 256;

    RenumberDialog(SV::Window* parent, RenumberEditor* editor);
    ~RenumberDialog() override;

    int32_t GetNextNumber() const;
    void SetNextNumber(int32_t n);
    void SetMaxNumber(int32_t n);
    int32_t GetMaxNumber() const;
    // Hides the dialog and ends the mode.
    bool Close() override;
    // The editor has ended: closing no longer reaches it.
    void Detach() { m_editor = nullptr; }
    int32_t DoneHdl(SV::OKButton* button);

private:
    RenumberEditor* m_editor;
    std::vector<std::unique_ptr<SV::Window>> m_children;
    SV::NumericField* m_number = nullptr;
};

// One region's number before and after a renumbering.
struct RegionNumberChange
{
    int32_t regionId; // RegionData::GetId
    int16_t before;
    int16_t after;
};

class RenumberEditor : public RegionClickEditor
{
public:
    RenumberEditor(uint16_t id, XOutput& output, RegionDocData* data, XData* evaluation);
    ~RenumberEditor() override;

    // Prepares the mode (false with fewer than two regions), then starts
    // the click editing.
    bool StartEditor(XDocWin* window) override;
    // Ends the mode: labels as before, the mouse back to select when asked,
    // the renumbering as one command; the editor is gone afterwards.
    bool End(bool switchMouseBack) override;

    int32_t RenumberHdl(RegionOverlay* region);
    RenumberDialog* GetDialog() const { return m_dialog.get(); }
    const std::vector<RegionNumberChange>& GetOldNumbers() const { return m_old; }
    void SetControl(RegionControlBase* control) { m_control = control; }
    void DetachControl() { m_control = nullptr; }

    // The regions numbered 1 to n in the order of their numbers: each
    // positive number in ascending order goes to the first region in list
    // order that has it; regions with a repeated number or one below 1
    // follow in list order.
    static void NumberWithoutGaps(RegionList& list);

private:
    XData* m_data;
    RegionControlBase* m_control = nullptr;
    std::unique_ptr<RenumberDialog> m_dialog;
    int16_t m_oldLabelMode = 0;
    std::vector<RegionNumberChange> m_old;
    bool m_ended = false;
};

// The renumbering editor for mode 2016 started on the evaluation's image
// window, or null when the region table document, the image window, the
// region table data or the image is missing, or the start failed.
RenumberEditor* CreateRenumberEditor(unsigned short mode, XData& data, RegionControlBase* control);

class ChangeRegionNumbersCommand : public XCommand
{
public:
    // old: every region's number before the renumbering, by region.
    ChangeRegionNumbersCommand(XData& data, RegionDocData* table,
                               std::vector<RegionNumberChange> old);
    XCommand* clone() const override { return new ChangeRegionNumbersCommand(*this); }
    bool DoAction() override;
    bool Undo() override { return Apply(true); }
    bool Redo() override { return Apply(false); }
    const RegionTrailInfo& GetTrailInfo() const { return m_trail.Info(); }
    const std::vector<RegionNumberChange>& GetChanges() const { return m_changes; }

private:
    // Each region still in the list whose numbers differ gets the old (or
    // the new) number and a stamp.
    bool Apply(bool old);

    RegionTrail m_trail;
    RegionDocData* m_table;
    RegionList* m_list;
    std::vector<RegionNumberChange> m_changes;
};
