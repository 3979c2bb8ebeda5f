/*
 * Implements two print-option panels that work on different storage. The full panel loads and
 * saves the evaluation's own print settings, with its extra controls tied to them by a field
 * table. The reduced panel edits the document's default settings and consults the evaluation for
 * its state, such as whether a picture exists. CreatePanelWindow chooses between them by panel id.
 */
#include "modules/colour-picture/dual_image_print_setup.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "modules/colour-picture/dual_image_doc.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "modules/colour-picture/dual_image_print_parameter.h"
#include "platform/sv/button.h"
#include "platform/sv/res_mgr.h"

namespace {

constexpr unsigned short kFullPanel = 1000;
constexpr unsigned short kReducedPanel = 1010;
constexpr long kVisibleOptions = 6;
constexpr short kPrintDialogKind = 50;
// The panels' own controls.
constexpr unsigned short kPictureBox = 10;
constexpr unsigned short kOverlaidButton = 5;
constexpr unsigned short kSeparateButton = 6;

bool PixelSizeKnown(const DualImageDocData* part)
{
    // A missing evaluation counts as known, because the reduced panel may ask with null.
    return !part || part->GetDisplayData().IsUnitKnown();
}

} // namespace

DualImagePrintSetup::DualImagePrintSetup(SV::Window* parent, const SV::ResId& resource)
    : OutPrintSetup(parent, resource, false)
{
    m_picture = Controls().Add<SV::CheckBox>(kPictureBox);
    m_overlaid = Controls().Add<SV::RadioButton>(kOverlaidButton);
    m_separate = Controls().Add<SV::RadioButton>(kSeparateButton);
    // The panel's own controls are added before this call, while its resource is still being read.
    EndResource();
    m_picture->ChangeClickHdl(LINK(this, DualImagePrintSetup, PictureHdl));
    m_overlaid->ChangeClickHdl(LINK(this, DualImagePrintSetup, ModeHdl));
    m_separate->ChangeClickHdl(LINK(this, DualImagePrintSetup, ModeHdl));
    using P = DualImagePrintParameter;
    // One table ties the controls to the getters and setters. Fill moves the settings into the
    // controls and Take moves them back, so a further control needs its entry just here.
    m_pictureFields.Check(m_picture, &P::GetPrintPicture, &P::SetPrintPicture)
        .Radio({{m_overlaid, P::VIEW_OVERLAID}, {m_separate, P::VIEW_SEPARATE}}, P::VIEW_OVERLAID,
               &P::GetViewMode, &P::SetViewMode);
}

DualImagePrintSetup::~DualImagePrintSetup() = default;

void DualImagePrintSetup::InitFromXData(const XData& data)
{
    DualImageDocData* part = DualImageDoc::GetDualImageDocData(&data);
    if (!part) return;
    DualImagePrintParameter& p = part->GetPrintInfo();
    InitFromPrintInfo(&p, PixelSizeKnown(part));
    m_pictureFields.Fill(p);
    // Called by hand so that the mode buttons are enabled or disabled to match the box just
    // filled.
    PictureHdl(m_picture);
}

void DualImagePrintSetup::SaveToXData(XData& data)
{
    DualImageDocData* part = DualImageDoc::GetDualImageDocData(&data);
    if (!part) return;
    DualImagePrintParameter& p = part->GetPrintInfo();
    SaveToPrintInfo(&p);
    // "Overlaid" wins when both show checked.
    m_pictureFields.Take(p);
}

int32_t DualImagePrintSetup::PictureHdl(SV::CheckBox*)
{
    // Mixed or separate has a meaning only if the picture is printed. Switching the box off
    // disables both buttons but does not touch their checked state.
    const bool on = m_picture->IsChecked();
    m_overlaid->Enable(on);
    m_separate->Enable(on);
    return 1;
}

int32_t DualImagePrintSetup::ModeHdl(SV::RadioButton* button)
{
    // The buttons exclude each other by hand: checking one clears the other, and a click that
    // leaves the button unchecked changes nothing.
    if (button == m_overlaid && m_overlaid->IsChecked()) m_separate->Check(false);
    if (button == m_separate && m_separate->IsChecked()) m_overlaid->Check(false);
    return 1;
}

DualImageReducedPrintSetup::DualImageReducedPrintSetup(SV::Window* parent,
                                                       const SV::ResId& resource,
                                                       long visibleOptions)
    : OutReducedPrintSetup(parent, resource, visibleOptions)
{
    m_picture = Controls().Add<SV::CheckBox>(kPictureBox);
    CloseResource();
}

DualImageReducedPrintSetup::~DualImageReducedPrintSetup() = default;

SV::CheckBox* DualImageReducedPrintSetup::GetCheckPrint(int which)
{
    if (which == 2) return m_picture;
    return OutReducedPrintSetup::GetCheckPrint(which);
}

void DualImageReducedPrintSetup::InitFromDocData(const XApp* app, const XData& data)
{
    auto* doc = app ? dynamic_cast<DualImageDoc*>(app->XDocAtXId(DualImageDoc::XID)) : nullptr;
    DualImageDocData* part = DualImageDoc::GetDualImageDocData(&data);
    const XDocWin* window = data.GetWindow(DualImageDoc::XID);
    // Active means that this data set's window of the document is the application's active one;
    // without a window or application it is false.
    const bool active = window && app && app->GetActiveDocWin() == window;
    SetPrintInfo(doc ? &doc->GetDefaultPrintParameter() : nullptr, active, PixelSizeKnown(part));
    const bool picture = part && part->HasColorData();
    // The box is checked only if a picture is loaded and the defaults ask for it. Without a
    // picture it is cleared and disabled.
    m_picture->Check(picture && doc && doc->GetDefaultPrintParameter().GetPrintPicture());
    m_picture->Enable(picture);
}

void DualImageReducedPrintSetup::SaveToDocData(XApp* app, XData& data) const
{
    auto* doc = app ? dynamic_cast<DualImageDoc*>(app->XDocAtXId(DualImageDoc::XID)) : nullptr;
    if (!doc) return;
    DualImagePrintParameter& p = doc->GetDefaultPrintParameter();
    GetPrintInfo(&p);
    DualImageDocData* part = DualImageDoc::GetDualImageDocData(&data);
    // Without a picture the box was cleared by InitFromDocData. Skipping it here keeps that forced
    // false from overwriting the stored default.
    if (part && part->HasColorData()) {
        p.SetPrintPicture(m_picture->IsChecked());
        // This panel adds no mode buttons, so the print mode follows the view: mode 0 prints
        // mixed, other modes print separate pages.
        p.SetViewMode(part->GetDualViewParameter().GetViewMode() != 0
                          ? DualImagePrintParameter::VIEW_SEPARATE
                          : DualImagePrintParameter::VIEW_OVERLAID);
    }
}

DlgPanelWindow* DualImageDoc::CreatePanelWindow(SV::Window* parent, short kind, unsigned short id)
{
    // Other dialog kinds get no panel from this document, nor do unknown ids below.
    if (kind != kPrintDialogKind) return nullptr;
    if (id == kFullPanel) return new DualImagePrintSetup(parent, MakeResId(kFullPanel));
    if (id == kReducedPanel)
        return new DualImageReducedPrintSetup(parent, MakeResId(kReducedPanel), kVisibleOptions);
    return nullptr;
}
