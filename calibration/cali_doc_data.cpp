// The calibration document's part of an evaluation.
#include "calibration/cali_doc_data.h"

#include "base/audit_trail_info.h"
#include "base/c_number.h"
#include "base/geometry/x_map.h"
#include "base/geometry/xy_array.h"
#include "base/persist/load_list.h"
#include "base/persist/property_list.h"
#include "base/string_util.h"
#include "calibration/calibration_report_interface.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/parameter_config.h"
#include "graphtable/documents/table_print.h"
#include "gui/draw_helpers.h"
#include "gui/x_pen.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/output_device.h"
#include "platform/sv/region.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Keeps the calibrations of one evaluation in step with its table, graph, stored settings and
// printout, and decides whether a change to them may go ahead. QueryChange changes nothing itself:
// false lets the change proceed, true stops it, and PasteData, DeleteStd and ChangeStdsAndIds then
// work without asking again. The report interface set in the constructor links the table to the
// calibrations, since a row's data number leads back to a calibration and a point in it. InitData
// fixes the number of calibrations before it builds rows and axes from them. Questions, log bound
// and pipette look at the first calibration alone.
SV::Window* AppWindow()
{
    XApp* app = XApp::Get();
    return app ? app->GetAppWin() : nullptr;
}

SV::Color PenColor(XPEN kind, SV::ColorName fallback)
{
    // The pen table can be read only once XPen is initialised; until then the caller's fallback
    // colour is used.
    return XPen::IsInitialised() ? XPen::GetColor(kind) : SV::Color(fallback);
}

} // namespace

CaliDocData::CaliDocData(GraphTableDoc* doc, short xid, XData* data, int count)
    : GraphData(), TableData(), CaliGraphData(count), GraphTableDocData(doc, xid, data)
{
    // The interface works on this object, so the two belong together. The log bound starts with
    // the axes' own value, which GetLogBound returns until the first calibration has standards.
    SetReportInterface(std::make_shared<CalibrationReportInterface>(*this));
    m_logBound = CoordinateAxes::GetLogBound();
}

CaliDocData::~CaliDocData() = default;

CalibrationReportInterface* CaliDocData::GetCalibrationInterface() const
{
    // Gives null when there is no report interface or it is of another kind, so callers test the
    // result before use.
    return dynamic_cast<CalibrationReportInterface*>(GetReportInterface());
}

// --- Changes ---------------------------------------------------------------

bool CaliDocData::QueryChange(unsigned short code, const SV::String& text, long param)
{
    const auto first = GetCalibration(0);
    // Without a first calibration there is nothing to compare or describe, and the change is
    // stopped.
    if (!first) return true;
    XData* evaluation = GetXData();
    const bool glp = evaluation && evaluation->IsGlp();
    const SV::String name = GetExtension() ? GetExtension()->GetName() : SV::String();
    SV::String change = name;
    SV::String question;
    const bool hasStds = first->GetStdCount() > 0;
    // The low word must be set and the high word zero: 1 counts as a switch by the user, 0x10001
    // does not. For the standard value codes the low word is instead the index of the standard.
    const bool userSwitch = (param & 0xFFFF) != 0 && ((param >> 16) & 0xFFFF) == 0;
    const StdParam& std = first->GetStdParam();
    const SV::String unit = std.GetUnit();
    // A standard value's text may carry a new unit after a line break
    // ("0.70\nmg"): the value is the part before it, the unit the part after.
    const uint16_t lineBreak = text.Search('\n');
    // For "0.70\nmg" the break is at index 4, so the value is "0.70" and the unit line further
    // down copies from index 5, "mg". Text without a break is taken whole and adds no unit line.
    const SV::String value = lineBreak == SV::STRING_NOTFOUND ? text : text.Copy(0, lineBreak);
    auto unitLine = [&]() {
        if (lineBreak != SV::STRING_NOTFOUND)
            change += "\n" + name + ": unit '" + unit + "' changed to '" +
                      text.Copy(uint16_t(lineBreak + 1)) + "'";
    };

    switch (code) {
    case CHANGE_METHOD:
        // Choosing the method already set is no change, so it passes with neither question nor
        // trail entry.
        if (text.IEquals(std.GetMethodName())) return false;
        if (hasStds)
            question =
                userSwitch
                    ? SV::String("A specific standard list is selected for the current "
                                 "calibration.\nSet calibration to user defined mode? ")
                    : SV::String("Changing the method will reset the current calibration.\nReset "
                                 "existing calibration? ");
        change += ": method '" + std.GetMethodName() + "' changed to '" + text + "'";
        break;
    case CHANGE_STD_LIST:
        // Two cases pass at once: switching to user defined when the standards already are, and
        // choosing the same list while no standards are set. With standards present, the same list
        // still goes on to the question, because choosing it again resets the calibration.
        if (userSwitch && std.IsUserDefined()) return false;
        if (!hasStds && text.IEquals(std.GetStdName())) return false;
        if (hasStds)
            question = "Changing the standard will reset the current calibration.\nReset "
                       "existing calibration? ";
        if (glp) {
            change += ": standard  '";
            change += std.IsUserDefined() ? SV::String("user defined") : std.GetStdName();
            if (text.IEquals(std.GetStdName()))
                change += "' reset";
            else
                change += "' changed to '" + text + "'";
        }
        break;
    case CHANGE_EQUATION:
        // An equation change throws no standards away, so it needs no question, and outside GLP
        // there is nothing to record either.
        if (!glp) return false;
        change += ": equation '" + first->GetEquationParam().GetDescription() + "' changed to '" +
                  text + "'";
        break;
    case CHANGE_FILE_IMPORT:
        if (hasStds) question = "Overwrite existing calibration? ";
        change += hasStds ? " replaced by imported calibration file\n"
                          : " imported from calibration file\n";
        change += text;
        break;
    case CHANGE_CLIPBOARD_IMPORT:
        if (hasStds) question = "Overwrite existing calibration? ";
        change += " replaced by imported calibration from clipboard";
        break;
    case CHANGE_STD_VALUE:
    case CHANGE_STD_DELETED:
        if (!glp) return false;
        change += ": standard value '" + first->GetStdInfoValueText(int(param & 0xFFFF)) + " " +
                  unit + "'";
        if (code == CHANGE_STD_VALUE)
            change += " changed to '" + value + "'";
        else
            change += " deleted";
        unitLine();
        break;
    default:
        // An unknown code cannot be described for the audit trail, so a GLP evaluation stops it
        // and others let it pass.
        return glp;
    }

    // In GLP no box is opened here. The question travels as the warning of the trail entry, whose
    // code then becomes CHANGE_QUESTION instead of the change's own, and the answer of
    // TrailChanges is returned as it is.
    if (glp) {
        AuditTrailInfo info(question.IsEmpty() ? code : uint16_t(CHANGE_QUESTION));
        info.SetChanges(0, change);
        info.SetWarning(question);
        return evaluation->TrailChanges(info, nullptr);
    }
    // The result is inverted against the button: Yes gives false and the change goes ahead, while
    // No or closing the box gives true.
    if (!question.IsEmpty())
        return SV::QueryBox(AppWindow(), SV::WB_YES_NO, question).Execute() != SV::RET_YES;
    return false;
}

// --- Stored form and initialisation -----------------------------------------

void CaliDocData::Registrate(XLoadList* list, short mode, void* user)
{
    CaliGraphData::Registrate(list, mode, user);
    GraphTableDocData::Registrate(list, mode, user);
}

void CaliDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    GraphTableDocData::InitData(data, access);
    // The number of calibrations is matched to the channels for new or loaded data only; other
    // kinds of access keep it as it is. This must come before InitRows below, as rows refer to
    // calibrations by index.
    if ((access == INITDATA_NEW || access == INITDATA_LOADED) &&
        GetCount() != int(data.GetChannelCount()))
        ResizeCalibrations(int(data.GetChannelCount()));
    Unscale();
    if (ReportInterface* iface = GetReportInterface()) {
        iface->SortColumnsByIndex(GetColumns());
        iface->InitRows(GetRowList());
    }
    Resort();
    CoordInit();
}

void CaliDocData::initData(GraphTableDoc* doc, int flags)
{
    // The settings are read into copies, which are then set back through the calibration's own
    // setters. Unit and digits are read only where the standard has no name, so a named standard
    // keeps its own. A missing unit key leaves the present unit, a missing digits key gives 0.
    if ((flags & 0x4) && doc) {
        for (const auto& c : GetCalibrations()) {
            EquationParam equation = c->GetEquationParam();
            ParameterReadConfig reader(doc, SV::String());
            equation.Accept(reader);
            c->SetEquationParam(equation);
            if (c->GetStdParam().GetStdName().IsEmpty()) {
                StdParam std = c->GetStdParam();
                std.SetUnit(doc->ReadKey(SV::String("Unit"), c->GetStdUnit()));
                std.SetDigits(doc->ReadKey(SV::String("Digits"), short(0)));
                c->SetStdParam(std);
            }
        }
    }
    GraphTableDocData::initData(doc, flags);
    // Headers come last, after the units read above and the base class's work are in place.
    if (flags & 0x100) InitReportHeader();
}

void CaliDocData::ImportData(const XData& other)
{
    GraphTableDocData::ImportData(other);
    auto* source = dynamic_cast<CaliDocData*>(other.GetDocData(XId()));
    // Calibrations are paired by index, so both sides need the same number: data with 3
    // calibrations take nothing from data with 1. Importing from itself is skipped too.
    if (!source || source == this || source->GetCount() < 1 || source->GetCount() != GetCount())
        return;
    for (int i = 0; i < GetCount(); ++i)
        GetCalibration(i)->ImportData(*source->GetCalibration(i));
}

void CaliDocData::AddProperties(PropertyList& list, XData::PROPERTY kind) const
{
    if (kind != XData::PROP_CALIBRATION) return;
    // A calibration without a curve, or whose curve reports an error, adds no properties.
    for (const auto& c : GetCalibrations())
        if (c->GetCurve() && c->GetCurveError() == 0)
            c->GetCurve()->AddProperties(list, GetXUnit(), GetYUnit(), 1.0, 1.0, GetDigits());
}

// --- Headers, units and bounds ----------------------------------------------

void CaliDocData::InitReportHeader()
{
    if (CalibrationReportInterface* iface = GetCalibrationInterface())
        iface->InitHeader(GetColumns());
}

void CaliDocData::SetXUnit(const SV::String& unit, short digits, double factor)
{
    CaliGraphData::SetXUnit(unit, digits, factor);
    // The column headers are rebuilt after the base has stored the unit; in the reverse order they
    // would be built from the old one.
    InitReportHeader();
}

void CaliDocData::SetYUnit(const SV::String& unit, short digits, double factor)
{
    CaliGraphData::SetYUnit(unit, digits, factor);
    InitReportHeader();
}

const DRectangle& CaliDocData::GetLogBound() const
{
    const auto first = GetCalibration(0);
    // Without standards the last stored bound is returned. Since it is a mutable member handed out
    // by reference, a later call can change the rectangle a caller still holds.
    if (!first || first->GetStdCount() == 0) return m_logBound;
    const XYArray& std = first->GetStd();
    std::vector<double> xs, ys;
    for (int i = 0; i < first->GetStdCount(); ++i) {
        xs.push_back(std.X(uint32_t(i)));
        ys.push_back(std.Y(uint32_t(i)));
    }
    // The arguments are left, top, right, bottom, with the largest y as top. Standards at x 0, 2
    // and 10 give 1.8 to 11: the zero is passed over, because a logarithmic axis cannot show it.
    m_logBound = DRectangle(0.9 * MinAbove(xs, 0.0), 1.1 * std.YMax(), 1.1 * std.XMax(),
                            0.9 * MinAbove(ys, 0.0));
    return m_logBound;
}

// --- Printing and drawing -----------------------------------------------------

bool CaliDocData::CollectTablePages(XPrintList* list, TablePrintInfo& info)
{
    TablePageCollector collector(GetReport(), info);
    // The fit results are gathered only if there are standards and print parameters, but the pages
    // are collected in either case.
    if (HasData() && info.GetParameter() && GetCount() > 0) {
        PropertyList properties;
        for (const auto& c : GetCalibrations()) {
            // The coefficients are calculated before the formula and correlation are read. A
            // calibration that cannot be fitted is left out of the list and does not stop the
            // printout.
            if (c->CalcCoefficients() != 0) continue;
            properties.AddProperty(
                SV::String("Calibration Curve"),
                c->GetFormularText(GetXUnit(), GetYUnit(), 1.0, 1.0, GetDigits()));
            const double r = c->GetCorrelation();
            if (r > 0.0)
                properties.AddProperty(
                    SV::String("Coefficient of Determination"),
                    CNumber::Printf("r%s = %.*lf", EquationCurve::getSquareChar(), 6, r));
            const int32_t options = c->GetEquationParam().GetFlags();
            double x = 0.0;
            // The intercept is the x found for a signal of 0. It is left out when either force
            // flag is set or when the curve gives no x for that signal.
            if (!(options & (EQUATION_FORCE_ZERO | EQUATION_FORCE_LINEAR)) &&
                c->Calibrate(0.0, x) == 0)
                properties.AddProperty(
                    SV::String("Intercept on x-Axis"),
                    CNumber::Printf("%.*lf", PrecisionToKomma(std::fabs(x), GetDigits()), x));
        }
        collector.SetParameterList(properties);
    }
    return collector.CollectPages(list);
}

void CaliDocData::DrawStd(SV::OutputDevice* device, const XMap& map, const SV::Pen& pen, int flags)
{
    const auto first = GetCalibration(0);
    if (!device || !first) return;
    // Bit 0x2 hands the drawing to the first calibration, bit 0x1 draws a marker per table row.
    // The graph's DrawCalibrations passes 3 and so gets both.
    if (flags & 0x2) first->DrawStd(device, map, pen, 2);
    if (!(flags & 0x1)) return;
    device->Push();
    device->IntersectClipRegion(map.ViewRect());
    const bool mono = device->GetColorCount() == 2;
    const SV::Color normal = mono ? SV::Color(SV::COL_BLACK) : PenColor(XPEN_RED_18, SV::COL_RED);
    const SV::Color selected =
        mono ? SV::Color(SV::COL_BLACK) : PenColor(XPEN_MAGENTA_11, SV::COL_MAGENTA);
    // Selected rows are drawn in the second pass, so that their markers lie on top of unselected
    // ones at the same place.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t r = 0; r < GetRowCount(); ++r) {
            const ReportRow& row = GetRowAtIndex(r);
            if (row.IsSelected() != (pass == 1)) continue;
            const int32_t data = row.GetData();
            const auto c = GetCalibration(CalibrationReportInterface::RowCalibration(data));
            const int i = CalibrationReportInterface::RowPoint(data);
            // A row may point to a calibration or standard that does not exist, for instance after
            // standards were removed; it is skipped.
            if (!c || i >= c->GetStdCount()) continue;
            DrawMarker(*device, map.ToViewPoint(c->GetStdValue(i), c->GetStdSignal(i)),
                       pass == 1 ? selected : normal);
        }
    }
    // Pop ends the clipping to the view set after Push, so nothing between the two may return
    // early.
    device->Pop();
}

SV::String CaliDocData::PipetteDraw(SV::OutputDevice* device, const SV::T_POINT<short>& pos, long)
{
    const auto first = GetCalibration(0);
    if (!device || !first || first->GetStdCount() == 0 ||
        first->GetEquationParam().GetEquationId() == 0)
        return SV::String();
    const XMap& map = GetMap();
    const double x = map.ToDataX(pos.X());
    double y = 0.0;
    // The signal is calculated before anything is drawn, so a failure leaves no half-drawn cross
    // on the device.
    if (first->Calculate(x, y) != 0) return SV::String();
    const auto& view = map.ViewRect();
    const short vy = map.ToViewY(y, 0);
    device->DrawLine(SV::T_POINT<short>(pos.X(), view.Top()),
                     SV::T_POINT<short>(pos.X(), view.Bottom()));
    device->DrawLine(SV::T_POINT<short>(view.Left(), vy), SV::T_POINT<short>(view.Right(), vy));
    // The cross is placed with unscaled values; only the text is divided by the unit factors. With
    // a factor of 1000 an x of 500 reads 0.5.
    const double sx = x / GetXUnitFactor(), sy = y / GetYUnitFactor();
    return CNumber::Printf("%.*lf %s   %.*lf %s", PrecisionToKomma(std::fabs(sx), GetXDigits()), sx,
                           GetXUnit().GetStr(), PrecisionToKomma(std::fabs(sy), GetYDigits()), sy,
                           GetYUnit().GetStr());
}

// --- Standards ----------------------------------------------------------------

void CaliDocData::PasteData(const std::vector<std::shared_ptr<Calibration>>* calibrations,
                            unsigned short)
{
    // An empty list is ignored like a null pointer, so a paste cannot wipe the existing
    // calibrations.
    if (!calibrations || calibrations->empty()) return;
    SetCalibrations(*calibrations);
    // The mark is set after the replacement, since it belongs to the new calibrations. DeleteStd
    // takes it off again.
    for (const auto& c : GetCalibrations())
        c->AddFlags(CALI_FLAG_IMPORTED);
}

int CaliDocData::DeleteStd(bool all)
{
    // A partial selection, such as 3 of 4 rows, clears nothing and returns 0.
    if (!all && GetRowSelCount() != GetRowCount()) return 0;
    int counted = 0;
    for (const auto& c : GetCalibrations()) {
        // A result of 1 means the calibration was left unchanged. It is not counted and keeps its
        // imported mark.
        if (c->SetStd(nullptr, nullptr, 0, true) != 1) {
            c->ClearFlags(CALI_FLAG_IMPORTED);
            ++counted;
        }
    }
    return counted == 0 ? 0 : int(GetRowCount());
}

int CaliDocData::ChangeStdsAndIds(int index, std::vector<double>& x, std::vector<double>& y,
                                  std::vector<long>& ids)
{
    // The three lists are parallel: entry k of each describes the same standard, so unequal
    // lengths are refused before anything is touched.
    if (y.size() != x.size() || ids.size() != x.size()) return -1;
    if (!x.empty()) {
        std::vector<size_t> order(x.size());
        std::iota(order.begin(), order.end(), size_t(0));
        // Sorting an index list keeps the three lists in step. For x 1, 5, 3 the order is 1, 2, 0,
        // which gives x 5, 3, 1 with y and ids moved alike. Standards with equal x may end up in
        // either order.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] > x[b]; });
        std::vector<double> sx, sy;
        std::vector<long> sid;
        for (size_t k : order) {
            sx.push_back(x[k]);
            sy.push_back(y[k]);
            sid.push_back(ids[k]);
        }
        // The caller's own lists are reordered, even if the calibration turns out not to exist.
        x.swap(sx);
        y.swap(sy);
        ids.swap(sid);
    }
    const auto c = GetCalibration(index);
    if (!c) return 1;
    const int result = x.empty() ? c->SetStd(nullptr, nullptr, 0, false)
                                 : c->SetStd(x.data(), y.data(), int(x.size()), false);
    // The ids are set even when the standards were the same, because they may have changed on
    // their own.
    if (CalibrationReportInterface* iface = GetCalibrationInterface()) iface->SetStdIds(ids);
    return result;
}

char* CaliDocData::LockStdSelection()
{
    CalibrationReportInterface* iface = GetCalibrationInterface();
    // The selection is held by the interface until ReleaseStdSelection frees it, so the pointer
    // must not be used after that. It is null without a calibration interface.
    return iface ? iface->LockTmpSelection(GetRowList()) : nullptr;
}

void CaliDocData::ReleaseStdSelection()
{
    if (CalibrationReportInterface* iface = GetCalibrationInterface()) iface->FreeTmpSelection();
}

bool CaliDocData::IsImportedCalibration() const
{
    const auto first = GetCalibration(0);
    // The first calibration answers for all, which fits PasteData, where every calibration is
    // marked.
    return first && first->HasAllFlags(CALI_FLAG_IMPORTED);
}
