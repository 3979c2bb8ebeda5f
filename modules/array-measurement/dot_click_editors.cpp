/*
 * Each click in the image window goes through ClickHdl, which finds the spot, updates the
 * selection, integrates the spot if asked to and calls the handler stored for a plain or a
 * Shift-click. The handlers of the four families end in a Mark method that runs one command on the
 * evaluation and returns its change bits. ClickHdl merges these with the bits of the selection and
 * passes the sum on once. Which handler and pointer belong to which click is fixed in the
 * constructors through InstallMarking. CreateDotClickEditor has to make the control's resources
 * current before it constructs an editor, because the pointers are loaded there.
 */
#include "modules/array-measurement/dot_click_editors.h"

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_calculator.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "image/bitmap/output_view.h"
#include "image/display/gray_scale_image.h"
#include "modules/array-measurement/array_quality_commands.h"
#include "modules/array-measurement/array_setting_commands.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "platform/sv/pointer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/sound.h"

namespace {

constexpr short kDefinitionControl = 170;
constexpr short kImagePart = 10;
constexpr short kResultPart = 70;

// The clear pointer's id cannot be computed from the set pointer's: 260 pairs with 261, but 262
// with 264.
enum : uint16_t
{
    PTR_BKG_SET = 260,
    PTR_BKG_CLEAR = 261,
    PTR_REF_SET = 262,
    PTR_REF_CLEAR = 264,
    PTR_BAD_SET = 271,
    PTR_BAD_CLEAR = 272,
    PTR_OK_SET = 273,
    PTR_OK_CLEAR = 274,
};

// The id names no resource manager, so the pointer comes from the one that is current at the call;
// CreateDotClickEditor switches it beforehand.
SV::Pointer ModulePointer(uint16_t id)
{
    return SV::Pointer(SV::ResId(id, SV::RSC_POINTER, nullptr));
}

// Assign mode: click sets, Shift-click clears, the clear pointer with Shift.
// Remove mode: click clears, no Shift handler.
template <class E>
void InstallMarking(E& editor, bool assign, uint16_t setPointer, uint16_t clearPointer)
{
    // The links hold the editor's address and are bound to the handlers of the concrete type E,
    // which are not virtual. That is why the constructors call this template with their own *this
    // instead of leaving it to the base class.
    const SV::Link set = SV::Link::Make<&E::SetHdl>(&editor);
    const SV::Link clear = SV::Link::Make<&E::ClearHdl>(&editor);
    if (assign) {
        editor.SetPointer(ModulePointer(setPointer), SV::String());
        editor.SetShiftPointer(ModulePointer(clearPointer), SV::String());
        editor.SetClickHandlers(set, clear);
    } else {
        editor.SetPointer(ModulePointer(clearPointer), SV::String());
        // With the empty second link a Shift-click still selects the spot in ClickHdl, but marks
        // and clears nothing.
        editor.SetClickHandlers(clear, SV::Link());
    }
}

} // namespace

// --------------------------------------------------------- ArrayDotClickEditor

ArrayDotClickEditor::ArrayDotClickEditor(uint16_t id, XOutput& output, GridDocData* table)
    : ClickEditor(id), m_output(output), m_table(table)
{
}

ArrayDotClickEditor::~ArrayDotClickEditor() = default;

void ArrayDotClickEditor::SetErrorCode(short) {}

short ArrayDotClickEditor::GetErrorCode() const
{
    return 0;
}

void ArrayDotClickEditor::SetClickHandlers(const SV::Link& click, const SV::Link& shiftClick)
{
    m_click = click;
    m_shiftClick = shiftClick;
}

// The window's mouse handler is ClickHdl; the marking handlers stay in the editor and are looked
// up at the time of a click.
bool ArrayDotClickEditor::StartDotClickEditor(XDocWin* window)
{
    return Start(window, SV::Link::Make<&ArrayDotClickEditor::ClickHdl>(this));
}

// The handlers are stored before the start so that the first click already finds them; they stay
// stored when the start fails.
bool ArrayDotClickEditor::StartDotClickEditor(XDocWin* window, const SV::Link& click,
                                              const SV::Link& shiftClick)
{
    SetClickHandlers(click, shiftClick);
    return StartDotClickEditor(window);
}

// A null result makes the Mark methods return 0 without building a command.
XData* ArrayDotClickEditor::GetEvaluation() const
{
    return m_table ? m_table->GetXData() : nullptr;
}

int32_t ArrayDotClickEditor::ClickHdl(XMouse* mouse)
{
    if (!mouse || !m_table) return 1;
    const short shown = short(m_output.GetChannel());
    // -1 on either side fits: an editor for channel 1 works in a view showing channel 1 or -1,
    // while channel 0 leads to the beep.
    const bool channelFits = m_channel == -1 || shown == -1 || shown == m_channel;
    // The position and the 5 by 5 tolerance both start as window measures and are converted the
    // same way, so they can be compared with the grid's raw coordinates.
    const GridEntry::Point point = m_output.toRaw(mouse->GetPoint());
    const GridEntry::Size tolerance = m_output.toRaw(SV::T_SIZE<short>(5, 5));
    GridData& grid = m_table->GetArrayData();
    GridDot* dot = channelFits ? grid.GetDotAt(point, tolerance, true) : nullptr;
    if (!dot) {
        SV::Sound::Beep(0);
        return 1;
    }
    // The spots the click selects or unselects, and the clicked one, are
    // all whose look the click changes.
    const GridDocData::SpotSelection before = m_table->TakeSelection();
    // TurnedSpots needs the selection as it was, so TakeSelection has to come before this call. An
    // unchanged selection starts the bits at 0.
    uint32_t changes = grid.SelectAt(3, point, tolerance, 0) ? 0x101u : 0u;
    std::vector<const GridDot*> looks{dot};
    const bool told = m_table->TurnedSpots(before, looks);
    bool integrated = false;
    // The channel count is tested first because channel 0 is asked for its integration state next.
    // Without a usable image the handler still runs and gets the spot without values; the
    // threshold pick of the alignment panel tests for that itself.
    if (HasFlag(FLAG_INTEGRATE) && dot->GetChannels() > 0 && !dot->IsIntegrated(0)) {
        XData* data = GetEvaluation();
        auto* image = data ? dynamic_cast<GrayScaleImage*>(data->GetDocData(kImagePart)) : nullptr;
        if (image)
            if (const auto raw = image->GetImageRawData()) {
                (void)IntegrateDot(*dot, *raw, 0, &grid);
                integrated = true;
            }
    }
    const SV::Link& handler = mouse->IsShift() ? m_shiftClick : m_click;
    // The handler may end the editor (a panel reacting to the new value):
    // nothing of it is used afterwards but the table, which the evaluation
    // owns.
    GridDocData* table = m_table;
    // The bits are merged, not replaced: a changed selection (0x101) and a handler returning 4
    // give 0x105. A handler that returns 0 leaves the selection's bits to be reported.
    if (handler.IsSet()) changes |= uint32_t(handler.Call(dot));
    // New values are rated, whatever the handler marked.
    if (integrated) table->KeepRatingOnce(false);
    // The list is moved away here and must not be read below. This call and KeepRatingOnce prepare
    // the update, so they stand before UpdateChanges.
    if (told) table->ShowSpotsOnce(std::move(looks));
    table->UpdateChanges(changes);
    return 1;
}

// ------------------------------------------------------------- the families

BkgDotClickEditor::BkgDotClickEditor(uint16_t id, XOutput& output, GridDocData* table, bool assign)
    : ArrayDotClickEditor(id, output, table)
{
    InstallMarking(*this, assign, PTR_BKG_SET, PTR_BKG_CLEAR);
}

// A failed command returns 0, so ClickHdl then reports just the change of the selection. The flags
// are read after Do has succeeded.
int32_t BkgDotClickEditor::Mark(GridDot* dot, bool set)
{
    XData* data = GetEvaluation();
    if (!data || !dot) return 0;
    SetBkgDotCommand command(*data, GetTable(), dot, set);
    if (!command.Do()) return 0;
    return int32_t(command.GetChangeFlags());
}

int32_t BkgDotClickEditor::SetHdl(GridDot* dot)
{
    return Mark(dot, true);
}

int32_t BkgDotClickEditor::ClearHdl(GridDot* dot)
{
    return Mark(dot, false);
}

RefDotClickEditor::RefDotClickEditor(uint16_t id, XOutput& output, GridDocData* table, bool assign)
    : ArrayDotClickEditor(id, output, table)
{
    InstallMarking(*this, assign, PTR_REF_SET, PTR_REF_CLEAR);
}

int32_t RefDotClickEditor::Mark(GridDot* dot, bool set)
{
    XData* data = GetEvaluation();
    if (!data || !dot) return 0;
    SetRefDotCommand command(*data, GetTable(), dot, set);
    if (!command.Do()) return 0;
    return int32_t(command.GetChangeFlags());
}

int32_t RefDotClickEditor::SetHdl(GridDot* dot)
{
    return Mark(dot, true);
}

int32_t RefDotClickEditor::ClearHdl(GridDot* dot)
{
    return Mark(dot, false);
}

BadDotClickEditor::BadDotClickEditor(uint16_t id, XOutput& output, GridDocData* table, bool assign)
    : ArrayDotClickEditor(id, output, table)
{
    InstallMarking(*this, assign, PTR_BAD_SET, PTR_BAD_CLEAR);
}

// Takes a code in place of a set flag: 0 clears the mark. The channel goes along, which the
// background and reference commands do not take.
int32_t BadDotClickEditor::Mark(GridDot* dot, short code)
{
    XData* data = GetEvaluation();
    if (!data || !dot) return 0;
    SetBadDotCommand command(*data, GetTable(), dot, GetChannel(), code);
    if (!command.Do()) return 0;
    return int32_t(command.GetChangeFlags());
}

// The code is 1 until SetErrorCode changes it. With a code of 0 this would be the same call as
// ClearHdl.
int32_t BadDotClickEditor::SetHdl(GridDot* dot)
{
    return Mark(dot, m_code);
}

int32_t BadDotClickEditor::ClearHdl(GridDot* dot)
{
    return Mark(dot, 0);
}

OkDotClickEditor::OkDotClickEditor(uint16_t id, XOutput& output, GridDocData* table, bool assign)
    : ArrayDotClickEditor(id, output, table)
{
    InstallMarking(*this, assign, PTR_OK_SET, PTR_OK_CLEAR);
}

// Like the bad mark this one is set per channel, but with a plain flag and no code.
int32_t OkDotClickEditor::Mark(GridDot* dot, bool set)
{
    XData* data = GetEvaluation();
    if (!data || !dot) return 0;
    SetOkDotCommand command(*data, GetTable(), dot, GetChannel(), set);
    if (!command.Do()) return 0;
    return int32_t(command.GetChangeFlags());
}

int32_t OkDotClickEditor::SetHdl(GridDot* dot)
{
    return Mark(dot, true);
}

int32_t OkDotClickEditor::ClearHdl(GridDot* dot)
{
    return Mark(dot, false);
}

// ----------------------------------------------------------------- factory

ArrayDotClickEditor* CreateDotClickEditor(uint16_t id, XData* data)
{
    // Everything that can be missing is looked up before the resource manager is switched, so
    // these early returns have nothing to restore.
    XApp* app = XApp::Get();
    XControl* control = app ? app->XCtlAtXId(kDefinitionControl) : nullptr;
    if (!control || !data) return nullptr;
    XDocWin* window = data->GetDocWindow(data->GetMasterId());
    auto* view = dynamic_cast<OutputView*>(data->GetDocData(data->GetMasterId()));
    auto* table = dynamic_cast<GridDocData*>(data->GetDocData(kResultPart));
    if (!window || !view || !table) return nullptr;
    // The editor keeps this reference, not a copy, so the view has to outlive it.
    XOutput& output = view->GetOutput();

    // From here to the restoring call below there must be no return, or the control's resources
    // would stay current for the rest of the program. An unknown id therefore leaves the switch
    // with a null editor.
    SV::ResMgr* previous = control->SetResManager();
    ArrayDotClickEditor* editor = nullptr;
    switch (id) {
    case DOT_EDITOR_BKG_ASSIGN:
    case DOT_EDITOR_BKG_REMOVE:
        editor = new BkgDotClickEditor(id, output, table, id == DOT_EDITOR_BKG_ASSIGN);
        break;
    case DOT_EDITOR_REF_ASSIGN:
    case DOT_EDITOR_REF_REMOVE:
        editor = new RefDotClickEditor(id, output, table, id == DOT_EDITOR_REF_ASSIGN);
        break;
    case DOT_EDITOR_BAD_ASSIGN:
    case DOT_EDITOR_BAD_REMOVE:
        editor = new BadDotClickEditor(id, output, table, id == DOT_EDITOR_BAD_ASSIGN);
        break;
    case DOT_EDITOR_OK_ASSIGN:
    case DOT_EDITOR_OK_REMOVE:
        editor = new OkDotClickEditor(id, output, table, id == DOT_EDITOR_OK_ASSIGN);
        break;
    default:
        break;
    }
    SV::Resource::SetResManager(previous);
    if (!editor) return nullptr;
    // After a failed start the editor still belongs to this function. After a successful one the
    // returned pointer is borrowed from the window, and the caller must not delete it.
    if (!editor->StartDotClickEditor(window)) {
        delete editor;
        return nullptr;
    }
    return editor;
}
