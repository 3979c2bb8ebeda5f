/*
 * Reads a grid template from a load list into nested fields, writes its settings and matrix
 * descriptions back, and can gather the same lists from a grid already built. On reading,
 * descriptions are collected by id, placements are built from them, and later matrices are filled
 * with moved clones of earlier placements until the grid matrix becomes the content of m_array.
 * Hence an entry must follow the ones it refers to. Temporary records collect the values and are
 * turned into fields in notifications, while a running count of fields and spots limits what one
 * record may build.
 */
#include "array/grid/grid_template_data.h"

#include "array/grid/grid_field_matrix.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/grid_visitors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace {

// The position in this table is the corner's index in m_edges and in the corner arrays given to
// Rearange, so the order must stay as it is.
const char* const kEdgeLabels[4] = {"Edge_0", "Edge_1", "Edge_2", "Edge_3"};

// The loader's error, unless it has one already.
void Fail(TLoader* loader, XERROR e)
{
    // The first error is the one kept. XERR_NONE does nothing, so callers can pass on a result
    // without testing it.
    if (e != XERR_NONE && loader->IsOK()) loader->SetError(e);
}

// Field matrices nest at most two deep in a grid (a top field matrix whose
// fields hold field matrices of spotting matrices), as the grid file reader
// accepts them.
constexpr int kMaxNesting = 2;

// Corners and offsets of placements lie within this many pixels of the
// origin, so that moving, scaling and laying out fields cannot overflow.
constexpr int32_t kMaxCoordinate = 1 << 24;

// Takes 64 bits so that a sum of a 32-bit coordinate and an offset can be tested before it is
// narrowed. Both limits belong to the range: 16777216 passes and 16777217 does not.
bool InRange(int64_t v)
{
    return v >= -kMaxCoordinate && v <= kMaxCoordinate;
}

// "x,y" as two whole numbers within range (the value's blanks are dropped
// as it is read).
bool ParseCoordinates(std::string_view text, int64_t out[2])
{
    // Exactly one comma is accepted, so both "5" and "1,2,3" are refused.
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
        return false;
    const std::string_view parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
    for (int i = 0; i < 2; ++i) {
        std::string_view p = parts[i];
        // std::from_chars reads a minus sign but no plus sign, so a leading plus is dropped first.
        if (!p.empty() && p.front() == '+') p.remove_prefix(1);
        int64_t v = 0;
        const auto [end, error] = std::from_chars(p.data(), p.data() + p.size(), v);
        // The number must use up its whole part: "12.5" parses as 12 but stops at the point and is
        // refused. out[0] may already be set when the second part fails, so the caller may use out
        // only after true.
        if (p.empty() || error != std::errc() || end != p.data() + p.size() || !InRange(v))
            return false;
        out[i] = v;
    }
    return true;
}

// Reading a placement's corner or offset ("x,y"), as soon as it is met
// (a "Matrix" child places fields by the edges read before it): two whole
// numbers within range, else the loader's XERR_BADDATA at its line and the
// member as it was (the pair conversion took "nan" for 0, "1e300" for 1).
void RegistrateCoordinates(TLoadList* list, const char* label, SV::T_PAIR<int32_t>* member)
{
    // The link holds a bare pointer to the member, so the record must live until its entry is
    // read. The loading methods see to that by capturing the record's shared pointer in their
    // notifications.
    list->Registrate(label, TLoadList::LoaderLink([member](TLoader* loader, void*) {
                         std::string text;
                         const int read = GridMatrixInfo::TReadValueText(loader, text);
                         // A result of 1 is reported as the end of the input, 0 means the text was
                         // read, and anything else falls through to XERR_BADDATA below.
                         if (read == 1) {
                             if (loader->IsOK()) loader->SetError(XERR_EOF);
                             return;
                         }
                         int64_t v[2];
                         if (read == 0 && ParseCoordinates(text, v))
                             *member = SV::T_PAIR<int32_t>(int32_t(v[0]), int32_t(v[1]));
                         else if (loader->IsOK())
                             loader->SetErrorAt(XERR_BADDATA, loader->GetLine());
                     }));
}

// Reading a whole number (a placement's index) as soon as it is met: an
// optional sign and digits within 32 bits, else the loader's XERR_BADDATA
// at its line and the member as it was (the plain number conversion would
// take "nan", "inf" and "abc" for 0, and "0.5" for 0).
void RegistrateWholeNumber(TLoadList* list, const char* label, int32_t* member)
{
    // Unlike coordinates, the value has no limit but its type: 2147483647 is taken, while
    // 2147483648 makes std::from_chars report an error. A negative index passes here and is
    // refused by PlaceField, which knows the size of the matrix.
    list->Registrate(
        label, TLoadList::LoaderLink([member](TLoader* loader, void*) {
            std::string text;
            const int read = GridMatrixInfo::TReadValueText(loader, text);
            if (read == 1) {
                if (loader->IsOK()) loader->SetError(XERR_EOF);
                return;
            }
            std::string_view p(text);
            if (!p.empty() && p.front() == '+') p.remove_prefix(1);
            int32_t v = 0;
            const auto [end, error] = std::from_chars(p.data(), p.data() + p.size(), v);
            if (read == 0 && !p.empty() && error == std::errc() && end == p.data() + p.size())
                *member = v;
            else if (loader->IsOK())
                loader->SetErrorAt(XERR_BADDATA, loader->GetLine());
        }));
}

// The corners of the field and of every field below it, and its spots,
// moved by (dx, dy), all within range.
bool StaysInRange(const GridField& field, int64_t dx, int64_t dy)
{
    // dx and dy are 64 bits wide, so the sums cannot wrap. A corner at 16777000 moved by 300 gives
    // 16777300, which is beyond the limit, and the whole move is refused.
    for (int i = 0; i < 4; ++i)
        if (!InRange(field.Edge(i).X() + dx) || !InRange(field.Edge(i).Y() + dy)) return false;
    const std::shared_ptr<GridRefEntry>& child = field.GetEntry();
    if (!child) return true;
    if (child->GetType() == GridEntry::FIELD_MATRIX) {
        const auto& m = static_cast<const GridFieldMatrix&>(*child);
        // One field out of range at any depth refuses the move for all, and nothing has been
        // changed by then.
        for (const GridField* f = m.begin(); f != m.end(); ++f)
            if (!StaysInRange(*f, dx, dy)) return false;
    } else if (child->GetType() == GridEntry::SPOTTING_MATRIX) {
        const auto& m = static_cast<const GridSpottingMatrix&>(*child);
        for (const GridDot* d = m.begin(); d != m.end(); ++d)
            if (!InRange(d->GetPosition().X() + dx) || !InRange(d->GetPosition().Y() + dy))
                return false;
    }
    return true;
}

// The fields below the field and its spots.
struct Size
{
    // Both stay 0 for a field without a child. The field asked about is not counted itself,
    // because its place belongs to the matrix that holds it.
    int64_t fields = 0;
    int64_t spots = 0;
};

// Counts what is really there by walking down the children. A 2 by 3 field matrix whose fields
// each hold 4 by 5 spots gives 6 fields and 120 spots, the same as CreateFieldMatrix works out
// from the descriptions in advance.
Size SizeOf(const GridField& field)
{
    Size size;
    const std::shared_ptr<GridRefEntry>& child = field.GetEntry();
    if (!child) return size;
    if (child->GetType() == GridEntry::FIELD_MATRIX) {
        const auto& m = static_cast<const GridFieldMatrix&>(*child);
        size.fields = m.GetSize();
        for (const GridField* f = m.begin(); f != m.end(); ++f) {
            const Size below = SizeOf(*f);
            size.fields += below.fields;
            size.spots += below.spots;
        }
    } else if (child->GetType() == GridEntry::SPOTTING_MATRIX) {
        size.spots = static_cast<const GridSpottingMatrix&>(*child).GetSize();
    }
    return size;
}

// Negative rows or columns count as 0, otherwise two negative values would multiply to a positive
// count. The 64-bit result leaves room to multiply the cells of two descriptions: even 32767 by
// 32767 cells, squared, is about 1.15e18 and fits.
int64_t CellsOf(const GridMatrixInfo& info)
{
    return int64_t(std::max<short>(info.GetRows(), 0)) * std::max<short>(info.GetCols(), 0);
}

// The field matrices nested in the field's child, itself counted: 0 when
// the child is none or a spotting matrix.
int NestingOf(const GridField& field)
{
    // A field matrix holding only spotting matrices gives 1, and one whose fields hold such
    // matrices gives 2. The deepest branch decides, not the sum of the branches.
    const std::shared_ptr<GridRefEntry>& child = field.GetEntry();
    if (!child || child->GetType() != GridEntry::FIELD_MATRIX) return 0;
    const auto& m = static_cast<const GridFieldMatrix&>(*child);
    int below = 0;
    for (const GridField* f = m.begin(); f != m.end(); ++f)
        below = std::max(below, NestingOf(*f));
    return below + 1;
}

} // namespace

// ---------------------------------------------------------------- records

void GridTemplateData::SpottingTemplate::Registrate(TLoadList* list, int access, void*)
{
    // Edges are read through the strict parser but written by the pair's own registration; only
    // reading needs the checks.
    list->Registrate("Identifier", &m_id);
    for (int i = 0; i < 4; ++i)
        if (access == TLOADER_READ)
            RegistrateCoordinates(list, kEdgeLabels[i], &m_edges[i]);
        else
            list->Registrate(kEdgeLabels[i], &m_edges[i]);
}

void GridTemplateData::SpottingTemplate::GetCorners(Point corners[4]) const
{
    for (int i = 0; i < 4; ++i)
        corners[i] = Point(m_edges[i].A(), m_edges[i].B());
}

// The parser has checked the edges it read, but an edge absent from the record keeps the member's
// initial value, so all four are tested before a field is laid out from them.
bool GridTemplateData::SpottingTemplate::HasSoundEdges() const
{
    for (const SV::T_PAIR<int32_t>& e : m_edges)
        if (!InRange(e.A()) || !InRange(e.B())) return false;
    return true;
}

// Adds the id of the spotting description to the id and edges of the base record.
// CreateFieldMatrix accepts an id that matches none.
void GridTemplateData::FieldTemplate::Registrate(TLoadList* list, int access, void* arg)
{
    SpottingTemplate::Registrate(list, access, arg);
    list->Registrate("Spotting", &m_spotting);
}

// m_id names the description of the placement to copy, m_index the field of the matrix being
// filled, and m_offset how far the copy is moved.
void GridTemplateData::MatrixTemplate::Registrate(TLoadList* list, int access, void*)
{
    list->Registrate("Identifier", &m_id);
    if (access == TLOADER_READ) {
        RegistrateWholeNumber(list, "Index", &m_index);
        RegistrateCoordinates(list, "Offset", &m_offset);
    } else {
        list->Registrate("Index", &m_index);
        list->Registrate("Offset", &m_offset);
    }
}

void GridTemplateData::LabelInfoTemplate::Registrate(TLoadList* list, int, void*)
{
    list->Registrate("FontSize", &m_fontSize);
    list->Registrate("LabelCode", &m_labelCode);
}

void GridTemplateData::GlobalLabelTemplate::Registrate(TLoadList* list, int, void*)
{
    list->Registrate("Mode", &m_mode);
    list->Registrate("LabelCode", &m_labelCode);
    list->Registrate("LabelPrefix", &m_prefix);
}

// --------------------------------------------------------- the template

GridTemplateData::GridTemplateData() : m_array(std::make_shared<GridField>(0)) {}

// m_array must exist before the assignment, which writes through the pointer instead of replacing
// it.
GridTemplateData::GridTemplateData(const GridTemplateData& other)
    : SV::LinkHdl(other), m_array(std::make_shared<GridField>(0))
{
    *this = other;
}

// The grid's content is assigned into the existing m_array, so holders of that pointer see the new
// grid. The values that only serve a running read, such as the build counters and the flat
// resolution, are left alone.
GridTemplateData& GridTemplateData::operator=(const GridTemplateData& other)
{
    if (&other == this) return *this;
    m_fieldInfos = other.m_fieldInfos;
    m_spottingInfos = other.m_spottingInfos;
    m_fieldMatrices = other.m_fieldMatrices;
    m_spottingMatrices = other.m_spottingMatrices;
    *m_array = *other.m_array;
    m_name = other.m_name;
    m_spotDiameter = other.m_spotDiameter;
    m_background = other.m_background;
    m_reference = other.m_reference;
    m_normalisation = other.m_normalisation;
    m_filterAlign = other.m_filterAlign;
    m_slideAlign = other.m_slideAlign;
    m_quality = other.m_quality;
    m_drawLabel = other.m_drawLabel;
    m_report = other.m_report;
    // A plain assignment would leave the label pointing into the other template, so the copy goes
    // through SetGlobalLabel.
    SetGlobalLabel(other.m_globalLabel);
    m_resolution = other.m_resolution;
    return *this;
}

GridTemplateData::~GridTemplateData() = default;

// Global labelling is expressed by a pointer to a description. Here it is aimed at this template's
// own m_globalLabel or set to null, so it stays valid when the source is destroyed.
void GridTemplateData::SetGlobalLabel(const GridMatrixInfo& info)
{
    const bool global = info.IsGlobalLabeling();
    m_globalLabel.Copy(info);
    // The copied pointers name the source's descriptions.
    m_globalLabel.m_globalLabeling = global ? &m_globalLabel : nullptr;
    m_globalLabel.m_globalOrientation = nullptr;
}

// The links capture this, so the template must outlive the list's use. m_recordRead is set when
// the labelled record is met and tested once reading is over.
void GridTemplateData::RegistrateTemplate(TLoadList* list, int access, const char* label)
{
    list->Registrate(label, TLoadList::RegisterLink([this](TLoadList* l, int a, void* d) {
                         m_recordRead = true;
                         Registrate(l, a, d);
                     }));
    // Writing needs no check for a record that was not met.
    if (access != TLOADER_READ) return;
    // Without its record the template would read as an empty one.
    m_recordRead = false;
    // An error the loader already has is kept; XERR_BADDATA is reported only if reading went well
    // but the label was not met.
    list->RegistrateNotify([this](TLoader* loader) {
        if (!m_recordRead && loader->IsOK()) loader->SetError(XERR_BADDATA);
    });
}

// Registers the settings in both directions. Some settings are read under two labels into the same
// member and written under the second one only. Matrices and the grid are registered for reading
// alone, so writing puts out their descriptions but not the placements.
void GridTemplateData::Registrate(TLoadList* list, int access, void*)
{
    const bool read = access == TLOADER_READ;
    // The limit holds for each record read, so the counters start again at 0. Without this a
    // second read into the same template would be charged for the first.
    if (read) m_builtFields = m_builtSpots = 0;
    list->Registrate("Name", &m_name);
    if (read) {
        m_background.TRegistrate("BkgInfo", list, access);
        m_filterAlign.TRegistrate("AlignInfo", list, access);
        m_quality.TRegistrate("QualityInfo", list, access);
        m_reference.TRegistrate("RefInfo", list, access);
    }
    m_background.TRegistrate("BackgroundParameter", list, access);
    m_normalisation.TRegistrate("NormalisationParameter", list, access);
    m_filterAlign.TRegistrate("FilterAlignmentParameter", list, access);
    m_slideAlign.TRegistrate("SlideAlignmentParameter", list, access);
    m_quality.TRegistrate("QualityParameter", list, access);
    m_report.TRegistrate("ReportInfo", list, access);
    if (read) {
        LoadLabelInfo(list, access);
        LoadGlobalLabel(list, access);
    } else {
        list->Registrate("LabelInfo", TLoadList::RegisterLink([](TLoadList*, int, void*) {}));
        list->Registrate("GlobalLabel", TLoadList::RegisterLink([](TLoadList*, int, void*) {}));
    }
    // The resolution is stored flat (its own registration stores nothing),
    // through values that live as long as the record.
    m_flatUnit = m_resolution.GetUnit();
    m_flatX = m_resolution.GetWidth();
    m_flatY = m_resolution.GetHeight();
    // The flat values were filled from the current resolution above, so on reading an absent entry
    // keeps its present value.
    list->Registrate("Unit", &m_flatUnit);
    list->Registrate("xResolution", &m_flatX);
    list->Registrate("yResolution", &m_flatY);
    // Set in one step after the record is read, since unit, width and height may come in any order
    // and belong together.
    if (read)
        list->RegistrateNotify(
            [this](TLoader*) { m_resolution.SetUnit(m_flatUnit, m_flatX, m_flatY); });
    LoadSpottingInfo(list, access);
    LoadFieldMatrixInfo(list, access);
    if (read) {
        // The order of entries in the record matters more than the order of these calls: a
        // placement looks up its ids when its own entry is read, so the descriptions must have
        // been added by then.
        LoadSpottingMatrix(list, access);
        LoadFieldMatrix(list, access);
        LoadGridMatrix(list, access);
    }
}

// ------------------------------------------------------------- descriptions

namespace {

// The descriptions of one kind in the template table: each of the list's
// written under the name; read ones initialised and handed to add once the
// entry is read.
template <class Info, class InfoList, class Add>
void LoadInfos(TLoadList* list, int access, const char* name, const InfoList& infos, Add add)
{
    // Each description gets a link of its own under the same name, which makes one entry per
    // description. Null entries are skipped.
    if (access != TLOADER_READ) {
        for (const auto& e : infos)
            if (e)
                list->Registrate(name, TLoadList::RegisterLink([e](TLoadList* l, int a, void* d) {
                                     e->TRegistrate(l, a, d);
                                 }));
        return;
    }
    // One link serves all entries of the name: each time it runs it makes a new description,
    // starting at 1 by 1, which its own notification keeps alive.
    list->Registrate(name, TLoadList::RegisterLink([add](TLoadList* l, int a, void*) {
                         auto info = std::make_shared<Info>(1, 1);
                         info->TRegistrate(l, a, nullptr);
                         // InitInfo and add have to wait for the notification, because the values
                         // are not yet read while the link only registers them.
                         l->RegistrateNotify([add, info](TLoader*) {
                             info->InitInfo();
                             add(info);
                         });
                     }));
}

} // namespace

void GridTemplateData::LoadSpottingInfo(TLoadList* list, int access)
{
    LoadInfos<SpottingMatrixInfo>(
        list, access, "SpottingInfo", m_spottingInfos,
        [this](const std::shared_ptr<SpottingMatrixInfo>& info) { AddSpottingMatrixInfo(info); });
}

void GridTemplateData::LoadFieldMatrixInfo(TLoadList* list, int access)
{
    LoadInfos<FieldMatrixInfo>(
        list, access, "FieldMatrixInfo", m_fieldInfos,
        [this](const std::shared_ptr<FieldMatrixInfo>& info) { AddFieldMatrixInfo(info); });
}

void GridTemplateData::LoadLabelInfo(TLoadList* list, int)
{
    // The values go into a temporary record first, so a failed read leaves m_drawLabel unchanged.
    list->Registrate("LabelInfo", TLoadList::RegisterLink([this](TLoadList* l, int a, void* d) {
                         auto t = std::make_shared<LabelInfoTemplate>();
                         t->Registrate(l, a, d);
                         l->RegistrateNotify([this, t](TLoader* loader) {
                             if (!loader->IsOK()) return;
                             m_drawLabel.SetMode(t->m_labelCode);
                             m_drawLabel.SetFontSize(SV::T_SIZE<short>(0, t->m_fontSize));
                         });
                     }));
}

void GridTemplateData::LoadGlobalLabel(TLoadList* list, int)
{
    list->Registrate("GlobalLabel", TLoadList::RegisterLink([this](TLoadList* l, int a, void* d) {
                         auto t = std::make_shared<GlobalLabelTemplate>();
                         t->Registrate(l, a, d);
                         l->RegistrateNotify([this, t](TLoader* loader) {
                             if (!loader->IsOK()) return;
                             // The numeration is taken out, changed and set back as a whole, so
                             // its parts other than label code and prefix stay as they were.
                             NumerationInfo n = m_globalLabel.GetNumeration();
                             n.SetLabelCode(uint16_t(t->m_labelCode));
                             // "row,column" is the two-token form "row;column".
                             SV::String prefix = t->m_prefix;
                             const uint16_t comma = prefix.Search(',');
                             if (comma != SV::STRING_NOTFOUND) prefix.SetChar(comma, ';');
                             n.SetPrefix(prefix);
                             m_globalLabel.SetNumeration(n);
                             // Any mode other than 0 turns global labelling on, with the
                             // description pointing to itself. SetGlobalLabel renews this pointer
                             // when a template is copied.
                             m_globalLabel.SetGlobalLabeling(t->m_mode != 0 ? &m_globalLabel
                                                                            : nullptr);
                         });
                     }));
}

// ------------------------------------------------------------- placements

void GridTemplateData::LoadSpottingMatrix(TLoadList* list, int)
{
    list->Registrate("SpottingMatrix",
                     TLoadList::RegisterLink([this](TLoadList* l, int a, void* d) {
                         auto t = std::make_shared<SpottingTemplate>();
                         t->Registrate(l, a, d);
                         l->RegistrateNotify([this, t](TLoader* loader) {
                             if (!loader->IsOK()) return;
                             // The cheap checks come first: edges, then the description's id, then
                             // the count. A placement that fails any of them is not added to the
                             // list.
                             if (!t->HasSoundEdges()) return Fail(loader, XERR_BADDATA);
                             auto field = std::make_shared<GridField>(0);
                             Point corners[4];
                             t->GetCorners(corners);
                             field->Rearange(corners, true);
                             const auto info = m_spottingInfos.SpottingById(t->m_id);
                             if (!info) return Fail(loader, XERR_BADDATA);
                             // The spots are counted before SetSpotting creates them, so an
                             // oversized description is refused before it takes memory. A 10 by 12
                             // description counts as 0 fields and 120 spots.
                             if (const XERROR e = Build(0, CellsOf(*info))) return Fail(loader, e);
                             if (!field->SetSpotting(info, nullptr))
                                 return Fail(loader, XERR_MEMORY);
                             field->SelectAll();
                             // From here on FindPlacement can find the field by its description's
                             // id, so that later field matrices can copy it.
                             AddSpottingMatrix(field);
                         });
                     }));
}

// Builds the matrix once, from whatever the record holds at that moment. It is called when a
// "Matrix" child is met, which needs a matrix to fill, and again at the end of the entry for
// records without such a child. m_matrix marks the work as done, so the second call returns at
// once.
XERROR GridTemplateData::CreateFieldMatrix(FieldTemplate& t)
{
    if (t.m_matrix) return XERR_NONE;
    if (!t.HasSoundEdges()) return XERR_BADDATA;
    auto field = std::make_shared<GridField>(0);
    Point corners[4];
    t.GetCorners(corners);
    field->Rearange(corners, true);
    const auto info = m_fieldInfos.FieldInfoById(t.m_id);
    if (!info) return XERR_BADDATA;
    // A field matrix without a spotting description of its own is no error;
    // with one, each of its fields gets the description's spots.
    const auto spotting = m_spottingInfos.SpottingById(t.m_spotting);
    // A 4 by 3 field matrix with a 10 by 10 spotting description is counted as 12 fields and 1200
    // spots before either is made.
    if (const XERROR e = Build(CellsOf(*info), spotting ? CellsOf(*info) * CellsOf(*spotting) : 0))
        return e;
    if (!field->SetFieldMatrix(info, nullptr)) return XERR_MEMORY;
    field->SelectAll();
    if (spotting && !field->SetSpotting(spotting, nullptr)) return XERR_MEMORY;
    // The placement is listed before its fields are filled, so a child entry can find the very
    // matrix it belongs to. LoadMatrixField refuses that case.
    AddFieldMatrix(field);
    // The record shares the matrix with the listed field, so fields filled in later through
    // m_matrix show up in the list as well.
    t.m_matrix = field->GetEntry();
    return XERR_NONE;
}

// Id, edges and "Spotting" must stand before "Matrix" in the entry. The matrix is built when
// "Matrix" is met, and values read after that no longer change it.
void GridTemplateData::LoadFields(TLoadList* list, int access,
                                  const std::shared_ptr<FieldTemplate>& t)
{
    t->Registrate(list, access, nullptr);
    list->Registrate("Matrix", TLoadList::RegisterLink([this, t](TLoadList* l, int a, void*) {
                         const XERROR e = t ? CreateFieldMatrix(*t) : XERR_BADDATA;
                         // After a failure no child labels are registered, so there is no attempt
                         // to fill a null matrix.
                         if (e != XERR_NONE) return Fail(l->GetLoader(), e);
                         RegistrateFields(l, a, t->m_matrix);
                     }));
}

// Both links hold the matrix by shared pointer, so it lives as long as its children are being
// read.
void GridTemplateData::RegistrateFields(TLoadList* list, int access,
                                        const std::shared_ptr<GridRefEntry>& matrix)
{
    list->Registrate("SpottingMatrix",
                     TLoadList::RegisterLink([this, matrix](TLoadList* l, int a, void*) {
                         LoadSpottingField(l, a, matrix);
                     }));
    list->Registrate("FieldMatrix",
                     TLoadList::RegisterLink([this, matrix](TLoadList* l, int a, void*) {
                         LoadFieldMatrixField(l, a, matrix);
                     }));
    (void)access;
}

// Books fields and spots against MAX_SPOTS, each with its own total. Comparing with what is left
// avoids a sum that could overflow: with 10 left, 10 more fit and 11 do not. If either is too
// many, neither is booked.
XERROR GridTemplateData::Build(int64_t fields, int64_t spots)
{
    if (fields > MAX_SPOTS - m_builtFields || spots > MAX_SPOTS - m_builtSpots) return XERR_BADDATA;
    m_builtFields += fields;
    m_builtSpots += spots;
    return XERR_NONE;
}

// Moves the field by the offset and puts it in place of the matrix's field at index. The caller
// must have booked the field's content with Build already; here only the content it replaces is
// taken off again.
XERROR GridTemplateData::PlaceField(const std::shared_ptr<GridRefEntry>& matrix, int32_t index,
                                    GridField& field, const SV::T_PAIR<int32_t>& offset)
{
    if (!matrix || matrix->GetType() != GridEntry::FIELD_MATRIX) return XERR_BADDATA;
    auto& fields = static_cast<GridFieldMatrix&>(*matrix);
    // The index counts from 0: a matrix of 12 fields takes 0 to 11.
    if (index < 0 || index >= fields.GetSize()) return XERR_BADDATA;
    // An offset that would carry a corner or spot out of range is refused
    // (not clamped): the placement would not be where the record means it.
    // Offsets add up over the levels a copy brings along.
    if (!StaysInRange(field, offset.A(), offset.B())) return XERR_BADDATA;
    field.MoveBy(Point(offset.A(), offset.B()));
    // The field replaced goes with what it held.
    const Size replaced = SizeOf(*fields.begin(index));
    // This must be measured before SetField, which drops the old content. If a copy with 50 spots
    // replaces a field with 100, Build has added 50 and 100 go off here, 50 fewer in all. The
    // replaced field itself stays counted, as its place remains in use.
    m_builtFields -= replaced.fields;
    m_builtSpots -= replaced.spots;
    if (!fields.SetField(index, field)) return XERR_BADDATA;
    return XERR_NONE;
}

void GridTemplateData::LoadSpottingField(TLoadList* list, int access,
                                         const std::shared_ptr<GridRefEntry>& matrix)
{
    LoadMatrixField(list, access, matrix, true);
}

void GridTemplateData::LoadFieldMatrixField(TLoadList* list, int access,
                                            const std::shared_ptr<GridRefEntry>& matrix)
{
    LoadMatrixField(list, access, matrix, false);
}

void GridTemplateData::LoadMatrixField(TLoadList* list, int access,
                                       const std::shared_ptr<GridRefEntry>& matrix, bool spotting)
{
    auto t = std::make_shared<MatrixTemplate>();
    t->Registrate(list, access, nullptr);
    // The copy is made in the notification because id, index and offset are all needed and are
    // known only when the entry has been read.
    list->RegistrateNotify([this, t, matrix, spotting](TLoader* loader) {
        if (!loader->IsOK()) return;
        const GridField* placed =
            FindPlacement(spotting ? m_spottingMatrices : m_fieldMatrices, t->m_id, spotting);
        if (!placed) return Fail(loader, XERR_BADDATA);
        // What the copy would make of the matrix is weighed before anything
        // is built: a matrix is never part of itself (the copy would be of
        // the matrix as far as it is read), and field matrices nest at most
        // two deep (the matrix filled is one level, the copy adds its own).
        if (placed->GetEntry() == matrix) return Fail(loader, XERR_BADDATA);
        // A placed spotting matrix gives 1 + 0 and a field matrix of spotting matrices 1 + 1, both
        // allowed. A field matrix that holds field matrices gives 1 + 2 and is refused.
        if (1 + NestingOf(*placed) > kMaxNesting) return Fail(loader, XERR_BADDATA);
        // What the copy will make is counted before it is made.
        const Size size = SizeOf(*placed);
        // Each step runs only if the ones before it succeeded, and the first failure is what the
        // loader gets.
        XERROR e = Build(size.fields, size.spots);
        GridField field(0);
        // The offset is applied to a copy, so the listed placement stays where it is and can be
        // used again for other fields with other offsets.
        if (e == XERR_NONE) e = CopyPlacement(*placed, field);
        if (e == XERR_NONE) e = PlaceField(matrix, t->m_index, field, t->m_offset);
        Fail(loader, e);
    });
}

void GridTemplateData::LoadFieldMatrix(TLoadList* list, int)
{
    list->Registrate("FieldMatrix", TLoadList::RegisterLink([this](TLoadList* l, int a, void*) {
                         auto t = std::make_shared<FieldTemplate>(this);
                         LoadFields(l, a, t);
                         // Builds the matrix if the entry had no "Matrix" child; otherwise
                         // CreateFieldMatrix finds it done and there is nothing to report.
                         l->RegistrateNotify([this, t](TLoader* loader) {
                             if (loader->IsOK()) Fail(loader, CreateFieldMatrix(*t));
                         });
                     }));
}

void GridTemplateData::LoadGridMatrix(TLoadList* list, int)
{
    list->Registrate("GridMatrix", TLoadList::RegisterLink([this](TLoadList* l, int a, void*) {
                         auto t = std::make_shared<FieldTemplate>(this);
                         LoadFields(l, a, t);
                         l->RegistrateNotify([this, t](TLoader* loader) {
                             if (!loader->IsOK()) return;
                             // The grid's matrix is made like any other field matrix, so it is
                             // also listed in m_fieldMatrices and counts towards the limit.
                             const XERROR e = CreateFieldMatrix(*t);
                             if (e != XERR_NONE) return Fail(loader, e);
                             Point corners[4];
                             t->GetCorners(corners);
                             m_array->Rearange(corners, true);
                             // The array gets the same matrix the record filled, not a clone, so
                             // it shares it with the placement listed in m_fieldMatrices.
                             m_array->SetEntry(t->m_matrix);
                             m_array->InitGrid(15, 0, nullptr, nullptr);
                             m_array->SelectAll();
                         });
                     }));
}

// Searches by the id of the description, not of the placement. If several placements use the same
// description, the first in the list is found. The pointer returned is not owned and belongs to
// the list's entry; null means no match.
const GridField* GridTemplateData::FindPlacement(const GridFieldList& list, int32_t id,
                                                 bool spotting) const
{
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const std::shared_ptr<GridField>& placed = list[i];
        // The conditional makes a temporary shared pointer, which the reference keeps alive to the
        // end of this pass.
        const std::shared_ptr<GridRefEntry>& child = placed ? placed->GetEntry() : nullptr;
        if (!child) continue;
        int32_t childId = 0;
        // A child of the other kind is passed over even if its id is equal, since spotting and
        // field descriptions are numbered in separate lists.
        if (spotting && child->GetType() == GridEntry::SPOTTING_MATRIX) {
            const auto& info = static_cast<const GridSpottingMatrix&>(*child).GetInfo();
            if (!info) continue;
            childId = info->GetId();
        } else if (!spotting && child->GetType() == GridEntry::FIELD_MATRIX) {
            const auto& info = static_cast<const GridFieldMatrix&>(*child).GetInfo();
            if (!info) continue;
            childId = info->GetId();
        } else
            continue;
        if (childId == id) return placed.get();
    }
    return nullptr;
}

// Takes over the field's own data and then gives it a clone of the child, so that moving or
// filling the copy does not reach the listed placement. The placed field must have a child, which
// FindPlacement ensures for what it returns.
XERROR GridTemplateData::CopyPlacement(const GridField& placed, GridField& field)
{
    field = placed;
    field.SetEntry(placed.GetEntry()->Clone(nullptr, nullptr, true));
    return field.GetEntry() ? XERR_NONE : XERR_MEMORY;
}

// If the id is not found the result is XERR_BADDATA and field is not touched.
XERROR GridTemplateData::FindIn(const GridFieldList& list, int32_t id, bool spotting,
                                GridField& field) const
{
    const GridField* placed = FindPlacement(list, id, spotting);
    return placed ? CopyPlacement(*placed, field) : XERR_BADDATA;
}

XERROR GridTemplateData::FindSpottingMatrix(int32_t id, GridField& field) const
{
    return FindIn(m_spottingMatrices, id, true, field);
}

XERROR GridTemplateData::FindFieldMatrix(int32_t id, GridField& field) const
{
    return FindIn(m_fieldMatrices, id, false, field);
}

// ---------------------------------------------------------------- builder

bool GridTemplateData::BuildTemplate(const GridField& field)
{
    // The lists are emptied first, so nothing from an earlier grid is mixed with what the visitors
    // collect.
    m_fieldInfos.Clear();
    m_spottingInfos.Clear();
    m_fieldMatrices.Clear();
    m_spottingMatrices.Clear();
    *m_array = field;

    AddFieldMatrixVisitor fieldMatrices(m_fieldMatrices);
    // The visitors walk the template's own array, not the field passed in, so the lists describe
    // the grid that is kept.
    m_array->Accept(fieldMatrices);
    AddSpottingMatrixVisitor spottingMatrices(m_spottingMatrices);
    m_array->Accept(spottingMatrices);
    // Field descriptions of every level; the list adds each one once.
    for (short level = 0; level <= 3; ++level) {
        AddFieldMatrixInfoVisitor infos(m_fieldInfos, true, level);
        // The cast selects the Accept overload for a const field, as the description visitors only
        // look at the grid.
        static_cast<const GridField&>(*m_array).Accept(infos);
    }
    AddSpottingMatrixInfoVisitor spottings(m_spottingInfos, true);
    static_cast<const GridField&>(*m_array).Accept(spottings);

    // Without a common spotting the spot diameter keeps its former value.
    if (const auto common = m_spottingInfos.CreateCommonSpotting()) {
        const double d = 2.0 * common->GetSpotRadius() + 1.0;
        // Rounds to the nearest whole number with halves away from zero. A radius of 3.25 gives
        // 7.5 and so 8, and a radius of 4.6 gives 10.2 and so 10.
        m_spotDiameter = d < 0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5);
    }
    // The lists and the array are filled in either case; a false result does not undo them.
    return m_array->HasLevel(0, true);
}
