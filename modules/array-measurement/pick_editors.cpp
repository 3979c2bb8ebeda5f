/*
 * Lets a panel's numeric field be edited through a circle on the image, and starts the click
 * editor that picks a threshold from a spot. A start function checks the evaluation, turns the
 * field's value into a diameter in pixels and hands circle and dragger to StartCircle. From then
 * on the editor's events drive the dragger, which writes the field, while typing in the field goes
 * through FieldHandler back to the editor. The dragger stands in for the panel's modify handler
 * during the edit and deletes itself on the end event.
 */
#include "modules/array-measurement/pick_editors.h"

#include "array/grid/grid_data.h"
#include "base/geometry/rounding.h"
#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_extension.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_output.h"
#include "image/bitmap/output_view.h"
#include "modules/array-measurement/dot_click_editors.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "overlay/editors/drag_action.h"
#include "platform/sv/field.h"
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"

#include <algorithm>
#include <cmath>

using GeometryRounding::RoundHalfAway;

namespace {

// Set through StandardMouse before a circle edit starts and again when it ends.
constexpr uint16_t kStandardMouse = 1901;
// The document part that holds the GridDocData, from which both the dot grid and the click
// editor's table are taken.
constexpr short kResultPart = 70;
// Pointer resources of the threshold pick: the first for a plain click, the second for a click
// with Shift.
constexpr uint16_t kThresholdUp = 265;
constexpr uint16_t kThresholdDown = 266;

// The formatter holds a whole number, so the field's decimal digits are needed to turn it into the
// real value.
double FieldNumber(const SV::NumericField& field)
{
    return LongToDouble(field.SV::NumericFormatter::GetValue(), field.GetDecimalDigits());
}

// A value that is equal after conversion to the field's digits is not written again, which leaves
// the field untouched.
void SetFieldNumber(SV::NumericField& field, double value)
{
    const int32_t v = DoubleToLong(value, field.GetDecimalDigits());
    if (v != field.SV::NumericFormatter::GetValue()) field.SV::NumericFormatter::SetValue(v);
}

// Null or an overlay that is no circle counts as diameter 0.
double DiameterOf(const XOverlayData* overlay)
{
    const auto* circle = dynamic_cast<const CircleOverlay*>(overlay);
    return circle ? circle->GetDiameter() : 0.0;
}

// What every circle edit needs of the evaluation.
struct PickSetting
{
    XDocWin* window = nullptr;
    OutputView* view = nullptr;

    explicit PickSetting(XData* data)
    {
        // Without data both pointers stay null and IsComplete reports false. Check it before
        // calling Centre, which uses the view unchecked.
        if (!data) return;
        window = data->GetDocWindow(data->GetMasterId());
        view = dynamic_cast<OutputView*>(data->GetDocData(data->GetMasterId()));
    }
    bool IsComplete() const { return window && view; }

    // The middle of the window area the image is drawn in, raw.
    SV::T_POINT<int32_t> Centre() const
    {
        const SV::T_RECTANGLE<short>& r = view->GetDeviceDataRect();
        SV::T_POINT<short> p(r.Left(), r.Top());
        // An EMPTY right or bottom edge is a marker, not a coordinate, so the top left corner is
        // used then. Otherwise halving the distance gives the middle: left 10 and right 210 yield
        // 110.
        if (r.Right() != SV::T_RECTANGLE<short>::EMPTY &&
            r.Bottom() != SV::T_RECTANGLE<short>::EMPTY)
            p = SV::T_POINT<short>(short(r.Left() + (r.Right() - r.Left()) / 2),
                                   short(r.Top() + (r.Bottom() - r.Top()) / 2));
        return view->GetOutput().toRaw(p);
    }
};

const GridData* ArrayGrid(XData* data)
{
    // Null data, a missing part and a part of another type all end as null. The grid still belongs
    // to the document data.
    GridDocData* table = data ? dynamic_cast<GridDocData*>(data->GetDocData(kResultPart)) : nullptr;
    return table ? &table->GetArrayData() : nullptr;
}

// Creates the circle's editor, hands it the dragger and links it to the
// window; the dragger is deleted when the editor does not start.
bool StartCircle(const PickSetting& setting, const std::shared_ptr<CircleOverlay>& circle,
                 CircleCtlDragger* dragger)
{
    // On success neither pointer is kept here: the dragger ends itself with the edit. On failure
    // both are deleted, and the dragger's destructor gives the field's handler back if the start
    // event had already taken it.
    XOverlayEditor* editor = circle->CreateEditor(setting.view->GetOutput(), circle);
    if (editor &&
        editor->Start(EventLink(dragger, &CircleCtlDragger::EventHandler), OVREDIT_SCALE)) {
        editor->LinkDragHandler(setting.window);
        return true;
    }
    delete editor;
    delete dragger;
    return false;
}

void StandardMouse()
{
    if (XApp* app = XApp::Get()) app->ChangeMouse(kStandardMouse);
}

} // namespace

// ------------------------------------------------------------- the overlays

AlignmentDiameterOverlay::AlignmentDiameterOverlay(uint16_t id, double diameter,
                                                   const SV::T_POINT<int32_t>& center)
    : CircleOverlay(OvrType(id), diameter, center)
{
}

AlignmentDiameterOverlay::~AlignmentDiameterOverlay() = default;

SV::String AlignmentDiameterOverlay::GetFamilyString() const
{
    return SV::String("alignment diameter");
}

std::shared_ptr<XOverlayData> AlignmentDiameterOverlay::clone(bool) const
{
    // Copies the full derived object, so the clone still creates an AlignmentCircleEditor; the
    // flag makes no difference.
    return std::make_shared<AlignmentDiameterOverlay>(*this);
}

XOverlayEditor* AlignmentDiameterOverlay::CreateEditor(XOutput& output,
                                                       const std::shared_ptr<XOverlayData>& self)
{
    // The overlay's type is the id given to the start function, so the editor carries the same id.
    // The caller takes over the new editor.
    return new AlignmentCircleEditor(uint16_t(m_type), output, self);
}

AlignmentMobilityOverlay::AlignmentMobilityOverlay(uint16_t id, double diameter,
                                                   const SV::T_POINT<int32_t>& center)
    : CircleOverlay(OvrType(id), diameter, center)
{
}

AlignmentMobilityOverlay::~AlignmentMobilityOverlay() = default;

SV::String AlignmentMobilityOverlay::GetFamilyString() const
{
    return SV::String("alignment mobility");
}

std::shared_ptr<XOverlayData> AlignmentMobilityOverlay::clone(bool) const
{
    return std::make_shared<AlignmentMobilityOverlay>(*this);
}

XOverlayEditor* AlignmentMobilityOverlay::CreateEditor(XOutput& output,
                                                       const std::shared_ptr<XOverlayData>& self)
{
    // The same editor class serves both kinds of circle; the id tells them apart.
    return new AlignmentCircleEditor(uint16_t(m_type), output, self);
}

// ------------------------------------------------------ AlignmentCircleEditor

AlignmentCircleEditor::AlignmentCircleEditor(uint16_t id, XOutput& output,
                                             const std::shared_ptr<XOverlayData>& overlay)
    : CircleOverlayEditor(id, output, overlay), m_reported(DiameterOf(overlay.get()))
{
}

AlignmentCircleEditor::~AlignmentCircleEditor() = default;

// Reads the copy being edited, which holds the drags and key moves made so far.
double AlignmentCircleEditor::CurrentDiameter() const
{
    return DiameterOf(GetWorkingCopy().get());
}

void AlignmentCircleEditor::ReportChanged()
{
    // Stored before the notification, so a SaveData reached from inside it finds no difference and
    // does not report twice.
    m_reported = CurrentDiameter();
    (void)Notify(GetWorkingCopy(), OVREVT_CHANGED, 0);
}

bool AlignmentCircleEditor::LeftUp(XMouse* mouse)
{
    // Read before the base class handles the release, which may finish the drag action. A plain
    // click without movement reports nothing, nor does a release the base class does not handle.
    const DragAction* drag = GetCurrentDragAction();
    const bool moved = drag && drag->HasMoved();
    if (!CircleOverlayEditor::LeftUp(mouse)) return false;
    if (moved) ReportChanged();
    return true;
}

// Replaces the base class's saving altogether and always succeeds. If 40 was reported last and the
// cursor keys made it 42, one more change goes out.
bool AlignmentCircleEditor::SaveData()
{
    // The circle is no overlay of the evaluation: nothing to record, only
    // a change since the last drag (cursor keys) to report.
    if (CurrentDiameter() != m_reported) ReportChanged();
    return true;
}

// ----------------------------------------------------------- the draggers

CircleCtlDragger::CircleCtlDragger(XData& data, SV::NumericField& field)
    : m_data(data), m_field(field)
{
}

CircleCtlDragger::~CircleCtlDragger()
{
    // A dragger that never took the handler must not touch it, or it would replace the panel's
    // link with an empty one.
    if (m_linked) (void)m_field.ChangeModifyHdl(m_previous);
}

void CircleCtlDragger::Show(double diameter)
{
    // Writing the field calls its modify handler, which is this handler's
    // own: it must not resize the circle it reads.
    m_writing = true;
    ShowDiameter(diameter);
    m_writing = false;
}

int32_t CircleCtlDragger::EventHandler(OverlayEvent* event)
{
    if (!event) return 0;
    switch (event->GetType()) {
    // This event marks the start and brings the editor. The handler is taken only once: a second
    // exchange would save the dragger's own link as the previous one, and the panel's would be
    // lost.
    case OVREVT_LABEL_FONT:
        m_editor = dynamic_cast<CircleOverlayEditor*>(event->GetValueAs<XOverlayEditor>());
        if (!m_linked) {
            m_previous = m_field.ChangeModifyHdl(LINK(this, CircleCtlDragger, FieldHandler));
            m_linked = true;
        }
        return 1;
    // During the drag only the field's number follows; the panel's handler is not called yet.
    case OVREVT_OVERLAY:
        if (CanDrag()) Show(DiameterOf(event->GetOverlay().get()));
        return 1;
    // The end of a drag also calls the panel's saved handler, even when CanFinish keeps the field
    // from being written.
    case OVREVT_CHANGED:
        if (CanFinish()) Show(DiameterOf(event->GetOverlay().get()));
        (void)m_previous.Call(static_cast<SV::Edit*>(&m_field));
        return 1;
    // Answered as handled; there is nothing to do.
    case OVREVT_ACCEPT:
        return 1;
    case OVREVT_EDITOR_END:
        // No member may be used after the delete. The destructor gives the field its earlier
        // handler back.
        StandardMouse();
        delete this;
        return 1;
    case OVREVT_EDITOR_CANCEL: {
        // The event may come without a circle editor, in which case the one remembered from the
        // start is used. The field returns to the original diameter without a call to the panel's
        // handler, and the dragger lives on until the end event.
        auto* editor = dynamic_cast<CircleOverlayEditor*>(event->GetValueAs<XOverlayEditor>());
        if (!editor) editor = m_editor;
        if (editor && CanReset()) Show(editor->GetOriginalDiameter());
        return 1;
    }
    default:
        return 0;
    }
}

int32_t CircleCtlDragger::FieldHandler(SV::Edit*)
{
    // Skips changes made by Show, which would otherwise resize the circle from a rounded value. A
    // typed value only resizes the circle here; it is not passed on to the panel's handler.
    if (m_writing || !m_editor) return 1;
    m_editor->SetDiameter(FieldDiameter());
    return 1;
}

// The dot diameter is copied, so a later change of the grid does not reach a running edit.
DiameterCtlDragger::DiameterCtlDragger(XData& data, const GridData& grid, SV::NumericField& percent)
    : CircleCtlDragger(data, percent), m_dotDiameter(grid.GetDotDiameter())
{
}

void DiameterCtlDragger::ShowDiameter(double diameter)
{
    // Below 0.5 the rounded divisor would be 0. CanFinish lets values between 0 and 1 through, so
    // the check is needed here too.
    if (m_dotDiameter < 1) return;
    // Both diameters are rounded to whole pixels first: a circle of 30.4 on dots of 39.6 gives 30
    // / 40 = 75 percent.
    SetFieldNumber(m_field, std::floor(diameter + 0.5) / std::floor(m_dotDiameter + 0.5) * 100.0);
}

double DiameterCtlDragger::FieldDiameter() const
{
    // Uses the unrounded dot diameter, so 75 percent of 39.6 gives 29.7, not exactly the circle
    // that produced the 75.
    return m_dotDiameter * FieldNumber(m_field) / 100.0;
}

// The length is copied as well, so the caller's object need not outlive the call. The dot diameter
// serves only CanReset.
DiameterValueCtlDragger::DiameterValueCtlDragger(XData& data, const GridData& grid,
                                                 SV::NumericField& diameter, const XLength& length)
    : CircleCtlDragger(data, diameter), m_length(length), m_dotDiameter(grid.GetDotDiameter())
{
}

void DiameterValueCtlDragger::ShowDiameter(double diameter)
{
    // The circle may have a fractional diameter; the field gets whole pixels, converted to its
    // unit.
    SetPixelValue(m_field, double(RoundHalfAway(diameter)), m_length);
}

double DiameterValueCtlDragger::FieldDiameter() const
{
    return GetPixelValue(m_field, m_length);
}

MobilityCtlDragger::MobilityCtlDragger(XData& data, SV::NumericField& mobility,
                                       const XLength& length)
    : CircleCtlDragger(data, mobility), m_length(length)
{
}

void MobilityCtlDragger::ShowDiameter(double diameter)
{
    // The diameter counts the middle pixel, the radius does not: 21 gives 10, and FieldDiameter
    // turns 10 back into 21.
    SetPixelValue(m_field, (diameter - 1) * 0.5, m_length);
}

double MobilityCtlDragger::FieldDiameter() const
{
    return 2 * GetPixelValue(m_field, m_length) + 1;
}

// ------------------------------------------------------- the start functions

bool StartDiameterPercentEdit(XData* data, SV::NumericField& percent, uint16_t id)
{
    const PickSetting setting(data);
    const GridData* grid = ArrayGrid(data);
    if (!setting.IsComplete() || !grid) return false;
    StandardMouse();
    // The percentage as a diameter in pixels: 75 with dots of 40 starts a circle of 30.
    const double diameter = FieldNumber(percent) / 100.0 * grid->GetDotDiameter();
    auto circle = std::make_shared<AlignmentDiameterOverlay>(id, diameter, setting.Centre());
    // The dragger keeps references to the data and the field, so both must outlive the edit.
    return StartCircle(setting, circle, new DiameterCtlDragger(*data, *grid, percent));
}

bool StartDiameterValueEdit(XData* data, SV::NumericField& diameter, const XLength& length,
                            uint16_t id)
{
    const PickSetting setting(data);
    const GridData* grid = ArrayGrid(data);
    if (!setting.IsComplete() || !grid) return false;
    StandardMouse();
    const double pixels = GetPixelValue(diameter, setting.view->GetViewResolution());
    // A field at 0 still starts a circle of one pixel, which can be seen and dragged.
    const double start = std::max(1, RoundHalfAway(pixels));
    auto circle = std::make_shared<AlignmentDiameterOverlay>(id, start, setting.Centre());
    return StartCircle(setting, circle,
                       new DiameterValueCtlDragger(*data, *grid, diameter, length));
}

bool StartMobilityEdit(XData* data, SV::NumericField& mobility, uint16_t id)
{
    const PickSetting setting(data);
    if (!setting.IsComplete()) return false;
    StandardMouse();
    const XLength& length = setting.view->GetViewResolution();
    // A radius of 0 gives a diameter of 1, so no lower bound is needed for it.
    const double start = 2 * GetPixelValue(mobility, length) + 1;
    auto circle = std::make_shared<AlignmentMobilityOverlay>(id, start, setting.Centre());
    return StartCircle(setting, circle, new MobilityCtlDragger(*data, mobility, length));
}

bool StartThresholdPick(XData* data, XAppExtension* caller, uint16_t id, const SV::Link& click,
                        const SV::Link& shiftClick)
{
    const PickSetting setting(data);
    auto* table = data ? dynamic_cast<GridDocData*>(data->GetDocData(kResultPart)) : nullptr;
    // Everything is checked before the editor is created, so an early return leaves nothing to
    // free.
    if (!setting.IsComplete() || !table) return false;
    auto* editor = new ArrayDotClickEditor(id, setting.view->GetOutput(), table);
    editor->SetFlags(ArrayDotClickEditor::FLAG_INTEGRATE, true);
    // The pointers are built without a manager of their own, so the caller's is made current while
    // they load and the previous one is put back afterwards. Without a caller nothing was switched
    // and nothing is restored.
    SV::ResMgr* previous = caller ? caller->SetResManager() : nullptr;
    editor->SetPointer(SV::Pointer(SV::ResId(kThresholdUp, SV::RSC_POINTER, nullptr)),
                       SV::String("Enlarge threshold level to clicked spot value"));
    editor->SetShiftPointer(SV::Pointer(SV::ResId(kThresholdDown, SV::RSC_POINTER, nullptr)),
                            SV::String("Reduce threshold level to clicked spot value"));
    if (caller) SV::Resource::SetResManager(previous);
    // There is no dragger here: the panel's two links receive the clicks directly. An editor that
    // does not start is still owned here and must be deleted.
    if (!editor->StartDotClickEditor(setting.window, click, shiftClick)) {
        delete editor;
        return false;
    }
    return true;
}
