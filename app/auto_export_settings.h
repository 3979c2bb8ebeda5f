#pragma once
// The automatic export settings: the parameter set (named after the
// default parameters' automatic export name) that the modules' export
// panels fill and that the framework's export on save follows. Every
// evaluation carries its own; the default parameters hold the default one.
// The dialogs view a setting, edit it (the edited setting is a new, unnamed
// one), save it under a name in the configuration folder, select a saved
// one and delete saved ones. The evaluation's setting changes through an
// undoable command, the default setting directly.
//
// Who may edit: for an evaluation's setting, anybody outside a GxP study;
// for the default setting, a user with administrator rights.

#include "base/param/parameter_collection.h"
#include "base/param/parameter_set.h"
#include "base/param/parameter_set_file.h"
#include "framework/data/x_command.h"
#include "framework/panels/panel_dialog.h"
#include "platform/sv/link.h"

#include <memory>

class XData;

namespace SV {
class CancelButton;
class Edit;
class FixedLine;
class FixedText;
class ListBox;
class OKButton;
class PushButton;
class ToolBox;
class Window;
} // namespace SV

enum : uint16_t
{
    RID_DLG_SAVE_AUTO_EXPORT = 2118,
    RID_DLG_VIEW_AUTO_EXPORT = 2125,
    RID_DLG_SELECT_AUTO_EXPORT = 2126,
    RID_DLG_EDIT_AUTO_EXPORT = 2127,
    // The panels the modules give: the set-up and the read-only view.
    AUTO_EXPORT_PANEL_SETUP = 1210,
    AUTO_EXPORT_PANEL_VIEW = 1211,
};

// Whether the user may change the setting of the evaluation (none: the
// default setting).
bool MayEditAutoExportSetting(const XData* data);

// Shows a setting: its name, id and stamp, the modules' view panels, and
// the buttons that select, edit and save it.
class DlgViewAutoExportSetting : public DlgPanelDialog
{
public:
    DlgViewAutoExportSetting(SV::Window* parent, XData* data);
    ~DlgViewAutoExportSetting() override;

    void ShowSetting(const ParameterSet& set);
    const ParameterSet& GetSetting() const { return m_set; }
    long OK() override;

    SV::PushButton& GetSelectButton() { return *m_select; }
    SV::PushButton& GetEditButton() { return *m_edit; }
    SV::PushButton& GetSaveButton() { return *m_save; }
    SV::String GetShownName() const;
    SV::String GetShownId() const;
    SV::String GetShownStamp() const;

private:
    int32_t SelectSettingHdl(SV::PushButton*);
    int32_t EditSettingHdl(SV::PushButton*);
    int32_t SaveSettingHdl(SV::PushButton*);

    XData* m_data;
    ParameterSet m_set;
    std::unique_ptr<SV::FixedText> m_nameLabel, m_idLabel, m_stampLabel;
    std::unique_ptr<SV::FixedText> m_name, m_id, m_stamp;
    std::unique_ptr<SV::PushButton> m_select, m_edit, m_save;
    std::unique_ptr<SV::FixedLine> m_line;
    std::unique_ptr<SV::ToolBox> m_box;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
};

// The modules' set-up panels of a setting.
class DlgEditAutoExportSetting : public DlgPanelDialog
{
public:
    explicit DlgEditAutoExportSetting(SV::Window* parent);
    ~DlgEditAutoExportSetting() override;

private:
    std::unique_ptr<SV::ToolBox> m_box;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
};

// What the select and the save dialog share: the saved settings of the
// set's name in the configuration folder, listed by name, and the stamp,
// name and id of the selected one.
class DlgAutoExportSettingList : public SV::ModalDialog, public SV::LinkHdl
{
public:
    DlgAutoExportSettingList(SV::Window* parent, uint16_t resource, XData* data,
                             const ParameterSet& set);
    ~DlgAutoExportSettingList() override;

    const ParameterSet& GetSetting() const { return m_set; }
    SV::ListBox& GetList() { return *m_list; }
    SV::PushButton& GetDeleteButton() { return *m_delete; }
    SV::PushButton& GetOKButton();
    const ParameterDescriptorList& GetDescriptors() const { return m_descriptors; }
    SV::String GetShownStamp() const;
    SV::String GetShownName() const;
    SV::String GetShownId() const;

protected:
    // Lists the saved settings again and selects the name when listed.
    void FillList(const SV::String& selected);
    // Shows the selected entry; its descriptor (without data when none).
    virtual UniqueDescriptorParameter ShowSelected();
    UniqueDescriptorParameter SelectedDescriptor() const;
    int32_t ListSelectHdl(SV::ListBox*);
    virtual int32_t DeleteHdl(SV::PushButton*);

    XData* m_data;
    bool m_mayEdit;
    ParameterSet m_set;
    ParameterSetFile m_file;
    ParameterDescriptorList m_descriptors;
    std::unique_ptr<SV::ListBox> m_list;
    std::unique_ptr<SV::PushButton> m_delete;
    std::unique_ptr<SV::FixedText> m_stamp, m_name, m_id;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;
};

class DlgSelectAutoExportSetting : public DlgAutoExportSettingList
{
public:
    DlgSelectAutoExportSetting(SV::Window* parent, XData* data, const ParameterSet& set);
    ~DlgSelectAutoExportSetting() override;
    // Reads the selected setting; the dialog ends only when that worked.
    long OK() override;

private:
    UniqueDescriptorParameter ShowSelected() override;
    int32_t DoubleClickHdl(SV::ListBox*);
};

class DlgSaveAutoExportSetting : public DlgAutoExportSettingList
{
public:
    DlgSaveAutoExportSetting(SV::Window* parent, XData* data, const ParameterSet& set);
    ~DlgSaveAutoExportSetting() override;
    // Writes the setting under the name entered; the dialog ends only when
    // that worked.
    long OK() override;

    SV::Edit& GetNameEdit() { return *m_nameEdit; }
    SV::Edit& GetIdEdit() { return *m_idEdit; }

private:
    int32_t DeleteHdl(SV::PushButton*) override;

    std::unique_ptr<SV::FixedText> m_nameLabel, m_idLabel;
    std::unique_ptr<SV::Edit> m_nameEdit, m_idEdit;
};

// Each works on the set with the evaluation (or none) whose setting it is;
// the dialog's parent is the application's main window. True when
// confirmed; the set then holds the result.
bool EditAutoExportSetting(XData* data, ParameterSet& set);
bool SelectAutoExportSetting(XData* data, ParameterSet& set);
bool SaveAutoExportSetting(XData* data, ParameterSet& set);
// Asks, then deletes the saved setting; true when its file was removed.
bool RemoveAutoExportSetting(const ParameterSetFile& file,
                             const UniqueDescriptorParameter& descriptor, SV::Window* parent);
// The default setting of the default parameters, shown and edited; true
// when confirmed (the default parameters then hold the result).
bool EditDefaultAutoExportSetting(SV::Window* parent);

// "~Automatic Export...": shows the evaluation's setting; a different one
// confirmed becomes the evaluation's, as one undo step.
class PromptAutoExportSettingCommand : public XCommand
{
public:
    PromptAutoExportSettingCommand(XData& data, SV::Window* parent);
    ~PromptAutoExportSettingCommand() override;
    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new PromptAutoExportSettingCommand(*this); }
    bool DoAction() override;

private:
    ParameterSet m_old;
    ParameterSet m_new;
    SV::Window* m_parent;
};

// Hands a menu command to the evaluation's master document; true when the
// document handled it.
class SendToMasterCommand : public XCommand
{
public:
    SendToMasterCommand(XData& data, int commandId, long parameter);
    XCommand* clone() const override { return new SendToMasterCommand(*this); }
    bool DoAction() override;

private:
    int m_commandId;
    long m_parameter;
};
