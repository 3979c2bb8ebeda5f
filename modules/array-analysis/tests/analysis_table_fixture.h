#pragma once
// What the analysis table's tests share: an application with the analysis
// table document made in the test program (its resources embedded under
// their own name), the array studies, evaluations whose array part (XId 70)
// is a stand-in holding a grid the test builds (the probe table's fixture,
// feature_table_fixture.h), and grids whose every spot has a name of its
// own and known values.

#include "modules/array-analysis/analysis_table_doc.h"
#include "modules/array-analysis/analysis_table_rows.h"
#include "modules/array-analysis/tests/feature_table_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace analysistabletest {

using probetabletest::ArrayPart;
using probetabletest::ElementalPart;
using probetabletest::ListeningDocument;
using probetabletest::ReplicateGrid;
using probetabletest::RunScript;
using probetabletest::S;
using probetabletest::SetSpot;

// Blocks of rows x cols spots in the given channels; spot i (in the grid's
// order) is named "S<i>" (column "Name") and has, in channel c, the
// integral 100 + 37 i + 1000 c (mod 997 times the area 10 makes them
// spread), area 10, background 2 + (i mod 5) and normalised value i / 10.
inline std::unique_ptr<GridData> NamedValueGrid(short blocks, short rows, short cols,
                                                short channels = 1)
{
    auto grid = ReplicateGrid(1, blocks, rows, cols, channels);
    grid->SetUrlLink(1, UrlLink(S("Name"), SV::String()));
    int i = 0;
    for (GridDot* dot : gridtest::Dots(*grid)) {
        dot->SetName(S("S" + std::to_string(i)));
        for (short c = 0; c < channels; ++c)
            SetSpot(*dot, c, 100 + (37 * i) % 997 + 1000 * c, 10, 2 + i % 5, i / 10.0);
        ++i;
    }
    grid->InitFeatureList();
    return grid;
}

class AnalysisTableTest : public ::testing::Test
{
protected:
    AnalysisTableTest() : config(S(dir / "prefs.ini"))
    {
        XAppExtension::SetPreferences(&config);
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
        filter = app.AddStudy("Array Quorix", probetabletest::kFilterStudy,
                              probetabletest::kFilterStudy, 3001, 0, {});
        filter->SetLoadTag(probetabletest::kFilterStudy);
        slide = app.AddStudy("Microarray", probetabletest::kSlideStudy, probetabletest::kSlideStudy,
                             3002, 0, {});
        slide->SetLoadTag(probetabletest::kSlideStudy);
        app.GetStudyList()->SetActiveStudy(filter);
        listener = new ListeningDocument(90);
        app.GetXDocList()->Append(listener);
        doc = new AnalysisTableDoc(DynamicLibrary(), "zidi2510test", AnalysisTableDoc::NAME);
        app.GetXDocList()->Append(doc);
        doc->CreateXDocument();
    }
    ~AnalysisTableTest() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        doc->DestroyXDocument();
        XAppExtension::SetPreferences(nullptr);
    }

    void UseStudy(Study* study) { app.GetStudyList()->SetActiveStudy(study); }
    void LoadCompareDocument()
    {
        compare = new ListeningDocument(71);
        app.GetXDocList()->Append(compare);
    }

    // A new evaluation of the active study with the grid as its array part
    // (none without a grid) and the analysis table's parts, initialised.
    XData* NewData(std::unique_ptr<GridData> grid, bool elemental = false)
    {
        auto* data = new XData(&app, 1, false);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        data->ApplyStudy(app.GetStudyList()->GetActiveStudy());
        if (grid) data->AddDocData(new ArrayPart(data, std::move(grid)), false);
        if (elemental) data->AddDocData(new ElementalPart(data), false);
        EXPECT_EQ(doc->CreateMissingDocData(*data), 0);
        data->InitData(INITDATA_NEW);
        doc->InitData(*data, INITDATA_NEW);
        return data;
    }

    static AnalysisTableDocData* Table(XData* data)
    {
        return AnalysisTableDoc::GetAnalysisData(data);
    }
    static ArrayPart* Array(XData* data) { return dynamic_cast<ArrayPart*>(data->GetDocData(70)); }
    static GridData& Grid(XData* data) { return *Array(data)->grid; }
    static XColumn& Column(XData* data, unsigned short id)
    {
        XColumn* c = Table(data)->GetColumns().ColumnById(id);
        EXPECT_NE(c, nullptr) << "column " << id;
        static XColumn none;
        return c ? *c : none;
    }
    // The names of the rows in table order.
    static std::vector<std::string> RowNames(XData* data)
    {
        AnalysisTableDocData* table = Table(data);
        std::vector<std::string> names;
        for (int32_t i = 0; i < table->GetRowCount(); ++i)
            if (const GridDot* dot =
                    table->GetAnalysisReport()->GetRowDot(table->GetRowDataAtIndex(i)))
                names.push_back(dot->GetName().StdString());
        return names;
    }
    // Every column shown and exported, numbers with twelve decimals.
    static void ShowEveryColumn(XData* data, int precision = 12)
    {
        for (const auto& c : Table(data)->GetColumns()) {
            c->SetVisible(true);
            c->SetForExport(true);
            if (c->GetCellType() == CellValue::TYPE_DOUBLE) c->ChangePrecision(precision);
        }
    }

    VexaTest::TempFolder dir{"analysis-table"};
    SV::Config config;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    DocumentsApp app;
    Study* filter = nullptr;
    Study* slide = nullptr;
    ListeningDocument* listener = nullptr;
    ListeningDocument* compare = nullptr;
    AnalysisTableDoc* doc = nullptr;
};

} // namespace analysistabletest
