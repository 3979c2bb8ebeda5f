// The array library's readers of description tables and settings, in both
// formats: the spotting and field description tables (arr-spot.tbl,
// arr-field.tbl) and settings groups of templates in the labelled text
// format, and description lists, single descriptions with their patterns
// and the settings items of an evaluation file in the binary format.
// Damaged input must read as whatever it holds, refusing what cannot be
// right, and what was read must then serve every label and turn without
// reading outside a pattern.
#include "array/grid/background_parameter.h"
#include "array/grid/field_matrix_info.h"
#include "array/grid/quality_parameter.h"
#include "array/grid/reference_parameter.h"
#include "array/grid/report_parameter.h"
#include "array/grid/spotting_matrix_info.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/text_loader.h"
#include "fuzz/fuzz_input.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Labels of the first cells (a description may hold 2^20 of them).
void UseDescription(const GridMatrixInfo& info)
{
    const int32_t n = std::min<int32_t>(info.GetSize(), 64);
    for (int32_t i = 0; i < n; ++i) {
        const SV::T_PAIR<short> cell = info[i];
        (void)info.GetLabelText(cell.A(), cell.B(), true, true);
        (void)info.GetPreLabelText(cell.A(), cell.B(), true);
        (void)info.GetPostLabelText(cell.A(), cell.B(), true);
        (void)info.GetRowLabelText(cell.A(), cell.B(), true);
        (void)info.GetColLabelText(cell.A(), cell.B(), false);
        (void)info.GetLogicIndex(cell.A(), cell.B());
    }
}

// Every entry's labels, and once more after a turn.
template <class List> void UseList(List& list)
{
    for (const auto& e : list) {
        UseDescription(*e);
        e->OpRot(2);
        e->InitInfo();
        UseDescription(*e);
    }
}

void ReadText(const std::string& path)
{
    SpottingMatrixInfoList spots;
    FieldMatrixInfoList fields;
    BackgroundParameter bkg;
    ReferenceParameter reference;
    {
        TLoader loader(path.c_str(), TLOADER_READ);
        (void)loader.Read(TLoadList::RegisterLink([&](TLoadList* l, int a, void*) {
                              spots.TRegistrate(l, a);
                              fields.TRegistrate(l, a);
                              bkg.TRegistrate("BackgroundParameter", l, a);
                              reference.TRegistrate("ReferenceParameter", l, a);
                          }),
                          nullptr);
    }
    UseList(spots);
    UseList(fields);
    spots.SetCommonSpotting(spots.CreateCommonSpotting());
    fields.SetCommonFieldInfo(fields.CreateCommonFieldInfo());
    for (const auto& f : fields) {
        const FieldMatrixInfo::FieldTips& tips = f->GetRowTips();
        for (int k = -1; k <= tips.GetCount(); ++k)
            (void)tips.GetTipPoint(k, SV::T_POINT<int32_t>(0, 0), SV::T_POINT<int32_t>(500, 90));
    }
}

void ReadBinary(const std::string& path)
{
    SpottingMatrixInfoList spots;
    FieldMatrixInfoList fields;
    SpottingMatrixInfo single;
    BackgroundParameter bkg;
    ReferenceParameter reference;
    QualityParameter quality;
    ReportParameter report;
    {
        XLoader loader(path.c_str(), XLOAD_LOAD);
        if (!loader.IsOK()) return;
        (void)loader.Read(
            XLoadList::RegisterLink([&](XLoadList* l, short m, void*) {
                l->Registrate(1, XLoadList::RegisterLink([&](XLoadList* n, short a, void*) {
                                  spots.XRegistrate(n, a);
                              }));
                l->Registrate(2, XLoadList::RegisterLink([&](XLoadList* n, short a, void*) {
                                  fields.XRegistrate(n, a);
                              }));
                l->Registrate(3, XLoadList::RegisterLink([&](XLoadList* n, short a, void*) {
                                  single.XRegistrate(n, a, nullptr);
                              }));
                bkg.Registrate(6, l, m);
                reference.Registrate(27, l, m);
                quality.Registrate(28, l, m);
                report.Registrate(32, l, m);
            }),
            nullptr);
    }
    single.InitInfo();
    UseDescription(single);
    UseList(spots);
    UseList(fields);
    for (const auto& region : bkg.GetBkgByRegionsParameter().GetRegionList())
        (void)region->GetBounds(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("array_description_fuzz", ".tbl");
    if (!WriteFuzzInput(path, data, size)) return 0;
    ReadText(path);
    ReadBinary(path);
    std::remove(path.c_str());
    return 0;
}
