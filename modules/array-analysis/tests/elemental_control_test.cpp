// The elemental control: its name, id and title, the probe columns of its
// ini group read and written (Python's configparser reads them back), the
// panels it builds and the messages it answers with the panels they
// refresh.
#include "modules/array-analysis/tests/feature_table_fixture.h"
#include "modules/array-analysis/tests/schematic_fixture.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/core/report_columns.h"
#include "image/bitmap/overlay_output_view.h"
#include "modules/array-analysis/exclude_dots_panel.h"
#include "modules/array-analysis/probe_view.h"
#include "platform/sv/list_box.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace schematictest;
using Ids = std::vector<unsigned short>;

class ElementalControlTest : public SchematicTest
{
protected:
    void WriteColumns(const char* text)
    {
        control->WriteKey(SV::String(ElementalControl::COLUMNS_KEY), SV::String(text));
    }
    // The key's line in the settings file as written.
    std::string ReadColumns() const
    {
        std::ifstream in(std::string(dir / "prefs.ini"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("FeatureInfoColumns=", 0) == 0) return line.substr(19);
        return "none";
    }
};

TEST_F(ElementalControlTest, IsTheArraySchematicOfId172)
{
    MakeControl();
    EXPECT_EQ(control->XId(), 172);
    EXPECT_EQ(control->GetName().StdString(), "Array Schematic");
    EXPECT_EQ(control->Command(1), 0);
    EXPECT_TRUE(control->GetColumnSelection().empty()) << "filled by LoadConfig";
}

TEST_F(ElementalControlTest, ReadsAndWritesTheProbeColumns)
{
    MakeControl();
    XData* data = Evaluation({1, 2, 3, 4}, 2, 2);
    struct Case
    {
        const char* saved; // null: no key
        Ids ids;
    };
    const Case cases[] = {
        {nullptr, {67, 12, 13}},
        {"12 ", {12}},
        {"13 67 ", {13, 67}},
        {"", {}},
        {"67 12 13 35 36 ", {67, 12, 13, 35, 36}},
    };
    for (const Case& c : cases) {
        if (c.saved) WriteColumns(c.saved);
        control->LoadConfig(*data, -1);
        EXPECT_EQ(control->GetColumnSelection(), c.ids) << (c.saved ? c.saved : "(none)");
    }
    // Another extension's settings leave the columns alone.
    control->GetColumnSelection() = {13, 67};
    WriteColumns("12 ");
    control->LoadConfig(*data, 70);
    EXPECT_EQ(control->GetColumnSelection(), (Ids{13, 67}));
    control->SaveConfig(*data, 70);
    EXPECT_EQ(ReadColumns(), "12 ");
    control->LoadConfig(*data, 172);
    EXPECT_EQ(control->GetColumnSelection(), (Ids{12}));

    control->GetColumnSelection() = {13, 67};
    control->SaveConfig(*data, 172);
    // Written "13 67 ", and kept so by the settings file.
    EXPECT_EQ(GetColumnSelectionAsString(control->GetColumnSelection()).StdString(), "13 67 ");
    EXPECT_EQ(ReadColumns(), "13 67 ");
    control->SaveConfig(*data, -1);
    const std::string groupName = control->GetName().StdString();
    const std::string out = imagetest::RunCommand(
        "/usr/bin/python3 -c \"import configparser; c = configparser.ConfigParser(); "
        "c.optionxform = str; c.read('" +
        std::string(dir / "prefs.ini") + "'); print(repr(c['" + groupName +
        "']['FeatureInfoColumns']))\"");
    EXPECT_EQ(out, "'13 67'\n") << "configparser strips the trailing blank";
}

TEST_F(ElementalControlTest, BuildsItsPanelsAndAnswersItsMessages)
{
    MakeControl();
    XData* data = Evaluation({1, 2, 3, 4}, 2, 2);
    control->ActivateData(data);
    PanelFilterSchematic* panel = PanelOf<PanelFilterSchematic>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetData(), data);
    // The exclude-dots panel, the probe view and the schematic, in order.
    CtlPanelList& panels = control->GetPanelList();
    ASSERT_EQ(panels.GetCount(), 3);
    EXPECT_NE(dynamic_cast<PanelElementalExcludeDots*>(panels.GetPanel(0)), nullptr);
    EXPECT_NE(dynamic_cast<PanelFeatureView*>(panels.GetPanel(1)), nullptr);
    EXPECT_EQ(panels.GetPanel(2), panel);
    EXPECT_EQ(control->GetExcludePanel(), panels.GetPanel(0));
    EXPECT_EQ(control->GetProbeView(), panels.GetPanel(1));
    EXPECT_TRUE(panel->IsEnabled());

    struct Case
    {
        short from;
        int msg;
        XParam answer;
        bool refreshesSchematic;
    };
    const Case cases[] = {
        {10, 2, 1, true},  {10, 1, 0, false}, {10, 8, 0, false}, {70, 1, 1, false},
        {70, 8, 1, true},  {72, 1, 1, false}, {72, 8, 1, true},  {72, 2, 0, false},
        {73, 1, 1, false}, {74, 1, 1, false}, {76, 1, 1, false}, {77, 1, 1, false},
        {78, 1, 1, false}, {79, 1, 1, false}, {73, 8, 0, false}, {75, 1, 0, false},
        {75, 8, 0, false}, {16, 2, 0, false}, {176, 1, 0, false},
    };
    ElementalData& e = Elemental(data);
    for (const Case& c : cases) {
        // A kind changed behind the panel's back shows only after a refresh.
        ElementalParameter p = e.GetElementalParameter();
        p.SetElemental(p.GetElemental() == 2 ? 8 : 2);
        e.SetElementalParameter(p);
        const uint16_t before = panel->GetDataList().GetSelectEntryPos();
        EXPECT_EQ(control->ReceiveMessage(c.from, c.msg, 0, data), c.answer)
            << c.from << "/" << c.msg;
        const uint16_t after = panel->GetDataList().GetSelectEntryPos();
        EXPECT_EQ(after != before, c.refreshesSchematic) << c.from << "/" << c.msg;
        panel->UpdatePanel();
    }
}

TEST_F(ElementalControlTest, ACommandOnTheDisplayRefreshesThePanelThroughItsMessage)
{
    MakeControl();
    XData* data = Evaluation({1, 2, 3, 4}, 2, 2);
    control->ActivateData(data);
    PanelFilterSchematic* panel = PanelOf<PanelFilterSchematic>();
    ASSERT_NE(panel, nullptr);
    // The display data announces the change to every extension (72, 8).
    ASSERT_TRUE(ChangeElementalDataCommand(*data, Part(data), 8, 0).Do());
    EXPECT_EQ(panel->GetDataList().GetSelectEntryPos(), 3);
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(panel->GetDataList().GetSelectEntryPos(), 0);
    data->GetUndoBuffer().Redo();
    EXPECT_EQ(panel->GetDataList().GetSelectEntryPos(), 3);
}

// An image document's part with an overlay manager holding one client of
// each type the test names.
class ImagePart : public OverlayOutputView, public XDocData
{
public:
    ImagePart(XData* data, short xid) : XDocData(nullptr, xid, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return nullptr; }
    bool HasData() const override { return false; }
    // The active flags of the clients in order.
    std::string Active() const
    {
        std::string s;
        for (const ImgOverlayClient& c : GetOverlayManager().GetClients())
            s += c.IsActive() ? '1' : '0';
        return s;
    }
};

TEST_F(ElementalControlTest, OnAnImageWindowTheBackgroundRegionsCannotBePicked)
{
    MakeControl();
    XData* data = Evaluation({1, 2, 3, 4}, 2, 2);
    // The grey and the multi-channel image's parts, each with clients of
    // the types 0x100, 510 and 512, the last one inactive.
    ImagePart* parts[2] = {new ImagePart(data, 10), new ImagePart(data, 16)};
    for (ImagePart* part : parts) {
        data->AddDocData(part, false);
        for (uint16_t type : {0x100, 510, 512})
            part->GetOverlayManager().AddClient(type, EventLink());
    }
    auto reset = [&] {
        for (ImagePart* part : parts) {
            (void)part->GetOverlayManager().Activate(0, true, 0);
            (void)part->GetOverlayManager().Activate(512, false, 0);
        }
    };
    struct Case
    {
        short window;
        const char* grey;
        const char* multi;
    };
    // Only an image window's own part changes: every client on, then the
    // background regions off. A table or graph window changes nothing.
    const Case cases[] = {
        {10, "101", "110"}, {16, "110", "101"}, {77, "110", "110"}, {75, "110", "110"}};
    for (const Case& c : cases) {
        reset();
        ASSERT_EQ(parts[0]->Active(), "110");
        XDocWin window(nullptr, *data);
        window.SetXId(c.window);
        control->ActivateControl(&window, true);
        EXPECT_EQ(parts[0]->Active(), c.grey) << "window " << c.window;
        EXPECT_EQ(parts[1]->Active(), c.multi) << "window " << c.window;
    }
    control->ActivateControl(nullptr, true);
}

} // namespace VEXA_UNITY_ID
} // namespace
