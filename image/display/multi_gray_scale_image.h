#pragma once
// A multi-channel image: grey-scale images of one specimen, one per channel
// (typically one per fluorescence dye), shown combined into one colour
// picture or side by side, one tile per channel. The image keeps the
// channels, their parameters (colour, description, excitation and emission,
// file, position offset, display settings) and the parameters common to
// all; it loads channels from separate files or from one file holding
// several images, keeps the view's data area and tiling in step with the
// parameters, measures areas on one channel and correlates two channels at
// a trial displacement.
//
// Every channel has its own raw pixel coordinates; the view (the common
// frame) shows channel pixel q at view point q - offset, the offset being
// the channel's data offset.
//
// MultiGrayScaleImageInterface builds the pictures: the combined one (an
// additive mix of the channel colours with integer weights), one per
// channel, and the overview.

#include "base/persist/xerror.h"
#include "base/x_unit.h"
#include "framework/extension/smart_loadable.h"
#include "gui/x_output.h"
#include "image/access/image_file_access.h"
#include "image/bitmap/dib_view_interface.h"
#include "image/bitmap/overlay_output_view.h"
#include "image/bitmap/packed_dib.h"
#include "image/display/gray_scale_channel_collection.h"
#include "image/display/image_display_data.h"
#include "platform/sv/color.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class MultiComposeKept;
class MultiGrayScaleImageInterface;
class PropertyList;
class XLoadList;

class MultiGrayScaleImage : public OverlayOutputView
{
public:
    // Bits of UpdateChanges.
    enum Update : uint32_t
    {
        UPDATE_PALETTE = 0x01, // channel palettes from colour and inversion
        UPDATE_LAYOUT = 0x02,  // tiling from the visible channels and view mode
        UPDATE_PICTURE = 0x04, // the interface drops its pictures
        UPDATE_PLACE = 0x08,   // a channel moved in the common frame
        UPDATE_AREA = 0x10,    // the common data rectangle and scroll area
        UPDATE_UNIT = 0x20,    // the view resolution from the distance unit
    };

    class ChannelParameter : public SV::LinkHdl
    {
    public:
        ChannelParameter();
        ChannelParameter(const ChannelParameter& other);
        ChannelParameter(ChannelParameter&& other) noexcept;
        ChannelParameter& operator=(const ChannelParameter& other);
        ChannelParameter& operator=(ChannelParameter&& other) noexcept;
        ~ChannelParameter() override;

        const SV::String& GetParameterFileName() const { return m_parameterFileName; }
        void SetParameterFileName(const SV::String& name) { m_parameterFileName = name; }
        const SV::String& GetImageFileName() const { return m_imageFileName; }
        void SetImageFileName(const SV::String& name) { m_imageFileName = name; }
        const SV::String& GetImageFileFormat() const { return m_imageFileFormat; }
        void SetImageFileFormat(const SV::String& format) { m_imageFileFormat = format; }
        short GetImageFileIndex() const { return m_imageFileIndex; }
        void SetImageFileIndex(short index) { m_imageFileIndex = index; }
        // The channel's raw image area.
        const SV::T_RECTANGLE<int32_t>& GetDataRect() const { return m_dataRect; }
        void SetDataRect(const SV::T_RECTANGLE<int32_t>& rect) { m_dataRect = rect; }
        const SV::Color& GetColor() const { return m_color; }
        void SetColor(const SV::Color& color) { m_color = color; }
        // In nm.
        int32_t GetExcitation() const { return m_excitation; }
        void SetExcitation(int32_t nm) { m_excitation = nm; }
        // A dye or filter name.
        const SV::String& GetEmission() const { return m_emission; }
        void SetEmission(const SV::String& emission) { m_emission = emission; }
        short GetImageDataInterpret() const { return m_imageDataInterpret; }
        void SetImageDataInterpret(short type) { m_imageDataInterpret = type; }
        const SV::String& GetActivityUnit() const { return m_activityUnit; }
        void SetActivityUnit(const SV::String& unit) { m_activityUnit = unit; }
        double GetMaxActivity() const { return m_maxActivity; }
        void SetMaxActivity(double value) { m_maxActivity = value; }
        short GetActivityDigits() const { return m_activityDigits; }
        void SetActivityDigits(short digits) { m_activityDigits = digits; }
        const SV::String& GetDescription() const { return m_description; }
        void SetDescription(const SV::String& text) { m_description = text; }
        SV::T_POINT<int32_t> GetDataOffset() const { return SV::T_POINT<int32_t>(m_dataOffset); }
        void SetDataOffset(const SV::T_POINT<int32_t>& offset) { m_dataOffset = offset.ToPair(); }
        bool IsVisible() const { return m_visible; }
        void SetIsVisible(bool visible) { m_visible = visible; }
        XOutput& GetOutput() { return m_output; }
        const XOutput& GetOutput() const { return m_output; }
        void SetOutput(const XOutput& output) { m_output = output; }
        const ImageDisplayData& GetDisplayData() const { return m_displayData; }
        // Shares the given settings.
        void SetDisplayData(const ImageDisplayData& data) { m_displayData = data; }
        bool IsInvertedDisplay() const { return m_invertedDisplay; }
        void SetInvertedDisplay(bool inverted) { m_invertedDisplay = inverted; }

        // "Ch " and the channel number (index + 1), then " (488nm)" for an
        // excitation above 0, else "(emission)" when there is one.
        void MakeDescription(uint32_t index);
        // The colour, or black for a grey one.
        SV::Color GetPenColor() const;

        // Tags 1 parameter file, 2 image file, 3 format, 4 file index, 9 data
        // rectangle, 5 colour, 6 excitation, 7 emission, 8 description, 10
        // data offset, 11 visible, 50 display settings (nested), 12 inverted
        // display.
        void Registrate(XLoadList* list, short mode, void* user);

    private:
        SV::String m_parameterFileName;
        SV::String m_imageFileName;
        SV::String m_imageFileFormat;
        short m_imageFileIndex = 0;
        SV::T_RECTANGLE<int32_t> m_dataRect;
        SV::Color m_color;
        int32_t m_excitation = 0;
        SV::String m_emission;
        short m_imageDataInterpret = -1;
        SV::String m_activityUnit;
        double m_maxActivity = 0.0;
        short m_activityDigits = 0;
        SV::String m_description;
        SV::T_PAIR<int32_t> m_dataOffset;
        bool m_visible = true;
        XOutput m_output;
        ImageDisplayData m_displayData;
        bool m_invertedDisplay = false;
    };

    class ChannelParameterCollection
    {
    public:
        using iterator = std::vector<ChannelParameter>::iterator;
        using const_iterator = std::vector<ChannelParameter>::const_iterator;

        void AddChannel(const ChannelParameter& parameter) { m_channels.push_back(parameter); }
        // Nothing outside the collection.
        void RemoveChannel(size_t position);
        void RemoveAll() { m_channels.clear(); }
        size_t GetCount() const { return m_channels.size(); }
        ChannelParameter& GetChannel(size_t index) { return m_channels.at(index); }
        const ChannelParameter& GetChannel(size_t index) const { return m_channels.at(index); }
        ChannelParameter& operator[](size_t index) { return m_channels.at(index); }
        const ChannelParameter& operator[](size_t index) const { return m_channels.at(index); }
        iterator begin() { return m_channels.begin(); }
        iterator end() { return m_channels.end(); }
        const_iterator begin() const { return m_channels.begin(); }
        const_iterator end() const { return m_channels.end(); }
        // Flips every channel's inverted flag.
        void ToggleInvertedDisplay();

    private:
        std::vector<ChannelParameter> m_channels;
    };

    class CommonParameter : public SV::LinkHdl
    {
    public:
        static constexpr uint32_t NO_CHANNEL = std::numeric_limits<uint32_t>::max();

        CommonParameter();
        CommonParameter(const CommonParameter& other);
        CommonParameter& operator=(const CommonParameter& other);
        ~CommonParameter() override;

        const SV::String& GetDataSetFileName() const { return m_dataSetFileName; }
        void SetDataSetFileName(const SV::String& name) { m_dataSetFileName = name; }
        const SV::String& GetDataSetFileFormat() const { return m_dataSetFileFormat; }
        void SetDataSetFileFormat(const SV::String& format) { m_dataSetFileFormat = format; }
        uint32_t GetCurrentChannel() const { return m_currentChannel; }
        void SetCurrentChannel(uint32_t channel) { m_currentChannel = channel; }
        bool IsInvertedDisplay() const { return m_invertedDisplay; }
        void SetInvertedDisplay(bool inverted) { m_invertedDisplay = inverted; }
        bool IsGrayscaleDisplay() const { return m_grayscaleDisplay; }
        void SetGrayscaleDisplay(bool grey) { m_grayscaleDisplay = grey; }
        // The union of all channels in the common frame.
        const SV::T_RECTANGLE<int32_t>& GetDataRect() const { return m_dataRect; }
        void SetDataRect(const SV::T_RECTANGLE<int32_t>& rect) { m_dataRect = rect; }
        short GetRotOp() const { return m_rotOp; }
        void SetRotOp(short operation) { m_rotOp = operation; }
        const SV::String& GetActivityUnit() const { return m_activityUnit; }
        void SetActivityUnit(const SV::String& unit) { m_activityUnit = unit; }
        double GetMaxActivity() const { return m_maxActivity; }
        void SetMaxActivity(double value) { m_maxActivity = value; }
        short GetActivityDigits() const { return m_activityDigits; }
        void SetActivityDigits(short digits) { m_activityDigits = digits; }
        // 0 the combined picture, 1 and 2 tiled.
        short GetViewMode() const { return m_viewMode; }
        void SetViewMode(short mode) { m_viewMode = mode; }
        const ResUnit& GetDistanceUnit() const { return m_distanceUnit; }
        void SetDistanceUnit(const ResUnit& unit) { m_distanceUnit = unit; }
        // Only the unit type.
        void SetDistanceUnitType(short type);
        // Only the pixel size.
        void SetPixelSize(const DSize& size);

        // Tags 1 data-set file, 2 its format, 9 grey-scale display, 4 data
        // rectangle, 5 rotation operation, 7 view mode, 8 distance unit.
        void Registrate(XLoadList* list, short mode, void* user);

    private:
        SV::String m_dataSetFileName;
        SV::String m_dataSetFileFormat;
        uint32_t m_currentChannel = NO_CHANNEL;
        bool m_invertedDisplay = false;
        bool m_grayscaleDisplay = false;
        SV::T_RECTANGLE<int32_t> m_dataRect;
        short m_rotOp = 0;
        SV::String m_activityUnit;
        double m_maxActivity = 0.0;
        short m_activityDigits = 0;
        short m_viewMode = 0;
        ResUnit m_distanceUnit{XUNIT_PIXEL, 0.0, 0.0};
    };

    using Channel = GrayScaleChannelCollection::Channel;

    // An empty image with its output interface.
    MultiGrayScaleImage();
    MultiGrayScaleImage(const MultiGrayScaleImage&) = delete;
    MultiGrayScaleImage& operator=(const MultiGrayScaleImage&) = delete;
    ~MultiGrayScaleImage() override;

    uint32_t GetChannelCount() const { return uint32_t(m_channels.GetCount()); }
    // Null outside the channels.
    Channel* GetChannel(uint32_t index) const { return m_channels.GetChannel(index); }
    // The channel's own access (empty outside the channels).
    SmartLoadableFromLibrary<ImageFileAccess> GetChannelFileAccess(uint32_t index) const;
    const GrayScaleChannelCollection& GetChannelCollection() const { return m_channels; }
    const ChannelParameterCollection& GetChannelParameterCollection() const
    {
        return m_channelParameters;
    }
    ChannelParameterCollection& GetChannelParameterCollection() { return m_channelParameters; }
    const ChannelParameter& GetChannelParameter(uint32_t index) const
    {
        return m_channelParameters[index];
    }
    const ImageDisplayData& GetChannelDisplayData(uint32_t index) const;
    // The parameter's output set up for drawing from the view's output (the
    // view's output itself outside the channels).
    XOutput& GetChannelOutput(uint32_t index);
    void SetChannelOutput(uint32_t index, const XOutput& output);
    const CommonParameter& GetCommonParameter() const { return m_commonParameter; }
    const SmartLoadableFromLibrary<ImageFileAccess>& GetCommonFileAccess() const
    {
        return m_commonAccess;
    }

    // Each ends in UpdateChanges with the bits of what changed; nothing
    // happens outside the channels.
    void SetChannelParameter(uint32_t index, const ChannelParameter& parameter);
    void SetChannelDisplayData(uint32_t index, const ImageDisplayData& data);
    void SetCommonParameter(const CommonParameter& parameter);

    // Brings view, palettes and pictures in step with the Update bits, for
    // one channel or (-1) for all; true.
    bool UpdateChanges(uint32_t bits, int32_t channel);

    // Appends the channel of an open access. With keep the parameters were
    // read from an evaluation file: the collection already holds an entry
    // for the new channel, whose settings are kept (without one the channel
    // is added as a new one). Errors of the load as they are; nothing is
    // added then.
    XERROR LoadChannel(SmartLoadableFromLibrary<ImageFileAccess>& access,
                       const ChannelParameter& parameter, bool keep);
    // Replaces every channel by the images of one multi-image file, one per
    // parameter (at its image file index); a failed image ends the loading
    // with its error and keeps the channels loaded so far.
    XERROR LoadImage(SmartLoadableFromLibrary<ImageFileAccess>& access,
                     const ChannelParameterCollection& parameters, bool keep);

    void AddChannelProperties(uint32_t index, PropertyList& list,
                              ImageFileAccess::PROPERTY kind) const;

    // Pearson's coefficient of the activities of channels a and b, b taken
    // as displaced by (dx, dy) in the common frame, over rows drawn at
    // random from their common area; 1 without samples or spread.
    double CalcCorrelation(uint32_t a, uint32_t b, int32_t dx, int32_t dy) const;
    // The random rows of CalcCorrelation restart from the seed.
    void SeedCorrelation(uint32_t seed) { m_randomState = seed ? seed : 1u; }

    // The area in the common frame, measured on the channel.
    bool ProcessCalcArea(uint32_t index, GrayScaleImageRawData::ActivityCalcArea& area) const;
    bool ProcessCalcArea(uint32_t index, GrayScaleImageRawData::LevelCalcArea& area) const;

    // The name of a colour for the "Color" property ("Red", "Gray 50%" ...).
    static SV::String ColorName(const SV::Color& color);

    // Sets up target from source for drawing the channel (see the output
    // interface); false when the channel shows nothing of the source's
    // visible area (target keeps its previous set-up).
    bool SetupChannelOutput(uint32_t index, const XOutput& source, XOutput& target) const;

protected:
    MultiGrayScaleImageInterface* getOutputInterface() const;

private:
    // The copy's fields that come from the loaded raw data.
    static void TakeRawData(const Channel& channel, ChannelParameter& copy);
    // The common activity unit, digits, maximum and pixel size from the
    // first channel.
    void TakeCommonFromFirst(const ChannelParameter& copy, const ImageFileAccess& access);

    SmartLoadableFromLibrary<ImageFileAccess> m_commonAccess;
    GrayScaleChannelCollection m_channels;
    ChannelParameterCollection m_channelParameters;
    CommonParameter m_commonParameter;
    mutable uint32_t m_randomState = 1u;
};

// One component of a coloured channel's mix, min(255, (old x before +
// v x colour + including / 2) / including), in single precision over a
// line. Where x = old x before + v x colour + including / 2 + 1/2 stays
// below 2^21, every product and sum is an exact float, x / including lies
// at least 1 / (2 including) from an integer, and the product of x with
// the rounded reciprocal errs by less than x 2^-22.9 / including: the
// truncation is the exact integer quotient.
class FloatMix
{
public:
    // False where the sums are too large for the exact form.
    bool Set(int color, int before, int including);
    // a: the components (integers 0 to 255) of n pixels, v their values.
    void Line(float* a, const unsigned char* v, int32_t n) const;

    bool identity = false; // leaves every component as it is

private:
    float m_p = 1, m_c = 0, m_h = 0.5f, m_r = 1;
};

class MultiGrayScaleImageInterface : public MultiDIBViewInterface
{
public:
    MultiGrayScaleImageInterface(OutputView& view, MultiGrayScaleImage& image);
    ~MultiGrayScaleImageInterface() override;

    void RebuildDIB() override;
    XOutput& GetChannelOutput(int32_t channel) override;
    // The combined picture of the device rectangle through the channels'
    // own outputs, or through outputs set up from the given one; a new
    // picture the caller owns, or null. The view's whole picture keeps the
    // channels' display values: made again at the same place, it samples
    // only the channels whose image or display table changed.
    PackedDIB* BuildOverlaidDIB(const SV::T_RECTANGLE<short>& deviceRect) override;
    PackedDIB* BuildOverlaidDIB(const XOutput& output, const SV::T_RECTANGLE<short>& deviceRect);
    // One channel's picture; null without raw data.
    PackedDIB* BuildChannelDIB(int32_t channel, const SV::T_RECTANGLE<short>& deviceRect) override;
    PackedDIB* BuildChannelDIB(int32_t channel, const XOutput& output,
                               const SV::T_RECTANGLE<short>& deviceRect);
    // The whole combined picture at a power-of-two scale near 100 pixels.
    PackedDIB* CreateViewMapDIB();

    MultiGrayScaleImage& GetImage() const { return *m_image; }

private:
    // One channel's part of the combined picture: a coloured one mixed in
    // with the colour sums of the channels before it and including it (red,
    // green, blue), a grey one raising every component to its value in the
    // grey level (color[0]).
    struct ChannelMix
    {
        size_t channel = 0;
        bool grey = false;
        int color[3] = {0, 0, 0};
        int before[3] = {1, 1, 1};
        int including[3] = {1, 1, 1};
    };

    // The combined picture through one output per channel; with kept the
    // channels' values are kept for the next picture and taken from it.
    PackedDIB* Compose(const std::vector<const XOutput*>& outputs,
                       const SV::T_RECTANGLE<short>& deviceRect, MultiComposeKept* kept);
    // The mixes line by line of the picture, every channel's row read once
    // and each picture line written once: false (nothing drawn) where a
    // channel's orientation or the colour sums do not allow it.
    bool ComposeRows(PackedDIB& dib, const SV::T_RECTANGLE<short>& deviceRect,
                     const std::vector<const XOutput*>& outputs,
                     const std::vector<ChannelMix>& mixes, MultiComposeKept* kept);

    MultiGrayScaleImage* m_image;
    // The channels' values of the view's whole picture.
    std::unique_ptr<MultiComposeKept> m_kept;
};

// Folds a channel's 8-bit display values v into a 24-bit picture (blue,
// green, red) as an additive mix: each component X becomes
// (old x before + v x colour + including / 2) / including, where before and
// including are the colour sums of the channels before this one and up to
// it, clipped to 255. No division per pixel: two tables per component split
// both products into quotient and remainder of the including sum (sums of
// 65,536 and more, hundreds of channels, are divided).
class AddRGBColor : public PackedDIB::BytePixelTool
{
public:
    // Components red, green, blue (8-bit colour, sums); a sum below 1
    // counts as 1.
    AddRGBColor(const int color[3], const int before[3], const int including[3]);

    bool Process(unsigned char* pixel) override;
    int32_t ProcessRun(unsigned char* first, int32_t count, std::ptrdiff_t step) override;

private:
    void Divide(unsigned char* first, int32_t n, std::ptrdiff_t step, const unsigned char* v) const;

    // Per picture component (0 blue, 1 green, 2 red).
    uint32_t m_old[3][256];
    uint32_t m_value[3][256];
    int32_t m_weights[3][3]; // colour, before, including
    bool m_identity[3];
    bool m_exact = true; // the tables hold every remainder
};

// Raises each component of a 24-bit picture to at least v x g / 255, the
// display value in the channel's grey level g.
class SetMaxValue : public PackedDIB::BytePixelTool
{
public:
    explicit SetMaxValue(int grey);

    bool Process(unsigned char* pixel) override;
    int32_t ProcessRun(unsigned char* first, int32_t count, std::ptrdiff_t step) override;

private:
    unsigned char m_table[256];
};
