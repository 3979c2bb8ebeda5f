#pragma once
// PeakList: the bands of one profile channel, ascending by position, shared
// copy on write between copies of a profile and between undo states. Besides
// container work it holds the rules for bands that make room for an edited
// neighbour, merge at one position, follow a changed lane, are selected with
// an anchor and receive run-length standards from a list of values.

#include "data1d/kvd1_510.h"
#include "data1d/peak/peak.h"

#include "base/persist/load_data.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>
#include <vector>

class LineLaneRegion;
class ProMap;
class XLoader;

namespace SV {
class OutputDevice;
class Pen;
} // namespace SV
struct CaliValueInfo;

class PeakList : public SV::LinkHdl, public XLoadData
{
public:
    using Peaks = std::vector<Peak>;
    using iterator = Peaks::iterator;
    using const_iterator = Peaks::const_iterator;

    class Data
    {
    public:
        Peaks bands;
        int32_t anchor = -1;
        int32_t reserved = 0;
        double threshold = 0.0;
    };

    // A list with new, empty data.
    PeakList();
    // A list without data (false as a bool): the profile treats it as absent.
    explicit PeakList(std::nullptr_t);
    PeakList(const PeakList&) = default;
    PeakList& operator=(const PeakList&) = default;
    ~PeakList() override;

    explicit operator bool() const { return m_data != nullptr; }
    // Same number of bands, pairwise equal start and end.
    bool operator==(const PeakList& o) const;
    bool operator!=(const PeakList& o) const { return !(*this == o); }

    // Container access; indices must name existing bands.
    size_t size() const { return m_data ? m_data->bands.size() : 0; }
    const_iterator begin() const;
    const_iterator end() const;
    iterator begin() { return uniquedata()->bands.begin(); }
    iterator end() { return uniquedata()->bands.end(); }
    iterator erase(const_iterator first, const_iterator last);
    PeakIndex indexOf(const_iterator it) const { return PeakIndex(it - begin()); }
    void Resize(size_t n) { uniquedata()->bands.resize(n); }
    const Peak& GetPeakAt(PeakIndex index) const { return m_data->bands[size_t(index)]; }
    Peak& GetPeakAt(PeakIndex index) { return uniquedata()->bands[size_t(index)]; }
    // Replaces the band without resorting.
    void SetPeakAt(const Peak& peak, PeakIndex index) { uniquedata()->bands[size_t(index)] = peak; }
    void RemovePeakAt(PeakIndex index);
    // Appends and resorts.
    void AddPeak(const Peak& peak);
    // Stable sort by position.
    void Resort();

    int32_t GetReserved() const { return m_data ? m_data->reserved : 0; }
    void SetReserved(int32_t v) { uniquedata()->reserved = v; }
    double GetThreshold() const { return m_data ? m_data->threshold : 0.0; }
    void SetThreshold(double v) { uniquedata()->threshold = v; }
    int32_t GetAnchor() const { return m_data ? m_data->anchor : -1; }

    // Finding: PEAK_NONE when nothing matches, the first band on ties.
    PeakIndex FindPeakIndex(const Peak& peak) const;
    PeakIndex FindPeakIndexAtMaxPos(int32_t pos) const;
    PeakIndex FindPeakIndexAtPosition(int32_t pos) const;
    PeakIndex FindPeakIndexWithFlags(int32_t flags) const;
    bool IsPeakInList(const Peak& peak) const { return FindPeakIndex(peak) != PEAK_NONE; }
    bool IsPeakInList(const_iterator it) const { return IsPeakInList(*it); }
    // A copy of the first band from index `from` on whose position is pos; else an empty band.
    Peak GetPeakAtPosition(int32_t pos, PeakIndex from = 0) const;
    // A band with exactly the same position (binary search).
    bool Search(const Peak& peak) const;
    // The band count when none is selected.
    PeakIndex GetFirstSelectedIndex() const;
    int32_t GetSelCount() const;

    // Selection; each returns how many bands changed.
    int32_t SelectAll();
    int32_t UnselectAll();
    int32_t SelectRange(PeakIndex first, PeakIndex last);
    int32_t SelectAll(PeakIndex index, int direction);
    int32_t ToggleSelect(PeakIndex index);
    int32_t ExtentSelect(PeakIndex index, int mode);
    int32_t SelectPeaksInRange(int32_t from, int32_t to);
    int32_t DeleteSelected();

    // Flags and counts (all: every band, else only the selected ones).
    int32_t PeakCount(int32_t flags, bool all) const;
    int32_t GetPeakFlags(bool all) const;
    int32_t AddPeakFlags(int32_t flags, bool all);
    int32_t ClearPeakFlags(int32_t flags, bool all);
    bool HasBkg() const { return FindPeakIndexWithFlags(PEAK_FLAG_BKG) != PEAK_NONE; }
    bool HasQStd() const { return FindPeakIndexWithFlags(PEAK_FLAG_QSTD) != PEAK_NONE; }
    bool HasRStd() const { return FindPeakIndexWithFlags(PEAK_FLAG_RSTD) != PEAK_NONE; }

    // Values over all bands.
    int32_t SumStart() const;
    int32_t SumEnd() const;
    double SumIntegral() const;
    double SumBackground() const;
    double SumQStd() const;
    double SumRStd() const;
    double SumQuantity() const;
    double SumRunlength() const;

    // Standards.
    double GetQStd(PeakIndex index) const;
    double GetRStd(PeakIndex index) const;
    bool SetQStd(PeakIndex index, double value);
    bool SetRStd(PeakIndex index, double value);
    // Gives the band values[value] and its neighbours the values beside it.
    void SetRStdList(PeakIndex band, PeakIndex value, const std::vector<double>& values);
    // For each band with a quantity standard: the standard and integral
    // minus background. Both arrays must hold a value per band.
    int GetQStds(double* stds, double* values) const;

    // Calibration records, one per band: measured integral minus background
    // (per sample width and times factor for densities), state 2 for a band
    // without background; results taken back. Each returns the band count.
    int32_t GetIntensities(CaliValueInfo* it) const;
    int32_t GetDensities(CaliValueInfo* it, double factor) const;
    int32_t SetQuantities(const CaliValueInfo* it);
    int32_t SetRunlengthes(const CaliValueInfo* it);

    // Building and geometry.
    void BuildPeaks(short mode, const double* values, const double* base, unsigned count);
    void SetPeakPositionMode(short mode);
    void BoundPeaks(int32_t lo, int32_t hi);
    void Offset(int32_t d);
    void Reverse(int32_t n);
    void MovePeaks(const LineLaneRegion& from, const LineLaneRegion& to);
    // Makes room for the band at index among its neighbours; its new index.
    PeakIndex AvoidOverlap(PeakIndex index);
    // Merges bands of equal position into one.
    void DeleteDup();
    // Adds a found band or widens the band already at its position; value
    // becomes that band's threshold.
    void AddPeakCheckingOverlap(int32_t start, int32_t end, double value);
    // The first band's hit answer for the point's x (end taken exclusive).
    short GetPeakDragParamMode(const SV::T_POINT<int32_t>& pos,
                               const SV::T_SIZE<int32_t>& tolerance) const;

    // Drawing through a profile's map over count curve samples and base
    // samples (or none) along the map's data axis. Pens: 1 a band, 2 a
    // selected band, 3 a standard (with 0x400 and 0x100 or 0x200); flags
    // 0x1000 brackets, 0x2000 filled areas first, 0x8000 extent marks,
    // 0x800000 the device is already saved and clipped.
    void DrawPeaks(SV::OutputDevice* device, const ProMap& map, const double* values,
                   const double* base, unsigned count, const SV::Pen* pens, int32_t flags) const;
    void DrawPeak(PeakIndex index, SV::OutputDevice* device, const ProMap& map,
                  const double* values, const double* base, unsigned count, const SV::Pen* pens,
                  int32_t flags) const;
    // Only the bands whose selection differs from selection[i], the state
    // last drawn.
    void DrawSelection(const int* selection, SV::OutputDevice* device, const ProMap& map,
                       const double* values, const double* base, unsigned count,
                       const SV::Pen* pens, int32_t flags) const;
    // Areas hatched by band parity in their pen's colour, without outline.
    void DrawPeakAreas(SV::OutputDevice* device, const ProMap& map, const double* values,
                       const double* base, unsigned count, const SV::Pen* pens,
                       int32_t flags) const;
    void DrawPeakArea(PeakIndex index, SV::OutputDevice* device, const ProMap& map,
                      const double* values, const double* base, unsigned count, const SV::Pen* pens,
                      int32_t flags) const;
    void DrawSelectionAreas(const int* selection, SV::OutputDevice* device, const ProMap& map,
                            const double* values, const double* base, unsigned count,
                            const SV::Pen* pens, int32_t flags) const;
    // The pen index of a band under the draw flags.
    static int PenIndex(const Peak& peak, int32_t flags);

    void Registrate(XLoadList* list, short mode, void* user) override;

protected:
    Data* uniquedata();

private:
    // Areas of the bands the filter accepts, from view points made once.
    template <class Accept>
    void FillAreas(SV::OutputDevice* device, const ProMap& map, const double* values,
                   const double* base, unsigned count, const SV::Pen* pens, int32_t flags,
                   Accept accept) const;
    template <class Accept>
    void DrawBands(SV::OutputDevice* device, const ProMap& map, const double* values,
                   const double* base, unsigned count, const SV::Pen* pens, int32_t flags,
                   Accept accept) const;
    void LoadPeak(XLoader* loader, void* user);
    // Selects or unselects one band; 1 when it changed.
    int32_t SetSelect(size_t index, bool on);

    std::shared_ptr<Data> m_data;
};
