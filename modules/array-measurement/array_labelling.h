#pragma once
// Array labelling: how the rows and columns of a matrix are numbered.
//
// - LabelCtl: the compact control in which one numeration is set (scheme,
//   orientation, row and column styles, prefixes); used by the dialog below
//   and by the grid definition sub-panels.
// - DlgLabel ("Array Labeling"): hierarchic or global labels, and the
//   global numeration.
// - ChangeLabelingCommand: applies the dialog's choice to the evaluation's
//   grid as one undo step ("Change array labelling").
//
// The numeration the user sees is turned to the screen: the grid's own
// turn (its edge points) and the image's display turn are applied before
// the dialog and undone after it, so that "left to right" is left to right
// as the image is shown.

#include "array/grid/grid_matrix_info.h"
#include "framework/data/x_command.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/button.h"
#include "platform/sv/control.h"
#include "platform/sv/dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/menu.h"

#include <cstdint>
#include <memory>

class EditCtl;
class GridDocData;
class LabelEditCtl;
class XDocData;

// The resources of the labelling.
enum : uint16_t
{
    RID_DLG_LABEL = 5303,
    RID_MENU_MATRIX_ORIENTATION = 5300,
    RID_MENU_SEQUENTIAL_ORIENTATION = 5301,
    RID_MENU_LABEL_STYLE = 5302,
    // Pictures: the matrix orientations at 5320 + code / 16, the sequential
    // ones at 5330 + code / 16, "no label" 5340.
    RID_BMP_MATRIX_ORIENTATION = 5320,
    RID_BMP_SEQUENTIAL_ORIENTATION = 5330,
    RID_BMP_NO_LABEL = 5340,
};

class LabelCtl : public SV::Control, public SV::LinkHdl
{
public:
    // Menu ids.
    enum : uint16_t
    {
        SCHEME_NONE = 256,
        STYLE_SET_PREFIX = 1,
        REPLICATE_PREFIX = 256,
        REPLICATE_ZERO = 512,
    };

    // The scheme button (top left).
    class SchemeLabel : public SV::Control
    {
    public:
        explicit SchemeLabel(LabelCtl& owner);
        void MouseButtonDown(const SV::MouseEvent& event) override;
        void Paint(const SV::T_RECTANGLE<short>& rect) override;

    private:
        LabelCtl& m_owner;
    };

    // The picture of the orientation (top right).
    class OrientationLabel : public SV::FixedBitmap
    {
    public:
        explicit OrientationLabel(LabelCtl& owner);
        void MouseButtonDown(const SV::MouseEvent& event) override;
        void Paint(const SV::T_RECTANGLE<short>& rect) override;

    private:
        LabelCtl& m_owner;
    };

    // Placed by the parent's Control record of that id (its manager also
    // gives the menus and pictures); replicateItems offers the replicate
    // prefix items for the pattern schemes.
    LabelCtl(SV::Window* parent, const SV::ResId& resId, bool replicateItems);
    ~LabelCtl() override;

    void MouseButtonDown(const SV::MouseEvent& event) override;
    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;

    // The numeration put in (scheme word 15 marks it undetermined); the
    // label-pattern flag offers the scheme "Label Pattern".
    void SetNumeration(const NumerationInfo& numeration, bool labelPattern);
    const NumerationInfo& GetNumeration() const { return m_numeration; }
    bool IsUndetermined() const { return m_undetermined; }
    bool HasLabelPatternItem() const { return m_labelPattern; }
    bool HasReplicateItems() const { return m_replicateItems; }
    // Called with the control after every user change.
    void SetChangeHdl(const SV::Link& link) { m_change = link; }

    // The user's actions, as the clicks run them.
    void SchemeClick();
    void OrientationClick();
    // A click on the control at x (the part left or right of the split).
    void PartClick(short x);
    // The scheme menu's choice (256 "no label", 1 to 5).
    void ChooseScheme(uint16_t id);
    // An item of the orientation menu in force.
    void ChooseOrientation(uint16_t id);
    // The style (0x100 to 0x400) of the left part, the right part or the
    // sequence.
    void ChooseStyle(bool left, uint16_t style);
    // Opens the prefix line over the part (left or right).
    void EditPrefix(bool left);
    int32_t EditEndHdl(EditCtl* edit);

    short GetSplit() const;
    // The menu item of an orientation code (bits 4-7) for the matrix or
    // the sequential menu, and back.
    static uint16_t OrientationItem(uint16_t code, bool sequential);
    static uint16_t OrientationOfItem(uint16_t id, bool sequential);
    // The picture shown for the numeration: its bitmap id.
    static uint16_t PictureOf(const NumerationInfo& numeration);
    uint16_t GetPictureId() const { return m_picture; }
    SchemeLabel& GetSchemeLabel() { return m_schemeLabel; }
    OrientationLabel& GetOrientationLabel() { return m_orientationLabel; }
    SV::PopupMenu& GetMatrixMenu() { return m_matrixMenu; }
    SV::PopupMenu& GetSequentialMenu() { return m_sequentialMenu; }
    SV::PopupMenu& GetStyleMenu() { return m_styleMenu; }

private:
    // Whether the left part is the row part (scheme 1) or the column part.
    bool LeftIsRows() const { return m_numeration.GetScheme() != 2; }
    void ShowPicture();
    void Changed();
    void PlaceChildren();

    SchemeLabel m_schemeLabel;
    OrientationLabel m_orientationLabel;
    SV::PopupMenu m_matrixMenu;
    SV::PopupMenu m_sequentialMenu;
    SV::PopupMenu m_styleMenu;
    SV::Link m_change;
    bool m_labelPattern = false;
    bool m_replicateItems;
    bool m_undetermined = false;
    NumerationInfo m_numeration;
    uint16_t m_picture = RID_BMP_NO_LABEL;
    SV::ResMgr* m_resources = nullptr;
};

class DlgLabel : public SV::ModalDialog, public SV::LinkHdl
{
public:
    // Built with the array definition control's resources current.
    explicit DlgLabel(SV::Window* parent);
    ~DlgLabel() override;

    long OK() override;
    int32_t CancelHdl(SV::PushButton* button);
    int32_t RadioHdl(SV::RadioButton* button);

    // The global radio button checked (hierarchic otherwise); the label
    // control follows.
    void SetGlobal(bool global);
    bool IsGlobal() const { return m_global.IsChecked(); }
    LabelCtl& GetLabelCtl() { return m_label; }
    SV::RadioButton& GetHierarchicButton() { return m_hierarchic; }
    SV::RadioButton& GetGlobalButton() { return m_global; }

private:
    void EnableLabel();

    SV::RadioButton m_hierarchic;
    SV::RadioButton m_global;
    LabelCtl m_label;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
};

// Null without the array definition control.
std::unique_ptr<DlgLabel> MakeLabelDialog(SV::Window* parent);

class ChangeLabelingCommand : public XCommand
{
public:
    // Null unless the evaluation has the array result data and a data
    // part for its image window.
    static std::unique_ptr<ChangeLabelingCommand> Make(XData& data);
    ChangeLabelingCommand(XData& data, GridDocData& table, const XDocData* view);
    ChangeLabelingCommand(const ChangeLabelingCommand&) = default;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new ChangeLabelingCommand(*this); }
    // The dialog, then the change; false (no undo step) when the user
    // cancelled or nothing changed.
    bool DoAction() override;

    // The dialog step: false when cancelled or not built.
    bool RunDialog();
    // The change step after the dialog (or a test that set the values).
    bool ApplyNew();
    // The values the dialog step takes from the grid: both numerations and
    // global flags as the grid holds them now.
    void TakeFromGrid();
    void SetNew(const NumerationInfo& numeration, bool global)
    {
        m_new = numeration;
        m_newGlobal = global;
    }
    const NumerationInfo& GetOld() const { return m_old; }
    const NumerationInfo& GetNew() const { return m_new; }

    // The inverse of a rotation operation: 2 and 6 swap, the others are
    // their own.
    static short InverseRotOp(short op);
    // The grid's numeration as the screen shows it, and back.
    static NumerationInfo ToScreen(NumerationInfo numeration, short edges, short display);
    static NumerationInfo FromScreen(NumerationInfo numeration, short edges, short display);
    // The grid's own turn and the image's display turn now.
    short GetEdgeRotOp() const;
    short GetDisplayRotOp() const;

private:
    bool Apply(const NumerationInfo& numeration, bool global);

    GridDocData* m_table;
    const XDocData* m_view;
    NumerationInfo m_old;
    NumerationInfo m_new;
    bool m_oldGlobal = false;
    bool m_newGlobal = false;
};
