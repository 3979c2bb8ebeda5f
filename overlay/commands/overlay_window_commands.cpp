/*
 * Carries out the overlay commands of an image window and keeps the records that stand behind its
 * clipboard. Copy and cut fill a record and put its token on the clipboard; paste looks the token
 * up among the live records, clones the overlays, fits them to the view's pixel size and rotation,
 * and hands them to an editor for placing. Import takes the same path from another image's
 * manager. Properties and align collect the selected overlays in m_a and clones of them in m_b,
 * and enable undo before the change is made.
 */
#include "overlay/commands/overlay_window_commands.h"

#include "base/geometry/lin_x_form.h"
#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "gui/x_mouse.h"
#include "gui/x_output.h"
#include "overlay/editors/overlay_editor.h"
#include "overlay/shapes/select_area.h"
#include "platform/sv/clipboard.h"

#include <cstring>
#include <map>
#include <random>

using SV::T_POINT;
using SV::T_RECTANGLE;
using SV::T_SIZE;

namespace {

// The live clipboard records of this program by token. A token is drawn at
// random once per record, so that a clipboard entry written by another
// program (or by an earlier run) names nothing.
std::map<uint64_t, OverlayClipboardData*>& LiveRecords()
{
    // The map is built at first use and before the first record is complete, so a record with
    // static lifetime can register itself here and still finds the map when it is destroyed.
    static std::map<uint64_t, OverlayClipboardData*> records;
    return records;
}

uint64_t NewToken()
{
    static std::mt19937_64 generator{std::random_device{}()};
    uint64_t token = 0;
    // Zero is never given out, and a token in use is drawn again, so a token found in the map
    // names exactly one record.
    do {
        token = generator();
    } while (token == 0 || LiveRecords().count(token) != 0);
    return token;
}

bool IsUnset(const ResUnit& r)
{
    // This is the value a new record starts with: unit 1 and both sizes 0. A single zero size does
    // not count as unset and is caught separately by ScaleOverlaysToResolution.
    return r.GetUnit() == 1 && r.GetWidth() == 0.0 && r.GetHeight() == 0.0;
}

void ShowClipboardError()
{
    ShowXErrorMessage(XERROR(51), nullptr);
}

void FillFromView(OverlayClipboardData& record, OverlayViewAccess* view)
{
    if (!view) return;
    record.SetResolution(view->GetViewResolution());
    record.SetRotOp(view->GetViewRotOp());
    const T_RECTANGLE<int32_t> full = view->GetViewFullDataRect();
    // An empty data rectangle is stored as size 0 by 0 instead of whatever GetSize would give for
    // it.
    record.SetDataSize(full.IsEmpty() ? T_SIZE<int32_t>(0, 0) : full.GetSize());
}

} // namespace

OverlayViewAccess::~OverlayViewAccess() = default;

// ------------------------------------------------------- clipboard record

OverlayClipboardData::OverlayClipboardData() : m_token(NewToken())
{
    // The map holds the bare address of the record, so each constructor must register and the
    // destructor must remove the entry.
    LiveRecords()[m_token] = this;
}

// A copy draws its own token. If it shared the token of the original, the map could hold only one
// of the two, and destroying either would remove the entry for both.
OverlayClipboardData::OverlayClipboardData(const OverlayClipboardData& other)
    : m_resolution(other.m_resolution), m_size(other.m_size), m_rotOp(other.m_rotOp),
      m_overlays(other.m_overlays), m_token(NewToken())
{
    LiveRecords()[m_token] = this;
}

OverlayClipboardData& OverlayClipboardData::operator=(const OverlayClipboardData& other)
{
    m_resolution = other.m_resolution;
    m_size = other.m_size;
    m_rotOp = other.m_rotOp;
    m_overlays = other.m_overlays;
    return *this; // the token stays this record's own
}

OverlayClipboardData::~OverlayClipboardData()
{
    // A token that is still on the clipboard afterwards finds no entry, so a later paste gets null
    // and not a dangling pointer.
    LiveRecords().erase(m_token);
}

bool OverlayClipboardData::PutOnClipboard(uint32_t format) const
{
    return SV::Clipboard::CopyData(&m_token, sizeof m_token, format);
}

OverlayClipboardData* OverlayClipboardData::FromClipboard(uint32_t format)
{
    if (format == 0) return nullptr;
    const std::vector<uint8_t> bytes = SV::Clipboard::PasteData(format);
    // The clipboard can hold data from elsewhere, so the size is checked before the bytes are
    // copied into the token. The pointer returned stays owned by whoever owns the record.
    if (bytes.size() != sizeof(uint64_t)) return nullptr;
    uint64_t token = 0;
    std::memcpy(&token, bytes.data(), sizeof token);
    const auto it = LiveRecords().find(token);
    return it == LiveRecords().end() ? nullptr : it->second;
}

// ------------------------------------------------------- placing

void ScaleOverlaysToResolution(OverlayVector& list, const ResUnit& source, const ResUnit& target)
{
    if (IsUnset(source) || IsUnset(target)) return;
    if (source.GetWidth() <= 0 || source.GetHeight() <= 0 || target.GetWidth() <= 0 ||
        target.GetHeight() <= 0)
        return;
    // The factor is source over target: overlays from pixels of 0.5 placed on pixels of 0.25 are
    // scaled by 2, because they need twice as many pixels for the same physical size. Width and
    // height are treated apart, as pixels need not be square.
    const double sx = source.GetWidth() / target.GetWidth();
    const double sy = source.GetHeight() / target.GetHeight();
    for (const OverlayPtr& o : list)
        if (o) o->ScaleBy(sx, sy, false, false);
}

void RotateOverlaysToView(OverlayVector& list, short a, short b, const T_SIZE<int32_t>& size)
{
    // Operations 2 and 6 undo each other, while the others are their own inverse, so c is the
    // inverse of b. The next line combines it with a, where an odd a, a mirrored one, reverses the
    // sense of c. For a = 0 and b = 2, c is 6 and op is 6. For a = 3 and b = 2, c is again 6, but
    // op is (3 + 2) % 8 = 5. Equal rotations give op 0.
    const short c = b == 2 ? 6 : (b == 6 ? 2 : b);
    const short op = short((a + ((a & 1) ? 8 - c : c)) % 8);
    const LinXForm x(op, DSize(size.Width(), size.Height()));
    for (const OverlayPtr& o : list)
        if (o) o->Transform(x);
}

// ------------------------------------------------------- copy and cut

CopyOverlaysCommand::CopyOverlaysCommand(XData& data, OverlayViewAccess* view,
                                         const EventLink& link, OverlayClipboardData& record,
                                         unsigned long format)
    : OvrEditCommand(data, link), m_view(view), m_format(uint32_t(format)), m_record(&record)
{
}

CopyOverlaysCommand::~CopyOverlaysCommand() = default;

bool CopyOverlaysCommand::DoAction()
{
    // Both conditions are tested before anything is cleared, so a copy with nothing selected
    // leaves the clipboard and the record as they were.
    if (!Notify(OverlayPtr(), OVREVT_COUNT_SELECTED, 0) || m_format == 0) return false;
    SV::Clipboard::Clear();
    m_record->Clear();
    FillFromView(*m_record, m_view);
    // The record receives clones, so later edits of the originals do not reach what was copied.
    NotifyList(m_record->GetOverlays(), OVREVT_GET_CLONES, 0);
    // A failed write is shown to the user, but the command still counts as done.
    if (!m_record->PutOnClipboard(m_format)) ShowClipboardError();
    return true;
}

CutOverlaysCommand::CutOverlaysCommand(XData& data, OverlayViewAccess* view, const EventLink& link,
                                       OverlayClipboardData& record, unsigned long format)
    : DeleteOvrlistCommand(data, link, 0), m_view(view), m_format(uint32_t(format)),
      m_record(&record)
{
}

CutOverlaysCommand::~CutOverlaysCommand() = default;

bool CutOverlaysCommand::SetClipboardData()
{
    if (m_format == 0) return false;
    SV::Clipboard::Clear();
    m_record->Clear();
    FillFromView(*m_record, m_view);
    // No clones are needed here, since paste clones the record's overlays before it changes them.
    m_record->GetOverlays() = m_b; // the deleted overlays themselves
    if (!m_record->PutOnClipboard(m_format)) ShowClipboardError();
    return true;
}

bool CutOverlaysCommand::DoAction()
{
    // The deletion must come first, because it supplies the list m_b that SetClipboardData stores.
    // If it fails, the clipboard keeps its content.
    if (!DeleteOvrlistCommand::DoAction()) return false;
    // The result is ignored on purpose of the return value below: the overlays are deleted by now,
    // whether or not the clipboard took them.
    SetClipboardData();
    return true;
}

// ------------------------------------------------------- select

SelectOverlaysCommand::SelectOverlaysCommand(XData& data, ImgOverlayManager& manager)
    : XCommand(data), m_manager(&manager)
{
}

SelectOverlaysCommand::~SelectOverlaysCommand() = default;

bool SelectOverlaysCommand::SelectWith(OverlayEventType kind)
{
    OverlayEvent event(kind, 0);
    // The window is redrawn only when the manager answers with something other than 0. The command
    // itself succeeds either way.
    if (m_manager->CallSelect(&event) != 0) GetData().InvalidateWindow(GetData().GetMasterId());
    return true;
}

bool SelectOverlaysCommand::DoAction()
{
    return SelectWith(OVREVT_SELECT_ALL);
}

bool UnselectOverlaysCommand::DoAction()
{
    return SelectWith(OVREVT_UNSELECT_ALL);
}

// ------------------------------------------------------- editors

OverlayEditorCommand::OverlayEditorCommand(XData& data, OverlayViewAccess* view,
                                           ImgOverlayManager& manager)
    : XCommand(data), m_view(view), m_manager(&manager)
{
}

OverlayEditorCommand::~OverlayEditorCommand() = default;

XOverlayEditor* OverlayEditorCommand::StartEditor(const OverlayVector& list, OvrEditMode mode)
{
    XDocWin* window = GetData().GetDocWindow(GetData().GetMasterId());
    // An empty list ends here, so callers may pass their list on without testing it.
    if (!window || !m_view || list.empty()) return nullptr;
    XOutput& output = m_view->GetViewOutput();
    XOverlayEditor* editor = nullptr;
    EventLink link;
    if (list.size() == 1) {
        const OverlayPtr& overlay = list.front();
        if (!overlay) return nullptr;
        editor = overlay->CreateEditor(output, overlay);
        // A single overlay is edited through a link made for that overlay, several through the
        // manager's general link. Without a set link the editor is given up.
        link = m_manager->GetEventHandler(overlay.get());
        if (!editor || !link.IsSet()) {
            delete editor;
            return nullptr;
        }
    } else {
        editor = new XMultiEditor(output, list);
        link = m_manager->GetEventHandler();
    }
    // Until Start succeeds the editor belongs to this function, which must delete it on failure.
    // Only a started editor is linked to the window's drag handling.
    if (!editor->Start(link, mode)) {
        delete editor;
        return nullptr;
    }
    editor->LinkDragHandler(window);
    window->InvalidateDocWin();
    return editor;
}

EditOverlaysCommand::EditOverlaysCommand(XData& data, OverlayViewAccess* view,
                                         ImgOverlayManager& manager, OverlayEventType kind,
                                         long value, OvrEditMode mode, XMouse* mouse)
    : OverlayEditorCommand(data, view, manager), m_kind(kind), m_value(value), m_mode(mode),
      m_mouse(mouse)
{
}

EditOverlaysCommand::~EditOverlaysCommand() = default;

bool EditOverlaysCommand::DoAction()
{
    // This has to precede the query below, so that the overlay under the mouse is already part of
    // the selection when the list is collected.
    if (m_mouse && m_view) {
        // Select the overlay under the mouse unless it is selected already.
        const T_POINT<int32_t> raw = m_view->GetViewOutput().toRaw(m_mouse->GetPoint());
        OverlayEvent select(std::make_shared<SelectArea>(raw, 0x3000), OVREVT_SELECT_AT_POINT, 0);
        m_manager->CallSelect(&select);
    }
    OverlayVector list;
    // The event kind decides what is edited: OVREVT_GET_SELECTED lists the selected overlays
    // themselves, OVREVT_GET_CLONES lists copies of them. The meaning of m_value depends on that
    // kind.
    OverlayEvent event(&list, m_kind, intptr_t(m_value));
    m_manager->CallAll(&event, false);
    if (list.empty()) return false;
    XOverlayEditor* editor = StartEditor(list, m_mode);
    if (!editor) return false;
    // The press that caused the command is handed on to the new editor, so the user can go on with
    // the same press and need not click again.
    if (m_mouse && m_mouse->GetEvent()) {
        const SV::MouseEvent current = *m_mouse->GetEvent();
        m_mouse->ChangeEvent(current);
        editor->StartDown(m_mouse);
    }
    return true;
}

PasteOverlaysCommand::PasteOverlaysCommand(XData& data, OverlayViewAccess* view,
                                           ImgOverlayManager& manager, unsigned long format)
    : OverlayEditorCommand(data, view, manager), m_format(uint32_t(format))
{
}

PasteOverlaysCommand::~PasteOverlaysCommand() = default;

bool PasteOverlaysCommand::DoAction()
{
    if (!m_view) return false;
    CountRecord counts;
    OverlayEvent ask(OVREVT_ADD_COUNTS, reinterpret_cast<intptr_t>(&counts));
    m_manager->CallAll(&ask, false);
    // A single overlay that withdraws the permission stops the paste before the clipboard is read.
    if (!counts.permission) return false;
    const OverlayClipboardData* record = OverlayClipboardData::FromClipboard(m_format);
    if (!record) return false;
    OverlayVector list;
    // Clones keep the record unchanged, so the same content can be pasted repeatedly and into
    // views with different pixel sizes.
    for (const OverlayPtr& o : record->GetOverlays())
        if (o) list.push_back(o->clone(false));
    if (list.empty()) return false;
    OverlayEvent pasting(&list, OVREVT_PASTING, 0);
    m_manager->CallAll(&pasting, false);
    ScaleOverlaysToResolution(list, record->GetResolution(), m_view->GetViewResolution());
    const T_RECTANGLE<int32_t> full = m_view->GetViewFullDataRect();
    // The size passed is that of the target's data, so the turn comes after the scaling, when the
    // overlays are measured in the target's pixels too.
    RotateOverlaysToView(list, record->GetRotOp(), m_view->GetViewRotOp(),
                         full.IsEmpty() ? T_SIZE<int32_t>(0, 0) : full.GetSize());
    if (XApp* app = XApp::Get()) app->ChangeMouse(1901);
    // The overlays are handed to the editor and not added to the image here. The command reports
    // success even if no editor could be started.
    StartEditor(list, OVREDIT_CREATE);
    return true;
}

ImportOverlaysCommand::ImportOverlaysCommand(XData& data, OverlayViewAccess* view,
                                             ImgOverlayManager& target,
                                             const ImgOverlayManager& source,
                                             const ResUnit& sourceResolution, short sourceRotation)
    : OverlayEditorCommand(data, view, target), m_source(const_cast<ImgOverlayManager*>(&source)),
      m_sourceResolution(sourceResolution), m_sourceRotation(sourceRotation)
{
}

ImportOverlaysCommand::~ImportOverlaysCommand() = default;

bool ImportOverlaysCommand::DoAction()
{
    if (!m_view) return false;
    ImportRecord record;
    record.output = &m_view->GetViewOutput();
    // With an unset source pixel size both steps are skipped by default. The overlays of the
    // source see the record through the event and may change either flag, so the flags are read
    // only after CallAll.
    record.skipScaling = record.skipRotation = IsUnset(m_sourceResolution);
    OverlayVector list;
    OverlayEvent event(&list, OVREVT_GET_ALL, reinterpret_cast<intptr_t>(&record));
    m_source->CallAll(&event, true);
    // Clearing skipScaling for an unset pixel size has no effect, because
    // ScaleOverlaysToResolution tests for that again.
    if (!record.skipScaling)
        ScaleOverlaysToResolution(list, m_sourceResolution, m_view->GetViewResolution());
    if (!record.skipRotation) {
        const T_RECTANGLE<int32_t> full = m_view->GetViewFullDataRect();
        RotateOverlaysToView(list, m_sourceRotation, m_view->GetViewRotOp(),
                             full.IsEmpty() ? T_SIZE<int32_t>(0, 0) : full.GetSize());
    }
    // An empty list starts nothing, yet the command still reports success.
    StartEditor(list, OVREDIT_CREATE);
    return true;
}

// ------------------------------------------------------- properties

OverlaysPropertiesCommand::OverlaysPropertiesCommand(XData& data, ImgOverlayManager& manager,
                                                     XOutput& output)
    : ChangeOvrlistCommand(data, EventLink()), m_manager(&manager), m_output(&output)
{
}

OverlaysPropertiesCommand::~OverlaysPropertiesCommand() = default;

bool OverlaysPropertiesCommand::DoAction()
{
    OverlayEvent common(OVREVT_COMMON_TYPE, 0);
    m_manager->CallFirst(&common, false);
    // One overlay speaks for the whole selection, and the events below go to it alone. When no
    // overlay is returned there is nothing to restyle.
    const OverlayPtr representative = common.GetOverlay();
    if (!representative) return false;
    OverlayEvent clones(&m_b, OVREVT_GET_CLONES, 0);
    m_manager->Call(representative.get(), &clones, false);
    OverlayEvent selected(&m_a, OVREVT_GET_SELECTED, 0);
    m_manager->Call(representative.get(), &selected, false);
    if (m_b.empty()) return false;
    // The constructor passed an empty link to the base class, so the real one is set here, before
    // undo is enabled and the properties are changed.
    static_cast<EventLink&>(*this) = m_manager->GetEventHandler();
    EnableUndo(SV::String("Properties of ") + representative->GetFamilyString(), true, true);
    OverlayEvent properties(&m_a, OVREVT_PROPERTIES, reinterpret_cast<intptr_t>(m_output));
    properties.SetOverlay(representative);
    // An answer of 0 means that nothing needs drawing anew.
    if (m_manager->Call(representative.get(), &properties, false) != 0)
        m_output->InvalidateForeground();
    return true;
}

// ------------------------------------------------------- align

AlignOverlaysCommand::AlignOverlaysCommand(XData& data, const EventLink& link, XOutput& output,
                                           short mode)
    : ChangeOvrlistCommand(data, link), m_output(&output), m_mode(mode)
{
}

AlignOverlaysCommand::~AlignOverlaysCommand() = default;

// Each row belongs to one rotation operation and each column to a screen edge. Under operation 1
// left stays 1 and top (2) becomes 4, the raw bottom; under operation 2 left becomes 4. Masking
// with 7 keeps the row in range, and modes outside 1 to 4 are returned before the table is read,
// so column 0 is never used.
short AlignOverlaysCommand::RawAlignMode(short mode, short rotOp)
{
    static const short table[8][5] = {
        {0, 1, 2, 3, 4}, {0, 1, 4, 3, 2}, {0, 4, 1, 2, 3}, {0, 4, 3, 2, 1},
        {0, 3, 4, 1, 2}, {0, 3, 2, 1, 4}, {0, 2, 3, 4, 1}, {0, 2, 1, 4, 3},
    };
    if (mode < 1 || mode > 4) return mode;
    return table[rotOp & 7][mode];
}

// The edge is read in raw coordinates, so m_mode must have gone through RawAlignMode before. Every
// mode other than 1 to 3 is taken as bottom.
int32_t AlignOverlaysCommand::EdgeOf(const T_RECTANGLE<int32_t>& r) const
{
    switch (m_mode) {
    case 1:
        return r.Left();
    case 2:
        return r.Top();
    case 3:
        return r.Right();
    default:
        return r.Bottom();
    }
}

bool AlignOverlaysCommand::TrailChanges(const T_RECTANGLE<int32_t>& target)
{
    m_trail = AuditTrailInfo(OVRTRAIL_ALIGN);
    // Outside GLP data nothing is asked, and false lets the change go ahead.
    if (!GetData().IsGlp()) return false;
    for (const OverlayPtr& o : m_a) {
        // Overlays that already lie on the target edge will not move and are therefore left out of
        // the trail.
        if (!o || EdgeOf(o->GetBounds(false)) == EdgeOf(target)) continue;
        m_trail.AddChange(o->GetFamily(),
                          o->GetFamilyString() + SV::String(" '") + o->GetDescription() +
                              SV::String("' changed"),
                          true);
    }
    return GetData().TrailChanges(m_trail, nullptr);
}

bool AlignOverlaysCommand::DoAction()
{
    if (!NotifyList(m_a, OVREVT_GET_SELECTED, 0) && m_a.empty()) return false;
    if (m_a.empty()) return false;
    NotifyList(m_b, OVREVT_GET_CLONES, 0);
    // The target starts as an empty rectangle and grows to enclose all selected overlays, so the
    // outermost overlay on the chosen side sets the edge.
    T_RECTANGLE<int32_t> target(0, 0, T_RECTANGLE<int32_t>::EMPTY, T_RECTANGLE<int32_t>::EMPTY);
    for (const OverlayPtr& o : m_a)
        if (o) target.Union(o->GetBounds(false));
    // From here on m_mode, and with it GetMode, holds the raw edge and no longer the screen edge.
    // TrailChanges and the switch below both depend on this.
    m_mode = RawAlignMode(m_mode, m_output->GetRotOp());
    // The audit trail is asked before any clone is moved, so a refusal leaves nothing to take
    // back.
    if (TrailChanges(target)) return false;
    int moved = 0;
    // Overlay and clone are paired by index, which requires both lists to be in the same order.
    // The shorter list ends the loop.
    for (size_t i = 0; i < m_a.size() && i < m_b.size(); ++i) {
        if (!m_a[i] || !m_b[i]) continue;
        const T_RECTANGLE<int32_t> r = m_a[i]->GetBounds(false);
        T_POINT<int32_t> offset(0, 0);
        // The offset is target edge minus own edge: with the target's left at 10 and an overlay's
        // left at 25 it is -15, and the other axis stays 0.
        switch (m_mode) {
        case 1:
            offset = T_POINT<int32_t>(target.Left() - r.Left(), 0);
            break;
        case 2:
            offset = T_POINT<int32_t>(0, target.Top() - r.Top());
            break;
        case 3:
            offset = T_POINT<int32_t>(target.Right() - r.Right(), 0);
            break;
        case 4:
            offset = T_POINT<int32_t>(0, target.Bottom() - r.Bottom());
            break;
        default:
            break;
        }
        if (offset.X() == 0 && offset.Y() == 0) continue;
        // Only the clone moves here; the original in m_a keeps its place.
        m_b[i]->MoveBy(offset);
        ++moved;
    }
    // A single overlay is its own target and never moves, so aligning it ends here without leaving
    // an undo step.
    if (moved == 0) return false;
    EnableUndo(SV::String("Align image overlays"), true, true);
    ChangeOverlays(true);
    return true;
}
