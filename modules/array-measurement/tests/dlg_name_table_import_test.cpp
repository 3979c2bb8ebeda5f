// The name-table import dialog as the user meets it: the preview split at
// the chosen delimiter, the mode pages and link pages switched, OK refused
// without a link column, the settings stored and offered again, the field
// and block controls disabled on grids without them.
#include "modules/array-measurement/dlg_name_table_import.h"
#include "modules/array-measurement/name_table_import.h"
#include "modules/array-measurement/tests/array_fixture.h"
#include "modules/array-measurement/tests/name_table_fixture.h"

#include "platform/sv/application.h"
#include "platform/sv/test_support.h"
#include "platform/sv/timer.h"

#include <filesystem>
#include <fstream>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;
using namespace nametabletest;
using Info = ImportNameTableInfo;

class NameTableDialog : public ArrayTableTest
{
protected:
    std::string File(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Runs the import with the answerer; whether the dialog was shown.
    bool Run(XData* data, const std::string& path, std::function<void(DlgImportNameTable&)> answer)
    {
        bool shown = false;
        answers.OnDialog([&](SV::ModalDialog& d) {
            auto* dialog = dynamic_cast<DlgImportNameTable*>(&d);
            if (!dialog) {
                d.EndDialog(0);
                return;
            }
            shown = true;
            answer(*dialog);
        });
        (void)doc->ImportDoc(*data, S(path), S("Array Name Table"));
        return shown;
    }
    // A user's choice in a list box: the entry selected, the handler run.
    static void Choose(SV::ListBox& box, uint16_t entry)
    {
        box.SelectEntryPos(entry);
        box.Select();
    }
};

TEST_F(NameTableDialog, PreviewFollowsTheDelimiterAndOnlyTheFilesStart)
{
    // A file of 30,000 characters previews its first 20,479; "<Space>"
    // splits the preview at spaces and is stored as 1, and the next
    // dialog selects it again; the import itself reads the whole file.
    XData* data = SpotData();
    UseGrid(data, *SingleBlock(3, 4));
    std::string text = "A1 one x y\nA2\ttwo\t3\n";
    while (text.size() < 30000)
        text += "Q9 filler line of the table\n";
    text += "B1 last\n";
    const std::string path = File("big.txt", text);
    const bool shown = Run(data, path, [&](DlgImportNameTable& d) {
        MultiLineCtl& preview = d.GetPreview();
        EXPECT_EQ(d.GetDelimiterBox().GetSelectEntry().StdString(), "<TAB>");
        // 20,479 characters: the lines that start within them.
        const std::string start = text.substr(0, DlgImportNameTable::PREVIEW_CHARS);
        EXPECT_EQ(preview.GetLineCount(),
                  int32_t(std::count(start.begin(), start.end(), '\n')) +
                      (start.back() == '\n' ? 0 : 1));
        EXPECT_EQ(preview.GetColumnCount(), 3) << "at tabs: A2, two, 3";
        EXPECT_EQ(preview.GetToken(1, 1), "two");
        Choose(d.GetDelimiterBox(), 2);
        EXPECT_EQ(d.GetDelimiterBox().GetSelectEntry().StdString(), "<Space>");
        EXPECT_EQ(preview.GetColumnCount(), 6) << "Q9 filler line of the table";
        EXPECT_EQ(preview.GetToken(0, 1), "one");
        EXPECT_EQ(preview.GetHorizontalBar().GetRange().Max(), 6);
        d.GetPreview().GetVerticalBar().DoScroll(3);
        EXPECT_EQ(preview.GetFirstLine(), 3);
        Choose(d.GetDelimiterBox(), 1);
        EXPECT_EQ(preview.GetColumnCount(), 1) << "no semicolons";
        Choose(d.GetDelimiterBox(), 2);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(doc->GetNameTableInfo().GetDelimiter(), Info::DELIMITER_SPACE);
    // The last line, far beyond the preview, named its spot.
    bool last = false;
    for (GridDot* dot : Spots(data))
        last = last || dot->GetName().StdString() == "last";
    EXPECT_TRUE(last);
    Run(data, path, [](DlgImportNameTable& d) {
        EXPECT_EQ(d.GetDelimiterBox().GetSelectEntry().StdString(), "<Space>");
        d.EndDialog(0);
    });
}

TEST_F(NameTableDialog, ModesLinksAndTheRefusedOK)
{
    // The mode's page alone is shown, the tab's link page alone; a link
    // column set to 0 reads "0 (none)"; with all four at 0 OK shows the
    // message and the dialog stays open; the chosen mode's columns are
    // stored 0-based, the others kept.
    XData* data = SpotData();
    UseGrid(data, *SingleBlock(3, 4));
    const std::string path = File("t.txt", "x;A1;gene\n");
    std::vector<std::string> boxes;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        boxes.push_back(m.aTitle.StdString() + "|" + m.aText.StdString());
        return short(SV::RET_OK);
    });
    const bool shown = Run(data, path, [&](DlgImportNameTable& d) {
        EXPECT_EQ(d.GetShownMode(), 0);
        EXPECT_TRUE(d.GetModePage(0).IsVisible());
        EXPECT_FALSE(d.GetModePage(2).IsVisible());
        Choose(d.GetModeBox(), 2);
        EXPECT_EQ(d.GetModeBox().GetSelectEntry().StdString(), "Import by Hierachic Label");
        EXPECT_TRUE(d.GetModePage(2).IsVisible());
        EXPECT_FALSE(d.GetModePage(0).IsVisible());
        Choose(d.GetModeBox(), 0);
        EXPECT_EQ(d.GetShownLink(), 1);
        EXPECT_TRUE(d.GetUrlPage(0).IsVisible());
        d.GetTabs().SetCurPageId(3);
        d.GetTabs().ActivatePage();
        EXPECT_EQ(d.GetShownLink(), 3);
        EXPECT_TRUE(d.GetUrlPage(2).IsVisible());
        EXPECT_FALSE(d.GetUrlPage(0).IsVisible());
        EXPECT_EQ(d.GetUrlPage(0).GetColumnField().GetValue(), 2) << "the name record's column 1";
        EXPECT_EQ(d.GetUrlPage(1).GetColumnField().GetText().StdString(), "0 (none)");
        d.GetUrlPage(0).GetColumnField().SetValue(0);
        EXPECT_EQ(d.GetUrlPage(0).GetColumnField().GetText().StdString(), "0 (none)");
        EXPECT_EQ(d.OK(), 0) << "no link column: refused";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Import Name Table|There is no column for import information "
                            "selected.\n\nPlease choose a 'Name Column' or an 'Id Column'.");
        d.GetUrlPage(0).GetColumnField().SetValue(3);
        d.GetColumnField(Info::COL_LABEL).SetValue(2);
        d.GetColumnField(Info::COL_SPOT_LABEL).SetValue(7);
        Choose(d.GetDelimiterBox(), 1);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    ASSERT_TRUE(shown);
    const Info& info = doc->GetNameTableInfo();
    EXPECT_EQ(info.GetMode(), 0);
    EXPECT_EQ(info.GetColumn(Info::COL_LABEL), 1);
    EXPECT_EQ(info.GetColumn(Info::COL_SPOT_LABEL), 2) << "another mode's column is kept";
    EXPECT_EQ(info.GetLink(Info::LINK_NAME).column, 2);
    EXPECT_EQ(info.GetLink(Info::LINK_ID).column, -1);
    EXPECT_EQ(info.GetDelimiter(), Info::DELIMITER_SEMICOLON);
    bool named = false;
    for (GridDot* dot : Spots(data))
        named = named || dot->GetName().StdString() == "gene";
    EXPECT_TRUE(named);
}

TEST_F(NameTableDialog, SingleFieldGridsDisableTheFieldControls)
{
    // One field of blocks: the field rows of the hierarchic pages cannot
    // be edited; with more blocks than fields the block rows can.
    XData* data = SpotData();
    std::unique_ptr<GridData> grid = gridtest::OneLevel<GridData>(
        gridtest::Fields(1, 1), [](short, short) { return gridtest::Spotting(2, 2, 2); },
        gridtest::LRect(10, 10, 100, 100));
    Table(data).GetArrayData() = *grid;
    Table(data).GetArrayData().InitGrid(15);
    const std::string path = File("t.txt", "1\t1\tg\n");
    ASSERT_TRUE(Run(data, path, [](DlgImportNameTable& d) {
        for (Info::Column c : {Info::COL_FIELD_LABEL, Info::COL_FIELD_COLUMN, Info::COL_FIELD_ROW})
            EXPECT_FALSE(d.GetColumnField(c).IsEnabled()) << c;
        for (Info::Column c : {Info::COL_SPOT_LABEL, Info::COL_SPOT_COLUMN, Info::COL_LABEL})
            EXPECT_TRUE(d.GetColumnField(c).IsEnabled()) << c;
        d.EndDialog(0);
    }));
    // Four blocks in one field: blocks editable, the field not.
    XData* second = SpotData();
    std::unique_ptr<GridData> blocks = gridtest::TwoLevel<GridData>(
        gridtest::Fields(1, 1), [](short, short) { return gridtest::Fields(2, 2); },
        [](short, short, short, short) { return gridtest::Spotting(2, 2, 2); },
        gridtest::LRect(10, 10, 100, 100));
    Table(second).GetArrayData() = *blocks;
    Table(second).GetArrayData().InitGrid(15);
    ASSERT_TRUE(Run(second, path, [](DlgImportNameTable& d) {
        EXPECT_FALSE(d.GetColumnField(Info::COL_FIELD_LABEL).IsEnabled());
        EXPECT_TRUE(d.GetColumnField(Info::COL_BLOCK_LABEL).IsEnabled());
        d.EndDialog(0);
    }));
}


// A timer that runs a function each time it fires.
class CallTimer : public SV::AutoTimer
{
public:
    explicit CallTimer(std::function<void()> call) : m_call(std::move(call)) {}
    void Timeout() override { m_call(); }

private:
    std::function<void()> m_call;
};

// With VEXA_NAME_TABLE_TRIAL set to a folder, under an X display (the
// script tests/scripts/name_table_trial.sh drives it with xdotool): the
// dialog runs as the user sees it; the places of the delimiter box, the
// mode box, the first link page's column field and OK are written to
// window.txt; once the preview is split at spaces and the hierarchic label
// page shown, stage1.txt and a grab of the dialog; the refused OK's
// message box is the script's; OK with a column ends the dialog, and the
// settings stored are checked.
TEST_F(NameTableDialog, TrialOnTheScreen)
{
    const char* trial = std::getenv("VEXA_NAME_TABLE_TRIAL");
    if (!trial || !*trial) GTEST_SKIP() << "VEXA_NAME_TABLE_TRIAL names no folder";
    using SP = SV::T_POINT<short>;
    const std::filesystem::path folder(trial);
    XData* data = SpotData();
    UseGrid(data, *FieldsAndBlocks());
    const std::string path = File("trial.txt", "A1 A1A1 A1 \"gene one\" ID1\n"
                                               "A1 A1A1 B2 \"gene two\" ID2\n"
                                               "A2 A2B2 C4 \"gene three\" ID3\n");
    answers.OnDialog({});
    answers.OnMessage({});
    std::unique_ptr<DlgImportNameTable> dialog;
    {
        ArrayDialogResources resources;
        ASSERT_TRUE(resources.IsValid());
        dialog = std::make_unique<DlgImportNameTable>(SV::Application::GetAppWindow());
    }
    Info info;
    ASSERT_EQ(dialog->Init(S(path), info, true, true), XERR_NONE);
    auto centre = [](SV::Window& w) {
        return w.OutputToScreenPixel(
            SP(short(w.GetSizePixel().Width() / 2), short(w.GetSizePixel().Height() / 2)));
    };
    bool told = false, staged = false;
    int ticks = 0;
    CallTimer timer([&] {
        ++ticks;
        if (!told && ticks > 3) {
            UrlWindow& link = dialog->GetUrlPage(0);
            const SP field = link.GetColumnField().OutputToScreenPixel(
                SP(short(link.GetColumnField().GetSizePixel().Width() / 3),
                   short(link.GetColumnField().GetSizePixel().Height() / 2)));
            SV::OKButton* ok = dialog->GetControl<SV::OKButton>(SV::RSC_OKBUTTON, 1);
            const SP okAt = ok ? centre(*ok) : SP(0, 0);
            const SP delimiter = centre(dialog->GetDelimiterBox());
            const SP mode = centre(dialog->GetModeBox());
            std::ofstream(folder / "window.part")
                << delimiter.X() << ' ' << delimiter.Y() << '\n'
                << mode.X() << ' ' << mode.Y() << '\n'
                << field.X() << ' ' << field.Y() << '\n'
                << okAt.X() << ' ' << okAt.Y() << '\n';
            std::filesystem::rename(folder / "window.part", folder / "window.txt");
            told = true;
        }
        if (told && !staged && dialog->GetPreview().GetColumnCount() == 6 &&
            dialog->GetShownMode() == Info::MODE_HIERARCHIC_LABEL) {
            SV::TestSupport::GrabToPng(*dialog, (folder / "dialog_space.png").c_str());
            std::ofstream(folder / "stage1.txt") << "1\n";
            staged = true;
        }
    });
    timer.SetTimeout(200);
    timer.Start();
    const short result = dialog->Execute();
    timer.Stop();
    EXPECT_TRUE(staged) << "the preview was split at spaces on the hierarchic label page";
    ASSERT_EQ(result, SV::RET_OK);
    dialog->Store(info);
    EXPECT_EQ(info.GetDelimiter(), Info::DELIMITER_SPACE);
    EXPECT_EQ(info.GetMode(), Info::MODE_HIERARCHIC_LABEL);
    EXPECT_EQ(info.GetLink(Info::LINK_NAME).column, 3) << "typed 4 after the refused OK";
    std::ofstream(folder / "done.txt") << "1\n";
}

} // namespace VEXA_UNITY_ID
} // namespace
