// The run-length part of an evaluation: made and initialised from the
// document's settings, attached to the evaluation's lanes and image, stored,
// cleared (dropping an import), and the position read-out of its graph.
#include "modules/run-length/runlen_doc_data.h"

#include "base/persist/load_list.h"
#include "calcurves/calibration.h"
#include "data1d/document/lane_data.h"
#include "data1d/lane/lane.h"
#include "data1d/lane/lane_list.h"
#include "framework/data/parameter_config.h"
#include "framework/data/x_data.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/x_column.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/run-length/runlen_access.h"
#include "modules/run-length/runlen_import.h"
#include "modules/run-length/runlen_report_interface.h"
#include "platform/sv/output_device.h"

#include <cmath>
#include <cstdio>

namespace {

// Decimals that show a value of that size with the axis digits.
int PrecisionToKomma(double value, short digits)
{
    // A positive digits setting wins. Otherwise the decimals follow the size of the value: 250
    // gets 0, 25 gets 1 and 2.5 gets 2. Below 1 the logarithm decides: 0.025 has a floor of -2 and
    // gets 3 + 2 = 5, with 9 as the limit. Zero, negative values and NaN fail the test for greater
    // than 0 and get none.
    if (digits > 0) return digits;
    if (!(value > 0) || value >= 100) return 0;
    if (value >= 10) return 1;
    if (value >= 1) return 2;
    return std::min(9, 3 - int(std::floor(std::log10(value))));
}

} // namespace

// Both edges belong to the rectangle, so left 0 and right 99 give a width of 100. A reversed
// rectangle keeps its sign: left 99 and right 0 give -100. The smallest 32-bit number as right or
// bottom edge marks an empty rectangle, which has size 0 by 0. The differences are taken in 64
// bits, because edges far apart would overflow 32.
SV::T_SIZE<int32_t> RunlenRawSize(const SV::T_RECTANGLE<int32_t>& rect)
{
    constexpr int32_t EMPTY = int32_t(0x80000000u);
    if (rect.Right() == EMPTY || rect.Bottom() == EMPTY) return SV::T_SIZE<int32_t>(0, 0);
    const auto side = [](int64_t d) { return int32_t(d >= 0 ? d + 1 : d - 1); };
    return SV::T_SIZE<int32_t>(side(int64_t(rect.Right()) - rect.Left()),
                               side(int64_t(rect.Bottom()) - rect.Top()));
}

RunlenDocData::RunlenDocData(GraphTableDoc* document, short xid, XData* data)
    : GraphData(), TableData(), RunlenGraphData(), GraphTableDocData(document, xid, data)
{
    SetReportInterface(std::make_shared<RunlenReportInterface>(*this));
    m_fonts[0] = SV::Font(SV::FontFamily(5), SV::T_SIZE<short>(0, DEFAULT_FONT_HEIGHT));
    (void)m_fonts[0].ChangeTransparent(true);
    // Copied after the first font was made transparent, so both fonts start out alike.
    m_fonts[1] = m_fonts[0];
    SetGraphFlags(4);
}

RunlenDocData::~RunlenDocData() = default;

// Null when no report interface is set or it is of another type; UpdateReportColumns then leaves
// the columns as they are.
RunlenReportInterface* RunlenDocData::GetRunlenInterface() const
{
    return dynamic_cast<RunlenReportInterface*>(GetReportInterface());
}

// The graph part and the table part register their own fields first. The two fonts follow, each
// under its own tag, which is what tells them apart.
void RunlenDocData::Registrate(XLoadList* list, short access, void* user)
{
    RunlenGraphData::Registrate(list, access, user);
    GraphTableDocData::Registrate(list, access, user);
    list->Registrate(TAG_IMAGE_FONT, &m_fonts[0]);
    list->Registrate(TAG_LANE_FONT, &m_fonts[1]);
}

// With lanes attached, at least one calibrated band is needed. Without lanes the records alone
// decide.
bool RunlenDocData::HasData() const
{
    if (const LaneList* lanes = GetLaneList())
        return lanes->GetPeakCount(PEAK_FLAG_RCALIBRATED, true, true) > 0;
    return GetRecords().GetCount() > 0;
}

// The flags choose which steps run: the axes, the base class and the settings. The settings also
// need a document, because they are read from its keys.
void RunlenDocData::initData(GraphTableDoc* document, int flags)
{
    Calibration& cali = GetCali();
    StdParam std = cali.GetStdParam();
    if (flags & INIT_AXES) {
        SetXAxis(std.GetMethodName(), std.GetUnit(), 0, 1.0);
        SetYAxis(SV::String("Position"), SV::String("pixel"), 0, 1.0);
    }
    GraphTableDocData::initData(document, flags);
    if (!(flags & INIT_SETTINGS) || !document) return;
    // The equation and standard parameters are read into local copies, which take effect only when
    // they are set back below.
    EquationParam equation = cali.GetEquationParam();
    ParameterReadConfig reader(document, SV::String());
    equation.Accept(reader);
    std.Accept(reader);
    SetEquationParameter(equation);
    cali.SetStdParam(std);
    cali.SetForceZero(false);
    const auto flag = [&](const char* key, const char* fallback, uint32_t bit) {
        const short on = document->ReadKey(SV::String(key), short(std::atoi(fallback)));
        if (on != 0)
            cali.AddFlags(bit);
        else
            cali.ClearFlags(bit);
    };
    // The second argument is the default for a missing key, so the drawing on image and lanes
    // starts switched on and the grid switched off.
    flag("DrawOnImage", "1", RUNLEN_DRAW_ON_IMAGE);
    flag("DrawGrid", "0", RUNLEN_DRAW_GRID);
    flag("DrawOnLanes", "1", RUNLEN_DRAW_ON_LANES);
    // Mode 1 ignores a height of 0 or less, so such a setting leaves the present size in place.
    SetFontHeight(0, document->ReadKey(SV::String("ImageFontSize"), GetFontHeight(0)), 1);
    SetFontHeight(1, document->ReadKey(SV::String("LaneFontSize"), GetFontHeight(1)), 1);
    (void)ChangeApply(document->ReadKey(SV::String("Direction"), short(RLEN_VERTICAL)));
}

// Builds the part up in a fixed order: columns, lanes, image, rows, and last the standards of both
// directions.
void RunlenDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    // Mode 0 fills in only a height that is still 0, so a size already loaded is kept.
    SetFontHeight(0, DEFAULT_FONT_HEIGHT, 0);
    SetFontHeight(1, DEFAULT_FONT_HEIGHT, 0);
    InitReportColumns(short(access));
    if (ReportInterface* iface = GetReportInterface()) iface->SortColumnsByIndex(GetColumns());
    UpdateReportColumns(short(access));
    Unscale();
    // A merged import keeps the graph on the merged lanes.
    RunlenImportDocData* import = RunlenAccess::GetImportDocData(&data);
    if (import && GetCali().HasAllFlags(RunlenIds::CALI_IMPORTED) &&
        import->GetImport().StateGet() == RunlenImportData::STATE_MERGED)
        SetLanes(&import->GetImport().GetMergedLaneData(), 0);
    else
        SetLanes(RunlenAccess::GetLaneData(&data), 0);
    // This must follow the making of the columns, because the new pixel length is also written
    // into the position column.
    TakeImage(data);
    if (ReportInterface* iface = GetReportInterface()) (void)iface->InitRows(GetRowList());
    Resort();
    // The references are dropped first, or a second call would add the same standards again. Each
    // record's standards then go into the slot of its own direction.
    m_vertical.slot.ClearReference();
    m_horizontal.slot.ClearReference();
    for (const RecordPtr& r : GetRecords())
        if (r) (r->Is(RLEN_VERTICAL) ? m_vertical : m_horizontal).slot.AddReference(r->GetStd());
    RunlenData::SetStdInfoList(Dir(0).slot);
    (void)Renormalize(0, true);
}

// The grey image is used unless the evaluation's master is the multi image and that image exists.
// Without either image, or when the grey one has no raw data, the previous pixel length and size
// stay.
void RunlenDocData::TakeImage(const XData& data)
{
    const auto* grey = static_cast<GrayScaleImage*>(data.GetData(RunlenIds::GREY_IMAGE));
    const auto* multi = static_cast<MultiGrayScaleImage*>(data.GetData(RunlenIds::MULTI_IMAGE));
    if (grey && (data.GetMasterId() != RunlenIds::MULTI_IMAGE || !multi)) {
        if (const auto raw = grey->GetImageRawData()) {
            const ResUnit res = raw->GetResolution();
            SetPixelLength(XLength(res.GetUnit(), res.GetWidth(), res.GetHeight()));
            SetRawSize(RunlenRawSize(raw->GetDataRect()));
        }
    } else if (multi) {
        const MultiGrayScaleImage::CommonParameter& common = multi->GetCommonParameter();
        const ResUnit& res = common.GetDistanceUnit();
        SetPixelLength(XLength(res.GetUnit(), res.GetWidth(), res.GetHeight()));
        SetRawSize(RunlenRawSize(common.GetDataRect()));
    }
}

void RunlenDocData::ImportData(const XData& other)
{
    GraphTableDocData::ImportData(other);
    auto* source = dynamic_cast<RunlenDocData*>(other.GetDocData(XId()));
    // Pasting a part into itself is refused, as is a source without a run-length part. The base
    // class has done its import by then.
    if (!source || source == this) return;
    RunlenGraphData::Paste(*source);
    m_fonts[0] = source->m_fonts[0];
    m_fonts[1] = source->m_fonts[1];
}

// Clears the standards and the calibration first, then drops an import if the calibration came
// from one. The later steps run only with the imported flag set.
void RunlenDocData::ClearCalibration()
{
    if (LaneList* lanes = GetLaneList()) (void)lanes->ClearPeakFlags(PEAK_FLAG_RSTD, true, true);
    Dir(0).slot.Clear();
    CaliGraphData::ClearCalibration();
    Calibration& cali = GetCali();
    if (!cali.HasAllFlags(RunlenIds::CALI_IMPORTED)) return;
    XData* data = GetXData();
    RunlenImportDocData* import = RunlenAccess::GetImportDocData(data);
    // A busy import is left alone, and its flag stays set.
    if (!import || import->GetImport().StateGet() == RunlenImportData::STATE_BUSY) return;
    // The flag goes first, so that a message caused by this finds nothing left to clear. The
    // import part is told before it is deleted and must not be used afterwards.
    cali.ClearFlags(RunlenIds::CALI_IMPORTED);
    (void)import->ReceiveMessage(RunlenIds::EVENTS, RunlenIds::MSG_DROP_IMPORT, 0, data);
    data->DeleteData(RunlenIds::IMPORT);
}

// Pixels are treated as square by taking the mean of both sides: 0.1 by 0.3 becomes 0.2 by 0.2.
// The axis gets the inverse of the unit factor, so with a factor of 0.2 it is 5, and 50 pixels
// read as 50 / 5 = 10 in PipetteDraw. A factor of 0 or less gives 1, which avoids a division by
// zero.
void RunlenDocData::SetPixelLength(const XLength& length)
{
    const double mean = (length.GetWidth() + length.GetHeight()) * 0.5;
    m_pixelLength = XLength(length.GetUnit(), mean, mean);
    const SV::String unit = m_pixelLength.GetUnitString(false);
    const double f = XUnit::GetFactor(m_pixelLength.GetUnit(), mean);
    const short digits = short(XUnit::GetDecimalDigits(m_pixelLength.GetUnit(), mean));
    SetYUnit(unit, digits, f > 0 ? 1.0 / f : 1.0);
    UpdatePositionColumn(GetColumns());
}

void RunlenDocData::UpdatePositionColumn(ReportColumns& columns) const
{
    XColumn* column = columns.ColumnById(6);
    if (!column) return;
    const double f = XUnit::GetFactor(m_pixelLength.GetUnit(), m_pixelLength.GetWidth());
    // The column takes the factor itself, not the inverse that the axis gets.
    column->SetUnit(m_pixelLength.GetUnitString(false), f);
    // Bands a few pixels apart read apart in any unit (0.1 inch is 25
    // pixels at 250 dpi).
    const int digits = XUnit::PixelDecimals(f);
    // The precision is only ever raised here, so a finer setting is kept.
    if (column->GetPrecision() < digits) column->ChangePrecision(digits);
}

// A record is selected only when its lane is selected and the record belongs to the applied
// direction. Lanes without a record are skipped.
void RunlenDocData::SyncLaneSelection(const LaneData& lanes)
{
    for (const LaneList::LanePtr& lane : lanes.GetLanes()) {
        if (!lane) continue;
        const RecordPtr r = GetRLaneById(lane->GetId());
        if (r) r->SetSelected(DoApply(r, 0) && lane->IsSelected(-1));
    }
}

void RunlenDocData::InitReportColumns(short)
{
    if (ReportInterface* iface = GetReportInterface()) iface->InitColumns(GetColumns());
}

void RunlenDocData::UpdateReportColumns(short)
{
    if (RunlenReportInterface* iface = GetRunlenInterface()) iface->UpdateColumns(GetColumns());
}

short RunlenDocData::GetFontHeight(int index) const
{
    return m_fonts[index ? 1 : 0].GetSize().Height();
}

// Mode 0 sets the height only if none is set yet, mode 1 only if the new one is positive, and any
// other mode in every case. The width is kept. Any index other than 0 means the font of the lanes.
void RunlenDocData::SetFontHeight(int index, short height, int mode)
{
    SV::Font& font = m_fonts[index ? 1 : 0];
    const SV::T_SIZE<short> size = font.GetSize();
    const bool set = mode == 0 ? size.Height() == 0 : mode == 1 ? height > 0 : true;
    if (set) (void)font.ChangeSize(SV::T_SIZE<short>(size.Width(), height));
}

SV::String RunlenDocData::PipetteDraw(SV::OutputDevice* device, const SV::T_POINT<short>& point,
                                      long code)
{
    // The map under the pointer is the record's; an index the graph does not
    // hold (or a record with too few standards) reads nothing.
    const int i = int((code >> 16) & 0xFFFF);
    // The index is in the upper half of the low 32 bits of the code: 0x30007 gives 3. It is tested
    // against both the maps and the records before either is accessed.
    if (!device || i < 0 || i >= GetCoordCount() || i >= GetRecords().GetCount() ||
        !EnoughStds(i, GetApply()))
        return SV::String();
    const XMap& map = GetMap(i);
    const double x = map.ToDataX(point.X());
    const RecordPtr r = GetRLaneByRIndex(i);
    double y = 0.0;
    // The calibration turns the x under the pointer into a position. If it fails, the method
    // returns before any line is drawn.
    if (!r || GetCali().Calculate(r->GetStd(), x, y) != 0) return SV::String();
    const SV::T_RECTANGLE<short> view = map.ViewRect();
    device->DrawLine(SV::T_POINT<short>(point.X(), view.Top()),
                     SV::T_POINT<short>(point.X(), view.Bottom()));
    const short vy = short(map.ToViewY(y, 0));
    device->DrawLine(SV::T_POINT<short>(view.Left(), vy), SV::T_POINT<short>(view.Right(), vy));
    // The values are divided by these factors, so a factor of 0 is replaced by 1.
    const double xf = GetXUnitFactor() != 0 ? GetXUnitFactor() : 1.0;
    const double yf = GetYUnitFactor() != 0 ? GetYUnitFactor() : 1.0;
    char text[160];
    // The output is cut off at the size of the buffer, so a long unit name shortens the text and
    // does not write past the end.
    std::snprintf(text, sizeof text, "%.*lf %s   %.*lf %s",
                  PrecisionToKomma(std::fabs(x / xf), GetXDigits()), x / xf, GetXUnit().GetStr(),
                  PrecisionToKomma(std::fabs(y / yf), GetYDigits()), y / yf, GetYUnit().GetStr());
    return SV::String(text);
}
