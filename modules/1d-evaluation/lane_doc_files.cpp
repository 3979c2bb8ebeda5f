// The files of the 1D profile document: the native profile file (".VPF"),
// text profiles opened as a new evaluation, the profile text export, and the
// band table's exports through the graph-and-table document.
#include "modules/1d-evaluation/lane_doc.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/data/x_command.h"
#include "graphtable/core/x_column.h"
#include "graphtable/documents/configured_export_commands.h"
#include "gui/x_file_dialog.h"
#include "modules/1d-evaluation/lane_dialogs.h"
#include "modules/1d-evaluation/lane_doc_data.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"

namespace {

// Shows the band table's "Profile" column while it lives, when the table
// holds the bands of more than one profile and the column is hidden.
class ProfileColumnForExport
{
public:
    static constexpr unsigned short COLUMN_PROFILE = 1;

    ProfileColumnForExport(LaneDocData& lanes, bool wanted)
    {
        if (!wanted) return;
        const LaneList& list = lanes.GetLanes();
        int profiles = 0;
        for (int c = 0; c < list.GetChannelCount(); ++c)
            for (const LaneList::LanePtr& lane : list)
                if (lane && lane->IsSelected(c) && lane->GetImgProfile(c)) ++profiles;
        if (profiles < 2) return;
        m_column = lanes.GetColumns().ColumnById(COLUMN_PROFILE);
        if (m_column && m_column->IsVisible()) m_column = nullptr;
        if (m_column) m_column->SetVisible(true);
    }
    ~ProfileColumnForExport()
    {
        if (m_column) m_column->SetVisible(false);
    }
    ProfileColumnForExport(const ProfileColumnForExport&) = delete;
    ProfileColumnForExport& operator=(const ProfileColumnForExport&) = delete;

private:
    XColumn* m_column = nullptr;
};

} // namespace

int LaneDoc::ProfileFileKind(const SV::String& file)
{
    const std::string name = file.StdString();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return 1;
    const SV::String extension(name.substr(dot + 1).c_str());
    if (extension.IEquals(SV::String("VPF"))) return 2;
    if (extension.IEquals(SV::String("WMF"))) return 0;
    if (extension.IEquals(SV::String("TXT"))) return 3;
    return 1;
}

XERROR LaneDoc::WriteProfileFile(LaneDocData& data, const SV::String& file)
{
    // Flags 1: written beside the old file and put in its place when complete.
    XLoader loader(file.GetStr(), 1, nullptr, nullptr, nullptr, 1);
    XERROR error = loader.GetLastError();
    if (error == XERR_NONE) error = loader.Write(&data);
    const XERROR closed = XERROR(loader.Close());
    return error != XERR_NONE ? error : closed;
}

bool LaneDoc::HasFileFormat(const SV::String& file, const SV::String&) const
{
    const SV::String extension = SV::DirEntry(file).GetExtension();
    return extension.IEquals(SV::String("txt")) || extension.IEquals(SV::String("vpf"));
}

void LaneDoc::AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const
{
    if (kind == PATH_EXPORT) {
        auto* simple = dynamic_cast<XSimpleCommand0200Ex*>(command);
        if (!simple || simple->GetParam() == GetNthMenuId(0))
            dialog.AddFilter(SV::String(FILTER_PROFILE_TEXT), SV::String("*.txt"),
                             SV::String("TEXT"));
    }
    GraphTableDoc::AddFilter(dialog, kind, command);
}

bool LaneDoc::LoadDoc(XData& data, const SV::String& file, const SV::String&)
{
    (void)CreateMissingDocData(data);
    LaneDocData* lanes = GetLaneDocData(&data);
    if (!lanes) return false;
    switch (ProfileFileKind(file)) {
    case 1:
    case 3:
        return lanes->Load(file, ProfileFileKind(file));
    case 2: {
        // The document data, and whether the file's entries were those of a
        // profile file: a damaged header can lead the reader into the middle
        // of the data, where it meets no entry it knows.
        struct Reader : XLoadData
        {
            LaneDocData& lanes;
            bool foreign = false;
            explicit Reader(LaneDocData& l) : lanes(l) {}
            void Registrate(XLoadList* list, short access, void* user) override
            {
                lanes.Registrate(list, access, user);
                list->RegistrateNotify(XLoadList::RegisterLink(
                    [this](XLoadList* l, short, void*) { foreign = l->HasUnrecognized(); }));
            }
        } reader(*lanes);
        XLoader loader(file.GetStr(), 0, nullptr, nullptr, nullptr, 1);
        XERROR error = loader.GetLastError();
        if (error == XERR_NONE) error = loader.Read(&reader);
        const XERROR closed = XERROR(loader.Close());
        if (error == XERR_NONE) error = closed;
        if (error != XERR_NONE) {
            ShowXErrorMessage(error, file.GetStr());
            return false;
        }
        if (lanes->GetLanes().GetCount() == 0) {
            SV::String text("The profile file\n");
            text += file;
            text += reader.foreign ? SV::String("\nholds no lanes: its entries are not those of a "
                                                "profile file, which may be damaged.")
                                   : SV::String("\nholds no lanes.");
            text.ConvertLineEnd();
            SV::WarningBox box(SV::Application::GetAppWindow(), SV::WB_OK, text);
            (void)box.Execute();
            return false;
        }
        if (XApp* app = XApp::Get()) app->InitData(data, INITDATA_NEW);
        return true;
    }
    default:
        return false;
    }
}

bool LaneDoc::SaveDoc(XData& data, const SV::String& file, const SV::String&, bool)
{
    // Without 1D data nothing is written, and saying so is the answer.
    LaneDocData* lanes = GetLaneDocData(&data);
    if (!lanes) return false;
    if (WriteProfileFile(*lanes, file) != XERR_NONE) return false;
    data.ClearDirty();
    (void)ChangeCurrentPath(XGetPath(file), PATH_SAVE);
    (void)ChangeCurrentFilter(SV::String(FILTER_PROFILE), PATH_SAVE);
    return true;
}

bool LaneDoc::CheckProfileExportInfo()
{
    XApp* app = XApp::Get();
    D1ResourceScope scope(this);
    DlgProfileExport dialog(app ? static_cast<SV::Window*>(app->GetActiveDocWin()) : nullptr);
    if (app && app->GetActiveData()) app->GetActiveData()->InitDialog(dialog, 2);
    dialog.SetExportInfo(m_exportInfo);
    if (dialog.Execute() == 0) return false;
    dialog.GetExportInfo(m_exportInfo);
    m_exportInfo.WriteConfig(this, SV::String());
    return true;
}

bool LaneDoc::ExportDoc(const XData& data, const SV::String& file, const SV::String& filter)
{
    LaneDocData* lanes = GetLaneDocData(&data);
    if (!lanes) return false;
    if (filter.IEquals(SV::String(FILTER_PROFILE)))
        return WriteProfileFile(*lanes, file) == XERR_NONE;
    if (filter.IEquals(SV::String(FILTER_PROFILE_TEXT))) {
        if (!CheckProfileExportInfo()) return false;
        return lanes->Export(file, m_exportInfo);
    }
    if (filter.IEquals(SV::String(GraphTableDoc::FILTER_DATA))) {
        // The rows of the bands as they are now, also when no window shows
        // them and so keeps them up to date.
        (void)lanes->InitReport();
        AutoExportTableCommand command(const_cast<XData&>(data), this, &lanes->GetTablePart(),
                                       &lanes->GetTableExportParameter(), file, GetTableName());
        return command.DoAction();
    }
    // The band numbers start again in each profile: a table of several
    // profiles is exported with the column that names each row's profile
    // (as it is printed); the table on screen keeps its columns.
    ProfileColumnForExport profileColumn(*lanes, filter.IEquals(SV::String(FILTER_TEXT)) ||
                                                     filter.IEquals(SV::String(FILTER_EXCEL)));
    return GraphTableDoc::ExportDoc(data, file, filter);
}
