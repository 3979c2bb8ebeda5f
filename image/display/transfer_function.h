#pragma once
// Display curves: a grey level inside a display range [low, high] maps to a
// fraction between 0 and 1. A TransferFunction is a handle on shared curve
// data; every change first makes the data its own (copying it by its own
// kind). The kinds only add their constructors.

#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class TransferFunction
{
public:
    class Data
    {
    public:
        Data(const SV::String& name, int number, double gamma, bool hasGamma)
            : m_name(name), m_number(number), m_gamma(gamma), m_hasGamma(hasGamma)
        {
        }
        virtual ~Data();

        // New data of the same kind and values (empty in the base).
        virtual std::shared_ptr<Data> clone() const;
        // 0 at or below low, 1 at or above high; the linear formula in the
        // base.
        virtual double calc(int32_t level, int32_t low, int32_t high) const = 0;
        // calc of the levels first .. first + count - 1 into out; a kind
        // whose formula is cheap gives it without a call per level.
        virtual void calcLevels(int32_t first, int32_t count, int32_t low, int32_t high,
                                double* out) const;
        // True when calc is the plain fraction (level - low) / (high - low
        // + 1) inside the range, whose values never fall as the level rises.
        virtual bool isFraction() const { return false; }
        // True when the values of calc, as computed, never fall as the
        // level rises and are never NaN.
        virtual bool rises() const { return isFraction(); }
        virtual int getGammaRange(double& min, double& max) const;
        virtual SV::T_RANGE<short> getLevelRange() const;
        virtual short getGammaLevel() const;
        virtual void setGammaLevel(short level);

        SV::String m_name;
        int m_number;
        double m_gamma;
        bool m_hasGamma;

    protected:
        // x raised to 1 / gamma.
        double gamma(double x) const;
        // A gamma for which gamma(x) keeps the order of the fractions of
        // neighbouring levels: those differ by at least 1 / 65536 of their
        // size, their powers by far more than the rounding of exp and log.
        bool orderedGamma() const { return m_gamma >= 1e-3 && m_gamma <= 1e3; }
    };

    // An empty handle (tests false).
    TransferFunction() = default;
    virtual ~TransferFunction();
    TransferFunction(const TransferFunction&) = default;
    TransferFunction& operator=(const TransferFunction&) = default;

    double Calc(int32_t level, int32_t low, int32_t high) const
    {
        return m_data->calc(level, low, high);
    }
    void CalcLevels(int32_t first, int32_t count, int32_t low, int32_t high, double* out) const
    {
        m_data->calcLevels(first, count, low, high, out);
    }
    const SV::String& GetName() const { return m_data->m_name; }
    void SetName(const SV::String& name);
    int GetNumber() const { return m_data->m_number; }
    double GetGamma() const { return m_data->m_gamma; }
    // Stored as given, without limits.
    void SetGamma(double gamma);
    bool HasGamma() const { return m_data->m_hasGamma; }
    bool IsFraction() const { return m_data->isFraction(); }
    bool Rises() const { return m_data->rises(); }
    short GetGammaLevel() const { return m_data->getGammaLevel(); }
    void SetGammaLevel(short level);
    int GetGammaRange(double& min, double& max) const { return m_data->getGammaRange(min, max); }
    SV::T_RANGE<short> GetLevelRange() const { return m_data->getLevelRange(); }

    // A new handle with its own copy of the data (empty for an empty one).
    TransferFunction Clone() const;
    explicit operator bool() const { return m_data != nullptr; }
    // True when both handles share one data.
    bool Shares(const TransferFunction& other) const { return m_data == other.m_data; }

protected:
    explicit TransferFunction(std::shared_ptr<Data> data) : m_data(std::move(data)) {}
    void uniquedata();
    Data* data() const { return m_data.get(); }

private:
    std::shared_ptr<Data> m_data;
};

// "Quantum level": the fraction itself.
class LinearTransferFunction : public TransferFunction
{
public:
    class LinearData : public Data
    {
    public:
        explicit LinearData(int number);
        std::shared_ptr<Data> clone() const override;
        double calc(int32_t level, int32_t low, int32_t high) const override;
        void calcLevels(int32_t first, int32_t count, int32_t low, int32_t high,
                        double* out) const override;
        bool isFraction() const override { return true; }
    };
    explicit LinearTransferFunction(int number = 0);
};

// "Gamma": the fraction raised to 1 / gamma.
class GammaTransferFunction : public TransferFunction
{
public:
    class GammaData : public Data
    {
    public:
        GammaData(int number, double gamma);
        std::shared_ptr<Data> clone() const override;
        double calc(int32_t level, int32_t low, int32_t high) const override;
        bool rises() const override { return orderedGamma(); }
    };
    GammaTransferFunction(int number, double gamma);
};

// "Gamma" of an exponential kind: (g^(v - low) - 1) / (g^(high - low) - 1),
// with gamma levels between 0.98 and 1.02.
class Gamma2TransferFunction : public TransferFunction
{
public:
    class Gamma2Data : public Data
    {
    public:
        Gamma2Data(int number, double gamma);
        std::shared_ptr<Data> clone() const override;
        double calc(int32_t level, int32_t low, int32_t high) const override;
        int getGammaRange(double& min, double& max) const override;
        SV::T_RANGE<short> getLevelRange() const override;
        short getGammaLevel() const override;
        void setGammaLevel(short level) override;
    };
    Gamma2TransferFunction(int number, double gamma);
};

// "S Curve": both halves of the range bent by the gamma.
class SigmoidalTransferFunction : public TransferFunction
{
public:
    class SigmoidalData : public Data
    {
    public:
        SigmoidalData(int number, double gamma);
        std::shared_ptr<Data> clone() const override;
        double calc(int32_t level, int32_t low, int32_t high) const override;
        bool rises() const override { return orderedGamma(); }
    };
    SigmoidalTransferFunction(int number, double gamma);
};

// The curve of logarithmically encoded grey levels ("PSL", "LAU"): latitude
// decades of signal over the given number of levels.
class PslTransferFunction : public TransferFunction
{
public:
    class PslData : public Data
    {
    public:
        PslData(const SV::String& name, int number, int latitude, int32_t levels);
        std::shared_ptr<Data> clone() const override;
        double calc(int32_t level, int32_t low, int32_t high) const override;
        // k = latitude * ln 10 / levels.
        void init();

        double m_k = 0.0;
        int m_latitude;
        int32_t m_levels;
    };
    PslTransferFunction(const SV::String& name, int number, int latitude, int32_t levels);

    int GetLatitude() const { return psldata()->m_latitude; }
    int32_t GetLevels() const { return psldata()->m_levels; }
    void SetLatitude(int latitude);
    void SetLevels(int32_t levels);

private:
    PslData* psldata() const { return static_cast<PslData*>(data()); }
    PslData* uniquepsldata();
};
