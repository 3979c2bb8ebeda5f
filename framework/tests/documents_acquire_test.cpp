// A document's life in the application: acquired once (paths and filters
// read), terminated with the paths written back by its flags, its entries
// in menus and tool boxes.

#include "framework/tests/support/documents_fixture.h"
#include "platform/sv/config.h"
#include "platform/sv/menu.h"
#include "platform/sv/tool_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

// Counts how often the framework calls the two hooks, which shows whether an Acquire or Terminate
// took effect or was skipped.
class CountingDocument : public TestDocument
{
public:
    using TestDocument::TestDocument;
    void CreateXDocument() override { ++created; }
    void DestroyXDocument() override { ++destroyed; }
    int created = 0;
    int destroyed = 0;
};

class DocumentAcquireTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The preferences name has to be set before the config is fetched below. HOME must be set
        // in the environment, because a std::string cannot be built from null.
        app.SetPreferencesName(
            SV::String((std::string(std::getenv("HOME")) + "/documents.ini").c_str()));
        config = app.GetPreferencesConfig();
        ASSERT_NE(config, nullptr);
        document = new CountingDocument(10, "Image");
        app.GetXDocList()->Append(document);
    }
    SV::String Key(const char* key)
    {
        config->SetGroup(SV::String("Image"));
        return config->ReadKey(SV::String(key), SV::String("<none>"));
    }

    DocumentsApp app;
    SV::Config* config = nullptr;
    CountingDocument* document = nullptr;
};

TEST_F(DocumentAcquireTest, TerminateWithoutAcquireWritesNoKeys)
{
    // A changed path gives Terminate something to write. As the document was never acquired,
    // neither the key nor the destroy hook may be touched.
    document->ChangeCurrentPath(SV::String("/save"), XDocument::PATH_SAVE);
    document->Terminate();
    EXPECT_EQ(Key("SavePath"), SV::String("<none>"));
    EXPECT_EQ(document->destroyed, 0);
}

TEST_F(DocumentAcquireTest, PathsAreReadOnceAndWrittenByTheFlags)
{
    // The keys must be there before Acquire, which is the moment the document reads its paths.
    config->SetGroup(SV::String("Image"));
    config->WriteKey(SV::String("SavePath"), SV::String("/old/save"));
    config->WriteKey(SV::String("ImportPath"), SV::String("/old/import"));
    document->Acquire(app.window);
    document->Acquire(app.window);
    EXPECT_EQ(document->created, 1) << "a second acquire does nothing";
    EXPECT_EQ(document->GetCurrentPath(XDocument::PATH_SAVE), SV::String("/old/save"));
    EXPECT_EQ(document->GetCurrentPath(XDocument::PATH_IMPORT), SV::String("/old/import"));

    // All three paths change, but the flags decide what Terminate writes: save and export arrive
    // in the config, and import keeps its old value.
    document->ChangeCurrentPath(SV::String("/new/save"), XDocument::PATH_SAVE);
    document->ChangeCurrentPath(SV::String("/new/import"), XDocument::PATH_IMPORT);
    document->ChangeCurrentPath(SV::String("/new/export"), XDocument::PATH_EXPORT);
    document->Terminate();
    EXPECT_EQ(document->destroyed, 1);
    EXPECT_EQ(Key("SavePath"), SV::String("/new/save"));
    // Documents start with the export flag and without the import flag.
    EXPECT_EQ(Key("ExportPath"), SV::String("/new/export"));
    EXPECT_EQ(Key("ImportPath"), SV::String("/old/import"));

    // The two flags are swapped for the second round. Now the import path is written, and the
    // export key still holds "/new/export" from the first round.
    document->SetFlags(XDocument::FLAG_KEEP_IMPORT_PATH, true);
    document->SetFlags(XDocument::FLAG_KEEP_EXPORT_PATH, false);
    document->Acquire(app.window);
    EXPECT_EQ(document->created, 2) << "acquired again after terminate";
    document->ChangeCurrentPath(SV::String("/newer/export"), XDocument::PATH_EXPORT);
    document->ChangeCurrentPath(SV::String("/newer/import"), XDocument::PATH_IMPORT);
    document->Terminate();
    EXPECT_EQ(Key("ImportPath"), SV::String("/newer/import"));
    EXPECT_EQ(Key("ExportPath"), SV::String("/new/export"));
}

TEST_F(DocumentAcquireTest, MenuAndToolBoxEntriesUseTheFirstMenuId)
{
    // The id must be assigned before the entries are inserted. Menu and tool box then use the same
    // 4100, and both show the document's name, one as item text and one as help text.
    document->InitMenuIds(4100);
    SV::PopupMenu menu;
    document->InsertMenuItems(&menu, APPMENU_VIEW, 0);
    ASSERT_EQ(menu.GetItemCount(), 1);
    EXPECT_EQ(menu.GetItemId(0), 4100);
    EXPECT_EQ(menu.GetItemText(4100), SV::String("Image"));

    SV::ToolBox box(app.window);
    document->InsertToolBoxItem(&box, 0);
    ASSERT_EQ(box.GetItemCount(), 1);
    EXPECT_EQ(box.GetItemId(0), 4100);
    EXPECT_EQ(box.GetHelpText(4100), SV::String("Image"));
}

TEST(DocumentType, DocumentOfAModuleIsADocumentHere)
{
    // The module is built with hidden visibility and opened on its own; its
    // document must still be an XDocument to the framework.
    TestXApp app;
    XAppExtension* extension = nullptr;
    std::string file = TestXApp::BinFolder() + "/xtestdoc510.so";
    ASSERT_EQ(LinkExtensionModule(file.c_str(), "Test Image", nullptr, extension), XLINK_OK);
    ASSERT_NE(extension, nullptr);
    // The cast compares type information across the library boundary. If the module carried an
    // XDocument type of its own, the result would be null although the class looks the same in the
    // source.
    EXPECT_NE(dynamic_cast<XDocument*>(extension), nullptr);
    // The object was made by linking the module, so it is given back through DeleteExtension and
    // not with a plain delete.
    DeleteExtension(extension);
}

} // namespace VEXA_UNITY_ID
} // namespace
