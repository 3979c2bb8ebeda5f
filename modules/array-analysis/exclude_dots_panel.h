#pragma once
// The exclude-dots panel: five check boxes by which the user leaves spots of
// a kind out of a view of the array (empty, guide, background and reference
// spots, spots of bad quality). PanelExcludeDots is the panel both controls
// of the module show, each with its own title and its own command: the
// schematic control's PanelElementalExcludeDots changes the schematic's
// filter; the analysis table control derives its own for the table's.
// A box is enabled only while the array has a spot of its kind.
//
// Decisions kept in this file:
// - Reading the boxes keeps every other bit of the filter's type mask; a
//   disabled box reads as unchecked, so a kind the array lacks leaves the
//   filter (the box showed it unchecked).

#include "array/grid/grid_filter.h"
#include "array/grid/grid_visitor.h"
#include "framework/panels/ctl_panel_window.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class GridArray;
class XControl;

namespace SV {
class CheckBox;
class FixedText;
} // namespace SV

class PanelExcludeDots : public CtlPanelWindow, public SV::LinkHdl
{
public:
    static constexpr unsigned short RID = 260;
    enum : int
    {
        BOX_EMPTY = 1,
        BOX_GUIDE = 2,
        BOX_BACKGROUND = 3,
        BOX_REFERENCE = 4,
        BOX_BAD_QUALITY = 5,
        BOX_COUNT = 5,
    };
    // The spot flags of the boxes 1 to 4 (box 5 stands for bad quality).
    static constexpr uint16_t BOX_FLAGS[4] = {0x0100, 0x0200, 0x1000, 0x2000};
    static constexpr uint16_t EXCLUDE_BAD = 255;

    // Built from its record as a child of parent; the record's title
    // replaced by the one given.
    PanelExcludeDots(SV::Window* parent, const SV::String& title);
    ~PanelExcludeDots() override;

    // The link every box calls when it is clicked.
    void ConnectHdl(const SV::Link& link);
    // Every box disabled and unchecked.
    void DisableAll();
    // The boxes of the kinds the grid has enabled, checked as the filter
    // excludes them; the others disabled and unchecked. Null: DisableAll.
    void ShowFilter(const GridDotFilter& filter, const GridArray* grid);
    // The four type bits set or cleared as their boxes say (other mask bits
    // kept), the bad-quality switch 255 or 0.
    void ReadFilter(GridDotFilter& filter) const;

    SV::CheckBox& GetBox(int box) const { return *m_boxes[box - 1]; }
    SV::FixedText& GetTitle() const { return *m_title; }

private:
    SV::FixedText* m_title;
    SV::CheckBox* m_boxes[BOX_COUNT];
};

// The schematic's panel ("Exclude from Schematic"): its boxes show and
// change the filter of the evaluation's schematic display (part 72).
class PanelElementalExcludeDots : public PanelExcludeDots
{
public:
    explicit PanelElementalExcludeDots(XControl* control);

    void UpdatePanel() override;
    // A filter with only the boxes' bits run as ChangeElementalFilterCommand.
    int32_t CheckHdl(SV::CheckBox*);
};

// The spots of a grid counted by kind, with the bad ones (of bad quality
// themselves or by their compare spot).
class CountDotAttributes : public ConstGridVisitor
{
public:
    int32_t VisitDot(const GridDot& dot) override;

    long dots = 0;
    long empty = 0;
    long guide = 0;
    long reference = 0;
    long background = 0;
    long badQuality = 0;
};
