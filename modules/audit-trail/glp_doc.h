#pragma once
// The "Audit Trail" document (extension and data id 51): it owns the GxP
// settings of the active study, reads and writes the study's settings
// file, gives every evaluation of a GxP study its audit-trail data
// (GlpDocData), opens the audit-trail window and exports the trail as text
// ("Audit Trail ASCII File").
//
// The settings files of a study lie in the folder of the study's GxP file
// (Study::GetGlpFile; a path without the extension "glp" is that folder),
// named after the study's type (TypeName): T + ".glp" (the settings),
// T + "-name.glp" (the region master name table) and T + "-param.glp".
// A fresh installation has them in the program's configuration folder,
// written at build time by the module's own writers (settings-writer/),
// which XApp::CheckConfigFile copies into the configuration folder when
// they are missing there: every type's settings with the flags 0x0070 (GxP
// support off until an administrator applies it), an empty master table
// and an empty "-param" file. No such binary file is kept in the sources.
//
// Where a user registration certifies the users, the administrator who
// writes the settings seals them (GlpSettingsSeal); settings changed,
// removed or unsealed outside the program keep GxP support applied.
//
// A settings file that is missing gives the type's defaults without a word;
// one that exists but cannot be read gives them too, and its path and the
// error are shown. The text export writes a file beside its target and
// renames it over the target, so a failed export leaves the old file.
//
// The print settings of the document and of each evaluation, the print
// panels (CreatePanelWindow, kind 50) and the printed pages (CollectPages)
// belong to the trail printing, which builds on this document.

#include "framework/extension/x_document.h"
#include "modules/audit-trail/audit_trail_export_info.h"
#include "modules/audit-trail/audit_trail_print_info.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class GlpInfo;
class Study;
class StudyBase;

class GlpDoc : public XDocument
{
public:
    static constexpr short XID = 51;
    static constexpr const char* EXPORT_FILTER = "Audit Trail ASCII File";

    GlpDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~GlpDoc() override;

    // Linking for a study: false without a login (level 0 or less), and for
    // a user other than an administrator (level 1) unless the settings file
    // was read and applies GxP support. Settings that do not stand (see
    // SettingsStand) apply GxP support, and the study's GxP mode with them.
    bool InitGlp(const Study* study) override;
    XDocData* NewDocData(short xid, XData* data) override;
    // Only an evaluation in GxP mode gets audit-trail data.
    int CreateMissingDocData(XData& data) override;
    // An evaluation not in GxP mode loses its audit-trail data; a new one
    // gets a copy of the study's settings, in process.
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const override;
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    void LoadConfig(XData& data, short xid) override;
    void SaveConfig(const XData& data, short xid) override;
    // Evaluations in GxP mode with GxP support applied, not templates.
    void RegistrateData(XLoadList* list, XData* data, short access) override;
    void CreateXDocument() override;
    // Writes modified settings to the settings file.
    void DestroyXDocument() override;
    XDocWin* NewWindow(XData& data) override;
    // The print panels (kind 50): the protocol print panel (1000) and the
    // panel of the print dialog of all documents (1010).
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short kind, unsigned short id) override;
    // The title, the configuration lists when asked for, the title again
    // and every entry of the trail; the print and preview of all documents
    // (0, 1) take the document's print settings, the protocol print the
    // evaluation's. False when the trail cannot be read to its end (the
    // error is shown), which stops the print.
    bool CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind) override;
    short XId() const override { return XID; }

    // The study's settings (none before InitGlp).
    GlpInfo* GetSettings() const { return m_settings.get(); }
    // The settings of the print of all documents of an evaluation.
    AuditTrailPrintInfo& GetPrintInfo() { return m_printInfo; }
    const AuditTrailPrintInfo& GetPrintInfo() const { return m_printInfo; }
    // The panel kind of the print dialogs, and the configuration id of the
    // evaluation's print settings.
    static constexpr short PANEL_PRINT = 50;
    static constexpr short CONFIG_PRINT = 150;
    // Writes the settings to the settings file; the loader's error. A
    // failure shows "Writing GLP Settings failed." with the path. In an
    // administrator's session that holds the registration key the file is
    // sealed.
    XERROR WriteSettings();

    const SV::String& GetGlpFile() const { return m_glpFile; }
    const SV::String& GetSettingsPath() const { return m_settingsPath; }
    // The unique id of the study the document serves (0 before InitGlp).
    uint16_t GetStudyId() const { return m_studyId; }
    const SV::String& GetNameTablePath() const { return m_nameTablePath; }
    const SV::String& GetParameterPath() const { return m_parameterPath; }
    const AuditTrailExportInfo& GetExportInfo() const { return m_exportInfo; }

    // The type name of a study's settings files: "1d-densitometry" (2110),
    // "1d-runlength" (2210), "1d-tlc" (2300), "1d-evaluation" (3010),
    // "2d-densitometry" (5110), "2d-tlc" (5300), "wba" for any other.
    static const char* TypeName(uint16_t uniqueId);
    // The three files of the type in the folder of the GxP file path
    // (settings, master name table, parameters).
    static void SettingsFiles(const SV::String& glpFile, uint16_t uniqueId, SV::String& settings,
                              SV::String& nameTable, SV::String& parameters);

private:
    // Reads the settings file into the settings: 0, 16 when it is missing
    // (no message), the loader's error otherwise (shown; the settings keep
    // their defaults).
    XERROR ReadSettings(const StudyBase& study);
    // Whether the settings as read (applying GxP support or not) stand:
    // where a user registration certifies the users, settings that are not
    // sealed by an administrator as they are do not, unless nothing was
    // ever kept under GxP here (no seal, no GxP support, no version book).
    // Those that do not stand are told; an administrator holding the
    // registration key is asked to seal them with GxP support applied.
    bool SettingsStand(bool applied);

    AuditTrailExportInfo m_exportInfo;
    AuditTrailPrintInfo m_printInfo;
    std::unique_ptr<GlpInfo> m_settings;
    SV::String m_glpFile;
    SV::String m_settingsPath;
    uint16_t m_studyId = 0;
    SV::String m_nameTablePath;
    SV::String m_parameterPath;
};
