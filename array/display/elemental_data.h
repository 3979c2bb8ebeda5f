#pragma once
// One elemental display of the array analysis: which value of which
// channels (ElementalParameter, ElementalRatioParameter), the cut-offs of
// the two channels, the spots left out, the statistics of the displayed
// values, the colour table of "NumColors" and its thresholds. It builds the
// value, statistic, quality and colour getters and the scale descriptions,
// formats values in its unit, and is stored with the evaluation.
//
// Evaluation-file items: the elemental settings directly under their ids
// (1, 13, 2, 12, 7, 19), the ratio settings directly under theirs (14, 20,
// 16, 21 to 26; "CutOffMethod" reads as 0 from data without it), 50 the
// scatter-plot settings, 9, 10 and 11 the 3-, 5- and 7-colour thresholds,
// 15 the maximum level, 18 the excluded spots. Getters, statistics,
// cut-offs, unit and title are not stored.
//
// Decisions kept in this file: after reading, the colour table and the
// threshold selection follow the "NumColors" read; statistics of products
// are taken on the decimal log product of "MasterIndex" and "ClientIndex".

#include "array/display/elemental_color.h"
#include "array/display/elemental_parameter.h"
#include "array/display/elemental_value.h"
#include "array/grid/data_unit.h"
#include "array/grid/grid_filter.h"
#include "array/grid/ratio_cut_off.h"
#include "array/grid/scatter_plot_parameter.h"
#include "base/persist/load_data.h"

#include <array>
#include <memory>
#include <vector>

class SimpleStatisticInfo;

class ElementalData : public XLoadData
{
public:
    ElementalData();
    ElementalData(ElementalData&& other) noexcept;
    ElementalData& operator=(ElementalData&& other) noexcept;
    ~ElementalData() override;

    // With build the value getter (flags 0) and the feature getter (0x800)
    // are built, else emptied; the title follows the settings; the unit is
    // copied.
    void InitElemental(const DataUnit& unit, bool build);
    std::shared_ptr<GetElementalValue> BuildGetElementalValue(short flags) const;
    std::shared_ptr<GetElementalValue> BuildGetStatisticValue(short flags) const;
    std::shared_ptr<GetElementalQuality> BuildGetElementalQuality() const;
    const std::shared_ptr<GetElementalValue>& GetValueGetter() const { return m_value; }
    const std::shared_ptr<GetElementalValue>& GetFeatureGetter() const { return m_feature; }

    // The value of the spot and its compare spot in the unit; empty
    // without getter or spot.
    SV::String GetDotDataString(const GridDot* dot) const;
    SV::String GetFeatureDataString(const GridDot* dot) const;
    SV::String GetMeanDataString() const;
    SV::String GetSDDataString() const;
    SV::String GetValueString(double v, bool withUnit, bool space) const
    {
        return m_unit.GetValueString(v, withUnit, space);
    }
    SV::String GetUnitString(bool bracket) const { return m_unit.GetUnitString(bracket); }
    double GetUnitFactor() const { return m_unit.GetFactor(); }
    short GetUnitDigits() const { return m_unit.GetDigits(); }
    const SV::String& GetTitleString() const { return m_title; }

    short GetElemental(short flags) const { return short(flags | m_elemental.GetElemental()); }
    short GetOperation() const { return m_elemental.GetOperation(); }
    short GetDotDataIndex() const { return m_elemental.GetChannel(); }

    const ElementalParameter& GetElementalParameter() const { return m_elemental; }
    void SetElementalParameter(const ElementalParameter& p) { m_elemental = p; }
    const ElementalRatioParameter& GetRatioParameter() const { return m_ratio; }
    void SetRatioParameter(const ElementalRatioParameter& p) { m_ratio = p; }
    const ElementalStatisticData& GetElementalStatistic() const { return m_statistic; }
    void SetElementalStatistic(const ElementalStatisticData& p) { m_statistic = p; }
    const ScatterPlotParameter& GetScatterPlotParameter() const { return m_scatter; }
    void SetScatterPlotParameter(const ScatterPlotParameter& p) { m_scatter = p; }
    const GridDotFilter& GetExcludeDots() const { return m_exclude; }
    void SetExcludeDots(const GridDotFilter& f) { m_exclude = f; }
    const RatioCutOff& GetMasterCutOff() const { return m_masterCutOff; }
    void SetMasterCutOff(const RatioCutOff& c) { m_masterCutOff = c; }
    const RatioCutOff& GetClientCutOff() const { return m_clientCutOff; }
    void SetClientCutOff(const RatioCutOff& c) { m_clientCutOff = c; }
    double GetMaxLevel() const { return m_maxLevel; }
    void SetMaxLevel(double v) { m_maxLevel = v; }

    // The statistic minimum is below 1e100.
    bool IsValid() const { return m_statistic.GetMin() < 1e100; }
    // Takes the elemental, scatter-plot and ratio settings, the excluded
    // spots and the threshold tables of the other display.
    void ImportData(const ElementalData& other);
    // The statistics of the displayed values; with thresholds also the
    // default thresholds.
    void SetDataStatisticInfo(const SimpleStatisticInfo& info, bool thresholds);

    // Colours: "NumColors" other than 3, 5, 7 becomes 3; the table of the
    // count is built and its thresholds selected.
    void InitColors();
    // InitColors; true when check is set and the top entries of all three
    // threshold tables are non-zero.
    bool InitData(int check);
    uint16_t GetColor(short i) const { return m_colors[size_t(i)]; }
    const std::vector<uint16_t>& GetColors() const { return m_colors; }
    short GetColorCount() const { return short(m_colors.size()); }
    double GetThreshold(short i) const { return GetThresholds()[i]; }
    const double* GetThresholds() const;
    // False outside 0 ... n-2, against the ascending order or for the same
    // value.
    bool SetThreshold(short i, double x);
    double GetLowerDataThreshold() const;
    double GetUpperDataThreshold() const;
    std::shared_ptr<GetElementalColor> BuildGetElementalColor(short flags) const;
    std::shared_ptr<GetElementalColor> BuildGetStatisticColor(short flags) const;
    std::shared_ptr<ElementalColorInfo> BuildElementalColorInfo() const;

    void Registrate(XLoadList* list, short mode, void* user) override;

private:
    double* SelectedThresholds();
    // The step of the deviation colouring: deviation x "PitchSD" / 10.
    double Step() const;
    void DefaultThresholds();
    void RatioThresholds();

    std::shared_ptr<GetElementalValue> m_value;
    std::shared_ptr<GetElementalValue> m_feature;
    std::shared_ptr<GetElementalValue> m_third;
    GridDotFilter m_exclude;
    RatioCutOff m_masterCutOff;
    RatioCutOff m_clientCutOff;
    ElementalParameter m_elemental;
    ElementalStatisticData m_statistic;
    ElementalRatioParameter m_ratio;
    ScatterPlotParameter m_scatter;
    double m_maxLevel = 0;
    DataUnit m_unit;
    SV::String m_title;
    std::vector<uint16_t> m_colors;
    std::array<double, 3> m_thresholds3{};
    std::array<double, 5> m_thresholds5{};
    std::array<double, 7> m_thresholds7{};
    // The colour count whose thresholds are selected.
    short m_selected = 3;
};
