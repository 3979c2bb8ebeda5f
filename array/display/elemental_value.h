#pragma once
// Elemental values: the number an array display shows for a spot. One
// value kind of one channel (GridDot::Elemental in the low byte), taken
// from the spot or pooled over its feature (flags 0x400 the mean, 0x800 the
// mean of the replicates of good quality, 0x1000 the median), or a master
// and a client value combined by a GridEntry::Operation: sum, difference,
// product, ratio or log ratio, ratios limited by the channels' cut-offs
// for weak signals.
//
// Every getter answers a code with its value: 0 a value, 1 too low
// (-1e100), 2 not defined or no spot (1e100), 3 a ratio limited or
// replaced by the cut-off rule. The first spot gives the master value, the
// second the client value; single values read the first spot only.
// Getters hold copies of what they need, so later changes of the settings
// do not reach a getter already built.
//
// Decisions kept in this file:
// - A channel outside a spot's channels, a missing spot and a feature
//   getter for a spot without feature answer 1e100 with code 2.
// - A ratio whose master is exactly 0 where the rule asks for b / a answers
//   1e100 with code 2 (a master however small otherwise gives b / a); a log
//   ratio of a value that is not positive where the rule asks for
//   log b - log a answers -1e100 with code 1 (in a feature walk it ends the
//   walk so): neither can be formed.
// - A feature walk does not test replicate values of -1e100: a cut-off side
//   of -1e100 takes the limited value by the rule.
// - No operation function computes a log product (0x103, 0x203 give the
//   constant 1e100); the statistics of products, whose form is free, are
//   taken on LogProduct (log10 |a·b|, -1e100 below 1e-10) through the
//   factory that takes a function.

#include "array/grid/data_unit.h"
#include "array/grid/feature_value.h"
#include "array/grid/grid_dot_values.h"
#include "array/grid/ratio_cut_off.h"
#include "platform/sv/sv_string.h"

#include <memory>

class ElementalRatioParameter;
class GridDot;
class ResUnit;

class GetElemental
{
public:
    using OperationFunction = double (*)(double master, double client);

    virtual ~GetElemental();

    // 1 "Sum", 2 "Difference", 3 "Product", 4 "Ratio", 0x103 and 0x203 "Log
    // Product", 0x104 and 0x204 "Log Ratio", any other "Data".
    static SV::String GetOperationString(short operation);
    // log10 |a·b|; -1e100 when |a·b| is below 1e-10.
    static double LogProduct(double master, double client);
    // The function of master a and client b: 1 a + b, 2 b - a, 3 |a·b|, 4
    // |b / a| (1e100 for |a| <= 1e-10), 5 a, 6 b, any other the constant
    // 1e100.
    static OperationFunction GetOperationOP(short operation);
    // r for r >= 1, -1/r for 1e-10 < r < 1, else -1e100: a ratio as fold
    // change.
    static double RatioToExpression(double r);
    // 1e100 or more: 1e100, code 2; -1e100 or less: -1e100, code 1; else
    // the value, code 0.
    static int returnValue(double& value, double v);
};

class GetElementalValue : public GetElemental
{
public:
    enum : short
    {
        FEATURE_MEAN = 0x400,
        FEATURE_MEAN_GOOD = 0x800,
        FEATURE_MEDIAN = 0x1000,
        FEATURE_FLAGS = 0x1C00,
    };

    GetElementalValue() = default;
    GetElementalValue(const GetElementalValue&) = default;
    ~GetElementalValue() override;

    // The base has no value: 1e100, code 2.
    virtual int GetValue(double& value, const GridDot* dot, const GridDot* other) const;

    // The display text of the kind (flags ignored), empty above 12.
    static SV::String GetElementalString(short kind);
    // The GridDotValues member of the kind (flags ignored), null for a kind
    // without one.
    static GridDotValuesGetter GetElementalGetter(short kind);
    // The unit in which values of the kind are shown.
    static DataUnit BuildUnit(short kind, const DataUnit& channelUnit, const ResUnit& resolution);

    // A kind without getter gives a plain GetElementalValue.
    static std::shared_ptr<GetElementalValue> CreateDotElemental(short kind, short channel);
    static std::shared_ptr<GetElementalValue> CreateOperationElemental(short kind, short operation,
                                                                       short master, short client);
    // The same with the function itself.
    static std::shared_ptr<GetElementalValue>
    CreateOperationElemental(short kind, OperationFunction op, short master, short client);
    static std::shared_ptr<GetElementalValue>
    CreateRatioElemental(short kind, short operation, short master, short client,
                         const RatioCutOff& masterCutOff, const RatioCutOff& clientCutOff,
                         const ElementalRatioParameter& settings);
};

// The spot's value in the channel.
class GetDotElemental : public GetElementalValue
{
public:
    GetDotElemental(GridDotValuesGetter getter, short channel)
        : m_getter(getter), m_channel(channel)
    {
    }
    int GetValue(double& value, const GridDot* dot, const GridDot* other) const override;

private:
    GridDotValuesGetter m_getter;
    short m_channel;
};

// A feature functor (GetFeatureMeanValue, GetFeatureMeanGoodValue,
// GetFeatureMedianValue) applied to the spot's feature.
template <class F> class GetFeatureElemental : public GetElementalValue
{
public:
    GetFeatureElemental(GridDotValuesGetter getter, short channel)
        : m_functor(getter, channel), m_channel(channel)
    {
    }
    int GetValue(double& value, const GridDot* dot, const GridDot* other) const override;

private:
    F m_functor;
    short m_channel;
};

// Master value of the first spot and client value of the second combined.
class OperateDotElemental : public GetElementalValue
{
public:
    OperateDotElemental(GridDotValuesGetter master, short masterChannel, GridDotValuesGetter client,
                        short clientChannel, OperationFunction op)
        : m_master(master), m_masterChannel(masterChannel), m_client(client),
          m_clientChannel(clientChannel), m_op(op)
    {
    }
    int GetValue(double& value, const GridDot* dot, const GridDot* other) const override;

private:
    GridDotValuesGetter m_master;
    short m_masterChannel;
    GridDotValuesGetter m_client;
    short m_clientChannel;
    OperationFunction m_op;
};

// The same with the values of the two spots' features.
template <class F> class GetFeatureOperateElemental : public GetElementalValue
{
public:
    GetFeatureOperateElemental(GridDotValuesGetter getter, short masterChannel, short clientChannel,
                               OperationFunction op)
        : m_master(getter, masterChannel), m_client(getter, clientChannel),
          m_masterChannel(masterChannel), m_clientChannel(clientChannel), m_op(op)
    {
    }
    int GetValue(double& value, const GridDot* dot, const GridDot* other) const override;

private:
    F m_master;
    F m_client;
    short m_masterChannel;
    short m_clientChannel;
    OperationFunction m_op;
};

// What the ratio getters share: the limit M, the band (L, U) of ordinary
// ratios, the two values and the two cut-offs.
class RatioElemental : public GetElementalValue
{
public:
    RatioElemental(double limit, double lower, double upper, GridDotValuesGetter getter,
                   short masterChannel, short clientChannel, const RatioCutOff& masterCutOff,
                   const RatioCutOff& clientCutOff)
        : m_limit(limit), m_lower(lower), m_upper(upper), m_master(getter),
          m_masterChannel(masterChannel), m_client(getter), m_clientChannel(clientChannel),
          m_masterCutOff(masterCutOff), m_clientCutOff(clientCutOff)
    {
    }

    // The ratio rule for master a and client b with the cut-off answers.
    int Ratio(double& value, double a, double b, bool masterCut, bool clientCut) const;

protected:
    // The spot's value in the channel, 1e100 for a channel it lacks.
    static double DotValue(const GridDot& dot, GridDotValuesGetter getter, short channel);
    // Both spots there and with their channels.
    bool HasChannels(const GridDot* dot, const GridDot* other) const;

    double m_limit;
    double m_lower;
    double m_upper;
    GridDotValuesGetter m_master;
    short m_masterChannel;
    GridDotValuesGetter m_client;
    short m_clientChannel;
    RatioCutOff m_masterCutOff;
    RatioCutOff m_clientCutOff;
};

class GetRatioDotElemental : public RatioElemental
{
public:
    using RatioElemental::RatioElemental;
    int GetValue(double& value, const GridDot* dot, const GridDot* other) const override;
};

template <class F> class GetFeatureRatioElemental : public RatioElemental
{
public:
    using RatioElemental::RatioElemental;
    int GetValue(double& value, const GridDot* dot, const GridDot* other) const override;
};

// The logarithms of the log ratios.
struct Log10
{
    static double Of(double x);
};
struct Log2
{
    static double Of(double x);
};

// The log-ratio rule; the limit is held as its logarithm.
template <class L> class LogRatioElemental : public RatioElemental
{
public:
    using RatioElemental::RatioElemental;

    // sides false leaves values of -1e100 to the rule (the feature walks).
    int LogRatio(double& value, double a, double b, bool masterCut, bool clientCut,
                 bool sides = true) const;

protected:
    // The replicate walk of the feature getters: pairs of the two features
    // as far as the shorter; good asks both spots for good quality, median
    // takes the median of the collected values instead of their mean.
    int Walk(double& value, const GridDot* dot, const GridDot* other, bool good, bool median) const;
};

template <class L> class GetLogRatioDotElemental : public LogRatioElemental<L>
{
public:
    using LogRatioElemental<L>::LogRatioElemental;
    int GetValue(double& value, const GridDot* dot, const GridDot* other) const override;
};

template <class L> class GetLogRatioFeatureMeanElemental : public LogRatioElemental<L>
{
public:
    using LogRatioElemental<L>::LogRatioElemental;
    int GetValue(double& value, const GridDot* dot, const GridDot* other) const override;
};

template <class L> class GetLogRatioFeatureMeanGoodElemental : public LogRatioElemental<L>
{
public:
    using LogRatioElemental<L>::LogRatioElemental;
    int GetValue(double& value, const GridDot* dot, const GridDot* other) const override;
};

template <class L> class GetLogRatioFeatureMedianElemental : public LogRatioElemental<L>
{
public:
    using LogRatioElemental<L>::LogRatioElemental;
    int GetValue(double& value, const GridDot* dot, const GridDot* other) const override;
};

// Quality getters: whether a spot (a pair) counts as bad.
class GetElementalQuality
{
public:
    GetElementalQuality() = default;
    GetElementalQuality(const GetElementalQuality&) = default;
    virtual ~GetElementalQuality();
    virtual bool HasBadQuality(const GridDot* dot, const GridDot* other) const;
};

// The first spot exists and has bad quality in the channel.
class GetDotElementalQuality : public GetElementalQuality
{
public:
    explicit GetDotElementalQuality(short channel) : m_channel(channel) {}
    GetDotElementalQuality(const GetDotElementalQuality&) = default;
    bool HasBadQuality(const GridDot* dot, const GridDot* other) const override;

private:
    short m_channel;
};

// Both spots exist and the first is bad in the master channel or the
// second in the client channel.
class GetRatioElementalQuality : public GetElementalQuality
{
public:
    GetRatioElementalQuality(short master, short client) : m_master(master), m_client(client) {}
    GetRatioElementalQuality(const GetRatioElementalQuality&) = default;
    bool HasBadQuality(const GridDot* dot, const GridDot* other) const override;

private:
    short m_master;
    short m_client;
};
