#include "data2d/list/region_finder.h"

#include "base/persist/loader.h"
#include "base/string_util.h"
#include "data2d/list/region_list.h"
#include "data2d/region/local_bkg_region.h"
#include "image/access/image_file_access.h"
#include "image/display/gray_scale_image.h"
#include "image/raw/image_tools.h"
#include "platform/sv/dir_entry.h"

#include <cstdlib>
#include <memory>
#include <vector>

using LRect = SV::T_RECTANGLE<int32_t>;

namespace {

constexpr double kDefaults[PointRegionFinder0900::ParamCount] = {1e-10, 3, 2, 2, 0.001, 1};

} // namespace

// -------------------------------------------------------------- RegionFinder

RegionFinder::~RegionFinder() = default;

int RegionFinder::Write(XLoader* loader) const
{
    const SV::String text = GetParam();
    return loader ? loader->WriteStringItem(&text) : 0;
}

void RegionFinder::DeleteFilteredImage(GrayScaleImage* image)
{
    if (!image) return;
    SV::String file;
    if (const auto& access = image->GetFileAccess()) file = access->GetFileName();
    delete image;
    if (!file.IsEmpty()) (void)SV::DirEntry(file).Kill();
}

// ---------------------------------------------------- PointRegionFinder0900

PointRegionFinder0900::PointRegionFinder0900(double value, int16_t mode)
{
    m_value = value;
    m_mode = mode;
    SetDefaults();
}

PointRegionFinder0900::PointRegionFinder0900(double value, int16_t mode,
                                             const double (&params)[ParamCount])
{
    m_value = value;
    m_mode = mode;
    for (int i = 0; i < ParamCount; ++i)
        m_params[i] = params[i];
}

PointRegionFinder0900::PointRegionFinder0900(const SV::String& parameters)
{
    SetDefaults();
    SetParam(parameters);
}

PointRegionFinder0900::~PointRegionFinder0900() = default;

void PointRegionFinder0900::SetDefaults()
{
    for (int i = 0; i < ParamCount; ++i)
        m_params[i] = kDefaults[i];
}

RegionFinder* PointRegionFinder0900::Clone() const
{
    return new PointRegionFinder0900(*this);
}

void PointRegionFinder0900::SetParam(const SV::String& text)
{
    SV::String upper = text;
    XAnsiUpper(upper);
    std::vector<SV::String> words;
    StringUtil::SplitToStringList(words, StringUtil::StringEraseDoubleSeparators(upper, ' '), ' ');
    if (words.size() < size_t(ParamCount + 1) || !words[0].IEquals(Name())) return;
    for (int i = 0; i < ParamCount; ++i)
        m_params[i] = std::strtod(words[size_t(i) + 1].GetStr(), nullptr);
}

SV::String PointRegionFinder0900::GetParam() const
{
    SV::String s = Name();
    s += " ";
    for (double p : m_params)
        s += StringUtil::StringPrintf("%.12g ", p);
    return s;
}

XERROR PointRegionFinder0900::FindRegions(RegionList& list, const GrayScaleImage* image,
                                          const LRect& rect)
{
    if (!image || !image->GetImageRawData()) return XERR_NOIMAGE;
    ImageStdFilter filter(ImageStdFilter::Binomial3x3, false);
    XERROR error = XERR_NONE;
    GrayScaleImage* filtered = image->CreateAndApply(filter, rect, error);
    if (error != XERR_NONE) {
        DeleteFilteredImage(filtered);
        return error;
    }
    if (!filtered) return XERR_MEMORY;
    // The filtered image holds the part of the rectangle within the image,
    // from its own origin: the maximum is searched over all of it and moved
    // back by the corner where that part begins.
    LRect part(0, 0, image->GetImageRawData()->GetDataWidth() - 1,
               image->GetImageRawData()->GetDataHeight() - 1);
    if (!rect.IsEmpty()) part = part.GetIntersection(rect);
    ImageGlobalMaxFinderDesc finder(ImageLocalMaxFinderDesc::UseActivity);
    const auto size = filtered->GetImageRawData()->GetDataSize();
    filtered->Apply(finder, LRect(0, 0, size.Width() - 1, size.Height() - 1));
    SV::T_POINT<int32_t> found(part.Left(), part.Top());
    if (!finder.GetResultPoints().empty() && finder.GetResultPoints().front().X() >= 0)
        found += finder.GetResultPoints().front();
    DeleteFilteredImage(filtered);

    auto point = std::make_shared<PointRegionOverlay>();
    point->MoveTo(found);
    point->Integrate(*image->GetImageRawData());
    (void)list.AppendRegion(point);
    return XERR_NONE;
}
