/*
 * Keeps the display settings of a grey image in a block that copied handles share, and derives
 * look-up tables and palettes from it. Setters reach the block through uniquedata(), which clones
 * it first when another handle holds it. The grey range exists twice, as levels and as fractions
 * of the last level, so that it can be carried over to a histogram with another number of levels.
 * The histogram is a plain pointer and must outlive its use here.
 */
#include "image/display/image_display_data.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "image/display/display_palette.h"
#include "image/display/histogram.h"
#include "image/display/transfer_look_up.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounded half away from zero, as a level.
int64_t RoundLevel(double v)
{
    return int64_t(std::llround(v));
}

} // namespace

ImageDisplayData::Data::Data()
{
    m_curves[0] = LinearTransferFunction(0);
    m_curves[1] = GammaTransferFunction(1, 1.0);
    m_curves[2] = SigmoidalTransferFunction(2, 1.0);
}

// 1 without a histogram and 0 for one without levels, so callers test for at least 2 before
// dividing by n - 1.
int32_t ImageDisplayData::Data::getLevels() const
{
    return m_histogram ? m_histogram->GetLevels() : 1;
}

// The value is kept even when the active slot has no curve, because comparison and saving read
// m_loadedGamma.
void ImageDisplayData::Data::setGamma(double g)
{
    m_loadedGamma = g;
    TransferFunction& c = activeTransfer();
    if (c) c.SetGamma(g);
}

// Only the levels change here; a caller that needs matching relative values runs
// relativeFromLevels() afterwards. With m_autoContrast 5, 0.5 % of the pixels are clipped at each
// end.
void ImageDisplayData::Data::autoLevels()
{
    if (m_histogram && m_histogram->IsValid()) {
        int32_t low = 0, high = 0;
        m_histogram->GetAutoRangeLevels(low, high, m_autoContrast);
        m_lowerLevel = low;
        m_upperLevel = high;
    } else {
        m_lowerLevel = 0;
        m_upperLevel = 1;
    }
}

void ImageDisplayData::Data::relativeFromLevels()
{
    const int32_t n = getLevels();
    if (m_histogram && n >= 2) {
        m_relativeLow = double(m_lowerLevel) / double(n - 1);
        m_relativeHigh = double(m_upperLevel) / double(n - 1);
    }
}

// The curves are not registered, only the active index and a gamma. The numbers differ between the
// layouts: m_lowerLevel is 4 here and 6 in registrate340().
void ImageDisplayData::Data::registrate(XLoadList* list, short mode)
{
    list->Registrate(1, &m_histoScale);
    list->Registrate(2, &m_activeIndex);
    // When writing, the curve may have been changed through GetActiveTransferFunction(), which
    // leaves m_loadedGamma behind, so its gamma is fetched first.
    if (mode != 0) {
        const TransferFunction& c = activeTransfer();
        if (c && c.HasGamma()) m_loadedGamma = c.GetGamma();
    }
    list->Registrate(3, &m_loadedGamma);
    list->Registrate(4, &m_lowerLevel);
    list->Registrate(5, &m_upperLevel);
    list->Registrate(6, &m_autoRange);
    list->Registrate(7, &m_paletteIndex);
    list->Registrate(9, &m_paletteInverted);
    list->Registrate(8, &m_text);
    list->Registrate(11, &m_showOverExposed);
    list->Registrate(12, &m_showUnderExposed);
    list->Registrate(13, &m_unitKnown);
    list->Registrate(14, &m_distanceUnit);
    list->Registrate(15, &m_angleUnit);
    list->Registrate(16, &m_relativeLow);
    list->Registrate(17, &m_relativeHigh);
    list->Registrate(18, &m_autoContrast);
}

// This layout has no entries for the inverted palette, the text and the known-unit flag. Gamma
// goes out as m_loadedGamma holds it, without asking the curve.
void ImageDisplayData::Data::registrate340(XLoadList* list, short)
{
    list->Registrate(1, &m_distanceUnit);
    list->Registrate(2, &m_angleUnit);
    list->Registrate(3, &m_histoScale);
    list->Registrate(4, &m_activeIndex);
    list->Registrate(12, &m_loadedGamma);
    list->Registrate(5, &m_autoRange);
    list->Registrate(6, &m_lowerLevel);
    list->Registrate(7, &m_upperLevel);
    list->Registrate(14, &m_relativeLow);
    list->Registrate(15, &m_relativeHigh);
    list->Registrate(8, &m_paletteIndex);
    list->Registrate(9, &m_showOverExposed);
    list->Registrate(10, &m_showUnderExposed);
    list->Registrate(17, &m_autoContrast);
}

ImageDisplayData::ImageDisplayData() : m_data(std::make_shared<Data>()) {}

ImageDisplayData::~ImageDisplayData() = default;

// A reference taken before this call may still point at the block of the other handles, so fetch
// it anew afterwards. Must not run after Clear(), when there is no block.
ImageDisplayData::Data& ImageDisplayData::uniquedata()
{
    if (m_data.use_count() > 1) m_data = std::make_shared<Data>(*m_data);
    return *m_data;
}

void ImageDisplayData::SetHistoScale(int scale)
{
    uniquedata().m_histoScale = static_cast<unsigned short>(scale);
}

void ImageDisplayData::SetActiveTransferIndex(short index)
{
    // Tested before uniquedata(), so a refused index or an empty slot costs no copy and leaves the
    // old choice.
    if (index < 0 || index > 3 || !m_data->m_curves[size_t(index)]) return;
    Data& d = uniquedata();
    d.m_activeIndex = index;
    d.m_loadedGamma = d.m_curves[size_t(index)].GetGamma();
}

void ImageDisplayData::SetTransferFunction(const TransferFunction& curve, short index)
{
    if (index < 0 || index > 3) return;
    uniquedata().m_curves[size_t(index)] = curve;
}

// Tests the raw index, while activeTransfer() masks it with 3: index 4 would yield curve 0 there
// but false here.
bool ImageDisplayData::HasActiveTransferFunction() const
{
    const short index = m_data->m_activeIndex;
    return index >= 0 && index <= 3 && bool(m_data->m_curves[size_t(index)]);
}

// Separates the data even if the caller only reads. Do not keep the reference: once the handle is
// copied, a write through it changes the copy too.
TransferFunction& ImageDisplayData::GetActiveTransferFunction()
{
    return uniquedata().activeTransfer();
}

double ImageDisplayData::GetGamma() const
{
    const TransferFunction& c = m_data->activeTransfer();
    return c && c.HasGamma() ? c.GetGamma() : 1.0;
}

void ImageDisplayData::SetGamma(double gamma)
{
    uniquedata().setGamma(gamma);
}

void ImageDisplayData::SetPaletteIndex(short index)
{
    uniquedata().m_paletteIndex = index;
}
void ImageDisplayData::SetPaletteInverted(bool inverted)
{
    uniquedata().m_paletteInverted = inverted;
}
void ImageDisplayData::SetShowOverExposed(bool show)
{
    uniquedata().m_showOverExposed = show;
}
void ImageDisplayData::SetShowUnderExposed(bool show)
{
    uniquedata().m_showUnderExposed = show;
}
void ImageDisplayData::SetUnitKnown(bool known)
{
    uniquedata().m_unitKnown = known;
}
void ImageDisplayData::SetDistanceUnit(short unit)
{
    uniquedata().m_distanceUnit = unit;
}
void ImageDisplayData::SetAngleUnit(short unit)
{
    uniquedata().m_angleUnit = unit;
}
void ImageDisplayData::SetRelativeRangeLow(double value)
{
    uniquedata().m_relativeLow = value;
}
void ImageDisplayData::SetRelativeRangeHigh(double value)
{
    uniquedata().m_relativeHigh = value;
}
void ImageDisplayData::SetAutoContrast(short permille)
{
    uniquedata().m_autoContrast = permille;
}
void ImageDisplayData::ClearAutoRange()
{
    uniquedata().m_autoRange = false;
}

void ImageDisplayData::SetLowerLevel(int32_t level)
{
    Data& d = uniquedata();
    d.m_lowerLevel = level;
    // Otherwise the next SetHistogram() would replace the level just set.
    d.m_autoRange = false;
    const int32_t n = d.getLevels();
    if (d.m_histogram && n >= 2) d.m_relativeLow = double(level) / double(n - 1);
}

void ImageDisplayData::SetUpperLevel(int32_t level)
{
    Data& d = uniquedata();
    d.m_upperLevel = level;
    d.m_autoRange = false;
    const int32_t n = d.getLevels();
    if (d.m_histogram && n >= 2) d.m_relativeHigh = double(level) / double(n - 1);
}

void ImageDisplayData::SetFullRange()
{
    Data& d = uniquedata();
    d.m_lowerLevel = 0;
    d.m_upperLevel = d.m_histogram ? d.getLevels() - 1 : 1;
    d.m_relativeLow = 0.0;
    d.m_relativeHigh = 1.0;
    d.m_autoRange = false;
}

// False without a histogram, even right after SetFullRange(), which then sets 0 and 1.
bool ImageDisplayData::IsFullRange() const
{
    const Data& d = *m_data;
    return d.m_histogram && d.m_lowerLevel == 0 && d.m_upperLevel == d.getLevels() - 1;
}

void ImageDisplayData::SetAutoRange()
{
    Data& d = uniquedata();
    d.m_autoRange = true;
    d.autoLevels();
    if (d.m_histogram) {
        d.relativeFromLevels();
    } else {
        d.m_relativeLow = 0.0;
        d.m_relativeHigh = 1.0;
    }
}

// Recomputes the levels once; the auto range flag and the relative values stay as they are.
void ImageDisplayData::DoAutoContrast()
{
    uniquedata().autoLevels();
}

void ImageDisplayData::SetHistogram(const Histogram* histogram)
{
    Data& d = uniquedata();
    d.m_histogram = histogram;
    if (d.m_autoRange) {
        d.autoLevels();
        return;
    }
    if (!histogram) return;
    const int32_t n = d.getLevels();
    // An upper level of 0 marks levels that were never set. Levels already set win, and the
    // relative values are recomputed for the new level count.
    if (d.m_upperLevel != 0) {
        d.relativeFromLevels();
        return;
    }
    // Levels never set: from the relative values, when they fall inside.
    if (n > 1) {
        // With 4096 levels, 0.25 and 0.5 give 1023.75 and 2047.5, rounded to 1024 and 2048. The
        // 64-bit results are tested before they are narrowed; one outside leaves its level
        // unchanged.
        const int64_t low = RoundLevel(d.m_relativeLow * double(n - 1));
        const int64_t high = RoundLevel(d.m_relativeHigh * double(n - 1));
        if (low >= 0 && low <= n - 1) d.m_lowerLevel = int32_t(low);
        if (high >= 0 && high <= n - 1) d.m_upperLevel = int32_t(high);
    }
    // Forces 0 <= low < high <= n - 1 for two levels or more: 0 and 0 become 0 and 1. A single
    // level gives 0 and 0.
    d.m_lowerLevel = std::max<int32_t>(0, std::min(d.m_lowerLevel, d.m_upperLevel - 1));
    d.m_upperLevel = std::min<int32_t>(std::max(d.m_upperLevel, d.m_lowerLevel + 1), n - 1);
}

// The histogram pointer is not compared either. m_loadedGamma stands for the curve's gamma, so a
// change made through the reference from GetActiveTransferFunction() does not show by itself.
bool ImageDisplayData::operator==(const ImageDisplayData& other) const
{
    const Data& a = *m_data;
    const Data& b = *other.m_data;
    return a.m_lowerLevel == b.m_lowerLevel && a.m_upperLevel == b.m_upperLevel &&
           a.m_autoRange == b.m_autoRange && a.m_histoScale == b.m_histoScale &&
           a.m_showOverExposed == b.m_showOverExposed &&
           a.m_showUnderExposed == b.m_showUnderExposed && a.m_paletteIndex == b.m_paletteIndex &&
           a.m_paletteInverted == b.m_paletteInverted && a.m_angleUnit == b.m_angleUnit &&
           a.m_distanceUnit == b.m_distanceUnit && a.m_unitKnown == b.m_unitKnown &&
           a.m_loadedGamma == b.m_loadedGamma && a.m_activeIndex == b.m_activeIndex;
}

// Compares each setting before taking it over, so the bits tell the caller what to rebuild; auto
// contrast and histogram scale are taken without a bit. The curves and the histogram stay this
// handle's own.
unsigned ImageDisplayData::SetDisplayData(const ImageDisplayData& other)
{
    const Data o = *other.m_data; // a copy: other may share this data
    Data& d = uniquedata();
    unsigned bits = 0;
    d.m_autoContrast = o.m_autoContrast;
    d.m_histoScale = o.m_histoScale;
    if (d.m_distanceUnit != o.m_distanceUnit) {
        d.m_distanceUnit = o.m_distanceUnit;
        bits |= CHANGE_UNITS;
    }
    if (d.m_angleUnit != o.m_angleUnit) {
        d.m_angleUnit = o.m_angleUnit;
        bits |= CHANGE_UNITS;
    }
    if (d.m_paletteIndex != o.m_paletteIndex) {
        d.m_paletteIndex = o.m_paletteIndex;
        bits |= CHANGE_BITMAP | CHANGE_PALETTE;
    }
    if (d.m_paletteInverted != o.m_paletteInverted) {
        d.m_paletteInverted = o.m_paletteInverted;
        bits |= CHANGE_BITMAP | CHANGE_PALETTE;
    }
    if (d.m_showOverExposed != o.m_showOverExposed ||
        d.m_showUnderExposed != o.m_showUnderExposed) {
        d.m_showOverExposed = o.m_showOverExposed;
        d.m_showUnderExposed = o.m_showUnderExposed;
        bits |= CHANGE_LOOKUP | CHANGE_BITMAP | CHANGE_PALETTE;
    }
    if (d.m_activeIndex != o.m_activeIndex) {
        d.m_activeIndex = o.m_activeIndex;
        bits |= CHANGE_LOOKUP | CHANGE_BITMAP;
    }
    // Runs after the active index was taken over, so this is the newly active curve. A missing
    // curve on the other side counts as gamma 1.0.
    TransferFunction& mine = d.activeTransfer();
    if (mine && mine.HasGamma()) {
        const TransferFunction& theirs = o.activeTransfer();
        const double theirGamma = theirs ? theirs.GetGamma() : 1.0;
        if (mine.GetGamma() != theirGamma) {
            d.setGamma(theirs && theirs.HasGamma() ? theirs.GetGamma() : 1.0);
            bits |= CHANGE_LOOKUP | CHANGE_BITMAP;
        }
    }
    // The other's levels belong to its own histogram, so they are computed anew from this one, and
    // the bits are set without comparing.
    if (o.m_autoRange) {
        d.m_autoRange = true;
        d.autoLevels();
        return bits | CHANGE_LOOKUP | CHANGE_BITMAP;
    }
    if (d.m_lowerLevel != o.m_lowerLevel || d.m_upperLevel != o.m_upperLevel) {
        d.m_autoRange = false;
        d.m_lowerLevel = o.m_lowerLevel;
        d.m_upperLevel = o.m_upperLevel;
        d.m_relativeLow = o.m_relativeLow;
        d.m_relativeHigh = o.m_relativeHigh;
        bits |= CHANGE_LOOKUP | CHANGE_BITMAP;
    }
    return bits;
}

void ImageDisplayData::Paste(const ImageDisplayData& other)
{
    // A copy, so that pasting a handle onto itself still reads the values from before the writes.
    const Data o = *other.m_data;
    {
        Data& d = uniquedata();
        d.m_autoRange = o.m_autoRange;
        d.m_relativeLow = o.m_relativeLow;
        d.m_relativeHigh = o.m_relativeHigh;
    }
    const int32_t n = m_data->getLevels();
    if (!m_data->m_autoRange && m_data->m_histogram && n >= 2) {
        // At 256 levels, 0.25 and 0.75 give 63.75 and 191.25, hence 64 and 191. Both must lie
        // inside and in order, or neither is set. The setters then recompute the relative values
        // from the rounded levels: 64 / 255 = 0.251.
        const int64_t low = RoundLevel(o.m_relativeLow * double(n - 1));
        const int64_t high = RoundLevel(o.m_relativeHigh * double(n - 1));
        if (low >= 0 && low <= n - 1 && high >= 0 && high <= n - 1 && low < high) {
            SetLowerLevel(int32_t(low));
            SetUpperLevel(int32_t(high));
        }
    }
    Data& d = uniquedata();
    d.m_autoContrast = o.m_autoContrast;
    d.m_histoScale = o.m_histoScale;
    d.m_showOverExposed = o.m_showOverExposed;
    d.m_showUnderExposed = o.m_showUnderExposed;
    d.m_paletteIndex = o.m_paletteIndex;
    d.m_paletteInverted = o.m_paletteInverted;
    d.m_text = o.m_text;
    d.m_angleUnit = o.m_angleUnit;
    d.m_distanceUnit = o.m_distanceUnit;
    // An index whose slot is empty here is not taken. It must be set before setGamma(), which
    // writes to the active curve.
    if (o.m_activeIndex >= 0 && o.m_activeIndex <= 3 && d.m_curves[size_t(o.m_activeIndex)]) {
        d.m_activeIndex = o.m_activeIndex;
        d.setGamma(o.m_loadedGamma);
    }
}

void ImageDisplayData::BuildTransferLookUp(TransferLookUp& table)
{
    if (!table.IsValid()) return;
    Data& d = uniquedata();
    // Steps down to the nearest filled slot: 3 with slots 3 and 2 empty ends at 1. The result is
    // stored, so the settings name the curve used; hence the method is not const.
    short index = std::clamp<short>(d.m_activeIndex, 0, 3);
    while (index > 0 && !d.m_curves[size_t(index)])
        --index;
    d.m_activeIndex = index;
    const TransferFunction& curve = d.m_curves[size_t(index)];
    if (!curve) return;
    short flags = d.m_paletteIndex;
    if (d.m_showOverExposed) flags |= TransferLookUp::SHOW_OVEREXPOSED;
    if (d.m_showUnderExposed) flags |= TransferLookUp::SHOW_UNDEREXPOSED;
    table.Rescale(d.m_lowerLevel, d.m_upperLevel, curve, flags);
}

short ImageDisplayData::GetPaletteType(bool exposure) const
{
    short type = m_data->m_paletteIndex;
    if (exposure && m_data->m_showOverExposed) type |= DisplayPalette::SHOW_OVER;
    if (exposure && m_data->m_showUnderExposed) type |= DisplayPalette::SHOW_UNDER;
    return type;
}

SV::Palette ImageDisplayData::BuildPalette(bool exposure, const SV::Color& overflow,
                                           const SV::Color& underflow) const
{
    return BuildPaletteOfType(GetPaletteType(exposure), overflow, underflow);
}

SV::Palette ImageDisplayData::BuildExportPalette(bool exposure, bool exportFlag) const
{
    short type = GetPaletteType(exposure);
    if (exportFlag) type = short(type | DisplayPalette::EXPORT);
    return BuildPaletteOfType(type, OverflowColor(), UnderflowColor());
}

SV::Palette ImageDisplayData::BuildColorPalette(const SV::Color& color, bool exposure,
                                                const SV::Color& overflow,
                                                const SV::Color& underflow) const
{
    const int r = color.GetRed() >> 8, g = color.GetGreen() >> 8, b = color.GetBlue() >> 8;
    SV::Palette pal(256);
    for (int i = 0; i < 256; ++i) {
        SV::Color c(uint16_t((127 + i * r) / 255 * 256), uint16_t((127 + i * g) / 255 * 256),
                    uint16_t((125 + i * b) / 256 * 256));
        if (m_data->m_paletteInverted) c = InvertLightness(c);
        pal.ChangeColor(uint16_t(i), c);
    }
    // Entry 255 becomes the marker, so its ramp colour moves to 254 first; in the other order both
    // would hold the marker. The low end does the same with 0 and 1.
    if (exposure && m_data->m_showOverExposed) {
        pal.ChangeColor(254, pal.GetColor(255));
        pal.ChangeColor(255, overflow);
    }
    if (exposure && m_data->m_showUnderExposed) {
        pal.ChangeColor(1, pal.GetColor(0));
        pal.ChangeColor(0, underflow);
    }
    return pal;
}

void ImageDisplayData::Registrate(XLoadList* list, short mode, void*)
{
    if (mode != 0)
        RegistrateWrite(list, mode);
    else
        RegistrateRead(list, mode);
}

void ImageDisplayData::RegistrateWrite(XLoadList* list, short mode)
{
    uniquedata().registrate(list, mode == 0 ? 1 : mode);
}

void ImageDisplayData::RegistrateRead(XLoadList* list, short mode)
{
    Data& d = uniquedata();
    // Reset first, so that a file without this entry does not leave the value from before the
    // read.
    d.m_autoContrast = 0;
    d.registrate(list, mode);
    // The check has to wait until the list has been read. The link captures this, so the handle
    // must stay alive and in place until then.
    list->RegistrateNotify(
        XLoadList::RegisterLink([this](XLoadList* l, short, void*) { RefuseWithoutCurve(*l); }));
}

// An error the loader already has is kept, and without a loader nothing is reported.
void ImageDisplayData::RefuseWithoutCurve(const XLoadList& list) const
{
    XLoader* loader = list.GetLoader();
    if (loader && loader->IsOK() && !HasActiveTransferFunction())
        loader->SetError(XERR_BADDATA, list.GetFilename());
}

void ImageDisplayData::RegistrateWrite340(XLoadList* list, short mode)
{
    uniquedata().registrate340(list, mode == 0 ? 1 : mode);
}

// Registers no notification, unlike RegistrateRead(): the holder of the list has to call
// RefuseWithoutCurve() after its read.
void ImageDisplayData::RegistrateRead340(XLoadList* list, short mode)
{
    Data& d = uniquedata();
    d.m_autoContrast = 0;
    d.registrate340(list, mode);
}
