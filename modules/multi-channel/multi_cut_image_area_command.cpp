/*
 * Copies a rectangle of a multi-channel evaluation into a new one by way of image files. DoAction
 * creates the evaluation and its document data, Cut fills it channel by channel, and a window
 * follows only when that succeeded. Cut writes each channel's pixels to a file, opens that file
 * again for reading and loads it into the target. The list of written files is shared between the
 * two: Cut adds to it, and DoAction deletes what it names after an error.
 */
#include "modules/multi-channel/multi_cut_image_area_command.h"

#include "base/persist/file_io.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "framework/window/x_doc_win.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_description.h"
#include "image/access/image_format_info.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/multi-channel/multi_gray_scale_image_doc.h"
#include "modules/multi-channel/multi_gray_scale_image_doc_data.h"
#include "modules/multi-channel/multi_local.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <cstring>
#include <memory>

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

namespace {

using mchanlocal::kEmpty;

using mchanlocal::Moved;

// A name for a new file in the user's temporary folder with the format's
// extension.
SV::String NewFileName(XApp& app, const ImageFileAccess& source)
{
    SV::String folder = SV::System::GetTempFolder();
    // An empty name tells Cut that there is no place for the file; it answers XERR_OPEN.
    if (folder.IsEmpty()) return SV::String();
    SV::String extension = source.GetFormatDescription().GetExtension();
    // The pattern's first extension ("*.tif;*.tiff" gives "tif").
    std::string e = extension.StdString();
    // A pattern without a dot is taken from its start, and one that ends up empty adds no suffix.
    const size_t dot = e.find('.');
    if (dot != std::string::npos) e = e.substr(dot + 1);
    const size_t end = e.find_first_of(";, ");
    if (end != std::string::npos) e.resize(end);
    SV::String name = folder + "/" + app.GetTempName() + "cut";
    if (!e.empty()) name += SV::String(".") + SV::String(std::string_view(e));
    return name;
}

} // namespace

CutImageAreaCommand::CutImageAreaCommand(XData& data, MultiGrayScaleImageDocData* part,
                                         const LRect& rect)
    : XCommand(data), m_part(part), m_rect(rect)
{
}

CutImageAreaCommand::~CutImageAreaCommand() = default;

XERROR CutImageAreaCommand::Cut(XData& target)
{
    XApp* app = XApp::Get();
    MultiGrayScaleImageDocData* part = MultiGrayScaleImageDoc::GetMultiDocData(&target);
    if (!app || !part) return XERR_MEMORY;
    // The corners may come in any order: (80,60) to (20,10) becomes (20,10) to (80,60).
    const LRect cut(
        std::min(m_rect.Left(), m_rect.Right()), std::min(m_rect.Top(), m_rect.Bottom()),
        std::max(m_rect.Left(), m_rect.Right()), std::max(m_rect.Top(), m_rect.Bottom()));
    const uint32_t n = m_part->GetChannelCount();
    for (uint32_t i = 0; i < n; ++i) {
        const MultiGrayScaleImage::Channel* ch = m_part->GetChannel(i);
        std::shared_ptr<GrayScaleImageRawData> raw = ch ? ch->GetImageRawData() : nullptr;
        const SmartLoadableFromLibrary<ImageFileAccess> source = m_part->GetChannelFileAccess(i);
        // Channels without pixels or file access are skipped, as are those the rectangle misses,
        // so a channel's index in the target can be lower than in the source.
        if (!raw || !source) continue;
        const MultiGrayScaleImage::ChannelParameter& p = m_part->GetChannelParameter(i);
        const LPoint offset = p.GetDataOffset();
        // The channel's part of the rectangle, in the common frame and in
        // its own pixels.
        const LRect inside = Moved(p.GetDataRect(), -offset.X(), -offset.Y()).GetIntersection(cut);
        if (inside.IsEmpty()) continue;
        // Common position plus offset gives the channel's own pixel: with an X offset of 10, a
        // part starting at common column 50 starts at column 60 of the raw data.
        const LRect own = Moved(inside, offset.X(), offset.Y());

        const SV::String name = NewFileName(*app, *source);
        if (name.IsEmpty()) return XERR_OPEN;
        XERROR error = XERR_NONE;
        SmartLoadableFromLibrary<ImageFileAccess> out(
            ImageFileAccess::Make(name, source->GetFormatDescription().GetName(), &error, true));
        if (!out) return error ? error : XERR_BADFORMAT;
        // Starting from the source's info keeps its pixel format, which the unconverted row copy
        // below relies on.
        ImageFormatInfo info = source->GetFormatInfo();
        info.SetWidth(own.GetWidth());
        info.SetHeight(own.GetHeight());
        info.SetXPosition(0);
        info.SetYPosition(0);
        out->SetFormatInfo(info);
        const int bytes = std::max(info.GetBytesPerPixel(), 1);
        // The added row width guarantees room for the copy whatever GetLineSize answers: 100
        // pixels of 2 bytes always have 200 bytes. Bytes beyond the copied pixels stay zero.
        std::vector<uint8_t> line(size_t(info.GetLineSize()) +
                                  size_t(own.GetWidth()) * size_t(bytes));
        error = out->Open(SV::DirEntry(name), XFILE_WRITE, false);
        // Recorded even if Open failed, so that DoAction's cleanup also covers a partly made file.
        m_files.push_back(name);
        // The error test also skips the loop after a failed Open. Bottom is the last row and is
        // included.
        for (int32_t y = own.Top(); y <= own.Bottom() && !error; ++y) {
            const auto* from = static_cast<const uint8_t*>(raw->getRawLine(y));
            if (!from) {
                error = XERR_READ;
                break;
            }
            std::memcpy(line.data(), from + size_t(own.Left()) * size_t(bytes),
                        size_t(own.GetWidth()) * size_t(bytes));
            error = out->WriteLine(line.data());
        }
        // Close runs after a failure too and is told of it; an earlier error takes precedence over
        // its own.
        const XERROR closed = out->Close(error != XERR_NONE);
        if (error || closed) return error ? error : closed;

        SmartLoadableFromLibrary<ImageFileAccess> in(
            ImageFileAccess::Make(name, source->GetFormatDescription().GetName(), &error, false));
        if (!in) return error ? error : XERR_BADFORMAT;
        error = in->Open(SV::DirEntry(name), XFILE_READ, false);
        if (error) return error;
        // The copy must no longer refer to the source's files, so the name, parameter file and
        // index are replaced before loading.
        MultiGrayScaleImage::ChannelParameter copy = p;
        copy.SetImageFileName(name);
        copy.SetParameterFileName(SV::String());
        copy.SetImageFileIndex(0);
        error = part->LoadChannel(in, copy, false);
        if (error) return error;
        // The channel keeps its place relative to the rectangle.
        const uint32_t k = part->GetChannelCount() - 1;
        MultiGrayScaleImage::ChannelParameter placed = part->GetChannelParameter(k);
        // With the rectangle starting at column 50 and the channel's part at 70, the X offset is
        // -20. Position is pixel minus offset, so pixel 0 lands 20 columns into the new image.
        placed.SetDataOffset(LPoint(cut.Left() - inside.Left(), cut.Top() - inside.Top()));
        placed.SetColor(p.GetColor());
        placed.SetDescription(p.GetDescription());
        placed.SetExcitation(p.GetExcitation());
        placed.SetEmission(p.GetEmission());
        placed.SetIsVisible(p.IsVisible());
        placed.SetInvertedDisplay(p.IsInvertedDisplay());
        part->SetChannelParameter(k, placed);
        part->SetChannelDisplayData(k, m_part->GetChannelDisplayData(i));
    }
    if (part->GetChannelCount() == 0) return XERR_OPERATION;
    part->UpdateChanges(MultiGrayScaleImage::UPDATE_AREA | MultiGrayScaleImage::UPDATE_LAYOUT |
                            MultiGrayScaleImage::UPDATE_PALETTE,
                        -1);
    return XERR_NONE;
}

bool CutImageAreaCommand::DoAction()
{
    XApp* app = XApp::Get();
    XDocument* doc = app ? app->XDocAtXId(MultiGrayScaleImageDoc::XID) : nullptr;
    m_created = nullptr;
    if (!app || !doc || !m_part || m_rect.Right() == kEmpty || m_rect.Bottom() == kEmpty)
        return false;
    // Owned here until the release at the end, so each early return destroys the unfinished
    // evaluation.
    std::unique_ptr<XData> data(new XData(app, 1, true));
    data->SetMasterId(MultiGrayScaleImageDoc::XID);
    // Cut looks up the multi-channel part in the target, so the document data must exist first.
    XERROR error = app->CreateMissingDocData(*data);
    if (!error) error = Cut(*data);
    XDocWin* window = nullptr;
    if (!error) {
        app->InitData(*data, INITDATA_NEW);
        window = doc->NewDocWin(data.get());
        if (!window) error = XERR_MEMORY;
    }
    if (error) {
        // A later channel may fail after earlier ones were written, so all recorded files go.
        for (const SV::String& f : m_files)
            (void)killFile(f);
        m_files.clear();
        XErrorMessage(error, "");
        return false;
    }
    window->Show();
    m_created = data.release();
    return true;
}
