/*
 * Measures the pixels under each spot's circle and stores the results in the spot's channel
 * values. An area object receives the runs of one circle and writes its results when the walk over
 * the circle ends. A visitor builds such areas for each dot it handles and keeps the circle table
 * and the monotone answers between dots, and a calculator sends a visitor through the grid. The
 * calculators for all steps run integration, median, dot deviation, background and normalisation,
 * and skip a step when no spot lacks its values. Normalisation is last, after the quality rating.
 */
#include "array/quantify/array_calculator.h"

#include "array/grid/grid_array.h"
#include "array/grid/grid_dot.h"
#include "array/grid/quality_parameter.h"
#include "array/quantify/background_calculator.h"
#include "array/quantify/dot_deviation.h"
#include "array/quantify/normalisation.h"
#include "base/progress.h"
#include "image/display/gray_scale_data.h"
#include "image/display/multi_gray_scale_image.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The filled circle of the channel's diameter placed on the spot.
ImageLineList SpotCircle(const GridDot& dot, short channel, CircleLineListHashTable& circles)
{
    // The move applies to a list of this function's own, so that the circle in the table stays
    // unmoved for the next spot of the same diameter.
    ImageLineList list = circles.GetCircle(dot.GetValues(channel).GetDiameter());
    const GridEntry::Point& p = dot.GetPosition();
    list.MoveBy(p.X(), p.Y());
    return list;
}

// For a single spot: the table lasts only for this call, and the list is returned by value.
ImageLineList SpotCircle(const GridDot& dot, short channel)
{
    CircleLineListHashTable circles;
    return SpotCircle(dot, channel, circles);
}

// The channels both the image and the spot have.
short SharedChannelCount(const MultiGrayScaleImage& image, const GridDot& dot)
{
    // With three image channels and a spot of two, only channels 0 and 1 are visited.
    return short(std::min<uint32_t>(image.GetChannelCount(), uint32_t(dot.GetChannels())));
}

// A channel that is absent or has no raw data gives 0.
double ChannelMaxActivity(const MultiGrayScaleImage& image, uint32_t channel)
{
    const auto* c = image.GetChannel(channel);
    const auto raw = c ? c->GetImageRawData() : nullptr;
    return raw ? raw->GetMaxActivity() : 0.0;
}

// Whether the raw data's activity table is monotone, found once.
bool MonotoneOnce(int& known, const GrayScaleImageRawData* raw)
{
    // A negative value means not yet asked, then 0 or 1 is kept. Missing raw data is remembered as
    // not monotone, so one variable must serve one channel of one image only.
    if (known < 0) known = raw && ImageCalcLineBuffer::ActivityIsMonotone(*raw) ? 1 : 0;
    return known == 1;
}

bool ChannelMonotone(std::vector<int>& known, const MultiGrayScaleImage& image, short channel)
{
    // New entries start as not yet asked and earlier answers stay: with one entry known, asking
    // for channel 3 adds entries 1 to 3 as -1.
    if (known.size() <= size_t(channel)) known.resize(size_t(channel) + 1, -1);
    const auto* c = image.GetChannel(uint32_t(channel));
    const auto raw = c ? c->GetImageRawData() : nullptr;
    return MonotoneOnce(known[size_t(channel)], raw.get());
}

// The channel's table as a line of whole numbers (none without data).
ActivityLine ChannelLine(const MultiGrayScaleImage& image, short channel)
{
    const auto* c = image.GetChannel(uint32_t(channel));
    const auto raw = c ? c->GetImageRawData() : nullptr;
    return raw ? raw->GetActivityLine() : ActivityLine();
}

bool VisitCounts(XProgress* progress)
{
    // Without a progress object the walk goes on; false makes the visitors return 0.
    return !progress || progress->IncrProgress(1);
}

// One spot channel integrated and the dot deviation's sectors summed in the
// same walk over its circle: every run goes to both.
class ImageCalcDotAndSectors : public ImageCalcDot
{
public:
    // The base is constructed before the member, so GetLineList already holds the placed circle
    // when the sectors take it.
    ImageCalcDotAndSectors(GridDot& dot, short channel, double saturationLevel,
                           CircleLineListHashTable& circles, bool monotone, int32_t cx, int32_t cy)
        : ImageCalcDot(dot, channel, saturationLevel, circles, monotone),
          m_sectors(GetLineList(), cx, cy)
    {
    }
    bool GetFirst(ImageLineSegment& segment) override
    {
        // The sectors begin before the first segment is asked for. If there is none, GetNext is
        // never called, so they are also finished here.
        m_sectors.Begin();
        if (ImageCalcDot::GetFirst(segment)) return true;
        m_sectors.Finish();
        return false;
    }
    bool GetNext(ImageLineSegment& segment) override
    {
        // The base stores the spot's values in the call that returns false, and the sectors finish
        // in that same call.
        if (ImageCalcDot::GetNext(segment)) return true;
        m_sectors.Finish();
        return false;
    }
    void ProcessPixel(int32_t column, int32_t line, double activity, int32_t level) override
    {
        ImageCalcDot::ProcessPixel(column, line, activity, level);
        m_sectors.ProcessPixel(column, line, activity, level);
    }
    // The sectors take the levels the integration kept for its median.
    void ProcessRun(const PixelRun& run) override
    {
        // The integration must see the run first: LastRunLevels tells of the run it handled last,
        // which in the other order would be the previous one.
        ImageCalcDot::ProcessRun(run);
        // Null means that the integration kept no levels for this run, and the sectors then read
        // the run themselves.
        if (const uint16_t* levels = LastRunLevels())
            m_sectors.ProcessLevels(run, levels);
        else
            m_sectors.ProcessRun(run);
    }
    ImageCalcDotDeviation& Sectors() { return m_sectors; }

private:
    ImageCalcDotDeviation m_sectors;
};

// Integrates one spot channel where integrate is set, and with the gathering
// on gathers its dot deviation: over the integration's runs where the
// alignment circle is the integration's circle, else over the alignment
// circle apart. process feeds an area the channel's pixels.
template <class Process>
void IntegrateAndGather(GridDot& dot, short channel, bool integrate, double saturationLevel,
                        bool monotone, const ActivityLine& line, const SaturationRating& rating,
                        CircleLineListHashTable& circles, DeviationGathering& gathering,
                        Process process)
{
    // The centre matters to the sectors only; without gathering it stays (0, 0) and is not used.
    int32_t cx = 0, cy = 0;
    if (gathering.On()) ImageCalcDotDeviation::SectorCentre(dot, cx, cy);
    if (integrate) {
        // One walk can serve both measures only if both circles cover the same pixels; otherwise
        // the sectors need a walk of their own below.
        if (gathering.On() &&
            gathering.SameCircle(dot, dot.GetValues(channel).GetDiameter(), circles)) {
            ImageCalcDotAndSectors area(dot, channel, saturationLevel, circles, monotone, cx, cy);
            // Rating and line are set before the walk, because Store applies the rating as soon as
            // the walk ends.
            rating.To(area);
            area.SetActivityLine(line);
            area.Sectors().SetActivityLine(line);
            process(area);
            // The sectors have their result only after process has run to the end of the circle.
            gathering.Add(dot, channel, area.Sectors().GetResult());
            return;
        }
        ImageCalcDot area(dot, channel, saturationLevel, circles, monotone);
        rating.To(area);
        area.SetActivityLine(line);
        process(area);
    }
    // Reached when the circles differ or when the spot was already integrated. The gathering may
    // still need its deviation.
    if (!gathering.On()) return;
    // The align list is relative to the spot, so a copy is moved to the spot's position.
    ImageLineList list = dot.GetAlignList();
    list.MoveBy(dot.GetPosition().X(), dot.GetPosition().Y());
    ImageCalcDotDeviation sectors(list, cx, cy);
    sectors.SetActivityLine(line);
    process(sectors);
    gathering.Add(dot, channel, sectors.GetResult());
}

} // namespace

// ------------------------------------------------------------ ArrayCalculator

ArrayCalculator::~ArrayCalculator() = default;

// The base has nothing to calculate; the calculators below override this.
int32_t ArrayCalculator::Calculate()
{
    return 0;
}

bool ArrayCalculator::Progress(long step)
{
    return !m_progress || m_progress->IncrProgress(int32_t(step));
}

// ------------------------------------------------------------ ImageCalcDot

ImageCalcDot::ImageCalcDot(GridDot& dot, short channel, double saturationLevel)
    : ImageCalcLineBuffer(SpotCircle(dot, channel)), m_dot(dot), m_channel(channel),
      m_saturationLevel(saturationLevel)
{
}

// Takes its circle from a shared table and is told whether the activities are monotone, so that a
// walk over a grid finds neither anew for every spot.
ImageCalcDot::ImageCalcDot(GridDot& dot, short channel, double saturationLevel,
                           CircleLineListHashTable& circles, bool monotone)
    : ImageCalcLineBuffer(SpotCircle(dot, channel, circles), monotone), m_dot(dot),
      m_channel(channel), m_saturationLevel(saturationLevel)
{
}

ImageCalcDot::~ImageCalcDot() = default;

bool ImageCalcDot::GetFirst(ImageLineSegment& segment)
{
    // The count starts anew with each walk, so the same area can be processed again.
    m_saturated = 0;
    if (ImageCalcLineBuffer::GetFirst(segment)) return true;
    // No run follows, so GetNext is never asked: the empty result now.
    Store();
    return false;
}

void ImageCalcDot::ProcessRun(const PixelRun& run)
{
    ImageCalcLineBuffer::ProcessRun(run);
    const double* table = run.activity;
    if (!table || run.count <= 0) return;
    // A run summed as levels tells its largest activity: most runs hold no
    // saturated pixel and need no second look.
    double most = 0;
    // With a saturation level of 65535 and a largest activity of 42000 the run is done. If the
    // base cannot tell the largest activity, the pixels are counted below.
    if (LastRunMaxActivity(most) && most < m_saturationLevel) return;
    const double level = m_saturationLevel;
    int32_t n = 0;
    // A pixel exactly at the level is saturated: activities of 900, 1000 and 1000 with a level of
    // 1000 add 2.
    run.ForEachLevel([&](int32_t l) { n += table[l] >= level ? 1 : 0; });
    m_saturated += n;
}

bool ImageCalcDot::GetNext(ImageLineSegment& segment)
{
    // The end of the segments is the only sign that the circle is complete, so the results are
    // stored here.
    if (ImageCalcLineBuffer::GetNext(segment)) return true;
    Store();
    return false;
}

// Writes all results of one walk together, so that area, sum, deviation and median describe the
// same pixels. It is called once per walk, from GetFirst for an empty circle or else from GetNext.
void ImageCalcDot::Store()
{
    GridDotValues& v = m_dot.GetValues(m_channel);
    v.SetArea(GetCount());
    v.SetIntegral(GetSum());
    v.SetFGDeviation(GetDeviation());
    v.SetSaturated(m_saturated);
    // Without a rating the quality mark is cleared, whatever the number of saturated pixels.
    v.SetBadPixelSaturationQuality(m_rated && QualityParameter::SaturationParameter::IsBad(
                                                  m_apply, m_fraction, m_saturated, GetCount()));
    v.SetMedian(GetMedian());
}

// ------------------------------------------------------------ ImageCalcMedian

ImageCalcMedian::ImageCalcMedian(GridDot& dot, short channel)
    : ImageCalcLineBuffer(SpotCircle(dot, channel)), m_dot(dot), m_channel(channel)
{
}

// Used by the median visitors, which share one circle table over all their dots.
ImageCalcMedian::ImageCalcMedian(GridDot& dot, short channel, CircleLineListHashTable& circles,
                                 bool monotone)
    : ImageCalcLineBuffer(SpotCircle(dot, channel, circles), monotone), m_dot(dot),
      m_channel(channel)
{
}

ImageCalcMedian::~ImageCalcMedian() = default;

// An empty circle gets its median here, because GetNext is not called for it; otherwise GetNext
// writes it after the last segment.
bool ImageCalcMedian::GetFirst(ImageLineSegment& segment)
{
    if (ImageCalcLineBuffer::GetFirst(segment)) return true;
    m_dot.GetValues(m_channel).SetMedian(GetMedian());
    return false;
}

bool ImageCalcMedian::GetNext(ImageLineSegment& segment)
{
    if (ImageCalcLineBuffer::GetNext(segment)) return true;
    m_dot.GetValues(m_channel).SetMedian(GetMedian());
    return false;
}

// ------------------------------------------------------------ ImageCalcIntegral

ImageCalcIntegral::~ImageCalcIntegral() = default;

// Count and sum are reset at the start of each walk, so they describe the latest walk only and
// stay readable after it.
bool ImageCalcIntegral::GetFirst(ImageLineSegment& segment)
{
    m_count = 0;
    m_sum = 0;
    return ActivityCalcArea::GetFirst(segment);
}

void ImageCalcIntegral::ProcessPixel(int32_t, int32_t, double activity, int32_t)
{
    ++m_count;
    m_sum += activity;
}

void ImageCalcIntegral::ProcessRun(const PixelRun& run)
{
    // A run without an activity table or without pixels adds to neither the count nor the sum, so
    // the two always cover the same pixels.
    if (!run.activity || run.count <= 0) return;
    m_count += run.count;
    m_sum += run.SumActivities();
}

// ------------------------------------------------------------ ImageCalcHistogram

ImageCalcHistogram::~ImageCalcHistogram() = default;

// The counters are cleared before the test, so a failed call leaves none and ProcessRun then does
// nothing. The line list changes only on success.
bool ImageCalcHistogram::Init(int32_t levels, const SV::T_POINT<int32_t> corners[4])
{
    m_counts.clear();
    if (levels < 1) return false;
    m_counts.assign(size_t(levels), 0);
    ImageLineList list;
    LineListUtil::BuildFromPolygon(list, corners, 4);
    SetLineList(list);
    return true;
}

void ImageCalcHistogram::ProcessPixel(int32_t, int32_t, int32_t level)
{
    if (level >= 0 && size_t(level) < m_counts.size()) ++m_counts[size_t(level)];
}

void ImageCalcHistogram::ProcessRun(const PixelRun& run)
{
    if (m_counts.empty()) return;
    // If even the largest level of the run has a counter, the run can be counted without a test
    // for each pixel.
    if (size_t(run.maxLevel) < m_counts.size()) {
        run.CountLevels(m_counts.data());
        return;
    }
    // Levels beyond the last counter are counted in it: with 256 counters, level 300 adds to
    // counter 255.
    const int32_t top = int32_t(m_counts.size()) - 1;
    run.ForEachLevel([&](int32_t level) { ++m_counts[size_t(std::min(level, top))]; });
}

// ------------------------------------------------------------ IntegrateDot

bool IntegrateDot(GridDot& dot, const GrayScaleImageRawData& data, short channel,
                  const GridArray* rating)
{
    // The saturation level is the largest activity of the look-up table, so only pixels at the top
    // of the scale count as saturated.
    ImageCalcDot area(dot, channel, data.GetActivityLookUp().GetMaxValue());
    if (rating) {
        SaturationRating r;
        r.From(*rating);
        r.To(area);
    }
    // The walk itself stores the results in the dot, through ImageCalcDot::Store. The return value
    // is true whatever was measured.
    data.ProcessCalcArea(area);
    return true;
}

// Prepares the gathering for one array; a null target leaves it without a place to add to. The
// align circles are set up from the deviation diameter here, before any dot is visited and asked
// for its align list.
void DeviationGathering::Begin(GridArray& array, DotDeviations* into)
{
    m_into = into;
    // Forgets the comparison made for the previous array, since no real diameter is -1.
    m_diameter = -1;
    if (!into) return;
    array.GetSpottingList().InitAlignInfo(
        array.GetQualityParameter().GetDotDeviationParameter().GetDiameter());
    // Room for one deviation per spot and channel: 400 spots with two channels reserve 800.
    // Negative counts become 0, and at least one channel is assumed.
    into->Reserve(size_t(std::max<int32_t>(array.GetEntryCount(3, 0), 0)) *
                  size_t(std::max<short>(array.GetChannels(), 1)));
}

bool DeviationGathering::SameCircle(const GridDot& dot, short diameter,
                                    CircleLineListHashTable& circles)
{
    const ImageLineList& align = dot.GetAlignList();
    // Neighbouring spots mostly share diameter and align list, so the last answer is reused and
    // the lists are compared only when one of the two changes.
    if (diameter == m_diameter && align.Shares(m_align)) return m_same;
    const ImageLineList& circle = circles.GetCircle(diameter);
    // The counts are compared first, because std::equal reads as many lines from the circle as the
    // align list has.
    m_same = align.GetCount() == circle.GetCount() &&
             std::equal(align.begin(), align.end(), circle.begin());
    m_align = align;
    m_diameter = diameter;
    return m_same;
}

void DeviationGathering::Add(const GridDot& dot, short channel, double deviation)
{
    // The target must not be null here; IntegrateAndGather calls this only while the gathering is
    // on.
    m_into->Add(dot, channel, deviation);
}

// Copies the array's saturation parameter once, so that it can be handed to the area of each spot.
// Setting rated makes Store judge the saturated pixels.
void SaturationRating::From(const GridArray& array)
{
    const QualityParameter::SaturationParameter p =
        array.GetQualityParameter().GetSaturationParameter();
    rated = true;
    apply = p.GetApply();
    fraction = p.GetPercentage();
}

// ------------------------------------------------------------ visitors

int32_t SingleImageIntegrateVisitor::VisitArray(GridArray& array)
{
    // Rating and gathering must be ready before the base class walks the array, because VisitDot
    // uses both.
    m_rating.From(array);
    m_gathering.Begin(array, m_deviations);
    return GridVisitor::VisitArray(array);
}

int32_t SingleImageIntegrateVisitor::VisitDot(GridDot& dot)
{
    if (!VisitCounts(m_progress)) return 0;
    // One missing value is enough: a spot with an integral but no foreground deviation is
    // integrated again.
    const bool integrate =
        (m_allDots || dot.IsSelected()) && (!dot.IsIntegrated() || !dot.HasFGDeviation());
    // With the gathering on, spots that need no integration are still visited for their deviation,
    // also unselected ones.
    if (!integrate && !m_gathering.On()) return 1;
    const auto raw = m_image.GetImageRawData();
    // A spot without channels has no channel 0 to write to. The result is still 1, so the walk
    // goes on.
    if (!raw || dot.GetChannels() < 1) return 1;
    IntegrateAndGather(
        dot, 0, integrate, raw->GetActivityLookUp().GetMaxValue(),
        MonotoneOnce(m_monotone, raw.get()), raw->GetActivityLine(), m_rating, m_circles,
        m_gathering, [&](GrayScaleImageRawData::ActivityCalcArea& a) { raw->ProcessCalcArea(a); });
    return 1;
}

int32_t SingleImageMedianVisitor::VisitDot(GridDot& dot)
{
    if (!VisitCounts(m_progress)) return 0;
    // A median already there is kept, which makes a repeated visit cheap.
    if ((m_allDots || dot.IsSelected()) && !dot.GetValues(0).HasMedian()) {
        ImageCalcMedian area(dot, 0, m_circles,
                             MonotoneOnce(m_monotone, m_image.GetImageRawData().get()));
        m_image.ProcessCalcArea(area);
    }
    return 1;
}

// The same order as for a single image: the dots need the rating and the align circles when they
// are visited.
int32_t MultiImageIntegrateVisitor::VisitArray(GridArray& array)
{
    m_rating.From(array);
    m_gathering.Begin(array, m_deviations);
    return GridVisitor::VisitArray(array);
}

int32_t MultiImageIntegrateVisitor::VisitDot(GridDot& dot)
{
    if (!VisitCounts(m_progress)) return 0;
    // Decided for the spot as a whole, so all its shared channels are integrated or none.
    const bool integrate =
        (m_allDots || dot.IsSelected()) && (!dot.IsIntegrated() || !dot.HasFGDeviation());
    if (!integrate && !m_gathering.On()) return 1;
    const short n = SharedChannelCount(m_image, dot);
    // Each channel has its own saturation level, monotone answer and activity line, while the
    // circle table serves them all.
    for (short i = 0; i < n; ++i)
        IntegrateAndGather(dot, i, integrate, ChannelMaxActivity(m_image, uint32_t(i)),
                           ChannelMonotone(m_monotone, m_image, i), ChannelLine(m_image, i),
                           m_rating, m_circles, m_gathering,
                           [&](GrayScaleImageRawData::ActivityCalcArea& a) {
                               m_image.ProcessCalcArea(uint32_t(i), a);
                           });
    return 1;
}

int32_t MultiImageMedianVisitor::VisitDot(GridDot& dot)
{
    if (!VisitCounts(m_progress)) return 0;
    if (m_allDots || dot.IsSelected()) {
        const short n = SharedChannelCount(m_image, dot);
        for (short i = 0; i < n; ++i) {
            // Unlike the integration, the median is decided channel by channel, so only the
            // missing ones are measured.
            if (dot.GetValues(i).HasMedian()) continue;
            ImageCalcMedian area(dot, i, m_circles, ChannelMonotone(m_monotone, m_image, i));
            m_image.ProcessCalcArea(uint32_t(i), area);
        }
    }
    return 1;
}

// ------------------------------------------------------------ calculators

int32_t SingleImageIntegrateCalculator::Calculate()
{
    // The visitor lives for one calculation, so what it remembers about the image is not carried
    // over to another.
    SingleImageIntegrateVisitor visitor(m_image, m_progress, m_allDots, m_deviations);
    return m_grid.Accept(visitor);
}

int32_t MultiImageIntegrateCalculator::Calculate()
{
    MultiImageIntegrateVisitor visitor(m_image, m_progress, m_allDots, m_deviations);
    return m_grid.Accept(visitor);
}

int32_t SingleImageMedianCalculator::Calculate()
{
    SingleImageMedianVisitor visitor(m_image, m_progress, m_allDots);
    return m_grid.Accept(visitor);
}

int32_t MultiImageMedianCalculator::Calculate()
{
    // Passes m_allDots on: if it is false, only selected spots get a median.
    MultiImageMedianVisitor visitor(m_image, m_progress, m_allDots);
    return m_grid.Accept(visitor);
}

namespace {

// The step runs when some spot lacks the property.
bool SomeDotLacks(const GridArray& grid, GridDotPredicate predicate, int32_t n)
{
    // With 400 spots, 399 having the property means that the step runs. For an empty grid 0 equals
    // 0, and the step is skipped.
    return grid.CountDotsWithProperty(predicate) != n;
}

// Each step counts its dots from 0 again.
void RestartProgress(XProgress* progress)
{
    if (progress) progress->SetValue(0);
}

// Takes over the calculator and deletes it when done. A null pointer, as a parameter's
// CreateCalculator may give, means that there is nothing to run.
void RunStep(std::unique_ptr<ArrayCalculator> calculator)
{
    if (calculator) calculator->Calculate();
}

void NormaliseStep(GridArray& grid, XProgress* progress, int32_t n)
{
    // Runs for the whole grid as soon as one spot lacks its normalised value.
    if (!SomeDotLacks(grid, &GridDot::HasNormalized, n)) return;
    RestartProgress(progress);
    RunStep(std::unique_ptr<ArrayCalculator>(
        grid.GetNormalisationParameter().CreateCalculator(grid, progress)));
}

} // namespace

int32_t SingleImageAllCalculator::Calculate()
{
    const int32_t n = m_grid.GetEntryCount(3, 0);
    // Clearing comes before the tests, so that they find the values missing and the steps run.
    if (m_recalculate) m_grid.ClearDotValues(&GridDot::ClearCalculated, true);
    // Neither the integration nor the median touches the dot deviations:
    // whether their step runs is known now.
    DotDeviations gathered;
    const bool deviations = SomeDotLacks(m_grid, &GridDot::HasDeviation, n);
    if (SomeDotLacks(m_grid, &GridDot::IsIntegrated, n) ||
        SomeDotLacks(m_grid, &GridDot::HasFGDeviation, n)) {
        RestartProgress(m_progress);
        SingleImageIntegrateCalculator integrate(m_image, m_grid, m_progress, true);
        // The deviations are gathered during the integration's walk only if their own step will
        // run. The buffer is declared outside this block because that step reads it later.
        if (deviations) integrate.GatherDeviations(&gathered);
        integrate.Calculate();
    }
    // The integration stores a median too, so this step is for spots that were integrated earlier
    // and lack only the median.
    if (SomeDotLacks(m_grid, &GridDot::HasMedian, n)) {
        RestartProgress(m_progress);
        SingleImageMedianCalculator(m_image, m_grid, m_progress, true).Calculate();
    }
    if (deviations) {
        RestartProgress(m_progress);
        SingleImageDotDeviationCalculator deviation(m_image, m_grid, m_progress);
        // If the integration was skipped, the buffer handed over is empty.
        deviation.TakeGathered(&gathered);
        deviation.Calculate();
    }
    if (SomeDotLacks(m_grid, &GridDot::HasBackground, n) ||
        SomeDotLacks(m_grid, &GridDot::HasBGDeviation, n)) {
        RestartProgress(m_progress);
        RunStep(std::unique_ptr<ArrayCalculator>(
            m_grid.GetBackgroundParameter().CreateCalculator(m_image, m_grid, m_progress)));
    }
    // The rating comes after all measuring steps and before the normalisation, so it starts from
    // complete values.
    m_grid.InitQualityRating();
    NormaliseStep(m_grid, m_progress, n);
    return 1;
}

int32_t MultiImageAllCalculator::Calculate()
{
    const int32_t n = m_grid.GetEntryCount(3, 0);
    if (m_recalculate) m_grid.ClearDotValues(&GridDot::ClearCalculated, true);
    // The integration, the median and the background (and their clearing)
    // leave the dot deviations as they are.
    DotDeviations gathered;
    const bool deviations = SomeDotLacks(m_grid, &GridDot::HasDeviation, n);
    if (SomeDotLacks(m_grid, &GridDot::IsIntegrated, n) ||
        SomeDotLacks(m_grid, &GridDot::HasFGDeviation, n)) {
        RestartProgress(m_progress);
        // The background is cleared before the integration, so that the test further down finds it
        // missing and it is calculated after the new integrals.
        m_grid.ClearDotValues(&GridDot::ClearBackground, true);
        MultiImageIntegrateCalculator integrate(m_image, m_grid, m_progress, true);
        if (deviations) integrate.GatherDeviations(&gathered);
        integrate.Calculate();
    }
    if (SomeDotLacks(m_grid, &GridDot::HasMedian, n)) {
        RestartProgress(m_progress);
        // A new median outdates the background in the same way, so it is cleared here too.
        m_grid.ClearDotValues(&GridDot::ClearBackground, true);
        MultiImageMedianCalculator(m_image, m_grid, m_progress, true).Calculate();
    }
    if (SomeDotLacks(m_grid, &GridDot::HasBackground, n) ||
        SomeDotLacks(m_grid, &GridDot::HasBGDeviation, n)) {
        RestartProgress(m_progress);
        // Values normalised with the old background must not survive the new one; once cleared,
        // they make NormaliseStep run.
        m_grid.ClearDotValues(&GridDot::ClearNormalized, true);
        RunStep(std::unique_ptr<ArrayCalculator>(
            m_grid.GetBackgroundParameter().CreateCalculator(m_image, m_grid, m_progress)));
    }
    if (deviations) {
        RestartProgress(m_progress);
        // Here the deviation step follows the background, and it also drops the normalised values
        // so that they are calculated last.
        m_grid.ClearDotValues(&GridDot::ClearNormalized, true);
        MultiImageDotDeviationCalculator deviation(m_image, m_grid, m_progress);
        deviation.TakeGathered(&gathered);
        deviation.Calculate();
    }
    m_grid.InitQualityRating();
    NormaliseStep(m_grid, m_progress, n);
    return 1;
}
