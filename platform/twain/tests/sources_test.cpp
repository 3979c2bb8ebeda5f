// The source manager lists SANE's devices as TWAIN sources, remembers the
// one the user selects as the default, opens and closes it, and keeps the
// TWAIN records in TWAIN's packed layout.

#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/list_box.h"
#include "platform/twain/source_dialog.h"
#include "platform/twain/source_manager.h"
#include "platform/twain/tests/twain_test_util.h"

#include <cstddef>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

using twaintest::TwainSession;

class SourceListTest : public TwainSession
{
};

// Records are packed to 2 bytes with 34-byte strings, as applications
// built for TWAIN expect them.
TEST(TwainRecords, LayoutIsTwainsPackedLayout)
{
    EXPECT_EQ(offsetof(TW_IDENTITY, Version), 4u);
    EXPECT_EQ(offsetof(TW_IDENTITY, ProtocolMajor), 46u);
    EXPECT_EQ(offsetof(TW_IDENTITY, SupportedGroups), 50u);
    EXPECT_EQ(offsetof(TW_IDENTITY, Manufacturer), 54u);
    EXPECT_EQ(offsetof(TW_IDENTITY, ProductName), 122u);
    EXPECT_EQ(sizeof(TW_STR32), 34u) << "32 characters, the terminating zero and one pad byte";
    EXPECT_EQ(offsetof(TW_IMAGEINFO, ImageWidth), 8u);
    EXPECT_EQ(offsetof(TW_IMAGEINFO, BitsPerSample), 18u);
    EXPECT_EQ(offsetof(TW_IMAGEINFO, PixelType), 38u);
    EXPECT_EQ(offsetof(TW_IMAGEMEMXFER, BytesPerRow), 2u) << "no padding after Compression";
    EXPECT_EQ(offsetof(TW_IMAGEMEMXFER, Memory), 26u);
    EXPECT_EQ(offsetof(TW_ENUMERATION, ItemList), 14u);
    EXPECT_EQ(sizeof(TW_RANGE), 22u);
    EXPECT_EQ(offsetof(TW_CAPABILITY, hContainer), 4u);
}

TEST_F(SourceListTest, DevicesOfTheTestBackendAreListedAsSources)
{
    // GETFIRST/GETNEXT walk SANE's devices, each with its identity, until
    // the end of the list.
    std::vector<std::string> names;
    TW_IDENTITY id{};
    TW_UINT16 rc = DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id);
    while (rc == TWRC_SUCCESS) {
        names.push_back(id.ProductName);
        EXPECT_NE(+id.Id, 0u) << "each source has an Id";
        EXPECT_EQ(+id.SupportedGroups, DG_CONTROL | DG_IMAGE);
        EXPECT_EQ(id.ProtocolMajor, 1);
        EXPECT_STRNE(id.Manufacturer, "") << "the device's vendor";
        rc = DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id);
    }
    EXPECT_EQ(rc, TWRC_ENDOFLIST);
    ASSERT_EQ(names.size(), 2u) << "test.conf asks for two devices";
    EXPECT_EQ(names[0], "test:0");
    EXPECT_EQ(names[1], "test:1");

    TW_IDENTITY def{};
    ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &def),
              TWRC_SUCCESS);
    EXPECT_STREQ(def.ProductName, "test:0") << "without a choice the first device is the default";
}

TEST_F(SourceListTest, WithNothingRememberedTheDefaultIsLookedForInTheBackgroundAndRemembered)
{
    // Nothing remembered: asking for the default source does not wait for
    // SANE. It fails with TWCC_SEARCHING while a search runs in the
    // background (or answers at once when this process has looked before),
    // then gives the first device; from then on it is remembered, and a new
    // session answers at once.
    TW_UINT32 hWnd = m_window->GethWnd();
    TW_IDENTITY def{};
    TW_UINT16 rc = DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &def);
    const auto condition = [&] {
        TW_STATUS status{};
        EXPECT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status),
                  TWRC_SUCCESS);
        return status.ConditionCode;
    };
    if (rc != TWRC_SUCCESS) {
        EXPECT_EQ(condition(), TWCC_SEARCHING) << "still looking";
    }
    for (int tries = 0; rc != TWRC_SUCCESS && tries < 600; ++tries) {
        ASSERT_EQ(condition(), TWCC_SEARCHING);
        usleep(50000);
        rc = DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &def);
    }
    ASSERT_EQ(rc, TWRC_SUCCESS) << "the search found the test backend's devices";
    EXPECT_STREQ(def.ProductName, "test:0");
    std::ifstream ini(SourceManager::DefaultsFile());
    const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Default Source=test:0"), std::string::npos) << text;

    ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &hWnd),
              TWRC_SUCCESS);
    m_app.Id = 0;
    ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &hWnd), TWRC_SUCCESS);
    TW_IDENTITY again{};
    ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &again),
              TWRC_SUCCESS)
        << "answered from what is remembered";
    EXPECT_STREQ(again.ProductName, "test:0");
    EXPECT_EQ(+again.Id, def.Id);
}

TEST_F(SourceListTest, SelectedSourceBecomesTheRememberedDefault)
{
    // The user picks the second device in the selection dialog; it is the
    // default from then on, also for a later session of the manager.
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> shown;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto* list = d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1);
        ASSERT_NE(list, nullptr);
        for (uint16_t i = 0; i < list->GetEntryCount(); ++i)
            shown.push_back(list->GetEntry(i).GetStr());
        list->SelectEntryPos(1);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    TW_IDENTITY chosen{};
    ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen),
              TWRC_SUCCESS);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].find("(test:1)"), std::string::npos) << shown[1];
    EXPECT_STREQ(chosen.ProductName, "test:1");

    TW_UINT32 hWnd = m_window->GethWnd();
    ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &hWnd),
              TWRC_SUCCESS);
    m_app.Id = 0;
    ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &hWnd), TWRC_SUCCESS);
    TW_IDENTITY def{};
    ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &def),
              TWRC_SUCCESS);
    EXPECT_STREQ(def.ProductName, "test:1") << "the selection is remembered";
    EXPECT_EQ(+def.Id, chosen.Id) << "the source keeps its Id";

    // Cancelling the dialog changes nothing.
    answers.OnDialog([](SV::ModalDialog& d) { d.PressButton(SV::RSC_CANCELBUTTON, 1); });
    TW_IDENTITY none{};
    EXPECT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &none),
              TWRC_CANCEL);
}

TEST_F(SourceListTest, OneSourceOpensClosesAndRefusesWrongSequences)
{
    // A source opens by name, a second cannot open meanwhile, and it
    // closes only when disabled; a closed source takes no calls.
    TW_IDENTITY id{};
    std::strcpy(id.ProductName, "test:1");
    ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &id), TWRC_SUCCESS);
    m_source = id;
    m_sourceOpen = true;
    EXPECT_STREQ(m_source.ProductName, "test:1");
    EXPECT_NE(SourceManager::Get().FindSource(m_source.Id), nullptr);

    TW_IDENTITY second{};
    EXPECT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &second),
              TWRC_FAILURE);
    TW_STATUS status{};
    DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    EXPECT_EQ(status.ConditionCode, TWCC_MAXCONNECTIONS) << "one open source at a time";

    TW_UINT32 hWnd = m_window->GethWnd();
    EXPECT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &hWnd), TWRC_FAILURE)
        << "the manager stays open while a source is open";

    TW_PENDINGXFERS pending{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_SEQERROR) << "no transfer to end in state 4";
    TW_IMAGEINFO info{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);

    ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source),
              TWRC_SUCCESS);
    m_sourceOpen = false;
    EXPECT_EQ(SourceManager::Get().FindSource(m_source.Id), nullptr);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE)
        << "a closed source takes no calls";

    TW_IDENTITY unknown{};
    std::strcpy(unknown.ProductName, "nothing:9");
    EXPECT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &unknown),
              TWRC_FAILURE);
    DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    EXPECT_EQ(status.ConditionCode, TWCC_NODS);
}

TEST_F(SourceListTest, CapabilitiesAnswerInTwainTermsAndSetTheDevice)
{
    // The transfer mechanism, pixel type, bit depth, units and resolution
    // are read as TWAIN containers and set the device's options.
    OpenSource();
    TW_CAPABILITY cap{ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    ASSERT_EQ(cap.ConType, TWON_ENUMERATION);
    auto* e = static_cast<TW_ENUMERATION*>(Win::GlobalLock(cap.hContainer));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ItemType, TWTY_UINT16);
    EXPECT_EQ(+e->NumItems, 3u) << "native, file and memory";
    EXPECT_EQ(+e->CurrentIndex, 0u) << "native at first";
    Win::GlobalUnlock(cap.hContainer);
    Win::GlobalFree(cap.hContainer);

    EXPECT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY), TWRC_SUCCESS);
    TW_UINT32 value = 99;
    ASSERT_TRUE(GetCurrent(ICAP_XFERMECH, value));
    EXPECT_EQ(value, TWSX_MEMORY);

    EXPECT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
    ASSERT_TRUE(GetCurrent(ICAP_PIXELTYPE, value));
    EXPECT_EQ(value, TWPT_RGB) << "the device's mode is colour";
    EXPECT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_PALETTE), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);

    EXPECT_EQ(SetOne(ICAP_BITDEPTH, TWTY_UINT16, 16), TWRC_SUCCESS);
    ASSERT_TRUE(GetCurrent(ICAP_BITDEPTH, value));
    EXPECT_EQ(value, 16u);
    EXPECT_EQ(SetOne(ICAP_BITDEPTH, TWTY_UINT16, 12), TWRC_FAILURE) << "only 8 and 16 bits";

    // 100 dots per inch set in centimetres: 39.37 pixels per centimetre.
    EXPECT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS), TWRC_SUCCESS);
    TW_FIX32 perCm{39, TW_UINT16(0.3701 * 65536)};
    uint32_t bits;
    std::memcpy(&bits, &perCm, 4);
    EXPECT_EQ(SetOne(ICAP_XRESOLUTION, TWTY_FIX32, bits), TWRC_SUCCESS);
    EXPECT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
    ASSERT_TRUE(GetCurrent(ICAP_XRESOLUTION, value));
    TW_FIX32 dpi;
    std::memcpy(&dpi, &value, 4);
    EXPECT_EQ(dpi.Whole, 100) << "the device scans at 100 dpi";

    TW_CAPABILITY unknown{0x7777, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &unknown), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_CAPUNSUPPORTED);
}

} // namespace
