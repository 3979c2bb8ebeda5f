#pragma once
// Peak: one band of a profile, the stretch between a start and an end sample
// with the values measured over it (integral, background, height, maximum
// position, centroid, spread) and, once calibrated, a quantity and a run
// length with their standards. The values live in shared data that is copied
// on write: changing one copy of a band never changes another.

#include "base/persist/load_data.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class CellValue;
class ImgProfile;
class LineLaneRegion;
class ProMap;
class XColumn;
struct CaliValueInfo;

namespace SV {
class OutputDevice;
}

// Band flags.
enum : int32_t
{
    PEAK_FLAG_QSTD = 0x1,           // carries a quantity standard
    PEAK_FLAG_QCALIBRATED = 0x2,    // carries a calibrated quantity
    PEAK_FLAG_QMARKED = 0x4,        // the calibration marked the quantity
    PEAK_FLAG_QINVALID = 0x8,       // the calibration could not compute the quantity
    PEAK_FLAG_RSTD = 0x10,          // carries a run-length standard
    PEAK_FLAG_RCALIBRATED = 0x20,   // carries a calibrated run length
    PEAK_FLAG_RMARKED = 0x40,       // the calibration marked the run length
    PEAK_FLAG_RINVALID = 0x80,      // the calibration could not compute the run length
    PEAK_FLAG_POSFIXED = 0x400,     // SetPeakPositionMode leaves the position alone
    PEAK_FLAG_PERCENTREF = 0x2000,  // percent reference band of its profile
    PEAK_FLAG_BKG = 0x8000,         // background band
    PEAK_FLAG_QCTRL = 0x10000,      // quantity control band
    PEAK_FLAG_RCTRL = 0x20000,      // run-length control band
    PEAK_FLAG_HEADER = 0x40000,     // header pseudo band
    PEAK_FLAG_SEPARATOR = 0x80000,  // separator pseudo band
    PEAK_FLAG_TOTAL = 0x100000,     // total pseudo band
    PEAK_FLAG_SUM = 0x200000,       // sum pseudo band
    PEAK_FLAG_REMAINDER = 0x400000, // remainder pseudo band
    PEAK_FLAG_PSEUDO = 0x7c0000,
    PEAK_FLAG_EMPTY = 0x10000000,    // no position: blank position columns, missed by hit tests
    PEAK_FLAG_SELECTED = 0x20000000, // selected
};

// Position modes of GetPeakPosition and SetPeakPositionMode.
enum : short
{
    PEAK_POS_MAXIMUM = 0,
    PEAK_POS_CENTROID = 1,
    PEAK_POS_START = 2,
    PEAK_POS_END = 3,
    PEAK_POS_STORED = 4,
};

class Peak : public XLoadData
{
public:
    class Data
    {
    public:
        Data();
        Data(int32_t start, int32_t end, int32_t maximum);

        // Clamps start, end and maximum position into [lo, hi]; the position
        // is truncated to a whole number and clamped; the centroid stays.
        void Bound(int32_t lo, int32_t hi);
        void Swap();
        // Back to the field defaults of an empty band; the flags stay.
        void Init();
        // The band's values over values[start .. end] (bounded into the
        // samples first), net of base where it is given and the band is not
        // a background band. The position is left alone.
        void BuildPeak(const double* values, const double* base, unsigned count);

        ImgProfile* parent = nullptr;
        int32_t id = -1;
        SV::String name;
        int32_t flags = PEAK_FLAG_EMPTY;
        int32_t start = -1;
        int32_t end = -1;
        int32_t maxPos = -1;
        double ePos = 0.0;
        double pos = -1.0;
        double threshold = 0.0;
        double integral = 0.0;
        double background = 0.0;
        double height = 0.0;
        double qStd;
        double quantity;
        double rStd;
        double runlength;
        double variance;
    };

    // An empty band (flag PEAK_FLAG_EMPTY).
    Peak();
    // A band from start to end with its maximum there (centroid and position too).
    Peak(int32_t start, int32_t end, int32_t maximum);
    Peak(const Peak&) = default;
    Peak& operator=(const Peak&) = default;
    ~Peak() override;

    // Equal start and end; nothing else takes part.
    bool operator==(const Peak& o) const;
    bool operator!=(const Peak& o) const { return !(*this == o); }

    ImgProfile* GetParent() const { return m_data->parent; }
    void SetParent(ImgProfile* p) { uniquedata()->parent = p; }
    int32_t GetId() const { return m_data->id; }
    void SetId(int32_t id) { uniquedata()->id = id; }
    const SV::String& GetName() const { return m_data->name; }
    void SetName(const SV::String& n) { uniquedata()->name = n; }

    int32_t GetFlags() const { return m_data->flags; }
    void SetFlags(int32_t f) { uniquedata()->flags = f; }
    void AddFlags(int32_t f) { uniquedata()->flags |= f; }
    void ClearFlags(int32_t f) { uniquedata()->flags &= ~f; }
    void SetFlag(int32_t f, bool on) { on ? AddFlags(f) : ClearFlags(f); }
    bool HasAllFlags(int32_t f) const { return (m_data->flags & f) == f; }
    bool HasSomeFlags(int32_t f) const { return (m_data->flags & f) != 0; }

    bool IsQStd() const { return HasSomeFlags(PEAK_FLAG_QSTD); }
    bool IsQCalibrated() const { return HasSomeFlags(PEAK_FLAG_QCALIBRATED); }
    bool IsRStd() const { return HasSomeFlags(PEAK_FLAG_RSTD); }
    bool IsRCalibrated() const { return HasSomeFlags(PEAK_FLAG_RCALIBRATED); }
    bool IsBkg() const { return HasSomeFlags(PEAK_FLAG_BKG); }
    bool IsHeader() const { return HasSomeFlags(PEAK_FLAG_HEADER); }
    bool IsSeparator() const { return HasSomeFlags(PEAK_FLAG_SEPARATOR); }
    bool IsTotal() const { return HasSomeFlags(PEAK_FLAG_TOTAL); }
    bool IsSum() const { return HasSomeFlags(PEAK_FLAG_SUM); }
    bool IsRemainder() const { return HasSomeFlags(PEAK_FLAG_REMAINDER); }
    bool IsPseudo() const { return HasSomeFlags(PEAK_FLAG_PSEUDO); }
    bool IsEmpty() const { return HasSomeFlags(PEAK_FLAG_EMPTY); }
    bool IsSelected() const { return HasSomeFlags(PEAK_FLAG_SELECTED); }
    void SetSelected(bool on) { SetFlag(PEAK_FLAG_SELECTED, on); }

    int32_t GetStart() const { return m_data->start; }
    void SetStart(int32_t v) { uniquedata()->start = v; }
    void MoveStart(int32_t d) { uniquedata()->start += d; }
    int32_t GetEnd() const { return m_data->end; }
    void SetEnd(int32_t v) { uniquedata()->end = v; }
    void MoveEnd(int32_t d) { uniquedata()->end += d; }
    int32_t GetMaxPos() const { return m_data->maxPos; }
    void SetMaxPos(int32_t v) { uniquedata()->maxPos = v; }
    double GetEPos() const { return m_data->ePos; }
    void SetEPos(double v) { uniquedata()->ePos = v; }
    double GetPos() const { return m_data->pos; }
    void SetPos(double v) { uniquedata()->pos = v; }
    double GetThreshold() const { return m_data->threshold; }
    void SetThreshold(double v) { uniquedata()->threshold = v; }
    double GetIntegral() const { return m_data->integral; }
    void SetIntegral(double v) { uniquedata()->integral = v; }
    double GetBackground() const { return m_data->background; }
    void SetBackground(double v) { uniquedata()->background = v; }
    double GetHeight() const { return m_data->height; }
    double GetVariance() const { return m_data->variance; }
    void SetVariance(double v) { uniquedata()->variance = v; }
    double GetWidth() const { return double(m_data->end) - double(m_data->start) + 1.0; }
    double GetIntegralMinusBkg() const { return m_data->integral - m_data->background; }

    // The calibration values: 0 while their flag is clear.
    double GetQStd() const { return IsQStd() ? m_data->qStd : 0.0; }
    double GetQuantity() const { return IsQCalibrated() ? m_data->quantity : 0.0; }
    double GetRStd() const { return IsRStd() ? m_data->rStd : 0.0; }
    double GetRunlength() const { return IsRCalibrated() ? m_data->runlength : 0.0; }
    // Store the value and set its flag.
    void SetQStd(double v);
    void SetQuantity(double v);
    void SetRStd(double v);
    void SetRunlength(double v);
    // A calibrated value with its marks from the record's state word.
    void SetQuantity(const CaliValueInfo& info);
    void SetRunlength(const CaliValueInfo& info);
    // Value 0 and flag cleared.
    void ClearQuantity();
    void ClearRunlength();
    void ClearQStd();
    void ClearRStd();

    // Unless the position is fixed: the centroid in mode 1, else the maximum.
    void SetPeakPositionMode(short mode);
    // The position in a position mode; -1 for an unknown mode.
    double GetPeakPosition(short mode) const;
    // The same; false for an unknown mode.
    static bool GetPeakPosition(double* out, const Peak* peak, short mode);

    // Mirrors the band for a profile read backwards (n: the last sample index).
    void Reverse(int32_t n);
    void Offset(int32_t d);
    // Moves the band so that its maximum lies at p.
    void MoveTo(int32_t p);
    // Carries the band from one lane to another through the image point of
    // its position; false (band unchanged) when either conversion fails.
    bool Move(const LineLaneRegion& from, const LineLaneRegion& to);
    void Bound(int32_t lo, int32_t hi) { uniquedata()->Bound(lo, hi); }
    void SwapStartEnd() { uniquedata()->Swap(); }
    void BuildPeak(short mode, const double* values, const double* base, unsigned count);

    // 0 empty or missed, 1 on the start, 2 on the end (the sample after it
    // when endExclusive), 4 inside.
    short PtIsOn(int32_t pos, int32_t tolerance, bool endExclusive) const;

    // The type texts of the flags joined by ", ".
    static SV::String TypeString(int32_t flags);

    // The band's value of a result-table column (by the column's id),
    // scaled by the column's factor and, for positions and widths, by the
    // resolution; percent columns against the reference band. Unknown
    // columns, and position columns of an empty band, leave the cell alone.
    void GetCellValue(const XColumn* column, CellValue& cell, const Peak* reference,
                      double resolution) const;

    // Draws the band's boundaries with the device's pen through the map:
    // from the curve value down to the base value (or to the lower of 0
    // and the graph's bottom without base, and for background bands), with
    // brackets (0x1000) and extent marks along the view's edges (0x8000).
    // values and base (or none) hold count samples along the map's data
    // axis, starting at its data offset.
    void Draw(SV::OutputDevice* device, const ProMap& map, const double* values, const double* base,
              unsigned count, int32_t flags) const;
    // Fills the band's area with the device's brush: the curve points
    // over the band, back along the base points or the bottom line; the
    // number of polygon points drawn.
    int Fill(SV::OutputDevice* device, const ProMap& map, const SV::T_POINT<short>* curve,
             const SV::T_POINT<short>* base, int count) const;
    // The band's view x of its left and right boundary (start and one past
    // its end; end and one before its start on an inverted map), the right
    // one no further than the last of count samples; false when the band
    // lies wholly outside the map's data range.
    bool ViewBounds(const ProMap& map, unsigned count, short& left, short& right) const;

    void Registrate(XLoadList* list, short mode, void* user) override;
    // The band's stored record (the fields Registrate reads) decoded from
    // its bytes in one piece: the nested list up to and with its end entry,
    // of at most n bytes, in the file's byte order. True with the record's
    // length in used when every entry is one Registrate reads straight
    // (or a tag it does not know, skipped); false, the band unchanged, for
    // anything the loader's walk would convert, refuse or find cut short,
    // which the caller then leaves to that walk.
    bool ReadRecord(const unsigned char* bytes, uint32_t n, bool swap, uint32_t& used);

    const Data* GetData() const { return m_data.get(); }

protected:
    Data* uniquedata();

private:
    std::shared_ptr<Data> m_data;
};
