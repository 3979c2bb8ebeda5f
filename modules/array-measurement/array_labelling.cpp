/*
 * Lets the user choose how array spots are labelled and applies the choice to the grid as an
 * undoable command. LabelCtl edits a NumerationInfo through popup menus and an in-place prefix
 * line: a click leads to a Choose or Edit method, which rewrites the label code or prefix and
 * reports through Changed. DlgLabel hosts that control beside the choice of hierarchic or global
 * labelling. ChangeLabelingCommand turns the grid's numeration to the orientation seen on screen,
 * runs the dialog, turns the result back and stores it, keeping the old and new states for undo
 * and redo.
 */
#include "modules/array-measurement/array_labelling.h"

#include "array/display/edge_form.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "gui/gdi_util.h"
#include "image/bitmap/output_view.h"
#include "modules/array-measurement/array_module.h"
#include "modules/array-measurement/grid_doc_data.h"
#include "modules/array-measurement/label_edit_ctl.h"
#include "modules/array-measurement/spot_patterns.h"
#include "platform/sv/application.h"
#include "platform/sv/color.h"
#include "platform/sv/events.h"
#include "platform/sv/font.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/polygon.h"
#include "platform/sv/res_mgr.h"

namespace {

using Point = SV::T_POINT<short>;
using Size = SV::T_SIZE<short>;
using Rect = SV::T_RECTANGLE<short>;

// These values serve both as ids in the style menu and as the sign bits written into the label
// code.
constexpr uint16_t STYLES[] = {0x100, 0x200, 0x300, 0x400};

bool IsLabelScheme(short scheme)
{
    // Scheme 0 (no label) and the 15 used here for mixed codes fall outside the range.
    return scheme >= 1 && scheme <= 5;
}

// Only the item given checked among the ids.
void CheckOnly(SV::Menu& menu, uint16_t id)
{
    // The menus are members used again on each click, so the check mark of an earlier choice has
    // to be cleared. Entries with id 0 are passed over.
    for (uint16_t i = 0; i < menu.GetItemCount(); ++i)
        if (const uint16_t item = menu.GetItemId(i)) menu.CheckItem(item, item == id);
}

} // namespace

// ---------------------------------------------------------- the two buttons

LabelCtl::SchemeLabel::SchemeLabel(LabelCtl& owner) : SV::Control(&owner), m_owner(owner) {}

void LabelCtl::SchemeLabel::MouseButtonDown(const SV::MouseEvent&)
{
    // The button only forwards the click; the menu and its rules stay in the owning control.
    if (IsEnabled()) m_owner.SchemeClick();
}

void LabelCtl::SchemeLabel::Paint(const Rect&)
{
    const Size size = GetOutputSizePixel();
    const short w = size.Width(), h = size.Height();
    ChangePen(SV::Pen(SV::Color(SV::COL_WHITE)));
    DrawLine(Point(0, 0), Point(short(w - 1), 0));
    DrawLine(Point(0, 0), Point(0, short(h - 1)));
    ChangePen(SV::Pen(SV::Color(SV::COL_GRAY)));
    DrawLine(Point(short(w - 1), 0), Point(short(w - 1), short(h - 1)));
    DrawLine(Point(0, short(h - 1)), Point(short(w - 1), short(h - 1)));
    // A small arrow pointing down: the scheme menu.
    ChangePen(SV::Pen(SV::Color(IsEnabled() ? SV::COL_BLACK : SV::COL_GRAY)));
    const short cx = short(w / 2), cy = short(h / 2 - 1);
    // Three lines of shrinking width make the arrow: from cx - 2 to cx + 2, from cx - 1 to cx + 1,
    // then the single point cx.
    for (short i = 0; i < 3; ++i)
        DrawLine(Point(short(cx - 2 + i), short(cy + i)), Point(short(cx + 2 - i), short(cy + i)));
}

LabelCtl::OrientationLabel::OrientationLabel(LabelCtl& owner)
    : SV::FixedBitmap(&owner), m_owner(owner)
{
}

void LabelCtl::OrientationLabel::MouseButtonDown(const SV::MouseEvent&)
{
    if (IsEnabled()) m_owner.OrientationClick();
}

void LabelCtl::OrientationLabel::Paint(const Rect& rect)
{
    SV::FixedBitmap::Paint(rect);
}

// ----------------------------------------------------------------- LabelCtl

LabelCtl::LabelCtl(SV::Window* parent, const SV::ResId& resId, bool replicateItems)
    : SV::Control(parent, resId), m_schemeLabel(*this), m_orientationLabel(*this),
      m_replicateItems(replicateItems)
{
    // Falls back to the default resource manager when the id names none. Without either, the menus
    // stay as constructed and no picture is loaded.
    m_resources = resId.GetManager() ? resId.GetManager() : SV::Resource::GetResManager();
    if (m_resources) {
        m_matrixMenu = SV::PopupMenu(SV::ResId(RID_MENU_MATRIX_ORIENTATION, m_resources));
        m_sequentialMenu = SV::PopupMenu(SV::ResId(RID_MENU_SEQUENTIAL_ORIENTATION, m_resources));
        m_styleMenu = SV::PopupMenu(SV::ResId(RID_MENU_LABEL_STYLE, m_resources));
    }
    PlaceChildren();
    m_schemeLabel.Show();
    m_orientationLabel.Show();
    ShowPicture();
}

LabelCtl::~LabelCtl()
{
    // An open prefix line of this control goes first, without its text.
    if (auto* edit = dynamic_cast<LabelEditCtl*>(EditCtl::GetOpenEdit()))
        if (edit->GetParent() == this) {
            (void)EditCtl::EndAnyEdit(false);
            // The line is a child of this control and holds a link to its EditEndHdl, so it must
            // be gone before the control is.
            EditCtl::DeletePending();
        }
}

short LabelCtl::GetSplit() const
{
    const Size size = GetOutputSizePixel();
    // The middle between the text start at 16 and the orientation button on the right. For 160 x
    // 32 pixels: (160 - 16 - 17) / 2 + 16 = 79. Paint, PartClick and EditPrefix share this value,
    // so text, click area and edit line agree.
    return short((size.Width() - size.Height() / 2 - 17) / 2 + 16);
}

void LabelCtl::PlaceChildren()
{
    const Size size = GetOutputSizePixel();
    const short half = short(size.Height() / 2);
    // The lower bound of 1 keeps the button sizes positive in a very flat control. At 160 x 32 the
    // orientation button is 15 pixels square and starts at x = 144.
    const short side = short(std::max(1, half - 1));
    m_schemeLabel.SetPosSizePixel(Point(1, 1), Size(12, short(std::max(1, half - 1))));
    m_orientationLabel.SetPosSizePixel(Point(short(size.Width() - side - 1), 1),
                                       Size(side, side));
}

void LabelCtl::Resize()
{
    PlaceChildren();
    Invalidate();
}

uint16_t LabelCtl::OrientationItem(uint16_t code, bool sequential)
{
    // The orientation sits in bits 4 to 7 of the code: 0x30 gives 3, which is item 4 of the matrix
    // menu and item 5 of the sequential one.
    return uint16_t(((code >> 4) & 0xF) + (sequential ? 2 : 1));
}

uint16_t LabelCtl::OrientationOfItem(uint16_t id, bool sequential)
{
    // Reverses OrientationItem: sequential item 5 gives (5 - 2) << 4 = 0x30. The two offsets must
    // stay in step.
    return uint16_t(((id - (sequential ? 2 : 1)) & 0xF) << 4);
}

uint16_t LabelCtl::PictureOf(const NumerationInfo& numeration)
{
    // The operation is added to a base id, so the bitmaps of each set need consecutive ids in the
    // order of the operations.
    const short op = numeration.GetMappedRotOp();
    // A mixed code is sent to the default case as 15, because its scheme bits do not describe one
    // common scheme.
    switch (numeration.GetLabelCode() == NumerationInfo::MIXED_CODE ? 15
                                                                    : numeration.GetScheme()) {
    case 1:
    case 2:
        return uint16_t(RID_BMP_MATRIX_ORIENTATION + op);
    case 3:
        return uint16_t(RID_BMP_SEQUENTIAL_ORIENTATION + op);
    default:
        return RID_BMP_NO_LABEL;
    }
}

void LabelCtl::ShowPicture()
{
    m_picture = PictureOf(m_numeration);
    // If the bitmap is not available, the button keeps the picture it had, although m_picture
    // already names the new one.
    if (m_resources && m_resources->IsAvailable(SV::RSC_BITMAP, m_picture))
        m_orientationLabel.SetBitmap(SV::Bitmap(SV::ResId(m_picture, m_resources)));
}

// Setting the value from outside does not call the change link; only choices made in the control
// go through Changed.
void LabelCtl::SetNumeration(const NumerationInfo& numeration, bool labelPattern)
{
    m_numeration = numeration;
    m_labelPattern = labelPattern;
    m_undetermined = numeration.GetLabelCode() == NumerationInfo::MIXED_CODE;
    ShowPicture();
    Invalidate();
}

void LabelCtl::Changed()
{
    // After a choice by the user the code is definite, even if it was mixed before.
    m_undetermined = false;
    Invalidate();
    m_change.Call(this);
}

void LabelCtl::Paint(const Rect&)
{
    const Size size = GetOutputSizePixel();
    const short w = size.Width(), h = size.Height();
    const short half = short(h / 2);
    // The sunken frame.
    ChangePen(SV::Pen(SV::Color(SV::COL_GRAY)));
    DrawLine(Point(0, 0), Point(short(w - 1), 0));
    DrawLine(Point(0, 0), Point(0, short(h - 1)));
    ChangePen(SV::Pen(SV::Color(SV::COL_WHITE)));
    DrawLine(Point(short(w - 1), 0), Point(short(w - 1), short(h - 1)));
    DrawLine(Point(0, short(h - 1)), Point(short(w - 1), short(h - 1)));
    // The separators along the middle.
    ChangePen(SV::Pen(SV::Color(SV::COL_GRAY)));
    DrawLine(Point(1, half), Point(short(w - 2), half));
    ChangePen(SV::Pen(SV::Color(SV::COL_WHITE)));
    DrawLine(Point(1, short(half + 1)), Point(short(w - 2), short(half + 1)));

    SV::Font font = GetFont();
    font.ChangeTransparent(true);
    font.ChangeColor(SV::Color(IsEnabled() ? SV::COL_BLACK : SV::COL_GRAY));
    ChangeFont(font);
    const short split = GetSplit();
    const short top = 2, bottom = short(half + 3);
    const short left = 16;
    const NumerationInfo& n = m_numeration;
    // The value 15 stands for a mixed code and brings up the "--" title below.
    const short scheme =
        n.GetLabelCode() == NumerationInfo::MIXED_CODE ? short(15) : n.GetScheme();
    auto lower = [&](short x, const SV::String& text) { DrawText(Point(x, bottom), text); };
    switch (scheme) {
    case 1:
    case 2: {
        // Scheme 1 puts the rows on the left, scheme 2 the columns. The masks follow the sides:
        // 0x0F00 picks the row sign, 0xF000 the column sign.
        const bool rowsLeft = scheme == 1;
        DrawText(Point(left, top), SV::String(rowsLeft ? "Rows" : "Columns"));
        lower(left, n.GetSignString(rowsLeft ? 0x0F00 : 0xF000));
        DrawText(Point(split, top), SV::String(rowsLeft ? "Columns" : "Rows"));
        lower(split, n.GetSignString(rowsLeft ? 0xF000 : 0x0F00));
        break;
    }
    case 3:
    case 4:
    case 5:
    case 15: {
        const char* title = scheme == 3   ? "Sequential"
                            : scheme == 4 ? "Repeat Pattern"
                            : scheme == 5 ? "Label Pattern"
                                          : "--";
        DrawText(Point(left, top), SV::String(title));
        lower(left, n.GetSignString(0));
        break;
    }
    default:
        DrawText(Point(left, top), SV::String("no label"));
        break;
    }
}

void LabelCtl::MouseButtonDown(const SV::MouseEvent& event)
{
    // Only the x position counts, so the title and the sign text below it open the same menu.
    if (IsEnabled()) PartClick(event.GetPosPixel().X());
}

void LabelCtl::SchemeClick()
{
    SV::PopupMenu menu;
    // The other items use their scheme number as id. "No label" needs an id of its own, since 0
    // from Execute means that nothing was chosen.
    menu.InsertItem(SCHEME_NONE, SV::String("no label"), SV::MIB_CHECKABLE);
    menu.InsertItem(1, SV::String("Rows by Columns"), SV::MIB_CHECKABLE);
    menu.InsertItem(2, SV::String("Columns by Rows"), SV::MIB_CHECKABLE);
    menu.InsertItem(3, SV::String("Sequential"), SV::MIB_CHECKABLE);
    menu.InsertItem(4, SV::String("Repeat Pattern"), SV::MIB_CHECKABLE);
    if (m_labelPattern) menu.InsertItem(5, SV::String("Label Pattern"), SV::MIB_CHECKABLE);
    const short scheme = m_numeration.GetScheme();
    // With a mixed code no item is checked, as no single scheme applies.
    if (m_numeration.GetLabelCode() != NumerationInfo::MIXED_CODE)
        menu.CheckItem(scheme == 0 ? uint16_t(SCHEME_NONE) : uint16_t(scheme));
    const uint16_t id =
        menu.Execute(&m_schemeLabel, Point(0, m_schemeLabel.GetOutputSizePixel().Height()));
    if (id) ChooseScheme(id);
}

void LabelCtl::ChooseScheme(uint16_t id)
{
    const bool mixed = m_numeration.GetLabelCode() == NumerationInfo::MIXED_CODE;
    const short scheme = m_numeration.GetScheme();
    const short target = id == SCHEME_NONE ? short(0) : short(id);
    // A choice that changes nothing ends here without a change call. A mixed code skips these
    // tests, so every scheme offered, even "no label", can replace it.
    if (!mixed) {
        if (target == scheme) return;
        if (target == 0 && !IsLabelScheme(scheme)) return;
    }
    if (target != 0 && !IsLabelScheme(target)) return;
    // Repeats the menu's condition, so that a direct call cannot set a scheme the menu does not
    // offer.
    if (target == 5 && !m_labelPattern) return;
    // The orientation survives a change of scheme; a mixed code has no common one and starts at 0.
    const uint16_t orientation = mixed ? 0 : m_numeration.GetOrientation();
    uint16_t code = 0;
    switch (target) {
    case 0:
        // Keeps the orientation bits even without labels, so that a scheme chosen later takes them
        // up again.
        code = orientation;
        break;
    case 1:
    case 2:
        // Starts with column sign 1 and row sign 3: orientation 0x30 with scheme 2 gives 0x1332.
        code = uint16_t(0x1300 | orientation | target);
        break;
    case 3:
        code = uint16_t(0x0100 | orientation | 3);
        break;
    case 4:
        // The repeat pattern takes no orientation. In schemes 4 and 5 the bits 0x100 and 0x200 are
        // the replicate switches toggled in PartClick, not a sign style.
        code = uint16_t(0x0100 | 4);
        break;
    case 5:
        code = uint16_t(0x0200 | orientation | 5);
        break;
    default:
        return;
    }
    m_numeration.SetLabelCode(code);
    // The prefix goes with the old scheme.
    m_numeration.SetPrefix(SV::String());
    ShowPicture();
    Changed();
}

void LabelCtl::OrientationClick()
{
    const short scheme = m_numeration.GetScheme();
    if (m_numeration.GetLabelCode() == NumerationInfo::MIXED_CODE) return;
    // Only the matrix schemes 1 and 2 and the sequential scheme 3 have an orientation to choose.
    if (scheme < 1 || scheme > 3) return;
    const bool sequential = scheme == 3;
    SV::PopupMenu& menu = sequential ? m_sequentialMenu : m_matrixMenu;
    CheckOnly(menu, OrientationItem(m_numeration.GetOrientation(), sequential));
    const uint16_t id = menu.Execute(&m_orientationLabel, Point(0, 0));
    if (id) ChooseOrientation(id);
}

void LabelCtl::ChooseOrientation(uint16_t id)
{
    const short scheme = m_numeration.GetScheme();
    if (scheme < 1 || scheme > 3) return;
    const bool sequential = scheme == 3;
    const uint16_t low = sequential ? 2 : 1;
    // Eight orientations are allowed: items 1 to 8 of the matrix menu, 2 to 9 of the sequential
    // one. Checking first keeps the subtraction in OrientationOfItem from going below 0.
    if (id < low || id > low + 7) return;
    (void)m_numeration.ChangeOrientation(OrientationOfItem(id, sequential));
    ShowPicture();
    Changed();
}

void LabelCtl::PartClick(short x)
{
    if (m_numeration.GetLabelCode() == NumerationInfo::MIXED_CODE) return;
    const short scheme = m_numeration.GetScheme();
    const short split = GetSplit();
    const bool left = x < split;
    // The menu opens at the start of the clicked part, halfway down the control.
    const Point at(left ? short(16) : short(split), short(GetOutputSizePixel().Height() / 2));
    if (scheme == 1 || scheme == 2 || scheme == 3) {
        // The clicked side is the row side when left and LeftIsRows() agree: in scheme 2 a click
        // on the left means the columns. The sequential scheme has one sign for the whole line, so
        // the side does not matter.
        uint16_t current = 0;
        if (scheme == 3)
            current = m_numeration.GetSeqSign();
        else
            current = (left == LeftIsRows()) ? m_numeration.GetRowSign()
                                             : m_numeration.GetColSign();
        CheckOnly(m_styleMenu, current);
        const uint16_t id = m_styleMenu.Execute(this, scheme == 3 ? Point(16, at.Y()) : at);
        if (id == STYLE_SET_PREFIX)
            EditPrefix(scheme == 3 ? true : left);
        else if (id)
            ChooseStyle(scheme == 3 ? true : left, id);
        return;
    }
    if (scheme == 4 || scheme == 5) {
        SV::PopupMenu menu;
        // The replicate switches appear only when the control was constructed for them, as in the
        // labelling dialog.
        if (m_replicateItems) {
            menu.InsertItem(REPLICATE_PREFIX, SV::String("Replicate Number for Label Prefix"),
                            SV::MIB_CHECKABLE);
            menu.InsertItem(REPLICATE_ZERO, SV::String("Zero Extended Replicate Number"),
                            SV::MIB_CHECKABLE);
            menu.CheckItem(REPLICATE_PREFIX, (m_numeration.GetLabelCode() & 0x100) != 0);
            menu.CheckItem(REPLICATE_ZERO, (m_numeration.GetLabelCode() & 0x200) != 0);
            menu.InsertSeparator();
        }
        menu.InsertItem(STYLE_SET_PREFIX, SV::String("Set Prefix"));
        const uint16_t id = menu.Execute(this, at);
        if (id == REPLICATE_PREFIX || id == REPLICATE_ZERO) {
            // Flips just the chosen switch, leaving the scheme and the other switch alone.
            m_numeration.SetLabelCode(uint16_t(m_numeration.GetLabelCode() ^ id));
            Changed();
        } else if (id == STYLE_SET_PREFIX) {
            EditPrefix(true);
        }
    }
}

void LabelCtl::ChooseStyle(bool left, uint16_t style)
{
    bool known = false;
    for (uint16_t s : STYLES)
        known = known || s == style;
    // Ids outside the four styles are dropped, so that no stray bits enter the label code.
    if (!known) return;
    const short scheme = m_numeration.GetScheme();
    const uint16_t code = m_numeration.GetLabelCode();
    uint16_t next = code;
    // The sequential scheme keeps only the low byte (scheme and orientation) and takes the style
    // as it is.
    if (scheme == 3)
        next = uint16_t((code & 0x00FF) | style);
    else if (scheme == 1 || scheme == 2) {
        // Rows hold their sign in bits 8 to 11, columns in bits 12 to 15, hence the shift by 4 for
        // columns. From 0x1332, style 0x200 gives 0x1232 for the rows and 0x2332 for the columns.
        if (left == LeftIsRows())
            next = uint16_t((code & ~0x0F00) | (style & 0x0F00));
        else
            next = uint16_t((code & ~0xF000) | ((style << 4) & 0xF000));
    } else {
        return;
    }
    // Choosing the current style again causes no change call.
    if (next == code) return;
    m_numeration.SetLabelCode(next);
    Changed();
}

void LabelCtl::EditPrefix(bool left)
{
    const short scheme = m_numeration.GetScheme();
    // Schemes other than 1 and 2 have a single prefix, edited across the full width.
    LabelEditCtl::Part part = LabelEditCtl::Part::WHOLE;
    SV::String text = m_numeration.GetPrefix();
    if (scheme == 1 || scheme == 2) {
        const bool rows = left == LeftIsRows();
        part = rows ? LabelEditCtl::Part::ROW : LabelEditCtl::Part::COLUMN;
        text = rows ? m_numeration.GetRowPrefix() : m_numeration.GetColPrefix();
    }
    const Size size = GetOutputSizePixel();
    const short split = GetSplit();
    const short half = short(size.Height() / 2);
    const bool whole = part == LabelEditCtl::Part::WHOLE;
    // The edit line covers the lower half of the clicked part. With width 160 and split 79, the
    // left part runs from 1 to 78, the right from 79 to 158 and the whole from 1 to 158. The size
    // below never falls under 8 pixels, however small the control is.
    const short x0 = (whole || left) ? short(1) : split;
    const short x1 = (whole || !left) ? short(size.Width() - 2) : short(split - 1);
    // Owned by the in-place edit machinery, which deletes it when it ends.
    new LabelEditCtl(this, part, text, Point(x0, short(half + 2)),
                     Size(short(std::max(8, x1 - x0 + 1)), short(std::max(8, size.Height() - half - 3))),
                     LINK(this, LabelCtl, EditEndHdl));
}

int32_t LabelCtl::EditEndHdl(EditCtl* edit)
{
    auto* line = dynamic_cast<LabelEditCtl*>(edit);
    // The handler takes the general edit type, so an edit line of another kind is left alone.
    if (!line) return 0;
    const SV::String text = line->GetEditText();
    switch (line->GetPart()) {
    case LabelEditCtl::Part::ROW:
        m_numeration.SetRowPrefix(text);
        break;
    case LabelEditCtl::Part::COLUMN:
        m_numeration.SetColPrefix(text);
        break;
    case LabelEditCtl::Part::WHOLE:
        m_numeration.SetPrefix(text);
        break;
    }
    // The change is reported even when the text is the same as before.
    Changed();
    return 0;
}

// ------------------------------------------------------------------ DlgLabel

DlgLabel::DlgLabel(SV::Window* parent)
    : SV::ModalDialog(parent, SV::ResId(RID_DLG_LABEL)), m_hierarchic(this, SV::ResId(1)),
      m_global(this, SV::ResId(2)), m_label(this, SV::ResId(1), true), m_ok(this, SV::ResId(1)),
      m_cancel(this, SV::ResId(1))
{
    // The member controls read their parts from the dialog's resource while they are constructed,
    // so it is released only after them.
    FreeResource();
    if (parent) GdiUtil::CenterOnParent(*this);
    m_hierarchic.ChangeClickHdl(LINK(this, DlgLabel, RadioHdl));
    m_global.ChangeClickHdl(LINK(this, DlgLabel, RadioHdl));
    m_cancel.ChangeClickHdl(LINK(this, DlgLabel, CancelHdl));
    // Starts as hierarchic, with the label control disabled; RunDialog sets the grid's real mode
    // afterwards.
    SetGlobal(false);
}

DlgLabel::~DlgLabel() = default;

void DlgLabel::SetGlobal(bool global)
{
    m_global.Check(global);
    m_hierarchic.Check(!global);
    EnableLabel();
}

void DlgLabel::EnableLabel()
{
    const bool on = m_global.IsChecked();
    // The two buttons are windows with an enabled state of their own, which their click handlers
    // test, so each is switched along with the control.
    m_label.Enable(on);
    m_label.GetSchemeLabel().Enable(on);
    m_label.GetOrientationLabel().Enable(on);
    m_label.Invalidate();
}

int32_t DlgLabel::RadioHdl(SV::RadioButton*)
{
    EnableLabel();
    return 1;
}

long DlgLabel::OK()
{
    // An open prefix line ends keeping its text; the dialog stays.
    if (EditCtl::EndAnyEdit(true)) return 0;
    return 1;
}

int32_t DlgLabel::CancelHdl(SV::PushButton*)
{
    (void)EditCtl::EndAnyEdit(false);
    // Cancelling closes the dialog at once, even with a prefix line open, whereas OK first only
    // ends that line.
    EndDialog(SV::RET_CANCEL);
    return 1;
}

std::unique_ptr<DlgLabel> MakeLabelDialog(SV::Window* parent)
{
    // The resources are held while the constructor below reads the dialog from them.
    DefinitionDialogResources resources;
    if (!resources.IsValid()) return nullptr;
    return std::make_unique<DlgLabel>(parent);
}

// ---------------------------------------------------- ChangeLabelingCommand

std::unique_ptr<ChangeLabelingCommand> ChangeLabelingCommand::Make(XData& data)
{
    GridDocData* table = GetGridDocData(&data);
    const XDocData* view = data.GetDocData(data.GetMasterId());
    // Without an evaluation table or a master view the caller gets no command at all.
    if (!table || !view) return nullptr;
    return std::make_unique<ChangeLabelingCommand>(data, *table, view);
}

ChangeLabelingCommand::ChangeLabelingCommand(XData& data, GridDocData& table,
                                             const XDocData* view)
    : XCommand(data), m_table(&table), m_view(view)
{
    EnableUndo(SV::String("Change array labelling"), true, true);
}

short ChangeLabelingCommand::InverseRotOp(short op)
{
    // Operations 2 and 6 undo each other; the other operations are treated as their own inverse.
    if (op == 2) return 6;
    if (op == 6) return 2;
    return op;
}

NumerationInfo ChangeLabelingCommand::ToScreen(NumerationInfo numeration, short edges,
                                               short display)
{
    // The grid's edges are applied first, then the display rotation; FromScreen depends on this
    // order.
    numeration.OpRot(edges);
    numeration.OpRot(display);
    return numeration;
}

NumerationInfo ChangeLabelingCommand::FromScreen(NumerationInfo numeration, short edges,
                                                 short display)
{
    // Undoes ToScreen step by step in reverse order, since turns and mirrorings cannot be swapped
    // freely. With edges 2 and display 6, it applies 2 and then 6.
    numeration.OpRot(InverseRotOp(display));
    numeration.OpRot(InverseRotOp(edges));
    return numeration;
}

short ChangeLabelingCommand::GetEdgeRotOp() const
{
    const short op = ::GetEdgesRotOp(m_table->GetArrayData().GetEdges());
    // A result outside 0 to 7 counts as no rotation.
    return op < 0 || op > 7 ? short(0) : op;
}

short ChangeLabelingCommand::GetDisplayRotOp() const
{
    const auto* view = dynamic_cast<const OutputView*>(m_view);
    // A view that is not an image output has no display rotation, which gives 0.
    const short op = view ? view->GetRotOp() : short(0);
    return op < 0 || op > 7 ? short(0) : op;
}

void ChangeLabelingCommand::TakeFromGrid()
{
    const GridData& grid = m_table->GetArrayData();
    m_old = grid.GetNumerationInfo();
    // The new state starts as a copy of the old one, so an untouched dialog is recognised as no
    // change in ApplyNew.
    m_new = m_old;
    m_oldGlobal = grid.IsGlobalLabeling();
    m_newGlobal = m_oldGlobal;
}

bool ChangeLabelingCommand::RunDialog()
{
    std::unique_ptr<DlgLabel> dialog = MakeLabelDialog(SV::Application::GetAppWindow());
    if (!dialog) return false;
    TakeFromGrid();
    const short edges = GetEdgeRotOp(), display = GetDisplayRotOp();
    // The false keeps "Label Pattern" out of the scheme menu.
    dialog->GetLabelCtl().SetNumeration(ToScreen(m_new, edges, display), false);
    dialog->SetGlobal(m_newGlobal);
    // Leaving without OK writes nothing to the grid, and m_new keeps the state taken from it.
    if (dialog->Execute() != SV::RET_OK) return false;
    m_new = FromScreen(dialog->GetLabelCtl().GetNumeration(), edges, display);
    m_newGlobal = dialog->IsGlobal();
    return true;
}

bool ChangeLabelingCommand::Apply(const NumerationInfo& numeration, bool global)
{
    GridData& grid = m_table->GetArrayData();
    // When the grid refuses the numeration, neither the sorting nor the update of the views runs.
    if (!grid.SetNumerationInfo(numeration, global, false)) return false;
    // The rows follow the new labels when the table is sorted by them.
    m_table->Resort();
    m_table->UpdateChanges(0x40680);
    return true;
}

bool ChangeLabelingCommand::ApplyNew()
{
    // Either difference is enough: switching between hierarchic and global counts as a change even
    // with the same labels.
    if (m_new == m_old && m_newGlobal == m_oldGlobal) return false;
    (void)Apply(m_new, m_newGlobal);
    return true;
}

bool ChangeLabelingCommand::DoAction()
{
    if (!RunDialog()) return false;
    return ApplyNew();
}

bool ChangeLabelingCommand::Undo()
{
    (void)Apply(m_old, m_oldGlobal);
    return true;
}

// Applies the stored choice without opening the dialog again; the labels and the global flag go
// together, as in Undo.
bool ChangeLabelingCommand::Redo()
{
    (void)Apply(m_new, m_newGlobal);
    return true;
}
