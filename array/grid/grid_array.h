#pragma once
// The root of an array grid (the entry of type 5): one root field, the frame
// of the array, whose child is the top field matrix, and everything that
// belongs to the array as a whole: the matrix descriptions of all levels,
// the feature (probe) list, the evaluation settings, the grid name, the
// resolution of the image it lies on, the unit of its values, one channel
// description per image channel, the global labelling and orientation
// descriptions, five URL links and a selection mode. The structural
// operations of the grid interface go to the root field; the array adds
// the initialisation after structural changes (InitGrid), the set-up of the
// quality rating and the ratio cut-offs, labelling changes and the clearing
// and counting of spot values over the whole grid.
//
// The members of the class are defined by topic: grid_array.cpp (the
// structure, copies and initialisation), array/quantify/array_feature.cpp
// (InitFeatureList); the evaluation-file items (Registrate, LoadFrameInfo,
// LoadOldReference) and the normalisation's InitReferenceChanges join in
// files of their own.
//
// Decisions kept in this file:
// - The root field is held through a shared pointer that only the array
//   holds, so that it can hand out shared pointers to itself like every
//   other field; copies of the array assign it, never share it.
// - A copy of an array (copy constructor, Copy, operator=) shares the tree
//   below the root field with the source. The array that runs InitGrid
//   re-links the shared nodes' back pointers to itself, so whoever keeps
//   walking the source runs its InitGrid again first. A field that goes
//   takes the back pointers of a shared child with it: walks up from there
//   end early instead of reaching a field or array that no longer exists.
// - The lists' descriptions point to the global labelling and orientation
//   descriptions of the array that last initialised them; that array takes
//   the pointers back when its lists change and when it goes, so a shared
//   description is left without global labelling rather than pointing into
//   an array that no longer exists.
// - InitGrid's bit 4 is the value 4: InitGrid(15) after every structural
//   change rebuilds the feature list. (The bit 0x10 keeps its meaning in the
//   spotting matrices: their dots are detached from their features.)
// - The channel count is never below 1: SetChannels of 0 or less keeps one
//   channel.
// - Channel and URL link indexes are not range-checked: callers keep them
//   below GetChannels() and 5.

#include "array/display/bkg_statistic_data.h"
#include "array/grid/alignment_parameter.h"
#include "array/grid/background_parameter.h"
#include "array/grid/data_unit.h"
#include "array/grid/draw_label_parameter.h"
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_entry.h"
#include "array/grid/grid_field.h"
#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_matrix_info.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/normalisation_parameter.h"
#include "array/grid/quality_parameter.h"
#include "array/grid/ratio_cut_off.h"
#include "array/grid/ratio_parameter.h"
#include "array/grid/report_parameter.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/persist/url_link.h"
#include "base/x_unit.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class XLoadList;
class XLoader;
class ArrayFeatureList;

class GridArray : public GridRefEntry
{
public:
    // The description of one image channel.
    class ChannelInfo : public SV::LinkHdl
    {
    public:
        // Bit 0 of the flags: the noise model has been estimated.
        enum : uint32_t
        {
            NOISE_ESTIMATED = 0x1
        };
        // The noise model's six values: weight, level and deviation of the
        // background component, then of the second component.
        enum : int
        {
            NOISE_COUNT = 6
        };

        ChannelInfo();
        // Every field; the background statistics and the cut-off share
        // their data.
        ChannelInfo(const ChannelInfo&) = default;
        ChannelInfo& operator=(const ChannelInfo&) = default;
        ~ChannelInfo() override;

        uint32_t GetFlags() const { return m_flags; }
        void SetFlags(uint32_t flags) { m_flags = flags; }
        const SV::String& GetName() const { return m_name; }
        void SetName(const SV::String& name) { m_name = name; }
        double GetNoise(int i) const { return m_noise[i]; }
        void SetNoise(int i, double v) { m_noise[i] = v; }
        const double* GetNoiseModel() const { return m_noise; }
        const BkgStatisticData& GetBkgStatistic() const { return m_bkgStatistic; }
        BkgStatisticData& GetBkgStatistic() { return m_bkgStatistic; }
        void SetBkgStatistic(const BkgStatisticData& data) { m_bkgStatistic = data; }
        const RatioCutOff& GetRatioCutOff() const { return m_cutOff; }
        void SetRatioCutOff(const RatioCutOff& cutOff) { m_cutOff = cutOff; }

    private:
        uint32_t m_flags = 0;
        SV::String m_name;
        double m_noise[NOISE_COUNT] = {1, 0, 1, 1, 0, 1};
        BkgStatisticData m_bkgStatistic;
        RatioCutOff m_cutOff;
    };

    // The channel descriptions; owns its elements.
    class ChannelInfoCollection : public SV::LinkHdl
    {
    public:
        // One default element.
        ChannelInfoCollection();
        ChannelInfoCollection(const ChannelInfoCollection&) = default;
        ChannelInfoCollection& operator=(const ChannelInfoCollection&) = default;
        ~ChannelInfoCollection() override;

        short GetCount() const { return short(m_infos.size()); }
        const ChannelInfo& operator[](short i) const { return m_infos[size_t(i)]; }
        ChannelInfo& operator[](short i) { return m_infos[size_t(i)]; }
        // Appends default elements or destroys surplus ones; never fewer
        // than one.
        void Resize(short n);

    private:
        std::vector<ChannelInfo> m_infos;
    };

    // The names of the five URL links of a new array.
    static constexpr int URL_LINKS = 5;

    // An empty root field (flags 0x0100), selection mode 0.
    GridArray();
    // The root field assigned from the field (its child shared), selection
    // mode 2.
    explicit GridArray(const GridField& root);
    // Members as by default, then Copy.
    GridArray(const GridArray& other);
    // Copy; nothing on itself.
    GridArray& operator=(const GridArray& other);
    ~GridArray() override;

    // What a copy takes over, in this order: the flags, the root field
    // (sharing its child), the channel descriptions, the frame description
    // (shared), both description lists, the feature list (shared), the
    // eight settings (shared data), the grid name, the resolution unit, the
    // data unit, the global label description, the selection mode and the
    // URL links. Not the identifier, not the global orientation.
    void Copy(const GridArray& other);

    Type GetType() const override { return ARRAY; }
    // Copy when the other entry is another array; nothing otherwise.
    GridRefEntry& operator=(const GridRefEntry& other) override;
    // A new array copied from this one; with a child, the child is cloned
    // with Clone(null, null, all) and the new feature list is null (its
    // features would point at the old dots).
    std::shared_ptr<GridRefEntry> Clone(GridRefEntry* owner, GridRefEntry* container,
                                        bool all) const override;
    std::shared_ptr<GridMatrixInfo> GetMatrixInfo(short kind, int32_t id) const override;
    LPair GetTotalIndex(const GridEntry* entry, short level, PairStack& positions) const override;
    int32_t GetTotalRows(short level, PairStack& positions) const override;
    int32_t GetTotalCols(short level, PairStack& positions) const override;
    // After every structural change (flags 15; 16 when a field matrix is
    // dismantled): the frame description follows the top matrix, the tree
    // is re-linked, the description lists are collected, the dots get
    // the channel count, the background statistics and cut-offs are made,
    // the numeration is applied again and, with bit 4 of the flags, the
    // features are rebuilt. Level, owner and container are not used.
    void InitGrid(int flags, short level = 0, GridRefEntry* owner = nullptr,
                  GridRefEntry* container = nullptr) override;
    void InitLevel(short level) override;
    bool HasLevel(short level, bool any) const override;
    int32_t GetEntryCount(short level, uint16_t flags) const override;
    GridDot* GetDotAt(const Point& point, const Size& size, bool any) const override;
    GridDot* GetDiagramDotAt(const Point& point) const override;
    int32_t Accept(ConstCompanionVisitor& visitor, const GridRefEntry* companion) const override;
    int32_t Accept(CompanionVisitor& visitor, GridRefEntry* companion) override;
    int32_t Accept(ConstGridVisitor& visitor) const override;
    int32_t Accept(GridVisitor& visitor) override;
    // The root laid out in its own corners; the points are not used.
    void Rearange(const Point corners[4], bool all) override;
    void MoveBy(const Point& offset) override;
    void Transform(short level, const EdgeForm& form) override;
    Rect GetBoundRect(short level, const EdgeForm& form, bool all) const override;
    bool GetSelBound(short level, Point corners[4], bool first, bool all) const override;
    // The root's, with the mode OR-ed with the selection mode.
    bool SelectIn(short level, const Rect& rect, uint16_t mode) override;
    bool SelectAt(short level, const Point& point, const Size& size, uint16_t mode) override;
    int32_t SelCount(short level) const override;
    void SelectAll() override;
    void UnselectAll() override;

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    GridField& GetField() { return *m_root; }
    const GridField& GetField() const { return *m_root; }
    const Point* GetEdges() const { return m_root->GetEdges(); }
    // The root field is empty (flag 0x0100).
    bool IsEmptyRoot() const { return m_root->HasAllFlags(EMPTY); }
    // The root's child when it is a field matrix, else null.
    GridFieldMatrix* GetFieldMatrix() const;

    // Descriptions.
    const std::shared_ptr<FieldMatrixInfo>& GetFrameInfoPtr() const { return m_frame; }
    void SetFrameInfo(const std::shared_ptr<FieldMatrixInfo>& info) { m_frame = info; }
    const FieldMatrixInfoList& GetFieldMatrixList() const { return m_fieldList; }
    FieldMatrixInfoList& GetFieldMatrixList() { return m_fieldList; }
    const SpottingMatrixInfoList& GetSpottingList() const { return m_spottingList; }
    SpottingMatrixInfoList& GetSpottingList() { return m_spottingList; }
    bool HasPatternInfo() const { return m_spottingList.HasPatternInfo(); }
    bool HasSomePatternFlags(uint16_t mask) const
    {
        return m_spottingList.HasSomePatternFlags(mask);
    }

    // Features.
    const std::shared_ptr<ArrayFeatureList>& GetFeatureList() const { return m_features; }
    void SetFeatureList(const std::shared_ptr<ArrayFeatureList>& list) { m_features = list; }
    // Rebuilds every feature from the replicate patterns of the grid's
    // descriptions (array/quantify/array_feature.cpp).
    void InitFeatureList();

    // Settings; each setter makes the member share the given data.
    const NormalisationParameter& GetNormalisationParameter() const { return m_normalisation; }
    void SetNormalisationParameter(const NormalisationParameter& p) { m_normalisation = p; }
    const RatioParameter& GetRatioParameter() const { return m_ratio; }
    void SetRatioParameter(const RatioParameter& p) { m_ratio = p; }
    const BackgroundParameter& GetBackgroundParameter() const { return m_background; }
    void SetBackgroundParameter(const BackgroundParameter& p) { m_background = p; }
    const QualityParameter& GetQualityParameter() const { return m_quality; }
    void SetQualityParameter(const QualityParameter& p) { m_quality = p; }
    const FilterAlignmentParameter& GetFilterAlignmentParameter() const { return m_filterAlign; }
    void SetFilterAlignmentParameter(const FilterAlignmentParameter& p) { m_filterAlign = p; }
    const SlideAlignmentParameter& GetSlideAlignmentParameter() const { return m_slideAlign; }
    void SetSlideAlignmentParameter(const SlideAlignmentParameter& p) { m_slideAlign = p; }
    const ReportParameter& GetReportParameter() const { return m_report; }
    void SetReportParameter(const ReportParameter& p) { m_report = p; }
    const DrawLabelParameter& GetDrawLabelParameter() const { return m_drawLabel; }
    void SetDrawLabelParameter(const DrawLabelParameter& p) { m_drawLabel = p; }

    const SV::String& GetGridName() const { return m_name; }
    void SetGridName(const SV::String& name) { m_name = name; }
    const ResUnit& GetResUnit() const { return m_resolution; }
    void SetResUnit(const ResUnit& unit) { m_resolution = unit; }
    double GetPixelSize() const { return m_resolution.GetWidth(); }
    const DataUnit& GetDataUnit() const { return m_dataUnit; }
    void SetDataUnit(const DataUnit& unit);
    double GetMaxValue() const { return m_dataUnit.GetMaxData(); }

    // Channels.
    short GetChannels() const { return m_channels.GetCount(); }
    const ChannelInfo& GetChannelInfo(short i) const { return m_channels[i]; }
    ChannelInfo& GetChannelInfo(short i) { return m_channels[i]; }
    void SetChannels(short n) { m_channels.Resize(n); }

    // Labelling.
    const NumerationInfo& GetNumerationInfo() const { return m_globalLabel.GetNumeration(); }
    // Applies a numeration to the global labelling (or its absence); false
    // and no change when nothing differs and force is false.
    bool SetNumerationInfo(const NumerationInfo& info, bool global, bool force);
    const GridMatrixInfo& GetGlobalLabel() const { return m_globalLabel; }
    // A copy of the description; its global labelling, when set, is its own.
    void SetGlobalLabel(const GridMatrixInfo& info);
    bool IsGlobalLabeling() const { return m_globalLabel.IsGlobalLabeling(); }
    const GridMatrixInfo& GetGlobalOrientation() const { return m_globalOrientation; }
    void SetGlobalOrientation(const GridMatrixInfo& info);

    const UrlLink& GetUrlLink(int i) const { return m_urls[i]; }
    void SetUrlLink(int i, const UrlLink& link) { m_urls[i] = link; }

    uint16_t GetSelectMode() const { return m_selectMode; }
    bool HasSelectMode(uint16_t mode) const { return (m_selectMode & mode) == mode; }
    void SetSelectMode(uint16_t mode, bool on)
    {
        m_selectMode = on ? uint16_t(m_selectMode | mode) : uint16_t(m_selectMode & ~mode);
    }

    // 0 for an empty root, otherwise the entries at the level.
    int32_t TotalCount(short level) const;
    // The quality rating of every dot: channel counts, dot deviation,
    // repetition and saturation marks.
    void InitQualityRating();
    // Every channel's cut-off anew from the ratio settings.
    void InitRatioCutOff();
    // The unit text of a kind of spot value.
    SV::String GetElementalUnitString(GridDot::Elemental elemental) const;
    // The member called on every dot (all) or every selected dot; the number
    // of dots it was called on.
    int32_t ClearDotValues(GridDotClear clear, bool all);
    // The number of dots with the property.
    int32_t CountDotsWithProperty(GridDotPredicate predicate) const;
    // The normalisation computed anew at once: "Initialise" cleared, the
    // calculator of the settings run without progress
    // (array/quantify/normalisation.cpp).
    void InitReferenceChanges();

    // The evaluation-file items of the array (array/grid/grid_file_items.cpp);
    // access 0 and 3 read, 1 and 2 write.
    void Registrate(XLoadList* list, short access);
    // Reads one item list into a new frame description, then takes it.
    void LoadFrameInfo(XLoader* loader);
    // Reads old reference settings (tag 27, or a reference dot under tag
    // 9 when old is set) and carries them into the normalisation settings.
    void LoadOldReference(XLoader* loader, bool old);

protected:
    // The descriptions of the global labelling follow the numeration.
    void ApplyGlobalLabeling(bool global);
    // The descriptions of the lists that point to this array's global
    // descriptions let go of them (before the lists change, and when the
    // array goes), so that a description shared with another array never
    // points into an array that no longer holds it.
    void ReleaseGlobalLabeling();

    int32_t m_id = 0;
    std::shared_ptr<GridField> m_root;
    std::shared_ptr<FieldMatrixInfo> m_frame;
    FieldMatrixInfoList m_fieldList;
    SpottingMatrixInfoList m_spottingList;
    std::shared_ptr<ArrayFeatureList> m_features;
    NormalisationParameter m_normalisation;
    RatioParameter m_ratio;
    BackgroundParameter m_background;
    QualityParameter m_quality;
    FilterAlignmentParameter m_filterAlign;
    SlideAlignmentParameter m_slideAlign;
    ReportParameter m_report;
    DrawLabelParameter m_drawLabel;
    SV::String m_name;
    ResUnit m_resolution;
    DataUnit m_dataUnit;
    ChannelInfoCollection m_channels;
    GridMatrixInfo m_globalLabel;
    GridMatrixInfo m_globalOrientation;
    UrlLink m_urls[URL_LINKS];
    uint16_t m_selectMode = 0;
};
