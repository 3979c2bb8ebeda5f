#pragma once
// The "Ratio Comparison" settings page of the slide definition control:
// the master channel every other channel is compared with, how ratios of
// weak spots are cut off (an absolute threshold, a multiple of the
// background deviation or of the background), the ratio bounds and which
// normalisation the compared values carry (read only). Each
// change is one undoable command; the result table then computes its ratio
// columns anew.
//
// Decisions kept in this file:
// - A setting is written only where the control shows another value than
//   the stored one, so that a value confirmed unchanged (or shown rounded,
//   such as the threshold's lower bound) changes nothing and makes no undo
//   step.

#include "modules/array-measurement/arr_ctl_panel.h"

#include <cstdint>

class NumericField2;
class XControl;
class XData;

namespace SV {
class Edit;
class FixedText;
class ListBox;
} // namespace SV

class PanelSlideRatioParameter : public ArrCtlPanelWindow
{
public:
    static constexpr uint16_t RID = 286;
    // The cut-off methods in list order (the stored "CutOffMethod").
    enum : uint16_t
    {
        CUT_OFF_THRESHOLD,
        CUT_OFF_BKG_DEVIATION,
        CUT_OFF_BKG_MULTIPLE,
        CUT_OFF_COUNT
    };

    explicit PanelSlideRatioParameter(XControl& control);
    ~PanelSlideRatioParameter() override;

    void ActivateData(XData* data) override;
    void UpdatePanel() override;
    // With ARR_PANEL_SLIDE the caption is hidden.
    void InitVariant(int variant) override;

    int32_t MasterHdl(SV::ListBox* list);
    int32_t CutOffMethodHdl(SV::ListBox* list);
    int32_t CutOffHdl(SV::Edit* edit);
    int32_t MinExpressionHdl(SV::Edit* edit);
    int32_t MaxRatioHdl(SV::Edit* edit);

    SV::FixedText* GetCaption() const { return m_title; }
    SV::ListBox* GetMasterList() const { return m_master; }
    SV::ListBox* GetCutOffList() const { return m_method; }
    NumericField2* GetCutOffField() const { return m_cutOff; }
    SV::FixedText* GetCutOffUnit() const { return m_unit; }
    NumericField2* GetMinExpressionField() const { return m_minExpression; }
    NumericField2* GetMaxRatioField() const { return m_maxRatio; }
    // The normalisation whose values the ratios compare, as the
    // normalisation page sets it.
    SV::FixedText* GetNormalisationText() const { return m_normalisation; }

private:
    // The cut-off field's decimals, range and unit for the method.
    void FormatCutOff(short method);

    SV::FixedText* m_title = nullptr;
    SV::ListBox* m_master = nullptr;
    SV::ListBox* m_method = nullptr;
    NumericField2* m_cutOff = nullptr;
    SV::FixedText* m_unit = nullptr;
    NumericField2* m_minExpression = nullptr;
    NumericField2* m_maxRatio = nullptr;
    SV::FixedText* m_normalisation = nullptr;
    bool m_filling = false;
};
