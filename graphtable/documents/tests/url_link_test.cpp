// The named URL links of the process: the list file, AppendLink on
// duplicate names, and the links dialog that Select shows.

#include "graphtable/documents/tests/table_test_util.h"
#include "graphtable/documents/url_link_list.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/list_box.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace {

// The process's list, emptied before and released after each test.
struct LinkFixture
{
    LinkFixture()
    {
        SV::TestSupport::EnsureApplication();
        UrlLinkListFactory::Release();
    }
    ~LinkFixture() { UrlLinkListFactory::Release(); }
    Folder folder;
};

std::string Names(const UrlLinkList& list)
{
    std::string s;
    for (const UrlLink& l : list.GetLinks())
        s += l.GetName().StdString() + "=" + l.GetLink().StdString() + ";";
    return s;
}

void Press(SV::ModalDialog& d, uint16_t id)
{
    ASSERT_TRUE(d.PressButton(SV::RSC_PUSHBUTTON, id)) << "button " << id;
}

void Type(SV::ModalDialog& d, const char* name, const char* link)
{
    d.GetControl<SV::Edit>(SV::RSC_EDIT, 1)->SetText(S(name));
    d.GetControl<SV::Edit>(SV::RSC_EDIT, 2)->SetText(S(link));
}

} // namespace

TEST(UrlLinks, FileKeepsDuplicateNamesAndAppendChangesTheLaterOne)
{
    // Written and read back, two links of one name stay two; AppendLink of
    // that name changes the later one, a new name is appended.
    LinkFixture f;
    UrlLinkList* list = UrlLinkListFactory::Instance();
    list->GetLinks() = {UrlLink(S("db"), S("https://a/%1")), UrlLink(S("db"), S("https://b/%1"))};
    const std::string file = f.folder / "arrlink.tbl";
    ASSERT_EQ(UrlLinkListFactory::Write(S(file)), XERR_NONE);
    list->GetLinks().clear();
    ASSERT_EQ(UrlLinkListFactory::Read(S(file)), XERR_NONE);
    EXPECT_EQ(Names(*list), "db=https://a/%1;db=https://b/%1;");
    list->AppendLink(UrlLink(S("db"), S("https://c/%1")));
    list->AppendLink(UrlLink(S("DB"), S("x")));
    EXPECT_EQ(Names(*list), "db=https://a/%1;db=https://c/%1;DB=x;") << "names compare exactly";

    EXPECT_NE(UrlLinkListFactory::Read(S(f.folder / "missing.tbl")), XERR_NONE);
    EXPECT_TRUE(list->GetLinks().empty()) << "an unreadable file leaves an empty list";
    list->AppendLink(UrlLink(S("db"), S("https://a/%1")));
    EXPECT_NE(UrlLinkListFactory::Write(S(f.folder / "no folder/arrlink.tbl")), XERR_NONE)
        << "a list that cannot be written says so";
}

TEST(UrlLinks, SelectCancelledLeavesTheLinkAndOkTakesTheFields)
{
    // Cancel keeps the given link; OK gives it the first link's texts.
    LinkFixture f;
    UrlLinkListFactory::Instance()->GetLinks() = {UrlLink(S("gene"), S("https://g/%1"))};
    Answers answers;
    answers.dialogs.push_back([](SV::ModalDialog& d) { d.EndDialog(0); });
    answers.dialogs.push_back([](SV::ModalDialog& d) { d.EndDialog(1); });
    UrlLink link(S("old"), S("o"));
    EXPECT_FALSE(UrlLinkListFactory::Select(nullptr, link));
    EXPECT_EQ(link.GetName(), "old");
    EXPECT_TRUE(UrlLinkListFactory::Select(nullptr, link));
    EXPECT_EQ(link.GetName(), "gene");
    EXPECT_EQ(link.GetLink(), "https://g/%1");
    ASSERT_FALSE(answers.titles.empty());
    EXPECT_EQ(answers.titles[0], "Table URL Links");
}

TEST(UrlLinks, DialogAddsAsksOnDuplicatesAndRefusesEmptyNames)
{
    // Modify and Delete stay disabled without an active link; adding with
    // an empty name is refused, a new name is added, an existing one is
    // updated only after Yes (No keeps the dialog editing).
    LinkFixture f;
    UrlLinkList* list = UrlLinkListFactory::Instance();
    list->GetLinks() = {UrlLink(S("gene"), S("https://g/%1"))};
    Answers answers;
    answers.replies = {SV::RET_OK, SV::RET_NO, SV::RET_YES};
    bool modifyEnabled = true;
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        modifyEnabled = d.GetControl<SV::PushButton>(SV::RSC_PUSHBUTTON, 2)->IsEnabled();
        Press(d, 1); // Add
        Type(d, "", "x");
        Press(d, 4); // refused: empty name
        EXPECT_FALSE(d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1)->IsEnabled()) << "still editing";
        Type(d, "prot", "https://p/%1");
        Press(d, 4);
        Press(d, 1);
        Type(d, "gene", "https://new/%1");
        Press(d, 4); // No: stays editing
        EXPECT_EQ(d.GetControl<SV::Edit>(SV::RSC_EDIT, 2)->GetText(), "https://new/%1");
        Press(d, 4); // Yes: updated
        EXPECT_TRUE(d.GetControl<SV::ListBox>(SV::RSC_LISTBOX, 1)->IsEnabled()) << "viewing again";
        d.EndDialog(0);
    });
    UrlLink link;
    EXPECT_FALSE(UrlLinkListFactory::Select(nullptr, link));
    EXPECT_FALSE(modifyEnabled);
    ASSERT_EQ(answers.messages.size(), 3u);
    EXPECT_EQ(answers.messages[0], "Please specify an unique name for the URL link.");
    EXPECT_EQ(answers.messages[1],
              "Link name 'gene' already exists in the list.\nUpdate the existing link entry?");
    EXPECT_EQ(Names(*list), "gene=https://new/%1;prot=https://p/%1;");
}

TEST(UrlLinks, DeletingTheOnlyLinkLeavesNothingActive)
{
    // With the active link set, Delete and Yes remove it; the list and the
    // active link are then empty.
    LinkFixture f;
    UrlLinkList* list = UrlLinkListFactory::Instance();
    list->GetLinks() = {UrlLink(S("gene"), S("https://g/%1"))};
    list->SetActive(list->GetLinks().front());
    Answers answers;
    answers.replies = {SV::RET_YES};
    answers.dialogs.push_back([&](SV::ModalDialog& d) {
        Press(d, 3);
        EXPECT_FALSE(d.GetControl<SV::PushButton>(SV::RSC_PUSHBUTTON, 3)->IsEnabled());
        d.EndDialog(0);
    });
    UrlLink link;
    UrlLinkListFactory::Select(nullptr, link);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0], "Delete link 'gene' ?");
    EXPECT_TRUE(list->GetLinks().empty());
    EXPECT_FALSE(list->HasActive());
}
