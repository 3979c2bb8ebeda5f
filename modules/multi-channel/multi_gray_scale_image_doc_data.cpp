/*
 * Holds the channels of a multi-channel evaluation and carries them between file, settings and
 * screen. Reading a file fills the common parameter and the channel collection through callbacks
 * on tagged entries, either from the part's own block or from the older one, whose channel records
 * are checked in memory before they are read. InitData then derives the work area, pixel size and
 * orientation from the loaded values, so it has to run after the reading. The output interface
 * shares the part's output and follows scrolling and turning by moving or rebuilding the pictures.
 * Over-exposed pixels are painted last, on the finished composed picture.
 */
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"

#include "base/geometry/lin_x_form.h"
#include "base/geometry/transformation.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/property_list.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "gui/scroll_zoom.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_win.h"
#include "overlay/commands/overlay_window_commands.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

namespace {

// Print settings of the part: the old block kept them under this tag, and
// the part's own block keeps them under it too (readers that do not know
// the tag skip it).
constexpr short kTagPrintParameter = 207;

// Saturates instead of wrapping, so callers do their sums in 64 bits first: 2147483647 + 10 comes
// back as 2147483647.
int32_t ClampLong(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// Null without data, without a window or when the window is of another class, so callers test the
// result before using it.
MultiGrayScaleImageDocWin* WindowOf(XData* data)
{
    return data ? dynamic_cast<MultiGrayScaleImageDocWin*>(
                      data->GetDocWindow(MultiGrayScaleImageDoc::XID))
                : nullptr;
}

// One channel record of the block of older versions, read only.
class OldChannelRecord : public XLoadData
{
public:
    // Only links tags to members; the values arrive while the loader reads. Members such as
    // unused403 and colourRecord receive their entries, but the conversion in LoadMultiChannel_3xx
    // does not use them.
    void Registrate(XLoadList* list, short mode, void*) override
    {
        if (!list || mode != XLOAD_LOAD) return;
        list->Registrate(401, &flags);
        list->Registrate(403, &unused403);
        list->Registrate(404, &path);
        list->Registrate(409, &unused409);
        list->Registrate(410, &format);
        list->Registrate(411, &unused411);
        list->Registrate(406, colourRecord, 12);
        list->Registrate(407, &transform);
        list->Registrate(408, &unused408);
        display.RegistrateRead340(list, mode);
        // The callback writes through this, so the record must stay alive until the loader's Read
        // has returned.
        list->Registrate(405, XLoadList::LoaderLink([this](XLoader* loader, void*) {
                             std::unique_ptr<RTransformation> t(
                                 RTransformation::makeTransformation(loader));
                             // Without a usable transformation, the matrix from tag 407 or the
                             // default one stays in place.
                             if (!t) return;
                             // Three points are enough to fix a linear mapping with an offset. A
                             // pure offset of (5, 7) turns them into (5, 7), (6, 7) and (5, 8).
                             DPoint p0(0.0, 0.0), p1(1.0, 0.0), p2(0.0, 1.0);
                             t->Transform(p0);
                             t->Transform(p1);
                             t->Transform(p2);
                             transform = LinXForm(p0, p1, p2);
                         }));
    }

    int32_t flags = 0;
    SV::String unused403;
    SV::String path;
    SV::String unused409;
    SV::String format;
    SV::String unused411;
    unsigned char colourRecord[12] = {};
    LinXForm transform;
    short unused408 = 0;
    ImageDisplayData display;
};

// Whether the entries of a nested list in memory (from its first entry to
// its end entry) can be read without running past their bounds: every
// entry inside its list, texts inside their entry, nested lists checked
// alike, and the older transformation (a type word and its values) whole.
// A failed read would stop the reading of the whole file; a damaged old
// record is skipped instead.
class RecordCheck
{
public:
    // Keeps a reference to the bytes, not a copy, so the buffer must outlive the check.
    RecordCheck(const std::vector<unsigned char>& bytes, bool swap) : m_b(bytes), m_swap(swap) {}

    // Walks the entries from header to header. A header takes 12 bytes, with the tag at 0, the
    // type at 2 and the size at 4, and the size includes the header: an entry at 0 with size 20
    // has its payload at 12 and its successor at 20. Only an end entry gives success; running out
    // of bytes first is a failure.
    bool List(size_t at, size_t end, int depth = 0) const
    {
        // Bounds the recursion, so deeply nested input cannot exhaust the stack. The outermost
        // list has depth 0, and depth 17 is refused.
        if (depth > 16) return false;
        while (true) {
            // Must come before the header fields are read, and it applies to the end entry too.
            // The difference is unsigned and would wrap to a large number if at lay past end; the
            // second test covers that.
            if (end - at < 12 || at > end) return false;
            const unsigned tag = U16(at), type = U16(at + 2);
            const uint32_t size = U32(at + 4);
            if (type == XLT_END) return true;
            // A size below 12 would put the payload behind the entry's stop, and a size of 0 would
            // keep the loop on the same entry for ever. Comparing with the remaining bytes avoids
            // a sum that could overflow.
            if (size < 12 || size > end - at) return false;
            const size_t payload = at + 12, stop = at + size;
            switch (type) {
            case XLT_STRING:
                // A text starts with a two-byte length. With 8 payload bytes the length may be at
                // most 6; the first test keeps the subtraction from wrapping.
                if (stop - payload < 2 || U16(payload) > stop - payload - 2) return false;
                break;
            case XLT_OBJECT:
            case XLT_LIST:
                // A nested list needs its own end entry inside the parent's bounds.
                if (!List(payload, stop, depth + 1)) return false;
                break;
            case XLT_LOADER:
                // Only tag 405 has its payload examined; other loader entries pass once their size
                // fits.
                if (tag == 405 && !Transformation(payload, stop)) return false;
                break;
            default:
                break;
            }
            at = stop;
        }
    }

private:
    // Checks that the values after the two-byte type word are complete for the kinds listed. Other
    // kinds pass without a look at their values.
    bool Transformation(size_t at, size_t end) const
    {
        if (end - at < 2) return false;
        const unsigned kind = U16(at);
        const size_t rest = end - at - 2;
        switch (kind) {
        case RTransformation::OFFSET:
            return rest >= 8;
        case RTransformation::ORIENTATION:
            return rest >= 2;
        case RTransformation::LINXFORM:
            // This kind carries its own length word. In an entry of 50 bytes, 2 go to the type and
            // 2 to the length, so the length may be at most 46.
            return rest >= 2 && U16(at + 2) <= rest - 2;
        default:
            return true;
        }
    }
    // Does no bounds check of its own; the callers have made sure that both bytes exist. The bytes
    // 01 02 give 0x0201, or 0x0102 when swapped.
    unsigned U16(size_t at) const
    {
        const unsigned a = m_b[at], b = m_b[at + 1];
        return m_swap ? (a << 8) | b : a | (b << 8);
    }
    // Same byte order rule as U16, with four bytes that the caller has already checked for.
    uint32_t U32(size_t at) const
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint32_t byte = m_b[at + size_t(i)];
            v |= m_swap ? byte << (8 * (3 - i)) : byte << (8 * i);
        }
        return v;
    }

    const std::vector<unsigned char>& m_b;
    bool m_swap;
};

// Whether the nested record at the loader's position reads cleanly; the
// position is kept.
bool OldRecordReadable(XLoader& loader)
{
    // Remembered because the check consumes the bytes that the real read needs afterwards.
    const int32_t start = loader.Tell();
    const uint32_t n = loader.Available();
    std::vector<unsigned char> bytes;
    try {
        // The byte count comes from the file, so the allocation may fail. The record then counts
        // as unreadable, and the position has not moved yet.
        bytes.resize(n);
    } catch (...) {
        return false;
    }
    // An empty record skips the read and is then refused by List, as it has no end entry.
    const bool read = n == 0 || loader.Read(bytes.data(), n) == n;
    // Goes back before the result is looked at, so the position is restored after a short read as
    // well.
    loader.Seek(start);
    if (!read) return false;
    return RecordCheck(bytes, loader.NeedsSwab()).List(0, bytes.size());
}

} // namespace

// ---------------------------------------------------------------- output interface

ImageOutputInterface::ImageOutputInterface(OutputView& view, MultiGrayScaleImage& image,
                                           XData* data)
    : MultiGrayScaleImageInterface(view, image), m_xdata(data)
{
}

ImageOutputInterface::~ImageOutputInterface() = default;

// Repaints the document window after the base has handled the scroll, and rebuilds the pictures
// only where moving them is not enough. While suspended it reports 1 and does nothing.
int32_t ImageOutputInterface::scrollHandling(XScroller* scroller)
{
    if (m_suspended) return 1;
    // Scale and picture state have to be taken before the base call, which changes the view;
    // afterwards there would be nothing to compare with.
    const SV::Fraction scale = m_view->GetZoomScale();
    const bool hadPictures = m_dibs.HasEntries();
    // The base moves the pictures with the view (rebuilding the uncovered
    // bands) and repaints unless the scroller scrolls silently.
    const int32_t result = MultiGrayScaleImageInterface::scrollHandling(scroller);
    // A plain scroll keeps the pictures the base has moved. A new scale makes them the wrong size,
    // and without earlier pictures there was nothing to move.
    if (!hadPictures || !(scale == m_view->GetZoomScale())) RebuildDIB();
    if (MultiGrayScaleImageDocWin* window = WindowOf(m_xdata)) {
        window->InvalidateDocWin();
        // A missing scroller counts as not silent, so the window is then updated at once.
        if (!scroller || !scroller->isSilentScroll()) window->UpdateDocWin();
    }
    return result;
}

// The channel windows are resized after the base call, so that they follow the new scroller state.
void ImageOutputInterface::resizeScroller(const LPoint& centre, const LRect& rawRect)
{
    MultiGrayScaleImageInterface::resizeScroller(centre, rawRect);
    if (MultiGrayScaleImageDocWin* window = WindowOf(m_xdata)) window->ResizeChannelWindows();
}

// The base overlays come first, so those the application paints lie on top. The application gets
// the shared output and not the channel number.
void ImageOutputInterface::PaintOverlays(SV::Window* window, int32_t channel)
{
    MultiGrayScaleImageInterface::PaintOverlays(window, channel);
    if (!m_xdata) return;
    if (XApp* app = XApp::Get())
        app->PaintOverlays(MultiGrayScaleImageDoc::XID, *m_output, *m_xdata);
}

void ImageOutputInterface::SetOrientation(short rotOp)
{
    // Without a window there is nothing to repaint, so the orientation is only stored.
    if (!m_window) {
        m_output->SetRotOp(rotOp);
        return;
    }
    // An unchanged orientation still rebuilds the pictures. InitData relies on this: it sets new
    // areas first and then calls with an orientation that may be the current one.
    if (rotOp == m_output->GetRotOp()) {
        InvalidateDIB();
        RebuildDIB();
        m_window->Invalidate();
        return;
    }
    // The output must have the new orientation before the window and the scroller are brought up
    // to date from it.
    m_output->SetRotOp(rotOp);
    if (MultiGrayScaleImageDocWin* window = WindowOf(m_xdata))
        window->UpdateChanges(MultiGrayScaleImageDocWin::UPDATE_REPAINT, -1);
    resizeScroller(LPoint(0, 0), LRect(0, 0, LRect::EMPTY, LRect::EMPTY));
}

// ---------------------------------------------------------------- the part

MultiGrayScaleImageDocData::MultiGrayScaleImageDocData(MultiGrayScaleImageDoc* document, short id,
                                                       XData* data)
    : ImageDocPart(document, id, data,
                   TOOLS_MOUSE_WINDOW | TOOLS_CUT_IN_MOUSE_WINDOW | TOOLS_PIPETTE_ANY_WINDOW |
                       TOOLS_REPAINT_DOCUMENT)
{
    SetTile(SV::T_SIZE<short>(1, 1));
    SetGap(SV::T_SIZE<short>(10, 10));
    // A part made without data gets no output interface here, so users of getImageOutputInterface
    // have to test for null.
    if (!data) return;
    // The part is passed twice because it serves both as the view and as the image.
    SetOutputInterface(std::make_shared<ImageOutputInterface>(*this, *this, data));
}

MultiGrayScaleImageDocData::~MultiGrayScaleImageDocData() = default;

MultiGrayScaleImageDoc* MultiGrayScaleImageDocData::GetMultiDoc() const
{
    return dynamic_cast<MultiGrayScaleImageDoc*>(GetExtension());
}

// Returns a shared pointer, so the interface stays alive while the caller holds it, even if the
// part is given another one. It is null if the interface is of another class.
std::shared_ptr<ImageOutputInterface> MultiGrayScaleImageDocData::getImageOutputInterface() const
{
    return std::dynamic_pointer_cast<ImageOutputInterface>(m_interface);
}

GrayScaleData* MultiGrayScaleImageDocData::GetChannelData(uint32_t index) const
{
    return GetChannel(index);
}

LPoint MultiGrayScaleImageDocData::GetChannelOffset(uint32_t index) const
{
    // The bound is the parameter collection, not the loaded channels, so an offset is available
    // before the image itself is.
    if (index >= GetChannelParameterCollection().GetCount()) return LPoint(0, 0);
    return GetChannelParameter(index).GetDataOffset();
}

bool MultiGrayScaleImageDocData::IsChannelVisible(uint32_t index) const
{
    // The range test has to come first; an index beyond the collection counts as not visible.
    return index < GetChannelParameterCollection().GetCount() &&
           GetChannelParameter(index).IsVisible();
}

// ---------------------------------------------------------------- file block

void MultiGrayScaleImageDocData::Registrate(XLoadList* list, short access, void*)
{
    if (!list) return;
    // The entries are linked straight to the stored parameter, so reading changes it in place
    // without going through SetCommonParameter.
    CommonParameter& common = const_cast<CommonParameter&>(GetCommonParameter());
    ChannelParameterCollection& channels = GetChannelParameterCollection();
    const bool reading = access == XLOAD_LOAD || access == XLOAD_IMPORT;
    // The current orientation lives in the output, so it is copied over before writing. Otherwise
    // the file would keep the old one, and InitData would restore that.
    if (!reading) common.SetRotOp(GetRotOp());
    list->Registrate(TAG_COMMON, XLoadList::RegisterLink(&common, &CommonParameter::Registrate));
    if (reading) {
        // The callbacks append, so without this a second reading would add to the channels already
        // there.
        channels.RemoveAll();
        list->Registrate(TAG_CHANNEL, XLoadList::LoaderLink([this](XLoader* loader, void* user) {
                             LoadChannelParameter(loader, user);
                         }));
    } else {
        // The links point at the elements themselves, so the collection must not change until the
        // list has been written.
        for (ChannelParameter& p : channels)
            list->Registrate(TAG_CHANNEL,
                             XLoadList::RegisterLink(&p, &ChannelParameter::Registrate));
    }
    m_printParameter.Registrate(kTagPrintParameter, list, access);
}

int32_t MultiGrayScaleImageDocData::LoadChannelParameter(XLoader* loader, void* user)
{
    if (!loader) return 0;
    // Read into a local record first, so a channel whose read fails never reaches the collection.
    ChannelParameter record;
    if (loader->Read(XLoadList::RegisterLink(&record, &ChannelParameter::Registrate), user) ==
        XERR_NONE)
        GetChannelParameterCollection().AddChannel(record);
    return 0;
}

void MultiGrayScaleImageDocData::RegistrateMultiChannel_3xx(XLoadList* list, short access, void*)
{
    if (!list || access != XLOAD_LOAD) return;
    // An evaluation that holds the older block gets this document as its master.
    if (XData* data = GetXData()) data->SetMasterId(MultiGrayScaleImageDoc::XID);
    list->Registrate(TAG_OLD_CHANNEL, XLoadList::LoaderLink([this](XLoader* loader, void* user) {
                         LoadMultiChannel_3xx(loader, user);
                     }));
    list->Registrate(TAG_OLD_DATA_RECT, XLoadList::LoaderLink([this](XLoader* loader, void* user) {
                         LoadCommonParameter_3xx(loader, user);
                     }));
    m_printParameter.Registrate(TAG_OLD_PRINT, list, access);
}

// Converts one older channel record into a channel parameter. A damaged record is left out, and 0
// is returned in either case.
int32_t MultiGrayScaleImageDocData::LoadMultiChannel_3xx(XLoader* loader, void*)
{
    if (!loader) return 0;
    OldChannelRecord old;
    // The order matters: the bounds check runs before the real read, whose failure would end the
    // reading of the file.
    if (!OldRecordReadable(*loader) || loader->Read(&old) != XERR_NONE) return 0;
    ChannelParameter record;
    record.SetParameterFileName(old.path);
    // The older record has a single path, which serves as both parameter file and image file.
    record.SetImageFileName(old.path);
    record.SetImageFileFormat(old.format);
    record.SetImageFileIndex(0);
    // Bit 0x40 is visibility, 0x08 red and 0x10 green; with neither colour bit the channel is
    // blue. Flags of 0x48 give a visible red channel, and 0x18 gives red because that bit is
    // tested first.
    record.SetIsVisible((old.flags & 0x40) != 0);
    if (old.flags & 0x08)
        record.SetColor(SV::Color(SV::COL_RED));
    else if (old.flags & 0x10)
        record.SetColor(SV::Color(SV::COL_GREEN));
    else
        record.SetColor(SV::Color(SV::COL_BLUE));
    ImageDisplayData display = old.display;
    display.SetActiveTransferIndex(0);
    record.SetDisplayData(display);
    // Only the shift of the matrix is kept, cut towards zero to whole pixels: -3.7 becomes -3. Any
    // turn or scale in it is dropped.
    const double* m = old.transform.GetMatrix();
    record.SetDataOffset(
        LPoint(ClampLong(int64_t(std::trunc(m[2]))), ClampLong(int64_t(std::trunc(m[5])))));
    record.SetDescription(SV::DirEntry(old.path).GetName());
    // The count is taken before the channel is added, so it equals the index the channel is about
    // to get, 0 for the first.
    record.MakeDescription(uint32_t(GetChannelParameterCollection().GetCount()));
    GetChannelParameterCollection().AddChannel(record);
    return 0;
}

int32_t MultiGrayScaleImageDocData::LoadCommonParameter_3xx(XLoader* loader, void*)
{
    if (!loader || loader->GetCurrentTag() != TAG_OLD_DATA_RECT) return 0;
    LRect rect(0, 0, LRect::EMPTY, LRect::EMPTY);
    // A failed read leaves the present data rectangle as it was.
    if (!loader->ReadLRectangleItem(&rect, 1)) return 0;
    CommonParameter common = GetCommonParameter();
    common.SetDataRect(rect);
    // Only the rectangle: the display follows once channels are loaded.
    const_cast<CommonParameter&>(GetCommonParameter()) = common;
    return 0;
}

// ---------------------------------------------------------------- framework

LRect MultiGrayScaleImageDocData::WorkRect(const LRect& data)
{
    // The edges are inclusive, hence the + 1, and EMPTY on the right or bottom means no extent.
    // Columns 0 to 999 give a width of 1000.
    const int64_t w = data.Right() == LRect::EMPTY ? 0 : int64_t(data.Right()) - data.Left() + 1;
    const int64_t h = data.Bottom() == LRect::EMPTY ? 0 : int64_t(data.Bottom()) - data.Top() + 1;
    // A tenth of the longer side goes round all four edges. For (0, 0, 999, 499) the margin is 100
    // and the result (-100, -100, 1099, 599); sides below 10 pixels give no margin.
    const int64_t margin = std::max(std::max<int64_t>(w, 0) / 10, std::max<int64_t>(h, 0) / 10);
    return LRect(ClampLong(int64_t(data.Left()) - margin), ClampLong(int64_t(data.Top()) - margin),
                 w > 0 ? ClampLong(int64_t(data.Right()) + margin) : LRect::EMPTY,
                 h > 0 ? ClampLong(int64_t(data.Bottom()) + margin) : LRect::EMPTY);
}

void MultiGrayScaleImageDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    // Imported data only needs its display refreshed; areas and orientation are left alone.
    if (access == INITDATA_IMPORTED) {
        UpdateChanges(UPDATE_PALETTE | UPDATE_PICTURE | UPDATE_UNIT, -1);
        return;
    }
    // Comes before the pixel size is taken below, because the settings can change the distance
    // unit.
    if (access == INITDATA_NEW) ReadConfig(-1);
    if (MultiGrayScaleImageDocWin* window = WindowOf(&data)) window->SetImage(this);
    // The window has its image by now, even if there are no channels to lay out yet.
    if (!HasChannels()) return;
    const LRect full = GetCommonParameter().GetDataRect();
    // The areas must be set before SetOrientation, which rebuilds the pictures or resizes the
    // scroller from them.
    m_output.SetFullAreas(full, WorkRect(full));
    m_output.SetPixelSize(GetCommonParameter().GetDistanceUnit().GetWidth());
    if (auto iface = getImageOutputInterface())
        iface->SetOrientation(GetCommonParameter().GetRotOp());
}

// Only the overlays are cleared; channels and settings stay.
void MultiGrayScaleImageDocData::ResetData()
{
    GetOverlayManager().Reset();
}

// Takes over nothing but the overlays. The source's distance unit and orientation go along because
// they may differ from those of this evaluation.
void MultiGrayScaleImageDocData::ImportData(const XData& source)
{
    auto* other =
        dynamic_cast<MultiGrayScaleImageDocData*>(source.GetDocData(MultiGrayScaleImageDoc::XID));
    if (!other || !GetXData()) return;
    ImportOverlaysCommand(*GetXData(), this, GetOverlayManager(), other->GetOverlayManager(),
                          other->GetCommonParameter().GetDistanceUnit(), other->GetRotOp())
        .Do();
}

void MultiGrayScaleImageDocData::AddProperties(PropertyList& list, XData::PROPERTY kind) const
{
    // Collected in a list of their own, so that ArrangeDuplicates works on the channels'
    // properties and leaves the caller's earlier entries alone.
    PropertyList channels;
    const uint32_t n = uint32_t(GetChannelParameterCollection().GetCount());
    for (uint32_t i = 0; i < n; ++i) {
        channels.AddTitle(SV::String("Channel ") + SV::String(int(i + 1)));
        AddChannelProperties(i, channels, ImageFileAccess::PROPERTY(short(kind)));
        if (!channels.GetComment().IsEmpty()) {
            channels.AddProperty(SV::String("Comment"), channels.GetComment(), 4,
                                 PropertyList::ADDMODE(4));
            // Cleared after use, or the next channel without a comment would show this one again.
            channels.SetComment(SV::String());
        }
        channels.AddSeparator();
    }
    channels.ArrangeDuplicates();
    for (const Property& p : channels)
        list.AddProperty(p, PropertyList::ADD_APPEND);
}

void MultiGrayScaleImageDocData::SetImageInterpretation(
    const ChannelParameterCollection& parameters)
{
    const uint32_t n = GetChannelCount();
    // Stops at the shorter of the two lists, so surplus parameters are ignored and surplus
    // channels keep their interpretation.
    for (uint32_t i = 0; i < n && i < parameters.GetCount(); ++i)
        if (Channel* channel = GetChannel(i))
            channel->SetDataInterpretation(parameters[i].GetImageDataInterpret());
    if (XData* data = GetXData()) {
        // The message goes out and the data is marked as changed even if no channel took a new
        // value.
        if (XApp* app = XApp::Get()) app->MsgToAll(MultiGrayScaleImageDoc::XID, 1002, 0, data);
        data->SetDirty();
    }
}

// ---------------------------------------------------------------- settings

void MultiGrayScaleImageDocData::ReadConfig(short id)
{
    // A false result ends the method for this id, and the common settings stay untouched.
    if (!ReadPrintSettings(m_printParameter, id)) return;
    XAppExtension* ext = GetExtension();
    // Changed as a copy and handed over once, so SetCommonParameter sees all the new values
    // together.
    CommonParameter common = GetCommonParameter();
    const auto flag = [&](const char* key) {
        // A missing key or a text that is not a number counts as 0, that is, off.
        return std::atoi(ext->ReadKey(SV::String(key), SV::String("0")).GetStr()) != 0;
    };
    common.SetInvertedDisplay(flag("CommonParameter.InvertedDisplay"));
    common.SetGrayscaleDisplay(flag("CommonParameter.GrayscaleDisplay"));
    common.SetDistanceUnitType(XUnit::GetUnitType(
        ext->ReadKey(SV::String("CommonParameter.DistanceUnit"), SV::String("pixel"))));
    // Unlike the other keys, a missing view mode keeps the current one.
    common.SetViewMode(ext->ReadKey(SV::String("CommonParameter.ViewMode"), common.GetViewMode()));
    SetCommonParameter(common);
    // Sent after the parameter is set, so receivers that ask the part find the new unit.
    if (XApp* app = XApp::Get())
        app->MsgToAll(MultiGrayScaleImageDoc::XID, 2, common.GetDistanceUnit().GetUnit(),
                      GetXData());
}

// Counterpart of ReadConfig: the key names must match there, and the flags are written as 1 or 0
// because they are read back as numbers.
void MultiGrayScaleImageDocData::WriteConfig(short id) const
{
    if (!WritePrintSettings(m_printParameter, id)) return;
    XAppExtension* ext = GetExtension();
    const CommonParameter& common = GetCommonParameter();
    ext->WriteKey(SV::String("CommonParameter.InvertedDisplay"),
                  short(common.IsInvertedDisplay() ? 1 : 0));
    ext->WriteKey(SV::String("CommonParameter.GrayscaleDisplay"),
                  short(common.IsGrayscaleDisplay() ? 1 : 0));
    ext->WriteKey(SV::String("CommonParameter.DistanceUnit"),
                  XUnit::GetUnitString(common.GetDistanceUnit().GetUnit()));
    ext->WriteKey(SV::String("CommonParameter.ViewMode"), common.GetViewMode());
}

// ---------------------------------------------------------------- pictures

namespace {

// Paints the pixels whose display value is the saturated level's (the
// look-up gives it to the last level alone while over-exposed pixels are
// shown) in the over-exposed colour.
class OverexposedMark : public PackedDIB::BytePixelTool
{
public:
    // The colour components have 16 bits and the picture 8, so the high byte is kept: 0xFFFF
    // becomes 255.
    explicit OverexposedMark(const SV::Color& color)
        : m_blue(uint8_t(color.GetBlue() >> 8)), m_green(uint8_t(color.GetGreen() >> 8)),
          m_red(uint8_t(color.GetRed() >> 8))
    {
    }
    // Uses up one display value per pixel, painted or not, to stay in step with the picture. False
    // means that no values are left.
    bool Process(unsigned char* pixel) override
    {
        if (m_current >= m_end) return false;
        if (*m_current++ == kSaturated) Paint(pixel);
        return m_current < m_end;
    }
    int32_t ProcessRun(unsigned char* first, int32_t count, std::ptrdiff_t step) override
    {
        // Never goes past the remaining values: a run of 10 with 4 values left handles 4 and
        // returns 4.
        const int32_t n = int32_t(std::min<int64_t>(count, m_end - m_current));
        if (n <= 0) return 0;
        unsigned char* p = first;
        // The pixel pointer moves by the caller's step, while the display values lie one byte
        // apart.
        for (int32_t i = 0; i < n; ++i, p += step)
            if (m_current[i] == kSaturated) Paint(p);
        m_current += n;
        return n;
    }

private:
    static constexpr unsigned char kSaturated = 255;
    void Paint(unsigned char* pixel) const
    {
        // Pixels of a 24-bit DIB are stored as blue, green, red.
        pixel[0] = m_blue;
        pixel[1] = m_green;
        pixel[2] = m_red;
    }
    unsigned char m_blue, m_green, m_red;
};

} // namespace

PackedDIB* MultiGrayScaleImageDocData::BuildOverlaidDIB(const XOutput& output,
                                                        const SV::T_RECTANGLE<short>& rect,
                                                        bool marks)
{
    MultiGrayScaleImageInterface* iface = getOutputInterface();
    PackedDIB* dib = iface ? iface->BuildOverlaidDIB(output, rect) : nullptr;
    // The marks go on after the channels have been combined, so that mixing cannot change their
    // colour.
    if (dib && marks) MarkOverexposed(*dib, output, rect);
    return dib;
}

void MultiGrayScaleImageDocData::MarkOverexposed(PackedDIB& dib, const XOutput& output,
                                                 const SV::T_RECTANGLE<short>& rect) const
{
    // The tool writes three bytes per pixel, which fits only this picture type.
    if (dib.GetDIBType() != PackedDIB::DIB_RGB24) return;
    const uint32_t n =
        std::min<uint32_t>(GetChannelCount(), uint32_t(GetChannelParameterCollection().GetCount()));
    // The count is the smaller of channels and parameters, so the index is valid for both.
    for (uint32_t i = 0; i < n; ++i) {
        const Channel* ch = GetChannel(i);
        if (!ch || !ch->isValid() || !GetChannelParameter(i).IsVisible() ||
            !ch->GetDisplayData().GetShowOverExposed())
            continue;
        // A copy, so fitting it to the requested output leaves the channel's own output unchanged.
        XOutput out = GetChannelParameter(i).GetOutput();
        if (!SetupChannelOutput(i, output, out)) continue;
        // A new tool for each channel, though all paint the same colour, so the order of the
        // channels does not affect the result.
        OverexposedMark tool(GrayScaleData::OverflowColor());
        ch->AddToDIB(&dib, rect, out, tool);
    }
}
