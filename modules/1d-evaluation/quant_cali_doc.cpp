// The quantity calibration document and its part of an evaluation.
#include "modules/1d-evaluation/quant_cali_doc.h"

#include "calcurves/calibration.h"
#include "data1d/kvd1_510.h"
#include "data1d/lane/lane_list.h"
#include "data1d/peak/peak.h"
#include "data1d/profile/img_profile.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "modules/1d-evaluation/image_parts.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "modules/1d-evaluation/quant_cali_window.h"
#include "modules/1d-evaluation/quant_std_commands.h"
#include "platform/sv/application.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/menu.h"

#include <vector>

namespace {

// Keeps the calibration curves of an evaluation in step with its bands. Messages about images,
// lanes, bands or the calibration reach ReceiveMessage, which starts CollectStds or RecalculateAll
// where values have to follow. CollectStds gathers the bands marked as standards, channel by
// channel, and hands them to the curve; CalibrateChannel then writes the resulting quantities or
// concentrations back into the same lane list. That list lives in the profile data and is only
// pointed to, so InitData has to attach it before anything can be calculated. Menu and edit
// actions work on the active evaluation.
constexpr uint32_t QdkFlagSecondAppMenu = 0x40000;
constexpr uint32_t QdkCaliNoChannel = 0xF0;

// The busy pointer for the lifetime of the object.
struct QdBusyPointer
{
    QdBusyPointer() { SV::Application::Wait(true); }
    ~QdBusyPointer() { SV::Application::Wait(false); }
    // Not copyable, because the destructor of a copy would end the waiting state a second time.
    QdBusyPointer(const QdBusyPointer&) = delete;
    QdBusyPointer& operator=(const QdBusyPointer&) = delete;
};

LaneDocData* QdProfileData(const XData* data)
{
    return data ? static_cast<LaneDocData*>(data->GetData(D1XID_PROFILE)) : nullptr;
}

// The activity unit and the pixel-size record of the evaluation's image:
// the grey image's raw data, else the multi-channel image's common
// parameters; false without either.
bool QdImageUnits(const XData* data, SV::String& activity, ResUnit& resolution)
{
    // A grey image without raw data does not end the search; the multi-channel image is tried
    // next. When false is returned, both outputs keep what the caller put in.
    if (GrayScaleImage* grey = d1image::GreyImage(data))
        if (const std::shared_ptr<GrayScaleImageRawData> raw = grey->GetImageRawData()) {
            activity = raw->GetActivityUnit();
            resolution = raw->GetResolution();
            return true;
        }
    if (MultiGrayScaleImage* multi = d1image::MultiImage(data)) {
        const MultiGrayScaleImage::CommonParameter& common = multi->GetCommonParameter();
        activity = common.GetActivityUnit();
        resolution = common.GetDistanceUnit();
        return true;
    }
    return false;
}

// Every band of the channel's profiles (-1: of all) loses its calibrated
// quantity (value, marks and flag), and with standards its standard too,
// so that a band without a calibration stores no trace of an earlier one;
// the other channels keep theirs.
void QdClearQuantities(LaneList& lanes, bool standards, int channel)
{
    for (const LaneList::LanePtr& lane : lanes) {
        if (!lane) continue;
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            if (channel >= 0 && c != channel) continue;
            const std::shared_ptr<ImgProfile>& profile = lane->GetImgProfile(c);
            if (!profile) continue;
            PeakList& bands = profile->PeakListRef();
            for (PeakIndex b = 0; b < PeakIndex(bands.size()); ++b) {
                const Peak& peak = bands.GetPeakAt(b);
                // Skips bands that have nothing to clear. A band with no flags and a quantity of
                // 0.0 that is a standard is skipped when standards is false, but goes on to lose
                // its standard when it is true.
                if (!peak.HasSomeFlags(PEAK_FLAG_QCALIBRATED | PEAK_FLAG_QMARKED |
                                       PEAK_FLAG_QINVALID) &&
                    peak.GetData()->quantity == 0.0 && !(standards && peak.IsQStd()))
                    continue;
                Peak& band = bands.GetPeakAt(b);
                band.ClearQuantity();
                band.ClearFlags(PEAK_FLAG_QMARKED | PEAK_FLAG_QINVALID);
                if (standards) band.ClearQStd();
            }
            // The total, sum and remainder rows keep quantities of their own.
            for (PeakIndex pseudo : {PeakIndex(-1), PeakIndex(-2), PeakIndex(-3)})
                if (Peak* row = profile->PeakAt(pseudo)) {
                    // These rows are cleared without a test and never lose a standard, whatever
                    // the caller asked for.
                    row->ClearQuantity();
                    row->ClearFlags(PEAK_FLAG_QMARKED | PEAK_FLAG_QINVALID);
                }
        }
    }
}

} // namespace

// ------------------------------------------------------------- D1CaliDocData

D1CaliDocData::D1CaliDocData(CaliDoc* doc, short id, XData* data, int channels, bool withReport)
    : GraphData(), TableData(), CaliDocData(doc, id, data, channels < 1 ? 1 : channels)
{
    // The interface is built on this object. Without it GetD1Interface returns null and DrawStd
    // falls back to the base drawing.
    if (withReport) SetReportInterface(std::make_shared<D1CalibrationReportInterface>(*this));
}

D1CaliDocData::~D1CaliDocData() = default;

D1CalibrationReportInterface* D1CaliDocData::GetD1Interface() const
{
    return dynamic_cast<D1CalibrationReportInterface*>(GetReportInterface());
}

// Channel 0 decides for all channels. Without a calibration there the answer is false, so the data
// is treated as quantities.
bool D1CaliDocData::IsConcentration() const
{
    const auto first = GetCalibration(0);
    return first && first->GetStdParam().GetMethodName() == SV::String("Concentration");
}

// Reads channel 0 only and speaks for the whole data, while CollectStds tests the same flag
// separately for each channel.
bool D1CaliDocData::IsTableMode() const
{
    const auto first = GetCalibration(0);
    return first && first->HasAllFlags(CALI_FLAG_IMPORTED);
}

void D1CaliDocData::SetPixelLength(const ResUnit& resolution)
{
    // A pixel that is not square is reduced to one mean length: 0.1 by 0.2 becomes 0.15 in both
    // directions. PixelFactor can therefore read the width alone.
    const double mean = (resolution.GetWidth() + resolution.GetHeight()) * 0.5;
    m_pixelLength = XLength(resolution.GetUnit(), mean, mean);
}

double D1CaliDocData::PixelFactor() const
{
    return XUnit::GetFactor(m_pixelLength.GetUnit(), m_pixelLength.GetWidth());
}

void D1CaliDocData::ClearCalibration()
{
    // The bands are cleared first, in all channels and including their standards, so that a later
    // CollectStds does not find the old ones again.
    if (m_lanes) QdClearQuantities(*m_lanes, true, -1);
    CaliGraphData::ClearCalibration();
}

void D1CaliDocData::DrawStd(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen,
                            int parts)
{
    if (D1CalibrationReportInterface* iface = GetD1Interface())
        iface->DrawStd(device, map, pen, parts);
    else
        CaliDocData::DrawStd(device, map, pen, parts);
}

void D1CaliDocData::initData(GraphTableDoc* doc, int flags)
{
    // Only the bit 0x1000 sets these starting titles. NewDocData passes 0x110D, which contains it;
    // InitData passes 4, which does not, so this block leaves the titles from SetUnits alone.
    if (flags & 0x1000) {
        SetXAxis(SV::String("Quantity"), SV::String(), 0, 1.0);
        SetYAxis(SV::String("Integral-Bkg"), SV::String(), 0, 1.0);
    }
    CaliDocData::initData(doc, flags);
}

void D1CaliDocData::SetUnits(const SV::String& activityUnit, const ResUnit& resolution)
{
    // Comes first because the unit text of the concentration axis below is taken from the stored
    // pixel length.
    SetPixelLength(resolution);
    const auto first = GetCalibration(0);
    const bool noBkg = first && first->HasAllFlags(CALI_FLAG_BKG_NOT_DETERMINED);
    if (IsConcentration()) {
        // The current unit, digits and factor are handed back unchanged, so this call replaces the
        // title only; the unit follows in a call of its own.
        SetYAxis(SV::String(noBkg ? "Intensity/Area" : "Intensity/Area-Bkg"), GetYUnit(),
                 GetYDigits(), GetYUnitFactor());
        SetYUnit(activityUnit + "/" + XUnit::GetUnitString(m_pixelLength.GetUnit(), false), 0, 1.0);
        SetXAxis(SV::String("Concentration"), GetXUnit(), GetXDigits(), GetXUnitFactor());
    } else {
        SetYAxis(SV::String(noBkg ? "Integral" : "Integral-Bkg"), GetYUnit(), GetYDigits(),
                 GetYUnitFactor());
        SetYUnit(activityUnit, 0, 1.0);
        SetXAxis(SV::String("Quantity"), GetXUnit(), GetXDigits(), GetXUnitFactor());
    }
    InitReportHeader();
}

// Applies the channel's curve to its bands: the measured values are read into a buffer, Calibrate
// works on that buffer, and the results are written back to the lane list. It does not gather
// standards, so CollectStds has to hand over changed ones first. Without a curve or a lane list
// nothing happens.
void D1CaliDocData::CalibrateChannel(int channel)
{
    const auto c = GetCalibration(channel);
    if (!c || !m_lanes) return;
    (void)c->InitEquation();
    const bool concentration = IsConcentration();
    // This count sizes the buffer that the lane list fills through a bare pointer, so the counting
    // and the filling call must agree in kind and channel.
    const long n =
        concentration ? m_lanes->GetDensityCount(channel) : m_lanes->GetIntensityCount(channel);
    if (n > 0 && c->EnoughStds()) {
        std::vector<CaliValueInfo> values(static_cast<size_t>(n));
        if (concentration) {
            (void)m_lanes->GetDensities(values.data(), channel);
            // CollectStds divides the signals of the standards by the same factor. Both have to be
            // scaled alike or the curve would not fit the bands: with a factor of 0.5, a measured
            // 12 becomes 24 on both sides.
            const double factor = PixelFactor();
            for (CaliValueInfo& v : values)
                v.measured /= factor;
        } else {
            (void)m_lanes->GetIntensities(values.data(), channel);
        }
        // A result other than 0 is a failure. The bands then lose their quantities but keep their
        // standards, so a later run can try again.
        if (c->Calibrate(values) != 0)
            QdClearQuantities(*m_lanes, false, channel);
        else if (concentration)
            (void)m_lanes->SetConcentrations(values.data(), channel);
        else
            (void)m_lanes->SetQuantities(values.data(), channel);
    } else {
        // With no bands or too few standards the values of an earlier curve must not remain, so
        // they are removed here as well.
        QdClearQuantities(*m_lanes, false, channel);
        c->ClearFlags(QdkCaliNoChannel);
    }
    const char* plain = concentration ? "Intensity/Area" : "Integral";
    const char* withBkg = concentration ? "(Intensity-Bkg)/Area" : "Integral-Bkg";
    // Every profile of every lane counts (a lane has one per channel).
    const long b = m_lanes->BaseCount(true);
    // With four profiles, a count of 0 sets "not determined", 2 sets "not completed" and 4 clears
    // both flags. The two flags are never left set together.
    if (b < 1) {
        SetYAxis(SV::String(plain), GetYUnit(), GetYDigits(), GetYUnitFactor());
        c->AddFlags(CALI_FLAG_BKG_NOT_DETERMINED);
        c->ClearFlags(CALI_FLAG_BKG_NOT_COMPLETED);
    } else {
        SetYAxis(SV::String(withBkg), GetYUnit(), GetYDigits(), GetYUnitFactor());
        c->ClearFlags(CALI_FLAG_BKG_NOT_DETERMINED);
        if (b == m_lanes->GetProfilesCount())
            c->ClearFlags(CALI_FLAG_BKG_NOT_COMPLETED);
        else
            c->AddFlags(CALI_FLAG_BKG_NOT_COMPLETED);
    }
    c->Select(true);
    // The rows are set up anew before they are sorted, and the header follows last, when flags and
    // axis titles are settled.
    if (ReportInterface* iface = GetReportInterface()) (void)iface->InitRows(GetRowList());
    Resort();
    InitReportHeader();
}

// Returns the result for the last channel handled, not a summary of all: each pass overwrites r.
// Without a lane list, or when the first channel has no calibration, it is 1.
int D1CaliDocData::CollectStds()
{
    if (!m_lanes) return 1;
    const int channels = m_lanes->GetChannelCount();
    int r = 1;
    for (int i = 0; i < channels; ++i) {
        QdBusyPointer busy;
        const auto c = GetCalibration(i);
        // Ends the whole loop, so channels after the first one without a calibration are not
        // handled.
        if (!c) break;
        const long n = m_lanes->GetChannelPeakCount(i, PEAK_FLAG_QSTD, true, true);
        // A calibration of the standard table stays until bands carry
        // standards of their own: band changes do not empty it.
        if (n == 0 && c->HasAllFlags(CALI_FLAG_IMPORTED)) {
            r = 1;
            CalibrateChannel(i);
            continue;
        }
        // The library's arrays hold one entry per band of the channel.
        const long room = m_lanes->GetChannelPeakCount(i, 0, true, true) + 1;
        std::vector<double> standards(static_cast<size_t>(room)),
            signals(static_cast<size_t>(room));
        std::vector<long> ids(static_cast<size_t>(room));
        long got = 0;
        if (n > 0) {
            got = IsConcentration()
                      ? m_lanes->GetCStds(standards.data(), signals.data(), ids.data(), i)
                      : m_lanes->GetQStds(standards.data(), signals.data(), ids.data(), i);
            // Both limits protect the resizing below: a negative count would turn into a huge
            // size, and one above the room would add entries that were never filled.
            if (got < 0) got = 0;
            if (got > room) got = room;
            if (IsConcentration()) {
                const double factor = PixelFactor();
                for (long k = 0; k < got; ++k)
                    signals[size_t(k)] /= factor;
            }
        }
        standards.resize(size_t(got));
        signals.resize(size_t(got));
        ids.resize(size_t(got));
        // Also called with empty arrays when no band is a standard any more, so that the curve
        // gives up its former standards.
        r = ChangeStdsAndIds(i, standards, signals, ids);
        // Any result but 1 ends the imported state of this channel; from then on its standards
        // come from the bands.
        if (r != 1) c->ClearFlags(CALI_FLAG_IMPORTED);
        // Also with the same standards: bands that changed otherwise need
        // their values from the curve again.
        CalibrateChannel(i);
    }
    return r;
}

// In table mode the standards stay as they are and only the band values are computed again.
// Otherwise the standards are gathered first, and CollectStds itself calibrates each channel.
void D1CaliDocData::RecalculateAll()
{
    if (!m_lanes) return;
    if (!IsTableMode())
        (void)CollectStds();
    else
        for (int i = 0; i < GetCount(); ++i)
            CalibrateChannel(i);
    // In ReceiveMessage, 100 from this document only marks the data as changed and redraws, so the
    // announcement does not start another calculation.
    Announce(100);
}

void D1CaliDocData::Announce(int message)
{
    if (XApp* app = XApp::Get()) (void)app->MsgToAll(XID, message, 0, GetXData());
}

// ------------------------------------------------------------------ D1CaliDoc

D1CaliDoc::D1CaliDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : CaliDoc(library, moduleFile, name, 1)
{
    SetFlags(QdkFlagSecondAppMenu, false);
}

D1CaliDoc::~D1CaliDoc() = default;

D1CaliDocData* D1CaliDoc::GetD1CaliDocData(const XData* data)
{
    return data ? dynamic_cast<D1CaliDocData*>(data->GetDocData(XID)) : nullptr;
}

XData* D1CaliDoc::CurrentEvaluation() const
{
    if (CaliDocData* d = GetActiveData()) return d->GetXData();
    return GetXData();
}

XDocData* D1CaliDoc::NewDocData(short id, XData* data)
{
    if (!data) return nullptr;
    auto* d = new D1CaliDocData(this, id, data, int(data->GetChannelCount()), true);
    // The new data is initialised but not attached to the evaluation here, whereas InitData adds
    // the object it creates itself.
    d->initData(this, 0x110D);
    return d;
}

void D1CaliDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    // The data has to exist before the base initialises the evaluation, and the lane list and
    // units are attached only afterwards.
    D1CaliDocData* d = GetD1CaliDocData(&data);
    if (!d) {
        d = new D1CaliDocData(this, XId(), &data, int(data.GetChannelCount()), true);
        data.AddDocData(d, false);
    }
    CaliDoc::InitData(data, access);
    LaneDocData* lanes = QdProfileData(&data);
    if (lanes) {
        d->SetLaneList(&lanes->GetLanes());
        // Set even when the evaluation has no image. With an image, SetUnits replaces it, still
        // using the activity unit of the lanes; only the resolution is taken from the image.
        d->SetYUnit(lanes->GetActivityUnit(), 0, 1.0);
        SV::String activity;
        ResUnit resolution;
        if (QdImageUnits(&data, activity, resolution))
            d->SetUnits(lanes->GetActivityUnit(), resolution);
    }
    if (ReportInterface* iface = d->GetReportInterface()) iface->InitColumns(d->GetColumns());
    if (access == INITDATA_NEW) d->initData(this, 4);
}

XDocWin* D1CaliDoc::NewWindow(XData& data)
{
    if (!GetD1CaliDocData(&data)) return nullptr;
    return new D1CaliDocWin(this, data, SV::String());
}

bool D1CaliDoc::InitBackMenu(unsigned short id, SV::Menu* menu)
{
    (void)GraphTableDoc::InitBackMenu(id, menu);
    // Takes over the menu's selection after the base call. MenuCommand must therefore pass on the
    // items it does not handle, or the table's own entries would do nothing.
    if (id == MENU_TABLE && menu) menu->ChangeSelectHdl(LINK(this, D1CaliDoc, MenuCommand));
    return true;
}

// Having nothing to delete from counts as done and gives 1; only a command that fails gives 0.
int32_t D1CaliDoc::DeleteStds(XData* data)
{
    if (!data) return 1;
    if (!QdProfileData(data)) return 1;
    DeleteStdCommand command(*data, GetD1CaliDocData(data));
    return command.Do() ? 1 : 0;
}

int32_t D1CaliDoc::MenuCommand(SV::Menu* menu)
{
    if (!menu) return 0;
    if (menu->GetCurItemId() == ITEM_DELETE_STDS) return DeleteStds(CurrentEvaluation());
    // The table's own items ("Select Columns...").
    if (XData* data = CurrentEvaluation())
        if (D1CaliDocData* d = GetD1CaliDocData(data)) return d->BackTableSelectHdl(menu);
    return 0;
}

XParam D1CaliDoc::ReceiveCommand(int cmd, XParam param, XData* data)
{
    // An evaluation given by the sender takes precedence over the active one.
    if (cmd == CMD_DELETE_STDS) return DeleteStds(data ? data : CurrentEvaluation());
    if (cmd == CMD_PROMPT_STDS) {
        XData* evaluation = data ? data : CurrentEvaluation();
        if (!evaluation) return 0;
        ReportTablePromptStdCommand command(*evaluation);
        return command.Do() ? 1 : 0;
    }
    return CaliDoc::ReceiveCommand(cmd, param, data);
}

int32_t D1CaliDoc::EditActivate(SV::Menu* menu)
{
    (void)CaliDoc::EditActivate(menu);
    D1CaliDocData* d = GetActiveData() ? dynamic_cast<D1CaliDocData*>(GetActiveData()) : nullptr;
    if (!menu || !d) return 1;
    // The format id is tested first, so a format of 0 is never looked up in the clipboard.
    const bool paste = GetCalibrationFormat() && SV::Clipboard::HasFormat(GetCalibrationFormat());
    LaneList* lanes = d->GetLaneList();
    // In table mode, or without lanes, the items follow the rows of the table; otherwise they
    // follow the standards among the bands.
    if (d->IsTableMode() || !lanes) {
        const int32_t rows = d->GetRowCount(), selected = d->GetRowSelCount();
        menu->EnableItem(ITEM_COPY_CONTENT, rows > 0);
        menu->EnableItem(ITEM_PASTE, paste);
        menu->EnableItem(ITEM_DELETE, selected > 0);
        menu->EnableItem(ITEM_COPY, rows > 0);
        menu->EnableItem(ITEM_SELECT_7, selected < rows);
        menu->EnableItem(ITEM_SELECT_8, selected > 0);
        return 1;
    }
    const long stds = lanes->GetPeakCount(PEAK_FLAG_QSTD, true, true);
    const long selectedStds = lanes->GetPeakCount(PEAK_FLAG_QSTD | PEAK_FLAG_SELECTED, true, true);
    const long shownSelected = lanes->GetPeakCount(PEAK_FLAG_QSTD, false, false);
    menu->EnableItem(ITEM_COPY_CONTENT, stds > 0);
    menu->EnableItem(ITEM_PASTE, paste);
    menu->EnableItem(ITEM_DELETE, shownSelected > 0);
    menu->EnableItem(ITEM_COPY, stds > 0);
    // Offered while some standard is still unselected: with five standards, two selected enable it
    // and five selected disable it.
    menu->EnableItem(ITEM_SELECT_7, selectedStds < stds);
    menu->EnableItem(ITEM_SELECT_8, shownSelected > 0);
    return 1;
}

int32_t D1CaliDoc::EditSelect(XEdit* edit)
{
    D1CaliDocData* d = GetActiveData() ? dynamic_cast<D1CaliDocData*>(GetActiveData()) : nullptr;
    if (!d || d->IsTableMode() || !d->GetLaneList()) return CaliDoc::EditSelect(edit);
    XApp* app = XApp::Get();
    XData* data = d->GetXData();
    // The profile document gets this message with 1 before the selection changes and with 2 or 3
    // after it, so the two sends must stay around the changes.
    if (app) (void)app->MsgToXId(D1XID_PROFILE, D1XID_PROFILE, D1MSG_LANE_SELECT, 1, data);
    LaneList* lanes = d->GetLaneList();
    (void)lanes->PeakUnselectAll(0, false);
    // Everything was unselected just before, so only standards end up selected. The sign of the
    // result picks the broadcast: above 0 for bands, below 0 for lanes, and none for 0.
    const int r = lanes->PeakSelectAll(PEAK_FLAG_QSTD, true);
    if (app && r > 0) (void)app->MsgToAll(D1XID_PROFILE, D1MSG_BAND_SELECTION, 1, data);
    if (app && r < 0) (void)app->MsgToAll(D1XID_PROFILE, D1MSG_LANE_SELECTION, 1, data);
    if (app)
        (void)app->MsgToXId(D1XID_PROFILE, D1XID_PROFILE, D1MSG_LANE_SELECT, r < 0 ? 2 : 3, data);
    return 1;
}

int32_t D1CaliDoc::EditUnselect(XEdit* edit)
{
    D1CaliDocData* d = GetActiveData() ? dynamic_cast<D1CaliDocData*>(GetActiveData()) : nullptr;
    if (!d || d->IsTableMode() || !d->GetLaneList()) return CaliDoc::EditUnselect(edit);
    // The selection is announced only when the call reports a result other than 0.
    if (d->GetLaneList()->PeakUnselectAll(PEAK_FLAG_QSTD, true) != 0)
        if (XApp* app = XApp::Get())
            (void)app->MsgToAll(D1XID_PROFILE, D1MSG_BAND_SELECTION, 1, d->GetXData());
    return 1;
}

int32_t D1CaliDoc::EditDelete(XEdit*)
{
    return DeleteStds(CurrentEvaluation());
}

// Returns 1 for a message it handles and 0 otherwise. The evaluation may have no calibration data,
// so d can be null in every branch.
XParam D1CaliDoc::ReceiveMessage(short from, int msg, XParam param, XData* data)
{
    D1CaliDocData* d = GetD1CaliDocData(data);
    auto announce = [&](int message) {
        if (XApp* app = XApp::Get()) (void)app->MsgToAll(XID, message, 0, data);
    };
    auto redraw = [&]() {
        if (data) data->InvalidateWindow(XID);
    };
    auto unitsFromImage = [&]() {
        SV::String activity;
        ResUnit resolution;
        if (d && QdImageUnits(data, activity, resolution)) d->SetUnits(activity, resolution);
    };
    const bool profileSender = from == D1XID_PROFILE || from == D1XID_RUNLENGTH;

    if (from == 0 && msg == 1003) {
        redraw();
        return 0;
    }
    if ((from == D1XID_IMAGE || from == D1XID_MULTI_IMAGE) && msg == 2) {
        if (d) {
            SV::String activity;
            ResUnit resolution;
            if (QdImageUnits(data, activity, resolution)) d->SetPixelLength(resolution);
            // Only concentrations are divided by the pixel size, so quantities need no new
            // calculation when the image changes.
            if (d->IsConcentration()) d->RecalculateAll();
        }
        return 1;
    }
    if (profileSender) {
        switch (msg) {
        case D1MSG_LANES_ADDED:
        case 1003:
            if (d && d->GetLaneList()) {
                (void)d->CollectStds();
                announce(100);
            }
            return 1;
        case D1MSG_LANES_REMOVED:
        case D1MSG_BANDS_REMOVED:
            if (d && d->GetLaneList()) {
                (void)d->CollectStds();
                // If a standard was among the removed bands, 101 goes out, which makes the
                // receiver recalculate and the control refresh its panels; otherwise 100 is
                // enough.
                announce((param & D1REMOVED_QSTD) ? 101 : 100);
            }
            return 1;
        case D1MSG_LANES_CHANGED:
            // Three cases: 2 is ignored, 1 redraws only, and any other value recalculates.
            if (param == 2) return 1;
            if (param == 1)
                redraw();
            else if (d)
                d->RecalculateAll();
            return 1;
        case D1MSG_BANDS_CHANGED:
            if (param == 1) {
                redraw();
                return 1;
            }
            // The units come before the recalculation, because concentrations are divided by the
            // pixel length that is set here.
            unitsFromImage();
            if (d) d->RecalculateAll();
            return 1;
        case D1MSG_LANE_SELECTION:
        case D1MSG_BAND_SELECTION:
            // A changed selection leaves the curve and the band values alone; only the report
            // follows it.
            if (d)
                if (D1CalibrationReportInterface* iface = d->GetD1Interface())
                    iface->SyncSelection();
            return 1;
        case D1MSG_BKG_MODE:
        case D1MSG_BASELINE:
            if (d) d->RecalculateAll();
            return 1;
        case 1019:
            unitsFromImage();
            if (d) d->RecalculateAll();
            return 1;
        default:
            return 0;
        }
    }
    if (from == XID) {
        XParam result = 0;
        switch (msg) {
        case 1:
            redraw();
            result = 1;
            break;
        // Nothing is calculated here, which keeps the 100 sent by RecalculateAll from running in a
        // circle.
        case 2:
        case 100:
            if (d) d->SetDirty();
            redraw();
            result = 1;
            break;
        case 101:
            if (d) {
                // A parameter other than 0 leaves table mode. The flag must be cleared before
                // RecalculateAll, which then gathers the standards from the bands. The pointer to
                // channel 0 is not null, as IsTableMode has just read its flag.
                if (param != 0 && d->IsTableMode()) {
                    d->GetCalibration(0)->ClearFlags(CALI_FLAG_IMPORTED);
                    if (ReportInterface* iface = d->GetReportInterface())
                        iface->InitColumns(d->GetColumns());
                }
                d->RecalculateAll();
            }
            result = 1;
            break;
        case 104:
            if (d) d->RecalculateAll();
            result = 1;
            break;
        // Takes new units and redraws, but leaves the calculated values as they are.
        case 105:
            if (d) d->SetDirty();
            unitsFromImage();
            redraw();
            result = 1;
            break;
        default:
            break;
        }
        // The table and graph of the calibration follow its own messages.
        if (msg == 101 || msg == 104 || msg == 105)
            (void)CaliDoc::ReceiveMessage(from, msg, param, data);
        return result;
    }
    return 0;
}
