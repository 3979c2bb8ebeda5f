/*
 * Holds one evaluation's regions with their report, names, labels, legends and units, and keeps
 * these in step with each other and with the image. The constructor gives a new object its
 * columns, Registrate connects the members with the evaluation file, InitData puts loaded values
 * in order, and ImageInit binds the image and takes over its units. Later changes are collected as
 * bits in m_pending and worked off by Update in a fixed order: calibration, groups, report,
 * drawing, messages, labels. The image may be missing at any time, so code that measures or draws
 * has to test m_image first.
 */
#include "modules/2d-densitometry/region_doc_data.h"

#include "base/geometry/format_util.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/x_unit.h"
#include "data2d/region/file_bounds.h"
#include "data2d/region/region_overlay.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_document.h"
#include "graphtable/core/foreign_column.h"
#include "graphtable/documents/table_draw_window.h"
#include "image/display/gray_scale_image.h"
#include "modules/2d-densitometry/d2_cali_doc_data.h"
#include "modules/2d-densitometry/legend_overlay_list.h"
#include "modules/2d-densitometry/normalizer_doc_data.h"
#include "modules/2d-densitometry/region_config.h"
#include "modules/2d-densitometry/region_doc.h"
#include "modules/2d-densitometry/region_report_export.h"
#include "modules/2d-densitometry/region_report_interface.h"
#include "modules/2d-densitometry/region_texts.h"

#include <algorithm>
#include <cmath>

namespace {

// Tags of the region table's block (named apart from the table base's own).
enum : int
{
    // These numbers identify the entries in stored evaluations: a changed or reused one would make
    // existing files read wrongly. The tags with OLD in their names are registered only for
    // reading, so saving does not write them.
    RTAG_REGIONS = 1,
    RTAG_REPORT = 2,
    RTAG_OLD_LABEL_MODE = 3,
    RTAG_OLD_FONT = 4,
    RTAG_NAME_TABLE = 5,
    RTAG_INTENSITY_NAME = 6,
    RTAG_DENSITY_NAME = 7,
    RTAG_QUANTITY_NAME = 8,
    RTAG_CONCENTRATION_NAME = 9,
    RTAG_NORMALIZED = 10,
    RTAG_PRINT = 12,
    RTAG_OLD_FREE_FORMAT = 13,
    RTAG_LEGENDS = 14,
    RTAG_PAGE_TOTAL = 15,
    RTAG_LABELS = 16,
    RTAG_LEGEND_X = 17,
    RTAG_LEGEND_Y = 18,
    RTAG_MASTER_DESCRIPTOR = 19,
    RTAG_EXPORT = 20,
    // In the report block.
    RTAG_OLD_GROUPS = 100,
    // These entries share one list with what the table base registers for its report, so they must
    // not meet a tag used there.
    RTAG_AVERAGES = 101,
    RTAG_GROUPS = 102,
    // In the label block.
    RTAG_OLD_FORMATS = 1,
    // The numbers repeat some of those above without a clash, because the label block has a list
    // of its own.
    RTAG_FREE_FORMAT = 2,
    RTAG_LABEL_MODE = 3,
    RTAG_LABEL_FORMAT = 4,
};

// The old label formats considered: the modes 0 to 3.
constexpr short kOldFormats = 4;

// Loading and importing both count as reading; each other mode takes the writing side of the
// registration.
bool Reading(short mode)
{
    return mode == XLOAD_LOAD || mode == XLOAD_IMPORT;
}

// A legend place in pictures from the output's corner: a damaged one (not
// a number, or hundreds of pictures away, which would overflow the
// legend's coordinates) is not taken.
bool UsableLegendPos(const DPoint& p)
{
    // The limit itself still passes, and both coordinates must pass: (-0.5, 100) is taken, while
    // (0, 100.5) and a pair with one NaN are not.
    const auto usable = [](double v) { return std::isfinite(v) && std::fabs(v) <= 100; };
    return usable(p.X()) && usable(p.Y());
}

// Marks the accesses after which the content comes from storage. Clean-up that would disturb a
// user at work, such as clearing the selection, depends on this test.
bool LoadedAccess(INITDATA_ACCESS type)
{
    return type == INITDATA_LOADED || type == INITDATA_LOADED_FILE;
}

const char* DefaultQuantityName()
{
    return GetQuantityText();
}

} // namespace

RegionDocData::RegionDocData(RegionDoc* doc, short id, XData* data)
    : TableDocData(doc, id, data), m_regionList(*this),
      m_legends(std::make_unique<LegendOverlayList>(this))
{
    // The interface must be in place before the columns, which are set up through it a few lines
    // below.
    SetReportInterface(std::make_shared<RegionReportInterface>(*this));
    SetTableExportParameter(RegionReportConfiguredExportParameter(
        doc ? doc->GetName() : SV::String(), doc ? doc->XId() : short(XID_REGION_TABLE)));
    // The columns of a new report, which a stored report pastes its own onto.
    InitColumns();
    GetReportInterface()->InitColumns(GetTableExportParameter().GetColumnList());
}

RegionDocData::~RegionDocData()
{
    // The report's rows and labels go with the list: nothing reads them after.
    SetReportInterface(nullptr);
}

// Null if there is no interface or one of another class; the callers here then leave out their
// work on the columns.
RegionReportInterface* RegionDocData::GetRegionReportInterface() const
{
    return dynamic_cast<RegionReportInterface*>(GetReportInterface());
}

// Looked up on each use instead of being kept: the part exists only in some evaluations, so null
// is an ordinary result that callers must expect.
NormalizerDocData* RegionDocData::GetNormalizer() const
{
    XData* data = GetXData();
    return data ? dynamic_cast<NormalizerDocData*>(data->GetDocData(XID_NORMALIZER)) : nullptr;
}

void RegionDocData::MsgToAll(short sender, int message, XParam param)
{
    // The evaluation goes along with the message so that receivers can find the parts it concerns.
    // Without an application object the message is dropped.
    if (XApp* app = XApp::Get()) app->MsgToAll(sender, message, param, GetXData());
}

bool RegionDocData::StudyAppliesMasterTable() const
{
    XData* data = GetXData();
    return data && data->ApplyMasterNameTable();
}

std::vector<RegionOverlay*> RegionDocData::SelectedRegions() const
{
    // The pointers come in list order and still belong to the list, so they must not be used after
    // a region has been removed. Entries that are empty or not regions are skipped.
    std::vector<RegionOverlay*> selected;
    for (const OverlayPtr& o : m_regionList)
        if (auto* r = dynamic_cast<RegionOverlay*>(o.get()); r && r->IsSelected())
            selected.push_back(r);
    return selected;
}

// ------------------------------------------------------------- evaluation file

void RegionDocData::DefaultNames()
{
    m_intensityName = GetIntensityText();
    m_densityName = GetDensityText();
    m_quantityName = DefaultQuantityName();
    m_concentrationName = GetConcentrationText();
}

// One registration serves both directions: each tag is tied to a member or a handler, and the mode
// decides whether the reading or the writing handlers are entered. A new stored value needs its
// own tag here.
void RegionDocData::Registrate(XLoadList* list, short mode, void*)
{
    // Set before the names are registered, so that a file without one of them ends up with the
    // default and not with the name from the settings. An import keeps the present names in that
    // case.
    if (mode == XLOAD_LOAD) DefaultNames();
    const bool reading = Reading(mode);
    list->Registrate(RTAG_REPORT,
                     XLoadList::RegisterLink(this, &RegionDocData::RegistrateReportBlock));
    list->Registrate(RTAG_REGIONS,
                     XLoadList::RegisterLink(static_cast<RegOverlayList*>(&m_regionList),
                                             &RegOverlayList::RegistrateList));
    if (reading) {
        list->Registrate(RTAG_OLD_FONT,
                         XLoadList::RegisterLink(this, &RegionDocData::RegistrateOldFont));
        list->Registrate(RTAG_OLD_LABEL_MODE,
                         XLoadList::LoaderLink(this, &RegionDocData::ReadOldLabelMode));
        list->Registrate(RTAG_OLD_FREE_FORMAT,
                         static_cast<XLoadData*>(&m_regionList.GetFreeRegionLabelFormat()));
    }
    list->Registrate(RTAG_LABELS,
                     XLoadList::RegisterLink(this, &RegionDocData::RegistrateLabelBlock));
    list->Registrate(RTAG_PAGE_TOTAL, static_cast<XLoadData*>(&m_regionList.GetPageTotal()));
    // The file holds only a key of the name table, not its content; on reading, the table is
    // loaded again by that key.
    if (reading)
        list->Registrate(RTAG_NAME_TABLE,
                         XLoadList::LoaderLink(this, &RegionDocData::LoadNameTableKey));
    else
        list->Registrate(RTAG_NAME_TABLE,
                         XLoadList::LoaderLink(this, &RegionDocData::SaveNameTableKey));
    list->Registrate(RTAG_INTENSITY_NAME, &m_intensityName);
    list->Registrate(RTAG_DENSITY_NAME, &m_densityName);
    list->Registrate(RTAG_QUANTITY_NAME, &m_quantityName);
    list->Registrate(RTAG_CONCENTRATION_NAME, &m_concentrationName);
    list->Registrate(RTAG_NORMALIZED, &m_normalized, 1);
    list->Registrate(RTAG_PRINT, static_cast<XLoadData*>(&GetPrintInfo()));
    list->Registrate(RTAG_LEGENDS,
                     XLoadList::RegisterLink(static_cast<ImgOverlayList*>(m_legends.get()),
                                             &ImgOverlayList::RegistrateList));
    list->Registrate(RTAG_LEGEND_X, &m_legendPos.X(), 1);
    list->Registrate(RTAG_LEGEND_Y, &m_legendPos.Y(), 1);
    // The descriptor's own method takes only the list and the mode, so the user pointer is dropped
    // here.
    list->Registrate(RTAG_MASTER_DESCRIPTOR,
                     XLoadList::RegisterLink([this](XLoadList* l, short m, void*) {
                         m_masterDescriptor.Registrate(l, m);
                     }));
    GetTableExportParameter().Registrate(RTAG_EXPORT, list, mode);
}

void RegionDocData::RegistrateReportBlock(XLoadList* list, short mode, void* user)
{
    // The base enters its own report data first; the groups and averages are added to the same
    // list.
    RegistrateReport(list, mode, user);
    const bool reading = Reading(mode);
    if (reading) {
        list->Registrate(RTAG_OLD_GROUPS,
                         XLoadList::LoaderLink(this, &RegionDocData::ReadOldGroups));
        list->Registrate(RTAG_GROUPS, XLoadList::LoaderLink(this, &RegionDocData::ReadGroups));
    } else {
        list->Registrate(RTAG_GROUPS, XLoadList::LoaderLink(this, &RegionDocData::WriteGroups));
    }
    // Averages are written only if there are some, but their entry is offered on each reading
    // because the file decides whether it is there.
    if (reading || !m_regionList.GetAverages().empty())
        list->Registrate(RTAG_AVERAGES, &m_regionList.GetAverages());
}

void RegionDocData::ReadOldGroups(XLoader* loader, void*)
{
    (void)m_regionList.GetGroups().Read(loader);
}

void RegionDocData::ReadGroups(XLoader* loader, void*)
{
    (void)m_regionList.GetGroups().ReadEx(loader);
}

// Counterpart of ReadGroups: WriteEx and ReadEx must keep the same layout. ReadOldGroups uses the
// separate Read for the older entry, which a change to this pair must leave alone.
void RegionDocData::WriteGroups(XLoader* loader, void*)
{
    (void)m_regionList.GetGroups().WriteEx(loader);
}

void RegionDocData::RegistrateOldFont(XLoadList* list, short, void*)
{
    list->Registrate(1, &m_oldFont);
    // The font is passed on only once its block has been read. It is read into a member because
    // the registered address must still be valid then; the copy is made transparent before the
    // list gets it.
    list->RegistrateNotify(XLoadList::RegisterLink([this](XLoadList*, short, void*) {
        SV::Font font = m_oldFont;
        font.ChangeTransparent(true);
        m_regionList.SetLabelFont(font);
    }));
}

void RegionDocData::ReadOldLabelMode(XLoader* loader, void*)
{
    short mode = 0;
    // An entry that cannot be read leaves the present mode. The older entry holds just the number,
    // so the mode is set the ordinary way here, unlike the label block, which restores it beside
    // its stored formats.
    if (loader->ReadShortItem(&mode, 1)) m_regionList.SetRegionLabelMode(mode);
}

void RegionDocData::RegistrateLabelBlock(XLoadList* list, short mode, void*)
{
    if (Reading(mode))
        list->Registrate(RTAG_OLD_FORMATS,
                         XLoadList::LoaderLink(this, &RegionDocData::ReadOldLabelFormats));
    list->Registrate(RTAG_FREE_FORMAT,
                     static_cast<XLoadData*>(&m_regionList.GetFreeRegionLabelFormat()));
    // The mode is read into a field of its own and given back to the list
    // after the block, without the formats it would otherwise copy: both
    // formats are stored beside it.
    m_storedLabelMode = m_regionList.GetRegionLabelMode();
    // Stays 0 if the block has no mode entry, and the notification below then leaves the list's
    // mode alone. Without the reset, a mark from an earlier reading could restore a mode this file
    // does not contain.
    m_labelModeRead = 0;
    list->Registrate(RTAG_LABEL_MODE, &m_storedLabelMode, 1, &m_labelModeRead);
    list->Registrate(RTAG_LABEL_FORMAT,
                     static_cast<XLoadData*>(&m_regionList.GetRegionLabelFormat()));
    if (Reading(mode))
        list->RegistrateNotify(XLoadList::RegisterLink([this](XLoadList*, short, void*) {
            if (m_labelModeRead) m_regionList.RestoreRegionLabelMode(m_storedLabelMode);
        }));
}

void RegionDocData::ReadOldLabelFormats(XLoader* loader, void*)
{
    short n = 0;
    // A count of zero or less ends here, before the conversions to unsigned types below, where -1
    // would turn into 4294967295.
    if (!loader->ReadShortItem(&n, 1) || n <= 0) return;
    // The count comes from the file: the selection bytes must lie within
    // the entry (a damaged count would otherwise size the buffer).
    // A count beyond the entry is damage: the entry is left unread and the
    // current format stays.
    if (uint32_t(n) > loader->Available()) return;
    std::vector<unsigned char> selected(size_t(n), 0);
    if (!loader->ReadByteItem(selected.data(), n)) return;
    // Each format is read even if it is not selected, since the next one follows it in the entry.
    // With selection bytes 0, 0, 1, 0 the formats 0 and 1 are read and skipped, format 2 is taken
    // over together with mode 2, and format 3 is not read. With a count of 6 only the first four
    // are looked at; if none is selected, the current format and mode stay.
    for (short i = 0; i < std::min(n, kOldFormats); ++i) {
        RegionLabelFormat format;
        if (loader->Read(&format) != XERR_NONE) return;
        if (!selected[size_t(i)]) continue;
        RegionLabelFormat& current = m_regionList.GetRegionLabelFormat();
        current.SetColumnSelection(format.GetColumnSelection());
        current.SetLabelFlags(format.GetLabelFlags());
        current.SetDrawFlags(format.GetDrawFlags());
        current.SetFont(format.GetFont());
        m_regionList.RestoreRegionLabelMode(i);
        return;
    }
}

void RegionDocData::LoadNameTableKey(XLoader* loader, void*)
{
    SV::String key;
    // Without a readable key the work table stays as it is.
    if (!loader->ReadStringItem(&key, 1)) return;
    ApplyWorkNameTableKey(key, StudyAppliesMasterTable());
}

void RegionDocData::SaveNameTableKey(XLoader* loader, void*)
{
    const SV::String key = m_workTable.MakeKey();
    (void)loader->WriteStringItem(&key, 1);
}

// Keys from the evaluation file, from the settings and from an import all pass through here, each
// with the present evaluation's answer on whether the master table applies.
void RegionDocData::ApplyWorkNameTableKey(const SV::String& key, bool fromMaster)
{
    (void)LoadWorkNameTable(key, m_workTable, fromMaster);
}

// ------------------------------------------------------------- life cycle

void RegionDocData::InitData(XData& data, INITDATA_ACCESS type)
{
    // Runs in the order clean, initialise, number: damaged content is removed before the list is
    // initialised, and the number counter is taken from what is left. With INITDATA_IDLE, as
    // LoadConfig calls it, the steps for loaded evaluations are skipped.
    m_initState = type;
    // Regions of a damaged file far outside the image go before any work
    // is sized by their coordinates.
    if (LoadedAccess(type))
        if (const RegionImage image = RegionImageOf(&data); image.IsValid())
            if (const auto raw = image.grey->GetImageRawData()) {
                // The limits come from the image's width and height in pixels, so without an image
                // or its raw data no region is left out here. The user is told only if something
                // was removed.
                const SV::String gone = m_regionList.LeaveOutBeyond(
                    FileBounds::AroundImage(raw->GetDataWidth(), raw->GetDataHeight()));
                if (!gone.IsEmpty()) FileBounds::TellDamaged(data.GetFullName(), gone);
            }
    // One bad coordinate replaces both, so the legend does not end up at a mix of stored and
    // default place.
    if (LoadedAccess(type) && !UsableLegendPos(m_legendPos))
        m_legendPos = DPoint(DefaultLegendPos, DefaultLegendPos);
    m_regionList.InitData(type);
    if (LoadedAccess(type)) {
        GetColumns().Sort();
        const RegionLabelFormat& format = m_regionList.GetRegionLabelFormat();
        // Legends read from the file are dropped if the label format shows no labels or switches
        // the legend off.
        if (!format.HasLabel() || format.HasLabelFlags(REGLABEL_LEGEND_OFF)) m_legends->clear();
        m_regionList.UpdateLabels();
        m_regionList.InitTimeStamps(data.GetUserFullName(), data.GetUserId(),
                                    data.GetLastChanged());
        (void)data.CmdToXId(XID_TRANSFORM_DATA, 1, 0);
        // A file can bring selections along. Table rows, regions and report each keep their own,
        // so all three are cleared before the rows are sorted.
        UnselectAllRows();
        (void)m_regionList.UnselectAll();
        (void)m_regionList.ReportUnselectAll();
        Resort();
    }
    // This is the last number in use, not the next free one: AddRegion counts up before it
    // assigns, so after a last number of 7 the new region gets 8.
    m_nextRegionNumber = m_regionList.GetLastRegionNumber();
    const bool master = data.ApplyMasterNameTable();
    AttachToMasterNameTable(m_workTable, master);
    // A new evaluation notes which master name table is in force now; a loaded one keeps the
    // descriptor from its file.
    if (type == INITDATA_NEW)
        m_masterDescriptor =
            LoadableUniqueDescriptor(RegionMasterNameTable::Instance().GetUniqueDescriptor());
    // Without the master name table the name id column is taken out of the table. The id is
    // compared once more, so that a column found in its place under another id is not removed.
    if (!master)
        if (XColumn* c = GetColumns().ColumnById(RCOL_NAME_ID); c && c->Id() == RCOL_NAME_ID)
            GetColumns().RemoveEntry(c);
    m_initState = INITDATA_IDLE;
}

void RegionDocData::ImportData(const XData& source)
{
    TableDocData::ImportData(source);
    auto* other = dynamic_cast<RegionDocData*>(source.GetDocData(XID_REGION_TABLE));
    // If the source has no region table, the import ends with what the base class has taken over.
    if (!other) return;
    m_regionList.ImportData(other->m_regionList);
    // The source's name table is loaded again by its key, under this evaluation's own rule for the
    // master table and not the source's.
    ApplyWorkNameTableKey(other->m_workTable.MakeKey(), StudyAppliesMasterTable());
    m_legends->CopyList(*other->m_legends);
}

void RegionDocData::ResetData()
{
    XDocData::ResetData();
    // The list is emptied by way of the selection: everything is selected, then the selected
    // regions are deleted. The groups and averages are cleared after the regions are gone.
    m_regionList.SelectAll();
    (void)m_regionList.DeleteSelected();
    m_regionList.GetGroups().RemoveAllGroups(m_regionList);
    m_regionList.GetAverages().clear();
}

// ------------------------------------------------------------- settings

void RegionDocData::ReadConfig(XAppExtension* ext)
{
    TableData::ReadConfig(ext);
    if (!ext) return;
    auto flag = [&](const char* key, short def, uint32_t bit, uint32_t& flags) {
        // The function only adds bits, so the flags must start at 0. With none of the keys stored,
        // ShowSum alone is on.
        if (ext->ReadKey(SV::String(key), def) != 0) flags |= bit;
    };
    uint32_t flags = 0;
    flag("ShowSum", 1, GRPFLAG_SUM, flags);
    flag("ShowTotal", 0, GRPFLAG_TOTAL, flags);
    flag("ShowRemainder", 0, GRPFLAG_REMAINDER, flags);
    flag("HideStds", 0, GRPFLAG_STDS_HIDDEN, flags);
    flag("GroupStds", 0, GRPFLAG_STDS_GROUPED, flags);
    m_regionList.GetGroups().SetDefFlags(flags);
    m_intensityName = ext->ReadKey(SV::String("IntensityName"), SV::String(GetIntensityText()));
    m_densityName = ext->ReadKey(SV::String("DensityName"), SV::String(GetDensityText()));
    m_concentrationName =
        ext->ReadKey(SV::String("ConcentrationName"), SV::String(GetConcShortText()));
    m_quantityName = ext->ReadKey(SV::String("QuantityName"), SV::String(DefaultQuantityName()));
    // The headers are made from the names, so this has to follow the reading of all four.
    InitHeader();
    RegionLabelFormat format = m_regionList.GetFreeRegionLabelFormat();
    format.ReadKeys(ext, SV::String("RegionLabels.3"));
    // The free format must be in place before the mode is chosen in the next step, since choosing
    // a mode can copy a format.
    m_regionList.SetFreeRegionLabelFormat(format);
    m_regionList.SetRegionLabelMode(ext->ReadKey(SV::String("RegionLabelsSelected"), short(0)));
    // A damaged place keeps the one before.
    const DPoint legendPos = FormatUtil::StringToDPoint(
        ext->ReadKey(SV::String("RegionLegendPos"), FormatUtil::DPointToString(m_legendPos)));
    if (UsableLegendPos(legendPos)) m_legendPos = legendPos;
    // Placing the legend needs the output of the image view. Without a bound image only the
    // checked position is kept.
    if (m_image.view)
        if (LegendTextOverlay* legend =
                GetOrCreateLegend(GetXData(), *this, *m_legends, LEGEND_REGIONS))
            legend->ReadKeyPositionRelativeToOutput(*ext, SV::String("RegionLegendPos"),
                                                    m_image.view->GetOutput(), m_legendPos);
    // The present table's key is the default, so a missing setting keeps the same name table.
    const SV::String key = ext->ReadKey(SV::String("CFG_NAMETABLE"), m_workTable.MakeKey());
    ApplyWorkNameTableKey(key, StudyAppliesMasterTable());
}

// Counterpart of ReadConfig: key names and value types must match there, or a setting falls back
// to its default at the next reading.
void RegionDocData::WriteConfig(XAppExtension* ext)
{
    TableData::WriteConfig(ext);
    if (!ext) return;
    const uint32_t flags = m_regionList.GetGroups().GetDefFlags();
    auto flag = [&](const char* key, uint32_t bit) {
        // A cleared flag is written as 0 and not left out, because a missing ShowSum would be read
        // back as 1.
        ext->WriteKey(SV::String(key), short((flags & bit) != 0 ? 1 : 0));
    };
    flag("ShowSum", GRPFLAG_SUM);
    flag("ShowRemainder", GRPFLAG_REMAINDER);
    flag("ShowTotal", GRPFLAG_TOTAL);
    flag("GroupStds", GRPFLAG_STDS_GROUPED);
    flag("HideStds", GRPFLAG_STDS_HIDDEN);
    ext->WriteKey(SV::String("IntensityName"), m_intensityName);
    ext->WriteKey(SV::String("DensityName"), m_densityName);
    ext->WriteKey(SV::String("ConcentrationName"), m_concentrationName);
    ext->WriteKey(SV::String("QuantityName"), m_quantityName);
    m_regionList.GetFreeRegionLabelFormat().WriteKeys(ext, SV::String("RegionLabels.3"));
    ext->WriteKey(SV::String("RegionLabelsSelected"), m_regionList.GetRegionLabelMode());
    // The stored legend position, not the place the legend was dragged to.
    ext->WriteKey(SV::String("RegionLegendPos"), FormatUtil::DPointToString(m_legendPos));
    ext->WriteKey(SV::String("CFG_NAMETABLE"), m_workTable.MakeKey());
}

// ------------------------------------------------------------- image

std::shared_ptr<GrayScaleImageRawData> RegionDocData::GetImageData() const
{
    // Null without a bound image, and also for an image that has no raw data. The shared pointer
    // keeps the pixels alive for as long as the caller works on them.
    return m_image.grey ? m_image.grey->GetImageRawData() : nullptr;
}

GrayScaleImage* RegionDocData::GetImage() const
{
    // Null if the bound view is of another class, even though m_image.grey may be set; code that
    // needs pixel values should go through GetImageData.
    return dynamic_cast<GrayScaleImage*>(m_image.view);
}

void RegionDocData::ImageInit(GrayScaleImage* image, INITDATA_ACCESS type)
{
    // A single image serves both as the view that is drawn on and as the source of the grey
    // values.
    RegionImage bound;
    bound.view = image;
    bound.grey = image;
    bound.windowId = XID_IMAGE;
    ImageInit(bound, type);
}

void RegionDocData::ImageInit(const RegionImage& image, INITDATA_ACCESS type)
{
    // An invalid image is ignored, and an earlier binding stays in force.
    if (!image.IsValid()) return;
    // Stored before the units are set: SetDistanceUnit runs Update, which already uses the bound
    // image for redrawing.
    m_image = image;
    const ResUnit& resolution = image.view->GetViewResolution();
    const std::shared_ptr<GrayScaleImageRawData> raw = image.grey->GetImageRawData();
    if (raw) SetActivityUnit(raw->GetActivityUnit());
    SetDistanceUnit(resolution.GetUnit(), resolution.GetWidth());
    m_regionList.InitData(type);
    if (raw) SetPageTotal(raw.get(), type);
    if (type == INITDATA_NEW || LoadedAccess(type)) {
        // Setting the page total above can mark the table as changed. Binding the image while an
        // evaluation is opened is no change by the user, so the mark is removed after those steps.
        ClearDirty();
        // A client of a registered type gets the new link: registering again
        // on a second initialisation replaces the first, never doubles it.
        ImgOverlayManager& manager = image.view->GetOverlayManager();
        manager.AddClient(OVRTYPE_REGION, GetOverlayHandler());
        manager.AddClient(OVRTYPE_LEGEND, GetOverlayHandler2());
    }
}

void RegionDocData::SetPageTotal(const GrayScaleImageRawData* raw, INITDATA_ACCESS type)
{
    if (!raw) return;
    // Kept as a copy, so that the end of the method can tell whether the total has really changed.
    const PseudoRegion before = m_regionList.GetPageTotal();
    RegionOverlay* plate = nullptr;
    if (CurrentStudyId() == STUDY_TLC2D)
        if (XApp* app = XApp::Get())
            (void)app->MsgToXId(XID_TLC2D_CONTROL, XID_TLC2D_CONTROL, 2000,
                                reinterpret_cast<XParam>(&plate), GetXData());
    if (plate) {
        // A plate that has been measured already is not integrated again.
        if (!plate->HasSomeFlags(REGFLAG_MEASURED)) (void)plate->Integrate(*raw);
        m_regionList.SetPageTotal(static_cast<const RegionData*>(plate));
    } else {
        m_regionList.SetPageTotal(raw->GetHistogram());
    }
    // While an evaluation is loaded, a differing total must not start an update of a table that is
    // still being set up. Otherwise only a real change updates it, which also ends the normalised
    // state.
    if (!(m_regionList.GetPageTotal() == before) && !LoadedAccess(type)) Update(REGCHG_TABLE);
}

void RegionDocData::RecalcAllRegions(const GrayScaleImageRawData& raw)
{
    SetPageTotal(&raw, INITDATA_IDLE);
    for (const OverlayPtr& o : m_regionList)
        if (auto* r = dynamic_cast<RegionOverlay*>(o.get())) (void)r->Integrate(raw);
    // Comes after the loop, so that calibration and report work with the new values of all regions
    // and not with a mix of old and new ones.
    Update(REGCHG_TABLE | REGCHG_RECALIBRATE);
}

bool RegionDocData::AddRegion(std::shared_ptr<XOverlayData> overlay)
{
    // Only region shapes enter the region list; anything else is refused
    // before it is touched.
    auto* region = dynamic_cast<RegionOverlay*>(overlay.get());
    if (!region || m_regionList.GetRegionCount() >= RegionList::MaxRegions) return false;
    // Counts up first: with a last number of 7 the region becomes 8 and the counter stands at 8.
    region->SetRegionNumber(++m_nextRegionNumber);
    region->Select(true);
    // Measured before it enters the list, so that the label made below can show its values. It is
    // painted at once only if the output has a device to draw on.
    if (const auto raw = GetImageData()) {
        (void)region->Integrate(*raw);
        if (m_image.view->GetOutput().GetOutputDevice()) region->Paint(m_image.view->GetOutput());
    }
    if (!m_regionList.AppendRegion(overlay)) return false;
    // The region joins its group only after the list has accepted it; a refused region leaves the
    // groups untouched.
    m_regionList.AddRegion(region, int16_t(region->GetGroupNumber()));
    m_regionList.UpdateLabel(*region);
    AddChanges(REGCHG_ADDED);
    return true;
}

// ------------------------------------------------------------- updates

void RegionDocData::Update(uint32_t bits)
{
    // The bits of this call join those already waiting. Each step may set bits only for steps
    // further down, so the order of the blocks matters. A recalibration, for example, adds the
    // report and the redraw, the redraw adds the labels, and the labels end in message 3.
    m_pending |= bits;
    XData* data = GetXData();
    // Looks at this call's bits, not at the waiting ones, so the transformation is told only when
    // a call asks for it.
    if (bits & (REGCHG_TRANSFORM | REGCHG_TRANSFORM_CMD)) {
        m_pending &= ~uint32_t(REGCHG_TRANSFORM_CMD);
        if (data) (void)data->CmdToXId(XID_TRANSFORM_DATA, 1, 0);
        m_pending |= REGCHG_DIRTY | REGCHG_INVALIDATE;
    }
    // Changed values make the normalised ones stale. This also tests the bits of the call alone; a
    // mere redraw or change of selection keeps the normalised state.
    if (bits & (REGCHG_TRANSFORM | REGCHG_RECALIBRATE | REGCHG_TABLE)) SetNormalized(false);
    // A change of the calibration is announced first and then turned into a recalibration, which
    // the next block carries out in the same call.
    if (m_pending & REGCHG_CALIBRATION) {
        m_pending &= ~uint32_t(REGCHG_CALIBRATION);
        if (XApp* app = XApp::Get())
            if (XDocument* doc = app->XDocAtXId(XID_REGION_TABLE))
                (void)doc->MsgToAll(XID_REGION_CALIBRATION, 2, 0, data);
        m_pending |= REGCHG_RECALIBRATE;
    }
    if (m_pending & REGCHG_RECALIBRATE) {
        Recalibrate(true);
        if (RegionReportInterface* iface = GetRegionReportInterface()) {
            iface->FitPerAreaPrecision(GetColumns());
            iface->FitPerAreaPrecision(GetTableExportParameter().GetColumnList());
        }
        // The groups bit is dropped because the recalibration takes the place of the separate
        // group update in the other branch.
        m_pending &= ~uint32_t(REGCHG_GROUPS);
        m_pending |= REGCHG_REPORT | REGCHG_INVALIDATE;
    } else if (m_pending & REGCHG_GROUPS) {
        (void)m_regionList.UpdateGroups(true);
    }
    // Brings the counter back in line with the list: if the last number is 5 now, the next new
    // region gets 6.
    if (m_pending & REGCHG_NUMBERS) m_nextRegionNumber = m_regionList.GetLastRegionNumber();
    if (m_pending & REGCHG_REPORT) {
        (void)m_regionList.UpdateReport();
        Resort();
        m_pending |= REGCHG_INVALIDATE;
    }
    if (m_pending & REGCHG_HEADER) {
        m_pending &= ~uint32_t(REGCHG_HEADER);
        InitHeader();
        MsgToAll(XID_REGION_CALIBRATION, 105, 0);
    }
    // A redraw of the table also calls for new labels. Only if the table is not redrawn as a whole
    // are the rows gone through for a changed selection, and a change marked REGCHG_SEL_TABLE
    // skips that.
    if (m_pending & (REGCHG_INVALIDATE | REGCHG_TABLE | REGCHG_NUMBERS)) {
        m_pending |= REGCHG_LABELS;
        Invalidate(false);
    } else if ((m_pending & REGCHG_SELECTION) && !(m_pending & REGCHG_SEL_TABLE)) {
        UpdateSelection();
    }
    if (m_image.view && (m_pending & (REGCHG_SEL_ALL | REGCHG_CALIBRATION | REGCHG_IMAGE) ||
                         m_pending & (REGCHG_SEL_TABLE | REGCHG_SEL_2000 | REGCHG_SEL_IMAGE)))
        InvalidateRegionImage(m_image, data);
    if (m_pending & (REGCHG_NUMBERS | REGCHG_TABLE | REGCHG_IMAGE))
        MsgToAll(XID_REGION_TABLE, 3, 0);
    // The selection bits travel as the parameter, so receivers can tell which kind of selection
    // change it was.
    if (m_pending & REGCHG_SELECTION)
        MsgToAll(XID_REGION_TABLE, 1, XParam(m_pending & REGCHG_SELECTION));
    // The bit is kept until here so that the others hear of the recalibration only after the
    // report and the table have been brought up to date.
    if (m_pending & REGCHG_RECALIBRATE) {
        m_pending &= ~uint32_t(REGCHG_RECALIBRATE);
        MsgToAll(XID_REGION_CALIBRATION, 100, 0);
    }
    // Done late because labels and legends show values that the steps above may have changed.
    if (m_pending & REGCHG_LABELS) {
        m_pending &= ~uint32_t(REGCHG_LABELS);
        m_regionList.UpdateLabels();
        UpdateLegends();
        if (data) data->InvalidateWindow(m_image.view ? m_image.windowId : short(XID_IMAGE));
        MsgToAll(XID_REGION_TABLE, 3, 0);
    }
    if (m_pending & (REGCHG_DIRTY | REGCHG_TRANSFORM)) SetDirty();
    m_pending = 0;
}

void RegionDocData::Recalibrate(bool updateStds)
{
    // The y axis is named from the bound image: the raw data's activity
    // unit, per the area unit of the image's scale.
    if (!m_image.IsValid()) return RecalibrateRegionTable(*this, updateStds, nullptr);
    RegionImageUnits units;
    if (const std::shared_ptr<GrayScaleImageRawData> raw = m_image.grey->GetImageRawData()) {
        // Tells an image without raw data from one whose activity unit is just empty.
        units.hasRawData = true;
        units.activityUnit = raw->GetActivityUnit();
    }
    units.scaleUnit = XUnit::GetUnitString(m_image.view->GetViewResolution().GetUnit(), true);
    RecalibrateRegionTable(*this, updateStds, &units);
}

bool RegionDocData::ShowsColumn(uint16_t id) const
{
    return GetColumns().ColumnById(id) != nullptr;
}

void RegionDocData::SetNormalized(bool on)
{
    NormalizerDocData* normalizer = GetNormalizer();
    // A normalised table whose flag differs from the wanted state counts as a change too, even if
    // the region table's own flag is right already.
    const bool changed = IsNormalized() != on || (normalizer && normalizer->IsNormalized() != on);
    m_normalized = on ? 1 : 0;
    if (normalizer) normalizer->SetNormalizedFlag(on);
    // Only a new state changes the evaluation: the messages that reset it
    // also come while an evaluation is opened and its units are set up.
    if (changed) SetDirty();
    // Sent even if nothing changed. RegionDoc answers only message 3 under this sender, so this
    // one does not lead back here.
    MsgToAll(XID_REGION_TABLE, 10001, 0);
}

void RegionDocData::UpdateSelection()
{
    ReportRows& rows = GetRowList();
    TableDrawWindow* window = GetTableWindow();
    for (int32_t i = 0; i < rows.GetCount(); ++i) {
        // A row without a region record gives null and counts as not selected. Only rows whose
        // state differs are changed and redrawn; without a window the state is still kept up to
        // date.
        const RegionData* r = RegionList::GetRecordAtRow(rows[i].GetData());
        const bool selected = r && r->IsSelected();
        if (rows[i].IsSelected() == selected) continue;
        rows[i].SetSelected(selected);
        if (window) DrawRow(window, i);
    }
}

// ------------------------------------------------------------- units

void RegionDocData::UpdateUnits(unsigned kinds)
{
    RegionReportInterface* iface = GetRegionReportInterface();
    if (!iface) return;
    // The shown table and the export list have separate columns and must both be updated. Callers
    // set the new unit in the region list first.
    iface->UpdateColumnUnits(GetColumns(), kinds);
    iface->UpdateColumnUnits(GetTableExportParameter().GetColumnList(), kinds);
}

void RegionDocData::SetActivityUnit(const SV::String& unit)
{
    // Unlike the two setters below this one does not call Update, so a caller that needs a redraw
    // has to ask for it.
    m_regionList.SetActivityUnit(unit);
    UpdateUnits(UNITS_ACTIVITY);
    if (TableDrawWindow* window = GetTableWindow()) RecalcColumnsWidth(window, false);
}

void RegionDocData::SetDistanceUnit(short unit, double pixelSize)
{
    // A unit that is no distance falls back to pixels, so that areas and lengths keep a usable
    // unit for an image without a scale.
    if (!XUnit::IsDistanceUnit(unit)) unit = XUNIT_PIXEL;
    m_regionList.SetAreaUnit(XUnit::GetUnitString(unit, true));
    m_regionList.SetDistUnit(XUnit::GetUnitString(unit, false));
    // The factor must belong to the unit chosen above, including the fallback to pixels, or the
    // numbers would not fit the unit shown with them.
    m_regionList.SetDistanceFactor(XUnit::GetFactor(unit, pixelSize));
    UpdateUnits(UNITS_DISTANCE);
    Update(REGCHG_INVALIDATE);
    if (TableDrawWindow* window = GetTableWindow()) RecalcColumnsWidth(window, false);
}

void RegionDocData::SetCalibrationUnit(const SV::String& unit, REGCALI_TYPE type)
{
    m_regionList.SetCalibrationUnit(unit);
    m_regionList.SetCalibrationMode(type);
    UpdateUnits(UNITS_CALIBRATION);
    // Asks for a redraw only, not for REGCHG_RECALIBRATE: the method changes unit and mode but
    // does not work out the values again.
    Update(REGCHG_INVALIDATE);
    if (TableDrawWindow* window = GetTableWindow()) RecalcColumnsWidth(window, false);
}

void RegionDocData::ForeignUnitsSet()
{
    // Foreign columns fetch their unit themselves. Only the shown table is gone through here, not
    // the export list.
    for (const auto& c : GetColumns())
        if (auto* foreign = dynamic_cast<ForeignColumn*>(c.get())) foreign->InitUnit();
}

void RegionDocData::InitHeader()
{
    // Renames the columns of the shown table only. It has to run again whenever one of the names
    // changes, as ReadConfig and the header bit of Update see to.
    if (RegionReportInterface* iface = GetRegionReportInterface())
        iface->InitHeaderNames(GetColumns());
}
