#pragma once
// What the elemental control's tests share: the analysis application with
// the filter and slide studies, the elemental control acquired in its
// window, and evaluations of one block of spots whose integrals the test
// gives (two channels for the slide, the second channel a multiple of the
// first).

#include "array/tests/grid_test_util.h"
#include "framework/data/study.h"
#include "modules/array-analysis/elemental_commands.h"
#include "modules/array-analysis/elemental_control.h"
#include "modules/array-analysis/schematic_panels.h"
#include "modules/array-analysis/tests/grid_stand_in.h"
#include "platform/sv/config.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace schematictest {

constexpr uint16_t kFilterStudy = 4000;
constexpr uint16_t kSlideStudy = 4200;

inline SV::String S(const std::string& s)
{
    return SV::String(s.c_str());
}

class SchematicTest : public ::testing::Test
{
protected:
    SchematicTest() : config(S(dir / "prefs.ini"))
    {
        XAppExtension::SetPreferences(&config);
        filter = app.AddStudy("Array Quorix", kFilterStudy, kFilterStudy, 3001, 0, {});
        slide = app.AddStudy("Microarray", kSlideStudy, kSlideStudy, 3002, 0, {});
        app.GetStudyList()->SetActiveStudy(filter);
    }
    ~SchematicTest() override
    {
        if (control) control->Terminate();
        XAppExtension::SetPreferences(nullptr);
    }

    // The control of the active study's kind, acquired with its panels.
    void MakeControl()
    {
        control = new ElementalControl(DynamicLibrary(), "zidi2510test", ElementalControl::NAME);
        control->InitDocDataXIds();
        app.GetXCtlList()->Append(control);
        control->Acquire(app.window);
    }

    // One block of rows x cols spots, spot i with the integral values[i]
    // (normalised: a hundredth of it) in channel 0 and factor[i] times both
    // in channel 1 (slide only); its display data shows the integral and is
    // brought up to date.
    XData* Evaluation(const std::vector<double>& values, short rows, short cols,
                      const std::vector<double>& factors = {})
    {
        const bool twoChannels = !factors.empty();
        auto grid = gridtest::OneLevel(gridtest::Fields(1, 1), [&](short, short) {
            return gridtest::Spotting(rows, cols, 2);
        });
        if (twoChannels) {
            grid->SetChannels(2);
            grid->GetChannelInfo(0).SetName(S("Cy3"));
            grid->GetChannelInfo(1).SetName(S("Cy5"));
        }
        grid->InitGrid(15);
        size_t i = 0;
        for (GridDot* dot : analysistest::Spots(*grid)) {
            if (twoChannels) dot->ResizeValues(2);
            const double v = i < values.size() ? values[i] : 1e100;
            dot->GetValues(0).SetIntegral(v);
            dot->GetValues(0).SetNormalized(v / 100);
            if (twoChannels) {
                const double f = factors[i % factors.size()];
                dot->GetValues(1).SetIntegral(v * f);
                dot->GetValues(1).SetNormalized(v * f / 100);
            }
            ++i;
        }
        XData* data = app.NewEvaluation(std::move(grid));
        ElementalDocData* part = Part(data);
        EXPECT_NE(part, nullptr);
        if (part) {
            ElementalParameter p = part->GetElementalData().GetElementalParameter();
            p.SetElemental(0);
            p.SetOperation(0);
            part->GetElementalData().SetElementalParameter(p);
            part->GetElementalData().InitColors();
            part->UpdateData(0x10040 | ElementalDocData::UPDATE_COPY | ElementalDocData::UPDATE_LAYOUT);
        }
        return data;
    }

    static ElementalDocData* Part(XData* data) { return ElementalDoc::GetElementalData(data); }
    static ElementalData& Elemental(XData* data) { return Part(data)->GetElementalData(); }
    static size_t Steps(XData* data) { return data->GetUndoBuffer().PastSize(); }
    static std::string UndoName(XData* data)
    {
        return data->GetUndoBuffer().GetUndoGUIName().StdString();
    }
    template <class Panel> Panel* PanelOf() const
    {
        return dynamic_cast<Panel*>(control ? control->GetSchematicPanel() : nullptr);
    }

    VexaTest::TempFolder dir{"elemental-control"};
    SV::Config config;
    analysistest::AnalysisApp app;
    Study* filter = nullptr;
    Study* slide = nullptr;
    ElementalControl* control = nullptr;
};

} // namespace schematictest
