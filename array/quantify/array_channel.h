#pragma once
// An array channel ties one grey image channel to the array grid evaluated
// on it: the grid, the image with its display settings, the channel's place
// in a multi-channel image, the evaluation file and date it came from, the
// transformation between the grid's data coordinates and the image, the
// unit of its elemental values and a value histogram. The channel list of a
// comparison holds the channels with a master and a client, a rotation
// operation and the normalisation setting shared by their grids.
//
// Decisions kept in this file:
// - The image is loaded through the image library's GrayScaleChannel
//   (LoadImage), with no loader of its own.
// - The evaluation date is stored as the time stamp (tag 10) and in the old
//   date and time form (tags 5 and 6), so that older readers find it.

#include "array/grid/data_unit.h"
#include "array/grid/grid_array.h"
#include "array/quantify/elemental_histogram.h"
#include "base/geometry/lin_x_form.h"
#include "base/time_stamp_loadable.h"
#include "image/display/gray_scale_data.h"
#include "image/display/multi_gray_scale_image.h"

#include <cstdint>
#include <memory>
#include <vector>

class NormalisationParameter;
class PropertyList;
class XLoadList;

class ArrayChannel : public SV::LinkHdl, public XLoadData
{
public:
    using Rect = SV::T_RECTANGLE<int32_t>;

    // A new empty grid, index 0 of 1 channel, identity forms.
    ArrayChannel();
    ArrayChannel(std::shared_ptr<GridArray> grid, const GrayScaleData& image,
                 const SV::String& dataFilename, const TimeStamp& date);
    ArrayChannel(const ArrayChannel&) = delete;
    ArrayChannel& operator=(const ArrayChannel&) = delete;
    ~ArrayChannel() override;

    GridArray& Array() const { return *m_grid; }
    const std::shared_ptr<GridArray>& GetGridArray() const { return m_grid; }
    void SetGridArray(std::shared_ptr<GridArray> grid) { m_grid = std::move(grid); }
    int32_t GetArrayId() const { return m_arrayId; }
    void SetArrayId(int32_t id) { m_arrayId = id; }
    short GetChannelIndex() const { return m_channelIndex; }
    void SetChannelIndex(short index) { m_channelIndex = index; }
    short GetChannelCount() const { return m_channelCount; }
    void SetChannelCount(short count) { m_channelCount = count; }

    GrayScaleChannel& Image() { return m_image; }
    const GrayScaleChannel& Image() const { return m_image; }
    const MultiGrayScaleImage::ChannelParameter& GetImageChannelParameter() const
    {
        return m_parameter;
    }
    void SetImageChannelParameter(const MultiGrayScaleImage::ChannelParameter& p)
    {
        m_parameter = p;
    }
    const XOutput& GetChannelOutput() const { return m_output; }
    void SetChannelOutput(const XOutput& output) { m_output = output; }
    // A new reference taken, the old one released; nothing for the same.
    void SetCommonFileAccess(const SmartLoadableFromLibrary<ImageFileAccess>& access);
    const SmartLoadableFromLibrary<ImageFileAccess>& GetCommonFileAccess() const
    {
        return m_common;
    }

    ElementalHistogram& Histogram() { return m_histogram; }
    const ::HistogramInfo& HistogramInfo() const { return m_histogram.GetHistogramInfo(); }
    const SimpleStatisticInfo& StatisticInfo() const { return m_histogram.GetStatisticInfo(); }
    const DataUnit& GetElementalUnit() const { return m_unit; }
    void SetElementalUnit(const DataUnit& unit);
    const SV::String& GetDataFilename() const { return m_dataFile; }
    void SetDataFilename(const SV::String& name) { m_dataFile = name; }
    const TimeStamp& GetEvaluationDate() const { return m_date; }

    const LinXForm& GetScaleForm() const { return m_scale; }
    const LinXForm& GetScaleInvers() const { return m_scaleInverse; }
    const LinXForm& GetLinearForm() const { return m_image.GetTransformation(); }
    const LinXForm& GetLinearInvers() const { return m_image.GetInversTransformation(); }
    // The scale form and its inverse; the image's transformation and its.
    void SetTransformation(const LinXForm& imageForm, const LinXForm& scaleForm);

    // The grid's channel description at this channel's index.
    const GridArray::ChannelInfo& GetArrayChannelInfo() const;
    // The ratio cut-off of this channel's index in the grid's channel table;
    // the default cut-off for an index outside the table.
    RatioCutOff GetRatioCutOff() const;
    SV::String GetGridName() const { return m_grid->GetGridName(); }
    // The image file's name, empty without one.
    SV::String GetImageName() const { return m_image.GetFileName(); }
    // The channel's description, "/" after a description, then the file
    // part of the data file name.
    SV::String GetDisplayName() const;

    // The bound of all dots of the grid.
    Rect GetArrayDataRect() const;
    // The part of the rectangle (grid data coordinates) that lies on the
    // image, in grid data coordinates; the empty marker when none.
    Rect ImageIntersection(const Rect& r) const;

    // Sets up out to draw this channel where common shows: common's visible
    // rectangle and work area taken into grid data coordinates (array) or
    // onto this channel's image (image: offset added, cut with the image),
    // with common's zoom, orientation and pixel size. Nothing when none of
    // the visible rectangle remains.
    void CommonToArrayOutput(XOutput& out, const XOutput& common) const;
    void CommonToImageOutput(XOutput& out, const XOutput& common) const;

    // "Evaluation file" and "Evaluation date" (image and summary kinds),
    // then the image's own properties.
    void AddProperties(PropertyList& list, ImageFileAccess::PROPERTY kind) const;

    // The image of this channel's index in the common file access; with
    // keepDisplay the display settings kept are applied to it again.
    XERROR LoadImageA(const SmartLoadableFromLibrary<ImageFileAccess>& common, bool keepDisplay);
    void SetDisplayData(const ImageDisplayData& data);
    // A copy of the channel's display settings with the palette, applied
    // to the image only.
    void SetChannelPalette(short palette, bool, bool);

    // The two layouts of the channel in the evaluation file.
    void Registrate(XLoadList* list, short mode, void* user) override;
    void Registrate2(XLoadList* list, short mode, void* user);

private:
    void RegistrateCommon(XLoadList* list, short mode, void* user);
    void CommonToOutput(XOutput& out, const XOutput& common, bool onImage) const;

    std::shared_ptr<GridArray> m_grid;
    int32_t m_arrayId = 0;
    short m_channelIndex = 0;
    short m_channelCount = 1;
    GrayScaleChannel m_image;
    MultiGrayScaleImage::ChannelParameter m_parameter;
    XOutput m_output;
    SmartLoadableFromLibrary<ImageFileAccess> m_common;
    ElementalHistogram m_histogram;
    DataUnit m_unit;
    SV::String m_dataFile;
    TimeStampOldLoadable m_date;
    LinXForm m_scale;
    LinXForm m_scaleInverse;
};

class ArrayChannelList
{
public:
    using Channel = std::shared_ptr<ArrayChannel>;

    void AddChannel(const Channel& channel) { m_channels.push_back(channel); }
    const Channel& GetChannel(int32_t i) const { return m_channels[size_t(i)]; }
    size_t size() const { return m_channels.size(); }
    bool empty() const { return m_channels.empty(); }
    std::vector<Channel>::const_iterator begin() const { return m_channels.begin(); }
    std::vector<Channel>::const_iterator end() const { return m_channels.end(); }

    const Channel& GetMaster() const { return m_master; }
    void SetMaster(const Channel& channel) { m_master = channel; }
    const Channel& GetClient() const { return m_client; }
    void SetClient(const Channel& channel) { m_client = channel; }
    short GetRotOp() const { return m_rotOp; }
    void SetRotOp(short op) { m_rotOp = op; }

    // The master or client reference emptied when it is the channel.
    void RemoveChannel(int32_t index);
    void RemoveChannel(const Channel& channel);
    // Master and client stay.
    void RemoveAll() { m_channels.clear(); }

    // The first channel whose display name equals the name, without regard
    // to case; empty when none.
    Channel FindByName(const SV::String& name) const;

    // The master's grid and every listed channel's grid get the parameter
    // and recompute their reference changes.
    void SetNormalisationParameter(const NormalisationParameter& parameter);
    // A default one without master, else the master grid's.
    NormalisationParameter GetNormalisationParameter() const;
    // Whether the master's image knows its pixel size.
    bool DistanceUnitIsKnown() const;

private:
    std::vector<Channel> m_channels;
    Channel m_master;
    Channel m_client;
    short m_rotOp = 0;
};
