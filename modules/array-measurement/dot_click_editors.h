#pragma once
// The spot click editors of the array panels: while one runs in the
// evaluation's image window, every click finds the spot under the pointer,
// selects it and hands it to the editor's click handler (with Shift: the
// Shift-click handler), which runs an undoable single-spot command; the
// change bits of the selection and of the command then go to the result
// data in one UpdateChanges. A click beside every spot, or in a window that
// shows another channel than the editor marks, only beeps.
//
// - BkgDotClickEditor (2030 assign, 2031 remove): the background mark.
// - RefDotClickEditor (2032 assign, 2034 remove): the reference mark
//   (SetRefDotCommand), under the reference pointers while the result data
//   draws the reference marks; the background marks and values stay.
// - BadDotClickEditor (2035 assign, 2036 remove): the bad mark with the
//   editor's error code, in the editor's channel (-1: every channel).
// - OkDotClickEditor (2037 assign, 2038 remove): the OK mark.
// In remove mode a click clears and Shift has no handler of its own.
//
// The threshold pick of the alignment panel is a plain ArrayDotClickEditor
// with flag FLAG_INTEGRATE: a clicked spot that is not integrated yet is
// integrated over the evaluation's image before its handler sees it.
//
// Editors are made on the heap; from a successful start the image window
// owns them (ClickEditor). CreateDotClickEditor makes and starts one of the
// four families by id.

#include "framework/window/click_editor.h"
#include "platform/sv/link.h"

#include <cstdint>

class GridDocData;
class GridDot;
class XData;
class XDocWin;
class XMouse;
class XOutput;

class ArrayDotClickEditor : public ClickEditor
{
public:
    // Click-editor flag: integrate a spot that lacks its values first.
    static constexpr int FLAG_INTEGRATE = 0x100;

    ArrayDotClickEditor(uint16_t id, XOutput& output, GridDocData* table);
    ~ArrayDotClickEditor() override;

    // The error code of the bad marks; 0 and ignored but for the bad editor.
    virtual void SetErrorCode(short code);
    virtual short GetErrorCode() const;

    // The channel marked; -1 (initial) every channel.
    void SetChannel(short channel) { m_channel = channel; }
    short GetChannel() const { return m_channel; }
    GridDocData* GetTable() const { return m_table; }
    XOutput& GetOutput() const { return m_output; }

    // Handlers take the clicked GridDot* and return change bits; an unset
    // link runs nothing.
    void SetClickHandlers(const SV::Link& click, const SV::Link& shiftClick);
    const SV::Link& GetClickHandler() const { return m_click; }
    const SV::Link& GetShiftClickHandler() const { return m_shiftClick; }

    // Starts the editor on the window with the spot click handling; the
    // second form stores the handlers first. False without a window (the
    // caller then deletes the editor).
    bool StartDotClickEditor(XDocWin* window);
    bool StartDotClickEditor(XDocWin* window, const SV::Link& click, const SV::Link& shiftClick);

    // One click (the window's mouse hands it on).
    int32_t ClickHdl(XMouse* mouse);
    // Each click's mark is an undoable command of its own, in the undo
    // buffer at once: undo and redo do not wait for the tool's end.
    bool HoldsEdit() const override { return false; }

protected:
    // The evaluation that owns the result data, or null.
    XData* GetEvaluation() const;

private:
    XOutput& m_output;
    GridDocData* m_table;
    SV::Link m_click;
    SV::Link m_shiftClick;
    short m_channel = -1;
};

class BkgDotClickEditor : public ArrayDotClickEditor
{
public:
    BkgDotClickEditor(uint16_t id, XOutput& output, GridDocData* table, bool assign);

    int32_t SetHdl(GridDot* dot);
    int32_t ClearHdl(GridDot* dot);

private:
    // The background command on the spot; its change bits.
    int32_t Mark(GridDot* dot, bool set);
};

class RefDotClickEditor : public ArrayDotClickEditor
{
public:
    RefDotClickEditor(uint16_t id, XOutput& output, GridDocData* table, bool assign);

    int32_t SetHdl(GridDot* dot);
    int32_t ClearHdl(GridDot* dot);

private:
    int32_t Mark(GridDot* dot, bool set);
};

class BadDotClickEditor : public ArrayDotClickEditor
{
public:
    BadDotClickEditor(uint16_t id, XOutput& output, GridDocData* table, bool assign);

    void SetErrorCode(short code) override { m_code = code; }
    short GetErrorCode() const override { return m_code; }

    int32_t SetHdl(GridDot* dot);
    int32_t ClearHdl(GridDot* dot);

private:
    int32_t Mark(GridDot* dot, short code);

    short m_code = 1;
};

class OkDotClickEditor : public ArrayDotClickEditor
{
public:
    OkDotClickEditor(uint16_t id, XOutput& output, GridDocData* table, bool assign);

    int32_t SetHdl(GridDot* dot);
    int32_t ClearHdl(GridDot* dot);

private:
    int32_t Mark(GridDot* dot, bool set);
};

// Editor ids of the spot click editors.
enum : uint16_t
{
    DOT_EDITOR_BKG_ASSIGN = 2030,
    DOT_EDITOR_BKG_REMOVE = 2031,
    DOT_EDITOR_REF_ASSIGN = 2032,
    DOT_EDITOR_REF_REMOVE = 2034,
    DOT_EDITOR_BAD_ASSIGN = 2035,
    DOT_EDITOR_BAD_REMOVE = 2036,
    DOT_EDITOR_OK_ASSIGN = 2037,
    DOT_EDITOR_OK_REMOVE = 2038,
};

// The editor of the id started on the evaluation's master window, its
// pointers from the array definition control's resources; null without
// that control, without the evaluation's window, image or result data, for
// any other id (2033 too) or when it does not start.
ArrayDotClickEditor* CreateDotClickEditor(uint16_t id, XData* data);
