#pragma once
// Which rows the result tables leave out and how they order them
// ("ReportParameter", 2 members): 0 "Excluded" (1) short 0, flag bits of
// the rows left out; 1 "Options" (2) short 0, option bits of the tables
// (0x0001: the array table adds its rows in the grid's orientation order;
// the grid clears the low byte when the frame is defined by hand).
//
// Reading in the binary format also takes the older forms: "Options" under
// tag 30 of the enclosing list, and under tag 10 one short v that gives
// "Options" v & 0xFF and "Excluded" v | 0x8000. "Excluded" reads as 0 from
// a file without it.

#include "base/param/parameter_collection.h"

#include <cstdint>

class XLoader;

class ReportParameter : public ParameterCollection
{
public:
    enum : int
    {
        EXCLUDED,
        OPTIONS,
        COUNT
    };
    enum : uint16_t
    {
        OPTION_ORIENTATION_ORDER = 0x0001,
    };

    class ReportData : public ParameterCollection::CollectionData
    {
    public:
        using CollectionData::CollectionData;
        ReportData(const ReportData& other) = default;
        Parameter::Data* Clone() const override;
        // "Excluded" a fresh 0, "Options" under tag 30 and the old item under
        // tag 10 in the enclosing list, then the collection under the tag.
        void RegistrateRead(int tag, XLoadList* list) override;
        void RegistrateWrite(int tag, XLoadList* list) const override;
        // One short v (0 when it cannot be read): "Options" v & 0xFF,
        // "Excluded" v | 0x8000.
        void LoadExcludeReportRows(XLoader* loader);
    };

    explicit ReportParameter(short id = -1);
    // Shares the other's data.
    ReportParameter(const Parameter& other) : ParameterCollection(other) {}
    ReportParameter(const ReportParameter&) = default;
    ReportParameter(ReportParameter&&) noexcept = default;
    ReportParameter& operator=(const ReportParameter&) = default;
    ReportParameter& operator=(ReportParameter&&) noexcept = default;
    ~ReportParameter() override;

    uint16_t GetExcludedFlags() const { return uint16_t(getShortParameterValue(EXCLUDED, 0)); }
    void SetExcludedFlags(uint16_t v) { setShortParameterValue(EXCLUDED, short(v)); }
    bool HasExcludedFlags(uint16_t f) const { return (GetExcludedFlags() & f) == f; }
    uint16_t GetOptions() const { return uint16_t(getShortParameterValue(OPTIONS, 0)); }
    void SetOptions(uint16_t v) { setShortParameterValue(OPTIONS, short(v)); }
    bool HasOptions(uint16_t f) const { return (GetOptions() & f) == f; }
    void ClearOptions(uint16_t f) { SetOptions(uint16_t(GetOptions() & ~f)); }
};
