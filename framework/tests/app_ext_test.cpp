// The application's lookups and broadcasts over its three extension lists
// and what an extension sends through the application.

#include "base/persist/dynamic_library.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/tests/support/test_app.h"
#include "gui/x_output.h"
#include "platform/sv/clipboard.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/font.h"
#include "platform/sv/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using Log = std::vector<std::string>;

// An extension of the test program itself, reporting what reaches it.
class Probe : public XAppExtension
{
public:
    // answer is what ReceiveCommand returns; the default 0 counts as no answer, so a search
    // through several extensions goes on past this probe. The log is borrowed and must outlive the
    // probe.
    Probe(const char* name, short xid, Log* log, int32_t answer = 0)
        : XAppExtension(DynamicLibrary(), "", name), m_xid(xid), log_(log), answer_(answer)
    {
        // The log lines are built from GetName(), so it is set to the same text that the base
        // class received.
        SetName(SV::String(name));
    }
    short XId() const override { return m_xid; }
    XParam ReceiveMessage(short from, int msg, XParam, XData* data) override
    {
        // Message 1234 from 3 to the probe "Extra" with an evaluation gives "msg 1234 from 3 to
        // Extra with data"; a null evaluation drops the last two words.
        log_->push_back("msg " + std::to_string(msg) + " from " + std::to_string(from) + " to " +
                        GetName().StdString() + (data ? " with data" : ""));
        lastData = data;
        // Answering with its own XId lets a test see from the return value alone which probe a
        // message reached.
        return m_xid;
    }
    XParam ReceiveCommand(int cmd, XParam, XData*) override
    {
        log_->push_back("cmd " + std::to_string(cmd) + " to " + GetName().StdString());
        return answer_;
    }
    void PaintOverlays(short, XOutput&, XData&) override
    {
        log_->push_back("paint " + GetName().StdString());
    }
    unsigned short InitMenuIds(unsigned short first) override
    {
        // Takes two consecutive ids and returns the next free one: first = 1500 claims 1500 and
        // 1501 and returns 1502.
        m_menuIds = {first, static_cast<unsigned short>(first + 1)};
        return static_cast<unsigned short>(first + 2);
    }
    using XAppExtension::SetClipboardFormat;
    using XAppExtension::SetItemMenu;
    int32_t Command(int cmd) override
    {
        log_->push_back("command " + std::to_string(cmd) + " of " + GetName().StdString());
        return cmd + 1;
    }
    // Evaluation that came with the latest message, null if it came without one. Each message
    // overwrites it, so a test that checks a second route has to reset it first.
    XData* lastData = nullptr;

private:
    short m_xid;
    Log* log_;
    int32_t answer_;
};

class AppExtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The document and the first control share both identifier and XId 10, so a lookup's
        // result shows which list was searched first. Their answers differ (0 and 7) so that
        // commands can tell them apart too.
        doc = Add(app.GetXDocList(), "Shared", 10, 0);
        ctl = Add(app.GetXCtlList(), "Shared", 10, 7);
        mouse = Add(app.GetXCtlList(), "Mouse", 11, 0);
        ext = Add(app.GetXExtList(), "Extra", 12, 9);
        // The ranges do not overlap: 1400 and 1401 for the document, 1500 and 1501 for the
        // control, 1600 and 1601 for the extension. The probe "Mouse" gets none.
        doc->InitMenuIds(1400);
        ctl->InitMenuIds(1500);
        ext->InitMenuIds(1600);
    }
    // The returned pointer serves only for comparisons and direct calls; the fixture never deletes
    // the probe.
    Probe* Add(XAppExtList* list, const char* name, short xid, int32_t answer)
    {
        auto* p = new Probe(name, xid, &log, answer);
        list->Append(p);
        return p;
    }

    // Declared before app because members are destroyed in reverse order: the probes in the
    // application's lists hold the address of this log.
    Log log;
    TestXApp app;
    Probe* doc = nullptr;
    Probe* ctl = nullptr;
    Probe* mouse = nullptr;
    Probe* ext = nullptr;
};

TEST_F(AppExtTest, LookupsSearchTheListsInTheirOrder)
{
    EXPECT_EQ(app.AnyAppExtAtXId(10), doc) << "documents first";
    EXPECT_EQ(app.AnyAppExtAtIdentifier("shared"), ctl) << "controls first";
    EXPECT_EQ(app.AnyAppExtAtIdentifier("EXTRA"), ext);
    EXPECT_EQ(app.AnyAppExtAtXId(12), ext);
    EXPECT_EQ(app.AnyAppExtAtXId(99), nullptr);
    EXPECT_EQ(app.AnyAppExtAtIdentifier("none"), nullptr);
    // Only real controls and documents answer the typed lookups.
    EXPECT_EQ(app.XCtlAtIdentifier("Shared"), nullptr);
    // The document list does hold a probe with XId 10, but Probe derives directly from
    // XAppExtension, so the typed lookup has to answer null instead of a pointer of the wrong
    // class.
    EXPECT_EQ(app.XDocAtXId(10), nullptr);
    EXPECT_EQ(app.MouseXId(), -1);
    app.GetXCtlList()->SetMouseCtl(mouse);
    EXPECT_EQ(app.MouseXId(), 11);
    // The extension with XId 12 exists but has set no clipboard format, which reads as 0.
    EXPECT_EQ(app.GetClipboardFormat(12), 0u);
    // Menu id 1501 belongs to the control probe, which offers no panel, so finding the owner still
    // ends in null.
    EXPECT_EQ(app.GetPanelWindow(1501, nullptr, 0, 0), nullptr);
}

TEST_F(AppExtTest, MessagesAndCommands)
{
    XData evaluation;
    // The broadcast goes through documents, controls and other extensions in turn. The two equal
    // "Shared" lines are the document's and then the control's.
    app.MsgToAll(3, 1234, 0, &evaluation);
    EXPECT_EQ(log,
              (Log{"msg 1234 from 3 to Shared with data", "msg 1234 from 3 to Shared with data",
                   "msg 1234 from 3 to Mouse with data", "msg 1234 from 3 to Extra with data"}));
    log.clear();
    EXPECT_EQ(app.MsgToXId(12, 1, 5, 0, nullptr), 12);
    // No probe has XId 99. The 0 means that nobody received the message, since a probe would have
    // answered with its own id.
    EXPECT_EQ(app.MsgToXId(99, 1, 5, 0, nullptr), 0);
    EXPECT_EQ(app.MsgToMouseXCtl(1, 5, 0, nullptr), 0);
    app.GetXCtlList()->SetMouseCtl(mouse);
    EXPECT_EQ(app.MsgToMouseXCtl(1, 5, 0, nullptr), 11);
    app.GetXCtlList()->SetActive(ctl);
    EXPECT_EQ(app.MsgToActiveXCtl(1, 5, 0, nullptr), 10);
    log.clear();
    // The first non-zero answer, documents first: the document answers 0.
    EXPECT_EQ(app.CmdToAny(77, 0, nullptr), 7);
    // The search stops at the control's 7: neither "Mouse" nor "Extra" sees the command, although
    // "Extra" would have answered 9.
    EXPECT_EQ(log, (Log{"cmd 77 to Shared", "cmd 77 to Shared"}));
    EXPECT_EQ(app.CmdToXId(12, 77, 0, nullptr), 9);
    // Unlinking the mouse control forgets it.
    app.GetXCtlList()->DeActivate(mouse, nullptr);
    EXPECT_EQ(app.GetXCtlList()->GetMouseCtl(), nullptr);
    app.GetXCtlList()->DeActivate(ctl, nullptr);
    EXPECT_EQ(app.GetXCtlList()->GetActive(), nullptr);
}

// An extension that answers a command by writing through the address it carries.
class Filler : public XAppExtension
{
public:
    Filler() : XAppExtension(DynamicLibrary(), "", "Filler") {}
    short XId() const override { return 13; }
    XParam ReceiveCommand(int cmd, XParam param, XData*) override
    {
        // Returning 0 for other commands, or for a null address, leaves them to the next extension
        // in the search.
        if (cmd != 4006 || !param) return 0;
        *reinterpret_cast<double*>(param) = 2.5;
        return param;
    }
};

TEST(AppExtCommands, CommandsToAnyCarryAddressesWhole)
{
    // A command's parameter and answer may be an address above 4 GB: neither
    // is cut to 32 bits on the way through the lists.
    TestXApp app;
    app.GetXExtList()->Append(new Filler);
    double* target = new double(0.0);
    const XParam address = reinterpret_cast<XParam>(target);
    // Without this precondition the test would prove nothing: an address that fits into 32 bits
    // survives being cut.
    ASSERT_GT(uint64_t(address), uint64_t(UINT32_MAX)) << "heap addresses lie above 4 GB here";
    // The address comes back as the non-zero answer that ends the search, so this covers the way
    // back, and the write of 2.5 covers the way in.
    EXPECT_EQ(app.CmdToAny(4006, address, nullptr), address);
    EXPECT_EQ(*target, 2.5);
    delete target;
}

TEST_F(AppExtTest, TheMouseControlPaintsLast)
{
    // The control "Shared" stands before "Mouse" in its list. As the mouse control it moves behind
    // it: the extension paints first, then the document, "Mouse" and at last this control.
    app.GetXCtlList()->SetMouseCtl(ctl);
    XOutput output;
    XData evaluation;
    app.PaintOverlays(0, output, evaluation);
    EXPECT_EQ(log, (Log{"paint Extra", "paint Shared", "paint Mouse", "paint Shared"}));
}

TEST_F(AppExtTest, LinkingWithoutAModuleFileOrListFails)
{
    EXPECT_EQ(app.XAppExtLink(nullptr, "Any", nullptr, app.GetXExtList()), XLINK_NOLIBRARY);
    EXPECT_EQ(app.XAppExtLink("", "Any", nullptr, app.GetXExtList()), XLINK_NOLIBRARY);
    EXPECT_EQ(app.XAppExtLink("x.so", "Any", nullptr, nullptr), XLINK_NOEXTENSION);
    // The one entry is "Extra" from SetUp; a failed link must not leave anything in the list.
    EXPECT_EQ(app.GetXExtList()->size(), 1u);
}

TEST_F(AppExtTest, MenuIdsFindTheirOwner)
{
    EXPECT_TRUE(ctl->HasMenuId(1501));
    // Menu ids are counted from 0 and the probe holds two, so index 2 lies past the end and gives
    // 0xFFFF.
    EXPECT_EQ(ctl->GetNthMenuId(2), 0xFFFF);
    EXPECT_EQ(app.XCtlAtMenuId(1501), nullptr) << "not a control class";
    EXPECT_EQ(app.XDocAtMenuId(1600), nullptr);
}

TEST_F(AppExtTest, AnExtensionSendsWithItsOwnEvaluation)
{
    XData evaluation;
    XData* own = &evaluation;
    // Without an evaluation of its own or given, the active one (none).
    ext->MsgToXId(11, 12, 5, 0, nullptr);
    EXPECT_EQ(mouse->lastData, nullptr);
    ext->MsgToXId(11, 12, 5, 0, own);
    EXPECT_EQ(mouse->lastData, own);
    app.GetXCtlList()->SetMouseCtl(mouse);
    // It still holds the evaluation from the message before; without the reset the check below
    // would pass even if nothing were delivered.
    mouse->lastData = nullptr;
    EXPECT_EQ(ext->MsgToMouseCtl(12, 6, 0, own), 11);
    EXPECT_EQ(mouse->lastData, own);
    EXPECT_EQ(ext->CmdToXId(10, 77, 0, nullptr), 0) << "the document answers 0";
    // The broadcast does not hand on the receivers' answers, which are their non-zero XIds.
    EXPECT_EQ(ext->MsgToAll(12, 8, 0, nullptr), 0);
}

TEST(ExtensionKeys, NumbersFontsAndPointsInTheExtensionsGroup)
{
    TestXApp app;
    Log log;
    // The probe's name becomes the settings group, which is why the raw reads below select the
    // group "Keys".
    Probe probe("Keys", 40, &log);
    std::string path = std::string(std::getenv("TMPDIR")) + "/keys.ini";
    SV::Config config(path.c_str());
    // The preferences are static and shared by all extensions. The local config therefore has to
    // be replaced at the end of the test, before it is destroyed.
    XAppExtension::SetPreferences(&config);
    probe.WriteKey("Short", short(-12));
    probe.WriteKey("Long", int32_t(70000));
    probe.WriteKey("Double", 0.5);
    probe.WriteKey("Point", DPoint(1.5, -2.25));
    SV::Font font(SV::String("Arial"), SV::T_SIZE<short>(0, 12));
    font.ChangeWeight(SV::WEIGHT_BOLD);
    probe.WriteKey("Font", font);
    probe.WriteKey("Empty", SV::String());

    config.SetGroup("Keys");
    EXPECT_EQ(config.ReadKey("Short"), "-12");
    EXPECT_EQ(config.ReadKey("Long"), "70000");
    // Doubles are stored with twelve decimals.
    EXPECT_EQ(config.ReadKey("Double"), "0.500000000000");
    EXPECT_EQ(probe.ReadKey("Short", short(1)), -12);
    EXPECT_EQ(probe.ReadKey("Long", int32_t(1)), 70000);
    EXPECT_EQ(probe.ReadKey("Point", DPoint()), DPoint(1.5, -2.25));
    SV::Font back = probe.ReadKey("Font", SV::Font());
    EXPECT_EQ(back.GetName(), "Arial");
    EXPECT_EQ(back.GetWeight(), SV::WEIGHT_BOLD);
    // An empty text or a missing key gives the default.
    EXPECT_EQ(probe.ReadKey("Empty", short(5)), 5);
    EXPECT_EQ(probe.ReadKey("Missing", int32_t(6)), 6);
    EXPECT_EQ(probe.ReadKey("Empty", DPoint(3, 4)), DPoint(3, 4));
    EXPECT_EQ(probe.ReadKey("Empty", font).GetName(), "Arial");
    XAppExtension::SetPreferences(app.GetPreferencesConfig());
}

TEST(ExtensionDefaults, SlotsWithoutBehaviour)
{
    Log log;
    Probe probe("Plain", 41, &log);
    // Probe overrides none of the methods called here, so the answers are the defaults of
    // XAppExtension.
    EXPECT_EQ(probe.GetGUINameFor(nullptr, true), "Plain");
    EXPECT_FALSE(probe.HasFileFormat("a.tif", "*.tif"));
    EXPECT_EQ(probe.GetFileExtension("*.tif"), "");
    EXPECT_TRUE(probe.InitBackMenu(1, nullptr));
    EXPECT_FALSE(probe.BackMouse(1, SV::T_POINT<short>(0, 0)));
    std::vector<SV::String> keys, values;
    EXPECT_EQ(probe.GetConfig(nullptr, keys, values, 0), XERROR(3));
    EXPECT_EQ(probe.GetPanelWindow(nullptr, 0, 0), nullptr);
    EXPECT_EQ(probe.SetDocWin(nullptr, nullptr, false), nullptr);
    // The log's address merely stands in for a window: it is compared as a pointer and must not be
    // used as an XDocWin.
    probe.ActivateDocWin(reinterpret_cast<XDocWin*>(&log));
    EXPECT_EQ(probe.GetDocWin(), reinterpret_cast<XDocWin*>(&log));
    // Without a context menu resource nothing runs.
    probe.BackMenu(5, SV::T_POINT<short>(0, 0));
}

TEST(ExtensionLife, WhatItLeftOnTheClipboardGoesWithIt)
{
    TestXApp app;
    Log log;
    const uint32_t mine = SV::Exchange::RegisterFormatName("Vexa Test Probe");
    const char bytes[] = "probe";
    {
        // The inner scope ends the probe while the application lives on, so the check after it
        // sees what the destructor did to the clipboard.
        Probe probe("Clip", 42, &log);
        probe.SetClipboardFormat(mine);
        ASSERT_TRUE(SV::Clipboard::CopyData(bytes, sizeof bytes, mine));
        EXPECT_EQ(app.GetClipboardFormat(42), 0u) << "not in a list of the application";
    }
    EXPECT_FALSE(SV::Clipboard::HasFormat(mine));
    // Someone else's clipboard contents stay.
    ASSERT_TRUE(SV::Clipboard::CopyString("text of another program"));
    {
        Probe probe("Clip", 42, &log);
        // The probe names a format that the clipboard does not hold now, so its destructor has no
        // contents of its own to remove.
        probe.SetClipboardFormat(mine);
    }
    EXPECT_EQ(SV::Clipboard::PasteString(), "text of another program");
}

TEST(ExtensionMenus, ItemsCarryTheNameAndReachTheCommand)
{
    TestXApp app;
    Log log;
    Probe probe("Measure", 43, &log);
    SV::PopupMenu menu;
    probe.SetItemMenu(&menu, 301);
    EXPECT_EQ(menu.GetItemText(301), "Measure");
    menu.ChangeSelectHdl(LINK(&probe, XAppExtension, MenuSelectHdl));
    SV::DialogTestHook::Answers answers;
    // The hook picks item 301 in place of a user, so Execute returns at once. The choice then runs
    // through MenuSelectHdl into Command(301), which writes the log line.
    answers.OnPopupMenu([](SV::PopupMenu&) { return uint16_t(301); });
    EXPECT_EQ(menu.Execute(SV::T_POINT<short>(1, 1)), 301);
    EXPECT_EQ(log, Log{"command 301 of Measure"});
    // A separator entry inserts a separator line where it is asked to.
    XExtSeperator separator;
    EXPECT_TRUE(separator.IsSeparator());
    EXPECT_FALSE(probe.IsSeparator());
    // Position 0 puts the line before "Measure", which makes two entries with the separator first.
    separator.InsertMenuItems(&menu, APPMENU_VIEW, 0);
    EXPECT_EQ(menu.GetItemCount(), 2);
    EXPECT_EQ(menu.GetItemType(0), SV::MENUITEM_SEPARATOR);
}

} // namespace VEXA_UNITY_ID
} // namespace
