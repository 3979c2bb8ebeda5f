#pragma once
// Fitted calibration curves: y = f(x) with x the standard (known) value and
// y the measured value. A curve is fitted to standards once and then
// evaluated both ways: Calculate gives the measured value of a standard
// value, Calibrate the standard value of a measured one (the inverse).
// Eigen stays inside the library's sources.

#include "calcurves/equation_pool.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class PropertyList;

// Results of fitting and of the conversions (0 is success).
enum CaliError : int
{
    CALI_OK = 0,
    CALI_NO_EQUATION = 1,     // equation id 0 or one the pool does not know
    CALI_TOO_FEW_STDS = 2,    // fewer distinct standard values than the curve needs
    CALI_X_NOT_POSITIVE = 3,  // hyperbolic curves need standard values above 0
    CALI_BAD_WEIGHTS = 4,     // 1/X needs standard values above 0, 1/X squared values other than 0
    CALI_SINGULAR = 5,        // the standards do not determine the curve
    CALI_NO_CONVERGENCE = 6,  // the nonlinear fit did not converge
    CALI_NOT_FINITE = 7,      // a standard, a value or a coefficient is not a finite number
    CALI_POLE_IN_RANGE = 8,   // the hyperbola's pole lies within the standards' range
    CALI_NO_SOLUTION = 9,     // Calibrate: the curve never takes the measured value
    CALI_OUTSIDE_DOMAIN = 10, // Calculate: the curve is not defined at the standard value
    CALI_NOT_FITTED = 11      // the curve has not been fitted
};

class EquationCurve
{
public:
    explicit EquationCurve(const EquationInfo& info);
    EquationCurve(const EquationCurve&) = default;
    EquationCurve& operator=(const EquationCurve&) = delete;
    virtual ~EquationCurve();
    virtual std::unique_ptr<EquationCurve> Clone() const = 0;

    const EquationInfo& GetEquationInfo() const { return *m_info; }
    short GetEquationId() const { return m_info->GetId(); }

    // Fits the curve to the standards (x standard values, y measured values,
    // the same count) with the option flags and weight of an EquationParam;
    // options the equation cannot apply are ignored. Returns the error, also
    // kept as GetError().
    int Fit(const std::vector<double>& x, const std::vector<double>& y, int32_t flags,
            short weight);
    int GetError() const { return m_error; }
    bool IsValid() const { return m_error == CALI_OK; }
    // The option flags that took effect (EQUATION_FORCE_*, EQUATION_WEIGHTED).
    int32_t GetEffectiveFlags() const { return m_flags; }
    short GetWeight() const { return m_weight; }

    // The standards' range (with the origin when the curve is forced through it).
    double GetXMin() const { return m_xMin; }
    double GetXMax() const { return m_xMax; }
    // Whether x lies outside that range.
    bool IsExtrapolated(double x) const;

    // Measured value of a standard value; 0 or a CaliError.
    int Calculate(double x, double& y) const;
    // Standard value of a measured value: inside the standards' range the
    // solution of smallest x, else the one nearest to the range; 0 or a
    // CaliError.
    int Calibrate(double y, double& x) const;

    // Strictly increasing or decreasing over the standards' range.
    bool IsMonotone() const { return m_monotone; }
    // Coefficient of determination of a regression (weighted when
    // weighted); 0 for the interpolating curves, which have none.
    double GetCorrelation() const { return m_correlation; }

    // Regressions: the coefficients in the standard value, ascending powers
    // (a + b x + c x^2 ...; hyperbolic a + b / x: a, b; the three-parameter
    // hyperbola a + b / (x - c): a, b, c). Empty for interpolating curves.
    const std::vector<double>& GetCoefficients() const { return m_coefficients; }

    // "y = 2.00 * x + 1.00" with the names (x and y when empty) and the
    // values shown divided by the factors (x / xFactor, y / yFactor); each
    // coefficient with PrecisionToKomma(|c|, digits) decimals, written in the
    // C locale. Interpolating curves give the equation's name.
    SV::String GetFormularText(const SV::String& xName, const SV::String& yName, double xFactor,
                               double yFactor, int digits) const;
    // Adds "Calibration Equation", "Calibration Curve" and, for a
    // regression, "Coefficient of Determination".
    void AddProperties(PropertyList& list, const SV::String& xUnit, const SV::String& yUnit,
                       double xFactor, double yFactor, int digits) const;
    // The square sign of the 8-bit character set (0xB2).
    static const char* getSquareChar();

protected:
    // The prepared standards: for interpolating curves sorted by x with
    // equal x merged into their mean y (and the origin added when forced),
    // for regressions as given. w holds the weights (1 without weighting).
    virtual int DoFit(const std::vector<double>& x, const std::vector<double>& y,
                      const std::vector<double>& w) = 0;
    // The curve at x, extrapolation included; false outside its domain.
    virtual bool Value(double x, double& y) const = 0;
    // The standard value of y; the default searches numerically.
    virtual int Invert(double y, double& x) const;
    // Points of the standards' range where the curve is sampled for the
    // inverse and the monotony test (ascending, both ends included).
    virtual void SamplePoints(std::vector<double>& t) const;
    // The right-hand side of the formula text; empty for interpolating curves.
    virtual SV::String FormulaBody(const SV::String& x, double xFactor, double yFactor,
                                   int digits) const;

    // Root of Value(t) - y between a and b whose values differ in sign.
    double Bisect(double a, double fa, double b, double fb, double y) const;
    static SV::String Coefficient(double c, int digits);
    // " + 2.0 * x" / " - 2.0 * x" terms after the first one.
    static SV::String Term(double c, const SV::String& factor, int digits, bool first);

    const EquationInfo* m_info;
    int m_error = CALI_NOT_FITTED;
    int32_t m_flags = 0;
    short m_weight = 0;
    double m_xMin = 0.0;
    double m_xMax = 0.0;
    bool m_monotone = false;
    double m_correlation = 0.0;
    std::vector<double> m_knots; // distinct standard values, ascending
    std::vector<double> m_coefficients;
};

// Piecewise curves through the standards: straight lines (linear
// interpolation) or, between neighbouring standards, y = a + b / x
// (hyperbolic interpolation). Beyond the ends the end pieces go on.
class InterpolationCurve : public EquationCurve
{
public:
    using EquationCurve::EquationCurve;
    std::unique_ptr<EquationCurve> Clone() const override;

protected:
    int DoFit(const std::vector<double>& x, const std::vector<double>& y,
              const std::vector<double>& w) override;
    bool Value(double x, double& y) const override;
    int Invert(double y, double& x) const override;

private:
    bool Hyperbolic() const;
    double U(double x) const { return Hyperbolic() ? 1.0 / x : x; }
    std::vector<double> m_u; // knots in the interpolation variable, ascending in x
    std::vector<double> m_y;
};

// Least squares in a polynomial of v, v = x (linear regression, polynomial
// approximation) or v = 1 / x (hyperbolic regression y = a + b / x), with
// or without the constant term, weighted or not.
class RegressionCurve : public EquationCurve
{
public:
    using EquationCurve::EquationCurve;
    std::unique_ptr<EquationCurve> Clone() const override;
    // The degree fitted (1 for a polynomial forced linear).
    int GetDegree() const { return m_degree; }

protected:
    int DoFit(const std::vector<double>& x, const std::vector<double>& y,
              const std::vector<double>& w) override;
    bool Value(double x, double& y) const override;
    int Invert(double y, double& x) const override;
    void SamplePoints(std::vector<double>& t) const override;
    SV::String FormulaBody(const SV::String& x, double xFactor, double yFactor,
                           int digits) const override;

private:
    bool Reciprocal() const;
    double Horner(double v) const;
    int m_degree = 1;
    bool m_constant = true;
    // The fit runs in t = (v - m_center) / m_scale for a well-conditioned
    // system; m_beta are the coefficients in t.
    double m_center = 0.0;
    double m_scale = 1.0;
    std::vector<double> m_beta;
};

// The three-parameter hyperbola y = a + b / (x - c), fitted by nonlinear
// least squares (Levenberg-Marquardt from the linearised fit). Its pole
// must lie outside the standards' range; the curve is the branch that holds
// the standards.
class HyperbolaCurve : public EquationCurve
{
public:
    using EquationCurve::EquationCurve;
    std::unique_ptr<EquationCurve> Clone() const override;

protected:
    int DoFit(const std::vector<double>& x, const std::vector<double>& y,
              const std::vector<double>& w) override;
    bool Value(double x, double& y) const override;
    int Invert(double y, double& x) const override;
    SV::String FormulaBody(const SV::String& x, double xFactor, double yFactor,
                           int digits) const override;

private:
    double m_a = 0.0, m_b = 0.0, m_c = 0.0;
    double m_side = 1.0; // sign of x - c on the standards' branch
};

// Cubic splines through the standards, held as values and slopes at the
// standards (Hermite form): natural, monotone (Fritsch and Carlson) or with
// the end conditions of Forsythe, Malcolm and Moler. Beyond the ends the
// tangent at the end standard goes on as a straight line.
class SplineCurve : public EquationCurve
{
public:
    using EquationCurve::EquationCurve;
    std::unique_ptr<EquationCurve> Clone() const override;

protected:
    int DoFit(const std::vector<double>& x, const std::vector<double>& y,
              const std::vector<double>& w) override;
    bool Value(double x, double& y) const override;
    void SamplePoints(std::vector<double>& t) const override;

private:
    std::vector<double> m_y;
    std::vector<double> m_m; // slopes at the knots
};
