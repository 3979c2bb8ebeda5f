// The panel dialog: it collects one panel from every document and control
// extension that offers one, lists them in its tool box, shows one panel at
// a time beside the box, and hands the transfers to every panel.

#include "framework/tests/support/test_app.h"

#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/panels/dlg_panel_window.h"
#include "framework/panels/panel_dialog.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/tool_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using Log = std::vector<std::string>;
constexpr uint16_t kPanelId = 1211;

class ProbeDlgPanel : public DlgPanelWindow
{
public:
    ProbeDlgPanel(SV::Window* parent, Log& log, std::string name, SV::T_SIZE<short> size,
                  bool ownItem)
        : DlgPanelWindow(parent, true), log_(log), m_name(std::move(name)), ownItem_(ownItem)
    {
        SetSizePixel(size);
        Show();
    }
    ~ProbeDlgPanel() override { log_.push_back("destroy " + m_name); }
    void InitFromXData(const XData&) override { log_.push_back("init " + m_name); }
    void SaveToXData(XData&) override { log_.push_back("save " + m_name); }
    void SetParameter(const ParameterSet&) override { log_.push_back("set " + m_name); }
    void GetParameter(ParameterSet&) override { log_.push_back("get " + m_name); }
    bool InsertToolBoxItem(SV::ToolBox* box, uint16_t firstMenuId, uint16_t position) override
    {
        if (!ownItem_) return false;
        box->InsertItem(firstMenuId, SV::String(("own " + m_name).c_str()), SV::TIB_CHECKABLE,
                        position);
        return true;
    }

private:
    Log& log_;
    std::string m_name;
    bool ownItem_;
};

// An extension that offers a panel of one size for kPanelId (or none).
class PanelExtension : public XAppExtension
{
public:
    PanelExtension(const char* name, uint16_t menuId, Log& log, SV::T_SIZE<short> size, bool offers,
                   bool ownItem = false, int items = 1)
        : XAppExtension(DynamicLibrary(), "", name), log_(log), m_name(name), size_(size),
          offers_(offers), ownItem_(ownItem), m_items(items)
    {
        InitMenuIds(menuId);
    }
    short XId() const override { return -1; }
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short ownerId,
                                      unsigned short panelId) override
    {
        log_.push_back("asked " + m_name + " " + std::to_string(ownerId) + " " +
                       std::to_string(panelId));
        if (!offers_ || panelId != kPanelId) return nullptr;
        return new ProbeDlgPanel(parent, log_, m_name, size_, ownItem_);
    }
    void InsertToolBoxItem(SV::ToolBox* box, unsigned short position) override
    {
        for (int i = 0; i < m_items; ++i)
            box->InsertItem(uint16_t(GetFirstMenuId() + i), SV::String(m_name.c_str()),
                            SV::TIB_CHECKABLE, position);
    }

private:
    Log& log_;
    std::string m_name;
    SV::T_SIZE<short> size_;
    bool offers_;
    bool ownItem_;
    int m_items;
};

// A panel dialog with its tool box at (10, 40), 30 pixels wide.
class ProbeDialog : public DlgPanelDialog
{
public:
    ProbeDialog() : DlgPanelDialog(nullptr, uint16_t(SV::WB_STDMODAL)), box_(this)
    {
        SetText("Panels");
        SetOutputSizePixel(SV::T_SIZE<short>(50, 50));
        box_.SetPosSizePixel(SV::T_POINT<short>(10, 40), SV::T_SIZE<short>(30, 200));
        box_.Show();
        SetExtBox(&box_);
    }
    SV::ToolBox& Box() { return box_; }

private:
    SV::ToolBox box_;
};

class PanelDialogTest : public ::testing::Test
{
protected:
    // Two documents (one without a panel, one that brings its own item)
    // and one control.
    void Link()
    {
        app_.GetXDocList()->Append(new PanelExtension("Plain Doc", 3001, log_, {60, 30}, false));
        app_.GetXDocList()->Append(
            new PanelExtension("Image Doc", 3002, log_, {100, 80}, true, true));
        app_.GetXCtlList()->Append(new PanelExtension("Lane Ctl", 1501, log_, {150, 60}, true));
    }
    static std::vector<bool> Shown(const DlgPanelDialog& d)
    {
        std::vector<bool> shown;
        for (const DlgPanelWindow* p : d.GetPanels())
            shown.push_back(p->IsVisible());
        return shown;
    }

    TestXApp app_;
    Log log_;
};

// The documents are asked before the controls, the dialog grows to hold
// the largest panel beside the box, and the first panel is shown at the
// box's right, 20 pixels above its top.
TEST_F(PanelDialogTest, CollectsPanelsAndLaysTheDialogOut)
{
    Link();
    ProbeDialog dialog;
    dialog.InitExtDialog(&app_, -1, kPanelId);

    EXPECT_EQ(log_, Log({"asked Plain Doc -1 1211", "asked Image Doc -1 1211",
                         "asked Lane Ctl -1 1211"}));
    ASSERT_EQ(dialog.GetPanels().size(), 2u);
    SV::ToolBox& box = dialog.Box();
    ASSERT_EQ(box.GetItemCount(), 2);
    EXPECT_STREQ(box.GetItemText(3002).GetStr(), "own Image Doc") << "the panel's own item";
    EXPECT_STREQ(box.GetItemText(1501).GetStr(), "Lane Ctl") << "the extension's item";
    EXPECT_EQ(box.GetItemId(0), 3002);

    const SV::T_SIZE<short> size = dialog.GetOutputSizePixel();
    const short boxRight = short(box.GetPosPixel().X() + box.GetSizePixel().Width());
    EXPECT_GE(size.Width(), boxRight + 150);
    EXPECT_GE(size.Height(), 40 + 20 + 80);
    EXPECT_EQ(dialog.GetPanels()[0]->GetPosPixel(), SV::T_POINT<short>(boxRight, 20));
    EXPECT_EQ(Shown(dialog), std::vector<bool>({true, false}));
    for (const DlgPanelWindow* p : dialog.GetPanels())
        EXPECT_FALSE(p->IsAutoSave()) << "collected panels do not save by themselves";
    EXPECT_EQ(dialog.GetCurrentItem(), 3002);
    EXPECT_TRUE(box.IsItemChecked(3002));
    EXPECT_FALSE(box.IsItemChecked(1501));
}

// Run as the user runs it: choosing an item shows its panel and hides the
// previous one, choosing the checked item changes nothing, an item without
// a panel shows none; OK then saves through every panel.
TEST_F(PanelDialogTest, SelectingItemsSwitchesThePanelWhileTheDialogRuns)
{
    Link();
    ProbeDialog dialog;
    dialog.InitExtDialog(&app_, -1, kPanelId);
    XData data;
    dialog.InitFromXData(data);

    struct Seen
    {
        std::vector<bool> shown;
        uint16_t current;
        bool firstChecked, secondChecked;
    };
    std::vector<Seen> seen;
    SV::DialogTestHook::Answers answers;
    answers.OnDialog([&](SV::ModalDialog&) {
        SV::ToolBox& box = dialog.Box();
        auto record = [&] {
            seen.push_back({Shown(dialog), dialog.GetCurrentItem(), box.IsItemChecked(3002),
                            box.IsItemChecked(1501)});
        };
        box.ClickItem(1501);
        record();
        box.ClickItem(1501);
        record();
        box.InsertItem(1600, SV::String("No panel"), SV::TIB_CHECKABLE);
        box.ClickItem(1600);
        record();
        box.ClickItem(3002);
        record();
        dialog.EndDialog(1);
    });
    ASSERT_EQ(dialog.Execute(), 1);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].shown, std::vector<bool>({false, true}));
    EXPECT_EQ(seen[0].current, 1501);
    EXPECT_FALSE(seen[0].firstChecked);
    EXPECT_TRUE(seen[0].secondChecked);
    EXPECT_EQ(seen[1].shown, seen[0].shown) << "the checked item again changes nothing";
    EXPECT_EQ(seen[1].current, 1501);
    EXPECT_TRUE(seen[1].secondChecked);
    EXPECT_EQ(seen[2].shown, std::vector<bool>({false, false}));
    EXPECT_EQ(seen[2].current, 1600);
    EXPECT_FALSE(seen[2].secondChecked);
    EXPECT_EQ(seen[3].shown, std::vector<bool>({true, false}));

    const short boxRight =
        short(dialog.Box().GetPosPixel().X() + dialog.Box().GetSizePixel().Width());
    EXPECT_EQ(dialog.GetPanels()[1]->GetPosPixel(), SV::T_POINT<short>(boxRight, 20));

    log_.clear();
    dialog.SaveToXData(data);
    EXPECT_EQ(log_, Log({"save Image Doc", "save Lane Ctl"}));
}

// Without any panel the dialog keeps its size, no item is current and the
// transfers do nothing; without a tool box nobody is even asked.
TEST_F(PanelDialogTest, NoPanelsLeaveTheDialogAsItWas)
{
    app_.GetXDocList()->Append(new PanelExtension("Plain Doc", 3001, log_, {60, 30}, false));
    ProbeDialog dialog;
    dialog.InitExtDialog(&app_, 50, 1010);
    EXPECT_TRUE(dialog.GetPanels().empty());
    EXPECT_EQ(dialog.GetCurrentItem(), 0xFFFF);
    EXPECT_EQ(dialog.GetOutputSizePixel(), SV::T_SIZE<short>(50, 50));
    EXPECT_EQ(dialog.GetOwnerId(), 50);
    EXPECT_EQ(dialog.GetPanelId(), 1010);
    XData data;
    ParameterSet set;
    dialog.SaveToXData(data);
    dialog.GetParameter(set);

    log_.clear();
    dialog.SetExtBox(nullptr);
    dialog.InitExtDialog(&app_, -1, kPanelId);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(dialog.GetApp(), &app_);
}

// A second collection, a reset and the dialog's end each destroy the panels
// collected before.
TEST_F(PanelDialogTest, PanelsBelongToTheDialog)
{
    Link();
    {
        ProbeDialog dialog;
        dialog.InitExtDialog(&app_, -1, kPanelId);
        log_.clear();
        dialog.Box().Clear();
        dialog.InitExtDialog(&app_, -1, kPanelId);
        EXPECT_EQ(log_[0], "destroy Image Doc");
        EXPECT_EQ(log_[1], "destroy Lane Ctl");
        EXPECT_EQ(dialog.GetPanels().size(), 2u);

        ParameterSet set;
        log_.clear();
        dialog.SetParameter(set);
        dialog.GetParameter(set);
        EXPECT_EQ(log_, Log({"set Image Doc", "set Lane Ctl", "get Image Doc", "get Lane Ctl"}));

        log_.clear();
        dialog.ResetDialog(&app_, 3, 7);
        EXPECT_EQ(log_, Log({"destroy Image Doc", "destroy Lane Ctl"}));
        EXPECT_TRUE(dialog.GetPanels().empty());
        EXPECT_EQ(dialog.GetCurrentItem(), 0xFFFF);

        dialog.AddPanel(new ProbeDlgPanel(&dialog, log_, "added", {10, 10}, false));
        log_.clear();
    }
    EXPECT_EQ(log_, Log({"destroy added"}));
}

// An extension that inserts no item or two has no item for its panel, and
// the panels of the extensions after it stay under their own items.
TEST_F(PanelDialogTest, SurplusOrMissingItemsDoNotShiftTheOtherPanels)
{
    app_.GetXDocList()->Append(
        new PanelExtension("Two Items", 3001, log_, {60, 30}, true, false, 2));
    app_.GetXDocList()->Append(new PanelExtension("No Item", 3003, log_, {60, 30}, true, false, 0));
    app_.GetXCtlList()->Append(new PanelExtension("Lane Ctl", 1501, log_, {150, 60}, true));
    ProbeDialog dialog;
    dialog.InitExtDialog(&app_, -1, kPanelId);
    ASSERT_EQ(dialog.GetPanels().size(), 3u);
    SV::ToolBox& box = dialog.Box();
    ASSERT_EQ(box.GetItemCount(), 3);
    EXPECT_EQ(box.GetItemId(2), 1501);
    EXPECT_EQ(dialog.GetCurrentItem(), 3001);
    EXPECT_EQ(Shown(dialog), std::vector<bool>({false, false, false}))
        << "the first item belongs to no single panel";

    box.ClickItem(3002);
    EXPECT_EQ(Shown(dialog), std::vector<bool>({false, false, false}));
    box.ClickItem(1501);
    EXPECT_EQ(Shown(dialog), std::vector<bool>({false, false, true}))
        << "the control's item shows the control's panel";
}

// A framed panel draws a raised frame around its output area: light at
// the top left (the light may be the background's own colour), shadow at
// the bottom right; an unframed one draws nothing.
TEST_F(PanelDialogTest, FramedPanelsDrawARaisedFrame)
{
    SV::Window host(nullptr);
    host.SetOutputSizePixel(SV::T_SIZE<short>(100, 100));
    host.Show();
    DlgPanelWindow framed(&host, true), plain(&host, false);
    const SV::T_SIZE<short> size(40, 30);
    for (DlgPanelWindow* w : {&framed, &plain}) {
        w->SetPosSizePixel(SV::T_POINT<short>(0, 0), size);
        w->Show();
        w->Invalidate();
        w->Update();
    }
    const SV::Bitmap f = framed.GetBitmap(SV::T_POINT<short>(0, 0), size);
    const SV::Bitmap p = plain.GetBitmap(SV::T_POINT<short>(0, 0), size);
    const SV::Color inside = f.GetPixelColor(20, 15);
    const SV::Color topLeft = f.GetPixelColor(0, 0), bottomRight = f.GetPixelColor(39, 29);
    EXPECT_NE(bottomRight, inside) << "a shadow line at the bottom right";
    EXPECT_NE(topLeft, bottomRight) << "light and shadow differ";
    EXPECT_EQ(p.GetPixelColor(0, 0), p.GetPixelColor(20, 15));
    EXPECT_EQ(p.GetPixelColor(39, 29), p.GetPixelColor(20, 15));
}

} // namespace VEXA_UNITY_ID
} // namespace
