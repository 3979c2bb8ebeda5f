#pragma once
// The editor of a module's standard methods and their standard lists (name,
// unit, precision, values and default value), on its own copy of the
// control's method list; the caller writes the copy to the standard methods
// file on OK. Its layout is the calling module's dialog resource 1201,
// built while the module's resources are current. DlgStdUnit is the small
// dialog of one unit (resource 1203).

#include "calibration/cali_std_method.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

namespace SV {
class CancelButton;
class ComboBox;
class Edit;
class FixedText;
class GroupBox;
class ListBox;
class MultiLineEdit;
class NumericField;
class OKButton;
class PushButton;
} // namespace SV

class DlgStdMethod : public SV::ModalDialog, public SV::LinkHdl
{
public:
    static constexpr uint16_t RID = 1201;

    explicit DlgStdMethod(SV::Window* parent);
    ~DlgStdMethod() override;

    // Takes a copy of list; the path and the flags are not used.
    void SetMethod(const SV::String& path, const CaliStdMethodList* list, unsigned short flags);
    // Writes the edited list to path as a standard methods file (through a
    // temporary file); false when that fails.
    bool GetMethod(const SV::String& path);
    // The current method index and its current list (by name) into list.
    void InitMethods(CaliStdMethodList* list, unsigned short flags) const;
    const CaliStdMethodList* GetList() const { return m_list.get(); }

    int32_t SelectMethod(SV::ListBox* box);
    int32_t SelectStd(SV::ListBox* box);
    int32_t AddMethod(SV::PushButton* button);
    int32_t ModifyMethod(SV::PushButton* button);
    int32_t DeleteMethod(SV::PushButton* button);
    int32_t OkMethod(SV::PushButton* button);
    int32_t CancelMethod(SV::PushButton* button);
    int32_t AddStd(SV::PushButton* button);
    int32_t ModifyStd(SV::PushButton* button);
    int32_t DeleteStd(SV::PushButton* button);
    int32_t OkStd(SV::PushButton* button);
    int32_t CancelStd(SV::PushButton* button);

private:
    void FillMethods();
    void FillStds(const CaliStdMethod& method);
    void EnableClose(bool on);

    std::unique_ptr<SV::Edit> m_methodName;         // 1
    std::unique_ptr<SV::ListBox> m_methods;         // 2
    std::unique_ptr<SV::PushButton> m_addMethod;    // 7
    std::unique_ptr<SV::PushButton> m_modifyMethod; // 8
    std::unique_ptr<SV::PushButton> m_deleteMethod; // 9
    std::unique_ptr<SV::PushButton> m_okMethod;     // 10
    std::unique_ptr<SV::PushButton> m_cancelMethod; // 11
    std::unique_ptr<SV::GroupBox> m_group12;
    std::unique_ptr<SV::Edit> m_stdName; // 13
    std::unique_ptr<SV::ListBox> m_stds; // 14
    std::unique_ptr<SV::FixedText> m_text15;
    std::unique_ptr<SV::Edit> m_unit; // 16
    std::unique_ptr<SV::FixedText> m_text17;
    std::unique_ptr<SV::NumericField> m_digits;     // 18
    std::unique_ptr<SV::PushButton> m_addStd;       // 21
    std::unique_ptr<SV::PushButton> m_modifyStd;    // 22
    std::unique_ptr<SV::PushButton> m_deleteStd;    // 23
    std::unique_ptr<SV::PushButton> m_okStd;        // 24
    std::unique_ptr<SV::PushButton> m_cancelStd;    // 25
    std::unique_ptr<SV::ListBox> m_values;          // 27
    std::unique_ptr<SV::MultiLineEdit> m_valueEdit; // 28
    std::unique_ptr<SV::FixedText> m_text29;
    std::unique_ptr<SV::Edit> m_default; // 30
    std::unique_ptr<SV::GroupBox> m_group31;
    std::unique_ptr<SV::GroupBox> m_group26;
    std::unique_ptr<SV::OKButton> m_ok;
    std::unique_ptr<SV::CancelButton> m_cancel;

    std::unique_ptr<CaliStdMethodList> m_list;
    uint16_t m_savedPos = 0;
};

class DlgStdUnit : public SV::ModalDialog
{
public:
    static constexpr uint16_t RID = 1203;

    DlgStdUnit(SV::Window* parent, const SV::String& title);
    ~DlgStdUnit() override;

    void SetName(const SV::String& name);
    void SetUnit(const SV::String& unit);
    SV::String GetUnit() const;

private:
    std::unique_ptr<SV::FixedText> m_name;
    std::unique_ptr<SV::ComboBox> m_unit;
};
