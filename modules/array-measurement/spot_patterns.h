#pragma once
// Spotting and field patterns: the named matrices the user keeps in the
// module's tables ("arr-spot.tbl" for spot matrices, "arr-field.tbl" for
// field and block matrices), picked for the grid level being defined.
//
// - SelectSpottingPatternCommand, SelectFieldPatternCommand: run the
//   selection dialog over the evaluation's grid editor; true after OK.
// - DlgSelectSpottingPattern, DlgSelectFieldPattern: the list with "Add",
//   "Modify", "Remove"; OK writes the list back and hands the shown pattern
//   to the editor.
// - DlgEditSpottingPattern, DlgEditFieldPattern: a pattern drawn cell by
//   cell (empty, guide, replicate, control, background, reference).
//
// The dialogs are built with the array definition control's resources
// (its extension id 170); without that control none is built.
//
// Decisions kept in this file:
// - A table that exists but cannot be read is shown with the reader's
//   error and its path; the dialog then works on an empty list but OK
//   never writes that list over the table (the user's patterns would be
//   lost): it says so with the path and leaves the table alone. A missing
//   table is no error: the list starts empty and OK creates the table. A
//   failed write is shown with the path.
// - The replicate index field counts v from 1; with a replicate count c
//   above 1 it shows v / c + 1 with the letter of v % c, while the cell
//   receives the number v / c itself (as stored patterns hold it).
// - The editor receives the pattern through the table's list entry: the
//   dialogs never hand the editor an object the list owns.

#include "array/grid/field_matrix_info.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/persist/xerror.h"
#include "framework/data/x_command.h"
#include "modules/array-measurement/pattern_view.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/tool_box.h"

#include <cstdint>
#include <memory>

class GridEntryEditor;
class XData;

// The dialog resources.
enum : uint16_t
{
    RID_DLG_SELECT_PATTERN = 5300,
    RID_DLG_SPOTTING_PATTERN = 5301,
    RID_DLG_FIELD_PATTERN = 5302,
};

// What differs between the two kinds of pattern: types, table, editors,
// texts and the compare masks.
struct SpottingPatternKind
{
    using Info = SpottingMatrixInfo;
    using List = SpottingMatrixInfoList;
    using Entry = List::Entry;
    static constexpr uint16_t EDIT_RESOURCE = RID_DLG_SPOTTING_PATTERN;
    // Rows, columns and patterns compared; labelling, shape and radii not.
    static constexpr uint32_t COMPARE_IGNORE = 0x714;
    static constexpr uint32_t APPLY_MASK = 0x754;
    static constexpr const char* SELECT_CAPTION = "Select Spotting Pattern";
    static constexpr const char* ADD_CAPTION = "Add Spotting Pattern";
    static constexpr const char* MODIFY_CAPTION = "Modify Spotting Pattern: ";
    static constexpr const char* REMOVE_QUERY =
        "This operation cannot be undone.\nDo you want remove spotting pattern '";
    static constexpr const char* NAME_REQUIRED = "A name is required for the spotting pattern.";
    static constexpr const char* NAME_TAKEN = "Spotting pattern with name '";
    static constexpr const char* OVERWRITE = "Overwrite the existing spotting pattern?";
    static XERROR Read(List& list);
    static XERROR Write(List& list);
    static const SV::String& Path();
    static Entry ByName(const List& list, const SV::String& name)
    {
        return list.SpottingByName(name);
    }
    static bool IsEqual(const Info& a, const Info& b) { return a.IsEqualTo(b, COMPARE_IGNORE); }
    // The spotting editor (4502).
    static bool TakesEditor(uint16_t id) { return id == 4502; }
    // Radii -1 and the mask: the editor keeps the grid's own spot size.
    static void PrepareApply(Info& info);
};

struct FieldPatternKind
{
    using Info = FieldMatrixInfo;
    using List = FieldMatrixInfoList;
    using Entry = List::Entry;
    static constexpr uint16_t EDIT_RESOURCE = RID_DLG_FIELD_PATTERN;
    static constexpr uint32_t COMPARE_IGNORE = 0x314;
    static constexpr uint32_t APPLY_MASK = 0x354;
    static constexpr const char* SELECT_CAPTION = "Select Field Pattern";
    static constexpr const char* ADD_CAPTION = "Add Field Pattern";
    static constexpr const char* MODIFY_CAPTION = "Modify Field Pattern: ";
    static constexpr const char* REMOVE_QUERY =
        "This operation cannot be undone.\nDo you want remove field pattern '";
    static constexpr const char* NAME_REQUIRED = "A name is required for the field pattern.";
    static constexpr const char* NAME_TAKEN = "Field pattern with name '";
    static constexpr const char* OVERWRITE = "Overwrite the existing field pattern?";
    static XERROR Read(List& list);
    static XERROR Write(List& list);
    static const SV::String& Path();
    static Entry ByName(const List& list, const SV::String& name)
    {
        return list.FieldInfoByName(name);
    }
    static bool IsEqual(const Info& a, const Info& b) { return a.IsEqualTo(b, COMPARE_IGNORE); }
    // The frame (4500) and the lattice editor (4501).
    static bool TakesEditor(uint16_t id) { return id == 4500 || id == 4501; }
    static void PrepareApply(Info& info);
};

// Makes the array definition control's resources current while it lives;
// IsValid is false (build nothing) without that control.
class DefinitionDialogResources
{
public:
    DefinitionDialogResources();
    ~DefinitionDialogResources();
    DefinitionDialogResources(const DefinitionDialogResources&) = delete;
    DefinitionDialogResources& operator=(const DefinitionDialogResources&) = delete;
    bool IsValid() const { return m_valid; }

private:
    SV::ResMgr* m_previous = nullptr;
    bool m_valid = false;
};

// ------------------------------------------------------------- edit dialog

class DlgEditPattern : public SV::ModalDialog, public SV::LinkHdl
{
public:
    // The control ids of the pattern resources.
    enum : uint16_t
    {
        FIELD_INDEX = 1,
        FIELD_REPEATED = 2,
        FIELD_INCREASE = 3,
        FIELD_CONTROL = 4,
    };

    // The replicate index: v from 1, shown with the replicate count c as
    // " v " (c < 2) or " (v / c + 1)(letter v % c) ".
    class RepetitionCtl : public SV::NumericField
    {
    public:
        RepetitionCtl(SV::Window* parent, const SV::ResId& resId);
        void Up() override;
        void Down() override;
        void LoseFocus() override;

        void SetStep(short step) { m_step = step < 1 ? short(1) : step; }
        short GetStep() const { return m_step; }
        void SetReplicateCount(short count) { m_count = count < 1 ? short(1) : count; }
        short GetReplicateCount() const { return m_count; }
        // v set and shown, no handler.
        void SetIndex(int32_t v);
        int32_t GetIndex() const { return m_index; }
        // One step up or down, clamped to the range; when v changes the
        // text follows and the modify handler runs.
        void Step(int32_t delta);
        // The cell entry of v: {0x400, v / c, v % c} for c > 1, else
        // {0, v / c, -1}.
        PatternEntry GetEntry() const;
        SV::String GetIndexText() const;
        void RefreshText();

    private:
        int32_t m_index = 1;
        short m_step = 1;
        short m_count = 1;
    };

    ~DlgEditPattern() override;

    // OK and Cancel of the running mode (see the source).
    long OK() override;
    int32_t CancelHdl(SV::PushButton* button);
    int32_t ToolHdl(SV::ToolBox* box);
    int32_t CellHdl(PatternView::CellClick* click);
    int32_t CountHdl(SV::Edit* field);

    // The mode of the tool item (creates the pattern when missing).
    void ChooseMode(short mode);
    // Acts as the current mode on a cell; left is the main button.
    void ApplyToCell(short row, short col, bool left);

    PatternView& GetView() { return m_view; }
    SV::ToolBox& GetTools() { return m_tools; }
    RepetitionCtl& GetIndexField() { return m_index; }
    SV::NumericField& GetRepeatedField() { return m_repeated; }
    SV::NumericField& GetIncreaseField() { return m_increase; }
    SV::NumericField& GetControlField() { return m_control; }
    SV::Edit& GetNameField() { return m_name; }
    virtual GridMatrixInfo& GetInfo() = 0;

protected:
    DlgEditPattern(SV::Window* parent, uint16_t resource);
    // Every set-up: the pattern created, the fields at 1, the view laid out.
    void Reset();
    // "add" (true) or "modify" of the list's current entry; false stays.
    virtual bool AcceptAdd() = 0;
    virtual bool AcceptModify() = 0;

    PatternView m_view;
    SV::ToolBox m_tools;
    // "Name", "repeated", "index", "increase", "control".
    SV::FixedText m_captions[5];
    RepetitionCtl m_index;
    SV::NumericField m_repeated;
    SV::NumericField m_increase;
    SV::NumericField m_control;
    SV::Edit m_name;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
    bool m_add = true;
};

// The list a selection dialog edits and the entry it shows.
template <class Kind> struct PatternListState
{
    typename Kind::List list;
    typename Kind::Entry current;
};

template <class Kind> class DlgEditPatternOf : public DlgEditPattern
{
public:
    using Info = typename Kind::Info;
    using State = PatternListState<Kind>;

    // "add": a copy of the template, added to the list on OK (null list:
    // OK only closes).
    void SetupAdd(State* state, const Info& info);
    // "modify": a copy of the entry's description, copied into the list's
    // current entry on OK.
    void SetupModify(State* state, const Info& info);
    GridMatrixInfo& GetInfo() override { return m_info; }
    const Info& GetPattern() const { return m_info; }

protected:
    explicit DlgEditPatternOf(SV::Window* parent)
        : DlgEditPattern(parent, Kind::EDIT_RESOURCE), m_info(1, 1)
    {
        m_view.SetMatrixInfo(&m_info);
    }
    bool AcceptAdd() override;
    bool AcceptModify() override;

    Info m_info;
    State* m_state = nullptr;
};

class DlgEditSpottingPattern final : public DlgEditPatternOf<SpottingPatternKind>
{
public:
    explicit DlgEditSpottingPattern(SV::Window* parent);
    ~DlgEditSpottingPattern() override;
};

class DlgEditFieldPattern final : public DlgEditPatternOf<FieldPatternKind>
{
public:
    explicit DlgEditFieldPattern(SV::Window* parent);
    ~DlgEditFieldPattern() override;
};

// --------------------------------------------------------- selection dialog

template <class Kind> class DlgSelectPattern : public SV::ModalDialog, public SV::LinkHdl
{
public:
    using Info = typename Kind::Info;
    using Entry = typename Kind::Entry;
    using State = PatternListState<Kind>;

    ~DlgSelectPattern() override;

    // Reads the table, takes the editor's matrix when it is of this kind,
    // fills the list box and shows the current entry. The path is the one
    // quoted in messages.
    void Setup(const SV::String& path, GridEntryEditor* editor);
    // After OK: the list written back (unless it failed to read), the shown
    // pattern handed to the editor. False when the write failed or was
    // refused.
    bool Finish(const SV::String& path, GridEntryEditor* editor);

    int32_t AddHdl(SV::PushButton* button);
    int32_t ModifyHdl(SV::PushButton* button);
    int32_t RemoveHdl(SV::PushButton* button);
    int32_t ListHdl(SV::ListBox* box);

    const typename Kind::List& GetList() const { return m_state.list; }
    const Info& GetShown() const { return m_shown; }
    const Info& GetTemplate() const { return m_template; }
    bool ReadFailed() const { return m_readError != XERR_NONE; }
    SV::ListBox& GetListBox() { return m_names; }
    PatternView& GetView() { return m_view; }
    SV::PushButton& GetAddButton() { return m_add; }
    SV::PushButton& GetModifyButton() { return m_modify; }
    SV::PushButton& GetRemoveButton() { return m_remove; }

protected:
    explicit DlgSelectPattern(SV::Window* parent);
    // The edit dialog of this kind, built with the control's resources.
    virtual std::unique_ptr<DlgEditPatternOf<Kind>> MakeEditDialog() = 0;

private:
    void ShowCurrent();
    void ShowDescription(const Info& info);
    // The first of base + "(" + n + ")" for n = 0..999 that no entry has;
    // empty when all are taken.
    SV::String FreeName(const SV::String& base) const;
    void EnableEntryButtons(bool on);

    State m_state;
    Info m_template;
    Info m_shown;
    PatternView m_view;
    SV::ListBox m_names;
    SV::PushButton m_add;
    SV::PushButton m_modify;
    SV::PushButton m_remove;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
    XERROR m_readError = XERR_NONE;
    SV::String m_path;
};

class DlgSelectSpottingPattern final : public DlgSelectPattern<SpottingPatternKind>
{
public:
    explicit DlgSelectSpottingPattern(SV::Window* parent);
    ~DlgSelectSpottingPattern() override;

protected:
    std::unique_ptr<DlgEditPatternOf<SpottingPatternKind>> MakeEditDialog() override;
};

class DlgSelectFieldPattern final : public DlgSelectPattern<FieldPatternKind>
{
public:
    explicit DlgSelectFieldPattern(SV::Window* parent);
    ~DlgSelectFieldPattern() override;

protected:
    std::unique_ptr<DlgEditPatternOf<FieldPatternKind>> MakeEditDialog() override;
};

// Factories: null without the array definition control.
std::unique_ptr<DlgSelectSpottingPattern> MakeSelectSpottingPatternDialog(SV::Window* parent);
std::unique_ptr<DlgSelectFieldPattern> MakeSelectFieldPatternDialog(SV::Window* parent);

// ------------------------------------------------------------------ commands

// Never undoable, no undo text: the pattern reaches the grid through the
// editor, which makes its own undo step.
class SelectSpottingPatternCommand : public XCommand
{
public:
    explicit SelectSpottingPatternCommand(XData& data) : XCommand(data) {}
    XCommand* clone() const override { return new SelectSpottingPatternCommand(*this); }
    // True when the user left the dialog with OK.
    bool DoAction() override;
};

class SelectFieldPatternCommand : public XCommand
{
public:
    explicit SelectFieldPatternCommand(XData& data) : XCommand(data) {}
    XCommand* clone() const override { return new SelectFieldPatternCommand(*this); }
    bool DoAction() override;
};
