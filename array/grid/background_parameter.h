#pragma once
// The background settings of an array: the estimation mode and the
// settings of each estimation family, as one parameter collection
// ("BackgroundParameter", 6 members). Member 0 is "Mode" (id 1, short, 0);
// members 1 to 5 are the families. The flat ones store their members
// directly among the collection's (ids unique within it); the regions keep
// a list of background regions (BkgOverlay).
//
//   dots, flat "BkgByDotsParameter": 0 "UseEmpty" (8) short 0, 1 "MarkMode"
//     (10) short 0, 2 "MarkColor" (11) colour yellow (14), 3
//     "ByDotsValueMode" (14) short 0, 4 "Range" (16) short 2
//   regions "BkgByRegionsParameter": the region list (binary tags 2, its
//     font, and 7, the regions) and "ByRegionsValueMode" (12) short 0
//   local, flat "BkgByLocalParameter": 0 "Width" (3) double 0, 1 "Inflate"
//     (4) double 0, 2 "ByLocalValueMode" (13) short 0
//   lowest, flat "BkgByLowestParameter": 0 "LowestDots" (9) short 1, 1
//     "ByLowestValueMode" (15) short 0, 2 "Range" (17) short 2
//   constant, flat "ConstBlgValueParameter" (so spelled): 0 "Value" (18)
//     double 0
//
// Value modes: 1 the median, any other value the mean. "Range": 0 the whole
// array, 1 each field matrix of level 2, 2 each spotting matrix. The text
// group holds both "Range" keys; they are read by order of occurrence
// (parameter_util.h). Regions are read from templates ("Region" groups of
// "Left", "Top", "Right", "Bottom") but never written to them.
//
// The calculators of the modes (CreateCalculator) come with the background
// estimation.

#include "array/display/bkg_overlay.h"
#include "base/param/parameter_collection.h"
#include "base/persist/text_loader.h"

#include <cstdint>
#include <memory>

class SpottingMatrixInfoList;

// The rectangle of one "Region" group of a template.
class BkgRegionTemplate : public TLoadData
{
public:
    void Registrate(TLoadList* list, int access, void* arg) override;
    SV::T_RECTANGLE<int32_t> GetRect() const
    {
        return SV::T_RECTANGLE<int32_t>(m_left, m_top, m_right, m_bottom);
    }

    int32_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};

class BackgroundParameter : public ParameterCollection
{
public:
    enum Mode : short
    {
        BKGMODE_NONE = 0,
        BKGMODE_GLOBAL_DOTS = 1,      // "Global Bkg Dots"
        BKGMODE_WEIGHTED_DOTS = 2,    // "Weighted Bkg Dots"
        BKGMODE_GLOBAL_REGIONS = 3,   // "Global Image Regions"
        BKGMODE_NON_SPOT = 4,         // "Mode of Non Spot"
        BKGMODE_LOCAL_DOT_RING = 5,   // "Local Dot Ring"
        BKGMODE_6 = 6,                // not offered by the panel
        BKGMODE_LOCAL_GRID_RING = 7,  // "Local Grid Ring"
        BKGMODE_WEIGHTED_REGIONS = 8, // "Weighted Image Regions"
        BKGMODE_LOWEST_GRID_DOTS = 9, // "Lowest Grid Dots"
        BKGMODE_GRID_DOTS = 10,       // "Grid Bkg Dots"
        BKGMODE_11 = 11,              // not offered by the panel
        BKGMODE_CONST_VALUE = 12,     // "Const Bkg Value"
    };
    enum : int
    {
        MODE,
        DOTS,
        REGIONS,
        LOCAL,
        LOWEST,
        CONSTANT,
        COUNT
    };

    class BkgByDotsParameter : public FlatParameterCollection
    {
    public:
        // The module's panel decides which of the two marks by colour.
        enum MarkMode : short
        {
            MARKMODE_0 = 0,
            MARKMODE_1 = 1,
        };
        enum : int
        {
            USE_EMPTY,
            MARK_MODE,
            MARK_COLOR,
            VALUE_MODE,
            RANGE,
            COUNT
        };
        BkgByDotsParameter();
        BkgByDotsParameter(const Parameter& other) : FlatParameterCollection(other) {}
        bool GetUseEmptyDots() const { return getShortParameterValue(USE_EMPTY, 0) != 0; }
        void SetUseEmptyDots(short v) { setShortParameterValue(USE_EMPTY, v); }
        MarkMode GetMarkMode() const { return MarkMode(getShortParameterValue(MARK_MODE, 0)); }
        void SetMarkMode(MarkMode v) { setShortParameterValue(MARK_MODE, v); }
        SV::Color GetMarkColor() const { return getColorParameterValue(MARK_COLOR, SV::Color()); }
        void SetMarkColor(const SV::Color& v) { setColorParameterValue(MARK_COLOR, v); }
        short GetValueMode() const { return getShortParameterValue(VALUE_MODE, 0); }
        void SetValueMode(short v) { setShortParameterValue(VALUE_MODE, v); }
        short GetRange() const { return getShortParameterValue(RANGE, 0); }
        void SetRange(short v) { setShortParameterValue(RANGE, v); }
        // "UseEmpty" as true or false, then the other four by value.
        bool IsEqual(const BkgByDotsParameter& other) const;
    };

    class BkgByRegionsParameter : public Parameter
    {
    public:
        class BkgByRegionsData : public Parameter::Data
        {
        public:
            BkgByRegionsData();
            BkgByRegionsData(const BkgByRegionsData& other) = default;
            BkgByRegionsData& operator=(const BkgByRegionsData& other) = default;
            ~BkgByRegionsData() override;
            // The same name and id, the list sharing its regions, the mode.
            Parameter::Data* Clone() const override;
            // Tag 2 the list's font, tag 7 the regions (a region list read
            // replaces the present one), tag 12 the value mode, all in the
            // enclosing list; the tag given is not used.
            void RegistrateRead(int tag, XLoadList* list) override;
            void RegistrateWrite(int tag, XLoadList* list) const override;
            // "Region" groups (appended; the first of a read replaces the
            // present regions) and "ByRegionsValueMode" in the enclosing
            // group; writing writes nothing.
            void TRegistrateRead(const char* label, TLoadList* list) override;
            void TRegistrateWrite(const char* label, TLoadList* list) const override;

            BkgOverlayList m_regions;
            short m_valueMode = 0;
        };

        BkgByRegionsParameter();
        BkgByRegionsParameter(const Parameter& other) : Parameter(other) {}

        // The list of the data as it is: shared with every copy of the
        // parameter, so a region changed through one copy changes in all.
        BkgOverlayList& GetRegionList();
        const BkgOverlayList& GetRegionList() const;
        int32_t GetRegionCount() const;
        int32_t GetRegionSelCount() const;
        short GetValueMode() const;
        void SetValueMode(short mode);
        // The value modes only; the region lists are not compared.
        bool IsEqual(const BkgByRegionsParameter& other) const;

    private:
        BkgByRegionsData* _data() const;
        BkgByRegionsData* _uniquedata();
    };

    class BkgByLocalParameter : public FlatParameterCollection
    {
    public:
        enum : int
        {
            WIDTH,
            INFLATE,
            VALUE_MODE,
            COUNT
        };
        BkgByLocalParameter();
        BkgByLocalParameter(const Parameter& other) : FlatParameterCollection(other) {}
        double GetWidth() const { return getDoubleParameterValue(WIDTH, 0.0); }
        void SetWidth(double v) { setDoubleParameterValue(WIDTH, v); }
        double GetInflate() const { return getDoubleParameterValue(INFLATE, 0.0); }
        void SetInflate(double v) { setDoubleParameterValue(INFLATE, v); }
        short GetValueMode() const { return getShortParameterValue(VALUE_MODE, 0); }
        void SetValueMode(short v) { setShortParameterValue(VALUE_MODE, v); }
        bool IsEqual(const BkgByLocalParameter& other) const;
    };

    class BkgByLowestParameter : public FlatParameterCollection
    {
    public:
        enum : int
        {
            LOWEST_DOTS,
            VALUE_MODE,
            RANGE,
            COUNT
        };
        BkgByLowestParameter();
        BkgByLowestParameter(const Parameter& other) : FlatParameterCollection(other) {}
        short GetLowestDots() const { return getShortParameterValue(LOWEST_DOTS, 0); }
        void SetLowestDots(short v) { setShortParameterValue(LOWEST_DOTS, v); }
        short GetValueMode() const { return getShortParameterValue(VALUE_MODE, 0); }
        void SetValueMode(short v) { setShortParameterValue(VALUE_MODE, v); }
        short GetRange() const { return getShortParameterValue(RANGE, 0); }
        void SetRange(short v) { setShortParameterValue(RANGE, v); }
        // "LowestDots" and the value mode; "Range" is not compared.
        bool IsEqual(const BkgByLowestParameter& other) const;
    };

    class ConstBkgValueParameter : public FlatParameterCollection
    {
    public:
        enum : int
        {
            VALUE,
            COUNT
        };
        ConstBkgValueParameter();
        ConstBkgValueParameter(const Parameter& other) : FlatParameterCollection(other) {}
        double GetValue() const { return getDoubleParameterValue(VALUE, 0.0); }
        void SetValue(double v) { setDoubleParameterValue(VALUE, v); }
        bool IsEqual(const ConstBkgValueParameter& other) const;
    };

    explicit BackgroundParameter(short id = -1);
    BackgroundParameter(const BackgroundParameter&) = default;
    BackgroundParameter(BackgroundParameter&&) noexcept = default;
    BackgroundParameter& operator=(const BackgroundParameter&) = default;
    BackgroundParameter& operator=(BackgroundParameter&&) noexcept = default;
    ~BackgroundParameter() override;

    Mode GetMode() const { return Mode(getShortParameterValue(MODE, 0)); }
    void SetMode(Mode mode) { setShortParameterValue(MODE, mode); }
    // True exactly for the modes that use the family: dots 1, 2 and 10;
    // regions 3 and 8; local 4, 5 and 7; lowest 9; constant 12.
    bool UseBkgByDotsParameter() const;
    bool UseBkgByRegionsParameter() const;
    bool UseBkgByLocalParameter() const;
    bool UseBkgByLowestParameter() const;
    bool UseConstBkgValueParameter() const;

    // Copies of the members, sharing their values; the setters replace them.
    BkgByDotsParameter GetBkgByDotsParameter() const;
    void SetBkgByDotsParameter(const BkgByDotsParameter& p);
    BkgByRegionsParameter GetBkgByRegionsParameter() const;
    void SetBkgByRegionsParameter(const BkgByRegionsParameter& p);
    BkgByLocalParameter GetBkgByLocalParameter() const;
    void SetBkgByLocalParameter(const BkgByLocalParameter& p);
    BkgByLowestParameter GetBkgByLowestParameter() const;
    void SetBkgByLowestParameter(const BkgByLowestParameter& p);
    ConstBkgValueParameter GetConstBkgValueParameter() const;
    void SetConstBkgValueParameter(const ConstBkgValueParameter& p);

    // The dot outlines for the local modes: mode 4 InitInflatedDot(Inflate),
    // 5 InitLocalDotBkg(Inflate, Width), 7 InitLocalSpottingBkg(Inflate,
    // Width); other modes nothing.
    void InitSpottingInfoList(SpottingMatrixInfoList& list) const;
    // Equal modes, then the family the mode uses, by value; the other modes
    // (3 and 8 too) are equal once the modes are.
    bool IsEqual(const BackgroundParameter& other) const;
};
