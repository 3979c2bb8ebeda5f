// The parameters of a multi-channel image: per channel and common to all,
// with their stored form, and the channel collection.
#include "base/geometry/d_point.h"
#include "base/persist/load_list.h"
#include "image/display/gray_scale_channel_collection.h"
#include "image/display/multi_gray_scale_image.h"

#include <algorithm>
#include <cstdio>

using LRect = SV::T_RECTANGLE<int32_t>;

// ---------------------------------------------------------------- channel parameter

MultiGrayScaleImage::ChannelParameter::ChannelParameter() = default;
MultiGrayScaleImage::ChannelParameter::ChannelParameter(const ChannelParameter& other) = default;
MultiGrayScaleImage::ChannelParameter::ChannelParameter(ChannelParameter&& other) noexcept =
    default;
MultiGrayScaleImage::ChannelParameter&
MultiGrayScaleImage::ChannelParameter::operator=(const ChannelParameter& other) = default;
MultiGrayScaleImage::ChannelParameter&
MultiGrayScaleImage::ChannelParameter::operator=(ChannelParameter&& other) noexcept = default;
MultiGrayScaleImage::ChannelParameter::~ChannelParameter() = default;

// The index counts from 0 and the text from 1, so index 0 with an excitation of 488 gives "Ch 1
// (488nm)". The emission text is used only when the excitation is not positive; with neither, the
// channel number stands alone.
void MultiGrayScaleImage::ChannelParameter::MakeDescription(uint32_t index)
{
    SV::String text = SV::String("Ch ") + SV::String(static_cast<unsigned long>(index) + 1ul);
    if (m_excitation > 0)
        text += SV::String(" (") + SV::String(int(m_excitation)) + "nm)";
    else if (!m_emission.IsEmpty())
        text += SV::String("(") + m_emission + ")";
    m_description = text;
}

// A colour with three equal components, white as well as any grey, comes back as black; other
// colours are returned unchanged.
SV::Color MultiGrayScaleImage::ChannelParameter::GetPenColor() const
{
    if (m_color.GetRed() == m_color.GetGreen() && m_color.GetGreen() == m_color.GetBlue())
        return SV::Color(0, 0, 0);
    return m_color;
}

// The number is the entry's tag in the stored form, so a new member needs one not yet used here
// and the present members must keep theirs. The display data registers its own members, nested
// under tag 50.
void MultiGrayScaleImage::ChannelParameter::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(1, &m_parameterFileName);
    list->Registrate(2, &m_imageFileName);
    list->Registrate(3, &m_imageFileFormat);
    list->Registrate(4, &m_imageFileIndex);
    list->Registrate(9, &m_dataRect);
    list->Registrate(5, &m_color);
    list->Registrate(6, &m_excitation);
    list->Registrate(7, &m_emission);
    list->Registrate(8, &m_description);
    list->Registrate(10, &m_dataOffset);
    list->Registrate(11, &m_visible);
    list->Registrate(50, XLoadList::RegisterLink(&m_displayData, &ImageDisplayData::Registrate));
    list->Registrate(12, &m_invertedDisplay);
}

// ---------------------------------------------------------------- collection

void MultiGrayScaleImage::ChannelParameterCollection::RemoveChannel(size_t position)
{
    // A position past the end is ignored. Later channels move down by one, so positions held by a
    // caller are out of date after a removal.
    if (position < m_channels.size()) m_channels.erase(m_channels.begin() + long(position));
}

// Each channel's own flag is flipped, so channels that differed before still differ afterwards,
// and a second call restores the first state.
void MultiGrayScaleImage::ChannelParameterCollection::ToggleInvertedDisplay()
{
    for (ChannelParameter& p : m_channels)
        p.SetInvertedDisplay(!p.IsInvertedDisplay());
}

// ---------------------------------------------------------------- common parameter

MultiGrayScaleImage::CommonParameter::CommonParameter() = default;
MultiGrayScaleImage::CommonParameter::CommonParameter(const CommonParameter& other) = default;
MultiGrayScaleImage::CommonParameter&
MultiGrayScaleImage::CommonParameter::operator=(const CommonParameter& other) = default;
MultiGrayScaleImage::CommonParameter::~CommonParameter() = default;

// The present width and height are handed back together with the new type, so the caller need not
// know them.
void MultiGrayScaleImage::CommonParameter::SetDistanceUnitType(short type)
{
    m_distanceUnit.SetUnit(type, m_distanceUnit.GetWidth(), m_distanceUnit.GetHeight());
}

void MultiGrayScaleImage::CommonParameter::SetPixelSize(const DSize& size)
{
    m_distanceUnit.SetResolution(size.Width(), size.Height());
}

void MultiGrayScaleImage::CommonParameter::Registrate(XLoadList* list, short, void*)
{
    list->Registrate(1, &m_dataSetFileName);
    list->Registrate(2, &m_dataSetFileFormat);
    list->Registrate(9, &m_grayscaleDisplay);
    list->Registrate(4, &m_dataRect);
    list->Registrate(5, &m_rotOp);
    list->Registrate(7, &m_viewMode);
    list->Registrate(8, &m_distanceUnit);
}

// ---------------------------------------------------------------- colour names

SV::String MultiGrayScaleImage::ColorName(const SV::Color& color)
{
    const int r = color.GetRed(), g = color.GetGreen(), b = color.GetBlue();
    const int most = std::max({r, g, b}), least = std::min({r, g, b});
    // Equal components are settled first because the span below would be 0 and could not be
    // divided by. Full scale is 65535, so three components of 32768 give "Gray 50%".
    if (most == least) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Gray %.0f%%", most * 100.0 / 65535.0);
        return SV::String(buf);
    }
    const double span = double(most - least);
    // The quotient lies between -1 and 1, as no two components differ by more than the span.
    // Exactly -0.5 and 0.5 still give the middle name.
    auto pick = [](double x, const char* low, const char* high, const char* middle) {
        return SV::String(x < -0.5 ? low : x > 0.5 ? high : middle);
    };
    // The strongest component picks the line, and the other two decide how far the colour leans:
    // red 65535, green 40000, blue 0 gives 40000 / 65535 = 0.61, hence "Yellow". A tie for
    // strongest gives the same name by either line, so the order of the tests does not matter.
    if (r == most) return pick((g - b) / span, "Magenta", "Yellow", "Red");
    if (g == most) return pick((b - r) / span, "Yellow", "Cyan", "Green");
    return pick((r - g) / span, "Cyan", "Magenta", "Blue");
}

// ---------------------------------------------------------------- channels

GrayScaleChannelCollection::Channel::Channel() = default;
GrayScaleChannelCollection::Channel::Channel(const GrayScaleData& data) : GrayScaleChannel(data) {}
GrayScaleChannelCollection::Channel::Channel(const Channel& other) = default;
GrayScaleChannelCollection::Channel&
GrayScaleChannelCollection::Channel::operator=(const Channel& other) = default;
GrayScaleChannelCollection::Channel::~Channel() = default;

unsigned long GrayScaleChannelCollection::Channel::SetDisplayData(const ImageDisplayData& settings)
{
    const unsigned bits = m_displayData.SetDisplayData(settings);
    // The table is rebuilt only when the change affects it and it is already valid; a channel
    // without a table stays without one.
    if ((bits & ImageDisplayData::CHANGE_LOOKUP) && m_transferLookUp.IsValid())
        m_displayData.BuildTransferLookUp(m_transferLookUp);
    return bits;
}

// Only the settings change here; this call does not rebuild the channel's transfer table.
void GrayScaleChannelCollection::Channel::SetAutoContrast(short permille)
{
    m_displayData.SetAutoContrast(permille);
}

void GrayScaleChannelCollection::RemoveChannel(size_t index)
{
    // An index past the end is ignored. These channels and the channel parameters are separate
    // vectors, so a caller that pairs them by index has to remove from both.
    if (index < m_channels.size()) m_channels.erase(m_channels.begin() + long(index));
}
