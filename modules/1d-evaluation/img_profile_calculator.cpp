/*
 * Samples the image along lanes and stores the result as the profiles of one channel. Prepare
 * collects what a lane needs (its profile, a getter, the sample buffer and the region to read),
 * then the image is read between BeginWait and EndWait, and only afterwards are the samples moved
 * into the profile. Calculate does this for one lane; CalculateLanes prepares the line lanes one
 * after another but reads them in a single pass, and hands lanes of other shapes to Calculate.
 */
#include "modules/1d-evaluation/img_profile_calculator.h"

#include "base/progress.h"
#include "data1d/lane/lane.h"
#include "data1d/profile/img_profile.h"
#include "image/display/gray_scale_data.h"
#include "image/profile/image_get_1d.h"
#include "image/raw/gray_scale_raw_data.h"
#include "overlay/lanes/line_lane_region.h"
#include "platform/sv/application.h"

#include <new>
#include <utility>
#include <vector>

ImgProfileCalculator::ImgProfileCalculator(std::shared_ptr<Lane> lane, int32_t channel,
                                           int32_t offsetX, int32_t offsetY)
    : m_lane(std::move(lane)), m_channel(channel), m_offsetX(offsetX), m_offsetY(offsetY)
{
}

ImgProfileCalculator::~ImgProfileCalculator() = default;

GetImageProfileDataCalculator::GetImageProfileDataCalculator(std::shared_ptr<Lane> lane,
                                                             int32_t channel, int32_t offsetX,
                                                             int32_t offsetY,
                                                             const GrayScaleData& grey,
                                                             const XOutput& output)
    : ImgProfileCalculator(std::move(lane), channel, offsetX, offsetY), m_grey(grey),
      m_output(output)
{
}

GetImageProfileDataCalculator::~GetImageProfileDataCalculator() = default;

struct GetImageProfileDataCalculator::Prepared
{
    std::shared_ptr<ImgProfile> profile;
    std::unique_ptr<ImageGet1DInt> getter;
    std::unique_ptr<LineLaneRegion> moved; // a line lane's region moved by the offset
    std::vector<double> samples;
    // Points either into moved or at the lane's own region. Both stay at their address when a
    // Prepared is moved into a vector, so the pointer remains valid.
    LaneRegion* region = nullptr; // what is sampled
};

// Leaves the profile's samples untouched, so a failure here costs no data. XERR_MEMORY is kept
// apart from XERR_NOTPROCESSED because CalculateLanes stops on the first and merely skips the lane
// on the second.
XERROR GetImageProfileDataCalculator::Prepare(Prepared& p) const
{
    if (!m_lane) return XERR_NOTPROCESSED;
    p.profile = m_lane->GetImgProfile(m_channel);
    const std::shared_ptr<GrayScaleImageRawData> raw = m_grey.GetImageRawData();
    if (!p.profile || !raw) return XERR_NOTPROCESSED;

    LaneRegion& region = m_lane->GetLaneRegion();
    p.getter.reset(ImageGet1DInt::CreateGetter(region, *raw, m_output));
    if (!p.getter) return XERR_NOTPROCESSED;
    // Has to come before the copy below, which then starts from the region as InitLength left it.
    // A length of 0 is accepted and gives an empty profile; only a negative one is an error.
    const int32_t n = region.InitLength(p.getter.get());
    if (n < 0) return XERR_NOTPROCESSED;
    try {
        p.samples.assign(size_t(n), 0.0);
        if (auto* line = dynamic_cast<LineLaneRegion*>(&region)) {
            // The copy shares the region's data until its nodes move.
            p.moved = std::make_unique<LineLaneRegion>(*line);
            for (size_t i = 0; i < p.moved->size(); ++i) {
                SV::T_POINT<int32_t>& pt = p.moved->Pt(i);
                // The offset is added to each node: with an offset of 3 and -2, the node 100, 50
                // is read at 103, 48.
                pt = SV::T_POINT<int32_t>(pt.X() + m_offsetX, pt.Y() + m_offsetY);
            }
        }
    } catch (const std::bad_alloc&) {
        return XERR_MEMORY;
    }
    if (p.samples.size() != size_t(n)) return XERR_MEMORY;
    p.region = p.moved ? static_cast<LaneRegion*>(p.moved.get()) : &region;
    region.SetMaxPixelValue(raw->GetActivityLookUp().GetMaxValue());
    return XERR_NONE;
}

void GetImageProfileDataCalculator::BeginWait(bool inMemory)
{
    // Only reading through the file cache is slow enough to show progress;
    // otherwise the wait pointer, taken and given back by EndWait.
    if (inMemory)
        SV::Application::Wait(true);
    else
        m_progress = XProgress::BeginProgress(SV::String("Build profile..."), 0, 7);
}

// Looks at m_progress first. If a progress display was asked for but not obtained, neither branch
// runs, so a wait pointer that was never taken is not given back.
void GetImageProfileDataCalculator::EndWait(bool inMemory)
{
    if (m_progress) {
        (void)XProgress::EndProgress(m_progress);
        m_progress = nullptr;
    } else if (inMemory) {
        SV::Application::Wait(false);
    }
}

XERROR GetImageProfileDataCalculator::Calculate()
{
    Prepared p;
    const XERROR error = Prepare(p);
    if (error != XERR_NONE) return error;
    const bool inMemory = m_grey.GetImageRawData()->IsInMemory();
    BeginWait(inMemory);
    (void)p.getter->GetImageData(*p.region, p.samples.data(), int32_t(p.samples.size()),
                                 m_progress);
    EndWait(inMemory);
    p.profile->SetData(std::move(p.samples), 0);
    return XERR_NONE;
}

// Works in two stages, so that the image lines shared by several line lanes are read once. Null
// lanes and lanes that cannot be prepared are left out without failing the others.
XERROR
GetImageProfileDataCalculator::CalculateLanes(const std::vector<std::shared_ptr<Lane>>& lanes,
                                              int32_t channel, int32_t offsetX, int32_t offsetY,
                                              const GrayScaleData& grey, const XOutput& output)
{
    const std::shared_ptr<GrayScaleImageRawData> raw = grey.GetImageRawData();
    if (!raw) return XERR_NOTPROCESSED;
    std::vector<std::unique_ptr<GetImageProfileDataCalculator>> line;
    std::vector<Prepared> prepared;
    std::vector<ImageGet1D::LaneJob> jobs;
    XERROR result = XERR_NOTPROCESSED;
    try {
        prepared.reserve(lanes.size());
        for (const std::shared_ptr<Lane>& lane : lanes) {
            if (!lane) continue;
            auto calculator = std::make_unique<GetImageProfileDataCalculator>(
                lane, channel, offsetX, offsetY, grey, output);
            if (!dynamic_cast<LineLaneRegion*>(&lane->GetLaneRegion())) {
                // Rings are sampled by their own getter.
                if (calculator->Calculate() == XERR_NONE) result = XERR_NONE;
                continue;
            }
            Prepared p;
            const XERROR error = calculator->Prepare(p);
            if (error == XERR_MEMORY) return error;
            if (error != XERR_NONE) continue;
            prepared.push_back(std::move(p));
            line.push_back(std::move(calculator));
        }
        jobs.reserve(prepared.size());
        // The jobs hold bare pointers into the prepared entries, so these must stay alive and
        // their buffers unchanged until the pass is over.
        for (Prepared& p : prepared)
            jobs.push_back(
                ImageGet1D::LaneJob{p.region, p.samples.data(), int32_t(p.samples.size()), 0});
    } catch (const std::bad_alloc&) {
        return XERR_MEMORY;
    }
    // Without line lanes the rings alone decide: XERR_NONE if at least one was sampled, else
    // XERR_NOTPROCESSED.
    if (jobs.empty()) return result;
    const bool inMemory = raw->IsInMemory();
    // The first calculator lends its progress display to the whole pass. It exists, because
    // calculators and prepared entries are added in pairs and there is at least one job.
    line.front()->BeginWait(inMemory);
    const bool done = ImageGet1D::GetImageDataOfLanes(*raw, jobs, line.front()->m_progress);
    line.front()->EndWait(inMemory);
    if (!done) return XERR_MEMORY;
    // The samples are handed over only after the whole pass has succeeded, so a failed pass leaves
    // the profiles of all line lanes as they were.
    for (Prepared& p : prepared)
        p.profile->SetData(std::move(p.samples), 0);
    return XERR_NONE;
}
