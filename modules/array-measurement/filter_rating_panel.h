#pragma once
// The quality rating of an array's spots: the rating panel of the filter
// measurement control (PanelFilterRating) and the pieces the slide rating
// panels share with it (slide_rating_panels.h).
//
// Five pages, one shown at a time under the list "Rating Dot Values":
// "Manual Bad" and "Manual OK" set or clear the manual marks of the
// selected or of clicked spots; "Pixel Saturation", "Repetition Deviation"
// and "Dot Homogeneity" edit the automatic ratings of the evaluation's
// quality settings. Every change is one undoable command of the quality
// commands; filling the pages never runs one.
//
// Decisions kept in this file:
// - A setting is written back only where a control shows another value
//   than the stored one: an unchanged control keeps the stored value
//   exactly (a stored 2.5 times the background, shown as 3, stays 2.5 when
//   "above" is ticked), and a change that changes nothing makes no undo
//   step.
// - The result data is taken from the panel's evaluation at every use, not
//   cached: an evaluation that is closed leaves nothing behind to reach.
// - For every channel (-1) a spot counts as marked bad when any channel is
//   bad; "Assign OK to Selection" stays enabled while some selected spot is
//   not OK in every channel, "Remove OK from Selection" while some selected
//   spot is OK in any channel.

#include "array/grid/grid_visitor.h"
#include "array/grid/quality_parameter.h"
#include "framework/panels/panel_controls.h"
#include "modules/array-measurement/arr_ctl_panel.h"

#include <cstdint>
#include <memory>
#include <vector>

class ArrayDotClickEditor;
class GridArray;
class GridDocData;
class GridDot;
class NumericField2;
class XControl;
class XData;
class XToolBox;

namespace SV {
class CheckBox;
class Edit;
class FixedText;
class ListBox;
class NumericField;
class PushButton;
class ToolBox;
} // namespace SV

// The numeric fields of the rating and ratio settings.
namespace PanelFields {
// The field's decimals, its range and, when given, its spin step (in the
// field's unit).
void Format(SV::NumericField& field, uint16_t digits, double min, double max, double step = 0);
// Whether the field shows another value than it would for the stored value
// times the scale; the field's value divided by the scale in value.
bool Differs(const SV::NumericField& field, double stored, double scale, double& value);
// The channel's name in a channel list; "Channel n" (n from 1) for a
// channel without one, so that no entry is blank.
SV::String ChannelName(const GridArray& grid, short channel);
} // namespace PanelFields

// The spots that belong to a replicate group (their probe lists more than
// one spot): 1 for such a spot, the walk's sum is their number.
class CountRepeatedDotsVisitor : public ConstGridVisitor
{
public:
    int32_t VisitDot(const GridDot& dot) override;
};

// Counts of the manual marks in a channel (-1: any channel), overall and
// among the selected spots. Every spot counts 1.
class CountBadDots : public ConstGridVisitor
{
public:
    explicit CountBadDots(short channel = -1) : m_channel(channel) {}
    int32_t VisitDot(const GridDot& dot) override;

    int32_t all = 0;
    int32_t selected = 0;
    int32_t bad = 0;
    int32_t selectedBad = 0;
    // OK in the channel (for -1: in any channel).
    int32_t ok = 0;
    int32_t selectedOk = 0;
    // Selected and OK in the channel (for -1: in every channel).
    int32_t selectedAllOk = 0;

private:
    short m_channel;
};

// The manual marks: tool items, what their state shows and what they run,
// for the filter panel's pages and the slide process panel alike.
namespace ManualRating {
enum : uint16_t
{
    TOOL_BAD_CLICK = 2035,
    TOOL_BAD_REMOVE_CLICK = 2036,
    TOOL_OK_CLICK = 2037,
    TOOL_OK_REMOVE_CLICK = 2038,
    TOOL_BAD_SELECTION = 1276,
    TOOL_BAD_REMOVE_SELECTION = 1277,
    TOOL_OK_SELECTION = 1278,
    TOOL_OK_REMOVE_SELECTION = 1279,
};
// The error codes a bad mark carries.
constexpr int32_t CODE_MIN = 1;
constexpr int32_t CODE_MAX = 7;

// The spot click editor running in the evaluation's master window, or null.
ArrayDotClickEditor* ActiveDotEditor(const XData* data);
// The id of the editor running there, 0 for none.
uint16_t ActiveEditorId(const XData* data);
// Ends a running bad-mark editor (2035 or 2036), keeping what it did.
void EndBadEditor(const XData* data);
// The bad tools and the code field for the channel's counts; disabled
// without result data or spots.
void ShowBadTools(XToolBox* box, SV::NumericField* code, const XData* data,
                  const GridDocData* table, short channel);
void ShowOkTools(XToolBox* box, const XData* data, const GridDocData* table, short channel);
// The same from the counts of the table's spots (count's channel), counted
// once for both.
void Count(const GridDocData* table, CountBadDots& count);
void ShowBadTools(XToolBox* box, SV::NumericField* code, const XData* data,
                  const GridDocData* table, const CountBadDots& count);
void ShowOkTools(XToolBox* box, const XData* data, const GridDocData* table,
                 const CountBadDots& count);
// The item's action on the channel: a mark of the selection or a click
// editor started with the code and channel. False when nothing started or
// changed.
bool RunTool(uint16_t id, XData* data, GridDocData* table, short channel, short code);
// A typed code goes to a running bad-mark editor (2035).
void ApplyCode(const XData* data, short code);
} // namespace ManualRating

// The pages of a rating panel in list order, one shown at a time; the
// list takes their texts.
class RatingPages
{
public:
    void Add(SV::Window* page) { m_pages.push_back(page); }
    // Null for an entry without a page.
    SV::Window* Get(uint16_t entry) const;
    SV::Window* Shown() const;
    // The entry's page shown, the others hidden.
    void Show(uint16_t entry);
    void InsertTexts(SV::ListBox& list) const;

private:
    std::vector<SV::Window*> m_pages;
};

// What the automatic rating pages share: the panel whose evaluation they
// show and the controls of their sub-window record.
class RatingPage : public MenuCtlSubWindow, public SV::LinkHdl
{
public:
    RatingPage(ArrCtlPanelWindow& panel, XControl& control, uint16_t id);
    ~RatingPage() override;

protected:
    ArrCtlPanelWindow& m_panel;
    PanelControls m_controls{this};
    // Set while the page writes its own controls.
    bool m_filling = false;
};

// "Pixel Saturation": the check box and the saturated share of the area in
// percent.
class SaturationRatingPage : public RatingPage
{
public:
    SaturationRatingPage(ArrCtlPanelWindow& panel, XControl& control, uint16_t id);
    ~SaturationRatingPage() override;

    // The stored setting; enabled with result data, else disabled.
    void Fill(const GridDocData* table);
    int32_t ChangeHdl(void* control);

    SV::CheckBox* apply = nullptr;
    NumericField2* percentage = nullptr;
    SV::FixedText* unit = nullptr;
};

// "Repetition Deviation": above and below the probe's mean or median, the
// relative deviation in percent and the signal threshold as a multiple of
// the background. The slide page has no mean list: it always uses the
// probe median.
class RepetitionRatingPage : public RatingPage
{
public:
    RepetitionRatingPage(ArrCtlPanelWindow& panel, XControl& control, uint16_t id, bool meanList);
    ~RepetitionRatingPage() override;

    void Fill(const GridDocData* table);
    int32_t ChangeHdl(void* control);

    SV::CheckBox* above = nullptr;
    SV::CheckBox* below = nullptr;
    // Null on the slide page.
    SV::ListBox* mean = nullptr;
    NumericField2* deviation = nullptr;
    SV::FixedText* signalLabel = nullptr;
    NumericField2* signal = nullptr;

private:
    short MeanMode() const;
};

// "Dot Homogeneity": the check box, the measuring diameter in percent of
// the spot diameter with its circle editor (2017), the relative deviation
// and the signal threshold; the filter page also calculates the deviation.
class HomogeneityRatingPage : public RatingPage
{
public:
    enum : uint16_t
    {
        TOOL_EDIT_DIAMETER = 2017,
    };

    HomogeneityRatingPage(ArrCtlPanelWindow& panel, XControl& control, uint16_t id, bool slide);
    ~HomogeneityRatingPage() override;

    void Fill(const GridDocData* table, const XData* data);
    int32_t ChangeHdl(void* control);
    int32_t DiameterHdl(SV::Edit* edit);
    int32_t CalculateHdl(SV::PushButton* button);
    int32_t ToolHdl(SV::ToolBox* box);

    SV::CheckBox* apply = nullptr;
    NumericField2* diameter = nullptr;
    XToolBox* tools = nullptr;
    // Null on the slide page.
    SV::PushButton* calculate = nullptr;
    NumericField2* deviation = nullptr;
    NumericField2* signal = nullptr;
};

// The three automatic pages filled from the evaluation's result data (null:
// disabled).
void FillRatingPages(SaturationRatingPage& saturation, RepetitionRatingPage& repetition,
                     HomogeneityRatingPage& homogeneity, const GridDocData* table,
                     const XData* data);

class PanelFilterRating : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 282;
    // The list's entries.
    enum : uint16_t
    {
        PAGE_MANUAL_BAD,
        PAGE_MANUAL_OK,
        PAGE_SATURATION,
        PAGE_REPETITION,
        PAGE_HOMOGENEITY,
        PAGE_COUNT
    };

    explicit PanelFilterRating(XControl& control);
    ~PanelFilterRating() override;

    void ActivateData(XData* data) override;
    // Refreshes the page of the list's entry.
    void UpdatePanel() override;
    void EditorChanged(XEditor* editor) override;

    // The handlers (also what a test calls as the user would).
    int32_t PageHdl(SV::ListBox* list);
    int32_t ToolHdl(SV::ToolBox* box);
    int32_t CodeHdl(SV::Edit* edit);

    class ManualBadRating;
    class ManualOkRating;
    class SaturationRating;
    class DotRepetitionRating;
    class DotDeviationRating;

    SV::ListBox* GetPageList() const { return m_list; }
    ManualBadRating& GetManualBad() const { return *m_bad; }
    ManualOkRating& GetManualOk() const { return *m_ok; }
    SaturationRating& GetSaturation() const { return *m_saturation; }
    DotRepetitionRating& GetRepetition() const { return *m_repetition; }
    DotDeviationRating& GetHomogeneity() const { return *m_homogeneity; }
    // The page of a list entry.
    SV::Window* GetPage(uint16_t entry) const { return m_pages.Get(entry); }
    // The page shown now.
    SV::Window* GetShownPage() const { return m_pages.Shown(); }

private:
    SV::FixedText* m_title = nullptr;
    SV::ListBox* m_list = nullptr;
    std::unique_ptr<ManualBadRating> m_bad;
    std::unique_ptr<ManualOkRating> m_ok;
    std::unique_ptr<SaturationRating> m_saturation;
    std::unique_ptr<DotRepetitionRating> m_repetition;
    std::unique_ptr<DotDeviationRating> m_homogeneity;
    RatingPages m_pages;
};

class PanelFilterRating::ManualBadRating : public MenuCtlSubWindow
{
public:
    ManualBadRating(PanelFilterRating& panel, XControl& control);
    ~ManualBadRating() override;

    XToolBox* tools = nullptr;
    NumericField2* code = nullptr;

private:
    PanelControls m_controls{this};
};

class PanelFilterRating::ManualOkRating : public MenuCtlSubWindow
{
public:
    ManualOkRating(PanelFilterRating& panel, XControl& control);
    ~ManualOkRating() override;

    XToolBox* tools = nullptr;

private:
    PanelControls m_controls{this};
};

class PanelFilterRating::SaturationRating : public SaturationRatingPage
{
public:
    using SaturationRatingPage::SaturationRatingPage;
};

class PanelFilterRating::DotRepetitionRating : public RepetitionRatingPage
{
public:
    using RepetitionRatingPage::RepetitionRatingPage;
};

class PanelFilterRating::DotDeviationRating : public HomogeneityRatingPage
{
public:
    using HomogeneityRatingPage::HomogeneityRatingPage;
};
