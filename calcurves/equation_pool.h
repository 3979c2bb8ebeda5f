#pragma once
// The equation pool: every calibration curve the library offers, by a short
// id and a stable name. Names are stored in standard methods files and in
// settings, so they never change; see calcurves/kvcal.h for what each
// curve is and what its options do.

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class EquationCurve;

// What an equation can do with the option flags of an EquationParam.
constexpr unsigned short EQUATION_CAN_FORCE_LINEAR = 0x1;
constexpr unsigned short EQUATION_CAN_FORCE_ZERO = 0x2;
constexpr unsigned short EQUATION_CAN_WEIGHT = 0x4;

// The curve families.
enum EquationKind : short
{
    EQUATION_KIND_NONE = 0,
    EQUATION_KIND_LINEAR_INTERPOLATION,
    EQUATION_KIND_LINEAR_REGRESSION,
    EQUATION_KIND_HYPERBOLIC_INTERPOLATION,
    EQUATION_KIND_HYPERBOLIC_REGRESSION,
    EQUATION_KIND_HYPERBOLA3_REGRESSION,
    EQUATION_KIND_POLYNOMIAL,
    EQUATION_KIND_SPLINE
};

// End conditions of the cubic spline curves.
enum SplineEnds : short
{
    SPLINE_NATURAL = 0,  // second derivative 0 at both ends
    SPLINE_MONOTONE = 1, // monotone piecewise cubic (Fritsch and Carlson)
    SPLINE_FMM = 2       // third derivative of the cubic through the four end standards
};

class EquationInfo
{
public:
    EquationInfo(short id, const char* name, EquationKind kind, unsigned short capabilities,
                 short minStds, short degree = 0)
        : m_id(id), m_name(name), m_kind(kind), m_capabilities(capabilities), m_minStds(minStds),
          m_degree(degree)
    {
    }

    short GetId() const { return m_id; }
    const char* GetName() const { return m_name; }
    EquationKind GetKind() const { return m_kind; }
    // EQUATION_CAN_* bits.
    unsigned short GetFlags() const { return m_capabilities; }
    bool HasFlags(unsigned short f) const { return (m_capabilities & f) == f; }
    bool CanForceLinear() const { return HasFlags(EQUATION_CAN_FORCE_LINEAR); }
    bool CanForceZero() const { return HasFlags(EQUATION_CAN_FORCE_ZERO); }
    bool CanWeight() const { return HasFlags(EQUATION_CAN_WEIGHT); }
    // Standards (distinct standard values) the curve needs without options.
    short GetMinStdCount() const { return m_minStds; }
    // With the option flags that take effect on this equation.
    short GetMinStdCount(int32_t optionFlags) const;
    // Polynomial degree, or the spline's SplineEnds.
    short GetDegree() const { return m_degree; }
    // True for the curves that pass through every standard.
    bool IsInterpolating() const;
    // A new, unfitted curve of this equation (none for id 0).
    std::unique_ptr<EquationCurve> CreateCurve() const;

private:
    short m_id;
    const char* m_name;
    EquationKind m_kind;
    unsigned short m_capabilities;
    short m_minStds;
    short m_degree;
};

class EquationPool
{
public:
    static constexpr short EQUATION_NONE = 0;
    static constexpr short EQUATION_FIRST = 1;
    static constexpr short EQUATION_LAST = 11;

    // The name of an id; empty for an id the pool does not know.
    static SV::String GetNameById(short id);
    // The id of a name (without regard to case); 0 ("None") for a name the
    // pool does not know. The family names "Polynominal Approximation" and
    // "Spline Interpolation" and the spelling "Polynomial" find their
    // principal member too.
    static short GetIdByName(const SV::String& name);
    // The description of an id (0 included), or null.
    static const EquationInfo* GetEquation(short id);
    // Ids 0 to EQUATION_LAST.
    static int GetCount() { return EQUATION_LAST + 1; }
};
