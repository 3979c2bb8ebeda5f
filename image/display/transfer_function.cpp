/*
 * Computes display curves that turn a grey level into a value from 0 to 1, and manages the curve
 * data that handles share. The handle's setters first call uniquedata(), which clones shared data,
 * and then write, so they need a handle that holds data. Each kind's calc settles the levels at or
 * beyond the ends of the range first and applies its formula only strictly between them. The PSL
 * kind also keeps a factor derived from its latitude and levels, which init() must renew after
 * either changes.
 */
#include "image/display/transfer_function.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLn10 = 2.302585092994046;

// The fraction of the display range, or -1 / 2 for below / above it.
inline double Fraction(int32_t v, int32_t low, int32_t high)
{
    // The ends are not tested here; callers have already handled v <= low and v >= high, so the
    // divisor is at least 3. With low 0 and high 255, level 64 gives 64 / 256 = 0.25.
    return double(v - low) / (double(high) - double(low) + 1.0);
}

} // namespace

// ---------------------------------------------------------------- Data

TransferFunction::Data::~Data() = default;

std::shared_ptr<TransferFunction::Data> TransferFunction::Data::clone() const
{
    // uniquedata() takes an empty result as a sign to keep the shared data.
    return nullptr;
}

// Pure virtual in the class but still defined, so that a kind can call it by its qualified name,
// as LinearData does.
double TransferFunction::Data::calc(int32_t v, int32_t low, int32_t high) const
{
    if (v <= low) return 0.0;
    if (v >= high) return 1.0;
    return Fraction(v, low, high);
}

void TransferFunction::Data::calcLevels(int32_t first, int32_t count, int32_t low, int32_t high,
                                        double* out) const
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = calc(first + i, low, high);
}

int TransferFunction::Data::getGammaRange(double& min, double& max) const
{
    min = 0.1;
    max = 10.0;
    return 2;
}

SV::T_RANGE<short> TransferFunction::Data::getLevelRange() const
{
    return SV::T_RANGE<short>(0, 181);
}

// Two scales meet at level 90, which is gamma 1: steps of 0.01 below it and of 0.1 above. Gamma
// 0.5 is level 40, gamma 2.5 is level 105.
short TransferFunction::Data::getGammaLevel() const
{
    if (m_gamma < 1.0) return short(std::floor((m_gamma - 0.1) * 100.0 + 0.5));
    if (m_gamma > 1.0) return short(std::floor((m_gamma - 1.0) * 10.0 + 90.0 + 0.5));
    return 90;
}

void TransferFunction::Data::setGammaLevel(short level)
{
    double g = 1.0;
    if (level < 90)
        g = level / 100.0 + 0.1;
    else if (level > 90)
        g = (level - 90) / 10.0 + 1.0;
    // Levels outside 0 to 180 end at the limits: 200 would give 12 and is stored as 10.
    m_gamma = std::clamp(g, 0.1, 10.0);
}

double TransferFunction::Data::gamma(double x) const
{
    // Needs x above 0, which the callers' end tests ensure. For x = 0.25 and gamma 2 the result is
    // 0.5.
    return std::exp(std::log(x) / m_gamma);
}

// ---------------------------------------------------------------- handle

TransferFunction::~TransferFunction() = default;

void TransferFunction::uniquedata()
{
    // A sole owner is changed in place. With other owners this handle moves to a copy, and the
    // others keep the old values.
    if (m_data && m_data.use_count() > 1) {
        std::shared_ptr<Data> copy = m_data->clone();
        if (copy) m_data = std::move(copy);
    }
}

void TransferFunction::SetName(const SV::String& name)
{
    uniquedata();
    m_data->m_name = name;
}

void TransferFunction::SetGamma(double gamma)
{
    uniquedata();
    m_data->m_gamma = gamma;
}

void TransferFunction::SetGammaLevel(short level)
{
    uniquedata();
    m_data->setGammaLevel(level);
}

TransferFunction TransferFunction::Clone() const
{
    // The result is a plain TransferFunction, but its data keeps its kind, so the virtual calls
    // still reach the right curve.
    if (!m_data) return TransferFunction();
    return TransferFunction(m_data->clone());
}

// ---------------------------------------------------------------- linear

LinearTransferFunction::LinearData::LinearData(int number)
    : Data("Quantum level", number, 1.0, false)
{
}

std::shared_ptr<TransferFunction::Data> LinearTransferFunction::LinearData::clone() const
{
    // Each kind must copy itself as its own type, since the copy's type decides which calc runs
    // later.
    return std::make_shared<LinearData>(*this);
}

double LinearTransferFunction::LinearData::calc(int32_t v, int32_t low, int32_t high) const
{
    return Data::calc(v, low, high);
}

void LinearTransferFunction::LinearData::calcLevels(int32_t first, int32_t count, int32_t low,
                                                    int32_t high, double* out) const
{
    // The values of calc in three runs (0 up to low, the fraction inside,
    // 1 from high), so that the fraction's loop has no branch and no call.
    if (count <= 0) return;
    // Sums are formed in 64 bits so that they cannot overflow near the int32_t limits. The count
    // is positive here, which gives clamp a valid interval.
    const int64_t end = int64_t(first) + count;
    const int64_t zeroEnd = std::clamp<int64_t>(int64_t(low) + 1, first, end);
    // Not below zeroEnd, so with high <= low the middle run is empty and levels above low get 1,
    // as in calc. For first 0, count 10, low 2, high 6 the runs are 0 to 2, 3 to 5 (0.2, 0.4, 0.6)
    // and 6 to 9.
    const int64_t midEnd = std::clamp<int64_t>(high, zeroEnd, end);
    const double den = double(high) - double(low) + 1.0;
    int32_t i = 0;
    for (; first + i < zeroEnd; ++i)
        out[i] = 0.0;
    const int32_t mid = int32_t(midEnd - first);
    const int32_t from = first - low;
    for (; i < mid; ++i)
        out[i] = double(from + i) / den;
    for (; i < count; ++i)
        out[i] = 1.0;
}

LinearTransferFunction::LinearTransferFunction(int number)
    : TransferFunction(std::make_shared<LinearData>(number))
{
}

// ---------------------------------------------------------------- gamma

GammaTransferFunction::GammaData::GammaData(int number, double gamma)
    : Data("Gamma", number, gamma, true)
{
}

std::shared_ptr<TransferFunction::Data> GammaTransferFunction::GammaData::clone() const
{
    return std::make_shared<GammaData>(*this);
}

double GammaTransferFunction::GammaData::calc(int32_t v, int32_t low, int32_t high) const
{
    if (v <= low) return 0.0;
    if (v >= high) return 1.0;
    return gamma(Fraction(v, low, high));
}

GammaTransferFunction::GammaTransferFunction(int number, double gamma)
    : TransferFunction(std::make_shared<GammaData>(number, gamma))
{
}

// ---------------------------------------------------------------- gamma 2

Gamma2TransferFunction::Gamma2Data::Gamma2Data(int number, double gamma)
    : Data("Gamma", number, gamma, true)
{
}

std::shared_ptr<TransferFunction::Data> Gamma2TransferFunction::Gamma2Data::clone() const
{
    return std::make_shared<Gamma2Data>(*this);
}

double Gamma2TransferFunction::Gamma2Data::calc(int32_t v, int32_t low, int32_t high) const
{
    if (v <= low) return 0.0;
    if (v >= high) return 1.0;
    // With gamma 1 both differences below would be 0, and the quotient 0 / 0.
    if (m_gamma == 1.0) return Fraction(v, low, high);
    const double lg = std::log(m_gamma);
    // exp(n * lg) is gamma^n. For gamma 1.02, low 0 and high 100, level 50 gives about 0.27, below
    // the straight line.
    return (std::exp((double(v) - low) * lg) - 1.0) / (std::exp((double(high) - low) * lg) - 1.0);
}

int Gamma2TransferFunction::Gamma2Data::getGammaRange(double& min, double& max) const
{
    min = 0.98;
    max = 1.02;
    return 4;
}

SV::T_RANGE<short> Gamma2TransferFunction::Gamma2Data::getLevelRange() const
{
    return SV::T_RANGE<short>(0, 400);
}

short Gamma2TransferFunction::Gamma2Data::getGammaLevel() const
{
    // One level is 0.0001 of gamma, so gamma 1 is level 200.
    return short(std::floor((m_gamma - 0.98) * 10000.0 + 0.5));
}

void Gamma2TransferFunction::Gamma2Data::setGammaLevel(short level)
{
    m_gamma = std::clamp(level / 10000.0 + 0.98, 0.98, 1.02);
}

Gamma2TransferFunction::Gamma2TransferFunction(int number, double gamma)
    : TransferFunction(std::make_shared<Gamma2Data>(number, gamma))
{
}

// ---------------------------------------------------------------- S curve

SigmoidalTransferFunction::SigmoidalData::SigmoidalData(int number, double gamma)
    : Data("S Curve", number, gamma, true)
{
}

std::shared_ptr<TransferFunction::Data> SigmoidalTransferFunction::SigmoidalData::clone() const
{
    return std::make_shared<SigmoidalData>(*this);
}

double SigmoidalTransferFunction::SigmoidalData::calc(int32_t v, int32_t low, int32_t high) const
{
    if (v <= low) return 0.0;
    if (v >= high) return 1.0;
    // d runs from 0 to 2, and the upper half mirrors the lower, both meeting at 0.5. With gamma 2,
    // d = 0.25 gives 0.25 and d = 1.75 gives 0.75.
    const double d = 2.0 * Fraction(v, low, high);
    if (d > 1.0) return 1.0 - 0.5 * gamma(2.0 - d);
    return 0.5 * gamma(d);
}

SigmoidalTransferFunction::SigmoidalTransferFunction(int number, double gamma)
    : TransferFunction(std::make_shared<SigmoidalData>(number, gamma))
{
}

// ---------------------------------------------------------------- PSL

PslTransferFunction::PslData::PslData(const SV::String& name, int number, int latitude,
                                      int32_t levels)
    : Data(name, number, 1.0, false), m_latitude(latitude), m_levels(levels)
{
    init();
}

std::shared_ptr<TransferFunction::Data> PslTransferFunction::PslData::clone() const
{
    return std::make_shared<PslData>(*this);
}

void PslTransferFunction::PslData::init()
{
    // Makes exp(m_levels * m_k) equal 10^latitude. Zero levels give 0 instead of a division by
    // zero, and calc then falls back to the fraction.
    m_k = m_levels != 0 ? m_latitude * kLn10 / double(m_levels) : 0.0;
}

double PslTransferFunction::PslData::calc(int32_t v, int32_t low, int32_t high) const
{
    if (v <= low) return 0.0;
    if (v >= high) return 1.0;
    const double span = std::exp((double(high) - low) * m_k) - 1.0;
    if (span == 0.0) return Fraction(v, low, high);
    // Scaled to start at 0 and reach 1 at high. Latitude 2 over 100 levels, with low 0 and high
    // 100, gives (10 - 1) / (100 - 1), about 0.09, at level 50.
    return (std::exp((double(v) - low) * m_k) - 1.0) / span;
}

PslTransferFunction::PslTransferFunction(const SV::String& name, int number, int latitude,
                                         int32_t levels)
    : TransferFunction(std::make_shared<PslData>(name, number, latitude, levels))
{
}

PslTransferFunction::PslData* PslTransferFunction::uniquepsldata()
{
    uniquedata();
    // Fetched only after uniquedata(), which may have replaced the data; an earlier pointer could
    // still refer to the shared object.
    return psldata();
}

void PslTransferFunction::SetLatitude(int latitude)
{
    PslData* d = uniquepsldata();
    d->m_latitude = latitude;
    // Without this calc would go on using the factor of the old latitude.
    d->init();
}

void PslTransferFunction::SetLevels(int32_t levels)
{
    PslData* d = uniquepsldata();
    d->m_levels = levels;
    d->init();
}
