#pragma once
// One calibration: standards (x the known standard value, y the measured
// value), the equation chosen for them with its options, the standard
// parameter (method, standard list, unit, digits), the standard value list
// the user assigns from, and the curve fitted to the standards. The curve is
// refitted whenever the standards or the equation change, so every
// conversion and text always belongs to the present standards.

#include "base/geometry/xy_array.h"
#include "base/persist/load_data.h"
#include "base/persist/text_loader.h"
#include "calcurves/cali_value_info.h"
#include "calcurves/calibration_param.h"
#include "calcurves/equation_curve.h"
#include "calcurves/std_value_list.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace SV {
class OutputDevice;
class Pen;
} // namespace SV
class XMap;

// Status flags of a calibration. The library sets and clears the three fit
// flags on every fit; the others belong to the callers, which keep their own
// bits in the same word (the run-length module its 0x100000 and up).
constexpr uint32_t CALI_FLAG_NOT_MONOTONE = 0x10;
constexpr uint32_t CALI_FLAG_CORRELATION_INSUFFICIENT = 0x20;
constexpr uint32_t CALI_FLAG_BKG_NOT_DETERMINED = 0x40;
constexpr uint32_t CALI_FLAG_BKG_NOT_COMPLETED = 0x80;
constexpr uint32_t CALI_FLAG_ACCURACY_INSUFFICIENT = 0x100;
constexpr uint32_t CALI_FLAG_IMPORTED = 0x2000;
constexpr uint32_t CALI_FIT_FLAGS =
    CALI_FLAG_NOT_MONOTONE | CALI_FLAG_CORRELATION_INSUFFICIENT | CALI_FLAG_ACCURACY_INSUFFICIENT;

// Thresholds of the fit flags (see kvcal.h).
constexpr double CALI_MIN_CORRELATION = 0.95;
constexpr double CALI_MAX_RECALC_DEVIATION = 0.05;

// The value the vector conversions write where there is none.
constexpr double CALI_NO_VALUE = 1e100;

class Calibration : public XLoadData, public TLoadData
{
public:
    Calibration();
    Calibration(const Calibration& o);
    Calibration& operator=(const Calibration& o);
    ~Calibration() override;

    // Status flags.
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t f) { m_flags = f; }
    void AddFlags(uint32_t f) { m_flags |= f; }
    void ClearFlags(uint32_t f) { m_flags &= ~f; }
    bool HasAllFlags(uint32_t f) const { return (m_flags & f) == f; }
    bool HasAnyFlags(uint32_t f) const { return (m_flags & f) != 0; }
    // Shown in the graph.
    bool IsSelected() const { return m_selected; }
    void Select(bool on) { m_selected = on; }
    // Non-zero while the calibration holds a result that a change of the
    // standard list would reset; kept for the modules, not read here.
    int GetResultState() const { return m_resultState; }
    void SetResultState(int s) { m_resultState = s; }

    // Equation.
    const EquationParam& GetEquationParam() const { return m_equation; }
    void SetEquationParam(const EquationParam& p);
    void SetForceZero(bool on);
    const EquationInfo* GetEquationInfo() const;

    // Standard parameter.
    const StdParam& GetStdParam() const { return m_stdParam; }
    void SetStdParam(const StdParam& p) { m_stdParam = p; }
    SV::String GetStdListName() const { return m_stdParam.GetStdName(); }
    SV::String GetStdUnit() const { return m_stdParam.GetUnit(); }
    void SetStdUnit(const SV::String& unit) { m_stdParam.SetUnit(unit); }
    short GetStdDigits() const { return m_stdParam.GetDigits(); }
    // The standards were entered by hand: no standard list is named.
    void SetUserDefined() { m_stdParam.SetStdName(SV::String()); }

    // The standard value list the user assigns from.
    const StdValueList& GetStdInfoList() const { return m_stdInfo; }
    StdValueList& GetStdInfoList() { return m_stdInfo; }
    // Copies values and current index (an empty list clears it).
    void SetStdInfoList(const StdValueList& list) { m_stdInfo = list; }
    // Value i of that list with the standard digits ("%.*lf", C locale);
    // empty for an invalid index.
    SV::String GetStdInfoValueText(int i) const;

    // Standards.
    const XYArray& GetStd() const { return m_std; }
    int GetStdCount() const { return int(m_std.GetCount()); }
    double GetStdValue(int i) const { return m_std.X(uint32_t(i)); }
    double GetStdSignal(int i) const { return m_std.Y(uint32_t(i)); }
    // Standard value i with the standard digits; empty for an invalid index.
    SV::String GetStdValueText(int i) const;
    // Replaces the standards by n pairs (x standard, y measured; null arrays
    // with n = 0 clear them) and refits. Returns 1 when the standards were
    // already exactly these (nothing changes) unless force is set, 0 when
    // they were replaced, -1 for invalid input (negative n, a missing array,
    // a value that is not finite), which changes nothing.
    int SetStd(const double* x, const double* y, int n, bool force);
    int SetStd(const XYArray& standards);

    // The fitted curve, or null without an equation; its error tells whether
    // it is usable.
    const EquationCurve* GetCurve() const { return m_curve.get(); }
    // 0 when the curve is usable, else its CaliError.
    int GetCurveError() const;
    // Fits again; returns GetCurveError(). InitEquation is the same.
    int CalcCoefficients();
    int InitEquation() { return CalcCoefficients(); }
    // Enough distinct standard values for the equation with its options
    // (the origin counts as one when an interpolating curve is forced
    // through it). EnoughStds(n): n would be enough.
    bool EnoughStds() const;
    bool EnoughStds(int n) const;

    // Conversions by the fitted curve; 0 or a CaliError.
    int Calibrate(double measured, double& standard) const;
    int Calculate(double standard, double& measured) const;
    // Every record: result and state (CALI_STATE_*). Returns 0 when the
    // curve is usable (single records may still have no result), else the
    // curve's error with every record marked CALI_STATE_NO_CURVE.
    int Calibrate(std::vector<CaliValueInfo>& values) const;
    int Calibrate(CaliValueInfo* values, int n) const;

    // The same conversions by a curve of this calibration's equation fitted
    // to other standards (a lane's own standards). The vector forms write
    // CALI_NO_VALUE where there is no value and return 0 when the curve is
    // usable.
    int Calibrate(const XYArray& standards, double measured, double& standard) const;
    int Calibrate(const XYArray& standards, std::vector<double>& results,
                  const std::vector<double>& measured) const;
    int Calibrate(const XYArray& standards, std::vector<CaliValueInfo>& values) const;
    int Calculate(const XYArray& standards, double standard, double& measured) const;
    int Calculate(const XYArray& standards, const std::vector<double>& values,
                  std::vector<double>& measured) const;

    // Texts of the curve: see EquationCurve; empty without a usable curve.
    SV::String GetFormularText(const SV::String& xName, const SV::String& yName, double xFactor,
                               double yFactor, int digits) const;
    // Coefficient of determination, 0 without one.
    double GetCorrelation() const;

    // Takes over everything of another calibration.
    void ImportData(const Calibration& other);
    // Removes standards and curve fit flags; equation, standard parameter and
    // standard value list stay.
    void ClearStd();

    // Draws the curve over the map's x range: solid within the standards,
    // dotted where it is extrapolated.
    void DrawGraph(SV::OutputDevice* dev, const XMap& map, const SV::Pen& pen) const;
    // flags 0x1: a cross at every standard; 0x2: dotted vertical lines at the
    // lowest and the highest standard value (where extrapolation begins).
    void DrawStd(SV::OutputDevice* dev, const XMap& map, const SV::Pen& pen, int flags) const;

    // The entries of one calibration in the binary tagged format (the nested
    // list of tag 101 of the calibration graphs).
    void Registrate(XLoadList* list, short mode, void* user) override;
    // The same in the labelled text format (calibration files).
    void Registrate(TLoadList* list, int access, void* arg) override;

private:
    void Refit();
    std::unique_ptr<EquationCurve> FitTo(const XYArray& standards, int& error) const;
    void AfterRead(XLoadList* list);
    // Raw blocks of the text form, read or written by the loader's access.
    void WriteStd(TLoader* loader, void*);
    void WriteStdValues(TLoader* loader, void*);
    SV::String ValueText(double v) const;

    uint32_t m_flags = 0;
    EquationParam m_equation;
    StdParam m_stdParam;
    StdValueList m_stdInfo;
    XYArray m_std;
    bool m_selected = true;
    int m_resultState = 0;
    std::shared_ptr<const EquationCurve> m_curve;
    // Read buffers of the stored form.
    std::vector<double> m_readX, m_readY, m_readInfo;
    std::vector<short> m_readMarks;
    short m_readCurrent = -1;
    short m_readFlags = 0;
    int32_t m_readState = 0;
};
