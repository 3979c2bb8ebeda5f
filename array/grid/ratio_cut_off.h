#pragma once
// The detection limit of one channel for ratios between channels: whether a
// spot's or a feature's normalised value lies at or below it. Each channel
// of an array carries one (GridArray::ChannelInfo), built from the ratio
// settings and the channel's background statistics; the result tables and
// the elemental values ask it. A RatioCutOff is a handle on immutable data
// that copies share.

#include "array/grid/grid_dot_values.h"

#include <memory>

class ArrayFeature;
class GridDot;

class RatioCutOff
{
public:
    // The plain kind: a value below 1e-10 is cut off.
    class Data
    {
    public:
        explicit Data(short channel) : m_channel(channel) {}
        Data(const Data&) = default;
        Data& operator=(const Data&) = delete;
        virtual ~Data();

        virtual bool CutOff(const ArrayFeature& feature) const;
        virtual bool CutOff(const GridDot& dot) const;
        virtual double GetCutOff() const;

        short GetChannel() const { return m_channel; }

    protected:
        // The normalised value of the spot in the channel.
        double Normalized(const GridDot& dot) const;
        // The good-quality mean of a value over the feature's spots.
        double FeatureValue(const ArrayFeature& feature, GridDotValuesGetter getter) const;

        short m_channel;
    };

    // At or below an absolute threshold.
    class ThresholdData : public Data
    {
    public:
        ThresholdData(short channel, double threshold) : Data(channel), m_threshold(threshold) {}
        bool CutOff(const ArrayFeature& feature) const override;
        bool CutOff(const GridDot& dot) const override;
        double GetCutOff() const override { return m_threshold; }

    private:
        double m_threshold;
    };

    // At or below factor x deviation + mean of the background.
    class BkgDeviationData : public Data
    {
    public:
        BkgDeviationData(short channel, double mean, double deviation, double factor)
            : Data(channel), m_mean(mean), m_deviation(deviation), m_factor(factor)
        {
        }
        bool CutOff(const ArrayFeature& feature) const override;
        bool CutOff(const GridDot& dot) const override;
        double GetCutOff() const override { return m_factor * m_deviation + m_mean; }

    private:
        double m_mean;
        double m_deviation;
        double m_factor;
    };

    // A value below multiple x its background value.
    class BkgMultipleData : public Data
    {
    public:
        BkgMultipleData(short channel, GridDotValuesGetter value, GridDotValuesGetter background,
                        double multiple)
            : Data(channel), m_value(value), m_background(background), m_multiple(multiple)
        {
        }
        bool CutOff(const ArrayFeature& feature) const override;
        bool CutOff(const GridDot& dot) const override;
        // No single limit: -1e100.
        double GetCutOff() const override { return -1e100; }

    private:
        GridDotValuesGetter m_value;
        GridDotValuesGetter m_background;
        double m_multiple;
    };

    // The plain kind for channel 0.
    RatioCutOff();
    explicit RatioCutOff(std::shared_ptr<Data> data) : m_data(std::move(data)) {}

    bool operator()(const GridDot& dot) const { return m_data->CutOff(dot); }
    bool operator()(const ArrayFeature& feature) const { return m_data->CutOff(feature); }
    double GetCutOff() const { return m_data->GetCutOff(); }
    const std::shared_ptr<Data>& GetData() const { return m_data; }

private:
    std::shared_ptr<Data> m_data;
};
