#pragma once
// Three small option dialogs of the application menu: the preferences file
// (and loading or saving the active evaluation's configuration with it),
// the evaluation mode (the study) and how overlays are drawn while they
// are dragged.

#include "platform/sv/button.h"
#include "platform/sv/combo_box.h"
#include "platform/sv/dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/list_box.h"

class XApp;

enum : uint16_t
{
    RID_DLG_PREFERENCES = 1020,
    RID_DLG_DRAGMODE = 1025,
    RID_DLG_SELECTSTUDY = 1040,
};

class DlgPreferences : public SV::ModalDialog, public SV::LinkHdl
{
public:
    DlgPreferences(SV::Window* parent, XApp& app);

    // The current preferences file with its base name replaced by the combo
    // box text; empty when the text names no file (empty, or a path).
    SV::String GetChosenPath() const;
    // Makes the chosen file the preferences file.
    void ApplyChoice();
    SV::ComboBox& GetComboBox() { return m_combo; }

private:
    int32_t OkHdl(SV::PushButton*);
    int32_t LoadHdl(SV::PushButton*);
    int32_t SaveHdl(SV::PushButton*);

    XApp& m_app;
    SV::String m_current;
    SV::FixedText m_label;
    SV::ComboBox m_combo;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
    SV::PushButton m_load;
    SV::PushButton m_save;
};

class DlgSelectStudy : public SV::ModalDialog, public SV::LinkHdl
{
public:
    DlgSelectStudy(SV::Window* parent, XApp& app);
    SV::ListBox& GetList() { return m_list; }
    SV::String GetSelected() const { return m_list.GetSelectEntry(); }

private:
    int32_t DoubleClickHdl(SV::ListBox*);

    SV::FixedText m_label;
    SV::ListBox m_list;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
};

class DlgDragMode : public SV::ModalDialog
{
public:
    explicit DlgDragMode(SV::Window* parent);
    bool IsXOrChecked() const { return m_xor.IsChecked(); }

private:
    SV::FixedText m_text;
    SV::RadioButton m_xor;
    SV::RadioButton m_bitmap;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
};

// The preferences dialog centred on the parent: true when confirmed (OK,
// "Load" or "Save"); the choice is then applied.
bool EditPreferences(XApp& app, SV::Window* parent);
// The study selection: true when confirmed (also without a change).
bool ChangeEvaluationMode(XApp& app, SV::Window* parent);
// The drag mode: true when confirmed.
bool EditDragMode(SV::Window* parent);
