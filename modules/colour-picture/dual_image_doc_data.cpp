/*
 * Keeps a grey measurement image together with a colour picture and the linear transform that
 * leads from grey pixels to picture pixels. When an evaluation is read, InitData sets up the view,
 * re-opens the picture from its stored reference, rebuilds the grey tables and finally derives the
 * tiling. A newly chosen picture comes in through the other LoadColorImage, which also computes a
 * fresh placement. The tiling depends on both the view mode and the presence of a picture, so
 * UpdateLayout has to follow a change of either, and the window has to be told after that because
 * it copies the tiles from here.
 */
#include "modules/colour-picture/dual_image_doc_data.h"

#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "base/persist/property_list.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "image/access/image_file_access.h"
#include "image/display/image_areas.h"
#include "image/display/image_view_storage.h"
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_win.h"
#include "modules/colour-picture/dual_image_view_interface.h"
#include "modules/colour-picture/picture_local.h"
#include "overlay/commands/overlay_commands.h"
#include "platform/sv/dir_entry.h"

#include <algorithm>
#include <cmath>
#include <limits>

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

namespace {

using rgblocal::kOpenRead;

// Saturates at the 32-bit limits instead of wrapping: 3000000000 becomes 2147483647.
int32_t ClampLong(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// The corner of an axis: the far edge, or the near one when the far edge is
// empty.
int32_t Far(int32_t near, int32_t far)
{
    return far == LRect::EMPTY ? near : far;
}

} // namespace

// ---------------------------------------------------------------- life cycle

DualImageDocData::DualImageDocData(DualImageDoc* document, short id, XData* data)
    : SingleImagePart(document, id, data, TOOLS_PIPETTE_ANY_WINDOW | TOOLS_EDITS_ALWAYS_HANDLED)
{
    // One tile is right while no picture is held; UpdateLayout sets the real tiling later.
    SetTile(SV::T_SIZE<short>(1, 1));
    SetGap(SV::T_SIZE<short>(kTileGap, kTileGap));
    if (data)
        SetOutputInterface(std::make_shared<DualImageViewInterface>(*this, *this, m_picture,
                                                                    m_viewParameter, data));
}

DualImageDocData::~DualImageDocData() = default;

DualImageDoc* DualImageDocData::GetDualImageDoc() const
{
    return dynamic_cast<DualImageDoc*>(GetExtension());
}

// The window is looked up on each call and not kept, so null can mean a part without an
// evaluation, no window, or a window of another type.
DualImageDocWin* DualImageDocData::GetDualImageDocWin() const
{
    XData* data = GetXData();
    return data ? dynamic_cast<DualImageDocWin*>(data->GetDocWindow(DualImageDoc::XID)) : nullptr;
}

// The cast of an empty pointer gives null, as for a part built without an evaluation, so the
// result must be tested before use.
DualImageViewInterface* DualImageDocData::getDualImageViewInterface() const
{
    return dynamic_cast<DualImageViewInterface*>(m_interface.get());
}

bool DualImageDocData::HasData() const
{
    return m_rawData && m_rawData->IsValid();
}

// Goes by the loaded pixels and not by the stored file reference: after a failed re-opening the
// reference is kept although there is no picture.
bool DualImageDocData::HasColorData() const
{
    return m_picture.GetImageRawData() != nullptr;
}

// ---------------------------------------------------------------- changes

void DualImageDocData::InvalidateDIB()
{
    if (DualImageViewInterface* i = getDualImageViewInterface()) i->InvalidateDIB();
}

// A stored tile mode has no effect without a picture: the tiling stays 1 by 1. With one,
// MODE_TILE_HORIZONTAL gives width 1 and height 2, MODE_TILE_VERTICAL the reverse, and other modes
// a single tile.
void DualImageDocData::UpdateLayout()
{
    SV::T_SIZE<short> tile(1, 1);
    if (HasColorData()) {
        if (m_viewParameter.GetViewMode() == DualViewParameter::MODE_TILE_HORIZONTAL)
            tile = SV::T_SIZE<short>(1, 2);
        else if (m_viewParameter.GetViewMode() == DualViewParameter::MODE_TILE_VERTICAL)
            tile = SV::T_SIZE<short>(2, 1);
    }
    SetTile(tile);
}

bool DualImageDocData::UpdateChanges(int32_t flags)
{
    // The two bits of this class are masked out before the grey image sees the flags, so 0x3000
    // reaches it as 0. The result is the grey image's alone; layout and change mark are handled
    // even when it is false.
    const bool ok = GrayScaleImage::UpdateChanges(flags & ~(UPDATE_MODIFIED | UPDATE_LAYOUT));
    if (flags & UPDATE_LAYOUT) UpdateLayout();
    if (flags & UPDATE_MODIFIED)
        if (XData* data = GetXData()) data->SetDirty();
    return ok;
}

// The picture is stored first because UpdateLayout asks HasColorData, and the window comes last
// because it copies the new tiles. The placement is not recomputed here; the transform in the view
// parameter stays as it was.
void DualImageDocData::SetColorImageData(const ColorImageData& picture)
{
    m_picture = picture;
    InvalidateDIB();
    UpdateChanges(UPDATE_MODIFIED | UPDATE_LAYOUT);
    if (DualImageDocWin* window = GetDualImageDocWin())
        window->UpdateChanges(DualImageDocWin::UPDATE_CHANNELS | DualImageDocWin::UPDATE_SHOW |
                                  DualImageDocWin::UPDATE_ARRANGE,
                              -1);
}

void DualImageDocData::SetDualViewParameter(const DualViewParameter& parameter)
{
    // The modes must be compared before the assignment, which would hide the difference. This
    // setter neither marks the evaluation changed nor drops the cached pictures.
    const bool modeChanged = parameter.GetViewMode() != m_viewParameter.GetViewMode();
    m_viewParameter = parameter;
    // The parameter's setter keeps the mixture in range; a copy made
    // field by field must too.
    m_viewParameter.SetMixture(parameter.GetMixture());
    UpdateChanges(modeChanged ? UPDATE_LAYOUT : 0);
}

// ---------------------------------------------------------------- placement

bool DualImageDocData::InitialPlacement(const LRect& greyRect, const DSize& greyPixel,
                                        const SV::T_SIZE<int32_t>& pictureSize,
                                        const DSize& picturePixel, DualViewParameter& parameter)
{
    const int64_t pw = pictureSize.Width(), ph = pictureSize.Height();
    if (pw <= 0 || ph <= 0 || greyRect.Right() == LRect::EMPTY || greyRect.Bottom() == LRect::EMPTY)
        return false;
    // The corners are top left, top right and bottom right, and the far edges are inclusive: a
    // picture 600 columns wide ends at column 599.
    const LPoint g0(greyRect.Left(), greyRect.Top());
    const LPoint g1(Far(greyRect.Left(), greyRect.Right()), greyRect.Top());
    const LPoint g2(Far(greyRect.Left(), greyRect.Right()), Far(greyRect.Top(), greyRect.Bottom()));
    const LPoint p0(0, 0), p1(ClampLong(pw - 1), 0), p2(ClampLong(pw - 1), ClampLong(ph - 1));

    LinXForm t;
    DualViewParameter::FixedPoints points;
    const double gx = greyPixel.Width(), gy = greyPixel.Height();
    const double px = picturePixel.Width(), py = picturePixel.Height();
    if (gx > 0 && gy > 0 && px > 0 && py > 0) {
        // The map leads from grey to picture pixels. With grey pixels of 100 and picture pixels of
        // 50 the factor is 2, so grey column 10 falls on picture column 20.
        t.ScaleBy(gx / px, gy / py, false, false);
        // A landscape image over a portrait picture of nearly the reciprocal
        // shape (or the reverse) was taken turned by a quarter.
        const double gw = double(int64_t(g1.X()) - g0.X() + 1);
        const double gh = double(int64_t(g2.Y()) - g0.Y() + 1);
        // Both ratios are physical width over height, and a product near 1 means reciprocal
        // shapes. With square pixels, a grey image of 400 by 300 gives 1.33 and a picture of 600
        // by 800 gives 0.75; the product is 1.0 and the picture is turned. The bounds 0.9 and 1.1
        // keep nearly square images unturned.
        const double ki = (gw * gx) / (gh * gy);
        const double kp = (double(pw) * px) / (double(ph) * py);
        const double k = ki * kp;
        if (k > 0.75 && k < 4.0 / 3.0 && (ki < 0.9 || ki > 1.1) && (kp < 0.9 || kp > 1.1)) {
            t.RotateBy(std::sin(M_PI / 2), std::cos(M_PI / 2));
            // The turn is about the origin, so a shift by the last picture column, 599 for 600
            // columns, brings the result back over the picture.
            t.MoveBy(double(pw - 1), 0.0);
        }
        const LinXForm inverse = t.Invers();
        const double* m = t.GetMatrix();
        if (m[0] * m[4] - m[1] * m[3] == 0.0) return false;
        // The fixed points are the picture's corners carried back into grey coordinates, so they
        // may be fractional or lie outside the grey image. At a factor of 2, picture column 599
        // becomes 299.5.
        points = {inverse.Translate(DPoint(p0.X(), p0.Y())),
                  inverse.Translate(DPoint(p1.X(), p1.Y())),
                  inverse.Translate(DPoint(p2.X(), p2.Y()))};
    } else {
        // Corners of a one-pixel, one-line or one-column image lie on a line:
        // no map is defined by them (the solver would answer the identity).
        const int64_t cross = (int64_t(g1.X()) - g0.X()) * (int64_t(g2.Y()) - g0.Y()) -
                              (int64_t(g1.Y()) - g0.Y()) * (int64_t(g2.X()) - g0.X());
        if (cross == 0) return false;
        // Corner is matched to corner whatever the proportions: grey columns 0 to 999 over a
        // picture of 500 columns make column 999 fall on 499.
        t = LinXForm::CreateFrom6LPoints(g0, p0, g1, p1, g2, p2);
        points = {g0, g1, g2};
    }
    // One-pixel images (and any other degenerate corners) give no map back
    // from the picture: the previous placement stays.
    const double* m = t.GetMatrix();
    const double det = m[0] * m[4] - m[1] * m[3];
    // The test for a finite value is needed beside the one for zero, since NaN compares unequal to
    // 0.0 and would pass.
    if (!std::isfinite(det) || det == 0.0) return false;
    // The determinant leaves out m[2] and m[5], so all six coefficients are tested before the
    // parameter is written.
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(m[i])) return false;
    parameter.SetTransformation(t);
    parameter.SetFixedPoints(points);
    return true;
}

bool DualImageDocData::PlacePicture()
{
    std::shared_ptr<ColorImageRawData> picture = m_picture.GetImageRawData();
    if (!m_rawData || !picture) return false;
    // Without a file access the pixel size counts as 0 by 0, which sends InitialPlacement to its
    // stretching branch.
    const DSize greyPixel =
        m_fileAccess ? m_fileAccess->GetFormatInfo().GetPixelSize() : DSize(0.0, 0.0);
    const DSize picturePixel = m_picture.GetFileAccess()
                                   ? m_picture.GetFileAccess()->GetFormatInfo().GetPixelSize()
                                   : DSize(0.0, 0.0);
    DualViewParameter parameter = m_viewParameter;
    if (!InitialPlacement(ImageRect(m_rawData->GetDataWidth(), m_rawData->GetDataHeight()),
                          greyPixel,
                          SV::T_SIZE<int32_t>(picture->GetDataWidth(), picture->GetDataHeight()),
                          picturePixel, parameter))
        return false;
    // The copied parameter keeps its view mode, so this call sees no mode change and recomputes no
    // layout. LoadColorImage therefore calls UpdateLayout itself.
    SetDualViewParameter(parameter);
    InvalidateDIB();
    return true;
}

// ---------------------------------------------------------------- the picture

XERROR DualImageDocData::LoadColorImage(SmartLoadableFromLibrary<ImageFileAccess>& access)
{
    if (!access) return XERR_NONE;
    const XERROR error = m_picture.LoadRawData(access);
    if (error != XERR_NONE) return error;
    m_picture.BuildTransferLookUp();
    // The answer is ignored on purpose of the flow: a picture that cannot be placed stays loaded
    // and uses the previous transform.
    PlacePicture();
    InvalidateDIB();
    // The views follow the new picture (a second channel window).
    UpdateLayout();
    if (DualImageDocWin* window = GetDualImageDocWin())
        window->UpdateChanges(DualImageDocWin::UPDATE_CHANNELS | DualImageDocWin::UPDATE_SHOW |
                                  DualImageDocWin::UPDATE_ARRANGE,
                              -1);
    return XERR_NONE;
}

// Used when an evaluation is read. It does not call PlacePicture, because the transform is stored
// with the view parameter and a new placement would overwrite it.
XERROR DualImageDocData::LoadColorImage()
{
    // This is a copy, so the reference can be put back after a failure has replaced m_picture by
    // an empty one.
    ColorImageData::Parameter reference = m_picture.GetImageParameter();
    if (reference.m_parameterFile.IsEmpty()) return XERR_NONE;
    XApp* app = XApp::Get();
    XData* data = GetXData();
    SV::String file = reference.m_parameterFile;
    SV::String format = reference.m_formatName;
    const SV::String title = "Search File " + SV::DirEntry(file).GetName();
    if (!app || !app->SearchImageData(GetDualImageDoc(), file, format,
                                      data ? data->GetFullName() : SV::String(), title))
        return XERR_NOIMAGE;
    XERROR error = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(
        ImageFileAccess::Make(file, format, &error, false));
    if (!access) return error != XERR_NONE ? error : XERR_MEMORY;
    // Shows the error before returning it, which allows InitData to drop the result.
    auto fail = [&](XERROR e) {
        ShowXErrorMessage(e, file.GetStr());
        return e;
    };
    error = access->Open(SV::DirEntry(file), kOpenRead, false);
    if (error == XERR_NONE) error = m_picture.LoadRawData(access);
    if (error != XERR_NONE) {
        // An open or load failure leaves no picture behind.
        m_picture = ColorImageData();
        m_picture.SetImageParameter(reference);
        return fail(error);
    }
    m_picture.BuildTransferLookUp();
    const ImageFormatInfo& info = access->GetFormatInfo();
    // ClearGlp decides how strict the check is: if it answers true, an unverified signature only
    // gives a warning and loading goes on; otherwise, or without an evaluation, it is an error.
    if (info.GetIsSigned() && !info.GetIsVerified()) {
        if (!data || !data->ClearGlp()) return fail(XERR_SIGNATURE);
        XWarningMessage(XWARN_SIGNATURE, file.GetStr());
    }
    // The computed digest is compared with two others: the one in the file's own format
    // information, where ClearGlp can turn a mismatch into a warning, and the one kept in the
    // evaluation, where a mismatch is an error in either case. An empty digest skips its
    // comparison.
    const SV::String& computed = access->GetImageFileDigest();
    if (!info.GetImageDigest().IsEmpty() && !(info.GetImageDigest() == computed)) {
        if (!data || !data->ClearGlp()) return fail(XERR_DIGEST);
        XWarningMessage(XWARN_DIGEST, file.GetStr());
    }
    if (!reference.m_text.IsEmpty() && !(reference.m_text == computed)) return fail(XERR_INTEGRITY);
    // The reference is renewed only after the checks have passed. It takes over the place where
    // the file was found and the digest that the next reading will compare with.
    reference.m_parameterFile = file;
    reference.m_formatName = access->GetFormatDescription().GetName();
    reference.m_text = computed;
    m_picture.SetImageParameter(reference);
    InvalidateDIB();
    return XERR_NONE;
}

// ---------------------------------------------------------------- stored form

void DualImageDocData::Registrate(XLoadList* list, short mode, void*)
{
    if (!list) return;
    ImageViewStorage::Registrate(*list, mode, *this, m_overlayRotation, m_resolution,
                                 m_interpretation);
    // The numbers identify the entries of the stored form next to those of ImageViewStorage, so
    // they must stay unique and unchanged for evaluations already written.
    m_printParameter.Registrate(40, list, mode);
    m_picture.Registrate(50, list, mode);
    list->Registrate(51, XLoadList::RegisterLink(&m_viewParameter, &DualViewParameter::Registrate));
}

// Uses the raw data and the file access without testing them; InitData makes sure of both before
// the call.
void DualImageDocData::SetupView()
{
    const int64_t w = m_rawData->GetDataWidth(), h = m_rawData->GetDataHeight();
    m_output.SetFullAreas(ImageRect(w, h), OuterRect(w, h));
    m_output.SetPixelSize(m_fileAccess->GetFormatInfo().GetPixelSize().Width());
}

void DualImageDocData::InitData(XData& data, INITDATA_ACCESS access)
{
    if (!m_fileAccess || !HasData()) return;
    SetupView();
    // A missing picture does not stop the evaluation from opening with its grey image. The loading
    // precedes UPDATE_LAYOUT below, which needs to know whether a picture is there.
    if (access == INITDATA_LOADED) (void)LoadColorImage();
    GrayScaleImage::UpdateChanges(UPDATE_LOOKUP | UPDATE_RESOLUTION);
    if (DualImageViewInterface* i = getDualImageViewInterface())
        i->SetupImage(m_overlayRotation, &data);
    if (access == INITDATA_IMPORTED) {
        const int64_t w = m_rawData->GetDataWidth(), h = m_rawData->GetDataHeight();
        if (!(GetRawDataRect() == ImageRect(w, h)) && m_interface) m_interface->ZoomAll();
    } else if (access == INITDATA_NEW) {
        data.SetRawDataName(m_fileAccess->GetFileName(), true);
    }
    UpdateChanges(UPDATE_LAYOUT);
}

void DualImageDocData::ResetData()
{
    GetOverlayManager().Reset();
}

void DualImageDocData::ImportData(const XData& other)
{
    // Reset before the tests, so it holds even when the template has no part of this kind.
    m_interpretation = -1;
    auto* source = dynamic_cast<DualImageDocData*>(other.GetDocData(DualImageDoc::XID));
    if (!source || !GetXData()) return;
    ImportDisplay(*source, OverflowColor(), UnderflowColor());
    // The template's orientation comes along.
    m_overlayRotation = source->m_overlayRotation;
    // The tables are rebuilt after the display settings have been taken over, since they depend on
    // them. The template's picture, view mode and placement are not copied.
    GrayScaleImage::UpdateChanges(UPDATE_LOOKUP | UPDATE_RESOLUTION);
    m_printParameter = source->m_printParameter;
    ImportOverlays(*source);
}

void DualImageDocData::AddProperties(PropertyList& list, XData::PROPERTY kind) const
{
    if (kind == 4 || kind == 7) return;
    // The list's comment serves as a carrier: it is emptied for each image, the access may fill
    // it, and the text becomes a property under that image's title. The caller's own comment is
    // put back at the end.
    const SV::String kept = list.GetComment();
    auto add = [&](const ImageFileAccess& access, const char* title) {
        list.AddTitle(SV::String(title));
        list.SetComment(SV::String());
        access.AddProperties(list, ImageFileAccess::PROPERTY(short(kind)));
        if (!list.GetComment().IsEmpty())
            list.AddProperty(SV::String("Comment"), list.GetComment(), 4,
                             PropertyList::ADD_IFDIFFERENT);
    };
    if (m_fileAccess) add(*m_fileAccess, "Image");
    if (m_picture.GetFileAccess()) {
        list.AddSeparator();
        add(*m_picture.GetFileAccess(), "Underlying Picture");
    }
    list.SetComment(kept);
}

XParam DualImageDocData::ReceiveCommand(int, XParam, XData*)
{
    return 0;
}
