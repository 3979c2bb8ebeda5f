/*
 * Connects one image channel to its grid by carrying rectangles, display settings and stored
 * fields between them. A rectangle in the coordinates of the common view passes through m_scale,
 * then gains the parameter's data offset to land on the image; the way back undoes the offset
 * first and then applies m_scaleInverse. Display settings are held both by the image and by the
 * channel parameter, and LoadImageA restores the image's from the parameter's. The list part hands
 * the normalisation setting to the grids and keeps master and client in step with single removals.
 */
#include "array/quantify/array_channel.h"

#include "array/display/edge_form.h"
#include "array/grid/normalisation_parameter.h"
#include "base/persist/load_list.h"
#include "base/persist/property_list.h"
#include "base/time_util.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {
namespace arraychannel {

using Rect = SV::T_RECTANGLE<int32_t>;

// The bound of the rectangle's corners mapped with the form; an empty
// rectangle stays empty (its edges are markers, not coordinates).
Rect Mapped(const LinXForm& form, const Rect& r)
{
    Rect out = r;
    if (!out.IsEmpty()) form.Translate(out);
    return out;
}

Rect Empty()
{
    Rect r;
    r.SetEmpty();
    return r;
}

// An empty rectangle comes back unshifted, for the same reason as in Mapped. Otherwise both
// corners move: (0, 0, 9, 9) by (5, -2) gives (5, -2, 14, 7).
Rect Moved(const Rect& r, const SV::T_POINT<int32_t>& by)
{
    if (r.IsEmpty()) return r;
    return Rect(r.Left() + by.X(), r.Top() + by.Y(), r.Right() + by.X(), r.Bottom() + by.Y());
}

// The image rectangle (0, 0) to (width - 1, height - 1); empty without
// image data.
Rect ImageRect(const GrayScaleChannel& image)
{
    // Right and bottom are inclusive, so an image 100 wide ends at 99. Missing raw data leaves
    // both sizes 0 and gives the empty marker.
    const auto raw = image.GetImageRawData();
    const int32_t w = raw ? raw->GetDataWidth() : 0, h = raw ? raw->GetDataHeight() : 0;
    return w > 0 && h > 0 ? Rect(0, 0, w - 1, h - 1) : Empty();
}

// The whole part of the larger zoom numerator over twice the larger zoom
// denominator: the device margin that one raw pixel spreads over.
short HalfPixelBorder(const XOutput& output)
{
    const SV::Fraction zx = output.GetDeviceWidthToRawRatio();
    const SV::Fraction zy = output.GetDeviceHeightToRawRatio();
    // The maxima are taken separately and may come from different axes: zooms 4/1 and 3/2 give 4 /
    // (2 * 2) = 1. A zoom of 8/1 on both axes gives 4, and 1/2 gives 0, which means no border.
    const int64_t num = std::max(zx.GetNumerator(), zy.GetNumerator());
    const int64_t den = std::max(zx.GetDenominator(), zy.GetDenominator());
    if (den <= 0 || num <= 0) return 0;
    // The cap is applied in 64 bits before the cast, so a huge zoom cannot wrap to a negative
    // border.
    return short(std::min<int64_t>(num / (2 * den), std::numeric_limits<short>::max()));
}

} // namespace arraychannel
} // namespace

ArrayChannel::ArrayChannel() : m_grid(std::make_shared<GridArray>())
{
    m_unit.SetFactor(1);
}

// A null grid is replaced by a new one, because Array() and the methods below dereference m_grid
// without a check.
ArrayChannel::ArrayChannel(std::shared_ptr<GridArray> grid, const GrayScaleData& image,
                           const SV::String& dataFilename, const TimeStamp& date)
    : m_grid(grid ? std::move(grid) : std::make_shared<GridArray>()), m_image(image),
      m_dataFile(dataFilename), m_date(date)
{
    m_unit.SetFactor(1);
}

ArrayChannel::~ArrayChannel() = default;

void ArrayChannel::SetCommonFileAccess(const SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    if (access.get() == m_common.get()) return;
    m_common = access;
}

void ArrayChannel::SetElementalUnit(const DataUnit& unit)
{
    // The unit is taken over value by value through the setters; only these five values are
    // copied.
    m_unit.SetUnitString(unit.GetUnitString());
    m_unit.SetDigits(unit.GetDigits());
    m_unit.SetFactor(unit.GetFactor());
    m_unit.SetMaxData(unit.GetMaxData());
    m_unit.SetMinData(unit.GetMinData());
}

void ArrayChannel::SetTransformation(const LinXForm& imageForm, const LinXForm& scaleForm)
{
    // The scale form and its inverse are set together, since the mappings below use one for the
    // way out and the other for the way back and rely on them matching.
    m_scale = scaleForm;
    m_scaleInverse = scaleForm.Invers();
    m_image.SetTransformation(imageForm);
}

const GridArray::ChannelInfo& ArrayChannel::GetArrayChannelInfo() const
{
    const short n = m_grid->GetChannels();
    // An index outside the table is pulled to the nearest end: with 2 channels, 5 reads entry 1
    // and -1 reads entry 0. The grid must have at least one channel, as std::clamp needs an upper
    // bound not below the lower one.
    return m_grid->GetChannelInfo(short(std::clamp<short>(m_channelIndex, 0, short(n - 1))));
}

RatioCutOff ArrayChannel::GetRatioCutOff() const
{
    // No clamping here, unlike GetArrayChannelInfo: a neighbouring channel's cut-off is not used
    // in place of a missing one.
    if (m_channelIndex < 0 || m_channelIndex >= m_grid->GetChannels()) return RatioCutOff();
    return m_grid->GetChannelInfo(m_channelIndex).GetRatioCutOff();
}

SV::String ArrayChannel::GetDisplayName() const
{
    // Description "Red" and a data file "scan.dat" in some directory give "Red/scan.dat"; without
    // a description the result is "scan.dat". ArrayChannelList::FindByName compares with this
    // text.
    SV::String name = m_parameter.GetDescription();
    if (!name.IsEmpty()) name += SV::String("/");
    name += SV::DirEntry(m_dataFile).GetName();
    return name;
}

ArrayChannel::Rect ArrayChannel::GetArrayDataRect() const
{
    return m_grid->GetBoundRect(3, EdgeForm(), true);
}

ArrayChannel::Rect ArrayChannel::ImageIntersection(const Rect& r) const
{
    const SV::T_POINT<int32_t> offset = m_parameter.GetDataOffset();
    // With identity scale, offset (10, 0) and an image of 100 by 50, the rectangle (80, 0, 120,
    // 20) moves to (90, 0, 130, 20), is cut to (90, 0, 99, 20) and returns as (80, 0, 89, 20).
    const Rect onImage = arraychannel::Moved(arraychannel::Mapped(m_scale, r), offset);
    Rect out = onImage.GetIntersection(arraychannel::ImageRect(m_image));
    if (out.IsEmpty()) return arraychannel::Empty();
    return arraychannel::Mapped(
        m_scaleInverse, arraychannel::Moved(out, SV::T_POINT<int32_t>(-offset.X(), -offset.Y())));
}

void ArrayChannel::CommonToArrayOutput(XOutput& out, const XOutput& common) const
{
    CommonToOutput(out, common, false);
}

void ArrayChannel::CommonToImageOutput(XOutput& out, const XOutput& common) const
{
    CommonToOutput(out, common, true);
}

void ArrayChannel::CommonToOutput(XOutput& out, const XOutput& common, bool onImage) const
{
    using arraychannel::Mapped;
    using arraychannel::Moved;
    const SV::T_POINT<int32_t> offset = m_parameter.GetDataOffset();
    Rect visible = Mapped(m_scale, common.GetRawWorkRect());
    Rect work = Mapped(m_scale, common.GetFullWorkRect());
    if (onImage) {
        const Rect image = arraychannel::ImageRect(m_image);
        visible = Moved(visible, offset).GetIntersection(image);
        work = Moved(work, offset).GetIntersection(image);
    }
    // The caller gets no result value; out simply keeps the setup it had before.
    if (visible.IsEmpty()) return;
    // The device rectangle is derived from the visible part after the cut, taken back to common's
    // coordinates, so that raw and device rectangles describe the same area.
    const Rect back =
        onImage ? Moved(visible, SV::T_POINT<int32_t>(-offset.X(), -offset.Y())) : visible;
    SV::T_RECTANGLE<short> device = common.toDevice(Mapped(m_scaleInverse, back));
    const short b = arraychannel::HalfPixelBorder(common);
    // Right and bottom grow by b - 1: with b = 4, a device range 100 to 200 becomes 96 to 203.
    // Without a border the step must be skipped, as the - 1 would shrink the rectangle.
    if (b > 0)
        device =
            SV::T_RECTANGLE<short>(short(device.Left() - b), short(device.Top() - b),
                                   short(device.Right() + b - 1), short(device.Bottom() + b - 1));
    out.SetFullAreas(work, work);
    out.SetRotOp(m_scale.TranslateRotOp(common.GetRotOp()));
    out.SetupWorkArea(visible, device, 1, b);
    out.SetPixelSize(common.GetPixelSize());
}

void ArrayChannel::AddProperties(PropertyList& list, ImageFileAccess::PROPERTY kind) const
{
    if (kind == ImageFileAccess::PROPERTY_IMAGE || kind == ImageFileAccess::PROPERTY_SUMMARY) {
        const SV::DirEntry file(m_dataFile);
        const bool valid = !m_dataFile.IsEmpty() && file.IsValid();
        // Both entries are listed even without a valid file, then with empty values.
        list.AddProperty(SV::String("Evaluation file"), valid ? file.GetName() : SV::String());
        list.AddProperty(SV::String("Evaluation date"),
                         valid ? TimeUtil::MakeDateString(SV::DateTime(m_date)) : SV::String());
        list.AddSeparator();
    }
    if (const auto& access = m_image.GetFileAccess()) access->AddProperties(list, kind);
}

XERROR ArrayChannel::LoadImageA(const SmartLoadableFromLibrary<ImageFileAccess>& common,
                                bool keepDisplay)
{
    // The common access is stored before any check, so it stays replaced even when the load fails
    // below.
    SetCommonFileAccess(common);
    if (!common) return XERR_BADFORMAT;
    // The image is chosen by the parameter's image file index, not by m_channelIndex, which
    // addresses the grid's table.
    SmartLoadableFromLibrary<ImageFileAccess> access(
        common->GetImageFileAccess(m_parameter.GetImageFileIndex()));
    if (!access) return XERR_BADFORMAT;
    const XERROR e = m_image.LoadImage(access, keepDisplay);
    if (e != XERR_NONE || !keepDisplay) return e;
    // The settings to keep come from m_parameter, which loading the image does not touch. When
    // they lack an active transfer function the error is returned with the new image already
    // loaded.
    ImageDisplayData kept = m_parameter.GetDisplayData();
    if (!kept.HasActiveTransferFunction()) return XERR_BADDATA;
    if (kept.GetActiveTransferFunction().HasGamma()) kept.SetGamma(kept.GetLoadedGamma());
    SetDisplayData(kept);
    return XERR_NONE;
}

void ArrayChannel::SetDisplayData(const ImageDisplayData& data)
{
    m_image.SetDisplayData(data);
    // The settings are read back from the image, so the parameter records what the image holds
    // after taking them.
    m_parameter.SetDisplayData(ImageDisplayData(m_image.GetDisplayData()));
}

void ArrayChannel::SetChannelPalette(short palette, bool, bool)
{
    // m_parameter is left out, so a later LoadImageA with keepDisplay applies the parameter's
    // settings again, without this palette.
    ImageDisplayData copy(m_image.GetDisplayData());
    copy.SetPaletteIndex(palette);
    m_image.SetDisplayData(copy);
}

void ArrayChannel::RegistrateCommon(XLoadList* list, short mode, void*)
{
    // Tags 2 to 8 and 10 belong to both layouts; a tag added by either caller must not collide
    // with them.
    list->Registrate(2,
                     XLoadList::RegisterLink(&m_image, &GrayScaleChannel::RegistrateChannelInfo));
    list->Registrate(3,
                     XLoadList::RegisterLink(&m_image, &GrayScaleChannel::RegistrateDisplayInfo));
    list->Registrate(4, &m_dataFile);
    m_date.RegistrateDate(5, list, mode);
    m_date.RegistrateTime(6, list, mode);
    list->Registrate(7, &m_scale);
    list->Registrate(8, &m_scaleInverse);
    list->Registrate(10, static_cast<TimeStamp*>(&m_date));
}

void ArrayChannel::Registrate(XLoadList* list, short mode, void* user)
{
    // Tag 1 is the grid here but the channel parameter in Registrate2, so data must be read with
    // the layout it was written in. The link looks up m_grid when it runs, not when it is
    // registered.
    list->Registrate(1, XLoadList::RegisterLink(
                            [this](XLoadList* l, short m, void*) { m_grid->Registrate(l, m); }));
    RegistrateCommon(list, mode, user);
    list->Registrate(100, XLoadList::RegisterLink(
                              &m_parameter, &MultiGrayScaleImage::ChannelParameter::Registrate));
    list->Registrate(101, &m_channelIndex);
    list->Registrate(102, &m_channelCount);
}

void ArrayChannel::Registrate2(XLoadList* list, short mode, void* user)
{
    list->Registrate(1, XLoadList::RegisterLink(
                            &m_parameter, &MultiGrayScaleImage::ChannelParameter::Registrate));
    RegistrateCommon(list, mode, user);
    list->Registrate(11, &m_channelCount);
    list->Registrate(12, &m_channelIndex);
    // The grid itself is not registered in this layout, only the array id.
    list->Registrate(13, &m_arrayId);
}

// ------------------------------------------------------ ArrayChannelList

void ArrayChannelList::RemoveChannel(int32_t index)
{
    if (index < 0 || size_t(index) >= m_channels.size()) return;
    const Channel& c = m_channels[size_t(index)];
    // The comparisons must come before the erase, because c refers into the vector and is invalid
    // afterwards.
    if (c == m_master) m_master.reset();
    if (c == m_client) m_client.reset();
    m_channels.erase(m_channels.begin() + index);
}

void ArrayChannelList::RemoveChannel(const Channel& channel)
{
    // Only the first occurrence is removed. A channel that is not listed changes nothing, even if
    // it is the master or client.
    const auto it = std::find(m_channels.begin(), m_channels.end(), channel);
    if (it == m_channels.end()) return;
    RemoveChannel(int32_t(it - m_channels.begin()));
}

ArrayChannelList::Channel ArrayChannelList::FindByName(const SV::String& name) const
{
    for (const Channel& c : m_channels)
        if (c && c->GetDisplayName().IEquals(name)) return c;
    return nullptr;
}

void ArrayChannelList::SetNormalisationParameter(const NormalisationParameter& parameter)
{
    // The master is handled apart from the list because SetMaster does not add it there; a listed
    // master is simply set twice. The parameter goes in before the recomputation that depends on
    // it.
    if (m_master) {
        m_master->Array().SetNormalisationParameter(parameter);
        m_master->Array().InitReferenceChanges();
    }
    for (const Channel& c : m_channels) {
        if (!c) continue;
        c->Array().SetNormalisationParameter(parameter);
        c->Array().InitReferenceChanges();
    }
}

NormalisationParameter ArrayChannelList::GetNormalisationParameter() const
{
    if (!m_master) return NormalisationParameter();
    return m_master->Array().GetNormalisationParameter();
}

bool ArrayChannelList::DistanceUnitIsKnown() const
{
    return m_master && m_master->Image().GetPixelSize() > 0;
}
