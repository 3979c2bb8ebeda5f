#pragma once
// The autosave interval dialog, and the export and import of templates
// (the active evaluation's settings as a "*.vtf" file).

#include "framework/data/x_command.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/sv_string.h"

class Study;
class XApp;
class XData;

constexpr uint16_t RID_DLG_AUTOSAVE = 1023;

// The template file type.
extern const char* const TEMPLATE_FILTER_NAME; // "VEXA Template Format"
extern const char* const TEMPLATE_PATTERN;     // "*.vtf"
extern const char* const TEMPLATE_TYPE;        // "VATF"

class DlgAutoSave : public SV::ModalDialog
{
public:
    DlgAutoSave(SV::Window* parent, int32_t minutes);
    int32_t GetMinutes() const { return m_minutes.GetValue(); }
    SV::NumericField& GetField() { return m_minutes; }

private:
    SV::FixedText m_title;
    SV::FixedText m_every;
    SV::NumericField m_minutes;
    SV::FixedText m_unit;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
};

// The command "~Autosaving...": true when confirmed. 0 minutes turn the
// autosave off, more set the interval and start the timer.
bool EditAutoSave(XApp& app, SV::Window* parent);

// The command "~Export": asks for the file and writes the evaluation as a
// template; false when cancelled.
bool ExportTemplate(XData& data, SV::Window* parent);

// The command "~Import": asks for a template file and reads it into the
// evaluation.
class ImportTemplateCommand : public XCommand
{
public:
    ImportTemplateCommand(XData& data, SV::Window* parent, const Study* study,
                          const SV::String& studyName);
    XCommand* clone() const override { return new ImportTemplateCommand(*this); }
    bool DoAction() override;

private:
    SV::Window* parent_;
    const Study* study_;
    SV::String studyName_;
};
