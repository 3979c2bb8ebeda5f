/*
 * Turns measured signals into standard values, and back, through a curve fitted to a set of
 * standards. Changing the standards or the equation ends in Refit, which replaces the curve and
 * works out the fit flags again; the calculating and drawing methods then only read that curve,
 * after asking GetCurveError. The overloads that take an XYArray fit a temporary curve with the
 * same equation and leave the object as it is. Both stored forms hold only the inputs, so reading
 * must end in a new fit: AfterRead does this for the tagged list, WriteStd for the text form.
 */
#include "calcurves/calibration.h"

#include "base/c_number.h"
#include "base/geometry/x_map.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"
#include "platform/sv/region.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

namespace {

// Distinct standard values, with the origin counted once when an
// interpolating curve is forced through it.
int DistinctCount(const XYArray& s, const EquationInfo& info, int32_t flags)
{
    std::vector<double> x(s.GetX().begin(), s.GetX().begin() + long(s.GetCount()));
    const bool origin =
        info.IsInterpolating() && info.CanForceZero() && (flags & EQUATION_FORCE_ZERO);
    // Zeros are taken out before one is put back, so the origin counts once whether or not a
    // standard lies there: 0, 1, 1, 2 and 1, 1, 2 both give 3 distinct values.
    if (origin) {
        x.erase(std::remove(x.begin(), x.end(), 0.0), x.end());
        x.push_back(0.0);
    }
    // std::unique drops only neighbouring duplicates, so the values must be sorted first.
    std::sort(x.begin(), x.end());
    return int(std::unique(x.begin(), x.end()) - x.begin());
}

std::vector<double> Head(const std::vector<double>& v, uint32_t n)
{
    // A vector shorter than n is returned whole, which keeps the end iterator inside it.
    return std::vector<double>(v.begin(), v.begin() + long(std::min<size_t>(n, v.size())));
}

} // namespace

Calibration::Calibration() : m_std(XY_X_VALUES | XY_Y_VALUES) {}

// The m_read members are not copied: they only carry values during a registration, and Registrate
// sets those it uses before handing them to the list.
Calibration::Calibration(const Calibration& o)
    : XLoadData(o), TLoadData(o), m_flags(o.m_flags), m_equation(o.m_equation),
      m_stdParam(o.m_stdParam), m_stdInfo(o.m_stdInfo), m_std(o.m_std), m_selected(o.m_selected),
      m_resultState(o.m_resultState), m_curve(o.m_curve)
{
}

Calibration& Calibration::operator=(const Calibration& o)
{
    if (this != &o) {
        m_flags = o.m_flags;
        m_equation = o.m_equation;
        m_stdParam = o.m_stdParam;
        m_stdInfo = o.m_stdInfo;
        m_std = o.m_std;
        m_selected = o.m_selected;
        m_resultState = o.m_resultState;
        m_curve = o.m_curve; // fitted curves never change: sharing is safe
    }
    return *this;
}

Calibration::~Calibration() = default;

// Null when no equation is chosen, so callers have to test the result before using it.
const EquationInfo* Calibration::GetEquationInfo() const
{
    const short id = m_equation.GetEquationId();
    return id == EquationPool::EQUATION_NONE ? nullptr : EquationPool::GetEquation(id);
}

void Calibration::SetEquationParam(const EquationParam& p)
{
    m_equation = p;
    Refit();
}

void Calibration::SetForceZero(bool on)
{
    m_equation.SetFlag(EQUATION_FORCE_ZERO, on);
    Refit();
}

SV::String Calibration::ValueText(double v) const
{
    // The precision argument of "%.*lf" must be an int. Settings outside 0 to 15 are pulled to the
    // nearest end, so -1 prints no decimals and 20 prints 15.
    return CNumber::Printf("%.*lf", std::clamp<int>(m_stdParam.GetDigits(), 0, 15), v);
}

SV::String Calibration::GetStdInfoValueText(int i) const
{
    if (i < 0 || i >= m_stdInfo.GetCount()) return SV::String();
    return ValueText(m_stdInfo[i].value);
}

SV::String Calibration::GetStdValueText(int i) const
{
    if (i < 0 || i >= GetStdCount()) return SV::String();
    return ValueText(m_std.X(uint32_t(i)));
}

// Returns -1 for refused input, 1 when the standards are already the same and 0 after a change.
// Only the last case touches the object.
int Calibration::SetStd(const double* x, const double* y, int n, bool force)
{
    if (n < 0 || (n > 0 && (!x || !y))) return -1;
    // All values are checked before anything is replaced, so one NaN or infinity leaves the old
    // standards and their curve in place.
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return -1;
    // The comparison is exact and goes by position: the same pairs in another order count as a
    // change. With force set, equal standards are stored and fitted again.
    if (!force && n == GetStdCount()) {
        bool same = true;
        for (int i = 0; i < n && same; ++i)
            same = m_std.X(uint32_t(i)) == x[i] && m_std.Y(uint32_t(i)) == y[i];
        if (same) return 1;
    }
    // Both vectors are built before m_std is assigned, so x and y may point into the present
    // standards.
    m_std = XYArray(std::vector<double>(x, x + n), std::vector<double>(y, y + n),
                    XY_X_VALUES | XY_Y_VALUES);
    Refit();
    return 0;
}

int Calibration::SetStd(const XYArray& s)
{
    // A set that lacks one axis is handled as an empty set, which removes the present standards.
    if (!s.HasXValues() || !s.HasYValues()) return SetStd(nullptr, nullptr, 0, false);
    const uint32_t n =
        std::min<uint32_t>(s.GetCount(), uint32_t(std::min(s.GetX().size(), s.GetY().size())));
    return SetStd(s.GetX().data(), s.GetY().data(), int(n), false);
}

void Calibration::ClearStd()
{
    m_std = XYArray(XY_X_VALUES | XY_Y_VALUES);
    Refit();
}

int Calibration::GetCurveError() const
{
    // CALI_OK is returned only when m_curve exists, and the callers rely on this when they use the
    // pointer without a test of their own.
    return m_curve ? m_curve->GetError() : CALI_NO_EQUATION;
}

// The returned curve can be non-null although error is set. Refit keeps such a curve so that
// GetCurveError can tell the reason; other callers must look at error before using it.
std::unique_ptr<EquationCurve> Calibration::FitTo(const XYArray& s, int& error) const
{
    const EquationInfo* info = GetEquationInfo();
    if (!info) {
        error = CALI_NO_EQUATION;
        return nullptr;
    }
    std::unique_ptr<EquationCurve> curve = info->CreateCurve();
    if (!curve) {
        error = CALI_NO_EQUATION;
        return nullptr;
    }
    const uint32_t n = s.GetCount();
    error = curve->Fit(Head(s.GetX(), n), Head(s.GetY(), n), m_equation.GetFlags(),
                       m_equation.GetWeight());
    return curve;
}

void Calibration::Refit()
{
    // Only the fit bits are cleared, other flags survive. After a failed fit they stay clear, so
    // the absence of warnings does not mean there is a usable curve.
    m_flags &= ~CALI_FIT_FLAGS;
    int error = 0;
    std::unique_ptr<EquationCurve> curve = FitTo(m_std, error);
    // The new curve replaces the old one even if its fit failed, so an outdated curve cannot
    // answer for new standards. It is a new object because copies of this calibration may share
    // the old one.
    m_curve = std::move(curve);
    if (!m_curve || !m_curve->IsValid()) return;

    // Not monotone: the standards (merged by value) or the curve over them.
    std::map<double, std::pair<double, int>> merged;
    // Repeated standards are averaged, and the map puts them in rising order. With (1,10), (1,14)
    // and (2,12) the signals become 12 and 12, which is no rise and therefore not monotone.
    for (int i = 0; i < GetStdCount(); ++i) {
        auto& e = merged[GetStdValue(i)];
        e.first += GetStdSignal(i);
        ++e.second;
    }
    int direction = 0;
    bool monotone = m_curve->IsMonotone();
    bool first = true;
    double previous = 0.0;
    for (const auto& [x, e] : merged) {
        const double y = e.first / e.second;
        if (!first) {
            const int d = y > previous ? 1 : y < previous ? -1 : 0;
            // Signals 10, 20, 15 give the directions 1 and -1, and the change of sign clears
            // monotone. The first step has no direction to be compared with, so only a level step
            // can fail there.
            if (d == 0 || (direction != 0 && d != direction)) monotone = false;
            direction = d;
        }
        previous = y;
        first = false;
    }
    if (!monotone) m_flags |= CALI_FLAG_NOT_MONOTONE;

    // A curve that interpolates runs through its standards, so a correlation would say nothing
    // about its quality.
    if (!m_curve->GetEquationInfo().IsInterpolating() &&
        m_curve->GetCorrelation() < CALI_MIN_CORRELATION)
        m_flags |= CALI_FLAG_CORRELATION_INSUFFICIENT;

    // Accuracy: every standard recalculated within a share of the range.
    const double range = m_curve->GetXMax() - m_curve->GetXMin();
    // Each signal is sent back through the curve and must land near its own standard value, within
    // a share of the curve's x range. A signal without a solution fails as well, and one failure
    // settles the flag.
    for (int i = 0; i < GetStdCount(); ++i) {
        double r = 0.0;
        if (m_curve->Calibrate(GetStdSignal(i), r) != CALI_OK ||
            std::fabs(r - GetStdValue(i)) > CALI_MAX_RECALC_DEVIATION * range) {
            m_flags |= CALI_FLAG_ACCURACY_INSUFFICIENT;
            break;
        }
    }
}

int Calibration::CalcCoefficients()
{
    Refit();
    return GetCurveError();
}

bool Calibration::EnoughStds(int n) const
{
    // Compares a plain count given by the caller; the overload without an argument counts distinct
    // standard values instead.
    const EquationInfo* info = GetEquationInfo();
    return info && n >= info->GetMinStdCount(m_equation.GetFlags());
}

bool Calibration::EnoughStds() const
{
    // Repeated standards do not help to reach the minimum. An interpolating curve forced through
    // the origin with standards 1 and 2 counts as having 3.
    const EquationInfo* info = GetEquationInfo();
    return info && DistinctCount(m_std, *info, m_equation.GetFlags()) >=
                       info->GetMinStdCount(m_equation.GetFlags());
}

int Calibration::Calibrate(double measured, double& standard) const
{
    // When there is no valid curve, the error is returned and standard is not written.
    const int err = GetCurveError();
    return err != CALI_OK ? err : m_curve->Calibrate(measured, standard);
}

int Calibration::Calculate(double standard, double& measured) const
{
    const int err = GetCurveError();
    return err != CALI_OK ? err : m_curve->Calculate(standard, measured);
}

namespace {

// The return value is the fit error only. CALI_OK can go with records that have no result, so
// callers must look at the state of each record. The curve may be null if curveError is set, as it
// is not used then.
int CalibrateRecords(const EquationCurve* curve, int curveError, CaliValueInfo* v, int n)
{
    for (int i = 0; i < n; ++i) {
        CaliValueInfo& r = v[i];
        // Cleared first, so that each path without a result leaves 0 there.
        r.result = 0.0;
        if (curveError != CALI_OK) {
            r.state = CALI_STATE_NO_CURVE;
            continue;
        }
        if (!std::isfinite(r.measured)) {
            r.state = CALI_STATE_NOT_FINITE;
            continue;
        }
        double x = 0.0;
        if (curve->Calibrate(r.measured, x) != CALI_OK) {
            r.state = CALI_STATE_NO_SOLUTION;
            continue;
        }
        r.result = x;
        // Extrapolation is judged by the calculated standard value, not by the measured signal.
        r.state = curve->IsExtrapolated(x) ? CALI_STATE_EXTRAPOLATED : CALI_STATE_OK;
    }
    return curveError;
}

} // namespace

int Calibration::Calibrate(CaliValueInfo* values, int n) const
{
    // A null pointer is accepted together with a count of 0, which the vector overload can pass
    // for an empty vector.
    if (n > 0 && !values) return CALI_NOT_FINITE;
    return CalibrateRecords(m_curve.get(), GetCurveError(), values, n);
}

int Calibration::Calibrate(std::vector<CaliValueInfo>& values) const
{
    return Calibrate(values.data(), int(values.size()));
}

int Calibration::Calibrate(const XYArray& s, double measured, double& standard) const
{
    int err = 0;
    std::unique_ptr<EquationCurve> c = FitTo(s, err);
    // The temporary curve may be null, but only with an error set, so err is tested before it is
    // used.
    return err != CALI_OK ? err : c->Calibrate(measured, standard);
}

int Calibration::Calibrate(const XYArray& s, std::vector<double>& results,
                           const std::vector<double>& measured) const
{
    int err = 0;
    std::unique_ptr<EquationCurve> c = FitTo(s, err);
    // Filled before the error check, so results matches measured in size even when the fit fails.
    // Entries without a solution keep CALI_NO_VALUE. The two must not be the same vector, because
    // the inputs would be overwritten here.
    results.assign(measured.size(), CALI_NO_VALUE);
    if (err != CALI_OK) return err;
    for (size_t i = 0; i < measured.size(); ++i) {
        double x = 0.0;
        if (c->Calibrate(measured[i], x) == CALI_OK) results[i] = x;
    }
    return CALI_OK;
}

int Calibration::Calibrate(const XYArray& s, std::vector<CaliValueInfo>& values) const
{
    int err = 0;
    std::unique_ptr<EquationCurve> c = FitTo(s, err);
    return CalibrateRecords(c.get(), err, values.data(), int(values.size()));
}

int Calibration::Calculate(const XYArray& s, double standard, double& measured) const
{
    int err = 0;
    std::unique_ptr<EquationCurve> c = FitTo(s, err);
    return err != CALI_OK ? err : c->Calculate(standard, measured);
}

int Calibration::Calculate(const XYArray& s, const std::vector<double>& values,
                           std::vector<double>& measured) const
{
    int err = 0;
    std::unique_ptr<EquationCurve> c = FitTo(s, err);
    // As in the bulk Calibrate, the output gets its full size first and keeps CALI_NO_VALUE
    // wherever the curve gives no value.
    measured.assign(values.size(), CALI_NO_VALUE);
    if (err != CALI_OK) return err;
    for (size_t i = 0; i < values.size(); ++i) {
        double y = 0.0;
        if (c->Calculate(values[i], y) == CALI_OK) measured[i] = y;
    }
    return CALI_OK;
}

SV::String Calibration::GetFormularText(const SV::String& xName, const SV::String& yName,
                                        double xFactor, double yFactor, int digits) const
{
    if (GetCurveError() != CALI_OK) return SV::String();
    return m_curve->GetFormularText(xName, yName, xFactor, yFactor, digits);
}

double Calibration::GetCorrelation() const
{
    // A result of 0 can also mean that there is no valid curve; GetCurveError tells the two apart.
    return GetCurveError() == CALI_OK ? m_curve->GetCorrelation() : 0.0;
}

void Calibration::ImportData(const Calibration& other)
{
    if (this != &other) *this = other;
}

// ---------------------------------------------------------------- drawing

void Calibration::DrawGraph(SV::OutputDevice* dev, const XMap& map, const SV::Pen& pen) const
{
    if (!dev || GetCurveError() != CALI_OK) return;
    // The map may run from right to left, so the edges are put in order for the pixel loop.
    const short left = std::min(map.ViewLeft(), map.ViewRight());
    const short right = std::max(map.ViewLeft(), map.ViewRight());
    if (right == short(-32768) || !map.TransformToDataXIsOK()) return;
    const double yLo = std::min(map.DataTop(), map.DataBottom());
    const double yHi = std::max(map.DataTop(), map.DataBottom());

    // Saves the caller's pen and clip region; no path may leave the function between here and Pop.
    dev->Push();
    dev->IntersectClipRegion(map.ViewRect());
    SV::Pen dotted = pen;
    dotted.ChangeStyle(SV::PEN_DOT);
    SV::Polygon run;
    bool runExtrapolated = false;
    // Draws the collected points in the style of their run and starts an empty one. A single point
    // makes no line and is dropped.
    auto flush = [&]() {
        if (run.GetSize() >= 2) {
            dev->ChangePen(runExtrapolated ? dotted : pen);
            dev->DrawPolyLine(run);
        }
        run = SV::Polygon();
    };
    bool havePrevious = false;
    double px = 0.0, py = 0.0;
    // The counter is an int because a short could never pass a right edge of 32767 and the loop
    // would not end.
    for (int v = left; v <= right; ++v) {
        const double x = map.ToDataX(v);
        double y = 0.0;
        if (m_curve->Calculate(x, y) != CALI_OK) {
            // Where the curve has no value the line is broken, and clearing havePrevious keeps the
            // next point from being joined across the gap.
            flush();
            havePrevious = false;
            continue;
        }
        const bool extrapolated = m_curve->IsExtrapolated(x);
        const bool inside = y >= yLo && y <= yHi;
        const bool previousInside = havePrevious && py >= yLo && py <= yHi;
        if (havePrevious && !inside && !previousInside) {
            flush(); // both ends outside the graph: a gap
        } else if (havePrevious) {
            if (run.GetSize() == 0 || extrapolated != runExtrapolated) {
                // At a change between solid and dotted the new run begins with the last point of
                // the old one, so the two styles meet. If extrapolation starts at pixel 10, the
                // solid run ends at 9 and the dotted one goes from 9 to 10.
                if (run.GetSize() > 0) {
                    const SV::T_POINT<short> last = run[run.GetSize() - 1];
                    flush();
                    run.Insert(last);
                } else {
                    // A run that starts after a gap takes up the previous point, moved to the edge
                    // if it lies outside. With a range of 0 to 100, a step from 120 to 90 is drawn
                    // from 100 to 90.
                    run.Insert(map.ToViewPoint(px, std::clamp(py, yLo, yHi)));
                }
                runExtrapolated = extrapolated;
            }
            run.Insert(map.ToViewPoint(x, std::clamp(y, yLo, yHi)));
        }
        havePrevious = true;
        px = x;
        py = y;
    }
    // The loop flushes only at gaps and style changes, so the last run is drawn here.
    flush();
    dev->Pop();
}

void Calibration::DrawStd(SV::OutputDevice* dev, const XMap& map, const SV::Pen& pen,
                          int flags) const
{
    if (!dev || GetStdCount() == 0) return;
    dev->Push();
    dev->IntersectClipRegion(map.ViewRect());
    dev->ChangePen(pen);
    // Bit 0x1 draws a diagonal cross at each standard within the map, reaching 3 pixels to every
    // side. Bit 0x2 draws dotted vertical lines at the smallest and the largest standard.
    if (flags & 0x1) {
        for (int i = 0; i < GetStdCount(); ++i) {
            const double x = GetStdValue(i), y = GetStdSignal(i);
            if (map.ClipX(x) != 0 || map.ClipY(y) != 0) continue;
            const SV::T_POINT<short> p = map.ToViewPoint(x, y);
            dev->DrawLine(SV::T_POINT<short>(short(p.X() - 3), short(p.Y() - 3)),
                          SV::T_POINT<short>(short(p.X() + 3), short(p.Y() + 3)));
            dev->DrawLine(SV::T_POINT<short>(short(p.X() - 3), short(p.Y() + 3)),
                          SV::T_POINT<short>(short(p.X() + 3), short(p.Y() - 3)));
        }
    }
    if (flags & 0x2) {
        SV::Pen dotted = pen;
        dotted.ChangeStyle(SV::PEN_DOT);
        const double lo = m_std.XMin(), hi = m_std.XMax();
        if (map.ClipX(lo) == 0) map.DrawVLine(dev, lo, dotted);
        // With a single standard value both limits coincide, and the line is drawn once.
        if (hi != lo && map.ClipX(hi) == 0) map.DrawVLine(dev, hi, dotted);
    }
    dev->Pop();
}

// ---------------------------------------------------------------- stored forms

// Tags of the nested list: 1 flags, 2 equation parameter, 3 standard
// parameter, 4 standard values, 5 measured values, 6 standard list values,
// 7 their marks, 8 the list's current index, 9 the list's flag word,
// 10 shown in the graph, 11 the result state. The curve is not stored: it
// is fitted again from the standards on reading.
void Calibration::Registrate(XLoadList* list, short mode, void*)
{
    // The list receives addresses, and on reading the values are taken over later in AfterRead.
    // They therefore go through members, as locals would be gone by then.
    const bool read = mode == XLOAD_LOAD || mode == XLOAD_IMPORT;
    if (!read) {
        m_readX = Head(m_std.GetX(), m_std.GetCount());
        m_readY = Head(m_std.GetY(), m_std.GetCount());
        m_readInfo = m_stdInfo.GetValues();
        m_readMarks.clear();
        for (const StdValue& v : m_stdInfo)
            m_readMarks.push_back(short(v.mark));
        m_readCurrent = m_stdInfo.GetCurrentIndex();
    } else {
        // Emptied before reading, so that a tag not found in the data leaves no values from an
        // earlier use.
        m_readX.clear();
        m_readY.clear();
        m_readInfo.clear();
        m_readMarks.clear();
        m_readCurrent = -1;
    }
    list->Registrate(1, &m_flags);
    m_equation.Registrate(2, list, mode);
    m_stdParam.Registrate(3, list, mode);
    list->Registrate(4, &m_readX);
    list->Registrate(5, &m_readY);
    list->Registrate(6, &m_readInfo);
    list->Registrate(7, &m_readMarks);
    list->Registrate(8, &m_readCurrent);
    m_readFlags = read ? short(0) : m_stdInfo.GetFlags();
    m_readState = read ? 0 : m_resultState;
    list->Registrate(9, &m_readFlags);
    list->Registrate(10, &m_selected);
    list->Registrate(11, &m_readState);
    if (read)
        list->RegistrateNotify(
            XLoadList::RegisterLink([this](XLoadList* l, short, void*) { AfterRead(l); }));
}

void Calibration::AfterRead(XLoadList* list)
{
    // Marks may be absent altogether, but if there are some, their number must match the standard
    // list. Both axes need equal lengths and finite values.
    bool ok = m_readX.size() == m_readY.size() &&
              (m_readMarks.empty() || m_readMarks.size() == m_readInfo.size());
    for (size_t i = 0; ok && i < m_readX.size(); ++i)
        ok = std::isfinite(m_readX[i]) && std::isfinite(m_readY[i]);
    if (!ok) {
        if (XLoader* loader = list ? list->GetLoader() : nullptr)
            loader->SetError(XERR_BADFORMAT, SV::String("Calibration"));
        m_readX.clear();
        m_readY.clear();
    }
    m_std = XYArray(m_readX, m_readY, XY_X_VALUES | XY_Y_VALUES);
    StdValueList info;
    // Marks travel as short and are turned back here: 40000 is stored as -25536 and becomes 40000
    // again.
    for (size_t i = 0; i < m_readInfo.size(); ++i)
        info.Add(StdValue(m_readInfo[i], i < m_readMarks.size() ? uint16_t(m_readMarks[i]) : 0));
    info.SetCurrentIndex(m_readCurrent);
    info.SetFlags(m_readFlags);
    m_stdInfo = info;
    m_resultState = m_readState;
    m_readX.clear();
    m_readY.clear();
    m_readInfo.clear();
    m_readMarks.clear();
    // The fit bits that came in with the stored flags are replaced by those of the new fit.
    Refit();
}

// The labelled text form: FLAGS, EQUATION and STDPARAMETER (their items by
// name), SELECTED, STDINDEX, then the blocks STDVALUES ("value,mark;" per
// line) and STANDARDS ("x,y;" per line), numbers as the shortest text that
// reads back unchanged, with a decimal point whatever the locale. Reading STANDARDS
// fits the curve; a reader that meets the items in another order calls
// CalcCoefficients afterwards.
void Calibration::Registrate(TLoadList* list, int access, void*)
{
    if (access != TLOADER_READ)
        m_readCurrent = m_stdInfo.GetCurrentIndex();
    else
        m_readCurrent = -1;
    // The order matters on reading: STDVALUES uses the index read from STDINDEX, and STANDARDS
    // fits with the equation read before it.
    list->Registrate("FLAGS", &m_flags);
    m_equation.TRegistrate("EQUATION", list, access);
    m_stdParam.TRegistrate("STDPARAMETER", list, access);
    list->Registrate("SELECTED", &m_selected);
    list->Registrate("STDINDEX", &m_readCurrent);
    list->Registrate("STDVALUES", TLoadList::LoaderLink(this, &Calibration::WriteStdValues));
    list->Registrate("STANDARDS", TLoadList::LoaderLink(this, &Calibration::WriteStd));
}

namespace {

// The text of a raw block up to its closing brace (consumed); false at the
// end of the file.
bool ReadBlock(TLoader* loader, std::string& text)
{
    // The text collected so far stays in text even on failure, so callers must check the result
    // before parsing it.
    char c = 0;
    while (loader->GetChar(&c) == 0) {
        if (c == '}') return true;
        text += c;
    }
    return false;
}

// The shortest text that reads back to the same double (locale free).
SV::String Shortest(double v)
{
    // The shortest form of a double needs at most 24 characters, so the buffer cannot run out.
    // to_chars writes no terminating zero, hence the explicit length.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return SV::String(std::string_view(buf, size_t(r.ptr - buf)));
}

bool Blank(const char* p, const char* end)
{
    for (; p < end; ++p)
        if (!TLoader::IsWhiteSpace(*p)) return false;
    return true;
}

// "a,b;" entries of a raw block; false for anything else.
bool ParsePairs(const std::string& text, std::vector<std::pair<double, double>>& out)
{
    // Each entry needs its semicolon, the last one too: "1,10;2,20;" gives two pairs, while
    // "1,10;2,20" is refused. Empty text is valid and gives none. On failure out may already hold
    // earlier pairs, so callers must discard it.
    size_t pos = 0;
    while (true) {
        while (pos < text.size() && TLoader::IsWhiteSpace(text[pos]))
            ++pos;
        if (pos >= text.size()) return true;
        const size_t end = text.find(';', pos);
        if (end == std::string::npos) return false;
        const std::string entry = text.substr(pos, end - pos);
        const size_t comma = entry.find(',');
        if (comma == std::string::npos) return false;
        const std::string a = entry.substr(0, comma), b = entry.substr(comma + 1);
        char* stop = nullptr;
        const double va = CNumber::StrToD(a.c_str(), &stop);
        // If stop has not moved, there was no number at all; anything but white space after the
        // number, as in "1x", is refused too.
        if (stop == a.c_str() || !Blank(stop, a.c_str() + a.size())) return false;
        const double vb = CNumber::StrToD(b.c_str(), &stop);
        if (stop == b.c_str() || !Blank(stop, b.c_str() + b.size())) return false;
        if (!std::isfinite(va) || !std::isfinite(vb)) return false;
        out.emplace_back(va, vb);
        pos = end + 1;
    }
}

} // namespace

void Calibration::WriteStdValues(TLoader* loader, void*)
{
    // Serves both directions despite its name. On reading, a malformed block sets the loader's
    // error and leaves the present list unchanged.
    if (loader->GetAccess() == TLOADER_READ) {
        std::string text;
        std::vector<std::pair<double, double>> pairs;
        if (!ReadBlock(loader, text) || !ParsePairs(text, pairs)) {
            loader->SetError(XERR_BADFORMAT, "Calibration");
            return;
        }
        StdValueList info;
        // Marks are parsed as doubles and clamped before the cast, because converting a value
        // outside uint16_t is undefined: 70000 becomes 65535 and -3 becomes 0.
        for (const auto& [v, m] : pairs)
            info.Add(StdValue(v, uint16_t(std::clamp(m, 0.0, 65535.0))));
        info.SetCurrentIndex(m_readCurrent);
        m_stdInfo = info;
        return;
    }
    for (const StdValue& v : m_stdInfo) {
        // The cast to unsigned makes the mark print as a number.
        const SV::String line = Shortest(v.value) + "," + SV::String(unsigned(v.mark)) + ";\n";
        loader->WriteOK(line.GetStr(), line.Len());
    }
}

void Calibration::WriteStd(TLoader* loader, void*)
{
    if (loader->GetAccess() == TLOADER_READ) {
        std::string text;
        std::vector<std::pair<double, double>> pairs;
        if (!ReadBlock(loader, text) || !ParsePairs(text, pairs)) {
            loader->SetError(XERR_BADFORMAT, "Calibration");
            return;
        }
        std::vector<double> x, y;
        for (const auto& [a, b] : pairs) {
            x.push_back(a);
            y.push_back(b);
        }
        m_std = XYArray(x, y, XY_X_VALUES | XY_Y_VALUES);
        // The curve is fitted at once with the equation held at this moment, and the fit flags
        // read from FLAGS are worked out again.
        Refit();
        return;
    }
    // The pairs are written in their stored order with repeats kept, so a later read passes the
    // same values to the fit.
    for (int i = 0; i < GetStdCount(); ++i) {
        const SV::String line = Shortest(GetStdValue(i)) + "," + Shortest(GetStdSignal(i)) + ";\n";
        loader->WriteOK(line.GetStr(), line.Len());
    }
}
