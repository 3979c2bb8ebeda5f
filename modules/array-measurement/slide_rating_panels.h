#pragma once
// The quality rating of a slide, split over two panels:
// - PanelSlideRatingParameter, the "Rating" settings page of the slide
//   definition control: the automatic ratings "Pixel Saturation",
//   "Repetition Deviation" (always against the probe median) and "Dot
//   Homogeneity", the filter rating panel's pages in the slide's texts and
//   ranges.
// - PanelSlideRatingProcess, a panel of the slide measurement control: the
//   manual bad and OK marks, for every channel or for the chosen one.
//
// Decisions kept in this file:
// - The chosen channel is stored in the quality settings without an undo
//   step, as a view choice; the array data is marked changed, so that
//   closing the evaluation asks to save it and the choice is not lost.
// - The channel of the moment is that of a running bad or OK click editor
//   (2035 to 2038), else the list's; the other spot click editors mark no
//   channel of their own.

#include "modules/array-measurement/arr_ctl_panel.h"
#include "modules/array-measurement/filter_rating_panel.h"

#include <cstdint>
#include <memory>

class ArrayDefinitionControl;
class NumericField2;
class XControl;
class XData;
class XToolBox;

namespace SV {
class Edit;
class FixedText;
class ListBox;
class ToolBox;
} // namespace SV

class PanelSlideRatingParameter : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 288;
    // The list's entries.
    enum : uint16_t
    {
        PAGE_SATURATION,
        PAGE_REPETITION,
        PAGE_HOMOGENEITY,
        PAGE_COUNT
    };

    explicit PanelSlideRatingParameter(XControl& control);
    ~PanelSlideRatingParameter() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    // With ARR_PANEL_SLIDE the caption is hidden.
    void InitVariant(int variant) override;
    void EditorChanged(XEditor* editor) override;

    int32_t PageHdl(SV::ListBox* list);

    class SaturationRating;
    class DotRepetitionRating;
    class DotDeviationRating;

    SV::FixedText* GetCaption() const { return m_title; }
    SV::ListBox* GetPageList() const { return m_list; }
    SaturationRating& GetSaturation() const { return *m_saturation; }
    DotRepetitionRating& GetRepetition() const { return *m_repetition; }
    DotDeviationRating& GetHomogeneity() const { return *m_homogeneity; }
    SV::Window* GetPage(uint16_t entry) const { return m_pages.Get(entry); }
    SV::Window* GetShownPage() const { return m_pages.Shown(); }

private:
    SV::FixedText* m_title = nullptr;
    SV::ListBox* m_list = nullptr;
    std::unique_ptr<SaturationRating> m_saturation;
    std::unique_ptr<DotRepetitionRating> m_repetition;
    std::unique_ptr<DotDeviationRating> m_homogeneity;
    RatingPages m_pages;
};

class PanelSlideRatingParameter::SaturationRating : public SaturationRatingPage
{
public:
    using SaturationRatingPage::SaturationRatingPage;
};

class PanelSlideRatingParameter::DotRepetitionRating : public RepetitionRatingPage
{
public:
    using RepetitionRatingPage::RepetitionRatingPage;
};

class PanelSlideRatingParameter::DotDeviationRating : public HomogeneityRatingPage
{
public:
    using HomogeneityRatingPage::HomogeneityRatingPage;
};

class PanelSlideRatingProcess : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 289;

    explicit PanelSlideRatingProcess(XControl& control);
    ~PanelSlideRatingProcess() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    void EditorChanged(XEditor* editor) override;

    // The channel the tools mark now (-1: every channel).
    short GetChannel() const;

    int32_t ToolHdl(SV::ToolBox* box);
    int32_t CodeHdl(SV::Edit* edit);
    int32_t ChannelHdl(SV::ListBox* list);

    SV::ListBox* GetChannelList() const { return m_channels; }
    XToolBox* GetBadTools() const { return m_bad; }
    XToolBox* GetOkTools() const { return m_ok; }
    NumericField2* GetCodeField() const { return m_code; }

private:
    // The list's channel: its entry - 1.
    short ListChannel() const;

    SV::FixedText* m_title = nullptr;
    SV::ListBox* m_channels = nullptr;
    XToolBox* m_bad = nullptr;
    NumericField2* m_code = nullptr;
    XToolBox* m_ok = nullptr;
};
