/*
 * Keeps one constant table of the calibration equations and answers lookups by id and by name from
 * it. An id is also the index of its row, so GetEquation is a range check and an array access, and
 * GetNameById goes through it. GetIdByName searches the table first and the aliases after it. From
 * a row, CreateCurve picks the curve class for the kind, and GetMinStdCount works out how many
 * standards the options leave necessary. The pointers handed out point into the table, so callers
 * must not delete them.
 */
#include "calcurves/equation_pool.h"

#include "calcurves/calibration_param.h"
#include "calcurves/equation_curve.h"

#include <array>

namespace {

constexpr unsigned short L = EQUATION_CAN_FORCE_LINEAR;
constexpr unsigned short Z = EQUATION_CAN_FORCE_ZERO;
constexpr unsigned short W = EQUATION_CAN_WEIGHT;

// The pool. The names are stored in files and settings: never change them.
const std::array<EquationInfo, 12> kPool = {{
    {0, "None", EQUATION_KIND_NONE, 0, 0},
    {1, "Linear Interpolation", EQUATION_KIND_LINEAR_INTERPOLATION, Z, 2},
    {2, "Linear Regression", EQUATION_KIND_LINEAR_REGRESSION, Z | W, 2, 1},
    {3, "Hyperbolic Interpolation", EQUATION_KIND_HYPERBOLIC_INTERPOLATION, 0, 2},
    {4, "Hyperbolic Regression", EQUATION_KIND_HYPERBOLIC_REGRESSION, W, 2, 1},
    {5, "Polynominal Approximation 2nd Degree", EQUATION_KIND_POLYNOMIAL, L | Z | W, 3, 2},
    {6, "Hyperbolic Regression 3 Parameters", EQUATION_KIND_HYPERBOLA3_REGRESSION, W, 3},
    {7, "Polynominal Approximation 3rd Degree", EQUATION_KIND_POLYNOMIAL, L | Z | W, 4, 3},
    {8, "Spline Interpolation Natural", EQUATION_KIND_SPLINE, Z, 2, SPLINE_NATURAL},
    {9, "Spline Interpolation Monotone", EQUATION_KIND_SPLINE, Z, 2, SPLINE_MONOTONE},
    {10, "Spline Interpolation FMM", EQUATION_KIND_SPLINE, Z, 2, SPLINE_FMM},
    {11, "Polynominal Approximation 4th Degree", EQUATION_KIND_POLYNOMIAL, L | Z | W, 5, 4},
}};

// Further names that find an id: the family names of the modules' panels
// and the usual spelling of "polynomial".
struct Alias
{
    const char* name;
    short id;
};
// Each alias is compared as a whole name, not as a prefix, so a family name needs a row of its
// own. The ids must exist in kPool.
const Alias kAliases[] = {
    {"Polynominal Approximation", 5},
    {"Polynomial Approximation", 5},
    {"Polynomial Approximation 2nd Degree", 5},
    {"Polynomial Approximation 3rd Degree", 7},
    {"Polynomial Approximation 4th Degree", 11},
    {"Spline Interpolation", 8},
};

} // namespace

short EquationInfo::GetMinStdCount(int32_t optionFlags) const
{
    // An option counts only where the equation has the capability: the origin flag on id 4 is
    // ignored and the count stays 2.
    const bool zero = CanForceZero() && (optionFlags & EQUATION_FORCE_ZERO);
    const bool linear = CanForceLinear() && (optionFlags & EQUATION_FORCE_LINEAR);
    switch (m_kind) {
    case EQUATION_KIND_LINEAR_REGRESSION:
        return zero ? 1 : 2;
    case EQUATION_KIND_POLYNOMIAL: {
        // One parameter for each power of x and one for the constant: degree 2 gives 3, forced
        // linear 2. The origin removes the constant, which leaves 2 and 1.
        const short params = short((linear ? 1 : m_degree) + 1);
        return zero ? short(params - 1) : params;
    }
    // Interpolations keep their 2 with the origin option as well, because (0, 0) then counts as
    // one of the points.
    default:
        return m_minStds;
    }
}

bool EquationInfo::IsInterpolating() const
{
    // These are the kinds that CreateCurve turns into an InterpolationCurve or a SplineCurve; a
    // new kind has to be entered in both places.
    return m_kind == EQUATION_KIND_LINEAR_INTERPOLATION ||
           m_kind == EQUATION_KIND_HYPERBOLIC_INTERPOLATION || m_kind == EQUATION_KIND_SPLINE;
}

std::unique_ptr<EquationCurve> EquationInfo::CreateCurve() const
{
    switch (m_kind) {
    case EQUATION_KIND_LINEAR_INTERPOLATION:
    case EQUATION_KIND_HYPERBOLIC_INTERPOLATION:
        return std::make_unique<InterpolationCurve>(*this);
    case EQUATION_KIND_LINEAR_REGRESSION:
    case EQUATION_KIND_HYPERBOLIC_REGRESSION:
    case EQUATION_KIND_POLYNOMIAL:
        return std::make_unique<RegressionCurve>(*this);
    case EQUATION_KIND_HYPERBOLA3_REGRESSION:
        return std::make_unique<HyperbolaCurve>(*this);
    case EQUATION_KIND_SPLINE:
        return std::make_unique<SplineCurve>(*this);
    // Leads to the null return below, so callers must check the result before using it.
    case EQUATION_KIND_NONE:
        break;
    }
    return nullptr;
}

SV::String EquationPool::GetNameById(short id)
{
    const EquationInfo* info = GetEquation(id);
    return info ? SV::String(info->GetName()) : SV::String();
}

short EquationPool::GetIdByName(const SV::String& name)
{
    for (const EquationInfo& info : kPool)
        if (name.IEquals(SV::String(info.GetName()))) return info.GetId();
    for (const Alias& a : kAliases)
        if (name.IEquals(SV::String(a.name))) return a.id;
    return EQUATION_NONE;
}

const EquationInfo* EquationPool::GetEquation(short id)
{
    // The index works only while the rows stand in id order without gaps. A new equation goes at
    // the end and needs a larger array size and EQUATION_LAST raised with it.
    if (id < 0 || id > EQUATION_LAST) return nullptr;
    return &kPool[size_t(id)];
}
