// Finder parameter texts as evaluation files and ini files hand them over:
// every finder's parameter set reads the text (as its own and as another
// finder's), writes it again and reads that back. A damaged text must leave
// values that write and read back unchanged, never a crash; with values a
// search can take, the band and baseline searches of a fixed profile keep
// their bands and nodes inside the profile.
#include "data1d/baseline/base_line.h"
#include "data1d/peak/peak_list.h"
#include "lanefind/params/qrv_search_info.h"
#include "lanefind/params/xm_search_info.h"
#include "lanefind/params/zd_search_info.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Written, read into a fresh set and written again: the same text.
template <class Info> void RoundTrip(const Info& info)
{
    Info back;
    const SV::String text = info.GetParameter();
    back.SetParameter(text, true);
    if (back.GetParameter() != text) std::abort();
}

// The ZD sets read a level as (value + 0.5) truncated toward zero: a
// negative level written reads back one nearer to 0, with the rest of the
// text as it was.
template <class Info> void RoundTripLevel(const Info& info)
{
    const short level = info.GetSearchLevel();
    if (level >= 0) {
        RoundTrip(info);
        return;
    }
    Info back;
    back.SetParameter(info.GetParameter(), true);
    if (back.GetSearchLevel() != level + 1) std::abort();
    back.SetSearchLevel(level);
    if (back.GetParameter() != info.GetParameter()) std::abort();
}

const std::vector<double>& Samples()
{
    static const std::vector<double> samples = [] {
        std::vector<double> v(160);
        for (size_t i = 0; i < v.size(); ++i) {
            const double x = double(i);
            v[i] = 20 + 0.1 * x + 300 * std::exp(-0.5 * (x - 50) * (x - 50) / 9) +
                   200 * std::exp(-0.5 * (x - 110) * (x - 110) / 16) + double((i * 37) % 5);
        }
        return v;
    }();
    return samples;
}

void CheckBands(const PeakList& bands)
{
    const int32_t n = int32_t(Samples().size());
    for (const Peak& p : bands)
        if (p.GetStart() < 0 || p.GetEnd() >= n || p.GetStart() > p.GetEnd()) std::abort();
}

void CheckBase(const BaseLine& line)
{
    const double n = double(Samples().size());
    double last = -1;
    for (const DNode& node : line.GetNodeList().Nodes()) {
        if (!(node.X() >= 0 && node.X() < n) || node.X() < last) std::abort();
        last = node.X();
    }
}

void Search(const PeakSearchInfo& peaks, const BaseSearchInfo& base)
{
    const std::vector<double>& s = Samples();
    PeakList bands;
    (void)peaks.SearchPeaksInRange(s, nullptr, SV::T_RANGE<int32_t>(0, -1), bands);
    CheckBands(bands);
    PeakList at;
    (void)peaks.SearchPeakAtPos(s, &s, 52, at);
    CheckBands(at);
    BaseLine line;
    (void)base.SearchBaseLine(s, SV::T_RANGE<int32_t>(0, -1), line);
    CheckBase(line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    const SV::String text(std::string_view(reinterpret_cast<const char*>(data), size));

    BaseSearchInfo_ZD baseZD;
    PeakSearchInfo_ZD peakZD;
    LaneSearchInfo_ZD laneZD;
    LaneSearchInfo_XM laneXM;
    BaseSearchInfo_QRV baseQRV;
    PeakSearchInfo_QRV peakQRV;
    LaneSearchInfo_QRV1 laneQRV1;
    LaneSearchInfo_QRV2 laneQRV2;
    SearchInfo* all[] = {&baseZD,  &peakZD,  &laneZD,   &laneXM,
                         &baseQRV, &peakQRV, &laneQRV1, &laneQRV2};
    for (SearchInfo* info : all) {
        (void)info->HasParameter(text);
        info->SetParameter(text, false);
        info->SetParameter(text, true);
    }
    RoundTripLevel(baseZD);
    RoundTripLevel(peakZD);
    RoundTrip(laneZD);
    RoundTrip(laneXM);
    RoundTrip(baseQRV);
    RoundTrip(peakQRV);
    RoundTrip(laneQRV1);
    RoundTrip(laneQRV2);
    for (SearchInfo* info : all) {
        const std::shared_ptr<SearchInfo> clone =
            info == &baseZD || info == &baseQRV
                ? std::shared_ptr<SearchInfo>(static_cast<BaseSearchInfo*>(info)->Clone())
            : info == &peakZD || info == &peakQRV
                ? std::shared_ptr<SearchInfo>(static_cast<PeakSearchInfo*>(info)->Clone())
                : std::shared_ptr<SearchInfo>(static_cast<LaneSearchInfo*>(info)->Clone());
        if (!clone || clone->GetParameter() != info->GetParameter()) std::abort();
    }
    (void)laneXM.CreateLaneSearcher();
    (void)laneZD.CreateLaneSearcher();
    (void)laneQRV1.CreateLaneSearcher();
    (void)laneQRV2.CreateLaneSearcher();

    // Searches with widths a profile of 160 samples can take: the texts may
    // hold any value, and a disk or a window far wider than the profile
    // only costs time.
    const auto within = [](long width) { return width >= -200 && width <= 200; };
    const bool zd = within(peakZD.GetSmoothWidthPixel()) && within(baseZD.GetSmoothWidthPixel());
    if (zd) Search(peakZD, baseZD);
    const double w = baseQRV.GetSmoothWidthPixel() * baseQRV.GetSearchLevel();
    const bool qrv = std::isfinite(peakQRV.GetFwhmForSmoothing()) &&
                     std::fabs(peakQRV.GetFwhmForSmoothing()) <= 100 && std::isfinite(w) &&
                     std::fabs(w) <= 400;
    if (qrv) Search(peakQRV, baseQRV);
    return 0;
}
