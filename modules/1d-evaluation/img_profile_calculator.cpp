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

XERROR GetImageProfileDataCalculator::Calculate()
{
    if (!m_lane) return XERR_NOTPROCESSED;
    const std::shared_ptr<ImgProfile>& profile = m_lane->GetImgProfile(m_channel);
    const std::shared_ptr<GrayScaleImageRawData> raw = m_grey.GetImageRawData();
    if (!profile || !raw) return XERR_NOTPROCESSED;

    LaneRegion& region = m_lane->GetLaneRegion();
    std::unique_ptr<ImageGet1DInt> getter(ImageGet1DInt::CreateGetter(region, *raw, m_output));
    if (!getter) return XERR_NOTPROCESSED;
    const int32_t n = region.InitLength(getter.get());
    if (n < 0) return XERR_NOTPROCESSED;
    std::vector<double> samples;
    try {
        samples.assign(size_t(n), 0.0);
    } catch (const std::bad_alloc&) {
        return XERR_MEMORY;
    }
    if (samples.size() != size_t(n)) return XERR_MEMORY;

    region.SetMaxPixelValue(raw->GetActivityLookUp().GetMaxValue());
    // Only reading through the file cache is slow enough to show progress;
    // otherwise the wait pointer, taken and given back here.
    const bool inMemory = raw->IsInMemory();
    if (inMemory)
        SV::Application::Wait(true);
    else
        m_progress = XProgress::BeginProgress(SV::String("Build profile..."), 0, 7);

    auto* line = dynamic_cast<LineLaneRegion*>(&region);
    if (line) {
        // The copy shares the region's data until its nodes move.
        LineLaneRegion copy(*line);
        for (size_t i = 0; i < copy.size(); ++i) {
            SV::T_POINT<int32_t>& p = copy.Pt(i);
            p = SV::T_POINT<int32_t>(p.X() + m_offsetX, p.Y() + m_offsetY);
        }
        (void)getter->GetImageData(copy, samples.data(), n, m_progress);
    } else {
        (void)getter->GetImageData(region, samples.data(), n, m_progress);
    }

    if (m_progress) {
        (void)XProgress::EndProgress(m_progress);
        m_progress = nullptr;
    } else if (inMemory) {
        SV::Application::Wait(false);
    }
    profile->SetData(samples, 0);
    return XERR_NONE;
}
