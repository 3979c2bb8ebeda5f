#pragma once
// The older form of the normalisation settings, still read from old
// evaluation files and templates and converted ("ReferenceParameter", 6
// members):
//   0 "Mode" (10) short 1: 0 no reference, 1 global reference dots, 2
//     reference dots per grid, 3 a data range
//   1 "Flags" (1) short 0: 4 the reference value is known, 8 the background
//   2 "Integral" (2) double 0, 3 "Background" (3) double 0
//   4 data range, flat "DataRange": 0 "UpperLevel" (23) double 0, 1
//     "LowerLevel" (24) double 0, 2 "ExcludeGuide" (21) bool true, 3
//     "ExcludeEmpty" (22) bool true, 4 "ExcludeBad" (25) bool false, 5
//     "MeanMode" (26) short 0
//   5 reference dots, flat "ReferenceDots": 0 "ExcludeBad" (35) bool false,
//     1 "MarkMode" (31) short 0, 2 "MarkColor" (32) colour green (10), 3
//     "MeanMode" (36) short 0
// "ExcludeBad" and "MeanMode" appear twice in the text group; they are read
// by order of occurrence (parameter_util.h).
//
// A reference kept as a whole old spot record (binary tag 9 of the grid,
// read through the spot's version 11 reader) comes with the grid's file
// reader.

#include "array/grid/parameter_util.h"
#include "base/param/parameter_collection.h"

#include <cstdint>

class XLoader;
class XLoadList;

class ReferenceParameter : public ParameterCollection
{
public:
    enum Mode : short
    {
        REFMODE_NONE = 0,        // "No Reference"
        REFMODE_GLOBAL_DOTS = 1, // "Global Reference Dots"
        REFMODE_GRID_DOTS = 2,   // "Grid Reference Dots"
        REFMODE_DATA_RANGE = 3,  // "Data Range"
    };
    enum MeanMode : short
    {
        MEANMODE_0 = 0,
        MEANMODE_1 = 1,
    };
    enum MarkMode : short
    {
        MARKMODE_0 = 0,
        MARKMODE_1 = 1,
    };
    enum : uint16_t
    {
        FLAG_REFERENCE = 4,  // "Integral" is known
        FLAG_BACKGROUND = 8, // "Background" is known
    };
    enum : int
    {
        MODE,
        FLAGS,
        INTEGRAL,
        BACKGROUND,
        DATA_RANGE,
        REFERENCE_DOTS,
        COUNT
    };

    class ReferenceData : public SharedKeyCollectionData
    {
    public:
        using SharedKeyCollectionData::SharedKeyCollectionData;
        ReferenceData(const ReferenceData& other) = default;
        Parameter::Data* Clone() const override;
        // The collection as a nested item under the tag, read by
        // RegistrateReadReference.
        void RegistrateRead(int tag, XLoadList* list) override;
        // Tag 20 (ReadHighestDataValuesThreshold), then the members by id.
        void RegistrateReadReference(XLoadList* list, short access, void* data);
        // An old threshold t: "UpperLevel" 0 and "LowerLevel" 1 - t limited
        // to 0 to 1; false, and nothing changed, when it cannot be read.
        bool ReadHighestDataValuesThreshold(XLoader* loader);
    };

    class DataRangeParameter : public FlatParameterCollection
    {
    public:
        enum : int
        {
            UPPER_LEVEL,
            LOWER_LEVEL,
            EXCLUDE_GUIDE,
            EXCLUDE_EMPTY,
            EXCLUDE_BAD,
            MEAN_MODE,
            COUNT
        };
        DataRangeParameter(const SV::String& name, short id);
        DataRangeParameter(const Parameter& other) : FlatParameterCollection(other) {}
        double GetUpperLevel() const { return getDoubleParameterValue(UPPER_LEVEL, 0.0); }
        void SetUpperLevel(double v) { setDoubleParameterValue(UPPER_LEVEL, v); }
        double GetLowerLevel() const { return getDoubleParameterValue(LOWER_LEVEL, 0.0); }
        void SetLowerLevel(double v) { setDoubleParameterValue(LOWER_LEVEL, v); }
        bool GetExcludeGuide() const { return getBoolParameterValue(EXCLUDE_GUIDE, false); }
        void SetExcludeGuide(bool v) { setBoolParameterValue(EXCLUDE_GUIDE, v); }
        bool GetExcludeEmpty() const { return getBoolParameterValue(EXCLUDE_EMPTY, false); }
        void SetExcludeEmpty(bool v) { setBoolParameterValue(EXCLUDE_EMPTY, v); }
        bool GetExcludeBad() const { return getBoolParameterValue(EXCLUDE_BAD, false); }
        void SetExcludeBad(bool v) { setBoolParameterValue(EXCLUDE_BAD, v); }
        MeanMode GetMeanMode() const { return MeanMode(getShortParameterValue(MEAN_MODE, 0)); }
        void SetMeanMode(MeanMode v) { setShortParameterValue(MEAN_MODE, v); }
        bool IsEqual(const DataRangeParameter& other) const;
    };

    class ReferenceDotsParameter : public FlatParameterCollection
    {
    public:
        enum : int
        {
            EXCLUDE_BAD,
            MARK_MODE,
            MARK_COLOR,
            MEAN_MODE,
            COUNT
        };
        ReferenceDotsParameter(const SV::String& name, short id);
        ReferenceDotsParameter(const Parameter& other) : FlatParameterCollection(other) {}
        bool GetExcludeBad() const { return getBoolParameterValue(EXCLUDE_BAD, false); }
        void SetExcludeBad(bool v) { setBoolParameterValue(EXCLUDE_BAD, v); }
        MarkMode GetMarkMode() const { return MarkMode(getShortParameterValue(MARK_MODE, 0)); }
        void SetMarkMode(MarkMode v) { setShortParameterValue(MARK_MODE, v); }
        SV::Color GetMarkColor() const { return getColorParameterValue(MARK_COLOR, SV::Color()); }
        void SetMarkColor(const SV::Color& v) { setColorParameterValue(MARK_COLOR, v); }
        MeanMode GetMeanMode() const { return MeanMode(getShortParameterValue(MEAN_MODE, 0)); }
        void SetMeanMode(MeanMode v) { setShortParameterValue(MEAN_MODE, v); }
        bool IsEqual(const ReferenceDotsParameter& other) const;
    };

    explicit ReferenceParameter(short id = -1);
    ReferenceParameter(const ReferenceParameter&) = default;
    ReferenceParameter(ReferenceParameter&&) noexcept = default;
    ReferenceParameter& operator=(const ReferenceParameter&) = default;
    ReferenceParameter& operator=(ReferenceParameter&&) noexcept = default;
    ~ReferenceParameter() override;

    Mode GetMode() const { return Mode(getShortParameterValue(MODE, 0)); }
    void SetMode(Mode mode) { setShortParameterValue(MODE, mode); }
    // Modes 1 and 2.
    bool UseReferenceDotsParameter() const;

    void AddFlags(uint16_t flags);
    void ClearFlags(uint16_t flags);
    bool HasAllFlags(uint16_t flags) const;
    bool IsDetermed() const { return HasAllFlags(FLAG_REFERENCE); }
    // The value and its flag.
    void SetGlobalReference(double value);
    void SetGlobalBackground(double value);
    // "Integral" when known, else 1e100.
    double GetGlobalReference() const;
    // "Background" when known, else 0.
    double GetGlobalBackground() const;
    // "Integral" - "Background" when both are known, else GetGlobalReference.
    double GetGlobalReferenceMinusBkg() const;

    DataRangeParameter GetDataRangeParameter() const;
    void SetDataRangeParameter(const DataRangeParameter& p);
    ReferenceDotsParameter GetReferenceDotsParameter() const;
    void SetReferenceDotsParameter(const ReferenceDotsParameter& p);
    const ReferenceData* data() const;

    // Equal modes; then modes 1 and 2 the reference dots, mode 3 the data
    // range, by value. "Flags", "Integral" and "Background" are not
    // compared.
    bool IsEqual(const ReferenceParameter& other) const;

    // Reads a whole old spot record (version 11) as the stored reference;
    // false when it cannot be read (array/grid/grid_file_items.cpp).
    bool ReadFromGridDot(XLoader* loader);
    // For reading only: the tag read by ReadFromGridDot.
    void Registrate_300(int tag, XLoadList* list, short access);
    // With old set, a reference spot (0, or 9 when it cannot be read);
    // otherwise one item list of the collection (the loader's error).
    int Read(XLoader* loader, bool old);
};
