#pragma once
// What the probe table's tests share: an application with the probe table
// document made in the test program (its resources embedded under their
// own name), array studies, evaluations whose array part (XId 70) is a
// stand-in holding a grid the test builds and recording the commands it
// receives, stand-ins of the elemental data (72) and of a compare document
// (71), a document that records the messages every extension hears, and
// grids of replicate blocks with their spot values.

#include "array/display/elemental_data.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/quantify/array_feature.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_document.h"
#include "framework/tests/support/documents_fixture.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/x_column.h"
#include "image/tests/image_test_util.h"
#include "modules/array-analysis/feature_table_doc.h"
#include "modules/array-analysis/feature_table_report.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/resource.h"
#include "testing/source_dir.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace probetabletest {

using gridtest::LRect;
using gridtest::SPair;

inline SV::String S(const std::string& s)
{
    return SV::String(s.c_str());
}

constexpr uint16_t kFilterStudy = 4000;
constexpr uint16_t kSlideStudy = 4200;

// The evaluation's array part: the grid the test built; records the
// commands it receives.
class ArrayPart : public XDocData
{
public:
    ArrayPart(XData* data, std::unique_ptr<GridData> grid)
        : XDocData(nullptr, 70, data), grid(std::move(grid))
    {
    }
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return grid.get(); }
    bool HasData() const override { return true; }
    XParam ReceiveCommand(int cmd, XParam, XData*) override
    {
        commands.push_back(cmd);
        return 1;
    }
    std::unique_ptr<GridData> grid;
    std::vector<int> commands;
};

// The elemental display's part: its elemental values.
class ElementalPart : public XDocData
{
public:
    explicit ElementalPart(XData* data) : XDocData(nullptr, 72, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return &elemental; }
    bool HasData() const override { return true; }
    ElementalData elemental;
};

// A document of the given XId that records the messages it hears.
class ListeningDocument : public XDocument
{
public:
    explicit ListeningDocument(short xid)
        : XDocument(DynamicLibrary(), nullptr, "Listener", 0), m_xid(xid)
    {
        SetName(SV::String("Listener"));
    }
    short XId() const override { return m_xid; }
    XParam ReceiveMessage(short from, int msg, XParam, XData*) override
    {
        heard.emplace_back(from, msg);
        return 0;
    }
    int Count(short from, int msg) const
    {
        int n = 0;
        for (const auto& h : heard)
            if (h.first == from && h.second == msg) ++n;
        return n;
    }
    std::vector<std::pair<short, int>> heard;

private:
    short m_xid;
};

// Replicate blocks: rows x cols blocks of one number, each a spotting
// matrix of spotRows x spotCols, so every probe holds one spot per block.
inline std::unique_ptr<GridData> ReplicateGrid(short rows, short cols, short spotRows,
                                               short spotCols, short channels)
{
    auto frame = gridtest::Fields(rows, cols);
    frame->InitRepeatPattern(true);
    for (short r = 0; r < rows; ++r)
        for (short c = 0; c < cols; ++c)
            frame->SetRepeatPatternEntry(r, c, PatternEntry(0, 5, -1), true);
    auto grid = gridtest::OneLevel<GridData>(
        frame, [&](short, short) { return gridtest::Spotting(spotRows, spotCols); },
        LRect(0, 0, 40 * cols * spotCols - 1, 40 * rows * spotRows - 1));
    grid->SetChannels(channels);
    for (GridDot* dot : gridtest::Dots(*grid))
        dot->ResizeValues(channels);
    return grid;
}

// One spot's values in a channel: integrated over the area with the
// background per pixel, normalised, with its quality word.
inline void SetSpot(GridDot& dot, short channel, double integral, int32_t area, double background,
                    double normalized, uint16_t quality = 0)
{
    GridDotValues& v = dot.GetValues(channel);
    v.SetArea(area);
    v.SetIntegral(integral);
    v.SetBackground(background);
    v.SetMedian(integral / area);
    v.SetNormalized(normalized);
    v.SetQuality(quality);
}

// The text of a cell as the table shows it.
inline std::string CellText(const FeatureTableDocData& table, const XColumn& column, int32_t row)
{
    CellValue cell(column.GetCellType(), column.GetPrecision(), 0);
    column.GetCellValue(table.GetRowDataAtIndex(row), table.GetReportInterface(), cell);
    return cell.GetText().StdString();
}

inline CellValue Cell(const FeatureTableDocData& table, const XColumn& column, int32_t row)
{
    CellValue cell(column.GetCellType(), column.GetPrecision(), 0);
    column.GetCellValue(table.GetRowDataAtIndex(row), table.GetReportInterface(), cell);
    return cell;
}

inline std::string Script(const std::string& name)
{
    return VexaTest::SourceDir() + "/modules/array-analysis/tests/scripts/" + name;
}

// The output of a Python script of the tests' folder (Debian's interpreter,
// which has numpy and xlrd).
inline std::string RunScript(const std::string& name, const std::string& args = std::string())
{
    return imagetest::RunCommand("/usr/bin/python3 '" + Script(name) + "' " + args);
}

class FeatureTableTest : public ::testing::Test
{
protected:
    FeatureTableTest() : config(S(dir / "prefs.ini"))
    {
        XAppExtension::SetPreferences(&config);
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return SV::RET_OK;
        });
        answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); });
        filter = app.AddStudy("Array Quorix", kFilterStudy, kFilterStudy, 3001, 0, {});
        filter->SetLoadTag(kFilterStudy);
        slide = app.AddStudy("Microarray", kSlideStudy, kSlideStudy, 3002, 0, {});
        slide->SetLoadTag(kSlideStudy);
        app.GetStudyList()->SetActiveStudy(filter);
        listener = new ListeningDocument(90);
        app.GetXDocList()->Append(listener);
        doc = static_cast<FeatureTableDoc*>(
            CreateFeatureTableDoc(DynamicLibrary(), "zidi2510test", "Array Probe Table"));
        app.GetXDocList()->Append(doc);
        doc->CreateXDocument();
    }
    ~FeatureTableTest() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        doc->DestroyXDocument();
        XAppExtension::SetPreferences(nullptr);
    }

    void UseStudy(Study* study) { app.GetStudyList()->SetActiveStudy(study); }

    // A compare document (71) is loaded from now on.
    void LoadCompareDocument()
    {
        compare = new ListeningDocument(71);
        app.GetXDocList()->Append(compare);
    }

    // A new evaluation of the active study with the grid as its array part
    // (none without a grid) and the probe table's parts, initialised.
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

    static FeatureTableDocData* Table(XData* data) { return FeatureTableDoc::GetFeatureData(data); }
    static ArrayPart* Array(XData* data) { return dynamic_cast<ArrayPart*>(data->GetDocData(70)); }
    static GridData& Grid(XData* data) { return *Array(data)->grid; }
    static const XColumn& Column(XData* data, unsigned short id)
    {
        const XColumn* c = Table(data)->GetColumns().ColumnById(id);
        EXPECT_NE(c, nullptr) << "column " << id;
        static const XColumn none;
        return c ? *c : none;
    }

    VexaTest::TempFolder dir{"probe-table"};
    SV::Config config;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    DocumentsApp app;
    Study* filter = nullptr;
    Study* slide = nullptr;
    ListeningDocument* listener = nullptr;
    ListeningDocument* compare = nullptr;
    FeatureTableDoc* doc = nullptr;
};

} // namespace probetabletest
