/*
 * Tells which array variant is active, finds the image window's editor and overlays, switches
 * dialog resources, and reads and writes the configuration tables. InitArrayConfigTables has to
 * run before the tables are used: it stores their paths in one shared ConfigTables object, from
 * which the readers, writers and path getters take them. ReadTable also records there where a
 * table was refused, and TablePlace turns that into text for a message. Template files go through
 * XLoader instead and leave that record alone.
 */
#include "modules/array-measurement/array_module.h"

#include "array/display/grid_entry_editor.h"
#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_template_data.h"
#include "array/grid/grid_template_list.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/persist/file_io.h"
#include "base/persist/loader.h"
#include "base/persist/text_loader.h"
#include "framework/app/x_app.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_document.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/documents/url_link_list.h"
#include "image/display/gray_scale_image.h"
#include "image/display/multi_gray_scale_image.h"
#include "platform/sv/application.h"
#include "platform/sv/date_time.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/international.h"
#include "platform/sv/res_mgr.h"

#include <memory>
#include <new>
#include <vector>

namespace {

// The paths stay empty until InitArrayConfigTables fills them. An empty link path makes
// SaveArrayUrlLinks return without writing.
struct ConfigTables
{
    SV::String spot;
    SV::String field;
    SV::String grid;
    SV::String links;
    // Whether the link table was read without error, and the list as it
    // stood after the read.
    bool linksRead = false;
    std::vector<UrlLink> linksAtRead;
    // The table whose last read was refused, and the line it was refused
    // at (0 when the file as a whole was).
    SV::String refusedPath;
    int refusedLine = 0;
};

// Built on the first call and shared by all later ones, so a reference to it or to one of its
// paths stays valid while the text behind it can change.
ConfigTables& Tables()
{
    static ConfigTables tables;
    return tables;
}

SV::String InFolder(const SV::String& folder, const char* name)
{
    SV::DirEntry entry(folder);
    entry += SV::DirEntry(SV::String(name));
    return entry.GetFull();
}

// Every call overwrites the one refusal record, whichever table it reads. A good read of one table
// therefore wipes the place of an earlier failure in another, so TablePlace has to be asked before
// the next read.
XERROR ReadTable(const SV::String& path, const TLoadList::RegisterLink& link)
{
    TLoader reader(path.GetStr(), TLOADER_READ);
    const XERROR e = reader.Read(link, nullptr);
    ConfigTables& t = Tables();
    t.refusedPath = e != XERR_NONE ? path : SV::String();
    // The line is kept only when the reader itself reports the error that Read returned. Otherwise
    // it is 0, and TablePlace gives the bare path.
    t.refusedLine = e != XERR_NONE && reader.GetError() == e ? reader.GetErrorLine() : 0;
    return e;
}

// Written beside the table and renamed into place once complete: a save cut
// short leaves the old table whole.
XERROR WriteTable(const SV::String& path, const TLoadList::RegisterLink& link)
{
    return TLoader::WriteWhole(path.GetStr(), link);
}

} // namespace

// The order of the tests decides: with a compare document loaded the answer is COMPARE even in the
// microarray study. Without an application it is FILTER.
ArrayVariant GetArrayVariant()
{
    const XApp* app = XApp::Get();
    if (!app) return ArrayVariant::FILTER;
    if (app->XDocAtXId(XID_ARRAY_COMPARE)) return ArrayVariant::COMPARE;
    if (app->GetUniqueStudyId() == STUDY_MICROARRAY) return ArrayVariant::SLIDE;
    return ArrayVariant::FILTER;
}

bool IsCompareVariant()
{
    return GetArrayVariant() == ArrayVariant::COMPARE;
}

// Looks at the study alone, so it can be true while GetArrayVariant answers COMPARE.
bool IsSlideStudy()
{
    const XApp* app = XApp::Get();
    return app && app->GetUniqueStudyId() == STUDY_MICROARRAY;
}

short GetArrayImageWindowId()
{
    return GetArrayVariant() == ArrayVariant::SLIDE ? XID_ARRAY_MULTI_IMAGE : XID_ARRAY_IMAGE;
}

GridEntryEditor* GetActiveGridEntryEditor(const XData* data)
{
    if (!data) return nullptr;
    const XDocWin* window = data->GetDocWindow(GetArrayImageWindowId());
    return window ? dynamic_cast<GridEntryEditor*>(window->GetXEditor()) : nullptr;
}

bool IsArrayImageWindow(const XDocWin* window)
{
    return window && (window->XId() == XID_ARRAY_IMAGE || window->XId() == XID_ARRAY_MULTI_IMAGE);
}

// The window's id is also the id of the data part behind it, which is how the image is found.
ImgOverlayManager* GetArrayImageOverlayManager(const XDocWin* window)
{
    if (!IsArrayImageWindow(window)) return nullptr;
    XData* data = window->GetXData();
    XDocData* part = data ? data->GetDocData(window->XId()) : nullptr;
    // A cast of a null part gives null, so missing data falls through both tests to the last
    // return.
    if (auto* grey = dynamic_cast<GrayScaleImage*>(part)) return &grey->GetOverlayManager();
    if (auto* multi = dynamic_cast<MultiGrayScaleImage*>(part)) return &multi->GetOverlayManager();
    return nullptr;
}

ArrayDialogResources::ArrayDialogResources()
{
    const XApp* app = XApp::Get();
    const XDocument* document = app ? app->XDocAtXId(XID_ARRAY_RESULTS) : nullptr;
    if (!document || !document->GetResManager()) return;
    // The call hands back the manager that was current until now, which the destructor needs.
    m_previous = document->SetResManager();
    m_valid = true;
}

ArrayDialogResources::~ArrayDialogResources()
{
    // m_valid decides, not m_previous, so a null previous manager would be put back as well.
    // Nested scopes have to end in reverse order, since each restores what it found.
    if (m_valid) SV::Resource::SetResManager(m_previous);
}

void InitArrayConfigTables(const SV::String& configFolder)
{
    ConfigTables& t = Tables();
    // The order is fixed: the paths below pick their names by index.
    const char* names[] = {"arr-spot.tbl", "arr-field.tbl", "arr-grid.tbl", "arrlink.tbl"};
    if (const XApp* app = XApp::Get())
        for (const char* name : names)
            (void)app->CheckConfigFile(SV::String(name));
    t.spot = InFolder(configFolder, names[0]);
    t.field = InFolder(configFolder, names[1]);
    t.grid = InFolder(configFolder, names[2]);
    t.links = InFolder(configFolder, names[3]);
    t.linksRead = UrlLinkListFactory::Read(t.links) == XERR_NONE;
    // Copied even after a failed read, so whatever the list holds then is the state later changes
    // are measured against.
    t.linksAtRead = UrlLinkListFactory::Instance()->GetLinks();
}

XERROR SaveArrayUrlLinks()
{
    ConfigTables& t = Tables();
    if (t.links.Len() == 0) return XERR_NONE;
    const bool changed = UrlLinkListFactory::Instance()->GetLinks() != t.linksAtRead;
    // A table that was read is written even when nothing changed. After a failed read that left 2
    // links, a save with the same 2 writes nothing, while a third link added since makes the list
    // differ and is written.
    if (!t.linksRead && !changed) return XERR_NONE;
    const XERROR error = UrlLinkListFactory::Write(t.links);
    // The link state is left as it was on failure, so a later save tries again.
    if (error != XERR_NONE) {
        XErrorMessage(error, t.links.GetStr());
        return error;
    }
    // What stands in the file now is the list.
    t.linksRead = true;
    t.linksAtRead = UrlLinkListFactory::Instance()->GetLinks();
    return XERR_NONE;
}

// The list in UrlLinkListFactory is not touched. A save after this does nothing, because the link
// path is empty.
void ResetArrayConfigTables()
{
    Tables() = ConfigTables();
}

SV::String TablePlace(const SV::String& path)
{
    const ConfigTables& t = Tables();
    if (t.refusedLine <= 0 || !(t.refusedPath == path)) return path;
    SV::String place = path;
    place += ", line ";
    place += SV::String(t.refusedLine);
    return place;
}

const SV::String& GetSpotTablePath()
{
    return Tables().spot;
}

const SV::String& GetFieldTablePath()
{
    return Tables().field;
}

const SV::String& GetGridTablePath()
{
    return Tables().grid;
}

const SV::String& GetUrlLinkTablePath()
{
    return Tables().links;
}

XERROR ReadSpottingPatterns(SpottingMatrixInfoList& list)
{
    // Emptied before the read, so no earlier entry survives, not even when the read fails.
    list = SpottingMatrixInfoList();
    return ReadTable(Tables().spot, TLoadList::RegisterLink([&](TLoadList* l, int a, void*) {
                         list.TRegistrate(l, a);
                     }));
}

XERROR WriteSpottingPatterns(SpottingMatrixInfoList& list)
{
    return WriteTable(Tables().spot, TLoadList::RegisterLink([&](TLoadList* l, int a, void*) {
                          list.TRegistrate(l, a);
                      }));
}

XERROR ReadFieldPatterns(FieldMatrixInfoList& list)
{
    list = FieldMatrixInfoList();
    return ReadTable(Tables().field, TLoadList::RegisterLink([&](TLoadList* l, int a, void*) {
                         list.TRegistrate(l, a);
                     }));
}

XERROR WriteFieldPatterns(FieldMatrixInfoList& list)
{
    return WriteTable(Tables().field, TLoadList::RegisterLink([&](TLoadList* l, int a, void*) {
                          list.TRegistrate(l, a);
                      }));
}

XERROR ReadTemplateNames(GridTemplateList& list)
{
    // This list and ReadInternTemplate share the grid table, each with its own registration.
    list = GridTemplateList();
    return ReadTable(Tables().grid, TLoadList::RegisterLink([&](TLoadList* l, int a, void* d) {
                         list.RegistrateNameList(l, a, d);
                     }));
}

XERROR WriteTemplateNames(GridTemplateList& list)
{
    return list.WriteNameList(Tables().grid);
}

SV::String TemplateNameOfFile(const SV::String& file)
{
    SV::String name = SV::DirEntry(file).GetName();
    name += " (";
    name += SV::Application::GetAppInternational().GetDate(GetFileDateTime(file).GetDatePart());
    name += ")";
    return name;
}

XERROR ReadTemplateFile(GridData& grid, const SV::String& file)
{
    // A whole evaluation (the template export) holds the array in the block
    // of its study: the active study's when the file has one, else the
    // file's own. A file of the grid's items alone is read as it stands.
    short tag = -1;
    // Only the study's tag is wanted from the scratch data, which is gone before the file is read
    // for real. The tag stays -1 without an application, when the info cannot be loaded or when it
    // lists no study; the file is then read as plain grid items.
    if (XApp* app = XApp::Get()) {
        std::unique_ptr<XData> scratch(new (std::nothrow) XData(app, 1, false));
        if (!scratch) return XERR_MEMORY;
        if (scratch->LoadInfo(file) == XERR_NONE && scratch->GetStudyInfo().size() > 0) {
            const StudyInfoList& studies = scratch->GetStudyInfo();
            tag = studies.GetCurrentLoadTag();
            // A study of the file replaces the default tag only when both its unique id and its
            // family id match the active study.
            if (const Study* active = app->GetActiveStudy())
                if (const StudyInfo* own =
                        studies.SearchByStudyId(active->GetUniqueId(), active->GetFamilyId()))
                    tag = own->GetLoadTag();
        }
    }
    // Set only when the innermost registration runs, which tells a successful read that met no
    // array block from one that reached the grid.
    bool found = false;
    if (tag >= 0) {
        XLoader reader(file, XLOAD_LOAD, nullptr, nullptr, nullptr, XLOADER_BACKUP);
        const XERROR e = reader.Read(
            XLoadList::RegisterLink([&](XLoadList* list, short, void*) {
                // The registrations nest as the blocks do: the study's tag, the result table's id
                // within it, then the grid's own items.
                list->Registrate(tag, XLoadList::RegisterLink([&](XLoadList* study, short, void*) {
                                     study->Registrate(XID_ARRAY_RESULTS,
                                                       XLoadList::RegisterLink(
                                                           [&](XLoadList* part, short a, void*) {
                                                               found = true;
                                                               grid.Registrate(part, a);
                                                           }));
                                 }));
            }),
            nullptr);
        if (e != XERR_NONE) return e;
        if (found) return XERR_NONE;
        // An evaluation without array data is no array template.
        return XERR_BADFORMAT;
    }
    XLoader reader(file, XLOAD_LOAD, nullptr, nullptr, nullptr, XLOADER_BACKUP);
    if (!reader.IsOK()) return reader.GetLastError();
    return reader.Read(
        XLoadList::RegisterLink([&](XLoadList* l, short a, void*) { grid.Registrate(l, a); }),
        nullptr);
}

// A refusal is recorded under the grid table's path, so TablePlace can name the line here too.
XERROR ReadInternTemplate(GridTemplateData& data, const SV::String& identifier)
{
    return ReadTable(Tables().grid, TLoadList::RegisterLink([&](TLoadList* l, int a, void*) {
                         data.RegistrateTemplate(l, a, identifier.GetStr());
                     }));
}
