#include "modules/audit-trail/glp_doc.h"

#include "base/persist/file_io.h"
#include "base/persist/loader.h"
#include "data2d/names/name_table.h"
#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/files/signing_keys.h"
#include "framework/x_ids.h"
#include "gui/x_file_dialog.h"
#include "image/access/image_file_access.h"
#include "image/display/gray_scale_image.h"
#include "modules/audit-trail/glp_doc_data.h"
#include "modules/audit-trail/glp_doc_window.h"
#include "modules/audit-trail/glp_info_types.h"
#include "modules/audit-trail/glp_versions.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"
#include "platform/win/file_ops.h"
#include "platform/win/group_folder.h"

#include <string>

GlpDoc::GlpDoc(const DynamicLibrary& library, const char* moduleFile, const char* name)
    : XDocument(library, moduleFile, name, 0)
{
    // The framework asks InitGlp whether the document may serve the study.
    SetFlags(FLAG_GLP, true);
}

GlpDoc::~GlpDoc() = default;

// --- the settings files -------------------------------------------------------

const char* GlpDoc::TypeName(uint16_t uniqueId)
{
    switch (uniqueId) {
    case 2110:
        return "1d-densitometry";
    case 2210:
        return "1d-runlength";
    case 2300:
        return "1d-tlc";
    case 3010:
        return "1d-evaluation";
    case 5110:
        return "2d-densitometry";
    case 5300:
        return "2d-tlc";
    default:
        return "wba";
    }
}

void GlpDoc::SettingsFiles(const SV::String& glpFile, uint16_t uniqueId, SV::String& settings,
                           SV::String& nameTable, SV::String& parameters)
{
    SV::DirEntry path(glpFile);
    // A path that names no settings file names their folder.
    if (!path.GetExtension().IEquals(SV::String("glp"))) path += SV::DirEntry("*.glp");
    const SV::String type(TypeName(uniqueId));
    SV::DirEntry file = path;
    file.ChangeName(type + ".glp");
    settings = file.GetFull();
    file.ChangeName(type + "-name.glp");
    nameTable = file.GetFull();
    file.ChangeName(type + "-param.glp");
    parameters = file.GetFull();
}

XERROR GlpDoc::ReadSettings(const StudyBase& study)
{
    const XERROR access = accessFile(m_settingsPath, XFILE_READ);
    if (access == XERR_NOTFOUND) return access;
    XERROR e = access;
    if (e == XERR_NONE) {
        XLoader reader(m_settingsPath.GetStr(), XLOAD_LOAD);
        e = reader.GetLastError();
        if (e == XERR_NONE) e = reader.Read(m_settings.get());
        (void)reader.Close();
    }
    if (e != XERR_NONE) {
        // What was read before the error is not taken: the type's defaults.
        m_settings.reset(CreateGlpInfo(study));
        XErrorMessage(e, m_settingsPath.GetStr());
    }
    return e;
}

bool GlpDoc::InitGlp(const Study* study)
{
    const short level = GetUserLevel();
    if (level <= 0 || !study) return false;
    m_glpFile = study->GetGlpFile();
    m_studyId = study->GetUniqueId();
    SettingsFiles(m_glpFile, study->GetUniqueId(), m_settingsPath, m_nameTablePath,
                  m_parameterPath);
    // A fresh configuration folder gets the installation's files.
    XApp* app = XApp::Get();
    if (app && !app->GetConfigPath().IsEmpty())
        for (const SV::String& path : {m_settingsPath, m_nameTablePath, m_parameterPath})
            (void)app->CheckConfigFile(SV::DirEntry(path).GetName());
    (void)RegionMasterNameTable::Instance().Read(m_nameTablePath);
    m_settings.reset(CreateGlpInfo(*study));
    const XERROR read = ReadSettings(*study);
    bool applied = read == XERR_NONE && m_settings->HasFlag(GlpInfo::GLP_APPLIED);
    if (!SettingsStand(applied)) {
        // GxP support cleared by hand does not take GxP evaluations out of
        // their checks: the study stays under GxP until an administrator
        // seals its settings anew.
        m_settings->SetFlag(GlpInfo::GLP_APPLIED, true);
        applied = true;
        if (app && app->GetStudyList())
            if (Study* own = app->GetStudyList()->SearchByStudyId(study->GetUniqueId(),
                                                                  study->GetFamilyId()))
                (void)own->SetGlpMode(GlpInfo::GLP_APPLIED, true);
    }
    return level == 1 || applied;
}

bool GlpDoc::SettingsStand(bool applied)
{
    const GlpSettingsSeal seal(m_settingsPath);
    const GlpSettingsSeal::State state = seal.Check();
    if (state == GlpSettingsSeal::SEAL_OK) return true;
    // Settings never sealed, without GxP support, where no GxP evaluation
    // of the study was kept: a study never under GxP here (the version
    // book, shared by the studies, names each evaluation's study).
    if (state == GlpSettingsSeal::SEAL_NONE && !applied &&
        !GlpVersionBook(m_settingsPath).MayKeep(m_studyId))
        return true;
    const SV::String text = "The GxP settings\n" + m_settingsPath + "\n" +
                            GlpSettingsSeal::StateText(state) +
                            ".\n\nGxP support stays applied to the study until an "
                            "administrator saves its GxP settings.";
    SV::String login;
    SV::Window* parent = SV::Application::GetAppWindow();
    // An administrator who holds the registration key may seal them at once.
    if (!SigningKeys::GetRegistrarSigner(&login)) {
        SV::WarningBox(parent, SV::WB_OK, text).Execute();
        return false;
    }
    if (SV::QueryBox(parent, SV::WB_YES_NO,
                     text + "\n\nSeal the settings as they are now, with GxP support applied?")
            .Execute() == SV::RET_YES) {
        m_settings->SetFlag(GlpInfo::GLP_APPLIED, true);
        (void)WriteSettings();
    }
    return false;
}

XERROR GlpDoc::WriteSettings()
{
    if (!m_settings) return XERR_NOTPROCESSED;
    // The settings through the loader into the file given.
    const auto write = [this](const SV::String& file, unsigned int flags) {
        XLoader writer(file.GetStr(), XLOAD_SAVE, nullptr, nullptr, nullptr, flags);
        XERROR e = writer.GetLastError();
        if (e == XERR_NONE) e = writer.Write(m_settings.get());
        const XERROR closed = XERROR(writer.Close());
        return e == XERR_NONE ? closed : e;
    };
    // The administrator writes the settings and their seal as one pair;
    // anyone else through a file beside them: a failed write leaves the old
    // settings.
    SV::String login;
    const MessageSigner* registrar = SigningKeys::GetRegistrarSigner(&login);
    const XERROR e = registrar
                         ? GlpSettingsSeal(m_settingsPath)
                               .WritePair(registrar, login,
                                          [&](const SV::String& file) { return write(file, 0); })
                         : write(m_settingsPath, XLOADER_TEMPFILE);
    if (e != XERR_NONE) {
        const SV::String text = SV::String("Writing GLP Settings failed.\r\n") +
                                "\r\nAccess to file\r\n" + m_settingsPath + "\r\nis denied.";
        ShowErrorMessage(text.GetStr());
        return e;
    }
    // Read and written by every account of a folder that carries a group.
    (void)Win::ShareAsFolder(m_settingsPath.GetStr());
    // Where GxP evaluations are to be kept for the first time, the
    // administrator also starts the version book.
    if (registrar) {
        const GlpVersionBook book(m_settingsPath);
        if (book.Check() == GlpVersionBook::BOOK_NONE) (void)book.Start(registrar, login);
    } else if (SigningKeys::GetRegistry()) {
        SV::WarningBox(SV::Application::GetAppWindow(), SV::WB_OK,
                       "The GxP settings\n" + m_settingsPath +
                           "\nare not sealed: only an administrator who holds the user "
                           "registration's key seals them. Where GxP evaluations are kept, "
                           "settings that are not sealed keep GxP support applied.")
            .Execute();
    }
    m_settings->SetModified(false);
    return XERR_NONE;
}

void GlpDoc::DestroyXDocument()
{
    if (m_settings && m_settings->IsModified()) (void)WriteSettings();
}

void GlpDoc::CreateXDocument()
{
    m_exportInfo.ReadConfig(this, SV::String());
    m_printInfo.ReadConfig(this, SV::String("Doc"));
}

void GlpDoc::LoadConfig(XData& data, short xid)
{
    if (xid == -1) {
        m_exportInfo.ReadConfig(this, SV::String());
        m_printInfo.ReadConfig(this, SV::String("Doc"));
    } else if (xid == CONFIG_PRINT) {
        if (auto* part = dynamic_cast<GlpDocData*>(data.GetDocData(GlpDocData::XID)))
            part->GetPrintInfo().ReadConfig(this, SV::String());
    }
}

void GlpDoc::SaveConfig(const XData& data, short xid)
{
    if (xid == -1) {
        m_exportInfo.WriteConfig(this, SV::String());
        m_printInfo.WriteConfig(this, SV::String("Doc"));
    } else if (xid == CONFIG_PRINT) {
        if (auto* part = dynamic_cast<const GlpDocData*>(
                const_cast<XData&>(data).GetDocData(GlpDocData::XID)))
            part->GetPrintInfo().WriteConfig(this, SV::String());
    }
}

// --- the evaluations ------------------------------------------------------------

XDocData* GlpDoc::NewDocData(short xid, XData* data)
{
    return new GlpDocData(this, xid, data, m_settings.get());
}

int GlpDoc::CreateMissingDocData(XData& data)
{
    return data.IsGlp() ? XDocument::CreateMissingDocData(data) : 0;
}

void GlpDoc::InitData(XData& data, INITDATA_ACCESS access)
{
    if (!data.IsGlp()) {
        data.DeleteData(XID);
        return;
    }
    auto* part = dynamic_cast<GlpDocData*>(data.GetDocData(XID));
    if (access != INITDATA_NEW || !part) return;
    part->SetSettings(m_settings ? m_settings->Clone() : nullptr);
    GlpInfo* settings = part->GetSettings();
    if (!settings) return;
    settings->SetFlag(GlpInfo::IN_PROCESS, true);
    // Whether the image comes with a parameter file (a QRL file).
    if (data.HasDocData(IMAGE_DOC_XID))
        if (auto* image = static_cast<GrayScaleImage*>(data.GetData(IMAGE_DOC_XID)))
            if (image->GetFileAccess())
                settings->SetFlag(GlpInfo::IMAGE_WITH_PARAMETERS,
                                  image->GetFileAccess()->GetFormatInfo().GetIsQRL());
}

void GlpDoc::RegistrateData(XLoadList* list, XData* data, short access)
{
    if (!data || !data->IsGlp() || access == XLOAD_EXPORT || access == XLOAD_IMPORT) return;
    if (!m_settings || !m_settings->HasFlag(GlpInfo::GLP_APPLIED)) return;
    XDocument::RegistrateData(list, data, access);
}

XDocWin* GlpDoc::NewWindow(XData& data)
{
    return new GlpDocWindow(this, data);
}

// --- the text export ------------------------------------------------------------

void GlpDoc::AddFilter(FileDialogInterface& dialog, int kind, XCommand*) const
{
    if (kind != PATH_EXPORT) return;
    dialog.AddFilter(SV::String(EXPORT_FILTER), SV::String("*.txt"), SV::String("TEXT"));
    dialog.SetPath(GetCurrentPath(PATH_EXPORT));
    dialog.SetCurFilter(GetCurrentFilter(PATH_EXPORT));
}

bool GlpDoc::ExportDoc(const XData& data, const SV::String& file, const SV::String& filter)
{
    auto* part = dynamic_cast<GlpDocData*>(data.GetDocData(XID));
    if (!part || !filter.IEquals(SV::String(EXPORT_FILTER))) return false;
    m_exportInfo.SetHeading(part->GetTrailPath());
    const std::string text = part->GetTrail().GetTrailText(m_exportInfo);
    // Beside the target first, so that a failed export leaves the old file.
    const XERROR e = GlpReplaceFile(file, text, SV::String("TEXT"));
    if (e != XERR_NONE) {
        ShowXErrorMessage(e, file.GetStr());
        return false;
    }
    return true;
}
