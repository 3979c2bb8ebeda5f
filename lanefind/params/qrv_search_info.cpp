/*
 * Converts the settings of the QRV baseline, band and lane finders to text and back, and builds
 * the searchers from them. Each SetParameter compares the id before it reads the positional
 * fields: the baseline and band sets ignore a foreign text, the lane sets hand it to
 * LaneSearchInfo. LaneSearchInfo_QRV holds what both lane finders share and reaches the derived id
 * and searcher through the virtual GetSearcherName and CreateLaneSearcher.
 */
#include "lanefind/params/qrv_search_info.h"

#include "lanefind/params/parameter_text.h"
#include "lanefind/qrv/base_searcher_qrv.h"
#include "lanefind/qrv/lane_searcher_qrv.h"
#include "lanefind/qrv/peak_searcher_qrv.h"
#include "lanefind/qrv/quer_profile.h"

#include "base/geometry/rounding.h"
#include "base/string_util.h"

#include <algorithm>
#include <climits>

namespace {

const char* const kQrvBaseId = "BaseFinder0300";
const char* const kQrvPeakId = "PeakFinder1199";
const char* const kQrvLane1Id = "LaneFinder1199";
const char* const kQrvLane2Id = "LaneFinder0200";
// The blank at the end belongs to the tag: it is searched for and skipped with it, so what follows
// starts at the first value.
const char* const kQrvValuesTag = "LF0800 ";

} // namespace

// ----------------------------------------------------- BaseSearchInfo_QRV

BaseSearchInfo_QRV::BaseSearchInfo_QRV(double smoothWidth, short searchLevel)
    : m_smoothWidth(smoothWidth), m_searchLevel(searchLevel)
{
}

BaseSearchInfo_QRV::~BaseSearchInfo_QRV() = default;

SV::String BaseSearchInfo_QRV::GetSearcherName() const
{
    return SV::String(kQrvBaseId);
}

SV::String BaseSearchInfo_QRV::GetParameter() const
{
    // A short has at most five digits, so %.12g writes the level as a plain integer and
    // SetParameter reads the same level back.
    return StringUtil::StringPrintf("%s %.12g %.12g", kQrvBaseId, m_smoothWidth,
                                    double(m_searchLevel));
}

void BaseSearchInfo_QRV::SetParameter(const SV::String& text, bool)
{
    using namespace ParameterText;
    const std::vector<std::string> t = Tokens(text);
    // A foreign text changes nothing. With the right id every field is assigned, so a missing
    // token resets its field to 0: "BaseFinder0300 8" gives width 8 and level 0.
    if (!HasId(t, kQrvBaseId)) return;
    m_smoothWidth = ToDouble(Token(t, 1));
    m_searchLevel = TruncateShort(ToDouble(Token(t, 2)));
}

std::shared_ptr<BaseSearchInfo> BaseSearchInfo_QRV::Clone() const
{
    return std::make_shared<BaseSearchInfo_QRV>(*this);
}

std::shared_ptr<BaseSearcher> BaseSearchInfo_QRV::CreateBaseSearcher() const
{
    return std::make_shared<BaseSearcher_QRV>(m_smoothWidth, m_searchLevel);
}

// ----------------------------------------------------- PeakSearchInfo_QRV

PeakSearchInfo_QRV::PeakSearchInfo_QRV(double fwhm, double deletingMinima, double recognizingPeaks)
    : m_fwhm(fwhm), m_deletingMinima(deletingMinima),
      m_recognizingPeaks(recognizingPeaks == 0.0 ? deletingMinima : recognizingPeaks)
{
}

PeakSearchInfo_QRV::~PeakSearchInfo_QRV() = default;

SV::String PeakSearchInfo_QRV::GetParameter() const
{
    return StringUtil::StringPrintf("%s %.12g %.12g %.12g %ld", kQrvPeakId, m_fwhm,
                                    m_deletingMinima, m_recognizingPeaks, long(GetManualMode()));
}

void PeakSearchInfo_QRV::SetParameter(const SV::String& text, bool)
{
    using namespace ParameterText;
    const std::vector<std::string> t = Tokens(text);
    if (!HasId(t, kQrvPeakId)) return;
    m_fwhm = ToDouble(Token(t, 1));
    m_deletingMinima = ToDouble(Token(t, 2));
    // Taken as read: a 0 stays 0 here, whereas the constructor replaces it by the factor for
    // deleting minima.
    m_recognizingPeaks = ToDouble(Token(t, 3));
    // A text without a fifth token sets the manual mode to 0.
    SetManualMode(ToLong(Token(t, 4)));
}

bool PeakSearchInfo_QRV::HasParameter(const SV::String& text) const
{
    return ParameterText::HasId(ParameterText::Tokens(text), kQrvPeakId);
}

void PeakSearchInfo_QRV::SetSmoothWidthPixel(double width)
{
    // Inverse of GetSmoothWidthPixel: a width of 8.75 is kept as 4, and 2 * 4 + 0.75 gives 8.75
    // again. A width below 0.75 makes m_fwhm negative.
    m_fwhm = (width - 0.75) * 0.5;
}

std::shared_ptr<PeakSearchInfo> PeakSearchInfo_QRV::Clone() const
{
    return std::make_shared<PeakSearchInfo_QRV>(*this);
}

std::shared_ptr<PeakSearcher> PeakSearchInfo_QRV::CreatePeakSearcher() const
{
    return std::make_shared<PeakSearcher_QRV>(m_fwhm, m_deletingMinima, m_recognizingPeaks);
}

short PeakSearchInfo_QRV::GetSearchWidthPixel() const
{
    // With m_fwhm = 4 the smoothing width is 8.75, doubled 17.5, so the result is 17; large widths
    // stop at SHRT_MAX.
    return ParameterText::TruncateShort(GetSmoothWidthPixel() * 2);
}

// ----------------------------------------------------- LaneSearchInfo_QRV

LaneSearchInfo_QRV::LaneSearchInfo_QRV(double halfWidth, short numberOfLanes, long flags)
    : LaneSearchInfo(halfWidth, ParameterText::Clamp32(flags)), m_numberOfLanes(numberOfLanes)
{
}

LaneSearchInfo_QRV::~LaneSearchInfo_QRV() = default;

SV::String LaneSearchInfo_QRV::GetParameter() const
{
    // The comma sticks to the flags when the text is split, as in "65536,"; ToLong stops at it, so
    // the flags still read back as 65536.
    return StringUtil::StringPrintf("%s %ld, %.12g %d", GetSearcherName().GetStr(), long(GetMode()),
                                    GetHalfLaneWidthPixel(), int(m_numberOfLanes));
}

void LaneSearchInfo_QRV::SetParameter(const SV::String& text, bool common)
{
    using namespace ParameterText;
    const std::vector<std::string> t = Tokens(text);
    const SV::String id = GetSearcherName();
    // The id comes from the derived class, so the text of one QRV lane finder is foreign to the
    // other. On that path m_numberOfLanes keeps its value, as the base class has no access to it.
    if (!HasId(t, id.GetStr())) {
        LaneSearchInfo::SetParameter(text, common);
        return;
    }
    SetMode(ToLong(Token(t, 1)));
    SetHalfLaneWidthPixel(ToDouble(Token(t, 2)));
    // Clamped to 32 bits, then to 16: 70000 lanes become 32767 instead of wrapping to a negative
    // count.
    m_numberOfLanes = ToShort(ToLong(Token(t, 3)));
}

XERROR LaneSearchInfo_QRV::SearchSingleLane(const GrayScaleImage& image,
                                            const SV::T_RECTANGLE<int32_t>& rect,
                                            LaneList& lanes) const
{
    // The factory returns the general searcher type; the flags and the number of lanes need the
    // QRV type. A derived set that creates another kind ends in XERR_NOTPROCESSED.
    const auto searcher = std::dynamic_pointer_cast<LaneSearcher_QRV>(CreateLaneSearcher());
    if (!searcher) return XERR_NOTPROCESSED;
    // Only this new searcher is changed: its other flags stay, and the set keeps its own mode and
    // number of lanes for later searches.
    searcher->SetFlags(searcher->GetFlags() | LaneSearcher_QRV::NumberFixed);
    searcher->SetNumberOfLanes(1);
    return searcher->SearchLanes(image, rect, lanes);
}

// Both CreateLaneSearcher overrides call this on the new searcher before returning it, so
// SearchSingleLane and SearchLaneWidth get the flag too. Without the mode bit the searcher's flags
// stay as constructed.
void LaneSearchInfo_QRV::FixNumber(LaneSearcher_QRV& searcher) const
{
    // The plate panels' "fixed" number of lanes (mode bit 0x10000) is what
    // the searcher's NumberFixed means; without it the choice did nothing.
    if (HasMode(FIXED_NUMBER))
        searcher.SetFlags(searcher.GetFlags() | LaneSearcher_QRV::NumberFixed);
}

long LaneSearchInfo_QRV::SearchLaneWidth(const GrayScaleImage& image,
                                         const SV::T_RECTANGLE<int32_t>& rect) const
{
    const long half = GeometryRounding::TruncateTowardZero(GetHalfLaneWidthPixel());
    const auto searcher = std::dynamic_pointer_cast<LaneSearcher_QRV>(CreateLaneSearcher());
    if (!searcher) return half;
    // The set gets a plain pointer to the searcher. The searcher is declared first and therefore
    // destroyed last, an order to keep.
    const QuerProfileSet set(image, rect, searcher.get(), 1);
    if (set.Strips().empty()) return half;
    const int32_t W = set.Strips().front()->MeasureLaneWidth();
    // Only the first strip is measured, and -1 is its answer for no width. The halving drops the
    // remainder: a width of 9 gives 4.
    return W == -1 ? half : W / 2;
}

// ---------------------------------------------------- LaneSearchInfo_QRV1

LaneSearchInfo_QRV1::LaneSearchInfo_QRV1(double halfWidth, short numberOfLanes, long flags)
    : LaneSearchInfo_QRV(halfWidth, numberOfLanes, flags)
{
}

LaneSearchInfo_QRV1::~LaneSearchInfo_QRV1() = default;

SV::String LaneSearchInfo_QRV1::GetSearcherName() const
{
    return SV::String(kQrvLane1Id);
}

std::shared_ptr<LaneSearchInfo> LaneSearchInfo_QRV1::Clone() const
{
    return std::make_shared<LaneSearchInfo_QRV1>(*this);
}

std::shared_ptr<LaneSearcher> LaneSearchInfo_QRV1::CreateLaneSearcher() const
{
    auto searcher = std::make_shared<LaneSearcher_QRV1>(
        GetSearchRunDirection(), GetHalfLaneWidthPixel(), GetNumberOfLanes());
    FixNumber(*searcher);
    return searcher;
}

// ---------------------------------------------------- LaneSearchInfo_QRV2

const LaneSearchInfo_QRV2::Values& LaneSearchInfo_QRV2::DefaultValues()
{
    // One array shared by every set; Init copies it, so SetValue on a set leaves the defaults
    // alone.
    static const Values values = {1e-10, 0.8, 0.5, 3.0, 2.0, 2.0, 0.001, 1.0, 1.0};
    return values;
}

LaneSearchInfo_QRV2::LaneSearchInfo_QRV2()
{
    Init();
}

LaneSearchInfo_QRV2::LaneSearchInfo_QRV2(double halfWidth, short numberOfLanes, long flags)
    : LaneSearchInfo_QRV(halfWidth, numberOfLanes, flags)
{
    Init();
}

LaneSearchInfo_QRV2::~LaneSearchInfo_QRV2() = default;

// Needed in each constructor that does not copy: m_values has no initialiser, and its doubles
// would otherwise be indeterminate.
void LaneSearchInfo_QRV2::Init()
{
    m_values = DefaultValues();
}

SV::String LaneSearchInfo_QRV2::GetSearcherName() const
{
    return SV::String(kQrvLane2Id);
}

SV::String LaneSearchInfo_QRV2::GetParameter() const
{
    std::string text = LaneSearchInfo_QRV::GetParameter().StdString();
    // No blank goes before the tag, so the lane count and the tag share a token, as in "6LF0800".
    // ToLong stops at the L and still reads 6.
    text += kQrvValuesTag;
    // Six significant digits are kept: 0.12345678 is written as 0.123457 and reads back as that.
    for (double v : m_values)
        text += StringUtil::StringPrintf("%.6g ", v).StdString();
    return SV::String(std::string_view(text));
}

void LaneSearchInfo_QRV2::SetParameter(const SV::String& text, bool common)
{
    // The common part is read from the whole text first; the tuning values are then looked for
    // whether or not the id matched.
    LaneSearchInfo_QRV::SetParameter(text, common);
    const std::string& s = text.StdString();
    const size_t at = s.find(kQrvValuesTag);
    if (at == std::string::npos) return;
    // Tokens would turn a double blank into an empty token, which reads as 0 and shifts the later
    // values by one place.
    const SV::String rest = StringUtil::StringEraseDoubleSeparators(
        SV::String(std::string_view(s).substr(at + std::char_traits<char>::length(kQrvValuesTag))),
        ' ');
    const std::vector<std::string> t = ParameterText::Tokens(rest);
    // Once the tag is present all nine values are replaced: those missing at the end become 0, not
    // their defaults.
    for (size_t i = 0; i < m_values.size(); ++i)
        m_values[i] = ParameterText::ToDouble(ParameterText::Token(t, i));
}

std::shared_ptr<LaneSearchInfo> LaneSearchInfo_QRV2::Clone() const
{
    return std::make_shared<LaneSearchInfo_QRV2>(*this);
}

std::shared_ptr<LaneSearcher> LaneSearchInfo_QRV2::CreateLaneSearcher() const
{
    auto searcher = std::make_shared<LaneSearcher_QRV2>(
        GetSearchRunDirection(), GetHalfLaneWidthPixel(), GetNumberOfLanes(), m_values);
    FixNumber(*searcher);
    return searcher;
}
