// The array template list: the templates of the template table, and the
// import of a template file written by the framework's template export into
// the configuration folder and the table, with its name check, its study
// check, the questions before a copy replaces a file, and "Remove".
#include "array/grid/grid_template_data.h"
#include "framework/files/x_file_commands.h"
#include "modules/array-measurement/array_template_list.h"
#include "modules/array-measurement/tests/array_fixture.h"
#include "platform/sv/file_dialog.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraymodtest;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A stored template (its record must survive every write of the list) and
// one imported file.
const std::string kRecord = "T1\n{\nName=\"Filter 2x2\";\nSpottingInfo\n{\nIdentifier=1;\n"
                            "Rows=3;\nColumns=4;\n}\n}\n";
const std::string kTable = "ArrayTemplates\n{\nTemplate\n{\nName=\"Filter 2x2\";\n"
                           "Identifier=\"T1\";\nFile=\"\";\n}\nTemplate\n{\nName=\"Slide\";\n"
                           "Identifier=\"\";\nFile=\"/somewhere/slide.vtf\";\n}\n}\n" +
                           kRecord;

class TemplateList : public ArrayTableTest
{
protected:
    TemplateList()
    {
        config = m_dir / "config";
        std::filesystem::create_directories(config);
        InitArrayConfigTables(S(config));
        table = GetGridTablePath().StdString();
        WriteBytes(table, kTable);
        answers.OnDialog([this](SV::ModalDialog& d) {
            if (auto* list = dynamic_cast<DlgTemplateList*>(&d)) {
                shown.clear();
                for (uint16_t i = 0; i < list->GetListBox().GetEntryCount(); ++i)
                    shown.push_back(list->GetListBox().GetEntry(i).StdString());
                if (onList) onList(*list);
                d.EndDialog(SV::RET_OK);
            } else if (auto* name = dynamic_cast<DlgTemplateName*>(&d)) {
                proposed = name->GetNameEdit().GetText().StdString();
                path = name->GetPathText().GetText().StdString();
                for (const std::string& n : names) {
                    name->GetNameEdit().SetText(S(n));
                    if (!d.PressButton(SV::RSC_OKBUTTON, 1)) break;
                    if (!d.IsInExecute() || d.GetResult() != 0) return;
                }
                d.EndDialog(SV::RET_CANCEL);
            }
        });
        answers.OnFileDialog([this](SV::FileDialog& d) {
            title = d.GetText().StdString();
            if (d.GetFilterCount() > 0)
                filter = d.GetFilterName(0).StdString() + " " + d.GetFilterWildcard(0).StdString();
            if (file.empty()) {
                d.Cancel();
                return;
            }
            d.SelectFile(S(file));
            EXPECT_TRUE(d.Accept());
        });
    }

    // A template file of the active study, written by the template export.
    std::string ExportTemplate(const std::string& name)
    {
        XData* data = SpotData();
        const std::string out = m_dir / name;
        ExportXDataCommand exporter(*data, S(out));
        EXPECT_TRUE(exporter.DoAction());
        return out;
    }

    // The table's entries, "name|identifier|file" each.
    std::vector<std::string> TableEntries() const
    {
        GridTemplateList list;
        EXPECT_EQ(ReadTemplateNames(list), XERR_NONE);
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetEntry(i)->GetName().StdString() + "|" +
                          list.GetEntry(i)->GetIdentifier().StdString() + "|" +
                          list.GetEntry(i)->GetFile().StdString());
        return out;
    }

    // The list dialog with "Import..." pressed after selecting the entry
    // (none for LISTBOX_ENTRY_NOTFOUND); the list afterwards in *after.
    void Import(uint16_t select, std::vector<std::string>* after = nullptr,
                uint16_t* selected = nullptr, bool* removable = nullptr)
    {
        onList = [&](DlgTemplateList& list) {
            if (select != SV::LISTBOX_ENTRY_NOTFOUND) list.GetListBox().SelectEntryPos(select);
            EXPECT_TRUE(list.PressButton(SV::RSC_PUSHBUTTON, 1));
            if (after) {
                after->clear();
                for (uint16_t i = 0; i < list.GetListBox().GetEntryCount(); ++i)
                    after->push_back(list.GetListBox().GetEntry(i).StdString());
            }
            if (selected) *selected = list.GetListBox().GetSelectEntryPos();
            if (removable) *removable = list.GetRemoveButton().IsEnabled();
        };
        EXPECT_TRUE(ShowTemplateListDialog());
        onList = nullptr;
    }

    std::string config;
    std::string table;
    std::string file;
    std::vector<std::string> names{"Imported"};
    std::function<void(DlgTemplateList&)> onList;
    std::vector<std::string> shown;
    std::string proposed, path, title, filter;
};

TEST_F(TemplateList, TheListShowsTheTablesTemplatesAndAnUnreadableTableSaysSo)
{
    bool removable = true;
    std::string texts;
    onList = [&](DlgTemplateList& list) {
        removable = list.GetRemoveButton().IsEnabled();
        texts = list.GetText().StdString() + "|" + list.GetRemoveButton().GetText().StdString();
    };
    ASSERT_TRUE(ShowTemplateListDialog());
    EXPECT_EQ(texts, "Array Template List|Remove");
    EXPECT_EQ(shown, (std::vector<std::string>{"Filter 2x2", "Slide"}));
    EXPECT_FALSE(removable) << "\"Remove\" starts disabled";
    EXPECT_TRUE(messages.empty());

    std::filesystem::remove(table);
    ASSERT_TRUE(ShowTemplateListDialog());
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(table), std::string::npos) << messages[0];
}

TEST_F(TemplateList, AnImportedFileIsCopiedAndWrittenIntoTheTable)
{
    // Nothing selected: the new entry goes after the last template. The
    // proposed name is the file's name without its last extension; the
    // stored name is the one confirmed, after a name of the list (exactly
    // as written, letter case counts) was refused.
    file = ExportTemplate("my.block.vtf");
    names = {"Slide", "slide"};
    std::vector<std::string> after;
    uint16_t selected = 0;
    bool removable = false;
    Import(SV::LISTBOX_ENTRY_NOTFOUND, &after, &selected, &removable);
    EXPECT_EQ(title, "Import Array Template to List");
    EXPECT_EQ(filter, "VEXA Template Format *.vtf");
    EXPECT_EQ(proposed, "my.block");
    EXPECT_EQ(path, file);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "An array template with name 'Slide' already exist.\nPlease choose an "
                           "unique name for the array template!");
    const std::string copy = config + "/my.block.vtf";
    EXPECT_EQ(TableEntries(),
              (std::vector<std::string>{"Filter 2x2|T1|", "Slide||/somewhere/slide.vtf",
                                        "slide||" + copy}));
    EXPECT_EQ(Bytes(copy), Bytes(file)) << "the copy in the configuration folder";
    const std::string text = Bytes(table);
    EXPECT_EQ(text.substr(text.size() - kRecord.size()), kRecord) << "the stored template stays";
    EXPECT_EQ(after, (std::vector<std::string>{"Filter 2x2", "Slide", "slide"}));
    EXPECT_EQ(selected, 2);
    EXPECT_TRUE(removable) << "the imported file can be removed";
    GridTemplateData stored;
    EXPECT_EQ(ReadInternTemplate(stored, S("T1")), XERR_NONE);
    EXPECT_EQ(stored.GetArrayName().StdString(), "Filter 2x2");

    // With a template selected the new one goes before it; the list
    // reopened shows what the table holds.
    file = ExportTemplate("second.vtf");
    names = {"Second"};
    Import(1, &after, &selected);
    EXPECT_EQ(after, (std::vector<std::string>{"Filter 2x2", "Second", "Slide", "slide"}));
    EXPECT_EQ(selected, 1);
    onList = nullptr;
    ASSERT_TRUE(ShowTemplateListDialog());
    EXPECT_EQ(shown, after);

    // Cancel in the file dialog or the name dialog changes nothing.
    const std::string before = Bytes(table);
    file.clear();
    Import(0);
    file = ExportTemplate("third.vtf");
    names.clear();
    Import(0);
    EXPECT_EQ(Bytes(table), before);
    EXPECT_FALSE(std::filesystem::exists(config + "/third.vtf"));
}

TEST_F(TemplateList, FilesOfAnotherStudyOrNoEvaluationAreRefusedWithTheirName)
{
    UseStudy(STUDY_MICROARRAY);
    const std::string slide = ExportTemplate("slide-study.vtf");
    UseStudy(STUDY_ARRAY_QUORIX);
    const std::string text = m_dir / "text.vtf";
    WriteBytes(text, "ATF\t1.0\n");
    const std::string before = Bytes(table);
    for (const std::string& refused : {slide, text}) {
        file = refused;
        messages.clear();
        proposed.clear();
        Import(0);
        ASSERT_EQ(messages.size(), 1u) << refused;
        EXPECT_EQ(messages[0], "Bad format of file " + refused);
        EXPECT_TRUE(proposed.empty()) << "no name is asked for";
        EXPECT_EQ(Bytes(table), before);
        EXPECT_FALSE(std::filesystem::exists(config + "/" +
                                             std::filesystem::path(refused).filename().string()));
    }
    // The slide study takes its own.
    UseStudy(STUDY_MICROARRAY);
    file = slide;
    messages.clear();
    Import(0);
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0]);
    EXPECT_TRUE(std::filesystem::exists(config + "/slide-study.vtf"));
}

TEST_F(TemplateList, TheCopyNeverReplacesUnaskedNorCopiesAFileOntoItself)
{
    const std::string exported = ExportTemplate("block.vtf");
    const std::string copy = config + "/block.vtf";
    WriteBytes(copy, "the user's own file");
    file = exported;

    // No (the default) keeps the file there and the table as it was.
    std::vector<std::string> questions;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        questions.push_back(m.aText.StdString());
        EXPECT_TRUE(m.nStyle & SV::WB_DEF_NO) << "No is the default";
        return short(SV::RET_NO);
    });
    const std::string before = Bytes(table);
    Import(SV::LISTBOX_ENTRY_NOTFOUND);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "The file '" + copy + "' already exists.\nDo you want to replace it?");
    EXPECT_EQ(Bytes(copy), "the user's own file");
    EXPECT_EQ(Bytes(table), before);

    // Yes replaces it.
    answers.OnMessage([&](const SV::MessageInfo&) { return short(SV::RET_YES); });
    Import(SV::LISTBOX_ENTRY_NOTFOUND);
    EXPECT_EQ(Bytes(copy), Bytes(exported));
    EXPECT_EQ(TableEntries().back(), "Imported||" + copy);

    // A file chosen in the configuration folder stays where it is: no
    // question, no copy.
    questions.clear();
    answers.OnMessage([&](const SV::MessageInfo& m) {
        questions.push_back(m.aText.StdString());
        return short(SV::RET_NO);
    });
    file = copy;
    names = {"In place"};
    Import(SV::LISTBOX_ENTRY_NOTFOUND);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(TableEntries().back(), "In place||" + copy);
    EXPECT_EQ(Bytes(copy), Bytes(exported));
}

TEST_F(TemplateList, AFailedCopyIsShownWithItsPathAndChangesNothing)
{
    // The name in the configuration folder is taken by a folder: the copy
    // cannot take its place.
    file = ExportTemplate("stuck.vtf");
    const std::string copy = config + "/stuck.vtf";
    std::filesystem::create_directories(copy);
    answers.OnMessage([&](const SV::MessageInfo& m) {
        messages.push_back(m.aText.StdString());
        return short(SV::RET_YES);
    });
    const std::string before = Bytes(table);
    Import(SV::LISTBOX_ENTRY_NOTFOUND);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find(copy), std::string::npos) << messages[1];
    EXPECT_EQ(Bytes(table), before);
    EXPECT_TRUE(std::filesystem::is_directory(copy));

    // A table that cannot be written: the message names it, and a copy
    // made for the import goes again.
    std::filesystem::remove(copy);
    WriteBytes(table, "T1\n{\nName=\"cut");
    messages.clear();
    Import(SV::LISTBOX_ENTRY_NOTFOUND);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find(table), std::string::npos) << messages.back();
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(TemplateList, RemoveTakesAnImportedEntryOutOfTheTableAfterAsking)
{
    std::vector<std::string> questions;
    short answer = SV::RET_NO;
    answers.OnMessage([&](const SV::MessageInfo& m) {
        questions.push_back(m.aText.StdString());
        EXPECT_TRUE(m.nStyle & SV::WB_DEF_NO);
        return answer;
    });
    const auto remove = [&](uint16_t position, bool& enabled) {
        onList = [&](DlgTemplateList& list) {
            list.GetListBox().SelectEntryPos(position);
            list.GetListBox().Select();
            enabled = list.GetRemoveButton().IsEnabled();
            (void)list.PressButton(SV::RSC_PUSHBUTTON, 2);
        };
        EXPECT_TRUE(ShowTemplateListDialog());
    };
    bool enabled = true;
    remove(0, enabled);
    EXPECT_FALSE(enabled) << "a stored template cannot be removed";
    EXPECT_TRUE(questions.empty());

    remove(1, enabled);
    EXPECT_TRUE(enabled);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(TableEntries().size(), 2u) << "No keeps it";

    answer = SV::RET_YES;
    remove(1, enabled);
    EXPECT_EQ(TableEntries(), (std::vector<std::string>{"Filter 2x2|T1|"}));
    const std::string text = Bytes(table);
    EXPECT_EQ(text.substr(text.size() - kRecord.size()), kRecord);
}

} // namespace VEXA_UNITY_ID
} // namespace
