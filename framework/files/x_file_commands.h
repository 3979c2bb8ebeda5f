#pragma once
// The framework's file operations on an evaluation, run as commands through
// XCommand::Do so that every module and the main program run them alike:
// saving (signed, through a temporary file with a backup), saving followed
// by an automatic export, the automatic export itself, writing and reading
// templates, a document's own import and export, and resetting an
// evaluation to a new one on the same image. None of them is undoable.

#include "base/audit_trail_info.h"
#include "framework/data/x_command.h"
#include "platform/sv/sv_string.h"

class Study;
class XAppExtension;
class XData;
class XMessageReceiver;

// The framework's audit-trail information: 101 template imported, 103
// evaluation saved, 104 evaluation opened.
class XAppTrailInfo : public AuditTrailInfo
{
public:
    enum : unsigned short
    {
        TRAIL_TEMPLATE_IMPORTED = 101,
        TRAIL_EVALUATION_SAVED = 103,
        TRAIL_EVALUATION_OPENED = 104,
    };
    explicit XAppTrailInfo(unsigned short tag) : AuditTrailInfo(tag) {}
};

class SaveXDataCommand : public XCommand
{
public:
    SaveXDataCommand(XData& data, const SV::String& file, const SV::String& previousFile);
    XCommand* clone() const override { return new SaveXDataCommand(*this); }
    // Writes, signs and replaces the file. A refused trail entry, an
    // unwritable target, a failed write, a missing signer, a failed signature
    // or a failed replacement of the target all fail the save: the
    // evaluation keeps its previous name, stamp and flags, and the previous
    // file stays in place.
    bool DoAction() override;

    const SV::String& GetFile() const { return m_file; }
    const SV::String& GetPreviousFile() const { return m_previousFile; }

private:
    SV::String m_file;
    SV::String m_previousFile;
};

class AutoExportCommand : public XCommand
{
public:
    AutoExportCommand(XData& data, const SV::String& file, const SV::String& filter);
    XCommand* clone() const override { return new AutoExportCommand(*this); }
    // Every document's ExportDoc in list order; always true.
    bool DoAction() override;

private:
    SV::String m_file;
    SV::String m_filter;
};

class SaveAndExportCommand : public XCommand
{
public:
    SaveAndExportCommand(XData& data, const SV::String& file, const SV::String& previousFile,
                         const SV::String& exportFilter);
    XCommand* clone() const override { return new SaveAndExportCommand(*this); }
    bool DoAction() override;

private:
    SV::String m_file;
    SV::String m_previousFile;
    SV::String exportFilter_;
};

class ExportXDataCommand : public XCommand
{
public:
    ExportXDataCommand(XData& data, const SV::String& file);
    XCommand* clone() const override { return new ExportXDataCommand(*this); }
    bool DoAction() override;

private:
    SV::String m_file;
};

class ImportXDataCommand : public XCommand
{
public:
    ImportXDataCommand(XData& data, const SV::String& file, const Study* study,
                       const SV::String& studyName);
    XCommand* clone() const override { return new ImportXDataCommand(*this); }
    bool DoAction() override;

private:
    SV::String m_file;
    const Study* m_study;
    SV::String studyName_;
};

// A document's own import formats: command 3003 with the menu id.
class ImportDocDataCommand : public XSimpleCommand0200Ex
{
public:
    ImportDocDataCommand(XData& data, XAppExtension* extension, unsigned short menuId);
    XCommand* clone() const override { return new ImportDocDataCommand(*this); }
    bool DoAction() override;
    SV::String GetGUIName() const override;
    unsigned short GetMenuId() const { return m_menuId; }
    XAppExtension* GetExtension() const { return m_extension; }

private:
    XAppExtension* m_extension;
    unsigned short m_menuId;
};

// A document's own export formats: command 3002 with the menu id.
class ExportDocDataCommand : public XSimpleCommand0200Ex
{
public:
    ExportDocDataCommand(XData& data, XAppExtension* extension, unsigned short menuId);
    XCommand* clone() const override { return new ExportDocDataCommand(*this); }
    bool DoAction() override;
    SV::String GetGUIName() const override;
    unsigned short GetMenuId() const { return m_menuId; }
    XAppExtension* GetExtension() const { return m_extension; }

private:
    XAppExtension* m_extension;
    unsigned short m_menuId;
};

// Resets the evaluation to a new one on the same image ("New Evaluation").
bool NewXDataCommand(XData& data);
