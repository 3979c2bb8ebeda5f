#pragma once
// RawTransformation: converts image values between the raw scale of the
// image and the work scale a profile is evaluated in (optical density or
// transmission). Copies share one function object.

#include <memory>

class RawTransformation
{
public:
    class Data
    {
    public:
        virtual ~Data();
        virtual double operator()(double x) const = 0;
    };
    class Identity;
    class RawToOpticalDensity;
    class OpticalDensityToRaw;
    class RawToTransmission;
    class TransmissionToRaw;

    // The identity.
    RawTransformation();
    explicit RawTransformation(std::shared_ptr<Data> function);

    // A function is held.
    explicit operator bool() const { return m_function != nullptr; }
    // The function's value; x itself when none is held.
    double operator()(double x) const { return m_function ? (*m_function)(x) : x; }

private:
    std::shared_ptr<Data> m_function;
};

class RawTransformation::Identity : public RawTransformation::Data
{
public:
    double operator()(double x) const override { return x; }
};

// log10(M + 1) - log10(M + 1 - x). Raw values above M are taken as M, so the
// density stays finite (log10(M + 1)) where the logarithm has no value; M
// below 0 counts as 0.
class RawTransformation::RawToOpticalDensity : public RawTransformation::Data
{
public:
    explicit RawToOpticalDensity(double maximum);
    double operator()(double x) const override;

private:
    double m_max;
};

// (M + 1) - 10^(log10(M + 1) - x), the inverse of RawToOpticalDensity.
class RawTransformation::OpticalDensityToRaw : public RawTransformation::Data
{
public:
    explicit OpticalDensityToRaw(double maximum);
    double operator()(double x) const override;

private:
    double m_max;
};

// x / M. A maximum that is not positive (a region of an empty image) counts
// as 1 instead of dividing by zero; TransmissionToRaw does the same, so the
// pair stays inverse.
class RawTransformation::RawToTransmission : public RawTransformation::Data
{
public:
    explicit RawToTransmission(double maximum);
    double operator()(double x) const override { return x / m_max; }

private:
    double m_max;
};

// M * x.
class RawTransformation::TransmissionToRaw : public RawTransformation::Data
{
public:
    explicit TransmissionToRaw(double maximum);
    double operator()(double x) const override { return m_max * x; }

private:
    double m_max;
};
