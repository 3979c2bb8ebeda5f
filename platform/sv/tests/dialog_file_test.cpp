// The file dialog driven from a test: filters, start path, OK handlers.

#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/file_dialog.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

using namespace SV;

void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Counts calls of the handlers a dialog's owner installs.
class Owner : public LinkHdl
{
public:
    int32_t Refuse(void*) { return ++nOK > 1 ? 1 : 0; } // refuses the first choice
    int32_t Filter(void* p)
    {
        aFilters.push_back(static_cast<FileDialog*>(p)->GetCurFilter().StdString());
        return 0;
    }
    int nOK = 0;
    std::vector<std::string> aFilters;
};

struct FileDialogTest : ::testing::Test
{
    void SetUp() override
    {
        TestSupport::EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        Touch(dir.filePath("a.tif"));
        Touch(dir.filePath("b.vdx"));
        answers.OnUnanswered([this](const std::string& s) { unanswered = s; });
    }
    QTemporaryDir dir;
    DialogTestHook::Answers answers;
    std::string unanswered;
};

// An open dialog started from a folder and wildcard picks the matching
// filter; the chosen file comes back as the path; the filter-select handler
// follows the user's filter change.
TEST_F(FileDialogTest, OpenDrivenToChosenFileWithFilter)
{
    FileDialog dlg(nullptr, WB_OPEN);
    dlg.SetText("Open Image");
    dlg.AddFilter("VEXA Data Format", "*.vdx", "VDX");
    dlg.AddFilter("TIFF Image", "*.tif;*.tiff", "TIFF");
    dlg.SetPath(String::FromQString(dir.path() + "/*.tif"));
    Owner owner;
    dlg.ChangeFilterSelectHdl(LINK(&owner, Owner, Filter));
    std::string filterAtStart;
    answers.OnFileDialog([&](FileDialog& d) {
        filterAtStart = d.GetCurFilter().StdString();
        EXPECT_TRUE(d.SelectFilter("VEXA Data Format"));
        d.SelectFile("b.vdx");
        EXPECT_TRUE(d.Accept());
    });
    EXPECT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(filterAtStart, "TIFF Image") << "the wildcard of the start path picks its filter";
    EXPECT_EQ(dlg.GetCurFilter().StdString(), "VEXA Data Format");
    EXPECT_EQ(owner.aFilters, std::vector<std::string>{"VEXA Data Format"});
    EXPECT_EQ(dlg.GetPath().ToQString(), dir.filePath("b.vdx"));
    EXPECT_EQ(dlg.GetFilterType(1).StdString(), "TIFF");
    EXPECT_TRUE(unanswered.empty()) << unanswered;
}

// An OK handler that refuses keeps the dialog open with the user's choice;
// a missing file is not accepted by an open dialog.
TEST_F(FileDialogTest, OKHandlerRefusesAndMissingFileIsNotAccepted)
{
    FileDialog dlg(nullptr, WB_OPEN);
    dlg.SetPath(String::FromQString(dir.path()));
    Owner owner;
    dlg.ChangeOKHdl(LINK(&owner, Owner, Refuse));
    answers.OnFileDialog([&](FileDialog& d) {
        d.SelectFile("missing.tif");
        EXPECT_FALSE(d.Accept());
        EXPECT_EQ(owner.nOK, 0) << "a missing file never reaches OK";
        d.SelectFile(String::FromQString(dir.filePath("a.tif")));
        EXPECT_FALSE(d.Accept()) << "the OK handler refused";
        EXPECT_TRUE(d.IsRunning());
        EXPECT_TRUE(d.Accept());
    });
    EXPECT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(owner.nOK, 2);
    EXPECT_EQ(dlg.GetPath().ToQString(), dir.filePath("a.tif"));
}

// A save dialog takes a new name, adds the default extension and never asks
// about an existing file (its owner does).
TEST_F(FileDialogTest, SaveAddsDefaultExtension)
{
    FileDialog dlg(nullptr, WB_SAVEAS);
    dlg.AddFilter("VEXA Data Format", "*.vdx");
    dlg.SetDefaultExt("vdx");
    dlg.SetPath(String::FromQString(dir.path() + "/"));
    answers.OnFileDialog([&](FileDialog& d) {
        d.SelectFile("new");
        EXPECT_TRUE(d.Accept());
    });
    EXPECT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(dlg.GetPath().ToQString(), dir.filePath("new.vdx"));

    answers.OnFileDialog([&](FileDialog& d) {
        d.SelectFile("b.vdx");
        EXPECT_TRUE(d.Accept()) << "an existing file is taken without a question";
    });
    EXPECT_EQ(dlg.Execute(), 1);
}

TEST_F(FileDialogTest, CancelAndUnanswered)
{
    FileDialog dlg(nullptr, WB_OPEN);
    dlg.SetText("Import Template");
    answers.OnFileDialog([](FileDialog& d) { d.Cancel(); });
    EXPECT_EQ(dlg.Execute(), 0);
    EXPECT_TRUE(dlg.GetPathList().empty());

    answers.OnFileDialog([](FileDialog&) {});
    EXPECT_EQ(dlg.Execute(), 0);
    EXPECT_EQ(unanswered, "file dialog 'Import Template' was left open");
}

// The list of files shows names, sizes, types and dates whole: a dialog of
// the toolkit's own size cut them ("340...KiB").
TEST_F(FileDialogTest, ListShowsEveryColumnWhole)
{
    {
        QFile big(dir.filePath("gel-camera-HM_1_1 with a long name.tif"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(348160));
    }
    FileDialog dlg(nullptr, WB_OPEN);
    dlg.SetText("Open Image");
    dlg.AddFilter("TIFF Image", "*.tif", "TIFF");
    dlg.SetPath(String::FromQString(dir.path() + "/"));
    answers.OnFileDialog([&](FileDialog& d) {
        QFileDialog* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible()) shown = f;
        ASSERT_NE(shown, nullptr);
        auto* tree = shown->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        // The folder is read in the background.
        EXPECT_TRUE(TestSupport::ProcessEventsUntil(
            [&] { return tree->model()->rowCount(tree->rootIndex()) >= 2; }, 5000));
        TestSupport::ProcessEvents();
        QHeaderView* header = tree->header();
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c)) continue;
            EXPECT_GE(header->sectionSize(c),
                      static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c))
                << "column " << c << " ("
                << tree->model()->headerData(c, Qt::Horizontal).toString().toStdString()
                << ") shows its texts whole";
        }
        d.Cancel();
    });
    EXPECT_EQ(dlg.Execute(), 0);
}

TEST(FileDialog, RemoveFilterKeepsTheCurrentOne)
{
    struct Case
    {
        const char* current;
        const char* removed;
        const char* after;
    };
    const Case cases[] = {
        {"C", "A", "C"}, // one before the current one
        {"B", "C", "B"}, // one behind it
        {"B", "B", "A"}, // the current one: the one before it
        {"A", "A", "B"}, // the first and current one: the new first
        {"B", "X", "B"}, // no such filter
    };
    for (const Case& c : cases) {
        FileDialog dlg(nullptr, WB_OPEN);
        for (const char* n : {"A", "B", "C"})
            dlg.AddFilter(n, "*.x");
        dlg.SetCurFilter(c.current);
        dlg.RemoveFilter(c.removed);
        EXPECT_EQ(dlg.GetCurFilter().StdString(), c.after) << c.current << " " << c.removed;
    }
    FileDialog empty(nullptr, WB_OPEN);
    EXPECT_EQ(empty.GetCurFilter().StdString(), "");
}

} // namespace
