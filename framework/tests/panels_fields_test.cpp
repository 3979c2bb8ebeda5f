// The panel base: a panel builds its controls from its resource record and
// owns them, destroying them the last built first; a field table shows
// settings in the controls and writes them back for each kind of control.

#include "framework/panels/dlg_panel_window.h"
#include "framework/panels/field_table.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/list_box.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

constexpr char kResName[] = "panelfieldstest";
constexpr char kResText[] = "Window 500 0 0 320 240 {\n"
                            "    CheckBox 1 10 10 120 20 \"Graphic\"\n"
                            "    CheckBox 2 10 34 120 20 \"Selection\"\n"
                            "    RadioButton 1 10 60 120 20 \"Portrait\" style 0x100000\n"
                            "    RadioButton 2 10 84 120 20 \"Landscape\"\n"
                            "    RadioButton 3 10 108 120 20 \"3D\"\n"
                            "    NumericField 1 150 10 80 24 min 10 max 400 value 100\n"
                            "    NumericField 2 150 40 80 24 min 0 max 100000 digits 2\n"
                            "    ListBox 1 150 70 120 60 {\n"
                            "        Item \"Landscape\"\n"
                            "        Item \"Portrait\"\n"
                            "    }\n"
                            "    Edit 1 150 140 120 22\n"
                            "    CheckBox 9 5 200 150 20 \"Print\"\n"
                            "}\n";

using Log = std::vector<std::string>;

// A control that notes when it goes.
class ProbeControl : public SV::Window
{
public:
    ProbeControl(SV::Window* parent, Log& log, std::string name)
        : SV::Window(parent), m_log(log), m_name(std::move(name))
    {
    }
    ~ProbeControl() override { m_log.push_back(m_name); }

private:
    Log& m_log;
    std::string m_name;
};

// A panel whose controls the test builds through the base.
class ProbePanel : public DlgPanelWindow
{
public:
    ProbePanel(SV::Window* parent, const SV::ResId& resId) : DlgPanelWindow(parent, resId, false)
    {
        Controls().OpenRecord(parent, resId);
    }
    using DlgPanelWindow::Controls;
};

struct Settings
{
    bool print = false;
    bool all = true;
    short mode = 1;
    double size = 0;
    double magnification = 0;
    bool landscape = false;
    SV::String title;

    bool GetPrint() const { return print; }
    void SetPrint(bool on) { print = on; }
    short GetMode() const { return mode; }
    void SetMode(short m) { mode = m; }
};

struct Outer
{
    Settings part;
    bool own = false;
    Settings& GetPart() { return part; }
    const Settings& GetPart() const { return part; }
};

class PanelFieldsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SV::ResMgr::Register(kResName, kResText, sizeof kResText - 1); }
    static void TearDownTestSuite() { SV::ResMgr::Unregister(kResName); }
    void SetUp() override
    {
        SV::TestSupport::EnsureApplication();
        m_mgr = std::make_unique<SV::ResMgr>(kResName);
        ASSERT_TRUE(m_mgr->IsValid()) << m_mgr->GetError();
        m_host = std::make_unique<SV::Window>(nullptr);
        m_panel = std::make_unique<ProbePanel>(m_host.get(), SV::ResId(500, m_mgr.get()));
        PanelControls& c = m_panel->Controls();
        m_graphic = c.Add<SV::CheckBox>(1);
        m_selection = c.Add<SV::CheckBox>(2);
        m_portrait = c.Add<SV::RadioButton>(1);
        m_landscape = c.Add<SV::RadioButton>(2);
        m_3d = c.Add<SV::RadioButton>(3);
        m_size = c.Add<SV::NumericField>(1);
        m_magnification = c.Add<SV::NumericField>(2);
        m_orientation = c.Add<SV::ListBox>(1);
        m_title = c.Add<SV::Edit>(1);
        c.EndRecord();
    }
    void TearDown() override
    {
        m_panel.reset();
        m_host.reset();
        m_mgr.reset();
    }

    std::unique_ptr<SV::ResMgr> m_mgr;
    std::unique_ptr<SV::Window> m_host;
    std::unique_ptr<ProbePanel> m_panel;
    SV::CheckBox* m_graphic = nullptr;
    SV::CheckBox* m_selection = nullptr;
    SV::RadioButton* m_portrait = nullptr;
    SV::RadioButton* m_landscape = nullptr;
    SV::RadioButton* m_3d = nullptr;
    SV::NumericField* m_size = nullptr;
    SV::NumericField* m_magnification = nullptr;
    SV::ListBox* m_orientation = nullptr;
    SV::Edit* m_title = nullptr;
};

TEST_F(PanelFieldsTest, ControlsComeFromThePanelsRecord)
{
    // Each control takes its own entry of the panel's record (ids are per
    // type), and Find tells apart controls of one id and different types.
    EXPECT_EQ(m_graphic->GetText(), SV::String("Graphic"));
    EXPECT_EQ(m_portrait->GetText(), SV::String("Portrait"));
    EXPECT_EQ(m_landscape->GetPosPixel(), SV::T_POINT<short>(10, 84));
    EXPECT_EQ(m_size->GetMax(), 400) << "the field's limits come from the record";
    EXPECT_EQ(m_orientation->GetEntryCount(), 2);
    const PanelControls& c = m_panel->Controls();
    EXPECT_EQ(c.GetCount(), 9u);
    EXPECT_EQ(c.Find<SV::CheckBox>(1), m_graphic);
    EXPECT_EQ(c.Find<SV::RadioButton>(1), m_portrait);
    EXPECT_EQ(c.Find<SV::NumericField>(2), m_magnification);
    EXPECT_EQ(c.Find<SV::RadioButton>(9), nullptr);
    EXPECT_EQ(m_mgr->GetContextOf(static_cast<const SV::Window*>(m_panel.get())), nullptr)
        << "the record's context ends with EndRecord";
}

TEST_F(PanelFieldsTest, CheckBoxInAnotherWindowTakesTheRecordsEntry)
{
    // A box of the panel's record that stands in the parent (the print
    // dialog's column) has the record's place and text and goes with the
    // panel.
    auto panel = std::make_unique<ProbePanel>(m_host.get(), SV::ResId(500, m_mgr.get()));
    const uint16_t before = m_host->GetChildCount();
    SV::CheckBox* box = panel->Controls().AddCheckBoxIn(m_host.get(), 9);
    panel->Controls().EndRecord();
    EXPECT_EQ(box->GetParent(), m_host.get());
    EXPECT_EQ(box->GetText(), SV::String("Print"));
    EXPECT_EQ(box->GetPosPixel(), SV::T_POINT<short>(5, 200));
    EXPECT_EQ(box->GetResId(), 9);
    panel.reset();
    EXPECT_EQ(m_host->GetChildCount(), before - 1) << "the panel itself and its box are gone";
}

TEST_F(PanelFieldsTest, ControlsGoInReverseOrderWithThePanel)
{
    // The last control built goes first, while the panel still stands; the
    // record's context goes with the panel when it was never ended.
    Log log;
    {
        ProbePanel panel(m_host.get(), SV::ResId(500, m_mgr.get()));
        for (const char* name : {"first", "second", "third"})
            panel.Controls().Make<ProbeControl>(&panel, log, name);
        EXPECT_NE(m_mgr->GetContextOf(static_cast<const SV::Window*>(&panel)), nullptr);
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (Log{"third", "second", "first"}));
    EXPECT_EQ(m_mgr->GetContext(), nullptr) << "no context is left behind";
}

TEST_F(PanelFieldsTest, EveryKindFillsAndTakesBack)
{
    // Fill shows each setting in its control; after the user's changes Take
    // writes each control back through its setter.
    FieldTable<Settings> table;
    table.Check(m_graphic, &Settings::GetPrint, &Settings::SetPrint)
        .Check(
            m_selection, [](const Settings& s) { return s.all; },
            [](Settings& s, bool on) { s.all = on; }, fields::Sense::Inverted)
        .Radio({{m_3d, 3}, {m_landscape, 1}, {m_portrait, 2}}, 2, &Settings::GetMode,
               &Settings::SetMode)
        .Number(
            m_size, [](const Settings& s) { return s.size; },
            [](Settings& s, int32_t v) { s.size = v; })
        .Fixed(
            m_magnification, [](const Settings& s) { return s.magnification; },
            [](Settings& s, double v) { s.magnification = v; })
        .List(
            m_orientation, {true, false}, false, [](const Settings& s) { return s.landscape; },
            [](Settings& s, long v) { s.landscape = v != 0; })
        .Text(
            m_title, [](const Settings& s) { return s.title; },
            [](Settings& s, const SV::String& t) { s.title = t; });
    EXPECT_EQ(table.GetCount(), 7u);

    Settings s;
    s.print = true;
    s.all = true;
    s.mode = 1;
    s.size = 150.7;
    s.magnification = 12.346;
    s.landscape = false;
    s.title = SV::String("Gel 4");
    table.Fill(s);
    EXPECT_TRUE(m_graphic->IsChecked());
    EXPECT_FALSE(m_selection->IsChecked()) << "inverted: all shows as no selection";
    EXPECT_TRUE(m_landscape->IsChecked());
    EXPECT_FALSE(m_portrait->IsChecked());
    EXPECT_FALSE(m_3d->IsChecked());
    EXPECT_EQ(m_size->GetValue(), 150) << "a fraction is cut off";
    EXPECT_EQ(m_magnification->GetValue(), 1235) << "two digits, rounded";
    EXPECT_EQ(m_orientation->GetSelectEntryPos(), 1);
    EXPECT_EQ(m_title->GetText(), SV::String("Gel 4"));

    m_graphic->Check(false);
    m_selection->Check(true);
    m_3d->Check(true);
    m_size->SetValue(220);
    m_magnification->SetValue(5000);
    m_orientation->SelectEntryPos(0);
    m_title->SetText(SV::String("Blot 2"));
    Settings out = s;
    table.Take(out);
    EXPECT_FALSE(out.print);
    EXPECT_FALSE(out.all);
    EXPECT_EQ(out.mode, 3);
    EXPECT_EQ(out.size, 220.0);
    EXPECT_DOUBLE_EQ(out.magnification, 50.0);
    EXPECT_TRUE(out.landscape);
    EXPECT_EQ(out.title, SV::String("Blot 2"));
}

TEST_F(PanelFieldsTest, UnmatchedChoicesFallBack)
{
    // A setting no button or entry stands for checks none and selects none;
    // Take then stores the row's fallback value.
    FieldTable<Settings> table;
    table.Radio({{m_3d, 3}, {m_landscape, 1}, {m_portrait, 2}}, 2, &Settings::GetMode,
                &Settings::SetMode);
    table.List(
        m_orientation, {10, 20}, 30, [](const Settings& s) { return s.mode; },
        [](Settings& s, long v) { s.size = double(v); });
    Settings s;
    s.mode = 7;
    m_landscape->Check(true);
    m_orientation->SelectEntryPos(0);
    table.Fill(s);
    EXPECT_FALSE(m_3d->IsChecked() || m_landscape->IsChecked() || m_portrait->IsChecked());
    EXPECT_EQ(m_orientation->GetSelectEntryPos(), SV::LISTBOX_ENTRY_NOTFOUND);
    table.Take(s);
    EXPECT_EQ(s.mode, 2) << "no button checked";
    EXPECT_EQ(s.size, 30.0) << "no entry selected";
}

TEST_F(PanelFieldsTest, NumbersOutsideTheLimitsClampOrAreRefused)
{
    // The field keeps its record's range (10 to 400) itself; a row's own
    // limits clamp the value or leave the setting as it was.
    struct Case
    {
        int32_t typed;
        fields::Limits limits;
        double expected;
    };
    const Case cases[] = {
        {500, {}, 400.0},                                    // the field's own maximum
        {5, {}, 10.0},                                       // the field's own minimum
        {300, {20, 250, fields::OutOfRange::Clamp}, 250.0},  // clamped to the row's
        {15, {20, 250, fields::OutOfRange::Clamp}, 20.0},    // clamped to the row's
        {300, {20, 250, fields::OutOfRange::Refuse}, -1.0},  // refused: unchanged
        {15, {20, 250, fields::OutOfRange::Refuse}, -1.0},   // refused: unchanged
        {250, {20, 250, fields::OutOfRange::Refuse}, 250.0}, // the limits themselves
    };
    for (const Case& c : cases) {
        FieldTable<Settings> table;
        table.Number(
            m_size, [](const Settings& s) { return s.size; },
            [](Settings& s, int32_t v) { s.size = v; }, c.limits);
        m_size->SetText(SV::String(std::to_string(c.typed).c_str()));
        Settings s;
        s.size = -1;
        table.Take(s);
        EXPECT_EQ(s.size, c.expected) << "typed " << c.typed;
    }
}

TEST_F(PanelFieldsTest, PartsOfTheSettingsShareTheirRows)
{
    // The rows of a part's table work on that part of larger settings; the
    // outer table's own rows stay in their order.
    FieldTable<Settings> part;
    part.Check(m_graphic, &Settings::GetPrint, &Settings::SetPrint);
    FieldTable<Outer> outer;
    outer
        .Include(
            part, [](auto& o) -> auto& { return o.GetPart(); })
        .Check(
            m_selection, [](const Outer& o) { return o.own; },
            [](Outer& o, bool on) { o.own = on; });
    Outer o;
    o.part.print = true;
    outer.Fill(o);
    EXPECT_TRUE(m_graphic->IsChecked());
    EXPECT_FALSE(m_selection->IsChecked());
    m_graphic->Check(false);
    m_selection->Check(true);
    outer.Take(o);
    EXPECT_FALSE(o.part.print);
    EXPECT_TRUE(o.own);
}

} // namespace VEXA_UNITY_ID
} // namespace
