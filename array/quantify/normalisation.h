#pragma once
// Normalisation of the spot values: for every channel a reference is formed
// from chosen spots (the reference spots by arithmetic or geometric mean or
// a variance-stabilising fit, a trimmed range of all spots, or an
// intensity-dependent curve against the master channel, VIVA-Zed), and
// every spot's channel gets its normalised value, its reference and its
// normalised background. The normalisation runs per entry of the level of
// "Range": the array (0), each nested field matrix (2) or each block (3);
// each entry is computed and then applied to its own spots.
//
// Decisions kept in this file:
// - A spot whose value in some channel is not defined (1e100 or more, or
//   -1e100 or less: a median never computed) counts as not integrated when
//   spots are collected, so the entry stays unnormalised instead of
//   averaging or fitting such a value.
// - The data range's upper and lower levels are clamped to 0 ... 1, so a
//   negative level never takes an index past the sorted spots.
// - A VIVA-Zed channel without pairs keeps an empty slot (unnormalised); a
//   VIVA-Zed window whose points share one A weights them equally; a master
//   channel outside the grid's channels leaves every slot empty.
// - Spots outside every entry of the level (blocks beside the nested field
//   matrices) are left unnormalised, never given another entry's result.

#include "array/grid/grid_dot.h"
#include "array/grid/grid_dot_values.h"
#include "array/grid/grid_visitor.h"
#include "array/grid/normalisation_parameter.h"
#include "array/quantify/array_calculator.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class GridRefEntry;
struct optim_param;

// The normaliser of one channel.
class GridDotValueNormalizer
{
public:
    GridDotValueNormalizer() = default;
    GridDotValueNormalizer(const GridDotValueNormalizer&) = default;
    virtual ~GridDotValueNormalizer();

    // The getter's value of the channel unchanged.
    virtual double GetNormalized(const GridDot& dot, GridDotValuesGetter getter,
                                 short channel) const;
    // -1e100.
    virtual double GetReference(const GridDot& dot, GridDotValuesGetter getter,
                                short channel) const;
};

// Value / r (-1e100 for r <= 1e-10); reference r.
class ReferenceNormalizer : public GridDotValueNormalizer
{
public:
    explicit ReferenceNormalizer(double reference) : m_reference(reference) {}
    double GetNormalized(const GridDot& dot, GridDotValuesGetter getter,
                         short channel) const override;
    double GetReference(const GridDot& dot, GridDotValuesGetter getter,
                        short channel) const override;

private:
    double m_reference;
};

// c + sqrt(c² + 1) with c = b · value + a (so its logarithm is arsinh c);
// reference b.
class VarianceStabilisationNormalizer : public GridDotValueNormalizer
{
public:
    VarianceStabilisationNormalizer(double scale, double offset) : m_scale(scale), m_offset(offset)
    {
    }
    double GetNormalized(const GridDot& dot, GridDotValuesGetter getter,
                         short channel) const override;
    double GetReference(const GridDot& dot, GridDotValuesGetter getter,
                        short channel) const override;
    double GetScale() const { return m_scale; }
    double GetOffset() const { return m_offset; }

private:
    double m_scale;
    double m_offset;
};

// The curve M(A) of a channel against the master: normalised value
// x / e^M(A), reference e^M(A), with A = (ln x + ln y) / 2 of the channel's
// value x and the master's value y; -1e100 where x or y is not above 1e-10,
// 1e100 for another channel.
class VivaZedNormalizer : public GridDotValueNormalizer, public SV::LinkHdl
{
public:
    using Curve = std::vector<std::pair<double, double>>;
    // The curve must not be empty.
    VivaZedNormalizer(Curve curve, short channel, short master)
        : m_curve(std::move(curve)), m_channel(channel), m_master(master)
    {
    }
    ~VivaZedNormalizer() override;
    double GetNormalized(const GridDot& dot, GridDotValuesGetter getter,
                         short channel) const override;
    double GetReference(const GridDot& dot, GridDotValuesGetter getter,
                        short channel) const override;
    // M at A: the first or last point's M outside the curve, linear between
    // its points.
    double GetM(double a) const;
    const Curve& GetCurve() const { return m_curve; }

private:
    // M(A) for the spot; false where a value cannot enter a logarithm.
    bool MOf(const GridDot& dot, GridDotValuesGetter getter, double& x, double& m) const;

    Curve m_curve;
    short m_channel;
    short m_master;
};

// The normalisers of all channels with the getters of the normalised kind
// of value; copies share them.
class GridDotDataNormalizer
{
public:
    using Slot = std::shared_ptr<GridDotValueNormalizer>;

    class Data
    {
    public:
        Data(GridDotValuesGetter value, GridDotValuesGetter source, GridDotValuesGetter background,
             short channels)
            : m_value(value), m_source(source), m_background(background),
              m_slots(size_t(std::max<short>(channels, 0)))
        {
        }
        Data(const Data&) = default;
        Data& operator=(const Data&) = default;

        GridDotValuesGetter m_value;
        GridDotValuesGetter m_source;
        GridDotValuesGetter m_background;
        std::vector<Slot> m_slots;
    };

    explicit GridDotDataNormalizer(GridDotValuesGetter value = &GridDotValues::GetMeanMinusBkg,
                                   GridDotValuesGetter source = &GridDotValues::GetMean,
                                   GridDotValuesGetter background = &GridDotValues::GetBackground,
                                   short channels = 1)
        : d(std::make_shared<Data>(value, source, background, channels))
    {
    }

    // 1e100 for an empty slot or a channel not integrated.
    double GetNormalized(const GridDot& dot, short channel) const;
    // 0 for an empty slot.
    double GetBkgNormalized(const GridDot& dot, short channel) const;
    // 1e100 for an empty slot.
    double GetReference(const GridDot& dot, short channel) const;

    // The slot, empty outside the channels.
    Slot operator[](short channel) const;
    short GetChannels() const { return d ? short(d->m_slots.size()) : short(0); }
    std::vector<Slot>::const_iterator begin() const { return d->m_slots.begin(); }
    std::vector<Slot>::const_iterator end() const { return d->m_slots.end(); }
    explicit operator bool() const { return d && !d->m_slots.empty() && d->m_value; }

    void SetSlot(short channel, Slot slot);
    void ClearSlots();
    GridDotValuesGetter GetValueGetter() const { return d->m_value; }
    GridDotValuesGetter GetSourceGetter() const { return d->m_source; }
    GridDotValuesGetter GetBackgroundGetter() const { return d->m_background; }

private:
    std::shared_ptr<Data> d;
};

// A normalisation method. For one entry: InitEntry, the entry accepts the
// normalizator (VisitDot collects spots), CalcEntry fills the slots.
class Normalizator : public GridVisitor
{
public:
    Normalizator(GridDot::Elemental elemental, short channels, short master);
    ~Normalizator() override;

    virtual void InitEntry(GridRefEntry& entry, XProgress* progress);
    virtual void CalcEntry(GridRefEntry& entry, XProgress* progress);

    const GridDotDataNormalizer& GetNormalizer() const { return m_normalizer; }
    short GetChannels() const { return m_channels; }
    short GetMaster() const { return m_master; }
    GridDotValuesGetter GetValueGetter() const { return m_value; }

protected:
    // The spot is integrated and its value defined in every channel.
    bool IsComplete(const GridDot& dot) const;
    // Some channel of the spot was integrated over no pixel, or its signal
    // is corrected by a background of no pixel: it takes no part in the
    // reference of its entry.
    bool HasNoPixels(const GridDot& dot) const;
    double ValueOf(const GridDot& dot, short channel) const
    {
        return (dot.GetValues(channel).*m_value)();
    }

    GridDotValuesGetter m_value;
    short m_channels;
    short m_master;
    GridDotDataNormalizer m_normalizer;
};

// Normalised value = value, reference 1.
class NoNormalizator : public Normalizator
{
public:
    using Normalizator::Normalizator;
    void CalcEntry(GridRefEntry& entry, XProgress* progress) override;
};

// Collects the reference spots (mark 0x2000), without those of bad quality
// when "ExcludeBad" is set; a spot not complete makes the entry invalid.
class ReferenceDotsNormalizator : public Normalizator
{
public:
    ReferenceDotsNormalizator(const NormalisationParameter::ReferenceDotsParameter& parameter,
                              GridDot::Elemental elemental, short channels, short master)
        : Normalizator(elemental, channels, master), m_parameter(parameter)
    {
    }
    void InitEntry(GridRefEntry& entry, XProgress* progress) override;
    int32_t VisitDot(GridDot& dot) override;

    const std::vector<GridDot*>& GetDots() const { return m_dots; }
    bool IsValid() const { return m_valid; }

protected:
    NormalisationParameter::ReferenceDotsParameter m_parameter;
    std::vector<GridDot*> m_dots;
    bool m_excludeBad = false;
    bool m_valid = true;
};

class ReferenceDotsArithmeticMean : public ReferenceDotsNormalizator
{
public:
    using ReferenceDotsNormalizator::ReferenceDotsNormalizator;
    void CalcEntry(GridRefEntry& entry, XProgress* progress) override;
};

class ReferenceDotsGeometricMean : public ReferenceDotsNormalizator
{
public:
    using ReferenceDotsNormalizator::ReferenceDotsNormalizator;
    void CalcEntry(GridRefEntry& entry, XProgress* progress) override;
};

// Offsets a_c and scales b_c such that arsinh(a_c + b_c · y) of the
// reference values has one spread over all channels, fitted by a bounded
// minimisation of a profile likelihood (array/quantify/variance_stabilisation.cpp).
//
// Decisions kept here:
// - The gradient is the objective's own derivative: the factor of the
//   residual term is 2 floor(C·N / 2), as in the objective.
// - Once the progress reports a cancel the objective answers NaN, so the
//   round ends at once and the cancel is seen after it.
// - The rounds go on until the minimum: after a round that lowers f by no
//   more than factr · eps relative, the later rounds run with factr 1, and
//   the first of them that lowers f by no more than that ends the fit (a
//   failed one ends it on its last good point); at most ten rounds.
// - An entry of fewer than two channels or three reference spots, a start
//   scale that is not finite and positive, or a result with a, b not
//   finite, b not positive or the objective there not finite stays
//   unnormalised; so does a result whose parameters ran away (few spots
//   let the likelihood fall without bound along the ray t · (a, b)): f
//   must rise by more than 1e-3 when every parameter is doubled and when
//   it is halved, else the code is VSN_RUNAWAY.
// - A fit from the own start (offsets 0, scales 1 / IQR) that runs away
//   is tried again from each channel's robust scale and offset (b = 1 /
//   mad, a = -median / mad, R's mad): the likelihood may have a minimum
//   inside that the own start misses. The second fit counts when it ends
//   on such a minimum below where the first one stopped; otherwise the code
//   is VSN_RUNAWAY (or the second fit's failing code).
class ReferenceDotsVarianceStabilisation : public ReferenceDotsNormalizator
{
public:
    using ReferenceDotsNormalizator::ReferenceDotsNormalizator;
    void CalcEntry(GridRefEntry& entry, XProgress* progress) override;

    // The fit of the values (spot k of channel c at k · C + c): true with
    // the offsets and scales, false when the entry stays unnormalised. The
    // final result code and the rounds run go to code and rounds when
    // given; factr is the minimiser's tolerance factor.
    static bool Fit(const double* data, uint32_t dots, short channels, XProgress* progress,
                    std::vector<double>& offsets, std::vector<double>& scales,
                    int32_t* code = nullptr, int32_t* rounds = nullptr, double factr = 4e8);
    // The objective and its gradient over the record's data.
    static double Objective(int n, const double* x, optim_param* param);
    static void Gradient(int n, const double* x, double* g, optim_param* param);
    // The code of a fit refused because its parameters ran away.
    static constexpr int32_t VSN_RUNAWAY = 53;

private:
    // Whether f at x (the objective there) rises along the ray t · x both
    // ways; the record's work arrays hold x again afterwards.
    static bool IsMinimumAlongItsRay(const std::vector<double>& x, double f, optim_param* param);
};

// The trimmed range of all spots that are not excluded.
class DataRangeNormalizator : public Normalizator
{
public:
    DataRangeNormalizator(const NormalisationParameter::DataRangeParameter& parameter,
                          GridDot::Elemental elemental, short channels, short master);
    void InitEntry(GridRefEntry& entry, XProgress* progress) override;
    int32_t VisitDot(GridDot& dot) override;
    void CalcEntry(GridRefEntry& entry, XProgress* progress) override;

private:
    NormalisationParameter::DataRangeParameter m_parameter;
    std::vector<GridDot*> m_dots;
    uint16_t m_mask = 0;
    bool m_excludeBad = false;
    bool m_oldCompatible = false;
    bool m_valid = true;
};

// The intensity-dependent curve of each channel against the master channel
// over the reference spots that have a compare spot.
class VivaZedNormalizator : public Normalizator
{
public:
    VivaZedNormalizator(const NormalisationParameter::VivaZedParameter& parameter,
                        GridDot::Elemental elemental, short channels, short master)
        : Normalizator(elemental, channels, master), m_parameter(parameter)
    {
    }
    void InitEntry(GridRefEntry& entry, XProgress* progress) override;
    int32_t VisitDot(GridDot& dot) override;
    void CalcEntry(GridRefEntry& entry, XProgress* progress) override;

    // The smoothed curve of the (A, M) pairs (sorted by A): mirrored ends of
    // trunc(0.3 n) points and a tricube window of 2 o + 1 points.
    static VivaZedNormalizer::Curve Smooth(VivaZedNormalizer::Curve pairs);

private:
    NormalisationParameter::VivaZedParameter m_parameter;
    std::vector<GridDot*> m_dots;
    bool m_valid = true;
    bool m_excludeBad = false;
};

class NormalizationVisitor : public GridVisitor
{
public:
    NormalizationVisitor(short level, Normalizator& normalizator, XProgress* progress)
        : m_level(level), m_normalizator(normalizator), m_progress(progress)
    {
    }
    int32_t VisitArray(GridArray& array) override;
    int32_t VisitFieldMatrix(GridFieldMatrix& matrix) override;
    int32_t VisitSpottingMatrix(GridSpottingMatrix& matrix) override;
    int32_t VisitDot(GridDot& dot) override;

private:
    // Computes the entry; its children are then walked with the result.
    void Compute(GridRefEntry& entry);

    short m_level;
    Normalizator& m_normalizator;
    XProgress* m_progress;
    bool m_inside = false;
};

class NormalizationCalculator : public ArrayCalculator
{
public:
    // Takes the normalizator (may be null).
    NormalizationCalculator(GridArray& grid, XProgress* progress, short level,
                            Normalizator* normalizator)
        : ArrayCalculator(grid, progress), m_level(level), m_normalizator(normalizator)
    {
    }
    ~NormalizationCalculator() override;
    // 1 after a run; without a normalizator the normalised values are
    // cleared and the count of spots returned.
    int32_t Calculate() override;
    short GetLevel() const { return m_level; }
    const Normalizator* GetNormalizator() const { return m_normalizator.get(); }

private:
    short m_level;
    std::unique_ptr<Normalizator> m_normalizator;
};
