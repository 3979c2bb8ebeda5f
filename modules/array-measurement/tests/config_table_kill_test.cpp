// The array module's tables killed while they are saved: the spotting and
// field pattern tables ("arr-spot.tbl", "arr-field.tbl"), the template list
// ("arr-grid.tbl") and the link table ("arrlink.tbl"). The save is killed
// (SIGKILL) at each step in turn that changes what is stored, at most 24
// steps spread over the save, and the table is read again: it holds the
// list as it stood before or the whole list being saved, never a part.
#include "modules/array-measurement/array_module.h"

#include "array/grid/field_matrix_info.h"
#include "array/grid/grid_template_list.h"
#include "array/grid/spotting_matrix_info.h"
#include "graphtable/documents/url_link_list.h"
#include "platform/win/kill_point.h"
#include "platform/win/temp_file.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

SV::String S(const std::string& s)
{
    return SV::String(s.c_str());
}

// One kind of table: how a list of a given generation is saved and what a
// read of the table gives, as text (empty list and error included).
struct Table
{
    const char* name;
    std::function<XERROR(int generation)> save;
    std::function<std::string()> read;
};

template <class Info> void Describe(std::ostringstream& out, const Info& info)
{
    out << info.GetName().StdString() << ' ' << info.GetRows() << 'x' << info.GetCols();
    for (int32_t i = 0; i < info.GetSize(); ++i)
        if (const PatternEntry* e = info.GetRepeatPatternEntry(i))
            out << ' ' << e->GetFlags() << ':' << e->GetNumber();
    out << '\n';
}

// A list of 40 or 55 descriptions with patterns: over ten kilobytes.
template <class Info> void FillPatterns(std::vector<std::shared_ptr<Info>>& infos, int generation)
{
    const int count = generation == 1 ? 40 : 55;
    for (int i = 0; i < count; ++i) {
        auto info = std::make_shared<Info>(short(4 + i % 5), short(6 + generation));
        info->SetName(S("pattern " + std::to_string(generation) + "." + std::to_string(i)));
        (void)info->InitRepeatPattern(true);
        for (short r = 0; r < info->GetRows(); ++r)
            for (short c = 0; c < info->GetCols(); ++c)
                info->SetRepeatPatternEntry(
                    r, c, PatternEntry(PatternEntry::TYPE_PLAIN, 1 + (r * 7 + c + i) % 9, -1),
                    true);
        infos.push_back(info);
    }
}

std::vector<Table> Tables()
{
    return {
        {"arr-spot.tbl",
         [](int generation) {
             std::vector<std::shared_ptr<SpottingMatrixInfo>> infos;
             FillPatterns(infos, generation);
             SpottingMatrixInfoList list;
             for (const auto& info : infos) {
                 info->SetSpotRadius(2.5 + generation);
                 list.AddEntry(info);
             }
             return WriteSpottingPatterns(list);
         },
         [] {
             SpottingMatrixInfoList list;
             const XERROR e = ReadSpottingPatterns(list);
             std::ostringstream out;
             out << "error " << int(e) << '\n';
             for (int i = 0; i < list.GetCount(); ++i) {
                 Describe(out, *list[i]);
                 out << list[i]->GetSpotRadius() << '\n';
             }
             return out.str();
         }},
        {"arr-field.tbl",
         [](int generation) {
             std::vector<std::shared_ptr<FieldMatrixInfo>> infos;
             FillPatterns(infos, generation);
             FieldMatrixInfoList list;
             for (const auto& info : infos)
                 list.AddEntry(info);
             return WriteFieldPatterns(list);
         },
         [] {
             FieldMatrixInfoList list;
             const XERROR e = ReadFieldPatterns(list);
             std::ostringstream out;
             out << "error " << int(e) << '\n';
             for (int i = 0; i < list.GetCount(); ++i)
                 Describe(out, *list[i]);
             return out.str();
         }},
        {"arr-grid.tbl",
         [](int generation) {
             GridTemplateList list;
             for (int i = 0; i < (generation == 1 ? 200 : 260); ++i) {
                 auto entry = std::make_shared<GridTemplate>();
                 entry->SetName(
                     S("template " + std::to_string(generation) + "." + std::to_string(i)));
                 entry->SetFile(S("/data/templates/t" + std::to_string(i) + ".vtf"));
                 list.InsertEntry(entry, -1);
             }
             return WriteTemplateNames(list);
         },
         [] {
             GridTemplateList list;
             const XERROR e = ReadTemplateNames(list);
             std::ostringstream out;
             out << "error " << int(e) << '\n';
             for (int i = 0; i < list.GetCount(); ++i)
                 out << list.GetEntry(i)->GetName().StdString() << ' '
                     << list.GetEntry(i)->GetFile().StdString() << '\n';
             return out.str();
         }},
        {"arrlink.tbl",
         [](int generation) {
             std::vector<UrlLink>& links = UrlLinkListFactory::Instance()->GetLinks();
             links.clear();
             for (int i = 0; i < (generation == 1 ? 300 : 380); ++i)
                 links.emplace_back(
                     S("link " + std::to_string(generation) + "." + std::to_string(i)),
                     S("http://lab.example/" + std::to_string(i) + "?id=%1"));
             return UrlLinkListFactory::Write(GetUrlLinkTablePath());
         },
         [] {
             const XERROR e = UrlLinkListFactory::Read(GetUrlLinkTablePath());
             std::ostringstream out;
             out << "error " << int(e) << '\n';
             for (const UrlLink& l : UrlLinkListFactory::Instance()->GetLinks())
                 out << l.GetName().StdString() << ' ' << l.GetLink().StdString() << '\n';
             return out.str();
         }},
    };
}

TEST(ConfigTableKill, AKilledSaveLeavesTheOldOrTheNewTableWhole)
{
    VexaTest::TempFolder dir("table-kill");
    InitArrayConfigTables(S(dir.Path()));
    for (const Table& table : Tables()) {
        SCOPED_TRACE(table.name);
        // The two lists as their tables read, and the steps of one save.
        ASSERT_EQ(table.save(2), XERR_NONE);
        const std::string second = table.read();
        Win::KillPoint::Arm(0);
        ASSERT_EQ(table.save(1), XERR_NONE);
        const int steps = Win::KillPoint::Count();
        const std::string first = table.read();
        ASSERT_GT(VexaTest::ReadFile(dir / table.name).size(), 10000u) << "a table of some size";
        ASSERT_NE(first, second);
        ASSERT_EQ(first.rfind("error 0\n", 0), 0u) << first.substr(0, 40);
        ASSERT_GE(steps, 1);

        constexpr int kMaxKills = 24;
        int lastKill = 0;
        for (int k = 1; k <= kMaxKills; ++k) {
            const int n = steps <= kMaxKills ? k : 1 + (k - 1) * (steps - 1) / (kMaxKills - 1);
            if (n > steps) break;
            if (n <= lastKill) continue;
            lastKill = n;
            SCOPED_TRACE("killed at step " + std::to_string(n) + " of " + std::to_string(steps));
            ASSERT_EQ(table.save(1), XERR_NONE);
            const int r = Win::KillPoint::RunKilledAt(n, [&] {
                if (table.save(2) != XERR_NONE) _exit(3);
            });
            ASSERT_EQ(r, 1) << "the save is killed at each of its steps";
            const std::string now = table.read();
            EXPECT_TRUE(now == first || now == second)
                << "the table reads as neither list: " << now.substr(0, 200);
        }
        // After a save that ran through, the new list stands; what killed
        // saves left behind is gone once a save has run in the folder.
        ASSERT_EQ(table.save(2), XERR_NONE);
        EXPECT_EQ(table.read(), second);
        for (const std::string& name : dir.Files())
            EXPECT_FALSE(Win::IsTempFileName(name)) << name;
    }
    UrlLinkListFactory::Release();
    ResetArrayConfigTables();
}

} // namespace VEXA_UNITY_ID
} // namespace
