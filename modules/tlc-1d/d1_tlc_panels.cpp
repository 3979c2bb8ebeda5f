/*
 * Shows the plate's run direction in a list box and lets the user edit the end distances and the
 * line model of the origin and front lines. UpdatePanel fetches the stored line through the
 * virtual StoredLine and passes it with the plate to Refresh, which fills or disables the
 * controls. The handlers go the other way: they read the controls and run a command on the
 * document data. The two derived panels supply the line, its edit bit, the command and the
 * reaction to a model change.
 */
#include "modules/tlc-1d/d1_tlc_panels.h"

#include "base/geometry/transformation.h"
#include "framework/data/x_data.h"
#include "image/display/gray_scale_image.h"
#include "modules/tlc-1d/d1_tlc_commands.h"
#include "modules/tlc-1d/d1_tlc_doc_data.h"
#include "overlay/lanes/direction_util.h"
#include "platform/sv/button.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"

namespace {

enum : uint16_t
{
    STR_PARABOLIC = 400,
    STR_CIRCULAR = 401,
    STR_POLYGONIAL = 402,
};

// The text of a string resource of the panel's manager.
SV::String ResString(const PanelControls& controls, uint16_t id)
{
    // Without a manager the text is empty, which Refresh takes as no model to select.
    const SV::ResMgr* mgr = controls.GetManager();
    return mgr ? SV::String(std::string_view(mgr->GetString(id))) : SV::String();
}

} // namespace

// ------------------------------------------------------------ run direction

void ShowRunDirection(const D1TlcDocData& tlc, const GrayScaleImage& image,
                      const std::vector<SV::ListBox*>& lists)
{
    // The direction D - A is in image coordinates, so it takes the image's rotation before it is
    // matched to a list entry. The list vector must not be empty.
    SV::T_POINT<int32_t> v = TlcCommon::Round(tlc.DPointRunDirection());
    ROrientationTrafo(image.GetRotOp()).Transform(v);
    DirectionUtil::ListBoxSelectDirection(Direction(v, 1), lists.front());
}

bool ChangeRunDirection(XData& data, const std::vector<SV::ListBox*>&, SV::ListBox& chosen)
{
    // The result is inverted: true means that the command failed and the panel needs a refresh.
    return !ChangeRunDirectionCommand(data, int(TlcCommon::SelectedDirection(chosen))).Do();
}

// ----------------------------------------------------------- StartFrontPanel

StartFrontPanel::StartFrontPanel(SV::Window* parent, XControl* control, const char* title,
                                 const char* first, const char* last)
    : TlcPanel(parent, SV::ResId(RID), control)
{
    // StoredLine and the other hooks are pure virtual at this level, so this constructor must not
    // call UpdatePanel.
    AddText(1)->SetText(SV::String(title));
    SetText(SV::String(title));
    AddText(2)->SetText(SV::String(first));
    AddText(3)->SetText(SV::String(last));
    (void)AddText(4); // "Line Model"
    (void)AddLength(1, 11, true);
    (void)AddLength(2, 12, true);
    m_models = Controls().Add<SV::ListBox>(1);
    m_models->ChangeSelectHdl(LINK(this, StartFrontPanel, ModelHdl));
    AddApply(1)->ChangeClickHdl(LINK(this, StartFrontPanel, ApplyHdl));
    Controls().EndRecord();
}

StartFrontPanel::~StartFrontPanel() = default;

void StartFrontPanel::UpdatePanel()
{
    const D1TlcDocData* tlc = TlcDataOf<D1TlcDocData>(*this);
    if (!tlc || !Image()) {
        Refresh(nullptr, nullptr, 0, false);
        return;
    }
    (void)UpdateUnit();
    // The local shared pointer keeps the line alive while Refresh works with the raw one.
    const std::shared_ptr<D1TlcLineOverlay> line = StoredLine(*tlc);
    Refresh(tlc->GetPlateParam().get(), line.get(), tlc->GetEditState(), LineInEdit(*tlc));
}

void StartFrontPanel::Refresh(const D1TlcPlateOverlay* plate, const D1TlcLineOverlay* line,
                              int32_t editState, bool ownInEdit)
{
    if (m_apply) m_apply->Disable();
    const uint32_t count = line ? line->GetEdgeCount() : 0;
    // This check guards the reads below: GetB needs the fourth corner, and with no nodes count - 1
    // would wrap round.
    if (!plate || count < 2 || plate->DPoints().size() < 4) {
        EnableFields(false, true);
        m_models->SetNoSelection();
        m_models->Disable();
        return;
    }
    ShowUnit(false);
    SV::String model;
    // The mask drops the other bits of the line type, so they don't affect the choice of model.
    switch (line->GetLineType() & LANE_LINETYPE_MASK) {
    case LANE_LINETYPE_PARABEL:
        model = ResString(Controls(), STR_PARABOLIC);
        break;
    case LANE_LINETYPE_ARC:
        model = ResString(Controls(), STR_CIRCULAR);
        break;
    case LANE_LINETYPE_POLYLINE:
        model = ResString(Controls(), STR_POLYGONIAL);
        break;
    default:
        break;
    }
    if (model.Len() > 0 && m_models->GetEntryPos(model) != SV::LISTBOX_ENTRY_NOTFOUND)
        m_models->SelectEntry(model);
    else
        m_models->SetNoSelection();
    // Arc and parabola run through three nodes, so a line with, say, five nodes shows its model
    // but can't change it here.
    m_models->Enable(count <= 3);
    const DPoint a = plate->GetA(), b = plate->GetB();
    const SV::T_POINT<int32_t> e = line->GetEdge(0), f = line->GetEdge(count - 1);
    const DPoint pe(e.X(), e.Y()), pf(f.X(), f.Y());
    // The first node is measured from A and the last from B, both with the same A, B pair as
    // reference.
    ShowPixels(FIELD_FIRST, TlcCommon::SignedDistance(pe, a, a, b));
    ShowPixels(FIELD_LAST, TlcCommon::SignedDistance(pf, b, a, b));
    EnableFields(true, false);
    EnableWindow(ownInEdit, editState);
}

int32_t StartFrontPanel::ApplyHdl(SV::PushButton*)
{
    if (!GetData()) return 0;
    // A failed change puts the stored distances back into the fields.
    if (!ChangeLine(Pixels(FIELD_FIRST, m_unit), Pixels(FIELD_LAST, m_unit))) UpdatePanel();
    return 1;
}

int32_t StartFrontPanel::ModelHdl(SV::ListBox* box)
{
    XData* data = GetData();
    D1TlcDocData* tlc = TlcDataOf<D1TlcDocData>(*this);
    if (!data || !tlc || !box) return 0;
    const SV::String text = box->GetSelectEntry();
    // A text that matches neither name below, an empty one included, gives a polyline.
    unsigned short type = LANE_LINETYPE_POLYLINE;
    if (text == SV::String("Parabolic"))
        type = LANE_LINETYPE_PARABEL;
    else if (text == SV::String("Circular"))
        type = LANE_LINETYPE_ARC;
    ChangeStartFrontListCommand command(*data, StoredLine(*tlc), short(type));
    // The command runs while the arguments are evaluated, so ModelChanged already sees its
    // outcome.
    ModelChanged(*tlc, command.Do());
    return 1;
}

// E and F stand for the line's first and last node, on the sides A-D and B-C.
StartDefinitionPanel::StartDefinitionPanel(SV::Window* parent, XControl* control)
    : StartFrontPanel(parent, control, "Origin Line", "A - E", "B - F")
{
}

std::shared_ptr<D1TlcLineOverlay> StartDefinitionPanel::StoredLine(const D1TlcDocData& tlc) const
{
    return tlc.GetStartParam();
}

bool StartDefinitionPanel::LineInEdit(const D1TlcDocData& tlc) const
{
    return tlc.IsStartInEdit();
}

bool StartDefinitionPanel::ChangeLine(double first, double last)
{
    XData* data = GetData();
    return data && ChangeStartCommand(*data, first, last, 0, 3).Do();
}

void StartDefinitionPanel::ModelChanged(D1TlcDocData& tlc, bool)
{
    tlc.UpdateChanges(D1TlcDocData::UPDATE_GEOMETRY);
}

// G and H are the front line's counterparts of E and F.
FrontDefinitionPanel::FrontDefinitionPanel(SV::Window* parent, XControl* control)
    : StartFrontPanel(parent, control, "Front Line", "A - G", "B - H")
{
}

std::shared_ptr<D1TlcLineOverlay> FrontDefinitionPanel::StoredLine(const D1TlcDocData& tlc) const
{
    return tlc.GetFrontParam();
}

bool FrontDefinitionPanel::LineInEdit(const D1TlcDocData& tlc) const
{
    return tlc.IsFrontInEdit();
}

bool FrontDefinitionPanel::ChangeLine(double first, double last)
{
    XData* data = GetData();
    return data && ChangeFrontCommand(*data, first, last, 0, 3).Do();
}

void FrontDefinitionPanel::ModelChanged(D1TlcDocData&, bool done)
{
    // After a failure the list still shows the user's choice, so the stored model is selected
    // again.
    if (!done) UpdatePanel();
}
